// The campaigns: the file's campaigns and the ones it drops, the unlocked and
// locked scenarios of a noble profile, unlocking the next scenario once per
// game, the saved-game chunk that keeps that, and the setup lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/FrontEndItems.h"
#include "shell/NobleProfiles.h"
#include "shell/ScenarioList.h"
#include "shell/ShellDialogs.h"
#include "ScenarioTextFixture.h"

namespace
{
using Names = std::vector<std::u16string>;

// Three campaigns: Vael of three scenarios, a multiplayer one, and Short
// with one scenario unlocked by default beyond the first.
const char* const kCampaigns =
    "; campaigns\r\n"
    "START_CAMPAIGN\tVael\r\n"
    "MULTIPLAYER\t0\r\n"
    "Vael1\t7\t0\t1\t0\r\n"
    "Vael2\r\n"
    "Vael3\r\n"
    "END_CAMPAIGN\r\n"
    "start_campaign\tDuel\r\n"
    "multiplayer\t1\r\n"
    "Duel1\r\n"
    "end_campaign\r\n"
    "START_CAMPAIGN\tShort\r\n"
    "MULTIPLAYER\t0\r\n"
    "DEFAULT_UNLOCKED\t2\r\n"
    "Short1\r\n"
    "Short2\r\n"
    "Short3\r\n"
    "END_CAMPAIGN\r\n"
    "BATTLE_LIST\tField\tHill\tEND_BATTLE_LIST\r\n";

class CampaignTest : public ScenarioTextShellTest
{
protected:
    void SetUp() override
    {
        ScenarioTextShellTest::SetUp();
        ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Campaigns.txt", kCampaigns, strlen(kCampaigns)));
        cFileSystem::InvalidateCache();
        gNobleList.ClearProfiles();
        gScenarioType = eScenarioType_Resource;
        gbBattleTutorial = 0;
        cCampaignSystem& system = GetCampaignSystem();
        ASSERT_TRUE(system.LoadCampaigns());
        system.SetCurrentCampaign(nullptr);
        system.ClearUnlockDone();
    }
    void TearDown() override
    {
        GetCampaignSystem().ClearCampaigns();
        GetCampaignSystem().SetCurrentCampaign(nullptr);
        GetScenarioNameTable().Clear();
        gNobleList.ClearProfiles();
        gNobleList.Reload();
        ScenarioTextShellTest::TearDown();
    }

    // A current noble profile "Aldric" saved in the user folder, with the
    // unlocked counts given.
    cNobleInfo& UseProfile(const std::vector<std::pair<std::u16string, int32_t>>& counts = {})
    {
        cNobleInfo noble;
        noble.SetName(u"Aldric");
        for (const auto& [name, count] : counts)
            noble.m_Campaigns.push_back({name, count});
        EXPECT_TRUE(noble.Save(NobleFilePath(u"Aldric").c_str()));
        gNobleList.Reload();
        gNobleList.SetCurrentRow(0);
        EXPECT_NE(gNobleList.GetCurrent(), nullptr);
        return *gNobleList.GetCurrent();
    }
    // The unlocked count kept in the profile's file.
    static int32_t SavedCount(const char16_t* pCampaign)
    {
        cNobleInfo saved;
        EXPECT_TRUE(saved.Load(NobleFilePath(u"Aldric").c_str(), u"Aldric"));
        return saved.GetCampaignProgress(pCampaign);
    }
    static Names Unlocked(const char16_t* pCampaign)
    {
        Names out;
        GetCampaignSystem().GetUnlockedBattles(pCampaign, out);
        return out;
    }
    static Names Locked(const char16_t* pCampaign)
    {
        Names out;
        GetCampaignSystem().GetLockedBattles(pCampaign, out);
        return out;
    }
    static bool Win(const char16_t* pCampaign, const char16_t* pScenario)
    {
        GetCampaignSystem().SetCurrentCampaign(pCampaign);
        GetCampaignSystem().SetCurrentScenario(pScenario);
        return GetCampaignSystem().UnlockNextScenario();
    }
    static Names Identifiers()
    {
        Names out;
        for (const auto& p : GetCampaignSystem().GetCampaigns())
            out.push_back(p->m_Identifier);
        return out;
    }
    static std::vector<uint8_t> SavedChunk()
    {
        cByteWriter out;
        GetCampaignSystem().Save(out);
        return out.Buffer();
    }
    static std::vector<std::u16string> Rows(const char16_t* pList)
    {
        FrontEndList list(pList);
        std::vector<std::u16string> rows;
        for (int32_t i = 0; i < list.Count(); ++i)
            rows.push_back(list.Text(i) ? list.Text(i) : u"");
        return rows;
    }
};

TEST_F(CampaignTest, TheFileKeepsItsCampaignsWithTheirEntries)
{
    const cCampaignSystem& system = GetCampaignSystem();
    EXPECT_TRUE(system.IsLoaded());
    EXPECT_EQ(Identifiers(), (Names{u"Vael", u"Duel", u"Short"}));
    const cCampaignRecord* pVael = system.FindCampaign(u"vael", false);
    ASSERT_NE(pVael, nullptr);
    EXPECT_EQ(pVael, system.FindCampaign(u"THE CROWN OF VAEL", true));
    EXPECT_EQ(pVael->m_DisplayName, u"The Crown of Vael");
    EXPECT_EQ(pVael->m_bMultiplayer, 0);
    EXPECT_EQ(pVael->m_iDefaultUnlocked, 1);
    ASSERT_EQ(pVael->m_Battles.size(), 3u);
    const cCampaignBattleEntry& first = pVael->m_Battles[0];
    EXPECT_EQ(first.m_ScenarioName, u"Vael1");
    EXPECT_EQ(first.m_iValue, 7);
    const uint8_t kFlags[8] = {0, 1, 0, 1, 1, 1, 1, 1};   // columns 2..4 given, the rest 1
    EXPECT_TRUE(std::equal(std::begin(kFlags), std::end(kFlags), first.m_Flags));
    EXPECT_EQ(pVael->m_Battles[1].m_iValue, 0);
    EXPECT_EQ(system.FindCampaign(u"Duel", false)->m_bMultiplayer, 1);
    EXPECT_EQ(system.FindCampaign(u"Short", false)->m_iDefaultUnlocked, 2);
    EXPECT_EQ(system.FindCampaign(u"Nowhere", false), nullptr);
    // Every scenario named is in the scenario table, the battle list's too.
    cScenarioNameTable& table = GetScenarioNameTable();
    for (const char16_t* pName : {u"Vael1", u"Vael3", u"Duel1", u"Short2", u"Field", u"Hill"})
        EXPECT_GE(table.RowOf(pName), 0) << U16ToUtf8(pName);
    EXPECT_EQ(table.RowOf(u"END_BATTLE_LIST"), -1);
}

TEST_F(CampaignTest, CampaignsTheFileBreaksOffAreDropped)
{
    const struct
    {
        const char* file;
        Names kept;
        Names registered;      // in the scenario table
        Names notRegistered;
    } kCases[] = {
        // the first keyword after the identifier is not MULTIPLAYER: dropped up to its END_CAMPAIGN
        {"START_CAMPAIGN\tA\r\nDEFAULT_UNLOCKED\t2\r\nA1\r\nEND_CAMPAIGN\r\n"
         "START_CAMPAIGN\tB\r\nMULTIPLAYER\t0\r\nB1\r\nEND_CAMPAIGN\r\n",
         {u"B"}, {u"B1"}, {u"A1"}},
        // START_CAMPAIGN inside a campaign drops it, and the new one with it
        {"START_CAMPAIGN\tA\r\nMULTIPLAYER\t0\r\nA1\r\nSTART_CAMPAIGN\tB\r\nMULTIPLAYER\t0\r\nB1\r\nEND_CAMPAIGN\r\n"
         "START_CAMPAIGN\tC\r\nMULTIPLAYER\t1\r\nC1\r\nEND_CAMPAIGN\r\n",
         {u"C"}, {u"A1", u"C1"}, {u"B1"}},
        // a file that ends inside a campaign keeps none of it
        {"START_CAMPAIGN\tA\r\nMULTIPLAYER\t0\r\nA1\r\n", {}, {u"A1"}, {}},
        // text outside a campaign skips to the next END_CAMPAIGN
        {"Stray\tA1\r\nEND_CAMPAIGN\r\nSTART_CAMPAIGN\tB\r\nMULTIPLAYER\t0\r\nB1\r\nEND_CAMPAIGN\r\n",
         {u"B"}, {u"B1"}, {u"A1"}},
        // names that are no plain file names are no entries
        {"START_CAMPAIGN\tA\r\nMULTIPLAYER\t0\r\n..\\..\\evil\r\nsub/dir\r\nC:drive\r\nA1\r\nEND_CAMPAIGN\r\n"
         "BATTLE_LIST\t..\tx\\y\tField\tEND_BATTLE_LIST\r\n",
         {u"A"}, {u"A1", u"Field"}, {u"..\\..\\evil", u"sub/dir", u"C:drive", u"..", u"x\\y"}},
    };
    for (const auto& c : kCases)
    {
        cCampaignSystem& system = GetCampaignSystem();
        ASSERT_TRUE(system.LoadCampaignsText(reinterpret_cast<const uint8_t*>(c.file), strlen(c.file)));
        EXPECT_EQ(Identifiers(), c.kept) << c.file;
        for (const std::u16string& name : c.registered)
            EXPECT_GE(GetScenarioNameTable().RowOf(name.c_str()), 0) << c.file << " " << U16ToUtf8(name);
        for (const std::u16string& name : c.notRegistered)
            EXPECT_EQ(GetScenarioNameTable().RowOf(name.c_str()), -1) << c.file << " " << U16ToUtf8(name);
    }
    const cCampaignRecord* pA = GetCampaignSystem().FindCampaign(u"A", false);
    ASSERT_NE(pA, nullptr);
    ASSERT_EQ(pA->m_Battles.size(), 1u);
    EXPECT_EQ(pA->m_Battles[0].m_ScenarioName, u"A1");

    // A name longer than the scenario table keeps (255) is no entry either:
    // the table would know it by another name.
    const std::string tooLong(256, 'L'), longest(255, 'K');
    const std::string file =
        "START_CAMPAIGN\tA\r\nMULTIPLAYER\t0\r\n" + tooLong + "\r\n" + longest + "\r\nEND_CAMPAIGN\r\n";
    ASSERT_TRUE(GetCampaignSystem().LoadCampaignsText(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    pA = GetCampaignSystem().FindCampaign(u"A", false);
    ASSERT_NE(pA, nullptr);
    ASSERT_EQ(pA->m_Battles.size(), 1u);
    EXPECT_EQ(pA->m_Battles[0].m_ScenarioName, Utf8ToU16(longest));
    EXPECT_GE(GetScenarioNameTable().RowOf(Utf8ToU16(longest).c_str()), 0);
    EXPECT_EQ(GetScenarioNameTable().RowOf(Utf8ToU16(tooLong.substr(0, 255)).c_str()), -1);
}

TEST_F(CampaignTest, FirstScenarioUnlockedTheRestLocked)
{
    // Without a profile and with a profile that has no record for the campaign.
    EXPECT_EQ(Unlocked(u"Vael"), (Names{u"Vael1"}));
    EXPECT_EQ(Locked(u"Vael"), (Names{u"Vael2", u"Vael3"}));
    UseProfile({{u"Short", 2}});
    EXPECT_EQ(Unlocked(u"VAEL"), (Names{u"Vael1"}));
    EXPECT_EQ(Locked(u"Vael"), (Names{u"Vael2", u"Vael3"}));
    EXPECT_EQ(Unlocked(u"Short"), (Names{u"Short1", u"Short2"}));
    EXPECT_EQ(Unlocked(u"Nowhere"), Names{});

    // The setup screen's lists: the profile's campaign row, then the unlocked
    // scenario by its name text and a "T_Locked" row per locked one.
    for (const char16_t* pName : {u"Player_setup_CampaignPanel", u"Player_setup_BattlePanel"})
        AddDialog(pName);
    AddDialog(u"Player_Setup_CampaignMainListbox", DLG_KIND_LISTBOX);
    AddDialog(u"Player_Setup_CampaignSubListbox", DLG_KIND_LISTBOX);
    AddDialog(u"Player_Setup_Scenario_Text", DLG_KIND_TEXTBOX);
    DlgButton* pGo = AddButton(u"Player_setup_go");
    ASSERT_TRUE(Run("PlayerSetupPopulateCampaignMainListbox"));
    EXPECT_TRUE(IsOpen(u"Player_setup_CampaignPanel"));
    EXPECT_EQ(pGo->GetState(), DLG_BTN_STATE_DISABLED);
    EXPECT_EQ(Rows(u"Player_Setup_CampaignMainListbox"), (Names{u"The Crown of Vael", u"T_Campaign_Short_Name"}));
    EXPECT_EQ(FrontEndList(u"Player_Setup_CampaignMainListbox").Selected(), 0);
    ASSERT_TRUE(Run("set_current_campaign PlayerSetupPopulateCampaignSubListbox"));
    EXPECT_EQ(std::u16string(GetCampaignSystem().GetCurrentCampaign()), u"Vael");
    EXPECT_EQ(std::u16string(FrontEndItemText(u"Player_Setup_Scenario_Text")), u"About Vael");
    EXPECT_EQ(Rows(u"Player_Setup_CampaignSubListbox"), (Names{u"First Battle", u"Locked", u"Locked"}));

    // Choosing the unlocked row enables the go button; a locked row disables it.
    FrontEndList sub(u"Player_Setup_CampaignSubListbox");
    sub.Select(0);
    ASSERT_TRUE(Run("set_current_scenario"));
    EXPECT_EQ(std::u16string(GetCampaignSystem().GetCurrentScenario()), u"Vael1");
    EXPECT_EQ(pGo->GetState(), DLG_BTN_STATE_NORMAL);
    EXPECT_TRUE(GetCampaignSystem().IsNextUnlock());
    sub.Select(2);
    ASSERT_TRUE(Run("set_current_scenario"));
    EXPECT_EQ(pGo->GetState(), DLG_BTN_STATE_DISABLED);
    EXPECT_FALSE(GetCampaignSystem().IsNextUnlock());
}

TEST_F(CampaignTest, TheBattleListHoldsTheBattlesNoCampaignKeepsLocked)
{
    // Battle scenarios: Field in the battle list only, Drill a tutorial,
    // Siege1 unlocked and Siege2 locked in Wars, Siege3 locked in Wars but
    // unlocked in Raids; Vael1 is a kingdom scenario.
    const char* const kBattle = "BATTLE_SCENARIO\r\n";
    const char* const kTutorial = "BATTLE_SCENARIO_TUTORIAL\r\n";
    for (const auto& [name, text] : {std::pair{u"Field", kBattle}, std::pair{u"Drill", kTutorial},
                                     std::pair{u"Siege1", kBattle}, std::pair{u"Siege2", kBattle},
                                     std::pair{u"Siege3", kBattle}})
        ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Scenarios\\" + std::u16string(name) + u".txt", text, strlen(text)));
    cFileSystem::InvalidateCache();
    const char* const kFile = "START_CAMPAIGN\tWars\r\nMULTIPLAYER\t0\r\nSiege1\r\nSiege2\r\nSiege3\r\nEND_CAMPAIGN\r\n"
                              "START_CAMPAIGN\tRaids\r\nMULTIPLAYER\t0\r\nSiege3\r\nVael1\r\nEND_CAMPAIGN\r\n"
                              "BATTLE_LIST\tField\tDrill\tEND_BATTLE_LIST\r\n";
    ASSERT_TRUE(GetCampaignSystem().LoadCampaignsText(reinterpret_cast<const uint8_t*>(kFile), strlen(kFile)));
    // The installation's files register some of them again by file name:
    // still one row each, and a locked one stays locked.
    for (const char16_t* pFile : {u"Field.txt", u"Siege1.txt", u"Siege2.txt"})
        GetScenarioNameTable().AddScenario(pFile);
    InstallTexts({{u"T_TSiege1", u"The First Siege"}});
    const char* const kNames = "Siege1_NAME_TEXT\tT_TSiege1\r\n";
    ASSERT_TRUE(GetScenarioTextDB().LoadTableText(reinterpret_cast<const uint8_t*>(kNames), strlen(kNames)));

    for (const char16_t* pName : {u"Player_setup_CampaignPanel", u"Player_setup_BattlePanel", u"Player_setup_SaveGamePanel"})
        AddDialog(pName);
    AddDialog(u"Player_Setup_BattleMainListbox", DLG_KIND_LISTBOX);
    DlgButton* pGo = AddButton(u"Player_setup_go");
    OpenGameDialog(u"Player_setup_CampaignPanel");
    ASSERT_TRUE(Run("PlayerSetupPopulateBattleMainListbox"));
    EXPECT_TRUE(IsOpen(u"Player_setup_BattlePanel"));
    EXPECT_FALSE(IsOpen(u"Player_setup_CampaignPanel"));
    EXPECT_EQ(pGo->GetState(), DLG_BTN_STATE_DISABLED);
    Names rows = Rows(u"Player_Setup_BattleMainListbox");
    std::sort(rows.begin(), rows.end());
    // A name text where there is one, else the scenario's name.
    EXPECT_EQ(rows, (Names{u"Field", u"Siege3", u"The First Siege"}));
    FrontEndList list(u"Player_Setup_BattleMainListbox");
    EXPECT_EQ(list.Selected(), 0);
    // Each row knows its scenario's file.
    for (int32_t i = 0; i < list.Count(); ++i)
        EXPECT_NE(GetScenarioNameTable().FileNameOfRow(list.Data(i)), nullptr) << i;

    // Shown already: the list is left as it is.
    list.Clear();
    ASSERT_TRUE(Run("PlayerSetupPopulateBattleMainListbox"));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(CampaignTest, TheMultiplayerListsHoldScenariosForMoreThanOnePlayer)
{
    // Duel1 for two players, Duel2 for one, Duel3 for three; Vael is no
    // multiplayer campaign.
    auto houses = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "HOUSE\tH" + std::to_string(i) + "\tHUMAN\tRandom.aip\t1500\t3\t3\t3\t0\t\r\n";
        return text;
    };
    for (const auto& [name, humans] : {std::pair{u"Duel1", 2}, std::pair{u"Duel2", 1}, std::pair{u"Duel3", 3}})
    {
        const std::string text = houses(humans);
        ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Scenarios\\" + std::u16string(name) + u".txt", text.data(), text.size()));
    }
    cFileSystem::InvalidateCache();
    const char* const kFile = "START_CAMPAIGN\tVael\r\nMULTIPLAYER\t0\r\nVael1\r\nEND_CAMPAIGN\r\n"
                              "START_CAMPAIGN\tDuel\r\nMULTIPLAYER\t1\r\nDuel1\r\nDuel2\r\nDuel3\r\nEND_CAMPAIGN\r\n";
    ASSERT_TRUE(GetCampaignSystem().LoadCampaignsText(reinterpret_cast<const uint8_t*>(kFile), strlen(kFile)));

    for (const char16_t* pName : {u"Multiplayer_setup_game_CampaignPanel", u"Multiplayer_setup_game_BattlePanel"})
        AddDialog(pName);
    AddDialog(u"MultiPlayer_Setup_CampaignMainListbox", DLG_KIND_LISTBOX);
    AddDialog(u"MultiPlayer_Setup_CampaignSubListbox", DLG_KIND_LISTBOX);
    DlgButton* pCreate = AddButton(u"Multiplayer_Setup_Game_Create");
    ASSERT_TRUE(Run("MultiPlayerSetupPopulateCampaignMainListbox MultiPlayerSetupPopulateCampaignSubListbox"));
    EXPECT_TRUE(IsOpen(u"Multiplayer_setup_game_CampaignPanel"));
    EXPECT_EQ(Rows(u"MultiPlayer_Setup_CampaignMainListbox"), (Names{u"T_Campaign_Duel_Name"}));
    // The unlocked Duel1, then the locked Duel3; Duel2 is for one player only.
    FrontEndList sub(u"MultiPlayer_Setup_CampaignSubListbox");
    ASSERT_EQ(sub.Count(), 2);
    EXPECT_EQ(GetScenarioNameTable().NameOfRow(sub.Data(0)), std::u16string(u"Duel1"));
    EXPECT_EQ(GetScenarioNameTable().NameOfRow(sub.Data(1)), std::u16string(u"Duel3"));
    EXPECT_EQ(sub.Selected(), -1);
    EXPECT_EQ(pCreate->GetState(), DLG_BTN_STATE_DISABLED);
    ASSERT_TRUE(Run("OnSelectMultiplayerCampaignScenario"));   // no row chosen: nothing
    EXPECT_EQ(pCreate->GetState(), DLG_BTN_STATE_DISABLED);
    sub.Select(1);
    ASSERT_TRUE(Run("OnSelectMultiplayerCampaignScenario"));
    EXPECT_EQ(pCreate->GetState(), DLG_BTN_STATE_NORMAL);
}

TEST_F(CampaignTest, WinningTheLastUnlockedScenarioUnlocksTheNextOncePerGame)
{
    UseProfile();
    EXPECT_TRUE(Win(u"Vael", u"Vael1"));
    EXPECT_EQ(SavedCount(u"Vael"), 2);   // the record made with 2, saved
    EXPECT_EQ(Unlocked(u"Vael"), (Names{u"Vael1", u"Vael2"}));
    // The same game: the second win and the next scenario's win unlock nothing.
    EXPECT_FALSE(GetCampaignSystem().UnlockNextScenario());
    EXPECT_FALSE(Win(u"Vael", u"Vael2"));
    EXPECT_EQ(SavedCount(u"Vael"), 2);
    // The game's end lets the next game unlock again.
    gGame.EndGame();
    EXPECT_FALSE(GetCampaignSystem().IsUnlockDone());
    EXPECT_TRUE(Win(u"Vael", u"vael2"));
    EXPECT_EQ(SavedCount(u"Vael"), 3);
}

TEST_F(CampaignTest, TheFinalOrAnAlreadyPassedScenarioUnlocksNothing)
{
    UseProfile({{u"Vael", 3}});
    const struct
    {
        const char16_t* scenario;
        bool last, next;
    } kCases[] = {
        {u"Vael3", true, false},   // the final scenario
        {u"Vael1", false, false},  // passed before
        {u"Vael2", false, false},
        {u"Elsewhere", false, false},
    };
    for (const auto& c : kCases)
    {
        EXPECT_FALSE(Win(u"Vael", c.scenario)) << U16ToUtf8(c.scenario);
        EXPECT_EQ(GetCampaignSystem().IsLastScenario(), c.last) << U16ToUtf8(c.scenario);
        EXPECT_EQ(GetCampaignSystem().IsNextUnlock(), c.next) << U16ToUtf8(c.scenario);
    }
    EXPECT_EQ(SavedCount(u"Vael"), 3);
    EXPECT_FALSE(GetCampaignSystem().IsUnlockDone());

    // The script sees the final scenario only once it is chosen.
    GetCampaignSystem().SetCurrentCampaign(u"Vael");
    EXPECT_EQ(StackAfter("last_scenario_in_campaign"), "0");
    GetCampaignSystem().SetCurrentScenario(u"VAEL3");
    EXPECT_EQ(StackAfter("last_scenario_in_campaign get_current_campaign get_current_scenario"),
              "-1 \"Vael\" \"VAEL3\"");
}

TEST_F(CampaignTest, NoUnlockInBattlesNotTutorialsOrWithoutProfileOrCampaign)
{
    // Without a profile.
    EXPECT_FALSE(Win(u"Vael", u"Vael1"));
    UseProfile();
    // Without a current campaign.
    EXPECT_FALSE(Win(nullptr, u"Vael1"));
    // A battle scenario, unless it is a tutorial.
    gScenarioType = eScenarioType_Battle;
    EXPECT_FALSE(Win(u"Vael", u"Vael1"));
    gbBattleTutorial = 1;
    EXPECT_TRUE(Win(u"Vael", u"Vael1"));
    EXPECT_EQ(SavedCount(u"Vael"), 2);
}

TEST_F(CampaignTest, TheSavedGameKeepsThatThisGameUnlocked)
{
    UseProfile();
    ASSERT_TRUE(Win(u"Vael", u"Vael1"));
    const std::vector<uint8_t> chunk = SavedChunk();
    // version 3, unlock done, last scenario, "Vael", "Vael1"
    std::vector<uint8_t> expected = {3, 0, 0, 0, 1, 0, 4, 0, 0, 0};
    for (char c : std::string("Vael"))
        expected.insert(expected.end(), {uint8_t(c), 0});
    expected.insert(expected.end(), {5, 0, 0, 0});
    for (char c : std::string("Vael1"))
        expected.insert(expected.end(), {uint8_t(c), 0});
    EXPECT_EQ(chunk, expected);

    // The profile back at one unlocked scenario: Vael1 unlocks again in a new
    // game, but not in the loaded one, which already unlocked.
    UseProfile();
    GetCampaignSystem().ClearUnlockDone();
    GetCampaignSystem().SetCurrentCampaign(u"Short");
    cByteReader in(chunk.data(), chunk.size());
    ASSERT_TRUE(GetCampaignSystem().Load(in));
    EXPECT_TRUE(GetCampaignSystem().IsUnlockDone());
    EXPECT_EQ(std::u16string(GetCampaignSystem().GetCurrentCampaign()), u"Vael");
    EXPECT_EQ(std::u16string(GetCampaignSystem().GetCurrentScenario()), u"Vael1");
    EXPECT_TRUE(GetCampaignSystem().IsNextUnlock());
    EXPECT_FALSE(GetCampaignSystem().UnlockNextScenario());
    EXPECT_EQ(SavedCount(u"Vael"), 1);
    std::vector<uint8_t> notDone = chunk;
    notDone[4] = 0;
    cByteReader again(notDone.data(), notDone.size());
    ASSERT_TRUE(GetCampaignSystem().Load(again));
    EXPECT_TRUE(GetCampaignSystem().UnlockNextScenario());
    EXPECT_EQ(SavedCount(u"Vael"), 2);

    // A version 1 chunk carries no flags: the game has not unlocked.
    const std::vector<uint8_t> v1 = {1, 0, 0, 0, 1, 0, 0, 0, 'V', 0, 0, 0, 0, 0};
    cByteReader old(v1.data(), v1.size());
    ASSERT_TRUE(GetCampaignSystem().Load(old));
    EXPECT_FALSE(GetCampaignSystem().IsUnlockDone());
    EXPECT_EQ(std::u16string(GetCampaignSystem().GetCurrentCampaign()), u"V");
}

TEST_F(CampaignTest, ABadChunkIsRefusedAndChangesNothing)
{
    GetCampaignSystem().SetCurrentCampaign(u"Vael");
    GetCampaignSystem().SetCurrentScenario(u"Vael1");
    const std::vector<uint8_t> good = SavedChunk();
    auto withCount = [&](uint32_t n) {
        std::vector<uint8_t> bad = {3, 0, 0, 0, 1, 1};
        for (int i = 0; i < 4; ++i)
            bad.push_back(uint8_t(n >> (8 * i)));
        bad.insert(bad.end(), 8, 'A');
        return bad;
    };
    const std::vector<std::vector<uint8_t>> kBad = {
        {},
        {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},   // an unknown version
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        withCount(0xFFFFFFFFu),                        // a negative count
        withCount(0x7FFFFFFFu),                        // more than the chunk holds
        withCount(260),                                // longer than a name may be
        std::vector<uint8_t>(good.begin(), good.end() - 1),   // cut short
    };
    for (const std::vector<uint8_t>& bytes : kBad)
    {
        cByteReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(GetCampaignSystem().Load(in)) << bytes.size();
        EXPECT_EQ(std::u16string(GetCampaignSystem().GetCurrentScenario()), u"Vael1");
        EXPECT_FALSE(GetCampaignSystem().IsUnlockDone());
    }
}

TEST_F(CampaignTest, StoringAProfileRaisesItsCountsToTheCampaignDefaults)
{
    cNobleInfo noble;
    noble.m_Campaigns = {{u"Vael", 3}, {u"short", 1}};
    noble.ApplyCampaignDefaults();
    ASSERT_EQ(noble.m_Campaigns.size(), 2u);
    EXPECT_EQ(noble.GetCampaignProgress(u"Vael"), 3);    // default 1: unchanged
    EXPECT_EQ(noble.GetCampaignProgress(u"Short"), 2);   // raised to the default
    cNobleInfo fresh;
    fresh.ApplyCampaignDefaults();
    EXPECT_EQ(fresh.GetCampaignProgress(u"Short"), 2);
    EXPECT_EQ(fresh.GetCampaignProgress(u"Vael"), 1);
}
}  // namespace

// The "VictoryConditions" dialog of the installed dialog project: opened by
// its operator, it lists the win goals of the houses in the game with their
// state, the region rows of an X-of-Y goal, an "or" between goals of which one
// is enough and a divider where the house changes; the mission briefing comes
// from the scenario texts. Also the goal editor's fields as its operators
// fill and read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/DlgCombobox.h"
#include "dialog/DlgListbox.h"
#include "dialog/ResItem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "maps/cKingdomMap.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellFixture.h"
#include "shell/cMissionGoalUI.h"

namespace
{
class VictoryConditionsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
        ASSERT_TRUE(std::filesystem::exists(stage / "qarv3.idp")) << "the build stages the dialog project";
        cFileSystem::SetInstallFolder(stage.string());
        LoadTextLibraryFile(u"qarv3text.dll");
        ASSERT_TRUE(m_pDlg->LoadProject(u"qarv3.idp"));
        SetCurrentMap(KINGDOM);
        Clean();
        SetScenarioGoalList(&m_Goals);
        for (const char16_t* name : {u"Alba", u"Brega", u"Cendre"})
        {
            cPlayer& house = *gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
            house.SetName(name);
            house.SetSecondName(name);
        }
        gGame.m_User.m_iPlayerId = 0;
        for (int32_t id = 1; id <= 3; ++id)
            Regions().CreateRegion(id)->SetName((u"R" + std::u16string(1, char16_t(u'0' + id))).c_str());
    }
    void TearDown() override
    {
        SetScenarioGoalList(nullptr);
        m_Goals.Clear();
        Clean();
        gScenarioFileName[0] = 0;
        ShellTest::TearDown();
    }
    static cRegionList& Regions()
    {
        return static_cast<cKingdomMap*>(gGame.GetKingdomMap())->GetRegionList();
    }
    static void Clean()
    {
        gGame.m_PlayerList.Clear();
        Regions().ClearRegionTypes();
        GetScenarioTextDB().ClearRecords();
    }
    void AddGoal(int32_t type, int32_t house, int32_t number, int32_t group)
    {
        std::unique_ptr<cMissionGoal> goal(CreateMissionGoal(type, true));
        goal->m_iHouse = house;
        goal->m_iSubType = 2;
        goal->m_iNumber = number;
        goal->m_iGroup = group;
        m_Goals.AddGoal(std::move(goal), true);
    }
    const DlgItem* Item(const std::u16string& name) const { return m_pDlg->FindItem(name.c_str(), false); }
    std::string Text(const std::u16string& name) const
    {
        const DlgItem* p = Item(name);
        EXPECT_NE(p, nullptr) << U16ToUtf8(name);
        return p && p->GetText() ? U16ToUtf8(p->GetDisplayText() ? p->GetDisplayText() : p->GetText()) : "";
    }
    bool Shown(const std::u16string& name) const
    {
        const DlgItem* p = Item(name);
        EXPECT_NE(p, nullptr) << U16ToUtf8(name);
        return p && p->IsVisible();
    }
    static std::u16string Row(const char16_t* prefix, int32_t r) { return prefix + Utf8ToU16(std::to_string(r)); }

    cScenarioGoalList m_Goals;
};
}  // namespace

// Alba (the player): a met treasury goal; a group of a fief and a time goal;
// an X-of-Y goal of regions 1 and 2. Brega: a treasury goal. Cendre, out of
// the game: a goal not listed.
TEST_F(VictoryConditionsTest, TheDialogListsTheWinGoalsOfTheHousesInTheGame)
{
    gGame.GetPlayer(0)->AddTreasury(150);
    Regions().GetRegion(2)->m_iOwner = 0;
    gGame.GetPlayer(0)->AddRegionID(2);
    AddGoal(cMissionGoal::TYPE_TREASURY, 0, 100, -1);
    AddGoal(cMissionGoal::TYPE_FIEF, 0, 2, 3);
    AddGoal(cMissionGoal::TYPE_TIME, 0, 5, 3);
    auto xy = std::make_unique<cControlXOfYRegionsGoal>();
    xy->m_iHouse = 0;
    xy->m_iGroup = 4;
    xy->m_iRequired = 1;
    xy->m_Regions = {1, 2};
    m_Goals.AddGoal(std::move(xy), true);
    AddGoal(cMissionGoal::TYPE_TREASURY, 1, 500, -1);
    AddGoal(cMissionGoal::TYPE_TREASURY, 2, 1, -1);
    m_Goals.SortGoals();
    gGame.GetPlayer(2)->SetDefeated();

    for (const char16_t* name : {u"balloon_silver", u"balloon_dark"})
    {
        ResItem* font = m_pDlg->CreateResource((std::u16string(u"Fonts\\") + name + u".gs").c_str(), ResItem::RES_FONT);
        ASSERT_NE(font, nullptr);
        font->SetName(name, true);
    }
    ASSERT_FALSE(IsDialogOpen(u"VictoryConditions"));
    ASSERT_TRUE(Interp()->ExecuteString(u"openviewvictoryconditions"));
    ASSERT_TRUE(IsDialogOpen(u"VictoryConditions"));

    // Row by row: status, text, and what follows the row.
    struct Expected
    {
        const char* status;
        const char* text;
        const char* after;   // "or", "divider", "none" or "" (not a goal row's business)
    };
    const Expected rows[] = {
        {"Crowns in the treasury, of {amount}", "Alba: Gather {amount} crowns.", "or"},
        {"Fiefs held, of {amount}", "Alba: Control {amount} fiefs.", "none"},
        {"Time remaining", "Alba: Hold out until the time is over.", "or"},
        {"{amount} of the listed regions held", "Alba: Control {amount} of the listed regions.", "divider"},
        {"", "\tR1", ""},
        {"Alba", "\tR2", ""},
        // The last row: the clearing of the row below hides what follows it.
        {"Crowns in the treasury, of {amount}", "Brega: Gather {amount} crowns.", ""},
    };
    for (int32_t r = 0; r < int32_t(std::size(rows)); ++r)
    {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_TRUE(Shown(Row(u"VC_Status", r)));
        EXPECT_TRUE(Shown(Row(u"VC_Text", r)));
        EXPECT_EQ(Text(Row(u"VC_Status", r)), rows[r].status);
        EXPECT_EQ(Text(Row(u"VC_Text", r)), rows[r].text);
        const std::string after = rows[r].after;
        if (after.empty())
            continue;
        EXPECT_EQ(Shown(Row(u"VC_Or_Box", r)), after == "or");
        EXPECT_EQ(Shown(Row(u"VC_Divider", r)), after == "divider");
    }
    for (int32_t r = int32_t(std::size(rows)); r < 10; ++r)
    {
        EXPECT_FALSE(Shown(Row(u"VC_Divider", r - 1))) << r;
        EXPECT_FALSE(Shown(Row(u"VC_Status", r))) << r;
        EXPECT_FALSE(Shown(Row(u"VC_Text", r))) << r;
        EXPECT_FALSE(Shown(Row(u"VC_Or_Box", r - 1))) << r;
    }

    // Met goals and the player's own rows are bright, the rest dark. (The
    // project does not carry the two balloon fonts; the test gives them.)
    const auto font = [&](const char16_t* prefix, int32_t r) {
        const DlgItem* p = Item(Row(prefix, r));
        return p && p->GetFontName() ? U16ToUtf8(p->GetFontName()) : std::string();
    };
    EXPECT_EQ(font(u"VC_Status", 0), "balloon_silver");   // 150 crowns of 100
    EXPECT_EQ(font(u"VC_Status", 1), "balloon_dark");
    EXPECT_EQ(font(u"VC_Status", 3), "balloon_silver");   // R2 of R1, R2 held
    EXPECT_EQ(font(u"VC_Status", 5), "balloon_silver");   // R2's owner is the goal's house
    EXPECT_EQ(font(u"VC_Status", 4), "balloon_dark");
    EXPECT_EQ(font(u"VC_Text", 0), "balloon_silver");
    EXPECT_EQ(font(u"VC_Text", 6), "balloon_dark");        // Brega's row

    // No scenario text: the briefing says so.
    EXPECT_EQ(Text(u"VC_Mission_Breifing_Text"), "No description is available for this scenario.");

    // The scroll buttons: seven rows of ten do not scroll.
    EXPECT_FALSE(Item(u"VC_Goals_Up")->IsActive());
    EXPECT_FALSE(Item(u"VC_Goals_Down")->IsActive());
}

TEST_F(VictoryConditionsTest, MoreGoalsThanRowsScrollAPageAtATime)
{
    for (int32_t i = 0; i < 12; ++i)
        AddGoal(cMissionGoal::TYPE_TREASURY, 1, 100 + i, -1);
    const char* kTable = "Vael_INTRO_TEXT\tT_Vael_Intro\r\n";
    ASSERT_TRUE(GetScenarioTextDB().LoadTableText(reinterpret_cast<const uint8_t*>(kTable), strlen(kTable)));
    std::char_traits<char16_t>::copy(gScenarioFileName, u"Vael", 5);
    ASSERT_TRUE(Interp()->ExecuteString(u"openviewvictoryconditions"));
    EXPECT_EQ(Text(u"VC_Mission_Breifing_Text").rfind("The old king of Vael is dead", 0), 0u);
    // The panel is brought up to date as it is drawn; the buttons follow the
    // list as the refresh before found it.
    ASSERT_TRUE(m_pDlg->FindItem(u"VC_BackPanel", false)->OnPaint());
    EXPECT_FALSE(Item(u"VC_Goals_Up")->IsActive());
    EXPECT_TRUE(Item(u"VC_Goals_Down")->IsActive());
    ASSERT_TRUE(Interp()->ExecuteString(u"scrollgoalsdown"));
    EXPECT_EQ(GetVictoryConditionsGoalList().FirstVisible(), 2);   // the last page
    EXPECT_EQ(Text(u"VC_Text9"), "Brega: Gather {amount} crowns.");
    EXPECT_TRUE(Item(u"VC_Goals_Up")->IsActive());
    ASSERT_TRUE(Interp()->ExecuteString(u"scrollgoalsup"));
    EXPECT_EQ(GetVictoryConditionsGoalList().FirstVisible(), 0);
    // The close button closes it.
    ASSERT_TRUE(m_pDlg->FindItem(u"VC_Close_Button", false)->OnLButtonUp());
    EXPECT_FALSE(IsDialogOpen(u"VictoryConditions"));
}

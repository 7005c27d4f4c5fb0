// The scenario editor: removing regions and kingdoms leaves every record that
// named them consistent, the house page's checks and their messages, the
// friend value's range, the parcel values, the mercenary shares, the
// destructive terrain mark, the castle list; and the validation log of every
// scenario save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/FileSystem.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "dialog/DlgListbox.h"
#include "editors/cMapEditor.h"
#include "editors/cScenarioEditor.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "maps/cKingdomMap.h"
#include "resource/cMercenarySystem.h"
#include "resource/cServerGame.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScenarioInfo.h"
#include "shell/ShellFixture.h"
#include "shell/cGameCallbackTable.h"

namespace
{
// The least a goal needs to be counted. Validation asks whether win and lose goals exist, so this
// one writes nothing, reads nothing and is not met.
class cAnyGoal : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return 7; }
    void WriteScenarioRecord(std::string&) const override {}
    void ReadCell(const char*, int32_t) override {}
    bool IsMet(int32_t, bool) const override { return false; }
};

// Regions, parcels, kingdoms and houses refer to one another by id, and the helpers below fill in
// both sides of those links. The records live in the game's globals, so they are cleaned before
// and after a test.
class ScenarioEditorTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetCurrentMap(KINGDOM);
        // Clean dereferences the map without a check, so a missing or different kind of map stops
        // the setup here.
        ASSERT_NE(Map(), nullptr);
        Clean();
        GetMapEditor().m_cEditMode = EDIT_KINGDOM_MAP;
        m_pSavedRatings = g_pRatingSystem;
        // The house page writes its ratings through this global, so the test puts in its own
        // system and can read the levels back from it.
        g_pRatingSystem = &m_Ratings;
    }

    void TearDown() override
    {
        // m_Ratings dies with the fixture, so the global has to stop pointing at it here.
        g_pRatingSystem = m_pSavedRatings;
        Clean();
        ShellTest::TearDown();
    }

    static void Clean()
    {
        GetMapEditor().Reset();
        GetMapEditor().ClearVassalSelection();
        gGame.m_PlayerList.Clear();
        Map()->GetRegionList().ClearRegionTypes();
        Map()->GetKingdomList().ClearKingdomTypes();
        // The parcels are a fixed table: they are set back to their initial state one by one,
        // where regions and kingdoms are simply dropped.
        for (int32_t i = 0; i < kParcelRegionCount; ++i)
            Map()->GetParcelRegions().Get(i)->Init();
        GetScenarioGoalList().Clear();
        gbScenarioInvalid = 0;
        cMercenarySystem::ResetValues();
    }

    // Gives null when the game's kingdom map is not a cKingdomMap.
    static cKingdomMap* Map() { return dynamic_cast<cKingdomMap*>(gGame.GetKingdomMap()); }
    // Marks the parcel as lying on the map. A second call writes the same values and leaves the
    // region id alone, so the tests also use it to read a parcel.
    static cParcelRegion& Parcel(int32_t id)
    {
        cParcelRegion& r = *Map()->GetParcelRegions().Get(id);
        r.m_iParcelId = id;
        r.m_uFlags |= PARCEL_REGION_ON_MAP;
        r.m_Seed[0] = r.m_Seed[1] = 4;
        return r;
    }
    // Region id with the parcels (the first its estate), owned by the house.
    static cRegion& Region(int32_t id, std::initializer_list<int32_t> parcels, int32_t owner)
    {
        // The house must already exist, or the region names an owner whose lists lack it.
        cRegion& r = *Map()->GetRegionList().CreateRegion(id);
        r.SetName(Utf8ToU16("Region" + std::to_string(id)).c_str());
        for (int32_t p : parcels)
        {
            EXPECT_TRUE(r.AddParcel(p));
            // The link is kept on both sides, in the region's list and in the parcel. The parcel
            // stores the id in a byte, so test ids must stay small.
            Parcel(p).m_uRegionID = uint8_t(id);
        }
        // The first parcel listed becomes the estate; -1 stands for none.
        r.m_iEstateParcelId = parcels.size() ? *parcels.begin() : -1;
        r.m_iOwner = owner;
        // With owner -1 there is no house to tell, and the region stays unowned.
        if (cPlayer* pHouse = gGame.GetPlayer(owner))
        {
            // A house keeps home regions and owned regions in separate lists; removal has to clear
            // both, so both are filled.
            pHouse->AddHomeRegion(id);
            pHouse->AddRegionID(id);
        }
        return r;
    }
    // The first house after Clean gets id 0, which is a valid owner and must not be taken for
    // none.
    static cPlayer& House(const char16_t* pName)
    {
        cPlayer& house = *gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
        house.SetName(pName);
        house.m_iNationality = 0;
        return house;
    }

    // The cast holds because the item is created with the listbox kind.
    DlgListbox* List(const std::u16string& name)
    {
        return static_cast<DlgListbox*>(AddDialog(name, DLG_KIND_LISTBOX));
    }
    // The cast is unchecked: use it for names that were created as listboxes. An unknown name
    // gives null.
    DlgListbox* FindList(const char16_t* pName) { return static_cast<DlgListbox*>(m_pDlg->FindItem(pName, false)); }
    // Reuses a box that already exists, so a test can call this repeatedly to change the text
    // without adding a second item of the same name.
    DlgItem* Edit(const std::u16string& name, const std::string& text)
    {
        DlgItem* pEdit = m_pDlg->FindItem(name.c_str(), false);
        if (!pEdit)
            pEdit = AddDialog(name, DLG_KIND_EDITBOX);
        pEdit->SetText(Utf8ToU16(text).c_str(), false, true);
        return pEdit;
    }
    // The texts of the message boxes queued so far, the queue emptied.
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        // Takes every record off the queue, and those that are not message boxes are dropped. A
        // second call in a row therefore returns nothing, and a call whose result is ignored
        // serves to discard old messages.
        while (auto pRecord = g_DialogCallQueue.PopFront())
            if (pRecord->m_iEvent == CB_OK_DIALOG && pRecord->m_iArgCount > 0)
                out.push_back(U16ToUtf8(pRecord->m_Args[0].m_Text));
        return out;
    }
    std::string ReadUserFile(const std::string& path)
    {
        // Binary mode keeps the line ends as they were written, so contents can be compared byte
        // for byte. A file that does not exist reads as an empty string.
        std::ifstream in(m_Folder / path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    cRatingSystem m_Ratings;
    cRatingSystem* m_pSavedRatings = nullptr;
};

// Covers both removals in turn: first region 3 with parcels 5 and 6, then the kingdom that still
// holds region 4.
TEST_F(ScenarioEditorTest, RemovingARegionLeavesItsKingdomHouseAndParcelsWithoutIt)
{
    cPlayer& first = House(u"Brenmoor");  // house 0 owns the region
    Region(3, {5, 6}, first.GetPlayerId());
    Region(4, {7}, first.GetPlayerId());
    cKingdom& kingdom = *Map()->GetKingdomList().CreateNewKingdom(u"Vael");
    ASSERT_TRUE(kingdom.AddRegion(3));
    ASSERT_TRUE(kingdom.AddRegion(4));
    // The edit action decides what RemoveScenarioContainer takes the number for, a region here and
    // a kingdom further down.
    GetMapEditor().m_iEditActions = EDIT_ACTION_CREATE_REGIONS;

    ASSERT_TRUE(Run("3 RemoveScenarioContainer"));
    EXPECT_EQ(kingdom.m_Regions, std::vector<int32_t>{4});
    EXPECT_FALSE(Map()->GetRegionList().Contains(3));
    EXPECT_EQ(Parcel(5).GetRegionID(), -1);
    EXPECT_EQ(Parcel(6).GetRegionID(), -1);
    // Parcel 7 belongs to the other region and must keep its link.
    EXPECT_EQ(Parcel(7).GetRegionID(), 4);
    EXPECT_EQ(first.GetHomeRegions(), std::vector<int32_t>{4}) << "house 0 gives the region up too";
    EXPECT_EQ(first.GetOwnedRegions(), std::vector<int32_t>{4});

    // A kingdom's removal leaves its regions without kingdom or owner.
    GetMapEditor().m_iEditActions = EDIT_ACTION_CREATE_KINGDOMS;
    // The id is read before the removal; the kingdom reference is not used afterwards.
    ASSERT_TRUE(Run(std::to_string(kingdom.m_iId) + " RemoveScenarioContainer"));
    EXPECT_TRUE(Map()->GetKingdomList().GetDefined().empty());
    // The two links mark none differently: 255 for the kingdom and -1 for the owner. Region 4
    // itself stays defined.
    EXPECT_EQ(gGame.GetRegion(4)->GetKingdomID(), 255);
    EXPECT_EQ(gGame.GetRegion(4)->m_iOwner, -1);
    EXPECT_TRUE(first.GetHomeRegions().empty());
}

TEST_F(ScenarioEditorTest, TheHousePageRefusesValuesOutOfRangeWithTheirMessages)
{
    cPlayer& house = House(u"Brenmoor");
    // A value that no row of the table uses, so an unwanted write would show.
    house.m_iStartingTreasury = 500;
    DlgListbox* pHouses = List(u"Scenario_ContainerListbox");
    // The row carries the house's id as its data, which tells the page whose values to set.
    pHouses->AddItem(u"Brenmoor", house.GetPlayerId(), true);
    pHouses->SelectItem(0);
    List(u"SEIHouseCultureListbox");
    ASSERT_TRUE(Run("SEIPopulateSEIHouseCultureListbox"));
    // Row 3 differs from the house's nationality 0, so the refused attempts can be seen to leave
    // the nationality alone as well.
    FindList(u"SEIHouseCultureListbox")->SelectItem(3);
    struct Case
    {
        const char *gold, *christianity, *chivalry, *honor;
        const char* message;  // "" accepted
    };
    // The fields before the bad one hold accepted values, often right at a limit (gold 99999,
    // christianity 7), so the message can come only from the field under test.
    const Case cases[] = {
        {"100000", "7", "1", "1", "Gold starting amount must be between 0 and 99999!"},
        {"-1", "7", "1", "1", "Gold starting amount must be between 0 and 99999!"},
        {"99999", "0", "1", "1", "Christianity rating must be between 1 and 7!"},
        {"99999", "8", "1", "1", "Christianity rating must be between 1 and 7!"},
        {"99999", "7", "0", "1", "Chivalry rating must be between 1 and 7!"},
        {"99999", "7", "1", "9", "Honor rating must be between 1 and 7!"},
    };
    for (const Case& c : cases)
    {
        Edit(u"SEIHouseStartingGoldEditbox", c.gold);
        Edit(u"SEIHouseStartingChristianityEditbox", c.christianity);
        Edit(u"SEIHouseStartingChivalryEditbox", c.chivalry);
        Edit(u"SEIHouseStartingHonorEditbox", c.honor);
        ASSERT_TRUE(Run("SEISetHouseVariablesButtonClicked"));
        // Exactly one message for each press of the button.
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.gold << " " << c.christianity;
        // The checks finish before anything is written: in the third row the gold of 99999 is
        // valid, yet the bad christianity keeps the treasury at 500.
        EXPECT_EQ(house.m_iStartingTreasury, 500) << "nothing else changes";
        EXPECT_EQ(house.m_iNationality, 0);
    }
    // The gold box still holds 99999 from the last row and is accepted now that the ratings are in
    // range.
    Edit(u"SEIHouseStartingChristianityEditbox", "7");
    Edit(u"SEIHouseStartingChivalryEditbox", "1");
    Edit(u"SEIHouseStartingHonorEditbox", "4");
    ASSERT_TRUE(Run("SEISetHouseVariablesButtonClicked"));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(house.m_iStartingTreasury, 99999);
    EXPECT_EQ(house.m_iNationality, 3);
    const cHouseRatings* pRatings = m_Ratings.GetHouseRatings(house.GetPlayerId());
    ASSERT_NE(pRatings, nullptr);
    // The page counts from 1 and the levels from 0, so 7 becomes 6, chivalry 1 becomes 0 and honor
    // 4 becomes 3. The level indexes are 0 for chivalry, 1 for christianity and 2 for honor.
    EXPECT_EQ(pRatings->GetLevel(1), 6) << "christianity 7 is level 6";
    EXPECT_EQ(pRatings->GetLevel(0), 0);
    EXPECT_EQ(pRatings->GetLevel(2), 3);

    // Without a selected house the same valid boxes give a message instead of a change.
    pHouses->ClearSelection();
    ASSERT_TRUE(Run("SEISetHouseVariablesButtonClicked"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"You need to select a house from the listbox first!"});
}

TEST_F(ScenarioEditorTest, FriendValuesOutside150To750AreRefused)
{
    cPlayer& from = House(u"Brenmoor");
    House(u"Orm");
    List(u"SEIHousePoliticsFromListbox");
    List(u"SEIHousePoliticsToListbox");
    ASSERT_TRUE(Run("SEIPopulateHousePoliticsListboxes"));
    FindList(u"SEIHousePoliticsFromListbox")->SelectItem(0);
    FindList(u"SEIHousePoliticsToListbox")->SelectItem(1);
    // Index 1 is the second house, the one selected in the To list. The 3.0 is the value that
    // refusals must leave in place.
    from.m_Dispositions[1] = 3.0f;
    // The refused values come first, while the disposition is still 3.0; an accepted one
    // overwrites it.
    const std::pair<const char*, float> cases[] = {{"1.49", 3.0f}, {"7.51", 3.0f}, {"7.50", 7.5f}, {"1.50", 1.5f}};
    for (const auto& [text, expected] : cases)
    {
        Edit(u"SEI_PoliticsFriendValueEdit", text);
        ASSERT_TRUE(Run("SEIPoliticsSetFriendValue"));
        EXPECT_FLOAT_EQ(from.m_Dispositions[1], expected) << text;
        const auto messages = Messages();
        // The expected 3.0 doubles as the mark of a refusal, so a message must appear for exactly
        // those rows.
        EXPECT_EQ(messages.empty(), expected != 3.0f) << text;
    }
    ASSERT_TRUE(Run("SEIUpdatePoliticalRelationships"));
    EXPECT_EQ(U16ToUtf8(m_pDlg->FindItem(u"SEI_PoliticsFriendValueEdit", false)->GetText()), "1.50");
}

TEST_F(ScenarioEditorTest, ParcelValuesOutside0To100ChangeNothing)
{
    cParcelRegion& parcel = Parcel(9);
    parcel.m_iDevelopment = 40;
    // The parcel operators take no id: they work on the record the map editor holds.
    GetMapEditor().m_pParcelRecord = &parcel;
    // The two refusals run while the value is still 40, then both ends of the range are accepted.
    const std::pair<const char*, int32_t> cases[] = {{"101", 40}, {"-1", 40}, {"100", 100}, {"0", 0}};
    for (const auto& [text, expected] : cases)
    {
        ASSERT_TRUE(Run(std::string("\"") + text + "\" setparceldevvalue"));
        EXPECT_EQ(parcel.m_iDevelopment, expected) << text;
    }
    // Two operators in one string, each using the quoted value just before it, so development,
    // farm and food are shown to be set independently.
    ASSERT_TRUE(Run("\"55\" setfarmparcelvalue \"7\" setparcelfoodvalue"));
    EXPECT_EQ(parcel.m_iFarm, 55);
    EXPECT_EQ(parcel.m_iFood, 7);
}

TEST_F(ScenarioEditorTest, MercenarySharesGoToOneKindOrAllAndRefuseUnknownKinds)
{
    List(u"SEI_MercTypeListbox");
    List(u"SEI_MercSubTypeListbox");
    ASSERT_TRUE(Run("SEIPopulateMercTypeListbox"));
    // The subtype list is filled for the selected type, so a type has to be selected before the
    // next operator runs.
    FindList(u"SEI_MercTypeListbox")->SelectItem(0);
    ASSERT_TRUE(Run("SEIPopulateMercSubTypeListbox"));
    ASSERT_EQ(FindList(u"SEI_MercSubTypeListbox")->GetItemCount(), 7);
    Edit(u"SEI_MercPercentEditbox", "35");
    // The number in front chooses the reach: 1 sets the share of all seven kinds, 0 that of the
    // selected row alone.
    ASSERT_TRUE(Run("1 SEISetMercSubTypePercent"));
    for (int32_t k = 0; k < 7; ++k)
        EXPECT_EQ(GetMercenaryRetainerValue(k), 35) << k;

    FindList(u"SEI_MercSubTypeListbox")->SelectItem(2);
    Edit(u"SEI_MercPercentEditbox", "80");
    ASSERT_TRUE(Run("0 SEISetMercSubTypePercent"));
    EXPECT_EQ(GetMercenaryRetainerValue(2), 80);
    // A neighbour of the selected kind keeps its 35.
    EXPECT_EQ(GetMercenaryRetainerValue(1), 35);
    // Emptied first, so the 80 read below can come only from the operator.
    Edit(u"SEI_MercPercentEditbox", "");
    ASSERT_TRUE(Run("SEIGetMercSubTypePercent"));
    EXPECT_EQ(U16ToUtf8(m_pDlg->FindItem(u"SEI_MercPercentEditbox", false)->GetText()), "80");

    // A row whose data lies outside the retainer table writes nothing.
    FindList(u"SEI_MercSubTypeListbox")->SetItemData(2, 12);
    // The 5 has not been used before, so finding it in any of the seven places would mean that the
    // bad row was written somewhere.
    Edit(u"SEI_MercPercentEditbox", "5");
    ASSERT_TRUE(Run("0 SEISetMercSubTypePercent"));
    for (int32_t k = 0; k < 7; ++k)
        EXPECT_NE(GetMercenaryRetainerValue(k), 5) << k;
}

// The button's text is the state itself. Three presses go from N through D and U back to N.
TEST_F(ScenarioEditorTest, DestructiveTerrainStepsThroughDUAndN)
{
    DlgItem* pMark = AddDialog(u"Map_Editor_Terrain_Destruct", DLG_KIND_BUTTON);
    std::string marks;
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(Run("\"Map_Editor_Terrain_Destruct\" toggledestructiveterrain"));
        marks += U16ToUtf8(pMark->GetText());
    }
    EXPECT_EQ(marks, "DUN");
    // One press moves the mark to D first, so the reset has something to undo.
    ASSERT_TRUE(Run("\"Map_Editor_Terrain_Destruct\" toggledestructiveterrain resetdestructiveterrain"));
    EXPECT_EQ(U16ToUtf8(pMark->GetText()), "N");
}

TEST_F(ScenarioEditorTest, TheCastleListTakesTheLayoutFilesAndAttachesOne)
{
    // Two layouts in two folders and one text file, which must be left out by its extension.
    for (const char16_t* pPath : {u"Castles\\Keep.cas", u"Castles\\notes.txt", u"User Defined Castles\\MyKeep.cas"})
        ASSERT_TRUE(cFileSystem::WriteWholeFile(pPath, "x", 1));
    // The working directory is process-wide, so a listing that changed it would upset relative
    // paths elsewhere; it is compared before and after.
    char16_t before[260] = {}, after[260] = {};
    ASSERT_NE(OsGetCurrentDirectory(before, 260), nullptr);
    DlgListbox* pList = List(u"SEICastleListbox");
    ASSERT_TRUE(Run("SEIPopulateScenarioCastleList"));
    ASSERT_EQ(pList->GetItemCount(), 2);
    EXPECT_EQ(U16ToUtf8(pList->GetItemText(0)), "Keep.cas");
    EXPECT_EQ(U16ToUtf8(pList->GetItemText(1)), "MyKeep.cas");
    ASSERT_NE(OsGetCurrentDirectory(after, 260), nullptr);
    EXPECT_EQ(std::u16string(after), std::u16string(before)) << "the folders are listed, never entered";

    cParcelRegion& parcel = Parcel(12);
    GetMapEditor().m_pParcelRecord = &parcel;
    // Row 1 is the layout from the user's own folder, so attaching works for that folder too.
    pList->SelectItem(1);
    ASSERT_TRUE(Run("SEIAttachCastleButtonPressed"));
    // Checked apart, since the next line converts the text behind this pointer.
    ASSERT_NE(parcel.GetCastleName(), nullptr);
    EXPECT_EQ(U16ToUtf8(parcel.GetCastleName()), "MyKeep.cas");
    EXPECT_EQ(parcel.m_bHasCastleLayout, 1);
}

TEST_F(ScenarioEditorTest, LocationVariablesGoToTheKingdomsRegionsAndShowItsFirst)
{
    // Only this region gets its own value, 60. The others keep the 100 that the check on region 8
    // relies on.
    Region(3, {5}, -1).SetLocationVariable(2, 60);
    Region(4, {6}, -1);
    Region(8, {7}, -1);
    cKingdom& kingdom = *Map()->GetKingdomList().CreateNewKingdom(u"Vael");
    ASSERT_TRUE(kingdom.AddRegion(3));
    ASSERT_TRUE(kingdom.AddRegion(4));
    // Created with the listbox kind, so that FindList's cast holds for it.
    AddDialog(u"LocationModifiersCombobox", DLG_KIND_LISTBOX);
    ASSERT_TRUE(Run("populate_location_variable_combo"));
    // The row selected is the index of the variable, 2 here as in the calls on the regions.
    FindList(u"LocationModifiersCombobox")->SelectItem(2);
    GetMapEditor().m_iEditActions = EDIT_ACTION_KINGDOM_VARIABLES;
    // With the kingdom action set, the number is taken as a kingdom's id, and the operators below
    // reach its regions through it.
    ASSERT_TRUE(Run(std::to_string(kingdom.m_iId) + " setcurrentcontainer"));
    // Emptied so that the 60 must come from region 3.
    Edit(u"VariableEditbox", "");
    ASSERT_TRUE(Run("updatelocationvariables"));
    EXPECT_EQ(U16ToUtf8(m_pDlg->FindItem(u"VariableEditbox", false)->GetText()), "60") << "the first region's";

    Edit(u"VariableEditbox", "150");
    ASSERT_TRUE(Run("set_location_variables"));
    EXPECT_EQ(gGame.GetRegion(3)->GetLocationVariable(2), 150);
    EXPECT_EQ(gGame.GetRegion(4)->GetLocationVariable(2), 150);
    EXPECT_EQ(gGame.GetRegion(8)->GetLocationVariable(2), 100) << "not of the kingdom";
    // One above the limit of 200: the regions keep the 150 set before.
    Edit(u"VariableEditbox", "201");
    ASSERT_TRUE(Run("set_location_variables"));
    EXPECT_EQ(gGame.GetRegion(3)->GetLocationVariable(2), 150) << "above 200 is not stored";
}

// ---------------------------------------------------------------------------
// Validation

TEST_F(ScenarioEditorTest, ValidationLogsProblemsAndAppendsLaterRuns)
{
    House(u"Brenmoor");
    // A region with neither estate nor parcels, which gives two of the four expected lines; the
    // empty goal list gives the other two.
    Map()->GetRegionList().CreateRegion(2)->SetName(u"Marsh");
    const std::string log = "Scenarios/ValidationLogs/Vael_ValidationLog.txt";
    // The log folder does not exist yet, so the first run has to create it.
    ASSERT_FALSE(std::filesystem::exists(m_Folder / "Scenarios" / "ValidationLogs"));

    const std::u16string path = ValidateScenarioToLog(u"Vael");
    EXPECT_EQ(U16ToUtf8(path), "Scenarios\\ValidationLogs\\Vael_ValidationLog.txt");
    const std::string first = ReadUserFile(log);
    // The texts include the line break in front of them, so a match also proves that the message
    // starts a line.
    for (const char* line : {"\nRegion Marsh has no Estate Parcel!", "\nRegion Marsh has no parcels assigned to it!",
                             "\nScenario has zero win goals specified!", "\nScenario has zero lose goals specified!"})
        EXPECT_NE(first.find(line), std::string::npos) << line;
    EXPECT_LT(first.find("no Estate Parcel"), first.find("no parcels assigned")) << "the estate line first";
    EXPECT_LT(first.find("zero win goals"), first.find("zero lose goals"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Scenario Validation Complete, problems were found! \n\nPlease "
                                                   "see error log: Scenarios\\ValidationLogs\\Vael_ValidationLog.txt"});

    ValidateScenarioToLog(u"Vael");
    // Both runs must give the same text, so a log entry cannot contain anything that varies
    // between runs, such as a time.
    EXPECT_EQ(ReadUserFile(log), first + first) << "a later run appends";
    // Throws away the second run's message, so that the loop below sees its own alone.
    Messages();

    // Mended: with the problems gone the next run reports none and writes
    // nothing, although an earlier run found some.
    Map()->GetRegionList().ClearRegionTypes();
    // One goal on each side, told apart by the flag, as validation asks for both kinds.
    GetScenarioGoalList().AddGoal(std::make_unique<cAnyGoal>(), true);
    GetScenarioGoalList().AddGoal(std::make_unique<cAnyGoal>(), false);
    // Run twice, so that a run without problems is also shown to leave nothing behind that changes
    // the next one.
    for (int32_t run = 0; run < 2; ++run)
    {
        ValidateScenarioToLog(u"Vael");
        EXPECT_EQ(Messages(), std::vector<std::string>{"Scenario Validation Complete, there were no problems found!"});
        // The old log stays as it was: neither emptied nor given an entry for a run without
        // problems.
        EXPECT_EQ(ReadUserFile(log), first + first);
    }
}

// Only the last part of the name is kept, with both slashes and backslashes as separators:
// "C:/x/Orm" becomes Orm. When that part is no usable name, as with "..", the word Scenario takes
// its place, so the log stays in its folder.
TEST_F(ScenarioEditorTest, TheLogNameIsAPlainFileName)
{
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"Vael", "Scenarios\\ValidationLogs\\Vael_ValidationLog.txt"},
        {u"..\\..\\Vael", "Scenarios\\ValidationLogs\\Vael_ValidationLog.txt"},
        {u"C:/x/Orm", "Scenarios\\ValidationLogs\\Orm_ValidationLog.txt"},
        {u"..", "Scenarios\\ValidationLogs\\Scenario_ValidationLog.txt"},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(U16ToUtf8(ValidationLogPath(name)), path);
}

TEST_F(ScenarioEditorTest, SavingAScenarioWritesItsValidationLog)
{
    House(u"Brenmoor");
    // The save succeeds although the scenario has no goals: validation reports problems and does
    // not hold up the save.
    ASSERT_TRUE(SaveScenarioFile(u"VaelEdit"));
    EXPECT_NE(ReadUserFile("Scenarios/ValidationLogs/VaelEdit_ValidationLog.txt").find("zero win goals"),
              std::string::npos);
}
}  // namespace

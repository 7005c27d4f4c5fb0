// The "VictoryConditions" dialog of the installed dialog project: opened by
// its operator, it lists the win goals of the houses in the game with their
// state, the region rows of an X-of-Y goal, an "or" between goals of which one
// is enough and a divider where the house changes; the mission briefing comes
// from the scenario texts. Also the goal editor's fields as its operators
// fill and read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog/DlgCombobox.h"
#include "dialog/DlgListbox.h"
#include "dialog/ResFont.h"
#include "dialog/ResItem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "editors/cMapEditor.h"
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
        LoadStagedProject();
        LoadTextLibraryFile(u"qarv3text.dll");
        SetCurrentMap(KINGDOM);
        Clean();
        SetScenarioGoalList(&m_Goals);
        for (const char16_t* name : {u"Alba", u"Brega", u"Cendre"})
        {
            cPlayer& house = *gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
            house.SetName(name);
            house.SetSecondName(name);
        }
        gGame.m_User.m_iPlayerID = 0;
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
    // Alba's win goals: 100 crowns alone; 2 fiefs and 5 minutes in group 3;
    // 1 of the regions in group 4.
    void AddAlbasGoals(std::vector<int32_t> regions)
    {
        AddGoal(cMissionGoal::TYPE_TREASURY, 0, 100, -1);
        AddGoal(cMissionGoal::TYPE_FIEF, 0, 2, 3);
        AddGoal(cMissionGoal::TYPE_TIME, 0, 5, 3);
        auto xy = std::make_unique<cControlXOfYRegionsGoal>();
        xy->m_iHouse = 0;
        xy->m_iGroup = 4;
        xy->m_iRequired = 1;
        xy->m_Regions = std::move(regions);
        m_Goals.AddGoal(std::move(xy), true);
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
    AddAlbasGoals({1, 2});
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
        {"Crowns in the treasury, of 100", "Alba: Gather 100 crowns.", "or"},
        {"Fiefs held, of 2", "Alba: Control 2 fiefs.", "none"},
        {"Time remaining", "Alba: Hold out until the time is over.", "or"},
        {"1 of the listed regions held", "Alba: Control 1 of the listed regions.", "divider"},
        {"", "\tR1", ""},
        {"Alba", "\tR2", ""},
        // The last row: the clearing of the row below hides what follows it.
        {"Crowns in the treasury, of 500", "Brega: Gather 500 crowns.", ""},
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

// The rows draw their texts with the project's balloon fonts: an item hands
// its text only to the attached font of the text's font name, so each shown
// row carries its balloon font (and no other font), referenced and loaded
// while the dialog is open. A goal of a named region names it.
TEST_F(VictoryConditionsTest, TheRowsDrawOnTheProjectsBalloonFontsAndNameTheRegion)
{
    gGame.GetPlayer(0)->AddTreasury(150);
    AddGoal(cMissionGoal::TYPE_TREASURY, 0, 100, -1);
    {
        std::unique_ptr<cMissionGoal> goal(CreateMissionGoal(cMissionGoal::TYPE_REGION, true));
        goal->m_iHouse = 1;
        goal->m_iSubType = 3;
        goal->SetText(u"R3");
        m_Goals.AddGoal(std::move(goal), true);
    }
    m_Goals.SortGoals();
    for (const char16_t* name : {u"balloon_silver", u"balloon_dark"})
    {
        const ResItem* font = m_pDlg->FindResource(name);
        ASSERT_NE(font, nullptr) << U16ToUtf8(name);
        ASSERT_TRUE(font->IsFont());
        EXPECT_EQ(font->GetRefCount(), 0) << "no item of the project uses " << U16ToUtf8(name);
    }
    ASSERT_TRUE(Interp()->ExecuteString(u"openviewvictoryconditions"));
    ASSERT_TRUE(IsDialogOpen(u"VictoryConditions"));

    EXPECT_EQ(Text(u"VC_Text0"), "Alba: Gather 100 crowns.");
    EXPECT_EQ(Text(u"VC_Text1"), "Brega: Control R3.");
    const struct
    {
        const char16_t* item;
        const char* font;
    } rows[] = {{u"VC_Status0", "balloon_silver"}, {u"VC_Text0", "balloon_silver"},
                {u"VC_Status1", "balloon_dark"}, {u"VC_Text1", "balloon_dark"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(U16ToUtf8(row.item));
        const DlgItem* p = Item(row.item);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->GetFontName(), nullptr);
        EXPECT_EQ(U16ToUtf8(p->GetFontName()), row.font);
        const DlgResourceNode* link = p->FindResourceByName(p->GetFontName());
        ASSERT_NE(link, nullptr) << "the row's font is attached to it";
        EXPECT_GT(link->item->GetRefCount(), 0);
        EXPECT_TRUE(static_cast<const ResFont*>(link->item)->IsLoaded());
        int32_t fonts = 0;
        for (const DlgResourceNode* n = p->Resources().Head(); n; n = n->next)
            fonts += n->item->IsFont() ? 1 : 0;
        EXPECT_EQ(fonts, 1);
    }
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
    EXPECT_EQ(Text(u"VC_Text9"), "Brega: Gather 111 crowns.");
    EXPECT_TRUE(Item(u"VC_Goals_Up")->IsActive());
    ASSERT_TRUE(Interp()->ExecuteString(u"scrollgoalsup"));
    EXPECT_EQ(GetVictoryConditionsGoalList().FirstVisible(), 0);
    // The close button closes it.
    ASSERT_TRUE(m_pDlg->FindItem(u"VC_Close_Button", false)->OnLButtonUp());
    EXPECT_FALSE(IsDialogOpen(u"VictoryConditions"));
}

// ---- the goal editor's fields

namespace
{
class GoalEditorTest : public VictoryConditionsTest
{
protected:
    void SetUp() override
    {
        VictoryConditionsTest::SetUp();
        m_pSavedVassals = g_pVassalSystem;
        g_pVassalSystem = &m_Vassals;
        // A combo box makes its list when it opens.
        for (const char16_t* name : {u"Condition_Type_Combobox", u"Condition_SubType_Combobox", u"ExtraTextCombobox"})
        {
            AddDialog(name, DLG_KIND_COMBOBOX);
            ASSERT_TRUE(OpenGameDialog(name));
        }
        for (const char16_t* name : {u"SEIWinLoseHouseListbox", u"Scenario_GSetupCondition_Listbox",
                                     u"SEIGoalFilterListbox", u"Scenario_House_Vassals_Listbox", u"Vassal_List"})
            AddDialog(name, DLG_KIND_LISTBOX);
        for (const char16_t* name : {u"Name_Number_Editbox", u"GoalGroupID_Editbox"})
            AddDialog(name, DLG_KIND_EDITBOX);
        AddButton(u"WinLoseButton");
        GetMapEditor().m_cEditMode = 1;
        g_uEditingWinConditions = 1;
    }
    void TearDown() override
    {
        m_Vassals.ClearAvailablePool();
        g_pVassalSystem = m_pSavedVassals;
        GetMapEditor() = cMapEditor();
        g_uEditingWinConditions = 1;
        VictoryConditionsTest::TearDown();
    }
    void Run(const char16_t* script) { ASSERT_TRUE(Interp()->ExecuteString(script)) << U16ToUtf8(script); }
    static std::vector<std::string> Rows(const char16_t* name)
    {
        const FrontEndList list(name);
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.Count(); ++i)
            out.push_back(U16ToUtf8(list.Text(i)));
        return out;
    }
    bool Enabled(const char16_t* name) const { return Item(name)->IsActive(); }
    cVassal& PoolVassal(int32_t id, const char16_t* name, int32_t type, int32_t level, int32_t category, int32_t home)
    {
        auto v = std::make_unique<cVassal>();
        v->m_iVassalID = id;
        v->SetName(name);
        v->m_iType = type;
        v->m_iPowerLevel = level;
        v->m_iFlags = category;
        v->m_iHomeID = home;
        cVassal& ref = *v;
        m_Vassals.GetDB().AddVassal(std::move(v));
        m_Vassals.AddAvailableVassal(&ref);
        return ref;
    }

    cVassalSystem m_Vassals;
    cVassalSystem* m_pSavedVassals = nullptr;
};
}  // namespace

// A goal made from the fields: the page, the sub-kind with its fields, a
// named target, the house; then listed, grouped and removed by row.
TEST_F(GoalEditorTest, TheOperatorsMakeListGroupAndRemoveGoalsFromTheFields)
{
    Run(u"populateconditiontypecombo");
    ASSERT_EQ(Rows(u"Condition_Type_Combobox").size(), 14u);
    EXPECT_EQ(Rows(u"Condition_Type_Combobox")[2], "Region Goal");

    // The IEScript page offers no sub-kind: the box is disabled.
    FrontEndList(u"Condition_Type_Combobox").Select(11);
    Run(u"selectgoaltype");
    EXPECT_TRUE(Rows(u"Condition_SubType_Combobox").empty());
    EXPECT_FALSE(Enabled(u"Condition_SubType_Combobox"));

    // The region page: four sub-kinds, the first chosen; "One" opens the
    // named regions and closes the number.
    FrontEndList(u"Condition_Type_Combobox").Select(2);
    Run(u"selectgoaltype");
    EXPECT_EQ(Rows(u"Condition_SubType_Combobox"),
              (std::vector<std::string>{"Any", "All", "Specific Amount", "One"}));
    EXPECT_TRUE(Enabled(u"Condition_SubType_Combobox"));
    EXPECT_EQ(FrontEndList(u"Condition_SubType_Combobox").Selected(), 0);
    EXPECT_FALSE(Enabled(u"ExtraTextCombobox"));
    EXPECT_FALSE(Enabled(u"Name_Number_Editbox"));
    FrontEndList(u"Condition_SubType_Combobox").Select(2);
    Run(u"selectgoalsubtype");
    EXPECT_TRUE(Enabled(u"Name_Number_Editbox"));
    FrontEndList(u"Condition_SubType_Combobox").Select(3);
    Run(u"selectgoalsubtype");
    EXPECT_TRUE(Enabled(u"ExtraTextCombobox"));
    EXPECT_FALSE(Enabled(u"Name_Number_Editbox"));
    EXPECT_EQ(Rows(u"ExtraTextCombobox"), (std::vector<std::string>{"R3", "R2", "R1"}));   // the defined list's order
    EXPECT_EQ(FrontEndList(u"ExtraTextCombobox").Data(1), 2);

    Run(u"SEIPopulateWinLoseHouseListbox");
    EXPECT_EQ(Rows(u"SEIWinLoseHouseListbox"), (std::vector<std::string>{"Alba", "Brega", "Cendre"}));
    FrontEndList(u"ExtraTextCombobox").Select(1);
    FrontEndList(u"SEIWinLoseHouseListbox").Select(1);
    SetFrontEndItemText(u"Name_Number_Editbox", u"12", false);
    Run(u"CreateScenarioGoals");
    ASSERT_EQ(m_Goals.GetGoalCount(true), 1);
    const cMissionGoal& goal = *m_Goals.GetGoal(0, true);
    EXPECT_EQ(goal.GetTypeID(), cMissionGoal::TYPE_REGION);
    EXPECT_EQ(goal.m_iSubType, 3);
    EXPECT_EQ(goal.m_iHouse, 1);
    EXPECT_EQ(goal.m_iNumber, 12);
    EXPECT_EQ(std::u16string(goal.GetText()), u"R2");

    // A time goal for Alba in front of it; the editor lists every goal by name.
    FrontEndList(u"Condition_Type_Combobox").Select(6);
    Run(u"selectgoaltype");
    FrontEndList(u"SEIWinLoseHouseListbox").Select(0);
    SetFrontEndItemText(u"Name_Number_Editbox", u" 30 minutes", false);
    Run(u"CreateScenarioGoals");
    ASSERT_EQ(m_Goals.GetGoalCount(true), 2);
    EXPECT_EQ(m_Goals.GetGoal(0, true)->m_iNumber, 30);
    Run(u"AddScenarioGoalToList");
    EXPECT_EQ(Rows(u"Scenario_GSetupCondition_Listbox"),
              (std::vector<std::string>{"Time limit", "Control a named region"}));

    // Grouping needs a row: without one nothing changes.
    SetFrontEndItemText(u"GoalGroupID_Editbox", u"7", false);
    Run(u"SEIAssignGroupIDToGoal");
    EXPECT_EQ(m_Goals.GetGoal(1, true)->m_iGroup, -1);
    Run(u"SEIUpdateGoalGroupID");
    EXPECT_EQ(Text(u"GoalGroupID_Editbox"), "7");
    FrontEndList(u"Scenario_GSetupCondition_Listbox").Select(1);
    Run(u"SEIAssignGroupIDToGoal");
    EXPECT_EQ(m_Goals.GetGoal(1, true)->m_iGroup, 7);
    SetFrontEndItemText(u"GoalGroupID_Editbox", u"", false);
    Run(u"SEIUpdateGoalGroupID");
    EXPECT_EQ(Text(u"GoalGroupID_Editbox"), "7");
    Run(u"SEIFilterGoalsByID");
    EXPECT_EQ(Rows(u"SEIGoalFilterListbox"), (std::vector<std::string>{"Control a named region"}));

    // Removing by row keeps the box and the list in step.
    FrontEndList(u"Scenario_GSetupCondition_Listbox").Select(0);
    Run(u"RemoveScenarioGoalFromList");
    EXPECT_EQ(Rows(u"Scenario_GSetupCondition_Listbox"), (std::vector<std::string>{"Control a named region"}));
    ASSERT_EQ(m_Goals.GetGoalCount(true), 1);
    EXPECT_EQ(m_Goals.GetGoal(0, true)->GetTypeID(), cMissionGoal::TYPE_REGION);

    // The win and lose lists are edited apart.
    Run(u"EditingWinConditions");
    EXPECT_EQ(g_uEditingWinConditions, 0);
    EXPECT_EQ(Text(u"WinLoseButton"), "Lose");
    Run(u"EditingWinConditions");
    EXPECT_EQ(Text(u"WinLoseButton"), "Win");
    Run(u"EditingLoseConditions");
    Run(u"CreateScenarioGoals");
    EXPECT_EQ(m_Goals.GetGoalCount(false), 1);
}

// The map editor's vassal lists by kind: the pool's vassals of the selected
// region, kingdom or house, the house's with the homes it owns, or all.
TEST_F(GoalEditorTest, TheVassalListsTakeThePoolsVassalsOfTheirKind)
{
    Regions().GetRegion(2)->m_iOwner = 1;
    PoolVassal(11, u"Aldo", VASSAL_KNIGHT, 2, cVassal::FLAG_REGION_VASSAL, 2);
    PoolVassal(12, u"Bero", VASSAL_KNIGHT, 2, cVassal::FLAG_REGION_VASSAL, 3);
    PoolVassal(13, u"Cuno", VASSAL_KNIGHT, 3, cVassal::FLAG_KINGDOM_VASSAL, 1);
    PoolVassal(14, u"Dido", VASSAL_KNIGHT, 0, cVassal::FLAG_HOUSE_VASSAL, 1).m_iTroopUnitType = -1;
    PoolVassal(15, u"Egon", VASSAL_KNIGHT, 1, cVassal::FLAG_HOUSE_VASSAL, 0);
    cMapEditor& editor = GetMapEditor();
    editor.m_iSelectedRegion = 2;
    editor.m_iSelectedKingdom = 1;
    editor.m_iSelectedHouse = 1;
    const struct
    {
        int32_t kind;
        std::vector<int32_t> ids;
    } cases[] = {
        {0, {11}}, {1, {13}}, {2, {14}}, {3, {11, 14}}, {4, {11, 12, 13, 14, 15}}, {5, {}},
    };
    for (const auto& c : cases)
    {
        FillScenarioVassalListbox(c.kind, u"Vassal_List");
        const FrontEndList list(u"Vassal_List");
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < list.Count(); ++i)
            ids.push_back(list.Data(i));
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << "kind " << c.kind;
    }
    editor.m_iSelectedHouse = -1;
    FillScenarioVassalListbox(3, u"Vassal_List");
    EXPECT_EQ(FrontEndList(u"Vassal_List").Count(), 0);

    // Five columns, sorted by name; the house list one short text.
    FillScenarioVassalListbox(4, u"Vassal_List");
    EXPECT_EQ(Rows(u"Vassal_List"), (std::vector<std::string>{"Aldo", "Bero", "Cuno", "Dido", "Egon"}));
    const auto* list = static_cast<const DlgListbox*>(Item(u"Vassal_List"));
    EXPECT_EQ(U16ToUtf8(list->GetItemColumnText(0, 1)), "Knight");
    EXPECT_EQ(U16ToUtf8(list->GetItemColumnText(0, 2)), "Regional");
    EXPECT_EQ(U16ToUtf8(list->GetItemColumnText(0, 4)), "11");
    editor.m_iSelectedHouse = 0;
    FillScenarioVassalListbox(2, u"Scenario_House_Vassals_Listbox");
    EXPECT_EQ(Rows(u"Scenario_House_Vassals_Listbox"), (std::vector<std::string>{"Egon (K, C)"}));
}

// The player setup screen's list: the local house's win goals, five rows, an
// "or" before a goal that is ungrouped or starts another group.
TEST_F(GoalEditorTest, TheSetupListShowsOrBetweenGroupsAndTheRegionRows)
{
    for (int32_t r = 0; r < 5; ++r)
    {
        AddDialog(Row(u"PS_VC_Text", r), DLG_KIND_TEXTBOX);
        AddDialog(Row(u"PS_VC_Or_Box", r), DLG_KIND_TEXTBOX);
        AddDialog(Row(u"PS_VC_Divider", r), DLG_KIND_TEXTBOX);
    }
    AddAlbasGoals({1});
    AddGoal(cMissionGoal::TYPE_TREASURY, 1, 5, -1);
    m_Goals.SortGoals();
    Run(u"UpdatePlayerSetupVictoryConditionsPanel");
    EXPECT_EQ(GetPlayerSetupGoalList().m_iHouse, 0);
    const char* const texts[] = {"Gather 100 crowns.", "Control 2 fiefs.",
                                 "Hold out until the time is over.", "Control 1 of the listed regions.", "R1"};
    const bool orBefore[] = {false, true, false, true, false};   // row 4 is a region row
    for (int32_t r = 0; r < 5; ++r)
    {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(Text(Row(u"PS_VC_Text", r)), texts[r]);
        if (r > 0 && r < 4)
        {
            EXPECT_EQ(Shown(Row(u"PS_VC_Or_Box", r - 1)), orBefore[r]);
            EXPECT_FALSE(Shown(Row(u"PS_VC_Divider", r - 1)));
        }
    }
}

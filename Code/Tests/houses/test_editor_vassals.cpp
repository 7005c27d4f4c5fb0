// The scenario editor's vassal functions: the list box fillers, placing
// vassals in regions, kingdoms, houses and the scenario vassal pool, the
// scratch vassal's fields, the portrait switch and the knight tuning tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "HousesFixture.h"
#include "ScriptErrors.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "dialog/ResItem.h"
#include "editors/EditorVassalFunctions.h"
#include "editors/cMapEditor.h"

namespace
{
// Fixture for the editor's script functions. A test builds its vassals and dialog items in C++,
// runs a script text through the attached interpreter, then checks three things: the operands left
// on the stack, the objects changed and the errors reported. The game, the map editor and
// g_pDlgSys are globals, so SetUp and TearDown must leave them as the next test expects them.
class EditorVassalTest : public HousesVassalsTest
{
protected:
    void SetUp() override
    {
        HousesVassalsTest::SetUp();
        // The member starts out null, so this swap parks the game's own unit types in it and
        // leaves the game with none until the test table is moved in below. The same swap in
        // TearDown puts the original back.
        std::swap(m_pSavedUnitTypes, gGame.m_pUnitTypes);
        auto types = std::make_unique<cUnitTypeDatabase>();
        // One unit type name per line. Footmen and Crossbowmen are the names the troop type tests
        // set and read back.
        const std::string table = "Peasants\r\nFootmen\r\nCrossbowmen\r\n";
        types->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size());
        gGame.m_pUnitTypes = std::move(types);
        // A fatal failure inside Attach only leaves Attach itself. This macro also ends SetUp, so
        // m_p is not taken from an interpreter that was not attached.
        ASSERT_NO_FATAL_FAILURE(m_Script.Attach());
        m_p = m_Script.p;
        // The selection lives in the global map editor and outlasts a test, so it is cleared both
        // here and in TearDown. A derived fixture has to make its selection after this SetUp has
        // run.
        GetMapEditor().ClearVassalSelection();
    }
    void TearDown() override
    {
        m_Script.Detach();
        GetMapEditor().ClearVassalSelection();
        // The global pointer is cleared before the dialog system is destroyed, so it never points
        // at a dead object.
        g_pDlgSys = nullptr;
        m_pDlg.reset();
        // Swaps the game's own unit types back in. The test's table lands in the member and dies
        // with the fixture.
        std::swap(m_pSavedUnitTypes, gGame.m_pUnitTypes);
        HousesVassalsTest::TearDown();
    }
    void Run(const char16_t* pText) { m_Script.Run(pText); }
    // Compares the errors reported since the previous call. Tests call it once per case and list
    // just that case's errors.
    void ExpectErrors(const std::vector<std::string>& expected) { m_Script.Expect(expected); }
    // The integers the text left, deepest first.
    std::vector<int32_t> Results(const char16_t* pText)
    {
        Run(pText);
        std::vector<int32_t> out(size_t(m_p->OperandCount()));
        // The last operand pushed comes off first, so the vector is filled from the back: for two
        // results the first pop goes to out[1] and the second to out[0]. The test runs before the
        // decrement, so an empty stack gives no pass and the unsigned index is not used after it
        // wraps.
        for (size_t i = out.size(); i-- > 0;)
            EXPECT_TRUE(m_p->PopInteger(out[i]));
        return out;
    }
    // Builds the dialog system on the first call and returns the same one afterwards, so tests
    // without dialogs do without it. The script functions are given item names at most and reach
    // the items through g_pDlgSys. The fixture keeps ownership.
    DlgSys& Dialogs()
    {
        if (!m_pDlg)
        {
            m_pDlg = std::make_unique<DlgSys>(nullptr, nullptr, SIZE{800, 600});
            g_pDlgSys = m_pDlg.get();
        }
        return *m_pDlg;
    }
    // The cast relies on the kind passed to CreateItem. The dialog system keeps the item, so
    // callers must not delete the pointer themselves.
    DlgListbox* ListBox(const char16_t* pName, int32_t columns = 1)
    {
        auto* list = static_cast<DlgListbox*>(Dialogs().CreateItem(DLG_KIND_LISTBOX, pName));
        list->SetColumnCount(columns);
        return list;
    }
    // A named table vassal of the type and power level, in the pool when asked.
    cVassal& Vassal(int32_t id, const char16_t* name, int32_t power, bool pooled = true, int32_t type = VASSAL_KNIGHT)
    {
        cVassal& v = AddVassal(id, type, -1);
        v.SetName(name);
        // The pool is counted by power level (GetAvailableByLevel), so the level is set before the
        // vassal goes in.
        v.m_iPowerLevel = power;
        if (pooled)
            m_Vassals->AddAvailableVassal(&v);
        return v;
    }
    // The scratch vassal is the one the setscratch and getscratch functions work on. He stays out
    // of the available pool, so pool contents and counts are not changed by him.
    cVassal& Scratch()
    {
        cVassal& v = Vassal(90, u"Scratch", POWER_COMMON, false);
        m_Vassals->SetScratchVassal(&v);
        return v;
    }
    static std::vector<std::u16string> Column(const DlgListbox& list, int32_t column)
    {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < list.GetItemCount(); ++i)
        {
            const char16_t* text = list.GetItemColumnText(i, column);
            out.push_back(text ? text : u"(none)");
        }
        return out;
    }
    // The item data in row order. Rows made by the vassal functions carry the vassal ID there, so
    // this tells which vassals were listed and in what order.
    static std::vector<int32_t> Data(const DlgListbox& list)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list.GetItemCount(); ++i)
            out.push_back(list.GetItemData(i));
        return out;
    }

    ScriptErrors m_Script;
    // Borrowed from m_Script and usable only between Attach and Detach.
    GSInterpreter* m_p = nullptr;
    std::unique_ptr<DlgSys> m_pDlg;
    // Holds the game's own unit types while a test runs, and the test's table after TearDown has
    // swapped them.
    std::unique_ptr<cUnitTypeDatabase> m_pSavedUnitTypes;
};

// ---- the scratch vassal

TEST_F(EditorVassalTest, NumberFieldsOfTheScratchVassalAreSetAndRead)
{
    struct Case
    {
        const char16_t* set;
        const char16_t* get;
        // A pointer to member, so that one loop can check the C++ field itself as well as the
        // script getter. A setter and a getter that agreed on the wrong field would still fail.
        int32_t cVassal::*field;
    };
    const Case cases[] = {
        {u"setscratchvassaltype", u"getscratchvassaltype", &cVassal::m_iType},
        {u"setscratchvassalpowerlevel", u"getscratchvassalpowerlevel", &cVassal::m_iPowerLevel},
        {u"setscratchvassalnationality", u"getscratchvassalnationality", &cVassal::m_iNationality},
        {u"setscratchvassalorder", u"getscratchvassalorder", &cVassal::m_iOrder},
        {u"setscratchvassalchivalry", u"getscratchvassalchivalry", &cVassal::m_iChivalry},
        {u"setscratchvassalchristianity", u"getscratchvassalchristianity", &cVassal::m_iChristianity},
        {u"setscratchvassalrepute", u"getscratchvassalrepute", &cVassal::m_iRepute},
        {u"setscratchvassalhonor", u"getscratchvassalhonor", &cVassal::m_iHonor},
    };
    cVassal& v = Scratch();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.set));
        const std::u16string set = c.set, get = c.get;
        // Operands come before the function name: 5 is pushed, the setter pops it and the getter
        // pushes the field. Exactly one result proves that the setter left nothing behind.
        EXPECT_EQ(Results((u"5 " + set + u" " + get).c_str()), std::vector<int32_t>{5});
        EXPECT_EQ(v.*c.field, 5);
        // A real is truncated toward zero.
        Run((u"2.9 " + set).c_str());
        EXPECT_EQ(v.*c.field, 2);
        // A text is refused and the field keeps its value.
        Run((u"\"6\" " + set).c_str());
        EXPECT_EQ(v.*c.field, 2);
        // The setter runs here with nothing on the stack.
        Run(set.c_str());
        EXPECT_EQ(v.*c.field, 2);
        // The text operand gives the first error. The call without an operand gives the other two,
        // the underflow and then a type error for the operand it did not get.
        ExpectErrors({"Invalid Operand Type", "Operand Stack Underflow", "Invalid Operand Type"});
    }
}

// Weight and full men are set from a text but read back as integers. Leading blanks are skipped,
// reading stops at the first character that is no digit ("  42 men" gives 42), a text without a
// number gives 0, and a number too large is held at INT32_MAX.
TEST_F(EditorVassalTest, TextFieldsOfTheScratchVassal)
{
    cVassal& v = Scratch();
    // (text, weight and full men it gives)
    const std::pair<const char16_t*, int32_t> numbers[] = {
        {u"\"250\"", 250}, {u"\"  42 men\"", 42}, {u"\"-7\"", -7}, {u"\"many\"", 0}, {u"\"99999999999\"", INT32_MAX}};
    for (const auto& [text, expected] : numbers)
    {
        SCOPED_TRACE(U16ToUtf8(text));
        const std::u16string t = text;
        EXPECT_EQ(Results((t + u" setscratchvassalweight getscratchvassalweight").c_str()),
                  std::vector<int32_t>{expected});
        EXPECT_EQ(Results((t + u" setscratchvassaltotaltroops getscratchvassaltotaltroops").c_str()),
                  std::vector<int32_t>{expected});
        EXPECT_EQ(v.m_iWeight, expected);
        EXPECT_EQ(v.m_iFullMen, expected);
    }
    // A number where a text is expected changes nothing.
    Run(u"180 setscratchvassalweight 30 setscratchvassaltotaltroops 4 setscratchvassalname");
    // INT32_MAX is what the last row of the table above left, so the refused 180 and 30 show as no
    // change.
    EXPECT_EQ(v.m_iWeight, INT32_MAX);
    EXPECT_EQ(v.m_iFullMen, INT32_MAX);
    EXPECT_EQ(std::u16string(v.GetName()), u"Scratch");
    ExpectErrors({"Invalid Operand Type", "Invalid Operand Type", "Invalid Operand Type"});

    // Run is used instead of Results, because the getter leaves a string and Results pops
    // integers.
    Run(u"\"Sir Aldric\" setscratchvassalname getscratchvassalname");
    EXPECT_EQ(std::u16string(v.GetName()), u"Sir Aldric");
    // An ASSERT, because the pop below makes sense only if exactly one operand is there.
    ASSERT_EQ(m_p->OperandCount(), 1);
    EXPECT_EQ(std::u16string(m_p->PopString()), u"Sir Aldric");
    ExpectErrors({});
}

TEST_F(EditorVassalTest, WithoutAScratchVassalEveryFieldFunctionReportsAndChangesNothing)
{
    const char16_t* const texts[] = {
        u"getscratchvassaltype",           u"3 setscratchvassaltype",
        u"getscratchvassalpowerlevel",     u"3 setscratchvassalpowerlevel",
        u"getscratchvassalnationality",    u"3 setscratchvassalnationality",
        u"getscratchvassaltitle",          u"0 setscratchvassaltitle",
        u"getscratchvassalorder",          u"3 setscratchvassalorder",
        u"getscratchvassaltrooptypes",     u"0 setscratchvassaltrooptypes",
        u"getscratchvassalname",           u"\"Nobody\" setscratchvassalname",
        u"getscratchvassalweight",         u"\"200\" setscratchvassalweight",
        u"getscratchvassaltotaltroops",    u"\"50\" setscratchvassaltotaltroops",
        u"getscratchvassalchivalry",       u"3 setscratchvassalchivalry",
        u"getscratchvassalchristianity",   u"3 setscratchvassalchristianity",
        u"getscratchvassalrepute",         u"3 setscratchvassalrepute",
        u"getscratchvassalhonor",          u"3 setscratchvassalhonor",
        u"1 0 switchportraitvariant",
    };
    // With this row present, the title setter's row 0 exists and the missing scratch vassal is the
    // only thing left to report.
    ListBox(u"Vassal_TitleCombo")->AddItem(u"Lord", 0, false);
    // A bystander in the table and the pool. He would show it if a function fell back on some
    // other vassal.
    cVassal& other = Vassal(1, u"Other", POWER_COMMON);
    for (const char16_t* text : texts)
    {
        SCOPED_TRACE(U16ToUtf8(text));
        Run(text);
        EXPECT_EQ(m_p->OperandCount(), 0) << "nothing is pushed";
        // One error per text: the setters still take their operands, so there is neither a
        // leftover on the stack nor a type error on top.
        ExpectErrors({"No scratch vassal"});
    }
    EXPECT_EQ(std::u16string(other.GetName()), u"Other");
    // The 180 he was made with, not the 200 from the weight text.
    EXPECT_EQ(other.m_iWeight, 180);
    // The starting level needs no vassal: it pushes -1 and pops its number.
    EXPECT_EQ(Results(u"getscratchvassalstartinglevel 7 setscratchvassalstartinglevel"), std::vector<int32_t>{-1});
    ExpectErrors({});
}

// The vassal keeps the title as text, not as a row number. The setter copies the text of the given
// row, and the getter searches the list for a row with the vassal's text, giving -1 when there is
// none.
TEST_F(EditorVassalTest, TitleAndTroopTypeRowsOfTheirLists)
{
    cVassal& v = Scratch();
    // The script texts pass no list name, so the functions look for an item called
    // Vassal_TitleCombo and the name here has to match theirs.
    DlgListbox* titles = ListBox(u"Vassal_TitleCombo");
    for (const char16_t* t : {u"Baron", u"Lord of the Marches", u"Count"})
        titles->AddItem(t, 0, false);
    v.SetTitleText(u"Count");
    EXPECT_EQ(Results(u"getscratchvassaltitle"), std::vector<int32_t>{2});
    Run(u"1 setscratchvassaltitle");
    EXPECT_EQ(v.m_TitleText, u"Lord of the Marches");
    // A row that is not there leaves the title.
    Run(u"3 setscratchvassaltitle -1 setscratchvassaltitle");
    EXPECT_EQ(v.m_TitleText, u"Lord of the Marches");
    v.SetTitleText(u"lord of the marches");
    EXPECT_EQ(Results(u"getscratchvassaltitle"), std::vector<int32_t>{-1}) << "texts compare exactly";

    // The troop types as a combo box with its drop-down list.
    auto* troops = static_cast<DlgCombobox*>(Dialogs().CreateItem(DLG_KIND_COMBOBOX, u"Vassal_TroopTypesCombo"));
    EXPECT_EQ(Results(u"getscratchvassaltrooptypes"), std::vector<int32_t>{0}) << "a combo box without its list";
    // The combo box gets its list only when it is opened, so rows can be added from here on.
    Dialogs().OpenDialog(troops);
    ASSERT_NE(troops->GetList(), nullptr);
    troops->AddItem(u"Footmen", 0, false);
    troops->AddItem(u"Crossbowmen", 0, false);
    Run(u"1 setscratchvassaltrooptypes");
    EXPECT_EQ(std::string(v.GetTroopTypeName()), "Crossbowmen");
    Run(u"5 setscratchvassaltrooptypes");
    EXPECT_EQ(std::string(v.GetTroopTypeName()), "Crossbowmen") << "a bad row leaves the troop type";
    // This row becomes number 2 and is the one the getter finds, although row 1 already holds the
    // plain name Crossbowmen. The getter therefore compares display names.
    troops->AddItem(v.GetTroopTypeDisplayName().c_str(), 0, false);
    EXPECT_EQ(Results(u"getscratchvassaltrooptypes"), std::vector<int32_t>{2});
    Dialogs().CloseDialog(troops, true);
    ExpectErrors({});
}

// The step is added to the variant and wraps within the number of variants of the vassal's type.
// Burghers have 0 to 14, so 0 - 1 gives 14 and 14 + 1 gives 0; knights have 0 to 52, so 3 + 2
// simply gives 5.
TEST_F(EditorVassalTest, PortraitVariantsWrapWithinTheTypesVariants)
{
    struct Case
    {
        // The variant before the call, the step added to it, the flag choosing the small (sm) or
        // large (lg) picture, and the variant expected after it.
        int32_t type, from, step, small, expected;
        const char16_t* shown;
    };
    const Case cases[] = {
        {VASSAL_BURGHER, 0, -1, 0, 14, u"portrait_burgher_lg14"},
        {VASSAL_BURGHER, 14, 1, 1, 0, u"portrait_burgher_sm00"},
        {VASSAL_KNIGHT, 52, 1, 0, 0, u"portrait_knight_lg00"},
        {VASSAL_KNIGHT, 3, 2, 1, 5, u"portrait_knight_sm05"},
        {VASSAL_CLERGY, 15, 1, 0, 0, u"portrait_clergy_lg00"},
        {VASSAL_SERF, 0, -1, 0, 9, u"portrait_serf_lg09"},
        {VASSAL_SIEGE_ENGINEER, 9, 1, 0, 0, u"Portrait_Mercenary_lg00"},
        // An agent's variant names his kind and is kept.
        {VASSAL_AGENT, 4, -1, 1, 4, u"Portrait_Agent_sm04"},
    };
    cVassal& v = Scratch();
    DlgItem* panel = Dialogs().CreateItem(DLG_KIND_PANEL, u"Vassal_Portrait");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.shown));
        v.m_iType = c.type;
        // The field is a single byte, so a step below 0 has to be wrapped before it is stored: -1
        // put in directly would read 255 and not 14.
        v.m_uPortrait = uint8_t(c.from);
        // The bitmap has to exist before the switch can show it. It is created with its .bmp
        // ending, while the panel reports the name without it.
        Dialogs().CreateResource((std::u16string(c.shown) + u".bmp").c_str(), ResItem::RES_BITMAP);
        Run((WidenBytes(std::to_string(c.step) + " " + std::to_string(c.small)) + u" switchportraitvariant").c_str());
        EXPECT_EQ(v.m_uPortrait, c.expected);
        std::vector<std::u16string> shown;
        // The same panel serves all the cases, so a portrait left over from the case before would
        // appear here as a second entry.
        for (auto* node = panel->Resources().Head(); node; node = node->next)
            shown.push_back(node->item->GetName());
        EXPECT_EQ(shown, std::vector<std::u16string>{c.shown}) << "the panel shows only the new portrait";
    }
    v.m_uPortrait = 7;
    // In the first call 0 is a good size flag and the text fails as the step, which is one error.
    // In the second call 1 is taken as the flag and the step is missing, which gives the underflow
    // and a type error.
    Run(u"\"up\" 0 switchportraitvariant 1 switchportraitvariant");
    EXPECT_EQ(v.m_uPortrait, 7);
    ExpectErrors({"Invalid Operand Type", "Operand Stack Underflow", "Invalid Operand Type"});
}

// ---- knight tuning

TEST_F(EditorVassalTest, KnightTablesTakeIndexesZeroToThreeOnly)
{
    // The tables are not reset between the cases, so each row lists their whole contents after its
    // own text and all those before it.
    struct Case
    {
        const char16_t* text;
        std::vector<int32_t> modifiers, values;
        std::vector<std::string> errors;
    };
    // Operands are the index, then the value, and both are truncated: 3.5 writes entry 3 and 20.9
    // stores 20. Index 4 or -1 is reported as an invalid operand and writes nothing. In the last
    // text the lone 2 is taken as the value, so it is the index that is missing.
    const Case cases[] = {
        {u"0 5 SetKnightPowerLevelModifier 3 -7 SetKnightValue", {5, 0, 0, 0}, {0, 0, 0, -7}, {}},
        {u"3.5 12 SetKnightPowerLevelModifier 1 20.9 SetKnightValue", {5, 0, 0, 12}, {0, 20, 0, -7}, {}},
        {u"4 9 SetKnightPowerLevelModifier -1 9 SetKnightValue", {5, 0, 0, 12}, {0, 20, 0, -7},
         {"Invalid Operand", "Invalid Operand"}},
        {u"\"2\" 9 SetKnightValue 2 SetKnightValue", {5, 0, 0, 12}, {0, 20, 0, -7},
         {"Invalid Operand Type", "Operand Stack Underflow", "Invalid Operand Type"}},
    };
    // The tables are globals that outlast the test. Their contents are saved here, zeroed so that
    // the expected values start from a known state, and put back at the end.
    int32_t savedModifiers[4], savedValues[4];
    std::copy(std::begin(g_KnightPowerLevelModifiers), std::end(g_KnightPowerLevelModifiers), savedModifiers);
    std::copy(std::begin(g_KnightValues), std::end(g_KnightValues), savedValues);
    std::fill(std::begin(g_KnightPowerLevelModifiers), std::end(g_KnightPowerLevelModifiers), 0);
    std::fill(std::begin(g_KnightValues), std::end(g_KnightValues), 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.text));
        Run(c.text);
        EXPECT_EQ(std::vector<int32_t>(std::begin(g_KnightPowerLevelModifiers), std::end(g_KnightPowerLevelModifiers)),
                  c.modifiers);
        EXPECT_EQ(std::vector<int32_t>(std::begin(g_KnightValues), std::end(g_KnightValues)), c.values);
        ExpectErrors(c.errors);
    }
    // The checks above are EXPECTs, which do not leave the test, so the tables are put back after
    // a failed case too.
    std::copy(std::begin(savedModifiers), std::end(savedModifiers), g_KnightPowerLevelModifiers);
    std::copy(std::begin(savedValues), std::end(savedValues), g_KnightValues);
}

TEST_F(EditorVassalTest, OldVassalTableFunctionsHaveNoEffect)
{
    Vassal(1, u"Kept", POWER_COMMON);
    // The 8 is still there afterwards: LoadVassalDB does not pop it and createvassal pushes
    // nothing. The checks below show that the table and the pool still hold just the one vassal.
    EXPECT_EQ(Results(u"8 LoadVassalDB createvassal"), std::vector<int32_t>{8});
    EXPECT_EQ(m_Vassals->GetDB().GetCount(), 1);
    EXPECT_EQ(m_Vassals->GetAvailablePool().size(), 1u);
    ExpectErrors({});
}

// ---- placing vassals

class EditorPlacementTest : public EditorVassalTest
{
protected:
    void SetUp() override
    {
        // Must run first, because it clears the selection that is made below.
        EditorVassalTest::SetUp();
        AddHouse();
        AddRegion(7, {});
        // The selected region, kingdom and house have different IDs (7, 3 and 0), so a vassal's
        // m_iPlacement alone tells which selection a function used.
        GetMapEditor().m_iSelectedRegion = 7;
        GetMapEditor().m_iSelectedKingdom = 3;
        GetMapEditor().m_iSelectedHouse = 0;
    }
    // Keeps the order of the list, so the tests check the order of the vassals as well as who is
    // there.
    std::vector<int32_t> IDs(const std::vector<cVassal*>& list)
    {
        std::vector<int32_t> out;
        for (const cVassal* v : list)
            out.push_back(v->m_iVassalID);
        return out;
    }
    // This and the next two read fixed containers, not the current selection, so they still work
    // in tests that clear the selection.
    std::vector<int32_t> RegionVassals() { return IDs(Regions().GetRegion(7)->m_Vassals); }
    std::vector<int32_t> KingdomVassals() { return IDs(Kingdoms().GetKingdom(3)->m_Vassals); }
    std::vector<int32_t> Pool() { return IDs(m_Vassals->GetAvailablePool()); }
};

TEST_F(EditorPlacementTest, AddVassalToContainerPlacesAnUnplacedVassal)
{
    struct Case
    {
        const char* name;
        int32_t kind;
        // The ID of the container, the category flag and the home expected after the call; -1 and
        // 0 mean that he was not placed.
        int32_t placement, flags, home;
        std::vector<int32_t> region, kingdom;
    };
    const Case cases[] = {
        {"region", 0, 7, cVassal::FLAG_REGION_VASSAL, 7, {1}, {}},
        {"kingdom", 1, 3, cVassal::FLAG_KINGDOM_VASSAL, 3, {}, {1}},
        {"house", 2, 0, cVassal::FLAG_HOUSE_VASSAL, 0, {}, {}},
        {"unknown kind", 3, -1, 0, -1, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each pass makes a new vassal 1, as the end of the pass deletes the table. The reference
        // is good for this pass only.
        cVassal& v = Vassal(1, u"Edric", POWER_REGIONAL);
        Run(WidenBytes("1 " + std::to_string(c.kind) + " AddVassalToContainer").c_str());
        EXPECT_EQ(v.m_iPlacement, c.placement);
        EXPECT_EQ(v.m_iFlags & cVassal::FLAGS_CATEGORY, c.flags);
        EXPECT_EQ(v.m_iHomeID, c.home);
        EXPECT_EQ(RegionVassals(), c.region);
        EXPECT_EQ(KingdomVassals(), c.kingdom);
        EXPECT_TRUE(gGame.GetPlayer(0)->GetUnassignedVassal(1) == nullptr) << "he joins no house pool";
        // Placed once, he is not placed again in any container.
        for (const char16_t* again : {u"1 0 AddVassalToContainer", u"1 1 AddVassalToContainer", u"1 2 AddVassalToContainer"})
            if (c.placement != -1)
                Run(again);
        // The repeats run only for a vassal who was placed. After the unknown kind he is still
        // free, and the first repeat would put him in region 7.
        EXPECT_EQ(v.m_iPlacement, c.placement);
        EXPECT_EQ(RegionVassals(), c.region);
        EXPECT_EQ(KingdomVassals(), c.kingdom);
        // The region, the kingdom and the pool hold plain pointers to the table's vassals, so they
        // are emptied before DeleteAll destroys them.
        Regions().GetRegion(7)->m_Vassals.clear();
        Kingdoms().GetKingdom(3)->m_Vassals.clear();
        m_Vassals->ClearAvailablePool();
        m_Vassals->GetDB().DeleteAll();
    }
    ExpectErrors({});
}

TEST_F(EditorPlacementTest, AddVassalToContainerNeedsASelectionAndAVassal)
{
    cVassal& v = Vassal(1, u"Edric", POWER_REGIONAL);
    GetMapEditor().ClearVassalSelection();
    // The first three calls lack a selection, and the last names vassal 44, who is not in the
    // table. None of them reports an error: the list checked below has only those of the second
    // text.
    Run(u"1 0 AddVassalToContainer 1 1 AddVassalToContainer 1 2 AddVassalToContainer 44 0 AddVassalToContainer");
    EXPECT_EQ(v.m_iPlacement, -1);
    EXPECT_EQ(v.m_iFlags & cVassal::FLAGS_CATEGORY, 0);
    // In the first call the 1 is taken as the kind and the ID is missing, which gives two errors.
    // In the second the kind is good and the ID is a text, which gives one.
    Run(u"1 AddVassalToContainer \"1\" 0 AddVassalToContainer");
    ExpectErrors({"Operand Stack Underflow", "Invalid Operand Type", "Invalid Operand Type"});
    EXPECT_EQ(v.m_iPlacement, -1);
}

TEST_F(EditorPlacementTest, PoolAddKeepsTheCountsOfAVassalAlreadyInIt)
{
    // The barred house serves as a mark: it would be lost if adding him again set him up afresh.
    Vassal(1, u"Pooled", POWER_KINGDOM).m_iBarredHouse = 2;
    Vassal(2, u"Outside", POWER_REGIONAL, false);
    ASSERT_EQ(m_Vassals->GetAvailableByLevel(POWER_KINGDOM), 1);
    Run(u"1 4 AddVassalToContainer");
    EXPECT_EQ(Pool(), (std::vector<int32_t>{1}));
    // Still 1. Adding him a second time must neither list him twice nor count him twice.
    EXPECT_EQ(m_Vassals->GetAvailableByLevel(POWER_KINGDOM), 1);
    EXPECT_EQ(m_Vassals->FindVassal(1)->m_iBarredHouse, 2) << "a pooled vassal is left as he is";
    // Kind 4 also makes the pool the list the editor is showing.
    EXPECT_EQ(GetMapEditor().m_iVassalListKind, EDITOR_VASSALS_POOL);
    Run(u"2 4 AddVassalToContainer");
    EXPECT_EQ(Pool(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(m_Vassals->GetAvailableByLevel(POWER_REGIONAL), 1);
}

TEST_F(EditorPlacementTest, RemoveVassalFromScenarioPoolUndoesEachPlacement)
{
    cVassal& region = Vassal(1, u"Region", POWER_REGIONAL);
    cVassal& kingdom = Vassal(2, u"Kingdom", POWER_KINGDOM);
    cVassal& house = Vassal(3, u"House", POWER_COMMON);
    cVassal& pooled = Vassal(4, u"Pooled", POWER_REGIONAL);
    // Vassals 1 and 4 go to the region, 2 to the kingdom and 3 to the house. They stay in the
    // available pool as well, since placing does not take them out of it.
    Run(u"1 0 AddVassalToContainer 2 1 AddVassalToContainer 3 2 AddVassalToContainer 4 0 AddVassalToContainer");
    ASSERT_EQ(RegionVassals(), (std::vector<int32_t>{1, 4}));
    // Placing him with kind 2 does not enter him in the house's own pool, so that is done here by
    // hand. Removal must then take him out of it too.
    ASSERT_TRUE(gGame.GetPlayer(0)->AddVassal2UnassignedPool(&house, false));

    Run(u"1 0 RemoveVassalFromScenarioPool 2 1 RemoveVassalFromScenarioPool 3 2 RemoveVassalFromScenarioPool");
    for (const cVassal* v : {&region, &kingdom, &house})
    {
        SCOPED_TRACE(v->m_iVassalID);
        EXPECT_EQ(v->m_iPlacement, -1);
        EXPECT_EQ(v->m_iFlags & cVassal::FLAGS_CATEGORY, 0);
        EXPECT_EQ(v->m_iHomeID, -1);
    }
    EXPECT_EQ(RegionVassals(), (std::vector<int32_t>{4}));
    EXPECT_EQ(KingdomVassals(), std::vector<int32_t>{});
    EXPECT_EQ(gGame.GetPlayer(0)->GetUnassignedVassal(3), nullptr);
    EXPECT_EQ(Pool(), (std::vector<int32_t>{1, 2, 3, 4})) << "only kind 4 takes him out of the pool";

    // Kind 4: out of his region and out of the pool.
    Run(u"4 4 RemoveVassalFromScenarioPool 2 4 RemoveVassalFromScenarioPool");
    EXPECT_EQ(pooled.m_iPlacement, -1);
    EXPECT_EQ(RegionVassals(), std::vector<int32_t>{});
    EXPECT_EQ(Pool(), (std::vector<int32_t>{1, 3}));
    // Vassals 1 and 4 were the regional ones and 4 is gone, which leaves 1; vassal 2 was the only
    // one of kingdom level, which leaves 0.
    EXPECT_EQ(m_Vassals->GetAvailableByLevel(POWER_REGIONAL), 1);
    EXPECT_EQ(m_Vassals->GetAvailableByLevel(POWER_KINGDOM), 0);

    // Without a selection or a vassal, nothing.
    Run(u"1 0 AddVassalToContainer");
    GetMapEditor().m_iSelectedRegion = -1;
    // Three calls that do nothing and report nothing: no region is selected, vassal 77 does not
    // exist, and 9 is no known kind.
    Run(u"1 0 RemoveVassalFromScenarioPool 77 4 RemoveVassalFromScenarioPool 1 9 RemoveVassalFromScenarioPool");
    EXPECT_EQ(region.m_iPlacement, 7);
    EXPECT_EQ(Pool(), (std::vector<int32_t>{1, 3}));
    ExpectErrors({});
}

TEST_F(EditorPlacementTest, InitScenarioVassalPoolEmptiesThePoolsAndBindings)
{
    cVassal& a = Vassal(1, u"A", POWER_REGIONAL);
    cVassal& b = Vassal(2, u"B", POWER_KINGDOM, false);
    cVassal& c = Vassal(3, u"C", POWER_COMMON, false);
    cVassal& d = Vassal(4, u"D", POWER_COMMON, false);
    Run(u"1 0 AddVassalToContainer");
    // This vassal is bound by hand and was never in the available pool. His placement, category
    // and home are checked below, so emptying the pool alone would not be enough.
    b.MakeKingdomVassal(3);
    b.m_iPlacement = 3;
    m_Vassals->AddToDeadList(&b);
    m_Vassals->AddHomelessVassal(&c);
    m_Vassals->AddCapturedKnightVassal(&d);
    Run(u"InitScenarioVassalPool");
    EXPECT_TRUE(m_Vassals->GetAvailablePool().empty());
    EXPECT_EQ(m_Vassals->GetAvailableByLevel(POWER_REGIONAL), 0);
    EXPECT_TRUE(m_Vassals->GetDeadList().empty());
    EXPECT_TRUE(m_Vassals->GetHomelessPool().empty());
    EXPECT_TRUE(m_Vassals->GetCapturedPool().empty());
    for (const cVassal* v : {&a, &b})
    {
        EXPECT_EQ(v->m_iPlacement, -1);
        EXPECT_EQ(v->m_iFlags & cVassal::FLAGS_CATEGORY, 0);
        EXPECT_EQ(v->m_iHomeID, -1);
    }
    EXPECT_EQ(m_Vassals->GetDB().GetCount(), 4) << "the table keeps every vassal";
}

// ---- the list boxes

class EditorVassalListTest : public EditorPlacementTest
{
protected:
    void SetUp() override
    {
        EditorPlacementTest::SetUp();
        // (ID, name, power level, pooled)
        Vassal(11, u"Wulfric", POWER_LESSER).m_iTroopUnitType = -1;
        Vassal(12, u"Aelfred", POWER_COMMON);
        Vassal(13, u"Osric", POWER_REGIONAL);
        Vassal(14, u"Cynric", POWER_KINGDOM).SetTroopType("Footmen");
        Vassal(15, u"Beorn", POWER_REGIONAL);
        Vassal(16, u"Unpooled", POWER_REGIONAL, false);
        // Placement 0 is a real placement, as -1 is the value for none. He is in the pool, yet the
        // lists of unplaced vassals must leave him out.
        Vassal(17, u"Placed", POWER_COMMON).m_iPlacement = 0;
    }
};

TEST_F(EditorVassalListTest, PoolListsTakeTheUnplacedVassalsOfTheirPowerLevels)
{
    struct Case
    {
        const char16_t* function;
        std::vector<std::u16string> names;
        std::vector<int32_t> data;
    };
    // House lists take the lesser and common levels, region lists the regional and kingdom lists
    // the kingdom level. Vassal 16 is missing because he is not pooled, 17 because he is placed.
    const Case cases[] = {
        {u"addhousevassalstodlg", {u"Wulfric", u"Aelfred"}, {11, 12}},
        {u"addregionvassalstodlg", {u"Osric", u"Beorn"}, {13, 15}},
        {u"addkingdomvassalstodlg", {u"Cynric"}, {14}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.function));
        DlgListbox* list = ListBox(u"SEI_Vassals", 4);
        list->AddItem(u"kept", -5, false);
        Run((u"\"SEI_Vassals\" " + std::u16string(c.function)).c_str());
        std::vector<std::u16string> names = {u"kept"};
        names.insert(names.end(), c.names.begin(), c.names.end());
        std::vector<int32_t> data = {-5};
        data.insert(data.end(), c.data.begin(), c.data.end());
        EXPECT_EQ(Column(*list, 0), names) << "the list is not emptied first";
        EXPECT_EQ(Data(*list), data);
        // Starts at 1 because row 0 is the row added by hand. Its data, -5, is no vassal's ID and
        // the lookup would have nobody to return.
        for (int32_t row = 1; row < list->GetItemCount(); ++row)
        {
            const cVassal* v = m_Vassals->FindVassal(list->GetItemData(row));
            EXPECT_EQ(std::u16string(list->GetItemColumnText(row, 1)), v->GetTypeText());
            EXPECT_EQ(std::u16string(list->GetItemColumnText(row, 2)), v->GetPowerLevelText());
            EXPECT_EQ(std::u16string(list->GetItemColumnText(row, 3)), v->GetTroopTypeDisplayName());
        }
        // The next case creates a list of the same name, so this one has to go first or the name
        // would stand for two items.
        Dialogs().DeleteItem(list);
    }
    // Sorted by name: each row takes its place, with its own columns.
    DlgListbox* sorted = ListBox(u"SEI_Sorted", 4);
    sorted->SetColumnSortOrder(0, DLG_LIST_SORT_TEXT);
    // Filled by two calls with the regional vassals first. The common ones must be sorted in among
    // the rows already there: Aelfred goes to the top and Wulfric to the end.
    Run(u"\"SEI_Sorted\" addregionvassalstodlg \"SEI_Sorted\" addhousevassalstodlg");
    EXPECT_EQ(Column(*sorted, 0), (std::vector<std::u16string>{u"Aelfred", u"Beorn", u"Osric", u"Wulfric"}));
    EXPECT_EQ(Data(*sorted), (std::vector<int32_t>{12, 15, 13, 11}));
    EXPECT_EQ(std::u16string(sorted->GetItemColumnText(0, 2)), m_Vassals->FindVassal(12)->GetPowerLevelText());
    // One column: names only.
    DlgListbox* single = ListBox(u"SEI_Single", 1);
    Run(u"\"SEI_Single\" addkingdomvassalstodlg \"Missing\" addkingdomvassalstodlg 5 addkingdomvassalstodlg");
    // One row, and no second column. The unknown list name is passed over silently, while the
    // number in place of a name gives the single error below.
    EXPECT_EQ(Column(*single, 1), std::vector<std::u16string>{u"(none)"});
    ExpectErrors({"Invalid Operand Type"});
}

TEST_F(EditorVassalListTest, VassalsToLoadListsTheWholeTableWithTheirIDs)
{
    DlgListbox* list = ListBox(u"SEI_LoadVassals", 5);
    Run(u"\"SEI_LoadVassals\" addvassalstoload");
    std::vector<int32_t> expected;
    // The expected order is read from the table itself, so the test does not depend on how the
    // table orders its vassals.
    m_Vassals->GetDB().ForEachVassal([&](const cVassal& v) { expected.push_back(v.m_iVassalID); });
    EXPECT_EQ(Data(*list), expected) << "table order, without sorting";
    // All seven of SetUp's vassals, with the unpooled 16 and the placed 17 among them.
    EXPECT_EQ(list->GetItemCount(), 7);
    for (int32_t row = 0; row < list->GetItemCount(); ++row)
        EXPECT_EQ(std::u16string(list->GetItemColumnText(row, 4)), WidenBytes(std::to_string(list->GetItemData(row))));
    EXPECT_NE(list->GetColumnText(0), nullptr) << "the rows are drawn";

    DlgListbox* sorted = ListBox(u"SEI_LoadSorted", 5);
    sorted->SetColumnSortOrder(0, DLG_LIST_SORT_TEXT);
    Run(u"\"SEI_LoadSorted\" addvassalstoload");
    EXPECT_EQ(Column(*sorted, 0), (std::vector<std::u16string>{u"Aelfred", u"Beorn", u"Cynric", u"Osric", u"Placed",
                                                              u"Unpooled", u"Wulfric"}));
    EXPECT_EQ(Data(*sorted), (std::vector<int32_t>{12, 15, 14, 13, 17, 16, 11}));
    EXPECT_EQ(std::u16string(sorted->GetItemColumnText(1, 4)), u"15") << "each row keeps its own columns";
}

TEST_F(EditorVassalListTest, RegionAndKingdomListBoxesShowEveryPoolVassalOfTheirLevel)
{
    DlgListbox* list = ListBox(u"SEI_RegionVassals");
    Run(u"\"SEI_RegionVassals\" AddVassalsToRegionListBox");
    EXPECT_EQ(GetMapEditor().m_iVassalListKind, EDITOR_VASSALS_REGION);
    EXPECT_EQ(Data(*list), (std::vector<int32_t>{13, 15}));

    // Placed without touching anything else, to show that this list, unlike the lists of unplaced
    // vassals, does not look at the placement.
    m_Vassals->FindVassal(13)->m_iPlacement = 7;
    auto* combo = static_cast<DlgCombobox*>(Dialogs().CreateItem(DLG_KIND_COMBOBOX, u"SEI_KingdomCombo"));
    Dialogs().OpenDialog(combo);
    Run(u"\"SEI_KingdomCombo\" AddVassalsToKingdomListBox \"SEI_RegionVassals\" AddVassalsToRegionListBox");
    // The region function ran last in the text, so its kind is the one that stands.
    EXPECT_EQ(GetMapEditor().m_iVassalListKind, EDITOR_VASSALS_REGION);
    ASSERT_EQ(combo->GetItemCount(), 1);
    EXPECT_EQ(std::u16string(combo->GetItemText(0)), u"Cynric");
    EXPECT_EQ(combo->GetItemData(0), 14);
    EXPECT_EQ(Data(*list), (std::vector<int32_t>{13, 15, 13, 15})) << "placed ones too; not emptied first";
    Dialogs().CloseDialog(combo, true);
    ExpectErrors({});
}

TEST_F(EditorVassalListTest, UpdateVassalListboxRefillsWithTheVassalsOfTheKind)
{
    // Placements: Osric in region 7, Cynric in kingdom 3, Aelfred a house vassal of house 0.
    Run(u"13 0 AddVassalToContainer 14 1 AddVassalToContainer 12 2 AddVassalToContainer");
    // The ownership is recorded on both sides, in the region and in the house's list of regions.
    // Kind 3 needs it to reach Osric through house 0.
    Regions().GetRegion(7)->m_iOwner = 0;
    gGame.GetPlayer(0)->m_OwnedRegions.push_back(7);
    struct Case
    {
        int32_t kind;
        std::vector<int32_t> data;
    };
    // Kind 0 lists the selected region's vassals, 1 the kingdom's, 2 the house's, and 3 the
    // house's followed by those of its regions (12, then 13). Kind 4 lists the whole pool, placed
    // vassals included, without the unpooled 16. An unknown kind lists nobody.
    const Case cases[] = {{0, {13}}, {1, {14}}, {2, {12}}, {3, {12, 13}}, {4, {11, 12, 13, 14, 15, 17}}, {5, {}}};
    DlgListbox* list = ListBox(u"Scenario_Vassals_Listbox", 5);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Gives each pass a row to clear. It must be gone even for kind 5, which puts nothing in
        // its place.
        list->AddItem(u"stale", 0, false);
        Run(WidenBytes("\"Scenario_Vassals_Listbox\" " + std::to_string(c.kind) + " UpdateVassalListbox").c_str());
        EXPECT_EQ(Data(*list), c.data);
    }
    Run(u"\"Scenario_Vassals_Listbox\" 1 UpdateVassalListbox");
    ASSERT_EQ(list->GetItemCount(), 1);
    const cVassal& cynric = *m_Vassals->FindVassal(14);
    const std::vector<std::u16string> row = {list->GetItemColumnText(0, 0), list->GetItemColumnText(0, 1),
                                             list->GetItemColumnText(0, 2), list->GetItemColumnText(0, 3),
                                             list->GetItemColumnText(0, 4)};
    EXPECT_EQ(row, (std::vector<std::u16string>{u"Cynric", cynric.GetTypeText(), cynric.GetPowerLevelText(),
                                                cynric.GetTroopTypeDisplayName(), u"14"}));

    // Without a selection the selection's kinds list nobody.
    GetMapEditor().m_iSelectedRegion = -1;
    // The kingdom stays selected, which is why kind 1 is not among the texts below.
    GetMapEditor().m_iSelectedHouse = -1;
    for (const char16_t* text : {u"\"Scenario_Vassals_Listbox\" 0 UpdateVassalListbox",
                                 u"\"Scenario_Vassals_Listbox\" 2 UpdateVassalListbox",
                                 u"\"Scenario_Vassals_Listbox\" 3 UpdateVassalListbox"})
    {
        Run(text);
        EXPECT_EQ(list->GetItemCount(), 0);
    }

    // The house page's list: one text per vassal.
    DlgListbox* house = ListBox(u"Scenario_House_Vassals_Listbox", 5);
    Run(u"\"Scenario_House_Vassals_Listbox\" 4 UpdateVassalListbox");
    ASSERT_EQ(house->GetItemCount(), 6);
    const cVassal& wulfric = *m_Vassals->FindVassal(11);
    // This list shows the name and, in brackets, the first letters of the type and the power
    // level. Wulfric's troop unit type is -1, so no third letter follows; Cynric below leads
    // Footmen and gets one.
    std::u16string plain = u"Wulfric (";
    plain += wulfric.GetTypeText().front();
    plain += u", ";
    plain += wulfric.GetPowerLevelText().front();
    plain += u")";
    EXPECT_EQ(std::u16string(house->GetItemText(0)), plain);
    // The list has five columns, but the whole text goes into the first and the others stay unset.
    EXPECT_EQ(house->GetItemColumnText(0, 1), nullptr);
    std::u16string troop = u"Cynric (";
    troop += cynric.GetTypeText().front();
    troop += u", ";
    troop += cynric.GetPowerLevelText().front();
    troop += u", ";
    troop += cynric.GetTroopTypeDisplayName().front();
    troop += u")";
    // Row 3 is Cynric because the pool keeps the order in which SetUp added the vassals: 11, 12,
    // 13, 14.
    EXPECT_EQ(std::u16string(house->GetItemText(3)), troop);
    EXPECT_EQ(house->GetItemData(3), 14);
    // In the first call the list name is taken as the kind, which is a type error, and the missing
    // name adds the underflow and another type error. In the second the kind is good but the name
    // is a number, the fourth error. The row count checked next shows that a refused call does not
    // empty the list.
    Run(u"\"Scenario_House_Vassals_Listbox\" UpdateVassalListbox 4 4 UpdateVassalListbox");
    EXPECT_EQ(house->GetItemCount(), 6);
    ExpectErrors({"Invalid Operand Type", "Operand Stack Underflow", "Invalid Operand Type", "Invalid Operand Type"});
}
}  // namespace

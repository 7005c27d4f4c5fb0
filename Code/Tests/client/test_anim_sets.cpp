// The animation set tables: generic, combat and choreography rows read into
// sets whose slots load their animation files through the Granny system, the
// choreography's groups, names, numbers and column-to-slot mapping, lookups by
// hash, and the classification of animation events.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../Tools/BattleContent.h"
#include "../../Tools/BattleUnitModels.h"
#include "../../Tools/ToolFiles.h"
#include "../render/ModelFixture.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cAnimSet.h"
#include "client/cAnimSetManager.h"
#include "core/NameHash.h"
#include "render/cModelInstance.h"
#include "render/cModelManager.h"
#include "render/cSharedAnimationManager.h"
#include "shell/cProgressBar.h"

namespace {

// Cells joined by TAB, rows ended by CR LF.
std::string Rows(const std::vector<std::vector<std::string>>& rows)
{
    // As in the loader's input, an empty cell still counts as a column, and a row of one empty
    // cell comes out as a blank line.
    std::string text;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i)
            text += (i ? "\t" : "") + row[i];
        text += "\r\n";
    }
    return text;
}

// A choreography row: name, folder and the cells of columns 2 .. 2 + n - 1
// (empty unless given as {column, text}).
std::vector<std::string> ChoreographyRow(const std::string& name, const std::string& folder,
                                         const std::vector<std::pair<int, std::string>>& cells, int columns = 60)
{
    // All the cells exist from the start, so a column left out of the list is empty, not missing.
    // Pass a smaller count to make a row that really ends early. Each listed column must be below
    // that count, because the cells are written without a range check.
    std::vector<std::string> row(static_cast<size_t>(columns));
    row[0] = name;
    row[1] = folder;
    for (const auto& [column, text] : cells)
        row[size_t(column)] = text;
    return row;
}

// Works for any table that has LoadText over bytes and a size. A failed assertion leaves only this
// helper, so the lookups in the test fail next.
template <typename Table>
void LoadRows(Table& table, const std::vector<std::vector<std::string>>& rows)
{
    const std::string text = Rows(rows);
    ASSERT_TRUE(table.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// File names are appended directly, so the backslash at the end is needed. It names the same
// folder as "Graphics/Anims/", where the fixture writes its files.
const char* const kFolder = "Graphics\\Anims\\";

// Writes small animation files and makes the model system the one that animation sets load
// through. Tests then fill a table from text and compare slot pointers with what Loaded returns
// for the same file.
class AnimSetTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Start comes before m_pSystem is handed to the sets. The files can follow, since they are
        // read when a test loads a table or asks for one by name.
        Start();
        SetAnimSetGrannySystem(m_pSystem.get());
        for (const char* name : {"Attack.gr2", "Defend.gr2", "Idle1.gr2", "Idle2.gr2", "Idle3.gr2", "Walk.gr2",
                                 "Run.gr2", "Die.gr2", "Pour.gr2"})
            WriteAnimation(name, {});
        // The texts mix upper and lower case, and the last names no event kind, so the
        // classification test covers both matching and leaving alone.
        WriteAnimation("Events.gr2", {{0.1f, "attach"}, {0.2f, "DETACH"}, {0.3f, "Start"}, {0.4f, "LET_THERE_BE_OIL"},
                                      {0.5f, "stop"}, {0.6f, "FootLeft"}});
        // A valid file that holds a model and no animation. It lets a test tell "the file is
        // there" from "an animation was loaded".
        WriteModel("Graphics/Anims/Still.gr2", RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    }

    void TearDown() override
    {
        // The pointer is global while the system belongs to the fixture. It is cleared before the
        // base class tears down, so nothing keeps pointing at a system that is gone.
        SetAnimSetGrannySystem(nullptr);
        ModelTest::TearDown();
    }

    // One animation moving one node, with the text-track events given.
    void WriteAnimation(const std::string& name, const std::vector<gltf_build::Builder::TextEntry>& events)
    {
        gltf_build::Builder b;
        b.Scene().name = name;
        const int node = b.AddNode("bip01", -1);
        const int animation = b.AddAnimation(name, events);
        // Two keys, at 0 and 1 second, move the node from the origin to x = 1.
        b.AddChannel(animation, node, "translation", {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0});
        WriteModel(std::string("Graphics/Anims/") + name, b);
    }

    // Loads through the same system as the sets. The system hands out one animation per file, so
    // tests can compare pointers instead of contents.
    cAnimation* Loaded(const char* name)
    {
        const std::u16string path = WidenBytes(std::string(kFolder) + name);
        return m_pSystem->LoadAnimation(path.c_str());
    }
};

// ----- choreographies ------------------------------------------------------------------

TEST_F(AnimSetTest, AGroupOfOneNamedRowIsOneChoreographyWithOnlyItsFirstSet)
{
    cChoreographyAnimSetManager table;
    // The row "<><>" ends a group. Column 2 fills slot 0 and column 41 fills slot 39, since the
    // first two columns hold name and folder.
    LoadRows(table, {ChoreographyRow("Alone", kFolder, {{2, "Attack.gr2"}, {41, "Idle1.gr2"}}), {"<><>"},
                     ChoreographyRow("Next", kFolder, {{2, "Defend.gr2"}}), {"<><>"}});
    ASSERT_EQ(table.GetEntryCount(), 2);
    cChoreography* alone = table.Find("Alone");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(table.First(), alone);
    ASSERT_NE(alone->GetSet(0), nullptr);
    // Sets 1 and 2 come from the second and third row of a group. With one row they are null, not
    // empty sets, so callers must check.
    EXPECT_EQ(alone->GetSet(1), nullptr);
    EXPECT_EQ(alone->GetSet(2), nullptr);
    EXPECT_EQ(alone->GetSet(0)->GetSlotCount(), cChoreographyAnimSetManager::kMinSlotCount);
    EXPECT_EQ(alone->GetSet(0)->GetSlotAnimation(0), Loaded("Attack.gr2"));
    EXPECT_EQ(alone->GetSet(0)->GetSlotAnimation(39), Loaded("Idle1.gr2"));
    EXPECT_EQ(alone->GetSet(0)->GetFolder(), kFolder);
    // Names are looked up without case, other names not at all.
    EXPECT_EQ(table.Find("ALONE"), alone);
    // Compares with the other group, so a Find that returned the first entry for any name would
    // fail here.
    EXPECT_NE(table.Find("Next"), alone);
    EXPECT_EQ(table.Find("Missing"), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    EXPECT_EQ(table.Find(""), nullptr);
}

TEST_F(AnimSetTest, EveryNamedRowOfAGroupNamesTheSameChoreographyAndAFourthRowIsIgnored)
{
    cChoreographyAnimSetManager table;
    // Four rows before the separator make one choreography. The fourth fills no set, yet its name
    // still leads to the group.
    LoadRows(table, {ChoreographyRow("Strong", kFolder, {{2, "Attack.gr2"}}),
                     ChoreographyRow("Normal", "ignored\\", {{2, "Defend.gr2"}}),
                     ChoreographyRow("", "", {{2, "Walk.gr2"}}),
                     ChoreographyRow("Fourth", "", {{2, "Run.gr2"}}), {"<><>"}});
    ASSERT_EQ(table.GetEntryCount(), 1);
    cChoreography* c = table.Find("Strong");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(table.Find("Normal"), c);
    EXPECT_EQ(table.Find("Fourth"), c);
    const struct
    {
        int set;
        const char* file;
    } cases[] = {{0, "Attack.gr2"}, {1, "Defend.gr2"}, {2, "Walk.gr2"}};
    // Row n of the group must fill set n, each with its own file in slot 0.
    for (const auto& k : cases) {
        ASSERT_NE(c->GetSet(k.set), nullptr) << k.set;
        // Rows 1 and 2 use row 0's folder, not their own cell.
        EXPECT_EQ(c->GetSet(k.set)->GetFolder(), kFolder) << k.set;
        EXPECT_EQ(c->GetSet(k.set)->GetSlotAnimation(0), Loaded(k.file)) << k.set;
    }
}

TEST_F(AnimSetTest, IdleSlotsLeftAsNotApplicableInRowsOneAndTwoPlayRowZerosFiles)
{
    cChoreographyAnimSetManager table;
    // Row 0 fills the idle slots 39 to 42 through columns 41, 43, 45 and 47, and slot 38 through
    // column 40. The later rows then leave some of these empty or as "N/A".
    LoadRows(table, {ChoreographyRow("Soldier", kFolder,
                                     {{2, "Attack.gr2"}, {41, "Idle1.gr2"}, {43, "Idle2.gr2"}, {45, "Idle3.gr2"},
                                      {47, "Walk.gr2"}, {40, "Die.gr2"}}),
                     ChoreographyRow("", "", {{2, "N/A"}, {41, "N/A"}, {43, "N/A"}, {45, "Run.gr2"}, {47, ""},
                                              {40, "N/A"}}),
                     ChoreographyRow("", "", {{41, "N/A"}}), {"<><>"}});
    cChoreography* c = table.Find("Soldier");
    ASSERT_NE(c, nullptr);
    cCombatAnimSet* second = c->GetSet(1);
    cCombatAnimSet* third = c->GetSet(2);
    ASSERT_TRUE(second && third);
    // Slots 39 and up inherit; an own file wins over the inherited one.
    EXPECT_EQ(second->GetSlotAnimation(39), Loaded("Idle1.gr2"));
    EXPECT_EQ(second->GetSlotAnimation(40), Loaded("Idle2.gr2"));
    EXPECT_EQ(second->GetSlotAnimation(41), Loaded("Run.gr2"));
    // The cell for slot 42 is empty rather than "N/A". Both count as not given, so the slot takes
    // row 0's file.
    EXPECT_EQ(second->GetSlotAnimation(42), Loaded("Walk.gr2"));
    EXPECT_EQ(third->GetSlotAnimation(39), Loaded("Idle1.gr2"));
    EXPECT_EQ(third->GetSlotAnimation(41), Loaded("Idle3.gr2"));
    // The file name is inherited along with the animation, so name and pointer stay in step.
    EXPECT_STREQ(third->GetSlotFileName(40), "Idle2.gr2");
    // Below slot 39 nothing is inherited: "N/A" keeps the empty slot.
    EXPECT_EQ(second->GetSlotAnimation(0), nullptr);
    // Slot 38 is the last one before the inherited range. Row 0 has Die.gr2 there, which makes
    // this the check of the boundary.
    EXPECT_EQ(second->GetSlotAnimation(38), nullptr);
    EXPECT_STREQ(second->GetSlotFileName(0), "");
}

TEST_F(AnimSetTest, RowsOneAndTwoEndingEarlyPlayRowZerosFilesFromSlot39On)
{
    // Row 0 readies an arrow in slot 48 (column 53); rows 1 and 2 end before
    // the idle columns or just after them.
    cChoreographyAnimSetManager table;
    // The second row has 3 cells and ends at slot 0; the third has 42 and ends at slot 39. Slots
    // past the end of a row are treated like empty cells from slot 39 on.
    LoadRows(table, {ChoreographyRow("Bowman", kFolder, {{2, "Attack.gr2"}, {41, "Idle1.gr2"}, {53, "Run.gr2"}}),
                     ChoreographyRow("", "", {{2, "Defend.gr2"}}, 3),
                     ChoreographyRow("", "", {{41, "Idle2.gr2"}}, 42), {"<><>"}});
    cChoreography* c = table.Find("Bowman");
    ASSERT_NE(c, nullptr);
    const struct
    {
        int set, slot;
        const char* file;
    } cases[] = {{1, 0, "Defend.gr2"}, {1, 39, "Idle1.gr2"}, {1, 48, "Run.gr2"},
                 {2, 0, nullptr},      {2, 39, "Idle2.gr2"}, {2, 48, "Run.gr2"}};
    // A null file means an empty slot is expected: set 2 gives nothing for slot 0, and row 0's
    // Attack.gr2 must not show up there.
    for (const auto& k : cases) {
        ASSERT_NE(c->GetSet(k.set), nullptr) << k.set;
        EXPECT_EQ(c->GetSet(k.set)->GetSlotAnimation(k.slot), k.file ? Loaded(k.file) : nullptr)
            << "set " << k.set << " slot " << k.slot;
    }
}

TEST_F(AnimSetTest, TheNumberColumnsSetTheChoreographysNumbersAndNoSlot)
{
    cChoreographyAnimSetManager table;
    // An empty number cell reads as 0: the rows end before the columns left unset.
    LoadRows(table, {ChoreographyRow("Numbers", kFolder, {{42, "12"}, {43, "Idle2.gr2"}, {44, "Walk.gr2"}}, 45),
                     {"<><>"}, ChoreographyRow("Unset", kFolder, {}, 42), {"<><>"}});
    cChoreography* c = table.Find("Numbers");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetValue(0), 12);
    EXPECT_EQ(c->GetValue(1), 0);  // a text that is no number reads as 0
    // The row ends before column 46, so the value stays unset. That is not the same as 0, which a
    // cell without a number gives.
    EXPECT_EQ(c->GetValue(2), cChoreography::kUnsetValue);
    EXPECT_EQ(c->GetSet(0)->GetSlotAnimation(40), Loaded("Idle2.gr2"));
    // Checks every slot up to the minimum count, so a number cell that slipped into a slot as a
    // file name would be found.
    for (int slot = 0; slot < cChoreographyAnimSetManager::kMinSlotCount; ++slot)
        EXPECT_STREQ(c->GetSet(0)->GetSlotFileName(slot), slot == 40 ? "Idle2.gr2" : "") << slot;
    cChoreography* unset = table.Find("Unset");
    ASSERT_NE(unset, nullptr);
    for (int i = 0; i < cChoreography::kSetCount; ++i)
        EXPECT_EQ(unset->GetValue(i), cChoreography::kUnsetValue) << i;
}

TEST(ChoreographyColumns, MapToSlotsAroundTheThreeNumberColumns)
{
    // Up to column 41 a slot is the column minus 2. Each number column passed takes one more away:
    // 43 gives 40, 45 gives 41, and from 47 on it is the column minus 5, so 59 gives 54. A column
    // yields a slot or a value, never both, and -1 stands for neither.
    const struct
    {
        int column;
        int slot;
        int value;
    } cases[] = {{0, -1, -1},  {1, -1, -1},  {2, 0, -1},   {40, 38, -1}, {41, 39, -1}, {42, -1, 0},
                 {43, 40, -1}, {44, -1, 1},  {45, 41, -1}, {46, -1, 2},  {47, 42, -1}, {59, 54, -1}};
    for (const auto& k : cases) {
        EXPECT_EQ(cChoreographyAnimSetManager::SlotOfColumn(k.column), k.slot) << k.column;
        EXPECT_EQ(cChoreographyAnimSetManager::ValueOfColumn(k.column), k.value) << k.column;
    }
}

TEST_F(AnimSetTest, NamesWhoseHashesCollideFindTheEntryEnteredLast)
{
    // 'b' * 131 + '0' = 'a' * 131 + 0xB3.
    const std::string first = "b0", second = std::string("a") + char(0xB3);
    // Stops the test if the hash changes, since the rest would then no longer deal with a
    // collision.
    ASSERT_EQ(HashNarrowName(first.c_str()), HashNarrowName(second.c_str()));
    cChoreographyAnimSetManager table;
    LoadRows(table, {ChoreographyRow(first, kFolder, {{2, "Attack.gr2"}}), {"<><>"},
                     ChoreographyRow(second, kFolder, {{2, "Defend.gr2"}}), {"<><>"}});
    // Both entries are stored. The lookup goes by hash alone and does not compare the names, so
    // the first entry can be reached through the list but not by its own name.
    ASSERT_EQ(table.GetEntryCount(), 2);
    cChoreography* last = table.GetChoreographies()[1].get();
    EXPECT_EQ(table.Find(first.c_str()), last);
    EXPECT_EQ(table.Find(second.c_str()), last);

    cCombatAnimSetManager combat;
    LoadRows(combat, {{first, kFolder, "Attack.gr2"}, {second, kFolder, "Defend.gr2"}});
    // The combat table follows the same rule, with the later row winning.
    EXPECT_EQ(combat.FindSet(first.c_str()), combat.GetSets()[1].get());
}

TEST_F(AnimSetTest, AWeaponMeshNamingNoChoreographyTakesTheTablesFirst)
{
    cChoreographyAnimSetManager table;
    // With nothing loaded there is no first entry to fall back to, so even this lookup can return
    // null.
    EXPECT_EQ(table.FindOrFirst("weapon_footmen.gr2"), nullptr);  // an empty table has none
    LoadRows(table, {ChoreographyRow("weapon_peasants.gr2", kFolder, {{2, "Attack.gr2"}}), {"<><>"},
                     ChoreographyRow("weapon_footmen.gr2", kFolder, {{2, "Defend.gr2"}}), {"<><>"}});
    EXPECT_EQ(table.FindOrFirst("weapon_footmen.gr2"), table.GetChoreographies()[1].get());
    // An unknown name and a null name both end at the first choreography, while a known name finds
    // its own entry even when it is not the first.
    EXPECT_EQ(table.FindOrFirst("weapon_unknown.gr2"), table.First());
    EXPECT_EQ(table.FindOrFirst(nullptr), table.First());
}

TEST_F(AnimSetTest, EveryChoreographyRowCountsAStepOfTheLoadingBar)
{
    const ProgressSection sections[] = {{34, 200, 44}};
    cProgressBar bar(sections);
    // The loader reports to a global progress bar. The old pointer is kept so that it can be put
    // back, because the bar here is a local of this test.
    cProgressBar* previous = gpCurrentProgressBar;
    gpCurrentProgressBar = &bar;
    // The section has to be open before the rows are read, as the steps are counted within it.
    bar.BeginSection(200, 34);
    cChoreographyAnimSetManager table;
    LoadRows(table, {ChoreographyRow("A", kFolder, {}), {""}, ChoreographyRow("", kFolder, {}), {"<><>"},
                     {"; a comment is no row"}});
    // Put back before the checks, so the global no longer refers to the local bar whatever they
    // find. A failed load does not skip this line, since the assertion in LoadRows returns only
    // from LoadRows.
    gpCurrentProgressBar = previous;
    // A row whose first cell is empty counts; the comment is no row.
    EXPECT_EQ(bar.GetStepsDone(), 3.0f);
    // The table's own row count and the steps of the bar must agree.
    EXPECT_EQ(table.GetRowCount(), 3);
}

// ----- generic and combat sets ---------------------------------------------------------

TEST_F(AnimSetTest, AGenericRowIsKeyedOnlyForTheVariantsOneAndTwo)
{
    cGenericAnimSetManager table;
    // The cells are name, variant, a yes or no, folder, and then the files from column 4 on. The
    // key joins the first three with '#', and the third is reduced to one upper-case letter: "y"
    // gives Y and "No" gives N.
    LoadRows(table, {{"Peasant", "1", "y", kFolder, "Walk.gr2", "", "Run.gr2"},
                     {"Peasant", "2", "No", kFolder, "Idle1.gr2"},
                     {"Peasant", "3", "Y", kFolder, "Die.gr2"}});
    ASSERT_EQ(table.GetEntryCount(), 3);
    const struct
    {
        const char* key;
        int row;
    } cases[] = {{"Peasant#1#Y", 0}, {"peasant#2#n", 1}, {"Peasant#3#Y", -1}, {"Peasant#1#N", -1}};
    // A row of -1 stands for a key that must find nothing: variant 3 gets no key, and the letter
    // has to match too, so "Peasant#1#N" misses the Y row.
    for (const auto& k : cases)
        EXPECT_EQ(table.FindSet(k.key), k.row < 0 ? nullptr : table.GetSets()[size_t(k.row)].get()) << k.key;
    // The list holds the base type, and GetKey is read here through the generic set. The cast is
    // valid because this table makes only generic sets.
    auto* walking = static_cast<cGenericAnimSet*>(table.GetSets()[0].get());
    EXPECT_EQ(walking->GetKey(), "Peasant#1#Y");
    EXPECT_EQ(walking->GetSlotAnimation(0), Loaded("Walk.gr2"));
    // The empty cell keeps its slot. Run.gr2 stays in slot 2 and does not move up into the gap.
    EXPECT_EQ(walking->GetSlotAnimation(1), nullptr);
    EXPECT_EQ(walking->GetSlotAnimation(2), Loaded("Run.gr2"));
    // The third variant is filled although no key finds it.
    auto* unkeyed = static_cast<cGenericAnimSet*>(table.GetSets()[2].get());
    // Without a key the set can be reached only through the list, but its variant and slots are
    // filled as usual.
    EXPECT_EQ(unkeyed->GetKey(), "");
    EXPECT_EQ(unkeyed->GetVariant(), 3);
    EXPECT_EQ(unkeyed->GetSlotAnimation(0), Loaded("Die.gr2"));
}

TEST_F(AnimSetTest, SlotsWithoutALoadableAnimationKeepTheirNameAndNoAnimation)
{
    cCombatAnimSetManager table;
    // One row covers a good file, a file that does not exist, a file without an animation and an
    // empty cell. The good file at the end shows that the failures before it do not stop the row.
    LoadRows(table, {{"Melee", kFolder, "Attack.gr2", "Missing.gr2", "Still.gr2", "", "Defend.gr2"}});
    cAnimSet* set = table.FindSet("melee");
    ASSERT_NE(set, nullptr);
    const struct
    {
        int slot;
        const char* file;
        bool loaded;
    } cases[] = {{0, "Attack.gr2", true}, {1, "Missing.gr2", false}, {2, "Still.gr2", false},
                 {3, "", false},          {4, "Defend.gr2", true}};
    for (const auto& k : cases) {
        // The name is kept even when loading failed, so a missing animation can still be traced to
        // its file. An empty name means that the cell named none.
        EXPECT_STREQ(set->GetSlotFileName(k.slot), k.file) << k.slot;
        EXPECT_EQ(set->GetSlotAnimation(k.slot) != nullptr, k.loaded) << k.slot;
    }
    // The two sets of one file share the cache's animation.
    EXPECT_EQ(set->GetSlotAnimation(0), Loaded("Attack.gr2"));
    // A slot outside the range gives null for the animation and for the name. An empty slot inside
    // the range gives "" as its name, so the two cases can be told apart.
    EXPECT_EQ(set->GetSlotAnimation(-1), nullptr);
    EXPECT_EQ(set->GetSlotFileName(table.GetSlotCount()), nullptr);
    // Free drops the slots and the key, after which the set has no valid slot index.
    EXPECT_TRUE(set->Free());
    EXPECT_EQ(set->GetSlotCount(), 0);
    EXPECT_EQ(set->GetKey(), "");
}

// ----- events --------------------------------------------------------------------------

TEST_F(AnimSetTest, LoadingASetClassifiesTheEventsOfItsAnimations)
{
    // Loaded before any set names the file, so its events have not been classified yet.
    cAnimation* before = Loaded("Events.gr2");
    ASSERT_NE(before, nullptr);
    for (const cAnimationEvent& e : before->m_Events)
        EXPECT_EQ(GetAnimEventKind(e), kAnimEventNone) << e.text;
    cCombatAnimSetManager table;
    LoadRows(table, {{"Oil", kFolder, "Events.gr2"}});
    // The set must hold the very same object. Classification writes into the shared animation,
    // which is why the events read through the older pointer change as well.
    ASSERT_EQ(table.FindSet("Oil")->GetSlotAnimation(0), before);
    std::vector<int32_t> kinds;
    for (const cAnimationEvent& e : before->m_Events)
        kinds.push_back(GetAnimEventKind(e));
    // "LET_THERE_BE_OIL" counts as a start event like "Start", and "FootLeft" keeps no kind. The
    // order is that of the event times.
    const std::vector<int32_t> expected = {kAnimEventAttach, kAnimEventDetach, kAnimEventStart,
                                           kAnimEventStart,  kAnimEventStop,   kAnimEventNone};
    EXPECT_EQ(kinds, expected);
}

TEST(AnimEventKinds, AreNamedByTheirTextsWithoutCase)
{
    // The kinds are written as plain numbers, so the test also pins the values of the constants.
    // The whole text must match: "stopped" begins with "stop" and still gives -1, as do an empty
    // and a null text.
    const struct
    {
        const char* text;
        int32_t kind;
    } cases[] = {{"attach", 0},           {"ATTACH", 0},        {"detach", 1}, {"start", 2},
                 {"Let_There_Be_Oil", 2}, {"LET_THERE_BE_OIL", 2}, {"Stop", 3},  {"stopped", -1},
                 {"", -1},                {nullptr, -1}};
    for (const auto& k : cases)
        EXPECT_EQ(AnimEventKindOfText(k.text), k.kind) << (k.text ? k.text : "(null)");
}

// ----- the shipped tables --------------------------------------------------------------

std::string SourceFile(const char* relative)
{
    // A file that cannot be opened gives an empty string and no error here. LoadSourceTable turns
    // that into a failure that shows the path.
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Checks for an empty text before loading, so a missing file is reported under its name and not as
// a table without rows.
template <typename Table>
void LoadSourceTable(Table& table, const char* relative)
{
    const std::string text = SourceFile(relative);
    ASSERT_FALSE(text.empty()) << relative;
    ASSERT_TRUE(table.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Every file a set names is an animation the content makes, in the folder
// it makes it in.
void ExpectMadeAnimations(const cAnimSet& set, const std::string& what)
{
    // The tables write folders with backslashes, the content lists with slashes. The copy is
    // changed to slashes so that the two can be compared.
    std::string folder = set.GetFolder();
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    // The folder alone decides which list of files applies. A folder that is neither of the two
    // fails the next check, and the files are then compared with the soldiers' list.
    const bool engine = folder == battle_content::kSiegeAnimationFolder;
    EXPECT_TRUE(engine || folder == battle_content::kSoldierAnimationFolder) << what << ": " << folder;
    std::set<std::string> made;
    if (engine)
        made.insert(std::begin(battle_content::kEngineAnimations), std::end(battle_content::kEngineAnimations));
    else
        made.insert(std::begin(battle_content::kSoldierAnimations), std::end(battle_content::kSoldierAnimations));
    for (int32_t slot = 0; slot < set.GetSlotCount(); ++slot) {
        const std::string file = set.GetSlotFileName(slot);
        // Empty slots pass. File names are compared exactly, including case.
        EXPECT_TRUE(file.empty() || made.count(file)) << what << " slot " << slot << ": " << file;
    }
}

TEST(ShippedAnimationSets, NameEveryWeaponMeshAndTheSiegeCrewsFallbackWithTheContentsFiles)
{
    // Without a system the slots keep their file names and load nothing, so this test needs no
    // model files.
    SetAnimSetGrannySystem(nullptr);  // file names only
    cUnitTypeDatabase types;
    LoadSourceTable(types, "Data/Graphics/Unittypes.txt");
    cChoreographyAnimSetManager table;
    LoadSourceTable(table, "Data/Graphics/ChoreographyDB.txt");
    ASSERT_GT(types.GetTypes().size(), 0u);
    for (const auto& type : types.GetTypes()) {
        // The unit table stores the mesh name as UTF-16 and Find takes a narrow string, so it is
        // converted to code page 1252 first.
        const std::string mesh = U16ToCp1252(type->m_WeaponMesh);
        cChoreography* c = table.Find(mesh.c_str());
        ASSERT_NE(c, nullptr) << mesh;
        ASSERT_NE(c->GetSet(0), nullptr) << mesh;
        // Types from 5 up are treated as engines. They need other slots than the soldiers and are
        // not required to have a set 1.
        const bool engine = type->m_Stats.m_iBasicType >= 5;
        // Soldiers play idle slots from set 1; engines and crews use set 0.
        if (!engine) {
            // Tested for null first because a group with a single row has no set 1.
            ASSERT_NE(c->GetSet(1), nullptr) << mesh;
            EXPECT_STRNE(c->GetSet(1)->GetSlotFileName(39), "") << mesh;
        }
        for (int slot : engine ? std::vector<int>{0, 39, 42, 47, 48} : std::vector<int>{34, 39, 42})
            EXPECT_STRNE(c->GetSet(0)->GetSlotFileName(slot), "") << mesh << " slot " << slot;
    }
    // No mesh in the loop above stands for the crew, so its choreography is looked up by name and
    // its slots are listed apart.
    cChoreography* crew = table.Find("Engineer_Trebuchet");
    ASSERT_NE(crew, nullptr);
    for (int slot : {0, 1, 2, 3, 4, 5, 15, 16, 17, 18, 19, 20, 34, 39})
        EXPECT_STRNE(crew->GetSet(0)->GetSlotFileName(slot), "") << slot;
    // Covers all groups in the table, also those that no unit type names. Sets that a group does
    // not have are null and are skipped.
    for (const auto& choreography : table.GetChoreographies())
        for (int i = 0; i < cChoreography::kSetCount; ++i)
            if (const cCombatAnimSet* set = choreography->GetSet(i))
                ExpectMadeAnimations(*set, "choreography set " + std::to_string(i));

    cGenericAnimSetManager generic;
    LoadSourceTable(generic, "Data/Graphics/GenericAnimDB.txt");
    cCombatAnimSetManager combat;
    LoadSourceTable(combat, "Data/Graphics/CombatAnimDB.txt");
    // An empty table would let the loops below pass without checking anything.
    EXPECT_GT(generic.GetEntryCount(), 0);
    EXPECT_GT(combat.GetEntryCount(), 0);
    for (const auto& set : generic.GetSets())
        ExpectMadeAnimations(*set, "generic " + set->GetKey());
    for (const auto& set : combat.GetSets())
        ExpectMadeAnimations(*set, "combat " + set->GetKey());
}

// The shipped choreographies over the animations the content tool makes: every
// file they name loads, with the event kinds the machines wait for.
class ShippedChoreographyAnimations : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The files to make are derived from the shipped unit table, so a new row there is covered
        // by this fixture without a change here.
        const auto types = battle_units::UnitTypeRows(
            ReadToolTable(std::string(GAME_SOURCE_DIR) + "/Data/Graphics/Unittypes.txt"));
        for (const auto& [path, builder] : battle_units::MakeBattleUnitFiles(types))
            WriteModel(path, builder);
        // Unlike in AnimSetTest, all files are written before Start.
        Start();
        SetAnimSetGrannySystem(m_pSystem.get());
    }

    void TearDown() override
    {
        // Same order as in AnimSetTest: the global pointer goes first, then the fixture's system.
        SetAnimSetGrannySystem(nullptr);
        ModelTest::TearDown();
    }

    // A null animation simply has no event, so a slot that failed to load shows up as a failed
    // check and not as a crash. Kinds are set when a set loads the animation, so a table has to be
    // loaded first.
    static bool HasEventOfKind(const cAnimation* animation, int32_t kind)
    {
        if (!animation)
            return false;
        for (const cAnimationEvent& e : animation->m_Events)
            if (GetAnimEventKind(e) == kind)
                return true;
        return false;
    }
};

TEST_F(ShippedChoreographyAnimations, EveryNamedFileLoadsWithTheEventsItsMachineWaitsFor)
{
    cChoreographyAnimSetManager table;
    LoadSourceTable(table, "Data/Graphics/ChoreographyDB.txt");
    for (const auto& choreography : table.GetChoreographies())
        for (int i = 0; i < cChoreography::kSetCount; ++i)
            if (const cCombatAnimSet* set = choreography->GetSet(i))
            {
                for (int32_t slot = 0; slot < set->GetSlotCount(); ++slot)
                {
                    // Name and animation must be there together or be missing together. The name
                    // can be dereferenced because the slot is below the slot count, where it is
                    // never null.
                    EXPECT_EQ(*set->GetSlotFileName(slot) != 0, set->GetSlotAnimation(slot) != nullptr)
                        << set->GetFolder() << set->GetSlotFileName(slot) << " (slot " << slot << ")";
                }
            }
    // Each case ties a slot of set 0 to an event kind its animation must contain. Slots 0, 15, 48
    // and 49 are reached through columns 2, 17, 53 and 54.
    const struct
    {
        const char* choreography;
        int slot;
        int32_t kind;
    } cases[] = {
        {"Engineer_Cauldron", 0, kAnimEventStart},       // the oil is poured
        {"weapon_catapult_unit.gr2", 0, kAnimEventDetach},  // the shot leaves the arm
        {"weapon_ballista_unit.gr2", 48, kAnimEventAttach},  // the bolt is laid on
        {"weapon_bowmen.gr2", 48, kAnimEventAttach},     // the arrow is drawn
        {"weapon_spearmen.gr2", 49, kAnimEventDetach},   // the stake leaves the hand
        {"Engineer_Trebuchet", 15, kAnimEventDetach},
    };
    for (const auto& k : cases) {
        const cChoreography* c = table.Find(k.choreography);
        ASSERT_NE(c, nullptr) << k.choreography;
        EXPECT_TRUE(HasEventOfKind(c->GetSet(0)->GetSlotAnimation(k.slot), k.kind))
            << k.choreography << " slot " << k.slot << " kind " << k.kind;
    }
}

TEST_F(ShippedChoreographyAnimations, EverySharedAnimationNamesAFigureTheContentMakes)
{
    const std::string text = SourceFile("Data/Graphics/SharedAnimDB.txt");
    cSharedAnimationManager shared;
    // The manager gets the model system before the rows are read, so that entries can take their
    // models from it.
    shared.Init(64, m_pSystem.get());
    ASSERT_TRUE(shared.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // One row for each soldier animation. With the lookups below, this also rules out extra rows.
    ASSERT_EQ(shared.GetRowCount(), int32_t(std::size(battle_content::kSoldierAnimations)));
    cModel* dummy = m_pSystem->LoadModel(u"Graphics/DummyModel.GR2");
    for (const char* file : battle_content::kSoldierAnimations) {
        const cSharedAnimationEntry* entry = shared.Find(file);
        ASSERT_NE(entry, nullptr) << file;
        EXPECT_NE(entry->model, nullptr) << file;
        EXPECT_NE(entry->model, dummy) << file << ": " << entry->meshPath;
    }
}

}  // namespace

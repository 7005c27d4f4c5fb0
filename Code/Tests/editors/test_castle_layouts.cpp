// Castle layouts: the component table they are made of, the layout file of
// every version, writing, the refusals of saving, the layout list with its
// folders, portraits, look-ups, prices and checksums.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/cCastleComponentDatabase.h"
#include "core/ByteStream.h"
#include "core/NameHash.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "maps/cKingdomMap.h"
#include "shell/ShellFixture.h"

namespace
{
using Piece = cCastleLayoutPiece;
// Raw angles with a full turn of 0x10000. A half turn is also what an empty cell of a layout
// carries.
constexpr int32_t kQuarter = 0x4000, kHalf = 0x8000;
// The checksum of the 3000 bytes (i * 7 + 3) of the checksum test.
constexpr uint32_t kCastleSumOf3000 = 0xD0EA40C6u;

// Tabs go between the cells and not after the last one, so the number of columns in a row is
// exactly the number of cells given.
std::string Row(const std::vector<std::string>& cells)
{
    std::string row;
    for (size_t i = 0; i < cells.size(); ++i)
        row += (i ? "\t" : "") + cells[i];
    return row + "\r\n";
}

// name, kind, footprint a and b, price, points
std::string TypeRow(const std::string& name, const std::string& kind, int a, int b, int price, int points)
{
    // The fixed cells fill columns 4 to 8, which puts price and points in columns 9 and 10. The
    // row stops there; the columns from 11 on are left out.
    return Row({name, kind, std::to_string(a), std::to_string(b), "0", name + ".gr2", "0", "0", "0",
                std::to_string(price), std::to_string(points)});
}

// The small table that most tests here run on. SmStoneWallSingle and Cauldron_Main are in it as
// the names that old files' SmStoneWall and Cauldron_Small turn into, and the four weapon rows
// supply the prices for the weapon flags of a piece.
const std::string kTypes = TypeRow("Wall_Stone", "WALL", 1, 1, 10, 2) + TypeRow("Tower_Stone", "TOWER", 2, 2, 40, 8) +
                           TypeRow("Keep_Stone", "KEEP", 4, 4, 500, 100) + TypeRow("Gate_Stone", "GATE", 3, 2, 60, 12) +
                           TypeRow("SmStoneWallSingle", "WALL", 1, 1, 5, 1) + TypeRow("Ballista", "OTHER", 1, 1, 30, 6) +
                           TypeRow("Catapult", "OTHER", 1, 1, 60, 12) + TypeRow("Mangonel", "OTHER", 1, 1, 45, 9) +
                           TypeRow("Cauldron_Main", "OTHER", 1, 1, 20, 4);

// One piece of a fixture file.
struct FilePiece
{
    int32_t x, y, kind;
    uint32_t flags;
    int32_t rotation;  // raw, or a direction before version 5
    std::string name;
    // These two bytes are in the file from version 8 on; older files load with both at 0.
    uint8_t battleFlags, secondByte;
};

// The trailer and header fields of a fixture file.
struct FileFields
{
    uint8_t flatten = 0;
    int32_t userMade = 1;
    // Differs from the 1 a layout has by default, so a test can tell whether the byte was taken
    // from the file.
    uint8_t reserved = 7;
    uint8_t hasKeep = 1;
    int32_t keepX = 3, keepY = 4;
    int32_t moatKind = 2;
    uint8_t moatClosed = 1;
    int32_t variance = 5, position = 3;
};

// A layout file of the version as the game's writers of that version laid it
// out; before version 12 the file holds 4096 records (the given pieces first,
// then empty cells).
constexpr int32_t kCountOfPieces = INT32_MAX;  // the count field holds the number of pieces given

std::vector<uint8_t> CastleFile(int32_t v, const std::vector<FilePiece>& pieces, const FileFields& f = {},
                                int32_t count = kCountOfPieces)
{
    // Written field by field with the versions spelled out here, independently of the layout's own
    // writer, so an error in that writer cannot hide itself.
    cByteWriter out;
    out.WriteS32(v);
    if (v >= 19)
        out.WriteU8(f.flatten);
    if (v >= 16)
    {
        out.WriteS32(f.userMade);
        out.WriteU8(f.reserved);
    }
    // Six numbers that just these two versions have. They must be read past, or everything after
    // them shifts by 24 bytes.
    if (v == 15 || v == 16)
        for (int i = 0; i < 6; ++i)
            out.WriteS32(99);
    // The count can be made to disagree with the records, which the tests of bad files use. Before
    // version 12 it holds the number of pieces given although 4096 records follow, so a reader
    // must not go by it there.
    out.WriteS32(count != kCountOfPieces ? count : int32_t(pieces.size()));
    std::vector<FilePiece> all = pieces;
    // The filler records have kind -1 and no name. From version 12 on the loop ends at once, as
    // those files hold just the pieces given.
    for (int32_t cell = 0; v < 12 && cell < 4096; ++cell)
        if (std::none_of(pieces.begin(), pieces.end(), [&](const FilePiece& p) { return p.x + 64 * p.y == cell; }))
            all.push_back({cell % 64, cell / 64, -1, 0, 0, "", 0, 0});
    for (const FilePiece& p : all)
    {
        // The cell is calculated unsigned, so the test pieces with y = -1 or y = 0x7FFFFFFF wrap
        // round instead of overflowing a signed number.
        if (v >= 12)
            out.WriteU32(uint32_t(p.x) + 64u * uint32_t(p.y));
        out.WriteS32(p.x);
        out.WriteS32(p.y);
        out.WriteS32(p.kind);
        out.WriteU32(p.flags);
        if (v < 11)
            out.WriteS32(0);
        out.WriteS32(p.rotation);
        // Newer names are a length byte and the characters without a final zero. Older ones fill a
        // fixed field of 100 bytes, where copying at most 99 leaves a zero at the end.
        if (v >= 16)
        {
            out.WriteU8(uint8_t(p.name.size()));
            out.WriteBytes(p.name.data(), p.name.size());
        }
        else
        {
            char field[100] = {};
            p.name.copy(field, 99);
            out.WriteBytes(field, 100);
        }
        if (v < 11)
            out.WriteS32(0);
        // Together with the fields above and before the rotation, versions 7 to 10 carry three
        // unused numbers in each record, versions below 7 two and version 11 none.
        if (v >= 7 && v <= 10)
            out.WriteS32(0);
        if (v >= 8)
        {
            out.WriteU8(p.battleFlags);
            out.WriteU8(p.secondByte);
        }
    }
    // The trailer grows with the version: moat kind from 9, moat closed from 10, variance from 13,
    // position from 14. Cutting bytes off the end of a file of version 21 therefore hits the
    // position first.
    out.WriteU8(f.hasKeep);
    out.WriteS32(f.keepX);
    out.WriteS32(f.keepY);
    if (v >= 9)
        out.WriteS32(f.moatKind);
    if (v >= 10)
        out.WriteU8(f.moatClosed);
    if (v >= 13)
        out.WriteS32(f.variance);
    if (v >= 14)
        out.WriteS32(f.position);
    return out.Take();
}

// Runs on the shell fixture with the game's component table swapped for the small one above. The
// layout list is a single global object, so it is emptied before and after each test.
class CastleLayoutTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Moved aside rather than copied, so the same table comes back in TearDown.
        m_pSavedTypes = std::move(gGame.m_pCastleComponents);
        gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
        ASSERT_TRUE(gGame.m_pCastleComponents->LoadText(reinterpret_cast<const uint8_t*>(kTypes.data()), kTypes.size()));
        cCastleLayoutList::Get().Clear();
    }
    void TearDown() override
    {
        // The list's layouts point into the component table, so they go before the table does.
        cCastleLayoutList::Get().Clear();
        gGame.m_pCastleComponents = std::move(m_pSavedTypes);
        ShellTest::TearDown();
    }

    static const cCastleComponentType* Type(const char* name) { return gGame.m_pCastleComponents->FindComponent(name); }
    // Returns nothing because ASSERT_TRUE needs a void function. A failure ends just this helper,
    // not the test that called it.
    static void Put(const std::u16string& path, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(cFileSystem::WriteWholeFile(path, bytes.data(), bytes.size()));
    }
    // Uses EXPECT since it has a value to return; if the read fails, the caller gets the bytes as
    // they were left.
    static std::vector<uint8_t> Read(const std::u16string& path)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(cFileSystem::ReadWholeFile(path, bytes));
        return bytes;
    }

    std::unique_ptr<cCastleComponentDatabase> m_pSavedTypes;
};
}  // namespace

// ---- the component table ---------------------------------------------------------------

TEST_F(CastleLayoutTest, EveryColumnOfAComponentRow)
{
    // A table of its own, loaded from rows that are full, short, of unknown kind and with a
    // repeated name. The numbers in the first row nearly all differ, so two columns taken for each
    // other would show.
    cCastleComponentDatabase db;
    const std::string text = Row({"GreatTower", "tower", "3", "2", "17", "Models\\Tower.gr2", "1", "2", "9", "150", "30",
                                  "11", "12", "13", "14", "15", "16", "1", "ignored"}) +
                             Row({"Hall", "Custom"}) + Row({"Shed", "Barn", "", "x"}) + Row({"SmStoneWall"}) +
                             Row({"smstonewall", "KEEP"});
    ASSERT_TRUE(db.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    const cCastleComponentType* t = db.FindComponent("greattower");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_Name, "GreatTower");
    EXPECT_EQ(t->m_iNameHash, HashName8("GreatTower"));
    EXPECT_EQ(t->m_iKind, cCastleComponentType::KIND_TOWER);
    EXPECT_EQ(t->m_iFootprintA, 3);
    EXPECT_EQ(t->m_iFootprintB, 2);
    EXPECT_EQ(t->m_iColumn4, 17);
    EXPECT_EQ(t->m_ModelName, u"Models\\Tower.gr2");
    // Column 6 and column 17 hold "1" and set their flags, while column 7 holds "2".
    EXPECT_EQ(t->m_uFlags, cCastleComponentType::FLAG_COLUMN6 | cCastleComponentType::FLAG_COLUMN17);  // "2" clears
    EXPECT_EQ(t->m_iHeightOffset, 9);
    EXPECT_EQ(t->m_iPrice, 150);
    EXPECT_EQ(t->m_iConstructionPoints, 30);
    EXPECT_EQ(t->m_iColumns11To14[0], 11);
    EXPECT_EQ(t->m_iColumns11To14[3], 14);
    EXPECT_EQ(t->m_iColumn15, 15);
    EXPECT_EQ(t->m_iColumn16, 16);
    // Loading the table reads just the model's name; the model itself is not loaded with it.
    EXPECT_EQ(t->m_pLoadedModel, nullptr);

    const struct
    {
        const char* name;
        int32_t kind;
        // "Barn" is no known kind and falls back to a wall, as an empty or unreadable number does
        // not reject the row either. "Custom" and "tower" show that the kind is read without
        // regard to case.
        bool stone;
    } kCases[] = {{"Hall", cCastleComponentType::KIND_CUSTOM, false},
                  {"Shed", cCastleComponentType::KIND_WALL, false},
                  // the first row of a name keeps it; "Stone" is matched with its case
                  {"SMSTONEWALL", cCastleComponentType::KIND_WALL, true}};
    for (const auto& c : kCases)
    {
        const cCastleComponentType* found = db.FindComponent(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->m_iKind, c.kind) << c.name;
        EXPECT_EQ(found->IsStone(), c.stone) << c.name;
    }
    EXPECT_FALSE(db.GetTypes().back()->IsStone());  // "smstonewall"
    // The repeated name still counts as a row, so five rows give five types, but the look-up leads
    // to the earlier one: a wall, where the later row says KEEP.
    EXPECT_EQ(db.GetCount(), 5);
    EXPECT_EQ(db.FindComponent(nullptr), nullptr);
    EXPECT_EQ(db.FindComponent("Nothing"), nullptr);
}

// Just the exact raw values 0 and 0x8000 put B first. Any other angle gives A first, even raw 1,
// which is next to no turn, and 0x10000, a full turn that is not brought back to 0.
TEST_F(CastleLayoutTest, AFootprintTurnsWithItsRotation)
{
    cCastleComponentType type;
    type.m_iFootprintA = 3;
    type.m_iFootprintB = 1;
    const struct
    {
        int32_t rotation, first, second;
    } kCases[] = {{0, 1, 3}, {kHalf, 1, 3}, {kQuarter, 3, 1}, {3 * kQuarter, 3, 1}, {0x10000, 3, 1}, {1, 3, 1}};
    for (const auto& c : kCases)
    {
        int32_t first = 0, second = 0;
        type.GetFootprint(cFixed::FromRaw(c.rotation), first, second);
        EXPECT_EQ(first, c.first) << c.rotation;
        EXPECT_EQ(second, c.second) << c.rotation;
    }
}

// The text is looked up under T_MOUSEHELP_ and the name with blanks turned into underscores. A
// name starting with bl_ comes back unchanged, and one without a text gives an empty string.
TEST_F(CastleLayoutTest, TheMouseHelpOfAComponentName)
{
    InstallTexts({{u"T_MOUSEHELP_Great_Tower", u"A tall tower"}});
    std::vector<std::string> errors;
    // Collects the interpreter's error messages, so that a missing or wrong argument can be
    // checked by the number of errors as well as by the empty stack.
    Interp()->m_ErrorOutputHook = [&](const char16_t* pText) {
        errors.push_back(U16ToUtf8(pText));
        return 1;
    };
    const struct
    {
        const char* text;
        const char* stack;
        size_t errors;
    } kCases[] = {
        {"\"Great Tower\" getcastlecomponentmousehelp", "\"A tall tower\"", 0},
        {"\"bl_Thing one\" getcastlecomponentmousehelp", "\"bl_Thing one\"", 0},
        {"\"Unknown\" getcastlecomponentmousehelp", "\"\"", 0},
        {"getcastlecomponentmousehelp", "", 1},
        {"5 getcastlecomponentmousehelp", "", 1},
    };
    for (const auto& c : kCases)
    {
        errors.clear();
        EXPECT_EQ(StackAfter(c.text), c.stack) << c.text;
        EXPECT_EQ(errors.size(), c.errors) << c.text;
    }
}

// ---- the layout file -------------------------------------------------------------------

TEST_F(CastleLayoutTest, FilesOfEveryVersionRead)
{
    // One pair of pieces is written in five versions, and each row says what is left after
    // reading. Fields that a version does not have, or whose value is not kept for it, come out as
    // defaults: the moat kind 2 of the fixture survives in version 21 alone.
    const struct
    {
        int32_t version;
        size_t count;           // pieces stored
        int32_t rotation[2];    // of the two pieces
        // Old names are replaced for old versions. SmStoneWall becomes SmStoneWallSingle in
        // version 4 but is unknown in 11, and Cauldron_Small becomes Cauldron_Main up to 19 but is
        // unknown in 21. An unknown name leaves an empty name and kind -1.
        const char* names[2];   // their component names after the look-up
        int32_t kinds[2];
        uint8_t battleFlags;    // of the first piece
        uint8_t flatten;
        int32_t userMade, moatKind, variance, position;
    } kCases[] = {
        {4, 4096, {kHalf, kQuarter}, {"SmStoneWallSingle", "Cauldron_Main"}, {0, 5}, 0, 1, 0, 0, 0, 0},
        {11, 4096, {0x2000, kQuarter}, {"", "Cauldron_Main"}, {-1, 5}, 9, 1, 0, 0, 0, 0},
        {18, 2, {0x2000, kQuarter}, {"", "Cauldron_Main"}, {-1, 5}, 9, 1, 1, 0, 5, 3},
        {19, 2, {0x2000, kQuarter}, {"", "Cauldron_Main"}, {-1, 5}, 9, 0, 1, 0, 5, 3},
        {21, 2, {0x2000, kQuarter}, {"", ""}, {-1, -1}, 9, 0, 1, 2, 5, 3},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.version);
        // The oldest files store a direction from 0 to 3 in place of an angle, so these pieces get
        // 3 and 0, which must turn into a half and a quarter turn.
        const bool old = c.version <= 4;
        const std::vector<FilePiece> pieces = {
            {5, 1, 0, 0x11, old ? 3 : 0x2000, "SmStoneWall", 9, 4},
            {2, 0, 5, 0x1008, old ? 0 : kQuarter, "Cauldron_Small", 9, 4},
        };
        cDatabaseCastleLayout layout;
        const std::vector<uint8_t> bytes = CastleFile(c.version, pieces);
        ASSERT_TRUE(layout.LoadFromBytes(bytes.data(), bytes.size()));
        // Version 4 and 11 files give 4096 pieces, since their empty cells are stored as well;
        // later ones give the two in the file.
        ASSERT_EQ(size_t(layout.GetPieceCount()), c.count);
        // Stored by their own cells: (2, 0) before (5, 1).
        const Piece* wall = layout.GetPiece(5 + 64);
        const Piece* cauldron = layout.GetPiece(2);
        ASSERT_NE(wall, nullptr);
        ASSERT_NE(cauldron, nullptr);
        EXPECT_EQ(wall->m_Rotation.raw, c.rotation[0]);
        EXPECT_EQ(cauldron->m_Rotation.raw, c.rotation[1]);
        EXPECT_STREQ(wall->GetComponentName(), c.names[0]);
        EXPECT_STREQ(cauldron->GetComponentName(), c.names[1]);
        EXPECT_EQ(wall->m_iKind, c.kinds[0]);
        EXPECT_EQ(cauldron->m_iKind, c.kinds[1]);
        EXPECT_EQ(wall->m_uFlags, 0x11u);  // an unknown name keeps the flags
        EXPECT_EQ(wall->m_BattleFlags, c.battleFlags);
        EXPECT_EQ(wall->m_SecondByte, c.battleFlags ? 4 : 0);
        EXPECT_EQ(layout.m_bFlatten, c.flatten);
        EXPECT_EQ(layout.m_iUserMade, c.userMade);
        // The byte is in the file from version 16 on; 18 is simply the first version tested here
        // that has it.
        EXPECT_EQ(layout.m_Reserved, c.version >= 18 ? 7 : 1);
        EXPECT_EQ(layout.m_iMoatKind, c.moatKind);
        // The closed flag is 1 in the fixture, yet it counts just where the moat kind was kept.
        EXPECT_EQ(layout.m_bMoatClosed, c.moatKind ? 1 : 0);
        EXPECT_EQ(layout.m_iCulturalVariance, c.variance);
        EXPECT_EQ(layout.m_iCastlePosition, c.position);
        EXPECT_EQ(layout.m_bHasKeep, 1);
        EXPECT_EQ(layout.m_iKeepX, 3);
        EXPECT_EQ(layout.m_iKeepY, 4);
        // The last cell exists as a piece if the file listed all cells, and is null in a layout
        // read from a short file.
        EXPECT_EQ(layout.GetPiece(4095) != nullptr, c.count == 4096);
    }
}

// Direction 0 is a quarter turn, 1 none, 2 three quarters and 3 a half. The order is not a plain
// multiple, and values outside 0 to 3 become no turn.
TEST_F(CastleLayoutTest, DirectionsOfTheOldestFilesBecomeTurns)
{
    const int32_t kTurns[] = {kQuarter, 0, 3 * kQuarter, kHalf, 0, 0};  // directions 0..3, then 4 and -1
    const int32_t kDirections[] = {0, 1, 2, 3, 4, -1};
    for (size_t i = 0; i < 6; ++i)
    {
        cDatabaseCastleLayout layout;
        const std::vector<uint8_t> bytes = CastleFile(3, {{0, 0, 0, 0, kDirections[i], "Wall_Stone", 0, 0}});
        ASSERT_TRUE(layout.LoadFromBytes(bytes.data(), bytes.size()));
        EXPECT_EQ(layout.GetPiece(0)->m_Rotation.raw, kTurns[i]) << kDirections[i];
    }
}

// The pieces are given in the order of their cells, 0, 69, 650 and 4095, because a layout keeps
// them sorted and writes them that way; another order could not come back byte for byte. Cells
// without a component are written too when they carry moat or dirt.
TEST_F(CastleLayoutTest, AWrittenLayoutReadsBackByteForByte)
{
    const std::vector<uint8_t> bytes = CastleFile(
        21,
        {{0, 0, -1, Piece::FLAG_MOAT, 0, "", 0, 0},
         {5, 1, 0, Piece::FLAG_OCCUPIED | Piece::FLAG_CAULDRON, kQuarter, "Wall_Stone", 3, 200},
         {10, 10, 3, Piece::FLAG_OCCUPIED, kHalf, "Keep_Stone", 0x80, 1},
         {63, 63, -1, Piece::FLAG_DIRT, kHalf, "", 0, 0}},
        FileFields{1, 1, 1, 1, 10, 10, 1, 0, 2, 4});
    Put(u"User Defined Castles\\In.cas", bytes);
    cDatabaseCastleLayout layout;
    ASSERT_TRUE(layout.Load(u"User Defined Castles\\In.cas"));
    cByteWriter out;
    layout.WriteTo(out);
    EXPECT_EQ(out.Buffer(), bytes);
    ASSERT_TRUE(layout.Save(u"User Defined Castles\\Out.cas"));
    EXPECT_EQ(Read(u"User Defined Castles\\Out.cas"), bytes);
    // A save that succeeds must not put up a dialog.
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);

    // The editor's layout of the same file writes the same bytes, and marks a
    // file of the game's folder as user-made when it saves it.
    cEditorCastleLayout editor;
    ASSERT_TRUE(editor.Load(u"User Defined Castles\\In.cas"));
    // The file has 4 pieces, but the editor's layout always has all 4096 cells; those not in the
    // file are empty ones, which writing leaves out again.
    EXPECT_EQ(editor.GetPieceCount(), 4096);
    // Cleared by hand so the save has something to set: the bytes match the input just if the mark
    // is 1 again by the time they are written.
    editor.m_iUserMade = 0;
    ASSERT_TRUE(editor.Save(u"User Defined Castles\\Editor.cas"));
    EXPECT_EQ(Read(u"User Defined Castles\\Editor.cas"), bytes);
    EXPECT_EQ(editor.m_iUserMade, 1);

    // A cell that is only occupied or ringed is not written.
    editor.GetPiece(7)->m_uFlags = Piece::FLAG_OCCUPIED | Piece::FLAG_INNER_RING | Piece::FLAG_OUTER_RING;
    cByteWriter again;
    editor.WriteTo(again);
    EXPECT_EQ(again.Buffer(), bytes);
}

// Three checks in their order: a keep, then a usable file name, then the writing itself. A path of
// just the extension has no name, and with the keep missing as well the keep's message is the one
// shown.
TEST_F(CastleLayoutTest, SavingIsRefusedWithItsMessage)
{
    // A plain file where the third case needs a folder, so writing Taken\A.cas cannot succeed.
    Put(u"User Defined Castles\\Taken", {1});
    const struct
    {
        bool keep;
        const char16_t* path;
        const char16_t* message;
    } kCases[] = {
        {false, u"User Defined Castles\\.cas", u"T_Castle_Must_Have_Keep"},  // the keep is checked first
        {true, u"User Defined Castles\\.cas", u"T_Enter_Valid_Castle_Filename"},
        {true, u"User Defined Castles\\Taken\\A.cas", u"T_Cannot_Save_Castle"},
    };
    for (const auto& c : kCases)
    {
        // Each case must find exactly one dialog, so those of the case before are dropped.
        g_DialogCallQueue.Clear();
        cEditorCastleLayout layout;
        // Cell 65 is (1, 1). Setting a piece of kind 3 is what records the keep that Save looks
        // for.
        if (c.keep)
            layout.SetPiece(65, 3, 0, cFixed(), Type("Keep_Stone"), 0, 0);
        EXPECT_FALSE(layout.Save(c.path));
        ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
        EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_OK_DIALOG);
        EXPECT_EQ(g_DialogCallQueue.At(0)->m_Args[0].m_Text, c.message);
        // A refused save must not leave the layout marked as user-made.
        EXPECT_EQ(layout.m_iUserMade, 0);
    }
    EXPECT_FALSE(cFileSystem::Exists(u"User Defined Castles\\.cas"));
    g_DialogCallQueue.Clear();
}

// Loading a bad file must fail and also empty the layout, so no half-read castle is left. A file
// that cannot be opened is the exception, as nothing has been touched by then.
TEST_F(CastleLayoutTest, BadFilesFailTheLoadAndLeaveTheLayoutEmpty)
{
    const std::vector<FilePiece> one = {{1, 1, 0, 0, 0, "Wall_Stone", 0, 0}};
    const std::vector<uint8_t> good = CastleFile(21, one);
    const std::vector<uint8_t> old = CastleFile(11, one);
    std::vector<uint8_t> longName = good;
    // In version 21 the header takes 4 + 1 + 4 + 1 + 4 = 14 bytes, and the six numbers before the
    // name take 24, so this is the length byte of the first name. Only 34 bytes follow it, far
    // fewer than 200.
    longName[14 + 24] = 200;  // the name length: beyond the bytes left
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } kCases[] = {
        {"version 0", CastleFile(0, one)},
        {"version 22", CastleFile(22, one)},
        {"count above 4096", CastleFile(21, one, {}, 4097)},
        {"count beyond the bytes", CastleFile(21, one, {}, 1000)},
        {"negative count", CastleFile(21, one, {}, -5)},
        {"x off the square", CastleFile(21, {{64, 0, 0, 0, 0, "Wall_Stone", 0, 0}})},
        {"y off the square", CastleFile(21, {{0, -1, 0, 0, 0, "Wall_Stone", 0, 0}})},
        {"a huge y", CastleFile(18, {{0, 0x7FFFFFFF, 0, 0, 0, "", 0, 0}})},
        {"a name beyond the bytes", longName},
        {"a short trailer", std::vector<uint8_t>(good.begin(), good.end() - 4)},
        {"an old file short of 4096 cells", std::vector<uint8_t>(old.begin(), old.begin() + 3000)},
        {"empty", {}},
    };
    for (const auto& c : kCases)
    {
        cDatabaseCastleLayout layout;
        // Gives the layout a piece and a keep beforehand, so the checks below see whether the
        // failed load really cleared them.
        layout.StorePiece(Piece{});
        layout.m_bHasKeep = 1;
        EXPECT_FALSE(layout.LoadFromBytes(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(layout.GetPieceCount(), 0) << c.what;
        EXPECT_EQ(layout.m_bHasKeep, 0) << c.what;
    }
    // A file that cannot be opened changes nothing; one larger than any layout
    // is not read.
    cDatabaseCastleLayout layout;
    layout.StorePiece(Piece{});
    EXPECT_FALSE(layout.Load(u"Castles\\Missing.cas"));
    // The piece stored above is still there after the missing file.
    EXPECT_EQ(layout.GetPieceCount(), 1);
    std::vector<uint8_t> huge = good;
    // One byte over the limit, with a good start: the size alone has to refuse it. Unlike the
    // missing file, this one does empty the layout.
    huge.resize(cCastleLayout::kMaxFileBytes + 1);
    Put(u"Castles\\Huge.cas", huge);
    EXPECT_FALSE(layout.Load(u"Castles\\Huge.cas"));
    EXPECT_EQ(layout.GetPieceCount(), 0);
    // The list still takes in a file it could not read, as an entry with no pieces but with the
    // checksum of the file, so the entry is not mistaken for a missing file, whose checksum is 0.
    const cCastleLayoutEntry* entry = cCastleLayoutList::Get().LoadEntry(u"Huge.cas", false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_pLayout->GetPieceCount(), 0);
    EXPECT_EQ(entry->m_iChecksum, ComputeCastleFileChecksum(u"Castles\\Huge.cas"));
    EXPECT_NE(entry->m_iChecksum, 0);
}

// No pieces is a valid content for a file, so the load succeeds; it is saving that is refused, for
// want of a keep.
TEST_F(CastleLayoutTest, AnEmptyLayoutLoadsAndIsNotSaved)
{
    cDatabaseCastleLayout layout;
    const std::vector<uint8_t> bytes = CastleFile(21, {}, FileFields{1, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(layout.LoadFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(layout.GetPieceCount(), 0);
    EXPECT_EQ(layout.GetPiece(0), nullptr);
    int32_t min[2], max[2];
    layout.GetBounds(min, max);
    // With nothing occupied the bounds come out turned round, the minimum at 64 and the maximum at
    // 0. A caller can tell an empty layout by the minimum lying above the maximum.
    EXPECT_EQ(min[0], 64);
    EXPECT_EQ(min[1], 64);
    EXPECT_EQ(max[0], 0);
    EXPECT_EQ(max[1], 0);
    EXPECT_FALSE(layout.Save(u"User Defined Castles\\Empty.cas"));
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_Args[0].m_Text, u"T_Castle_Must_Have_Keep");
    g_DialogCallQueue.Clear();
}

// ---- pieces of a layout ----------------------------------------------------------------

TEST_F(CastleLayoutTest, PiecesAreSetClearedAndFound)
{
    // The two kinds of layout side by side: the editor's has a piece for each cell from the start
    // and changes them in place, while one read from a file holds just what was stored and answers
    // null for other cells.
    cEditorCastleLayout editor;
    ASSERT_EQ(editor.GetPieceCount(), 4096);
    const Piece* last = editor.GetPiece(4095);
    EXPECT_EQ(last->m_iX, 63);
    EXPECT_EQ(last->m_iY, 63);
    EXPECT_EQ(last->m_iKind, -1);
    // An empty cell is not all zeros: its kind is -1 and it is turned by a half.
    EXPECT_EQ(last->m_Rotation.raw, kHalf);
    EXPECT_EQ(editor.GetPiece(4096), nullptr);
    // An index past the last cell is refused with null rather than written.
    EXPECT_EQ(editor.SetPiece(4096, 3, 0, cFixed(), nullptr, 0, 0), nullptr);
    EXPECT_EQ(editor.m_bFlatten, 1);
    EXPECT_EQ(editor.m_Reserved, 1);

    // Cell 5 + 64 * 7 = 453 gives back x = 5 and y = 7. Kind 3 also sets the layout's keep flag
    // and keep position.
    Piece* keep = editor.SetPiece(5 + 64 * 7, 3, 0x41, cFixed::FromRaw(kQuarter), Type("Keep_Stone"), 2, 3);
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->m_iX, 5);
    EXPECT_EQ(keep->m_iY, 7);
    EXPECT_EQ(editor.m_bHasKeep, 1);
    EXPECT_EQ(editor.m_iKeepX, 5);
    EXPECT_EQ(editor.m_iKeepY, 7);
    editor.SetPiece(0, 0, 0, cFixed(), Type("Wall_Stone"), 0, 0);
    editor.ClearPieceAt(0);
    EXPECT_EQ(editor.m_bHasKeep, 1);  // a wall was cleared
    // Clearing the keep's own cell takes back the keep flag and position. The pointer got above
    // stays good, since the cell is emptied and not removed.
    editor.ClearPieceAt(5 + 64 * 7);
    EXPECT_EQ(editor.m_bHasKeep, 0);
    EXPECT_EQ(editor.m_iKeepX, 0);
    EXPECT_EQ(keep->m_iKind, -1);
    EXPECT_EQ(keep->m_uFlags, 0u);
    EXPECT_EQ(keep->m_Rotation.raw, kHalf);
    EXPECT_EQ(keep->m_pComponentType, nullptr);

    // A file's layout: sorted by cell, a second piece of a cell goes in front.
    cDatabaseCastleLayout db;
    // Stored out of order and with cell 4 twice. The battle flags carry the number of pieces
    // stored so far, so the second piece of cell 4 has 4 and can be told from the first, which has
    // 1.
    for (int32_t cell : {300, 4, 4095, 64, 4})
    {
        Piece p;
        p.m_iX = cell % 64;
        p.m_iY = cell / 64;
        p.m_BattleFlags = uint8_t(db.GetPieceCount());
        db.StorePiece(p);
    }
    std::vector<int32_t> cells;
    for (const Piece& p : db.GetPieces())
        cells.push_back(p.GetCellIndex());
    EXPECT_EQ(cells, (std::vector<int32_t>{4, 4, 64, 300, 4095}));
    EXPECT_EQ(db.GetPieces()[0].m_BattleFlags, 4);
    // Gives -1 for a missing piece, so a failed look-up is reported instead of reading through
    // null.
    for (int32_t cell : {4, 64, 300, 4095})
        EXPECT_EQ(db.GetPiece(cell) ? db.GetPiece(cell)->GetCellIndex() : -1, cell);
    // Gaps before, beside and between the stored cells, and indices on both sides of the square:
    // the search must not settle for the nearest piece.
    for (int32_t cell : {0, 5, 299, 4094, -1, 4096})
        EXPECT_EQ(db.GetPiece(cell), nullptr) << cell;
}

// The bounds go over occupied cells, each side on its own: (10, 20), (30, 12) and (12, 40) give 10
// to 30 and 12 to 40. With a moat they widen by 8 cells on each side.
TEST_F(CastleLayoutTest, BoundsAndTheGateBeforeTheMoat)
{
    cEditorCastleLayout editor;
    for (int32_t cell : {10 + 64 * 20, 30 + 64 * 12, 12 + 64 * 40})
        editor.GetPiece(cell)->m_uFlags |= Piece::FLAG_OCCUPIED;
    int32_t min[2], max[2];
    editor.GetBounds(min, max);
    EXPECT_EQ(std::vector<int32_t>({min[0], min[1], max[0], max[1]}), std::vector<int32_t>({10, 12, 30, 40}));
    editor.m_iMoatKind = 2;
    editor.GetBounds(min, max);
    EXPECT_EQ(std::vector<int32_t>({min[0], min[1], max[0], max[1]}), std::vector<int32_t>({2, 4, 38, 48}));

    const struct
    {
        // The cell asked for moat lies before the gate at (20, 20): 5 ahead and 2 across at 0 and
        // a quarter turn, but 2 back and 2 across at the other two, as the position is the
        // footprint's first cell. An angle that is no quarter asks the gate's own cell.
        int32_t rotation, frontX, frontY;
    } kCases[] = {{0, 25, 22}, {kQuarter, 22, 25}, {kHalf, 18, 22}, {3 * kQuarter, 22, 18}, {0x1000, 20, 20}};
    for (const auto& c : kCases)
    {
        cEditorCastleLayout layout;
        Piece gate;
        gate.m_iX = gate.m_iY = 20;
        gate.m_Rotation = cFixed::FromRaw(c.rotation);
        layout.GetPiece(c.frontX + 64 * c.frontY)->m_uFlags |= Piece::FLAG_MOAT;
        // The cell is already marked here, yet the answer is no: the layout's moat kind comes
        // first.
        EXPECT_FALSE(layout.GateFacesMoat(gate)) << "no moat";
        layout.m_iMoatKind = 1;
        EXPECT_TRUE(layout.GateFacesMoat(gate)) << c.rotation;
        layout.GetPiece(c.frontX + 64 * c.frontY)->m_uFlags = 0;
        EXPECT_FALSE(layout.GateFacesMoat(gate)) << c.rotation;
    }
    Piece edge;
    // The front would be x = 62 + 5 = 67. Taken as a cell index that would run on into the next
    // row, so the coordinate itself has to be checked.
    edge.m_iX = 62;
    edge.m_Rotation = cFixed::FromRaw(0);
    editor.m_iMoatKind = 1;
    EXPECT_FALSE(editor.GateFacesMoat(edge));  // the cell in front is off the square
}

// ---- the layout list -------------------------------------------------------------------

TEST_F(CastleLayoutTest, TheListReadsBothFoldersAndRefusesAnEditorLayoutInTheGamesOwn)
{
    // Sets up both folders with the same name in each, a user-made layout in the game's folder, an
    // old file, portraits and a file that is no layout, then checks what LoadAll makes of them and
    // every way to look an entry up.
    InstallTexts({{u"T_Castle_Keep", u"The Keep"}});
    // User-made is 0, as the game's own folder asks of a version 21 file.
    const FileFields game{1, 0, 1, 1, 3, 4, 0, 0, 0, 0};
    const std::vector<FilePiece> keep = {{3, 4, 3, Piece::FLAG_OCCUPIED, 0, "Keep_Stone", 0, 0}};
    Put(u"Castles\\Castle_Keep.cas", CastleFile(21, keep, game));
    Put(u"Castles\\Copied.cas", CastleFile(21, keep));  // user-made: refused here
    Put(u"Castles\\Old.cas", CastleFile(17, keep));     // user-made before version 18 counts as not
    Put(u"Castles\\Portraits\\Castle_Keep.jpg", {0xFF, 0xD8});
    Put(u"User Defined Castles\\Mine.cas", CastleFile(21, keep));
    Put(u"User Defined Castles\\Castle_Keep.cas", CastleFile(21, keep));
    // The user's portraits keep the .cas in their names, Mine.cas.jpg, while the game's leave it
    // out, Castle_Keep.jpg.
    Put(u"User Defined Castles\\Portraits\\Mine.cas.jpg", {0xFF, 0xD8});
    Put(u"User Defined Castles\\Notes.txt", {1});

    cCastleLayoutList& list = cCastleLayoutList::Get();
    list.LoadAll();
    ASSERT_NE(list.GetDefaultPortrait(), nullptr);
    EXPECT_TRUE(cFileSystem::IsDirectory(u"User Defined Castles\\Portraits"));
    std::vector<std::u16string> names;
    for (const auto& e : list.GetEntries())
        names.push_back(e->m_FileName);
    // The game's folder comes first and each folder is in order of its names. Copied.cas and
    // Notes.txt are not there, and Castle_Keep.cas appears twice as the folders are kept apart.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Castle_Keep.cas", u"Old.cas", u"Castle_Keep.cas", u"Mine.cas"}));

    const cCastleLayoutEntry& game0 = *list.GetEntries()[0];
    EXPECT_FALSE(game0.m_bUserMade);
    // The folder is part of the hashed name, so the two files called Castle_Keep.cas get different
    // IDs.
    EXPECT_EQ(game0.m_iID, HashWideName(u"Castles\\Castle_Keep.cas"));
    EXPECT_NE(game0.m_pPortrait, nullptr);
    EXPECT_EQ(game0.m_pLayout->GetPieceCount(), 1);
    // The price and points of the one Keep_Stone in the file, taken from the component table.
    EXPECT_EQ(game0.m_iPrice, 500);
    EXPECT_EQ(game0.m_iConstructionPoints, 100);
    EXPECT_EQ(std::u16string(game0.GetDisplayName()), u"The Keep");
    EXPECT_EQ(std::u16string(list.GetEntries()[1]->GetDisplayName()), u"");  // no text for "T_Old"
    EXPECT_EQ(list.GetEntries()[1]->m_pPortrait, nullptr);

    const cCastleLayoutEntry& mine = *list.GetEntries()[3];
    EXPECT_TRUE(mine.m_bUserMade);
    EXPECT_EQ(mine.m_iID, HashWideName(u"User Defined Castles\\Mine.cas"));
    EXPECT_NE(mine.m_pPortrait, nullptr);
    // A user's layout shows its file name without the extension; a layout of the game shows the
    // text T_ plus that name, and nothing if there is no such text.
    EXPECT_EQ(std::u16string(mine.GetDisplayName()), u"Mine");

    // The game's layout of a name comes first.
    EXPECT_EQ(&list.FindByName(u"CASTLE_keep.cas"), &game0);
    EXPECT_EQ(&list.FindByID(mine.m_iID), &mine);
    EXPECT_EQ(list.FindByLayout(mine.m_pLayout.get()), &mine);
    EXPECT_EQ(list.FindByLayout(nullptr), nullptr);
    // Layouts are found by their address and not by their content, so a layout the list does not
    // own has no entry.
    cDatabaseCastleLayout stranger;
    EXPECT_EQ(list.FindByLayout(&stranger), nullptr);
    EXPECT_EQ(&list.FindByLayoutOrDefault(&stranger), &cCastleLayoutList::EmptyEntry());
    for (const char16_t* name : {u"", u"Copied.cas", u"Nothing.cas"})
        EXPECT_EQ(list.FindByName(name).m_pLayout, nullptr);
    // Look-ups by name and ID return a reference and so cannot give null; an entry without a
    // layout stands for not found.
    EXPECT_EQ(list.FindByID(12345).m_pLayout, nullptr);

    // Another machine's entry: the same name and checksum, with case.
    cCastleLayoutEntry other;
    other.m_FileName = u"Mine.cas";
    other.m_iChecksum = mine.m_iChecksum;
    EXPECT_TRUE(list.Contains(other));
    other.m_FileName = u"mine.cas";
    EXPECT_FALSE(list.Contains(other));
    other.m_FileName = u"Mine.cas";
    // One changed bit in the checksum is enough for the layout to count as a different one.
    other.m_iChecksum ^= 1;
    EXPECT_FALSE(list.Contains(other));
}

// A piece costs its component plus at most one weapon, chosen in a fixed order when several flags
// are set. The tower with catapult, ballista and cauldron pays for the ballista alone: 40 + 30 =
// 70.
TEST_F(CastleLayoutTest, PricesAndPointsSumTheComponentsAndOneWeaponAPiece)
{
    Put(u"Castles\\Priced.cas",
        CastleFile(21, {{0, 0, 0, 0, 0, "Wall_Stone", 0, 0},
                        {1, 0, 0, Piece::FLAG_CAULDRON, 0, "Wall_Stone", 0, 0},
                        // ballista first, then catapult, mangonel, cauldron
                        {2, 0, 1, Piece::FLAG_CATAPULT | Piece::FLAG_BALLISTA | Piece::FLAG_CAULDRON, 0, "Tower_Stone", 0, 0},
                        {4, 0, 1, Piece::FLAG_MANGONEL | Piece::FLAG_CAULDRON, 0, "Tower_Stone", 0, 0},
                        {6, 0, -1, Piece::FLAG_CATAPULT, 0, "", 0, 0},
                        {7, 0, 0, Piece::FLAG_BALLISTA, 0, "Unknown", 0, 0}}));
    const cCastleLayoutEntry* entry = cCastleLayoutList::Get().LoadEntry(u"Priced.cas", false);
    ASSERT_NE(entry, nullptr);
    // The sum is 10 + 30 + 70 + 85 + 60 + 30 = 285. The last two pieces have no known component
    // but still pay for their weapon.
    EXPECT_EQ(entry->m_iPrice, 10 + (10 + 20) + (40 + 30) + (40 + 45) + 60 + 30);
    // Weapons add nothing to the points: the two walls and two towers make 20, although the weapon
    // rows have points of their own.
    EXPECT_EQ(entry->m_iConstructionPoints, 2 + 2 + 8 + 8);
    EXPECT_EQ(entry->m_iChecksum, ComputeCastleFileChecksum(u"Castles\\Priced.cas"));

    // A layout without its file: an entry without pieces.
    const cCastleLayoutEntry* missing = cCastleLayoutList::Get().LoadEntry(u"Gone.cas", true);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->m_iChecksum, 0);
    EXPECT_EQ(missing->m_pLayout->GetPieceCount(), 0);
    EXPECT_EQ(missing->m_iPrice, 0);
    // The entry for the missing file is in the list as well as the priced one.
    EXPECT_EQ(cCastleLayoutList::Get().GetEntries().size(), 2u);
}

// A name must not lead out of the layout folders, so separators, a drive colon and two dots in a
// row are refused, even in a harmless name like a..cas.
TEST_F(CastleLayoutTest, LayoutNamesArePlainFileNames)
{
    // A real file one folder above Castles, so the refusal of ..\Secret.cas cannot come from the
    // file being absent.
    Put(u"Secret.cas", CastleFile(21, {{0, 0, 0, 0, 0, "Wall_Stone", 0, 0}}));
    for (const char16_t* name : {u"..\\Secret.cas", u"../Secret.cas", u"Sub\\A.cas", u"C:A.cas", u"..", u"", u"a..cas"})
        EXPECT_EQ(cCastleLayoutList::Get().LoadEntry(name, false), nullptr) << U16ToUtf8(name);
    EXPECT_EQ(cCastleLayoutList::Get().LoadEntry(std::u16string(260, u'a').c_str(), true), nullptr);
    // 255 + 4 = 259 characters is accepted, where 260 was refused above. The file does not exist,
    // but the name is valid, so there is an entry.
    EXPECT_NE(cCastleLayoutList::Get().LoadEntry(std::u16string(255, u'a').append(u".cas").c_str(), true), nullptr);
    // The refused names have left nothing in the list.
    EXPECT_EQ(cCastleLayoutList::Get().GetEntries().size(), 1u);
}

// The expected values are fixed numbers because checksums are compared with those of other
// machines; a changed formula would make equal layouts look different.
TEST_F(CastleLayoutTest, TheChecksumIsFixedAndSeesEveryBit)
{
    // 3000 bytes are two blocks of 1024 and one of 952, so the file is summed over full blocks and
    // a shorter last one.
    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    Put(u"Castles\\Sum.cas", bytes);
    const int32_t sum = ComputeCastleFileChecksum(u"Castles\\Sum.cas");
    // Blocks of 1024 bytes sum as the whole.
    EXPECT_EQ(sum, int32_t(ComputeCastleChecksum(bytes.data(), bytes.size())));
    EXPECT_EQ(uint32_t(sum), kCastleSumOf3000);
    // Lengths that are no multiple of four, whole and in 1024-byte blocks.
    EXPECT_EQ(ComputeCastleChecksum(bytes.data(), 2999), 0xDAF5B3F2u);
    // Five bytes are one group of four and a single one left over; 2999 leaves three over.
    EXPECT_EQ(ComputeCastleChecksum(bytes.data(), 5), 0xA9FC5582u);
    Put(u"Castles\\Sum2999.cas", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2999));
    EXPECT_EQ(uint32_t(ComputeCastleFileChecksum(u"Castles\\Sum2999.cas")), 0xDAF5B3F2u);
    EXPECT_EQ(ComputeCastleChecksum(nullptr, 0), 0u);
    const uint8_t zeros[4] = {};
    // Zero bytes also sum to 0, so a result of 0 does not by itself mean that the file is missing
    // or empty.
    EXPECT_EQ(ComputeCastleChecksum(zeros, 4), 0u);
    // Flips the lowest bit of the last byte, the place a sum that dropped its tail would overlook.
    bytes[2999] ^= 1;
    Put(u"Castles\\Sum.cas", bytes);
    EXPECT_NE(ComputeCastleFileChecksum(u"Castles\\Sum.cas"), sum);
    EXPECT_EQ(ComputeCastleFileChecksum(u"Castles\\None.cas"), 0);
}

// ---- the layouts that come with the game -----------------------------------------------

// The staged layouts, read with the staged component table and texts: each has
// its keep, every piece a component type, a price, its portrait and its name.
TEST_F(CastleLayoutTest, TheBundledLayoutsStandOnTheBundledComponents)
{
    // The one test that needs the staged game data in the build folder rather than files it writes
    // itself.
    const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
    cFileSystem::SetInstallFolder(stage.string());
    LoadTextLibraryFile(u"qarv3text.dll");
    // Takes the place of the fixture's small table and has to be loaded before LoadAll, as the
    // pieces get their component types while the layouts are read. TearDown puts the saved table
    // back as usual.
    gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
    ASSERT_TRUE(gGame.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName));
    // The weapon prices are looked up under these names, so a table without one of them would
    // price armed pieces wrongly.
    for (const char* weapon : {"Ballista", "Catapult", "Mangonel", "Cauldron_Main"})
        EXPECT_NE(Type(weapon), nullptr) << weapon;
    cCastleLayoutList& list = cCastleLayoutList::Get();
    list.LoadAll();
    const struct
    {
        const char16_t* file;
        const char16_t* name;
        const char* barracks;  // one barracks of the layout
    } kLayouts[] = {
        {u"Castle_Starter.cas", u"Starter Castle", "GarrisonBarracks_HeavyInfantry"},
        {u"Castle_Stone_S_1.cas", u"Small Stone Castle", "GarrisonBarracks_Crossbowmen"},
        {u"Castle_Wood_S_1.cas", u"Small Wooden Castle", "GarrisonBarracks_Bowmen"},
    };
    // The loop below indexes three entries in the order of their file names, so the number is
    // asserted first.
    ASSERT_EQ(list.GetEntries().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const cCastleLayoutEntry& e = *list.GetEntries()[i];
        SCOPED_TRACE(U16ToUtf8(e.m_FileName));
        EXPECT_EQ(e.m_FileName, kLayouts[i].file);
        EXPECT_EQ(std::u16string(e.GetDisplayName()), kLayouts[i].name);
        EXPECT_EQ(e.m_pLayout->m_iUserMade, 0);
        EXPECT_EQ(e.m_pLayout->m_bHasKeep, 1);
        // The keep position in the trailer has to agree with the pieces: the cell it names must
        // hold a piece of kind 3.
        EXPECT_EQ(e.m_pLayout->GetPiece(e.m_pLayout->m_iKeepX + 64 * e.m_pLayout->m_iKeepY)->m_iKind, 3);
        EXPECT_NE(e.m_pPortrait, nullptr);
        EXPECT_GT(e.m_iPrice, 0);
        EXPECT_GT(e.m_iConstructionPoints, 0);
        EXPECT_NE(e.m_iChecksum, 0);
        bool barracks = false;
        for (const Piece& p : e.m_pLayout->GetPieces())
        {
            // Cells with just ground or moat have no component, so they are left out of the check.
            if (p.m_iKind == -1)
                continue;
            // Null here means that the layout names a component the staged table does not have.
            ASSERT_NE(p.m_pComponentType, nullptr) << p.GetCellIndex();
            EXPECT_EQ(p.m_iKind, p.m_pComponentType->m_iKind);
            barracks = barracks || p.m_pComponentType->m_Name == kLayouts[i].barracks;
        }
        EXPECT_TRUE(barracks);
    }
    // A house of "Vael" starts with 1500 crowns: enough to rebuild a castle in
    // small stone, as the computer houses' castle shares ask.
    EXPECT_LE(list.FindByName(u"Castle_Stone_S_1.cas").m_iPrice, 1500);
    EXPECT_GT(list.FindByName(u"Castle_Stone_S_1.cas").m_iPrice, list.FindByName(u"Castle_Wood_S_1.cas").m_iPrice);
    const std::vector<uint8_t> portrait = Read(cCastleLayoutList::kDefaultPortrait);
    ASSERT_GE(portrait.size(), 2u);
    EXPECT_EQ(portrait[0], 0xFF);  // a JPEG file
    EXPECT_EQ(portrait[1], 0xD8);
}

// ---- footprints, rings and the moat ----------------------------------------------------

TEST_F(CastleLayoutTest, CellsOfTheSquareByTheMapEditor)
{
    // In the castle editor the square lies in the middle of the current map:
    // 84 rows and 104 tiles a row put its cell (0, 0) at (10, 20).
    cMapEditor& editor = GetMapEditor();
    auto map = std::make_unique<cKingdomMap>();
    // The arguments are tiles a row, then rows. The origin is ((84 - 64) / 2, (104 - 64) / 2) =
    // (10, 20).
    ASSERT_TRUE(map->CreateTileMap(104, 84));
    gGame.GetMapList().SetMap(KINGDOM, std::move(map));
    gGame.GetMapList().SetCurrentMap(KINGDOM);
    const struct
    {
        // In mode 3 the origin is taken off first: (15, 21) becomes (5, 1), cell 5 + 64 = 69, and
        // (5, 1) becomes (-5, -19), which is off the square. In modes 0 and 1 the coordinates are
        // cells already.
        int32_t mode, x, y, index;
    } kCases[] = {{0, 64, 0, -1}, {0, 63, 63, 4095}, {0, 0, -1, -1}, {0, 5, 1, 69},
                  {3, 15, 21, 69}, {3, 5, 1, -1}, {1, 5, 1, 69}};
    for (const auto& c : kCases)
    {
        GetMapEditor().m_cEditMode = c.mode;
        EXPECT_EQ(editor.CellIndexAt(c.x, c.y), c.index) << c.mode << " " << c.x << "," << c.y;
    }
    // The mode and the map are global, so both are put back for the tests that follow.
    GetMapEditor().m_cEditMode = 0;
    gGame.GetMapList().SetMap(KINGDOM, nullptr);
}

// Follows the marks through their life: the footprint occupies cells, the surroundings add an
// inner and an outer ring, the moat is traced along the outer ring, and unmarking the footprint
// removes them all.
TEST_F(CastleLayoutTest, AFootprintRingsItAndTheMoatFollowsTheOuterRing)
{
    cEditorCastleLayout layout;
    const int32_t tower = 10 + 64 * 10;
    layout.SetPiece(tower, 1, 0, cFixed::FromRaw(kQuarter), Type("Tower_Stone"), 0, 0);  // 2 x 2
    // The tower covers 10 to 11 both ways, so the inner ring runs over 9 to 12 and the outer one
    // over 8 to 13. The counts leave out what lies inside each ring.
    layout.MarkFootprint(tower);
    layout.GetPiece(tower)->MarkSurroundings(layout, true);
    const auto count = [&](uint32_t bit) {
        int32_t n = 0;
        for (const Piece& p : layout.GetPieces())
            n += (p.m_uFlags & bit) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(Piece::FLAG_OCCUPIED), 4);
    EXPECT_EQ(count(Piece::FLAG_INNER_RING), 16 - 4);  // the 4 x 4 round it
    EXPECT_EQ(count(Piece::FLAG_OUTER_RING), 36 - 16);  // the 6 x 6 round that
    EXPECT_TRUE(layout.GetPiece(8 + 64 * 8)->m_uFlags & Piece::FLAG_OUTER_RING);
    EXPECT_TRUE(layout.GetPiece(11 + 64 * 11)->m_uFlags & Piece::FLAG_OCCUPIED);

    layout.TraceMoat();
    // The moat takes all 20 cells of the outer ring, which makes it closed.
    EXPECT_EQ(count(Piece::FLAG_MOAT), 20);
    EXPECT_EQ(layout.m_bMoatClosed, 1);
    EXPECT_TRUE(layout.GetPiece(8 + 64 * 8)->m_uFlags & Piece::FLAG_MOAT);  // the start, reached last

    // A ring with a gap: the trace ends at the gap, not closed.
    layout.GetPiece(13 + 64 * 8)->m_uFlags &= ~Piece::FLAG_OUTER_RING;
    // Tracing again starts afresh: 4 cells are left of the 20 before. The start (8, 8) is not
    // among them, as it is marked when the trace comes back to it, which the gap at (13, 8)
    // prevents.
    layout.TraceMoat();
    EXPECT_EQ(layout.m_bMoatClosed, 0);
    EXPECT_EQ(count(Piece::FLAG_MOAT), 4);  // (9, 8) to (12, 8)

    layout.UnmarkFootprint(tower);
    EXPECT_EQ(count(Piece::FLAG_OCCUPIED), 0);
    EXPECT_EQ(count(Piece::FLAG_INNER_RING), 0);
    EXPECT_EQ(count(Piece::FLAG_OUTER_RING), 0);
    // The moat goes together with the rings it was traced on, though it was set by another call.
    EXPECT_EQ(count(Piece::FLAG_MOAT), 0);
    layout.TraceMoat();  // nothing occupied: nothing traced
    EXPECT_EQ(count(Piece::FLAG_MOAT), 0);
}

// The castle editor: the placement rules for keeps, garrisons, walls and
// towers, attachments, the moat, the palette functions, the layout marked
// changed by every edit, and the removal of every piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/cCastleComponentDatabase.h"
#include "core/FileSystem.h"
#include "client/cClientGameObject.h"
#include "client/cClientObjectList.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "editors/cUndo.h"
#include "maps/cKingdomMap.h"
#include "shell/KeyCommands.h"
#include "shell/ShellFixture.h"
#include "shell/cGameCallbackTable.h"
#include "MyKeepCastle.h"

namespace castle_editor_test
{
// name, kind, footprint a and b, attachment flag (column 7), height class
// (column 14), sort key (column 15), size value (column 16).
std::string TypeRow(const char* name, const char* kind, int32_t a, int32_t b, int32_t attachment, int32_t height,
                    int32_t sort, int32_t size)
{
    // The row has 18 tab-separated columns counted from 0, and the ones these tests don't vary are
    // filled with 0 or m. The six zeros after the attachment flag are columns 8 to 13, so height
    // lands in column 14; adding or dropping one would shift every later value.
    return std::string(name) + "\t" + kind + "\t" + std::to_string(a) + "\t" + std::to_string(b) + "\t0\tm\t0\t" +
           std::to_string(attachment) + "\t0\t0\t0\t0\t0\t0\t" + std::to_string(height) + "\t" +
           std::to_string(sort) + "\t" + std::to_string(size) + "\t0\r\n";
}

// The rows differ just where a rule needs it. StoneWallSingle and StoneTower share height class 2
// while LowTower has 1, which decides whether a wall may join. The sort keys within a kind give
// the palette order that PaletteFunctions expects, so a new row can change its counts and indices.
const std::string kTypes =
    TypeRow("StoneWallSingle", "WALL", 6, 1, 0, 2, 3, 0) + TypeRow("WoodenWall", "WALL", 6, 1, 0, 1, 2, 0) +
    TypeRow("StoneTower", "TOWER", 4, 4, 0, 2, 1, 4) + TypeRow("LowTower", "TOWER", 4, 4, 0, 1, 2, 4) +
    TypeRow("StoneRoundTower", "TOWER", 4, 4, 0, 2, 3, 4) + TypeRow("StoneGatehouse", "GATE", 6, 4, 0, 2, 1, 0) +
    TypeRow("StoneKeep", "KEEP", 8, 8, 0, 3, 1, 0) + TypeRow("GarrisonBarracks_Bowmen", "BUILDING", 2, 2, 0, 0, 2, 0) +
    TypeRow("Chapel", "BUILDING", 2, 2, 0, 0, 1, 0) + TypeRow("BL_Stables", "BUILDING", 2, 2, 0, 0, 3, 0) +
    TypeRow("Catapult", "OTHER", 1, 1, 1, 0, 1, 0) + TypeRow("Ballista", "OTHER", 1, 1, 1, 0, 2, 0) +
    TypeRow("Mangonel", "OTHER", 1, 1, 1, 0, 3, 0) + TypeRow("Buttress", "OTHER", 1, 1, 1, 0, 4, 0) +
    TypeRow("Ground_Door", "OTHER", 1, 1, 1, 0, 5, 0) + TypeRow("TowerCap", "OTHER", 1, 1, 1, 0, 6, 0) +
    TypeRow("Dirt", "OTHER", 1, 1, 0, 0, 7, 0) + TypeRow("Moat", "OTHER", 1, 1, 0, 0, 8, 0);

// Raw rotations in which a full turn is 0x10000, so a half turn is 0x8000 and a quarter 0x4000.
constexpr int32_t kHalf = 0x8000, kQuarter = 0x4000;

// Runs each test on a blank 64 x 64 kingdom map with the small component table above in place of
// the global one. Editor, map list and key state are globals, so SetUp resets what the tests read
// and TearDown puts the saved table back. Tests mostly go through Fits and Place and then inspect
// the layout cells.
class CastleEditorTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The global table is moved aside, not copied, so the game holds none until the next line
        // makes the test's own.
        m_pSavedTypes = std::move(gGame.m_pCastleComponents);
        gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
        ASSERT_TRUE(gGame.m_pCastleComponents->LoadText(reinterpret_cast<const uint8_t*>(kTypes.data()), kTypes.size()));
        ASSERT_TRUE(gGame.m_MapList.initialize());
        auto map = std::make_unique<cKingdomMap>();
        ASSERT_TRUE(map->initialize());
        map->BuildBlankMap(64);
        ASSERT_TRUE(map->CreateTileIdGrid(64, 64, false));
        // The raw pointer is taken before the map list takes ownership two lines down; afterwards
        // the local unique_ptr is empty.
        m_pMap = map.get();
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        gGame.m_MapList.SetCurrentMap(KINGDOM);
        GetMapEditor().m_cEditMode = EDIT_CASTLE;
        // The editor is one global object, so selections and pieces left by an earlier test would
        // otherwise count against the placement rules here.
        Editor().Reset();
        Editor().CastleLayout().Reset();
        // Shift changes what showmoat does, so a test that wants it held sets it itself.
        gGame.m_bShift = gGame.m_bCtrl = 0;
    }
    void TearDown() override
    {
        Editor().ReleasePreview();
        Editor().Reset();
        Editor().m_pUndo->Clear();
        Editor().m_Pieces.clear();
        Editor().m_ObjectList.clear();  // names of the types freed below
        GetMapEditor().m_cEditMode = 0;
        // This assignment destroys the test's table, so everything that refers to its types has to
        // be cleared above it.
        gGame.m_pCastleComponents = std::move(m_pSavedTypes);
        ShellTest::TearDown();
    }

    static cMapEditor& Editor() { return GetMapEditor(); }
    static cEditorCastleLayout& Layout() { return Editor().CastleLayout(); }

    // Whether the component fits at (x, y), in the palette category.
    static bool Fits(const char* name, int32_t category, int32_t x, int32_t y, int32_t rotation = kHalf)
    {
        // The name and category are written into the editor and stay selected after the check, so
        // a call to Fits changes editor state even though it places nothing.
        Editor().SetSelectedName(name);
        Editor().m_iSpriteTypeID = category;
        return Editor().CanPlace(x, y, cFixed::FromRaw(rotation));
    }
    // Places it when it fits.
    static bool Place(const char* name, int32_t category, int32_t x, int32_t y, int32_t rotation = kHalf)
    {
        // A refused piece never reaches PlaceCastlePiece, so false can mean either that the rules
        // said no or that the placing itself failed.
        if (!Fits(name, category, x, y, rotation))
            return false;
        return Editor().PlaceCastlePiece(name, x, y, category, cFixed::FromRaw(rotation), 1);
    }
    // Cells are stored row by row, 64 to a row to match the map built in SetUp: (10, 40) is index
    // 10 + 64 x 40 = 2570. A piece's kind and flags are read at its anchor, the lowest x and y of
    // its footprint.
    static const cCastleLayoutPiece& Cell(int32_t x, int32_t y) { return *Layout().GetPiece(x + 64 * y); }
    // The game's own component table, from the staged installation.
    static bool UseStagedComponents()
    {
        const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
        cFileSystem::SetInstallFolder(stage.string());
        auto staged = std::make_unique<cCastleComponentDatabase>();
        // A failed load returns before anything is replaced, leaving the small test table in use.
        if (!staged->Load(cCastleComponentDatabase::kFileName))
            return false;
        // The object list holds names belonging to the old table's types, so it is emptied before
        // the assignment below frees them.
        Editor().m_ObjectList.clear();
        gGame.m_pCastleComponents = std::move(staged);
        return true;
    }
    static void Remove(int32_t x, int32_t y)
    {
        // The footprint is unmarked while the anchor cell still holds the piece; clearing the cell
        // comes second. The coordinates must be the anchor the piece was placed at.
        Layout().UnmarkFootprint(x + 64 * y);
        Layout().ClearPieceAt(x + 64 * y);
    }

    // Not owned; the map list holds the map.
    cKingdomMap* m_pMap = nullptr;
    // The table that was global before the test, held here until TearDown moves it back.
    std::unique_ptr<cCastleComponentDatabase> m_pSavedTypes;
};

TEST_F(CastleEditorTest, OneKeepAtATime)
{
    EXPECT_TRUE(Place("StoneKeep", 3, 20, 20));
    EXPECT_EQ(Layout().m_bHasKeep, 1);
    // The first keep covers 20..27 on both axes, so nothing overlaps at (40, 40) and the refusal
    // comes from the keep already present.
    EXPECT_FALSE(Fits("StoneKeep", 3, 40, 40)) << "a second keep";
    Remove(20, 20);
    EXPECT_TRUE(Place("StoneKeep", 3, 40, 40)) << "once the first is gone";
    EXPECT_EQ(Layout().m_iKeepX, 40);
}

TEST_F(CastleEditorTest, AtMostFourGarrisons)
{
    // The garrisons are 2 cells wide and start at x = 4, 7, 10 and 13, so one free column
    // separates them and only the count is tested.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Place("GarrisonBarracks_Bowmen", 4, 4 + 3 * i, 50)) << "garrison " << i + 1;
    EXPECT_EQ(Editor().CountGarrisons(), 4);
    EXPECT_FALSE(Fits("GarrisonBarracks_Bowmen", 4, 30, 50)) << "a fifth";
    // The same cell that refused a fifth garrison takes a Chapel, which shows that the ground was
    // free and the limit concerns garrisons alone.
    EXPECT_TRUE(Fits("Chapel", 4, 30, 50)) << "other buildings still fit";
    EXPECT_FALSE(Fits("GarrisonBarracks_Bowmen", 4, 5, 50)) << "on a garrison";
}

TEST_F(CastleEditorTest, WallsJoinEndToEndAndTowersAtTheirConnections)
{
    struct Case
    {
        const char* what;
        const char* tower;  // placed at (20, 20) first, or null
        int32_t wallX, wallY;
        bool fits;
    };
    // The first wall stands at (10, 10) along y (cells y 10..15); the tower,
    // 4 x 4, at (30, 20) connects in the middle of each side.
    const Case cases[] = {
        {"end to end", nullptr, 10, 16, true},
        {"end to end above", nullptr, 10, 4, true},
        {"parallel two cells beside", nullptr, 12, 10, false},
        {"parallel far off", nullptr, 30, 40, true},
        {"below the tower, at its connection", "StoneTower", 31, 24, true},
        {"below the tower, at its corner", "StoneTower", 30, 24, false},
        {"at the connection of a lower tower", "LowTower", 31, 24, false},
    };
    // The layout is emptied for each case, so a tower from one case can't affect the next. The
    // second wall is only checked, never placed.
    for (const Case& c : cases)
    {
        Layout().Reset();
        ASSERT_TRUE(Place("StoneWallSingle", 0, 10, 10, 0)) << c.what;
        if (c.tower)
        {
            // The tower covers x 30..33 and y 20..23, so a wall starting at y = 24 touches its
            // lower side. Column 31 is its connection there and column 30 its corner.
            ASSERT_TRUE(Place(c.tower, 1, 30, 20)) << c.what;
        }
        EXPECT_EQ(Fits("StoneWallSingle", 0, c.wallX, c.wallY, 0), c.fits) << c.what;
    }
    Layout().Reset();
    ASSERT_TRUE(Place("StoneWallSingle", 0, 10, 10, 0));
    // (10, 16) with rotation 0 accepted a StoneWallSingle in the first case, so here the type
    // alone is refused, and on the next line the rotation alone.
    EXPECT_FALSE(Fits("WoodenWall", 0, 10, 16, 0)) << "a wall of another type";
    EXPECT_FALSE(Fits("StoneWallSingle", 0, 10, 16, kQuarter)) << "a wall across the end";
}

TEST_F(CastleEditorTest, AttachmentsOnTowersAndWalls)
{
    ASSERT_TRUE(Place("StoneRoundTower", 1, 10, 10));
    ASSERT_TRUE(Place("StoneTower", 1, 30, 10));
    ASSERT_TRUE(Place("StoneWallSingle", 0, 10, 40, 0));

    // A catapult on a round tower does nothing and refreshes nothing.
    const int32_t refreshes = Editor().m_iCastlePieceRefreshes;
    // Cleared so that the value 1 checked at the end of the test must come from the toggles below.
    Editor().m_bLayoutDirty = 0;
    Editor().ToggleAttachment("Catapult", 10, 10);
    EXPECT_EQ(Cell(10, 10).m_uFlags & cCastleLayoutPiece::FLAG_CATAPULT, 0u);
    EXPECT_EQ(Editor().m_iCastlePieceRefreshes, refreshes);
    EXPECT_FALSE(Fits("Catapult", 5, 10, 10));
    EXPECT_TRUE(Fits("Ballista", 5, 10, 10));

    // On a capped tower a catapult clears the other weapons and adds nothing.
    Editor().ToggleAttachment("Ballista", 30, 10);
    EXPECT_NE(Cell(30, 10).m_uFlags & cCastleLayoutPiece::FLAG_BALLISTA, 0u);
    // Cell returns a const reference, so the cap is added to a copy and Place writes that copy
    // back into the layout.
    cCastleLayoutPiece capped = Cell(30, 10);
    capped.m_uFlags |= cCastleLayoutPiece::FLAG_TOWER_CAP;
    capped.Place(Layout());
    Editor().ToggleAttachment("Catapult", 30, 10);
    EXPECT_EQ(Cell(30, 10).m_uFlags & (cCastleLayoutPiece::FLAG_BALLISTA | cCastleLayoutPiece::FLAG_CATAPULT), 0u);
    EXPECT_FALSE(Fits("Catapult", 5, 30, 10)) << "a capped tower takes no weapon";
    // (31, 11) is inside the tower's 4 x 4 footprint but is not the cell it was placed at.
    EXPECT_FALSE(Fits("Catapult", 5, 31, 11)) << "off the tower's anchor";

    // A buttress takes the wall's ground door away.
    Editor().ToggleAttachment("Ground_Door", 10, 42);
    EXPECT_NE(Cell(10, 40).m_uFlags & cCastleLayoutPiece::FLAG_GROUND_DOOR, 0u);
    Editor().ToggleAttachment("Buttress", 10, 42);
    EXPECT_EQ(Cell(10, 40).m_uFlags & cCastleLayoutPiece::FLAG_GROUND_DOOR, 0u);
    EXPECT_NE(Cell(10, 40).m_uFlags & cCastleLayoutPiece::FLAG_BUTTRESS, 0u);
    EXPECT_TRUE(Fits("Buttress", 0, 10, 41)) << "a wall named Single";
    EXPECT_FALSE(Fits("Buttress", 0, 50, 50)) << "no wall";
    EXPECT_EQ(Editor().m_bLayoutDirty, 1);
}

TEST_F(CastleEditorTest, ShowMoatWithShiftIsDoubleAndAgainNone)
{
    struct Step
    {
        bool shift;
        int32_t moat;
    };
    // The steps share one layout, so each starts from the moat the last one left: 0 to 2, back to
    // 0, then 1, and 0 again.
    const Step steps[] = {{true, 2}, {true, 0}, {false, 1}, {false, 0}};
    for (const Step& s : steps)
    {
        gGame.m_bShift = s.shift ? 1 : 0;
        EXPECT_EQ(StackAfter("showmoat"), "");
        EXPECT_EQ(Layout().m_iMoatKind, s.moat);
    }
}

TEST_F(CastleEditorTest, PaletteFunctions)
{
    // fillcomponentlist takes a category and pushes the number of names it listed. Three rows are
    // of kind BUILDING, and with two left out one remains.
    EXPECT_EQ(StackAfter("4 fillcomponentlist"), "1") << "Chapel and the BL_ types are left out";
    EXPECT_EQ(StackAfter("0 getcomponentlistname"), "\"GarrisonBarracks_Bowmen\"");
    EXPECT_EQ(StackAfter("1 fillcomponentlist"), "3");
    EXPECT_EQ(StackAfter("0 getcomponentlistname 1 getcomponentlistname 2 getcomponentlistname"),
              "\"StoneTower\" \"LowTower\" \"StoneRoundTower\"");
    // The list holds three towers at indices 0 to 2, so 3 is the first index past its end; a
    // negative index gives the same -1.
    EXPECT_EQ(StackAfter("3 getcomponentlistname"), "-1");
    EXPECT_EQ(StackAfter("-1 getcomponentlistname"), "-1");
    // The index refers to the list filled last, here the towers, so 1 is LowTower.
    Run("1 selectcomponent");
    EXPECT_STREQ(Editor().GetEditName(), "LowTower");
    EXPECT_EQ(Editor().m_Rotation.raw, kHalf);
    // Category 5 lists the eight OTHER rows in sort order, which puts Moat, with key 8, at index
    // 7. The pop drops the count. Selecting Moat also switches the moat on, as a single one
    // because shift is up.
    EXPECT_EQ(StackAfter("5 fillcomponentlist pop 7 selectcomponent"), "");
    EXPECT_STREQ(Editor().GetEditName(), "Moat");
    EXPECT_EQ(Layout().m_iMoatKind, 1);
}

// Every edit marks the layout changed, so that loading asks first.
TEST_F(CastleEditorTest, EveryEditAsksBeforeLoading)
{
    // Each callback stores its own number in answer, so the script stack shows which of the two
    // the check called: 59 for an unchanged layout, 56 for a changed one.
    ASSERT_TRUE(Run("/answer 0 def 56 { /answer 56 def } setgamecallback 59 { /answer 59 def } setgamecallback"));
    // The wall gives the flip something to turn: it covers y 10..15, and the flip below is aimed
    // at (10, 12).
    ASSERT_TRUE(Place("StoneWallSingle", 0, 10, 10, 0));
    struct Edit
    {
        const char* what;
        std::function<void()> run;
    };
    const Edit edits[] = {
        {"ground", [] { Editor().ToggleGround("Dirt", 30, 30); }},
        {"moat", [this] { Run("showmoat"); }},
        {"wall flip", [] { Editor().FlipWallRun(10, 12); }},
        {"flatten", [this] { Run("CastleEditorFlattenClick"); }},
        {"variance", [this] { Run("2 OnSelectCulturalVariance"); }},
    };
    for (const Edit& e : edits)
    {
        // The flag is cleared before each edit and the check is seen to answer 59, so the 56
        // afterwards is due to that edit alone.
        Editor().m_bLayoutDirty = 0;
        EXPECT_EQ(StackAfter("CECheckForSaveBeforeLoad answer"), "59") << e.what;
        e.run();
        EXPECT_EQ(StackAfter("CECheckForSaveBeforeLoad answer"), "56") << e.what;
    }
    // The edits ran on one layout without a reset, so their results can be checked together here.
    EXPECT_NE(Cell(30, 30).m_uFlags & cCastleLayoutPiece::FLAG_DIRT, 0u);
    EXPECT_EQ(Cell(10, 10).m_Rotation.raw, kHalf) << "the flip turned the wall";
    EXPECT_EQ(Layout().m_bFlatten, 0);
    EXPECT_EQ(Layout().m_iCulturalVariance, 2);
}

TEST_F(CastleEditorTest, GarrisonCheckBeforeSave)
{
    ASSERT_TRUE(Place("GarrisonBarracks_Bowmen", 4, 10, 10));
    // Emptied first so that dialog calls queued earlier don't mix with those of the check.
    g_DialogCallQueue.Clear();
    Run("CECheckForGarrisonsBeforeSave");
    EXPECT_EQ(Stack(), "");
    EXPECT_TRUE(Editor().CountGarrisons() == 1);
}

// A delete that takes nothing away ends the removal instead of repeating.
TEST_F(CastleEditorTest, RemoveAllPiecesStopsWhenADeleteFails)
{
    auto* pObject = new cClientGameObject;
    pObject->SetName("StoneTower");
    // The pointer only has to be non-null. It refers back to the client object itself, not to a
    // real server object, so it is set to null again before the delete.
    pObject->m_pServerBattleObject = reinterpret_cast<cServerBattleGameObject*>(pObject);
    cClientObjectList* pList = m_pMap->GetClientObjectList(0);
    ASSERT_NE(pList, nullptr);
    pList->Add(pObject);
    GetMapEditor().m_cEditMode = 0;  // no editor: the delete leaves the object
    EXPECT_FALSE(Editor().RemoveAllPieces());
    // A result of 0 or more means the object was still in the list after the failed removal.
    // Taking it out here leaves the test free to delete it.
    EXPECT_EQ(pList->Remove(pObject) >= 0, true);
    pObject->m_pServerBattleObject = nullptr;
    delete pObject;
    GetMapEditor().m_cEditMode = EDIT_CASTLE;
    EXPECT_TRUE(Editor().RemoveAllPieces()) << "nothing left to remove";
}

TEST_F(CastleEditorTest, ClickPlacesOnlyWithAPreviewAndRightClickEnds)
{
    Editor().SetSelectedName("StoneTower");
    Editor().m_iSpriteTypeID = 1;
    Editor().m_iEditActions = EDIT_BUILDINGS;
    Editor().m_Rotation = cFixed::FromRaw(kHalf);
    Editor().OnLeftButtonDown(20, 20);
    // A kind of -1 marks an empty cell.
    EXPECT_EQ(Cell(20, 20).m_iKind, -1) << "no preview yet";
    Editor().CreatePreview();
    Editor().OnLeftButtonDown(20, 20);
    EXPECT_EQ(Cell(20, 20).m_iKind, 1);
    // A 4 x 4 tower placed at (20, 20) reaches to (23, 23), so its far corner shows that the whole
    // footprint was marked.
    EXPECT_NE(Cell(23, 23).m_uFlags & cCastleLayoutPiece::FLAG_OCCUPIED, 0u);
    // The click is well away from the tower: it ends the placing, clearing the selected category,
    // the preview and the buildings action.
    Editor().OnEditorRightClick(40, 40);
    EXPECT_EQ(Editor().m_iSpriteTypeID, -1);
    EXPECT_FALSE(Editor().HasPreview());
    EXPECT_EQ(Editor().m_iEditActions & EDIT_BUILDINGS, 0);
}

// A layout file is loaded into the editor whole or not at all.
TEST_F(CastleEditorTest, ADamagedFileIsRefusedWhole)
{
    std::filesystem::create_directories(m_Folder / "User Defined Castles");
    const std::u16string path = u"User Defined Castles\\Keep.cas";
    ASSERT_TRUE(Place("StoneKeep", 3, 20, 20));
    ASSERT_TRUE(Place("StoneTower", 1, 40, 40));
    ASSERT_TRUE(Editor().SaveLayout(path.c_str()));
    std::vector<uint8_t> whole;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(path, whole));

    // Emptied so that the pieces found after loading can only come from the file.
    Layout().Reset();
    EXPECT_TRUE(Editor().LoadLayout(path.c_str()));
    EXPECT_EQ(Cell(20, 20).m_iKind, 3);
    EXPECT_EQ(Cell(40, 40).m_iKind, 1);
    EXPECT_NE(Cell(43, 43).m_uFlags & cCastleLayoutPiece::FLAG_OCCUPIED, 0u) << "placed anew";

    struct Damage
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> huge = whole;
    // The piece count is stored low byte first: 0x88 and 0x13 make 0x1388 = 5000, more than the 64
    // x 64 = 4096 cells.
    huge[10] = 0x88, huge[11] = 0x13;  // 5000 pieces
    const Damage damages[] = {
        {"cut in the middle of a piece", std::vector<uint8_t>(whole.begin(), whole.begin() + 40)},
        {"cut before the keep fields", std::vector<uint8_t>(whole.begin(), whole.end() - 10)},
        {"more pieces than cells", huge},
    };
    for (const Damage& d : damages)
    {
        ASSERT_TRUE(cFileSystem::WriteWholeFile(path, d.bytes.data(), d.bytes.size())) << d.what;
        EXPECT_FALSE(Editor().LoadLayout(path.c_str())) << d.what;
        // The layout still holds the keep and tower of the good load when the first damaged file
        // is tried, so a refused load has to leave the layout empty, not as it was before.
        EXPECT_EQ(Layout().m_bHasKeep, 0) << d.what;
        const auto& pieces = Layout().GetPieces();
        EXPECT_TRUE(std::all_of(pieces.begin(), pieces.end(), [](const cCastleLayoutPiece& p) { return p.m_iKind == -1; }))
            << d.what;
    }
}
// The game's own castles, rebuilt in the castle editor piece by piece on the
// staged component table: towers, then walls, gatehouses, the keep and the
// buildings, each placed where the layout has it, so every wall joins its
// neighbours end to end and meets towers and gatehouses at their connections.
TEST_F(CastleEditorTest, TheBundledCastlesCanBeBuiltUnderThePlacementRules)
{
    ASSERT_TRUE(UseStagedComponents());
    for (const char16_t* file : {u"Castles\\Castle_Starter.cas", u"Castles\\Castle_Wood_S_1.cas",
                                 u"Castles\\Castle_Stone_S_1.cas"})
    {
        // Each char16_t is narrowed to a char for the trace text, which works because these paths
        // are plain ASCII.
        SCOPED_TRACE(std::string(file, file + std::char_traits<char16_t>::length(file)));
        cEditorCastleLayout bundled;
        ASSERT_TRUE(bundled.Load(file));
        std::vector<cCastleLayoutPiece> pieces;
        // Empty cells have kind -1 and drop out here, as do kinds above 4 and pieces whose
        // component type was not found.
        for (const cCastleLayoutPiece& p : bundled.GetPieces())
            if (p.m_iKind >= 0 && p.m_iKind <= 4 && p.m_pComponentType)
                pieces.push_back(p);
        // Guards against a layout that loads almost empty, for which the loop below would pass
        // without testing much.
        ASSERT_GT(pieces.size(), 10u);
        Layout().Reset();
        // The numbers are the kinds in building order: towers 1, walls 0, gatehouses 2, keep 3,
        // buildings 4. The kind also serves as the palette category given to Place.
        for (int32_t kind : {1, 0, 2, 3, 4})
            for (const cCastleLayoutPiece& p : pieces)
            {
                if (p.m_iKind == kind)
                {
                    EXPECT_TRUE(Place(p.GetComponentName(), kind, p.m_iX, p.m_iY, p.m_Rotation.raw))
                        << p.GetComponentName() << " at " << p.m_iX << ", " << p.m_iY;
                }
            }
        EXPECT_EQ(Layout().m_bHasKeep, 1);
    }
}

// R (either case) turns the piece about to be placed a quarter turn at a
// time, four presses coming back round.
TEST_F(CastleEditorTest, TheRKeyTurnsThePlacementByAQuarter)
{
    Editor().SetSelectedName("StoneWallSingle");
    Editor().m_Rotation = cFixed::FromRaw(kHalf);
    // From 0x8000 the first press gives 0xC000. The second would reach 0x10000, a full turn, and
    // wraps to 0; two more lead back to 0x8000.
    const std::pair<char16_t, int32_t> presses[] = {{u'r', 3 * kQuarter}, {u'R', 0}, {u'r', kQuarter}, {u'r', kHalf}};
    for (const auto& [key, expected] : presses)
    {
        EXPECT_TRUE(HandleGameChar(key));
        EXPECT_EQ(Editor().m_Rotation.raw, expected);
    }
}

// The castle of the castle editor's screen scene, placed in the order of its
// clicks on the game's own component table: every piece passes the rules.
TEST_F(CastleEditorTest, TheScenesCastleIsBuiltUnderThePlacementRules)
{
    ASSERT_TRUE(UseStagedComponents());
    // The positions are relative to the castle's corner and the turns are converted to a raw
    // rotation. Each piece is checked against those already standing, so the order of the table
    // matters.
    for (const my_keep::Piece& p : my_keep::kPieces)
    {
        EXPECT_TRUE(Place(p.name, p.category, my_keep::kLeft + p.x, my_keep::kTop + p.y, my_keep::Rotation(p.turns)))
            << p.name << " at " << p.x << ", " << p.y;
    }
    EXPECT_EQ(Layout().m_bHasKeep, 1);
    EXPECT_EQ(Editor().CountGarrisons(), 1);
}
}  // namespace castle_editor_test

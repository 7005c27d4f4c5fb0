// The battle grid: stamps, clamping, clipped movement, the two builders and
// their tuning commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "maps/cCombatMap.h"
#include "maps/cMapList.h"
#include "net/cMessageSystem.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerGame.h"
#include "shell/GameOperatorTable.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"

namespace
{
using sCell = cBattleGrid::sCell;

// Every test starts from the built-in tuning and leaves it so.
class BattleGridTest : public ::testing::Test
{
protected:
    // The tuning is one global that the builders read, so a threshold or class table left behind
    // by one test would change the grids built in the next.
    void SetUp() override { g_BattleGridTuning = cBattleGridTuning(); }
    void TearDown() override { g_BattleGridTuning = cBattleGridTuning(); }
};

// The cells of the grid that have any of the bits, as "x,y" texts.
std::vector<std::string> CellsWith(const cBattleGrid& g, uint32_t bits)
{
    // Cells come out row by row, left to right within a row, so an expected list has to be in that
    // order: "1,1" before "2,1". A cell is listed when Has() accepts the mask; its other bits do
    // not matter.
    std::vector<std::string> out;
    for (int32_t y = 0; y < g.GetHeight(); ++y)
        for (int32_t x = 0; x < g.GetWidth(); ++x)
            if (g.GetCell(x, y).Has(bits))
                out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
}

// A flat w x h record, every tile at the elevation.
std::unique_ptr<cServerCombatMap> FlatRecord(int32_t w, int32_t h, float elevation = 0.0f)
{
    // With one elevation throughout, neighbouring tiles differ by 0 and no cell turns out steep,
    // so the flags a test sees come from what it changes afterwards.
    auto r = std::make_unique<cServerCombatMap>();
    r->ResizeGrid(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            r->GetTile(x, y)->elevation = elevation;
    return r;
}
}  // namespace

// A cell is 6 world units wide. The low edge takes the cell it lies in, while a high edge on a
// boundary does not take the next one: x from 6 to 18 gives columns 1 and 2, not 3. A rectangle of
// no size still stamps one cell, as 12 / 6 = 2 shows. Parts outside the grid are pulled onto the
// edge cells, so 999 ends in column 63.
TEST_F(BattleGridTest, WorldRectanglesStampTheCellsTheyCover)
{
    struct sCase
    {
        const char* what;
        cBattleGrid::sWorldRect rect;
        std::vector<std::string> cells;
    } cases[] = {
        {"zero size on cell boundaries", {12, 12, 12, 12}, {"2,2"}},
        {"edges on boundaries take no cell beyond", {6, 6, 18, 12}, {"1,1", "2,1"}},
        {"inside one cell", {7, 7, 8, 8}, {"1,1"}},
        {"across a boundary", {5, 0.5f, 7, 1}, {"0,0", "1,0"}},
        {"clamped at the grid's edge", {-20, -20, 3, 3}, {"0,0"}},
        {"clamped at the far edge", {380, 380, 999, 999}, {"63,63"}},
    };
    for (const sCase& c : cases)
    {
        cBattleGrid g(64, 64);
        // After the rectangle come the bits to set, the bits to clear, whether fixed cells are
        // overridden, and the amount added to the heights.
        g.StampWorldRect(c.rect, BATTLE_CELL_BLOCKED, 0, false, 0);
        EXPECT_EQ(CellsWith(g, BATTLE_CELL_BLOCKED), c.cells) << c.what;
    }
}

TEST_F(BattleGridTest, StampsKeepFixedCellsUnlessForcedAndCountOnlyOnceReady)
{
    cBattleGrid g(64, 64);
    // The second corner is exclusive, so {0, 0} to {1, 1} is the single cell (0, 0). Force is
    // passed here while the cell is not yet fixed; from now on its flags resist unforced stamps.
    g.SetCellFlags({0, 0}, {1, 1}, BATTLE_CELL_FIXED | BATTLE_CELL_BLOCKED, 0, true);
    const cBattleGrid::sWorldRect both{0, 0, 12, 6};
    g.StampWorldRect(both, BATTLE_CELL_OPEN, BATTLE_CELL_BLOCKED, false, 3);
    EXPECT_EQ(g.GetCell(0, 0).m_uFlags, BATTLE_CELL_FIXED | BATTLE_CELL_BLOCKED) << "unforced: fixed cell kept";
    EXPECT_EQ(g.GetCell(1, 0).m_uFlags, uint32_t(BATTLE_CELL_OPEN));
    EXPECT_EQ(g.GetCellHeight(0, 0), 3) << "heights change whatever the flags";
    EXPECT_EQ(g.GetRevision(), 0) << "stamps before the derived maps are built";
    EXPECT_FALSE(g.IsReady());

    g.RebuildDerivedMaps();
    // The force lets the stamp swap BLOCKED for OPEN on the fixed cell, yet FIXED itself stays
    // because it is not among the bits to clear. The height goes from 3 to 3 - 4 = -1, which is
    // stored as 255.
    g.StampWorldRect(both, BATTLE_CELL_OPEN, BATTLE_CELL_BLOCKED, true, -4);
    EXPECT_EQ(g.GetCell(0, 0).m_uFlags, BATTLE_CELL_FIXED | BATTLE_CELL_OPEN) << "forced";
    EXPECT_EQ(g.GetCellHeight(0, 0), 255) << "heights wrap in 8 bits";
    EXPECT_EQ(g.GetRevision(), 1);
    // No bits are set or cleared here, and the revision still rises. A higher revision therefore
    // means that a stamp was made, not that a cell differs.
    g.SetCellFlags({5, 5}, {6, 6}, 0, 0, false);
    EXPECT_EQ(g.GetRevision(), 2);
}

TEST_F(BattleGridTest, TerrainClassField)
{
    cBattleCell c{BATTLE_CELL_BLOCKED | BATTLE_CELL_OPEN};
    // The class sits in the three bits above the low five: 5 << 5 is 0xA0. That leaves room for 0
    // to 7, which is why 8 is refused and the former class kept.
    c.SetTerrainClass(5);
    EXPECT_EQ(c.GetTerrainClass(), 5);
    EXPECT_EQ(c.m_uFlags, BATTLE_CELL_BLOCKED | BATTLE_CELL_OPEN | 0xA0u);
    c.SetTerrainClass(8);
    EXPECT_EQ(c.GetTerrainClass(), 5) << "out of range: ignored";
    c.SetTerrainClass(0);
    EXPECT_FALSE(c.HasTerrainClass());
    EXPECT_EQ(c.m_uFlags, uint32_t(BATTLE_CELL_OPEN)) << "class 0 clears the block";
}

TEST_F(BattleGridTest, ClampToWorld)
{
    // The two sides differ so that a mix-up of width and height would show.
    const cBattleGrid g(64, 128);
    const float w = 64 * 6, h = 128 * 6;
    struct sCase
    {
        cVector2f in, out;
    } cases[] = {
        {{-5, h}, {0, h - 1}},
        {{w - 0.5f, 3}, {w - 0.5f, 3}},
        {{w, -0.001f}, {w - 1, 0}},
        {{0, h - 0.01f}, {0, h - 0.01f}},
        {{std::numeric_limits<float>::quiet_NaN(), 3}, {0, 3}},
    };
    for (const sCase& c : cases)
    {
        cVector2f p = c.in;
        g.ClampToWorld(p);
        EXPECT_TRUE(p.x == c.out.x && p.y == c.out.y) << c.in.x << "," << c.in.y << " -> " << p.x << "," << p.y;
    }
}

// The move is first cut to the step length, then its end is tested with the radius added on the
// leading side. When that end is in a blocked cell, the blocked axis stops 0.001 short of the cell
// and the other axis keeps its motion.
TEST_F(BattleGridTest, ClipMoveStopsAtBlockedCellsAndSlidesAlongWalls)
{
    cBattleGrid g(64, 64);
    g.SetCellFlags({1, 0}, {2, 1}, BATTLE_CELL_BLOCKED, 0, false);   // one blocked cell in row 0
    g.SetCellFlags({3, 2}, {4, 64}, BATTLE_CELL_BLOCKED, 0, false);  // a wall along column 3
    g.SetCellFlags({10, 10}, {11, 11}, BATTLE_CELL_BLOCKED | BATTLE_CELL_OPEN, 0, false);
    struct sCase
    {
        const char* what;
        cVector2f from, goal;
        float maxStep, radius;
        int32_t border;
        cVector2f result;
        bool hit;
    } cases[] = {
        {"a free target past a blocked cell", {3, 3}, {15, 3}, 100, 0, 1, {15, 3}, false},
        {"a step within its cell", {13, 13}, {14, 16}, 100, 0, 1, {14, 16}, false},
        {"limited to the step", {3, 30}, {3, 60}, 10, 0, 1, {3, 40}, false},
        {"into the wall, sliding by the whole motion along it", {15, 15}, {27, 24}, 10, 0, 1, {17.999f, 24}, true},
        {"the leading corner meets the wall", {10, 15}, {20, 15}, 100, 2, 1, {15.999f, 15}, true},
        {"an open passage is no obstacle", {57, 63}, {63, 63}, 100, 0, 1, {63, 63}, false},
        {"off the grid: blocked border", {3, 3}, {3, -3}, 100, 0, 1, {3, 0.001f}, true},
        {"off the grid: open border", {3, 3}, {3, -3}, 100, 0, 2, {3, -3}, false},
    };
    for (const sCase& c : cases)
    {
        cVector2f r;
        // The flag starts as the opposite of what is expected, so a case fails if ClipMove leaves
        // it unwritten, whether or not something was hit.
        bool hit = !c.hit;
        g.ClipMove(r, c.from, c.goal, c.maxStep, false, c.border, c.radius, hit);
        EXPECT_NEAR(r.x, c.result.x, 1e-3f) << c.what;
        EXPECT_NEAR(r.y, c.result.y, 1e-3f) << c.what;
        EXPECT_EQ(hit, c.hit) << c.what;
    }
}

// The slope of a tile is taken from its neighbours, not from its own elevation: the differences
// across it along x and y are squared, added and compared with the squared limit. For (6, 9) that
// is 36 + 81 = 117, below 121; for (7, 9) it is 130 and the tile is blocked. Exactly 11 gives 121
// and stays open, so the comparison is strict.
TEST_F(BattleGridTest, SteepTilesBlockAtTheThreshold)
{
    // The tile at (5, 5) between neighbours differing by gx along x, gy along y.
    struct sCase
    {
        float gx, gy;
        float limit;   // 0: the built-in threshold of 11
        bool steep;
    } cases[] = {
        {11.0f, 0, 0, false}, {11.01f, 0, 0, true}, {0, -11.01f, 0, true},
        {6, 9, 0, false},     {7, 9, 0, true},      {2, 0, 1.5f, true}, {1.4f, 0, 1.5f, false},
    };
    for (const sCase& c : cases)
    {
        // The tuning holds the square of the limit, so a limit of 1.5 is stored as 2.25.
        g_BattleGridTuning.m_fSteepnessThreshold = c.limit ? c.limit * c.limit : 121.0f;
        auto r = FlatRecord(64, 64);
        r->GetTile(4, 5)->elevation = c.gx;
        r->GetTile(5, 4)->elevation = c.gy;
        const auto g = cBattleGrid::BuildFromCombatMap(*r);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GetCell(5, 5).m_uFlags, c.steep ? BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED : 0u)
            << c.gx << "," << c.gy << " limit " << c.limit;
    }
    // On the grid's edge the difference across it counts as 0.
    auto r = FlatRecord(64, 64);
    // Tile (0, 0) has no left neighbour, so the 50 on its right does not count. Tile (2, 0) lies
    // between 50 and 0 and is steep.
    r->GetTile(1, 0)->elevation = 50.0f;
    const auto g = cBattleGrid::BuildFromCombatMap(*r);
    EXPECT_FALSE(g->GetCell(0, 0).Has(BATTLE_CELL_BLOCKED));
    EXPECT_TRUE(g->GetCell(2, 0).Has(BATTLE_CELL_BLOCKED));
}

TEST_F(BattleGridTest, CombatMapTileFlagsGiveTheCellBits)
{
    // A table entry is indexed by layer and holds the class of its ground: 1 blocks, 4, 8 and 16
    // are the high, medium and low penalties, and other values such as 0 or 5 add no bits. On a
    // record, flag bit n stands for layer n.
    for (int32_t layer = 0; layer < 16; ++layer)
        g_BattleGridTuning.m_MovementClass[layer] = layer == 7 ? 4 : layer == 6 ? 1 : layer == 3 ? 16 : 0;
    g_BattleGridTuning.m_MovementClass[12] = 8;
    g_BattleGridTuning.m_MovementClass[1] = 5;   // not a movement class
    struct sCase
    {
        const char* what;
        uint32_t tileFlags;
        uint32_t cell;
    } cases[] = {
        {"0x0080: fixed, class of layer 7", 0x0080, BATTLE_CELL_FIXED | BATTLE_CELL_PENALTY_HIGH},
        {"0x0040: layer 6", 0x0040, BATTLE_CELL_BLOCKED},
        {"the first flag present decides", 0x0008 | 0x0040, BATTLE_CELL_BLOCKED},
        {"0x0008: layer 3", 0x0008, BATTLE_CELL_PENALTY_LOW},
        {"0x1000: layer 12", 0x1000, BATTLE_CELL_PENALTY_MED},
        {"0x0002: a value that is no class", 0x0002, 0},
        {"no class flag", 0x0001, 0},
        {"a castle tile", 0x8000 | 0x0080, BATTLE_CELL_BLOCKED | 0xE0u},
        {"a lone tree", 0x0100, BATTLE_CELL_PENALTY_MED},
    };
    for (const sCase& c : cases)
    {
        auto r = FlatRecord(64, 64);
        r->GetTile(8, 8)->flags = c.tileFlags;
        const auto g = cBattleGrid::BuildFromCombatMap(*r);
        EXPECT_EQ(g->GetCell(8, 8).m_uFlags, c.cell) << c.what;
    }
    // Trees in a clump are impassable.
    auto r = FlatRecord(64, 64);
    r->GetTile(8, 8)->flags = 0x0100;
    // The second tree touches the first only at a corner, and that is enough to make a clump. Tile
    // (8, 11), two rows below the nearest tree, is still clear.
    r->GetTile(9, 9)->flags = 0x0100;
    EXPECT_FALSE(r->IsTileClear(8, 8));
    EXPECT_TRUE(r->IsTileClear(8, 11));
    EXPECT_TRUE(r->IsTileClear(0, 0));
    const auto g = cBattleGrid::BuildFromCombatMap(*r);
    EXPECT_EQ(CellsWith(*g, BATTLE_CELL_FIXED), (std::vector<std::string>{"8,8", "9,9"}));
}

// Pieces are placed relative to the castle's origin, so the moat piece at (3, 1) lands on tile (3,
// 33). The wall piece beside it leaves its cell unblocked. The build also writes to the record:
// the moat tile gets the castle flag there.
TEST_F(BattleGridTest, CombatMapCastleMoatCellsBecomeCastleTiles)
{
    cEditorCastleLayout layout;
    cCastleLayoutPiece moat;
    moat.m_iX = 3;
    moat.m_iY = 1;
    moat.m_uFlags = cCastleLayoutPiece::FLAG_MOAT;
    layout.StorePiece(moat);
    cCastleLayoutPiece wall;
    wall.m_iX = 4;
    wall.m_iY = 1;
    wall.m_uFlags = cCastleLayoutPiece::FLAG_OCCUPIED;
    layout.StorePiece(wall);
    auto r = FlatRecord(128, 64);
    r->SetCastleLayout(&layout);
    int32_t ox = -1, oy = -1;
    cMapEditor::GetCastleOrigin(0, 128, 64, ox, oy);
    EXPECT_EQ(ox, 0);    // from the 64 rows
    EXPECT_EQ(oy, 32);   // from the row length of 128
    const auto g = cBattleGrid::BuildFromCombatMap(*r);
    EXPECT_EQ(CellsWith(*g, BATTLE_CELL_BLOCKED), (std::vector<std::string>{std::to_string(ox + 3) + "," +
                                                                             std::to_string(oy + 1)}));
    EXPECT_EQ(g->GetCell(ox + 3, oy + 1).GetTerrainClass(), 7);
    EXPECT_EQ(r->GetTile(ox + 3, oy + 1)->flags, 0x8000u) << "the record is marked";
}

TEST(CastleOrigin, ByCastlePosition)
{
    struct sCase
    {
        // Position 0 is centred on both axes for a castle area of 64 tiles: x = (256 - 64) / 2 =
        // 96 from the rows and y = (128 - 64) / 2 = 32 from the row length. Positions 1 to 4 are
        // the corners, with 256 - 64 = 192 and 128 - 64 = 64 as far ends. Other numbers give the
        // origin (0, 0).
        int32_t position, x, y;
    } cases[] = {{0, 96, 32}, {1, 0, 0}, {2, 192, 0}, {3, 0, 64}, {4, 192, 64}, {5, 0, 0}, {-1, 0, 0}};
    for (const sCase& c : cases)
    {
        int32_t x = -1, y = -1;
        cMapEditor::GetCastleOrigin(c.position, 128, 256, x, y);   // 128 tiles a row, 256 rows
        EXPECT_TRUE(x == c.x && y == c.y) << c.position << ": " << x << "," << y;
    }
}

// The height bytes are measured from the exact lowest elevation, -2.5, not from the truncated base
// of -2. With the base, 3.9 would give 5 instead of 6. The ordinary ground at 10 becomes 12.5,
// stored as 12.
TEST_F(BattleGridTest, ElevationsGiveTheBaseAndClampedHeightBytes)
{
    auto r = FlatRecord(64, 64, 10.0f);
    r->GetTile(0, 0)->elevation = -2.5f;
    r->GetTile(1, 0)->elevation = 300.0f;
    r->GetTile(2, 0)->elevation = 3.9f;
    const auto g = cBattleGrid::BuildFromCombatMap(*r);
    EXPECT_EQ(g->GetBaseElevation(), -2) << "truncated toward zero";
    EXPECT_EQ(g->GetCellHeight(0, 0), 0);
    EXPECT_EQ(g->GetCellHeight(1, 0), 255) << "clamped, not wrapped";
    EXPECT_EQ(g->GetCellHeight(2, 0), 6) << "3.9 + 2.5 truncated";
    EXPECT_EQ(g->GetCellHeight(5, 5), 12);
}

TEST_F(BattleGridTest, OnlyThePowerOfTwoWidthsAreBuilt)
{
    // A row must be a power of two because the grid keeps its width as a shift. Other widths yield
    // no grid at all, so callers have to check for null. The 8 rows show that the height is not
    // bound to the same list.
    for (int32_t w : {64, 128, 256, 512, 32, 100, 1024, 0})
    {
        auto r = FlatRecord(w, 8);
        const bool wanted = w == 64 || w == 128 || w == 256 || w == 512;
        const auto g = cBattleGrid::BuildFromCombatMap(*r);
        EXPECT_EQ(bool(g), wanted) << w;
        if (g)
        {
            EXPECT_EQ(1 << g->GetRowShift(), w);
        }
    }
}

TEST_F(BattleGridTest, MapLayersGiveTheCellBits)
{
    // With blocking as the default, a cell that comes out unblocked proves that a rule other than
    // the table decided it. Lone layer-8 tiles and tiles without a layer are such cases.
    for (int32_t layer = 0; layer < 16; ++layer)
        g_BattleGridTuning.m_MovementClass[layer] = 1;   // every table entry blocks
    g_BattleGridTuning.m_MovementClass[2] = 4;
    cCombatMap map;
    ASSERT_TRUE(map.CreateTileMap(64, 64));
    const auto layerAt = [&](int32_t x, int32_t y, int32_t layer) { map.SetTileLayer(x, y, layer, 1); };
    layerAt(10, 10, 8);   // a lone tile of layer 8
    layerAt(20, 20, 8);   // two tiles of layer 8 side by side
    layerAt(21, 20, 8);
    layerAt(30, 30, 7);
    layerAt(31, 30, 15);
    layerAt(32, 30, 2);
    // The build changes the map it reads: a tile with this flag gets layer 8 marked on it. Its own
    // cell still uses the layer read earlier, but the mark has to be in place when the neighbour
    // at (41, 40) is tested, or that tile would pass as a lone one.
    map.SetTileFlags(40, 40, 0x2000, true);   // flagged: layer 8 is marked on the map
    layerAt(41, 40, 8);
    const auto g = cBattleGrid::BuildFromMap(map);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetCell(10, 10).m_uFlags, uint32_t(BATTLE_CELL_PENALTY_MED)) << "a lone layer-8 tile";
    EXPECT_EQ(g->GetCell(20, 20).m_uFlags, BATTLE_CELL_FIXED | BATTLE_CELL_BLOCKED | 0xE0u);
    EXPECT_EQ(g->GetCell(30, 30).m_uFlags, BATTLE_CELL_FIXED | BATTLE_CELL_BLOCKED);
    EXPECT_EQ(g->GetCell(31, 30).m_uFlags, BATTLE_CELL_BLOCKED | 0xE0u);
    EXPECT_EQ(g->GetCell(32, 30).m_uFlags, uint32_t(BATTLE_CELL_PENALTY_HIGH));
    EXPECT_EQ(g->GetCell(5, 5).m_uFlags, 0u) << "no layer";
    EXPECT_TRUE(map.IsTileLayerUsed(40, 40, 8));
    EXPECT_EQ(g->GetCell(40, 40).m_uFlags, 0u) << "the layer read before the mark decides";
    EXPECT_FALSE(g->GetCell(41, 40).Has(BATTLE_CELL_PENALTY_MED)) << "the marked neighbour counts";
    EXPECT_FALSE(map.IsIsolatedOnLayer8(41, 40));
    EXPECT_TRUE(map.IsIsolatedOnLayer8(0, 0));
}

namespace
{
class BattleTuningScriptTest : public BattleGridTest
{
protected:
    void SetUp() override
    {
        BattleGridTest::SetUp();
        m_pInterp = CreateGameInterpreter();
        // Script errors go to this hook instead of stopping the test, so a test can count them and
        // show the last text.
        m_pInterp->m_ErrorOutputHook = [this](const char16_t* text) {
            ++m_iErrors;
            m_LastError = U16ToUtf8(text);
            return 1;
        };
    }
    // The count is reset first, so the result covers this script alone.
    int32_t Run(const char16_t* text)
    {
        m_iErrors = 0;
        m_pInterp->ExecuteString(text);
        return m_iErrors;
    }
    std::unique_ptr<GSInterpreter> m_pInterp;
    int32_t m_iErrors = 0;
    std::string m_LastError;
};
}  // namespace

TEST_F(BattleTuningScriptTest, CommandsSetTheThresholdAndTheTable)
{
    EXPECT_EQ(Run(u"11.01 SetSteepnessAtWhichImpassabilityOccurs"), 0);
    // The command squares its operand before storing it, in keeping with the comparison made when
    // a grid is built. Operands come before the command's name.
    EXPECT_FLOAT_EQ(g_BattleGridTuning.m_fSteepnessThreshold, 11.01f * 11.01f);
    EXPECT_EQ(Run(u"3 SetSteepnessAtWhichImpassabilityOccurs"), 0);
    EXPECT_EQ(g_BattleGridTuning.m_fSteepnessThreshold, 9.0f);
    EXPECT_GT(Run(u"\"x\" SetSteepnessAtWhichImpassabilityOccurs"), 0);
    EXPECT_GT(Run(u"SetSteepnessAtWhichImpassabilityOccurs"), 0);
    EXPECT_EQ(g_BattleGridTuning.m_fSteepnessThreshold, 9.0f) << "a bad operand keeps the value";

    EXPECT_EQ(Run(u"3 16 SetBattleMovementPenalty 15 4.9 SetBattleMovementPenalty"), 0);
    EXPECT_EQ(g_BattleGridTuning.m_MovementClass[3], 16);
    EXPECT_EQ(g_BattleGridTuning.m_MovementClass[15], 4) << "a real is truncated";
    // A bad call must leave the table as it was, so the whole table is compared and not just the
    // entry named. Layers run from 0 to 15, which makes 16 and -1 errors.
    const cBattleGridTuning before = g_BattleGridTuning;
    for (const char16_t* bad : {u"16 1 SetBattleMovementPenalty", u"-1 1 SetBattleMovementPenalty",
                                u"3 \"x\" SetBattleMovementPenalty", u"1 SetBattleMovementPenalty"})
    {
        EXPECT_GT(Run(bad), 0) << U16ToUtf8(bad);
        for (int32_t i = 0; i < cBattleGridTuning::kLayers; ++i)
            EXPECT_EQ(g_BattleGridTuning.m_MovementClass[i], before.m_MovementClass[i]) << U16ToUtf8(bad);
    }
}

namespace
{
const std::filesystem::path kStage = std::filesystem::path(GAME_BINARY_DIR) / "stage";

// The shipped battle tuning script and the bundled field, read as a combat
// reads them, with a server game whose battle 7 is open.
class BundledFieldTest : public BattleTuningScriptTest
{
protected:
    void SetUp() override
    {
        BattleTuningScriptTest::SetUp();
        m_SavedInstall = cFileSystem::InstallFolder();
        // The switch to the stage folder comes before the script and the maps are read, as they
        // are found through it. The former folder is kept for TearDown, since the setting is
        // shared by the whole process.
        cFileSystem::SetInstallFolder(kStage.string());
        ASSERT_TRUE(gGame.GetMapList().initialize());
        m_pInterp->RunFile(u"battle.gs");
        ASSERT_EQ(m_iErrors, 0) << m_LastError;
        GetServerGame().CreateServerBattle(7, 0, 1, 0, 0, 0, 0, 1, 0);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an ASSERT ended SetUp early. The battle is created
        // last there, so it may not exist.
        if (cServerBattle* b = GetServerGame().GetServerBattle(7))
            GetServerGame().DestroyServerBattle(b);
        gGame.GetMapList().DeleteMaps();
        cFileSystem::SetInstallFolder(m_SavedInstall);
        BattleTuningScriptTest::TearDown();
    }
    static bool LoadRecord(const char16_t* file, cServerCombatMap& record)
    {
        cSerializeServerCombatMap load(file);
        cChunkOwners owners;
        owners.pMapList = &gGame.GetMapList();
        // The loader fills the objects named in the owners, so they have to be set before Load().
        owners.pServerCombatMap = &record;
        load.SetOwners(owners);
        return load.Load();
    }
    std::string m_SavedInstall;
    cMessageSystemSinglePlayer m_Messages;
};
}  // namespace

TEST_F(BundledFieldTest, TheFieldsHillHasItsSteepFlanksBlocked)
{
    cServerCombatMap record;
    ASSERT_TRUE(LoadRecord(u"Map\\Battle\\Field01.qxb", record));
    m_Messages.BuildBattleGridFromCombatMap(7, &record);
    const cBattleGrid* g = GetServerGame().GetServerBattle(7)->GetBattleGrid();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetWidth(), 128);
    EXPECT_EQ(g->GetHeight(), 128);
    EXPECT_FALSE(g->IsReady());
    EXPECT_EQ(g->GetBaseElevation(), 0);
    EXPECT_GE(g->GetCellHeight(76, 70), 11) << "the hilltop";
    // The hill (centred on 76, 70) is blocked on a ring of its flanks, its top
    // and its foot are open, and nothing else of the field is steep.
    int32_t steep = 0;
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x)
            if (g->GetCell(x, y).Has(BATTLE_CELL_BLOCKED))
            {
                ++steep;
                EXPECT_TRUE(g->GetCell(x, y).Has(BATTLE_CELL_FIXED));
                // Squared distances from the centre keep the test in integers: a steep cell must
                // lie more than 5 and less than 20 cells away.
                const int32_t dx = x - 76, dy = y - 70;
                EXPECT_TRUE(dx * dx + dy * dy > 5 * 5 && dx * dx + dy * dy < 20 * 20) << x << "," << y;
            }
    EXPECT_GT(steep, 100);
    EXPECT_FALSE(g->GetCell(76, 70).Has(BATTLE_CELL_BLOCKED));
    EXPECT_FALSE(g->GetCell(76, 100).Has(BATTLE_CELL_BLOCKED));
    // From the foot of the hill the flank hides what lies behind the top.
    cBattleGrid& grid = *GetServerGame().GetServerBattle(7)->GetBattleGrid();
    // Both points are cell centres in world units: (76 + 0.5) * 6 = 459. The line runs along
    // column 76 from row 40 to row 100, straight over the hilltop in row 70. The second line
    // covers the same rows in column 20, where the ground is flat.
    EXPECT_FALSE(grid.HasLineOfSight({76.5f * 6, 40.5f * 6, 2}, {76.5f * 6, 100.5f * 6, 2}));
    EXPECT_TRUE(grid.HasLineOfSight({20.5f * 6, 40.5f * 6, 2}, {20.5f * 6, 100.5f * 6, 2}));
}

// The battle view's map built from the same record gives the same ground.
TEST_F(BundledFieldTest, TheMapBuilderAgreesWithTheRecordBuilderOnTheField)
{
    cServerCombatMap record;
    ASSERT_TRUE(LoadRecord(u"Map\\Battle\\Field01.qxb", record));
    cCombatMap& map = static_cast<cCombatMap&>(*gGame.GetMapList().GetMap(COMBAT));
    ASSERT_TRUE(map.LoadFromFile(record));
    m_Messages.BuildBattleGrid(7, &map);
    const cBattleGrid* fromMap = GetServerGame().GetServerBattle(7)->GetBattleGrid();
    ASSERT_TRUE(fromMap);
    const auto fromRecord = cBattleGrid::BuildFromCombatMap(record);
    ASSERT_EQ(fromMap->GetWidth(), 128);
    EXPECT_EQ(fromMap->GetBaseElevation(), fromRecord->GetBaseElevation());
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x)
        {
            // ASSERT stops at the first differing cell; a general mismatch would otherwise report
            // up to 16384 failures. Heights and FIXED are compared, but not the penalties.
            ASSERT_EQ(fromMap->GetCellHeight(x, y), fromRecord->GetCellHeight(x, y)) << x << "," << y;
            ASSERT_EQ(fromMap->GetCell(x, y).Has(BATTLE_CELL_FIXED), fromRecord->GetCell(x, y).Has(BATTLE_CELL_FIXED))
                << x << "," << y;
        }
    // The scrub edge is forest floor: a medium penalty by its layer.
    EXPECT_TRUE(fromMap->GetCell(50, 2).Has(BATTLE_CELL_PENALTY_MED));
    EXPECT_FALSE(fromMap->GetCell(50, 60).Has(BATTLE_CELL_PENALTY_MED));
}

TEST_F(BundledFieldTest, ARecordOfAnotherWidthFallsBackToTheBundledField)
{
    // A width of 100 has no grid, so the call has to fall back. It loads the field into this same
    // record, which keeps the combat's tiles and its grid in step.
    auto odd = FlatRecord(100, 100);
    odd->m_pszFileName = u"Map\\Battle\\Odd.qxb";
    const auto logSize = [] {
        std::vector<uint8_t> log;
        cFileSystem::ReadWholeFile(kMessagesLog, log);
        return log.size();
    };
    // The log may already hold text from earlier tests, so the check looks for growth and not for
    // a size.
    const size_t before = logSize();
    m_Messages.BuildBattleGridFromCombatMap(7, odd.get());
    const cBattleGrid* g = GetServerGame().GetServerBattle(7)->GetBattleGrid();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetWidth(), 128);
    EXPECT_EQ(odd->GetWidth(), 128) << "the combat's record now holds the field";
    EXPECT_GT(logSize(), before) << "the refusal is logged";

    // No battle of that ID: nothing happens.
    auto other = FlatRecord(64, 64);
    m_Messages.BuildBattleGridFromCombatMap(8, other.get());
    m_Messages.BuildBattleGrid(8, gGame.GetMapList().GetMap(COMBAT));
    EXPECT_EQ(GetServerGame().GetServerBattle(8), nullptr);
}

// The river's water is stored in the file as the tool computed it from the
// tiles: its surface covers the river's two patch columns (7 and 8, with the
// four tiles it grows into the banks, 6 and 9) and nothing beyond; the water
// and the ford's sand lie on grass, into which their edges blend.
TEST_F(BundledFieldTest, TheRiverMapCarriesTheWaterOfItsRiverOnGrass)
{
    cServerCombatMap record;
    ASSERT_TRUE(LoadRecord(u"Map\\Battle\\Ford01.qxb", record));
    cCombatMap& map = static_cast<cCombatMap&>(*gGame.GetMapList().GetMap(COMBAT));
    ASSERT_TRUE(map.LoadFromFile(record));
    const cDeepWaterRecord& water = map.GetTerrainPatchGrid().GetDeepWater();
    ASSERT_EQ(water.m_Patches.size(), 16u * 16u);
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t column = 0; column < 16; ++column)
            EXPECT_EQ(water.m_Patches[size_t(row * 16 + column)].hasOcean, column >= 6 && column <= 9)
                << column << "," << row;
    const cTileMap& tiles = map.GetTileMap();
    for (const auto& [x, y, top] : {std::tuple{60, 20, 8}, {60, 63, 5}, {20, 20, 0}})
    {
        const uint16_t layers = tiles.GetTile(x, y).usedLayers;
        // Bit 0 is the grass below and the other bit is the layer on top: 8 gives 0x101 for the
        // water and 5 gives 0x21 for the sand. With top 0 both bits coincide and plain grass
        // remains.
        EXPECT_EQ(layers, uint16_t(1u | 1u << top)) << x << "," << y;
    }
}

TEST_F(BundledFieldTest, TheRiverMapIsCrossedOnlyAtAFordTooNarrowForABox)
{
    BuildTrigTables();
    cServerCombatMap record;
    ASSERT_TRUE(LoadRecord(u"Map\\Battle\\Ford01.qxb", record));
    auto g = cBattleGrid::BuildFromCombatMap(record);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->GetWidth(), 128);
    // A freshly built grid has no region or clearance data yet; the lookups below depend on this
    // call.
    g->RebuildDerivedMaps();
    // Every river cell (columns 56..71) is blocked outside the ford; the
    // ford's three rows (62..64) are open from bank to bank.
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 56; x <= 71; ++x)
        {
            const bool ford = y >= 62 && y <= 64;
            if (ford || y == 61 || y == 65)
                continue;  // the ford's edge rows fall off steeply except at the banks
            ASSERT_TRUE(g->GetCell(x, y).IsBlockedForMaps()) << x << "," << y;
        }
    for (int32_t y = 62; y <= 64; ++y)
        for (int32_t x = 56; x <= 71; ++x)
            ASSERT_FALSE(g->GetCell(x, y).IsBlockedForMaps()) << x << "," << y;
    // Rows 61 and 65 were left out above because they are open near the banks. In the middle
    // columns they must be blocked, or the ford would be wider than three rows.
    for (int32_t x = 60; x <= 67; ++x)
    {
        ASSERT_TRUE(g->GetCell(x, 61).IsBlockedForMaps()) << x;
        ASSERT_TRUE(g->GetCell(x, 65).IsBlockedForMaps()) << x;
    }
    // Both banks are one region through the ford, and only through it.
    const cAdjacencyMap& regions = g->GetAdjacencyMap();
    EXPECT_EQ(regions.GetRegion(10, 10), regions.GetRegion(120, 120));
    // This closes column 60 across rows 61 to 65 and so seals the ford. The region map still
    // reports the banks as connected, so its answer does not prove that a way is open at the
    // moment.
    g->SetCellFlags({60, 61}, {61, 66}, BATTLE_CELL_BLOCKED, 0, true);
    EXPECT_EQ(regions.AreCellsConnected(10, 10, 120, 120), INT32_MAX) << "one region number, never split";
    EXPECT_EQ(regions.GetRegionCount(), 1);

    // The ford's middle row has clearance 6: a single file turned along it
    // fits, a company of three abreast in a box (17 x 17 units) does not.
    auto fresh = cBattleGrid::BuildFromCombatMap(record);
    fresh->RebuildDerivedMaps();
    EXPECT_EQ(fresh->GetSkeletonMap().GetClearance(63, 63), 6);
    const cVector2f ford(63.5f * 6.0f, 63.5f * 6.0f), bank(20.5f * 6.0f, 63.5f * 6.0f);
    const cFixed along = cFixed::FromRaw(0x4000);
    // The quarter turn lays the 20-unit length along the river crossing and leaves 3 units across
    // the ford's 18.
    EXPECT_TRUE(fresh->FootprintFits(-1.5f, -10.0f, 1.5f, 10.0f, ford, along, 1.0f, 0.0f));
    // Around y = 381 this box spans 372.5 to 389.5, within the open rows at 372 to 390, and is
    // still refused: a fit takes more room than the bare open cells. The same box fits on the
    // bank, so the ground decides and not its size.
    EXPECT_FALSE(fresh->FootprintFits(-8.5f, -8.5f, 8.5f, 8.5f, ford, cFixed(), 1.0f, 0.0f));
    EXPECT_TRUE(fresh->FootprintFits(-8.5f, -8.5f, 8.5f, 8.5f, bank, cFixed(), 1.0f, 0.0f));
}

// The map editor: brushes, the elevation, terrain, border post, road, river
// and ford tools, the undo stack with its groups and bound, and the editor's
// script functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectList.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "dialog/DlgSlider.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "editors/cUndo.h"
#include "houses/cParcelRegion.h"
#include "maps/cKingdomMap.h"
#include "maps/cCombatMap.h"
#include "maps/cMapObjectDatabase.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTileMap.h"
#include "maps/cTilesetList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleSystem.h"
#include "render/cModelInstance.h"
#include "shell/cGameCallbackTable.h"
#include "shell/ShellFixture.h"
#include "terrain/ter_River.h"

namespace
{
using Tiles = std::set<std::pair<int32_t, int32_t>>;

// Fixture for the editor tests: a blank kingdom map of 32 x 32 tiles becomes the current map, and
// the one global editor is put into a known state before and after each test. Tests then set the
// tool fields directly, send mouse calls and read the result from m_pMap and the undo stack.
class MapEditorTest : public ShellTest
{
protected:
    // Tile coordinates run from 0 to 31. kSize itself is therefore the first column off the map,
    // which the highlight test uses as a cursor position.
    static constexpr int32_t kSize = 32;

    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(gGame.m_MapList.initialize());
        auto map = std::make_unique<cKingdomMap>();
        map->BuildBlankMap(kSize);
        ASSERT_TRUE(map->CreateTileIdGrid(kSize, kSize, false));
        // The raw pointer is taken before the move, because the map list owns the map from the
        // next line on. m_pMap is a borrowed view and must not be deleted here.
        m_pMap = map.get();
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        gGame.m_MapList.SetCurrentMap(KINGDOM);
        // Without an edit mode the undo stack records nothing, so every test that counts actions
        // depends on this line. The reset that follows leaves the mode as it is.
        GetMapEditor().m_cEditMode = EDIT_KINGDOM_MAP;
        ResetEditor();
    }

    void TearDown() override
    {
        // The editor outlives the test. Brushes, undo actions or a script callback left in it
        // would change the outcome of the next test, so it is emptied while the shell is still up.
        ResetEditor();
        ShellTest::TearDown();
    }

    // Brings all five brushes to diameter 1 and rebuilds them, since the points are derived from
    // the diameter and do not follow it by themselves. The callback is dropped too, so that no
    // script procedure of an earlier test is called on an undo.
    static void ResetEditor()
    {
        cMapEditor& e = Editor();
        e.Reset();
        e.m_pUndo->Clear();
        e.m_EditCallback = GSObject();
        for (cEditorBrush& b : e.m_Brushes)
            b.m_iDiameter = 1, b.m_Points.clear();
        for (int32_t i = 0; i < 5; ++i)
            e.RebuildBrush(i);
        // This flag is a global outside the editor, so the editor's own reset is not relied on for
        // it. The stroke test sets it to 0 while it paints.
        gUndoStrokeClosed = 1;
    }

    static cMapEditor& Editor() { return GetMapEditor(); }
    static cUndo& Undo() { return *Editor().m_pUndo; }

    // The brush of index size with the diameter and shape at the cursor.
    void UseBrush(int32_t size, int32_t diameter, int32_t shape, int32_t x, int32_t y)
    {
        // The diameter has to be stored before RebuildBrush, which reads it to make the points.
        // The cursor is set here as well because GetBrushTiles and the highlight take their place
        // from it, while the mouse calls get a tile of their own.
        cMapEditor& e = Editor();
        e.m_Brushes[size].m_iDiameter = diameter;
        e.RebuildBrush(size);
        e.m_cBrushSize = int8_t(size);
        e.m_iBrushShape = shape;
        e.m_iCursorX = x, e.m_iCursorY = y;
    }

    // Collects the tiles into a set so that comparisons do not depend on the order in which the
    // brush lists them. A tile listed twice would not show up here.
    Tiles BrushTiles() const
    {
        const auto v = Editor().GetBrushTiles(*m_pMap);
        return Tiles(v.begin(), v.end());
    }

    // A river tile consists of two things, the flag and an overlay tile set on page 5. The removal
    // test checks that both go and both come back, so they are set together.
    void SetRiver(int32_t x, int32_t y)
    {
        m_pMap->SetTileFlags(x, y, TILE_FLAG_RIVER, true);
        m_pMap->GetTileMap().SetOverlayTileset(x, y, 5, 5);
    }

    cKingdomMap* m_pMap = nullptr;
};

// ---------------------------------------------------------------------------
// Brushes

TEST_F(MapEditorTest, BrushesCoverTheirRectangleOrShape)
{
    struct Case
    {
        const char* what;
        int32_t size, diameter, shape, x, y;
        Tiles tiles;
    };
    // The square runs from the cursor minus half the diameter, rounded down, to the cursor plus
    // the half rounded up, both ends included. Diameter 3 at 10 gives 9..12, and at 0 it gives
    // -1..2, clamped to 0..2, hence nine tiles. The round brush is not cut at the edge but moved:
    // at x = 0 the plus is centred on x = 1.
    const Case kCases[] = {
        {"square of diameter 1: both ends of the rectangle", 0, 1, BRUSH_SQUARE, 10, 10,
         {{10, 10}, {11, 10}, {10, 11}, {11, 11}}},
        {"round of size 0", 0, 1, BRUSH_ROUND, 10, 10, {{10, 10}}},
        {"round plus at the left edge shifts right", 1, 3, BRUSH_ROUND, 0, 10,
         {{1, 9}, {0, 10}, {1, 10}, {2, 10}, {1, 11}}},
        {"square clamped at the top left corner", 1, 3, BRUSH_SQUARE, 0, 0,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
    };
    for (const Case& c : kCases)
    {
        UseBrush(c.size, c.diameter, c.shape, c.x, c.y);
        EXPECT_EQ(BrushTiles(), c.tiles) << c.what;
    }
}

TEST_F(MapEditorTest, RoundBrushesOfTheFiveSizes)
{
    struct Case
    {
        int32_t size, diameter;
        size_t points;
        std::vector<int32_t> rows;  // tiles per row
    };
    // The rows add up to the number of points. For diameter 10 that is 2 x (4 + 6 + 8) + 4 x 10 =
    // 76, and for diameter 20 it is 2 x (10 + 12 + 14 + 16 + 18) + 10 x 20 = 340.
    const Case kCases[] = {
        {0, 1, 1, {1}},
        {1, 3, 5, {1, 3, 1}},
        {2, 5, 13, {1, 3, 5, 3, 1}},
        {3, 10, 76, {4, 6, 8, 10, 10, 10, 10, 8, 6, 4}},
        {4, 20, 340, {10, 12, 14, 16, 18, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 18, 16, 14, 12, 10}},
    };
    for (const Case& c : kCases)
    {
        cEditorBrush& b = Editor().m_Brushes[c.size];
        b.m_iDiameter = c.diameter;
        Editor().RebuildBrush(c.size);
        EXPECT_EQ(b.m_Points.size(), c.points) << c.size;
        std::vector<int32_t> rows(size_t(c.diameter), 0);
        for (const auto& [x, y] : b.m_Points)
        {
            // Points are offsets from 0 to diameter - 1, not centred on 0. The check has to come
            // before the count below, which uses y as an index into rows, and being an ASSERT it
            // ends the test rather than letting a bad y through.
            ASSERT_TRUE(x >= 0 && x < c.diameter && y >= 0 && y < c.diameter) << c.size;
            ++rows[size_t(y)];
        }
        EXPECT_EQ(rows, c.rows) << c.size;
    }
    // Indexes outside 0..4 and empty diameters build nothing.
    Editor().RebuildBrush(7);
    // Brush 0 still holds its one point from the first case, so an empty list afterwards shows
    // that the rebuild clears the old points even when it makes no new ones.
    Editor().m_Brushes[0].m_iDiameter = 0;
    Editor().RebuildBrush(0);
    EXPECT_TRUE(Editor().m_Brushes[0].m_Points.empty());
}

// ---------------------------------------------------------------------------
// Elevation

TEST_F(MapEditorTest, SmoothingOverNoHeightChangesNothing)
{
    UseBrush(0, 1, BRUSH_SQUARE, 8, 8);
    Editor().m_iEditActions = EDIT_ELEVATION;
    Editor().m_iSpriteTypeID = ELEVATION_SMOOTH;
    // The 2 x 2 brush covers 8..9 and the smoothed rectangle is one tile larger on each side,
    // 7..10. Its sum is -4 + 3 = -1, which is not above zero, so the press must leave the heights
    // alone and record nothing.
    m_pMap->SetTileElevation(8, 8, -4.0f);
    m_pMap->SetTileElevation(9, 9, 3.0f);
    Editor().OnLeftButtonDown(8, 8);
    EXPECT_FLOAT_EQ(m_pMap->GetTileElevation(8, 8), -4.0f);
    EXPECT_FLOAT_EQ(m_pMap->GetTileElevation(9, 9), 3.0f);
    EXPECT_EQ(Undo().GetCount(), 0);
    // A positive sum evens out the grown rectangle (4 x 4 tiles).
    m_pMap->SetTileElevation(8, 8, 20.0f);
    Editor().OnLeftButtonDown(8, 8);
    // The sum is now 20 + 3 = 23 over 16 tiles, so each gets 1.4375. Tile (7, 7) lies outside the
    // brush itself and shows that the grown rectangle is written. One action per tile makes the 16
    // below.
    EXPECT_FLOAT_EQ(m_pMap->GetTileElevation(7, 7), 23.0f / 16.0f);
    EXPECT_EQ(Undo().GetCount(), 16);
}

// Auto smoothing sets the brush tiles to the chosen height and then works outwards ring by ring
// until the surrounding height is met. The number of recorded actions tells how many rings were
// touched.
TEST_F(MapEditorTest, AutoSmoothRings)
{
    struct Case
    {
        float E;
        int32_t actions;                  // brush tiles and ring tiles recorded
        std::vector<float> ringCorners;   // the top-left corner of rings 1..n
    };
    // A 2 x 2 brush at (16, 16); ring i has 8i + 4 tiles.
    const Case kCases[] = {
        {0.6f, 4, {}},
        {-3.0f, 4 + 12 + 20 + 28, {1.0f, 4.0f, 6.0f}},
    };
    for (const Case& c : kCases)
    {
        // Each case starts from a flat map at 6 and an empty stack, because the heights and
        // actions of the case before would otherwise enter into the rings and the count.
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
                m_pMap->SetTileElevation(x, y, 6.0f);
        Undo().Clear();
        UseBrush(0, 1, BRUSH_SQUARE, 16, 16);
        Editor().m_iEditActions = EDIT_ELEVATION;
        Editor().m_iSpriteTypeID = ELEVATION_AUTOSMOOTH;
        Editor().m_fEditorElevation = c.E;
        Editor().OnLeftButtonDown(16, 16);
        EXPECT_EQ(Undo().GetCount(), c.actions) << c.E;
        EXPECT_FLOAT_EQ(m_pMap->GetTileElevation(16, 16), c.E);
        for (size_t i = 0; i < c.ringCorners.size(); ++i)
        {
            // The brush's top left tile is (16, 16), so ring d has its top left corner d tiles
            // further up and left.
            const int32_t d = int32_t(i) + 1;
            EXPECT_FLOAT_EQ(m_pMap->GetTileElevation(16 - d, 16 - d), c.ringCorners[i]) << "ring " << d;
        }
        if (c.ringCorners.empty())
        {
            EXPECT_FLOAT_EQ(m_pMap->GetTileElevation(15, 15), 6.0f);
        }
    }
}

// ---------------------------------------------------------------------------
// Terrain

TEST_F(MapEditorTest, TerrainStrokeRecordsEveryTileItChangesEdgesToo)
{
    // Layer 3 around a 4 x 4 square brush; painting layer 1 raises the edge
    // to 3 again, and one undo gives back layer 0 everywhere.
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            m_pMap->SetTileLayer(x, y, 3);
    for (int32_t y = 9; y <= 12; ++y)
        for (int32_t x = 9; x <= 12; ++x)
            m_pMap->SetTileLayer(x, y, 0, 1);
    UseBrush(1, 3, BRUSH_SQUARE, 10, 10);  // rectangle 9..12
    Editor().m_iEditActions = EDIT_TERRAIN;
    Editor().m_iSpriteTypeID = 1;
    Editor().OnLeftButtonDown(10, 10);
    // The inner tile keeps the painted layer 1, while tiles on the rim of the rectangle, such as
    // (9, 10) and (12, 12), are raised to match the layer 3 outside.
    EXPECT_EQ(m_pMap->GetTopTileLayer(10, 10), 1);
    EXPECT_EQ(m_pMap->GetTopTileLayer(9, 10), 3);
    EXPECT_EQ(m_pMap->GetTopTileLayer(12, 12), 3);
    // A single undo has to restore the rim as well as the inside. If the raised edge tiles were
    // changed without being recorded, they would stay at 3 here.
    Undo().DoUndo();
    for (int32_t y = 9; y <= 12; ++y)
        for (int32_t x = 9; x <= 12; ++x)
            EXPECT_EQ(m_pMap->GetTopTileLayer(x, y), 0) << x << "," << y;
    // An empty stack after one undo proves that the painting and the edge correction went into the
    // same group.
    EXPECT_FALSE(Undo().CanUndo());
}

// ---------------------------------------------------------------------------
// Border posts, roads, rivers and fords

TEST_F(MapEditorTest, SeedTileModeLowersTheBrushSize)
{
    // The record of parcel 7 is prepared by hand and tile (5, 5) is assigned to it, so that a
    // press there finds a parcel to work on.
    cParcelRegion* pRecord = gGame.GetParcelRegionList()->Get(7);
    ASSERT_NE(pRecord, nullptr);
    pRecord->m_iParcelId = 7;
    pRecord->m_uFlags |= PARCEL_REGION_ON_MAP;
    m_pMap->SetTileParcel(5, 5, 7);
    if (m_pMap->GetParcelAtTile(5, 5) != 7)
        GTEST_SKIP() << "the blank map has no parcel grid";
    Editor().m_iEditActions = EDIT_BORDER_POSTS;
    // Each entry is mode, brush size before and brush size after. Mode 1 brings sizes 3 and 4 down
    // to 2 but does not raise 1, and mode 2 leaves 4 alone. Naming std::tuple in the first entry
    // fixes the element type for the braced ones.
    for (const auto& [mode, size, expected] : {std::tuple{1, 3, 2}, {1, 4, 2}, {1, 1, 1}, {2, 4, 4}})
    {
        Editor().m_iSpriteTypeID = mode;
        Editor().m_cBrushSize = int8_t(size);
        Editor().OnLeftButtonDown(5, 5);
        EXPECT_EQ(Editor().m_cBrushSize, expected) << mode << " " << size;
    }
    // Checked after the loop, when presses in both modes have been made on the parcel's tile.
    EXPECT_TRUE(pRecord->HasSeedTile());
    EXPECT_TRUE(pRecord->HasCastleSite());
}

TEST_F(MapEditorTest, FordsOnlyBetweenTwoOppositeRiverTiles)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> river;  // besides (10, 10) itself
        bool centreIsRiver;
        bool ford;
    };
    // The centre qualifies when it is a river tile itself and has exactly two river neighbours
    // facing each other. Two neighbours at a right angle, three or four are refused, as is a
    // centre without river even when the tiles above and below fit.
    const Case kCases[] = {
        {"river above and below", {{10, 9}, {10, 11}}, true, true},
        {"river left and right", {{9, 10}, {11, 10}}, true, true},
        {"a bend", {{10, 9}, {11, 10}}, true, false},
        {"a crossing of three", {{10, 9}, {10, 11}, {11, 10}}, true, false},
        {"a crossing of four", {{10, 9}, {10, 11}, {11, 10}, {9, 10}}, true, false},
        {"not a river tile", {{10, 9}, {10, 11}}, false, false},
    };
    // A round brush of diameter 1 covers the cursor tile alone. A square one would cover 2 x 2
    // tiles and bring neighbours into the test.
    UseBrush(0, 1, BRUSH_ROUND, 10, 10);
    Editor().m_iEditActions = EDIT_OTHERS;
    Editor().SetEditName("Add_Fords");
    for (const Case& c : kCases)
    {
        for (int32_t y = 8; y <= 12; ++y)
            for (int32_t x = 8; x <= 12; ++x)
            {
                // The map is shared by all cases, so river, ford and the page 5 overlay are wiped
                // around the centre first. A ford left by an earlier case would make a refusal
                // look like a success.
                m_pMap->SetTileFlags(x, y, TILE_FLAG_RIVER | TILE_FLAG_FORD, false);
                m_pMap->GetTileMap().SetOverlayTileset(x, y, 5, -1);
            }
        for (const auto& [x, y] : c.river)
            SetRiver(x, y);
        if (c.centreIsRiver)
            SetRiver(10, 10);
        Editor().OnLeftButtonDown(10, 10);
        EXPECT_EQ((m_pMap->GetTileFlags(10, 10) & TILE_FLAG_FORD) != 0, c.ford) << c.what;
    }
}

// Right clicking with the river tool removes river. The tests use a straight column at x = 10,
// rows 8 to 12, with a ford in its middle at row 10.
TEST_F(MapEditorTest, RiverRemovalAndFords)
{
    for (int32_t y = 8; y <= 12; ++y)
        SetRiver(10, y);
    m_pMap->SetTileFlags(10, 10, TILE_FLAG_FORD, true);
    UseBrush(0, 1, BRUSH_ROUND, 10, 11);
    Editor().m_iEditActions = EDIT_OTHERS;
    // Under EDIT_OTHERS the edit name chooses the tool, so changing this string changes what the
    // clicks do.
    Editor().SetEditName("Add_River");
    // Next to a ford nothing is removed.
    Editor().OnEditorRightClick(10, 11);
    EXPECT_TRUE(m_pMap->GetTileFlags(10, 11) & TILE_FLAG_RIVER);
    // On the ford tile river and ford go together, and an undo brings both back.
    Editor().OnEditorRightClick(10, 10);
    EXPECT_EQ(m_pMap->GetTileFlags(10, 10) & (TILE_FLAG_RIVER | TILE_FLAG_FORD), 0);
    EXPECT_EQ(m_pMap->GetTileMap().GetOverlayTileset(10, 10, 5), -1);
    ASSERT_TRUE(Undo().CanUndo());
    Undo().DoUndo();
    EXPECT_EQ(m_pMap->GetTileFlags(10, 10) & (TILE_FLAG_RIVER | TILE_FLAG_FORD), TILE_FLAG_RIVER | TILE_FLAG_FORD);
    // The undo has to restore the overlay page besides the flags, or the tile would count as river
    // without having its tile set.
    EXPECT_EQ(m_pMap->GetTileMap().GetOverlayTileset(10, 10, 5), 5);
}

TEST_F(MapEditorTest, RoadsSkipBlockedTilesAndUndo)
{
    // One of the four tiles under the 2 x 2 brush already carries an imported road. It is skipped
    // without stopping the others, so three tiles get a road and three actions are recorded.
    m_pMap->SetTileFlags(11, 10, TILE_FLAG_IMPORTED_ROAD, true);
    UseBrush(0, 1, BRUSH_SQUARE, 10, 10);
    Editor().m_iEditActions = EDIT_OTHERS;
    Editor().SetEditName("Add_Roads");
    Editor().OnLeftButtonDown(10, 10);
    EXPECT_TRUE(m_pMap->GetTileFlags(10, 10) & TILE_FLAG_EDITOR_ROAD);
    EXPECT_FALSE(m_pMap->GetTileFlags(11, 10) & TILE_FLAG_EDITOR_ROAD);
    // Editor roads use overlay page 6, apart from the rivers on page 5. The value -1 after the
    // undo means that the page is empty again.
    EXPECT_EQ(m_pMap->GetTileMap().GetOverlayTileset(10, 10, 6), 6);
    EXPECT_EQ(Undo().GetCount(), 3);
    Undo().DoUndo();
    EXPECT_FALSE(m_pMap->GetTileFlags(10, 10) & TILE_FLAG_EDITOR_ROAD);
    EXPECT_EQ(m_pMap->GetTileMap().GetOverlayTileset(10, 10, 6), -1);
}

// ---------------------------------------------------------------------------
// Undo

TEST_F(MapEditorTest, StrokeIsOneGroupUndoneNewestFirst)
{
    Editor().m_iEditActions = EDIT_ELEVATION;
    Editor().m_iSpriteTypeID = ELEVATION_NORMAL;
    UseBrush(0, 1, BRUSH_ROUND, 0, 0);
    m_pMap->SetTileElevation(3, 3, 7.5f);
    // One stroke: the press and 300 moves, each a tile, (3, 3) painted twice.
    gGame.m_Mouse.m_bLeftDown = 1;
    gUndoStrokeClosed = 0;
    Editor().m_fEditorElevation = 2.0f;
    Editor().OnLeftButtonDown(3, 3);
    Editor().m_fEditorElevation = 5.0f;
    // The moves fill the map row by row, x = i % 32 and y = i / 32, from (0, 0) to (11, 9). Tile
    // (3, 3) comes at i = 99 and was already painted by the press, so 1 + 300 = 301 actions are
    // expected.
    for (int32_t i = 0; i < 300; ++i)
    {
        gUndoStrokeClosed = 0;
        Editor().OnMouseMove(i % kSize, i / kSize);
    }
    gGame.m_Mouse.m_bLeftDown = 0;
    EXPECT_EQ(Undo().GetCount(), 301);
    EXPECT_FLOAT_EQ(m_pMap->GetTileElevation(3, 3), 5.0f);
    ++cUndo::m_UndoNumber;  // the release
    Undo().DoUndo();
    EXPECT_EQ(Undo().GetCount(), 0);
    // The tile went from 7.5 to 2 and then to 5. Undoing the newest action first gives 2 and then
    // 7.5; in the opposite order the tile would end at 2.
    EXPECT_FLOAT_EQ(m_pMap->GetTileElevation(3, 3), 7.5f);
    EXPECT_FLOAT_EQ(m_pMap->GetTileElevation(20, 5), 0.0f);
    // The whole group causes one repaint, not one for each of its 301 actions.
    EXPECT_EQ(Undo().m_iLastRepaints, 1);
}

// The stack holds at most 1250 actions and makes room by whole groups, so that an undo cannot
// restore just a part of a stroke.
TEST_F(MapEditorTest, TheBoundDropsTheOldestGroup)
{
    // Two groups of 1000 and 250: the 1251st action drops the older one.
    for (int32_t i = 0; i < 1000; ++i)
        Undo().AddElevation(1, 1, 0.0);
    // Actions belong to the same group as long as this number stays the same. Raising it starts
    // the second group.
    ++cUndo::m_UndoNumber;
    for (int32_t i = 0; i < 250; ++i)
        Undo().AddElevation(2, 2, 0.0);
    EXPECT_EQ(Undo().GetCount(), cUndo::kMaxActions);
    Undo().AddElevation(3, 3, 0.0);
    // Dropping the older group takes away 1000 actions, which leaves 1250 - 1000 = 250 plus the
    // new one.
    EXPECT_EQ(Undo().GetCount(), 251);
    int32_t x, y;
    // Index 0 is the newest action, so 250 is the oldest one left. It has to come from the second
    // group, at x = 2; were the order the other way round, this would be the action at (3, 3).
    ASSERT_TRUE(Undo().GetAction(250)->GetTile(x, y));
    EXPECT_EQ(x, 2);
    // A stack of one group is that oldest group: it is emptied first.
    Undo().Clear();
    ++cUndo::m_UndoNumber;
    for (int32_t i = 0; i < 1251; ++i)
        Undo().AddElevation(4, 4, 0.0);
    // The 1251st action finds a full stack that is all one group. The group is dropped and the new
    // action remains by itself.
    EXPECT_EQ(Undo().GetCount(), 1);
}

TEST_F(MapEditorTest, UndoEdgeCases)
{
    // The callback keeps its argument in code and counts its calls, so the checks can see both
    // that the interface was told and what it was told.
    ASSERT_TRUE(Run("/calls 0 def /onedit { /code exch def /calls calls 1 add def } def"));
    ASSERT_TRUE(Run("/onedit load editcallback"));
    // An empty stack still tells the interface, with CB_UNDOBUTTON.
    ASSERT_TRUE(Run("undoedit"));
    // One call was made, with the code 1, although there was nothing to undo.
    EXPECT_EQ(StackAfter("calls code"), "1 1");
    // A road action at -1 does nothing and counts as undone.
    Undo().AddRoad(-1, 5, true);
    ASSERT_TRUE(Run("undoedit"));
    EXPECT_FALSE(Undo().CanUndo());
    // The count goes from 1 to 2: the undo reports once even though its action has no tile on the
    // map, and the action is still taken off the stack.
    EXPECT_EQ(StackAfter("calls"), "2");
    // Without an editor nothing is recorded.
    GetMapEditor().m_cEditMode = 0;
    EXPECT_EQ(Undo().AddElevation(1, 1, 3.0), nullptr);
    EXPECT_EQ(Undo().AddSprite(nullptr), nullptr);
    EXPECT_FALSE(Undo().CanUndo());
}

TEST_F(MapEditorTest, DeletingTheRiverTakesItsActionsOffTheStack)
{
    // Both rivers get the same segment on purpose. Actions must be matched by the river object
    // they point to, not by equal contents, or those of the other river would go as well.
    cRiver river, other;
    river.AppendSegment({10, 10}, {1, 0});
    other.AppendSegment({10, 10}, {1, 0});
    Undo().AddRiverAdd(&river);
    Undo().AddRiverMove(&river, river.GetSegment(0), 1);
    Undo().AddRiverAdd(&other);
    Undo().AddElevation(1, 1, 0.0);
    Editor().m_pCurrentRiver = &river;
    // Switching action 256 off deletes the current river. Its add and move actions leave the
    // stack, since an undo would otherwise work on a river that is gone, and the other river's
    // action and the elevation remain.
    ASSERT_TRUE(Run("256 0 seteditaction"));
    EXPECT_EQ(Undo().GetCount(), 2);
    for (int32_t i = 0; i < Undo().GetCount(); ++i)
        EXPECT_NE(Undo().GetAction(i)->GetRiver(), &river);
    EXPECT_EQ(Editor().m_pCurrentRiver, nullptr);
    EXPECT_EQ(Editor().m_iEditActions, EDIT_RIVER_PROPERTIES);
}

// ---------------------------------------------------------------------------
// Script functions

TEST_F(MapEditorTest, ScriptToolsBrushesAndUndoCount)
{
    struct Case
    {
        const char* script;
        const char* stack;
    };
    // The cases share one editor and build on each other: the mode 2 set in the fifth is what the
    // sixth still finds after its refused -1. Edit actions are bits, so 3 switches on both 1 and
    // 2. The iseditaction function answers -1 for true, while canundoedit? answers 0 or 1.
    const Case kCases[] = {
        {"3 1 seteditaction 1 iseditaction 2 iseditaction", "-1 -1"},
        {"3 0 seteditaction 1 iseditaction 2 iseditaction", "0 0"},
        {"4 1 seteditaction 4 iseditaction 8 iseditaction", "-1 0"},
        {"cleareditaction 4 iseditaction", "0"},
        {"2 setbrushmode 5 setbrushmode getbrushmode", "2"},
        {"-1 setbrushmode getbrushmode", "2"},
        {"canundoedit?", "0"},
        {"17 setspritetypeid getspritetypeid", "17"},
        {"2.5 seteditorelevation geteditorelevation", "2.5"},
        {"1 1 seteditmode geteditmode", "1"},
        {"get_castle_script_dir", "\"User Defined Castles\""},
        {"0 getmapobjectbuttonname length", "0"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(StackAfter(c.script), c.stack) << c.script;

    ASSERT_TRUE(Run("2 5 7 setbrushsize"));
    EXPECT_EQ(Editor().m_Brushes[2].m_iDiameter, 5);
    // Thirteen points is the count for a round brush of diameter 5, so the script function
    // rebuilds the brush and does not just store the diameter.
    EXPECT_EQ(Editor().m_Brushes[2].m_Points.size(), 13u);
    // Index 7 is outside the five brushes. The call still succeeds as a script, and the brushes
    // not set above keep the diameter 1 from the reset.
    ASSERT_TRUE(Run("7 9 7 setbrushsize"));
    for (int32_t i : {0, 1, 3, 4})
        EXPECT_EQ(Editor().m_Brushes[i].m_iDiameter, 1) << i;

    Undo().AddElevation(1, 1, 0.0);
    EXPECT_EQ(StackAfter("canundoedit?"), "1");
    EXPECT_EQ(StackAfter("clearundo canundoedit?"), "0");

    // Kept at the end because it switches the edit mode off, after which the elevation action
    // above would not have been recorded.
    EXPECT_EQ(StackAfter("3 0 seteditmode geteditmode"), "0");
}

TEST_F(MapEditorTest, ExactElevationFromTheEditBox)
{
    DlgItem* pBox = AddDialog(u"Map_Editor_ElevationDefine_Edit", DLG_KIND_EDITBOX);
    DlgSlider* pSlider = AddSlider(u"Map_Editor_Elevation_Height");
    DlgButton* pReading = AddButton(u"Map_Editor_Elevation_ReadingButton");
    struct Case
    {
        const char16_t* text;
        int32_t slider;
        const char* reading;
    };
    // Values from -10 to 40 are accepted and the slider position is the value plus 10, so -10
    // gives 0 and 40 gives 50. The texts 41 and -11 lie just outside and must change nothing.
    const Case kCases[] = {{u"41", 99, ""}, {u"-11", 99, ""}, {u"-10", 0, "-10"}, {u"40", 50, "40"}};
    for (const Case& c : kCases)
    {
        // Position 99 and an empty reading are set again for each text, so a refused value can be
        // told from one that was applied in an earlier pass.
        pSlider->SetPosition(99);
        pReading->SetText(u"", false, true);
        pBox->SetText(c.text, false, true);
        ASSERT_TRUE(Run("SetExactElevationFromMapEd"));
        EXPECT_EQ(pSlider->GetPosition(), c.slider) << U16ToUtf8(c.text);
        EXPECT_EQ(pReading->GetText() ? U16ToUtf8(pReading->GetText()) : "", c.reading);
    }
    // The function moves the slider and writes the reading, but the editor's own elevation is
    // still the 0 from the reset.
    EXPECT_FLOAT_EQ(Editor().m_fEditorElevation, 0.0f);
}

TEST_F(MapEditorTest, SavedLayoutsTakeTheNameWithoutItsExtension)
{
    Editor().m_pCastleLayout = std::make_unique<cEditorCastleLayout>();
    Editor().m_pCastleLayout->m_bHasKeep = 1;
    Editor().m_bLayoutDirty = 1;
    ASSERT_TRUE(Run("\"Gatehouse.txt\" save_layout"));
    // The given extension is cut off before .cas is added. The next check rules out the double
    // extension that would result from simply appending.
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "User Defined Castles" / "Gatehouse.cas"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "User Defined Castles" / "Gatehouse.txt.cas"));
    // A successful save clears the mark for unsaved changes.
    EXPECT_EQ(Editor().m_bLayoutDirty, 0);
    // A second save of the name asks first.
    g_DialogCallQueue.Clear();
    ASSERT_TRUE(Run("\"Gatehouse\" save_layout"));
    auto pRecord = g_DialogCallQueue.PopFront();
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->m_iEvent, 55);
    EXPECT_EQ(U16ToUtf8(pRecord->m_Args[1].m_Text), "User Defined Castles\\Gatehouse.cas");
}

TEST_F(MapEditorTest, InvalidLayoutNamesShowTheBox)
{
    AddDialog(u"Gen_Ok_Dlg");
    AddDialog(u"Gen_Dlg_Ok_Text", DLG_KIND_TEXTBOX);
    AddButton(u"Gen_Dlg_Ok_Button");
    Editor().m_pCastleLayout = std::make_unique<cEditorCastleLayout>();
    Editor().m_pCastleLayout->m_bHasKeep = 1;
    // Saving and loading both check the name: a leading blank is refused in the one, a path
    // leading out of the folder in the other.
    for (const char* script : {"\" Gatehouse\" save_layout", "\"../Gatehouse\" load_layout"})
    {
        // The box is closed before each script, as it would otherwise still be open from the
        // previous one and the check would prove nothing.
        m_pDlg->CloseDialog(m_pDlg->FindItem(u"Gen_Ok_Dlg", false), false);
        ASSERT_TRUE(Run(script));
        EXPECT_TRUE(IsOpen(u"Gen_Ok_Dlg")) << script;
    }
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "User Defined Castles" / " Gatehouse.cas"));
}

// The editor and the battle system each hold a pointer to the battle. Both have to be null after
// it is destroyed, or the battle system would go on using a freed object. Its side is checked only
// when a battle system exists.
TEST_F(MapEditorTest, DestroyedBattleLeavesTheBattleSystem)
{
    ASSERT_TRUE(Run("createbattleserver"));
    cServerBattle* pBattle = Editor().m_pBattle;
    ASSERT_NE(pBattle, nullptr);
    if (g_pResourceBattleSystem)
    {
        EXPECT_EQ(g_pResourceBattleSystem->m_pStandAloneBattle, pBattle);
    }
    ASSERT_TRUE(Run("destroybattleserver"));
    EXPECT_EQ(Editor().m_pBattle, nullptr);
    if (g_pResourceBattleSystem)
    {
        EXPECT_EQ(g_pResourceBattleSystem->m_pStandAloneBattle, nullptr);
    }
}

TEST_F(MapEditorTest, ObjectListsByMapAndKind)
{
    // The table has tab separated columns and CRLF line ends. The columns used here are the type
    // name, the map it belongs to, the two footprint sizes, the kind and the button name.
    const std::string table =
        "Hall\tCOMBAT_MAP\t2\t2\tBlBuilding\tHall button\tGraphics\\MapObjects\\Hall.gr2\r\n"
        "Rock\tCOMBAT_MAP\t1\t1\tBLobject\tRock button\tGraphics\\MapObjects\\Rock.gr2\r\n"
        "Pine\tPINE_KINGDOM_MAP\t1\t1\tRLtree\tPine button\tGraphics\\MapObjects\\Pine.gr2\r\n";
    cMapObjectDatabase& db = GetMapObjectDatabase();
    ASSERT_TRUE(db.LoadTableText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
    const int32_t kind9 = Editor().FillMapObjectList(0, 9);
    EXPECT_EQ(kind9, 1);
    // The list holds one entry, and asking for index 5 gives an empty name instead of failing.
    EXPECT_EQ(StackAfter("1 fillothermapobjectslist 0 getmapobjectbuttonname 5 getmapobjectbuttonname length"),
              "1 \"Hall button\" 0");
    ASSERT_EQ(Editor().FillMapObjectList(0, MAPOBJ_BL_OBJECT), 1);
    // Filling the list again replaces the earlier contents: Rock is now at index 0, where Hall
    // was.
    EXPECT_STREQ(Editor().m_ObjectList[0], "Rock");
    // The database is global, like the editor, and the fixture does not empty it. Without this the
    // next test would find these types.
    db.Clear();
}

// The highlight of each tool: the brush, a type's footprint (swapped at
// rotation 0), the cursor tile alone, the sprite rectangle without its far ends.
TEST_F(MapEditorTest, HighlightOfEachTool)
{
    const std::string table = "Wall\tCOMBAT_MAP\t3\t1\tBlBuilding\tWall button\tGraphics\\MapObjects\\Wall.gr2\r\n";
    cMapObjectDatabase& db = GetMapObjectDatabase();
    ASSERT_TRUE(db.LoadTableText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
    UseBrush(1, 3, BRUSH_SQUARE, 10, 10);
    // The expected brush tiles come from the brush code itself, here 9..12 in both directions.
    // This test is about which tiles a tool shows, while the shape of the brush is checked by the
    // tests at the top.
    const Tiles brush = BrushTiles();
    int32_t x0, x1, y0, y1;
    ASSERT_TRUE(Editor().GetBrushRect(*m_pMap, x0, x1, y0, y1));
    Tiles rectWithoutFarEnds;
    // Both loops stop before the far end, so 9..12 becomes 9..11 and the sprite highlight has 9
    // tiles where the brush has 16.
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            rectWithoutFarEnds.insert({x, y});
    const Tiles cursor{{10, 10}};
    struct Case
    {
        const char* what;
        int32_t actions;
        const char* name;
        int32_t sprite;
        Tiles expected;
    };
    // Wall is 3 x 1. Swapped at rotation 0 it stands upright on x = 10, rows 9 to 11, and for
    // sprites it lies along row 10, columns 9 to 11. Sprite id 0 shows the brush rectangle even
    // without a name, while with id 4 the name decides. Unknown types fall back to the cursor
    // tile.
    const Case cases[] = {
        {"elevation brush", EDIT_ELEVATION, nullptr, -1, brush},
        {"terrain brush", EDIT_TERRAIN, "Wall", -1, brush},
        {"others without a name", EDIT_OTHERS, nullptr, -1, {}},
        {"roads by any case", EDIT_OTHERS, "add_ROADS", -1, brush},
        {"fords", EDIT_OTHERS, "Add_Fords", -1, brush},
        {"others: a type's footprint, swapped", EDIT_OTHERS, "Wall", -1, {{10, 9}, {10, 10}, {10, 11}}},
        {"buildings: an unknown type", EDIT_BUILDINGS, "Nothing", -1, cursor},
        {"buildings: a type", EDIT_BUILDINGS, "Wall", -1, {{10, 9}, {10, 10}, {10, 11}}},
        {"border posts", EDIT_BORDER_POSTS, "Wall", -1, cursor},
        {"sprites: the brush rectangle", EDIT_SPRITES, nullptr, 0, rectWithoutFarEnds},
        {"sprites: a type, not swapped", EDIT_SPRITES, "Wall", 4, {{9, 10}, {10, 10}, {11, 10}}},
        {"sprites: an unknown type", EDIT_SPRITES, "Nothing", 4, cursor},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Editor().m_iEditActions = c.actions;
        Editor().m_iSpriteTypeID = c.sprite;
        Editor().SetEditName(c.name);
        const auto v = Editor().GetHighlightTiles();
        EXPECT_EQ(Tiles(v.begin(), v.end()), c.expected);
    }
    // Off the map there is no highlight.
    Editor().m_iEditActions = EDIT_BORDER_POSTS;
    Editor().m_iCursorX = kSize;
    EXPECT_TRUE(Editor().GetHighlightTiles().empty());
    Editor().ClearEditName();
    db.Clear();
}

// A stand-in graphic: a model instance at a chosen place.
struct PlacedGraphic : cClientGraphic
{
    PlacedGraphic(cClientGameObject* pOwner, float x, float y) : cClientGraphic(pOwner) { m_Instance.SetPosition(x, y, 0); }
    void Draw() override {}
    cModelInstance* GetModelInstance() const override { return &m_Instance; }
    // Mutable because GetModelInstance is const but hands out a pointer through which the instance
    // can be changed.
    mutable cModelInstance m_Instance;
};

// Client objects of a map's first list, each with a placed graphic; taken off
// the list and freed at the end.
struct PlacedObjects
{
    explicit PlacedObjects(cBaseMap& map) : pList(map.GetClientObjectList(0)) {}
    // Each object leaves the list before it is deleted, so the map keeps no pointer to freed
    // memory. Its graphic pointer is cleared first because the graphic belongs to the unique_ptr
    // in objects, which frees it after this body has run.
    ~PlacedObjects()
    {
        for (auto& [pObject, pGraphic] : objects)
        {
            pList->Remove(pObject);
            pObject->m_pGraphic = nullptr;
            delete pObject;
        }
    }
    // The object gets a plain pointer to the graphic before ownership moves into the vector. The
    // pointer stays valid when the vector grows, since moving a unique_ptr does not move what it
    // points to.
    cClientGameObject* Add(const char* pName, float x, float y)
    {
        auto* pObject = new cClientGameObject;
        pObject->SetName(pName);
        auto pGraphic = std::make_unique<PlacedGraphic>(pObject, x, y);
        pObject->m_pGraphic = pGraphic.get();
        pList->Add(pObject);
        objects.emplace_back(pObject, std::move(pGraphic));
        return pObject;
    }
    cClientObjectList* pList;
    std::vector<std::pair<cClientGameObject*, std::unique_ptr<PlacedGraphic>>> objects;
};

// A map object is taken when the middle of its footprint lies inside the four
// ground points; one already selected is not taken twice.
TEST_F(MapEditorTest, ObjectsInsideTheScreenRectangleAreSelected)
{
    const std::string table = "Wall\tCOMBAT_MAP\t3\t1\tBlBuilding\tWall button\tGraphics\\MapObjects\\Wall.gr2\r\n";
    cMapObjectDatabase& db = GetMapObjectDatabase();
    ASSERT_TRUE(db.LoadTableText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
    // The client object list may not exist yet on a blank map, so the map is initialised when it
    // is missing.
    if (!m_pMap->GetClientObjectList(0))
    {
        ASSERT_TRUE(m_pMap->initialize());
    }
    ASSERT_NE(m_pMap->GetClientObjectList(0), nullptr);
    float sx, sy;
    m_pMap->GetTileSize(sx, sy);
    PlacedObjects placed(*m_pMap);
    // Tile number plus one half, times the tile size, is the middle of that tile in world units,
    // so this wall is placed on tile (10, 10). The other one at (25, 25) is far outside the
    // rectangle.
    cClientGameObject* pWall = placed.Add("Wall", 10.5f * sx, 10.5f * sy);
    cClientGameObject* pFar = placed.Add("Wall", 25.5f * sx, 25.5f * sy);
    // Around the middle tile (11, 10) of the wall at (10, 10).
    float middle[3];
    m_pMap->GetTileWorldPosition(11, 10, middle);
    // Half a tile to each side makes a square of exactly one tile around the middle. The test
    // would fail if the object were judged by its own position at tile (10, 10) instead of by the
    // middle of its footprint.
    const float h = 0.5f * sx;
    // The corners are listed in turn around the square, so neighbouring entries form its sides.
    const float corners[4][3] = {{middle[0] - h, middle[1] - h, 0},
                                 {middle[0] + h, middle[1] - h, 0},
                                 {middle[0] + h, middle[1] + h, 0},
                                 {middle[0] - h, middle[1] + h, 0}};
    Editor().m_Selection.clear();
    Editor().SelectObjectsInScreenRect(corners, m_pMap);
    EXPECT_EQ(Editor().m_Selection, std::vector<cClientGameObject*>{pWall});
    Editor().SelectObjectsInScreenRect(corners, m_pMap);
    EXPECT_EQ(Editor().m_Selection.size(), 1u) << "no object twice";
    EXPECT_EQ(std::count(Editor().m_Selection.begin(), Editor().m_Selection.end(), pFar), 0);
    // Without a map the call returns and leaves the earlier selection as it was.
    Editor().SelectObjectsInScreenRect(corners, nullptr);
    EXPECT_EQ(Editor().m_Selection.size(), 1u);
    // The selection holds plain pointers. It has to be emptied before placed frees the walls at
    // the end of the test, because the fixture resets the editor only after that.
    Editor().m_Selection.clear();
    db.Clear();
}

// Saving a map reports combat map objects at or below (0, 0) once: one box
// for each such object, then never again.
TEST_F(MapEditorTest, ObjectsAtTheOriginAreReportedOnce)
{
    auto combat = std::make_unique<cCombatMap>();
    combat->BuildBlankMap(16);
    cCombatMap* pCombat = combat.get();
    gGame.GetMapList().SetMap(COMBAT, std::move(combat));
    ASSERT_TRUE(pCombat->initialize());
    ASSERT_NE(pCombat->GetClientObjectList(0), nullptr);
    // The flag is static and outlasts a test, so it is cleared before the check and again at the
    // end. If it were already set, no box would be queued.
    cMapEditor::s_bOriginReported = false;
    g_DialogCallQueue.Clear();
    {
        PlacedObjects placed(*pCombat);
        // With x = 5 and y = 0 only one coordinate is at the origin, which is not enough. The two
        // objects with both coordinates at or below zero give the two boxes.
        placed.Add("Fine", 5.0f, 0.0f);
        placed.Add("Lost", 0.0f, 0.0f);
        placed.Add("AlsoLost", -1.0f, -2.0f);
        cMapEditor::CheckObjectsAtOrigin();
        EXPECT_EQ(g_DialogCallQueue.Count(), 2u);
        EXPECT_TRUE(cMapEditor::s_bOriginReported);
        cMapEditor::CheckObjectsAtOrigin();
        EXPECT_EQ(g_DialogCallQueue.Count(), 2u) << "reported once";
    }
    g_DialogCallQueue.Clear();
    cMapEditor::s_bOriginReported = false;
}

// An edited map saved, loaded and saved again is the same file; the edited
// map is a seed of the map file fuzzer (GAME_UPDATE_FIXTURES=1 writes it).
class EditedMapFileTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetCurrentMap(KINGDOM);
        // An overlay tile set for the kingdom maps, so that the river page is matched.
        cTilesetList& overlays = gGame.GetOverlayTilesetList();
        const int32_t id = overlays.Add();
        ASSERT_TRUE(overlays.GetOverlayTileset(id)->Setup(1, 0, 16, 16));
        overlays.Assign(id, KINGDOM);
        gGame.GetCurrentMap()->SetMapKind(KINGDOM);
        ASSERT_TRUE(Run("0 16 buildmap"));
        ASSERT_TRUE(cFileSystem::MakeDirectory(u"Map"));
        GetMapEditor().m_cEditMode = EDIT_KINGDOM_MAP;
        GetMapEditor().Reset();
        GetMapEditor().m_pUndo->Clear();
    }
    void TearDown() override
    {
        GetMapEditor().Reset();
        GetMapEditor().m_pUndo->Clear();
        // The maps and the overlay tile sets live in the global game object, so both are removed
        // before the shell goes down and the next test begins.
        gGame.GetMapList().DeleteMaps();
        gGame.GetOverlayTilesetList().DeleteAll();
        ShellTest::TearDown();
    }
    // Reads a file for comparison. A failed read is reported by EXPECT, because ASSERT cannot be
    // used in a function that returns a value, so callers have to check for an empty result before
    // comparing.
    std::vector<uint8_t> Bytes(const char16_t* pPath)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(cFileSystem::ReadWholeFile(pPath, bytes));
        return bytes;
    }
};

TEST_F(EditedMapFileTest, SaveLoadSaveIsTheSameFile)
{
    // A hill, a painted layer, a road and a river with its ford.
    ASSERT_TRUE(Run("1 3 0 setbrushsize 1 setbrushmode 0 setbrushshape 1 1 seteditaction -1 setspritetypeid "
                    "6 seteditorelevation"));
    cMapEditor& e = GetMapEditor();
    e.OnLeftButtonDown(5, 5);
    // The tool before has to be cleared, since seteditaction adds its bit to those already set and
    // two tools would be active together.
    ASSERT_TRUE(Run("cleareditaction 2 1 seteditaction 2 setspritetypeid"));
    e.OnLeftButtonDown(10, 4);
    ASSERT_TRUE(Run("cleareditaction 128 1 seteditaction 0 1 0 setbrushsize 0 setbrushmode"));
    e.SetEditName("Add_Roads");
    for (int32_t x = 2; x < 12; ++x)
        e.OnLeftButtonDown(x, 12);
    e.SetEditName("Add_River");
    // The river runs the full height of the map at x = 8. It has to be there before the fords,
    // which need a river tile above and below them.
    for (int32_t y = 0; y < 16; ++y)
        e.OnLeftButtonDown(8, y);
    e.SetEditName("Add_Fords");
    e.OnLeftButtonDown(8, 8);
    e.OnLeftButtonDown(8, 9);
    cBaseMap* pMap = gGame.GetCurrentMap();
    ASSERT_TRUE(pMap->GetTileFlags(8, 8) & TILE_FLAG_FORD);
    // The river's pictures on its page: going on below its first tile, the
    // ford of two tiles, the river below it.
    const auto riverGraphics = [](const cBaseMap& map) {
        std::vector<int16_t> graphics;
        for (int32_t y = 7; y <= 10; ++y)
            graphics.push_back(map.GetTileMap().GetTile(8, y).overlayGraphic[5]);
        return graphics;
    };
    const std::vector<int16_t> edited{154, 164, 165, 154};
    EXPECT_EQ(riverGraphics(*pMap), edited);
    EXPECT_FLOAT_EQ(pMap->GetTileElevation(5, 5), 6.0f);

    // The name comes with a wrong extension and has to end up as Edited.qxm. The backslashes are
    // doubled twice, once for C++ and once for the script string.
    ASSERT_TRUE(Run("\"Edited.txt\" \"Map\\\\\" \".qxm\" savemap"));
    const std::vector<uint8_t> first = Bytes(u"Map\\Edited.qxm");
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(Run("\"Edited.qxm\" \"Map\\\\\" 0 loadeditormap"));
    // The current map is asked for again from here on instead of using pMap, because loading may
    // have put another map object in its place.
    EXPECT_FLOAT_EQ(gGame.GetCurrentMap()->GetTileElevation(5, 5), 6.0f);
    EXPECT_TRUE(gGame.GetCurrentMap()->GetTileFlags(8, 8) & TILE_FLAG_FORD);
    EXPECT_EQ(riverGraphics(*gGame.GetCurrentMap()), edited) << "loaded with its river and ford";
    ASSERT_TRUE(Run("\"Edited\" \"Map\\\\\" \".qxm\" savemap"));
    // Comparing the bytes also covers data that the checks above do not look at: anything lost or
    // reordered by loading would change the second file.
    EXPECT_EQ(Bytes(u"Map\\Edited.qxm"), first);
    // Being set is enough, the value is not looked at. The file is then written into the source
    // tree, so ordinary runs leave the corpus alone.
    if (std::getenv("GAME_UPDATE_FIXTURES"))
    {
        std::ofstream out(std::filesystem::path(GAME_SOURCE_DIR) / "Code/Tests/fuzz/corpus/fuzz_mapfile/map_edited.qxm",
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(first.data()), std::streamsize(first.size()));
    }
}

// The staged game: the main menu's Editor button opens Vael in the editor, a
// hill is raised and scrub painted with the tool bar's buttons, the last
// stroke undone, the map saved under a new name and loaded back.
class EditorOnVaelTest : public EditedMapFileTest
{
};

TEST_F(EditorOnVaelTest, EditorButtonEditsUndoesSavesAndLoads)
{
    LoadStagedProject();
    if (!cFileSystem::Exists(u"Map\\Resource\\Vael.qxm"))
        GTEST_SKIP() << "the build stages Vael with the maps";
    for (const char16_t* pName :
         {u"Start_Editor_Button", u"Map_Editor_dlg", u"Map_Editor_Elevation_ReadingButton", u"Map_Editor_Elevation_Height",
          u"Map_Editor_ElevationDefine_Edit", u"Map_Editor_Brush_Gfx", u"Map_Editor_Undo_Button", u"Map_Editor_Save_Button"})
        ASSERT_NE(m_pDlg->FindItem(pName, false), nullptr) << U16ToUtf8(pName);
    auto press = [&](const char16_t* pName) { m_pDlg->FindItem(pName, false)->OnLButtonUp(); };
    // SetUp has already switched the edit mode on. It is put back to 0 so that the check below
    // shows that the button itself starts the editor.
    GetMapEditor().m_cEditMode = 0;
    press(u"Start_Editor_Button");
    ASSERT_EQ(gGame.IsMapEditorActive(), EDIT_KINGDOM_MAP);
    EXPECT_TRUE(IsOpen(u"Map_Editor_dlg"));
    cBaseMap* pMap = gGame.GetCurrentMap();
    ASSERT_TRUE(pMap && pMap->IsKingdomMap());
    EXPECT_EQ(GetMapEditor().m_Brushes[4].m_iDiameter, 20);
    const int32_t cx = pMap->GetWidthInTiles() / 2, cy = pMap->GetHeightInTiles() / 2;

    press(u"Map_Editor_Elevation_Button");
    press(u"Map_Editor_Brush5_Button");
    press(u"Map_Editor_Round_Button");
    GetMapEditor().OnLeftButtonDown(cx, cy);
    // Raising the number takes the place of the button release. It separates the hill from the
    // scrub stroke, so the undo below takes back the scrub and keeps the hill.
    ++cUndo::m_UndoNumber;
    EXPECT_FLOAT_EQ(pMap->GetTileElevation(cx, cy), 14.0f);
    press(u"Map_Editor_Scrub_Button");
    // The layer is read before painting because the map brings its own terrain, and the undo has
    // to return to that value, whatever it is.
    const int32_t sx = cx + 10, before = pMap->GetTopTileLayer(sx, cy);
    GetMapEditor().OnLeftButtonDown(sx, cy);
    ++cUndo::m_UndoNumber;
    EXPECT_EQ(pMap->GetTopTileLayer(sx, cy), 2);
    press(u"Map_Editor_Undo_Button");
    EXPECT_EQ(pMap->GetTopTileLayer(sx, cy), before);

    ASSERT_TRUE(Run("\"Map_Editor_SaveName_Edit\" \"VaelEdited\" Dlg_SetDlgItemText"));
    press(u"Map_Editor_Save_Button");
    ASSERT_TRUE(cFileSystem::Exists(u"Map\\VaelEdited.qxm"));
    // The hill is flattened in memory after the save, so a height of 14 after loading can only
    // come from the file.
    pMap->SetTileElevation(cx, cy, 0.0f);
    ASSERT_TRUE(Run("\"VaelEdited.qxm\" \"Map\\\\\" 0 loadeditormap"));
    EXPECT_FLOAT_EQ(gGame.GetCurrentMap()->GetTileElevation(cx, cy), 14.0f);
    EXPECT_EQ(gGame.GetCurrentMap()->GetTopTileLayer(sx, cy), before);
}

TEST_F(MapEditorTest, DebugLinesWithoutNames)
{
    Editor().m_iCursorX = 4, Editor().m_iCursorY = 5;
    Editor().m_iEditActions = EDIT_TERRAIN;
    std::u16string first, second;
    Editor().FormatDebugLines(first, second);
    const std::string a = U16ToUtf8(first);
    // Searching backwards from position 0 finds the text only at the very start, so this tests the
    // prefix. The undo number varies with the tests run before, which is why the next check looks
    // for its label alone.
    EXPECT_EQ(a.rfind("x=4,y=5,", 0), 0u) << a;
    EXPECT_NE(a.find("cUndo::m_UndoNumber="), std::string::npos) << a;
    EXPECT_EQ(U16ToUtf8(second), "mode=2,brush=0,spriteid=-1 (x=4,y=5)");
    // Off the map no lines.
    Editor().m_iCursorX = -1;
    Editor().FormatDebugLines(first, second);
    EXPECT_TRUE(first.empty() && second.empty());
}
}  // namespace

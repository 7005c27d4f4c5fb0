// Parcel queries, free-tile searches and the restriction of the movement grids
// on a 16 x 16 map: parcel 1 for x < 8, parcel 2 for x >= 8, parcel 0 (none) in
// row 15; every tile land (flag 0x10) with open army and ship cells unless a
// case blocks some.
#include "KingdomFixture.h"
#include "TestArmies.h"

class KingdomSearchTest : public KingdomTest
{
protected:
    void SetUp() override
    {
        KingdomTest::SetUp();
        BuildMap(16, [](int32_t x, int32_t y) { return y == 15 ? 0 : x < 8 ? 1 : 2; });
        cTileMap& tiles = m_Map.GetTileMap();
        ASSERT_TRUE(tiles.GetArmyGrid().Allocate(16, 16));
        ASSERT_TRUE(tiles.GetShipGrid().Allocate(16, 16));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                m_Map.SetTileFlags(x, y, 0x10, true);
    }

    void BlockArmy(int32_t x, int32_t y) { m_Map.GetTileMap().GetArmyGrid().bytes[size_t(x + y * 16)] = 255; }
    void BlockArmyAll()
    {
        for (int32_t i = 0; i < 256; ++i)
            m_Map.GetTileMap().GetArmyGrid().bytes[size_t(i)] = 255;
    }
    void OpenArmy(int32_t x, int32_t y) { m_Map.GetTileMap().GetArmyGrid().bytes[size_t(x + y * 16)] = 1; }
};

TEST_F(KingdomSearchTest, ParcelQueries)
{
    EXPECT_EQ(-1, m_Map.GetParcelAtTile(3, 15));
    EXPECT_EQ(0, m_Map.GetRawParcelAtTile(3, 15));
    EXPECT_EQ(2, m_Map.GetParcelAtTile(9, 0));
    // A tile point is two tile coordinates, not a world position.
    EXPECT_EQ(2, m_Map.GetParcelAtTilePoint(9, 0));
    EXPECT_EQ(1, m_Map.GetParcelAtTilePoint(7, 14));
    EXPECT_EQ(-1, m_Map.GetParcelAtTilePoint(7, 15));
    EXPECT_EQ(-1, m_Map.GetParcelAtTilePoint(16, 0));
    float w, h;
    m_Map.GetTileSize(w, h);
    // A point beyond the far edge reads the last column and row.
    EXPECT_EQ(2, m_Map.GetParcelAtPoint(w * 100.0f, h * 3.5f));
    EXPECT_EQ(-1, m_Map.GetParcelAtPoint(w * 3.0f, h * 100.0f));
    EXPECT_EQ(1, m_Map.GetParcelAtPoint(-50.0f, 0.0f));
    // Regions come from used parcel region records.
    m_Map.GetParcelRegions().Get(2)->m_uRegionID = 7;
    EXPECT_EQ(7, m_Map.GetRegionAtTile(9, 0));
    EXPECT_EQ(-1, m_Map.GetRegionAtTile(9, 15));
}

TEST_F(KingdomSearchTest, OpenTileRingsVisitTopAndBottomRowsFirst)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> open;
        int32_t limit;
        bool found;
        int32_t x, y;
    };
    const std::vector<Case> cases = {
        {"the point itself", {{5, 5}}, 3, true, 5, 5},
        {"bottom row before right column", {{6, 5}, {4, 6}}, 3, true, 4, 6},
        {"top before bottom in a column", {{5, 6}, {5, 4}}, 3, true, 5, 4},
        {"second ring", {{7, 3}}, 3, true, 7, 3},
        {"beyond the limit", {{9, 5}}, 3, false, 5, 5},
        {"nothing on the whole map", {}, 40, false, 5, 5},
    };
    for (const Case& c : cases)
    {
        BlockArmyAll();
        for (const auto& [x, y] : c.open)
            OpenArmy(x, y);
        int32_t p[2] = {5, 5};
        EXPECT_EQ(c.found, m_Map.FindOpenTile(p, c.limit)) << c.name;
        EXPECT_EQ(c.x, p[0]) << c.name;
        EXPECT_EQ(c.y, p[1]) << c.name;
    }
    // A ring that reaches past the top edge is clamped: its top row is row 0, visited
    // column by column before the ring's side columns and its bottom row's later tiles.
    BlockArmyAll();
    OpenArmy(8, 4);
    OpenArmy(2, 0);
    int32_t p[2] = {5, 1};
    ASSERT_TRUE(m_Map.FindOpenTile(p, 3));
    EXPECT_EQ(2, p[0]);
    EXPECT_EQ(0, p[1]);
}

TEST_F(KingdomSearchTest, ParcelTileSearches)
{
    // Parcel 2's nearest open tile from (2, 3) is in its first column.
    int32_t p[2] = {2, 3};
    ASSERT_TRUE(m_Map.FindNearestTileOfParcel(2, p));
    EXPECT_EQ(8, p[0]);
    EXPECT_EQ(3, p[1]);
    int32_t q[2] = {2, 3};
    EXPECT_FALSE(m_Map.FindNearestTileOfParcel(77, q));

    // The nearest open land tile of a wanted parcel, or of any parcel (-1).
    int32_t wanted = 2;
    int32_t r[2] = {5, 5};
    ASSERT_TRUE(m_Map.FindNearestParcelTile(wanted, r, 5));
    EXPECT_EQ(8, r[0]);
    int32_t any = -1;
    int32_t s[2] = {4, 4};
    ASSERT_TRUE(m_Map.FindNearestParcelTile(any, s, 5));
    EXPECT_EQ(1, any);

    // A blocked tile moves to an open one of its own parcel in the 5 x 5 square.
    BlockArmy(6, 6), BlockArmy(7, 6);
    int32_t t[2] = {6, 6};
    m_Map.FindTileOfSameParcel(t);
    EXPECT_EQ(6, t[0]);
    EXPECT_EQ(7, t[1]);

    // A free neighbour of the target within one tile of the source, no army on it.
    AddTestArmy(GetServerGame().GetResourceLevel().m_Armies, 1, 0, 4, 4);
    int32_t target[2] = {5, 5};
    ASSERT_TRUE(m_Map.FindFreeAdjacentTile(4, 5, target));
    // (4, 4) holds the army; (5, 4) is the first free one.
    EXPECT_EQ(5, target[0]);
    EXPECT_EQ(4, target[1]);
}

TEST_F(KingdomSearchTest, OpenSeedTileStaysOffTheMapEdge)
{
    // Layer 8 on every tile but the corner (0, 0).
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            m_Map.GetTileMap().GetTile(x, y).usedLayers = (x == 0 && y == 0) ? 1 : 0x100;
    int32_t p[2] = {0, 0};
    ASSERT_TRUE(m_Map.FindOpenSeedTile(p));
    EXPECT_EQ(1, p[0]);
    EXPECT_EQ(2, p[1]);
    int32_t q[2] = {7, 7};
    ASSERT_TRUE(m_Map.FindOpenSeedTile(q));
    EXPECT_EQ(7, q[0]);
}

TEST_F(KingdomSearchTest, RestrictMovementGridsKeepsSeededParcels)
{
    cParcelRegion& seeded = *m_Map.GetParcelRegions().Get(1);
    seeded.m_Seed[0] = 2, seeded.m_Seed[1] = 2;
    // Ship cells: open only in column 8.
    cMoveGrid& ship = m_Map.GetTileMap().GetShipGrid();
    for (int32_t i = 0; i < 256; ++i)
        ship.bytes[size_t(i)] = i % 16 == 15 ? 1 : 255;
    ship.bytes[size_t(3 * 16 + 8)] = 1;
    m_Map.RestrictMovementGrids();
    EXPECT_NE(255, m_Map.GetMoveCost(true, 7, 3));   // parcel 1 has a seed tile
    EXPECT_EQ(255, m_Map.GetMoveCost(true, 8, 3));   // parcel 2 has none
    EXPECT_EQ(255, m_Map.GetMoveCost(true, 3, 15));  // no parcel
    EXPECT_EQ(255, m_Map.GetMoveCost(false, 8, 3));  // next to open army cells
    EXPECT_EQ(1, m_Map.GetMoveCost(false, 15, 3));   // open sea stays
}

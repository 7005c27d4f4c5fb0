// The kingdom map's searches for the tiles of a parcel: a landing tile near a
// castle site, the parcel's tile nearest a point, and the first usable tile of a
// start block.
#include "KingdomFixture.h"
#include "maps/cTileMap.h"

namespace
{
class ParcelTilesTest : public KingdomTest
{
protected:
    void SetUp() override
    {
        KingdomTest::SetUp();
        // Parcel 1 left of column 8, parcel 2 right of it; every tile open to armies,
        // ships only on columns 12 and above.
        BuildMap(16, [](int32_t x, int32_t) { return x < 8 ? 1 : 2; });
        cTileMap& tiles = m_Map.GetTileMap();
        ASSERT_TRUE(tiles.GetArmyGrid().Allocate(16, 16));
        ASSERT_TRUE(tiles.GetShipGrid().Allocate(16, 16));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 12; ++x)
                tiles.GetShipGrid().bytes[size_t(x + y * 16)] = kMoveBlocked;
    }
    void Block(int32_t x, int32_t y) { m_Map.GetTileMap().GetArmyGrid().bytes[size_t(x + y * 16)] = kMoveBlocked; }
};
}  // namespace

TEST_F(ParcelTilesTest, TheSearchesStayInTheirParcelAndOnOpenTiles)
{
    int32_t x = -1, y = -1;
    // The landing search widens ring by ring to the first tile open to both.
    EXPECT_TRUE(m_Map.FindLandingTileNear(9, 4, x, y));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 1);
    EXPECT_TRUE(m_Map.FindLandingTileNear(13, 4, x, y));
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 4);

    // The nearest tile of parcel 1 to a point in parcel 2, past a blocked tile.
    Block(7, 5);
    EXPECT_TRUE(m_Map.FindClosestTileInParcel(1, 10, 5, x, y));
    EXPECT_EQ(y, 4);
    EXPECT_EQ(x, 7);
    EXPECT_FALSE(m_Map.FindClosestTileInParcel(3, 10, 5, x, y));

    // The start block runs right and down from the start tile, row by row.
    Block(5, 2), Block(6, 2), Block(7, 2);
    EXPECT_TRUE(m_Map.FindUsableTileInParcel(1, 5, 2, x, y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 3);
    for (int32_t by = 10; by < 15; ++by)
        Block(7, by);
    EXPECT_FALSE(m_Map.FindUsableTileInParcel(1, 7, 10, x, y));
}

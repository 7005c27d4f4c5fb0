// Whether a kingdom-map object stands where the player can see it: its tile's
// block of 8 x 8 tiles is one the tile render map shows.
#include <gtest/gtest.h>

#include <memory>

#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cTileRenderMap.h"
#include "resource/cServerResourceObjectData.h"
#include "shell/util_Game.h"

namespace
{
TEST(VisibleCell, AnObjectIsSeenWhenTheBlockOfItsTileIsShown)
{
    cTileRenderMap& render = gGame.GetMapList().GetTileRenderMap();
    const cServerResourceObjectData nowhere(1, 0, 9 * 6.0f, 1 * 6.0f, 0.0f);
    gGame.GetMapList().SetMap(KINGDOM, nullptr);
    EXPECT_FALSE(nowhere.IsInVisibleCell()) << "without a kingdom map";

    auto map = std::make_unique<cKingdomMap>();
    ASSERT_TRUE(map->CreateTileMap(64, 64));
    float w = 0, d = 0;
    map->GetTileSize(w, d);
    gGame.GetMapList().SetMap(KINGDOM, std::move(map));
    render.Reset(8);
    const int32_t shown[][2] = {{1, 0}, {2, 3}};
    render.SetVisibleBlocks(shown, 2);

    struct Case
    {
        int32_t column, row;
        bool seen;
    } cases[] = {
        {8, 0, true},    // first tile of block (1, 0)
        {15, 7, true},   // last tile of it
        {7, 0, false},   // block (0, 0)
        {16, 0, false},  // block (2, 0)
        {16, 24, true},  // block (2, 3): rows count whole blocks
        {23, 23, false}, // block (2, 2)
        {8, 8, false},   // block (1, 1)
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        const cServerResourceObjectData object(1, 0, (float(c.column) + 0.5f) * w, (float(c.row) + 0.5f) * d, 0.0f);
        EXPECT_EQ(object.IsInVisibleCell(), c.seen);
    }
    render.SetVisibleBlocks(nullptr, 0);
    gGame.GetMapList().SetMap(KINGDOM, nullptr);
}
}  // namespace

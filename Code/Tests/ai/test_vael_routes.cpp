// Routes on the bundled kingdom map "Vael" as the game loads it: along the parcel
// path table its map file carries (made by the map import's save) every walk
// arrives without meeting a parcel twice, and the worker finds a route between
// the centres of parcel 1 and the parcel farthest from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "VaelWorld.h"
#include "ai/cFindMove.h"
#include "core/FileSystem.h"
#include "houses/cParcelRegion.h"

namespace
{
class cVaelFindMove : public cFindMove
{
public:
    void DeliverResult(const cPathResult& r) override { m_Moves.push_back(r.m_info.m_NumMoves); }
    std::vector<int32_t> m_Moves;
};
}  // namespace

TEST(VaelRoutes, TheMapFilesTableAndTheWorkerFindTheirWay)
{
    const std::filesystem::path user =
        std::filesystem::temp_directory_path() / ("vael_routes_test_" + std::to_string(::getpid()));
    cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
    cFileSystem::SetUserFolder(user.string());
    map_screen::VaelWorld vael;
    ASSERT_NO_FATAL_FAILURE(vael.Load());
    cBorderSystem& borders = vael.map->GetBorderSystem();
    cParcelPathTable& table = borders.GetPathTable();
    ASSERT_TRUE(table.IsBuilt());
    const int32_t n = table.GetSide();
    ASSERT_EQ(16, n);
    int32_t routes = 0, arrived = 0;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = 0; k < n; ++k)
        {
            if (i == k || table.GetNextHop(i, k) == 255)
                continue;
            ++routes;
            arrived += table.Walk(i, k).back() == k;
        }
    EXPECT_GT(routes, 15 * 14 / 2);
    EXPECT_EQ(routes, arrived);

    // The worker: a route from parcel 1's centre to the farthest parcel's.
    const cParcelRegionlist& regions = vael.map->GetParcelRegions();
    int32_t fx, fy, best = -1, bx = -1, by = -1;
    regions.Get(1)->GetCenterTile(fx, fy);
    for (int32_t p = 2; p < n; ++p)
    {
        int32_t x, y;
        regions.Get(p)->GetCenterTile(x, y);
        const int32_t d = (x - fx) * (x - fx) + (y - fy) * (y - fy);
        if (x > 0 && y > 0 && d > best)
            best = d, bx = x, by = y;
    }
    ASSERT_GT(best, 0);
    cVaelFindMove finder;
    finder.Init();
    ASSERT_EQ(vael.map, finder.GetMoveMap().GetKingdomMap());
    cPathRequest q;
    q.m_iKind = PATH_REQUEST_FullPath;
    q.m_iObjectID = 1;
    q.m_iReplyKind = PATH_REPLY_ARMY;
    q.m_iFromTile = vael.map->GetTileIndex(fx, fy);
    q.m_iToTile = vael.map->GetTileIndex(bx, by);
    ASSERT_TRUE(finder.AddRequest(q));
    finder.DispatchResults();
    ASSERT_EQ(1u, finder.m_Moves.size());
    EXPECT_GE(finder.m_Moves[0], std::max(std::abs(bx - fx), std::abs(by - fy)));
    std::filesystem::remove_all(user);
}

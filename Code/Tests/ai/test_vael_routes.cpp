// Routes on the bundled kingdom map "Vael" as the game loads it: along the parcel
// path table its map file carries (made by the map import's save) every walk
// arrives without meeting a parcel twice, the worker finds a route between the
// centres of parcel 1 and the parcel farthest from it, and an army ordered
// there marches the route and arrives, the same way in two runs; a ship
// carries an army from the port town to the port city.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "EventRecorder.h"
#include "ServerReset.h"
#include "VaelWorld.h"
#include "ai/cFindMove.h"
#include "ai/cServerResourceArmyAI.h"
#include "resource/cArmyTuning.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerShipList.h"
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

// The staged installation with a user folder of its own for the test's life.
class cStagedFolders
{
public:
    cStagedFolders()
        : m_User(std::filesystem::temp_directory_path() / ("vael_routes_test_" + std::to_string(::getpid())))
    {
        cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
        cFileSystem::SetUserFolder(m_User.string());
    }
    ~cStagedFolders() { std::filesystem::remove_all(m_User); }
    cStagedFolders(const cStagedFolders&) = delete;
    cStagedFolders& operator=(const cStagedFolders&) = delete;

private:
    std::filesystem::path m_User;
};

// The centre tiles of parcel 1 and of the parcel whose centre lies farthest from it.
void FarthestCentres(const cKingdomMap& map, int32_t n, int32_t& fx, int32_t& fy, int32_t& bx, int32_t& by)
{
    const cParcelRegionlist& regions = map.GetParcelRegions();
    int32_t best = -1;
    bx = by = -1;
    regions.Get(1)->GetCenterTile(fx, fy);
    for (int32_t p = 2; p < n; ++p)
    {
        int32_t x, y;
        regions.Get(p)->GetCenterTile(x, y);
        const int32_t d = (x - fx) * (x - fx) + (y - fy) * (y - fy);
        if (x > 0 && y > 0 && d > best)
            best = d, bx = x, by = y;
    }
}
}  // namespace

TEST(VaelRoutes, TheMapFilesTableAndTheWorkerFindTheirWay)
{
    cStagedFolders folders;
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
    int32_t fx, fy, bx, by;
    FarthestCentres(*vael.map, n, fx, fy, bx, by);
    ASSERT_GT(bx, 0);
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
}

TEST(VaelRoutes, AnArmyMarchesAcrossTheMapAndArrivesTheSameWayTwice)
{
    cStagedFolders folders;
    map_screen::VaelWorld vael;
    ASSERT_NO_FATAL_FAILURE(vael.Load());
    int32_t fx, fy, bx, by;
    FarthestCentres(*vael.map, vael.map->GetBorderSystem().GetPathTable().GetSide(), fx, fy, bx, by);
    ASSERT_GT(bx, 0);
    const cArmyTuning saved = g_ArmyTuning;
    g_ArmyTuning.m_fBaseMovementRate = 1.0f;
    for (float& f : g_ArmyTuning.m_ForagingMovementPenalty)
        f = 1.0f;
    cEventRecording events;
    cFindMove finder;
    finder.Init();
    struct March
    {
        int32_t arrivalTick = -1;
        uint64_t trace = 1469598103934665603ull;
        std::vector<int32_t> events;
        int32_t x = -1, y = -1;
    };
    const auto march = [&] {
        ResetServerGame();
        events.Types().clear();
        cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
        float at[3];
        vael.map->GetTileWorldPosition(fx, fy, at);
        cServerResourceArmy* army = armies.ServerCreateArmy(at);
        army->GetArmyData().m_iOwnerPlayerId = 0;
        army->GetArmyData().PlaceAt(at);
        army->GetArmyData().ResetMoveTarget();
        army->GetArmyAI()->OrderMove(bx, by);
        March m;
        for (int32_t tick = 0; tick < 20000 && m.arrivalTick < 0; ++tick)
        {
            finder.DispatchResults();
            armies.Tick();
            ++GetServerGame().m_iTick;
            for (float f : army->GetArmyData().m_Position)
            {
                uint32_t bits = 0;
                std::memcpy(&bits, &f, 4);
                m.trace = (m.trace ^ bits) * 1099511628211ull;
            }
            if (army->GetArmyData().GetOrderCount() == 0)
                m.arrivalTick = tick;
        }
        army->GetArmyData().GetTilePosition(m.x, m.y);
        m.events = events.Types();
        return m;
    };
    const March first = march(), second = march();
    EXPECT_EQ(bx, first.x);
    EXPECT_EQ(by, first.y);
    // At least a second a tile for the larger axis distance.
    EXPECT_GE(first.arrivalTick, 15 * std::max(std::abs(bx - fx), std::abs(by - fy)));
    EXPECT_EQ(std::vector<int32_t>{cServerResourceArmyAI::kEventArmyReachedDestination}, first.events);
    EXPECT_EQ(first.arrivalTick, second.arrivalTick);
    EXPECT_EQ(first.trace, second.trace);
    ResetServerGame();
    finder.Shutdown();
    g_ArmyTuning = saved;
}

// A ship of the port town (parcel 3) carries an army to the port city
// (parcel 9) over the sea of Vael and lands it on the city's castle site.
TEST(VaelRoutes, AShipCarriesAnArmyFromThePortTownToThePortCity)
{
    cStagedFolders folders;
    map_screen::VaelWorld vael;
    ASSERT_NO_FATAL_FAILURE(vael.Load());
    ResetServerGame();
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    ASSERT_TRUE(level.m_Parcels.Allocate());
    // The landing sites beside the castle sites, and the castle sites on the
    // parcels' tiles nearest them, as a new game places them.
    for (int32_t id : {3, 9})
    {
        cParcelRegion& r = *vael.map->GetParcelRegions().Get(id);
        ASSERT_TRUE(r.HasCastleSite()) << id;
        vael.map->FindLandingTileNear(r.m_Castle[0], r.m_Castle[1], r.m_Placed[0], r.m_Placed[1]);
        int32_t x = -1, y = -1;
        if (vael.map->FindClosestTileInParcel(id, r.m_Placed[0], r.m_Placed[1], x, y))
        {
            const int32_t placed[2] = {r.m_Placed[0], r.m_Placed[1]};
            r.SetCastleSite(0, x, y);
            r.m_Placed[0] = placed[0], r.m_Placed[1] = placed[1];
        }
    }
    const float origin[3] = {0, 0, 0};
    cServerResourceParcel* town = level.m_Parcels.CreateParcel(cServerResourceParcel::KIND_TOWN, 3, origin);
    cServerResourceParcel* city = level.m_Parcels.CreateParcel(cServerResourceParcel::KIND_CITY, 9, origin);
    ASSERT_TRUE(town && city);
    ASSERT_TRUE(town->IsPortTown());
    ASSERT_TRUE(city->IsPortTown());
    cFindMove finder;
    finder.Init();
    int32_t cx = -1, cy = -1;
    town->GetCastleSiteTile(cx, cy);
    float at[3];
    vael.map->GetTileWorldPosition(cx, cy, at);
    cServerResourceArmy* army = level.m_Armies.ServerCreateArmy(at);
    army->GetArmyData().m_iOwnerPlayerId = 0;
    cServerResourceShip* ship = level.m_Ships.GetIdleShipAtParcel(3);
    ASSERT_NE(nullptr, ship);
    ship->GetShipData().TakeArmyAboardFor(army->GetArmyData(), 9);
    int32_t tick = 0;
    for (; tick < 30000 && army->IsOnShip(); ++tick)
    {
        finder.DispatchResults();
        level.m_Ships.Tick();
        ++GetServerGame().m_iTick;
    }
    EXPECT_FALSE(army->IsOnShip()) << "still at sea after " << tick << " ticks";
    int32_t x = -1, y = -1, sx = -1, sy = -1;
    army->GetArmyData().cServerResourceObjectData::GetTilePosition(vael.map, x, y);
    city->GetCastleSiteTile(sx, sy);
    EXPECT_EQ(sx, x);
    EXPECT_EQ(sy, y);
    EXPECT_EQ(0u, level.m_Ships.GetShipCount()) << "the delivered ship is gone";
    ResetServerGame();
    finder.Shutdown();
}

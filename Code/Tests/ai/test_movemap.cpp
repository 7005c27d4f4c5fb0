// The tile-grid search: what each request kind answers, the route length limit,
// how ties are broken, the flagged walks and the parcel hop counts.
#include "ai/MoveMap.h"

#include "PathFixture.h"

using namespace path_test;

namespace
{
class MoveMapTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Grid.Init(1024, 512, 512); }
    // A search of the given kind for army 1 from (fx, fy) to (tx, ty).
    bool Find(int32_t kind, int32_t fx, int32_t fy, int32_t tx, int32_t ty, cPathResult& r)
    {
        m_Grid.SetKingdomMap(&m_Path.m_Map);
        m_Grid.SetNeighbourMap(&m_Path.m_Map);
        r.m_info.m_iKind = kind;
        r.m_info.m_iObjectID = 1;
        r.m_info.m_iReplyKind = kind == PATH_REQUEST_ShipFlagged ? PATH_REPLY_SHIP : PATH_REPLY_ARMY;
        int32_t next = -1;
        const int32_t from = m_Path.Tile(fx, fy), to = m_Path.Tile(tx, ty);
        if (kind == PATH_REQUEST_ArmyFlagged || kind == PATH_REQUEST_ShipFlagged)
            return m_Grid.MakeStraightMoves(from, to, r) || m_Grid.FindRequestPath(from, to, r);
        return m_Grid.FindPath(from, to, r, next);
    }
    PathMap m_Path;
    MoveMap m_Grid;
};
}  // namespace

TEST_F(MoveMapTest, ARouteOfMoreThan1021MovesIsRefused)
{
    // One open row y = 2 on a map 1030 tiles wide.
    m_Path.Build(1030, 5);
    for (int32_t x = 1; x < 1029; ++x)
        m_Path.SetArmyCost(x, 1, kBlocked), m_Path.SetArmyCost(x, 3, kBlocked);
    struct Case
    {
        int32_t moves;
        bool found;
    };
    for (const Case& c : {Case{1000, true}, Case{1021, true}, Case{1022, false}, Case{1027, false}})
    {
        cPathResult r;
        EXPECT_EQ(c.found, Find(PATH_REQUEST_FullPath, 1, 2, 1 + c.moves, 2, r)) << c.moves;
        EXPECT_EQ(c.found ? c.moves : 0, r.m_info.m_NumMoves) << c.moves;
        if (c.found)
            EXPECT_EQ(std::vector<int32_t>(size_t(c.moves), 2), Moves(r));
        else
            EXPECT_EQ("can't get partial path\r\n", m_Grid.GetLastDiagnostic());
    }
}

TEST_F(MoveMapTest, EqualCostsTraceTowardTheTileNearerTheStart)
{
    // Every step costs 0: each predecessor is a tie, settled by the distance to
    // the start (2, 2) among the tiles the search stamped.
    m_Path.Build(12, 10, 0);
    cPathResult r;
    ASSERT_TRUE(Find(PATH_REQUEST_FullPath, 2, 2, 8, 5, r));
    EXPECT_EQ((std::vector<int32_t>{2, 2, 3, 3, 2, 3}), Moves(r));
}

TEST_F(MoveMapTest, BlockedGoalsAndEqualTilesFindNothing)
{
    m_Path.Build(12, 10);
    cPathResult r;
    m_Path.SetArmyCost(9, 4, kBlocked);
    EXPECT_FALSE(Find(PATH_REQUEST_FullPath, 1, 4, 9, 4, r));
    EXPECT_EQ(0, r.m_info.m_NumMoves);
    EXPECT_FALSE(Find(PATH_REQUEST_FullPath, 3, 3, 3, 3, r));
}

TEST_F(MoveMapTest, FlaggedKindsWalkStraightOrSearchFlaggedTiles)
{
    struct Case
    {
        const char* name;
        int32_t kind;
        uint16_t flag;
        std::vector<std::pair<int32_t, int32_t>> flagged;  // tiles given the flag
        std::vector<int32_t> moves;
    };
    std::vector<std::pair<int32_t, int32_t>> line, detour;
    for (int32_t x = 2; x <= 7; ++x)
        line.push_back({x, 4});
    // Searched tiles need the flag, the goal as well.
    detour = {{2, 4}, {3, 4}, {4, 3}, {5, 4}, {6, 4}, {7, 4}, {8, 4}};
    const std::vector<Case> cases = {
        {"ships on a straight water line", PATH_REQUEST_ShipFlagged, 0x1000, line, {2, 2, 2, 2, 2, 2, 2}},
        {"the army flag does not open water", PATH_REQUEST_ShipFlagged, 0x10, line, {}},
        {"armies on a straight land line", PATH_REQUEST_ArmyFlagged, 0x10, line, {2, 2, 2, 2, 2, 2, 2}},
        {"a gap is searched around", PATH_REQUEST_ShipFlagged, 0x1000, detour, {2, 2, 1, 3, 2, 2, 2}},
    };
    for (const Case& c : cases)
    {
        m_Path.Build(12, 10);
        for (auto [x, y] : c.flagged)
            m_Path.m_Map.SetTileFlags(x, y, c.flag, true);
        cPathResult r;
        const bool found = Find(c.kind, 1, 4, 8, 4, r);
        EXPECT_EQ(!c.moves.empty(), found) << c.name;
        EXPECT_EQ(c.moves, Moves(r)) << c.name;
    }
}

TEST_F(MoveMapTest, AMapLargerThan512SquareGrowsTheArrays)
{
    EXPECT_EQ(512 * 512, m_Grid.GetCapacity());
    m_Path.Build(520, 520);
    m_Grid.SetKingdomMap(&m_Path.m_Map);
    cPathResult* r = m_Grid.FindPathNow(m_Path.Tile(2, 2), m_Path.Tile(515, 517));
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(520 * 520, m_Grid.GetCapacity());
    EXPECT_EQ(515, r->m_info.m_NumMoves);
    m_Grid.FreePathResult(r);
    EXPECT_EQ(1u, m_Grid.GetPooledResults());

    m_Path.BlockAll();
    m_Path.SetArmyCost(2, 2, 1);
    EXPECT_EQ(nullptr, m_Grid.FindPathNow(m_Path.Tile(2, 2), m_Path.Tile(515, 517)));
    EXPECT_EQ(1u, m_Grid.GetPooledResults());
}

TEST_F(MoveMapTest, OpenRegionsTellExactlyWhichSearchesCanSucceed)
{
    // Every ordered pair of tiles of small maps with scattered blocked tiles and
    // an open border (the steps wrap around the edges): a search must find a
    // route exactly when the regions say it can reach its goal, blocked starts
    // and goals and walled-in pockets included.
    const uint32_t seeds[] = {1, 2, 3};
    for (const uint32_t seed : seeds)
    {
        m_Path.Build(9, 7);
        uint32_t state = seed;
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 9; ++x)
            {
                state = state * 1103515245u + 12345u;
                m_Path.SetArmyCost(x, y, (state >> 16) % 100 < 45 ? kBlocked : uint8_t(1 + (state >> 8) % 3));
            }
        m_Grid.SetKingdomMap(&m_Path.m_Map);
        std::vector<int32_t> regions;
        m_Grid.LabelArmyRegions(regions);
        ASSERT_EQ(size_t(9 * 7), regions.size());
        int32_t reached = 0, refused = 0;
        for (int32_t from = 0; from < 9 * 7; ++from)
            for (int32_t to = 0; to < 9 * 7; ++to)
            {
                if (from == to)
                    continue;
                cPathResult* r = m_Grid.FindPathNow(from, to);
                EXPECT_EQ(r != nullptr, m_Grid.CanReach(regions, from, to)) << "seed " << seed << " " << from << "->" << to;
                (r ? reached : refused) += 1;
                m_Grid.FreePathResult(r);
            }
        EXPECT_GT(reached, 100) << "seed " << seed;
        EXPECT_GT(refused, 100) << "seed " << seed;
    }
    // Without an army grid there are no regions, and every search is tried.
    cKingdomMap bare;
    m_Grid.SetKingdomMap(&bare);
    std::vector<int32_t> regions{1, 2};
    m_Grid.LabelArmyRegions(regions);
    EXPECT_TRUE(regions.empty());
    EXPECT_TRUE(m_Grid.CanReach(regions, 3, 40));
}

TEST_F(MoveMapTest, ParcelHopsCountBorderSteps)
{
    // Parcels 1 | 2 | 3 side by side, 4 alone behind a column of no parcel.
    m_Path.Build(16, 8);
    m_Path.SetParcels([](int32_t x, int32_t) { return x < 3 ? 1 : x < 6 ? 2 : x < 9 ? 3 : x == 9 ? 0 : 4; });
    m_Grid.SetKingdomMap(&m_Path.m_Map);
    struct Case
    {
        int32_t from, to, hops;
    };
    for (const Case& c : {Case{1, 1, 0}, Case{1, 2, 1}, Case{1, 3, 2}, Case{3, 1, 2}, Case{1, 4, -1}, Case{0, 1, -1},
                          Case{500, 1, -1}})
        EXPECT_EQ(c.hops, m_Grid.CountParcelHops(c.from, c.to)) << c.from << "->" << c.to;
}

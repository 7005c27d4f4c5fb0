// The parcel path table: hops from real tile paths, parcels without routes, walks
// that never meet a parcel twice, the record of every version, and a generated
// map whose table must never change.
#include "ai/cParcelPathTable.h"

#include <algorithm>
#include <random>

#include "PathFixture.h"
#include "core/ByteStream.h"
#include "houses/cParcelRegion.h"

using namespace path_test;

namespace
{
// Walks from every parcel toward every other: none meets a parcel twice, and
// one that ends short of its goal ends at a missing hop.
void ExpectWalksWithoutLoops(const cParcelPathTable& table)
{
    for (int32_t i = 0; i < table.GetSide(); ++i)
        for (int32_t k = 0; k < table.GetSide(); ++k)
        {
            if (i == k)
                continue;
            std::vector<int32_t> walk = table.Walk(i, k);
            std::vector<int32_t> sorted = walk;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end())) << i << "->" << k;
            if (walk.back() != k)
            {
                EXPECT_EQ(255, table.GetNextHop(walk.back(), k)) << i << "->" << k;
            }
        }
}
}  // namespace

TEST(ParcelPathTable, HopsFollowTheTilePathAroundBlockedGround)
{
    // Parcels 1 | 2 over 3 | 4 on a 20 x 12 map; the ground between 1 and 2 is
    // blocked, so the way from 1 to 2 runs through 3 and 4.
    PathMap path;
    path.Build(20, 12);
    path.SetParcels([](int32_t x, int32_t y) { return (x < 10 ? 1 : 2) + (y < 6 ? 0 : 2); });
    for (int32_t y = 1; y < 7; ++y)
        path.SetArmyCost(9, y, kBlocked), path.SetArmyCost(10, y, kBlocked);
    cParcelPathTable& table = path.m_Map.GetBorderSystem().GetPathTable();
    table.Build();
    ASSERT_TRUE(table.IsBuilt());
    ASSERT_EQ(5, table.GetSide());
    struct Case
    {
        int32_t from, to, next;
    };
    for (const Case& c : {Case{1, 3, 3}, Case{3, 4, 4}, Case{1, 4, 3}, Case{4, 1, 3}, Case{1, 1, 255}, Case{0, 2, 255},
                          Case{2, 0, 255}})
        EXPECT_EQ(c.next, table.GetNextHop(c.from, c.to)) << c.from << "->" << c.to;
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4, 2}), table.Walk(1, 2));
    ExpectWalksWithoutLoops(table);
}

TEST(ParcelPathTable, EveryPairOfARowOfBandsHasItsNeighbourAsHop)
{
    // Four column bands 1 | 2 | 3 | 4 of six columns on an open 24 x 24 map: the
    // way from a band to any other passes into its neighbour on that side.
    PathMap path;
    path.Build(24, 24);
    path.SetParcels([](int32_t x, int32_t) { return 1 + std::min(x / 6, 3); });
    cParcelPathTable& table = path.m_Map.GetBorderSystem().GetPathTable();
    table.Build();
    ASSERT_EQ(5, table.GetSide());
    for (int32_t a = 1; a <= 4; ++a)
        for (int32_t b = 1; b <= 4; ++b)
            if (a != b)
            {
                EXPECT_EQ(a < b ? a + 1 : a - 1, table.GetNextHop(a, b)) << a << "->" << b;
            }
    ExpectWalksWithoutLoops(table);
}

TEST(ParcelPathTable, ParcelsWithoutRoutesKeep255)
{
    // Parcel 1 left of column 8, parcel 2 right of it, their centres on seed tiles.
    struct Case
    {
        const char* name;
        bool wall;  // column 8 blocked on the army grid
        int32_t seedX, seedY;  // parcel 1's seed tile
        uint8_t hop;           // from 1 to 2 and from 2 to 1
    };
    for (const Case& c : {Case{"open ground", false, 3, 5, 2}, Case{"a wall between the parcels", true, 3, 5, 255},
                          Case{"a centre in column 0", false, 0, 5, 255}, Case{"a centre in row 0", false, 3, 0, 255}})
    {
        PathMap path;
        path.Build(16, 12);
        path.SetParcels([](int32_t x, int32_t) { return x < 8 ? 1 : 2; });
        if (c.wall)
            for (int32_t y = 1; y < 11; ++y)
                path.SetArmyCost(8, y, kBlocked);
        cParcelRegionlist& regions = path.m_Map.GetParcelRegions();
        regions.MarkParcelsOnMap(path.m_Map.GetBorderSystem().GetTileCounts());
        regions.Get(1)->SetSeedTile(0, c.seedX, c.seedY);
        regions.Get(2)->SetSeedTile(0, 12, 5);
        cParcelPathTable& table = path.m_Map.GetBorderSystem().GetPathTable();
        table.Build();
        ASSERT_EQ(3, table.GetSide()) << c.name;
        EXPECT_EQ(c.hop, table.GetNextHop(1, 2)) << c.name;
        EXPECT_EQ(c.hop == 255 ? 255 : 1, table.GetNextHop(2, 1)) << c.name;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(255, table.GetNextHop(i, i)) << c.name;
    }
}

TEST(ParcelPathTable, NoWalkMeetsAParcelTwiceOnAPatchwork)
{
    // 25 parcels of uneven shapes with scattered blocked tiles.
    PathMap path;
    path.Build(40, 40);
    path.SetParcels([](int32_t x, int32_t y) {
        const int32_t cx = std::min((x + (y % 7 == 3 ? 3 : 0)) / 8, 4), cy = std::min((y + (x % 5 == 1 ? 2 : 0)) / 8, 4);
        return 1 + cx + cy * 5;
    });
    for (int32_t i = 0; i < 120; ++i)
        path.SetArmyCost(1 + (i * 17) % 38, 1 + (i * 23) % 38, kBlocked);
    cParcelPathTable& table = path.m_Map.GetBorderSystem().GetPathTable();
    table.Build();
    ASSERT_EQ(26, table.GetSide());
    int32_t routes = 0;
    for (int32_t i = 1; i < 26; ++i)
        for (int32_t k = 1; k < 26; ++k)
            routes += table.GetNextHop(i, k) != 255;
    EXPECT_GT(routes, 400);
    ExpectWalksWithoutLoops(table);
}

TEST(ParcelPathTable, RecordsOfEveryVersionLoad)
{
    // Version 1: nine int16 cells, column by column, -1 for no route.
    cByteWriter old;
    old.WriteU32(1);
    old.WriteS32(9);
    for (int16_t v : {int16_t(-1), int16_t(2), int16_t(7), int16_t(1), int16_t(-1), int16_t(300), int16_t(0),
                      int16_t(1), int16_t(-1)})
        old.WriteS16(v);
    cParcelPathTable table(nullptr);
    cByteReader in(old.Data(), old.Size());
    ASSERT_TRUE(table.Load(in));
    EXPECT_TRUE(table.IsBuilt());
    ASSERT_EQ(3, table.GetSide());
    const uint8_t rows[3][3] = {{255, 1, 0}, {2, 255, 1}, {7, 255, 255}};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_EQ(rows[r][c], table.GetNextHop(r, c)) << r << "," << c;

    // Saved again it is a version 2 record that loads to the same table.
    cByteWriter now;
    table.Save(now);
    ASSERT_EQ(8u + 9u, now.Size());
    cParcelPathTable again(nullptr);
    cByteReader in2(now.Data(), now.Size());
    ASSERT_TRUE(again.Load(in2));
    EXPECT_EQ(1, again.GetNextHop(0, 1));
    EXPECT_EQ(7, again.GetNextHop(2, 0));

    struct Case
    {
        const char* name;
        std::vector<int32_t> head;  // version, side or count
        size_t body;                // bytes after the head
        bool ok;
    };
    for (const Case& c : {Case{"version 0 of 10 cells is 3 x 3", {0, 10}, 18, true},
                          Case{"version 3", {3, 1}, 1, false},
                          Case{"a side above 500", {2, 501}, 16, false},
                          Case{"a negative side", {2, -1}, 0, false},
                          Case{"a body shorter than its side", {2, 4}, 15, false},
                          Case{"old cells shorter than their count", {1, 16}, 30, false},
                          Case{"an old count above 500 x 500", {1, 250001}, 0, false}})
    {
        cByteWriter out;
        out.WriteU32(uint32_t(c.head[0]));
        out.WriteS32(c.head[1]);
        for (size_t i = 0; i < c.body; ++i)
            out.WriteU8(0);
        cParcelPathTable t(nullptr);
        cByteReader r(out.Data(), out.Size());
        EXPECT_EQ(c.ok, t.Load(r)) << c.name;
        EXPECT_EQ(c.ok ? 3 : 0, t.GetSide()) << c.name;
    }
}

TEST(ParcelPathTable, AGeneratedMapBuildsTheSameTableAsEver)
{
    // 6 x 6 parcels of 14 x 14 tiles; step costs 1..4 and round blobs of blocked
    // ground from a fixed seed: many searches meet equal distances and costs, so
    // the hash holds the open list's order of ties. Maps saved with a table and
    // lock-step peers rely on every cell staying as it is.
    constexpr int32_t kSide = 6, kParcel = 14, w = kSide * kParcel + 2, h = w;
    PathMap path;
    path.Build(w, h);
    uint8_t* grid = path.m_Map.GetTileMap().GetArmyGrid().bytes.get();
    std::mt19937 rng(7);
    for (int32_t i = 0; i < w * h; ++i)
        grid[i] = uint8_t(1 + rng() % 4);
    for (int32_t blob = 0; blob < w * h / 400; ++blob)
    {
        const int32_t cx = int32_t(rng() % uint32_t(w)), cy = int32_t(rng() % uint32_t(h)), r = 2 + int32_t(rng() % 6);
        for (int32_t y = std::max(0, cy - r); y < std::min(h, cy + r); ++y)
            for (int32_t x = std::max(0, cx - r); x < std::min(w, cx + r); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r)
                    grid[y * w + x] = kBlocked;
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                grid[y * w + x] = kBlocked;
    path.SetParcels([&](int32_t x, int32_t y) {
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            return 0;
        return 1 + std::min((x - 1) / kParcel, kSide - 1) + std::min((y - 1) / kParcel, kSide - 1) * kSide;
    });
    cParcelPathTable& table = path.m_Map.GetBorderSystem().GetPathTable();
    table.Build();
    ASSERT_EQ(kSide * kSide + 1, table.GetSide());
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the cells, row by row
    int32_t routes = 0;
    for (int32_t r = 0; r < table.GetSide(); ++r)
        for (int32_t c = 0; c < table.GetSide(); ++c)
        {
            hash = (hash ^ table.GetNextHop(r, c)) * 1099511628211ull;
            routes += table.GetNextHop(r, c) != 255;
        }
    EXPECT_GT(routes, 700);
    EXPECT_EQ(0x9ba2382870df09f8ull, hash);
    ExpectWalksWithoutLoops(table);
}

// The border record: a version-9 round trip, the older layouts, and bad records
// that must fail without touching the borders.
#include "KingdomFixture.h"

#include "core/ByteStream.h"

#include <climits>

namespace
{
// A record of a version with the given posts (id lists), no rectangles of note,
// the tile counts, empty neighbour lists and the distance table as given.
struct cRecordPlan
{
    // The defaults describe a current record with no posts and an empty distance table; a test
    // changes just the fields it is about.
    int32_t version = 9;
    int32_t postCount = INT32_MIN;  // INT32_MIN: the size of posts
    std::vector<std::vector<int32_t>> posts;
    std::vector<int32_t> tileCounts;  // parcel ids with one tile each
    int32_t side = 0;
    std::vector<uint8_t> table;
    // 2 is the version the loader takes; 3 is used below as a bad one.
    int32_t pathVersion = 2;
};

// Writes the plan as given, without checking it: the post count need not match the posts, nor the
// side the table, which is how broken records are made. The order of the writes is the format
// itself, so it must follow the loader step for step.
std::vector<uint8_t> MakeRecord(const cRecordPlan& s)
{
    std::vector<uint8_t> bytes;
    cByteWriter w(bytes);
    w.WriteS32(s.version);
    w.WriteS32(s.postCount != INT32_MIN ? s.postCount : int32_t(s.posts.size()));
    for (size_t i = 0; i < s.posts.size(); ++i)
    {
        // All flag bits are set, so that a test can see which ones the loader keeps.
        w.WriteU8(0xff);
        w.WriteS32(int32_t(i)), w.WriteS32(0), w.WriteS8(26);
        // The four floats of a post exist from version 8 on; a version 7 record goes straight to
        // the parcel list.
        if (s.version >= 8)
            for (int k = 0; k < 4; ++k)
                w.WriteF32(1.5f);
        w.WriteS32(int32_t(s.posts[i].size()));
        for (int32_t id : s.posts[i])
            w.WriteS32(id);
    }
    // The tables have a fixed 500 places, whatever the number of parcels: four numbers for each
    // rectangle, then one tile count and one neighbour count each.
    for (int i = 0; i < 500 * 4; ++i)
        w.WriteS32(0);
    for (int32_t n = 0; n < 500; ++n)
        w.WriteS32(std::count(s.tileCounts.begin(), s.tileCounts.end(), n) ? 1 : 0);
    for (int32_t n = 0; n < 500; ++n)
        w.WriteS32(0);
    if (s.version >= 7)
        w.WriteS32(s.side);
    else if (s.version == 6)
        w.WriteS32(s.side);
    w.WriteBytes(s.table.data(), s.table.size());
    w.WriteS32(s.pathVersion);
    w.WriteS32(0);
    return bytes;
}
}

class BorderRecordTest : public KingdomTest
{
};

TEST_F(BorderRecordTest, Version9RoundTripKeepsPostsTablesAndNeighbours)
{
    // Four quarters, 1 and 2 above 3 and 4, give posts of both straight kinds and parcels that
    // meet only at a corner.
    BuildMap(8, [](int32_t x, int32_t y) { return x < 4 ? (y < 4 ? 1 : 3) : (y < 4 ? 2 : 4); });
    cBorderSystem& b = m_Map.GetBorderSystem();
    // Gives the posts their positions, so the comparison after loading has real values to check.
    b.CreatePostModels(false);
    std::vector<uint8_t> bytes;
    cByteWriter w(bytes);
    b.Save(w, false);
    EXPECT_EQ(9, int32_t(GetLE32(bytes.data())));
    EXPECT_EQ(5, b.GetPathTable().GetSide());

    // Has grids but no parcels, so the borders found in it afterwards can only have come from the
    // record.
    cTestKingdomMap other;
    ASSERT_TRUE(other.CreateTileMap(8, 8));
    ASSERT_TRUE(other.CreateTileIdGrid(8, 8, false));
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(other.GetBorderSystem().Load(in));
    // Any byte left over would mean that the loader and Save disagree on the layout.
    EXPECT_EQ(0u, in.Remaining());
    const cBorderSystem& o = other.GetBorderSystem();
    ASSERT_EQ(b.GetPosts().size(), o.GetPosts().size());
    for (size_t i = 0; i < b.GetPosts().size(); ++i)
    {
        const cBorderPost& p = *b.GetPosts()[i];
        const cBorderPost& q = *o.GetPosts()[i];
        EXPECT_EQ(p.m_iX, q.m_iX);
        EXPECT_EQ(p.m_iKind, q.m_iKind);
        EXPECT_EQ(p.m_Parcels, q.m_Parcels);
        EXPECT_EQ(p.m_Position[0], q.m_Position[0]);
        EXPECT_EQ(p.m_uFlags & 0x70, q.m_uFlags);  // outlines and marks are worked out again
    }
    for (int32_t a = 0; a < 5; ++a)
        for (int32_t c = 0; c < 5; ++c)
            EXPECT_EQ(b.GetDistance(a, c), o.GetDistance(a, c));
    EXPECT_EQ(b.GetParcelNeighbours(4), o.GetParcelNeighbours(4));
    EXPECT_EQ(b.GetParcelTileCount(2), o.GetParcelTileCount(2));
    EXPECT_EQ(b.GetParcelPosts(1).size(), o.GetParcelPosts(1).size());
    EXPECT_EQ(b.GetPathTable().GetNextHop(1, 4), const_cast<cBorderSystem&>(o).GetPathTable().GetNextHop(1, 4));

    // A saved game's record writes the tables as they are: the same bytes.
    std::vector<uint8_t> again;
    cByteWriter w2(again);
    const_cast<cBorderSystem&>(o).Save(w2, true);
    EXPECT_EQ(bytes.size(), again.size());
}

TEST_F(BorderRecordTest, AGameRecordOfBordersNeverWorkedOutLoadsAndSavesTheSame)
{
    // Borders of a map whose record never loaded: no distance table yet.
    for (bool bWithTiles : {false, true})
    {
        // A map without tiles and one with tiles but no parcels are both valid owners of an empty
        // record. The whole byte streams are compared, so what Load fills in must not change the
        // next save.
        cTestKingdomMap first;
        if (bWithTiles)
        {
            ASSERT_TRUE(first.CreateTileMap(8, 8));
            ASSERT_TRUE(first.CreateTileIdGrid(8, 8, false));
        }
        std::vector<uint8_t> bytes;
        cByteWriter w(bytes);
        first.GetBorderSystem().Save(w, true);
        cTestKingdomMap second;
        cByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(second.GetBorderSystem().Load(in)) << bWithTiles;
        std::vector<uint8_t> again;
        cByteWriter w2(again);
        second.GetBorderSystem().Save(w2, true);
        EXPECT_EQ(again, bytes) << bWithTiles;
    }
}

TEST_F(BorderRecordTest, Version6MatrixKeepsTheUpperTriangle)
{
    cRecordPlan s;
    s.version = 6;
    s.tileCounts = {1, 2, 3};
    s.side = 4;
    // Row by row; the lower triangle (9s) is ignored.
    s.table = {0, 1, 2, 3, 9, 4, 5, 6, 9, 9, 7, 8, 9, 9, 9, 10};
    const std::vector<uint8_t> bytes = MakeRecord(s);
    cByteReader in(bytes.data(), bytes.size());
    cBorderSystem& b = m_Map.GetBorderSystem();
    ASSERT_TRUE(b.Load(in));
    EXPECT_EQ(4, b.GetDistanceSide());
    const uint8_t expected[4][4] = {{0, 1, 2, 3}, {1, 4, 5, 6}, {2, 5, 7, 8}, {3, 6, 8, 10}};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_EQ(expected[r][c], b.GetDistance(r, c)) << r << "," << c;
}

TEST_F(BorderRecordTest, OlderRecordsWithoutPositionsAndTables)
{
    cRecordPlan s;
    s.version = 7;
    s.posts = {{1, 2}};
    s.tileCounts = {1, 2};
    s.side = 3;
    // Half a table with its diagonal: side 3 takes 3 * 4 / 2 = 6 bytes. The fifth byte, 1, is the
    // distance between parcels 1 and 2.
    s.table = {0, 255, 0, 255, 1, 0};
    const std::vector<uint8_t> bytes = MakeRecord(s);
    cByteReader in(bytes.data(), bytes.size());
    cBorderSystem& b = m_Map.GetBorderSystem();
    ASSERT_TRUE(b.Load(in));
    ASSERT_EQ(1u, b.GetPosts().size());
    // The record has no floats for this version, so the position stays at 0 until models are made.
    EXPECT_EQ(0.0f, b.GetPosts()[0]->m_Position[0]);
    EXPECT_EQ(0x70, b.GetPosts()[0]->m_uFlags);  // only the kept bits
    EXPECT_EQ(1, b.GetDistance(2, 1));
    // The record has no list of posts by parcel; Load derives it from the parcel ids of each post.
    EXPECT_EQ(1u, b.GetParcelPosts(2).size());
}

TEST_F(BorderRecordTest, BadRecordsFailAndLeaveTheBordersAsTheyWere)
{
    // Two halves give 8 posts, so the single post of the record can't be mistaken for them.
    BuildMap(8, [](int32_t x, int32_t) { return x < 4 ? 1 : 2; });
    cBorderSystem& b = m_Map.GetBorderSystem();
    const size_t posts = b.GetPosts().size();
    ASSERT_GT(posts, 0u);

    cRecordPlan good;
    good.posts = {{1, 2}};
    good.tileCounts = {1, 2};
    good.side = 3;
    good.table = std::vector<uint8_t>(6, 1);
    struct Case
    {
        const char* name;
        // Breaks one thing in a copy of the good plan, so each failure has a single cause.
        std::function<void(cRecordPlan&)> spoil;
        size_t cut = 0;  // bytes cut from the end
    };
    // The ids must be 1 to 499. For the side, the highest id in use is 2, so 3 is the least
    // allowed; the table is cut to the 3 bytes that side 2 needs, which leaves the side as the
    // only error.
    const std::vector<Case> cases = {
        {"newer version", [](cRecordPlan& s) { s.version = 10; }},
        {"post count beyond the bytes", [](cRecordPlan& s) { s.postCount = 0x7fffffff; }},
        {"negative post count", [](cRecordPlan& s) { s.postCount = -5; }},
        {"parcel id 0", [](cRecordPlan& s) { s.posts = {{0}}; }},
        {"parcel id 500", [](cRecordPlan& s) { s.posts = {{500}}; }},
        {"side above 500", [](cRecordPlan& s) { s.side = 501; }},
        {"side not above the highest id", [](cRecordPlan& s) { s.side = 2, s.table.resize(3); }},
        {"bad path table version", [](cRecordPlan& s) { s.pathVersion = 3; }},
        {"truncated", [](cRecordPlan&) {}, 5},
    };
    for (const Case& c : cases)
    {
        cRecordPlan s = good;
        c.spoil(s);
        std::vector<uint8_t> bytes = MakeRecord(s);
        // The last 8 bytes are the path table's version and a count. Cutting 5 removes the count
        // and breaks the version, after everything else has been read.
        bytes.resize(bytes.size() - c.cut);
        cByteReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(b.Load(in)) << c.name;
        // Some errors show up only at the end of the record, when posts and distances have already
        // been read. Load must therefore hold back its results until the whole record has passed.
        EXPECT_EQ(posts, b.GetPosts().size()) << c.name;
        EXPECT_EQ(1, b.GetDistance(1, 2)) << c.name;
    }
    // The good record itself loads.
    const std::vector<uint8_t> bytes = MakeRecord(good);
    cByteReader in(bytes.data(), bytes.size());
    // Proves that the failures above came from the spoiled parts and not from the plan they share.
    EXPECT_TRUE(b.Load(in));
    EXPECT_EQ(1u, b.GetPosts().size());
}

// Parcel borders of a small map: four parcels in vertical strips (1: x 0-1,
// 2: x 2-3, 3: x 4-5, 4: x 6) with sea in column 7; region 1 = {1, 2} in kingdom
// 0 and region 2 = {3, 4} in kingdom 1.
#include "KingdomFixture.h"

#include "core/ByteStream.h"
#include "core/FileSystem.h"

#include <filesystem>

#include <algorithm>
#include <set>
#include <utility>

namespace
{
// Integer division makes the strips two columns wide: x = 0 and 1 give 1, x = 5 gives 3, x = 6
// gives 4. Column 7 is sea, parcel 0, which leaves parcel 4 a single column.
int32_t StripParcel(int32_t x, int32_t) { return x == 7 ? 0 : x / 2 + 1; }

using Tile = std::pair<int32_t, int32_t>;
}

// Fixture for the border tests. The strips are built on request, because several tests need a
// parcel layout of their own.
class BorderTest : public KingdomTest
{
protected:
    // The order matters: parcels first, then the regions that list them, then the kingdoms that
    // list the regions. Only after they are assigned can the border system work out region
    // neighbours, the sides of the posts and the decorations.
    void BuildStrips()
    {
        BuildMap(8, StripParcel);
        cRegionList& regions = m_Map.GetRegionList();
        regions.CreateRegion(1)->m_Parcels = {1, 2};
        regions.CreateRegion(2)->m_Parcels = {3, 4};
        m_Map.GetKingdomList().CreateKingdom(0)->m_Regions = {1};
        m_Map.GetKingdomList().CreateKingdom(1)->m_Regions = {2};
        m_Map.AssignRegionsAndKingdoms();
        cBorderSystem& b = m_Map.GetBorderSystem();
        b.BuildBordersIfNeeded();
        b.BuildRegionNeighbours();
        b.ComputeSidesAndDecorations();
    }

    // Gathers tiles, not posts: two marked posts on one tile would count once. In the strip map
    // each tile has at most one post, so there the size of the set equals the number of posts.
    std::set<Tile> PostsWith(uint8_t flag) const
    {
        std::set<Tile> out;
        for (const auto& p : const_cast<cTestKingdomMap&>(m_Map).GetBorderSystem().GetPosts())
            if (p->m_uFlags & flag)
                out.insert({p->m_iX, p->m_iY});
        return out;
    }
};

TEST_F(BorderTest, StraightPostsStandBetweenParcelsAndAtTheCoast)
{
    BuildStrips();
    const cBorderSystem& b = m_Map.GetBorderSystem();
    // One east-edge post per row at each parcel edge and the coast; none at the
    // map's edge and no south-edge posts (parcels do not change down a column).
    ASSERT_EQ(32u, b.GetPosts().size());
    std::set<int32_t> columns;
    for (const auto& p : b.GetPosts())
    {
        EXPECT_EQ(BORDER_POST_EAST, p->m_iKind);
        columns.insert(p->m_iX);
    }
    // A post belongs to the tile west of the edge it marks: the edge between columns 1 and 2 is
    // stored at x = 1.
    EXPECT_EQ((std::set<int32_t>{1, 3, 5, 6}), columns);

    const cBorderPost* coast = b.FindPost(6, 3, BORDER_POST_EAST);
    ASSERT_NE(nullptr, coast);
    // Sea is not a parcel, so a coast post lists just the land side. Between two parcels the order
    // is fixed too: the one across the edge (3) comes before the tile's own (2).
    EXPECT_EQ(std::vector<int32_t>{4}, coast->m_Parcels);
    EXPECT_EQ((std::vector<int32_t>{3, 2}), b.FindPost(3, 0, BORDER_POST_EAST)->m_Parcels);

    EXPECT_EQ((std::vector<int32_t>{2}), b.GetParcelNeighbours(1));
    EXPECT_EQ((std::vector<int32_t>{1, 3}), b.GetParcelNeighbours(2));
    // Parcel 2 has borders on both sides, the posts in columns 1 and 3, 8 each.
    EXPECT_EQ(16u, b.GetParcelPosts(2).size());
    cBorderRect r;
    ASSERT_TRUE(b.GetParcelRect(4, r));
    // The rectangle matches the tiles the parcel's posts stand on, not its own tiles: parcel 4
    // fills column 6 alone, but its western posts stand in column 5.
    EXPECT_EQ((std::vector<int32_t>{5, 0, 6, 7}), (std::vector<int32_t>{r.minX, r.minY, r.maxX, r.maxY}));
    EXPECT_FALSE(b.GetParcelRect(9, r));
    EXPECT_EQ(8, b.GetParcelTileCount(4));
}

TEST_F(BorderTest, OutlinesSidesAndDecorations)
{
    BuildStrips();
    const cBorderSystem& b = m_Map.GetBorderSystem();
    // Column 3 parts the two regions and column 6 is the coast. Columns 1 and 5 lie inside a
    // region and get no outline. Each kingdom holds one region here, so both outlines are the
    // same.
    std::set<Tile> regionOutline, kingdomOutline;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x : {3, 6})
            regionOutline.insert({x, y}), kingdomOutline.insert({x, y});
    EXPECT_EQ(regionOutline, PostsWith(BORDER_POST_REGION_OUTLINE));
    EXPECT_EQ(kingdomOutline, PostsWith(BORDER_POST_KINGDOM_OUTLINE));

    const cBorderPost& between = *b.FindPost(3, 2, BORDER_POST_EAST);
    EXPECT_EQ((std::vector<uint8_t>{1, 2}), between.m_Regions);
    EXPECT_EQ((std::vector<uint8_t>{0, 1}), between.m_Kingdoms);
    EXPECT_EQ(2, between.m_iSideA);
    EXPECT_EQ(3, between.m_iSideB);
    const cBorderPost& coast = *b.FindPost(6, 2, BORDER_POST_EAST);
    EXPECT_EQ(4, coast.m_iSideA);
    // -1 stands for a side with no parcel, and HasSideB must report it so.
    EXPECT_EQ(-1, coast.m_iSideB);
    EXPECT_TRUE(coast.HasSideA());
    EXPECT_FALSE(coast.HasSideB());

    // In list order (rows outer): a first decoration keeps 5 tiles from the
    // next, a second 2.
    EXPECT_EQ((std::set<Tile>{{3, 0}, {6, 4}}), PostsWith(BORDER_POST_DECORATION_A));
    EXPECT_EQ((std::set<Tile>{{3, 0}, {6, 0}, {3, 2}, {6, 2}, {3, 4}, {6, 4}, {3, 6}, {6, 6}}),
              PostsWith(BORDER_POST_DECORATION_B));

    EXPECT_TRUE(b.AreRegionsAdjacent(1, 2));
    EXPECT_TRUE(b.AreRegionsAdjacent(2, 1));
    EXPECT_FALSE(b.AreRegionsAdjacent(1, 3));
    // Ids out of range answer false instead of reading outside the table.
    EXPECT_FALSE(b.AreRegionsAdjacent(-1, 200));
}

TEST_F(BorderTest, HighlightMarksExactlyThePostsOfTheValue)
{
    BuildStrips();
    cBorderSystem& b = m_Map.GetBorderSystem();
    b.SetHighlightValue(4);
    EXPECT_EQ(16u, PostsWith(BORDER_POST_HIGHLIGHTED).size());
    // A new value replaces the old one: the 16 posts of parcel 4 lose their mark, and just the 8
    // of parcel 1 carry it.
    b.SetHighlightValue(1);
    EXPECT_EQ(8u, PostsWith(BORDER_POST_HIGHLIGHTED).size());
    EXPECT_TRUE(PostsWith(BORDER_POST_HIGHLIGHTED).count({1, 5}));
}

TEST_F(BorderTest, DistanceAndPathTables)
{
    BuildStrips();
    cBorderSystem& b = m_Map.GetBorderSystem();
    // The side is the highest parcel id plus one, 4 + 1, so that ids can index the table directly.
    ASSERT_EQ(5, b.GetDistanceSide());
    struct Case
    {
        int32_t a, b;
        uint8_t hops;
    };
    // 255 means no route. It is also the answer for ids outside the table, such as 5 or -1, and
    // for parcel 0, even to itself.
    for (const Case& c : std::vector<Case>{{0, 0, 255}, {0, 1, 255}, {1, 1, 0}, {1, 2, 1}, {2, 1, 1}, {1, 3, 2},
                                           {1, 4, 3}, {2, 4, 2}, {4, 3, 1}, {4, 5, 255}, {-1, 2, 255}})
        EXPECT_EQ(c.hops, b.GetDistance(c.a, c.b)) << c.a << "-" << c.b;

    cParcelPathTable& paths = b.GetPathTable();
    // The hop table is built on request, and the lookups below depend on it. From 1 to 4 the first
    // step is parcel 2; the way back starts with 3.
    paths.Build();
    EXPECT_EQ(2, paths.GetNextHop(1, 4));
    EXPECT_EQ(3, paths.GetNextHop(4, 1));
    EXPECT_EQ(255, paths.GetNextHop(0, 3));
}

TEST_F(BorderTest, SeparateIslandsReadNoRoute)
{
    // Parcel 1 and parcel 2 are split by a column of sea.
    BuildMap(8, [](int32_t x, int32_t) { return x < 3 ? 1 : x > 3 ? 2 : 0; });
    // One column of sea is enough to part the parcels, since a route needs a border they share.
    EXPECT_EQ(255, m_Map.GetBorderSystem().GetDistance(1, 2));
    EXPECT_EQ(0, m_Map.GetBorderSystem().GetDistance(2, 2));
}

TEST_F(BorderTest, DiagonalToggledTwiceRestoresTheStraightPosts)
{
    // Parcel 1 is the square 0..1 x 0..1 in a field of parcel 2.
    BuildMap(8, [](int32_t x, int32_t y) { return x < 2 && y < 2 ? 1 : 2; });
    cBorderSystem& b = m_Map.GetBorderSystem();
    const size_t before = b.GetPosts().size();
    ASSERT_NE(nullptr, b.FindPost(1, 1, BORDER_POST_EAST));
    ASSERT_NE(nullptr, b.FindPost(1, 1, BORDER_POST_SOUTH));

    ASSERT_TRUE(b.ToggleDiagonal(1, 1));
    const cBorderPost* diag = b.FindPost(1, 1, BORDER_POST_DIAGONAL_A);
    ASSERT_NE(nullptr, diag);
    EXPECT_TRUE(diag->m_uFlags & BORDER_POST_DIAGONAL_32);
    EXPECT_EQ(nullptr, b.FindPost(1, 1, BORDER_POST_EAST));
    // The square has four posts, two on its east side and two on its south. The diagonal at (1, 1)
    // takes the place of the two that meet in the corner, which leaves three.
    EXPECT_EQ(before - 1, b.GetPosts().size());
    EXPECT_TRUE(diag->HasParcel(1) && diag->HasParcel(2));

    // This takes the diagonal post out again, so diag must not be used from here on.
    ASSERT_TRUE(b.ToggleDiagonal(1, 1));
    EXPECT_EQ(nullptr, b.FindPost(1, 1, BORDER_POST_DIAGONAL_A));
    EXPECT_NE(nullptr, b.FindPost(1, 1, BORDER_POST_EAST));
    EXPECT_NE(nullptr, b.FindPost(1, 1, BORDER_POST_SOUTH));
    EXPECT_EQ(before, b.GetPosts().size());

    // A tile without straight posts to join changes nothing.
    EXPECT_FALSE(b.ToggleDiagonal(5, 5));

    // Diagonals recorded before a re-import come back after it.
    ASSERT_TRUE(b.ToggleDiagonal(1, 1));
    // Recording must come before the posts are destroyed, and reapplying after the rebuild,
    // because a diagonal can only be made from straight posts that already stand.
    b.RecordDiagonals();
    b.DestroyPosts(true);
    b.RebuildFromParcelGrid();
    b.ReapplyDiagonals();
    EXPECT_NE(nullptr, b.FindPost(1, 1, BORDER_POST_DIAGONAL_A));
}

TEST_F(BorderTest, PostModelsTakeOutlineTypesAndCornerPositions)
{
    BuildStrips();
    cBorderSystem& b = m_Map.GetBorderSystem();
    m_Map.SetTileElevation(3, 2, 4.0f);
    std::srand(0);
    b.CreatePostModels(false);
    const cBorderPost& kingdomPost = *b.FindPost(3, 2, BORDER_POST_EAST);
    // A model number is the kind, 26, plus 24 for a kingdom outline, plus a random variant from 0
    // to 2. The test checks the range because rand differs between platforms even with a fixed
    // seed.
    EXPECT_GE(kingdomPost.m_iModel, 26 + 24);
    EXPECT_LE(kingdomPost.m_iModel, 26 + 24 + 2);
    const cBorderPost& plain = *b.FindPost(1, 2, BORDER_POST_EAST);
    EXPECT_GE(plain.m_iModel, 26);
    EXPECT_LE(plain.m_iModel, 28);
    // Kind 26 stands on the tile's corner (1, 1); its tilt follows corner (1, 0).
    float w, h;
    m_Map.GetTileSize(w, h);
    EXPECT_FLOAT_EQ(4.0f * float(int32_t(w)), kingdomPost.m_Position[0]);
    EXPECT_FLOAT_EQ(3.0f * float(int32_t(h)), kingdomPost.m_Position[1]);
    // The raised tile is one of the four around the corner: 4 / 4 = 1. It also touches the corner
    // (1, 0) that sets the tilt, so both heights are 1 and the tilt comes out 0.
    EXPECT_FLOAT_EQ(1.0f, kingdomPost.m_Position[2]);
    EXPECT_FLOAT_EQ((1.0f - 1.0f) / 3.0f, kingdomPost.m_fTilt);
    b.RemovePostModels();
    // The post itself stays and only its model number is reset, so the reference taken above is
    // still good.
    EXPECT_EQ(-1, kingdomPost.m_iModel);
}

TEST_F(BorderTest, ALoadedMapWithoutABorderRecordShowsItsBorders)
{
    BuildStrips();
    std::vector<uint8_t> bytes;
    cByteWriter w(bytes);
    m_Map.Save(w);
    cTestKingdomMap loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    // Load alone brings no posts; they are derived from the parcels in FinishLoad, along with
    // distances and tile counts.
    EXPECT_TRUE(loaded.GetBorderSystem().GetPosts().empty());
    loaded.FinishLoad();
    EXPECT_EQ(m_Map.GetBorderSystem().GetPosts().size(), loaded.GetBorderSystem().GetPosts().size());
    EXPECT_EQ(2, loaded.GetBorderSystem().GetDistance(1, 3));
    EXPECT_EQ(16, loaded.GetBorderSystem().GetParcelTileCount(2));
}

TEST_F(BorderTest, ReadingTheParcelsBitmapAgainStartsFromNoPosts)
{
    // Two parcel colours side by side, read twice: the posts are not doubled and
    // sites kept by the import survive.
    std::vector<uint8_t> bmp;
    cByteWriter w(bmp);
    // 8 pixels of 3 bytes make 24, already a multiple of 4, so the rows need no padding. The
    // pixels start at 54, after the 14-byte and 40-byte headers.
    const uint32_t stride = 8 * 3;
    w.WriteU8('B'), w.WriteU8('M'), w.WriteU32(54 + stride * 8), w.WriteU32(0), w.WriteU32(54);
    w.WriteU32(40), w.WriteS32(8), w.WriteS32(8), w.WriteU16(1), w.WriteU16(24);
    for (int i = 0; i < 6; ++i)
        w.WriteU32(0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            w.WriteU8(0), w.WriteU8(x < 4 ? 0x40 : 0x80), w.WriteU8(0x20);
    const std::string dir = ::testing::TempDir() + "/parcels_again";
    std::filesystem::create_directories(dir);
    cFileSystem::SetInstallFolder(dir);
    cFileSystem::SetUserFolder(dir);
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"p.bmp", bmp.data(), bmp.size()));
    // All sea, so the map starts with no posts and what is counted later comes from the bitmap.
    BuildMap(8, [](int32_t, int32_t) { return 0; });
    ASSERT_TRUE(m_Map.BuildParcels(u"p.bmp"));
    const size_t posts = m_Map.GetBorderSystem().GetPosts().size();
    EXPECT_EQ(8u, posts);
    // A value set by hand, which shows whether the second import kept the site or worked it out
    // anew.
    m_Map.GetParcelRegions().Get(2)->m_Seed[0] = 5;
    m_Map.GetParcelRegions().m_bKeepSites = true;
    ASSERT_TRUE(m_Map.BuildParcels(u"p.bmp"));
    m_Map.GetParcelRegions().m_bKeepSites = false;
    EXPECT_EQ(posts, m_Map.GetBorderSystem().GetPosts().size());
    EXPECT_EQ(5, m_Map.GetParcelRegions().Get(2)->m_Seed[0]);
    EXPECT_EQ(1, m_Map.GetBorderSystem().GetDistance(1, 2));
    std::filesystem::remove_all(dir);
}

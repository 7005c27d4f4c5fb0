/*
 * Keeps the posts that mark where one parcel of the map ends and another begins, and what is
 * derived from them: outlines of regions and kingdoms, neighbour lists, colours, models and a
 * table of hop distances. RebuildFromParcelGrid makes the posts by scanning the tiles, while Load
 * takes them from a saved record. RebuildAfterLoad then runs the later steps in a fixed order,
 * because each reads flags or lists left by the one before. m_Posts owns the posts and
 * m_ParcelPosts holds plain pointers to them by parcel, so a change to the posts has to be
 * followed by RebuildParcelPostLists.
 */
#include "maps/cBorderSystem.h"

#include "ai/MoveMap.h"
#include "core/ByteStream.h"
#include "core/CrtRand.h"
#include "platform/win/WinApi.h"
#include "houses/cParcelRegion.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cKingdomMap.h"
#include "render/cTexture.h"
#include "shell/util_Game.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int32_t cBorderSystem::s_BorderPostTypes[kBorderPostTypes] = {};

namespace
{
// The neighbour order of the parcel scans.
constexpr int32_t kBorderScan[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
// The six tiles around a straight post whose parcels it lists.
constexpr int32_t kEastTiles[6][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
// The same pattern turned for a post on the lower edge of its tile: three columns wide and two
// rows high, with the post between the rows. Tiles that touch only an end of the post are
// included, so a post can list more than two parcels.
constexpr int32_t kSouthTiles[6][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {0, 0}};
// The three empty lists give the getters something to return by reference when the index is out of
// range.
const std::vector<int32_t> kNoParcels;
const std::vector<cBorderPost*> kNoPosts;
const std::vector<uint8_t> kNoRegions;

// Id 0 has a slot in the arrays but does not count as a parcel, so this test is narrower than the
// plain bounds checks in the getters, which let 0 through.
bool IsValidParcel(int32_t id) { return id >= 1 && id < kBorderParcelSlots; }

template <class T>
void AddOnce(std::vector<T>& list, T value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// Two groups of three kinds, 32 to 34 and 35 to 37, which FillDiagonalParcels and
// ComputeSidesAndDecorations treat as the two directions of a diagonal.
bool IsDiagonalKind(int32_t kind) { return kind >= 32 && kind <= 37; }
}

// Regions are kept as bytes, so the id is narrowed for the search. The range test stops a wrapped
// match: 261 narrows to 5 and would otherwise be found in a list that holds region 5.
bool cBorderPost::HasRegion(int32_t id) const
{
    return std::find(m_Regions.begin(), m_Regions.end(), uint8_t(id)) != m_Regions.end() && id >= 0 && id < 256;
}

bool cBorderPost::HasParcel(int32_t id) const
{
    return std::find(m_Parcels.begin(), m_Parcels.end(), id) != m_Parcels.end();
}

cBorderSystem::cBorderSystem() : m_pPathTable(std::make_unique<cParcelPathTable>(this)) {}

cBorderSystem::~cBorderSystem() = default;

// ---- colour table -----------------------------------------------------------------------

void cBorderSystem::ResetColorTable()
{
    for (sColourRecord& r : m_ColourRecords)
        r = sColourRecord();
    // The colours that found no room belong to the old table, so they go with it; otherwise they
    // would still be listed although slots are free again.
    m_LeftOut.clear();
    ResetColourCache();
}

void cBorderSystem::ResetColourCache()
{
    m_iLastColourKey = kNoColourKey;
    m_iLastColourResult = -1;
}

// Enters a colour once, comparing only the low 24 bits, so 0xFF102030 and 0x00102030 share one
// record. It returns false only when the colour is new and all kMaxParcelColors slots are taken.
bool cBorderSystem::RegisterColour(uint32_t rgb)
{
    const int32_t key = int32_t(rgb & 0xFFFFFF);
    if (key == m_iLastColourKey && m_iLastColourResult != -1)
        return true;
    int32_t freeSlot = -1;
    for (int32_t i = 0; i < kMaxParcelColors; ++i)
    {
        const sColourRecord& r = m_ColourRecords[i];
        if (r.used && r.key == key)
        {
            m_iLastColourKey = key;
            m_iLastColourResult = i;
            return true;
        }
        // The first gap is only remembered here, as the colour may still stand in a later slot;
        // filling the gap at once could enter it twice.
        if (!r.used && freeSlot < 0)
            freeSlot = i;
    }
    if (freeSlot < 0)
    {
        // A refused colour is noted once, however often it is offered.
        if (std::find(m_LeftOut.begin(), m_LeftOut.end(), uint32_t(key)) == m_LeftOut.end())
            m_LeftOut.push_back(uint32_t(key));
        return false;
    }
    m_ColourRecords[freeSlot].key = key;
    m_ColourRecords[freeSlot].used = true;
    m_iLastColourKey = key;
    m_iLastColourResult = freeSlot;
    return true;
}

void cBorderSystem::SortColours()
{
    std::stable_sort(std::begin(m_ColourRecords), std::end(m_ColourRecords),
                     [](const sColourRecord& a, const sColourRecord& b) {
                         // Used records come first in rising key order and unused ones gather at
                         // the end. Two unused records compare as equal, which keeps the ordering
                         // valid for the sort whatever keys they hold.
                         if (a.used != b.used)
                             return a.used;
                         return a.used && a.key < b.key;
                     });
}

int32_t cBorderSystem::FindColour(uint32_t rgb)
{
    const int32_t key = int32_t(rgb & 0xFFFFFF);
    if (key == m_iLastColourKey && m_iLastColourResult != -1)
        return m_iLastColourResult;
    for (int32_t i = 0; i < kMaxParcelColors; ++i)
        if (m_ColourRecords[i].used && m_ColourRecords[i].key == key)
        {
            m_iLastColourKey = key;
            m_iLastColourResult = i + 1;
            return i + 1;
        }
    return 0;
}

int32_t cBorderSystem::GetParcelColorCount() const
{
    return int32_t(std::count_if(std::begin(m_ColourRecords), std::end(m_ColourRecords),
                                 [](const sColourRecord& r) { return r.used; }));
}

// Counts a tile for its parcel and widens the parcel's rectangle to take it in. Ids outside the
// valid range, including 0 for land without a parcel, are ignored. The rectangle holds only until
// RebuildParcelPostLists measures it again from the posts, but the counts stay and decide which
// parcels enter the distance table.
void cBorderSystem::RecordParcelTile(int32_t parcel, int32_t x, int32_t y)
{
    if (!IsValidParcel(parcel))
        return;
    ++m_TileCounts[parcel];
    cBorderRect& r = m_Rects[parcel];
    r.minX = std::min(r.minX, x), r.minY = std::min(r.minY, y);
    r.maxX = std::max(r.maxX, x), r.maxY = std::max(r.maxY, y);
}

// Only the counts are cleared. The rectangles are left alone and have to be reset separately, as
// Reset does.
void cBorderSystem::ClearTileCounts()
{
    std::fill(std::begin(m_TileCounts), std::end(m_TileCounts), 0);
}

int32_t cBorderSystem::GetParcelTileCount(int32_t parcel) const
{
    return IsValidParcel(parcel) ? m_TileCounts[parcel] : 0;
}

// ---- helpers ----------------------------------------------------------------------------

bool cBorderSystem::InGrid(int32_t x, int32_t y) const
{
    // Without a map no tile is in the grid, so the helpers built on this give their empty answers
    // instead of reaching through a null pointer.
    return m_pMap && m_pMap->IsValidTile(x, y);
}

// Gives -1 off the grid or without a map. Callers test for a value above 0, which rules out both
// that and tiles with no parcel.
int32_t cBorderSystem::ParcelAt(int32_t x, int32_t y) const
{
    return InGrid(x, y) ? m_pMap->GetParcelAtTile(x, y) : -1;
}

// The post is held by a unique_ptr, so the returned pointer stays good while m_Posts grows. The
// post starts without parcels and is not yet in m_ParcelPosts; the caller fills its list and then
// calls RebuildParcelPostLists.
cBorderPost* cBorderSystem::NewPost(int32_t x, int32_t y, int32_t kind)
{
    auto post = std::make_unique<cBorderPost>();
    post->m_iX = x;
    post->m_iY = y;
    post->m_iKind = int8_t(kind);
    m_Posts.push_back(std::move(post));
    return m_Posts.back().get();
}

// Takes the pointer out of every parcel list before the post is freed, so that none is left
// dangling. Pointers the caller still holds are dead afterwards, and anything needed from the post
// must be copied first.
void cBorderSystem::DeletePost(cBorderPost* pPost)
{
    for (auto& list : m_ParcelPosts)
        list.erase(std::remove(list.begin(), list.end(), pPost), list.end());
    m_Posts.erase(std::remove_if(m_Posts.begin(), m_Posts.end(), [&](const auto& p) { return p.get() == pPost; }),
                  m_Posts.end());
}

cBorderPost* cBorderSystem::FindPost(int32_t x, int32_t y, int32_t kind) const
{
    for (const auto& p : m_Posts)
        if (p->m_iX == x && p->m_iY == y && p->m_iKind == kind)
            return p.get();
    return nullptr;
}

bool cBorderSystem::HasPostOf(int32_t x, int32_t y, std::initializer_list<int32_t> kinds) const
{
    // A tile off the map counts as having no such post, so the map's rim does not stop
    // ToggleDiagonal from joining two posts.
    if (!InGrid(x, y))
        return false;
    for (int32_t k : kinds)
        if (FindPost(x, y, k))
            return true;
    return false;
}

const std::vector<cBorderPost*>& cBorderSystem::GetParcelPosts(int32_t parcel) const
{
    return parcel >= 0 && parcel < kBorderParcelSlots ? m_ParcelPosts[parcel] : kNoPosts;
}

const std::vector<int32_t>& cBorderSystem::GetParcelNeighbours(int32_t parcel) const
{
    return parcel >= 0 && parcel < kBorderParcelSlots ? m_ParcelNeighbours[parcel] : kNoParcels;
}

const std::vector<uint8_t>& cBorderSystem::GetRegionNeighbours(int32_t region) const
{
    return region >= 0 && region < kRegionCount ? m_RegionNeighbours[region] : kNoRegions;
}

// On false the caller's rectangle is left as it was, so the result must be checked before it is
// used.
bool cBorderSystem::GetParcelRect(int32_t parcel, cBorderRect& rect) const
{
    if (parcel < 0 || parcel >= kBorderParcelSlots || m_Rects[parcel].IsEmpty())
        return false;
    rect = m_Rects[parcel];
    return true;
}

// Adds the parcels found on the six tiles around a straight post, each once. It does not clear the
// list first: FillDiagonalParcels relies on that to unite two calls, and a caller that wants a
// fresh list has to clear it.
void cBorderSystem::FillStraightParcels(cBorderPost& post, int32_t x, int32_t y, int32_t kind) const
{
    const auto& tiles = kind == BORDER_POST_EAST ? kEastTiles : kSouthTiles;
    for (const auto& t : tiles)
    {
        const int32_t p = ParcelAt(x + t[0], y + t[1]);
        if (p > 0)
            AddOnce(post.m_Parcels, p);
    }
}

// A diagonal stands for one east and one south post, so its parcels are the union of what those
// two would list. The flag tells which pair it replaced. For kind 32 at (5,7), the flag
// BORDER_POST_DIAGONAL_32 means the east and south posts of (5,7); without it they are the east
// post of (4,7) and the south post of (5,6). The pairs must agree with those in ToggleDiagonal.
void cBorderSystem::FillDiagonalParcels(cBorderPost& post) const
{
    const int32_t x = post.m_iX, y = post.m_iY;
    int32_t east[2], south[2];
    const int32_t kind = post.m_iKind;
    if (kind >= 32 && kind <= 34)
    {
        if (post.m_uFlags & BORDER_POST_DIAGONAL_32)
            east[0] = x, east[1] = y, south[0] = x, south[1] = y;
        else
            east[0] = x - 1, east[1] = y, south[0] = x, south[1] = y - 1;
    }
    else
    {
        if (post.m_uFlags & BORDER_POST_DIAGONAL_35)
            east[0] = x, east[1] = y, south[0] = x, south[1] = y - 1;
        else
            east[0] = x - 1, east[1] = y, south[0] = x, south[1] = y;
    }
    FillStraightParcels(post, east[0], east[1], BORDER_POST_EAST);
    FillStraightParcels(post, south[0], south[1], BORDER_POST_SOUTH);
}

// Derives the lists and rectangles by parcel from the parcels named in each post. It starts from
// nothing, so it can be called after any change to the posts. The rectangles span post positions,
// and a parcel without posts keeps a fresh rectangle.
void cBorderSystem::RebuildParcelPostLists()
{
    for (int32_t n = 0; n < kBorderParcelSlots; ++n)
    {
        m_ParcelPosts[n].clear();
        m_Rects[n] = cBorderRect();
    }
    for (const auto& post : m_Posts)
        for (int32_t p : post->m_Parcels)
            if (p >= 0 && p < kBorderParcelSlots)
            {
                m_ParcelPosts[p].push_back(post.get());
                cBorderRect& r = m_Rects[p];
                r.minX = std::min(r.minX, post->m_iX), r.minY = std::min(r.minY, post->m_iY);
                r.maxX = std::max(r.maxX, post->m_iX), r.maxY = std::max(r.maxY, post->m_iY);
            }
}

// ---- rebuild ----------------------------------------------------------------------------

void cBorderSystem::RebuildFromParcelGrid()
{
    for (auto& list : m_ParcelNeighbours)
        list.clear();
    if (m_pMap)
    {
        const int32_t w = m_pMap->GetWidthInTiles(), h = m_pMap->GetHeightInTiles();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                const int32_t d = ParcelAt(x, y);
                for (const auto& s : kBorderScan)
                {
                    const int32_t nx = x + s[0], ny = y + s[1];
                    // Neighbours outside the map are passed over, so no post is set along the rim
                    // of the map.
                    if (!InGrid(nx, ny))
                        continue;
                    const int32_t e = ParcelAt(nx, ny);
                    if (d == e)
                        continue;
                    // Parcels that meet only at a corner count as neighbours too, since the scan
                    // includes the diagonal steps. The link is entered on both sides at once.
                    if (d > 0 && e > 0)
                    {
                        auto& dl = m_ParcelNeighbours[d];
                        if (std::find(dl.begin(), dl.end(), e) == dl.end())
                        {
                            dl.push_back(e);
                            AddOnce(m_ParcelNeighbours[e], d);
                        }
                    }
                    // Each edge is seen from both of its tiles, but only the steps right and down
                    // set a post, so it gets just one. With parcel 3 on (4,4) and no parcel on
                    // (5,4), the east post is set at (4,4), and the look back from (5,4) adds
                    // nothing. One of the two tiles must belong to a parcel.
                    if ((d > 0 || e > 0) && s[0] == 1 && s[1] == 0)
                        NewPost(x, y, BORDER_POST_EAST);
                    else if ((d > 0 || e > 0) && s[0] == 0 && s[1] == 1)
                        NewPost(x, y, BORDER_POST_SOUTH);
                }
            }
    }
    // The parcels are filled in only for straight posts; a diagonal in the list keeps the parcels
    // it has.
    for (const auto& post : m_Posts)
        if (post->m_iKind == BORDER_POST_EAST || post->m_iKind == BORDER_POST_SOUTH)
        {
            post->m_Parcels.clear();
            FillStraightParcels(*post, post->m_iX, post->m_iY, post->m_iKind);
        }
    RebuildParcelPostLists();
    ComputeDistanceTable();
}

// Marks the posts on the outline of each region and each kingdom by counting how many parcels of
// that group list the post. It reads m_ParcelPosts, which must be up to date, and does nothing
// without posts or a map.
void cBorderSystem::BuildBordersIfNeeded()
{
    if (m_Posts.empty() || !m_pMap)
        return;
    for (const auto& post : m_Posts)
    {
        // Earlier results are wiped first, as the passes below only add flags and entries.
        post->m_Regions.clear();
        post->m_Kingdoms.clear();
        post->m_uFlags &= uint8_t(~(BORDER_POST_REGION_OUTLINE | BORDER_POST_KINGDOM_OUTLINE));
    }
    cRegionList& regions = m_pMap->GetRegionList();
    for (int32_t r = 0; r < kRegionCount; ++r)
    {
        const cRegion* pRegion = regions.GetRegion(r);
        if (!pRegion)
            continue;
        // Resetting is a pass of its own because a post is shared by several parcels; clearing it
        // while counting would lose what an earlier parcel had added.
        for (int32_t p : pRegion->m_Parcels)
            for (cBorderPost* post : GetParcelPosts(p))
                post->m_iCounter = 0;
        for (int32_t p : pRegion->m_Parcels)
            for (cBorderPost* post : GetParcelPosts(p))
                ++post->m_iCounter;
        // A post listed by two or more parcels of the region lies inside it. For a region of
        // parcels 4 and 5, a post between them counts 2 and is no outline, while a post between 5
        // and a foreign parcel 9 counts 1 and is.
        for (int32_t p : pRegion->m_Parcels)
            for (cBorderPost* post : GetParcelPosts(p))
                if (post->m_iCounter <= 1)
                {
                    post->m_uFlags |= BORDER_POST_REGION_OUTLINE;
                    AddOnce(post->m_Regions, uint8_t(r));
                }
    }
    cKingdomList& kingdoms = m_pMap->GetKingdomList();
    for (int32_t k = 0; k < kKingdomCount; ++k)
    {
        const cKingdom* pKingdom = kingdoms.GetKingdom(k);
        if (!pKingdom)
            continue;
        std::vector<int32_t> parcels;
        // The kingdom is treated as one group made of the parcels of all its regions, so a post
        // between two of its own regions counts 2 and stays a mere region outline.
        for (int32_t r : pKingdom->m_Regions)
            if (const cRegion* pRegion = regions.GetRegion(r))
                parcels.insert(parcels.end(), pRegion->m_Parcels.begin(), pRegion->m_Parcels.end());
        for (int32_t p : parcels)
            for (cBorderPost* post : GetParcelPosts(p))
                post->m_iCounter = 0;
        // Only region outlines can become kingdom outlines, so the region loop above has to be
        // finished for all regions before this one starts.
        for (int32_t p : parcels)
            for (cBorderPost* post : GetParcelPosts(p))
                if (post->m_uFlags & BORDER_POST_REGION_OUTLINE)
                    ++post->m_iCounter;
        for (int32_t p : parcels)
            for (cBorderPost* post : GetParcelPosts(p))
                if ((post->m_uFlags & BORDER_POST_REGION_OUTLINE) && post->m_iCounter <= 1)
                {
                    post->m_uFlags |= BORDER_POST_KINGDOM_OUTLINE;
                    AddOnce(post->m_Kingdoms, uint8_t(k));
                }
    }
}

// Regions are adjacent where one post lies on the outline of both. The region lists of the posts
// come from BuildBordersIfNeeded, which must run first. A post with three regions links all three
// pairs.
void cBorderSystem::BuildRegionNeighbours()
{
    for (auto& list : m_RegionNeighbours)
        list.clear();
    for (const auto& post : m_Posts)
        for (size_t i = 0; i < post->m_Regions.size(); ++i)
            for (size_t j = i + 1; j < post->m_Regions.size(); ++j)
            {
                const uint8_t r1 = post->m_Regions[i], r2 = post->m_Regions[j];
                if (r1 == r2 || r1 >= kRegionCount || r2 >= kRegionCount)
                    continue;
                AddOnce(m_RegionNeighbours[r1], r2);
                AddOnce(m_RegionNeighbours[r2], r1);
            }
}

bool cBorderSystem::AreRegionsAdjacent(int32_t a, int32_t b) const
{
    if (a < 0 || b < 0 || a >= kRegionCount || b >= kRegionCount)
        return false;
    const auto& la = m_RegionNeighbours[a];
    const auto& lb = m_RegionNeighbours[b];
    return std::find(la.begin(), la.end(), uint8_t(b)) != la.end() ||
           std::find(lb.begin(), lb.end(), uint8_t(a)) != lb.end();
}

// Works out which parcel lies on each side of a region outline post, for colouring, and spreads
// the two decorations along the outlines. It needs the outline flags and region lists of
// BuildBordersIfNeeded; other posts end with both sides at -1.
void cBorderSystem::ComputeSidesAndDecorations()
{
    auto at = [&](int32_t x, int32_t y) { return InGrid(x, y) ? ParcelAt(x, y) : -1; };
    for (const auto& ptr : m_Posts)
    {
        cBorderPost& post = *ptr;
        post.m_iSideA = post.m_iSideB = -1;
        if (!(post.m_uFlags & BORDER_POST_REGION_OUTLINE))
            continue;
        const int32_t x = post.m_iX, y = post.m_iY;
        int32_t& a = post.m_iSideA;
        int32_t& b = post.m_iSideB;
        // A side is taken from the first tile tried that has a parcel: once the value is above 0,
        // later tries leave it alone. The order of the tries below therefore decides which parcel
        // wins.
        auto tryA = [&](int32_t tx, int32_t ty) { if (a <= 0 && InGrid(tx, ty)) a = at(tx, ty); };
        auto tryB = [&](int32_t tx, int32_t ty) { if (b <= 0 && InGrid(tx, ty)) b = at(tx, ty); };
        const int32_t kind = post.m_iKind;
        if (kind == BORDER_POST_EAST)
            a = at(x, y), tryB(x + 1, y);
        else if (kind == BORDER_POST_SOUTH)
            a = at(x, y), tryB(x, y + 1);
        else if (kind >= 32 && kind <= 34 && (post.m_uFlags & BORDER_POST_DIAGONAL_32))
            a = at(x, y), tryB(x + 1, y), tryB(x, y + 1), tryB(x + 1, y + 1);
        else if (kind >= 32 && kind <= 34)
            b = at(x, y), tryA(x - 1, y), tryA(x, y - 1), tryA(x - 1, y - 1);
        else if (kind >= 35 && kind <= 37 && (post.m_uFlags & BORDER_POST_DIAGONAL_35))
            b = at(x, y), tryA(x, y - 1), tryA(x + 1, y), tryA(x + 1, y - 1);
        else if (kind >= 35 && kind <= 37)
            a = at(x, y), tryB(x - 1, y), tryB(x, y + 1), tryB(x - 1, y + 1);
        // Land without a parcel is 0 on the map, but here it is stored as -1, so that a side
        // without a parcel cannot match a parcel id when borders are coloured.
        if (a <= 0)
            a = -1;
        if (b <= 0)
            b = -1;
        if (a <= 0 && b <= 0)
            continue;
        // The first decoration is kept off posts where three or more regions meet; the second has
        // no such limit.
        bool bFirst = post.m_Regions.size() <= 2;
        bool bSecond = true;
        for (const auto& other : m_Posts)
        {
            if (!bFirst && !bSecond)
                break;
            // Squared distances avoid a root. The first decoration keeps at least 5 tiles from the
            // next of its kind and the second at least 2: an offset of (3,4) gives 25 and is
            // allowed, while (1,1) gives 2 and blocks the second. Posts are decided in list order,
            // each seeing the flags set on those before it.
            const int32_t dx = other->m_iX - x, dy = other->m_iY - y;
            const int32_t d2 = dx * dx + dy * dy;
            if ((other->m_uFlags & BORDER_POST_DECORATION_A) && d2 < 25)
                bFirst = false;
            if ((other->m_uFlags & BORDER_POST_DECORATION_B) && d2 < 4)
                bSecond = false;
        }
        if (bFirst)
            post.m_uFlags |= BORDER_POST_DECORATION_A;
        if (bSecond)
            post.m_uFlags |= BORDER_POST_DECORATION_B;
    }
}

// Brings the derived state up to date once posts, parcel records, regions and kingdoms are all in
// place. Outside the editor it also creates the models and paints the parcel colours. The result
// tells whether the map editor is active, not whether the work succeeded.
bool cBorderSystem::RebuildAfterLoad()
{
    const bool bEditor = gGame.IsMapEditorActive() != 0;
    if (m_pMap)
    {
        const cParcelRegionlist& records = m_pMap->GetParcelRegions();
        for (int32_t n = 0; n < kBorderParcelSlots; ++n)
        {
            auto& list = m_ParcelNeighbours[n];
            if (!records.GetUsed(n))
            {
                list.clear();
                continue;
            }
            // Parcels that are no longer in use are dropped from the lists of the others as well,
            // so no list names an unused parcel.
            list.erase(std::remove_if(list.begin(), list.end(), [&](int32_t id) { return !records.GetUsed(id); }),
                       list.end());
        }
    }
    BuildBordersIfNeeded();
    BuildRegionNeighbours();
    ComputeSidesAndDecorations();
    if (!bEditor)
    {
        // Models come after the outline flags, which choose the model, and before painting,
        // because the colouring methods pass over posts that have no model.
        CreatePostModels(true);
        if (m_pMap)
        {
            m_pMap->GetRegionList().PaintAllParcelColors();
            m_pMap->GetKingdomList().PaintAllParcelColors();
        }
    }
    return bEditor;
}

void cBorderSystem::SetHighlightValue(int32_t value)
{
    // Repeating the same value costs nothing. A new value goes over all posts, so those of the
    // previously highlighted parcel lose their flag in the same pass.
    if (value == m_iHighlightValue)
        return;
    m_iHighlightValue = value;
    for (const auto& post : m_Posts)
    {
        if (post->HasParcel(value))
            post->m_uFlags |= BORDER_POST_HIGHLIGHTED;
        else
            post->m_uFlags &= uint8_t(~BORDER_POST_HIGHLIGHTED);
    }
}

// Sets the colour on the side of each post that faces the parcel. A post may list the parcel only
// because one of its tiles touches an end of the post; such a post has other parcels on its sides
// and keeps its colours.
void cBorderSystem::ColorParcelBorders(int32_t parcel, uint32_t colour)
{
    if (parcel < 0 || parcel >= kBorderParcelSlots)
        return;
    for (cBorderPost* post : m_ParcelPosts[parcel])
    {
        if (post->m_iModel < 0)
            continue;
        if (post->m_iSideA == parcel)
            post->m_uColorA = colour;
        else if (post->m_iSideB == parcel)
            post->m_uColorB = colour;
    }
}

void cBorderSystem::ColorKingdomBorders(int32_t parcel, uint32_t colour)
{
    if (parcel < 0 || parcel >= kBorderParcelSlots)
        return;
    for (cBorderPost* post : m_ParcelPosts[parcel])
    {
        // As in ColorParcelBorders, but restricted to posts on a kingdom outline.
        if (post->m_iModel < 0 || !(post->m_uFlags & BORDER_POST_KINGDOM_OUTLINE))
            continue;
        if (post->m_iSideA == parcel)
            post->m_uColorA = colour;
        else if (post->m_iSideB == parcel)
            post->m_uColorB = colour;
    }
}

// Draws with one texel for each tile. Outside the political view the model does not matter: every
// outline post is drawn, black for a kingdom and white for a region. The kingdom test comes first
// because a kingdom outline also carries the region flag.
void cBorderSystem::DrawOnOverview(cTexture& texture, bool bPoliticalView) const
{
    constexpr uint32_t kBlack = 0xff000000u, kWhite = 0xffffffffu;
    for (const auto& post : m_Posts)
    {
        const int32_t x = post->m_iX, y = post->m_iY;
        const bool bKingdom = (post->m_uFlags & BORDER_POST_KINGDOM_OUTLINE) != 0;
        if (bPoliticalView)
        {
            // Only shown outline posts: a kingdom outline as 2 x 2 texels, a region
            // outline as one.
            if (post->m_iModel < 0)
                continue;
            if (bKingdom)
            {
                texture.SetPixel(x, y, kBlack);
                texture.SetPixel(x + 1, y + 1, kBlack);
                texture.SetPixel(x, y + 1, kBlack);
                texture.SetPixel(x + 1, y, kBlack);
            }
            else if (post->m_uFlags & BORDER_POST_REGION_OUTLINE)
                texture.SetPixel(x, y, kBlack);
        }
        else if (bKingdom)
            texture.SetPixel(x, y, kBlack);
        else if (post->m_uFlags & BORDER_POST_REGION_OUTLINE)
            texture.SetPixel(x, y, kWhite);
    }
}

// ---- models -----------------------------------------------------------------------------

void cBorderSystem::PlacePost(cBorderPost& post) const
{
    if (!m_pMap)
        return;
    const int32_t w = m_pMap->GetTileSizeX(), h = m_pMap->GetTileSizeY();
    const int32_t x = post.m_iX, y = post.m_iY;
    // Corner (cx, cy) of the tile: the mean height of the four tiles around it.
    auto corner = [&](int32_t cx, int32_t cy, float p[3]) {
        const int32_t gx = x + cx, gy = y + cy;
        float sum = 0.0f;
        for (int32_t dy = -1; dy <= 0; ++dy)
            for (int32_t dx = -1; dx <= 0; ++dx)
            {
                // At the edge of the map the missing tiles are replaced by the nearest real ones.
                // For corner (0,0) of the map all four samples are tile (0,0), so the mean is
                // simply its height.
                const int32_t tx = std::clamp(gx + dx, 0, std::max(0, m_pMap->GetWidthInTiles() - 1));
                const int32_t ty = std::clamp(gy + dy, 0, std::max(0, m_pMap->GetHeightInTiles() - 1));
                sum += m_pMap->GetTileElevation(tx, ty);
            }
        p[0] = float(gx * w);
        p[1] = float(gy * h);
        p[2] = sum / 4.0f;
    };
    float c00[3], c10[3], c11[3], c01[3];
    corner(0, 0, c00), corner(1, 0, c10), corner(1, 1, c11), corner(0, 1, c01);
    const float* pos = c00;
    float tilt = 0.0f;
    switch (post.m_iKind)
    {
    // The tilt is a third of the height difference between the two corners the post spans: with 12
    // at c11 and 9 at c10 it is 1. Kinds without a case stay at the upper left corner with no
    // tilt.
    case BORDER_POST_EAST: pos = c11, tilt = (c11[2] - c10[2]) / 3.0f; break;
    case BORDER_POST_SOUTH: pos = c01, tilt = -(c01[2] - c11[2]) / 3.0f; break;
    case BORDER_POST_DIAGONAL_A: pos = c01, tilt = -(c01[2] - c10[2]) / 3.0f; break;
    case BORDER_POST_DIAGONAL_B: pos = c00, tilt = -(c00[2] - c11[2]) / 3.0f; break;
    default: break;
    }
    std::copy(pos, pos + 3, post.m_Position);
    post.m_fTilt = tilt;
}

// Chooses the model number of each post from its kind and outline flags. With bKeepPositions the
// stored position and tilt are used as they are; otherwise PlacePost works them out first.
void cBorderSystem::CreatePostModels(bool bKeepPositions)
{
    if (!m_pMap)
        return;
    const bool bEditor = gGame.IsMapEditorActive() != 0;
    for (const auto& ptr : m_Posts)
    {
        cBorderPost& post = *ptr;
        // In the game, a tile with any flag of this mask gets no model; the post keeps the
        // m_iModel it had.
        if (!bEditor && (m_pMap->GetTileFlags(post.m_iX, post.m_iY) & 0xa08))
            continue;
        // Kept positions (read from a file) already carry the editor's lift and the
        // sink near water; only a freshly placed post gets them.
        if (!bKeepPositions)
            PlacePost(post);
        if (bEditor && !bKeepPositions)
            post.m_Position[2] += 0.5f;
        // Kinds 26 to 37 have three banks of twelve models: plain, region outline and kingdom
        // outline. The kingdom flag is tested first, since such a post has both flags. Kind 29 on
        // a kingdom outline gives 53.
        int32_t m = post.m_iKind >= 26 ? post.m_iKind : 0;
        if (post.m_iKind >= 26 && post.m_iKind <= 37)
        {
            if (post.m_uFlags & BORDER_POST_KINGDOM_OUTLINE)
                m += 24;
            else if (post.m_uFlags & BORDER_POST_REGION_OUTLINE)
                m += 12;
        }
        if (!bEditor)
        {
            // In the game one of three successive models is picked at random, so 53 becomes 53, 54
            // or 55. The editor always uses the first.
            m += CrtRand() % 3;
            bool bWater = false;
            // Looks at the post's tile and the eight around it, and stops at the first that is
            // below height 0 or holds water.
            for (int32_t dy = -1; dy <= 1 && !bWater; ++dy)
                for (int32_t dx = -1; dx <= 1 && !bWater; ++dx)
                {
                    const int32_t tx = post.m_iX + dx, ty = post.m_iY + dy;
                    bWater = InGrid(tx, ty) && (m_pMap->GetTileElevation(tx, ty) < 0.0f || m_pMap->IsWaterTileAt(tx, ty));
                }
            if (bWater)
            {
                post.m_uFlags |= BORDER_POST_NEAR_WATER;
                if (!bKeepPositions)
                    post.m_Position[2] -= 3.0f;
            }
        }
        // The number indexes the post types, so it is held within the table. Being at least 0, it
        // also marks the post as shown.
        post.m_iModel = std::clamp(m, 0, kBorderPostTypes - 1);
    }
}

void cBorderSystem::RemovePostModels()
{
    for (const auto& post : m_Posts)
        post->m_iModel = -1;
}

// Follows a change of the ground for posts that are shown; a post without a model keeps its stored
// position.
void cBorderSystem::RecalculatePositions()
{
    for (const auto& post : m_Posts)
        if (post->m_iModel >= 0)
            PlacePost(*post);
}

void cBorderSystem::DestroyPosts(bool bRemoveModels)
{
    ResetColorTable();
    if (bRemoveModels)
        RemovePostModels();
    // These lists point into m_Posts and have to be emptied along with it. The neighbour lists,
    // tile counts and rectangles are not touched here.
    for (auto& list : m_ParcelPosts)
        list.clear();
    m_Posts.clear();
}

// Also clears counts, highlight and rectangles, which DestroyPosts leaves in place. Neighbour
// lists and the distance table stay until they are built anew.
void cBorderSystem::Reset()
{
    ClearTileCounts();
    m_iHighlightValue = 0;
    for (int32_t n = 0; n < kBorderParcelSlots; ++n)
    {
        m_ParcelPosts[n].clear();
        m_Rects[n] = cBorderRect();
    }
    DestroyPosts(false);
}

// ---- diagonals --------------------------------------------------------------------------

bool cBorderSystem::ToggleDiagonal(int32_t x, int32_t y)
{
    auto make = [&](int32_t px, int32_t py, int32_t kind, uint8_t flags) {
        cBorderPost* p = NewPost(px, py, kind);
        p->m_uFlags = flags;
        PlacePost(*p);
        p->m_iModel = kind;
        return p;
    };
    // The new straight posts read their parcels from the map again, so nothing is taken over from
    // the diagonal that is deleted here. bEast and bSouth leave out a post that would lie off the
    // map.
    auto straighten = [&](cBorderPost* diag, int32_t ex, int32_t ey, bool bEast, int32_t sx, int32_t sy, bool bSouth) {
        std::vector<int32_t> parcels = diag->m_Parcels;
        DeletePost(diag);
        if (bEast)
        {
            cBorderPost* p = make(ex, ey, BORDER_POST_EAST, 0);
            FillStraightParcels(*p, ex, ey, BORDER_POST_EAST);
        }
        if (bSouth)
        {
            cBorderPost* p = make(sx, sy, BORDER_POST_SOUTH, 0);
            FillStraightParcels(*p, sx, sy, BORDER_POST_SOUTH);
        }
        RebuildParcelPostLists();
        return true;
    };
    auto join = [&](cBorderPost* east, cBorderPost* other, int32_t kind, uint8_t flags) {
        // The parcels are gathered before the two posts are deleted, as both pointers are dead
        // after that.
        std::vector<int32_t> parcels = east->m_Parcels;
        for (int32_t p : other->m_Parcels)
            AddOnce(parcels, p);
        DeletePost(east);
        DeletePost(other);
        cBorderPost* d = make(x, y, kind, flags);
        d->m_Parcels = std::move(parcels);
        RebuildParcelPostLists();
        return true;
    };
    if (cBorderPost* d = FindPost(x, y, BORDER_POST_DIAGONAL_A))
    {
        if (d->m_uFlags & BORDER_POST_DIAGONAL_32)
            return straighten(d, x, y, true, x, y, true);
        // Without the flag the diagonal had replaced posts of the tiles to the left and above,
        // which do not exist in column 0 or row 0.
        return straighten(d, x - 1, y, x > 0, x, y - 1, y > 0);
    }
    if (cBorderPost* d = FindPost(x, y, BORDER_POST_DIAGONAL_B))
    {
        if (d->m_uFlags & BORDER_POST_DIAGONAL_35)
            return straighten(d, x, y, true, x, y - 1, y > 0);
        return straighten(d, x - 1, y, x > 0, x, y, true);
    }
    if (cBorderPost* east = FindPost(x, y, BORDER_POST_EAST))
    {
        cBorderPost* south = FindPost(x, y, BORDER_POST_SOUTH);
        // The two straight posts meet at the lower right corner, which the diagonal cuts off. The
        // join is refused if one of the listed kinds stands on the other three tiles around that
        // corner. The three cases below do the same for the other corners, each with its own tiles
        // and kinds.
        if (south && !HasPostOf(x + 1, y, {29, 32}) && !HasPostOf(x, y + 1, {26, 32}) && !HasPostOf(x + 1, y + 1, {35}))
            return join(east, south, BORDER_POST_DIAGONAL_A, BORDER_POST_DIAGONAL_32);
        cBorderPost* above = InGrid(x, y - 1) ? FindPost(x, y - 1, BORDER_POST_SOUTH) : nullptr;
        if (above && !HasPostOf(x + 1, y, {35}) && !HasPostOf(x + 1, y - 1, {29, 32}) && !HasPostOf(x, y - 1, {26, 35}))
            return join(east, above, BORDER_POST_DIAGONAL_B, BORDER_POST_DIAGONAL_35);
    }
    if (cBorderPost* east = InGrid(x - 1, y) ? FindPost(x - 1, y, BORDER_POST_EAST) : nullptr)
    {
        cBorderPost* above = InGrid(x, y - 1) ? FindPost(x, y - 1, BORDER_POST_SOUTH) : nullptr;
        if (above && !HasPostOf(x - 1, y - 1, {26, 29, 35}) && !HasPostOf(x, y - 1, {32}) && !HasPostOf(x - 1, y, {32}))
            return join(east, above, BORDER_POST_DIAGONAL_A, 0);
        cBorderPost* south = FindPost(x, y, BORDER_POST_SOUTH);
        if (south && !HasPostOf(x - 1, y, {35, 29}) && !HasPostOf(x - 1, y + 1, {32, 26}) && !HasPostOf(x, y + 1, {35}))
            return join(east, south, BORDER_POST_DIAGONAL_B, 0);
    }
    return false;
}

// Remembers just the tiles that carry a diagonal, so that ReapplyDiagonals can set them again
// after the posts have been rebuilt as straight ones.
void cBorderSystem::RecordDiagonals()
{
    m_PendingDiagonals.clear();
    for (const auto& post : m_Posts)
        if (IsDiagonalKind(post->m_iKind))
            m_PendingDiagonals.emplace_back(post->m_iX, post->m_iY);
}

// The posts must be straight again by now, because ToggleDiagonal would turn a surviving diagonal
// back. The direction is not stored: each tile gets the first join that fits the new borders, or
// none if the corner is gone.
void cBorderSystem::ReapplyDiagonals()
{
    const auto pending = std::move(m_PendingDiagonals);
    m_PendingDiagonals.clear();
    for (const auto& [x, y] : pending)
        ToggleDiagonal(x, y);
}

// ---- distance table ---------------------------------------------------------------------

namespace
{
// Stores each unordered pair once, in a triangle laid out by the larger id: (2,3) and (3,2) both
// give 2 + 3 * 4 / 2 = 8. Ids 0 to 3 fill indices 0 to 9, which is the 4 * 5 / 2 = 10 entries the
// table is sized for.
size_t TriangleIndex(int32_t a, int32_t b)
{
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    return size_t(lo) + size_t(hi) * size_t(hi + 1) / 2;
}
}

// 255 stands for no known distance, and ids beyond the table give the same answer.
uint8_t cBorderSystem::GetDistance(int32_t a, int32_t b) const
{
    if (a < 0 || b < 0 || a >= m_iDistanceSide || b >= m_iDistanceSide)
        return 255;
    const size_t i = TriangleIndex(a, b);
    return i < m_Distance.size() ? m_Distance[i] : 255;
}

void cBorderSystem::ComputeDistanceTable()
{
    // Without a map an empty record list takes the place of the real one, so the rest can run
    // unchanged.
    static const cParcelRegionlist s_NoRecords;
    const cParcelRegionlist& records = m_pMap ? m_pMap->GetParcelRegions() : s_NoRecords;
    int32_t n = 0;
    for (int32_t p = kBorderParcelSlots - 1; p >= 1; --p)
        if (m_TileCounts[p] > 0)
        {
            n = p;
            break;
        }
    // The table reaches to the highest parcel that has tiles. Its side is at least 1 even when no
    // parcel has any, so a side of 0 means that the table was not worked out yet; Save and Load
    // both test for that.
    m_iDistanceSide = n + 1;
    m_Distance.assign(size_t(n + 1) * size_t(n + 2) / 2, 255);
    std::vector<int32_t> hops;
    for (int32_t j = 0; j <= n; ++j)
    {
        // Parcels without tiles keep 255 everywhere, even in their distance to themselves.
        if (m_TileCounts[j] == 0)
            continue;
        m_Distance[TriangleIndex(j, j)] = 0;
        MoveMap::HopsToParcel(*this, records, j, n + 1, hops);
        for (int32_t k = j + 1; k <= n; ++k)
        {
            if (m_TileCounts[k] == 0)
                continue;
            const int32_t d = hops[size_t(k)];
            // Hops are capped at 100, so 100 means 100 or more. That keeps real distances apart
            // from 255, which is used when the hop count is negative.
            m_Distance[TriangleIndex(j, k)] = d < 0 ? 255 : uint8_t(std::min(d, 100));
        }
    }
}

// ---- record -----------------------------------------------------------------------------

void cBorderSystem::Save(cByteWriter& out, bool bForGame)
{
    if (!bForGame)
    {
        ComputeDistanceTable();
        cUIMessageSystem::Get().PostUIMessage(u"Generating Path Table, takes several minutes", false);
        m_pPathTable->Build();
        OutputDebugStringW(u"... Done computing Path table.");
    }
    else if (m_iDistanceSide == 0)
    {
        // A load works out a missing distance table: the record holds the one
        // it will have, so a saved game loads and saves to the same bytes.
        ComputeDistanceTable();
    }
    out.WriteS32(kBorderRecordVersion);
    out.WriteS32(int32_t(m_Posts.size()));
    for (const auto& post : m_Posts)
    {
        out.WriteU8(post->m_uFlags);
        out.WriteS32(post->m_iX);
        out.WriteS32(post->m_iY);
        out.WriteS8(post->m_iKind);
        for (float f : post->m_Position)
            out.WriteF32(f);
        out.WriteF32(post->m_fTilt);
        out.WriteS32(int32_t(post->m_Parcels.size()));
        for (int32_t p : post->m_Parcels)
            out.WriteS32(p);
    }
    for (const cBorderRect& r : m_Rects)
    {
        out.WriteS32(r.minX), out.WriteS32(r.minY);
        out.WriteS32(r.maxX), out.WriteS32(r.maxY);
    }
    for (int32_t c : m_TileCounts)
        out.WriteS32(c);
    for (const auto& list : m_ParcelNeighbours)
    {
        out.WriteS32(int32_t(list.size()));
        for (int32_t p : list)
            out.WriteS32(p);
    }
    out.WriteS32(m_iDistanceSide);
    // No length is written, as the side determines it: a side of 240 means 240 * 241 / 2 = 28920
    // bytes.
    out.WriteBytes(m_Distance.data(), m_Distance.size());
    m_pPathTable->Save(out);
}

namespace
{
// What one record holds, read in full before the system takes it.
struct cBorderRecord
{
    std::vector<std::unique_ptr<cBorderPost>> posts;
    std::vector<int32_t> neighbours[kBorderParcelSlots];
    int32_t tileCounts[kBorderParcelSlots] = {};
    // 0 means the record brought no distance table, in which case Load works one out at the end.
    int32_t side = 0;
    std::vector<uint8_t> distance;
    int32_t highestId = 0;  // the highest parcel id with tiles
};

// Reads an id as a byte or as four bytes. An id that is not a valid parcel fails just like a short
// read, so loaded ids can be used as indices without another check.
bool ReadParcelId(cByteReader& in, bool bByte, int32_t& id)
{
    if (bByte)
    {
        uint8_t b = 0;
        if (!in.ReadU8(b))
            return false;
        id = b;
    }
    else if (!in.ReadS32(id))
        return false;
    return IsValidParcel(id);
}

// A count of entries of at least entryBytes each that the bytes left can hold.
bool ReadCount(cByteReader& in, bool bByte, size_t entryBytes, int32_t& count)
{
    if (bByte)
    {
        uint8_t b = 0;
        if (!in.ReadU8(b))
            return false;
        count = b;
    }
    else if (!in.ReadS32(count))
        return false;
    // Dividing the bytes left, instead of multiplying the count, avoids overflow. With 40 bytes
    // left and entries of 4, a count above 10 is refused before anything is read or allocated for
    // it.
    return count >= 0 && size_t(count) <= in.Remaining() / entryBytes;
}
}

// Reads a record of any version up to the current one. Everything goes into local objects first,
// so on false the borders are unchanged, although the reader has moved on.
bool cBorderSystem::Load(cByteReader& in)
{
    int32_t version = 0;
    if (!in.ReadS32(version) || version < 0 || version > kBorderRecordVersion)
        return false;
    cBorderRecord rec;
    const bool bOld = version < 4;
    // Records before version 4 have 241 parcel slots and store parcel ids as single bytes; later
    // ones use the full slot count and four bytes.
    const int32_t slots = bOld ? 241 : kBorderParcelSlots;
    int32_t postCount = 0;
    // The smallest size of a post: flags, x, y and kind, then from version 8 position and tilt,
    // then an empty parcel count. That makes 30 bytes in a current record and 11 in one before
    // version 4.
    const size_t minPost = 1 + 4 + 4 + 1 + (version >= 8 ? 16 : 0) + (bOld ? 1 : 4);
    if (!ReadCount(in, false, minPost, postCount))
        return false;
    for (int32_t i = 0; i < postCount; ++i)
    {
        auto post = std::make_unique<cBorderPost>();
        if (!in.ReadU8(post->m_uFlags) || !in.ReadS32(post->m_iX) || !in.ReadS32(post->m_iY) ||
            !in.ReadS8(post->m_iKind))
            return false;
        if (version >= 8)
        {
            for (float& f : post->m_Position)
                if (!in.ReadF32(f))
                    return false;
            if (!in.ReadF32(post->m_fTilt))
                return false;
        }
        int32_t count = 0;
        if (!ReadCount(in, bOld, bOld ? 1 : 4, count))
            return false;
        for (int32_t k = 0; k < count; ++k)
        {
            int32_t id = 0;
            if (!ReadParcelId(in, bOld, id))
                return false;
            post->m_Parcels.push_back(id);
        }
        // Only flags that nothing else can restore, or that should keep their place, are taken
        // over. The outline flags are derived again by BuildBordersIfNeeded, and the first
        // decoration by ComputeSidesAndDecorations.
        post->m_uFlags &= BORDER_POST_DECORATION_B | BORDER_POST_DIAGONAL_32 | BORDER_POST_DIAGONAL_35;
        rec.posts.push_back(std::move(post));
    }
    // The rectangles are rebuilt from the posts.
    if (!in.Skip(size_t(slots) * 16))
        return false;
    if (version >= 2)
        for (int32_t n = 0; n < slots; ++n)
        {
            if (!in.ReadS32(rec.tileCounts[n]) || rec.tileCounts[n] < 0)
                return false;
            if (rec.tileCounts[n] > 0 && n > 0)
                rec.highestId = std::max(rec.highestId, n);
        }
    if (version >= 1)
        for (int32_t n = 0; n < slots; ++n)
        {
            int32_t count = 0;
            if (!in.ReadS32(count) || count < 0 || size_t(count) > in.Remaining() / (bOld ? 1 : 4))
                return false;
            for (int32_t k = 0; k < count; ++k)
            {
                int32_t id = 0;
                if (!ReadParcelId(in, bOld, id))
                    return false;
                rec.neighbours[n].push_back(id);
            }
        }
    if (version >= 3)
    {
        int32_t stored = 0;
        if (version <= 5)
            stored = bOld ? 241 : 500;
        else if (!in.ReadS32(stored))
            return false;
        // A table that is present must cover the highest parcel with tiles; with highestId 120 a
        // side of 120 is refused and 121 accepted. The upper limit comes before the allocation
        // below.
        if (stored < 0 || stored > kMaxParcelTableSide || (stored > 0 && stored < rec.highestId + 1))
            return false;
        rec.side = stored;
        rec.distance.assign(size_t(stored) * size_t(stored + 1) / 2, 255);
        if (version >= 7)
        {
            if (!in.ReadBytes(rec.distance.data(), rec.distance.size()))
                return false;
        }
        else
        {
            // Before version 7 the table was a full square, with one byte a cell in version 6 and
            // four bytes earlier. The size is checked as a whole here, which is why the reads in
            // the loop need no check.
            const size_t cell = version == 6 ? 1 : 4;
            if (size_t(stored) * size_t(stored) * cell > in.Remaining())
                return false;
            for (int32_t row = 0; row < stored; ++row)
                for (int32_t col = 0; col < stored; ++col)
                {
                    int32_t v = 0;
                    if (cell == 1)
                    {
                        uint8_t b = 0;
                        in.ReadU8(b);
                        v = b;
                    }
                    else
                    {
                        in.ReadS32(v);
                        // Older values are brought into the present range: -1 or 300 becomes 255,
                        // and 150 becomes 100.
                        v = v < 0 || v > 255 ? 255 : std::min(v, 100);
                    }
                    // Both halves have to be read to stay in step with the record, but only the
                    // cells on or above the diagonal are kept.
                    if (col >= row)
                        rec.distance[TriangleIndex(row, col)] = uint8_t(v);
                }
        }
    }
    cParcelPathTable paths(this);
    if (version >= 5 && !paths.Load(in))
        return false;

    // The record is whole: it replaces the borders.
    DestroyPosts(false);
    m_Posts = std::move(rec.posts);
    for (int32_t n = 0; n < kBorderParcelSlots; ++n)
    {
        m_ParcelNeighbours[n] = std::move(rec.neighbours[n]);
        m_TileCounts[n] = rec.tileCounts[n];
    }
    m_iDistanceSide = rec.side;
    m_Distance = std::move(rec.distance);
    if (version >= 5)
        *m_pPathTable = paths;
    // Before version 9 diagonals get the parcels of their two straight posts added to whatever the
    // record listed, and straight posts are filled only if they have none. This reads the map's
    // parcels and must come before the lists by parcel are rebuilt.
    if (version < 9)
        for (const auto& post : m_Posts)
        {
            if (IsDiagonalKind(post->m_iKind))
                FillDiagonalParcels(*post);
            else if (post->m_Parcels.empty() && (post->m_iKind == BORDER_POST_EAST || post->m_iKind == BORDER_POST_SOUTH))
                FillStraightParcels(*post, post->m_iX, post->m_iY, post->m_iKind);
        }
    RebuildParcelPostLists();
    if (m_iDistanceSide == 0)
        ComputeDistanceTable();
    // In the editor the models are made at once, with the positions just read; in the game
    // RebuildAfterLoad makes them after the outlines are known.
    if (gGame.IsMapEditorActive())
        CreatePostModels(true);
    return true;
}

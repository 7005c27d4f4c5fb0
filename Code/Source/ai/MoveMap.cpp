/*
 * Finds tile routes over a kingdom map and writes them as direction bytes into result records. A
 * query passes through Prepare, picks a move grid, searches greedily toward the goal, then walks
 * back from the goal by BestPredecessor and turns the traced tiles into moves. The search leaves
 * its stamps and costs behind for that walk, so tracing must come before the next search or
 * resize. Grid, stamps, costs, open list and trace belong to the object, and a new query
 * overwrites the last one's. Separate breadth-first fills label army regions and count hops
 * between parcels.
 */
#include "ai/MoveMap.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <iterator>
#include <new>
#include <shared_mutex>

#include "houses/cParcelRegion.h"
#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "platform/win/WinApi.h"

namespace
{
// Cost byte for passable tiles of the grid this class builds itself, so every step there costs 2.
constexpr uint8_t kMoveMapOpen = 2;
// Distinct from -1, which the neighbour lookups and the continue tile use for no tile.
constexpr int32_t kMoveMapNoTile = -2;
}  // namespace

MoveMap::MoveMap() = default;

// The pool owns its records through raw pointers, so they are deleted here. Records handed out by
// AllocResult are not in the pool and stay with whoever holds them until recycled.
MoveMap::~MoveMap()
{
    FreeNodes();
    for (cPathResult* p : m_Pool)
        delete p;
    m_Pool.clear();
    FreeTrace();
}

void MoveMap::Init(int32_t iTraceLength, int32_t iWidth, int32_t iHeight)
{
    AllocTrace(iTraceLength);
    SetSize(iWidth, iHeight);
}

// The trace only grows: a shorter length than the present one keeps the longer array. m_iMaxPath
// is one less than the size, so 1024 entries give 1023. A length below 2 is refused and changes
// nothing.
bool MoveMap::AllocTrace(int32_t iLength)
{
    if (iLength < 2)
        return false;
    if (int32_t(m_Trace.size()) < iLength)
        m_Trace.assign(size_t(iLength), -1);
    m_iMaxPath = int32_t(m_Trace.size()) - 1;
    return true;
}

void MoveMap::FreeTrace()
{
    m_Trace.clear();
    m_Trace.shrink_to_fit();
    m_iMaxPath = 0;
}

// Returns -1 whenever the arrays had to be replaced, whether or not that succeeded, so the return
// value is no test for failure; Prepare compares capacity with size instead. A map that fits the
// present capacity keeps its arrays, with stamps of earlier searches still in them.
int32_t MoveMap::SetSize(int32_t iWidth, int32_t iHeight)
{
    m_iWidth = std::max(iWidth, 0);
    m_iHeight = std::max(iHeight, 0);
    m_iSize = m_iWidth * m_iHeight;
    if (m_iCapacity < m_iSize)
    {
        Reserve(m_iSize);
        m_iStart = m_iGoal = -1;
        return -1;
    }
    return m_iSize;
}

// All or nothing: capacity stays 0 unless all three arrays were allocated, and that 0 is what
// makes RunSearch, FillFlagGrid and Prepare refuse to work. The old arrays go first, so a failure
// does not bring them back.
bool MoveMap::Reserve(int32_t iTiles)
{
    FreeNodes();
    m_Cost.reset();
    m_Stamp.reset();
    m_OwnGrid.reset();
    m_iCapacity = 0;
    if (iTiles <= 0)
        return false;
    m_Cost.reset(new (std::nothrow) int32_t[size_t(iTiles)]);
    // The trailing parentheses zero the stamps. They must hold defined values because RunSearch
    // compares them before writing; costs are read only where a stamp is current, so they may
    // start undefined.
    m_Stamp.reset(new (std::nothrow) int32_t[size_t(iTiles)]());
    m_OwnGrid.reset(new (std::nothrow) uint8_t[size_t(iTiles)]);
    if (!m_Cost || !m_Stamp || !m_OwnGrid)
    {
        m_Cost.reset();
        m_Stamp.reset();
        m_OwnGrid.reset();
        return false;
    }
    m_iCapacity = iTiles;
    return true;
}

void MoveMap::FreeNodes()
{
    m_Open.Clear(0);
}

void MoveMap::Diagnostic(const char* text)
{
    m_LastDiagnostic = text;
    OutputDebugStringA(text);
}

// ---- open list -------------------------------------------------------------------------

void cMoveOpenList::Clear(int32_t iMaxKey)
{
    // Visits just the keys still in use instead of the whole table. Emptying those slots matters
    // because the resize below gives kNone only to slots it adds.
    for (int32_t key = m_iLowestKey; key != kNone; key = NextKey(key + 1))
    {
        m_First[size_t(key)] = kNone;
        UnmarkKey(key);
    }
    m_iLowestKey = kNone;
    m_Nodes.clear();
    m_iCursor = m_iBeforeCursor = kNone;
    if (int32_t(m_First.size()) <= iMaxKey)
    {
        m_First.resize(size_t(iMaxKey) + 1, kNone);
        m_KeyBits.resize(m_First.size() / 64 + 1, 0);
        m_WordBits.resize(m_KeyBits.size() / 64 + 1, 0);
    }
}

// Two levels of bits: one per key, and one per 64-key word that has a key in use. Key 200 sets bit
// 8 of word 3, and then bit 3 of the first word of m_WordBits.
void cMoveOpenList::MarkKey(int32_t key)
{
    const size_t word = size_t(key) / 64;
    m_KeyBits[word] |= uint64_t(1) << (key % 64);
    m_WordBits[word / 64] |= uint64_t(1) << (word % 64);
}

void cMoveOpenList::UnmarkKey(int32_t key)
{
    const size_t word = size_t(key) / 64;
    m_KeyBits[word] &= ~(uint64_t(1) << (key % 64));
    // The upper bit covers 64 keys, so it may go only when the last of them is gone; otherwise
    // NextKey would jump over keys that still hold nodes.
    if (m_KeyBits[word] == 0)
        m_WordBits[word / 64] &= ~(uint64_t(1) << (word % 64));
}

// The lowest key in use at or above the given one, kNone if there is none. With only 200 marked, a
// call with 70 finds word 1 empty, masks the upper bits from word 2 on, gets word 3 and its bit 8,
// and returns 3 * 64 + 8 = 200.
int32_t cMoveOpenList::NextKey(int32_t key) const
{
    size_t word = size_t(key) / 64;
    if (word >= m_KeyBits.size())
        return kNone;
    uint64_t bits = m_KeyBits[word] & (~uint64_t(0) << (key % 64));
    if (bits == 0)
    {
        // The next word that is not 0, by the second bit set.
        const size_t after = word + 1;
        size_t group = after / 64;
        uint64_t words = group < m_WordBits.size() ? m_WordBits[group] & (~uint64_t(0) << (after % 64)) : 0;
        while (words == 0)
        {
            if (++group >= m_WordBits.size())
                return kNone;
            words = m_WordBits[group];
        }
        word = group * 64 + size_t(std::countr_zero(words));
        bits = m_KeyBits[word];
    }
    return int32_t(word * 64 + size_t(std::countr_zero(bits)));
}

// As in one sorted list: a scan from the cursor passes every node of smaller
// key first, so it differs from a scan from the head only when the cursor has
// the new key; then it starts at the cursor instead of at the key's first node.
void cMoveOpenList::Insert(int32_t tile, int32_t key, int32_t cost)
{
    const int32_t node = int32_t(m_Nodes.size());
    // Nodes are linked by index, not pointer, because this vector may move its storage as it
    // grows. Popped nodes stay in it until Clear, so an index is never reused during a search.
    m_Nodes.push_back({tile, key, cost, kNone});
    int32_t& first = m_First[size_t(key)];
    if (first == kNone)
    {
        MarkKey(key);
        if (m_iLowestKey == kNone || key < m_iLowestKey)
            m_iLowestKey = key;
    }
    int32_t before = kNone;
    int32_t at = first;
    if (m_iCursor != kNone && m_Nodes[size_t(m_iCursor)].key == key)
    {
        before = m_iBeforeCursor;
        at = m_iCursor;
    }
    // Within a key, higher costs come first and equal costs keep arrival order: 6 put into 9, 6, 2
    // lands after the 6. Starting at the cursor can break that order on purpose: with 9, 2 and the
    // cursor on 2, a 12 goes in front of the 2, giving 9, 12, 2. The order decides which tile is
    // expanded next, and so the route.
    while (at != kNone && m_Nodes[size_t(at)].cost >= cost)
    {
        before = at;
        at = m_Nodes[size_t(at)].next;
    }
    m_Nodes[size_t(node)].next = at;
    if (before == kNone)
        first = node;
    else
        m_Nodes[size_t(before)].next = node;
    m_iCursor = node;
    m_iBeforeCursor = before;
}

// The node before the cursor is kept among the cursor's key only: when the
// cursor is the first of its key, the node ahead of it in the whole order has a
// smaller key, and a cursor left at the front of its key scans exactly as a
// cleared one would.
int32_t cMoveOpenList::PopFirst()
{
    // The list must not be empty, or the key is kNone and indexes outside the table; RunSearch
    // asks IsEmpty before each call.
    const int32_t key = m_iLowestKey;
    int32_t& first = m_First[size_t(key)];
    const int32_t node = first;
    if (node == m_iCursor || node == m_iBeforeCursor)
        m_iCursor = m_iBeforeCursor = kNone;
    first = m_Nodes[size_t(node)].next;
    if (first == kNone)
    {
        UnmarkKey(key);
        m_iLowestKey = NextKey(key + 1);
    }
    return m_Nodes[size_t(node)].tile;
}

// Straight-line distance squared, in whole tiles. With width 10, tiles 23 and 47 lie 2 rows and 4
// columns apart, which gives 4 + 16 = 20. The width must not be 0.
int32_t MoveMap::SquaredDistance(int32_t a, int32_t b) const
{
    const int32_t dy = a / m_iWidth - b / m_iWidth;
    const int32_t dx = a % m_iWidth - b % m_iWidth;
    return dy * dy + dx * dx;
}

// ---- searches --------------------------------------------------------------------------

int32_t MoveMap::Neighbour(int32_t tile, int32_t direction) const
{
    // The tile itself stands for no neighbour, whether the map is unset or the answer lies outside
    // it. Callers therefore compare the result with the tile they asked about.
    const int32_t n = m_pNeighbourMap ? m_pNeighbourMap->GetNeighbourTile(tile, direction) : -1;
    return n >= 0 && n < m_iSize ? n : tile;
}

void MoveMap::Neighbours(int32_t tile, int32_t (&neighbours)[8]) const
{
    if (m_pNeighbourMap)
        m_pNeighbourMap->GetNeighbourTiles(tile, neighbours);
    else
        std::fill(std::begin(neighbours), std::end(neighbours), -1);
    for (int32_t& n : neighbours)
        if (n < 0 || n >= m_iSize)
            n = tile;
}

// Best-first search: the open tile nearest the goal in squared distance is expanded next, and cost
// only orders tiles of equal distance. It finds a way if one exists but not surely the cheapest.
// The start is entered without testing its grid byte or flag, so a unit on a blocked tile can
// still leave it; the goal gets no such exception.
bool MoveMap::RunSearch(int32_t iFrom, int32_t iTo, uint16_t uFlag)
{
    FreeNodes();
    if (!m_Stamp || !m_pGrid || iFrom < 0 || iTo < 0 || iFrom >= m_iSize || iTo >= m_iSize ||
        m_iSize > m_iCapacity)
        return false;
    // The greatest key: the squared distance between opposite corners.
    m_Open.Clear(SquaredDistance(0, m_iSize - 1));
    // A new generation makes all earlier stamps stale at once, so no array has to be cleared
    // between searches. BestPredecessor checks against the same number.
    const int32_t gen = ++m_iGeneration;
    // Held in locals: the stores into the arrays could otherwise alias the members.
    const int32_t width = m_iWidth;
    const int32_t goalX = iTo % width, goalY = iTo / width;
    int32_t* const stamp = m_Stamp.get();
    int32_t* const cost = m_Cost.get();
    const uint8_t* const grid = m_pGrid;
    stamp[iFrom] = gen;
    cost[iFrom] = 0;
    m_Open.Insert(iFrom, SquaredDistance(iFrom, iTo), 0);
    while (!m_Open.IsEmpty())
    {
        const int32_t c = m_Open.PopFirst();
        int32_t around[8];
        Neighbours(c, around);
        for (const int32_t n : around)
        {
            if (n == c || stamp[n] == gen || grid[n] == kMoveBlocked)
                continue;
            if (uFlag && !(m_pKingdomMap->GetTileFlags(n % width, n / width) & uFlag))
                continue;
            // Stamped when queued, not when expanded, so a tile enters the open list at most once
            // and keeps the cost of its first arrival even if a cheaper way appears later.
            stamp[n] = gen;
            // The grid byte counts as signed, so a value above 127 that is not kMoveBlocked lowers
            // the cost.
            cost[n] = int32_t(int8_t(grid[n])) + cost[c];
            // SquaredDistance(n, iTo) with the goal's row and column taken once.
            const int32_t dy = n / width - goalY, dx = n % width - goalX;
            m_Open.Insert(n, dy * dy + dx * dx, cost[n]);
        }
        // Tested after the goal's neighbours were stamped, so the walk back also weighs tiles
        // first reached from the goal.
        if (c == iTo)
            return true;
    }
    return false;
}

bool MoveMap::Search(int32_t iFrom, int32_t iTo)
{
    return RunSearch(iFrom, iTo, 0);
}

bool MoveMap::SearchFlagged(int32_t iFrom, int32_t iTo, bool bArmyFlag)
{
    if (!m_pKingdomMap)
        return false;
    // The tile flag is checked on top of the grid byte, also when the map supplies the grid.
    return RunSearch(iFrom, iTo, bArmyFlag ? kArmyTileFlag : kShipTileFlag);
}

// One step of the walk back: the stamped neighbour with the lowest cost, on a tie the one nearer
// m_iStart, and after that the first in neighbour order. It need not be the tile the search came
// from. The choice depends only on what the last search left, so repeating it gives the same tile.
int32_t MoveMap::BestPredecessor(int32_t iTile) const
{
    if (!m_Stamp || iTile < 0 || iTile >= m_iSize || m_Stamp[size_t(iTile)] != m_iGeneration)
        return kMoveMapNoTile;
    int32_t best = kMoveMapNoTile;
    int32_t around[8];
    Neighbours(iTile, around);
    for (const int32_t n : around)
    {
        if (n == iTile || m_Stamp[size_t(n)] != m_iGeneration)
            continue;
        if (best == kMoveMapNoTile || m_Cost[size_t(n)] < m_Cost[size_t(best)] ||
            (m_Cost[size_t(n)] == m_Cost[size_t(best)] &&
             SquaredDistance(n, m_iStart) < SquaredDistance(best, m_iStart)))
            best = n;
    }
    return best;
}

// Flood fill that numbers connected passable areas from 0 up; blocked tiles keep -1. Without a
// kingdom map or army grid the list stays empty, which CanReach takes as unknown.
void MoveMap::LabelArmyRegions(std::vector<int32_t>& regions) const
{
    regions.clear();
    const uint8_t* grid = m_pKingdomMap ? m_pKingdomMap->GetArmyMoveGrid() : nullptr;
    if (!grid)
        return;
    const int32_t size = m_pKingdomMap->GetWidthInTiles() * m_pKingdomMap->GetHeightInTiles();
    regions.assign(size_t(size), -1);
    std::vector<int32_t> queue;
    for (int32_t seed = 0, region = 0; seed < size; ++seed)
    {
        if (grid[seed] == kMoveBlocked || regions[size_t(seed)] != -1)
            continue;
        regions[size_t(seed)] = region;
        queue.assign(1, seed);
        for (size_t head = 0; head < queue.size(); ++head)
        {
            int32_t around[8];
            m_pKingdomMap->GetNeighbourTiles(queue[head], around);
            for (const int32_t n : around)
                if (n >= 0 && n < size && grid[n] != kMoveBlocked && regions[size_t(n)] == -1)
                {
                    regions[size_t(n)] = region;
                    queue.push_back(n);
                }
        }
        ++region;
    }
}

// Looks at the neighbours of the start rather than the start itself, matching the search, which
// may leave a blocked tile. A start labelled -1 beside a tile of region 3 thus reaches any goal in
// region 3. An empty list answers true so that the search decides.
bool MoveMap::CanReach(const std::vector<int32_t>& regions, int32_t from, int32_t to) const
{
    if (regions.empty())
        return true;
    if (from < 0 || to < 0 || size_t(from) >= regions.size() || size_t(to) >= regions.size() ||
        regions[size_t(to)] == -1)
        return false;
    int32_t around[8];
    m_pKingdomMap->GetNeighbourTiles(from, around);
    for (const int32_t n : around)
        if (n >= 0 && size_t(n) < regions.size() && n != from && regions[size_t(n)] == regions[size_t(to)])
            return true;
    return false;
}

// ---- preparing and tracing -----------------------------------------------------------

void MoveMap::FillDefaultGrid(int32_t iStart)
{
    FillFlagGrid(iStart, 0);
}

// Tiles on the map edge are blocked whatever their flags, so a 5 by 4 map has at most 6 open tiles
// besides the start. With a flag asked for but no map to read it from, the interior is blocked
// too.
void MoveMap::FillFlagGrid(int32_t iStart, uint16_t uFlag)
{
    if (!m_OwnGrid || m_iSize > m_iCapacity)
        return;
    for (int32_t y = 0; y < m_iHeight; ++y)
        for (int32_t x = 0; x < m_iWidth; ++x)
        {
            uint8_t b = kMoveMapOpen;
            if (x == 0 || y == 0 || x == m_iWidth - 1 || y == m_iHeight - 1)
                b = kMoveBlocked;
            else if (uFlag && !(m_pKingdomMap && (m_pKingdomMap->GetTileFlags(x, y) & uFlag)))
                b = kMoveBlocked;
            m_OwnGrid[size_t(y * m_iWidth + x)] = b;
        }
    // Done after the fill, since the start may lie on the edge or lack the flag.
    if (iStart >= 0 && iStart < m_iSize)
        m_OwnGrid[size_t(iStart)] = kMoveMapOpen;
    m_pGrid = m_OwnGrid.get();
}

bool MoveMap::Prepare(int32_t iFrom, int32_t iTo, cPathResult& r, bool bCheckObject)
{
    // Whether the asking army or ship still exists is decided on the main thread
    // when the result is handed back; here only who may ask is checked.
    if (bCheckObject && r.m_info.m_iReplyKind != PATH_REPLY_ARMY && r.m_info.m_iReplyKind != PATH_REPLY_SHIP)
        return false;
    r.m_info.m_NumMoves = 0;
    // Dropped before SetSize, which may free the own grid this can point to. A search run without
    // SelectGrid then fails on the null pointer.
    m_pGrid = nullptr;
    if (!m_pKingdomMap || m_pKingdomMap->GetWidthInTiles() <= 0 || m_pKingdomMap->GetHeightInTiles() <= 0)
        return false;
    SetSize(m_pKingdomMap->GetWidthInTiles(), m_pKingdomMap->GetHeightInTiles());
    if (m_iCapacity < m_iSize)
        return false;
    if (iFrom == iTo || iFrom < 0 || iTo < 0 || iFrom >= m_iSize || iTo >= m_iSize)
        return false;
    // Set only after SetSize, which resets both to -1 when it replaces the arrays. BestPredecessor
    // needs the start for its ties.
    m_iStart = iFrom;
    m_iGoal = iTo;
    return true;
}

void MoveMap::SelectGrid(bool bArmy, uint16_t uFlag, int32_t iFrom)
{
    m_pGrid = bArmy ? m_pKingdomMap->GetArmyMoveGrid() : m_pKingdomMap->GetShipMoveGrid();
    if (m_pGrid)
        return;
    if (uFlag)
        FillFlagGrid(iFrom, uFlag);
    else
        FillDefaultGrid(iFrom);
}

// The trace runs from the goal (entry 0) to the start (entry k), so it is read backwards. For k =
// 3 the moves are the directions from entry 3 to 2, 2 to 1 and 1 to 0.
void MoveMap::WriteMoves(cPathResult& r, int32_t k) const
{
    r.m_info.m_NumMoves = k;
    for (int32_t i = 0; i < k; ++i)
        r.m_Moves[i] = uint8_t(m_pKingdomMap->GetDirectionBetweenTiles(m_Trace[size_t(k - i)], m_Trace[size_t(k - i - 1)]));
}

// Start and goal must differ, since the walk steps back before it compares. iLastEntry is the
// highest trace entry the start may take, and it also ends a walk that never meets the start.
// pBroken is a printf format with two %d, for start and goal. Each failure leaves the move count
// at 0.
bool MoveMap::TraceRoute(int32_t iFrom, int32_t iTo, cPathResult& r, int32_t iLastEntry, const char* pBroken,
                         bool bReportLength)
{
    m_Trace[0] = iTo;
    int32_t g = iTo;
    for (int32_t k = 1;; ++k)
    {
        g = BestPredecessor(g);
        if (g == kMoveMapNoTile)
        {
            r.m_info.m_NumMoves = 0;
            char text[96];
            std::snprintf(text, sizeof text, pBroken, iFrom, iTo);
            Diagnostic(text);
            return false;
        }
        if (k > iLastEntry)
        {
            r.m_info.m_NumMoves = 0;
            if (bReportLength)
                Diagnostic("can't get partial path\r\n");
            return false;
        }
        m_Trace[size_t(k)] = g;
        if (g == iFrom)
        {
            WriteMoves(r, k);
            return true;
        }
    }
}

bool MoveMap::FindPath(int32_t iFrom, int32_t iTo, cPathResult& r, int32_t& iContinueTile)
{
    iContinueTile = -1;
    const bool bArmy = r.m_info.m_iObjectID == -1 || r.m_info.m_iReplyKind != PATH_REPLY_SHIP;
    if (!Prepare(iFrom, iTo, r, r.m_info.m_iObjectID != -1))
        return false;
    // Held in a local until the return: SelectGrid keeps a bare pointer into the map's grid, and
    // the search reads through it.
    auto hold = m_pKingdomMap->LockMoveGridsForSearch();
    SelectGrid(bArmy, 0, iFrom);
    if (!Search(iFrom, iTo))
        return false;
    // The start may sit at most at entry s_MaxPath - 2: at most 1021 moves.
    return TraceRoute(iFrom, iTo, r, m_iMaxPath - 2, "invalid location#1! from=%d to=%d\r\n", true);
}

bool MoveMap::FindRequestPath(int32_t iFrom, int32_t iTo, cPathResult& r)
{
    const bool bArmy = r.m_info.m_iKind == PATH_REQUEST_ArmyFlagged;
    const uint16_t flag = bArmy ? kArmyTileFlag : kShipTileFlag;
    if (!Prepare(iFrom, iTo, r, true))
        return false;
    auto hold = m_pKingdomMap->LockMoveGridsForSearch();
    SelectGrid(bArmy, flag, iFrom);
    if (!SearchFlagged(iFrom, iTo, bArmy))
        return false;
    // Here the start may take the last entry: at most 1022 moves.
    return TraceRoute(iFrom, iTo, r, m_iMaxPath - 1, "invalid location#3! from=%d to=%d\r\n", false);
}

bool MoveMap::FindCombatPath(int32_t iFrom, int32_t iTo, cPathResult& r, int32_t& iContinueTile)
{
    iContinueTile = -1;
    if (!Prepare(iFrom, iTo, r, true))
        return false;
    auto hold = m_pKingdomMap->LockMoveGridsForSearch();
    SelectGrid(true, 0, iFrom);
    if (!Search(iFrom, iTo))
        return false;
    // Traced without a bound, keeping the first s_MaxPath entries; k counts the
    // entries up to and including the start. A trace of 2 x s_MaxPath entries
    // fails whatever follows, so the walk stops there.
    const int32_t max = m_iMaxPath;
    m_Trace[0] = iTo;
    int32_t g = iTo, k = 1;
    while (g != iFrom)
    {
        g = BestPredecessor(g);
        if (g == kMoveMapNoTile)
        {
            char text[96];
            std::snprintf(text, sizeof text, "invalid location#2! from=%d to=%d\r\n", iFrom, iTo);
            Diagnostic(text);
            r.m_info.m_NumMoves = 0;
            return false;
        }
        // Entries past the buffer are only counted. A route of 5 moves ends with k = 6, one more
        // than its moves.
        if (k < max)
            m_Trace[size_t(k)] = g;
        ++k;
        if (k >= 2 * max)
            break;
    }
    if (k < max)
    {
        WriteMoves(r, k - 1);
        return true;
    }
    if (k - max >= max)
    {
        r.m_info.m_NumMoves = 0;
        Diagnostic("can't get partial path\r\n");
        return false;
    }
    // Too long for one record, so the route is cut to its first max - 1 moves. With max 1023 and k
    // = 1030, entry 7 becomes the new end: the start was at entry 1029, and 1029 - 7 = 1022 moves
    // fit. The caller gets that tile to go on from. At k = max the entry is the goal itself.
    const int32_t m = m_Trace[size_t(k - max)];
    iContinueTile = m;
    m_Trace[0] = m;
    g = m;
    // Walks again from the cut tile because the first walk did not store its far end. The same
    // predecessors come back, so the start turns up at the last entry, max - 1.
    for (int32_t e = 1; e < max; ++e)
    {
        g = BestPredecessor(g);
        if (g == kMoveMapNoTile)
            break;
        m_Trace[size_t(e)] = g;
        if (g == iFrom)
        {
            WriteMoves(r, e);
            return true;
        }
    }
    r.m_info.m_NumMoves = 0;
    Diagnostic("max moves exceeded!\r\n");
    return false;
}

// Takes a single step toward the goal. True means that step arrives; otherwise the move count
// stays 0 and iContinueTile names the tile to try next, which is iFrom itself when there is no
// neighbour that way.
bool MoveMap::MakeStraightMoves(int32_t iFrom, int32_t iTo, cPathResult& r, int32_t& iContinueTile)
{
    iContinueTile = -1;
    if (!Prepare(iFrom, iTo, r, true))
        return false;
    const int32_t d = m_pKingdomMap->GetDirectionBetweenTiles(iFrom, iTo);
    r.m_Moves[0] = uint8_t(d);
    const int32_t n = Neighbour(iFrom, d);
    if (n == iTo)
    {
        r.m_info.m_NumMoves = 1;
        return true;
    }
    iContinueTile = n;
    return false;
}

bool MoveMap::MakeStraightMoves(int32_t iFrom, int32_t iTo, cPathResult& r)
{
    const uint16_t flag = r.m_info.m_iKind == PATH_REQUEST_ArmyFlagged ? kArmyTileFlag : kShipTileFlag;
    if (!Prepare(iFrom, iTo, r, true))
        return false;
    int32_t at = iFrom;
    for (int32_t i = 0;; ++i)
    {
        if (i >= m_iMaxPath)
        {
            Diagnostic("MoveMap::MakeStraightMoves - exceed m_max_moves\r\n");
            return false;
        }
        const int32_t d = m_pKingdomMap->GetDirectionBetweenTiles(at, iTo);
        r.m_Moves[i] = uint8_t(d);
        const int32_t next = Neighbour(at, d);
        if (next == iTo)
        {
            r.m_info.m_NumMoves = i + 1;
            return true;
        }
        // Stops at the map's edge or at a tile without the flag. The goal was accepted just above
        // without this test. Moves already written stay in the record, but the count is still 0.
        if (next == at || !(m_pKingdomMap->GetTileFlags(next % m_iWidth, next / m_iWidth) & flag))
            return false;
        at = next;
    }
}

// ---- result records -----------------------------------------------------------------

cPathResult* MoveMap::AllocResult(const cPathResult* pTemplate)
{
    cPathResult* p = nullptr;
    if (!m_Pool.empty())
    {
        p = m_Pool.back();
        m_Pool.pop_back();
    }
    else
        p = new cPathResult;
    if (pTemplate)
        p->m_info = pTemplate->m_info;
    else
        p->m_info = cPathInfo();
    return p;
}

// Takes ownership: the record is either pooled for reuse or deleted, so the caller must not touch
// it afterwards.
void MoveMap::RecycleResult(cPathResult* p)
{
    if (!p)
        return;
    if (m_Pool.size() < size_t(kResultPoolSize))
        m_Pool.push_back(p);
    else
        delete p;
}

// Searches at once on the calling thread. The returned record belongs to the caller, who gives it
// back through FreePathResult; null means no route, and the record has already been recycled.
cPathResult* MoveMap::FindPathNow(int32_t iFrom, int32_t iTo)
{
    m_pNeighbourMap = m_pKingdomMap;
    cPathResult* p = AllocResult(nullptr);
    int32_t next = -1;
    if (FindPath(iFrom, iTo, *p, next))
        return p;
    RecycleResult(p);
    return nullptr;
}

void MoveMap::FreePathResult(cPathResult* p)
{
    RecycleResult(p);
}

// ---- parcel hops ----------------------------------------------------------------------

int32_t MoveMap::CountParcelHops(int32_t iStartParcel, int32_t iGoalParcel) const
{
    const cKingdomMap* map = dynamic_cast<const cKingdomMap*>(m_pKingdomMap);
    if (!map)
        return -1;
    return CountParcelHops(const_cast<cKingdomMap*>(map)->GetBorderSystem(), map->GetParcelRegions(), iStartParcel,
                           iGoalParcel);
}

// Breadth-first, so the first time the goal is taken from the list its hop count is the smallest.
// Equal parcels give 0, and an unreachable or out-of-range goal gives -1. Parcel numbers below 1
// are never entered.
int32_t MoveMap::CountParcelHops(const cBorderSystem& borders, const cParcelRegionlist& regions, int32_t iStartParcel,
                                 int32_t iGoalParcel)
{
    if (iStartParcel < 1 || iStartParcel >= kParcelRegionCount)
        return -1;
    bool visited[kParcelRegionCount] = {};
    struct sHop
    {
        int32_t parcel, value;
    };
    std::vector<sHop> open{{iStartParcel, 0}};
    visited[iStartParcel] = true;
    for (size_t head = 0; head < open.size(); ++head)
    {
        // Copied, because the push_back below may move the vector's storage.
        const sHop h = open[head];
        if (h.parcel == iGoalParcel)
            return h.value;
        for (int32_t n : borders.GetParcelNeighbours(h.parcel))
        {
            if (n < 1 || n >= kParcelRegionCount || visited[n] || regions.Get(n)->m_iParcelId == -1)
                continue;
            visited[n] = true;
            open.push_back({n, h.value + 1});
        }
    }
    return -1;
}

// Fills in the distance of every parcel from one target in a single outward walk, cheaper than a
// CountParcelHops call for each. The target gets 0, its used neighbours 1, theirs 2; parcels not
// reached keep -1, which also marks them as not yet visited. Unlike CountParcelHops, parcel 0 is
// allowed here.
void MoveMap::HopsToParcel(const cBorderSystem& borders, const cParcelRegionlist& regions, int32_t target, int32_t side,
                           std::vector<int32_t>& hops)
{
    hops.assign(size_t(side > 0 ? side : 0), -1);
    if (target < 0 || target >= side || !regions.GetUsed(target))
        return;
    std::vector<int32_t> queue{target};
    hops[size_t(target)] = 0;
    for (size_t head = 0; head < queue.size(); ++head)
    {
        const int32_t p = queue[head];
        for (int32_t n : borders.GetParcelNeighbours(p))
            if (n >= 0 && n < side && hops[size_t(n)] < 0 && regions.GetUsed(n))
            {
                hops[size_t(n)] = hops[size_t(p)] + 1;
                queue.push_back(n);
            }
    }
}

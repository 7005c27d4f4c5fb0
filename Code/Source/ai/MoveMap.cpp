#include "ai/MoveMap.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <shared_mutex>

#include "houses/cParcelRegion.h"
#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "platform/win/WinApi.h"

namespace
{
constexpr uint8_t kMoveMapOpen = 2;
constexpr int32_t kMoveMapNoTile = -2;
}  // namespace

MoveMap::MoveMap() = default;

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
    while (m_iHead != kNone)
    {
        const int32_t n = m_iHead;
        m_iHead = m_Nodes[size_t(n)].next;
        m_Nodes[size_t(n)].next = m_iFreeNode;
        m_iFreeNode = n;
    }
    m_iCursor = m_iBeforeCursor = kNone;
}

void MoveMap::Diagnostic(const char* text)
{
    m_LastDiagnostic = text;
    OutputDebugStringA(text);
}

// ---- open list -------------------------------------------------------------------------

int32_t MoveMap::SquaredDistance(int32_t a, int32_t b) const
{
    const int32_t dy = a / m_iWidth - b / m_iWidth;
    const int32_t dx = a % m_iWidth - b % m_iWidth;
    return dy * dy + dx * dx;
}

int32_t MoveMap::NewNode(int32_t tile, int32_t key)
{
    int32_t n = m_iFreeNode;
    if (n != kNone)
        m_iFreeNode = m_Nodes[size_t(n)].next;
    else
    {
        n = int32_t(m_Nodes.size());
        m_Nodes.push_back({});
    }
    m_Nodes[size_t(n)] = {tile, key, kNone};
    return n;
}

// Ascending keys; among equal keys a node goes before those of smaller cost. The
// cursor (the last node inserted) is where the next insertion starts unless its
// key is greater than the new one.
void MoveMap::Insert(int32_t tile, int32_t key)
{
    const int32_t node = NewNode(tile, key);
    const int32_t cost = m_Cost[size_t(tile)];
    int32_t before = m_iBeforeCursor;
    int32_t at = m_iCursor;
    if (at == kNone || m_Nodes[size_t(at)].key > key)
    {
        before = kNone;
        at = m_iHead;
    }
    while (at != kNone)
    {
        const sNode& c = m_Nodes[size_t(at)];
        if (!(c.key < key || (c.key == key && m_Cost[size_t(c.tile)] >= cost)))
            break;
        before = at;
        at = c.next;
    }
    m_Nodes[size_t(node)].next = at;
    if (before == kNone)
        m_iHead = node;
    else
        m_Nodes[size_t(before)].next = node;
    m_iCursor = node;
    m_iBeforeCursor = before;
}

int32_t MoveMap::PopFirst()
{
    const int32_t n = m_iHead;
    if (n == m_iCursor || n == m_iBeforeCursor)
        m_iCursor = m_iBeforeCursor = kNone;
    m_iHead = m_Nodes[size_t(n)].next;
    m_Nodes[size_t(n)].next = m_iFreeNode;
    m_iFreeNode = n;
    return m_Nodes[size_t(n)].tile;
}

// ---- searches --------------------------------------------------------------------------

int32_t MoveMap::Neighbour(int32_t tile, int32_t direction) const
{
    const int32_t n = m_pNeighbourMap ? m_pNeighbourMap->GetNeighbourTile(tile, direction) : -1;
    return n >= 0 && n < m_iSize ? n : tile;
}

bool MoveMap::RunSearch(int32_t iFrom, int32_t iTo, uint16_t uFlag)
{
    FreeNodes();
    if (!m_Stamp || !m_pGrid || iFrom < 0 || iTo < 0 || iFrom >= m_iSize || iTo >= m_iSize ||
        m_iSize > m_iCapacity)
        return false;
    const int32_t gen = ++m_iGeneration;
    m_Stamp[size_t(iFrom)] = gen;
    m_Cost[size_t(iFrom)] = 0;
    Insert(iFrom, SquaredDistance(iFrom, iTo));
    while (m_iHead != kNone)
    {
        const int32_t c = PopFirst();
        for (int32_t d = 0; d < 8; ++d)
        {
            const int32_t n = Neighbour(c, d);
            if (n == c || m_Stamp[size_t(n)] == gen || m_pGrid[n] == kMoveBlocked)
                continue;
            if (uFlag && !(m_pKingdomMap->GetTileFlags(n % m_iWidth, n / m_iWidth) & uFlag))
                continue;
            m_Stamp[size_t(n)] = gen;
            m_Cost[size_t(n)] = int32_t(int8_t(m_pGrid[n])) + m_Cost[size_t(c)];
            Insert(n, SquaredDistance(n, iTo));
        }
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
    return RunSearch(iFrom, iTo, bArmyFlag ? kArmyTileFlag : kShipTileFlag);
}

int32_t MoveMap::BestPredecessor(int32_t iTile) const
{
    if (!m_Stamp || iTile < 0 || iTile >= m_iSize || m_Stamp[size_t(iTile)] != m_iGeneration)
        return kMoveMapNoTile;
    int32_t best = kMoveMapNoTile;
    for (int32_t d = 0; d < 8; ++d)
    {
        const int32_t n = Neighbour(iTile, d);
        if (n == iTile || m_Stamp[size_t(n)] != m_iGeneration)
            continue;
        if (best == kMoveMapNoTile || m_Cost[size_t(n)] < m_Cost[size_t(best)] ||
            (m_Cost[size_t(n)] == m_Cost[size_t(best)] &&
             SquaredDistance(n, m_iStart) < SquaredDistance(best, m_iStart)))
            best = n;
    }
    return best;
}

// ---- preparing and tracing -----------------------------------------------------------

void MoveMap::FillDefaultGrid(int32_t iStart)
{
    FillFlagGrid(iStart, 0);
}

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
    m_pGrid = nullptr;
    if (!m_pKingdomMap || m_pKingdomMap->GetWidthInTiles() <= 0 || m_pKingdomMap->GetHeightInTiles() <= 0)
        return false;
    SetSize(m_pKingdomMap->GetWidthInTiles(), m_pKingdomMap->GetHeightInTiles());
    if (m_iCapacity < m_iSize)
        return false;
    if (iFrom == iTo || iFrom < 0 || iTo < 0 || iFrom >= m_iSize || iTo >= m_iSize)
        return false;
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

void MoveMap::WriteMoves(cPathResult& r, int32_t k) const
{
    r.m_info.m_NumMoves = k;
    for (int32_t i = 0; i < k; ++i)
        r.m_Moves[i] = uint8_t(m_pKingdomMap->GetDirectionBetweenTiles(m_Trace[size_t(k - i)], m_Trace[size_t(k - i - 1)]));
}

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
    const int32_t m = m_Trace[size_t(k - max)];
    iContinueTile = m;
    m_Trace[0] = m;
    g = m;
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

void MoveMap::RecycleResult(cPathResult* p)
{
    if (!p)
        return;
    if (m_Pool.size() < size_t(kResultPoolSize))
        m_Pool.push_back(p);
    else
        delete p;
}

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

// The tile-grid search of the kingdom path finder, and the parcel hop counts.
//
// The search is greedy best-first over the 8-neighbour tile grid: the open list
// is ordered by the squared straight-line distance to the goal alone, each tile
// is entered at most once, and the route is then traced back from the goal
// through the stamped neighbour with the lowest accumulated cost. It finds a
// route quickly, not the cheapest one.
//
// Step costs come from a byte-per-tile grid: entering a tile costs its byte read
// as a signed byte, 255 is blocked. Army searches read the kingdom map's army
// movement grid, ship searches its ship grid; a map without the grid gets the own
// grid (border rows and columns blocked, every other tile 2; for the flagged
// kinds only tiles with the kind's tile flag are open). The grid is held with the
// map's LockMoveGridsForSearch for the time of one search.
//
// Request kinds (cPathResult kind) and what they search:
//   0, 4  one step when the goal is the start's neighbour toward it, else FindPath
//   2     FindPath
//   3     one step, else FindCombatPath (the combat map's neighbours; a long route
//         yields its first 1022 moves and a continue tile)
//   5, 6  the straight walk over tiles with tile flag 0x10 (5, armies) or 0x1000
//         (6, ships), else FindRequestPath restricted to such tiles
// A route from FindPath has at most 1021 moves, one from FindRequestPath 1022.
//
// The per-tile arrays (stamp, cost, own grid) are allocated for the largest map
// seen and never cleared: a generation count stamps what the current search
// reached. Nodes and result records are recycled (the result pool holds 100).
//
// Thread: one MoveMap belongs to one path finder; its searches run on the worker
// inside the finder's processing lock, and a main-thread caller (FindPathNow,
// CountParcelHops) holds that lock too. Failures answer false (or null) with
// m_NumMoves 0; diagnostics go to the debugger output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/cPathResult.h"

class cBaseMap;
class cBorderSystem;
class cParcelRegionlist;

// The open list of the move-map search.
//
// Tiles come out in ascending key order. Among equal keys the order is the one
// of a sorted list with an insertion cursor (the node inserted last): an insert
// scans from the cursor when the cursor's key equals the new key, else from the
// first node of that key, passes every node of that key whose cost is not
// smaller than the new cost and goes before the next one. So equal keys mostly
// fall by cost, but a node may land behind an earlier one of smaller cost that
// lies before the cursor. Taking the first node clears the cursor when that node
// is the cursor or the node before it.
//
// Kept as one short list per key (the nodes of equal key, in that order) and a
// bit per key that has nodes, with a bit per 64 of those to find the next key
// with nodes quickly: an insert or removal costs a scan of the equal-key nodes,
// never of the whole list.
//
// Nodes are kept in one array for the time of a search (each tile is inserted
// at most once) and its storage is reused by the next search.
class cMoveOpenList
{
public:
    // Empties the list; keys 0..iMaxKey may be inserted after.
    void Clear(int32_t iMaxKey);
    bool IsEmpty() const { return m_iLowestKey == kNone; }
    void Insert(int32_t tile, int32_t key, int32_t cost);
    // Removes the first node and answers its tile; the list must not be empty.
    int32_t PopFirst();

private:
    struct sNode
    {
        int32_t tile;
        int32_t key;
        int32_t cost;
        int32_t next;  // the next node of the same key
    };
    static constexpr int32_t kNone = -1;

    // The lowest key from `key` on that has nodes, kNone when there is none.
    int32_t NextKey(int32_t key) const;
    void MarkKey(int32_t key);
    void UnmarkKey(int32_t key);

    std::vector<sNode> m_Nodes;
    // Per key the first node of its list, kNone for a key without nodes.
    std::vector<int32_t> m_First;
    // Bit k of word k / 64: key k has nodes; and bit w of word w / 64 of the
    // second: word w of the first is not 0.
    std::vector<uint64_t> m_KeyBits;
    std::vector<uint64_t> m_WordBits;
    int32_t m_iLowestKey = kNone;
    // The last node inserted and the node before it among its key's nodes.
    int32_t m_iCursor = kNone;
    int32_t m_iBeforeCursor = kNone;
};

class MoveMap
{
public:
    static constexpr int32_t kResultPoolSize = 100;
    static constexpr uint16_t kArmyTileFlag = 0x10;
    static constexpr uint16_t kShipTileFlag = 0x1000;

    MoveMap();
    ~MoveMap();
    MoveMap(const MoveMap&) = delete;
    MoveMap& operator=(const MoveMap&) = delete;

    // The trace (kept when long enough; s_MaxPath = length - 1), then SetSize.
    void Init(int32_t iTraceLength, int32_t iWidth, int32_t iHeight);
    bool AllocTrace(int32_t iLength);
    // Stores the size; a capacity too small is reallocated (Reserve), start and
    // goal reset to -1 and -1 answered; otherwise the size.
    int32_t SetSize(int32_t iWidth, int32_t iHeight);
    // Cost, stamp (zeroed) and own grid for that many tiles; false with every
    // array freed when an allocation fails.
    bool Reserve(int32_t iTiles);

    // The maps the searches read: sizes, grids, flags and directions come from the
    // kingdom map, neighbours from the neighbour map (the kingdom map, or the
    // combat map during a kind-3 request).
    void SetKingdomMap(const cBaseMap* p) { m_pKingdomMap = p; }
    void SetCombatMap(const cBaseMap* p) { m_pCombatMap = p; }
    void SetNeighbourMap(const cBaseMap* p) { m_pNeighbourMap = p; }
    const cBaseMap* GetKingdomMap() const { return m_pKingdomMap; }
    const cBaseMap* GetCombatMap() const { return m_pCombatMap; }

    // The searches over the prepared grid; true when the goal was reached.
    bool Search(int32_t iFrom, int32_t iTo);
    // Only tiles with flag 0x10 (bArmyFlag) or 0x1000 are entered.
    bool SearchFlagged(int32_t iFrom, int32_t iTo, bool bArmyFlag);
    // The traced predecessor of a tile reached by the last search, -2 none.
    int32_t BestPredecessor(int32_t iTile) const;

    // One step toward the goal: true with one move when that neighbour is the
    // goal; else false, the neighbour as the continue tile.
    bool MakeStraightMoves(int32_t iFrom, int32_t iTo, cPathResult& r, int32_t& iContinueTile);
    // The straight walk over tiles with the kind's flag (kinds 5 and 6).
    bool MakeStraightMoves(int32_t iFrom, int32_t iTo, cPathResult& r);
    bool FindPath(int32_t iFrom, int32_t iTo, cPathResult& r, int32_t& iContinueTile);
    bool FindCombatPath(int32_t iFrom, int32_t iTo, cPathResult& r, int32_t& iContinueTile);
    bool FindRequestPath(int32_t iFrom, int32_t iTo, cPathResult& r);

    // A pooled or new record with the template's head (null: kind 0, no moves, the
    // other fields -1).
    cPathResult* AllocResult(const cPathResult* pTemplate);
    void RecycleResult(cPathResult* p);
    // A synchronous army-grid route on the kingdom map; null when none.
    cPathResult* FindPathNow(int32_t iFrom, int32_t iTo);
    void FreePathResult(cPathResult* p);

    // The open regions of the kingdom map's army grid: per tile the region it
    // shares with the open tiles a search can step to and from (the eight
    // directions pair up, so a region is closed under steps), -1 for a blocked
    // tile; empty without a kingdom map or army grid.
    void LabelArmyRegions(std::vector<int32_t>& regions) const;
    // Whether an army-grid search from `from` can reach `to` by those regions:
    // `to` is open and an open neighbour of `from` lies in its region (the start
    // itself is entered whatever its grid byte). Always true without regions.
    bool CanReach(const std::vector<int32_t>& regions, int32_t from, int32_t to) const;

    // Breadth-first parcel hops from start to goal over the kingdom map's border
    // system: the start must be 1..499, neighbours are IDs 1..499 whose record's
    // parcel ID is not -1; -1 when the goal is not reached.
    int32_t CountParcelHops(int32_t iStartParcel, int32_t iGoalParcel) const;
    static int32_t CountParcelHops(const cBorderSystem& borders, const cParcelRegionlist& regions,
                                   int32_t iStartParcel, int32_t iGoalParcel);
    // Steps from every parcel 0..side-1 to the target (-1: unreachable) over
    // parcels whose record is on the map (the border system's distance table).
    static void HopsToParcel(const cBorderSystem& borders, const cParcelRegionlist& regions, int32_t target,
                             int32_t side, std::vector<int32_t>& hops);

    // The own grid: border rows and columns 255, every other tile 2 (or, with a
    // flag, 2 where the tile carries it and 255 elsewhere); the start tile 2.
    void FillDefaultGrid(int32_t iStart);
    void FillFlagGrid(int32_t iStart, uint16_t uFlag);
    void FreeNodes();
    void FreeTrace();

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    int32_t GetCapacity() const { return m_iCapacity; }
    int32_t GetMaxPath() const { return m_iMaxPath; }
    int32_t GetSearchStart() const { return m_iStart; }
    int32_t GetSearchGoal() const { return m_iGoal; }
    int32_t GetCost(int32_t iTile) const { return m_Cost[size_t(iTile)]; }
    size_t GetPooledResults() const { return m_Pool.size(); }
    // The last diagnostic written (tests read it).
    const std::string& GetLastDiagnostic() const { return m_LastDiagnostic; }

private:
    int32_t SquaredDistance(int32_t a, int32_t b) const;
    bool RunSearch(int32_t iFrom, int32_t iTo, uint16_t uFlag);
    // The first steps of every search: who asks, map, sizes, from != to, start and goal.
    bool Prepare(int32_t iFrom, int32_t iTo, cPathResult& r, bool bCheckObject);
    // The map's grid for armies or ships, else the own grid (flagged or default).
    void SelectGrid(bool bArmy, uint16_t uFlag, int32_t iFrom);
    // From the goal back to the start; the route into r. iLastEntry is the highest
    // trace index the start may have.
    bool TraceRoute(int32_t iFrom, int32_t iTo, cPathResult& r, int32_t iLastEntry, const char* pBroken,
                    bool bReportLength);
    void WriteMoves(cPathResult& r, int32_t k) const;
    int32_t Neighbour(int32_t tile, int32_t direction) const;
    // Neighbour for all eight directions.
    void Neighbours(int32_t tile, int32_t (&neighbours)[8]) const;
    void Diagnostic(const char* text);

    int32_t m_iWidth = 0, m_iHeight = 0, m_iSize = 0, m_iCapacity = 0;
    std::unique_ptr<int32_t[]> m_Stamp;
    std::unique_ptr<int32_t[]> m_Cost;
    std::unique_ptr<uint8_t[]> m_OwnGrid;
    const uint8_t* m_pGrid = nullptr;

    cMoveOpenList m_Open;

    int32_t m_iStart = -1, m_iGoal = -1;
    int32_t m_iGeneration = 1;
    std::vector<int32_t> m_Trace;
    int32_t m_iMaxPath = 0;
    std::vector<cPathResult*> m_Pool;
    const cBaseMap* m_pKingdomMap = nullptr;
    const cBaseMap* m_pCombatMap = nullptr;
    const cBaseMap* m_pNeighbourMap = nullptr;
    std::string m_LastDiagnostic;
};

/*
 * Answers path requests on a worker thread and hands the results to armies and ships on the main
 * thread. ProcessRequest picks a search by the request's kind, FindMoveRun runs it on the shared
 * grid and posts the result, and DispatchResults later takes the results and delivers them by
 * object ID. Both threads use the grid and its map pointers, so Init and SetMaps change them under
 * the processing lock. Init has to come before any request, since it installs the callback and
 * sizes the grid.
 */
#include "ai/cFindMove.h"

#include <algorithm>

#include "ai/cServerResourceArmyAI.h"
#include "ai/cServerResourceShipAI.h"
#include "core/ByteStream.h"
#include "core/WideFormat.h"
#include "core/cFrameTimer.h"
#include "maps/cBaseMap.h"
#include "maps/cMapList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

cFindMove* g_pFindMove = nullptr;

cFindMove& GetGameFindMove()
{
    static cFindMove s_FindMove;
    return s_FindMove;
}

cFindMove::cFindMove() = default;

// Members of this class are destroyed before the BFindMove destructor runs, so the worker has to
// be joined here and not there.
cFindMove::~cFindMove()
{
    // The worker stops before the grid it searches goes away.
    Shutdown();
    JoinWorker();
    if (g_pFindMove == this)
        g_pFindMove = nullptr;
}

void cFindMove::Init()
{
    init(kMoveBufferBytes);
    g_pFindMove = this;
    InstallProcessCallback(&cFindMove::ProcessRequest);
    m_bInitialised = true;
    {
        // The callback is already installed at this point, so the grid is sized under the lock.
        std::lock_guard<std::mutex> processing(GetProcessingLock());
        m_MoveMap.Init(kTraceLength, kGridSide, kGridSide);
    }
    UseGameMaps();
}

void cFindMove::UseMaps(const cBaseMap* pKingdom, const cBaseMap* pCombat)
{
    m_bFollowGameMaps = false;
    SetMaps(pKingdom, pCombat);
}

void cFindMove::SetMaps(const cBaseMap* pKingdom, const cBaseMap* pCombat)
{
    // DispatchResults comes through here at each delivery while it follows the game's maps, so an
    // unchanged pair is sorted out before the lock is taken.
    if (m_MoveMap.GetKingdomMap() == pKingdom && m_MoveMap.GetCombatMap() == pCombat)
        return;
    std::lock_guard<std::mutex> processing(GetProcessingLock());
    m_MoveMap.SetKingdomMap(pKingdom);
    m_MoveMap.SetCombatMap(pCombat);
    m_MoveMap.SetNeighbourMap(pKingdom);
}

void cFindMove::UseGameMaps()
{
    m_bFollowGameMaps = true;
    const cMapList& maps = gGame.GetMapList();
    SetMaps(maps.GetMap(KINGDOM), maps.GetMap(COMBAT));
}

void cFindMove::DispatchResults()
{
    if (!HasEvent())
        return;
    WaitForPending();
    // The queued searches are done by now, so a change of maps falls between requests and does not
    // split the batch just waited for.
    if (m_bFollowGameMaps)
        UseGameMaps();
    m_bTimeSearches = (gGame.m_uDebugFlags & GAME_FLAG_PATHFINDING_TIME) != 0;
    while (std::unique_ptr<cPathResult> r = TakeResult())
        DeliverResult(*r);
}

// The requester is looked up by ID at delivery, because it may have been removed while the search
// ran. Results of other reply kinds are dropped. The cast for ships relies on the ship's AI being
// a cServerResourceShipAI.
void cFindMove::DeliverResult(const cPathResult& r)
{
    if (r.m_info.m_iReplyKind == PATH_REPLY_ARMY)
    {
        cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->GetArmy(r.m_info.m_iObjectID) : nullptr;
        if (army && army->GetArmyAI())
            army->GetArmyAI()->ProcessPath(r);
    }
    else if (r.m_info.m_iReplyKind == PATH_REPLY_SHIP)
    {
        cServerResourceShip* ship = g_pServerShipList ? g_pServerShipList->GetShip(r.m_info.m_iObjectID) : nullptr;
        if (ship && ship->GetAI())
            static_cast<cServerResourceShipAI*>(ship->GetAI())->ProcessPath(r);
    }
}

// ---- "PathFinding" --------------------------------------------------------------------

void cFindMove::SaveMoveBuffer(cByteWriter& out) const
{
    const cMoveBuffer& buffer = const_cast<cFindMove*>(this)->GetMoveBuffer();
    out.WriteS32(kChunkVersion);
    out.WriteS32(buffer.GetLength());
    if (buffer.GetLength() > 0)
        out.WriteBytes(buffer.GetBytes(), size_t(buffer.GetLength()));
}

bool cFindMove::LoadMoveBuffer(cByteReader& in)
{
    int32_t version = 0, count = 0;
    if (!in.ReadS32(version) || !in.ReadS32(count))
        return false;
    m_iVersion = version;
    // An empty or negative count succeeds and keeps the buffer. The test has to come before the
    // cast to size_t, which would turn -1 into a huge length.
    if (count <= 0)
        return true;
    if (size_t(count) > in.Remaining())
        return false;
    cMoveBuffer& buffer = GetMoveBuffer();
    // A count of 1,024,010 against a buffer of 1,024,000 loads the first 1,024,000 bytes and reads
    // the last 10 into a scratch vector, which leaves the reader just behind the chunk. A shorter
    // count overwrites the front of the buffer and leaves the tail as it was.
    const int32_t take = std::min(count, buffer.GetLength());
    if (take > 0 && !in.ReadBytes(buffer.GetBytes(), size_t(take)))
        return false;
    std::vector<uint8_t> rest(size_t(count - take));
    return rest.empty() || in.ReadBytes(rest.data(), rest.size());
}

// ---- the worker's side ------------------------------------------------------------------

namespace
{
// A result record for the job from the grid's pool, filled by the search and
// handed to the main thread (no moves when the search failed).
// With the search timing on, the line "<pName> from=(x,y) to=(x,y)=<ms> ms" goes
// to the frame timer's log.
template <class tSearch>
bool FindMoveRun(cFindMove& finder, const cPathResult& job, const char16_t* pName, tSearch search)
{
    cFrameTimer& timer = cFrameTimer::Instance();
    // Read once, because the main thread may switch timing during the search; a second read could
    // log a time that has no start stamp.
    const bool bTimed = finder.IsTimingSearches();
    if (bTimed)
        timer.m_aStamps[cFrameTimer::kWorkerSlot] = timer.ReadCounter();
    MoveMap& map = finder.GetMoveMap();
    std::unique_ptr<cPathResult> r(map.AllocResult(&job));
    r->m_info.m_NumMoves = 0;
    // Failure is reported by the return value, so whatever count the search left in the result is
    // cleared.
    if (!search(map, job.m_info.m_iFromTile, job.m_info.m_iToTile, *r))
        r->m_info.m_NumMoves = 0;
    finder.PostResult(std::move(r));
    // The result has been given away by the post, so the log line is built from the job.
    const cBaseMap* pMap = map.GetKingdomMap();
    if (bTimed && pMap)
    {
        int32_t fx = -1, fy = -1, tx = -1, ty = -1;
        pMap->GetTileCoords(job.m_info.m_iFromTile, fx, fy);
        pMap->GetTileCoords(job.m_info.m_iToTile, tx, ty);
        char16_t name[cFrameTimer::kMaxTimingLineLength + 1];
        WFormatBuf(name, sizeof(name) / sizeof(name[0]), u"%s from=(%d,%d) to=(%d,%d)", pName, fx, fy, tx, ty);
        WriteTimeMs(timer.ElapsedMs(cFrameTimer::kWorkerSlot), name);
    }
    return true;
}

// One step toward the goal, else a full search (kinds 0 and 4).
bool FindMoveStepOrSearch(MoveMap& map, int32_t from, int32_t to, cPathResult& r)
{
    int32_t next = -1;
    return map.MakeStraightMoves(from, to, r, next) || map.FindPath(from, to, r, next);
}
}  // namespace

namespace Visit
{
bool CalculateMoveRequest_None(cFindMove& finder, const cPathResult& job)
{
    return FindMoveRun(finder, job, u"Visit::CalculateMoveRequest_None", FindMoveStepOrSearch);
}

bool CalculateMoveRequest_QuickFullPath(cFindMove& finder, const cPathResult& job)
{
    return FindMoveRun(finder, job, u"Visit::CalculateMoveRequest_QuickFullPath", FindMoveStepOrSearch);
}

bool CalculateMoveRequest_FullPath(cFindMove& finder, const cPathResult& job)
{
    return FindMoveRun(finder, job, u"Visit::CalculateMoveRequest_FullPath", [](MoveMap& map, int32_t from, int32_t to, cPathResult& r) {
        int32_t next = -1;
        return map.FindPath(from, to, r, next);
    });
}

bool CalculateMoveRequest_Combat(cFindMove& finder, const cPathResult& job)
{
    return FindMoveRun(finder, job, u"Visit::CalculateMoveRequest_Combat", [](MoveMap& map, int32_t from, int32_t to, cPathResult& r) {
        int32_t next = -1;
        return map.MakeStraightMoves(from, to, r, next) || map.FindCombatPath(from, to, r, next);
    });
}

bool CalculateMoveRequest(cFindMove& finder, const cPathResult& job)
{
    return FindMoveRun(finder, job, u"Visit::CalculateMoveRequest", [](MoveMap& map, int32_t from, int32_t to, cPathResult& r) {
        return map.MakeStraightMoves(from, to, r) || map.FindRequestPath(from, to, r);
    });
}
}  // namespace Visit

bool cFindMove::ProcessRequest(BFindMove* pFinder, cPathResult* pJob)
{
    cFindMove& finder = static_cast<cFindMove&>(*pFinder);
    MoveMap& map = finder.m_MoveMap;
    map.SetNeighbourMap(map.GetKingdomMap());
    bool handled = false;
    switch (pJob->m_info.m_iKind)
    {
    case PATH_REQUEST_None:
        handled = Visit::CalculateMoveRequest_None(finder, *pJob);
        break;
    case PATH_REQUEST_Skipped:
        // No result is posted for this kind or for an unknown one, so the requester gets no
        // delivery.
        return false;
    case PATH_REQUEST_FullPath:
        handled = Visit::CalculateMoveRequest_FullPath(finder, *pJob);
        break;
    case PATH_REQUEST_Combat:
        // The neighbour map is switched to the combat map for this one search and set back
        // afterwards, as the other kinds search on the kingdom map.
        map.SetNeighbourMap(map.GetCombatMap());
        handled = Visit::CalculateMoveRequest_Combat(finder, *pJob);
        map.SetNeighbourMap(map.GetKingdomMap());
        break;
    case PATH_REQUEST_QuickFullPath:
        handled = Visit::CalculateMoveRequest_QuickFullPath(finder, *pJob);
        break;
    case PATH_REQUEST_ArmyFlagged:
    case PATH_REQUEST_ShipFlagged:
        handled = Visit::CalculateMoveRequest(finder, *pJob);
        break;
    default:
        return false;
    }
    if (!handled)
    {
        auto empty = std::make_unique<cPathResult>();
        empty->m_info = pJob->m_info;
        empty->m_info.m_NumMoves = 0;
        finder.PostResult(std::move(empty));
    }
    return true;
}

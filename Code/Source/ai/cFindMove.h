// The kingdom map's path finder: the worker of BFindMove with the search grid
// (MoveMap) and the delivery of results to the armies and ships that asked.
//
// Init starts the worker with a move buffer of 1,024,000 bytes, registers the
// finder as the game's path finder (g_pFindMove), installs ProcessRequest and
// sizes the grid for a 512 x 512 map with a trace of 1024 entries.
//
// DispatchResults runs at the start of every resource-level update on the main
// thread: it waits until the worker has searched every request queued so far,
// then hands the results over in the order of the requests: reply kind 6 to the
// army of the object ID (cServerResourceArmyAI::ProcessPath), 7 to the ship
// (cServerResourceShipAI::ProcessPath). A result whose army or ship no longer
// exists is dropped; every result is deleted after delivery.
//
// The chunk "PathFinding": int32 version 0, int32 byte count, the move buffer's
// bytes. Loading reads at most the buffer's length (the rest of a longer count is
// skipped); a count the chunk does not hold fails the load and keeps the buffer.
#pragma once

#include <atomic>
#include <cstdint>

#include "ai/BFindMove.h"
#include "ai/MoveMap.h"

class cBaseMap;

class cFindMove : public BFindMove
{
public:
    static constexpr int32_t kMoveBufferBytes = 1024000;
    static constexpr int32_t kTraceLength = 1024;
    static constexpr int32_t kGridSide = 512;
    static constexpr int32_t kChunkVersion = 0;

    cFindMove();
    ~cFindMove() override;

    void Init();
    void DispatchResults();
    void DrainResults() override { DispatchResults(); }

    void SaveMoveBuffer(cByteWriter& out) const;
    bool LoadMoveBuffer(cByteReader& in);

    // The worker's callback: one posted result per job.
    static bool ProcessRequest(BFindMove* pFinder, cPathResult* pJob);

    // The maps the searches read, set under the processing lock when they
    // change. UseGameMaps (the start) follows the game's kingdom and combat maps,
    // taken again at every delivery; UseMaps fixes the two given.
    void UseMaps(const cBaseMap* pKingdom, const cBaseMap* pCombat);
    void UseGameMaps();
    MoveMap& GetMoveMap() { return m_MoveMap; }
    bool IsInitialised() const { return m_bInitialised; }
    int32_t GetVersion() const { return m_iVersion; }

    // The timing lines of the searches (debug flag 0x2000, taken at every
    // delivery): "Visit::CalculateMoveRequest_FullPath from=(x,y) to=(x,y)=<ms> ms".
    bool IsTimingSearches() const { return m_bTimeSearches.load(); }
    void SetTimingSearches(bool b) { m_bTimeSearches = b; }

    // Delivery of one result (overridable by tests).
    virtual void DeliverResult(const cPathResult& r);

private:
    void SetMaps(const cBaseMap* pKingdom, const cBaseMap* pCombat);

    bool m_bFollowGameMaps = true;
    std::atomic<bool> m_bTimeSearches{false};
    bool m_bInitialised = false;
    int32_t m_iVersion = 0;
    MoveMap m_MoveMap;
};

// The game's path finder (set by cFindMove::Init), null before.
extern cFindMove* g_pFindMove;
// The one path finder the game starts.
cFindMove& GetGameFindMove();

// The request handlers of the worker: each posts one result for the job.
namespace Visit
{
bool CalculateMoveRequest_None(cFindMove& finder, const cPathResult& job);
bool CalculateMoveRequest_FullPath(cFindMove& finder, const cPathResult& job);
bool CalculateMoveRequest_Combat(cFindMove& finder, const cPathResult& job);
bool CalculateMoveRequest_QuickFullPath(cFindMove& finder, const cPathResult& job);
bool CalculateMoveRequest(cFindMove& finder, const cPathResult& job);
}  // namespace Visit

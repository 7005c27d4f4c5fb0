// The path-finding worker: one background thread, its two queues and three locks,
// and the move buffer the routes are stored in.
//
// The main thread queues requests (QueueRequest; an object has at most one
// pending request of a kind: a newer one replaces the older one, and goes to the
// tail) and takes results (TakeResult). The worker waits on an auto-reset event
// (at most 75 ms, then a 10 ms pause), and when woken takes the whole request
// queue under the processing lock, calls the processing callback for every job
// whose kind is not 1 and deletes the job; the callback posts one result per job.
//
// Results reach the simulation in a fixed order whatever the worker's speed:
// WaitForPending (run by the delivery at the start of a resource-level update)
// waits until every request queued before it has been searched, and results are
// taken in the order the worker posted them, which is the order of the requests.
//
// The move buffer (cMoveBuffer) keeps every stored route as a run of direction
// bytes followed by the end byte 8; every other byte is 16. Only the main thread
// touches it and the path queues (cPathQueue) pointing into it.
//
// Shutdown asks the worker to stop and polls every 25 ms; after 500 ms without an
// answer it writes "FindMove thread not responding; ignoring it and hoping we
// don't crash." to the debugger output and returns. The worker is joined once it
// has ended (by a later Shutdown or the destructor), so nothing it uses is freed
// while it runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ai/cPathResult.h"

class cByteReader;
class cByteWriter;

// The bytes of the stored routes.
class cMoveBuffer
{
public:
    // n bytes, all 16; false (no array) when the allocation fails.
    bool Allocate(int32_t n);
    void Free();
    // The first index where steps + 1 bytes in a row are free; -1 none.
    int32_t FindFreeRun(int32_t steps) const;
    // The result's moves and the end byte into a free run: its start, -1 none.
    int32_t StorePath(const cPathResult& r);
    // 8 for a negative position; else the byte, freed (16) with bConsume; the
    // position moves on, or to -1 after the end byte.
    uint8_t GetStep(int32_t& iPosition, bool bConsume);
    // The direction at the position without consuming it, 8 when none.
    uint8_t GetDirection(int32_t iPosition) const;
    // Frees from the position through the first end byte; the position becomes -1.
    void FreePath(int32_t& iPosition);

    int32_t GetLength() const { return m_iLength; }
    const uint8_t* GetBytes() const { return m_Bytes.get(); }
    uint8_t* GetBytes() { return m_Bytes.get(); }

private:
    std::unique_ptr<uint8_t[]> m_Bytes;
    int32_t m_iLength = 0;
};

// The routes of one army or ship: the current position in the move buffer and up
// to 10 more routes queued behind it.
class cPathQueue
{
public:
    static constexpr int32_t kMaxQueued = 10;

    // Frees the current route and every queued one (a current position of -1 with
    // routes queued takes the first queued as current first). Answers how many
    // queued routes were freed besides the current one.
    int32_t ReleaseAll(cMoveBuffer& buffer);
    // Queues a route position (the goal becomes iGoalTile); false when full.
    bool Push(int32_t iPosition, int32_t iGoalTile);
    // The first queued route becomes the current one; false when none is queued.
    bool StartQueued();
    // The direction 0..7 at the current position, consumed; -1 (nothing
    // consumed) without a buffer or a direction there.
    int32_t TakeDirection(cMoveBuffer* buffer);

    // current position, count, goal tile, then count positions (int32 each).
    void Save(cByteWriter& out) const;
    // A count outside 0..10 or a position outside the buffer (iBufferLength bytes;
    // -1 is allowed) fails the load and leaves the queue as it was.
    bool Load(cByteReader& in, int32_t iBufferLength);

    int32_t m_iCurrent = -1;
    int32_t m_iCount = 0;
    int32_t m_Queued[kMaxQueued] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_iGoalTile = -1;
};

class BFindMove
{
public:
    // The worker's waits.
    static constexpr int32_t kWaitMs = 75;
    static constexpr int32_t kIdlePauseMs = 10;
    static constexpr int32_t kStopPollMs = 25;
    static constexpr int32_t kStopGraceMs = 500;

    using tProcessCallback = bool (*)(BFindMove* pFinder, cPathResult* pJob);

    BFindMove();
    virtual ~BFindMove();
    BFindMove(const BFindMove&) = delete;
    BFindMove& operator=(const BFindMove&) = delete;

    // Locks, event, worker thread and a move buffer of that many bytes; ready on
    // success. A failure shows its message box and shuts the finder down again.
    void init(int32_t iBufferBytes);
    // False (nothing queued) for a negative tile, equal tiles or a finder not ready.
    bool AddRequest(const cPathRequest& request);
    bool QueueRequest(std::unique_ptr<cPathResult> pJob);
    // Worker side: the next job (request lock), a result posted (result lock;
    // false when not ready).
    std::unique_ptr<cPathResult> TakeRequest();
    bool PostResult(std::unique_ptr<cPathResult> pResult);
    // Main thread: the oldest result, null when none or not ready.
    std::unique_ptr<cPathResult> TakeResult();
    // Every pending job and every unread result deleted (nothing without an event).
    void ClearQueues();
    // Blocks until every queued request has been searched, or the worker is gone.
    void WaitForPending();
    bool Shutdown();
    // Hands the results to their askers; the base takes one result and deletes it.
    virtual void DrainResults();

    void InstallProcessCallback(tProcessCallback p) { m_pProcess.store(p); }
    bool IsReady() const { return m_bReady.load(); }
    bool HasEvent() const { return m_bEventOpen.load(); }
    bool IsWorkerEnded() const { return m_bWorkerEnded.load(); }
    size_t GetPendingRequestCount();
    size_t GetResultCount();
    cMoveBuffer& GetMoveBuffer() { return m_MoveBuffer; }
    // The processing lock: a synchronous search on the finder's grid holds it.
    std::mutex& GetProcessingLock() { return m_ProcessingLock; }
    // The last diagnostic written (tests read it).
    const char* GetLastDiagnostic() const { return m_pLastDiagnostic; }

protected:
    // Test seam: a thread that cannot be started.
    virtual bool StartThread();
    // Stops the worker and waits for it however long it takes (destruction).
    void JoinWorker();

private:
    void ThreadProc();
    void SetEvent();
    // Waits at most ms for the event; true when it was set (and resets it).
    bool WaitEvent(int32_t ms);
    void JoinIfEnded();

    std::mutex m_ProcessingLock;
    std::mutex m_RequestLock;
    std::mutex m_ResultLock;
    std::list<std::unique_ptr<cPathResult>> m_Requests;
    std::list<std::unique_ptr<cPathResult>> m_Results;

    // The auto-reset event.
    std::mutex m_EventLock;
    std::condition_variable m_EventSignal;
    bool m_bEventSet = false;

    // Requests queued and not yet searched (jobs in the queue or in the batch).
    std::mutex m_PendingLock;
    std::condition_variable m_PendingDone;
    int64_t m_iPending = 0;

    std::thread m_MoveThread;
    cMoveBuffer m_MoveBuffer;
    std::atomic<tProcessCallback> m_pProcess{nullptr};
    const char* m_pLastDiagnostic = "";

    std::atomic<bool> m_bLocksCreated{false};
    std::atomic<bool> m_bEventOpen{false};
    std::atomic<bool> m_bReady{false};
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bWorkerEnded{true};
    std::atomic<bool> m_bShutDown{false};
};

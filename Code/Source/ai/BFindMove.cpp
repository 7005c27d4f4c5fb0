/*
 * Runs path searches on a worker thread and keeps paths as bytes in a shared buffer. A request
 * enters a queue, the event wakes the worker, and the callback in m_pProcess handles the job;
 * posted results wait in a second queue for TakeResult. cMoveBuffer stores a path as directions
 * closed by kMoveEnd, and cPathQueue holds positions into it, not the bytes. init must succeed
 * before requests are accepted. Each queue, the event and the pending count have a lock of their
 * own.
 */
#include "ai/BFindMove.h"

#include <algorithm>

#include <chrono>
#include <cstring>

#include "core/ByteStream.h"
#include "platform/win/WinApi.h"
#include "shell/util_Game.h"

// ---- cMoveBuffer --------------------------------------------------------------------

bool cMoveBuffer::Allocate(int32_t n)
{
    Free();
    if (n <= 0)
        return false;
    m_Bytes.reset(new (std::nothrow) uint8_t[size_t(n)]);
    if (!m_Bytes)
        return false;
    std::memset(m_Bytes.get(), kMoveFree, size_t(n));
    m_iLength = n;
    return true;
}

void cMoveBuffer::Free()
{
    m_Bytes.reset();
    m_iLength = 0;
}

// One byte more than the steps is needed, for the end mark. With length 10 and 3 steps, need is 4
// and the start must be below 6, so a run starting at 6 is refused. The scan goes from the left,
// so if the first run long enough starts too late, no later one can do.
int32_t cMoveBuffer::FindFreeRun(int32_t steps) const
{
    if (steps < 0 || !m_Bytes)
        return -1;
    const int32_t need = steps + 1;
    int32_t run = 0;
    // A run must start below length - need, as the scan's bound says.
    for (int32_t i = 0; i < m_iLength; ++i)
    {
        if (m_Bytes[size_t(i)] != kMoveFree)
        {
            run = 0;
            continue;
        }
        ++run;
        if (run == need)
        {
            const int32_t start = i - need + 1;
            return start < m_iLength - need ? start : -1;
        }
    }
    return -1;
}

int32_t cMoveBuffer::StorePath(const cPathResult& r)
{
    const int32_t n = r.m_info.m_NumMoves;
    if (n < 0 || n > kMaxPathMoves)
        return -1;
    const int32_t at = FindFreeRun(n);
    if (at < 0)
        return -1;
    std::memcpy(m_Bytes.get() + at, r.m_Moves, size_t(n));
    m_Bytes[size_t(at + n)] = kMoveEnd;
    return at;
}

// Moves the position on even when it does not consume. Reading the end mark or passing the
// buffer's end sets it to -1; consuming frees the byte for a later StorePath.
uint8_t cMoveBuffer::GetStep(int32_t& iPosition, bool bConsume)
{
    if (iPosition < 0)
        return kMoveEnd;
    if (iPosition >= m_iLength)
    {
        iPosition = -1;
        return kMoveEnd;
    }
    const uint8_t b = m_Bytes[size_t(iPosition)];
    if (bConsume)
        m_Bytes[size_t(iPosition)] = kMoveFree;
    iPosition = b == kMoveEnd ? -1 : iPosition + 1;
    return b;
}

uint8_t cMoveBuffer::GetDirection(int32_t iPosition) const
{
    if (iPosition < 0 || iPosition >= m_iLength)
        return kMoveEnd;
    const uint8_t b = m_Bytes[size_t(iPosition)];
    return b < 8 ? b : kMoveEnd;
}

// Frees from the position through the end mark; steps before it were freed as they were consumed.
// The scan stops only at an end mark, so the position must lie within a path still stored, or the
// next path is freed too.
void cMoveBuffer::FreePath(int32_t& iPosition)
{
    if (iPosition < 0)
    {
        iPosition = -1;
        return;
    }
    for (int32_t i = iPosition; i < m_iLength; ++i)
    {
        const uint8_t b = m_Bytes[size_t(i)];
        m_Bytes[size_t(i)] = kMoveFree;
        if (b == kMoveEnd)
            break;
    }
    iPosition = -1;
}

// ---- cPathQueue ---------------------------------------------------------------------

bool cPathQueue::StartQueued()
{
    if (m_iCount <= 0)
        return false;
    // The old current position is overwritten without freeing its bytes. A queue of {40, 90}
    // becomes current 40 and queue {90, -1} with count 1.
    m_iCurrent = m_Queued[0];
    std::copy(m_Queued + 1, m_Queued + m_iCount, m_Queued);
    m_Queued[--m_iCount] = -1;
    return true;
}

int32_t cPathQueue::TakeDirection(cMoveBuffer* buffer)
{
    const uint8_t direction = buffer ? buffer->GetDirection(m_iCurrent) : kMoveEnd;
    if (direction > 7)
        return -1;
    buffer->GetStep(m_iCurrent, true);
    return direction;
}

int32_t cPathQueue::ReleaseAll(cMoveBuffer& buffer)
{
    // Without a current path the first queued one takes its place, so it is freed but not counted:
    // three queued and no current return 2, three queued and a current return 3.
    if (m_iCurrent == -1 && m_iCount > 0)
    {
        m_iCurrent = m_Queued[0];
        for (int32_t i = 1; i < m_iCount; ++i)
            m_Queued[i - 1] = m_Queued[i];
        m_Queued[--m_iCount] = -1;
    }
    buffer.FreePath(m_iCurrent);
    const int32_t freed = m_iCount;
    for (int32_t i = 0; i < m_iCount; ++i)
        buffer.FreePath(m_Queued[i]);
    m_iCurrent = -1;
    m_iGoalTile = -1;
    m_iCount = 0;
    return freed;
}

bool cPathQueue::Push(int32_t iPosition, int32_t iGoalTile)
{
    // When the queue is full, the path's bytes stay in the buffer for the caller to free.
    if (m_iCount >= kMaxQueued)
        return false;
    m_Queued[m_iCount++] = iPosition;
    m_iGoalTile = iGoalTile;
    return true;
}

void cPathQueue::Save(cByteWriter& out) const
{
    out.WriteS32(m_iCurrent);
    out.WriteS32(m_iCount);
    out.WriteS32(m_iGoalTile);
    for (int32_t i = 0; i < m_iCount; ++i)
        out.WriteS32(m_Queued[i]);
}

// Reads into a local queue in the order Save writes, so a failure leaves this object unchanged.
// The count is checked before it bounds the array, and positions must be -1 or inside the buffer.
bool cPathQueue::Load(cByteReader& in, int32_t iBufferLength)
{
    auto inBuffer = [&](int32_t p) { return p == -1 || (p >= 0 && p < iBufferLength); };
    cPathQueue q;
    if (!in.ReadS32(q.m_iCurrent) || !in.ReadS32(q.m_iCount) || !in.ReadS32(q.m_iGoalTile))
        return false;
    if (q.m_iCount < 0 || q.m_iCount > kMaxQueued || !inBuffer(q.m_iCurrent))
        return false;
    for (int32_t i = 0; i < q.m_iCount; ++i)
        if (!in.ReadS32(q.m_Queued[i]) || !inBuffer(q.m_Queued[i]))
            return false;
    *this = q;
    return true;
}

// ---- BFindMove ----------------------------------------------------------------------

BFindMove::BFindMove() = default;

BFindMove::~BFindMove()
{
    if (!m_bShutDown)
        Shutdown();
    // The worker may still be inside a job after a shutdown that gave up on it:
    // wait for it here, before anything it uses goes away.
    JoinWorker();
    m_Requests.clear();
    m_Results.clear();
    m_MoveBuffer.Free();
}

bool BFindMove::StartThread()
{
    try
    {
        m_bWorkerEnded = false;
        m_MoveThread = std::thread([this] { ThreadProc(); });
        return true;
    }
    catch (...)
    {
        m_bWorkerEnded = true;
        return false;
    }
}

void BFindMove::init(int32_t iBufferBytes)
{
    // An earlier worker must be joined first, since assigning to a joinable std::thread ends the
    // program. JoinWorker also raises the stop flag, so the flags are reset only after it.
    // m_bReady comes last and keeps requests out until the buffer exists.
    JoinWorker();
    m_bShutDown = false;
    m_bStopRequested = false;
    m_bLocksCreated = true;
    m_bEventSet = false;
    m_bEventOpen = true;
    if (!StartThread())
    {
        gGame.MessageBox(u"BFindMove::init : m_hMoveThread=-1", u"Error", MB_OK, false);
        Shutdown();
        return;
    }
    if (!m_MoveBuffer.Allocate(iBufferBytes))
    {
        Shutdown();
        return;
    }
    m_bReady = true;
}

bool BFindMove::AddRequest(const cPathRequest& request)
{
    if (request.m_iFromTile < 0 || request.m_iToTile < 0 || request.m_iFromTile == request.m_iToTile)
        return false;
    auto job = std::make_unique<cPathResult>();
    static_cast<cPathRequest&>(job->m_info) = request;
    job->m_info.m_NumMoves = 0;
    return QueueRequest(std::move(job));
}

// A job equal to a queued one replaces it and goes to the back, so m_iPending stays the same for
// one replaced (1 - 1). The count is raised while m_RequestLock is still held, so the worker
// cannot take the job and lower the count first. Where both locks are held, m_RequestLock is taken
// first.
bool BFindMove::QueueRequest(std::unique_ptr<cPathResult> pJob)
{
    if (!m_bReady || !pJob)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_RequestLock);
        int64_t replaced = 0;
        for (auto it = m_Requests.begin(); it != m_Requests.end();)
            if ((*it)->IsSameJob(*pJob))
            {
                it = m_Requests.erase(it);
                ++replaced;
            }
            else
                ++it;
        m_Requests.push_back(std::move(pJob));
        std::lock_guard<std::mutex> pending(m_PendingLock);
        m_iPending += 1 - replaced;
    }
    SetEvent();
    return true;
}

std::unique_ptr<cPathResult> BFindMove::TakeRequest()
{
    std::lock_guard<std::mutex> lock(m_RequestLock);
    if (m_Requests.empty())
        return nullptr;
    std::unique_ptr<cPathResult> job = std::move(m_Requests.front());
    m_Requests.pop_front();
    return job;
}

bool BFindMove::PostResult(std::unique_ptr<cPathResult> pResult)
{
    if (!m_bReady || !pResult)
        return false;
    std::lock_guard<std::mutex> lock(m_ResultLock);
    m_Results.push_back(std::move(pResult));
    return true;
}

std::unique_ptr<cPathResult> BFindMove::TakeResult()
{
    if (!m_bReady)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_ResultLock);
    if (m_Results.empty())
        return nullptr;
    std::unique_ptr<cPathResult> r = std::move(m_Results.front());
    m_Results.pop_front();
    return r;
}

size_t BFindMove::GetPendingRequestCount()
{
    std::lock_guard<std::mutex> lock(m_RequestLock);
    return m_Requests.size();
}

size_t BFindMove::GetResultCount()
{
    std::lock_guard<std::mutex> lock(m_ResultLock);
    return m_Results.size();
}

// Takes off only the jobs still queued; one the worker has in hand is counted until it finishes.
// Does nothing once m_bEventOpen is false, so Shutdown calls it before clearing that flag.
void BFindMove::ClearQueues()
{
    if (!m_bEventOpen)
        return;
    {
        std::lock_guard<std::mutex> lock(m_RequestLock);
        const int64_t removed = int64_t(m_Requests.size());
        m_Requests.clear();
        std::lock_guard<std::mutex> pending(m_PendingLock);
        m_iPending -= removed;
    }
    m_PendingDone.notify_all();
    std::lock_guard<std::mutex> lock(m_ResultLock);
    m_Results.clear();
}

// Must not be called from the processing callback: the job in hand still counts, so the wait would
// last until a stop.
void BFindMove::WaitForPending()
{
    std::unique_lock<std::mutex> lock(m_PendingLock);
    // The bounded waits only re-check that the worker still runs; the answer
    // never depends on how long a search takes.
    while (m_iPending > 0 && !m_bWorkerEnded && !m_bStopRequested)
        m_PendingDone.wait_for(lock, std::chrono::milliseconds(kWaitMs));
}

void BFindMove::DrainResults()
{
    if (m_bEventOpen)
        TakeResult();
}

void BFindMove::SetEvent()
{
    {
        std::lock_guard<std::mutex> lock(m_EventLock);
        m_bEventSet = true;
    }
    m_EventSignal.notify_one();
}

// Clears the event as it reads it; one set while the worker is busy is kept for the next wait.
// False means the time ran out or a stop was asked for.
bool BFindMove::WaitEvent(int32_t ms)
{
    std::unique_lock<std::mutex> lock(m_EventLock);
    m_EventSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bEventSet || m_bStopRequested; });
    const bool set = m_bEventSet;
    m_bEventSet = false;
    return set;
}

void BFindMove::ThreadProc()
{
    m_bWorkerEnded = false;
    while (!m_bStopRequested)
    {
        if (!WaitEvent(kWaitMs))
        {
            if (!m_bStopRequested)
                std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePauseMs));
            continue;
        }
        std::lock_guard<std::mutex> processing(m_ProcessingLock);
        // One event may stand for several requests, so the queue is emptied each time. A request
        // added after the last look sets the event again.
        while (std::unique_ptr<cPathResult> job = TakeRequest())
        {
            // Loaded once, so the null test and the call use the same pointer. The job is still
            // owned here and destroyed after the call, so the callback must post a separate
            // result, not this pointer.
            const tProcessCallback process = m_pProcess.load();
            if (job->m_info.m_iKind != PATH_REQUEST_Skipped && process)
                process(this, job.get());
            job.reset();
            {
                std::lock_guard<std::mutex> pending(m_PendingLock);
                --m_iPending;
            }
            m_PendingDone.notify_all();
        }
    }
    m_bWorkerEnded = true;
    m_PendingDone.notify_all();
}

void BFindMove::JoinWorker()
{
    m_bStopRequested = true;
    m_EventSignal.notify_all();
    if (m_MoveThread.joinable())
        m_MoveThread.join();
}

void BFindMove::JoinIfEnded()
{
    if (m_MoveThread.joinable() && m_bWorkerEnded)
        m_MoveThread.join();
}

// True only for the first call after init; a repeat finds m_bLocksCreated false. A worker that
// outlasts the grace time stays joinable, and the destructor or the next init waits for it without
// a limit.
bool BFindMove::Shutdown()
{
    m_bShutDown = true;
    ClearQueues();
    m_bStopRequested = true;
    m_EventSignal.notify_all();
    if (m_MoveThread.joinable())
    {
        const DWORD start = GetTickCount();
        while (!m_bWorkerEnded)
        {
            // The unsigned difference survives the counter's wrap: from 0xFFFFFFF0 to 0x10 it
            // gives 32 ms.
            if (GetTickCount() - start > DWORD(kStopGraceMs))
            {
                m_pLastDiagnostic = "FindMove thread not responding; ignoring it and hoping we don't crash.\n";
                OutputDebugStringA(m_pLastDiagnostic);
                ClearQueues();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
        }
        JoinIfEnded();
    }
    m_bEventOpen = false;
    const bool hadLocks = m_bLocksCreated;
    m_bLocksCreated = false;
    m_bReady = false;
    m_PendingDone.notify_all();
    return hadLocks;
}

// The path-finding worker: refused requests, collapsed duplicates, delivery in
// request order to armies that still exist, the move buffer and path queues,
// the "PathFinding" chunk and a shutdown that gives up on a stuck worker.
#include "ai/cFindMove.h"

#include <atomic>
#include <chrono>
#include <condition_variable>

#include "PathFixture.h"
#include "TestArmies.h"
#include "ai/cServerResourceArmyAI.h"
#include "core/ByteStream.h"
#include "resource/cServerGame.h"
#include "shell/cSerializeGame.h"

using namespace path_test;

namespace
{
// Stands in for the delivery end of the worker: overriding DeliverResult makes each dispatched
// result land in m_Delivered as a copy instead of going to an army. The tests queue with
// AddRequest, call DispatchResults once and then read m_Delivered without a lock, which relies on
// that single call waiting for the queued searches and finishing the deliveries before it returns.
class cRecordingFindMove : public cFindMove
{
public:
    void DeliverResult(const cPathResult& r) override { m_Delivered.push_back(r); }
    std::vector<cPathResult> m_Delivered;
};

class FindMoveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Path.Build(24, 24);
        m_Finder.Init();
        // A null second map is enough for the full and quick full searches this fixture queues.
        m_Finder.UseMaps(&m_Path.m_Map, nullptr);
    }
    int32_t T(int32_t x, int32_t y) const { return m_Path.Tile(x, y); }
    PathMap m_Path;
    cRecordingFindMove m_Finder;
};

// An army AI that keeps what the path finder hands it.
class cRecordingArmyAI : public cServerResourceArmyAI
{
public:
    using cServerResourceArmyAI::cServerResourceArmyAI;
    // Keeps just the move count, one entry per call, so a test can check both the route length and
    // how often the army was reached.
    void ProcessPath(const cPathResult& r) override { m_Moves.push_back(r.m_info.m_NumMoves); }
    std::vector<int32_t> m_Moves;
};
}  // namespace

TEST(FindMoveKinds, ANeighbourGoalIsOneStepExceptForTheFullSearch)
{
    PathMap path;
    path.Build(16, 16);
    // (6, 5) is both the obstacle for the goals at x 8 and the goal itself at x 6. The shortcut
    // kinds answer {2} for it although it is blocked, while the full search finds no route and
    // still delivers a result, with zero moves.
    path.SetArmyCost(6, 5, kBlocked);
    cRecordingFindMove finder;
    finder.Init();
    finder.UseMaps(&path.m_Map, &path.m_Map);
    struct Case
    {
        int32_t kind, toX;
        std::vector<int32_t> moves;
    };
    const std::vector<Case> cases = {
        {PATH_REQUEST_None, 6, {2}},          {PATH_REQUEST_Combat, 6, {2}},
        {PATH_REQUEST_QuickFullPath, 6, {2}}, {PATH_REQUEST_FullPath, 6, {}},
        // Around the blocked (6, 5): the trace keeps (7, 5) over (7, 4) and (6, 6)
        // over (6, 4), the earlier of equal cost and distance to the start.
        {PATH_REQUEST_FullPath, 8, {3, 1, 2}}, {PATH_REQUEST_None, 8, {3, 1, 2}},
    };
    // The index serves as the army id, which keeps the repeated kinds apart: cases 3 and 4 are
    // both full searches, and under one id the later would replace the earlier.
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(finder.AddRequest(Request(cases[i].kind, int32_t(i), PATH_REPLY_ARMY, path.Tile(5, 5),
                                              path.Tile(cases[i].toX, 5))));
    // Kind 1 and unknown kinds post nothing.
    ASSERT_TRUE(finder.AddRequest(Request(PATH_REQUEST_Skipped, 90, PATH_REPLY_ARMY, path.Tile(5, 5), path.Tile(8, 5))));
    // A true return means only that the request was accepted. Eight requests go in here and six
    // results come out.
    ASSERT_TRUE(finder.AddRequest(Request(7, 91, PATH_REPLY_ARMY, path.Tile(5, 5), path.Tile(8, 5))));
    finder.DispatchResults();
    ASSERT_EQ(cases.size(), finder.m_Delivered.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(int32_t(i), finder.m_Delivered[i].m_info.m_iObjectID);
        EXPECT_EQ(cases[i].moves, Moves(finder.m_Delivered[i])) << "kind " << cases[i].kind << " to x " << cases[i].toX;
    }
}

TEST_F(FindMoveTest, BadTilesAreRefusedAndNothingIsQueued)
{
    struct Case
    {
        int32_t from, to;
    };
    // Covers a goal equal to the start, a negative start and a negative goal.
    for (const Case& c : {Case{T(3, 3), T(3, 3)}, Case{-1, T(3, 3)}, Case{T(3, 3), -5}})
        EXPECT_FALSE(m_Finder.AddRequest(Request(PATH_REQUEST_FullPath, 1, PATH_REPLY_ARMY, c.from, c.to)));
    // Dispatching as well means that a refused request which had slipped through to the worker
    // would show up in m_Delivered.
    m_Finder.DispatchResults();
    EXPECT_EQ(0u, m_Finder.GetPendingRequestCount());
    EXPECT_TRUE(m_Finder.m_Delivered.empty());
}

TEST_F(FindMoveTest, TwoRequestsOfAKindForOneArmySearchOnce)
{
    {
        // Held: the worker cannot start a batch before both are queued.
        std::lock_guard<std::mutex> hold(m_Finder.GetProcessingLock());
        // This thread already holds the processing lock, a non-recursive mutex, so AddRequest and
        // GetPendingRequestCount must not take it themselves.
        ASSERT_TRUE(m_Finder.AddRequest(Request(PATH_REQUEST_FullPath, 4, PATH_REPLY_ARMY, T(2, 2), T(9, 2))));
        ASSERT_TRUE(m_Finder.AddRequest(Request(PATH_REQUEST_FullPath, 5, PATH_REPLY_ARMY, T(2, 2), T(4, 2))));
        ASSERT_TRUE(m_Finder.AddRequest(Request(PATH_REQUEST_FullPath, 4, PATH_REPLY_ARMY, T(2, 2), T(5, 2))));
        // Same army but another kind, so it gets its own place: four requests leave three pending,
        // army 5, then army 4 full, then army 4 quick.
        ASSERT_TRUE(m_Finder.AddRequest(Request(PATH_REQUEST_QuickFullPath, 4, PATH_REPLY_ARMY, T(2, 2), T(3, 2))));
        EXPECT_EQ(3u, m_Finder.GetPendingRequestCount());
    }
    m_Finder.DispatchResults();
    ASSERT_EQ(3u, m_Finder.m_Delivered.size());
    // The replacement went to the tail.
    EXPECT_EQ(5, m_Finder.m_Delivered[0].m_info.m_iObjectID);
    EXPECT_EQ(T(5, 2), m_Finder.m_Delivered[1].m_info.m_iToTile);
    // From x 2 to x 5 is three steps; the replaced request to x 9 would have given seven.
    EXPECT_EQ(3, m_Finder.m_Delivered[1].m_info.m_NumMoves);
    EXPECT_EQ(PATH_REQUEST_QuickFullPath, m_Finder.m_Delivered[2].m_info.m_iKind);
}

TEST_F(FindMoveTest, ResultsArriveInRequestOrderWhateverTheSearchTimes)
{
    // Long and short searches mixed; every result is there at the next
    // delivery, in the order asked.
    std::vector<int32_t> asked;
    for (int32_t i = 0; i < 40; ++i)
    {
        // Every third goal is the far corner and the others lie on row 3 at x 2 to 6, so no goal
        // equals the start at (2, 2), which would be refused.
        const int32_t to = i % 3 == 0 ? T(21, 21) : T(2 + i % 5, 3);
        ASSERT_TRUE(m_Finder.AddRequest(Request(PATH_REQUEST_FullPath, 100 + i, PATH_REPLY_ARMY, T(2, 2), to)));
        asked.push_back(100 + i);
    }
    m_Finder.DispatchResults();
    std::vector<int32_t> got;
    for (const cPathResult& r : m_Finder.m_Delivered)
        got.push_back(r.m_info.m_iObjectID);
    EXPECT_EQ(asked, got);
    EXPECT_EQ(0u, m_Finder.GetResultCount());
}

TEST(FindMoveDelivery, AResultForADestroyedArmyIsDropped)
{
    // The army list belongs to the global server game, so it is cleared before and after to keep
    // army 7 from mixing with other tests.
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    armies.Clear();
    cServerResourceArmy& army = AddTestArmy(armies, 7, 0, 2, 2);
    auto ai = std::make_unique<cRecordingArmyAI>(&army);
    // SetAI takes over the unique_ptr, so this raw pointer is the only way left to read the
    // recording, and it is read before the list is cleared.
    cRecordingArmyAI* pAI = ai.get();
    army.SetAI(std::move(ai));

    PathMap path;
    path.Build(16, 16);
    cFindMove finder;
    finder.Init();
    finder.UseMaps(&path.m_Map, nullptr);
    ASSERT_TRUE(finder.AddRequest(Request(PATH_REQUEST_FullPath, 7, PATH_REPLY_ARMY, path.Tile(2, 2), path.Tile(6, 2))));
    // No army 8 exists. The request is still accepted and searched; its result is taken off the
    // queue at delivery without reaching anyone.
    ASSERT_TRUE(finder.AddRequest(Request(PATH_REQUEST_FullPath, 8, PATH_REPLY_ARMY, path.Tile(2, 2), path.Tile(6, 2))));
    finder.DispatchResults();
    EXPECT_EQ(std::vector<int32_t>{4}, pAI->m_Moves);
    EXPECT_EQ(0u, finder.GetResultCount());
    armies.Clear();
}

TEST(MoveBuffer, ARouteTakesOneByteMoreThanItsMovesUntilItsEndIsRead)
{
    cMoveBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(12));
    cPathResult r;
    r.m_info.m_NumMoves = 3;
    r.m_Moves[0] = 2, r.m_Moves[1] = 3, r.m_Moves[2] = 4;
    // Three moves plus the end marker 8 fill bytes 0 to 3, so the second copy starts at 4. Bytes 8
    // to 11 stay free, yet a third run would have to start at 8, which is not below the limit.
    EXPECT_EQ(0, buffer.StorePath(r));
    EXPECT_EQ(4, buffer.StorePath(r));
    EXPECT_EQ(-1, buffer.StorePath(r));  // a run must start below 12 - 4

    int32_t at = 0;
    std::vector<int32_t> read;
    // GetStep advances the position and sets it to -1 on reading the end marker, which ends the
    // loop. Passing true gives the bytes back, so the next StorePath returns 0 again.
    while (at != -1)
        read.push_back(buffer.GetStep(at, true));
    EXPECT_EQ((std::vector<int32_t>{2, 3, 4, 8}), read);
    EXPECT_EQ(0, buffer.StorePath(r));

    struct Case
    {
        int32_t position;
        uint8_t step, direction;
        int32_t after;
    };
    // Reads with false, leaving the routes in place: -1 stands for no route and reads as an end, 4
    // is the first move of the second route, 7 its end marker, and 11 a free byte, whose raw 16
    // GetDirection turns into 8.
    for (const Case& c : {Case{-1, 8, 8, -1}, Case{4, 2, 2, 5}, Case{7, 8, 8, -1}, Case{11, 16, 8, 12}})
    {
        int32_t p = c.position;
        // GetDirection leaves the position alone and has to come first, since GetStep moves it.
        EXPECT_EQ(c.direction, buffer.GetDirection(p)) << c.position;
        EXPECT_EQ(c.step, buffer.GetStep(p, false)) << c.position;
        EXPECT_EQ(c.after, p) << c.position;
    }
}

TEST(PathQueue, ReleaseAllFreesEveryRoute)
{
    cMoveBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(64));
    cPathResult r;
    r.m_info.m_NumMoves = 5;
    cPathQueue q;
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(q.Push(buffer.StorePath(r), 40 + i));
    EXPECT_EQ(-1, q.m_iCurrent);
    EXPECT_EQ(2, q.ReleaseAll(buffer));
    EXPECT_EQ(0, q.m_iCount);
    EXPECT_EQ(-1, q.m_iGoalTile);
    // Checks the whole buffer, so an end marker left behind by one of the six-byte runs would fail
    // too.
    for (int32_t i = 0; i < buffer.GetLength(); ++i)
        ASSERT_EQ(kMoveFree, buffer.GetBytes()[i]) << i;

    for (int32_t i = 0; i < cPathQueue::kMaxQueued; ++i)
        ASSERT_TRUE(q.Push(-1, i));
    EXPECT_FALSE(q.Push(-1, 99));  // never an 11th
}

TEST(PathQueue, LoadKeepsCountsAndPositionsInsideTheBuffer)
{
    struct Case
    {
        std::vector<int32_t> fields;  // current, count, goal, positions
        bool ok;
    };
    // With a length of 64, position 64 is already outside, for the current route as for a queued
    // one. The last case announces two positions but holds one.
    const std::vector<Case> cases = {
        {{5, 2, 77, 10, 20}, true},  {{-1, 0, -1}, true},       {{5, 11, 77}, false},
        {{5, -1, 77}, false},        {{5, 1, 77, 64}, false},   {{64, 0, 1}, false},
        {{5, 2, 77, 10}, false},
    };
    for (const Case& c : cases)
    {
        cByteWriter out;
        for (int32_t f : c.fields)
            out.WriteS32(f);
        cByteReader in(out.Data(), out.Size());
        cPathQueue q;
        // No case has goal 3, so finding it afterwards proves that a failed Load left the goal
        // untouched.
        q.m_iGoalTile = 3;
        EXPECT_EQ(c.ok, q.Load(in, 64)) << c.fields.size();
        if (c.ok)
        {
            cByteWriter again;
            q.Save(again);
            // Only the positions in use are written: 20 bytes for the first case, 12 for the empty
            // queue.
            EXPECT_EQ(out.Size(), again.Size());
        }
        else
            EXPECT_EQ(3, q.m_iGoalTile);
    }
}

TEST(FindMoveChunk, TheMoveBufferSurvivesASaveAndABadCountIsRefused)
{
    cFindMove a;
    a.Init();
    cPathResult r;
    r.m_info.m_NumMoves = 2;
    r.m_Moves[0] = 6, r.m_Moves[1] = 7;
    const int32_t at = a.GetMoveBuffer().StorePath(r);
    cByteWriter out;
    a.SaveMoveBuffer(out);
    // Two 32-bit values, the second being the byte count, then the entire buffer however little of
    // it is used.
    EXPECT_EQ(size_t(8 + cFindMove::kMoveBufferBytes), out.Size());

    cFindMove b;
    b.Init();
    cByteReader in(out.Data(), out.Size());
    ASSERT_TRUE(b.LoadMoveBuffer(in));
    // Offsets stay valid across a save, so the position handed out by the first finder is read in
    // the second.
    int32_t p = at;
    EXPECT_EQ(6, b.GetMoveBuffer().GetStep(p, true));
    EXPECT_EQ(7, b.GetMoveBuffer().GetStep(p, true));
    EXPECT_EQ(8, b.GetMoveBuffer().GetStep(p, true));

    // A count the chunk does not hold fails; one longer than the buffer reads
    // only the buffer's bytes.
    cByteWriter shortChunk;
    shortChunk.WriteS32(0);
    shortChunk.WriteS32(100);
    shortChunk.WriteU8(1);
    cByteReader shortIn(shortChunk.Data(), shortChunk.Size());
    EXPECT_FALSE(b.LoadMoveBuffer(shortIn));

    cFindMove small;
    small.init(4);
    cByteWriter longChunk;
    longChunk.WriteS32(0);
    longChunk.WriteS32(6);
    for (uint8_t v : {1, 2, 3, 4, 5, 6})
        longChunk.WriteU8(v);
    cByteReader longIn(longChunk.Data(), longChunk.Size());
    ASSERT_TRUE(small.LoadMoveBuffer(longIn));
    EXPECT_EQ(4, small.GetMoveBuffer().GetBytes()[3]);
    // The two surplus bytes are consumed as well, leaving the reader at the end of the chunk.
    EXPECT_EQ(0u, longIn.Remaining());
}

TEST(FindMoveShutdown, AStuckWorkerIsGivenUpAfterHalfASecond)
{
    static std::mutex s_Lock;
    static std::condition_variable s_Signal;
    static bool s_bEntered = false, s_bRelease = false;
    // Statics keep their values when the test is repeated in one process, so both flags start over
    // here.
    s_bEntered = s_bRelease = false;
    cFindMove finder;
    finder.init(64);
    finder.InstallProcessCallback([](BFindMove*, cPathResult*) {
        std::unique_lock<std::mutex> lock(s_Lock);
        s_bEntered = true;
        s_Signal.notify_all();
        // Waiting releases s_Lock, which lets the test thread take it to see s_bEntered and later
        // to set s_bRelease.
        s_Signal.wait(lock, [] { return s_bRelease; });
        return true;
    });
    ASSERT_TRUE(finder.AddRequest(Request(PATH_REQUEST_FullPath, 1, PATH_REPLY_ARMY, 1, 2)));
    {
        std::unique_lock<std::mutex> lock(s_Lock);
        // Shutdown must not begin until the worker is inside the callback; an idle worker would
        // stop at once and the half second would never pass.
        s_Signal.wait(lock, [] { return s_bEntered; });
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(finder.Shutdown());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(ms.count(), 500);
    EXPECT_STREQ("FindMove thread not responding; ignoring it and hoping we don't crash.\n",
                 finder.GetLastDiagnostic());
    EXPECT_FALSE(finder.IsReady());
    EXPECT_FALSE(finder.AddRequest(Request(PATH_REQUEST_FullPath, 1, PATH_REPLY_ARMY, 1, 2)));
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        // Has to happen before finder goes out of scope, or its destructor would wait forever.
        s_bRelease = true;
    }
    s_Signal.notify_all();
    // The destructor waits for the released worker.
}

TEST(FindMoveShutdown, AnIdleWorkerStopsAtOnce)
{
    cFindMove finder;
    finder.Init();
    EXPECT_TRUE(finder.IsReady());
    EXPECT_EQ(&finder, g_pFindMove);
    EXPECT_TRUE(finder.Shutdown());
    EXPECT_TRUE(finder.IsWorkerEnded());
    EXPECT_STREQ("", finder.GetLastDiagnostic());
    // A second call has nothing left to stop and returns false.
    EXPECT_FALSE(finder.Shutdown());
}

TEST(FindMoveChunk, ASavedGameCarriesTheMoveBuffer)
{
    cFindMove finder;
    finder.init(64);
    cPathResult r;
    r.m_info.m_NumMoves = 3;
    r.m_Moves[0] = 1, r.m_Moves[1] = 2, r.m_Moves[2] = 3;
    ASSERT_EQ(0, finder.GetMoveBuffer().StorePath(r));
    cGameGeneralInfo info;
    cChunkOwners owners;
    owners.pGeneralInfo = &info;
    owners.pFindMove = &finder;
    std::vector<uint8_t> file;
    {
        cSerializeGame s(u"test");
        s.SetOwners(owners);
        ASSERT_TRUE(s.SaveToBytes(file));
    }
    int32_t p = 0;
    // The same finder is saved and loaded, so the route is freed in between; the bytes checked at
    // the end can then come only from the file.
    finder.GetMoveBuffer().FreePath(p);
    ASSERT_EQ(kMoveFree, finder.GetMoveBuffer().GetBytes()[0]);
    cSerializeGame s(u"test");
    s.SetOwners(owners);
    ASSERT_TRUE(s.LoadFromBytes(file.data(), file.size()));
    const uint8_t* bytes = finder.GetMoveBuffer().GetBytes();
    // Three moves, the end marker 8 and the first free byte, 16.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 8, 16}), std::vector<uint8_t>(bytes, bytes + 5));
}

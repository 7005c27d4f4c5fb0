// The network game in lock step: the client's tick pacing against the
// server's allowance, battle orders stamped by the host for its tick + 10,
// the requests of a client bound to its connection's house, notifications
// held back until the start, the state broadcast's spread, and the wire
// layouts and bounds of the game's messages.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "NetLoopback.h"
#include "../ServerReset.h"
#include "../TestArmies.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleOrder.h"
#include "core/ByteStream.h"
#include "houses/cPlayer.h"
#include "interface/cUIMessageEvent.h"
#include "net/NetWireGame.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "shell/util_Game.h"

namespace lockstep_test
{
using namespace net_test;

// ---------------------------------------------------------------------------
// pacing

TEST(ClientTickPacing, TheTicksDueCatchUpToTenBelowTheAllowance)
{
    // Below allowed - 10 the frame runs up to that mark: 200 - 10 - 150 = 40 ticks, although 5
    // were due. From there on the number due is returned as it is, even at the allowance, where
    // MayRunTick does the refusing.
    struct
    {
        int32_t tick, allowed, due, expected;
    } cases[] = {
        {150, 200, 5, 40},   // far behind: up to 190 in one frame
        {189, 200, 1, 1},    // within the margin: as due
        {190, 200, 1, 1},
        {199, 199, 1, 1},    // at the allowance: the loop blocks each step
        {0, 0, 3, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cClientTickPacer::TicksDue(c.tick, c.allowed, c.due), c.expected)
            << c.tick << " " << c.allowed << " " << c.due;
}

TEST(ClientTickPacing, AClientRunsTo190ThenOneAtATimeTo199AndWaitsThere)
{
    cClientTickPacer pacer;
    int32_t tick = 150;
    const int32_t allowed = 200;
    // One frame of the client's loop: the number of ticks is settled once, but each step asks
    // MayRunTick again and the tick moves only when it agrees. now is in seconds.
    const auto frame = [&](int32_t due, int32_t now) {
        const int32_t n = cClientTickPacer::TicksDue(tick, allowed, due);
        for (int32_t i = 0; i < n; ++i)
            if (pacer.MayRunTick(tick, allowed, now))
                ++tick;
    };
    frame(5, 1000);
    EXPECT_EQ(tick, 190);
    // Nine frames of one tick each, from 190 to 199: inside the margin there is no catching up.
    for (int32_t f = 0; f < 9; ++f)
    {
        frame(1, 1000);
        EXPECT_EQ(tick, 191 + f);
    }
    EXPECT_EQ(tick, 199);
    frame(1, 1000);
    EXPECT_EQ(tick, 200);   // 199 < 200 ran; now at the allowance
    // Held at the allowance: the waiting screen after 4 s, not before.
    frame(1, 1001);
    // The wait began with the refusal at 1001, so 1004 is 3 s into it and 1005 is the first moment
    // at 4 s.
    frame(1, 1004);
    EXPECT_FALSE(pacer.m_bWaitingShown);
    frame(1, 1005);
    EXPECT_TRUE(pacer.m_bWaitingShown);
    // The next allowed tick closes it.
    EXPECT_TRUE(pacer.MayRunTick(tick, allowed + 1, 1006));
    EXPECT_FALSE(pacer.m_bWaitingShown);
}

TEST(ClientTickPacing, BeforeTheFirstAllowanceTheWaitShowsAtOnce)
{
    cClientTickPacer pacer;
    // Tick 0 against allowance 0 is refused like any tick at its allowance, but here the screen
    // shows on the first refusal, without the 4 s.
    EXPECT_FALSE(pacer.MayRunTick(0, 0, 50));
    EXPECT_TRUE(pacer.m_bWaitingShown);
}

// ---------------------------------------------------------------------------
// a host with one joined client (house A = 0) over the loopback, the battle
// of both in the one server game of the process

constexpr int32_t kBattle = 6;
// House A is the joined client's and fights house B in the battle. House C takes no side, which
// makes it the one to use for orders from an outsider.
constexpr int32_t kHouseA = 0, kHouseB = 1, kHouseC = 2;

// The host, noting the requests its clients' messages reach.
class RecordingServer : public cMessageSystemMultiplayerServer
{
public:
    using cMessageSystemMultiplayerServer::cMessageSystemMultiplayerServer;
    // Notes the call and reports success without moving an army, so a test sees just what passed
    // the host's checks and the game state stays as it was.
    bool RequestArmyMoveToParcel(int32_t army, int32_t parcel) override
    {
        m_Calls.push_back("move to parcel " + std::to_string(army) + " " + std::to_string(parcel));
        return true;
    }
    void RequestSetDisposition(int32_t player, int32_t other, int32_t value) override
    {
        m_Calls.push_back("disposition " + std::to_string(player) + " " + std::to_string(other) + " " +
                          std::to_string(value));
    }
    // Writes one entry per call with its vassals in order, so a request that was split on the way
    // shows up as several entries.
    void RequestArmyDetachKnights(int32_t army, const int32_t* vassals, int32_t count) override
    {
        std::string s = "detach " + std::to_string(army);
        for (int32_t i = 0; i < count; ++i)
            s += " " + std::to_string(vassals[i]);
        m_Calls.push_back(s);
    }
    std::vector<std::string> m_Calls;
};

class LockStep : public ::testing::Test
{
public:
    void SetUp() override
    {
        ResetServerGameWithHouses(3);
        // The host's message system is the recording one.
        m_Game.m_pServer.reset();
        // The old message system is destroyed before this one is made, as both work on the same
        // session, m_Server.
        m_Game.m_pServer = std::make_unique<RecordingServer>(&m_Game.m_Server);
        ASSERT_TRUE(m_Game.m_pServer->OpenConnection());
        // Read back from the listening connection, since opening it again may have given another
        // port; Join comes after this.
        m_Game.m_uPort = m_Game.m_Server.m_pListenConnection->m_Address.m_uPort;
        m_pClient = m_Game.Join();
        ASSERT_NE(m_pClient, nullptr);
        ASSERT_NE(m_Game.m_Server.m_pClientConnections, nullptr);
        // Binds the connection to house A. The host judges the client's requests by this and not
        // by the house a message names.
        m_Game.m_Server.m_pClientConnections->m_iPlayerID = kHouseA;

        cServerGame& server = GetServerGame();
        // A fixed starting tick, so that the stamps in the tests are plain numbers: an order given
        // now is due at 110.
        server.m_iTick = 100;
        m_pBattle = server.AddServerBattle(std::make_unique<cServerBattle>(kBattle, 0, 5, kHouseA, kHouseB));
        m_pBattle->SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
        // One company for each side, so a test can order the client's own and also try the
        // enemy's.
        m_pOwn = m_pBattle->AddCompany(kHouseA);
        m_pEnemy = m_pBattle->AddCompany(kHouseB);
    }
    void TearDown() override
    {
        // The clients go first, then the host, and only then is the game reset that both of them
        // act on.
        m_Game.m_Clients.clear();
        m_Game.m_pServer.reset();
        ResetServerGameWithHouses();
    }
    RecordingServer& Host() { return static_cast<RecordingServer&>(*m_Game.m_pServer); }
    cMessageSystemMultiplayerClient& Client() { return *m_pClient->messages; }
    cServerBattleOrderQueue& Queue(cServerBattleCompany* c) { return *c->m_pOrderQueue; }
    // The due ticks in queue order. Host and client share one game in this process, so an order
    // that reaches both machines stands here twice, once for each machine's copy.
    std::vector<int32_t> Ticks(cServerBattleCompany* c)
    {
        std::vector<int32_t> ticks;
        for (const cServerBattleOrder* o = Queue(c).GetHead(); o; o = o->m_pNext)
            ticks.push_back(o->m_iTick);
        return ticks;
    }
    // Counts malformed frames on the host's side only; the client has its own session.
    int32_t BadFrames() const { return m_Game.m_Server.m_iBadFramesSeen; }

    HostedGame m_Game;
    HostedGame::Client* m_pClient = nullptr;
    cServerBattle* m_pBattle = nullptr;
    cServerBattleCompany* m_pOwn = nullptr;
    cServerBattleCompany* m_pEnemy = nullptr;
};

TEST_F(LockStep, TheServerGrantsItsTickPlusNineEveryFiveTicks)
{
    cServerGame& server = GetServerGame();
    struct
    {
        // On a tick divisible by 5 the allowance becomes the tick + 9: 100 gives 109 and 105 gives
        // 114. Tick 101 leaves the 109 as it stands.
        int32_t tick, allowanceBefore, allowanceAfter;
    } cases[] = {{100, 105, 109}, {101, 109, 109}, {105, 109, 114}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tick);
        server.m_iTick = c.tick;
        server.m_iServerAllowedTick = c.allowanceBefore;
        // The host's and the client's allowance are separate members of the one shared game. Zero
        // here makes the arrival of the message visible.
        server.m_iClientAllowedTick = 0;
        m_Game.m_pServer->Update();
        EXPECT_EQ(server.m_iServerAllowedTick, c.allowanceAfter);
        // Message 1 reaches the client only when the grant moved.
        const bool bSent = c.allowanceAfter != c.allowanceBefore;
        // Update may leave the message in the send buffer, so it is flushed before the client is
        // given time to read.
        m_Game.m_Server.FlushAll();
        if (bSent)
            EXPECT_TRUE(m_Game.PumpUntil([&] { return server.m_iClientAllowedTick == c.allowanceAfter; }));
        else
        {
            // Absence can't be waited for, so a few rounds give a wrongly sent message the chance
            // to arrive.
            m_Game.Pump(3);
            EXPECT_EQ(server.m_iClientAllowedTick, 0);
        }
    }
}

TEST_F(LockStep, AServerOrderIsQueuedForTickPlusTenOnEveryMachine)
{
    Host().RequestChangeFormation(kBattle, m_pOwn->GetCompanyID(), 3);
    // The host's own copy at once, the client's when the message arrives.
    EXPECT_EQ(Ticks(m_pOwn), std::vector<int32_t>({110}));
    ASSERT_TRUE(m_Game.PumpUntil([&] { return Queue(m_pOwn).Count() == 2; }));
    // Both copies carry the host's stamp, 100 + 10, which is what makes the machines act on the
    // order in the same tick.
    EXPECT_EQ(Ticks(m_pOwn), std::vector<int32_t>({110, 110}));
}

TEST_F(LockStep, AClientOrderActsOnlyWhenTheStampedCopyReturns)
{
    Client().RequestHold(kBattle, m_pOwn->GetCompanyID());
    // The client queues nothing for itself; it only sends the request.
    EXPECT_EQ(Queue(m_pOwn).Count(), 0);
    // The host reads it at its tick 103: every copy is stamped 113.
    GetServerGame().m_iTick = 103;
    ASSERT_TRUE(m_Game.PumpUntil([&] { return Queue(m_pOwn).Count() == 2; }));
    EXPECT_EQ(Ticks(m_pOwn), std::vector<int32_t>({113, 113}));
}

TEST_F(LockStep, AClientDropsAnOrderWhoseTickItHasReached)
{
    Host().RequestHold(kBattle, m_pOwn->GetCompanyID());   // stamped 110
    // The client's copy arrives when this machine stands at 110 already.
    GetServerGame().m_iTick = 110;
    m_Game.Pump(8);
    // Only the host's own copy is left. The client's is stamped 110 and the tick is 110 already,
    // so it could no longer act at the same moment as the host's and is dropped.
    EXPECT_EQ(Ticks(m_pOwn), std::vector<int32_t>({110}));
}

TEST_F(LockStep, RefusedOrdersReachNoOne)
{
    struct
    {
        const char* name;
        // A plain function pointer that gets the fixture as its argument; lambdas without captures
        // convert to it.
        void (*give)(LockStep&);
    } cases[] = {
        {"formation 21 from the client",
         [](LockStep& t) { t.Client().RequestChangeFormation(kBattle, t.m_pOwn->GetCompanyID(), 21); }},
        {"formation 21 from the host",
         [](LockStep& t) { t.Host().RequestChangeFormation(kBattle, t.m_pOwn->GetCompanyID(), 21); }},
        {"the client orders the other side's company",
         [](LockStep& t) { t.Client().RequestHold(kBattle, t.m_pEnemy->GetCompanyID()); }},
        {"the host withdraws a house of neither side",
         [](LockStep& t) { t.Host().RequestWithdrawOrSurrender(kBattle, kHouseC, false); }},
        {"the client withdraws for another house",
         [](LockStep& t) { t.Client().RequestWithdrawOrSurrender(kBattle, kHouseB, false); }},
        {"an order for a battle that is gone", [](LockStep& t) { t.Client().RequestHold(kBattle + 1, 0); }},
    };
    // The cases run one after another on the same battle with no reset between them, so an order
    // that slips through also fails the cases after it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.give(*this);
        m_Game.Pump(8);
        EXPECT_EQ(Queue(m_pOwn).Count(), 0);
        EXPECT_EQ(Queue(m_pEnemy).Count(), 0);
        // Withdrawing names a house and not a company, so the battle's own events are checked
        // besides the two order queues.
        EXPECT_TRUE(m_pBattle->GetControlEvents().empty());
    }
    // Refusals are the host's judgement, not malformed frames.
    EXPECT_EQ(BadFrames(), 0);
}

TEST_F(LockStep, AClientsRequestsReachTheHostBoundToItsHouse)
{
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    AddTestArmy(armies, 7, kHouseA, 3, 3);
    AddTestArmy(armies, 8, kHouseB, 5, 5);

    Client().RequestArmyMoveToParcel(7, 42);
    Client().RequestArmyMoveToParcel(8, 43);     // another house's army
    Client().RequestSetDisposition(kHouseA, kHouseB, 2);
    Client().RequestSetDisposition(kHouseB, kHouseA, 2);   // speaks for another house
    // Only the first 22 of the 25 places are filled, and 22 is the count passed on.
    const int32_t knights[25] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    Client().RequestArmyDetachKnights(7, knights, 22);   // in two parts of 20 and 2
    // Four of the six requests below and above, counting both parts of the detachment, are
    // expected to pass. The extra rounds afterwards let a wrongly accepted one arrive before the
    // list is compared.
    ASSERT_TRUE(m_Game.PumpUntil([&] { return Host().m_Calls.size() >= 4; }));
    m_Game.Pump(4);
    // Army 8 and the disposition spoken for house B are missing: both name a house other than the
    // connection's. They are dropped without counting as bad frames.
    EXPECT_EQ(Host().m_Calls,
              std::vector<std::string>({"move to parcel 7 42", "disposition 0 1 2",
                                        "detach 7 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",
                                        "detach 7 21 22"}));
    EXPECT_EQ(BadFrames(), 0);
    armies.Clear();
}

TEST_F(LockStep, NotificationsOfKindsAAndBWaitForTheStartKindCGoesAtOnce)
{
    // 29 (kind C) at once; 34 (kind B) and 22 (kind A) only once all are ready.
    TcpPair pair;
    cNetSession session;
    session.m_pClock = Now;
    session.m_iMaxPlayers = 20;
    cMessageSystemMultiplayerServer host(&session);
    // One end of the socket pair goes to the session; the test reads the raw bytes from the other
    // end, with no client taking part.
    session.AddClientConnection(new NetConnection(&session, pair.TakeA()));
    // Flushes the session and returns the message numbers that went out since the last call. Each
    // frame is a 32-bit length with the low byte first, then the body, whose first byte is the
    // number.
    const auto sent = [&] {
        session.FlushAll();
        std::vector<uint8_t> bytes = ReadAll(pair.b, 0.2);
        std::vector<int32_t> ids;
        // Four bytes of length and one of number are the least a frame can be read from; a shorter
        // rest ends the loop.
        for (size_t at = 0; at + 5 <= bytes.size();)
        {
            const uint32_t length = GetLE32(bytes.data() + at);
            ids.push_back(bytes[at + 4]);
            // The length leaves out its own four bytes: a body of 7 takes 11 in the stream.
            at += length + 4;
        }
        return ids;
    };
    host.GameServerMessageRegionOwner(kHouseB, 12);
    host.GameServerMessageRemoveCombat(3);
    cUIMessageEvent event(1);
    event.AddRecipient(kHouseB);
    host.GameServerMessageEvent(event);
    EXPECT_EQ(sent(), std::vector<int32_t>({29}));
    // Set directly, as no client is there to report itself ready.
    host.m_bAllReady = 1;
    host.GameServerMessageRemoveCombat(3);
    // An event for computer houses only stays on the host.
    gGame.GetPlayer(kHouseB)->SetComputerControlled();
    host.GameServerMessageEvent(event);
    gGame.GetPlayer(kHouseB)->SetHumanControlled();
    host.GameServerMessageEvent(event);
    // RemoveCombat was called twice and the event sent three times, yet each number appears once.
    // What came before the start was dropped and not kept for later, so a caller can't count on it
    // arriving afterwards.
    EXPECT_EQ(sent(), std::vector<int32_t>({34, 114}));

    // A removed army's message leaves while the army still exists; a ransom
    // offer to the host's own house stays on the host, another's goes out.
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    AddTestArmy(armies, 9, kHouseB, 1, 1);
    host.GameServerMessageResourceRemoveArmy(kHouseB, 9);
    // The call also removes the army on the host, although its message needs the army to be there
    // when it is made.
    EXPECT_EQ(armies.GetArmy(9), nullptr);
    // Makes house A the host's own, which decides between the two ransom offers below.
    gGame.m_User.SetPlayerID(kHouseA);
    const int32_t knights[2] = {4, 5};
    host.GameServerMessageRansomCaptor(1, kHouseA, kHouseB, knights, 2);
    host.GameServerMessageRansomCaptor(2, kHouseB, kHouseA, knights, 2);
    // Two offers with the houses swapped give one message 55.
    EXPECT_EQ(sent(), std::vector<int32_t>({22, 55}));
    armies.Clear();
}

TEST(ClientConnectionLoss, AClientStopsWhetherOrNotTheGameHasEnded)
{
    // The loss must stop the client both with no winner yet, -1, and with house 0 having won.
    for (const int32_t winner : {-1, 0})
    {
        SCOPED_TRACE(winner);
        GetServerGame().m_iWinner = winner;
        cNetSession session;
        session.m_pClock = Now;
        cMessageSystemMultiplayerClient client(&session);
        client.OnConnectionLost(nullptr);
        EXPECT_TRUE(client.m_bStopped);
    }
    // The game is shared by the tests of the process, so the winner is set back to none.
    GetServerGame().m_iWinner = -1;
}

TEST(ClientConnectionLoss, WaitingForAllReadyWithoutTheServerStartsNoGame)
{
    cNetSession session;
    session.m_pClock = Now;
    cMessageSystemMultiplayerClient client(&session);
    client.BeginWaitForAllReady();
    // Asked repeatedly, as a waiting screen would: the first failure must not turn into a start on
    // a later call.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(client.WaitForAllReady());
    EXPECT_TRUE(client.m_bStopped);
    EXPECT_FALSE(client.m_bAllReady);
}

// ---------------------------------------------------------------------------
// the state broadcast's spread

TEST(StateBroadcast, TenParcelsGoOutWhereTMod75Is7Point5TimesTheirIDRoundedDown)
{
    for (int32_t id = 0; id < 10; ++id)
    {
        std::set<int32_t> due;
        // Two full periods of 75 ticks. Both hits of a parcel fall on the same remainder, so the
        // set must come down to one value.
        for (int32_t t = 0; t < 150; ++t)
            if (cMessageSystemMultiplayerServer::IsParcelDue(t, id, 10, 75))
                due.insert(t % 75);
        // The 7.5 is the period shared out among the parcels, 75 / 10. Parcel 3 falls on 22.5,
        // rounded down to 22, and parcel 9 on 67.
        EXPECT_EQ(due, std::set<int32_t>({int32_t(7.5 * id)})) << id;
    }
}

TEST(StateBroadcast, EightRefreshesOfOneArmySendTheLongSummaryTwice)
{
    uint8_t counter = 0;
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 8; ++i)
        ids.push_back(cMessageSystemMultiplayerServer::NextArmySummaryId(counter, false));
    // The caller keeps the counter between calls and each call moves it on. Starting from 0, the
    // first and fifth calls give the long summary, 19, and the others the short one, 18.
    EXPECT_EQ(ids, std::vector<int32_t>({19, 18, 18, 18, 19, 18, 18, 18}));
    counter = 0;
    ids.clear();
    for (int32_t i = 0; i < 7; ++i)
        ids.push_back(cMessageSystemMultiplayerServer::NextArmySummaryId(counter, true));
    // With the second argument true the numbers are 21 and 20 and the long one returns every sixth
    // call, not every fourth.
    EXPECT_EQ(ids, std::vector<int32_t>({21, 20, 20, 20, 20, 20, 21}));
    // Armies each at 75 x ID in the 22-tick period.
    EXPECT_TRUE(cMessageSystemMultiplayerServer::IsArmyDue(75 % 22, 1, 22));
    // Army 1 falls on 75 % 22 = 9, so it is due at tick 9 of the period and not at tick 0.
    EXPECT_FALSE(cMessageSystemMultiplayerServer::IsArmyDue(0, 1, 22));
}

// ---------------------------------------------------------------------------
// wire layouts and bounds

// The messages a session sends on its one connection, as the peer reads them.
std::vector<std::vector<uint8_t>> Messages(PeeredSession& s) { return ReceivedMessages(s.session, s.Peer()); }

TEST(GameWire, MessagesHaveTheirLayoutLengths)
{
    PeeredSession s;
    NetConnection* c = &s.Connection();
    int32_t knights[25];
    // The knights are numbered from 100, so a value read back tells its place: 119 is the
    // twentieth.
    for (int32_t i = 0; i < 25; ++i)
        knights[i] = 100 + i;
    s.session.SendArmyDetachKnights(c, 7, knights, 20);
    s.session.SendBatchCallToArms(c, nullptr, 0, 4, 5);
    s.session.SendRansomList(c, MsgRansomCaptor, 9, 1, 2, knights, 25);
    s.session.SendPaidRansom(c, 1, 2, 500, knights, 3);
    s.session.SendGainedVassals(c, 1, knights, 3);
    s.session.SendArmyValue(c, MsgArmyMoveToParcel, 7, 42);
    s.session.SendArmyPoint(c, MsgArmySeaTravelTo, 7, 10, 11);
    s.session.SendSetFightingModes(c, 1, knights);
    s.session.SendAssignVassalRefused(c, 1, 42, 5, 3, true);
    s.session.SendScenarioRecords(c, MsgScenarioEnd, 1, nullptr, 0);
    const auto m = Messages(s);
    // Pairs of message number and full length, the number's own byte included. For 28 that is 1 +
    // 4 for the army + 20 * 4 knights + 1 for the count = 86. Changing a length breaks play with
    // machines that use the old layout.
    const std::vector<std::pair<int32_t, size_t>> expected = {{28, 86}, {93, 13}, {55, 91}, {63, 88}, {61, 15},
                                                              {80, 7},  {86, 9},  {104, 66}, {31, 13}, {129, 3}};
    // Must hold before the loop and the fixed indices below look into the list.
    ASSERT_EQ(m.size(), expected.size());
    for (size_t i = 0; i < m.size(); ++i)
    {
        EXPECT_EQ(m[i][0], expected[i].first);
        EXPECT_EQ(m[i].size(), expected[i].second) << int(m[i][0]);
    }
    // Detaching 20 knights fills the list: n = 20 at the end.
    EXPECT_EQ(m[0][85], 20);
    // A ransom offer of 25 knights carries the first 20 and the end mark.
    cByteReader offer(m[2].data() + 7, 84);
    // The list has room for 21 numbers, 84 bytes: up to 20 knights and the end mark behind them.
    int32_t list[kWireKnightList], n;
    ASSERT_TRUE(ReadKnightList(offer, list, n));
    EXPECT_EQ(n, 20);
    EXPECT_EQ(list[19], 119);
    EXPECT_EQ(list[20], -1);
}

TEST(GameWire, BattleOrdersRoundTripAtTheirLengths)
{
    // Runs parallel to the lengths below, entry by entry; an order added to one needs its place in
    // the other.
    const uint8_t ids[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 120};
    const int32_t lengths[] = {13, 27, 14, 14, 11, 10, 14, 18, 13, 13, 17, 13, 11, 11};
    for (size_t i = 0; i < std::size(ids); ++i)
    {
        sBattleOrder o;
        // All fields are filled for every order, although the shorter ones can't carry them all.
        // Only the battle, the tick and the company are compared after reading.
        o.m_uId = ids[i];
        o.m_iBattle = 6, o.m_iCompany = 3, o.m_iValue = 4, o.m_iTick = 110, o.m_uRequest = 1;
        o.m_Point[0] = 1.5f, o.m_Point[1] = -2.0f, o.m_fSpeed = 0.5f;
        uint8_t buffer[32];
        ASSERT_EQ(WriteBattleOrder(o, buffer), lengths[i]) << int(ids[i]);
        EXPECT_EQ(BattleOrderLength(ids[i]), lengths[i]);
        // The buffer starts with the order's number, which the reader gets as an argument, so
        // reading begins one byte in.
        cByteReader in(buffer + 1, size_t(lengths[i] - 1));
        sBattleOrder back;
        ASSERT_TRUE(ReadBattleOrder(ids[i], in, back)) << int(ids[i]);
        EXPECT_EQ(back.m_iBattle, 6);
        EXPECT_EQ(back.m_iTick, 110);
        EXPECT_EQ(back.m_iCompany, 3);
        // One byte short is refused.
        cByteReader shortIn(buffer + 1, size_t(lengths[i] - 2));
        // For order 3, 27 bytes long, the body is 26 bytes and the reader gets 25.
        EXPECT_FALSE(ReadBattleOrder(ids[i], shortIn, back)) << int(ids[i]);
    }
}

TEST(GameWire, OpeningABattleWithoutASecondTextCarriesMZero)
{
    sOpenTacticalBattle b;
    b.m_iCombat = 4;
    b.m_CombatMap = "Field01";
    for (int32_t i = 0; i < 6; ++i)
        b.m_Values[i] = 10 + i;
    b.m_iSeed = 12345, b.m_iStartTick = 120;
    std::vector<uint8_t> m;
    // Each character takes two bytes, so the seven of "Field01" add 14 to the fixed 63.
    ASSERT_EQ(WriteOpenTacticalBattle(b, m), 63 + 2 * 7);
    // m = 0 right after the first text's zero, the eight values after it.
    const size_t mAt = 1 + 4 + 12 + 4 + 4 + 2 * 8;
    // The offset is 1 + 4 + 12 + 4 + 4 + 16 = 41, where the 16 bytes are the seven characters and
    // their closing zero. The count is written even when there is no second text; without it the
    // reader would take the first value, 10, for a length.
    EXPECT_EQ(GetLE32(m.data() + mAt), 0u);
    EXPECT_EQ(GetLE32(m.data() + mAt + 4), 10u);
    // The last two of the eight values are the seed and the start tick, so the seed begins 8 bytes
    // before the end.
    EXPECT_EQ(GetLE32(m.data() + m.size() - 8), 12345u);
    cByteReader in(m.data() + 1, m.size() - 1);
    sOpenTacticalBattle back;
    ASSERT_TRUE(ReadOpenTacticalBattle(in, back));
    EXPECT_EQ(back.m_CombatMap, "Field01");
    EXPECT_TRUE(back.m_CastleLayout.empty());
    EXPECT_EQ(back.m_iSeed, 12345);
    EXPECT_EQ(back.m_iStartTick, 120);
    // With a castle layout, and with a count the message does not hold.
    b.m_CastleLayout = "Keep";
    ASSERT_TRUE(WriteOpenTacticalBattle(b, m) > 0);
    cByteReader in2(m.data() + 1, m.size() - 1);
    ASSERT_TRUE(ReadOpenTacticalBattle(in2, back));
    EXPECT_EQ(back.m_CastleLayout, "Keep");
    // Overwrites the length of the first text, at offset 21, with far more characters than the
    // message holds. The reader must check it against the bytes left.
    PutLE32(m.data() + 1 + 4 + 12 + 4, 4000);
    cByteReader in3(m.data() + 1, m.size() - 1);
    EXPECT_FALSE(ReadOpenTacticalBattle(in3, back));
}

TEST(GameWire, BadCountsLengthsAndIndicesAreRefused)
{
    // A message begins with its number, without the frame's length in front.
    struct sCase
    {
        const char* name;
        std::vector<uint8_t> message;
    };
    std::vector<sCase> cases;
    {
        std::vector<uint8_t> m = {61, 1, 3};   // three vassals announced, two sent
        PushS32(m, 1), PushS32(m, 2);
        cases.push_back({"61 count beyond the message", m});
    }
    {
        std::vector<uint8_t> m = {129, 1, 17};   // 17 records: one more than the houses
        // Sized to hold all 17 records of 40 bytes, so the message is not short and the count
        // itself has to be refused.
        m.resize(3 + 17 * 40);
        cases.push_back({"129 with 17 records", m});
    }
    {
        std::vector<uint8_t> m = {154, 17};
        m.resize(2 + 17 * 40);
        cases.push_back({"154 with 17 records", m});
    }
    {
        std::vector<uint8_t> m = {63, 1, 2};
        PushS32(m, 100);
        // 7 bytes of head and 20 places of 4 bytes make 87; with the count the message has its
        // proper 88, and only the 21 is wrong.
        m.resize(87);
        m.push_back(21);   // 21 knights in a list of 20
        cases.push_back({"63 with 21 knights", m});
    }
    {
        std::vector<uint8_t> m = {55};
        PushS32(m, 9);
        m.push_back(1), m.push_back(2);
        // Fills all 21 places with knights. The length is the proper 91, so a reader that trusted
        // it and searched for the mark would run past the list.
        for (int32_t i = 0; i < 21; ++i)
            PushS32(m, 100 + i);   // no end mark
        cases.push_back({"55 without its end mark", m});
    }
    {
        // The low byte comes first: 0xF4 + 0x01 * 256 = 500.
        std::vector<uint8_t> m = {30, 1, 0xF4, 0x01};   // parcel 500
        PushS32(m, 3);
        cases.push_back({"30 naming parcel 500", m});
    }
    {
        std::vector<uint8_t> m = {29, 16, 1, 0};   // player 16
        cases.push_back({"29 naming player 16", m});
    }
    {
        std::vector<uint8_t> m = {70, 0xF4, 0x01, 0, 0, 0, 0, 0, 0};
        cases.push_back({"70 naming parcel 500", m});
    }
    {
        std::vector<uint8_t> m = {96, 1, 4, 0, 65, 0};   // 65 offers announced
        // 6 + 65 * 8 bytes, room for every offer announced, so a check of the length alone would
        // let this through.
        m.resize(6 + 65 * 8);
        cases.push_back({"96 beyond its offers", m});
    }
    {
        std::vector<uint8_t> m = {106, 3, 16};   // the second house beyond 15
        PushS32(m, 2);
        cases.push_back({"106 naming house 16", m});
    }
    {
        std::vector<uint8_t> m = {105, 200};
        PushS32(m, 1), PushS32(m, 2);
        m.push_back(0);
        cases.push_back({"105 naming house 200", m});
    }
    {
        // One byte more than the message's layout: a surplus is refused just as a shortage is.
        std::vector<uint8_t> m = {22};
        PushS32(m, 7);
        m.push_back(0);
        cases.push_back({"22 one byte long", m});
    }
    // Each message has to count as one bad frame exactly, neither passed over nor counted twice.
    for (const sCase& c : cases)
        EXPECT_EQ(BadFramesOnReceiving(c.message), 1) << c.name;
}
}

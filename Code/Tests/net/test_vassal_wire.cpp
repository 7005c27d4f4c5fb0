// The host's notifications of vassals, knights, mercenaries, agreements,
// combat news and game and scenario ends: their layouts and bounds, which of
// them wait for the game start, and a client's state following the host's.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NetLoopback.h"
#include "../ServerReset.h"
#include "battle/cServerBattle.h"
#include "client/cClientGame.h"
#include "core/ByteStream.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "net/NetWireGame.h"
#include "net/NetWireVassal.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "resource/cAgentInfo.h"
#include "resource/cMercenary.h"
#include "resource/cMercenarySystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace vassal_wire_test
{
using namespace net_test;

// Checks the host's notifications in three steps: as plain rows of fields, as frames leaving a
// host, and as changes on a connected client. The row tests need no connection, while the host
// tests read raw frames from the far end of a socket pair. The client tests run both machines in
// one process and put their own vassal, mercenary, battle or agreement system behind the game's
// global pointer, where the client's handlers find it. Messages on one connection arrive in order,
// so many tests send a last recognisable message and take its effect as proof that the earlier
// ones were handled.
constexpr int32_t kHouseA = 0, kHouseB = 1;

// The IDs and lengths of the messages a connection's peer reads.
std::vector<std::pair<int32_t, size_t>> Received(cNetSession& session, sockets::Handle peer)
{
    // What the session has queued must be pushed out before the peer's socket is read.
    session.FlushAll();
    const std::vector<uint8_t> bytes = ReadAll(peer, 0.2);
    std::vector<std::pair<int32_t, size_t>> out;
    // A frame starts with a four-byte length, and the id is the byte after it. The loop needs five
    // bytes to read both, so a shorter rest ends it.
    for (size_t at = 0; at + 5 <= bytes.size();)
    {
        const uint32_t length = GetLE32(bytes.data() + at);
        // The length counts one byte more than the message: a 5-byte message comes with length 6
        // and takes 10 bytes on the wire. Hence length - 1 here and length + 4 for the step to the
        // next frame.
        out.emplace_back(bytes[at + 4], size_t(length - 1));
        at += length + 4;
    }
    return out;
}

TEST(VassalWire, RowsRoundTripWithSignedFieldsAndTheirLengths)
{
    // Each row holds an id, its full length with the id byte, and the field values as 32-bit
    // integers. Many rows have a -1 or another negative number in a field narrower than that,
    // which must come back with its sign: a byte of 0xFF as -1 and not 255. Coordinates travel as
    // the bits of a float; 0x41280000 is 10.5.
    struct
    {
        uint8_t id;
        int32_t length;
        std::vector<int32_t> values;
    } cases[] = {
        {MsgAddCompanyToBattle, 70, {1, 6, 3, 40, 2, 12, -1, 77, 499, 1, 2, 3, 4, 5, -6, 55, -1, 0}},
        {MsgVassalCreated, 30, {900, 1, 2, -1, 30, 20, 3, 41, 5, 7}},
        {MsgVassalAssignedToPlayer, 6, {15, 900}},
        {MsgRemovedFromParcel, 3, {499}},
        {MsgUnlinkVassalFromParcel, 4, {0, 1}},
        {MsgVassalMovedFromPlayerToPlayer, 7, {900, -1, 3}},
        {MsgVassalMovedToUnassignedPool, 6, {900, 2}},
        {MsgVassalMovedFromCapturedToVoid, 5, {-5}},
        {MsgVassalKilled, 7, {900, 2, -1}},
        {MsgMercenaryCreateVassal, 29, {4, 900, 5, 2, 3, 17, -30, 30}},
        {MsgMercenaryMovedToParcel, 11, {4, 42, 1500}},
        {MsgMercenaryDestroyed, 6, {4, 1}},
        {MsgVassalLeaving, 6, {1, 900}},
        {MsgVassalAvailable, 6, {1, 900}},
        {MsgRemoveKnightsFromRansomUI, 5, {900}},
        {MsgKnightExecuted, 7, {1, -1, 900}},
        {MsgKnightReturnedHome, 7, {-1, 2, 900}},
        {MsgReplaceRetainer, 22, {1, 10, 3, 900, -1, 8}},
        {MsgAgentReport, 18, {1, 6, 2, 100, -200}},
        {MsgAgreementRefused, 7, {1, 2, 4}},
        {MsgRemoveAgreement, 5, {12}},
        {MsgAgreementNews, 26, {1, 3, 2, 0, -1, 12, 5000, 4000, 250}},
        {MsgRansomDialog, 5, {9}},
        {MsgGameCallback53, 2, {3}},
        {MsgSelectMercenaryTarget, 8, {4, 1, -2}},
        {MsgCombatNews, 8, {1, 3, 2}},
        {MsgRegionVassals, 5, {12, 1, -1}},
        {MsgCombatMarked, 5, {3}},
        {MsgCastleUnderAttack, 23, {3, 1, 0x41280000, -7, 0, -1}},
        {MsgLeaveCombatView, 5, {3}},
        {MsgReleaseCapturedVassal, 6, {2, 900}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.id));
        EXPECT_EQ(RowLength(c.id), c.length);
        // Larger than the longest row, 70 bytes, so the reader that is given one byte too many
        // further down still stays inside the buffer.
        uint8_t m[80] = {};
        ASSERT_EQ(WriteRow(c.id, c.values.data(), int32_t(c.values.size()), m), c.length);
        EXPECT_EQ(m[0], c.id);
        cByteReader in(m + 1, size_t(c.length - 1));
        int32_t back[kWireMaxRowFields] = {};
        ASSERT_TRUE(ReadRow(c.id, in, back));
        // Only as many fields are compared as the case has; the rest of the array belongs to
        // longer rows.
        EXPECT_EQ(std::vector<int32_t>(back, back + c.values.size()), c.values);
        // One byte short and one byte long are both refused.
        cByteReader shorter(m + 1, size_t(c.length - 2));
        EXPECT_FALSE(ReadRow(c.id, shorter, back));
        // The payload is length - 1 bytes, so length bytes are one too many. The row must be
        // refused although all its fields could be read.
        cByteReader longer(m + 1, size_t(c.length));
        EXPECT_FALSE(ReadRow(c.id, longer, back));
    }
    // An id that has no row in the table gives length 0.
    EXPECT_EQ(RowLength(MsgRemoveArmy), 0);
}

TEST(VassalWire, BadHousesParcelsAndCountsAreRefused)
{
    struct sCase
    {
        const char* name;
        std::vector<uint8_t> message;
    };
    std::vector<sCase> cases;
    {
        std::vector<uint8_t> m = {MsgVassalAssignedToPlayer, 16};
        PushS32(m, 900);
        cases.push_back({"39 naming house 16", m});
    }
    {
        // The house is a signed byte, so 0xFF arrives as -1. A vassal cannot be assigned to no
        // house, so this is refused just like a number that is too high.
        std::vector<uint8_t> m = {MsgVassalAssignedToPlayer, 0xFF};
        PushS32(m, 900);
        cases.push_back({"39 naming house -1", m});
    }
    cases.push_back({"40 naming parcel 500", {MsgRemovedFromParcel, 0xF4, 0x01}});
    cases.push_back({"41 naming parcel -1", {MsgUnlinkVassalFromParcel, 0xFF, 0xFF, 0}});
    {
        std::vector<uint8_t> m = {MsgMercenaryMovedToParcel};
        // 1 + 4 + 2 + 4 = 11 bytes is the right length for this row, which leaves parcel 500 as
        // the only fault.
        PushS32(m, 4), m.push_back(0xF4), m.push_back(0x01), PushS32(m, 0);
        cases.push_back({"52 naming parcel 500", m});
    }
    {
        std::vector<uint8_t> m = {MsgVassalMovedFromPlayerToPlayer};
        PushS32(m, 900), m.push_back(1), m.push_back(16);
        cases.push_back({"42 to house 16", m});
    }
    {
        std::vector<uint8_t> m = {MsgAgreementNews, 200};
        m.resize(26);
        cases.push_back({"102 for house 200", m});
    }
    // The row is two bytes long with its id, so the third byte makes it too long.
    cases.push_back({"127 two bytes of player", {MsgGameCallback53, 1, 0}});
    {
        std::vector<uint8_t> m = {MsgAddCompanyToBattle, 0};
        // The fifth of these numbers stands where the round-trip test has 12 men. The zeros added
        // below bring the message to its proper 70 bytes, so the count of men is what gets it
        // refused.
        for (int32_t v : {6, 3, -1, 2, 201})   // 201 men
            PushS32(m, v);
        m.resize(70);
        cases.push_back({"37 with 201 men", m});
    }
    {
        std::vector<uint8_t> m = {MsgPostBattleInfo};
        // The message has a fixed 173 bytes with room for 40 entries, whatever the count says. The
        // count therefore needs a bound of its own, since the length cannot show that 41 is too
        // many.
        PushS32(m, 1), PushS32(m, 41);   // 41 entries in a record of 40
        m.resize(173);
        cases.push_back({"118 with 41 entries", m});
    }
    {
        std::vector<uint8_t> m = {MsgPostBattleInfo};
        PushS32(m, 1), PushS32(m, 2);
        m.resize(172);
        cases.push_back({"118 one byte short", m});
    }
    {
        std::vector<uint8_t> m = {MsgGameEnd, 16};
        PushS32(m, 0);
        m.resize(91);
        cases.push_back({"125 for house 16", m});
    }
    {
        std::vector<uint8_t> m = {MsgPlayerDefeated};
        PushS32(m, 0), m.push_back(1);
        // The id, a 32-bit number and the house take 6 bytes and the house summary 85, in all 91.
        // At 90 the summary lacks its last byte.
        m.resize(90);
        cases.push_back({"126 without its whole summary", m});
    }
    for (const sCase& c : cases)
        EXPECT_EQ(BadFramesOnReceiving(c.message), 1) << c.name;
}

// A host whose one client connection is the a side of a loopback pair.
class HostNotifies : public ::testing::Test
{
public:
    // The session gets the a side of the pair and the tests read the b side as raw bytes, so no
    // client has to be run. The local player is house A, which makes house B the remote one that
    // most of the notifications are addressed to.
    void SetUp() override
    {
        ResetServerGameWithHouses(3);
        session.m_pClock = Now;
        session.m_iMaxPlayers = 20;
        session.AddClientConnection(new NetConnection(&session, pair.TakeA()));
        gGame.m_User.SetPlayerID(kHouseA);
    }
    void TearDown() override { ResetServerGameWithHouses(); }
    TcpPair pair;
    cNetSession session;
    // Declared after the session it points to, so it is destroyed before it.
    cMessageSystemMultiplayerServer host{&session};
};

TEST_F(HostNotifies, KindsAAndBWaitForTheStartKindCGoesAtOnceAtItsLength)
{
    using Host = cMessageSystemMultiplayerServer;
    const int32_t entries[3] = {5, 12, 0};
    const float at[3] = {10.5f, 12.0f, 0.0f};
    // bAtOnce marks the notifications that go out even before all players are ready. The cases
    // without a letter in their name wait for the start in the same way as those marked A and B.
    struct
    {
        const char* name;
        std::function<void(Host&)> notify;
        int32_t id;
        size_t length;
        bool bAtOnce;
    } cases[] = {
        {"vassal created (B)", [](Host& h) { h.GameServerMessageVassalCreated(900, 1, 2, -1, 30, 20, 3, 4, 5, 6); },
         38, 30, false},
        {"vassal to the capture pool (B)", [](Host& h) { h.GameServerMessageVassalMovedToCapturePool(900, 1); }, 50,
         6, false},
        {"unhired mercenary destroyed (B)", [](Host& h) { h.GameServerMessageMercenaryUnhiredDestroyed(4); }, 54, 6,
         false},
        {"mercenary target (B)", [](Host& h) { h.GameServerMessageSelectMercenaryTarget(4, 1, 7); }, 148, 8, false},
        {"vassal leaving (A)", [](Host& h) { h.GameServerMessageVassalLeaving(kHouseB, 900); }, 59, 6, false},
        {"knight executed (A)", [](Host& h) { h.GameServerMessageKnightExecuted(kHouseB, 2, 900); }, 64, 7, false},
        {"agent report (A)", [](Host& h) { h.GameServerMessageAgentReport(kHouseB, 6, 2, 1, 2); }, 69, 18, false},
        {"region vassals (A)", [](Host& h) { h.GameServerMessageRegionVassals(12, kHouseB, 1); }, 150, 5, false},
        {"captive released", [](Host& h) { h.GameServerMessageReleaseCapturedVassal(900, kHouseB); }, 152, 6, false},
        {"post-battle information", [&](Host& h) { h.GameServerMessagePostBattleInfo(kHouseB, entries, 3, -1); },
         118, 173, false},
        {"ransom dialog", [](Host& h) { h.GameServerMessageRansomDialog(kHouseB, 9); }, 119, 5, false},
        {"agreement refused (C)", [](Host& h) { h.GameServerMessageAgreementRefused(kHouseB, 2, 3); }, 98, 7, true},
        {"agreement removed (C)", [](Host& h) { h.GameServerMessageRemoveAgreement(12); }, 99, 5, true},
        {"agreement news (C)", [](Host& h) { h.GameServerMessageAgreementNews(kHouseB, 1, 2, 1, 2, 12, 3, 4, 5); },
         102, 26, true},
        {"agreement created (C)", [](Host& h) { h.GameServerMessageCreateAgreement(12, 1, 1, 2, 5, 6, 7, 8, 0); }, 97,
         26, true},
        {"combat news (C)", [](Host& h) { h.GameServerMessageCombatNews(kHouseB, 3, 2); }, 149, 8, true},
        {"combat marked (C)", [](Host& h) { h.GameServerMessageCombatMarked(3); }, 151, 5, true},
        {"castle under attack (A)", [&](Host& h) { h.GameServerMessageCastleUnderAttack(1, 3, at, 12); }, 33, 23,
         false},
        {"combat view left (C)", [](Host& h) { h.GameServerMessageLeaveCombatView(3); }, 36, 5, true},
        {"house defeated (C)", [](Host& h) { h.GameServerMessagePlayerDefeated(kHouseB, 4); }, 126, 91, true},
        {"game end (C)", [](Host& h) { h.GameServerMessageGameEnd(kHouseB, 4); }, 125, 91, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case is sent twice, first before the start and then after it. The flag has to be
        // reset here because the previous case left it at 1.
        host.m_bAllReady = 0;
        c.notify(host);
        const auto before = Received(session, pair.b);
        if (c.bAtOnce)
            EXPECT_EQ(before, (std::vector<std::pair<int32_t, size_t>>{{c.id, c.length}}));
        else
            EXPECT_TRUE(before.empty());
        host.m_bAllReady = 1;
        c.notify(host);
        // Exactly one message is expected for the waiting kinds too. A notification made before
        // the start is thus dropped and not kept for later, or two would arrive here.
        EXPECT_EQ(Received(session, pair.b), (std::vector<std::pair<int32_t, size_t>>{{c.id, c.length}}));
    }
}

// A host and one client of house A on the loopback, all in the game.
class ClientFollows : public ::testing::Test
{
public:
    void SetUp() override
    {
        ResetServerGameWithHouses(3);
        m_pClient = m_Game.Join();
        ASSERT_NE(m_pClient, nullptr);
        ASSERT_NE(m_Game.m_Server.m_pClientConnections, nullptr);
        // Ties the connection to house A, so that what the host addresses to that house goes to
        // this client.
        m_Game.m_Server.m_pClientConnections->m_iPlayerID = kHouseA;
        m_Game.m_pServer->m_bAllReady = 1;
        // Host and client each have a ready flag of their own, and both are set so that the tests
        // run as if the game had started.
        m_pClient->messages->m_bAllReady = 1;
        m_Saved = g_BattleScenarioResults;
    }
    void TearDown() override
    {
        // The scenario results are a global that these tests overwrite, so the copy taken in SetUp
        // is put back.
        g_BattleScenarioResults = m_Saved;
        m_Game.m_Clients.clear();
        m_Game.m_pServer.reset();
        ResetServerGameWithHouses();
    }
    cMessageSystemMultiplayerServer& Host() { return *m_Game.m_pServer; }

    HostedGame m_Game;
    HostedGame::Client* m_pClient = nullptr;
    cBattleScenarioResults m_Saved;
};

TEST_F(ClientFollows, TheEndOfScenarioStoreTakesTheRecordsAndOnlyTheEndMarksThemReceived)
{
    // The host's results: three houses; the store then emptied, as a client's
    // own would be, before the messages arrive.
    cBattleScenarioResults& store = g_BattleScenarioResults;
    // Each number tells its record and its place: statistic 8 of record 2 is 208. A mixed-up
    // record or an offset in the statistics would show.
    const auto fill = [&store] {
        store.m_iCount = 3;
        for (int32_t i = 0; i < 3; ++i)
        {
            store.m_Records[i].m_iPlayerIndex = i;
            for (int32_t s = 0; s < 9; ++s)
                store.m_Records[i].m_Stats[s] = 100 * i + s;
        }
        store.m_iWinner = 2;
    };
    // The winner is set to -1 so that an untouched winner can be told from the 2 that fill() puts
    // in.
    const auto empty = [&store] {
        store = cBattleScenarioResults{};
        store.m_iWinner = -1;
    };
    struct
    {
        const char* name;
        uint8_t id;
        bool bReceived;
        int32_t winner;
    } cases[] = {{"154 during the battle", MsgScenarioRecords, false, -1}, {"129 at its end", MsgScenarioEnd, true, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fill();
        // The results are encoded during this call, which is why the store can be emptied on the
        // next line although the client has not read anything yet. Both sides use the same store,
        // so without that step the wait would end at once.
        SendScenarioResults(m_Game.m_Server, c.id);
        empty();
        ASSERT_TRUE(m_Game.PumpUntil([&] { return store.m_iCount == 3; }));
        // Both messages bring the records, but only 129 also sets the pending mark and the winner.
        // After 154 the winner is still the -1 from empty().
        EXPECT_EQ(store.m_bResultsPending, c.bReceived);
        EXPECT_EQ(store.m_iWinner, c.winner);
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(store.m_Records[i].m_iPlayerIndex, i);
            EXPECT_EQ(store.m_Records[i].m_Stats[8], 100 * i + 8);
        }
    }
    // No records: the store is emptied, the result still marked.
    store = cBattleScenarioResults{};
    store.m_iWinner = 1;
    SendScenarioResults(m_Game.m_Server, MsgScenarioEnd);
    // A stale count of 5 shows whether a message without records really clears the store. The wait
    // has to be on the pending mark, since no record will arrive to wait for.
    store.m_iCount = 5, store.m_iWinner = -1;
    ASSERT_TRUE(m_Game.PumpUntil([&] { return store.m_bResultsPending; }));
    EXPECT_EQ(store.m_iCount, 0);
    EXPECT_EQ(store.m_iWinner, 1);
}

TEST_F(ClientFollows, ADefeatedHousesSummaryReachesTheClientAndMarksItOut)
{
    cPlayer& house = *gGame.GetPlayer(kHouseB);
    // The host's figures for the house.
    uint8_t record[kWireHouseSummaryBytes] = {};
    // Builds the summary by hand in wire order: treasury 4 bytes, conqueror 1, statistics 0 and 1
    // two each, statistics 2 to 9 four each, end time 8, nine battle statistics four each. That is
    // 4 + 1 + 4 + 32 + 8 + 36 = 85 bytes.
    cWireWriter w(record);
    w.S32(1234), w.U8(2), w.U16(7), w.U16(8);
    for (int32_t s = 2; s <= 9; ++s)
        w.S32(10 * s);
    const double end = 321.5;
    uint64_t bits;
    // The end time travels as the bits of a double, low half first. memcpy takes the bits without
    // converting the value.
    std::memcpy(&bits, &end, 8);
    w.U32(uint32_t(bits)), w.U32(uint32_t(bits >> 32));
    for (int32_t s = 0; s < 9; ++s)
        w.S32(1000 + s);
    ASSERT_TRUE(house.ClientApplyStatus(record, sizeof record));
    uint8_t written[kWireHouseSummaryBytes];
    // Writing the house out again must give the same bytes, which shows that WriteHouseSummary and
    // ClientApplyStatus agree on the layout before the network is involved.
    WriteHouseSummary(house, written);
    EXPECT_EQ(std::vector<uint8_t>(written, written + sizeof written), std::vector<uint8_t>(record, record + sizeof record));

    Host().GameServerMessagePlayerDefeated(kHouseB, 4);
    // The client's own copy, before the message: all zero and in the game.
    const uint8_t zero[kWireHouseSummaryBytes] = {};
    // The house is shared by both sides, so it is wiped after sending. The figures found after the
    // wait can then only come from the message.
    house.ClientApplyStatus(zero, sizeof zero);
    ASSERT_TRUE(house.IsInGame());
    ASSERT_TRUE(m_Game.PumpUntil([&] { return !house.IsInGame(); }));
    EXPECT_EQ(house.GetTreasury(), 1234);
    EXPECT_EQ(house.GetConqueredBy(), 2);
    EXPECT_EQ(house.GetStatistic(1), 8);
    EXPECT_EQ(house.GetStatistic(9), 90);
    EXPECT_DOUBLE_EQ(house.GetEndTime(), 321.5);
    EXPECT_EQ(house.GetBattleStat(8), 1008);
}

TEST_F(ClientFollows, TheClientsVassalSystemFollowsTheHostsNotifications)
{
    cVassalSystem vassals;
    cVassalSystem* saved = g_pVassalSystem;
    // The client's handlers reach the vassals through this global pointer. The local system stands
    // in for the game's until the end of the test.
    g_pVassalSystem = &vassals;
    Host().GameServerMessageVassalCreated(900, 0, 2, -1, 30, 20, -1, 0, 0, 7);
    ASSERT_TRUE(m_Game.PumpUntil([&] { return vassals.FindVassal(900) != nullptr; }));
    const cVassal* v = vassals.FindVassal(900);
    EXPECT_EQ(v->m_iPowerLevel, 2);
    EXPECT_EQ(v->m_iFullMen, 30);
    EXPECT_EQ(v->m_iBaseMen, 20);
    EXPECT_EQ(v->m_uPortrait, 7);
    // Its ID again, or a naming house not in the game: refused, the vassal kept.
    Host().GameServerMessageVassalCreated(900, 0, 3, -1, 40, 20, -1, 0, 0, 7);
    // This vassal names house 5 for its naming house, but the game has only houses 0 to 2.
    Host().GameServerMessageVassalCreated(902, 0, 3, -1, 40, 20, 5, 0, 0, 7);
    Host().GameServerMessageVassalCreated(903, 0, 3, -1, 40, 20, -1, 0, 0, 7);
    // Vassal 903 is valid and was sent last. Once he is there, the two messages before him have
    // been handled, so the checks below can rely on their refusal.
    ASSERT_TRUE(m_Game.PumpUntil([&] { return vassals.FindVassal(903) != nullptr; }));
    EXPECT_EQ(vassals.FindVassal(900), v);
    EXPECT_EQ(v->m_iPowerLevel, 2);
    EXPECT_EQ(vassals.FindVassal(902), nullptr);
    // Vassals 900 and 903. A second 900 or an accepted 902 would make it three.
    EXPECT_EQ(vassals.GetInGameList().size(), 2u);
    // A mercenary's vassal under a known ID is refused the same way.
    cMercenarySystem mercenaries;
    cMercenarySystem* savedMercenaries = std::exchange(g_pMercenarySystem, &mercenaries);
    Host().GameServerMessageMercenaryCreateVassal(4, 900, VASSAL_MERCENARY_CAPTAIN, 0, 1, -1, 30, 30);
    // Mercenary 5 with the unused vassal ID 904 is the valid one that ends the wait. Mercenary 4
    // came before him, so his absence means that he was refused and not that he is late.
    Host().GameServerMessageMercenaryCreateVassal(5, 904, VASSAL_MERCENARY_CAPTAIN, 0, 1, -1, 30, 30);
    ASSERT_TRUE(m_Game.PumpUntil([&] { return mercenaries.FindMercenaryByID(5) != nullptr; }));
    EXPECT_EQ(mercenaries.FindMercenaryByID(4), nullptr);
    EXPECT_EQ(vassals.FindVassal(900), v);
    g_pMercenarySystem = savedMercenaries;
    // To the homeless pool and out of it to a house.
    Host().GameServerMessageVassalMovedToHomelessPool(900, -1);
    ASSERT_TRUE(m_Game.PumpUntil([&] { return !vassals.GetHomelessPool().empty(); }));
    EXPECT_EQ(vassals.GetHomelessPool().front()->m_iVassalID, 900);
    Host().GameServerMessageVassalMovedFromHomelessToPlayer(900, kHouseB);
    ASSERT_TRUE(m_Game.PumpUntil([&] { return vassals.GetHomelessPool().empty(); }));
    // A notification for a vassal the client does not know changes nothing.
    Host().GameServerMessageVassalMovedToHomelessPool(901, -1);
    // Nothing is expected to change, so there is no condition to wait for; a fixed number of
    // rounds gives the message time to arrive.
    m_Game.Pump(6);
    EXPECT_TRUE(vassals.GetHomelessPool().empty());
    // A well-formed notification that does not fit the client's state is ignored without counting
    // as a bad frame.
    EXPECT_EQ(m_pClient->session.m_iBadFramesSeen, 0);
    g_pVassalSystem = saved;
}

TEST_F(ClientFollows, ACombatsMarkAndAnAgreementsEndReachTheClient)
{
    cServerResourceBattleSystem battles;
    cAgreementSystem agreements;
    cServerResourceBattleSystem* savedBattles = std::exchange(g_pResourceBattleSystem, &battles);
    cAgreementSystem* savedAgreements = std::exchange(g_pAgreementSystem, &agreements);
    const float at[3] = {10.0f, 12.0f, 0.0f};
    cServerResourceBattleObject* combat = battles.CreateAndAddCombat(0, 3, at, -1);
    ASSERT_NE(combat, nullptr);
    // A reference into the combat's own record, so the checks below see changes made by the host's
    // call as well as by the client's handler.
    uint32_t& flags = combat->GetBattleData().m_uFlags;
    agreements.ClientCreateAgreement(12, 1, kHouseA, kHouseB, 100.0f, -1, 0, 0);
    ASSERT_NE(agreements.GetAgreement(12), nullptr);

    // The host marks its combat; the copy this client keeps starts unmarked.
    Host().GameServerMessageCombatMarked(3);
    EXPECT_NE(flags & 0x200u, 0u);
    // The host's call has already set the bit in the shared record. Clearing it leaves the
    // client's handling of the message as the one thing that can set it again.
    flags &= ~0x200u;
    // A mark for a combat the client lacks changes nothing.
    Host().GameServerMessageCombatMarked(4);
    // Sent last to serve as the marker: when agreement 12 is gone, both combat marks have been
    // handled, and the flag can be checked without a wait of its own.
    Host().GameServerMessageRemoveAgreement(12);
    ASSERT_TRUE(m_Game.PumpUntil([&] { return agreements.GetAgreement(12) == nullptr; }));
    EXPECT_NE(flags & 0x200u, 0u);
    EXPECT_EQ(m_pClient->session.m_iBadFramesSeen, 0);
    g_pResourceBattleSystem = savedBattles;
    g_pAgreementSystem = savedAgreements;
}

TEST_F(ClientFollows, AHostsNewCombatIsMadeOnTheClientWithItsIDAndPlace)
{
    cServerResourceBattleSystem battles;
    cClientGame clientGame;
    cServerResourceBattleSystem* savedBattles = std::exchange(g_pResourceBattleSystem, &battles);
    cClientGame* savedClientGame = std::exchange(g_pClientGame, &clientGame);
    const float at[3] = {10.5f, -12.25f, 3.0f};

    Host().GameServerMessageCastleUnderAttack(1, 7, at, -1);
    // The system starts without combats, so number 7 can appear only through the message. It must
    // keep the host's number, because later messages name the combat by it.
    ASSERT_TRUE(m_Game.PumpUntil([&] { return battles.GetCombat(7) != nullptr; }));
    const cServerResourceBattleData* combat = battles.GetCombat(7);
    EXPECT_EQ(combat->m_iKind, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(combat->GetPosition()[i], at[i]);
    // Told again (the AI's later notice), the client keeps its one combat; a
    // place that is not a number makes none.
    Host().GameServerMessageCastleUnderAttack(1, 7, at, -1);
    const float nowhere[3] = {std::nanf(""), 0.0f, 0.0f};
    Host().GameServerMessageCastleUnderAttack(1, 8, nowhere, -1);
    // The condition is never true, so this pumps until the time is up. The two messages are
    // expected to do nothing, and there is no event that would show their arrival.
    m_Game.PumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(battles.GetCombatCount(), 1);
    EXPECT_EQ(m_pClient->session.m_iBadFramesSeen, 0);
    g_pClientGame = savedClientGame;
    g_pResourceBattleSystem = savedBattles;
}

// A client's own vassal and mercenary systems for a test, the game's
// restored after it.
struct ClientMercenaries
{
    cVassalSystem vassals;
    cMercenarySystem mercenaries;
    // Members are initialised in the order they are declared, so both systems exist before the
    // globals are pointed at them.
    cVassalSystem* savedVassals = std::exchange(g_pVassalSystem, &vassals);
    cMercenarySystem* savedMercenaries = std::exchange(g_pMercenarySystem, &mercenaries);
    // The destructor's body runs before the members are destroyed, so the globals point back to
    // the game's systems while the local ones still exist. This also covers a test that an ASSERT
    // leaves early.
    ~ClientMercenaries()
    {
        g_pMercenarySystem = savedMercenaries;
        g_pVassalSystem = savedVassals;
    }
};

TEST_F(ClientFollows, AHiredAgentsTargetReachesTheClientsMercenary)
{
    ClientMercenaries systems;
    cMercenarySystem& mercenaries = systems.mercenaries;
    struct
    {
        const char* name;
        int32_t mercenary, type, subType, target;
        // The type of record the client must hold for the mercenary once the target has arrived.
        // The captain is not an agent and the thief is used up at once, so neither keeps one.
        int32_t recordType;   // -1: he keeps no record
    } cases[] = {
        {"captain", 10, VASSAL_MERCENARY_CAPTAIN, 0, 3, -1},
        {"thief, used up on the host", 11, VASSAL_AGENT, cAgentInfo::THIEF, 1, -1},
        {"spy on a region", 12, VASSAL_AGENT, cAgentInfo::SPY, 4, cAgentInfo::SPY},
        {"fair maiden at an army", 13, VASSAL_AGENT, cAgentInfo::FAIR_MAIDEN, 300, cAgentInfo::FAIR_MAIDEN},
        {"peasants at a parcel", 14, VASSAL_AGENT, cAgentInfo::DISILLUSIONED_PEASANTRY, 42,
         cAgentInfo::DISILLUSIONED_PEASANTRY},
    };
    // Each vassal's ID is 900 plus that of his mercenary, so mercenary 12 has vassal 912. The
    // record is checked against this sum further down.
    for (const auto& c : cases)
        Host().GameServerMessageMercenaryCreateVassal(c.mercenary, 900 + c.mercenary, c.type, c.subType, 1, -1, 10, 10);
    ASSERT_TRUE(m_Game.PumpUntil([&] { return mercenaries.FindMercenaryByID(14) != nullptr; }));
    // One the client does not know first; the last case's record ends the wait.
    Host().GameServerMessageSelectMercenaryTarget(99, kHouseA, 5);
    for (const auto& c : cases)
        Host().GameServerMessageSelectMercenaryTarget(c.mercenary, kHouseA, c.target);
    // Mercenary 14 is last in the table and does keep a record. When he has it, the targets sent
    // before his have been handled, including those that leave none.
    ASSERT_TRUE(m_Game.PumpUntil([&] { return mercenaries.FindMercenaryByID(14)->m_pAgent != nullptr; }));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const cAgentInfo* record = mercenaries.FindMercenaryByID(c.mercenary)->m_pAgent.get();
        if (c.recordType == -1)
        {
            EXPECT_EQ(record, nullptr);
            continue;
        }
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetType(), c.recordType);
        EXPECT_EQ(record->m_iPlayer, kHouseA);
        EXPECT_EQ(record->m_iVassalID, 900 + c.mercenary);
        // The work begins when the target arrives, so the time left is still the full working
        // time.
        EXPECT_EQ(record->m_iTimeLeft, cAgentInfo::WorkTicks());
        // A spy's target is a member of another class than that of the other started agents, so
        // the expected type decides the cast.
        const int32_t target = c.recordType == cAgentInfo::SPY ? static_cast<const cSpyInfo*>(record)->m_iTarget
                                                                : static_cast<const cStartedAgentInfo*>(record)->m_iTarget;
        EXPECT_EQ(target, c.target);
    }
    EXPECT_EQ(m_pClient->session.m_iBadFramesSeen, 0);
}

TEST_F(ClientFollows, AMercenarysVassalGoneFromTheClientLeavesNoHouseOrPoolHoldingIt)
{
    // The host may have moved a mercenary's vassal into a court or a pool of
    // the client's before it destroys the mercenary: nothing keeps the vassal.
    ClientMercenaries systems;
    cVassalSystem& vassals = systems.vassals;
    cMercenarySystem& mercenaries = systems.mercenaries;
    struct
    {
        const char* name;
        std::function<void(cMessageSystemMultiplayerServer&)> move;
        bool bHired;
    } cases[] = {
        {"into house B's court, hired",
         [](cMessageSystemMultiplayerServer& h) { h.GameServerMessageVassalMovedFromPlayerToPlayer(920, kHouseA, kHouseB); },
         true},
        {"into the capture pool, hired",
         [](cMessageSystemMultiplayerServer& h) { h.GameServerMessageVassalMovedToCapturePool(920, kHouseA); }, true},
        {"into the homeless pool, for hire",
         [](cMessageSystemMultiplayerServer& h) { h.GameServerMessageVassalMovedToHomelessPool(920, -1); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases use mercenary 20 and vassal 920 again. A case can succeed only if the one
        // before it left no trace of either ID on the client.
        Host().GameServerMessageMercenaryCreateVassal(20, 920, VASSAL_MERCENARY_CAPTAIN, 0, 1, -1, 10, 10);
        if (c.bHired)
            Host().GameServerMessageMercenaryHiredByPlayer(20, kHouseA);
        c.move(Host());
        // Hired and unhired mercenaries are destroyed by different messages, and both must also
        // remove the vassal from wherever he was moved.
        if (c.bHired)
            Host().GameServerMessageMercenaryHiredDestroyed(20);
        else
            Host().GameServerMessageMercenaryUnhiredDestroyed(20);
        ASSERT_TRUE(m_Game.PumpUntil(
            [&] { return vassals.FindVassal(920) == nullptr && !mercenaries.FindMercenaryByID(20); }));
        // The lists are read again: the court's, the pools'.
        Host().GameServerMessageVassalMovedFromPlayerToPlayer(921, kHouseB, kHouseA);
        // Vassal 921 does not exist. The two messages move nothing but make the client search the
        // lists, where an entry left over for the destroyed 920 would be read.
        Host().GameServerMessageVassalMovedFromCapturedToVoid(921);
        m_Game.Pump(6);
        EXPECT_TRUE(gGame.GetPlayer(kHouseB)->m_UnassignedVassals.empty());
        EXPECT_TRUE(vassals.GetCapturedPool().empty());
        EXPECT_TRUE(vassals.GetHomelessPool().empty());
    }
    EXPECT_EQ(m_pClient->session.m_iBadFramesSeen, 0);
}

TEST_F(ClientFollows, AnAgreementsNewsWithTicksFarApartGivesTheLocalHouseItsSecondsLeft)
{
    // The wire's expiry and creation ticks may lie further apart than a
    // 32-bit difference holds.
    const int32_t savedLocal = std::exchange(gGame.m_User.m_iPlayerID, kHouseA);
    // The value -1 marks the keyword as not yet set. The news sets it to 3, which ends the wait
    // below.
    SetKeywordValue(5, -1);
    // From -2000000000 to 2000000000 are 4000000000 ticks, more than the 2147483647 a signed
    // 32-bit number can hold. A 32-bit subtraction would wrap to -294967296 and give a negative
    // time.
    Host().GameServerMessageAgreementNews(kHouseA, 0, 0, kHouseA, kHouseB, 3, 2000000000, -2000000000, 0);
    ASSERT_TRUE(m_Game.PumpUntil([] { return GetKeywordValue(5) == 3; }));
    // The ticks are turned into seconds as a double; adding 0.5 before the cast rounds to the
    // nearest whole second.
    EXPECT_EQ(GetKeywordValue(0), int32_t(4e9 * gGame.m_Clock.m_dSecondsPerTick + 0.5));
    gGame.m_User.m_iPlayerID = savedLocal;
}
}

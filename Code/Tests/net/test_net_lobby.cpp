// The wire's session and staging-room messages, the local-network discovery
// and the join handshake: message sizes, the game-info packet and its
// checks, the list of found games, the join check and its answer, unique
// slot names, the sender's own slot and free heraldry colours.
#include <gtest/gtest.h>

#include <set>

#include "NetLoopback.h"
#include "shell/util_Game.h"

using namespace net_test;

namespace
{
// The message a sending operation writes on the connection (its frame stripped).
template <class Send>
std::vector<uint8_t> Sent(Send send)
{
    // The operation writes into a real connection, FlushAll pushes the queued bytes out, and the
    // peer's end reads them back, so the tests see exactly what goes over the wire.
    PeeredSession s;
    send(s.session, &s.Connection());
    s.session.FlushAll();
    std::vector<uint8_t> frame = ReadAll(s.Peer());
    // A frame is a 4-byte length, the message and the trailer 0x45. Fewer than 5 bytes cannot hold
    // the length and trailer, so an empty message is returned for the caller to detect.
    if (frame.size() < 5)
        return {};
    // The length counts the message and its trailer but not itself: a 9-byte message gives a
    // length of 10 in a frame of 14 bytes.
    EXPECT_EQ(GetLE32(frame.data()), frame.size() - 4);
    EXPECT_EQ(frame.back(), 0x45);
    return std::vector<uint8_t>(frame.begin() + 4, frame.end() - 1);
}

// Builds the record the packet tests send. The maximum of 3 and the version 0x01020003 are the
// values they expect back after parsing, so change them together.
MultiplayerGameInfo Game(const char16_t* name, const char16_t* host, const char16_t* scenario)
{
    MultiplayerGameInfo info;
    CopyGameInfoText(info.m_szGameName, name);
    CopyGameInfoText(info.m_szPlayerName, host);
    CopyGameInfoText(info.m_szScenario, scenario);
    info.m_iMaxPlayers = 3;
    info.m_iGameVersion = 0x01020003;
    return info;
}
}

TEST(NetWire, MessageSizes)
{
    // The castle list has 9 bytes of ID, origin and count, then for each record 8 bytes and the
    // name with its zero at 2 bytes a character. "Keep" takes 8 + 10 = 18 and the empty name 8 + 2
    // = 10, 37 bytes in all.
    const std::vector<NetCastleRecord> none, two = {{5, u"Keep"}, {6, u""}};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> message;
        // The size includes the ID byte but not the frame. Text costs 2 bytes a character: "Hail"
        // lifts a chat from 15 to 23, and "Alda" with its zero lifts a slot name from 9 to 19.
        size_t size;
        uint8_t id;
    } cases[] = {
        {"an empty chat text", Sent([](cNetSession& s, NetConnection* c) { s.SendChat(c, 0, 0, -1, u""); }), 15, MsgChat},
        {"a chat of 4", Sent([](cNetSession& s, NetConnection* c) { s.SendChat(c, 0, 0, -1, u"Hail"); }), 23, MsgChat},
        {"a cleared slot name", Sent([](cNetSession& s, NetConnection* c) { s.SendSlotName(c, 3, nullptr); }), 9, MsgSlotName},
        {"a slot name of 4", Sent([](cNetSession& s, NetConnection* c) { s.SendSlotName(c, 3, u"Alda"); }), 19, MsgSlotName},
        {"a castle list of none", Sent([&](cNetSession& s, NetConnection* c) { s.SendCastleList(c, 0, none); }), 9, MsgCastleList},
        {"a castle list of two", Sent([&](cNetSession& s, NetConnection* c) { s.SendCastleList(c, -1, two); }), 9 + 18 + 10, MsgCastleList},
        {"a join request", Sent([](cNetSession& s, NetConnection* c) { s.SendJoinRequest(c, u"rose", 7); }), 126, MsgJoinRequest},
        {"a ready flag", Sent([](cNetSession& s, NetConnection* c) { s.SendPlayerReady(c, -1, true); }), 6, MsgPlayerReady},
        {"the allowed tick", Sent([](cNetSession& s, NetConnection* c) { s.SendAllowedTick(c, 109); }), 5, MsgAllowedTick},
        {"a slot colour", Sent([](cNetSession& s, NetConnection* c) { s.SendSlotValue(c, MsgSlotColor, 2, 9); }), 9, MsgSlotColor},
        {"the start ready", Sent([](cNetSession& s, NetConnection* c) { s.SendStartReady(c, 3); }), 2, MsgStartReady},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.message.size(), c.size) << c.name;
        // This must stop the test, because the next line reads the first byte and the join request
        // below is read at fixed offsets.
        ASSERT_FALSE(c.message.empty()) << c.name;
        EXPECT_EQ(c.message[0], c.id) << c.name;
    }
    // The join request: 73 zero bytes, the password in 24 characters, the version.
    const std::vector<uint8_t> join = cases[6].message;
    // The message is taken by its place in the table, so a case added before it shifts the index.
    // The password begins at 1 + 73 = 74, its fourth character lies at 74 + 6 = 80 and its zero at
    // 82; after 48 bytes of password the version lies at 122.
    EXPECT_EQ(join[74], 'r');
    EXPECT_EQ(join[80], 'e');
    EXPECT_EQ(join[82], 0);
    EXPECT_EQ(GetLE32(join.data() + 122), 7u);
}

TEST(NetWire, CastleListsAreCheckedAgainstTheMessage)
{
    const std::vector<NetCastleRecord> two = {{5, u"Keep"}, {6, u"Tower"}};
    const std::vector<uint8_t> good = Sent([&](cNetSession& s, NetConnection* c) { s.SendCastleList(c, -1, two); });
    int32_t origin;
    std::vector<NetCastleRecord> out;
    // Offsets used below: the origin is at 1, the count at 5, the first record's value at 9, its
    // name length at 13 and its text at 17. "Keep" fills 17 to 24, so its closing zero starts at
    // 25.
    ASSERT_TRUE(ReadCastleList(cNetMessage{good.data(), int32_t(good.size()), nullptr}, origin, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(origin, -1);
    EXPECT_EQ(out[1].m_Name, u"Tower");
    EXPECT_EQ(out[1].m_iValue, 6);
    // One record whose byte count agrees with its claimed length of 260 and whose zero is in
    // place, because the buffer starts zeroed. Only the length itself is left as a reason to
    // refuse it.
    std::vector<uint8_t> longName(9 + 8 + 2 * 261, 0);
    longName[0] = MsgCastleList;
    PutLE32(longName.data() + 5, 1);
    PutLE32(longName.data() + 13, 260);
    for (int i = 0; i < 260; ++i)
        longName[size_t(17 + 2 * i)] = 'x';
    // Apart from the long name, each case copies the good message and breaks one thing, so a
    // failure points to one check. The huge count would overflow 32-bit arithmetic if multiplied
    // by a record size, and the added byte shows that the records must end exactly where the
    // message does.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> message;
    } bad[] = {
        {"a count beyond the records", [&] { auto m = good; PutLE32(m.data() + 5, 3); return m; }()},
        {"a huge count", [&] { auto m = good; PutLE32(m.data() + 5, 0x7FFFFFFF); return m; }()},
        {"a negative name length", [&] { auto m = good; PutLE32(m.data() + 13, uint32_t(-2)); return m; }()},
        {"a name without its zero", [&] { auto m = good; m[25] = 'x'; return m; }()},
        {"a name of 260 characters", longName},
        {"a byte beyond the records", [&] { auto m = good; m.push_back(0); return m; }()},
    };
    for (const Case& c : bad)
        EXPECT_FALSE(ReadCastleList(cNetMessage{c.message.data(), int32_t(c.message.size()), nullptr}, origin, out))
            << c.name;
}

TEST(NetDiscovery, ThePacketIs54BytesAndTwiceItsTexts)
{
    const struct
    {
        const char16_t *name, *host, *scenario;
    } cases[] = {{u"", u"", u""}, {u"Feud", u"Alda", u"Vael"}, {u"A long game name", u"Berengar", u"Vael"}};
    for (const auto& c : cases)
    {
        const MultiplayerGameInfo info = Game(c.name, c.host, c.scenario);
        const std::vector<uint8_t> packet = cNetSession::BuildGameInfo(info, 2, 0, -1);
        // N1 is the length of the game name, a star and the host name, sent as one text. For Feud,
        // Alda and Vael it is 4 + 1 + 4 = 9, so the packet has 54 + 2 * (9 + 4) = 80 bytes.
        const size_t n1 = std::u16string(c.name).size() + 1 + std::u16string(c.host).size();
        EXPECT_EQ(packet.size(), 54 + 2 * (n1 + std::u16string(c.scenario).size()));
        NetGameInfoFields fields;
        // With true the buffer must end in the trailer byte, as a discovery packet does. The join
        // answer is parsed with false, since its trailer belongs to the frame and is cut off
        // first.
        ASSERT_TRUE(cNetSession::ParseGameInfo(packet.data(), int32_t(packet.size()), true, fields));
        EXPECT_EQ(fields.m_GameName, c.name);
        EXPECT_EQ(fields.m_HostName, c.host);
        EXPECT_EQ(fields.m_Scenario, c.scenario);
        EXPECT_EQ(fields.m_iMaxPlayers, 3);
        EXPECT_EQ(fields.m_iNumPlayers, 2);
        // A slot of -1 has to survive as a signed number, because it is also the answer given to a
        // refused joiner.
        EXPECT_EQ(fields.m_iSlot, -1);
        EXPECT_EQ(fields.m_iGameVersion, 0x01020003);
    }
}

TEST(NetDiscovery, AStarInTheGameTextSplitsOffTheHostName)
{
    const MultiplayerGameInfo info = Game(u"Feud*of*Kings", u"Alda", u"Vael");
    // The star is also the separator between the game and host names, so the packet carries
    // "Feud*of*Kings*Alda". Parsing cuts at the first star and gives everything after it to the
    // host name; the packet itself is still accepted.
    const std::vector<uint8_t> packet = cNetSession::BuildGameInfo(info, 1, 0, -1);
    NetGameInfoFields fields;
    ASSERT_TRUE(cNetSession::ParseGameInfo(packet.data(), int32_t(packet.size()), true, fields));
    EXPECT_EQ(fields.m_GameName, u"Feud");
    EXPECT_EQ(fields.m_HostName, u"of*Kings*Alda");
}

TEST(NetDiscovery, MalformedPacketsAreRefused)
{
    const std::vector<uint8_t> good = cNetSession::BuildGameInfo(Game(u"Feud", u"Alda", u"Vael"), 1, 0, -1);
    // Applies one change to a copy of the good packet, so the cases cannot affect each other.
    const auto with = [&](auto change) {
        std::vector<uint8_t> p = good;
        change(p);
        return p;
    };
    const struct
    {
        const char* name;
        // N1 lies at offset 1 and is 9 in the good packet. Setting it to 8 keeps it within the
        // packet but no longer matches the texts that follow, so a range check alone would not be
        // enough.
        std::vector<uint8_t> packet;
    } cases[] = {
        {"another ID", with([](auto& p) { p[0] = 0x76; })},
        {"no trailer", with([](auto& p) { p.pop_back(); })},
        {"a wrong trailer", with([](auto& p) { p.back() = 0x44; })},
        {"a byte too many", with([](auto& p) { p.push_back(0x45); })},
        {"N1 beyond the packet", with([](auto& p) { PutLE32(p.data() + 1, 2000); })},
        {"N1 negative", with([](auto& p) { PutLE32(p.data() + 1, uint32_t(-1)); })},
        {"N1 one short", with([](auto& p) { PutLE32(p.data() + 1, 8); })},
        {"cut in the scenario", with([](auto& p) { p.resize(30); })},
        {"empty", {}},
    };
    for (const auto& c : cases)
    {
        NetGameInfoFields fields;
        EXPECT_FALSE(cNetSession::ParseGameInfo(c.packet.data(), int32_t(c.packet.size()), true, fields)) << c.name;
    }
    // The fields' sizes: game and host names of 259, a password of 23 characters.
    MultiplayerGameInfo longest = Game(u"", u"", u"");
    for (int i = 0; i < 259; ++i)
        longest.m_szGameName[i] = longest.m_szPlayerName[i] = longest.m_szScenario[i] = u'x';
    // Here N1 is 259 + 1 + 259 = 519, the largest accepted. This packet must pass, or the refusal
    // of the longer one below would prove nothing about the limit.
    const std::vector<uint8_t> p = cNetSession::BuildGameInfo(longest, 1, 0, -1);
    NetGameInfoFields fields;
    EXPECT_TRUE(cNetSession::ParseGameInfo(p.data(), int32_t(p.size()), true, fields));
    std::vector<uint8_t> tooLong = p;
    PutLE32(tooLong.data() + 1, 519 + 1);   // one more name character in place of the star
    // Offset 5 is where the texts begin, after the ID and N1. The game name grows to 260
    // characters while N1 and the packet size still agree, so only the size of the name's field
    // can cause the refusal.
    tooLong.insert(tooLong.begin() + 5, {'x', 0});
    EXPECT_FALSE(cNetSession::ParseGameInfo(tooLong.data(), int32_t(tooLong.size()), true, fields));
}

TEST(NetDiscovery, AHostsAnnouncementReachesEverySearcherOnTheMachine)
{
    TestFrontEnd frontEnd;
    CopyGameInfoText(frontEnd.m_pGameInfo->m_szGameName, u"Feud");
    CopyGameInfoText(frontEnd.m_pGameInfo->m_szPlayerName, u"Alda");
    CopyGameInfoText(frontEnd.m_pGameInfo->m_szScenario, u"Vael");
    frontEnd.m_pGameInfo->m_iMaxPlayers = 3;
    NetSettings settings;
    // The host and both searchers share this port, so two sockets on one machine must be able to
    // listen on it together. The target is the loopback network's broadcast address, which keeps
    // the packets on this machine.
    settings.m_uDiscoveryPort = FreePort(true);
    std::strcpy(settings.m_szDiscoveryTarget, "127.255.255.255");
    cNetSession host, searcherA, searcherB;
    for (cNetSession* s : {&host, &searcherA, &searcherB})
    {
        s->m_Settings = settings;
        s->m_pClock = Now;
    }
    cMessageSystemMultiplayerServer server(&host);
    cMessageSystemMultiplayerClient clientA(&searcherA), clientB(&searcherB);
    ASSERT_TRUE(clientA.StartDiscovery());
    ASSERT_TRUE(clientB.StartDiscovery());
    // Announcements are timed by the session's clock, which the test sets by hand, while the waits
    // for packets run in real time. Starting at 2000 sends nothing yet; the first packet goes out
    // at 2001.
    g_tNow = 2000;
    ASSERT_TRUE(server.StartDiscovery());
    server.PollDiscovery();
    EXPECT_FALSE(test_time::WaitUntil([&] { return clientA.PollDiscovery(); }, 0.2));
    g_tNow = 2001;   // the first announcement goes out within the first second
    server.PollDiscovery();
    for (cMessageSystemMultiplayerClient* c : {&clientA, &clientB})
        ASSERT_TRUE(test_time::WaitUntil([&] { return c->PollDiscovery(); }, 3.0));
    // Both clients report to the one front end. Games are told apart by host address, so the same
    // announcement heard twice must end in a single row. Filtering by name keeps the check
    // independent of other rows.
    std::vector<std::u16string> found;
    for (const cLanInterface::GameRow& row : frontEnd.m_Rows)
        if (std::u16string(row.m_pInfo->m_szGameName) == u"Feud")
            found.push_back(row.m_Players);
    ASSERT_EQ(found.size(), 1u) << "both searchers heard the host at one address";
    const auto row = std::find_if(frontEnd.m_Rows.begin(), frontEnd.m_Rows.end(),
                                  [](const auto& r) { return std::u16string(r.m_pInfo->m_szGameName) == u"Feud"; });
    EXPECT_EQ(std::u16string(row->m_pInfo->m_szHostAddress), u"127.0.0.1");
    EXPECT_EQ(std::u16string(row->m_pInfo->m_szCreatorName), u"Alda");
    EXPECT_EQ(row->m_pInfo->m_iNumPlayers, 1);
    EXPECT_EQ(row->m_pInfo->m_iMaxPlayers, 3);
    // The next announcement: not within 2 s, then every 3 s.
    const auto heard = [&](time_t t) {
        // Sets the clock, gives the host one chance to announce and reports whether searcher A
        // hears it. The times must rise from call to call, since each announcement restarts the
        // interval.
        g_tNow = t;
        server.PollDiscovery();
        return test_time::WaitUntil([&] { return clientA.PollDiscovery(); }, 0.2);
    };
    // The last announcement was at 2001: 2002 and 2003 are too early, and 2004 is 3 seconds on.
    // Counting restarts there, so 2006 is silent and 2007 is heard.
    EXPECT_FALSE(heard(2002));
    EXPECT_FALSE(heard(2003));
    EXPECT_TRUE(heard(2004));
    EXPECT_FALSE(heard(2006));
    EXPECT_TRUE(heard(2007));
}

TEST(NetDiscovery, TheGameListKeepsARowUntilItsHostIsSilentFor10Seconds)
{
    TestFrontEnd frontEnd;
    const auto announce = [&](const char16_t* address, const char16_t* scenario, int32_t players) {
        auto p = new MultiplayerGameInfo(Game(u"Feud", u"Alda", scenario));
        CopyGameInfoText(p->m_szHostAddress, address);
        p->m_iNumPlayers = players;
        // The record is handed over by raw pointer and the list takes charge of it; the caller
        // must not delete it or use it afterwards.
        frontEnd.AddOrUpdateGame(p);
    };
    g_tNow = 100;
    announce(u"10.0.0.1", u"Vael", 1);
    announce(u"10.0.0.2", u"Vael", 1);
    ASSERT_EQ(frontEnd.m_Rows.size(), 2u);
    const MultiplayerGameInfo* pFirst = frontEnd.m_Rows[0].m_pInfo.get();
    g_tNow = 104;
    announce(u"10.0.0.1", u"Vael", 2);
    // Pointer identity is the point here: a new player count is written into the existing record,
    // so anything holding that record stays valid. A changed scenario instead puts a new record in
    // the same row.
    EXPECT_EQ(frontEnd.m_Rows[0].m_pInfo.get(), pFirst) << "only the count changed: the record stays";
    EXPECT_EQ(frontEnd.m_Rows[0].m_pInfo->m_iNumPlayers, 2);
    g_tNow = 106;
    announce(u"10.0.0.2", u"Eastmarch", 1);
    EXPECT_EQ(std::u16string(frontEnd.m_Rows[1].m_pInfo->m_szScenario), u"Eastmarch") << "replaced in its place";
    frontEnd.m_iSelectedRow = 0;
    // The first host was last heard at 104 and the second at 106. At 113 the first has been silent
    // for 9 seconds and stays; at 115 it is past 10 and goes, while the second, at 9, stays.
    for (time_t t : {109, 113, 115})
    {
        g_tNow = t;
        frontEnd.RefreshGameList();
        EXPECT_EQ(frontEnd.m_Rows.size(), t < 114 ? 2u : 1u) << "at " << t;
    }
    // Exactly 10 seconds of silence is already enough to drop a row.
    g_tNow = 116;   // 10 s after 10.0.0.2's last announcement
    frontEnd.RefreshGameList();
    EXPECT_TRUE(frontEnd.m_Rows.empty());
    EXPECT_EQ(frontEnd.m_iSelectedRow, -1) << "the selected game went with its row";
}

TEST(NetHandshake, TheJoinCheck)
{
    TestFrontEnd frontEnd;
    const int32_t version = int32_t(gGame.m_uVersionWord);
    const struct
    {
        const char16_t *game, *request;
        int32_t version;
        // The reason is a set of bits: 2 for a different version, 4 for a wrong password, 6 for
        // both. A game without a password accepts whatever the joiner typed, and the comparison
        // respects case.
        uint16_t reason;
    } cases[] = {
        {u"", u"anything", version, 0},
        {u"", u"", version, 0},
        {u"rose", u"rose", version, 0},
        {u"rose", u"Rose", version, 4},
        {u"rose", u"", version, 4},
        {u"", u"", version + 1, 2},
        {u"rose", u"thorn", version ^ 0x10000, 6},
    };
    for (const auto& c : cases)
    {
        CopyGameInfoText(frontEnd.m_pGameInfo->m_szPassword, c.game);
        // Each case needs a new connection, because a refusal marks it dead.
        PeeredSession s;
        EXPECT_EQ(s.session.CheckJoinRequest(&s.Connection(), c.request, c.version), c.reason);
        EXPECT_EQ(bool(s.Connection().m_bDead), c.reason != 0) << "a refused joiner is closed";
        // Slot 0 is the host's, so the first accepted joiner gets slot 1; a refused one holds
        // none.
        EXPECT_EQ(s.Connection().m_iSlot, c.reason ? -1 : 1);
        // The answer must still go out on a connection already marked dead, or the joiner would
        // never learn why it was refused.
        s.session.FlushAll();
        const std::vector<uint8_t> frame = ReadAll(s.Peer());
        NetGameInfoFields fields;
        ASSERT_GT(frame.size(), 5u);
        // Skipping the 4-byte length and dropping the trailer as well takes 5 bytes off the
        // frame's size.
        ASSERT_TRUE(cNetSession::ParseGameInfo(frame.data() + 4, int32_t(frame.size()) - 5, false, fields));
        EXPECT_EQ(fields.m_uReason, c.reason);
        EXPECT_EQ(fields.m_iSlot, c.reason ? -1 : 1);
        EXPECT_TRUE(fields.m_Password.empty()) << "the answer never carries the password";
        // One refusal text is shown even if both bits are set: for reason 6 the version is named,
        // since it is tested before the password.
        const char16_t* refusal = cMultiplayerInterface::CheckJoinRefusal(c.reason);
        EXPECT_EQ(std::u16string(refusal ? refusal : u"-"),
                  c.reason & 2 ? u"T_MismatchGameVersion" : c.reason & 4 ? u"T_PEERJoinResultBadPassword" : u"-");
    }
}

TEST(NetHandshake, ALocalNetworkJoinOverTheLoopback)
{
    TestFrontEnd frontEnd;
    CopyGameInfoText(frontEnd.m_pGameInfo->m_szGameName, u"Feud");
    CopyGameInfoText(frontEnd.m_pGameInfo->m_szScenario, u"Vael");
    HostedGame game;
    game.m_Server.m_iMaxPlayers = 3;
    game.m_pServer->SetLocalPlayerName(u"Alda");
    HostedGame::Client* pB = game.Join();
    ASSERT_NE(pB, nullptr);
    // The network side only notes the answer as pending. ProcessScreenChanges later passes it to
    // the front end, so m_bJoinAnswered is checked after that call and not before.
    EXPECT_TRUE(game.PumpUntil([&] { return pB->messages->m_bPendingGameSettings != 0; }));
    EXPECT_EQ(pB->messages->m_sGameSettingsValue, 0);
    EXPECT_EQ(g_iLocalNetSlot, 1);
    pB->messages->ProcessScreenChanges();
    EXPECT_TRUE(frontEnd.m_bJoinAnswered);
    EXPECT_EQ(frontEnd.m_uJoinAnswer, 0);
    pB->messages->SetLocalPlayerName(u"alda");
    pB->messages->SetLocalPlayerReady(true);
    // Waits on the client's own copy of the slot, which shows that the host processed the flag and
    // sent it back. The name was sent before the flag on the same ordered connection, so it has
    // arrived too.
    EXPECT_TRUE(game.PumpUntil([&] { return pB->session.m_aSlots[1].m_bReady != 0; }));
    for (cNetSession* s : {&game.m_Server, &pB->session})
    {
        ASSERT_TRUE(s->m_aSlots[0].HasName() && s->m_aSlots[1].HasName());
        EXPECT_EQ(std::u16string(s->m_aSlots[0].GetName()), u"Alda");
        EXPECT_EQ(std::u16string(s->m_aSlots[1].GetName()), u"alda0");
        EXPECT_TRUE(s->m_aSlots[1].m_bReady);
    }
    // The houses chosen, the launch, and the synchronous start.
    game.m_pServer->ChooseSetupPosition(0);
    pB->messages->ChooseSetupPosition(0);   // taken: ignored
    pB->messages->ChooseSetupPosition(3);
    EXPECT_TRUE(game.PumpUntil([&] { return pB->session.m_aSlots[1].m_iPlayerID == 3; }));
    EXPECT_EQ(pB->session.m_aSlots[0].m_iPlayerID, 0);
    game.m_pServer->StartGameForAll();
    pB->messages->ChooseSetupPosition(5);   // after the launch: ignored
    EXPECT_TRUE(game.PumpUntil([&] { return pB->messages->m_bPendingStartGame != 0; }));
    pB->messages->BeginWaitForAllReady();
    // Both ends run on one thread and each waits for the other, so they are polled in turn. The
    // flags hold the first success, and the short-circuiting || then keeps WaitForAllReady from
    // being called again on the end that has finished.
    bool bServerDone = false, bClientDone = false;
    EXPECT_TRUE(test_time::WaitUntil(
        [&] {
            bServerDone = bServerDone || game.m_pServer->WaitForAllReady();
            bClientDone = bClientDone || pB->messages->WaitForAllReady();
            return bServerDone && bClientDone;
        },
        5.0, std::chrono::milliseconds(2)));
    // The launch carries the slot's house over to the connection. It is 3, so neither the taken
    // house 0 nor the late choice of 5 had any effect.
    EXPECT_EQ(game.m_Server.m_pClientConnections->m_iPlayerID, 3);
    EXPECT_EQ(pB->session.m_iGamePlayerCount, 2);
    EXPECT_EQ(gGame.m_User.m_iPlayerID, 3) << "the client plays the house of its slot";
    EXPECT_EQ(game.m_Server.m_aSlots[1].m_iPlayerID, 3);
    // The client leaves: its slot is cleared on both sides of the game.
    game.m_Clients.clear();
    EXPECT_TRUE(game.PumpUntil([&] { return game.m_Server.m_iConnectionCount == 0; }));
    EXPECT_FALSE(game.m_Server.m_aSlots[1].HasName());
}

TEST(NetHandshake, NamesAreMadeUniqueIgnoringCase)
{
    // One session serves all the cases, so their order matters: each name is judged against those
    // given before it.
    cNetSession session;
    cMessageSystemMultiplayerServer server(&session);
    const struct
    {
        int32_t slot;
        // A taken name gets a digit, counting from 0 until it is free. "ALDA" in slot 3 meets
        // "Alda" and then "alda0" in slot 2, so it becomes "ALDA1". "alda0" in slot 7 is taken as
        // well and becomes "alda00".
        const char16_t *asked, *given;
    } cases[] = {{1, u"Alda", u"Alda"}, {2, u"alda", u"alda0"}, {3, u"ALDA", u"ALDA1"}, {4, u"Hugh", u"Hugh"},
                 {5, u"hugh", u"hugh0"}, {6, u"HUGH", u"HUGH1"}, {7, u"alda0", u"alda00"},
                 // a player naming himself again keeps his name
                 {1, u"Alda", u"Alda"}, {5, u"hugh0", u"hugh0"}};
    for (const auto& c : cases)
    {
        server.ProcessPlayerName(c.asked, c.slot);
        ASSERT_TRUE(session.m_aSlots[c.slot].HasName());
        EXPECT_EQ(std::u16string(session.m_aSlots[c.slot].GetName()), c.given);
    }
}

// A client speaks only for its own slot: 122 with slot -1 or a stranger's
// slot sets the sender's; a joiner without a slot sets none.
TEST(NetHandshake, ASlotMessageSetsTheSendersOwnSlot)
{
    TestFrontEnd frontEnd;
    HostedGame game;
    game.m_Server.m_iMaxPlayers = 4;
    game.m_pServer->SetLocalPlayerName(u"Alda");
    HostedGame::Client* pB = game.Join();
    HostedGame::Client* pC = game.Join();
    ASSERT_TRUE(pB && pC);
    game.Pump();
    // B was accepted first (connection 1); the two joiners hold slots 1 and 2.
    int32_t slotB = -1;
    // Which joiner gets which slot is not assumed: B's is looked up by connection number. The two
    // slots add up to 3, which gives C's.
    for (NetConnection* p = game.m_Server.m_pClientConnections; p; p = p->m_pNext)
        if (p->m_iNumber == 1)
            slotB = p->m_iSlot;
    ASSERT_TRUE(slotB == 1 || slotB == 2);
    const int32_t slotC = 3 - slotB;
    // The claims are no slot, the host's, the other joiner's and one nobody uses; all four must
    // end in the sender's own slot.
    for (int32_t claimed : {-1, 0, slotC, 19})
    {
        game.m_Server.m_aSlots[slotB].m_bReady = 0;
        game.m_Server.m_aSlots[slotC].m_bReady = 0;
        game.m_Server.m_aSlots[0].m_bReady = 1;
        // Sends through the session directly, since SetLocalPlayerReady gives no way to choose the
        // claimed slot.
        pB->session.SendPlayerReady(pB->session.m_pServerConnection, claimed, true);
        EXPECT_TRUE(game.PumpUntil([&] { return pC->session.m_aSlots[slotB].m_bReady != 0; }))
            << "the others hear of it; claimed " << claimed;
        EXPECT_TRUE(game.m_Server.m_aSlots[slotB].m_bReady) << "claimed slot " << claimed;
        EXPECT_FALSE(game.m_Server.m_aSlots[slotC].m_bReady) << "claimed slot " << claimed;
        EXPECT_TRUE(game.m_Server.m_aSlots[0].m_bReady) << "claimed slot " << claimed;
        // The host's flags are reset by plain assignment, which sends nothing, so C's copy has to
        // be cleared by hand. Otherwise the next round's wait would succeed at once on the old
        // value.
        pC->session.m_aSlots[slotB].m_bReady = 0;
    }
}

TEST(NetHandshake, TwoClientsPressingNextColourNeverShareOne)
{
    cNetSession session;
    cMessageSystemMultiplayerServer server(&session);
    for (int32_t slot : {0, 1, 2})
        server.ProcessPlayerName(slot == 0 ? u"Alda" : slot == 1 ? u"Hugh" : u"Odo", slot);
    std::set<int32_t> seen;
    for (int32_t i = 0; i < 100; ++i)
    {
        // Slots 1 and 2 press in turn, and presses 3, 10, 17 and so on go backwards, so the two
        // choices meet from both directions.
        const int32_t slot = 1 + i % 2;
        if (i % 7 == 3)
            server.ServerProcessPrevColor(slot);
        else
            server.ServerProcessNextColor(slot);
        const int32_t a = session.m_aSlots[1].m_iHeraldryColor, b = session.m_aSlots[2].m_iHeraldryColor;
        // A negative colour means none chosen yet. After the first press slot 2 may still have
        // none, so the two are compared only once both hold a colour.
        if (a >= 0 && b >= 0)
        {
            EXPECT_NE(a, b) << "press " << i;
        }
        EXPECT_GE(session.m_aSlots[slot].m_iHeraldryColor, 0);
        EXPECT_LT(session.m_aSlots[slot].m_iHeraldryColor, 40);
        seen.insert(session.m_aSlots[slot].m_iHeraldryColor);
    }
    // Colours run from 0 to 39. The two slots press 50 times each, so seeing more than 30 values
    // shows that skipping the other's colour does not trap the choice in a small range.
    EXPECT_GT(seen.size(), 30u) << "the choice goes round all 40";
    server.ServerProcessNextPortrait(1);
    server.ServerProcessPrevTrim(1);
    // No earlier step here moved the portrait or the trim: the first step forward lands on
    // portrait 0 and the first step back on trim 1.
    EXPECT_EQ(session.m_aSlots[1].m_iPortrait, 0);
    EXPECT_EQ(session.m_aSlots[1].m_iTrim, 1);
}

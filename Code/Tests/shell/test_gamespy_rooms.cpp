// The online front end's rooms: nickname retries, join results, the checks
// of a host's keys, the game list's messages, the version key; and against a
// Prosody server of the test's own on loopback: the group rooms listed, a
// taken nickname retried, a host's keys in the game list and their change,
// a private message in the chat, and a join by the host's address.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "ShellFixture.h"
#include "net/NetLoopback.h"
#include "net/cGamespyInterface.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "net/cOnlineSettings.h"
#include "platform/ProsodyServer.h"
#include "platform/online/XmppConnection.h"
#include "shell/CommandLine.h"
#include "shell/FrontEndItems.h"
#include "shell/NobleProfiles.h"
#include "shell/ShellDialogs.h"

using platform::online::cXmppConnection;
using platform::online::RoomKeys;
using platform::online::XmppEvent;

namespace
{
cGamespyInterface& Online() { return GetGamespyInterface(); }

// The server is shared by the whole suite, while the front end is one object for the whole
// process. So each test makes its own accounts and starts from an interface that SetUp has logged
// out and emptied. A test that changes other global state, such as the game info or the network
// settings, puts it back itself.
class GamespyRooms : public ShellTest
{
protected:
    static void SetUpTestSuite() { s_pServer = new cProsodyServer(); }
    static void TearDownTestSuite()
    {
        delete s_pServer;
        s_pServer = nullptr;
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        // The interface outlives each test, so a login, a presence connection or listed games left
        // behind would show up in the next one. TearDown logs out and drops the presence again, so
        // a test that stops early at a failed assertion is covered as well.
        Online().Logout();
        Online().m_hPresence.reset();
        Online().m_GameList.clear();
        // The list counts as changed from the start. A test that wants to see whether a message
        // touches the list must clear this flag first, as the listing test does.
        Online().m_bGameListChanged = true;
        for (const char16_t* p : {u"Gamespy_GroupRoomSelection", u"Gamespy_Title_Room"})
            AddDialog(p);
        for (const char16_t* p : {u"Gamespy_GroupRoomSelection_RoomList", u"Gamespy_Title_Room_RoomList",
                                  u"Gamespy_Title_Room_Players"})
            AddDialog(p, DLG_KIND_LISTBOX);
        AddDialog(u"Gamespy_Title_Room_Chat", DLG_KIND_TEXTBOX);
        AddButton(u"Gamespy_GroupRoomSelection_Join");
    }
    void TearDown() override
    {
        Online().Logout();
        Online().m_hPresence.reset();
        // LogInFrontEnd and some tests point this at the shared interface. The command line test
        // expects null after a start without online switches, so the pointer must not carry over.
        g_pMultiplayerInterface = nullptr;
        // Tests put a host's or a client's message system into the game. The single player one
        // goes back here, since the kind of message system decides whether the peer reports a
        // game.
        gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
        cOnlineSettings::Reload();
        ShellTest::TearDown();
    }

    // Tests that need the network ask this first and skip when it is false, so a machine without
    // Prosody shows skipped tests rather than failures. The peer's own rules are tested without
    // it.
    bool ServerUp() const { return s_pServer && s_pServer->Available(); }

    // Settings for a raw connection to the test's server, without TLS. The server pointer is used
    // unchecked, so call this, and with it construct a cOther, only after ServerUp has returned
    // true.
    static platform::online::XmppSettings Plain()
    {
        platform::online::XmppSettings s;
        s.m_iPort = s_pServer->Port();
        s.m_bRequireTLS = false;
        return s;
    }

    // Accounts stay on the shared server between tests, so each needs a fresh name. With process
    // id 41234, a third call with "Brun" gives "Brun1234x3". The count is common to all bases and
    // so does not repeat within a run, and the "x" keeps the two numbers apart: without it, 1 and
    // 23 would read like 12 and 3.
    static std::string Unique(const char* base)
    {
        static int s_Count = 0;
        return std::string(base) + std::to_string(::getpid() % 10000) + "x" + std::to_string(++s_Count);
    }

    // Another player: a raw connection of its own account, its events kept.
    struct cOther
    {
        cOther() : m_Connection(Plain()) {}
        cXmppConnection m_Connection;
        // Events pile up here until JoinOther clears them. Saw therefore answers for everything
        // since the last clear, not just for the latest Pump.
        std::vector<XmppEvent> m_Seen;
        void Pump()
        {
            m_Connection.Process(5);
            for (XmppEvent& e : m_Connection.TakeEvents())
                m_Seen.push_back(std::move(e));
        }
        bool Saw(XmppEvent::eKind kind) const
        {
            for (const XmppEvent& e : m_Seen)
                if (e.m_eKind == kind)
                    return true;
            return false;
        }
    };

    // Services the front end and the others until done holds (true) or 10 s pass.
    static bool PumpUntil(std::initializer_list<cOther*> others, const std::function<bool()>& done)
    {
        // The steady clock keeps the limit at ten seconds even if the system time is changed
        // during the run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until)
        {
            // Both ends run on this one thread, so a connection left out of the list makes no
            // progress while the front end waits for it. Name each player whose action the
            // condition depends on.
            for (cOther* o : others)
                o->Pump();
            Online().Update();
            // The condition is tested after a round of servicing, so at least one round runs even
            // if it already holds. A timeout returns false and leaves it to the caller to fail the
            // test.
            if (done())
                return true;
        }
        return false;
    }

    static bool LogInOther(cOther& o, const std::string& nick)
    {
        // Waiting for either outcome ends a refused login at once instead of after ten seconds;
        // the last term then turns a refusal into false. The password is the one the command line
        // test gives later for accounts made here.
        return o.m_Connection.Start(nick, "oakleaf", true) &&
               PumpUntil({&o}, [&] { return o.Saw(XmppEvent::CONNECTED) || o.Saw(XmppEvent::CONNECT_FAILED); }) &&
               o.Saw(XmppEvent::CONNECTED);
    }

    static bool JoinOther(cOther& o, int32_t group, const std::string& nick, const RoomKeys& keys = {})
    {
        // The old events must go before the join is sent. Otherwise a ROOM_JOINED from an earlier
        // room would end the wait at once, before this join was answered. Messages kept until now
        // are lost with them.
        o.m_Seen.clear();
        o.m_Connection.JoinRoom("group" + std::to_string(group), nick, keys);
        return PumpUntil({&o}, [&] { return o.Saw(XmppEvent::ROOM_JOINED); });
    }

    // The group rooms made once per server: a join of each, then a leave.
    static void MakeRooms()
    {
        static bool s_bMade = false;
        // The flag is set only at the end, and a failed assertion returns from this function
        // before that, so the next test tries again.
        if (s_bMade)
            return;
        cOther maker;
        ASSERT_TRUE(LogInOther(maker, Unique("maker")));
        // The two rooms stand for the two game types the tests check: joining 674 sets m_iGameType
        // to 0, joining 675 sets it to 1.
        for (int32_t group : {674, 675})
        {
            ASSERT_TRUE(JoinOther(maker, group, "maker"));
            maker.m_Connection.LeaveRoom();
            // The leave is awaited before the next join. JoinOther clears the events in between,
            // so the ROOM_LEFT of the first room cannot pass for that of the second.
            PumpUntil({&maker}, [&] { return maker.Saw(XmppEvent::ROOM_LEFT); });
        }
        s_bMade = true;
    }

    // The front end logged in as a new account, its room connection on.
    void LogInFrontEnd(const std::string& nick)
    {
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement. That must happen before the cache is dropped and the settings are reloaded,
        // or the reload could miss these lines.
        std::ofstream(m_Folder / "OnlineSettings.txt")
            << "ServerHost\tlocalhost\r\nServerPort\t" << s_pServer->Port() << "\r\nRequireTLS\t0\r\n";
        cFileSystem::InvalidateCache();
        cOnlineSettings::Reload();
        // This proves that the file was read. Without the check, a login with other settings would
        // fail further on with a less telling message.
        ASSERT_EQ(cOnlineSettings::Get().m_iServerPort, s_pServer->Port());
        g_pMultiplayerInterface = &Online();
        // The steps follow the order of a real login: the peer is created and given its title, the
        // presence connection logs the account in, and only then does the peer connect, with the
        // profile ID the interface holds by that time.
        Online().m_pPeer->Create();
        ASSERT_TRUE(Online().m_pPeer->SetTitle());
        ASSERT_TRUE(Online().ConnectPresence(Utf8ToU16(nick), u"a@b.c", u"oakleaf", true));
        ASSERT_TRUE(Online().m_pPeer->Connect(nick, Online().m_iOwnProfileID));
    }

    // A host's keys as its room presence carries them.
    static RoomKeys HostKeys(const char* mode, const std::string& address = "127.0.0.1")
    {
        char version[16];
        // The version travels as hexadecimal text without a prefix, so 0x10a002f becomes
        // "10a002f". Sixteen bytes are ample for the eight digits of a 32-bit word and the
        // terminator. It is the running game's own version word, which lets the test compare it
        // after the round trip.
        std::snprintf(version, sizeof(version), "%x", gGame.m_uVersionWord);
        // Numbers in the keys are hexadecimal too; the single digits here read the same in both
        // bases. The tests show key 1 as the game's name, 5 as the scenario, 10 as the most
        // players, 11 as the mode, 19 as the password flag, 50 as the speed, 54 as the resources
        // and 56 as the creator.
        return {{1, "Vael"}, {5, "Marches"}, {8, "1"}, {10, "4"}, {11, mode}, {19, "0"}, {50, "2"}, {52, "1"},
                {54, "3"}, {55, version}, {56, "Alda"}, {100, address}, {101, address}};
    }

    static cProsodyServer* s_pServer;
};
cProsodyServer* GamespyRooms::s_pServer = nullptr;
}  // namespace

TEST(GamespyPeer, ATakenNicknameIsRetriedWithTwentyOneSuffixesThenRefused)
{
    cGamespyPeer peer(Online());
    peer.m_Nickname = "Al_da";
    for (int32_t i = 1; i <= 21; ++i)
    {
        // Each refusal hands back the name in use, suffix included. The suffix must be replaced,
        // not added to: "Al_da{1}" becomes "Al_da{2}", not "Al_da{1}{2}". While a retry is left,
        // m_iNickError stays at -1.
        peer.OnNicknameError(0, peer.m_Nickname);
        ASSERT_EQ(peer.m_Nickname, "Al_da{" + std::to_string(i) + "}");
        ASSERT_EQ(peer.m_iNickError, -1);
    }
    // The refusal after "{21}" is the 22nd in all. It sets the error to 0 and leaves the last name
    // as it was.
    peer.OnNicknameError(0, peer.m_Nickname);
    EXPECT_EQ(peer.m_iNickError, 0);
    EXPECT_EQ(peer.m_Nickname, "Al_da{21}");
}

TEST(GamespyPeer, RoomNamesJoinResultsAndVersionNumbers)
{
    const struct
    {
        const char* room;
        int32_t id;
    } rooms[] = {{"group674", 674}, {"group1", 1}, {"group", 0}, {"group67x", 0}, {"lobby", 0}, {"group-5", 0},
                 {"group99999999999", 0}};
    // Only "group" followed by a whole positive number gives an id; anything else gives 0. A
    // number too large for 32 bits also gives 0 instead of wrapping round to some other room.
    for (const auto& r : rooms)
        EXPECT_EQ(cGamespyPeer::GroupIdOf(r.room), r.id) << r.room;
    const struct
    {
        int32_t result;
        const char16_t* key;
    } results[] = {{0, u"T_PEERJoinResultSuccess"}, {4, u"T_PEERJoinResultBadPassword"},
                   {7, u"T_PEERJoinResultNoConnection"}, {8, u"T_JoinResultUnknown"},
                   {9, u"T_PEERJoinResultJoinFailed"}, {-3, u"T_JoinResultUnknown"}};
    // The known codes have a gap: 8 lies between two of them and still gives the text for an
    // unknown result, as a negative code does.
    for (const auto& r : results)
        EXPECT_EQ(std::u16string(cGamespyPeer::JoinResultKey(r.result)), r.key) << r.result;
    const struct
    {
        const char* text;
        int32_t value;
    } versions[] = {{"10a002f", 0x10a002f}, {"  10A002F", 0x10a002f}, {"-1f", -0x1f}, {"+7g9", 7}, {"", 0}};
    // Leading blanks are skipped, a sign is accepted and letters may be in either case. Reading
    // stops at the first character that is no hexadecimal digit, so "+7g9" gives 7, and an empty
    // text gives 0.
    for (const auto& v : versions)
        EXPECT_EQ(cGamespyPeer::ReadHexNumber(v.text), v.value) << v.text;
}

TEST(GamespyPeer, AHostsKeysThatAreUnknownTooLongOrBadlyFormedAreDropped)
{
    const RoomKeys in = {{1, "Vael"},          {5, std::string(260, 'm')}, {8, "zz"},  {10, "4"},
                         {11, "openplaying"},  {55, "10a002f"},            {77, "x"},  {100, "127.0.0.1"},
                         {101, "300.1.2.3"},   {56, std::string(259, 'c')}};
    // Bad entries are dropped one by one and the rest stay. Here 260 characters under key 5 are
    // too long while 259 under key 56 pass, "zz" is no number, 77 is no known key, and 300 does
    // not fit in a part of an address.
    const RoomKeys out = cGamespyPeer::CheckServerKeys(in);
    const RoomKeys expected = {{1, "Vael"}, {10, "4"}, {11, "openplaying"}, {55, "10a002f"},
                               {100, "127.0.0.1"}, {56, std::string(259, 'c')}};
    EXPECT_EQ(out, expected);
}

TEST_F(GamespyRooms, TheListingAddsUpdatesAndRemovesGamesAsTheirModeSays)
{
    cGamespyPeer& peer = *Online().m_pPeer;
    const GamespyServerHandle open = peer.ServerOfNick("open", true), none = peer.ServerOfNick("none", true);
    auto Keys = [&](GamespyServerHandle h, const char* mode) {
        RoomKeys keys = {{1, "Vael"}};
        if (mode)
            keys[11] = mode;
        // Server gives a read-only view, so the cast lets the test set the keys directly, in place
        // of a presence from a room. That is why this test needs no server.
        const_cast<GamespyServer*>(peer.Server(h))->m_Keys = keys;
    };
    auto Listed = [&] {
        std::vector<GamespyServerHandle> l;
        for (const auto& g : Online().m_GameList)
            l.push_back(g.m_hServer);
        return l;
    };
    using V = std::vector<GamespyServerHandle>;
    // The mixed case here and the capitals further down show that the mode is compared without
    // regard to case.
    Keys(open, "OpenPlaying");
    Keys(none, nullptr);
    peer.OnListingMessage(cGamespyPeer::LIST_CLEAR, 0);
    peer.OnListingMessage(cGamespyPeer::LIST_ADD, open);
    peer.OnListingMessage(cGamespyPeer::LIST_ADD, open);
    peer.OnListingMessage(cGamespyPeer::LIST_ADD, none);
    EXPECT_EQ(Listed(), V{open}) << "an add without a mode adds nothing, nor twice";
    // The same keys were refused as an add. An update is laxer: a game without a mode goes in, and
    // only a closed one is taken out.
    peer.OnListingMessage(cGamespyPeer::LIST_UPDATE, none);
    EXPECT_EQ(Listed(), (V{open, none})) << "an update adds it";
    Keys(open, "CLOSEDPLAYING");
    peer.OnListingMessage(cGamespyPeer::LIST_UPDATE, open);
    EXPECT_EQ(Listed(), V{none}) << "a closed game leaves the list";
    peer.OnListingMessage(cGamespyPeer::LIST_REMOVE, none);
    EXPECT_TRUE(Listed().empty());
    Online().m_bGameListChanged = false;
    peer.OnListingMessage(cGamespyPeer::LIST_ADD, open);
    EXPECT_FALSE(Online().m_bGameListChanged) << "a closed game is not added";
}

TEST_F(GamespyRooms, TheGroupRoomsAreListedAndATakenNicknameTakesASuffix)
{
    if (!ServerUp())
        GTEST_SKIP() << "no Prosody server could be started";
    MakeRooms();
    const std::string nick = Unique("Brun");
    LogInFrontEnd(nick);
    cGamespyPeer& peer = *Online().m_pPeer;
    peer.ListGroupRooms();
    FrontEndList rooms(u"Gamespy_GroupRoomSelection_RoomList");
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < rooms.Count(); ++i)
        ids.push_back(rooms.Data(i));
    // The server may name the rooms in any order, so the ids are sorted before they are compared.
    // The data of a row is the group's id.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{674, 675}));
    ASSERT_GT(rooms.Count(), 0);
    EXPECT_NE(U16ToUtf8(rooms.Text(0)).find("  [ "), std::string::npos) << U16ToUtf8(rooms.Text(0));

    // Another account sits in the room with this nickname.
    cOther other;
    ASSERT_TRUE(LogInOther(other, Unique("Cade")));
    // A nickname belongs to the room, not to the account. So another account can hold the front
    // end's name here and force the retry below.
    ASSERT_TRUE(JoinOther(other, 675, nick));
    // The choice counts the members of every room, not only of the room joined.
    peer.ListGroupRooms();
    const auto RowOf = [&](int32_t id) {
        for (int32_t i = 0; i < rooms.Count(); ++i)
            if (rooms.Data(i) == id)
                return U16ToUtf8(rooms.Text(i));
        return std::string();
    };
    EXPECT_NE(RowOf(675).find("  [ 1 /  0 ]"), std::string::npos) << RowOf(675);
    EXPECT_NE(RowOf(674).find("  [ 0 /  0 ]"), std::string::npos) << RowOf(674);
    // JoinGroupRoom returns false on success; that the join worked is shown by InRoom below. The
    // name was taken, so the retry runs inside this call and ends with the suffix "{1}".
    EXPECT_FALSE(peer.JoinGroupRoom(675));
    EXPECT_EQ(peer.m_Nickname, nick + "{1}");
    EXPECT_EQ(Online().m_iGameType, 1);
    EXPECT_TRUE(peer.InRoom(cGamespyPeer::kGroupRoom));
    EXPECT_FALSE(peer.JoinGroupRoom(674));
    EXPECT_EQ(Online().m_iGameType, 0) << "the battle games' room";
}

TEST_F(GamespyRooms, AHostsKeysReachTheGameListAndTheirChangeUpdatesIt)
{
    if (!ServerUp())
        GTEST_SKIP() << "no Prosody server could be started";
    MakeRooms();
    LogInFrontEnd(Unique("Dorn"));
    cGamespyPeer& peer = *Online().m_pPeer;
    ASSERT_FALSE(peer.JoinGroupRoom(675));
    Online().ShowTitleRoom();
    cOther host;
    ASSERT_TRUE(LogInOther(host, Unique("Egil")));
    ASSERT_TRUE(JoinOther(host, 675, "Egil", HostKeys("openplaying")));
    // The keys pass through two stages: first the interface's list of games, then the rows of the
    // list box. Each has its own wait, so a failure shows which stage stopped.
    ASSERT_TRUE(PumpUntil({&host}, [] { return Online().m_GameList.size() == 1; }));
    FrontEndList list(u"Gamespy_Title_Room_RoomList");
    ASSERT_TRUE(PumpUntil({&host}, [&] { return list.Count() == 1; }));
    // The game's name ends the row, so the last four characters are enough, whatever the columns
    // before it hold.
    EXPECT_EQ(U16ToUtf8(list.Text(0)).substr(U16ToUtf8(list.Text(0)).size() - 4), "Vael");
    const GamespyServerHandle h = Online().m_GameList[0].m_hServer;
    EXPECT_EQ(list.Data(0), h);
    MultiplayerGameInfo info;
    // It starts as true so that the check for false further down proves that GetServerInfo wrote
    // it.
    bool bPassword = true;
    ASSERT_TRUE(peer.GetServerInfo(h, &info, &bPassword));
    EXPECT_EQ(std::u16string(info.m_szGameName), u"Vael");
    EXPECT_EQ(std::u16string(info.m_szScenario), u"Marches");
    EXPECT_EQ(std::u16string(info.m_szCreatorName), u"Alda");
    EXPECT_EQ(info.m_iMaxPlayers, 4);
    EXPECT_EQ(info.m_iGameSpeed, 2);
    EXPECT_EQ(info.m_bCustomCastles, 1);
    EXPECT_EQ(info.m_bLockTeams, 0);
    EXPECT_EQ(info.m_iStartingResources, 3);
    EXPECT_FALSE(bPassword);
    EXPECT_EQ(uint32_t(peer.GetServerVersion(h)), gGame.m_uVersionWord);
    EXPECT_EQ(peer.GetServerAddress(h), u"127.0.0.1");

    // A change of its keys: the new name; then playing, and it leaves the list.
    RoomKeys renamed = HostKeys("openplaying");
    renamed[1] = "Vael II";
    // The whole set of keys is sent again, not just the changed one. The handle from before must
    // still find the game, and the row count must stay at 1: a change updates the row and adds no
    // second one.
    host.m_Connection.SetRoomKeys(renamed);
    ASSERT_TRUE(PumpUntil({&host}, [&] { return peer.ServerString(h, 1, "") == "Vael II"; }));
    ASSERT_TRUE(PumpUntil({&host}, [&] { return list.Count() == 1 && U16ToUtf8(list.Text(0)).find("Vael II") != std::string::npos; }));
    host.m_Connection.SetRoomKeys(HostKeys("closedplaying"));
    EXPECT_TRUE(PumpUntil({&host}, [] { return Online().m_GameList.empty(); }));
    EXPECT_TRUE(PumpUntil({&host}, [&] { return list.Count() == 0; }));
}

TEST_F(GamespyRooms, APrivateMessageReachesTheChatAndAServicesOfferDoesNot)
{
    if (!ServerUp())
        GTEST_SKIP() << "no Prosody server could be started";
    MakeRooms();
    const std::string nick = Unique("Finn");
    LogInFrontEnd(nick);
    ASSERT_FALSE(Online().m_pPeer->JoinGroupRoom(675));
    ASSERT_TRUE(OpenGameDialog(u"Gamespy_Title_Room"));
    cOther other;
    ASSERT_TRUE(LogInOther(other, Unique("Gerd")));
    ASSERT_TRUE(JoinOther(other, 675, "Gerd"));
    // The offer goes first on purpose. Messages between the same two players arrive in order, so
    // once "well met" shows, the offer has been handled too, and its absence means it was held
    // back and not just late. The nickname is read from the peer because a retry may have changed
    // it.
    other.m_Connection.SendRoomPrivate(Online().m_pPeer->m_Nickname, "see userroom://elsewhere");
    other.m_Connection.SendRoomPrivate(Online().m_pPeer->m_Nickname, "well met");
    auto Chat = [&] {
        const DlgItem* pChat = FindFrontEndItem(u"Gamespy_Title_Room_Chat");
        return pChat && pChat->GetText() ? U16ToUtf8(pChat->GetText()) : std::string();
    };
    ASSERT_TRUE(PumpUntil({&other}, [&] { return Chat().find("well met") != std::string::npos; })) << Chat();
    EXPECT_NE(Chat().find("Gerd"), std::string::npos) << Chat();
    EXPECT_EQ(Chat().find("userroom://"), std::string::npos) << Chat();

    // A line typed into the title room's entry box goes to the room.
    DlgItem* pEntry = AddDialog(u"Gamespy_Title_Room_Enter_Chat", DLG_KIND_EDITBOX);
    pEntry->SetText(u"to the ford", false, false);
    Online().SendChatEntry();
    const auto Heard = [&] {
        for (const XmppEvent& e : other.m_Seen)
            if (e.m_eKind == XmppEvent::ROOM_MESSAGE && e.m_Text == "to the ford")
                return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil({&other}, Heard));
    EXPECT_TRUE(PumpUntil({&other}, [&] { return Chat().find("to the ford") != std::string::npos; }))
        << "the room's echo shows in the chat: " << Chat();
}

TEST_F(GamespyRooms, JoiningAListedGameReachesTheHostsSession)
{
    if (!ServerUp())
        GTEST_SKIP() << "no Prosody server could be started";
    MakeRooms();
    LogInFrontEnd(Unique("Hild"));
    cGamespyPeer& peer = *Online().m_pPeer;
    ASSERT_FALSE(peer.JoinGroupRoom(674));
    Online().ShowTitleRoom();
    // Nothing selected: no join.
    g_DialogCallQueue.Clear();
    Online().JoinSelectedServer();
    EXPECT_EQ(gGame.m_NetSession.m_pServerConnection, nullptr);

    net_test::HostedGame game;
    ASSERT_NE(game.m_uPort, 0);
    const NetSettings before = gGame.m_NetSession.m_Settings;
    // The port to join comes from this machine's own session settings, so they are pointed at the
    // hosted game. The settings are global; the copy taken above is put back at the end, after the
    // session is shut down.
    gGame.m_NetSession.m_Settings.m_uGamePort = game.m_uPort;
    cOther host;
    ASSERT_TRUE(LogInOther(host, Unique("Ivar")));
    ASSERT_TRUE(JoinOther(host, 674, "Ivar", HostKeys("openplaying")));
    FrontEndList list(u"Gamespy_Title_Room_RoomList");
    ASSERT_TRUE(PumpUntil({&host}, [&] { return list.Count() == 1; }));
    list.Select(0);
    // A handle of 0 means that nothing is selected, the case tried at the start of this test.
    ASSERT_NE(peer.GetSelectedServer(), 0);
    Online().JoinSelectedServer();
    // This is the hosted game's own PumpUntil, not the fixture's. The condition polls the
    // listening side as well, so that it can take the connection; the status it returns is not
    // needed.
    EXPECT_TRUE(game.PumpUntil([&] {
        int32_t status = 0;
        game.m_pServer->PollConnection(status);
        return game.m_Server.m_iConnectionCount == 1;
    }));
    EXPECT_STREQ(peer.m_szHostNick, "Ivar");
    // The host leaves the room: this machine's stay in its game ends.
    host.m_Connection.LeaveRoom();
    EXPECT_TRUE(PumpUntil({&host}, [&] { return peer.m_szHostNick[0] == 0; }));
    gGame.m_NetSession.Shutdown();
    gGame.m_NetSession.m_Settings = before;
    g_DialogCallQueue.Clear();
}

namespace
{
// The peer takes its clock as a plain function pointer, which cannot carry state, so the time, in
// seconds, is kept in a global that the test moves by hand.
int32_t g_tPeerClock = 0;
int32_t PeerClock() { return g_tPeerClock; }
}  // namespace

TEST_F(GamespyRooms, AHostReportsItsGameInTheKeysTableAndItsChangesAfterTenSeconds)
{
    MultiplayerGameInfo& g = *Online().m_pGameInfo;
    const MultiplayerGameInfo before = g;
    CopyGameInfoText(g.m_szGameName, u"Vael");
    CopyGameInfoText(g.m_szScenario, u"Marches");
    CopyGameInfoText(g.m_szPassword, u"rose");
    // Twelve players and, below, 26 resources are above nine so that the base shows: they must be
    // reported as "c" and "1a".
    g.m_iMaxPlayers = 12;
    g.m_iGameSpeed = 3;
    g.m_bCustomCastles = 1;
    g.m_bLockTeams = 0;
    g.m_iStartingResources = 26;
    Online().m_Nickname = u"Alda";
    const uint32_t version = gGame.m_uVersionWord;
    // A fixed version word gives a known text to compare with. The real one is put back at the
    // end.
    gGame.m_uVersionWord = 0x10a002f;
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerServer>();
    cGamespyPeer& peer = *Online().m_pPeer;
    const struct
    {
        int32_t key;
        const char* value;
    } keys[] = {{1, "Vael"}, {5, "Marches"}, {8, "1"},  {10, "c"},  {11, "openplaying"}, {19, "1"},       {50, "3"},
                {51, "c"},   {52, "1"},       {53, "0"}, {54, "1a"}, {55, "10a002f"},     {56, "Alda"},    {2, ""}};
    // Key 19 says that a password is set, not which one. Key 2 stands for a key without a value
    // and gives an empty text.
    for (const auto& k : keys)
        EXPECT_EQ(peer.ServerKeyValue(k.key), k.value) << k.key;
    gGame.m_pMessageSystem->m_bLeftStagingRoom = 1;
    EXPECT_EQ(peer.ServerKeyValue(11), "closedplaying");
    const RoomKeys reported = peer.ServerKeys();
    // The table has 14 rows. Key 2 is not reported, which leaves 13, and the two address keys, 100
    // and 101, are absent.
    EXPECT_EQ(reported.size(), 13u) << "no address without a connection";

    // Changes wait ten seconds, then each goes once.
    peer.m_pClock = PeerClock;
    g_tPeerClock = 100;
    peer.m_RefreshTimes.clear();
    peer.AddRefreshTime();
    g_tPeerClock = 104;
    peer.AddRefreshTime();
    EXPECT_EQ(peer.m_RefreshTimes.size(), 2u);
    const struct
    {
        int32_t now;
        size_t left;
    } steps[] = {{110, 2}, {111, 1}, {114, 1}, {115, 0}};
    // The changes were noted at 100 and 104. At 110 the first is exactly ten seconds old and still
    // waits; at 111 it goes. The second likewise stays at 114 and goes at 115, so the wait must be
    // longer than ten seconds, not equal to it.
    for (const auto& s : steps)
    {
        g_tPeerClock = s.now;
        peer.ReportDueChanges();
        EXPECT_EQ(peer.m_RefreshTimes.size(), s.left) << s.now;
    }
    // While hosting, a change of the game is noted once, and goes after the hold-back.
    peer.StartReporting();
    peer.NoteGameChanges();
    EXPECT_TRUE(peer.m_RefreshTimes.empty()) << "nothing changed";
    gGame.m_pMessageSystem->m_bLeftStagingRoom = 0;
    peer.NoteGameChanges();
    // The second call compares with the state noted by the first and adds nothing. Without that, a
    // call in every update would queue the same change over and over.
    peer.NoteGameChanges();
    EXPECT_EQ(peer.m_RefreshTimes.size(), 1u) << "openplaying again";
    g_tPeerClock += 11;
    peer.ReportDueChanges();
    EXPECT_TRUE(peer.m_RefreshTimes.empty());
    peer.StopReporting();
    CopyGameInfoText(g.m_szGameName, u"Vael II");
    peer.NoteGameChanges();
    EXPECT_TRUE(peer.m_RefreshTimes.empty()) << "not hosting";
    // A client does not report.
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerClient>();
    peer.AddRefreshTime();
    EXPECT_TRUE(peer.m_RefreshTimes.empty());
    // The peer belongs to the shared interface, so its clock goes back by hand, as do the version
    // word, the nickname and the game info below. SetUp and TearDown do not set these.
    peer.m_pClock = nullptr;
    gGame.m_uVersionWord = version;
    Online().m_Nickname.clear();
    g = before;
}

TEST_F(GamespyRooms, ALoginListsTheRoomsAndTheChosenRoomOpensTheTitleRoom)
{
    if (!ServerUp())
        GTEST_SKIP() << "no Prosody server could be started";
    MakeRooms();
    std::ofstream(m_Folder / "OnlineSettings.txt")
        << "ServerHost\tlocalhost\r\nServerPort\t" << s_pServer->Port() << "\r\nRequireTLS\t0\r\n";
    cFileSystem::InvalidateCache();
    cOnlineSettings::Reload();
    AddDialog(u"Gamespy_Login_Screen");
    g_pMultiplayerInterface = &Online();
    // LogInFrontEnd is not used here, because Login itself is under test: it must connect with
    // this profile and make the new account.
    Online().m_CurrentProfile = GamespyProfile{Utf8ToU16(Unique("Jorun")), u"j@b.c", u"oakleaf", false};
    Online().m_bNewUser = true;
    ASSERT_TRUE(OpenGameDialog(u"Gamespy_Login_Screen"));
    Online().Login();
    EXPECT_FALSE(IsOpen(u"Gamespy_Login_Screen"));
    ASSERT_TRUE(IsOpen(u"Gamespy_GroupRoomSelection"));
    FrontEndList rooms(u"Gamespy_GroupRoomSelection_RoomList");
    int32_t conquest = -1;
    // The row of a room is not fixed, so it is looked up by its id. If it is missing, the -1 fails
    // the assertion before anything is selected.
    for (int32_t i = 0; i < rooms.Count(); ++i)
        if (rooms.Data(i) == 675)
            conquest = i;
    ASSERT_GE(conquest, 0);
    rooms.Select(conquest);
    Online().OpenTitleRoom();
    EXPECT_FALSE(IsOpen(u"Gamespy_GroupRoomSelection"));
    EXPECT_TRUE(IsOpen(u"Gamespy_Title_Room"));
    EXPECT_EQ(Online().m_iGameType, 1);
    FrontEndList players(u"Gamespy_Title_Room_Players");
    // With no other player in the list, only the front end is serviced. One row is enough, since
    // it is itself in the room.
    EXPECT_TRUE(PumpUntil({}, [&] { return players.Count() >= 1; }));
    // Back: the room is left and the choice opens again.
    Online().CloseTitleRoom();
    EXPECT_FALSE(IsOpen(u"Gamespy_Title_Room"));
    EXPECT_TRUE(IsOpen(u"Gamespy_GroupRoomSelection"));
    EXPECT_FALSE(Online().m_pPeer->InRoom(cGamespyPeer::kGroupRoom));
}

TEST(GamespyPeer, TheKeysOfAPresenceAreReadWithinTheirBounds)
{
    // The keys as children of the element, or (`attributes`) as its own attributes.
    auto Presence = [](const std::string& keys, const std::string& attributes = "") {
        return "<presence from='group675@rooms.localhost/Egil'><game xmlns='" +
               std::string(platform::online::kGameNamespace) + "'" + attributes + ">" + keys + "</game></presence>";
    };
    std::string many, manyAttributes;
    for (int i = 0; i < 40; ++i)
    {
        // Forty keys in each form go past the limit of 32, so the checks at the end can show where
        // reading stops.
        many += "<key n='" + std::to_string(i) + "' v='x'/>";
        manyAttributes += " k" + std::to_string(i) + "='x'";
    }
    const std::string longValue(2000, 'v');
    // A key with a bad number is dropped: negative, 1001, with a trailing letter, empty or
    // missing. A value that is too long is cut instead: 2000 characters become 1024. A foreign
    // namespace or broken XML gives no keys at all, and both forms may be mixed in one element.
    const struct
    {
        std::string xml;
        RoomKeys keys;
    } cases[] = {
        {Presence("<key n='1' v='Vael'/><key n='11' v='openplaying'/>"), {{1, "Vael"}, {11, "openplaying"}}},
        {Presence("<key n='-1' v='a'/><key n='1001' v='b'/><key n='5x' v='c'/><key n='' v='d'/><key v='e'/>"), {}},
        {Presence("<key n='5' v='" + longValue + "'/>"), {{5, std::string(1024, 'v')}}},
        {"<presence><game xmlns='urn:other'><key n='1' v='Vael'/></game></presence>", {}},
        {"<presence><game xmlns=", {}},
        {Presence("", " k1='Vael &amp; Brenmoor' k11='openplaying' k55='10a002f'"),
         {{1, "Vael & Brenmoor"}, {11, "openplaying"}, {55, "10a002f"}}},
        {Presence("", " k-1='a' k1001='b' k5x='c' k='d' x1='e'"), {}},
        {Presence("", " k5='" + longValue + "'"), {{5, std::string(1024, 'v')}}},
        {Presence("<key n='8' v='2'/>", " k1='Vael'"), {{1, "Vael"}, {8, "2"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::online::ParseRoomKeys(c.xml), c.keys) << c.xml.substr(0, 120);
    EXPECT_EQ(platform::online::ParseRoomKeys(Presence(many)).size(), 32u);
    // The limit covers both forms together: children and attributes do not get 32 keys each.
    EXPECT_EQ(platform::online::ParseRoomKeys(Presence(many, manyAttributes)).size(), 32u);
}

TEST(GamespyPeer, ANicknameHasUnderscoresForBlanksAndOneOver51BytesIsRefused)
{
    cGamespyPeer peer(Online());
    const struct
    {
        std::string nick, inUse;
    } cases[] = {{"Al da of Marches", "Al_da_of_Marches"}, {std::string(51, 'n'), std::string(51, 'n')},
                 {std::string(52, 'n'), ""}, {"", ""}};
    for (const auto& c : cases)
    {
        // Cleared in each round, so that an empty name after a refusal is the result of this call
        // and not of the one before.
        peer.m_Nickname.clear();
        // Connect fails in every case here, as this peer has no room object. The name is settled
        // before that, which lets the test read the blanks turned into underscores and the limit
        // of 51 bytes without a server.
        EXPECT_FALSE(peer.Connect(c.nick, 7)) << "no room object";
        EXPECT_EQ(peer.m_Nickname, c.inUse) << c.nick;
    }
}

// A game started to host from the command line: the end of the start-up
// (game callback 26, bound by the first script) logs in with the switches'
// nickname and password, joins the group room and opens the game options;
// without a password it asks for one first, and its OK goes on from there.
// Started without "/hostgame" or "/joingame", the main menu is queued as ever.
TEST_F(GamespyRooms, AStartFromTheCommandLineLogsInAndOpensTheGameOptions)
{
    if (!ServerUp())
        GTEST_SKIP() << "no Prosody server could be started";
    MakeRooms();
    // The accounts exist before the game starts.
    const std::string nick = Unique("Sigrun"), other = Unique("Ragna");
    for (const std::string& account : {nick, other})
    {
        cOther o;
        ASSERT_TRUE(LogInOther(o, account));
    }
    std::ofstream(m_Folder / "OnlineSettings.txt")
        << "ServerHost\tlocalhost\r\nServerPort\t" << s_pServer->Port() << "\r\nRequireTLS\t0\r\n";
    cFileSystem::InvalidateCache();
    cOnlineSettings::Reload();
    for (const char16_t* p : {u"Multiplayer_Start_Dlg", u"Multiplayer_Setup_Game", u"Gamespy_Enter_Password"})
        AddDialog(p);
    AddDialog(u"Gamespy_Enter_Password_Edit", DLG_KIND_EDITBOX);
    // The first script's binding of the end of the start-up.
    std::ifstream start(std::string(GAME_SOURCE_DIR) + "/Data/start.gs");
    std::string line, binding;
    // The binding is taken from the game's own script, not copied into the test, so a change there
    // is tested too. The rfind from position 0 matches only lines that begin with "26 {"; if there
    // are several, the last one counts.
    while (std::getline(start, line))
        if (line.rfind("26 {", 0) == 0)
            binding = line;
    ASSERT_FALSE(binding.empty());
    ASSERT_TRUE(Run(binding));
    cGamespyInterface& gs = Online();
    // The launch fields are the program's: the next test finds them as at start.
    struct LaunchFieldsReset
    {
        cGamespyInterface& gs;
        // A destructor does this because a failed assertion returns from the test at once and
        // would skip lines at its end.
        ~LaunchFieldsReset()
        {
            gs.m_bHost = gs.m_bLaunchedFromCommandLine = false;
            gs.m_ProfilePassword.clear();
            gs.m_Nickname.clear();
            gs.m_iGroup = 0;
        }
    } reset{gs};
    // Emptied so that the count of 1 further down can only be the noble made by this login.
    gNobleList.ClearProfiles();

    ASSERT_TRUE(ParseCommandLine("/inawindow"));
    // The constant's name speaks of the castle editor, but with the binding run above this call is
    // the end of the start-up.
    ASSERT_TRUE(CallGameCallback(CB_OPEN_CASTLE_EDITOR, nullptr, 0));
    EXPECT_EQ(g_DialogCallQueue.Count(), 1u) << "the main menu, queued";
    EXPECT_EQ(g_pMultiplayerInterface, nullptr);
    g_DialogCallQueue.Clear();

    ASSERT_TRUE(ParseCommandLine(("/nickname \"" + nick + "\" /group 675 /hostgame").c_str()));
    // The switches name a nickname and a group but no password, so the start must stop at the
    // question and not open the game options yet.
    ASSERT_TRUE(CallGameCallback(CB_OPEN_CASTLE_EDITOR, nullptr, 0));
    ASSERT_TRUE(IsOpen(u"Gamespy_Enter_Password"));
    EXPECT_FALSE(IsOpen(u"Multiplayer_Setup_Game"));
    SetFrontEndItemText(u"Gamespy_Enter_Password_Edit", u"oakleaf", false);
    ASSERT_TRUE(Run("ConnectFromArcade"));
    EXPECT_FALSE(IsOpen(u"Gamespy_Enter_Password"));
    // The password must not stay in the edit box once it has been used.
    EXPECT_EQ(std::u16string(FrontEndItemText(u"Gamespy_Enter_Password_Edit")), u"");
    EXPECT_EQ(g_pMultiplayerInterface, &gs);
    EXPECT_TRUE(gs.m_pPeer->m_bConnected);
    EXPECT_TRUE(gs.m_pPeer->InRoom(cGamespyPeer::kGroupRoom));
    EXPECT_TRUE(IsOpen(u"Multiplayer_Start_Dlg"));
    EXPECT_TRUE(IsOpen(u"Multiplayer_Setup_Game"));
    EXPECT_EQ(gNobleList.GetCount(), 1) << "a noble named after the nickname";
    // The second start must begin logged out and with the game options closed. Otherwise the
    // checks below would pass on what the first start left open.
    gs.Logout();
    CloseGameDialog(u"Multiplayer_Setup_Game");

    // With the password on the command line no question is asked.
    ASSERT_TRUE(ParseCommandLine(("/nickname \"" + other + "\" /profile_pw \"oakleaf\" /group 675 /hostgame").c_str()));
    ASSERT_TRUE(CallGameCallback(CB_OPEN_CASTLE_EDITOR, nullptr, 0));
    EXPECT_FALSE(IsOpen(u"Gamespy_Enter_Password"));
    EXPECT_TRUE(gs.m_pPeer->InRoom(cGamespyPeer::kGroupRoom))
        << gs.m_pPeer->m_iJoinResult;
    EXPECT_TRUE(IsOpen(u"Multiplayer_Setup_Game"));
    // A start that hosts goes straight to the game options, so the main menu must not be queued as
    // it was for the plain start.
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
}

// The online service's connection against a Prosody server of the test's own
// on loopback: accounts registered in band and logged into, friends as
// subscriptions with their status, private messages and invitations, group
// rooms with their members' keys, nickname conflicts, and ping.
#include <gtest/gtest.h>

#include <functional>

#include "ProsodyServer.h"
#include "platform/online/XmppConnection.h"

using namespace platform::online;

namespace
{
// One server serves the whole suite, so accounts registered by one test still exist in the next.
// Each test drives its connections from its own thread: cUser pairs a connection with the events
// taken from it, and nothing is collected unless PumpUntil services that user.
class Xmpp : public ::testing::Test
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
        // A skip in SetUp also keeps the test body from running, so the tests may use the server
        // without checking for it.
        if (!s_pServer->Available())
            GTEST_SKIP() << "no Prosody server could be started";
    }

    // Reads the port from the running server, so it can be called only after SetUpTestSuite. That
    // includes the default argument of cUser.
    static XmppSettings Plain()
    {
        XmppSettings s;
        s.m_Host = "localhost";
        s.m_iPort = s_pServer->Port();
        s.m_bRequireTLS = false;
        return s;
    }

    // A connection and everything it reported so far.
    struct cUser
    {
        explicit cUser(XmppSettings s = Plain()) : m_Connection(std::move(s)) {}
        cXmppConnection m_Connection;
        // Grows in order of arrival and is never trimmed by the helpers. Saw therefore answers for
        // the whole life of the user, and a test that waits for a second event of the same kind
        // has to clear this list, count, or look at Last.
        std::vector<XmppEvent> m_Seen;
        bool Saw(XmppEvent::eKind kind) const
        {
            for (const XmppEvent& e : m_Seen)
                if (e.m_eKind == kind)
                    return true;
            return false;
        }
        // What it saw, for a failure's message.
        std::string Seen() const
        {
            std::string seen;
            for (const XmppEvent& e : m_Seen)
                seen += std::to_string(e.m_eKind) + ":" + e.m_From + e.m_Nick + ":" + e.m_Text + " ";
            return seen;
        }
        // Searches from the newest event back and returns null when there is none. The pointer
        // leads into m_Seen, so the next PumpUntil that appends an event may invalidate it.
        const XmppEvent* Last(XmppEvent::eKind kind) const
        {
            for (auto it = m_Seen.rbegin(); it != m_Seen.rend(); ++it)
                if (it->m_eKind == kind)
                    return &*it;
            return nullptr;
        }
    };

    // Services every user until the condition holds (true) or 10 s pass.
    static bool PumpUntil(std::initializer_list<cUser*> users, const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until)
        {
            // Both ends of an exchange have to be in the list, since a user left out is not
            // serviced and its events are not fetched. The condition is tested after a full round,
            // so even one that is already true gets a round of servicing first.
            for (cUser* u : users)
            {
                u->m_Connection.Process(5);
                for (XmppEvent& e : u->m_Connection.TakeEvents())
                    u->m_Seen.push_back(std::move(e));
            }
            if (done())
                return true;
        }
        return false;
    }

    // A new account logged in; names are unique per test.
    static bool LogIn(cUser& u, const std::string& nick, bool bRegister, const std::string& password = "oakleaf")
    {
        if (!u.m_Connection.Start(nick, password, bRegister))
            return false;
        // Waiting for either outcome lets a refusal end the wait at once instead of after 10 s,
        // and the second half then tells the two apart. An old CONNECTED in m_Seen would satisfy
        // this immediately, so a user that logs in again has to have its events cleared.
        return PumpUntil({&u}, [&] { return u.Saw(XmppEvent::CONNECTED) || u.Saw(XmppEvent::CONNECT_FAILED); }) &&
               u.Saw(XmppEvent::CONNECTED);
    }

    // The process id separates runs and the counter separates calls within one, as in Alda4711x1
    // and Brun4711x2. A fixed name would be taken the second time it is registered on the same
    // server.
    static std::string Unique(const char* base)
    {
        static int s_Count = 0;
        return std::string(base) + std::to_string(::getpid()) + "x" + std::to_string(++s_Count);
    }

    static cProsodyServer* s_pServer;
};
cProsodyServer* Xmpp::s_pServer = nullptr;
}  // namespace

TEST_F(Xmpp, ANewAccountIsRegisteredAndLogsInAndAWrongPasswordOrATakenNameIsRefused)
{
    const std::string nick = Unique("Alda");
    cUser first;
    ASSERT_TRUE(LogIn(first, nick, true)) << s_pServer->Output();
    EXPECT_TRUE(first.m_Connection.IsOnline());
    EXPECT_EQ(first.m_Connection.BareAddress(), first.m_Connection.AddressOf(nick));
    // The local part of an address is lower case, and characters not allowed there become a
    // backslash and their hex code: the space is \20, < is \3c, & is \26 and > is \3e.
    EXPECT_EQ(LocalPartOf("Al da<&>"), "al\\20da\\3c\\26\\3e");
    first.m_Connection.Stop();

    cUser again;
    EXPECT_TRUE(LogIn(again, nick, false)) << "the stored account does not log in";
    again.m_Connection.Stop();
    // All three rows use the account made above or a name never registered. Registering the
    // existing name fails even with its right password, because the flag asks for a new account.
    const struct
    {
        const char* what;
        std::string nick, password;
        bool bRegister;
    } refused[] = {
        {"wrong password", nick, "acorn", false},
        {"unknown account", Unique("Nobody"), "oakleaf", false},
        {"name taken", nick, "oakleaf", true},
    };
    for (const auto& c : refused)
    {
        cUser u;
        EXPECT_FALSE(LogIn(u, c.nick, c.bRegister, c.password)) << c.what;
        // LogIn also returns false when the time runs out, so the event is checked to show that
        // the refusal was really reported.
        EXPECT_TRUE(u.Saw(XmppEvent::CONNECT_FAILED)) << c.what;
        EXPECT_FALSE(u.m_Connection.IsOnline()) << c.what;
    }
}

// A stop the program asks for is no lost connection: the connection reports
// none, and the next login on it stays online.
TEST_F(Xmpp, AStoppedConnectionReportsNoLossAndLogsInAgain)
{
    const std::string nick = Unique("Egil");
    cUser u;
    ASSERT_TRUE(LogIn(u, nick, true));
    u.m_Connection.Stop();
    u.m_Seen.clear();
    // The condition is true from the start, so this is a single round of servicing that collects
    // whatever the stop left behind.
    PumpUntil({&u}, [] { return true; });
    EXPECT_FALSE(u.Saw(XmppEvent::DISCONNECTED)) << u.Seen();
    // What the stop left would come before the new session's own events.
    ASSERT_TRUE(LogIn(u, nick, false)) << u.Seen();
    PumpUntil({&u}, [] { return true; });
    EXPECT_FALSE(u.Saw(XmppEvent::DISCONNECTED)) << u.Seen();
    EXPECT_TRUE(u.m_Connection.IsOnline());
}

TEST_F(Xmpp, TheTlsDemandRefusesAServiceWithoutTls)
{
    XmppSettings s = Plain();
    s.m_bRequireTLS = true;
    cUser u(s);
    EXPECT_FALSE(LogIn(u, Unique("Cara"), true));
    ASSERT_TRUE(u.Saw(XmppEvent::CONNECT_FAILED));
    // The text has to mention TLS, which tells this refusal from other reasons for a failed login.
    EXPECT_NE(u.Last(XmppEvent::CONNECT_FAILED)->m_Text.find("TLS"), std::string::npos) << u.Seen();
}

TEST_F(Xmpp, FriendsAreAskedAndAcceptedAndSeeEachOthersStatusAndMessages)
{
    cUser a, b;
    const std::string nickA = Unique("Alda"), nickB = Unique("Brun");
    ASSERT_TRUE(LogIn(a, nickA, true));
    ASSERT_TRUE(LogIn(b, nickB, true));
    a.m_Connection.SetStatus(true, "Online");
    b.m_Connection.SetStatus(true, "Online");
    const std::string addrA = a.m_Connection.BareAddress(), addrB = b.m_Connection.BareAddress();

    a.m_Connection.RequestFriend(addrB);
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.Saw(XmppEvent::FRIEND_REQUEST); }));
    EXPECT_EQ(b.Last(XmppEvent::FRIEND_REQUEST)->m_From, addrA);
    // The address holds the lower case form of the name, so the capital letter has to reach the
    // other side by another way than the address.
    EXPECT_EQ(b.m_Connection.NicknameOf(addrA), nickA) << "the request names its asker as typed";
    b.m_Connection.AcceptFriend(addrA);
    // The two sides learn of the friendship at different moments, and the status arrives
    // separately, so the wait covers all three before anything is compared.
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] {
        return a.m_Connection.IsFriend(addrB) && b.m_Connection.IsFriend(addrA) && a.Saw(XmppEvent::FRIEND_STATUS);
    })) << a.Seen() << "| " << b.Seen();
    const XmppEvent* status = a.Last(XmppEvent::FRIEND_STATUS);
    EXPECT_EQ(status->m_From, addrB);
    EXPECT_TRUE(status->m_bOnline);
    // A profile id is derived from the address, and the connection can find the address again from
    // it. The next check keeps bit 31 clear, so the id stays positive in a signed 32-bit integer.
    EXPECT_EQ(a.m_Connection.AddressOfProfile(ProfileIdOf(addrB)), addrB);
    EXPECT_EQ(ProfileIdOf(addrB) & ~0x7FFFFFFF, 0);

    // The ampersand and the angle brackets are markup in XML, so the text arrives unchanged only
    // if it is escaped on the way out and restored on the way in.
    a.m_Connection.SendChat(addrB, "To the ford at dawn & <quietly>");
    a.m_Connection.SendInvitation(addrB, "Vael");
    // An invitation also arrives as a MESSAGE, so Saw would be satisfied by the chat alone.
    // Counting to two waits for both.
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] {
        int n = 0;
        for (const XmppEvent& e : b.m_Seen)
            n += e.m_eKind == XmppEvent::MESSAGE;
        return n >= 2;
    }));
    // The pointers are gathered after the pumping has ended, because new events could move the
    // elements of m_Seen. Arrival order is kept, so the chat comes first and the invitation
    // second.
    std::vector<const XmppEvent*> messages;
    for (const XmppEvent& e : b.m_Seen)
        if (e.m_eKind == XmppEvent::MESSAGE)
            messages.push_back(&e);
    EXPECT_EQ(messages[0]->m_Text, "To the ford at dawn & <quietly>");
    EXPECT_EQ(messages[0]->m_Invitation, "");
    EXPECT_EQ(messages[1]->m_Invitation, "Vael");

    // A friend that goes away shows offline; a removed one is no friend.
    b.m_Connection.Stop();
    ASSERT_TRUE(PumpUntil({&a}, [&] { return !a.Last(XmppEvent::FRIEND_STATUS)->m_bOnline; }));
    a.m_Connection.RemoveFriend(addrB);
    // Checked before any further servicing, so the removal has to take effect locally without
    // waiting for the server's answer.
    EXPECT_FALSE(a.m_Connection.IsFriend(addrB)) << "no friend from the removal on";
    EXPECT_TRUE(PumpUntil({&a}, [&] { return !a.m_Connection.IsFriend(addrB); }));
}

TEST_F(Xmpp, GroupRoomsCarryTheMembersKeysAndTheirChatAndRefuseATakenNickname)
{
    cUser a, b;
    ASSERT_TRUE(LogIn(a, Unique("Alda"), true));
    ASSERT_TRUE(LogIn(b, Unique("Brun"), true));
    const std::string room = "group674";
    a.m_Connection.JoinRoom(room, "Alda", {{1, "Vael"}, {5, "0x4e"}});
    ASSERT_TRUE(PumpUntil({&a}, [&] { return a.Saw(XmppEvent::ROOM_JOINED); })) << s_pServer->Output();
    EXPECT_EQ(a.m_Connection.CurrentRoom(), room);

    // The nickname is taken by the first user, so this join is refused. The connection stays
    // usable, and the next line enters the same room under another name.
    b.m_Connection.JoinRoom(room, "Alda", {});
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.Saw(XmppEvent::ROOM_NICK_TAKEN); })) << b.Seen();
    b.m_Connection.JoinRoom(room, "Alda{1}", {{8, "2"}});
    // Waits for the second user's own join and for the first user to see the newcomer. The lookups
    // with at() below would throw for a member not yet known.
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] {
        return b.Saw(XmppEvent::ROOM_JOINED) && a.m_Connection.RoomMembers().count("Alda{1}");
    }));
    EXPECT_EQ(b.m_Connection.RoomMembers().at("Alda").at(1), "Vael");
    EXPECT_EQ(b.m_Connection.RoomMembers().at("Alda").at(5), "0x4e");
    EXPECT_EQ(a.m_Connection.RoomMembers().at("Alda{1}").at(8), "2");

    // Passes the two earlier keys along with the new one. Key 50 was not there at the join, so its
    // arrival at the other member, awaited below, proves that a change made inside the room is
    // sent on.
    a.m_Connection.SetRoomKeys({{1, "Vael"}, {5, "0x4e"}, {50, "closedplaying"}});
    a.m_Connection.SendRoomMessage("Who rides with me?");
    b.m_Connection.SendRoomPrivate("Alda", "I do.");
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] {
        return b.Saw(XmppEvent::ROOM_MESSAGE) && a.Saw(XmppEvent::ROOM_PRIVATE) &&
               b.m_Connection.RoomMembers().at("Alda").count(50);
    }));
    EXPECT_EQ(b.Last(XmppEvent::ROOM_MESSAGE)->m_Nick, "Alda");
    EXPECT_EQ(b.Last(XmppEvent::ROOM_MESSAGE)->m_Text, "Who rides with me?");
    // A private room message is addressed by room nickname and names its sender the same way, not
    // by account address.
    EXPECT_EQ(a.Last(XmppEvent::ROOM_PRIVATE)->m_Nick, "Alda{1}");
    EXPECT_EQ(a.Last(XmppEvent::ROOM_PRIVATE)->m_Text, "I do.");

    b.m_Connection.ListRooms();
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.Saw(XmppEvent::ROOM_LIST); }));
    const auto& rooms = b.m_Connection.Rooms();
    EXPECT_NE(std::find(rooms.begin(), rooms.end(), room), rooms.end());

    a.m_Connection.Ping("localhost");
    ASSERT_TRUE(PumpUntil({&a}, [&] { return a.Saw(XmppEvent::PONG); }));
    EXPECT_GE(a.Last(XmppEvent::PONG)->m_iMilliseconds, 0);

    // The member who stays sees the leaver vanish from its member list and gets ROOM_LEFT,
    // although it has not left itself. The leaver's own current room becomes empty.
    a.m_Connection.LeaveRoom();
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return !b.m_Connection.RoomMembers().count("Alda"); }));
    EXPECT_TRUE(b.Saw(XmppEvent::ROOM_LEFT));
    EXPECT_EQ(a.m_Connection.CurrentRoom(), "");
}

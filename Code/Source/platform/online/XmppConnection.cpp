/*
 * Keeps one XMPP session going over libstrophe and turns what arrives into a queue of events.
 * Start opens the connection and the caller then runs Process again and again, in which libstrophe
 * calls the static handlers; these change the state in cImpl and push events, which TakeEvents
 * hands over. Public methods build stanzas as text and send them through SendXml, and a request
 * whose reply matters registers its id before it goes out. A registration runs on a raw connection
 * of its own, after which Process opens the login. Handlers and public methods share cImpl with no
 * lock, so one thread has to use them all.
 */
#include "platform/online/XmppConnection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strophe.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace platform::online
{
namespace
{
constexpr const char* kNsRoster = "jabber:iq:roster";
constexpr const char* kNsRegister = "jabber:iq:register";
constexpr const char* kNsDiscoItems = "http://jabber.org/protocol/disco#items";
constexpr const char* kNsDiscoInfo = "http://jabber.org/protocol/disco#info";
// A room's count of members in its service-discovery information.
constexpr const char* kOccupantsField = "muc#roominfo_occupants";
constexpr const char* kNsMuc = "http://jabber.org/protocol/muc";
constexpr const char* kNsMucUser = "http://jabber.org/protocol/muc#user";
constexpr const char* kNsMucOwner = "http://jabber.org/protocol/muc#owner";
constexpr const char* kNsPing = "urn:xmpp:ping";
// A friend request carries the asker's nickname as typed (user nickname).
constexpr const char* kNsNick = "http://jabber.org/protocol/nick";
// Counted in bytes, so a nickname with multi-byte letters reaches the limit with fewer characters.
// A longer one is dropped by RememberNickname, not cut.
constexpr size_t kMaxNickBytes = 128;
constexpr const char* kNsDelay = "urn:xmpp:delay";
constexpr const char* kNsTls = "urn:ietf:params:xml:ns:xmpp-tls";
constexpr const char* kNsStreams = "http://etherx.jabber.org/streams";
// What a member's key element may carry: more keys or longer values are cut.
constexpr size_t kMaxRoomKeys = 32, kMaxRoomKeyValue = 1024;

// libstrophe must be initialised before its other calls. Both Start and ParseRoomKeys come through
// here, and call_once lets them do so in either order or from different threads.
void InitialiseOnce()
{
    static std::once_flag s_Once;
    std::call_once(s_Once, [] { xmpp_initialize(); });
}

// Makes text fit for element content and for attributes in either kind of quote: "a<b's" becomes
// "a&lt;b&apos;s". Stanzas are put together as text and parsed again in SendXml, so one bare '<'
// or '&' from a user would keep the whole stanza from being sent.
std::string Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    return out;
}

// libstrophe gives null for an absent attribute, name or text. Here that becomes an empty string,
// so callers treat absent and empty alike.
std::string Str(const char* p) { return p ? std::string(p) : std::string(); }

// A host the password may go to without TLS: this machine only.
bool IsLoopback(const std::string& host)
{
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1";
}
}  // namespace

// The part of an address before the '@'. Characters an address may not hold there become a
// backslash and two hex digits, and ASCII capitals become small: "Big Joe" gives "big\20joe".
// Nicknames that differ only in ASCII case therefore share one address; bytes of multi-byte
// letters pass unchanged.
std::string LocalPartOf(const std::string& nickname)
{
    std::string out;
    for (char c : nickname)
    {
        // Exactly a backslash, two hex digits and the closing zero.
        char hex[4];
        switch (c)
        {
        case ' ': case '"': case '&': case '\'': case '/': case ':': case '<': case '>': case '@': case '\\':
            std::snprintf(hex, sizeof(hex), "\\%02x", unsigned(uint8_t(c)));
            out += hex;
            break;
        default: out += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
    }
    return out;
}

// The id follows from the address alone, so it is the same in every session and needs no table to
// make it. It cannot be turned back into an address; m_Profiles serves for that.
int32_t ProfileIdOf(const std::string& bare)
{
    // FNV-1a over the address in lower case, cut to 31 bits; 0 is no profile.
    uint32_t h = 2166136261u;
    for (char c : bare)
    {
        // Exclusive-or first, then multiply: the other order gives different ids. The cast to
        // uint8_t keeps a byte above 0x7F from being sign-extended where char is signed, which
        // would change the upper bits of the hash as well.
        h ^= uint8_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        h *= 16777619u;
    }
    // The mask keeps the id from being negative. A hash of 0x80000000, for one, is cut to 0 and so
    // becomes 1.
    const int32_t id = int32_t(h & 0x7FFFFFFF);
    return id == 0 ? 1 : id;
}

namespace
{
// One key of a member's game element, its number as text: false once the
// element has given kMaxRoomKeys. A number that is not 0 to 1000 is skipped;
// the value is cut at kMaxRoomKeyValue.
bool AddRoomKey(RoomKeys& keys, const char* n, const char* v)
{
    // True means "go on reading", not "key added": an incomplete or unfit key is passed over and
    // the ones after it still count.
    if (!n || !v)
        return true;
    // Tested before the number is looked at, so with 32 keys kept the next entry ends the reading
    // even if it would only replace one of them.
    if (keys.size() >= kMaxRoomKeys)
        return false;
    char* end = nullptr;
    const long number = std::strtol(n, &end, 10);
    // No digits at all (end == n) or anything after them fails: "12" is taken, "12a" and "" are
    // not. A number too big for long comes back from strtol as the largest long and falls to the
    // upper limit.
    if (end == n || *end || number < 0 || number > 1000)
        return true;
    std::string value(v);
    if (value.size() > kMaxRoomKeyValue)
        value.resize(kMaxRoomKeyValue);
    // A number given twice keeps its last value.
    keys[int32_t(number)] = std::move(value);
    return true;
}

// The keys of a member's game element (namespace kGameNamespace): at most
// kMaxRoomKeys, each number 0 to 1000, each value cut at kMaxRoomKeyValue.
// The element carries them as its attributes "k<number>" (what KeysXml
// writes: one element is far less for the room service to pass on than one
// per key) and as "key" children with "n" and "v".
RoomKeys ReadRoomKeys(xmpp_stanza_t* presence)
{
    RoomKeys keys;
    // A null presence is allowed and gives no keys; ParseRoomKeys passes one when its text does
    // not parse.
    xmpp_stanza_t* game = presence ? xmpp_stanza_get_child_by_name_and_ns(presence, "game", kGameNamespace) : nullptr;
    if (!game)
        return keys;
    const int count = xmpp_stanza_get_attribute_count(game);
    // Names and values take turns in this array, so each attribute needs two slots: three
    // attributes fill slots 0 to 5. The slots start as null, and the loop below is bounded by the
    // array's size as well and skips a null name.
    std::vector<const char*> attributes(size_t(std::max(count, 0)) * 2);
    const int pairs = count > 0 ? xmpp_stanza_get_attributes(game, attributes.data(), int(attributes.size())) : 0;
    // Attributes that do not begin with 'k', such as xmlns, are passed over. For "k17" the text
    // after the first letter, "17", goes to AddRoomKey; a name like "kind" leaves "ind", which is
    // no number and is skipped there.
    for (int i = 0; i + 1 < pairs * 2 && i + 1 < int(attributes.size()); i += 2)
        if (attributes[size_t(i)] && attributes[size_t(i)][0] == 'k' &&
            !AddRoomKey(keys, attributes[size_t(i)] + 1, attributes[size_t(i) + 1]))
            return keys;
    // Read after the attributes, so a "key" child replaces an attribute of the same number. Text
    // between the children has no name, which Str turns into an empty one that does not match.
    for (xmpp_stanza_t* k = xmpp_stanza_get_children(game); k; k = xmpp_stanza_get_next(k))
        if (Str(xmpp_stanza_get_name(k)) == "key" &&
            !AddRoomKey(keys, xmpp_stanza_get_attribute(k, "n"), xmpp_stanza_get_attribute(k, "v")))
            break;
    return keys;
}
}  // namespace

// The same reading as for a presence from a room, but on text and without a connection; the
// context is made for this call and freed at its end. Text that is not well-formed gives no keys.
RoomKeys ParseRoomKeys(const std::string& presenceXml)
{
    InitialiseOnce();
    xmpp_ctx_t* ctx = xmpp_ctx_new(nullptr, nullptr);
    if (!ctx)
        return RoomKeys();
    xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(ctx, presenceXml.c_str());
    RoomKeys keys = ReadRoomKeys(stanza);
    // The stanza was allocated through the context, so it has to go first.
    if (stanza)
        xmpp_stanza_release(stanza);
    xmpp_ctx_free(ctx);
    return keys;
}

// All the state of a session. Its address is given to libstrophe as the user pointer of every
// handler, so it must not move or go away while a connection lives; the unique_ptr in
// cXmppConnection and the Close in the destructor see to that.
struct cXmppConnection::cImpl
{
    XmppSettings m_Settings;
    // Both are owned here. The connection lives inside the context and must be released before it.
    xmpp_ctx_t* m_pCtx = nullptr;
    xmpp_conn_t* m_pConn = nullptr;
    std::string m_Nickname, m_Password;
    bool m_bRegistering = false, m_bRegistered = false, m_bLoginPending = false;
    // m_bFailed keeps a later disconnect of the same attempt from being reported as a second
    // CONNECT_FAILED. m_bTlsRequested limits the registration to one starttls request per
    // connection.
    bool m_bOnline = false, m_bFailed = false, m_bTlsRequested = false;
    bool m_bStopping = false;   // inside Close: the disconnect reports nothing
    std::string m_RegisterError;
    // Neither Start nor Close empties this: events stay until TakeEvents fetches them.
    std::vector<XmppEvent> m_Events;
    // Holds those whose presence we see. RosterItem adds and removes, OnPresence changes the
    // online mark, and RemoveFriend takes one out ahead of the service's answer.
    std::vector<XmppFriend> m_Friends;
    // The way back from a ProfileIdOf number to its address. Only addresses that went through
    // Remember can be found.
    std::map<int32_t, std::string> m_Profiles;
    // The nicknames met (a friend request's, a room member's) by bare address.
    std::map<std::string, std::string> m_Nicknames;
    // Names, titles and m_RoomOccupants run in parallel: index i is the same room in all three, so
    // they must be filled and cleared together.
    std::vector<std::string> m_Rooms, m_RoomTitles;
    // The members of each listed room, and the rooms whose count is still asked.
    std::vector<int32_t> m_RoomOccupants;
    int32_t m_iRoomInfosPending = 0;
    // m_Room is the room being joined or already joined, and empty otherwise. The handlers compare
    // senders with it to tell room traffic from that of people. m_RoomNick is first the nick asked
    // for, then the one the room confirmed.
    std::string m_Room, m_RoomNick;
    RoomKeys m_RoomKeys;
    // By nick, ourselves included, each with the keys of the latest presence.
    std::map<std::string, RoomKeys> m_Members;
    // When each ping still unanswered was sent, by stanza id.
    std::map<std::string, std::chrono::steady_clock::time_point> m_Pings;
    std::set<std::string> m_Asked;   // addresses asked to become friends
    // Not set back by Start, so a ping left over from an earlier session never shares its id with
    // a new request.
    int32_t m_iNextId = 1;

    ~cImpl() { Close(); }

    // Ends the session in the order libstrophe needs: disconnect, release the connection, free the
    // context. It may be called with nothing open and more than once; Start calls it first.
    void Close()
    {
        if (m_pConn)
        {
            if (!xmpp_conn_is_disconnected(m_pConn))
            {
                // A stop asked for is no lost connection: the next session
                // must not find it among its events.
                m_bStopping = true;
                xmpp_disconnect(m_pConn);
                // The disconnect only completes while the event loop runs. Twenty rounds of at
                // most 10 ms wait give the service about 200 ms to close its side, after which the
                // connection is released regardless. Handlers can still run during these rounds.
                for (int i = 0; i < 20 && !xmpp_conn_is_disconnected(m_pConn); ++i)
                    xmpp_run_once(m_pCtx, 10);
            }
            xmpp_conn_release(m_pConn);
            m_pConn = nullptr;
            // Lowered only after the release, so that a disconnect reported during it would be
            // silent too.
            m_bStopping = false;
        }
        if (m_pCtx)
        {
            xmpp_ctx_free(m_pCtx);
            m_pCtx = nullptr;
        }
        // Needed for the case where the rounds ended before any disconnect was reported.
        m_bOnline = false;
    }

    void Push(XmppEvent e) { m_Events.push_back(std::move(e)); }
    void Fail(const std::string& why)
    {
        m_bFailed = true;
        XmppEvent e;
        e.m_eKind = XmppEvent::CONNECT_FAILED;
        e.m_Text = why;
        Push(e);
    }

    // Gives "g1", "g2" and so on. Only letters and digits, so an id can go into a stanza without
    // Escape.
    std::string NextId() { return "g" + std::to_string(m_iNextId++); }
    std::string Domain() const { return m_Settings.m_Host; }
    // The address we log in with, worked out from the nickname and host, so it is known before the
    // service has answered.
    std::string Own() const { return LocalPartOf(m_Nickname) + "@" + Domain(); }
    std::string Service() const
    {
        return m_Settings.m_RoomService.empty() ? "rooms." + m_Settings.m_Host : m_Settings.m_RoomService;
    }
    // Cuts the resource: "joe@host/phone" gives "joe@host". libstrophe allocates the result from
    // the context, so it is copied and given back at once.
    std::string Bare(const char* jid)
    {
        if (!jid)
            return {};
        char* p = xmpp_jid_bare(m_pCtx, jid);
        std::string s = Str(p);
        xmpp_free(m_pCtx, p);
        return s;
    }
    // In a room the address is "room@service/nick", so this yields the member's nick; an address
    // without a resource gives an empty string.
    std::string Resource(const char* jid)
    {
        if (!jid)
            return {};
        char* p = xmpp_jid_resource(m_pCtx, jid);
        std::string s = Str(p);
        xmpp_free(m_pCtx, p);
        return s;
    }
    std::string Text(xmpp_stanza_t* s)
    {
        if (!s)
            return {};
        char* p = xmpp_stanza_get_text(s);
        std::string t = Str(p);
        xmpp_free(m_pCtx, p);
        return t;
    }
    void Remember(const std::string& bare) { m_Profiles[ProfileIdOf(bare)] = bare; }
    // A nickname of that address; one that is empty, too long or holds a
    // control character is not kept.
    void RememberNickname(const std::string& bare, const std::string& nick)
    {
        // The cast matters: where char is signed, the bytes of multi-byte letters are negative and
        // would otherwise pass for control characters.
        if (nick.empty() || nick.size() > kMaxNickBytes ||
            std::any_of(nick.begin(), nick.end(), [](char c) { return uint8_t(c) < 0x20; }))
            return;
        Remember(bare);
        m_Nicknames[bare] = nick;
    }

    // Parses the text and queues the stanza. Without a connection, or when the text is not
    // well-formed XML, nothing is sent and the caller is not told, which is why values from
    // outside go through Escape first.
    void SendXml(const std::string& xml)
    {
        if (!m_pConn || !xmpp_conn_is_connected(m_pConn))
            return;
        if (xmpp_stanza_t* s = xmpp_stanza_new_from_string(m_pCtx, xml.c_str()))
        {
            xmpp_send(m_pConn, s);
            xmpp_stanza_release(s);
        }
    }

    // TLS may be left out only if the settings do not require it and the host is this machine. For
    // a remote host m_bRequireTLS set to false changes nothing.
    long Flags() const
    {
        const bool bPlainAllowed = !m_Settings.m_bRequireTLS && IsLoopback(m_Settings.m_Host);
        return bPlainAllowed ? 0 : XMPP_CONN_FLAG_MANDATORY_TLS;
    }

    // Stanzas are small and each is wanted at once: no wait for the
    // acknowledgement of the one before (which can hold one back 40 ms).
    static int SetSocketOptions(xmpp_conn_t*, void* pSocket)
    {
        const int one = 1;
        // libstrophe passes the address of the socket, not the socket itself. The result is 0 for
        // success and -1 for failure, as it expects.
        return setsockopt(*static_cast<int*>(pSocket), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) == 0 ? 0 : -1;
    }

    // Replaces the connection object while keeping the context. It must not run inside a handler
    // of the old connection, which it releases; a login after a registration therefore waits for
    // Process.
    bool NewConnection()
    {
        if (m_pConn)
        {
            xmpp_conn_release(m_pConn);
            m_pConn = nullptr;
            m_bStopping = false;
        }
        m_pConn = xmpp_conn_new(m_pCtx);
        if (!m_pConn)
            return false;
        // The flags have to be set before connecting. Stream management is switched off, so a lost
        // connection is not resumed: a new Start builds its state from nothing.
        xmpp_conn_set_flags(m_pConn, Flags() | XMPP_CONN_FLAG_DISABLE_SM);
        xmpp_conn_set_sockopt_callback(m_pConn, SetSocketOptions);
        xmpp_conn_set_jid(m_pConn, Own().c_str());
        xmpp_conn_set_pass(m_pConn, m_Password.c_str());
        return true;
    }

    // True means only that the attempt has begun. Whether the login worked comes later, through
    // OnClientEvent.
    bool ConnectClient()
    {
        return NewConnection() && xmpp_connect_client(m_pConn, m_Settings.m_Host.c_str(),
                                                      (unsigned short)m_Settings.m_iPort, OnClientEvent, this) == 0;
    }

    // A raw connection leaves the negotiation to the handlers below. The usual login cannot be
    // used, as the account does not exist yet.
    bool ConnectForRegistration()
    {
        m_bRegistering = true;
        return NewConnection() && xmpp_connect_raw(m_pConn, m_Settings.m_Host.c_str(),
                                                   (unsigned short)m_Settings.m_iPort, OnRawEvent, this) == 0;
    }

    // ----- registration ------------------------------------------------------
    static void OnRawEvent(xmpp_conn_t* conn, xmpp_conn_event_t status, int error, xmpp_stream_error_t* streamError,
                           void* user)
    {
        // The registration goes from here to OnFeatures, through OnTlsProceed and OnFeatures again
        // if TLS is offered, then to OnRegistered, which disconnects and so leads back here.
        auto* self = static_cast<cImpl*>(user);
        (void)error;
        (void)streamError;
        if (status == XMPP_CONN_RAW_CONNECT)
        {
            // Added before the stream is opened, so the features cannot arrive with nobody waiting
            // for them.
            xmpp_handler_add(conn, OnFeatures, kNsStreams, "features", nullptr, self);
            xmpp_conn_open_stream_default(conn);
        }
        else if (status == XMPP_CONN_DISCONNECT || status == XMPP_CONN_FAIL)
        {
            self->m_bRegistering = false;
            // The disconnect is the normal end of a registration. The login is only noted here,
            // because this handler still runs on the connection that the login will replace.
            if (self->m_bRegistered)
                self->m_bLoginPending = true;
            else
                self->Fail(self->m_RegisterError.empty() ? "the service could not be reached"
                                                         : self->m_RegisterError);
        }
    }

    // Runs once on the plain stream and, if TLS was started, again on the secured one. Each path
    // returns 0, which removes the handler; OnTlsProceed adds it anew for the second run.
    static int OnFeatures(xmpp_conn_t* conn, xmpp_stanza_t* features, void* user)
    {
        auto* self = static_cast<cImpl*>(user);
        const bool bSecured = xmpp_conn_is_secured(conn);
        const bool bOffersTls = xmpp_stanza_get_child_by_name_and_ns(features, "starttls", kNsTls) != nullptr;
        if (!bSecured && bOffersTls && !self->m_bTlsRequested)
        {
            self->m_bTlsRequested = true;
            xmpp_handler_add(conn, OnTlsProceed, kNsTls, "proceed", nullptr, self);
            xmpp_send_raw_string(conn, "<starttls xmlns='%s'/>", kNsTls);
            return 0;
        }
        // libstrophe does not negotiate on a raw connection, so the rule of Flags is applied by
        // hand, before the password is sent below.
        if (!bSecured && (self->Flags() & XMPP_CONN_FLAG_MANDATORY_TLS))
        {
            // Set before the disconnect, since OnRawEvent reads the reason when that is reported.
            self->m_RegisterError = "the service offers no TLS";
            xmpp_disconnect(conn);
            return 0;
        }
        const std::string id = self->NextId();
        xmpp_id_handler_add(conn, OnRegistered, id.c_str(), self);
        self->SendXml("<iq type='set' id='" + id + "'><query xmlns='" + kNsRegister + "'><username>" +
                      Escape(self->m_Nickname) + "</username><password>" + Escape(self->m_Password) +
                      "</password></query></iq>");
        return 0;
    }

    // Once TLS is up the protocol wants a new stream, on which the service announces its features
    // again; hence the handler is added a second time.
    static int OnTlsProceed(xmpp_conn_t* conn, xmpp_stanza_t*, void* user)
    {
        auto* self = static_cast<cImpl*>(user);
        if (xmpp_conn_tls_start(conn) == 0)
        {
            xmpp_handler_add(conn, OnFeatures, kNsStreams, "features", nullptr, self);
            xmpp_conn_open_stream_default(conn);
        }
        else
        {
            self->m_RegisterError = "TLS could not be started";
            xmpp_disconnect(conn);
        }
        return 0;
    }

    static int OnRegistered(xmpp_conn_t* conn, xmpp_stanza_t* reply, void* user)
    {
        auto* self = static_cast<cImpl*>(user);
        const std::string type = Str(xmpp_stanza_get_type(reply));
        if (type == "result")
            self->m_bRegistered = true;
        else
        {
            // The first child of the error element names the condition, so a taken name reads "the
            // registration was refused (conflict)".
            xmpp_stanza_t* error = xmpp_stanza_get_child_by_name(reply, "error");
            xmpp_stanza_t* condition = error ? xmpp_stanza_get_children(error) : nullptr;
            self->m_RegisterError = "the registration was refused";
            if (condition && xmpp_stanza_get_name(condition))
                self->m_RegisterError += std::string(" (") + xmpp_stanza_get_name(condition) + ")";
        }
        // Done for success and refusal alike: OnRawEvent tells them apart by m_bRegistered, which
        // is why that is set first.
        xmpp_disconnect(conn);
        return 0;
    }

    // ----- the logged-in connection ------------------------------------------
    static void OnClientEvent(xmpp_conn_t* conn, xmpp_conn_event_t status, int error, xmpp_stream_error_t* streamError,
                              void* user)
    {
        // XMPP_CONN_CONNECT means logged in; every other status is treated as the end of the
        // connection.
        auto* self = static_cast<cImpl*>(user);
        if (status == XMPP_CONN_CONNECT)
        {
            self->m_bOnline = true;
            // Handlers belong to a connection, so each login adds them again. These three stay for
            // its whole life and must return 1; a 0 would remove them after one stanza.
            xmpp_handler_add(conn, OnMessage, nullptr, "message", nullptr, self);
            xmpp_handler_add(conn, OnPresence, nullptr, "presence", nullptr, self);
            xmpp_handler_add(conn, OnIq, nullptr, "iq", nullptr, self);
            // Only the roster is asked for here. Our own presence is not sent until the caller
            // uses SetStatus.
            const std::string id = self->NextId();
            xmpp_id_handler_add(conn, OnRoster, id.c_str(), self);
            self->SendXml("<iq type='get' id='" + id + "'><query xmlns='" + kNsRoster + "'/></iq>");
            self->Remember(self->Own());
            XmppEvent e;
            e.m_eKind = XmppEvent::CONNECTED;
            self->Push(e);
            return;
        }
        // Read before it is cleared, as it decides between a lost connection (DISCONNECTED) and a
        // login that never succeeded (CONNECT_FAILED).
        const bool bWasOnline = self->m_bOnline;
        self->m_bOnline = false;
        self->m_Members.clear();
        self->m_Room.clear();
        if (self->m_bStopping)
            return;
        if (bWasOnline)
        {
            XmppEvent e;
            e.m_eKind = XmppEvent::DISCONNECTED;
            self->Push(e);
        }
        else if (!self->m_bFailed)
        {
            // The text of a stream error is preferred, then the system's error number. With
            // neither, the service was reached and closed the connection, which is taken as a
            // refused login.
            std::string why = "the login was refused";
            if (streamError && streamError->text)
                why += std::string(": ") + streamError->text;
            else if (error)
                why = "the service could not be reached (" + std::string(std::strerror(error)) + ")";
            self->Fail(why);
        }
    }

    // The pointer leads into m_Friends and is good only until an entry is added or removed.
    XmppFriend* FindFriend(const std::string& bare)
    {
        for (XmppFriend& f : m_Friends)
            if (f.m_Bare == bare)
                return &f;
        return nullptr;
    }

    // A roster item: a friend while we see its presence ("to" or "both").
    void RosterItem(xmpp_stanza_t* item)
    {
        const std::string bare = Str(xmpp_stanza_get_attribute(item, "jid"));
        const std::string subscription = Str(xmpp_stanza_get_attribute(item, "subscription"));
        if (bare.empty())
            return;
        Remember(bare);
        const bool bFriend = subscription == "to" || subscription == "both";
        // A friend already listed is left alone, so a roster push does not lose the online mark.
        // Any other subscription ("from", "none", "remove" or a missing one) takes the entry out;
        // the pointer minus data() is its index.
        XmppFriend* f = FindFriend(bare);
        if (bFriend && !f)
            m_Friends.push_back({bare, false});
        else if (!bFriend && f)
            m_Friends.erase(m_Friends.begin() + (f - m_Friends.data()));
    }

    // Adds to m_Friends, which Start has emptied. Returning 0 drops the handler, as one reply is
    // all there is.
    static int OnRoster(xmpp_conn_t*, xmpp_stanza_t* reply, void* user)
    {
        auto* self = static_cast<cImpl*>(user);
        if (xmpp_stanza_t* query = xmpp_stanza_get_child_by_name_and_ns(reply, "query", kNsRoster))
            for (xmpp_stanza_t* item = xmpp_stanza_get_children(query); item; item = xmpp_stanza_get_next(item))
                if (Str(xmpp_stanza_get_name(item)) == "item")
                    self->RosterItem(item);
        return 0;
    }

    static int OnIq(xmpp_conn_t*, xmpp_stanza_t* iq, void* user)
    {
        auto* self = static_cast<cImpl*>(user);
        const std::string type = Str(xmpp_stanza_get_type(iq));
        const std::string from = Str(xmpp_stanza_get_from(iq));
        const std::string id = Str(xmpp_stanza_get_id(iq));
        if (type == "set")
            if (xmpp_stanza_t* query = xmpp_stanza_get_child_by_name_and_ns(iq, "query", kNsRoster))
            {
                // A roster push comes only from our own account.
                if (!from.empty() && self->Bare(from.c_str()) != self->Own())
                    return 1;
                for (xmpp_stanza_t* item = xmpp_stanza_get_children(query); item; item = xmpp_stanza_get_next(item))
                    if (Str(xmpp_stanza_get_name(item)) == "item")
                        self->RosterItem(item);
                // The protocol wants every roster push acknowledged under its own id.
                self->SendXml("<iq type='result' id='" + Escape(id) + "'/>");
                return 1;
            }
        if (type == "get" && xmpp_stanza_get_child_by_name_and_ns(iq, "ping", kNsPing))
        {
            self->SendXml("<iq type='result' id='" + Escape(id) + "' to='" + Escape(from) + "'/>");
            return 1;
        }
        // An error counts as an answer too: a refused ping has made the round trip just the same.
        // Replies to other requests also pass through here and match no entry in m_Pings.
        if (type == "result" || type == "error")
            if (auto it = self->m_Pings.find(id); it != self->m_Pings.end())
            {
                XmppEvent e;
                e.m_eKind = XmppEvent::PONG;
                e.m_From = from;
                e.m_iMilliseconds = int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - it->second)
                                                .count());
                // Erased only after the time was read from it. A second reply with the same id
                // then finds nothing and raises no event.
                self->m_Pings.erase(it);
                self->Push(e);
            }
        return 1;
    }

    // Takes the rooms from the service's reply and asks each for its member count. An error reply
    // has no query, so it ends as an empty list.
    static int OnDiscoItems(xmpp_conn_t*, xmpp_stanza_t* reply, void* user)
    {
        auto* self = static_cast<cImpl*>(user);
        self->m_Rooms.clear();
        self->m_RoomTitles.clear();
        self->m_RoomOccupants.clear();
        const std::string suffix = "@" + self->Service();
        if (xmpp_stanza_t* query = xmpp_stanza_get_child_by_name_and_ns(reply, "query", kNsDiscoItems))
            for (xmpp_stanza_t* item = xmpp_stanza_get_children(query); item; item = xmpp_stanza_get_next(item))
            {
                const std::string jid = Str(xmpp_stanza_get_attribute(item, "jid"));
                if (jid.size() > suffix.size() && jid.compare(jid.size() - suffix.size(), suffix.size(), suffix) == 0)
                {
                    self->m_Rooms.push_back(jid.substr(0, jid.size() - suffix.size()));
                    const std::string title = Str(xmpp_stanza_get_attribute(item, "name"));
                    self->m_RoomTitles.push_back(title.empty() ? self->m_Rooms.back() : title);
                }
            }
        // Each room's count of members is asked of the room; the list is
        // complete once every room answered (an error answer counts none).
        self->m_RoomOccupants.assign(self->m_Rooms.size(), 0);
        // Set to the full number before the first request goes out, as OnRoomInfo counts it down
        // with each reply.
        self->m_iRoomInfosPending = int32_t(self->m_Rooms.size());
        for (const std::string& room : self->m_Rooms)
        {
            const std::string id = self->NextId();
            xmpp_id_handler_add(self->m_pConn, OnRoomInfo, id.c_str(), self);
            self->SendXml("<iq type='get' id='" + id + "' to='" + Escape(room + suffix) + "'><query xmlns='" +
                          kNsDiscoInfo + "'/></iq>");
        }
        // Without rooms no reply will come to finish the list, so it is reported here.
        if (self->m_iRoomInfosPending == 0)
            self->PushRoomList();
        return 0;
    }

    // The event carries no rooms. Whoever receives it reads Rooms, RoomTitles and RoomOccupants.
    void PushRoomList()
    {
        XmppEvent e;
        e.m_eKind = XmppEvent::ROOM_LIST;
        Push(e);
    }

    // The members of a room, as its information form gives them; -1 without one.
    static int32_t OccupantsOf(xmpp_stanza_t* reply)
    {
        // The count lies at query, form "x", the field named kOccupantsField, then its "value".
        xmpp_stanza_t* query = xmpp_stanza_get_child_by_name_and_ns(reply, "query", kNsDiscoInfo);
        xmpp_stanza_t* form = query ? xmpp_stanza_get_child_by_name_and_ns(query, "x", "jabber:x:data") : nullptr;
        for (xmpp_stanza_t* f = form ? xmpp_stanza_get_children(form) : nullptr; f; f = xmpp_stanza_get_next(f))
        {
            if (Str(xmpp_stanza_get_name(f)) != "field" || Str(xmpp_stanza_get_attribute(f, "var")) != kOccupantsField)
                continue;
            xmpp_stanza_t* value = xmpp_stanza_get_child_by_name(f, "value");
            char* pText = value ? xmpp_stanza_get_text(value) : nullptr;
            const std::string text = Str(pText);
            // This method is static and has no context of its own, so it takes the reply's to free
            // the text.
            if (pText)
                xmpp_free(xmpp_stanza_get_context(reply), pText);
            // A count the service could not mean (not a small decimal number) is none.
            if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
                return -1;
            // At most six digits get here, so 999999 is the largest value and fits; "-3" and
            // "1234567" have already given -1.
            return int32_t(std::strtol(text.c_str(), nullptr, 10));
        }
        return -1;
    }

    static int OnRoomInfo(xmpp_conn_t*, xmpp_stanza_t* reply, void* user)
    {
        // Replies may come in any order, so the room is found by the sender's address.
        auto* self = static_cast<cImpl*>(user);
        const std::string room = self->Bare(xmpp_stanza_get_from(reply));
        const std::string suffix = "@" + self->Service();
        for (size_t i = 0; i < self->m_Rooms.size(); ++i)
            if (room == self->m_Rooms[i] + suffix && Str(xmpp_stanza_get_type(reply)) == "result")
                self->m_RoomOccupants[i] = std::max(0, OccupantsOf(reply));
        // Every reply counts, an error or an unknown sender too, or the list would never be
        // finished. With three rooms the counter goes 2, 1, 0, and the third reply reports the
        // list.
        if (self->m_iRoomInfosPending > 0 && --self->m_iRoomInfosPending == 0)
            self->PushRoomList();
        return 0;
    }

    // Handles a presence from the room in m_Room: a refusal, a departure, or a member who is new
    // or has changed keys. The room's name goes into the event first, since m_Room may be cleared
    // on the way.
    void RoomPresence(xmpp_stanza_t* presence, const std::string& type, const std::string& nick)
    {
        XmppEvent e;
        e.m_Room = m_Room;
        e.m_Nick = nick;
        if (type == "error")
        {
            xmpp_stanza_t* error = xmpp_stanza_get_child_by_name(presence, "error");
            const bool bConflict = error && xmpp_stanza_get_child_by_name(error, "conflict");
            e.m_eKind = bConflict ? XmppEvent::ROOM_NICK_TAKEN : XmppEvent::ERROR;
            e.m_Nick = m_RoomNick;
            xmpp_stanza_t* condition = error ? xmpp_stanza_get_children(error) : nullptr;
            e.m_Text = bConflict ? "nickname in use"
                                 : "the room refused the join (" +
                                       Str(condition ? xmpp_stanza_get_name(condition) : nullptr) + ")";
            // Any refusal but a nick conflict ends our tie to the room. A conflict does so only
            // when the error names the nick we hold in m_RoomNick.
            if (!bConflict || nick == m_RoomNick)
                m_Room.clear();
            Push(e);
            return;
        }
        // The nick alone does not settle who is meant, as the room may have given us another.
        // Status 110 marks a presence as our own, and 201 says that the room was just created.
        bool bSelf = nick == m_RoomNick, bCreated = false;
        if (xmpp_stanza_t* x = xmpp_stanza_get_child_by_name_and_ns(presence, "x", kNsMucUser))
            for (xmpp_stanza_t* s = xmpp_stanza_get_children(x); s; s = xmpp_stanza_get_next(s))
                if (Str(xmpp_stanza_get_name(s)) == "status")
                {
                    const std::string code = Str(xmpp_stanza_get_attribute(s, "code"));
                    bSelf = bSelf || code == "110";
                    bCreated = bCreated || code == "201";
                }
        // A room this join created is opened to others at once, as it stands.
        if (bSelf && bCreated)
            SendXml("<iq type='set' id='" + NextId() + "' to='" + Escape(m_Room + "@" + Service()) +
                    "'><query xmlns='" + kNsMucOwner + "'><x xmlns='jabber:x:data' type='submit'/></query></iq>");
        if (type == "unavailable")
        {
            m_Members.erase(nick);
            e.m_eKind = XmppEvent::ROOM_LEFT;
            // Once our own departure is confirmed the room is forgotten, and later stanzas from it
            // no longer count as room traffic.
            if (bSelf)
                m_Room.clear(), m_Members.clear();
            Push(e);
            return;
        }
        // Has to be read before the next line, which creates the entry.
        const bool bNew = !m_Members.count(nick);
        m_Members[nick] = e.m_Keys = ReadRoomKeys(presence);
        // Only our first presence reports the join; later ones, such as after SetRoomKeys, are
        // plain ROOM_PRESENCE. A room sends the members already there before ourselves, so their
        // events come ahead of ROOM_JOINED.
        if (bSelf && bNew)
        {
            // Takes over the nick the room actually gave, which SetRoomKeys and LeaveRoom then
            // address.
            m_RoomNick = nick;
            XmppEvent joined;
            joined.m_eKind = XmppEvent::ROOM_JOINED;
            joined.m_Room = m_Room;
            joined.m_Nick = nick;
            Push(joined);
        }
        e.m_eKind = XmppEvent::ROOM_PRESENCE;
        Push(e);
    }

    static int OnPresence(xmpp_conn_t*, xmpp_stanza_t* presence, void* user)
    {
        auto* self = static_cast<cImpl*>(user);
        const char* from = xmpp_stanza_get_from(presence);
        const std::string bare = self->Bare(from), type = Str(xmpp_stanza_get_type(presence));
        if (bare.empty())
            return 1;
        // Tested first, so that a room's address is never remembered as a person's or looked up
        // among the friends.
        if (!self->m_Room.empty() && bare == self->m_Room + "@" + self->Service())
        {
            self->RoomPresence(presence, type, self->Resource(from));
            return 1;
        }
        self->Remember(bare);
        XmppEvent e;
        e.m_From = bare;
        if (type == "subscribe")
        {
            if (xmpp_stanza_t* nick = xmpp_stanza_get_child_by_name_and_ns(presence, "nick", kNsNick))
            {
                char* pText = xmpp_stanza_get_text(nick);
                // Done before the FRIEND_REQUEST is pushed, so NicknameOf already knows the name
                // when the event is read.
                self->RememberNickname(bare, Str(pText));
                if (pText)
                    xmpp_free(self->m_pCtx, pText);
            }
            // One we asked, or a friend, answering in kind is taken at once.
            if (self->m_Asked.count(bare) || self->FindFriend(bare))
                self->SendXml("<presence type='subscribed' to='" + Escape(bare) + "'/>");
            else
            {
                e.m_eKind = XmppEvent::FRIEND_REQUEST;
                self->Push(e);
            }
        }
        else if (type.empty() || type == "unavailable")
            if (XmppFriend* f = self->FindFriend(bare))
            {
                // An available presence has no type at all. Presences from people who are not
                // friends change nothing here.
                f->m_bOnline = type.empty();
                e.m_eKind = XmppEvent::FRIEND_STATUS;
                e.m_bOnline = f->m_bOnline;
                self->Push(e);
            }
        return 1;
    }

    static int OnMessage(xmpp_conn_t*, xmpp_stanza_t* message, void* user)
    {
        auto* self = static_cast<cImpl*>(user);
        const char* from = xmpp_stanza_get_from(message);
        const std::string bare = self->Bare(from), type = Str(xmpp_stanza_get_type(message));
        if (bare.empty() || type == "error")
            return 1;
        char* pBody = xmpp_message_get_body(message);
        const std::string body = Str(pBody);
        // Freed right after copying, so each return below leaves nothing behind.
        xmpp_free(self->m_pCtx, pBody);
        // Room history replayed on a join is not news.
        if (xmpp_stanza_get_child_by_name_and_ns(message, "delay", kNsDelay))
            return 1;
        XmppEvent e;
        e.m_Text = body;
        const bool bFromRoom = !self->m_Room.empty() && bare == self->m_Room + "@" + self->Service();
        if (bFromRoom)
        {
            if (body.empty())
                return 1;
            // From a room, anything not marked "groupchat" was sent by one member to us alone.
            e.m_eKind = type == "groupchat" ? XmppEvent::ROOM_MESSAGE : XmppEvent::ROOM_PRIVATE;
            e.m_Room = self->m_Room;
            e.m_Nick = self->Resource(from);
            self->Push(e);
            return 1;
        }
        e.m_eKind = XmppEvent::MESSAGE;
        e.m_From = bare;
        if (xmpp_stanza_t* game = xmpp_stanza_get_child_by_name_and_ns(message, "game", kGameNamespace))
            e.m_Invitation = self->Text(game);
        // A message with neither text nor invitation, such as a typing notice, makes no event.
        if (body.empty() && e.m_Invitation.empty())
            return 1;
        self->Remember(bare);
        self->Push(e);
        return 1;
    }

    // Writes the form ReadRoomKeys takes: key 3 with "a" and key 17 with "b" give the attributes
    // k3='a' and k17='b'. The letter is needed because an XML name cannot begin with a digit. No
    // limit is applied here; the reader applies its own.
    std::string KeysXml(const RoomKeys& keys)
    {
        std::string xml = std::string("<game xmlns='") + kGameNamespace + "'";
        for (const auto& [n, v] : keys)
            xml += " k" + std::to_string(n) + "='" + Escape(v) + "'";
        return xml + "/>";
    }
};

// Only stores the settings; nothing is opened before Start.
cXmppConnection::cXmppConnection(XmppSettings settings) : m_pImpl(std::make_unique<cImpl>())
{
    m_pImpl->m_Settings = std::move(settings);
}

// Defined here because the unique_ptr can destroy cImpl only where its full type is known.
// Destroying it closes the session.
cXmppConnection::~cXmppConnection() = default;

// Ends any earlier session and begins a new one. False means nothing could be begun; true means
// only that the attempt is under way, with the outcome to follow as CONNECTED or CONNECT_FAILED.
// Known profiles, nicknames and events not yet taken are kept.
bool cXmppConnection::Start(const std::string& nickname, const std::string& password, bool bRegister)
{
    cImpl& d = *m_pImpl;
    d.Close();
    InitialiseOnce();
    d.m_pCtx = xmpp_ctx_new(nullptr, nullptr);
    if (!d.m_pCtx || nickname.empty())
        return false;
    d.m_Nickname = nickname;
    d.m_Password = password;
    d.m_bRegistered = d.m_bLoginPending = d.m_bFailed = d.m_bTlsRequested = false;
    d.m_RegisterError.clear();
    d.m_Friends.clear();
    d.m_Asked.clear();
    d.m_Rooms.clear();
    d.m_RoomTitles.clear();
    d.m_RoomOccupants.clear();
    d.m_iRoomInfosPending = 0;
    d.m_Members.clear();
    d.m_Room.clear();
    return bRegister ? d.ConnectForRegistration() : d.ConnectClient();
}

void cXmppConnection::Stop() { m_pImpl->Close(); }

// Has to be called regularly, as replies are read and handlers run from here. It does nothing
// before Start or after Stop.
void cXmppConnection::Process(unsigned long milliseconds)
{
    cImpl& d = *m_pImpl;
    if (!d.m_pCtx)
        return;
    xmpp_run_once(d.m_pCtx, milliseconds);
    // By now xmpp_run_once has returned and no handler of the registration connection is active,
    // so ConnectClient may release it.
    if (d.m_bLoginPending)
    {
        d.m_bLoginPending = false;
        d.m_bTlsRequested = false;
        if (!d.ConnectClient())
            d.Fail("the service could not be reached");
    }
}

// The swap leaves the queue empty, so each event is handed out once.
std::vector<XmppEvent> cXmppConnection::TakeEvents()
{
    std::vector<XmppEvent> events;
    events.swap(m_pImpl->m_Events);
    return events;
}

bool cXmppConnection::IsOnline() const { return m_pImpl->m_bOnline; }
std::string cXmppConnection::BareAddress() const { return m_pImpl->Own(); }
std::string cXmppConnection::AddressOf(const std::string& nickname) const
{
    return LocalPartOf(nickname) + "@" + m_pImpl->Domain();
}
int32_t cXmppConnection::ProfileOfNickname(const std::string& nickname)
{
    const std::string bare = AddressOf(nickname);
    // Not covered by the next call, which keeps nothing for a nickname it rejects: this way the id
    // returned can be resolved in any case.
    m_pImpl->Remember(bare);
    m_pImpl->RememberNickname(bare, nickname);
    return ProfileIdOf(bare);
}

// For an address whose nickname was never learned, the part before the '@' stands in, in its
// escaped form: "big\20joe@host" gives "big\20joe".
std::string cXmppConnection::NicknameOf(const std::string& bare) const
{
    if (const auto it = m_pImpl->m_Nicknames.find(bare); it != m_pImpl->m_Nicknames.end())
        return it->second;
    return bare.substr(0, bare.find('@'));
}

// An id whose address was never met gives an empty string.
std::string cXmppConnection::AddressOfProfile(int32_t id) const
{
    const auto it = m_pImpl->m_Profiles.find(id);
    return it == m_pImpl->m_Profiles.end() ? std::string() : it->second;
}

// Going offline here only tells the others; the connection stays open, and the text is not used.
void cXmppConnection::SetStatus(bool bOnline, const std::string& text)
{
    m_pImpl->SendXml(bOnline ? "<presence><status>" + Escape(text) + "</status></presence>"
                             : std::string("<presence type='unavailable'/>"));
}

void cXmppConnection::SendChat(const std::string& toBare, const std::string& text)
{
    m_pImpl->SendXml("<message type='chat' to='" + Escape(toBare) + "'><body>" + Escape(text) + "</body></message>");
}

// Has no body: OnMessage at the other end finds the game element and puts its text into
// m_Invitation.
void cXmppConnection::SendInvitation(const std::string& toBare, const std::string& game)
{
    m_pImpl->SendXml("<message type='chat' to='" + Escape(toBare) + "'><game xmlns='" + kGameNamespace + "'>" +
                     Escape(game) + "</game></message>");
}

void cXmppConnection::RequestFriend(const std::string& bare)
{
    // Lets OnPresence grant the other side's request in return without asking the user. The entry
    // lasts until the next Start.
    m_pImpl->m_Asked.insert(bare);
    m_pImpl->SendXml("<presence type='subscribe' to='" + Escape(bare) + "'><nick xmlns='" + kNsNick + "'>" +
                     Escape(m_pImpl->m_Nickname) + "</nick></presence>");
}

void cXmppConnection::AcceptFriend(const std::string& bare)
{
    // Accepting makes the friendship mutual: each sees the other.
    m_pImpl->SendXml("<presence type='subscribed' to='" + Escape(bare) + "'/>");
    // Skipped when we already see them, as a second request would gain nothing.
    if (!IsFriend(bare))
        RequestFriend(bare);
}

void cXmppConnection::DeclineFriend(const std::string& bare)
{
    m_pImpl->SendXml("<presence type='unsubscribed' to='" + Escape(bare) + "'/>");
}

void cXmppConnection::RemoveFriend(const std::string& bare)
{
    // Removing the roster item ends the subscription in both directions. The reply needs no
    // handler; the roster push that follows goes through RosterItem, which copes with an entry
    // already gone.
    m_pImpl->SendXml("<iq type='set' id='" + m_pImpl->NextId() + "'><query xmlns='" + kNsRoster + "'><item jid='" +
                     Escape(bare) + "' subscription='remove'/></query></iq>");
    // No friend from now on, before the service's roster push confirms it:
    // a friends list filled at once no longer shows it.
    if (XmppFriend* f = m_pImpl->FindFriend(bare))
        m_pImpl->m_Friends.erase(m_pImpl->m_Friends.begin() + (f - m_pImpl->m_Friends.data()));
}

// A reference to the live list, which Process, Start and RemoveFriend can change; copy it to keep
// it across those calls.
const std::vector<XmppFriend>& cXmppConnection::Friends() const { return m_pImpl->m_Friends; }
bool cXmppConnection::IsFriend(const std::string& bare) const
{
    return const_cast<cImpl&>(*m_pImpl).FindFriend(bare) != nullptr;
}

std::string cXmppConnection::RoomService() const { return m_pImpl->Service(); }

// Does nothing while offline. The old lists stay readable until the reply arrives, and ROOM_LIST
// tells when the new ones are complete.
void cXmppConnection::ListRooms()
{
    cImpl& d = *m_pImpl;
    if (!d.m_pConn || !d.m_bOnline)
        return;
    const std::string id = d.NextId();
    xmpp_id_handler_add(d.m_pConn, cImpl::OnDiscoItems, id.c_str(), &d);
    d.SendXml("<iq type='get' id='" + id + "' to='" + Escape(d.Service()) + "'><query xmlns='" + kNsDiscoItems +
              "'/></iq>");
}

const std::vector<std::string>& cXmppConnection::Rooms() const { return m_pImpl->m_Rooms; }
const std::vector<std::string>& cXmppConnection::RoomTitles() const { return m_pImpl->m_RoomTitles; }
const std::vector<int32_t>& cXmppConnection::RoomOccupants() const { return m_pImpl->m_RoomOccupants; }

std::string cXmppConnection::OwnAddress() const
{
    // The local end of a datagram socket aimed at the service: the address
    // this machine reaches it from (nothing is sent).
    const XmppSettings& s = m_pImpl->m_Settings;
    addrinfo hints{};
    // IPv4 only, to match the sockaddr_in and the text buffer below.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // The name lookup may block the caller for a while. If it fails the result is an empty string.
    if (getaddrinfo(s.m_Host.c_str(), std::to_string(s.m_iPort).c_str(), &hints, &found) != 0 || !found)
        return std::string();
    std::string address;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in own{};
    socklen_t n = sizeof(own);
    char text[INET_ADDRSTRLEN] = {};
    // Each step needs the one before it. If any fails the address stays empty, and the socket and
    // lookup result are still given back below.
    if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&own), &n) == 0 &&
        inet_ntop(AF_INET, &own.sin_addr, text, sizeof(text)))
        address = text;
    if (fd >= 0)
        close(fd);
    freeaddrinfo(found);
    return address;
}

void cXmppConnection::JoinRoom(const std::string& room, const std::string& nick, const RoomKeys& keys)
{
    cImpl& d = *m_pImpl;
    // Set before the request is sent, because OnPresence recognises the room's answers by it. Only
    // one room is held at a time.
    d.m_Room = room;
    d.m_RoomNick = nick;
    d.m_RoomKeys = keys;
    d.m_Members.clear();
    // The "x" element makes this presence a join. It asks for no history, and OnMessage drops
    // delayed messages in case some come anyway.
    d.SendXml("<presence to='" + Escape(room + "@" + d.Service() + "/" + nick) + "'><x xmlns='" + kNsMuc +
              "'><history maxstanzas='0'/></x>" + d.KeysXml(keys) + "</presence>");
}

// Sends the keys as a new presence, without the "x" element of a join. Receivers replace a
// member's whole set, so pass every key, not just the changed ones.
void cXmppConnection::SetRoomKeys(const RoomKeys& keys)
{
    cImpl& d = *m_pImpl;
    if (d.m_Room.empty())
        return;
    d.m_RoomKeys = keys;
    d.SendXml("<presence to='" + Escape(d.m_Room + "@" + d.Service() + "/" + d.m_RoomNick) + "'>" + d.KeysXml(keys) +
              "</presence>");
}

void cXmppConnection::LeaveRoom()
{
    cImpl& d = *m_pImpl;
    if (d.m_Room.empty())
        return;
    // m_Room is kept for now: the room's answer must still be recognised as such, and RoomPresence
    // clears it then.
    d.SendXml("<presence type='unavailable' to='" + Escape(d.m_Room + "@" + d.Service() + "/" + d.m_RoomNick) +
              "'/>");
}

// The room sends the message back to its sender as well, so our own text returns as a
// ROOM_MESSAGE.
void cXmppConnection::SendRoomMessage(const std::string& text)
{
    cImpl& d = *m_pImpl;
    if (!d.m_Room.empty())
        d.SendXml("<message type='groupchat' to='" + Escape(d.m_Room + "@" + d.Service()) + "'><body>" +
                  Escape(text) + "</body></message>");
}

// Goes to the member's address inside the room, so neither side needs the other's real one; it
// arrives there as ROOM_PRIVATE.
void cXmppConnection::SendRoomPrivate(const std::string& nick, const std::string& text)
{
    cImpl& d = *m_pImpl;
    if (!d.m_Room.empty())
        d.SendXml("<message type='chat' to='" + Escape(d.m_Room + "@" + d.Service() + "/" + nick) + "'><body>" +
                  Escape(text) + "</body><x xmlns='" + kNsMucUser + "'/></message>");
}

const std::map<std::string, RoomKeys>& cXmppConnection::RoomMembers() const { return m_pImpl->m_Members; }
std::string cXmppConnection::CurrentRoom() const { return m_pImpl->m_Room; }

void cXmppConnection::Ping(const std::string& to)
{
    cImpl& d = *m_pImpl;
    const std::string id = d.NextId();
    // Noted before sending, so the time covers the whole round trip. No id handler is added: OnIq
    // finds the reply by this entry and pushes the PONG.
    d.m_Pings[id] = std::chrono::steady_clock::now();
    d.SendXml("<iq type='get' id='" + id + "' to='" + Escape(to) + "'><ping xmlns='" + kNsPing + "'/></iq>");
}
}  // namespace platform::online

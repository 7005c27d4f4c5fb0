// The online service's connection: one XMPP client over libstrophe, serviced
// on the caller's thread by Process, which turns what arrived into events the
// caller takes with TakeEvents.
//
// - Login as nickname@host; a new user is registered in band first.
// - Friends are roster subscriptions; a friend's status is its presence.
// - Private messages and invitations are chat messages; an invitation carries
//   its game in an element of the game's own namespace.
// - A group room is a multi-user chat room of the host's room service; a
//   member's keys ride on its presence in the room.
// - A profile ID is a 31-bit hash of a bare address; the layer keeps the
//   addresses it has met by ID.
// The TLS demand is a setting; without TLS the password is sent only to a
// loopback address.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::online
{
// The namespace of the game's own elements (invitations, room keys).
inline constexpr const char* kGameNamespace = "urn:tessarand:game:0";

struct XmppSettings
{
    std::string m_Host = "localhost";   // the service's host: the domain of every address
    int32_t m_iPort = 5222;
    bool m_bRequireTLS = true;
    std::string m_RoomService;          // empty: "rooms." + host
};

// A room member's keys (number -> text), as its presence carries them.
using RoomKeys = std::map<int32_t, std::string>;

struct XmppEvent
{
    enum eKind
    {
        CONNECTED,          // logged in (after a registration, when one was asked)
        CONNECT_FAILED,     // m_Text: why
        DISCONNECTED,
        MESSAGE,            // m_From (bare), m_Text; m_Invitation when it carries a game
        FRIEND_REQUEST,     // m_From asks to become a friend
        FRIEND_STATUS,      // m_From went online (m_bOnline) or offline
        ROOM_LIST,          // Rooms() changed (with their titles and members)
        ROOM_JOINED,        // m_Room, m_Nick: our nickname there
        ROOM_NICK_TAKEN,    // m_Room, m_Nick: the nickname asked for is in use
        ROOM_PRESENCE,      // m_Room, m_Nick joined or changed its keys (m_Keys)
        ROOM_LEFT,          // m_Room, m_Nick left (our own leave too)
        ROOM_MESSAGE,       // m_Room, m_Nick, m_Text
        ROOM_PRIVATE,       // m_Room, m_Nick, m_Text
        PONG,               // m_From, m_iMilliseconds
        ERROR,              // m_Text
    };
    eKind m_eKind = ERROR;
    std::string m_From, m_Room, m_Nick, m_Text, m_Invitation;
    bool m_bOnline = false;
    RoomKeys m_Keys;
    int32_t m_iMilliseconds = 0;
};

struct XmppFriend
{
    std::string m_Bare;
    bool m_bOnline = false;
};

// The local part of a nickname's address: lower case, with the characters an
// address cannot hold escaped ("Al da" -> "al\\20da").
std::string LocalPartOf(const std::string& nickname);

// The keys of the game element of a presence given as text (at most 32 keys,
// numbers 0 to 1000, values cut at 1024 bytes); none when it does not parse.
RoomKeys ParseRoomKeys(const std::string& presenceXml);

// The 31-bit profile ID of a bare address.
int32_t ProfileIdOf(const std::string& bare);

class cXmppConnection
{
public:
    explicit cXmppConnection(XmppSettings settings);
    ~cXmppConnection();
    cXmppConnection(const cXmppConnection&) = delete;
    cXmppConnection& operator=(const cXmppConnection&) = delete;

    // Starts logging in (registering first when bRegister); the outcome comes
    // as CONNECTED or CONNECT_FAILED. False when it cannot even start.
    bool Start(const std::string& nickname, const std::string& password, bool bRegister);
    void Stop();
    // Lets the connection work for up to `milliseconds`; events queue up.
    void Process(unsigned long milliseconds = 0);
    std::vector<XmppEvent> TakeEvents();

    bool IsOnline() const;
    std::string BareAddress() const;          // nickname@host
    std::string AddressOf(const std::string& nickname) const;
    // The profile ID of a nickname's account, remembered from now on.
    int32_t ProfileOfNickname(const std::string& nickname);
    // The bare address of a profile ID met so far; empty when unknown.
    std::string AddressOfProfile(int32_t id) const;
    // The nickname of an address as a friend request or a room gave it; else
    // the address's local part.
    std::string NicknameOf(const std::string& bare) const;

    // ----- presence ---------------------------------------------------------
    void SetStatus(bool bOnline, const std::string& text);
    void SendChat(const std::string& toBare, const std::string& text);
    void SendInvitation(const std::string& toBare, const std::string& game);
    void RequestFriend(const std::string& bare);
    void AcceptFriend(const std::string& bare);
    void DeclineFriend(const std::string& bare);
    void RemoveFriend(const std::string& bare);
    const std::vector<XmppFriend>& Friends() const;
    bool IsFriend(const std::string& bare) const;

    // ----- rooms ------------------------------------------------------------
    std::string RoomService() const;
    void ListRooms();
    const std::vector<std::string>& Rooms() const;   // room names, without the service
    const std::vector<std::string>& RoomTitles() const;   // their shown names, by the same index
    const std::vector<int32_t>& RoomOccupants() const;    // their members when listed, by the same index
    void JoinRoom(const std::string& room, const std::string& nick, const RoomKeys& keys);
    void SetRoomKeys(const RoomKeys& keys);          // in the room joined
    void LeaveRoom();
    void SendRoomMessage(const std::string& text);
    void SendRoomPrivate(const std::string& nick, const std::string& text);
    // The members of the room joined and their keys.
    const std::map<std::string, RoomKeys>& RoomMembers() const;
    std::string CurrentRoom() const;

    // The dotted address this machine reaches the service from; empty when unknown.
    std::string OwnAddress() const;

    // ----- ping -------------------------------------------------------------
    void Ping(const std::string& to);

    struct cImpl;

private:
    std::unique_ptr<cImpl> m_pImpl;
};
}  // namespace platform::online

// The online front end's room connection. It works over the front end's
// presence connection (one XMPP client): a group room is the multi-user chat
// room "group<ID>" of the service's room host, listed by service discovery;
// room and player messages are group and private messages there; a hosted
// game is announced by the host's keys on its presence in the group room,
// which every member's game list reads.
//
// The calls that wait (connect, list, join) service the connection until
// their answer came, and every event that arrives meanwhile is handled as
// it would be in the per-frame think.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/online/XmppConnection.h"

class cGamespyInterface;

// A line of the online error log.
void LogGamespyError(const char16_t* pLine);
// A message text that is the service's own offer, not chat, and is dropped.
bool IsGamespyServiceOffer(const std::string& text);
struct MultiplayerGameInfo;

// A game of the online list, as one room member's keys describe it.
struct GamespyServer
{
    std::string m_Nick;                      // the host's nickname in the room
    platform::online::RoomKeys m_Keys;       // its keys, checked
    int32_t m_iPing = 0;
};

// A game of the list by its handle (row data of the shown list); 0 is none.
using GamespyServerHandle = int32_t;

class cGamespyPeer
{
public:
    // The room types.
    static constexpr int32_t kTitleRoom = 0, kGroupRoom = 1, kStagingRoom = 2;
    // The messages of the game listing.
    enum eListingMessage
    {
        LIST_CLEAR,
        LIST_ADD,
        LIST_UPDATE,
        LIST_REMOVE,
    };
    // The keys a host reports (and the addresses it is reached at).
    static constexpr int32_t kKeyHostName = 1, kKeyMapName = 5, kKeyNumPlayers = 8, kKeyMaxPlayers = 10,
                             kKeyGameMode = 11, kKeyPassword = 19, kKeyGameSpeed = 50, kKeyNumAiPlayers = 51,
                             kKeyCustomCastles = 52, kKeyLockTeams = 53, kKeyStartingResources = 54,
                             kKeyGameVersion = 55, kKeyCreatorName = 56;
    static constexpr int32_t kKeyPublicAddress = 100, kKeyPrivateAddress = 101;
    // The room of battle games; every other group room holds conquest games.
    static constexpr int32_t kBattleGroupRoom = 674;
    // The longest nickname (bytes), retry suffix included.
    static constexpr size_t kMaxNickname = 51;

    explicit cGamespyPeer(cGamespyInterface& owner);

    // ----- the room object --------------------------------------------------
    platform::online::cXmppConnection* m_hPeer = nullptr;
    int32_t m_iNickError = -1;
    bool m_bConnected = false;
    int32_t m_iJoinResult = 0;
    char m_szHostNick[128] = {};
    std::vector<int32_t> m_RefreshTimes;

    // The nickname in use, the first one tried and the retries so far.
    std::string m_Nickname, m_FirstNickname;
    int32_t m_iNickRetries = 0;
    // The clock of the hold-back of reports, in seconds (time() unless a test sets one).
    int32_t (*m_pClock)() = nullptr;

    void Create();
    bool SetTitle();
    bool Connect(const std::string& nickname, int32_t profileID);
    void Disconnect();
    // Handles one event of the connection (the think's callbacks); false when
    // it is the presence connection's.
    bool OnEvent(const platform::online::XmppEvent& e);
    // The nickname-error callback: the next retry's nickname, or the error kept.
    void OnNicknameError(int32_t type, const std::string& nickname);

    // ----- group rooms ------------------------------------------------------
    bool JoinGroupRoom(int32_t groupID);
    bool JoinSelectedGroupRoom();
    void LeaveGroupRoom();
    void LeaveStagingRoom();
    void ListGroupRooms();
    static void EnableJoinRoomButton(bool bEnable);
    bool InRoom(int32_t roomType) const;
    // The group room joined; 0 when none.
    int32_t m_iGroupRoom = 0;
    // The text key of a join result.
    static const char16_t* JoinResultKey(int32_t result);
    // The group ID of a room name "group<ID>"; 0 for any other name.
    static int32_t GroupIdOf(const std::string& room);

    // ----- the game list ----------------------------------------------------
    void StartListingGames();
    void StopListingGames();
    bool m_bListing = false;
    // The listing callback, as the service reports a game.
    void OnListingMessage(eListingMessage message, GamespyServerHandle server);
    GamespyServerHandle GetSelectedServer() const;
    bool GetServerInfo(GamespyServerHandle server, MultiplayerGameInfo* pInfo, bool* pHasPassword) const;
    std::u16string GetServerAddress(GamespyServerHandle server) const;
    int32_t GetServerVersion(GamespyServerHandle server) const;
    // A server's key as text (the default when it has none) and as a decimal integer.
    std::string ServerString(GamespyServerHandle server, int32_t key, const std::string& def) const;
    int32_t ServerInt(GamespyServerHandle server, int32_t key, int32_t def) const;
    int32_t ServerPing(GamespyServerHandle server) const;
    const GamespyServer* Server(GamespyServerHandle server) const;
    // A room member's game takes the keys (checked); its handle.
    GamespyServerHandle SetServerKeys(const std::string& nick, const platform::online::RoomKeys& checked);
    // The handle of a room member's game (made when bMake); 0 when none.
    GamespyServerHandle ServerOfNick(const std::string& nick, bool bMake);
    // A member's keys as a game of the list: unknown keys and values that are
    // too long or badly formed are dropped, each with a log line.
    static platform::online::RoomKeys CheckServerKeys(const platform::online::RoomKeys& keys);
    // Reads a hexadecimal number as the version key is written.
    static int32_t ReadHexNumber(const char* text);

    // ----- hosting ----------------------------------------------------------
    // The keys of the current front end's game, as the host reports them.
    platform::online::RoomKeys ServerKeys() const;
    // The text a server key reports for the front end's game.
    std::string ServerKeyValue(int32_t key) const;
    void StartReporting();
    void StopReporting();
    bool m_bReporting = false;
    void AddRefreshTime();
    void ReportDueChanges();
    // Each frame while hosting: a change of the game's keys since they were
    // last noted is reported after the hold-back (AddRefreshTime).
    void NoteGameChanges();

    // ----- players and chat -------------------------------------------------
    void RefreshRoomPlayers(int32_t roomType);
    void SendChat(int32_t type, const char16_t* text, const char16_t* target, int32_t roomType);

private:
    int32_t Now() const;
    // Services the connection until bDone holds or the seconds passed.
    bool WaitFor(const bool& bDone, int32_t seconds);
    void OnMemberPresence(const platform::online::XmppEvent& e);
    void OnMemberLeft(const std::string& nick);
    void OnDisconnected(const std::string& reason);

    cGamespyInterface& m_Owner;
    std::map<GamespyServerHandle, GamespyServer> m_Servers;
    GamespyServerHandle m_hNextServer = 1;
    bool m_bRoomsListed = false, m_bJoinAnswered = false;
    std::string m_JoinRoom;
    // The keys last noted by NoteGameChanges, and this machine's address as
    // the service sees it (taken when reporting starts).
    platform::online::RoomKeys m_NotedKeys;
    std::string m_OwnAddress;
    platform::online::RoomKeys GameKeys() const;
};

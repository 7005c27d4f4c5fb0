// The network session: the TCP connections of a network game in a star (a
// client has one connection, to the server; the server one per client), the
// 20 network player slots of the staging room, the 500-byte send batch of
// each connection, the one 50,000-byte receive buffer that reassembles
// frames, the keep-alive, the sweep of lost connections and the UDP endpoint
// of the local-network discovery. One session lives in the game object
// (cGame::m_NetSession) for the whole run; the multiplayer message systems
// drive it once a frame. Main thread only; every socket is non-blocking.
//
// A frame on the wire: a 32-bit length L (the message's length + 1), the
// message (its ID byte first) and the byte 0x45. A frame is at most
// kMaxFrameBytes long, so that the receiver can always complete it.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sockets/Sockets.h"

class cMessageSystem;
class cNetSession;
struct MultiplayerGameInfo;

// One player place in the staging room and in the game.
struct NetPlayerSlot
{
    std::unique_ptr<char16_t[]> m_pName;   // null: the slot is free
    uint8_t m_bReady = 0;
    int32_t m_iPlayerID = -1;              // the house chosen, -1 none
    int32_t m_iHeraldryColor = -1;
    int32_t m_iHeraldryPattern = -1;
    int32_t m_iPortrait = -1;
    int32_t m_iTrim = -1;

    bool HasName() const { return m_pName != nullptr; }
    const char16_t* GetName() const { return m_pName.get(); }
    // Stores a copy of the text; null clears the name.
    void SetName(const char16_t* name);
    // Frees the name, clears the ready flag and the house; the heraldry stays.
    void Clear();
};

// One castle layout of a peer's list (message 130).
struct NetCastleRecord
{
    int32_t m_iValue = 0;
    std::u16string m_Name;
};

// One TCP peer, or the UDP discovery endpoint.
struct sBattleOrder;
struct sOpenTacticalBattle;
struct cUIMessageEvent;
class cServerResourceParcel;
class cServerResourceArmyData;

class NetConnection
{
public:
    static constexpr int32_t kSendBufferBytes = 500;
    // Bytes a connection keeps for a peer that takes them more slowly than
    // they are sent; a peer that falls further behind is dropped.
    static constexpr size_t kMaxBacklogBytes = 1 << 20;

    NetConnection(cNetSession* session, sockets::Handle socket);
    ~NetConnection();
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    // Frames the message into the send batch; false on a dead connection.
    bool Send(const uint8_t* message, int32_t length);
    void Append(const uint8_t* message, int32_t length);
    // Hands the batch (and what an earlier partial send left) to the socket.
    void Flush();
    void Close();
    void CheckKeepAlive();
    // Bytes framed or left by a partial send that have not reached the socket.
    size_t PendingBytes() const { return size_t(m_iSendFill) + m_Unsent.size(); }

    sockets::Handle m_hSocket = sockets::kInvalidHandle;
    sockets::Address m_Address;
    uint8_t m_aSendBuffer[kSendBufferBytes] = {};
    int32_t m_iSendFill = 0;
    NetConnection* m_pNext = nullptr;
    int32_t m_iPlayerID = -1;
    int32_t m_iSlot = -1;
    int32_t m_iNumber = -1;
    uint8_t m_bReady = 0;
    cNetSession* m_pSession = nullptr;
    std::unique_ptr<uint8_t[]> m_pCarry;
    int32_t m_iCarryLength = 0;
    time_t m_tLastSend = 0;
    uint8_t m_bDead = 0;
    uint8_t m_bCastlesReceived = 0;
    std::unique_ptr<std::vector<NetCastleRecord>> m_pCastles;
    uint32_t m_iRoundTripMs = 0;
    // When the peer last delivered bytes; a peer silent for kSilenceSeconds is dropped.
    time_t m_tLastReceive = 0;
    // Unknown or malformed frames this peer has sent; the second one drops it.
    int32_t m_iBadFrames = 0;
    // The rest of a partial send, sent before anything newer.
    std::vector<uint8_t> m_Unsent;

private:
    // Sends the bytes after what is waiting; what the socket does not take waits.
    void SendOrKeep(const uint8_t* data, size_t size);
};

// The ports and the broadcast target of the session.
struct NetSettings
{
    uint16_t m_uGamePort = 29901;
    uint16_t m_uDiscoveryPort = 6024;
    char m_szDiscoveryTarget[16] = "255.255.255.255";
};

// The fields of a game-info packet (the UDP announcement and message 117).
struct NetGameInfoFields
{
    std::u16string m_Address;       // the sender's address (UDP only)
    std::u16string m_GameName;
    std::u16string m_HostName;      // after the first "*" of the game text
    bool m_bHasHostName = false;
    std::u16string m_Scenario;
    std::u16string m_Password;
    int32_t m_iGameSpeed = 0;
    int32_t m_bCustomCastles = 0;
    int32_t m_bLockTeams = 0;
    int32_t m_iStartingResources = 0;
    int32_t m_iMaxPlayers = 0;
    int32_t m_iGameVersion = 0;
    int32_t m_iNumPlayers = 0;
    uint16_t m_uReason = 0;
    int32_t m_iSlot = -1;
};

class cNetSession
{
public:
    static constexpr int32_t kPlayerSlots = 20;
    static constexpr int32_t kReceiveBufferBytes = 50000;
    // The longest frame: the receive buffer must hold a whole one.
    static constexpr int32_t kMaxFrameBytes = kReceiveBufferBytes - 1;
    static constexpr int32_t kMaxFrameLength = kMaxFrameBytes - 4;   // L, 1..49,995
    static constexpr uint8_t kFrameTrailer = 0x45;
    static constexpr int32_t kKeepAliveSeconds = 3;
    static constexpr int32_t kSilenceSeconds = 30;
    // Messages up to this many bytes are built in the shared work buffer.
    static constexpr int32_t kWorkBufferBytes = 10240;
    // The longest text of a name field (260 characters with its zero) and of a password (24).
    static constexpr int32_t kMaxNameChars = 259;
    static constexpr int32_t kMaxPasswordChars = 23;

    cNetSession();
    ~cNetSession();
    cNetSession(const cNetSession&) = delete;
    cNetSession& operator=(const cNetSession&) = delete;

    // ---- slots
    // Slot 0..19, null for another number.
    NetPlayerSlot* GetPlayerSlot(int32_t i) { return i >= 0 && i < kPlayerSlots ? &m_aSlots[i] : nullptr; }
    const NetPlayerSlot* GetPlayerSlot(int32_t i) const
    {
        return i >= 0 && i < kPlayerSlots ? &m_aSlots[i] : nullptr;
    }
    int32_t GetPlayerCount() const;
    int32_t CountUsedSlots() const;
    // The lowest free slot 1..19, named " " so that it counts as taken; -1 when all are taken.
    int32_t AssignFreeSlot(NetConnection* connection);
    // The name made unique among the slots, ignoring case: the text itself, or
    // the text followed by 0, 1, 2 ... until no slot holds it. The slot that
    // takes the name (exceptSlot) does not count: its own name is replaced.
    std::u16string MakeUniqueName(const char16_t* name, int32_t exceptSlot = -1) const;

    // ---- connections
    bool OpenListenSocket();
    void AcceptConnection();
    int32_t AddClientConnection(NetConnection* connection);
    void CloseListenSocket();
    bool OpenClientSocket();
    bool ConnectToServer(const char16_t* address);
    // state: 0 still trying, 1 connected, 2 failed.
    bool PollConnect(int32_t& state);
    void ClientUpdate();
    void ServerUpdate();
    void ReceiveAll(bool bEndGame);
    bool Receive(NetConnection* connection);
    void RemoveDeadConnections(bool bEndGame);
    void FlushAll();
    void SendToList(NetConnection* first, const uint8_t* message, int32_t length);
    void SendToListExcept(NetConnection* first, NetConnection* except, const uint8_t* message, int32_t length);
    void Shutdown();
    NetConnection* FindConnectionByPlayer(int32_t playerID) const;
    NetConnection* FindWaitedForConnection() const;
    // The frame loop's end: every batch flushed, and when the sweep found the
    // last client of a running game gone, the single-player message system
    // installed (never inside the sweep, which runs inside the message
    // system's own Update).
    void FinishFrame();

    // ---- wire (cNetSession_Wire.cpp)
    // Decodes the frame at frame (its length first) of at most avail bytes;
    // answers the byte after its trailer. A frame that is not whole, whose
    // length is outside 1..kMaxFrameLength, whose trailer is not 0x45, whose
    // ID has no decoder or whose fields do not fit its message is skipped by
    // its length and counted against the connection. Null: the length itself
    // is bad and the stream cannot be followed further.
    const uint8_t* DispatchMessage(NetConnection* connection, const uint8_t* frame, int32_t avail);
    void SendAllowedTick(NetConnection* to, int32_t tick);
    void SendChat(NetConnection* to, int32_t slot, int32_t kind, int32_t target, const char16_t* text);
    void SendYourPlayerID(NetConnection* to, int32_t playerID);
    void SendJoinRequest(NetConnection* to, const char16_t* password, int32_t version);
    void SendLaunchGame(NetConnection* to);
    void SendStartReady(NetConnection* to, int32_t count);
    void SendServerExitGame(NetConnection* to);
    void SendPlayerLeft(NetConnection* to, int32_t playerID);
    void SendSlotName(NetConnection* to, int32_t slot, const char16_t* name);
    void SendPlayerReady(NetConnection* to, int32_t slot, bool ready);
    void SendSlotPlayer(NetConnection* to, int32_t slot, int32_t playerID);
    void SendKeepAlive(NetConnection* to);
    void SendCastleList(NetConnection* to, int32_t origin, const std::vector<NetCastleRecord>& castles);
    void SendChooseHouse(NetConnection* to, int32_t playerID);
    // One-byte requests: 133, 134, 136, 137, 139, 140, 142, 143.
    void SendSetupRequest(NetConnection* to, uint8_t id);
    // Slot and value: 132, 135, 138, 141, 144.
    void SendSlotValue(NetConnection* to, uint8_t id, int32_t slot, int32_t value);
    void SendPing(NetConnection* to, uint32_t ms);
    void SendPong(NetConnection* to, uint32_t ms);
    void SendOpenPlayerSetup(NetConnection* to);
    // Sends or broadcasts the message: to one connection, or to the list that starts there.
    void SendMessage(NetConnection* to, const uint8_t* message, int32_t length);

    // ---- game messages (cNetSession_WireGame.cpp): battle orders, the
    // requests of a house and the notifications of changes
    void SendBattleOrder(NetConnection* to, const sBattleOrder& order);
    void SendArmyDetachKnights(NetConnection* to, int32_t army, const int32_t* knights, int32_t count);
    void SendAssignVassal(NetConnection* to, int32_t player, int32_t parcel, int32_t vassal);
    void SendAssignVassalRefused(NetConnection* to, int32_t player, int32_t parcel, int32_t vassal, int32_t code,
                                 bool removal);
    // 32 (tile x, y 32-bit) and 86 (16-bit each).
    void SendArmyPoint(NetConnection* to, uint8_t id, int32_t army, int32_t x, int32_t y);
    // An army (or ship) and one value: 78, 79, 90 (32-bit), 80, 81, 83, 84, 85
    // (a parcel), 91, 92 (a flag), 82 (none).
    void SendArmyValue(NetConnection* to, uint8_t id, int32_t army, int32_t value);
    // 55, 57 (negotiation, two 8-bit values) and 56, 58 (negotiation, one), then the knight list.
    void SendRansomList(NetConnection* to, uint8_t id, int32_t negotiation, int32_t a, int32_t b,
                        const int32_t* knights, int32_t count);
    void SendSelectMercenaryTargetRequest(NetConnection* to, int32_t player, int32_t target1, int32_t target2,
                                          int32_t vassal, int32_t target3, int32_t extra);
    void SendHireMercenary(NetConnection* to, int32_t player, int32_t parcel, int32_t mercenary);
    void SendReleaseMercenary(NetConnection* to, int32_t player, int32_t mercenary);
    void SendBatchCallToArms(NetConnection* to, const int32_t* parcels, int32_t count, int32_t x, int32_t y);
    void SendStartCastleConstruction(NetConnection* to, int32_t parcel, int32_t layout, int32_t cost);
    void SendCastleRepair(NetConnection* to, int32_t player, int32_t parcel);
    // offers: count pairs of 32-bit values.
    void SendCastleRepairGranted(NetConnection* to, int32_t player, int32_t parcel, const int32_t* offers,
                                 int32_t count);
    void SendProposeAgreement(NetConnection* to, int32_t agreement, int32_t type, int32_t from, int32_t toPlayer,
                              int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
    void SendAgreementResponse(NetConnection* to, int32_t agreement, bool accept);
    void SendAgreementResponseResult(NetConnection* to, int32_t code);
    void SendSetDisposition(NetConnection* to, int32_t player, int32_t other, int32_t value);
    void SendSetFightingModes(NetConnection* to, int32_t player, const int32_t modes[16]);
    void SendConfirmPendingPlayer(NetConnection* to, int32_t player, int32_t claims);
    // One 32-bit value after the ID: 22, 34 (and the like).
    void SendOneValue(NetConnection* to, uint8_t id, int32_t value);
    void SendRegionOwner(NetConnection* to, int32_t player, int32_t region);
    void SendGainedVassals(NetConnection* to, int32_t player, const int32_t* vassals, int32_t count);
    void SendPaidRansom(NetConnection* to, int32_t player, int32_t other, int32_t amount, const int32_t* knights,
                        int32_t count);
    // 129 (with the value) and 154: at most 16 records of 40 bytes.
    void SendScenarioRecords(NetConnection* to, uint8_t id, int32_t value, const uint8_t* records, int32_t count);
    // A message the host refuses from a connection: logged with the connection, dropped.
    void SendEvent(NetConnection* to, const cUIMessageEvent& event);
    void SendOpenTacticalBattle(NetConnection* to, const sOpenTacticalBattle& battle);
    void SendRatingChanged(NetConnection* to, int32_t player, int32_t type, int32_t level, int32_t value);
    void SendRelationshipChanged(NetConnection* to, int32_t from, int32_t toPlayer, int32_t relationship);
    // 70: the parcel head (ID, 16-bit value, state word with the level at bit 20).
    void SendParcelState(NetConnection* to, const cServerResourceParcel& parcel);
    // ---- the kingdom map's state (cNetSession_WireArmy.cpp)
    void SendBytes(NetConnection* to, const std::vector<uint8_t>& message);
    // The army is marked as sent; its detail (16, or 17 aboard or besieging)
    // goes to its owner's connection, a summary to the others: on a periodic
    // refresh the short one three times in four (five in six for 17's family).
    void SendArmyDetail(cServerResourceArmyData& army, bool bPeriodic);
    // Each army's refresh count and the values its last long summary carried.
    struct sArmyRefresh
    {
        uint8_t m_uCounter = 0;
        int32_t m_iLeadCompany = -1, m_iStrength = 0;
        int16_t m_iLeadValue = 0;
        uint8_t m_uLeadCondition = 0;
    };
    std::map<int32_t, sArmyRefresh> m_ArmyRefresh;
    static void LogRefused(const NetConnection* from, int32_t id, const char16_t* why);

    // ---- discovery (cNetSession_Discovery.cpp)
    bool OpenDiscoverySocket();
    // Message 117 on the connection, or the UDP announcement without one.
    void SendGameInfo(NetConnection* connection, const MultiplayerGameInfo& info, uint16_t reason, int32_t slot);
    void BroadcastGameInfo(const MultiplayerGameInfo& info);
    bool ReceiveGameInfo(NetGameInfoFields& out);
    // The packet's bytes (with the final 0x45) and its reading; the reader
    // checks every count and text against the bytes and the fields.
    static std::vector<uint8_t> BuildGameInfo(const MultiplayerGameInfo& info, int32_t players, uint16_t reason,
                                              int32_t slot);
    static bool ParseGameInfo(const uint8_t* data, int32_t size, bool bWithTrailer, NetGameInfoFields& out);

    // ---- handshake (cNetSession_Handshake.cpp)
    // The join request's check: reason bits 4 (password) and 2 (version); a
    // refused joiner gets the answer and is closed; an accepted one a slot.
    uint16_t CheckJoinRequest(NetConnection* connection, const char16_t* password, int32_t version);

    // The message system the session reports to: the game's current one
    // unless one is set (a test's second machine in the same process).
    cMessageSystem* GetMessageSystem() const;
    // The message system's game-started flag: notifications flow from then on.
    bool IsGameStarted() const;

    // Fields, in order.
    int32_t m_iMaxPlayers = 2;
    int32_t m_iConnectionCount = 0;
    int32_t m_iGamePlayerCount = -1;
    int32_t m_iConnectionCounter = 0;
    NetConnection* m_pListenConnection = nullptr;
    NetConnection* m_pDiscoveryConnection = nullptr;
    NetConnection* m_pServerConnection = nullptr;
    NetConnection* m_pClientConnections = nullptr;
    NetPlayerSlot m_aSlots[kPlayerSlots];
    int32_t m_iBytesReceived = 0;
    int32_t m_iBytesSent = 0;

    NetSettings m_Settings;
    cMessageSystem* m_pMessageSystem = nullptr;
    // An internet game: the client's join request decides (otherwise the local network).
    bool m_bOnline = false;
    // The last client of a running game has gone: the frame loop installs single player.
    bool m_bPlayAlonePending = false;
    // The last client has gone before the start: the frame loop returns the
    // host's front end to its title room.
    bool m_bLeaveSetupPending = false;
    // The clock of the session in whole seconds (time() unless a test sets one).
    time_t (*m_pClock)() = nullptr;
    time_t Now() const { return m_pClock ? m_pClock() : std::time(nullptr); }
    // Frames skipped as unknown or malformed, over the run.
    int32_t m_iBadFramesSeen = 0;

private:
    void DeleteConnection(NetConnection*& connection);
    // A skipped frame: logged, counted, and the second of one peer drops it.
    void RejectFrame(NetConnection* connection, const char16_t* why, int32_t id);
};

// The local machine's own network slot: -1 none, 0 on the host, on a client
// the slot the server gave it.
extern int32_t g_iLocalNetSlot;

/*
 * Drives the online lobby over an XMPP connection borrowed from the owning interface: it joins
 * group rooms, tracks the games announced by room members and announces the local one. Events
 * reach OnEvent, which turns them into join answers, chat lines or changes to m_Servers;
 * OnListingMessage then carries game changes into the owner's shown list. Blocking calls pump
 * events through the owner in WaitFor, so state, even m_hPeer, can change while they run. Create
 * must supply the connection before Connect checks it, and a room must be joined before games or
 * room chat can be exchanged.
 */
#include "net/cGamespyPeer.h"

#include <arpa/inet.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgSys.h"
#include "interface/PhraseKeywords.h"
#include "net/cGamespyInterface.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellUtil.h"
#include "shell/util_Game.h"

using platform::online::RoomKeys;
using platform::online::XmppEvent;

namespace
{
constexpr const char16_t* kRoomSelection = u"Gamespy_GroupRoomSelection";
constexpr const char16_t* kRoomSelectionList = u"Gamespy_GroupRoomSelection_RoomList";
constexpr const char16_t* kRoomSelectionJoin = u"Gamespy_GroupRoomSelection_Join";
constexpr const char16_t* kTitlePlayers = u"Gamespy_Title_Room_Players";
constexpr const char16_t* kStagingDialog = u"Multiplayer_Staging_Room";
constexpr const char16_t* kPlayerSetupDialog = u"Multiplayer_Player_Setup_Dlg";
// How long a waiting call waits for the service's answer.
constexpr int32_t kAnswerSeconds = 10;
// A hosted game's change is reported this long after it happened.
constexpr int32_t kReportHoldBack = 10;
// The check in OnNicknameError is "greater than", so suffixes {1} to {21} are tried and the 22nd
// report becomes the error.
constexpr int32_t kMaxNickRetries = 20;
// These limits count bytes without a terminator; 259 leaves room for one in the 260-unit fields
// that GetServerInfo fills.
constexpr size_t kMaxKeyText = 259, kMaxChatBytes = 519, kMaxAddressText = 50;

// The keys a game of the list may carry, and those that hold a number.
bool IsServerKey(int32_t key)
{
    // A key added to GameKeys has to be accepted here too, or CheckServerKeys drops it on the
    // receiving side.
    return key == 1 || key == 5 || key == 8 || key == 10 || key == 11 || key == 19 || (key >= 50 && key <= 56) ||
           key == cGamespyPeer::kKeyPublicAddress || key == cGamespyPeer::kKeyPrivateAddress;
}

// The game keys left out here (1, 5, 11 and 56) carry text, so they get the length check alone.
bool IsNumberKey(int32_t key) { return key == 8 || key == 10 || key == 19 || (key >= 50 && key <= 55); }

// Eight digits are the most a 32-bit value needs, and an empty text is refused. The cast to
// uint8_t keeps isxdigit defined for bytes above 127, which may be negative as char.
bool IsHexNumber(const std::string& v)
{
    if (v.empty() || v.size() > 8)
        return false;
    return std::all_of(v.begin(), v.end(), [](char c) { return std::isxdigit(uint8_t(c)) != 0; });
}

// inet_pton returns 1 just for a complete four-part decimal address, so host names and short forms
// such as "10.1" are refused.
bool IsDottedAddress(const std::string& v)
{
    in_addr a{};
    return v.size() <= kMaxAddressText && inet_pton(AF_INET, v.c_str(), &a) == 1;
}

// Cuts the value to 32 bits before printing, so -1 becomes "ffffffff" and not sixteen digits,
// which IsHexNumber would refuse.
std::string Hex(int64_t v)
{
    char text[24];
    std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(uint32_t(v)));
    return text;
}

// Null text gives an empty string. The limit applies after narrowing, so it counts bytes sent and
// not the characters typed.
std::string Bytes(const char16_t* text, size_t max)
{
    std::string bytes = NarrowToBytes(text ? std::u16string_view(text) : std::u16string_view());
    if (bytes.size() > max)
        bytes.resize(max);
    return bytes;
}

// The cast also yields null when the item found is no DlgButton; the call then changes nothing.
void EnableButton(const char16_t* pName, bool bEnable)
{
    if (auto* pButton = dynamic_cast<DlgButton*>(FindFrontEndItem(pName)))
    {
        pButton->SetState(bEnable ? DLG_BTN_STATE_NORMAL : DLG_BTN_STATE_DISABLED, false);
        pButton->SetOpacity(bEnable ? 100 : 50);
    }
}

void PeerRefuse(const char16_t* pKey) { ShowOkMessageBox(pKey, true, false); }

// Texts of a player's message that are the service's own offers, not chat.
bool IsServiceOffer(const std::string& text)
{
    // A match anywhere in the text counts, not just at its start, and upper and lower case are
    // told apart.
    for (const char* p : {"userroom://", "clubroom://", "Join me by clicking on this link", "Join me in '"})
        if (text.find(p) != std::string::npos)
            return true;
    return false;
}
}  // namespace

void LogGamespyError(const char16_t* pLine) { LogPrintf(u"Logs\\GamespyError.txt", u"a", u"%s", pLine); }

// Exports the file-local test, so callers elsewhere apply the same rule as the ROOM_PRIVATE case
// of OnEvent.
bool IsGamespyServiceOffer(const std::string& text) { return IsServiceOffer(text); }

// Keeps a reference, so the owner has to outlive this object. There is no connection until Create
// runs.
cGamespyPeer::cGamespyPeer(cGamespyInterface& owner) : m_Owner(owner) {}

int32_t cGamespyPeer::Now() const { return m_pClock ? m_pClock() : int32_t(std::time(nullptr)); }

// Does nothing while a connection is held. The pointer is borrowed from the owner's m_hPresence:
// it must not be deleted here, and it has to be cleared before the owner destroys the client.
void cGamespyPeer::Create()
{
    if (m_hPeer)
        return;
    m_Owner.InitPresence();
    m_hPeer = m_Owner.m_hPresence.get();
    if (!m_hPeer)
        PeerRefuse(u"T_GS_PeerCreationFailed");
}

bool cGamespyPeer::SetTitle()
{
    Create();
    if (!m_hPeer)
    {
        LogGamespyError(u"Set Title Failed\n");
        PeerRefuse(u"T_GS_SetTitleFailed");
        return false;
    }
    // Change times still pending from earlier would otherwise come due later and count against the
    // next game.
    m_RefreshTimes.clear();
    return true;
}

// Opens no connection of its own: it settles the nickname and reads whether the presence login is
// up, so Create or SetTitle has to run first. "Sir John" becomes "Sir_John"; an empty name or one
// over 51 bytes is refused before m_Nickname is touched.
bool cGamespyPeer::Connect(const std::string& nickname, int32_t /*profileID*/)
{
    m_iNickError = -1;
    m_iNickRetries = 0;
    m_FirstNickname.clear();
    std::string nick = nickname;
    std::replace(nick.begin(), nick.end(), ' ', '_');
    LogGamespyError(u"Trying to Connect with Peer\n");
    m_bConnected = false;
    if (nick.empty() || nick.size() > kMaxNickname)
    {
        LogGamespyError(u"Nickname Error\n");
        PeerRefuse(u"T_GS_NicknameError");
        return false;
    }
    m_Nickname = nick;
    if (!m_hPeer)
        return false;
    // The presence login is the room service's connection too.
    m_bConnected = m_hPeer->IsOnline();
    LogGamespyError(u"Checking Nickname with Peer\n");
    if (m_bConnected)
    {
        LogGamespyError(u"Connected to Peer\n");
        return true;
    }
    LogGamespyError(u"Connection Failed\n");
    PeerRefuse(u"T_GS_ConnectionFailed");
    return false;
}

// Leaves the room and forgets the borrowed connection without ending the presence login. Create
// has to fetch the pointer again before further use.
void cGamespyPeer::Disconnect()
{
    if (m_hPeer)
        m_hPeer->LeaveRoom();
    // Clearing the pointer also ends a WaitFor loop that is running further up the call stack.
    m_hPeer = nullptr;
    m_bConnected = false;
    m_bListing = m_bReporting = false;
    m_iGroupRoom = 0;
    m_Servers.clear();
    m_RefreshTimes.clear();
}

// Builds each retry from the first nickname, not the last one, so "Bob" is followed by "Bob{1}"
// and "Bob{2}" rather than "Bob{1}{2}". Callers tell the outcomes apart by m_iNickError: -1 means
// m_Nickname holds a new name to try.
void cGamespyPeer::OnNicknameError(int32_t type, const std::string& nickname)
{
    if (m_iNickRetries > kMaxNickRetries)
    {
        m_iNickError = type;
        LogGamespyError(u"Nickname Error Too Many Names\n");
        return;
    }
    if (m_iNickRetries == 0)
        m_FirstNickname = nickname;
    ++m_iNickRetries;
    // A 51-byte name with "{21}" and the terminator takes 56 bytes and fits; snprintf would cut
    // anything longer.
    char next[64];
    std::snprintf(next, sizeof(next), "%s{%d}", m_FirstNickname.c_str(), m_iNickRetries);
    m_Nickname = next;
}

// bDone is a reference because the events handled inside the loop set the flag; a copy would stay
// false until the time ran out. The steady clock keeps the limit right when the system time is
// changed.
bool cGamespyPeer::WaitFor(const bool& bDone, int32_t seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!bDone && m_hPeer && std::chrono::steady_clock::now() < until)
    {
        m_hPeer->Process(10);
        // The conditional expression yields a vector of its own, so the loop can finish even if a
        // handler clears m_hPeer or changes the client's queue.
        for (const XmppEvent& e : m_hPeer ? m_hPeer->TakeEvents() : std::vector<XmppEvent>())
            m_Owner.OnServiceEvent(e);
    }
    return bDone;
}

// ----- group rooms -------------------------------------------------------------

int32_t cGamespyPeer::GroupIdOf(const std::string& room)
{
    // Requires at least one digit and allows nine at most, so the number cannot exceed 999999999
    // and strtol cannot overflow. "group674" gives 674; "group" and "group12a" give 0.
    if (room.size() < 6 || room.compare(0, 5, "group") != 0 || room.size() > 14)
        return 0;
    for (size_t i = 5; i < room.size(); ++i)
        if (room[i] < '0' || room[i] > '9')
            return 0;
    const long id = std::strtol(room.c_str() + 5, nullptr, 10);
    return id > 0 && id <= 0x7FFFFFFF ? int32_t(id) : 0;
}

// Code 8 has no text of its own and falls to the unknown text, as does any value outside the
// cases.
const char16_t* cGamespyPeer::JoinResultKey(int32_t result)
{
    switch (result)
    {
    case 0: return u"T_PEERJoinResultSuccess";
    case 1: return u"T_PEERJoinResultFull";
    case 2: return u"T_PEERJoinResultInviteOnly";
    case 3: return u"T_PEERJoinResultBanned";
    case 4: return u"T_PEERJoinResultBadPassword";
    case 5: return u"T_PEERJoinResultAlreadyInRoom";
    case 6: return u"T_PEERJoinResultNoTitle";
    case 7: return u"T_PEERJoinResultNoConnection";
    case 9: return u"T_PEERJoinResultJoinFailed";
    default: return u"T_JoinResultUnknown";
    }
}

void cGamespyPeer::EnableJoinRoomButton(bool bEnable) { EnableButton(kRoomSelectionJoin, bEnable); }

// Asks the service for its rooms, waits for the ROOM_LIST event and fills the list, with each
// row's data set to the group ID that JoinSelectedGroupRoom reads back. The join button is
// switched off first and is not switched on again here.
void cGamespyPeer::ListGroupRooms()
{
    EnableJoinRoomButton(false);
    if (!m_hPeer)
        return;
    FrontEndList list(kRoomSelectionList);
    list.Clear();
    // Has to be cleared before the request, or the answer to an earlier listing would end the wait
    // at once.
    m_bRoomsListed = false;
    if (m_hPeer->IsOnline())
        m_hPeer->ListRooms();
    // The pointer is tested again because an event handled during the wait can drop the connection
    // even after the list arrived.
    if (!WaitFor(m_bRoomsListed, kAnswerSeconds) || !m_hPeer)
    {
        LogGamespyError(u"List Group Rooms Failed\n");
        PeerRefuse(u"T_GS_FailedToListGroupRooms");
        return;
    }
    // The three vectors are matched by index. Titles and occupants may be shorter than rooms; a
    // row then shows the room name, or a count of 0.
    const std::vector<std::string>& rooms = m_hPeer->Rooms();
    const std::vector<std::string>& titles = m_hPeer->RoomTitles();
    const std::vector<int32_t>& occupants = m_hPeer->RoomOccupants();
    for (size_t i = 0; i < rooms.size(); ++i)
    {
        // Rooms not named "group" plus a number are left out, since their ID of 0 could not be
        // joined.
        const int32_t id = GroupIdOf(rooms[i]);
        if (id == 0)
            continue;
        // The members of every room as the service counted them (the room
        // joined: as they are now); the second count, the games hosted there,
        // is known only inside a room.
        const bool bHere = m_hPeer->CurrentRoom() == rooms[i];
        const int32_t members = bHere ? int32_t(m_hPeer->RoomMembers().size()) : i < occupants.size() ? occupants[i] : 0;
        const int32_t games = bHere ? int32_t(m_Servers.size()) : 0;
        // A title cut to 100 bytes, 10 bytes of fixed text and two numbers of up to 11 characters
        // need 133 bytes with the terminator.
        char row[160];
        std::snprintf(row, sizeof(row), "%s  [ %d /  %d ]", (i < titles.size() ? titles[i] : rooms[i]).substr(0, 100).c_str(),
                      members, games);
        list.Add(WidenBytes(row).c_str(), id);
    }
}

// Returns true on success, the reverse of JoinGroupRoom, whose true means failure and leads here
// to the message box.
bool cGamespyPeer::JoinSelectedGroupRoom()
{
    FrontEndList list(kRoomSelectionList);
    const int32_t row = list.Selected();
    if (!m_hPeer || row < 0)
        return false;
    if (JoinGroupRoom(list.Data(row)))
    {
        PeerRefuse(JoinResultKey(m_iJoinResult));
        LeaveStagingRoom();
        return false;
    }
    return true;
}

// Returns true when the join failed, with the reason in m_iJoinResult. It sends the request and
// then waits while OnEvent matches answers against m_JoinRoom, retries taken nicknames and fills
// in the result.
bool cGamespyPeer::JoinGroupRoom(int32_t groupID)
{
    // Set before the connection is checked, so the game type changes even when the join fails:
    // room 674 gives 0, any other room 1.
    m_Owner.m_iGameType = groupID == kBattleGroupRoom ? 0 : 1;
    if (!m_hPeer || !m_hPeer->IsOnline())
    {
        m_iJoinResult = 7;
        LogGamespyError(u"Join Room Failure\n");
        return true;
    }
    m_iNickError = -1;
    m_iNickRetries = 0;
    // Drops the suffix of an earlier join: after entering one room as "Bob{3}", the next join
    // starts with "Bob" again.
    if (!m_FirstNickname.empty())
        m_Nickname = m_FirstNickname;
    m_FirstNickname.clear();
    // The room name, the cleared flag and the default result have to be in place before JoinRoom,
    // because OnEvent ignores a ROOM_JOINED whose room differs from m_JoinRoom. The default of 9
    // is what a timeout reports.
    m_JoinRoom = "group" + std::to_string(groupID);
    m_bJoinAnswered = false;
    m_iJoinResult = 9;
    // The games belong to the room being left. m_hNextServer is not reset, so a handle still held
    // by an old row does not turn into one of the new room's games.
    m_Servers.clear();
    m_hPeer->JoinRoom(m_JoinRoom, m_Nickname, RoomKeys());
    // Nickname retries happen inside this one wait, so they share its ten seconds.
    WaitFor(m_bJoinAnswered, kAnswerSeconds);
    if (!m_bJoinAnswered)
        LogGamespyError(u"Join Room Failure\n");
    if (m_iNickError != -1)
    {
        LogGamespyError(m_iNickError == 0 ? u"Nickname In Use\n" : u"Nickname Error\n");
        PeerRefuse(m_iNickError == 0 ? u"T_GS_NicknameInUse" : u"T_GS_NicknameError");
    }
    // With the name empty, an answer that arrives late is no longer taken as the result of this
    // join.
    m_JoinRoom.clear();
    if (m_iJoinResult == 0)
        m_iGroupRoom = groupID;
    return m_iJoinResult != 0;
}

// Also ends reporting, so nothing more is sent for a hosted game until StartReporting is called
// again.
void cGamespyPeer::LeaveGroupRoom()
{
    if (m_hPeer)
        m_hPeer->LeaveRoom();
    m_iGroupRoom = 0;
    m_bReporting = false;
    m_Servers.clear();
}

void cGamespyPeer::LeaveStagingRoom()
{
    // The staging room is the host's game itself: nothing of the service's to leave.
    if (InRoom(kStagingRoom))
        m_RefreshTimes.clear();
    // An empty host nickname switches off the "host left" handling in OnMemberLeft.
    m_szHostNick[0] = 0;
}

// The title and group types get the same answer. Both this object's room ID and the client's
// current room have to be set, so a half-finished join or leave counts as outside.
bool cGamespyPeer::InRoom(int32_t roomType) const
{
    if (!m_hPeer || roomType == kStagingRoom)
        return false;
    return m_iGroupRoom != 0 && !m_hPeer->CurrentRoom().empty();
}

// ----- events ------------------------------------------------------------------

bool cGamespyPeer::OnEvent(const XmppEvent& e)
{
    // Returning false passes the event on as the presence connection's; the cases that return true
    // are finished here.
    switch (e.m_eKind)
    {
    case XmppEvent::ROOM_LIST:
        m_bRoomsListed = true;
        return true;
    case XmppEvent::ROOM_JOINED:
        if (!m_JoinRoom.empty() && e.m_Room == m_JoinRoom)
        {
            // Takes the nickname the service confirmed, because later events are recognised as
            // this player's own by comparing with it.
            m_Nickname = e.m_Nick;
            m_iJoinResult = 0;
            m_bJoinAnswered = true;
            // Must come before the refresh: InRoom needs a nonzero m_iGroupRoom, and JoinGroupRoom
            // sets it only after its wait is over.
            m_iGroupRoom = GroupIdOf(e.m_Room);
            RefreshRoomPlayers(kGroupRoom);
        }
        return true;
    case XmppEvent::ROOM_NICK_TAKEN:
        if (!m_JoinRoom.empty() && m_hPeer)
        {
            // Either leaves m_iNickError at -1 with a new name in m_Nickname, and the join is sent
            // again, or gives up, and the waiting JoinGroupRoom is released.
            OnNicknameError(0, e.m_Nick);
            if (m_iNickError == -1)
                m_hPeer->JoinRoom(m_JoinRoom, m_Nickname, RoomKeys());
            else
            {
                m_iJoinResult = 9;
                m_bJoinAnswered = true;
                LogGamespyError(u"Join Room Failure\n");
            }
        }
        return true;
    case XmppEvent::ERROR:
        // An error that names no room is not about a join, so it is left to the presence side.
        if (e.m_Room.empty())
            return false;
        if (!m_JoinRoom.empty())
        {
            // The first condition found in the text decides. "forbidden", for instance, gives 3,
            // which JoinResultKey turns into the banned text; a text with none of them gives 9.
            m_iJoinResult = e.m_Text.find("not-allowed") != std::string::npos  ? 2
                            : e.m_Text.find("forbidden") != std::string::npos  ? 3
                            : e.m_Text.find("not-authorized") != std::string::npos ? 4
                            : e.m_Text.find("service-unavailable") != std::string::npos ? 1
                                                                                   : 9;
            m_bJoinAnswered = true;
            LogGamespyError(u"Join Room Failure\n");
        }
        return true;
    case XmppEvent::ROOM_PRESENCE:
        OnMemberPresence(e);
        return true;
    case XmppEvent::ROOM_LEFT:
        if (e.m_Nick == m_Nickname)
            m_iGroupRoom = 0;
        else
            OnMemberLeft(e.m_Nick);
        RefreshRoomPlayers(kGroupRoom);
        return true;
    case XmppEvent::ROOM_MESSAGE:
    {
        const std::u16string line =
            cMultiplayerInterface::FormatChatLine(0, WidenBytes(e.m_Nick).c_str(), WidenBytes(e.m_Text).c_str(), -1);
        m_Owner.AddChatLine(line.c_str(), kGroupRoom);
        return true;
    }
    case XmppEvent::ROOM_PRIVATE:
        if (!IsServiceOffer(e.m_Text))
            m_Owner.PostChatMessage(1, WidenBytes(e.m_Nick).c_str(), WidenBytes(e.m_Text).c_str(), -1, -1);
        return true;
    case XmppEvent::PONG:
    {
        // Pings go to "room@service/nickname", so the part after the slash names the member.
        // Without a slash the nickname is empty and matches no game, since ServerOfNick makes no
        // entry for an empty one.
        const size_t slash = e.m_From.find('/');
        const std::string nick = slash == std::string::npos ? std::string() : e.m_From.substr(slash + 1);
        if (const GamespyServerHandle h = ServerOfNick(nick, false))
        {
            m_Servers[h].m_iPing = e.m_iMilliseconds;
            // For a game already listed, LIST_UPDATE copies the time without pinging again, so an
            // answer does not set off an endless exchange.
            OnListingMessage(LIST_UPDATE, h);
        }
        const std::u16string line = u" PING | " + WidenBytes(nick) + u" | " +
                                    WidenBytes(std::to_string(e.m_iMilliseconds)) + u"\n";
        std::fputs(U16ToUtf8(line).c_str(), stderr);
        return true;
    }
    case XmppEvent::DISCONNECTED:
        OnDisconnected(e.m_Text.empty() ? "connection lost" : e.m_Text);
        return false;
    default:
        return false;
    }
}

// A member counts as a game host while its presence carries at least one valid key. When the keys
// are gone the game is removed as if the member had left, which is how a host's StopReporting
// reaches the others.
void cGamespyPeer::OnMemberPresence(const XmppEvent& e)
{
    if (e.m_Nick == m_Nickname || e.m_Nick.empty())
        return;
    // Has to be looked up before SetServerKeys, which creates the entry and would make every game
    // look known.
    const GamespyServerHandle known = ServerOfNick(e.m_Nick, false);
    const RoomKeys keys = CheckServerKeys(e.m_Keys);
    if (keys.empty())
    {
        if (known)
            OnMemberLeft(e.m_Nick);
        else
            RefreshRoomPlayers(kGroupRoom);
        return;
    }
    const GamespyServerHandle h = SetServerKeys(e.m_Nick, keys);
    // The keys are stored in either case; while listing is off, just the shown list is left alone.
    if (m_bListing)
        OnListingMessage(known ? LIST_UPDATE : LIST_ADD, h);
    if (!known)
        RefreshRoomPlayers(kGroupRoom);
}

// Removes the member's game from the shown list and from m_Servers, then closes the joined game's
// dialogs if the member was its host.
void cGamespyPeer::OnMemberLeft(const std::string& nick)
{
    const GamespyServerHandle h = ServerOfNick(nick, false);
    // Once the session is all ready, departures are ignored here: the entry stays and no dialog is
    // closed.
    if (cMessageSystem* pMessages = gGame.GetMessageSystem(); pMessages && pMessages->m_bAllReady)
        return;
    if (h && m_bListing)
        OnListingMessage(LIST_REMOVE, h);
    if (h)
        m_Servers.erase(h);
    // The host of the game this machine joined is gone.
    if (m_szHostNick[0] && nick == m_szHostNick)
    {
        // Cleared before the leave calls, so one departure of the host is handled once.
        m_szHostNick[0] = 0;
        if (IsDialogOpen(kStagingDialog))
            m_Owner.LeaveStagingRoom();
        else if (IsDialogOpen(kPlayerSetupDialog))
            m_Owner.LeaveGameSetupRoom();
        ShowOkMessageBox(u"Host left the room.", false, false);
    }
}

// Returns the game to single-player state and to the start dialog. The message box comes last
// because CloseAll would otherwise close it along with the rest.
void cGamespyPeer::OnDisconnected(const std::string& reason)
{
    if (!g_pDlgSys)
        return;
    // Destroys the old message system first; a plain assignment would construct the new one while
    // the old one still existed.
    gGame.m_pMessageSystem.reset();
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    g_pDlgSys->CloseAll();
    OpenGameDialog(u"Multiplayer_Start_Dlg");
    m_Owner.Logout();
    const char16_t* pFormat = DlgSys::GetTokenText(u"T_Disconnected_reason");
    // If the token has no text, its key is shown instead, without the reason, as the key holds no
    // "%s".
    std::u16string text = pFormat ? pFormat : u"T_Disconnected_reason";
    // The reason is inserted as plain text and not through a format call, so percent signs in it
    // stay as they are at this step.
    if (const size_t at = text.find(u"%s"); at != std::u16string::npos)
        text.replace(at, 2, WidenBytes(reason));
    ShowOkMessageBox(text.c_str(), false, false);
}

// ----- the game list -----------------------------------------------------------

GamespyServerHandle cGamespyPeer::ServerOfNick(const std::string& nick, bool bMake)
{
    for (const auto& [h, s] : m_Servers)
        if (s.m_Nick == nick)
            return h;
    if (!bMake || nick.empty())
        return 0;
    // Handles count upwards and are not reused when a game goes, so a row that still holds an old
    // one finds nothing rather than a different game.
    const GamespyServerHandle h = m_hNextServer++;
    if (m_hNextServer <= 0)
        m_hNextServer = 1;
    m_Servers[h].m_Nick = nick;
    return h;
}

// Replaces the whole key set, so a key missing from the new one falls back to its default, while
// the measured ping is kept. An empty nickname makes no entry and returns 0. The caller has to run
// CheckServerKeys first.
GamespyServerHandle cGamespyPeer::SetServerKeys(const std::string& nick, const RoomKeys& checked)
{
    const GamespyServerHandle h = ServerOfNick(nick, true);
    if (h)
        m_Servers[h].m_Keys = checked;
    return h;
}

// The pointer stays valid while other games are added, since std::map does not move its entries,
// but not after this game is erased or the table cleared.
const GamespyServer* cGamespyPeer::Server(GamespyServerHandle server) const
{
    const auto it = m_Servers.find(server);
    return it == m_Servers.end() ? nullptr : &it->second;
}

// Judges each key separately, so one bad value does not cost the member its other keys. Key 10
// with "8" is kept, with "eight" or no text it is dropped.
RoomKeys cGamespyPeer::CheckServerKeys(const RoomKeys& keys)
{
    RoomKeys checked;
    for (const auto& [key, value] : keys)
    {
        bool bGood = IsServerKey(key) && value.size() <= kMaxKeyText;
        if (bGood && IsNumberKey(key))
            bGood = IsHexNumber(value);
        if (bGood && (key == kKeyPublicAddress || key == kKeyPrivateAddress))
            bGood = IsDottedAddress(value);
        if (bGood)
            checked[key] = value;
        else
            LogGamespyError((u"A room member's key " + WidenBytes(std::to_string(key)) + u" was dropped\n").c_str());
    }
    return checked;
}

// Members' presence may have arrived before listing began, so the list is rebuilt from the room's
// current members instead of waiting for new events. A game already in m_Servers keeps its handle
// and ping.
void cGamespyPeer::StartListingGames()
{
    if (!m_hPeer)
        return;
    FrontEndList(m_Owner.GetGameListName()).Clear();
    m_Owner.m_GameList.clear();
    m_bListing = true;
    OnListingMessage(LIST_CLEAR, 0);
    for (const auto& [nick, keys] : m_hPeer->RoomMembers())
    {
        if (nick == m_Nickname)
            continue;
        const RoomKeys checked = CheckServerKeys(keys);
        if (checked.empty())
            continue;
        OnListingMessage(LIST_ADD, SetServerKeys(nick, checked));
    }
}

// m_Servers goes on following the members' presence; it just no longer feeds additions, key
// changes and removals to the list.
void cGamespyPeer::StopListingGames() { m_bListing = false; }

// Applies one change to the owner's m_GameList and marks it as changed for the display. Entries
// hold just a handle and a ping; names and settings are read from m_Servers by handle.
void cGamespyPeer::OnListingMessage(eListingMessage message, GamespyServerHandle server)
{
    if (!g_pDlgSys)
        return;
    std::vector<cGamespyInterface::GameListEntry>& list = m_Owner.m_GameList;
    const auto listed = std::find_if(list.begin(), list.end(),
                                     [&](const cGamespyInterface::GameListEntry& g) { return g.m_hServer == server; });
    const bool bListed = listed != list.end();
    const GamespyServer* pServer = Server(server);
    // Fills the gap with the last entry, so the order of the list is not kept. It may run only
    // when bListed holds, and the iterator must not be used afterwards.
    const auto RemoveListed = [&] {
        *listed = list.back();
        list.pop_back();
    };
    // The answer comes back later as a PONG event, which stores the time and sends LIST_UPDATE.
    const auto RequestUpdate = [&] {
        if (m_hPeer && pServer)
            m_hPeer->Ping(m_hPeer->CurrentRoom() + "@" + m_hPeer->RoomService() + "/" + pServer->m_Nick);
    };
    const bool bHasMode = pServer && pServer->m_Keys.count(kKeyGameMode);
    // A host without a mode key does not count as closed, but LIST_ADD below still requires the
    // key.
    const bool bClosed = bHasMode && strcasecmp(pServer->m_Keys.at(kKeyGameMode).c_str(), "closedplaying") == 0;
    switch (message)
    {
    case LIST_CLEAR:
        m_Owner.m_bGameListChanged = true;
        list.clear();
        break;
    case LIST_ADD:
        if (bHasMode && !bClosed && !bListed && pServer)
        {
            m_Owner.m_bGameListChanged = true;
            RequestUpdate();
            // The ping is the last one measured, 0 for a new game, until the answer to the request
            // above arrives.
            list.push_back({server, pServer->m_iPing});
        }
        break;
    case LIST_UPDATE:
        if (!pServer)
            break;
        // A game that was taken off the list on closing is added again here when its host reports
        // it open, because its entry in m_Servers remained.
        if (!bClosed)
        {
            m_Owner.m_bGameListChanged = true;
            if (!bListed)
            {
                RequestUpdate();
                list.push_back({server, pServer->m_iPing});
            }
            else
                listed->m_iPing = pServer->m_iPing;
        }
        else if (bListed)
        {
            m_Owner.m_bGameListChanged = true;
            RemoveListed();
        }
        break;
    case LIST_REMOVE:
        m_Owner.m_bGameListChanged = true;
        if (bListed)
            RemoveListed();
        break;
    }
}

GamespyServerHandle cGamespyPeer::GetSelectedServer() const
{
    FrontEndList list(m_Owner.GetGameListName());
    const int32_t row = list.Selected();
    if (row < 0)
        return 0;
    const GamespyServerHandle h = list.Data(row);
    // The game may have gone since the row was drawn, so a handle no longer in the table counts as
    // no selection.
    return Server(h) ? h : 0;
}

std::string cGamespyPeer::ServerString(GamespyServerHandle server, int32_t key, const std::string& def) const
{
    const GamespyServer* p = Server(server);
    const auto it = p ? p->m_Keys.find(key) : RoomKeys::const_iterator();
    // Testing p first matters: without a server the iterator is default-made and must not be
    // compared.
    return p && it != p->m_Keys.end() ? it->second : def;
}

int32_t cGamespyPeer::ServerInt(GamespyServerHandle server, int32_t key, int32_t def) const
{
    const std::string text = ServerString(server, key, std::string());
    return text.empty() ? def : int32_t(std::strtol(text.c_str(), nullptr, 10));
}

int32_t cGamespyPeer::ServerPing(GamespyServerHandle server) const
{
    const GamespyServer* p = Server(server);
    return p ? p->m_iPing : 0;
}

// Either output pointer may be null to skip that part. False means the handle is unknown and
// nothing was written; missing keys do not fail the call but give the defaults below.
bool cGamespyPeer::GetServerInfo(GamespyServerHandle server, MultiplayerGameInfo* pInfo, bool* pHasPassword) const
{
    if (!Server(server))
        return false;
    if (pInfo)
    {
        const auto Text = [&](char16_t* field, int32_t n, int32_t key, const char* def) {
            CopyGameInfoText(field, n, WidenBytes(ServerString(server, key, def).substr(0, kMaxKeyText)).c_str());
        };
        Text(pInfo->m_szGameName, 260, kKeyHostName, "(NO NAME)");
        Text(pInfo->m_szScenario, 260, kKeyMapName, "(NO MAP)");
        Text(pInfo->m_szCreatorName, 260, kKeyCreatorName, "");
        pInfo->m_iGameSpeed = ServerInt(server, kKeyGameSpeed, 1);
        pInfo->m_iMaxPlayers = ServerInt(server, kKeyMaxPlayers, 1);
        pInfo->m_bCustomCastles = ServerInt(server, kKeyCustomCastles, 0) == 1;
        pInfo->m_bLockTeams = ServerInt(server, kKeyLockTeams, 0) == 1;
        pInfo->m_iStartingResources = ServerInt(server, kKeyStartingResources, 1);
    }
    if (pHasPassword)
        *pHasPassword = ServerInt(server, kKeyPassword, 0) != 0;
    return true;
}

std::u16string cGamespyPeer::GetServerAddress(GamespyServerHandle server) const
{
    const std::string pub = ServerString(server, kKeyPublicAddress, "");
    const std::string priv = ServerString(server, kKeyPrivateAddress, "");
    const std::string own = m_hPeer ? m_hPeer->OwnAddress() : std::string();
    // Both behind one router: the host's own network address.
    const std::string& address = !priv.empty() && pub == own ? priv : pub;
    return WidenBytes(address.substr(0, kMaxAddressText));
}

// Skips blanks, takes one sign and stops at the first character that is no hex digit: "1F" gives 1
// * 16 + 15 = 31, "-1" gives -1, and null or text without digits gives 0. Unsigned arithmetic
// makes longer numbers wrap to their low 32 bits.
int32_t cGamespyPeer::ReadHexNumber(const char* text)
{
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';
    uint32_t value = 0;
    for (;; ++p)
    {
        const char c = *p;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            break;
        value = value * 16 + uint32_t(digit);
    }
    return int32_t(bNegative ? 0u - value : value);
}

// Reads back what ServerKeyValue wrote with Hex; a game without the key gives 0.
int32_t cGamespyPeer::GetServerVersion(GamespyServerHandle server) const
{
    return ReadHexNumber(ServerString(server, kKeyGameVersion, "").c_str());
}

// ----- hosting -----------------------------------------------------------------

std::string cGamespyPeer::ServerKeyValue(int32_t key) const
{
    // Dereferenced without a check, so the owner's game info has to be set before any key is
    // built.
    const MultiplayerGameInfo& g = *m_Owner.m_pGameInfo;
    const cMessageSystem* pMessages = gGame.GetMessageSystem();
    switch (key)
    {
    case kKeyHostName: return Bytes(g.m_szGameName, kMaxKeyText);
    case kKeyMapName: return Bytes(g.m_szScenario, kMaxKeyText);
    // The host is not among its own connections, hence the extra one: three connections are
    // reported as "4".
    case kKeyNumPlayers: return Hex(gGame.m_NetSession.m_iConnectionCount + 1);
    case kKeyMaxPlayers: return Hex(g.m_iMaxPlayers);
    case kKeyGameMode:
        // Receivers take a "closedplaying" game off their list, so this value ends new joins once
        // the host has left the staging room or locked the setup.
        return pMessages && (pMessages->m_bLeftStagingRoom || pMessages->m_bSetupLocked) ? "closedplaying"
                                                                                          : "openplaying";
    // Tells others just whether a password is set; the password itself is not sent.
    case kKeyPassword: return g.m_szPassword[0] ? "1" : "0";
    case kKeyGameSpeed: return Hex(g.m_iGameSpeed);
    case kKeyNumAiPlayers: return Hex(g.m_iMaxPlayers);
    case kKeyCustomCastles: return g.m_bCustomCastles ? "1" : "0";
    case kKeyLockTeams: return g.m_bLockTeams ? "1" : "0";
    case kKeyStartingResources: return Hex(g.m_iStartingResources);
    case kKeyGameVersion: return Hex(int64_t(gGame.m_uVersionWord));
    case kKeyCreatorName: return Bytes(m_Owner.GetPlayerName(), kMaxKeyText);
    default: return std::string();
    }
}

// Leaves out the addresses, so NoteGameChanges compares the game's own settings alone.
RoomKeys cGamespyPeer::GameKeys() const
{
    RoomKeys keys;
    // Each number needs a case in ServerKeyValue, or an empty value is sent for it.
    for (int32_t key : {1, 5, 8, 10, 11, 19, 50, 51, 52, 53, 54, 55, 56})
        keys[key] = ServerKeyValue(key);
    return keys;
}

RoomKeys cGamespyPeer::ServerKeys() const
{
    RoomKeys keys = GameKeys();
    // An unknown address is left out altogether, since receivers would drop an empty one and log
    // it.
    if (!m_OwnAddress.empty())
        keys[kKeyPublicAddress] = keys[kKeyPrivateAddress] = m_OwnAddress;
    return keys;
}

void cGamespyPeer::NoteGameChanges()
{
    if (!m_bReporting)
        return;
    RoomKeys keys = GameKeys();
    if (keys == m_NotedKeys)
        return;
    // Noted at once and not when sent, so a change queues one refresh time instead of one for each
    // frame of the hold-back.
    m_NotedKeys = std::move(keys);
    AddRefreshTime();
}

// Sends the first report without the hold-back. The address has to be read before ServerKeys uses
// it, and noting the keys here keeps NoteGameChanges from queuing the same state again.
void cGamespyPeer::StartReporting()
{
    m_OwnAddress = m_hPeer ? m_hPeer->OwnAddress() : std::string();
    m_NotedKeys = GameKeys();
    m_bReporting = true;
    if (m_hPeer)
        m_hPeer->SetRoomKeys(ServerKeys());
}

// Sends an empty key set, which the other members' OnMemberPresence takes as the end of the game.
void cGamespyPeer::StopReporting()
{
    if (m_bReporting && m_hPeer)
        m_hPeer->SetRoomKeys(RoomKeys());
    m_bReporting = false;
}

void cGamespyPeer::AddRefreshTime()
{
    if (IsHostMachine())
        m_RefreshTimes.push_back(Now());
}

// Sends the keys as they are now, not as they were when the change was noted. The comparison is
// strict: a change noted at second 100 goes out from second 111 on. Due times are removed even
// when nothing is being reported.
void cGamespyPeer::ReportDueChanges()
{
    const int32_t now = Now();
    for (size_t i = 0; i < m_RefreshTimes.size();)
        if (now - m_RefreshTimes[i] > kReportHoldBack)
        {
            if (m_bReporting && m_hPeer)
                m_hPeer->SetRoomKeys(ServerKeys());
            // The last entry moves into this place and i stays put, so the moved one is checked
            // next.
            m_RefreshTimes[i] = m_RefreshTimes.back();
            m_RefreshTimes.pop_back();
        }
        else
            ++i;
}

// ----- players and chat --------------------------------------------------------

void cGamespyPeer::RefreshRoomPlayers(int32_t roomType)
{
    if (roomType == kStagingRoom)
        return;
    FrontEndList list(kTitlePlayers);
    if (!InRoom(roomType))
        return;
    list.Clear();
    // The list has been emptied by now, so without a connection it stays empty, whereas outside a
    // room the old names are left standing.
    if (!m_bConnected)
        return;
    for (const auto& [nick, keys] : m_hPeer->RoomMembers())
        list.Add(WidenBytes(nick).c_str(), m_hPeer->ProfileOfNickname(nick));
}

// Type 5 goes privately to the target. Other types go to the group room if the player is in it, or
// else to the game session's message system. That last path passes the original text, not the copy
// cut to 519 bytes, and with no session the message is dropped.
void cGamespyPeer::SendChat(int32_t type, const char16_t* text, const char16_t* target, int32_t roomType)
{
    const std::string bytes = Bytes(text, kMaxChatBytes);
    const std::string to = Bytes(target, kMaxChatBytes);
    if (!m_hPeer)
        return;
    if (type == 5)
        m_hPeer->SendRoomPrivate(to, bytes);
    else if (InRoom(roomType))
        m_hPeer->SendRoomMessage(bytes);
    else if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        pMessages->SendChatMessage(text, type, -1);
}

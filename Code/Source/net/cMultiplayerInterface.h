// The multiplayer front ends' common base and the game description they
// edit, advertise and list. The front end in use is g_pMultiplayerInterface
// (null in single player); the network session and the multiplayer message
// systems report to it.
#pragma once

#include <cstdint>
#include <string>

class cNetSession;
class DlgItem;

// A game as it is created, joined, played, and listed from announcements.
struct MultiplayerGameInfo
{
    char16_t m_szGameName[260] = {};
    char16_t m_szPassword[24] = {};
    char16_t m_szPlayerName[260] = {};
    char16_t m_szCreatorName[260] = {};
    char16_t m_szScenario[260] = {};
    int32_t m_iScenarioMaxPlayers = 8;
    int32_t m_iGameSpeed = 1;
    int32_t m_iMaxPlayers = 2;
    int32_t m_iNumPlayers = 0;
    uint8_t m_bCustomCastles = 0;
    uint8_t m_bLockTeams = 0;
    int32_t m_iStartingResources = 1;
    int32_t m_tLastSeen = 0;
    char16_t m_szHostAddress[260] = {};
    int32_t m_iGameVersion = 0;
};

// Copies the text into a field of n characters, cut to n - 1 and zero-ended.
void CopyGameInfoText(char16_t* field, int32_t n, const char16_t* text);
template <int32_t N>
void CopyGameInfoText(char16_t (&field)[N], const char16_t* text)
{
    CopyGameInfoText(field, N, text);
}

class cMultiplayerInterface
{
public:
    cMultiplayerInterface();
    virtual ~cMultiplayerInterface();
    cMultiplayerInterface(const cMultiplayerInterface&) = delete;
    // Takes the other's game description and state (its own record stays its own).
    cMultiplayerInterface& operator=(const cMultiplayerInterface& other);

    virtual void Update() {}
    virtual void LeaveStagingRoom() = 0;
    virtual void LeaveGameSetupRoom() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void CreateGame() = 0;
    virtual void JoinGame() = 0;
    virtual void OpenTitleRoom() = 0;
    virtual void CloseTitleRoom() = 0;
    virtual bool UsesGamePassword() = 0;
    virtual void ShowTitleRoom() = 0;
    virtual void HideTitleRoom() = 0;
    virtual void SelectServer() = 0;
    virtual void RefreshGameList() = 0;
    virtual void OnServerClosed() {}
    virtual bool IsHost() = 0;
    virtual void SendChat(int32_t /*type*/, const char16_t* /*text*/, const char16_t* /*target*/) {}
    virtual void OnServerStarted() {}
    virtual void OnSessionShutdown() {}
    virtual bool IsOnline() { return false; }
    virtual void SetReady(bool ready) { m_bReady = ready; }
    virtual const char16_t* GetScenarioName() = 0;
    // The network statistics overlay (shell/PlayerSetupScreen.cpp); whether a sample was taken.
    virtual bool DrawNetStats();
    virtual const char16_t* GetPlayerName() = 0;
    virtual void OnAllClientsGone() {}
    virtual const char16_t* GetJoinPassword() { return nullptr; }
    virtual void ReturnToTitleRoom() = 0;
    virtual const char16_t* GetGameListName() = 0;

    // The session's report that the other machines of a running game are gone
    // (after single player was installed and OnAllClientsGone): a local house
    // still in an undecided game is asked whether it claims victory (call 53,
    // first in the queue); a local house out of the game ends it as lost.
    void OnLastOpponentGone();
    // The client message system's report that the server answered the join
    // (message 117): reason bits 2 (version) and 4 (password), 0 accepted.
    // With the title room open: a refusal is shown and the staging room left,
    // an acceptance opens the staging room and sends the player's name.
    void OnJoinAnswer(uint16_t reason);

    // ---- the shared screens
    // The noble editor when there is no noble yet, else "Multiplayer_Start_Dlg".
    void OpenMultiplayerStart();
    void OpenGameOptions();
    void CloseGameOptions();
    // The game options' Create: the name and password checked, then the game created.
    void OnCloseGameOptions();
    static void ShowGameOptionItems(bool bShow);
    // The Yes/No pair of custom castles and of lock teams shown as the flags are.
    void UpdateCustomCastlesButtons();
    void UpdateLockTeamsButtons();
    void OpenStagingRoom();
    void CloseStagingRoom();
    void FillStagingRoom();
    // The staging room's players: one row per used slot, the selected player kept.
    void FillStagingPlayers();
    // The title room's information on the game, none (null) disabling Join.
    void ShowGameInfo(const MultiplayerGameInfo* info);
    // The online title room's chat, players, friends and refresh items.
    static void ShowTitleRoomItems(bool bShow);
    // The staging room's Ready/Go button: the host goes on, a client toggles ready.
    void OnReadyStartButton();
    // The host's Go button (and the player setup's) enabled as the slots allow.
    void UpdateGoButton();
    // The session's receiving and its sweep while a setup screen is open (the
    // game's session unless the message system names its own).
    void ProcessSession(cNetSession* pSession = nullptr);
    // A listed game becomes the game description (the local player's name and
    // the host address stay); none empties the scenario.
    void CopyGameInfo(const MultiplayerGameInfo* source);

    // The answer's reason as the message box key: "T_MismatchGameVersion"
    // before "T_PEERJoinResultBadPassword"; null when accepted.
    static const char16_t* CheckJoinRefusal(uint16_t reason);

    // The current message system replaced by a fresh client (server) one,
    // whose discovery is started.
    void InstallClientMessageSystem();
    void InstallServerMessageSystem();
    // Connects as a client to the dotted address: polls the connection
    // (keeping the window messages pumped) until it is made, refused or 15
    // seconds have passed; on failure a fresh client and the message box
    // "T_Connection_Attempt_Failed".
    bool JoinByAddress(const char16_t* address);
    // The allowed players: the scenario's maximum (ResetMaxPlayers), one
    // more up to it, one less down to 2.
    void ResetMaxPlayers();
    void IncNumAllowedPlayers();
    void DecNumAllowedPlayers();
    // The host may go on from the staging room: at least one client, and
    // every used slot (the host's and one a client) ready.
    static bool CanStartGame(const cNetSession& session);
    // The game options' check of the typed name and password: null when the
    // game may be created, else the message box's key
    // ("T_MP_EnterValidGameName", "T_MP_EnterPassword").
    static const char16_t* CheckGameOptions(const char16_t* gameName, const char16_t* password);
    // The local-network name's check: null, "T_LAN_EnterValidName" or "T_PlayerName_Length".
    static const char16_t* CheckLanPlayerName(const char16_t* name);

    MultiplayerGameInfo* m_pGameInfo;
    int32_t m_iGameType = -1;
    bool m_bReady = false;
    // The connection to the server was lost or the join refused: the next
    // Update leaves the staging room (or the player setup) for the title room.
    bool m_bLeavePending = false;
    // The last answer to this machine's join (OnJoinAnswer), and whether one came.
    uint16_t m_uJoinAnswer = 0;
    bool m_bJoinAnswered = false;

    // ---- the player setup screen and the front-end chat (shell/PlayerSetupScreen.cpp)
    void OpenPlayerSetup(bool host);
    void ClosePlayerSetup();
    void FillPlayerSetup();
    void FillPlayerRows();
    // What a shield item shows (kShieldNone, kShieldDefault, kShieldHeraldry).
    int32_t DrawSlotHeraldry(DlgItem* pItem, int32_t slot);
    void ResetSlotHeraldry(int32_t slot);
    bool AllPlayersPlaced();
    void StartGame();
    static std::u16string FormatChatLine(int32_t kind, const char16_t* name, const char16_t* text, int32_t player);
    bool AddChatLine(const char16_t* line, int32_t roomKind);
    void PostChatMessage(int32_t kind, const char16_t* name, const char16_t* text, int32_t player, int32_t roomKind);
    void ClearChat();
    void SendChatEntry();
    void ShowWaitingForPlayer();
    static constexpr int32_t kShieldNone = 0;
    static constexpr int32_t kShieldDefault = 1;
    static constexpr int32_t kShieldHeraldry = 2;
};

extern cMultiplayerInterface* g_pMultiplayerInterface;
// The host pressed Go in the staging room (cleared when the room opens).
extern bool g_bHostGoPressed;

// The current message system is the server side of a network game.
bool IsHostMachine();
// The front end in use becomes the online one (n = -1) or the local-network
// one (any other n), and starts; StopInterface stops the one in use.
void StartInterface(int32_t n);
void StopInterface();

struct GSOperatorEntry;
// StartInterface, StopInterface and the operators of the shared screens
extern const GSOperatorEntry g_MultiplayerInterfaceFunctions[];

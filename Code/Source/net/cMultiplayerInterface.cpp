/*
 * Holds the logic that the multiplayer front ends share: swapping the global message system,
 * connecting to a host, limiting the player count and checking typed names. Checks that can fail
 * return a text key for the caller to show, or null when all is well. Joining first installs a
 * fresh client message system, then polls it until it connects or gives up. The game description
 * is a heap record owned by each interface, and the player limits are edited in it.
 */
#include "net/cMultiplayerInterface.h"

#include <algorithm>
#include <ctime>
#include <string_view>

#include "core/TextUtil.h"
#include "interface/PhraseKeywords.h"
#include "platform/win/WinApi.h"
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"
#include "dialog/DlgSys.h"
#include "net/cGamespyInterface.h"
#include "net/cLanInterface.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "shell/GameFrame.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellUtil.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "houses/cPlayer.h"
#include "resource/cServerGame.h"

namespace
{
// The deferred call that asks the last house whether it claims victory.
constexpr int32_t kVictoryClaimCall = 53;
}

cMultiplayerInterface* g_pMultiplayerInterface = nullptr;

cMultiplayerInterface::cMultiplayerInterface() : m_pGameInfo(new MultiplayerGameInfo())
{
    m_pGameInfo->m_iGameVersion = int32_t(gGame.m_uVersionWord);
}

cMultiplayerInterface::~cMultiplayerInterface()
{
    // Only the front end in use clears the global; destroying another one leaves the pointer
    // alone.
    if (g_pMultiplayerInterface == this)
        g_pMultiplayerInterface = nullptr;
    delete m_pGameInfo;
}

// The record's contents are copied, not the pointer, so each object still deletes its own.
// m_bLeavePending is not carried over.
cMultiplayerInterface& cMultiplayerInterface::operator=(const cMultiplayerInterface& other)
{
    *m_pGameInfo = *other.m_pGameInfo;
    m_iGameType = other.m_iGameType;
    m_bReady = other.m_bReady;
    m_uJoinAnswer = other.m_uJoinAnswer;
    m_bJoinAnswered = other.m_bJoinAnswered;
    return *this;
}

// The version bit is tested first, so reason 6, with both bits set, reports the version. Other
// bits alone give null.
const char16_t* cMultiplayerInterface::CheckJoinRefusal(uint16_t reason)
{
    if (reason & 2)
        return u"T_MismatchGameVersion";
    if (reason & 4)
        return u"T_PEERJoinResultBadPassword";
    return nullptr;
}

void cMultiplayerInterface::OnLastOpponentGone()
{
    const int32_t house = gGame.m_User.m_iPlayerID;
    // A house number outside 0 to GetPlayerCount() - 1 gives null, which is handled below like a
    // house out of the game.
    const cPlayer* pHouse = house >= 0 && house < gGame.GetPlayerCount() ? gGame.GetPlayer(house) : nullptr;
    if (!pHouse || (pHouse->m_uFlags & cPlayer::FLAG_OUT_OF_GAME))
    {
        gGame.OnBattleOver(-1, house);
        return;
    }
    cServerGame& server = GetServerGame();
    // A winner other than -1 means the game is already decided, so no claim is offered.
    if (server.m_iWinner != -1)
        return;
    // Recorded before the call is queued, so the candidate is in place whenever the call runs.
    server.m_iVictoryCandidate = house;
    QueueDialogCallback(kVictoryClaimCall, nullptr, nullptr, 0, true);
}

void cMultiplayerInterface::InstallClientMessageSystem()
{
    // The old system is destroyed before the new one is constructed; assignment alone would have
    // both alive at once.
    gGame.m_pMessageSystem.reset();
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerClient>();
    gGame.m_pMessageSystem->StartDiscovery();
}

void cMultiplayerInterface::InstallServerMessageSystem()
{
    gGame.m_pMessageSystem.reset();
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerServer>();
    gGame.m_pMessageSystem->StartDiscovery();
}

bool cMultiplayerInterface::JoinByAddress(const char16_t* address)
{
    InstallClientMessageSystem();
    // The cast holds because InstallClientMessageSystem has just put a client there.
    auto* pClient = static_cast<cMessageSystemMultiplayerClient*>(gGame.m_pMessageSystem.get());
    pClient->SetServerAddress(address);
    if (pClient->OpenConnection())
    {
        const cNetSession& session = pClient->Session();
        const time_t t0 = session.Now();
        int32_t status = 0;
        // With t0 at 100 the loop still runs at 115 and gives up at 116.
        while (session.Now() - t0 <= 15)
        {
            if (pClient->PollConnection(status))
                return true;
            // Status 2 ends the wait early, and control falls through to the same failure path as
            // a timeout.
            if (status == 2)
                break;
            // The window stays alive while the server is slow to answer.
            PumpMessages(&gGame, 0);
            Sleep(10);
        }
    }
    // Replaces the client whose attempt failed, so discovery starts again on a new one.
    InstallClientMessageSystem();
    QueueMessageBoxCall(u"T_Connection_Attempt_Failed", true, false, nullptr, false);
    return false;
}

void cMultiplayerInterface::ResetMaxPlayers() { m_pGameInfo->m_iMaxPlayers = m_pGameInfo->m_iScenarioMaxPlayers; }

void cMultiplayerInterface::IncNumAllowedPlayers()
{
    // At 8 of 8 the limit stays 8; a limit of 6 over a scenario maximum of 4 drops to 4.
    m_pGameInfo->m_iMaxPlayers = std::min(m_pGameInfo->m_iMaxPlayers + 1, m_pGameInfo->m_iScenarioMaxPlayers);
}

void cMultiplayerInterface::DecNumAllowedPlayers()
{
    // 3 becomes 2, and anything lower is also set to 2.
    m_pGameInfo->m_iMaxPlayers = m_pGameInfo->m_iMaxPlayers >= 3 ? m_pGameInfo->m_iMaxPlayers - 1 : 2;
}

bool cMultiplayerInterface::CanStartGame(const cNetSession& session)
{
    const int32_t clients = session.m_iConnectionCount;
    // The host has a slot but no connection, so 3 connections need exactly 4 used slots. A
    // connection still without a slot holds the start back.
    if (clients < 1 || clients + 1 <= 1 || session.CountUsedSlots() != clients + 1)
        return false;
    // Slots without a name are skipped; the host's own named slot must be ready too.
    for (const NetPlayerSlot& slot : session.m_aSlots)
        if (slot.HasName() && !slot.m_bReady)
            return false;
    return true;
}

const char16_t* cMultiplayerInterface::CheckGameOptions(const char16_t* gameName, const char16_t* password)
{
    if (!gameName || !gameName[0] || IsInvalidFileName(gameName, false))
        return u"T_MP_EnterValidGameName";
    // A null password counts as empty, which is allowed; a string_view must not be built from
    // null.
    const std::u16string_view pw = password ? password : u"";
    // At most 23 characters pass, which with the closing zero fill the 24 of m_szPassword.
    if (!pw.empty() && (IsInvalidFileName(password, false) || pw.size() >= 24 || pw.find(u' ') != pw.npos))
        return u"T_MP_EnterPassword";
    return nullptr;
}

const char16_t* cMultiplayerInterface::CheckLanPlayerName(const char16_t* name)
{
    if (!name || !name[0] || IsInvalidFileName(name, false))
        return u"T_LAN_EnterValidName";
    const size_t n = WStrLen(name);
    // Lengths 3 to 16 pass. Length is checked before spaces, so a two-character name containing a
    // space gets the length message.
    if (n < 3 || n > 16)
        return u"T_PlayerName_Length";
    if (std::u16string_view(name).find(u' ') != std::u16string_view::npos)
        return u"T_LAN_EnterValidName";
    return nullptr;
}

bool IsHostMachine()
{
    const cMessageSystem* pMessages = gGame.GetMessageSystem();
    // Being a server is not enough: the system must also be multiplayer, and having no system
    // gives false.
    return pMessages && pMessages->IsServer() && pMessages->IsMultiplayer();
}


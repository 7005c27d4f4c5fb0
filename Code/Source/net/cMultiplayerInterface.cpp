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

cMultiplayerInterface* g_pMultiplayerInterface = nullptr;

cMultiplayerInterface::cMultiplayerInterface() : m_pGameInfo(new MultiplayerGameInfo())
{
    m_pGameInfo->m_iGameVersion = int32_t(gGame.m_uVersionWord);
}

cMultiplayerInterface::~cMultiplayerInterface()
{
    if (g_pMultiplayerInterface == this)
        g_pMultiplayerInterface = nullptr;
    delete m_pGameInfo;
}

cMultiplayerInterface& cMultiplayerInterface::operator=(const cMultiplayerInterface& other)
{
    *m_pGameInfo = *other.m_pGameInfo;
    m_iGameType = other.m_iGameType;
    m_bReady = other.m_bReady;
    m_uJoinAnswer = other.m_uJoinAnswer;
    m_bJoinAnswered = other.m_bJoinAnswered;
    return *this;
}

void cMultiplayerInterface::OnJoinAnswer(uint16_t reason)
{
    m_uJoinAnswer = reason;
    m_bJoinAnswered = true;
}

const char16_t* cMultiplayerInterface::CheckJoinRefusal(uint16_t reason)
{
    if (reason & 2)
        return u"T_MismatchGameVersion";
    if (reason & 4)
        return u"T_PEERJoinResultBadPassword";
    return nullptr;
}

void cMultiplayerInterface::InstallClientMessageSystem()
{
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
    auto* pClient = static_cast<cMessageSystemMultiplayerClient*>(gGame.m_pMessageSystem.get());
    pClient->SetServerAddress(address);
    if (pClient->OpenConnection())
    {
        const cNetSession& session = pClient->Session();
        const time_t t0 = session.Now();
        int32_t status = 0;
        while (session.Now() - t0 <= 15)
        {
            if (pClient->PollConnection(status))
                return true;
            if (status == 2)
                break;
            // The window stays alive while the server is slow to answer.
            PumpMessages(&gGame, 0);
            Sleep(10);
        }
    }
    InstallClientMessageSystem();
    QueueMessageBoxCall(u"T_Connection_Attempt_Failed", true, false, nullptr, false);
    return false;
}

void cMultiplayerInterface::ResetMaxPlayers() { m_pGameInfo->m_iMaxPlayers = m_pGameInfo->m_iScenarioMaxPlayers; }

void cMultiplayerInterface::IncNumAllowedPlayers()
{
    m_pGameInfo->m_iMaxPlayers = std::min(m_pGameInfo->m_iMaxPlayers + 1, m_pGameInfo->m_iScenarioMaxPlayers);
}

void cMultiplayerInterface::DecNumAllowedPlayers()
{
    m_pGameInfo->m_iMaxPlayers = m_pGameInfo->m_iMaxPlayers >= 3 ? m_pGameInfo->m_iMaxPlayers - 1 : 2;
}

bool cMultiplayerInterface::CanStartGame(const cNetSession& session)
{
    const int32_t clients = session.m_iConnectionCount;
    if (clients < 1 || clients + 1 <= 1 || session.CountUsedSlots() != clients + 1)
        return false;
    for (const NetPlayerSlot& slot : session.m_aSlots)
        if (slot.HasName() && !slot.m_bReady)
            return false;
    return true;
}

const char16_t* cMultiplayerInterface::CheckGameOptions(const char16_t* gameName, const char16_t* password)
{
    if (!gameName || !gameName[0] || IsInvalidFileName(gameName, false))
        return u"T_MP_EnterValidGameName";
    const std::u16string_view pw = password ? password : u"";
    if (!pw.empty() && (IsInvalidFileName(password, false) || pw.size() >= 24 || pw.find(u' ') != pw.npos))
        return u"T_MP_EnterPassword";
    return nullptr;
}

const char16_t* cMultiplayerInterface::CheckLanPlayerName(const char16_t* name)
{
    if (!name || !name[0] || IsInvalidFileName(name, false))
        return u"T_LAN_EnterValidName";
    const size_t n = WStrLen(name);
    if (n < 3 || n > 16)
        return u"T_PlayerName_Length";
    if (std::u16string_view(name).find(u' ') != std::u16string_view::npos)
        return u"T_LAN_EnterValidName";
    return nullptr;
}

// ---------------------------------------------------------------------------
// the local-network front end's game list

cLanInterface& GetLanInterface()
{
    static cLanInterface s_Lan;
    return s_Lan;
}

time_t cLanInterface::Now() const { return m_pClock ? m_pClock() : std::time(nullptr); }

void cLanInterface::Start()
{
    m_pGameInfo->m_iGameVersion = int32_t(gGame.m_uVersionWord);
    g_pMultiplayerInterface = this;
    OpenGameDialog(u"LAN_EnterPlayerName_Dlg");
    if (g_pDlgSys)
        if (DlgItem* pEdit = g_pDlgSys->FindItem(u"Lan_PlayerName_Editbox", false))
            g_pDlgSys->SetFocus(pEdit);
    InstallClientMessageSystem();
}

void cLanInterface::Stop()
{
    if (g_pMultiplayerInterface == this)
        g_pMultiplayerInterface = nullptr;
    CloseGameDialog(u"Lan_Gameslist_Dlg");
}

bool IsHostMachine()
{
    const cMessageSystem* pMessages = gGame.GetMessageSystem();
    return pMessages && pMessages->IsServer() && pMessages->IsMultiplayer();
}

bool cLanInterface::IsHost() { return IsHostMachine(); }

void StartInterface(int32_t n)
{
    cMultiplayerInterface* pFrontEnd = n == -1 ? static_cast<cMultiplayerInterface*>(&GetGamespyInterface())
                                               : &GetLanInterface();
    g_pMultiplayerInterface = pFrontEnd;
    pFrontEnd->Start();
}

void StopInterface()
{
    if (g_pMultiplayerInterface)
        g_pMultiplayerInterface->Stop();
}

namespace
{
int32_t SF_StartInterface(GSInterpreter* p)
{
    int32_t n;
    if (p->PopInteger(n))
        StartInterface(n);
    return 0;
}

int32_t SF_StopInterface(GSInterpreter*)
{
    StopInterface();
    return 0;
}
}

const GSOperatorEntry g_MultiplayerInterfaceFunctions[] = {
    {"StartInterface", SF_StartInterface},
    {"StopInterface", SF_StopInterface},
    {nullptr, nullptr},
};

void cLanInterface::SetPlayersText(GameRow& row)
{
    SetKeywordValue(0, row.m_pInfo->m_iNumPlayers);
    SetKeywordValue(KEYWORD_DATA_MAX_AMOUNT, row.m_pInfo->m_iMaxPlayers);
    char16_t text[201] = {};
    GetPhraseText(u"T_PHRASE_x_of_y", text, 201);
    row.m_Players = text;
    row.m_pInfo->m_tLastSeen = int32_t(Now());
}

void cLanInterface::AddOrUpdateGame(MultiplayerGameInfo* announced)
{
    std::unique_ptr<MultiplayerGameInfo> a(announced);
    if (!a)
        return;
    for (GameRow& row : m_Rows)
    {
        MultiplayerGameInfo& r = *row.m_pInfo;
        if (WStrCmp(r.m_szHostAddress, a->m_szHostAddress) != 0)
            continue;
        const bool bSame = WStrICmp(r.m_szGameName, a->m_szGameName) == 0 &&
                           WStrICmp(r.m_szPassword, a->m_szPassword) == 0 &&
                           WStrICmp(r.m_szPlayerName, a->m_szPlayerName) == 0 &&
                           WStrICmp(r.m_szScenario, a->m_szScenario) == 0 &&
                           r.m_iScenarioMaxPlayers == a->m_iScenarioMaxPlayers && r.m_iGameSpeed == a->m_iGameSpeed &&
                           r.m_iMaxPlayers == a->m_iMaxPlayers && r.m_bCustomCastles == a->m_bCustomCastles &&
                           r.m_bLockTeams == a->m_bLockTeams && r.m_iGameVersion == a->m_iGameVersion &&
                           r.m_iStartingResources == a->m_iStartingResources;
        if (bSame)
            r.m_iNumPlayers = a->m_iNumPlayers;
        else
        {
            row.m_Text = a->m_szGameName;
            row.m_pInfo = std::move(a);
        }
        SetPlayersText(row);
        return;
    }
    GameRow row;
    row.m_Text = a->m_szGameName;
    row.m_pInfo = std::move(a);
    SetPlayersText(row);
    m_Rows.push_back(std::move(row));
}

void cLanInterface::RemoveGame(int32_t row)
{
    if (row < 0 || row >= int32_t(m_Rows.size()))
        return;
    m_Rows.erase(m_Rows.begin() + row);
    if (m_iSelectedRow > row)
        --m_iSelectedRow;
}

void cLanInterface::RefreshGameList()
{
    const time_t now = Now();
    for (int32_t i = int32_t(m_Rows.size()) - 1; i >= 0; --i)
        if (now - m_Rows[size_t(i)].m_pInfo->m_tLastSeen > 9)
        {
            if (m_iSelectedRow == i)
                m_iSelectedRow = -1;
            RemoveGame(i);
        }
    SelectServer();
}

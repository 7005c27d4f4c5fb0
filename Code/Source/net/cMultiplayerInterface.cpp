#include "net/cMultiplayerInterface.h"

#include <ctime>

#include "core/TextUtil.h"
#include "interface/PhraseKeywords.h"
#include "net/cLanInterface.h"
#include "net/cMessageSystem.h"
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
}

void cLanInterface::Stop()
{
    if (g_pMultiplayerInterface == this)
        g_pMultiplayerInterface = nullptr;
}

bool cLanInterface::IsHost()
{
    const cMessageSystem* pMessages = gGame.GetMessageSystem();
    return pMessages && pMessages->IsServer() && pMessages->IsMultiplayer();
}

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

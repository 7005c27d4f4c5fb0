// The online front end. Only its launch fields, which the command line fills,
// and its place among the front ends (StartInterface(-1) picks it) are here
// so far; its screens and the online service come with the online play.
#pragma once

#include <cstdint>
#include <string>

#include "net/cMultiplayerInterface.h"

class cGamespyInterface : public cMultiplayerInterface
{
public:
    void LeaveStagingRoom() override {}
    void LeaveGameSetupRoom() override {}
    void Start() override { g_pMultiplayerInterface = this; }
    void Stop() override;
    void CreateGame() override {}
    void JoinGame() override {}
    void OpenTitleRoom() override {}
    void CloseTitleRoom() override {}
    bool UsesGamePassword() override { return true; }
    void ShowTitleRoom() override {}
    void HideTitleRoom() override {}
    void SelectServer() override {}
    void RefreshGameList() override {}
    bool IsHost() override;
    bool IsOnline() override { return true; }
    const char16_t* GetScenarioName() override { return m_pGameInfo->m_szScenario; }
    const char16_t* GetPlayerName() override { return m_pGameInfo->m_szPlayerName; }
    void ReturnToTitleRoom() override {}
    const char16_t* GetGameListName() override { return u"Gamespy_Title_Room_RoomList"; }

    bool m_bHost = false;
    bool m_bLaunchedFromCommandLine = false;
    int32_t m_iGroup = 0;
    int32_t m_iProfileId = 0;
    std::u16string m_JoinAddress;
    std::u16string m_Nickname;
    std::u16string m_Email;
    std::u16string m_ProfilePassword;   // never logged or shown
    std::u16string m_ServerPassword;    // never logged or shown
    int32_t m_iDistributionId = 0;
};

cGamespyInterface& GetGamespyInterface();

// The local-network front end: the player is known by a typed name, open
// games are found by the hosts' announcements and listed in the title room.
// Its list of games is kept here, one row per announcing host, identified by
// the host's address; each row owns its game description.
#pragma once

#include <memory>
#include <vector>

#include "net/cMultiplayerInterface.h"

class cLanInterface : public cMultiplayerInterface
{
public:
    // A row of the title room's game list.
    struct GameRow
    {
        std::u16string m_Text;        // column 0: the game name
        std::u16string m_Players;     // column 1: "T_PHRASE_x_of_y" filled in
        std::unique_ptr<MultiplayerGameInfo> m_pInfo;
    };

    void Update() override;
    void LeaveStagingRoom() override;
    void LeaveGameSetupRoom() override;
    void Start() override;
    void Stop() override;
    void CreateGame() override;
    void JoinGame() override;
    void OpenTitleRoom() override;
    void CloseTitleRoom() override;
    bool UsesGamePassword() override { return false; }
    void ShowTitleRoom() override;
    void HideTitleRoom() override;
    void SelectServer() override;
    // Drops the games not heard from for 10 seconds, then SelectServer.
    void RefreshGameList() override;
    bool IsHost() override;
    void SendChat(int32_t type, const char16_t* text, const char16_t* target) override;
    const char16_t* GetScenarioName() override { return m_pGameInfo->m_szScenario; }
    const char16_t* GetPlayerName() override { return m_pGameInfo->m_szPlayerName; }
    void ReturnToTitleRoom() override;
    const char16_t* GetGameListName() override { return u"Gamespy_Title_Room_RoomList_LAN"; }

    // The name dialog's OK: a valid name saves the options and opens the title room.
    void OnAcceptLANPlayerName();
    // An announcement (owned from now on) updates its host's row or adds one.
    void AddOrUpdateGame(MultiplayerGameInfo* announced);
    // Frees the row's record and removes the row; rows outside the list are ignored.
    void RemoveGame(int32_t row);

    std::vector<GameRow> m_Rows;
    int32_t m_iSelectedRow = -1;
    // The clock of the list in whole seconds (time() unless a test sets one).
    time_t (*m_pClock)() = nullptr;

private:
    time_t Now() const;
    void SetPlayersText(GameRow& row);
    // The title room's list shows the game rows (rebuilt when it lost them).
    void ShowGameList();
    // The title room list's row shows the game row's texts.
    void ShowRow(int32_t i);
    // The row selected in the title room's list (the kept one without the list).
    int32_t SelectedRow() const;
};

cLanInterface& GetLanInterface();

// The online front end. Only its launch fields, which the command line fills,
// and its place among the front ends (StartInterface(-1) picks it) are here
// so far; its screens and the online service come with the online play.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GSObject.h"
#include "net/GamespyProfile.h"
#include "net/cGamespyPeer.h"
#include "net/cMultiplayerInterface.h"

class DlgListbox;

namespace platform::online
{
class cXmppConnection;
struct XmppEvent;
}

class cGamespyInterface : public cMultiplayerInterface
{
public:
    cGamespyInterface();
    ~cGamespyInterface() override;
    void LeaveStagingRoom() override;
    void LeaveGameSetupRoom() override;
    void Start() override;
    void Stop() override;
    void CreateGame() override;
    void JoinGame() override;
    void OpenTitleRoom() override;
    void CloseTitleRoom() override;
    bool UsesGamePassword() override { return true; }
    void ShowTitleRoom() override;
    void HideTitleRoom() override;
    void SelectServer() override { RefreshGameList(); }
    void RefreshGameList() override;
    void OnServerClosed() override;
    bool IsHost() override;
    void SendChat(int32_t type, const char16_t* text, const char16_t* target) override;
    bool IsOnline() override { return true; }
    const char16_t* GetScenarioName() override { return m_pGameInfo->m_szScenario; }
    const char16_t* GetPlayerName() override;
    void OnAllClientsGone() override;
    const char16_t* GetJoinPassword() override;
    void ReturnToTitleRoom() override;
    const char16_t* GetGameListName() override { return u"Gamespy_Title_Room_RoomList"; }

    // ----- rooms, the game list and joining ------------------------------------
    struct GameListEntry
    {
        GamespyServerHandle m_hServer = 0;
        int32_t m_iPing = 0;
    };
    // The games the online list reports, in arrival order.
    std::vector<GameListEntry> m_GameList;
    bool m_bGameListChanged = true;
    std::unique_ptr<cGamespyPeer> m_pPeer;
    // The selected game by the address it is joined at (or the command line's).
    void JoinSelectedServer();
    // The text of a list row: the staging-room label and the host's name.
    static std::u16string GameRowText(const char16_t* pLabel, const std::string& hostName);
    // The command-line start: a login with the command line's account, then
    // its group room and its game (hosted or joined).
    void ConnectFromCommandLine();
    // The typed join password, kept for the join request.
    std::u16string m_JoinPassword;
    // An event of the service: the room connection's, else the presence's.
    void OnServiceEvent(const platform::online::XmppEvent& e);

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

    // ----- the stored accounts and the login and account screens -------------
    // The stored accounts, most recently used first.
    std::vector<std::unique_ptr<GamespyProfile>> m_Profiles;
    // The account being logged in.
    GamespyProfile m_CurrentProfile;
    bool m_bSavePasswordToggle = false;
    bool m_bNewUser = false;

    // Reads "gamespyinfo.dat"; a missing or refused file leaves the list.
    void LoadProfiles();
    // Writes the list whole.
    void SaveProfiles();
    // A new account at the front, unless one of the name and e-mail is stored.
    void AddProfile(const GamespyProfile& p);
    // Shows the account in the login fields and makes it the first.
    void SelectProfile(int32_t i);
    // The stored account of the name and e-mail fields takes the toggle and
    // the password field.
    void UpdateProfilePassword();
    void RemoveProfile(int32_t i);
    void OpenLoginScreen();
    void OnLogin();
    void OnPlayerAccountInfo();
    // The key of the message that refuses the login fields; null when they pass.
    static const char16_t* CheckLoginFields(const GamespyProfile& p);
    // The key of the message that refuses the account screen's fields, in the
    // order they are checked; null when they pass. bTextBox: the key's text
    // goes into the plain box as it stands.
    static const char16_t* CheckAccountInfo(const std::u16string& nickname, const std::u16string& email,
                                            const std::u16string& password, const std::u16string& verify,
                                            const std::u16string& age, bool& bTextBox);
    void ToggleSavePassword();
    void EditPlayerAccountInfo(bool bNewUser);
    void Login();
    void Logout();
    void Update() override;

    // ----- the presence connection ---------------------------------------------
    // Made once (`InitPresence`); null until then.
    std::unique_ptr<platform::online::cXmppConnection> m_hPresence;
    int32_t m_iOwnProfileID = 0;
    void InitPresence();
    // Logs in (or registers a new user) and waits for the answer; false when
    // the service refused or could not be reached.
    bool ConnectPresence(const std::u16string& nickname, const std::u16string& email,
                         const std::u16string& password, bool bNewUser);
    bool LoginToServices();
    std::u16string GetProfileNick(int32_t profileID) const;
    // The friends list of the title room, filled anew.
    void RefreshFriendsList();
    // The friend's row: "ON:" and the nickname while online, else the nickname.
    void AddFriendRow(DlgListbox* pList, const std::string& bare, bool bOnline);
    void SendMessageToBuddy(int32_t profileID, const std::u16string& text);
    // The profile and nickname a context menu works on.
    int32_t m_iPickedProfile = 0;
    std::u16string m_PickedNick;
    void OnPresenceEvent(const platform::online::XmppEvent& e);

private:
    void FillProfileList();
    void UpdateSavePasswordButton();
};

// The login and account screens' script functions, and those of the rooms.
extern const GSOperatorEntry g_GamespyLoginFunctions[];
extern const GSOperatorEntry g_GamespyRoomFunctions[];

cGamespyInterface& GetGamespyInterface();

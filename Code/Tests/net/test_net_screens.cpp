// The multiplayer screens on the staged dialog project, driven by the scripts
// their buttons run: the local-network name, the game options and their
// allowed players, creating a game into the staging room, the staging room's
// player list and Go button, and the title room's list of announced games.
#include <gtest/gtest.h>

#include "NetLoopback.h"
#include "dialog/DlgButton.h"
#include "net/cLanInterface.h"
#include "shell/FrontEndItems.h"
#include "resource/cServerGame.h"
#include "shell/GameInfo.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellFixture.h"

namespace
{
using namespace net_test;

// Most of what these tests touch is reached through gGame, GetLanInterface() and globals, so it
// outlives a single test. The fixture therefore sets up a known state before each test and puts it
// back afterwards; a test that changes further shared state, such as the server game, has to
// restore that itself.
class NetScreens : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
        // The staged texts: the list's "1 of 3" is a phrase of them.
        LoadTextLibraryFile(u"qarv3text.dll");
        cNetSession& session = gGame.m_NetSession;
        // The settings are copied before the first change to them, since TearDown writes this copy
        // back. Changing a setting above this line would carry the test's value over into the
        // tests that follow.
        m_Before = session.m_Settings;
        session.m_Settings.m_uGamePort = 0;
        session.m_Settings.m_uDiscoveryPort = FreePort(true);
        std::snprintf(session.m_Settings.m_szDiscoveryTarget, 16, "127.255.255.255");
        // The session and the LAN interface get the same clock, so a test that sets g_tNow moves
        // both at once and no test has to wait for real seconds to pass.
        session.m_pClock = net_test::Now;
        Lan().m_pClock = net_test::Now;
        Lan().m_Rows.clear();
        *Lan().m_pGameInfo = MultiplayerGameInfo();
        // The blank game info replaces whatever the previous test chose; the version must then be
        // filled in from the running game, because joining compares versions and a difference is
        // refused.
        Lan().m_pGameInfo->m_iGameVersion = int32_t(gGame.m_uVersionWord);
    }
    void TearDown() override
    {
        // The interface stops while the session still has the test's settings and clock; only
        // afterwards are the message system replaced, the session shut down and the settings
        // restored.
        StopInterface();
        g_pMultiplayerInterface = nullptr;
        gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
        cNetSession& session = gGame.m_NetSession;
        session.Shutdown();
        // Some tests name slots and set the connection count by hand without any real connection
        // behind them, so both are cleared here explicitly.
        for (NetPlayerSlot& slot : session.m_aSlots)
            slot.SetName(nullptr);
        session.m_iConnectionCount = 0;
        session.m_Settings = m_Before;
        session.m_pClock = nullptr;
        Lan().m_Rows.clear();
        Lan().m_pClock = nullptr;
        g_bHostGoPressed = false;
        ShellTest::TearDown();
    }

    static cLanInterface& Lan() { return GetLanInterface(); }
    void SetText(const char16_t* pItem, const std::u16string& text)
    {
        SetFrontEndItemText(pItem, text.c_str(), false);
    }
    // The key of the last message box queued, "-" for none; the queue is emptied.
    static std::u16string TakeMessageBox()
    {
        // Only the last queued call is looked at. If it is not a message box the answer is "-",
        // even when a box was queued before it, and the queue is emptied in either case, so a
        // second call in a row returns "-".
        std::u16string key = u"-";
        if (const size_t n = g_DialogCallQueue.Count(); n > 0 && g_DialogCallQueue.At(n - 1)->m_iEvent == CB_OK_DIALOG)
            key = g_DialogCallQueue.At(n - 1)->m_Args[0].m_Text;
        g_DialogCallQueue.Clear();
        return key;
    }
    int32_t ButtonState(const char16_t* pName)
    {
        // dynamic_cast of a null pointer gives null, so a missing item and an item of another
        // class both end as -1.
        auto* pButton = dynamic_cast<DlgButton*>(m_pDlg->FindItem(pName, false));
        return pButton ? pButton->GetState() : -1;
    }
    // Into the title room under the name.
    void EnterTitleRoom(const char16_t* name)
    {
        // Goes through the same scripts as a player would. A failed ASSERT leaves only this
        // helper, not the test that called it, which is why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(Run("0 StartInterface"));
        SetText(u"Lan_PlayerName_Editbox", name);
        ASSERT_TRUE(Run("\"Lan_PlayerName_Editbox\" OnSetLANUsername OnAcceptLANPlayerName"));
        ASSERT_EQ(TakeMessageBox(), u"-");
        ASSERT_TRUE(IsOpen(u"Gamespy_Title_Room"));
    }

    NetSettings m_Before;
};

// The lengths sit on both sides of each limit: "Al" has 2 characters and is refused, "Ald" has 3
// and passes; "Aldabertinusmagn" has 16 and passes, with one more letter it is refused. A blank or
// a dot in a name of valid length gives the other message.
TEST_F(NetScreens, TheNameDialogTakesThreeToSixteenCharactersWithoutBlanks)
{
    const struct
    {
        const char16_t *name, *key;
    } cases[] = {
        {u"Al", u"T_PlayerName_Length"},          {u"Aldabertinusmagnu", u"T_PlayerName_Length"},
        {u"Al da", u"T_LAN_EnterValidName"},      {u"Al.da", u"T_LAN_EnterValidName"},
        {u"Ald", u"-"},                           {u"Aldabertinusmagn", u"-"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Run("0 StartInterface"));
        ASSERT_EQ(g_pMultiplayerInterface, &Lan());
        ASSERT_TRUE(IsOpen(u"LAN_EnterPlayerName_Dlg"));
        SetText(u"Lan_PlayerName_Editbox", c.name);
        ASSERT_TRUE(Run("\"Lan_PlayerName_Editbox\" OnSetLANUsername OnAcceptLANPlayerName"));
        // The key "-" marks an accepted name. From it follow both dialog checks: after the script
        // exactly one of the name dialog and the title room is open.
        const bool bAccepted = std::u16string(c.key) == u"-";
        EXPECT_EQ(TakeMessageBox(), c.key) << U16ToUtf8(c.name);
        EXPECT_EQ(IsOpen(u"LAN_EnterPlayerName_Dlg"), !bAccepted) << U16ToUtf8(c.name);
        EXPECT_EQ(IsOpen(u"Gamespy_Title_Room"), bAccepted) << U16ToUtf8(c.name);
        // This holds for refused names too: the text is stored before or regardless of the
        // verdict, so the check stands outside the accepted branch.
        EXPECT_EQ(std::u16string(gGameInfo.m_LanGameName), c.name) << "the name typed is remembered";
        if (bAccepted)
        {
            // Back from the title room: the name dialog again, the name recalled.
            ASSERT_TRUE(Run("OnCloseTitleRoom"));
            EXPECT_FALSE(IsOpen(u"Gamespy_Title_Room"));
            EXPECT_TRUE(IsOpen(u"LAN_EnterPlayerName_Dlg"));
            // The box is blanked first, so the name found in it afterwards can only have come from
            // EnterRememberedLANGameName and not from the earlier typing.
            SetText(u"Lan_PlayerName_Editbox", u"");
            ASSERT_TRUE(Run("EnterRememberedLANGameName"));
            EXPECT_EQ(std::u16string(FrontEndItemText(u"Lan_PlayerName_Editbox")), c.name);
            CloseGameDialog(u"LAN_EnterPlayerName_Dlg");
        }
        else
            CloseGameDialog(u"LAN_EnterPlayerName_Dlg");
        // Each case starts the interface anew, so it must be stopped here; the stop also has to
        // reset the global pointer, which the next StartInterface sets again.
        StopInterface();
        EXPECT_EQ(g_pMultiplayerInterface, nullptr);
    }
}

// The count starts at the scenario's maximum of 3. Raising it stays at 3, lowering gives 2,
// lowering again stays at 2, and two raises give 3 and 3, so both limits are hit once from inside
// and once while already on them.
TEST_F(NetScreens, TheAllowedPlayersStayWithinTwoAndTheChosenScenariosMaximum)
{
    ASSERT_NO_FATAL_FAILURE(EnterTitleRoom(u"Alda"));
    ASSERT_TRUE(Run("OnOpenGameOptions"));
    EXPECT_FALSE(IsOpen(u"Gamespy_Title_Room"));
    ASSERT_TRUE(IsOpen(u"Multiplayer_Setup_Game"));
    MultiplayerGameInfo& info = *Lan().m_pGameInfo;
    // The Conquest button, clicked as the screen opens, lists "Vael" for three.
    EXPECT_EQ(std::u16string(info.m_szScenario), u"Vael");
    EXPECT_EQ(info.m_iScenarioMaxPlayers, 3);
    const struct
    {
        const char* script;
        int32_t allowed;
    } steps[] = {
        {"", 3}, {"OnIncNumAllowedPlayers", 3}, {"OnDecNumAllowedPlayers", 2},
        {"OnDecNumAllowedPlayers", 2}, {"OnIncNumAllowedPlayers", 3}, {"OnIncNumAllowedPlayers", 3},
    };
    // The first step runs an empty script and so checks the value the screen opened with. Each
    // step compares the game info with the text on the screen, as the two are kept separately and
    // could drift apart.
    for (const auto& s : steps)
    {
        ASSERT_TRUE(Run(s.script));
        EXPECT_EQ(info.m_iMaxPlayers, s.allowed) << s.script;
        EXPECT_EQ(U16ToUtf8(FrontEndItemText(u"Multiplayer_Setup_Game_Num_Allowed")), std::to_string(s.allowed))
            << s.script;
    }
    // Without a selected scenario nothing changes.
    FrontEndList(u"Multiplayer_Setup_Game_Scenarios").ClearSelection();
    // The count stands at 3 here. The decrement still works and gives 2; OnSelectScenario then
    // finds no selected row and must leave both the scenario and the 2 alone instead of going back
    // to the maximum.
    ASSERT_TRUE(Run("OnDecNumAllowedPlayers OnSelectScenario"));
    EXPECT_EQ(std::u16string(info.m_szScenario), u"Vael");
    EXPECT_EQ(info.m_iMaxPlayers, 2);
    // Cancel goes back to the title room.
    ASSERT_TRUE(Run("OnCancelGameOptions"));
    EXPECT_FALSE(IsOpen(u"Multiplayer_Setup_Game"));
    EXPECT_TRUE(IsOpen(u"Gamespy_Title_Room"));
}

TEST_F(NetScreens, CreateChecksTheNameAndPasswordThenHostsInTheStagingRoom)
{
    ASSERT_NO_FATAL_FAILURE(EnterTitleRoom(u"Alda"));
    ASSERT_TRUE(Run("OnOpenGameOptions"));
    // The name is judged before the password: the first two rows fail on an empty name and on a
    // dot. With a good name, a password with a blank and one of 24 letters are refused, while an
    // empty password is allowed.
    const struct
    {
        const char16_t *name, *password, *key;
    } cases[] = {
        {u"", u"", u"T_MP_EnterValidGameName"},
        {u"Feud.", u"", u"T_MP_EnterValidGameName"},
        {u"Feud", u"ro se", u"T_MP_EnterPassword"},
        {u"Feud", u"abcdefghijklmnopqrstuvwx", u"T_MP_EnterPassword"},
        {u"Feud", u"", u"-"},
    };
    // The name and password are stored by their own commands first, because OnCloseGameOptions
    // judges the stored values. Each quoted item name stands before the command that reads it.
    const char* const create =
        "\"Multiplayer_Setup_Game_Name\" OnSetGameName \"Multiplayer_Setup_Game_Password\" OnSetPassword "
        "OnCloseGameOptions";
    // A refused attempt leaves the setup screen open, so the next case can type over the same
    // fields. The accepted case must come last, since it closes that screen.
    for (const auto& c : cases)
    {
        SetText(u"Multiplayer_Setup_Game_Name", c.name);
        SetText(u"Multiplayer_Setup_Game_Password", c.password);
        ASSERT_TRUE(Run(create));
        const bool bCreated = std::u16string(c.key) == u"-";
        EXPECT_EQ(TakeMessageBox(), c.key) << U16ToUtf8(c.name) << " / " << U16ToUtf8(c.password);
        EXPECT_EQ(IsOpen(u"Multiplayer_Setup_Game"), !bCreated);
        EXPECT_EQ(IsOpen(u"Multiplayer_Staging_Room"), bCreated);
    }
    // The host: a server listening, its name in slot 0 and ready, the room filled.
    ASSERT_TRUE(gGame.GetMessageSystem()->IsServer());
    EXPECT_NE(gGame.m_NetSession.m_pListenConnection, nullptr);
    EXPECT_EQ(gGame.m_NetSession.m_iMaxPlayers, 3);
    EXPECT_EQ(std::u16string(FrontEndItemText(u"Multiplayer_Staging_Room_Name")), u"Feud");
    EXPECT_EQ(std::u16string(FrontEndItemText(u"Multiplayer_Staging_Room_Num_AI")), u"3");
    // One update runs before the player list is read. With no client connected it holds a single
    // row, the host's own.
    Lan().Update();
    FrontEndList players(u"Multiplayer_Staging_Room_Players");
    ASSERT_EQ(players.Count(), 1);
    EXPECT_EQ(std::u16string(players.Text(0)), u"Alda");
    EXPECT_EQ(ButtonState(u"Multiplayer_Staging_Room_Ready_Go_Button"), DLG_BTN_STATE_DISABLED)
        << "nobody has joined";
    // Leaving: the title room with a fresh client.
    ASSERT_TRUE(Run("OnLeaveStagingRoom"));
    EXPECT_FALSE(IsOpen(u"Multiplayer_Staging_Room"));
    EXPECT_TRUE(IsOpen(u"Gamespy_Title_Room"));
    // Leaving has to undo the hosting completely: the message system is no longer a server and the
    // listen socket is gone, so nobody can join a game that was given up.
    EXPECT_FALSE(gGame.GetMessageSystem()->IsServer());
    EXPECT_EQ(gGame.m_NetSession.m_pListenConnection, nullptr);
}

// The list is rebuilt from the slots, skipping unnamed ones, so a player's row moves when lower
// slots fill or empty. The selection must follow the slot stored as row data, not the row number.
TEST_F(NetScreens, TheStagingListKeepsTheSelectedPlayerAsRowsAboveComeAndGo)
{
    // The interface pointer is set and the dialog opened directly, without hosting; the slots are
    // then written by hand, so no socket is involved.
    g_pMultiplayerInterface = &Lan();
    ASSERT_TRUE(OpenGameDialog(u"Multiplayer_Staging_Room"));
    NetPlayerSlot* slots = gGame.m_NetSession.m_aSlots;
    slots[0].SetName(u"Alda");
    slots[2].SetName(u"Hugh");
    slots[5].SetName(u"Mira");
    slots[5].m_bReady = 1;
    Lan().FillStagingPlayers();
    FrontEndList list(u"Multiplayer_Staging_Room_Players");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Data(2), 5) << "row data is the slot";
    EXPECT_NE(std::u16string(list.ColumnText(2, 1)), std::u16string(list.ColumnText(1, 1))) << "ready and not ready";
    ASSERT_TRUE(list.Select(2));
    // Mira keeps slot 5 and starts in row 2 behind slots 0 and 2. Clearing slot 2 moves her to row
    // 1, Odo in slot 1 pushes her to 2, Wulf in slot 3 to 3, and clearing slot 0 brings her back
    // to 2.
    const struct
    {
        int32_t slot;
        const char16_t* name;   // null clears the slot
        int32_t rows, selectedRow;
    } changes[] = {
        {2, nullptr, 2, 1}, {1, u"Odo", 3, 2}, {3, u"Wulf", 4, 3}, {0, nullptr, 3, 2},
    };
    for (const auto& c : changes)
    {
        slots[c.slot].SetName(c.name);
        Lan().FillStagingPlayers();
        EXPECT_EQ(list.Count(), c.rows) << c.slot;
        ASSERT_EQ(list.Selected(), c.selectedRow) << c.slot;
        EXPECT_EQ(std::u16string(list.Text(list.Selected())), u"Mira");
    }
}

TEST_F(NetScreens, TheHostsGoWaitsForEveryUsedSlotAndIsPressedOnce)
{
    g_pMultiplayerInterface = &Lan();
    ASSERT_TRUE(OpenGameDialog(u"Multiplayer_Staging_Room"));
    cNetSession& session = gGame.m_NetSession;
    session.m_aSlots[0].SetName(u"Alda");
    session.m_aSlots[0].m_bReady = 1;
    // Only the fourth case enables the button: one client, a name in its slot, ready, and Go not
    // pressed yet. The fifth differs from it just in the press, which disables the button again.
    const struct
    {
        int32_t clients;
        const char16_t* joiner;
        bool ready, pressed, enabled;
    } cases[] = {
        {0, nullptr, false, false, false}, {1, u" ", false, false, false}, {1, u"Hugh", false, false, false},
        {1, u"Hugh", true, false, true},   {1, u"Hugh", true, true, false},
    };
    for (const auto& c : cases)
    {
        session.m_iConnectionCount = c.clients;
        session.m_aSlots[1].SetName(c.joiner);
        session.m_aSlots[1].m_bReady = c.ready;
        g_bHostGoPressed = c.pressed;
        Lan().UpdateGoButton();
        EXPECT_EQ(ButtonState(u"Multiplayer_Staging_Room_Ready_Go_Button") != DLG_BTN_STATE_DISABLED, c.enabled)
            << c.clients << " " << (c.joiner ? U16ToUtf8(c.joiner) : "-") << c.ready << c.pressed;
    }
}

TEST_F(NetScreens, TheTitleRoomShowsAnnouncedGamesAndForgetsSilentOnes)
{
    ASSERT_NO_FATAL_FAILURE(EnterTitleRoom(u"Hugh"));
    // Stands in for a received announcement by handing the interface a filled game info. The
    // interface takes a raw pointer, so release() gives up the ownership at the call.
    auto announce = [](const char16_t* scenario, int32_t present) {
        auto p = std::make_unique<MultiplayerGameInfo>();
        CopyGameInfoText(p->m_szGameName, u"Feud");
        CopyGameInfoText(p->m_szCreatorName, u"Alda");
        CopyGameInfoText(p->m_szScenario, scenario);
        CopyGameInfoText(p->m_szHostAddress, u"127.0.0.1");
        p->m_iMaxPlayers = 3;
        p->m_iNumPlayers = present;
        p->m_iGameVersion = int32_t(gGame.m_uVersionWord);
        GetLanInterface().AddOrUpdateGame(p.release());
    };
    // The clock is set before the announcement because a row's age is counted from the moment it
    // was last announced.
    g_tNow = 5000;
    announce(u"Vael", 1);
    FrontEndList list(u"Gamespy_Title_Room_RoomList_LAN");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(std::u16string(list.Text(0)), u"Feud");
    const std::u16string oneOfThree = list.ColumnText(0, 1);
    EXPECT_EQ(oneOfThree, u"1 of 3");
    EXPECT_EQ(ButtonState(u"Gamespy_Title_Room_Join"), DLG_BTN_STATE_DISABLED) << "nothing selected";
    ASSERT_TRUE(list.Select(0));
    // Selecting the row only marks it. OnSelectServer is what enables Join, shows the host's name
    // and copies the game into the interface's own game info.
    ASSERT_TRUE(Run("OnSelectServer"));
    EXPECT_NE(ButtonState(u"Gamespy_Title_Room_Join"), DLG_BTN_STATE_DISABLED);
    EXPECT_EQ(std::u16string(FrontEndItemText(u"Gamespy_Title_Room_Host_Name")), u"Alda");
    EXPECT_EQ(std::u16string(Lan().GetScenarioName()), u"Vael") << "the selected game is copied";
    // The list keeps its games while the title room is closed (the staging room open).
    Lan().HideTitleRoom();
    Lan().ShowTitleRoom();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(std::u16string(list.ColumnText(0, 1)), u"1 of 3");
    ASSERT_TRUE(list.Select(0));
    // A second player joined: the same row, its count.
    g_tNow = 5003;
    announce(u"Vael", 2);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(std::u16string(list.ColumnText(0, 1)), u"2 of 3");
    // Silent for nine seconds it stays, for ten it goes with what the room showed.
    for (const auto& [now, rows] : {std::pair{5012, 1}, std::pair{5013, 0}})
    {
        g_tNow = now;
        Lan().Update();
        EXPECT_EQ(list.Count(), rows) << now;
    }
    // The vanished game was the selected one, so the Join button, the host's name and the copied
    // scenario must be cleared with it; otherwise a player could still try to join it.
    EXPECT_EQ(ButtonState(u"Gamespy_Title_Room_Join"), DLG_BTN_STATE_DISABLED);
    EXPECT_EQ(std::u16string(FrontEndItemText(u"Gamespy_Title_Room_Host_Name")), u"");
    EXPECT_EQ(Lan().GetScenarioName()[0], 0);
}
}  // namespace

namespace
{
TEST_F(NetScreens, AJoinAnswerOpensTheStagingRoomOrShowsWhyAndStaysInTheTitleRoom)
{
    ASSERT_NO_FATAL_FAILURE(EnterTitleRoom(u"Hugh"));
    // The refusals come first because each leaves the title room open for the next case. Reason 0
    // is the acceptance and moves on to the staging room, so it must be last.
    const struct
    {
        uint16_t reason;
        const char16_t* key;
    } cases[] = {{2, u"T_MismatchGameVersion"}, {4, u"T_PEERJoinResultBadPassword"}, {6, u"T_MismatchGameVersion"},
                 {0, u"-"}};
    for (const auto& c : cases)
    {
        Lan().OnJoinAnswer(c.reason);
        EXPECT_EQ(TakeMessageBox(), c.key) << c.reason;
        const bool bAccepted = c.reason == 0;
        EXPECT_EQ(IsOpen(u"Multiplayer_Staging_Room"), bAccepted) << c.reason;
        EXPECT_EQ(IsOpen(u"Gamespy_Title_Room"), !bAccepted) << c.reason;
        // A refusal leaves on the next frame, with a fresh client.
        const cMessageSystem* pBefore = gGame.GetMessageSystem();
        Lan().Update();
        // The old message system may already be destroyed here, so its pointer is only compared
        // and not followed. A changed pointer shows that a refusal brought in a fresh client, an
        // unchanged one that an accepted client was kept.
        EXPECT_EQ(gGame.GetMessageSystem() != pBefore, !bAccepted) << c.reason;
        EXPECT_EQ(IsOpen(u"Gamespy_Title_Room"), !bAccepted) << c.reason;
    }
    // Unlike the host's Go, a client's button works as soon as it enters the room, since it only
    // states whether this player is ready.
    EXPECT_NE(ButtonState(u"Multiplayer_Staging_Room_Ready_Go_Button"), DLG_BTN_STATE_DISABLED);
    EXPECT_EQ(std::u16string(FrontEndItemText(u"Multiplayer_Staging_Room_Ready_Go_Button")), u"T_Ready_Question");
    // Ready toggles the button's question.
    ASSERT_TRUE(Run("OnReady_StartButton"));
    EXPECT_TRUE(Lan().m_bReady);
    EXPECT_EQ(std::u16string(FrontEndItemText(u"Multiplayer_Staging_Room_Ready_Go_Button")), u"T_Not_Ready_Question");
}

TEST_F(NetScreens, JoiningAGameOfAnotherVersionIsRefusedBeforeAnyConnection)
{
    ASSERT_NO_FATAL_FAILURE(EnterTitleRoom(u"Hugh"));
    auto p = std::make_unique<MultiplayerGameInfo>();
    CopyGameInfoText(p->m_szGameName, u"Feud");
    CopyGameInfoText(p->m_szHostAddress, u"127.0.0.1");
    // One more than the running game's version is enough for a mismatch. The game still appears in
    // the list and can be selected; the refusal comes only when joining.
    p->m_iGameVersion = int32_t(gGame.m_uVersionWord) + 1;
    Lan().AddOrUpdateGame(p.release());
    ASSERT_TRUE(Run("OnJoinGame"));
    EXPECT_EQ(TakeMessageBox(), u"-") << "nothing selected, nothing done";
    ASSERT_TRUE(FrontEndList(u"Gamespy_Title_Room_RoomList_LAN").Select(0));
    ASSERT_TRUE(Run("OnSelectServer OnJoinGame"));
    EXPECT_EQ(TakeMessageBox(), u"T_MismatchGameVersion");
    // No server connection exists after the refusal, which shows that the version is compared from
    // the announcement alone, without asking the host.
    EXPECT_EQ(gGame.m_NetSession.m_pServerConnection, nullptr);
    EXPECT_TRUE(IsOpen(u"Gamespy_Title_Room"));
}
}  // namespace

namespace
{
TEST_F(NetScreens, TheLastHouseLeftIsAskedWhetherItClaimsVictoryUnlessTheGameIsDecided)
{
    gGame.m_PlayerList.Clear();
    gGame.m_PlayerList.Add();
    gGame.m_PlayerList.Add();
    gGame.m_User.SetPlayerID(1);
    // A winner of -1 means the game is undecided, so the local player, number 1, is asked and
    // noted as the candidate. With winner 0 nothing is queued and the candidate stays -1.
    const struct
    {
        int32_t winner;
        bool asked;
    } cases[] = {{-1, true}, {0, false}};
    for (const auto& c : cases)
    {
        g_DialogCallQueue.Clear();
        GetServerGame().m_iWinner = c.winner;
        GetServerGame().m_iVictoryCandidate = -1;
        Lan().OnLastOpponentGone();
        ASSERT_EQ(g_DialogCallQueue.Count(), c.asked ? 1u : 0u) << c.winner;
        if (c.asked)
        {
            EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, 53);
        }
        EXPECT_EQ(GetServerGame().m_iVictoryCandidate, c.asked ? 1 : -1);
    }
    // NetScreens::TearDown does not touch the server game or the player list, so the test resets
    // them itself to keep a winner or a candidate from reaching later tests.
    GetServerGame().m_iWinner = -1;
    GetServerGame().m_iVictoryCandidate = -1;
    g_DialogCallQueue.Clear();
    gGame.m_PlayerList.Clear();
}
}  // namespace

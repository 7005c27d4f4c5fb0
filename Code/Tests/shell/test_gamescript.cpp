// The game's life-cycle script functions as the dialogs call them: tables of script
// snippets with the stack, the reported errors and the game state they leave.
#include "ShellFixture.h"
#include "editors/cMapEditor.h"

#include <functional>
#include <iterator>
#include <string>

#include "core/OsLayer.h"
#include "dialog/DlgButton.h"
#include "editors/cMapEditor.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/ShellDialogs.h"

namespace
{
// One row of a table: prepare sets the game up, text is run as script, and then the stack, the
// errors and finally check are compared. The two callbacks default to empty lambdas, so a row that
// only cares about the stack or the errors can stop after its third value.
struct GameScriptCase
{
    const char* text;
    // Compared with the whole text StackAfter returns, so an empty string means the script must
    // leave nothing behind.
    const char* stack;                          // bottom first
    // The number of entries must match the number of reported errors exactly, while each entry
    // need only occur somewhere in its message.
    std::vector<std::string> errors;            // parts of the reported texts, in order
    std::function<void()> prepare = [] {};
    std::function<void()> check = [] {};
};
}

// Runs script snippets against the global game, graphics and dialog objects. SetUp registers the
// dialogs and buttons that the snippets open, close or disable and redirects the interpreter's
// error output into m_Errors. Tests then mostly hand tables to Check, which clears the shared
// state, runs each row and compares what it left. A snippet run outside Check still adds to
// m_Errors, but nobody empties the list for it.
class GameScriptTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        for (const char16_t* pName : {u"FileDlg", u"DiskPanel", u"Formation_Dlg", u"Start_Dlg", u"ScoringScreen_Dlg",
                                      u"Enter_WL_Screen", u"Resource_Interface_dlg", u"Battle_Interface_dlg1"})
            AddDialog(pName);
        for (const char16_t* pName : {u"DiskPanel_Cancel", u"DiskPanel_ExitMenu", u"DiskPanel_ExitGame",
                                      u"DiskPanel_Options", u"DiskPanel_SaveLoad"})
            AddButton(pName);
        // Messages are converted to UTF-8 so that rows can be written with plain narrow strings.
        // The lambda writes into this fixture, so it is of use only while the fixture lives.
        Interp()->m_ErrorOutputHook = [this](const char16_t* pText) {
            m_Errors.push_back(U16ToUtf8(pText));
            return 1;
        };
    }

    // Puts back the globals these tests change, which would otherwise carry over into the next
    // test. The recorder callback and its interpreter pointer are dropped before the base class
    // tears down, so that gGame does not hold on to script objects past that point.
    void TearDown() override
    {
        gGraphics.m_ViewRequests = Graphics::ViewRequests();
        gGame.m_User = User();
        gGame.m_RecorderCallback = GSObject();
        gGame.m_pRecorderInterp = nullptr;
        ShellTest::TearDown();
    }

    // Rows run in order within one test. Game, user, view requests, queued dialog calls, open
    // dialogs and errors are reset here, but this function does not touch files on disk or a
    // running fade, so rows concerned with those must arrange their own starting point.
    void Check(const std::vector<GameScriptCase>& cases)
    {
        for (const GameScriptCase& c : cases)
        {
            SCOPED_TRACE(c.text);
            ResetGame();
            gGame.m_User = User();
            gGraphics.m_ViewRequests = Graphics::ViewRequests();
            g_DialogCallQueue.Clear();
            m_pDlg->CloseAll();
            // Emptied after the resets and before prepare: messages raised while closing dialogs
            // are not counted, but those raised by the row's own preparation are.
            m_Errors.clear();
            c.prepare();
            EXPECT_EQ(StackAfter(c.text), c.stack);
            // Must be an ASSERT, since the loop below indexes m_Errors by the expected count. A
            // mismatch leaves Check at once, so the row's check and all later rows of the table
            // are skipped.
            ASSERT_EQ(m_Errors.size(), c.errors.size()) << (m_Errors.empty() ? "" : m_Errors.front());
            for (size_t i = 0; i < c.errors.size(); ++i)
                EXPECT_NE(m_Errors[i].find(c.errors[i]), std::string::npos) << m_Errors[i];
            c.check();
        }
    }

    // Collects the first argument's text of every queued dialog call, oldest index first. It suits
    // message boxes, whose text id travels in that argument; other arguments, such as the path of
    // an overwrite question, have to be read from the record itself.
    static std::vector<std::u16string> QueuedTexts()
    {
        std::vector<std::u16string> texts;
        for (size_t i = 0; i < g_DialogCallQueue.Count(); ++i)
            texts.push_back(g_DialogCallQueue.At(i)->m_Args[0].m_Text);
        return texts;
    }

    // Filled by the output hook in the order the interpreter reports, which is why the errors in a
    // row are listed in order.
    std::vector<std::string> m_Errors;
};

TEST_F(GameScriptTest, FlagsRecorderAndNetworkQueries)
{
    const std::string kType = "Invalid Operand Type";
    // Flags combine as bits: 5 sets binary 101 and clearing 1 leaves 100, the expected 4. A
    // non-zero real such as 2.5 counts as on for setdebugcollisions. Script truth is -1, not 1, as
    // IsServer and combat_is_active? show. Operands of a wrong type are taken off the stack
    // although the call fails, and the flags stay as they were.
    Check({
        {"5 setgameflag 1 cleargameflag", "", {}, [] {}, [] { EXPECT_EQ(gGame.m_uFlags, 4u); }},
        {"65536 setgameflag 0 setdebugcollisions", "", {}, [] {},
         [] { EXPECT_EQ(gGame.m_uFlags & GAME_FLAG_DEBUG_COLLISIONS, 0u); }},
        {"2.5 setdebugcollisions", "", {}, [] {},
         [] { EXPECT_EQ(gGame.m_uFlags, uint32_t(GAME_FLAG_DEBUG_COLLISIONS)); }},
        {"\"x\" setgameflag", "", {kType}, [] {}, [] { EXPECT_EQ(gGame.m_uFlags, 0u); }},
        {"setgameflag", "", {"Operand Stack Underflow"}},
        {"\"x\" setdebugcollisions", "", {kType, "SF_setdebugcollision"}},
        {"gamerecorder_status gamerecorder_playback_percent", "0 100", {}},
        {"IsMultiPlayerGame IsServer NumClients combat_is_active?", "0 -1 0 0", {}},
        {"combat_is_active?", "-1", {}, [] { gGame.m_bTacticalBattleOpen = 1; }},
        {"gamerecorder_set_ui_callback", "", {"Operand Stack Underflow"}},
        {"/name gamerecorder_set_ui_callback", "", {"Invalid Operand"}, [] {},
         [] { EXPECT_EQ(gGame.m_pRecorderInterp, nullptr); }},
        {"{ 1 } gamerecorder_set_ui_callback", "", {}, [] {},
         [this] {
             // The interpreter is stored along with the procedure. The row before shows that a
             // name instead of a procedure is refused and leaves this pointer null.
             EXPECT_EQ(gGame.m_pRecorderInterp, Interp());
             EXPECT_TRUE(gGame.m_RecorderCallback.IsProcedure());
         }},
        {"logerrorstr gamerecorder_play \"text\" logstr", "", {}},
        {"scrollfaster pzoomout", "", {}, [] {},
         [] {
             EXPECT_EQ(gGraphics.m_ViewRequests.scrollFaster, 1);
             EXPECT_EQ(gGraphics.m_ViewRequests.pZoomOut, 1);
             // The opposite directions must stay untouched, so a script name bound to the wrong
             // counter would show up here.
             EXPECT_EQ(gGraphics.m_ViewRequests.scrollSlower + gGraphics.m_ViewRequests.pZoomIn, 0);
         }},
        // Without a scene the camera allows no zoom; the map editor always does.
        {"zoomin", "", {}, [] {}, [] { EXPECT_EQ(gGraphics.m_ViewRequests.zoomIn, 0); }},
        {"zoomin zoomout", "", {}, [] { GetMapEditor().m_cEditMode = 1; },
         [] { EXPECT_EQ(gGraphics.m_ViewRequests.zoomIn + gGraphics.m_ViewRequests.zoomOut, 2); }},
    });
}

TEST_F(GameScriptTest, TicksPerSecondAndLogTextAnswerWithMessageBoxes)
{
    // The message box count keeps growing across calls, so the test compares differences rather
    // than absolute numbers.
    const int before = platform::win::LastMessageBox().count;
    // Asking for 30 gives a tick of 1/15 second, not 1/30, so the script's number is not simply
    // the rate at which the clock steps.
    Check({{"30 setgameTicksPerSecond", "", {}, [] {},
            [] { EXPECT_DOUBLE_EQ(gGame.m_Clock.m_dSecondsPerTick, 1.0 / 15.0); }}});
    EXPECT_EQ(platform::win::LastMessageBox().count, before);
    // The two functions fail differently: setgameTicksPerSecond reports an interpreter error and
    // also shows a box, while logstr shows only its box, even when the stack is empty. The errors
    // list is therefore empty for logstr.
    const struct
    {
        const char* text;
        std::vector<std::string> errors;
        const char* box;
    } boxes[] = {
        {"\"fast\" setgameTicksPerSecond", {"Invalid Operand Type"}, "SF_setgameTicksPerSecond"},
        {"5 logstr", {}, "SF_logstr - invalid param"},
        {"logstr", {}, "SF_logstr - invalid param"},
    };
    for (const auto& c : boxes)
    {
        const int count = platform::win::LastMessageBox().count;
        // A table of one row, so that the box count can be compared around a single script run.
        // The empty stack also proves that the bad operand was consumed.
        Check({{c.text, "", c.errors}});
        EXPECT_EQ(platform::win::LastMessageBox().count, count + 1) << c.text;
        EXPECT_EQ(platform::win::LastMessageBox().text, c.box);
        EXPECT_EQ(platform::win::LastMessageBox().caption, "Error");
    }
}

TEST_F(GameScriptTest, SaveGameBuildsThePathAndAsksBeforeOverwriting)
{
    SetCurrentMap(KINGDOM);
    // Marker content that no real save produces, used to tell an untouched file from one that was
    // written over.
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    // The operands are name, folder, extension and overwrite flag, with the flag on top.
    // "C:/tmp/My Game" becomes Saves\My Game.qxg, while "Keep.old" keeps its .old and becomes
    // Keep.old.qxg. Failures leave different stacks: a flag of the wrong type is popped alone and
    // the other three operands stay, a wrong folder type is noticed after all four are gone, and
    // with only three operands the flag is lost before the underflow is reported.
    Check({
        // The typed name keeps only its name part: no drive, folder or last extension.
        {"\"C:/tmp/My Game\" \"Saves\" \".qxg\" 1 savegame", "", {}, [] {},
         [] {
             EXPECT_TRUE(cFileSystem::Exists(u"Saves\\My Game.qxg"));
             EXPECT_FALSE(cFileSystem::Exists(u"Saves\\tmp"));
             EXPECT_FALSE(IsDialogOpen(u"FileDlg"));
         }},
        {"\"Keep.old\" \"Saves\" \".qxg\" 1 savegame", "", {}, [] {},
         [] { EXPECT_TRUE(cFileSystem::Exists(u"Saves\\Keep.old.qxg")); }},
        // An invalid name: the box is queued and the file dialog stays open.
        {"\"a|b\" \"Saves\" \".qxg\" 1 savegame", "", {}, [] {},
         [] {
             EXPECT_EQ(QueuedTexts(), std::vector<std::u16string>{u"T_ERROR_SaveGameInvalidChars"});
             // Check has closed all dialogs and this row opens none, so the file dialog is open
             // here because of the failed call itself.
             EXPECT_TRUE(IsDialogOpen(u"FileDlg"));
             EXPECT_FALSE(cFileSystem::Exists(u"Saves\\a|b.qxg"));
         }},
        {"\" lead\" \"Saves\" \".qxg\" 1 savegame", "", {}, [] {},
         [] { EXPECT_EQ(QueuedTexts(), std::vector<std::u16string>{u"T_ERROR_SaveGameInvalidChars"}); }},
        // Overwrite 0 onto an existing file only asks; 1 saves at once.
        {"\"Twice\" \"Saves\" \".qxg\" 0 savegame", "", {},
         [old] { cFileSystem::WriteWholeFile(u"Saves\\Twice.qxg", old.data(), old.size()); },
         [old] {
             // Checked with ASSERT because the next line dereferences the first record.
             ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
             const DialogCallRecord& r = *g_DialogCallQueue.At(0);
             EXPECT_EQ(r.m_iEvent, CB_OVERWRITE_SAVEGAME);
             EXPECT_EQ(r.m_iArgCount, 2);
             // The question carries the path as it was built, which starts with two backslashes
             // once the escapes in the literal are read. Code that answers the question receives
             // this form, not the plain Saves\Twice.qxg used for the file checks.
             EXPECT_EQ(r.m_Args[1].m_Text, u"\\\\Saves\\Twice.qxg");
             std::vector<uint8_t> bytes;
             cFileSystem::ReadWholeFile(u"Saves\\Twice.qxg", bytes);
             // Asking must not write anything: the file still holds the marker.
             EXPECT_EQ(bytes, old);
         }},
        {"\"Twice\" \"Saves\" \".qxg\" 1 savegame", "", {}, [] {},
         [old] {
             // This row has no prepare and builds on the file left by the row before, so the two
             // must stay in this order.
             std::vector<uint8_t> bytes;
             cFileSystem::ReadWholeFile(u"Saves\\Twice.qxg", bytes);
             EXPECT_NE(bytes, old);
             EXPECT_TRUE(g_DialogCallQueue.Count() == 0);
         }},
        // A refused save is told to the player; the dialogs close as after a save.
        {"\"Editor\" \"Saves\" \".qxg\" 1 savegame", "", {},
         [] {
             // Edit mode is what makes the save refused. The disk panel is opened so that its
             // closing afterwards can be observed.
             GetMapEditor().m_cEditMode = 1;
             OpenGameDialog(u"DiskPanel");
         },
         [] {
             EXPECT_FALSE(cFileSystem::Exists(u"Saves\\Editor.qxg"));
             EXPECT_EQ(QueuedTexts(), std::vector<std::u16string>{u"T_ERROR_SaveGameRefused"});
             EXPECT_FALSE(IsDialogOpen(u"DiskPanel"));
         }},
        {"\"Saves/Direct.qxg\" dosavegame", "", {}, [] {},
         [] { EXPECT_TRUE(cFileSystem::Exists(u"Saves\\Direct.qxg")); }},
        {"\"x\" \"Saves\" \".qxg\" \"no\" savegame", "\"x\" \"Saves\" \".qxg\"", {"Invalid Operand Type"}, [] {},
         [] { EXPECT_FALSE(cFileSystem::Exists(u"Saves\\x.qxg")); }},
        {"\"x\" 5 \".qxg\" 1 savegame", "", {"Invalid Operand Type"}, [] {},
         [] { EXPECT_FALSE(cFileSystem::Exists(u"5")); }},
        {"\"Saves\" \".qxg\" 1 savegame", "\"Saves\" \".qxg\"", {"Operand Stack Underflow"}},
        {"7 dosavegame", "", {"Invalid Operand Type"}},
    });
}

TEST_F(GameScriptTest, LoadGameOfAMissingFileLeavesTheGame)
{
    // A failed load pushes 0 and must not disturb the running game, so both start flags are set
    // first and compared as a whole afterwards. With too few operands loadgame leaves the ones it
    // found, unlike savegame, which has already taken its flag.
    Check({
        {"\"none\" \"Saves\" \".qxg\" loadgame", "0", {},
         [] { gGame.m_uFlags = GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_KINGDOM; },
         [] { EXPECT_EQ(gGame.m_uFlags, uint32_t(GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_KINGDOM)); }},
        {"\"Saves\" \".qxg\" loadgame", "\"Saves\" \".qxg\"", {"Operand Stack Underflow"}},
    });
}

TEST_F(GameScriptTest, DialogsBattlesAndTheWayBackToTheMenu)
{
    Check({
        {"\"nothing.idp\" loaddialogs", "", {"could not load dialog (.idp) file"}, [] {},
         [] { EXPECT_EQ(GetBaseConfig().m_DialogProject, u"nothing.idp"); }},
        {"5 loaddialogs", "", {"Invalid Operand Type", "invalid dialog filename (not a string?)"}},
        // end_combat leaves a battle once.
        {"end_combat", "", {},
         [] {
             // Builds all that end_combat has to undo: the open flag, a stand-alone server battle
             // and the formation dialog.
             gGame.m_bTacticalBattleOpen = 1;
             g_pResourceBattleSystem->m_pStandAloneBattle = GetServerGame().CreateServerBattle(1, 0, 0, 0, 0, 0, 0, 1, 0);
             OpenGameDialog(u"Formation_Dlg");
         },
         [] {
             EXPECT_EQ(gGame.m_bTacticalBattleOpen, 0);
             EXPECT_FALSE(IsDialogOpen(u"Formation_Dlg"));
             gGame.m_bTacticalBattleOpen = 1;
             ASSERT_TRUE(GetBaseGame());
         }},
        {"end_combat end_combat", "", {}, [] { gGame.m_bTacticalBattleOpen = 1; },
         [] { EXPECT_TRUE(gGame.m_User.m_bLeavingBattle); }},
        {"end_combat", "", {},
         [] {
             gGame.m_bTacticalBattleOpen = 1;
             // With the leaving mark already set, end_combat does nothing and the battle flag
             // stays 1. This is the guard that makes a second call harmless while the first is
             // still under way.
             gGame.m_User.m_bLeavingBattle = true;
         },
         [] { EXPECT_EQ(gGame.m_bTacticalBattleOpen, 1); }},
        {"DisableDiskPanelButtonsOnExit", "", {}, [] {},
         [this] {
             for (const char16_t* pName : {u"DiskPanel_Cancel", u"DiskPanel_SaveLoad"})
                 EXPECT_EQ(static_cast<DlgButton*>(m_pDlg->FindItem(pName, false))->GetState(),
                           DLG_BTN_STATE_DISABLED);
         }},
        {"OnCloseEndGamePopup", "", {}, [] { OpenGameDialog(u"FileDlg"); },
         [] {
             EXPECT_FALSE(IsDialogOpen(u"FileDlg"));
             EXPECT_TRUE(IsDialogOpen(u"ScoringScreen_Dlg"));
         }},
        {"1 goto_main_menu_op", "", {}, [] {}, [] { EXPECT_TRUE(gGraphics.IsFadingOut()); }},
        // An unexpected end without a running game goes back to the menu behind a
        // fade; in a running game it ends the game and shows the scoring screen.
        {"DoGameOverUnexpected", "", {}, [] { gGraphics.StartFadeIn(0); },
         [this] {
             // The fade-in of length 0 in prepare ends the fade-out started by the
             // goto_main_menu_op row, so a fade seen here was started by this script.
             EXPECT_TRUE(gGraphics.IsFadingOut());
             EXPECT_EQ(static_cast<DlgButton*>(m_pDlg->FindItem(u"DiskPanel_ExitGame", false))->GetState(),
                       DLG_BTN_STATE_DISABLED);
         }},
        {"DoGameOverUnexpected", "", {},
         [] {
             // Again clears the fade left by the row before, since this case must prove that no
             // fade-out begins.
             gGraphics.StartFadeIn(0);
             // This flag alone separates the case from the previous one: with it the game ends as
             // GAME_END_UNEXPECTED and the scoring screen opens, without it the script fades to
             // the menu.
             gGame.m_uFlags = GAME_FLAG_GAME_START;
             gGame.m_User.m_iPlayerID = 0;
         },
         [] {
             EXPECT_FALSE(gGraphics.IsFadingOut());
             EXPECT_EQ(gGame.m_iGameOverState, GAME_END_UNEXPECTED);
             EXPECT_TRUE(IsDialogOpen(u"ScoringScreen_Dlg"));
         }},
        {"\"x\" goto_main_menu_op", "", {"Invalid Operand Type"}, [] { gGraphics.StartFadeIn(0); },
         [] { EXPECT_FALSE(gGraphics.IsFadingOut()); }},
        {"69 { /loaded exch def } setgamecallback \"Autumn\" callloadgamecallback loaded", "\"Autumn\"", {}},
        {"69 { /loaded 1 def } setgamecallback \"\" callloadgamecallback", "", {}, [] {},
         [this] {
             GSObject value;
             // The row before may have left loaded defined as the text "Autumn", so finding the
             // name proves nothing. Only an integer would show that this row's callback, which
             // defines loaded as 1, was run.
             EXPECT_FALSE(Interp()->LookupByText(u"loaded", value) && value.Code() == GS_INTEGER);
         }},
        {"9 callloadgamecallback", "", {"Invalid Operand Type"}},
        {"\"Realm\" loadgamescenario 1 apply_player_setup startscenarionmap PreloadCombatMap", "", {}},
        {"\"x\" apply_player_setup", "", {"Invalid Operand Type"}},
        {"PauseGame", "", {}, [this] { SetCurrentMap(KINGDOM); },
         [] { EXPECT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED); }},
        {"togglehelpmessagemode", "", {}, [] {}, [] { EXPECT_TRUE(gGame.IsHelpMessageMode()); }},
        {"2 zoomlevel", "", {}, [this] { SetCurrentMap(KINGDOM); },
         [] { EXPECT_EQ(gGame.GetCurrentMap()->GetCurrentPreset(), 2); }},
        {"\"far\" zoomlevel", "", {"Invalid Operand Type"}},
    });
    // Some rows leave a fade-out running on the global graphics; this ends it before the next
    // test.
    gGraphics.StartFadeIn(0);
}

TEST_F(GameScriptTest, TheMainMenuCallbackEndsTheGameAndOpensTheFrontEnd)
{
    // Without a noble profile the front end is the noble editor; with one, the
    // player setup, whose Back reaches the main menu.
    AddDialog(u"NobleInfo_Editor_Dlg");
    const struct
    {
        // The callbacks are called directly with the game instead of being reached through a
        // finished fade, so no time has to pass in the test.
        void (*callback)(cGame*);
        const char16_t* panel;   // closed on the way
    } cases[] = {
        {GoToMainMenuKingdomCallback, u"Resource_Interface_dlg"},
        {GoToMainMenuCombatCallback, u"Battle_Interface_dlg1"},
    };
    for (const auto& c : cases)
    {
        StartKingdomGame();
        OpenGameDialog(c.panel);
        // A long fade without a callback of its own is still running when the tested callback is
        // called, so the check for no fade-out below shows that the callback itself ended it.
        gGraphics.StartFadeOut(nullptr, 0, 1000);
        c.callback(&gGame);
        EXPECT_FALSE(IsOpen(c.panel));
        EXPECT_TRUE(IsOpen(u"NobleInfo_Editor_Dlg"));
        EXPECT_FALSE(IsOpen(u"Start_Dlg"));
        EXPECT_EQ(gGame.m_uFlags & GAME_FLAG_GAME_START, 0u);
        EXPECT_EQ(gGame.GetCurrentMap(), nullptr);
        EXPECT_FALSE(gGraphics.IsFadingOut());
        // Closes the noble editor opened by the first case, so the second has to open it again for
        // its own check to pass.
        m_pDlg->CloseAll();
    }
}

// The disk panel's save button: disabled on the first lesson's field (its file
// name in any folder and case) and in a battle scenario, enabled on any other
// map; the panel's other buttons are always enabled again.
TEST_F(GameScriptTest, TheDiskPanelRefusesTheSaveButtonOnTheLessonFieldAndInBattleScenarios)
{
    // The .bak row shows that the whole file name is compared and not just its beginning, and the
    // row without a folder shows that no path is needed. In the last row the battle type alone
    // disables the button, on a map that could otherwise be saved.
    const struct
    {
        const char16_t* map;
        int32_t scenarioType;
        bool saveEnabled;
    } cases[] = {
        {u"Map\\Resource\\FieldLesson.qxm", eScenarioType_Kingdom, false},
        {u"map/resource/FIELDLESSON.QXM", eScenarioType_Kingdom, false},
        {u"FieldLesson.qxm", eScenarioType_Kingdom, false},
        {u"Map\\Resource\\Vael.qxm", eScenarioType_Kingdom, true},
        {u"Map\\Resource\\FieldLesson.qxm.bak", eScenarioType_Kingdom, true},
        {u"Map\\Resource\\Vael.qxm", eScenarioType_Battle, false},
    };
    const char16_t* const kButtons[] = {u"DiskPanel_Cancel", u"DiskPanel_ExitMenu", u"DiskPanel_ExitGame",
                                        u"DiskPanel_Options", u"DiskPanel_SaveLoad"};
    const auto state = [this](const char16_t* pName) {
        return static_cast<DlgButton*>(m_pDlg->FindItem(pName, false))->GetState();
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.map) + " type " + std::to_string(c.scenarioType));
        // The script function takes no operands and reads the map name and the scenario type from
        // these globals, so both are set before each run.
        WStrCopy(gGame.m_ScenarioName, std::size(gGame.m_ScenarioName), c.map);
        GetMapEditor().m_iScenarioType = c.scenarioType;
        // From every button enabled and from every button disabled.
        for (const int32_t from : {DLG_BTN_STATE_NORMAL, DLG_BTN_STATE_DISABLED})
        {
            // Starting from both states matters: from enabled, only a real disabling passes, and
            // from disabled, only a real enabling does.
            for (const char16_t* pName : kButtons)
                static_cast<DlgButton*>(m_pDlg->FindItem(pName, false))->SetState(from, false);
            EXPECT_EQ(StackAfter("ShowHideLoadSaveButtonOnDiskOptionsDlg"), "");
            EXPECT_EQ(state(u"DiskPanel_SaveLoad"), c.saveEnabled ? DLG_BTN_STATE_NORMAL : DLG_BTN_STATE_DISABLED)
                << "from state " << from;
            for (const char16_t* pName : kButtons)
                if (std::u16string(pName) != u"DiskPanel_SaveLoad")
                {
                    EXPECT_EQ(state(pName), DLG_BTN_STATE_NORMAL) << U16ToUtf8(pName) << " from state " << from;
                }
        }
    }
    // These runs bypass Check, so the errors are never emptied in between and one look at the end
    // covers all cases.
    EXPECT_TRUE(m_Errors.empty());
    // The scenario name and type live in globals shared with other tests, so they are put back to
    // an empty name and a kingdom scenario.
    gGame.m_ScenarioName[0] = 0;
    GetMapEditor().m_iScenarioType = eScenarioType_Kingdom;
}

// The first lesson's last part on screen, in this process from a fresh user
// folder: the lesson is played from the menu on its clock sped up (its dialogs
// answered, the vassal and parcel lessons by real input) to its wait for
// Karvel's army; the harness saves the game there (the lesson's map refuses
// the player's saves), the disk panel leaves for the main menu and Load Game
// loads it back, the lesson waiting again. From there on a faster clock by
// real input: Karvel's army chosen in the troop list and sent onto parcel 12
// by a right click on the map; once it stands there, Odrin's army chosen and
// sent onto Karvel's by a right click on it, so that the two merge; the
// lesson's completion text (shot) and the win, the end-of-game box (shot).
// Without a display the suite is skipped: the phases are checked headless by
// the scenario tests.
#include "FieldLessonRun.h"

#include "dialog/DlgItem.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "resource/cServerResourceArmy.h"

namespace field_lesson_armies
{
using namespace field_lesson;
using namespace startup_run;

struct ArmiesSeen : LessonSeen
{
    // Saved at the wait, the main menu, loaded through Load Game and waiting again.
    bool bSaved = false, bAtMenu = false, bLoaded = false, bWaitsAfterLoad = false;
    // Karvel's army chosen and sent, Odrin's chosen and sent onto it, the merge.
    bool bKarvelSelected = false, bKarvelMoving = false, bKarvelArrived = false, bOdrinSelected = false;
    bool bOdrinMoving = false;
    bool bMerged = false;
    // The completion text, its OK, the win.
    bool bCompletion = false, bWon = false;
    int32_t endPhase = -1, endFinished = -1, mergedArmy = -1;
    std::string winText;
    gl_screen::Image completion, win;
};

// The army chosen in the troop list: its entries clicked in turn until the
// army is the selected one.
bool SelectArmyInList(int32_t army)
{
    for (int attempt = 0; attempt < 6 && GetScriptInterface().GetSelectedArmyID() != army; ++attempt)
    {
        PressAt(ItemMiddle(attempt % 2 == 0 ? u"rli_multi_0" : u"rli_multi_1"), VK_LBUTTON);
        test_time::WaitUntil([army] { return GetScriptInterface().GetSelectedArmyID() == army; }, 5);
    }
    return GetScriptInterface().GetSelectedArmyID() == army;
}

// Where the army of the vassal's knight stands on the screen.
DesignPoint ArmyOnScreen(const char* pVassal)
{
    return TileOnScreen(*static_cast<cKingdomMap*>(gGame.GetKingdomMap()), ArmyTile(pVassal));
}

void ShootDialog(const char16_t* pDialog, gl_screen::Image* shot)
{
    if (DlgItem* p = FindItemNamed(pDialog))
    {
        const RECT& r = p->GetRect();
        x_shot::ShootRoot(32 + r.left, 32 + r.top, r.right - r.left, r.bottom - r.top, shot);
    }
}

// The game saved by the harness while its clock is held; then out to the main
// menu through the disk panel and back through Load Game, whose list holds
// only this game.
void SaveAndLoadAtTheWait(ArmiesSeen& s)
{
    gGame.m_Clock.m_dSpeedFactor = 0.0;
    WaitForFrames(2);
    const fs::path file = fs::path(cFileSystem::UserFolder()) / "Nobles" / "Aldric" / "The Armies.qxg";
    s.bSaved = gGame.SaveGameFile(u"Nobles\\Aldric\\The Armies.qxg") && fs::exists(file);
    gGame.m_Clock.m_dSpeedFactor = 1.0;
    if (!s.bSaved)
        return (void)(s.state = "no saved game at " + file.string());
    s.bAtMenu = LeaveMapThroughDiskPanel() && ClickUntil(kSetupBack, [] { return DialogOpen(u"Start_Dlg"); });
    if (!s.bAtMenu)
        return;
    s.bLoaded = ClickUntil(kLoadGameButton,
                           [] {
                               FrontEndList list(u"Player_setup_SaveGameListbox");
                               return list.Exists() && list.Count() > 0;
                           }) &&
                ClickUntil(kLoadButton, KingdomMapShown);
    // The clock's pace is saved with the game: the loaded game was held. The
    // armies' part plays on a faster clock: the lesson's waits, camera moves
    // and marches pass sooner, each step still waiting on the player.
    gGame.m_Clock.m_dSpeedFactor = 4.0;
    s.bWaitsAfterLoad =
        s.bLoaded && test_time::WaitUntil([] { return IsTriggerLibraryLoaded() && PhaseWaits(101); }, 60);
    if (!s.bWaitsAfterLoad)
        return (void)(s.state = LessonState());
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
}

// Where the armies stood when a step did not come.
std::string ArmiesState()
{
    std::string out = LessonState() + ", Karvel's army " + std::to_string(ArmyOfVassal("VASSAL_KARVEL")) + " at " +
                      std::to_string(ArmyTile("VASSAL_KARVEL")[0]) + "," + std::to_string(ArmyTile("VASSAL_KARVEL")[1]) +
                      ", Odrin's " + std::to_string(ArmyOfVassal("VASSAL_ODRIN")) + " at " +
                      std::to_string(ArmyTile("VASSAL_ODRIN")[0]) + "," + std::to_string(ArmyTile("VASSAL_ODRIN")[1]) +
                      ", tick " + std::to_string(gGame.m_Clock.m_iTickCount) + ", paused " +
                      std::to_string((gGame.m_uFlags & GAME_FLAG_GAME_PAUSED) != 0) + ", goal complete " +
                      std::to_string(GetScriptInterface().IsScriptGoalComplete()) + ", winner " +
                      std::to_string(GetServerGame().m_iWinner) + ", scoring screen " +
                      std::to_string(DialogOpen(u"ScoringScreen_Dlg")) + ", scenario " + U16ToUtf8(gScenarioFileName);
    for (const char16_t* pEntry : {u"rli_multi_0", u"rli_multi_1", u"rli_multi_2"})
        if (const DlgItem* p = FindItemNamed(pEntry))
            out += ", " + U16ToUtf8(pEntry) + " " + std::to_string(p->GetUserValue()) + (p->IsOpen() ? " open" : " closed");
    return out;
}

// The field army of the vassal's knight, nullptr without one.
const cServerResourceArmy* FieldArmyOf(const char* pVassal)
{
    const int32_t id = ArmyOfVassal(pVassal);
    return g_pServerArmyList && id >= 0 ? g_pServerArmyList->GetArmy(id) : nullptr;
}

// Karvel's army has no order left and stands on parcel 12.
bool KarvelStandsOnTwelve()
{
    const cServerResourceArmy* a = FieldArmyOf("VASSAL_KARVEL");
    const std::array<int32_t, 2> at = ArmyTile("VASSAL_KARVEL");
    const cTilePos tile{at[0], at[1]};
    return a && !a->GetArmyData().GetCurrentOrder() && GetScriptInterface().GetParcelAtTile(&tile) == 12;
}

// Odrin's army marches to merge into Karvel's, or has merged.
bool OdrinMergesIntoKarvel()
{
    const int32_t karvel = ArmyOfVassal("VASSAL_KARVEL");
    const cServerResourceArmy* odrin = FieldArmyOf("VASSAL_ODRIN");
    return ArmyOfVassal("VASSAL_ODRIN") == karvel ||
           (odrin && odrin->GetArmyData().CurrentOrderIs(cServerArmyOrder::KIND_MERGE_ARMY, karvel));
}

void MoveAndMergeTheArmies(ArmiesSeen& s)
{
    const int32_t karvel = ArmyOfVassal("VASSAL_KARVEL"), odrin = ArmyOfVassal("VASSAL_ODRIN");
    s.bKarvelSelected = SelectArmyInList(karvel) && WaitWhileTheGamePlays([] { return PhaseWaits(4); }, 60);
    if (!s.bKarvelSelected)
        return (void)(s.state = ArmiesState());
    // A right click over parcel 12 near the armies: the order goes to the
    // game and the lesson goes on (the camera moves first).
    s.bKarvelMoving = WaitWhileTheGamePlays(
        [] {
            DesignPoint at{};
            if (Variable("g_pKarvelHasBeenGivenMoveOrder") != 1 && ParcelPointOnMap({12}, {57, 51}, at))
                PressAt(at, VK_RBUTTON);
            return PhaseWaits(5);
        },
        60, std::chrono::milliseconds(1000));
    if (!s.bKarvelMoving)
        return (void)(s.state = ArmiesState());

    // Once Karvel's army stands on parcel 12 at the end of its march and the
    // lesson waits for Odrin's, Odrin's is chosen and a right click on
    // Karvel's sends it there to merge: a click on an army still marching
    // finds it gone from the tile and sends Odrin's only to where it was. The
    // click is repeated until Odrin's army has the merge order (the lesson
    // lets right clicks over parcels 9 and 12 through).
    s.bKarvelArrived = WaitWhileTheGamePlays([] { return KarvelStandsOnTwelve() && PhaseWaits(5); }, 120,
                                             std::chrono::milliseconds(200));
    if (!s.bKarvelArrived)
        return (void)(s.state = ArmiesState());
    s.bOdrinSelected = SelectArmyInList(odrin);
    if (!s.bOdrinSelected)
        return (void)(s.state = ArmiesState());
    s.bOdrinMoving = WaitWhileTheGamePlays(
                         [] {
                             const DesignPoint at = ArmyOnScreen("VASSAL_KARVEL");
                             if (!OdrinMergesIntoKarvel() && OnOpenMap(at))
                                 PressAt(at, VK_RBUTTON);
                             return OdrinMergesIntoKarvel();
                         },
                         60, std::chrono::milliseconds(1000)) &&
                     WaitWhileTheGamePlays([] { return Variable("g_pTutorialPhase") >= 6; }, 30);
    if (!s.bOdrinMoving)
        return (void)(s.state = ArmiesState());
    s.bMerged = WaitWhileTheGamePlays(
        [] { return ArmyOfVassal("VASSAL_KARVEL") == ArmyOfVassal("VASSAL_ODRIN") && Variable("g_pTutorialPhase") == 7; },
        120, std::chrono::milliseconds(200));
    s.mergedArmy = ArmyOfVassal("VASSAL_KARVEL");
    if (!s.bMerged)
        return (void)(s.state = ArmiesState());

    // The merged army's dialog answered; the completion text, held still while
    // it is shot, then answered; the win.
    s.bCompletion =
        AnswerDialogsUntil([] { return OneButtonDialogOpen() && StepOf("Script_ArmiesMerged") == 6; }, 90);
    if (!s.bCompletion)
        return (void)(s.state = ArmiesState());
    gGame.m_Clock.m_dSpeedFactor = 0.0;
    MovePointer({300, 20});
    WaitForFrames(3);
    ShootDialog(u"Tutorial_OneButton_Dlg", &s.completion);
    KeepShot("field_lesson_armies_complete");
    gGame.m_Clock.m_dSpeedFactor = 4.0;
    s.bWon = AnswerDialogsUntil([] { return DialogOpen(u"EndGamePopUp"); }, 60);
    s.endPhase = Variable("g_pTutorialPhase");
    s.endFinished = Variable("g_pPhaseFinished");
    if (!s.bWon)
        return (void)(s.state = ArmiesState());
    gGame.m_Clock.m_dSpeedFactor = 0.0;
    MovePointer({300, 20});
    WaitForFrames(10);
    if (DlgItem* text = FindItemNamed(u"PopUpWinLoseTextbox"))
        s.winText = text->GetText() ? U16ToUtf8(text->GetText()) : "";
    ShootDialog(u"EndGamePopUp", &s.win);
    KeepShot("field_lesson_armies_won");
}

class FieldLessonArmiesScreen : public LessonSceneSuite
{
protected:
    static inline ArmiesSeen s_Seen;

    static void SetUpTestSuite()
    {
        PlayOnScreen("user_field_lesson_armies", [](bool bMenu) {
            if (!StartFromMenu(bMenu, s_Seen))
                return;
            // The lesson's clock sped up: its waits and camera moves pass at
            // once, each step still waiting on what the player does.
            gGame.m_Clock.m_dSpeedFactor = 8.0;
            s_Seen.bIntroDone = AnswerDialogsUntil([] { return PhaseWaits(1) && IntroStep() < 0; }, 180);
            if (s_Seen.bIntroDone)
                PlayTheVassalLessons(s_Seen, "");   // shot by the lesson's first scene
            gGame.m_Clock.m_dSpeedFactor = 1.0;
            if (!s_Seen.bTroops)
                return (void)(s_Seen.state = LessonState());
            SaveAndLoadAtTheWait(s_Seen);
            if (s_Seen.bWaitsAfterLoad)
                MoveAndMergeTheArmies(s_Seen);
        });
    }
};

TEST_F(FieldLessonArmiesScreen, TheLessonComesFastToItsWaitForKarvelsArmy)
{
    ASSERT_TRUE(s_Seen.bLibrary) << "the lesson's library did not start Intro";
    ASSERT_TRUE(s_Seen.bIntroDone) << "Intro did not finish: " << s_Seen.state;
    ASSERT_TRUE(s_Seen.bKarvelDragged) << "the vassal lessons: " << s_Seen.state;
    EXPECT_TRUE(s_Seen.bTroops) << "the troop button: " << s_Seen.state;
}

TEST_F(FieldLessonArmiesScreen, AGameSavedAtTheWaitLoadsThroughLoadGameAndTheLessonWaitsAgain)
{
    ASSERT_TRUE(s_Seen.bTroops) << "the scene did not come to the wait";
    ASSERT_TRUE(s_Seen.bSaved) << s_Seen.state;
    ASSERT_TRUE(s_Seen.bAtMenu) << "the disk panel did not lead to the main menu";
    ASSERT_TRUE(s_Seen.bLoaded) << "Load Game did not bring the kingdom map back";
    EXPECT_TRUE(s_Seen.bWaitsAfterLoad) << "the loaded lesson does not wait for Karvel's army: " << s_Seen.state;
}

TEST_F(FieldLessonArmiesScreen, KarvelsArmyAndThenOdrinsAreSentOntoTheLessonsParcelsAndMerge)
{
    ASSERT_TRUE(s_Seen.bWaitsAfterLoad) << "the scene did not come to the armies";
    ASSERT_TRUE(s_Seen.bKarvelSelected) << "Karvel's army chosen in the list: " << s_Seen.state;
    ASSERT_TRUE(s_Seen.bKarvelMoving) << "Karvel's army sent onto parcel 12: " << s_Seen.state;
    ASSERT_TRUE(s_Seen.bKarvelArrived) << "Karvel's army did not come to a stand on parcel 12: " << s_Seen.state;
    ASSERT_TRUE(s_Seen.bOdrinSelected) << "Odrin's army chosen in the list: " << s_Seen.state;
    ASSERT_TRUE(s_Seen.bOdrinMoving) << "Odrin's army sent onto Karvel's: " << s_Seen.state;
    EXPECT_TRUE(s_Seen.bMerged) << "the two armies did not merge: " << s_Seen.state;
}

TEST_F(FieldLessonArmiesScreen, TheMergeShowsTheCompletionTextAndTheLessonIsWon)
{
    ASSERT_TRUE(s_Seen.bMerged) << "the scene did not come to the merge";
    ASSERT_TRUE(s_Seen.bCompletion) << "the completion text did not come: " << s_Seen.state;
    gl_screen::ExpectLikeReference(s_Seen.completion, "field_lesson_armies_complete.bmp");
    ASSERT_TRUE(s_Seen.bWon) << "the win did not come: " << s_Seen.state;
    // The last step set the phase finished; no phase follows the seventh.
    EXPECT_EQ(s_Seen.endPhase, 7);
    EXPECT_EQ(s_Seen.endFinished, 1);
    EXPECT_FALSE(s_Seen.winText.empty()) << "the end-of-game box has no text";
    gl_screen::ExpectLikeReference(s_Seen.win, "field_lesson_armies_won.bmp");
}
}  // namespace field_lesson_armies

// The script operations that reach the player and the game: dialog-item
// bindings and click waits, the tutorial dialogs, narration, the scripted
// camera, blinking and the player's restrictions as the game's own code reads
// them.
#include "scenario/ScriptFixture.h"
#include "scenario/TutorialDialogs.h"

#include <cmath>
#include <memory>

#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "core/GSInterpreter.h"
#include "dialog/DialogItems.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgSys.h"
#include "platform/win/WinApi.h"
#include "render/cCamera.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "shell/KeyCommands.h"
#include "sound/cSoundManager.h"

using namespace scripttest;

namespace
{
// Owns a full set of tutorial dialogs for each test. m_pDlg, m_pButton and m_pOk only point into
// m_pDialogs, so they are valid from SetUp until m_pDialogs is reset.
class ScriptDialogTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_pDialogs = std::make_unique<cTutorialDialogs>();
        m_pDlg = m_pDialogs->m_pDlg.get();
        m_pButton = m_pDialogs->m_pButton;
        m_pOk = m_pDialogs->m_pOk;
    }
    void TearDown() override
    {
        // The interface lets go of its bindings and disabled items while the dialog items still
        // exist. With the two resets swapped it would be clearing records about items already
        // destroyed.
        m_Interface.Reset();
        m_pDialogs.reset();
        ScriptTest::TearDown();
    }
    DlgItem* Find(const char16_t* pName) { return m_pDialogs->Find(pName); }
    cIEScript* Script(const char* pName = "Script_Lesson") { return World().CreateScript(pName); }

    std::unique_ptr<cTutorialDialogs> m_pDialogs;
    DlgSys* m_pDlg = nullptr;
    DlgItem* m_pButton = nullptr;
    DlgItem* m_pOk = nullptr;
};
}  // namespace

// --- click waits and bindings ---------------------------------------------------

TEST_F(ScriptDialogTest, AClickWaitEndsOnlyOnTheButtonReleaseItWaitsFor)
{
    // bLeft says which button the script waits for, iEvent what the item receives. Both the button
    // and the kind of event must match: a left wait ignores the right release and also the left
    // press, and a right wait ignores the left release.
    const struct
    {
        bool bLeft;
        int32_t iEvent;
        bool bReleased;
    } cases[] = {
        {true, DLG_MOUSE_RBUTTONUP, false}, {true, DLG_MOUSE_LBUTTONDOWN, false},
        {true, DLG_MOUSE_LBUTTONUP, true},  {false, DLG_MOUSE_LBUTTONUP, false},
        {false, DLG_MOUSE_RBUTTONUP, true},
    };
    for (const auto& c : cases)
    {
        cIEScript* p = Script();
        m_Interface.WaitOnDialogItemClick("rli_vassal_button", c.bLeft, p);
        ASSERT_EQ(p->GetWaitCount(), 1);
        // The counter is shared by the whole program, so it is zeroed just before the event to
        // count this round alone.
        g_iOwnProcedureRuns = 0;
        m_pButton->FireEvent(c.iEvent);
        EXPECT_EQ(p->GetWaitCount(), c.bReleased ? 0 : 1) << c.bLeft << " " << c.iEvent;
        // The item's own procedure depends on the event and not on the wait. A left release during
        // a right wait runs it once and leaves the script waiting; a right release ends that wait
        // and runs it zero times.
        EXPECT_EQ(g_iOwnProcedureRuns, c.iEvent == DLG_MOUSE_LBUTTONUP ? 1 : 0) << "the item's own procedure still runs";
        // One world tick is a fifteenth of a second. The wait count drops inside FireEvent, but
        // the binding lives on until this update removes it.
        m_Interface.Update(1.0f / 15.0f);
        EXPECT_EQ(m_Interface.m_Bindings.empty(), c.bReleased) << "an ended wait unbinds at the next world tick";
        // In the rounds where nothing was released the binding still belongs to the script, so it
        // has to go before DeleteAllScripts. The next round then starts from an unbound item.
        m_Interface.ClearDialogItemCallback("rli_vassal_button");
        World().DeleteAllScripts();
    }
    // Unbound, the item is as before: its own procedure on 7, no handler made for 9.
    EXPECT_EQ(m_pButton->GetEventHandler(DLG_MOUSE_RBUTTONDOWN), nullptr);
    g_iOwnProcedureRuns = 0;
    m_pButton->FireEvent(DLG_MOUSE_LBUTTONUP);
    EXPECT_EQ(g_iOwnProcedureRuns, 1);
}

TEST_F(ScriptDialogTest, ANewClickWaitLetsTheScriptItReplacesGoOn)
{
    cIEScript* pFirst = Script("Script_A");
    cIEScript* pSecond = Script("Script_B");
    // An item carries one wait at a time, whichever button it is for: the right-click wait of the
    // second script ends the left-click wait of the first. Without that release the first script
    // would wait for a click that can no longer reach it.
    m_Interface.WaitOnDialogItemLeftClick("rli_vassal_button", pFirst);
    m_Interface.WaitOnDialogItemRightClick("rli_vassal_button", pSecond);
    EXPECT_EQ(pFirst->GetWaitCount(), 0);
    EXPECT_EQ(pSecond->GetWaitCount(), 1);
    // Asking again must not raise the count to 2, since a single click takes away only one and the
    // script would hang at 1.
    m_Interface.WaitOnDialogItemRightClick("rli_vassal_button", pSecond);
    EXPECT_EQ(pSecond->GetWaitCount(), 1) << "the same script waits once";
}

TEST_F(ScriptDialogTest, BindingABoundItemOnlyChangesItsCallback)
{
    // Neither name resolves to a function. The second call overwrites the name in the existing
    // binding; a second binding on the same item would show up as a size of 2.
    m_Interface.SetDialogItemCallback("rli_vassal_button", "NoSuchExport");
    m_Interface.SetDialogItemCallback("rli_vassal_button", "NoSuchExport2");
    ASSERT_EQ(m_Interface.m_Bindings.size(), 1u);
    EXPECT_EQ(m_Interface.m_Bindings.begin()->second.callback.m_Name, "NoSuchExport2");
    // The counts here are running totals, 1 and then 2, so the test relies on the counter being
    // zero when it starts. The second release shows that the item still runs its procedure once,
    // and not twice, after it is unbound.
    m_pButton->FireEvent(DLG_MOUSE_LBUTTONUP);
    EXPECT_EQ(g_iOwnProcedureRuns, 1) << "a callback resolved to nothing is not called; the item's own runs once";
    m_Interface.ClearDialogItemCallback("rli_vassal_button");
    m_pButton->FireEvent(DLG_MOUSE_LBUTTONUP);
    EXPECT_EQ(g_iOwnProcedureRuns, 2);
}

TEST_F(ScriptDialogTest, AnItemTheDialogsDoNotKnowIsNeverTouched)
{
    cIEScript* p = Script();
    // Each of the three calls must leave no trace for an unknown name. A wait counted here could
    // never end, because there is no item whose click would release it.
    m_Interface.WaitOnDialogItemLeftClick("No_Such_Item", p);
    m_Interface.SetDialogItemCallback("No_Such_Item", "DoWaitOnLClick");
    m_Interface.DisableDialogItem("No_Such_Item");
    EXPECT_EQ(p->GetWaitCount(), 0) << "no item to click: the script goes on";
    EXPECT_TRUE(m_Interface.m_Bindings.empty());
    EXPECT_TRUE(m_Interface.m_DisabledItems.empty());
    // The text box is a known item, so the 0 comes from its kind and not from a failed lookup. The
    // button gives 1.
    EXPECT_EQ(m_Interface.HighlightDialogButton("TIOneButtonTextbox"), 0) << "a text box does not flash";
    EXPECT_EQ(m_Interface.HighlightDialogButton("rli_vassal_button"), 1);
}

TEST_F(ScriptDialogTest, DisabledItemsAreListedPerCallAndEnabledAllAtOnce)
{
    auto* pButton = static_cast<DlgButton*>(m_pButton);
    // The list keeps one entry per call and does not merge duplicates, while the button itself has
    // just the one disabled state.
    m_Interface.DisableDialogItem("rli_vassal_button");
    m_Interface.DisableDialogItem("rli_vassal_button");
    EXPECT_EQ(m_Interface.m_DisabledItems.size(), 2u);
    EXPECT_EQ(pButton->GetState(), DLG_BTN_STATE_DISABLED);
    // This changes the button behind the interface's back: the list still has its two entries, and
    // reapplying works from the list, not from the button's state.
    pButton->SetSelectable();   // a screen rebuilt its buttons
    m_Interface.ReapplyDisabledDialogItems();
    EXPECT_EQ(pButton->GetState(), DLG_BTN_STATE_DISABLED);
    // One enabling call undoes both disabling calls. If it removed a single entry, the next
    // reapply would disable the button again.
    m_Interface.EnableDialogItem("rli_vassal_button");
    EXPECT_TRUE(m_Interface.m_DisabledItems.empty()) << "every occurrence goes";
    EXPECT_EQ(pButton->GetState(), DLG_BTN_STATE_NORMAL);
}

// --- tutorial dialogs and narration ---------------------------------------------

TEST_F(ScriptDialogTest, TheOneButtonDialogOpensAtItsCornerAndItsOkLetsTheScriptGoOn)
{
    // The chosen side moves only the left edge, to 10 or 506; the top edge is 40 for both.
    const struct
    {
        bool bLeft;
        LONG left;
    } cases[] = {{true, 10}, {false, 506}};
    for (const auto& c : cases)
    {
        cIEScript* p = Script();
        // The side is chosen before the dialog is shown, because the position is checked as soon
        // as it has opened.
        m_Interface.SetTutorialDialogOnLeft(c.bLeft);
        m_Interface.ShowOneButtonDialog("T_TutorialLessonWelcome", "T_Continue", nullptr, p);
        DlgItem* pDialog = Find(u"Tutorial_OneButton_Dlg");
        EXPECT_TRUE(pDialog->IsOpen());
        EXPECT_EQ(m_pDlg->GetCurrentDialog(), pDialog);
        EXPECT_EQ(pDialog->GetRect().left, c.left);
        EXPECT_EQ(pDialog->GetRect().top, 40);
        // The button shows the key itself, so this expectation holds as long as no text table
        // translates T_Continue.
        EXPECT_EQ(std::u16string(Find(u"TIOneButtonOKButton")->GetText()), u"T_Continue");
        EXPECT_EQ(p->GetWaitCount(), 1);
        // Releasing OK does three things in one event, with no world tick between: it takes away
        // the script's wait, closes the dialog and clears the shown flag.
        m_pOk->FireEvent(DLG_MOUSE_LBUTTONUP);
        EXPECT_EQ(p->GetWaitCount(), 0);
        EXPECT_FALSE(pDialog->IsOpen());
        EXPECT_FALSE(m_Interface.m_bOneButtonDialogShown);
        World().DeleteAllScripts();
    }
}

TEST_F(ScriptDialogTest, TheNoButtonDialogStaysUntilTheScriptClosesIt)
{
    // No script is handed over, so nothing waits on this dialog and no click is needed. It stays
    // open until CloseNoButtonDialog, which also stops it being the current dialog.
    m_Interface.ShowNoButtonDialog("T_TutorialLessonMoveArmy");
    DlgItem* pDialog = Find(u"Tutorial_NoButton_dlg");
    EXPECT_TRUE(pDialog->IsOpen());
    EXPECT_TRUE(m_Interface.m_bNoButtonDialogShown);
    m_Interface.CloseNoButtonDialog();
    EXPECT_FALSE(pDialog->IsOpen());
    EXPECT_NE(m_pDlg->GetCurrentDialog(), pDialog);
}

TEST_F(ScriptTest, NarrationPlaysOnTheVoiceStreamOnlyWithSoundOn)
{
    // The sound manager is shared with other tests, so its setting is remembered here and put back
    // at the end.
    cSoundManager& sound = GetSoundManager();
    const bool bWasOn = sound.IsSoundEnabled();
    for (bool bOn : {false, true})
    {
        sound.EnableSound(bOn);
        // Stream and narration name are emptied first. Otherwise the round with sound off could
        // find text left from earlier and fail for the wrong reason.
        sound.StopStream(kVoiceStream);
        sound.m_NarrationName.clear();
        cIEScript* pFirst = World().CreateScript("Script_A");
        cIEScript* pSecond = World().CreateScript("Script_B");
        m_Interface.PlayNarrationAndWait("lesson1.wav", 1, pFirst);
        // Replacing a narration releases the earlier script in both rounds, so a script cannot
        // hang because the player has turned the sound off.
        m_Interface.PlayNarrationAndWait("lesson2.wav", 1, pSecond);
        EXPECT_EQ(pFirst->GetWaitCount(), 0) << "a new narration lets the one it replaces go on";
        EXPECT_EQ(sound.m_NarrationName, bOn ? u"lesson2.wav" : u"") << bOn;
        EXPECT_EQ(sound.m_Streams[kVoiceStream], bOn ? u"lesson2.wav" : u"");
        // The second script is released here by the tick, before StopNarration. With sound on, the
        // stream keeps its name until the explicit stop below empties it.
        m_Interface.Update(1.0f / 15.0f);
        EXPECT_EQ(pSecond->GetWaitCount(), 0) << "nothing is heard: the voice has ended at the next tick";
        m_Interface.StopNarration();
        EXPECT_TRUE(sound.m_Streams[kVoiceStream].empty());
        World().DeleteAllScripts();
    }
    sound.EnableSound(bWasOn);
}

// --- the camera -------------------------------------------------------------------

namespace
{
// Gives each test its own scene, a render clock fixed at 100 seconds and a known camera: 200 back
// and 200 up from the target, a distance of about 282.8. A test that sets 250 or 180 therefore
// sees a real change.
class ScriptCameraTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The interface is never handed the scene; it is only made the current one, and this has
        // to happen before a test uses the camera.
        gGraphics.setCurrentScene(&m_Scene);
        m_fSavedClock = gGame.m_Clock.m_fRenderTime;
        gGame.m_Clock.m_fRenderTime = 100.0f;
        cCamera& camera = *m_Scene.GetCamera();
        camera.SetTarget(0.0f, 0.0f, 0.0f);
        camera.SetPosition(-200.0f, 200.0f, 0.0f);
    }
    void TearDown() override
    {
        // The reset runs while the scene is still current. After it the global pointer must be
        // cleared, because m_Scene dies with the fixture.
        m_Interface.Reset();
        gGraphics.setCurrentScene(nullptr);
        gGame.m_Clock.m_fRenderTime = m_fSavedClock;
        ScriptTest::TearDown();
    }
    void Frame(float fSeconds) { RunCameraFrame(m_Interface, fSeconds); }
    Scene m_Scene;
    float m_fSavedClock = 0.0f;
};
}  // namespace

TEST_F(ScriptCameraTest, TheSettersAndGettersAgreeInRadians)
{
    m_Interface.SetCameraDistance(250.0f);
    // The angles all lie between -pi and pi, the range in which a heading reads back as it was
    // set, so no wrapping is needed in the comparison.
    const float cases[] = {-2.5f, -0.4f, 0.0f, 1.0f, 3.0f};
    for (float yaw : cases)
    {
        m_Interface.SetCameraYaw(yaw);
        EXPECT_NEAR(m_Interface.GetCameraYaw(), yaw, 1e-4f);
        // Turning moves the camera around its target, so the distance of 250 must survive each new
        // heading.
        EXPECT_NEAR(m_Interface.GetCameraDistance(), 250.0f, 1e-2f);
    }
    // The loop leaves the heading at 3.0, which is the value expected again after the pitch has
    // changed.
    m_Interface.SetCameraPitch(-0.6f);
    EXPECT_NEAR(m_Interface.GetCameraPitch(), -0.6f, 1e-4f);
    EXPECT_NEAR(m_Interface.GetCameraYaw(), 3.0f, 1e-4f) << "the pitch keeps the heading";
}

TEST_F(ScriptCameraTest, ATurnGoesTheChosenWayRoundAndEndsOnTime)
{
    // Both turns go from 3.0 to a heading of 0.5. The positive way passes through a full circle,
    // 0.5 + 6.2832 = 6.7832, so it covers 3.7832 radians at 1.8916 per second. The negative way
    // covers -2.5 at -1.25 per second.
    const struct
    {
        bool bNegative;
        float fEnd;
    } cases[] = {{false, 0.5f + 6.2831855f}, {true, 0.5f}};
    for (const auto& c : cases)
    {
        m_Interface.SetCameraYaw(3.0f);
        cIEScript* p = World().CreateScript("Script_Turn");
        m_Interface.RotateCameraTo(0.5f, 2.0f, c.bNegative, p);
        EXPECT_NEAR(m_Interface.m_Turn.fRate, (c.fEnd - 3.0f) / 2.0f, 1e-4f) << c.bNegative;
        Frame(1.0f);
        EXPECT_TRUE(m_Interface.IsCameraYawAnimating());
        // Halfway is 4.8916 the positive way, which reads back as -1.3916 once a full circle is
        // taken off, and 1.75 the negative way, which needs no wrapping.
        const float half = 3.0f + (c.fEnd - 3.0f) / 2.0f;
        EXPECT_NEAR(m_Interface.GetCameraYaw(), std::remainder(half, 6.2831855f), 1e-3f);
        EXPECT_EQ(p->GetWaitCount(), 1);
        // In total 2.5 seconds have passed for a turn of 2. The heading must stop at 0.5 and not
        // run on for the extra half second.
        Frame(1.5f);
        EXPECT_FALSE(m_Interface.IsCameraYawAnimating());
        EXPECT_EQ(p->GetWaitCount(), 0);
        EXPECT_NEAR(m_Interface.GetCameraYaw(), 0.5f, 1e-3f);
        World().DeleteAllScripts();
    }
}

TEST_F(ScriptCameraTest, AZoomOfNoSecondsIsSetAtOnceAndReleasedAtTheNextFrame)
{
    cIEScript* p = World().CreateScript("Script_Zoom");
    // The distance is already 180 when the call returns, yet the script still gets its wait. The
    // following frame takes it away, so a zoom of no length is released by the same route as a
    // longer one.
    m_Interface.ZoomCameraTo(180.0f, 0.0f, p);
    EXPECT_NEAR(m_Interface.GetCameraDistance(), 180.0f, 1e-2f);
    EXPECT_EQ(p->GetWaitCount(), 1);
    Frame(0.016f);
    EXPECT_EQ(p->GetWaitCount(), 0);
    EXPECT_NEAR(m_Interface.GetCameraDistance(), 180.0f, 1e-2f);
}

TEST_F(ScriptCameraTest, ANewAnimationOfAKindLetsTheScriptItReplacesGoOn)
{
    cIEScript* pFirst = World().CreateScript("Script_A");
    cIEScript* pSecond = World().CreateScript("Script_B");
    // Two tilts are of the same kind, so the second takes the place of the first. The first script
    // must be freed at once, as nothing would be left to end its wait.
    m_Interface.TiltCameraTo(0.5f, 3.0f, pFirst);
    m_Interface.TiltCameraTo(0.7f, 3.0f, pSecond);
    EXPECT_EQ(pFirst->GetWaitCount(), 0);
    EXPECT_EQ(pSecond->GetWaitCount(), 1);
}

TEST_F(ScriptCameraTest, ALoadedAnimationEndsAtOnceOnItsEndValue)
{
    cIEScript* p = World().CreateScript("Script_Zoom");
    m_Interface.ZoomCameraTo(300.0f, 4.0f, p);
    // Against the fixture's clock of 100, this start lies almost 99,900 seconds ahead, so a zoom
    // left to run by time would hold its script for more than a day.
    m_Interface.m_Zoom.fStartTime = 99999.0f;   // the saving program's clock
    // Finishing does not consult the clock: it jumps to the end value of 300 and releases the
    // script in the same call.
    m_Interface.FinishLoadedCameraAnimations();
    EXPECT_FALSE(m_Interface.IsCameraZoomAnimating());
    EXPECT_EQ(p->GetWaitCount(), 0);
    EXPECT_NEAR(m_Interface.GetCameraDistance(), 300.0f, 1e-2f);
}

TEST_F(ScriptCameraTest, DisablingTwiceAndEnablingOnceBringsTheFirstSpeedsBack)
{
    m_Scene.m_fRotationRate = 0.5f, m_Scene.m_fSpeedFactor = 7.0f, m_Scene.m_fMoveSpeed = 9.0f;
    m_Interface.EnableCameraControl(false);
    // The second call finds all three speeds at zero. It must not store those zeros over the saved
    // 0.5, 7 and 9, or enabling would leave the camera stuck.
    m_Interface.EnableCameraControl(false);
    EXPECT_EQ(m_Scene.m_fRotationRate + m_Scene.m_fSpeedFactor + m_Scene.m_fMoveSpeed, 0.0f);
    EXPECT_TRUE(m_Interface.IsCameraControlDisabled());
    m_Interface.EnableCameraControl(true);
    // Exact comparison is right here, since the speeds are stored and copied back and not
    // recomputed.
    EXPECT_EQ(m_Scene.m_fRotationRate, 0.5f);
    EXPECT_EQ(m_Scene.m_fSpeedFactor, 7.0f);
    EXPECT_EQ(m_Scene.m_fMoveSpeed, 9.0f);
}

// --- blinking ----------------------------------------------------------------------

namespace
{
// A graphic that keeps the marks it was given.
class MarkedGraphic : public cClientGraphic
{
public:
    using cClientGraphic::cClientGraphic;
    // With nothing drawn, no draw takes the mark away; Lit does that in its place.
    void Draw() override {}
    void SetMarks(bool selected, bool highlighted) override
    {
        m_bSelectedMark = selected;
        m_bHighlightedMark = highlighted;
    }
};

// Two armies of one knight each. BlinkArmy is given a knight's ID while the mark ends up on a
// client graphic, so the fixture builds the chain between them: knight, army data, client object,
// graphic.
class ScriptBlinkTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_iSavedTick = GetServerGame().m_iTick;
        for (int32_t i = 0; i < 2; ++i)
        {
            m_Knights[i] = GetKnightList().CreateKnight(0, -1);
            m_Armies[i].GetArmyData().m_iObjectId = 70 + i;
            m_Armies[i].GetArmyData().AddKnight(m_Knights[i]);
            // The link is made in both directions: the army lists the knight, and the knight names
            // its army, which is how an army can be found from a knight's ID.
            m_Knights[i]->GetData().SetArmy(&m_Armies[i].GetArmyData());
            m_Clients[i].SetGraphic(new MarkedGraphic(&m_Clients[i]));
            m_Armies[i].GetArmyData().m_pClientObject = &m_Clients[i];
        }
    }
    void TearDown() override
    {
        GetServerGame().m_iTick = m_iSavedTick;
        for (int32_t i = 0; i < 2; ++i)
        {
            // m_Clients is declared after m_Armies and so is destroyed before it. Clearing the
            // pointer keeps the army data from outliving the object it points to, and the knights
            // leave the army before they are deleted for the same reason.
            m_Armies[i].GetArmyData().m_pClientObject = nullptr;
            m_Armies[i].GetArmyData().ReleaseAllKnights();
            GetKnightList().DeleteKnight(m_Knights[i]);
        }
        ScriptTest::TearDown();
    }
    // Reading the mark also clears it, so each call reports only what the last ApplyUnitBlink set.
    // Calling it twice for one tick would give false the second time.
    bool Lit(int32_t i)
    {
        const bool b = m_Clients[i].m_pGraphic->m_bHighlightedMark != 0;
        m_Clients[i].m_pGraphic->m_bHighlightedMark = 0;   // the draw clears it
        return b;
    }
    cKnight* m_Knights[2] = {};
    cServerResourceArmy m_Armies[2];
    cClientGameObject m_Clients[2];
    int32_t m_iSavedTick = 0;
};
}  // namespace

TEST_F(ScriptBlinkTest, AnArmyThatIsNotSteadyIsLitInTheFirstHalfOfEverySecond)
{
    m_Interface.BlinkArmy(m_Knights[0]->GetID(), false);
    m_Interface.BlinkArmy(m_Knights[1]->GetID(), true);
    // At 15 ticks to the second this covers three full seconds, enough to show that the pattern
    // repeats.
    for (int32_t tick = 0; tick < 45; ++tick)
    {
        GetServerGame().m_iTick = tick;
        m_Interface.ApplyUnitBlink();
        // Eight ticks lit, 0 to 7, then seven dark, 8 to 14. In the second round tick 22 gives 7
        // and is lit, tick 23 gives 8 and is dark.
        EXPECT_EQ(Lit(0), tick % 15 <= 7) << tick;
        EXPECT_TRUE(Lit(1)) << "steady, tick " << tick;
    }
    m_Interface.StopBlinkingUnits();
    // Lit already cleared the last mark in the loop, so a lit army here could only come from a
    // blink that was not stopped.
    m_Interface.ApplyUnitBlink();
    EXPECT_FALSE(Lit(1));
}

TEST_F(ScriptTest, BlinkingParcelsToggleEveryHalfSecondAndOnlyWithAParcel)
{
    const int32_t iSavedTick = GetServerGame().m_iTick;
    // Neither number has a parcel behind it. Such entries stay in the list, in the order they were
    // added, but must not touch the overlay marks.
    m_Interface.BlinkParcel(600);
    m_Interface.BlinkParcel(-3);
    // Fifteen ticks make one second, long enough for a half-second toggle to fall due.
    for (int32_t tick = 0; tick < 15; ++tick)
    {
        GetServerGame().m_iTick = tick;
        m_Interface.Update(1.0f / 15.0f);
    }
    EXPECT_EQ(m_Interface.m_BlinkingParcels, (std::vector<int32_t>{600, -3})) << "kept";
    EXPECT_TRUE(m_Interface.m_ParcelOverlayLit.none()) << "never toggled";
    GetServerGame().m_iTick = iSavedTick;
}

TEST_F(ScriptTest, BordersBlinkedTwiceAreAddedOnceAndBlinkAgainAfterAStop)
{
    m_Interface.BlinkParcelBorders(4);
    // The borders are kept in a set, so the repeated parcel stays a single entry. Parcels and
    // regions have separate sets, and the stop below must empty both.
    m_Interface.BlinkParcelBorders(4);
    m_Interface.BlinkRegionBorders(2);
    EXPECT_EQ(m_Interface.m_BorderParcels, (std::set<int32_t>{4}));
    m_Interface.StopAllHighlights();
    EXPECT_TRUE(m_Interface.m_BorderParcels.empty() && m_Interface.m_BorderRegions.empty());
    // Being added once must not mean once for good: after the stop the same parcel is accepted
    // again.
    m_Interface.BlinkParcelBorders(4);
    EXPECT_EQ(m_Interface.m_BorderParcels, (std::set<int32_t>{4}));
}

// --- the player's keys ---------------------------------------------------------------

TEST_F(ScriptTest, ARestrictedKeyboardKeepsEnterPAndF1)
{
    // The flag is the answer expected under the restriction. The first loop shows that none of
    // these keys is refused beforehand, so a later refusal comes from EnableKeyboard.
    const struct
    {
        int32_t iKey;
        bool bRefusedRestricted;
    } cases[] = {{VK_RETURN, false}, {'P', false}, {VK_F1, false}, {'A', true}, {VK_SPACE, true}, {VK_TAB, true}};
    for (const auto& c : cases)
        EXPECT_FALSE(IsKeyRefusedByScript(c.iKey)) << c.iKey;
    m_Interface.EnableKeyboard(false);
    for (const auto& c : cases)
        EXPECT_EQ(IsKeyRefusedByScript(c.iKey), c.bRefusedRestricted) << c.iKey;
    // The Tab key has a switch of its own. With the keyboard fully enabled again Tab is still
    // refused, while A gets through.
    m_Interface.EnableKeyboard(true);
    m_Interface.EnableTabKey(false);
    EXPECT_TRUE(IsKeyRefusedByScript(VK_TAB));
    EXPECT_FALSE(IsKeyRefusedByScript('A'));
}

// --- the pause ---------------------------------------------------------------------------

TEST_F(ScriptTest, APausedSimulationStillRunsTheWorldTick)
{
    MakeScript();   // Script_Test: steps A and B
    const int32_t iTickBefore = GetServerGame().m_iTick;
    m_Interface.PauseSimulation(true);
    // Each server tick runs one step of the script, so two ticks give A and then B. The game's
    // tick counter does not move meanwhile, so ServerTick being called is no proof that m_iTick
    // advances.
    GetServerGame().ServerTick();
    GetServerGame().ServerTick();
    EXPECT_EQ(g_Library.steps, (std::vector<std::string>{"A", "B"})) << "scripts run on";
    EXPECT_EQ(GetServerGame().m_iTick, iTickBefore) << "the resource level and the battles stand still";
    m_Interface.PauseSimulation(false);
}

// --- battle companies on the battle interface's records ------------------------------

namespace
{
// Puts a small battle in place of the global one, with the local user as player 0: company 11 is
// his, company 12 belongs to player 1. The enemy gets no unit type, so it has no formations to
// offer.
class ScriptCompanyTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_pBattleBefore = g_pClientBattle;
        g_pClientBattle = &m_Battle;
        m_iPlayerBefore = gGame.m_User.m_iPlayerID;
        gGame.m_User.m_iPlayerID = 0;
        m_Own.m_iCompanyId = 11, m_Own.m_iOwnerPlayerId = 0;
        m_Type.m_Formations = {4, 7, 9};   // A, B, C
        m_Own.m_pUnitType = &m_Type;
        m_Enemy.m_iCompanyId = 12, m_Enemy.m_iOwnerPlayerId = 1;
        m_Battle.m_Companies = {&m_Own, &m_Enemy};
    }
    void TearDown() override
    {
        // The global must not keep pointing at m_Battle, which is destroyed with the fixture.
        g_pClientBattle = m_pBattleBefore;
        gGame.m_User.m_iPlayerID = m_iPlayerBefore;
        ScriptTest::TearDown();
    }
    cClientBattle m_Battle;
    cUnitType m_Type;
    cClientCompany m_Own, m_Enemy;
    cClientBattle* m_pBattleBefore = nullptr;
    int32_t m_iPlayerBefore = 0;
};
}  // namespace

TEST_F(ScriptCompanyTest, AFormationButtonIsNamedByItsPlaceAmongTheEnabledOnes)
{
    // The result matches the flag passed in each call of this test, 1 for forbidding and 0 for
    // allowing, even where nothing was changed. It does not tell whether the company or formation
    // exists.
    EXPECT_EQ(m_Interface.SetFormationDisabled(11, 7, true), 1);   // B
    // With 7 forbidden, 4 and 9 remain, so 9 moves up from third place to second. The forbidden 7
    // is named by the enabled formations before it: only 4, so it also gets the second button.
    // Formation 5 is not in the type, company 12 is not the user's and 99 is unknown, and each
    // gives an empty name.
    const struct
    {
        int32_t iCompany, iFormation;
        const char* pName;
    } cases[] = {{11, 4, "Formation_Button1"}, {11, 9, "Formation_Button2"}, {11, 7, "Formation_Button2"},
                 {11, 5, ""}, {12, 4, ""}, {99, 4, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(m_Interface.GetFormationButtonName(c.iCompany, c.iFormation), c.pName)
            << c.iCompany << "/" << c.iFormation;
    EXPECT_TRUE(m_Interface.IsFormationDisabled(11, 7));
    EXPECT_FALSE(m_Interface.IsFormationDisabled(11, 9));
    EXPECT_EQ(m_Interface.SetFormationDisabled(11, 5, true), 1) << "not one of its formations";
    EXPECT_EQ(m_Interface.SetFormationDisabled(99, 4, true), 1) << "no record: forbidding does nothing";
    EXPECT_EQ(m_Interface.SetFormationDisabled(11, 7, false), 0);
    EXPECT_FALSE(m_Interface.IsFormationDisabled(11, 7));
}

TEST_F(ScriptCompanyTest, OnlyTheLocalHousesCompaniesAreSelectedByTheScript)
{
    m_Interface.SelectCompany(11);
    m_Interface.SelectCompany(12);
    m_Interface.SelectCompany(99);
    EXPECT_TRUE(m_Interface.IsCompanySelected(11));
    EXPECT_FALSE(m_Interface.IsCompanySelected(12));
    EXPECT_FALSE(m_Interface.IsCompanySelected(99));
    // The mark is set by hand, as SelectCompany refuses this company.
    m_Enemy.m_bSelected = true;
    m_Interface.DeselectAllCompanies();
    EXPECT_FALSE(m_Own.m_bSelected);
    EXPECT_TRUE(m_Enemy.m_bSelected) << "another house's mark is not the local user's";

    // A company selection block with an exception for list one.
    m_Interface.EnableCompanySelection(false);
    // The exception is for one company in one list. With true as the second argument the question
    // is about list one, where company 11 passes; with false it is blocked like the rest, and
    // company 12 has no exception at all.
    m_Interface.SetCompanyListOneException(11, true);
    EXPECT_FALSE(m_Interface.IsCompanySelectionBlocked(&m_Own, true));
    EXPECT_TRUE(m_Interface.IsCompanySelectionBlocked(&m_Own, false));
    EXPECT_TRUE(m_Interface.IsCompanySelectionBlocked(&m_Enemy, true));
}

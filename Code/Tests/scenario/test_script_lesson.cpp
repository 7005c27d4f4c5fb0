// The test library's lesson, headless: its one-button dialog answered with OK,
// the click wait on a kingdom-screen button, the blinking parcel and borders
// with their markers, the camera's turn and zoom, the army held and then
// ordered on; and a game saved in the middle of it that loads and goes on from
// the same step.
#include "scenario/LibraryFixture.h"
#include "scenario/TutorialDialogs.h"
#include "../fuzz/FuzzSeedFolder.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

#include "dialog/DlgButton.h"
#include "render/cCamera.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceLevel.h"

using namespace scripttest;

namespace
{
// SetUp creates the parcel under this id and Start passes it to the lesson, so the two have to
// agree.
constexpr int32_t kLessonParcel = 5;

// Supplies what the lesson acts on: its dialogs, a scene with a camera, a knight in an army and a
// parcel. Much of this is global state, so SetUp saves or installs it and TearDown puts it back.
class LessonTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_pDialogs = std::make_unique<cTutorialDialogs>();
        gGraphics.setCurrentScene(&m_Scene);
        m_fSavedClock = gGame.m_Clock.m_fRenderTime;
        m_iSavedTick = GetServerGame().m_iTick;
        // Target and position are fixed so that turn and zoom start from a known view, about 282.8
        // units from the target (200 times the square root of 2).
        m_Scene.GetCamera()->SetTarget(0.0f, 0.0f, 0.0f);
        m_Scene.GetCamera()->SetPosition(-200.0f, 200.0f, 0.0f);
        m_pKnight = GetKnightList().CreateKnight(0, -1);
        cServerResourceArmyData& army = m_Army.GetArmyData();
        army.m_iObjectId = 41;
        army.m_iTileX = 10;
        army.m_iTileY = 12;
        army.AddKnight(m_pKnight);
        m_pKnight->GetData().SetArmy(&army);
        const float origin[3] = {0, 0, 0};
        GetServerGame().GetResourceLevel().m_Parcels.CreateParcel(0, kLessonParcel, origin);
    }
    void TearDown() override
    {
        UnloadTriggerLibrary();   // its reset closes the dialogs and unbinds the items
        m_pDialogs.reset();
        // The scene is a member of this fixture, so the global pointer to it is cleared before the
        // fixture is destroyed.
        gGraphics.setCurrentScene(nullptr);
        gGame.m_Clock.m_fRenderTime = m_fSavedClock;
        GetServerGame().m_iTick = m_iSavedTick;
        // The army releases the knight before he is deleted, so that it keeps no pointer to him.
        m_Army.GetArmyData().ReleaseAllKnights();
        GetKnightList().DeleteKnight(m_pKnight);
        GetServerGame().GetResourceLevel().m_Parcels.Clear();
        LibraryTest::TearDown();
    }
    void Start()
    {
        ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
        // The export is looked up by name only, so the compiler cannot check this signature; it
        // must match the library's function exactly.
        auto pStart = reinterpret_cast<void (*)(int32_t, int32_t)>(GetTriggerFunction("StartLesson"));
        ASSERT_NE(pStart, nullptr);
        pStart(m_pKnight->GetID(), kLessonParcel);
    }
    int32_t Step() { return Call("LessonStep"); }
    // World ticks with a drawn frame after each.
    void Play(int32_t iTicks)
    {
        for (int32_t i = 0; i < iTicks; ++i)
        {
            // The tick counter advances first, then the world runs, then the camera moves by the
            // same fifteenth of a second. Fifteen rounds thus make one second of lesson time.
            ++GetServerGame().m_iTick;
            Tick();
            RunCameraFrame(m_Interface, 1.0f / 15.0f);
        }
    }
    // With GAME_FUZZ_SEEDS naming the fuzz corpus folder, a saved block
    // becomes a seed of the script state's fuzz target: its body after the
    // version and the library path, which the target puts before each input.
    static void KeepAsSeed(const char* pName, const std::vector<uint8_t>& saved)
    {
        // Counts the bytes to leave out: two four-byte fields, then the path in two-byte units
        // plus one extra unit. A path of 10 characters would give 8 + 22 = 30.
        const size_t head = 4 + 4 + 2 * (std::u16string(kLibrary).size() + 1);
        fuzzseeds::KeepSeed("fuzz_iescriptstate_library", pName, saved, head);
    }
    // Plays until the lesson reaches the step; the ticks it took (-1: not
    // within the most).
    int32_t PlayUntil(int32_t iStep, int32_t iMostTicks)
    {
        // The step is read before each tick, so a step already reached answers 0, and the
        // inclusive limit allows a last look after iMostTicks ticks. The comparison is "at least",
        // so a step that was passed also counts.
        for (int32_t i = 0; i <= iMostTicks; ++i)
        {
            if (Step() >= iStep)
                return i;
            Play(1);
        }
        return -1;
    }
    // The lesson just before it waits for the button: OK pressed on its welcome.
    void ToTheButton()
    {
        Start();
        Play(1);
        ASSERT_EQ(Step(), 1);
        ASSERT_TRUE(m_pDialogs->IsOpen(u"Tutorial_OneButton_Dlg"));
        // The event is fired directly at the button; the next tick lets the script go on to step
        // 2.
        m_pDialogs->m_pOk->FireEvent(DLG_MOUSE_LBUTTONUP);
        Play(1);
        ASSERT_EQ(Step(), 2);
    }

    std::unique_ptr<cTutorialDialogs> m_pDialogs;
    Scene m_Scene;
    float m_fSavedClock = 0.0f;
    int32_t m_iSavedTick = 0;
    cKnight* m_pKnight = nullptr;
    cServerResourceArmy m_Army;
};
}  // namespace

TEST_F(LessonTest, TheLessonGoesStepByStepAsThePlayerAnswers)
{
    Start();
    // More ticks than the script needs, to show that it stays at step 1 until OK is pressed.
    Play(3);
    EXPECT_EQ(Step(), 1) << "the welcome waits for OK";
    EXPECT_TRUE(m_Interface.IsTroopMovementDisabled());
    m_pDialogs->m_pOk->FireEvent(DLG_MOUSE_LBUTTONUP);
    EXPECT_FALSE(m_pDialogs->IsOpen(u"Tutorial_OneButton_Dlg"));
    Play(3);
    EXPECT_EQ(Step(), 2) << "then the kingdom-screen button";
    EXPECT_TRUE(m_pDialogs->IsOpen(u"Tutorial_NoButton_dlg"));
    EXPECT_TRUE(static_cast<DlgButton*>(m_pDialogs->m_pButton)->IsFlashing());
    m_pDialogs->m_pButton->FireEvent(DLG_MOUSE_RBUTTONUP);
    Play(3);
    EXPECT_EQ(Step(), 2) << "a right click is not the click it waits for";
    m_pDialogs->m_pButton->FireEvent(DLG_MOUSE_LBUTTONUP);
    // The count is 1 after a right and a left click, so only the left one ran the button's own
    // procedure, and the lesson's wait did not replace it.
    EXPECT_EQ(g_iOwnProcedureRuns, 1) << "the button did its own work too";

    // Both values are read before the next tick, because the turn starts within the two ticks that
    // follow.
    const float yawBefore = m_Interface.GetCameraYaw(), distanceBefore = m_Interface.GetCameraDistance();
    Play(2);
    EXPECT_EQ(Step(), 3) << "the parcel blinks while the camera turns";
    EXPECT_TRUE(m_Interface.m_Bindings.empty()) << "the ended wait unbound its button";
    EXPECT_EQ(m_Interface.m_BlinkingParcels, std::vector<int32_t>{kLessonParcel});
    EXPECT_EQ(m_Interface.m_BorderParcels, std::set<int32_t>{kLessonParcel});
    EXPECT_EQ(m_Interface.m_TileMarkers.size(), 2u);
    bool bLitOnce = false, bDarkOnce = false;
    // Sampling over fifteen ticks, one second, catches the overlay both lit and dark without
    // depending on the exact tick at which it changes.
    for (int32_t i = 0; i < 15; ++i)
    {
        bLitOnce = bLitOnce || m_Interface.m_ParcelOverlayLit[kLessonParcel];
        bDarkOnce = bDarkOnce || !m_Interface.m_ParcelOverlayLit[kLessonParcel];
        Play(1);
    }
    EXPECT_TRUE(bLitOnce && bDarkOnce) << "the parcel toggles";
    ASSERT_GE(PlayUntil(4, 15), 0) << "the turn takes a second";
    EXPECT_NEAR(m_Interface.GetCameraYaw(), yawBefore + 0.5f, 1e-3f) << "turned by half a radian";
    const int32_t zoomTicks = PlayUntil(5, 15);
    // Half a second is 7.5 ticks; the bound of 6 leaves room for where the steps fall between
    // ticks.
    EXPECT_GE(zoomTicks, 6) << "the zoom takes half a second";
    EXPECT_NEAR(m_Interface.GetCameraDistance(), distanceBefore * 0.8f, 0.1f);
    EXPECT_TRUE(m_Interface.IsTroopMovementDisabled()) << "the army is held";

    // Three seconds are 45 ticks, and 44 allows for one tick at the boundary. A result of -1 for
    // "not reached" fails the same check.
    EXPECT_GE(PlayUntil(6, 60), 44) << "for three seconds";
    EXPECT_FALSE(m_Interface.IsTroopMovementDisabled());
    // The lesson's release of troop movement must leave the mini-map free too, since the two
    // blocks are linked.
    EXPECT_FALSE(m_Interface.IsMiniMapMovementDisabled());
    EXPECT_GE(PlayUntil(7, 60), 44);
    EXPECT_TRUE(m_Interface.m_TileMarkers.empty());
    EXPECT_TRUE(m_Interface.m_BlinkingParcels.empty());
    EXPECT_TRUE(m_pDialogs->IsOpen(u"Tutorial_OneButton_Dlg"));
    m_pDialogs->m_pOk->FireEvent(DLG_MOUSE_LBUTTONUP);
    Play(2);
    EXPECT_EQ(Step(), 8) << "the lesson is over";
    // A finished script is removed from the world, not merely left idle.
    EXPECT_EQ(World().FindScript("Script_Lesson"), nullptr);
}

TEST_F(LessonTest, AGameSavedWhileTheLessonWaitsForItsButtonGoesOnFromThere)
{
    ToTheButton();
    const std::vector<uint8_t> saved = SaveBlock();
    KeepAsSeed("lesson_button_wait.bin", saved);

    // Unloading first clears the bindings and the dialog, so whatever appears after the load must
    // come from the saved block.
    UnloadTriggerLibrary();
    EXPECT_TRUE(m_Interface.m_Bindings.empty());
    EXPECT_FALSE(m_pDialogs->IsOpen(u"Tutorial_NoButton_dlg")) << "the unload closed it";
    cByteReader in(saved.data(), saved.size());
    ASSERT_TRUE(m_Interface.Load(in));
    // Bytes left over would mean that reading and writing disagree about the layout.
    EXPECT_EQ(in.Remaining(), 0u);
    m_Interface.RestoreAfterLoad();
    // Saving again before any tick must give identical bytes, which shows that nothing was lost or
    // advanced by the load.
    EXPECT_EQ(SaveBlock(), saved);
    EXPECT_EQ(Step(), 2);
    // The binding is back before any tick runs, while the dialog needs the tick below to open.
    EXPECT_EQ(m_Interface.m_Bindings.size(), 1u) << "the button is bound again";
    Play(1);
    EXPECT_TRUE(m_pDialogs->IsOpen(u"Tutorial_NoButton_dlg")) << "the dialog opens again at the first tick";

    m_pDialogs->m_pButton->FireEvent(DLG_MOUSE_LBUTTONUP);
    Play(2);
    EXPECT_EQ(Step(), 3) << "the loaded wait answers the click";
}

TEST_F(LessonTest, AGameSavedWhileTheCameraTurnsEndsTheTurnAsItLoads)
{
    ToTheButton();
    m_pDialogs->m_pButton->FireEvent(DLG_MOUSE_LBUTTONUP);
    Play(2);
    ASSERT_TRUE(m_Interface.IsCameraYawAnimating());
    // The final yaw is worked out from start, rate and duration while the turn still exists, as
    // unloading discards it. At 0.5 radians per second for one second, it is the start plus 0.5.
    const float yawAtEnd = m_Interface.m_Turn.afStart[0] + m_Interface.m_Turn.fRate * m_Interface.m_Turn.fDuration;
    const std::vector<uint8_t> saved = SaveBlock();
    KeepAsSeed("lesson_camera_turn.bin", saved);
    UnloadTriggerLibrary();
    // The render clock is set to an unrelated value, so the turn cannot be finished by comparing
    // against the time at which it was saved.
    gGame.m_Clock.m_fRenderTime = 3.0f;   // another program's clock
    cByteReader in(saved.data(), saved.size());
    ASSERT_TRUE(m_Interface.Load(in));
    m_Interface.RestoreAfterLoad();
    EXPECT_FALSE(m_Interface.IsCameraYawAnimating());
    // The expected angle is wrapped into the range from minus pi to pi: 3.4, for example, becomes
    // 3.4 - 6.2832 = -2.8832.
    EXPECT_NEAR(m_Interface.GetCameraYaw(), std::remainder(yawAtEnd, 6.2831855f), 1e-3f);
    // The script was waiting on the turn. Had the load ended the turn without releasing that wait,
    // the lesson would stay at step 3.
    Play(2);
    EXPECT_EQ(Step(), 4) << "the turn's script went on: the zoom";
}

// The first lesson played on screen in this process: the way from the menu
// to the lesson's start, the lesson's variables and steps as the library
// exports them, its dialogs answered, and the vassal and parcel lessons by
// real input up to the lesson's wait for Karvel's army.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "core/TextUtil.h"
#include "dialog/DlgListbox.h"
#include "render/gfx_Graphics.h"
#include "houses/cParcelRegion.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cHotType.h"
#include "scenario/cIEScript.h"
#include "platform/win/WinControl.h"
#include "scenario/cTriggerLibrary.h"
#include "dialog/DlgButton.h"
#include "maps/cKingdomMap.h"
#include "scenario/cScriptImplementation.h"
#include "shell/NobleProfiles.h"

namespace field_lesson
{
using namespace startup_run;

constexpr const char16_t* kCampaignList = u"Player_Setup_CampaignMainListbox";
constexpr const char16_t* kScenarioList = u"Player_Setup_CampaignSubListbox";
// The region's parcel that blinks while the third dialog waits.
constexpr int32_t kBlinkingParcel = 8;

inline int32_t Variable(const char* pGlobal)
{
    auto pp = static_cast<cHotInt**>(GetTriggerFunction(pGlobal));
    return pp && *pp ? (*pp)->Get() : -1;
}

// The step the phase's script runs next (-1 without the script).
inline int32_t StepOf(const char* pScript)
{
    cIEScript* p = GetEntityRegistry().GetWorld() ? GetEntityRegistry().GetWorld()->FindScript(pScript) : nullptr;
    return p ? p->GetStepIndex() : -1;
}

inline int32_t IntroStep() { return StepOf("Script_Intro"); }

inline bool ParcelShown(int32_t iParcel)
{
    const cParcelRegion* p = gGame.GetParcelRegion(iParcel);
    const int32_t player = gGame.m_User.m_iPlayerID;
    return p && player >= 0 && player < 32 && (p->m_uVisibility & (1u << player)) != 0;
}

// The row of the list whose text is the text, clicked until it is chosen and
// what it brings is there.
template <class Done>
inline bool ChooseRow(const char16_t* pList, const std::u16string& text, Done done)
{
    const int32_t row = FrontEndList(pList).Find(text.c_str());
    const auto* list = dynamic_cast<DlgListbox*>(FindItemNamed(pList));
    if (row < 0 || !list)
        return false;
    const RECT& r = list->GetRect();
    const DesignPoint at{r.left + 40, r.top + list->GetLineHeight() * row + list->GetLineHeight() / 2};
    return ClickUntil(at, [&] { return FrontEndList(pList).Selected() == row && done(); });
}

inline bool OneButtonDialogOpen() { return DialogOpen(u"Tutorial_OneButton_Dlg"); }

// A right click on the item, repeated until what it brings is there.
template <class Done>
inline bool ClickUntilRight(const char16_t* pItem, Done done)
{
    for (int attempt = 0; attempt < 10 && !done(); ++attempt)
    {
        PressAt(ItemMiddle(pItem), VK_RBUTTON);
        test_time::WaitUntil(done, 10);
    }
    return done();
}

struct LessonSeen
{
    bool bSetup = false, bCampaign = false, bScenario = false, bMovie = false, bMap = false, bLibrary = false;
    bool bFirstDialog = false, bFirstAnswered = false, bSecondAnswered = false;
    bool bBlinking = false, bLit = false, bDark = false, bBlinkEnded = false;
    bool bParcelDialog = false, bKarvelDialog = false, bIntroDone = false;
    int32_t phase = -1;
    std::string campaigns;   // the campaign list's rows
    gl_screen::Image firstDialog, lit, dark, karvel;
    // The disk panel Esc opens while the lesson waits; Back closes it.
    bool bDiskPanel = false, bSaveRefused = false, bDiskPanelClosed = false;
    gl_screen::Image diskPanel;
    // The vassal information: two right clicks on its button, the three
    // vassals shown on parcel 9, the vassal button; then the lesson waits
    // for Karvel's drag.
    bool bFirstInfoClick = false, bSecondInfoClick = false, bVassalsShown = false, bKarvelDragged = false;
    // The parcel view: parcel 9 clicked, the empty-parcel button twice, the troop button.
    bool bParcelClicked = false, bEmptyParcelTwice = false, bTroops = false;
    int32_t firstEntry = -1;   // the vassal of the list's first entry
    std::string state;         // where the lesson stood when a step did not come
    gl_screen::Image vassals, parcelView;
};

// From the menu: New Game, the campaign "Tutorial" and its first scenario,
// Go; the intro movie clicked away, the kingdom map with the lesson's library
// and its Intro begun; true once the map has faded in.
inline bool StartFromMenu(bool bMenu, LessonSeen& s)
{
    s.bSetup = bMenu && ClickUntil(kNewGameButton, [] { return DialogOpen(u"Player_setup_dlg"); });
    test_time::WaitUntil([] { return FrontEndList(kCampaignList).Count() > 1; }, 10);
    for (int32_t i = 0; i < FrontEndList(kCampaignList).Count(); ++i)
        s.campaigns += U16ToUtf8(FrontEndList(kCampaignList).Text(i)) + ";";
    s.bCampaign = s.bSetup && ChooseRow(kCampaignList, u"Tutorial", [] {
                      FrontEndList sub(kScenarioList);
                      return sub.Count() > 0 && sub.Text(0) == std::u16string(u"The First Lesson");
                  });
    s.bScenario = s.bCampaign && ChooseRow(kScenarioList, u"The First Lesson", [] { return true; });
    if (!s.bScenario)
        return false;
    PressAt(kGoButton, VK_LBUTTON);
    // The intro movie is clicked away once it plays.
    s.bMap = test_time::WaitUntil(
        [&] {
            if (gGame.m_pBinkPlayer && gGame.m_pBinkPlayer->m_bPlaying)
            {
                s.bMovie = true;
                platform::win::InjectMessage(HWND(), WM_LBUTTONUP, 0, 0);
            }
            return KingdomMapShown();
        },
        120, std::chrono::milliseconds(20));
    s.bLibrary = s.bMap && test_time::WaitUntil([] { return IsTriggerLibraryLoaded() && IntroStep() >= 1; }, 30);
    if (!s.bLibrary)
        return false;
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    return true;
}

// The phase's script has run to its end and the lesson waits for the player.
inline bool PhaseWaits(int32_t phase)
{
    return Variable("g_pTutorialPhase") == phase && Variable("g_pPhaseFinished") == 1;
}

inline std::string LessonState()
{
    return "phase " + std::to_string(Variable("g_pTutorialPhase")) + ", finished " +
           std::to_string(Variable("g_pPhaseFinished")) + ", step " +
           std::to_string(StepOf("Script_SecondSecondaryInfoClick")) + ", dialog " +
           std::to_string(OneButtonDialogOpen()) + ", selected army " +
           std::to_string(GetScriptInterface().GetSelectedArmyID());
}

// Waits until done() for as long as the game plays `gameSeconds` of its own
// time: the lesson's waits and camera moves pass in the game's time, which a
// loaded machine plays slower than the wall clock (and not at all while the
// game is held), so the time out follows the game's clock; five minutes of the
// wall clock at most.
template <class Done>
bool WaitWhileTheGamePlays(Done done, double gameSeconds, std::chrono::milliseconds poll = std::chrono::milliseconds(20))
{
    const int64_t until = gGame.m_Clock.m_iTickCount + int64_t(gameSeconds / gGame.m_Clock.m_dSecondsPerTick);
    bool bDone = false;
    test_time::WaitUntil([&] { return (bDone = done()) || gGame.m_Clock.m_iTickCount > until; }, 300, poll);
    return bDone;
}

// Plays on until done(): the lesson's one-button dialog answered with OK
// whenever it is open; false when the game played that many seconds first.
template <class Done>
inline bool AnswerDialogsUntil(Done done, double gameSeconds)
{
    return WaitWhileTheGamePlays(
        [&] {
            if (done())
                return true;
            if (OneButtonDialogOpen())
                PressAt(ItemMiddle(u"TIOneButtonOKButton"), VK_LBUTTON);
            return done();
        },
        gameSeconds, std::chrono::milliseconds(200));
}

// A point of the open map over a tile of one of the parcels, searched
// outward from a tile, kept off the screen's edges; false when none is on the
// screen.
inline bool ParcelPointOnMap(std::initializer_list<int32_t> parcels, std::array<int32_t, 2> around, DesignPoint& at)
{
    cKingdomMap& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    for (int32_t r = 0; r <= 14; ++r)
        for (int32_t dy = -r; dy <= r; ++dy)
            for (int32_t dx = -r; dx <= r; ++dx)
            {
                if (std::max(std::abs(dx), std::abs(dy)) != r)
                    continue;
                const cTilePos tile{around[0] + dx, around[1] + dy};
                const int32_t parcel = GetScriptInterface().GetParcelAtTile(&tile);
                if (std::find(parcels.begin(), parcels.end(), parcel) == parcels.end())
                    continue;
                at = TileOnScreen(map, {tile.x, tile.y});
                if (OnOpenMap(at) && at.x > 20 && at.y > 60)
                    return true;
            }
    return false;
}

// An int32 the library exports (its vassal constants); -1 without it.
inline int32_t Constant(const char* pGlobal)
{
    auto p = static_cast<int32_t*>(GetTriggerFunction(pGlobal));
    return p ? *p : -1;
}

// The army of the vassal's knight, as the lesson's rules ask it.
inline int32_t ArmyOfVassal(const char* pVassal)
{
    cScriptImplementation& si = GetScriptInterface();
    return si.GetKnightArmyID(si.GetVassalKnightID(Constant(pVassal)));
}

// The tile the vassal's knight's army stands on.
inline std::array<int32_t, 2> ArmyTile(const char* pVassal)
{
    cScriptImplementation& si = GetScriptInterface();
    cTilePos tile{-1, -1};
    si.GetArmyPosition(&tile, si.GetVassalKnightID(Constant(pVassal)));
    return {tile.x, tile.y};
}

// The shots are kept under names beginning with `shots`; without a name none
// is taken.
inline void PlayTheVassalLessons(LessonSeen& s, const std::string& shots = "field_lesson")
{
    // Two right clicks on the secondary information button, each once its
    // phase waits for it.
    s.bFirstInfoClick = ClickUntilRight(u"rli_info_5b", [] { return Variable("g_pSecondaryInfoClicks") >= 1; }) &&
                        WaitWhileTheGamePlays([] { return PhaseWaits(200); }, 30);
    s.bSecondInfoClick = s.bFirstInfoClick &&
                         ClickUntilRight(u"rli_info_5b", [] { return Variable("g_pSecondaryInfoClicks") >= 2; });
    if (!s.bSecondInfoClick)
        return (void)(s.state = LessonState());
    // The three vassals shown on parcel 9 in turn, each assignment answered;
    // then the vassal button the lesson waits for.
    s.bVassalsShown = AnswerDialogsUntil(
        [] {
            const auto* button = dynamic_cast<DlgButton*>(FindItemNamed(u"rli_vassal_button"));
            if (StepOf("Script_SecondSecondaryInfoClick") == 31 && button &&
                button->GetState() != DLG_BTN_STATE_DISABLED)
                PressAt(ItemMiddle(u"rli_vassal_button"), VK_LBUTTON);
            return PhaseWaits(201);
        },
        120);
    if (!s.bVassalsShown)
        return (void)(s.state = LessonState());
    if (!shots.empty())
    {
        MovePointer({300, 20});
        WaitForFrames(3);
        x_shot::ShootRoot(32, 32, 800, 600, &s.vassals);
        KeepShot(shots + "_vassals");
    }

    // Karvel's entry, the list's first, dragged onto parcel 9: the lesson
    // goes on to the parcel view.
    const DlgItem* entry = FindItemNamed(u"rli_multi_0");
    s.firstEntry = entry ? entry->GetUserValue() : -1;
    DesignPoint onNine{};
    for (int attempt = 0; attempt < 3 && Variable("g_pTutorialPhase") == 201; ++attempt)
        if (ParcelPointOnMap({9}, {39, 41}, onNine))
        {
            DragPointer(ItemMiddle(u"rli_multi_0"), onNine);
            test_time::WaitUntil([] { return Variable("g_pTutorialPhase") == 2; }, 10);
        }
    s.bKarvelDragged = WaitWhileTheGamePlays([] { return PhaseWaits(2); }, 30);
    if (!s.bKarvelDragged)
        return (void)(s.state = LessonState());
    if (!shots.empty())
    {
        MovePointer({300, 20});
        WaitForFrames(3);
        x_shot::ShootRoot(32, 32, 800, 600, &s.parcelView);
        KeepShot(shots + "_parcel_view");
    }

    // A left click on parcel 9, its dialog answered; the empty-parcel button
    // twice, the second's dialog answered, then the troop button the lesson
    // waits for.
    // The click is repeated until the lesson has it: a press the map took for
    // something else (a slow frame, a dialog coming) leaves no trace.
    s.bParcelClicked = test_time::WaitUntil(
                           [&] {
                               if (Variable("g_pParcelHasBeenLeftClicked") != 1 &&
                                   ParcelPointOnMap({9}, {39, 41}, onNine))
                                   PressAt(onNine, VK_LBUTTON);
                               return Variable("g_pParcelHasBeenLeftClicked") == 1;
                           },
                           30, std::chrono::milliseconds(1000)) &&
                       AnswerDialogsUntil([] { return PhaseWaits(3); }, 60);
    s.bEmptyParcelTwice =
        s.bParcelClicked &&
        ClickUntil(ItemMiddle(u"rli_empty_parcel"), [] { return Variable("g_pEmptyParcelButtonClicks") >= 1; }) &&
        WaitWhileTheGamePlays([] { return PhaseWaits(100); }, 30) &&
        ClickUntil(ItemMiddle(u"rli_empty_parcel"), [] { return Variable("g_pEmptyParcelButtonClicks") >= 2; });
    s.bTroops = s.bEmptyParcelTwice && AnswerDialogsUntil(
                                           [] {
                                               if (StepOf("Script_ClickedOnEmptyParcelSecondTime") == 3 &&
                                                   !OneButtonDialogOpen())
                                                   PressAt(ItemMiddle(u"rli_troop_button"), VK_LBUTTON);
                                               return PhaseWaits(101);
                                           },
                                           60);
    if (!s.bTroops)
        return (void)(s.state = LessonState());
    if (shots.empty())
        return;
    MovePointer({300, 20});
    WaitForFrames(3);
    KeepShot(shots + "_troops");
}

// A suite whose scene is played once, from the menu of a fresh user folder, on
// a display of its own; without one its tests are skipped.
class LessonSceneSuite : public testing::Test
{
protected:
    static inline bool s_bOnScreen = false;

    template <class Play>
    static void PlayOnScreen(const char* pUserFolder, Play play)
    {
        static gl_screen::Display display;
        s_bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        if (s_bOnScreen)
            RunGameFromMenu(FreshFolder(pUserFolder), true, [&](bool bMenu) {
                play(bMenu);
                return false;
            });
    }
    void SetUp() override
    {
        if (!s_bOnScreen)
            GTEST_SKIP() << "no display with xdotool: the lessons are checked headless by the scenario tests";
    }
};
}  // namespace field_lesson

// The second kingdom tutorial's library (FieldLesson2.iel), built for the
// older interface order: run on the recording interface with a small world
// the test answers for (a vassal's knight is its ID + 1000, Karvel's army is 7
// and Odrin's 8), and refused by the game's own loader.
#include "scenario/LibraryFixture.h"
#include "scenario/RecordingInterface78.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "scenario/cTriggerLibrary.h"

using namespace scripttest;

namespace
{
// Each knight ID is one of the library's saved vassal constants plus the 1000 that Start's
// GetVassalKnightID answer adds: 450, 1178 and 776 give 1450, 2178 and 1776. Changing that offset
// means changing these and the literal IDs in the expected call texts.
constexpr int32_t kKarvelKnight = 1450, kOdrinKnight = 2178, kDorrowKnight = 1776;
constexpr int32_t kKarvelArmy = 7, kOdrinArmy = 8;
const char* const kWinNarration = "Audio\\Narration and Tutorial Voice\\BLVOTTlondonyours.mp3";
const char* const kFailNarration = "Audio\\Narration and Tutorial Voice\\BLVOALnewsdefeat.mp3";

// The queries the watching rules 8 and 9 make on every tick.
const std::vector<std::string> kWatching = {"GetRegionControllerByName", "IsObjectAlive", "GetVassalKnightID"};

// The answers registered in Start capture this and read the members below at the moment of the
// call. A test therefore changes the world by assigning a member, and the library sees it at its
// next query with nothing registered again.
class FieldLesson2Test : public ::testing::Test
{
protected:
    // The world the test answers for.
    int32_t m_iSelectedArmy = -1;
    // Of the values tried in the outcome table, 0 makes the win rule fire, while -1 and 1 do not.
    int32_t m_iLondonHolder = -1;
    bool m_bKarvelAlive = true, m_bOdrinAlive = true;
    // Returned for whichever army is asked about. Going from -1 to 4 is what moves the tutorial
    // into phase 4.
    int32_t m_iDorrowBattle = -1;
    // The two level flags are independent answers, so a test that changes maps has to flip both.
    bool m_bNear = false, m_bBattleLevel = false, m_bResourceLevel = true;
    // Optional so that Start can throw the recorder away and build another in the middle of a
    // test, as the outcome test does for each row.
    std::optional<cRecordingInterface78> m_Rec;

    void SetUp() override { Start(); }
    cRecordingInterface78& R() { return *m_Rec; }
    // A fresh recorder with the library attached.
    void Start()
    {
        m_Rec.reset();
        cRecordingInterface78& rec = m_Rec.emplace();
        // On failure this leaves Start before an answer is registered. When that happens during
        // SetUp, GoogleTest does not run the test body.
        ASSERT_TRUE(rec.Load(cRecordingInterface78::StagedLibrary("FieldLesson2.iel")));
        rec.Answer("GetVassalKnightID", [](const sRecordedCall& c) { return c.Int(0) + 1000; });
        rec.Answer("GetKnightArmyID",
                   [](const sRecordedCall& c) {
                       // A knight other than these two, Dorrow's included, gets -1 for its army.
                       return c.Int(0) == kKarvelKnight ? kKarvelArmy : c.Int(0) == kOdrinKnight ? kOdrinArmy : -1;
                   });
        rec.Answer("GetSelectedArmyID", [this](const sRecordedCall&) { return m_iSelectedArmy; });
        rec.Answer("GetRegionControllerByName",
                   [this](const sRecordedCall& c) { return c.args[0] == "London" ? m_iLondonHolder : -1; });
        rec.Answer(
            "IsObjectAlive",
            [this](const sRecordedCall& c) {
                // Only Karvel's and Odrin's knights can be alive in this world; another ID is
                // answered with false.
                return c.Int(0) == kKarvelKnight ? m_bKarvelAlive : c.Int(0) == kOdrinKnight ? m_bOdrinAlive : false;
            });
        rec.Answer("GetArmyBattleID", [this](const sRecordedCall&) { return m_iDorrowBattle; });
        rec.Answer("IsArmyNear", [this](const sRecordedCall&) { return m_bNear; });
        rec.Answer("IsBattleLevel", [this](const sRecordedCall&) { return m_bBattleLevel; });
        rec.Answer("IsResourceLevel", [this](const sRecordedCall&) { return m_bResourceLevel; });
        // The two tiles differ so that the recorded arguments show which answer was used: (30, 40)
        // turns up in IsArmyNear and (12, 34) in the battle map's CenterCameraOnTile.
        rec.Answer("GetArmyPosition", sRecordedAnswer::Tile(30, 40));
        rec.Answer("GetCompanyEntryPosition", sRecordedAnswer::Tile(12, 34));
        rec.Answer("GetBattleCompanyID", 3);
        // Attached last, so the answers are already in place when the library makes its first
        // calls.
        rec.Attach();
    }
    int32_t TP() { return R().Variable("TutorialPhase"); }
    int32_t PF() { return R().Variable("PhaseFinished"); }
    // Intro to its end: the dialog pressed, the narration over, the 2 s passed.
    void RunIntro()
    {
        // The first tick carries Intro as far as its dialog. Each ReleaseHeld lets go of what the
        // script is waiting on, first the dialog and then the narration, and the tick after it
        // lets the script go on to its next wait.
        R().Tick();
        R().ReleaseHeld();
        R().Tick();
        R().ReleaseHeld();
        R().Tick();
        // A tenth of a second more than the script's wait of 2 s, so that the step after the wait
        // has run too.
        R().RunSeconds(2.1f);
        // Intro's first step had set DoRightClickOutputParcelCoords as the callback. The new name,
        // together with PhaseFinished at 1, shows that the script came to its end, which the later
        // phases build on.
        ASSERT_EQ(R().MapClickCallback(), "WaitForKarvelToLeave");
        ASSERT_EQ(TP(), 1);
        ASSERT_EQ(PF(), 1);
    }
    // Karvel's army given a right-click order, and KarvelGoingOutside started.
    void SendKarvelOut()
    {
        // The click handler looks at the selected army, so this has to be set before the click.
        // The click itself only raises KarvelHasLeftHisBuilding; the phase changes on the tick
        // that follows.
        m_iSelectedArmy = kKarvelArmy;
        EXPECT_FALSE(R().MapClick(40, 36, false));
        R().Tick();
        ASSERT_EQ(TP(), 2);
    }
};
}  // namespace

TEST_F(FieldLesson2Test, AttachTheFirstTickAndTheUnloadFollowTheLibrarysOrder)
{
    EXPECT_EQ(R().Version(), 78);
    // The script builder registrations are filtered out, so this list pins down only the variables
    // and the opening setup calls, in their exact order.
    EXPECT_EQ(R().CallTextsWithout({"RegisterScriptBuilder"}),
              (std::vector<std::string>{
                  "GetEntity(WORLD)",
                  "CreateHotVariable(ALWAYS_EVALUATE, cDirtyInt)",
                  "CreateHotVariable(ShouldBlinkRegion, cHotInt)",
                  "CreateHotVariable(NotCurrentlyInTheProcessOfFrickingBlinkingTheRegion, cHotInt)",
                  "CreateHotVariable(KarvelHasLeftHisBuilding, cHotInt)",
                  "CreateHotVariable(TutorialPhase, cHotInt)",
                  "CreateHotVariable(PhaseFinished, cHotInt)",
                  "CreateHotVariable(TutorialFinished, cHotInt)",
                  "SetReservedFlag(false)",
                  "EnableKeyboard(false)",
                  "CenterCameraOnTile((41, 36))",
                  "ToggleFogOfWar",
              }));
    // The initial values, in the saved order: the vassal constants, then the
    // variables in creation order.
    EXPECT_EQ(cRecordingInterface78::Int32s(R().SaveBlock()),
              (std::vector<int32_t>{450, 1178, 335, 146, 783, 776, 0, 1, 0, 0, 1, 0}));

    // The first tick: the watching rules ask, then Intro's first step runs.
    size_t uMark = R().Mark();
    // This tick takes TutorialPhase from 0 to 1 and PhaseFinished from 1 to 0. PhaseFinished goes
    // back to 1 only later, when the script has passed its waits.
    R().Tick();
    // Vassal 450 becomes knight 1450, who is alive, so the failure rule stops there and Odrin's
    // knight is not asked about.
    std::vector<std::string> expected = {"GetRegionControllerByName(London)",
                                         "GetVassalKnightID(450)",
                                         "IsObjectAlive(1450)",
                                         "SetDebugLevel(0)",
                                         "DebugPrint(starting script Intro)",
                                         "SetShowTypeArmies",
                                         "EnableCameraControl(false)",
                                         "SetResourceInterfaceScripted(true)"};
    for (const char* p : {"rli_vassal_button", "rli_troop_button", "rli_merc_button"})
        expected.push_back(std::string("DisableDialogItem(") + p + ")");
    for (int32_t i = 0; i < 10; ++i)
        expected.push_back("DisableDialogItem(rli_multi_" + std::to_string(i) + ")");
    for (int32_t i = 0; i < 5; ++i)
        expected.push_back("DisableDialogItem(rli_button_" + std::to_string(i) + ")");
    for (const char* p : {"rli_secondary_info_0", "rli_secondary_info_1", "rli_vassal_banner_0", "rli_parcel_banner",
                          "rli_ratings", "rli_sort_0", "rli_sort_1", "rli_sort_2", "rli_info_button"})
        expected.push_back(std::string("DisableDialogItem(") + p + ")");
    for (const char* p :
         {"EnablePlayerAI(1, false)", "SetMapClickCallback(DoRightClickOutputParcelCoords)", "EnableBattleView(false)",
          "EnableArmySelection(false)", "DebugPrint(troop selection should be impossible now)",
          "EnableTroopMovement(false)", "DebugPrint(troop movement should be impossible now)",
          "ShowOneButtonDialog(T_Autosave_Disabled, T_Continue, null)"})
        expected.push_back(p);
    EXPECT_EQ(R().CallTexts(uMark), expected);
    // 3 buttons, 10 rli_multi entries, 5 rli_button entries and 9 named items make 27. The phase
    // test relies on the same number when it counts the items enabled again.
    EXPECT_EQ(R().Count("DisableDialogItem", uMark), 27u);
    EXPECT_EQ(TP(), 1);
    EXPECT_EQ(PF(), 0);

    // Unloaded: the integer variables go in creation order, ALWAYS_EVALUATE last.
    uMark = R().Mark();
    R().Unload();
    EXPECT_EQ(R().CallTexts(uMark),
              (std::vector<std::string>{
                  "DeleteHotVariable(cHotInt, ShouldBlinkRegion)",
                  "DeleteHotVariable(cHotInt, NotCurrentlyInTheProcessOfFrickingBlinkingTheRegion)",
                  "DeleteHotVariable(cHotInt, KarvelHasLeftHisBuilding)", "DeleteHotVariable(cHotInt, TutorialPhase)",
                  "DeleteHotVariable(cHotInt, PhaseFinished)", "DeleteHotVariable(cHotInt, TutorialFinished)",
                  "DeleteHotVariable(cDirtyInt, ALWAYS_EVALUATE)"}));
}

TEST_F(FieldLesson2Test, ARightClickCountsOnlyWithKarvelsArmyAndIsAlwaysLeftToTheGame)
{
    RunIntro();
    // The order of the rows matters: nothing here sets KarvelHasLeftHisBuilding back to 0, so the
    // one click that raises it has to come last. It takes both Karvel's army and a right click; a
    // left click with his army changes nothing.
    const struct
    {
        int32_t iSelected;
        bool bLeft;
        int32_t iLeft;  // KarvelHasLeftHisBuilding after the click
    } clicks[] = {
        {kOdrinArmy, false, 0},
        {-1, false, 0},
        {kKarvelArmy, true, 0},
        {kKarvelArmy, false, 1},
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(c.iSelected);
        m_iSelectedArmy = c.iSelected;
        EXPECT_FALSE(R().MapClick(40, 36, c.bLeft));
        EXPECT_EQ(R().Variable("KarvelHasLeftHisBuilding"), c.iLeft);
        // The accepted click is not followed by a tick, so phase 2 does not start and the dialog
        // events below still meet the state Intro left.
        if (c.iLeft == 0)
        {
            R().Tick(3);
            EXPECT_EQ(TP(), 1) << "no phase starts";
        }
    }
    // The army list's entries: the troop button's release disables Odrin's
    // entry, the first entry's release enables it; other events do nothing.
    const struct
    {
        const char* pItem;
        int32_t iEvent;
        const char* pCall;  // null: none
    } events[] = {
        {"rli_troop_button", 10, nullptr},
        {"rli_troop_button", 7, "DisableDialogItem(rli_multi_1)"},
        {"rli_multi_0", 9, nullptr},
        {"rli_multi_0", 7, "EnableDialogItem(rli_multi_1)"},
    };
    for (const auto& e : events)
    {
        const size_t uMark = R().Mark();
        EXPECT_FALSE(R().DialogEvent(e.pItem, e.iEvent));
        // The whole list of calls is compared, so a null pCall demands that the event caused no
        // call, not merely that a certain one is absent.
        EXPECT_EQ(R().CallTexts(uMark), e.pCall ? std::vector<std::string>{e.pCall} : std::vector<std::string>{})
            << e.pItem << " " << e.iEvent;
    }
}

TEST_F(FieldLesson2Test, TheRegionBlinksFromIntrosLastStepUntilKarvelLeaves)
{
    RunIntro();
    const std::vector<std::string> shown = {"SetParcelVisible(13, true)", "SetParcelVisible(11, true)",
                                            "SetParcelVisible(10, true)", "SetParcelVisible(6, true)",
                                            "SetParcelVisible(5, true)",  "SetParcelVisible(4, true)"};
    std::vector<std::string> cycle = shown;
    cycle.push_back("Wait(0.5)");
    // Taken by value because replace edits the string in place, and shown has to keep its "true"
    // texts.
    for (std::string text : shown)
        cycle.push_back(text.replace(text.find("true"), 4, "false"));
    cycle.push_back("Wait(0.5)");
    // The loop runs on while Intro has ended: in 2.5 s a whole cycle (the six
    // parcels shown for half a second, then hidden) and four blocks of calls.
    size_t uMark = R().Mark();
    R().RunSeconds(2.5f);
    const std::vector<std::string> calls = R().CallTextsWithout(kWatching, uMark);
    // The loop has been running since Intro's last step, so the mark may fall inside a cycle. That
    // is why the cycle is looked for in order among the calls instead of being compared from the
    // first one.
    EXPECT_TRUE(cRecordingInterface78::InOrder(calls, cycle)) << testing::PrintToString(calls);
    // Four blocks of six parcels make 24; the blocks come half a second apart, so 2.5 s leaves
    // room for them.
    EXPECT_GE(R().Count("SetParcelVisible", uMark), 24u);
    // Karvel leaves: the cycle under way ends, no new one starts.
    SendKarvelOut();
    // A cycle is two waits of 0.5 s, so 1.1 s outlasts whatever was left of the one under way.
    R().RunSeconds(1.1f);
    // 1 means that no blink cycle is running. The 3 s that follow would hold three cycles if the
    // loop were to start again.
    EXPECT_EQ(R().Variable("NotCurrentlyInTheProcessOfFrickingBlinkingTheRegion"), 1);
    uMark = R().Mark();
    R().RunSeconds(3.0f);
    EXPECT_EQ(R().Count("SetParcelVisible", uMark), 0u);
}

TEST_F(FieldLesson2Test, DorrowIsOrderedToAttackTenSecondsAfterKarvelLeavesAndOnlyOnce)
{
    RunIntro();
    const size_t uMark = R().Mark();
    SendKarvelOut();
    EXPECT_TRUE(R().CalledInOrder({"CloseNoButtonDialog", "SetMapClickCallback(null)", "Wait(10)"}, uMark));
    EXPECT_EQ(R().Variable("ShouldBlinkRegion"), 0);
    EXPECT_EQ(R().MapClickCallback(), "");
    // The 10 s wait began on the tick in SendKarvelOut. At 9.9 s the order must not have been
    // given; the next 0.2 s lead to 10.1 s, just past the wait.
    R().RunSeconds(9.9f);
    EXPECT_EQ(R().Count("OrderArmyAttackArmy"), 0u);
    R().RunSeconds(0.2f);
    ASSERT_EQ(R().Count("OrderArmyAttackArmy"), 1u);
    // Karvel's knight is asked first, then Dorrow's, the attacker.
    const std::vector<std::string> calls = R().CallTexts();
    // The attacker is the first argument and the target the second: Dorrow's knight 1776 is sent
    // against Karvel's 1450.
    const auto it = std::find(calls.begin(), calls.end(), "OrderArmyAttackArmy(1776, 1450)");
    ASSERT_NE(it, calls.end());
    // The range stops before the order itself, so it holds exactly the two calls that came
    // directly ahead of it.
    EXPECT_EQ(std::vector<std::string>(it - 2, it),
              (std::vector<std::string>{"GetVassalKnightID(450)", "GetVassalKnightID(776)"}));
    EXPECT_EQ(PF(), 1);
    // Dorrow never comes near: the tutorial stays in phase 2, the order is not given again.
    R().RunSeconds(30.0f);
    EXPECT_EQ(R().Count("OrderArmyAttackArmy"), 1u);
    EXPECT_EQ(TP(), 2);
    // Equal counts show that each nearness check goes with one fresh position query, so a moving
    // army is not judged by an old tile.
    EXPECT_EQ(R().Count("IsArmyNear"), R().Count("GetArmyPosition"));
    EXPECT_TRUE(R().Called("IsArmyNear(1450, (30, 40), 8)"));
}

TEST_F(FieldLesson2Test, TheOutcomeRulesWatchEveryTickAndBothFireWhenBothHold)
{
    const struct
    {
        int32_t iLondon;  // GetRegionControllerByName("London")
        bool bKarvel, bOdrin;
        // The rule asks about Odrin only once Karvel is dead, which gives 1 call while Karvel
        // lives and 2 otherwise. Failure needs both dead; winning depends on London alone, so the
        // last row fires both.
        size_t uAliveAsks;  // IsObjectAlive calls of the tick
        bool bWin, bFail;
    } cases[] = {
        {-1, true, true, 1, false, false},  {1, true, true, 1, false, false},   {0, true, true, 1, true, false},
        {-1, false, true, 2, false, false}, {-1, true, false, 1, false, false}, {1, false, false, 2, false, true},
        {0, false, false, 2, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.iLondon) + " " + std::to_string(c.bKarvel) + std::to_string(c.bOdrin));
        // The world goes back to neutral before Start, because the row before may have left an
        // outcome that holds. It would fire during RunIntro, move the phase to 7 and break that
        // helper's assertions.
        m_iLondonHolder = -1;
        m_bKarvelAlive = m_bOdrinAlive = true;
        Start();
        RunIntro();
        m_iLondonHolder = c.iLondon;
        m_bKarvelAlive = c.bKarvel;
        m_bOdrinAlive = c.bOdrin;
        const size_t uMark = R().Mark();
        R().Tick();
        EXPECT_EQ(R().Count("IsObjectAlive", uMark), c.uAliveAsks);
        // London is judged by who controls the region, and its owner is not consulted.
        EXPECT_EQ(R().Count("GetRegionOwnerByName", uMark), 0u);
        EXPECT_TRUE(R().Called("GetRegionControllerByName(London)", uMark));
        // Each script's first step has run on this tick.
        const std::vector<std::string> scripts = R().Scripts();
        EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "Script_WinTutorial"), c.bWin ? 1 : 0);
        EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "Script_FailTutorial"), c.bFail ? 1 : 0);
        EXPECT_EQ(R().Called(std::string("PlayNarrationAndWait(") + kWinNarration + ", 1)", uMark), c.bWin);
        EXPECT_EQ(R().Called(std::string("PlayNarrationAndWait(") + kFailNarration + ", 1)", uMark), c.bFail);
        // Both outcomes lead to phase 7, and so does the row where both fire on the same tick.
        EXPECT_EQ(TP(), c.bWin || c.bFail ? 7 : 1);
        EXPECT_EQ(R().Variable("TutorialFinished"), c.bWin || c.bFail ? 1 : 0);
        // Finished: neither fires again, and each script goes to its end.
        R().ReleaseHeld();
        R().RunSeconds(5.0f);
        R().ReleaseHeld();
        R().RunSeconds(3.0f);
        // The row's condition still holds during these 8 s, so an unguarded rule would start its
        // narration again. The sum is 0, 1 or 2; the last row expects one narration from each
        // script.
        EXPECT_EQ(R().Count("PlayNarrationAndWait", uMark), size_t(c.bWin) + size_t(c.bFail));
        EXPECT_EQ(R().Count("CompleteScriptGoal", uMark), size_t(c.bWin));
        EXPECT_EQ(R().Count("FailScriptGoal", uMark), size_t(c.bFail));
    }
}

TEST_F(FieldLesson2Test, ThePhasesFollowTheBattleThereAndBack)
{
    RunIntro();
    SendKarvelOut();
    // Takes KarvelGoingOutside past its 10 s wait, so that phase 2 is finished before the first
    // stage brings Dorrow near.
    R().RunSeconds(10.1f);
    const struct
    {
        const char* pStage;
        // The stages are not independent: each act starts from the world and the waiting script
        // that the one before left behind, so they cannot be reordered or run singly.
        std::function<void()> act;
        int32_t iPhase, iFinished;
        std::vector<std::string> calls;  // in this order among the stage's calls
    } stages[] = {
        {"Dorrow comes near",
         [&]
         {
             // PhaseFinished is 1 right after this tick, although the narration has only begun;
             // the next stage's first ReleaseHeld lets it go.
             m_bNear = true;
             R().Tick();
         },
         3,
         1,
         {"DebugPrint(starting script PrepareForBattle)",
          "PlayNarrationAndWait(Audio\\Narration and Tutorial Voice\\BLVOTTpreparetroops.mp3, 1)"}},
        {"the armies meet",
         [&]
         {
             R().ReleaseHeld();
             m_iDorrowBattle = 4;
             R().Tick();
             // The first 2.1 s cover the wait before the dialog, ReleaseHeld presses the dialog
             // away, and the second 2.1 s cover the wait behind it.
             R().RunSeconds(2.1f);
             R().ReleaseHeld();
             R().Tick();
             R().RunSeconds(2.1f);
             R().Tick();
         },
         4,
         1,
         {"DebugPrint(starting script ArmiesEngaged)", "PauseSimulation(true)", "Wait(2)",
          "ShowOneButtonDialog(T_TutorialScriptDialog54, T_Continue, null)", "Wait(2)", "EnableTabKey(false)",
          "EnableBattleView(true)", "ShowNoButtonDialog(T_TutorialScriptDialog55)", "EnableArmySelection(false)",
          "EnableTroopMovement(false)"}},
        {"the battle map",
         [&]
         {
             m_bBattleLevel = true;
             m_bResourceLevel = false;
             R().Tick();
             // The script waits four times here: 3 s after the camera moves, the dialog, 2 s more,
             // and then the click on bli_resource_level. The second ReleaseHeld stands for that
             // click, and the last tick runs the closing calls.
             R().RunSeconds(3.1f);
             R().ReleaseHeld();
             R().Tick();
             R().RunSeconds(2.1f);
             R().ReleaseHeld();
             R().Tick();
         },
         5,
         1,
         {"CloseNoButtonDialog",
          "DebugPrint(starting script BattleLevel)",
          "ClearDialogItemCallback(rli_multi_0)",
          "ClearDialogItemCallback(rli_troop_button)",
          "SetBattleInterfaceScripted(true)",
          "DisableDialogItem(bli_company0)",
          "DisableDialogItem(bli_help_button)",
          "EnableBattleView(false)",
          "GetBattleCompanyID(1450)",
          "GetCompanyEntryPosition(3)",
          "CenterCameraOnTile((12, 34))",
          "Wait(3)",
          "ShowOneButtonDialog(T_TutorialScriptDialog56, T_Continue, null)",
          "Wait(2)",
          "ShowNoButtonDialog(T_TutorialScriptDialog57)",
          "HighlightDialogButton(bli_resource_level)",
          "EnableDialogItem(bli_resource_level)",
          "EnableBattleView(true)",
          "WaitOnDialogItemLeftClick(bli_resource_level)",
          "EnableTabKey(true)",
          "CloseNoButtonDialog",
          "StopAllHighlights",
          "EnableCameraControl(true)"}},
        {"back on the kingdom map",
         [&]
         {
             m_bBattleLevel = false;
             m_bResourceLevel = true;
             R().Tick();
             R().RunSeconds(2.1f);
             R().ReleaseHeld();
             R().Tick();
         },
         6,
         1,
         {"DebugPrint(starting script ResourceLevel)", "SetShowTypeArmies", "EnableResourceInterfaceUpdate(true)",
          "SetResourceInterfaceScripted(false)", "EnableDialogItem(bli_company0)", "EnableDialogItem(bli_help_button)",
          "EnableArmySelection(true)", "EnableTroopMovement(true)", "EnableDialogItem(rli_vassal_button)",
          "EnableDialogItem(rli_info_button)", "Wait(2)",
          "ShowOneButtonDialog(T_TutorialScriptDialog58, T_Continue, null)", "PauseSimulation(false)",
          "SetReservedFlag(true)"}},
    };
    for (const auto& s : stages)
    {
        SCOPED_TRACE(s.pStage);
        // A mark for each stage, so that a call from an earlier stage cannot satisfy this one;
        // Wait(2) and EnableBattleView(true) occur in more than one.
        const size_t uMark = R().Mark();
        s.act();
        EXPECT_EQ(TP(), s.iPhase);
        EXPECT_EQ(PF(), s.iFinished);
        EXPECT_TRUE(cRecordingInterface78::InOrder(R().CallTextsWithout(kWatching, uMark), s.calls))
            << testing::PrintToString(R().CallTextsWithout(kWatching, uMark));
    }
    // Counted from Start without a mark: the 27 from Intro's first step and 18 more made during
    // the stages.
    EXPECT_EQ(R().Count("DisableDialogItem"), 27u + 18u);
    // 48 in all. The terms 18 and 27 mirror the two groups of disabled items; the other three are
    // single enables.
    EXPECT_EQ(R().Count("EnableDialogItem"), 2u + 1u + 18u + 27u);
    // No phase follows: only the outcome rules are left.
    R().RunSeconds(5.0f);
    EXPECT_EQ(TP(), 6);
    EXPECT_TRUE(R().Scripts().empty());
}

TEST_F(FieldLesson2Test, TheSaveIsTwelveInt32sAndAGameLoadsBackMidPhase)
{
    RunIntro();
    SendKarvelOut();
    // Stops 4 s into the 10 s wait, so the save catches phase 2 unfinished, with TutorialPhase at
    // 2 and PhaseFinished at 0. The blink cycle has ended by then, which is why the eighth value
    // is 1.
    R().RunSeconds(4.0f);
    size_t uMark = R().Mark();
    const std::vector<uint8_t> block = R().SaveBlock();
    EXPECT_EQ(block.size(), 48u);
    EXPECT_EQ(cRecordingInterface78::Int32s(block),
              (std::vector<int32_t>{450, 1178, 335, 146, 783, 776, 0, 1, 1, 2, 0, 0}));
    EXPECT_EQ(R().CallTexts(uMark),
              (std::vector<std::string>{"SaveInt(450)", "SaveInt(1178)", "SaveInt(335)", "SaveInt(146)", "SaveInt(783)",
                                        "SaveInt(776)", "SaveHotInt(ShouldBlinkRegion)",
                                        "SaveHotInt(NotCurrentlyInTheProcessOfFrickingBlinkingTheRegion)",
                                        "SaveHotInt(KarvelHasLeftHisBuilding)", "SaveHotInt(TutorialPhase)",
                                        "SaveHotInt(PhaseFinished)", "SaveHotInt(TutorialFinished)"}));

    // Loaded again: Attach's initial values give way to the saved ones, and
    // the 10 s wait goes on where it was.
    const sRecordedGame saved = R().SaveGame();
    // A recorded game brings back more than the block of variables: the running script returns as
    // well, as the check of Scripts below shows.
    ASSERT_TRUE(R().LoadGame(saved));
    EXPECT_EQ(TP(), 2);
    EXPECT_EQ(PF(), 0);
    EXPECT_EQ(R().Variable("KarvelHasLeftHisBuilding"), 1);
    EXPECT_EQ(R().SaveBlock(), block);
    EXPECT_EQ(R().Scripts(), std::vector<std::string>{"Script_KarvelGoingOutside"});
    uMark = R().Mark();
    // 4.0 s before the save and 5.8 s after it make 9.8 s, still short of the wait. Another 0.4 s
    // make 10.2 s, and the order comes. A wait begun afresh by the load would fail the second
    // check.
    R().RunSeconds(5.8f);
    EXPECT_EQ(R().Count("OrderArmyAttackArmy", uMark), 0u);
    R().RunSeconds(0.4f);
    EXPECT_EQ(R().Count("OrderArmyAttackArmy", uMark), 1u);
    EXPECT_EQ(R().Count("ShowOneButtonDialog", uMark), 0u) << "no phase started again";

    // Every item of the block is read back into its own place.
    std::vector<int32_t> values(12);
    // Twelve different values, so that two items read back in the wrong order would show. Index 5
    // is ENEMY_DORROW, 6 the first variable and 11 the last.
    for (int32_t i = 0; i < 12; ++i)
        values[i] = 100 + i;
    std::vector<uint8_t> other(48);
    std::memcpy(other.data(), values.data(), 48);
    R().LoadBlock(other);
    EXPECT_EQ(cRecordingInterface78::Int32s(R().SaveBlock()), values);
    EXPECT_EQ(R().IntExport("ENEMY_DORROW"), 105);
    EXPECT_EQ(R().Variable("ShouldBlinkRegion"), 106);
    EXPECT_EQ(R().Variable("TutorialFinished"), 111);
}

// The game's own loader refuses the library before Attach: the message box,
// nothing loaded, and the game's scripting state as it was.
TEST_F(LibraryTest, TheGameRefusesFieldLesson2AndKeepsItsState)
{
    cFileSystem::SetInstallFolder(GAME_BINARY_DIR "/stage");
    cHotInt* pMine = Make<cHotInt>("cHotInt", "Mine");
    cIERule* pRule = Engine().CreateRule(Answer, CountFiring, "Mine");
    // The test puts its own variable, dependent rule and a disabled movement flag in place first,
    // so that a loader that cleared or reset the state would be noticed.
    pMine->AddDependentRule(pRule);
    pMine->Set(5);
    m_Interface.EnableTroopMovement(false);
    const std::vector<uint8_t> before = SaveBlock();

    // The message box text is read from stderr, so the capture has to surround the load and end
    // before the log is searched.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadTriggerLibrary(u"Scenarios\\IEScripts\\FieldLesson2.iel"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("MessageBox [ Error] IEScript load Failure, Scenarios\\IEScripts\\FieldLesson2.iel was "
                       "compiled with cScriptInterface version 78d, exe was compiled with version 81d."),
              std::string::npos)
        << log;
    EXPECT_EQ(GetTriggerLibraryHandle(), nullptr);
    EXPECT_EQ(GetTriggerFunction("Script_Intro"), nullptr);
    // Exactly the test's own rule is left, so the refused library has added none and removed none.
    EXPECT_EQ(Engine().GetAllRules(), std::vector<cIERule*>{pRule});
    EXPECT_EQ(pMine->Get(), 5);
    EXPECT_TRUE(World().GetScripts().empty());
    EXPECT_TRUE(m_Interface.IsTroopMovementDisabled());
    EXPECT_EQ(SaveBlock(), before);
    // One tick after the refusal, to see that the surviving rule has not been made to fire by the
    // failed load.
    Tick();
    EXPECT_EQ(g_Library.iFirings, 0);
}

// The formations lesson (BattleLesson2): the staged library, which answers the
// older interface version, run on the recording interface with the game's
// runtime; the test answers the game's questions (company and formation
// buttons, who lives). And the game's own loader, which refuses the library.
#include "scenario/LibraryFixture.h"
#include "scenario/RecordingInterface78.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "scenario/cEntityRegistry.h"
#include "scenario/cHotType.h"
#include "scenario/cIEScript.h"
#include "scenario/cInferenceEngine.h"
#include "scenario/cTriggerLibrary.h"

using namespace scripttest;

namespace
{
const char* const kLessonVariables[] = {"TutorialPhase",       "PhaseDone",       "LongswordFormation",
                                  "ShortswordFormation", "LongbowFormation", "CrossbowFormation"};
const char* const kFormationButtons[] = {"Formation_Button1", "Formation_Button2", "Formation_Button3"};

class BattleLessonTest : public testing::Test
{
protected:
    // The library loaded and attached: company k's button is "bli_company<k>",
    // formation f of a company is on "Formation_Button<f + 1>", a leader or
    // company lives unless the test lists it dead.
    void Start()
    {
        ASSERT_TRUE(m_Rec.Load(cRecordingInterface78::StagedLibrary("BattleLesson2.iel")));
        ASSERT_EQ(m_Rec.Version(), 78);
        m_Rec.Answer("GetCompanyButtonName", [](const sRecordedCall& c) {
            return sRecordedAnswer::Text("bli_company" + std::to_string(c.Int(0)));
        });
        m_Rec.Answer("GetFormationButtonName", [](const sRecordedCall& c) {
            return sRecordedAnswer::Text("Formation_Button" + std::to_string(c.Int(1) + 1));
        });
        m_Rec.Answer("IsCompanyLeaderAlive", [this](const sRecordedCall& c) {
            return sRecordedAnswer(m_DeadLeaders.count(c.Int(0)) ? 0.0 : 1.0);
        });
        m_Rec.Answer("IsCompanyAlive", [this](const sRecordedCall& c) {
            return sRecordedAnswer(m_DeadCompanies.count(c.Int(0)) ? 0.0 : 1.0);
        });
        m_Rec.Answer("GetCompanyPosition", sRecordedAnswer::Tile(86, 46));
        m_Rec.Answer("GetCameraDistance", 150.0);
        m_Rec.Answer("GetCameraYaw", -0.25);
        m_Rec.Answer("GetCameraPitch", -0.75);
        m_Rec.Attach();
    }
    int32_t TP() const { return m_Rec.Variable("TutorialPhase"); }
    void SetTP(int32_t i) { m_Rec.HotInt("TutorialPhase")->Set(i); }
    // Ticks with every held wait let go after each, as a player who answers
    // at once; true once the script is gone, false after 40 s.
    bool PlayUntilDone(const char* pScript)
    {
        for (int32_t i = 0; i < 600; ++i)
        {
            m_Rec.Tick();
            m_Rec.ReleaseHeld();
            if (Count(pScript) == 0)
                return true;
        }
        return false;
    }
    size_t Count(const char* pScript) const
    {
        size_t n = 0;
        for (const std::string& name : m_Rec.Scripts())
            n += name == pScript;
        return n;
    }
    // How often the call of that text was made.
    size_t Times(const std::string& text) const
    {
        const std::vector<std::string> texts = m_Rec.CallTexts();
        return size_t(std::count(texts.begin(), texts.end(), text));
    }
    int32_t StepOf(const char* pScript)
    {
        cIEScript* p = GetEntityRegistry().GetWorld()->FindScript(pScript);
        return p ? p->GetStepIndex() : -1;
    }
    bool Bound(const char* pItem, const char* pCallback) const
    {
        return m_Rec.DialogItemCallback(pItem) == pCallback;
    }
    bool Event(const char* pExport, int32_t iEvent)
    {
        auto p = reinterpret_cast<bool (*)(int32_t)>(m_Rec.Export(pExport));
        EXPECT_NE(p, nullptr) << pExport;
        return p && p(iEvent);
    }
    // The Intro played through: the company buttons are bound.
    void PlayIntro()
    {
        Start();
        ASSERT_TRUE(PlayUntilDone("Script_Intro"));
        ASSERT_EQ(TP(), 1);
    }
    // A right-button press on company 2's button, then FormationsStart played.
    void PlayFormationsStart()
    {
        PlayIntro();
        m_Rec.DialogEvent("bli_company2", 9);
        ASSERT_TRUE(PlayUntilDone("Script_FormationsStart"));
        ASSERT_EQ(TP(), 3);
    }
    std::vector<std::string> NamesOfRules() const
    {
        std::vector<std::string> names;
        for (cIERule* p : GetEntityRegistry().GetWorld()->GetEngine()->GetAllRules())
            names.push_back(p->GetName());
        return names;
    }

    cRecordingInterface78 m_Rec;
    std::set<int32_t> m_DeadLeaders, m_DeadCompanies;
};

// Attach: the variables with their start values, the keyboard and the camera's
// start, six rules each on ALWAYS_EVALUATE then TutorialPhase; the Intro's
// first step runs on the first tick and its rule does not fire again.
TEST_F(BattleLessonTest, AttachSetsUpAndTheIntroStartsOnTheFirstTickOnly)
{
    Start();
    const std::vector<std::string> attach{
        "GetEntity(WORLD)",
        "CreateHotVariable(ALWAYS_EVALUATE, cDirtyInt)",
        "CreateHotVariable(TutorialPhase, cHotInt)",
        "CreateHotVariable(PhaseDone, cHotInt)",
        "CreateHotVariable(LongswordFormation, cHotInt)",
        "CreateHotVariable(ShortswordFormation, cHotInt)",
        "CreateHotVariable(LongbowFormation, cHotInt)",
        "CreateHotVariable(CrossbowFormation, cHotInt)",
        "EnableKeyboard(false)",
        "SetCameraPitch(-0.77)",
        "SetCameraYaw(-0.29)",
        "SetCameraDistance(150)",
        "CenterCameraOnTile((35, 66))",
    };
    EXPECT_EQ(m_Rec.CallTextsWithout({"RegisterScriptBuilder"}), attach);
    const int32_t start[] = {0, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(kLessonVariables); ++i)
        EXPECT_EQ(m_Rec.Variable(kLessonVariables[i]), start[i]) << kLessonVariables[i];
    EXPECT_EQ(NamesOfRules(), (std::vector<std::string>{"Intro", "FormationsStart", "FormationsAndKnight", "OpenPlay",
                                                        "WinTutorial", "FailTutorial"}));
    const auto pAlways = *static_cast<cHotType**>(m_Rec.Export("g_pALWAYS_EVALUATE"));
    ASSERT_NE(pAlways, nullptr);
    EXPECT_EQ(pAlways->GetDependents(), GetEntityRegistry().GetWorld()->GetEngine()->GetAllRules());
    EXPECT_EQ(m_Rec.HotInt("TutorialPhase")->GetDependents(), GetEntityRegistry().GetWorld()->GetEngine()->GetAllRules());
    for (const char* pName : kLessonVariables)
    {
        if (std::string(pName) != "TutorialPhase")
        {
            EXPECT_TRUE(m_Rec.HotInt(pName)->GetDependents().empty()) << pName << " is read by no rule";
        }
    }

    const size_t uMark = m_Rec.Mark();
    m_Rec.Tick();
    EXPECT_EQ(TP(), 1);
    EXPECT_EQ(m_Rec.Scripts(), std::vector<std::string>{"Script_Intro"});
    const std::vector<std::string> step1{
        "HideFormationButtons", "SetDebugLevel(0)", "EnableCameraControl(false)",
        "SetMapClickCallback(DoRightClickOutputParcelCoords)", "SetCompanyFormation(0, 1)",
        "SetCompanyFormation(1, 1)", "SetCompanyFormation(2, 0)", "SetCompanyFormation(3, 0)",
        "SetBattleInterfaceScripted(true)", "DisableDialogItem(bli_toggle_siege)", "DisableDialogItem(bli_toggle_units)",
        "DisableDialogItem(bli_withdraw)", "DisableDialogItem(bli_lead_command)", "DisableDialogItem(bli_stop)",
        "DisableDialogItem(bli_hold)", "DisableDialogItem(bli_charge)", "DisableDialogItem(bli_attack)",
        "DisableDialogItem(bli_shoot)", "DisableDialogItem(bli_sort_type)", "DisableDialogItem(bli_sort_health)",
        "DisableDialogItem(bli_sort_morale)", "DisableDialogItem(bli_resource_level)",
        "DisableDialogItem(bli_help_button)", "HighlightCompanyLeader(0, true)", "HighlightCompanyLeader(1, true)",
        "EnableTroopMovement(false)", "EnableFacing(false)", "EnableCompanySelection(false)", "EnableBattleAI(false)",
        "HaltCompany(4)", "HaltCompany(5)", "HaltCompany(6)", "ShowOneButtonDialog(T_Autosave_Disabled, T_Continue, null)"};
    EXPECT_EQ(m_Rec.CallTextsWithout({"IsCompanyLeaderAlive", "IsCompanyAlive"}, uMark), step1);
    // The endings asked the game on the first tick already, each stopping at
    // its first living company.
    EXPECT_EQ(m_Rec.Count("IsCompanyLeaderAlive", uMark), 2u);
    EXPECT_TRUE(m_Rec.Called("IsCompanyLeaderAlive(4)", uMark));
    EXPECT_TRUE(m_Rec.Called("IsCompanyLeaderAlive(0)", uMark));
    m_Rec.Tick(8);   // the dialog held: the Intro stays on step 1, started once
    EXPECT_EQ(m_Rec.Scripts(), std::vector<std::string>{"Script_Intro"});
    EXPECT_EQ(StepOf("Script_Intro"), 1);
    EXPECT_EQ(m_Rec.Count("HideFormationButtons"), 1u);
}

// The Intro's camera, narration and waits in order; its last step allows
// formations 9 and 2 to 8 of every company and binds the company buttons.
TEST_F(BattleLessonTest, TheIntroEndsWithTheFormationsAllowedAndTheCompanyButtonsBound)
{
    Start();
    m_Rec.Tick();
    m_Rec.ReleaseHeld();
    size_t uMark = m_Rec.Mark();
    m_Rec.Tick();
    EXPECT_EQ(m_Rec.CallTextsWithout({"IsCompanyLeaderAlive", "IsCompanyAlive"}, uMark),
              (std::vector<std::string>{
                  "RotateCameraTo(-0.82, 7, true)", "ZoomCameraTo(150, 7)", "PanCameraToTile((49, 72), 7)",
                  "TiltCameraTo(-0.61, 7)",
                  "PlayNarrationAndWait(Audio\\Narration and Tutorial Voice\\BLVOTTreinforcements.mp3, 1)"}));
    ASSERT_TRUE(PlayUntilDone("Script_Intro"));
    for (const char* pCall :
         {"ShowOneButtonDialog(T_TutorialScriptDialog13, T_Continue, null)", "ShowNoButtonDialog(T_TutorialScriptDialog14)",
          "Wait(7)", "SetTutorialDialogOnLeft(false)", "HighlightDialogButton(bli_company3)", "BlinkCompany(3, false)",
          "BlinkCompanyLeader(3, false)", "PanCameraToTile((50, 73), 0.5)", "RotateCameraTo(-1.65, 2, true)",
          "SelectCompany(2)", "SelectCompany(3)", "ShowOneButtonDialog(T_TutorialScriptDialog15, T_Continue, null)",
          "RotateCameraTo(-0.95, 2, false)", "PanCameraToTile((46, 74), 2)", "ShowNoButtonDialog(T_TutorialScriptDialog16)"})
        EXPECT_TRUE(m_Rec.Called(pCall)) << pCall;
    for (const char* pOperation : {"ShowOneButtonDialog", "RotateCameraTo", "PanCameraToTile"})
        EXPECT_EQ(m_Rec.Count(pOperation), pOperation == std::string("PanCameraToTile") ? 4u : 3u) << pOperation;
    std::vector<std::string> allowed;
    for (const std::string& text : m_Rec.CallTexts())
        if (text.rfind("SetFormationDisabled", 0) == 0)
            allowed.push_back(text);
    std::vector<std::string> expected;
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t f : {9, 2, 3, 4, 5, 6, 7, 8})
            expected.push_back("SetFormationDisabled(" + std::to_string(c) + ", " + std::to_string(f) + ", false)");
    EXPECT_EQ(allowed, expected) << "every formation but the company's first allowed, none forbidden";
    EXPECT_TRUE(Bound("bli_company0", "SetRightClickedCompanyID_MY_LONGSWORD_ID"));
    EXPECT_TRUE(Bound("bli_company1", "SetRightClickedCompanyID_MY_SHORTSWORD_ID"));
    EXPECT_TRUE(Bound("bli_company2", "SetRightClickedCompanyID_MY_LONGBOW_ID"));
    EXPECT_TRUE(Bound("bli_company3", "SetRightClickedCompanyID_MY_CROSSBOW_ID"));
    m_Rec.RunSeconds(5.0f);
    EXPECT_EQ(TP(), 1) << "the Intro waits for a company button";
    EXPECT_TRUE(m_Rec.Scripts().empty());
}

// A company button: only the right button's press (event 9) disables the
// button of the company's first formation and asks for FormationsStart; every
// callback lets the button handle the event too.
TEST_F(BattleLessonTest, ACompanyButtonStartsTheFormationsOnTheRightButtonPressOnly)
{
    const struct
    {
        const char* item;
        int32_t event;
        const char* asked;    // the formation button asked for, or null
        const char* button;   // the button it names, disabled
    } cases[] = {
        {"bli_company0", 9, "GetFormationButtonName(0, 1)", "Formation_Button2"},
        {"bli_company1", 9, "GetFormationButtonName(1, 1)", "Formation_Button2"},
        {"bli_company2", 9, "GetFormationButtonName(2, 0)", "Formation_Button1"},
        {"bli_company3", 9, "GetFormationButtonName(3, 0)", "Formation_Button1"},
        {"bli_company2", 10, nullptr, nullptr},
        {"bli_company2", 7, nullptr, nullptr},
        {"bli_company3", 13, nullptr, nullptr},
    };
    PlayIntro();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.event));
        SetTP(1);
        const size_t uMark = m_Rec.Mark();
        EXPECT_FALSE(m_Rec.DialogEvent(c.item, c.event));
        EXPECT_EQ(TP(), c.asked ? 2 : 1);
        std::vector<std::string> expected;
        if (c.asked)
            expected = {c.asked, std::string("DisableDialogItem(") + c.button + ")"};
        EXPECT_EQ(m_Rec.CallTexts(uMark), expected);
    }
}

// Two company buttons pressed before the next tick: both first-formation
// buttons are disabled and FormationsStart runs once, its formation buttons
// eating every click for a second and then waiting for a left-button release.
TEST_F(BattleLessonTest, TwoCompanyButtonsStartFormationsStartOnceAndItsFirstSecondEatsClicks)
{
    PlayIntro();
    size_t uMark = m_Rec.Mark();
    m_Rec.DialogEvent("bli_company0", 9);
    m_Rec.DialogEvent("bli_company2", 9);
    EXPECT_TRUE(m_Rec.Called("DisableDialogItem(Formation_Button2)", uMark));
    EXPECT_TRUE(m_Rec.Called("DisableDialogItem(Formation_Button1)", uMark));
    uMark = m_Rec.Mark();
    m_Rec.Tick();
    EXPECT_EQ(TP(), 3);
    EXPECT_EQ(m_Rec.Scripts(), std::vector<std::string>{"Script_FormationsStart"});
    EXPECT_EQ(m_Rec.CallTextsWithout({"IsCompanyLeaderAlive", "IsCompanyAlive", "GetCompanyButtonName"}, uMark),
              (std::vector<std::string>{"ClearDialogItemCallback(bli_company0)", "ClearDialogItemCallback(bli_company1)",
                                        "ClearDialogItemCallback(bli_company2)", "ClearDialogItemCallback(bli_company3)",
                                        "SetDialogItemCallback(Formation_Button1, EatClickCallback)",
                                        "SetDialogItemCallback(Formation_Button2, EatClickCallback)",
                                        "SetDialogItemCallback(Formation_Button3, EatClickCallback)",
                                        "CloseNoButtonDialog", "Wait(1)"}));
    // The first second: every event on a formation button eaten, the phase kept.
    for (const char* pItem : kFormationButtons)
        for (int32_t iEvent : {6, 7, 9, 10})
        {
            EXPECT_TRUE(m_Rec.DialogEvent(pItem, iEvent)) << pItem << " " << iEvent;
            EXPECT_EQ(TP(), 3);
        }
    m_Rec.RunSeconds(0.8f);
    EXPECT_EQ(StepOf("Script_FormationsStart"), 1) << "the second has not passed";
    EXPECT_EQ(Times("ShowNoButtonDialog(T_TutorialScriptDialog17)"), 0u);
    m_Rec.RunSeconds(0.4f);
    EXPECT_EQ(Times("ShowNoButtonDialog(T_TutorialScriptDialog17)"), 1u);
    m_Rec.Tick(2);
    EXPECT_TRUE(m_Rec.Scripts().empty()) << "FormationsStart ran once";
    for (const char* pItem : kFormationButtons)
        EXPECT_TRUE(Bound(pItem, "WaitOnLClickCallback")) << pItem;
    EXPECT_EQ(Times("EnableFacing(true)"), 1u);
    EXPECT_EQ(Times("EnableCompanySelection(true)"), 2u);
}

// After the first second the formation buttons advance the lesson only on the
// left button's release; the right button's release callback, which no step
// binds, would too; the eating callback eats everything and changes nothing.
TEST_F(BattleLessonTest, TheFormationCallbacksAdvanceOnlyOnTheirEvent)
{
    const struct
    {
        const char* callback;
        int32_t event;
        bool bEats;
        int32_t phase;   // after it, from 3
    } cases[] = {{"WaitOnLClickCallback", 7, false, 4},  {"WaitOnLClickCallback", 6, false, 3},
                 {"WaitOnLClickCallback", 9, false, 3},  {"WaitOnLClickCallback", 10, false, 3},
                 {"WaitOnRClickCallback", 10, false, 4}, {"WaitOnRClickCallback", 9, false, 3},
                 {"WaitOnRClickCallback", 7, false, 3},  {"EatClickCallback", 7, true, 3},
                 {"EatClickCallback", 10, true, 3}};
    PlayFormationsStart();
    EXPECT_FALSE(m_Rec.DialogEvent("Formation_Button2", 10));
    EXPECT_EQ(TP(), 3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.callback) + " " + std::to_string(c.event));
        SetTP(3);
        EXPECT_EQ(Event(c.callback, c.event), c.bEats);
        EXPECT_EQ(TP(), c.phase);
    }
}

// FormationsAndKnight enables the first two formation buttons again, never
// the third, and asks for OpenPlay, which marks company 6 and frees the battle.
TEST_F(BattleLessonTest, FormationsAndKnightEnablesOnlyTheFirstTwoButtonsAndOpenPlayFreesTheBattle)
{
    PlayFormationsStart();
    EXPECT_FALSE(m_Rec.DialogEvent("Formation_Button3", 7));
    EXPECT_EQ(TP(), 4);
    size_t uMark = m_Rec.Mark();
    m_Rec.Tick();
    EXPECT_EQ(TP(), 5);
    EXPECT_EQ(m_Rec.CallTextsWithout({"IsCompanyLeaderAlive", "IsCompanyAlive"}, uMark),
              (std::vector<std::string>{"ClearDialogItemCallback(Formation_Button1)",
                                        "ClearDialogItemCallback(Formation_Button2)",
                                        "ClearDialogItemCallback(Formation_Button3)",
                                        "EnableDialogItem(Formation_Button1)", "EnableDialogItem(Formation_Button2)",
                                        "CloseNoButtonDialog"}));
    ASSERT_TRUE(PlayUntilDone("Script_FormationsAndKnight"));
    EXPECT_TRUE(m_Rec.Called("ShowOneButtonDialog(T_TutorialScriptDialog18, T_Continue, null)", uMark));
    EXPECT_TRUE(m_Rec.Called("EnableCompanySelection(false)", uMark));
    // OpenPlay follows at once.
    ASSERT_TRUE(PlayUntilDone("Script_OpenPlay"));
    EXPECT_EQ(TP(), 7);
    EXPECT_FALSE(m_Rec.Called("EnableDialogItem(Formation_Button3)"));
    for (const char* pCall :
         {"GetCompanyPosition(6)", "ShowTileMarker((86, 46), true)", "RotateCameraTo(0.97, 9, true)",
          "PanCameraToTile((89, 49), 9)",
          "PlayNarrationAndWait(Audio\\Narration and Tutorial Voice\\BLVOTTpreparedefense.mp3, 1)",
          "EnableCameraControl(true)", "ClearTileMarkers",
          "ShowOneButtonDialog(T_TutorialScriptDialog21, T_Continue, null)", "RotateCameraTo(2.32, 4, false)",
          "EnableCompanyDeselection(true)", "EnableTroopMovement(true)", "EnableCompanyIdleOrders(false)",
          "EnableBattleAI(true)"})
        EXPECT_TRUE(m_Rec.Called(pCall, uMark)) << pCall;
    EXPECT_FALSE(m_Rec.Called("CompleteScriptGoal"));
}

// The endings: each only in phase 7, the win when company 4's leader and all
// of companies 5 and 6 are dead, the loss when all four of the player's
// leaders are; each sets phase 8 and completes the script goal once.
TEST_F(BattleLessonTest, TheEndingsComeOnlyInTheFreeBattleAndOnlyWhenTheirSideHasFallen)
{
    const struct
    {
        int32_t phase;
        std::set<int32_t> deadLeaders, deadCompanies;
        const char* ending;   // the script that runs, or null
    } cases[] = {
        {7, {4}, {5, 6}, "Script_WinTutorial"},
        {7, {4}, {5}, nullptr},
        {7, {}, {4, 5, 6}, nullptr},
        {5, {4}, {5, 6}, nullptr},
        {3, {4}, {5, 6}, nullptr},
        {1, {4}, {5, 6}, nullptr},
        {7, {0, 1, 2, 3}, {}, "Script_FailTutorial"},
        {7, {0, 1, 3}, {}, nullptr},
        {5, {0, 1, 2, 3}, {}, nullptr},
        // The request for OpenPlay: the loss follows its first step.
        {6, {0, 1, 2, 3}, {}, "Script_FailTutorial"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("phase " + std::to_string(c.phase) + " ending " + (c.ending ? c.ending : "none"));
        m_DeadLeaders = c.deadLeaders;
        m_DeadCompanies = c.deadCompanies;
        Start();
        SetTP(c.phase);
        const size_t uMark = m_Rec.Mark();
        bool bRan = false;
        for (int32_t i = 0; i < 300; ++i)
        {
            m_Rec.Tick();
            m_Rec.ReleaseHeld();
            bRan = bRan || (c.ending && Count(c.ending) > 0);
        }
        EXPECT_EQ(m_Rec.Count("CompleteScriptGoal", uMark), c.ending ? 1u : 0u);
        EXPECT_EQ(bRan, c.ending != nullptr);
        EXPECT_EQ(TP(), c.ending ? 8 : c.phase);
        const bool bWin = c.ending && std::string(c.ending) == "Script_WinTutorial";
        EXPECT_EQ(m_Rec.Called("ShowOneButtonDialog(T_TutorialScriptDialog_Complete, T_Continue, null)", uMark), bWin);
        m_Rec.Unload();
    }
}

// The save: the six variables in creation order, 24 bytes; a game saved in
// the middle of FormationsStart loads at the same step and wait with the
// saved values although Attach set its own first, and goes on.
TEST_F(BattleLessonTest, ItsSaveIsSixInt32AndAGameSavedInAPhaseGoesOn)
{
    PlayIntro();
    m_Rec.DialogEvent("bli_company2", 9);
    m_Rec.HotInt("LongbowFormation")->Set(7);
    m_Rec.HotInt("PhaseDone")->Set(0);
    m_Rec.Tick();
    ASSERT_EQ(StepOf("Script_FormationsStart"), 1);
    const std::vector<uint8_t> block = m_Rec.SaveBlock();
    ASSERT_EQ(block.size(), 24u);
    const int32_t expected[] = {3, 0, 0, 0, 7, 0};
    for (size_t i = 0; i < 6; ++i)
    {
        int32_t v = 0;
        std::memcpy(&v, block.data() + 4 * i, 4);
        EXPECT_EQ(v, expected[i]) << kLessonVariables[i];
    }
    const sRecordedGame saved = m_Rec.SaveGame();
    EXPECT_EQ(saved.library, block);

    ASSERT_TRUE(m_Rec.LoadGame(saved));
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(m_Rec.Variable(kLessonVariables[i]), expected[i]) << kLessonVariables[i];
    EXPECT_EQ(m_Rec.Scripts(), std::vector<std::string>{"Script_FormationsStart"});
    EXPECT_EQ(StepOf("Script_FormationsStart"), 1);
    EXPECT_EQ(m_Rec.SaveBlock(), block);
    const size_t uMark = m_Rec.Mark();
    m_Rec.RunSeconds(0.5f);
    EXPECT_FALSE(m_Rec.Called("ShowNoButtonDialog(T_TutorialScriptDialog17)", uMark)) << "the wait was kept";
    ASSERT_TRUE(PlayUntilDone("Script_FormationsStart"));
    EXPECT_TRUE(m_Rec.Called("ShowNoButtonDialog(T_TutorialScriptDialog17)", uMark));
    EXPECT_FALSE(m_Rec.Called("HideFormationButtons", uMark)) << "no phase started again";
    EXPECT_EQ(TP(), 3);
}

// The unload: each rule leaves its variables and goes, then the six integer
// variables in creation order and ALWAYS_EVALUATE last.
TEST_F(BattleLessonTest, UnloadingDeletesItsVariablesInOrderAndLeavesNoRule)
{
    PlayIntro();
    const size_t uMark = m_Rec.Mark();
    m_Rec.Unload();
    EXPECT_EQ(m_Rec.CallTexts(uMark),
              (std::vector<std::string>{"DeleteHotVariable(cHotInt, TutorialPhase)", "DeleteHotVariable(cHotInt, PhaseDone)",
                                        "DeleteHotVariable(cHotInt, LongswordFormation)",
                                        "DeleteHotVariable(cHotInt, ShortswordFormation)",
                                        "DeleteHotVariable(cHotInt, LongbowFormation)",
                                        "DeleteHotVariable(cHotInt, CrossbowFormation)",
                                        "DeleteHotVariable(cDirtyInt, ALWAYS_EVALUATE)"}));
    EXPECT_TRUE(NamesOfRules().empty());
}

// The map click callback: a left click is the game's at once; a right click
// prints its tile and the camera and is the game's too.
TEST_F(BattleLessonTest, TheMapClickCallbackPrintsRightClicksAndTakesNone)
{
    Start();
    m_Rec.Tick();
    EXPECT_EQ(m_Rec.MapClickCallback(), "DoRightClickOutputParcelCoords");
    size_t uMark = m_Rec.Mark();
    EXPECT_FALSE(m_Rec.MapClick(12, 34, true));
    EXPECT_TRUE(m_Rec.CallTexts(uMark).empty());
    uMark = m_Rec.Mark();
    EXPECT_FALSE(m_Rec.MapClick(12, 34, false));
    EXPECT_TRUE(m_Rec.Called("DebugPrint(TilePos(12, 34), zoom=150.00, yaw=-0.25, pitch=-0.75)", uMark))
        << testing::PrintToString(m_Rec.CallTexts(uMark));
}

// The game's loader: the staged library answers version 78, so it is refused
// before Attach with the game's message and nothing of the game changes.
class BattleLessonLoaderTest : public LibraryTest
{
};

TEST_F(BattleLessonLoaderTest, TheGameRefusesTheLibraryBeforeAttach)
{
    cFileSystem::SetInstallFolder(GAME_BINARY_DIR "/stage");
    WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"BattleLesson2.iel");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadTriggerLibrary(u"Scenarios\\IEScripts\\BattleLesson2.iel"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("BattleLesson2.iel was compiled with cScriptInterface version 78d, exe was compiled with "
                       "version 81d."),
              std::string::npos)
        << log;
    EXPECT_TRUE(Engine().GetAllRules().empty());
    EXPECT_TRUE(m_Registry.GetChangedValues().empty());
    EXPECT_TRUE(World().GetScripts().empty());
    EXPECT_FALSE(IsTriggerLibraryLoaded());
}
}  // namespace

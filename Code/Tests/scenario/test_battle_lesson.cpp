// The formations lesson (BattleLesson2) through the loader and world tick, with
// an interface that notes every call the library makes and answers the game's
// questions (company buttons, formation buttons, who lives) from the test. The
// staged library answers version 78 and is refused by the game; the test
// installation holds the same lesson built for the game's version, which the
// tests play. Timed waits are the game's; a dialog, narration or camera move
// holds its script until the test lets it go, as the player would.
#include "scenario/LibraryFixture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "scenario/cTriggerLibrary.h"

using namespace scripttest;

namespace
{
const char16_t* const kLessonLibrary = u"Scenarios\\IEScripts\\BattleLesson2Test81.iel";
const char16_t* const kStagedLibrary = u"Scenarios\\IEScripts\\BattleLesson2.iel";

class cLessonInterface : public cScriptImplementation
{
public:
    std::vector<std::string> calls;
    std::set<int32_t> deadLeaders, deadCompanies;
    std::map<std::string, int32_t> heldWaits;   // by script name
    int32_t iGoals = 0;
    char acButton[32] = {};

    void Note(std::string call) { calls.push_back(std::move(call)); }
    void Hold(const std::string& what, cIEScript* pScript)
    {
        Note(what);
        pScript->AddWait();
        ++heldWaits[pScript->GetName()];
    }
    // The player answers every dialog, the narration ends, the camera arrives.
    void ReleaseHeld()
    {
        for (cIEScript* p : GetEntityRegistry().GetWorld()->GetScripts())
            for (int32_t& n = heldWaits[p->GetName()]; n > 0; --n)
                p->ReleaseWait();
    }
    static std::string B(bool b) { return b ? "1" : "0"; }
    static std::string I(int32_t i) { return std::to_string(i); }
    static std::string F(float f)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", double(f));
        return text;
    }

    // The game's questions: company k's button is "bli_company<k>"; formation
    // f of a company is on "Formation_Button<f + 1>".
    const char* GetCompanyButtonName(int32_t iCompany) override
    {
        std::snprintf(acButton, sizeof acButton, "bli_company%d", iCompany);
        return acButton;
    }
    const char* GetFormationButtonName(int32_t iCompany, int32_t iFormation) override
    {
        Note("GetFormationButtonName(" + I(iCompany) + "," + I(iFormation) + ")");
        std::snprintf(acButton, sizeof acButton, "Formation_Button%d", iFormation + 1);
        return acButton;
    }
    bool IsCompanyLeaderAlive(int32_t iCompany) override
    {
        Note("IsCompanyLeaderAlive(" + I(iCompany) + ")");
        return deadLeaders.count(iCompany) == 0;
    }
    bool IsCompanyAlive(int32_t iCompany) override
    {
        Note("IsCompanyAlive(" + I(iCompany) + ")");
        return deadCompanies.count(iCompany) == 0;
    }
    cTilePos* GetCompanyPosition(cTilePos* pOut, int32_t iCompany) override
    {
        *pOut = cTilePos{80 + iCompany, 40 + iCompany};
        return pOut;
    }
    float GetCameraDistance() override { return 150.0f; }
    float GetCameraYaw() override { return -0.29f; }
    float GetCameraPitch() override { return -0.77f; }

    // The waiting operations.
    void ShowOneButtonDialog(const char* pKey, const char* pButton, const char* pCallback, cIEScript* p) override
    {
        Hold(std::string("ShowOneButtonDialog(") + pKey + "," + pButton + "," + (pCallback ? pCallback : "null") + ")",
             p);
    }
    void PlayNarrationAndWait(const char* pFile, int32_t iFlag, cIEScript* p) override
    {
        Hold(std::string("PlayNarrationAndWait(") + pFile + "," + I(iFlag) + ")", p);
    }
    void RotateCameraTo(float fYaw, float fSeconds, bool bNegative, cIEScript* p) override
    {
        Hold("RotateCameraTo(" + F(fYaw) + "," + F(fSeconds) + "," + B(bNegative) + ")", p);
    }
    void ZoomCameraTo(float fDistance, float fSeconds, cIEScript* p) override
    {
        Hold("ZoomCameraTo(" + F(fDistance) + "," + F(fSeconds) + ")", p);
    }
    void PanCameraToTile(const cTilePos* pTile, float fSeconds, cIEScript* p) override
    {
        Hold("PanCameraToTile(" + I(pTile->x) + "," + I(pTile->y) + "," + F(fSeconds) + ")", p);
    }
    void TiltCameraTo(float fPitch, float fSeconds, cIEScript* p) override
    {
        Hold("TiltCameraTo(" + F(fPitch) + "," + F(fSeconds) + ")", p);
    }
    int32_t Wait(float fSeconds, cIEScript* p) override
    {
        Note("Wait(" + F(fSeconds) + ")");
        return cScriptImplementation::Wait(fSeconds, p);
    }

    // The rest: noted, and kept from the game's screens.
#define NOTE_TEXT(Op) \
    void Op(const char* p) override { Note(std::string(#Op "(") + (p ? p : "null") + ")"); }
#define NOTE_FLAG(Type, Op) \
    Type Op(bool b) override { Note(std::string(#Op "(") + B(b) + ")"); return Type(); }
#define NOTE_INT(Type, Op) \
    Type Op(int32_t i) override { Note(std::string(#Op "(") + I(i) + ")"); return Type(); }
#define NOTE_INT_FLAG(Type, Op) \
    Type Op(int32_t i, bool b) override { Note(std::string(#Op "(") + I(i) + "," + B(b) + ")"); return Type(); }
#define NOTE_NONE(Op) \
    void Op() override { Note(#Op); }
    NOTE_TEXT(DebugPrint)
    NOTE_TEXT(DisableDialogItem)
    NOTE_TEXT(EnableDialogItem)
    NOTE_TEXT(ShowNoButtonDialog)
    NOTE_TEXT(ClearDialogItemCallback)
    NOTE_FLAG(void, EnableCameraControl)
    NOTE_FLAG(bool, EnableTroopMovement)
    NOTE_FLAG(bool, EnableFacing)
    NOTE_FLAG(void, EnableCompanySelection)
    NOTE_FLAG(void, EnableCompanyDeselection)
    NOTE_FLAG(void, EnableCompanyIdleOrders)
    NOTE_FLAG(void, EnableBattleAI)
    NOTE_FLAG(void, SetBattleInterfaceScripted)
    NOTE_FLAG(void, SetTutorialDialogOnLeft)
    NOTE_FLAG(bool, EnableKeyboard)
    NOTE_INT(void, SetDebugLevel)
    NOTE_INT(void, HaltCompany)
    NOTE_INT(void, SelectCompany)
    NOTE_INT_FLAG(void, HighlightCompanyLeader)
    NOTE_INT_FLAG(int32_t, BlinkCompany)
    NOTE_INT_FLAG(int32_t, BlinkCompanyLeader)
    NOTE_NONE(HideFormationButtons)
    NOTE_NONE(CloseNoButtonDialog)
    NOTE_NONE(StopAllHighlights)
    NOTE_NONE(StopBlinkingUnits)
    NOTE_NONE(DeselectAllCompanies)
    NOTE_NONE(ClearTileMarkers)
#undef NOTE_TEXT
#undef NOTE_FLAG
#undef NOTE_INT
#undef NOTE_INT_FLAG
#undef NOTE_NONE
    void SetMapClickCallback(const char* p) override
    {
        Note(std::string("SetMapClickCallback(") + (p ? p : "null") + ")");
        cScriptImplementation::SetMapClickCallback(p);
    }
    void SetDialogItemCallback(const char* pItem, const char* p) override
    {
        Note(std::string("SetDialogItemCallback(") + pItem + "," + p + ")");
    }
    int32_t HighlightDialogButton(const char* pItem) override
    {
        Note(std::string("HighlightDialogButton(") + pItem + ")");
        return 1;
    }
    void SetCompanyFormation(int32_t iCompany, int32_t iFormation) override
    {
        Note("SetCompanyFormation(" + I(iCompany) + "," + I(iFormation) + ")");
    }
    int32_t SetFormationDisabled(int32_t iCompany, int32_t iFormation, bool b) override
    {
        Note("SetFormationDisabled(" + I(iCompany) + "," + I(iFormation) + "," + B(b) + ")");
        return 0;
    }
    int32_t ShowTileMarker(const cTilePos* pTile, bool bMapDrawn, void* pData) override
    {
        float f = 0.0f;
        const uint32_t uWord = uint32_t(reinterpret_cast<uintptr_t>(pData));
        std::memcpy(&f, &uWord, sizeof f);
        Note("ShowTileMarker(" + I(pTile->x) + "," + I(pTile->y) + "," + B(bMapDrawn) + "," + F(f * 100.0f) + "%)");
        return 1;
    }
    void SetCameraPitch(float f) override { Note("SetCameraPitch(" + F(f) + ")"); }
    void SetCameraYaw(float f) override { Note("SetCameraYaw(" + F(f) + ")"); }
    void SetCameraDistance(float f) override { Note("SetCameraDistance(" + F(f) + ")"); }
    void CenterCameraOnTile(const cTilePos* p) override { Note("CenterCameraOnTile(" + I(p->x) + "," + I(p->y) + ")"); }
    void CompleteScriptGoal() override
    {
        Note("CompleteScriptGoal");
        ++iGoals;
    }
};

class BattleLessonTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        SetScriptInterface(&m_Game);
        WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"BattleLesson2Test81.iel");
    }
    void TearDown() override
    {
        UnloadTriggerLibrary();
        LibraryTest::TearDown();
    }
    void Start() { ASSERT_TRUE(LoadTriggerLibrary(kLessonLibrary)); }
    cHotInt* Variable(const char* pName) { return *static_cast<cHotInt**>(GetTriggerFunction(pName)); }
    int32_t TP() { return Variable("g_pTutorialPhase")->Get(); }
    bool Callback(const char* pName, int32_t iEvent)
    {
        return reinterpret_cast<bool (*)(int32_t)>(GetTriggerFunction(pName))(iEvent);
    }
    // Quarter-second world ticks; with bRelease the held waits let go after each.
    void Play(int32_t iTicks = 1, bool bRelease = true)
    {
        for (int32_t i = 0; i < iTicks; ++i)
        {
            m_Registry.Tick(0.25f);
            if (bRelease)
                m_Game.ReleaseHeld();
        }
    }
    // Plays until the phase's script is done; false after many ticks.
    bool PlayUntilDone(const char* pScript)
    {
        for (int32_t i = 0; i < 400; ++i)
        {
            Play();
            if (!World().FindScript(pScript))
                return true;
        }
        return false;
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
        Callback("SetRightClickedCompanyID_MY_LONGBOW_ID", 9);
        ASSERT_TRUE(PlayUntilDone("Script_FormationsStart"));
        ASSERT_EQ(TP(), 3);
    }
    size_t Count(const std::string& call, size_t uFrom = 0) const
    {
        return size_t(std::count(m_Game.calls.begin() + long(uFrom), m_Game.calls.end(), call));
    }
    size_t Scripts(const char* pName)
    {
        size_t n = 0;
        for (cIEScript* p : World().GetScripts())
            n += std::strcmp(p->GetName(), pName) == 0;
        return n;
    }
    std::vector<uint8_t> SaveGame()
    {
        cByteWriter out;
        EXPECT_TRUE(m_Game.Save(out));
        return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
    }
    std::vector<uint8_t> LibraryBlock()
    {
        cByteWriter out;
        reinterpret_cast<void (*)(cByteWriter*)>(GetTriggerFunction("save"))(&out);
        return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
    }
    cLessonInterface m_Game;
};

const char* const kVariables[] = {"g_pTutorialPhase",     "g_pPhaseDone",      "g_pLongswordFormation",
                                  "g_pShortswordFormation", "g_pLongbowFormation", "g_pCrossbowFormation"};

// Attach: the variables with their start values, the keyboard and the camera's
// start, six rules each on ALWAYS_EVALUATE then TutorialPhase; the Intro's
// first step runs on the first tick and the rule does not fire again.
TEST_F(BattleLessonTest, AttachSetsUpAndTheIntroStartsOnTheFirstTickOnly)
{
    Start();
    const std::vector<std::string> attach{"EnableKeyboard(0)",     "SetCameraPitch(-0.77)", "SetCameraYaw(-0.29)",
                                          "SetCameraDistance(150.00)", "CenterCameraOnTile(35,66)"};
    EXPECT_EQ(m_Game.calls, attach);
    const int32_t start[] = {0, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(kVariables); ++i)
        EXPECT_EQ(Variable(kVariables[i])->Get(), start[i]) << kVariables[i];
    std::vector<std::string> names;
    for (cIERule* pRule : Engine().GetAllRules())
        names.push_back(pRule->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Intro", "FormationsStart", "FormationsAndKnight", "OpenPlay",
                                               "WinTutorial", "FailTutorial"}));
    cHotType* const pAlways = *static_cast<cHotType**>(GetTriggerFunction("g_pALWAYS_EVALUATE"));
    for (cHotType* p : {pAlways, static_cast<cHotType*>(Variable("g_pTutorialPhase"))})
        EXPECT_EQ(p->GetDependents().size(), 6u) << p->GetName();
    for (const char* pName : kVariables)
        if (std::string(pName) != "g_pTutorialPhase")
            EXPECT_TRUE(Variable(pName)->GetDependents().empty()) << pName;

    m_Game.calls.clear();
    Play(1, false);
    EXPECT_EQ(TP(), 1);
    EXPECT_EQ(Scripts("Script_Intro"), 1u);
    // Step 1 in its order, up to its dialog.
    const std::vector<std::string> step1{
        "HideFormationButtons", "SetDebugLevel(0)", "EnableCameraControl(0)",
        "SetMapClickCallback(DoRightClickOutputParcelCoords)", "SetCompanyFormation(0,1)", "SetCompanyFormation(1,1)",
        "SetCompanyFormation(2,0)", "SetCompanyFormation(3,0)", "SetBattleInterfaceScripted(1)",
        "DisableDialogItem(bli_toggle_siege)", "DisableDialogItem(bli_toggle_units)", "DisableDialogItem(bli_withdraw)",
        "DisableDialogItem(bli_lead_command)", "DisableDialogItem(bli_stop)", "DisableDialogItem(bli_hold)",
        "DisableDialogItem(bli_charge)", "DisableDialogItem(bli_attack)", "DisableDialogItem(bli_shoot)",
        "DisableDialogItem(bli_sort_type)", "DisableDialogItem(bli_sort_health)", "DisableDialogItem(bli_sort_morale)",
        "DisableDialogItem(bli_resource_level)", "DisableDialogItem(bli_help_button)", "HighlightCompanyLeader(0,1)",
        "HighlightCompanyLeader(1,1)", "EnableTroopMovement(0)", "EnableFacing(0)", "EnableCompanySelection(0)",
        "EnableBattleAI(0)", "HaltCompany(4)", "HaltCompany(5)", "HaltCompany(6)",
        "ShowOneButtonDialog(T_Autosave_Disabled,T_Continue,null)"};
    std::vector<std::string> seen;
    for (const std::string& c : m_Game.calls)
        if (c.rfind("IsCompany", 0) != 0)
            seen.push_back(c);
    EXPECT_EQ(seen, step1);
    // The endings asked the game on the first tick already, the phase test last.
    EXPECT_EQ(Count("IsCompanyLeaderAlive(4)"), 1u);
    EXPECT_EQ(Count("IsCompanyLeaderAlive(0)"), 1u);
    Play(8, false);   // the dialog held: the Intro stays on step 1, once
    EXPECT_EQ(Scripts("Script_Intro"), 1u);
    EXPECT_EQ(World().FindScript("Script_Intro")->GetStepIndex(), 1);
}

// The Intro to its end: twelve steps; the last allows formations 9, 2 to 8 of
// every company and binds the four company buttons.
TEST_F(BattleLessonTest, TheIntroEndsWithTheFormationsAllowedAndTheCompanyButtonsBound)
{
    PlayIntro();
    for (int32_t c = 0; c < 4; ++c)
    {
        for (int32_t f : {9, 2, 3, 4, 5, 6, 7, 8})
            EXPECT_EQ(Count("SetFormationDisabled(" + std::to_string(c) + "," + std::to_string(f) + ",0)"), 1u)
                << c << " " << f;
        EXPECT_EQ(Count("SetFormationDisabled(" + std::to_string(c) + ",1,0)") +
                      Count("SetFormationDisabled(" + std::to_string(c) + ",0,0)"),
                  0u);
    }
    const char* const bound[] = {"SetDialogItemCallback(bli_company0,SetRightClickedCompanyID_MY_LONGSWORD_ID)",
                                 "SetDialogItemCallback(bli_company1,SetRightClickedCompanyID_MY_SHORTSWORD_ID)",
                                 "SetDialogItemCallback(bli_company2,SetRightClickedCompanyID_MY_LONGBOW_ID)",
                                 "SetDialogItemCallback(bli_company3,SetRightClickedCompanyID_MY_CROSSBOW_ID)"};
    for (const char* pCall : bound)
        EXPECT_EQ(Count(pCall), 1u) << pCall;
    const auto at = [&](const std::string& call) {
        return std::find(m_Game.calls.begin(), m_Game.calls.end(), call) - m_Game.calls.begin();
    };
    EXPECT_LT(at("ShowNoButtonDialog(T_TutorialScriptDialog16)"), at("SetFormationDisabled(0,9,0)"));
    EXPECT_LT(at("SetFormationDisabled(3,8,0)"), at(bound[0]));
    EXPECT_EQ(Count("ShowTileMarker(84,44,1,1.60%)"), 0u);
    Play(20);
    EXPECT_EQ(TP(), 1) << "the Intro waits for a company button";
}

// A company button: only the right button's press (event 9) disables the
// button of the company's first formation and asks for FormationsStart; every
// callback lets the button handle the event too.
TEST_F(BattleLessonTest, ACompanyButtonStartsTheFormationsOnTheRightButtonPressOnly)
{
    const struct
    {
        const char* callback;
        int32_t event;
        const char* asked;    // the formation button asked for, or null
        const char* button;   // the button it names, disabled
    } cases[] = {
        {"SetRightClickedCompanyID_MY_LONGSWORD_ID", 9, "GetFormationButtonName(0,1)", "Formation_Button2"},
        {"SetRightClickedCompanyID_MY_SHORTSWORD_ID", 9, "GetFormationButtonName(1,1)", "Formation_Button2"},
        {"SetRightClickedCompanyID_MY_LONGBOW_ID", 9, "GetFormationButtonName(2,0)", "Formation_Button1"},
        {"SetRightClickedCompanyID_MY_CROSSBOW_ID", 9, "GetFormationButtonName(3,0)", "Formation_Button1"},
        {"SetRightClickedCompanyID_MY_LONGBOW_ID", 10, nullptr, nullptr},
        {"SetRightClickedCompanyID_MY_LONGBOW_ID", 7, nullptr, nullptr},
        {"SetRightClickedCompanyID_MY_CROSSBOW_ID", 13, nullptr, nullptr},
    };
    PlayIntro();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.callback) + " " + std::to_string(c.event));
        Variable("g_pTutorialPhase")->Set(1);
        m_Game.calls.clear();
        EXPECT_FALSE(Callback(c.callback, c.event));
        EXPECT_EQ(TP(), c.asked ? 2 : 1);
        std::vector<std::string> expected;
        if (c.asked)
            expected = {c.asked, std::string("DisableDialogItem(") + c.button + ")"};
        EXPECT_EQ(m_Game.calls, expected);
    }
}

// Two company buttons pressed before the next tick: both first-formation
// buttons are disabled and FormationsStart runs once, its formation buttons
// eating every click for a second and then waiting on a left-button release.
TEST_F(BattleLessonTest, TwoCompanyButtonsStartFormationsStartOnceAndItsFirstSecondEatsClicks)
{
    PlayIntro();
    m_Game.calls.clear();
    Callback("SetRightClickedCompanyID_MY_LONGSWORD_ID", 9);
    Callback("SetRightClickedCompanyID_MY_LONGBOW_ID", 9);
    EXPECT_EQ(Count("DisableDialogItem(Formation_Button2)"), 1u);
    EXPECT_EQ(Count("DisableDialogItem(Formation_Button1)"), 1u);
    Play(1, false);
    EXPECT_EQ(TP(), 3);
    EXPECT_EQ(Scripts("Script_FormationsStart"), 1u);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(Count("ClearDialogItemCallback(bli_company" + std::to_string(k) + ")"), 1u) << k;
    for (const char* pItem : {"Formation_Button1", "Formation_Button2", "Formation_Button3"})
        EXPECT_EQ(Count(std::string("SetDialogItemCallback(") + pItem + ",EatClickCallback)"), 1u) << pItem;

    // The first second: every event eaten, the phase unchanged.
    for (int32_t iEvent : {6, 7, 9, 10})
    {
        EXPECT_TRUE(Callback("EatClickCallback", iEvent)) << iEvent;
        EXPECT_EQ(TP(), 3);
    }
    Play(2, false);
    EXPECT_EQ(World().FindScript("Script_FormationsStart")->GetStepIndex(), 1) << "the second has not passed";
    Play(4, false);
    EXPECT_EQ(World().FindScript("Script_FormationsStart"), nullptr);
    EXPECT_EQ(Scripts("Script_FormationsStart"), 0u);
    for (const char* pItem : {"Formation_Button1", "Formation_Button2", "Formation_Button3"})
        EXPECT_EQ(Count(std::string("SetDialogItemCallback(") + pItem + ",WaitOnLClickCallback)"), 1u) << pItem;
    EXPECT_EQ(Count("ShowNoButtonDialog(T_TutorialScriptDialog17)"), 1u);
    EXPECT_EQ(Count("EnableFacing(1)"), 1u);
}

// After the first second only the left button's release on a formation button
// asks for FormationsAndKnight; the right button's release does too, but only
// through the callback no step binds.
TEST_F(BattleLessonTest, TheFormationButtonsAdvanceOnlyOnTheirCallbacksEvent)
{
    const struct
    {
        const char* callback;
        int32_t event;
        bool bAdvances;
    } cases[] = {{"WaitOnLClickCallback", 7, true},  {"WaitOnLClickCallback", 6, false},
                 {"WaitOnLClickCallback", 9, false}, {"WaitOnLClickCallback", 10, false},
                 {"WaitOnRClickCallback", 10, true}, {"WaitOnRClickCallback", 9, false},
                 {"WaitOnRClickCallback", 7, false}};
    PlayFormationsStart();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.callback) + " " + std::to_string(c.event));
        Variable("g_pTutorialPhase")->Set(3);
        EXPECT_FALSE(Callback(c.callback, c.event));
        EXPECT_EQ(TP(), c.bAdvances ? 4 : 3);
    }
}

// FormationsAndKnight enables the first two formation buttons again, never
// the third, and asks for OpenPlay, which marks company 6, frees the battle
// and leaves the endings to the game's companies.
TEST_F(BattleLessonTest, FormationsAndKnightEnablesOnlyTheFirstTwoButtonsAndOpenPlayFreesTheBattle)
{
    PlayFormationsStart();
    m_Game.calls.clear();
    Callback("WaitOnLClickCallback", 7);
    Play(1, false);
    EXPECT_EQ(TP(), 5);
    EXPECT_EQ(Count("EnableDialogItem(Formation_Button1)"), 1u);
    EXPECT_EQ(Count("EnableDialogItem(Formation_Button2)"), 1u);
    EXPECT_EQ(Count("EnableDialogItem(Formation_Button3)"), 0u);
    ASSERT_TRUE(PlayUntilDone("Script_FormationsAndKnight"));
    ASSERT_TRUE(PlayUntilDone("Script_OpenPlay"));
    EXPECT_EQ(TP(), 7);
    EXPECT_EQ(Count("EnableDialogItem(Formation_Button3)"), 0u);
    EXPECT_EQ(Count("ShowOneButtonDialog(T_TutorialScriptDialog18,T_Continue,null)"), 1u);
    EXPECT_EQ(Count("ShowTileMarker(86,46,1,1.60%)"), 1u) << "company 6 marked, the data word the float 0.016";
    for (const char* pCall :
         {"PlayNarrationAndWait(Audio\\Narration and Tutorial Voice\\BLVOTTpreparedefense.mp3,1)",
          "ShowOneButtonDialog(T_TutorialScriptDialog21,T_Continue,null)", "EnableCompanyDeselection(1)",
          "EnableCompanyIdleOrders(0)", "EnableBattleAI(1)", "ClearTileMarkers"})
        EXPECT_EQ(Count(pCall), 1u) << pCall;
    EXPECT_EQ(m_Game.iGoals, 0);
}

// The endings: each only in phase 7, the win when company 4's leader and all
// of companies 5 and 6 are dead, the loss when all four leaders of the player
// are; each sets phase 8 and completes the script goal once.
TEST_F(BattleLessonTest, TheEndingsComeOnlyInTheFreeBattleAndOnlyWhenTheirSideHasFallen)
{
    const struct
    {
        int32_t phase;
        std::set<int32_t> deadLeaders, deadCompanies;
        const char* ending;   // the script that starts, or null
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
        // A request for OpenPlay: the loss follows its first step.
        {6, {0, 1, 2, 3}, {}, "Script_FailTutorial"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("phase " + std::to_string(c.phase) + " ending " + (c.ending ? c.ending : "none"));
        Start();
        Variable("g_pTutorialPhase")->Set(c.phase);
        m_Game.deadLeaders = c.deadLeaders;
        m_Game.deadCompanies = c.deadCompanies;
        m_Game.iGoals = 0;
        for (int32_t i = 0; i < 80; ++i)
            Play();
        EXPECT_EQ(m_Game.iGoals, c.ending ? 1 : 0);
        if (c.ending)
        {
            EXPECT_EQ(TP(), 8);
        }
        else
        {
            EXPECT_EQ(TP(), c.phase);
        }
        UnloadTriggerLibrary();
        World().DeleteAllScripts();
        m_Game.calls.clear();
    }
}

// The save: the six variables in creation order, 24 bytes; a game saved in
// the middle of FormationsStart loads at the same step and wait with the
// saved values although Attach set its own first.
TEST_F(BattleLessonTest, ItsSaveIsSixInt32AndAGameSavedInAPhaseGoesOn)
{
    PlayIntro();
    Callback("SetRightClickedCompanyID_MY_LONGBOW_ID", 9);
    Variable("g_pLongbowFormation")->Set(7);
    Variable("g_pPhaseDone")->Set(0);
    Play(1, false);
    ASSERT_EQ(World().FindScript("Script_FormationsStart")->GetStepIndex(), 1);
    const std::vector<uint8_t> block = LibraryBlock();
    ASSERT_EQ(block.size(), 24u);
    const int32_t expected[] = {3, 0, 0, 0, 7, 0};
    for (size_t i = 0; i < 6; ++i)
    {
        int32_t v = 0;
        std::memcpy(&v, block.data() + 4 * i, 4);
        EXPECT_EQ(v, expected[i]) << kVariables[i];
    }
    const std::vector<uint8_t> saved = SaveGame();

    UnloadTriggerLibrary();
    cByteReader in(saved.data(), saved.size());
    ASSERT_TRUE(m_Game.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    m_Game.RestoreAfterLoad();
    ASSERT_TRUE(IsTriggerLibraryLoaded());
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Variable(kVariables[i])->Get(), expected[i]) << kVariables[i];
    cIEScript* pScript = World().FindScript("Script_FormationsStart");
    ASSERT_NE(pScript, nullptr);
    EXPECT_EQ(pScript->GetStepIndex(), 1);
    EXPECT_EQ(World().FindScript("Script_Intro"), nullptr);
    EXPECT_EQ(LibraryBlock(), block);
    m_Game.calls.clear();
    ASSERT_TRUE(PlayUntilDone("Script_FormationsStart"));
    EXPECT_EQ(Count("ShowNoButtonDialog(T_TutorialScriptDialog17)"), 1u);
    EXPECT_EQ(Count("HideFormationButtons"), 0u) << "no phase starts again";
    EXPECT_EQ(TP(), 3);
}

// The unload: no rule of the lesson is left.
TEST_F(BattleLessonTest, UnloadingLeavesNoRuleOrVariableBehind)
{
    PlayIntro();
    UnloadTriggerLibrary();
    EXPECT_TRUE(Engine().GetAllRules().empty());
    EXPECT_FALSE(IsTriggerLibraryLoaded());
}

// The right-click callback: a left click is the game's at once; a right click
// prints its tile and the camera and is the game's too.
TEST_F(BattleLessonTest, TheMapClickCallbackPrintsRightClicksAndTakesNone)
{
    Start();
    auto click = reinterpret_cast<bool (*)(int32_t, int32_t, bool)>(GetTriggerFunction("DoRightClickOutputParcelCoords"));
    ASSERT_NE(click, nullptr);
    m_Game.calls.clear();
    EXPECT_FALSE(click(12, 34, true));
    EXPECT_TRUE(m_Game.calls.empty());
    EXPECT_FALSE(click(12, 34, false));
    EXPECT_EQ(m_Game.calls,
              std::vector<std::string>{"DebugPrint(TilePos(12, 34), zoom=150.00, yaw=-0.29, pitch=-0.77)"});
}

// The staged library answers version 78: the game refuses it before Attach
// with its message, and nothing of the game's state changes.
TEST_F(BattleLessonTest, TheGameRefusesTheStagedLibrary)
{
    cFileSystem::SetInstallFolder(GAME_BINARY_DIR "/stage");
    WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"BattleLesson2.iel");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadTriggerLibrary(kStagedLibrary));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("BattleLesson2.iel was compiled with cScriptInterface version 78d, exe was compiled with "
                       "version 81d."),
              std::string::npos)
        << log;
    EXPECT_TRUE(m_Game.calls.empty());
    EXPECT_TRUE(Engine().GetAllRules().empty());
    EXPECT_FALSE(IsTriggerLibraryLoaded());
}
}  // namespace

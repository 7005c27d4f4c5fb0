// The siege lesson's library (BattleLesson3.iel). The game refuses it, as it
// answers interface version 78; its behaviour is tested on a second build of
// the same source for version 81 (BattleLesson3At81.iel, in the test
// installation) through the real loader and world tick, with an interface that
// notes the calls the library makes and answers the game's questions (the
// selection, the companies alive, near, moving and attacking, the tower's
// health, the positions) from the test. Timed waits are the game's; a dialog,
// narration, camera move or button wait holds its script until the test lets
// it go.
#include "scenario/LibraryFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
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
const char16_t* const kStagedLesson = u"Scenarios\\IEScripts\\BattleLesson3.iel";
const char16_t* const kTestLesson = u"Scenarios\\IEScripts\\BattleLesson3At81.iel";

std::string TileText(const cTilePos* p) { return std::to_string(p->x) + "," + std::to_string(p->y); }

class cSiegeInterface : public cScriptImplementation
{
public:
    std::vector<std::string> calls;
    std::set<int32_t> selected;
    std::set<int32_t> dead;
    std::set<int32_t> deadLeaders;
    std::set<int32_t> moving;
    std::set<int32_t> nearCompanies;   // IsCompanyNear answers true for these
    std::set<std::pair<int32_t, int32_t>> attacking;
    std::map<int32_t, cTilePos> positions;
    float fTowerHealth = 500.0f;
    std::map<std::string, int32_t> heldWaits;   // by script name
    int32_t iGoalsCompleted = 0;

    void Note(std::string call) { calls.push_back(std::move(call)); }
    void Hold(std::string what, cIEScript* pScript)
    {
        Note(std::move(what));
        pScript->AddWait();
        ++heldWaits[pScript->GetName()];
    }
    void ReleaseHeld()
    {
        for (cIEScript* p : GetEntityRegistry().GetWorld()->GetScripts())
            for (int32_t& n = heldWaits[p->GetName()]; n > 0; --n)
                p->ReleaseWait();
    }
    static std::string B(bool b) { return b ? "1" : "0"; }
    static std::string I(int32_t i) { return std::to_string(i); }

    // The game's questions.
    bool IsCompanySelected(int32_t i) override
    {
        Note("IsCompanySelected(" + I(i) + ")");
        return selected.count(i) != 0;
    }
    bool IsCompanyAlive(int32_t i) override
    {
        Note("IsCompanyAlive(" + I(i) + ")");
        return dead.count(i) == 0;
    }
    bool IsCompanyLeaderAlive(int32_t i) override
    {
        Note("IsCompanyLeaderAlive(" + I(i) + ")");
        return deadLeaders.count(i) == 0;
    }
    bool IsCompanyMoving(int32_t i) override { return moving.count(i) != 0; }
    bool IsCompanyNear(int32_t i, const cTilePos* p, int32_t r) override
    {
        Note("IsCompanyNear(" + I(i) + "," + TileText(p) + "," + I(r) + ")");
        return nearCompanies.count(i) != 0;
    }
    bool IsCompanyAttackingCompany(int32_t i, int32_t j) override { return attacking.count({i, j}) != 0; }
    float GetTargetHealthAtTile(const cTilePos* p) override
    {
        Note("GetTargetHealthAtTile(" + TileText(p) + ")");
        return fTowerHealth;
    }
    cTilePos* GetCompanyPosition(cTilePos* pOut, int32_t i) override
    {
        *pOut = positions.count(i) ? positions[i] : cTilePos{0, 0};
        return pOut;
    }
    // Every company entered the field 20 tiles east of its tile number.
    cTilePos* GetCompanyEntryPosition(cTilePos* pOut, int32_t i) override
    {
        *pOut = cTilePos{100 + 2 * i, 150};
        return pOut;
    }
    const char* GetCompanyButtonName(int32_t i) override
    {
        static const char* const kNames[] = {"bli_company0", "bli_company1", "bli_company2", "bli_company3",
                                             "bli_company4", "bli_company5"};
        return i >= 0 && i < 6 ? kNames[i] : "";
    }
    float GetCameraDistance() override { return 355.0f; }
    float GetCameraYaw() override { return 0.5f; }
    float GetCameraPitch() override { return -0.25f; }

    // The waiting operations.
    void ShowOneButtonDialog(const char* pKey, const char* pButton, const char* pCallback, cIEScript* p) override
    {
        Hold(std::string("ShowOneButtonDialog(") + pKey + "," + pButton + "," + (pCallback ? pCallback : "null") + ")",
             p);
    }
    void PlayNarrationAndWait(const char* pFile, int32_t iLoops, cIEScript* p) override
    {
        Hold(std::string("PlayNarrationAndWait(") + pFile + "," + I(iLoops) + ")", p);
    }
    void PanCameraToTile(const cTilePos* pTile, float, cIEScript* p) override
    {
        Hold("PanCameraToTile(" + TileText(pTile) + ")", p);
    }
    void ZoomCameraTo(float f, float, cIEScript* p) override { Hold("ZoomCameraTo(" + I(int32_t(f)) + ")", p); }
    void RotateCameraTo(float, float, bool, cIEScript* p) override { Hold("RotateCameraTo", p); }
    void TiltCameraTo(float, float, cIEScript* p) override { Hold("TiltCameraTo", p); }
    void WaitOnDialogItemLeftClick(const char* pItem, cIEScript* p) override
    {
        Hold(std::string("WaitOnDialogItemLeftClick(") + pItem + ")", p);
    }

    // The orders and the screen: noted, and kept from the game.
#define NOTE_TEXT(Op) \
    void Op(const char* p) override { Note(std::string(#Op "(") + (p ? p : "null") + ")"); }
#define NOTE_FLAG(Type, Op) \
    Type Op(bool b) override { Note(std::string(#Op "(") + B(b) + ")"); return Type(); }
#define NOTE_NONE(Op) \
    void Op() override { Note(#Op); }
#define NOTE_COMPANY_FLAG(Type, Op) \
    Type Op(int32_t i, bool b) override { Note(std::string(#Op "(") + I(i) + "," + B(b) + ")"); return Type(); }
    NOTE_TEXT(DebugPrint)
    NOTE_TEXT(DisableDialogItem)
    NOTE_TEXT(EnableDialogItem)
    NOTE_TEXT(ShowNoButtonDialog)
    NOTE_TEXT(ClearDialogItemCallback)
    NOTE_FLAG(void, EnableCameraControl)
    NOTE_FLAG(void, SetBattleInterfaceScripted)
    NOTE_FLAG(bool, EnableTroopMovement)
    NOTE_FLAG(bool, EnableMiniMapMovement)
    NOTE_FLAG(bool, EnableFacing)
    NOTE_FLAG(void, EnableCompanySelection)
    NOTE_FLAG(void, EnableCompanyDeselection)
    NOTE_FLAG(void, EnableBattleAI)
    NOTE_FLAG(void, EnableCompanyIdleOrders)
    NOTE_FLAG(void, SetTutorialDialogOnLeft)
    NOTE_FLAG(bool, EnableKeyboard)
    NOTE_NONE(CloseNoButtonDialog)
    NOTE_NONE(StopAllHighlights)
    NOTE_NONE(StopBlinkingUnits)
    NOTE_NONE(DeselectAllCompanies)
    NOTE_COMPANY_FLAG(void, HighlightCompany)
    NOTE_COMPANY_FLAG(void, HighlightCompanyLeader)
    NOTE_COMPANY_FLAG(void, SetCompanyException)
    NOTE_COMPANY_FLAG(int32_t, BlinkCompany)
    NOTE_COMPANY_FLAG(int32_t, BlinkCompanyLeader)
#undef NOTE_TEXT
#undef NOTE_FLAG
#undef NOTE_NONE
#undef NOTE_COMPANY_FLAG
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
    void HaltCompany(int32_t i) override { Note("HaltCompany(" + I(i) + ")"); }
    int32_t MoveCompanyTo(int32_t i, const cTilePos* p, int32_t iFacing) override
    {
        Note("MoveCompanyTo(" + I(i) + "," + TileText(p) + "," + I(iFacing) + ")");
        return 1;
    }
    void OrderCompanyAttackTile(int32_t i, const cTilePos* p) override
    {
        Note("OrderCompanyAttackTile(" + I(i) + "," + TileText(p) + ")");
    }
    int32_t ShowTileMarker(const cTilePos* p, bool bMapDrawn, void* pData) override
    {
        const uint32_t uData = uint32_t(reinterpret_cast<uintptr_t>(pData));
        float f = 0.0f;
        std::memcpy(&f, &uData, sizeof f);
        Note("ShowTileMarker(" + TileText(p) + "," + B(bMapDrawn) + "," + std::to_string(f).substr(0, 5) + ")");
        return 1;
    }
    void ClearTileMarkers() override { Note("ClearTileMarkers"); }
    void SetDebugLevel(int32_t i) override { Note("SetDebugLevel(" + I(i) + ")"); }
    void SetCameraPitch(float) override { Note("SetCameraPitch"); }
    void SetCameraYaw(float) override { Note("SetCameraYaw"); }
    void SetCameraDistance(float) override { Note("SetCameraDistance"); }
    void CenterCameraOnTile(const cTilePos* p) override { Note("CenterCameraOnTile(" + TileText(p) + ")"); }
    void CompleteScriptGoal() override
    {
        Note("CompleteScriptGoal");
        ++iGoalsCompleted;
    }
};

class BattleLesson3Test : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        SetScriptInterface(&m_Game);
        WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"BattleLesson3At81.iel");
    }
    void TearDown() override
    {
        UnloadTriggerLibrary();
        LibraryTest::TearDown();
    }
    void Start() { ASSERT_TRUE(LoadTriggerLibrary(kTestLesson)); }
    cHotInt* Variable(const char* pName) { return *static_cast<cHotInt**>(GetTriggerFunction(pName)); }
    int32_t Value(const char* pName) { return Variable(pName)->Get(); }
    int32_t TP() { return Value("g_pTutorialPhase"); }
    int32_t PF() { return Value("g_pPhaseFinished"); }
    bool Lassoed() { return *static_cast<bool*>(GetTriggerFunction("StoppedBlinkingSiegeIfTheyLasso")); }
    bool Click(const char* pCallback, int32_t x, int32_t y, bool bLeft)
    {
        return reinterpret_cast<bool (*)(int32_t, int32_t, bool)>(GetTriggerFunction(pCallback))(x, y, bLeft);
    }
    bool Event(const char* pCallback, int32_t iEvent)
    {
        return reinterpret_cast<bool (*)(int32_t)>(GetTriggerFunction(pCallback))(iEvent);
    }
    // Puts the lesson at the end of a phase: the player is expected to act.
    void At(int32_t iPhase)
    {
        World().DeleteAllScripts();
        Variable("g_pTutorialPhase")->Set(iPhase);
        Variable("g_pPhaseFinished")->Set(1);
    }
    // Quarter-second world ticks, the held waits let go after each; the
    // names of the scripts made in each tick are noted.
    void Play(int32_t iTicks = 1)
    {
        for (int32_t i = 0; i < iTicks; ++i)
        {
            std::vector<const cIEScript*> before(World().GetScripts().begin(), World().GetScripts().end());
            m_Registry.Tick(0.25f);
            for (const cIEScript* p : World().GetScripts())
                if (std::find(before.begin(), before.end(), p) == before.end())
                    m_Started.push_back(p->GetName());
            m_Game.ReleaseHeld();
        }
    }
    // Plays until no script runs and the phase has finished; false after many ticks.
    bool PlayUntilFinished(int32_t iPhase)
    {
        for (int32_t i = 0; i < 400; ++i)
        {
            if (TP() == iPhase && PF() == 1 && World().GetScripts().empty())
                return true;
            Play();
        }
        return false;
    }
    // The scripts of that name that Play saw started.
    size_t Starts(const char* pPhase) const
    {
        return size_t(std::count(m_Started.begin(), m_Started.end(), std::string(pPhase)));
    }
    std::vector<uint8_t> LibrarySave()
    {
        cByteWriter out;
        reinterpret_cast<void (*)(cByteWriter*)>(GetTriggerFunction("save"))(&out);
        return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
    }
    std::vector<uint8_t> SaveGame()
    {
        cByteWriter out;
        EXPECT_TRUE(m_Game.Save(out));
        return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
    }
    void Reload(const std::vector<uint8_t>& saved)
    {
        UnloadTriggerLibrary();
        cByteReader in(saved.data(), saved.size());
        ASSERT_TRUE(m_Game.Load(in));
        EXPECT_EQ(in.Remaining(), 0u);
        m_Game.RestoreAfterLoad();
        ASSERT_TRUE(IsTriggerLibraryLoaded());
    }
    size_t Count(const std::string& call, size_t uFrom = 0) const
    {
        return size_t(std::count(m_Game.calls.begin() + long(uFrom), m_Game.calls.end(), call));
    }

    cSiegeInterface m_Game;
    std::vector<std::string> m_Started;
};
}  // namespace

// The game answers 81 only: the staged library is refused before Attach, with
// the loader's message, and nothing of it is left.
TEST_F(BattleLesson3Test, TheGameRefusesTheStagedLessonBeforeAttach)
{
    cFileSystem::SetInstallFolder(GAME_BINARY_DIR "/stage");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadTriggerLibrary(kStagedLesson));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("MessageBox [ Error] IEScript load Failure, Scenarios\\IEScripts\\BattleLesson3.iel was "
                       "compiled with cScriptInterface version 78d, exe was compiled with version 81d."),
              std::string::npos)
        << log;
    EXPECT_EQ(GetTriggerLibraryHandle(), nullptr);
    EXPECT_FALSE(IsTriggerLibraryLoaded()) << "autosaves go on";
    EXPECT_TRUE(Engine().GetAllRules().empty());
    EXPECT_TRUE(World().GetScripts().empty());
    EXPECT_TRUE(m_Game.calls.empty()) << "Attach never ran";
    m_Registry.Tick(0.25f);
    EXPECT_TRUE(World().GetScripts().empty());
}

TEST_F(BattleLesson3Test, AttachSetsTheLessonUpWithItsNineteenRules)
{
    m_Game.fTowerHealth = 123.75f;
    Start();
    EXPECT_EQ(m_Game.calls,
              (std::vector<std::string>{"SetDebugLevel(0)", "DebugPrint(initialization started)", "EnableKeyboard(0)",
                                        "GetTargetHealthAtTile(121,141)", "SetCameraPitch", "SetCameraYaw",
                                        "SetCameraDistance", "CenterCameraOnTile(132,129)"}));
    const struct
    {
        const char* pGlobal;
        int32_t iValue;
    } initial[] = {{"g_pTutorialPhase", 0},  {"g_pPhaseFinished", 1}, {"g_pClickOnEnemy", 0},
                   {"g_pClickOnEnemy2", 0},  {"g_pTowerHitPoints", 123}, {"g_pTowerHitCount", 0},
                   {"g_pClickOnCastle", 0},  {"g_pClickOnCastle2", 0}, {"g_pClickOnTower", 0},
                   {"g_pCatapultSelect", 0}};
    for (const auto& v : initial)
        EXPECT_EQ(Value(v.pGlobal), v.iValue) << v.pGlobal;
    EXPECT_FALSE(Lassoed());
    EXPECT_EQ(Call("GetSIVersion"), 81) << "the test's build";

    const std::vector<std::string> kPhase = {"ALWAYS_EVALUATE", "PhaseFinished", "TutorialPhase"};
    auto With = [](const char* pVariable) {
        return std::vector<std::string>{"ALWAYS_EVALUATE", pVariable, "PhaseFinished", "TutorialPhase"};
    };
    const struct
    {
        const char* pName;
        std::vector<std::string> dependencies;
    } rules[] = {{"Intro", kPhase},
                 {"SelHCavalry", kPhase},
                 {"ArmiesConverge", With("ClickOnEnemy2")},
                 {"Cavalry", kPhase},
                 {"CavalrySettling", kPhase},
                 {"Charge", With("ClickOnEnemy")},
                 {"SiegeWeapons", kPhase},
                 {"OnToCatapult", kPhase},
                 {"FireCatapult", With("CatapultSelect")},
                 {"DismissDialog", With("ClickOnTower")},
                 {"TowerHasBeenHit", {"ALWAYS_EVALUATE", "TowerHitPoints", "TutorialPhase"}},
                 {"AnonymousRule1", {"PhaseFinished", "TowerHitCount", "TutorialPhase"}},
                 {"ClickFlail", kPhase},
                 {"SiegeTower", With("ClickOnCastle")},
                 {"StopBlinkingSiegeIfTheyLasso", kPhase},
                 {"ResumeAction", With("ClickOnCastle2")},
                 {"StormCastle", kPhase},
                 {"WinTutorial", kPhase},
                 {"FailTutorial", {"ALWAYS_EVALUATE"}}};
    const std::vector<cIERule*>& all = Engine().GetAllRules();
    ASSERT_EQ(all.size(), std::size(rules));
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_STREQ(all[i]->GetName(), rules[i].pName);
        std::vector<std::string> names;
        for (const cHotType* p : all[i]->GetSubscriptions())
            names.push_back(p->GetName());
        EXPECT_EQ(names, rules[i].dependencies) << rules[i].pName;
    }

    // On the first tick only Intro starts; the failure rule asks the game
    // about company 0 (alive, so no further).
    m_Game.calls.clear();
    Play();
    EXPECT_EQ(m_Started, std::vector<std::string>{"Script_Intro"});
    EXPECT_EQ(Count("IsCompanyAlive(0)"), 1u);
    EXPECT_EQ(Count("IsCompanyAlive(1)"), 0u);
    EXPECT_EQ(TP(), 1);
    EXPECT_EQ(PF(), 0);
}

TEST_F(BattleLesson3Test, EveryPhaseExportBuildsItsScriptWithItsSteps)
{
    Start();
    const struct
    {
        const char* pPhase;
        size_t uSteps;
    } phases[] = {{"Script_Intro", 4},
                  {"Script_HCavalrySelected", 5},
                  {"Script_ArmiesConverge", 2},
                  {"Script_Cavalry", 3},
                  {"Script_AfterCavalrySettled", 4},
                  {"Script_Charge", 1},
                  {"Script_SiegeWeapons", 17},
                  {"Script_OnToCatapult", 2},
                  {"Script_FireCatapult", 3},
                  {"Script_DismissDialog", 1},
                  {"Script_TowerHasBeenHit", 1},
                  {"Script_TowerHasBeenHitTwice", 4},
                  {"Script_FlailClicked", 1},
                  {"Script_SiegeTower", 4},
                  {"Script_StopBlinkingSiegeIfTheyLasso", 1},
                  {"Script_ResumeAction", 1},
                  {"Script_StormCastle", 3},
                  {"Script_WinTutorial", 5},
                  {"Script_FailTutorial", 3}};
    for (const auto& phase : phases)
    {
        auto pBuild = reinterpret_cast<void (*)()>(GetTriggerFunction(phase.pPhase));
        ASSERT_NE(pBuild, nullptr) << phase.pPhase;
        pBuild();
        cIEScript* pScript = World().FindScript(phase.pPhase);
        ASSERT_NE(pScript, nullptr) << phase.pPhase;
        EXPECT_EQ(pScript->GetStepCount(), phase.uSteps) << phase.pPhase;
        EXPECT_EQ(pScript->GetStepIndex(), 0) << phase.pPhase;
        World().DeleteAllScripts();
    }
}

// The lesson from its start to its end, each row what the player or the
// battle does and the phase that then finishes; every phase starts once.
TEST_F(BattleLesson3Test, TheLessonRunsThroughEveryPhaseOnce)
{
    m_Game.positions[8] = {118, 150};
    Start();
    cSiegeInterface& g = m_Game;
    // Company 8 entered at (116, 150); the castle lies at (135, 127), the
    // tower is right-clicked around (125, 137).
    const struct
    {
        const char* pWhat;
        std::function<void()> act;
        int32_t iPhase;
    } rows[] = {
        {"the lesson starts", [] {}, 1},
        {"the cavalry is selected", [&] { g.selected = {3}; }, 8192},
        {"the enemy is right-clicked", [&] { EXPECT_FALSE(Click("DoRightClickCount2", 115, 151, false)); }, 2},
        {"the cavalry comes near", [&] { g.nearCompanies = {3}; g.moving = {3}; }, 3},
        {"the cavalry stands", [&] { g.moving.clear(); }, 4},
        {"the enemy is right-clicked again", [&] { EXPECT_FALSE(Click("DoRightClickCount", 116, 150, false)); }, 5},
        {"the macemen fall", [&] { g.dead = {8}; }, 6},
        {"company 2 attacks the siege tower", [&] { g.selected = {2}; g.attacking = {{2, 5}}; }, 7},
        {"the catapult is selected", [&] { g.selected = {4}; }, 8},
        {"the tower is right-clicked", [&] { EXPECT_FALSE(Click("DoRightClickOnTower", 125, 137, false)); }, 9},
        {"the tower is hit twice",
         [&] {
             g.fTowerHealth = 400.0f;
             Play(3);
             g.fTowerHealth = 300.0f;
         },
         10},
        {"the flails are selected", [&] { g.selected = {1}; }, 666},
        {"the castle is right-clicked", [&] { EXPECT_FALSE(Click("DoRightClickOnCastle", 130, 130, false)); }, 11},
        {"the siege tower is selected and sent",
         [&] {
             g.selected = {5};
             EXPECT_TRUE(PlayUntilFinished(11));
             Play(2);
             EXPECT_FALSE(Click("DoRightClickOnCastle2", 140, 120, false));
         },
         12},
        {"company 6 falls", [&] { g.dead = {8, 6}; }, 13},
        {"the leaders fall", [&] { g.deadLeaders = {6, 7, 8}; }, 14},
    };
    for (const auto& row : rows)
    {
        row.act();
        EXPECT_TRUE(PlayUntilFinished(row.iPhase)) << row.pWhat << ": phase " << TP() << ", finished " << PF();
        if (row.iPhase == 8192)
        {
            // The marker lies 3 tiles west and 2 north of company 8 as it
            // stood then; company 8 moving on leaves it there.
            EXPECT_EQ(Count("ShowTileMarker(115,148,1,0.016)"), 1u);
            EXPECT_EQ(Count("ShowTileMarker(115,148,0,0.000)"), 1u);
            g.positions[8] = {60, 60};
        }
    }
    EXPECT_EQ(Count("ShowTileMarker(57,58,1,0.016)"), 0u);
    EXPECT_EQ(g.iGoalsCompleted, 1);
    for (const char* p : {"Script_Intro", "Script_HCavalrySelected", "Script_ArmiesConverge", "Script_Cavalry",
                          "Script_AfterCavalrySettled", "Script_Charge", "Script_SiegeWeapons", "Script_OnToCatapult",
                          "Script_FireCatapult", "Script_DismissDialog", "Script_TowerHasBeenHitTwice",
                          "Script_FlailClicked", "Script_SiegeTower", "Script_StopBlinkingSiegeIfTheyLasso",
                          "Script_ResumeAction", "Script_StormCastle", "Script_WinTutorial"})
        EXPECT_EQ(Starts(p), 1u) << p;
    EXPECT_EQ(Starts("Script_TowerHasBeenHit"), 2u);
    EXPECT_EQ(Starts("Script_FailTutorial"), 0u);
    EXPECT_EQ(Count("OrderCompanyAttackTile(4,121,141)"), 1u);
    EXPECT_EQ(Count("PlayNarrationAndWait(Audio\\Narration and Tutorial Voice\\BLVOTTcastlefallen.mp3,1)"), 1u);
}

// Right clicks; a left click is never taken and changes nothing. Only the two
// callbacks that wait on the tower and on the castle for the siege tower take
// a click, every one that misses.
TEST_F(BattleLesson3Test, MapClicksSetTheirFlagsAndOnlyTheSiegeWaitsSwallowMisses)
{
    Start();
    const struct
    {
        const char* pCallback;
        int32_t x, y;
        bool bLeft;
        int32_t iSelected;
        bool bTaken;
        const char* pFlag;   // set to 1, or null for none
    } rows[] = {
        {"DoRightClickOnTower", 125, 137, false, 4, false, "g_pClickOnTower"},
        {"DoRightClickOnTower", 131, 137, false, 4, false, "g_pClickOnTower"},   // 6 tiles off
        {"DoRightClickOnTower", 132, 137, false, 4, true, nullptr},
        {"DoRightClickOnTower", 121, 141, false, 3, true, nullptr},   // the wrong company
        {"DoRightClickOnTower", 125, 137, true, 4, false, nullptr},
        {"DoRightClickOnCastle2", 135, 127, false, 5, false, "g_pClickOnCastle2"},
        {"DoRightClickOnCastle2", 135, 144, false, 5, false, "g_pClickOnCastle2"},   // 17 tiles off
        {"DoRightClickOnCastle2", 135, 145, false, 5, true, nullptr},
        {"DoRightClickOnCastle2", 135, 127, false, 1, true, nullptr},
        {"DoRightClickOnCastle2", 135, 127, true, 5, false, nullptr},
        {"DoRightClickOnCastle", 135, 127, false, 1, false, "g_pClickOnCastle"},
        {"DoRightClickOnCastle", 135, 127, false, 5, false, nullptr},
        {"DoRightClickOnCastle", 10, 10, false, 1, false, nullptr},
        {"DoRightClickCount", 116, 150, false, -1, false, "g_pClickOnEnemy"},
        {"DoRightClickCount", 123, 150, false, -1, false, nullptr},
        {"DoRightClickCount", 116, 150, true, -1, false, nullptr},
        {"DoRightClickCount2", 116, 150, false, 3, false, "g_pClickOnEnemy2"},
        {"DoRightClickCount2", 116, 150, false, 2, false, nullptr},
        {"DoRightClickCount2", 116, 150, true, 3, false, nullptr},
        {"DoRightClickOutputParcelCoords", 7, 9, false, 4, false, nullptr},
    };
    const char* const kFlags[] = {"g_pClickOnTower", "g_pClickOnCastle2", "g_pClickOnCastle", "g_pClickOnEnemy",
                                  "g_pClickOnEnemy2"};
    for (const auto& row : rows)
    {
        for (const char* p : kFlags)
            Variable(p)->Set(0);
        m_Game.selected = {row.iSelected};
        const std::string what = std::string(row.pCallback) + "(" + std::to_string(row.x) + "," +
                                 std::to_string(row.y) + (row.bLeft ? ",left)" : ",right)");
        EXPECT_EQ(Click(row.pCallback, row.x, row.y, row.bLeft), row.bTaken) << what;
        for (const char* p : kFlags)
            EXPECT_EQ(Value(p), row.pFlag && std::strcmp(row.pFlag, p) == 0 ? 1 : 0) << what << " " << p;
    }
    EXPECT_EQ(m_Game.calls.back(), "DebugPrint(TilePos(7, 9), zoom=355.00, yaw=0.50, pitch=-0.25)");

    // The siege buttons' callbacks act on the left button's release only.
    const struct
    {
        const char* pCallback;
        int32_t iEvent;
        std::vector<std::string> calls;
    } events[] = {{"OpenUpCatapult", 7, {"StopAllHighlights", "HighlightDialogButton(bli_company0)"}},
                  {"OpenUpCatapult", 9, {}},
                  {"OpenUpSiegeTower", 7, {"StopAllHighlights", "HighlightDialogButton(bli_company1)"}},
                  {"OpenUpSiegeTower", 13, {}}};
    for (const auto& e : events)
    {
        m_Game.calls.clear();
        EXPECT_FALSE(Event(e.pCallback, e.iEvent)) << e.pCallback;
        EXPECT_EQ(m_Game.calls, e.calls) << e.pCallback << " " << e.iEvent;
    }
}

TEST_F(BattleLesson3Test, FireCatapultStartsOnceHoweverOftenTheCatapultIsSelected)
{
    Start();
    At(7);
    m_Game.selected = {4};
    Play(2);
    EXPECT_EQ(Starts("Script_FireCatapult"), 1u);
    EXPECT_EQ(Value("g_pCatapultSelect"), 1);
    ASSERT_TRUE(PlayUntilFinished(8));
    // Back in phase 7 with the catapult still selected: it does not start again.
    At(7);
    Play(8);
    EXPECT_EQ(Starts("Script_FireCatapult"), 1u);
    EXPECT_EQ(TP(), 7);
}

// The lasso phase runs once in a game: its flag is saved with the variables
// (ten int32 and the flag's byte) and stops it after a load as well.
TEST_F(BattleLesson3Test, TheLassoRunsOncePerGameAndItsFlagIsSaved)
{
    Start();
    At(11);
    m_Game.selected = {5};
    Play(6);
    EXPECT_EQ(Starts("Script_StopBlinkingSiegeIfTheyLasso"), 1u);
    EXPECT_TRUE(Lassoed());
    const char* const kVariables[] = {"g_pTutorialPhase",  "g_pPhaseFinished", "g_pClickOnEnemy", "g_pClickOnEnemy2",
                                      "g_pTowerHitPoints", "g_pTowerHitCount", "g_pClickOnCastle", "g_pClickOnCastle2",
                                      "g_pClickOnTower",   "g_pCatapultSelect"};
    // Values that no phase's rule acts on: phase 11 with nothing clicked.
    const int32_t kValues[] = {11, 1, 1, 1, 377, 2, 1, 0, 1, 1};
    for (size_t i = 0; i < std::size(kVariables); ++i)
        Variable(kVariables[i])->Set(kValues[i]);
    const std::vector<uint8_t> block = LibrarySave();
    ASSERT_EQ(block.size(), 10u * 4u + 1u);
    EXPECT_EQ(block.back(), 1);
    int32_t iHitPoints = 0;
    std::memcpy(&iHitPoints, block.data() + 4 * 4, 4);
    EXPECT_EQ(iHitPoints, 377) << "the fifth int32";

    const std::vector<uint8_t> saved = SaveGame();
    Reload(saved);
    EXPECT_TRUE(Lassoed());
    for (size_t i = 0; i < std::size(kVariables); ++i)
        EXPECT_EQ(Value(kVariables[i]), kValues[i]) << kVariables[i];
    m_Started.clear();
    Play(6);
    EXPECT_EQ(Starts("Script_StopBlinkingSiegeIfTheyLasso"), 0u);
    EXPECT_EQ(SaveGame(), saved);
}

// Companies 0 to 3 lost: the failure ending starts once, in any phase, and
// not while one of them lives.
TEST_F(BattleLesson3Test, LosingTheFourCompaniesEndsTheLessonOnce)
{
    const struct
    {
        int32_t iPhase;
        std::set<int32_t> dead;
        size_t uStarts;
    } rows[] = {{5, {0, 1, 2, 3}, 1}, {12, {0, 1, 2, 3}, 1}, {12, {0, 1, 3}, 0}, {1, {1, 2, 3}, 0}};
    for (const auto& row : rows)
    {
        Start();
        At(row.iPhase);
        m_Game.dead = row.dead;
        m_Game.iGoalsCompleted = 0;
        m_Started.clear();
        Play(40);
        EXPECT_EQ(Starts("Script_FailTutorial"), row.uStarts) << "phase " << row.iPhase;
        EXPECT_EQ(m_Game.iGoalsCompleted, int32_t(row.uStarts)) << "phase " << row.iPhase;
        if (row.uStarts)
        {
            EXPECT_EQ(TP(), 14);
            EXPECT_EQ(Count("PlayNarrationAndWait(Audio\\ScriptTutorial20.mp3,1)"), 1u);
        }
        UnloadTriggerLibrary();
        World().DeleteAllScripts();
        m_Game.calls.clear();
    }
}

// Each change of the tower's whole health in phase 9 counts one hit; a
// health with a fraction is not counted again on every tick; the second hit
// starts TowerHasBeenHitTwice.
TEST_F(BattleLesson3Test, TheTowerCountsEachChangeOfItsHealthOnce)
{
    m_Game.fTowerHealth = 500.0f;
    Start();
    At(9);
    const struct
    {
        float fHealth;
        int32_t iCount;
        int32_t iStored;
    } rows[] = {{500.0f, 0, 500}, {499.5f, 1, 499}, {499.25f, 1, 499}, {480.75f, 2, 480}};
    for (const auto& row : rows)
    {
        m_Game.fTowerHealth = row.fHealth;
        Play(6);
        EXPECT_EQ(Value("g_pTowerHitCount"), row.iCount) << row.fHealth;
        EXPECT_EQ(Value("g_pTowerHitPoints"), row.iStored) << row.fHealth;
    }
    EXPECT_EQ(Starts("Script_TowerHasBeenHit"), 2u);
    EXPECT_EQ(Starts("Script_TowerHasBeenHitTwice"), 1u);
    EXPECT_EQ(TP(), 10);
}

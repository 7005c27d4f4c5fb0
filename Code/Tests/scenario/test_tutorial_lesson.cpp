// The first battle tutorial's library (Tutorial.iel), built for the older
// interface order, on the recording interface: the world is the game's
// runtime, the battle's answers are the test's. Company 0 stands at (62, 72),
// company 1 at (58, 66), the enemy's company 2 at (98, 52) until the test
// moves them; every leader lives until the test lets him fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "scenario/LibraryFixture.h"
#include "scenario/RecordingInterface78.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cHotType.h"
#include "scenario/cIEScript.h"
#include "scenario/cTriggerLibrary.h"

using namespace scripttest;

namespace
{
// The variables in creation order, which is also the order of the save.
const char* const kTutorialVariables[] = {"TutorialPhase", "DonePhase",       "FlareClick",   "MissionFinished",
                                  "RightClickCount", "FacingCheck",   "EnemyClickCount", "ClickedOnEnemy",
                                  "GiveWarning",   "NewRightClick",   "FacingOrderGiven"};

cTilePos ParseTile(const std::string& s)
{
    cTilePos t;
    std::sscanf(s.c_str(), "(%d, %d)", &t.x, &t.y);
    return t;
}
bool Within(cTilePos a, cTilePos b, int32_t r)
{
    const int64_t dx = a.x - b.x, dy = a.y - b.y;
    return int64_t(r) * r >= dx * dx + dy * dy;
}

class TutorialLesson : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rec.Load(cRecordingInterface78::StagedLibrary("Tutorial.iel")));
        rec.Answer("GetCompanyButtonName", [](const sRecordedCall& c)
                   { return sRecordedAnswer::Text("bli_company_" + std::to_string(c.Int(0))); });
        rec.Answer("IsWithinRadius", [](const sRecordedCall& c)
                   { return sRecordedAnswer(Within(ParseTile(c.args[0]), ParseTile(c.args[1]), c.Int(2))); });
        rec.Answer("GetCompanyEntryPosition", [this](const sRecordedCall& c)
                   { return sRecordedAnswer::Tile(entry[c.Int(0)].x, entry[c.Int(0)].y); });
        rec.Answer("GetCompanyPosition", [this](const sRecordedCall& c)
                   { return sRecordedAnswer::Tile(at[c.Int(0)].x, at[c.Int(0)].y); });
        rec.Answer("IsCompanyNear", [this](const sRecordedCall& c)
                   { return sRecordedAnswer(Within(at[c.Int(0)], ParseTile(c.args[1]), c.Int(2))); });
        rec.Answer("IsCompanySelected", [this](const sRecordedCall& c)
                   { return sRecordedAnswer(selected.count(c.Int(0)) != 0); });
        rec.Answer("IsCompanyLeaderAlive", [this](const sRecordedCall& c)
                   { return sRecordedAnswer(fallen.count(c.Int(0)) == 0); });
        rec.Answer("GetRightDragFlag", [this](const sRecordedCall&) { return sRecordedAnswer(bDrag); });
        rec.Answer("GetCameraDistance", 180.0);
        rec.Answer("GetCameraYaw", 0.5);
        rec.Answer("GetCameraPitch", -0.75);
        rec.Attach();
    }

    int32_t V(const char* pName) const { return rec.Variable(pName); }
    bool Running(const char* pScript) const
    {
        const std::vector<std::string> s = rec.Scripts();
        return std::find(s.begin(), s.end(), pScript) != s.end();
    }
    // A map click as the game hands it on: to the callback the library
    // installed, or, after a load, the one the saved game had installed.
    bool Click(int32_t x, int32_t y, bool bLeft)
    {
        if (rec.Count("SetMapClickCallback", uLoadMark))
            return rec.MapClick(x, y, bLeft);
        auto p = reinterpret_cast<bool (*)(int32_t, int32_t, bool)>(rec.Export(restoredCallback.c_str()));
        return p && p(x, y, bLeft);
    }
    // World ticks, the player answering every dialog and button wait at once,
    // until the phase's script has ended with DonePhase set (Combat leaves it
    // 0: there the phase number alone); false after a minute of play.
    bool PlayTo(int32_t iPhase)
    {
        for (int32_t i = 0; i < 900; ++i)
        {
            if (V("TutorialPhase") == iPhase && (V("DonePhase") == 1 || iPhase == 7) && ScriptsDone())
                return true;
            rec.Tick();
            rec.ReleaseHeld();
        }
        return false;
    }
    bool ScriptsDone() const
    {
        for (const std::string& s : rec.Scripts())
            if (s != "Script_StrikeOne" && s != "Script_StrikeTwo" && s != "Script_BitchEmOut")
                return false;
        return true;
    }
    // The player's part of the lesson: each phase played to its end, then
    // what the player does there; up to the end of the phase given.
    void Lesson(int32_t iUpTo, bool bSaveAndLoadEachPhase = false)
    {
        const struct
        {
            int32_t iPhase;
            void (*pAct)(TutorialLesson&);
        } phases[] = {
            {1, [](TutorialLesson& t)   // the flare clicked, company 1 gets there
             {
                 EXPECT_FALSE(t.Click(64, 62, false));
                 t.rec.Tick();
                 t.at[1] = {64, 63};
             }},
            {2, [](TutorialLesson& t)   // the facing order at the marker
             {
                 t.bDrag = true;
                 EXPECT_FALSE(t.Click(75, 66, false));
                 t.bDrag = false;
             }},
            {4, [](TutorialLesson& t) { t.selected = {0, 1}; }},
            {5, [](TutorialLesson& t) { t.at[0] = {90, 58}; }},   // 10 tiles from the enemy
            {6, [](TutorialLesson& t) { EXPECT_FALSE(t.Click(97, 53, false)); }},
            {7, nullptr},
        };
        for (const auto& p : phases)
        {
            ASSERT_TRUE(PlayTo(p.iPhase)) << "phase " << p.iPhase << " at " << V("TutorialPhase");
            if (bSaveAndLoadEachPhase)
                SaveAndLoad();
            if (p.iPhase == iUpTo || !p.pAct)
                return;
            p.pAct(*this);
        }
    }
    // Saved and loaded again; the game gives the loaded library the map
    // click callback the saved one had installed.
    void SaveAndLoad()
    {
        const std::string callback = InstalledCallback();
        const sRecordedGame saved = rec.SaveGame();
        ASSERT_TRUE(rec.LoadGame(saved));
        Restored(callback);
    }
    void Restored(const std::string& callback)
    {
        restoredCallback = callback;
        uLoadMark = rec.Mark();
    }
    std::string InstalledCallback() const
    {
        return rec.Count("SetMapClickCallback", uLoadMark) ? rec.MapClickCallback() : restoredCallback;
    }

    cRecordingInterface78 rec;
    std::map<int32_t, cTilePos> entry{{0, {62, 72}}, {1, {58, 66}}, {2, {98, 52}}};
    std::map<int32_t, cTilePos> at = entry;
    std::set<int32_t> selected;
    std::set<int32_t> fallen;
    bool bDrag = false;
    std::string restoredCallback;
    size_t uLoadMark = 0;
};
}  // namespace

TEST_F(TutorialLesson, AttachSetsTheLessonUpAndIntroStartsOnTheFirstTick)
{
    EXPECT_EQ(rec.Version(), 78);
    std::vector<std::string> creates;
    for (const char* p : kTutorialVariables)
        creates.push_back(std::string("CreateHotVariable(") + p + ", cHotInt)");
    std::vector<std::string> expected{"GetEntity(WORLD)", "CreateHotVariable(ALWAYS_EVALUATE, cDirtyInt)"};
    expected.insert(expected.end(), creates.begin(), creates.end());
    expected.insert(expected.end(), {"EnableKeyboard(false)", "SetCameraPitch(-0.78)", "CenterCameraOnTile((60, 46))"});
    EXPECT_EQ(rec.CallTextsWithout({"RegisterScriptBuilder"}), expected);
    for (const char* p : kTutorialVariables)
        EXPECT_EQ(V(p), std::string(p) == "DonePhase" ? 1 : 0) << p;

    // Only Intro's rule holds on the first tick, and step 1 runs in it.
    const size_t uMark = rec.Mark();
    rec.Tick();
    EXPECT_EQ(rec.Scripts(), std::vector<std::string>{"Script_Intro"});
    EXPECT_EQ(V("TutorialPhase"), 1);
    EXPECT_EQ(V("DonePhase"), 0);
    const std::vector<std::string> step1 = rec.CallTextsWithout({"IsCompanyLeaderAlive"}, uMark);
    std::vector<std::string> bar;
    for (const std::string& s : step1)
        if (s.rfind("DisableDialogItem(", 0) == 0)
            bar.push_back(s.substr(18, s.size() - 19));
    EXPECT_EQ(bar, (std::vector<std::string>{"bli_toggle_siege", "bli_toggle_units", "bli_withdraw",
                                             "bli_lead_command", "bli_stop", "bli_hold", "bli_charge", "bli_attack",
                                             "bli_shoot", "bli_sort_type", "bli_sort_health", "bli_sort_morale",
                                             "bli_resource_level", "bli_help_button"}));
    EXPECT_EQ(step1.front(), "SetDebugLevel(0)");
    EXPECT_EQ(step1.back(), "Wait(2)");
    EXPECT_TRUE(rec.Called("HaltCompany(2)", uMark));
    EXPECT_TRUE(rec.Called("ShowOneButtonDialog(T_Autosave_Disabled, T_Continue, null)", uMark));
    rec.Tick(5);
    EXPECT_EQ(rec.Scripts(), std::vector<std::string>{"Script_Intro"}) << "the rule fired once";
    // The neutral callback reports a right click with the camera and passes
    // it on.
    const size_t uClick = rec.Mark();
    EXPECT_FALSE(rec.MapClick(3, 4, false));
    EXPECT_EQ(rec.CallTexts(uClick),
              (std::vector<std::string>{"GetCameraDistance", "GetCameraYaw", "GetCameraPitch",
                                        "DebugPrint(TilePos(3, 4), zoom=180.00, yaw=0.50, pitch=-0.75)"}));
}

TEST_F(TutorialLesson, EveryPhaseExportBuildsItsScriptWithItsSteps)
{
    const struct
    {
        const char* pPhase;
        size_t uSteps;
    } phases[] = {{"Script_Intro", 18},          {"Script_StrikeOne", 1},      {"Script_StrikeTwo", 3},
                  {"Script_BitchEmOut", 1},      {"Script_FlareClicked", 1},   {"Script_FacingOrders", 8},
                  {"Script_FacingOrderSet", 8},  {"Script_SelectBothCompanies", 3}, {"Script_ClickOnEnemies", 4},
                  {"Script_GiveClickWarning", 2}, {"Script_Combat", 1},        {"Script_EnemyKnightDies", 5},
                  {"Script_MyKnightsDie", 3}};
    for (const auto& phase : phases)
    {
        SCOPED_TRACE(phase.pPhase);
        EXPECT_TRUE(rec.Called(std::string("RegisterScriptBuilder(") + phase.pPhase + ")"));
        ASSERT_TRUE(rec.CallExport(phase.pPhase));
        cIEScript* pScript = GetEntityRegistry().GetWorld()->FindScript(phase.pPhase);
        ASSERT_NE(pScript, nullptr);
        EXPECT_EQ(pScript->GetStepCount(), phase.uSteps);
        GetEntityRegistry().GetWorld()->DeleteAllScripts();
    }
    for (const char* p : {"Script_WinTutorial", "Script_FailTutorial"})
        EXPECT_EQ(rec.Export(p), nullptr) << p;
    auto pDisable = reinterpret_cast<bool (*)()>(rec.Export("DisableMouse"));
    ASSERT_NE(pDisable, nullptr);
    EXPECT_TRUE(pDisable());
}

// No callback takes a left click or changes a variable for one, wherever it
// lands and whatever the drag flag says.
TEST_F(TutorialLesson, ALeftClickNeverChangesAVariable)
{
    int32_t iValue = 1;
    for (const char* p : kTutorialVariables)
        rec.HotInt(p)->Set(iValue++);
    const std::vector<uint8_t> before = rec.SaveBlock();
    const cTilePos tiles[] = {{64, 62}, {74, 65}, {98, 52}, {0, 0}};
    for (const char* pCallback : {"DoRightClickCount", "DoRightClickOnEnemy", "WatchForFacingOrder",
                                  "DoRightClickOutputParcelCoords"})
        for (const cTilePos& t : tiles)
            for (bool bDrag : {false, true})
            {
                auto p = reinterpret_cast<bool (*)(int32_t, int32_t, bool)>(rec.Export(pCallback));
                ASSERT_NE(p, nullptr) << pCallback;
                this->bDrag = bDrag;
                EXPECT_FALSE(p(t.x, t.y, true)) << pCallback << " at " << t.x << "," << t.y;
                EXPECT_EQ(rec.SaveBlock(), before) << pCallback << " at " << t.x << "," << t.y;
            }
}

// In phase 1 each right click is counted; one within 5 tiles of the flare
// also sets FlareClick, so FlareClicked and the strike phase of the count
// start on the same tick.
TEST_F(TutorialLesson, ARightClickNearTheFlareStartsFlareClickedWithAStrikePhase)
{
    Lesson(1);
    ASSERT_EQ(rec.MapClickCallback(), "DoRightClickCount");
    const sRecordedGame afterIntro = rec.SaveGame();
    const struct
    {
        int32_t iEarlierClicks;
        cTilePos tile;
        bool bFlare;
        const char* pStrike;
    } clicks[] = {
        {0, {64, 62}, true, "Script_StrikeOne"},  {0, {68, 65}, true, "Script_StrikeOne"},
        {0, {70, 62}, false, "Script_StrikeOne"}, {1, {64, 57}, true, "Script_StrikeTwo"},
        {2, {60, 60}, true, "Script_BitchEmOut"}, {5, {90, 90}, false, "Script_BitchEmOut"},
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(std::to_string(c.iEarlierClicks) + " earlier, at " + std::to_string(c.tile.x) + "," +
                     std::to_string(c.tile.y));
        ASSERT_TRUE(rec.LoadGame(afterIntro));
        Restored("DoRightClickCount");
        rec.HotInt("RightClickCount")->Set(c.iEarlierClicks);
        EXPECT_FALSE(Click(c.tile.x, c.tile.y, false)) << "the move order reaches the game";
        EXPECT_EQ(V("RightClickCount"), c.iEarlierClicks + 1);
        EXPECT_EQ(V("NewRightClick"), 1);
        EXPECT_EQ(V("FlareClick"), c.bFlare ? 1 : 0);
        const size_t uMark = rec.Mark();
        rec.Tick();
        std::vector<std::string> started{c.pStrike};
        if (c.bFlare)
            started.push_back("Script_FlareClicked");
        std::vector<std::string> running = rec.Scripts();
        std::sort(running.begin(), running.end());
        std::sort(started.begin(), started.end());
        EXPECT_EQ(running, started);
        EXPECT_EQ(V("NewRightClick"), 0) << "the strike phase takes the click";
        EXPECT_EQ(V("FlareClick"), 0);
        EXPECT_EQ(rec.Called("MoveCompanyTo(1, (64, 62), 3)", uMark), c.bFlare);
        rec.Tick(60);
        rec.ReleaseHeld();
        EXPECT_EQ(rec.Called("PlayNarrationAndWait(Audio\\Narration and Tutorial Voice\\BLVOTTrightclick.mp3, 1)",
                             uMark),
                  std::string(c.pStrike) == "Script_StrikeTwo")
            << "only the second click is told off";
    }
}

// While WatchForFacingOrder is installed only a right drag at the marker
// reaches the game; every other right click is taken from it.
TEST_F(TutorialLesson, WatchForFacingOrderSwallowsAllButADragAtTheMarker)
{
    Lesson(2);
    ASSERT_EQ(rec.MapClickCallback(), "WatchForFacingOrder");
    const struct
    {
        cTilePos tile;
        bool bDrag;
        bool bLeft;
        bool bTaken;
    } clicks[] = {
        {{74, 65}, true, false, false},  {{79, 65}, true, false, false},  {{71, 61}, true, false, false},
        {{74, 65}, false, false, true},  {{80, 65}, true, false, true},   {{64, 62}, true, false, true},
        {{20, 20}, false, false, true},  {{74, 65}, true, true, false},   {{74, 65}, false, true, false},
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(std::to_string(c.tile.x) + "," + std::to_string(c.tile.y) + (c.bDrag ? " drag" : "") +
                     (c.bLeft ? " left" : " right"));
        rec.HotInt("FacingOrderGiven")->Set(0);
        bDrag = c.bDrag;
        EXPECT_EQ(Click(c.tile.x, c.tile.y, c.bLeft), c.bTaken);
        EXPECT_EQ(V("FacingOrderGiven"), !c.bTaken && !c.bLeft ? 1 : 0);
    }
    // The order given, FacingOrderSet takes the callback away.
    rec.HotInt("FacingOrderGiven")->Set(1);
    ASSERT_TRUE(PlayTo(4));
    EXPECT_EQ(rec.MapClickCallback(), "");
}

// ClickOnEnemies starts when either company comes within 15 tiles of the
// enemy's entry tile, which is asked anew for each company's test.
TEST_F(TutorialLesson, ClickOnEnemiesStartsWhenEitherCompanyNearsTheEnemy)
{
    Lesson(5);
    const sRecordedGame bothSelected = rec.SaveGame();
    const struct
    {
        cTilePos at0, at1;
        bool bStarts;
        std::vector<std::string> asked;
    } cases[] = {
        {{90, 58}, {58, 66}, true, {"GetCompanyEntryPosition(2)", "IsCompanyNear(0, (98, 52), 15)"}},
        {{62, 72}, {98, 67}, true,
         {"GetCompanyEntryPosition(2)", "IsCompanyNear(0, (98, 52), 15)", "GetCompanyEntryPosition(2)",
          "IsCompanyNear(1, (98, 52), 15)"}},
        {{62, 72}, {98, 68}, false,
         {"GetCompanyEntryPosition(2)", "IsCompanyNear(0, (98, 52), 15)", "GetCompanyEntryPosition(2)",
          "IsCompanyNear(1, (98, 52), 15)"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.at0.x) + "," + std::to_string(c.at0.y) + " and " + std::to_string(c.at1.x) +
                     "," + std::to_string(c.at1.y));
        ASSERT_TRUE(rec.LoadGame(bothSelected));
        at[0] = c.at0;
        at[1] = c.at1;
        const size_t uMark = rec.Mark();
        rec.Tick();
        std::vector<std::string> asked;
        for (const std::string& call : rec.CallTexts(uMark))
        {
            if (call.rfind("SetDebugLevel", 0) == 0 || call.rfind("CloseNoButtonDialog", 0) == 0)
                break;   // the phase's step 1
            if (call.rfind("GetCompanyEntryPosition", 0) == 0 || call.rfind("IsCompanyNear", 0) == 0)
                asked.push_back(call);
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(Running("Script_ClickOnEnemies"), c.bStarts);
        EXPECT_EQ(V("TutorialPhase"), c.bStarts ? 6 : 5);
    }
}

// In phase 6 a miss raises GiveWarning; the warning starts only when it is
// exactly 1, and raises it past 1 itself, so it is heard once at most.
TEST_F(TutorialLesson, GiveClickWarningStartsOnlyAtOne)
{
    Lesson(6);
    ASSERT_EQ(rec.MapClickCallback(), "DoRightClickOnEnemy");
    const sRecordedGame atTheEnemy = rec.SaveGame();
    const struct
    {
        const char* pWhat;
        std::vector<cTilePos> clicks;   // a tick after each
        size_t uWarnings;
        int32_t iGiveWarning;
        bool bCombat;
    } cases[] = {
        {"one miss", {{80, 80}}, 1, 2, false},
        {"two misses", {{80, 80}, {10, 10}}, 1, 3, false},
        {"a hit", {{104, 52}}, 0, 0, true},
        {"a hit past the radius", {{107, 52}}, 1, 2, false},
        {"a miss, then a hit", {{80, 80}, {98, 52}}, 1, 2, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pWhat);
        ASSERT_TRUE(rec.LoadGame(atTheEnemy));
        Restored("DoRightClickOnEnemy");
        const size_t uMark = rec.Mark();
        for (const cTilePos& t : c.clicks)
        {
            EXPECT_FALSE(Click(t.x, t.y, false));
            for (int32_t i = 0; i < 60; ++i)
            {
                rec.Tick();
                rec.ReleaseHeld();
            }
        }
        size_t uWarnings = 0;
        for (const std::string& call : rec.CallTexts(uMark))
            uWarnings += call == "PlayNarrationAndWait(Audio\\Narration and Tutorial Voice\\"
                                 "BLVOTTrightclick2attack.mp3, 1)";
        EXPECT_EQ(uWarnings, c.uWarnings);
        EXPECT_EQ(V("GiveWarning"), c.iGiveWarning);
        EXPECT_EQ(V("TutorialPhase"), c.bCombat ? 7 : 6);
    }
}

// The ending rules ask after the leaders on every tick, but end the lesson
// only in the fight: the enemy's leader fallen wins it, both of the player's
// lose it.
TEST_F(TutorialLesson, TheLessonEndsOnlyInTheFight)
{
    const struct
    {
        int32_t iPhase;
        std::set<int32_t> fallen;
        const char* pEnding;   // null: the lesson goes on
    } cases[] = {
        {6, {0, 1}, nullptr},
        {6, {2}, nullptr},
        {7, {0}, nullptr},
        {7, {1}, nullptr},
        {7, {0, 1}, "Script_MyKnightsDie"},
        {7, {2}, "Script_EnemyKnightDies"},
    };
    Lesson(6);
    const sRecordedGame atTheEnemy = rec.SaveGame();
    EXPECT_GT(rec.Count("IsCompanyLeaderAlive"), 0u) << "asked from the start";
    for (const auto& c : cases)
    {
        SCOPED_TRACE("phase " + std::to_string(c.iPhase) + ", " + std::to_string(c.fallen.size()) + " fallen");
        ASSERT_TRUE(rec.LoadGame(atTheEnemy));
        Restored("DoRightClickOnEnemy");
        fallen.clear();
        if (c.iPhase == 7)
        {
            EXPECT_FALSE(Click(98, 52, false));
            ASSERT_TRUE(PlayTo(7));
            EXPECT_TRUE(rec.Called("EnableBattleAI(true)"));
        }
        fallen = c.fallen;
        const size_t uMark = rec.Mark();
        rec.Tick();
        EXPECT_EQ(rec.Scripts(), c.pEnding ? std::vector<std::string>{c.pEnding} : std::vector<std::string>{});
        for (int32_t i = 0; i < 300; ++i)
        {
            rec.Tick();
            rec.ReleaseHeld();
        }
        EXPECT_EQ(rec.Count("CompleteScriptGoal", uMark), c.pEnding ? 1u : 0u);
        EXPECT_EQ(V("TutorialPhase"), c.pEnding ? 8 : c.iPhase);
    }
}

// Eleven int32, the variables in creation order; ALWAYS_EVALUATE is not saved.
TEST_F(TutorialLesson, TheSaveIsElevenInt32)
{
    rec.HotInt("GiveWarning")->Set(3);
    rec.HotInt("FacingOrderGiven")->Set(-2);
    std::vector<uint8_t> block = rec.SaveBlock();
    ASSERT_EQ(block.size(), 44u);
    std::vector<int32_t> values(11);
    std::memcpy(values.data(), block.data(), 44);
    EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 0, 0, 0, 0, 0, 0, 3, 0, -2}));

    values = {6, 1, 1, 7, 2, 8, 9, 1, 1, 1, 1};
    block.assign(reinterpret_cast<const uint8_t*>(values.data()), reinterpret_cast<const uint8_t*>(values.data()) + 44);
    rec.LoadBlock(block);
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(V(kTutorialVariables[i]), values[i]) << kTutorialVariables[i];
    EXPECT_EQ(rec.SaveBlock(), block);
}

// The whole lesson, saved and loaded again in every phase: each comes back
// with its script at its step and its variables, and the lesson is won.
TEST_F(TutorialLesson, TheLessonPlaysToItsEndThroughSavesInEveryPhase)
{
    Lesson(7, true);
    EXPECT_TRUE(rec.Called("MoveCompanyTo(0, (98, 52), 5)"));
    fallen = {2};
    const size_t uMark = rec.Mark();
    rec.Tick();
    ASSERT_TRUE(Running("Script_EnemyKnightDies"));
    SaveAndLoad();
    EXPECT_EQ(rec.HeldCount(), 4u) << "the camera's three moves and the narration";
    for (int32_t i = 0; i < 200 && rec.Count("CompleteScriptGoal", uMark) == 0; ++i)
    {
        rec.Tick();
        rec.ReleaseHeld();
    }
    EXPECT_EQ(rec.Count("CompleteScriptGoal", uMark), 1u);
    EXPECT_TRUE(rec.Called("MoveCompanyTo(2, (112, 37), 3)", uMark));
    EXPECT_TRUE(rec.Called("ShowOneButtonDialog(T_TutorialScriptDialog_Complete, T_Continue, null)", uMark));
    EXPECT_EQ(V("TutorialPhase"), 8);
}

// A game saved while a phase waits comes back at the same step with the same
// wait: here FacingOrders' narration.
TEST_F(TutorialLesson, AGameSavedInAPhaseGoesOnFromTheSameStep)
{
    Lesson(1);
    at[1] = {64, 62};
    for (int32_t i = 0; i < 200 && !rec.Called("PlayNarrationAndWait(Audio\\Narration and Tutorial Voice\\"
                                                "BLVOTTwelldone.mp3, 1)");
         ++i)
        rec.Tick();
    ASSERT_EQ(rec.HeldCount(), 1u);
    rec.Tick(10);
    const sRecordedGame saved = rec.SaveGame();
    ASSERT_TRUE(rec.LoadGame(saved));
    EXPECT_EQ(rec.Scripts(), std::vector<std::string>{"Script_FacingOrders"});
    EXPECT_EQ(V("TutorialPhase"), 2);
    EXPECT_EQ(V("DonePhase"), 0);
    const size_t uMark = rec.Mark();
    rec.Tick(10);
    EXPECT_EQ(rec.Count("ZoomCameraTo", uMark), 0u) << "still held by the narration";
    rec.ReleaseHeld();
    rec.Tick();
    EXPECT_TRUE(rec.Called("ZoomCameraTo(180, 2)", uMark));
    EXPECT_TRUE(rec.Called("RotateCameraTo(0.67, 2, true)", uMark));
}

// Unloading takes every rule and variable down again through the interface.
TEST_F(TutorialLesson, UnloadingDeletesTheVariablesInTheirOrder)
{
    rec.Tick(3);
    const size_t uMark = rec.Mark();
    rec.Unload();
    std::vector<std::string> expected;
    for (const char* p : kTutorialVariables)
        expected.push_back(std::string("DeleteHotVariable(cHotInt, ") + p + ")");
    expected.push_back("DeleteHotVariable(cDirtyInt, ALWAYS_EVALUATE)");
    EXPECT_EQ(rec.CallTexts(uMark), expected);
    EXPECT_TRUE(GetEntityRegistry().GetWorld()->GetEngine()->GetAllRules().empty());
}

// The game's loader refuses the library, which answers the older version.
class TutorialLoader : public LibraryTest
{
};

TEST_F(TutorialLoader, TheGameRefusesTheLibrary)
{
    cFileSystem::SetInstallFolder(GAME_BINARY_DIR "/stage");
    WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"Tutorial.iel");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadTriggerLibrary(u"Scenarios\\IEScripts\\Tutorial.iel"));
    const std::string log = testing::internal::GetCapturedStderr();
    // The box's caption is " Error", with its leading blank.
    EXPECT_NE(log.find("MessageBox [ Error] IEScript load Failure, "), std::string::npos) << log;
    EXPECT_NE(log.find("Tutorial.iel was compiled with cScriptInterface version 78d, exe was compiled with "
                       "version 81d."),
              std::string::npos)
        << log;
    EXPECT_FALSE(IsTriggerLibraryLoaded());
    EXPECT_TRUE(World().GetScripts().empty());
    EXPECT_TRUE(Engine().GetAllRules().empty());
}

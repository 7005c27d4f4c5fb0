// The siege lesson's library (BattleLesson3.iel, interface version 78): the
// game's loader refuses it; on the recording interface, which offers the older
// order, it runs on the game's runtime while the test answers the game's
// questions (the selection, the companies alive, near, moving and attacking,
// the tower's health, the positions).
#include "scenario/LibraryFixture.h"
#include "scenario/RecordingInterface78.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "dialog/DlgTokens.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cIEScript.h"
#include "scenario/cTriggerLibrary.h"

using namespace scripttest;

namespace
{
// The loader of the game, with the staged library.
class BattleLesson3LoaderTest : public LibraryTest
{
};

// A tile noted "(x, y)".
cTilePos TileArg(const std::string& text)
{
    // The recorder hands a tile over as text, so the two numbers are read back here. Text of
    // another form leaves a coordinate that was not read at 0.
    cTilePos tile{0, 0};
    std::sscanf(text.c_str(), "(%d, %d)", &tile.x, &tile.y);
    return tile;
}

// Plays the game for the siege library: each answer reads the sets and values below when the
// library asks, so a test changes the battle by changing a member and playing on. Loading and
// attaching are separate steps, because Attach already asks questions whose answers a test may
// want to set first.
class BattleLesson3Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rec.Load(cRecordingInterface78::StagedLibrary("BattleLesson3.iel")));
        ASSERT_EQ(rec.Version(), 78);
        // A set holds a company once at most, so count gives exactly 0 or 1, which is the answer
        // as a number.
        rec.Answer("IsCompanySelected", [this](const sRecordedCall& c) { return double(selected.count(c.Int(0))); });
        // This set lists the exceptions: a company nobody mentions is alive, and the same holds
        // for the leaders below.
        rec.Answer("IsCompanyAlive", [this](const sRecordedCall& c) { return double(dead.count(c.Int(0)) == 0); });
        rec.Answer("IsCompanyLeaderAlive",
                   [this](const sRecordedCall& c) { return double(deadLeaders.count(c.Int(0)) == 0); });
        rec.Answer("IsCompanyMoving", [this](const sRecordedCall& c) { return double(moving.count(c.Int(0))); });
        // Only the first argument is looked at, so a company listed as near is near to whatever
        // the library asks about.
        rec.Answer("IsCompanyNear", [this](const sRecordedCall& c) { return double(nearCompanies.count(c.Int(0))); });
        rec.Answer("IsCompanyAttackingCompany",
                   [this](const sRecordedCall& c) { return double(attacking.count({c.Int(0), c.Int(1)})); });
        rec.Answer("GetTargetHealthAtTile", [this](const sRecordedCall&) { return double(fTowerHealth); });
        rec.Answer("GetCompanyPosition", [this](const sRecordedCall& c) {
            // The count comes first because operator[] would add an entry for a company that is
            // merely asked about. A company without an entry stands at (0, 0).
            const cTilePos t = positions.count(c.Int(0)) ? positions[c.Int(0)] : cTilePos{0, 0};
            return sRecordedAnswer::Tile(t.x, t.y);
        });
        // Company i entered the field at (100 + 2i, 150): company 8 at (116, 150).
        rec.Answer("GetCompanyEntryPosition",
                   [](const sRecordedCall& c) { return sRecordedAnswer::Tile(100 + 2 * c.Int(0), 150); });
        // Squares are compared, so no root is rounded and the rim belongs to the circle. With
        // radius 6, a tile 6 away gives 36 <= 36 and is inside; one 7 away gives 49 and is
        // outside.
        rec.Answer("IsWithinRadius", [](const sRecordedCall& c) {
            const cTilePos a = TileArg(c.args[0]), b = TileArg(c.args[1]);
            const int32_t r = c.Int(2);
            return double((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) <= r * r);
        });
        rec.Answer("GetCompanyButtonName",
                   [](const sRecordedCall& c) { return sRecordedAnswer::Text("bli_company" + c.args[0]); });
        rec.Answer("GetCameraDistance", 355.0);
        rec.Answer("GetCameraYaw", 0.5);
        rec.Answer("GetCameraPitch", -0.25);
    }
    // Kept apart from SetUp so that a test can set the tower's health or a position before the
    // library reads it in Attach.
    void Start() { rec.Attach(); }
    // Puts the lesson at the end of a phase: the player is expected to act.
    void At(int32_t iPhase)
    {
        // A script still running would go on with its own phase after the jump, so the scripts go
        // first. The other variables keep their values: a flag such as CatapultSelect that was
        // raised earlier is still raised after the jump.
        GetEntityRegistry().GetWorld()->DeleteAllScripts();
        rec.HotInt("TutorialPhase")->Set(iPhase);
        rec.HotInt("PhaseFinished")->Set(1);
    }
    int32_t TP() const { return rec.Variable("TutorialPhase"); }
    int32_t PF() const { return rec.Variable("PhaseFinished"); }
    // The flag is a plain bool of the library and not a hot variable, so it is read through the
    // exported address.
    bool Lassoed() const { return *static_cast<bool*>(rec.Export("StoppedBlinkingSiegeIfTheyLasso")); }
    bool Click(const char* pCallback, int32_t x, int32_t y, bool bLeft)
    {
        // Calls the export directly, whether or not a phase has bound it as the map's callback.
        // The cast has to match the exported function's signature, as nothing checks it.
        return reinterpret_cast<bool (*)(int32_t, int32_t, bool)>(rec.Export(pCallback))(x, y, bLeft);
    }
    bool Event(const char* pCallback, int32_t iEvent)
    {
        return reinterpret_cast<bool (*)(int32_t)>(rec.Export(pCallback))(iEvent);
    }
    // World ticks, the held waits let go after each; the scripts each tick
    // made are noted by name.
    void Play(int32_t iTicks = 1)
    {
        // A start is found by comparing how many scripts of each name there are before and after
        // the tick. With one A before and two A and one B after, A and B are noted once each. A
        // script that comes and goes within a single tick is not seen, nor is one that replaces
        // another of its name.
        for (int32_t i = 0; i < iTicks; ++i)
        {
            std::map<std::string, int32_t> before;
            for (const std::string& name : rec.Scripts())
                ++before[name];
            rec.Tick();
            std::map<std::string, int32_t> after;
            for (const std::string& name : rec.Scripts())
                ++after[name];
            // A name that was not there before gets the count 0 from operator[], so each of its
            // scripts counts as new.
            for (const auto& [name, n] : after)
                for (int32_t k = before[name]; k < n; ++k)
                    started.push_back(name);
            // Let go only after the starts are noted, so that the comparison covers the tick and
            // nothing else.
            rec.ReleaseHeld();
        }
    }
    // Plays until no script runs and the phase has finished; false after 200 s.
    bool PlayUntilFinished(int32_t iPhase)
    {
        // 3000 ticks for 200 s make 15 ticks a second. The test comes before the tick, so a phase
        // that is already finished costs no time.
        for (int32_t i = 0; i < 3000; ++i)
        {
            // The phase number alone is not enough, as it is set when the phase's script starts,
            // while PhaseFinished is still 0. An empty script list makes sure that the last step
            // is over too.
            if (TP() == iPhase && PF() == 1 && rec.Scripts().empty())
                return true;
            Play();
        }
        return false;
    }
    // Counts what Play noted since the list was last cleared; a script made outside Play, by an
    // export or by loading a game, is not in it.
    size_t Starts(const char* pPhase) const { return size_t(std::count(started.begin(), started.end(), pPhase)); }
    size_t Count(const std::string& text, size_t uFrom = 0) const
    {
        // The whole text has to match, arguments included. uFrom is a mark taken earlier, and 0
        // counts from the first recorded call.
        const std::vector<std::string> texts = rec.CallTexts(uFrom);
        return size_t(std::count(texts.begin(), texts.end(), text));
    }

    cRecordingInterface78 rec;
    // Company numbers. A company in none of these sets is alive with its leader, not selected,
    // standing still and not near.
    std::set<int32_t> selected, dead, deadLeaders, moving, nearCompanies;
    // Pairs of attacker and attacked, in the order of the question's two arguments.
    std::set<std::pair<int32_t, int32_t>> attacking;
    std::map<int32_t, cTilePos> positions;
    // A float, because the game's health can have a fraction while the library keeps a whole
    // number of it.
    float fTowerHealth = 500.0f;
    // One entry for each start, in the order seen; tests clear it to count from a certain point
    // on.
    std::vector<std::string> started;
};
}  // namespace

// The game answers 81 only: the staged library is refused before Attach, with
// the loader's message, and nothing of it is left.
TEST_F(BattleLesson3LoaderTest, TheGameRefusesTheLessonBeforeAttach)
{
    // The library's path below is relative, so the staged tree is made the install folder before
    // the loader is called.
    cFileSystem::SetInstallFolder(GAME_BINARY_DIR "/stage");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadTriggerLibrary(u"Scenarios\\IEScripts\\BattleLesson3.iel"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("MessageBox [ Error] IEScript load Failure, Scenarios\\IEScripts\\BattleLesson3.iel was "
                       "compiled with cScriptInterface version 78d, exe was compiled with version 81d."),
              std::string::npos)
        << log;
    EXPECT_EQ(GetTriggerLibraryHandle(), nullptr);
    EXPECT_FALSE(IsTriggerLibraryLoaded()) << "autosaves go on";
    EXPECT_TRUE(Engine().GetAllRules().empty()) << "nothing of it was attached";
    EXPECT_TRUE(World().GetScripts().empty());
    // A rule left behind by the refused library would have its chance to start a script on this
    // tick.
    m_Registry.Tick(0.25f);
    EXPECT_TRUE(World().GetScripts().empty());
}

TEST_F(BattleLesson3Test, AttachSetsTheLessonUpAndOnlyIntroStartsOnTheFirstTick)
{
    // Set before Start, since Attach reads the tower's health. The fraction shows that it is cut
    // off and not rounded: 123.75 is stored as 123.
    fTowerHealth = 123.75f;
    Start();
    // The calls left out here are either checked by themselves below or of no interest; the rest
    // must match in number and order.
    EXPECT_EQ(rec.CallTextsWithout({"GetEntity", "CreateHotVariable", "RegisterScriptBuilder"}),
              (std::vector<std::string>{"SetDebugLevel(0)", "DebugPrint(initialization started)",
                                        "EnableKeyboard(false)", "GetTargetHealthAtTile((121, 141))",
                                        "SetCameraPitch(-0.55)", "SetCameraYaw(-0.56)", "SetCameraDistance(360)",
                                        "CenterCameraOnTile((132, 129))"}));
    std::vector<std::string> created = {"CreateHotVariable(ALWAYS_EVALUATE, cDirtyInt)"};
    for (const char* p : {"TutorialPhase", "PhaseFinished", "ClickOnEnemy", "ClickOnEnemy2", "TowerHitPoints",
                          "TowerHitCount", "ClickOnCastle", "ClickOnCastle2", "ClickOnTower", "CatapultSelect"})
        created.push_back(std::string("CreateHotVariable(") + p + ", cHotInt)");
    std::vector<std::string> texts = rec.CallTexts();
    // rfind with position 0 can match only at the very start, so this drops each text that does
    // not begin with the name.
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [](const std::string& t) { return t.rfind("CreateHotVariable", 0) != 0; }),
                texts.end());
    EXPECT_EQ(texts, created);
    const struct
    {
        const char* pName;
        int32_t iValue;
    } initial[] = {{"TutorialPhase", 0}, {"PhaseFinished", 1},  {"ClickOnEnemy", 0},   {"ClickOnEnemy2", 0},
                   {"TowerHitPoints", 123}, {"TowerHitCount", 0}, {"ClickOnCastle", 0}, {"ClickOnCastle2", 0},
                   {"ClickOnTower", 0},  {"CatapultSelect", 0}};
    for (const auto& v : initial)
        EXPECT_EQ(rec.Variable(v.pName), v.iValue) << v.pName;
    EXPECT_FALSE(Lassoed());

    // On the first tick only Intro starts; the failure rule asks the game
    // about company 0 (alive, so no further).
    const size_t uMark = rec.Mark();
    Play();
    EXPECT_EQ(started, std::vector<std::string>{"Script_Intro"});
    EXPECT_EQ(Count("IsCompanyAlive(0)", uMark), 1u);
    EXPECT_EQ(rec.Count("IsCompanyAlive", uMark), 1u);
    // The phase number changes at the script's start and PhaseFinished drops to 0 with it, which
    // keeps the phase open until its script ends.
    EXPECT_EQ(TP(), 1);
    EXPECT_EQ(PF(), 0);
    // Step 1: the battle bar disabled in its order, everything held still.
    std::vector<std::string> step1 = {"DebugPrint(starting script Intro)",
                                      "EnableCameraControl(false)",
                                      "SetMapClickCallback(DoRightClickOutputParcelCoords)",
                                      "HighlightCompany(5, true)",
                                      "HighlightCompany(4, true)"};
    for (int32_t i = 0; i < 4; ++i)
        step1.push_back("HighlightCompanyLeader(" + std::to_string(i) + ", true)");
    step1.push_back("SetBattleInterfaceScripted(true)");
    for (const char* p : {"bli_toggle_siege", "bli_toggle_units", "bli_withdraw", "bli_lead_command", "bli_stop",
                          "bli_hold", "bli_charge", "bli_attack", "bli_shoot", "bli_sort_type", "bli_sort_health",
                          "bli_sort_morale", "bli_resource_level", "bli_help_button"})
        step1.push_back(std::string("DisableDialogItem(") + p + ")");
    for (const char* p : {"EnableTroopMovement(false)", "EnableMiniMapMovement(false)",
                          "DebugPrint(movement should be impossible now)", "EnableFacing(false)",
                          "DebugPrint(facing should be impossible now)", "EnableCompanySelection(false)",
                          "EnableCompanyDeselection(false)", "DebugPrint(troop selection should be impossible now)",
                          "EnableBattleAI(false)", "HaltCompany(7)", "HaltCompany(8)",
                          "DebugPrint(enemy company AI should be off and it should be still)",
                          "ShowOneButtonDialog(T_Autosave_Disabled, T_Continue, null)", "Wait(4)"})
        step1.push_back(p);
    // The questions about living companies come from the failure rule and not from the Intro's
    // step, so they are left out.
    EXPECT_EQ(rec.CallTextsWithout({"IsCompanyAlive"}, uMark), step1);

    // Unloaded, the library deletes its variables in creation order, the
    // always-true one last.
    const size_t uUnload = rec.Mark();
    rec.Unload();
    std::vector<std::string> deleted;
    for (const std::string& t : rec.CallTexts(uUnload))
        if (t.rfind("DeleteHotVariable", 0) == 0)
            deleted.push_back(t);
    std::vector<std::string> expected;
    // Starts at 1 because ALWAYS_EVALUATE was created first but is deleted last.
    // "CreateHotVariable(" has 18 characters, so the name runs from there to the comma: for
    // TutorialPhase the comma is at 31, which gives 13 characters.
    for (size_t i = 1; i < created.size(); ++i)
        expected.push_back("DeleteHotVariable(cHotInt, " + created[i].substr(18, created[i].find(',') - 18) + ")");
    expected.push_back("DeleteHotVariable(cDirtyInt, ALWAYS_EVALUATE)");
    EXPECT_EQ(deleted, expected);
}

TEST_F(BattleLesson3Test, EveryPhaseExportBuildsItsScriptWithItsSteps)
{
    Start();
    const struct
    {
        const char* pPhase;
        int32_t iSteps;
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
        // The export is called without any rule or phase, and no tick follows, so the script must
        // still stand at step 0.
        ASSERT_TRUE(rec.CallExport(phase.pPhase)) << phase.pPhase;
        EXPECT_EQ(rec.Scripts(), std::vector<std::string>{phase.pPhase});
        const cIEScript* pScript = GetEntityRegistry().GetWorld()->FindScript(phase.pPhase);
        ASSERT_NE(pScript, nullptr) << phase.pPhase;
        EXPECT_EQ(pScript->GetStepCount(), size_t(phase.iSteps)) << phase.pPhase;
        EXPECT_EQ(pScript->GetStepIndex(), 0) << phase.pPhase;
        // Cleared for the next row, which expects its own script to be the only one.
        GetEntityRegistry().GetWorld()->DeleteAllScripts();
    }
}

// The lesson from its start to its end, each row what the player or the
// battle does and the phase that then finishes; every phase starts once.
TEST_F(BattleLesson3Test, TheLessonRunsThroughEveryPhaseOnce)
{
    // Off its entry tile (116, 150), so that the marker test can tell the present position from
    // the entry.
    positions[8] = {118, 150};
    Start();
    // The castle lies at (135, 127); the tower is right-clicked around (125, 137).
    const struct
    {
        const char* pWhat;
        // Runs when its row's turn comes and not while the table is built; it captures by
        // reference and so changes the fixture itself.
        std::function<void()> act;
        // Compared for equality only, as the numbers do not ascend: 8192 comes between 1 and 2,
        // and 666 between 10 and 11.
        int32_t iPhase;
    } rows[] = {
        {"the lesson starts", [] {}, 1},
        {"the cavalry is selected", [&] { selected = {3}; }, 8192},
        {"the enemy is right-clicked", [&] { EXPECT_FALSE(rec.MapClick(115, 151, false)); }, 2},
        {"the cavalry comes near",
         [&] {
             // Near and moving are set together: the next row has the cavalry stand, so it must
             // still be moving when this phase ends.
             nearCompanies = {3};
             moving = {3};
         },
         3},
        {"the cavalry stands", [&] { moving.clear(); }, 4},
        {"the enemy is right-clicked again", [&] { EXPECT_FALSE(rec.MapClick(116, 150, false)); }, 5},
        {"the macemen fall", [&] { dead = {8}; }, 6},
        {"company 2 attacks the siege tower",
         [&] {
             selected = {2};
             attacking = {{2, 5}};
         },
         7},
        {"the catapult is selected", [&] { selected = {4}; }, 8},
        {"the tower is right-clicked", [&] { EXPECT_FALSE(rec.MapClick(125, 137, false)); }, 9},
        {"the tower is hit twice",
         [&] {
             // Two changes with ticks between them, because a hit is counted when a tick finds the
             // health changed. Going from 500 straight to 300 would count as one hit.
             fTowerHealth = 400.0f;
             Play(3);
             fTowerHealth = 300.0f;
         },
         10},
        {"the flails are selected", [&] { selected = {1}; }, 666},
        {"the castle is right-clicked", [&] { EXPECT_FALSE(rec.MapClick(130, 130, false)); }, 11},
        {"the siege tower is selected and sent",
         [&] {
             // The ticks after the selection let the rules see it before the click comes. The
             // clicked tile is 5 and 7 off the castle's (135, 127): 25 + 49 = 74, well within the
             // 17 tiles (289) that the click test finds.
             selected = {5};
             Play(3);
             EXPECT_FALSE(rec.MapClick(140, 120, false));
         },
         12},
        {"company 6 falls", [&] { dead = {8, 6}; }, 13},
        {"the leaders fall", [&] { deadLeaders = {6, 7, 8}; }, 14},
    };
    for (const auto& row : rows)
    {
        // A row that fails is reported with its words and the rows after it are still played, so
        // one broken phase can bring further failures behind it.
        row.act();
        EXPECT_TRUE(PlayUntilFinished(row.iPhase)) << row.pWhat << ": phase " << TP() << ", finished " << PF();
        if (row.iPhase == 8192)
        {
            // The marker lies 3 tiles west and 2 north of company 8 as it
            // stood then, drawn by the map and as an arrow; company 8 moving
            // on leaves it there.
            EXPECT_EQ(Count("ShowTileMarker((115, 148), true)"), 1u);
            EXPECT_EQ(Count("ShowTileMarker((115, 148), false)"), 1u);
            EXPECT_EQ(rec.MapClickCallback(), "DoRightClickCount2");
            // The later click on (116, 150) must count although the company is now far away: the
            // click is measured from its entry tile, 100 + 2 * 8 = 116, and not from where it
            // stands.
            positions[8] = {60, 60};
        }
    }
    // The two drawings checked above are the whole number, so none was added after company 8
    // moved.
    EXPECT_EQ(rec.Count("ShowTileMarker"), 2u);
    EXPECT_EQ(rec.Count("CompleteScriptGoal"), 1u);
    for (const char* p : {"Script_Intro", "Script_HCavalrySelected", "Script_ArmiesConverge", "Script_Cavalry",
                          "Script_AfterCavalrySettled", "Script_Charge", "Script_SiegeWeapons", "Script_OnToCatapult",
                          "Script_FireCatapult", "Script_DismissDialog", "Script_TowerHasBeenHitTwice",
                          "Script_FlailClicked", "Script_SiegeTower", "Script_StopBlinkingSiegeIfTheyLasso",
                          "Script_ResumeAction", "Script_StormCastle", "Script_WinTutorial"})
        EXPECT_EQ(Starts(p), 1u) << p;
    // One message for each of the two hits, 500 to 400 and 400 to 300.
    EXPECT_EQ(Count("DebugPrint(Tower has been hit...)"), 2u);
    EXPECT_EQ(Starts("Script_FailTutorial"), 0u);
    EXPECT_EQ(Count("OrderCompanyAttackTile(4, (121, 141))"), 1u);
    EXPECT_EQ(Count("PlayNarrationAndWait(Audio\\Narration and Tutorial Voice\\BLVOTTpitifulcastle.mp3, 1)"), 1u);
    EXPECT_EQ(Count("PlayNarrationAndWait(Audio\\Narration and Tutorial Voice\\BLVOTTcastlefallen.mp3, 1)"), 1u);
    EXPECT_EQ(Count("ShowOneButtonDialog(T_TutorialScriptDialog_Complete, T_Continue, null)"), 1u);

    // Every text the lesson showed and every narration it played is staged.
    cFileSystem::SetInstallFolder(GAME_BINARY_DIR "/stage");
    // Done after the folder is changed and before anything is looked up in it.
    cFileSystem::InvalidateCache();
    LoadTextLibraryFile(u"qarv3text.dll");
    std::set<std::string> keys, narrations;
    for (const sRecordedCall& c : rec.Calls())
    {
        if ((c.name == "ShowOneButtonDialog" || c.name == "ShowNoButtonDialog") && !c.args.empty())
            keys.insert(c.args[0]);
        if (c.name == "PlayNarrationAndWait" && !c.args.empty())
            narrations.insert(c.args[0]);
    }
    // One autosave text, fourteen dialogs from 22 to 35, 27a and the closing text: 1 + 14 + 1 + 1
    // = 17.
    EXPECT_EQ(keys.size(), 17u) << "T_Autosave_Disabled, dialogs 22 to 35 with 27a, the end";
    for (const std::string& key : keys)
    {
        const char16_t* text = ResolveTokenText(Utf8ToU16(key).c_str());
        // A key without a text may come back as null, as an empty text or as the key itself; all
        // three count as missing.
        EXPECT_TRUE(text && *text && Utf8ToU16(key) != text) << key;
    }
    EXPECT_EQ(narrations.size(), 2u);
    for (const std::string& file : narrations)
        EXPECT_TRUE(cFileSystem::Exists(Utf8ToU16(file).c_str())) << file;
    // The run above is won, so this narration is not among those recorded and has to be named
    // here.
    EXPECT_TRUE(cFileSystem::Exists(u"Audio\\ScriptTutorial20.mp3")) << "the failure's narration";
    FreeTextLibrary();
}

// Right clicks; a left click is never taken and changes nothing. Only the two
// callbacks that wait on the tower and on the castle for the siege tower take
// a click, every one that misses.
TEST_F(BattleLesson3Test, MapClicksSetTheirFlagsAndOnlyTheSiegeWaitsSwallowMisses)
{
    Start();
    // The rows stand in pairs on either side of a limit. For the castle, 17 tiles give 289 and
    // hit, 18 give 324 and miss. The click on (121, 141) lies 4 and 4 from (125, 137), 32 against
    // 36, so only the wrong company makes it fail. No position is set here, so the enemy's clicks
    // are measured from its entry tile (116, 150).
    const struct
    {
        const char* pCallback;
        int32_t x, y;
        bool bLeft;
        // The one company selected; -1 stands for none, as no company has that number.
        int32_t iSelected;
        bool bTaken;
        const char* pFlag;   // set to 1, or null for none
    } rows[] = {
        {"DoRightClickOnTower", 125, 137, false, 4, false, "ClickOnTower"},
        {"DoRightClickOnTower", 131, 137, false, 4, false, "ClickOnTower"},   // 6 tiles off
        {"DoRightClickOnTower", 132, 137, false, 4, true, nullptr},
        {"DoRightClickOnTower", 121, 141, false, 3, true, nullptr},   // the wrong company
        {"DoRightClickOnTower", 125, 137, true, 4, false, nullptr},
        {"DoRightClickOnCastle2", 135, 127, false, 5, false, "ClickOnCastle2"},
        {"DoRightClickOnCastle2", 135, 144, false, 5, false, "ClickOnCastle2"},   // 17 tiles off
        {"DoRightClickOnCastle2", 135, 145, false, 5, true, nullptr},
        {"DoRightClickOnCastle2", 135, 127, false, 1, true, nullptr},
        {"DoRightClickOnCastle2", 135, 127, true, 5, false, nullptr},
        {"DoRightClickOnCastle", 135, 127, false, 1, false, "ClickOnCastle"},
        {"DoRightClickOnCastle", 135, 127, false, 5, false, nullptr},
        {"DoRightClickOnCastle", 10, 10, false, 1, false, nullptr},
        {"DoRightClickCount", 116, 150, false, -1, false, "ClickOnEnemy"},
        {"DoRightClickCount", 123, 150, false, -1, false, nullptr},
        {"DoRightClickCount", 116, 150, true, -1, false, nullptr},
        {"DoRightClickCount2", 116, 150, false, 3, false, "ClickOnEnemy2"},
        {"DoRightClickCount2", 116, 150, false, 2, false, nullptr},
        {"DoRightClickCount2", 116, 150, true, 3, false, nullptr},
        {"DoRightClickOutputParcelCoords", 7, 9, false, 4, false, nullptr},
    };
    const char* const kFlags[] = {"ClickOnTower", "ClickOnCastle2", "ClickOnCastle", "ClickOnEnemy", "ClickOnEnemy2"};
    for (const auto& row : rows)
    {
        // Flags are only ever raised by the clicks here, so one left from the row before would
        // look like this row's result.
        for (const char* p : kFlags)
            rec.HotInt(p)->Set(0);
        selected = {row.iSelected};
        const std::string what = std::string(row.pCallback) + "(" + std::to_string(row.x) + "," +
                                 std::to_string(row.y) + (row.bLeft ? ",left)" : ",right)");
        EXPECT_EQ(Click(row.pCallback, row.x, row.y, row.bLeft), row.bTaken) << what;
        // All five flags are compared, so a callback that raises the wrong one fails as well as
        // one that raises none.
        for (const char* p : kFlags)
            EXPECT_EQ(rec.Variable(p), row.pFlag && std::strcmp(row.pFlag, p) == 0 ? 1 : 0) << what << " " << p;
    }
    // The last row's callback prints the tile with the camera values from SetUp. It must stay the
    // last row, since only the newest call is looked at.
    EXPECT_EQ(rec.CallTexts().back(), "DebugPrint(TilePos(7, 9), zoom=355.00, yaw=0.50, pitch=-0.25)");

    // The siege buttons' callbacks act on the left button's release only.
    const struct
    {
        const char* pCallback;
        int32_t iEvent;
        // The exact calls the event makes; an empty list means that it must make none.
        std::vector<std::string> calls;
    } events[] = {{"OpenUpCatapult", 7, {"StopAllHighlights", "HighlightDialogButton(bli_company0)"}},
                  {"OpenUpCatapult", 9, {}},
                  {"OpenUpSiegeTower", 7, {"StopAllHighlights", "HighlightDialogButton(bli_company1)"}},
                  {"OpenUpSiegeTower", 13, {}}};
    for (const auto& e : events)
    {
        const size_t uMark = rec.Mark();
        EXPECT_FALSE(Event(e.pCallback, e.iEvent)) << e.pCallback;
        EXPECT_EQ(rec.CallTexts(uMark), e.calls) << e.pCallback << " " << e.iEvent;
    }
}

TEST_F(BattleLesson3Test, FireCatapultStartsOnceHoweverOftenTheCatapultIsSelected)
{
    Start();
    At(7);
    selected = {4};
    // The second tick gives the rule a chance to fire again while the catapult is still selected.
    Play(2);
    EXPECT_EQ(Starts("Script_FireCatapult"), 1u);
    EXPECT_EQ(rec.Variable("CatapultSelect"), 1);
    ASSERT_TRUE(PlayUntilFinished(8));
    EXPECT_EQ(rec.MapClickCallback(), "DoRightClickOnTower");
    // Back in phase 7 with the catapult still selected: it does not start again.
    At(7);
    // Jumping back left CatapultSelect at 1, so the phase and the selection are the same as the
    // first time and only what was remembered differs.
    Play(30);
    EXPECT_EQ(Starts("Script_FireCatapult"), 1u);
    EXPECT_EQ(TP(), 7);
}

// The lasso phase runs once in a game: its flag is saved after the ten
// variables (ten int32 and the flag's byte) and stops it after a load too.
TEST_F(BattleLesson3Test, TheLassoRunsOncePerGameAndItsFlagIsSaved)
{
    Start();
    At(11);
    // Stays selected for the rest of the test, also after the load, so a missing restart there is
    // not due to a missing selection.
    selected = {5};
    Play(20);
    EXPECT_EQ(Starts("Script_StopBlinkingSiegeIfTheyLasso"), 1u);
    EXPECT_TRUE(Lassoed());
    const char* const kVariables[] = {"TutorialPhase", "PhaseFinished", "ClickOnEnemy",   "ClickOnEnemy2",
                                      "TowerHitPoints", "TowerHitCount", "ClickOnCastle", "ClickOnCastle2",
                                      "ClickOnTower",   "CatapultSelect"};
    // Values no rule acts on: phase 11 with the castle not clicked.
    const int32_t kValues[] = {11, 1, 1, 1, 377, 2, 1, 0, 1, 1};
    // Of the two castle flags it is ClickOnCastle2 that stays 0. The stored 377 differs from the
    // tower's real 500, but outside phase 9 the change is not counted, so it is kept.
    for (size_t i = 0; i < std::size(kVariables); ++i)
        rec.HotInt(kVariables[i])->Set(kValues[i]);
    const std::vector<uint8_t> block = rec.SaveBlock();
    ASSERT_EQ(block.size(), 10u * 4u + 1u);
    for (size_t i = 0; i < std::size(kVariables); ++i)
    {
        // The block is plain bytes, so each value is copied out at 4 times its index; kVariables
        // therefore has to keep the order of creation.
        int32_t iSaved = 0;
        std::memcpy(&iSaved, block.data() + 4 * i, 4);
        EXPECT_EQ(iSaved, kValues[i]) << kVariables[i];
    }
    EXPECT_EQ(block.back(), 1);
    // Both exports answer true.
    cByteWriter out;
    EXPECT_TRUE(reinterpret_cast<bool (*)(cByteWriter*)>(rec.Export("save"))(&out));
    EXPECT_EQ(std::vector<uint8_t>(out.Data(), out.Data() + out.Size()), block);
    cByteReader in(block.data(), block.size());
    EXPECT_TRUE(reinterpret_cast<bool (*)(cByteReader*)>(rec.Export("load"))(&in));
    // Nothing may be left over: the library has to read exactly the 41 bytes it wrote.
    EXPECT_EQ(in.Remaining(), 0u);

    const sRecordedGame saved = rec.SaveGame();
    ASSERT_TRUE(rec.LoadGame(saved));
    EXPECT_TRUE(Lassoed());
    for (size_t i = 0; i < std::size(kVariables); ++i)
        EXPECT_EQ(rec.Variable(kVariables[i]), kValues[i]) << kVariables[i];
    // The start noted before the save would otherwise be counted again.
    started.clear();
    Play(20);
    EXPECT_EQ(Starts("Script_StopBlinkingSiegeIfTheyLasso"), 0u);
    EXPECT_EQ(rec.SaveBlock(), block);
}

// Saved in the middle of a phase and loaded again, the lesson goes on at the
// same step with its variables and ends the phase once.
TEST_F(BattleLesson3Test, ASavedSiegeResumesAtItsStep)
{
    Start();
    At(5);
    // Company 8's death is what lets phase 6 follow the finished phase 5.
    dead = {8};
    Play(3);   // SiegeWeapons under way, in its first wait
    ASSERT_EQ(rec.Scripts(), std::vector<std::string>{"Script_SiegeWeapons"});
    const sRecordedGame saved = rec.SaveGame();
    ASSERT_TRUE(rec.LoadGame(saved));
    EXPECT_EQ(rec.Scripts(), std::vector<std::string>{"Script_SiegeWeapons"});
    EXPECT_EQ(TP(), 6);
    EXPECT_EQ(PF(), 0);
    const size_t uMark = rec.Mark();
    started.clear();
    ASSERT_TRUE(PlayUntilFinished(6));
    // The script that LoadGame brought back is already there before the first tick, so Play does
    // not take it for a start; a rule firing again would be noted.
    EXPECT_EQ(Starts("Script_SiegeWeapons"), 0u) << "not started again";
    EXPECT_EQ(Count("DebugPrint(troop selection should be possible now)", uMark), 1u);
    EXPECT_EQ(Count("SetCompanyException(2, true)", uMark), 2u);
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
        // Each row gets a fresh library and thus its start values. The answers are given only in
        // SetUp, so the test counts on their outliving a load and an unload.
        ASSERT_TRUE(rec.Load(cRecordingInterface78::StagedLibrary("BattleLesson3.iel")));
        Start();
        At(row.iPhase);
        dead = row.dead;
        started.clear();
        const size_t uMark = rec.Mark();
        // Far more ticks than the start needs, so that an ending that started again would show up
        // in the counts.
        Play(150);
        EXPECT_EQ(Count("PlayNarrationAndWait(Audio\\ScriptTutorial20.mp3, 1)", uMark), row.uStarts)
            << "phase " << row.iPhase;
        EXPECT_EQ(rec.Count("CompleteScriptGoal", uMark), row.uStarts) << "phase " << row.iPhase;
        // The win ends in phase 14 too, so the number does not tell the endings apart; the
        // failure's narration, counted above, does.
        EXPECT_EQ(TP(), row.uStarts ? 14 : row.iPhase);
        rec.Unload();
    }
}

// Each change of the tower's whole health in phase 9 counts one hit; a
// health with a fraction is not counted again on every tick; the second hit
// starts TowerHasBeenHitTwice.
TEST_F(BattleLesson3Test, TheTowerCountsEachChangeOfItsHealthOnce)
{
    Start();
    At(9);
    const struct
    {
        // Whole numbers are compared. 500 equals what Attach stored; 499.5 becomes 499, a first
        // hit; 499.25 is 499 again, no hit; 480.75 becomes 480, the second.
        float fHealth;
        int32_t iCount;
        int32_t iStored;
    } rows[] = {{500.0f, 0, 500}, {499.5f, 1, 499}, {499.25f, 1, 499}, {480.75f, 2, 480}};
    for (const auto& row : rows)
    {
        fTowerHealth = row.fHealth;
        // Ten ticks at the same health: comparing 499.5 itself with the stored 499 would count a
        // new hit on each of them.
        Play(10);
        EXPECT_EQ(rec.Variable("TowerHitCount"), row.iCount) << row.fHealth;
        EXPECT_EQ(rec.Variable("TowerHitPoints"), row.iStored) << row.fHealth;
    }
    EXPECT_EQ(Count("DebugPrint(Tower has been hit...)"), 2u);
    EXPECT_EQ(Starts("Script_TowerHasBeenHitTwice"), 1u);
    EXPECT_EQ(TP(), 10);
}

// The scenario's script library: loading, the version check, running headless,
// and the save block of a game with a library.
#include "scenario/LibraryFixture.h"

#include <filesystem>
#include <set>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "shell/cSerializeGame.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/GameOperatorTable.h"
#include "core/GSInterpreter.h"

using namespace scripttest;


// Walks one library from load to finish by ticks. The stage goes 0, 1, 4, and each value is read
// right after the tick count that must produce it, so a change in a wait or in rule timing shows
// here first.
TEST_F(LibraryTest, TheLibraryAttachesAndRunsItsRulesAndScriptsHeadless)
{
    ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
    ASSERT_NE(GetTriggerLibraryHandle(), nullptr);
    EXPECT_EQ(std::u16string(GetTriggerLibraryPath()), kLibrary);
    EXPECT_TRUE(m_Interface.IsTroopMovementDisabled()) << "set in its Attach";
    EXPECT_EQ(Call("GetStage"), 0);
    Tick();
    EXPECT_EQ(Call("GetStage"), 1);
    ASSERT_NE(World().FindScript("Script_Intro"), nullptr);
    EXPECT_EQ(World().FindScript("Script_Intro")->GetWaitCount(), 1) << "its first step waits 0.2 s";
    Tick(6);
    EXPECT_EQ(Call("GetStage"), 4);
    EXPECT_TRUE(m_Interface.IsScriptGoalComplete());
    // The goal is already complete before this tick. The script and active lists are checked only
    // after one more, so finished work has a tick to be cleared away.
    Tick();
    EXPECT_TRUE(World().GetScripts().empty());
    EXPECT_TRUE(Engine().GetActive().empty());
}

TEST_F(LibraryTest, ALibraryOfAnotherVersionIsRefusedWithItsMessage)
{
    // Capturing has to start before the load, because without a window the message box text
    // arrives on stderr.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadTriggerLibrary(kOldLibrary));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("MessageBox [ Error] IEScript load Failure, Scenarios\\IEScripts\\IETestScript78.iel was compiled "
                       "with cScriptInterface version 78d, exe was compiled with version 81d."),
              std::string::npos)
        << log;
    // A refusal must leave the same state as no load at all: handle, path and loaded flag are
    // checked separately, since a half-finished load could leave one of them set.
    EXPECT_EQ(GetTriggerLibraryHandle(), nullptr);
    EXPECT_EQ(GetTriggerLibraryPath(), nullptr);
    EXPECT_FALSE(IsTriggerLibraryLoaded()) << "autosaves go on";
    EXPECT_TRUE(Engine().GetAllRules().empty()) << "nothing of it was attached";
}

// Unlike a wrong version, a path that names no library file fails without a message box. The two
// paths are the bare folder and a file that does not exist.
TEST_F(LibraryTest, NoLibraryNameLeavesTheFolderAloneAndFailsSilently)
{
    for (const char16_t* path : {u"Scenarios\\IEScripts\\", u"Scenarios\\IEScripts\\Missing"})
    {
        // GoogleTest allows one stderr capturer at a time, and reading the captured text ends it,
        // so each pass starts its own.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadTriggerLibrary(path));
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("MessageBox"), std::string::npos);
        EXPECT_EQ(GetTriggerLibraryHandle(), nullptr);
    }
}

// The script operators load the scenario's library by its name in the
// library folder and unload it; a name that is not a plain file name, or
// none, loads nothing and says nothing.
TEST_F(LibraryTest, TheScriptOperatorsLoadTheScenariosLibraryByItsPlainName)
{
    std::unique_ptr<GSInterpreter> interp = CreateGameInterpreter();
    const auto run = [&](const char16_t* library, const char16_t* text) {
        // copy writes no terminator, so the next line puts one at the name's length. The name must
        // therefore be shorter than the buffer. For the empty name nothing is copied and the zero
        // lands at index 0.
        std::u16string(library).copy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars - 1);
        gScenarioTriggerLibrary[std::u16string(library).size()] = 0;
        testing::internal::CaptureStderr();
        // The script text itself must run successfully even when the name is rejected and no
        // library gets loaded.
        EXPECT_TRUE(interp->ExecuteString(text));
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("MessageBox"), std::string::npos);
    };
    run(u"IETestScript81.iel", u"loadtriggerlibrary");
    ASSERT_NE(GetTriggerLibraryHandle(), nullptr);
    EXPECT_EQ(std::u16string(GetTriggerLibraryPath()), kLibrary);
    run(u"IETestScript81.iel", u"unloadtriggerlibraries");
    EXPECT_EQ(GetTriggerLibraryHandle(), nullptr);
    // The second name leads back to the very library loaded above, so it is turned down for its
    // form and not because the file is absent.
    for (const char16_t* name : {u"", u"../IEScripts/IETestScript81.iel", u"sub\\IETestScript81.iel"})
    {
        run(name, u"loadtriggerlibrary");
        EXPECT_EQ(GetTriggerLibraryHandle(), nullptr);
    }
    // The name buffer is global and outlives the test, so it is emptied for whatever runs next.
    gScenarioTriggerLibrary[0] = 0;
}

// Camera control disabled and blinking borders come back with a loaded game.
TEST_F(LibraryTest, DisabledCameraControlAndBlinkingBordersSurviveALoad)
{
    ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
    m_Interface.EnableCameraControl(false);
    m_Interface.BlinkParcelBorders(12);
    m_Interface.BlinkRegionBorders(3);
    const std::vector<uint8_t> saved = SaveBlock();
    UnloadTriggerLibrary();
    // Shows that unloading really reset the state; otherwise the checks after the load would pass
    // on leftovers.
    EXPECT_FALSE(m_Interface.IsCameraControlDisabled());
    cByteReader in(saved.data(), saved.size());
    ASSERT_TRUE(m_Interface.Load(in));
    m_Interface.RestoreAfterLoad();
    EXPECT_TRUE(m_Interface.IsCameraControlDisabled());
    EXPECT_EQ(m_Interface.m_BorderParcels, std::set<int32_t>{12});
    EXPECT_EQ(m_Interface.m_BorderRegions, std::set<int32_t>{3});
    // Saving again must give the same bytes, which also covers fields of the block that have no
    // check of their own here.
    EXPECT_EQ(SaveBlock(), saved);
}

// A saved game loads only the library of the scenario it was saved from,
// whatever scenario runs when it is loaded: the file's scenario identity,
// which comes after the script block, is read first.
TEST_F(LibraryTest, ASavedGameLoadsOnlyTheLibraryOfItsOwnScenario)
{
    cChunkOwners owners;
    owners.pScriptInterface = &m_Interface;
    owners.bScenarioInfo = true;
    const struct
    {
        const char16_t* savedFrom;   // the library the saved scenario names
        const char16_t* running;     // the library of the scenario running at the load
        bool loads;
    } cases[] = {
        {u"IETestScript81.iel", u"Other.iel", true},
        {u"ietestscript81.IEL", u"", true},   // letter case does not matter
        {u"Other.iel", u"IETestScript81.iel", false},
    };
    for (const auto& c : cases)
    {
        // The block is written with kLibrary loaded in each case; what varies is the name the
        // scenario gives. In the third case the block's library is thus not the one its scenario
        // names, and the load must fail although the running scenario does name it.
        ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
        WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, c.savedFrom);
        cSerializeGame save(u"Saves\\x.sav");
        save.SetOwners(owners);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(save.SaveToBytes(bytes));
        UnloadTriggerLibrary();

        // Switching to the running scenario's name between save and load makes the two sources
        // differ, so the result shows which name the load went by.
        WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, c.running);
        cSerializeGame load(u"Saves\\x.sav");
        load.SetOwners(owners);
        EXPECT_EQ(load.LoadFromBytes(bytes.data(), bytes.size()), c.loads) << U16ToUtf8(c.savedFrom);
        EXPECT_EQ(IsTriggerLibraryLoaded(), c.loads) << U16ToUtf8(c.savedFrom);
        // This holds for the failing case too: the name from the file has replaced the running one
        // even though the load returned false.
        EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), c.savedFrom) << "the file's scenario holds";
        UnloadTriggerLibrary();
    }
}

TEST_F(LibraryTest, LoadingTwiceResetsBetween)
{
    ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
    Tick(2);
    m_Interface.FailScriptGoal();
    // Makes sure a script is still in progress, so that the empty list after the unload means
    // something.
    ASSERT_FALSE(World().GetScripts().empty());
    UnloadTriggerLibrary();
    EXPECT_TRUE(World().GetScripts().empty());
    EXPECT_TRUE(Engine().GetAllRules().empty()) << "its unload deleted its rules";
    EXPECT_TRUE(m_Registry.GetChangedValues().empty()) << "and its variables";
    EXPECT_FALSE(m_Interface.IsScriptGoalFailed());
    EXPECT_FALSE(m_Interface.IsTroopMovementDisabled());
    ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
    EXPECT_EQ(Call("GetStage"), 0);
    // Two rules is the count of a single attach; rules surviving from the first load would raise
    // it.
    EXPECT_EQ(Engine().GetAllRules().size(), 2u);
}

TEST_F(LibraryTest, AGameSavedMidScriptLoadsToTheSameState)
{
    ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
    Tick(2);   // Script_Intro waits
    // GetTriggerFunction's result carries no signature, so the cast must match the library's
    // export exactly. The 77 is data held by the library itself, and GetOwnData reads it back
    // after the load.
    reinterpret_cast<void (*)(int)>(GetTriggerFunction("SetOwnData"))(77);
    m_Interface.FailScriptGoal();
    // From here fields are set directly to values other than their defaults, so one that is
    // dropped from the block shows up as a difference.
    m_Interface.m_bCameraControlDisabled = true;
    m_Interface.m_afSavedCameraSpeeds[1] = 2.5f;
    m_Interface.m_BlinkingArmies.push_back({12, true});
    m_Interface.m_BorderRegions = {3, 9};
    m_Interface.m_TileMarkers.push_back({4, 5, true, 66});
    const std::vector<uint8_t> saved = SaveBlock();

    UnloadTriggerLibrary();
    cByteReader in(saved.data(), saved.size());
    ASSERT_TRUE(m_Interface.Load(in));
    // Load must consume exactly what was saved. Leftover bytes would mean that writer and reader
    // disagree about the layout.
    EXPECT_EQ(in.Remaining(), 0u);
    m_Interface.RestoreAfterLoad();
    // The library was unloaded above, so the load itself has to bring it back before its data and
    // script can be restored.
    EXPECT_TRUE(IsTriggerLibraryLoaded());
    EXPECT_EQ(Call("GetOwnData"), 77);
    EXPECT_EQ(Call("GetStage"), 1);
    cIEScript* pIntro = World().FindScript("Script_Intro");
    ASSERT_NE(pIntro, nullptr);
    // The script resumes at step 1 with its wait still pending, instead of starting over from step
    // 0.
    EXPECT_EQ(pIntro->GetStepIndex(), 1);
    EXPECT_EQ(pIntro->GetWaitCount(), 1);
    EXPECT_TRUE(m_Interface.IsScriptGoalFailed()) << "a failed goal stays failed";
    EXPECT_TRUE(m_Interface.m_bCameraControlDisabled);
    EXPECT_EQ(m_Interface.m_afSavedCameraSpeeds[1], 2.5f);
    EXPECT_EQ(SaveBlock(), saved);

    Tick(6);   // the wait that came back releases the loaded script
    EXPECT_EQ(Call("GetStage"), 4);
}

TEST_F(LibraryTest, ABlockWrittenWithoutTheFailedByteReadsTheGoalAsBefore)
{
    ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
    m_Interface.CompleteScriptGoal();
    std::vector<uint8_t> saved = SaveBlock();
    // Relies on the failed byte being the last one in the block. A field appended after it would
    // make this cut remove the wrong byte.
    saved.pop_back();   // the failed byte
    UnloadTriggerLibrary();
    cByteReader in(saved.data(), saved.size());
    ASSERT_TRUE(m_Interface.Load(in));
    EXPECT_TRUE(m_Interface.IsScriptGoalComplete());
    EXPECT_FALSE(m_Interface.IsScriptGoalFailed());
}

TEST_F(LibraryTest, ABlockCutAnywhereAfterTheLibraryFailsTheLoad)
{
    ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
    Tick(2);
    const std::vector<uint8_t> saved = SaveBlock();
    // Without the goal byte and the failed byte every cut lacks a field.
    for (size_t n = 0; n + 2 < saved.size(); n += 3)
    {
        // Each cut starts without a library, whatever the failed load before it left attached.
        UnloadTriggerLibrary();
        cByteReader in(saved.data(), n);
        EXPECT_FALSE(m_Interface.Load(in)) << n << " of " << saved.size();
    }
}

TEST_F(LibraryTest, RulesTheLibraryLeavesBehindGoWithIt)
{
    ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
    cHotInt* pValue = Make<cHotInt>("cHotInt");
    // The test creates this rule itself, so the library's own cleanup does not know it. Unloading
    // must delete it and also take it off pValue's dependents, or the value would keep a pointer
    // to a deleted rule.
    pValue->AddDependentRule(Engine().CreateRule(Answer, CountFiring, "left behind"));
    UnloadTriggerLibrary();
    EXPECT_TRUE(Engine().GetAllRules().empty());
    EXPECT_TRUE(pValue->GetDependents().empty());
    Tick(2);
    EXPECT_EQ(g_Library.iEvaluations, 0);
}

TEST_F(LibraryTest, TwoSavedScriptsOfOneNameEachComeBackWithTheirOwnPosition)
{
    ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
    auto pBuild = reinterpret_cast<void (*)()>(GetTriggerFunction("Script_Intro"));
    ASSERT_NE(pBuild, nullptr);
    pBuild();
    // The extra wait goes to the first script alone, giving wait counts of 1 and 0. Since both
    // share a name, the counts by index show that each got its own state back in the saved order.
    World().GetScripts().back()->AddWait();
    pBuild();
    ASSERT_EQ(World().GetScripts().size(), 2u);
    const std::vector<uint8_t> saved = SaveBlock();
    UnloadTriggerLibrary();
    cByteReader in(saved.data(), saved.size());
    ASSERT_TRUE(m_Interface.Load(in));
    ASSERT_EQ(World().GetScripts().size(), 2u);
    EXPECT_EQ(World().GetScripts()[0]->GetWaitCount(), 1);
    EXPECT_EQ(World().GetScripts()[1]->GetWaitCount(), 0);
    EXPECT_EQ(SaveBlock(), saved);
}

TEST_F(LibraryTest, ALibraryCallingByPositionReachesTheOperationsOfTheTable)
{
    ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
    auto pProbe = reinterpret_cast<const char* (*)()>(GetTriggerFunction("ProbeSlots"));
    ASSERT_NE(pProbe, nullptr);
    // The probe's answer is compared as one string, so a changed, missing or reordered entry fails
    // the test.
    EXPECT_STREQ(pProbe(), "107=0 9=0 108=1 10=1 157=1 157=0 192=1 8=1 8=304 8=42 56=1 22=1 68=0 19=0");
    EXPECT_TRUE(m_Interface.m_TileMarkers.empty());
    EXPECT_FALSE(m_Interface.IsSimulationPaused());
}

TEST_F(LibraryTest, AMapClickGoesToTheCallbackTheLibraryNamedButNotToOneASaveNamed)
{
    ASSERT_TRUE(LoadTriggerLibrary(kLibrary));
    m_Interface.SetMapClickCallback("OnTestMapClick");
    // The callback takes a left click on tile (5, 6); a right click there and a left click on (4,
    // 6) are not taken.
    EXPECT_TRUE(m_Interface.OnMapClick(5, 6, true));
    EXPECT_FALSE(m_Interface.OnMapClick(5, 6, false));
    EXPECT_FALSE(m_Interface.OnMapClick(4, 6, true));

    const std::vector<uint8_t> saved = SaveBlock();
    UnloadTriggerLibrary();
    cByteReader in(saved.data(), saved.size());
    ASSERT_TRUE(m_Interface.Load(in));
    // The name itself comes back with the save, yet the same click that was taken before is now
    // refused: a restored name is not called until the library sets it again.
    EXPECT_EQ(m_Interface.m_MapClickCallback.m_Name, "OnTestMapClick");
    EXPECT_FALSE(m_Interface.OnMapClick(5, 6, true)) << "the loaded library did not name it";
}

// The recording interface: the older interface order it offers, and a small
// library of that order run on it.
#include <gtest/gtest.h>

#include "scenario/RecordingInterface78.h"
#include "scenario/VirtualSlot.h"
#include "scenario/cScriptInterface.h"

using namespace scripttest;

TEST(RecordingInterface78, OlderOrderShiftsAfterEachInsertedOperation)
{
    const struct
    {
        const char* pName;
        int32_t iNewer;   // position in version 81
        int32_t iOlder;   // position in version 78, -1 when it lacks the operation
    } cases[] = {
        {"Save", VirtualSlotOf(&cScriptInterface::Save), 0},
        {"GetEntity", VirtualSlotOf(&cScriptInterface::GetEntity), 56},
        {"Nop", VirtualSlotOf(&cScriptInterface::Nop), -1},
        {"GetParcelVassalID", VirtualSlotOf(&cScriptInterface::GetParcelVassalID), 57},
        {"GetRegionControllerByName", VirtualSlotOf(&cScriptInterface::GetRegionControllerByName), 59},
        {"EnableFacing", VirtualSlotOf(&cScriptInterface::EnableFacing), 108},
        {"CenterCameraOnCombat", VirtualSlotOf(&cScriptInterface::CenterCameraOnCombat), -1},
        {"EnableCompanySelection", VirtualSlotOf(&cScriptInterface::EnableCompanySelection), 109},
        {"ClearTileMarkers", VirtualSlotOf(&cScriptInterface::ClearTileMarkers), 195},
        {"RegisterScriptBuilder", VirtualSlotOf(&cScriptInterface::RegisterScriptBuilder), 196},
        {"EnableBattleRouting", VirtualSlotOf(&cScriptInterface::EnableBattleRouting), 197},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(cRecordingInterface78::SlotOf(c.pName), c.iOlder);
        if (c.iOlder < 0)
            continue;
        // 0..56 the same, 57..108 one lower, 109 on two lower.
        const int32_t iShift = c.iOlder < 57 ? 0 : c.iOlder < 109 ? 1 : 2;
        EXPECT_EQ(c.iNewer, c.iOlder + iShift);
    }
    // Operation 109 of the older order is 111 of the newer one.
    EXPECT_EQ(VirtualSlotOf(&cScriptInterface::EnableCompanySelection), 111);
}

TEST(RecordingInterface78, RunsAnOlderLibraryAndNotesItsCallsByName)
{
    cRecordingInterface78 rec;
    ASSERT_TRUE(rec.Load(cRecordingInterface78::TestLibrary("RecorderTestScript.iel")));
    EXPECT_EQ(rec.Version(), 78);
    EXPECT_FALSE(rec.Load(cRecordingInterface78::TestLibrary("NoSuchLibrary.iel")));
    ASSERT_TRUE(rec.Load(cRecordingInterface78::TestLibrary("RecorderTestScript.iel")));
    rec.Answer("GetRegionControllerByName", [](const sRecordedCall& c) { return c.args[0] == "London" ? 3 : -1; });
    rec.Attach();
    EXPECT_EQ(rec.CallTexts(), (std::vector<std::string>{
                                   "GetEntity(WORLD)",
                                   "CreateHotVariable(ALWAYS_EVALUATE, cDirtyInt)",
                                   "CreateHotVariable(Stage, cHotInt)",
                                   "SetMapClickCallback(OnClick)",
                                   "RegisterScriptBuilder(Script_Go)",
                                   "RegisterScriptBuilder(OnClick)",
                                   "RegisterScriptBuilder(OnDialogOk)",
                               }));

    // The rule fires on the first tick and step 1 runs in it, each call at
    // its older position reaching the operation of its name.
    size_t uMark = rec.Mark();
    rec.Tick();
    EXPECT_EQ(rec.Variable("Stage"), 1);
    EXPECT_EQ(rec.CallTexts(uMark), (std::vector<std::string>{
                                        "GetParcelVassalID(5)",
                                        "GetRegionControllerByName(London)",
                                        "EnableFacing(true)",
                                        "EnableCompanySelection(false)",
                                        "ClearTileMarkers",
                                        "Wait(0.5)",
                                    }));
    // The timed wait is the game's: step 2 runs once 0.5 s have passed.
    rec.RunSeconds(0.4f);
    EXPECT_EQ(rec.Count("ShowOneButtonDialog"), 0u);
    rec.RunSeconds(0.2f);
    ASSERT_EQ(rec.Count("ShowOneButtonDialog"), 1u);
    EXPECT_TRUE(rec.Called("ShowOneButtonDialog(T_Test, T_Continue, OnDialogOk)"));
    EXPECT_EQ(rec.HeldCount(), 1u);

    // Saved and loaded while the dialog holds its script: the script comes
    // back at its step, still waiting, and the dialog with its callback.
    const sRecordedGame saved = rec.SaveGame();
    EXPECT_EQ(saved.library, (std::vector<uint8_t>{1, 0, 0, 0, 0}));
    ASSERT_TRUE(rec.LoadGame(saved));
    EXPECT_EQ(rec.Scripts(), std::vector<std::string>{"Script_Go"});
    rec.Tick(3);
    EXPECT_EQ(rec.Variable("Stage"), 1);
    rec.PressDialogButton();
    EXPECT_EQ(rec.IntExport("g_iDialogOks"), 1);
    EXPECT_EQ(rec.HeldCount(), 0u);
    rec.PressDialogButton();
    EXPECT_EQ(rec.IntExport("g_iDialogOks"), 1) << "the callback is called once";
    rec.Tick();
    EXPECT_EQ(rec.Variable("Stage"), 5);

    // The map click callback: the test's answers decide, the library's
    // answer is passed back.
    const struct
    {
        int32_t iSelected;
        bool bLeft;
        bool bConsumed;
        int32_t iStage;
    } clicks[] = {
        {7, true, true, 5},
        {8, false, false, 5},
        {7, false, false, 10},
    };
    for (const auto& c : clicks)
    {
        rec.Answer("GetSelectedArmyID", c.iSelected);
        EXPECT_EQ(rec.MapClick(3, 4, c.bLeft), c.bConsumed);
        EXPECT_EQ(rec.Variable("Stage"), c.iStage);
    }
    EXPECT_EQ(rec.SaveBlock(), (std::vector<uint8_t>{10, 0, 0, 0, 1}));

    // Unloading runs the library's detach routine through the interface.
    uMark = rec.Mark();
    rec.Unload();
    EXPECT_EQ(rec.CallTexts(uMark), (std::vector<std::string>{"DeleteHotVariable(cHotInt, Stage)",
                                                              "DeleteHotVariable(cDirtyInt, ALWAYS_EVALUATE)"}));
    EXPECT_TRUE(rec.Scripts().empty());
}

// The combat ambience layers: lists, levels, targets, the music switch and
// the misc layer's pauses.
#include <gtest/gtest.h>

#include <string>

#include "RecordingSoundOutput.h"
#include "core/CrtRand.h"
#include "sound/BattleSounds.h"
#include "sound/cBattleEventSounds.h"
#include "sound/cCombatLayers.h"

namespace {

// Steps the ambient, walla and misc layers frame by frame and checks which files they start and at
// what volume on streams 0, 2 and 3 of a recording output. A layer step moves the level towards
// its target, scales it by the music volume and starts a file when its stream is idle; the misc
// layer also waits out a pause first. Most tests use the fixture's own layers, built on the
// fixture's events. The last two go through UpdateBattleSounds, which works on program-wide
// objects that keep their lists between tests.
struct CombatLayerTest : ::testing::Test
{
    cRecordingSoundOutput out;
    cBattleEventSounds events;
    // The layers are built from events and read its events-per-frame setting, so events has to be
    // declared first.
    cCombatLayers layers{events};

    void FillLists()
    {
        layers.m_Ambient.Add(u"Audio\\Combat\\Ambient1.wav");
        layers.m_Ambient.Add(u"Audio\\Combat\\Ambient2.wav");
        layers.m_Walla.Add(u"Audio\\Combat\\Walla1.wav");
        layers.m_Misc.Add(u"Audio\\Combat\\Misc1.wav");
    }
    // Counts file starts on one stream and leaves out the other recorded stream calls, such as
    // volume changes.
    int StartsOn(int32_t stream) const
    {
        int n = 0;
        for (const auto& s : out.Starts())
            n += s.first == stream;
        return n;
    }
};

TEST_F(CombatLayerTest, WallaStepAndTarget)
{
    EXPECT_EQ(layers.m_Walla.m_iStep, 1) << "the step before the levels are set";
    layers.SetWallaLevels(50, 100);
    EXPECT_EQ(layers.m_Walla.m_iStep, 3);
    // The step is the range between the two levels divided by the events a frame, cut to a whole
    // number. The target is the lower level plus the step for each playing sound: 50 + 10 x 3 = 80
    // and 50 + 16 x 3 = 98. At 20 sounds the sum is 110 and is held at 100.
    const struct { int32_t playing, target; } cases[] = {{0, 50}, {10, 80}, {16, 98}, {20, 100}};
    for (const auto& c : cases) {
        out.m_iPlaying = c.playing;
        layers.WallaStep();
        EXPECT_EQ(layers.m_Walla.m_iTarget, c.target) << c.playing;
    }
    events.m_iMaxEventsPerFrame = 0;
    layers.SetWallaLevels(50, 100);
    EXPECT_EQ(layers.m_Walla.m_iStep, 1) << "no events a frame: no division";
}

TEST_F(CombatLayerTest, LevelsMoveOneUnitAFrameAndReachTheStreamScaledByMusic)
{
    FillLists();
    layers.SetWallaLevels(50, 100);
    out.m_iPlaying = 10;  // target 80 from level 100
    out.m_iMusicVolume = 50;
    layers.WallaStep();   // starts the first walla file
    EXPECT_EQ(StartsOn(2), 1);
    // With the call above this makes 31 steps. The level needs 20 to get from 100 to 80, so the
    // rest show that it stays at its target. The stream then gets 80 x 50 / 100 = 40 percent.
    for (int frame = 0; frame < 30; ++frame)
        layers.WallaStep();
    EXPECT_EQ(layers.m_Walla.m_iLevel, 80) << "99 in the first frame, 80 after 20";
    EXPECT_FLOAT_EQ(out.LastStreamVolume(2), 0.40f);
    EXPECT_EQ(StartsOn(2), 1) << "the stream still plays";

    // Level and target are set to the same value so that the step doesn't move the level before it
    // is scaled.
    layers.m_Ambient.m_iLevel = 70;
    layers.m_Ambient.m_iTarget = 70;
    layers.AmbientStep();
    EXPECT_FLOAT_EQ(out.LastStreamVolume(0), 0.35f) << "music 50 and a layer at 70";
}

TEST_F(CombatLayerTest, MusicOffSilencesOnlyTheAmbientLayer)
{
    FillLists();
    out.m_bMusicOn = false;
    // A due time of 0 lets the misc layer start in its first step instead of waiting out a pause.
    layers.m_Misc.m_iDue = 0;
    layers.AmbientStep();
    layers.MiscStep();
    layers.WallaStep();
    EXPECT_EQ(StartsOn(0), 0);
    EXPECT_EQ(StartsOn(2), 1);
    EXPECT_EQ(StartsOn(3), 1);
    out.m_bMusicOn = true;
    layers.AmbientStep();
    ASSERT_EQ(StartsOn(0), 1);
    EXPECT_EQ(out.Starts().back().second, u"Audio\\Combat\\Ambient2.wav") << "the next file of the list";
}

TEST_F(CombatLayerTest, ListsHold64CopiedNames)
{
    char16_t name[32] = u"Audio\\a.wav";
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(layers.m_Misc.Add(name));
    EXPECT_FALSE(layers.m_Misc.Add(name));
    EXPECT_FALSE(layers.m_Ambient.Add(nullptr));
    EXPECT_EQ(layers.m_Misc.m_iCount, 64);
    // Index 7 is the dot, so the caller's buffer now reads Audio\azwav. A list that stored the
    // pointer would show the changed text.
    name[7] = u'z';
    EXPECT_EQ(layers.m_Misc.m_Names[0], u"Audio\\a.wav") << "the list keeps its own copy";
    layers.m_Misc.Clear();
    EXPECT_EQ(layers.m_Misc.m_iCount, 0);
    // With the pause over, the empty list is the one thing left that can keep the layer silent.
    layers.m_Misc.m_iDue = 0;
    layers.MiscStep();
    EXPECT_TRUE(out.Starts().empty()) << "an empty list is silent";
    EXPECT_FALSE(layers.m_Misc.m_bActive);
}

TEST_F(CombatLayerTest, AmbientTargetFromTheCameraDistance)
{
    // The target is 100 up to a distance of 70 and 50 from 250 on, with a straight line between:
    // 160 is half way and gives 75.
    const struct { float h; int32_t target; } cases[] = {
        {10.0f, 100}, {70.0f, 100}, {160.0f, 75}, {250.0f, 50}, {900.0f, 50},
    };
    for (const auto& c : cases) {
        layers.UpdateAmbientTarget(c.h);
        EXPECT_EQ(layers.m_Ambient.m_iTarget, c.target) << c.h;
    }
    layers.SetAmbientDistances(100.0f, 100.0f);
    layers.UpdateAmbientTarget(100.0f);
    EXPECT_EQ(layers.m_Ambient.m_iTarget, 100) << "an empty distance range never divides";
    layers.UpdateAmbientTarget(101.0f);
    EXPECT_EQ(layers.m_Ambient.m_iTarget, 50);
    out.m_bBattle = false;
    // A distance of 10 would give 100 in a battle, so the unchanged 50 shows that the call left
    // the target alone.
    layers.UpdateAmbientTarget(10.0f);
    EXPECT_EQ(layers.m_Ambient.m_iTarget, 50) << "only during a battle";
}

TEST_F(CombatLayerTest, MiscLayerDrawsAndPauses)
{
    layers.m_Misc.Add(u"Audio\\Combat\\Misc1.wav");
    out.m_bStartedStreamsPlay = false;  // each sound ends at once
    layers.SetMiscPlayTimes(2.0f, 2.0f);
    // Times are in seconds and the due count in frames at 15 a second, so 2 seconds give 30. For 1
    // to 3 seconds the draw lies from 15 up to but not including 45.
    EXPECT_EQ(layers.m_Misc.m_iDue, 30) << "equal times take the minimum";
    layers.SetMiscPlayTimes(1.0f, 3.0f);
    EXPECT_GE(layers.m_Misc.m_iDue, 15);
    EXPECT_LT(layers.m_Misc.m_iDue, 45);

    // The due count is copied before the loop because a start may draw a new one. That many steps
    // stay silent, and the next one starts the sound.
    const int32_t due = layers.m_Misc.m_iDue;
    for (int32_t i = 0; i < due; ++i)
        layers.MiscStep();
    EXPECT_TRUE(out.Starts().empty());
    layers.MiscStep();
    ASSERT_EQ(StartsOn(3), 1);
    EXPECT_EQ(layers.m_Misc.m_iFrames, 0);
    const sMiscLayer& m = layers.m_Misc;
    EXPECT_TRUE(m.m_fPan >= 0.25f && m.m_fPan <= 0.75f);
    EXPECT_TRUE(m.m_iLevel >= 50 && m.m_iLevel <= 100);
    EXPECT_TRUE(m.m_fPitch >= 0.75f && m.m_fPitch <= 1.25f);
    EXPECT_EQ(out.m_Streams.back().m_cWhat, 'p');
    // A list of one plays that name again each time.
    for (int i = 0; i < 200; ++i)
        layers.MiscStep();
    for (const auto& s : out.Starts())
        EXPECT_EQ(s.second, u"Audio\\Combat\\Misc1.wav");
    EXPECT_GE(StartsOn(3), 3);
}

TEST_F(CombatLayerTest, SoundDrawsLeaveTheSimulationsSequenceAlone)
{
    FillLists();
    layers.m_Misc.Add(u"Audio\\Combat\\Misc2.wav");
    out.m_bStartedStreamsPlay = false;
    CrtSrand(9);
    // The reference is the first draw after seeding with 9. After seeding again, a single draw
    // taken by the layers from this sequence would shift the final value.
    const int expected = CrtRand();
    CrtSrand(9);
    for (int i = 0; i < 500; ++i) {
        layers.AmbientStep();
        layers.MiscStep();
        // Redrawing the due time in each round adds more draws and keeps the pauses under 15
        // frames, so the misc layer starts often. The count checked after the loop makes sure that
        // the layers really were drawing.
        layers.SetMiscPlayTimes(0.0f, 1.0f);
        layers.WallaStep();
    }
    EXPECT_GT(StartsOn(3), 2);
    EXPECT_EQ(CrtRand(), expected);
}

TEST_F(CombatLayerTest, ABattleFrameRunsTheLayersAndTheEvents)
{
    // UpdateBattleSounds runs the program-wide layers and events, not the fixture's members, so
    // the lists are filled here and emptied at the end to keep them out of later tests.
    cCombatLayers& program = CombatLayers();
    program.m_Ambient.Add(u"Audio\\Combat\\AmbientBattle1.wav");
    program.m_Walla.Add(u"Audio\\Combat\\Walla1.wav");
    out.m_Eye[0] = 0.0f, out.m_Eye[1] = -300.0f, out.m_Eye[2] = 0.0f;  // beyond the ambient distances
    BattleEventSounds().PlaySoundAtPosition(u"Audio\\x.wav", nullptr, 0);
    UpdateBattleSounds();
    EXPECT_EQ(program.m_Ambient.m_iTarget, 50);
    EXPECT_EQ(StartsOn(0), 1);
    EXPECT_EQ(StartsOn(2), 1);
    ASSERT_EQ(out.m_Plays.size(), 1u);
    EXPECT_EQ(out.m_Plays[0].m_File, u"Audio\\x.wav");
    program.m_Ambient.Clear();
    program.m_Walla.Clear();
}

TEST_F(CombatLayerTest, OutsideABattleNothingStarts)
{
    out.m_bBattle = false;
    CombatLayers().m_Ambient.Add(u"Audio\\Combat\\Ambient1.wav");
    UpdateBattleSounds();
    // The stream record holds volume calls as well as starts, so an empty one means that the
    // layers were not stepped at all.
    EXPECT_TRUE(out.m_Streams.empty());
    EXPECT_TRUE(out.m_Plays.empty());
    CombatLayers().m_Ambient.Clear();
}

}  // namespace

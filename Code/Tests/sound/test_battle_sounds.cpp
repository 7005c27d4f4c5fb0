// The battle event sounds: instances, delays, thinning into composites,
// volume and pan.
#include <gtest/gtest.h>

#include "SoundTableText.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RecordingSoundOutput.h"
#include "client/cClientGameObject.h"
#include "sound/cBattleEventSounds.h"
#include "sound/cSoundTables.h"

namespace {

// Drives the battle event sounds through a recording output that stores play requests for the
// tests to read back. A test queues sounds by event name or by file path, then calls UpdateEvents,
// which stands for one frame: due instances are thinned against a limit, handed to the output and
// removed, while delayed ones wait. The output's fields (slots, playing count, eye, look-at point,
// play answer) steer those decisions, so they are set before the update. The volume and pan tests
// skip the queue and call UpdateListener before asking for values at a position.
struct BattleSounds : ::testing::Test
{
    void SetUp() override
    {
        // The columns are event name, category, folder and file, so the first row plays
        // Audio\M\hit.wav. The "Silent" row stops after its folder and leaves an event that is
        // known but has no file to play. A carriage return ends a row.
        LoadTableText(singles,
                  "Hit\teSoundCategory_Melee\tM\thit.wav\r"
                  "Step\teSoundCategory_MovementFoot\tF\tstep.wav\r"
                  "Odd\tnone\tX\todd.wav\r"
                  "Silent\teSoundCategory_Misc\tX\r");
        LoadTableText(composites,
                  "melee.wav\teSoundCategory_Melee\r"
                  "feet.wav\teSoundCategory_MovementFoot\r");
        // The tables are passed by address and belong to the fixture, so they have to live as long
        // as events may look names up in them.
        events.SetTables(&singles, &composites);
        out.m_LookAt[0] = 0.0f, out.m_LookAt[1] = 0.0f;
    }
    // n event instances of the name at the look-at point.
    void Queue(const char* name, int n)
    {
        for (int i = 0; i < n; ++i)
            events.PlayObjectSound(name, NewObject(), false, 0);
    }
    // Objects outlive the instances attached to them.
    cClientGameObject* NewObject()
    {
        objects.push_back(std::make_unique<cClientGameObject>());
        return objects.back().get();
    }
    // Counts exact matches of the full path, with each comparison adding 0 or 1. A wrong folder or
    // a composite in place of a single therefore shows up as a missing play.
    int Played(const std::u16string& file) const
    {
        int n = 0;
        for (const auto& p : out.m_Plays)
            n += p.m_File == file;
        return n;
    }

    // Nothing here hands the output to events, yet its fields decide what events does. The tests
    // change them directly, and the change takes effect at the next call.
    cRecordingSoundOutput out;
    cSingleEventSoundDatabase singles;
    cCompositeSoundDatabase composites;
    // Members are destroyed in reverse order, so declaring the objects before events keeps them
    // alive until the instances that point to them are gone. The unique_ptr keeps an object's
    // address fixed while the vector grows.
    std::vector<std::unique_ptr<cClientGameObject>> objects;
    cBattleEventSounds events;
};

TEST_F(BattleSounds, MergeCountThreeSevenEventsLimitTwo)
{
    // Three hits become one composite, so 7 events shrink to 1 composite and 4 singles, then to 2
    // composites and 1 single. Fewer than three singles remain, so merging ends there with 3
    // sounds, although the limit is 2.
    events.SetSinglesPerComposite(eSoundCategory_Melee, 3);
    out.m_iSlots = 2;
    Queue("Hit", 7);
    events.UpdateEvents();
    EXPECT_EQ(Played(u"Audio\\CompositeSounds\\melee.wav"), 2);
    EXPECT_EQ(Played(u"Audio\\M\\hit.wav"), 1);
    EXPECT_EQ(out.m_Plays.size(), 3u);
    EXPECT_EQ(events.GetHandledCount(), 3);
    EXPECT_EQ(events.GetInstanceCount(), 0);
    // Composites play first.
    ASSERT_EQ(out.m_Plays.size(), 3u);
    EXPECT_EQ(out.m_Plays[0].m_File, u"Audio\\CompositeSounds\\melee.wav");
}

TEST_F(BattleSounds, LimitsAndMergeCounts)
{
    // The limit is the smaller of the free slots (slots minus playing) and maxPerFrame: 32 - 30 =
    // 2 in the third row, 4 in the fourth. In that fourth row 9 hits merged in pairs give 4
    // composites and 1 single. In the fifth, 5 hits give 1 composite and 2 singles, and one of
    // those singles is dropped to meet the limit of 1.
    const struct
    {
        int32_t slots, playing, maxPerFrame, merge, hits, steps;
        int composites, singleHits, singleSteps;
        const char* why;
    } cases[] = {
        {2, 0, 16, 0, 7, 0, 0, 7, 0, "merge count 0 merges and drops nothing"},
        {32, 0, 16, 3, 10, 0, 0, 10, 0, "within the limit nothing is thinned"},
        {32, 30, 16, 3, 7, 0, 2, 1, 0, "the limit is the free slots"},
        {32, 0, 4, 2, 9, 0, 4, 1, 0, "the limit is lowered to the frame's most"},
        {32, 0, 1, 3, 5, 0, 1, 1, 0, "settled but over the limit: one of the two left is dropped"},
        {32, 0, 2, 3, 4, 4, 2, 1, 1, "two categories each merge once"},
    };
    // The rounds share one events object. All queued sounds have delay 0 and leave in the same
    // update, so clearing the recorded plays and setting the limits again is enough to separate
    // the rounds.
    for (const auto& c : cases) {
        out.m_Plays.clear();
        out.m_iSlots = c.slots, out.m_iPlaying = c.playing;
        events.m_iMaxEventsPerFrame = c.maxPerFrame;
        events.SetSinglesPerComposite(eSoundCategory_Melee, c.merge);
        events.SetSinglesPerComposite(eSoundCategory_MovementFoot, c.merge);
        Queue("Hit", c.hits);
        Queue("Step", c.steps);
        events.UpdateEvents();
        EXPECT_EQ(Played(u"Audio\\CompositeSounds\\melee.wav") + Played(u"Audio\\CompositeSounds\\feet.wav"),
                  c.composites)
            << c.why;
        EXPECT_EQ(Played(u"Audio\\M\\hit.wav"), c.singleHits) << c.why;
        EXPECT_EQ(Played(u"Audio\\F\\step.wav"), c.singleSteps) << c.why;
    }
}

TEST_F(BattleSounds, DelaysUnknownEventsAndFlatFiles)
{
    // The last argument is a delay in frames: a delay of 2 lets two updates pass and plays in the
    // third. A null position is accepted and means a flat sound, whereas a null or empty file name
    // is refused.
    const float at[3] = {1.0f, 2.0f, 0.0f};
    ASSERT_TRUE(events.PlaySoundAtPosition(u"Audio\\x.wav", at, 2));
    ASSERT_TRUE(events.PlaySoundAtPosition(u"Audio\\flat.wav", nullptr, 0));
    EXPECT_FALSE(events.PlaySoundAtPosition(nullptr, at, 0));
    EXPECT_FALSE(events.PlaySoundAtPosition(u"", at, 0));
    Queue("NotAnEvent", 1);
    Queue("Silent", 1);
    // The four are the two accepted files and the two named events. An unknown name still becomes
    // an instance here and is discarded in the next update, not when it is queued.
    EXPECT_EQ(events.GetInstanceCount(), 4);

    events.UpdateEvents();  // frame 1: the flat file plays, the unknown event goes
    ASSERT_EQ(out.m_Plays.size(), 1u);
    // This refers into the recorded plays, which a later update adds to, so its values are checked
    // before UpdateEvents runs again.
    const sSoundPlay& flat = out.m_Plays[0].m_Play;
    EXPECT_EQ(out.m_Plays[0].m_File, u"Audio\\flat.wav");
    EXPECT_EQ(flat.m_iKind, -2);
    EXPECT_FLOAT_EQ(flat.m_fVolume, 0.8f);
    EXPECT_FLOAT_EQ(flat.m_fPan, 0.5f);
    EXPECT_FLOAT_EQ(flat.m_fPitch, 1.0f);
    EXPECT_EQ(events.GetInstanceCount(), 1) << "only the delayed sound waits";
    EXPECT_EQ(events.GetHandledCount(), 1) << "the event without files counts as handled";

    events.UpdateEvents();  // frame 2: still waiting
    EXPECT_EQ(out.m_Plays.size(), 1u);
    events.UpdateEvents();  // frame 3: plays
    ASSERT_EQ(out.m_Plays.size(), 2u);
    const sSoundPlay& placed = out.m_Plays[1].m_Play;
    // A sound with a position gets kind 1, against -2 for the flat one, and its pitch varies
    // around 1 where the flat sound keeps exactly 1.
    EXPECT_EQ(placed.m_iKind, 1);
    EXPECT_FLOAT_EQ(placed.m_fVolume, 0.1f) << "with no maximum distance every event sounds at the minimum level";
    EXPECT_GE(placed.m_fPitch, 0.75f);
    EXPECT_LE(placed.m_fPitch, 1.25f);
    EXPECT_EQ(events.GetInstanceCount(), 0);
    EXPECT_GT(events.GetPooledCount(), 0);
}

TEST_F(BattleSounds, LoopingSoundsGiveTheirIdAndLoseItWhenRefused)
{
    cClientGameObject object;
    events.PlayObjectSound("Hit", &object, true, 0);
    // The id is written to the object as soon as a looping sound is queued, before any update, so
    // the caller can find the instance at once.
    const int32_t id = object.m_iSoundInstance;
    EXPECT_NE(id, -1);
    ASSERT_TRUE(events.FindInstance(id));
    // The output still records the request when it answers false. That makes the refused play
    // visible here, while the object's id goes back to -1 so that it no longer names a sound that
    // never started.
    out.m_bPlayAnswer = false;
    events.UpdateEvents();
    ASSERT_EQ(out.m_Plays.size(), 1u);
    EXPECT_EQ(out.m_Plays[0].m_Play.m_iID, id);
    EXPECT_TRUE(out.m_Plays[0].m_Play.m_bLooping);
    EXPECT_EQ(object.m_iSoundInstance, -1);
    events.PlayObjectSound(nullptr, &object, true, 0);
    events.PlayObjectSound("Hit", nullptr, true, 0);
    // Zero covers two rules: the refused hit is not kept for another try, and a null name or a
    // null object queues nothing.
    EXPECT_EQ(events.GetInstanceCount(), 0);
    Queue("Hit", 3);
    EXPECT_GE(events.ClearInstances(), 0);
    EXPECT_EQ(events.GetInstanceCount(), 0);
    Queue("Hit", 1);
    EXPECT_TRUE(events.FindInstance(1)) << "ids start at 1 again";
}

TEST_F(BattleSounds, AnObjectThatGoesLeavesItsWaitingSoundsSafe)
{
    auto object = std::make_unique<cClientGameObject>();
    // The delay of 1 keeps the hit waiting past the first update, so its instance is still queued
    // when the object is destroyed. Without the delay both sounds would be finished by then.
    events.PlayObjectSound("Hit", object.get(), true, 1);
    events.PlayObjectSound("Step", object.get(), false, 0);
    events.UpdateEvents();  // the step is queued and played, the hit waits
    object.reset();
    out.m_bPlayAnswer = false;  // a refusal would reset the gone object's field
    events.UpdateEvents();
    ASSERT_EQ(out.m_Plays.size(), 2u);
    EXPECT_EQ(out.m_Plays[1].m_File, u"Audio\\M\\hit.wav");
    EXPECT_EQ(events.GetInstanceCount(), 0);
}

TEST_F(BattleSounds, VolumeFallsWithDistance)
{
    events.m_fMaxDistance = 100.0f;
    // The volume falls in a straight line from the centre level to zero at the maximum distance,
    // then is raised to the minimum. At 50 of 100 it is 0.70 x 0.5 = 0.35; at 95 it would be 0.035
    // and becomes 0.10.
    const struct { float x; float volume; } cases[] = {
        {0.0f, 0.70f},   // the centre level at the look-at point
        {50.0f, 0.35f},  // half way
        {95.0f, 0.10f},  // raised to the minimum
        {150.0f, 0.10f}, // beyond the distance: the minimum
    };
    events.UpdateListener();
    for (const auto& c : cases) {
        const float p[3] = {c.x, 0.0f, 0.0f};
        EXPECT_NEAR(events.EventVolumeAtDistance(p), c.volume, 1e-6) << c.x;
    }
    // The effects volume is a percentage that is read at the call, so no new UpdateListener is
    // needed: 0.70 x 50 / 100 = 0.35.
    out.m_iEffectsVolume = 50;
    const float p[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_NEAR(events.EventVolumeAtDistance(p), 0.35f, 1e-6);
    events.m_iCenterLevel = 200;
    events.m_iMaxLevel = 80;
    out.m_iEffectsVolume = 100;
    EXPECT_NEAR(events.EventVolumeAtDistance(p), 0.80f, 1e-6) << "held at the maximum level";
}

TEST_F(BattleSounds, PanStaysInRangeAndSidesSplitAtTheCentre)
{
    // A camera looking along the diagonal; points left and right of the line.
    out.m_Eye[0] = -100.0f, out.m_Eye[1] = -100.0f;
    events.UpdateListener();
    events.m_fPanFactor = 0.01f;
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(events.EventPanAtPosition(centre), 0.5f);
    const float left[3] = {-10.0f, 10.0f, 0.0f}, right[3] = {10.0f, -10.0f, 0.0f};
    const float l = events.EventPanAtPosition(left), r = events.EventPanAtPosition(right);
    EXPECT_GT(l, 0.5f);
    EXPECT_LT(r, 0.5f);
    const float onLine[3] = {50.0f, 50.0f, 0.0f};
    EXPECT_FLOAT_EQ(events.EventPanAtPosition(onLine), 0.5f) << "acos of a rounded 1.0000001 is held at 0";
    const float far[3] = {-5000.0f, 5000.0f, 0.0f};
    const float f = events.EventPanAtPosition(far);
    EXPECT_FLOAT_EQ(f, 1.0f) << "held in 0..1";

    // A viewing line along y: the sides still fall on each side of 0.5.
    out.m_Eye[0] = 0.0f, out.m_Eye[1] = -100.0f;
    events.UpdateListener();
    const float east[3] = {20.0f, 0.0f, 0.0f}, west[3] = {-20.0f, 0.0f, 0.0f};
    EXPECT_LT(events.EventPanAtPosition(east), 0.5f);
    EXPECT_GT(events.EventPanAtPosition(west), 0.5f);
    for (float x : {-1e9f, 1e9f}) {
        const float p[3] = {x, 3.0f, 0.0f};
        const float pan = events.EventPanAtPosition(p);
        // Comparisons with NaN are false, so this also fails when the pan is not a number, not
        // just when it is out of range.
        EXPECT_TRUE(pan >= 0.0f && pan <= 1.0f) << x;
    }
}

TEST_F(BattleSounds, WallaPanFollowsTheFramesSounds)
{
    out.m_Eye[0] = -100.0f, out.m_Eye[1] = -100.0f;
    events.UpdateEvents();
    EXPECT_FLOAT_EQ(events.GetWallaPan(), 0.5f) << "no sound: centred";
    Queue("Hit", 3);
    // Instances without a server object sound at the look-at point.
    events.UpdateEvents();
    EXPECT_FLOAT_EQ(events.GetWallaPan(), 0.5f);
    // This point is well to the left of the view and would pull an average above 0.5 if it were
    // counted.
    const float west[3] = {-30.0f, 30.0f, 0.0f};
    events.PlaySoundAtPosition(u"Audio\\x.wav", west, 0);
    events.UpdateEvents();
    EXPECT_FLOAT_EQ(events.GetWallaPan(), 0.5f) << "files played by path are not in the average's count";
}

}  // namespace

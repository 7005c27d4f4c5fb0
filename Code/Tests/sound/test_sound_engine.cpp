// The sound engine over the sound layer on OpenAL Soft's null output: the
// sound table's limits, the rules against repeats and for taking over a slot,
// stopped and finished slots, playback rates, loops, streams and their bad
// indexes, and what missing or broken files do.
#include "SoundFixture.h"

namespace
{
using SoundEngineTest = SoundTest;

TEST_F(SoundEngineTest, AFullTableAnswersMinusOneEvenForANameItHolds)
{
    cSoundEngine& e = OpenEngine(32, 2);
    EXPECT_EQ(e.AddSound(u"Audio\\tone.wav"), 0);
    EXPECT_EQ(e.AddSound(u"AUDIO\\TONE.WAV"), 0) << "names compare without case";
    EXPECT_EQ(e.LoadSound(u"Audio\\t1.wav"), 1);
    EXPECT_GT(e.GetLoadedBytes(), 0);
    EXPECT_EQ(e.AddSound(u"Audio\\tone.wav"), -1);
    EXPECT_EQ(e.LoadSound(u"Audio\\t1.wav"), -1);
    EXPECT_EQ(e.AddSound(u"Audio\\t2.wav"), -1);
    EXPECT_FALSE(e.AllocateSoundTable(0));
    EXPECT_TRUE(e.AllocateSoundTable(5000));
    EXPECT_EQ(e.GetSoundCount(), 0);
}

TEST_F(SoundEngineTest, ARepeatWithinTheDelayIsRefused)
{
    cSoundEngine& e = OpenEngine();
    e.m_bRefuseWhilePlaying = false;
    e.m_iRepeatDelay = 3;
    ASSERT_EQ(Play(u"Audio\\tone.wav", 10), 0);
    const struct
    {
        int32_t start;
        bool plays;
    } cases[] = {{10, false}, {12, false}, {13, false}, {14, true}};
    for (const auto& c : cases)
        EXPECT_EQ(Play(u"Audio\\tone.wav", c.start) >= 0, c.plays) << c.start;
    // Another sound is no repeat.
    EXPECT_GE(Play(u"Audio\\t1.wav", 11), 0);
    // The initial delay of -1 refuses only start times that run backwards.
    e.EndAllSamples();
    e.m_iRepeatDelay = -1;
    ASSERT_GE(Play(u"Audio\\tone.wav", 20), 0);
    EXPECT_GE(Play(u"Audio\\tone.wav", 20), 0);
    EXPECT_EQ(Play(u"Audio\\tone.wav", 18), -1);
    // Refuse-while-playing: never over itself, whatever the times.
    e.m_bRefuseWhilePlaying = true;
    EXPECT_EQ(Play(u"Audio\\tone.wav", 1000), -1);
    EXPECT_EQ(MilesRecordCount("start"), 5u);
}

TEST_F(SoundEngineTest, ABusySlotYieldsOnlyToASmallerPriorityNumber)
{
    // Two slots playing at priorities a and b; a request at priority 5.
    const struct
    {
        int32_t a, b;
        int32_t expected;  // the slot taken, or -1
    } cases[] = {
        {5, 5, -1}, {3, 4, -1}, {0, 0, -1}, {7, 5, 0}, {6, 9, 1}, {8, 8, 0},
    };
    for (const auto& c : cases)
    {
        cSoundEngine& e = OpenEngine(2);
        e.m_bRefuseWhilePlaying = false;
        e.m_bStealWhenFull = true;
        ASSERT_EQ(Play(Tone(1).c_str(), 1, c.a), 0);
        ASSERT_EQ(Play(Tone(2).c_str(), 2, c.b), 1);
        EXPECT_EQ(Play(Tone(3).c_str(), 3, 5), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(e.CountPlayingSamples(), 2);
    }
    // Without steal-when-full only a battle sound without position (kind -2) takes over.
    cSoundEngine& e = OpenEngine(1);
    ASSERT_EQ(Play(Tone(1).c_str(), 1, 9), 0);
    EXPECT_EQ(Play(Tone(2).c_str(), 2, 5, 1), -1);
    EXPECT_EQ(Play(Tone(2).c_str(), 2, 5, -2), 0);
    EXPECT_EQ(e.GetSlotRecord(0)->m_iSoundIndex, e.FindSound(Tone(2).c_str())->m_iIndex);
}

TEST_F(SoundEngineTest, StoppedAndFinishedSlotsAreFree)
{
    cSoundEngine& e = OpenEngine(2);
    ASSERT_EQ(Play(Tone(1).c_str(), 1), 0);
    ASSERT_EQ(Play(Tone(2).c_str(), 2), 1);
    EXPECT_EQ(Play(Tone(3).c_str(), 3), -1) << "full, and nothing may be taken over";
    EXPECT_TRUE(e.StopSample(0));
    EXPECT_FALSE(e.StopSample(2));
    EXPECT_FALSE(e.EndSample(-1));
    EXPECT_EQ(Play(Tone(3).c_str(), 3), 0);
    EXPECT_EQ(e.FindSlotById(3), 0);
    // A sound played to its end frees its slot; an endless one keeps it.
    e.EndAllSamples();
    ASSERT_EQ(Play(Tone(4).c_str(), 4), 0);
    ASSERT_EQ(Play(Tone(5).c_str(), 5, 0, -1, 1.0f, 0), 1);
    MilesMix(kToneFrames * 3);
    EXPECT_FALSE(e.IsSlotPlaying(0));
    EXPECT_TRUE(e.IsSlotPlaying(1));
    EXPECT_GT(MilesLastPeak(), 1000) << "the tone was mixed";
    EXPECT_EQ(e.CountPlayingSamples(), 1);
    e.StopSamplesOfKind(-1);
    EXPECT_EQ(e.CountPlayingSamples(), 0);
    EXPECT_EQ(MilesRecordCount("stop"), 1u);
}

TEST_F(SoundEngineTest, PanSetsTheChannelLevelsUnlessItIsOff)
{
    cSoundEngine& e = OpenEngine();
    const struct
    {
        bool panOn;
        float pan;
        float heardVolume, heardPan;  // the louder channel, and the pan the levels make
    } cases[] = {{true, 0.5f, 0.8f, 0.5f}, {true, 0.0f, 0.8f, 0.0f}, {true, 0.75f, 0.8f, 0.75f},
                 {false, 0.0f, 0.8f, 0.5f}, {false, 1.0f, 0.8f, 0.5f}};
    int32_t time = 0;
    for (const auto& c : cases)
    {
        e.EnablePan(c.panOn);
        sSoundPlayRecord& r = e.GetPlayRequest();
        r = sSoundPlayRecord{};
        r.m_iSoundIndex = e.LoadSound(u"Audio\\tone.wav");
        r.m_fVolume = 0.8f;
        r.m_fPan = c.pan;
        r.m_iStartTime = time += 10;
        r.m_iId = time;
        MilesRecordStart();
        ASSERT_GE(e.PlaySample(r), 0);
        const std::vector<sMilesEvent> record = MilesRecordTake();
        ASSERT_EQ(record.size(), 1u);
        EXPECT_NEAR(record[0].volume, c.heardVolume, 1e-5) << c.panOn << " " << c.pan;
        EXPECT_NEAR(record[0].pan, c.heardPan, 1e-5) << c.panOn << " " << c.pan;
        e.EndAllSamples();
    }
}

TEST_F(SoundEngineTest, APitchFactorScalesTheFilesRate)
{
    cSoundEngine& e = OpenEngine();
    const struct
    {
        float pitch;
        int32_t rate;
    } cases[] = {{1.0f, 22050}, {0.5f, 11025}, {2.0f, 44100}, {1.25f, 27562}};
    for (const auto& c : cases)
    {
        const int32_t slot = Play(u"Audio\\tone.wav", 0, 0, -1, c.pitch);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(e.GetSlotPlaybackRate(slot), c.rate) << c.pitch;
        e.EndAllSamples();
    }
    // Half the rate plays twice as long.
    ASSERT_EQ(Play(u"Audio\\tone.wav", 0, 0, -1, 0.5f), 0);
    MilesMix(kToneFrames * 3 / 2);
    EXPECT_TRUE(e.IsSlotPlaying(0));
    MilesMix(kToneFrames);
    EXPECT_FALSE(e.IsSlotPlaying(0));
}

TEST_F(SoundEngineTest, StreamIndexesOutsideZeroToFourAreIgnored)
{
    cSoundEngine& e = OpenEngine();
    for (int32_t bad : {5, -1})
    {
        EXPECT_FALSE(e.OpenStream(u"Audio\\tone.mp3", bad, 1));
        EXPECT_FALSE(e.IsStreamPlaying(bad));
        e.SetStreamVolumePan(bad, 0.3f, 0.2f);
        EXPECT_EQ(e.GetStreamPan(bad), 0.0f);
        e.PauseStream(bad);
        e.SetStreamPitch(bad, 0.5f);
        e.CloseStream(bad);
    }
    EXPECT_EQ(MilesRecordCount("open stream"), 0u);
    // A good index: the MP3 plays, pauses, resumes, and halves its rate.
    e.SetStreamVolumePan(3, 0.4f, 0.25f);
    ASSERT_TRUE(e.OpenStream(u"Audio\\tone.mp3", 3, 1));
    EXPECT_TRUE(e.IsStreamPlaying(3));
    EXPECT_EQ(e.GetStreamPlaybackRate(3), 22050);
    e.SetStreamPitch(3, 0.5f);
    EXPECT_EQ(e.GetStreamPlaybackRate(3), 11025);
    e.PauseStream(3);
    EXPECT_FALSE(e.IsStreamPlaying(3));
    e.ResumeStream(3);
    EXPECT_TRUE(e.IsStreamPlaying(3));
    MilesMix(22050);
    EXPECT_TRUE(e.IsStreamPlaying(3)) << "0.55 s at half rate lasts 1.1 s";
    EXPECT_GT(MilesLastPeak(), 1000);
    MilesMix(22050);
    EXPECT_FALSE(e.IsStreamPlaying(3)) << "played once";
    const std::vector<sMilesEvent> record = MilesRecordTake();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.front().what, "open stream");
    EXPECT_NEAR(record[1].volume, 0.4f, 1e-4);
    EXPECT_NEAR(record[1].pan, 0.25f, 1e-4);
}

TEST_F(SoundEngineTest, AStreamLoopsAsOftenAsAsked)
{
    cSoundEngine& e = OpenEngine();
    ASSERT_TRUE(e.OpenStream(u"Audio\\tone.wav", 0, 3));
    MilesMix(kToneFrames * 5 / 2);
    EXPECT_TRUE(e.IsStreamPlaying(0));
    MilesMix(kToneFrames);
    EXPECT_FALSE(e.IsStreamPlaying(0));
    ASSERT_TRUE(e.OpenStream(u"Audio\\tone.wav", 0, 0));
    MilesMix(kToneFrames * 10);
    EXPECT_TRUE(e.IsStreamPlaying(0)) << "loop count 0 plays endlessly";
}

TEST_F(SoundEngineTest, MissingAndBrokenFilesAreSilent)
{
    cSoundEngine& e = OpenEngine();
    // A missing file still has its entry; playing it reads nothing.
    const int32_t missing = e.LoadSound(u"Audio\\none.wav");
    EXPECT_GE(missing, 0);
    EXPECT_EQ(e.GetSound(missing)->m_pData, nullptr);
    EXPECT_EQ(Play(u"Audio\\none.wav"), -1);
    // A broken file is read but refused by the layer: nothing plays.
    Play(u"Audio\\broken.wav");
    EXPECT_EQ(e.CountPlayingSamples(), 0);
    EXPECT_EQ(MilesRecordCount("refuse"), 1u);
    // A missing or broken stream opens "successfully" and plays nothing.
    for (const char16_t* pName : {u"Audio\\none.mp3", u"Audio\\broken.wav"})
    {
        EXPECT_TRUE(e.OpenStream(pName, 1, 1));
        EXPECT_FALSE(e.IsStreamPlaying(1));
    }
    EXPECT_EQ(MilesRecordCount("refuse stream"), 2u);
    // A name longer than the layer takes is cut, not overrun.
    std::u16string longName(2000, u'a');
    EXPECT_EQ(SoundLibraryName(longName.c_str()).size(), cSoundEngine::kMaxNameBytes - 1);
    EXPECT_TRUE(e.OpenStream(longName.c_str(), 2, 1));
    EXPECT_FALSE(e.IsStreamPlaying(2));
}

TEST_F(SoundEngineTest, ThirtyTwoSlotsAtMostAndNoThreeDimensionalProvider)
{
    cSoundEngine& e = OpenEngine(40);
    EXPECT_EQ(e.GetSampleSlotCount(), 40) << "the manager clamps; the engine takes what it is given";
    e.m_b3DWanted = true;
    EXPECT_EQ(e.Choose3DProvider(), -1);
    EXPECT_EQ(e.Get3DProviderClass(), cSoundEngine::kNoProvider);
    EXPECT_EQ(e.Choose3DProvider(), 0) << "chosen once";
    EXPECT_TRUE(e.Shutdown());
    EXPECT_TRUE(e.Shutdown());
    EXPECT_FALSE(e.HasDriver());
    // Zero slots: the output does not open.
    m_pEngine = std::make_unique<cSoundEngine>();
    m_pEngine->m_iMaxSampleSlots = 0;
    EXPECT_FALSE(m_pEngine->OpenDriver());
}
}  // namespace

// The sound manager over the engine on the null output: the no-sound debug
// flag, kingdom against battle effects, volumes as percentages reaching the
// engine as 0..1 (the combat layers scaled by the music volume), sound off
// and on, requests that keep the previous volume, random music with the
// ambience on the kingdom map, and a music draw that leaves the simulation's
// random sequence alone.
#include "SoundFixture.h"
#include "sound/BattleSounds.h"

#include <set>

#include "core/CrtRand.h"
#include "maps/cMapList.h"
#include "shell/GameInfo.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"
#include "sound/cVoiceSoundDB.h"

namespace
{
// Runs the sound manager over a real engine on a null output, with small music and ambience files
// copied into a temporary game folder. The manager takes its volumes and switches from the global
// game info and its mode from the current map, so the fixture saves that state, sets known values
// and puts it back afterwards. A test usually calls Ready to load the databases, picks a map, then
// plays effects or calls UpdateStreams as a frame would. Results are read from the engine's slots
// and streams and from the recorded sound layer calls.
class SoundManagerTest : public SoundTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides the m_Root folder that the copies below
        // go into.
        SoundTest::SetUp();
        std::filesystem::create_directories(m_Root / "Audio" / "Music");
        std::filesystem::create_directories(m_Root / "Audio" / "Ambience");
        const std::filesystem::path mp3 = std::filesystem::path(GAME_FIXTURES_DIR) / "sound" / "tone.mp3";
        for (int i = 1; i <= 10; ++i)
            std::filesystem::copy_file(mp3, m_Root / "Audio" / "Music" / ("Drask3Underscore" + std::to_string(i) + ".mp3"));
        std::filesystem::copy_file(mp3, m_Root / "Audio" / "Ambience" / "Ambience.mp3");
        // The files were added behind the file system's back, so its cache is dropped before
        // anything looks them up.
        cFileSystem::InvalidateCache();
        // The map list is global and outlives a test, so it is initialized only when the kingdom
        // map isn't there yet.
        ASSERT_TRUE(gGame.m_MapList.GetMap(KINGDOM) || gGame.m_MapList.initialize());
        // The copy is taken before the options are overwritten. The three volumes differ (70, 60,
        // 50), so a value that reaches the wrong stream is noticed.
        m_Saved = gGameInfo;
        gGameInfo.m_bSoundsOn = gGameInfo.m_bMusicOn = 1;
        gGameInfo.m_iMusicVolume = 70, gGameInfo.m_iSfxVolume = 60, gGameInfo.m_iSpeechVolume = 50;
        m_pSound = std::make_unique<cSoundManager>();
    }
    void TearDown() override
    {
        // The manager goes before the options are restored and before the base class takes down
        // what it runs on.
        m_pSound.reset();
        gGameInfo = m_Saved;
        gGame.m_uFlags &= ~cSoundManager::kNoSoundFlag;
        gGame.m_MapList.SetCurrentMap(-1);
        SoundTest::TearDown();
    }
    // Loads the databases, after which the engine exists. Settings that are read during loading,
    // such as the no-sound flag or the files on disk, have to be in place before this call. EXPECT
    // is used because gtest's ASSERT macros return without a value and don't compile in a function
    // that returns a reference.
    cSoundManager& Ready()
    {
        EXPECT_TRUE(m_pSound->LoadDatabases());
        EXPECT_TRUE(m_pSound->IsReady());
        return *m_pSound;
    }
    static void Map(int32_t kind) { gGame.m_MapList.SetCurrentMap(kind); }

    GameInfo m_Saved;
    std::unique_ptr<cSoundManager> m_pSound;
};

TEST_F(SoundManagerTest, TheNoSoundFlagLeavesNoEngineAndEveryPlayFails)
{
    // Set after the manager is constructed but before LoadDatabases, which still succeeds and
    // leaves the engine null.
    gGame.m_uFlags |= cSoundManager::kNoSoundFlag;
    cSoundManager& s = *m_pSound;
    EXPECT_TRUE(s.LoadDatabases());
    EXPECT_EQ(s.GetEngine(), nullptr);
    EXPECT_FALSE(s.IsReady());
    Map(KINGDOM);
    EXPECT_FALSE(s.PlaySoundFile(-1, -1, u"Audio\\tone.wav", 1.0f, 0.5f, 1.0f, 0, 0, false));
    EXPECT_FALSE(s.PlayKingdomSoundFile(u"Audio\\tone.wav", 80));
    EXPECT_FALSE(s.StartStream(u"Audio\\tone.mp3", 0, 0));
    EXPECT_FALSE(s.StopSoundById(3));
    EXPECT_EQ(s.GetMasterVolume(), 0.0f);
    // The frame update has to cope with the null engine too, as it is called whether or not there
    // is sound.
    s.UpdateStreams();
    EXPECT_EQ(MilesRecordCount("start"), 0u);
}

TEST_F(SoundManagerTest, KingdomAndBattleEffectsPlayOnlyOnTheirMap)
{
    cSoundManager& s = Ready();
    EXPECT_EQ(s.GetEngine()->GetSampleSlotCount(), 32);
    EXPECT_FALSE(s.GetEngine()->m_bRefuseWhilePlaying);
    const struct
    {
        int32_t map;
        bool enabled, kingdom, battle;
    } cases[] = {
        {KINGDOM, true, true, false}, {COMBAT, true, false, true}, {-1, true, false, false},
        {KINGDOM, false, false, false}, {COMBAT, false, false, false},
    };
    int32_t time = 0;
    for (const auto& c : cases)
    {
        Map(c.map);
        s.EnableSound(c.enabled);
        // The start time keeps rising because the engine refuses a repeat of the same sound whose
        // start time runs backwards.
        time += 10;
        EXPECT_EQ(s.PlayKingdomSoundFile(Tone(1).c_str(), 80, time), c.kingdom) << c.map << c.enabled;
        EXPECT_EQ(s.PlayBattleSoundFile(Tone(2).c_str(), 80, time), c.battle) << c.map << c.enabled;
    }
    // A kingdom effect: kind 0, effects-scaled volume (80 % of 60 %), pan 0.5.
    Map(KINGDOM);
    s.EnableSound(true);
    // Two effects were accepted above, the kingdom one in the first row and the battle one in the
    // second. Nothing has been mixed, so both still hold slots 0 and 1 and this sound lands in
    // slot 2.
    ASSERT_TRUE(s.PlayKingdomSoundFile(Tone(3).c_str(), 80, 100));
    const cSoundEngine& e = *s.GetEngine();
    const sSoundPlayRecord* r = e.GetSlotRecord(2);  // after the two effects above
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_iKind, 0);
    EXPECT_NEAR(r->m_fVolume, 0.48f, 1e-5);
    EXPECT_EQ(r->m_fPan, 0.5f);
    // Entering a battle ends the kingdom effects and closes the streams.
    s.StopAllStreams();
    EXPECT_EQ(e.CountPlayingSamples(), 1) << "the battle effect goes on";
}

TEST_F(SoundManagerTest, VolumesReachTheEngineAsFractionsAndTheLayersFollowTheMusic)
{
    cSoundManager& s = Ready();
    const cSoundEngine& e = *s.GetEngine();
    EXPECT_NEAR(e.GetStreamVolume(kMusicStream), 0.70f, 1e-5);
    EXPECT_NEAR(e.GetStreamVolume(kSecondStream), 0.50f, 1e-5);
    EXPECT_NEAR(e.GetStreamVolume(kVoiceStream), 0.50f, 1e-5);
    EXPECT_NEAR(s.GetMasterVolume(), 0.60f, 1e-5);
    // In a battle each layer's stream gets music-scaled(level) x 0.01.
    Map(COMBAT);
    // The levels are set by hand and no layer step runs, so the stream volumes below come from
    // SetMusicVolume alone.
    CombatLayers().m_Ambient.m_iLevel = 70;
    CombatLayers().m_Walla.m_iLevel = 100;
    CombatLayers().m_Misc.m_iLevel = 33;
    s.SetMusicVolume(50);
    // In a battle the music stream carries the ambient layer, so it gets 70 x 50 / 100 = 35
    // percent and not the plain music volume of 50.
    EXPECT_NEAR(e.GetStreamVolume(kMusicStream), 0.35f, 1e-5);
    EXPECT_NEAR(e.GetStreamVolume(kAmbienceStream), 0.50f, 1e-5);
    EXPECT_NEAR(e.GetStreamVolume(kMiscStream), 0.16f, 1e-5) << "33 x 50 / 100 truncates to 16";
    // Off the battle the music volume goes to streams 0, 2 and 3 alike.
    Map(KINGDOM);
    s.SetMusicVolume(40);
    for (int32_t stream : {kMusicStream, kAmbienceStream, kMiscStream})
        EXPECT_NEAR(e.GetStreamVolume(stream), 0.40f, 1e-5) << stream;
    // Sound off sets the three volumes to 0; on again restores the options'.
    s.EnableSound(false);
    EXPECT_EQ(s.m_iMusicVolume, 0);
    EXPECT_EQ(s.m_iSoundFxVolume, 0);
    EXPECT_EQ(s.m_iSpeechVolume, 0);
    EXPECT_EQ(e.GetStreamVolume(kVoiceStream), 0.0f);
    s.EnableSound(true);
    // The value comes back from the game info, which still holds 70. The 40 given to
    // SetMusicVolume above was never stored there and is lost.
    EXPECT_EQ(s.m_iMusicVolume, 70);
    EXPECT_EQ(s.m_iSoundFxVolume, 60);
    EXPECT_EQ(s.m_iSpeechVolume, 50);
    EXPECT_NEAR(e.GetStreamVolume(kVoiceStream), 0.50f, 1e-5);
}

TEST_F(SoundManagerTest, ANegativeVolumeOrPanKeepsThePreviousRequests)
{
    cSoundManager& s = Ready();
    const cSoundEngine& e = *s.GetEngine();
    ASSERT_TRUE(s.PlaySoundFile(-1, 7, Tone(1).c_str(), 0.3f, 0.2f, 1.0f, 0, 0, false));
    // The -1 volume and pan take over 0.3 and 0.2 from the request before, so the order of these
    // two calls matters. The final argument asks for a loop, which the engine stores as loop count
    // 0.
    ASSERT_TRUE(s.PlaySoundFile(-1, 8, Tone(2).c_str(), -1.0f, -1.0f, 1.0f, 0, 0, true));
    const sSoundPlayRecord* r = e.GetSlotRecord(e.FindSlotById(8));
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->m_fVolume, 0.3f, 1e-6);
    EXPECT_NEAR(r->m_fPan, 0.2f, 1e-6);
    EXPECT_EQ(r->m_iLoopCount, 0) << "loop: endless";
    EXPECT_TRUE(s.StopSoundById(8));
    EXPECT_FALSE(s.StopSoundById(8)) << "no longer plays";
    EXPECT_FALSE(s.StopSoundById(99));
}

TEST_F(SoundManagerTest, TheKingdomMapPlaysRandomMusicWithTheAmbience)
{
    cSoundManager& s = Ready();
    Map(KINGDOM);
    s.UpdateStreams();
    EXPECT_TRUE(s.IsStreamPlaying(kMusicStream));
    EXPECT_TRUE(s.IsStreamPlaying(kAmbienceStream));
    EXPECT_EQ(s.m_Streams[kAmbienceStream], u"Audio\\Ambience\\Ambience.mp3");
    const std::string music = U16ToUtf8(s.m_Streams[kMusicStream]);
    // rfind with start position 0 matches at the beginning only, so this tests the prefix and
    // leaves the randomly drawn number open.
    EXPECT_EQ(music.rfind("Audio\\Music\\Drask3Underscore", 0), 0u) << music;
    // Both loop endlessly: more frames change nothing.
    MilesMix(22050 * 2);
    s.UpdateStreams();
    EXPECT_EQ(MilesRecordCount("start stream"), 3u) << "music, then the new piece with the ambience";
    // Without music, only the ambience starts.
    s.StopAllStreams();
    // The switch is read from the game info in the update, so changing it needs no call to the
    // manager. The streams are stopped first because the running music would otherwise keep its
    // stream busy.
    gGameInfo.m_bMusicOn = 0;
    s.UpdateStreams();
    EXPECT_FALSE(s.IsStreamPlaying(kMusicStream));
    EXPECT_TRUE(s.IsStreamPlaying(kAmbienceStream));
    // Outside both maps an idle stream 0 restarts nothing.
    s.StopAllStreams();
    Map(-1);
    s.UpdateStreams();
    EXPECT_FALSE(s.IsStreamPlaying(kMusicStream));
    EXPECT_FALSE(s.IsStreamPlaying(kAmbienceStream));
}

TEST_F(SoundManagerTest, AMissingAmbienceDoesNotReplaceTheMusicEveryFrame)
{
    // The file is removed before the manager loads, and the cache is dropped so that the file
    // system doesn't still report it as present.
    std::filesystem::remove(m_Root / "Audio" / "Ambience" / "Ambience.mp3");
    cFileSystem::InvalidateCache();
    cSoundManager& s = Ready();
    Map(KINGDOM);
    s.UpdateStreams();
    // Starting the ambience also brings a new music piece, so an attempt in each frame would
    // restart the music over and over. The failed attempt is remembered instead, and both counts
    // stay as they are over five more frames.
    const size_t started = MilesRecordCount("start stream");
    EXPECT_EQ(MilesRecordCount("refuse stream"), 1u);
    for (int frame = 0; frame < 5; ++frame)
        s.UpdateStreams();
    EXPECT_TRUE(s.IsStreamPlaying(kMusicStream));
    EXPECT_EQ(MilesRecordCount("start stream"), started) << "the music plays on";
    EXPECT_EQ(MilesRecordCount("refuse stream"), 1u);
    // Once the streams were stopped, the ambience is tried again.
    s.StopAllStreams();
    s.UpdateStreams();
    EXPECT_EQ(MilesRecordCount("refuse stream"), 2u);
}

TEST_F(SoundManagerTest, MusicDrawsComeFromTheSoundsOwnSequence)
{
    CrtSrand(77);
    std::vector<int> expected;
    for (int i = 0; i < 5; ++i)
        expected.push_back(CrtRand());
    CrtSrand(77);
    std::vector<int> got;
    std::set<std::u16string> names;
    for (int i = 0; i < 5; ++i)
    {
        // Twenty music draws sit between two simulation draws, so a shared sequence would give
        // other values from the first one on. The 100 draws together also have to reach all ten
        // files, which the set counts without duplicates.
        for (int j = 0; j < 20; ++j)
            names.insert(RandomMusicFileName());
        got.push_back(CrtRand());
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(names.size(), 10u);
    EXPECT_TRUE(names.count(u"Audio\\Music\\Drask3Underscore1.mp3"));
    EXPECT_TRUE(names.count(u"Audio\\Music\\Drask3Underscore10.mp3"));
}

// One sequence serves every draw of the sound: the C runtime's formula from its
// starting state, so a state of 1 gives 41, 18467, 6334, ... whoever draws.
TEST_F(SoundManagerTest, EveryDrawOfTheSoundTakesTheNextOfOneSequence)
{
    EXPECT_EQ(&GetSoundManager().Random(), &SoundRandom());
    // From here the order of the calls is part of the test: each draw uses up one number, so an
    // added or moved draw changes all the results after it.
    SoundRandom().Seed(1);
    // The file number is the draw modulo 10 plus 1: 41 gives 2 here, and 19169 gives 10 in the
    // last line.
    EXPECT_EQ(std::u16string(RandomMusicFileName()), u"Audio\\Music\\Drask3Underscore2.mp3");  // 41
    EXPECT_EQ(SoundRand(), 18467);
    // Both ends of the range count, so 0 to 9 has ten values and 6334 gives 4.
    EXPECT_EQ(RandInt(0, 9), 6334 % 10);
    cRandomChoiceList<int> voices;
    voices.Add(0, 1);
    voices.Add(1, 3);
    // The divisor 4 is the sum of the weights 1 and 3. 26500 divides evenly by it, so the expected
    // result is 0 + 1 = 1. Adding the choices takes no number from the sequence.
    EXPECT_EQ(voices.Draw(), 26500 % 4 + 1);
    EXPECT_EQ(std::u16string(RandomMusicFileName()), u"Audio\\Music\\Drask3Underscore10.mp3");  // 19169
}
}  // namespace

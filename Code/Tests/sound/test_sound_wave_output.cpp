// The sound layer heard through OpenAL Soft's wave-file output, with its own
// mixer thread running: silence before anything plays, the tone in the file
// once a sample plays. The output is chosen once a process, so the suite
// skips when another suite of the same run opened the null output first.
#include "SoundFixture.h"
#include "WaveFileOutput.h"

#include <chrono>
#include <thread>

namespace
{
class SoundWaveOutputTest : public SoundTest
{
protected:
    static std::filesystem::path WaveFile() { return wave_output::TempFile("sound_out", ".wav"); }
    static void SetUpTestSuite() { wave_output::Use(WaveFile()); }
    static size_t LoudBytes(size_t from) { return wave_output::LoudBytes(WaveFile(), from); }
    static size_t FileSize() { return wave_output::FileSize(WaveFile()); }
};

TEST_F(SoundWaveOutputTest, ThePlayingToneReachesTheWaveFile)
{
    MilesSetManualMixing(false);
    cSoundEngine& e = OpenEngine();
    if (!std::filesystem::exists(WaveFile()))
        GTEST_SKIP() << "the output of this run is not the wave file";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const size_t before = FileSize();
    EXPECT_GT(before, 1000u) << "the output writes as it plays";
    EXPECT_EQ(LoudBytes(0), 0u) << "silence while nothing plays";
    ASSERT_GE(Play(u"Audio\\tone.wav", 0, 0, -1, 1.0f, 0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(e.IsSlotPlaying(0)) << "an endless loop";
    EXPECT_GT(LoudBytes(before), 1000u);
    EXPECT_LT(e.GetCpuPercent(), 50);
}
}  // namespace

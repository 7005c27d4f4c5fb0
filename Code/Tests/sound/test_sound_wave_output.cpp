// The sound layer heard through OpenAL Soft's wave-file output, with its own
// mixer thread running: silence before anything plays, the tone in the file
// once a sample plays. The output is chosen once a process, so the suite
// skips when another suite of the same run opened the null output first.
#include "SoundFixture.h"

#include <chrono>
#include <thread>


namespace
{
class SoundWaveOutputTest : public SoundTest
{
protected:
    static std::filesystem::path WaveFile()
    {
        return std::filesystem::temp_directory_path() / ("sound_out_" + std::to_string(::getpid()) + ".wav");
    }
    static void SetUpTestSuite()
    {
        const std::filesystem::path conf =
            std::filesystem::temp_directory_path() / ("alsoft_" + std::to_string(::getpid()) + ".conf");
        std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << WaveFile().string() << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        std::filesystem::remove(WaveFile());
    }
    // The bytes of the file that are not zero, from the offset on (past its header).
    static size_t LoudBytes(size_t from)
    {
        std::ifstream in(WaveFile(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t n = 0;
        for (size_t i = std::max<size_t>(from, 256); i < bytes.size(); ++i)
            n += bytes[i] != 0;
        return n;
    }
    static size_t FileSize()
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(WaveFile(), error);
        return error ? 0 : size_t(size);
    }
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

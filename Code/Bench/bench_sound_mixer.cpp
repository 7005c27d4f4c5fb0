// CPU share of the sound layer's mixer on OpenAL Soft's null output: the
// output open with nothing playing (silence), then 32 looping samples on the
// sound engine's 32 slots with three looping streams (music, ambience, the
// misc layer's stream), each for a number of seconds of real time.
//
//   bench_sound_mixer [seconds]
//
// The sounds are made here: a 2 s tone as WAV for the samples and streams and
// an installation folder of its own in the temporary folder. Each figure is
// the process's CPU time (all threads, the mixer's and OpenAL's included) per
// wall second in percent of one core, with the mixer's own figure
// (AIL_digital_CPU_percent). The goal with the load: under 5 %.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "sound/cSoundEngine.h"

namespace fs = std::filesystem;

namespace
{
double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A mono 16-bit WAV of a tone.
void WriteTone(const fs::path& path, int32_t rate, double seconds, double hz)
{
    const uint32_t frames = uint32_t(rate * seconds);
    std::vector<int16_t> pcm(frames);
    for (uint32_t i = 0; i < frames; ++i)
        pcm[i] = int16_t(8000.0 * std::sin(2.0 * M_PI * hz * i / rate));
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(1), u32(uint32_t(rate)), u32(uint32_t(rate) * 2), u16(2), u16(16);
    out.write("data", 4);
    u32(frames * 2);
    out.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));
}

struct Figure
{
    double cpuPercent;
    int32_t mixerPercent;
};

Figure Measure(cSoundEngine& engine, double seconds)
{
    engine.GetCpuPercent();  // starts the mixer's figure afresh
    const double cpu = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {(ProcessCpuSeconds() - cpu) * 100.0 / wall, engine.GetCpuPercent()};
}
}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    setenv("ALSOFT_DRIVERS", "null", 1);
    const fs::path root = fs::temp_directory_path() / ("bench_sound_" + std::to_string(::getpid()));
    fs::create_directories(root / "Audio");
    for (int i = 0; i < 32; ++i)
        WriteTone(root / "Audio" / ("s" + std::to_string(i) + ".wav"), 22050, 2.0, 200.0 + 20.0 * i);
    WriteTone(root / "Audio" / "stream.wav", 44100, 2.0, 330.0);
    cFileSystem::SetInstallFolder(root.string());

    cSoundEngine engine;
    if (!engine.OpenDriver() || !engine.AllocateSoundTable(100))
    {
        std::fprintf(stderr, "bench_sound_mixer: the null output did not open\n");
        return 1;
    }
    engine.m_bRefuseWhilePlaying = false;
    const Figure silence = Measure(engine, seconds);

    for (int i = 0; i < 32; ++i)
    {
        sSoundPlayRecord& r = engine.GetPlayRequest();
        r = sSoundPlayRecord{};
        r.m_iSoundIndex = engine.LoadSound(Utf8ToU16("Audio\\s" + std::to_string(i) + ".wav").c_str());
        r.m_iLoopCount = 0;
        r.m_fVolume = 0.5f;
        r.m_fPan = float(i) / 31.0f;
        r.m_fPitch = i % 2 ? 1.0f : 0.75f;  // half of them resampled
        r.m_iStartTime = i;
        engine.PlaySample(r);
    }
    for (int32_t stream : {0, 2, 3})
        engine.OpenStream(u"Audio\\stream.wav", stream, 0);
    const int32_t playing = engine.CountPlayingSamples();
    const Figure load = Measure(engine, seconds);

    std::printf("sound mixer on the null output, %.1f s each\n", seconds);
    std::printf("  silence:                         %5.2f %% of one core (mixer %d %%)\n", silence.cpuPercent,
                silence.mixerPercent);
    std::printf("  %2d samples and 3 streams:        %5.2f %% of one core (mixer %d %%), goal under 5 %%\n",
                playing, load.cpuPercent, load.mixerPercent);
    engine.FreeSoundTable();
    engine.Shutdown();
    fs::remove_all(root);
    return 0;
}

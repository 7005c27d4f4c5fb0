// Sound in the started game, on OpenAL Soft's wave-file output: the game
// opens the sound at its start-up, and on the kingdom map of Vael its frames
// ask for a random music piece and the ambience (heard when the installation
// has the files; a missing file is refused by the sound layer, which records
// either). The sound layer's record says what was asked, the wave file what
// was heard: the ambience the campaign's opening starts (a tone here).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <string>
#include <vector>

#include "GlScreen.h"
#include "StartupRun.h"
#include "VaelInProcess.h"
#include "platform/miles/MilesRecord.h"
#include "shell/util_Game.h"
#include "sound/cSoundEngine.h"
#include "sound/WaveFileOutput.h"
#include "sound/cSoundManager.h"

using namespace startup_run;

namespace
{
class VaelSound : public testing::Test
{
protected:
    static inline VaelRun s_Run;
    static inline bool s_bReady = false;
    static inline int32_t s_iSlots = 0;
    static inline std::vector<sMilesEvent> s_Streams;
    static inline size_t s_LoudBytes = 0;

    static fs::path WaveFile() { return wave_output::TempFile("vael_sound", ".wav"); }

    static void SetUpTestSuite()
    {
        // Before the game opens the output.
        wave_output::Use(WaveFile());
        MilesRecordStart();
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        // The staged ambience is silence: a copy of the installation plays a tone in its place.
        const fs::path install = StageCopyWithout("install_vael_sound", {"Audio/Ambience/Ambience.wav"});
        fs::copy_file(fs::path(GAME_FIXTURES_DIR) / "sound" / "tone.wav", install / "Audio" / "Ambience" / "Ambience.wav");
        s_Run = RunVaelFromMenu(FreshFolder("user_vael_sound"), bOnScreen, [] {
            WaitForFrames(5);
            cSoundManager& sound = GetSoundManager();
            s_bReady = sound.IsReady();
            s_iSlots = sound.GetEngine() ? sound.GetEngine()->GetSampleSlotCount() : 0;
            for (const sMilesEvent& e : MilesRecordTake())
                if (e.what == "start stream" || e.what == "refuse stream")
                    s_Streams.push_back(e);
            // Half a second of the map heard.
            const size_t from = wave_output::FileSize(WaveFile());
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            s_LoudBytes = wave_output::LoudBytes(WaveFile(), from);
        }, install);
        MilesRecordStop();
    }
    static void TearDownTestSuite() { fs::remove(WaveFile()); }
};

TEST_F(VaelSound, TheKingdomMapAsksForRandomMusicAndTheAmbience)
{
    ASSERT_VAEL_SHOWN(s_Run);
    EXPECT_TRUE(s_bReady) << "the sound opened at the start-up";
    EXPECT_EQ(s_iSlots, 32);
    bool bMusic = false, bAmbience = false;
    std::string seen;
    for (const sMilesEvent& e : s_Streams)
    {
        seen += e.what + " " + e.name + "\n";
        bMusic = bMusic || e.name.rfind("Audio\\Music\\Drask3Underscore", 0) == 0;
        // The ambience under its name, or the one the campaign's opening starts.
        bAmbience = bAmbience || e.name == "Audio\\Ambience\\Ambience.mp3" || e.name == "Audio/Ambience/Ambience.wav";
    }
    EXPECT_TRUE(bMusic) << seen;
    EXPECT_TRUE(bAmbience) << seen;
    EXPECT_GT(s_LoudBytes, 1000u) << "the ambience is heard in the wave file";
}
}  // namespace

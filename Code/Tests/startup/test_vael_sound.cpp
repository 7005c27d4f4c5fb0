// Sound in the started game, on OpenAL Soft's null output: the game opens
// the sound at its start-up, and on the kingdom map of Vael its frames ask
// for a random music piece and the ambience (heard when the installation has
// the files; a missing file is refused by the sound layer, which records
// either). The sound layer's record says what was asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GlScreen.h"
#include "StartupRun.h"
#include "VaelInProcess.h"
#include "platform/miles/MilesRecord.h"
#include "shell/util_Game.h"
#include "sound/cSoundEngine.h"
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

    static void SetUpTestSuite()
    {
        // Before the game opens the output.
        setenv("ALSOFT_DRIVERS", "null", 1);
        MilesRecordStart();
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        s_Run = RunVaelFromMenu(FreshFolder("user_vael_sound"), bOnScreen, [] {
            WaitForFrames(5);
            cSoundManager& sound = GetSoundManager();
            s_bReady = sound.IsReady();
            s_iSlots = sound.GetEngine() ? sound.GetEngine()->GetSampleSlotCount() : 0;
            for (const sMilesEvent& e : MilesRecordTake())
                if (e.what == "start stream" || e.what == "refuse stream")
                    s_Streams.push_back(e);
        });
        MilesRecordStop();
    }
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
}
}  // namespace

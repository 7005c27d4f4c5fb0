// The battle "FieldTest" heard, on OpenAL Soft's wave-file output: the
// variant that sends house 0 into contact (fixtures/FieldContact.txt with its
// script library) started from the battle list. Once the battle view is up
// the user presses the first company's button of the strip (the button
// clicks, the company answers) and right-clicks the ground (the company
// answers its move order), and the wave file is not silent after them. While the companies fight, the sound layer's record shows
// the battle's effects (bows and volleys, blades and melee) started, and the
// three combat layers (ambient, walla, misc) in the place of the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "BattleListRun.h"
#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "battle/cServerBattle.h"
#include "platform/miles/MilesRecord.h"
#include "resource/cServerGame.h"
#include "sound/WaveFileOutput.h"
#include "sound/cSoundManager.h"

namespace field_sound
{
using namespace startup_run;

constexpr int kPhaseOrdered = 2;
// Open ground in the battle view, above the interface strip.
constexpr DesignPoint kGround{400, 260};

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool NameHas(const sMilesEvent& e, const char* part) { return Lower(e.name).find(part) != std::string::npos; }

struct SoundRun
{
    bool bBattleShown = false, bContact = false, bSelected = false, bOrdered = false;
    std::vector<sMilesEvent> atSelect, atOrder;  // what the layer did after the press and after the order
    int32_t moveVoices = 0;                      // move voices asked for
    std::vector<sMilesEvent> inBattle; // everything from the battle view on
    size_t loudAfterPress = 0;
    int32_t ticksRun = -1;
    GameRun game;
};

class FieldSound : public testing::Test
{
protected:
    static inline SoundRun s_Run;

    static fs::path WaveFile() { return wave_output::TempFile("field_sound", ".wav"); }
    static bool Seen(const std::vector<sMilesEvent>& events, const char* what, std::initializer_list<const char*> parts)
    {
        return std::any_of(events.begin(), events.end(), [&](const sMilesEvent& e) {
            return e.what == what && std::any_of(parts.begin(), parts.end(), [&](const char* p) { return NameHas(e, p); });
        });
    }
    static bool AllLayersStarted(const std::vector<sMilesEvent>& events)
    {
        return Seen(events, "start stream", {"ambientbattle1"}) && Seen(events, "start stream", {"walla1"}) &&
               Seen(events, "start stream", {"miscdrums", "mischorn"});
    }
    static bool EffectsStarted(const std::vector<sMilesEvent>& events)
    {
        return Seen(events, "start", {"bow_fire", "ranged_volley"}) && Seen(events, "start", {"sword_clash", "melee_battle"});
    }

    static void SetUpTestSuite()
    {
        // Before the game opens the output.
        wave_output::Use(WaveFile());
        const fs::path install = StageBattleFixture("stage_field_sound", "FieldContact", "FieldTest", "FieldContact.iel");
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        SoundRun& s = s_Run;
        s.game = RunGameFromMenu(FreshFolder("user_field_sound"), bOnScreen, [&](bool bMenu) {
            if (!bMenu || !OpenPlayerSetup() || !OpenBattleList(1) || ChooseBattleRow(u"Field Test") < 0)
                return false;
            s.bBattleShown = GoToBattle();
            if (!s.bBattleShown)
                return false;
            MilesRecordStart();
            s.bContact = test_time::WaitUntil([] { return CallLibrary("ContactPhase") >= kPhaseOrdered; }, 30);

            // The first company of the strip pressed: the button clicks and the
            // company answers; then the ground right-clicked: it answers the
            // move order. The wave file after them.
            const DesignPoint strip = ItemMiddle(u"Bli_company0");
            MovePointer(strip);
            s.inBattle = MilesRecordTake();
            const size_t from = wave_output::FileSize(WaveFile());
            s.bSelected = strip.x >= 0 && PressAt(strip, VK_LBUTTON);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            s.atSelect = MilesRecordTake();
            s.bOrdered = PressAt(kGround, VK_RBUTTON);
            MovePointer({780, 40});
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            s.atOrder = MilesRecordTake();
            s.loudAfterPress = wave_output::LoudBytes(WaveFile(), from);
            s.moveVoices = GetSoundManager().m_UnitVoiceCounts[3];
            for (const auto* part : {&s.atSelect, &s.atOrder})
                s.inBattle.insert(s.inBattle.end(), part->begin(), part->end());

            // The fight heard, until the effects and the three layers were all
            // started (the misc layer waits 100 to 200 frames for its first).
            test_time::WaitUntil(
                [&] {
                    const std::vector<sMilesEvent> more = MilesRecordTake();
                    s.inBattle.insert(s.inBattle.end(), more.begin(), more.end());
                    return AllLayersStarted(s.inBattle) && EffectsStarted(s.inBattle);
                },
                90, std::chrono::milliseconds(50));
            if (const cServerBattle* b = GetServerGame().GetServerBattle(0))
                s.ticksRun = b->m_iTicksRun;
            MilesRecordStop();
            return false;
        }, install);
    }
    static void TearDownTestSuite() { fs::remove(WaveFile()); }

    static std::string Listing(const std::vector<sMilesEvent>& events)
    {
        std::string seen;
        for (const sMilesEvent& e : events)
            if (seen.size() < 4000)
                seen += e.what + " " + e.name + "\n";
        return seen;
    }
};

TEST_F(FieldSound, TheStripButtonClicksAndTheCompanyAnswersItsSelectionAndItsMoveOrder)
{
    ASSERT_TRUE(s_Run.game.bMenu) << s_Run.game.output.substr(0, 2000);
    ASSERT_TRUE(s_Run.bBattleShown) << "Go did not bring up the battle view";
    ASSERT_TRUE(s_Run.bSelected) << "the strip button was not pressed";
    ASSERT_TRUE(s_Run.bOrdered) << "the ground was not right-clicked";
    const std::string select = Listing(s_Run.atSelect), order = Listing(s_Run.atOrder);
    EXPECT_TRUE(Seen(s_Run.atSelect, "start", {"wavs/interface/click.wav", "wavs\\interface\\click.wav"})) << select;
    EXPECT_TRUE(Seen(s_Run.atSelect, "start stream", {"battle_select"})) << select;
    EXPECT_EQ(s_Run.moveVoices, 1);
    EXPECT_TRUE(Seen(s_Run.atOrder, "start stream", {"battle_move"})) << order;
    EXPECT_GT(s_Run.loudAfterPress, 1000u) << "the press and the order are heard in the wave file";
}

TEST_F(FieldSound, TheFightIsHeardAndTheCombatLayersTakeThePlaceOfTheMusic)
{
    ASSERT_TRUE(s_Run.bBattleShown) << "Go did not bring up the battle view";
    EXPECT_TRUE(s_Run.bContact) << "the library never sent the companies off";
    const std::string seen = Listing(s_Run.inBattle);
    EXPECT_TRUE(Seen(s_Run.inBattle, "start", {"bow_fire", "ranged_volley"})) << "no missile heard\n" << seen;
    EXPECT_TRUE(Seen(s_Run.inBattle, "start", {"sword_clash", "melee_battle"})) << "no blow heard\n" << seen;
    EXPECT_TRUE(Seen(s_Run.inBattle, "start stream", {"ambientbattle1"})) << seen;
    EXPECT_TRUE(Seen(s_Run.inBattle, "start stream", {"walla1"})) << seen;
    EXPECT_TRUE(Seen(s_Run.inBattle, "start stream", {"miscdrums", "mischorn"})) << "after " << s_Run.ticksRun << " ticks\n" << seen;
    // The scenario's start may start the music; the layers close it and
    // nothing starts it again while the battle lasts.
    const auto layers = std::find_if(s_Run.inBattle.begin(), s_Run.inBattle.end(), [](const sMilesEvent& e) {
        return e.what == "start stream" && NameHas(e, "ambientbattle1");
    });
    EXPECT_FALSE(Seen({layers, s_Run.inBattle.end()}, "start stream", {"drask3underscore", "ambience"}))
        << "music in the battle\n" << seen;
}
}  // namespace field_sound

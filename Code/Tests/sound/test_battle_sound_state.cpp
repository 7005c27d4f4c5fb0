// Sound never changes a battle: the battle fixture FieldContact.txt (FieldTest
// with house 0 sent into contact by its script library) played headless
// twice from the same start, as the game's frames play it: each tick the
// world's rules and the battle, then the client's soldier machines, which
// hand the sound its battle events; with sound on also the sound's frame step
// (events thinned and played, voices, layers). The run with sound on (OpenAL
// Soft's null output) hears the fight and draws from the sound's own
// generator, and both runs agree on the server state hash on every tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "client/cClientBattle.h"
#include "client/cClientGame.h"
#include "client/cClientObjectList.h"
#include "core/CrtRand.h"
#include "core/cFrameTimer.h"
#include "editors/cMapEditor.h"
#include "platform/miles/MilesRecord.h"
#include "render/cGrannySystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerStateHash.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/BattleScenarioFixture.h"
#include "shell/GameInfo.h"
#include "sound/SoundRandom.h"
#include "sound/cSoundEngine.h"
#include "sound/cSoundManager.h"

namespace
{
namespace fs = std::filesystem;

constexpr int32_t kTicks = 15 * 60;

struct sStateRun
{
    std::vector<uint64_t> hashes;  // after each tick
    std::vector<sServerStateField> lastState;
    size_t samplesStarted = 0;
    uint32_t soundDrawsFrom = 0, soundDrawsTo = 0;
};

class BattleSoundState : public BattleScenarioTest
{
protected:
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 0); }

    void SetUp() override
    {
        BattleScenarioTest::SetUp();
        const fs::path scenarios = m_Folder / "scenarios";
        fs::create_directories(scenarios / "IEScripts");
        fs::copy_file(fs::path(GAME_FIXTURES_DIR) / "FieldContact.txt", scenarios / "FieldContact.txt");
        fs::copy_file(fs::path(GAME_BINARY_DIR) / "ietest" / "Scenarios" / "IEScripts" / "FieldContact.iel",
                      scenarios / "IEScripts" / "FieldContact.iel");
        cFileSystem::InvalidateCache();
        // The world's rules run once the game has started and drawn its first frames.
        m_iSavedFrames = std::exchange(cFrameTimer::Instance().m_iFrameCount, 2);
        m_bSavedSoundsOn = gGameInfo.m_bSoundsOn;
        m_pSavedClient = std::exchange(g_pClientGame, &m_Client);
        // The soldiers' models, which their machines play the fight on.
        g_pGrannySystem = &m_Granny;
        MilesRecordStart();
    }
    void TearDown() override
    {
        MilesRecordStop();
        GetSoundManager().Release();
        g_pClientGame = m_pSavedClient;
        g_pGrannySystem = nullptr;
        gGameInfo.m_bSoundsOn = m_bSavedSoundsOn;
        cFrameTimer::Instance().m_iFrameCount = m_iSavedFrames;
        BattleScenarioTest::TearDown();
    }

    // One run from a fresh server, with the sound opened and on, or off as
    // the audio options leave it.
    void Play(sStateRun& r, bool bSound)
    {
        ResetServerGame();
        CrtSrand(1);
        cSoundManager& sound = GetSoundManager();
        sound.Release();
        gGameInfo.m_bSoundsOn = bSound;
        if (bSound)
        {
            gGame.m_uFlags &= ~cSoundManager::kNoSoundFlag;
            ASSERT_TRUE(sound.LoadDatabases());
            ASSERT_TRUE(sound.IsReady());
        }
        sound.EnableSound(bSound);
        ASSERT_TRUE(GetMapEditor().LoadScenario(u"FieldContact"));
        ASSERT_TRUE(gGame.EnterBattleScenario(gScenarioMapName));
        gGame.m_uFlags |= GAME_FLAG_GAME_START;
        ASSERT_TRUE(LoadTriggerLibrary(u"Scenarios\\IEScripts\\FieldContact.iel"));
        ASSERT_NE(GetServerGame().GetServerBattle(0), nullptr);
        MilesRecordTake();
        r.soundDrawsFrom = SoundRandom().GetState();
        for (int32_t tick = 0; tick < kTicks; ++tick)
        {
            GetEntityRegistry().Tick(float(gGame.m_Clock.m_dSecondsPerTick));
            GetServerGame().TickBattle(0);
            r.hashes.push_back(cServerStateHash::Hash(cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList)));
            // The frame after the tick.
            gGame.m_Clock.m_fRenderTime += 1.0f / 15.0f;
            gGame.m_Clock.m_fLastTickTime = gGame.m_Clock.m_fRenderTime;
            if (cClientResourceBattleInfo* info = gGame.m_pStandAloneBattleInfo.get())
                info->m_Units.Update(gGame.m_Clock.m_fRenderTime);
            if (gGameInfo.m_bSoundsOn)
                sound.UpdateStreams();
        }
        r.soundDrawsTo = SoundRandom().GetState();
        r.samplesStarted = MilesRecordCount("start");
        r.lastState = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
        UnloadTriggerLibrary();
        gGame.m_uFlags &= ~GAME_FLAG_GAME_START;
        EXPECT_TRUE(gGame.LeaveCombat(0));
        sound.Release();
    }

    cGrannySystem m_Granny;
    cClientFullGame m_Client;
    cClientGame* m_pSavedClient = nullptr;
    int32_t m_iSavedFrames = 0;
    uint8_t m_bSavedSoundsOn = 1;
};

TEST_F(BattleSoundState, TheFightHeardOrNotGivesTheSameStateOnEveryTick)
{
    sStateRun heard, silent;
    Play(heard, true);
    Play(silent, false);
    ASSERT_EQ(heard.hashes.size(), size_t(kTicks));
    ASSERT_EQ(silent.hashes.size(), size_t(kTicks));
    EXPECT_GT(heard.samplesStarted, 0u) << "the fight was not heard";
    EXPECT_NE(heard.soundDrawsFrom, heard.soundDrawsTo) << "the sound drew nothing of its own";
    EXPECT_EQ(silent.samplesStarted, 0u);
    size_t firstDifferent = 0;
    while (firstDifferent < kTicks && heard.hashes[firstDifferent] == silent.hashes[firstDifferent])
        ++firstDifferent;
    EXPECT_EQ(firstDifferent, size_t(kTicks)) << "the states part at tick " << firstDifferent;
    EXPECT_EQ(cServerStateHash::FirstDifference(heard.lastState, silent.lastState), "");
}
}  // namespace

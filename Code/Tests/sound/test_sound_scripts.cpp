// The sound functions of the script language: the start-up counts with their
// limits and number forms, the layer lists, the two-operand setters and the
// walla step, streams through the manager, the kingdom effect refused in a
// battle, and the interface sound procedure of the dialogs.
#include "SoundFixture.h"

#include <algorithm>
#include <filesystem>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "dialog/ResSound.h"
#include "maps/cMapList.h"
#include "shell/GameInfo.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"
#include "sound/BattleSounds.h"
#include "sound/cSoundManager.h"

namespace
{
// Runs snippets of the game's script language through a fresh interpreter for each test and
// compares the sound globals, the combat layers and the sample engine with what the script asked
// for. Run executes a text and answers its error messages, while results stay on the operand stack
// for TopInteger or PopString to take. The layers, the event settings, the sound manager and the
// two start-up counts are shared by the whole process, so SetUp and TearDown both put back
// starting values. A test that changes gGameInfo keeps a copy and writes it back itself.
class SoundScriptTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        m_pInterp = CreateGameInterpreter();
        // The hook holds this fixture's address and collects each message as UTF-8, so a failed
        // script shows up as data a test can compare.
        m_pInterp->m_ErrorOutputHook = [this](const char16_t* text) {
            m_Errors.emplace_back(U16ToUtf8(text));
            return 1;
        };
        // Assigning a new manager drops the databases and streams that an earlier test may have
        // left in the shared one.
        GetSoundManager() = cSoundManager();
        ResetBattleSoundSettings();
    }
    // The combat layers and the battle event layer as the program starts them.
    static void ResetBattleSoundSettings()
    {
        // The layers are reached by reference, so assigning default-constructed ones resets the
        // objects the script functions write to, not local copies.
        cCombatLayers& layers = CombatLayers();
        layers.m_Ambient = sAmbientLayer();
        layers.m_Walla = sWallaLayer();
        layers.m_Misc = sMiscLayer();
        cBattleEventSounds& events = BattleEventSounds();
        events.m_iMaxEventsPerFrame = 16;
        events.m_iMinLevel = 10, events.m_iMaxLevel = 80, events.m_fMaxDistance = 0.0f;
        for (int32_t c = 0; c < kSoundCategoryCount; ++c)
            events.SetSinglesPerComposite(c, 0);
    }
    void TearDown() override
    {
        GetSoundManager() = cSoundManager();
        g_iSound2DSampleCount = 32;
        g_iSound3DSampleCount = 4;
        ResetBattleSoundSettings();
        // One test selects the combat map, and the map decides which effects are refused, so the
        // choice must not reach the next test.
        gGame.m_MapList.SetCurrentMap(-1);
        // The interpreter goes while the fixture its error hook points to is still whole.
        m_pInterp.reset();
        SoundTest::TearDown();
    }
    // Runs the script; answers the error messages it reported.
    std::vector<std::string> Run(const char16_t* pScript)
    {
        // Messages are dropped before each run but the operand stack is not: a test may push
        // operands first, or read results left by an earlier Run.
        m_Errors.clear();
        m_pInterp->ExecuteString(pScript);
        return m_Errors;
    }
    int32_t TopInteger()
    {
        // The value -99 differs from the 0 and 1 the callers expect, so a pop that stores nothing
        // cannot pass for an answer.
        int32_t v = -99;
        m_pInterp->PopInteger(v);
        return v;
    }

    std::unique_ptr<GSInterpreter> m_pInterp;
    std::vector<std::string> m_Errors;
};

TEST_F(SoundScriptTest, TheStartUpCountsTakeTheirLimitsAndNumberForms)
{
    // 40 is cut to the limit of 32, 0 is allowed, and fractions are cut, not rounded: 20.7 gives
    // 20. A name such as /x, or an empty stack, raises an error and leaves the count as it was.
    const struct
    {
        const char16_t* script;
        int32_t count2D, count3D;
        size_t errors;
    } cases[] = {
        {u"40 setnum2Dsounds 3 setnum3Dsounds", 32, 3, 0},
        {u"0 setnum2Dsounds 9 setnum3Dsounds", 0, 9, 0},
        {u"20.7 setnum2Dsounds 2.5 setnum3Dsounds", 20, 2, 0},
        {u"/x setnum2Dsounds", 32, 4, 1},
        {u"setnum3Dsounds", 32, 4, 1},
    };
    for (const auto& c : cases)
    {
        // Both counts are set anew for each row, because the rows that fail prove themselves by
        // still showing 32 and 4.
        g_iSound2DSampleCount = 32, g_iSound3DSampleCount = 4;
        const std::vector<std::string> errors = Run(c.script);
        EXPECT_EQ(g_iSound2DSampleCount, c.count2D) << U16ToUtf8(c.script);
        EXPECT_EQ(g_iSound3DSampleCount, c.count3D) << U16ToUtf8(c.script);
        // The number is a lower bound: one bad call may report more than one message.
        EXPECT_GE(errors.size(), c.errors) << U16ToUtf8(c.script);
        if (c.errors == 0)
        {
            // The text after the check is evaluated just when the check fails, and then the list
            // has a first element, so front() is not called on an empty list.
            EXPECT_TRUE(errors.empty()) << U16ToUtf8(c.script) << " " << errors.front();
        }
    }
    // The fixed 8.8 value 2.5 (as the interpreter makes it) becomes 2.
    m_pInterp->PushObject(GSObject(GS_FIXED8, uint32_t(2 * 256 + 128)));
    // The operand is already on the stack from the push above, so the script text holds the
    // operator alone.
    Run(u"setnum3Dsounds");
    EXPECT_EQ(g_iSound3DSampleCount, 2);
}

TEST_F(SoundScriptTest, LayerListsKeepCopiesOfSixtyFourNames)
{
    cCombatLayers& s = CombatLayers();
    std::u16string script;
    // Names 0 to 64 make 65 calls for 64 places. The last one, Misc64, is dropped without an
    // error, which leaves Misc63 at index 63.
    for (int i = 0; i < 65; ++i)
        script += u"\"Audio\\\\Misc" + Utf8ToU16(std::to_string(i)) + u".wav\" AddCombatMiscLayerSoundName ";
    EXPECT_TRUE(Run(script.c_str()).empty());
    ASSERT_EQ(s.m_Misc.m_iCount, 64);
    // Four backslashes in the C++ text are two in the script, and the script's own escape makes
    // them one in the stored name.
    EXPECT_EQ(s.m_Misc.m_Names[63], u"Audio\\Misc63.wav");
    Run(u"ClearCombatMiscLayerSoundNames \"a.wav\" AddCombatAmbientLayerSoundName \"b.wav\" AddCombatWallaLayerSoundName");
    EXPECT_EQ(s.m_Misc.m_iCount, 0);
    ASSERT_EQ(s.m_Ambient.m_iCount, 1);
    EXPECT_EQ(s.m_Ambient.m_Names[0], u"a.wav");
    ASSERT_EQ(s.m_Walla.m_iCount, 1);
    EXPECT_EQ(s.m_Walla.m_Names[0], u"b.wav");
    EXPECT_FALSE(Run(u"5 AddCombatWallaLayerSoundName").empty()) << "a number is no name";
    EXPECT_EQ(s.m_Walla.m_iCount, 1);
}

TEST_F(SoundScriptTest, TheSettersStoreTheirOperandsInTheirOrder)
{
    cCombatLayers& s = CombatLayers();
    const cBattleEventSounds& events = BattleEventSounds();
    // Operands are pushed left to right, so the maximum or the value lies on top. In 3 6 the
    // category is 3 and the number 6. The pair 9 6 names a category beyond the known 0 to 7 and
    // passes without an error.
    EXPECT_TRUE(Run(u"50 100 SetMinMaxCombatWallaLayerLevel 30.0 120.0 SetMinMaxCombatAmbientLayerDistances "
                    u"3 6 SetNumSingleSoundsPerCompositeSound 9 6 SetNumSingleSoundsPerCompositeSound "
                    u"0.5 SetCombatMiscLayerPitchShift 20 90 SetCombatEventLayerMinMaxLevel "
                    u"400.0 SetCombatEventLayerDistanceSquareLevelFactor 35.5 SetRL_MaxVolume_Parcel "
                    u"24 SET_MAX_BATTLE_EVENT_SOUNDS")
                    .empty());
    EXPECT_EQ(s.m_Walla.m_iMinLevel, 50);
    EXPECT_EQ(s.m_Walla.m_iMaxLevel, 100);
    // The step is worked out when the levels are set, with the event limit of that moment. The
    // limit becomes 24 later in the same script and the step stays 3, where 50 / 24 would have
    // given 2.
    EXPECT_EQ(s.m_Walla.m_iStep, 3) << "(100 - 50) / 16 events";
    EXPECT_EQ(s.m_Ambient.m_fMinDistance, 30.0f);
    EXPECT_EQ(s.m_Ambient.m_fMaxDistance, 120.0f);
    EXPECT_EQ(events.GetSinglesPerComposite(3), 6);
    EXPECT_EQ(s.m_Misc.m_fPitchShift, 0.5f);
    EXPECT_EQ(events.m_iMinLevel, 20);
    EXPECT_EQ(events.m_iMaxLevel, 90);
    // The operand is kept as it was given, neither squared nor turned into a factor.
    EXPECT_EQ(events.m_fMaxDistance, 400.0f);
    EXPECT_EQ(g_fRLMaxVolumeParcel, 35.5f);
    EXPECT_EQ(events.m_iMaxEventsPerFrame, 24);
    // With no event limit the walla step is 1 (nothing divides by 0).
    Run(u"0 SET_MAX_BATTLE_EVENT_SOUNDS 0 90 SetMinMaxCombatWallaLayerLevel");
    EXPECT_EQ(s.m_Walla.m_iStep, 1);
    EXPECT_EQ(s.m_Walla.m_iMaxLevel, 90);
    // The misc pause is drawn at once: 20 s and 30 s at 15 ticks a second.
    Run(u"20.0 30.0 SetCombatMiscLayerPlayTimes");
    // The drawn pause includes its lower end, 20 * 15 = 300, and stays below the upper one, 30 *
    // 15 = 450.
    EXPECT_GE(s.m_Misc.m_iDue, 300);
    EXPECT_LT(s.m_Misc.m_iDue, 450);
    // A bad operand raises the error and the pair is still stored.
    EXPECT_FALSE(Run(u"/x 70 SetMinMaxCombatAmbientLayerLevel").empty());
    EXPECT_EQ(s.m_Ambient.m_iMaxLevel, 70);
}

TEST_F(SoundScriptTest, StreamsAndEffectsGoThroughTheManager)
{
    cSoundManager& s = GetSoundManager();
    // The map list is filled just once a process, so it is initialized here if no earlier test has
    // done it.
    ASSERT_TRUE(gGame.m_MapList.GetMap(KINGDOM) || gGame.m_MapList.initialize());
    const GameInfo saved = gGameInfo;
    gGameInfo.m_bSoundsOn = gGameInfo.m_bMusicOn = 1;
    ASSERT_TRUE(s.LoadDatabases());
    ASSERT_TRUE(s.IsReady());
    // The second operand is the stream number. Stream 5 is turned down without a script error, so
    // the missing playback is the sole sign of it.
    EXPECT_TRUE(Run(u"\"Audio\\\\tone.mp3\" 5 0 sound_play \"Audio\\\\tone.mp3\" 2 0 sound_play").empty());
    EXPECT_FALSE(s.IsStreamPlaying(5));
    EXPECT_TRUE(s.IsStreamPlaying(2));
    Run(u"2 sound_isplaying 3 sound_isplaying");
    // The answers come off the stack in reverse: first the 0 for stream 3, then the 1 for stream
    // 2.
    EXPECT_EQ(TopInteger(), 0);
    EXPECT_EQ(TopInteger(), 1);
    // A paused stream counts as not playing, although it can still be resumed.
    Run(u"2 sound_pause 2 sound_isplaying");
    EXPECT_EQ(TopInteger(), 0);
    Run(u"2 sound_resume 2 sound_isplaying");
    EXPECT_EQ(TopInteger(), 1);
    Run(u"2 sound_stop 2 sound_isplaying");
    EXPECT_EQ(TopInteger(), 0);
    // Effects: any map for PlaySoundFX; the kingdom one is refused in a battle.
    gGame.m_MapList.SetCurrentMap(COMBAT);
    Run(u"\"Audio\\\\t1.wav\" 80 PlayRLSoundFX");
    EXPECT_EQ(s.GetEngine()->CountPlayingSamples(), 0);
    Run(u"\"Audio\\\\t2.wav\" 80 PlayCombatSoundFX \"Audio\\\\t3.wav\" 50 PlaySoundFX");
    EXPECT_EQ(s.GetEngine()->CountPlayingSamples(), 2);
    // Sound off: no effect plays.
    gGameInfo.m_bSoundsOn = 0;
    Run(u"\"Audio\\\\t4.wav\" 80 PlaySoundFX");
    // The two effects started before are still counted: switching sound off keeps new ones from
    // starting but does not end those that play.
    EXPECT_EQ(s.GetEngine()->CountPlayingSamples(), 2);
    // The random music name.
    Run(u"getrandommusicfilename");
    const char16_t* pName = m_pInterp->PopString();
    ASSERT_NE(pName, nullptr);
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test. The number that follows in the name is random.
    EXPECT_EQ(std::u16string(pName).rfind(u"Audio\\Music\\Drask3Underscore", 0), 0u);
    gGameInfo = saved;
}

TEST_F(SoundScriptTest, TheDialogsSoundProcedurePlaysThroughTheScriptEffects)
{
    cSoundManager& s = GetSoundManager();
    const GameInfo saved = gGameInfo;
    gGameInfo.m_bSoundsOn = 1;
    ASSERT_TRUE(s.LoadDatabases());
    // As the start script binds it, and as a dialog sound item plays it.
    EXPECT_TRUE(Run(u"{ 100 PlaySoundFX } Dlg_SetSoundCallback").empty());
    // The name goes on the stack first and the procedure adds 100 above it, which gives
    // PlaySoundFX the same order as a name and level written in a script.
    m_pInterp->PushString(u"Audio\\t5.wav");
    m_pInterp->Execute(ResSound::GetSoundProcedure());
    // Execute does not clear the list as Run does, so this covers what was reported since the
    // procedure was bound.
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(s.GetEngine()->CountPlayingSamples(), 1);
    ASSERT_EQ(MilesRecordCount("start"), 1u);
    EXPECT_EQ(MilesRecordTake().back().name, "Audio\\t5.wav");
    // The procedure is held in static state and would otherwise outlast the interpreter that made
    // it.
    ResSound::SetSoundProcedure(GSObject());
    gGameInfo = saved;
}
}  // namespace

// The game's own sound script: it runs without an error, fills the three
// layers with files that are shipped and sets the event limit.
TEST_F(SoundScriptTest, TheShippedSoundScriptFillsTheLayersWithShippedFiles)
{
    const std::string data = std::string(GAME_SOURCE_DIR) + "/Data";
    cFileSystem::SetInstallFolder(data);
    // Clearing the code first means that a value other than 0 afterwards comes from running the
    // script.
    m_pInterp->SetErrorCode(0);
    m_pInterp->RunFile(u"sounds.gs");
    EXPECT_EQ(m_pInterp->ErrorCode(), 0);
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
    const cCombatLayers& layers = CombatLayers();
    // The three layers have different types, and the list in braces needs a single one, so each is
    // cast to the shared base.
    for (const sCombatLayer* layer : {static_cast<const sCombatLayer*>(&layers.m_Ambient),
                                      static_cast<const sCombatLayer*>(&layers.m_Walla),
                                      static_cast<const sCombatLayer*>(&layers.m_Misc)})
    {
        // An empty layer would let the loop below pass without checking a name.
        ASSERT_GT(layer->m_iCount, 0);
        for (int32_t i = 0; i < layer->m_iCount; ++i)
        {
            std::string file = U16ToUtf8(layer->m_Names[i]);
            // Script names use backslashes, which std::filesystem takes for ordinary characters
            // outside Windows.
            std::replace(file.begin(), file.end(), '\\', '/');
            EXPECT_TRUE(std::filesystem::exists(data + "/" + file)) << file;
        }
    }
    EXPECT_EQ(BattleEventSounds().m_iMaxEventsPerFrame, 16);
    EXPECT_EQ(layers.m_Walla.m_iStep, 3) << "(100 - 50) / 16";
}

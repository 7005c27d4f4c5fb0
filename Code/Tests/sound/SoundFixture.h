// The sound tests' installation folder: "Audio\tone.wav" (0.2 s mono at
// 22050 Hz), "Audio\tone.mp3" (0.55 s stereo at 22050 Hz, fixtures/sound/
// make.sh), "Audio\broken.wav" (a RIFF header over nothing) and a numbered
// copy of the tone for each of 40 names ("Audio\t%d.wav"). The output is
// OpenAL Soft's null device unless a suite chose another before the first
// sound opened; the mixing is the test's (MilesMix) and the layer records
// what it is asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "platform/miles/MilesRecord.h"
#include "sound/cSoundEngine.h"

class SoundTest : public ::testing::Test
{
protected:
    static constexpr int32_t kToneFrames = 4410;  // tone.wav: 0.2 s at 22050 Hz

    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 0); }

    void SetUp() override
    {
        m_Root = std::filesystem::temp_directory_path() / ("sound_" + std::to_string(::getpid()));
        const std::filesystem::path audio = m_Root / "Audio";
        std::filesystem::create_directories(audio);
        const std::filesystem::path fixtures = std::filesystem::path(GAME_FIXTURES_DIR) / "sound";
        for (const char* name : {"tone.wav", "tone.mp3"})
            std::filesystem::copy_file(fixtures / name, audio / name,
                                       std::filesystem::copy_options::overwrite_existing);
        for (int i = 0; i < 40; ++i)
            std::filesystem::copy_file(fixtures / "tone.wav", audio / ("t" + std::to_string(i) + ".wav"),
                                       std::filesystem::copy_options::overwrite_existing);
        std::ofstream(audio / "broken.wav", std::ios::binary) << std::string("RIFF\x10\0\0\0WAVEfmt ", 16);
        cFileSystem::SetInstallFolder(m_Root.string());
        cFileSystem::InvalidateCache();
        MilesSetManualMixing(true);
        MilesRecordStart();
    }

    void TearDown() override
    {
        m_pEngine.reset();
        MilesRecordStop();
        MilesSetManualMixing(false);
        std::filesystem::remove_all(m_Root);
    }

    // A new engine with the slots given, its output open and a table of the capacity.
    cSoundEngine& OpenEngine(int32_t slots = 32, int32_t capacity = 100)
    {
        m_pEngine = std::make_unique<cSoundEngine>();
        m_pEngine->m_iMaxSampleSlots = slots;
        EXPECT_TRUE(m_pEngine->OpenDriver());
        EXPECT_TRUE(m_pEngine->AllocateSoundTable(capacity));
        return *m_pEngine;
    }

    // Plays a loaded sound with the request's fields; the slot or -1.
    int32_t Play(const char16_t* pName, int32_t startTime = 0, int32_t priority = 0, int32_t kind = -1,
                 float pitch = 1.0f, int32_t loops = 1)
    {
        cSoundEngine& e = *m_pEngine;
        sSoundPlayRecord& r = e.GetPlayRequest();
        r.m_iKind = kind;
        r.m_iSoundIndex = e.LoadSound(pName);
        r.m_fVolume = 1.0f;
        r.m_fPan = 0.5f;
        r.m_iLoopCount = loops;
        r.m_iStartTime = startTime;
        r.m_iPriority = priority;
        r.m_fPitch = pitch;
        r.m_iId = startTime;
        return e.PlaySample(r);
    }

    static std::u16string Tone(int i) { return Utf8ToU16("Audio\\t" + std::to_string(i) + ".wav"); }

    std::filesystem::path m_Root;
    std::unique_ptr<cSoundEngine> m_pEngine;
};

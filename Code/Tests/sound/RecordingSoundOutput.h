// A sound output for tests: it records every sample play and stream call and
// answers with the slot counts, options, camera and clock the test sets. It
// is the program's output while it lives.
#pragma once

#include <string>
#include <vector>

#include "sound/cSoundOutput.h"

struct cRecordingSoundOutput : cSoundOutput
{
    struct sPlay
    {
        sSoundPlay m_Play;
        std::u16string m_File;
    };
    struct sStreamCall
    {
        char m_cWhat;  // 's' start, 'x' stop, 'v' volume and pan, 'p' pitch
        int32_t m_iStream;
        std::u16string m_File;
        int32_t m_iLoops = 0;
        float m_fVolume = 0.0f, m_fPan = 0.0f;
    };

    cRecordingSoundOutput() { SetSoundOutput(this); }
    ~cRecordingSoundOutput() override { SetSoundOutput(nullptr); }

    bool PlaySample(const sSoundPlay& play) override
    {
        m_Plays.push_back({play, play.m_pFile ? play.m_pFile : u""});
        m_Plays.back().m_Play.m_pFile = nullptr;
        return m_bPlayAnswer;
    }
    int32_t SlotCount() const override { return m_iSlots; }
    int32_t PlayingSamples() const override { return m_iPlaying; }
    bool StartStream(const char16_t* pFile, int32_t stream, int32_t loops) override
    {
        m_Streams.push_back({'s', stream, pFile ? pFile : u"", loops});
        if (stream >= 0 && stream < 5)
            m_bStreamPlaying[stream] = m_bStartedStreamsPlay;
        return true;
    }
    void StopStream(int32_t stream) override
    {
        m_Streams.push_back({'x', stream, u""});
        if (stream >= 0 && stream < 5)
            m_bStreamPlaying[stream] = false;
    }
    bool IsStreamPlaying(int32_t stream) const override
    {
        return stream >= 0 && stream < 5 && m_bStreamPlaying[stream];
    }
    void SetStreamVolumePan(int32_t stream, float volume, float pan) override
    {
        m_Streams.push_back({'v', stream, u"", 0, volume, pan});
    }
    void SetStreamPitch(int32_t stream, float pitch) override { m_Streams.push_back({'p', stream, u"", 0, pitch}); }
    bool IsMusicOn() const override { return m_bMusicOn; }
    bool IsBattleSound() const override { return m_bBattle; }
    int32_t MusicVolume() const override { return m_iMusicVolume; }
    int32_t EffectsVolume() const override { return m_iEffectsVolume; }
    void GetCamera(float eye[3], float lookAt[3]) const override
    {
        for (int i = 0; i < 3; ++i)
            eye[i] = m_Eye[i], lookAt[i] = m_LookAt[i];
    }
    uint32_t TickCount() const override { return m_uTicks; }
    int32_t ToTicks(double seconds) const override
    {
        // 15 ticks a second, rounded up; under one tick is one tick.
        if (seconds <= 0.0)
            return 0;
        const double t = seconds * 15.0;
        return t < 1.0 ? 1 : int32_t(t + 0.999999);
    }

    // The stream starts recorded, as (stream, file).
    std::vector<std::pair<int32_t, std::u16string>> Starts() const
    {
        std::vector<std::pair<int32_t, std::u16string>> out;
        for (const sStreamCall& c : m_Streams)
            if (c.m_cWhat == 's')
                out.push_back({c.m_iStream, c.m_File});
        return out;
    }
    // The last volume set on a stream (-1 when none).
    float LastStreamVolume(int32_t stream) const
    {
        for (auto it = m_Streams.rbegin(); it != m_Streams.rend(); ++it)
            if (it->m_cWhat == 'v' && it->m_iStream == stream)
                return it->m_fVolume;
        return -1.0f;
    }

    std::vector<sPlay> m_Plays;
    std::vector<sStreamCall> m_Streams;
    bool m_bStreamPlaying[5] = {};
    bool m_bStartedStreamsPlay = true;
    bool m_bPlayAnswer = true;
    int32_t m_iSlots = 32, m_iPlaying = 0;
    bool m_bMusicOn = true, m_bBattle = true;
    int32_t m_iMusicVolume = 100, m_iEffectsVolume = 100;
    float m_Eye[3] = {0.0f, -100.0f, 100.0f};
    float m_LookAt[3] = {0.0f, 0.0f, 0.0f};
    uint32_t m_uTicks = 0;
};

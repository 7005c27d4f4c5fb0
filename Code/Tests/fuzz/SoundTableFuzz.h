// Shared by the sound table fuzz targets: a silent output that checks what
// it is asked to play, and the names an input offers to look up (its first
// cell and the text after each TAB or CR).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sound/cSoundOutput.h"
#include "sound/cSoundTables.h"

namespace soundfuzz
{
struct CheckingOutput final : cSoundOutput
{
    CheckingOutput() { SetSoundOutput(this); }
    ~CheckingOutput() override { SetSoundOutput(nullptr); }
    bool PlaySample(const sSoundPlay& p) override
    {
        if (p.m_fVolume < 0.0f || p.m_fVolume > 1.0f || p.m_fPan < 0.0f || p.m_fPan > 1.0f)
            __builtin_trap();
        return true;
    }
    int32_t SlotCount() const override { return 32; }
    int32_t PlayingSamples() const override { return 0; }
    bool StartStream(const char16_t* pFile, int32_t stream, int32_t) override
    {
        if (!pFile || std::char_traits<char16_t>::length(pFile) > kMaxSoundPath || stream < 0 || stream > 4)
            __builtin_trap();
        ++starts;
        return true;
    }
    void StopStream(int32_t) override { ++stops; }
    bool IsStreamPlaying(int32_t) const override { return false; }
    void SetStreamVolumePan(int32_t, float, float) override {}
    void SetStreamPitch(int32_t, float) override {}
    bool IsMusicOn() const override { return true; }
    bool IsBattleSound() const override { return true; }
    int32_t MusicVolume() const override { return 100; }
    int32_t EffectsVolume() const override { return 100; }
    void GetCamera(float eye[3], float lookAt[3]) const override
    {
        eye[0] = -50.0f, eye[1] = -50.0f, eye[2] = 80.0f;
        lookAt[0] = lookAt[1] = lookAt[2] = 0.0f;
    }
    uint32_t TickCount() const override { return 0; }
    int32_t ToTicks(double s) const override { return int32_t(s * 15.0); }
    int starts = 0, stops = 0;
};

// Up to 64 names from the input: its first cell and each text after a TAB or CR.
inline std::vector<std::string> Names(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    std::string cur;
    for (size_t i = 0; i <= size && names.size() < 64; ++i) {
        const char c = i < size ? char(data[i]) : '\r';
        if (c == '\t' || c == '\r' || c == '\n' || c == 0) {
            names.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return names;
}

inline bool IsAudioPath(const std::u16string& path)
{
    return path.size() <= kMaxSoundPath && path.rfind(u"Audio\\", 0) == 0;
}
}  // namespace soundfuzz

// What the tables, voices, battle event sounds and combat layers need of the
// sound manager and the world around it: plays, streams, the engine's slot
// counts, the player's sound options, the camera and the clock. The game
// uses ManagerSoundOutput (the sound manager's public calls); tests put a
// recording output in its place with SetSoundOutput.
#pragma once

#include <cstdint>

struct sSoundPlay
{
    int32_t m_iKind = 1;      // -2 flat battle sound, 1 placed battle sound
    int32_t m_iID = -1;
    const char16_t* m_pFile = nullptr;  // with a sound index of -1
    int32_t m_iSoundIndex = -1;
    float m_fVolume = 1.0f;   // 0..1
    float m_fPan = 0.5f;      // 0 left .. 1 right
    float m_fPitch = 1.0f;
    uint32_t m_uTime = 0;
    int32_t m_iPriority = 0;
    bool m_bLooping = false;
};

class cSoundOutput
{
public:
    virtual ~cSoundOutput() = default;

    // ---- samples
    virtual bool PlaySample(const sSoundPlay& play) = 0;
    // The engine's sample slots and how many of them play.
    virtual int32_t SlotCount() const = 0;
    virtual int32_t PlayingSamples() const = 0;
    // The engine's table index of a preloaded file; -1 when it cannot be loaded.
    virtual int32_t LoadSound(const char16_t* /*pFile*/) { return -1; }

    // ---- streams 0..4
    virtual bool StartStream(const char16_t* pFile, int32_t stream, int32_t loops) = 0;
    virtual void StopStream(int32_t stream) = 0;
    virtual bool IsStreamPlaying(int32_t stream) const = 0;
    virtual void SetStreamVolumePan(int32_t stream, float volume, float pan) = 0;
    virtual void SetStreamPitch(int32_t stream, float pitch) = 0;

    // ---- the player's options and where sound belongs
    virtual bool IsMusicOn() const = 0;
    virtual bool IsBattleSound() const = 0;
    virtual int32_t MusicVolume() const = 0;    // percent
    virtual int32_t EffectsVolume() const = 0;  // percent

    // ---- the world
    // The camera's eye and look-at point (x and y span the map plane).
    virtual void GetCamera(float eye[3], float lookAt[3]) const = 0;
    virtual uint32_t TickCount() const = 0;
    // Seconds as whole ticks of the game clock.
    virtual int32_t ToTicks(double seconds) const = 0;
};

// v scaled by a volume percentage (integer arithmetic, truncating).
inline int32_t ScaledByVolume(int32_t v, int32_t volume) { return volume == 100 ? v : v * volume / 100; }

// The output in use: the manager's unless a test set another (null restores it).
cSoundOutput& SoundOutput();
void SetSoundOutput(cSoundOutput* pOutput);

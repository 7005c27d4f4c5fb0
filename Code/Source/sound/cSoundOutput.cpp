// The game's output: the sound manager's public calls, the player's options,
// the scene's camera and the game clock.
#include "sound/cSoundOutput.h"

#include "render/gfx_Scene.h"
#include "shell/GameInfo.h"
#include "shell/util_Game.h"
#include "sound/cSoundEngine.h"
#include "sound/cSoundManager.h"

namespace {

// Holds no state: every call asks GetSoundManager() again, so an engine that comes or goes between
// calls is noticed at once and no engine pointer can go stale here.
class ManagerSoundOutput final : public cSoundOutput
{
public:
    bool PlaySample(const sSoundPlay& play) override
    {
        cSoundManager& m = GetSoundManager();
        if (!m.IsSoundEnabled() || !m.IsBattleSound())
            return false;
        // An index of 0 or more wins over the file name; only a negative index reaches the branch
        // below, where a null file answers false before the manager is called.
        if (play.m_iSoundIndex >= 0)
            return m.PlaySoundIndex(play.m_iKind, play.m_iID, play.m_iSoundIndex, play.m_fVolume, play.m_fPan,
                                    play.m_fPitch, int32_t(play.m_uTime), play.m_iPriority, play.m_bLooping);
        return play.m_pFile && m.PlaySoundFile(play.m_iKind, play.m_iID, play.m_pFile, play.m_fVolume, play.m_fPan,
                                               play.m_fPitch, int32_t(play.m_uTime), play.m_iPriority,
                                               play.m_bLooping);
    }
    int32_t SlotCount() const override
    {
        const cSoundEngine* e = GetSoundManager().GetEngine();
        // Without an engine both counts are 0, so a caller must not divide by the slot count
        // unchecked.
        return e ? e->GetSampleSlotCount() : 0;
    }
    int32_t PlayingSamples() const override
    {
        const cSoundEngine* e = GetSoundManager().GetEngine();
        return e ? e->CountPlayingSamples() : 0;
    }
    int32_t LoadSound(const char16_t* pFile) override
    {
        cSoundEngine* e = GetSoundManager().GetEngine();
        // The -1 for a missing engine or null file equals the default m_iSoundIndex, so a play
        // request carrying it falls back to its file name.
        return e && pFile ? e->LoadSound(pFile) : -1;
    }

    bool StartStream(const char16_t* pFile, int32_t stream, int32_t loops) override
    {
        return GetSoundManager().StartStream(pFile, stream, loops);
    }
    void StopStream(int32_t stream) override { GetSoundManager().StopStream(stream); }
    bool IsStreamPlaying(int32_t stream) const override { return GetSoundManager().IsStreamPlaying(stream); }
    void SetStreamVolumePan(int32_t stream, float volume, float pan) override
    {
        // Volume and pan go to the engine as given; the player's percentages are not applied here,
        // so a caller that wants them must scale first, using MusicVolume or EffectsVolume.
        if (cSoundEngine* e = GetSoundManager().GetEngine())
            e->SetStreamVolumePan(stream, volume, pan);
    }
    void SetStreamPitch(int32_t stream, float pitch) override
    {
        if (cSoundEngine* e = GetSoundManager().GetEngine())
            e->SetStreamPitch(stream, pitch);
    }

    bool IsMusicOn() const override { return gGameInfo.m_bMusicOn != 0; }
    bool IsBattleSound() const override { return GetSoundManager().IsSoundEnabled() && gGame.IsCombatMapCurrent(); }
    int32_t MusicVolume() const override { return GetSoundManager().m_iMusicVolume; }
    int32_t EffectsVolume() const override { return GetSoundManager().m_iSoundFxVolume; }

    void GetCamera(float eye[3], float lookAt[3]) const override
    {
        // Both points start at the origin, so the caller's arrays are filled even while there is
        // no scene.
        D3DXVECTOR3 e(0.0f, 0.0f, 0.0f), t(0.0f, 0.0f, 0.0f);
        if (const Scene* scene = gGame.GetScene()) {
            scene->GetCameraPosition(e);
            scene->GetCameraTarget(t);
        }
        eye[0] = e.x, eye[1] = e.y, eye[2] = e.z;
        lookAt[0] = t.x, lookAt[1] = t.y, lookAt[2] = t.z;
    }
    uint32_t TickCount() const override { return uint32_t(gGame.m_Clock.m_iTickCount); }
    int32_t ToTicks(double seconds) const override { return gGame.m_Clock.ToTicks(seconds); }
};

// Borrowed, never deleted here: whoever sets an output must keep it alive until another one or
// null replaces it.
cSoundOutput* s_pOutput = nullptr;

}  // namespace

cSoundOutput& SoundOutput()
{
    static ManagerSoundOutput s_Manager;
    // The choice is made on each call, so a reference kept from before SetSoundOutput still points
    // at the previous output.
    return s_pOutput ? *s_pOutput : s_Manager;
}

void SetSoundOutput(cSoundOutput* pOutput) { s_pOutput = pOutput; }

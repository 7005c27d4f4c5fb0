/*
 * Turns the game's requests for music, speech and effects into engine calls. LoadDatabases creates
 * the engine and sets its rules, and after that UpdateStreams is the regular step that keeps map
 * music going. Volumes arrive as percentages and leave as 0..1. Stream names, pause marks and
 * volumes are kept here even when no engine is ready, so these calls work without sound. Effects
 * for a map are played only while that map is current, and all effects pass through one shared
 * play request in PlaySoundIndex.
 */
#include "sound/cSoundManager.h"

#include <cstdio>
#include <iterator>

#include "platform/win/WinApi.h"
#include "shell/GameInfo.h"
#include "shell/util_Game.h"
#include "sound/BattleSounds.h"
#include "sound/cSoundEngine.h"

// Startup cuts these two counts to the engine's own limits of 32 and 4, so larger values have no
// effect.
int32_t g_iSound2DSampleCount = 32;
int32_t g_iSound3DSampleCount = 4;
float g_fRLMaxVolumeMoving = 50.0f;
float g_fRLMaxVolumeForcedMarching = 50.0f;
float g_fRLMaxVolumeInCombat = 50.0f;
float g_fRLMaxVolumeParcel = 70.0f;

// Never destroyed: the game object releases it in its clean-up, which may run
// after the program's other statics are gone.
cSoundManager& GetSoundManager()
{
    static cSoundManager* s_pManager = new cSoundManager;
    return *s_pManager;
}

const char16_t* RandomMusicFileName()
{
    // The buffer is shared by all calls: the next call overwrites the name, so a caller that wants
    // to keep it must copy it.
    static char16_t s_Name[64];
    char text[64];
    // The remainder starts at 0 and the file numbers at 1: a remainder of 4 picks file 5.
    std::snprintf(text, sizeof(text), "Audio\\Music\\Drask3Underscore%d.mp3",
                  SoundRand() % kMusicFileCount + 1);
    size_t i = 0;
    // Widening each character by itself is enough because the text is plain ASCII. The bound
    // leaves a place for the closing zero.
    for (; text[i] && i + 1 < std::size(s_Name); ++i)
        s_Name[i] = char16_t(text[i]);
    s_Name[i] = 0;
    return s_Name;
}

// Defined here, where cSoundEngine is a complete type, since destroying the engine held by
// m_pEngine needs its full definition.
cSoundManager::cSoundManager() = default;

cSoundManager::~cSoundManager() { Shutdown(); }

cSoundManager::cSoundManager(cSoundManager&&) noexcept = default;
cSoundManager& cSoundManager::operator=(cSoundManager&&) noexcept = default;

// ---- life

bool cSoundManager::Startup(int32_t capacity, int32_t count2D, int32_t count3D, bool b3D)
{
    // An engine that exists is not replaced; Shutdown has to remove it first.
    if (m_pEngine)
        return false;
    m_pEngine = std::make_unique<cSoundEngine>();
    // These three must be set before OpenDriver, which reads them to reserve its handles and to
    // decide on the 3D search.
    m_pEngine->m_b3DWanted = b3D;
    m_pEngine->m_iMaxSampleSlots = std::min(count2D, cSoundEngine::kMaxSampleSlots);
    m_pEngine->m_iMax3DSamples = std::min(count3D, cSoundEngine::kMax3DSamples);
    if (!m_pEngine->OpenDriver())
        return false;
    if (!m_pEngine->AllocateSoundTable(capacity))
        return false;
    // Set once both the output and the table exist. After a failure m_pEngine is still there, so
    // the pointer alone does not prove that sound works.
    m_bReady = true;
    return true;
}

bool cSoundManager::Init(int32_t capacity, int32_t count2D, int32_t count3D, bool b3D)
{
    if (!Startup(capacity, count2D, count3D, b3D))
    {
        OutputDebugStringA("Sound System initialization failed\n");
        return false;
    }
    for (int32_t i = 0; i < kStreamCount; ++i)
        m_pEngine->SetStreamVolumePan(i, 1.0f, 0.5f);
    m_pEngine->SetEffectsVolume(1.0f);
    return true;
}

bool cSoundManager::Shutdown()
{
    if (m_pEngine)
    {
        // The table is freed before the shut-down so that data still used by slots passes to them
        // and is freed with them. The engine's destructor repeats both calls, which then return at
        // once.
        m_pEngine->FreeSoundTable();
        if (!m_pEngine->Shutdown())
        {
            OutputDebugStringA("Sound Object Not Released!\n");
            return false;
        }
        m_pEngine.reset();
    }
    m_bReady = false;
    return true;
}

bool cSoundManager::LoadDatabases()
{
    // No engine is created in this case, and the other methods cope with a null m_pEngine. It
    // counts as success, as does a failed Init below: the game runs on without sound.
    if (gGame.m_uFlags & kNoSoundFlag)
        return true;
    Init(kTableCapacity, g_iSound2DSampleCount, g_iSound3DSampleCount, true);
    if (m_pEngine)
    {
        // With the plain refusal off, the delay decides: a sound still playing from time 100
        // blocks the same sound up to time 103 and allows it from 104.
        m_pEngine->m_bRefuseWhilePlaying = false;
        m_pEngine->m_iRepeatDelay = 3;
        m_pEngine->m_bStealWhenFull = true;
    }
    if (gGameInfo.m_bSoundsOn)
        EnableSound(true);
    LoadSoundTables();
    return true;
}

void cSoundManager::LoadSoundFiles()
{
    if (m_pEngine)
        LoadSoundTableFiles();
}

void cSoundManager::Release()
{
    StopAllSamples();
    Shutdown();
}

void cSoundManager::EnableSound(bool bOn)
{
    // Set before the volumes because SetMusicVolume asks IsBattleSound, which reads it. Switching
    // off passes 0 but leaves the player's settings in gGameInfo, so switching on brings them
    // back.
    m_bEnabled = bOn;
    SetMusicVolume(bOn ? gGameInfo.m_iMusicVolume : 0);
    SetSpeechVolume(bOn ? gGameInfo.m_iSpeechVolume : 0);
    SetSoundFxVolume(bOn ? gGameInfo.m_iSfxVolume : 0);
}

void cSoundManager::StopAllStreams()
{
    // Allows KeepMusicPlaying to try the ambience file again.
    m_bAmbienceMissing = false;
    for (int32_t i = 0; i < kStreamCount; ++i)
    {
        m_Streams[i].clear();
        m_bPaused[i] = false;
    }
    if (!IsReady())
        return;
    for (int32_t i = 0; i < kStreamCount; ++i)
        m_pEngine->CloseStream(i);
    // Kingdom effects end together with the streams; effects of other kinds play on.
    m_pEngine->StopSamplesOfKind(0);
}

void cSoundManager::StopAllSamples()
{
    m_LastSample.clear();
    if (m_pEngine)
        m_pEngine->EndAllSamples();
}

int32_t cSoundManager::ClearInstances()
{
    m_iArmyVoiceRequests = 0;
    return BattleEventSounds().ClearInstances();
}

void cSoundManager::UpdateStreams()
{
    if (!IsReady())
        return;
    // On the kingdom map music and ambience keep playing; outside both maps
    // an idle stream 0 restarts nothing (the music and ambience there loop
    // endlessly from where they were started). The battle's layers and
    // events step here during a battle.
    KeepMusicPlaying();
    UpdateBattleSounds();
}

// ---- volumes

void cSoundManager::SetMusicVolume(int32_t iPercent)
{
    // Kept even when the engine is not ready, because StartMusicAndAmbience reads it later.
    m_iMusicVolume = iPercent;
    if (!IsReady())
        return;
    cSoundEngine& e = *m_pEngine;
    if (IsBattleSound())
    {
        const struct
        {
            int32_t stream, level;
        } layers[] = {{CombatLayers().m_Ambient.m_iStream, CombatLayers().m_Ambient.m_iLevel},
                      {CombatLayers().m_Walla.m_iStream, CombatLayers().m_Walla.m_iLevel},
                      {CombatLayers().m_Misc.m_iStream, CombatLayers().m_Misc.m_iLevel}};
        // In battle each layer has its own level and stream, so one shared volume would upset
        // their balance. Each stream keeps its pan, and the engine ignores a stream number outside
        // 0..4.
        for (const auto& l : layers)
            e.SetStreamVolumePan(l.stream, float(MusicScaled(l.level)) * 0.01f, e.GetStreamPan(l.stream));
        return;
    }
    // 60 percent becomes 0.6. All three streams also take over the pan of the music stream.
    const float volume = float(iPercent) * 0.01f, pan = e.GetStreamPan(kMusicStream);
    for (int32_t stream : {kMusicStream, kAmbienceStream, kMiscStream})
        e.SetStreamVolumePan(stream, volume, pan);
}

void cSoundManager::SetSoundFxVolume(int32_t iPercent)
{
    m_iSoundFxVolume = iPercent;
    // The engine just keeps this number and does not apply it in its PlaySample. Effects must
    // arrive already scaled, as PlayMapSoundFile does through EffectsScaled.
    if (m_pEngine)
        m_pEngine->SetEffectsVolume(float(iPercent) * 0.01f);
}

void cSoundManager::SetSpeechVolume(int32_t iPercent)
{
    m_iSpeechVolume = iPercent;
    if (!IsReady())
        return;
    // Both speech streams get the pan of kSecondStream.
    const float pan = m_pEngine->GetStreamPan(kSecondStream);
    m_pEngine->SetStreamVolumePan(kSecondStream, float(iPercent) * 0.01f, pan);
    m_pEngine->SetStreamVolumePan(kVoiceStream, float(iPercent) * 0.01f, pan);
}

float cSoundManager::GetMasterVolume() const { return m_pEngine ? m_pEngine->GetEffectsVolume() : 0.0f; }

bool cSoundManager::IsKingdomSound() const { return m_bEnabled && IsReady() && gGame.IsKingdomMapCurrent(); }

bool cSoundManager::IsBattleSound() const { return m_bEnabled && IsReady() && gGame.IsCombatMapCurrent(); }

// ---- effects

bool cSoundManager::PlaySoundIndex(int32_t kind, int32_t id, int32_t soundIndex, float volume, float pan,
                                   float pitch, int32_t startTime, int32_t priority, bool bLoop)
{
    if (!IsReady())
        return false;
    sSoundPlayRecord& r = m_pEngine->GetPlayRequest();
    r.m_iKind = kind;
    r.m_iSoundIndex = soundIndex;
    // The request is shared between calls and not reset, so a negative volume or pan means "as in
    // the previous request".
    if (volume >= 0.0f)
        r.m_fVolume = volume;
    if (pan >= 0.0f)
        r.m_fPan = pan;
    r.m_iLoopCount = bLoop ? 0 : 1;
    r.m_iStartTime = startTime;
    r.m_iPriority = priority;
    r.m_fPitch = pitch;
    r.m_iId = id;
    return m_pEngine->PlaySample(r) >= 0;
}

bool cSoundManager::PlaySoundFile(int32_t kind, int32_t id, const char16_t* pFile, float volume, float pan,
                                  float pitch, int32_t startTime, int32_t priority, bool bLoop)
{
    if (!IsReady() || !pFile)
        return false;
    // AddSound returns -1 when it cannot enter the name; the engine refuses that index and the
    // result is false.
    return PlaySoundIndex(kind, id, m_pEngine->AddSound(pFile), volume, pan, pitch, startTime, priority, bLoop);
}

bool cSoundManager::PlayMapSoundFile(int32_t kind, bool bOnItsMap, const char16_t* pFile, int32_t iVolumePercent,
                                     int32_t startTime, int32_t priority, bool bLoop)
{
    // Remembered before the map check, so the last sample is known even when it was not played.
    m_LastSample = pFile ? pFile : u"";
    m_iLastSampleVolume = iVolumePercent;
    if (!bOnItsMap)
        return false;
    return PlaySoundFile(kind, -1, pFile, float(EffectsScaled(iVolumePercent)) * 0.01f, 0.5f, 1.0f, startTime,
                         priority, bLoop);
}

bool cSoundManager::PlayKingdomSoundFile(const char16_t* pFile, int32_t iVolumePercent, int32_t startTime,
                                         int32_t priority, bool bLoop)
{
    return PlayMapSoundFile(0, IsKingdomSound(), pFile, iVolumePercent, startTime, priority, bLoop);
}

bool cSoundManager::PlayBattleSoundFile(const char16_t* pFile, int32_t iVolumePercent, int32_t startTime,
                                        int32_t priority, bool bLoop)
{
    return PlayMapSoundFile(1, IsBattleSound(), pFile, iVolumePercent, startTime, priority, bLoop);
}

void cSoundManager::PlaySample(const char16_t* pFile)
{
    m_LastSample = pFile ? pFile : u"";
    m_iLastSampleVolume = 100;
    // No map is needed here. Start time 0 against 0 lies within the repeat delay, so a second call
    // is refused while the first still plays. Priority 0 can take over slots with a number above
    // 0.
    if (m_bEnabled)
        PlaySoundFile(-1, -1, pFile, float(EffectsScaled(100)) * 0.01f, 0.5f, 1.0f, 0, 0, false);
}

bool cSoundManager::StopSoundById(int32_t id)
{
    if (!IsReady())
        return false;
    const int32_t slot = m_pEngine->FindSlotById(id);
    // The id can belong to a slot whose sound has already finished, which counts as not found.
    if (slot < 0 || !m_pEngine->IsSlotPlaying(slot))
    {
        char text[64];
        std::snprintf(text, sizeof(text), "CANNOT FIND SOUND %d in a Miles Slot\n", id);
        OutputDebugStringA(text);
        return false;
    }
    return m_pEngine->StopSample(slot);
}

int32_t cSoundManager::GetCpuPercent() const { return m_pEngine ? m_pEngine->GetCpuPercent() : 0; }

// ---- streams

bool cSoundManager::StartStream(const char16_t* pFile, int32_t iStream, int32_t iLoops)
{
    if (iStream == kAmbienceStream)
        m_bAmbienceMissing = false;
    if (iStream >= 0 && iStream < kStreamCount)
    {
        // The name is recorded even when nothing can play.
        m_Streams[iStream] = pFile ? pFile : u"";
        m_bPaused[iStream] = false;
    }
    if (!IsReady())
        return false;
    if (m_pEngine->IsStreamPlaying(iStream))
        m_pEngine->CloseStream(iStream);
    m_pEngine->OpenStream(pFile, iStream, iLoops);
    // True says that the manager was ready, not that the file opened.
    return true;
}

void cSoundManager::StopStream(int32_t iStream)
{
    if (iStream < 0 || iStream >= kStreamCount)
        return;
    if (iStream == kAmbienceStream)
        m_bAmbienceMissing = false;
    m_Streams[iStream].clear();
    m_bPaused[iStream] = false;
    if (IsReady())
        m_pEngine->CloseStream(iStream);
}

void cSoundManager::PauseStream(int32_t iStream, bool bPause)
{
    if (iStream < 0 || iStream >= kStreamCount)
        return;
    // Counts changes into the paused state; pausing a paused stream again adds nothing.
    if (bPause && !m_bPaused[iStream])
        ++m_iPauses;
    m_bPaused[iStream] = bPause;
    if (!IsReady())
        return;
    if (bPause)
        m_pEngine->PauseStream(iStream);
    else
        m_pEngine->ResumeStream(iStream);
}

bool cSoundManager::IsStreamPaused(int32_t iStream) const
{
    return iStream >= 0 && iStream < kStreamCount && m_bPaused[iStream];
}

bool cSoundManager::IsStreamPlaying(int32_t iStream) const
{
    return IsReady() && m_pEngine->IsStreamPlaying(iStream);
}

void cSoundManager::PlayNextAmbienceSound() { CombatLayers().PlayNextAmbienceSound(); }

void cSoundManager::StartMusicAndAmbience(const char16_t* pMusic, const char16_t* pAmbience)
{
    if (pMusic)
    {
        // Set before StartStream, which opens the stream with the stored volume. This happens even
        // when music is switched off.
        if (m_pEngine)
            m_pEngine->SetStreamVolumePan(kMusicStream, float(m_iMusicVolume) * 0.01f, 0.5f);
        if (gGameInfo.m_bMusicOn)
            StartStream(pMusic, kMusicStream, 0);
    }
    if (pAmbience)
    {
        // Ambience starts at the effects volume, not the music volume.
        if (m_pEngine)
            m_pEngine->SetStreamVolumePan(kAmbienceStream, float(m_iSoundFxVolume) * 0.01f, 0.5f);
        StartStream(pAmbience, kAmbienceStream, 0);
    }
}

void cSoundManager::KeepMusicPlaying()
{
    if (!IsKingdomSound())
        return;
    if (!m_pEngine->IsStreamPlaying(kMusicStream))
        StartMusicAndAmbience(RandomMusicFileName(), nullptr);
    // A missing ambience file would replace the music every frame: it is
    // tried again only once the streams were stopped or restarted.
    if (!m_pEngine->IsStreamPlaying(kAmbienceStream) && !m_bAmbienceMissing)
    {
        StartMusicAndAmbience(RandomMusicFileName(), kAmbienceFile);
        // Has to follow the start, because StartStream clears the mark for this stream. The open
        // handle is checked since StartStream does not report a missing file.
        m_bAmbienceMissing = !m_pEngine->IsStreamOpen(kAmbienceStream);
    }
}


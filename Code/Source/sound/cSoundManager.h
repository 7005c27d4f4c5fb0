// The game's sound manager: the program's one entry to sound. The game
// object drives it (start-up after the options, one UpdateStreams per drawn
// frame, clean-up around battles, release at exit); everything else plays
// effects, voices, music and streams through it. It tells kingdom-map from
// battle effects by the current map, scales volumes by the player's options
// (whole percentages, reaching the engine as 0..1) and fills the engine's
// play requests. Without an engine (no output, or sound disabled by the debug
// flag) every play answers false; the names and volumes asked for are still
// kept (m_Streams, m_LastSample), which the tests read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "sound/SoundRandom.h"
#include "sound/SoundSettings.h"

class cClientGameObject;
class cSoundEngine;

// The streams: music (in battle the ambient layer), voices, ambience (in
// battle the walla layer), the misc combat layer, and the second speech
// stream that narrates the scenario scripts' lessons.
constexpr int32_t kMusicStream = 0;
constexpr int32_t kSecondStream = 1;
constexpr int32_t kAmbienceStream = 2;
constexpr int32_t kMiscStream = 3;
constexpr int32_t kVoiceStream = 4;

// The fixed music and ambience files.
inline constexpr const char16_t* kMusicFileFormat = u"Audio\\Music\\Drask3Underscore%d.mp3";
inline constexpr const char16_t* kAmbienceFile = u"Audio\\Ambience\\Ambience.mp3";
inline constexpr int32_t kMusicFileCount = 10;

class cSoundManager
{
public:
    static constexpr int32_t kStreamCount = 5;
    static constexpr int32_t kCategoryCount = 8;
    static constexpr int32_t kTableCapacity = 1000;
    static constexpr uint32_t kNoSoundFlag = 0x800000;  // in the game's flag word

    cSoundManager();
    ~cSoundManager();
    // Moving hands the engine over (tests start from a new manager so).
    cSoundManager(cSoundManager&&) noexcept;
    cSoundManager& operator=(cSoundManager&&) noexcept;

    // ---- life (the game object)
    bool LoadDatabases();
    void LoadSoundFiles();
    void EnableSound(bool bOn);
    bool IsSoundEnabled() const { return m_bEnabled; }
    void UpdateStreams();
    void StopAllStreams();
    // Every sample ends; streams go on.
    void StopAllSamples();
    // Drops every sound instance; answers how many pooled instances went.
    int32_t ClearInstances();
    void Release();
    bool Startup(int32_t capacity, int32_t count2D, int32_t count3D, bool b3D);
    bool Init(int32_t capacity, int32_t count2D, int32_t count3D, bool b3D);
    bool Shutdown();
    bool IsReady() const { return m_bReady && m_pEngine; }
    cSoundEngine* GetEngine() const { return m_pEngine.get(); }

    // ---- volumes, whole percentages
    void SetMusicVolume(int32_t iPercent);
    void SetSoundFxVolume(int32_t iPercent);
    void SetSpeechVolume(int32_t iPercent);
    float GetMasterVolume() const;
    int32_t MusicScaled(int32_t v) const { return m_iMusicVolume == 100 ? v : v * m_iMusicVolume / 100; }
    int32_t EffectsScaled(int32_t v) const { return m_iSoundFxVolume == 100 ? v : v * m_iSoundFxVolume / 100; }

    // ---- where the current sound belongs
    bool IsKingdomSound() const;
    bool IsBattleSound() const;

    // ---- effects
    // A negative volume or pan keeps the previous request's; loop plays endlessly.
    bool PlaySoundFile(int32_t kind, int32_t id, const char16_t* pFile, float volume, float pan, float pitch,
                       int32_t startTime, int32_t priority, bool bLoop);
    bool PlaySoundIndex(int32_t kind, int32_t id, int32_t soundIndex, float volume, float pan, float pitch,
                        int32_t startTime, int32_t priority, bool bLoop);
    // A kingdom-map effect (kind 0), only while the kingdom map is current.
    bool PlayKingdomSoundFile(const char16_t* pFile, int32_t iVolumePercent, int32_t startTime = 0,
                              int32_t priority = 0, bool bLoop = false);
    // A battle effect (kind 1), only while a battle is current.
    bool PlayBattleSoundFile(const char16_t* pFile, int32_t iVolumePercent, int32_t startTime = 0,
                             int32_t priority = 0, bool bLoop = false);
    // The kingdom-map effect under the name the realm's code calls it by.
    void PlayRealmSoundFile(const char16_t* pFile, int32_t iVolumePercent)
    {
        PlayKingdomSoundFile(pFile, iVolumePercent);
    }
    // An interface effect (kind -1) at full level scaled by the effects volume.
    void PlaySample(const char16_t* pFile);
    bool StopSoundById(int32_t id);
    int32_t GetCpuPercent() const;
    // Plays a sound file at a world position after a delay in frames (a
    // battle event instance, heard from where it is); nothing without an engine.
    void PlaySoundAtPosition(const char16_t* pFile, float x, float y, float z, float fDelayFrames);

    // ---- streams 0..4
    // Stores the name (m_Streams) and opens it on the stream; false when not ready.
    bool StartStream(const char16_t* pFile, int32_t iStream, int32_t iLoops);
    bool StartStream(int32_t iStream, const char16_t* pFile, int32_t iLoops)
    {
        return StartStream(pFile, iStream, iLoops);
    }
    void StopStream(int32_t iStream);
    // Holds a stream where it is (bPause) or lets it go on.
    void PauseStream(int32_t iStream, bool bPause = true);
    void ResumeStream(int32_t iStream) { PauseStream(iStream, false); }
    bool IsStreamPaused(int32_t iStream) const;
    bool IsStreamPlaying(int32_t iStream) const;
    void PlayNextAmbienceSound();
    // The music file on stream 0 (when music is on) and the ambience on
    // stream 2, both looping; a null file leaves its stream alone.
    void StartMusicAndAmbience(const char16_t* pMusic, const char16_t* pAmbience);
    void KeepMusicPlaying();

    // The sound's own random sequence (sound/SoundRandom.h).
    cSoundRandom& Random() { return SoundRandom(); }

    bool m_bEnabled = false;
    int32_t m_iMusicVolume = 100, m_iSoundFxVolume = 100, m_iSpeechVolume = 100;
    // The file last started on each stream.
    std::u16string m_Streams[kStreamCount];
    bool m_bPaused[kStreamCount] = {};
    int32_t m_iPauses = 0;  // holds begun so far
    // The effect asked for last, and its volume in percent.
    std::u16string m_LastSample;
    // The narration started last on the voice stream.
    std::u16string m_NarrationName;
    int32_t m_iLastSampleVolume = 100;
    // The voice requests of kingdom-map armies: how many, and the last one's
    // army, first event and event count.
    int32_t m_iArmyVoiceRequests = 0;
    int32_t m_LastArmyVoice[3] = {-1, -1, -1};

    // ---- sounds of battle objects (siege engines, castle components)
    // Makes a sound instance of the named sound for the client object and
    // starts it; with attach the object keeps the instance's ID (its sound
    // instance field). Nothing when sound is off or the name or the object is
    // missing. The instance keeps the value (0; 10 for a melee attack).
    void PlayObjectSound(const char* pName, cClientGameObject* pObject, bool bAttach, int32_t value);
    // Stops the sample that plays the sound; false when none plays it.
    bool StopSound(int32_t soundID);
    void SetSoundVolumePan(int32_t soundID, float volume, float pan);
    // The pan (0 left .. 1 right) and volume (0 .. 1) of an event at a world
    // point for the listener.
    float EventPanAtPosition(const float position[3]) const;
    float EventVolumeAtDistance(const float position[3]) const;
    // The object sounds started so far, the name of the last and the
    // instance IDs given (what the silent manager keeps of them).
    int32_t m_iObjectSounds = 0;
    std::string m_LastObjectSound;
    int32_t m_iNextSoundInstance = 1;
    // How many times each named object sound was started.
    std::map<std::string, int32_t> m_ObjectSoundCounts;

    // ---- unit voices (soldier machines): the requests of PlayUnitVoice,
    // counted per voice event, and the last one's voice table, object, event
    // and count.
    std::map<int32_t, int32_t> m_UnitVoiceCounts;
    int32_t m_LastUnitVoice[4] = {-1, -1, -1, -1};

private:
    // A kingdom or battle effect (kind 0 or 1), played when on its map.
    bool PlayMapSoundFile(int32_t kind, bool bOnItsMap, const char16_t* pFile, int32_t iVolumePercent,
                          int32_t startTime, int32_t priority, bool bLoop);

    std::unique_ptr<cSoundEngine> m_pEngine;
    bool m_bReady = false;
    bool m_bAmbienceMissing = false;  // the kingdom ambience did not open
};

cSoundManager& GetSoundManager();

// "Audio\\Music\\Drask3Underscore%d.mp3" with a number 1 to 10 from the sound's
// own sequence, in one shared buffer that the next call overwrites.
const char16_t* RandomMusicFileName();

// A kingdom-map army's voice: one of count events from the first, for the
// army's kind, on the voice stream; the manager also keeps the request.
void PlayArmyVoice(int32_t army, int32_t firstEvent, int32_t count);

// ---- unit voices (soldier machines)
// A voice of the unit's voice set for the event (one of count events from
// it), on the voice stream, only for the local player's units; the manager
// also counts the request.
void PlayUnitVoice(int32_t iVoiceTable, int32_t iObjectID, int32_t iEvent, int32_t iCount);

// ---- battle object voices (the formation dialog)
// The voice of a company's unit type for the event, at its leader unit (its
// first unit when it has no leader), on the voice stream; the manager keeps
// how many were asked for and the last request, with the unit it comes from
// (-1 when the battle, the company or its units are missing).
struct sBattleObjectVoice
{
    int32_t m_iRequests = 0;
    int32_t m_iBattleID = -1;
    int32_t m_iCompanyID = -1;
    int32_t m_iEvent = -1;
    int32_t m_iUnitObjectID = -1;
};
void PlayBattleObjectVoice(int32_t iBattleID, int32_t iCompanyID, int32_t iEvent);
sBattleObjectVoice& LastBattleObjectVoice();

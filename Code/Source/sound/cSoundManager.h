// The game's sound manager. Only what the player options call is here so
// far: the sound switch, the three volumes, stream starts and stops and one
// sample; it keeps the values it is given and plays nothing yet.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class cClientGameObject;

// The streams: music, the second stream, ambience, and the voice stream
// that narrates the scenario scripts' lessons.
constexpr int32_t kMusicStream = 0;
constexpr int32_t kSecondStream = 1;
constexpr int32_t kAmbienceStream = 2;
constexpr int32_t kVoiceStream = 4;

class cSoundManager
{
public:
    static constexpr int32_t kStreamCount = 5;

    void EnableSound(bool bOn) { m_bEnabled = bOn; }
    bool IsSoundEnabled() const { return m_bEnabled; }
    void SetMusicVolume(int32_t iPercent) { m_iMusicVolume = iPercent; }
    void SetSoundFxVolume(int32_t iPercent) { m_iSoundFxVolume = iPercent; }
    void SetSpeechVolume(int32_t iPercent) { m_iSpeechVolume = iPercent; }
    // Stream 0 music, 2 ambience; a loop count of 0 loops for ever.
    void StartStream(int32_t iStream, const char16_t* pFile, int32_t iLoops);
    void StopStream(int32_t iStream);
    // A started stream plays until it is stopped; the voice stream plays a
    // file once, and as nothing is heard yet it has ended as soon as it starts.
    bool IsStreamPlaying(int32_t iStream) const;
    // Holds a stream where it is (bPause) or lets it go on; a start or stop
    // ends the hold.
    void PauseStream(int32_t iStream, bool bPause);
    bool IsStreamPaused(int32_t iStream) const;
    void PlayNextAmbienceSound();
    // Plays a sample once at the current effects level.
    void PlaySample(const char16_t* pFile);
    // Plays a sound file as an effect of the kingdom map (the realm) at a volume in percent.
    void PlayRealmSoundFile(const char16_t* pFile, int32_t iVolumePercent);
    // Plays a sound file as an effect of a battle at a volume in percent.
    void PlayBattleSoundFile(const char16_t* pFile, int32_t iVolumePercent)
    {
        PlayRealmSoundFile(pFile, iVolumePercent);
    }
    // Plays a sound file at a world position after a delay in seconds.
    void PlaySoundAtPosition(const char16_t* pFile, float x, float y, float z, float fDelay)
    {
        (void)x, (void)y, (void)z, (void)fDelay;
        PlayRealmSoundFile(pFile, 100);
    }
    // A music file of the installation, chosen at random; empty when none.
    std::u16string GetRandomMusicFile() const;
    // ---- the battle view's sounds
    void StopAllStreams();
    // Every sample playing stops, and every sound placed in the world goes.
    void StopAllSamples() { m_LastSample.clear(); }
    void ClearInstances() { m_iArmyVoiceRequests = 0; }
    // The music file on stream 0 and the ambience on stream 2, both looping.
    void StartMusicAndAmbience(const char16_t* pMusic, const char16_t* pAmbience);

    bool m_bEnabled = true;
    int32_t m_iMusicVolume = 100, m_iSoundFxVolume = 100, m_iSpeechVolume = 100;
    std::u16string m_Streams[kStreamCount];
    bool m_bPaused[kStreamCount] = {};
    int32_t m_iPauses = 0;  // holds begun so far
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
};

cSoundManager& GetSoundManager();

// A kingdom-map army's voice: one of count events from the first, for the
// army's kind. Sound plays nothing yet; the request is kept by the manager.
void PlayArmyVoice(int32_t army, int32_t firstEvent, int32_t count);

// ---- unit voices (soldier machines)
// A voice of the unit's voice set for the event (one of count events from
// it), at the unit's position. Nothing is heard yet; the manager counts the
// request.
void PlayUnitVoice(int32_t iVoiceTable, int32_t iObjectID, int32_t iEvent, int32_t iCount);

// ---- battle object voices (the formation dialog)
// The voice of a company's unit type for the event, at its leader unit (its
// first unit when it has no leader). Nothing is heard yet: the manager keeps
// how many were asked for and the last request, with the unit it would come
// from (-1 when the battle, the company or its units are missing).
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

// The sound engine: the game's one wrapper of the sound library. It opens
// the digital output, keeps a table of sound files whose data can be held in
// memory, plays two-dimensional samples on a fixed number of slots (with a
// rule against repeats and one for taking over a busy slot), plays five
// numbered streams and, when asked, looks for a three-dimensional provider.
// It knows nothing of the game: the sound manager owns it and fills its play
// request. Names are wide; they reach the library as 8-bit text of at most
// 520 bytes. Only the main thread calls it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/cNameHashTable.h"
#include "platform/miles/MilesApi.h"

// The filter provider value of a request that leaves the slot's filter alone.
constexpr intptr_t kSoundNoFilterChange = -1;

// A sample slot's play record; the play request has the same layout.
struct sSoundPlayRecord
{
    int32_t m_iKind = -1;  // 0 kingdom effect, 1 battle effect, -1 interface/script, -2 battle without position
    int32_t m_iSoundIndex = -1;
    float m_fVolume = 1.0f;  // 0..1
    float m_fPan = 0.5f;     // 0..1, 0.5 centre
    int32_t m_iLoopCount = 1;  // 0 endless, 1 once
    int32_t m_iDataIndex = -1;
    intptr_t m_FilterProvider = 0;  // request only; kSoundNoFilterChange leaves the filter alone
    float m_fX = 0.0f, m_fY = 0.0f, m_fZ = 0.0f;
    int32_t m_iStartTime = 0;
    int32_t m_iPriority = 0;  // a larger number yields to a smaller one
    float m_fPitch = 1.0f;
    int32_t m_iId = -1;

    void Reset() { *this = sSoundPlayRecord{}; }
};

// One entry of the sound table per distinct file name.
struct sSoundEntry
{
    static constexpr uint32_t kLoaded = 2;  // the data is loaded and belongs to the table

    std::u16string m_Name;
    uint32_t m_uFlags = 0;
    void* m_pData = nullptr;
    int32_t m_iByteSize = 0;
    int32_t m_iIndex = -1;
};

// The sample data a slot plays: borrowed from a loaded entry, or a private
// copy read for this play.
struct sSoundDataRecord
{
    int32_t m_iSoundIndex = -1;
    void* m_pData = nullptr;
    int32_t m_iUsers = 0;
};

class cSoundEngine
{
public:
    static constexpr int32_t kStreamCount = 5;
    static constexpr int32_t kMaxTableCapacity = 1998;
    static constexpr int32_t kNameBuckets = 1999;
    static constexpr int64_t kByteCap = 1024000000;
    static constexpr int32_t kMaxSampleSlots = 32;
    static constexpr int32_t kMax3DSamples = 4;
    static constexpr size_t kMaxNameBytes = 520;
    static constexpr int32_t kNoProvider = 5;

    cSoundEngine();
    ~cSoundEngine();
    cSoundEngine(const cSoundEngine&) = delete;
    cSoundEngine& operator=(const cSoundEngine&) = delete;

    bool OpenDriver();
    bool Shutdown();
    bool AllocateSoundTable(int32_t capacity);
    void FreeSoundTable();

    // ---- the sound table
    int32_t AddSound(const char16_t* pName);
    int32_t LoadSound(const char16_t* pName);
    void UnloadSound(int32_t index);
    sSoundEntry* FindSound(const char16_t* pName);
    const sSoundEntry* GetSound(int32_t index) const
    {
        return m_pSounds && index >= 0 && index < m_iSoundCount ? &m_pSounds[index] : nullptr;
    }
    int32_t GetSoundCount() const { return m_iSoundCount; }
    int64_t GetLoadedBytes() const { return m_iLoadedBytes; }

    // ---- two-dimensional samples
    sSoundPlayRecord& GetPlayRequest() { return m_Request; }
    int32_t PlaySample(const sSoundPlayRecord& request);
    int32_t FindSlotById(int32_t id) const;
    void SetSampleVolumePan(int32_t id, float volume, float pan);
    bool StopSample(int32_t slot);
    bool EndSample(int32_t slot);
    void StopSamplesOfKind(int32_t kind);
    void EndAllSamples();
    int32_t CountPlayingSamples() const;
    int32_t GetSampleSlotCount() const { return m_iSlotCount; }
    int32_t GetCpuPercent() const;
    const sSoundPlayRecord* GetSlotRecord(int32_t slot) const
    {
        return slot >= 0 && slot < m_iSlotCount ? &m_pPlayRecords[slot] : nullptr;
    }
    bool IsSlotPlaying(int32_t slot) const;
    // The slot's current playback rate in Hz (0 for a bad slot).
    int32_t GetSlotPlaybackRate(int32_t slot) const;
    void SetEffectsVolume(float volume) { m_fEffectsVolume = volume; }
    float GetEffectsVolume() const { return m_fEffectsVolume; }
    void EnablePan(bool bOn) { m_bPanEnabled = bOn; }
    bool IsPanEnabled() const { return m_bPanEnabled; }

    // ---- streams 0..4; any other index is ignored
    bool OpenStream(const char16_t* pFile, int32_t index, int32_t loopCount);
    void CloseStream(int32_t index);
    void PauseStream(int32_t index);
    void ResumeStream(int32_t index);
    bool IsStreamPlaying(int32_t index) const;
    bool IsStreamOpen(int32_t index) const { return ValidStream(index) && m_hStreams[index] != nullptr; }
    void SetStreamVolumePan(int32_t index, float volume, float pan);
    float GetStreamVolume(int32_t index) const { return ValidStream(index) ? m_fStreamVolume[index] : 0.0f; }
    float GetStreamPan(int32_t index) const { return ValidStream(index) ? m_fStreamPan[index] : 0.0f; }
    void SetStreamPitch(int32_t index, float factor);
    int32_t GetStreamPlaybackRate(int32_t index) const;

    // ---- three-dimensional provider
    int32_t Choose3DProvider();
    int32_t Get3DProviderClass() const { return m_i3DProviderClass; }

    bool IsDisabled() const { return m_bDisabled; }
    bool HasDriver() const { return m_hDriver != nullptr; }

    // Behaviour flags and limits, plain fields set by the manager.
    bool m_bPanEnabled = true;
    bool m_bStealWhenFull = false;
    bool m_bRefuseWhilePlaying = true;
    int32_t m_iRepeatDelay = -1;
    bool m_b3DWanted = false;
    bool m_b3DStarted = false;
    int32_t m_iMaxSampleSlots = kMaxSampleSlots;
    int32_t m_iMax3DSamples = kMax3DSamples;

private:
    static bool ValidStream(int32_t index) { return index >= 0 && index < kStreamCount; }
    bool AllocateSampleSlots(int32_t count);
    void ReleaseSampleSlots();
    void FreeDataRecord(sSoundDataRecord& record);
    int32_t AddEntry(const char16_t* pName);
    bool SlotPlaying(int32_t slot) const;
    void ApplyVolumePan(HSAMPLE h, float volume, float pan) const;

    // The sound table.
    sSoundEntry* m_pSounds = nullptr;
    int32_t m_iSoundCapacity = 0;
    int32_t m_iSoundCount = 0;
    cNameHashTable<int32_t> m_NameIndex;
    int64_t m_iLoadedBytes = 0;

    HSTREAM m_hStreams[kStreamCount] = {};

    int32_t m_iSlotCount = 0;
    std::unique_ptr<HSAMPLE[]> m_pSlots;
    std::unique_ptr<sSoundPlayRecord[]> m_pPlayRecords;
    std::unique_ptr<sSoundDataRecord[]> m_pDataRecords;

    bool m_bShutDown = false;
    int32_t m_i3DCount = 0;
    sSoundPlayRecord m_Request;
    bool m_bDisabled = false;
    float m_fEffectsVolume = 1.0f;
    float m_fStreamVolume[kStreamCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float m_fStreamPan[kStreamCount] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    int32_t m_iRoomType = 0;
    int32_t m_i3DProviderClass = kNoProvider;

    HDIGDRIVER m_hDriver = nullptr;
    int32_t m_iRate = 22050, m_iBits = 16, m_iChannels = 2;

    HPROVIDER m_h3DProvider = 0;
    bool m_bEax = false;
    std::unique_ptr<H3DSAMPLE[]> m_p3DSamples;
    std::unique_ptr<sSoundPlayRecord[]> m_p3DPlayRecords;
    std::unique_ptr<sSoundDataRecord[]> m_p3DDataRecords;
    H3DPOBJECT m_hListener = nullptr;
};

// A wide name as the 8-bit text the sound library takes, cut to fit 520 bytes.
std::string SoundLibraryName(const char16_t* pName);

// The battle event sounds. The client presentation hands over sound
// instances (an event name or a file, a position, a delay); once per drawn
// battle frame they are played. When more events wait than free sample
// slots are allowed, events of one category are merged into a composite
// sound at their average position, and surplus events are dropped. Volume
// falls with the distance from the camera's look-at point, pan follows the
// side of the camera's viewing line, pitch varies at random.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/cSoundTables.h"

class cClientGameObject;
class cCombatLayers;

struct sSoundInstance
{
    std::u16string m_File;      // empty: none (a copy of the caller's text)
    uint8_t m_uDelay = 0;       // battle frames still to wait
    int32_t m_iID = 0;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    std::string m_EventName;    // empty: none (a copy)
    cSingleEventSound* m_pPicked = nullptr;
    cSoundCategory* m_pComposite = nullptr;
    int32_t m_iSoundIndex = -1;
    bool m_bNoPosition = false;
    cClientGameObject* m_pObject = nullptr;
    bool m_bLooping = false;

    sSoundInstance* m_pPrev = nullptr;  // the instance list
    sSoundInstance* m_pNext = nullptr;
    sSoundInstance* m_pNextInBucket = nullptr;  // the instance index
};

class cBattleEventSounds
{
public:
    static constexpr int32_t kIndexBuckets = 2048;
    static constexpr int32_t kMaxPooled = 100;
    static constexpr int32_t kMaxRounds = 100;
    static constexpr int32_t kFlatVolume = 80;

    cBattleEventSounds();
    ~cBattleEventSounds();
    cBattleEventSounds(const cBattleEventSounds&) = delete;
    cBattleEventSounds& operator=(const cBattleEventSounds&) = delete;

    // The tables the events are looked up in (not owned); one event queue is
    // made per single-event row.
    void SetTables(const cSingleEventSoundDatabase* pSingles, const cCompositeSoundDatabase* pComposites);
    // The layers whose walla pan factor serves the pan below the viewing line
    // and that read the walla pan of each frame (not owned; may be null).
    void SetLayers(cCombatLayers* pLayers) { m_pLayers = pLayers; }

    // ---- instances
    // A sound of the event at the object's position; a looping one gives its
    // instance id to the object's sound-instance field. Nothing without a
    // name or an object.
    void PlayObjectSound(const char* pEventName, cClientGameObject* pObject, bool bLooping, int32_t delayFrames);
    // A file at the position (null: flat, centred); false when nothing was added.
    bool PlaySoundAtPosition(const char16_t* pFile, const float* pPosition, int32_t delayFrames);
    // Frees every instance and the pool; the ids start at 1 again. The
    // number of pooled instances dropped.
    int32_t ClearInstances();
    int32_t GetInstanceCount() const { return m_iInstances; }
    int32_t GetPooledCount() const { return int32_t(m_Pool.size()); }
    sSoundInstance* FindInstance(int32_t id) const;
    // A client object is going: the instances attached to it, in every
    // battle event sounds object, keep their last position and lose the
    // object.
    static void ForgetObject(const cClientGameObject* pObject);

    // ---- volume and pan
    float EventVolumeAtDistance(const float position[3]) const;
    float EventPanAtPosition(const float position[3]) const;
    // The listener from the camera: eye, look-at point, forward vector and
    // viewing line.
    void UpdateListener();

    // ---- the frame's step
    void UpdateEvents();
    void SetSinglesPerComposite(int32_t category, int32_t count);
    int32_t GetSinglesPerComposite(int32_t category) const
    {
        return IsValidSoundCategory(category) ? m_SinglesPerComposite[category] : 0;
    }
    // The walla pan of the last step (0.5 when nothing was handled).
    float GetWallaPan() const { return m_fWallaPan; }
    // Instances handled by the last step's queues and the sum of positions.
    int32_t GetHandledCount() const { return m_iHandled; }

    // ---- the event layer's parameters
    float m_fPitchShift = 0.25f;
    int32_t m_iCenterLevel = 70;
    int32_t m_iMinLevel = 10;
    int32_t m_iMaxLevel = 80;
    float m_fPanFactor = 0.01f;
    float m_fMaxDistance = 0.0f;
    // The most battle event sounds a frame.
    int32_t m_iMaxEventsPerFrame = 16;

private:
    sSoundInstance* TakeInstance();
    void AddInstance(sSoundInstance* p);
    // Out of the list and the index, back to the pool (or freed).
    void RemoveInstance(sSoundInstance* p);
    void Release(sSoundInstance* p);
    void PlayPlaced(sSoundInstance& s, uint32_t time);
    void Thin();
    // The next queued event instance of the category (rows in sound-id
    // order, each row's queue in order), taken out of its queue; null when
    // none is left.
    sSoundInstance* TakeQueued(int32_t category);
    float WallaPanFactor() const;
    void ListenerFromCamera();

    const cSingleEventSoundDatabase* m_pSingles = nullptr;
    const cCompositeSoundDatabase* m_pComposites = nullptr;
    cCombatLayers* m_pLayers = nullptr;
    int32_t m_SinglesPerComposite[kSoundCategoryCount] = {};

    sSoundInstance* m_pFirst = nullptr;
    std::vector<sSoundInstance*> m_Index;
    int32_t m_iInstances = 0;
    int32_t m_iAttached = 0;  // instances with an object
    int32_t m_iNextID = 1;
    std::vector<sSoundInstance*> m_Pool;

    std::vector<std::vector<sSoundInstance*>> m_EventQueues;  // by sound id
    std::vector<sSoundInstance*> m_CompositeQueues[kSoundCategoryCount];
    // Per category where the next TakeQueued scan starts (row, position).
    size_t m_ScanRow[kSoundCategoryCount] = {};
    size_t m_ScanPos[kSoundCategoryCount] = {};
    int32_t m_iQueued = 0;

    // The listener of the frame.
    float m_Eye[3] = {0.0f, 0.0f, 0.0f};
    float m_LookAt[3] = {0.0f, 0.0f, 0.0f};
    float m_Forward[2] = {0.0f, 0.0f};
    bool m_bVertical = true;
    float m_fSlope = 0.0f, m_fIntercept = 0.0f;
    double m_Sum[2] = {0.0, 0.0};
    int32_t m_iHandled = 0;
    float m_fWallaPan = 0.5f;
};

// The program's battle event sounds over the program's tables.
cBattleEventSounds& BattleEventSounds();

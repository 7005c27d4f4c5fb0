// The three combat ambience layers of a battle, each a list of sound files
// that play one after the other on one stream: the ambient layer (stream 0)
// falls as the camera zooms out, the walla layer (stream 2) rises with the
// samples playing and pans after the frame's battle sounds, and the misc
// layer (stream 3) plays an occasional sound at a random level, pan and pitch
// after a random pause. Levels are whole percentages scaled by the music
// volume.
#pragma once

#include <cstdint>
#include <string>

class cBattleEventSounds;

struct sCombatLayer
{
    static constexpr int32_t kMaxNames = 64;
    // Copies of the script's texts, each cut to 259 characters.
    std::u16string m_Names[kMaxNames];
    int32_t m_iCount = 0;
    bool m_bActive = false;
    int32_t m_iStream = 0;
    int32_t m_iLevel = 100;
    int32_t m_iMinLevel = 50;
    int32_t m_iMaxLevel = 100;

    void Clear();
    // False when the list is full or the text is null.
    bool Add(const char16_t* pName);
    // The level held in the range (above the maximum: the maximum; else
    // below the minimum: the minimum).
    int32_t Bounded(int32_t level) const;
};

// A layer that plays its list in order and moves its level towards a target.
struct sSequentialLayer : sCombatLayer
{
    int32_t m_iNext = 0;
    int32_t m_iTarget = 100;
    // One unit towards the target; whether the level moved.
    bool StepLevel();
};

struct sAmbientLayer : sSequentialLayer
{
    float m_fMinDistance = 70.0f;
    float m_fMaxDistance = 250.0f;
};

struct sWallaLayer : sSequentialLayer
{
    int32_t m_iStep = 1;  // until the levels are set
    float m_fPan = 0.5f;
    float m_fPanFactor = 0.01f;
};

struct sMiscLayer : sCombatLayer
{
    int32_t m_iLast = 0;
    float m_fPan = 0.5f;
    float m_fPitch = 1.0f;
    int32_t m_iFrames = 0;
    int32_t m_iDue = 0;
    float m_fMinPlayTime = 20.0f;
    float m_fMaxPlayTime = 30.0f;
    float m_fPitchShift = 0.25f;
    float m_fPanShift = 0.25f;
};

class cCombatLayers
{
public:
    explicit cCombatLayers(cBattleEventSounds& events);

    // The camera moved during a battle: the ambient target from its distance.
    void UpdateAmbientTarget(float cameraDistance);
    void PlayNextAmbienceSound();
    void PlayNextWallaSound();
    void PlayNextMiscSound();
    // The steps of each battle frame, in the order ambient, misc, (battle
    // events), walla.
    void AmbientStep();
    void WallaStep();
    void MiscStep();

    // ---- the scripts' settings
    void SetAmbientDistances(float minimum, float maximum);
    void SetAmbientLevels(int32_t minimum, int32_t maximum);
    // The step becomes (maximum - minimum) / the most battle event sounds a
    // frame, in whole numbers (1 while that is 0).
    void SetWallaLevels(int32_t minimum, int32_t maximum);
    // The pause range; the next pause is drawn at once.
    void SetMiscPlayTimes(float minimum, float maximum);
    void SetMiscLevels(int32_t minimum, int32_t maximum);

    sAmbientLayer m_Ambient;
    sWallaLayer m_Walla;
    sMiscLayer m_Misc;

private:
    // ticks(minimum) + draw modulo ticks(maximum - minimum); the minimum
    // alone when that range is empty.
    int32_t DrawMiscPause() const;
    void SetLayerVolume(const sCombatLayer& layer, float pan) const;
    // The next file of the list, started only with the music on when asked.
    void PlayNextInOrder(sSequentialLayer& layer, bool onlyWithMusic);

    cBattleEventSounds& m_Events;
};

cCombatLayers& CombatLayers();

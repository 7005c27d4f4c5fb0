/*
 * Keeps three streams of battle ambience running from lists of files. In the ambient and walla
 * steps the level moves one unit towards its target, and the next file starts once the stream has
 * stopped; the misc step waits out a random pause instead. The ambient target comes from the
 * camera distance, the walla target from the number of samples playing. The walla layer also reads
 * its pan and its event limit from the battle event sounds, so its step belongs after theirs.
 */
#include "sound/cCombatLayers.h"

#include <cmath>

#include "sound/SoundRandom.h"
#include "sound/cBattleEventSounds.h"
#include "sound/cSoundOutput.h"
#include "sound/cSoundTables.h"

// The play position of a sequential layer is kept, which is why PlayNextInOrder checks it against
// the count.
void sCombatLayer::Clear()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        m_Names[i].clear();
    m_iCount = 0;
}

bool sCombatLayer::Add(const char16_t* pName)
{
    if (!pName || m_iCount >= kMaxNames)
        return false;
    std::u16string& name = m_Names[m_iCount++];
    name = pName;
    if (name.size() > kMaxSoundPath)
        name.resize(kMaxSoundPath);
    return true;
}

int32_t sCombatLayer::Bounded(int32_t level) const
{
    if (level > m_iMaxLevel)
        return m_iMaxLevel;
    if (level < m_iMinLevel)
        return m_iMinLevel;
    return level;
}

bool sSequentialLayer::StepLevel()
{
    if (m_iLevel > m_iTarget)
        --m_iLevel;
    else if (m_iLevel < m_iTarget)
        ++m_iLevel;
    else
        return false;
    return true;
}

cCombatLayers::cCombatLayers(cBattleEventSounds& events) : m_Events(events)
{
    m_Ambient.m_iStream = 0;
    m_Walla.m_iStream = 2;
    m_Misc.m_iStream = 3;
    // This first pause holds until SetMiscPlayTimes draws another or the first misc sound has
    // played.
    m_Misc.m_iDue = RandInt(100, 200);
}

void cCombatLayers::SetLayerVolume(const sCombatLayer& layer, float pan) const
{
    cSoundOutput& out = SoundOutput();
    out.SetStreamVolumePan(layer.m_iStream, float(ScaledByVolume(layer.m_iLevel, out.MusicVolume())) * 0.01f, pan);
}

void cCombatLayers::UpdateAmbientTarget(float h)
{
    if (!SoundOutput().IsBattleSound())
        return;
    sAmbientLayer& a = m_Ambient;
    const float range = a.m_fMaxDistance - a.m_fMinDistance;
    int32_t target;
    // With distances 70 to 250 and levels 50 to 100, a camera at 160 is halfway and gives 75. An
    // empty range switches between the two levels at the minimum distance instead of dividing by
    // zero.
    if (range > 0.0f)
        target = int32_t(float(a.m_iMaxLevel) -
                         (h - a.m_fMinDistance) / range * float(a.m_iMaxLevel - a.m_iMinLevel));
    else
        target = h <= a.m_fMinDistance ? a.m_iMaxLevel : a.m_iMinLevel;
    if (target > a.m_iMaxLevel)
        target = a.m_iMaxLevel;
    else if (target < a.m_iMinLevel)
        target = a.m_iMinLevel;
    // Only the target changes here; AmbientStep moves the level, so a sudden zoom fades instead of
    // jumping.
    a.m_iTarget = target;
}

void cCombatLayers::PlayNextInOrder(sSequentialLayer& layer, bool onlyWithMusic)
{
    layer.m_bActive = false;
    if (layer.m_iCount == 0)
        return;
    // Set even if no stream starts below, because of an empty name or the music being off. The
    // step then finds the stream silent and moves on to the next entry in the following frame.
    layer.m_bActive = true;
    if (layer.m_iNext >= layer.m_iCount)
        layer.m_iNext = 0;
    if (!layer.m_Names[layer.m_iNext].empty()) {
        // The limits may have changed since the level was last stepped.
        layer.m_iLevel = layer.Bounded(layer.m_iLevel);
        SetLayerVolume(layer, 0.5f);
        cSoundOutput& out = SoundOutput();
        if (!onlyWithMusic || out.IsMusicOn())
            out.StartStream(layer.m_Names[layer.m_iNext].c_str(), layer.m_iStream, 1);
    }
    layer.m_iNext = (layer.m_iNext + 1) % layer.m_iCount;
}

void cCombatLayers::PlayNextAmbienceSound() { PlayNextInOrder(m_Ambient, true); }

void cCombatLayers::PlayNextWallaSound() { PlayNextInOrder(m_Walla, false); }

void cCombatLayers::PlayNextMiscSound()
{
    sMiscLayer& m = m_Misc;
    m.m_bActive = false;
    if (m.m_iCount == 0)
        return;
    m.m_bActive = true;
    int32_t index = 0;
    // Redrawing until the entry differs from the last one needs at least two entries to end. As
    // the last index starts at 0, the first draw from a longer list skips entry 0.
    if (m.m_iCount >= 2) {
        do
            index = SoundRand() % m.m_iCount;
        while (index == m.m_iLast);
    }
    m.m_iLast = index;
    if (m.m_Names[index].empty())
        return;
    m.m_fPan = RandStep(0.5f - m.m_fPanShift, 0.5f + m.m_fPanShift);
    m.m_iLevel = RandInt(m.m_iMinLevel, m.m_iMaxLevel);
    m.m_fPitch = RandStep(1.0f - m.m_fPitchShift, 1.0f + m.m_fPitchShift);
    cSoundOutput& out = SoundOutput();
    SetLayerVolume(m, m.m_fPan);
    out.StartStream(m.m_Names[index].c_str(), m.m_iStream, 1);
    out.SetStreamPitch(m.m_iStream, m.m_fPitch);
}

void cCombatLayers::AmbientStep()
{
    sAmbientLayer& a = m_Ambient;
    // Stepped before the stream check, so a file started in this frame already uses the new level.
    const bool moved = a.StepLevel();
    if (!a.m_bActive || !SoundOutput().IsStreamPlaying(a.m_iStream))
        PlayNextAmbienceSound();
    else if (moved)
        SetLayerVolume(a, 0.5f);
}

void cCombatLayers::WallaStep()
{
    sWallaLayer& w = m_Walla;
    // With minimum 50, step 3 and 10 samples playing the target is 80.
    w.m_iTarget = w.Bounded(w.m_iMinLevel + SoundOutput().PlayingSamples() * w.m_iStep);
    const bool moved = w.StepLevel();
    if (!w.m_bActive || !SoundOutput().IsStreamPlaying(w.m_iStream)) {
        PlayNextWallaSound();
    } else if (moved) {
        // The pan is sent only together with a level change; a newly started file begins centred.
        w.m_fPan = m_Events.GetWallaPan();
        SetLayerVolume(w, w.m_fPan);
    }
}

void cCombatLayers::MiscStep()
{
    sMiscLayer& m = m_Misc;
    // Frames are not counted while the sound plays, so the pause runs from its end.
    if (m.m_bActive && SoundOutput().IsStreamPlaying(m.m_iStream))
        return;
    if (++m.m_iFrames <= m.m_iDue)
        return;
    PlayNextMiscSound();
    m.m_iFrames = 0;
    m.m_iDue = DrawMiscPause();
}

int32_t cCombatLayers::DrawMiscPause() const
{
    const cSoundOutput& out = SoundOutput();
    const int32_t minimum = out.ToTicks(m_Misc.m_fMinPlayTime);
    const int32_t range = out.ToTicks(double(m_Misc.m_fMaxPlayTime) - m_Misc.m_fMinPlayTime);
    // A minimum of 200 with a range of 100 gives 200 to 299. The check also prevents a modulo by
    // zero.
    return range > 0 ? minimum + SoundRand() % range : minimum;
}

void cCombatLayers::SetAmbientDistances(float minimum, float maximum)
{
    m_Ambient.m_fMinDistance = minimum;
    m_Ambient.m_fMaxDistance = maximum;
}

void cCombatLayers::SetAmbientLevels(int32_t minimum, int32_t maximum)
{
    m_Ambient.m_iMinLevel = minimum;
    m_Ambient.m_iMaxLevel = maximum;
}

void cCombatLayers::SetWallaLevels(int32_t minimum, int32_t maximum)
{
    m_Walla.m_iMinLevel = minimum;
    m_Walla.m_iMaxLevel = maximum;
    // The limit is read only now, so it must be set before the walla levels. Levels 50 to 100 with
    // 16 events give step 3; a span smaller than the limit gives 0, which holds the target at the
    // minimum.
    const int32_t events = m_Events.m_iMaxEventsPerFrame;
    m_Walla.m_iStep = events > 0 ? (maximum - minimum) / events : 1;
}

void cCombatLayers::SetMiscPlayTimes(float minimum, float maximum)
{
    m_Misc.m_fMinPlayTime = minimum;
    m_Misc.m_fMaxPlayTime = maximum;
    // The frames already waited are kept and count towards the new pause.
    m_Misc.m_iDue = DrawMiscPause();
}

void cCombatLayers::SetMiscLevels(int32_t minimum, int32_t maximum)
{
    m_Misc.m_iMinLevel = minimum;
    m_Misc.m_iMaxLevel = maximum;
}

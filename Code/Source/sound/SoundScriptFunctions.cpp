// Operands are popped last-pushed first. A number is an integer, a fixed 8.8
// value or a real; a missing operand raises error 6 and ends the function, a
// wrong type raises error 14 (a two-operand setter still stores, with 0 for
// the bad operand). A text that is not a string raises error 14; a null text
// does nothing.
#include "sound/SoundScriptFunctions.h"

#include "sound/BattleSounds.h"

#include <type_traits>

#include "shell/GameInfo.h"
#include "shell/util_Game.h"
#include "sound/cSoundEngine.h"
#include "sound/cSoundManager.h"

namespace
{
constexpr int32_t kErrorUnderflow = 6;

// False when the stack was empty (error 6); bad set when the operand was no
// number (error 14, value 0).
bool PopInt(GSInterpreter* p, int32_t& value, bool& bad)
{
    // Zeroed before anything can fail, so a caller that goes on after a bad operand works with 0.
    value = 0;
    if (p->OperandCount() < 1)
    {
        p->RaiseErrorCode(kErrorUnderflow);
        return false;
    }
    // The pop stands left of the || so that it runs even when an earlier operand was bad. Once
    // set, bad stays set through a chain of pops, and the caller can test it once at the end.
    bad = !p->PopInteger(value) || bad;
    return true;
}

// Has the same shape and the same handling of bad as PopInt, which lets PopOne and PopTwo take
// either as their Pop argument.
bool PopFloat(GSInterpreter* p, float& value, bool& bad)
{
    value = 0.0f;
    if (p->OperandCount() < 1)
    {
        p->RaiseErrorCode(kErrorUnderflow);
        return false;
    }
    bad = !p->PopReal(value) || bad;
    return true;
}

// The text on top, or null (error 6 or 14 raised, or a null text).
const char16_t* PopText(GSInterpreter* p)
{
    // Tested here so that an empty stack raises error 6 and PopString runs only with an operand
    // present.
    if (p->OperandCount() < 1)
    {
        p->RaiseErrorCode(kErrorUnderflow);
        return nullptr;
    }
    return p->PopString();
}

// One number stored when it is good.
template <typename T, bool (*Pop)(GSInterpreter*, T&, bool&)>
bool PopOne(GSInterpreter* p, T& value)
{
    bool bad = false;
    // Stricter than PopTwo: a wrong type is taken off the stack but gives false, so a one-number
    // setter leaves its setting as it was.
    return Pop(p, value, bad) && !bad;
}

// Two numbers pushed as (first, second): the second is popped first; both
// are stored after the pops.
template <typename T, bool (*Pop)(GSInterpreter*, T&, bool&)>
bool PopTwo(GSInterpreter* p, T& first, T& second)
{
    bool bad = false;
    // With 10 and 20 pushed in that order, second gets 20 and first gets 10. The && stops after an
    // underflow, so error 6 is raised once. bad is left out of the result on purpose of the rule
    // above: a wrong type counts as 0 and the call still succeeds.
    return Pop(p, second, bad) && Pop(p, first, bad);
}

bool PopOneInt(GSInterpreter* p, int32_t& v) { return PopOne<int32_t, PopInt>(p, v); }
bool PopOneFloat(GSInterpreter* p, float& v) { return PopOne<float, PopFloat>(p, v); }
bool PopTwoInts(GSInterpreter* p, int32_t& a, int32_t& b) { return PopTwo<int32_t, PopInt>(p, a, b); }
bool PopTwoFloats(GSInterpreter* p, float& a, float& b) { return PopTwo<float, PopFloat>(p, a, b); }

cSoundManager& Sound() { return GetSoundManager(); }
bool SoundsOn() { return gGameInfo.m_bSoundsOn != 0; }

// ---- start-up counts

int32_t SF_setnum2Dsounds(GSInterpreter* p)
{
    int32_t n = 0;
    // The two start-up operators report a text of their own on top of the raised error code. Like
    // the other operators here they return 0 even on failure; errors travel through the
    // interpreter.
    if (!PopOneInt(p, n))
    {
        p->ReportError(u"SF_setnum2Dsounds - invalid parameter");
        return 0;
    }
    // A request above the engine's slot count is cut down to it, not refused.
    g_iSound2DSampleCount = std::min(n, cSoundEngine::kMaxSampleSlots);
    return 0;
}

int32_t SF_setnum3Dsounds(GSInterpreter* p)
{
    int32_t n = 0;
    if (!PopOneInt(p, n))
    {
        p->ReportError(u"SF_setnum3Dsounds - invalid parameter");
        return 0;
    }
    g_iSound3DSampleCount = n;
    return 0;
}

// ---- streams

// file stream loops sound_play
int32_t SF_sound_play(GSInterpreter* p)
{
    int32_t loops = 0, stream = 0;
    bool bad = false;
    // bad is looked at after both numbers are off the stack, so two wrong types each raise their
    // error before the function ends.
    if (!PopInt(p, loops, bad) || !PopInt(p, stream, bad) || bad)
        return 0;
    const char16_t* pFile = PopText(p);
    // Valid streams run from 0 to kStreamCount - 1; another number ends the call without raising
    // an error.
    if (!pFile || stream < 0 || stream >= cSoundManager::kStreamCount)
        return 0;
    // Music needs both switches on. They are asked after the operands are popped, so a good call
    // leaves the same stack whether or not anything plays.
    if (SoundsOn() && gGameInfo.m_bMusicOn)
        Sound().StartStream(pFile, stream, loops);
    return 0;
}

int32_t SF_sound_pause(GSInterpreter* p)
{
    int32_t stream = 0;
    // Pausing and stopping do not ask SoundsOn, so a running stream can still be silenced after
    // sound is switched off.
    if (PopOneInt(p, stream))
        Sound().PauseStream(stream);
    return 0;
}

int32_t SF_sound_resume(GSInterpreter* p)
{
    int32_t stream = 0;
    // Resuming would make sound again, so unlike pausing it is held back while sound is off.
    if (PopOneInt(p, stream) && SoundsOn())
        Sound().ResumeStream(stream);
    return 0;
}

int32_t SF_sound_stop(GSInterpreter* p)
{
    int32_t stream = 0;
    if (PopOneInt(p, stream))
        Sound().StopStream(stream);
    return 0;
}

int32_t SF_sound_isplaying(GSInterpreter* p)
{
    int32_t stream = 0;
    // The answer is pushed only for a good operand; after an error the script finds no result on
    // the stack.
    if (PopOneInt(p, stream))
        p->PushInteger(Sound().IsStreamPlaying(stream) ? 1 : 0);
    return 0;
}

int32_t SF_getrandommusicfilename(GSInterpreter* p)
{
    // Takes no operand and does not depend on the sound switches, so a name is pushed even while
    // sound is off.
    p->PushString(RandomMusicFileName());
    return 0;
}

// ---- effects: file volume

// The file and the volume of an effect; false when either is missing or bad.
bool PopEffect(GSInterpreter* p, const char16_t*& pFile, int32_t& volume)
{
    bool bad = false;
    // The volume was pushed last and comes off first; a bad one ends the call before the file is
    // popped.
    if (!PopInt(p, volume, bad) || bad)
        return false;
    pFile = PopText(p);
    return pFile != nullptr;
}

int32_t SF_PlaySoundFX(GSInterpreter* p)
{
    const char16_t* pFile = nullptr;
    int32_t volume = 0;
    // PopEffect stands first in the condition so that the operands are consumed even with sound
    // off. The other two effect operators keep the same order.
    if (PopEffect(p, pFile, volume) && SoundsOn())
    {
        cSoundManager& s = Sound();
        // The scaled volume is in hundredths and is passed on as a fraction: a scaled 80 becomes
        // 0.8. The kingdom and battle variants below hand over the script's volume as it is.
        s.PlaySoundFile(-1, -1, pFile, float(s.EffectsScaled(volume)) * 0.01f, 0.5f, 1.0f, 0, 0, false);
    }
    return 0;
}

int32_t SF_PlayRLSoundFX(GSInterpreter* p)
{
    const char16_t* pFile = nullptr;
    int32_t volume = 0;
    if (PopEffect(p, pFile, volume) && SoundsOn())
        Sound().PlayKingdomSoundFile(pFile, volume, 0, 0, false);
    return 0;
}

int32_t SF_PlayCombatSoundFX(GSInterpreter* p)
{
    const char16_t* pFile = nullptr;
    int32_t volume = 0;
    if (PopEffect(p, pFile, volume) && SoundsOn())
        Sound().PlayBattleSoundFile(pFile, volume, 0, 0, false);
    return 0;
}

// ---- the battle events

int32_t SF_SetNumSingleSoundsPerCompositeSound(GSInterpreter* p)
{
    int32_t category = 0, count = 0;
    if (PopTwoInts(p, category, count))
        BattleEventSounds().SetSinglesPerComposite(category, count);
    return 0;
}

int32_t SF_EnablePan(GSInterpreter* p)
{
    // Read as a real, so a script may push an integer or a fraction; whatever differs from 0
    // switches panning on.
    float flag = 0.0f;
    // The engine pointer can be null; the flag is then consumed without effect.
    if (PopOneFloat(p, flag))
        if (cSoundEngine* e = Sound().GetEngine())
            e->EnablePan(flag != 0.0f);
    return 0;
}

int32_t SF_SET_MAX_BATTLE_EVENT_SOUNDS(GSInterpreter* p)
{
    int32_t n = 0;
    if (PopOneInt(p, n))
        BattleEventSounds().m_iMaxEventsPerFrame = n;
    return 0;
}

// ---- the layers' lists

sCombatLayer& AmbientList() { return CombatLayers().m_Ambient; }
// The walla and misc layers are seen here as plain sCombatLayer, which is enough for Clear and
// Add. Walla() and Misc() further down return the same objects in their own types, as the field
// setters need.
sCombatLayer& WallaList() { return CombatLayers().m_Walla; }
sCombatLayer& MiscList() { return CombatLayers().m_Misc; }

// The accessor is a template argument and is called when the operator runs, so building the
// operator table does not touch the combat layers.
template <sCombatLayer& (*List)()>
int32_t SF_ClearList(GSInterpreter*)
{
    List().Clear();
    return 0;
}

// Appends one name per call, so a script that wants to replace a list has to run its clear
// operator first.
template <sCombatLayer& (*List)()>
int32_t SF_AddToList(GSInterpreter* p)
{
    if (const char16_t* pName = PopText(p))
        List().Add(pName);
    return 0;
}

// ---- the layers' parameters

sWallaLayer& Walla() { return CombatLayers().m_Walla; }
sMiscLayer& Misc() { return CombatLayers().m_Misc; }
cBattleEventSounds& Events() { return BattleEventSounds(); }

// minimum maximum: handed to the layers' setter.
template <typename T, void (cCombatLayers::*Set)(T, T)>
int32_t SF_SetRange(GSInterpreter* p)
{
    T lo{}, hi{};
    bool ok;
    // Has to be decided at compile time: the pop helpers take references to float or int32_t, and
    // the branch for the other type would not compile.
    if constexpr (std::is_same_v<T, float>)
        ok = PopTwoFloats(p, lo, hi);
    else
        ok = PopTwoInts(p, lo, hi);
    // ok is false only after an underflow. A wrong type arrives as 0, so the setter may be handed
    // a 0 the script did not push.
    if (ok)
        (CombatLayers().*Set)(lo, hi);
    return 0;
}

// minimum maximum: two fields of the battle event layer.
template <typename T, T cBattleEventSounds::*Lo, T cBattleEventSounds::*Hi>
int32_t SF_SetEventRange(GSInterpreter* p)
{
    T lo{}, hi{};
    // PopTwoInts binds to int32_t references, so T can be no other type here. The comma joins both
    // stores under the one if: either both fields change or neither does.
    if (PopTwoInts(p, lo, hi))
        Events().*Lo = lo, Events().*Hi = hi;
    return 0;
}

// value: one field of a layer.
template <typename L, L& (*Layer)(), typename T, T L::*Field>
int32_t SF_SetField(GSInterpreter* p)
{
    // Layer supplies the object and Field the member. SetCombatWallaLayerPanFactor with 0.25 on
    // the stack therefore sets m_fPanFactor of the walla layer to 0.25.
    T v{};
    bool ok;
    if constexpr (std::is_same_v<T, float>)
        ok = PopOneFloat(p, v);
    else
        ok = PopOneInt(p, v);
    if (ok)
        Layer().*Field = v;
    return 0;
}

// ---- the kingdom map's maximum volumes

template <float* Setting>
int32_t SF_SetGlobalFloat(GSInterpreter* p)
{
    float f = 0.0f;
    // Setting is the address of a global, fixed at compile time for each table entry; a missing or
    // bad operand leaves that global unchanged.
    if (PopOneFloat(p, f))
        *Setting = f;
    return 0;
}
}  // namespace

// Pairs each script name with its handler; template arguments turn the shared handlers into
// separate functions of one signature. Check the field an entry names, not just its text:
// SetCombatEventLayerDistanceSquareLevelFactor stores into m_fMaxDistance. The null pair closes
// the table and has to stay last.
const GSOperatorEntry g_SoundScriptFunctions[] = {
    {"setnum2Dsounds", SF_setnum2Dsounds},
    {"setnum3Dsounds", SF_setnum3Dsounds},
    {"sound_play", SF_sound_play},
    {"sound_pause", SF_sound_pause},
    {"sound_resume", SF_sound_resume},
    {"sound_stop", SF_sound_stop},
    {"sound_isplaying", SF_sound_isplaying},
    {"PlaySoundFX", SF_PlaySoundFX},
    {"PlayRLSoundFX", SF_PlayRLSoundFX},
    {"PlayCombatSoundFX", SF_PlayCombatSoundFX},
    {"SetNumSingleSoundsPerCompositeSound", SF_SetNumSingleSoundsPerCompositeSound},
    {"EnablePan", SF_EnablePan},
    {"SET_MAX_BATTLE_EVENT_SOUNDS", SF_SET_MAX_BATTLE_EVENT_SOUNDS},
    {"ClearCombatAmbientLayerSoundNames", SF_ClearList<AmbientList>},
    {"AddCombatAmbientLayerSoundName", SF_AddToList<AmbientList>},
    {"ClearCombatWallaLayerSoundNames", SF_ClearList<WallaList>},
    {"AddCombatWallaLayerSoundName", SF_AddToList<WallaList>},
    {"ClearCombatMiscLayerSoundNames", SF_ClearList<MiscList>},
    {"AddCombatMiscLayerSoundName", SF_AddToList<MiscList>},
    {"SetMinMaxCombatAmbientLayerDistances", SF_SetRange<float, &cCombatLayers::SetAmbientDistances>},
    {"SetMinMaxCombatAmbientLayerLevel", SF_SetRange<int32_t, &cCombatLayers::SetAmbientLevels>},
    {"SetMinMaxCombatWallaLayerLevel", SF_SetRange<int32_t, &cCombatLayers::SetWallaLevels>},
    {"SetCombatWallaLayerPanFactor", SF_SetField<sWallaLayer, Walla, float, &sWallaLayer::m_fPanFactor>},
    {"SetCombatMiscLayerPlayTimes", SF_SetRange<float, &cCombatLayers::SetMiscPlayTimes>},
    {"SetCombatMiscLayerPitchShift", SF_SetField<sMiscLayer, Misc, float, &sMiscLayer::m_fPitchShift>},
    {"SetCombatMiscLayerPanShift", SF_SetField<sMiscLayer, Misc, float, &sMiscLayer::m_fPanShift>},
    {"SetCombatMiscLayerMinMaxLevel", SF_SetRange<int32_t, &cCombatLayers::SetMiscLevels>},
    {"SetCombatEventLayerCenterLevel",
     SF_SetField<cBattleEventSounds, Events, int32_t, &cBattleEventSounds::m_iCenterLevel>},
    {"SetCombatEventLayerPitchShift",
     SF_SetField<cBattleEventSounds, Events, float, &cBattleEventSounds::m_fPitchShift>},
    {"SetCombatEventLayerMinMaxLevel",
     SF_SetEventRange<int32_t, &cBattleEventSounds::m_iMinLevel, &cBattleEventSounds::m_iMaxLevel>},
    {"SetCombatEventLayerPanFactor",
     SF_SetField<cBattleEventSounds, Events, float, &cBattleEventSounds::m_fPanFactor>},
    {"SetCombatEventLayerDistanceSquareLevelFactor",
     SF_SetField<cBattleEventSounds, Events, float, &cBattleEventSounds::m_fMaxDistance>},
    {"SetRL_MaxVolume_Moving", SF_SetGlobalFloat<&g_fRLMaxVolumeMoving>},
    {"SetRL_MaxVolume_ForcedMarching", SF_SetGlobalFloat<&g_fRLMaxVolumeForcedMarching>},
    {"SetRL_MaxVolume_InCombat", SF_SetGlobalFloat<&g_fRLMaxVolumeInCombat>},
    {"SetRL_MaxVolume_Parcel", SF_SetGlobalFloat<&g_fRLMaxVolumeParcel>},
    {"getrandommusicfilename", SF_getrandommusicfilename},
    {nullptr, nullptr},
};

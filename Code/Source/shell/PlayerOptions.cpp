/*
 * Script operators of the options screens over gGameInfo, the game clock and the cGameOptions
 * record. When a screen opens, its start-up operator presses the button of each on/off pair that
 * matches the stored state; later clicks pop their argument from the interpreter, store it and,
 * where it has an effect, hand it on to the sound manager, the clock or the game object.
 * getgameinfodata and setgameinfodata reach many of the same fields through a GAMEINFO_ index
 * popped first. The GameInfo setters defined here store a value and then apply it. None of them
 * saves: that happens when a script calls savegameinfo.
 */
#include "shell/PlayerOptions.h"

#include <algorithm>
#include <cstring>

#include "core/GSInterpreter.h"
#include "dialog/DlgSlider.h"
#include "dialog/DlgSys.h"
#include "shell/FrontEndItems.h"
#include "shell/GameInfo.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
constexpr const char16_t* kClickSample = u"Audio\\Wavs\\Interface\\click.wav";

// Scripts see these indices under the same names through g_PlayerOptionConstants. setgameinfodata
// treats GAMEINFO_GAMMA_VALUE as the highest index, so an index added after it is discarded there
// until that range check is raised too.
enum : int32_t
{
    GAMEINFO_PLAYERNAME = 0,
    GAMEINFO_PASSWORD = 1,
    GAMEINFO_REMEMBER_PASSWORD = 2,
    GAMEINFO_NETWORK = 3,
    GAMEINFO_LAN = 4,
    GAMEINFO_SOUNDS_ON = 5,
    GAMEINFO_MUSIC_VOLUME = 6,
    GAMEINFO_SFX_VOLUME = 7,
    GAMEINFO_SPEECH_VOLUME = 8,
    GAMEINFO_DIFFICULTY_LEVEL = 9,
    GAMEINFO_FILTER_DIRTYWORDS = 10,
    GAMEINFO_SCENARIO = 11,
    GAMEINFO_PLAYER = 12,
    GAMEINFO_VIDEO_ON = 13,
    GAMEINFO_MOUSEHELP_ON = 14,
    GAMEINFO_MESSAGEDISPLAY_ON = 15,
    GAMEINFO_MASTER_VOLUME = 16,
    GAMEINFO_MUSIC_ON = 17,
    GAMEINFO_SOUNDQUALITY_ON = 18,
    GAMEINFO_MESSAGEVOICE_ON = 19,
    GAMEINFO_MIPMAP_ON = 20,
    GAMEINFO_GAMMA_VALUE = 21,
};

// The on and off buttons of each message category, by flag index.
const struct
{
    // The message code as scripts pass it, zero or negative; MessageTypeToFlagIndex turns it into
    // a place in m_MessageFlags. Code -9 can be switched by scripts but has no pair of buttons
    // here.
    int32_t m_iCode;
    const char16_t* m_pOn;
    const char16_t* m_pOff;
} kMessageButtons[] = {
    {0, u"MsgCombatEventOnButton", u"MsgCombatEventOffButton"},
    {-3, u"MsgBattleNotifyOnButton", u"MsgBattleNotifyOffButton"},
    {-2, u"MsgWorldEventOnButton", u"MsgWorldEventOffButton"},
    {-8, u"MsgSupplyEventOnButton", u"MsgSupplyEventOffButton"},
    {-7, u"MsgSiegeEventOnButton", u"MsgSiegeEventOffButton"},
    {-1, u"MsgPoliticalOnButton", u"MsgPoliticalOffButton"},
    {-5, u"MsgVassalOnButton", u"MsgVassalOffButton"},
    {-6, u"MsgChurchOnButton", u"MsgChurchOffButton"},
    {-4, u"MsgRatingOnButton", u"MsgRatingOffButton"},
};

bool Multiplayer() { return gGame.IsMultiplayer(); }

// Names just the button that matches the state; the other one of the pair is not touched here.
void DepressOnOff(bool bOn, const char16_t* pOn, const char16_t* pOff)
{
    DepressRadioButton(bOn ? pOn : pOff);
}

// Cuts the text to capacity - 1 units, so a terminator always fits: with capacity 80 at most 79
// units are copied. pText must not be null and must not lie inside pDest, which is cleared before
// the copy.
void CopyText(char16_t* pDest, size_t capacity, const char16_t* pText)
{
    size_t n = 0;
    while (n + 1 < capacity && pText[n])
        ++n;
    // Clearing the whole buffer supplies the terminator and also removes the tail of a longer text
    // stored before.
    std::memset(pDest, 0, capacity * sizeof(char16_t));
    std::memcpy(pDest, pText, n * sizeof(char16_t));
}

// Does nothing when the item is missing, as when its screen is not open. The kind test must come
// before the cast, since the lookup can return any sort of dialog item.
void SetSlider(const char16_t* pName, int32_t iValue)
{
    DlgItem* pItem = FindFrontEndItem(pName);
    if (pItem && pItem->GetItemType() == DLG_KIND_SLIDER)
        static_cast<DlgSlider*>(pItem)->SetPosition(iValue);
}

// Pops a number as a boolean; false and error 14 when it is none.
bool PopFlag(GSInterpreter* p, bool& bOut)
{
    int32_t v = 0;
    const bool ok = p->PopInteger(v);
    // Written on failure as well, so callers test the return value before they store the flag.
    bOut = v != 0;
    return ok;
}

// A switch of the options set from a number (non-zero: on).
template <uint8_t GameInfo::*Field>
int32_t SF_SetSwitch(GSInterpreter* p)
{
    // The field is a template argument, so each use in the function table becomes its own operator
    // with the plain signature. It suits switches that need nothing but the store; those with a
    // side effect have their own function.
    bool b = false;
    if (PopFlag(p, b))
        gGameInfo.*Field = b;
    return 0;
}

int32_t SF_loadgameinfo(GSInterpreter*)
{
    gGameInfo.load();
    return 0;
}

int32_t SF_savegameinfo(GSInterpreter*)
{
    gGameInfo.save();
    return 0;
}

// The options' booleans reach scripts as 1 and 0.
void PushOption01(GSInterpreter* p, bool bOn)
{
    p->PushInteger(bOn ? 1 : 0);
}

// Pops the index, then pushes one value whose kind depends on it: text for the names, a real for
// gamma, integers for the rest. An index without a case pushes nothing.
int32_t SF_getgameinfodata(GSInterpreter* p)
{
    int32_t index = 0;
    if (!p->PopInteger(index))
        return 0;
    GameInfo& g = gGameInfo;
    switch (index)
    {
    case GAMEINFO_PLAYERNAME: p->PushString(g.m_PlayerName); break;
    // The remembered password never reaches a script.
    case GAMEINFO_PASSWORD: p->PushString(u""); break;
    case GAMEINFO_SCENARIO: p->PushString(g.m_Scenario); break;
    case GAMEINFO_REMEMBER_PASSWORD: PushOption01(p, g.m_bRememberPassword != 0); break;
    case GAMEINFO_NETWORK: p->PushInteger(g.m_uNetwork); break;
    case GAMEINFO_LAN: p->PushInteger(g.m_uLanKind); break;
    case GAMEINFO_SOUNDS_ON: PushOption01(p, g.m_bSoundsOn != 0); break;
    case GAMEINFO_MUSIC_VOLUME: p->PushInteger(g.m_iMusicVolume); break;
    case GAMEINFO_SFX_VOLUME: p->PushInteger(g.m_iSfxVolume); break;
    case GAMEINFO_SPEECH_VOLUME: p->PushInteger(g.m_iSpeechVolume); break;
    case GAMEINFO_DIFFICULTY_LEVEL: p->PushInteger(g.m_iDifficulty); break;
    case GAMEINFO_FILTER_DIRTYWORDS: PushOption01(p, g.m_bFilterDirtyWords != 0); break;
    case GAMEINFO_VIDEO_ON: PushOption01(p, g.m_bVideoOn != 0); break;
    case GAMEINFO_MOUSEHELP_ON: PushOption01(p, g.m_bMouseHelpOn != 0); break;
    case GAMEINFO_MESSAGEDISPLAY_ON:
    {
        // The type lies under the index on the stack, so a script pushes the type first. An
        // unknown type reads as 1, because IsMessageTypeShown counts it as shown.
        int32_t type = 0;
        if (p->PopInteger(type))
            PushOption01(p, g.IsMessageTypeShown(type));
        break;
    }
    case GAMEINFO_MASTER_VOLUME: p->PushInteger(g.m_iMasterVolume); break;
    case GAMEINFO_MUSIC_ON: PushOption01(p, g.m_bMusicOn != 0); break;
    case GAMEINFO_SOUNDQUALITY_ON: PushOption01(p, g.m_bSoundQualityHigh != 0); break;
    case GAMEINFO_MESSAGEVOICE_ON: PushOption01(p, g.m_bMessageVoiceOn != 0); break;
    case GAMEINFO_MIPMAP_ON: PushOption01(p, g.m_bMipmapOn != 0); break;
    case GAMEINFO_GAMMA_VALUE: p->PushReal(g.m_fGamma); break;
    default: break;
    }
    return 0;
}

// The index is on top of the stack and the value below it. The index decides how the value is
// popped, so text, the two-part message switch and the indices that store nothing are dealt with
// before the common number pop.
int32_t SF_setgameinfodata(GSInterpreter* p)
{
    int32_t index = 0;
    if (!p->PopInteger(index))
        return 0;
    GameInfo& g = gGameInfo;
    if (index == GAMEINFO_PLAYERNAME || index == GAMEINFO_PASSWORD || index == GAMEINFO_SCENARIO)
    {
        const char16_t* pText = p->PopString();
        // Without a text the stored name, password or scenario stays as it was.
        if (!pText)
            return 0;
        if (index == GAMEINFO_PLAYERNAME)
            CopyText(g.m_PlayerName, 80, pText);
        else if (index == GAMEINFO_PASSWORD)
            CopyText(g.m_Password, 80, pText);
        else
            CopyText(g.m_Scenario, 128, pText);
        return 0;
    }
    if (index == GAMEINFO_MESSAGEDISPLAY_ON)
    {
        int32_t type = 0, value = 0;
        const bool bType = p->PopInteger(type);
        // The value is popped before bType is tested. With the operands the other way round, a bad
        // type would skip the pop and leave the value on the stack.
        if (p->PopInteger(value) && bType)
            g.SetMessageTypeShown(type, value != 0);
        return 0;
    }
    // These indices store nothing, yet the value is still popped so that the script's stack stays
    // balanced. Gamma can therefore be read by getgameinfodata but not set here.
    if (index == GAMEINFO_PLAYER || index == GAMEINFO_GAMMA_VALUE || index < 0 || index > GAMEINFO_GAMMA_VALUE)
    {
        p->PopObject();
        return 0;
    }
    int32_t v = 0;
    if (!p->PopInteger(v))
        return 0;
    switch (index)
    {
    case GAMEINFO_REMEMBER_PASSWORD: g.m_bRememberPassword = v != 0; break;
    case GAMEINFO_FILTER_DIRTYWORDS: g.m_bFilterDirtyWords = v != 0; break;
    case GAMEINFO_VIDEO_ON: g.m_bVideoOn = v != 0; break;
    case GAMEINFO_SOUNDQUALITY_ON: g.m_bSoundQualityHigh = v != 0; break;
    case GAMEINFO_MESSAGEVOICE_ON: g.m_bMessageVoiceOn = v != 0; break;
    case GAMEINFO_MIPMAP_ON: g.m_bMipmapOn = v != 0; break;
    // Narrowed to a byte without a range check: 2 stays 2, but 256 would be stored as 0.
    case GAMEINFO_NETWORK: g.m_uNetwork = static_cast<uint8_t>(v); break;
    case GAMEINFO_LAN: g.m_uLanKind = static_cast<uint8_t>(v); break;
    case GAMEINFO_SOUNDS_ON:
        g.m_bSoundsOn = v != 0;
        GetSoundManager().EnableSound(v != 0);
        break;
    case GAMEINFO_MUSIC_VOLUME: g.SetMusicVolume(v); break;
    case GAMEINFO_SFX_VOLUME: g.SetSfxVolume(v); break;
    case GAMEINFO_SPEECH_VOLUME: g.SetSpeechVolume(v); break;
    case GAMEINFO_DIFFICULTY_LEVEL: g.m_iDifficulty = v; break;
    case GAMEINFO_MOUSEHELP_ON: g.SetMouseHelp(v != 0); break;
    case GAMEINFO_MASTER_VOLUME:
        // SetMasterVolume sends the level to the sound manager but leaves the three single volumes
        // as they were, so each is set after it. A value of 80 leaves master, music, effects and
        // speech all at 80, with the music and effects sliders moved to match.
        g.SetMasterVolume(v);
        g.SetMusicVolume(v);
        SetSlider(u"Music_volume_slider", v);
        g.SetSfxVolume(v);
        SetSlider(u"Sfx_volume_slider", v);
        g.SetSpeechVolume(v);
        break;
    case GAMEINFO_MUSIC_ON:
        g.m_bMusicOn = v != 0;
        // The stored switch is already up to date when the sound manager is called. Switching off
        // stops stream 0, the one AudioOptionsMusicOnOff starts.
        if (v)
            GetSoundManager().PlayNextAmbienceSound();
        else
            GetSoundManager().StopStream(0);
        break;
    default: break;
    }
    return 0;
}

// Rebuilds the speed list from nothing each time, so opening the screen again does not double the
// rows.
int32_t SF_StartSinglePlayerOptionsGameSpeedList(GSInterpreter*)
{
    FrontEndList list(u"Options_Game_SpeedList");
    if (!list.Exists())
        return 0;
    // Filling may report a selection already; the stored speed stands.
    const int32_t speed = gGameInfo.GetGameSpeed();
    list.Clear();
    // The second argument is the row's data, which SetSinglePlayerGameSpeed reads back and passes
    // to SetGameSpeed: 0 for slow, 1 for normal.
    list.Add(DlgSys::GetTokenText(u"T_Slow"), 0);
    list.Add(DlgSys::GetTokenText(u"T_Normal"), 1);
    // In multiplayer the speed is fixed: the list cannot be used, and GetGameSpeed has already
    // returned 1, the normal row.
    if (Multiplayer())
        list.Item()->SetUnselectable();
    else
        list.Item()->SetSelectable();
    list.Select(speed);
    return 0;
}

int32_t SF_SetSinglePlayerGameSpeed(GSInterpreter*)
{
    FrontEndList list(u"Options_Game_SpeedList");
    const int32_t row = list.Selected();
    // A negative row means nothing is selected, and the speed is then left alone.
    if (row >= 0)
        gGameInfo.SetGameSpeed(list.Data(row));
    return 0;
}

int32_t SF_AudioOptionsOnStartUp(GSInterpreter*)
{
    const GameInfo& g = gGameInfo;
    DepressOnOff(g.m_bSoundsOn, u"Options_Audio_Sounds_On", u"Options_Audio_Sounds_Off");
    DepressOnOff(g.m_bSoundQualityHigh, u"Options_Audio_SoundQuality_High", u"Options_Audio_SoundQuality_Low");
    DepressOnOff(g.m_bMusicOn, u"Options_Audio_Music_On", u"Options_Audio_Music_Off");
    return 0;
}

int32_t SF_AudioOptionsSoundOnOff(GSInterpreter* p)
{
    bool b = false;
    if (PopFlag(p, b))
    {
        gGameInfo.m_bSoundsOn = b;
        // The reason this switch is not an SF_SetSwitch: the sound manager must hear of the change
        // as well as the option.
        GetSoundManager().EnableSound(b);
    }
    return 0;
}

int32_t SF_AudioOptionsMusicOnOff(GSInterpreter* p)
{
    bool b = false;
    if (!PopFlag(p, b))
        return 0;
    gGameInfo.m_bMusicOn = b;
    // Starts a random music file on stream 0 directly, where setgameinfodata asks for the next
    // ambience sound instead.
    cSoundManager& sound = GetSoundManager();
    if (b)
        sound.StartStream(0, RandomMusicFileName(), 0);
    else
        sound.StopStream(0);
    return 0;
}

int32_t SF_GameplayOptionsOnStartUp(GSInterpreter*)
{
    DepressOnOff(gGameInfo.m_bMouseHelpOn, u"Options_Gameplay_MouseHelp_On", u"Options_Gameplay_MouseHelp_Off");
    // Autosave is held by the game clock, unlike the other switches of this screen, which belong
    // to gGameInfo.
    DepressOnOff(gGame.m_Clock.m_bAutosaveOn, u"Options_Gameplay_Autosave_On", u"Options_Gameplay_Autosave_Off");
    return 0;
}

int32_t SF_GameplayMouseHelpOnOff(GSInterpreter* p)
{
    bool b = false;
    if (PopFlag(p, b))
        gGameInfo.SetMouseHelp(b);
    return 0;
}

int32_t SF_GameplayAutosaveOnOff(GSInterpreter* p)
{
    bool b = false;
    if (PopFlag(p, b))
        gGame.m_Clock.m_bAutosaveOn = b;
    return 0;
}

int32_t SF_GraphicsOptionsOnStartUp(GSInterpreter*)
{
    DepressOnOff(gGameInfo.m_bMipmapOn, u"Options_Graphics_Mipmapping_On", u"Options_Graphics_Mipmapping_Off");
    return 0;
}

int32_t SF_VideoOptionsOnStartUp(GSInterpreter*)
{
    DepressOnOff(gGameInfo.m_bVideoOn, u"Options_Video_Video_On", u"Options_Video_Video_Off");
    return 0;
}

int32_t SF_MessageOptionsOnStartUp(GSInterpreter*)
{
    ShowOptionButtons();
    return 0;
}

int32_t SF_MessageOnOff(GSInterpreter* p)
{
    int32_t value = 0, code = 0;
    // Here the value is on top and the code below it, the reverse of the message switch in
    // setgameinfodata. Both pops are made before either result is judged, and codes outside -9..0
    // are ignored.
    const bool bValue = p->PopInteger(value);
    if (p->PopInteger(code) && bValue && code >= -9 && code <= 0)
        gGameInfo.SetMessageTypeShown(code, value != 0);
    // Runs even when the arguments were bad, so the buttons return to what the flags say.
    ShowOptionButtons();
    return 0;
}

int32_t SF_MessageVoiceOnOff(GSInterpreter* p)
{
    bool b = false;
    if (PopFlag(p, b))
        gGameInfo.m_bMessageVoiceOn = b;
    ShowOptionButtons();
    return 0;
}

// get_gopt_ and set_gopt_ over one field each.
template <int32_t cGameOptions::*Field>
int32_t SF_GetOption(GSInterpreter* p)
{
    p->PushInteger(GetGameOptions().*Field);
    return 0;
}

// A Max of 0 or more clamps the value to 0..Max; a negative Max switches the clamp off, as the
// tick pause flags need. With Max 3, a script's 7 is stored as 3 and its -2 as 0.
template <int32_t cGameOptions::*Field, int32_t Max>
int32_t SF_SetOption(GSInterpreter* p)
{
    int32_t v = 0;
    if (!p->PopInteger(v))
        return 0;
    if (Max >= 0)
        v = std::clamp(v, 0, Max);
    GetGameOptions().*Field = v;
    // The game object's own copies that the renderer and the frame read.
    if constexpr (Field == &cGameOptions::m_iTickPauseFlags)
        gGame.m_uTickPauseFlags = static_cast<uint32_t>(v);
    // The game object's copy stops at 2 while the option itself may be 3. After
    // set_gopt_terraintexture 3 the getter returns 3 and gGame holds 2.
    if constexpr (Field == &cGameOptions::m_iTerrainTexture)
        gGame.m_iTerrainTexture = std::min(v, 2);
    return 0;
}

int32_t SF_NoOption(GSInterpreter*) { return 0; }
}  // namespace

// One record shared by all callers, built with its defaults on the first call.
cGameOptions& GetGameOptions()
{
    static cGameOptions s_Options;
    return s_Options;
}

// ----- GameInfo's options with effects ----------------------------------------------

void GameInfo::SetGameSpeed(int32_t iMode)
{
    // Multiplayer always runs at factor 1.0. Returning before the store keeps the player's own
    // choice in m_iGameSpeed for the next single-player game.
    if (Multiplayer())
    {
        gGame.m_Clock.m_dSpeedFactor = 1.0;
        return;
    }
    // Modes other than 0 and 1 are stored but leave the clock's factor unchanged. The slow factor
    // is a float widened to double, about 0.30000001, so it does not compare equal to the double
    // 0.3.
    m_iGameSpeed = iMode;
    if (iMode == 0)
        gGame.m_Clock.m_dSpeedFactor = static_cast<double>(0.3f);
    else if (iMode == 1)
        gGame.m_Clock.m_dSpeedFactor = 1.0;
}

int32_t GameInfo::GetGameSpeed() const
{
    return Multiplayer() ? 1 : m_iGameSpeed;
}

// The volume setters store the level even while sounds are off, but pass it to the sound manager
// just when they are on. No range is enforced here.
void GameInfo::SetMusicVolume(int32_t iPercent)
{
    m_iMusicVolume = iPercent;
    if (m_bSoundsOn)
        GetSoundManager().SetMusicVolume(iPercent);
}

void GameInfo::SetSfxVolume(int32_t iPercent)
{
    m_iSfxVolume = iPercent;
    if (m_bSoundsOn)
        GetSoundManager().SetSoundFxVolume(iPercent);
    // Played after the new level is set, so the player can hear the effects volume just chosen.
    // Every call asks for it, including the one made through the master volume.
    GetSoundManager().PlaySample(kClickSample);
}

void GameInfo::SetSpeechVolume(int32_t iPercent)
{
    m_iSpeechVolume = iPercent;
    if (m_bSoundsOn)
        GetSoundManager().SetSpeechVolume(iPercent);
}

// Applies one level to all three channels without changing the stored music, effects and speech
// volumes; a caller that wants those to follow must set them too.
void GameInfo::SetMasterVolume(int32_t iPercent)
{
    m_iMasterVolume = iPercent;
    if (m_bSoundsOn)
    {
        cSoundManager& sound = GetSoundManager();
        sound.SetMusicVolume(iPercent);
        sound.SetSoundFxVolume(iPercent);
        sound.SetSpeechVolume(iPercent);
    }
}

void GameInfo::SetMouseHelp(bool bOn)
{
    // The balloon help reads the option each time it would show.
    m_bMouseHelpOn = bOn ? 1 : 0;
}

bool GameInfo::IsMessageTypeShown(int32_t iCode) const
{
    const int32_t i = MessageTypeToFlagIndex(iCode);
    // A code with no flag counts as shown, so an unmapped message is not suppressed, while
    // SetMessageTypeShown ignores such a code.
    return i < 0 || m_MessageFlags[i] != 0;
}

void GameInfo::SetMessageTypeShown(int32_t iCode, bool bOn)
{
    const int32_t i = MessageTypeToFlagIndex(iCode);
    if (i >= 0)
        m_MessageFlags[i] = bOn ? 1 : 0;
}

// Rebuilds the state of the buttons from the flags alone, so it can be called after any change and
// repeated without harm.
void ShowOptionButtons()
{
    for (const auto& b : kMessageButtons)
        DepressOnOff(gGameInfo.IsMessageTypeShown(b.m_iCode), b.m_pOn, b.m_pOff);
    DepressOnOff(gGameInfo.m_bMessageVoiceOn, u"MsgVoiceOnButton", u"MsgVoiceOffButton");
}

// Links the script names to their operators. The header declares the table without a length, so
// the null entry has to stay last. The numbers in the set_gopt_ rows are the upper limits
// SF_SetOption clamps to.
const GSOperatorEntry g_PlayerOptionFunctions[] = {
    {"loadgameinfo", SF_loadgameinfo},
    {"savegameinfo", SF_savegameinfo},
    {"getgameinfodata", SF_getgameinfodata},
    {"setgameinfodata", SF_setgameinfodata},
    {"StartSinglePlayerOptionsGameSpeedList", SF_StartSinglePlayerOptionsGameSpeedList},
    {"SetSinglePlayerGameSpeed", SF_SetSinglePlayerGameSpeed},
    {"AudioOptionsOnStartUp", SF_AudioOptionsOnStartUp},
    {"AudioOptionsSoundOnOff", SF_AudioOptionsSoundOnOff},
    {"AudioOptionsSoundQualityHighLow", SF_SetSwitch<&GameInfo::m_bSoundQualityHigh>},
    {"AudioOptionsMusicOnOff", SF_AudioOptionsMusicOnOff},
    {"GameplayOptionsOnStartUp", SF_GameplayOptionsOnStartUp},
    {"GameplayMouseHelpOnOff", SF_GameplayMouseHelpOnOff},
    {"GameplayAutosaveOnOff", SF_GameplayAutosaveOnOff},
    {"GraphicsOptionsOnStartUp", SF_GraphicsOptionsOnStartUp},
    {"GraphicsMipmappingOnOff", SF_SetSwitch<&GameInfo::m_bMipmapOn>},
    {"VideoOptionsOnStartUp", SF_VideoOptionsOnStartUp},
    {"VideoOnOff", SF_SetSwitch<&GameInfo::m_bVideoOn>},
    {"MessageOptionsOnStartUp", SF_MessageOptionsOnStartUp},
    {"MessageOnOff", SF_MessageOnOff},
    {"MessageVoiceOnOff", SF_MessageVoiceOnOff},
    {"get_gopt_trees", SF_GetOption<&cGameOptions::m_iTrees>},
    {"get_gopt_posts", SF_GetOption<&cGameOptions::m_iPosts>},
    {"get_gopt_terraintexture", SF_GetOption<&cGameOptions::m_iTerrainTexture>},
    {"get_gopt_sprite", SF_GetOption<&cGameOptions::m_iSprite>},
    {"get_gopt_terrainstage", SF_GetOption<&cGameOptions::m_iTerrainStage>},
    {"get_gopt_tickpauseflags", SF_GetOption<&cGameOptions::m_iTickPauseFlags>},
    {"set_gopt_trees", SF_SetOption<&cGameOptions::m_iTrees, 3>},
    {"set_gopt_posts", SF_SetOption<&cGameOptions::m_iPosts, 3>},
    {"set_gopt_terraintexture", SF_SetOption<&cGameOptions::m_iTerrainTexture, 3>},
    {"set_gopt_sprite", SF_SetOption<&cGameOptions::m_iSprite, 1>},
    {"set_gopt_terrainstage", SF_SetOption<&cGameOptions::m_iTerrainStage, 1>},
    {"set_gopt_tickpauseflags", SF_SetOption<&cGameOptions::m_iTickPauseFlags, -1>},
    {"get_gopt_pxetexture", SF_NoOption},
    {"set_gopt_pxetexture", SF_NoOption},
    {nullptr, nullptr},
};

// The name is turned into text as written, so renaming an enumerator also renames the constant
// scripts use.
#define GS_CONSTANT(name) {#name, static_cast<int32_t>(name)}
// The MESSAGETYPE_ values have to agree with the codes in kMessageButtons: -4, for example, is the
// rating type and selects the MsgRating buttons. The LAN_ and NETWORK_ values are the numbers that
// setgameinfodata stores for GAMEINFO_LAN and GAMEINFO_NETWORK.
const GSConstantEntry g_PlayerOptionConstants[] = {
    GS_CONSTANT(GAMEINFO_PLAYERNAME),       GS_CONSTANT(GAMEINFO_PASSWORD),
    GS_CONSTANT(GAMEINFO_REMEMBER_PASSWORD), GS_CONSTANT(GAMEINFO_NETWORK),
    GS_CONSTANT(GAMEINFO_LAN),              GS_CONSTANT(GAMEINFO_SOUNDS_ON),
    GS_CONSTANT(GAMEINFO_MUSIC_VOLUME),     GS_CONSTANT(GAMEINFO_SFX_VOLUME),
    GS_CONSTANT(GAMEINFO_SPEECH_VOLUME),    GS_CONSTANT(GAMEINFO_DIFFICULTY_LEVEL),
    GS_CONSTANT(GAMEINFO_FILTER_DIRTYWORDS), GS_CONSTANT(GAMEINFO_SCENARIO),
    GS_CONSTANT(GAMEINFO_PLAYER),           GS_CONSTANT(GAMEINFO_VIDEO_ON),
    GS_CONSTANT(GAMEINFO_MOUSEHELP_ON),     GS_CONSTANT(GAMEINFO_MESSAGEDISPLAY_ON),
    GS_CONSTANT(GAMEINFO_MASTER_VOLUME),    GS_CONSTANT(GAMEINFO_MUSIC_ON),
    GS_CONSTANT(GAMEINFO_SOUNDQUALITY_ON),  GS_CONSTANT(GAMEINFO_MESSAGEVOICE_ON),
    GS_CONSTANT(GAMEINFO_MIPMAP_ON),        GS_CONSTANT(GAMEINFO_GAMMA_VALUE),
    {"MESSAGETYPE_COMBAT", 0},      {"MESSAGETYPE_POLITICAL", -1}, {"MESSAGETYPE_RESOURCELEVEL", -2},
    {"MESSAGETYPE_BATTLERESULT", -3}, {"MESSAGETYPE_RATING", -4},  {"MESSAGETYPE_VASSAL", -5},
    {"MESSAGETYPE_CHURCH", -6},     {"MESSAGETYPE_SIEGE", -7},     {"MESSAGETYPE_SUPPLY", -8},
    {"MESSAGETYPE_RANSOM", -9},
    {"LAN_IPX", 0},  {"LAN_TCP", 1},
    {"NETWORK_NONE", 0}, {"NETWORK_LAN", 1}, {"NETWORK_INTERNET", 2},
    {nullptr, 0},
};

/*
 * Moves the graphics settings between one shared object, a fixed-size binary file and the script
 * functions of the options screen. At start-up the file is read, or the defaults are written out
 * in its place. Reading decodes into a copy that replaces the settings only when its values pass
 * the range checks, and then refreshes what depends on them: the particle scale and the device's
 * shader switch. The script functions change the object in memory, and only
 * SaveDrask3OptionsChanges writes it to disk. ReadFromBytes and ToBytes must keep the same field
 * order.
 */
#include "shell/BaseConfig.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "render/cDeviceCaps.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgWidgets.h"
#include "platform/win/WinApi.h"
#include "render/gfx_Graphics.h"
#include "shell/util_Game.h"

namespace
{
constexpr const char16_t* kConfigLogName = u"Logs\\Config.Txt";

// The values a settings file may hold; anything else refuses the file.
bool IsFlag(uint8_t v) { return v <= 1; }
// Both ends belong to the range, so a width of exactly 100 or 16384 passes.
bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
// Used for gamma and video gain: zero, negative numbers, infinities and NaN fail, while exactly 10
// passes.
bool IsLevelFactor(float v) { return std::isfinite(v) && v > 0.0f && v <= 10.0f; }
bool IsBitDepth(int32_t v) { return v == 16 || v == 24 || v == 32; }

// The reason goes straight into the format, so it must not be null; ReadFromBytes gives one with
// each refusal.
void LogRefusal(const char16_t* pFileName, const char16_t* pWhy)
{
    OutputDebugStringW(WFormat(u"BaseConfig::Read - \"%s\" refused: %s; the default settings stay\n",
                               pFileName ? pFileName : u"", pWhy)
                           .c_str());
}

const char16_t* OnOff(int32_t v) { return v ? u"On" : u"Off"; }
const char16_t* TwoLevels(int32_t v) { return v == 0 ? u"Low" : u"High"; }
// Every value other than 0 and 1 prints as High.
const char16_t* ThreeLevels(int32_t v) { return v == 0 ? u"Low" : v == 1 ? u"Medium" : u"High"; }

// A token's text, or the token itself while the text library has none.
const char16_t* TokenOrKey(const char16_t* pToken)
{
    const char16_t* pText = DlgSys::GetTokenText(pToken);
    return pText ? pText : pToken;
}
}

// The object is built with the header's default values on the first call, and later calls return
// the same one.
BaseConfig& GetBaseConfig()
{
    static BaseConfig s_Config;
    return s_Config;
}

bool ReadGraphicsSettingsAtStartup()
{
    BaseConfig& config = GetBaseConfig();
    const bool bRead = config.Read(kGfxConfigFileName);
    if (!bRead)
    {
        // Read takes the mark only when it succeeds, so this call covers the other path and the
        // mark is taken once either way. Taking it twice would find it set and turn shaders off.
        config.TakeRendererShaderMark();
        // The scale is not stored in the file, so it is derived here from the resolution in use.
        config.UpdateParticleScale();
        config.Write(kGfxConfigFileName);
    }
    // After a failed Read the device has not yet been given the setting, which the mark may just
    // have changed. After a successful one this repeats the same value.
    config.ApplyShaderSetting();
    return bRead;
}

// Copies the setting to the device capabilities, which must already exist. A later change to
// m_bDisableShaders has no effect there until this is called again.
void BaseConfig::ApplyShaderSetting() const
{
    g_pDeviceCaps->m_bShadersOff = m_bDisableShaders != 0;
}

void BaseConfig::UpdateParticleScale()
{
    m_fParticleScale = 1.0f / std::ldexp(1.0f, 2 - m_iParticleResolution);
}

bool BaseConfig::Read(const char16_t* pFileName)
{
    std::vector<uint8_t> bytes;
    if (!pFileName || !cFileSystem::ReadWholeFile(pFileName, bytes))
        return false;
    const char16_t* pWhy = nullptr;
    if (!ReadFromBytes(bytes.data(), bytes.size(), &pWhy))
    {
        LogRefusal(pFileName, pWhy);
        return false;
    }
    // The mark may override the shader flag just read from the file, so it is taken after decoding
    // and before the flag is passed to the device.
    TakeRendererShaderMark();
    ApplyShaderSetting();
    return true;
}

bool BaseConfig::ReadFromBytes(const uint8_t* pData, size_t size, const char16_t** ppWhy)
{
    // Stores the reason when the caller asked for one and returns false, so each check can refuse
    // in a single statement.
    auto refuse = [ppWhy](const char16_t* pWhy) {
        if (ppWhy)
            *ppWhy = pWhy;
        return false;
    };
    // The fields add up to this size: version 4, Vsync 1, gamma and gain 8, seven levels 28, two
    // flags 2, and width, height and depth 12, which makes 55. A new field changes the constant,
    // the reader and the writer together.
    if (size != kGfxConfigFileSize)
        return refuse(u"not 55 bytes long");
    cByteReader in(pData, size);
    uint32_t version = 0;
    // Starting from the current settings keeps the fields the file does not hold, such as the help
    // balloon's. Decoding into a copy means a refusal leaves the object untouched.
    BaseConfig c = *this;
    in.ReadU32(version);
    in.ReadU8(c.m_bVsync);
    in.ReadF32(c.m_fGamma);
    in.ReadF32(c.m_fBrightness);
    in.ReadS32(c.m_iTextureQuality);
    in.ReadS32(c.m_iModelQuality);
    in.ReadS32(c.m_iInterfaceQuality);
    in.ReadS32(c.m_iTextureFiltering);
    in.ReadS32(c.m_iParticleResolution);
    in.ReadS32(c.m_iModelLOD);
    in.ReadS32(c.m_iExtraMapObjects);
    in.ReadU8(c.m_bNoShadows);
    in.ReadU8(c.m_bDisableShaders);
    in.ReadS32(c.m_iWidth);
    in.ReadS32(c.m_iHeight);
    in.ReadS32(c.m_iBitDepth);
    // The length was checked above, so this catches a field list that reads more than the 55
    // bytes.
    if (in.Failed())
        return refuse(u"cut short");
    if (version == 1)
        return refuse(u"version 1");
    // One bad value refuses the whole file: a bit depth of 8 discards a valid gamma as well.
    const bool bValid = IsFlag(c.m_bVsync) && IsLevelFactor(c.m_fGamma) && IsLevelFactor(c.m_fBrightness) &&
                        InRange(c.m_iTextureQuality, 0, 1) && InRange(c.m_iModelQuality, 0, 1) &&
                        InRange(c.m_iInterfaceQuality, 0, 1) && InRange(c.m_iTextureFiltering, 0, 2) &&
                        InRange(c.m_iParticleResolution, 0, 2) && InRange(c.m_iModelLOD, 0, 2) &&
                        InRange(c.m_iExtraMapObjects, 0, 1) && IsFlag(c.m_bNoShadows) && IsFlag(c.m_bDisableShaders) &&
                        InRange(c.m_iWidth, 100, 16384) && InRange(c.m_iHeight, 75, 16384) && IsBitDepth(c.m_iBitDepth);
    if (!bValid)
        return refuse(u"a value out of its range");
    *this = c;
    // The copy still carries the scale of the former resolution, so it is worked out again.
    UpdateParticleScale();
    return true;
}

// Writes field by field rather than copying the struct, which keeps padding and unsaved members
// out of the file.
std::vector<uint8_t> BaseConfig::ToBytes() const
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    out.WriteU32(kGfxConfigVersion);
    out.WriteU8(m_bVsync);
    out.WriteF32(m_fGamma);
    out.WriteF32(m_fBrightness);
    out.WriteS32(m_iTextureQuality);
    out.WriteS32(m_iModelQuality);
    out.WriteS32(m_iInterfaceQuality);
    out.WriteS32(m_iTextureFiltering);
    out.WriteS32(m_iParticleResolution);
    out.WriteS32(m_iModelLOD);
    out.WriteS32(m_iExtraMapObjects);
    out.WriteU8(m_bNoShadows);
    out.WriteU8(m_bDisableShaders);
    out.WriteS32(m_iWidth);
    out.WriteS32(m_iHeight);
    out.WriteS32(m_iBitDepth);
    return bytes;
}

bool BaseConfig::Write(const char16_t* pFileName)
{
    const std::vector<uint8_t> bytes = ToBytes();
    // A null name skips the write and ends in the same warning box as a failed one.
    if (!pFileName || !cFileSystem::WriteWholeFile(pFileName, bytes.data(), bytes.size()))
    {
        const std::u16string text = WFormat(u"%s (%s)", TokenOrKey(u"T_ERROR_ReadOnlyFile"), pFileName ? pFileName : u"");
        MessageBoxW(nullptr, text.c_str(), kGameWindowTitle, MB_ICONWARNING);
        return false;
    }
    // Logged only after the write succeeded, so the log shows settings that reached the file.
    LogConfig();
    return true;
}

// The first call finds the mark clear, sets it and leaves the shader flag alone. A call that finds
// it set forces the flag to 1. Neither case turns shaders back on.
void BaseConfig::TakeRendererShaderMark()
{
    DirectXInfo* pInfo = gGraphics.GetDirectXInfo();
    if (pInfo->m_bShaderMark)
        m_bDisableShaders = 1;
    else
        pInfo->m_bShaderMark = 1;
}

void BaseConfig::SetGamma(float fGamma)
{
    // A change of 0.01 or more counts; the float values of 1.1 and 1.11 lie a
    // little less than 0.01 apart, so the step is measured with a tolerance
    // far below the smallest change a player can make.
    constexpr double kGammaStep = 0.01;
    constexpr double kTolerance = 1e-6;
    // The comparison is with the last stored gamma, so small steps add up: from 1.1, a call with
    // 1.105 is ignored, and a following call with 1.11 is taken.
    if (std::fabs(double(fGamma) - double(m_fGamma)) < kGammaStep - kTolerance)
        return;
    m_fGamma = fGamma;
    // The ramp is built from gamma and video gain together, so the unchanged gain is passed along.
    gGraphics.GetDirectXInfo()->SetGammaRamp(m_fGamma, m_fBrightness);
}

void BaseConfig::LogConfig() const
{
    // The log lies in this folder, so the folder is made before the file is written.
    cFileSystem::MakeDirectory(u"Logs");
    std::u16string text = u"Current Config Data\n";
    text += WFormat(u"Vsync is %s\n", OnOff(m_bVsync));
    text += WFormat(u"Gamma Level is %f\n", double(m_fGamma));
    text += WFormat(u"Video Gain Level is %f\n", double(m_fBrightness));
    text += WFormat(u"Texture Quality is %s\n", TwoLevels(m_iTextureQuality));
    text += WFormat(u"Model Quality is %s\n", TwoLevels(m_iModelQuality));
    text += WFormat(u"Interface Quality is %s\n", TwoLevels(m_iInterfaceQuality));
    text += WFormat(u"Texture Filtering is %s\n", ThreeLevels(m_iTextureFiltering));
    text += WFormat(u"Particle Resolution is %s\n", ThreeLevels(m_iParticleResolution));
    text += WFormat(u"Model Level Of Detail is %s\n", ThreeLevels(m_iModelLOD));
    text += WFormat(u"Extra Map Objects is %s\n", OnOff(m_iExtraMapObjects));
    text += WFormat(u"No Shadows is %s\n", OnOff(m_bNoShadows));
    text += WFormat(u"Disable Shaders is %s\n", OnOff(m_bDisableShaders));
    text += WFormat(u"Resolution is %dx%dx%d\n", m_iWidth, m_iHeight, m_iBitDepth);
    // The text is built in UTF-16 and stored as UTF-8. The result of the write is ignored, so a
    // failed log does not make Write fail.
    const std::string bytes = U16ToUtf8(text);
    cFileSystem::WriteWholeFile(kConfigLogName, bytes.data(), bytes.size());
}

// ----- script functions ---------------------------------------------------------------

namespace
{
// The cast yields null for an item of another kind, so callers need only one test for a missing
// dialog system, a missing item or a wrong type.
DlgButton* FindButton(const char16_t* pName)
{
    return g_pDlgSys ? dynamic_cast<DlgButton*>(g_pDlgSys->FindItem(pName, false)) : nullptr;
}

constexpr const char16_t* kNoShadowsButton = u"Options_Graphics_No_Unit_Shadows";
constexpr const char16_t* kFilteringSlider = u"Options_Graphics_Texture_Filtering";
constexpr const char16_t* kParticleSlider = u"Options_Graphics_Particle_Quality";

DlgSlider* FindSlider(const char16_t* pName)
{
    return g_pDlgSys ? dynamic_cast<DlgSlider*>(g_pDlgSys->FindItem(pName, false)) : nullptr;
}

// The Init functions copy a setting into its control and the Set functions copy it back. Without
// the control, both leave everything as it is.
int32_t SF_InitInGameTextureFiltering(GSInterpreter*)
{
    if (DlgSlider* pSlider = FindSlider(kFilteringSlider))
        pSlider->SetPosition(GetBaseConfig().m_iTextureFiltering);
    return 0;
}

int32_t SF_SetInGameTextureFiltering(GSInterpreter*)
{
    if (DlgSlider* pSlider = FindSlider(kFilteringSlider))
        GetBaseConfig().m_iTextureFiltering = pSlider->GetPosition();
    return 0;
}

int32_t SF_InitInGameParticleDetail(GSInterpreter*)
{
    if (DlgSlider* pSlider = FindSlider(kParticleSlider))
        pSlider->SetPosition(GetBaseConfig().m_iParticleResolution);
    return 0;
}

int32_t SF_SetInGameParticleDetail(GSInterpreter*)
{
    if (DlgSlider* pSlider = FindSlider(kParticleSlider))
    {
        GetBaseConfig().m_iParticleResolution = pSlider->GetPosition();
        // The slider changes the resolution only, so the derived scale has to follow at once.
        GetBaseConfig().UpdateParticleScale();
    }
    return 0;
}

int32_t SF_InitInGameNoUnitShadows(GSInterpreter*)
{
    if (DlgButton* pButton = FindButton(kNoShadowsButton))
        pButton->SetState(GetBaseConfig().m_bNoShadows ? DLG_BTN_STATE_DEPRESSED : DLG_BTN_STATE_NORMAL, true);
    return 0;
}

int32_t SF_SetInGameNoUnitShadows(GSInterpreter*)
{
    if (DlgButton* pButton = FindButton(kNoShadowsButton))
    {
        // The comparison stores 1 for a depressed button and 0 for any other state, the two values
        // the file's flag check accepts.
        GetBaseConfig().m_bNoShadows = pButton->GetState() == DLG_BTN_STATE_DEPRESSED;
        // Setting the state again from the stored flag leaves the button either depressed or
        // normal, whatever other state it was in.
        pButton->SetState(GetBaseConfig().m_bNoShadows ? DLG_BTN_STATE_DEPRESSED : DLG_BTN_STATE_NORMAL, true);
    }
    return 0;
}

int32_t SF_configsetgamma(GSInterpreter* p)
{
    float f = 0.0f;
    // If no number can be popped, the gamma stays as it is.
    if (p->PopReal(f))
        GetBaseConfig().SetGamma(f);
    return 0;
}

int32_t SF_configgetgamma(GSInterpreter* p)
{
    p->PushReal(GetBaseConfig().m_fGamma);
    return 0;
}

// A number popped as an integer into a setting.
template <int32_t BaseConfig::*Field>
int32_t SetInteger(GSInterpreter* p)
{
    int32_t v = 0;
    if (p->PopInteger(v))
        GetBaseConfig().*Field = v;
    return 0;
}

// The field is a template argument, so each setting gets its own function with the plain signature
// the table needs.
template <int32_t BaseConfig::*Field>
int32_t GetInteger(GSInterpreter* p)
{
    p->PushInteger(GetBaseConfig().*Field);
    return 0;
}

int32_t SF_configgetmenuhelpfont(GSInterpreter* p)
{
    const BaseConfig& c = GetBaseConfig();
    // Null stands for a font that is not set, which keeps it apart from a font set to an empty
    // name.
    p->PushString(c.m_bHelpBalloonFontSet ? c.m_HelpBalloonFont.c_str() : nullptr);
    return 0;
}

int32_t SF_configsetmenuhelpfont(GSInterpreter* p)
{
    BaseConfig& c = GetBaseConfig();
    const char16_t* pText = p->PopString();
    // The flag records whether a string was popped. The name is emptied when none was, so no
    // former font lingers behind a cleared flag.
    c.m_bHelpBalloonFontSet = pText != nullptr;
    c.m_HelpBalloonFont = pText ? pText : u"";
    return 0;
}

// -> blue green red
int32_t SF_configgetmenuhelpcolor(GSInterpreter* p)
{
    // Blue is the lowest byte, then green, then red: 0xFF8040 pushes 64, 128 and 255, leaving red
    // on top. The highest byte is not returned.
    const uint32_t colour = GetBaseConfig().m_uHelpBalloonColor;
    p->PushInteger(static_cast<int32_t>(colour & 0xff));
    p->PushInteger(static_cast<int32_t>((colour >> 8) & 0xff));
    p->PushInteger(static_cast<int32_t>((colour >> 16) & 0xff));
    return 0;
}

// blue green red ->
int32_t SF_configsetmenuhelpcolor(GSInterpreter* p)
{
    int32_t red = 0, green = 0, blue = 0;
    // Red was pushed last and so comes off first. All three pops run before any result is tested,
    // so a failed one does not skip the others.
    const bool bRed = p->PopInteger(red);
    const bool bGreen = p->PopInteger(green);
    const bool bBlue = p->PopInteger(blue);
    // The colour changes only when all three numbers were popped. Each is cut to its low 8 bits,
    // so 256 becomes 0 and cannot spill into the next channel; red 255, green 128 and blue 64 give
    // 0xFF8040.
    if (bRed && bGreen && bBlue)
        GetBaseConfig().m_uHelpBalloonColor = (uint32_t(red) & 0xff) << 16 | (uint32_t(green) & 0xff) << 8 |
                                              (uint32_t(blue) & 0xff);
    return 0;
}

int32_t SF_SaveDrask3OptionsChanges(GSInterpreter*)
{
    // The script gets 0 even if the write fails; the player sees the warning box from Write
    // instead.
    GetBaseConfig().Write(kGfxConfigFileName);
    return 0;
}
}

// Links each script name to its function, with a pair of nulls as the end mark. A plain integer
// setting needs no function of its own, only an entry naming its field.
const GSOperatorEntry g_ConfigFunctions[] = {
    {"InitInGameTextureFiltering", SF_InitInGameTextureFiltering},
    {"SetInGameTextureFiltering", SF_SetInGameTextureFiltering},
    {"InitInGameParticleDetail", SF_InitInGameParticleDetail},
    {"SetInGameParticleDetail", SF_SetInGameParticleDetail},
    {"InitInGameNoUnitShadows", SF_InitInGameNoUnitShadows},
    {"SetInGameNoUnitShadows", SF_SetInGameNoUnitShadows},
    {"configsetgamma", SF_configsetgamma},
    {"configgetgamma", SF_configgetgamma},
    {"configsetmipmaplevels", SetInteger<&BaseConfig::m_iMipMapLevels>},
    {"configsettextsizeminchars", SetInteger<&BaseConfig::m_iTextSizeMinChars>},
    {"configgettextsizeminchars", GetInteger<&BaseConfig::m_iTextSizeMinChars>},
    {"configgetmenuhelpfont", SF_configgetmenuhelpfont},
    {"configsetmenuhelpfont", SF_configsetmenuhelpfont},
    {"configgetmenuhelpcolor", SF_configgetmenuhelpcolor},
    {"configsetmenuhelpcolor", SF_configsetmenuhelpcolor},
    {"configgetmenuhelpopacity", GetInteger<&BaseConfig::m_iHelpBalloonOpacity>},
    {"configsetmenuhelpopacity", SetInteger<&BaseConfig::m_iHelpBalloonOpacity>},
    {"SaveDrask3OptionsChanges", SF_SaveDrask3OptionsChanges},
    {nullptr, nullptr},
};

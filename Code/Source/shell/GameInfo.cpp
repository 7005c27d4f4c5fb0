#include "shell/GameInfo.h"

#include <cstring>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "platform/win/WinApi.h"
#include "shell/BaseConfig.h"
#include "shell/util_Game.h"

GameInfo gGameInfo;

namespace
{
constexpr const char16_t* kFileName = u"gameinfo.dat";
constexpr int32_t kFileVersion = 14;

void WriteUnits(cByteWriter& w, const char16_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        w.WriteU16(p[i]);
}

void ReadUnits(cByteReader& r, char16_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        uint16_t u = 0;
        r.ReadU16(u);
        p[i] = u;
    }
    p[n - 1] = 0;
}
}  // namespace

void GameInfo::SetDefaults()
{
    m_iVersion = kFileVersion;
    std::memset(m_PlayerName, 0, sizeof m_PlayerName);
    std::memcpy(m_PlayerName, u"Player", 6 * sizeof(char16_t));
    std::memset(m_Password, 0, sizeof m_Password);
    std::memset(m_LanGameName, 0, sizeof m_LanGameName);
    std::memset(m_Scenario, 0, sizeof m_Scenario);
    m_bRememberPassword = m_uLanKind = m_uNetwork = 0;
    m_bFilterDirtyWords = m_bSoundsOn = m_bSoundQualityHigh = m_bMusicOn = m_bVideoOn = m_bMouseHelpOn = 1;
    m_iMasterVolume = m_iMusicVolume = m_iSfxVolume = m_iSpeechVolume = 100;
    m_iDifficulty = 2;
    m_iReserved = -1;
    std::memset(m_MessageFlags, 1, sizeof m_MessageFlags);
    m_bMessageVoiceOn = 1;
    m_iGameSpeed = 1;
    m_Reserved3[0] = 0;
    m_Reserved3[1] = 0;
    m_Reserved3[2] = 100;
    m_bMipmapOn = 1;
    m_fGamma = 1.15f;
    m_iSelectedNoble = 0;
    m_bAutosaveOn = 0;
}

bool GameInfo::load()
{
    std::vector<uint8_t> bytes;
    if (!cFileSystem::ReadWholeFile(kFileName, bytes))
    {
        SetDefaults();
        save();
        return false;
    }
    cByteReader r(bytes.data(), bytes.size());
    int32_t version = 0;
    r.ReadS32(version);
    if (r.Failed() || version != kFileVersion)
        return true;  // another layout: the defaults stay
    GameInfo in;
    ReadUnits(r, in.m_PlayerName, 80);
    uint8_t password[160];
    r.ReadBytes(password, sizeof password);  // never the password in clear
    r.ReadU8(in.m_bRememberPassword);
    r.ReadU8(in.m_uLanKind);
    r.ReadU8(in.m_bSoundsOn);
    r.ReadS32(in.m_iMusicVolume);
    r.ReadS32(in.m_iSfxVolume);
    r.ReadS32(in.m_iSpeechVolume);
    r.ReadU8(in.m_bMusicOn);
    r.ReadS32(in.m_iMasterVolume);
    r.ReadU8(in.m_bSoundQualityHigh);
    r.ReadU8(in.m_bMessageVoiceOn);
    r.ReadS32(in.m_iGameSpeed);
    for (int32_t& v : in.m_Reserved3)
        r.ReadS32(v);
    r.ReadU8(in.m_bMipmapOn);
    r.ReadF32(in.m_fGamma);
    r.ReadS32(in.m_iDifficulty);
    r.ReadU8(in.m_bFilterDirtyWords);
    int8_t n = 0;
    r.ReadS8(n);
    if (n < 0)
        return true;
    uint8_t name[127] = {};
    r.ReadBytes(name, static_cast<size_t>(n));
    std::memcpy(in.m_Scenario, name, static_cast<size_t>(n));  // the characters after stay zero
    r.ReadS32(in.m_iReserved);
    r.ReadU8(in.m_bVideoOn);
    r.ReadU8(in.m_bMouseHelpOn);
    int32_t count = 0;
    r.ReadS32(count);
    if (r.Failed() || count < 0 || static_cast<size_t>(count) > r.Remaining())
        return true;
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t flag = 0;
        r.ReadU8(flag);
        if (i < 20)
            in.m_MessageFlags[i] = flag;
    }
    ReadUnits(r, in.m_LanGameName, 80);
    r.ReadS32(in.m_iSelectedNoble);
    r.ReadU8(in.m_bAutosaveOn);
    if (r.Failed())
        return true;  // a short file: the defaults stay
    *this = in;
    return true;
}

bool GameInfo::save()
{
    m_fGamma = GetBaseConfig().m_fGamma;
    std::vector<uint8_t> bytes;
    cByteWriter w(bytes);
    w.WriteS32(kFileVersion);
    WriteUnits(w, m_PlayerName, 80);
    const uint8_t zeros[160] = {};
    w.WriteBytes(zeros, sizeof zeros);
    w.WriteU8(m_bRememberPassword);
    w.WriteU8(m_uLanKind);
    w.WriteU8(m_bSoundsOn);
    w.WriteS32(m_iMusicVolume);
    w.WriteS32(m_iSfxVolume);
    w.WriteS32(m_iSpeechVolume);
    w.WriteU8(m_bMusicOn);
    w.WriteS32(m_iMasterVolume);
    w.WriteU8(m_bSoundQualityHigh);
    w.WriteU8(m_bMessageVoiceOn);
    w.WriteS32(m_iGameSpeed);
    for (int32_t v : m_Reserved3)
        w.WriteS32(v);
    w.WriteU8(m_bMipmapOn);
    w.WriteF32(m_fGamma);
    w.WriteS32(m_iDifficulty);
    w.WriteU8(m_bFilterDirtyWords);
    size_t n = 0;
    while (n < 127 && m_Scenario[n])
        ++n;
    w.WriteS8(static_cast<int8_t>(n));
    w.WriteBytes(m_Scenario, n);
    w.WriteS32(m_iReserved);
    w.WriteU8(m_bVideoOn);
    w.WriteU8(m_bMouseHelpOn);
    w.WriteS32(20);
    w.WriteBytes(m_MessageFlags, sizeof m_MessageFlags);
    WriteUnits(w, m_LanGameName, 80);
    w.WriteS32(m_iSelectedNoble);
    w.WriteU8(m_bAutosaveOn);
    if (!cFileSystem::WriteWholeFile(kFileName, bytes.data(), bytes.size()))
    {
        gGame.MessageBox(u"GameInfo::save - can't open file", u" Error", MB_OK, false);
        return false;
    }
    return true;
}

#include "shell/GameInfo.h"

#include <cstring>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "interface/cNoblePortrait.h"
#include "platform/secret/SecretStore.h"
#include "platform/win/WinApi.h"
#include "shell/BaseConfig.h"
#include "shell/util_Game.h"

GameInfo gGameInfo;

namespace
{
constexpr const char16_t* kFileName = u"gameinfo.dat";
constexpr const char16_t* kPasswordFile = u"password.key";
constexpr const char* kPasswordKey = "remembered-password";
constexpr uint8_t kPasswordMark[4] = {'Q', 'X', 'P', 'W'};
constexpr int32_t kMaxStoredFlags = 1000;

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

void LogLine(const char16_t* pText)
{
    OutputDebugStringW(reinterpret_cast<LPCWSTR>(pText));
    gGame.m_MainLog.Printf(u"%s\n", pText);
}

std::string PasswordFilePath()
{
    cFileSystem::MakeDirectory(u"");
    return cFileSystem::ResolveWrite(kPasswordFile);
}

// The password field for the password: where it is kept, or zeros.
void ProtectPassword(const GameInfo& info, uint8_t (&field)[160])
{
    std::memset(field, 0, sizeof field);
    const std::string path = PasswordFilePath();
    if (!info.m_bRememberPassword || !info.m_Password[0])
    {
        platform::secret::Forget(kPasswordKey, path);
        return;
    }
    const platform::secret::Store store =
        platform::secret::Keep(kPasswordKey, U16ToUtf8(info.m_Password), path);
    if (store == platform::secret::Store::None)
        return;  // not kept
    std::memcpy(field, kPasswordMark, sizeof kPasswordMark);
    field[4] = static_cast<uint8_t>(store);
}

// The password named by the field; empty for zeros or an unreadable field.
void UnprotectPassword(const uint8_t (&field)[160], GameInfo& info)
{
    std::memset(info.m_Password, 0, sizeof info.m_Password);
    bool bZero = true;
    for (uint8_t b : field)
        bZero = bZero && b == 0;
    if (bZero)
        return;
    std::string secret;
    const auto store = static_cast<platform::secret::Store>(field[4]);
    const bool bMarked = std::memcmp(field, kPasswordMark, sizeof kPasswordMark) == 0 &&
                         (store == platform::secret::Store::Service || store == platform::secret::Store::File);
    if (!bMarked || !platform::secret::Fetch(store, kPasswordKey, PasswordFilePath(), secret))
    {
        LogLine(u"gameinfo.dat: the remembered password cannot be read; it is not kept");
        return;
    }
    const std::u16string text = Utf8ToU16(secret);
    const size_t n = std::min<size_t>(text.size(), 79);
    std::memcpy(info.m_Password, text.data(), n * sizeof(char16_t));
}
}  // namespace

int32_t MessageTypeToFlagIndex(int32_t iCode)
{
    // Codes 0 and above are combat messages.
    static constexpr int32_t kIndexOfNegative[10] = {0, 5, 2, 1, 8, 6, 7, 4, 3, 9};
    if (iCode >= 0)
        return 0;
    if (iCode < -9)
        return -1;
    return kIndexOfNegative[-iCode];
}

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
    m_bAutosaveOn = 1;
}

bool GameInfo::Deserialize(const uint8_t* pData, size_t size, uint8_t (&passwordField)[160])
{
    std::memset(passwordField, 0, sizeof passwordField);
    cByteReader r(pData, size);
    GameInfo in = *this;
    int32_t v = 0;
    auto damaged = [&](const char16_t* pWhy) {
        LogLine(pWhy);
        SetDefaults();
        return false;
    };
    if (!r.ReadS32(v))
        return damaged(u"gameinfo.dat: no version; the defaults are used");
    if (v < 0 || v > kFileVersion)
        return damaged(u"gameinfo.dat: unknown version; the defaults are used");
    in.m_iVersion = v;
    // Fields are taken as far as the file holds them.
    auto done = [&]() {
        *this = in;
        return true;
    };
    ReadUnits(r, in.m_PlayerName, 80);
    if (!r.ReadBytes(passwordField, sizeof passwordField))
        return done();
    r.ReadU8(in.m_bRememberPassword);
    r.ReadU8(in.m_uLanKind);
    if (v <= 0)
        r.Skip(2);
    else if (v <= 6)
        r.Skip(12);
    r.ReadU8(in.m_bSoundsOn);
    r.ReadS32(in.m_iMusicVolume);
    r.ReadS32(in.m_iSfxVolume);
    r.ReadS32(in.m_iSpeechVolume);
    if (v >= 10)
    {
        r.ReadU8(in.m_bMusicOn);
        r.ReadS32(in.m_iMasterVolume);
        r.ReadU8(in.m_bSoundQualityHigh);
        r.ReadU8(in.m_bMessageVoiceOn);
        r.ReadS32(in.m_iGameSpeed);
        for (int32_t& reserved : in.m_Reserved3)
            r.ReadS32(reserved);
        r.ReadU8(in.m_bMipmapOn);
    }
    if (v >= 11)
        r.ReadF32(in.m_fGamma);
    r.ReadS32(in.m_iDifficulty);
    if (v >= 2)
        r.ReadU8(in.m_bFilterDirtyWords);
    if (r.Failed())
        return done();
    if (v >= 3)
    {
        int8_t n = 0;
        if (!r.ReadS8(n))
            return done();
        if (n < 0)
            return damaged(u"gameinfo.dat: bad scenario name length; the defaults are used");
        uint8_t name[127] = {};
        if (!r.ReadBytes(name, static_cast<size_t>(n)))
            return done();
        std::memset(in.m_Scenario, 0, sizeof in.m_Scenario);
        std::memcpy(in.m_Scenario, name, static_cast<size_t>(n));  // the characters after stay zero
    }
    if (v >= 4)
        r.ReadS32(in.m_iReserved);
    if (v >= 5)
        r.ReadU8(in.m_bVideoOn);
    if (v == 6)
    {
        cNoblePortrait dropped;  // a noble portrait record in that version, dropped
        if (!dropped.Read(r) && !r.Failed())
            return damaged(u"gameinfo.dat: bad portrait record; the defaults are used");
    }
    if (v >= 8)
        r.ReadU8(in.m_bMouseHelpOn);
    if (r.Failed())
        return done();
    if (v >= 9)
    {
        int32_t count = 0;
        if (!r.ReadS32(count))
            return done();
        if (count < 0 || count > kMaxStoredFlags || static_cast<size_t>(count) > r.Remaining())
            return damaged(u"gameinfo.dat: bad message flag count; the defaults are used");
        for (int32_t i = 0; i < count; ++i)
        {
            uint8_t flag = 0;
            r.ReadU8(flag);
            if (i < kMessageFlagCount)
                in.m_MessageFlags[i] = flag;
        }
    }
    if (v >= 12)
    {
        char16_t name[80];
        std::memcpy(name, in.m_LanGameName, sizeof name);
        ReadUnits(r, name, 80);
        if (!r.Failed())
            std::memcpy(in.m_LanGameName, name, sizeof name);
    }
    if (v >= 13)
        r.ReadS32(in.m_iSelectedNoble);
    if (v >= 14)
        r.ReadU8(in.m_bAutosaveOn);
    return done();
}

bool GameInfo::load()
{
    std::vector<uint8_t> bytes;
    if (!cFileSystem::Exists(kFileName) || !cFileSystem::ReadWholeFile(kFileName, bytes))
    {
        SetDefaults();
        save();
        return false;
    }
    uint8_t field[160];
    if (Deserialize(bytes.data(), bytes.size(), field))
        UnprotectPassword(field, *this);
    // The applied options.
    SetGameSpeed(m_iGameSpeed);
    SetMusicVolume(m_iMusicVolume);
    SetMasterVolume(m_iMasterVolume);
    gGame.m_Clock.m_bAutosaveOn = m_bAutosaveOn;
    return true;
}

void GameInfo::Serialize(std::string& out, const uint8_t (&passwordField)[160]) const
{
    std::vector<uint8_t> bytes;
    cByteWriter w(bytes);
    w.WriteS32(kFileVersion);
    WriteUnits(w, m_PlayerName, 80);
    w.WriteBytes(passwordField, 160);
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
    w.WriteS32(kMessageFlagCount);
    w.WriteBytes(m_MessageFlags, sizeof m_MessageFlags);
    WriteUnits(w, m_LanGameName, 80);
    w.WriteS32(m_iSelectedNoble);
    w.WriteU8(m_bAutosaveOn);
    out.assign(bytes.begin(), bytes.end());
}

bool GameInfo::save()
{
    m_fGamma = GetBaseConfig().m_fGamma;
    m_bAutosaveOn = gGame.m_Clock.m_bAutosaveOn;
    uint8_t field[160];
    ProtectPassword(*this, field);
    std::string bytes;
    Serialize(bytes, field);
    if (!cFileSystem::WriteWholeFile(kFileName, bytes.data(), bytes.size()))
    {
        gGame.MessageBox(u"GameInfo::save - can't open file", u" Error", MB_OK, false);
        return false;
    }
    return true;
}

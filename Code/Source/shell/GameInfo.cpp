/*
 * Keeps the player's options in one record and moves them to and from a versioned binary file.
 * Loading reads the bytes by the rules of the version they name, fills the password from a
 * separate store and then applies speed, volumes and autosave to the running game; without a
 * readable file it sets the defaults and writes them. Saving first takes gamma and autosave from
 * their live owners, then puts the password in the store and writes the newest layout.
 */
#include "shell/GameInfo.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "interface/cNoblePortrait.h"
#include "platform/secret/SecretStore.h"
#include "platform/win/WinApi.h"
#include "shell/BaseConfig.h"
#include "shell/util_Game.h"

// The constructor runs SetDefaults, which touches nothing but this record, so the object holds
// usable options before any file is read.
GameInfo gGameInfo;

namespace
{
constexpr const char16_t* kFileName = u"gameinfo.dat";
constexpr const char16_t* kPasswordFile = u"password.key";
constexpr const char* kPasswordKey = "remembered-password";
constexpr uint8_t kPasswordMark[4] = {'Q', 'X', 'P', 'W'};

// Writes exactly n units with no length in front; text after a terminator goes out too, which
// keeps the field's size fixed (80 units are 160 bytes).
void WriteUnits(cByteWriter& w, const char16_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        w.WriteU16(p[i]);
}

// n UTF-16 units, the last one made the terminator; a text cut short by the
// end of the file leaves the field as it was.
void ReadUnits(cByteReader& r, char16_t* p, size_t n)
{
    // The text is gathered in a buffer first, so a read that fails midway leaves p untouched. n
    // must be at least 1, because the last unit is overwritten.
    std::vector<char16_t> units(n);
    for (size_t i = 0; i < n; ++i)
    {
        uint16_t u = 0;
        if (!r.ReadU16(u))
            return;
        units[i] = u;
    }
    units[n - 1] = 0;
    std::copy(units.begin(), units.end(), p);
}

// One field; past the end of the file the field keeps its value.
template <typename T>
void ReadKept(cByteReader& r, T& field)
{
    // Reads into a temporary, chosen by T: one byte for 1-byte types, a float for float, and a
    // signed 32-bit value for the rest. A field of another width needs its own branch.
    T v{};
    bool ok = false;
    if constexpr (sizeof(T) == 1)
        ok = r.ReadU8(reinterpret_cast<uint8_t&>(v));
    else if constexpr (std::is_same_v<T, float>)
        ok = r.ReadF32(v);
    else
        ok = r.ReadS32(v);
    if (ok)
        field = v;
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
    // Zeros stand for "no password", so the early returns below need no further work on the field.
    std::memset(field, 0, sizeof field);
    const std::string path = PasswordFilePath();
    // Turning the option off or emptying the password also removes a copy kept by an earlier save.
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
    // The store's number becomes part of the file format, so renumbering the enum would change
    // what existing files mean. Bytes 5 to 159 stay zero.
    field[4] = static_cast<uint8_t>(store);
}

// The password named by the field; empty for zeros or an unreadable field.
void UnprotectPassword(const uint8_t (&field)[160], GameInfo& info)
{
    // Clearing all 80 units first gives every failure path an empty password and supplies the
    // terminator for the copy at the end.
    std::memset(info.m_Password, 0, sizeof info.m_Password);
    bool bZero = true;
    for (uint8_t b : field)
        bZero = bZero && b == 0;
    // A field of zeros is the normal state without a remembered password, so it is not logged.
    if (bZero)
        return;
    std::string secret;
    const auto store = static_cast<platform::secret::Store>(field[4]);
    const bool bMarked = std::memcmp(field, kPasswordMark, sizeof kPasswordMark) == 0 &&
                         (store == platform::secret::Store::Service || store == platform::secret::Store::File);
    // The mark and store number are checked first, so Fetch is called only with one of the two
    // known stores.
    if (!bMarked || !platform::secret::Fetch(store, kPasswordKey, PasswordFilePath(), secret))
    {
        LogLine(u"gameinfo.dat: the remembered password cannot be read; it is not kept");
        return;
    }
    const std::u16string text = Utf8ToU16(secret);
    // At most 79 units are copied, leaving the last one zero: a secret of 100 units is cut to its
    // first 79.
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
    // The negated code is the table index: -4 gives 8 and -9 gives 9, while -10 has already
    // returned -1.
    return kIndexOfNegative[-iCode];
}

void GameInfo::SetDefaults()
{
    m_iVersion = kFileVersion;
    std::memset(m_PlayerName, 0, sizeof m_PlayerName);
    // Copies the six letters without a terminator; the memset before it provides that.
    std::memcpy(m_PlayerName, u"Player", 6 * sizeof(char16_t));
    std::memset(m_Password, 0, sizeof m_Password);
    std::memset(m_LanGameName, 0, sizeof m_LanGameName);
    std::memset(m_Scenario, 0, sizeof m_Scenario);
    m_bRememberPassword = m_uLanKind = m_uNetwork = 0;
    m_bFilterDirtyWords = m_bSoundsOn = m_bSoundQualityHigh = m_bMusicOn = m_bVideoOn = m_bMouseHelpOn = 1;
    m_iMasterVolume = m_iMusicVolume = m_iSfxVolume = m_iSpeechVolume = 100;
    m_iDifficulty = 2;
    m_iReserved = -1;
    // Each flag is one byte, so this sets every message type to shown.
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

// Values are stored as they are read, so a file that ends early still changes the fields before
// that point. The result tells the caller whether passwordField may be used; this method leaves
// m_Password alone except when it sets the defaults.
bool GameInfo::Deserialize(const uint8_t* pData, size_t size, uint8_t (&passwordField)[160])
{
    std::memset(passwordField, 0, sizeof passwordField);
    cByteReader r(pData, size);
    int32_t v = 0;
    if (!r.ReadS32(v))
    {
        LogLine(u"gameinfo.dat: no version; the defaults are used");
        SetDefaults();
        return false;
    }
    // Every version is read by the version rules; the fields a short file does
    // not reach keep their values.
    m_iVersion = v;
    ReadUnits(r, m_PlayerName, 80);
    if (!r.ReadBytes(passwordField, sizeof passwordField))
        // No password field: the remembered password stays as it is.
        return false;
    ReadKept(r, m_bRememberPassword);
    ReadKept(r, m_uLanKind);
    // Steps over bytes that older layouts hold here: 2 up to version 0, 12 for versions 1 to 6,
    // none from 7 on. Without it the later fields would be read from the wrong offset.
    if (v <= 0)
        r.Skip(2);
    else if (v <= 6)
        r.Skip(12);
    ReadKept(r, m_bSoundsOn);
    ReadKept(r, m_iMusicVolume);
    ReadKept(r, m_iSfxVolume);
    ReadKept(r, m_iSpeechVolume);
    // These fields sit in the middle of the layout, so the tests follow the order in the file, not
    // the order of version numbers.
    if (v >= 10)
    {
        ReadKept(r, m_bMusicOn);
        ReadKept(r, m_iMasterVolume);
        ReadKept(r, m_bSoundQualityHigh);
        ReadKept(r, m_bMessageVoiceOn);
        ReadKept(r, m_iGameSpeed);
        for (int32_t& reserved : m_Reserved3)
            ReadKept(r, reserved);
        ReadKept(r, m_bMipmapOn);
    }
    if (v >= 11)
        ReadKept(r, m_fGamma);
    ReadKept(r, m_iDifficulty);
    if (v >= 2)
        ReadKept(r, m_bFilterDirtyWords);
    if (v >= 3)
    {
        // The length byte; n bytes become the first n bytes of the name's
        // UTF-16 text and the characters after them are zero.
        uint8_t n = 0;
        // From here on a short file returns true, because the password field has been read whole.
        if (!r.ReadU8(n))
            return true;
        uint8_t name[255] = {};
        if (n > 0)
        {
            if (!r.ReadBytes(name, n))
                return true;
            // The name field holds at most 127 bytes and its terminator.
            std::memset(m_Scenario, 0, sizeof m_Scenario);
            // All n bytes have been consumed, up to 255, even though at most 127 are copied; this
            // keeps the next field aligned.
            std::memcpy(m_Scenario, name, std::min<size_t>(n, 127));
        }
    }
    if (v >= 4)
        ReadKept(r, m_iReserved);
    if (v >= 5)
        ReadKept(r, m_bVideoOn);
    if (v == 6)
    {
        cNoblePortrait dropped;  // a noble portrait record in that version, dropped
        if (!dropped.Read(r))
        {
            // Where the record ends is not known: the fields after it keep their values.
            LogLine(u"gameinfo.dat: bad portrait record in a version 6 file");
            return true;
        }
    }
    if (v >= 8)
        ReadKept(r, m_bMouseHelpOn);
    if (v >= 9)
    {
        // At most 20 flags are kept; more are read and dropped.
        int32_t count = 0;
        if (!r.ReadS32(count))
            return true;
        // A count of zero or less reads nothing, and one larger than the file holds ends at the
        // first failed read, with the flags stored so far kept.
        for (int32_t i = 0; i < count; ++i)
        {
            uint8_t flag = 0;
            if (!r.ReadU8(flag))
                return true;
            if (i < kMessageFlagCount)
                m_MessageFlags[i] = flag;
        }
    }
    if (v >= 12)
        ReadUnits(r, m_LanGameName, 80);
    if (v >= 13)
        ReadKept(r, m_iSelectedNoble);
    if (v >= 14)
        ReadKept(r, m_bAutosaveOn);
    return true;
}

bool GameInfo::load()
{
    std::vector<uint8_t> bytes;
    if (!cFileSystem::Exists(kFileName) || !cFileSystem::ReadWholeFile(kFileName, bytes))
    {
        // The defaults remember no password, so this save also makes the store forget one. It
        // returns before the options are applied.
        SetDefaults();
        save();
        return false;
    }
    uint8_t field[160];
    // When this is false for a missing password field, the password in memory stays; clearing it
    // here would lose it.
    if (Deserialize(bytes.data(), bytes.size(), field))
        UnprotectPassword(field, *this);
    // The applied options.
    SetGameSpeed(m_iGameSpeed);
    SetMusicVolume(m_iMusicVolume);
    SetMasterVolume(m_iMasterVolume);
    gGame.m_Clock.m_bAutosaveOn = m_bAutosaveOn;
    return true;
}

// The order must match what Deserialize reads for kFileVersion. A new field needs a raised version
// and a read behind a matching version test. The version written is the constant, not m_iVersion,
// which may still hold that of an older file.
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
    // Stops at 127 so that the length fits the signed byte written next.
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
    // The live values replace those in the record, so setting either field here directly does not
    // survive a save.
    m_fGamma = GetBaseConfig().m_fGamma;
    m_bAutosaveOn = gGame.m_Clock.m_bAutosaveOn;
    uint8_t field[160];
    // Runs before Serialize because the field's content depends on which store accepted the
    // password.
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

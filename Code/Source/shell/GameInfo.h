// The player's own options kept between runs in "gameinfo.dat" (user
// folder). The file is always written as version 14, field by field,
// little-endian, 568 + n bytes (n: the length of the last scenario name in
// characters, of which only the first n bytes of its UTF-16 text are kept).
// Versions 0 to 13 are read with the fields they hold; the others keep their
// values.
//
// A damaged file (a version above 14 or below 0, a scenario length byte
// outside 0..127, a message flag count beyond the bytes left or above 1000)
// gives the defaults and a log line, and is left on disk until the next save,
// which replaces it atomically. A file that ends early keeps what it held.
//
// The remembered password is held in clear only in memory. Its 160-byte
// field in the file never holds it: it holds the mark "QXPW" and where the
// password is kept (the desktop's secret service, or the user-only file
// "password.key" in the user folder, see platform/secret), or zeros when no
// password is remembered. A field of any other content gives an empty
// password and a log line. Scripts can set the password but never read it.
#pragma once

#include <cstdint>
#include <string>

class GameInfo
{
public:
    static constexpr int32_t kFileVersion = 14;
    static constexpr int32_t kMessageFlagCount = 20;

    GameInfo() { SetDefaults(); }
    void SetDefaults();
    // False when the file could not be opened (the defaults are then set and
    // written); true otherwise, a damaged file included (defaults, not written).
    bool load();
    bool save();
    // The record's file bytes as save writes them; the password field as given.
    void Serialize(std::string& out, const uint8_t (&passwordField)[160]) const;
    // Reads a file's bytes into this record by the rules of the version it
    // names (any version); the fields a short file does not reach keep their
    // values. False without a version (the record then holds the defaults) or
    // without a whole password field. The password field is handed back.
    bool Deserialize(const uint8_t* pData, size_t size, uint8_t (&passwordField)[160]);

    // ----- options with effects (PlayerOptions.cpp) --------------------------------
    void SetGameSpeed(int32_t iMode);
    int32_t GetGameSpeed() const;
    void SetMusicVolume(int32_t iPercent);
    void SetSfxVolume(int32_t iPercent);
    void SetSpeechVolume(int32_t iPercent);
    void SetMasterVolume(int32_t iPercent);
    void SetMouseHelp(bool bOn);
    bool IsMessageTypeShown(int32_t iCode) const;
    void SetMessageTypeShown(int32_t iCode, bool bOn);

    int32_t m_iVersion = kFileVersion;
    char16_t m_PlayerName[80] = {};
    char16_t m_Password[80] = {};
    char16_t m_LanGameName[80] = {};
    uint8_t m_bRememberPassword = 0;
    uint8_t m_uLanKind = 0;
    uint8_t m_uNetwork = 0;
    uint8_t m_bFilterDirtyWords = 1;
    uint8_t m_bSoundsOn = 1;
    uint8_t m_bMusicOn = 1;
    uint8_t m_bSoundQualityHigh = 1;
    uint8_t m_bMessageVoiceOn = 1;
    uint8_t m_bMipmapOn = 1;
    uint8_t m_bVideoOn = 1;
    uint8_t m_bMouseHelpOn = 1;
    uint8_t m_bAutosaveOn = 0;
    int32_t m_iMasterVolume = 100, m_iMusicVolume = 100, m_iSfxVolume = 100, m_iSpeechVolume = 100;
    int32_t m_iGameSpeed = 1;
    int32_t m_Reserved3[3] = {0, 0, 100};
    float m_fGamma = 1.15f;
    int32_t m_iDifficulty = 2;
    char16_t m_Scenario[128] = {};
    int32_t m_iReserved = -1;
    uint8_t m_MessageFlags[kMessageFlagCount] = {};
    int32_t m_iSelectedNoble = 0;
};

// Message type code to its display flag index; -1 for a code below -9.
int32_t MessageTypeToFlagIndex(int32_t iCode);

extern GameInfo gGameInfo;

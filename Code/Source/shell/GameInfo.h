// The player's own options kept between runs in "gameinfo.dat" (user
// folder). The file is always written as version 14, field by field,
// little-endian, 568 + n bytes (n: the length of the last scenario name in
// characters, of which only the first n bytes of its UTF-16 text are kept).
// The remembered password is never written in clear: without a per-user
// protection service here, its field is written as zeros (not kept).
#pragma once

#include <cstdint>

class GameInfo
{
public:
    GameInfo() { SetDefaults(); }
    void SetDefaults();
    // False when the file could not be opened or read (the defaults are then
    // set and written); a file of another version or layout keeps the
    // defaults for what it does not hold.
    bool load();
    bool save();

    int32_t m_iVersion = 14;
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
    uint8_t m_MessageFlags[20] = {};
    int32_t m_iSelectedNoble = 0;
};

extern GameInfo gGameInfo;

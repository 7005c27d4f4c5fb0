// The graphics settings of the program: display size and mode, gamma, the
// quality levels of textures, models, particles and shadows, the help
// balloon's look, and the names of the dialog project and the first script.
// One object, reached through GetBaseConfig().
//
// The persistent part lives in "gfxconfig.dat", 55 bytes, little-endian:
//   0 version (32, written as 2; a file of version 1 is refused, any other
//     version is read with this layout), 4 Vsync (8), 5 gamma (float),
//   9 video gain (float), 13 texture quality, 17 model quality, 21 interface
//   quality, 25 texture filtering, 29 particle resolution, 33 model level of
//   detail, 37 extra map objects (32 each), 41 no shadows (8), 42 disable
//   shaders (8), 43 width, 47 height, 51 bits per pixel (32 each).
// Read refuses a file of another length or with a value out of its range
// (the settings stay as they were); Write writes the file and the log
// "Logs\Config.Txt".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GSOperatorEntry;

inline constexpr const char16_t* kGfxConfigFileName = u"gfxconfig.dat";
inline constexpr size_t kGfxConfigFileSize = 55;
inline constexpr uint32_t kGfxConfigVersion = 2;

struct BaseConfig
{
    int32_t m_iRandomSeed = 0;              // 0: time(NULL)
    // The zoom limits that replace the scene's while free zoom is on.
    float m_fFreeZoomMin = 5.0f;
    float m_fFreeZoomMax = 1000000.0f;
    int32_t m_iTextSizeMinChars = 8;
    int32_t m_iValue1 = 0;
    int64_t m_iCounterFrequency = 0;        // QueryPerformanceFrequency
    uint8_t m_bInterpreterDebug = 1;        // copied into the script interpreter
    uint8_t m_bFlags[5] = {0, 0, 0, 0, 0};  // [0] is toggled by the command 40052
    bool m_bFreeZoom = false;               // the zoom limits above replace the scene's
    std::u16string m_HelpBalloonFont = u"balloon_silver";
    bool m_bHelpBalloonFontSet = true;      // false after a refused configsetmenuhelpfont
    uint32_t m_uHelpBalloonColor = 0xFF000000u;
    int32_t m_iHelpBalloonOpacity = 45;
    uint8_t m_bByte1 = 1;
    uint8_t m_bByte2 = 0;
    std::u16string m_DialogProject;         // empty until the start-up names "qarv3.idp"
    std::u16string m_FirstScript = u"start.gs";
    int32_t m_iValue2 = 0;
    int32_t m_iValue3 = 0;
    int32_t m_iValue4 = 256;
    int32_t m_iAdapter = 0;
    bool m_bWindowed = false;               // "/inawindow"
    uint8_t m_bVsync = 0;
    int32_t m_iMipMapLevels = 0;
    float m_fMipMapBias = -1.0f;
    int32_t m_iValue5 = 0;
    float m_fGamma = 1.1f;
    float m_fBrightness = 1.2f;             // the video gain
    int32_t m_iTextureQuality = 0;          // 0 low, 1 high
    int32_t m_iModelQuality = 1;            // 0 low, 1 high
    int32_t m_iInterfaceQuality = 1;        // 0 low, 1 high
    int32_t m_iTextureFiltering = 0;        // 0 low, 1 medium, 2 high
    int32_t m_iParticleResolution = 2;      // 0 low, 1 medium, 2 high
    float m_fParticleScale = 1.0f;          // 1 / 2^(2 - particle resolution)
    int32_t m_iModelLOD = 2;                // 0 low, 1 medium, 2 high
    int32_t m_iExtraMapObjects = 0;
    uint8_t m_bNoShadows = 0;
    uint8_t m_bDisableShaders = 1;
    uint8_t m_bByte3 = 0;
    int32_t m_iWidth = 800;
    int32_t m_iHeight = 600;
    int32_t m_iBitDepth = 16;

    // Reads the settings file. False, with the settings unchanged and a line
    // in the game's log, when it cannot be opened, has another length than 55
    // bytes, is of version 1, or holds a value outside its range.
    bool Read(const char16_t* pFileName);
    // The checks and fields of Read over the file's bytes; with ppWhy the
    // reason of a refusal. The renderer's shader mark is not taken here.
    bool ReadFromBytes(const uint8_t* pData, size_t size, const char16_t** ppWhy);
    // The 55 bytes of the settings file.
    std::vector<uint8_t> ToBytes() const;
    // Writes the settings file and the settings log. False after a warning
    // box ("T_ERROR_ReadOnlyFile") when it cannot be written.
    bool Write(const char16_t* pFileName);
    // Disables shaders when the renderer's shader mark is already set;
    // otherwise sets the mark.
    void TakeRendererShaderMark();
    // The renderer draws through shaders only when "Disable Shaders" is off
    // (and the device offers them); Read and the start-up apply it.
    void ApplyShaderSetting() const;
    // Stores and applies a gamma that differs by 0.01 or more.
    void SetGamma(float fGamma);
    // Rewrites "Logs\Config.Txt" with one line per saved setting.
    void LogConfig() const;
    // particle scale = 1 / 2^(2 - particle resolution)
    void UpdateParticleScale();
};

BaseConfig& GetBaseConfig();

// The start-up's reading of "gfxconfig.dat" into the settings. A file that is
// missing or refused leaves the defaults, which the renderer's shader mark
// adjusts and which are then written to the file (there is no separate
// configuration program to ask). False when the defaults were taken.
bool ReadGraphicsSettingsAtStartup();

// The script functions of the graphics settings (configsetgamma and the rest).
extern const GSOperatorEntry g_ConfigFunctions[];

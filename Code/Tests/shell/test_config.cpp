// The graphics settings file, its log and its script functions.
#include "ShellFixture.h"

#include <fstream>
#include <iterator>

#include "core/ByteStream.h"
#include "render/cDeviceCaps.h"
#include "render/gfx_Graphics.h"

// Adds raw byte access to the shell fixture, so that tests can check the exact layout of a
// settings file and make damaged ones.
class ConfigTest : public ShellTest
{
protected:
    // Reads past cFileSystem, straight from the folder, so the bytes are checked independently of
    // the code that wrote them. A file that cannot be opened gives an empty vector, not an error.
    std::vector<uint8_t> ReadUser(const char* name)
    {
        std::ifstream f(m_Folder / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    void WriteUser(const char16_t* name, const std::vector<uint8_t>& bytes)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on and then fails on what
        // it reads.
        ASSERT_TRUE(cFileSystem::WriteWholeFile(name, bytes.data(), bytes.size()));
    }
    // The bytes of a settings file written from a configuration.
    std::vector<uint8_t> FileOf(const BaseConfig& c)
    {
        BaseConfig copy = c;
        // EXPECT, as ASSERT cannot be used in a function that returns a value. Each call
        // overwrites the same file, so callers keep the returned bytes.
        EXPECT_TRUE(copy.Write(u"gfx.dat"));
        return ReadUser("gfx.dat");
    }
};

TEST_F(ConfigTest, WriteAndReadBackEverySavedSetting)
{
    // Values known to differ from the defaults, such as 1024x768x32 against 800x600x16 and gamma
    // 1.5 against 1.1, show up a field that is not read back.
    BaseConfig c;
    c.m_bVsync = 1;
    c.m_fGamma = 1.5f;
    c.m_fBrightness = 0.75f;
    c.m_iTextureQuality = 1;
    c.m_iModelQuality = 0;
    c.m_iInterfaceQuality = 0;
    c.m_iTextureFiltering = 2;
    c.m_iParticleResolution = 1;
    c.m_iModelLOD = 0;
    c.m_iExtraMapObjects = 1;
    c.m_bNoShadows = 1;
    c.m_bDisableShaders = 0;
    c.m_iWidth = 1024;
    c.m_iHeight = 768;
    c.m_iBitDepth = 32;
    ASSERT_TRUE(c.Write(kGfxConfigFileName));
    const std::vector<uint8_t> bytes = ReadUser("gfxconfig.dat");
    ASSERT_EQ(bytes.size(), kGfxConfigFileSize);
    // The fields are packed without padding: the version takes bytes 0 to 3, Vsync the single byte
    // 4, and gamma starts at 5. Moving or widening a field breaks files already on disk.
    EXPECT_EQ(bytes[0], 2);    // version
    EXPECT_EQ(bytes[4], 1);    // Vsync
    EXPECT_EQ(bytes[25], 2);   // texture filtering
    EXPECT_EQ(bytes[41], 1);   // no shadows
    // Numbers are stored low byte first: 1024 is 0x0400, so byte 43 holds 0 and byte 44 holds 4.
    EXPECT_EQ(bytes[43] | bytes[44] << 8, 1024);
    EXPECT_EQ(bytes[51], 32);

    BaseConfig r;
    // The mark lives in the global renderer object, not in the configuration, so it has to be
    // cleared for the next Read to count as the first.
    gGraphics.GetDirectXInfo()->m_bShaderMark = 0;
    ASSERT_TRUE(r.Read(kGfxConfigFileName));
    EXPECT_EQ(r.m_bVsync, 1);
    EXPECT_FLOAT_EQ(r.m_fGamma, 1.5f);
    EXPECT_FLOAT_EQ(r.m_fBrightness, 0.75f);
    EXPECT_EQ(r.m_iTextureQuality, 1);
    EXPECT_EQ(r.m_iModelQuality, 0);
    EXPECT_EQ(r.m_iInterfaceQuality, 0);
    EXPECT_EQ(r.m_iTextureFiltering, 2);
    EXPECT_EQ(r.m_iParticleResolution, 1);
    // Read also brings the scale in line with the level: 1 gives 0.5.
    EXPECT_FLOAT_EQ(r.m_fParticleScale, 0.5f);
    EXPECT_EQ(r.m_iModelLOD, 0);
    EXPECT_EQ(r.m_iExtraMapObjects, 1);
    EXPECT_EQ(r.m_bNoShadows, 1);
    EXPECT_EQ(r.m_bDisableShaders, 0);   // first reading: the mark is set
    EXPECT_EQ(r.m_iWidth, 1024);
    EXPECT_EQ(r.m_iHeight, 768);
    EXPECT_EQ(r.m_iBitDepth, 32);
    // A second reading in the same run finds the renderer's mark and turns shaders off.
    ASSERT_TRUE(r.Read(kGfxConfigFileName));
    EXPECT_EQ(r.m_bDisableShaders, 1);
    gGraphics.GetDirectXInfo()->m_bShaderMark = 0;

    // A later version is read with the same layout.
    std::vector<uint8_t> v3 = bytes;
    // Changes the low byte of the version word from 2 to 3; the rest of the file stays as written.
    v3[0] = 3;
    WriteUser(u"v3.dat", v3);
    BaseConfig r3;
    EXPECT_TRUE(r3.Read(u"v3.dat"));
    EXPECT_EQ(r3.m_iWidth, 1024);
    // The reading above set the mark again, and gGraphics is shared with the tests that follow.
    gGraphics.GetDirectXInfo()->m_bShaderMark = 0;
}

// Read is all or nothing: it returns false and changes no setting when the size, the version or a
// single field is wrong.
TEST_F(ConfigTest, ABadFileLeavesTheSettingsAsTheyWere)
{
    const std::vector<uint8_t> good = FileOf(BaseConfig());
    // The patches below write at fixed offsets, so the file must have its full size before they
    // are made.
    ASSERT_EQ(good.size(), kGfxConfigFileSize);
    // Returns a copy of the good file with some bytes replaced. The replacement has to fit inside
    // the file, as the copy does not grow.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + at);
        return f;
    };
    // Four bytes, low one first, as the file stores them: word(7) gives 7, 0, 0, 0.
    auto word = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    // Each patched case spoils one field and leaves the others valid, so a refusal can come only
    // from that field. Not a number needs its own case because every ordered comparison with it is
    // false, and a test for too low or too high would let it through.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"one byte long", [&] { auto f = good; f.push_back(0); return f; }()},
        {"version 1", patched(0, word(1))},
        {"Vsync 2", patched(4, {2})},
        {"gamma not a number", patched(5, word(0x7FC00000u))},
        {"video gain 0", patched(9, word(0))},
        {"texture quality 2", patched(13, word(2))},
        {"texture filtering 3", patched(25, word(3))},
        {"particle resolution -1", patched(29, word(0xFFFFFFFFu))},
        {"model detail 7", patched(33, word(7))},
        {"no shadows 5", patched(41, {5})},
        {"width 0", patched(43, word(0))},
        {"height huge", patched(47, word(0x7FFFFFFF))},
        {"8 bits per pixel", patched(51, word(8))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteUser(u"bad.dat", c.file);
        BaseConfig config;
        // Neither 640 nor 2.0 is a default or a value in the file. A width taken over before a
        // later field is refused would show as 800, and so would a reset to the defaults.
        config.m_iWidth = 640;
        config.m_fGamma = 2.0f;
        EXPECT_FALSE(config.Read(u"bad.dat"));
        EXPECT_EQ(config.m_iWidth, 640);
        EXPECT_FLOAT_EQ(config.m_fGamma, 2.0f);
    }
    BaseConfig missing;
    EXPECT_FALSE(missing.Read(u"missing.dat"));
    // For a file that does not exist the fresh object keeps its default width.
    EXPECT_EQ(missing.m_iWidth, 800);
}

TEST_F(ConfigTest, TheLogNamesTheLevels)
{
    BaseConfig c;
    c.m_iTextureFiltering = 1;
    c.m_iTextureQuality = 1;
    c.m_iParticleResolution = 0;
    c.m_bVsync = 1;
    // Writing the settings also writes the log, so no separate call is needed before it is read.
    ASSERT_TRUE(c.Write(u"gfxconfig.dat"));
    const std::vector<uint8_t> bytes = ReadUser("Logs/Config.Txt");
    const std::string log(bytes.begin(), bytes.end());
    // Each line is searched for on its own, so neither order nor further lines matter. Settings
    // not assigned above show their defaults, and gamma is printed with six decimals.
    for (const char* line : {"Current Config Data\n", "Vsync is On\n", "Gamma Level is 1.100000\n",
                             "Texture Quality is High\n", "Texture Filtering is Medium\n",
                             "Particle Resolution is Low\n", "Model Level Of Detail is High\n",
                             "No Shadows is Off\n", "Disable Shaders is On\n", "Resolution is 800x600x16\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
}

TEST_F(ConfigTest, ParticleScaleAndGammaThreshold)
{
    BaseConfig c;
    const float scales[] = {0.25f, 0.5f, 1.0f};
    for (int32_t level = 0; level < 3; ++level)
    {
        c.m_iParticleResolution = level;
        // Assigning the level does not touch the scale, so this call has to follow it.
        c.UpdateParticleScale();
        EXPECT_FLOAT_EQ(c.m_fParticleScale, scales[level]);
    }
    // A step of 0.01 applies, a smaller one does not, whichever way it goes.
    struct Case
    {
        float from, to;
        bool applied;
    } cases[] = {
        {1.1f, 1.105f, false}, {1.1f, 1.11f, true}, {1.11f, 1.1f, true},
        {1.1f, 1.12f, true},   {1.1f, 1.095f, false}, {1.5f, 1.49f, true},
    };
    for (const auto& g : cases)
    {
        // Assigned directly, as SetGamma could refuse the starting value for being too close to
        // the one left by the previous case.
        c.m_fGamma = g.from;
        // In float, 1.11 minus 1.1 comes out slightly below 0.01, and so does 1.5 minus 1.49. Both
        // must still apply, so a plain comparison of the difference with 0.01 would fail here.
        c.SetGamma(g.to);
        EXPECT_FLOAT_EQ(c.m_fGamma, g.applied ? g.to : g.from) << g.from << " -> " << g.to;
    }
}

TEST_F(ConfigTest, ScriptFunctions)
{
    struct Case
    {
        const char* text;
        // The stack after the script, in the order the values were pushed, with texts in quotes.
        // The cases share one configuration, so those that expect a default must stay ahead of the
        // ones that set it. A size of 2.75 comes back as 2: the fraction is cut off, not rounded.
        const char* stack;
    } cases[] = {
        {"configgetgamma", "1.1"},
        {"1.5 configsetgamma configgetgamma", "1.5"},
        {"12 configsettextsizeminchars configgettextsizeminchars", "12"},
        {"2.75 configsettextsizeminchars configgettextsizeminchars", "2"},
        {"configgetmenuhelpcolor", "0 0 0"},
        {"10 20 30 configsetmenuhelpcolor configgetmenuhelpcolor", "10 20 30"},
        {"60 configsetmenuhelpopacity configgetmenuhelpopacity", "60"},
        {"configgetmenuhelpfont", "\"balloon_silver\""},
        {"\"balloon_gold\" configsetmenuhelpfont configgetmenuhelpfont", "\"balloon_gold\""},
        {"/x configsetmipmaplevels", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StackAfter(c.text), c.stack) << c.text;
    // 10 is 0x0A, 20 is 0x14 and 30 is 0x1E, so the value pushed first ends up in the lowest byte.
    EXPECT_EQ(GetBaseConfig().m_uHelpBalloonColor, 0x001E140Au);   // red 30, green 20, blue 10, no alpha
    // The last case passes a name where a number belongs: it is taken off the stack and the
    // setting stays 0.
    EXPECT_EQ(GetBaseConfig().m_iMipMapLevels, 0);

    DlgButton* pButton = AddButton(u"Options_Graphics_No_Unit_Shadows");
    GetBaseConfig().m_bNoShadows = 1;
    // The Init function carries the setting to the button, and the Set function below carries the
    // button back to the setting.
    Run("InitInGameNoUnitShadows");
    EXPECT_EQ(pButton->GetState(), DLG_BTN_STATE_DEPRESSED);
    // A highlighted button is not pressed, so it counts as off: the setting becomes 0 and the
    // button returns to normal.
    pButton->SetState(DLG_BTN_STATE_HIGHLIGHTED, true);
    Run("SetInGameNoUnitShadows");
    EXPECT_EQ(GetBaseConfig().m_bNoShadows, 0);
    EXPECT_EQ(pButton->GetState(), DLG_BTN_STATE_NORMAL);

    Run("SaveDrask3OptionsChanges");
    EXPECT_EQ(ReadUser("gfxconfig.dat").size(), kGfxConfigFileSize);
}

// At start-up a missing or refused file gives the defaults, which are written.
// The file's "Disable Shaders" decides whether the renderer draws through
// shaders: off by default, on when the file says so, and off again when the
// renderer's shader mark was already set.
TEST_F(ConfigTest, StartupWritesTheDefaultsForAMissingOrBadFile)
{
    const std::vector<uint8_t> defaults = FileOf(BaseConfig());
    BaseConfig custom;
    custom.m_iWidth = 1280;
    custom.m_iHeight = 1024;
    // The opposite of the default, so that a file which was really read can be told from a refused
    // one by the shaders as well as by the width.
    custom.m_bDisableShaders = 0;
    const std::vector<uint8_t> customFile = FileOf(custom);
    std::vector<uint8_t> version1 = customFile;
    // Only the version is wrong here, so its 1280 must not come through.
    version1[0] = 1;

    struct Case
    {
        const char* what;
        bool present;
        std::vector<uint8_t> file;
        bool read;
        int32_t width;
        uint8_t shaderMark;
        bool shadersOff;
    } cases[] = {
        {"missing", false, {}, false, 800, 0, true},
        {"version 1", true, version1, false, 800, 0, true},
        {"cut short", true, std::vector<uint8_t>(customFile.begin(), customFile.begin() + 30), false, 800, 0, true},
        {"valid", true, customFile, true, 1280, 0, false},
        {"valid, shader mark set", true, customFile, true, 1280, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GetBaseConfig() = BaseConfig();
        gGraphics.GetDirectXInfo()->m_bShaderMark = c.shaderMark;
        // Starts at the opposite of the expected value, so the check passes only if the start-up
        // code sets it.
        g_pDeviceCaps->m_bShadersOff = !c.shadersOff;
        // Removes what the previous case or an earlier step left behind; the missing case needs
        // the file to be gone.
        cFileSystem::Remove(kGfxConfigFileName);
        if (c.present)
            WriteUser(kGfxConfigFileName, c.file);
        EXPECT_EQ(ReadGraphicsSettingsAtStartup(), c.read);
        EXPECT_EQ(GetBaseConfig().m_iWidth, c.width);
        EXPECT_EQ(g_pDeviceCaps->m_bShadersOff, c.shadersOff);
        const std::vector<uint8_t> now = ReadUser("gfxconfig.dat");
        // A file that was read stays byte for byte as it was, even when the mark turned shaders
        // off for this run: its own 0 is not overwritten. A missing or refused one is replaced by
        // the defaults.
        EXPECT_EQ(now, c.read ? customFile : defaults);
    }
    // Both objects outlive the test, so they are put back for those that follow.
    gGraphics.GetDirectXInfo()->m_bShaderMark = 0;
    g_pDeviceCaps->m_bShadersOff = true;
}

TEST_F(ConfigTest, OptionSlidersCarryFilteringAndParticleDetail)
{
    DlgSlider* pFiltering = AddSlider(u"Options_Graphics_Texture_Filtering");
    DlgSlider* pParticles = AddSlider(u"Options_Graphics_Particle_Quality");

    // Only the filtering is set, so the 2 expected of the particle slider is the level the
    // configuration starts with. Slider positions equal the levels, with no conversion.
    GetBaseConfig().m_iTextureFiltering = 2;
    Run("InitInGameTextureFiltering InitInGameParticleDetail");
    EXPECT_EQ(pFiltering->GetPosition(), 2);
    EXPECT_EQ(pParticles->GetPosition(), 2);
    // Two different positions, so that sliders mixed up by the Set functions would be noticed.
    pFiltering->SetPosition(1);
    pParticles->SetPosition(0);
    Run("SetInGameTextureFiltering SetInGameParticleDetail");
    EXPECT_EQ(GetBaseConfig().m_iTextureFiltering, 1);
    EXPECT_EQ(GetBaseConfig().m_iParticleResolution, 0);
    // The script function updates the scale along with the level: 0 gives 0.25.
    EXPECT_FLOAT_EQ(GetBaseConfig().m_fParticleScale, 0.25f);
}

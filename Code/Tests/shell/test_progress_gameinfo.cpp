// The load progress bars (sections, percentages, slider and text, the script
// functions) and the player options file "gameinfo.dat".
#include "ShellFixture.h"

#include <cstring>
#include <vector>

#include "dialog/DlgSlider.h"
#include "shell/GameInfo.h"
#include "shell/cProgressBar.h"

namespace
{
class ProgressBarTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        DlgItem* pScreen = AddDialog(u"Load_dlg");
        pScreen->SetRect(RECT{0, 0, 800, 600}, false, false);
        m_pSlider = AddSlider(u"Load_Slider");
        m_pText = m_pDlg->CreateItem(DLG_KIND_TEXTBOX, u"Load_Text");
        pScreen->AddChild(m_pSlider);
        pScreen->AddChild(m_pText);
        m_pDlg->OpenDialog(pScreen);
        gpCurrentProgressBar = nullptr;
    }
    void TearDown() override
    {
        for (cProgressBar* pBar : {&gStartupProgressBar, &gScenarioProgressBar, &gCombatProgressBar,
                                   &gOptimizeProgressBar, &gLoadGameProgressBar})
            pBar->ResetSection();
        gpCurrentProgressBar = nullptr;
        ShellTest::TearDown();
    }
    DlgSlider* m_pSlider = nullptr;
    DlgItem* m_pText = nullptr;
};
}  // namespace

TEST_F(ProgressBarTest, SectionsGiveTheirShareOfTheBar)
{
    const struct
    {
        const char* name;
        cProgressBar* pBar;
        int32_t key, steps, iterations;
        float percent;
    } kCases[] = {
        // Scenario bar: total share 31292; key 23 starts at (31292 - 150) * 100 / 31292
        // and its own share is 0 in integer division.
        {"last scenario section", &gScenarioProgressBar, 23, 6, 4, 99.5206f},
        {"first scenario section half done", &gScenarioProgressBar, 5, 6, 3, 15.5f},
        // Start-up bar: {2,1,300} {33,504,10} ... total 300 + 5040 + 8800 + 1 + 336 + 160 = 14637.
        {"start-up models section done", &gStartupProgressBar, 33, 504, 504, 300 * 100.0f / 14637 + 34},
        // A section with no expected steps shows its base.
        {"no expected steps", &gScenarioProgressBar, 12, 0, 3, (10002 + 130 + 808 + 160) * 100.0f / 31292},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        c.pBar->BeginSection(c.steps, c.key);
        for (int i = 0; i < c.iterations; ++i)
            c.pBar->Iterate(0);
        EXPECT_NEAR(c.pBar->GetPercent(), c.percent, 0.01f);
        c.pBar->ResetSection();
    }
}

TEST_F(ProgressBarTest, SliderAndTextFollowTheCurrentSection)
{
    gpCurrentProgressBar = &gOptimizeProgressBar;
    gOptimizeProgressBar.Start(u"Load_Slider", u"Load_Text");
    EXPECT_EQ(gOptimizeProgressBar.GetCurrentKey(), -1);
    // Iterating an idle bar counts nothing; an unknown key changes nothing.
    gOptimizeProgressBar.Iterate(0);
    gOptimizeProgressBar.SetupSection(10, 5);
    EXPECT_EQ(gOptimizeProgressBar.GetCurrentKey(), -1);
    EXPECT_EQ(gOptimizeProgressBar.GetStepsDone(), 0.0f);

    gOptimizeProgressBar.SetupSection(135, 35);
    for (int i = 0; i < 27; ++i)
        gOptimizeProgressBar.Iterate(0);
    gOptimizeProgressBar.Update();
    EXPECT_EQ(m_pSlider->GetPosition(), 20);  // 27 of 135 steps of the whole bar
    const char16_t* pToken = DlgSys::GetTokenText(u"T_Optimizing_Map");
    const std::u16string expected = std::u16string(pToken ? pToken : u"") + u" 27";
    if (pToken)
    {
        EXPECT_EQ(U16ToUtf8(m_pText->GetText() ? m_pText->GetText() : u""), U16ToUtf8(expected));
    }

    gOptimizeProgressBar.Finish();
    EXPECT_FALSE(m_pSlider->IsVisible());
    EXPECT_EQ(gpCurrentProgressBar, nullptr);
    EXPECT_TRUE(gGame.m_bProgressBarDone);
}

TEST_F(ProgressBarTest, FinishWithoutASectionLeavesTheBarShown)
{
    gpCurrentProgressBar = &gStartupProgressBar;
    gStartupProgressBar.Start(u"Load_Slider", u"Load_Text");
    gStartupProgressBar.Finish();
    EXPECT_TRUE(m_pSlider->IsVisible());
    EXPECT_EQ(gpCurrentProgressBar, &gStartupProgressBar);
}

TEST_F(ProgressBarTest, ScriptFunctionsDriveTheCurrentBar)
{
    ASSERT_TRUE(Run("1 setcurrentbar"));
    EXPECT_EQ(gpCurrentProgressBar, &gScenarioProgressBar);
    ASSERT_TRUE(Run("7 setcurrentbar"));
    EXPECT_EQ(gpCurrentProgressBar, &gScenarioProgressBar);
    ASSERT_TRUE(Run("0 setcurrentbar \"Load_Slider\" \"Load_Text\" startprogressbar 1 2 setupprogressbarsection"));
    EXPECT_EQ(gStartupProgressBar.GetCurrentKey(), 2);
    ASSERT_TRUE(Run("0 iterateprogressbar updateprogessbar endprogressbarsection"));
    EXPECT_EQ(gStartupProgressBar.GetStepsDone(), 1.0f);
    EXPECT_EQ(m_pSlider->GetPosition(), 2);  // 300 of 14637
    ASSERT_TRUE(Run("finishprogressbar"));
    EXPECT_EQ(gpCurrentProgressBar, nullptr);
}

TEST_F(ShellTest, PlayerOptionsFileKeepsItsLayout)
{
    GameInfo info;
    std::memcpy(info.m_Scenario, u"Bruge", 6 * sizeof(char16_t));
    info.m_iDifficulty = 3;
    info.m_iSelectedNoble = 4;
    info.m_bAutosaveOn = 1;
    ASSERT_TRUE(info.save());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"gameinfo.dat", bytes));
    ASSERT_EQ(bytes.size(), 573u);  // 568 + the 5 bytes of the name
    EXPECT_EQ(bytes[0], 14);
    EXPECT_EQ(bytes[372], 5);
    // The first five bytes of the name's UTF-16 text: "Br" and the low byte of "u".
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 373, bytes.begin() + 378),
              (std::vector<uint8_t>{'B', 0, 'r', 0, 'u'}));
    // The password field is never the password in clear.
    EXPECT_TRUE(std::all_of(bytes.begin() + 164, bytes.begin() + 324, [](uint8_t b) { return b == 0; }));

    GameInfo back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.m_iDifficulty, 3);
    EXPECT_EQ(back.m_iSelectedNoble, 4);
    EXPECT_EQ(back.m_bAutosaveOn, 1);
    // The odd byte is the low byte of the third character; the rest of the
    // name reads as zeros.
    EXPECT_EQ(std::u16string(back.m_Scenario), u"Bru");
    EXPECT_EQ(std::u16string(back.m_PlayerName), u"Player");
}

TEST_F(ShellTest, MissingOrShortPlayerOptionsGiveTheDefaults)
{
    GameInfo info;
    EXPECT_FALSE(info.load());  // missing: the defaults are written
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"gameinfo.dat", bytes));
    EXPECT_EQ(bytes.size(), 568u);

    bytes.resize(300);  // cut in the password field
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"gameinfo.dat", bytes.data(), bytes.size()));
    GameInfo cut;
    cut.m_iDifficulty = 9;
    EXPECT_TRUE(cut.load());
    EXPECT_EQ(cut.m_iDifficulty, 9);  // nothing of the short file was taken
}

// A file cut short keeps the fields after its end; every version is read by
// the version rules.
TEST_F(ShellTest, PlayerOptionsReadAsFarAsTheFileGoes)
{
    GameInfo written;
    std::memcpy(written.m_PlayerName, u"Tester", 7 * sizeof(char16_t));
    written.m_iMusicVolume = 40;
    written.m_iMasterVolume = 60;
    written.m_iGameSpeed = 0;
    written.m_bMipmapOn = 0;
    written.m_fGamma = 1.3f;
    written.m_iSelectedNoble = 3;
    written.m_bAutosaveOn = 0;
    uint8_t field[160] = {};
    std::string file;
    written.Serialize(file, field);
    ASSERT_EQ(file.size(), 568u);
    const auto* pBytes = reinterpret_cast<const uint8_t*>(file.data());

    struct Case
    {
        size_t size;
        bool musicVolume, gameSpeed, mipmap, gamma, noble, autosave;
    } cases[] = {
        {330, false, false, false, false, false, false},   // inside the music volume
        {348, true, false, false, false, false, false},    // inside the game speed
        {366, true, true, true, false, false, false},      // inside the gamma
        {567, true, true, true, true, true, false},        // all but the autosave switch
        {568, true, true, true, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        GameInfo read;   // sentinels that no field of the file holds
        read.m_iMusicVolume = 77;
        read.m_iGameSpeed = 7;
        read.m_bMipmapOn = 9;
        read.m_fGamma = 2.5f;
        read.m_iSelectedNoble = 9;
        read.m_bAutosaveOn = 9;
        uint8_t back[160];
        EXPECT_TRUE(read.Deserialize(pBytes, c.size, back));
        EXPECT_EQ(std::u16string(read.m_PlayerName), u"Tester");
        EXPECT_EQ(read.m_iMusicVolume, c.musicVolume ? 40 : 77);
        EXPECT_EQ(read.m_iGameSpeed, c.gameSpeed ? 0 : 7);
        EXPECT_EQ(read.m_bMipmapOn, c.mipmap ? 0 : 9);
        EXPECT_FLOAT_EQ(read.m_fGamma, c.gamma ? 1.3f : 2.5f);
        EXPECT_EQ(read.m_iSelectedNoble, c.noble ? 3 : 9);
        EXPECT_EQ(read.m_bAutosaveOn, c.autosave ? 0 : 9);
    }

    // A version above 14 reads as 14 does; one below 1 skips two bytes after
    // the network kind and reads on, without falling back to the defaults.
    for (int32_t version : {15, 1000, 0, -3})
    {
        SCOPED_TRACE(version);
        std::vector<uint8_t> bytes(pBytes, pBytes + file.size());
        for (int i = 0; i < 4; ++i)
            bytes[size_t(i)] = uint8_t(uint32_t(version) >> (8 * i));
        GameInfo read;
        read.m_iSelectedNoble = 9;
        uint8_t back[160];
        EXPECT_TRUE(read.Deserialize(bytes.data(), bytes.size(), back));
        EXPECT_EQ(read.m_iVersion, version);
        EXPECT_EQ(std::u16string(read.m_PlayerName), u"Tester");
        if (version > 14)
        {
            EXPECT_EQ(read.m_iSelectedNoble, 3);
            EXPECT_FLOAT_EQ(read.m_fGamma, 1.3f);
        }
        else
        {
            EXPECT_EQ(read.m_iSelectedNoble, 9) << "a version below 13 holds no noble index";
        }
    }
}

TEST_F(ShellTest, PlayerOptionBooleansReachScriptsAsOneAndZero)
{
    gGameInfo = GameInfo();
    gGameInfo.m_bVideoOn = 0;
    EXPECT_EQ(StackAfter("GAMEINFO_SOUNDS_ON getgameinfodata GAMEINFO_VIDEO_ON getgameinfodata "
                         "GAMEINFO_MIPMAP_ON getgameinfodata"),
              "1 0 1");
    EXPECT_EQ(StackAfter("MESSAGETYPE_VASSAL GAMEINFO_MESSAGEDISPLAY_ON getgameinfodata"), "1");
}

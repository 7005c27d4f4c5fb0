// Movies on the null device with the manual clock: a movie plays paced by its
// frame rate and ends, a mouse-button release skips it while keys do not,
// damaged and missing files are refused and the game goes on, movies are
// centred, and the picture is kept in power-of-two tiles where it must be.
// The sound track is decoded as the pictures come and queued on a voice of
// OpenAL Soft's null output (it plays in time but makes no sound).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "FrameFixture.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "render/gfx_dx8rad3d.h"
#include "shell/GameOperatorTable.h"
#include "shell/WinMain.h"
#include "shell/GameInfo.h"

namespace {

class MovieTest : public FrameTest
{
protected:
    static void SetUpTestSuite()
    {
        // Before the first movie player opens the sound output.
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    void SetUp() override
    {
        FrameTest::SetUp();
        const std::filesystem::path binks = m_Folder / "install" / "binks";
        std::filesystem::create_directories(binks);
        // The test card (fixtures/binks/make.sh: 320 x 240, 30 pictures at 10
        // a second, 3 s of sound) under the title movie's name.
        std::filesystem::copy_file(std::filesystem::path(GAME_FIXTURES_DIR) / "binks" / "testcard.bik",
                                   binks / "title.bik");
        cFileSystem::InvalidateCache();
        ASSERT_TRUE(Player().Init());
        m_pRec->Clear();
    }
    void TearDown() override
    {
        gGameInfo.m_bSoundsOn = 1;
        Player().Stop();
        FrameTest::TearDown();
    }
    static cBinkPlayer& Player() { return GetBinkPlayer(); }
};

TEST_F(MovieTest, AMoviePlaysPacedByItsFrameRateAndEnds)
{
    EXPECT_EQ(Player().m_uScreenWidth, 640u);
    const DWORD start = timeGetTime();
    ASSERT_TRUE(Player().Play("binks\\title.bik", -1, -1, true));
    const DWORD elapsed = timeGetTime() - start;
    // 30 frames at 10 a second: the first is shown at once, the last is due
    // 2.8 s later; the loop waited for each.
    EXPECT_GE(elapsed, 2800u);
    EXPECT_LE(elapsed, 2900u);
    EXPECT_EQ(Player().m_iFramesShown, 28);
    EXPECT_EQ(m_pRec->presents, 2u + 28u);  // two black frames first
    EXPECT_FALSE(Player().m_bPlaying);
    EXPECT_EQ(Player().m_pMovie, nullptr);
    // Centred on the 640 x 480 screen.
    EXPECT_EQ(Player().m_iX, 160);
    EXPECT_EQ(Player().m_iY, 120);
    // Every shown frame is one screen quad of the movie's texture.
    EXPECT_EQ(m_pRec->Count("DrawPrimitiveUP"), 28u);
    EXPECT_EQ(m_pRec->draws.back().fvf, DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1));
    EXPECT_TRUE(Player().Stop());  // twice is harmless
}

TEST_F(MovieTest, AClickSkipsTheMovieAndAKeyDoesNot)
{
    PostMessage(m_hWnd, WM_KEYDOWN, 'A', 0);
    PostMessage(m_hWnd, WM_KEYUP, 'A', 0);
    ASSERT_TRUE(Player().Play("binks\\title.bik", -1, -1, true));
    EXPECT_EQ(Player().m_iFramesShown, 28);

    for (UINT button : {UINT(WM_LBUTTONUP), UINT(WM_RBUTTONUP)}) {
        m_pRec->Clear();
        const DWORD start = timeGetTime();
        PostMessage(m_hWnd, button, 0, 0);
        ASSERT_TRUE(Player().Play("binks\\title.bik", 100, 50, true));
        EXPECT_EQ(Player().m_iFramesShown, 0) << button;
        EXPECT_FALSE(Player().m_bPlaying);
        EXPECT_EQ(m_pRec->presents, 2u);
        EXPECT_LT(timeGetTime() - start, 100u);
        EXPECT_EQ(Player().m_iX, 100);
    }
}

TEST_F(MovieTest, DamagedAndMissingFilesAreRefusedAndTheGameGoesOn)
{
    const std::filesystem::path binks = m_Folder / "install" / "binks";
    std::ofstream(binks / "broken.bik", std::ios::binary) << "RIFF\x10\0\0\0AVI garbage that is no movie";
    std::vector<char> half(40000);
    std::ifstream(binks / "title.bik", std::ios::binary).read(half.data(), std::streamsize(half.size()));
    std::ofstream(binks / "cut.bik", std::ios::binary).write(half.data(), std::streamsize(half.size()));
    cFileSystem::InvalidateCache();
    EXPECT_FALSE(Player().Play("binks\\broken.bik", -1, -1, true));
    EXPECT_FALSE(Player().Play("binks\\none.bik", -1, -1, true));
    EXPECT_FALSE(Player().Play(nullptr, -1, -1, true));
    EXPECT_FALSE(Player().m_bPlaying);
    EXPECT_EQ(m_pRec->presents, 0u);
    // A file cut short plays what it holds and ends.
    EXPECT_TRUE(Player().Play("binks\\cut.bik", -1, -1, true));
    EXPECT_FALSE(Player().m_bPlaying);
    // The game's movie still plays afterwards.
    EXPECT_TRUE(Player().Play("binks\\title.bik", -1, -1, false));
    EXPECT_TRUE(Player().m_bPlaying);
}

TEST_F(MovieTest, PicturesUsePowerOfTwoTilesWithoutTheCapability)
{
    struct Case {
        uint32_t n, next;
    };
    const Case cases[] = {{0, 0}, {2, 2}, {3, 4}, {240, 256}, {320, 512}, {513, 1024}, {5000, 1024}};
    for (const Case& c : cases)
        EXPECT_EQ(MovieNextPowerOfTwo(c.n), c.next) << c.n;
    // 320 x 240: one tile texture of 512 x 256 (the null device has no
    // non-power-of-two capability).
    ASSERT_TRUE(Player().Play("binks\\title.bik", -1, -1, false));
    const cMovieImage& image = *Player().m_pImage;
    EXPECT_TRUE(image.tiled);
    ASSERT_EQ(image.textures.size(), 1u);
    D3DSURFACE_DESC desc{};
    image.textures[0]->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 256u);
    // The first frame is in the texture; the margin stays black.
    D3DLOCKED_RECT locked;
    ASSERT_EQ(image.textures[0]->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint32_t* row = static_cast<const uint32_t*>(locked.pBits);
    EXPECT_NE(row[10] & 0xFFFFFF, 0u);
    EXPECT_EQ(row[400], 0u);
    image.textures[0]->UnlockRect(0);
}

// The title movie's track: 3 s of mono at 22050 Hz in MPEG audio layer II.
TEST_F(MovieTest, TheSoundTrackIsDecodedWithThePicturesAndQueued)
{
    ASSERT_TRUE(Player().Play("binks\\title.bik", -1, -1, false));
    BINKSOUNDCOUNTS counts{};
    ASSERT_TRUE(BinkGetSoundCounts(Player().m_pMovie, &counts));
    EXPECT_EQ(counts.Rate, 22050u);
    EXPECT_EQ(counts.Channels, 1u);
    EXPECT_EQ(counts.Output, 1u) << "OpenAL's null output";
    EXPECT_EQ(counts.Volume, 32768);
    // The sound comes with the pictures, 0.3 s ahead: after the first frame
    // about 0.4 s of it is decoded, after the first 11 about 1.4 s.
    EXPECT_GT(counts.Decoded, uint64_t(22050 * 0.3));
    EXPECT_LT(counts.Decoded, uint64_t(22050 * 0.6));
    for (int i = 0; i < 10; ++i) {
        BinkDoFrame(Player().m_pMovie);
        BinkNextFrame(Player().m_pMovie);
    }
    BinkGetSoundCounts(Player().m_pMovie, &counts);
    EXPECT_GT(counts.Decoded, uint64_t(22050 * 1.3));
    EXPECT_LT(counts.Decoded, uint64_t(22050 * 1.6));
    EXPECT_EQ(counts.Queued, counts.Decoded);

    // Played through, the whole track (3 s) was decoded and queued.
    ASSERT_TRUE(Player().Play("binks\\title.bik", -1, -1, true));
    EXPECT_EQ(Player().m_iFramesShown, 28);
    EXPECT_GT(Player().m_LastSound.Decoded, uint64_t(22050 * 2.95));
    EXPECT_LT(Player().m_LastSound.Decoded, uint64_t(22050 * 3.2));
    EXPECT_EQ(Player().m_LastSound.Queued, Player().m_LastSound.Decoded);
    EXPECT_LE(Player().m_LastSound.Played, Player().m_LastSound.Queued);

    // With the player's sounds off the movie plays muted; a movie without a
    // track has no counts.
    gGameInfo.m_bSoundsOn = 0;
    ASSERT_TRUE(Player().Play("binks\\title.bik", -1, -1, false));
    ASSERT_TRUE(BinkGetSoundCounts(Player().m_pMovie, &counts));
    EXPECT_EQ(counts.Volume, 0);
    BinkDoFrame(Player().m_pMovie);
    BinkGetSoundCounts(Player().m_pMovie, &counts);
    EXPECT_GT(counts.Decoded, 0u);
}

TEST_F(MovieTest, AMovieWithoutASoundTrackPlaysSilently)
{
    const std::filesystem::path binks = m_Folder / "install" / "scenarios" / "binks";
    std::filesystem::create_directories(binks);
    std::filesystem::copy_file(std::filesystem::path(GAME_BINARY_DIR) / "stage" / "scenarios" / "binks" /
                                   "FieldLesson1.bik",
                               binks / "FieldLesson1.bik");
    cFileSystem::InvalidateCache();
    ASSERT_TRUE(Player().Play("scenarios\\binks\\FieldLesson1.bik", -1, -1, false));
    BINKSOUNDCOUNTS counts{};
    EXPECT_FALSE(BinkGetSoundCounts(Player().m_pMovie, &counts));
    Player().RunUntilDone();
    EXPECT_EQ(Player().m_iFramesShown, 28);
    EXPECT_EQ(Player().m_LastSound.Decoded, 0u);
}

// play_bink plays only without the no-movie debug flags, and with force or
// the player's video option; a bad operand plays nothing.
TEST_F(MovieTest, PlayBinkAsksTheVideoOptionUnlessForced)
{
    GSInterpreter interp(GetGameOperatorTable(), GetGameConstantTable(), 0, 0, GS_NAME_CAPACITY);
    interp.m_ErrorOutputHook = [](const char16_t*) { return 1; };
    struct Case {
        const char16_t* script;
        uint8_t video;
        uint32_t gameFlags;
        bool plays;
    };
    const Case cases[] = {
        {u"\"binks\\\\title.bik\" -1 -1 0 0 play_bink", 1, 0, true},
        {u"\"binks\\\\title.bik\" -1 -1 0 0 play_bink", 0, 0, false},
        {u"\"binks\\\\title.bik\" -1 -1 0 1 play_bink", 0, 0, true},
        {u"\"binks\\\\title.bik\" -1 -1 0 1.0 play_bink", 0, 0, true},
        {u"\"binks\\\\title.bik\" -1 -1 0 1 play_bink", 1, 0x400000, true},
        {u"\"binks\\\\title.bik\" -1 -1 0 1 play_bink", 1, 0x800000, false},
        {u"\"binks\\\\title.bik\" -1 -1 0 1 play_bink", 1, 0x1000000, false},
        {u"\"binks\\\\title.bik\" -1 /y 0 1 play_bink", 1, 0, false},
        {u"7 -1 -1 0 1 play_bink", 1, 0, false},
    };
    for (const Case& c : cases) {
        Player().Stop();
        gGameInfo.m_bVideoOn = c.video;
        gGame.m_uFlags = c.gameFlags;
        interp.ExecuteString(c.script);
        interp.ExecuteString(u"clear");
        EXPECT_EQ(Player().m_bPlaying, c.plays) << U16ToUtf8(c.script) << " video " << int(c.video);
        if (c.plays) {
            EXPECT_EQ(Player().m_iX, 160);  // -1 -1 centres it
            EXPECT_FALSE(Player().m_bWaiting);
        }
    }
    gGameInfo.m_bVideoOn = 1;
    gGame.m_uFlags = 0;

    // However many operands are bad, error 14 is reported once; an empty
    // stack is reported by the pops alone.
    static std::vector<std::u16string> s_Errors;
    interp.m_ErrorOutputHook = [](const char16_t* text) {
        s_Errors.emplace_back(text);
        return 1;
    };
    const std::pair<const char16_t*, size_t> errorCases[] = {
        {u"/a /b /c /d /e play_bink", 1},
        {u"\"binks\\\\title.bik\" /x /y 0 1 play_bink", 1},
        {u"7 -1 -1 0 1 play_bink", 1},
    };
    for (const auto& [script, count] : errorCases) {
        s_Errors.clear();
        Player().Stop();
        interp.ExecuteString(script);
        interp.ExecuteString(u"clear");
        EXPECT_FALSE(Player().m_bPlaying) << U16ToUtf8(script);
        ASSERT_EQ(s_Errors.size(), count) << U16ToUtf8(script);
        EXPECT_NE(s_Errors[0].find(u"Invalid Operand Type"), std::u16string::npos) << U16ToUtf8(s_Errors[0]);
    }
    s_Errors.clear();
    interp.ExecuteString(u"clear play_bink");
    EXPECT_FALSE(s_Errors.empty());
    for (const std::u16string& e : s_Errors)
        EXPECT_EQ(e.find(u"Invalid Operand Type"), std::u16string::npos) << U16ToUtf8(e);
}

// The main window procedure while a movie plays (not waited for): button
// presses are ignored, not handed to the game; a release of either button
// stops the movie; afterwards presses reach the game again.
TEST_F(MovieTest, TheMainWindowIgnoresPressesAndAReleaseStopsTheMovie)
{
    for (UINT release : {UINT(WM_LBUTTONUP), UINT(WM_RBUTTONUP)}) {
        ASSERT_TRUE(Player().Play("binks\\title.bik", -1, -1, false));
        gGame.m_Mouse = cMouseState();
        EXPECT_EQ(MainWndProc(m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10)), 0);
        EXPECT_EQ(MainWndProc(m_hWnd, WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10)), 0);
        EXPECT_EQ(gGame.m_Mouse.m_bLeftDown, 0) << "the press did not reach the game";
        MainWndProc(m_hWnd, WM_KEYDOWN, 'A', 0);
        EXPECT_TRUE(Player().m_bPlaying) << "keys do not skip";
        EXPECT_EQ(MainWndProc(m_hWnd, release, 0, MAKELPARAM(10, 10)), 0);
        EXPECT_FALSE(Player().m_bPlaying) << release;
        EXPECT_EQ(Player().m_pMovie, nullptr);
    }
}

}  // namespace

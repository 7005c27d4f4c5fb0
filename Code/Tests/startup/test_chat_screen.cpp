// The chat lines as a user sees them: on the kingdom map Vael a line typed at
// the command prompt (Shift+Enter, the text, Enter) appears over the map,
// scrolls up and fades after five seconds, and the chat log then shows it.
// The log is opened with chatlog_open, which the interface's chat button will
// call; until that button exists the test's copy of the installation binds it
// to F11 in "kingdom.gs". Screens are compared with their reference pictures
// (GAME_UPDATE_FIXTURES=1 writes them anew).
#include <cstdio>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"

namespace
{
using namespace startup_run;

// Where the chat lines are drawn (design points): from the top of the chat
// area (243, 380) a line height up and a few lines down.
constexpr int kChatLeft = 243, kChatTop = 360, kChatWidth = 500, kChatHeight = 50;

// The command prompt's bar (design points).
constexpr int kPromptLeft = 150, kPromptTop = 520, kPromptWidth = 500, kPromptHeight = 32;

// A part of the client area at full size: the chat area unless told.
bool GrabChatArea(gl_screen::Image* shot, int left = kChatLeft, int top = kChatTop, int width = kChatWidth,
                  int height = kChatHeight)
{
    const std::string bmp =
        (fs::path(GAME_BINARY_DIR) / "startup_runs" / ("chat_" + std::to_string(getpid()) + ".bmp")).string();
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                             std::to_string(32 + left) + "+" + std::to_string(32 + top);
    // (A part of one colour, such as the black below the map's view, stays
    // 24-bit: ImageMagick would otherwise write it with a palette.)
    return RunShell("import -window root -crop " + crop + " png:- | convert png:- +repage -type TrueColor bmp3:" + bmp +
                    " 2>/dev/null") == 0 &&
           gl_screen::ReadBmp(bmp, shot);
}

// The text drawn over the map: pixels near white that were not so before.
struct ChatText
{
    int pixels = 0;
    int top = -1;   // the topmost row holding such a pixel
};

// The pixels of the chat area that show near white without any chat line,
// and their neighbours two pixels round: the knights standing on the map move
// their lances and horses there in their idle poses. Shots over two seconds.
std::vector<bool> RestlessWhite(const gl_screen::Image& before)
{
    std::vector<bool> restless(size_t(before.width) * size_t(before.height), false);
    gl_screen::Image shot;
    for (int i = 0; i < 20; ++i)
    {
        if (!GrabChatArea(&shot) || shot.rgb.size() != before.rgb.size())
            continue;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
            {
                const uint8_t* p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
                if (p[0] > 200 && p[1] > 200 && p[2] > 200)
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx)
                            if (x + dx >= 0 && y + dy >= 0 && x + dx < shot.width && y + dy < shot.height)
                                restless[size_t(y + dy) * shot.width + size_t(x + dx)] = true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return restless;
}

ChatText FindChatText(const gl_screen::Image& shot, const gl_screen::Image& before, const std::vector<bool>& restless)
{
    ChatText text;
    if (shot.rgb.size() != before.rgb.size())
        return text;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const size_t i = (size_t(y) * shot.width + x) * 3;
            const uint8_t* p = &shot.rgb[i];
            const uint8_t* q = &before.rgb[i];
            // The line is drawn in the text colour of the user's house colour
            // (1, orange), which the ripe fields around it are not.
            const bool bLine = std::abs(int(p[0]) - 0xf0) <= 30 && std::abs(int(p[1]) - 0x87) <= 30 && p[2] <= 30 &&
                               !(size_t(y) * shot.width + x < restless.size() && restless[size_t(y) * shot.width + x]);
            const bool bChanged = std::abs(int(p[0]) - int(q[0])) + std::abs(int(p[1]) - int(q[1])) +
                                      std::abs(int(p[2]) - int(q[2])) > 90;
            if (bLine && bChanged)
            {
                ++text.pixels;
                if (text.top < 0)
                    text.top = y;
            }
        }
    return text;
}

TEST(ChatScreen, APromptLineShowsOverTheMapScrollsAwayAndStaysInTheLog)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path install = StageCopyWithF11("install_chat", "chatlog_open");
    const fs::path user = FreshFolder("user_chat");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(install, user, {"GAME_D3D=gl"}, {"/inawindow"});

    gl_screen::Image shot;
    ASSERT_NO_FATAL_FAILURE(EnterVaelFromMenu(game, &shot));
    gl_screen::Image before, barBefore, bar;
    ASSERT_TRUE(GrabChatArea(&before));
    const std::vector<bool> restless = RestlessWhite(before);
    ASSERT_TRUE(GrabChatArea(&barBefore, kPromptLeft, kPromptTop, kPromptWidth, kPromptHeight));

    // Shift+Enter opens the prompt: Shift is held until the bar is up (a
    // loaded machine reads the keys late); the text and Enter post it.
    ASSERT_EQ(RunShell(MoveTo(400, 200) + "keydown shift sleep 0.2 key Return"), 0);
    const bool bPrompt = test_time::WaitUntil(
        [&] {
            return GrabChatArea(&bar, kPromptLeft, kPromptTop, kPromptWidth, kPromptHeight) &&
                   gl_screen::DifferingPixels(bar, barBefore) > kPromptWidth * kPromptHeight / 2;
        },
        30, std::chrono::milliseconds(100));
    ASSERT_EQ(RunShell("xdotool keyup shift"), 0);
    ASSERT_TRUE(bPrompt) << "the command prompt did not open";
    // (xdotool's type takes the rest of its line as text: Enter comes apart.)
    ASSERT_EQ(RunShell("xdotool type --delay 30 'Hello from the prompt'"), 0);
    ASSERT_EQ(RunShell("xdotool sleep 0.3 key Return"), 0);

    gl_screen::Image area;
    ChatText first;
    ASSERT_TRUE(test_time::WaitUntil(
        [&] {
            first = GrabChatArea(&area) ? FindChatText(area, before, restless) : ChatText{};
            return first.pixels > 40;
        },
        30, std::chrono::milliseconds(50)))
        << "no chat line over the map";
    // The houses' armies march and their messages come at the machine's pace,
    // and the fields of each new game lie where its draws put them: the shot
    // is compared as a picture with much moving in it (the line itself was
    // found above).
    ASSERT_TRUE(GrabClientArea(&shot));
    gl_screen::ExpectLikeReference(shot, "startup_chat_line.bmp", 10);

    // It stays about five seconds, then scrolls up while it fades, and goes.
    // The scroll and fade take well under a second: a loaded machine whose shots
    // come further apart than that cannot see the scroll, only the line going.
    int highest = first.top;
    ChatText now = first;
    auto lastSeen = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration gone{};
    ASSERT_TRUE(test_time::WaitUntil(
        [&] {
            now = GrabChatArea(&area) ? FindChatText(area, before, restless) : ChatText{-1, -1};
            const auto shotTime = std::chrono::steady_clock::now();
            if (now.pixels > 0 && now.top >= 0)
            {
                highest = std::min(highest, now.top);
                lastSeen = shotTime;
            }
            gone = shotTime - lastSeen;
            return now.pixels == 0;
        },
        60, std::chrono::milliseconds(20)))
        << "the line stays";
    if (gone < std::chrono::milliseconds(250))
        EXPECT_LT(highest, first.top) << "the line left without scrolling up";
    else if (highest >= first.top)
        std::printf("the shots came %lld ms apart as the line went: its scroll was not seen\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(gone).count()));

    // The chat log shows the line with its time stamp; F11 again closes it.
    ASSERT_EQ(RunShell("xdotool key F11"), 0);
    const bool bLog = WaitForScreen(game, "startup_chat_log.bmp", &shot);
    gl_screen::ExpectLikeReference(shot, "startup_chat_log.bmp");
    ASSERT_TRUE(bLog);
    const gl_screen::Image log = shot;
    ASSERT_EQ(RunShell("xdotool key F11"), 0);
    ASSERT_TRUE(WaitForNewScreen(game, log, &shot)) << "the log stays open";
    gl_screen::ExpectLikeReference(shot, "startup_chat_log_closed.bmp");

    // Esc returns to the setup, Back to the main menu; Quit ends the game.
    QuitFromKingdomMap(game);
}
}  // namespace

// The script debugger window on a virtual display as a developer meets it: a
// stepping script stops in it, it shows the source with the current token,
// the operand, dictionary and call stacks, real mouse clicks (xdotool) step
// into the script, a typed line becomes the command, and Close lets the
// script run on. The window is compared with its reference picture
// (GAME_UPDATE_FIXTURES=1 writes it anew). Without a display or xdotool the
// test skips. A second test draws the window headless and checks where the
// controls paint.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "DebuggerFixture.h"
#include "GlScreen.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/ScriptDebugger.h"
#include "core/ScriptDebuggerWindow.h"
#include "core/TextUtil.h"
#include "platform/win/WinControl.h"
#include "platform/win/WinPaint.h"
#include "shell/util_Game.h"

namespace fs = std::filesystem;

namespace
{
// The script, as the source list reads it from "step.gs".
const char16_t kScript[] = u"% the tithe of a parcel's rent\n{ 40 2 add\n  5 mul } exec\n";

int RunShell(const std::string& command) { return std::system(command.c_str()); }

struct Stop
{
    std::vector<std::u16string> operands, calls, dictionaries;
    std::u16string sourceFile;
    int32_t sourceLine = 0;
    int32_t tokenStart = 0, tokenEnd = 0;
};

class DebuggerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = fs::temp_directory_path() / ("debugger_screen_" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        std::ofstream(m_Folder / "step.gs") << U16ToUtf8(kScript);
        cFileSystem::SetInstallFolder(m_Folder.string());
        cFileSystem::SetUserFolder(m_Folder.string());
        cFileSystem::InvalidateCache();
        platform::win::ResetForTests();
        if (!GetBaseGame()->GetInterpreter())
            GetBaseGame()->CreateInterpreter();
        m_pInterp = GetBaseGame()->GetInterpreter();
        m_pInterp->ExecuteString(u"clear");
        SetScriptDebuggerOutput(nullptr);
        s_Stops.clear();
        s_Commands.clear();
    }
    void TearDown() override
    {
        m_pInterp->ExecuteString(u"clear");
        EndDebugging(m_pInterp);
        platform::win::SetHeadless(true);
        fs::remove_all(m_Folder);
    }
    // Runs the script stepping from its first token; each stop opens the window.
    void RunStepping()
    {
        m_pInterp->m_BreakpointHook = [](const char16_t* file, int32_t line, int32_t column) {
            SetScriptDebuggerLocation(file, line, column);
            ShowScriptDebugger(HINSTANCE(), HWND());
            const char16_t* command = GetScriptDebuggerCommand();
            s_Commands.push_back(command ? command : u"");
        };
        m_pInterp->SetDebugMode(true);
        m_pInterp->SetStepMode(true);
        m_pInterp->ResetStepDepth();
        m_pInterp->RunFile(u"step.gs");
    }
    static Stop Record()
    {
        const sScriptDebugger& d = ScriptDebugger();
        return Stop{d.operands.m_Lines, d.calls.m_Lines, d.dictionaries.m_Lines, d.source.m_FileName,
                    d.source.m_iSelection, d.source.m_iTokenStart, d.source.m_iTokenEnd};
    }

    fs::path m_Folder;
    GSInterpreter* m_pInterp = nullptr;
    static inline std::vector<Stop> s_Stops;
    static inline std::vector<std::u16string> s_Commands;
};

// Mouse and keyboard through the X server, aimed at the window at (0, 0).
std::string ClickAt(int id)
{
    const POINT p = ScriptDebuggerControlCentre(id);
    return "xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.2 click 1";
}

int32_t s_iOpenedBefore = 0;
// The stop shot inside the procedure; then the typed line; then Close.
constexpr int kShotStop = 5;
const std::string kShotBmp = std::string(GAME_BINARY_DIR) + "/debugger_shot.bmp";
gl_screen::Image s_Shot;
bool s_bShot = false;

std::string Shoot()
{
    return "import -window root -crop 958x712+0+0 png:- | convert png:- +repage -scale 240x178! bmp3:" + kShotBmp +
           " 2>/dev/null";
}

// Each opening: wait until the window shows, then act on it. The window
// takes the input of a step only after the hook returned, so each step waits
// some idle calls (10 ms each) before the next.
void DriveOnScreen(HWND)
{
    static int s_Opening = 0, s_Phase = 0, s_Idle = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Openings counted from 1 in this test.
    const int opening = ScriptDebugger().openCount - s_iOpenedBefore;
    if (opening != s_Opening)
        s_Opening = opening, s_Phase = 0, s_Idle = 0;
    if (++s_Idle < 30)
        return;
    s_Idle = 0;
    const int phase = s_Phase++;
    if (opening == kShotStop)
    {
        // Inside the procedure with 40 on the stack: open the operand in the
        // data view with a double click, look "add" up, shoot the window, step on.
        const POINT line = ScriptDebuggerControlCentre(kDebugIdOperandStack);
        if (phase == 0)
            RunShell("xdotool mousemove " + std::to_string(line.x) + " 208 sleep 0.2 click --repeat 2 --delay 80 1");
        else if (phase == 1)
            RunShell(ClickAt(kDebugIdLookupKey) + " type add");
        else if (phase == 2)
            s_bShot = RunShell(Shoot()) == 0 && gl_screen::ReadBmp(kShotBmp, &s_Shot);
        else if (phase == 3)
            RunShell(ClickAt(kDebugIdStepInto));
    }
    else if (phase > 0)
        return;  // the step's clicks are on their way
    else if (opening == kShotStop + 1)
    {
        RunShell(ClickAt(kDebugIdCommandLine) + " type '7 6 mul'");
        RunShell("xdotool key Return");
    }
    else if (opening >= kShotStop + 2)
        RunShell(ClickAt(kDebugIdClose));
    else
        RunShell(ClickAt(kDebugIdStepInto));
}

TEST_F(DebuggerWindowTest, StepsThroughAScriptOnScreenWithRealInput)
{
    gl_screen::Display display;
    if (const std::string skip = gl_screen::OpenInputDisplay(display, "1024x768x24"); !skip.empty())
        GTEST_SKIP() << skip;
    platform::win::SetHeadless(false);
    platform::win::ResetForTests();
    SetScriptDebuggerIdleHook([](HWND window) {
        // The stop as the window shows it, once per opening.
        if (ScriptDebugger().openCount != int32_t(s_Stops.size()) + s_iOpenedBefore)
            s_Stops.push_back(Record());
        DriveOnScreen(window);
    });
    s_iOpenedBefore = ScriptDebugger().openCount;
    RunStepping();
    platform::win::ResetForTests();
    display.Stop();

    // Five steps into, the typed line, then Close: seven stops. The fifth is
    // inside the procedure with 40 on the stack.
    ASSERT_EQ(ScriptDebugger().openCount - s_iOpenedBefore, kShotStop + 2);
    ASSERT_EQ(s_Commands.size(), size_t(kShotStop + 2));
    EXPECT_EQ(s_Commands[kShotStop], u"7 6 mul");
    EXPECT_EQ(s_Commands[kShotStop + 1], u"");
    EXPECT_FALSE(m_pInterp->StepMode());  // Close let the script run on
    int32_t result = 0;
    ASSERT_TRUE(m_pInterp->PopInteger(result));
    EXPECT_EQ(result, 210);
    ASSERT_EQ(s_Stops.size(), size_t(kShotStop + 2));
    EXPECT_EQ(s_Stops[0].sourceFile, u"step.gs");
    const Stop& inside = s_Stops[kShotStop - 1];
    EXPECT_EQ(inside.operands, std::vector<std::u16string>{u"40"});
    ASSERT_GE(inside.calls.size(), 3u);
    EXPECT_EQ(inside.calls[1].substr(0, 20), u"2. step.gs, Line 2,C");
    // The look-up key typed there went to the history, and the double click
    // showed the operand in the data view.
    ASSERT_FALSE(ScriptDebugger().quickWatch.m_History.empty());
    EXPECT_EQ(ScriptDebugger().quickWatch.m_History.front(), u"add");
    EXPECT_EQ(ScriptDebugger().dataView.m_Source, DebugOperandListBox::kOperandIndex);
    for (const Stop& stop : s_Stops)
    {
        ASSERT_FALSE(stop.dictionaries.empty());
        EXPECT_EQ(stop.dictionaries.front(), u"systemdict");
        ASSERT_FALSE(stop.calls.empty());
        EXPECT_EQ(stop.calls.front(), u"-- top (most-recently-called) of call stack --");
    }
    ASSERT_TRUE(s_bShot);
    gl_screen::ExpectLikeReference(s_Shot, "debugger_window.bmp");
}

// Headless: the window draws into its canvas; the selected operand line is
// in the highlight colour, the rest of a list white, the face grey.
TEST_F(DebuggerWindowTest, HeadlessWindowPaintsItsControls)
{
    platform::win::SetHeadless(true);
    m_pInterp->ExecuteString(u"7 8");
    static std::vector<uint32_t> s_Pixels;
    static int s_Width = 0, s_Height = 0;
    static int s_Calls = 0;
    s_Calls = 0;
    SetScriptDebuggerIdleHook([](HWND window) {
        if (s_Calls++ == 0)
        {
            // Select the top operand with a click, then read the canvas.
            const POINT p = ScriptDebuggerControlCentre(kDebugIdOperandStack);
            PostMessage(window, WM_LBUTTONDOWN, 0, MAKELPARAM(p.x, 200 + 3));
            return;
        }
        platform::win::ReadWindowCanvas(window, &s_Pixels, &s_Width, &s_Height);
        PostMessage(window, WM_COMMAND, kDebugIdClose, 0);
    });
    ShowScriptDebugger(HINSTANCE(), HWND());
    ASSERT_EQ(s_Width, kDebuggerWidth);
    ASSERT_EQ(s_Height, kDebuggerHeight);
    auto at = [](int x, int y) { return s_Pixels[size_t(y) * size_t(s_Width) + size_t(x)]; };
    EXPECT_EQ(ScriptDebugger().operands.m_iSelection, 0);
    EXPECT_EQ(at(940, 205), 0x005499u);  // the selected line's band
    EXPECT_EQ(at(940, 230), 0xFFFFFFu);  // the list below it
    EXPECT_EQ(at(478, 300), 0xD4D0C8u);  // the window face between the columns
    // The operand's text is drawn in light colour on the band.
    int light = 0;
    for (int x = 486; x < 520; ++x)
        for (int y = 202; y < 216; ++y)
            light += (at(x, y) & 0xFF) > 0xC0;
    EXPECT_GT(light, 3);
    m_pInterp->ExecuteString(u"clear");
}

// Headless, keys and clicks as the win layer delivers them: TAB moves the
// typing to the look-up key, each key evaluates it, BACKSPACE takes one
// character back, the drop-down offers the history (most recent first) and a
// click on an entry looks it up again; ESC closes the window and lets the
// script run on.
TEST_F(DebuggerWindowTest, TheLookUpKeyTakesTypingAndTheHistoryDropDown)
{
    platform::win::SetHeadless(true);
    static std::vector<std::u16string> s_Results;
    static int s_Calls = 0;
    s_Calls = 0;
    s_Results.clear();
    // The key edit starts with the last key: none, and no history.
    ScriptDebugger().quickWatch.m_Key.clear();
    ScriptDebugger().quickWatch.m_History.clear();
    m_pInterp->SetStepMode(true);
    SetScriptDebuggerIdleHook([](HWND window) {
        const sScriptDebugger& d = ScriptDebugger();
        auto result = [&] { return d.lookupResult.m_Lines.empty() ? u"" : d.lookupResult.m_Lines[0]; };
        auto type = [&](const char16_t* text) {
            for (const char16_t* c = text; *c; ++c)
                PostMessage(window, WM_CHAR, WPARAM(*c), 0);
        };
        const POINT combo = ScriptDebuggerControlCentre(kDebugIdLookupKey);
        switch (s_Calls++)
        {
        case 0: type(u"\tadd"); break;
        case 1: s_Results.push_back(result()); type(u"\b\b\bzz"); break;
        case 2:
            s_Results.push_back(result());
            // The drop button at the right end, then the second entry.
            PostMessage(window, WM_LBUTTONDOWN, 0, MAKELPARAM(470, combo.y));
            PostMessage(window, WM_LBUTTONDOWN, 0, MAKELPARAM(40, 490 + 2 + 15 + 7));
            break;
        case 3: s_Results.push_back(d.quickWatch.m_Key); type(u"\x1b"); break;
        default: break;
        }
    });
    ShowScriptDebugger(HINSTANCE(), HWND());
    ASSERT_EQ(s_Results.size(), 3u);
    EXPECT_NE(s_Results[0], u"not found") << "add is an operator";
    EXPECT_NE(s_Results[0], u"");
    EXPECT_EQ(s_Results[1], u"not found");
    // The history after typing: "zz", "z", "a" ... most recent first; the
    // second entry is "z".
    EXPECT_EQ(s_Results[2], u"z");
    const std::deque<std::u16string> history{u"z", u"zz", u"a", u"ad", u"add"};
    EXPECT_EQ(ScriptDebugger().quickWatch.m_History, history);
    EXPECT_FALSE(m_pInterp->StepMode()) << "ESC is the close request";
}

}  // namespace

// The win layer in headless mode: windows and their procedure, the message
// queue, input injection, accelerators, key state, message boxes, timers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"

namespace {

// Each test injects input or posts messages into the emulated queue, pumps it, and compares what
// arrived at a real window procedure. TestProc notes each message in the global list gSeen, and
// the WinTest fixture creates the window, empties that list and offers a Pump modelled on a game
// loop. Injected input waits in the queue until it is pumped, while key state changes at once, and
// several tests rest on that difference. Layer state is global, so it is reset before and after
// each test of the fixture.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    POINT cursor;  // GetCursorPos while the message was handled
};
// Global because a window procedure is a plain function with no access to the fixture. Tests that
// count or index messages rely on it being emptied first.
std::vector<Seen> gSeen;
bool gPostQuitOnDestroy = true;

// Notes the message before acting on it, so one that arrives nested, such as WM_DESTROY during the
// default handling of WM_CLOSE, is listed after the one that caused it. The exit code 7 is what
// the quit test looks for.
LRESULT TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    gSeen.push_back({msg, wParam, lParam, cursor});
    if (msg == WM_DESTROY && gPostQuitOnDestroy)
        PostQuitMessage(7);
    // Answering TRUE here ends the handling, so DefWindowProc doesn't get to choose a cursor.
    if (msg == WM_SETCURSOR)
        return TRUE;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class WinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::win::SetHeadless(true);
        platform::win::ResetForTests();
        gSeen.clear();
        WNDCLASS wc{CS_HREDRAW | CS_VREDRAW, TestProc, 0, 0, nullptr, nullptr, LoadCursor(nullptr, IDC_ARROW),
                    nullptr, nullptr, "TestClass"};
        ASSERT_NE(RegisterClass(&wc), 0);
        hwnd_ = CreateWindowEx(WS_EX_APPWINDOW, "TestClass", "Test", 0x06CA0000, 32, 32, 320, 200, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_TRUE(hwnd_);
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        // Creating and showing the window may send messages of their own; dropping them lets the
        // tests index gSeen from 0.
        gSeen.clear();
    }
    void TearDown() override { platform::win::ResetForTests(); }

    // Pumps as the game's loop does: accelerators first, then translate and dispatch.
    void Pump(HACCEL accel = nullptr)
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // PeekMessage returns true for WM_QUIT as for other messages, so the loop has to pick
            // it out itself. It goes on until the queue is empty and does not stop at the quit.
            if (msg.message == WM_QUIT) {
                quit_ = true;
                quitCode_ = int(msg.wParam);
                continue;
            }
            // A key that became a command must not be translated or dispatched as well, or the
            // procedure would get both the command and the key.
            if (accel && TranslateAccelerator(hwnd_, accel, &msg))
                continue;
            // Has to come before the dispatch: the WM_CHAR it posts goes into the queue and is
            // fetched by a later round of this same loop.
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    // Leaves out WM_SETCURSOR, so once mouse messages are involved its indices differ from those
    // of gSeen.
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> out;
        for (const Seen& s : gSeen)
            if (s.message != WM_SETCURSOR)
                out.push_back(s.message);
        return out;
    }

    HWND hwnd_;
    bool quit_ = false;
    // -1 can't be mistaken for the exit codes the tests post.
    int quitCode_ = -1;
};

TEST_F(WinTest, WindowHasExactClientSizeAndThirtyTwoBitHandle)
{
    static_assert(sizeof(HWND) == 4);
    RECT r;
    ASSERT_TRUE(GetClientRect(hwnd_, &r));
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 200);
    // The start-up's resize to "2 x width - client width" keeps the client size.
    SetWindowPos(hwnd_, nullptr, 0, 0, 2 * 320 - r.right, 2 * 200 - r.bottom,
                 SWP_NOSENDCHANGING | SWP_NOACTIVATE | SWP_NOMOVE);
    // The client area is as large as the window here, so the formula gives 640 - 320 = 320 by 400
    // - 200 = 200 and nothing changes.
    GetClientRect(hwnd_, &r);
    EXPECT_EQ(r.right, 320);
    SetWindowPos(hwnd_, HWND_NOTOPMOST, 10, 10, 640, 480, SWP_SHOWWINDOW);
    GetClientRect(hwnd_, &r);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    ASSERT_FALSE(gSeen.empty());
    // Nothing is pumped in this test, so WM_SIZE must have been sent straight to the procedure
    // during SetWindowPos. Its lParam holds the client width in the low word and the height in the
    // high word.
    EXPECT_EQ(gSeen.back().message, WM_SIZE);
    EXPECT_EQ(gSeen.back().lParam, MAKELPARAM(640, 480));
}

TEST_F(WinTest, InjectedInputReachesTheProcedureInOrderWithWindowsParameters)
{
    using namespace platform::win;
    InjectMouseMove(10, 20);
    InjectMouseButton(VK_LBUTTON, true, 11, 21);
    InjectMouseButton(VK_LBUTTON, false, 12, 22);
    InjectWheel(-WHEEL_DELTA, 12, 22);
    InjectKey(VK_SHIFT, true);
    InjectKey('A', true);
    InjectChar(u'A');
    InjectKey('A', false);
    InjectKey(VK_SHIFT, false);
    Pump();
    // There is one WM_CHAR only, the injected one: the key 'A' by itself yields no character
    // through TranslateMessage.
    std::vector<UINT> expected{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_KEYDOWN,
                               WM_KEYDOWN,   WM_CHAR,        WM_KEYUP,     WM_KEYUP};
    ASSERT_EQ(Messages(), expected);
    // Filtered the same way as Messages(), so the indices below match the positions in expected.
    std::vector<Seen> seen;
    for (const Seen& s : gSeen)
        if (s.message != WM_SETCURSOR)
            seen.push_back(s);
    // wParam tells which buttons are down after the event: the left one on the press, none on the
    // release.
    EXPECT_EQ(seen[1].wParam, MK_LBUTTON);
    EXPECT_EQ(GET_X_LPARAM(seen[1].lParam), 11);
    EXPECT_EQ(GET_Y_LPARAM(seen[1].lParam), 21);
    EXPECT_EQ(seen[2].wParam, 0u);
    // The wheel distance is a signed number in the high word of wParam; the macro restores the
    // minus sign.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[3].wParam), -WHEEL_DELTA);
    EXPECT_EQ(seen[5].wParam, WPARAM('A'));
    EXPECT_EQ(seen[5].wParam, WPARAM('A'));
    EXPECT_EQ(seen[5].lParam & 0xFFFF, 1);           // repeat count
    EXPECT_EQ(seen[5].lParam & (1 << 30), 0);        // was up before
    // Bit 31 marks a release. The cast comes before the shift because bit 31 of a plain int is its
    // sign bit.
    EXPECT_NE(seen[7].lParam & (LPARAM(1) << 31), 0);  // release
    EXPECT_EQ(seen[6].wParam, WPARAM(u'A'));
    // Each mouse message is announced with WM_SETCURSOR first.
    ASSERT_GE(gSeen.size(), 2u);
    // Uses the unfiltered list, where the announcement stands before the move itself. The high
    // word of lParam names the mouse message it is for.
    EXPECT_EQ(gSeen[0].message, WM_SETCURSOR);
    EXPECT_EQ(HIWORD(gSeen[0].lParam), WM_MOUSEMOVE);
}

TEST_F(WinTest, AltTurnsKeysIntoSystemKeys)
{
    using namespace platform::win;
    InjectKey(VK_MENU, true);
    InjectKey(VK_F4, true);
    InjectKey(VK_F4, false);
    InjectKey(VK_MENU, false);
    // F10 is a system key even without Alt, which has been released by now.
    InjectKey(VK_F10, true);
    Pump();
    // The list holds no WM_CLOSE: Alt+F4 reaches the procedure as keys and does not close the
    // window.
    std::vector<UINT> expected{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYUP, WM_SYSKEYDOWN};
    EXPECT_EQ(Messages(), expected);
    EXPECT_NE(gSeen[1].lParam & (1 << 29), 0);  // Alt held
}

TEST_F(WinTest, TranslateMessagePostsControlCharacters)
{
    struct Case {
        int vk;
        bool control;
        char16_t ch;  // 0: no WM_CHAR
    };
    // Ctrl+C gives 3 as C is the third letter. The plain 'C' gives nothing, since typed text
    // arrives through InjectChar instead.
    const Case cases[] = {{VK_RETURN, false, 13}, {VK_BACK, false, 8}, {VK_ESCAPE, false, 27}, {VK_TAB, false, 9},
                          {'C', true, 3},         {'C', false, 0},     {VK_LEFT, false, 0}};
    for (const Case& c : cases) {
        gSeen.clear();
        if (c.control)
            platform::win::InjectKey(VK_CONTROL, true);
        platform::win::InjectKey(c.vk, true);
        // Pumped while the keys are still down, so that Ctrl counts when the key is translated.
        Pump();
        if (c.control)
            platform::win::InjectKey(VK_CONTROL, false);
        platform::win::InjectKey(c.vk, false);
        Pump();
        std::vector<char16_t> chars;
        for (const Seen& s : gSeen)
            if (s.message == WM_CHAR)
                chars.push_back(char16_t(s.wParam));
        SCOPED_TRACE(c.vk);
        // Comparing whole lists also proves that the character comes once and that neither the
        // releases nor Ctrl add another.
        EXPECT_EQ(chars, c.ch ? std::vector<char16_t>{c.ch} : std::vector<char16_t>{});
    }
}

TEST_F(WinTest, AcceleratorsBecomeCommandsAndTakeTheMessage)
{
    // An entry without FVIRTKEY matches a character, not a key, so 'p' needs a WM_CHAR. The
    // modifiers must fit exactly.
    const ACCEL table[] = {{FVIRTKEY, VK_F9, 40001}, {FVIRTKEY | FCONTROL, 'S', 40002}, {0, 'p', 40003}};
    HACCEL accel = CreateAcceleratorTable(table, 3);
    ASSERT_TRUE(accel);
    using namespace platform::win;
    InjectKey(VK_F9, true);         // 40001
    InjectKey('S', true);           // no Ctrl: an ordinary key
    InjectKey(VK_CONTROL, true);
    InjectKey('S', true);           // 40002
    InjectKey(VK_F9, true);         // Ctrl does not match the plain entry
    InjectKey(VK_CONTROL, false);
    InjectChar(u'p');               // 40003
    // All keys are injected before the first is pumped, and Ctrl is up again by now. The two 'S'
    // presses can only be told apart by the key state that belonged to each message.
    Pump(accel);
    std::vector<WPARAM> commands;
    int keyDowns = 0;
    for (const Seen& s : gSeen) {
        if (s.message == WM_COMMAND) {
            commands.push_back(s.wParam);
            EXPECT_EQ(s.lParam, 0);
        }
        keyDowns += s.message == WM_KEYDOWN;
    }
    // The 1 in the high word marks a command from an accelerator; a menu would send 0 there.
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(40001, 1), MAKEWPARAM(40002, 1), MAKEWPARAM(40003, 1)}));
    EXPECT_EQ(keyDowns, 3);  // 'S', Ctrl, Ctrl+F9 reach the procedure
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
    EXPECT_FALSE(DestroyAcceleratorTable(accel));
}

TEST_F(WinTest, AsyncKeyStateFollowsInjectedKeysAndButtons)
{
    using namespace platform::win;
    InjectKey(VK_LSHIFT, true);
    // Nothing is pumped in this test: the state changes on injection. The left key also counts as
    // the general VK_SHIFT, but not as the right one.
    EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_LSHIFT) & 0x8000);
    EXPECT_FALSE(GetAsyncKeyState(VK_RSHIFT) & 0x8000);
    InjectKey(VK_LSHIFT, false);
    EXPECT_FALSE(GetAsyncKeyState(VK_SHIFT) & 0x8000);

    InjectKey('Z', true);
    InjectKey('Z', false);
    EXPECT_EQ(GetAsyncKeyState('Z'), 1);  // pressed since the last call, up now
    // Reading the state clears the low bit, so the same press is reported once.
    EXPECT_EQ(GetAsyncKeyState('Z'), 0);

    InjectMouseButton(VK_RBUTTON, true, 5, 5);
    EXPECT_TRUE(GetAsyncKeyState(VK_RBUTTON) & 0x8000);
    // A raw button message has to update the key state and the cursor too, just as
    // InjectMouseButton does.
    InjectMessage(nullptr, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(GetAsyncKeyState(VK_RBUTTON) & 0x8000);
    POINT p;
    GetCursorPos(&p);
    // GetCursorPos answers in screen coordinates and the window was created at 32, 32, so the
    // point is converted before it is compared.
    ScreenToClient(hwnd_, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
}

// A busy game pumps a click and the motion after it together: while the
// click is handled the cursor is still where the click was.
TEST_F(WinTest, TheCursorWhileAMouseMessageIsHandledIsWhereThatMessageWas)
{
    using namespace platform::win;
    InjectMouseButton(VK_LBUTTON, true, 11, 21);
    InjectMouseButton(VK_LBUTTON, false, 11, 21);
    InjectMouseMove(300, 150);
    Pump();
    std::vector<POINT> at;
    for (const Seen& s : gSeen)
        if (s.message != WM_SETCURSOR) {
            POINT p = s.cursor;
            ScreenToClient(hwnd_, &p);
            at.push_back(p);
        }
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0].x, 11);
    // The move to 300, 150 was already injected when this click was handled, so the position must
    // come from the message and not from the latest input.
    EXPECT_EQ(at[0].y, 21);
    EXPECT_EQ(at[1].x, 11);
    EXPECT_EQ(at[2].x, 300);
    EXPECT_EQ(at[2].y, 150);
    POINT now;
    GetCursorPos(&now);
    ScreenToClient(hwnd_, &now);
    // With the queue empty, the cursor is where the last message left it.
    EXPECT_EQ(now.x, 300);
}

TEST_F(WinTest, QueueFilteringPostingSendingAndQuit)
{
    PostMessage(hwnd_, WM_USER + 1, 1, 2);
    PostMessage(hwnd_, WM_USER + 2, 3, 4);
    MSG msg;
    // Peeking without removing leaves the message; a filter picks a later one.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // With both limits equal the filter lets a single message number through, so the second
    // message is taken while the first stays queued.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

    // TRUE is the return value of TestProc itself, handed back through SendMessage.
    EXPECT_EQ(SendMessage(hwnd_, WM_SETCURSOR, 0, HTCLIENT), TRUE);
    ASSERT_EQ(gSeen.size(), 1u);  // sent straight to the procedure

    // WM_CLOSE through DefWindowProc destroys the window; the procedure posts
    // the quit, which comes after every other queued message.
    PostMessage(hwnd_, WM_CLOSE, 0, 0);
    // One call runs the whole chain: WM_CLOSE, default handling, the nested WM_DESTROY,
    // PostQuitMessage(7), and the WM_QUIT that Pump picks out.
    Pump();
    EXPECT_TRUE(quit_);
    EXPECT_EQ(quitCode_, 7);
    EXPECT_FALSE(IsWindow(hwnd_));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(PostMessage(hwnd_, WM_USER, 0, 0));  // stale handle
}

TEST_F(WinTest, GetMessageReturnsZeroForQuit)
{
    PostMessage(hwnd_, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER);
    // The return value 0 ends a usual message loop, yet msg is still filled in, with the exit code
    // in wParam.
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WinTest, HeadlessMessageBoxesAnswerWithTheDefaultButtonOrTheTestAnswer)
{
    using platform::win::LastMessageBox;
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {{MB_OK | MB_ICONERROR, IDOK},
                          {MB_YESNO, IDYES},
                          {MB_YESNO | MB_DEFBUTTON2, IDNO},
                          {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
                          {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY}};  // no third button: the first
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << c.type;
    // From here on the set answer takes the place of the default button, which would be IDOK for
    // this box.
    platform::win::SetMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxW(hwnd_, u"Fehler \u00e4", u"Titel", MB_OKCANCEL | MB_TOPMOST), IDCANCEL);
    // The text is kept as UTF-8 whichever call was used: U+00E4 becomes the two bytes C3 A4.
    EXPECT_EQ(LastMessageBox().text, "Fehler \xc3\xa4");
    EXPECT_EQ(LastMessageBox().caption, "Titel");
    EXPECT_EQ(LastMessageBox().type, MB_OKCANCEL | MB_TOPMOST);
    // Five boxes from the table and this one.
    EXPECT_EQ(LastMessageBox().count, 6);
}

TEST_F(WinTest, ShowCursorKeepsTheShowCount)
{
    // The game's "hide" loop: ShowCursor(FALSE) until the count is below 0.
    int count;
    // The count starts at 0 and ShowCursor returns it after the change, so the loop ends with its
    // first call.
    while ((count = ShowCursor(FALSE)) >= 0) {
    }
    EXPECT_EQ(count, -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(platform::win::CursorShowCount(), 0);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    EXPECT_TRUE(arrow);
    // SetCursor returns the cursor it replaces. The arrow was in place before, and a second
    // LoadCursor yields the same handle for it.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(SetCursor(arrow), nullptr);
}

TEST_F(WinTest, ManualClockDrivesAllTimersAndSleep)
{
    platform::win::SetManualClock(true);
    DWORD t0 = GetTickCount();
    LARGE_INTEGER c0, c1, f;
    QueryPerformanceCounter(&c0);
    // With the manual clock on, this moves the clock by exactly 500 ms, which is why the checks
    // below can ask for equality.
    Sleep(500);
    EXPECT_EQ(GetTickCount() - t0, 500u);
    EXPECT_EQ(timeGetTime() - t0, 500u);
    QueryPerformanceCounter(&c1);
    QueryPerformanceFrequency(&f);
    // Multiplied by 1000 before the division, as dividing first would cut the half second to 0.
    EXPECT_EQ((c1.QuadPart - c0.QuadPart) * 1000 / f.QuadPart, 500);
    platform::win::SetManualClock(false);
    DWORD real = GetTickCount();
    Sleep(20);
    // On the real clock a sleep may last longer than asked, so only the lower limit is checked.
    EXPECT_GE(GetTickCount() - real, 20u);
}

}  // namespace

TEST_F(WinTest, TimersPostOneTimerMessageEachTimeTheirPeriodHasPassed)
{
    platform::win::SetManualClock(true);
    // Pumps, collects the ids of the timer messages and empties the list, so each call reports
    // only what came since the one before.
    auto timers = [this] {
        Pump();
        std::vector<WPARAM> ids;
        for (const Seen& s : gSeen)
            if (s.message == WM_TIMER)
                ids.push_back(s.wParam);
        gSeen.clear();
        return ids;
    };
    EXPECT_EQ(SetTimer(hwnd_, 7, 100, nullptr), UINT_PTR(7));
    EXPECT_EQ(SetTimer(hwnd_, 9, 300, nullptr), UINT_PTR(9));
    platform::win::AdvanceClock(99);
    EXPECT_TRUE(timers().empty());
    platform::win::AdvanceClock(1);
    EXPECT_EQ(timers(), (std::vector<WPARAM>{7}));
    EXPECT_TRUE(timers().empty());   // one message per period, no catching up
    platform::win::AdvanceClock(250);
    // The clock stands at 350. Timer 7 has passed 200 and 300 but reports once, and timer 9 has
    // reached its first 300.
    EXPECT_EQ(timers(), (std::vector<WPARAM>{7, 9}));
    EXPECT_TRUE(KillTimer(hwnd_, 7));
    EXPECT_FALSE(KillTimer(hwnd_, 7));
    EXPECT_EQ(SetTimer(hwnd_, 9, 50, nullptr), UINT_PTR(9));   // the same id again: a new period
    platform::win::AdvanceClock(60);
    // Set again at 350 with a period of 50, the timer is due at 400 and the clock is at 410. With
    // its old period it would have stayed silent until 600.
    EXPECT_EQ(timers(), (std::vector<WPARAM>{9}));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));   // outside the filter
    EXPECT_EQ(SetTimer(HWND(0x12345u), 1, 10, nullptr), UINT_PTR(0));           // no such window
    platform::win::SetManualClock(false);
}

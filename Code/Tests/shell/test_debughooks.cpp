// The game's script debugger hooks, driven headless: the Retry answer of the
// "Script Error!" box, a breakpoint, the script function opendebugwindow and a
// box that asks to debug open the debugger window; a typed line runs when the
// window closes and the window opens again unless the line opened it itself;
// a typed quit ends the game; the script runner's interpreter has no hooks.
#include "ShellFixture.h"

#include "core/ScriptDebugger.h"
#include "shell/GameOperatorTable.h"

namespace {

// What the idle hook does at each opening of the window, in order; past the
// list it closes the window.
std::vector<std::vector<std::pair<UINT, LPARAM>>> g_Openings;
size_t g_Opening = 0;
std::vector<std::u16string> g_Messages;  // the first call stack line at each opening

void Drive(HWND window)
{
    const size_t opening = g_Opening++;
    const sScriptDebugger& d = ScriptDebugger();
    g_Messages.push_back(d.calls.m_Lines.empty() ? u"" : d.calls.m_Lines.front());
    if (opening >= g_Openings.size())
    {
        PostMessage(window, WM_COMMAND, WPARAM(kDebugIdClose), 0);
        return;
    }
    for (const auto& [msg, lParam] : g_Openings[opening])
        PostMessage(window, msg, msg == WM_COMMAND ? WPARAM(lParam) : 0, msg == WM_COMMAND ? 0 : lParam);
}

std::pair<UINT, LPARAM> Typed(const char16_t* pLine) { return {kDebuggerCommandText, LPARAM(pLine)}; }

class DebugHooksTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_Openings.clear();
        g_Opening = 0;
        g_Messages.clear();
        SetScriptDebuggerIdleHook(Drive);
        SetScriptDebuggerOutput(nullptr);
        InstallDebuggerHooks(Interp());
        Interp()->SetCaretBreakpoint(true);
        m_iOpenedBefore = ScriptDebugger().openCount;
    }
    void TearDown() override
    {
        SetScriptDebuggerIdleHook(nullptr);
        platform::win::SetMessageBoxAnswer(0);
        ShellTest::TearDown();
    }
    int32_t Openings() const { return ScriptDebugger().openCount - m_iOpenedBefore; }
    static bool CloseQueued()
    {
        MSG msg;
        bool bFound = false;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            bFound = bFound || msg.message == WM_CLOSE;
        return bFound;
    }

    int32_t m_iOpenedBefore = 0;
};

TEST_F(DebugHooksTest, RetryingAScriptErrorOpensTheDebuggerAndRunsTheTypedLines)
{
    // The first opening runs a line and opens again; the second closes.
    static const char16_t kLine[] = u"5 6 add\r";
    g_Openings = {{Typed(kLine)}};
    platform::win::SetMessageBoxAnswer(IDRETRY);
    Interp()->SetDebugMode(true);
    ASSERT_TRUE(Run("\"a\" 1 add"));
    EXPECT_EQ(platform::win::LastMessageBox().caption, "Script Error!");
    EXPECT_EQ(Openings(), 2);
    ASSERT_EQ(g_Messages.size(), 2u);
    // The window leads with the error as the box showed it: the offending
    // object and the error text (no file or position for a typed line).
    EXPECT_EQ(U16ToUtf8(g_Messages[0]), platform::win::LastMessageBox().text);
    EXPECT_EQ(g_Messages[0], u"add : Invalid Operand Type");
    ASSERT_GE(Interp()->OperandCount(), 1);
    EXPECT_EQ(U16ToUtf8(Interp()->ObjectToText(Interp()->OperandAt(0), false)), "11");
    // The hooks are the game's again once the window closed.
    EXPECT_TRUE(Interp()->m_BreakpointHook && Interp()->m_RetryHook);

    // Ignore: no window, and debug mode goes off.
    platform::win::SetMessageBoxAnswer(IDIGNORE);
    Interp()->SetDebugMode(true);
    ASSERT_TRUE(Run("\"a\" 1 add"));
    EXPECT_EQ(Openings(), 2);
    EXPECT_FALSE(Interp()->DebugMode());
}

TEST_F(DebugHooksTest, ABreakpointStopsInTheWindowAndALineThatStopsAgainDoesNotReopenIt)
{
    // The typed line stops at a breakpoint of its own: that stop's window
    // counts, so the first loop does not open a third one.
    static const char16_t kLine[] = u"{ 4 ^ 5 add } exec\r";
    g_Openings = {{Typed(kLine)}};
    Interp()->SetDebugMode(true);
    Interp()->SetCurrentSourceFile(u"stop.gs");
    ASSERT_TRUE(Run("{ 1 ^ 2 add } exec"));
    EXPECT_EQ(Openings(), 2);
    ASSERT_EQ(g_Messages.size(), 2u);
    EXPECT_EQ(g_Messages[0], u"-- top (most-recently-called) of call stack --") << "a breakpoint has no message";
    EXPECT_EQ(ScriptDebugger().source.m_FileName, u"stop.gs");
    // The typed line ran at the stop, between the 1 and the 2.
    EXPECT_EQ(Stack(), "1 11");
    Interp()->SetCurrentSourceFile(u"");
    Interp()->SetDebugMode(false);
}

TEST_F(DebugHooksTest, OpenDebugWindowAndABoxThatAsksToDebugOpenTheWindow)
{
    ASSERT_TRUE(Run("opendebugwindow"));
    EXPECT_EQ(Openings(), 1);

    platform::win::SetMessageBoxAnswer(IDRETRY);
    gGame.MessageBox(u"asked", u" Error", MB_ABORTRETRYIGNORE, false);
    EXPECT_EQ(Openings(), 1) << "a box that does not ask to debug";
    gGame.MessageBox(u"asked", u" Error", MB_ABORTRETRYIGNORE, true);
    EXPECT_EQ(Openings(), 2);
    platform::win::SetMessageBoxAnswer(IDIGNORE);
    gGame.MessageBox(u"asked", u" Error", MB_ABORTRETRYIGNORE, true);
    EXPECT_EQ(Openings(), 2);
}

TEST_F(DebugHooksTest, ATypedQuitEndsTheGameInsteadOfReopening)
{
    static const char16_t kLine[] = u"quit\r";
    g_Openings = {{Typed(kLine)}};
    CloseQueued();
    ASSERT_TRUE(Run("opendebugwindow"));
    EXPECT_EQ(Openings(), 1);
    EXPECT_TRUE(CloseQueued()) << "exitGame posts WM_CLOSE";
    EXPECT_EQ(Interp()->ErrorCode(), 0) << "the quit code is taken";
}

TEST(ScriptRunnerTest, TheRunnersInterpreterHasNoHooks)
{
    const std::unique_ptr<GSInterpreter> pInterp = CreateGameInterpreter();
    EXPECT_FALSE(pInterp->m_BreakpointHook);
    EXPECT_FALSE(pInterp->m_RetryHook);
    EXPECT_FALSE(pInterp->m_AbortHook);
}

}  // namespace

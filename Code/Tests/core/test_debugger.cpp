// The script debugger window driven by synthetic input: it stops a stepping
// script, shows its operand, dictionary and call stacks, steps into and closes,
// returns a typed command line, looks keys up with a bounded history, and
// refuses a breakpoint without a selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebuggerFixture.h"
#include "core/GSInterpreter.h"
#include "core/ScriptDebugger.h"
#include "platform/win/WinControl.h"
#include "shell/util_Game.h"

namespace {

// What the idle hook does at each opening of the window, in order.
std::vector<std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>>> g_Script;
size_t g_Opening = 0;
std::vector<std::vector<std::u16string>> g_OperandViews;

void Drive(HWND window)
{
    const size_t opening = g_Opening++;
    sScriptDebugger& d = ScriptDebugger();
    g_OperandViews.push_back(d.operands.m_Lines);
    const auto& messages = opening < g_Script.size() ? g_Script[opening] : g_Script.back();
    for (const auto& [msg, args] : messages)
        PostMessage(window, msg, args.first, args.second);
}

class DebuggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::win::SetHeadless(true);
        platform::win::ResetForTests();
        if (!GetBaseGame()->GetInterpreter())
            GetBaseGame()->CreateInterpreter();
        m_pInterp = GetBaseGame()->GetInterpreter();
        ASSERT_NE(m_pInterp, nullptr);
        g_Script.clear();
        g_Opening = 0;
        g_OperandViews.clear();
        m_pInterp->ExecuteString(u"clear");
        SetScriptDebuggerIdleHook(Drive);
        SetScriptDebuggerOutput(nullptr);
    }
    void TearDown() override
    {
        EndDebugging(m_pInterp);
    }
    static std::pair<UINT, std::pair<WPARAM, LPARAM>> Button(int32_t id) { return {WM_COMMAND, {WPARAM(id), 0}}; }

    GSInterpreter* m_pInterp = nullptr;
};

TEST_F(DebuggerTest, ShowsTheStacksAndStepsThroughAScript)
{
    // Step into twice, then close: the script runs on freely.
    g_Script = {{Button(kDebugIdStepInto)}, {Button(kDebugIdStepInto)}, {Button(kDebugIdClose)}};
    m_pInterp->m_BreakpointHook = [](const char16_t* file, int32_t line, int32_t column) {
        SetScriptDebuggerLocation(file, line, column);
        ShowScriptDebugger(HINSTANCE(), HWND());
    };
    const int32_t openedBefore = ScriptDebugger().openCount;
    m_pInterp->SetDebugMode(true);
    m_pInterp->SetCurrentSourceFile(u"x.gs");
    m_pInterp->SetStepMode(true);
    m_pInterp->ResetStepDepth();
    ASSERT_TRUE(m_pInterp->ExecuteString(u"{ 40 2 add 5 mul } exec"));
    EXPECT_EQ(ScriptDebugger().openCount - openedBefore, 3);
    EXPECT_FALSE(m_pInterp->StepMode());
    EXPECT_EQ(m_pInterp->StepDepth(), GS_CALL_STACK_SIZE);
    int32_t result = 0;
    ASSERT_TRUE(m_pInterp->PopInteger(result));
    EXPECT_EQ(result, 210);
    ASSERT_EQ(g_OperandViews.size(), 3u);
    // Each stop shows the operands as they were then, the top first: the
    // procedure being built, then the empty stack, then the procedure.
    ASSERT_FALSE(g_OperandViews[0].empty());
    EXPECT_EQ(g_OperandViews[0].front(), u"mul");
    EXPECT_EQ(g_OperandViews[0][4], u"40");
    EXPECT_TRUE(g_OperandViews[1].empty());
    ASSERT_EQ(g_OperandViews[2].size(), 1u);
    EXPECT_EQ(g_OperandViews[2][0], u"{ ... }");

    // The dictionary stack starts with systemdict; the call stack with its header.
    const sScriptDebugger& d = ScriptDebugger();
    ASSERT_FALSE(d.dictionaries.m_Lines.empty());
    EXPECT_EQ(d.dictionaries.m_Lines.front(), u"systemdict");
    ASSERT_FALSE(d.calls.m_Lines.empty());
    EXPECT_EQ(d.calls.m_Lines.front(), u"-- top (most-recently-called) of call stack --");
}

TEST_F(DebuggerTest, ATypedLineBecomesTheCommandAndTheMessageLeadsTheCallStack)
{
    m_pInterp->ExecuteString(u"7 8");
    static const char16_t kTyped[] = u"1 2 add\x01\r";
    g_Script = {{{kDebuggerSelect, {WPARAM(kDebugIdOperandStack), 0}},
                 {WM_COMMAND, {WPARAM(kDebugIdOperandStack) | kDebugListDoubleClick << 16, 0}},
                 {kDebuggerCommandText, {0, LPARAM(u"not yet")}},
                 {kDebuggerCommandText, {0, LPARAM(kTyped)}}}};
    SetScriptDebuggerOutput(u"Script error: stopped here");
    m_pInterp->SetStepMode(true);
    EXPECT_EQ(ShowScriptDebugger(HINSTANCE(), HWND()), 1);
    ASSERT_NE(GetScriptDebuggerCommand(), nullptr);
    EXPECT_EQ(std::u16string(GetScriptDebuggerCommand()), u"1 2 add");
    EXPECT_TRUE(m_pInterp->StepMode());  // a typed line keeps the step mode
    const sScriptDebugger& d = ScriptDebugger();
    EXPECT_EQ(d.calls.m_Lines.at(0), u"Script error: stopped here");
    EXPECT_EQ(d.calls.m_Lines.at(1), u"-- top (most-recently-called) of call stack --");
    // The operands from the top down; the double click showed the top one.
    ASSERT_GE(d.operands.m_Lines.size(), 2u);
    EXPECT_EQ(d.operands.m_Lines[0], u"8");
    EXPECT_EQ(d.operands.m_Lines[1], u"7");
    ASSERT_EQ(d.dataView.m_Lines.size(), 1u);
    EXPECT_EQ(d.dataView.m_Lines[0], u"8");
    m_pInterp->ExecuteString(u"clear");

    // The next opening clears the pending command; closing gives none.
    g_Script = {{Button(kDebugIdClose)}};
    ShowScriptDebugger(HINSTANCE(), HWND());
    EXPECT_EQ(GetScriptDebuggerCommand(), nullptr);
}

TEST_F(DebuggerTest, QuickWatchLooksUpKeysWithABoundedHistory)
{
    sScriptDebugger& d = ScriptDebugger();
    d.quickWatch.m_History.clear();
    ASSERT_TRUE(m_pInterp->ExecuteString(u"10 dict begin /watched 42 def"));
    struct Case {
        const char16_t* key;
        const char16_t* shown;
    };
    const Case cases[] = {{u"watched", u"42"}, {u"nosuchname", u"not found"}, {u"watched", u"42"}};
    for (const Case& c : cases) {
        d.quickWatch.SetKey(c.key, DebugQuickWatch::kKeyLength);
        d.quickWatch.Evaluate();
        ASSERT_EQ(d.lookupResult.m_Lines.size(), 1u) << std::string(c.key, c.key + 3);
        EXPECT_EQ(d.lookupResult.m_Lines[0], c.shown);
    }
    m_pInterp->ExecuteString(u"end");
    ASSERT_EQ(d.quickWatch.m_History.size(), 2u);  // the same key twice keeps one entry
    EXPECT_EQ(d.quickWatch.m_History.front(), u"watched");
    for (int i = 0; i < 40; ++i) {
        const std::u16string key = u"k" + std::u16string(1, char16_t(u'A' + i));
        d.quickWatch.SetKey(key.c_str(), DebugQuickWatch::kKeyLength);
        d.quickWatch.Evaluate();
    }
    EXPECT_EQ(d.quickWatch.m_History.size(), DebugQuickWatch::kHistory);
    EXPECT_EQ(d.quickWatch.m_History.front(), u"k" + std::u16string(1, char16_t(u'A' + 39)));
    // An empty key shows nothing.
    d.quickWatch.SetKey(u"", DebugQuickWatch::kKeyLength);
    d.quickWatch.Evaluate();
    EXPECT_TRUE(d.lookupResult.m_Lines.empty());
}

TEST_F(DebuggerTest, ABreakpointNeedsASelectionInTheDataView)
{
    ScriptDebugger().dataView.setItem(DebugOperandListBox::kNothing);
    const int before = platform::win::LastMessageBox().count;
    g_Script = {{Button(kDebugIdBreakpoint), Button(kDebugIdClose)}};
    ShowScriptDebugger(HINSTANCE(), HWND());
    EXPECT_EQ(platform::win::LastMessageBox().count, before + 1);
    EXPECT_EQ(platform::win::LastMessageBox().text, "No code selected; select an executable operand in the data view.");
}

}  // namespace

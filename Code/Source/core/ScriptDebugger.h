// The script debugger window: a modal window of the win layer in which a
// developer inspects the game's interpreter when a breakpoint or a step stops
// it. Its lists (source, script output, operand, dictionary and call stacks,
// the data view and the quick-watch result) are objects that live for the
// whole program, so that selections survive between openings; the window
// attaches them when it opens and detaches them when it closes. From the
// window the developer steps into, over or out, toggles breakpoint marks,
// or types a line of script that the caller executes after the window closed.
//
// The window is driven by messages: WM_COMMAND with the control ids below
// (BN_CLICKED for buttons, LBN_DBLCLK for a double click on a list's selected
// line), kDebuggerSelect to select a list line, kDebuggerCommandText for text
// typed into the command line, kDebuggerQuickWatchKey for the look-up key.
// The controls on the window, their drawing and the mouse and keyboard input
// that becomes these messages are in ScriptDebuggerWindow.h.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/GSObject.h"
#include "core/cCappedStringList.h"
#include "platform/win/WinApi.h"

class GSInterpreter;

enum : int32_t
{
    kDebugIdLookupKey = 1011,
    kDebugIdSource = 1013,
    kDebugIdOutput = 1014,
    kDebugIdCallStack = 1015,
    kDebugIdCommandLine = 1016,
    kDebugIdDataView = 1017,
    kDebugIdLookupResult = 1018,
    kDebugIdOperandStack = 1020,
    kDebugIdStepInto = 1021,
    kDebugIdStepOver = 1022,
    kDebugIdBreakpoint = 1023,
    kDebugIdDictStack = 1024,
    kDebugIdStepOut = 1025,
    kDebugIdClose = 1026,
};
// wParam: the list's control id, lParam: the line (-1 none).
constexpr UINT kDebuggerSelect = WM_USER + 0x148;
// lParam: the typed text (const char16_t*, copied at once).
constexpr UINT kDebuggerCommandText = WM_USER + 0x149;
// lParam: the key text (const char16_t*), as typed into the look-up edit field.
constexpr UINT kDebuggerQuickWatchKey = WM_USER + 0x14A;
constexpr WPARAM kDebugListDoubleClick = 2;  // LBN_DBLCLK in WM_COMMAND's high word

class DebugListBox
{
public:
    DebugListBox(int32_t controlId, int32_t visibleLines) : m_iControlId(controlId), m_iVisibleLines(visibleLines) {}
    virtual ~DebugListBox() = default;
    virtual void SetSelection(int32_t line) { m_iSelection = line; }
    virtual void Fill() = 0;
    virtual void SaveView() {}
    void Attach(HWND window)
    {
        m_hWindow = window;
        Fill();
    }

    int32_t m_iControlId;
    HWND m_hWindow = nullptr;
    int32_t m_iTopIndex = -1;
    int32_t m_iSelection = -1;
    int32_t m_iVisibleLines;
    // What the control shows: its lines with their item data.
    std::vector<std::u16string> m_Lines;
    std::vector<GSObject> m_ItemObjects;
    std::vector<int32_t> m_ItemLevels;

protected:
    void Begin();
    void AddLine(std::u16string text, const GSObject& object = GSObject(), int32_t level = -1);
    // Keeps the selection within the lines and in view.
    void Finish();
};

class DebugOperandListBox : public DebugListBox
{
public:
    enum Sources { kNothing = 0, kOperandIndex = 1, kObject = 2, kText = 3 };
    using DebugListBox::DebugListBox;
    void Fill() override;
    void setItem(Sources kind);
    void setItem(Sources kind, int32_t operandIndex);
    void setItem(Sources kind, const GSObject& object);
    void setItem(Sources kind, const char16_t* text);

    Sources m_Source = kNothing;
    int32_t m_iOperandIndex = -1;
    GSObject m_Object;
    std::u16string m_Text;  // at most 64 characters

private:
    void Show(Sources kind, bool same);
};

class DebugScriptOutputListBox : public DebugListBox
{
public:
    using DebugListBox::DebugListBox;
    void Fill() override;
};
class DebugOpStackListBox : public DebugListBox
{
public:
    using DebugListBox::DebugListBox;
    void Fill() override;
};
class DebugDictStackListBox : public DebugListBox
{
public:
    using DebugListBox::DebugListBox;
    void Fill() override;
};
class DebugCallStackListBox : public DebugListBox
{
public:
    using DebugListBox::DebugListBox;
    void Fill() override;
    std::u16string m_Message;  // at most 512 characters
};
class DebugFileListBox : public DebugListBox
{
public:
    using DebugListBox::DebugListBox;
    void Fill() override;
    std::u16string m_FileName;  // at most 260 characters
    int32_t m_iLine = 0, m_iColumn = 0;
    // The token of the selected line at the column: [start, end) in the line.
    int32_t m_iTokenStart = 0, m_iTokenEnd = 0;
};

class DebugQuickWatch
{
public:
    static constexpr size_t kHistory = 32;
    static constexpr size_t kKeyLength = 64;
    void SetKey(const char16_t* key, size_t maxLength);
    void Evaluate();
    int32_t m_iControlId = kDebugIdLookupKey;
    DebugOperandListBox* m_pResult = nullptr;
    std::u16string m_Key;
    std::deque<std::u16string> m_History;  // most recent first
};

// The lists, the look-up and the output lines of the one debugger.
struct sScriptDebugger
{
    DebugScriptOutputListBox output{kDebugIdOutput, 0};
    DebugFileListBox source{kDebugIdSource, 14};
    DebugOperandListBox lookupResult{kDebugIdLookupResult, 7};
    DebugOperandListBox dataView{kDebugIdDataView, 10};
    DebugOpStackListBox operands{kDebugIdOperandStack, 0};
    DebugDictStackListBox dictionaries{kDebugIdDictStack, 0};
    DebugCallStackListBox calls{kDebugIdCallStack, 0};
    DebugQuickWatch quickWatch;
    cCappedStringList outputLines;  // the last 100 lines of script output
    std::u16string command;         // the pending command, at most 2048 characters
    bool hasCommand = false;
    int32_t openCount = 0;
    const char16_t* pLocationName = nullptr;
    int32_t locationLine = 0, locationColumn = 0;
    sScriptDebugger();
};
sScriptDebugger& ScriptDebugger();

int32_t ShowScriptDebugger(HINSTANCE instance, HWND parent);
void SetScriptDebuggerLocation(const char16_t* pFileName, int32_t line, int32_t column);
void SetScriptDebuggerOutput(const char16_t* pText);
const char16_t* GetScriptDebuggerCommand();
// Tests: called while the window waits for input (it then does not sleep).
void SetScriptDebuggerIdleHook(void (*hook)(HWND window));

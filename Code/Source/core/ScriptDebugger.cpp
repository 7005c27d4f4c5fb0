/*
 * Runs the debugger's modal session and fills its lists from the interpreter, the log lines and
 * the source file. ShowScriptDebugger opens the window, attaches the lists and pumps messages
 * until EndDialog destroys it; DebuggerProc turns the messages into selections, data view items,
 * step settings or a pending command. All of this works on the single object behind
 * ScriptDebugger(), which outlives the window. The location and the message have to be set before
 * the window is shown, because the lists read them while they are attached; the command is read
 * after it has closed.
 */
#include "core/ScriptDebugger.h"

#include <algorithm>
#include <array>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/OsLayer.h"
#include "core/ScriptDebuggerWindow.h"
#include "core/TextUtil.h"
#include "shell/util_Game.h"

namespace
{
constexpr size_t kMessageLength = 512;
constexpr size_t kFileNameLength = 260;
constexpr size_t kCommandLength = 2048;
constexpr size_t kSourcePiece = 500;
constexpr size_t kTextSource = 64;

void (*s_pIdleHook)(HWND) = nullptr;

// Looked up anew at each use and null when there is no game, so callers test the result before
// using it.
GSInterpreter* Interp()
{
    cBaseGame* game = GetBaseGame();
    return game ? game->GetInterpreter() : nullptr;
}

// Returns a copy cut to length UTF-16 units; null gives an empty string.
std::u16string Bounded(const char16_t* text, size_t length)
{
    if (!text)
        return {};
    std::u16string s(text);
    if (s.size() > length)
        s.resize(length);
    return s;
}

// Numbers are equal by value across integer, fixed 8.8 and real.
bool SameObject(const GSObject& a, const GSObject& b)
{
    if (a.IsNumber() && b.IsNumber())
    {
        if (a.Code() == GS_REAL || b.Code() == GS_REAL)
        {
            // One real operand brings both sides to float. A fixed value is stored times 256, so a
            // raw 384 compares as 1.5.
            auto real = [](const GSObject& o) {
                return o.Code() == GS_REAL ? o.AsReal() : o.Code() == GS_FIXED8 ? float(o.AsInt()) / 256.0f
                                                                                : float(o.AsInt());
            };
            return real(a) == real(b);
        }
        // Without a real, both sides are compared exactly in 1/256 units: integer 2 becomes 512
        // and equals a fixed raw 512. The 64-bit type keeps the multiplication by 256 from
        // overflowing.
        auto fixed = [](const GSObject& o) { return o.Code() == GS_FIXED8 ? int64_t(o.AsInt()) : int64_t(o.AsInt()) * 256; };
        return fixed(a) == fixed(b);
    }
    return a == b;
}

// Every list of the window.
std::array<DebugListBox*, 7> AllLists()
{
    sScriptDebugger& d = ScriptDebugger();
    return {&d.output, &d.source, &d.lookupResult, &d.dataView, &d.operands, &d.dictionaries, &d.calls};
}

bool IsContainer(const GSObject& o) { return o.Code() == GS_ARRAY || o.Code() == GS_DICT; }

// Ends the dialog; a close request first lets the script run on freely.
void EndDialog(HWND window, bool closeRequest)
{
    // Only closing turns step mode off. The step buttons and a typed command pass false, so the
    // step settings they leave behind stay in force for the caller.
    if (closeRequest)
        if (GSInterpreter* p = Interp())
        {
            p->SetStepMode(false);
            p->ResetStepDepth();
        }
    // The lists outlive the window, so each gives up its handle before the window is destroyed.
    for (DebugListBox* list : AllLists())
    {
        list->SaveView();
        list->m_hWindow = nullptr;
    }
    DestroyWindow(window);
}

DebugListBox* ListById(int32_t id)
{
    for (DebugListBox* list : AllLists())
        if (list->m_iControlId == id)
            return list;
    return nullptr;
}

void Step(HWND window, int32_t id)
{
    // Only the interpreter's step settings change here. The script can go on once the dialog has
    // ended and ShowScriptDebugger has returned to its caller.
    if (GSInterpreter* p = Interp())
    {
        p->SetStepMode(true);
        if (id == kDebugIdStepInto)
            p->ResetStepDepth();
        else
            p->SetStepDepth(id == kDebugIdStepOver ? 0 : -1);
    }
    EndDialog(window, false);
}

void DoubleClick(int32_t id)
{
    sScriptDebugger& d = ScriptDebugger();
    DebugListBox* list = ListById(id);
    // Works on the list's stored selection, not on a mouse position, so kDebuggerSelect has to
    // arrive before the double click. The range test also covers an empty list and a selection
    // left at -1.
    if (!list || list->m_iSelection < 0 || list->m_iSelection >= int32_t(list->m_Lines.size()))
        return;
    const size_t line = size_t(list->m_iSelection);
    // The line number serves as operand index because the operand list and the data view's Fill
    // both count the entries of EnumOperandStack from 0.
    if (id == kDebugIdOperandStack)
        d.dataView.setItem(DebugOperandListBox::kOperandIndex, int32_t(line));
    else if (id == kDebugIdDictStack)
        d.dataView.setItem(DebugOperandListBox::kObject, list->m_ItemObjects[line]);
    else if (id == kDebugIdCallStack)
    {
        GSObject proc;
        int32_t element = -1;
        GSInterpreter* p = Interp();
        if (p && p->GetCallStackEntry(list->m_ItemLevels[line], proc, element))
        {
            // The order matters: setItem resets the selection when the procedure is a new item, so
            // the current element is selected afterwards. The second Fill then lets Finish scroll
            // that element into view.
            d.dataView.setItem(DebugOperandListBox::kObject, proc);
            d.dataView.SetSelection(element);
            d.dataView.Fill();
        }
    }
    else if ((id == kDebugIdDataView || id == kDebugIdLookupResult) && IsContainer(list->m_ItemObjects[line]))
        d.dataView.setItem(DebugOperandListBox::kObject, list->m_ItemObjects[line]);
}

void Breakpoint()
{
    sScriptDebugger& d = ScriptDebugger();
    DebugOperandListBox& view = d.dataView;
    if (view.m_iSelection < 0 || view.m_iSelection >= int32_t(view.m_Lines.size()))
    {
        MessageBoxA(nullptr, "No code selected; select an executable operand in the data view.", "MessageBox", MB_OK);
        return;
    }
    GSInterpreter* p = Interp();
    if (p)
        p->ToggleBreakpointMark(&view.m_ItemObjects[size_t(view.m_iSelection)]);
    // Refilling runs Finish, which may move the selection and the top line; both are put back so
    // that the view does not jump after a toggle.
    const int32_t selection = view.m_iSelection, top = view.m_iTopIndex;
    view.Fill();
    view.m_iSelection = selection, view.m_iTopIndex = top;
}

void CommandText(HWND window, const char16_t* text)
{
    if (!text)
        return;
    const std::u16string typed(text);
    if (typed.empty() || (typed.back() != u'\r' && typed.back() != u'\n'))
        return;  // not a finished line yet
    sScriptDebugger& d = ScriptDebugger();
    d.command.clear();
    // Control characters are dropped, among them the line end that finished the input, and
    // anything past 2048 characters is cut. Typing only Enter gives an empty command that still
    // counts as pending.
    for (char16_t c : typed)
        if (c >= 32 && d.command.size() < kCommandLength)
            d.command += c;
    d.hasCommand = true;
    EndDialog(window, false);
}

LRESULT CALLBACK DebuggerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    sScriptDebugger& d = ScriptDebugger();
    switch (msg)
    {
    case WM_COMMAND:
    {
        // The low word of wParam is the control id, the high word the notification code. Double
        // clicks are taken out first, so the tests below see only button commands and the cancel
        // key's IDCANCEL.
        const int32_t id = int32_t(wParam & 0xFFFF);
        if ((wParam >> 16) == kDebugListDoubleClick)
        {
            DoubleClick(id);
            return 0;
        }
        if (id == kDebugIdStepInto || id == kDebugIdStepOver || id == kDebugIdStepOut)
            Step(window, id);
        else if (id == kDebugIdBreakpoint)
            Breakpoint();
        else if (id == kDebugIdClose || id == IDCANCEL)
            EndDialog(window, true);
        return 0;
    }
    case kDebuggerSelect:
        // Only the selection changes; the list is not refilled, and an id that belongs to no list
        // is ignored.
        if (DebugListBox* list = ListById(int32_t(wParam)))
            list->SetSelection(int32_t(lParam));
        return 0;
    case kDebuggerCommandText:
        CommandText(window, reinterpret_cast<const char16_t*>(lParam));
        return 0;
    case kDebuggerQuickWatchKey:
        // SetKey takes the smaller of this limit and kKeyLength, so 64 characters are kept. The
        // text is copied before Evaluate runs.
        d.quickWatch.SetKey(reinterpret_cast<const char16_t*>(lParam), 128);
        d.quickWatch.Evaluate();
        return 0;
    case WM_CLOSE:
        EndDialog(window, true);
        return 0;
    default:
        // Raw mouse and keyboard input is translated there and comes back to this procedure as the
        // messages handled above.
        if (ScriptDebuggerInput(window, msg, wParam, lParam))
            return 0;
        return DefWindowProc(window, msg, wParam, lParam);
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// Lists

void DebugListBox::Begin()
{
    // The three vectors run in parallel: AddLine extends them together, so one line number indexes
    // text, object and level. They must be cleared together as well.
    m_Lines.clear();
    m_ItemObjects.clear();
    m_ItemLevels.clear();
}

void DebugListBox::AddLine(std::u16string text, const GSObject& object, int32_t level)
{
    m_Lines.push_back(std::move(text));
    m_ItemObjects.push_back(object);
    m_ItemLevels.push_back(level);
}

void DebugListBox::Finish()
{
    // A selection of 9 in a list that shrank to 6 lines becomes 5; in an empty list it becomes -1,
    // which means no selection.
    const int32_t count = int32_t(m_Lines.size());
    if (m_iSelection >= count)
        m_iSelection = count - 1;
    if (m_iSelection < -1)
        m_iSelection = -1;
    if (m_iSelection >= 0 && m_iVisibleLines > 0 &&
        (m_iTopIndex < 0 || m_iSelection < m_iTopIndex || m_iSelection >= m_iTopIndex + m_iVisibleLines))
        m_iTopIndex = std::max(0, m_iSelection - m_iVisibleLines / 2);
}

// The same item keeps its selection and scroll position, a different one starts without either.
// The list is refilled in both cases, since the item's contents may have changed while the script
// ran.
void DebugOperandListBox::Show(Sources kind, bool same)
{
    m_Source = kind;
    if (!same)
        m_iSelection = m_iTopIndex = -1;
    Fill();
}

// Each overload accepts only the kind that fits its argument and ignores a call with another kind,
// leaving the list as it was.
void DebugOperandListBox::setItem(Sources kind)
{
    if (kind != kNothing)
        return;  // "can't use <void> function for this itemtype"
    Show(kind, m_Source == kNothing);
}

void DebugOperandListBox::setItem(Sources kind, int32_t operandIndex)
{
    if (kind != kOperandIndex)
        return;
    // Has to be worked out before the members are overwritten; afterwards the old item could not
    // be told from the new one.
    const bool same = m_Source == kOperandIndex && m_iOperandIndex == operandIndex;
    m_iOperandIndex = operandIndex;
    Show(kind, same);
}

void DebugOperandListBox::setItem(Sources kind, const GSObject& object)
{
    if (kind != kObject)
        return;
    // The type codes must match too, so integer 2 and real 2.0 are different items here although
    // SameObject calls them equal.
    const bool same = m_Source == kObject && m_Object.Code() == object.Code() && SameObject(m_Object, object);
    // Copied before Show on purpose: a double click in the data view passes a reference into this
    // list's own m_ItemObjects, which Fill clears.
    m_Object = object;
    Show(kind, same);
}

void DebugOperandListBox::setItem(Sources kind, const char16_t* text)
{
    if (kind != kText)
        return;
    const std::u16string t = Bounded(text, kTextSource);
    const bool same = m_Source == kText && m_Text.substr(0, 128) == t.substr(0, 128);
    m_Text = t;
    Show(kind, same);
}

void DebugOperandListBox::Fill()
{
    Begin();
    GSInterpreter* p = Interp();
    GSObject object;
    switch (m_Source)
    {
    case kNothing: break;
    case kText: AddLine(m_Text); break;
    case kOperandIndex:
        if (p && m_iOperandIndex >= 0 && m_iOperandIndex < p->OperandCount())
        {
            // The callback is a plain function pointer and cannot capture, so the wanted index,
            // the running position and the result travel through the context pointer.
            struct Ctx { int32_t want, at; GSObject found; } ctx{m_iOperandIndex, 0, {}};
            p->EnumOperandStack(
                [](const char16_t*, void* c, GSObject* slot) {
                    auto* x = static_cast<Ctx*>(c);
                    if (x->at++ == x->want && slot)
                        x->found = *slot;
                },
                &ctx);
            object = ctx.found;
        }
        // The operand found is shown just as a stored object is. Because the slot is read again on
        // each Fill, the view follows the stack position, not the object that was there first; an
        // index outside the stack leaves a default GSObject.
        [[fallthrough]];
    case kObject:
        if (m_Source == kObject)
            object = m_Object;
        // Without an interpreter nothing can be turned into text and the list stays empty.
        if (!p)
            break;
        if (IsContainer(object))
            p->EnumObject([](const char16_t* line, void* c, GSObject* value) {
                static_cast<DebugOperandListBox*>(c)->AddLine(line ? line : u"", value ? *value : GSObject());
            }, object, this);
        else if (object.Code() == GS_FILE)
            AddLine(Cp1252ToU16("FILE " + std::to_string(object.AsInt())), object);
        else
            AddLine(p->ObjectToText(object), object);
        break;
    }
    Finish();
}

void DebugScriptOutputListBox::Fill()
{
    Begin();
    if (cBaseGame* game = GetBaseGame())
        game->FlushLogStream();
    const cCappedStringList& lines = ScriptDebugger().outputLines;
    for (int32_t i = 0; i < lines.Count(); ++i)
        AddLine(lines.Get(i));
    // Selects the newest line so that the end of the output is in view; with no output this is -1.
    m_iSelection = int32_t(m_Lines.size()) - 1;
    Finish();
}

void DebugOpStackListBox::Fill()
{
    Begin();
    if (GSInterpreter* p = Interp())
        p->EnumOperandStack([](const char16_t* text, void* c, GSObject* slot) {
            static_cast<DebugOpStackListBox*>(c)->AddLine(text ? text : u"", slot ? *slot : GSObject());
        }, this);
    Finish();
}

void DebugDictStackListBox::Fill()
{
    Begin();
    if (GSInterpreter* p = Interp())
        p->EnumDictionaryStack([](const char16_t* name, const GSObject& dict, void* c) {
            static_cast<DebugDictStackListBox*>(c)->AddLine(name ? name : u"", dict);
        }, this);
    Finish();
}

void DebugCallStackListBox::Fill()
{
    Begin();
    // The message and the heading take AddLine's default level of -1; the entries below carry the
    // level reported by EnumCallStack, which DoubleClick needs to find the procedure again.
    if (!m_Message.empty())
        AddLine(m_Message);
    AddLine(u"-- top (most-recently-called) of call stack --");
    if (GSInterpreter* p = Interp())
        p->EnumCallStack([](const char16_t* line, void* c, int32_t level) {
            static_cast<DebugCallStackListBox*>(c)->AddLine(line ? line : u"", GSObject(), level);
        }, this);
    Finish();
}

void DebugFileListBox::Fill()
{
    Begin();
    std::vector<uint8_t> bytes;
    // With no name or an unreadable file the list stays empty, and so do the selection and the
    // token.
    if (!m_FileName.empty() && cFileSystem::ReadWholeFile(m_FileName, bytes))
    {
        const std::u16string text = Cp1252ToU16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        std::u16string line;
        auto end = [&] {
            AddLine(line);
            line.clear();
        };
        // CR LF, a lone CR and a lone LF each end one line. Tabs are expanded to stops of four: at
        // length 5 a tab adds 3 spaces, at length 8 it adds 4.
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char16_t c = text[i];
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                continue;  // a CR LF pair ends one line
            if (c == u'\n' || c == u'\r')
            {
                // The added space gives a position just past the text a character that can be
                // marked, and an empty line some content.
                line += u' ';
                end();
            }
            else if (c == u'\t')
                line.append(4 - line.size() % 4, u' ');
            else
                line += c;
            // Long lines are broken into pieces of 500 characters. A tab cannot overshoot this, as
            // 500 is itself a tab stop.
            if (line.size() >= kSourcePiece)
                end();
        }
        if (!line.empty())
            end();
    }
    m_iSelection = m_Lines.empty() ? -1 : std::min(std::max(m_iLine - 1, 0), int32_t(m_Lines.size()) - 1);
    m_iTokenStart = m_iTokenEnd = 0;
    if (m_iSelection >= 0)
    {
        const std::u16string& selected = m_Lines[size_t(m_iSelection)];
        int start = 0, finish = 0;
        FindTokenAtColumn(selected.c_str(), m_iColumn - 1, &start, &finish, u" \t\n\r", u"\"");
        // Where no token is found the single character at the column is marked: column 5 gives [4,
        // 5). Column 0 gives [-1, 0), for which the painting code draws no mark.
        if (finish <= start)
            start = m_iColumn - 1, finish = m_iColumn;
        m_iTokenStart = start, m_iTokenEnd = finish;
    }
    Finish();
}

void DebugQuickWatch::SetKey(const char16_t* key, size_t maxLength) { m_Key = Bounded(key, std::min(maxLength, kKeyLength)); }

void DebugQuickWatch::Evaluate()
{
    if (!m_pResult)
        return;
    // An empty key clears the result and does not enter the history.
    if (m_Key.empty())
    {
        m_pResult->setItem(DebugOperandListBox::kNothing);
        return;
    }
    GSInterpreter* p = Interp();
    GSObject value;
    if (!p)
        m_pResult->setItem(DebugOperandListBox::kText, u"???");
    else if (!p->LookupByText(m_Key.c_str(), value))
        m_pResult->setItem(DebugOperandListBox::kText, u"not found");
    else
        m_pResult->setItem(DebugOperandListBox::kObject, value);
    // Removing an equal entry first keeps the history free of duplicates, and trimming to 31
    // leaves room for the new one. Keys that were not found are recorded too, so typing "abc"
    // letter by letter leaves "abc", "ab" and "a".
    m_History.erase(std::remove(m_History.begin(), m_History.end(), m_Key), m_History.end());
    while (m_History.size() >= kHistory)
        m_History.pop_back();
    m_History.push_front(m_Key);
}

// ---------------------------------------------------------------------------
// The window

sScriptDebugger::sScriptDebugger()
{
    outputLines.Init(100);
    // Points at a member of this same object; a copy of the struct would still write its results
    // into the original's list.
    quickWatch.m_pResult = &lookupResult;
}

sScriptDebugger& ScriptDebugger()
{
    static sScriptDebugger debugger;
    return debugger;
}

void SetScriptDebuggerLocation(const char16_t* pFileName, int32_t line, int32_t column)
{
    sScriptDebugger& d = ScriptDebugger();
    // Only the pointer is kept, unlike the message, which is copied. The name must stay valid for
    // each opening until another location replaces it.
    d.pLocationName = pFileName;
    d.locationLine = line;
    d.locationColumn = column;
}

void SetScriptDebuggerOutput(const char16_t* pText) { ScriptDebugger().calls.m_Message = Bounded(pText, kMessageLength); }

// Null when no finished line was typed. Otherwise the pointer refers to the stored string and
// holds until the next opening clears it.
const char16_t* GetScriptDebuggerCommand()
{
    const sScriptDebugger& d = ScriptDebugger();
    return d.hasCommand ? d.command.c_str() : nullptr;
}

void SetScriptDebuggerIdleHook(void (*hook)(HWND)) { s_pIdleHook = hook; }

int32_t ShowScriptDebugger(HINSTANCE instance, HWND parent)
{
    sScriptDebugger& d = ScriptDebugger();
    ++d.openCount;
    // Registered at every opening: the win layer may have forgotten it (a
    // second registration is refused and changes nothing).
    WNDCLASS wc{CS_DBLCLKS, DebuggerProc, 0, 0, instance, HICON(), HCURSOR(), HBRUSH(), nullptr,
                "Script Debugging Window"};
    RegisterClass(&wc);
    HWND window = CreateWindowEx(0, "Script Debugging Window", "Script Debugging Window", WS_CAPTION | WS_VISIBLE, 0, 0,
                                 kDebuggerWidth, kDebuggerHeight, parent, HMENU(), instance, nullptr);
    if (!window)
        return 1;
    // Opening: the pending command goes, the source takes the new position.
    d.command.clear();
    d.hasCommand = false;
    // With no location set, the source list keeps its previous file and position. A different file
    // drops the old scroll position; the same file keeps it as long as the new line is in view.
    if (d.pLocationName)
    {
        const std::u16string name = Bounded(d.pLocationName, kFileNameLength);
        if (name != d.source.m_FileName)
            d.source.m_iTopIndex = -1;
        d.source.m_FileName = name;
        d.source.m_iLine = d.locationLine;
        d.source.m_iColumn = d.locationColumn;
    }
    // Attaching fills each list at once, so the source position has to be in place by now.
    for (DebugListBox* list : AllLists())
        list->Attach(window);
    // The key survives between openings, but its value may have changed since, so it is looked up
    // again.
    d.quickWatch.Evaluate();
    ResetScriptDebuggerEdits();
    // Drawn again whenever the messages that came in were handled.
    bool dirty = true;
    // EndDialog destroys the window, and that is what ends the loop. Waiting messages are handled
    // first, so a burst of input costs one repaint.
    while (IsWindow(window))
    {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            dirty = true;
            continue;
        }
        if (dirty && IsWindow(window))
            PaintScriptDebugger(window);
        dirty = false;
        // Without a hook the pause keeps the idle loop from using a whole processor.
        if (s_pIdleHook)
            s_pIdleHook(window);
        else
            Sleep(10);
    }
    return 1;
}

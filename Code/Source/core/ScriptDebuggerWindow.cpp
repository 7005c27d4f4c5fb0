/*
 * Paints the debugger's controls and turns mouse and keyboard input into the control messages the
 * window procedure handles. The table kControls fixes each control's place, and both hit testing
 * and painting read it, so what is drawn and what reacts stay in step. Input passes through
 * ScriptDebuggerInput, which updates s_Edits or sends a message back to the window; lines,
 * selections and history live in the object behind ScriptDebugger(). ResetScriptDebuggerEdits has
 * to run at each opening, or text and button state from the last session would remain.
 */
#include "core/ScriptDebuggerWindow.h"

#include <algorithm>
#include <string>

#include "core/ScriptDebugger.h"
#include "platform/win/WinPaint.h"

namespace
{
constexpr int kLine = 15;      // list line height
constexpr int kInset = 2;      // list text inset
constexpr int kDropArrow = 18;  // width of the combo box's drop button
// Both edits accept more than the debugger keeps: CommandText cuts the command at 2048 characters
// and SetKey the key at 64.
constexpr size_t kCommandEditLimit = 4094;
constexpr size_t kKeyEditLimit = 128;
constexpr size_t kKeyFromHistory = 64;

enum Kind { kList, kEdit, kCombo, kButton, kCaption };
struct Control
{
    int id;
    Kind kind;
    RECT rect;
    const char16_t* text;
};
// Shared by the captions and by the state "no button pressed", so no working control may use 0 as
// its id.
constexpr int kNoId = 0;

// The dialog's controls in their places (the template's dialog units at two
// pixels each).
const Control kControls[] = {
    {kNoId, kCaption, {8, 4, 474, 20}, u"Source File"},
    {kDebugIdSource, kList, {8, 22, 474, 236}, nullptr},
    {kNoId, kCaption, {8, 242, 474, 258}, u"Script Input/Output"},
    {kDebugIdOutput, kList, {8, 260, 474, 414}, nullptr},
    {kDebugIdCommandLine, kEdit, {8, 420, 474, 442}, nullptr},
    {kNoId, kCaption, {8, 450, 474, 466}, u"QuickWatch (key look-up)"},
    {kDebugIdLookupKey, kCombo, {8, 468, 474, 490}, nullptr},
    {kDebugIdLookupResult, kList, {8, 494, 474, 603}, nullptr},
    {kNoId, kCaption, {484, 4, 950, 20}, u"Data view"},
    {kDebugIdDataView, kList, {484, 22, 950, 176}, nullptr},
    {kNoId, kCaption, {484, 182, 950, 198}, u"Operand Stack"},
    {kDebugIdOperandStack, kList, {484, 200, 950, 354}, nullptr},
    {kNoId, kCaption, {484, 360, 950, 376}, u"Dictionary Stack"},
    {kDebugIdDictStack, kList, {484, 378, 950, 472}, nullptr},
    {kNoId, kCaption, {484, 478, 950, 494}, u"Execution (call) Stack"},
    {kDebugIdCallStack, kList, {484, 496, 950, 635}, nullptr},
    {kDebugIdBreakpoint, kButton, {484, 660, 570, 688}, u"Breakpoint"},
    {kDebugIdStepInto, kButton, {578, 660, 664, 688}, u"Step Into"},
    {kDebugIdStepOver, kButton, {672, 660, 758, 688}, u"Step Over"},
    {kDebugIdStepOut, kButton, {766, 660, 852, 688}, u"Step Out"},
    {kDebugIdClose, kButton, {860, 660, 950, 688}, u"Close"},
};

// The window's input state: the focused edit, the edit texts, the pressed
// button and the open history drop-down.
struct Edits
{
    // Holds kDebugIdCommandLine or kDebugIdLookupKey; Typed sends its input to the key for any
    // value other than the first.
    int focus = kDebugIdCommandLine;
    std::u16string command, key;
    int pressed = kNoId;
    bool dropped = false;
};
Edits s_Edits;

const Control* ControlAt(int x, int y)
{
    // Right and bottom edges are exclusive, and captions are passed over, so a click on one hits
    // nothing.
    for (const Control& c : kControls)
        if (c.kind != kCaption && x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom)
            return &c;
    return nullptr;
}

const Control* ControlById(int id)
{
    for (const Control& c : kControls)
        if (c.id == id && c.kind != kCaption)
            return &c;
    return nullptr;
}

// Null for ids that belong to no list, such as buttons and edits; callers test for it.
DebugListBox* ListOf(int id)
{
    sScriptDebugger& d = ScriptDebugger();
    for (DebugListBox* list : {static_cast<DebugListBox*>(&d.output), static_cast<DebugListBox*>(&d.source),
                               static_cast<DebugListBox*>(&d.lookupResult), static_cast<DebugListBox*>(&d.dataView),
                               static_cast<DebugListBox*>(&d.operands), static_cast<DebugListBox*>(&d.dictionaries),
                               static_cast<DebugListBox*>(&d.calls)})
        if (list->m_iControlId == id)
            return list;
    return nullptr;
}

// The source list is 214 pixels high: less the two insets that is 210, or 14 lines. The visible
// line counts given to the lists in sScriptDebugger must agree with this.
int VisibleLines(const Control& c) { return (c.rect.bottom - c.rect.top - 2 * kInset) / kLine; }

// Computes the first line to draw without storing it, so painting never changes a list. Clicked
// and Scroll use the same result and therefore agree with what is on screen.
int TopLine(const DebugListBox& list, const Control& c)
{
    const int count = int(list.m_Lines.size()), visible = VisibleLines(c);
    int top = list.m_iTopIndex;
    if (top < 0)
        top = list.m_iSelection >= visible ? list.m_iSelection - visible + 1 : 0;
    if (list.m_iSelection >= 0 && (list.m_iSelection < top || list.m_iSelection >= top + visible))
        top = std::max(0, list.m_iSelection - visible / 2);
    // Keeps the last page full: 20 lines with 14 visible allow a top of at most 6. A list shorter
    // than its control starts at 0.
    return std::max(0, std::min(top, count - visible));
}

// The history drop-down under the look-up key: one line per entry.
RECT DropRect()
{
    // The look-up key is in kControls, so the pointer cannot be null. The height covers 1 to 8
    // lines: three entries give 4 + 45 = 49 pixels, and an empty history still shows one blank
    // line.
    const Control& combo = *ControlById(kDebugIdLookupKey);
    const int lines = std::max<int>(1, int(ScriptDebugger().quickWatch.m_History.size()));
    return RECT{combo.rect.left, combo.rect.bottom, combo.rect.right,
                combo.rect.bottom + 2 * kInset + kLine * std::min(lines, 8)};
}

void Box(HDC dc, RECT r, int fill, int edge)
{
    // The whole rectangle is filled in the edge colour, then all but a one-pixel rim is painted
    // over.
    FillRect(dc, &r, GetSysColorBrush(edge));
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    FillRect(dc, &inner, GetSysColorBrush(fill));
}

void Text(HDC dc, int x, int y, const std::u16string& text, int color)
{
    SetTextColor(dc, GetSysColor(color));
    TextOutW(dc, x, y, text.c_str(), int(text.size()));
}

void PaintList(HDC dc, const Control& c)
{
    const DebugListBox* list = ListOf(c.id);
    Box(dc, c.rect, COLOR_WINDOW, COLOR_BTNSHADOW);
    if (!list)
        return;
    IntersectClipRect(dc, c.rect.left + 1, c.rect.top + 1, c.rect.right - 1, c.rect.bottom - 1);
    const int top = TopLine(*list, c), visible = VisibleLines(c);
    const bool source = c.id == kDebugIdSource;
    // Only the list with the source id is a DebugFileListBox, so the cast must stay tied to that
    // test.
    const auto* file = source ? static_cast<const DebugFileListBox*>(list) : nullptr;
    // One line more than fits is drawn, so that a partly visible last row is not left blank; the
    // clip rectangle cuts it off at the border.
    for (int i = top; i < int(list->m_Lines.size()) && i < top + visible + 1; ++i)
    {
        const std::u16string& line = list->m_Lines[size_t(i)];
        const int x = c.rect.left + kInset + 1, y = c.rect.top + kInset + (i - top) * kLine;
        const bool selected = i == list->m_iSelection;
        // The source list gets no full-width band; its selection shows only through the marked
        // token below.
        if (selected && !source)
        {
            RECT band{c.rect.left + 1, y, c.rect.right - 1, y + kLine};
            FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        Text(dc, x, y, line, selected && !source ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        // The source's current token is drawn again in the highlight colours.
        const int start = file ? std::max(0, file->m_iTokenStart) : 0;
        // The token bounds may start at -1 or run past the text, so they are limited to the line
        // before it is measured and cut.
        const int end = file ? std::min<int>(file->m_iTokenEnd, int(line.size())) : 0;
        if (selected && file && end > start)
        {
            SIZE before{}, token{};
            // The width of the text before the token gives the mark's left edge, so the mark fits
            // whatever font is selected.
            GetTextExtentPoint32W(dc, line.c_str(), start, &before);
            GetTextExtentPoint32W(dc, line.c_str() + start, end - start, &token);
            RECT mark{x + before.cx, y, x + before.cx + token.cx, y + kLine};
            FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
            Text(dc, x + before.cx, y, line.substr(size_t(start), size_t(end - start)), COLOR_HIGHLIGHTTEXT);
        }
    }
    // A null region lifts the clipping; without this the next control would be cut to this list's
    // rectangle.
    SelectClipRgn(dc, HRGN());
}

void PaintEdit(HDC dc, const Control& c, const std::u16string& text, bool combo)
{
    Box(dc, c.rect, COLOR_WINDOW, COLOR_BTNSHADOW);
    const int right = combo ? c.rect.right - kDropArrow : c.rect.right - 1;
    IntersectClipRect(dc, c.rect.left + 1, c.rect.top + 1, right, c.rect.bottom - 1);
    // The end of a long text stays in view.
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    const int room = right - c.rect.left - 2 * kInset - 2;
    // Text wider than the field is moved left by the excess. In the command line the room is 459
    // pixels, so a text 500 wide starts 41 pixels further left, at -30, and ends at 470, just
    // before the caret.
    const int x = c.rect.left + kInset + 1 - std::max(0, int(size.cx) - room), y = c.rect.top + 4;
    Text(dc, x, y, text, COLOR_WINDOWTEXT);
    if (s_Edits.focus == c.id)
    {
        // The caret stands behind the last character because Typed only adds and removes at the
        // end.
        RECT caret{x + size.cx + 1, y, x + size.cx + 2, y + kLine - 1};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    SelectClipRgn(dc, HRGN());
    // Drawn after the clipping is lifted, since the drop button lies to the right of the clipped
    // text area.
    if (combo)
    {
        RECT button{right, c.rect.top + 1, c.rect.right - 1, c.rect.bottom - 1};
        FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
        // A small downward triangle.
        const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 2;
        // The four rows are 8, 6, 4 and 2 pixels wide.
        for (int row = 0; row < 4; ++row)
        {
            RECT bar{cx - 4 + row, cy + row, cx + 4 - row, cy + row + 1};
            FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNTEXT));
        }
    }
}

void PaintButton(HDC dc, const Control& c)
{
    const bool down = s_Edits.pressed == c.id;
    Box(dc, c.rect, COLOR_BTNFACE, down ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    // A raised button has a light top and a dark bottom edge; a pressed one loses both and its
    // label moves one pixel right and down.
    if (!down)
    {
        RECT light{c.rect.left + 1, c.rect.top + 1, c.rect.right - 2, c.rect.top + 2};
        FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        RECT shade{c.rect.left + 1, c.rect.bottom - 2, c.rect.right - 1, c.rect.bottom - 1};
        FillRect(dc, &shade, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    SIZE size{};
    const std::u16string text(c.text);
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int shift = down ? 1 : 0;
    Text(dc, (c.rect.left + c.rect.right - int(size.cx)) / 2 + shift, (c.rect.top + c.rect.bottom - int(tm.tmHeight)) / 2 + shift,
         text, COLOR_BTNTEXT);
}

void PaintDropDown(HDC dc)
{
    const RECT r = DropRect();
    Box(dc, r, COLOR_WINDOW, COLOR_WINDOWTEXT);
    const auto& history = ScriptDebugger().quickWatch.m_History;
    int y = r.top + kInset;
    // At most eight of the stored entries fit, the most recent ones, because the history is kept
    // newest first.
    for (size_t i = 0; i < history.size() && y + kLine <= r.bottom; ++i, y += kLine)
        Text(dc, r.left + kInset + 1, y, history[i], COLOR_WINDOWTEXT);
}

// Sends a control message to the window as the control would.
void Command(HWND window, int id, WPARAM code = 0) { SendMessage(window, WM_COMMAND, code << 16 | WPARAM(id), 0); }

void ChooseHistory(HWND window, size_t entry)
{
    const auto& history = ScriptDebugger().quickWatch.m_History;
    // The drop-down shows a blank line for an empty history, and a click there ends here.
    if (entry >= history.size())
        return;
    // Copied before the message is sent: Evaluate removes the entry and puts it at the front, so a
    // pointer into the history would not survive the call.
    s_Edits.key = history[entry].substr(0, kKeyFromHistory);
    SendMessage(window, kDebuggerQuickWatchKey, 0, reinterpret_cast<LPARAM>(s_Edits.key.c_str()));
}

void Typed(HWND window, char16_t ch)
{
    if (ch == 27)  // the cancel key
    {
        Command(window, IDCANCEL);
        return;
    }
    if (ch == u'\t')
    {
        // Only the two edits take part, so Tab swaps between them.
        s_Edits.focus = s_Edits.focus == kDebugIdCommandLine ? kDebugIdLookupKey : kDebugIdCommandLine;
        return;
    }
    const bool command = s_Edits.focus == kDebugIdCommandLine;
    std::u16string& text = command ? s_Edits.command : s_Edits.key;
    if (ch == 8)
    {
        if (!text.empty())
            text.pop_back();
    }
    else if (ch == u'\r' || ch == u'\n')
    {
        if (command)
        {
            // The finished line goes to the window; the edit is emptied.
            const std::u16string line = text + u'\r';
            text.clear();
            // CommandText ignores text without a line end, hence the added CR. The message is
            // handled before SendMessage returns, so the local string lives long enough. Enter in
            // the look-up key does nothing, as the key is evaluated at each change.
            SendMessage(window, kDebuggerCommandText, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        return;
    }
    else if (ch >= 32 && text.size() < (command ? kCommandEditLimit : kKeyEditLimit))
        text += ch;
    else
        return;
    // Reached after a backspace or an accepted character, so the result follows the key while it
    // is typed.
    if (!command)
        SendMessage(window, kDebuggerQuickWatchKey, 0, reinterpret_cast<LPARAM>(s_Edits.key.c_str()));
}

void Clicked(HWND window, int x, int y, bool doubleClick)
{
    // An open drop-down gets the click first and closes in any case. A click outside it goes on to
    // the control underneath.
    if (s_Edits.dropped)
    {
        s_Edits.dropped = false;
        const RECT r = DropRect();
        if (x >= r.left && x < r.right && y >= r.top + kInset && y < r.bottom)
        {
            // A click 20 pixels below the top edge gives (20 - 2) / 15 = 1, the second entry.
            ChooseHistory(window, size_t((y - r.top - kInset) / kLine));
            return;
        }
    }
    const Control* c = ControlAt(x, y);
    if (!c)
        return;
    switch (c->kind)
    {
    case kList:
        if (DebugListBox* list = ListOf(c->id))
        {
            const int line = TopLine(*list, *c) + (y - c->rect.top - kInset) / kLine;
            if (line < 0 || line >= int(list->m_Lines.size()))
                return;
            // Fixes the position as it is drawn now. While m_iTopIndex is negative the top line
            // follows from the selection, so the new selection would otherwise shift the list
            // under the mouse.
            list->m_iTopIndex = TopLine(*list, *c);
            // The selection has to be sent before the double click, because the window's handler
            // acts on the selected line.
            SendMessage(window, kDebuggerSelect, WPARAM(c->id), LPARAM(line));
            if (doubleClick)
                Command(window, c->id, kDebugListDoubleClick);
        }
        return;
    case kCombo:
        s_Edits.focus = c->id;
        if (x >= c->rect.right - kDropArrow)
            s_Edits.dropped = true;
        return;
    case kEdit: s_Edits.focus = c->id; return;
    // The press is only remembered; the command goes out when the mouse button is released over
    // the same control.
    case kButton: s_Edits.pressed = c->id; return;
    case kCaption: return;
    }
}

void Scroll(int x, int y, int delta)
{
    const Control* c = ControlAt(x, y);
    DebugListBox* list = c && c->kind == kList ? ListOf(c->id) : nullptr;
    if (!list)
        return;
    const int maxTop = std::max(0, int(list->m_Lines.size()) - VisibleLines(*c));
    // One wheel notch moves three lines: a delta of 120 scrolls 3 up, -240 scrolls 6 down, and
    // less than a notch counts as 0. A selection that leaves the view has to be dropped, since
    // TopLine would otherwise pull the view straight back to it.
    list->m_iTopIndex = std::max(0, std::min(maxTop, TopLine(*list, *c) - delta / WHEEL_DELTA * 3));
    // Scrolling keeps the selection where it is but lets it leave the view.
    if (list->m_iSelection >= 0 &&
        (list->m_iSelection < list->m_iTopIndex || list->m_iSelection >= list->m_iTopIndex + VisibleLines(*c)))
        list->m_iSelection = -1;
}
}  // namespace

void ResetScriptDebuggerEdits()
{
    s_Edits = Edits();
    // A half-typed command is discarded, but the key is taken from the quick watch so that the
    // field matches the result shown.
    s_Edits.key = ScriptDebugger().quickWatch.m_Key;
}

// Gives client coordinates, for instance (905, 674) for the Close button, and (-1, -1) for an id
// without a control.
POINT ScriptDebuggerControlCentre(int id)
{
    const Control* c = ControlById(id);
    if (!c)
        return POINT{-1, -1};
    return POINT{(c->rect.left + c->rect.right) / 2, (c->rect.top + c->rect.bottom) / 2};
}

void PaintScriptDebugger(HWND window)
{
    HDC dc = GetDC(window);
    if (!dc)
        return;
    RECT all{0, 0, kDebuggerWidth, kDebuggerHeight};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    // Transparent text lets the highlight bands and button faces show behind the letters.
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ fixed = GetStockObject(ANSI_FIXED_FONT), gui = GetStockObject(DEFAULT_GUI_FONT);
    for (const Control& c : kControls)
    {
        SelectObject(dc, c.kind == kList || c.kind == kEdit || c.kind == kCombo ? fixed : gui);
        switch (c.kind)
        {
        case kCaption: Text(dc, c.rect.left, c.rect.top, c.text, COLOR_BTNTEXT); break;
        case kList: PaintList(dc, c); break;
        case kEdit: PaintEdit(dc, c, s_Edits.command, false); break;
        case kCombo: PaintEdit(dc, c, s_Edits.key, true); break;
        case kButton: PaintButton(dc, c); break;
        }
    }
    // Painted last so that it covers the controls below the key field.
    if (s_Edits.dropped)
    {
        SelectObject(dc, fixed);
        PaintDropDown(dc);
    }
    ReleaseDC(window, dc);
}

bool ScriptDebuggerInput(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The cast through int16_t keeps the sign, so a position left of or above the window comes out
    // negative and not as a large number.
    const int x = int(int16_t(lParam & 0xFFFF)), y = int(int16_t((lParam >> 16) & 0xFFFF));
    switch (msg)
    {
    case WM_LBUTTONDOWN: Clicked(window, x, y, false); return true;
    case WM_LBUTTONDBLCLK: Clicked(window, x, y, true); return true;
    case WM_LBUTTONUP:
    {
        const int pressed = s_Edits.pressed;
        // Cleared before the command is sent, as the command may end the dialog. Releasing the
        // mouse elsewhere cancels the press.
        s_Edits.pressed = kNoId;
        const Control* c = ControlAt(x, y);
        if (pressed != kNoId && c && c->id == pressed)
            Command(window, pressed);
        return true;
    }
    case WM_MOUSEWHEEL:
    {
        // The wheel's position is in screen coordinates.
        POINT p{x, y};
        // ControlAt compares with the table's client coordinates, so the point is converted before
        // Scroll looks for the list under it.
        ScreenToClient(window, &p);
        Scroll(p.x, p.y, int(int16_t(wParam >> 16)));
        return true;
    }
    case WM_CHAR: Typed(window, char16_t(wParam)); return true;
    default: return false;
    }
}

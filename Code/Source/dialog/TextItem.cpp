/*
 * Holds the text of a dialog item as a list of lines with a caret line and column, and edits it
 * from Windows key, character and IME messages. HandleKey first brings the caret back into range
 * and then hands the message to HandleChar, HandleComposition or HandleKeyDown, which rely on
 * that. The list keeps at least one line, and a single-line item uses just the first. Page keys
 * only note a pending scroll; ScrollToCaret applies it later and moves the view to the caret.
 * Measuring looks the font up by name on each call.
 */
#include "dialog/TextItem.h"

#include <algorithm>
#include <new>

#include "dialog/DlgItem.h"
#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "platform/win/WinApi.h"

namespace
{
// The position in this table is the size index that FontSizeName and FontSizeFromName exchange, so
// reordering it changes the meaning of indices already in use.
const char16_t* const kFontSizeNames[TextItem::kFontSizeCount] = {u"1/5", u"1/4", u"1/3", u"1/2", u"x1",
                                                                   u"x2",  u"x3",  u"x4",  u"x5"};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

int32_t Length(const std::u16string& s) { return static_cast<int32_t>(s.size()); }

// The joined text of multi-line items; grows as needed, never shrinks.
std::u16string& SharedBuffer()
{
    static std::u16string s_Buffer;
    return s_Buffer;
}
}  // namespace

TextItem::TextItem()
{
    m_Lines.reserve(5);
    // An empty text is one empty line, not zero lines: GetText and OnFocus read m_Lines[0] without
    // a check.
    m_Lines.emplace_back();
}

void TextItem::AccountMemory(bool bAdd) { DlgAccountMemory(kMemory, bAdd); }

const std::u16string& TextItem::GetLine(int32_t i) const
{
    static const std::u16string kEmpty;
    return i >= 0 && i < GetLineCount() ? m_Lines[static_cast<size_t>(i)] : kEmpty;
}

// Builds the new lines apart and swaps them in last, so pText may point into the present text. The
// caret column is reset only for an empty text; otherwise it can stand beyond its line until
// HandleKey corrects it.
void TextItem::SetText(const char16_t* pText, bool bToken)
{
    if (!pText)
        pText = u"";
    if (!*pText)
        m_iCaretColumn = 0;
    std::vector<std::u16string> lines;
    try
    {
        if (m_bMultiline)
        {
            const char16_t* pStart = pText;
            for (const char16_t* p = pText;; ++p)
            {
                if (*p == u'\r')
                {
                    lines.emplace_back(pStart, p);
                    // "ab" with CR LF at its end gives one line; with "cd" after the break it
                    // gives two. Testing p[1] first keeps p[2] from being read beyond the
                    // terminator.
                    if (!p[1] || !p[2])
                        break;   // a final line break adds no empty line
                    p += 1;      // the LF after the CR
                    pStart = p + 1;
                }
                else if (!*p)
                {
                    lines.emplace_back(pStart, p);
                    break;
                }
            }
        }
        else
        {
            lines.emplace_back(pText);
        }
    }
    catch (const std::bad_alloc&)
    {
        return;   // the old text stays
    }
    m_Lines.swap(lines);
    m_bToken = bToken ? 1 : 0;
    // Both branches above add at least one line, so the upper bound is not below 0, as std::clamp
    // requires.
    m_iCaretLine = std::clamp(m_iCaretLine, 0, GetLineCount() - 1);
}

const char16_t* TextItem::GetText(int32_t* pCaretOffset) const
{
    if (!m_bMultiline)
    {
        if (pCaretOffset)
            *pCaretOffset = m_iCaretColumn;
        return m_Lines[0].c_str();
    }
    std::u16string& buffer = SharedBuffer();
    buffer.clear();
    int32_t iBefore = 0;
    for (int32_t i = 0; i < GetLineCount(); ++i)
    {
        if (i > 0)
            buffer += u"\r\n";
        if (i == m_iCaretLine)
            iBefore = Length(buffer);
        buffer += m_Lines[static_cast<size_t>(i)];
    }
    if (pCaretOffset)
        *pCaretOffset = iBefore + m_iCaretColumn;
    return buffer.c_str();
}

void TextItem::SetMultiline(bool bOn)
{
    if ((m_bMultiline != 0) == bOn)
        return;
    if (bOn)
    {
        // The copy is still needed after SetText has replaced the lines, to find the caret's line
        // by counting line feeds.
        const std::u16string text = m_Lines[0];
        m_bToken = 0;
        m_bMultiline = 1;
        SetText(text.c_str(), false);
        if (m_iCaretColumn < 0)
        {
            m_iCaretLine = 0;
            return;
        }
        if (m_iCaretColumn > Length(text))
        {
            m_iCaretLine = GetLineCount() - 1;
            m_iCaretColumn = Length(m_Lines.back());
            return;
        }
        int32_t iLine = 0;
        int32_t iLineStart = 0;
        for (int32_t i = 0; i < m_iCaretColumn; ++i)
        {
            if (text[static_cast<size_t>(i)] == u'\n')
            {
                ++iLine;
                iLineStart = i + 1;
            }
        }
        m_iCaretLine = std::min(iLine, GetLineCount() - 1);
        m_iCaretColumn -= iLineStart;
    }
    else
    {
        // Has to run while m_bMultiline is still set, or GetText would return the first line
        // alone.
        const std::u16string joined = GetText(nullptr);
        m_bMultiline = 0;
        m_Lines.assign(1, joined);
        m_iCaretLine = 0;
    }
}

void TextItem::OnFocus(bool bGained)
{
    if (!bGained)
        return;
    if (!IsEditable())
    {
        m_iCaretColumn = -1;
        return;
    }
    if (!m_bMultiline)
    {
        m_iCaretLine = 0;
        m_iCaretColumn = Length(m_Lines[0]);
        return;
    }
    // With the caret on the first shown line, the next ScrollToCaret leaves the view where it is,
    // unless a page scroll is pending.
    m_iCaretLine = m_iFirstLine;
    m_iCaretColumn = m_iFirstLine >= 0 && m_iFirstLine < GetLineCount() ? Length(GetLine(m_iFirstLine)) : 0;
}

bool TextItem::InsertAtCaret(const char16_t* pText, size_t n)
{
    std::u16string& line = CurrentLine();
    // The limit applies to the current line, not the whole text: with a limit of 10 and 8
    // characters present, 2 of 5 new ones go in. Joining lines can exceed the limit, and room is
    // then 0 rather than a wrapped size_t.
    const size_t room = m_iEditLength > Length(line) ? size_t(m_iEditLength - Length(line)) : 0;
    n = std::min(n, room);
    const size_t at = std::min(static_cast<size_t>(m_iCaretColumn), line.size());
    try
    {
        line.insert(at, pText, n);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_iCaretColumn = static_cast<int32_t>(at + n);
    MarkView();
    return true;
}

bool TextItem::HandleKey(UINT message, WPARAM key, LPARAM, bool, bool bCtrl, bool)
{
    if (!IsEditable())
        return false;
    m_iCaretColumn = std::max(m_iCaretColumn, 0);
    // The line is corrected before the column, because CurrentLength depends on the caret's line.
    m_iCaretLine = std::clamp(m_iCaretLine, 0, GetLineCount() - 1);
    // A caret left beyond its line (the text changed under it) stands at the end.
    m_iCaretColumn = std::min(m_iCaretColumn, CurrentLength());
    switch (message)
    {
    case WM_CHAR: return HandleChar(static_cast<char16_t>(key));
    case WM_IME_COMPOSITION: return HandleComposition();
    case WM_KEYDOWN: return HandleKeyDown(key, bCtrl);
    default: return false;
    }
}

bool TextItem::HandleChar(char16_t c)
{
    // Other control codes are refused below. Backspace, for one, also arrives as character 8, but
    // its work is done on WM_KEYDOWN.
    if (c >= 32 && c <= 255 && c != 127)
    {
        // A full line still consumes the character, so the key counts as handled.
        if (CurrentLength() < m_iEditLength)
            InsertAtCaret(&c, 1);
        return true;
    }
    if (c == 27)
        return true;
    if (c != 13)
        return false;
    if (!m_bMultiline)
        return true;
    try
    {
        std::u16string& line = CurrentLine();
        std::u16string rest = line.substr(static_cast<size_t>(m_iCaretColumn));
        // The new line goes in before the old one is cut, so a failed allocation loses no text.
        // The insert may move the vector's storage and leave the reference stale, hence the fresh
        // lookup by index below. "abcd" split at column 2 gives "ab" and "cd".
        m_Lines.insert(m_Lines.begin() + m_iCaretLine + 1, std::move(rest));
        m_Lines[static_cast<size_t>(m_iCaretLine)].resize(static_cast<size_t>(m_iCaretColumn));
    }
    catch (const std::bad_alloc&)
    {
        return true;
    }
    ++m_iCaretLine;
    m_iCaretColumn = 0;
    m_bViewChanged = 1;
    return true;
}

bool TextItem::HandleComposition()
{
    if (CurrentLength() >= m_iEditLength)
        return true;
    // The input context of the main window: the active one, else the focused one.
    HWND window = GetActiveWindow();
    HIMC context = ImmGetContext(window);
    if (!context)
    {
        window = GetFocus();
        context = ImmGetContext(window);
    }
    if (!context)
        return true;
    // Without a buffer the call returns a size in bytes, so 6 means three char16_t. An error comes
    // back negative and skips the block.
    const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0)
    {
        std::u16string result;
        try
        {
            result.resize(static_cast<size_t>(bytes) / sizeof(char16_t));
        }
        catch (const std::bad_alloc&)
        {
            result.clear();
        }
        if (!result.empty())
        {
            const LONG copied =
                ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(bytes));
            // Cut to what was really copied; an error leaves the string empty, and nothing is
            // inserted.
            result.resize(copied > 0 ? static_cast<size_t>(copied) / sizeof(char16_t) : 0);
            InsertAtCaret(result.data(), result.size());
        }
    }
    // The context has to be released with the window it came from, which is why the fallback above
    // also replaces window.
    ImmReleaseContext(window, context);
    return true;
}

bool TextItem::HandleKeyDown(WPARAM key, bool bCtrl)
{
    std::u16string& line = CurrentLine();
    const int32_t iLength = Length(line);
    const int32_t iLast = GetLineCount() - 1;
    switch (static_cast<int>(key))
    {
    case VK_BACK:
        if (m_iCaretColumn > 0)
        {
            line.erase(static_cast<size_t>(m_iCaretColumn - 1), 1);
            --m_iCaretColumn;
        }
        else if (m_bMultiline && m_iCaretLine > 0)
        {
            // Backspace at column 0 joins this line to the one above and puts the caret at the
            // seam: "ab" and "cd" become "abcd" with column 2. The append comes first because it
            // can run out of memory, and both lines are then still whole. After the erase the
            // reference to the current line must not be used.
            std::u16string& above = m_Lines[static_cast<size_t>(m_iCaretLine - 1)];
            const int32_t iJoin = Length(above);
            try
            {
                above += line;
            }
            catch (const std::bad_alloc&)
            {
                return true;
            }
            m_Lines.erase(m_Lines.begin() + m_iCaretLine);
            --m_iCaretLine;
            m_iCaretColumn = iJoin;
            m_bViewChanged = 1;
        }
        return true;
    case VK_DELETE:
        if (m_iCaretColumn < iLength)
        {
            line.erase(static_cast<size_t>(m_iCaretColumn), 1);
        }
        else if (m_bMultiline && m_iCaretLine < iLast)
        {
            try
            {
                // Delete at the end of a line pulls the next one up behind the caret, which stays
                // in place.
                line += m_Lines[static_cast<size_t>(m_iCaretLine + 1)];
            }
            catch (const std::bad_alloc&)
            {
                return true;
            }
            m_Lines.erase(m_Lines.begin() + m_iCaretLine + 1);
            m_bViewChanged = 1;
        }
        return true;
    case VK_HOME: m_iCaretColumn = 0; return true;
    case VK_END: m_iCaretColumn = iLength; return true;
    case VK_LEFT:
        // With Ctrl the caret stays within its line; without it, column 0 leads to the end of the
        // line above.
        if (bCtrl)
            m_iCaretColumn = FindWordBoundary(line, m_iCaretColumn, -1);
        else if (m_iCaretColumn > 0)
            --m_iCaretColumn;
        else if (m_bMultiline && m_iCaretLine > 0)
        {
            --m_iCaretLine;
            m_iCaretColumn = CurrentLength();
            m_bViewChanged = 1;
        }
        return true;
    case VK_RIGHT:
        if (bCtrl)
            m_iCaretColumn = std::min(FindWordBoundary(line, m_iCaretColumn, +1), iLength);
        else if (m_iCaretColumn < iLength)
            ++m_iCaretColumn;
        else if (m_bMultiline && m_iCaretLine < iLast)
        {
            ++m_iCaretLine;
            m_iCaretColumn = 0;
            m_bViewChanged = 1;
        }
        return true;
    case VK_UP:
    case VK_DOWN:
    {
        if (!m_bMultiline)
            return false;
        const int32_t iStep = key == WPARAM(VK_UP) ? -1 : 1;
        // Ctrl moves the view and leaves the caret alone. A later ScrollToCaret brings the view
        // back if the caret is off the page.
        if (bCtrl)
        {
            m_iFirstLine = std::clamp(m_iFirstLine + iStep, 0, iLast);
            return true;
        }
        const int32_t iLine = m_iCaretLine + iStep;
        if (iLine >= 0 && iLine <= iLast)
        {
            m_iCaretLine = iLine;
            // The column is cut to the new line and not remembered: from column 8 through a line
            // of 3 characters, the caret goes on at 3.
            m_iCaretColumn = std::min(m_iCaretColumn, CurrentLength());
        }
        m_bViewChanged = 1;
        return true;
    }
    case VK_PRIOR:
    case VK_NEXT:
        if (!m_bMultiline)
            return false;
        // The page height is not known here, so only pages are counted; up and down cancel out
        // until ScrollToCaret turns them into lines.
        m_iPendingPageScroll += key == WPARAM(VK_PRIOR) ? -1 : 1;
        m_bViewChanged = 1;
        return true;
    default: return false;
    }
}

// Backwards it finds the start of the word before the index, forwards the start of the next word.
// In "one two", going back from 5 gives 4 and from 4 gives 0; going forward from 1 gives 4 and
// from 4 gives 7, the length.
int32_t TextItem::FindWordBoundary(const std::u16string& line, int32_t iIndex, int32_t iDirection)
{
    const int32_t iLength = Length(line);
    iIndex = std::clamp(iIndex, 0, iLength);
    if (iDirection < 0)
    {
        int32_t iWord = -1;
        for (int32_t i = iIndex - 1; i >= 0; --i)
        {
            if (!IsBlank(line[static_cast<size_t>(i)]))
                iWord = i;
            else if (iWord >= 0)
                return iWord;
        }
        return 0;
    }
    bool bBlank = false;
    for (int32_t i = iIndex; i < iLength; ++i)
    {
        if (IsBlank(line[static_cast<size_t>(i)]))
            bBlank = true;
        else if (bBlank)
            return i;
    }
    return iLength;
}

int32_t TextItem::ScrollToCaret(int32_t iLinesPerPage)
{
    // A page of 0 lines would place the first line one past the caret.
    iLinesPerPage = std::max(iLinesPerPage, 1);
    const int32_t iLast = GetLineCount() - 1;
    if (m_iPendingPageScroll != 0)
    {
        const int32_t iMove = m_iPendingPageScroll * iLinesPerPage;
        m_iFirstLine = std::clamp(m_iFirstLine + iMove, 0, iLast);
        m_iCaretLine = std::clamp(m_iCaretLine + iMove, 0, iLast);
        m_iPendingPageScroll = 0;
    }
    if (m_iCaretLine >= m_iFirstLine + iLinesPerPage)
        m_iFirstLine = m_iCaretLine + 1 - iLinesPerPage;
    else if (m_iCaretLine < m_iFirstLine)
        m_iFirstLine = m_iCaretLine;
    return m_iFirstLine;
}

const char16_t* TextItem::FontSizeName(int32_t iIndex)
{
    return iIndex >= 0 && iIndex < kFontSizeCount ? kFontSizeNames[iIndex] : nullptr;
}

int32_t TextItem::FontSizeFromName(const char16_t* pWord)
{
    if (!pWord)
        return -1;
    // The comparison is exact, so "x1" gives 4 and "X1" gives -1.
    for (int32_t i = 0; i < kFontSizeCount; ++i)
        if (std::u16string_view(kFontSizeNames[i]) == pWord)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Measuring with the font, found again by its name

namespace
{
const ResFont* FindFont(const char16_t* pName)
{
    ResItem* pResource = g_pResSys && pName ? g_pResSys->FindResource(pName) : nullptr;
    // The type check guards the cast, since a resource of another kind can carry the same name.
    // Callers measure 0 when this is null.
    return pResource && pResource->IsFont() ? static_cast<const ResFont*>(pResource) : nullptr;
}

int32_t TextLength(const char16_t* pText) { return static_cast<int32_t>(std::char_traits<char16_t>::length(pText)); }
}  // namespace

const char16_t* TextItem::GetFontName() const
{
    // Null for no font or an unnamed one, which makes the measuring methods below answer 0.
    return m_pFont && !m_pFont->GetName().empty() ? m_pFont->GetName().c_str() : nullptr;
}

int32_t TextItem::GetTextWidth(const char16_t* pText) const
{
    const ResFont* pFont = FindFont(GetFontName());
    return pFont && pText ? pFont->GetTextWidth(pText, TextLength(pText)) : 0;
}

int32_t TextItem::GetLineHeight() const
{
    const ResFont* pFont = FindFont(GetFontName());
    return pFont ? pFont->GetLineHeight() : 0;
}

int32_t TextItem::GetTextHeight(const char16_t* pText, int32_t iWidth) const
{
    const ResFont* pFont = FindFont(GetFontName());
    if (!pFont || !pText)
        return 0;
    // Wrapped text is counted in lines, so three lines of height 12 give 36; otherwise the font's
    // own measured height is used and the other results are dropped.
    if (m_bWordWrap)
        return pFont->CountLines(pText, iWidth) * pFont->GetLineHeight();
    int32_t w = 0, h = 0, widest = 0, lines = 0;
    pFont->MeasureText(pText, &w, &h, &widest, &lines, iWidth);
    return h;
}

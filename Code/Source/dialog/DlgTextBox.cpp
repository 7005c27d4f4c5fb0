/*
 * Measures and scrolls multi-line text and places the caret of an edit box from a mouse press.
 * Keys become signed line or column steps: vertical ones go through ScrollLines, which keeps the
 * top line in range, and then move the scroll bar to match. Page size is the inner height divided
 * by the line height, and a page of 0 lines disables scrolling.
 */
#include "dialog/DlgTextBox.h"

#include <algorithm>

#include "dialog/DlgMouseState.h"
#include "dialog/DlgScrollBar.h"
#include "platform/win/WinApi.h"

// ---------------------------------------------------------------------------
// Text box

void DlgString::InitDefaults()
{
    DlgItem::InitDefaults();
    SetMultiline(true);
}

int32_t DlgString::GetContentWidth() const
{
    // Wrapped text has no width of its own, so it falls back to the item's width, as empty text
    // does.
    const int32_t iWidth = GetWordWrap() ? 0 : GetTextWidth();
    return iWidth != 0 ? iWidth : GetWidth();
}

int32_t DlgString::GetContentHeight() const
{
    const int32_t iWidth = GetWordWrap() ? GetInnerWidth() : INT32_MAX / 2;
    const int32_t iHeight = CountTextLines(iWidth) * GetTextLineHeight();
    return iHeight != 0 ? iHeight : GetHeight();
}

int32_t DlgString::GetLinesPerPage() const
{
    const int32_t h = GetLineHeight();
    return h > 0 ? GetInnerHeight() / h : 0;
}

bool DlgString::NeedsVScroll() const { return CountTextLines(GetWidth()) > GetLinesPerPage(); }

void DlgString::ScrollLines(bool bBack, int32_t iLines, bool)
{
    const int32_t p = GetLinesPerPage();
    if (p == 0)
        return;
    const int32_t e = std::max<int32_t>(GetTextLine(), 0);
    if (bBack)
    {
        int32_t first = e + iLines;
        if (first + iLines < 0 || first < 0)
            first = 0;
        SetTextLine(first);
        return;
    }
    int32_t n = e + iLines;
    // The last top line that still fills a page. With 30 lines and 8 per page it is 22, so paging
    // down from 18 stops at 22, not 26. Text shorter than a page stays at 0.
    const int32_t iLast = GetLineCount() - p;
    if (n >= iLast)
        n = std::max<int32_t>(iLast, 0);
    SetTextLine(n);
}

bool DlgString::HandleKey(UINT, WPARAM code, LPARAM, bool, bool, bool)
{
    const int32_t p = GetLinesPerPage();
    if (p == 0)
        return false;
    int32_t v = 0, h = 0;
    switch (code)
    {
    case VK_PRIOR: v = -p; break;
    case VK_NEXT: v = p; break;
    case VK_UP: v = -1; break;
    case VK_DOWN: v = 1; break;
    case VK_LEFT: h = -1; break;
    case VK_RIGHT: h = 1; break;
    default: return false;
    }
    if (v != 0)
    {
        ScrollLines(v < 0, v, false);
        // The bar counts in the units of the content height, so lines are converted: 8 lines of
        // height 16 move it by 128.
        if (DlgVScrollbar* pBar = GetVScrollbar())
            pBar->MovePosition(v * GetLineHeight(), GetContentHeight());
        OnSelectionChanged();
    }
    if (h != 0)
        if (DlgHScrollbar* pBar = GetHScrollbar())
            pBar->ScrollBy(h);
    return true;
}

// ---------------------------------------------------------------------------
// Edit box

void DlgEditbox::InitDefaults()
{
    DlgItem::InitDefaults();
    InitClassDefaults();
}

void DlgEditbox::SetDefaultContent()
{
    SetText(u"Editbox", false, true);
    SetEditLength(200);
}

bool DlgEditbox::HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit)
{
    if (pHit->m_bHandled)
        return false;
    DlgItem::HandleMouse(pMouse, pHit);
    if (!pHit->m_bHandled || !IsPressed() || GetEditLength() <= 0)
        return false;
    const int32_t x = pMouse->m_Position.x - GetRect().left;
    if (x <= 0)
    {
        SetCaretColumn(0);
        return false;
    }
    const char16_t* pText = GetText();
    const int32_t n = std::min<int32_t>(int32_t(std::char_traits<char16_t>::length(pText)), kMaxMeasured);
    int32_t iCaret = 0;
    for (int32_t i = 1; i <= n; ++i)
    {
        const int32_t w = MeasurePrefix(i);
        if (w < 0)
            return false;   // no font to measure with
        // The caret goes after the last prefix that ends left of the mouse. With prefix widths 10,
        // 20 and 30 and x at 25, it lands at column 2.
        if (w < x)
            iCaret = i;
    }
    SetCaretColumn(iCaret);
    return false;
}

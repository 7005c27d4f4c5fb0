/*
 * Draws a message system's log texts into the numbered row items of its dialog. Fill loads the
 * item indices, DrawRow and ClearRow set or empty one row, and SetScrollButtons shows whether
 * scrolling is possible. The texts stay with the owner and are read afresh at each draw, so Fill
 * must run again when their number changes.
 */
#include "net/cMessageLogList.h"

#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "net/cBaseMessageSystem.h"

namespace
{
constexpr int32_t kLogButtonDimmed = 50;   // the opacity of a disabled scroll button

DlgItem* FindLogRowItem(const cBaseMessageSystem& owner, int32_t row)
{
    if (!g_pDlgSys)
        return nullptr;
    return g_pDlgSys->FindItem(WFormat(u"%s%d", owner.GetLogListName(), row).c_str(), false);
}

void EnableLogButton(const char16_t* pName, bool bEnabled)
{
    DlgItem* pButton = g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr;
    if (!pButton)
        return;
    pButton->SetActive(bEnabled);
    pButton->SetOpacity(bEnabled ? 100 : kLogButtonDimmed);
    pButton->SetFlag(DLG_FLAG_REDRAW, true);
}
}  // namespace

void cMessageLogList::DrawRow(int32_t row)
{
    DlgItem* pItem = FindLogRowItem(m_Owner, row);
    const auto& texts = m_Owner.GetLogTexts();
    const int64_t index = int64_t(row) + FirstVisible();
    if (!pItem || index < 0 || index >= int64_t(texts.size()))
        return;
    // With 8 texts, newest first and FirstVisible() 2, row 1 has index 3 and shows text 8 - 1 - 3
    // = 4; oldest first it shows text 3.
    const size_t i = m_Owner.IsNewestFirst() ? texts.size() - 1 - size_t(index) : size_t(index);
    pItem->SetText(texts[i].c_str(), false, true);
}

void cMessageLogList::ClearRow(int32_t row)
{
    if (DlgItem* pItem = FindLogRowItem(m_Owner, row))
        pItem->SetText(nullptr, false, true);
}

void cMessageLogList::Fill()
{
    m_Items.Clear();
    const int32_t n = int32_t(m_Owner.GetLogTexts().size());
    for (int32_t i = 0; i < n; ++i)
        m_Items.Add(i);
}

void cMessageLogList::SetScrollButtons(bool canScrollUp, bool canScrollDown)
{
    EnableLogButton(m_Owner.GetScrollUpButtonName(), canScrollUp);
    EnableLogButton(m_Owner.GetScrollDownButtonName(), canScrollDown);
}

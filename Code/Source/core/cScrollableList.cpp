/*
 * Moves a window of fixed height over an item array and repaints it through the subclass's row
 * functions. Paging changes only the first visible index and relies on the count stored by the
 * last Refresh, so another Refresh is needed to redraw the rows.
 */
#include "core/cScrollableList.h"

#include <algorithm>

cScrollableList::cScrollableList(int32_t visibleRows) : m_iVisibleRows(visibleRows)
{
}

void cScrollableList::Reset()
{
    m_iFirstVisible = 0;
    m_iCount = 0;
    m_Items.Clear();
}

void cScrollableList::PageUp()
{
    if (m_iCount >= m_iVisibleRows && m_iFirstVisible != 0)
        m_iFirstVisible = std::max(0, m_iFirstVisible - m_iVisibleRows);
}

void cScrollableList::PageDown()
{
    if (m_iCount < m_iVisibleRows)
        return;
    // With 10 items and 4 rows the last start is 6, so paging down goes 0, 4, 6.
    const int32_t lastStart = m_iCount - m_iVisibleRows;
    if (m_iFirstVisible != lastStart)
        m_iFirstVisible = std::min(lastStart, m_iFirstVisible + m_iVisibleRows);
}

void cScrollableList::Refresh()
{
    // The buttons follow the first visible item and the count as they stood
    // before this refresh.
    const bool canScrollUp = m_iFirstVisible != 0;
    const bool canScrollDown = m_iCount > m_iVisibleRows && m_iFirstVisible + m_iVisibleRows != m_iCount;
    m_iCount = m_Items.Count();
    SetScrollButtons(canScrollUp, canScrollDown);
    if (m_iFirstVisible + m_iVisibleRows > m_iCount)
        m_iFirstVisible = std::max(0, m_iCount - m_iVisibleRows);
    const int32_t shown = std::min(m_iCount, m_iVisibleRows);
    for (int32_t row = 0; row < shown; ++row)
        DrawRow(row);
    for (int32_t row = shown; row < m_iVisibleRows; ++row)
        ClearRow(row);
}

// cScrollableList: the common base of the interface lists that show their
// items in a fixed number of dialog rows with an up and a down scroll button.
// It keeps the items (32-bit identifiers or handles), the first visible item
// and the number of visible rows, and does the paging; the subclass fills the
// items and draws, clears and enables the dialog items of its rows.
//
// The owning screen calls Fill and then Refresh, and PageUp or PageDown and
// then Refresh when a scroll button is pressed; the base never calls Fill.
#pragma once

#include "core/cDynArray.h"

#include <cstdint>

class cScrollableList
{
public:
    explicit cScrollableList(int32_t visibleRows);
    cScrollableList(const cScrollableList&) = delete;
    cScrollableList& operator=(const cScrollableList&) = delete;

    // Shows item FirstVisible() + row in visible row number row (0 = top).
    virtual void DrawRow(int32_t row) = 0;
    // Empties visible row number row.
    virtual void ClearRow(int32_t row) = 0;
    // Rebuilds the items.
    virtual void Fill() = 0;
    // Enables or disables the list's up and down buttons.
    virtual void SetScrollButtons(bool canScrollUp, bool canScrollDown) = 0;

    // First visible 0, count 0, item storage released.
    void Reset();
    // The first visible item becomes the first item; the items stay.
    void ScrollToTop() { m_iFirstVisible = 0; }
    // One page back, not below 0; only when the list is at least one page long.
    void PageUp();
    // One page on, not beyond count - visible rows; only when the list is at
    // least one page long.
    void PageDown();
    // Tells the scroll buttons whether the list could scroll as of the last
    // refresh, recounts the items, pulls the first visible item back when
    // items were removed, draws the rows that have an item and clears the rest.
    void Refresh();

    int32_t FirstVisible() const { return m_iFirstVisible; }
    int32_t Count() const { return m_iCount; }
    int32_t VisibleRows() const { return m_iVisibleRows; }
    cDynArray<int32_t>& Items() { return m_Items; }
    const cDynArray<int32_t>& Items() const { return m_Items; }

protected:
    // Not virtual: lists are owned by their concrete type.
    ~cScrollableList() = default;

    int32_t m_iFirstVisible = 0;
    int32_t m_iCount = 0;          // items as of the last refresh
    int32_t m_iVisibleRows;
    cDynArray<int32_t> m_Items;    // grow step 4
};

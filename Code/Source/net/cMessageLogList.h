// cMessageLogList: the scrolling list of a message system's log dialog. Its
// items are the indices 0 .. n - 1 of the owner's log texts; row r shows the
// text FirstVisible() + r, counted from the newest text when the owner shows
// the newest first, else from the oldest. The row items are named by the
// owner's list name followed by the row number ("RLI_ChatLog_List0", ...),
// and the owner's up and down buttons are enabled while the list can scroll.
// A missing item makes that step do nothing.
#pragma once

#include "core/cScrollableList.h"

#include <cstdint>

class cBaseMessageSystem;

class cMessageLogList final : public cScrollableList
{
public:
    static constexpr int32_t kDefaultVisibleRows = 5;

    explicit cMessageLogList(const cBaseMessageSystem& owner)
        : cScrollableList(kDefaultVisibleRows), m_Owner(owner)
    {
    }

    void DrawRow(int32_t row) override;
    void ClearRow(int32_t row) override;
    void Fill() override;
    void SetScrollButtons(bool canScrollUp, bool canScrollDown) override;

    void SetVisibleRows(int32_t rows) { m_iVisibleRows = rows > 0 ? rows : 1; }

private:
    const cBaseMessageSystem& m_Owner;
};

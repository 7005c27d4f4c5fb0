// The dialog system's mouse state: turns raw mouse messages into the event
// bits of one message (buttons, double clicks, moves), tracks the position in
// design coordinates, the wheel total, the item being dragged and the repeat
// timer of a held button.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

class DlgItem;
class DlgSys;

// Event bits of the message just handled.
enum : uint32_t
{
    DLG_MOUSE_BIT_LDOWN = 1,
    DLG_MOUSE_BIT_LUP = 2,
    DLG_MOUSE_BIT_LDBLCLK = 4,
    DLG_MOUSE_BIT_RDOWN = 8,
    DLG_MOUSE_BIT_RUP = 16,
    DLG_MOUSE_BIT_RDBLCLK = 32,
    DLG_MOUSE_BIT_MOVED = 64,
};

class DlgMouseState
{
public:
    static constexpr uint32_t kDoubleClickMs = 500;
    static constexpr uint32_t kRepeatTimerId = 256;
    static constexpr UINT kRepeatMs = 250;

    explicit DlgMouseState(DlgSys* pDlgSys);

    // The mouse state's own step for one mouse message.
    void HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A press of the button code (1 left, 8 right) within the double-click
    // time of the last one of the same code: the press is forgotten and its
    // release marked pending. Otherwise it becomes the last press.
    bool IsDoubleClick(uint32_t uCode);
    // A left press that is not a double click: starts a drag of a MOVEABLE
    // hover item, or the repeat timer.
    void BeginPress(HWND window);
    bool Has(uint32_t uBits) const { return (m_uEvents & uBits) != 0; }
    // Wheel lines of the total so far: total / -120 x scroll lines.
    int32_t WheelLines() const { return (m_iWheelTotal / -120) * m_iScrollLines; }

    POINT m_GrabOffset{0, 0};
    DlgItem* m_pHoverItem = nullptr;
    POINT m_Position{0, 0};
    uint32_t m_uEvents = 0;
    uint32_t m_uLastPressCode = 0;
    uint32_t m_uLastPressTick = 0;
    uint32_t m_uPending = 0;
    uint32_t m_uDoubleClickTime = kDoubleClickMs;
    HWND m_hWheelWindow;
    UINT m_uWheelRollMsg = 0;
    UINT m_uWheelSupportMsg = 0;
    UINT m_uScrollLinesMsg = 0;
    int32_t m_bWheelSupport = 0;
    int32_t m_iScrollLines = 3;
    int32_t m_iWheelTotal = 0;
    uint32_t m_uRepeatTimer = 0;
    DlgItem* m_pDragItem = nullptr;
    POINT m_DragOrigin{0, 0};

private:
    DlgSys* m_pDlgSys;
};

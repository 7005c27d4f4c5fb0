/*
 * Turns each raw mouse message into event bits that hold for that message only, while position,
 * wheel total, drag item and last press carry over between messages. Double clicks are detected
 * here from press timing as well as taken from the window's own double-click messages. A plain
 * left press goes on to BeginPress, which starts either a drag or the repeat timer; the left
 * release ends both.
 */
#include "dialog/DlgMouseState.h"

#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "platform/win/WinApi.h"

namespace
{
// The wheel support of an old mouse driver: found by its window and its
// registered messages. No such driver exists here, so the wheel reaches the
// dialogs only as WM_MOUSEWHEEL with the default of 3 lines.
void RegisterWheelMessages(DlgMouseState& mouse)
{
    mouse.m_hWheelWindow = HWND();
    mouse.m_uWheelRollMsg = mouse.m_uWheelSupportMsg = mouse.m_uScrollLinesMsg = 0;
    mouse.m_bWheelSupport = 0;
    mouse.m_iScrollLines = 3;
}
}  // namespace

// m_hWheelWindow has no initializer in the class, so this call is what gives it a value.
DlgMouseState::DlgMouseState(DlgSys* pDlgSys) : m_pDlgSys(pDlgSys) { RegisterWheelMessages(*this); }

void DlgMouseState::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    m_uEvents = 0;
    switch (message)
    {
    case WM_MOUSEMOVE:
        m_Position.x = LONG(float(LOWORD(lParam)) / m_pDlgSys->GetMouseScaleX());
        m_Position.y = LONG(float(HIWORD(lParam)) / m_pDlgSys->GetMouseScaleY());
        m_uEvents |= DLG_MOUSE_BIT_MOVED;
        break;
    case WM_LBUTTONDOWN:
        if (IsDoubleClick(DLG_MOUSE_BIT_LDOWN))
        {
            m_uEvents |= DLG_MOUSE_BIT_LDBLCLK;
            break;
        }
        // Drops a mark left by a double click whose release never arrived; otherwise this press's
        // own release would be swallowed.
        m_uPending &= ~DLG_MOUSE_BIT_LDOWN;
        m_uEvents |= DLG_MOUSE_BIT_LDOWN;
        BeginPress(window);
        break;
    case WM_LBUTTONUP:
        if (m_uPending & DLG_MOUSE_BIT_LDOWN)
            m_uPending &= ~DLG_MOUSE_BIT_LDOWN;   // no up event after a double click
        else
            m_uEvents |= DLG_MOUSE_BIT_LUP;
        KillTimer(window, kRepeatTimerId);
        if (DlgItem* pDragged = m_pDragItem)
        {
            // m_pDragItem is still set during OnChange and is cleared only afterwards.
            pDragged->OnChange();
            m_pDragItem = nullptr;
        }
        break;
    case WM_LBUTTONDBLCLK:
        // Forgetting the last press keeps the next one from pairing with it.
        m_uLastPressCode = m_uLastPressTick = 0;
        m_uEvents |= DLG_MOUSE_BIT_LDBLCLK;
        break;
    case WM_RBUTTONDOWN:
        if (IsDoubleClick(DLG_MOUSE_BIT_RDOWN))
            m_uEvents |= DLG_MOUSE_BIT_RDBLCLK;
        else
        {
            m_uPending &= ~DLG_MOUSE_BIT_RDOWN;
            m_uEvents |= DLG_MOUSE_BIT_RDOWN;
        }
        break;
    case WM_RBUTTONUP:
        if (!(m_uPending & DLG_MOUSE_BIT_RDOWN))
            m_uEvents |= DLG_MOUSE_BIT_RUP;
        else
            m_uPending &= ~DLG_MOUSE_BIT_RDOWN;
        break;
    case WM_RBUTTONDBLCLK:
        m_uLastPressCode = m_uLastPressTick = 0;
        m_uEvents |= DLG_MOUSE_BIT_RDBLCLK;
        break;
    case WM_MOUSEWHEEL:
        m_iWheelTotal += GET_WHEEL_DELTA_WPARAM(wParam);
        break;
    default:
        break;
    }
}

bool DlgMouseState::IsDoubleClick(uint32_t uCode)
{
    const uint32_t now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    if (uCode == m_uLastPressCode && now - m_uLastPressTick <= m_uDoubleClickTime)
    {
        // A third quick press starts afresh: presses at 0, 200 and 400 ms give single, double,
        // single.
        m_uLastPressCode = m_uLastPressTick = 0;
        m_uPending |= uCode;
        return true;
    }
    m_uLastPressCode = uCode;
    m_uLastPressTick = now;
    return false;
}

void DlgMouseState::BeginPress(HWND window)
{
    DlgItem* pItem = m_pHoverItem;
    if (!pItem)
        return;
    if (pItem->IsMoveable())
    {
        const POINT at = pItem->GetPosition();
        // Item minus mouse: an item at x 100 grabbed at 130 stores -30, so mouse plus offset gives
        // the item's position.
        m_GrabOffset = POINT{at.x - m_Position.x, at.y - m_Position.y};
        m_pDragItem = pItem;
        m_DragOrigin = at;
        pItem->OnLButtonDown();
        return;
    }
    KillTimer(window, kRepeatTimerId);
    m_uRepeatTimer = uint32_t(SetTimer(window, kRepeatTimerId, kRepeatMs, nullptr));
}

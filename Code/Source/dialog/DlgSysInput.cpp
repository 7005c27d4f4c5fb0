// Routing of window messages to the dialogs: keys to the focus and the hot
// keys, mouse messages through the mouse state to the item under the mouse,
// the repeat timer, and input-method text.
#include <vector>

#include "core/GSInterpreter.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "platform/win/WinApi.h"
#include "render/cBillboardSprite.h"

namespace
{
// The timer id typed as WPARAM, so it compares directly with the wParam of WM_TIMER.
constexpr WPARAM kRepeatTimer = DlgMouseState::kRepeatTimerId;
constexpr uint32_t kCompositionBackground = 0xFF000000;
}

int32_t DlgSys::AddHotkey(uint16_t uKey, uint8_t uValue, uint8_t uMask, const GSObject& procedure)
{
    // The value is cut down to the mask because RunHotkeys compares the masked flags with it: a
    // bit outside the mask could never match. Value 5 with mask 4 is stored as 4.
    DlgHotkey* pHotkey = new (std::nothrow) DlgHotkey{uKey, uint8_t(uValue & uMask), uMask, procedure, 0};
    if (!pHotkey)
        return 0;
    if (!m_Hotkeys.PushBack(pHotkey))
    {
        delete pHotkey;
        return 0;
    }
    // The id is handed out only once the record is in the list, so a failed add uses up no number.
    // Callers read 0 as failure.
    pHotkey->m_iId = m_iNextHotkeyId++;
    return pHotkey->m_iId;
}

bool DlgSys::RemoveHotkey(int32_t iId)
{
    for (auto* pNode = m_Hotkeys.Head(); pNode; pNode = pNode->next)
    {
        DlgHotkey* pHotkey = pNode->item;
        if (pHotkey->m_iId != iId)
            continue;
        // A procedure can remove the hot key it was started by, so the current pointer must not
        // outlive the record.
        if (m_pCurrentHotkey == pHotkey)
            m_pCurrentHotkey = nullptr;
        m_Hotkeys.RemoveNode(pNode);
        delete pHotkey;
        return true;
    }
    return false;
}

// Returns true once a procedure answers nonzero; a zero answer passes the key on to the next older
// match.
bool DlgSys::RunHotkeys(UINT message, WPARAM wParam)
{
    const bool bDown = message == WM_KEYDOWN || message == WM_CHAR;
    const uint8_t uFlags = (message == WM_CHAR ? DLG_KEYFLAG_CHAR : 0) | (bDown ? DLG_KEYFLAG_DOWN : 0) |
                           (m_bCtrl ? DLG_KEYFLAG_CTRL : 0) | (m_bAlt ? DLG_KEYFLAG_ALT : 0) |
                           (m_bShift ? DLG_KEYFLAG_SHIFT : 0);
    const uint16_t uKey = LOWORD(wParam);
    // Newest first. A procedure may add or remove hot keys: the ids are taken
    // first and each record is looked up again before it is tried.
    std::vector<int32_t> ids;
    for (auto* pNode = m_Hotkeys.Tail(); pNode; pNode = pNode->prev)
        ids.push_back(pNode->item->m_iId);
    for (int32_t iId : ids)
    {
        // A hot key removed by an earlier procedure is not found here and is skipped. One added
        // meanwhile has no id in the list and waits for the next message.
        DlgHotkey* pHotkey = nullptr;
        for (auto* pNode = m_Hotkeys.Head(); pNode && !pHotkey; pNode = pNode->next)
            if (pNode->item->m_iId == iId)
                pHotkey = pNode->item;
        // Flags outside the mask are ignored. With a mask of CTRL and DOWN and a value of CTRL,
        // the record matches the release of the key while Ctrl is held, whatever Shift and Alt do.
        if (!pHotkey || pHotkey->m_uKey != uKey || (uFlags & pHotkey->m_uMask) != pHotkey->m_uValue)
            continue;
        if (!m_pInterpreter)
            continue;
        // The current hot key and its flags are set only around the call, so they describe the
        // running procedure and nothing afterwards.
        m_pCurrentHotkey = pHotkey;
        m_uCurrentKeyFlags = uFlags;
        m_pInterpreter->Execute(pHotkey->m_Procedure);
        int32_t iResult = 0;
        m_pInterpreter->PopInteger(iResult);
        m_pCurrentHotkey = nullptr;
        m_uCurrentKeyFlags = 0;
        if (iResult != 0)
            return true;
    }
    return false;
}

bool DlgSys::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER:
        if (wParam == kRepeatTimer && m_pMouse->m_pHoverItem)
            return m_pMouse->m_pHoverItem->OnHoverRepeat();
        return false;

    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    {
        const bool bDown = message != WM_KEYUP;
        // WM_CHAR carries a character code, not a virtual key. Ctrl+P arrives as character 16,
        // which is also VK_SHIFT, and would otherwise switch Shift on.
        if (message != WM_CHAR)
        {
            if (wParam == WPARAM(VK_SHIFT))
                m_bShift = bDown;
            else if (wParam == WPARAM(VK_CONTROL))
                m_bCtrl = bDown;
            else if (wParam == WPARAM(VK_MENU))
                m_bAlt = bDown;
        }
        // The focus has first claim on presses and characters; what it takes never reaches the hot
        // keys.
        if (m_pFocus && bDown && m_pFocus->HandleKey(message, wParam, lParam, m_bShift, m_bCtrl, m_bAlt))
            return true;
        if (DlgItem* pFocus = m_pFocus; pFocus && message == WM_KEYUP)
        {
            // These keys act on release, so holding one down, which repeats only the press, does
            // not repeat the action. The release still goes on to the hot keys below.
            switch (wParam)
            {
            case VK_RETURN: pFocus->OnEnterKey(); break;
            case VK_ESCAPE: pFocus->OnEscapeKey(); break;
            case VK_DELETE: pFocus->OnDeleteKey(); break;
            case VK_HOME: pFocus->OnHomeKey(); break;
            case VK_END: pFocus->OnEndKey(); break;
            default: break;
            }
        }
        if (message == WM_KEYUP && wParam == WPARAM(VK_TAB))
            TabFocus(m_bShift);
        return RunHotkeys(message, wParam);
    }

    case WM_IME_COMPOSITION:
    {
        // Committed text ends the composition, so this flag is tested before GCS_COMPSTR and the
        // pending string is dropped.
        if (lParam & GCS_RESULTSTR)
        {
            m_Composition.clear();
            HIMC context = ImmGetContext(window);
            if (!context)
                return false;
            ImmReleaseContext(window, context);
            m_bImeResult = 1;
            // The focused text takes the result string itself.
            return m_pFocus ? m_pFocus->HandleKey(message, wParam, lParam, false, false, false) : false;
        }
        if (lParam & GCS_COMPSTR)
        {
            m_Composition.clear();
            if (HIMC context = ImmGetContext(window))
            {
                // The first call, without a buffer, only asks for the size. It is in bytes, so 6
                // bytes make 3 characters; zero or a negative error code leaves the string empty.
                const LONG bytes = ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
                if (bytes > 0)
                {
                    m_Composition.resize(size_t(bytes) / sizeof(char16_t));
                    ImmGetCompositionStringW(context, GCS_COMPSTR, m_Composition.data(), DWORD(bytes));
                }
                ImmReleaseContext(window, context);
            }
            return true;
        }
        m_Composition.clear();
        return DefWindowProc(window, message, wParam, lParam) != 0;
    }

    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    {
        DlgMouseState& mouse = *m_pMouse;
        // A button pressed or released where no frame has looked for the item
        // under the mouse yet (the mouse moved and clicked within one slow
        // frame) goes to the item under the mouse, not to the one it left.
        if (message != WM_MOUSEMOVE && message != WM_MOUSEWHEEL &&
            (mouse.m_Position.x != m_HoverTestPosition.x || mouse.m_Position.y != m_HoverTestPosition.y))
            UpdateHover();
        if (message == WM_LBUTTONDOWN)
            m_pPressedItem = mouse.m_pHoverItem;
        else if (message == WM_LBUTTONUP)
        {
            // A release over another item than the one pressed is dropped.
            const bool bElsewhere = m_pPressedItem && m_pPressedItem != mouse.m_pHoverItem;
            // Both pointers are cleared before the test, so a dropped release leaves no item
            // behind that a later double click could match.
            m_pPressedItem = m_pReleasedItem = nullptr;
            if (bElsewhere)
                return false;
            m_pReleasedItem = mouse.m_pHoverItem;
        }
        // The wheel is declined over an item with nothing to scroll, before the mouse state sees
        // the message.
        if (message == WM_MOUSEWHEEL && mouse.m_pHoverItem && !mouse.m_pHoverItem->NeedsVScroll())
            return false;

        // Everything below reads the hover item, drag item and event bits as this call leaves
        // them, so it must come first.
        mouse.HandleMessage(window, message, wParam, lParam);

        // A drag takes the message whole: the item follows the mouse and no hover handler runs.
        // With the mouse at 300,200 and a grab offset of -20,-10 it moves to 280,190.
        if (DlgItem* pDragged = mouse.m_pDragItem)
        {
            pDragged->MoveTo(POINT{mouse.m_Position.x + mouse.m_GrabOffset.x, mouse.m_Position.y + mouse.m_GrabOffset.y},
                             true);
            return true;
        }

        // Kept for comparison: the handlers called below can change the hover item, and each later
        // step checks that it is still this one.
        DlgItem* pHover = mouse.m_pHoverItem;
        if (!pHover)
            return false;
        const bool bAllowed = !pHover->IsUnselectable() && !IsBlockedByModal(pHover);
        // Starts as true so that an unselectable item, or one behind a modal dialog, still
        // swallows the message. HandleMouse's answer counts only when the handlers below are
        // skipped.
        bool bResult = true;
        if (bAllowed)
        {
            DlgHitInfo hit;
            bResult = pHover->HandleMouse(&mouse, &hit);
        }
        // The event handlers are not started while another mouse event runs, during targeting, or
        // when HandleMouse has changed the hover item.
        if (!bAllowed || g_bDlgMouseEventRunning || m_bTargeting || mouse.m_pHoverItem != pHover)
            return bResult;

        if (mouse.Has(DLG_MOUSE_BIT_MOVED))
        {
            pHover->OnMouseMove();
            if (mouse.m_pHoverItem != pHover)
                return true;   // the handler took the item away
        }
        if (mouse.Has(DLG_MOUSE_BIT_LDOWN))
        {
            // The handler runs before the focus moves, and the focus moves only if the item is
            // still under the mouse afterwards.
            pHover->OnLButtonDown();
            if (mouse.m_pHoverItem == pHover)
                SetFocus(pHover);
        }
        else if (mouse.Has(DLG_MOUSE_BIT_LUP))
            pHover->OnLButtonUp();
        else if (mouse.Has(DLG_MOUSE_BIT_RDOWN))
            pHover->OnRButtonDown();
        else if (mouse.Has(DLG_MOUSE_BIT_RUP))
            pHover->OnRButtonUp();
        else if (m_pReleasedItem == pHover)
        {
            // A double click counts only on the item that took the last left release, so two quick
            // clicks on neighbouring items do not make one. The right button is held to the same
            // left release.
            if (mouse.Has(DLG_MOUSE_BIT_LDBLCLK))
                pHover->OnLButtonDblClk();
            else if (mouse.Has(DLG_MOUSE_BIT_RDBLCLK))
                pHover->OnRButtonDblClk();
        }
        return true;
    }

    default:
        return false;
    }
}

bool DlgSys::OpenAsScript(DlgItem* pItem)
{
    if (!OpenDialog(pItem))
        return false;
    // Set only after a successful open, so a refused dialog leaves the current one in place.
    m_pCurrentDialog = pItem;
    if (pItem->IsFullScreen())
        UpdateFullScreenDialog();
    return true;
}

bool DlgSys::CloseAsScript(DlgItem* pItem)
{
    if (!pItem || !pItem->IsOpen())
        return false;
    // Noted before the close, so the answer describes the state the dialog was closed from.
    const bool bWasFullScreen = pItem == m_pFullScreenDialog;
    CloseDialog(pItem, true);
    // When the current dialog closes, the topmost remaining one takes its place; closing another
    // dialog changes nothing here.
    if (pItem == m_pCurrentDialog)
        m_pCurrentDialog = GetTopDialog();
    if (bWasFullScreen)
        UpdateFullScreenDialog();
    return true;
}

// ---------------------------------------------------------------------------
// Input-method text

bool DlgSys::DrawComposition()
{
    // The focused item supplies the font, so without a focus, a font or pending text there is
    // nothing to draw.
    ResFont* pFont = m_pFocus ? m_pFocus->GetFont() : nullptr;
    if (!pFont || m_Composition.empty())
        return false;
    // Room for the string at the font's cell width, and half as much again.
    const int64_t iText = int64_t(m_Composition.size()) * pFont->GetCellWidth();
    // Ten characters in cells 12 wide give 120 + 60 = 180. The sum is done in 64 bits so a long
    // string cannot overflow before the limit below cuts it to the design width.
    int64_t iWidth = iText + iText / 2;
    if (iWidth > kDesignWidth - 1)
        iWidth = kDesignWidth;
    const int32_t w = int32_t(iWidth);
    const int32_t h = pFont->GetLineHeight();
    cBillboardSprite strip;
    strip.ClearRect(kCompositionBackground, RECT{0, 0, w, h});
    pFont->DrawText(m_Composition.c_str(), ResFont::Box{0, 0, w, h}, ResFont::JUSTIFY_LEFT, -1, 0, 0, false,
                    ResFont::kCaretColour, nullptr);
    return true;
}

#include "render/gfx_Graphics.h"

#include "core/TextUtil.h"
#include "dialog/DlgSys.h"
#include "platform/win/WinApi.h"

Graphics gGraphics;

namespace
{
// The game's help-message mode and the help texts of dialog items come with
// the game object and the in-game interface; until then the mode is off.
bool HelpMessageMode() { return false; }
bool ShowHelpMessage(const char16_t*) { return false; }
bool LookUpHelpText(const char16_t*) { return false; }

bool IsNamed(const DlgItem* pItem, const char16_t* pName)
{
    return pItem && pItem->GetName() && WStrICmp(pItem->GetName(), pName) == 0;
}

// Closes the named dialog unless the item under the mouse is it or lies
// directly in it.
void CloseUnlessOn(DlgSys* pDlgSys, const DlgItem* pItem, const char16_t* pName, bool bAlways)
{
    if (!bAlways && (IsNamed(pItem, pName) || (pItem && IsNamed(pItem->GetParent(), pName))))
        return;
    pDlgSys->CloseAsScript(pDlgSys->FindItem(pName, false));
}
}  // namespace

Graphics::Graphics() : BaseGraphics()
{
    m_iFadeLevel = 0;
    m_bFadeOut = false;
}

bool Graphics::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pDlgSys)
        return false;
    if (message >= WM_LBUTTONDOWN && message <= WM_RBUTTONDBLCLK)
    {
        const DlgItem* pItem = m_pDlgSys->GetMouseInfo();
        const bool bHelpMode = HelpMessageMode();
        if (bHelpMode && pItem && pItem->TestFlag(DLG_FLAG_VISIBLE) && pItem->GetName())
        {
            const bool bShown =
                message == WM_LBUTTONUP ? ShowHelpMessage(pItem->GetName()) : LookUpHelpText(pItem->GetName());
            if (bShown)
                return true;
        }
        const bool bAlways = bHelpMode || !pItem;
        CloseUnlessOn(m_pDlgSys, pItem, u"Formation_Dlg", bAlways);
        CloseUnlessOn(m_pDlgSys, pItem, u"Gen_Context_Panel", bAlways);
    }
    return m_pDlgSys->HandleWindowMessage(window, message, wParam, lParam);
}

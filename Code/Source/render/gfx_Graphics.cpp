#include "render/gfx_Graphics.h"

#include "dialog/DlgSys.h"

Graphics gGraphics;

Graphics::Graphics() : BaseGraphics()
{
    m_iFadeLevel = 0;
    m_bFadeOut = false;
}

bool Graphics::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pDlgSys)
        return false;
    return m_pDlgSys->HandleWindowMessage(window, message, wParam, lParam);
}

HRESULT Graphics::render(bool, bool)
{
    return 0;
}

HRESULT Graphics::renderDialogsOnly(bool, bool)
{
    return 0;
}

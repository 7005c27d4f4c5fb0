#include "dialog/DlgSys.h"

DlgSys* g_pDlgSys = nullptr;

const char16_t* DlgSys::GetTokenText(const char16_t*)
{
    return nullptr;
}

bool DlgSys::LoadProject(const char16_t*)
{
    return false;
}

bool DlgSys::HandleWindowMessage(HWND, UINT, WPARAM, LPARAM)
{
    return false;
}

bool CreateDlgSys(DlgSys** ppDlgSys, GSInterpreter*, IDirect3DDevice8*, int32_t, int32_t, int32_t, int32_t, int32_t,
                  int32_t, int32_t, int32_t)
{
    DestroyDlgSys(ppDlgSys);
    return false;
}

void DestroyDlgSys(DlgSys** ppDlgSys)
{
    if (ppDlgSys && *ppDlgSys)
    {
        delete *ppDlgSys;
        *ppDlgSys = nullptr;
    }
    g_pDlgSys = nullptr;
}

bool RegisterDlgScriptFunctions(GSInterpreter*)
{
    return true;
}

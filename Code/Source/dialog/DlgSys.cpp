#include "dialog/DlgSys.h"

DlgSys* g_pDlgSys = nullptr;

const char16_t* DlgSys::GetTokenText(const char16_t*)
{
    return nullptr;
}

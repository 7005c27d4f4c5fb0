#include "dialog/DlgSys.h"

#include "core/TextUtil.h"
#include "dialog/DlgItem.h"

namespace
{
std::u16string Key(const char16_t* pName)
{
    std::u16string key = pName ? pName : u"";
    for (char16_t& c : key)
        c = WToLower(c);
    return key;
}
}

DlgSys* g_pDlgSys = nullptr;

const char16_t* DlgSys::GetTokenText(const char16_t*)
{
    return nullptr;
}

void DlgSys::RegisterItem(DlgItem* pItem)
{
    if (pItem)
        m_Items[Key(pItem->GetName().c_str())] = pItem;
}

void DlgSys::UnregisterItem(DlgItem* pItem)
{
    if (!pItem)
        return;
    std::erase(m_Open, pItem);
    if (m_pFocus == pItem)
        m_pFocus = nullptr;
    if (m_pCurrentDialog == pItem)
        m_pCurrentDialog = nullptr;
    auto it = m_Items.find(Key(pItem->GetName().c_str()));
    if (it != m_Items.end() && it->second == pItem)
        m_Items.erase(it);
}

DlgItem* DlgSys::FindItem(const char16_t* pName, bool)
{
    auto it = m_Items.find(Key(pName));
    return it != m_Items.end() ? it->second : nullptr;
}

bool DlgSys::OpenDialog(DlgItem* pItem)
{
    if (!pItem)
        return false;
    if (!pItem->IsOpen())
    {
        pItem->SetFlag(DLG_FLAG_OPEN, true);
        m_Open.push_back(pItem);
    }
    return true;
}

bool DlgSys::CloseDialog(DlgItem* pItem, bool)
{
    if (!pItem || !pItem->IsOpen())
        return false;
    pItem->SetFlag(DLG_FLAG_OPEN, false);
    std::erase(m_Open, pItem);
    if (m_pFocus == pItem)
        m_pFocus = nullptr;
    return true;
}

void DlgSys::CloseAll()
{
    while (!m_Open.empty())
        CloseDialog(m_Open.back(), false);
}

DlgItem* DlgSys::GetTopDialog()
{
    return m_Open.empty() ? nullptr : m_Open.back();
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

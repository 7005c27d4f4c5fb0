#include "dialog/DlgHelpCtrl.h"

#include "dialog/DlgItem.h"

void DlgHelpCtrl::Show(DlgItem* pItem, bool bScript)
{
    if (!m_bEnabled && !bScript)
        return;
    m_bShown = true;
    m_bScript = bScript;
    m_pItem = bScript ? nullptr : pItem;
    m_Text = pItem && pItem->GetHelp() ? pItem->GetHelp()->m_Text : std::u16string();
}

void DlgHelpCtrl::Hide()
{
    m_bShown = false;
    m_bScript = false;
    m_pItem = nullptr;
    m_Text.clear();
}

void DlgHelpCtrl::Forget(const DlgItem* pItem)
{
    if (pItem && m_pItem == pItem)
        Hide();
}

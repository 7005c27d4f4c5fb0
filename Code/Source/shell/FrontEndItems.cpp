#include "shell/FrontEndItems.h"

#include "dialog/DlgButton.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"

DlgItem* FindFrontEndItem(const char16_t* pName)
{
    return g_pDlgSys && pName ? g_pDlgSys->FindItem(pName, false) : nullptr;
}

FrontEndList::FrontEndList(const char16_t* pName)
{
    DlgItem* pItem = FindFrontEndItem(pName);
    if (pItem && pItem->GetItemType() == DLG_KIND_LISTBOX)
        m_pList = static_cast<DlgListbox*>(pItem);
    else if (pItem && pItem->GetItemType() == DLG_KIND_COMBOBOX)
        m_pCombo = static_cast<DlgCombobox*>(pItem);
}

DlgItem* FrontEndList::Item() const
{
    return m_pList ? static_cast<DlgItem*>(m_pList) : static_cast<DlgItem*>(m_pCombo);
}

void FrontEndList::ScrollToTop()
{
    if (m_pList)
        m_pList->ScrollLines(true, -(m_pList->GetItemCount() + 1), true);
}

void FrontEndList::Clear()
{
    ScrollToTop();
    if (m_pList)
        m_pList->RemoveAllItems();
    else if (m_pCombo)
        m_pCombo->RemoveAllItems();
}

int32_t FrontEndList::Add(const char16_t* pText, int32_t iData)
{
    if (m_pList)
        return m_pList->AddItem(pText, iData, true);
    if (m_pCombo)
        return m_pCombo->AddItem(pText, iData, true);
    return -1;
}

bool FrontEndList::SetColumnText(int32_t iRow, int32_t iColumn, const char16_t* pText)
{
    return m_pList && m_pList->SetItemText(iRow, pText, iColumn, true);
}

bool FrontEndList::Select(int32_t iRow)
{
    if (m_pList)
        return m_pList->SelectItem(iRow);
    return m_pCombo && m_pCombo->SelectItem(iRow);
}

int32_t FrontEndList::Selected() const
{
    if (m_pList)
        return m_pList->GetSelectedIndex();
    return m_pCombo ? m_pCombo->GetSelectedItem() : -1;
}

int32_t FrontEndList::Count() const
{
    if (m_pList)
        return m_pList->GetItemCount();
    return m_pCombo ? m_pCombo->GetItemCount() : 0;
}

int32_t FrontEndList::Data(int32_t iRow) const
{
    if (m_pList)
        return m_pList->GetItemData(iRow);
    return m_pCombo ? m_pCombo->GetItemData(iRow) : -1;
}

const char16_t* FrontEndList::Text(int32_t iRow) const
{
    if (m_pList)
        return m_pList->GetItemText(iRow);
    return m_pCombo ? m_pCombo->GetItemText(iRow) : nullptr;
}

const char16_t* FrontEndList::ColumnText(int32_t iRow, int32_t iColumn) const
{
    return m_pList ? m_pList->GetItemColumnText(iRow, iColumn) : nullptr;
}

void FrontEndList::ClearSelection()
{
    if (m_pList)
        m_pList->ClearSelection();
    else if (m_pCombo)
        m_pCombo->SelectItem(-1);
}

int32_t FrontEndList::Find(const char16_t* pText) const
{
    if (m_pList)
        return m_pList->FindItem(pText);
    return m_pCombo ? m_pCombo->FindItem(pText) : -1;
}

bool FrontEndList::Remove(int32_t iRow)
{
    if (m_pList)
        return m_pList->RemoveItem(iRow);
    return m_pCombo && m_pCombo->RemoveItem(iRow);
}

void DepressRadioButton(const char16_t* pName)
{
    DlgItem* pItem = FindFrontEndItem(pName);
    if (!pItem || pItem->GetItemType() != DLG_KIND_BUTTON)
        return;
    auto* pButton = static_cast<DlgButton*>(pItem);
    if (pButton->GetGroupId() >= 0)
        pButton->DepressAsRadioButton();
}

void EnableFrontEndButton(const char16_t* pName, bool bEnable)
{
    DlgItem* pItem = FindFrontEndItem(pName);
    if (!pItem)
        return;
    if (bEnable)
        pItem->SetSelectable();
    else
        pItem->SetUnselectable();
    pItem->SetOpacity(bEnable ? 100 : 50);
}

void ShowFrontEndItem(const char16_t* pName, bool bShow)
{
    if (DlgItem* pItem = FindFrontEndItem(pName))
        pItem->SetVisible(bShow);
}

const char16_t* FrontEndItemText(const char16_t* pName)
{
    DlgItem* pItem = FindFrontEndItem(pName);
    return pItem ? pItem->GetText() : nullptr;
}

void SetFrontEndItemText(const char16_t* pName, const char16_t* pText, bool bToken)
{
    if (DlgItem* pItem = FindFrontEndItem(pName))
        pItem->SetText(pText, bToken, false);
}

/*
 * Keeps a one-line field and a separately owned list box in step. OnStartUp builds the list and
 * OnShutDown deletes it, so the row calls need a started combo box to have any effect. The list
 * holds the live selection, which moves with mouse and keys, while m_iCommitted holds the row last
 * taken over; Commit carries the one to the other and updates the text. ToggleOpen only shows or
 * hides the list and never commits.
 */
#include "dialog/DlgCombobox.h"

#include "dialog/DlgListbox.h"
#include "dialog/DlgMouseState.h"
#include "dialog/DlgSys.h"
#include "dialog/ResBitmap.h"

void DlgCombobox::InitClassDefaults()
{
    // The pointer is only cleared, not freed; a list still held has to go through DeleteList
    // first.
    m_pList = nullptr;
    m_iKeepAlpha = 0;
    m_bOpen = false;
    m_iTotalHeight = 0;
    m_iCommitted = -1;
    m_iLineHeight = 0;
}

void DlgCombobox::InitDefaults()
{
    DlgItem::InitDefaults();
    InitClassDefaults();
}

void DlgCombobox::CopyClassFields(const DlgCombobox& other)
{
    // Only the settings are copied. List, open state and committed row belong to the running item,
    // and OnStartUp makes the copy its own list.
    m_iKeepAlpha = other.m_iKeepAlpha;
    m_iTotalHeight = other.m_iTotalHeight;
}

DlgCombobox::~DlgCombobox() { DeleteList(); }

void DlgCombobox::DeleteList()
{
    DlgListbox* pList = m_pList;
    if (!pList)
        return;
    // Cleared first, so that nothing called during the removal can reach the list through this
    // item.
    m_pList = nullptr;
    RemoveChild(pList, false);
    // The owner deletes a list registered with it; without an owner, or when it declines, the list
    // is deleted here.
    if (!GetOwner() || !GetOwner()->DeleteItem(pList))
        delete pList;
}

void DlgCombobox::Open()
{
    // OnStartUp and GetArrowRect lay out with this height, so it must be known before they run.
    m_iLineHeight = GetTextLineHeight();
    DlgItem::Open();
}

void DlgCombobox::OnStartUp()
{
    // With no total height given, the item's full height is taken now, before the field shrinks.
    // For top 100, total 120 and line height 20, the list spans 120 to 220 and the field 100 to
    // 120.
    if (m_iTotalHeight == 0)
        m_iTotalHeight = GetHeight();
    const RECT& r = GetRect();
    const RECT listRect{r.left, r.top + m_iLineHeight, r.right, r.top + m_iTotalHeight};
    DeleteList();
    m_pList = new DlgListbox(&listRect);
    m_pList->SetSortColumn(0);
    m_pList->SetColumnSortOrder(0, m_iKeepAlpha);
    m_pList->SetVisible(false);
    if (GetOwner())
        GetOwner()->RegisterItem(m_pList, false);
    AddChildLink(m_pList);
    m_pList->SetParent(this);
    m_pList->SetRect(listRect, false, false);
    m_pList->SetSelectionType(DLG_LIST_SEL_MOUSEOVER);
    m_pList->DestroyEventHandlers();
    m_bOpen = false;
    SetRect(RECT{r.left, r.top, r.right, r.top + m_iLineHeight}, false, false);
    SetText(u"", false, true);
    DlgItem::OnStartUp();
}

void DlgCombobox::OnShutDown()
{
    DlgItem::OnShutDown();
    DeleteList();
    m_bOpen = false;
    // Undoes the shrinking, so that the next OnStartUp begins from the full rectangle again.
    if (m_iTotalHeight != 0)
    {
        const RECT& r = GetRect();
        SetRect(RECT{r.left, r.top, r.right, r.top + m_iTotalHeight}, false, false);
    }
}

// ---------------------------------------------------------------------------
// Opening and committing

void DlgCombobox::ToggleOpen()
{
    m_bOpen = !m_bOpen;
    if (!m_pList)
        return;
    // Hovering may have moved the list's selection without a commit, so opening puts it back on
    // the committed row. This calls the list's SelectItem, because the combo box's own would
    // commit and close.
    if (m_bOpen && m_iCommitted != -1)
        m_pList->SelectItem(m_iCommitted);
    m_pList->SetVisible(m_bOpen);
}

void DlgCombobox::CloseDropDown()
{
    if (m_bOpen)
        ToggleOpen();
}

void DlgCombobox::Commit(int32_t iFlags)
{
    if ((iFlags & COMMIT_CLOSE) && m_bOpen)
        ToggleOpen();
    if (!m_pList)
        return;
    const int32_t iPrevious = m_iCommitted;
    // The index is taken over even without COMMIT_UPDATE; only the text and the event are then
    // left out.
    m_iCommitted = m_pList->GetSelectedIndex();
    if (m_iCommitted == iPrevious || !(iFlags & COMMIT_UPDATE))
        return;
    const DlgListboxItem* pRow = m_pList->GetLastSelectedRow();
    const char16_t* pText = pRow ? pRow->GetText(0) : nullptr;
    SetText(pText ? pText : u"", false, true);
    // Going from -1 to row 2 sets the text silently, from 2 to 5 also fires the event, and from 5
    // to 5 does neither.
    if (iPrevious != -1)
        OnSelectionChanged();
}

// ---------------------------------------------------------------------------
// Input

RECT DlgCombobox::GetArrowRect() const
{
    const RECT& r = GetRect();
    // As wide as one line is high: with right edge 200 and line height 20 the arrow covers x 180
    // to 199.
    return RECT{r.right - m_iLineHeight, r.top, r.right, r.bottom};
}

bool DlgCombobox::HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit)
{
    if (pHit->m_bHandled)
        return false;
    DlgItem::HandleMouse(pMouse, pHit);
    const RECT a = GetArrowRect();
    const POINT p = pMouse->m_Position;
    if (pHit->m_bHandled && p.x >= a.left && p.x < a.right && p.y >= a.top && p.y < a.bottom &&
        pMouse->Has(DLG_MOUSE_BIT_LDOWN))
        ToggleOpen();
    return false;
}

bool DlgCombobox::OnEnterKey()
{
    // Committed before the base handler, so that whatever it triggers finds the new text and
    // index.
    Commit(COMMIT_CLOSE | COMMIT_UPDATE);
    return DlgItem::OnEnterKey();
}

bool DlgCombobox::HandleKey(UINT message, WPARAM code, LPARAM data, bool bShift, bool bCtrl, bool bAlt)
{
    // The list gets the key whether it is shown or hidden, so rows can be changed with the list
    // closed.
    if (!m_pList || !m_pList->HandleKey(message, code, data, bShift, bCtrl, bAlt))
        return false;
    // The field follows the keyboard selection; the list stays as it is.
    Commit(COMMIT_UPDATE);
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

bool DlgCombobox::Draw(bool bForce)
{
    // Read beforehand, since the base draw may clear the flag; the arrow is drawn afterwards to
    // lie on top of the field.
    const bool bPending = TestFlag(DLG_FLAG_REDRAW);
    const bool bDrawn = DlgItem::Draw(bForce);
    if ((bPending || bForce) && IsVisible())
        DrawArrow(u"DropDown_Arrow", GetArrowRect(), true);
    return bDrawn;
}

void DlgCombobox::DrawArrow(const char16_t* pName, const RECT& rect, bool bCells)
{
    ResItem* pGraphic = DlgFindWidgetGraphic(this, pName);
    if (pGraphic && bCells && pGraphic->IsBitmap())
    {
        const DlgSys* pSys = GetOwner() ? GetOwner() : g_pDlgSys;
        const POINT m = pSys ? pSys->GetMouseState()->m_Position : POINT{-1, -1};
        const bool bIn = m.x >= rect.left && m.x < rect.right && m.y >= rect.top && m.y < rect.bottom;
        // Cell 0 is the plain arrow, 1 the arrow under the mouse and 2 the pressed one; pressing
        // counts only while the mouse is over the arrow.
        DlgDrawStripCell(static_cast<ResBitmap*>(pGraphic), bIn ? (IsPressed() ? 2 : 1) : 0, rect);
        return;
    }
    if (pGraphic)
    {
        pGraphic->Draw(this, &rect, true);
        return;
    }
    FillBevelRect(rect, WithOpacityAlpha(kArrowFill), true, WithOpacityAlpha(kArrowLight), WithOpacityAlpha(kArrowDark));
}

// ---------------------------------------------------------------------------
// Rows

int32_t DlgCombobox::AddItem(const char16_t* pText, int32_t iValue, bool bUpdate)
{
    return m_pList ? m_pList->AddItem(pText, iValue, bUpdate) : -1;
}

bool DlgCombobox::RemoveItem(int32_t iIndex) { return m_pList && m_pList->RemoveItem(iIndex); }

bool DlgCombobox::RemoveItemByText(const char16_t* pText) { return m_pList && m_pList->RemoveItemByText(pText); }

void DlgCombobox::RemoveAllItems()
{
    if (m_pList)
        m_pList->RemoveAllItems();
    SetText(u"", false, true);
    // With -1 the next commit counts as a first one and fires no event.
    m_iCommitted = -1;
}

bool DlgCombobox::SetItemText(int32_t iIndex, const char16_t* pText)
{
    return m_pList && m_pList->SetActiveItemText(iIndex, pText);
}

const char16_t* DlgCombobox::GetItemText(int32_t iIndex) const
{
    return m_pList ? m_pList->GetItemText(iIndex) : nullptr;
}

bool DlgCombobox::SetItemData(int32_t iIndex, int32_t iValue) { return m_pList && m_pList->SetItemData(iIndex, iValue); }

// Without a list the answer is 0, the same as for a row whose stored value is 0.
int32_t DlgCombobox::GetItemData(int32_t iIndex) const { return m_pList ? m_pList->GetItemData(iIndex) : 0; }

bool DlgCombobox::EnableItem(int32_t iIndex) { return m_pList && m_pList->EnableItem(iIndex); }

bool DlgCombobox::DisableItem(int32_t iIndex) { return m_pList && m_pList->DisableItem(iIndex); }

bool DlgCombobox::IsItemEnabled(int32_t iIndex) const { return m_pList && m_pList->IsItemEnabled(iIndex); }

int32_t DlgCombobox::FindItem(const char16_t* pText) const { return m_pList ? m_pList->FindItem(pText) : -1; }

int32_t DlgCombobox::GetItemCount() const { return m_pList ? m_pList->GetItemCount() : 0; }

// This is the list's live selection, which can differ from GetCommittedIndex while the mouse moves
// over the rows.
int32_t DlgCombobox::GetSelectedItem() const { return m_pList ? m_pList->GetSelectedIndex() : -1; }

bool DlgCombobox::SelectItem(int32_t iIndex)
{
    if (!m_pList || !m_pList->SelectItem(iIndex))
        return false;
    // Choosing the committed row again still closes the list and answers true, but leaves the text
    // alone and fires no event.
    Commit(COMMIT_CLOSE | COMMIT_UPDATE);
    return true;
}

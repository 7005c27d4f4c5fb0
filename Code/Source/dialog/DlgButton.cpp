/*
 * Drives a button's visual state from mouse input, from timers polled in Update and from direct
 * calls. HandleMouse lets DlgItem test the hit first, then branches on the manual flag and group
 * id: ordinary buttons go through SetState, whose press timer lets Update spring them back, while
 * radio buttons write m_iState themselves and stay down. Drawing turns the state, or the flash
 * phase while flashing, into a cell of the bitmap strip.
 */
#include "dialog/DlgButton.h"

#include "dialog/DlgMouseState.h"
#include "dialog/DlgSys.h"
#include "dialog/ResBitmap.h"
#include "platform/win/WinApi.h"
#include "render/cBillboardSprite.h"

ResItem* DlgFindWidgetGraphic(const DlgItem* pItem, const char16_t* pName)
{
    const DlgSys* pSys = pItem && pItem->GetOwner() ? pItem->GetOwner() : g_pDlgSys;
    ResItem* pGraphic = pSys ? pSys->FindResource(pName) : nullptr;
    // Only a graphic with a zero count is referenced, so looking it up again on each draw adds
    // nothing while the count is above zero.
    if (pGraphic && pGraphic->GetRefCount() == 0)
        pGraphic->AddRef(nullptr);
    return pGraphic;
}

bool DlgDrawStripCell(ResBitmap* pBitmap, int32_t iCell, const RECT& rect)
{
    cBillboardSprite* pSprite = pBitmap ? pBitmap->GetSprite() : nullptr;
    if (!pSprite)
        return false;
    const LONG w = pBitmap->GetBorderWidth(), h = pBitmap->GetBorderHeight(), g = pBitmap->GetGutter();
    // The gutter is the right and bottom edge of a cell and is left out: with w 34, g 2 and cell 2
    // the source runs from x 68 to 100.
    pSprite->SetSourceRect(RECT{w * iCell, 0, w * iCell + w - g, h - g});
    pSprite->Draw(&rect);
    return true;
}

void DlgMsTimer::Set(uint32_t uDelay)
{
    m_uStart = timeGetTime();
    m_uDelay = uDelay;
}

// The comparison is strict: a delay of 10 set at 1000 has expired at 1011, not yet at 1010.
bool DlgMsTimer::HasExpired() const { return m_uDelay != 0 && m_uStart + m_uDelay < timeGetTime(); }

bool DlgMsTimer::ExpireAndRestart()
{
    if (!HasExpired())
        return false;
    m_uStart = timeGetTime();
    return true;
}

void DlgButton::InitClassDefaults()
{
    m_bFlashing = 0;
    m_FlashTimer.Stop();
    m_bRepeating = 0;
    m_bNoDefaultSound = 0;
    m_BaseImpIds[0] = m_BaseImpIds[1] = m_BaseImpIds[2] = 0;
    m_iGroupId = -1;
    Reset();
}

void DlgButton::CopyClassFields(const DlgButton& other)
{
    // A copy keeps what the project gave the template, not its live state.
    m_bRepeating = other.m_bRepeating;
    m_bNoDefaultSound = other.m_bNoDefaultSound;
    m_bRadioSelectable = other.m_bRadioSelectable;
    for (int32_t i = 0; i < 3; ++i)
        m_BaseImpIds[i] = other.m_BaseImpIds[i];
    m_iGroupId = other.m_iGroupId;
    Reset();
}

void DlgButton::Reset()
{
    // Written directly, so that the step to disabled below counts as a change and requests a
    // redraw.
    m_iState = DLG_BTN_STATE_NORMAL;
    if (IsUnselectable())
        SetState(DLG_BTN_STATE_DISABLED, false);
    m_PressTimer.Stop();
}

void DlgButton::Open()
{
    Reset();
    DlgItem::Open();
}

bool DlgButton::SetState(int32_t iState, bool bHold)
{
    // The timer comes before the early return: pressing an already depressed button restarts its
    // 10 ms although the answer is false.
    if (iState == DLG_BTN_STATE_DEPRESSED && !bHold)
        m_PressTimer.Set(kPressMs);
    else
        m_PressTimer.Stop();
    if (iState == m_iState)
        return false;
    SetFlag(DLG_FLAG_REDRAW, true);
    m_iState = iState;
    return true;
}

bool DlgButton::Update()
{
    bool bRedraw = false;
    // While the button is pressed the timer is not even tested, so the spring-back waits for the
    // release.
    if (!IsPressed() && m_PressTimer.ExpireAndRestart())
    {
        SetState(DLG_BTN_STATE_NORMAL, false);
        bRedraw = true;
    }
    if (m_bFlashing && m_FlashTimer.ExpireAndRestart())
    {
        m_bFlashPhase = m_bFlashPhase ? 0 : 1;
        m_FlashTimer.Set(kFlashMs);
        bRedraw = true;
    }
    return bRedraw;
}

void DlgButton::SetFlashing(bool bOn)
{
    if (bOn && !m_bFlashing)
    {
        // Phase 1 shows the normal picture first. A repeated call while flashing leaves phase and
        // timer alone, so the rhythm is not disturbed.
        m_bFlashPhase = 1;
        m_FlashTimer.Set(kFlashMs);
    }
    else if (!bOn && m_bFlashing)
    {
        m_FlashTimer.Stop();
    }
    m_bFlashing = bOn ? 1 : 0;
}

bool DlgButton::HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit)
{
    if (pHit->m_bHandled)
        return false;
    DlgItem::HandleMouse(pMouse, pHit);
    const bool bDown = pMouse->Has(DLG_MOUSE_BIT_LDOWN);
    if (pHit->m_bHandled && !TestFlag(DLG_STATUS_MANUAL))
    {
        if (bDown)
            SetState(DLG_BTN_STATE_DEPRESSED, false);
        else if (m_iState == DLG_BTN_STATE_NORMAL || m_iState == DLG_BTN_STATE_HIGHLIGHTED)
            SetState(DLG_BTN_STATE_HIGHLIGHTED, false);
    }
    else if (pHit->m_bHandled && m_iGroupId != -1)
    {
        if (bDown)
            DepressAsRadioButton();
        else if (m_iState == DLG_BTN_STATE_NORMAL)
            m_iState = DLG_BTN_STATE_HIGHLIGHTED;
    }
    else if (!pHit->m_bHandled && m_iState == DLG_BTN_STATE_HIGHLIGHTED)
    {
        // The mouse is elsewhere now; Update returns the button to normal once this 1 ms has
        // passed.
        m_PressTimer.Set(1);
    }
    return false;
}

bool DlgButton::OnMouseLeave()
{
    const bool bFired = FireEvent(DLG_MOUSE_LEAVE);
    if (m_iState == DLG_BTN_STATE_HIGHLIGHTED)
        SetState(DLG_BTN_STATE_NORMAL, false);
    return bFired;
}

bool DlgButton::OnLButtonUp()
{
    FireEvent(DLG_MOUSE_LBUTTONUP);
    return true;
}

bool DlgButton::DepressAsRadioButton()
{
    // Callers read true as "already depressed", so a disabled choice looks like no change.
    if (IsUnselectable())
        return true;
    const bool bWas = m_iState == DLG_BTN_STATE_DEPRESSED;
    if (DlgItem* pParent = GetParent())
    {
        for (DlgItemNode* pNode = pParent->Children().Head(); pNode; pNode = pNode->next)
        {
            auto* pOther = dynamic_cast<DlgButton*>(pNode->item);
            if (pOther && pOther != this && pOther->m_iGroupId == m_iGroupId)
                pOther->m_iState = DLG_BTN_STATE_NORMAL;
        }
    }
    // Setting the state without SetState starts no press timer, so the chosen button does not
    // spring back.
    if (!bWas)
        m_iState = DLG_BTN_STATE_DEPRESSED;
    return bWas;
}

void DlgButton::SetGroupId(int32_t iGroup)
{
    // A button read with a group is set by hand: only its group moves it.
    m_iGroupId = iGroup;
    SetFlag(DLG_STATUS_MANUAL, true);
}

void DlgButton::SetSelectable()
{
    SetFlag(DLG_STATUS_MANUAL, false);
    SetState(DLG_BTN_STATE_NORMAL, true);
    DlgItem::SetSelectable();
}

void DlgButton::SetUnselectable()
{
    // The manual flag keeps HandleMouse from highlighting or pressing the disabled button.
    SetFlag(DLG_STATUS_MANUAL, true);
    SetState(DLG_BTN_STATE_DISABLED, true);
    DlgItem::SetUnselectable();
}

void DlgButton::SetBaseImpId(int32_t iIndex, int32_t iId)
{
    if (iIndex >= 0 && iIndex < 3)
        m_BaseImpIds[iIndex] = iId;
}

int32_t DlgButton::GetBaseImpId(int32_t iIndex) const
{
    return iIndex >= 0 && iIndex < 3 ? m_BaseImpIds[iIndex] : -1;
}

int32_t DlgButton::GetPictureCell(int32_t iBaseImpId) const
{
    // While flashing, the phase replaces the state: picture group 1 alternates between cells 4 and
    // 5. Otherwise a depressed button of group 2 gives 4 * 2 + 2 = 10.
    const int32_t s = m_bFlashing ? (m_bFlashPhase == 1 ? 0 : 1) : m_iState;
    return 4 * iBaseImpId + s;
}

bool DlgButton::DrawGraphic(ResBitmap* pBitmap, const RECT* pRect, bool bBlend)
{
    if (!pBitmap || !pRect || !pBitmap->IsTiled())
        return DlgItem::DrawGraphic(pBitmap, pRect, bBlend);
    DlgDrawStripCell(pBitmap, GetPictureCell(pBitmap->GetBaseImpId()), *pRect);
    return true;
}

/*
 * Draws the first texture of a frame material over a rectangle for a dialog item that has a
 * player, and holds a reference to each of its two materials. SetMaterials and the destructor both
 * go through Unload, so held references are given back before the pointers change or the object
 * goes away.
 */
#include "dialog/ResMovie.h"

#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cRenderStateManager.h"
#include "render/cTexture.h"

namespace
{
void ReleaseMaterial(cMaterial*& pMaterial)
{
    if (pMaterial)
        pMaterial->Release();
    pMaterial = nullptr;
}
}  // namespace

ResMovie::~ResMovie() { Unload(); }

void ResMovie::AccountMemory(bool bAdd)
{
    if (g_ResDlgCalls.accountMemory)
        g_ResDlgCalls.accountMemory(static_cast<int64_t>(sizeof(ResMovie)), bAdd);
}

bool ResMovie::Unload()
{
    ReleaseMaterial(m_pFrameMaterial);
    ReleaseMaterial(m_pSizeMaterial);
    return true;
}

void ResMovie::SetMaterials(cMaterial* pFrame, cMaterial* pSize)
{
    Unload();
    m_pFrameMaterial = pFrame;
    m_pSizeMaterial = pSize;
}

bool ResMovie::Draw(DlgItem* pItem, const RECT* pRect, bool)
{
    const ResUser* pRecord = FindUser(pItem);
    if (!pRect || !pRecord || !pRecord->m_pPlayer || !m_pFrameMaterial)
        return false;
    const cTexture* pTexture = m_pFrameMaterial->GetTexture(0);
    if (g_pRenderStateManager)
        g_pRenderStateManager->SetTexture(0, pTexture ? pTexture->GetD3DTexture() : nullptr);
    cBillboardSprite sprite;
    sprite.SetPosition(pRect->left, pRect->top);
    // Right and bottom belong to the rectangle, so left 10 and right 19 make a width of 10, not 9.
    sprite.SetSize(pRect->right - pRect->left + 1, pRect->bottom - pRect->top + 1);
    const RECT dest{pRect->left, pRect->top, pRect->right + 1, pRect->bottom + 1};
    sprite.DrawWithMaterial(m_pFrameMaterial, &dest);
    return true;
}

/*
 * Draws the picture of a unit type into its dialog item, tinted with the colour of the user's
 * house. The script's draw handler calls DrawUnitPortrait on the battle interface, which makes the
 * sprite on first use and fetches a new material when the unit type differs from the one last
 * loaded. Sprite, material and loaded type are globals that outlast a single draw;
 * ReleaseUnitPortrait clears the three together, so that the next draw starts afresh.
 */
#include "interface/cUnitPortrait.h"

#include "battle/cUnitTypeDatabase.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "houses/cColorSystem.h"
#include "houses/cPlayer.h"
#include "interface/RLIDialogItems.h"
#include "interface/cBattleLevelInterface.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cTexture.h"
#include "shell/util_Game.h"

uint8_t gBLIShowUnitPortrait = 0;
const cUnitType* gBLIPortraitUnitType = nullptr;
cBillboardSprite* gBLIPortraitSprite = nullptr;
cMaterial* gBLIPortraitMaterial = nullptr;

namespace
{
constexpr const char16_t* kTroopPortrait = u"Graphics\\Interface\\Battle Level\\Unit portraits\\%s_portrait.gr2";
constexpr const char16_t* kEngineersPortrait = u"Graphics\\Interface\\Battle Level\\Unit portraits\\Engineers.gr2";

// The colour of the user's house (colour record 0 when it has none).
const cColorRecord* UserColour()
{
    const cPlayer* pHouse = gGame.GetPlayer(gGame.m_User.m_iPlayerID);
    const int32_t index = pHouse ? pHouse->GetColorIndex() : 0;
    // A negative index falls back to record 0, and so does an index that has no record.
    const cColorRecord* pColour = GetColorSystem().GetColor(index < 0 ? 0 : index);
    return pColour ? pColour : GetColorSystem().GetColor(0);
}

// The sprite samples the whole of the material's picture.
void FitSourceToPicture(cBillboardSprite& sprite, const cMaterial* pMaterial)
{
    const cTexture* pTexture = pMaterial ? pMaterial->GetTexture(0) : nullptr;
    // A missing or zero-sized picture leaves the sprite's source rectangle as it was.
    if (pTexture && pTexture->m_sImageWidth > 0 && pTexture->m_sImageHeight > 0)
        sprite.SetSourceRect(RECT{0, 0, pTexture->m_sImageWidth, pTexture->m_sImageHeight});
}
}  // namespace

std::u16string UnitPortraitFile(const cUnitType& type)
{
    // Types from BASIC_TOWER upwards share one picture; below it the file follows the type's name,
    // so "Archer" gives Archer_portrait.gr2.
    if (type.m_Stats.m_iBasicType >= BASIC_TOWER)
        return kEngineersPortrait;
    return WFormat(kTroopPortrait, WidenBytes(type.m_Name).c_str());
}

void ReleaseUnitPortrait()
{
    if (gBLIPortraitMaterial)
        gBLIPortraitMaterial->Release();
    gBLIPortraitMaterial = nullptr;
    gBLIPortraitUnitType = nullptr;
    delete gBLIPortraitSprite;
    gBLIPortraitSprite = nullptr;
}

void cBattleLevelInterface::DrawUnitPortrait()
{
    if (!gBLIShowUnitPortrait)
        return;
    DlgItem* pItem = rli::Item(u"Bli_unitmodel");
    if (!pItem)
        return;
    const RECT& rect = pItem->GetRect();
    if (!gBLIPortraitSprite)
    {
        gBLIPortraitSprite = new cBillboardSprite();
        // The sprite's size is taken once, here; each draw then passes the item's current
        // rectangle.
        gBLIPortraitSprite->Create(rect.right - rect.left, rect.bottom - rect.top);
    }
    if (!m_pPortraitUnitType)
        return;
    if (m_pPortraitUnitType != gBLIPortraitUnitType && g_pMaterialManager)
    {
        // The one reference held on the old material is given back before the pointer is
        // overwritten, or it would be lost.
        if (gBLIPortraitMaterial)
            gBLIPortraitMaterial->Release();
        gBLIPortraitUnitType = m_pPortraitUnitType;
        const cColorRecord* pColour = UserColour();
        const std::u16string file = UnitPortraitFile(*m_pPortraitUnitType);
        gBLIPortraitMaterial = g_pMaterialManager->GetTintedMaterial(
            file.c_str(), pColour ? pColour->m_uRed : 0, pColour ? pColour->m_uGreen : 0,
            pColour ? pColour->m_uBlue : 0, false);
        FitSourceToPicture(*gBLIPortraitSprite, gBLIPortraitMaterial);
    }
    if (gBLIPortraitMaterial)
        gBLIPortraitSprite->DrawWithMaterial(gBLIPortraitMaterial, &rect);
}

int32_t SF_draw_BLI_unit_portait(GSInterpreter*)
{
    if (cBattleLevelInterface* pInterface = gGame.m_User.m_pBattleInterface.get())
        pInterface->DrawUnitPortrait();
    return 0;
}

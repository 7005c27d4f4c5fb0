#include "shell/NobleProfilesPortrait.h"

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/GSObject.h"
#include "core/WideFormat.h"
#include "core/cFileLoader.h"
#include "dialog/DlgItem.h"
#include "houses/cColorSystem.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cRenderStateManager.h"
#include "shell/FrontEndItems.h"
#include "shell/NobleProfiles.h"
#include "shell/ShellDialogs.h"

PortraitCounts gPortraitCounts;

int32_t GetPortraitCount(bool bFemale) { return bFemale ? gPortraitCounts.m_iFemale : gPortraitCounts.m_iMale; }

namespace
{
constexpr const char16_t* kPortraitRoot = u"Graphics\\Interface\\NoblePortraits\\Portrait_";
constexpr const char16_t* kPortraitAgeNames[] = {u"Yng", u"Old"};
constexpr const char16_t* kPortraitSkinNames[] = {u"LtS", u"Dks", u"MdS"};
constexpr const char16_t* kPortraitHairColorNames[] = {u"Red", u"Bld", u"Brn", u"Gry", u"Blk"};
constexpr int32_t kPortraitClothesCount = 15;
constexpr int32_t kPortraitHairGrey = 3;
constexpr int32_t kPortraitHairBlack = 4;
constexpr int32_t kPortraitSkinMedium = 2;

// A code outside the table gives a single blank.
template <size_t N>
std::u16string PortraitCodeName(const char16_t* const (&names)[N], int32_t code)
{
    return code >= 0 && code < int32_t(N) ? names[code] : u" ";
}

std::u16string PortraitHairName(int32_t style) { return style >= 0 ? WFormat(u"Hair%d", style + 1) : u" "; }

std::u16string PortraitClothesName(int32_t clothes)
{
    if (clothes < 0 || clothes >= kPortraitClothesCount)
        return u" ";
    return WFormat(clothes + 1 <= 9 ? u"Clothes0%d" : u"Clothes%d", clothes + 1);
}

// "Graphics\Interface\NoblePortraits\Portrait_<folder>\Portrait_<folder>".
std::u16string PortraitLayerBase(const std::u16string& folder)
{
    return kPortraitRoot + folder + u"\\Portrait_" + folder;
}

std::u16string PortraitFaceFolder(const cNoblePortrait& portrait)
{
    return cPortraitSystem::GetFolderName(portrait.IsFemale(), portrait.m_Parts[cNoblePortrait::PART_FACE]);
}

// Wraps a value into 0..m - 1.
int32_t PortraitWrap(int32_t value, int32_t m) { return m > 0 ? ((value % m) + m) % m : 0; }

// A sprite of the picture (and its alpha picture), made when missing.
void MakePortraitSprite(std::unique_ptr<cBillboardSprite>& pSprite, const std::u16string& texture,
                        const std::u16string* pAlpha)
{
    if (pSprite)
        return;
    pSprite = std::make_unique<cBillboardSprite>();
    pSprite->Load(texture.c_str(), pAlpha && !pAlpha->empty() ? pAlpha->c_str() : nullptr);
}

void ShowPortraitItem(const char16_t* pName, bool bVisible)
{
    if (DlgItem* p = FindFrontEndItem(pName))
        p->SetVisible(bVisible);
}
}  // namespace

std::u16string cPortraitSystem::GetFolderName(bool bFemale, int32_t face)
{
    const char16_t* pGender = bFemale ? u"F" : u"M";
    return WFormat(face + 1 <= 9 ? u"%s0%d" : u"%s%d", pGender, face + 1);
}

std::u16string cPortraitSystem::GetLayerFileName(int32_t layer, const cNoblePortrait& portrait, bool bAlpha)
{
    const int32_t* parts = portrait.m_Parts;
    const bool bFemale = portrait.IsFemale();
    if (layer == LAYER_BACKGROUND)
    {
        const std::u16string base = PortraitLayerBase(u"BKG");
        return bAlpha ? base + u"_Solid.jpg" : base + u".gr2";
    }
    if (layer < LAYER_BACKGROUND || layer > LAYER_HAIR || (layer == LAYER_HAIR && bFemale))
        return u"";
    const std::u16string base = PortraitLayerBase(PortraitFaceFolder(portrait)) + u"_";
    const std::u16string age = PortraitCodeName(kPortraitAgeNames, parts[cNoblePortrait::PART_AGE]);
    const std::u16string skin = PortraitCodeName(kPortraitSkinNames, parts[cNoblePortrait::PART_SKIN]);
    const std::u16string colour = PortraitCodeName(kPortraitHairColorNames, parts[cNoblePortrait::PART_HAIR_COLOR]);
    const std::u16string clothes = PortraitClothesName(parts[cNoblePortrait::PART_CLOTHES]);
    const std::u16string hair = PortraitHairName(parts[cNoblePortrait::PART_HAIR_STYLE]);
    switch (layer)
    {
    case LAYER_FACE:
        if (bAlpha)
            return base + u"alpha.jpg";
        return bFemale ? base + skin + u".jpg" : base + age + u"_" + skin + u".jpg";
    case LAYER_CLOTHES:
        if (bAlpha)
            return base + clothes + u"_alpha.jpg";
        return bFemale ? base + colour + u"_" + clothes + u".jpg" : base + clothes + u".jpg";
    default:  // the hair of a man
        return bAlpha ? base + hair + u"_alpha.jpg" : base + hair + u"_" + colour + u".jpg";
    }
}

void cPortraitSystem::GetLayerFiles(int32_t layer, const cNoblePortrait& portrait, std::u16string& texture,
                                    std::u16string& alpha)
{
    texture = GetLayerFileName(layer, portrait, false);
    alpha = GetLayerFileName(layer, portrait, true);
}

bool cPortraitSystem::BuildSprites(cNoblePortrait& portrait, int32_t colorIndex)
{
    if (portrait.IsUnset())
        return false;
    std::u16string texture, alpha;
    GetLayerFiles(LAYER_BACKGROUND, portrait, texture, alpha);
    MakePortraitSprite(portrait.m_pBackgroundSprite, alpha, nullptr);
    // A colour chosen since the overlay was tinted tints it anew.
    if (portrait.m_pColorSprite && portrait.m_iSpriteColor != colorIndex)
        portrait.m_pColorSprite.reset();
    if (colorIndex >= 0 && !portrait.m_pColorSprite)
    {
        portrait.m_iSpriteColor = colorIndex;
        MakePortraitSprite(portrait.m_pColorSprite, texture, nullptr);
        const cColorRecord* pColor = GetColorSystem().GetColor(colorIndex);
        if (cMaterial* pMaterial = portrait.m_pColorSprite->GetMaterial(); pMaterial && pColor)
            pMaterial->SetTint(pColor->m_uRed, pColor->m_uGreen, pColor->m_uBlue, true);
    }
    GetLayerFiles(LAYER_FACE, portrait, texture, alpha);
    MakePortraitSprite(portrait.m_pFaceSprite, texture, &alpha);
    GetLayerFiles(LAYER_CLOTHES, portrait, texture, alpha);
    MakePortraitSprite(portrait.m_pClothesSprite, texture, &alpha);
    if (!portrait.IsFemale())
    {
        GetLayerFiles(LAYER_HAIR, portrait, texture, alpha);
        MakePortraitSprite(portrait.m_pHairSprite, texture, &alpha);
    }
    return true;
}

DlgItem* cPortraitSystem::FindPortraitItem()
{
    const char16_t* pName = u"Player_setup_portrait_texture";
    if (IsDialogOpen(u"NobleInfo_Editor_Dlg"))
        pName = u"NobleInfo_portrait";
    else if (IsDialogOpen(u"Multiplayer_Player_Setup_Dlg"))
        pName = u"MPS_Noble_Portrait";
    else if (IsDialogOpen(u"Multiplayer_Select_Noble"))
        pName = u"Mulitplayer_Select_Noble_portrait_texture";
    else if (IsDialogOpen(u"pli_dlg"))
        pName = u"Pli_Portrait";
    m_pTargetItem = FindFrontEndItem(pName);
    return m_pTargetItem;
}

void cPortraitSystem::UpdateUserPortrait()
{
    if (cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo())
        UpdateNoblePortrait(*pNoble);
}

void cPortraitSystem::UpdateNoblePortrait(cNobleInfo& noble)
{
    cNoblePortrait& portrait = noble.m_Portrait;
    portrait.FreeSprites();
    if (portrait.IsUnset())
        for (int32_t& part : portrait.m_Parts)
            part = 0;
    BuildSprites(portrait, noble.m_iColor);
}

void cPortraitSystem::DrawPortrait()
{
    cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo();
    if (!pNoble)
        return;
    cNoblePortrait& portrait = pNoble->m_Portrait;
    if (IsDialogOpen(u"pli_dlg"))
        if (DlgItem* pItem = FindFrontEndItem(u"PLI_Portrait"))
            pItem->CreateHelp(pNoble->m_Name.c_str());
    if (IsDialogOpen(u"NobleInfo_Editor_Dlg"))
    {
        const bool bMan = !portrait.IsFemale();
        for (const char16_t* pName : {u"NobleInfo_Editor_Age_Up", u"NobleInfo_Editor_Age_Down", u"NobleInfo_Editor_Age",
                                      u"NobleInfo_Editor_Hair_Style_Up", u"NobleInfo_Editor_Hair_Style_Down",
                                      u"NobleInfo_Editor_Hair_Style"})
            ShowPortraitItem(pName, bMan);
    }
    // The network player setup, whose slot would lend its colour, is not
    // part of this game: the profile's colour always serves.
    const int32_t colorIndex = pNoble->m_iColor;
    if (!BuildSprites(portrait, colorIndex) || !m_pTargetItem)
        return;
    if (g_pRenderStateManager)
    {
        g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        g_pRenderStateManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        g_pRenderStateManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    const RECT rect = m_pTargetItem->GetRect();
    for (cBillboardSprite* pSprite : {portrait.m_pBackgroundSprite.get(), portrait.m_pColorSprite.get(),
                                      portrait.m_pFaceSprite.get(), portrait.m_pClothesSprite.get(),
                                      portrait.m_pHairSprite.get()})
        if (pSprite && pSprite->GetMaterial())
            pSprite->Draw(&rect);
}

void cPortraitSystem::SetPart(cNoblePortrait& portrait, int32_t part, int32_t value)
{
    int32_t* parts = portrait.m_Parts;
    switch (part)
    {
    case cNoblePortrait::PART_GENDER:
    {
        const int32_t count = GetPortraitCount(value == 1);
        if (count != 0)
        {
            parts[part] = value;
            if (parts[cNoblePortrait::PART_FACE] >= count)
                parts[cNoblePortrait::PART_FACE] = count - 1;
            // A woman is always young.
            if (portrait.IsFemale())
                parts[cNoblePortrait::PART_AGE] = 0;
        }
        break;
    }
    case cNoblePortrait::PART_AGE:
        parts[part] = portrait.IsFemale() ? 0 : value;
        break;
    case cNoblePortrait::PART_FACE:
    case cNoblePortrait::PART_SKIN:
    case cNoblePortrait::PART_HAIR_STYLE:
    case cNoblePortrait::PART_HAIR_COLOR:
    case cNoblePortrait::PART_CLOTHES:
        parts[part] = value;
        break;
    default:
        return;
    }
    portrait.FreeSprites();
}

int32_t cPortraitSystem::NextExistingPart(const cNoblePortrait& portrait, int32_t part, int32_t step)
{
    int32_t m = 0, layer = LAYER_FACE;
    switch (part)
    {
    case cNoblePortrait::PART_AGE: m = 2, layer = LAYER_FACE; break;
    case cNoblePortrait::PART_SKIN: m = 3, layer = LAYER_FACE; break;
    case cNoblePortrait::PART_HAIR_STYLE: m = 3, layer = LAYER_HAIR; break;
    case cNoblePortrait::PART_HAIR_COLOR: m = 5, layer = portrait.IsFemale() ? LAYER_CLOTHES : LAYER_HAIR; break;
    case cNoblePortrait::PART_CLOTHES: m = kPortraitClothesCount, layer = LAYER_CLOTHES; break;
    default: return 0;
    }
    cNoblePortrait copy(portrait);
    const int32_t start = portrait.m_Parts[part];
    int32_t value = start;
    for (int32_t tries = 0; tries < m + 1; ++tries)
    {
        value = PortraitWrap(value + step, m);
        SetPart(copy, part, value);
        if (value == start || FileExists(GetLayerFileName(layer, copy, false).c_str()))
            break;
    }
    return value < 0 ? 0 : value;
}

int32_t cPortraitSystem::NextExistingFace(const cNoblePortrait& portrait, int32_t step)
{
    const bool bFemale = portrait.IsFemale();
    const int32_t m = GetPortraitCount(bFemale);
    const int32_t start = portrait.m_Parts[cNoblePortrait::PART_FACE];
    int32_t face = start;
    for (int32_t tries = 0; tries < m + 1; ++tries)
    {
        face = PortraitWrap(face + step, m);
        if (face == start || cFileSystem::IsDirectory(kPortraitRoot + GetFolderName(bFemale, face)))
            break;
    }
    return face < 0 ? 0 : face;
}

void cPortraitSystem::ChangePart(cNoblePortrait& portrait, int32_t part, int32_t step)
{
    if (part < 0 || part >= cNoblePortrait::kPartCount)
        return;
    int32_t value = 0;
    if (part == cNoblePortrait::PART_FACE)
        value = NextExistingFace(portrait, step);
    else if (part == cNoblePortrait::PART_GENDER)
        value = portrait.IsFemale() ? 0 : 1;
    else
        value = NextExistingPart(portrait, part, step);
    SetPart(portrait, part, value);

    int32_t* parts = portrait.m_Parts;
    if (part == cNoblePortrait::PART_GENDER && !FileExists(GetLayerFileName(LAYER_FACE, portrait, false).c_str()))
    {
        if (!portrait.IsFemale() && parts[cNoblePortrait::PART_SKIN] == kPortraitSkinMedium)
            SetPart(portrait, cNoblePortrait::PART_SKIN, NextExistingPart(portrait, cNoblePortrait::PART_SKIN, 1));
        if (parts[cNoblePortrait::PART_FACE] >= GetPortraitCount(portrait.IsFemale()))
            SetPart(portrait, cNoblePortrait::PART_FACE, NextExistingFace(portrait, 1));
    }
    if (portrait.IsFemale() && parts[cNoblePortrait::PART_HAIR_COLOR] == kPortraitHairGrey)
        SetPart(portrait, cNoblePortrait::PART_HAIR_COLOR, kPortraitHairBlack);
    if (!FileExists(GetLayerFileName(LAYER_CLOTHES, portrait, false).c_str()))
        SetPart(portrait, cNoblePortrait::PART_CLOTHES, NextExistingPart(portrait, cNoblePortrait::PART_CLOTHES, 1));
}

cPortraitSystem& GetPortraitSystem()
{
    static cPortraitSystem s_System;
    return s_System;
}

// ----- script functions ---------------------------------------------------------------

namespace
{
int32_t SF_portrait_getportraititem(GSInterpreter*)
{
    GetPortraitSystem().FindPortraitItem();
    return 0;
}

int32_t SF_portrait_updateportrait(GSInterpreter*)
{
    GetPortraitSystem().DrawPortrait();
    return 0;
}

int32_t SF_portrait_constructdlgportrait(GSInterpreter*)
{
    GetPortraitSystem().UpdateUserPortrait();
    return 0;
}

int32_t SF_portrait_reset(GSInterpreter*)
{
    GetPortraitSystem().ResetTarget();
    return 0;
}

// part direction portrait_changeportraitinfo
int32_t SF_portrait_changeportraitinfo(GSInterpreter* p)
{
    int32_t direction = 0, part = 0;
    if (!p->PopInteger(direction) || !p->PopInteger(part))
        return 0;
    cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo();
    if (!pNoble)
        return 0;
    GetPortraitSystem().ChangePart(pNoble->m_Portrait, part, direction != 0 ? 1 : -1);
    pNoble->m_bChanged = 1;
    return 0;
}

// men women portrait_setmaxportraits
int32_t SF_portrait_setmaxportraits(GSInterpreter* p)
{
    int32_t women = 0, men = 0;
    if (!p->PopInteger(women) || !p->PopInteger(men))
        return 0;
    gPortraitCounts.m_iFemale = int16_t(women);
    gPortraitCounts.m_iMale = int16_t(men);
    return 0;
}
}  // namespace

const GSOperatorEntry g_PortraitFunctions[] = {
    {"portrait_getportraititem", SF_portrait_getportraititem},
    {"portrait_updateportrait", SF_portrait_updateportrait},
    {"portrait_constructdlgportrait", SF_portrait_constructdlgportrait},
    {"portrait_reset", SF_portrait_reset},
    {"portrait_changeportraitinfo", SF_portrait_changeportraitinfo},
    {"portrait_setmaxportraits", SF_portrait_setmaxportraits},
    {nullptr, nullptr},
};

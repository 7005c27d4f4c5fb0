/*
 * Turns a house's colour, trim and pattern numbers into textures and draws them as layered shields
 * in dialog items. Building and drawing are separate steps: the build methods cut one cell out of
 * a gold or white sheet into a material the record owns, and DrawHouseHeraldry only uses what is
 * already there. CreateSprites has to run after the scripts have set the sprite files and shield
 * size, and before shields can show their layers. The preview has its own record, which is copied
 * from the noble profile being edited and rebuilt on demand. The script operators at the end drive
 * all this through the single object GetHeraldrySystem returns.
 */
#include "houses/cHeraldrySystem.h"

#include <string>

#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgItem.h"
#include "houses/cColorSystem.h"
#include "houses/cPlayerList.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cTexture.h"
#include "shell/FrontEndItems.h"
#include "shell/NobleProfiles.h"
#include "shell/Patterns.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

namespace
{
// Takes the pointer by reference and nulls it, so releasing the same member twice does nothing the
// second time.
void ReleaseMaterial(cMaterial*& pMaterial)
{
    if (pMaterial)
        pMaterial->Release();
    pMaterial = nullptr;
}

// The sheet's texels of cell p (cells of size x size, row-major); false when
// the sheet has no texture or the cell lies outside it.
bool CellOf(cMaterial* pSheet, int32_t p, int32_t size, cTexture*& pTexture, RECT& cell)
{
    pTexture = pSheet ? pSheet->GetTexture(0) : nullptr;
    if (!pTexture || p < 0 || size <= 0)
        return false;
    const int32_t columns = pTexture->m_sImageWidth / size;
    // A sheet narrower than one cell would give zero columns and a division by zero below.
    if (columns <= 0)
        return false;
    // With a sheet 512 wide and cells of 64 there are 8 columns, so cell 19 is column 3, row 2: x
    // 192, y 128.
    const int32_t x = (p % columns) * size, y = (p / columns) * size;
    // Only the height needs a test, since the column is below the number of whole cells that fit
    // the width.
    if (y + size > pTexture->m_sImageHeight)
        return false;
    cell = RECT{x, y, x + size, y + size};
    return true;
}

// A new material of size x size holding the cell; null when there is nothing to copy.
cMaterial* CopyCell(cMaterial* pSheet, int32_t pattern, int32_t size)
{
    cTexture* pSource = nullptr;
    RECT cell{};
    if (!g_pMaterialManager || !CellOf(pSheet, pattern, size, pSource, cell))
        return nullptr;
    // The caller owns the new material and has to release it; the house records do so in their
    // release methods.
    cMaterial* pMaterial = g_pMaterialManager->CreateMaterial(size, size, 1, nullptr, nullptr, false);
    if (cTexture* pTarget = pMaterial ? pMaterial->GetTexture(0) : nullptr)
        pTarget->CopyRect(0, 0, pSource, &cell);
    return pMaterial;
}

// The colour of a record (colour 0 for none).
const cColorRecord& ColorOf(const cHouseHeraldry& record)
{
    // The const reference selects the const GetColor. Index 0 is always inside the table, so the
    // fallback can be dereferenced without a test.
    const cColorSystem& colors = GetColorSystem();
    const cColorRecord* p = colors.GetColor(record.m_iColor);
    return p ? *p : *colors.GetColor(0);
}

cMaterial* LoadSheet(const char16_t* pFile)
{
    return g_pMaterialManager ? g_pMaterialManager->GetMaterial(pFile, nullptr, cMaterial::kTypeGeneral, false)
                              : nullptr;
}

// Runs build with the gold and the white sheet, held only meanwhile.
template <class tBuild>
void WithSheets(const char16_t* pGoldFile, const char16_t* pWhiteFile, tBuild build)
{
    cMaterial* pGold = LoadSheet(pGoldFile);
    cMaterial* pWhite = LoadSheet(pWhiteFile);
    // Both sheets are released right after this call, so build must copy what it needs and not
    // keep the pointers. Either one may be null, which BuildSmallTextures and CopyCell check for.
    build(pGold, pWhite);
    ReleaseMaterial(pGold);
    ReleaseMaterial(pWhite);
}

std::unique_ptr<cBillboardSprite> LoadedSprite(const std::u16string& file)
{
    // Returns a sprite object even for an empty file name. Callers therefore test HasPicture, not
    // just the pointer, before drawing.
    auto pSprite = std::make_unique<cBillboardSprite>();
    if (!file.empty())
        pSprite->Load(file.c_str(), nullptr);
    return pSprite;
}

bool HasPicture(const std::unique_ptr<cBillboardSprite>& p) { return p && p->GetMaterial(); }
}  // namespace

// ----- one house's record ---------------------------------------------------------------

cHouseHeraldry::cHouseHeraldry() = default;

cHouseHeraldry::~cHouseHeraldry()
{
    // The shield sprite frees itself through its unique_ptr, but the three materials are plain
    // pointers and have to be released by hand.
    ReleaseSmallTextures();
    ReleaseLargeTexture();
}

void cHouseHeraldry::Save(cByteWriter& out) const
{
    // Load reads the fields in this same order, so the two methods must be changed together.
    out.WriteS32(m_iColor);
    out.WriteS32(m_iTrim);
    out.WriteS32(m_iPattern);
}

bool cHouseHeraldry::Load(cByteReader& in)
{
    // Read into locals first, so that a stream that ends early leaves the record as it was. The
    // values are not range-checked here; HasValidColor and IsComplete do that where they are used.
    int32_t values[3] = {};
    for (int32_t& v : values)
        in.ReadS32(v);
    if (in.Failed())
        return false;
    m_iColor = values[0], m_iTrim = values[1], m_iPattern = values[2];
    return true;
}

void cHouseHeraldry::CreateShieldSprite(int32_t width, int32_t height)
{
    m_pShieldSprite = std::make_unique<cBillboardSprite>();
    m_pShieldSprite->Create(width, height);
}

void cHouseHeraldry::ReleaseSmallTextures()
{
    ReleaseMaterial(m_pNeutralSymbol);
    ReleaseMaterial(m_pHouseSymbol);
}

void cHouseHeraldry::ReleaseLargeTexture() { ReleaseMaterial(m_pLargePattern); }

void cHouseHeraldry::BuildSmallTextures(cMaterial* pGoldSheet, cMaterial* pWhiteSheet)
{
    // Released before the checks, so a record that no longer qualifies ends with no symbols
    // instead of outdated ones.
    ReleaseSmallTextures();
    cMaterial* pSheet = IsGold() ? pGoldSheet : pWhiteSheet;
    // Colour -1 is let through and takes the tint of colour 0 from ColorOf, while 18 or -2 stops
    // here.
    if (!pSheet || !IsComplete() || (m_iColor != -1 && !HasValidColor()))
        return;
    const cColorRecord& c = ColorOf(*this);
    pSheet->SetTint(c.m_uRed, c.m_uGreen, c.m_uBlue, false);
    m_pHouseSymbol = CopyCell(pSheet, m_iPattern, kSmallSize);
    if (m_pHouseSymbol)
    {
        m_pHouseSymbol->SetType(cMaterial::kTypeTinted);
        m_pHouseSymbol->SetTint(c.m_uRed, c.m_uGreen, c.m_uBlue, false);
    }
    // The same cell a second time: the two symbols need separate materials because each carries
    // its own tint.
    m_pNeutralSymbol = CopyCell(pSheet, m_iPattern, kSmallSize);
    if (m_pNeutralSymbol)
    {
        const int32_t* t = GetColorSystem().m_NeutralTint;
        m_pNeutralSymbol->SetType(cMaterial::kTypeTinted);
        m_pNeutralSymbol->SetTint(t[0], t[1], t[2], false);
    }
}

void cHouseHeraldry::BuildLargeTexture(cMaterial* pGoldSheet, cMaterial* pWhiteSheet)
{
    ReleaseLargeTexture();
    // Only the pattern is tested, as the large picture stays untinted; the house's colour comes
    // from the colour sprite drawn beneath it.
    if (IsComplete())
        m_pLargePattern = CopyCell(IsGold() ? pGoldSheet : pWhiteSheet, m_iPattern, kLargeSize);
}

// ----- the system -----------------------------------------------------------------------

cHeraldrySystem& GetHeraldrySystem()
{
    // Kept to the end of the run: the game object releases its sprites when
    // it is cleaned up, which may come after the other statics are gone.
    static cHeraldrySystem* const s_pHeraldry = new cHeraldrySystem();
    return *s_pHeraldry;
}

// The colour and backdrop sprites start as empty objects, while the preview target and blank
// shield stay null until CreateSprites. HasPicture copes with both states.
cHeraldrySystem::cHeraldrySystem()
    : m_pColorSprite(std::make_unique<cBillboardSprite>()), m_pBackdropSprite(std::make_unique<cBillboardSprite>())
{
    for (cHouseHeraldry& h : m_Houses)
        h.Reset();
}

cHeraldrySystem::~cHeraldrySystem() = default;

void cHeraldrySystem::CreateSprites()
{
    // File names and shield size are taken as they stand now; values that heraldry_setdata stores
    // later wait for the next call.
    m_pColorSprite = LoadedSprite(m_SpriteFiles[1]);
    m_pBackdropSprite = LoadedSprite(m_SpriteFiles[0]);
    m_pPreviewTarget = std::make_unique<cBillboardSprite>();
    m_pPreviewTarget->Create(m_iShieldSize, m_iShieldSize);
    for (cHouseHeraldry& h : m_Houses)
        h.CreateShieldSprite(m_iShieldSize, m_iShieldSize);
    m_pBlankShield = LoadedSprite(kBlankShield);
}

void cHeraldrySystem::ReleaseSprites()
{
    ReleaseSmallHeraldry();
    ReleaseLargeHeraldry();
    // The preview record is not one of m_Houses, so the loop in ReleaseLargeHeraldry misses it.
    // With its pattern null, the next UpdatePreview builds it again if the record is complete.
    m_Preview.ReleaseLargeTexture();
    m_pColorSprite = std::make_unique<cBillboardSprite>();
    m_pBackdropSprite = std::make_unique<cBillboardSprite>();
    m_pPreviewTarget.reset();
    m_pBlankShield.reset();
    for (cHouseHeraldry& h : m_Houses)
        h.m_pShieldSprite.reset();
}

void cHeraldrySystem::BuildHouses(bool bLarge)
{
    // The sheets are loaded once for the whole loop instead of once per house.
    WithSheets(bLarge ? kGold128 : kGold64, bLarge ? kWhite128 : kWhite64, [&](cMaterial* pGold, cMaterial* pWhite) {
        for (int32_t i = 0; i < kHouses; ++i)
        {
            // An ID without a player is skipped, and its record keeps the textures it already has.
            if (!gGame.GetPlayer(i))
                continue;
            if (bLarge)
                m_Houses[i].BuildLargeTexture(pGold, pWhite);
            else
                m_Houses[i].BuildSmallTextures(pGold, pWhite);
        }
    });
}

void cHeraldrySystem::BuildSmallHeraldry() { BuildHouses(false); }

void cHeraldrySystem::BuildSmallSymbols(cHouseHeraldry& record)
{
    // Works on the record it is given without asking the player list, unlike BuildHouses.
    WithSheets(kGold64, kWhite64, [&](cMaterial* pGold, cMaterial* pWhite) { record.BuildSmallTextures(pGold, pWhite); });
}

void cHeraldrySystem::ReleaseSmallHeraldry()
{
    for (cHouseHeraldry& h : m_Houses)
        h.ReleaseSmallTextures();
}

void cHeraldrySystem::BuildLargeHeraldry() { BuildHouses(true); }

void cHeraldrySystem::ReleaseLargeHeraldry()
{
    for (cHouseHeraldry& h : m_Houses)
        h.ReleaseLargeTexture();
}

void cHeraldrySystem::DrawHouseHeraldry(cBillboardSprite* pTarget, cHouseHeraldry& record, const RECT& rect)
{
    // Both numbers must be in range: a colour without a pattern, or a pattern without a colour,
    // still counts as not set up.
    if (!record.HasValidColor() || !record.IsComplete())
    {
        // A house not set up yet.
        if (HasPicture(m_pBlankShield))
            m_pBlankShield->Draw(&rect);
        return;
    }
    // The layers are drawn from back to front, so their order matters. A layer without a picture
    // is left out and the others are still drawn.
    if (HasPicture(m_pBackdropSprite))
        m_pBackdropSprite->Draw(&rect);
    if (HasPicture(m_pColorSprite))
    {
        const cColorRecord& c = ColorOf(record);
        m_pColorSprite->UseMaterial(nullptr);
        // The colour word is put together from the record's bytes, so it does not depend on
        // PackColors having run. Red 200, green 16, blue 32 give 0xC81020.
        m_pColorSprite->AddQuad(&rect, nullptr, D3DCOLOR(c.m_uRed) << 16 | D3DCOLOR(c.m_uGreen) << 8 | c.m_uBlue,
                                cBillboardSprite::kOwnAlpha);
        // Flushed before the pattern is queued on a different sprite, so that the pattern comes
        // out on top of the colour.
        FlushQuads(m_pColorSprite.get());
    }
    // Without a built pattern the shield shows backdrop and colour only.
    if (pTarget && record.m_pLargePattern)
    {
        // The whole pattern, whatever size the target sprite was made at.
        const RECT whole{0, 0, cHouseHeraldry::kLargeSize, cHouseHeraldry::kLargeSize};
        // Set on each draw because a rebuild replaces m_pLargePattern with a new material.
        pTarget->UseMaterial(record.m_pLargePattern);
        pTarget->AddQuad(&rect, &whole, 0xFFFFFF, cBillboardSprite::kOwnAlpha);
        FlushQuads(pTarget);
    }
}

void cHeraldrySystem::ShowHouseHeraldry(const char16_t* pItemName, int32_t player)
{
    DlgItem* pItem = pItemName ? FindFrontEndItem(pItemName) : nullptr;
    if (!pItem)
        return;
    // All three conditions are needed: an open panel whose list box does not exist still lets the
    // shield show.
    const bool bNoCampaign = IsDialogOpen(u"Player_setup_CampaignPanel") &&
                             FrontEndList(u"Player_Setup_CampaignSubListbox").Exists() &&
                             FrontEndList(u"Player_Setup_CampaignSubListbox").Selected() < 0;
    const bool bShown = !bNoCampaign && !IsDialogOpen(u"Player_setup_SaveGamePanel");
    cPlayer* pHouse = gGame.GetPlayer(player);
    cHouseHeraldry* pRecord = GetHouseHeraldry(player);
    if (!bShown || !pHouse || !pRecord)
    {
        // The help goes too, so a hidden item does not keep the name of the house it showed
        // before.
        pItem->SetVisible(false);
        pItem->DeleteHelp();
        return;
    }
    pItem->SetVisible(true);
    // Nothing is built here. BuildLargeHeraldry has to run first for the pattern to appear, and
    // CreateSprites for the record to have a target sprite.
    DrawHouseHeraldry(pRecord->m_pShieldSprite.get(), *pRecord, pItem->GetRect());
    pItem->CreateHelp(cPlayer::GetDisplayName(pHouse));
}

void cHeraldrySystem::SetBattleScoringHeraldry(int32_t player, int32_t slot)
{
    if (slot < 0 || slot > 7)
        return;
    // Slot 3 gives "BattleScoring_Screen_Heraldry3". The player ID stored there is what
    // heraldry_updateplayerheraldry reads back to know whose shield to draw.
    const std::u16string name = u"BattleScoring_Screen_Heraldry" + Utf8ToU16(std::to_string(slot));
    if (DlgItem* pItem = FindFrontEndItem(name.c_str()))
        pItem->SetUserValue(player);
}

DlgItem* cHeraldrySystem::FindPreviewItem()
{
    // The player setup item is the fallback; an open noble editor wins over an open noble
    // selection.
    const char16_t* pName = u"Player_setup_heraldry_texture";
    if (IsDialogOpen(u"NobleInfo_Editor_Dlg"))
        pName = u"NobleInfo_Editor_Heraldry";
    else if (IsDialogOpen(u"Multiplayer_Select_Noble"))
        pName = u"Mulitplayer_Select_Noble_heraldry_texture";
    // Item and rectangle are remembered, and UpdatePreview draws into the remembered rectangle.
    // This has to be called again after the dialog changes; when no item is found the rectangle is
    // empty.
    m_pPreviewItem = FindFrontEndItem(pName);
    m_PreviewRect = m_pPreviewItem ? m_pPreviewItem->GetRect() : RECT{};
    return m_pPreviewItem;
}

void cHeraldrySystem::UpdatePreview(cHouseHeraldry& record)
{
    // The flag is needed for a change from one pattern to another, since the old picture is then
    // still there. The second test covers the first build and the time after ReleaseSprites.
    if (m_bPreviewRebuild || (!record.m_pLargePattern && record.IsComplete()))
    {
        // The 128-pixel sheets are held only while a build runs: loaded for this one.
        WithSheets(kGold128, kWhite128,
                   [&](cMaterial* pGold, cMaterial* pWhite) { record.BuildLargeTexture(pGold, pWhite); });
        m_bPreviewRebuild = false;
    }
    DrawHouseHeraldry(m_pPreviewTarget.get(), record, m_PreviewRect);
}

namespace
{
// The three name helpers give an empty text for an index without an entry, and otherwise a pointer
// into the entry's own string, not a copy.
const char16_t* PatternName(int32_t i)
{
    const cPatternSystem::Entry* p = GetPatternSystem().GetEntry(i);
    return p ? p->m_DisplayText.c_str() : u"";
}

const char16_t* ColorName(int32_t i)
{
    const cColorRecord* p = GetColorSystem().GetColor(i);
    return p ? p->m_Name.c_str() : u"";
}

const char16_t* TrimName(int32_t i)
{
    const cColorRecord* p = GetColorSystem().GetTrim(i);
    return p ? p->m_Name.c_str() : u"";
}
}  // namespace

void cHeraldrySystem::ChangeNobleHeraldry(int32_t kind, int32_t value, bool bRelative)
{
    cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo();
    // Indexed by kind, in the same order as fields below. The editor offers 8 colours, fewer than
    // the 18 in the colour table.
    static constexpr int32_t kRanges[3] = {8, 2, 40};
    if (!pNoble || kind < 0 || kind > 2)
        return;
    int32_t* fields[3] = {&pNoble->m_iColor, &pNoble->m_iTrim, &pNoble->m_iPattern};
    const int32_t range = kRanges[kind];
    if (bRelative)
    {
        // One wrap round the range: colour 7 plus 1 gives 8 and becomes 0, colour 0 minus 1 gives
        // -1 and becomes 7.
        value += *fields[kind];
        if (value < 0)
            value += range;
        else if (value >= range)
            value -= range;
        // An absolute value does not set the flag; heraldry_updateheraldry notices that change
        // when it compares the profile with the preview record.
        m_bPreviewRebuild = true;
    }
    // Catches absolute values out of range and steps too long for one wrap: colour 7 plus 10 is
    // 17, wraps to 9 and is held at 7.
    value = value < 0 ? 0 : value >= range ? range - 1 : value;
    *fields[kind] = value;
    if (kind == 0)
        SetFrontEndItemText(u"HeraldryColorTextbox", ColorName(value), false);
    else if (kind == 1)
        SetFrontEndItemText(u"HeraldryTrimTextbox", TrimName(value), false);
    else
        SetFrontEndItemText(u"HeraldryPatternTextbox", PatternName(value), false);
    // Set on every accepted call, even when the value ends up the same.
    pNoble->m_bChanged = 1;
}

void cHeraldrySystem::FillEditorTextboxes(bool bDefaults)
{
    const cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo();
    // False also when there is no current noble, which keeps the lines below from reading through
    // a null pointer; they then show the names of entry 0. Only the texts change, not the profile.
    const bool bOwn = !bDefaults && pNoble;
    SetFrontEndItemText(u"HeraldryColorTextbox", ColorName(bOwn ? pNoble->m_iColor : 0), false);
    SetFrontEndItemText(u"HeraldryTrimTextbox", TrimName(bOwn ? pNoble->m_iTrim : 0), false);
    SetFrontEndItemText(u"HeraldryPatternTextbox", PatternName(bOwn ? pNoble->m_iPattern : 0), false);
}

void cHeraldrySystem::ResetAll()
{
    // The preview record, the sprites and the built textures are left alone. Reset houses draw the
    // blank shield, and the preview needs FindPreviewItem again before it has a rectangle to draw
    // into.
    m_pPreviewItem = nullptr;
    m_PreviewRect = RECT{};
    for (cHouseHeraldry& h : m_Houses)
        h.Reset();
}

// ----- script operators -----------------------------------------------------------------

namespace
{
// mode 0: "file" sprite 0 heraldry_setdata; mode 1: size 1 heraldry_setdata.
int32_t SF_heraldry_setdata(GSInterpreter* p)
{
    int32_t mode = 0;
    // The mode is on top of the stack and decides what is popped next; with an unknown mode the
    // remaining arguments stay where they are.
    if (!p->PopInteger(mode))
        return 0;
    cHeraldrySystem& heraldry = GetHeraldrySystem();
    if (mode == 0)
    {
        int32_t sprite = 0;
        const bool bSprite = p->PopInteger(sprite);
        // Popped even when the sprite number failed, so that both arguments leave the stack.
        const char16_t* pFile = p->PopString();
        if (bSprite && pFile && (sprite == 0 || sprite == 1))
            heraldry.m_SpriteFiles[sprite] = pFile;
    }
    else if (mode == 1)
    {
        int32_t size = 0;
        if (p->PopInteger(size))
            heraldry.m_iShieldSize = size;
    }
    return 0;
}

int32_t SF_heraldry_getheraldryitem(GSInterpreter*)
{
    // The returned item is not needed: the call is made for the item and rectangle it remembers
    // for UpdatePreview.
    GetHeraldrySystem().FindPreviewItem();
    return 0;
}

int32_t SF_heraldry_updateheraldry(GSInterpreter*)
{
    cHeraldrySystem& heraldry = GetHeraldrySystem();
    cHouseHeraldry& preview = heraldry.GetPreviewRecord();
    // Without a current noble the preview keeps its last values and is simply drawn again.
    if (const cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo())
    {
        // Has to be compared before the copy below makes the records equal. The trim counts
        // because it selects the gold or the white sheet.
        if (preview.m_iColor != pNoble->m_iColor || preview.m_iTrim != pNoble->m_iTrim ||
            preview.m_iPattern != pNoble->m_iPattern)
            heraldry.m_bPreviewRebuild = true;
        preview.m_iColor = pNoble->m_iColor;
        preview.m_iTrim = pNoble->m_iTrim;
        preview.m_iPattern = pNoble->m_iPattern;
    }
    heraldry.UpdatePreview(preview);
    return 0;
}

int32_t SF_heraldry_updateplayerheraldry(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    if (!pName || !*pName)
        return 0;
    // The item itself carries the player ID as its user value, so the script passes only the name.
    if (const DlgItem* pItem = FindFrontEndItem(pName))
        GetHeraldrySystem().ShowHouseHeraldry(pName, pItem->GetUserValue());
    return 0;
}

// slot "item": the political screen lists no houses yet, so its first listed house is 0.
int32_t SF_heraldry_updatePLIheraldry(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    int32_t slot = 0;
    // The pop comes first in the test so that the slot leaves the stack even when the name is
    // null.
    if (p->PopInteger(slot) && pName)
        GetHeraldrySystem().ShowHouseHeraldry(pName, slot);
    return 0;
}

int32_t SF_heraldry_reset(GSInterpreter*)
{
    GetHeraldrySystem().ResetAll();
    return 0;
}

// kind value relative NobleEditorChangeHeraldryInfo
int32_t SF_NobleEditorChangeHeraldryInfo(GSInterpreter* p)
{
    // Popped in the reverse of the written order. Each pop stands before ok so that all three run
    // even if one fails.
    int32_t relative = 0, value = 0, kind = 0;
    bool ok = p->PopInteger(relative);
    ok = p->PopInteger(value) && ok;
    ok = p->PopInteger(kind) && ok;
    if (!ok)
        return 0;
    GetHeraldrySystem().ChangeNobleHeraldry(kind, value, relative != 0);
    return 0;
}
}  // namespace

// The null pair marks the end of the table, so new operators go in before it.
const GSOperatorEntry g_HeraldryFunctions[] = {
    {"heraldry_setdata", SF_heraldry_setdata},
    {"heraldry_getheraldryitem", SF_heraldry_getheraldryitem},
    {"heraldry_updateheraldry", SF_heraldry_updateheraldry},
    {"heraldry_updateplayerheraldry", SF_heraldry_updateplayerheraldry},
    {"heraldry_updatePLIheraldry", SF_heraldry_updatePLIheraldry},
    {"heraldry_reset", SF_heraldry_reset},
    {"NobleEditorChangeHeraldryInfo", SF_NobleEditorChangeHeraldryInfo},
    {nullptr, nullptr},
};

void ReleaseLargeSymbolSheets() {}

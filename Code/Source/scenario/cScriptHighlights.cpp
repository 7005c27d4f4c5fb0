// What a lesson points the player at: blinking armies and companies, tile
// markers (an arrow above the tile, or a box the overview map draws),
// flashing buttons, and blinking parcels and borders.
//
// The blink follows the server game's tick: an army that is not steady is lit
// in the first half of every second (ticks 0 to 7 of 15); parcels and border
// posts toggle their highlight every half second (Update). A highlight the
// draw pass lights is renewed every frame by ApplyUnitBlink; one not renewed
// is not drawn.
#include <algorithm>

#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "render/cParticleEmitter.h"
#include "resource/cServerResourceArmy.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cScriptLookups.h"
#include "shell/util_Game.h"

namespace
{
// The arrow stands this high over the tile's ground.
constexpr float kMarkerArrowHeight = 3.1f;

// Lights a client object's graphic for this frame.
void LightObject(const cClientGameObject* pClient)
{
    if (cClientGraphic* pGraphic = pClient ? pClient->m_pGraphic : nullptr)
        pGraphic->SetMarks(pGraphic->m_bSelectedMark != 0, true);
}

cBorderSystem* KingdomBorders()
{
    cKingdomMap* pMap = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    return pMap ? &pMap->GetBorderSystem() : nullptr;
}

void SetPostHighlight(cBorderPost* pPost, bool bOn)
{
    if (bOn)
        pPost->m_uFlags |= BORDER_POST_HIGHLIGHTED;
    else
        pPost->m_uFlags &= uint8_t(~BORDER_POST_HIGHLIGHTED);
}
}  // namespace

// ---------------------------------------------------------------------------
// Units

int32_t cScriptImplementation::BlinkArmy(int32_t iKnight, bool bSteady)
{
    if (scriptlookup::FindKnightArmy(iKnight))
        m_BlinkingArmies.push_back({iKnight, bSteady});
    return int32_t(m_BlinkingArmies.size());
}

// No battle company can be found yet: nothing blinks.
int32_t cScriptImplementation::BlinkCompanyLeader(int32_t, bool) { return int32_t(m_BlinkingCompanies.size()); }
int32_t cScriptImplementation::BlinkCompany(int32_t, bool) { return int32_t(m_BlinkingCompanies.size()); }

void cScriptImplementation::StopBlinkingUnits()
{
    m_BlinkingArmies.clear();
    m_BlinkingCompanies.clear();
}

void cScriptImplementation::HighlightArmyCompanies(int32_t, bool) {}
void cScriptImplementation::HighlightCompanyLeader(int32_t, bool) {}
void cScriptImplementation::HighlightCompany(int32_t, bool) {}

bool cScriptImplementation::IsBlinkOffPhase()
{
    const cServerGame& server = GetServerGame();
    const int32_t iPerSecond = std::max(server.m_iTicksPerSecond, 1);
    return (server.m_iTick % iPerSecond) * 2 >= iPerSecond;
}

void cScriptImplementation::ApplyUnitBlink()
{
    const bool bOff = IsBlinkOffPhase();
    for (const sBlinkingArmy& entry : m_BlinkingArmies)
    {
        if (bOff && !entry.bSteady)
            continue;
        if (const cServerResourceArmyData* pData = scriptlookup::FindKnightArmy(entry.iKnightId))
            LightObject(pData->m_pClientObject);
    }
    if (m_ParcelOverlayLit.none())
        return;
    for (int32_t i = 0; i < scriptlookup::kParcelSlots; ++i)
        if (m_ParcelOverlayLit[size_t(i)])
            if (const cServerResourceParcel* pParcel = scriptlookup::FindParcel(i))
                if (const cServerResourceObject* pBuilding = pParcel->GetMainBuilding())
                    LightObject(pBuilding->m_pClientObject);
}

// ---------------------------------------------------------------------------
// Tile markers

void cScriptImplementation::StartMarkerArrow(sTileMarker& marker)
{
    marker.pArrow = nullptr;
    const cBaseMap* pMap = gGame.GetCurrentMap();
    if (marker.bMapDrawn || !pMap || !pMap->ContainsTile(marker.x, marker.y))
        return;
    const cMapTile& tile = pMap->GetTileMap().GetTile(marker.x, marker.y);
    // The scene keeps a map point (x, y) as (y, height, x).
    marker.pArrow = g_ParticleEmitterList.AddEmitter(u"DownArrow", D3DXVECTOR3(tile.y, tile.z + kMarkerArrowHeight, tile.x), true);
}

int32_t cScriptImplementation::ShowTileMarker(const cTilePos* pTile, bool bMapDrawn, void* pData)
{
    if (pTile)
    {
        // The saved data is 32 bits wide; a marker with an arrow keeps its
        // emitter instead.
        sTileMarker marker{pTile->x, pTile->y, bMapDrawn, bMapDrawn ? int32_t(reinterpret_cast<intptr_t>(pData)) : 0};
        StartMarkerArrow(marker);
        m_TileMarkers.push_back(marker);
    }
    return int32_t(m_TileMarkers.size());
}

void cScriptImplementation::BeginTileMarkerIteration() { m_uNextTileMarker = 0; }

bool cScriptImplementation::GetNextTileMarker(cTilePos* pOut, void** ppData)
{
    while (m_uNextTileMarker < m_TileMarkers.size())
    {
        const sTileMarker& m = m_TileMarkers[m_uNextTileMarker++];
        if (!m.bMapDrawn)
            continue;
        if (pOut)
            *pOut = {m.x, m.y};
        if (ppData)
            *ppData = reinterpret_cast<void*>(intptr_t(m.iData));
        return true;
    }
    return false;
}

void cScriptImplementation::ClearTileMarkers()
{
    for (sTileMarker& m : m_TileMarkers)
        delete m.pArrow;
    m_TileMarkers.clear();
    m_uNextTileMarker = 0;
}

// ---------------------------------------------------------------------------
// Buttons

int32_t cScriptImplementation::HighlightDialogButton(const char* pItem)
{
    std::u16string name;
    if (scriptlookup::FindDialogItem(pItem, name))
        FlashButtons({name});
    return int32_t(m_FlashingButtons.size());
}

void cScriptImplementation::FlashButtons(const std::vector<std::u16string>& names)
{
    for (const std::u16string& name : names)
        if (DlgButton* pButton = scriptlookup::FindButton(name.c_str()))
        {
            pButton->SetFlashing(true);
            m_FlashingButtons.push_back(name);
        }
}

// ---------------------------------------------------------------------------
// Parcels and borders

void cScriptImplementation::BlinkParcel(int32_t iParcel) { m_BlinkingParcels.push_back(iParcel); }

// The border sets name parcels and regions; their posts are looked up in the
// kingdom map's borders as they are now (a rebuild of the borders makes new
// posts), each post once.
void cScriptImplementation::BlinkParcelBorders(int32_t iParcel) { m_BorderParcels.insert(iParcel); }
void cScriptImplementation::BlinkRegionBorders(int32_t iRegion) { m_BorderRegions.insert(iRegion); }

std::set<cBorderPost*> cScriptImplementation::BlinkingBorderPosts() const
{
    std::set<cBorderPost*> posts;
    const cBorderSystem* pBorders = KingdomBorders();
    if (!pBorders || (m_BorderParcels.empty() && m_BorderRegions.empty()))
        return posts;
    for (int32_t iParcel : m_BorderParcels)
        if (iParcel >= 0 && iParcel < kBorderParcelSlots)
            for (cBorderPost* pPost : pBorders->GetParcelPosts(iParcel))
                if (pPost && pPost->m_iModel >= 0)
                    posts.insert(pPost);
    if (!m_BorderRegions.empty())
        for (const auto& pPost : pBorders->GetPosts())
            if (pPost->m_iModel >= 0 && (pPost->m_uFlags & BORDER_POST_REGION_OUTLINE))
                for (int32_t iRegion : m_BorderRegions)
                    if (pPost->HasRegion(iRegion))
                        posts.insert(pPost.get());
    return posts;
}

void cScriptImplementation::ToggleBlinkingHighlights()
{
    for (int32_t i : m_BlinkingParcels)
        if (scriptlookup::FindParcel(i))
            m_ParcelOverlayLit.flip(size_t(i));
    for (cBorderPost* pPost : BlinkingBorderPosts())
        pPost->m_uFlags ^= BORDER_POST_HIGHLIGHTED;
}

void cScriptImplementation::StopAllHighlights()
{
    m_ParcelOverlayLit.reset();
    for (cBorderPost* pPost : BlinkingBorderPosts())
        SetPostHighlight(pPost, false);
    ClearScriptHighlights();
}

void cScriptImplementation::ClearScriptHighlights()
{
    for (const std::u16string& name : m_FlashingButtons)
        if (DlgButton* pButton = scriptlookup::FindButton(name.c_str()))
            pButton->SetFlashing(false);
    m_FlashingButtons.clear();
    m_BlinkingParcels.clear();
    m_BorderParcels.clear();
    m_BorderRegions.clear();
}

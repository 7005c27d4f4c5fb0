// A farmable parcel on a kingdom map for the tests of cultivation: the map kind
// the cultivation system looks for, the tuning of grass fields that grow a
// step a tick, and a rectangle of grass made into a parcel with its region.
#pragma once

#include <utility>

#include "houses/cParcelRegion.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace cultivation_land
{
class FieldMap : public cKingdomMap
{
public:
    int32_t GetMapKind() const override { return KINGDOM; }
    bool IsKingdomMap() const override { return true; }
};

// The tuning reset: grass (terrain 0) cultivable, every growth and reduction
// step without a wait.
inline void InstantGrassTuning()
{
    g_CultivationTuning.Reset();
    g_CultivationTuning.m_CultivableTerrain[0] = 1;
    for (int32_t i = 0; i < cCultivationTuning::kRates; ++i)
        g_CultivationTuning.m_StageSeconds[i] = g_CultivationTuning.m_ReductionSeconds[i] = 0.0f;
    g_CultivationTuning.SetRealTimeVars2TickTime();
}

// The cultivation's globals, its system and the parcel table, pointed at a
// test's own, with the tuning of InstantGrassTuning; Restore takes the records,
// the parcels and the kingdom map down and gives the globals back.
class CultivationGlobals
{
public:
    void Take(cCultivationSystem& system, cServerParcelTable& parcels)
    {
        m_pSystem = &system;
        m_pParcels = &parcels;
        m_pSavedSystem = std::exchange(g_pCultivationSystem, &system);
        m_pSavedParcels = std::exchange(g_pServerParcelTable, &parcels);
        m_SavedTuning = g_CultivationTuning;
        InstantGrassTuning();
    }
    void Restore()
    {
        if (!m_pSystem)
            return;
        m_pSystem->Clear();
        m_pParcels->DeleteAll();
        gGame.GetMapList().SetMap(KINGDOM, nullptr);
        g_CultivationTuning = m_SavedTuning;
        g_pCultivationSystem = m_pSavedSystem;
        g_pServerParcelTable = m_pSavedParcels;
    }

private:
    cCultivationSystem* m_pSystem = nullptr;
    cServerParcelTable* m_pParcels = nullptr;
    cCultivationTuning m_SavedTuning;
    cCultivationSystem* m_pSavedSystem = nullptr;
    cServerParcelTable* m_pSavedParcels = nullptr;
};

// Every tile of the map grass; the w x h rectangle at (x0, y0) the parcel, with
// its region on the map and, when seeded, its seed tile in the corner.
inline void MarkParcelLand(cKingdomMap& map, int32_t parcel, int32_t x0, int32_t y0, int32_t w, int32_t h,
                           bool seeded)
{
    for (int32_t y = 0; y < map.GetHeightInTiles(); ++y)
        for (int32_t x = 0; x < map.GetWidthInTiles(); ++x)
            map.SetTileLayer(x, y, 0, 1);
    for (int32_t y = y0; y < y0 + h; ++y)
        for (int32_t x = x0; x < x0 + w; ++x)
        {
            map.SetTileParcel(x, y, parcel);
            map.GetBorderSystem().RecordParcelTile(parcel, x, y);
        }
    cParcelRegion* record = map.GetParcelRegions().Get(parcel);
    record->Init();
    record->m_iParcelId = parcel;
    record->m_uFlags |= PARCEL_REGION_ON_MAP;
    if (seeded)
        record->SetSeedTile(0, x0, y0);
}
}  // namespace cultivation_land

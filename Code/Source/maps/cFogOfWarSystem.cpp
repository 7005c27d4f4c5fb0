/*
 * Holds the fog switch and the viewing player in one shared object. Switching off goes through the
 * active parcel regions and zeroes the viewing player's flags there, while switching on just sets
 * the flag. A new viewing player makes the kingdom map redraw its terrain and overview.
 */
#include "maps/cFogOfWarSystem.h"

#include "houses/cParcelRegion.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverviewMap.h"
#include "shell/util_Game.h"

namespace
{
cFogOfWarSystem s_Fog;

cParcelRegionlist* KingdomParcelRegions()
{
    cKingdomMap* map = dynamic_cast<cKingdomMap*>(gGame.GetKingdomMap());
    return map ? &map->GetParcelRegions() : nullptr;
}
}  // namespace

cFogOfWarSystem& GetFogOfWarSystem()
{
    return s_Fog;
}

void cFogOfWarSystem::Enable()
{
    m_bOn = true;
    SetViewingPlayer(gGame.m_User.m_iPlayerID);
}

void cFogOfWarSystem::Toggle()
{
    Toggle(KingdomParcelRegions());
}

void cFogOfWarSystem::Toggle(cParcelRegionlist* regions)
{
    if (!m_bOn)
    {
        m_bOn = true;
        return;
    }
    m_iChangedParcels = 0;
    if (regions)
        for (int32_t id : regions->GetActive())
            if (cParcelRegion* r = regions->Get(id))
                m_iChangedParcels += r->SetFlags(0, m_iViewingPlayer) ? 1 : 0;
    m_bOn = false;
}

void cFogOfWarSystem::SetViewingPlayer(int32_t player)
{
    m_iViewingPlayer = player;
    ++m_iRedraws;
    // The kingdom map shows the new player's view: its terrain patches refresh in
    // full at their next draw, and its overview is painted anew.
    cBaseMap* map = gGame.GetKingdomMap();
    if (!map)
        return;
    map->InvalidateTerrain(true);
    if (cOverviewMap* o = map->GetOverviewMap())
        o->Rebuild();
}

void cFogOfWarSystem::MatchGameFlags(uint32_t flags)
{
    // Toggling happens on a mismatch alone: with flags 0x80000000 and the fog on, Toggle clears
    // the parcels; with the fog already off nothing is touched.
    const bool wantOn = (flags & 0x80000000u) == 0;
    if (m_bOn != wantOn)
        Toggle();
}

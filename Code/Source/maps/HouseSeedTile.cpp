/*
 * Follows a house's first or last region to its first or last parcel and returns that parcel's
 * seed tile.
 */
#include "maps/HouseSeedTile.h"

#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "maps/cKingdomMap.h"

bool FindHouseSeedTile(cKingdomMap& map, const cPlayer& house, bool bFirst, int32_t& x, int32_t& y)
{
    const std::vector<int32_t>& regions = house.GetOwnedRegions();
    if (regions.empty())
        return false;
    const cRegion* region = map.GetRegionList().GetRegion(bFirst ? regions.front() : regions.back());
    if (!region || region->m_Parcels.empty())
        return false;
    const cParcelRegion* parcel =
        map.GetParcelRegions().GetUsed(bFirst ? region->m_Parcels.front() : region->m_Parcels.back());
    if (!parcel || parcel->m_Seed[0] < 0 || parcel->m_Seed[1] < 0)
        return false;
    // The outputs are written only after every check has passed, so on false the caller's x and y
    // are unchanged.
    x = parcel->m_Seed[0];
    y = parcel->m_Seed[1];
    return true;
}

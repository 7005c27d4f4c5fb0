// Where the camera finds a house's home on the kingdom map.
#pragma once

#include <cstdint>

class cKingdomMap;
class cPlayer;

// The seed tile of the first parcel of the house's first region (bFirst), or
// of the last parcel of its last region; false when the house has no region,
// the region no parcel or the parcel no seed tile.
bool FindHouseSeedTile(cKingdomMap& map, const cPlayer& house, bool bFirst, int32_t& x, int32_t& y);

// The kingdom map of the benchmarks of the server's passes: 512 x 512 tiles
// in parcels of 23 x 23 tiles, numbered row by row, 500 of them.
#pragma once

#include <cstdint>

#include "maps/cKingdomMap.h"
#include "resource/cServerResourceParcel.h"

class ParcelGridMap : public cKingdomMap
{
public:
    static constexpr int32_t kMapTiles = 512;
    static constexpr int32_t kParcelTiles = 23;

    int32_t GetMapKind() const override { return KINGDOM; }
    bool IsKingdomMap() const override { return true; }
    int32_t GetParcelAtTile(int32_t x, int32_t y) const override
    {
        const int32_t id = (y / kParcelTiles) * (kMapTiles / kParcelTiles + 1) + x / kParcelTiles;
        return id < cServerParcelTable::kSlots ? id : -1;
    }
};

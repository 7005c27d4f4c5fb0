// The map base class. Only what other subsystems already call is here so far.
#pragma once

#include <cstdint>

class cBaseMap
{
public:
    virtual ~cBaseMap() = default;

    // Tile (x, y) is record x + y * width of the tile grid: with bSet the bits are
    // OR-ed into its flag word, else cleared; nothing when the map has no tile grid.
    void SetTileFlags(int32_t x, int32_t y, uint16_t uBits, bool bSet);
};

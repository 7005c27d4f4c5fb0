#include "maps/cBaseMap.h"

void cBaseMap::SetTileFlags(int32_t, int32_t, uint16_t, bool)
{
    // No map has a tile grid yet.
}

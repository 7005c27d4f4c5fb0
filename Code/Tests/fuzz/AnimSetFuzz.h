// What every animation set read from arbitrary table bytes keeps: the
// manager's slot count, file names without a TAB or CR (in a choreography
// never the keep mark "N/A"), and no animation (the targets run without a Granny system,
// so only the table's reading is exercised).
#pragma once

#include <cstring>

#include "client/cAnimSet.h"

namespace animsetfuzz
{
inline void CheckSet(const cAnimSet& set, int32_t slotCount, bool choreography)
{
    if (set.GetSlotCount() != slotCount)
        __builtin_trap();
    for (int32_t slot = 0; slot < slotCount; ++slot)
    {
        const char* file = set.GetSlotFileName(slot);
        if (!file || std::strchr(file, '\t') || std::strchr(file, '\r') ||
            (choreography && std::strcmp(file, "N/A") == 0))
            __builtin_trap();
        if (set.GetSlotAnimation(slot))
            __builtin_trap();
    }
    if (set.GetSlotFileName(-1) || set.GetSlotFileName(slotCount) || set.GetSlotAnimation(slotCount))
        __builtin_trap();
}
}  // namespace animsetfuzz

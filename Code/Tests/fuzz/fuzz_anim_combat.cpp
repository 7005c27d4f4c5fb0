// libFuzzer target for the combat animation set table
// ("Graphics\CombatAnimDB.txt"): arbitrary bytes as the table. One set per
// row, each keyed by its first cell and entered; its key finds a set of the
// same hash entered no earlier than it.
#include <cstdint>

#include "AnimSetFuzz.h"
#include "client/cAnimSetManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    animsetfuzz::CheckSetTable<cCombatAnimSetManager>(data, size, [](const cAnimSet&) { return true; });
    return 0;
}

// libFuzzer target for the "GameParcelRegionList" chunk body: the per-game state
// of the 500 parcel region records and the active list. A body that loads saves,
// loads again and saves to the same bytes; one that fails leaves the list as it was.
#include "HouseChunkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return housefuzz::RoundTrip<cParcelRegionlist>(
        data, size, [](const cParcelRegionlist& t, cByteWriter& out) { t.SaveGameState(out); },
        [](cParcelRegionlist& t, cByteReader& in) { return t.LoadGameState(in); });
}

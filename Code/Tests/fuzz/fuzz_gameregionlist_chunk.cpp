// libFuzzer target for the "GameRegionList" chunk body: the 101 full region records and the defined list.
// A body that loads saves, loads again and saves to the same bytes; one that
// fails leaves the table as it was.
#include "HouseChunkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return housefuzz::RoundTrip<cRegionList>(
        data, size, [](const cRegionList& t, cByteWriter& out) { t.SaveGameState(out); },
        [](cRegionList& t, cByteReader& in) { return t.LoadGameState(in); });
}

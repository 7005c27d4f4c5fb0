// libFuzzer target for the "RegionList" chunk body: the region headers of the map (25 for version 0).
// A body that loads saves, loads again and saves to the same bytes; one that
// fails leaves the table as it was.
#include "HouseChunkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return housefuzz::RoundTrip<cRegionList>(
        data, size, [](const cRegionList& t, cByteWriter& out) { t.Save(out); },
        [](cRegionList& t, cByteReader& in) { return t.Load(in); });
}

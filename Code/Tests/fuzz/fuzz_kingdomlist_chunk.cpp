// libFuzzer target for the "GameKingdomList" chunk body: the 30 kingdoms of versions 0..5 and the defined list.
// A body that loads saves, loads again and saves to the same bytes; one that
// fails leaves the table as it was.
#include "HouseChunkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return housefuzz::RoundTrip<cKingdomList>(
        data, size, [](const cKingdomList& t, cByteWriter& out) { t.Save(out); },
        [](cKingdomList& t, cByteReader& in) { return t.Load(in); });
}

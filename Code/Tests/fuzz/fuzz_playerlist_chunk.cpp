// libFuzzer target for the "GamePlayerList" chunk body: at most 16 houses, a failed load leaves the list empty.
// A body that loads saves, loads again and saves to the same bytes; one that
// fails leaves the table as it was.
#include "HouseChunkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return housefuzz::RoundTrip<cPlayerList>(
        data, size, [](const cPlayerList& t, cByteWriter& out) { t.Save(out); },
        [](cPlayerList& t, cByteReader& in) { return t.Load(in); });
}

// libFuzzer target for the "ParcelRegionList" chunk body: the map's 500 parcel
// region records (241 in version 0). A body that loads saves, loads again and
// saves to the same bytes; one that fails leaves no record on the map.
#include "HouseChunkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cParcelRegionlist* s_pList = new cParcelRegionlist();
    cByteReader in(data, size);
    if (!s_pList->Load(in))
    {
        for (int32_t i = 0; i < kParcelRegionCount; ++i)
            if (s_pList->Get(i)->IsUsed() || s_pList->Get(i)->m_Seed[0] != -1)
                std::abort();
        return 0;
    }
    return housefuzz::RoundTrip<cParcelRegionlist>(
        data, size, [](const cParcelRegionlist& t, cByteWriter& out) { t.Save(out); },
        [](cParcelRegionlist& t, cByteReader& r) { return t.Load(r); });
}

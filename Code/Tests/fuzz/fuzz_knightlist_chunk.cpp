// libFuzzer target for the body of the "GameKnightList" chunk: the first byte
// chooses the resource-data version (2 or 7), the rest is the body. A body
// that loads holds no more knights than its bytes can, saves, loads again and
// saves to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "RoundTripFuzz.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int32_t version = (data[0] & 1) ? 7 : 2;
    cKnightList first;
    cByteReader in(data + 1, size - 1);
    if (!first.Load(in, version))
        return 0;
    if (size_t(first.GetCount()) * cKnightList::kMinKnightRecordBytes > size)
        std::abort();
    first.AfterLoad();
    RequireSameSaveAgain(
        first,
        [](const cKnightList& list, cByteWriter& out) {
            if (!list.Save(out))
                std::abort();
        },
        [&](cKnightList& list, cByteReader& again) {
            return list.Load(again, 7) && list.GetNextKnightID() == first.GetNextKnightID();
        });
    return 0;
}

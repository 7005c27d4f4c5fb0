// libFuzzer target for the body of the "GameShipList" chunk: the first byte
// chooses the resource-data version (4, with float headings, or 7), the rest
// is the body. A body that loads holds no more ships than its bytes can, no
// two of one ID, saves, loads again and saves to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

#include "RoundTripFuzz.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerShipList.h"

namespace
{
void RequireDistinctIDs(const cServerShipList& list)
{
    std::unordered_set<int32_t> ids;
    for (const auto& ship : list.GetShips())
        if (!ids.insert(ship->GetShipData().GetID()).second)
            std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int32_t version = (data[0] & 1) ? 7 : 4;
    cServerShipList first;
    cByteReader in(data + 1, size - 1);
    const bool loaded = first.Load(in, version);
    if (first.GetShipCount() * 80 > size)
        std::abort();
    RequireDistinctIDs(first);
    if (loaded)
        RequireSameSaveAgain(
            first, [](const cServerShipList& list, cByteWriter& out) { list.Save(out); },
            [&](cServerShipList& list, cByteReader& again) {
                return list.Load(again, 7) && list.GetShipCount() == first.GetShipCount();
            });
    return 0;
}

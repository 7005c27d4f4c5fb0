// libFuzzer target for an army's save record with its knights and orders: the
// first byte chooses the resource-data version (6 or 7), the rest is the
// record. A record that loads holds no more knights and orders than its bytes
// can, saves, loads again and saves to the same bytes (unresolved, the army
// saves no knights, so the two saves are compared with each other).
#include <cstdint>
#include <cstdlib>

#include "RoundTripFuzz.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerResourceArmyData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int32_t version = (data[0] & 1) ? 7 : 6;
    cServerResourceArmyData first;
    cByteReader in(data + 1, size - 1);
    if (!first.Load(in, version))
        return 0;
    if (size_t(first.GetOrderCount()) * 2 > size || first.m_LoadedKnightIDs.size() * 4 > size)
        std::abort();
    RequireSameSaveAgain(
        first, [](const cServerResourceArmyData& army, cByteWriter& out) { army.Save(out); },
        [&](cServerResourceArmyData& army, cByteReader& again) {
            return army.Load(again, 7) && army.GetOrderCount() == first.GetOrderCount();
        });
    return 0;
}

// libFuzzer target for the body of the "GameArmyList" chunk (the armies with
// their orders): the first byte chooses the resource-data version (6 or 7),
// the rest is the body. A body that loads holds no more armies than its bytes
// can, keeps its next army ID, saves, loads again and saves to the same bytes
// (unresolved, the armies save no knights, so the two saves are compared with
// each other).
#include <cstdint>
#include <cstdlib>

#include "RoundTripFuzz.h"
#include "resource/cServerResourceArmy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int32_t version = (data[0] & 1) ? 7 : 6;
    cServerArmyList first;
    g_pServerArmyList = &first;
    cByteReader in(data + 1, size - 1);
    const bool loaded = first.Load(in, version);
    if (size_t(first.GetArmyCount()) * 20 > size)
        std::abort();
    if (loaded)
    {
        first.RelinkAfterLoad();
        RequireSameSaveAgain(
            first,
            [](const cServerArmyList& list, cByteWriter& out) {
                if (!list.Save(out))
                    std::abort();
            },
            [&](cServerArmyList& list, cByteReader& again) {
                return list.Load(again, 7) && list.GetNextArmyID() == first.GetNextArmyID() &&
                       list.GetArmyCount() == first.GetArmyCount();
            });
    }
    g_pServerArmyList = nullptr;
    return 0;
}

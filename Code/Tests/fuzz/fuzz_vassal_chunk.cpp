// libFuzzer target for the vassal system's chunk "GameVassalSystem": the first
// byte picks the vassal data version (0..4), the rest is the body, loaded over
// a table of four vassals. A body that loads must save, load and save again
// to the same bytes; every vassal of every pool must be one of the table.
#include <cstdint>
#include <vector>

#include "VassalFuzz.h"
#include "core/ByteStream.h"

namespace
{
void CheckPools(cVassalSystem& system)
{
    for (const auto* pool : {&system.GetAvailablePool(), &system.GetHomelessPool(), &system.GetCapturedPool(),
                             &system.GetDeadList(), &system.GetInGameList()})
        for (const cVassal* v : *pool)
            if (system.FindVassal(v->m_iVassalID) != v || v->m_iType < 0 || v->m_iType > 7 || v->m_iPowerLevel < 0 ||
                v->m_iPowerLevel > 3)
                __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vassalfuzz::SetUpWorld();
    if (size < 1)
        return 0;
    auto system = vassalfuzz::FreshSystem();
    for (int32_t id = 0; id < 4; ++id)
        system->GetDB().RegisterVassal(std::make_unique<cVassal>(u"Table", id % 4, id % 4, -1, nullptr, 30, 10), id);
    cByteReader in(data + 1, size - 1);
    if (!system->Load(in, data[0] % 5))
        return 0;
    CheckPools(*system);
    std::vector<uint8_t> first, second;
    cByteWriter w1(first);
    system->Save(w1);
    cByteReader again(first.data(), first.size());
    if (!system->Load(again, kVassalDataVersion) || again.Remaining() != 0)
        __builtin_trap();
    CheckPools(*system);
    cByteWriter w2(second);
    system->Save(w2);
    if (first != second)
        __builtin_trap();
    system->AfterLoad();
    g_pVassalSystem = nullptr;
    return 0;
}

// libFuzzer target for a vassal name table ("Graphics\EnglishNames.txt" and
// its kin): arbitrary bytes as the table, then new vassals of a house named
// from it one after another. A table with names always gives one (at most
// 259 characters and its ordinal); an empty one leaves the counter texts to
// name the vassal.
#include <cstdint>

#include "VassalFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vassalfuzz::SetUpWorld();
    auto system = vassalfuzz::FreshSystem();
    cVassalNameDB& names = system->GetDB().GetNameTable(0);
    if (!names.LoadText(data, size))
        return 0;
    cPlayer& house = *gGame.GetPlayer(0);
    for (int32_t i = 0; i < 12; ++i)
    {
        g_VassalNaming = {0, -1, -1};
        cVassal* v = system->InGameCreateVassal(i % 4, 0, nullptr, 30, 10);
        if (!v->GetName() || (names.GetCount() > 0 && g_VassalNaming.m_iNameIndex >= names.GetCount()))
            __builtin_trap();
        if (names.GetCount() > 0 && v->m_Name.size() > 259 + 1 + 16)
            __builtin_trap();
        house.mAddVassal2UnassignedPool(v);
    }
    g_VassalNaming = {};
    house.m_UnassignedVassals.clear();
    g_pVassalSystem = nullptr;
    return 0;
}

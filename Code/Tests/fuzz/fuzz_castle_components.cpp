// libFuzzer target for the castle component table ("Graphics\CastleModels.txt"):
// arbitrary bytes as the table. Every type is found by its name or shares it
// with an earlier one, keeps its name's hash, has one of the seven kinds,
// carries the stone flag exactly when its name holds "Stone", sets no flag
// beyond the four, and turns its footprint by swapping its two sides.
#include <cstdint>
#include <cstring>

#include "FuzzScratchFolder.h"
#include "battle/cCastleComponentDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    cCastleComponentDatabase db;
    if (!db.LoadText(data, size))
        __builtin_trap();  // no cell stops the load
    const auto& types = db.GetTypes();
    for (size_t i = 0; i < types.size(); ++i)
    {
        const cCastleComponentType& t = *types[i];
        const cCastleComponentType* found = db.FindComponent(t.m_Name.c_str());
        if (!found)
            __builtin_trap();
        if (found != &t)
        {
            bool earlier = false;
            for (size_t j = 0; j < i; ++j)
                earlier = earlier || types[j].get() == found;
            if (!earlier)
                __builtin_trap();
        }
        if (t.m_iNameHash != HashName8(t.m_Name.c_str()))
            __builtin_trap();
        const int32_t k = t.m_iKind;
        if (k < 0 || (k > 5 && k != 8))
            __builtin_trap();
        if (t.IsStone() != (std::strstr(t.m_Name.c_str(), "Stone") != nullptr) || (t.m_uFlags & ~0xFu))
            __builtin_trap();
        int32_t a = 0, b = 0, c = 0, d = 0;
        t.GetFootprint(cFixed::FromRaw(0), a, b);
        t.GetFootprint(cFixed::FromRaw(0x4000), c, d);
        if (a != t.m_iFootprintB || b != t.m_iFootprintA || c != t.m_iFootprintA || d != t.m_iFootprintB)
            __builtin_trap();
    }
    return 0;
}

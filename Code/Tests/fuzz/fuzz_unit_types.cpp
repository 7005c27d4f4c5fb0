// libFuzzer target for the unit type table ("Graphics\Unittypes.txt"):
// arbitrary bytes as the table. Every type is found by its name or shares it
// with an earlier one, has a known basic type or none, is mounted exactly for
// the cavalry, keeps its texts within 259 characters and its formations
// without duplicates.
#include <algorithm>
#include <cstdint>

#include "FuzzScratchFolder.h"
#include "battle/cUnitTypeDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    cUnitTypeDatabase db;
    if (!db.LoadText(data, size))
        __builtin_trap();  // no cell stops the load
    for (const auto& type : db.GetTypes())
    {
        const cUnitType& t = *type;
        const cUnitType* found = db.FindUnitType(t.m_Name.c_str());
        if (!found || (found != &t && found->m_iID > t.m_iID) || db.FindUnitTypeByID(t.m_iID) != &t)
            __builtin_trap();
        const int32_t basic = t.m_Stats.m_iBasicType;
        if (basic < -1 || basic > 11 || (t.m_Stats.m_bMounted != 0) != (basic == 3 || basic == 4))
            __builtin_trap();
        for (const auto* text : {&t.m_Mesh, &t.m_Texture, &t.m_WeaponMesh, &t.m_Icon, &t.m_SecondWeaponMesh,
                                 &t.m_Column37})
            if (text->size() > 259)
                __builtin_trap();
        for (size_t i = 0; i < t.m_Formations.size(); ++i)
            if (t.m_Formations[i] < 0 || t.m_Formations[i] > 9 ||
                std::count(t.m_Formations.begin(), t.m_Formations.end(), t.m_Formations[i]) != 1)
                __builtin_trap();
    }
    return 0;
}

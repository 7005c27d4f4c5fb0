// libFuzzer target for the body of the "GameBattleSystem" chunk (the combats
// of the kingdom map), read against an army list of four armies (IDs 0 to 3).
// A body that loads holds no more combats than its bytes can, only combat IDs
// below its next combat ID and each once, and armies of the list only; it
// saves, loads again and saves to the same bytes. One that fails leaves no
// combat behind.
#include <cstdint>
#include <cstdlib>

#include "RoundTripFuzz.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cServerArmyList* armies = [] {
        auto* list = new cServerArmyList;
        const float origin[3] = {0, 0, 0};
        for (int32_t id = 0; id < 4; ++id)
            list->mAddArmy2List(list->CreateArmy(id, origin));
        return list;
    }();
    g_pServerArmyList = armies;
    cServerResourceBattleSystem first;
    g_pResourceBattleSystem = &first;
    cByteReader in(data, size);
    if (!first.Load(in))
    {
        if (first.GetCombatCount() != 0)
            std::abort();
        g_pResourceBattleSystem = nullptr;
        return 0;
    }
    if (size_t(first.GetCombatCount()) * 41 > size)
        std::abort();
    for (const auto& combat : first.GetCombats())
    {
        const cServerResourceBattleData& d = combat->GetBattleData();
        if (d.GetID() < 0 || d.GetID() >= first.GetNextCombatID() || first.GetCombatObject(d.GetID()) != combat.get() ||
            d.GetArmyCount() != int32_t(d.m_Armies.size()))
            std::abort();
        for (const cServerResourceArmyData* army : d.m_Armies)
            if (!army || army->GetID() < 0 || army->GetID() > 3)
                std::abort();
    }
    RequireSameSaveAgain(
        first, [](const cServerResourceBattleSystem& s, cByteWriter& out) { s.Save(out); },
        [&](cServerResourceBattleSystem& s, cByteReader& again) {
            return s.Load(again) && s.GetNextCombatID() == first.GetNextCombatID() &&
                   s.GetCombatCount() == first.GetCombatCount();
        });
    g_pResourceBattleSystem = nullptr;
    return 0;
}

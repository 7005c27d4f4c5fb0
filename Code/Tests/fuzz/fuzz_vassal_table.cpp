// libFuzzer target for the vassal table ("Graphics\Vassals.txt"): arbitrary
// bytes as the table. Every vassal read has a power level 0..3 and a type of
// -1..7; his texts, worth, requirements and ability descriptions can be asked
// for, and his full record saves and loads to the same bytes.
#include <cstdint>
#include <vector>

#include "VassalFuzz.h"
#include "core/ByteStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vassalfuzz::SetUpWorld();
    auto system = vassalfuzz::FreshSystem();
    cVassalDB& db = system->GetDB();
    if (!db.LoadText(data, size))
        return 0;
    cPlayer& house = *gGame.GetPlayer(0);
    db.ForEachVassal([&](cVassal& v) {
        if (v.m_iPowerLevel < 0 || v.m_iPowerLevel > 3 || v.m_iType < -1 || v.m_iType > 7 || v.m_Abilities.size() > 8 ||
            v.m_Requirements.size() > 8 || v.m_Name.size() > 259)
            __builtin_trap();
        (void)v.GetTitle();
        (void)v.GetWorth();
        (void)GetVassalPortraitName(true, v.m_iType, v.m_uPortrait);
        (void)v.MeetsAllRequirements(house, false);
        for (cVassalRequirement& r : v.m_Requirements)
            (void)r.GetDescription();
        for (const cVassalAbility& a : v.m_Abilities)
        {
            if (a.IsGarrisonSiegeUnit())
                __builtin_trap();
            (void)a.GetDescription();
        }
        if (v.m_iType < 0)
            return;  // a full record holds a type 0..7
        std::vector<uint8_t> first, second;
        cByteWriter w1(first);
        v.Save(w1);
        cVassal back;
        cByteReader in(first.data(), first.size());
        if (!back.Load(in, kVassalDataVersion))
            __builtin_trap();
        cByteWriter w2(second);
        back.Save(w2);
        if (first != second)
            __builtin_trap();
    });
    g_pVassalSystem = nullptr;
    return 0;
}

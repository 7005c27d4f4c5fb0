// libFuzzer target for the BATTLE_COMPANY rows of a battle scenario: arbitrary
// bytes as a scenario text through the scenario reader, with a small unit type
// table and two vassals. Every record kept has 1..200 soldiers, a player of
// 0..15 and one of the eight facings; a record given by unit type names a type
// of the table and its knight; one that names no known type or vassal keeps
// empty types and sets the error flag. Each record then becomes at most one company of a
// battle, with its record's owner and men and a client record beside it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>

#include "../ShownClientBattle.h"
#include "FuzzScratchFolder.h"
#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cServerBattle.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "core/cFixed.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioLoad.h"
#include "shell/util_Game.h"

namespace
{
const char kUnitTypes[] = "Footmen\tm\tt\ti\tHeavyInfantry\r\n"
                          "Light Cavalry\tm\tt\ti\tLightCavalry\r\n"
                          "Knight\tm\tt\ti\tHeavyInfantry\r\n"
                          "MountedKnight\tm\tt\ti\tHeavyCavalry\r\n"
                          "Crossbowmen\tm\tt\ti\tMissile\r\n";

bool Prepare()
{
    BuildTrigTables();
    BuildAtanTable();
    gGame.m_pUnitTypes = std::make_unique<cUnitTypeDatabase>();
    if (!gGame.m_pUnitTypes->LoadText(reinterpret_cast<const uint8_t*>(kUnitTypes), sizeof kUnitTypes - 1))
        std::abort();
    static cVassalSystem s_Vassals;
    g_pVassalSystem = &s_Vassals;
    for (int32_t id : {3, 7})
    {
        auto v = std::make_unique<cVassal>();
        v->m_iVassalID = id;
        v->SetTroopType(id == 3 ? "Light Cavalry" : "Crossbowmen");
        v->SetSecondTroopType(id == 3 ? "MountedKnight" : "Knight");
        v->AddAbility(61, id == 3 ? 400 : -400, 0, 3, -1);
        s_Vassals.GetDB().AddVassal(std::move(v));
    }
    return true;
}

bool IsFacing(cFixed facing)
{
    static const std::set<int32_t> s_Facings = [] {
        std::set<int32_t> out;
        for (const char* word : {"N", "E", "S", "W", "NE", "SE", "SW", "NW"})
        {
            cFixed f;
            cBattleScenarioCompanyManager::FacingOfWord(word, f);
            out.insert(f.raw);
        }
        return out;
    }();
    return s_Facings.count(facing.raw) != 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    static const bool s_bReady = Prepare();
    (void)s_bReady;
    cBattleScenarioCompanyManager& manager = GetBattleScenarioCompanyManager();
    manager.ClearList();
    {
        cScenarioLoad load;
        load.ReadText(data, size);
    }
    const bool invalid = gbScenarioInvalid != 0;
    if (size_t(manager.GetCount()) > cBattleScenarioCompanyManager::kMaxCompanies)
        std::abort();
    for (int32_t i = 0; i < manager.GetCount(); ++i)
    {
        const cBattleScenarioCompany& r = *manager.GetRecord(i);
        if (r.m_iSoldierCount < 1 || r.m_iSoldierCount > 200 || r.m_iPlayerID < 0 || r.m_iPlayerID > 15 ||
            !IsFacing(r.m_Facing))
            std::abort();
        const cUnitType* soldiers = gGame.m_pUnitTypes->FindUnitType(r.m_SoldierType.c_str());
        // A record without types names no type and no vassal the game knows.
        if (r.m_SoldierType.empty() && !invalid)
            std::abort();
        if (r.m_iVassalID == -1 && !r.m_SoldierType.empty() &&
            (!soldiers || r.m_LeaderType != (soldiers->m_Stats.m_bMounted ? "MountedKnight" : "Knight")))
            std::abort();
    }

    {
        const ShownClientBattle shown;
        cServerBattle battle(0, 0, 0, 0, 0);
        size_t made = 0;
        for (int32_t i = 0; i < manager.GetCount(); ++i)
            if (const cServerBattleCompany* c = manager.AddCompanyToCombat(i, battle))
            {
                const cBattleScenarioCompany& r = *manager.GetRecord(i);
                if (c->m_iPlayerID != r.m_iPlayerID || c->m_iUnitCount != r.m_iSoldierCount)
                    std::abort();
                ++made;
            }
        if (battle.GetCompanies().size() != made || shown.Battle().m_Companies.size() != made)
            std::abort();
    }
    manager.DeleteRecords();
    return 0;
}

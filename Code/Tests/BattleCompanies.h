// The companies of a battle in the order they were added (the battle keeps
// them newest first), for tests that name them by their creation.
#pragma once

#include <vector>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"

inline std::vector<cServerBattleCompany*> InAddOrder(const cServerBattle& battle)
{
    std::vector<cServerBattleCompany*> companies;
    for (auto it = battle.GetCompanies().rbegin(); it != battle.GetCompanies().rend(); ++it)
        companies.push_back(it->get());
    return companies;
}

/*
 * Connects the script commands for fire to the values they set. The table commands read six
 * numbers and replace a whole vector, while the others overwrite one integer that already has a
 * default.
 */
#include "battle/cBattleBurnTuning.h"

#include "battle/cBattleCombatTuning.h"
#include "core/TuningCommands.h"

cBattleBurnTuning g_BattleBurnTuning;

namespace
{
// Six numbers by level in the order written; the table is emptied first and
// stays empty when any of them was missing or of another type.
template <typename T> int32_t PopBurnTable(GSInterpreter* p, std::vector<T>& table)
{
    // The numbers go into a local array first, so a read that breaks off halfway never leaves a
    // partly filled table.
    table.clear();
    T values[cBattleBurnTuning::kLevels] = {};
    bool ok = true;
    // Decided at compile time, so each table type compiles only the call that fits its array:
    // reals for the damage table, integers for the other four.
    if constexpr (std::is_same_v<T, float>)
        ok = PopReals(p, values, cBattleBurnTuning::kLevels);
    else
        ok = PopIntegers(p, values, cBattleBurnTuning::kLevels);
    // Index equals burn level, 0 to 5. After a failed read the size stays 0, so IsFilled is false
    // and At gives 0 for every level.
    if (ok)
        table.assign(values, values + cBattleBurnTuning::kLevels);
    return 0;
}
}  // namespace

// (Lambdas: a member of a global is no template argument for every compiler.)
#define BURN_TABLE(name, member)                                                                      \
    {                                                                                                 \
        name, [](GSInterpreter* p) { return PopBurnTable(p, g_BattleBurnTuning.member); }             \
    }
// Takes the global as a parameter because the oil value lives in g_BattleCombatTuning, not with
// the other burn values.
#define BURN_VALUE(name, global, member)                                                              \
    {                                                                                                 \
        name, [](GSInterpreter* p) { return PopIntegerSetting(p, global.member); }                    \
    }

// The null pair closes the list, so new commands go above it.
const GSOperatorEntry g_BattleBurnFunctions[] = {
    BURN_TABLE("SetBurnDamagePerRound", m_BurnDamagePerRound),
    BURN_TABLE("SetBurnUpgradeCheck", m_BurnUpgradeCheck),
    BURN_TABLE("SetBurnSpreadRating", m_BurnSpreadRating),
    BURN_TABLE("SetBurnDefenseModifier", m_BurnDefenseModifier),
    BURN_TABLE("SetMaxBurnRatio", m_MaxBurnRatio),
    BURN_VALUE("SetDefaultBurnAttackValue", g_BattleBurnTuning, m_iDefaultBurnAttack),
    BURN_VALUE("SetSiegeBurnAttackValue", g_BattleBurnTuning, m_iSiegeBurnAttack),
    BURN_VALUE("SetOilBurnAttackValue", g_BattleCombatTuning, m_iOilBurnAttackValue),
    BURN_VALUE("SetDefaultBurnDefenseValue", g_BattleBurnTuning, m_iDefaultBurnDefense),
    BURN_VALUE("SetSmallDoorBurnDefenseValue", g_BattleBurnTuning, m_iSmallDoorBurnDefense),
    BURN_VALUE("SetLargeDoorBurnDefenseValue", g_BattleBurnTuning, m_iLargeDoorBurnDefense),
    BURN_VALUE("SetTreeBurnDefenseValue", g_BattleBurnTuning, m_iTreeBurnDefense),
    {nullptr, nullptr},
};

#undef BURN_TABLE
#undef BURN_VALUE

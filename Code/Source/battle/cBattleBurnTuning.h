// Fire in a tactical battle: the five burn tables by burn level (0..5), filled
// only by the battle tuning script ("battle.gs"), and the strengths of the fire
// attacks of flame arrows and siege engines. The defenses objects get at
// creation are the forces' and buildings' settings; the ones below are taken
// and kept, and nothing reads them.
#pragma once

#include <cstdint>
#include <vector>

struct GSOperatorEntry;

struct cBattleBurnTuning
{
    static constexpr int32_t kLevels = 6;

    // Hit points lost per burn round at each level.
    std::vector<float> m_BurnDamagePerRound;
    // Rounds at a level before the fire is weighed again.
    std::vector<int32_t> m_BurnUpgradeCheck;
    // The strength of the fire attack a fire at that level makes then.
    std::vector<int32_t> m_BurnSpreadRating;
    // Added to the burn defense of an object burning at that level.
    std::vector<int32_t> m_BurnDefenseModifier;
    // A ratio above entry i raises the level to at least i.
    std::vector<int32_t> m_MaxBurnRatio;

    int32_t m_iDefaultBurnAttack = 40;
    int32_t m_iSiegeBurnAttack = 80;

    int32_t m_iDefaultBurnDefense = 80;
    int32_t m_iSmallDoorBurnDefense = 30;
    int32_t m_iLargeDoorBurnDefense = 40;
    int32_t m_iTreeBurnDefense = 20;

    // The scripts filled all five tables: until then nothing burns.
    bool IsFilled() const
    {
        return m_BurnDamagePerRound.size() == kLevels && m_BurnUpgradeCheck.size() == kLevels &&
               m_BurnSpreadRating.size() == kLevels && m_BurnDefenseModifier.size() == kLevels &&
               m_MaxBurnRatio.size() == kLevels;
    }
    // A table's entry for the level; 0 outside the table.
    template <typename T> static T At(const std::vector<T>& table, int32_t level)
    {
        return level >= 0 && level < int32_t(table.size()) ? table[size_t(level)] : T(0);
    }
};
extern cBattleBurnTuning g_BattleBurnTuning;

// SetBurnDamagePerRound, SetBurnUpgradeCheck, SetBurnSpreadRating,
// SetBurnDefenseModifier, SetMaxBurnRatio (six numbers each, by level; each
// empties its table first); SetDefaultBurnAttackValue, SetSiegeBurnAttackValue,
// SetOilBurnAttackValue; SetDefaultBurnDefenseValue,
// SetSmallDoorBurnDefenseValue, SetLargeDoorBurnDefenseValue,
// SetTreeBurnDefenseValue.
extern const GSOperatorEntry g_BattleBurnFunctions[];

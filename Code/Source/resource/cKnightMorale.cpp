// The knight's morale, combat strength, siege supply and ransom cost, and the
// knight tuning commands that set their constants.
//
// Changing morale (ChangeMorale), in this order: morale += delta within
// 0..100; nothing more for a rise, a knight without army or an army in combat.
// A mercenary knight at or below the disband value goes home at once. Another
// knight at or below the go-home value loses |delta| x men x 0.03 men, then the
// surplus over full men / go-home value x morale; when his own company is
// emptied it keeps one man and, unless he is a garrison knight, his house's
// ratings record the desertion and he goes home. Going home needs an army free
// to act (not in combat, not aboard, no garrison). A go-home value of 0 or less
// sends nobody home.
#include <algorithm>
#include <cmath>

#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassal.h"
#include "core/TuningCommands.h"
#include "resource/cKnightData.h"
#include "resource/cServerResourceArmyData.h"
#include "shell/util_Game.h"

cKnightTuning g_KnightTuning;

namespace
{
constexpr float kMaxMorale = 100.0f;
constexpr float kMenLostPerMoralePoint = 0.03f;
constexpr int32_t kMaxMoraleLevel = 10;
constexpr double kSiegeSupplySeconds = 60.0;

int32_t PowerLevelOf(const cVassal* vassal) { return vassal ? std::clamp(vassal->m_iPowerLevel, 0, 3) : 0; }

// The vassal's morale bonus: -1, 0, +1, +2 by power level, one more for a special vassal.
int32_t MoraleBonus(const cVassal* vassal)
{
    if (!vassal)
        return 0;
    return PowerLevelOf(vassal) - 1 + (vassal->HasRequirements() ? 1 : 0);
}

float StrengthOf(const cUnitType* type) { return type ? type->m_Stats.m_fNormalStrength : 0.0f; }
}

void ComputeKnightDriftTicks()
{
    g_KnightTuning.m_iDriftTicks = SecondsToTicks(g_KnightTuning.m_fDriftTime, gGame.m_Clock.m_dSecondsPerTick);
}

float GetMoraleLevelFactor(int32_t level)
{
    return level >= 1 && level <= kMaxMoraleLevel ? 1.5f - 0.125f * float(level) : 0.0f;
}

void cKnightData::InitMorale()
{
    m_fMorale = m_fMaxMorale = 0.0f;
    m_iMoraleLevel = 0;
    const cUnitType* type = GetCompanyUnitType(0);
    if (!type || type->m_Stats.m_iBasicType >= 6)
        return;
    // The base morale class of the unit type, with the vassal's rank.
    int32_t level = type->m_Stats.m_iLevel + MoraleBonus(GetVassal());
    if (level > kMaxMoraleLevel)
        level = kMaxMoraleLevel;
    if (level <= 0)
        level = 1;
    m_iMoraleLevel = level;
    m_fMaxMorale = m_fMorale = float(5 * level + 45);
}

void cKnightData::ChangeMorale(float delta)
{
    m_fMorale = std::clamp(m_fMorale + delta, 0.0f, kMaxMorale);
    if (delta >= 0.0f || !m_pArmy || m_pArmy->IsInCombat())
        return;
    const cKnightTuning& t = g_KnightTuning;
    if (IsMercenaryKnight())
    {
        if (m_fMorale > t.m_fMercenaryDisbandMorale)
            return;
        if (m_pArmy->IsFreeToAct())
            m_pArmy->KnightGoHome(m_pOwner);
        return;
    }
    if (t.m_fMoraleToGoHome <= 0.0f || m_fMorale > t.m_fMoraleToGoHome)
        return;
    const int32_t current = GetCurrentStrength();
    const int32_t loss = std::min(int32_t(std::fabs(delta) * float(current) * kMenLostPerMoralePoint), current);
    RemoveMenFromEnd(loss);
    const int32_t allowed = int32_t(float(GetFullStrength()) / t.m_fMoraleToGoHome * m_fMorale);
    // Only the surplus over the allowed men leaves in the second taking.
    if (GetCurrentStrength() > allowed)
        RemoveMenFromEnd(GetCurrentStrength() - allowed);
    if (GetCompanyMen(0) > 0)
        return;
    SetCompanyMen(1, 0);
    if (IsGarrisonKnight() || !m_pArmy->IsFreeToAct())
        return;
    const cVassal* vassal = GetVassal();
    const cPlayer* house = GetOwnerPlayer();
    cHouseRatings* ratings = house && g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(m_iPlayer) : nullptr;
    if (ratings && vassal)
    {
        if (vassal->m_iType == VASSAL_KNIGHT)
            ratings->KnightDeserts();
        else
            ratings->MercenaryDeserts();
    }
    m_pArmy->KnightGoHome(m_pOwner);
}

void cKnightData::ApplyMoralePenalty(float x)
{
    if (m_iMoraleLevel != 0)
        ChangeMorale(-(GetMoraleLevelFactor(m_iMoraleLevel) * x));
}

void cKnightData::ApplyForcedMarchMorale()
{
    if (m_iMoraleLevel != 0)
        ChangeMorale(GetMoraleLevelFactor(m_iMoraleLevel) * g_KnightTuning.m_fForcedMarchMoraleMultiplier);
}

void cKnightData::AddMorale(float x) { m_fMorale = std::min(m_fMorale + x, m_fMaxMorale); }

void cKnightData::LowerMoraleToMaximum(float x)
{
    m_fMorale -= x;
    if (m_fMorale < m_fMaxMorale)
        m_fMorale = m_fMaxMorale;
}

float cKnightData::GetCombatStrength()
{
    const cKnightTuning& t = g_KnightTuning;
    const float m = m_fMorale / t.m_fOverwhelmMoraleModifier;
    const int32_t power = PowerLevelOf(GetVassal());
    const bool hasVassal = GetVassal() != nullptr;
    float sum = 0.0f;
    for (int32_t i = 0; i < GetCompanyCount(); ++i)
    {
        const cKnightCompany& c = *GetCompany(i);
        const cUnitType* type = GetCompanyUnitType(i);
        if (!type || type->m_Stats.m_iBasicType >= 6 || c.m_iCurrentMen <= 0)
            continue;
        const bool mounted = type->m_Stats.m_bMounted != 0;
        const cUnitType* reference = nullptr;
        if (i == 0)
            reference = !hasVassal ? nullptr
                        : mounted  ? gKnightUnitTypes.m_pMounted[power]
                                   : gKnightUnitTypes.m_pFoot[power];
        else
            reference = mounted ? gKnightUnitTypes.m_pKnight : gKnightUnitTypes.m_pMountedKnight;
        sum += (m + float(type->m_Stats.m_iLevel) / t.m_fOverwhelmBaseMoraleClassModifier) *
                   type->m_Stats.m_fNormalStrength * float(c.m_iCurrentMen) +
               StrengthOf(reference);
    }
    return sum;
}

void cKnightData::ConsumeSiegeSupply(float ration, float& foodStored)
{
    ++m_iSupplyTicks;
    if (m_iSupplyTicks < SecondsToTicks(kSiegeSupplySeconds, gGame.m_Clock.m_dSecondsPerTick))
        return;
    if (int32_t(foodStored) >= 1)
        foodStored -= std::min(ration, foodStored);
    m_iSupplyTicks = 0;
}

int32_t cKnightData::GetRansomCost() const
{
    const cVassal* vassal = GetVassal();
    if (!vassal)
        return 0;
    return g_KnightTuning.m_RansomCost[PowerLevelOf(vassal)] +
           (vassal->HasRequirements() ? g_KnightTuning.m_iAdditionalRansomCostForSpecialVassal : 0);
}

// ---------------------------------------------------------------------------
// tuning commands

namespace
{
cKnightTuning& KnightTuning() { return g_KnightTuning; }

// Lesser Common Regional Kingdom: each good operand sets its own cost.
int32_t SF_SetRansomCost(GSInterpreter* p)
{
    int32_t costs[4] = {};
    bool good[4] = {};
    PopIntegers(p, costs, 4, good);
    for (int32_t i = 0; i < 4; ++i)
        if (good[i])
            KnightTuning().m_RansomCost[i] = costs[i];
    return 0;
}
}

const GSOperatorEntry g_KnightTuningFunctions[] = {
    {"SetMoraleValueToGoHome", [](GSInterpreter* p) { return PopRealSetting(p, KnightTuning().m_fMoraleToGoHome); }},
    {"SetMoraleValueForMercenaryToDisband",
     [](GSInterpreter* p) { return PopRealSetting(p, KnightTuning().m_fMercenaryDisbandMorale); }},
    {"SetMinMenForMercenaryToDisband",
     [](GSInterpreter* p) { return PopIntegerSetting(p, KnightTuning().m_iMinMenForMercenaryToDisband); }},
    {"SetFoodSupplyRange", [](GSInterpreter* p) { return PopIntegerSetting(p, KnightTuning().m_iFoodSupplyRange); }},
    {"SetForcedMarchMoraleMultiplier",
     [](GSInterpreter* p) { return PopRealSetting(p, KnightTuning().m_fForcedMarchMoraleMultiplier); }},
    {"SetForagingMoralePenalty", [](GSInterpreter* p) { return PopRealSetting(p, KnightTuning().m_fForagingMoralePenalty); }},
    {"SetOutOfSupplyForagingMoralePenalty",
     [](GSInterpreter* p) { return PopRealSetting(p, KnightTuning().m_fOutOfSupplyForagingMoralePenalty); }},
    {"SetOverwhelmThreshold", [](GSInterpreter* p) { return PopRealSetting(p, KnightTuning().m_fOverwhelmThreshold); }},
    {"SetOverwhelmMoraleModifier",
     [](GSInterpreter* p) { return PopRealSetting(p, KnightTuning().m_fOverwhelmMoraleModifier); }},
    {"SetOverwhelmBaseMoraleClaseModifier",
     [](GSInterpreter* p) { return PopRealSetting(p, KnightTuning().m_fOverwhelmBaseMoraleClassModifier); }},
    {"SetRansomCost", SF_SetRansomCost},
    {"SetAdditionalRansomCostForSpecialVassal",
     [](GSInterpreter* p) { return PopIntegerSetting(p, KnightTuning().m_iAdditionalRansomCostForSpecialVassal); }},
    {nullptr, nullptr},
};

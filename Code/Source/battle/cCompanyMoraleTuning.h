// The morale rules' settings: what share of a loss or gain lasts, the break
// ratios, the five morale levels whose crossing starts a break check and their
// break factors, the friends that stiffen a company, the gains for victories
// and the rally. The battle tuning script ("battle.gs") sets them with the
// SetMORALE_ commands; the loss for all men is the forces' setting and the
// morale class modifiers are cMoraleClassTuning's.
#pragma once

#include <cstdint>

struct GSOperatorEntry;

struct cCompanyMoraleTuning
{
    static constexpr int32_t kLevels = 5;

    float m_fPermanentLossToCombatLossRatio = 0.1f;
    float m_fBreakCheckRatioSurrender = 4.0f;
    float m_fBreakCheckRatioSurrenderCheckAndRout = 2.5f;
    float m_fBreakCheckRatioRout = 1.5f;
    float m_fBreakCheckRatioBreakFormation = 1.0f;
    // Kept; no rule reads it.
    float m_fBreakCheckRatioFear = 0.75f;
    float m_fLevelBreakCheck[kLevels] = {1.0f, 4.0f, 8.0f, 16.0f, 33.0f};
    float m_fLevelBreakFactor[kLevels] = {122.0f, 99.0f, 66.0f, 55.0f, 33.0f};
    float m_fRadiusForFriendlyCompanyBonus = 60.0f;
    float m_fBreakModifierForNearbyFriendlyCompany = 5.0f;
    float m_fBonusForDestroyingEnemySiegeEngine = 10.0f;
    float m_fBonusForDestroyingEnemyKnight = 10.0f;
    // Kept; no rule awards it.
    float m_fBonusForCausingEnemyCompanyToSurrender = 15.0f;
    float m_fBonusForCausingEnemyCompanyToRout = 10.0f;
    float m_fBonusForCausingEnemyCompanyToBreak = 5.0f;
    float m_fRegainedPerRallyPeriod = 5.0f;
    int32_t m_iRallyPeriodInSeconds = 10;
    float m_fRallyThreshold = 40.0f;
    // Kept; no rule reads them.
    float m_fGainedForNearbyEnemyRouting = 5.0f;
    float m_fRadiusForNearbyEnemyRoutingBonus = 60.0f;
    float m_fPenaltyForEnemyHoldingOurKeepPerPeriod = 5.0f;
    float m_fPenaltyForEnemyHoldingOurKeepPeriodInSeconds = 30.0f;
};
extern cCompanyMoraleTuning g_CompanyMoraleTuning;

// The SetMORALE_ commands of the values above.
extern const GSOperatorEntry g_CompanyMoraleFunctions[];

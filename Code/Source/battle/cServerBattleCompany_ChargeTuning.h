// The charge's settings, set by the battle tuning script ("battle.gs"): the
// cool-down after a charge or a run without one, how long the contact bonus
// lasts and how close to its target a leader starts no charge.
#pragma once

#include <cstdint>

struct GSOperatorEntry;

struct cCompanyChargeTuning
{
    // Seconds before a company can charge again after a charge ended or
    // after it ran without one.
    int32_t m_iResetSeconds = 30;
    // Seconds the company's blows carry the charge's bonus after contact.
    int32_t m_iOffenseBonusSeconds = 5;
    // Kept as the script sets it; nothing reads it.
    int32_t m_iFakeMaximumRange = 100;
    // Feet: a leader closer than this to its target does not charge.
    int32_t m_iMinimumRange = 18;
};
extern cCompanyChargeTuning g_CompanyChargeTuning;

// SetCHARGE_RESET_TIME_IN_SECONDS, SetCHARGE_OFFENSE_BONUS_TIME_IN_SECONDS,
// SetFAKE_MAXIMUM_CHARGE_RANGE and SetMINIMUM_CHARGE_RANGE.
extern const GSOperatorEntry g_CompanyChargeFunctions[];

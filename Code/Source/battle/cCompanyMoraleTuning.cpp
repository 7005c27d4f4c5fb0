/*
 * Connects the SetMORALE_ script commands to the fields of the one global morale settings object.
 * Two short-lived macros build the table entries, one for real and one for whole numbers; each
 * entry's lambda passes its field to the matching setter and returns the setter's result. The
 * macros are undefined after the table, so their names don't reach any code below it.
 */
#include "battle/cCompanyMoraleTuning.h"

#include "core/TuningCommands.h"

// Holds the header's defaults until a command replaces them, one field at a time, so a script may
// set only some of the values.
cCompanyMoraleTuning g_CompanyMoraleTuning;

// (Lambdas: a member of a global is no template argument for every compiler.)
#define MORALE_REAL(name, member)                                                                     \
    {                                                                                                 \
        name, [](GSInterpreter* p) { return PopRealSetting(p, g_CompanyMoraleTuning.member); }        \
    }
// The member argument is pasted as text after the dot, which is why an array element such as
// m_fLevelBreakCheck[0] works as well as a plain field. The lambda needs no capture because it
// names a global.
#define MORALE_INTEGER(name, member)                                                                  \
    {                                                                                                 \
        name, [](GSInterpreter* p) { return PopIntegerSetting(p, g_CompanyMoraleTuning.member); }     \
    }

// The level commands count from 1 and the arrays from 0, so SetMORALE_LEVEL_BREAK_CHECK_5 fills
// index 4. A level and its break factor share an index: by default level 33 goes with factor 33
// and level 1 with factor 122. The macro must suit the field's type; the rally period is the one
// integer here, while the keep penalty's period, also in seconds, is a real. The table has no
// stored length, so the null pair has to stay last.
const GSOperatorEntry g_CompanyMoraleFunctions[] = {
    MORALE_REAL("SetMORALE_PERMANENT_LOSS_TO_COMBAT_LOSS_RATIO", m_fPermanentLossToCombatLossRatio),
    MORALE_REAL("SetMORALE_BREAK_CHECK_RATIO_SURRENDER", m_fBreakCheckRatioSurrender),
    MORALE_REAL("SetMORALE_BREAK_CHECK_RATIO_SURRENDER_CHECK_AND_ROUT", m_fBreakCheckRatioSurrenderCheckAndRout),
    MORALE_REAL("SetMORALE_BREAK_CHECK_RATIO_ROUT", m_fBreakCheckRatioRout),
    MORALE_REAL("SetMORALE_BREAK_CHECK_RATIO_BREAK_FORMATION", m_fBreakCheckRatioBreakFormation),
    MORALE_REAL("SetMORALE_BREAK_CHECK_RATIO_FEAR", m_fBreakCheckRatioFear),
    MORALE_REAL("SetMORALE_LEVEL_BREAK_CHECK_1", m_fLevelBreakCheck[0]),
    MORALE_REAL("SetMORALE_LEVEL_BREAK_CHECK_2", m_fLevelBreakCheck[1]),
    MORALE_REAL("SetMORALE_LEVEL_BREAK_CHECK_3", m_fLevelBreakCheck[2]),
    MORALE_REAL("SetMORALE_LEVEL_BREAK_CHECK_4", m_fLevelBreakCheck[3]),
    MORALE_REAL("SetMORALE_LEVEL_BREAK_CHECK_5", m_fLevelBreakCheck[4]),
    MORALE_REAL("SetMORALE_LEVEL_BREAK_CHECK_1_BREAK_FACTOR", m_fLevelBreakFactor[0]),
    MORALE_REAL("SetMORALE_LEVEL_BREAK_CHECK_2_BREAK_FACTOR", m_fLevelBreakFactor[1]),
    MORALE_REAL("SetMORALE_LEVEL_BREAK_CHECK_3_BREAK_FACTOR", m_fLevelBreakFactor[2]),
    MORALE_REAL("SetMORALE_LEVEL_BREAK_CHECK_4_BREAK_FACTOR", m_fLevelBreakFactor[3]),
    MORALE_REAL("SetMORALE_LEVEL_BREAK_CHECK_5_BREAK_FACTOR", m_fLevelBreakFactor[4]),
    MORALE_REAL("SetMORALE_RADIUS_FOR_FRIENDLY_COMPANY_BONUS_IN_FEET", m_fRadiusForFriendlyCompanyBonus),
    MORALE_REAL("SetMORALE_CLASS_BREAK_MODIFIER_FOR_NEARBY_FRIENDLY_COMPANY", m_fBreakModifierForNearbyFriendlyCompany),
    MORALE_REAL("SetMORALE_BONUS_FOR_DESTROYING_ENEMY_SIEGE_ENGINE", m_fBonusForDestroyingEnemySiegeEngine),
    MORALE_REAL("SetMORALE_BONUS_FOR_DESTROYING_ENEMY_KNIGHT", m_fBonusForDestroyingEnemyKnight),
    MORALE_REAL("SetMORALE_BONUS_FOR_CAUSING_ENEMY_COMPANY_TO_SURRENDER", m_fBonusForCausingEnemyCompanyToSurrender),
    MORALE_REAL("SetMORALE_BONUS_FOR_CAUSING_ENEMY_COMPANY_TO_ROUT", m_fBonusForCausingEnemyCompanyToRout),
    MORALE_REAL("SetMORALE_BONUS_FOR_CAUSING_ENEMY_COMPANY_TO_BREAK", m_fBonusForCausingEnemyCompanyToBreak),
    MORALE_REAL("SetMORALE_REGAINED_PER_RALLY_PERIOD", m_fRegainedPerRallyPeriod),
    MORALE_INTEGER("SetMORALE_RALLY_PERIOD_IN_SECONDS", m_iRallyPeriodInSeconds),
    MORALE_REAL("SetMORALE_RALLY_THRESHOLD", m_fRallyThreshold),
    MORALE_REAL("SetMORALE_GAINED_FOR_NEARBY_ENEMY_ROUTING", m_fGainedForNearbyEnemyRouting),
    MORALE_REAL("SetMORALE_RADIUS_FOR_NEARBY_ENEMY_ROUTING_BONUS_IN_FEET", m_fRadiusForNearbyEnemyRoutingBonus),
    MORALE_REAL("SetMORALE_PENALTY_FOR_ENEMY_HOLDING_OUR_KEEP_PER_PERIOD", m_fPenaltyForEnemyHoldingOurKeepPerPeriod),
    MORALE_REAL("SetMORALE_PENALTY_FOR_ENEMY_HOLDING_OUR_KEEP_PERIOD_IN_SECONDS",
                m_fPenaltyForEnemyHoldingOurKeepPeriodInSeconds),
    {nullptr, nullptr},
};

#undef MORALE_REAL
#undef MORALE_INTEGER

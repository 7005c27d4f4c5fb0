/*
 * Holds the one set of charge settings and the table of script commands for them, in which each
 * command pops an integer into its member and a pair of nulls marks the end.
 */
#include "battle/cServerBattleCompany_ChargeTuning.h"

#include "core/TuningCommands.h"

cCompanyChargeTuning g_CompanyChargeTuning;

#define CHARGE_COMMAND(name, member) \
    {name, [](GSInterpreter* p) { return PopIntegerSetting(p, g_CompanyChargeTuning.member); }}

const GSOperatorEntry g_CompanyChargeFunctions[] = {
    CHARGE_COMMAND("SetCHARGE_RESET_TIME_IN_SECONDS", m_iResetSeconds),
    CHARGE_COMMAND("SetCHARGE_OFFENSE_BONUS_TIME_IN_SECONDS", m_iOffenseBonusSeconds),
    CHARGE_COMMAND("SetFAKE_MAXIMUM_CHARGE_RANGE", m_iFakeMaximumRange),
    CHARGE_COMMAND("SetMINIMUM_CHARGE_RANGE", m_iMinimumRange),
    {nullptr, nullptr},
};
#undef CHARGE_COMMAND

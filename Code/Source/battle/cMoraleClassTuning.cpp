/*
 * Binds script command names to the integer fields of one global settings object. When the
 * interpreter runs a command, its table entry hands the interpreter and the matching field to
 * PopIntegerSetting, so a field holds its default from the header until its command runs.
 */
#include "battle/cMoraleClassTuning.h"

#include "core/TuningCommands.h"

cMoraleClassTuning g_MoraleClassTuning;

// The lambda captures nothing, since it reaches the field through the global object.
#define MORALE_CLASS_COMMAND(name, member) \
    {name, [](GSInterpreter* p) { return PopIntegerSetting(p, g_MoraleClassTuning.member); }}

// The null pair ends the list; new commands go before it.
const GSOperatorEntry g_MoraleClassFunctions[] = {
    MORALE_CLASS_COMMAND("SetMORALE_CLASS_LOST_COMPANY_LEADER_MOD", m_iLostCompanyLeader),
    MORALE_CLASS_COMMAND("SetMORALE_CLASS_KNIGHT_LEADING_FROM_FRONT_MOD", m_iKnightLeadingFromFront),
    MORALE_CLASS_COMMAND("SetMORALE_CLASS_LORD_IS_KING_MOD", m_iLordIsKing),
    MORALE_CLASS_COMMAND("SetMORALE_CLASS_LORD_HAS_HIGH_CHIVALRY_MOD", m_iLordHasHighChivalry),
    MORALE_CLASS_COMMAND("SetMORALE_CLASS_LORD_HAS_REALLY_HIGH_CHIVALRY_MOD", m_iLordHasReallyHighChivalry),
    MORALE_CLASS_COMMAND("SetMORALE_CLASS_LORD_HAS_LOW_CHIVALRY_MOD", m_iLordHasLowChivalry),
    MORALE_CLASS_COMMAND("SetMORALE_CLASS_LORD_HAS_REALLY_LOW_CHIVALRY_MOD", m_iLordHasReallyLowChivalry),
    MORALE_CLASS_COMMAND("SetMORALE_CLASS_DEFENDING_CHURCH_LAND_MOD", m_iDefendingChurchLand),
    MORALE_CLASS_COMMAND("SetMORALE_CLASS_FIGHTING_CRUSADE_MOD", m_iFightingCrusade),
    MORALE_CLASS_COMMAND("SetMORALE_CLASS_FIGHTING_NO_QUARTER_MOD", m_iFightingNoQuarter),
    MORALE_CLASS_COMMAND("SetMORALE_CLASS_OCCUPYING_ENEMY_KEEP_MOD", m_iOccupyingEnemyKeep),
    {nullptr, nullptr},
};
#undef MORALE_CLASS_COMMAND

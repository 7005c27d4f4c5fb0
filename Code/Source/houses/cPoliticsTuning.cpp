/*
 * Turns script commands into the tuning values of the political model and answers lookups in two
 * of its tables. Each command handler takes its operands from the interpreter and stores them in
 * g_PoliticsTuning, in a static of cPlayer or in the global default disposition;
 * g_PoliticsTuningFunctions pairs the handlers with their script names. Order matters in a script:
 * the number of levels must be set before the multipliers, and the points per level before the
 * default value, because those handlers read the earlier settings when they run. Multiplier and
 * GetGiftDispositionBonus then read the stored tables.
 */
#include "houses/cPoliticsTuning.h"

#include "core/GSInterpreter.h"
#include "core/TuningCommands.h"
#include "houses/cPlayer.h"

// Until a script sets them, there are no levels, multipliers or gift bonuses, the three level
// point settings are -1 and the food period is 60 seconds.
cPoliticsTuning g_PoliticsTuning;

float cPoliticsTuning::Multiplier(const std::vector<float>& table, int32_t level)
{
    // The lower bound is tested before the cast, since a negative level would become a huge
    // size_t. With a table of 0.5 and 2.0, level 2 gives 2.0, while levels 0 and 3 give the
    // neutral 1.0.
    return level >= 1 && size_t(level) <= table.size() ? table[size_t(level - 1)] : 1.0f;
}

// Keeps the list ascending, which GetGiftDispositionBonus needs because it stops at the first
// threshold above the amount. Duplicates are kept, not replaced: adding (100, 5) and then (100, 9)
// leaves 9 before 5, so a gift of 100 still yields 5, the pair added first.
void cPoliticsTuning::AddGiftBonusLevel(int32_t threshold, int32_t bonus)
{
    auto at = GiftBonusLevels.begin();
    while (at != GiftBonusLevels.end() && at->iThreshold < threshold)
        ++at;
    // Inserting at the end position appends, which covers an empty list and a threshold above all
    // the others.
    GiftBonusLevels.insert(at, {threshold, bonus});
}

// Walks the ascending list and remembers the bonus of the last threshold reached; bonuses replace
// each other and are not added up. With (100, 5) and (500, 10), an amount of 50 gives 0, 300 gives
// 5 and 500 gives 10.
int32_t GetGiftDispositionBonus(int32_t amount)
{
    int32_t bonus = 0;
    for (const cGiftBonusLevel& level : g_PoliticsTuning.GiftBonusLevels)
    {
        // An amount equal to the threshold still earns its bonus.
        if (level.iThreshold > amount)
            break;
        bonus = level.iBonus;
    }
    return bonus;
}

namespace
{
cPoliticsTuning& T() { return g_PoliticsTuning; }

// One real per level in force, written in level order; a bad operand stores nothing.
int32_t SetMultipliers(GSInterpreter* p, std::vector<float>& table)
{
    // A negative level count is taken as 0, as it would otherwise turn into an enormous vector
    // size. The count is the one in force now: raising it later does not lengthen a stored table,
    // and Multiplier answers 1.0 for the added levels.
    const int32_t levels = T().iNumLevels > 0 ? T().iNumLevels : 0;
    // The operands land in a temporary first, so a failed read leaves the previous table whole.
    std::vector<float> values(size_t(levels), 0.0f);
    if (PopReals(p, values.data(), levels))
        table = std::move(values);
    // The result is 0 for a bad operand as well, so the return value does not show whether the
    // table was replaced.
    return 0;
}

// level points
int32_t SF_SetPoliticalDispositionDefaultValue(GSInterpreter* p)
{
    int32_t level = 0, points = 0;
    // Operands come off in reverse of the order in which the script writes them, so the points are
    // popped before the level.
    const bool bPoints = p->PopInteger(points);
    // The pop stands before the test of bPoints, so the level is taken off even when the points
    // were bad. The default value changes only when both were read.
    if (!p->PopInteger(level) || !bPoints)
        return 0;
    // Without points per level the default is the level with no points.
    const int32_t perLevel = T().iPointsPerLevel;
    // Points become a fraction of a level: level 3 with 25 points at 100 points per level gives
    // 3.25. The casts to float keep that fraction, which integer division would drop, and the zero
    // test avoids a division by zero. A later change of the points per level does not recompute
    // this value.
    g_fPoliticalDispositionDefaultValue =
        perLevel != 0 ? float(points) / float(perLevel) + float(level) : float(level);
    return 0;
}

// Expects one real for each level, so the level count has to be set earlier in the script.
int32_t SF_SetPoliticalDispositionPositiveMultipliers(GSInterpreter* p)
{
    return SetMultipliers(p, T().PositiveMultipliers);
}

// Works on its own table but shares the level count with the positive multipliers, so both need
// the same number of operands.
int32_t SF_SetPoliticalDispositionNegativeMultipliers(GSInterpreter* p)
{
    return SetMultipliers(p, T().NegativeMultipliers);
}

// threshold bonus
int32_t SF_AddGiftDispositionBonusLevel(GSInterpreter* p)
{
    int32_t threshold = 0, bonus = 0;
    // The bonus is written last in the script and therefore popped first; swapping the two pops
    // would exchange threshold and bonus.
    const bool bBonus = p->PopInteger(bonus);
    // The threshold is popped even if the bonus was bad, and a pair is added only when both were
    // read. Running the command again adds another pair, as nothing here clears the list.
    if (p->PopInteger(threshold) && bBonus)
        T().AddGiftBonusLevel(threshold, bonus);
    return 0;
}

int32_t SF_SetFeedingTime(GSInterpreter* p)
{
    // The only setting here that is a single real; the single integer settings are generated by
    // the macro below.
    return PopRealSetting(p, T().fFeedingTime);
}

// Generates one handler per integer setting. The SF_ prefix must match the one in
// POLITICS_COMMAND_ROW, which builds the handler's name from the same command name. The second
// argument is an expression evaluated on each call, so T() reaches the live tuning values.
#define POLITICS_INTEGER_COMMAND(name, value) \
    int32_t SF_##name(GSInterpreter* p) { return PopIntegerSetting(p, value); }
// This setting and the next are statics of cPlayer; the others generated here are fields of the
// tuning struct. Command and field names need not agree in spelling, so each pair has to be
// matched by hand.
POLITICS_INTEGER_COMMAND(SetNumUnassignedVassalsPerRegion, cPlayer::s_iNumUnassignedVassalsPerRegion)
POLITICS_INTEGER_COMMAND(SetOneSpecialVassalComingPerXMeetingRequirements, cPlayer::s_iOneSpecialVassalComingPerX)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionNumLevels, T().iNumLevels)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionNumPointsPerLevel, T().iPointsPerLevel)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionNewLevelStartingPoint, T().iNewLevelStartingPoint)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionLevelIncreasePoint, T().iLevelIncreasePoint)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionLevelDecreasePoint, T().iLevelDecreasePoint)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionBreakAllianceWithMePenalty, T().iBreakAllianceWithMePenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionBreakAllianceWithAllyPenalty, T().iBreakAllianceWithAllyPenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionBreakAllianceWithPeacePenalty, T().iBreakAllianceWithPeacePenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionBreakAllianceWithEnemyBonus, T().iBreakAllianceWithEnemyBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareWarOnAllyMePenalty, T().iDeclareWarOnAllyMePenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareWarOnAllyAlliesPenalty, T().iDeclareWarOnAllyAlliesPenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareWarOnAllyPeacePenalty, T().iDeclareWarOnAllyPeacePenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareWarOnAllyEnemyBonus, T().iDeclareWarOnAllyEnemyBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareWarOnPeaceMePenalty, T().iDeclareWarOnPeaceMePenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareWarOnPeaceAlliesPenalty, T().iDeclareWarOnPeaceAlliesPenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareWarOnPeaceEnemyBonus, T().iDeclareWarOnPeaceEnemyBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareCrusadeOnMePenalty, T().iDeclareCrusadeOnMePenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareCrusadeOnSomeoneBonus, T().iDeclareCrusadeOnSomeoneBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionInvitiationFromWeakerHousePenalty,
                         T().iInvitationFromWeakerHousePenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionInvitiationFromStrongerHouseBonus,
                         T().iInvitationFromStrongerHouseBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionHelpRequestFromAllyPenalty, T().iHelpRequestFromAllyPenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionHelpRequestFromPeacePenalty, T().iHelpRequestFromPeacePenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionWarnPenalty, T().iWarnPenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionRequestPenalty, T().iRequestPenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionGrantHonorableWithdrawalToMeBonus,
                         T().iGrantHonorableWithdrawalToMeBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionGrantHonorableWithdrawalToSomeoneBonus,
                         T().iGrantHonorableWithdrawalToSomeoneBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionMakeAlliancePartiesInvolvedBonus,
                         T().iMakeAlliancePartiesInvolvedBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionMakeAllianceNonEnemiesBonus, T().iMakeAllianceNonEnemiesBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionMakeAllianceAtWarPenalty, T().iMakeAllianceAtWarPenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionPeaceTreatyPartiesInvolvedBonus, T().iPeaceTreatyPartiesInvolvedBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionPeaceTreatyNonEnemiesBonus, T().iPeaceTreatyNonEnemiesBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclinePeaceWithMePenalty, T().iDeclinePeaceWithMePenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclineAllianceWithMePenalty, T().iDeclineAllianceWithMePenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareNoQuarterAtMePenalty, T().iDeclareNoQuarterAtMePenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareNoQuarterAtAllyPenalty, T().iDeclareNoQuarterAtAllyPenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareNoQuarterAtNonenemyPenalty,
                         T().iDeclareNoQuarterAtNonenemyPenalty)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareFightHonorablyAtMeBonus, T().iDeclareFightHonorablyAtMeBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareFightHonorablyAtAllyBonus,
                         T().iDeclareFightHonorablyAtAllyBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionDeclareFightHonorablyAtNonenemyBonus,
                         T().iDeclareFightHonorablyAtNonenemyBonus)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionNumSecondsForLongstandingPeace, T().iNumSecondsForLongstandingPeace)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionBonusForLongstandingPeace, T().iBonusForLongstandingPeace)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionNumSecondsForLongstandingAlliance,
                         T().iNumSecondsForLongstandingAlliance)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionBonusForLongstandingAlliance, T().iBonusForLongstandingAlliance)
POLITICS_INTEGER_COMMAND(SetPoliticalDispositionGiftBonus, T().iGiftBonus)
POLITICS_INTEGER_COMMAND(SetLegitimateClaimOccupationPoliticalDispositionPenalty,
                         T().iLegitimateClaimOccupationPenalty)
POLITICS_INTEGER_COMMAND(SetLegitimateClaimReturnPoliticalDispositionBonus, T().iLegitimateClaimReturnBonus)
POLITICS_INTEGER_COMMAND(SetLegitimateClaimReturnHonorBonus, T().iLegitimateClaimReturnHonorBonus)
#undef POLITICS_INTEGER_COMMAND
}  // namespace

// One name yields both the script's command string and the handler, so they cannot drift apart.
// Renaming a command here therefore changes what scripts must call, including the spelling
// Invitiation.
#define POLITICS_COMMAND_ROW(name) {#name, SF_##name}
// A handler is reachable from a script only through its row here, so a new command needs both a
// handler above and a row. The header declares the array without a size, so the closing row of
// null pointers marks its end and must stay last.
const GSOperatorEntry g_PoliticsTuningFunctions[] = {
    POLITICS_COMMAND_ROW(SetNumUnassignedVassalsPerRegion),
    POLITICS_COMMAND_ROW(SetOneSpecialVassalComingPerXMeetingRequirements),
    POLITICS_COMMAND_ROW(SetFeedingTime),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionNumLevels),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionNumPointsPerLevel),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionNewLevelStartingPoint),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionLevelIncreasePoint),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionLevelDecreasePoint),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDefaultValue),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionPositiveMultipliers),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionNegativeMultipliers),
    POLITICS_COMMAND_ROW(AddGiftDispositionBonusLevel),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionBreakAllianceWithMePenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionBreakAllianceWithAllyPenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionBreakAllianceWithPeacePenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionBreakAllianceWithEnemyBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareWarOnAllyMePenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareWarOnAllyAlliesPenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareWarOnAllyPeacePenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareWarOnAllyEnemyBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareWarOnPeaceMePenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareWarOnPeaceAlliesPenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareWarOnPeaceEnemyBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareCrusadeOnMePenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareCrusadeOnSomeoneBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionInvitiationFromWeakerHousePenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionInvitiationFromStrongerHouseBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionHelpRequestFromAllyPenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionHelpRequestFromPeacePenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionWarnPenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionRequestPenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionGrantHonorableWithdrawalToMeBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionGrantHonorableWithdrawalToSomeoneBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionMakeAlliancePartiesInvolvedBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionMakeAllianceNonEnemiesBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionMakeAllianceAtWarPenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionPeaceTreatyPartiesInvolvedBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionPeaceTreatyNonEnemiesBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclinePeaceWithMePenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclineAllianceWithMePenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareNoQuarterAtMePenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareNoQuarterAtAllyPenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareNoQuarterAtNonenemyPenalty),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareFightHonorablyAtMeBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareFightHonorablyAtAllyBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionDeclareFightHonorablyAtNonenemyBonus),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionNumSecondsForLongstandingPeace),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionBonusForLongstandingPeace),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionNumSecondsForLongstandingAlliance),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionBonusForLongstandingAlliance),
    POLITICS_COMMAND_ROW(SetPoliticalDispositionGiftBonus),
    POLITICS_COMMAND_ROW(SetLegitimateClaimOccupationPoliticalDispositionPenalty),
    POLITICS_COMMAND_ROW(SetLegitimateClaimReturnPoliticalDispositionBonus),
    POLITICS_COMMAND_ROW(SetLegitimateClaimReturnHonorBonus),
    {nullptr, nullptr},
};
#undef POLITICS_COMMAND_ROW

/*
 * Lets configuration scripts overwrite the amounts by which events change the house ratings. Each
 * command name in the table at the end is paired with a handler, which pops its operands from the
 * interpreter and writes straight into the one shared g_RatingTuning. Nearly all handlers are
 * instances of four small templates, with the target member fixed at compile time; only the city
 * siege table needs a function of its own. A value no script sets keeps the default from its
 * declaration, and no handler checks the range of what it stores.
 */
#include "houses/cRatingTuning.h"

#include "core/GSInterpreter.h"
#include "core/TuningCommands.h"

// Constant-initialised: the game object's ratings read it while globals are built.
constinit sRatingTuning g_RatingTuning;

namespace
{
// One number popped into a float value (an integer converted, a fixed value
// divided by 256, a real as is); a bad operand leaves the value as it was.
template <float sRatingTuning::*Value>
int32_t SetFloat(GSInterpreter* p)
{
    // The member pointer is a template argument, so each instance is a plain function with the one
    // signature the command table accepts. SetFloat<&RT::StartingRating>, for example, can reach
    // only that member, and naming an integer member here does not compile.
    return PopRealSetting(p, g_RatingTuning.*Value);
}

// One number popped into an integer value (a fixed value shifted right by 8
// bits, a real truncated toward zero).
template <int32_t sRatingTuning::*Value>
int32_t SetInteger(GSInterpreter* p)
{
    // The target holds whole numbers, so a real 2.9 is stored as 2. An amount that needs its
    // fraction has to be a float member set through SetFloat.
    return PopIntegerSetting(p, g_RatingTuning.*Value);
}

// The same for one entry of a table of values by power level.
template <float (sRatingTuning::*Table)[5], int Index>
int32_t SetFloatEntry(GSInterpreter* p)
{
    // The parentheses are needed because the index would otherwise bind before the member pointer.
    // One call changes one entry and leaves the other four alone: the regional knight's ransom
    // command has index 2 and replaces the default 12.5.
    return PopRealSetting(p, (g_RatingTuning.*Table)[Index]);
}

// Only Honor_ExecuteKnight is an integer table, so its five commands are the only users. The
// length 5 is part of the parameter type, so a table of another length needs this template changed
// too.
template <int32_t (sRatingTuning::*Table)[5], int Index>
int32_t SetIntegerEntry(GSInterpreter* p)
{
    // Index is not checked against the table and must stay within 0..4. The common knight's
    // command uses 1 and replaces the default -10.
    return PopIntegerSetting(p, (g_RatingTuning.*Table)[Index]);
}

// Five numbers, entry 0 the first written. A bad operand stores nothing: the
// table keeps what it held.
int32_t SF_SetChivalry_CitySiegeValues(GSInterpreter* p)
{
    // One value for each city level 0..4. GetCitySiegeValue answers 0 for a higher level, so a
    // sixth level would need a larger count here and a sixth number in the scripts.
    constexpr int kValues = 5;
    // The operands go to a local array first, so that a failure partway cannot leave the shared
    // table half written.
    float values[kValues] = {};
    // assign replaces the whole content, so running the command again still leaves five entries,
    // not ten. With 10 20 30 40 50 written in the script, level 0 gets 10 and level 4 gets 50.
    if (PopReals(p, values, kValues))
        g_RatingTuning.Chivalry_CitySiegeValues.assign(values, values + kValues);
    // The same result is returned whether or not the table was stored.
    return 0;
}

using RT = sRatingTuning;
}

// Scripts call these names, so a name must keep its exact spelling, odd ones such as
// SetHonor_GrantHonorableWithdrawl included. For the knight tables the name picks the entry:
// lesser, common, regional, kingdom and special are 0 to 4, in the order of the table's defaults.
// A new tuning value can be set by scripts only once it has a row here. The header declares the
// array without a length, so the pair of nulls marks its end and must stay last.
const GSOperatorEntry g_RatingTuningFunctions[] = {
    {"SetStartingRating", SetFloat<&RT::StartingRating>},
    {"SetStartingLevel", SetInteger<&RT::StartingLevel>},
    {"SetHireSaboteurHonor", SetInteger<&RT::HireSaboteurHonor>},
    {"SetHireAssassinHonor", SetInteger<&RT::HireAssassinHonor>},
    {"SetHireMinstrelsHonor", SetInteger<&RT::HireMinstrelsHonor>},
    {"SetHireDestituteMonksChristianity", SetInteger<&RT::HireDestituteMonksChristianity>},
    {"SetHireTravelingTroupeChivalry", SetInteger<&RT::HireTravelingTroupeChivalry>},
    {"SetHireThievesHonor", SetInteger<&RT::HireThievesHonor>},
    {"SetHireDisillusionedPeasantryHonor", SetInteger<&RT::HireDisillusionedPeasantryHonor>},
    {"SetHireBrigandHonor", SetInteger<&RT::HireBrigandHonor>},
    {"SetChivalry_KnightDeserts", SetFloat<&RT::Chivalry_KnightDeserts>},
    {"SetChivalry_WinBattleMultiplier", SetFloat<&RT::Chivalry_WinBattleMultiplier>},
    {"SetChivalry_WinFightingHonorablyMultiplier", SetFloat<&RT::Chivalry_WinFightingHonorablyMultiplier>},
    {"SetChivalry_LoseBattleMultiplier", SetFloat<&RT::Chivalry_LoseBattleMultiplier>},
    {"SetChivalry_LoseFightingHonorablyMultiplier", SetFloat<&RT::Chivalry_LoseFightingHonorablyMultiplier>},
    {"SetChivalry_BecomeKing", SetFloat<&RT::Chivalry_BecomeKing>},
    {"SetChivalry_PayRansomForLesserKnight", SetFloatEntry<&RT::Chivalry_PayRansom, 0>},
    {"SetChivalry_PayRansomForCommonKnight", SetFloatEntry<&RT::Chivalry_PayRansom, 1>},
    {"SetChivalry_PayRansomForRegionalKnight", SetFloatEntry<&RT::Chivalry_PayRansom, 2>},
    {"SetChivalry_PayRansomForKingdomKnight", SetFloatEntry<&RT::Chivalry_PayRansom, 3>},
    {"SetChivalry_PayRansomForSpecialKnight", SetFloatEntry<&RT::Chivalry_PayRansom, 4>},
    {"SetChivalry_FailToRansomLesserKnight", SetFloatEntry<&RT::Chivalry_FailToRansom, 0>},
    {"SetChivalry_FailToRansomCommonKnight", SetFloatEntry<&RT::Chivalry_FailToRansom, 1>},
    {"SetChivalry_FailToRansomRegionalKnight", SetFloatEntry<&RT::Chivalry_FailToRansom, 2>},
    {"SetChivalry_FailToRansomKingdomKnight", SetFloatEntry<&RT::Chivalry_FailToRansom, 3>},
    {"SetChivalry_FailToRansomSpecialKnight", SetFloatEntry<&RT::Chivalry_FailToRansom, 4>},
    {"SetChivalry_DeclareNoQuarter", SetFloat<&RT::Chivalry_DeclareNoQuarter>},
    {"SetChivalry_ConquerRegion", SetFloat<&RT::Chivalry_ConquerRegion>},
    {"SetChivalry_ConquerRegionFightingHonorably", SetFloat<&RT::Chivalry_ConquerRegionFightingHonorably>},
    {"SetChivalry_HireMercenaryWhenVassalAvailable", SetFloat<&RT::Chivalry_HireMercenaryWhenVassalAvailable>},
    {"SetChivalry_CastleSiegeValue", SetFloat<&RT::Chivalry_CastleSiegeValue>},
    {"SetChivalry_CitySiegeValues", SF_SetChivalry_CitySiegeValues},
    {"SetHonor_MercenaryDeserts", SetFloat<&RT::Honor_MercenaryDeserts>},
    {"SetHonor_BattleAllysEnemy", SetFloat<&RT::Honor_BattleAllysEnemy>},
    {"SetHonor_ExecuteLesserKnight", SetIntegerEntry<&RT::Honor_ExecuteKnight, 0>},
    {"SetHonor_ExecuteCommonKnight", SetIntegerEntry<&RT::Honor_ExecuteKnight, 1>},
    {"SetHonor_ExecuteRegionalKnight", SetIntegerEntry<&RT::Honor_ExecuteKnight, 2>},
    {"SetHonor_ExecuteKingdomKnight", SetIntegerEntry<&RT::Honor_ExecuteKnight, 3>},
    {"SetHonor_ExecuteSpecialKnight", SetIntegerEntry<&RT::Honor_ExecuteKnight, 4>},
    {"SetHonor_OfferLesserKnightForRansom", SetFloatEntry<&RT::Honor_OfferKnightForRansom, 0>},
    {"SetHonor_OfferCommonKnightForRansom", SetFloatEntry<&RT::Honor_OfferKnightForRansom, 1>},
    {"SetHonor_OfferRegionalKnightForRansom", SetFloatEntry<&RT::Honor_OfferKnightForRansom, 2>},
    {"SetHonor_OfferKingdomKnightForRansom", SetFloatEntry<&RT::Honor_OfferKnightForRansom, 3>},
    {"SetHonor_OfferSpecialKnightForRansom", SetFloatEntry<&RT::Honor_OfferKnightForRansom, 4>},
    {"SetHonor_FightHonorablyThroughEntireWar", SetFloat<&RT::Honor_FightHonorablyThroughEntireWar>},
    {"SetHonor_MakePeace", SetFloat<&RT::Honor_MakePeace>},
    {"SetHonor_BreakAlliance", SetFloat<&RT::Honor_BreakAlliance>},
    {"SetHonor_MakeAlliance", SetFloat<&RT::Honor_MakeAlliance>},
    {"SetHonor_DeclareWar", SetFloat<&RT::Honor_DeclareWar>},
    {"SetHonor_DeclareWarOnAlly", SetFloat<&RT::Honor_DeclareWarOnAlly>},
    {"SetHonor_GrantHonorableWithdrawl", SetFloat<&RT::Honor_GrantHonorableWithdrawl>},
    {"SetHonor_HireMercenary", SetFloat<&RT::Honor_HireMercenary>},
    {"SetHonor_RazeCity", SetFloat<&RT::Honor_RazeCity>},
    {"SetHonor_RazeTown", SetFloat<&RT::Honor_RazeTown>},
    {"SetChristianity_PillagingChurchLandMultiplier", SetFloat<&RT::Christianity_PillagingChurchLandMultiplier>},
    {"SetChristianity_PillagingOwnLandMultiplier", SetFloat<&RT::Christianity_PillagingOwnLandMultiplier>},
    {"SetChristianity_BattleOnCathedralParcel", SetFloat<&RT::Christianity_BattleOnCathedralParcel>},
    {"SetChristianity_BattleInCathedralRegion", SetFloat<&RT::Christianity_BattleInCathedralRegion>},
    {"SetChristianity_BattleOnChurchParcel", SetFloat<&RT::Christianity_BattleOnChurchParcel>},
    {"SetChristianity_AttackWithoutChurchBlessing", SetFloat<&RT::Christianity_AttackWithoutChurchBlessing>},
    {"SetChristianity_PointsPerCathedralParcel", SetFloat<&RT::Christianity_PointsPerCathedralParcel>},
    {"SetChristianity_PointsPerChurchParcel", SetFloat<&RT::Christianity_PointsPerChurchParcel>},
    {"SetChristianity_WinDefendingChurch", SetFloat<&RT::Christianity_WinDefendingChurch>},
    {"SetChristianity_PenaltyPerTilePillaged", SetFloat<&RT::Christianity_PenaltyPerTilePillaged>},
    {"SetChristianity_ConquerRegionUnderCrusade", SetFloat<&RT::Christianity_ConquerRegionUnderCrusade>},
    {"SetChristianity_RazeCathedral", SetFloat<&RT::Christianity_RazeCathedral>},
    {"SetChristianity_RazeChurch", SetFloat<&RT::Christianity_RazeChurch>},
    {"SetChristianity_RazeManorHouse", SetFloat<&RT::Christianity_RazeManorHouse>},
    {"SetChristianity_RazeFarm", SetFloat<&RT::Christianity_RazeFarm>},
    {nullptr, nullptr},
};

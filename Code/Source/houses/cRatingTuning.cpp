#include "houses/cRatingTuning.h"

#include "core/GSInterpreter.h"

// Constant-initialised: the game object's ratings read it while globals are built.
constinit sRatingTuning g_RatingTuning;

namespace
{
// One number popped into a float value (an integer converted, a fixed value
// divided by 256, a real as is); a bad operand leaves the value as it was.
template <float sRatingTuning::*Value>
int32_t SetFloat(GSInterpreter* p)
{
    float f = 0.0f;
    if (p->PopReal(f))
        g_RatingTuning.*Value = f;
    return 0;
}

// One number popped into an integer value (a fixed value shifted right by 8
// bits, a real truncated toward zero).
template <int32_t sRatingTuning::*Value>
int32_t SetInteger(GSInterpreter* p)
{
    int32_t i = 0;
    if (p->PopInteger(i))
        g_RatingTuning.*Value = i;
    return 0;
}

// The same for one entry of a table of values by power level.
template <float (sRatingTuning::*Table)[5], int Index>
int32_t SetFloatEntry(GSInterpreter* p)
{
    float f = 0.0f;
    if (p->PopReal(f))
        (g_RatingTuning.*Table)[Index] = f;
    return 0;
}

template <int32_t (sRatingTuning::*Table)[5], int Index>
int32_t SetIntegerEntry(GSInterpreter* p)
{
    int32_t i = 0;
    if (p->PopInteger(i))
        (g_RatingTuning.*Table)[Index] = i;
    return 0;
}

// Five numbers, entry 0 the first written. A bad operand stores nothing: the
// table keeps what it held.
int32_t SF_SetChivalry_CitySiegeValues(GSInterpreter* p)
{
    constexpr int kValues = 5;
    float values[kValues] = {};
    bool good = true;
    for (int i = kValues - 1; i >= 0; --i)
        good = p->PopReal(values[i]) && good;
    if (good)
        g_RatingTuning.Chivalry_CitySiegeValues.assign(values, values + kValues);
    return 0;
}

using T = sRatingTuning;
}

const GSOperatorEntry g_RatingTuningFunctions[] = {
    {"SetStartingRating", SetFloat<&T::StartingRating>},
    {"SetStartingLevel", SetInteger<&T::StartingLevel>},
    {"SetHireSaboteurHonor", SetInteger<&T::HireSaboteurHonor>},
    {"SetHireAssassinHonor", SetInteger<&T::HireAssassinHonor>},
    {"SetHireMinstrelsHonor", SetInteger<&T::HireMinstrelsHonor>},
    {"SetHireDestituteMonksChristianity", SetInteger<&T::HireDestituteMonksChristianity>},
    {"SetHireTravelingTroupeChivalry", SetInteger<&T::HireTravelingTroupeChivalry>},
    {"SetHireThievesHonor", SetInteger<&T::HireThievesHonor>},
    {"SetHireDisillusionedPeasantryHonor", SetInteger<&T::HireDisillusionedPeasantryHonor>},
    {"SetHireBrigandHonor", SetInteger<&T::HireBrigandHonor>},
    {"SetChivalry_KnightDeserts", SetFloat<&T::Chivalry_KnightDeserts>},
    {"SetChivalry_WinBattleMultiplier", SetFloat<&T::Chivalry_WinBattleMultiplier>},
    {"SetChivalry_WinFightingHonorablyMultiplier", SetFloat<&T::Chivalry_WinFightingHonorablyMultiplier>},
    {"SetChivalry_LoseBattleMultiplier", SetFloat<&T::Chivalry_LoseBattleMultiplier>},
    {"SetChivalry_LoseFightingHonorablyMultiplier", SetFloat<&T::Chivalry_LoseFightingHonorablyMultiplier>},
    {"SetChivalry_BecomeKing", SetFloat<&T::Chivalry_BecomeKing>},
    {"SetChivalry_PayRansomForLesserKnight", SetFloatEntry<&T::Chivalry_PayRansom, 0>},
    {"SetChivalry_PayRansomForCommonKnight", SetFloatEntry<&T::Chivalry_PayRansom, 1>},
    {"SetChivalry_PayRansomForRegionalKnight", SetFloatEntry<&T::Chivalry_PayRansom, 2>},
    {"SetChivalry_PayRansomForKingdomKnight", SetFloatEntry<&T::Chivalry_PayRansom, 3>},
    {"SetChivalry_PayRansomForSpecialKnight", SetFloatEntry<&T::Chivalry_PayRansom, 4>},
    {"SetChivalry_FailToRansomLesserKnight", SetFloatEntry<&T::Chivalry_FailToRansom, 0>},
    {"SetChivalry_FailToRansomCommonKnight", SetFloatEntry<&T::Chivalry_FailToRansom, 1>},
    {"SetChivalry_FailToRansomRegionalKnight", SetFloatEntry<&T::Chivalry_FailToRansom, 2>},
    {"SetChivalry_FailToRansomKingdomKnight", SetFloatEntry<&T::Chivalry_FailToRansom, 3>},
    {"SetChivalry_FailToRansomSpecialKnight", SetFloatEntry<&T::Chivalry_FailToRansom, 4>},
    {"SetChivalry_DeclareNoQuarter", SetFloat<&T::Chivalry_DeclareNoQuarter>},
    {"SetChivalry_ConquerRegion", SetFloat<&T::Chivalry_ConquerRegion>},
    {"SetChivalry_ConquerRegionFightingHonorably", SetFloat<&T::Chivalry_ConquerRegionFightingHonorably>},
    {"SetChivalry_HireMercenaryWhenVassalAvailable", SetFloat<&T::Chivalry_HireMercenaryWhenVassalAvailable>},
    {"SetChivalry_CastleSiegeValue", SetFloat<&T::Chivalry_CastleSiegeValue>},
    {"SetChivalry_CitySiegeValues", SF_SetChivalry_CitySiegeValues},
    {"SetHonor_MercenaryDeserts", SetFloat<&T::Honor_MercenaryDeserts>},
    {"SetHonor_BattleAllysEnemy", SetFloat<&T::Honor_BattleAllysEnemy>},
    {"SetHonor_ExecuteLesserKnight", SetIntegerEntry<&T::Honor_ExecuteKnight, 0>},
    {"SetHonor_ExecuteCommonKnight", SetIntegerEntry<&T::Honor_ExecuteKnight, 1>},
    {"SetHonor_ExecuteRegionalKnight", SetIntegerEntry<&T::Honor_ExecuteKnight, 2>},
    {"SetHonor_ExecuteKingdomKnight", SetIntegerEntry<&T::Honor_ExecuteKnight, 3>},
    {"SetHonor_ExecuteSpecialKnight", SetIntegerEntry<&T::Honor_ExecuteKnight, 4>},
    {"SetHonor_OfferLesserKnightForRansom", SetFloatEntry<&T::Honor_OfferKnightForRansom, 0>},
    {"SetHonor_OfferCommonKnightForRansom", SetFloatEntry<&T::Honor_OfferKnightForRansom, 1>},
    {"SetHonor_OfferRegionalKnightForRansom", SetFloatEntry<&T::Honor_OfferKnightForRansom, 2>},
    {"SetHonor_OfferKingdomKnightForRansom", SetFloatEntry<&T::Honor_OfferKnightForRansom, 3>},
    {"SetHonor_OfferSpecialKnightForRansom", SetFloatEntry<&T::Honor_OfferKnightForRansom, 4>},
    {"SetHonor_FightHonorablyThroughEntireWar", SetFloat<&T::Honor_FightHonorablyThroughEntireWar>},
    {"SetHonor_MakePeace", SetFloat<&T::Honor_MakePeace>},
    {"SetHonor_BreakAlliance", SetFloat<&T::Honor_BreakAlliance>},
    {"SetHonor_MakeAlliance", SetFloat<&T::Honor_MakeAlliance>},
    {"SetHonor_DeclareWar", SetFloat<&T::Honor_DeclareWar>},
    {"SetHonor_DeclareWarOnAlly", SetFloat<&T::Honor_DeclareWarOnAlly>},
    {"SetHonor_GrantHonorableWithdrawl", SetFloat<&T::Honor_GrantHonorableWithdrawl>},
    {"SetHonor_HireMercenary", SetFloat<&T::Honor_HireMercenary>},
    {"SetHonor_RazeCity", SetFloat<&T::Honor_RazeCity>},
    {"SetHonor_RazeTown", SetFloat<&T::Honor_RazeTown>},
    {"SetChristianity_PillagingChurchLandMultiplier", SetFloat<&T::Christianity_PillagingChurchLandMultiplier>},
    {"SetChristianity_PillagingOwnLandMultiplier", SetFloat<&T::Christianity_PillagingOwnLandMultiplier>},
    {"SetChristianity_BattleOnCathedralParcel", SetFloat<&T::Christianity_BattleOnCathedralParcel>},
    {"SetChristianity_BattleInCathedralRegion", SetFloat<&T::Christianity_BattleInCathedralRegion>},
    {"SetChristianity_BattleOnChurchParcel", SetFloat<&T::Christianity_BattleOnChurchParcel>},
    {"SetChristianity_AttackWithoutChurchBlessing", SetFloat<&T::Christianity_AttackWithoutChurchBlessing>},
    {"SetChristianity_PointsPerCathedralParcel", SetFloat<&T::Christianity_PointsPerCathedralParcel>},
    {"SetChristianity_PointsPerChurchParcel", SetFloat<&T::Christianity_PointsPerChurchParcel>},
    {"SetChristianity_WinDefendingChurch", SetFloat<&T::Christianity_WinDefendingChurch>},
    {"SetChristianity_PenaltyPerTilePillaged", SetFloat<&T::Christianity_PenaltyPerTilePillaged>},
    {"SetChristianity_ConquerRegionUnderCrusade", SetFloat<&T::Christianity_ConquerRegionUnderCrusade>},
    {"SetChristianity_RazeCathedral", SetFloat<&T::Christianity_RazeCathedral>},
    {"SetChristianity_RazeChurch", SetFloat<&T::Christianity_RazeChurch>},
    {"SetChristianity_RazeManorHouse", SetFloat<&T::Christianity_RazeManorHouse>},
    {"SetChristianity_RazeFarm", SetFloat<&T::Christianity_RazeFarm>},
    {nullptr, nullptr},
};

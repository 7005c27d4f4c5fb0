// The tuning values of the house ratings: the amounts by which the events of
// play change chivalry, christianity and honor, set by configuration scripts
// through the commands of g_RatingTuningFunctions (each named like the value,
// with "Set" before it).
#pragma once

#include <cstdint>
#include <vector>

struct GSOperatorEntry;

struct sRatingTuning
{
    float StartingRating = 50.0f;
    int32_t StartingLevel = 3;
    int32_t HireSaboteurHonor = -50;
    int32_t HireAssassinHonor = -150;
    int32_t HireMinstrelsHonor = 50;
    int32_t HireDestituteMonksChristianity = 50;
    int32_t HireTravelingTroupeChivalry = 50;
    int32_t HireThievesHonor = -100;
    int32_t HireDisillusionedPeasantryHonor = -25;
    int32_t HireBrigandHonor = -50;  // stored; no rule reads it
    float Chivalry_KnightDeserts = -10.0f;
    float Chivalry_WinBattleMultiplier = 2.0f;
    float Chivalry_WinFightingHonorablyMultiplier = 1.5f;
    float Chivalry_LoseBattleMultiplier = -2.0f;
    float Chivalry_LoseFightingHonorablyMultiplier = 0.5f;
    float Chivalry_BecomeKing = 50.0f;
    // By power level 0..3 (lesser, common, regional, kingdom), then the special amount.
    float Chivalry_PayRansom[5] = {2.5f, 5.0f, 12.5f, 25.0f, 25.0f};
    float Chivalry_FailToRansom[5] = {-5.0f, -10.0f, -25.0f, -50.0f, -50.0f};
    float Chivalry_DeclareNoQuarter = -50.0f;
    float Chivalry_ConquerRegion = 10.0f;
    float Chivalry_ConquerRegionFightingHonorably = 1.5f;
    float Chivalry_HireMercenaryWhenVassalAvailable = -10.0f;
    float Chivalry_CastleSiegeValue = 750.0f;
    float Honor_MercenaryDeserts = -10.0f;
    float Honor_BattleAllysEnemy = 10.0f;
    int32_t Honor_ExecuteKnight[5] = {-5, -10, -25, -50, -50};
    float Honor_OfferKnightForRansom[5] = {2.5f, 5.0f, 12.5f, 25.0f, 25.0f};
    float Honor_FightHonorablyThroughEntireWar = 100.0f;
    float Honor_MakePeace = 20.0f;
    float Honor_BreakAlliance = -100.0f;
    float Honor_MakeAlliance = 25.0f;
    float Honor_DeclareWar = -25.0f;
    float Honor_DeclareWarOnAlly = -50.0f;
    float Honor_GrantHonorableWithdrawl = 15.0f;
    float Honor_HireMercenary = 2.0f;
    float Honor_RazeCity = -100.0f;
    float Honor_RazeTown = -50.0f;
    float Christianity_PillagingChurchLandMultiplier = 2.0f;
    float Christianity_PillagingOwnLandMultiplier = 2.0f;
    float Christianity_BattleOnCathedralParcel = 25.0f;
    float Christianity_BattleInCathedralRegion = 10.0f;
    float Christianity_BattleOnChurchParcel = 10.0f;
    float Christianity_AttackWithoutChurchBlessing = -25.0f;
    float Christianity_PointsPerCathedralParcel = 2.0f;
    float Christianity_PointsPerChurchParcel = 1.0f;
    float Christianity_WinDefendingChurch = 10.0f;
    float Christianity_PenaltyPerTilePillaged = -0.1f;
    float Christianity_ConquerRegionUnderCrusade = 25.0f;
    float Christianity_RazeCathedral = -100.0f;
    float Christianity_RazeChurch = -50.0f;
    float Christianity_RazeManorHouse = -50.0f;
    float Christianity_RazeFarm = -25.0f;
    // Indexed by a city's level field; empty until SetChivalry_CitySiegeValues.
    std::vector<float> Chivalry_CitySiegeValues;

    // The city siege table's entry for a level field; 0 for a level the table
    // does not hold.
    float GetCitySiegeValue(int32_t level) const
    {
        return level >= 0 && size_t(level) < Chivalry_CitySiegeValues.size() ? Chivalry_CitySiegeValues[size_t(level)]
                                                                             : 0.0f;
    }
};

extern sRatingTuning g_RatingTuning;
extern const GSOperatorEntry g_RatingTuningFunctions[];

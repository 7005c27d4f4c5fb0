// The tuning values of the political disposition model and of a few house
// rules, set by the configuration commands the politics script runs (each a
// native function of the script language: g_PoliticsTuningFunctions).
#pragma once

#include <cstdint>
#include <vector>

struct GSOperatorEntry;

// One (threshold, bonus) pair of the gift bonus table.
struct cGiftBonusLevel
{
    int32_t iThreshold = 0;
    int32_t iBonus = 0;
    bool operator==(const cGiftBonusLevel&) const = default;
};

struct cPoliticsTuning
{
    // The disposition scale.
    int32_t iNumLevels = 0;
    int32_t iPointsPerLevel = 0;
    int32_t iNewLevelStartingPoint = -1;
    int32_t iLevelIncreasePoint = -1;
    int32_t iLevelDecreasePoint = -1;
    // One multiplier per level (index level - 1).
    std::vector<float> PositiveMultipliers;
    std::vector<float> NegativeMultipliers;
    // Sorted by ascending threshold; a new pair goes before the first pair
    // whose threshold is equal or greater.
    std::vector<cGiftBonusLevel> GiftBonusLevels;

    // The points of the political acts.
    int32_t iBreakAllianceWithMePenalty = 0;
    int32_t iBreakAllianceWithAllyPenalty = 0;
    int32_t iBreakAllianceWithPeacePenalty = 0;
    int32_t iBreakAllianceWithEnemyBonus = 0;
    int32_t iDeclareWarOnAllyMePenalty = 0;
    int32_t iDeclareWarOnAllyAlliesPenalty = 0;
    int32_t iDeclareWarOnAllyPeacePenalty = 0;
    int32_t iDeclareWarOnAllyEnemyBonus = 0;
    int32_t iDeclareWarOnPeaceMePenalty = 0;
    int32_t iDeclareWarOnPeaceAlliesPenalty = 0;
    int32_t iDeclareWarOnPeaceEnemyBonus = 0;
    int32_t iDeclareCrusadeOnMePenalty = 0;
    int32_t iDeclareCrusadeOnSomeoneBonus = 0;
    int32_t iInvitationFromWeakerHousePenalty = 0;
    int32_t iInvitationFromStrongerHouseBonus = 0;
    int32_t iHelpRequestFromAllyPenalty = 0;
    int32_t iHelpRequestFromPeacePenalty = 0;
    int32_t iWarnPenalty = 0;
    int32_t iRequestPenalty = 0;
    int32_t iGrantHonorableWithdrawalToMeBonus = 0;
    int32_t iGrantHonorableWithdrawalToSomeoneBonus = 0;
    int32_t iMakeAlliancePartiesInvolvedBonus = 0;
    int32_t iMakeAllianceNonEnemiesBonus = 0;
    int32_t iMakeAllianceAtWarPenalty = 0;
    int32_t iPeaceTreatyPartiesInvolvedBonus = 0;
    int32_t iPeaceTreatyNonEnemiesBonus = 0;
    int32_t iDeclinePeaceWithMePenalty = 0;
    int32_t iDeclineAllianceWithMePenalty = 0;
    int32_t iDeclareNoQuarterAtMePenalty = 0;
    int32_t iDeclareNoQuarterAtAllyPenalty = 0;
    int32_t iDeclareNoQuarterAtNonenemyPenalty = 0;
    int32_t iDeclareFightHonorablyAtMeBonus = 0;
    int32_t iDeclareFightHonorablyAtAllyBonus = 0;
    int32_t iDeclareFightHonorablyAtNonenemyBonus = 0;
    int32_t iNumSecondsForLongstandingPeace = 0;
    int32_t iBonusForLongstandingPeace = 0;
    int32_t iNumSecondsForLongstandingAlliance = 0;
    int32_t iBonusForLongstandingAlliance = 0;
    int32_t iGiftBonus = 0;  // stored only: gifts use the gift bonus table

    // Legitimate claims on regions.
    int32_t iLegitimateClaimOccupationPenalty = 0;
    int32_t iLegitimateClaimReturnBonus = 0;
    int32_t iLegitimateClaimReturnHonorBonus = 0;  // stored only

    // The length of the food period in seconds.
    float fFeedingTime = 60.0f;

    // The multiplier of a level 1..levels from the table; 1.0 when the table
    // holds none for it.
    static float Multiplier(const std::vector<float>& table, int32_t level);
    // Inserts before the first pair whose threshold is equal or greater.
    void AddGiftBonusLevel(int32_t threshold, int32_t bonus);
};

// The game's politics tuning values.
extern cPoliticsTuning g_PoliticsTuning;

// The gift bonus table's bonus for an amount of crowns: 0 below the first
// threshold, else the bonus of the last pair whose threshold is at most the amount.
int32_t GetGiftDispositionBonus(int32_t amount);

// The politics tuning commands.
extern const GSOperatorEntry g_PoliticsTuningFunctions[];

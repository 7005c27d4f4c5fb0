// The instant personality of a computer house: one flat record of weights,
// thresholds and ratio tables that the house's behaviors read when they plan,
// loaded from a declaration file ".aip" of the folder "./AI/InstantPersonality".
//
// A file that cannot be opened or parsed leaves the record as it was (a new
// record keeps every default, empty ratio lists and no name). A key missing
// from a good file takes its default; a missing ratio array gives an empty
// list; a missing similarity array keeps its seven values. Values are not
// range-checked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class IParse;

// One record of castleRatios: a number of castles and the desired shares of
// the eleven castle layouts (Castle_Wood_S_1 .. Castle_Stone_L_3).
struct cCastleRatio
{
    static constexpr int32_t kKinds = 11;
    int32_t m_iThreshold = 0;
    float m_Shares[kKinds] = {};
};

// One record of parcelRatios / estateParcelRatios: a region count and the
// desired shares of castle, manor house, city and cathedral.
struct cParcelRatio
{
    static constexpr int32_t kKinds = 4;
    int32_t m_iThreshold = 0;
    float m_Shares[kKinds] = {};
};

class cAIPersonality
{
public:
    static constexpr int32_t kFalloffEntries = 256;
    static constexpr int32_t kSimilarityScores = 7;
    static constexpr const char* kFolder = "./AI/InstantPersonality";

    cAIPersonality();
    explicit cAIPersonality(const char* name);

    // Reads the named file of the folder; a name that is not a plain file
    // name, or a file that cannot be opened or parsed, changes nothing.
    void Load(const char* name);
    // Takes every key from a parsed file (defaults for missing ones).
    void ReadFrom(IParse& parse);
    // The factor of a distance in map tiles, in steps of three tiles.
    float GetDistanceFalloff(float distance) const;
    // The name given with ".aip" appended unless it contains ".aip" anywhere.
    static std::string FileNameFor(const char* name);

    std::string m_Name;
    float m_Falloff[kFalloffEntries] = {};
    std::vector<cCastleRatio> castleRatios;
    // purchasing
    float fChanceOfChoosingCastleUnderrepresentedBy25Percent = 50.0f;
    float fRatioOfMercenariesToKnights = 1.0f;
    float fRatioOfMercenariesToRegions = 1.0f;
    int32_t iCrownsToKeepOnHand = 100;
    float fCastleUpgradeNeedWeight = 1.0f;
    float fMercenaryNeedWeight = 1.0f;
    float fAgentHiringPriority = 0.5f;
    float fMaintainSavingsNeedWeight = 0.5f;
    float fPayOffRansomNeedWeight = 0.5f;
    float fPurchasingRandomness = 0.1f;
    std::vector<cParcelRatio> parcelRatios;
    float fChanceOfChoosingParcelUnderrepresentedBy25Percent = 50.0f;
    std::vector<cParcelRatio> estateParcelRatios;
    float fChanceOfChoosingEstateParcelUnderrepresentedBy25Percent = 50.0f;
    float fDesiredRatioOfSiegeToNormalTotalStrength = 0.25f;
    // political
    float fPoliticalDispositionArmyAttackPriorityMultiplier[7] = {2.0f, 1.43f, 1.14f, 1.0f, 0.93f, 0.79f, 0.5f};
    float fPoliticalStateArmyTaskPriorityMultiplierCrusade = 2.0f;
    float fPoliticalStateArmyTaskPriorityMultiplierWar = 1.0f;
    float fPoliticalStateArmyTaskPriorityMultiplierPeace = 0.5f;
    float fPoliticalStateArmyTaskPriorityMultiplierAlly = 0.25f;
    float fHonorRPRatio = 1.0f;
    int32_t iCheckForAdjacencyBeforeDeclaringWarOutOfAnimosity = 1;
    float fArmyWarDeclarationBrashnessFactor = 1.0f;
    float fCurrentAdversarialStrengthRatioAtWhichToOfferPeace = 1.25f;
    float fGiveGiftBaseAsFractionOfTotalCrowns = 0.1f;
    float fGiveGiftVarianceAsFractionOfTotalCrowns = 0.05f;
    int32_t iGiveGiftMaximum = 500;
    int32_t iGiveGiftMinimum = 50;
    float fDistanceScalingExponent = 1.0f;
    float fFullThreatDistance = 30.0f;
    float fNoThreatDistance = 10.0f;
    std::array<float, kSimilarityScores> afPoliticalDispositionHonorSimilarityScores{};
    std::array<float, kSimilarityScores> afPoliticalDispositionChristianitySimilarityScores{};
    std::array<float, kSimilarityScores> afPoliticalDispositionChivalrySimilarityScores{};
    // army tasks
    float fAttackEstateTaskBasePriority = 1.0f;
    float fDefendEstateParcelTaskPriority = 1.0f;
    float fDefendNormalParcelTaskPriority = 0.1f;
    float fRazeParcelTaskBasePriority = 1.0f;
    float fAttackArmyOnOwnLandPriority = 3.0f;
    float fAttackArmyOnMyLandPriority = 0.3f;
    float fAttackArmyOnMyEstateParcelPriority = 1.0f;
    float fAttackArmyOnNeutralLandPriority = 0.0f;
    float fPreferredStrengthToAttackArmy = 1.3f;
    float fMinimumStrengthToAttackArmy = 0.65f;
    float fAttackArmyOnMyLandAtMinStrengthPriority = 0.8f;
    float fAttackArmyOnMyEstateParcelAtMinStrengthPriority = 1.0f;
    float fAttackArmyOnOwnLandAtMinStrengthPriority = 0.0f;
    float fAttackArmyOnNeutralLandAtMinStrengthPriority = 0.0f;
    float fReinforceBattleOnEnemyLandPriority = 1.0f;
    float fReinforceBattleOnMyLandPriority = 1.0f;
    float fReinforceBattleOnMyEstateParcelPriority = 1.0f;
    float fReinforceBattleOnNeutralLandPriority = 1.0f;
    float fPreferredStrengthToReinforceBattle = 1.0f;
    float fMinimumStrengthToReinforceBattle = 1.0f;
    float fReinforceBattleOnMyLandAtMinStrengthPriority = 1.0f;
    float fReinforceBattleOnMyEstateParcelAtMinStrengthPriority = 1.0f;
    float fReinforceBattleOnEnemyLandAtMinStrengthPriority = 1.0f;
    float fReinforceBattleOnNeutralLandAtMinStrengthPriority = 1.0f;
    float fAttackEnemysOnlyEstatePriority = 1.2f;
    float fAttackEstatePriorityIncreasePerExtraRegion = 0.05f;
    float fAttackEstatePriorityDecreaseWithEnemyStrength = 0.05f;
    float fPreferredStrengthToAttackEstate = 1.0f;
    float fAttackEstateSiegeStrengthToDefendingMeleeStrengthRatio = 0.1f;
    float fMinimumStrengthToAttackEstate = 0.8f;
    float fAttackEstateAtMinStrengthPriority = 0.0f;
    float fPillageParcelTaskBasePriority = 0.1f;
    int32_t iMinimumParcelProductivityToPillage = 10;
    float fPillagePriorityIncreasePerUnitProductivity = 0.03f;
    float fPreferredStrengthToPillageParcel = 1.0f;
    float fMinimumStrengthToPillageParcel = 0.0f;
    float fPillageParcelAtMinStrengthPriority = 0.0f;
    int32_t iMinimumParcelProductivityToRaze = 10;
    float fRazePriorityIncreasePerUnitProductivity = 0.03f;
    float fRazeParcelAtMinStrengthPriority = 0.0f;
    float fPreferredStrengthToRazeParcel = 1.0f;
    float fMinimumStrengthToRazeParcel = 0.0f;
    float fPreferredStrengthToDefendEstate = 1.0f;
    float fMinimumStrengthToDefendEstate = 0.8f;
    float fDefendEstateAtMinStrengthPriority = 0.0f;
    float fPreferredStrengthToDefendNormalParcel = 1.0f;
    float fMinimumStrengthToDefendNormalParcel = 0.9f;
    float fDefendNormalParcelAtMinStrengthPriority = 0.0f;
    float fDefendParcelAlreadyDefendedPriorityModifier = 0.0f;
    float fDefendParcelNotYetDefendedPriorityModifier = 1.0f;

private:
    void RebuildFalloff();
};

// A personality name from a scenario, a script or a saved game names a file
// inside its folder: no folder part, no drive, no "..".
bool IsPlainPersonalityName(const char* name);

// The castle (parcel kind 3), the estate parcel of a region held by a knight
// vassal: it enfeoffs its knight, stands in a castle layout whose buildings it
// counts, builds a new layout or repairs damaged components from the owner's
// treasury, raises a garrison army from the garrison knights its barracks give,
// keeps armies inside and reinforces the fief knight's own army every
// recruitment period.
//
// Every frequency is held in seconds as the scripts set it and in ticks after
// CastleSetRealTimeVars2TickTime; a frequency of 0 ticks (never converted or
// set to 0) means never, and so does a halved garrison morale frequency of 0.
// The money production is paid to the owner every money production period
// from Tick.
//
// Save record (after the manor house's): int32 recruitment revenue, float32
// siege revenue, int32 recruitment leftover, float32 siege leftover (these two
// from parcel save version 6 on), int32 garrison recruitment tick, float32
// points left, float32 points total, int32 construction cost, the layout and
// the target layout file names (save-file texts, count 0 for none), int32
// garrison army ID (-1 none), then below version 4 nine int32 building counts,
// from version 4 on the damaged cells (int32 count and the cell indexes),
// int32 repair points and an 8-bit repair flag; then the garrison knight IDs
// (int32 count and the IDs), the fief member and the kept-army list. A cell
// index outside 0..4095, or a count the bytes left cannot hold, fails the load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resource/cServerResourceParcelKinds.h"

class cCastleLayout;
class cCastleLayoutEntry;

// The castle tuning values (process-wide, set by "castles.gs"). Tables by
// level have five entries in level order; the recruitment frequency has one
// per recruitment place 0, 1, 2.
struct cCastleTuning
{
    static constexpr int32_t kLevels = 5;
    static constexpr int32_t kPlaces = 3;
    static constexpr int32_t kGarrisonTypes = 5;

    struct sGarrisonInfo
    {
        std::u16string m_UnitType;  // empty: none
        int32_t m_iMen = 0;
    };

    int32_t m_RecruitmentRevenue[kLevels] = {};
    float m_SiegeEngineRevenue[kLevels] = {};
    float m_fRecruitmentFrequency[kPlaces] = {};
    int32_t m_iRecruitmentTicks[kPlaces] = {};
    int32_t m_BaseMoraleRecovery[kLevels] = {};
    int32_t m_GarrisonBaseRecruitmentRevenue[kLevels] = {};
    float m_fGarrisonRecruitmentFrequency = 0.0f;
    int32_t m_iGarrisonRecruitmentTicks = 0;
    int32_t m_GarrisonBaseMoraleRecovery[kLevels] = {};
    float m_fGarrisonMoraleRecoveryFrequency = 0.0f;
    int32_t m_iGarrisonMoraleRecoveryTicks = 0;
    int32_t m_ConstructionPoints[kLevels] = {};
    float m_fConstructionPointsFrequency = 0.0f;
    int32_t m_iConstructionPointsTicks = 0;
    int32_t m_FoodStorageCapacity[kLevels] = {};
    int32_t m_MoneyProduction[kLevels] = {};
    float m_fMoneyProductionFrequency = 0.0f;
    int32_t m_iMoneyProductionTicks = 0;
    float m_fPercentageMaximumFoodStorageDistribute = 0.0f;
    float m_fRateOfFoodDistributed = 0.0f;
    int32_t m_iRateOfFoodDistributedTicks = 0;
    // By garrison barracks type: heavy infantry, light infantry, spearmen,
    // crossbowmen, bowmen.
    sGarrisonInfo m_GarrisonInfo[kGarrisonTypes];
    // Percent for 1, 2, 3 or more blacksmiths.
    int32_t m_BlacksmithBonus[3] = {10, 15, 20};
    float m_fMarketFeeFrequency = 60.0f;
    int32_t m_iMarketFeeTicks = 0;

    // Stored for the scripts; no rule of the simulation reads them.
    int32_t m_NumCompany[kLevels] = {};
    int32_t m_MaxBuildings[kLevels] = {};
    float m_fFoodProducedModifier = 0.0f;
    int32_t m_iPercentStartingFood = 0;
    int32_t m_iGranaryBonusToFoodStorage = 1000;
    int32_t m_iGreatHallBonusToMoneyProduction = 25;
    int32_t m_MarketFee[kLevels] = {3, 6, 12, 25, 50};
    int32_t m_iChapelChristianityBonus = 1;
    int32_t m_iChapelReductionMorale = 50;
    int32_t m_iChapelReductionDisease = 20;
    int32_t m_iWellReductionDisease = 20;
    int32_t m_iKitchenReductionDisease = 10;
    int32_t m_KitchenReductionFoodConsumption[3] = {10, 15, 20};

    // The seven frequencies into ticks by the seconds-to-ticks rule.
    void ConvertRealTimeVars();
};
extern cCastleTuning g_CastleTuning;

class cServerResourceCastleParcel : public cArmyKeepingParcel<cServerResourceManorHouse>
{
public:
    static constexpr int32_t kCells = 4096;
    // The building counts, in save order: the garrison barracks of all five
    // types, the eight other buildings, then each garrison barracks type.
    enum : int32_t
    {
        COUNT_BARRACKS_TOTAL = 0,
        COUNT_COMPANY_BARRACKS,
        COUNT_GRANARY,
        COUNT_BLACKSMITH,
        COUNT_GREAT_HALL,
        COUNT_MARKET,
        COUNT_CHAPEL,
        COUNT_WELL,
        COUNT_KITCHEN,
        COUNT_FIRST_GARRISON_BARRACKS,
        kBuildingCounts = COUNT_FIRST_GARRISON_BARRACKS + cCastleTuning::kGarrisonTypes,
    };
    // The counts a parcel save version below 4 holds.
    static constexpr int32_t kOldBuildingCounts = 9;
    // The layout every new castle starts in, and the fallback of a missing one.
    static constexpr const char16_t* kStarterLayout = u"Castle_Starter.cas";
    static constexpr const char16_t* kConstructionSound = u"Audio\\Res - Events\\RLFXConstruction.wav";

    // id -1: the plain form a loaded game fills in (no server work); another
    // ID: a new castle in the starter layout.
    explicit cServerResourceCastleParcel(int32_t id = -1);
    // A castle made from the old parcel: the fief member is taken over, and
    // from a castle also its layout, construction and repair state.
    explicit cServerResourceCastleParcel(const cServerResourceParcel& from);
    ~cServerResourceCastleParcel() override;

    // ---- parcel operations
    int32_t GetKind() const override { return KIND_CASTLE; }
    int32_t GetVassalType() const override { return VASSAL_KNIGHT; }
    int32_t GetAssignableVassalType() const override { return VASSAL_KNIGHT; }
    bool CanRaiseArmy() const override;
    bool CanMergeKeptArmiesWith(const cServerResourceArmy* army) const override;
    void MoveAllKingdomArmiesOutOfBuilding() override;
    void RemoveFieldArmiesFromList() override;
    void AddKingdomArmyToBuilding(cServerResourceArmy* army) override;
    bool RemoveKingdomArmyFromBuilding(cServerResourceArmy* army, bool notify) override;
    bool DestroyGarrisonArmy() override;
    void DetachGarrisonArmy() override;
    int32_t GetMainBuildingType() const override { return m_pParcelData->m_iLevel + eBuilding_Fief_Castle1_1; }
    std::vector<int32_t> GetAllowedBuildingTypes() const override;
    int32_t GetFoodStorageCapacity() const override;
    int32_t GetConstructionPoints() const override;
    int32_t GetMoneyProduction() override;
    bool Tick(double dSecondsPerTick) override;
    void PrepareForReplacement() override;
    const cCastleLayout* GetCastleLayout() const override { return m_pCastleLayout; }
    void GetRazeLoot(int32_t& food, int32_t& crowns) const override;
    bool CanAffordConstruction(int32_t cost) const override;
    void StartConstruction(int32_t layoutID, int32_t cost) override;
    void AddConstructionPoints(int32_t points) override;
    bool Load(cByteReader& in) override;
    void Save(cByteWriter& out) const override;
    void PostLoad() override;
    float GetFoodDistributeFraction() const override;

    // ---- the castle's own operations
    // The layout of that file name (game start); false, nothing changed, when
    // the list has no layout of that name.
    bool SetCastleLayout(const char16_t* fileName);
    int32_t GetLayoutCost(const cCastleLayoutEntry& entry) const;
    int32_t GetRepairCost() const;
    // A cell outside 0..4095 is not listed.
    void MarkComponentDamaged(int32_t cell);
    void CountBuildings();
    void AddBuildingCount(const char* componentName, int32_t add);
    void BuildGarrison();
    void CreateGarrison();
    void UpdateRevenue();
    void DistributeRevenue();
    void DoGarrisonRecruitment();
    void CompleteConstruction();
    void ResetCastle();
    int32_t GetBlacksmithBonus() const;
    // Not while a combat takes place, the region is occupied or no vassal holds it.
    bool CanStartConstruction() const;
    int32_t GetBuildingCount(int32_t which) const
    {
        return which >= 0 && which < kBuildingCounts ? m_BuildingCounts[which] : 0;
    }

    int32_t m_iRecruitRevenue = 0;
    int32_t m_iRecruitLeftover = 0;
    float m_fSiegeRevenue = 0.0f;
    float m_fSiegeLeftover = 0.0f;
    int32_t m_iGarrisonRecruitCarry = 0;
    const cCastleLayout* m_pCastleLayout = nullptr;
    const cCastleLayout* m_pTargetLayout = nullptr;
    int32_t m_iConstructionCost = 0;
    std::vector<int32_t> m_DamagedComponents;  // cell indexes, in order of damage
    int32_t m_iRepairPoints = 0;
    bool m_bRepairing = false;
    float m_fConstructionPointsLeft = 0.0f;
    float m_fConstructionPointsTotal = 1.0f;
    int32_t m_iGarrisonArmyID = -1;
    int32_t m_BuildingCounts[kBuildingCounts] = {};

private:
    // A new garrison army at the seed tile, flagged as the castle's and kept
    // in its building; null without an army list.
    cServerResourceArmy* RaiseGarrisonArmy();
    // Further garrison knights join with their starting men while points are
    // left and the last knight filled his companies; a knight too dear leaves
    // the points to the next recruitment.
    void JoinFurtherGarrisonKnights(int32_t& points, bool& lastFull, cKnight*& lastKnight);
    void AnnounceGarrisonArmy() const;
    bool HasOccupiedRegion() const;
    bool HasCombat() const;
    // The castle stands in the layout; its price is what a siege of it weighs.
    void UseLayout(const cCastleLayout* layout);
    // The piece of a layout cell, null when none.
    const class cCastleLayoutPiece* PieceAt(int32_t cell) const;
};

// The castle tuning commands.
extern const GSOperatorEntry g_CastleParcelFunctions[];

// The ten parcel kinds over cServerResourceParcel: the plain parcels (normal,
// estate), the serf kinds (farm, manor house), the clergy kinds (church,
// cathedral) with their tuning values, and the armies kept inside a building,
// which the fief (cServerResourceFiefParcel.h), the castle
// (cServerResourceCastleParcel.h) and the city (cServerResourceCityParcel.h)
// share. The manor house is the base of the castle, the city and the cathedral.
#pragma once

#include "resource/cServerResourceParcel.h"

class cServerResourceObject;

// Normal (kind 0) and estate (kind 1) parcels: one building of the unassigned
// types on the seed tile unless the cultivation system places the parcel's
// buildings. The record adds the building's object ID (-1 none).
class cServerResourcePlainParcel : public cServerResourceParcel
{
public:
    using cServerResourceParcel::cServerResourceParcel;
    void PlaceBuildings() override;
    void PrepareForNewGame() override { PlaceBuildings(); }
    void PrepareForReplacement() override
    {
        MoveAllKingdomArmiesOutOfBuilding();
        ClearBuildings();
    }
    bool Load(cByteReader& in) override;
    void Save(cByteWriter& out) const override;
    void PostLoad() override;
    void RemoveBuilding() override;
    void ClearBuildings() override { RemoveBuilding(); }
    cServerResourceObject* GetOwnBuilding() const override { return m_pBuilding; }

    cServerResourceObject* m_pBuilding = nullptr;
    int32_t m_iBuildingID = -1;
};

class cServerResourceNormalParcel : public cServerResourcePlainParcel
{
public:
    explicit cServerResourceNormalParcel(int32_t id = -1) : cServerResourcePlainParcel(KIND_NORMAL, id) {}
    explicit cServerResourceNormalParcel(const cServerResourceParcel& from) : cServerResourcePlainParcel(KIND_NORMAL, from) {}
    int32_t GetKind() const override { return KIND_NORMAL; }
};

class cServerResourceEstateParcel : public cServerResourcePlainParcel
{
public:
    explicit cServerResourceEstateParcel(int32_t id = -1) : cServerResourcePlainParcel(KIND_ESTATE, id) {}
    explicit cServerResourceEstateParcel(const cServerResourceParcel& from) : cServerResourcePlainParcel(KIND_ESTATE, from) {}
    int32_t GetKind() const override { return KIND_ESTATE; }
    bool IsEstate() const override { return true; }
    void CheckLiberation() override;
};

// The liberation of an estate: the region's occupier is cleared when no enemy
// holds the parcel after this tick's occupation recount (flags 0x10 and 0x40 clear).
void CheckEstateLiberation(cServerResourceParcel& parcel);

// Farm (kind 4): food and construction bonus points, handed every construction
// period to the castle of its region.
class cServerResourceFarmParcel : public cServerResourceParcel
{
public:
    explicit cServerResourceFarmParcel(int32_t id = -1) : cServerResourceParcel(KIND_FARM, id) {}
    explicit cServerResourceFarmParcel(const cServerResourceParcel& from) : cServerResourceParcel(KIND_FARM, from) {}
    int32_t GetKind() const override { return KIND_FARM; }
    int32_t GetVassalType() const override { return VASSAL_SERF; }
    int32_t GetAssignableVassalType() const override { return VASSAL_SERF; }
    int32_t GetMainBuildingType() const override { return m_pParcelData->m_iLevel + eBuilding_Farmstead_1; }
    std::vector<int32_t> GetAllowedBuildingTypes() const override;
    int32_t GetConstructionPoints() const override;
    float GetFoodProduced() const override;
    bool Tick(double dSecondsPerTick) override;
    void GetRazeLoot(int32_t& food, int32_t& crowns) const override;
    bool Load(cByteReader& in) override;
    void Save(cByteWriter& out) const override;
    // The farm construction period into ticks.
    static void ConvertRealTimeVars();

    int32_t m_iHeldConstructionBonusPoints = 0;

    static float s_FoodSupport[kLevels];
    static int32_t s_ConstructionBonusPoints[kLevels];
    static float s_fConstructionBonusPointsFrequency;
    static int32_t s_iConstructionBonusPointsTicks;
};

// Manor house (kind 5): food, crowns and construction points shared among the
// building castles of neighbouring regions of its lord.
class cServerResourceManorHouse : public cServerResourceParcel
{
public:
    explicit cServerResourceManorHouse(int32_t id = -1) : cServerResourceParcel(KIND_MANOR, id) {}
    explicit cServerResourceManorHouse(const cServerResourceParcel& from) : cServerResourceParcel(KIND_MANOR, from) {}
    cServerResourceManorHouse(int32_t kind, int32_t id) : cServerResourceParcel(kind, id) {}
    cServerResourceManorHouse(int32_t kind, const cServerResourceParcel& from) : cServerResourceParcel(kind, from) {}
    int32_t GetKind() const override { return KIND_MANOR; }
    int32_t GetVassalType() const override { return VASSAL_SERF; }
    int32_t GetAssignableVassalType() const override { return VASSAL_SERF; }
    bool IsNotProducing() const override;
    bool IsOccupied() const override;
    bool IsManorLevel() const override { return true; }
    bool IsEstate() const override { return true; }
    int32_t GetMainBuildingType() const override { return m_pParcelData->m_iLevel + eBuilding_ManorHouse_1; }
    std::vector<int32_t> GetAllowedBuildingTypes() const override;
    int32_t GetFoodStorageCapacity() const override;
    int32_t GetConstructionPoints() const override;
    int32_t GetMoneyProduction() override;
    float GetFoodProduced() const override;
    void CheckLiberation() override { CheckEstateLiberation(*this); }
    bool Tick(double dSecondsPerTick) override;
    void GetRazeLoot(int32_t& food, int32_t& crowns) const override;
    bool Load(cByteReader& in) override;
    virtual float GetFoodDistributeFraction() const { return s_fPercentageMaximumFoodStorageDistribute * 0.01f; }

    void DistributeConstructionPoints();
    void AddToOwnerTreasury(int32_t amount) const;
    // The crowns of a base production raised by the region's cathedral bonus
    // and the house's Financier bonus, paid to the owner when positive; 0 while
    // occupied or without vassal.
    int32_t ProduceMoney(int32_t base);
    // Construction points of a base raised by the house's Industrious bonus; 0
    // without vassal.
    int32_t ProduceConstructionPoints(int32_t base) const;
    // The construction period, money production frequency and rate of food
    // distributed into ticks.
    static void ConvertRealTimeVars();

    // The share of points P among needs (in order): see the source. Fills grants.
    static void ShareConstructionPoints(int32_t points, const std::vector<int32_t>& needs, std::vector<int32_t>& grants);
    // Points raised by a labour percentage of the region's farm point total.
    static int32_t AddLabourShare(int32_t points, int32_t farmTotal, float labourPercent);

    static float s_FoodSupport[kLevels];
    static int32_t s_FoodStorageCapacity[kLevels];
    static int32_t s_BaseMoneyProduction[kLevels];
    static int32_t s_ConstructionPoints[kLevels];
    static float s_LaborPercentage[kLevels];
    static float s_fConstructionPointsFrequency;
    static int32_t s_iConstructionPointsTicks;
    static float s_fBaseMoneyProductionFrequency;
    static int32_t s_iBaseMoneyProductionTicks;
    static float s_fRateOfFoodDistributed;
    static int32_t s_iRateOfFoodDistributedTicks;
    static float s_fPercentageMaximumFoodStorageDistribute;
};

// Points P raised by a percent bonus: P x (bonus + 100) / 100, truncated.
int32_t ApplyPercentBonus(int32_t points, int32_t bonus);

// Church (kind 8) and cathedral (kind 9).
class cServerResourceChurchParcel : public cServerResourceParcel
{
public:
    explicit cServerResourceChurchParcel(int32_t id = -1) : cServerResourceParcel(KIND_CHURCH, id) {}
    // The christianity bonus of a house's number of church parcels.
    static float GetChurchChristianityBonus(int32_t count);
    explicit cServerResourceChurchParcel(const cServerResourceParcel& from) : cServerResourceParcel(KIND_CHURCH, from) {}
    int32_t GetKind() const override { return KIND_CHURCH; }
    int32_t GetVassalType() const override { return VASSAL_CLERGY; }
    int32_t GetAssignableVassalType() const override { return VASSAL_BURGHER; }
    int32_t GetMainBuildingType() const override { return m_pParcelData->m_iLevel + eBuilding_Church_1; }
    std::vector<int32_t> GetAllowedBuildingTypes() const override;
    float GetProductivityBonus() const override;
    int32_t GetParcelGrowthIncrease() const override;
    void GetRazeLoot(int32_t& food, int32_t& crowns) const override;

    static float s_ProductivityBonus[kLevels];
    static int32_t s_ParcelGrowthIncrease[kLevels];
    static int32_t s_ChristianityThresholds[kLevels];
    static float s_ChristianityBonus[kLevels];
};

class cServerResourceCathedralParcel : public cServerResourceManorHouse
{
public:
    explicit cServerResourceCathedralParcel(int32_t id = -1) : cServerResourceManorHouse(KIND_CATHEDRAL, id) {}
    explicit cServerResourceCathedralParcel(const cServerResourceParcel& from)
        : cServerResourceManorHouse(KIND_CATHEDRAL, from)
    {
    }
    int32_t GetKind() const override { return KIND_CATHEDRAL; }
    int32_t GetVassalType() const override { return VASSAL_CLERGY; }
    int32_t GetAssignableVassalType() const override { return VASSAL_BURGHER; }
    int32_t GetMainBuildingType() const override { return m_pParcelData->m_iLevel + eBuilding_Cathedral_1; }
    std::vector<int32_t> GetAllowedBuildingTypes() const override;
    int32_t GetFoodStorageCapacity() const override { return 0; }
    float GetProductivityBonus() const override;
    int32_t GetParcelGrowthIncrease() const override;
    float GetMaxProductivityBonus() const override;
    bool Tick(double) override
    {
        ++m_pParcelData->m_iTickCounter;
        return true;
    }
    void GetRazeLoot(int32_t& food, int32_t& crowns) const override;
    float GetMaxSocialServiceBonus() const;

    static float s_ProductivityBonus[kLevels];
    static int32_t s_MaxProductivityBonus[kLevels];
    static int32_t s_ParcelGrowthIncrease[kLevels];
    static float s_MaxSocialServiceBonus[kLevels];
    static float s_fSocialServiceBonusModifier;
};

// The kinds that keep armies inside their building (fief, castle, city): the
// kept armies, in the order they entered, and the parcel's garrison army.
// An army entering is marked kept (army flag 0x80000) with this parcel as its
// building parcel; leaving clears both. The first field army among the kept
// ones is the parcel's first field army in its building. The log lines name
// the kind's class.
template <class Base> class cArmyKeepingParcel : public Base
{
public:
    using Base::Base;
    // The garrison list holds an army, or the fief knight is not called to arms.
    bool CanRaiseArmy() const override;
    void AddKingdomArmyToBuilding(cServerResourceArmy* army) override;
    bool RemoveKingdomArmyFromBuilding(cServerResourceArmy* army, bool notify) override;
    // Every kept field army leaves the building (and the local user's
    // selection); the garrison army stays.
    void MoveAllKingdomArmiesOutOfBuilding() override;
    void RemoveFieldArmiesFromList() override;
    int32_t GetKeptArmyCountMirror() const override { return m_iKeptArmyCountMirror; }
    void SetKeptArmyCountMirror(int32_t count) override { m_iKeptArmyCountMirror = count; }
    cParcelGarrisonList& GetGarrisonList() override { return m_GarrisonList; }
    int32_t GetKeptArmyCount() const override { return m_GarrisonList.GetArmyCount(); }
    // The garrison army leaves every parcel building and is no longer the parcel's.
    void DetachGarrisonArmy() override;
    cServerResourceArmy* GetGarrisonArmy() const override { return m_pGarrisonArmy; }
    void SetGarrisonArmy(cServerResourceArmy* army) override { m_pGarrisonArmy = army; }
    cServerResourceFief* GetFief() override { return &m_Fief; }
    cKnight* GetFiefKnight() const override { return m_Fief.m_pKnight; }

    cParcelGarrisonList m_GarrisonList;
    cServerResourceArmy* m_pGarrisonArmy = nullptr;
    cServerResourceFief m_Fief;
    int32_t m_iKeptArmyCountMirror = 0;

protected:
    void UpdateFirstFieldArmy();
    // Every kept field army (the garrison army aside) can merge with the army.
    bool FieldArmiesCanMergeWith(const cServerResourceArmy* army) const;
    // The class the log lines name.
    const char16_t* KeeperClassName() const;
};

extern template class cArmyKeepingParcel<cServerResourceParcel>;
extern template class cArmyKeepingParcel<cServerResourceManorHouse>;

// The tuning commands of the farm, manor house, church and cathedral.
struct GSOperatorEntry;
extern const GSOperatorEntry g_ParcelKindFunctions[];

// The city (kind 7): a burgher's estate parcel, of the manor-house family. Every
// production period it pays crowns to its lord by its region's trade factor,
// with a bonus for the held towns and cities of the lord's neighbouring
// regions; it offers mercenaries for hire, keeps a garrison army and the
// lord's armies inside its walls, and its battle map names the castle layout
// its battles are fought in.
//
// Its record adds, after the manor house's part, little-endian: garrison level,
// garrison army ID (-1 none), recruit tick, knight count n and n garrison
// knight IDs (int32 each), the fief member (8 bytes), the kept armies' list,
// then a presence byte (1 with, 0 without the mercenaries offered here) and
// the mercenary lists' own record. A record of a parcel save version below 7
// has no recruit tick and no knight list; one of version 3 or 4 holds a
// dropped text (int32 count, count x 2 bytes) after the manor house's part.
#pragma once

#include <memory>

#include "resource/cGarrisonParcel.h"
#include "resource/cServerResourceTownParcel.h"

class cBattleMap;

class cServerResourceCityParcel : public cGarrisonParcel<cServerResourceManorHouse, sCityGarrisonKind>
{
public:
    // The level table's entry of a level (its garrison entries are the
    // garrison machinery's).
    struct sLevel
    {
        int32_t m_iOccupancy = 0;  // kept; nothing in the simulation reads it
        int32_t m_iFoodStorageCapacity = 0;
    };
    // Plain (a game being read: -1) or for a parcel ID.
    explicit cServerResourceCityParcel(int32_t id = -1);
    // Replacing a parcel: its fief member's knight and counter are taken over.
    explicit cServerResourceCityParcel(const cServerResourceParcel& from);
    ~cServerResourceCityParcel() override;

    int32_t GetKind() const override { return KIND_CITY; }
    int32_t GetVassalType() const override { return VASSAL_BURGHER; }
    int32_t GetAssignableVassalType() const override { return VASSAL_CLERGY; }
    bool CanHireMercenary(const cMercenary* mercenary) const override;
    bool CanHireAnyMercenary() const override;
    void HireMercenary(cMercenary* mercenary) override;
    void HireFirstAffordableMercenary() override;
    int32_t GetMercenaryCapacity() const override;
    int32_t GetMainBuildingType() const override { return m_pParcelData->m_iLevel + eBuilding_City_Hall_1; }
    std::vector<int32_t> GetAllowedBuildingTypes() const override { return TradingBuildingTypes(); }
    int32_t GetBuildingSpawnChanceModifier() const override { return s_iBuildingSpawnChanceModifier; }
    int32_t GetFoodStorageCapacity() const override;
    // Nothing while an enemy holds the parcel or its region; the crowns of the
    // period, paid with the neighbour bonus (which the result leaves out).
    int32_t GetMoneyProduction() override;
    // The region's occupier leaves once no enemy holds the parcel; the garrison returns.
    void CheckLiberation() override;
    bool Tick(double dSecondsPerTick) override;
    // The layout its battle map names; the list's empty entry's when none has that name.
    const cCastleLayout* GetCastleLayout() const override;
    cServerResourceParcelMercenaryData* GetMercenaryData() override { return m_pMercenaryData.get(); }
    void GetRazeLoot(int32_t& food, int32_t& crowns) const override;
    bool Load(cByteReader& in) override;
    void Save(cByteWriter& out) const override;
    void PostLoad() override;

    // The battle map of the seed tile, looked up when none is kept yet.
    const cBattleMap* GetBattleMap() const;
    // A battle map other than the kept one is kept with the level, and the
    // garrison is built for it.
    void RefreshBattleMap();
    void CreateMercenaryData();
    void DestroyMercenaryData() { m_pMercenaryData.reset(); }
    // No garrison, battle map or kept armies; the mercenary data is created.
    void Init();
    // The base money production frequency (and the garrison frequencies) into ticks.
    static void ConvertRealTimeVars();

    mutable const cBattleMap* m_pBattleMap = nullptr;
    int32_t m_iBattleMapLevel = -1;
    std::unique_ptr<cServerResourceParcelMercenaryData> m_pMercenaryData;

    static sLevel s_Levels[kLevels];
    static int32_t s_MoneyProduction[kLevels];
    static int32_t s_MoneyProductionBonus[kLevels];
    static int32_t s_MaxUnhiredMercs[kLevels];
    static float s_fBaseMoneyProductionFrequency;
    static int32_t s_iBaseMoneyProductionTicks;
    static int32_t s_iBuildingSpawnChanceModifier;

private:
    const cBattleMap* LookUpBattleMap() const;
};

// The tuning commands of the city.
struct GSOperatorEntry;
extern const GSOperatorEntry g_CityParcelFunctions[];

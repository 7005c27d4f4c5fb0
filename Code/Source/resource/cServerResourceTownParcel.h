// The town (kind 6): a burgher's ordinary parcel. Every production period it
// pays crowns to the parcel's owner, by its region's trade factor, and it
// offers mercenaries for hire; it keeps no armies and has no castle layout.
//
// Its record adds, after the common part, a presence byte (1 with, 0 without
// the mercenaries offered here) and the mercenary lists' own record.
//
// The mercenary trade and the income factor below serve the city as well.
#pragma once

#include <memory>
#include <vector>

#include "resource/cServerResourceParcel.h"

class cVassal;

// The 21 further building types a town or city may show.
std::vector<int32_t> TradingBuildingTypes();

// The entry of a table by level for the parcel's level; 0 outside 0..4.
int32_t ValueOfLevel(const cServerResourceParcel& parcel, const int32_t table[cServerResourceParcel::kLevels]);

// The income factor of a town or city: 1.0 + the region's development x 0.01
// + its cathedral bonus, raised by the Financier bonus of the vassal's house
// and, with a Merchant retainer, by the level-2 Financier value (each x 0.01);
// a 32-bit float rounded at every step, never below 0.
float TradeIncomeFactor(const cServerResourceParcel& parcel, const cVassal& vassal, bool merchant);

// The mercenary trade of a town or city on the mercenaries it offers.
namespace MercenaryTrade
{
// He is offered here, the parcel has an owner and the owner's treasury covers his price.
bool CanHire(const cServerResourceParcel& parcel, const cServerResourceParcelMercenaryData* offered,
             const cMercenary* mercenary);
// The parcel's own test holds for any mercenary offered, in list order.
bool CanHireAny(const cServerResourceParcel& parcel, const cServerResourceParcelMercenaryData* offered);
// The owner hires him: his knight (when he has one) raises an army under the
// parcel that joins an army of the house on that tile when one can take it;
// the owner pays.
void Hire(cServerResourceParcel& parcel, const cServerResourceParcelMercenaryData* offered, cMercenary* mercenary);
// Hires the first mercenary offered, in list order, that the parcel's own test accepts.
void HireFirstAffordable(cServerResourceParcel& parcel, const cServerResourceParcelMercenaryData* offered);
// The maximum unhired mercenaries of the level + the vassal's renown bonus; never below 0.
int32_t Capacity(const cServerResourceParcel& parcel, const int32_t maxUnhired[cServerResourceParcel::kLevels]);
// The presence byte and, when present, the lists' record.
void Save(cByteWriter& out, const cServerResourceParcelMercenaryData* offered);
// Created when missing and read for a presence byte of 1, destroyed for 0;
// false for a failed read or another byte.
bool Load(cByteReader& in, std::unique_ptr<cServerResourceParcelMercenaryData>& offered);
}  // namespace MercenaryTrade

class cServerResourceTownParcel : public cServerResourceParcel
{
public:
    explicit cServerResourceTownParcel(int32_t id = -1);
    explicit cServerResourceTownParcel(const cServerResourceParcel& from);
    ~cServerResourceTownParcel() override;

    int32_t GetKind() const override { return KIND_TOWN; }
    int32_t GetVassalType() const override { return VASSAL_BURGHER; }
    int32_t GetAssignableVassalType() const override { return VASSAL_CLERGY; }
    bool CanHireMercenary(const cMercenary* mercenary) const override;
    bool CanHireAnyMercenary() const override;
    void HireMercenary(cMercenary* mercenary) override;
    void HireFirstAffordableMercenary() override;
    int32_t GetMercenaryCapacity() const override;
    int32_t GetMainBuildingType() const override { return m_pParcelData->m_iLevel + eBuilding_Town_Hall_1; }
    std::vector<int32_t> GetAllowedBuildingTypes() const override { return TradingBuildingTypes(); }
    int32_t GetBuildingSpawnChanceModifier() const override { return s_iBuildingSpawnChanceModifier; }
    int32_t GetMoneyProduction() override;
    // Every production period the crowns of the period are produced and paid.
    bool Tick(double dSecondsPerTick) override;
    cServerResourceParcelMercenaryData* GetMercenaryData() override { return m_pMercenaryData.get(); }
    void GetRazeLoot(int32_t& food, int32_t& crowns) const override;
    bool Load(cByteReader& in) override;
    void Save(cByteWriter& out) const override;
    void PostLoad() override;

    void CreateMercenaryData();
    void DestroyMercenaryData() { m_pMercenaryData.reset(); }
    // The base money production frequency into ticks.
    static void ConvertRealTimeVars();

    std::unique_ptr<cServerResourceParcelMercenaryData> m_pMercenaryData;

    static int32_t s_MoneyProduction[kLevels];
    static int32_t s_MaxUnhiredMercs[kLevels];
    static float s_fBaseMoneyProductionFrequency;
    static int32_t s_iBaseMoneyProductionTicks;
    static int32_t s_iBuildingSpawnChanceModifier;
};

// The tuning commands of the town.
struct GSOperatorEntry;
extern const GSOperatorEntry g_TownParcelFunctions[];

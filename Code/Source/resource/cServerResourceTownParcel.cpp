/*
 * Produces a town's crowns and runs its mercenary trade. Tick counts game ticks and, once a period
 * has passed, calls GetMoneyProduction, which multiplies a value by level with the region's and
 * the trade factors and credits the owner. The town's hiring methods forward to the MercenaryTrade
 * functions with the town's own lists; the functions that walk a list call back into the parcel's
 * virtual methods, so an override there decides. The rates are static, shared by all towns and set
 * by the tuning commands at the end, and the production frequency takes effect only after its
 * conversion to ticks.
 */
#include "resource/cServerResourceTownParcel.h"

#include <cmath>

#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TuningCommands.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalAbility.h"
#include "maps/cBaseMap.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceArmy.h"
#include "shell/cGameClock.h"
#include "shell/util_Game.h"

std::vector<int32_t> TradingBuildingTypes()
{
    // The town hall is not listed, since GetMainBuildingType derives it from the level.
    return {eBuilding_Farmhouse1,  eBuilding_Farmhouse2,    eBuilding_Farmhouse3, eBuilding_Farmhouse4,
            eBuilding_VillageHouse, eBuilding_Silo,         eBuilding_Barn1,      eBuilding_Barn2,
            eBuilding_Hospital,    eBuilding_OpenAirMarket, eBuilding_Tavern,     eBuilding_WindMill,
            eBuilding_WaterMill,   eBuilding_Blacksmith,    eBuilding_LumberMill, eBuilding_Quarry,
            eBuilding_Graveyard,   eBuilding_Monastery,     eBuilding_Inn,        eBuilding_Residence1,
            eBuilding_Residence2};
}

int32_t ValueOfLevel(const cServerResourceParcel& parcel, const int32_t table[cServerResourceParcel::kLevels])
{
    const int32_t level = parcel.GetParcelData().m_iLevel;
    return level >= 0 && level < cServerResourceParcel::kLevels ? table[level] : 0;
}

float TradeIncomeFactor(const cServerResourceParcel& parcel, const cVassal& vassal, bool merchant)
{
    const float kOneHundredth = 0.01f;
    // The bonuses add up and do not compound. Development 20, a cathedral bonus of 0.1, a
    // Financier bonus of 5 and a Merchant value of 10 give 1.2, 1.3, 1.35 and then 1.45. Because
    // each step rounds, the order of the additions is part of the result.
    float f = 1.0f;
    if (cRegion* region = parcel.m_pRegion)
    {
        f = 1.0f + float(region->m_iDevelopment) * kOneHundredth;
        f = f + region->GetCathedralBonus();
    }
    if (const cPlayer* house = vassal.GetPlayer())
        if (const int32_t bonus = house->GetFinancierBonus(parcel.GetId()); bonus != 0)
            f = f + float(bonus) * kOneHundredth;
    if (merchant)
        f = f + float(GetFinancierValue(2)) * kOneHundredth;
    return f < 0.0f ? 0.0f : f;
}

// ---- the mercenary trade ----------------------------------------------------------------------

bool MercenaryTrade::CanHire(const cServerResourceParcel& parcel, const cServerResourceParcelMercenaryData* offered,
                             const cMercenary* mercenary)
{
    if (!mercenary || !offered || !offered->FindMercenary(mercenary, false))
        return false;
    const cPlayer* owner = parcel.GetOwnerPlayer();
    // A treasury equal to the price is enough.
    return owner && owner->GetTreasury() >= mercenary->m_iPrice;
}

bool MercenaryTrade::CanHireAny(const cServerResourceParcel& parcel, const cServerResourceParcelMercenaryData* offered)
{
    const int32_t n = offered ? offered->GetMercenaryCount(false) : 0;
    for (int32_t i = 0; i < n; ++i)
        if (parcel.CanHireMercenary(offered->GetMercenary(i, false)))
            return true;
    return false;
}

void MercenaryTrade::Hire(cServerResourceParcel& parcel, const cServerResourceParcelMercenaryData* offered,
                          cMercenary* mercenary)
{
    // CanHire has also proved that the parcel has an owner, so the owner pointer below needs no
    // test.
    if (!mercenary || !mercenary->m_pVassal || !CanHire(parcel, offered, mercenary))
        return;
    cPlayer* owner = parcel.GetOwnerPlayer();
    mercenary->HireBy(owner->GetPlayerId());
    const cVassal* vassal = mercenary->m_pVassal;
    // A knight ID of -1 means he brings no knight; he is then hired without raising an army.
    if (cKnight* knight = vassal->m_iKnightID != -1 ? GetKnightList().FindKnight(vassal->m_iKnightID) : nullptr)
    {
        // The knight passes to the owner's house before an army is raised from him.
        knight->GetData().SetPlayer(owner->GetPlayerId());
        int32_t x = -1, y = -1;
        parcel.GetParcelData().GetTilePosition(gGame.GetKingdomMap(), x, y);
        cServerResourceArmy* army = knight->CreateArmyAt(x, y, x, y, true);
        // The new army may be absorbed by another one here, so its pointer must not be used after
        // this call.
        if (army && g_pServerArmyList)
            g_pServerArmyList->MergeWithArmyOnTile(army, x, y, 1);
    }
    // Reached with or without a knight. The treasury is not changed in this function itself; the
    // payment is left to the owner's method.
    owner->HireMercenary(*mercenary);
}

void MercenaryTrade::HireFirstAffordable(cServerResourceParcel& parcel,
                                         const cServerResourceParcelMercenaryData* offered)
{
    const int32_t n = offered ? offered->GetMercenaryCount(false) : 0;
    for (int32_t i = 0; i < n; ++i)
        if (cMercenary* m = offered->GetMercenary(i, false); parcel.CanHireMercenary(m))
        {
            // At most one hire per call. Returning at once also means the count and index are not
            // used again after the hire.
            parcel.HireMercenary(m);
            return;
        }
}

int32_t MercenaryTrade::Capacity(const cServerResourceParcel& parcel,
                                 const int32_t maxUnhired[cServerResourceParcel::kLevels])
{
    // A negative bonus can outweigh the table: 3 for the level and -5 for renown give 0, while 3
    // and 2 give 5.
    const int32_t sum = ValueOfLevel(parcel, maxUnhired) + GetVassalRenownBonus(parcel.GetVassal());
    return sum < 0 ? 0 : sum;
}

void MercenaryTrade::Save(cByteWriter& out, const cServerResourceParcelMercenaryData* offered)
{
    out.WriteU8(offered ? 1 : 0);
    if (offered)
        offered->Save(out);
}

bool MercenaryTrade::Load(cByteReader& in, std::unique_ptr<cServerResourceParcelMercenaryData>& offered)
{
    uint8_t present = 0;
    // Only 0 and 1 are valid, so any other byte fails the load before the lists are read.
    if (!in.ReadU8(present) || present > 1)
        return false;
    // A town can thus hold no lists after loading, although its constructors create them. This is
    // why the users of the pointer test it for null.
    if (!present)
    {
        offered.reset();
        return true;
    }
    // Existing lists are read into in place, so the object and pointers to it stay the same.
    if (!offered)
        offered = std::make_unique<cServerResourceParcelMercenaryData>();
    return offered->Load(in);
}

// ---- the town -----------------------------------------------------------------------------------

int32_t cServerResourceTownParcel::s_MoneyProduction[kLevels] = {};
int32_t cServerResourceTownParcel::s_MaxUnhiredMercs[kLevels] = {};
// In seconds, as set by the tuning command; Tick does not read it but uses the tick count below.
float cServerResourceTownParcel::s_fBaseMoneyProductionFrequency = 0.0f;
// Stays 0 until ConvertRealTimeVars runs. At 0 every producing tick ends a period, because Tick's
// counter is already 1 when compared.
int32_t cServerResourceTownParcel::s_iBaseMoneyProductionTicks = 0;
int32_t cServerResourceTownParcel::s_iBuildingSpawnChanceModifier = 3;

cServerResourceTownParcel::cServerResourceTownParcel(int32_t id) : cServerResourceParcel(KIND_TOWN, id)
{
    CreateMercenaryData();
}

cServerResourceTownParcel::cServerResourceTownParcel(const cServerResourceParcel& from)
    : cServerResourceParcel(KIND_TOWN, from)
{
    // A parcel turned into a town starts with new lists of its own.
    CreateMercenaryData();
}

cServerResourceTownParcel::~cServerResourceTownParcel() { DestroyMercenaryData(); }

void cServerResourceTownParcel::CreateMercenaryData()
{
    if (!m_pMercenaryData)
        m_pMercenaryData = std::make_unique<cServerResourceParcelMercenaryData>();
}

bool cServerResourceTownParcel::CanHireMercenary(const cMercenary* mercenary) const
{
    return MercenaryTrade::CanHire(*this, m_pMercenaryData.get(), mercenary);
}

bool cServerResourceTownParcel::CanHireAnyMercenary() const
{
    return MercenaryTrade::CanHireAny(*this, m_pMercenaryData.get());
}

void cServerResourceTownParcel::HireMercenary(cMercenary* mercenary)
{
    MercenaryTrade::Hire(*this, m_pMercenaryData.get(), mercenary);
}

void cServerResourceTownParcel::HireFirstAffordableMercenary()
{
    MercenaryTrade::HireFirstAffordable(*this, m_pMercenaryData.get());
}

int32_t cServerResourceTownParcel::GetMercenaryCapacity() const
{
    return MercenaryTrade::Capacity(*this, s_MaxUnhiredMercs);
}

// Not a plain getter: each call pays the owner, so a second call in the same period would pay
// twice.
int32_t cServerResourceTownParcel::GetMoneyProduction()
{
    const cVassal* vassal = m_pParcelData->GetVassal();
    // An occupied town, or one without a vassal, yields nothing.
    if ((m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_OCCUPIED) || !vassal)
        return 0;
    // A Merchant serves the town from the region's estate while that is no
    // parcel of the manor-house family.
    const cServerResourceParcel* estate = m_pRegion ? m_pRegion->m_pEstateParcel : nullptr;
    const bool merchant = estate && !estate->IsManorLevel() &&
                          (estate->GetParcelData().m_uFlags & cServerResourceParcelData::FLAG_MERCHANT);
    const float f = TradeIncomeFactor(*this, *vassal, merchant);
    const int32_t money = ValueOfLevel(*this, s_MoneyProduction);
    // Multiplied in double and cut to whole crowns only at the end: a region factor of 1.5, 75
    // crowns for the level and a trade factor of 1.25 make 140.625, so 140.
    int32_t income = int32_t(double(GetRegionTradeFactor()) * double(money) * double(f));
    if (income < 0)
        income = 0;
    // Without an owner nobody is credited, but the income is still returned and Tick records it.
    if (cPlayer* owner = income > 0 ? GetOwnerPlayer() : nullptr)
        owner->AddTreasury(income);
    return income;
}

bool cServerResourceTownParcel::Tick(double)
{
    // The counter stands still while the flag is set, so the period resumes where it stopped.
    if (m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_NOT_PRODUCING)
        return true;
    // A counter read from a file may stand at the top: it runs over instead of overflowing.
    m_pParcelData->m_iTickCounter = int32_t(uint32_t(m_pParcelData->m_iTickCounter) + 1u);
    // The comparison is strict: with a period of 100 ticks and a counter starting at 0, the crowns
    // come on the 101st tick.
    if (m_pParcelData->m_iTickCounter > s_iBaseMoneyProductionTicks)
    {
        // Overwritten each time, so it holds the last period's crowns and not a running total.
        m_pParcelData->m_iCrownsProduced = GetMoneyProduction();
        m_pParcelData->m_iTickCounter = 0;
    }
    return true;
}

void cServerResourceTownParcel::GetRazeLoot(int32_t& food, int32_t& crowns) const
{
    // Levels count from 0, hence the + 1: level 0 gives 1 x 1 x 50 = 50 crowns and level 4 gives 5
    // x 5 x 50 = 1250.
    const int32_t l = m_pParcelData->m_iLevel + 1;
    food = 0;
    crowns = l * l * 50;
}

bool cServerResourceTownParcel::Load(cByteReader& in)
{
    // The common part comes first, as in Save; if it fails, the mercenaries are not read.
    return cServerResourceParcel::Load(in) && MercenaryTrade::Load(in, m_pMercenaryData);
}

void cServerResourceTownParcel::Save(cByteWriter& out) const
{
    cServerResourceParcel::Save(out);
    MercenaryTrade::Save(out, m_pMercenaryData.get());
}

void cServerResourceTownParcel::PostLoad()
{
    // The lists are null when the record's presence byte was 0.
    if (m_pMercenaryData)
        m_pMercenaryData->ResolveAfterLoad();
}

void cServerResourceTownParcel::ConvertRealTimeVars()
{
    // Must run again whenever the frequency or the clock's seconds per tick change, since the tick
    // count is not updated by itself.
    s_iBaseMoneyProductionTicks = SecondsToTicks(s_fBaseMoneyProductionFrequency, gGame.m_Clock.m_dSecondsPerTick);
}

// ---- tuning commands ---------------------------------------------------------------------------

namespace
{
int32_t SF_TownSetRealTimeVars2TickTime(GSInterpreter*)
{
    cServerResourceTownParcel::ConvertRealTimeVars();
    return 0;
}

using T = cServerResourceTownParcel;
}  // namespace

// Binds script command names to the settings above. A script has to call
// TownSetRealTimeVars2TickTime after setting the frequency, or Tick keeps the old period. The null
// entry marks the end, as the extern declaration carries no length.
const GSOperatorEntry g_TownParcelFunctions[] = {
    {"SetTownMoneyProduction", SF_SetLevelTable<&T::s_MoneyProduction>},
    {"SetTownBaseMoneyProductionFrequency", SF_SetRealSetting<&T::s_fBaseMoneyProductionFrequency>},
    {"TownSetRealTimeVars2TickTime", SF_TownSetRealTimeVars2TickTime},
    {"SetTownPercentChanceSpawningBuildingModifier", SF_SetIntegerSetting<&T::s_iBuildingSpawnChanceModifier>},
    {"TownSetMaxUnhiredMercs", SF_SetLevelTable<&T::s_MaxUnhiredMercs>},
    {nullptr, nullptr},
};

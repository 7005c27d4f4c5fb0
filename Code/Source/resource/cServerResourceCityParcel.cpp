/*
 * Runs a city from its tick: a counter times the crown payments, then the garrison recruits and
 * the kept battle map level is compared with the parcel's level. Tuning commands fill static
 * tables shared by all cities, and a new payment frequency takes effect once ConvertRealTimeVars
 * has turned it into ticks. Occupation of the parcel or its region stops the income. Loading drops
 * the kept map level, so the next working tick looks the battle map up again.
 */
#include "resource/cServerResourceCityParcel.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "battle/cBattleMap.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/TuningCommands.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "resource/cServerResourceArmy.h"
#include "shell/cGameClock.h"
#include "shell/util_Game.h"

// These tables and the frequency hold 0 until tuning commands fill them. With 0 ticks a city pays
// on each working tick, because a counter of 1 is already above 0.
cServerResourceCityParcel::sLevel cServerResourceCityParcel::s_Levels[kLevels] = {};
int32_t cServerResourceCityParcel::s_MoneyProduction[kLevels] = {};
int32_t cServerResourceCityParcel::s_MoneyProductionBonus[kLevels] = {};
int32_t cServerResourceCityParcel::s_MaxUnhiredMercs[kLevels] = {};
float cServerResourceCityParcel::s_fBaseMoneyProductionFrequency = 0.0f;
int32_t cServerResourceCityParcel::s_iBaseMoneyProductionTicks = 0;
int32_t cServerResourceCityParcel::s_iBuildingSpawnChanceModifier = 3;

namespace
{
constexpr uint32_t kCityFlagOccupied = cServerResourceParcelData::FLAG_OCCUPIED;

// A missing region counts as not occupied, so a parcel without one can still earn its base income;
// -1 means no occupier.
bool IsRegionOccupied(const cRegion* region) { return region && region->m_iOccupier != -1; }
}  // namespace

// ---- life cycle ---------------------------------------------------------------------------------

cServerResourceCityParcel::cServerResourceCityParcel(int32_t id) : cGarrisonParcel(KIND_CITY, id)
{
    m_Fief.Init(this);
    Init();
    // A new object is listed by its region later; its garrison then follows from its tick.
    if (id != -1 && !gbNetworkClient && m_pRegion)
        CreateGarrisonArmy();
}

cServerResourceCityParcel::cServerResourceCityParcel(const cServerResourceParcel& from)
    : cGarrisonParcel(KIND_CITY, from)
{
    m_Fief.Init(this);
    Init();
    if (gbNetworkClient)
        return;
    // The old parcel is only read; the fief member is reached through its kind's operation.
    if (const cServerResourceFief* old = const_cast<cServerResourceParcel&>(from).GetFief())
        m_Fief.InitFrom(this, *old);
    // Built last, when the fief member already has what it takes over from the old parcel. A
    // network client has returned before both steps.
    CreateGarrisonArmy();
}

// The garrison army goes in the garrison machinery's destructor.
cServerResourceCityParcel::~cServerResourceCityParcel() { DestroyMercenaryData(); }

void cServerResourceCityParcel::Init()
{
    // Mercenary data that exists is kept, so a repeated Init does not clear it.
    CreateMercenaryData();
    InitGarrison();
    m_pBattleMap = nullptr;
    // With -1 the next working tick goes to RefreshBattleMap whatever the parcel's level is.
    m_iBattleMapLevel = -1;
}

void cServerResourceCityParcel::CreateMercenaryData()
{
    if (!m_pMercenaryData)
        m_pMercenaryData = std::make_unique<cServerResourceParcelMercenaryData>();
}

// ---- production ---------------------------------------------------------------------------------

int32_t cServerResourceCityParcel::GetFoodStorageCapacity() const
{
    const int32_t level = m_pParcelData->m_iLevel;
    return level >= 0 && level < kLevels ? s_Levels[level].m_iFoodStorageCapacity : 0;
}

// Not a plain getter: it pays the owner's treasury as it computes, so a second call in the same
// period pays twice.
int32_t cServerResourceCityParcel::GetMoneyProduction()
{
    const cVassal* vassal = m_pParcelData->GetVassal();
    if ((m_pParcelData->m_uFlags & kCityFlagOccupied) || !vassal || IsRegionOccupied(m_pRegion))
        return 0;
    const float f =
        TradeIncomeFactor(*this, *vassal, (m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_MERCHANT) != 0);
    // The product is taken in double and truncated once at the end: factors 1.5 and 1.0 with a
    // table value of 25 give 37.5, paid as 37.
    int32_t income =
        int32_t(double(f) * double(GetRegionTradeFactor()) * double(ValueOfLevel(*this, s_MoneyProduction)));
    if (income < 0)
        income = 0;
    if (income > 0)
        AddToOwnerTreasury(income);

    // The neighbour bonus: each held town or city of the lord's neighbouring
    // regions that no enemy occupies, up to the region's farm point total.
    cRegion* region = m_pRegion;
    // The cast gives null when the current map is not a kingdom map; the base income is already
    // paid by then and only the neighbour bonus is left out.
    cKingdomMap* map = dynamic_cast<cKingdomMap*>(gGame.GetKingdomMap());
    if (!region || region->m_iFarmTotal <= 0 || !map)
        return income;
    int32_t n = 0;
    for (uint8_t id : map->GetBorderSystem().GetRegionNeighbours(region->m_iId))
    {
        const cRegion* other = gGame.GetRegion(id);
        if (!other || IsRegionOccupied(other) || other->m_iOwner != region->m_iOwner)
            continue;
        // Parcels are tested one by one because a region free of an occupier can still hold single
        // occupied parcels, which do not count.
        n += int32_t(std::count_if(other->GetParcelObjects().begin(), other->GetParcelObjects().end(),
                                   [](const cServerResourceParcel* p) {
                                       return p && p->IsTownOrCity() && !(p->GetParcelData().m_uFlags & kCityFlagOccupied);
                                   }));
    }
    if (n > 0)
    {
        // The 64-bit product cannot overflow before it is capped, and the cap brings it back into
        // 32-bit range. With 3 parcels, a table value of 20 and a farm total of 50, min(60, 50)
        // pays 50.
        const int64_t bonus = std::min<int64_t>(int64_t(n) * ValueOfLevel(*this, s_MoneyProductionBonus), region->m_iFarmTotal);
        if (bonus > 0)
            AddToOwnerTreasury(int32_t(bonus));
    }
    return income;
}

void cServerResourceCityParcel::CheckLiberation()
{
    // Read before CheckEstateLiberation, which can change the region's occupier. Comparing before
    // and after raises the garrison on the change itself, not on calls where the region was free
    // all along.
    const bool occupied = IsRegionOccupied(m_pRegion);
    CheckEstateLiberation(*this);
    if (occupied && !IsRegionOccupied(m_pRegion))
        CreateGarrisonArmy();
}

bool cServerResourceCityParcel::Tick(double)
{
    cServerResourceParcelData& d = *m_pParcelData;
    // The flag stops more than income: the counter stands still, and recruitment and the battle
    // map check are skipped too.
    if (d.m_uFlags & cServerResourceParcelData::FLAG_NOT_PRODUCING)
        return true;
    // The counter runs over at 2^31 and then waits until it is above 0 again.
    d.m_iTickCounter = int32_t(uint32_t(d.m_iTickCounter) + 1u);
    if (d.m_iTickCounter <= 0)
        return true;
    // The test is "above", so with 10 ticks the counter runs 1 to 11 and the payment falls on the
    // 11th tick, after which it starts from 0.
    if (d.m_iTickCounter > s_iBaseMoneyProductionTicks)
    {
        // This figure is the base income; the neighbour bonus reaches the treasury without showing
        // here.
        d.m_iCrownsProduced = GetMoneyProduction();
        d.m_iTickCounter = 0;
    }
    DoGarrisonRecruitment();
    const int32_t level = d.m_iLevel;
    const bool occupied = (d.m_uFlags & kCityFlagOccupied) != 0;
    // An unset map level, or one above the parcel's level, is refreshed even under occupation. A
    // parcel that has grown past its map level waits until it is no longer occupied, and with
    // equal levels an unoccupied city asks for its garrison on each tick.
    if (m_iBattleMapLevel == -1 || m_iBattleMapLevel > level)
        RefreshBattleMap();
    else if (occupied)
        return true;
    else if (m_iBattleMapLevel == level)
        CreateGarrisonArmy();
    else
        RefreshBattleMap();
    return true;
}

void cServerResourceCityParcel::GetRazeLoot(int32_t& food, int32_t& crowns) const
{
    food = int32_t(m_pParcelData->m_fFoodStored);
    const cPlayer* owner = GetOwnerPlayer();
    // Levels count from 0, so the level part runs from 100 at level 0 to 2500 at level 4. Without
    // an owner it is the whole sum.
    const int32_t l = m_pParcelData->m_iLevel + 1;
    crowns = (owner ? owner->GetTreasuryShare(KIND_CITY) : 0) + l * l * 100;
}

void cServerResourceCityParcel::ConvertRealTimeVars()
{
    // Must run again after the frequency or the clock's tick length changes, since Tick compares
    // with the stored tick count.
    s_iBaseMoneyProductionTicks = SecondsToTicks(s_fBaseMoneyProductionFrequency, gGame.m_Clock.m_dSecondsPerTick);
    g_CityGarrison.ConvertRealTimeVars();
}

// ---- the battle map and the castle layout ---------------------------------------------------------

const cBattleMap* cServerResourceCityParcel::LookUpBattleMap() const
{
    const cParcelRegion* r = gGame.GetParcelRegion(GetId());
    return r && r->HasSeedTile() ? gGame.FindBattleMapForTile(r->m_Seed[0], r->m_Seed[1], 0) : nullptr;
}

const cBattleMap* cServerResourceCityParcel::GetBattleMap() const
{
    // A failed lookup leaves null and is tried again on the next call. The map level is not
    // touched here; RefreshBattleMap sets it.
    if (!m_pBattleMap)
        m_pBattleMap = LookUpBattleMap();
    return m_pBattleMap;
}

void cServerResourceCityParcel::RefreshBattleMap()
{
    const cBattleMap* map = LookUpBattleMap();
    if (map == m_pBattleMap)
        return;
    // Map and level are stored together before the garrison is built. A lookup that now finds
    // nothing also counts as a change and replaces the kept map with null.
    m_pBattleMap = map;
    m_iBattleMapLevel = m_pParcelData->m_iLevel;
    CreateGarrisonArmy();
}

const cCastleLayout* cServerResourceCityParcel::GetCastleLayout() const
{
    const cBattleMap* map = GetBattleMap();
    const char* name = map ? map->GetCastleFileName() : "";
    // The length is bounded by the field size, so a name that fills the field without a
    // terminating zero is not read past its end.
    const std::u16string wide = WidenBytes(std::string_view(name, strnlen(name, cBattleMap::kTextSize)));
    return cCastleLayoutList::Get().FindByName(wide.c_str()).m_pLayout.get();
}

// ---- the mercenary trade ------------------------------------------------------------------------

bool cServerResourceCityParcel::CanHireMercenary(const cMercenary* mercenary) const
{
    // Combat at the parcel rules out hiring before the trade rules are asked.
    return !(m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_COMBAT) &&
           MercenaryTrade::CanHire(*this, m_pMercenaryData.get(), mercenary);
}

bool cServerResourceCityParcel::CanHireAnyMercenary() const
{
    return !(m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_COMBAT) &&
           MercenaryTrade::CanHireAny(*this, m_pMercenaryData.get());
}

void cServerResourceCityParcel::HireMercenary(cMercenary* mercenary)
{
    MercenaryTrade::Hire(*this, m_pMercenaryData.get(), mercenary);
}

void cServerResourceCityParcel::HireFirstAffordableMercenary()
{
    MercenaryTrade::HireFirstAffordable(*this, m_pMercenaryData.get());
}

int32_t cServerResourceCityParcel::GetMercenaryCapacity() const
{
    return MercenaryTrade::Capacity(*this, s_MaxUnhiredMercs);
}

// ---- save and load ------------------------------------------------------------------------------

void cServerResourceCityParcel::Save(cByteWriter& out) const
{
    // Load reads these three parts in the same order; a change here needs a matching change there
    // and a new save version.
    cServerResourceManorHouse::Save(out);
    SaveGarrison(out);
    MercenaryTrade::Save(out, m_pMercenaryData.get());
}

bool cServerResourceCityParcel::Load(cByteReader& in)
{
    const int32_t v = g_iParcelSaveVersion;
    if (!cServerResourceManorHouse::Load(in))
        return false;
    if (v >= 3 && v <= 4)
    {
        int32_t n = 0;
        // Comparing with half the remaining bytes checks the length without multiplying an
        // untested count: with 10 bytes left, a count of 5 passes and 6 fails the load.
        if (!in.ReadS32(n) || n < 0 || size_t(n) > in.Remaining() / 2 || !in.Skip(size_t(n) * 2))
            return false;
    }
    if (!LoadGarrison(in) || !MercenaryTrade::Load(in, m_pMercenaryData))
        return false;
    // The map level is not part of the record, so it is marked unset for the next working tick.
    m_iBattleMapLevel = -1;
    return true;
}

void cServerResourceCityParcel::PostLoad()
{
    // The data can be absent at this point, as a record may say that no mercenaries are offered.
    if (m_pMercenaryData)
        m_pMercenaryData->ResolveAfterLoad();
    PostLoadGarrison();
}

// ---- tuning commands ---------------------------------------------------------------------------

namespace
{
using City = cServerResourceCityParcel;

// level value: the value of the level's table entry; nothing is stored after
// a bad operand or for a level outside 0..4.
template <int32_t City::sLevel::*tField>
int32_t SF_SetCityLevelValue(GSInterpreter* p)
{
    int32_t v[2] = {};
    if (PopIndexed<City::kLevels>(p, v, 2))
        City::s_Levels[v[0]].*tField = v[1];
    return 0;
}

int32_t SF_CitySetRealTimeVars2TickTime(GSInterpreter*)
{
    // Scripts have to call this after the frequency commands, which store seconds and leave the
    // tick counts as they were.
    City::ConvertRealTimeVars();
    return 0;
}
}  // namespace

// The null pair ends the table, so new commands go above it.
const GSOperatorEntry g_CityParcelFunctions[] = {
    {"SetCityOccupancy", SF_SetCityLevelValue<&City::sLevel::m_iOccupancy>},
    {"SetCityFoodStorage", SF_SetCityLevelValue<&City::sLevel::m_iFoodStorageCapacity>},
    {"SetCityPercentChanceSpawningBuildingModifier", SF_SetIntegerSetting<&City::s_iBuildingSpawnChanceModifier>},
    {"SetCityMoneyProduction", SF_SetLevelTable<&City::s_MoneyProduction>},
    {"SetCityMoneyProductionBonus", SF_SetLevelTable<&City::s_MoneyProductionBonus>},
    {"SetCityBaseMoneyProductionFrequency", SF_SetRealSetting<&City::s_fBaseMoneyProductionFrequency>},
    {"CitySetMaxUnhiredMercs", SF_SetLevelTable<&City::s_MaxUnhiredMercs>},
    {"CitySetRealTimeVars2TickTime", SF_CitySetRealTimeVars2TickTime},
    {nullptr, nullptr},
};

/*
 * Computes what plain, farm, manor, church and cathedral parcels yield, hands construction points
 * on to castles, and keeps the armies standing inside a building. Yields start from a static table
 * indexed by parcel level, which script commands fill through the table of names near the end, and
 * are then raised by bonuses of the region and of the vassal's house. A parcel without a vassal
 * yields no food, crowns or construction points of its own. Periods are set in seconds but counted
 * in ticks, so a convert command has to follow each change of a period before Tick() sees it.
 * Farms pass points to the castle of their own region, manor houses to castles in neighbouring
 * regions of the same owner.
 */
#include "resource/cServerResourceParcelKinds.h"

#include <cmath>
#include <type_traits>

#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/GSObject.h"
#include "core/TuningCommands.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalAbility.h"
#include "maps/cKingdomMap.h"
#include "resource/cKnightData.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace
{

// Clamps a level into the range of the level tables, so a level of -1 reads entry 0 and one past
// the end reads the last entry instead of memory outside the table.
int32_t LevelIndex(int32_t level)
{
    return level < 0 ? 0 : level >= cServerResourceParcel::kLevels ? cServerResourceParcel::kLevels - 1 : level;
}

// Seconds of game time in ticks, by the game clock's tick length.
int32_t ParcelSecondsToTicks(float seconds) { return SecondsToTicks(seconds, gGame.m_Clock.m_dSecondsPerTick); }

// Takes the whole run of enum values between the two ends, both included. The result depends on
// the order of the enum: a type inserted between them joins the list by itself.
std::vector<int32_t> SerfBuildingTypes()
{
    std::vector<int32_t> types;
    for (int32_t t = eBuilding_Farmhouse1; t <= eBuilding_SheepGroup; ++t)
        types.push_back(t);
    return types;
}

// Named one by one, unlike the serf types, so a new enum value does not join this list unless it
// is added here.
std::vector<int32_t> ClergyBuildingTypes()
{
    return {eBuilding_Farmhouse1, eBuilding_Farmhouse2, eBuilding_Farmhouse3, eBuilding_Farmhouse4,
            eBuilding_VillageHouse, eBuilding_Monastery, eBuilding_Graveyard, eBuilding_Hospital,
            eBuilding_Inn, eBuilding_Vineyard};
}

// Null when the parcel has no vassal. A caller has to test the result before it asks the house for
// a bonus.
cPlayer* VassalHouse(const cServerResourceParcelData& data)
{
    const cVassal* v = data.GetVassal();
    return v ? gGame.GetPlayer(v->m_iPlayerID) : nullptr;
}

// The Devotion share of a church or cathedral: the table value, the house's
// Devotion bonus, the level-2 Devotion value when the devotion mark is set; never
// below 0.
float DevotionBonus(const cServerResourceParcelData& data, float tableValue, bool bMarked)
{
    if (data.m_iVassalID == -1)
        return 0.0f;
    float p = tableValue;
    // House bonuses are whole percents while the table holds fractions, hence the factor 0.01: a
    // table value of 0.10 with a bonus of 5 gives 0.15.
    if (const cPlayer* house = VassalHouse(data))
        if (const float bonus = house->GetDevotionBonus(data.m_iObjectId); bonus != 0.0f)
            p += bonus * 0.01f;
    if (bMarked)
        p += float(GetDevotionValue(2)) * 0.01f;
    return p < 0.0f ? 0.0f : p;
}

// Food support raised by the region's cathedral bonus and development, the
// Alewife value and the house's Farmer bonus; never below 0.
float ServedFood(const cServerResourceParcel& parcel, float support, bool bAlewife)
{
    const cServerResourceParcelData& data = parcel.GetParcelData();
    if (data.m_iVassalID == -1)
        return 0.0f;
    float f = support;
    // The region's two bonuses are added together first and then scale the support: 10 food with a
    // cathedral bonus of 0.2 and a development of 30 becomes 10 + 10 x 0.5 = 15. The Alewife and
    // Farmer values come after this and are flat amounts, so they are not scaled. Moving them
    // above this step would change every result.
    if (cRegion* region = parcel.m_pRegion)
        f += f * (region->GetCathedralBonus() + float(region->m_iDevelopment) * 0.01f);
    if (bAlewife)
        f += GetFarmerValue(2);
    if (const cPlayer* house = VassalHouse(data))
        f += house->GetFarmerBonus(data.m_iObjectId);
    return f < 0.0f ? 0.0f : f;
}

// The estate parcel of the parcel's region when it exists and is not of manor
// level, with the flag set.
bool EstateMarked(const cServerResourceParcel& parcel, uint32_t flag)
{
    const cServerResourceParcel* estate = parcel.m_pRegion ? parcel.m_pRegion->m_pEstateParcel : nullptr;
    // A manor-level estate is left out here, so its mark does not reach the region's other parcels
    // through this function. The manor house and the cathedral read the flag from their own data
    // instead.
    return estate && !estate->IsManorLevel() && (estate->GetParcelData().m_uFlags & flag);
}
}  // namespace

int32_t ApplyPercentBonus(int32_t points, int32_t bonus)
{
    // The product is formed in 64 bits because points times a percentage can pass the 32-bit range
    // before the division brings it back. 45 points with a bonus of 15 give 45 x 115 / 100 = 51,
    // the fraction being dropped.
    return bonus == 0 ? points : int32_t(int64_t(points) * (bonus + 100) / 100);
}

// ---- plain parcels ------------------------------------------------------------------------

void cServerResourcePlainParcel::PlaceBuildings()
{
    // Runs before the tests below, so a building already standing is gone even when one of them
    // ends the method early.
    RemoveBuilding();
    const cParcelRegion* r = GetParcelRegion();
    if (!r || !r->HasSeedTile())
        return;
    if (g_pCultivationSystem && g_pCultivationSystem->GetParcelCultivation(GetId()))
        return;
    // The cultivation system and the client graphics of buildings take over here;
    // until they exist the parcel keeps the building's type ready for them.
    m_iBuildingID = -1;
}

// The ID is the key the resource level removes by, and the pointer is cleared straight after it. A
// second call therefore finds null and does nothing.
void cServerResourcePlainParcel::RemoveBuilding()
{
    if (!m_pBuilding)
        return;
    const int32_t id = m_pBuilding->GetData().GetID();
    GetServerGame().GetResourceLevel().RemoveResourceObject(id);
    m_pBuilding = nullptr;
}

// Only the building's ID is read here. The pointer is left for PostLoad(), so the order in which
// objects and parcels are loaded does not matter to this method.
bool cServerResourcePlainParcel::Load(cByteReader& in)
{
    if (!cServerResourceParcel::Load(in))
        return false;
    return in.ReadS32(m_iBuildingID);
}

void cServerResourcePlainParcel::Save(cByteWriter& out) const
{
    cServerResourceParcel::Save(out);
    // The ID comes from the live pointer and not from m_iBuildingID. A parcel saved after Load()
    // but before PostLoad() would write -1 and lose its building.
    out.WriteS32(m_pBuilding ? m_pBuilding->GetData().GetID() : -1);
}

void cServerResourcePlainParcel::PostLoad()
{
    cServerResourceObject* o =
        m_iBuildingID == -1 ? nullptr : GetServerGame().GetResourceLevel().GetResourceObject(m_iBuildingID);
    // An ID that no longer resolves, or that belongs to an object of another type, leaves the
    // parcel without a building instead of with a wrong pointer.
    m_pBuilding = o && o->GetType() == cServerResourceObject::TYPE_BUILDING ? o : nullptr;
}

void CheckEstateLiberation(cServerResourceParcel& parcel)
{
    cRegion* region = parcel.m_pRegion;
    // The raw flags are tested on purpose. The manor house's IsOccupied() is true whenever the
    // region has an occupier, so asking it here would keep the occupier from ever being cleared.
    if (region && region->m_iOccupier != -1 && !(parcel.GetParcelData().m_uFlags & (cServerResourceParcelData::FLAG_OCCUPIED | 0x40)))
        region->SetOccupyingPlayer(-1);
}

void cServerResourceEstateParcel::CheckLiberation() { CheckEstateLiberation(*this); }

// ---- farms -----------------------------------------------------------------------------------

float cServerResourceFarmParcel::s_FoodSupport[kLevels] = {};
int32_t cServerResourceFarmParcel::s_ConstructionBonusPoints[kLevels] = {};
// In seconds, as the script sets it. Tick() reads the tick count below, which changes only when
// ConvertRealTimeVars() runs.
float cServerResourceFarmParcel::s_fConstructionBonusPointsFrequency = 0.0f;
int32_t cServerResourceFarmParcel::s_iConstructionBonusPointsTicks = 0;

std::vector<int32_t> cServerResourceFarmParcel::GetAllowedBuildingTypes() const { return SerfBuildingTypes(); }

int32_t cServerResourceFarmParcel::GetConstructionPoints() const
{
    if (m_pParcelData->m_iVassalID == -1)
        return 0;
    const cPlayer* house = VassalHouse(*m_pParcelData);
    // A vassal whose house can't be found still produces the plain table value, since a bonus of 0
    // leaves the points as they are.
    return ApplyPercentBonus(s_ConstructionBonusPoints[LevelIndex(m_pParcelData->m_iLevel)],
                             house ? house->GetIndustriousBonus(GetId()) : 0);
}

float cServerResourceFarmParcel::GetFoodProduced() const
{
    // The Alewife mark is looked up on the region's estate parcel, not on the farm itself.
    return ServedFood(*this, s_FoodSupport[LevelIndex(m_pParcelData->m_iLevel)],
                      EstateMarked(*this, cServerResourceParcelData::FLAG_ALEWIFE));
}

bool cServerResourceFarmParcel::Tick(double)
{
    // Returning before the increment freezes the counter, so a farm that stops producing goes on
    // later from the same point in its period.
    if (m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_NOT_PRODUCING)
        return true;
    ++m_pParcelData->m_iTickCounter;
    // A construction period of 0 ticks (never set) hands nothing over.
    if (s_iConstructionBonusPointsTicks <= 0 || m_pParcelData->m_iTickCounter % s_iConstructionBonusPointsTicks != 0)
        return true;
    // Assigned and not added, so points that could not be delivered are replaced at the next
    // period and a farm holds at most one period's worth. With a period of 20 ticks this runs at
    // counts 20, 40 and so on.
    m_iHeldConstructionBonusPoints = GetConstructionPoints();
    // An occupied farm still works out its points but keeps them. They are saved with the parcel.
    if (m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_OCCUPIED)
        return true;
    cServerResourceParcel* estate = m_pRegion ? m_pRegion->m_pEstateParcel : nullptr;
    // Only an estate parcel of the castle kind takes the points. With any other kind, or with no
    // region, they stay held.
    if (estate && estate->GetKind() == KIND_CASTLE)
    {
        estate->AddConstructionPoints(m_iHeldConstructionBonusPoints);
        m_iHeldConstructionBonusPoints = 0;
    }
    return true;
}

void cServerResourceFarmParcel::GetRazeLoot(int32_t& food, int32_t& crowns) const
{
    // Truncated after the multiplication, so 2.55 food gives 25 and not 20. Without a vassal the
    // food produced is 0 and so is the loot.
    food = int32_t(GetFoodProduced() * 10.0f);
    crowns = 0;
}

bool cServerResourceFarmParcel::Load(cByteReader& in)
{
    // The base record comes first and the held points second, the same order in which Save()
    // writes them. A failed base read skips the second read.
    return cServerResourceParcel::Load(in) && in.ReadS32(m_iHeldConstructionBonusPoints);
}

void cServerResourceFarmParcel::Save(cByteWriter& out) const
{
    cServerResourceParcel::Save(out);
    out.WriteS32(m_iHeldConstructionBonusPoints);
}

void cServerResourceFarmParcel::ConvertRealTimeVars()
{
    // Uses the clock's tick length at the moment of the call, so it has to run again when either
    // that length or the frequency changes.
    s_iConstructionBonusPointsTicks = ParcelSecondsToTicks(s_fConstructionBonusPointsFrequency);
}

// ---- manor houses -------------------------------------------------------------------------------

float cServerResourceManorHouse::s_FoodSupport[kLevels] = {};
int32_t cServerResourceManorHouse::s_FoodStorageCapacity[kLevels] = {};
int32_t cServerResourceManorHouse::s_BaseMoneyProduction[kLevels] = {};
int32_t cServerResourceManorHouse::s_ConstructionPoints[kLevels] = {};
float cServerResourceManorHouse::s_LaborPercentage[kLevels] = {};
float cServerResourceManorHouse::s_fConstructionPointsFrequency = 0.0f;
int32_t cServerResourceManorHouse::s_iConstructionPointsTicks = 0;
float cServerResourceManorHouse::s_fBaseMoneyProductionFrequency = 0.0f;
int32_t cServerResourceManorHouse::s_iBaseMoneyProductionTicks = 0;
// The default of 12 seconds does not reach the tick count below by itself, which stays 0 until
// ConvertRealTimeVars() is called.
float cServerResourceManorHouse::s_fRateOfFoodDistributed = 12.0f;
int32_t cServerResourceManorHouse::s_iRateOfFoodDistributedTicks = 0;
// A percentage: GetFoodDistributeFraction() turns the default of 10 into 0.1.
float cServerResourceManorHouse::s_fPercentageMaximumFoodStorageDistribute = 10.0f;

// An occupied region stops the manor house even when its own flag is clear. Tick() looks at the
// flag alone, so its counter runs on during such an occupation, and DistributeConstructionPoints()
// does the check of the occupier.
bool cServerResourceManorHouse::IsNotProducing() const
{
    return (m_pRegion && m_pRegion->m_iOccupier != -1) || cServerResourceParcel::IsNotProducing();
}

bool cServerResourceManorHouse::IsOccupied() const
{
    return (m_pRegion && m_pRegion->m_iOccupier != -1) || cServerResourceParcel::IsOccupied();
}

std::vector<int32_t> cServerResourceManorHouse::GetAllowedBuildingTypes() const { return SerfBuildingTypes(); }

int32_t cServerResourceManorHouse::GetFoodStorageCapacity() const
{
    return s_FoodStorageCapacity[LevelIndex(m_pParcelData->m_iLevel)];
}

int32_t cServerResourceManorHouse::GetConstructionPoints() const
{
    return ProduceConstructionPoints(s_ConstructionPoints[LevelIndex(m_pParcelData->m_iLevel)]);
}

// The base is a parameter so that a derived kind can pass a value from a table of its own and
// still get the same vassal rule and house bonus.
int32_t cServerResourceManorHouse::ProduceConstructionPoints(int32_t base) const
{
    if (m_pParcelData->m_iVassalID == -1)
        return 0;
    const cPlayer* house = VassalHouse(*m_pParcelData);
    return ApplyPercentBonus(base, house ? house->GetIndustriousBonus(GetId()) : 0);
}

// Not a plain getter: each call pays the crowns into the owner's treasury through ProduceMoney().
// Calling it just to show the figure would pay the owner again.
int32_t cServerResourceManorHouse::GetMoneyProduction()
{
    return ProduceMoney(s_BaseMoneyProduction[LevelIndex(m_pParcelData->m_iLevel)]);
}

int32_t cServerResourceManorHouse::ProduceMoney(int32_t base)
{
    if ((m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_OCCUPIED) || m_pParcelData->m_iVassalID == -1)
        return 0;
    int32_t m = base;
    // The cathedral bonus is applied before the Financier percentage, so the second works on the
    // raised sum. A base of 100 with bonuses of 0.25 and 10 becomes 125 and then 125 x 110 / 100 =
    // 137.
    if (m_pRegion)
        m += int32_t(m_pRegion->GetCathedralBonus() * float(m));
    if (const cPlayer* house = VassalHouse(*m_pParcelData))
        m = ApplyPercentBonus(m, house->GetFinancierBonus(GetId()));
    // A result of 0 or less is returned to the caller but not booked, so production can't take
    // crowns from the treasury.
    if (m > 0)
        AddToOwnerTreasury(m);
    return m;
}

float cServerResourceManorHouse::GetFoodProduced() const
{
    return ServedFood(*this, s_FoodSupport[LevelIndex(m_pParcelData->m_iLevel)],
                      (m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_ALEWIFE) != 0);
}

bool cServerResourceManorHouse::Tick(double)
{
    if (m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_NOT_PRODUCING)
        return true;
    ++m_pParcelData->m_iTickCounter;
    // A construction period of 0 ticks (never set) hands nothing over.
    if (s_iConstructionPointsTicks > 0 && m_pParcelData->m_iTickCounter > 0 &&
        m_pParcelData->m_iTickCounter % s_iConstructionPointsTicks == 0)
        DistributeConstructionPoints();
    return true;
}

void cServerResourceManorHouse::GetRazeLoot(int32_t& food, int32_t& crowns) const
{
    // Stored and produced food are truncated separately: 7.8 stored and 2.55 produced give 7 + 25
    // = 32. The crowns depend on the virtual GetKind(), so a derived kind that overrides it gets
    // its own share.
    food = int32_t(m_pParcelData->m_fFoodStored) + int32_t(GetFoodProduced() * 10.0f);
    const cPlayer* owner = GetOwnerPlayer();
    crowns = owner ? owner->GetTreasuryShare(GetKind()) : 0;
}

bool cServerResourceManorHouse::Load(cByteReader& in)
{
    if (!cServerResourceParcel::Load(in))
        return false;
    // Records before version 2 carry a byte and, when it is not 0, one building after the base
    // data. Both have to be read although the building is thrown away, or the reader would stand
    // in the wrong place for whatever follows.
    if (g_iParcelSaveVersion < 2)
    {
        uint8_t hasOld = 0;
        if (!in.ReadU8(hasOld))
            return false;
        if (hasOld)
        {
            cServerResourceBuildingData dropped;
            return dropped.Load(in, g_iParcelSaveVersion);
        }
    }
    return true;
}

int32_t cServerResourceManorHouse::AddLabourShare(int32_t points, int32_t farmTotal, float labourPercent)
{
    if (farmTotal <= 0)
        return points;
    const float kOneHundredth = 0.01f;  // the float just below 0.01
    // The factor lies slightly below 0.01 and the product is truncated, so a share that should be
    // whole comes out one lower: 50 farm points at 20 percent give 9.9999998, hence 9, and 30
    // points become 39. A double 0.01 would change such results.
    return points + int32_t(double(farmTotal) * double(labourPercent) * double(kOneHundredth));
}

void cServerResourceManorHouse::ShareConstructionPoints(int32_t points, const std::vector<int32_t>& needs,
                                                        std::vector<int32_t>& grants)
{
    // Filled with zeros first, so a castle the loop below does not reach before the points run out
    // has a grant of 0.
    grants.assign(needs.size(), 0);
    // Summed in 64 bits so that many large needs can't overflow.
    int64_t total = 0;
    for (int32_t n : needs)
        total += n;
    // Has to stand before the division by the number of needs.
    if (needs.empty())
        return;
    // With more points than needed, each need is met in full and the rest is not kept.
    if (points > total)
    {
        grants = needs;
        return;
    }
    const float quotient = float(points) / float(needs.size());
    // Adding nearly a half before rounding lifts a quotient with a fraction to the next whole
    // number: 13 points for 3 castles give 4.33, then 4.83, then a share of 5. The share is at
    // least 1, so a few points among many castles go to the first ones in the list.
    const int32_t share = quotient < 1.0f ? 1 : int32_t(std::lround(double(quotient + 0.49999997f)));
    // What small needs leave of their share, passed on to later castles in the list and never back
    // to earlier ones. With 13 points, a share of 5 and needs of 2, 10 and 10, the first gets 2
    // and leaves 3, the second gets 5 + 3 = 8, and the third gets the remaining 3.
    int32_t carry = 0;
    for (size_t i = 0; i < needs.size() && points > 0; ++i)
    {
        const int32_t need = needs[i];
        int32_t grant = 0;
        if (need <= share)
        {
            grant = need;
            carry += share - need;
        }
        else
        {
            grant = share;
            if (carry > 0)
            {
                grant = share + carry;
                carry = 0;
                // A share plus carry can exceed the need. The surplus becomes the carry again for
                // the next castle.
                if (grant > need)
                {
                    carry = grant - need;
                    grant = need;
                }
            }
            // Limits a larger need's grant to the points still left, as with the last 3 points in
            // the example above.
            grant = std::min(grant, points);
        }
        grants[i] = grant;
        points -= grant;
    }
}

void cServerResourceManorHouse::DistributeConstructionPoints()
{
    cRegion* region = m_pRegion;
    if (!region || region->m_iOccupier != -1)
        return;
    // The farm share is added after the house's Industrious bonus, so that bonus does not raise
    // it.
    const int32_t points = AddLabourShare(GetConstructionPoints(), region->m_iFarmTotal,
                                          s_LaborPercentage[LevelIndex(m_pParcelData->m_iLevel)]);
    if (points <= 0)
        return;
    cKingdomMap* map = dynamic_cast<cKingdomMap*>(gGame.GetKingdomMap());
    if (!map)
        return;
    std::vector<cServerResourceCastleParcel*> castles;
    std::vector<int32_t> needs;
    // Castles and needs are filled side by side, and grants comes back in the same order, so one
    // index serves all three. The order of the neighbours decides who is served first when points
    // are short.
    for (uint8_t id : map->GetBorderSystem().GetRegionNeighbours(region->m_iId))
    {
        const cRegion* other = gGame.GetRegion(id);
        if (!other || other->m_iOccupier != -1 || other->m_iOwner != region->m_iOwner)
            continue;
        auto* castle = dynamic_cast<cServerResourceCastleParcel*>(other->m_pEstateParcel);
        if (!castle || castle->m_fConstructionPointsLeft <= 0.0f)
            continue;
        // A castle with less than one whole point left, such as 0.6, truncates to 0 and is left
        // out, so it does not lower the share of the others.
        if (const int32_t need = GSTruncateToInt(castle->m_fConstructionPointsLeft); need > 0)
        {
            castles.push_back(castle);
            needs.push_back(need);
        }
    }
    std::vector<int32_t> grants;
    ShareConstructionPoints(points, needs, grants);
    for (size_t i = 0; i < castles.size(); ++i)
        if (grants[i] > 0)
            castles[i]->AddConstructionPoints(grants[i]);
}

void cServerResourceManorHouse::AddToOwnerTreasury(int32_t amount) const
{
    // Without an owner the amount is dropped.
    if (cPlayer* owner = GetOwnerPlayer())
        owner->AddTreasury(amount);
}

void cServerResourceManorHouse::ConvertRealTimeVars()
{
    s_iConstructionPointsTicks = ParcelSecondsToTicks(s_fConstructionPointsFrequency);
    s_iBaseMoneyProductionTicks = ParcelSecondsToTicks(s_fBaseMoneyProductionFrequency);
    s_iRateOfFoodDistributedTicks = ParcelSecondsToTicks(s_fRateOfFoodDistributed);
}

// ---- churches and cathedrals -------------------------------------------------------------------

float cServerResourceChurchParcel::s_ProductivityBonus[kLevels] = {};
int32_t cServerResourceChurchParcel::s_ParcelGrowthIncrease[kLevels] = {};
// The first four entries are the highest church counts of their steps and the last is the lowest
// count of the top step. With these defaults 1 to 3 churches give 1.0, 4 and 5 give 2.0, 6 to 9
// give 3.0, 10 to 15 give 4.0, and 16 or more give 5.0.
int32_t cServerResourceChurchParcel::s_ChristianityThresholds[kLevels] = {3, 5, 9, 15, 16};
float cServerResourceChurchParcel::s_ChristianityBonus[kLevels] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
float cServerResourceCathedralParcel::s_ProductivityBonus[kLevels] = {};
int32_t cServerResourceCathedralParcel::s_MaxProductivityBonus[kLevels] = {};
int32_t cServerResourceCathedralParcel::s_ParcelGrowthIncrease[kLevels] = {};
float cServerResourceCathedralParcel::s_MaxSocialServiceBonus[kLevels] = {};
float cServerResourceCathedralParcel::s_fSocialServiceBonusModifier = 300.0f;

std::vector<int32_t> cServerResourceChurchParcel::GetAllowedBuildingTypes() const { return ClergyBuildingTypes(); }
std::vector<int32_t> cServerResourceCathedralParcel::GetAllowedBuildingTypes() const { return ClergyBuildingTypes(); }

float cServerResourceChurchParcel::GetProductivityBonus() const
{
    // A church takes the devotion mark from the region's estate parcel, whereas the cathedral
    // below, itself of manor level, reads its own flag.
    return DevotionBonus(*m_pParcelData, s_ProductivityBonus[LevelIndex(m_pParcelData->m_iLevel)],
                         EstateMarked(*this, cServerResourceParcelData::FLAG_DEVOTION));
}

float cServerResourceCathedralParcel::GetProductivityBonus() const
{
    return DevotionBonus(*m_pParcelData, s_ProductivityBonus[LevelIndex(m_pParcelData->m_iLevel)],
                         (m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_DEVOTION) != 0);
}

int32_t cServerResourceChurchParcel::GetParcelGrowthIncrease() const
{
    return s_ParcelGrowthIncrease[LevelIndex(m_pParcelData->m_iLevel)];
}

int32_t cServerResourceCathedralParcel::GetParcelGrowthIncrease() const
{
    return s_ParcelGrowthIncrease[LevelIndex(m_pParcelData->m_iLevel)];
}

float cServerResourceCathedralParcel::GetMaxProductivityBonus() const
{
    return float(s_MaxProductivityBonus[LevelIndex(m_pParcelData->m_iLevel)]);
}

float cServerResourceCathedralParcel::GetMaxSocialServiceBonus() const
{
    return s_MaxSocialServiceBonus[LevelIndex(m_pParcelData->m_iLevel)];
}

void cServerResourceChurchParcel::GetRazeLoot(int32_t& food, int32_t& crowns) const
{
    const int32_t l = m_pParcelData->m_iLevel + 1;
    food = 0;
    // Levels count from 0, so one is added before squaring: level 2 gives 3 x 3 x 50 = 450 crowns,
    // and for a cathedral 3 x 3 x 200 = 1800.
    crowns = l * l * 50;
}

void cServerResourceCathedralParcel::GetRazeLoot(int32_t& food, int32_t& crowns) const
{
    const int32_t l = m_pParcelData->m_iLevel + 1;
    food = 0;
    crowns = l * l * 200;
}

float cServerResourceChurchParcel::GetChurchChristianityBonus(int32_t count)
{
    const int32_t* t = s_ChristianityThresholds;
    const float* b = s_ChristianityBonus;
    // The top step has no upper end and is tested first. The thresholds have to rise, and the last
    // should be one above the fourth: with 15 and 20, counts of 16 to 19 would match no step and
    // give 0.
    if (count >= t[4])
        return b[4];
    if (count > t[2] && count <= t[3])
        return b[3];
    if (count > t[1] && count <= t[2])
        return b[2];
    if (count > t[0] && count <= t[1])
        return b[1];
    if (count > 0 && count <= t[0])
        return b[0];
    return 0.0f;
}

// ---- tuning commands ---------------------------------------------------------------------------

namespace
{
// b0, t0, ..., b4, t4: bonus (real) and threshold (integer) pairs.
int32_t SF_SetChurchChristianityBonus(GSInterpreter* p)
{
    // Arguments come off the stack last one first, so the index runs down and each threshold is
    // taken before its bonus. Popping in any other order would mix up the pairs.
    for (int32_t i = cServerResourceParcel::kLevels - 1; i >= 0; --i)
    {
        PopIntegerSetting(p, cServerResourceChurchParcel::s_ChristianityThresholds[i]);
        PopRealSetting(p, cServerResourceChurchParcel::s_ChristianityBonus[i]);
    }
    return 0;
}

// Scripts have to call this after setting the farm's frequency, because the setter itself stores
// only the seconds.
int32_t SF_FarmSetRealTimeVars2TickTime(GSInterpreter*)
{
    cServerResourceFarmParcel::ConvertRealTimeVars();
    return 0;
}

int32_t SF_ManorHouseSetRealTimeVars2TickTime(GSInterpreter*)
{
    cServerResourceManorHouse::ConvertRealTimeVars();
    return 0;
}

// The church has no period in seconds, so there is nothing to convert.
int32_t SF_ChurchSetRealTimeVars2TickTime(GSInterpreter*) { return 0; }

using Farm = cServerResourceFarmParcel;
using M = cServerResourceManorHouse;
using C = cServerResourceChurchParcel;
using K = cServerResourceCathedralParcel;
}  // namespace

// Ties each script name to a handler, with the static it changes given as a template argument. The
// pair of nulls marks the end, so new commands have to go above it.
const GSOperatorEntry g_ParcelKindFunctions[] = {
    {"SetFarmFoodSupportNumCompany", SF_SetLevelTable<&Farm::s_FoodSupport>},
    {"SetFarmConstructionBonusPoints", SF_SetLevelTable<&Farm::s_ConstructionBonusPoints>},
    {"SetFarmConstructionBonusPointsFrequency", SF_SetRealSetting<&Farm::s_fConstructionBonusPointsFrequency>},
    {"FarmSetRealTimeVars2TickTime", SF_FarmSetRealTimeVars2TickTime},
    {"SetManorHouseFoodSupportNumCompany", SF_SetLevelTable<&M::s_FoodSupport>},
    {"SetManorHouseFoodStorageCapacity", SF_SetLevelTable<&M::s_FoodStorageCapacity>},
    {"SetManorHouseBaseMoneyProduction", SF_SetLevelTable<&M::s_BaseMoneyProduction>},
    {"SetManorHouseConstructionPoints", SF_SetLevelTable<&M::s_ConstructionPoints>},
    {"SetManorHouseLaborPercentage", SF_SetLevelTable<&M::s_LaborPercentage>},
    {"SetManorHouseConstructionPointsFrequency", SF_SetRealSetting<&M::s_fConstructionPointsFrequency>},
    {"SetManorHouseBaseMoneyProductionFrequency", SF_SetRealSetting<&M::s_fBaseMoneyProductionFrequency>},
    {"SetManorHouseRateOfFoodDistributed", SF_SetRealSetting<&M::s_fRateOfFoodDistributed>},
    {"SetManorHousePercentageMaximumFoodStorageDistribute",
     SF_SetRealSetting<&M::s_fPercentageMaximumFoodStorageDistribute>},
    {"ManorHouseSetRealTimeVars2TickTime", SF_ManorHouseSetRealTimeVars2TickTime},
    {"SetChurchProductivityBonus", SF_SetLevelTable<&C::s_ProductivityBonus>},
    {"SetChurchParcelGrowthIncrease", SF_SetLevelTable<&C::s_ParcelGrowthIncrease>},
    {"SetChurchChristianityBonus", SF_SetChurchChristianityBonus},
    {"ChurchSetRealTimeVars2TickTime", SF_ChurchSetRealTimeVars2TickTime},
    {"SetCathedralProductivityBonus", SF_SetLevelTable<&K::s_ProductivityBonus>},
    {"SetCathedralMaxProductivityBonus", SF_SetLevelTable<&K::s_MaxProductivityBonus>},
    {"SetCathedralParcelGrowthIncrease", SF_SetLevelTable<&K::s_ParcelGrowthIncrease>},
    {"SetCathedralMaxSocialServiceBonus", SF_SetLevelTable<&K::s_MaxSocialServiceBonus>},
    {"SetCathedralSocialServiceBonusModifier", SF_SetRealSetting<&K::s_fSocialServiceBonusModifier>},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------------------
// the armies kept inside the building of a fief, castle or city

template <class Base> const char16_t* cArmyKeepingParcel<Base>::KeeperClassName() const
{
    // Any kind other than fief and castle is logged as a city, so a further kind that keeps armies
    // needs a case of its own.
    switch (this->GetKind())
    {
    case cServerResourceParcel::KIND_FIEF: return u"cServerResourceFiefParcel";
    case cServerResourceParcel::KIND_CASTLE: return u"cServerResourceCastleParcel";
    default: return u"cServerResourceCityParcel";
    }
}

template <class Base>
bool cArmyKeepingParcel<Base>::FieldArmiesCanMergeWith(const cServerResourceArmy* army) const
{
    // With no field army inside the answer is true even for a null army. Once there is one, a null
    // army gives false. A single kept army that can't merge decides the result.
    for (auto* node = m_GarrisonList.GetArmies().Head(); node; node = node->next)
    {
        const cServerResourceArmyData& kept = node->item->GetArmyData();
        if (kept.IsGarrison())
            continue;
        int32_t troops = 0, others = 0;
        if (!army || !army->GetArmyData().CanMergeWith(kept, troops, others, 0))
            return false;
    }
    return true;
}

template <class Base> bool cArmyKeepingParcel<Base>::CanRaiseArmy() const
{
    if (m_GarrisonList.GetArmyCount() > 0)
        return true;
    // The knight matters only when the list is empty. A parcel without a knight then can't raise
    // an army.
    return m_Fief.m_pKnight && !(m_Fief.m_pKnight->GetData().GetFlags() & cKnightData::FLAG_CALLED_TO_ARMS);
}

template <class Base> void cArmyKeepingParcel<Base>::AddKingdomArmyToBuilding(cServerResourceArmy* army)
{
    if (!army)
        return;
    m_GarrisonList.Add(army);
    cServerResourceArmyData& d = army->GetArmyData();
    // Here this flag and the target parcel ID together mark the army as kept inside this building,
    // whatever the flag's name suggests.
    d.m_uFlags |= cServerResourceArmyData::FLAG_BESIEGING;
    d.m_iTargetParcelId = this->GetId();
    ArmiesLog(u"%s::AddKingdomArmyToBuilding - iArmyID = %d is in iParcelID = %d \n", KeeperClassName(), d.GetID(),
              this->GetId());
    // Has to follow the change of the list, because it scans the list as it now stands.
    UpdateFirstFieldArmy();
}

template <class Base> bool cArmyKeepingParcel<Base>::RemoveKingdomArmyFromBuilding(cServerResourceArmy* army, bool)
{
    if (!army)
        return false;
    // The result tells the caller whether the army was in this list. The marks below are handled
    // apart from it, by the parcel ID the army carries.
    const bool held = m_GarrisonList.Remove(army);
    cServerResourceArmyData& d = army->GetArmyData();
    // An army kept in another building meanwhile stays kept there.
    if (d.m_iTargetParcelId == this->GetId())
    {
        d.m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_BESIEGING);
        d.m_iTargetParcelId = -1;
    }
    ArmiesLog(u"%s::RemoveKingdomArmyFromBuilding - iArmyID = %d is out from iParcelID = %d \n", KeeperClassName(),
              d.GetID(), this->GetId());
    UpdateFirstFieldArmy();
    return held;
}

template <class Base> void cArmyKeepingParcel<Base>::MoveAllKingdomArmiesOutOfBuilding()
{
    // The loop clears only marks and the user's selection and leaves the list whole, so stepping
    // to the next node stays valid. The armies are taken off the list in one go afterwards.
    for (auto* node = m_GarrisonList.GetArmies().Head(); node; node = node->next)
    {
        cServerResourceArmyData& d = node->item->GetArmyData();
        if (d.IsGarrison())
            continue;
        d.m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_BESIEGING);
        d.m_iTargetParcelId = -1;
        ArmiesLog(u"%s::MoveAllKingdomArmiesOutOfBuilding - iArmyID = %d is out from iParcelID = %d \n",
                  KeeperClassName(), d.GetID(), this->GetId());
        gGame.m_User.RemoveSelectedArmy(d.m_iOwnerPlayerId, d.GetID());
    }
    RemoveFieldArmiesFromList();
}

template <class Base> void cArmyKeepingParcel<Base>::RemoveFieldArmiesFromList()
{
    // Changes the list alone. The armies keep their flag and parcel ID, which
    // MoveAllKingdomArmiesOutOfBuilding() clears before it calls this.
    m_GarrisonList.RemoveFieldArmies();
    UpdateFirstFieldArmy();
}

template <class Base> void cArmyKeepingParcel<Base>::DetachGarrisonArmy()
{
    if (cServerResourceArmy* army = m_pGarrisonArmy)
        army->RemoveFromParcelBuilding();
    m_pGarrisonArmy = nullptr;
}

template <class Base> void cArmyKeepingParcel<Base>::UpdateFirstFieldArmy()
{
    // Reset first, so an empty list or one with only the garrison ends at -1. Otherwise the army
    // that entered earliest is taken.
    this->m_iFirstFieldArmy = -1;
    for (auto* node = m_GarrisonList.GetArmies().Head(); node; node = node->next)
        if (!node->item->IsGarrison())
        {
            this->m_iFirstFieldArmy = node->item->GetID();
            return;
        }
}

// The template's bodies stand in this source file and the header declares these two instances
// extern. Another base class needs a line in both places, or its users won't link.
template class cArmyKeepingParcel<cServerResourceParcel>;
template class cArmyKeepingParcel<cServerResourceManorHouse>;

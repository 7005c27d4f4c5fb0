/*
 * Runs a castle parcel: its layout and buildings, its garrison, the fief knight's revenue,
 * construction and repair, and the script commands that tune them. Tick drives it, first computing
 * revenue, then paying it out, then recruiting the garrison, with construction and money on their
 * own periods. The layout is the source of the rest: CountBuildings turns it into building counts,
 * and BuildGarrison turns the barracks counts into knights and an army, so they must follow a new
 * layout in that order. Loading takes two steps, Load for values and IDs and PostLoad for
 * pointers.
 */
#include "resource/cServerResourceCastleParcel.h"

#include <algorithm>
#include <cctype>

#include "battle/cCastleComponentDatabase.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/GSObject.h"
#include "core/TuningCommands.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalAbility.h"
#include "maps/cBaseMap.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerGame.h"
#include "shell/cGameClock.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

// Shared by all castles: the script commands at the end write it and the castle code reads it.
cCastleTuning g_CastleTuning;

namespace
{
using tArmyData = cServerResourceArmyData;
using tParcelData = cServerResourceParcelData;

// The army data's garrison kind of a castle garrison army.
constexpr uint32_t kCastleGarrisonFlag = 0x10;
// The production marks of a SwordMaster retainer and of the Industrious
// bonus, and the percent each adds.
constexpr uint32_t kSwordMasterFlag = 0x800;
constexpr uint32_t kIndustriousMarkFlag = 0x4000;
// Used in two ways: as a fraction added to the recruitment bonus (0.2) and as an integer percent
// on construction points.
constexpr int32_t kMarkBonusPercent = 20;
// Above these counts a saved record is refused.
constexpr int32_t kMaxLoadedKnights = 4096;

// The position in this table is the index into m_BuildingCounts. Slot 0 has no name because it
// holds the total of garrison barracks, and the five garrison names must stay in the order of
// m_GarrisonInfo, since BuildGarrison pairs them by offset.
constexpr const char* kCountedNames[cServerResourceCastleParcel::kBuildingCounts] = {
    nullptr,
    "CompanyBarracks",
    "Granary",
    "Blacksmith",
    "GreatHall",
    "OpenAir_Market",
    "Chapel",
    "Well",
    "Kitchen",
    "GarrisonBarracks_HeavyInfantry",
    "GarrisonBarracks_LtInfantry",
    "GarrisonBarracks_Spearmen",
    "GarrisonBarracks_Crossbowmen",
    "GarrisonBarracks_Bowmen",
};

int32_t LevelIndex(int32_t level)
{
    // A level outside the tuning tables reads the nearest end entry instead of memory beyond the
    // array.
    return std::clamp(level, 0, cCastleTuning::kLevels - 1);
}

bool EqualsNoCase(const char* a, const char* b)
{
    // The loop stops at the end of the shorter name, and the final comparison then demands that
    // both ended: "Well" does not match "WellHouse". The casts matter because tolower is undefined
    // for negative char values.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// A tick counter one further; past the largest value it wraps to the most
// negative one (which the callers treat as no tick).
int32_t NextTick(int32_t& counter)
{
    counter = int32_t(uint32_t(counter) + 1u);
    return counter;
}

// The multiple test of a period in ticks: a period of 0 or less never comes.
bool IsPeriodTick(int32_t counter, int32_t period) { return period > 0 && counter > 0 && counter % period == 0; }

cPlayer* VassalHouse(const tParcelData& data)
{
    // Null when the parcel has no vassal, so callers must test the house before asking it for
    // bonuses.
    const cVassal* v = data.GetVassal();
    return v ? gGame.GetPlayer(v->m_iPlayerID) : nullptr;
}

int32_t ChivalryLevel(const cPlayer* house)
{
    // Without a house or a rating system the level counts as 0.
    return house && g_pRatingSystem ? g_pRatingSystem->GetRatingLevel(house->GetPlayerId(), RATING_CHIVALRY) : 0;
}

// The army's building parcel: an ID marks it kept (flag 0x80000), -1 unmarks it.
void SetBuildingParcel(tArmyData& d, int32_t parcelID)
{
    d.m_iTargetParcelId = parcelID;
    if (parcelID == -1)
        d.m_uFlags &= ~uint32_t(tArmyData::FLAG_BESIEGING);
    else
        d.m_uFlags |= tArmyData::FLAG_BESIEGING;
    // The move state is reset whether the army enters or leaves the building.
    d.m_uMoveState = 0;
}

// Turns a percent into a factor: 25 gives 1.25, -10 gives 0.9 and 0 gives exactly 1.
float RecoveryFactor(int32_t percent) { return percent != 0 ? 1.0f + float(percent) * 0.01f : 1.0f; }
}  // namespace

void cCastleTuning::ConvertRealTimeVars()
{
    // The castle code compares against the tick fields only, so this must run again whenever a
    // frequency in seconds has been changed.
    const double tick = gGame.m_Clock.m_dSecondsPerTick;
    for (int32_t i = 0; i < kPlaces; ++i)
        m_iRecruitmentTicks[i] = SecondsToTicks(m_fRecruitmentFrequency[i], tick);
    m_iGarrisonRecruitmentTicks = SecondsToTicks(m_fGarrisonRecruitmentFrequency, tick);
    m_iGarrisonMoraleRecoveryTicks = SecondsToTicks(m_fGarrisonMoraleRecoveryFrequency, tick);
    m_iConstructionPointsTicks = SecondsToTicks(m_fConstructionPointsFrequency, tick);
    m_iMoneyProductionTicks = SecondsToTicks(m_fMoneyProductionFrequency, tick);
    m_iRateOfFoodDistributedTicks = SecondsToTicks(m_fRateOfFoodDistributed, tick);
    m_iMarketFeeTicks = SecondsToTicks(m_fMarketFeeFrequency, tick);
}

// ---- construction ------------------------------------------------------------------------

cServerResourceCastleParcel::cServerResourceCastleParcel(int32_t id) : cArmyKeepingParcel(KIND_CASTLE, id)
{
    m_Fief.Init(this);
    // With ID -1 the reset is skipped, so no starter layout is looked up and no garrison is
    // raised.
    if (id != -1)
        ResetCastle();
}

cServerResourceCastleParcel::cServerResourceCastleParcel(const cServerResourceParcel& from)
    : cArmyKeepingParcel(KIND_CASTLE, from)
{
    m_Fief.Init(this);
    // Starts from a complete starter castle; what the source parcel can provide is then laid over
    // it. A network client stops at the plain reset state.
    ResetCastle();
    if (gbNetworkClient)
        return;
    // The const_cast is needed only because GetFief is called on a const source; the fief is read
    // and not changed.
    if (const cServerResourceFief* fief = const_cast<cServerResourceParcel&>(from).GetFief())
    {
        m_Fief.m_pKnight = fief->m_pKnight;
        m_Fief.m_iValue = fief->m_iValue;
    }
    // Layout, construction and damage are taken over only from another castle. Any other kind of
    // parcel leaves the starter layout in place.
    const auto* castle = dynamic_cast<const cServerResourceCastleParcel*>(&from);
    if (!castle)
        return;
    m_fConstructionPointsLeft = castle->m_fConstructionPointsLeft;
    m_fConstructionPointsTotal = castle->m_fConstructionPointsTotal;
    m_iConstructionCost = castle->m_iConstructionCost;
    // Goes through UseLayout so that the layout's price is set along with the pointer.
    UseLayout(castle->m_pCastleLayout);
    m_pTargetLayout = castle->m_pTargetLayout;
    m_iRepairPoints = castle->m_iRepairPoints;
    m_bRepairing = castle->m_bRepairing;
    m_DamagedComponents = castle->m_DamagedComponents;
    // The counts are copied and not recounted from the layout, because damaged buildings have
    // already been subtracted from them. BuildGarrison then replaces the starter garrison with one
    // that fits these counts.
    std::copy(std::begin(castle->m_BuildingCounts), std::end(castle->m_BuildingCounts), m_BuildingCounts);
    BuildGarrison();
}

cServerResourceCastleParcel::~cServerResourceCastleParcel()
{
    // A network client leaves the garrison army alone; its removal is the server's business.
    if (gbNetworkClient || !m_pGarrisonArmy)
        return;
    // The army is unlinked from this castle before it is given up. With a message system the
    // removal goes out as a message, otherwise the army list destroys the army directly.
    cServerResourceArmy* garrison = m_pGarrisonArmy;
    m_GarrisonList.Remove(garrison);
    m_pGarrisonArmy = nullptr;
    if (cMessageSystem* ms = gGame.GetMessageSystem())
    {
        ArmiesLog(u"cServerResourceCastleParcel::~cServerResourceCastleParcel GameServerMessageResourceRemoveArmy "
                  u"iArmyID = %d \n",
                  garrison->GetID());
        ms->GameServerMessageResourceRemoveArmy(garrison->GetOwnerPlayerID(), garrison->GetID());
    }
    else if (g_pServerArmyList)
        g_pServerArmyList->DestroyAndRemoveArmy(garrison);
}

void cServerResourceCastleParcel::ResetCastle()
{
    // This only forgets the armies and does not destroy them. A castle with a live garrison needs
    // DestroyGarrisonArmy first.
    m_GarrisonList.Clear();
    m_iFirstFieldArmy = -1;
    m_pGarrisonArmy = nullptr;
    m_iGarrisonRecruitTick = 0;
    m_GarrisonKnightIDs.clear();
    UseLayout(nullptr);
    m_pTargetLayout = nullptr;
    m_iConstructionCost = 0;
    m_fConstructionPointsLeft = 0.0f;
    m_fConstructionPointsTotal = 1.0f;
    m_DamagedComponents.clear();
    m_iRepairPoints = 0;
    m_bRepairing = false;
    m_iRecruitRevenue = m_iRecruitLeftover = 0;
    m_fSiegeRevenue = m_fSiegeLeftover = 0.0f;
    // Only the server sets up the starter castle. The counts must be taken before BuildGarrison,
    // which reads them.
    if (!gbNetworkClient)
    {
        UseLayout(cCastleLayoutList::Get().FindByName(kStarterLayout).m_pLayout.get());
        CountBuildings();
        BuildGarrison();
    }
    m_iKeptArmyCountMirror = 0;
}

// ---- buildings -------------------------------------------------------------------------

void cServerResourceCastleParcel::UseLayout(const cCastleLayout* layout)
{
    // The layout is borrowed from the layout list, not owned. Price and pointer are set together
    // so that they cannot drift apart; a layout without an entry costs 0.
    m_pCastleLayout = layout;
    const cCastleLayoutEntry* entry = cCastleLayoutList::Get().FindByLayout(layout);
    m_iCastleLayoutCost = entry ? entry->m_iPrice : 0;
}

const cCastleLayoutPiece* cServerResourceCastleParcel::PieceAt(int32_t cell) const
{
    // Null for a cell out of range and also when the castle has no layout, so callers need just
    // one test.
    return m_pCastleLayout && cell >= 0 && cell < kCells ? m_pCastleLayout->GetPiece(cell) : nullptr;
}

void cServerResourceCastleParcel::CountBuildings()
{
    // Counts the layout as if it were undamaged. Whoever wants to keep damage must subtract it
    // afterwards, as Load does through MarkComponentDamaged.
    std::fill(std::begin(m_BuildingCounts), std::end(m_BuildingCounts), 0);
    for (int32_t cell = 0; cell < kCells && m_pCastleLayout; ++cell)
        if (const cCastleLayoutPiece* piece = m_pCastleLayout->GetPiece(cell))
            AddBuildingCount(piece->GetComponentName(), 1);
}

void cServerResourceCastleParcel::AddBuildingCount(const char* componentName, int32_t add)
{
    if (!componentName || !*componentName)
        return;
    // Starts behind slot 0, whose name is null and would be dereferenced by the comparison. Names
    // not in the table are not counted.
    for (int32_t i = COUNT_COMPANY_BARRACKS; i < kBuildingCounts; ++i)
    {
        if (!EqualsNoCase(componentName, kCountedNames[i]))
            continue;
        m_BuildingCounts[i] += add;
        // A garrison barracks counts twice, under its own type and in the total. CompanyBarracks
        // stands before this range and does not enter the total.
        if (i >= COUNT_FIRST_GARRISON_BARRACKS)
            m_BuildingCounts[COUNT_BARRACKS_TOTAL] += add;
        return;
    }
}

bool cServerResourceCastleParcel::SetCastleLayout(const char16_t* fileName)
{
    const cCastleLayout* layout = cCastleLayoutList::Get().FindByName(fileName).m_pLayout.get();
    // An unknown name leaves the castle as it was.
    if (!layout)
        return false;
    // From here on the old garrison is replaced by one that matches the new layout's barracks.
    UseLayout(layout);
    CountBuildings();
    BuildGarrison();
    return true;
}

std::vector<int32_t> cServerResourceCastleParcel::GetAllowedBuildingTypes() const
{
    return {eBuilding_Farmhouse1, eBuilding_Farmhouse2, eBuilding_Farmhouse3,
            eBuilding_Farmhouse4, eBuilding_Blacksmith, eBuilding_Quarry};
}

// ---- the garrison ------------------------------------------------------------------------

bool cServerResourceCastleParcel::HasOccupiedRegion() const { return m_pRegion && m_pRegion->m_iOccupier != -1; }

bool cServerResourceCastleParcel::HasCombat() const
{
    // The battle system sets this flag when it adds a combat at the parcel and clears it in
    // DestroyAndRemoveCombat.
    return (m_pParcelData->m_uFlags & tParcelData::FLAG_COMBAT) != 0;
}

void cServerResourceCastleParcel::BuildGarrison()
{
    // The old army and the old knight IDs must go first, or the new knights would be appended to
    // the previous garrison's list.
    DestroyGarrisonArmy();
    bool any = false;
    for (int32_t type = 0; type < cCastleTuning::kGarrisonTypes; ++type)
    {
        const cCastleTuning::sGarrisonInfo& info = g_CastleTuning.m_GarrisonInfo[type];
        // One knight per barracks: two Spearmen barracks and one Bowmen barracks ask for three
        // knights, each with the unit type and men of its garrison type.
        for (int32_t n = m_BuildingCounts[COUNT_FIRST_GARRISON_BARRACKS + type]; n > 0; --n)
        {
            // Set for the barracks itself, even if no knight could be had for it, so the steps
            // below still run.
            any = true;
            if (cKnight* knight = GetKnightList().GetCastleGarrisonKnight(
                    info.m_UnitType.empty() ? nullptr : info.m_UnitType.c_str(), info.m_iMen))
                m_GarrisonKnightIDs.push_back(knight->GetID());
        }
    }
    if (!any)
        return;
    CreateGarrison();
    cPlayer* owner = GetOwnerPlayer();
    // Abilities of the owner's vassals may add companies. CreateGarrison can return without
    // raising an army, for instance during combat, which is why the army is tested again below.
    if (owner && owner->HasVassalWithExtraUnits())
    {
        owner->AddAbilityCompaniesToGarrisons(this);
        if (m_pGarrisonArmy)
            owner->AddAbilityCompaniesToArmies(m_pGarrisonArmy);
    }
}

cServerResourceArmy* cServerResourceCastleParcel::RaiseGarrisonArmy()
{
    // Without an army list no army can exist; the callers take the null as a sign to stop.
    if (!g_pServerArmyList)
        return nullptr;
    float position[3];
    int32_t x = -1, y = -1;
    // The army stands on the castle's seed tile. If there is no kingdom map or no valid tile, the
    // parcel's own position serves instead.
    GetSeedColRow(x, y);
    const cBaseMap* map = gGame.GetKingdomMap();
    if (map && x >= 0 && y >= 0)
        map->GetTileWorldPosition(x, y, position);
    else
        std::copy_n(m_pParcelData->GetPosition(), 3, position);
    cServerResourceArmy* army = g_pServerArmyList->ServerCreateArmy(position);
    m_pGarrisonArmy = army;
    // The garrison mark is set before the army joins the building, so the update of the first
    // field army made there already sees it marked.
    army->GetArmyData().m_uFlags |= kCastleGarrisonFlag;
    AddKingdomArmyToBuilding(army);
    return army;
}

void cServerResourceCastleParcel::AnnounceGarrisonArmy() const
{
    // Kept apart from RaiseGarrisonArmy so that the message can wait until the knights have joined
    // the army.
    if (cMessageSystem* ms = gGame.GetMessageSystem(); ms && m_pGarrisonArmy)
        ms->GameServerMessageCreateArmy(m_pGarrisonArmy->GetID(), GetOwnerPlayerID(),
                                        m_pGarrisonArmy->GetArmyData().GetPosition());
}

void cServerResourceCastleParcel::CreateGarrison()
{
    // No garrison is raised in an occupied region, during combat, without garrison barracks or
    // without waiting knights.
    if (HasOccupiedRegion() || m_BuildingCounts[COUNT_BARRACKS_TOTAL] <= 0 || HasCombat() ||
        m_GarrisonKnightIDs.empty())
        return;
    ArmiesLog(u"Tick = %d cServerResourceCastleParcel::CreateGarrison iParcelID = %d\n", GetServerGame().m_iTick,
              GetId());
    if (!RaiseGarrisonArmy())
        return;
    // Takes waiting knights until the next ID is -1. The loop relies on a knight that has joined
    // not being offered again.
    for (int32_t id = GetNextGarrisonKnightID(); id != -1; id = GetNextGarrisonKnightID())
        AddKnightToGarrisonArmy(GetKnightList().FindKnight(id), true);
    ArmiesLog(u"cServerResourceCastleParcel::CreateGarrison - Server sends message to create an army iParcelID = "
              u"%d \n",
              GetId());
    AnnounceGarrisonArmy();
}

void cServerResourceCastleParcel::JoinFurtherGarrisonKnights(int32_t& points, bool& lastFull, cKnight*& lastKnight)
{
    // Another knight joins only while points remain and the knight before is full, so companies
    // are filled one after the other.
    while (points > 0 && lastFull)
    {
        cKnight* knight = GetKnightList().FindKnight(GetNextGarrisonKnightID());
        if (!knight)
            return;
        // The points do not pay for one unit of this knight, so they are saved for the next
        // period. With 20 points and a unit cost of 30, the 20 are added to the next period's
        // points.
        if (knight->GetCompanyUnitCost(0) > float(points))
        {
            m_iGarrisonRecruitCarry = points;
            return;
        }
        AddKnightToGarrisonArmy(knight, false);
        points = knight->ReinforceTroopCompanies(points, lastFull);
        lastKnight = knight;
    }
}

void cServerResourceCastleParcel::DoGarrisonRecruitment()
{
    // An occupied castle, one in combat, one without garrison barracks and one without a vassal
    // neither recruit nor recover morale. The tick counter stands still meanwhile, so the period
    // resumes where it stopped.
    const uint32_t flags = m_pParcelData->m_uFlags;
    if (HasOccupiedRegion() || (flags & (tParcelData::FLAG_COMBAT | tParcelData::FLAG_OCCUPIED)) ||
        m_BuildingCounts[COUNT_BARRACKS_TOTAL] <= 0 || m_pParcelData->m_iVassalID == -1)
        return;
    cPlayer* house = VassalHouse(*m_pParcelData);
    const int32_t level = LevelIndex(m_pParcelData->m_iLevel);
    NextTick(m_iGarrisonRecruitTick);
    // Passed to the loyalty bonus further down; it stays null on ticks that bring no recruitment.
    cKnight* lastKnight = nullptr;
    bool created = false;
    if (IsPeriodTick(m_iGarrisonRecruitTick, g_CastleTuning.m_iGarrisonRecruitmentTicks))
    {
        // The percentages build on each other with integer division, and the carried points are
        // added last so that they are not raised a second time. Base 100 with armorer 10 gives
        // 110, chivalry 20 makes it 132, and a carry of 20 brings it to 152.
        int32_t points = g_CastleTuning.m_GarrisonBaseRecruitmentRevenue[level];
        if (const int32_t a = house ? house->GetArmorerBonus(GetId(), nullptr) : 0; a != 0)
            points += points * a / 100;
        if (const int32_t c = house ? GetChivalryRecruitmentModifier(ChivalryLevel(house)) : 0; c != 0)
            points += points * c / 100;
        points += m_iGarrisonRecruitCarry;
        m_iGarrisonRecruitCarry = 0;
        // Must start as false: if the army has no knights, no one has been filled and no further
        // knight may join.
        bool lastFull = false;
        if (points > 0 && m_pGarrisonArmy)
        {
            const tArmyData& army = m_pGarrisonArmy->GetArmyData();
            // Each knight gets what the one before left over. After the loop lastFull describes
            // the last knight, which decides whether a waiting one may join.
            for (int32_t i = 0; i < army.GetKnightCount(); ++i)
            {
                lastKnight = army.GetKnight(i);
                points = lastKnight->ReinforceTroopCompanies(points, lastFull);
            }
            JoinFurtherGarrisonKnights(points, lastFull, lastKnight);
        }
        else if (points > 0)
        {
            cKnight* knight = GetKnightList().FindKnight(GetNextGarrisonKnightID());
            // The army is raised only if its first knight can pay for at least one unit, so no
            // empty garrison appears on the map.
            if (knight && knight->GetCompanyUnitCost(0) <= float(points))
            {
                ArmiesLog(u"Tick = %d cServerResourceCastleParcel::DoGarrisonRecruitment iParcelID = %d\n",
                          GetServerGame().m_iTick, GetId());
                if (RaiseGarrisonArmy())
                {
                    AddKnightToGarrisonArmy(knight, false);
                    points = knight->ReinforceTroopCompanies(points, lastFull);
                    lastKnight = knight;
                    created = true;
                    JoinFurtherGarrisonKnights(points, lastFull, lastKnight);
                }
            }
        }
    }
    // Morale has its own period on the same counter. A great hall halves it from level index 2 on,
    // so 40 ticks become 20.
    int32_t moraleTicks = g_CastleTuning.m_iGarrisonMoraleRecoveryTicks;
    const bool greatHall = m_BuildingCounts[COUNT_GREAT_HALL] > 0;
    if (greatHall && level >= 2)
        moraleTicks >>= 1;
    if (m_pGarrisonArmy && IsPeriodTick(m_iGarrisonRecruitTick, moraleTicks))
    {
        // The bonuses multiply: base 4 with loyalty 25 gives 5, chivalry 20 makes it 6, and a
        // great hall at level index 4 or above doubles it to 12.
        float morale = float(g_CastleTuning.m_GarrisonBaseMoraleRecovery[level]);
        if (house)
        {
            morale *= RecoveryFactor(house->GetLoyaltyBonus(GetId(), lastKnight));
            morale *= RecoveryFactor(GetChivalryGarrisonModifier(ChivalryLevel(house)));
        }
        if (greatHall && level >= 4)
            morale *= 2.0f;
        const tArmyData& army = m_pGarrisonArmy->GetArmyData();
        for (int32_t i = 0; i < army.GetKnightCount(); ++i)
            army.GetKnight(i)->GetData().AddMorale(morale);
    }
    // Announced at the very end, when the new army already holds its knights.
    if (created)
    {
        ArmiesLog(u"cServerResourceCastleParcel::DoGarrisonRecruitment - Server sends message to create an army "
                  u"iParcelID = %d \n",
                  GetId());
        AnnounceGarrisonArmy();
    }
}

bool cServerResourceCastleParcel::DestroyGarrisonArmy()
{
    // An army in combat is kept, together with its pointer and its place in the list. The garrison
    // knights are released in either case, and the result is true both ways.
    if (cServerResourceArmy* garrison = m_pGarrisonArmy; garrison && !garrison->GetArmyData().IsInCombat())
    {
        m_GarrisonList.Remove(garrison);
        UpdateFirstFieldArmy();
        const int32_t id = garrison->GetID();
        ArmiesLog(u"cServerResourceCastleParcel::DestroyGarrisonArmy GameServerMessageResourceRemoveArmy iArmyID = %d\n",
                  id);
        // Cleared before the message goes out, so nothing set off by the removal can reach the
        // army through this castle.
        m_pGarrisonArmy = nullptr;
        if (cMessageSystem* ms = gGame.GetMessageSystem())
            ms->GameServerMessageResourceRemoveArmy(garrison->GetOwnerPlayerID(), id);
    }
    ReleaseGarrisonKnights();
    return true;
}

void cServerResourceCastleParcel::DetachGarrisonArmy()
{
    cServerResourceArmy* garrison = m_pGarrisonArmy;
    // The pointer is dropped first, so the castle no longer counts the army as its garrison while
    // it leaves the building. The army is not destroyed here.
    m_pGarrisonArmy = nullptr;
    if (garrison)
        garrison->RemoveFromParcelBuilding();
}

// ---- revenue and the fief knight's army ---------------------------------------------------

int32_t cServerResourceCastleParcel::GetBlacksmithBonus() const
{
    const int32_t n = m_BuildingCounts[COUNT_BLACKSMITH];
    if (n <= 0)
        return 0;
    // One blacksmith reads entry 0, two read entry 1, and three or more read entry 2.
    return g_CastleTuning.m_BlacksmithBonus[std::min(n, 3) - 1];
}

void cServerResourceCastleParcel::UpdateRevenue()
{
    // Both revenues are worked out anew on each call. Zeroing them first means the early returns
    // below leave nothing to pay out.
    m_iRecruitRevenue = 0;
    m_fSiegeRevenue = 0.0f;
    cKnight* knight = m_Fief.m_pKnight;
    if (!knight)
        return;
    // A castle without a vassal cannot keep a fief knight, so the knight loses the fief here.
    if (m_pParcelData->m_iVassalID == -1)
    {
        m_Fief.SetKnight(nullptr);
        return;
    }
    const int32_t level = LevelIndex(m_pParcelData->m_iLevel);
    m_iRecruitRevenue = g_CastleTuning.m_RecruitmentRevenue[level];
    m_fSiegeRevenue = g_CastleTuning.m_SiegeEngineRevenue[level];
    // The blacksmith works on the base before the other bonuses: 200 with a bonus of 50 becomes
    // 300.
    m_iRecruitRevenue = GSTruncateToInt((float(GetBlacksmithBonus()) * 0.01f + 1.0f) * float(m_iRecruitRevenue));
    float bonus = 0.0f;
    if (m_pRegion)
        bonus = m_pRegion->GetDevotion() * 0.01f + m_pRegion->GetCathedralBonus();
    // Siege revenue is raised here, while the bonus holds only the region's devotion and cathedral
    // parts. The additions below apply to recruitment alone, so this step must not move down.
    if (m_fSiegeRevenue > 0.0f)
        m_fSiegeRevenue = bonus * m_fSiegeRevenue + m_fSiegeRevenue;
    if (m_pParcelData->m_uFlags & kSwordMasterFlag)
        bonus += float(kMarkBonusPercent) * 0.01f;
    if (const cPlayer* house = VassalHouse(*m_pParcelData))
    {
        if (const int32_t a = house->GetArmorerBonus(GetId(), knight); a != 0)
            bonus += float(a) * 0.01f;
        if (const int32_t c = GetChivalryRecruitmentModifier(ChivalryLevel(house)); c != 0)
            bonus += float(c) * 0.01f;
    }
    // The parts of the bonus are added up and applied once: devotion 50 and armorer 25 give 0.75,
    // which turns 300 into 525.
    if (m_iRecruitRevenue >= 1)
        m_iRecruitRevenue += GSTruncateToInt(float(m_iRecruitRevenue) * bonus);
    // Modifiers can be negative, and a negative revenue must not reach the knight.
    if (m_iRecruitRevenue < 0)
        m_iRecruitRevenue = 0;
}

void cServerResourceCastleParcel::DistributeRevenue()
{
    if (m_pParcelData->m_uFlags & tParcelData::FLAG_OCCUPIED)
        return;
    cKnight* knight = m_Fief.m_pKnight;
    if (!knight)
    {
        // The fief's value serves as the waiting counter here; without a knight it goes back to 0,
        // so a new knight starts a full wait.
        m_Fief.m_iValue = 0;
        return;
    }
    if (m_pParcelData->m_iVassalID == -1)
    {
        m_Fief.SetKnight(nullptr);
        return;
    }
    // The place of the knight's army selects which recruitment interval applies. A place outside
    // the table pays nothing.
    const int32_t place = knight->GetArmyRecruitmentPlace();
    if (place < 0 || place >= cCastleTuning::kPlaces)
        return;
    // The counter must pass the limit, not just reach it: with 10 ticks it climbs from 0 to 11 in
    // eleven calls, and the twelfth pays out.
    if (m_Fief.m_iValue <= g_CastleTuning.m_iRecruitmentTicks[place])
    {
        ++m_Fief.m_iValue;
        return;
    }
    cKnightData& d = knight->GetData();
    // Without an army, or in combat, the counter is left above its limit, so the payout comes on
    // the first tick that allows it.
    if (!d.GetArmy() || d.GetArmy()->IsInCombat())
        return;
    knight->ReinforceWithRevenue(m_iRecruitRevenue, m_fSiegeRevenue, m_iRecruitLeftover, m_fSiegeLeftover);
    float morale = float(g_CastleTuning.m_BaseMoraleRecovery[LevelIndex(m_pParcelData->m_iLevel)]);
    if (const cPlayer* house = VassalHouse(*m_pParcelData))
    {
        morale *= RecoveryFactor(house->GetLoyaltyBonus(GetId(), knight));
        morale *= RecoveryFactor(GetChivalryGarrisonModifier(ChivalryLevel(house)));
    }
    d.AddMorale(morale);
    // The next wait starts only after a payout that really took place.
    m_Fief.m_iValue = 0;
}

bool cServerResourceCastleParcel::Tick(double)
{
    // The counter is the parcel's own. After a wrap it is negative, and the castle then does
    // nothing until it is above 0 again.
    const int32_t counter = NextTick(m_pParcelData->m_iTickCounter);
    if (counter <= 0)
        return true;
    // The order counts: DistributeRevenue pays out the amounts UpdateRevenue has just computed.
    UpdateRevenue();
    DistributeRevenue();
    DoGarrisonRecruitment();
    if (IsPeriodTick(counter, g_CastleTuning.m_iConstructionPointsTicks))
        AddConstructionPoints(GetConstructionPoints());
    // Called for the production it carries out through ProduceMoney; the amount returned is not
    // needed here.
    if (IsPeriodTick(counter, g_CastleTuning.m_iMoneyProductionTicks))
        GetMoneyProduction();
    return true;
}

// ---- production -------------------------------------------------------------------------

int32_t cServerResourceCastleParcel::GetFoodStorageCapacity() const
{
    return g_CastleTuning.m_FoodStorageCapacity[LevelIndex(m_pParcelData->m_iLevel)];
}

int32_t cServerResourceCastleParcel::GetConstructionPoints() const
{
    int32_t points = ProduceConstructionPoints(g_CastleTuning.m_ConstructionPoints[LevelIndex(m_pParcelData->m_iLevel)]);
    // The mark counts only while a vassal holds the castle. The added fifth is rounded down: 35
    // points become 42 and 33 become 39.
    if (m_pParcelData->m_iVassalID != -1 && (m_pParcelData->m_uFlags & kIndustriousMarkFlag))
        points += points * kMarkBonusPercent / 100;
    return points;
}

int32_t cServerResourceCastleParcel::GetMoneyProduction()
{
    return ProduceMoney(g_CastleTuning.m_MoneyProduction[LevelIndex(m_pParcelData->m_iLevel)]);
}

void cServerResourceCastleParcel::GetRazeLoot(int32_t& food, int32_t& crowns) const
{
    food = GSTruncateToInt(m_pParcelData->m_fFoodStored);
    // The level is stored from 0, so one is added before squaring. Level 2 gives 3 * 3 * 25 = 225;
    // with a construction cost of 1000 and a treasury share of 40 the loot is 100 + 225 + 40 = 365
    // crowns. Nothing is taken from the owner here.
    const int32_t l = m_pParcelData->m_iLevel + 1;
    const cPlayer* owner = GetOwnerPlayer();
    const int32_t share = owner ? owner->GetTreasuryShare(KIND_CASTLE) : 0;
    crowns = GSTruncateToInt(double(m_iConstructionCost) * 0.1 + double(l * l * 25) + double(share));
}

float cServerResourceCastleParcel::GetFoodDistributeFraction() const
{
    return g_CastleTuning.m_fPercentageMaximumFoodStorageDistribute * 0.01f;
}

// ---- construction and repair ---------------------------------------------------------------

bool cServerResourceCastleParcel::CanStartConstruction() const
{
    // Tested for new layouts and repairs alike, before any money is spent.
    return !HasCombat() && !HasOccupiedRegion() && m_pParcelData->m_iVassalID != -1;
}

bool cServerResourceCastleParcel::CanAffordConstruction(int32_t cost) const
{
    // Construction and repair share the castle's points, so new work has to wait until the current
    // work is done.
    if (m_fConstructionPointsLeft > 0.0f || m_bRepairing)
        return false;
    const cPlayer* owner = GetOwnerPlayer();
    return owner && owner->GetTreasury() >= cost;
}

void cServerResourceCastleParcel::StartConstruction(int32_t layoutID, int32_t cost)
{
    if (!CanStartConstruction())
        return;
    cPlayer* owner = GetOwnerPlayer();
    cMessageSystem* ms = gGame.GetMessageSystem();
    // Reports the lack of money if there is a message system; both branches below use it.
    const auto noMoney = [&] {
        if (ms)
            ms->GameServerMessageNoMoneyToUpgradeCastle(GetOwnerPlayerID(), GetId());
    };
    // Layout ID 0 asks for a repair of the present castle instead of a new layout.
    if (layoutID == 0)
    {
        if (m_DamagedComponents.empty())
            return;
        if (!owner || owner->GetTreasury() < cost)
            return noMoney();
        owner->SpendTreasury(cost);
        // Only starts the repair; the work is done bit by bit as AddConstructionPoints is called
        // from Tick.
        m_bRepairing = true;
        GetSoundManager().PlayRealmSoundFile(kConstructionSound, 80);
        return;
    }
    const cCastleLayoutEntry& entry = cCastleLayoutList::Get().FindByID(layoutID);
    // An ID without a layout would be paid for and never built.
    if (!entry.m_pLayout)
        return;
    // The check succeeds only with an owner, so owner is not null inside this branch. If it fails
    // because the castle is busy while the money would suffice, nothing is reported.
    if (CanAffordConstruction(cost))
    {
        owner->SpendTreasury(cost);
        m_iConstructionCost = cost;
        m_fConstructionPointsLeft = m_fConstructionPointsTotal = float(entry.m_iConstructionPoints);
        // The old layout stays in use until CompleteConstruction swaps it for this one.
        m_pTargetLayout = entry.m_pLayout.get();
        GetSoundManager().PlayRealmSoundFile(kConstructionSound, 80);
    }
    else if (!owner || owner->GetTreasury() < cost)
        noMoney();
}

void cServerResourceCastleParcel::AddConstructionPoints(int32_t points)
{
    if (points <= 0)
        return;
    // A running construction takes the points before any repair. During combat they are lost, not
    // saved.
    if (m_fConstructionPointsLeft > 0.0f)
    {
        if (HasCombat())
            return;
        m_fConstructionPointsLeft -= float(points);
        if (m_fConstructionPointsLeft <= 0.0f)
        {
            // Points beyond the need are dropped and do not go into a later project.
            m_fConstructionPointsLeft = 0.0f;
            CompleteConstruction();
        }
        return;
    }
    if (!m_bRepairing)
        return;
    // Points are saved up across calls. With cells needing 30 and 50 and 25 points a call, the
    // first cell is repaired on the second call with 20 left over, and the second on the fourth
    // call.
    m_iRepairPoints += points;
    while (!m_DamagedComponents.empty())
    {
        const int32_t cell = m_DamagedComponents.front();
        const cCastleLayoutPiece* piece = PieceAt(cell);
        if (!piece)
        {
            // A cell without a piece in the current layout costs nothing and would block the queue
            // forever if it stayed.
            m_DamagedComponents.erase(m_DamagedComponents.begin());
            continue;
        }
        const int32_t need = piece->m_pComponentType ? piece->m_pComponentType->m_iConstructionPoints : 0;
        if (m_iRepairPoints < need)
            break;  // the cell waits at the front for more points
        m_DamagedComponents.erase(m_DamagedComponents.begin());
        // Gives back the count that MarkComponentDamaged took away.
        AddBuildingCount(piece->GetComponentName(), 1);
        m_iRepairPoints -= need;
    }
    // Ends the repair when the queue is empty; leftover points are not kept for later damage.
    if (m_DamagedComponents.empty())
    {
        m_bRepairing = false;
        m_iRepairPoints = 0;
    }
}

void cServerResourceCastleParcel::CompleteConstruction()
{
    if (!m_pTargetLayout)
        return;
    // The layout is taken over first, since the counts and the garrison below are derived from it.
    UseLayout(m_pTargetLayout);
    m_pTargetLayout = nullptr;
    m_bRepairing = false;
    m_iRepairPoints = 0;
    // The listed cells refer to the old layout and would point at the wrong pieces in the new one.
    m_DamagedComponents.clear();
    CountBuildings();
    BuildGarrison();
    if (cMessageSystem* ms = gGame.GetMessageSystem())
        ms->GameServerMessageUpgradeCastleDone(GetOwnerPlayerID(), GetId());
}

void cServerResourceCastleParcel::MarkComponentDamaged(int32_t cell)
{
    // Only layout cells are listed, so that every saved list reads back.
    if (cell < 0 || cell >= kCells)
        return;
    // A cell is listed once at most, so its building is subtracted only once however often it is
    // hit.
    if (std::find(m_DamagedComponents.begin(), m_DamagedComponents.end(), cell) != m_DamagedComponents.end())
        return;
    m_DamagedComponents.push_back(cell);
    // The piece stays in the layout; only its count drops, so bonuses and garrison recruitment see
    // the loss.
    if (const cCastleLayoutPiece* piece = PieceAt(cell))
        AddBuildingCount(piece->GetComponentName(), -1);
}

int32_t cServerResourceCastleParcel::GetLayoutCost(const cCastleLayoutEntry& entry) const
{
    int32_t cost = entry.m_iPrice;
    if (const cPlayer* house = VassalHouse(*m_pParcelData))
    {
        int32_t b = house->GetArchitectBonus(GetId());
        // The honor rating's value is added to the architect's percent, and both are applied in
        // one step.
        if (g_pRatingSystem)
            b += g_pRatingSystem->GetLevelValue(g_pRatingSystem->GetRatingLevel(house->GetPlayerId(), RATING_HONOR));
        // The product is formed in 64 bits: 30000000 at +10 percent passes through 3300000000,
        // which does not fit an int32, before it comes back to 33000000.
        if (b != 0)
            cost = int32_t(int64_t(cost) * (b + 100) / 100);
    }
    // A combined bonus below -100 percent would make the price negative; the lowest price is 0.
    return cost < 0 ? 0 : cost;
}

int32_t cServerResourceCastleParcel::GetRepairCost() const
{
    int32_t cost = 0;
    // Cells without a piece or without a component type add nothing, matching the repair loop,
    // which asks no points for them.
    for (int32_t cell : m_DamagedComponents)
        if (const cCastleLayoutPiece* piece = PieceAt(cell); piece && piece->m_pComponentType)
            cost += piece->m_pComponentType->m_iPrice;
    return cost;
}

// ---- kept armies ------------------------------------------------------------------------

bool cServerResourceCastleParcel::CanRaiseArmy() const
{
    // Any army in the castle, garrison included, is enough. Otherwise the fief knight must exist
    // and must not have been called to arms yet.
    if (m_GarrisonList.GetArmyCount() > 0)
        return true;
    const cKnight* knight = m_Fief.m_pKnight;
    return knight && !(knight->GetData().GetFlags() & cKnightData::FLAG_CALLED_TO_ARMS);
}

bool cServerResourceCastleParcel::CanMergeKeptArmiesWith(const cServerResourceArmy* army) const
{
    // Occupation or combat rules out a merge before the kept field armies are even looked at.
    return !HasOccupiedRegion() && !HasCombat() && FieldArmiesCanMergeWith(army);
}

void cServerResourceCastleParcel::AddKingdomArmyToBuilding(cServerResourceArmy* army)
{
    if (!army)
        return;
    // List and army record must agree: the army is listed and its record names this parcel. The
    // first field army is worked out again after both.
    m_GarrisonList.Add(army);
    tArmyData& d = army->GetArmyData();
    SetBuildingParcel(d, GetId());
    d.m_iReplanMark = 1;
    UpdateFirstFieldArmy();
    ArmiesLog(u"cServerResourceCastleParcel::AddKingdomArmyToBuilding - iArmyID = %d is in iParcelID = %d \n",
              army->GetID(), GetId());
}

bool cServerResourceCastleParcel::RemoveKingdomArmyFromBuilding(cServerResourceArmy* army, bool)
{
    if (!army)
        return false;
    // The army's link to the parcel is cleared even if it was not listed here; the result tells
    // whether it was.
    const bool listed = m_GarrisonList.Remove(army);
    SetBuildingParcel(army->GetArmyData(), -1);
    UpdateFirstFieldArmy();
    ArmiesLog(u"cServerResourceCastleParcel::RemoveKingdomArmyFromBuilding - iArmyID = %d is out from iParcelID = %d \n",
              army->GetID(), GetId());
    return listed;
}

void cServerResourceCastleParcel::MoveAllKingdomArmiesOutOfBuilding()
{
    // The walk only changes the armies and leaves the list alone, so the node pointers stay valid.
    // The field armies are unlinked together after the loop.
    for (auto* node = m_GarrisonList.GetArmies().Head(); node; node = node->next)
    {
        cServerResourceArmy* army = node->item;
        tArmyData& d = army->GetArmyData();
        // The garrison belongs to the castle and stays inside.
        if (d.IsGarrison())
            continue;
        SetBuildingParcel(d, -1);
        ArmiesLog(u"cServerResourceCastleParcel::MoveAllKingdomArmiesOutOfBuilding - iArmyID = %d is out from "
                  u"iParcelID = %d \n",
                  army->GetID(), GetId());
        // An army of the local player that leaves this way is also taken out of the current
        // selection.
        if (d.m_iOwnerPlayerId == gGame.m_User.m_iPlayerID)
            gGame.m_User.RemoveSelectedArmy(gGame.m_User.m_iPlayerID, army->GetID());
    }
    RemoveFieldArmiesFromList();
}

void cServerResourceCastleParcel::RemoveFieldArmiesFromList()
{
    m_GarrisonList.RemoveFieldArmies();
    // The cached first field army has to follow each change of the list.
    UpdateFirstFieldArmy();
}

void cServerResourceCastleParcel::PrepareForReplacement()
{
    // Empties the castle before another parcel object takes its place: the knight loses the fief,
    // the field armies leave, and the garrison, which the second step passes over, is removed
    // last.
    m_Fief.DoDisenfeoffment();
    MoveAllKingdomArmiesOutOfBuilding();
    DestroyGarrisonArmy();
}

// ---- saving ------------------------------------------------------------------------------

void cServerResourceCastleParcel::Save(cByteWriter& out) const
{
    // The base record comes first, and Load reads the fields back in this same order. A change of
    // the order or of a type needs a new version test there.
    cServerResourceManorHouse::Save(out);
    out.WriteS32(m_iRecruitRevenue);
    out.WriteF32(m_fSiegeRevenue);
    out.WriteS32(m_iRecruitLeftover);
    out.WriteF32(m_fSiegeLeftover);
    out.WriteS32(m_iGarrisonRecruitTick);
    out.WriteF32(m_fConstructionPointsLeft);
    out.WriteF32(m_fConstructionPointsTotal);
    out.WriteS32(m_iConstructionCost);
    cCastleLayoutList& layouts = cCastleLayoutList::Get();
    // Layouts are saved by file name, since their addresses mean nothing in another run.
    for (const cCastleLayout* layout : {m_pCastleLayout, m_pTargetLayout})
    {
        const cCastleLayoutEntry* entry = layouts.FindByLayout(layout);
        out.WriteTextOrNone(entry ? entry->m_FileName : std::u16string());
    }
    // The army is saved as an ID, with -1 for none; PostLoad turns it back into a pointer.
    out.WriteS32(m_pGarrisonArmy ? m_pGarrisonArmy->GetID() : -1);
    out.WriteS32(int32_t(m_DamagedComponents.size()));
    for (int32_t cell : m_DamagedComponents)
        out.WriteS32(cell);
    out.WriteS32(m_iRepairPoints);
    out.WriteU8(m_bRepairing ? 1 : 0);
    out.WriteS32(int32_t(m_GarrisonKnightIDs.size()));
    for (int32_t id : m_GarrisonKnightIDs)
        out.WriteS32(id);
    m_Fief.Save(out);
    m_GarrisonList.Save(out);
}

namespace
{
// An int32 count of int32 values that the bytes left can hold and that is not
// above the limit; false otherwise.
bool ReadCount(cByteReader& in, int32_t limit, int32_t& count)
{
    return in.ReadS32(count) && count >= 0 && count <= limit && size_t(count) * 4 <= in.Remaining();
}
}  // namespace

bool cServerResourceCastleParcel::Load(cByteReader& in)
{
    if (!cServerResourceManorHouse::Load(in))
        return false;
    const int32_t version = g_iParcelSaveVersion;
    // The results of these single reads are not tested one by one; in.Failed() at the end covers
    // them.
    in.ReadS32(m_iRecruitRevenue);
    in.ReadF32(m_fSiegeRevenue);
    // Records before version 6 do not hold the leftovers, so the fields keep the values they have.
    if (version >= 6)
    {
        in.ReadS32(m_iRecruitLeftover);
        in.ReadF32(m_fSiegeLeftover);
    }
    in.ReadS32(m_iGarrisonRecruitTick);
    in.ReadF32(m_fConstructionPointsLeft);
    in.ReadF32(m_fConstructionPointsTotal);
    in.ReadS32(m_iConstructionCost);
    std::u16string layoutName, targetName;
    if (!in.ReadText(layoutName) || !in.ReadText(targetName))
        return false;
    cCastleLayoutList& layouts = cCastleLayoutList::Get();
    UseLayout(layouts.FindByName(layoutName.c_str()).m_pLayout.get());
    // A castle must have a layout. If the saved name is not found, this is noted in the parcel
    // table and the starter layout is used.
    if (!m_pCastleLayout)
    {
        if (g_pServerParcelTable)
            g_pServerParcelTable->m_iMissingCastleLayout = 1;
        UseLayout(layouts.FindByName(kStarterLayout).m_pLayout.get());
    }
    m_pTargetLayout = layouts.FindByName(targetName.c_str()).m_pLayout.get();
    in.ReadS32(m_iGarrisonArmyID);
    // Full counts are needed first, because MarkComponentDamaged subtracts from them below.
    CountBuildings();
    m_DamagedComponents.clear();
    if (version < 4)
    {
        // Records before version 4 hold the counts themselves and no damage list; the saved
        // numbers replace the first entries of those just counted.
        for (int32_t i = 0; i < kOldBuildingCounts; ++i)
            in.ReadS32(m_BuildingCounts[i]);
        m_iRepairPoints = 0;
        m_bRepairing = false;
    }
    else
    {
        int32_t count = 0;
        // There cannot be more damaged cells than the layout has cells.
        if (!ReadCount(in, kCells, count))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t cell = -1;
            if (!in.ReadS32(cell) || cell < 0 || cell >= kCells)
                return false;
            // Goes through the normal marking, so the building counts drop and a cell that appears
            // twice is taken once.
            MarkComponentDamaged(cell);
        }
        uint8_t repairing = 0;
        in.ReadS32(m_iRepairPoints);
        in.ReadU8(repairing);
        m_bRepairing = repairing != 0;
    }
    int32_t knights = 0;
    if (!ReadCount(in, kMaxLoadedKnights, knights))
        return false;
    m_GarrisonKnightIDs.assign(size_t(knights), -1);
    for (int32_t& id : m_GarrisonKnightIDs)
        in.ReadS32(id);
    // The fief is given its parcel before it loads itself.
    m_Fief.m_pParcel = this;
    return m_Fief.Load(in) && m_GarrisonList.Load(in) && !in.Failed();
}

void cServerResourceCastleParcel::PostLoad()
{
    // Runs after loading, when the armies and knights that the IDs refer to can be looked up. An
    // ID of -1 stays null.
    m_pGarrisonArmy = m_iGarrisonArmyID != -1 && g_pServerArmyList ? g_pServerArmyList->GetArmy(m_iGarrisonArmyID)
                                                                   : nullptr;
    m_Fief.m_pKnight = m_Fief.m_iKnightID != -1 ? GetKnightList().FindKnight(m_Fief.m_iKnightID) : nullptr;
    m_GarrisonList.ResolveAfterLoad();
    // Needs the list's entries to be resolved first.
    UpdateFirstFieldArmy();
}

// ---- tuning commands ----------------------------------------------------------------------

namespace
{
cCastleTuning& Tuning() { return g_CastleTuning; }

// index 0..4, unit type name, men: stored only when all three are good.
int32_t SF_SetCastleGarrisonInfo(GSInterpreter* p)
{
    // The arguments come off the stack last to first: men, unit type, index.
    int32_t men = 0, index = -1;
    const bool goodMen = p->PopInteger(men);
    const GSObject name = p->PopObject();
    const char16_t* text = p->GetString(name);
    // Raises an error for a wrong type only if the pop has not already raised one, so that the
    // first error survives.
    if (!text && p->ErrorCode() == 0)
        p->RaiseErrorCode(14);
    // Popped even if an earlier argument was bad, so that all three leave the stack.
    const bool goodIndex = p->PopInteger(index);
    if (!goodMen || !text || !goodIndex)
        return 0;
    if (index < 0 || index >= cCastleTuning::kGarrisonTypes)
    {
        p->RaiseErrorCode(18);
        return 0;
    }
    Tuning().m_GarrisonInfo[index] = {text, men};
    return 0;
}

int32_t SF_CastleSetRealTimeVars2TickTime(GSInterpreter*)
{
    // Scripts have to call this after their frequency settings, since those store seconds only.
    Tuning().ConvertRealTimeVars();
    return 0;
}

template <auto tMember> int32_t SF_Integers(GSInterpreter* p)
{
    // The member pointer is a template argument, so each tuning field gets its own plain function
    // for the table. The count comes from the array itself and follows a change of its size.
    auto& values = Tuning().*tMember;
    PopSettings(p, values, int32_t(std::size(values)));
    return 0;
}

template <auto tMember> int32_t SF_Reals(GSInterpreter* p)
{
    auto& values = Tuning().*tMember;
    PopSettings(p, values, int32_t(std::size(values)));
    return 0;
}

// The same for single values, without an array length.
template <auto tMember> int32_t SF_Integer(GSInterpreter* p) { return PopIntegerSetting(p, Tuning().*tMember); }
template <auto tMember> int32_t SF_Real(GSInterpreter* p) { return PopRealSetting(p, Tuning().*tMember); }

using T = cCastleTuning;
}  // namespace

// Ties the names used in scripts to their functions; renaming an entry breaks the scripts that
// call it. The null pair marks the end and must stay last.
const GSOperatorEntry g_CastleParcelFunctions[] = {
    {"SetCastleRecruitmentRevenue", SF_Integers<&T::m_RecruitmentRevenue>},
    {"SetCastleSiegeEngineRevenue", SF_Reals<&T::m_SiegeEngineRevenue>},
    {"SetCastleRecruitmentFrequency", SF_Reals<&T::m_fRecruitmentFrequency>},
    {"SetCastleBaseMoraleRecovery", SF_Integers<&T::m_BaseMoraleRecovery>},
    {"SetCastleGarrisonBaseRecruitmentRevenue", SF_Integers<&T::m_GarrisonBaseRecruitmentRevenue>},
    {"SetCastleGarrisonRecruitmentFrequency", SF_Real<&T::m_fGarrisonRecruitmentFrequency>},
    {"SetCastleGarrisonBaseMoraleRecovery", SF_Integers<&T::m_GarrisonBaseMoraleRecovery>},
    {"SetCastleGarrisonMoraleRecoveryFrequency", SF_Real<&T::m_fGarrisonMoraleRecoveryFrequency>},
    {"SetCastleConstructionPoints", SF_Integers<&T::m_ConstructionPoints>},
    {"SetCastleConstructionPointsFrequency", SF_Real<&T::m_fConstructionPointsFrequency>},
    {"SetCastleFoodStorageCapacity", SF_Integers<&T::m_FoodStorageCapacity>},
    {"SetCastleMoneyProduction", SF_Integers<&T::m_MoneyProduction>},
    {"SetCastleMoneyProductionFrequency", SF_Real<&T::m_fMoneyProductionFrequency>},
    {"SetCastlePercentageMaximumFoodStorageDistribute", SF_Real<&T::m_fPercentageMaximumFoodStorageDistribute>},
    {"SetCastleRateOfFoodDistributed", SF_Real<&T::m_fRateOfFoodDistributed>},
    {"SetCastleGarrisonInfo", SF_SetCastleGarrisonInfo},
    {"SetBlackSmithBonusToRecruitmentRevenue", SF_Integers<&T::m_BlacksmithBonus>},
    {"SetMarketFeeFrequency", SF_Real<&T::m_fMarketFeeFrequency>},
    {"CastleSetRealTimeVars2TickTime", SF_CastleSetRealTimeVars2TickTime},
    {"SetCastleNumCompany", SF_Integers<&T::m_NumCompany>},
    {"SetCastleMaxBuildings", SF_Integers<&T::m_MaxBuildings>},
    {"SetCastleFoodProducedModifier", SF_Real<&T::m_fFoodProducedModifier>},
    {"SetCastlePercentStartingFood", SF_Integer<&T::m_iPercentStartingFood>},
    {"SetGrannaryBonusToFoodStorage", SF_Integer<&T::m_iGranaryBonusToFoodStorage>},
    {"SetGreatHallBonusToMoneyProduction", SF_Integer<&T::m_iGreatHallBonusToMoneyProduction>},
    {"SetMarketFee", SF_Integers<&T::m_MarketFee>},
    {"SetChapelChristianityBonus", SF_Integer<&T::m_iChapelChristianityBonus>},
    {"SetChapelReductionMorale", SF_Integer<&T::m_iChapelReductionMorale>},
    {"SetChapelReductionDisease", SF_Integer<&T::m_iChapelReductionDisease>},
    {"SetWellReductionDisease", SF_Integer<&T::m_iWellReductionDisease>},
    {"SetKitchenReductionDisease", SF_Integer<&T::m_iKitchenReductionDisease>},
    {"SetKitchenReductionFoodConsumption", SF_Integers<&T::m_KitchenReductionFoodConsumption>},
    {nullptr, nullptr},
};

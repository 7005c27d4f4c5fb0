// The trading kinds: the city and the town. Their income by trade factor,
// income factor and neighbour bonus, their production period, the city's
// garrison and battle map upkeep and liberation, raze loot, the mercenary
// trade, their records and their tuning commands.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "HousesFixture.h"
#include "ScriptErrors.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "maps/cBorderSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceCityParcel.h"
#include "resource/cServerResourceTownParcel.h"
#include "battle/cBattleMap.h"

namespace
{
using P = cServerResourceParcel;
using City = cServerResourceCityParcel;
using Town = cServerResourceTownParcel;
constexpr uint32_t kOccupied = cServerResourceParcelData::FLAG_OCCUPIED;
constexpr uint32_t kMerchant = cServerResourceParcelData::FLAG_MERCHANT;

// The process-wide settings of both kinds, put back as they were.
struct SavedSettings
{
    City::sLevel levels[P::kLevels];
    int32_t cityMoney[P::kLevels], cityBonus[P::kLevels], cityMercs[P::kLevels], townMoney[P::kLevels],
        townMercs[P::kLevels];
    float cityFrequency = City::s_fBaseMoneyProductionFrequency, townFrequency = Town::s_fBaseMoneyProductionFrequency;
    int32_t cityTicks = City::s_iBaseMoneyProductionTicks, townTicks = Town::s_iBaseMoneyProductionTicks;
    int32_t citySpawn = City::s_iBuildingSpawnChanceModifier, townSpawn = Town::s_iBuildingSpawnChanceModifier;
    SavedSettings()
    {
        std::memcpy(levels, City::s_Levels, sizeof levels);
        std::memcpy(cityMoney, City::s_MoneyProduction, sizeof cityMoney);
        std::memcpy(cityBonus, City::s_MoneyProductionBonus, sizeof cityBonus);
        std::memcpy(cityMercs, City::s_MaxUnhiredMercs, sizeof cityMercs);
        std::memcpy(townMoney, Town::s_MoneyProduction, sizeof townMoney);
        std::memcpy(townMercs, Town::s_MaxUnhiredMercs, sizeof townMercs);
    }
    ~SavedSettings()
    {
        std::memcpy(City::s_Levels, levels, sizeof levels);
        std::memcpy(City::s_MoneyProduction, cityMoney, sizeof cityMoney);
        std::memcpy(City::s_MoneyProductionBonus, cityBonus, sizeof cityBonus);
        std::memcpy(City::s_MaxUnhiredMercs, cityMercs, sizeof cityMercs);
        std::memcpy(Town::s_MoneyProduction, townMoney, sizeof townMoney);
        std::memcpy(Town::s_MaxUnhiredMercs, townMercs, sizeof townMercs);
        City::s_fBaseMoneyProductionFrequency = cityFrequency;
        Town::s_fBaseMoneyProductionFrequency = townFrequency;
        City::s_iBaseMoneyProductionTicks = cityTicks;
        Town::s_iBaseMoneyProductionTicks = townTicks;
        City::s_iBuildingSpawnChanceModifier = citySpawn;
        Town::s_iBuildingSpawnChanceModifier = townSpawn;
    }
};

// A city that counts the garrison calls of its tick.
class CountingCity : public City
{
public:
    using City::City;
    bool CreateGarrisonArmy() override
    {
        ++m_iCreates;
        return false;
    }
    void DoGarrisonRecruitment() override { ++m_iRecruitments; }
    int32_t m_iCreates = 0, m_iRecruitments = 0;
};

class TradingParcelsTest : public HousesVassalsTest
{
protected:
    void TearDown() override
    {
        for (int32_t id = 0; id < 101; ++id)  // not reset with the region tables
            if (cRegion* r = Regions().GetRegion(id))
                r->m_iDevelopment = 0;
        HousesVassalsTest::TearDown();
        if (m_bMapChanged)
        {
            ASSERT_TRUE(gGame.m_MapList.initialize());
        }
    }
    // A parcel of the kind held for the house by a vassal of its own (ID 100 + parcel ID).
    P& Held(int32_t id, int32_t kind, int32_t house)
    {
        P& p = AddParcel(id, kind);
        AddVassal(100 + id, P::VASSAL_BURGHER, house);
        p.GetParcelData().m_iVassalID = 100 + id;
        return p;
    }
    // The kingdom map's tiles: column x of row y holds rows[y][x]; the borders,
    // the region outlines and the region neighbours are built from them.
    void LayTiles(const std::vector<std::vector<int32_t>>& rows)
    {
        m_bMapChanged = true;
        cKingdomMap& map = *KingdomMap();
        const int32_t w = int32_t(rows[0].size()), h = int32_t(rows.size());
        ASSERT_TRUE(map.CreateTileMap(w, h));
        ASSERT_TRUE(map.CreateTileIdGrid(w, h, false));
        cBorderSystem& borders = map.GetBorderSystem();
        borders.ClearTileCounts();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                map.SetTileParcel(x, y, rows[size_t(y)][size_t(x)]);
                borders.RecordParcelTile(rows[size_t(y)][size_t(x)], x, y);
            }
        map.RebuildBorders();
        borders.BuildBordersIfNeeded();
        borders.BuildRegionNeighbours();
    }

    SavedSettings m_Settings;
    bool m_bMapChanged = false;
};

// The record of a city at a parcel save version: the common part, the dropped
// text of versions 3 and 4, the garrison fields (recruit tick and knight list
// from version 7 on), the fief member, the kept armies and the mercenaries.
struct CityRecord
{
    int32_t version = 7;
    int32_t textCount = 2;
    int32_t knightCount = -2;  // -2: the IDs' own count
    std::vector<int32_t> knights = {4, 8};
    int32_t keptArmies = 0;
    uint8_t presence = 1;

    std::vector<uint8_t> Bytes() const
    {
        City source(9);
        source.GetParcelData().m_iLevel = 2;
        cByteWriter out;
        if (version >= 4)
            source.GetParcelData().Save(out);
        else
            ADD_FAILURE() << "versions 4 to 7 only";
        if (version <= 5)
            out.WriteS32(0);  // the value versions 2 to 5 hold after the food store
        if (version == 3 || version == 4)
        {
            out.WriteS32(textCount);
            for (int32_t i = 0; i < textCount && i < 8; ++i)
                out.WriteU16(u'a');
        }
        out.WriteS32(2);   // garrison level
        out.WriteS32(-1);  // garrison army
        if (version >= 7)
        {
            out.WriteS32(9);  // recruit tick
            out.WriteS32(knightCount == -2 ? int32_t(knights.size()) : knightCount);
            for (int32_t id : knights)
                out.WriteS32(id);
        }
        out.WriteS32(6);   // fief counter
        out.WriteS32(-1);  // fief knight
        out.WriteS32(keptArmies);
        out.WriteU8(presence);
        if (presence == 1)
            out.WriteS32(0), out.WriteS32(0);
        return out.Take();
    }
};

// Reads a record at the version given, the version put back afterwards.
bool LoadAtVersion(P& parcel, const std::vector<uint8_t>& bytes, int32_t version, size_t* left = nullptr)
{
    const int32_t saved = g_iParcelSaveVersion;
    g_iParcelSaveVersion = version;
    cByteReader in(bytes.data(), bytes.size());
    const bool ok = parcel.Load(in);
    g_iParcelSaveVersion = saved;
    if (left)
        *left = in.Remaining();
    return ok;
}
}  // namespace

TEST(TradingParcels, TheKindsAnswerTheirOperations)
{
    const std::vector<int32_t> kBuildings = {55, 56, 57, 58, 59, 60, 61, 62, 75, 76, 77,
                                             63, 64, 78, 65, 66, 73, 72, 74, 79, 80};
    const struct
    {
        int32_t kind, hall;
        bool manor;
    } kCases[] = {{P::KIND_CITY, 15, true}, {P::KIND_TOWN, 10, false}};
    for (const auto& c : kCases)
    {
        auto p = P::CreateByKind(c.kind, 4);
        ASSERT_NE(p, nullptr);
        p->GetParcelData().m_iLevel = 3;
        EXPECT_EQ(p->GetKind(), c.kind);
        EXPECT_EQ(p->GetVassalType(), P::VASSAL_BURGHER);
        EXPECT_EQ(p->GetAssignableVassalType(), P::VASSAL_CLERGY);
        EXPECT_EQ(p->GetMainBuildingType(), c.hall + 3);
        EXPECT_EQ(p->GetAllowedBuildingTypes(), kBuildings);
        EXPECT_EQ(p->GetBuildingSpawnChanceModifier(), 3);
        EXPECT_EQ(p->IsManorLevel(), c.manor);
        EXPECT_EQ(p->IsEstate(), c.manor);
        EXPECT_NE(p->GetMercenaryData(), nullptr);
    }
    SavedSettings saved;
    City city(5);
    City::s_Levels[2].m_iFoodStorageCapacity = 320;
    city.GetParcelData().m_iLevel = 2;
    EXPECT_EQ(city.GetFoodStorageCapacity(), 320);
    EXPECT_NE(city.GetFief(), nullptr);
    // Without a battle map the layout is the empty entry's.
    EXPECT_EQ(city.GetBattleMap(), nullptr);
    EXPECT_EQ(city.GetCastleLayout(), cCastleLayoutList::EmptyEntry().m_pLayout.get());
}

TEST_F(TradingParcelsTest, TheTradeFactorFollowsTheRegionsTownsAndCities)
{
    const struct
    {
        int32_t towns, cities;
        float factor;
    } kCases[] = {{0, 0, 1.0f}, {0, 1, 1.0f}, {1, 1, 0.75f}, {2, 1, 0.5f}, {3, 1, 0.25f}, {4, 1, 0.25f}};
    P& city = AddParcel(2, P::KIND_CITY);
    EXPECT_EQ(city.GetRegionTradeFactor(), 1.0f) << "no region";
    cRegion& region = AddRegion(1, {2});
    for (const auto& c : kCases)
    {
        region.m_ParcelCounts[P::KIND_TOWN] = c.towns;
        region.m_ParcelCounts[P::KIND_CITY] = c.cities;
        EXPECT_EQ(city.GetRegionTradeFactor(), c.factor) << c.towns << " towns";
    }

    // One city and two towns of one region each pay half.
    cPlayer& house = AddHouse();
    Held(5, P::KIND_CITY, 0);
    Held(6, P::KIND_TOWN, 0);
    Held(7, P::KIND_TOWN, 0);
    cRegion& trading = AddRegion(3, {5, 6, 7});
    trading.m_iOwner = house.GetPlayerId();
    trading.UpdateParcelStatistics();
    City::s_MoneyProduction[0] = 100;
    Town::s_MoneyProduction[0] = 40;
    for (int32_t id : {5, 6, 7})
        EXPECT_EQ(Parcels().GetParcel(id)->GetRegionTradeFactor(), 0.5f) << id;
    EXPECT_EQ(Parcels().GetParcel(5)->GetMoneyProduction(), 50);
    EXPECT_EQ(Parcels().GetParcel(6)->GetMoneyProduction(), 20);
    EXPECT_EQ(house.GetTreasury(), 70);
}

// Who is paid what: an enemy on the parcel stops both kinds, an occupier of the
// region only the city; the development and a Merchant raise the income factor.
TEST_F(TradingParcelsTest, IncomeFollowsOccupationVassalAndIncomeFactor)
{
    const struct
    {
        int32_t kind;
        bool regionOccupied;
        uint32_t flags;
        bool vassal;
        int32_t development;
        int32_t income;
    } kCases[] = {
        {P::KIND_CITY, false, 0, true, 0, 100},         {P::KIND_CITY, true, 0, true, 0, 0},
        {P::KIND_CITY, false, kOccupied, true, 0, 0},   {P::KIND_CITY, false, 0, false, 0, 0},
        {P::KIND_CITY, false, kMerchant, true, 0, 110}, {P::KIND_CITY, false, kMerchant, true, 50, 160},
        {P::KIND_TOWN, true, 0, true, 0, 100},          {P::KIND_TOWN, false, kOccupied, true, 0, 0},
        {P::KIND_TOWN, false, 0, false, 0, 0},          {P::KIND_TOWN, false, kMerchant, true, 50, 150},
    };
    cPlayer& house = AddHouse();
    AddHouse();
    City::s_MoneyProduction[1] = Town::s_MoneyProduction[1] = 100;
    int32_t id = 10;
    for (const auto& c : kCases)
    {
        ++id;
        P& p = c.vassal ? Held(id, c.kind, 0) : AddParcel(id, c.kind);
        cRegion& region = AddRegion(id, {id});
        region.m_iOwner = house.GetPlayerId();
        region.m_iOccupier = c.regionOccupied ? 1 : -1;
        region.m_iDevelopment = c.development;
        if (c.kind == P::KIND_TOWN)  // a town's own Merchant mark does not count
            region.m_pEstateParcel = nullptr;
        p.GetParcelData().m_iLevel = 1;
        p.GetParcelData().m_uFlags = c.flags;
        const int32_t before = house.GetTreasury();
        EXPECT_EQ(p.GetMoneyProduction(), c.income) << id;
        EXPECT_EQ(house.GetTreasury() - before, c.income) << id;
    }
}

TEST_F(TradingParcelsTest, ATownsMerchantServesFromAnEstateOfNoManorHouseFamily)
{
    const struct
    {
        int32_t estateKind;
        int32_t income;
    } kCases[] = {{P::KIND_ESTATE, 110}, {P::KIND_MANOR, 100}, {P::KIND_CASTLE, 100}, {P::KIND_CITY, 100},
                  {P::KIND_CATHEDRAL, 100}};
    AddHouse();
    Town::s_MoneyProduction[0] = 100;
    int32_t id = 10;
    for (const auto& c : kCases)
    {
        AddParcel(++id, c.estateKind).GetParcelData().m_uFlags = kMerchant;
        P& town = Held(++id, P::KIND_TOWN, 0);
        AddRegion(id, {id - 1, id}).m_iOwner = 0;
        EXPECT_EQ(town.GetMoneyProduction(), c.income) << c.estateKind;
    }
}

// Three held towns and cities of the lord's neighbouring regions pay 3 x 10,
// up to the region's farm point total. Columns hold parcels; region 1 (parcels
// 1 and 7) borders regions 2 to 5; region 6 lies beyond region 5. A parcel
// takes 2 x 2 tiles.
TEST_F(TradingParcelsTest, TheNeighbourBonusIsPaidUpToTheFarmPointTotal)
{
    cPlayer& lord = AddHouse();
    AddHouse();
    City& city = static_cast<City&>(Held(1, P::KIND_CITY, 0));
    AddParcel(7, P::KIND_NORMAL);
    Held(2, P::KIND_TOWN, 0);  // counts
    Held(6, P::KIND_CITY, 0);  // counts
    Held(3, P::KIND_TOWN, 0);  // its region is occupied
    Held(4, P::KIND_TOWN, 1);  // another house's region
    Held(5, P::KIND_TOWN, 0).GetParcelData().m_uFlags = kOccupied;
    Held(8, P::KIND_TOWN, 0);  // counts
    Held(9, P::KIND_TOWN, 0);  // not a neighbour
    cRegion& home = AddRegion(1, {1, 7});
    AddRegion(2, {2, 6}).m_iOwner = 0;
    cRegion& occupied = AddRegion(3, {3});
    occupied.m_iOwner = 0;
    occupied.m_iOccupier = 1;
    AddRegion(4, {4}).m_iOwner = 1;
    AddRegion(5, {5, 8}).m_iOwner = 0;
    AddRegion(6, {9}).m_iOwner = 0;
    home.m_iOwner = lord.GetPlayerId();
    ASSERT_NO_FATAL_FAILURE(LayTiles({{2, 2, 1, 1, 3, 3, 4, 4, 7, 7, 5, 5, 9, 9},
                                      {2, 2, 1, 1, 3, 3, 4, 4, 7, 7, 5, 5, 9, 9},
                                      {6, 6, 1, 1, 3, 3, 4, 4, 7, 7, 8, 8, 9, 9},
                                      {6, 6, 1, 1, 3, 3, 4, 4, 7, 7, 8, 8, 9, 9}}));
    ASSERT_EQ(KingdomMap()->GetBorderSystem().GetRegionNeighbours(1).size(), 4u);

    City::s_MoneyProduction[0] = 0;
    City::s_MoneyProductionBonus[0] = 10;
    for (const auto& [total, paid] : {std::pair{30, 30}, {20, 20}, {45, 30}, {0, 0}})
    {
        home.m_iFarmTotal = total;
        const int32_t before = lord.GetTreasury();
        EXPECT_EQ(city.GetMoneyProduction(), 0) << "the bonus is not part of the result";
        EXPECT_EQ(lord.GetTreasury() - before, paid) << total;
    }
}

// A period of 15 ticks pays on the 16th tick; production stopped counts
// nothing; a period of 0 ticks pays every tick; a counter that runs over waits.
TEST_F(TradingParcelsTest, ProductionComesOnceAPeriod)
{
    cPlayer& house = AddHouse();
    City::s_MoneyProduction[0] = Town::s_MoneyProduction[0] = 7;
    City::s_fBaseMoneyProductionFrequency = Town::s_fBaseMoneyProductionFrequency = 1.0f;
    City::ConvertRealTimeVars();
    Town::ConvertRealTimeVars();
    ASSERT_EQ(City::s_iBaseMoneyProductionTicks, 15);
    ASSERT_EQ(Town::s_iBaseMoneyProductionTicks, 15);
    for (int32_t kind : {P::KIND_CITY, P::KIND_TOWN})
    {
        const int32_t id = kind == P::KIND_CITY ? 3 : 4;
        P& p = Held(id, kind, 0);
        AddRegion(id, {id}).m_iOwner = house.GetPlayerId();
        cServerResourceParcelData& d = p.GetParcelData();
        const int32_t start = house.GetTreasury();
        for (int i = 0; i < 15; ++i)
            p.Tick(1.0 / 15);
        EXPECT_EQ(house.GetTreasury(), start) << kind;
        EXPECT_EQ(d.m_iTickCounter, 15);
        p.Tick(1.0 / 15);
        EXPECT_EQ(house.GetTreasury(), start + 7) << kind;
        EXPECT_EQ(d.m_iCrownsProduced, 7);
        EXPECT_EQ(d.m_iTickCounter, 0);

        d.m_uFlags = cServerResourceParcelData::FLAG_NOT_PRODUCING;
        for (int i = 0; i < 20; ++i)
            p.Tick(1.0 / 15);
        EXPECT_EQ(d.m_iTickCounter, 0);
        d.m_uFlags = 0;
    }
    City::s_iBaseMoneyProductionTicks = Town::s_iBaseMoneyProductionTicks = 0;
    const int32_t start = house.GetTreasury();
    Parcels().GetParcel(3)->Tick(1.0 / 15);
    Parcels().GetParcel(4)->Tick(1.0 / 15);
    EXPECT_EQ(house.GetTreasury(), start + 14);

    for (int32_t id : {3, 4})
    {
        Parcels().GetParcel(id)->GetParcelData().m_iTickCounter = INT32_MAX;
        Parcels().GetParcel(id)->Tick(1.0 / 15);
        EXPECT_EQ(Parcels().GetParcel(id)->GetParcelData().m_iTickCounter, INT32_MIN);
    }
    EXPECT_EQ(house.GetTreasury(), start + 14);
}

// Each tick recruits; the battle map is looked up again while its level is
// unknown or above the city's, and while below it unless the city is
// occupied; a battle map level equal to the city's asks for the garrison.
TEST(TradingParcels, TheCityUpkeepsItsGarrisonByItsBattleMapLevel)
{
    const cBattleMap kept;
    const struct
    {
        int32_t battleMapLevel;
        bool occupied, keptMap;
        int32_t creates, levelAfter;
    } kCases[] = {
        {-1, false, false, 0, -1},  // the same battle map (none): nothing changes
        {-1, false, true, 1, 2},    // another battle map: kept with the level, garrison built
        {3, true, true, 1, 2},      {2, false, false, 1, 2}, {2, true, false, 0, 2},
        {1, false, true, 1, 2},     {1, true, true, 0, 1},
    };
    for (const auto& c : kCases)
    {
        CountingCity city(6);
        city.GetParcelData().m_iLevel = 2;
        city.GetParcelData().m_uFlags = c.occupied ? kOccupied : 0;
        city.m_iBattleMapLevel = c.battleMapLevel;
        city.m_pBattleMap = c.keptMap ? &kept : nullptr;
        EXPECT_TRUE(city.Tick(1.0 / 15));
        EXPECT_EQ(city.m_iRecruitments, 1);
        EXPECT_EQ(city.m_iCreates, c.creates) << c.battleMapLevel << c.occupied;
        EXPECT_EQ(city.m_iBattleMapLevel, c.levelAfter) << c.battleMapLevel << c.occupied;
    }
}

TEST_F(TradingParcelsTest, LiberationClearsTheOccupierAndBringsTheGarrisonBack)
{
    const struct
    {
        int32_t occupier;
        uint32_t flags;
        int32_t occupierAfter, creates;
    } kCases[] = {{1, 0, -1, 1}, {1, kOccupied, 1, 0}, {1, 0x40, 1, 0}, {-1, 0, -1, 0}};
    int32_t id = 10;
    for (const auto& c : kCases)
    {
        auto city = std::make_unique<CountingCity>(++id);
        cRegion& region = AddRegion(id, {});
        region.AddParcelObject(city.get());
        region.m_iOccupier = c.occupier;
        city->GetParcelData().m_uFlags = c.flags;
        city->CheckLiberation();
        EXPECT_EQ(region.m_iOccupier, c.occupierAfter) << c.flags;
        EXPECT_EQ(city->m_iCreates, c.creates) << c.flags;
        region.ClearParcelObjects();
    }
}

TEST_F(TradingParcelsTest, RazingTakesFoodAndCrowns)
{
    cPlayer& house = AddHouse();
    house.AddTreasury(1000);
    P& city = Held(2, P::KIND_CITY, 0);
    cRegion& region = AddRegion(1, {2});
    region.m_iOwner = house.GetPlayerId();
    house.AddRegionID(1);
    P& town = AddParcel(3, P::KIND_TOWN);
    const struct
    {
        P* parcel;
        int32_t level;
        float food;
        int32_t foodLoot, crowns;
    } kCases[] = {
        {&city, 2, 12.7f, 12, 500 + 900},
        {&town, 0, 9.0f, 0, 50},
        {&town, 4, 0.0f, 0, 1250},
    };
    for (const auto& c : kCases)
    {
        c.parcel->GetParcelData().m_iLevel = c.level;
        c.parcel->GetParcelData().m_fFoodStored = c.food;
        int32_t food = -1, crowns = -1;
        c.parcel->GetRazeLoot(food, crowns);
        EXPECT_EQ(food, c.foodLoot) << c.parcel->GetKind() << " level " << c.level;
        EXPECT_EQ(crowns, c.crowns) << c.parcel->GetKind() << " level " << c.level;
    }
    region.m_iOwner = -1;  // no owner: no share of the treasury
    int32_t food = 0, crowns = 0;
    city.GetRazeLoot(food, crowns);
    EXPECT_EQ(crowns, 900);
}

// Only a mercenary offered here, with an owner who can pay; the city refuses
// while it is fought over, the town does not. A hire pays, moves him to the
// hired list and marks him hired.
TEST_F(TradingParcelsTest, MercenariesAreHiredWhereTheyAreOfferedAndPaidFor)
{
    cPlayer& house = AddHouse();
    cVassal& captain = AddVassal(60, VASSAL_MERCENARY_CAPTAIN, 0);
    for (int32_t kind : {P::KIND_CITY, P::KIND_TOWN})
    {
        const int32_t id = kind == P::KIND_CITY ? 2 : 3;
        P& p = AddParcel(id, kind);
        AddRegion(id, {id}).m_iOwner = house.GetPlayerId();
        house.SpendTreasury(house.GetTreasury());
        house.AddTreasury(100);
        cMercenary dear, cheap, elsewhere, leaderless;
        for (cMercenary* m : {&dear, &cheap, &elsewhere, &leaderless})
        {
            m->m_pVassal = m == &leaderless ? nullptr : &captain;
            m->m_iParcelID = m == &elsewhere ? 99 : id;
            m->m_iPrice = m == &dear ? 150 : m == &cheap ? 80 : 10;
        }
        cServerResourceParcelMercenaryData& offered = *p.GetMercenaryData();
        offered.AddMercenary(&dear, false);
        offered.AddMercenary(&cheap, false);
        offered.AddMercenary(&leaderless, false);
        EXPECT_FALSE(p.CanHireMercenary(&dear)) << "too dear";
        EXPECT_TRUE(p.CanHireMercenary(&cheap));
        EXPECT_FALSE(p.CanHireMercenary(&elsewhere)) << "not offered here";
        EXPECT_FALSE(p.CanHireMercenary(nullptr));
        EXPECT_TRUE(p.CanHireAnyMercenary());
        p.GetParcelData().m_uFlags = cServerResourceParcelData::FLAG_COMBAT;
        EXPECT_EQ(p.CanHireMercenary(&cheap), kind == P::KIND_TOWN);
        EXPECT_EQ(p.CanHireAnyMercenary(), kind == P::KIND_TOWN);
        p.GetParcelData().m_uFlags = 0;

        p.HireMercenary(&leaderless);  // no vassal record: not hired
        EXPECT_EQ(house.GetTreasury(), 100);
        p.HireFirstAffordableMercenary();
        EXPECT_EQ(house.GetTreasury(), 20) << kind;
        EXPECT_EQ(cheap.m_iHiredBy, house.GetPlayerId());
        EXPECT_TRUE(offered.FindMercenary(&cheap, true));
        EXPECT_FALSE(offered.FindMercenary(&cheap, false));
        EXPECT_TRUE(offered.FindMercenary(&dear, false));
        p.HireFirstAffordableMercenary();  // the leaderless one passes the test but is not hired
        EXPECT_EQ(house.GetTreasury(), 20);
        Regions().GetRegion(id)->m_iOwner = -1;
        house.AddTreasury(500);
        EXPECT_FALSE(p.CanHireMercenary(&dear)) << "no owner";
        offered.RemoveMercenary(&dear, false);
        offered.RemoveMercenary(&leaderless, false);
    }
}

TEST_F(TradingParcelsTest, TheMercenaryCapacityFollowsTheLevel)
{
    City::s_MaxUnhiredMercs[2] = 3;
    Town::s_MaxUnhiredMercs[2] = -4;
    P& city = AddParcel(2, P::KIND_CITY);
    P& town = AddParcel(3, P::KIND_TOWN);
    city.GetParcelData().m_iLevel = town.GetParcelData().m_iLevel = 2;
    EXPECT_EQ(city.GetMercenaryCapacity(), 3);
    EXPECT_EQ(town.GetMercenaryCapacity(), 0) << "never below 0";
}

// The garrison knight list survives only a record of version 7; versions 3
// and 4 drop a text. Saving what was read gives the same bytes.
TEST(TradingParcels, TheCityRecordKeepsItsFieldsByVersion)
{
    const struct
    {
        int32_t version;
        std::vector<int32_t> knights;
        int32_t recruitTick;
    } kCases[] = {{7, {4, 8}, 9}, {6, {}, 0}, {4, {}, 0}};
    for (const auto& c : kCases)
    {
        CityRecord record;
        record.version = c.version;
        City city;
        size_t left = 1;
        ASSERT_TRUE(LoadAtVersion(city, record.Bytes(), c.version, &left)) << c.version;
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(city.GetId(), 9);
        EXPECT_EQ(city.GetParcelData().m_iLevel, 2);
        EXPECT_EQ(city.m_GarrisonKnightIDs, c.knights) << c.version;
        EXPECT_EQ(city.m_iGarrisonRecruitTick, c.recruitTick);
        EXPECT_EQ(city.m_iGarrisonLevel, 2);
        EXPECT_EQ(city.m_iGarrisonArmyID, -1);
        EXPECT_EQ(city.m_Fief.m_iValue, 6);
        EXPECT_EQ(city.m_iBattleMapLevel, -1);
        EXPECT_NE(city.GetMercenaryData(), nullptr);
    }
    const std::vector<uint8_t> bytes = CityRecord{}.Bytes();
    City city;
    ASSERT_TRUE(LoadAtVersion(city, bytes, 7));
    cByteWriter again;
    city.Save(again);
    EXPECT_EQ(again.Take(), bytes);

    // Without mercenaries the record reads back without them.
    CityRecord none;
    none.presence = 0;
    ASSERT_TRUE(LoadAtVersion(city, none.Bytes(), 7));
    EXPECT_EQ(city.GetMercenaryData(), nullptr);
}

TEST(TradingParcels, ABadCountInACityRecordFailsTheLoad)
{
    CityRecord negative, huge, beyond, presence, text, kept;
    negative.knightCount = -1;
    huge.knightCount = City::kMaxLoadedKnights + 1;
    beyond.knightCount = 100;  // two IDs follow
    presence.presence = 2;
    text.version = 4;
    text.textCount = 1000;
    kept.keptArmies = -1;
    for (const CityRecord* r : {&negative, &huge, &beyond, &presence, &text, &kept})
    {
        City city;
        EXPECT_FALSE(LoadAtVersion(city, r->Bytes(), r->version)) << r->knightCount << " " << int(r->presence);
    }
}

// A town's record: the mercenary lists behind a presence byte. A town read
// without them offers nobody.
TEST_F(TradingParcelsTest, ATownRecordKeepsItsMercenaries)
{
    for (bool offers : {true, false})
    {
        Town town(8);
        town.GetParcelData().m_iLevel = 3;
        if (!offers)
            town.DestroyMercenaryData();
        cByteWriter out;
        town.Save(out);
        const std::vector<uint8_t> bytes = out.Take();
        Town read;
        size_t left = 1;
        ASSERT_TRUE(LoadAtVersion(read, bytes, 7, &left));
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(read.GetId(), 8);
        EXPECT_EQ(read.GetParcelData().m_iLevel, 3);
        EXPECT_EQ(read.GetMercenaryData() != nullptr, offers);
        cByteWriter again;
        read.Save(again);
        EXPECT_EQ(again.Take(), bytes);
        cMercenary m;
        EXPECT_FALSE(read.CanHireAnyMercenary());
        EXPECT_FALSE(read.CanHireMercenary(&m));
    }
}

TEST_F(TradingParcelsTest, AReplacingCityTakesOverTheFiefMember)
{
    P& castle = AddParcel(3, P::KIND_CASTLE);
    castle.GetFief()->m_iValue = 6;
    const auto fromCastle = P::CreateReplacement(castle, P::KIND_CITY);
    EXPECT_EQ(fromCastle->GetFief()->m_iValue, 6);
    EXPECT_EQ(fromCastle->GetFief()->m_pParcel, fromCastle.get());
    const auto fromTown = P::CreateReplacement(AddParcel(4, P::KIND_TOWN), P::KIND_CITY);
    EXPECT_EQ(fromTown->GetFief()->m_iValue, 0);
    // The garrison is built for its level; no garrison is defined, so no army is raised.
    EXPECT_EQ(static_cast<City&>(*fromTown).m_iGarrisonLevel, fromTown->GetParcelData().m_iLevel);
    EXPECT_EQ(fromTown->GetGarrisonArmy(), nullptr);
}

// Level commands store nothing for a level outside 0..4 or after a bad
// operand; tables by level take their values in level order; the conversions
// turn seconds into ticks.
TEST_F(TradingParcelsTest, TheTuningCommandsSetTheKinds)
{
    ScriptErrors errors;
    ASSERT_NO_FATAL_FAILURE(errors.Attach());
    struct Detach
    {
        ScriptErrors& e;
        ~Detach() { e.Detach(); }
    } detach{errors};
    const struct
    {
        const char16_t* text;
        std::vector<std::string> errors;
        int32_t occupancy1, food1;
    } kLevelCases[] = {
        {u"1 250 SetCityOccupancy", {}, 250, 0},
        {u"1 40 SetCityFoodStorage", {}, 250, 40},
        {u"5 99 SetCityFoodStorage", {"Invalid Operand"}, 250, 40},
        {u"-1 99 SetCityOccupancy", {"Invalid Operand"}, 250, 40},
        {u"\"x\" 99 SetCityOccupancy", {"Invalid Operand Type"}, 250, 40},
        {u"1 \"x\" SetCityFoodStorage", {"Invalid Operand Type"}, 250, 40},
        {u"99 SetCityFoodStorage", {"Operand Stack Underflow", "Invalid Operand Type"}, 250, 40},
        {u"1.9 7 SetCityFoodStorage", {}, 250, 7},
    };
    for (const auto& c : kLevelCases)
    {
        ASSERT_NO_FATAL_FAILURE(errors.Run(c.text));
        errors.Expect(c.errors);
        EXPECT_EQ(City::s_Levels[1].m_iOccupancy, c.occupancy1) << U16ToUtf8(c.text);
        EXPECT_EQ(City::s_Levels[1].m_iFoodStorageCapacity, c.food1) << U16ToUtf8(c.text);
    }
    errors.Run(u"1 2 3 4 5 SetCityMoneyProduction 6 7 8 9 10 SetCityMoneyProductionBonus "
                                 u"11 12 13 14 15 CitySetMaxUnhiredMercs 16 17 18 19 20 SetTownMoneyProduction "
                                 u"21 22 23 24 25 TownSetMaxUnhiredMercs 4 SetCityPercentChanceSpawningBuildingModifier "
                                 u"5 SetTownPercentChanceSpawningBuildingModifier "
                                 u"2.5 SetCityBaseMoneyProductionFrequency 2 SetTownBaseMoneyProductionFrequency "
                                 u"CitySetRealTimeVars2TickTime TownSetRealTimeVars2TickTime");
    errors.Expect({});
    const struct
    {
        const int32_t* table;
        int32_t first;
    } kTables[] = {{City::s_MoneyProduction, 1}, {City::s_MoneyProductionBonus, 6}, {City::s_MaxUnhiredMercs, 11},
                   {Town::s_MoneyProduction, 16}, {Town::s_MaxUnhiredMercs, 21}};
    for (const auto& t : kTables)
        for (int32_t i = 0; i < P::kLevels; ++i)
            EXPECT_EQ(t.table[i], t.first + i);
    EXPECT_EQ(City::s_iBuildingSpawnChanceModifier, 4);
    EXPECT_EQ(Town::s_iBuildingSpawnChanceModifier, 5);
    EXPECT_EQ(City::s_iBaseMoneyProductionTicks, 38);  // 37.5 ticks, rounded up
    EXPECT_EQ(Town::s_iBaseMoneyProductionTicks, 30);
}

TEST_F(TradingParcelsTest, TheShippedTuningScriptSetsCitiesAndTowns)
{
    GSInterpreter* p = gGame.GetInterpreter() ? gGame.GetInterpreter() : gGame.CreateInterpreter();
    ASSERT_NE(p, nullptr);
    p->TakeErrorCode();
    std::ifstream file(std::string(GAME_SOURCE_DIR) + "/Data/cities.gs");
    ASSERT_TRUE(file);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(p->ExecuteString(Utf8ToU16(text).c_str()));
    EXPECT_EQ(p->TakeErrorCode(), 0);
    EXPECT_EQ(p->OperandCount(), 0);
    EXPECT_GT(City::s_Levels[4].m_iFoodStorageCapacity, 0);
    EXPECT_GT(City::s_MoneyProduction[0], 0);
    EXPECT_GT(Town::s_MaxUnhiredMercs[4], 0);
    EXPECT_EQ(City::s_iBaseMoneyProductionTicks, int32_t(City::s_fBaseMoneyProductionFrequency * 15));
    EXPECT_EQ(Town::s_iBaseMoneyProductionTicks, int32_t(Town::s_fBaseMoneyProductionFrequency * 15));
    EXPECT_GT(Town::s_iBaseMoneyProductionTicks, 0);
}

// The parcel table's chunk holds cities and towns with their own records and
// writes them again byte for byte.
TEST_F(TradingParcelsTest, TheParcelTableChunkKeepsCitiesAndTowns)
{
    City& city = static_cast<City&>(AddParcel(5, P::KIND_CITY));
    city.m_GarrisonKnightIDs = {3, 11};
    city.m_iGarrisonLevel = 1;
    city.m_Fief.m_iValue = 4;
    AddParcel(6, P::KIND_TOWN).GetParcelData().m_iLevel = 2;
    static_cast<Town&>(*Parcels().GetParcel(6)).DestroyMercenaryData();
    cByteWriter out;
    Parcels().Save(out);
    const std::vector<uint8_t> bytes = out.Take();
    cServerParcelTable table;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(table.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    const auto* read = dynamic_cast<const City*>(table.GetParcel(5));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_GarrisonKnightIDs, (std::vector<int32_t>{3, 11}));
    ASSERT_NE(table.GetParcel(6), nullptr);
    EXPECT_EQ(table.GetParcel(6)->GetMercenaryData(), nullptr);
    cByteWriter again;
    table.Save(again);
    EXPECT_EQ(again.Take(), bytes);
}

// A hired mercenary's knight serves the owner with an army on the parcel's
// tile, which joins the house's army already standing there.
TEST_F(TradingParcelsTest, AHiredMercenarysKnightJoinsTheHousesArmyOnTheParcel)
{
    cPlayer& house = AddHouse();
    house.AddTreasury(100);
    P& city = AddParcel(2, P::KIND_CITY);
    AddRegion(1, {2}).m_iOwner = house.GetPlayerId();
    ASSERT_NO_FATAL_FAILURE(LayTiles({{2, 2}, {2, 2}}));
    cVassal* captains[2] = {&AddVassal(60, VASSAL_MERCENARY_CAPTAIN, -1), &AddVassal(61, VASSAL_MERCENARY_CAPTAIN, -1)};
    cMercenary hired[2];
    cKnight* knights[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        captains[i]->CreateKnight();
        knights[i] = GetKnightList().FindKnight(captains[i]->m_iKnightID);
        ASSERT_NE(knights[i], nullptr);
        hired[i].m_pVassal = captains[i];
        hired[i].m_iParcelID = 2;
        hired[i].m_iPrice = 30;
        city.GetMercenaryData()->AddMercenary(&hired[i], false);
        city.HireMercenary(&hired[i]);
        EXPECT_EQ(knights[i]->GetData().GetPlayerID(), house.GetPlayerId());
        ASSERT_NE(knights[i]->GetData().GetArmy(), nullptr);
    }
    EXPECT_EQ(house.GetTreasury(), 40);
    EXPECT_EQ(knights[1]->GetData().GetArmy(), knights[0]->GetData().GetArmy()) << "merged on the tile";
    EXPECT_EQ(knights[0]->GetData().GetArmy()->GetKnightCount(), 2);
    GetServerGame().GetResourceLevel().m_Armies.Clear();
    for (cKnight* k : knights)
        GetKnightList().DeleteKnight(k);
}

// The fief member writes its knight's ID and finds him again after the load.
TEST(TradingParcels, TheCitysFiefKnightComesBackAfterTheLoad)
{
    cKnight* knight = GetKnightList().CreateKnight(0, -1);
    ASSERT_NE(knight, nullptr);
    City city(9);
    city.m_Fief.SetKnight(knight);
    cByteWriter out;
    city.Save(out);
    City read;
    ASSERT_TRUE(LoadAtVersion(read, out.Take(), 7));
    EXPECT_EQ(read.m_Fief.m_iKnightID, knight->GetID());
    read.PostLoad();
    EXPECT_EQ(read.GetFiefKnight(), knight);
    EXPECT_EQ(read.m_Fief.m_pParcel, &read);
    GetKnightList().DeleteKnight(knight);
}

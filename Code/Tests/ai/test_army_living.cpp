// Armies living off the land on a small open kingdom map whose tiles all
// belong to one parcel: the passes of a Pillaging order (tiles, loot, morale
// and own supply of a pass, the fractions carried over, the cadence, the march
// toward distant fields), razing, foraging and the tuning commands of loot.
#include "ai/cServerResourceArmyAI.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "PathFixture.h"
#include "ServerReset.h"
#include "ai/cFindMove.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "interface/PhraseKeywords.h"
#include "interface/cUIMessageEvent.h"
#include "net/cMessageSystem.h"
#include "resource/cArmyTuning.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceParcelKinds.h"
#include "resource/cServerResourceSystems.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kParcel = 3;  // every tile of the map
constexpr int32_t kRaider = 0, kOwner = 1;

// The cultivated tiles of one parcel as a list: the nearest is the first at
// the smallest square distance within rings - 1; a pillage takes the first
// tiles of the list.
class FakeFields : public cParcelCultivation
{
public:
    // The coordinates are the centre of the search on entry and the tile found on return. When
    // nothing is in reach they keep their values and the result is false.
    bool FindNearestCultivatedTile(int32_t& x, int32_t& y, int32_t rings) const override
    {
        // The smallest reach is 1, so 0 or 1 rings still look at the neighbouring tiles. With 6
        // rings the reach is 5.
        const int32_t reach = std::max(rings - 1, 1);
        const std::pair<int32_t, int32_t>* best = nullptr;
        int32_t bestDistance = INT32_MAX;
        // The distance is the larger of the two offsets, so (9, 9) is 4 from (5, 5). The strict
        // comparison keeps the earlier tile when two are equally near.
        for (const auto& t : m_Tiles)
            if (const int32_t d = std::max(std::abs(t.first - x), std::abs(t.second - y));
                d <= reach && d < bestDistance)
                best = &t, bestDistance = d;
        if (!best)
            return false;
        x = best->first, y = best->second;
        return true;
    }
    // The tile and the radius are only recorded. What is taken depends on the amount and the
    // length of the list: 4 asked from 10 tiles gives 4, and 4 asked from 3 gives 3.
    int32_t Pillage(int32_t x, int32_t y, int32_t amount, int32_t radius) override
    {
        m_Pillages.push_back({x, y, amount, radius});
        const int32_t n = std::min(amount, int32_t(m_Tiles.size()));
        m_Tiles.erase(m_Tiles.begin(), m_Tiles.begin() + n);
        return n;
    }
    std::vector<std::pair<int32_t, int32_t>> m_Tiles;
    std::vector<std::array<int32_t, 4>> m_Pillages;
};

class FakeCultivation : public cCultivationSystem
{
public:
    cParcelCultivation* GetParcelCultivation(int32_t parcel) const override
    {
        // Without the fields flag even the one parcel has no cultivation record, which tests use
        // to see an order end for lack of one.
        return m_bHasFields && parcel == kParcel ? &m_Fields : nullptr;
    }
    cParcelKindEntry* FindParcelEntry(int32_t parcel) override
    {
        // The entry is found by its own parcel id, so a test that needs it sets that id first.
        return parcel == m_Entry.m_iParcelID ? &m_Entry : nullptr;
    }
    int32_t Forage(int32_t parcel, int32_t x, int32_t y, int32_t amount) override
    {
        // The full amount is granted, as if the land could always give it, so the recorded amounts
        // are exactly what the army asked for.
        m_Forages.push_back({parcel, x, y, amount});
        return amount;
    }
    bool m_bHasFields = true;
    // Mutable because the lookup is const but hands out a pointer through which the fields are
    // changed.
    mutable FakeFields m_Fields;
    cParcelKindEntry m_Entry;
    std::vector<std::array<int32_t, 4>> m_Forages;
};

// The single-player message system keeping the event lines and the unlinked parcels.
class EventKeeper : public cMessageSystemSinglePlayer
{
public:
    // The event is copied and goes no further, so its keyword values can be applied later by the
    // test.
    void GameServerMessageEvent(const cUIMessageEvent& event) override { m_Events.push_back(event); }
    void GameServerMessageUnlinkVassalFromParcel(int32_t parcel, int32_t) override { m_Unlinked.push_back(parcel); }
    std::vector<cUIMessageEvent> m_Events;
    std::vector<int32_t> m_Unlinked;
};

// Builds the map and puts the fakes in place of the global systems. Each global changed here is
// saved first and put back in TearDown, because other tests in the same program share them.
class LivingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetServerGame();
        auto map = std::make_unique<cKingdomMap>();
        ASSERT_NO_FATAL_FAILURE(path_test::PathMap::BuildGrids(*map, 24, 24, 1));
        ASSERT_TRUE(map->CreateTileIdGrid(24, 24, false));
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 24; ++x)
                map->SetTileParcel(x, y, kParcel);
        // The plain pointer is taken before the map is moved into the map list, which owns it from
        // then on.
        m_pMap = map.get();
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        m_Finder.Init();
        m_Finder.UseMaps(m_pMap, nullptr);
        m_SavedTuning = g_ArmyTuning;
        g_ArmyTuning = cArmyTuning();
        g_SupplyStageModifiers.Clear();
        m_pSavedCultivation = std::exchange(g_pCultivationSystem, &m_Fields);
        // No rating system is the starting state, so loot has no chivalry bonus unless a case
        // installs one.
        m_pSavedRatings = std::exchange(g_pRatingSystem, nullptr);
        auto keeper = std::make_unique<EventKeeper>();
        // As with the map, the pointer is kept before ownership passes to the game.
        m_pKeeper = keeper.get();
        m_pSavedMessages = std::move(gGame.m_pMessageSystem);
        gGame.m_pMessageSystem = std::move(keeper);
        gGame.m_PlayerList.Clear();
        gGame.m_PlayerList.Add();
        gGame.m_PlayerList.Add();
        GetPoliticalRelationships().Reset();
        m_SavedManorCapacity = cServerResourceManorHouse::s_FoodStorageCapacity[0];
        // A large store, so that the loot of a case isn't cut off by the manor's capacity. The
        // capacity is static and would otherwise stay changed for later tests.
        cServerResourceManorHouse::s_FoodStorageCapacity[0] = 1000;
    }
    void TearDown() override
    {
        ResetServerGame();
        GetKnightList().DeleteAll();
        gGame.m_PlayerList.Clear();
        // Putting the old message system back destroys the keeper, and m_pKeeper can't be used
        // after this.
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        // The fake cultivation system is a member of the fixture, so the global must stop pointing
        // to it before the fixture is destroyed.
        g_pCultivationSystem = m_pSavedCultivation;
        g_pRatingSystem = m_pSavedRatings;
        g_ArmyTuning = m_SavedTuning;
        g_SupplyStageModifiers.Clear();
        cServerResourceManorHouse::s_FoodStorageCapacity[0] = m_SavedManorCapacity;
        m_Finder.Shutdown();
        gGame.GetMapList().SetMap(KINGDOM, nullptr);
        GetPoliticalRelationships().Reset();
    }

    cServerArmyList& Armies() { return GetServerGame().GetResourceLevel().m_Armies; }
    cServerParcelTable& Parcels() { return GetServerGame().GetResourceLevel().m_Parcels; }
    static cPlayer& House(int32_t id) { return *gGame.GetPlayer(id); }

    // An army of the house on the tile with knights of so many men each.
    cServerResourceArmy& AddArmy(int32_t owner, int32_t x, int32_t y, int32_t knights, int32_t men = 10)
    {
        float at[3];
        m_pMap->GetTileWorldPosition(x, y, at);
        cServerResourceArmy* army = Armies().CreateArmy(-1, at);
        cServerResourceArmyData& d = army->GetArmyData();
        d.m_iOwnerPlayerId = owner;
        d.PlaceAt(at);
        d.ResetMoveTarget();
        for (int32_t i = 0; i < knights; ++i)
        {
            cKnight* k = GetKnightList().CreateKnight(0, -1);
            cKnightData& kd = k->GetData();
            // The knight's own companies are removed and a single one is added, so the army has
            // exactly knights x men soldiers. The supply and foraging sums depend on that number.
            kd.DeleteCompanies();
            cKnightCompany* c = kd.AddCompany();
            c->m_iFullMen = c->m_iCurrentMen = men;
            kd.m_iPlayer = int8_t(owner);
            d.AddKnight(k);
            // The link is set on both sides: the army lists the knight, and the knight knows its
            // army.
            kd.SetArmy(&d);
            kd.m_fMorale = 50.0f;
        }
        // The army is entered in the list last, when its owner, place and knights are already set.
        Armies().mAddArmy2List(army);
        return *army;
    }
    cServerResourceParcel& AddParcel(int32_t kind, int32_t id, int32_t owner)
    {
        // All parcels are created at the origin. The tiles name their parcel by number in the
        // map's grid, so the place doesn't matter here.
        const float at[3] = {0, 0, 0};
        cServerResourceParcel& p = *Parcels().CreateParcel(kind, id, at);
        p.m_iOwner = owner;
        return p;
    }
    static cServerArmyOrderPillaging& OrderPillaging(cServerResourceArmy& army)
    {
        auto* order = new cServerArmyOrderPillaging;
        order->m_iParcelID = kParcel;
        army.GetArmyData().AddOrder(order);
        return *order;
    }
    // The order's next call is a pass.
    static void Pass(cServerResourceArmy& army, cServerArmyOrderPillaging& order)
    {
        // A pass is due when the counter stands at 75, so setting it saves the calls that would
        // only wait.
        order.m_iTickCounter = 75;
        army.GetArmyAI()->DoOrder();
    }
    void FieldsAround(int32_t x, int32_t y, int32_t n)
    {
        // The same tile is entered n times. The fake only counts its entries, and each of them
        // lies at the same distance from the army.
        m_Fields.m_Fields.m_Tiles.assign(size_t(n), {x, y});
    }
    int32_t TileIndex(int32_t x, int32_t y) const { return m_pMap->GetTileIndex(x, y); }

    cKingdomMap* m_pMap = nullptr;
    cFindMove m_Finder;
    FakeCultivation m_Fields;
    EventKeeper* m_pKeeper = nullptr;

private:
    cArmyTuning m_SavedTuning;
    cCultivationSystem* m_pSavedCultivation = nullptr;
    cRatingSystem* m_pSavedRatings = nullptr;
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
    int32_t m_SavedManorCapacity = 0;
};
}  // namespace

TEST_F(LivingTest, APassTakesATileForEachKnightAndLootsByTheLandUsage)
{
    struct Case
    {
        const char* what;
        int32_t knights, kind, fields;
        uint32_t flags;
        int32_t chivalry;  // -1: no rating system
        int32_t stage;
        int32_t taken, crowns, food;
    };
    // Crowns are tiles x crowns a tile x the bonuses, cut to a whole number. Three town tiles give
    // 3 x 2.5 = 7.5, so 7. Chivalry level 2 gives 10 x 1.21 = 12.1, so 12, and level 0 gives 10.7,
    // so 10. Twenty farm tiles give 20 x 0.1 = 2 food, while four castle tiles give only 0.2 and
    // nothing is stored yet.
    const Case cases[] = {
        {"4 knights, a town: 2.5 crowns a tile", 4, cServerResourceParcel::KIND_TOWN, 10, 0, -1, 1, 4, 10, 0},
        {"fewer fields than knights", 4, cServerResourceParcel::KIND_TOWN, 3, 0, -1, 1, 3, 7, 0},
        {"no knight still takes one", 0, cServerResourceParcel::KIND_CHURCH, 10, 0, -1, 1, 1, 2, 0},
        {"farm land: food, no crowns", 20, cServerResourceParcel::KIND_FARM, 30, 0, -1, 1, 20, 0, 2},
        {"military land", 4, cServerResourceParcel::KIND_CASTLE, 10, 0, -1, 1, 4, 5, 0},
        {"chivalry level 2 adds 0.21", 4, cServerResourceParcel::KIND_TOWN, 10, 0, 2, 1, 4, 12, 0},
        {"level 0 still adds 0.07", 4, cServerResourceParcel::KIND_TOWN, 10, 0, 0, 1, 4, 10, 0},
        {"supply stage 7 doubles", 4, cServerResourceParcel::KIND_TOWN, 10, 0, -1, 7, 4, 20, 0},
        {"supply stage 4: 1.2", 4, cServerResourceParcel::KIND_TOWN, 10, 0, -1, 4, 4, 12, 0},
        {"a garrison takes no loot", 4, cServerResourceParcel::KIND_TOWN, 10, 0x10, -1, 1, 4, 0, 0},
        {"plain land gives nothing", 4, cServerResourceParcel::KIND_NORMAL, 10, 0, -1, 1, 4, 0, 0},
    };
    // The stage is the index, counted from 0: stage 1 multiplies by 1.0, stage 4 by 1.2 and stage
    // 7 by 2.0.
    for (float f : {1.0f, 1.0f, 1.0f, 1.0f, 1.2f, 1.5f, 1.5f, 2.0f})
        g_SupplyStageModifiers.Add(f);
    cServerResourceParcel& manor = AddParcel(cServerResourceParcel::KIND_MANOR, 7, kRaider);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cRatingSystem ratings;
        if (c.chivalry >= 0)
        {
            ratings.GetHouseRatings(kRaider)->SetRatingLevel(RATING_CHIVALRY, c.chivalry, false);
            g_pRatingSystem = &ratings;
        }
        m_Fields.m_Fields.m_iKind = c.kind;
        FieldsAround(10, 10, c.fields);
        // The manor serves all cases, so its store is emptied each time and afterwards holds only
        // this pass's food.
        manor.GetParcelData().m_fFoodStored = 0.0f;
        // The treasury keeps growing from case to case, so the crowns are checked as a difference.
        const int32_t treasury = House(kRaider).GetTreasury();
        cServerResourceArmy& army = AddArmy(kRaider, 10, 10, c.knights);
        cServerResourceArmyData& d = army.GetArmyData();
        d.m_uFlags |= c.flags;
        d.m_iSupplyStage = c.stage;
        d.m_iValueA = 7;  // the manor supplies the army
        std::vector<float> morale;
        // The morale is noted before the pass because each knight gains 0.1 for every tile taken
        // by the whole army: four tiles raise 50 to 50.4.
        for (int32_t i = 0; i < d.GetKnightCount(); ++i)
            morale.push_back(d.GetKnight(i)->GetData().m_fMorale);
        cServerArmyOrderPillaging& order = OrderPillaging(army);
        Pass(army, order);

        ASSERT_EQ(1, d.GetOrderCount());
        EXPECT_EQ(c.taken, order.m_iTotalPillaged);
        EXPECT_EQ(2, order.m_iTickCounter) << "restarts at 1, then counts the call";
        EXPECT_EQ(c.crowns, House(kRaider).GetTreasury() - treasury);
        // Only whole units reach the manor, and the fraction stays behind with the order.
        EXPECT_EQ(float(c.food), manor.GetParcelData().m_fFoodStored);
        for (int32_t i = 0; i < d.GetKnightCount(); ++i)
            EXPECT_FLOAT_EQ(morale[size_t(i)] + 0.1f * float(c.taken), d.GetKnight(i)->GetData().m_fMorale) << i;
        // Fed by the land for 25 / men x tiles x 6 seconds, at most 300.
        const int32_t men = 10 * c.knights;
        // Four knights with 40 men on 4 tiles are fed for 25 / 40 x 4 x 6 = 15 seconds. An army
        // without men gets the full 300, which also avoids dividing by zero.
        const double seconds = men ? std::min(300.0, 25.0 / men * c.taken * 6.0) : 300.0;
        EXPECT_EQ(SecondsToTicks(seconds, gGame.m_Clock.m_dSecondsPerTick), d.m_iOwnSupply);
        ASSERT_FALSE(m_Fields.m_Fields.m_Pillages.empty());
        // The army asks for one tile per knight, and for one if it has none, even where fewer
        // fields are left. The last number is the default pillaging radius.
        EXPECT_EQ((std::array<int32_t, 4>{10, 10, std::max(c.knights, 1), 5}), m_Fields.m_Fields.m_Pillages.back());
        // The ratings belong to this turn of the loop only, and the next case may expect no rating
        // system at all.
        g_pRatingSystem = nullptr;
        Armies().DestroyAndRemoveArmy(&army);
    }
}

TEST_F(LivingTest, PassesComeEveryFiveSecondsAndCarryTheirFractions)
{
    // A factor giving 0.4 crowns and 0.5 food a pass.
    g_ArmyTuning.m_LootCrownsPerTile[cParcelCultivation::CATEGORY_FARM] = 0.4f;
    g_ArmyTuning.m_LootFoodPerTile[cParcelCultivation::CATEGORY_FARM] = 0.5f;
    m_Fields.m_Fields.m_iKind = cServerResourceParcel::KIND_FARM;
    FieldsAround(10, 10, 100);
    // The pillaged parcel needs an owner to be told and a region for the message to name.
    AddParcel(cServerResourceParcel::KIND_TOWN, kParcel, kOwner).m_iRegionId = 4;
    cServerResourceParcel& manor = AddParcel(cServerResourceParcel::KIND_MANOR, 7, kRaider);
    cServerResourceArmy& army = AddArmy(kRaider, 10, 10, 1);
    army.GetArmyData().m_iValueA = 7;
    OrderPillaging(army);

    std::vector<int32_t> passCalls, treasury, food;
    // 300 calls cover four passes. A fifth would come only at call 372.
    for (int32_t call = 1; call <= 300; ++call)
    {
        // A pass is recognised by a new entry in the fake's record, so the timing is measured from
        // outside and not read from the order's counter.
        const size_t before = m_Fields.m_Fields.m_Pillages.size();
        army.GetArmyAI()->DoOrder();
        if (m_Fields.m_Fields.m_Pillages.size() > before)
        {
            passCalls.push_back(call);
            treasury.push_back(House(kRaider).GetTreasury());
            food.push_back(int32_t(manor.GetParcelData().m_fFoodStored));
        }
    }
    // The first pass on the counter's 75th tick, then one every 74 calls.
    EXPECT_EQ((std::vector<int32_t>{76, 150, 224, 298}), passCalls);
    // The crowns add up to 0.4, 0.8 and 1.2. The third pass pays out 1 and keeps 0.2, and the
    // fourth reaches 0.6 and pays nothing. Without the carried fraction no pass would ever pay a
    // crown.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1, 1}), treasury);
    // Food adds up to 0.5 and then 1.0, so every second pass stores one.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 2}), food);
    // The owner heard of it once, on the first call, from the region and the pillaging house.
    ASSERT_EQ(1u, m_pKeeper->m_Events.size());
    const cUIMessageEvent& told = m_pKeeper->m_Events[0];
    EXPECT_EQ(cServerResourceArmyAI::kEventParcelPillaged, told.m_iType);
    EXPECT_EQ(kOwner, told.m_iRecipients[0]);
    // The event's values must be written to the keyword table before they can be read. Here number
    // 2 is the pillaging house and 5 the region.
    told.ApplyKeywordValues();
    EXPECT_EQ(kRaider, GetKeywordValue(2));
    EXPECT_EQ(4, GetKeywordValue(5));
    ASSERT_NE(told.GetPosition(), nullptr);
    // The army pillages from where it stands, so its place now is still the one it had when the
    // message was sent.
    EXPECT_EQ(army.GetArmyData().m_Position[0], told.GetPosition()[0]);
}

TEST_F(LivingTest, LootFoodGoesToAManorOfTheHouseUpToItsStore)
{
    struct Case
    {
        const char* what;
        int32_t supplyKind, supplyOwner;  // the army's supply parcel 7
        bool ownsRegionManor;             // the house's region holds manor 8
        float stored7, stored8;           // afterwards
    };
    // Four tiles at 3.0 give 12 food. It goes to the supply parcel only if that is a manor of the
    // same house, otherwise to a manor found in the house's regions. If there is none, it goes
    // nowhere.
    const Case cases[] = {
        {"its supply manor", cServerResourceParcel::KIND_MANOR, kRaider, true, 12.0f, 0.0f},
        {"another house's manor: the house's own", cServerResourceParcel::KIND_MANOR, kOwner, true, 0.0f, 12.0f},
        {"a castle supplies: the house's manor", cServerResourceParcel::KIND_CASTLE, kRaider, true, 0.0f, 12.0f},
        {"no manor: lost", cServerResourceParcel::KIND_CASTLE, kRaider, false, 0.0f, 0.0f},
    };
    g_ArmyTuning.m_LootFoodPerTile[cParcelCultivation::CATEGORY_FARM] = 3.0f;
    m_Fields.m_Fields.m_iKind = cServerResourceParcel::KIND_FARM;
    cRegion& region = *m_pMap->GetRegionList().GetRegion(2);
    region.m_iOwner = kRaider;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Parcels().DeleteAll();
        // The region lists parcels by pointer, so the list is emptied whenever the parcels are
        // deleted and made anew.
        region.ClearParcelObjects();
        House(kRaider).m_OwnedRegions.clear();
        cServerResourceParcel& supply = AddParcel(c.supplyKind, 7, c.supplyOwner);
        // Manor 8 exists in every case and belongs to the house. In the last case no region of the
        // house lists it, and its empty store shows that the search goes through the regions, not
        // through all parcels.
        cServerResourceParcel& own = AddParcel(cServerResourceParcel::KIND_MANOR, 8, kRaider);
        if (c.ownsRegionManor)
        {
            region.AddParcelObject(&own);
            House(kRaider).m_OwnedRegions.push_back(2);
        }
        FieldsAround(10, 10, 4);
        cServerResourceArmy& army = AddArmy(kRaider, 10, 10, 4);
        army.GetArmyData().m_iValueA = 7;
        Pass(army, OrderPillaging(army));
        EXPECT_EQ(c.stored7, supply.GetParcelData().m_fFoodStored);
        EXPECT_EQ(c.stored8, own.GetParcelData().m_fFoodStored);
        Armies().DestroyAndRemoveArmy(&army);
    }
    region.ClearParcelObjects();

    // A manor's store never grows beyond its capacity.
    cServerResourceParcel& full = AddParcel(cServerResourceParcel::KIND_MANOR, 9, kRaider);
    cServerResourceManorHouse::s_FoodStorageCapacity[0] = 20;
    // With a capacity of 20, 15 + 12 is cut to 20 and 20 + 5 stays at 20. A store already above
    // it, 25, is neither filled nor cut down. A negative amount changes nothing, so this call
    // can't be used to take food out.
    for (const auto& [stored, add, after] : std::vector<std::array<float, 3>>{
             {15.0f, 12.0f, 20.0f}, {20.0f, 5.0f, 20.0f}, {25.0f, 5.0f, 25.0f}, {3.0f, 4.0f, 7.0f}, {3.0f, -4.0f, 3.0f}})
    {
        full.GetParcelData().m_fFoodStored = stored;
        full.StoreFood(int32_t(add));
        EXPECT_EQ(after, full.GetParcelData().m_fFoodStored) << stored << " + " << add;
    }
}

TEST_F(LivingTest, AnOrderFarFromCultivatedLandMarchesToTheNearestFirst)
{
    struct Case
    {
        const char* what;
        bool record;
        std::vector<std::pair<int32_t, int32_t>> fields;  // the army stands on (5, 5)
        bool pillages, ends;
        std::pair<int32_t, int32_t> goal;
    };
    // With a radius of 5, the fields 4 and 3 tiles away are pillaged from where the army stands.
    // At 12 and 6 tiles the army marches to the nearer, although it is second in the list. A field
    // 255 tiles off is beyond the search, and the order ends as if there were none.
    const Case cases[] = {
        {"within the radius", true, {{9, 9}, {5, 8}}, true, false, {}},
        {"6 and 12 tiles away", true, {{5, 17}, {11, 5}}, false, false, {11, 5}},
        {"only beyond 200 tiles", true, {{5, 260}}, false, true, {}},
        {"no cultivated tile", true, {}, false, true, {}},
        {"no cultivation record", false, {{5, 6}}, false, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Fields.m_bHasFields = c.record;
        m_Fields.m_Fields.m_Tiles = c.fields;
        m_Fields.m_Fields.m_Pillages.clear();
        cServerResourceArmy& army = AddArmy(kRaider, 5, 5, 2);
        cServerResourceArmyData& d = army.GetArmyData();
        cServerArmyOrderPillaging& order = OrderPillaging(army);
        // No record ends the order on its first call already.
        order.m_iTickCounter = c.record ? 75 : 0;
        army.GetArmyAI()->DoOrder();
        EXPECT_EQ(c.ends ? 0 : 1, d.GetOrderCount());
        EXPECT_EQ(c.pillages, !m_Fields.m_Fields.m_Pillages.empty());
        const bool marches = !c.pillages && !c.ends;
        // The march shows as a requested route. Pillaging on the spot and giving up must both
        // leave the waiting flag clear.
        EXPECT_EQ(marches, (d.m_uFlags & cServerResourceArmyAI::FLAG_WAITING_FOR_PATH) != 0);
        if (marches)
        {
            // A call that starts a march counts on from 75 to 76 and doesn't restart the counter,
            // since no pass was made.
            EXPECT_EQ(76, order.m_iTickCounter);
            // The worker must have answered before the results are handed out, and only handing
            // them out gives the army its route and goal tile.
            m_Finder.WaitForPending();
            m_Finder.DispatchResults();
            EXPECT_EQ(TileIndex(c.goal.first, c.goal.second), d.m_PathQueue.m_iGoalTile);
        }
        m_Finder.ClearQueues();
        Armies().DestroyAndRemoveArmy(&army);
    }
}

TEST_F(LivingTest, RazingTakesTheBuildingForItsLootUnlessTheParcelIsPlainOrHeld)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        int32_t guard;  // the house of an army on the parcel, -1 none
        int32_t razed;
        int32_t newKind, crowns, statistic;
    };
    // A razed church becomes a normal parcel and a cathedral an estate, for 50 and 200 crowns.
    // Estates and normal parcels have nothing to raze. An army of the raider's own house doesn't
    // hold the building, one of another house does. In the refused cases -1 matches no statistic,
    // so none may change.
    const Case cases[] = {
        {"a church", cServerResourceParcel::KIND_CHURCH, -1, 1, cServerResourceParcel::KIND_NORMAL, 50, 11},
        {"a cathedral stays an estate", cServerResourceParcel::KIND_CATHEDRAL, -1, 1, cServerResourceParcel::KIND_ESTATE,
         200, 11},
        {"own army beside it", cServerResourceParcel::KIND_CHURCH, kRaider, 1, cServerResourceParcel::KIND_NORMAL, 50, 11},
        {"a hostile army on it", cServerResourceParcel::KIND_CHURCH, kOwner, 0, cServerResourceParcel::KIND_CHURCH, 0, -1},
        {"an estate", cServerResourceParcel::KIND_ESTATE, -1, 0, cServerResourceParcel::KIND_ESTATE, 0, -1},
        {"a normal parcel", cServerResourceParcel::KIND_NORMAL, -1, 0, cServerResourceParcel::KIND_NORMAL, 0, -1},
    };
    cAgreementSystem agreements;
    // Razing puts the two houses at war, so an agreement system is installed for the declaration.
    cAgreementSystem* savedAgreements = std::exchange(g_pAgreementSystem, &agreements);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A razing changes the parcel's kind and the houses' relations, so both are set back
        // before each case. Without this, a refused razing would find the war of the case before
        // it.
        Parcels().DeleteAll();
        GetPoliticalRelationships().Reset();
        m_pKeeper->m_Events.clear();
        m_pKeeper->m_Unlinked.clear();
        m_Fields.m_Entry = cParcelKindEntry();
        // A fresh entry has no razing marked on it, and its id must be set or the lookup by parcel
        // won't find it.
        m_Fields.m_Entry.m_iParcelID = kParcel;
        AddParcel(c.kind, kParcel, kOwner).m_iRegionId = 4;
        cServerResourceArmy& army = AddArmy(kRaider, 5, 5, 2);
        // All tiles of the map belong to the parcel, so the guard on (8, 8) and the raider on (5,
        // 5) both stand on it.
        cServerResourceArmy* guard = c.guard >= 0 ? &AddArmy(c.guard, 8, 8, 1) : nullptr;
        const int32_t treasury = House(kRaider).GetTreasury();
        // All statistics are noted, not just the expected one, so that a count added to any other
        // is noticed too.
        int32_t statistics[cPlayer::kStatisticCount];
        for (int32_t i = 0; i < cPlayer::kStatisticCount; ++i)
            statistics[i] = House(kRaider).GetStatistic(i);

        EXPECT_EQ(c.razed, army.GetArmyAI()->mRazeBuilding(kParcel));
        // The parcel is looked up again by its id after the razing, so the checks see what the
        // table holds now.
        const cServerResourceParcel& now = *Parcels().GetParcel(kParcel);
        EXPECT_EQ(c.newKind, now.GetKind());
        EXPECT_EQ(c.razed ? cServerResourceParcelData::FLAG_RAZED : 0u,
                  now.GetParcelData().m_uFlags & cServerResourceParcelData::FLAG_RAZED);
        EXPECT_EQ(c.crowns, House(kRaider).GetTreasury() - treasury);
        for (int32_t i = 0; i < cPlayer::kStatisticCount; ++i)
            EXPECT_EQ(statistics[i] + (i == c.statistic ? 1 : 0), House(kRaider).GetStatistic(i)) << i;
        // A successful razing leads to war with the owner, and a refused one must leave the
        // relation as it was.
        EXPECT_EQ(c.razed != 0, GetPoliticalRelationships().AtWar(kRaider, kOwner));
        EXPECT_EQ(c.razed, m_Fields.m_Entry.m_uRazed);
        // The vassal is unlinked exactly once, and not at all when nothing was razed.
        EXPECT_EQ(c.razed ? std::vector<int32_t>{kParcel} : std::vector<int32_t>{}, m_pKeeper->m_Unlinked);
        ASSERT_EQ(size_t(c.razed), m_pKeeper->m_Events.size());
        if (c.razed)
        {
            const cUIMessageEvent& told = m_pKeeper->m_Events[0];
            EXPECT_EQ(cServerResourceArmyAI::kEventParcelRazed, told.m_iType);
            EXPECT_EQ(kOwner, told.m_iRecipients[0]);
            // The values are applied first, as for the pillage message. This one also carries the
            // parcel, as number 7.
            told.ApplyKeywordValues();
            EXPECT_EQ(kRaider, GetKeywordValue(2));
            EXPECT_EQ(4, GetKeywordValue(5));
            EXPECT_EQ(kParcel, GetKeywordValue(7));
        }
        if (guard)
            Armies().DestroyAndRemoveArmy(guard);
        Armies().DestroyAndRemoveArmy(&army);
    }
    g_pAgreementSystem = savedAgreements;
}

TEST_F(LivingTest, AForagingArmyTakesItsDemandOnceEveryInterval)
{
    struct Case
    {
        const char* what;
        int32_t state, counter, men;
        int32_t parcel;  // of the army's tile
        std::vector<int32_t> foraged;  // the amounts, over 9 ticks
        int32_t counterAfter;
    };
    // An interval of 3 ticks: the counter passes it every third tick.
    const Case cases[] = {
        {"medium: 0.005 a man", 1, 1, 400, kParcel, {2, 2, 2}, 1},
        {"full: 0.01 a man, fractions kept", 2, 1, 150, kParcel, {1, 2, 1}, 1},
        {"below one a pass: every other pass", 1, 1, 100, kParcel, {1}, 1},
        {"not foraging", 0, 1, 400, kParcel, {}, 1},
        {"counter not running", 1, 0, 400, kParcel, {}, 0},
        {"off the parcels", 2, 1, 400, 0, {}, 1},
    };
    // The counter starts at 1, reaches 3 after two ticks, passes the interval on the third and
    // begins at 1 again. Nine ticks make three passes.
    g_ArmyTuning.m_iForagingTicks = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Fields.m_Forages.clear();
        m_pMap->SetTileParcel(6, 6, c.parcel);
        // One knight leads all the men, so the demand is easy to follow. 400 men at 0.005 ask for
        // 2 a pass. 150 at 0.01 ask for 1.5, so the passes take 1, then 2 with the half kept, then
        // 1. 100 men at 0.005 reach a whole unit only in the second pass, and a pass below one
        // makes no call.
        cServerResourceArmy& army = AddArmy(kRaider, 6, 6, 1, c.men);
        cServerResourceArmyData& d = army.GetArmyData();
        d.m_iSupplyState = c.state;
        // A counter at 0 isn't running: the ticks leave it at 0 and nothing is foraged. The tests
        // start it at 1 to set it going.
        d.m_iForagingAnnounced = c.counter;
        for (int32_t tick = 0; tick < 9; ++tick)
            EXPECT_FALSE(army.GetArmyAI()->DoForaging());
        std::vector<int32_t> amounts;
        for (const auto& f : m_Fields.m_Forages)
        {
            // Each call must name the parcel and the tile the army stands on. Only the amount
            // differs between passes.
            EXPECT_EQ((std::array<int32_t, 3>{kParcel, 6, 6}), (std::array<int32_t, 3>{f[0], f[1], f[2]}));
            amounts.push_back(f[3]);
        }
        EXPECT_EQ(c.foraged, amounts);
        EXPECT_EQ(c.counterAfter, d.m_iForagingAnnounced);
        if (c.parcel == 0)
        {
            EXPECT_EQ(0.0f, d.m_fForageAccumulator) << "no demand taken off the parcels";
        }
        // The case without a parcel changed this tile, so it is given back to the parcel for the
        // cases and checks that follow.
        m_pMap->SetTileParcel(6, 6, kParcel);
        Armies().DestroyAndRemoveArmy(&army);
    }

    // A pending skip or removal ends the tick.
    cServerResourceArmy& skipping = AddArmy(kRaider, 6, 6, 1);
    skipping.GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_MERGED_AT_HOME;
    // True tells the caller that the army's tick is over. The flag is used up by this call, so
    // only one tick is skipped and the next one goes on as usual.
    EXPECT_TRUE(skipping.GetArmyAI()->DoForaging());
    EXPECT_EQ(0u, skipping.GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_MERGED_AT_HOME);
    EXPECT_FALSE(skipping.GetArmyAI()->DoForaging());
    // The id is needed because the call below destroys the army, and afterwards only the list can
    // be asked about it.
    const int32_t id = skipping.GetID();
    skipping.GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_TO_BE_REMOVED;
    EXPECT_TRUE(skipping.GetArmyAI()->DoForaging());
    EXPECT_EQ(nullptr, Armies().GetArmy(id));
}

namespace
{
// Runs the script commands in a fresh interpreter for each test and collects its error lines. The
// settings and the stage table are global, so both start from their defaults and are reset
// afterwards.
class LootCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = g_ArmyTuning;
        g_ArmyTuning = cArmyTuning();
        g_SupplyStageModifiers.Clear();
        m_pInterp = CreateGameInterpreter();
        m_pInterp->m_ErrorOutputHook = [this](const char16_t* text) {
            m_Errors.push_back(U16ToUtf8(text));
            return 1;
        };
    }
    void TearDown() override
    {
        g_ArmyTuning = m_Saved;
        g_SupplyStageModifiers.Clear();
    }
    void Run(const std::u16string& text)
    {
        // The errors of earlier runs are dropped, so the list belongs to this text alone.
        m_Errors.clear();
        m_pInterp->ExecuteString(text.c_str());
    }
    std::vector<float> Table() const
    {
        return std::vector<float>(g_SupplyStageModifiers.begin(), g_SupplyStageModifiers.end());
    }

    std::unique_ptr<GSInterpreter> m_pInterp;
    std::vector<std::string> m_Errors;
    cArmyTuning m_Saved;
};
}  // namespace

TEST_F(LootCommandsTest, EachCommandTakesANumberOfAnyKindAndKeepsItsValueOnABadOne)
{
    const cArmyTuning defaults;
    struct Case
    {
        const char16_t* command;
        // Reads the setting that the command changes. It is a function and not a copy because the
        // value is read again after every run.
        std::function<float()> value;
        float initial;
    };
    // The reference is bound to the global itself, so the readers below see each new assignment to
    // it.
    const cArmyTuning& t = g_ArmyTuning;
    const Case cases[] = {
        {u"SetMoraleBonusPerTilePillaged", [&] { return t.m_fMoraleBonusPerTilePillaged; }, 0.1f},
        {u"SetLoot_FoodPerMilitaryTile", [&] { return t.m_LootFoodPerTile[0]; }, 0.05f},
        {u"SetLoot_CrownsPerMilitaryTile", [&] { return t.m_LootCrownsPerTile[0]; }, 1.25f},
        {u"SetLoot_FoodPerEconomicTile", [&] { return t.m_LootFoodPerTile[1]; }, 0.0f},
        {u"SetLoot_CrownsPerEconomicTile", [&] { return t.m_LootCrownsPerTile[1]; }, 2.5f},
        {u"SetLoot_FoodPerSocialTile", [&] { return t.m_LootFoodPerTile[2]; }, 0.1f},
        {u"SetLoot_CrownsPerSocialTile", [&] { return t.m_LootCrownsPerTile[2]; }, 2.5f},
        {u"SetLoot_FoodPerFarmTile", [&] { return t.m_LootFoodPerTile[3]; }, 0.1f},
        {u"SetLoot_CrownsPerFarmTile", [&] { return t.m_LootCrownsPerTile[3]; }, 0.0f},
        {u"SetPostCombatDelayTimeWinning", [&] { return t.m_fPostCombatDelayTimeWinning; }, 15.0f},
        {u"SetPostCombatDelayTimeLosing", [&] { return t.m_fPostCombatDelayTimeLosing; }, 10.0f},
        {u"SetPillagingRadius", [&] { return float(t.m_iPillagingRadius); }, 5.0f},
    };
    struct Operand
    {
        const char* what;
        std::u16string text;  // before the command
        int32_t fixed;        // pushed as an 8.8 fixed-point operand when text is empty and it is not 0
        float real, integer;  // the value a float and an integer setting take
        const char* error;    // the first error reported, or null
    };
    // An integer setting drops the fraction toward zero, so -2.75 becomes -2 and not -3. The
    // fixed-point operand has 8 fraction bits: 0x0280 is 640 / 256 = 2.5. The two operands with
    // NAN never reach a comparison of values, because their error is checked instead.
    const Operand operands[] = {
        {"an integer", u"7 ", 0, 7.0f, 7.0f, nullptr},
        {"a real", u"-2.75 ", 0, -2.75f, -2.0f, nullptr},
        {"a fixed-point number", u"", 0x0280, 2.5f, 2.0f, nullptr},
        {"a text", u"\"x\" ", 0, NAN, NAN, "Invalid Operand Type"},
        {"nothing", u"", 0, NAN, NAN, "Operand Stack Underflow"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.command));
        const bool integer = std::u16string(c.command) == u"SetPillagingRadius";
        EXPECT_EQ(c.initial, c.value()) << "the default";
        for (const Operand& o : operands)
        {
            SCOPED_TRACE(o.what);
            // The defaults are put back before each operand. After a bad one the setting must
            // still show its default, not the number of the operand before.
            g_ArmyTuning = defaults;
            // Script text isn't used for the fixed-point number. It is pushed on the stack
            // directly, and the command alone is then run on it.
            if (o.fixed)
                m_pInterp->PushObject(GSObject::Fixed8(o.fixed));
            Run(o.text + c.command);
            if (o.error)
            {
                ASSERT_FALSE(m_Errors.empty());
                // Only the first error is compared, as further ones may follow from it.
                EXPECT_NE(std::string::npos, m_Errors.front().find(o.error)) << m_Errors.front();
                EXPECT_EQ(c.initial, c.value());
            }
            else
            {
                // The message after the check is built only when the check fails, so the first
                // error isn't read from an empty list.
                EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
                EXPECT_EQ(integer ? o.integer : o.real, c.value());
            }
        }
    }
}

TEST_F(LootCommandsTest, SupplyStageModifiersTakeEightNumbersStageZeroFirst)
{
    EXPECT_TRUE(Table().empty());
    EXPECT_EQ(1.0f, GetSupplyStageModifier(0)) << "an empty table multiplies by 1.0";
    EXPECT_EQ(1.0f, GetSupplyStageModifier(7));

    // The shipped tuning script sets the eight and every other setting to its default.
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/armies.gs", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    // The script is read as bytes and converted, because the interpreter takes UTF-16 text.
    Run(Utf8ToU16(text.str()));
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 1.0f, 1.2f, 1.2f, 1.5f, 1.5f, 2.0f}), Table());
    EXPECT_EQ(1.0f, GetSupplyStageModifier(0));
    EXPECT_EQ(2.0f, GetSupplyStageModifier(7));
    const cArmyTuning defaults;
    EXPECT_EQ(defaults.m_fMoraleBonusPerTilePillaged, g_ArmyTuning.m_fMoraleBonusPerTilePillaged);
    // The script's values are compared with a fresh set of defaults, so a default changed in only
    // one of the two places makes this test fail.
    for (int32_t i = 0; i < cArmyTuning::kLootCategories; ++i)
    {
        EXPECT_EQ(defaults.m_LootFoodPerTile[i], g_ArmyTuning.m_LootFoodPerTile[i]) << i;
        EXPECT_EQ(defaults.m_LootCrownsPerTile[i], g_ArmyTuning.m_LootCrownsPerTile[i]) << i;
    }
    EXPECT_EQ(defaults.m_iPillagingRadius, g_ArmyTuning.m_iPillagingRadius);
    EXPECT_EQ(defaults.m_fPostCombatDelayTimeWinning, g_ArmyTuning.m_fPostCombatDelayTimeWinning);
    EXPECT_EQ(defaults.m_fPostCombatDelayTimeLosing, g_ArmyTuning.m_fPostCombatDelayTimeLosing);

    struct Case
    {
        const char* what;
        const char16_t* text;
        std::vector<float> table;
        const char* error;
    };
    // The first number written becomes stage 0, although the stack gives back the last one first.
    // With two numbers both are kept and the missing third is reported. In the last case the seven
    // numbers after the text are taken, the text stops the command, and the 9 before it is never
    // reached.
    const Case cases[] = {
        {"eight again replace the table", u"8 7 6 5 4 3 2 1 SetSupplyStageModifiers", {8, 7, 6, 5, 4, 3, 2, 1}, nullptr},
        {"too few: those there, in order", u"1.5 3 SetSupplyStageModifiers", {1.5f, 3.0f}, "Operand Stack Underflow"},
        {"a text ends it", u"9 \"x\" 2 3 4 5 6 7 8 SetSupplyStageModifiers", {2, 3, 4, 5, 6, 7, 8},
         "Invalid Operand Type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Run(c.text);
        EXPECT_EQ(c.table, Table());
        if (c.error)
        {
            ASSERT_FALSE(m_Errors.empty());
            EXPECT_NE(std::string::npos, m_Errors.front().find(c.error)) << m_Errors.front();
        }
        else
        {
            EXPECT_TRUE(m_Errors.empty());
        }
    }
    // A stage the table has no entry for multiplies by 1.0.
    EXPECT_EQ(1.0f, GetSupplyStageModifier(7));
    // The last case left seven entries, for stages 0 to 6, so stage 7 is just past the end here
    // and -1 lies before the start. Neither may read outside the table.
    EXPECT_EQ(1.0f, GetSupplyStageModifier(-1));
}

// A network client's own tick and the start of its game, in lock step with a
// host over the loopback (one process: the host's state is changed behind the
// client's back after sending, and the client's handling restores it): the
// fields of a client's parcel grow up to the host's count, the client looks
// at its house's home when told its house, and the armies the host raised
// before the start reach the client with the start.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

#include "NetLoopback.h"
#include "../CultivationLand.h"
#include "../ServerReset.h"
#include "../TestArmies.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "render/cCamera.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace client_tick_test
{
using namespace net_test;

constexpr int32_t kHouseA = 0, kHouseB = 1, kHouseC = 2;

class ClientInLockStep : public ::testing::Test
{
public:
    void SetUp() override
    {
        ResetServerGameWithHouses(3);
        m_pClient = m_Game.Join();
        ASSERT_NE(m_pClient, nullptr);
        ASSERT_TRUE(m_Game.PumpUntil([&] { return m_Game.m_Server.m_pClientConnections != nullptr; }));
        m_pConnection = m_Game.m_Server.m_pClientConnections;
    }
    void TearDown() override
    {
        m_Game.m_Clients.clear();
        m_Game.m_pServer.reset();
        gGame.GetMapList().SetCurrentMap(-1);
        gGame.GetMapList().SetMap(KINGDOM, nullptr);
        ResetServerGameWithHouses();
    }
    cMessageSystemMultiplayerServer& Host() { return *m_Game.m_pServer; }
    cMessageSystemMultiplayerClient& Client() { return *m_pClient->messages; }
    // A size x size kingdom map, the game's kingdom map (and current one when asked).
    cKingdomMap& KingdomMap(int32_t size, bool bCurrent)
    {
        auto map = std::make_unique<cultivation_land::FieldMap>();
        EXPECT_TRUE(map->CreateTileMap(size, size));
        EXPECT_TRUE(map->CreateTileIdGrid(size, size, false));
        cKingdomMap& ref = *map;
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        if (bCurrent)
            gGame.GetMapList().SetCurrentMap(KINGDOM);
        return ref;
    }
    // The host's wait for all players, its one client ready in house A and the
    // host in house C.
    void StartForAll()
    {
        m_pConnection->m_bReady = 1;
        m_Game.m_Server.GetPlayerSlot(0)->m_iPlayerID = kHouseC;
        ASSERT_NE(m_Game.m_Server.GetPlayerSlot(m_pConnection->m_iSlot), nullptr);
        m_Game.m_Server.GetPlayerSlot(m_pConnection->m_iSlot)->m_iPlayerID = kHouseA;
        ASSERT_TRUE(Host().WaitForAllReady());
    }

    HostedGame m_Game;
    HostedGame::Client* m_pClient = nullptr;
    NetConnection* m_pConnection = nullptr;
};

TEST_F(ClientInLockStep, AClientParcelsFieldsGrowUpToTheHostsCount)
{
    constexpr int32_t kParcel = 5;
    cCultivationSystem fields;
    cServerParcelTable& parcels = GetServerGame().GetResourceLevel().m_Parcels;
    cultivation_land::CultivationGlobals globals;
    globals.Take(fields, parcels);
    struct Restore
    {
        cultivation_land::CultivationGlobals& globals;
        ~Restore() { globals.Restore(); }
    } restore{globals};

    cKingdomMap& map = KingdomMap(48, false);
    cultivation_land::MarkParcelLand(map, kParcel, 2, 2, 20, 20, true);
    const float origin[3] = {0, 0, 0};
    cServerResourceParcel& farm = *parcels.CreateParcel(cServerResourceParcel::KIND_FARM, kParcel, origin);
    fields.SetParcelKind(kParcel, 0, cServerResourceParcel::KIND_FARM, 0);
    fields.InitParcels();
    cParcelCultivation* record = fields.GetParcelCultivation(kParcel);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->m_iCultivatedTiles, 0);
    const int32_t total = record->m_iTotalTiles;
    ASSERT_GT(total, 200);

    // The host's counts arrive with the parcel's state; the client's own ticks
    // grow the fields to each and stop there.
    int32_t grown = 0;
    for (const int32_t count : {60, 160})
    {
        SCOPED_TRACE(count);
        farm.SetProductivity(count);
        m_Game.m_Server.SendParcelState(m_pConnection, farm);
        farm.SetProductivity(0);
        ASSERT_TRUE(m_Game.PumpUntil([&] { return farm.GetCultivatedCount() == count; }));
        for (int32_t tick = 0; tick < 3000 && record->m_iCultivatedTiles < count; ++tick)
            Client().ServerTick();
        EXPECT_GE(record->m_iCultivatedTiles, count);
        const int32_t reached = record->m_iCultivatedTiles;
        for (int32_t tick = 0; tick < 300; ++tick)
            Client().ServerTick();
        EXPECT_EQ(record->m_iCultivatedTiles, reached) << "no growth past the host's count";
        EXPECT_LT(reached, total);
        EXPECT_GT(reached, grown);
        grown = reached;
    }
    EXPECT_EQ(m_pClient->session.m_iBadFramesSeen, 0);
}

TEST_F(ClientInLockStep, TheClientLooksAtTheFirstParcelOfItsHousesFirstRegion)
{
    cKingdomMap& map = KingdomMap(40, true);
    Scene scene;
    gGraphics.setCurrentScene(&scene);
    struct Restore
    {
        ~Restore() { gGraphics.setCurrentScene(nullptr); }
    } restore;
    // House A's regions 2 (parcels 3, 4) and 7 (parcel 9); house C's region 5.
    const struct
    {
        int32_t region, house;
        std::vector<int32_t> parcels;
    } regions[] = {{2, kHouseA, {3, 4}}, {7, kHouseA, {9}}, {5, kHouseC, {6}}};
    for (const auto& r : regions)
    {
        cRegion* region = map.GetRegionList().CreateRegion(r.region);
        ASSERT_NE(region, nullptr);
        region->m_Parcels = r.parcels;
        gGame.GetPlayer(r.house)->AddRegionID(r.region);
        for (const int32_t id : r.parcels)
        {
            cParcelRegion* parcel = map.GetParcelRegions().Get(id);
            parcel->m_iParcelId = id;
            parcel->m_uFlags |= PARCEL_REGION_ON_MAP;
            parcel->m_Seed[0] = id * 3, parcel->m_Seed[1] = 10 + id;
        }
    }
    StartForAll();
    EXPECT_EQ(gGame.m_User.m_iPlayerID, kHouseC);
    ASSERT_TRUE(m_Game.PumpUntil([&] { return gGame.m_User.m_iPlayerID == kHouseA; }));
    // The camera keeps (map y, height, map x): parcel 3's seed tile (9, 13).
    const cMapTile& seed = map.GetTileMap().GetTile(9, 13);
    EXPECT_FLOAT_EQ(scene.GetCamera()->GetTarget().z, seed.x);
    EXPECT_FLOAT_EQ(scene.GetCamera()->GetTarget().x, seed.y);

    // A house without regions, or another map current: the view stays.
    const struct
    {
        const char* name;
        int32_t house;
        int32_t currentMap;
    } stays[] = {{"house B owns no region", kHouseB, KINGDOM}, {"no map current", kHouseC, -1}};
    for (const auto& c : stays)
    {
        SCOPED_TRACE(c.name);
        gGame.GetMapList().SetCurrentMap(c.currentMap);
        m_Game.m_Server.SendYourPlayerID(m_pConnection, c.house);
        ASSERT_TRUE(m_Game.PumpUntil([&] { return gGame.m_User.m_iPlayerID == c.house; }));
        EXPECT_FLOAT_EQ(scene.GetCamera()->GetTarget().z, seed.x);
    }
    // A house beyond 15 changes nothing.
    m_Game.m_Server.SendYourPlayerID(m_pConnection, 16);
    m_Game.Pump(4);
    EXPECT_EQ(gGame.m_User.m_iPlayerID, kHouseC);
}

// The client game's figures of armies, counted.
class CountingClientGame : public cClientGame
{
public:
    void NotifyArmyCreated(int32_t army, int32_t, const float*) override { ++m_Figures[army]; }
    std::map<int32_t, int32_t> m_Figures;
};

TEST_F(ClientInLockStep, ArmiesRaisedBeforeTheStartReachTheClientWithTheStart)
{
    CountingClientGame clientGame;
    cClientGame* savedClientGame = std::exchange(g_pClientGame, &clientGame);
    struct Restore
    {
        cClientGame* saved;
        ~Restore() { g_pClientGame = saved; }
    } restore{savedClientGame};
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    // A garrison kept in its castle and a knight's army, raised while the
    // players are getting ready: their notices go to no one.
    const struct
    {
        int32_t id, owner;
        uint32_t flags;
    } raised[] = {{15, kHouseB, cServerResourceArmyData::FLAG_BESIEGING}, {18, kHouseC, 0}};
    for (const auto& r : raised)
    {
        cServerResourceArmyData& army = AddTestArmy(armies, r.id, r.owner, 4, 4).GetArmyData();
        army.m_uFlags |= r.flags;
        const float at[3] = {10.0f + float(r.id), 20.0f, 0.0f};
        army.PlaceAt(at);
        Host().GameServerMessageCreateArmy(r.id, r.owner, at);
    }
    // The client made a knight's army 20 with its own load and shows it.
    cServerResourceArmy& shown = AddTestArmy(armies, 20, kHouseA, 6, 6);
    auto figure = std::make_unique<cClientResourceObject>(&shown, cClientResourceObject::KIND_NONE);
    shown.m_pClientObject = figure.get();
    clientGame.m_Figures.clear();   // the host's own
    StartForAll();
    // The garrison and the army were never on the client's machine.
    for (const auto& r : raised)
        armies.ClientRemoveArmyObject(r.id);
    ASSERT_TRUE(m_Game.PumpUntil([&] { return armies.GetArmy(15) && armies.GetArmy(18); }));
    m_Game.Pump(4);
    EXPECT_EQ(clientGame.m_Figures, (std::map<int32_t, int32_t>{{15, 1}, {18, 1}})) << "army 20 keeps its one figure";
    shown.m_pClientObject = nullptr;
    figure.reset();
    for (const auto& r : raised)
    {
        SCOPED_TRACE(r.id);
        const cServerResourceArmyData& mirror = armies.GetArmy(r.id)->GetArmyData();
        EXPECT_EQ(mirror.m_iOwnerPlayerId, r.owner);
        EXPECT_EQ(mirror.GetPosition()[0], 10.0f + float(r.id));
        EXPECT_EQ(mirror.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING, r.flags);
    }
    // Their states from now on find them.
    m_Game.m_Server.SendArmyDetail(armies.GetArmy(15)->GetArmyData(), true);
    m_Game.Pump(4);
    EXPECT_EQ(m_pClient->session.m_iBadFramesSeen, 0);
    armies.Clear();
}
}  // namespace client_tick_test

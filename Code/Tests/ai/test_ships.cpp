// Ships on the kingdom map: their IDs from the armies' counter, their routes
// (two moves that end beside the ship sail as one diagonal step), a voyage
// given up when its destination cannot be reached, the army carried and
// landed, the ship list's tick and removals, and the "GameShipList" chunk.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ArmyAIFixture.h"
#include "ai/cServerResourceShipAI.h"
#include "core/ByteStream.h"
#include "houses/cParcelRegion.h"
#include "houses/cRegion.h"
#include "interface/cUIMessageEvent.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerShipList.h"

namespace
{
using Parcel = cServerResourceParcel;
using ShipData = cServerResourceShipData;
using ArmyData = cServerResourceArmyData;

// The ship messages the server sends, kept in order.
class cShipMessages : public cMessageSystemSinglePlayer
{
public:
    void GameServerMessageArmyMotion(const cServerResourceMobileObjectData* ship) override
    {
        m_Log.push_back("motion " + std::to_string(ship->GetID()));
    }
    void GameServerMessageRemoveShip(int32_t ship) override { m_Log.push_back("remove " + std::to_string(ship)); }
    void GameServerMessageCreateShip(int32_t ship, int32_t owner, int32_t parcel, const float*) override
    {
        m_Log.push_back("create " + std::to_string(ship) + " " + std::to_string(owner) + " " + std::to_string(parcel));
    }
    void GameServerMessageEvent(const cUIMessageEvent& event) override { m_Events.push_back(event); }
    std::vector<std::string> m_Log;
    std::vector<cUIMessageEvent> m_Events;
};

// Fixture with a recording message system in place of the game's own, and a map on which ships can
// sail and armies can stand on each tile. It also owns the region and parcel records that the
// parcels only point at.
class ShipTest : public ArmyAIFixture<>
{
protected:
    void SetUp() override
    {
        ArmyAIFixture<>::SetUp();
        // The game's own message system is parked here so that TearDown can put it back. The raw
        // m_pMessages stays usable because gGame owns the recorder from then on.
        m_pSavedMessages = std::move(gGame.m_pMessageSystem);
        auto messages = std::make_unique<cShipMessages>();
        m_pMessages = messages.get();
        gGame.m_pMessageSystem = std::move(messages);
        // Every tile is land (0x10) that a ship may also sail (0x1000).
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 24; ++x)
                m_pMap->OrTileFlags(x, y, 0x1010);
    }
    void TearDown() override
    {
        // The list is emptied first, while the recorder is still installed. Moving the saved
        // system back destroys the recorder, so m_pMessages must not be used after that.
        Ships().Clear();
        ResetServerGame();
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        ArmyAIFixture<>::TearDown();
    }
    cServerShipList& Ships() { return GetServerGame().GetResourceLevel().m_Ships; }
    cServerParcelTable& Parcels() { return GetServerGame().GetResourceLevel().m_Parcels; }

    // A listed ship standing on the tile.
    cServerResourceShip& AddShip(int32_t x, int32_t y, int32_t parcel = 1)
    {
        float at[3];
        m_pMap->GetTileWorldPosition(x, y, at);
        cServerResourceShip* ship = Ships().CreateAndAddShip(at);
        // A ship with neither port nor destination is dropped by the list's tick, so the default
        // parcel 1 keeps an idle ship listed. Tests pass -1 when they want a ship without a port.
        ship->GetShipData().m_iParcelID = parcel;
        return *ship;
    }
    // The cast is unchecked: a test that swaps the AI has to install a class derived from
    // cServerResourceShipAI.
    static cServerResourceShipAI& AI(cServerResourceShip& ship)
    {
        return static_cast<cServerResourceShipAI&>(*ship.GetAI());
    }
    // A result of the moves for the ship, ending on the tile.
    cPathResult Route(const cServerResourceShip& ship, std::vector<uint8_t> moves, int32_t toTile)
    {
        // Builds the reply by hand, so a test can feed ProcessPath a route without running a
        // search. An empty move list gives m_NumMoves 0, which stands for a search that found no
        // way.
        cPathResult r;
        r.m_info.m_iObjectID = ship.GetShipData().GetID();
        r.m_info.m_iReplyKind = PATH_REPLY_SHIP;
        r.m_info.m_iToTile = toTile;
        r.m_info.m_NumMoves = int32_t(moves.size());
        std::copy(moves.begin(), moves.end(), r.m_Moves);
        return r;
    }
    // A parcel of the kind and owner with its parcel record (seed, placed site
    // and, when given, castle site).
    Parcel& MakeParcel(int32_t id, int32_t kind, int32_t owner, std::array<int32_t, 2> placed,
                       std::array<int32_t, 2> castle = {-1, -1})
    {
        const float at[3] = {0, 0, 0};
        Parcel& p = *Parcels().CreateParcel(kind, id, at);
        auto region = std::make_unique<cRegion>();
        region->m_iId = id;
        region->m_iOwner = owner;
        // The parcel gets a bare pointer. The region itself moves into m_Regions, which lives as
        // long as the fixture object and so outlasts TearDown.
        p.m_pRegion = region.get();
        m_Regions.push_back(std::move(region));
        auto record = std::make_unique<cParcelRegion>();
        record->m_uFlags |= PARCEL_REGION_ON_MAP;
        // Seed and placed site share one tile here, so a test cannot tell which of the two the
        // code read; only the castle site differs from them.
        record->m_Seed[0] = record->m_Placed[0] = placed[0];
        record->m_Seed[1] = record->m_Placed[1] = placed[1];
        // The default of -1, -1 means that the parcel has no castle site.
        record->m_Castle[0] = castle[0];
        record->m_Castle[1] = castle[1];
        p.m_pParcelRegion = record.get();
        m_Records.push_back(std::move(record));
        return p;
    }
    std::array<int32_t, 2> TileOf(const cServerResourceObjectData& d) const
    {
        std::array<int32_t, 2> t{};
        d.GetTilePosition(m_pMap, t[0], t[1]);
        return t;
    }
    // Ticks of the ship list until the ship has no route left and stands on
    // its last target (at most limit); the tiles its steps made for, in order.
    std::vector<std::array<int32_t, 2>> SailRoute(cServerResourceShip& ship, int32_t limit = 400)
    {
        std::vector<std::array<int32_t, 2>> tiles;
        ShipData& d = ship.GetShipData();
        for (int32_t i = 0; i < limit; ++i)
        {
            // Step count and target are copied before the tick, because a new step shows only as a
            // change against them.
            const int32_t steps = d.m_iStepsLeft;
            const float before[3] = {d.m_StepTarget[0], d.m_StepTarget[1], d.m_StepTarget[2]};
            Ships().Tick();
            ++GetServerGame().m_iTick;
            // A changed target marks a new step. The second half serves the first step alone:
            // while nothing is recorded yet, a changed step count is enough, even if the target is
            // the one the ship already had.
            if (!ArmyAISamePoint(before, d.m_StepTarget) || (tiles.empty() && d.m_iStepsLeft != steps))
            {
                // A throwaway object carries the step's target, since TileOf converts only the
                // position of an object to a tile.
                cServerResourceObjectData target;
                target.SetPosition(d.m_StepTarget);
                tiles.push_back(TileOf(target));
            }
            // All three conditions are needed: with the route used up the last step can still be
            // under way, so the ship must also stand exactly on its target. Without a break the
            // loop ends at the limit and returns what it has.
            if (d.m_PathQueue.m_iCurrent == -1 && d.m_PathQueue.m_iCount == 0 &&
                ArmyAISamePoint(d.m_Position, d.m_StepTarget))
                break;
        }
        return tiles;
    }
    static bool ArmyAISamePoint(const float a[3], const float b[3])
    {
        // Exact comparison without a tolerance. It works for arrivals because the last tick of a
        // step is expected to put the ship on the target's own coordinates, not merely near them.
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }

    cShipMessages* m_pMessages = nullptr;
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
    std::vector<std::unique_ptr<cRegion>> m_Regions;
    std::vector<std::unique_ptr<cParcelRegion>> m_Records;
};

TEST_F(ShipTest, ArmiesAndShipsTakeTheirIDsFromOneCounter)
{
    cServerResourceArmy& first = AddArmy(0, 5, 5);
    cServerResourceShip& ship = AddShip(6, 6);
    cServerResourceArmy& second = AddArmy(0, 7, 7);
    EXPECT_EQ(first.GetID() + 1, ship.GetShipData().GetID());
    EXPECT_EQ(ship.GetShipData().GetID() + 1, second.GetID());
    // A mirrored ship keeps the server's ID and takes none from the counter.
    const float at[3] = {0, 0, 0};
    // The overload with an ID stands for a ship mirrored from the server.
    EXPECT_EQ(500, Ships().CreateAndAddShip(500, at)->GetShipData().GetID());
    // The counter still follows the second army's ID, so adding ship 500 neither used a number nor
    // pushed the counter past 500.
    EXPECT_EQ(second.GetID() + 1, Armies().GetNextArmyID());
}

TEST_F(ShipTest, TwoMovesEndingBesideTheShipSailAsOneDiagonalStep)
{
    // Directions: 0 north, 2 east, 4 south.
    const struct
    {
        // North lowers y and east raises x. From (10, 10) the moves 0, 2 end at (11, 9), which
        // touches the ship's tile, so they become one step. With 0, 0, 2 the first pair would end
        // two tiles off at (10, 8), so the ship goes to (10, 9) alone and then joins 0, 2 into a
        // step to (11, 8). The pair 0, 4 ends on the ship's own tile, which is not beside it, so
        // both moves are sailed.
        const char* what;
        std::vector<uint8_t> moves;
        std::vector<std::array<int32_t, 2>> tiles;
    } cases[] = {
        {"north, east, north, east", {0, 2, 0, 2}, {{11, 9}, {12, 8}}},
        {"north, north, east", {0, 0, 2}, {{10, 9}, {11, 8}}},
        {"north then back south", {0, 4}, {{10, 9}, {10, 10}}},
        {"a single move", {2}, {{11, 10}}},
    };
    for (const auto& c : cases)
    {
        Ships().Clear();
        cServerResourceShip& ship = AddShip(10, 10);
        // The last expected tile doubles as the route's goal, so the reply's moves and its target
        // tile agree.
        AI(ship).ProcessPath(Route(ship, c.moves, m_pMap->GetTileIndex(c.tiles.back()[0], c.tiles.back()[1])));
        EXPECT_EQ(c.tiles, SailRoute(ship)) << c.what;
    }
}

TEST_F(ShipTest, AVoyageToADestinationTheSeaCannotReachIsGivenUp)
{
    // Placed site and castle site differ on purpose: the voyage is judged by the placed site (20,
    // 20), not by the castle at (19, 19).
    MakeParcel(3, Parcel::KIND_TOWN, 0, {20, 20}, {19, 19});
    const struct
    {
        const char* what;
        int32_t moves;
        int32_t toTile;
        // Only a failed search for the destination's own site clears the destination to -1. A
        // failure toward (15, 15) says nothing about parcel 3, so the ship keeps it.
        int32_t destinationAfter;
    } cases[] = {
        {"no route to the destination's site", 0, m_pMap->GetTileIndex(20, 20), -1},
        {"no route to another tile", 0, m_pMap->GetTileIndex(15, 15), 3},
        {"a route to the site", 1, m_pMap->GetTileIndex(20, 20), 3},
    };
    for (const auto& c : cases)
    {
        Ships().Clear();
        cServerResourceShip& ship = AddShip(10, 10);
        ship.GetShipData().SetDestinationParcel(3);
        // Set by hand as if a request were pending. A reply must clear it in each case, failed or
        // not, or the ship would go on waiting for an answer it already had.
        ship.GetShipData().m_uFlags |= ShipData::FLAG_WAITING_FOR_PATH;
        // The vector holds c.moves copies of direction 2, so a count of 0 gives the empty route of
        // a failed search.
        AI(ship).ProcessPath(Route(ship, std::vector<uint8_t>(size_t(c.moves), 2), c.toTile));
        EXPECT_EQ(c.destinationAfter, ship.GetShipData().m_iDestinationParcelID) << c.what;
        EXPECT_EQ(0u, ship.GetShipData().m_uFlags & ShipData::FLAG_WAITING_FOR_PATH) << c.what;
        EXPECT_EQ(c.moves > 0 ? 1 : 0, ship.GetShipData().m_PathQueue.m_iCount) << c.what;
    }
}

TEST_F(ShipTest, TheArmyOnBoardMovesWithTheShipEveryTickOfAStep)
{
    cServerResourceShip& ship = AddShip(10, 10);
    cServerResourceArmy& army = AddArmy(0, 4, 4);
    ArmyData& a = army.GetArmyData();
    ShipData& d = ship.GetShipData();
    // Destination -1 gives the army no place to land, so it stays aboard for the whole
    // measurement.
    d.TakeArmyAboardFor(a, -1);
    EXPECT_TRUE(a.m_uFlags & ArmyData::FLAG_ON_SHIP);
    EXPECT_EQ(&a, d.GetArmyAboard());
    EXPECT_EQ(TileOf(d), TileOf(a)) << "boarding puts the army on the ship";
    d.m_iHeading = d.m_iTargetHeading = 0;  // facing east: no turn first
    // Two moves east end two tiles away, not beside the ship, so they are sailed as two straight
    // steps of equal length.
    AI(ship).ProcessPath(Route(ship, {2, 2}, m_pMap->GetTileIndex(12, 10)));
    int32_t moving = 0;
    for (int32_t i = 0; i < 40; ++i)
    {
        Ships().Tick();
        ++GetServerGame().m_iTick;
        moving += (d.m_uFlags & ShipData::FLAG_STEPPING) ? 1 : 0;
        // Exact equality is meant: the army takes over the ship's coordinates within the same
        // tick. An army that lagged one tick behind would differ as soon as the ship moves.
        ASSERT_EQ(d.m_Position[0], a.m_Position[0]) << "tick " << i;
        ASSERT_EQ(d.m_Position[1], a.m_Position[1]) << "tick " << i;
        EXPECT_TRUE(ArmyAISamePoint(a.m_Position, a.m_MoveTarget)) << "the army's own target follows";
    }
    EXPECT_EQ((std::array<int32_t, 2>{12, 10}), TileOf(a));
    // Two tiles at half a world unit a tick, the last tick of each step onto its target.
    float a0[3], a1[3];
    m_pMap->GetTileWorldPosition(10, 10, a0);
    m_pMap->GetTileWorldPosition(11, 10, a1);
    // The ticks of one step are the tile distance over the step length, cut to a whole number and
    // then doubled for two steps. With tiles 2.0 apart and 0.5 a tick, that is 4 ticks a step and
    // 8 in all.
    EXPECT_EQ(2 * int32_t((a1[0] - a0[0]) / ShipData::kDefaultStepLength), moving);
}

TEST_F(ShipTest, AnArmyLandsOnAPortsCastleSiteOrAnOpenTileOfAFiefNearItsSite)
{
    MakeParcel(4, Parcel::KIND_TOWN, 0, {5, 18}, {6, 17});
    MakeParcel(5, Parcel::KIND_FIEF, 0, {15, 18}, {14, 17});
    MakeParcel(6, Parcel::KIND_FIEF, 0, {20, 5});  // no castle site
    // Parcel 5's tiles are 13..17 x 16..20; its placed site is not open land.
    ASSERT_NO_FATAL_FAILURE(path_test::PathMap::SetParcelsOf(*m_pMap, [](int32_t x, int32_t y) {
        // The box of parcel 5 is tested first. The rest splits into parcel 4 in the lower left and
        // parcel 6 elsewhere, so each site given above lies on its own parcel's land.
        if (x >= 13 && x <= 17 && y >= 16 && y <= 20)
            return 5;
        return x < 10 && y > 14 ? 4 : 6;
    }));
    // Only the land bit 0x10 is taken off; the bit 0x1000 for ships stays.
    m_pMap->SetTileFlags(15, 18, 0x10, false);
    const struct
    {
        const char* what;
        int32_t parcel;
        bool lands;
        std::array<int32_t, 2> tile;
    } cases[] = {
        {"a port town: its castle site", 4, true, {6, 17}},
        {"a fief: an open tile of it beside the site", 5, true, {15, 18}},
        {"a parcel region without a castle site", 6, false, {}},
    };
    for (const auto& c : cases)
    {
        Ships().Clear();
        // The ship starts with port 4, so the checks can tell a port that was cleared by the
        // landing from one left alone.
        cServerResourceShip& ship = AddShip(10, 10, 4);
        cServerResourceArmy& army = AddArmy(0, 4, 4);
        ShipData& d = ship.GetShipData();
        d.TakeArmyAboardFor(army.GetArmyData(), c.parcel);
        // Boarding may have logged events of its own; clearing them lets the count below cover the
        // landing alone.
        m_pMessages->m_Events.clear();
        d.LandArmyAt(c.parcel);
        const ArmyData& a = army.GetArmyData();
        EXPECT_EQ(c.lands, (a.m_uFlags & ArmyData::FLAG_ON_SHIP) == 0) << c.what;
        EXPECT_EQ(c.lands ? nullptr : &a, d.GetArmyAboard()) << c.what;
        // A landing takes both destination and port from the ship, which leaves it to be removed
        // by the list's next tick. A refused landing changes neither, and the army stays aboard.
        EXPECT_EQ(c.lands ? -1 : c.parcel, d.m_iDestinationParcelID) << c.what;
        EXPECT_EQ(c.lands ? -1 : 4, d.m_iParcelID) << c.what;
        if (!c.lands)
            continue;
        const std::array<int32_t, 2> at = TileOf(a);
        // For the fief the case's tile is the centre to search around, not the expected result.
        if (c.parcel == 5)
        {
            EXPECT_NE(c.tile, at) << "not the site itself, which is not open";
            EXPECT_EQ(5, m_pMap->GetParcelAtTile(at[0], at[1]));
            // The larger of the two offsets is at most 1, so with the centre excluded the army
            // stands on one of its eight neighbours: x 14..16 and y 17..19, all within parcel 5.
            EXPECT_LE(std::max(std::abs(at[0] - c.tile[0]), std::abs(at[1] - c.tile[1])), 1);
        }
        else
            EXPECT_EQ(c.tile, at) << c.what;
        ASSERT_EQ(1u, m_pMessages->m_Events.size()) << c.what;
        EXPECT_EQ(ShipData::kEventArmyDisembarked, m_pMessages->m_Events[0].m_iType);
        // A ship without an owner has nobody to notify, so a negative owner passes as well.
        EXPECT_TRUE(m_pMessages->m_Events[0].IsRecipient(d.m_iOwnerPlayerId) || d.m_iOwnerPlayerId < 0);
    }
}

TEST_F(ShipTest, AShipSailsToItsDestinationsSiteAndLandsItsArmy)
{
    MakeParcel(4, Parcel::KIND_TOWN, 0, {4, 4}, {3, 3});
    MakeParcel(9, Parcel::KIND_CITY, 1, {16, 12}, {17, 13});
    cServerResourceShip* ship = Ships().CreateShipAtParcel(4, true);
    ASSERT_NE(nullptr, ship);
    cServerResourceArmy& army = AddArmy(0, 3, 3);
    // No route is handed over here, unlike in the tests that call ProcessPath: the ship has to
    // request one itself and follow the reply.
    ship->GetShipData().TakeArmyAboardFor(army.GetArmyData(), 9);
    const int32_t id = ship->GetShipData().GetID();
    m_pMessages->m_Log.clear();
    int32_t ticks = 0;
    // The loop stops in the tick that lands the army. The bound of 2000 only keeps a ship that
    // never arrives from hanging the test, and the check after the loop then fails.
    for (; ticks < 2000 && (army.GetArmyData().m_uFlags & ArmyData::FLAG_ON_SHIP); ++ticks)
    {
        EXPECT_NE(nullptr, Ships().GetShip(id)) << "tick " << ticks;
        Tick(), Ships().Tick();
    }
    EXPECT_EQ(0u, army.GetArmyData().m_uFlags & ArmyData::FLAG_ON_SHIP) << "landed";
    EXPECT_EQ((std::array<int32_t, 2>{17, 13}), TileOf(army.GetArmyData())) << "on the city's castle site";
    // Delivered, without port or destination: it went at the end of that tick.
    EXPECT_EQ(nullptr, Ships().GetShip(id));
    // Must stop the test when it fails, as back() on an empty vector is undefined.
    ASSERT_FALSE(m_pMessages->m_Log.empty());
    EXPECT_EQ("remove " + std::to_string(id), m_pMessages->m_Log.back());
}

TEST_F(ShipTest, AShipThatStoodStillTellsTheClientsOnceWhenItStartsMoving)
{
    cServerResourceShip& ship = AddShip(10, 10);
    ShipData& d = ship.GetShipData();
    GetServerGame().m_iTick = 50;
    float p[3] = {d.m_Position[0], d.m_Position[1], d.m_Position[2]};
    const std::string motion = "motion " + std::to_string(d.GetID());
    std::vector<std::string> expected;
    // Ticks 50 to 55 follow each other without a gap and count as one movement, so only the first
    // adds a notice.
    for (int32_t tick = 50; tick < 56; ++tick)
    {
        GetServerGame().m_iTick = tick;
        p[0] += 0.5f;
        d.SetPosition(p);
        if (tick == 50)
            expected.push_back(motion);
    }
    EXPECT_EQ(expected, m_pMessages->m_Log) << "one notice at the start, none while it keeps moving";
    GetServerGame().m_iTick = 60;
    // The position is the same one as in tick 55. What brings the second notice is the gap of
    // ticks 56 to 59 without a call, not the distance moved.
    d.SetPosition(p);
    expected.push_back(motion);
    EXPECT_EQ(expected, m_pMessages->m_Log) << "moving again after standing still";
}

TEST_F(ShipTest, IdleShipsAtAPortAreReusedOrMadeAndAnnounced)
{
    MakeParcel(4, Parcel::KIND_TOWN, 2, {4, 4}, {3, 3});
    MakeParcel(5, Parcel::KIND_FIEF, 2, {8, 8}, {7, 7});
    EXPECT_EQ(nullptr, Ships().CreateShipAtParcel(5, true)) << "a fief is no port";
    // No parcel 600 was made, so the lookup fails and no ship results.
    EXPECT_EQ(nullptr, Ships().CreateShipAtParcel(600, true));
    cServerResourceShip* idle = Ships().GetIdleShipAtParcel(4);
    ASSERT_NE(nullptr, idle);
    const int32_t first = idle->GetShipData().GetID();
    // The log reads ship, owner, parcel: owner 2 comes from the parcel's region, and the new ship
    // takes it over.
    EXPECT_EQ(std::vector<std::string>{"create " + std::to_string(first) + " 2 4"}, m_pMessages->m_Log);
    EXPECT_EQ(2, idle->GetShipData().m_iOwnerPlayerId);
    EXPECT_EQ(idle, Ships().GetIdleShipAtParcel(4)) << "the idle one again";
    // A destination alone makes the ship busy, although it has not moved and still belongs to port
    // 4.
    idle->GetShipData().SetDestinationParcel(5);
    cServerResourceShip* second = Ships().GetIdleShipAtParcel(4);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(idle, second) << "a busy ship is not idle: a new one is made";
    // Two entries for three successful requests: handing out the idle ship again announces
    // nothing.
    EXPECT_EQ(2u, m_pMessages->m_Log.size());
}

TEST_F(ShipTest, TheTickRemovesShipsWithNeitherPortNorDestinationAndSweepsOnesTheirOwnTickRemoved)
{
    // An AI that removes its own ship from the list while it runs.
    class cSelfRemovingAI : public cServerResourceShipAI
    {
    public:
        using cServerResourceShipAI::cServerResourceShipAI;
        void Tick() override
        {
            cServerResourceShipAI::Tick();
            // Removes the ship in the middle of the list's own pass. The list may therefore only
            // empty or mark the entry now and destroy the ship later, since this method still runs
            // on it.
            g_pServerShipList->ClientRemoveShip(static_cast<cServerResourceShip*>(GetOwner())->GetShipData().GetID());
            // This AI and its ship still exist until the pass ends.
            m_iTicks++;
        }
        // Written after the removal, so the AI's memory must still be valid at that point.
        int32_t m_iTicks = 0;
    };
    // The four ships cover a port without a destination, a destination without a port, neither of
    // the two, and a removal from within the tick. The list holds its ships by pointer, so these
    // references survive later additions.
    cServerResourceShip& docked = AddShip(2, 2, 4);
    cServerResourceShip& sailing = AddShip(4, 4, -1);
    sailing.GetShipData().SetDestinationParcel(7);
    cServerResourceShip& delivered = AddShip(6, 6, -1);
    cServerResourceShip& self = AddShip(8, 8, 4);
    self.SetAI(std::make_unique<cSelfRemovingAI>(&self));
    // The IDs are copied before the tick, because two of the references refer to destroyed ships
    // after it.
    const int32_t ids[4] = {docked.GetShipData().GetID(), sailing.GetShipData().GetID(),
                            delivered.GetShipData().GetID(), self.GetShipData().GetID()};
    Ships().Tick();
    EXPECT_NE(nullptr, Ships().GetShip(ids[0])) << "a ship at its port stays";
    EXPECT_NE(nullptr, Ships().GetShip(ids[1])) << "a ship under way stays";
    EXPECT_EQ(nullptr, Ships().GetShip(ids[2])) << "a delivered ship goes";
    EXPECT_EQ(nullptr, Ships().GetShip(ids[3])) << "a ship its own tick removed is gone after the pass";
    EXPECT_EQ(2u, Ships().GetShipCount());
    for (const auto& s : Ships().GetShips())
        EXPECT_NE(nullptr, s.get()) << "no empty slot is left";
    // Only the removal decided by the list is announced; ClientRemoveShip takes a ship out without
    // a message.
    EXPECT_EQ(std::vector<std::string>{"remove " + std::to_string(ids[2])}, m_pMessages->m_Log);
}

TEST_F(ShipTest, RemovingAParcelsShipsSetsTheirArmiesAshoreOnlyWhenLanding)
{
    for (const bool landing : {false, true})
    {
        Ships().Clear();
        cServerResourceShip& ship = AddShip(3, 3, 4);
        // A ship of another parcel, which has to survive: it is the one counted below.
        AddShip(9, 9, 5);
        cServerResourceArmy& army = AddArmy(0, 4, 4);
        ship.GetShipData().TakeArmyAboardFor(army.GetArmyData(), 9);
        // The call removes the ship even with an army aboard. The flag decides only whether that
        // army is set ashore first or keeps FLAG_ON_SHIP.
        Ships().RemoveEmptyParcelShip(4, landing);
        EXPECT_EQ(1u, Ships().GetShipCount()) << landing;
        EXPECT_EQ(!landing, (army.GetArmyData().m_uFlags & ArmyData::FLAG_ON_SHIP) != 0) << landing;
    }
}

// The ship chunk's body: the fields of one ship record as the resource-data
// version gives them.
struct sShipBytes
{
    int32_t id = 40;
    // Fractions that tell truncating from rounding: 90.7 must load as 90, where rounding would
    // give 91.
    float target = 90.7f, heading = 45.2f;
    int32_t army = -1;
    // The record has no field tags, so the order and width of these writes are the format and must
    // match what Load reads.
    void Write(cByteWriter& out, int32_t version) const
    {
        out.WriteS32(7);  // type ID
        for (float f : {12.0f, 14.0f, 0.5f})
            out.WriteF32(f);
        out.WriteS32(id);
        // The aboard flag is written even when the army ID is -1 or unknown, so the loader has to
        // take it off itself. The bit 0x20 is there to show that other flags pass through.
        out.WriteU32(ShipData::FLAG_ARMY_ABOARD | 0x20);
        // The first three are owner 3, parcel 4 and destination 9, as the load test checks them.
        for (int32_t v : {3, 4, 9, 6})
            out.WriteS32(v);
        out.WriteF32(0.5f);
        for (float f : {16.0f, 14.0f, 0.5f})
            out.WriteF32(f);
        // From version 5 on the two headings are whole numbers; before that they are floats. Both
        // take four bytes, so a wrong version would misread the values without shifting the fields
        // after them.
        if (version >= 5)
        {
            out.WriteS32(int32_t(target));
            out.WriteS32(int32_t(heading));
        }
        else
        {
            out.WriteF32(target);
            out.WriteF32(heading);
        }
        out.WriteS32(8);
        out.WriteS32(army);
        cPathQueue().Save(out);
    }
};

TEST_F(ShipTest, ShipsLoadWithHeadingsOfEitherVersionAndTheirArmyWhenItStillExists)
{
    cServerResourceArmy& army = AddArmy(0, 4, 4);
    const struct
    {
        const char* what;
        int32_t version;
        int32_t armyID;
        bool aboard;
    } cases[] = {
        {"version 4: float headings truncated", 4, -1, false},
        {"version 7 with its army", 7, army.GetID(), true},
        {"an army that no longer exists", 7, 9999, false},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes;
        cByteWriter out(bytes);
        out.WriteS32(cServerShipList::kChunkTag);
        out.WriteS32(1);
        sShipBytes ship;
        ship.army = c.armyID;
        ship.Write(out, c.version);
        cServerShipList list;
        cByteReader in(bytes.data(), bytes.size());
        // The chunk does not hold its version, so the caller has to pass the one the bytes were
        // written with.
        ASSERT_TRUE(list.Load(in, c.version)) << c.what;
        ASSERT_EQ(1u, list.GetShipCount());
        const ShipData& d = list.GetShips()[0]->GetShipData();
        EXPECT_EQ(40, d.GetID());
        EXPECT_EQ(90, d.m_iTargetHeading) << c.what;
        EXPECT_EQ(45, d.m_iHeading) << c.what;
        EXPECT_EQ(3, d.m_iOwnerPlayerId);
        EXPECT_EQ(4, d.m_iParcelID);
        EXPECT_EQ(9, d.m_iDestinationParcelID);
        EXPECT_EQ(8, d.m_iStepsLeft);
        // The record stores just an army ID, which is looked up among the game's armies. The
        // pointer must be that very army, or null for -1 and for 9999.
        EXPECT_EQ(c.aboard ? &army.GetArmyData() : nullptr, d.GetArmyAboard()) << c.what;
        EXPECT_EQ(c.aboard, (d.m_uFlags & ShipData::FLAG_ARMY_ABOARD) != 0) << c.what;
        EXPECT_TRUE(d.m_uFlags & 0x20) << "the other flags are kept";
    }
}

TEST_F(ShipTest, TheShipChunkSavesAndLoadsAgainAndRejectsBadCountsAndIDs)
{
    cServerResourceArmy& army = AddArmy(0, 4, 4);
    cServerResourceShip& a = AddShip(3, 3, 4);
    a.GetShipData().TakeArmyAboardFor(army.GetArmyData(), 9);
    a.GetShipData().m_iHeading = 135;
    AddShip(9, 9, 5);
    std::vector<uint8_t> saved;
    {
        cByteWriter out(saved);
        Ships().Save(out);
    }
    {
        cServerShipList copy;
        cByteReader in(saved.data(), saved.size());
        ASSERT_TRUE(copy.Load(in, kResourceDataVersion));
        ASSERT_EQ(2u, copy.GetShipCount());
        std::vector<uint8_t> again;
        cByteWriter out(again);
        copy.Save(out);
        // Byte equality covers each saved field at once, including those without a check of their
        // own here.
        EXPECT_EQ(saved, again);
        EXPECT_EQ(&army.GetArmyData(), copy.GetShips()[0]->GetShipData().GetArmyAboard());
    }
    // The count is written as given and not taken from the records, so a case can claim more ships
    // than it holds.
    const auto body = [](int32_t count, std::vector<sShipBytes> ships) {
        std::vector<uint8_t> bytes;
        cByteWriter out(bytes);
        out.WriteS32(cServerShipList::kChunkTag);
        out.WriteS32(count);
        for (const sShipBytes& s : ships)
            s.Write(out, kResourceDataVersion);
        return bytes;
    };
    sShipBytes one, two, armyID;
    two.id = 41;
    // Armies and ships share one range of IDs, so a ship record with a living army's ID has to be
    // refused.
    armyID.id = army.GetID();
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
        // Ships left in the list after the load, also after a failed one. Three claimed with two
        // whole records leaves 0, not 2, so the count is held against the bytes before a ship is
        // added. A repeated ID shows only at the second record, when the first ship is already
        // listed, so 1 remains.
        size_t ships;
    } cases[] = {
        {"two ships", body(2, {one, two}), true, 2},
        {"no ships", body(0, {}), true, 0},
        {"a count beyond the bytes", body(3, {one, two}), false, 0},
        {"a negative count", body(-1, {}), false, 0},
        {"a huge count", body(0x7fffffff, {one}), false, 0},
        {"two ships of one ID", body(2, {one, one}), false, 1},
        {"a ship with an army's ID", body(1, {armyID}), false, 0},
        {"a cut record", std::vector<uint8_t>(saved.begin(), saved.end() - 6), false, 0},
    };
    for (const auto& c : cases)
    {
        cServerShipList list;
        cByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.loads, list.Load(in, kResourceDataVersion)) << c.what;
        EXPECT_EQ(c.ships, list.GetShipCount()) << c.what;
    }
}
}  // namespace

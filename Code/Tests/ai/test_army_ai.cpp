// The army AI on a small open kingdom map: turning before a step, the ticks a
// step takes on and off road, under forced march and in retreat, the order
// entry, the routes it keeps, its removal, and a march that asks the worker for
// a route, follows it and reports its arrival the same way twice.
#include "ai/cServerResourceArmyAI.h"

#include <array>
#include <cstring>

#include "ArmyAIFixture.h"
#include "ServerReset.h"
#include "ai/cFindMove.h"
#include "core/ByteStream.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPoliticalRelationships.h"
#include "resource/cArmyTuning.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "shell/util_Game.h"

namespace
{
using ArmyAITest = ArmyAIFixture<>;
}  // namespace

TEST_F(ArmyAITest, AnArmyTurnsAtItsTurnRateBeforeItMoves)
{
    struct Case
    {
        int32_t heading, direction, rate;
        int32_t turningTicks;
    };
    // Direction 0 is heading 90 and each further direction turns 45 degrees back, so 2 is heading
    // 0 and 4 is 270. From 260 at 45 a tick the army passes 215, 170 and 125, and the fourth tick
    // covers only the 35 degrees left. From 0 to 270 at 24 it passes 336, 312 and 288 before it
    // stops on 270.
    const Case cases[] = {
        {260, 0, 45, 4},  // 170 degrees to heading 90
        {90, 0, 45, 0},   // already facing the tile
        {0, 1, 45, 1},    // 45 degrees in one tick
        {0, 4, 24, 4},    // 90 degrees the short way round, through 336
        {350, 2, 45, 1},  // across 0
    };
    for (const Case& c : cases)
    {
        cServerResourceArmy& army = AddArmy(0, 10, 10);
        cServerResourceArmyData& d = army.GetArmyData();
        d.SetHeading(c.heading);
        d.m_iTurnRate = c.rate;
        army.GetArmyAI()->BeginStep(c.direction);
        const float start[3] = {d.m_Position[0], d.m_Position[1], d.m_Position[2]};
        int32_t turning = 0;
        // A tick counts as turning while the position stays exactly where it was. The tick that
        // first moves the army fails the condition before the count goes up, so it is left out.
        // The limit of 20 ends the loop if the army never moves.
        while (!army.GetArmyAI()->StepAlongPath() && d.m_Position[0] == start[0] && d.m_Position[1] == start[1] &&
               turning < 20)
            ++turning;
        EXPECT_EQ(c.turningTicks, turning) << c.heading << " to direction " << c.direction;
        // The last turning tick is shortened to what is left, so the heading ends exactly on the
        // target instead of swinging past it.
        EXPECT_EQ(d.m_iTargetHeading, d.m_iHeading);
        Armies().DestroyAndRemoveArmy(&army);
    }
}

TEST_F(ArmyAITest, RoadsForcedMarchAndRetreatShortenAStep)
{
    struct Case
    {
        const char* what;
        uint16_t ground;
        bool forced, retreating;
        int32_t ticks;  // off road, 2 s a tile at 15 ticks a second: 30
    };
    // A road takes 0.6 of the open-ground time, 30 to 18 ticks, and rough ground doubles it.
    // Forced march and retreat each divide the time by 1.5, and the factors multiply: both
    // together give 30 / 2.25 = 13.3, and a forced march on a road 18 / 1.5 = 12.
    const Case cases[] = {
        {"open ground", 0, false, false, 30},  {"road 0x8", 0x8, false, false, 18},
        {"road 0x800", 0x800, false, false, 18}, {"rough 0x40", 0x40, false, false, 60},
        {"forced march", 0, true, false, 20},  {"retreat", 0, false, true, 20},
        {"both", 0, true, true, 13},           {"forced march on a road", 0x8, true, false, 12},
    };
    for (const Case& c : cases)
    {
        cServerResourceArmy& army = AddArmy(0, 10, 10);
        cServerResourceArmyData& d = army.GetArmyData();
        // Every case steps onto the same tile, so all its flags are cleared first. Otherwise the
        // road of an earlier case would still speed up the later ones.
        m_pMap->SetTileFlags(11, 10, 0xffff, false);
        m_pMap->SetTileFlags(11, 10, c.ground, true);
        if (c.forced)
            d.m_uFlags |= cServerResourceArmyData::FLAG_FORCE_MARCH;
        d.m_bRetreating = c.retreating;
        // Heading 0 already faces direction 2, so no turning ticks are mixed into the count of the
        // step.
        d.SetHeading(0);
        army.GetArmyAI()->BeginStep(2);
        // The step count is truncated: a count a hair below the whole number loses a tick.
        EXPECT_NEAR(c.ticks, TicksToArrive(*army.GetArmyAI()), 1) << c.what;
        int32_t x = 0, y = 0;
        d.GetTilePosition(x, y);
        EXPECT_EQ(11, x) << c.what;
        EXPECT_EQ(10, y) << c.what;
        Armies().DestroyAndRemoveArmy(&army);
    }
}

TEST_F(ArmyAITest, OnlyTheServersWalkRecordsTheMovementAndTheTurn)
{
    for (const bool server : {true, false})
    {
        cServerResourceArmy& army = AddArmy(0, 10, 10);
        cServerResourceArmyData& d = army.GetArmyData();
        d.SetHeading(0);
        // -5 marks both ticks as not recorded, and the game's tick is set to 40 so that a recorded
        // value can't be mistaken for it.
        d.m_iLastMoveTick = d.m_iLastTurnTick = -5;
        GetServerGame().m_iTick = 40;
        army.GetArmyAI()->BeginStep(0);  // a quarter turn, then a step
        // Both calls turn and move the army in the same way. Eight of them are enough to finish
        // the quarter turn and begin the step, so both kinds of recording get their chance.
        for (int32_t i = 0; i < 8; ++i)
            server ? army.GetArmyAI()->StepAlongPath() : army.GetArmyAI()->StepTowardTarget();
        // The heading is checked for both walks, which shows that the unrecorded one did turn and
        // did not merely stand still.
        EXPECT_EQ(90, d.m_iHeading) << server;
        EXPECT_EQ(server ? 40 : -5, d.m_iLastTurnTick) << server;
        EXPECT_EQ(server ? 40 : -5, d.m_iLastMoveTick) << server;
        Armies().DestroyAndRemoveArmy(&army);
    }
}

TEST_F(ArmyAITest, AnOrderToItsOwnTileChangesNothing)
{
    cServerResourceArmy& army = AddArmy(0, 5, 5);
    cServerResourceArmyData& d = army.GetArmyData();
    // The attack order is there to be lost: a move to the army's own tile must return before it
    // replaces the current order or asks the worker for a route.
    d.OrderAttackArmy(77);
    army.GetArmyAI()->OrderMove(5, 5);
    ASSERT_EQ(1, d.GetOrderCount());
    EXPECT_EQ(cServerArmyOrder::KIND_ATTACK_ARMY, d.GetCurrentOrder()->GetKind());
    EXPECT_EQ(0u, m_Finder.GetPendingRequestCount());
    EXPECT_EQ(0u, d.m_uFlags & cServerResourceArmyAI::FLAG_WAITING_FOR_PATH);

    army.GetArmyAI()->OrderMove(9, 5);
    // The move takes the place of the attack order and is not queued behind it, so the count stays
    // at 1.
    ASSERT_EQ(1, d.GetOrderCount());
    EXPECT_EQ(cServerArmyOrder::KIND_MOVE, d.GetCurrentOrder()->GetKind());
    EXPECT_NE(0u, d.m_uFlags & cServerResourceArmyAI::FLAG_WAITING_FOR_PATH);
}

TEST_F(ArmyAITest, OnlyAFieldArmyThatCanReceiveOrdersTakesAMove)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        bool retreating;
        bool takes;
    };
    // Each refusing case has a single obstacle, so each is shown to be enough by itself. A refused
    // army ends with no order at all, as it had none before.
    const Case cases[] = {
        {"free field army", 0, false, true},       {"castle garrison", 0x10, false, false},
        {"in combat", 0x1, false, false},          {"on a ship", 0x4000, false, false},
        {"post-combat pause", 0x2000, false, false}, {"wooed", 0x8000, false, false},
        {"retreating", 0, true, false},
    };
    for (const Case& c : cases)
    {
        cServerResourceArmy& army = AddArmy(0, 5, 5);
        army.GetArmyData().m_uFlags |= c.flags;
        army.GetArmyData().m_bRetreating = c.retreating;
        army.GetArmyAI()->OrderMove(9, 5);
        EXPECT_EQ(c.takes ? 1 : 0, army.GetArmyData().GetOrderCount()) << c.what;
        Armies().DestroyAndRemoveArmy(&army);
    }
}

TEST_F(ArmyAITest, AttackingAnAlliedArmyDeclaresWarFirstEvenWhenRefused)
{
    // Houses 0 and 1 must exist as players before relations between them are set and war is
    // declared.
    gGame.m_PlayerList.Add();
    gGame.m_PlayerList.Add();
    cWarRecorder wars;
    cAgreementSystem* saved = g_pAgreementSystem;
    // The recorder stands in for the global agreement system, so the declarations can be counted
    // for each case.
    g_pAgreementSystem = &wars;
    struct Case
    {
        const char* what;
        int32_t scenarioCode;  // 2 peace, 3 alliance
        uint32_t flags;
        bool accepted;
        size_t declarations;
    };
    const Case cases[] = {
        {"ally, commandable", 3, 0, true, 1},
        {"ally, garrison army refuses", 3, 0x10, false, 1},
        {"at peace", 2, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        wars.m_Made.clear();
        GetPoliticalRelationships().SetRelation(0, 1, c.scenarioCode);
        cServerResourceArmy& army = AddArmy(0, 5, 5);
        cServerResourceArmy& enemy = AddArmy(1, 8, 8);
        army.GetArmyData().m_uFlags |= c.flags;
        // The garrison case returns false and still has one declaration. War on an ally is
        // therefore declared before the check whether this army can take orders, and swapping the
        // two would change what a refused order does.
        EXPECT_EQ(c.accepted, army.GetArmyAI()->OrderAttackArmy(enemy.GetID())) << c.what;
        ASSERT_EQ(c.declarations, wars.m_Made.size()) << c.what;
        if (c.declarations)
        {
            EXPECT_EQ((std::array<int32_t, 3>{0, 0, 1}), wars.m_Made[0]) << c.what;
        }
        // The same order again is refused.
        EXPECT_FALSE(army.GetArmyAI()->OrderAttackArmy(enemy.GetID())) << c.what;
        // An army can't be ordered against itself. For the garrison army both refusals follow from
        // its flag alone, so the repeated order is really tested by the two cases that were
        // accepted.
        EXPECT_FALSE(army.GetArmyAI()->OrderAttackArmy(army.GetID())) << c.what;
        Armies().DestroyAndRemoveArmy(&army);
        Armies().DestroyAndRemoveArmy(&enemy);
    }
    g_pAgreementSystem = saved;
}

TEST_F(ArmyAITest, ANewRouteReleasesTheQueuedOnesSoAnEleventhIsNeverQueued)
{
    cServerResourceArmy& army = AddArmy(0, 5, 5);
    cServerResourceArmyData& d = army.GetArmyData();
    cPathResult r;
    r.m_info.m_NumMoves = 3;
    r.m_Moves[0] = r.m_Moves[1] = r.m_Moves[2] = 2;
    const cMoveBuffer& buffer = m_Finder.GetMoveBuffer();
    // Each result releases the routes already queued before it stores its own, so the count stays
    // at 1 through all eleven. The goal tile differs on every turn to show that the newest route
    // is the one kept.
    for (int32_t i = 0; i < 11; ++i)
    {
        r.m_info.m_iToTile = 100 + i;
        army.GetArmyAI()->ProcessPath(r);
        ASSERT_EQ(1, d.m_PathQueue.m_iCount) << i;
        EXPECT_EQ(100 + i, d.m_PathQueue.m_iGoalTile);
        // The released routes' bytes are free again: every route lands at the same place.
        EXPECT_EQ(0, d.m_PathQueue.m_Queued[0]);
    }
    // A stored route is its moves and an end mark. Three moves fill bytes 0 to 2, the mark is byte
    // 3, and byte 4 is still free after eleven routes.
    EXPECT_EQ(kMoveEnd, buffer.GetBytes()[3]);
    EXPECT_EQ(kMoveFree, buffer.GetBytes()[4]);
    // An empty result gives up the order.
    d.OrderMove(9, 9);
    r.m_info.m_NumMoves = 0;
    army.GetArmyAI()->ProcessPath(r);
    EXPECT_EQ(0, d.GetOrderCount());
    EXPECT_EQ(-1, d.m_PathQueue.m_iCurrent);
    EXPECT_EQ(0, d.m_PathQueue.m_iCount);
}

TEST_F(ArmyAITest, AnArmyToBeRemovedDisappearsInItsNextTick)
{
    cServerResourceArmy& army = AddArmy(0, 5, 5);
    // The id is copied first because the tick destroys the army and the reference can't be used
    // afterwards.
    const int32_t id = army.GetID();
    army.GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_TO_BE_REMOVED;
    Tick();
    EXPECT_EQ(nullptr, Armies().GetArmy(id));
}

TEST_F(ArmyAITest, AMoveEndsWithItsMessageOnlyOnItsTile)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> route;  // from (5, 5) toward the target (9, 5)
        int32_t orders;              // left once the route is walked
        std::vector<int32_t> events;
        size_t requests;
    };
    // Direction 2 goes east and 6 west. The first route ends on (9, 5), which completes the order
    // and sends the message. The second ends on (7, 5), close enough to drop the order but without
    // a message. The third ends on (4, 5), five tiles away, so the order is kept and a new route
    // requested.
    const Case cases[] = {
        {"on the target", {2, 2, 2, 2}, 0, {cServerResourceArmyAI::kEventArmyReachedDestination}, 0},
        {"two tiles short", {2, 2}, 0, {}, 0},
        {"four tiles off: asks again", {6}, 1, {}, 1},
    };
    for (const Case& c : cases)
    {
        cServerResourceArmy& army = AddArmy(0, 5, 5);
        cServerResourceArmyData& d = army.GetArmyData();
        // The order is entered in the army's data directly, not through the AI, so no route is
        // requested and the only route is the one handed over below.
        d.OrderMove(9, 5);
        cPathResult r;
        r.m_info.m_NumMoves = int32_t(c.route.size());
        std::copy(c.route.begin(), c.route.end(), r.m_Moves);
        army.GetArmyAI()->ProcessPath(r);
        m_pEvents->Types().clear();
        // The walk is over when the order is gone or when the army waits for a new route. Four
        // tiles at about 30 ticks each fit well within the 400.
        for (int32_t i = 0; i < 400 && !(d.m_uFlags & cServerResourceArmyAI::FLAG_WAITING_FOR_PATH) &&
                            d.GetOrderCount() > 0;
             ++i)
            army.GetArmyAI()->Tick();
        EXPECT_EQ(c.orders, d.GetOrderCount()) << c.what;
        EXPECT_EQ(c.events, m_pEvents->Types()) << c.what;
        // The worker may hold a request it has taken but not yet answered.
        m_Finder.WaitForPending();
        // The worker runs beside the test, so the request may still be pending or already be
        // answered. The sum of both counts is the same either way.
        EXPECT_EQ(c.requests, m_Finder.GetPendingRequestCount() + m_Finder.GetResultCount()) << c.what;
        // A route left over from this case must not be delivered to an army of the next one.
        m_Finder.ClearQueues();
        Armies().DestroyAndRemoveArmy(&army);
    }
}

TEST_F(ArmyAITest, AnArmyCrossingIntoAForeignParcelIsAnnouncedToItsOwner)
{
    // Parcel 1 west of column 12, parcel 2 (house 1's) from there on.
    ASSERT_TRUE(m_pMap->CreateTileIdGrid(24, 24, false));
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x)
            m_pMap->SetTileParcel(x, y, x < 12 ? 1 : 2);
    const float at[3] = {0, 0, 0};
    // Only parcel 2 gets a parcel object and an owner. Parcel 1 is just a number on the tiles, so
    // going from column 12 to 11 meets no foreign owner.
    GetServerGame().GetResourceLevel().m_Parcels.CreateParcel(0, 2, at)->m_iOwner = 1;
    struct Case
    {
        const char* what;
        int32_t x, direction;
        int32_t scenarioRelation;  // 0 war, 2 peace, 3 alliance
        size_t announced;
    };
    const Case cases[] = {
        {"into a foe's parcel", 11, 2, 0, 1},
        {"into a parcel at peace", 11, 2, 2, 1},
        {"into an ally's parcel", 11, 2, 3, 0},
        {"within its own parcel", 10, 2, 0, 0},
        {"out of the foreign parcel", 12, 6, 0, 0},
    };
    for (const Case& c : cases)
    {
        GetPoliticalRelationships().SetRelation(0, 1, c.scenarioRelation);
        cServerResourceArmy& army = AddArmy(0, c.x, 5);
        m_pEvents->Overwhelming().clear();
        // The crossing is announced as the step begins. The test takes no tick after this call, so
        // an announcement made on arrival would be missed.
        army.GetArmyAI()->BeginStep(c.direction);
        ASSERT_EQ(c.announced, m_pEvents->Overwhelming().size()) << c.what;
        if (c.announced)
        {
            // The announcement carries the army, the parcel it enters and that parcel's owner.
            EXPECT_EQ((std::array<int32_t, 3>{army.GetID(), 2, 1}), m_pEvents->Overwhelming()[0]) << c.what;
        }
        Armies().DestroyAndRemoveArmy(&army);
    }
}

TEST_F(ArmyAITest, AnArmyOutOfCombatRestsEveryTick)
{
    const struct
    {
        const char* what;
        uint32_t flags;
        int32_t restTicks;
    } cases[] = {
        {"idle", 0, 3},
        {"in combat", cServerResourceArmyData::FLAG_IN_COMBAT, 0},
    };
    for (const auto& c : cases)
    {
        cServerResourceArmy& army = AddArmy(0, 5, 5);
        army.GetArmyData().m_uFlags |= c.flags;
        for (int32_t i = 0; i < 3; ++i)
            army.GetArmyAI()->Tick();
        // The timer grows by one in each tick spent out of combat, so three ticks give 3, and in
        // combat it stays at 0.
        EXPECT_EQ(c.restTicks, army.GetArmyData().m_iRestTimer) << c.what;
        Armies().DestroyAndRemoveArmy(&army);
    }
}

TEST_F(ArmyAITest, ThePostCombatPauseRunsOutOrIsSkipped)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        int32_t pause;
        int32_t ticksToEnd;
    };
    // A pause of 3 ends within the third tick. A pause of 0 still needs one tick to clear the
    // flag, and the skip flag 0x400000 ends a pause of 50 in the first tick.
    const Case cases[] = {
        {"three ticks", 0x2000, 3, 3},
        {"already run out", 0x2000, 0, 1},
        {"skipped", 0x2000 | 0x400000, 50, 1},
    };
    for (const Case& c : cases)
    {
        cServerResourceArmy& army = AddArmy(0, 5, 5);
        cServerResourceArmyData& d = army.GetArmyData();
        d.m_uFlags |= c.flags;
        d.m_iPostCombatPause = c.pause;
        // A waiting move order gives the army a reason to ask for a route. Without it, the check
        // below that no request was made would prove nothing.
        d.OrderMove(9, 5);
        int32_t ticks = 0;
        while ((d.m_uFlags & cServerResourceArmyData::FLAG_POST_COMBAT) && ticks < 100)
        {
            army.GetArmyAI()->Tick();
            ++ticks;
        }
        EXPECT_EQ(c.ticksToEnd, ticks) << c.what;
        // The pause's ticks ask for no route.
        EXPECT_EQ(0u, m_Finder.GetPendingRequestCount()) << c.what;
        Armies().DestroyAndRemoveArmy(&army);
    }
}

TEST_F(ArmyAITest, ARouteByteThatIsNoDirectionReleasesTheRoutes)
{
    cServerResourceArmy& army = AddArmy(0, 5, 5);
    cServerResourceArmyData& d = army.GetArmyData();
    d.OrderMove(9, 5);
    cPathResult r;
    r.m_info.m_NumMoves = 2;
    r.m_Moves[0] = 2;
    // Directions run from 0 to 7 in steps of 45 degrees, so 9 is outside them. It comes second so
    // that a valid step is walked before the bad byte is read.
    r.m_Moves[1] = 9;
    army.GetArmyAI()->ProcessPath(r);
    // The first step, to (6, 5), then the byte 9.
    for (int32_t i = 0; i < 200 && (d.HasCurrentPath() || d.m_PathQueue.m_iCount > 0); ++i)
        army.GetArmyAI()->Tick();
    EXPECT_FALSE(d.HasCurrentPath());
    EXPECT_EQ(0, d.m_PathQueue.m_iCount);
    int32_t x = 0, y = 0;
    d.GetTilePosition(x, y);
    EXPECT_EQ(6, x);
    // Byte 1 held the bad move and byte 2 the end mark. Both are free again, so the whole rest of
    // the route was released, not only the byte that was read.
    EXPECT_EQ(kMoveFree, m_Finder.GetMoveBuffer().GetBytes()[1]);
    EXPECT_EQ(kMoveFree, m_Finder.GetMoveBuffer().GetBytes()[2]);
}

TEST_F(ArmyAITest, ARouteNeverComingEndsTheOrderAfter500Ticks)
{
    cServerResourceArmy& army = AddArmy(0, 5, 5);
    cServerResourceArmyData& d = army.GetArmyData();
    d.OrderMove(9, 9);
    // The flag is set by hand and no request is made, so no answer can arrive and only the timeout
    // can end the wait.
    d.m_uFlags |= cServerResourceArmyAI::FLAG_WAITING_FOR_PATH;
    for (int32_t i = 0; i < 500; ++i)
        army.GetArmyAI()->Tick();
    EXPECT_EQ(1, d.GetOrderCount());
    // After 500 ticks the order still stands, and the 501st drops it together with the waiting
    // flag.
    army.GetArmyAI()->Tick();
    EXPECT_EQ(0, d.GetOrderCount());
    EXPECT_EQ(0u, d.m_uFlags & cServerResourceArmyAI::FLAG_WAITING_FOR_PATH);
}

namespace
{
// What one march leaves behind for comparison: the tick its order ended, its messages, and a
// running hash of its positions. The hash takes in every tick, so two marches that arrive together
// by different ways would differ in it.
struct MarchResult
{
    int32_t arrivalTick = -1;
    std::vector<int32_t> events;
    uint64_t trace = 1469598103934665603ull;
};
}  // namespace

TEST_F(ArmyAITest, AMarchFollowsTheWorkersRouteAndReportsItsArrivalTheSameWayTwice)
{
    // A wall across the map with one gap makes the route bend.
    for (int32_t y = 1; y < 20; ++y)
        m_pMap->GetTileMap().GetArmyGrid().bytes[size_t(y * 24 + 12)] = path_test::kBlocked;
    m_pMap->SetTileFlags(4, 4, 0x8, true);
    const auto march = [&] {
        MarchResult result;
        cServerResourceArmy& army = AddArmy(0, 3, 3);
        const int32_t id = army.GetID();
        army.GetArmyAI()->OrderMove(18, 4);
        for (int32_t tick = 0; tick < 3000 && result.arrivalTick < 0; ++tick)
        {
            Tick();
            const cServerResourceArmyData& d = Armies().GetArmy(id)->GetArmyData();
            for (float f : d.m_Position)
            {
                // The raw bits are hashed, not a rounded value, so even a difference in the last
                // bit of a coordinate changes the trace.
                uint32_t bits = 0;
                std::memcpy(&bits, &f, 4);
                result.trace = (result.trace ^ bits) * 1099511628211ull;
            }
            // The end of the order counts as the arrival. The position is checked after the loop,
            // since an order can also end short of its target.
            if (d.GetOrderCount() == 0)
                result.arrivalTick = tick;
        }
        int32_t x = 0, y = 0;
        army.GetArmyData().GetTilePosition(x, y);
        EXPECT_EQ(18, x);
        EXPECT_EQ(4, y);
        result.events = m_pEvents->Types();
        // The messages are cleared so that the second march's list holds only its own and can be
        // compared with the first.
        m_pEvents->Types().clear();
        Armies().DestroyAndRemoveArmy(&army);
        return result;
    };
    const MarchResult first = march();
    ASSERT_GT(first.arrivalTick, 0);
    // Around the wall: at least 15 + 2 x 16 tiles of 2 s each.
    EXPECT_GT(first.arrivalTick, 30 * 15 * 2);
    EXPECT_EQ(std::vector<int32_t>{cServerResourceArmyAI::kEventArmyReachedDestination}, first.events);
    const MarchResult second = march();
    EXPECT_EQ(first.arrivalTick, second.arrivalTick);
    EXPECT_EQ(first.trace, second.trace);
    EXPECT_EQ(first.events, second.events);
}

TEST_F(ArmyAITest, AGameSavedMidMarchLoadsAndArrivesOnTheSameTick)
{
    cServerResourceArmy& army = AddArmy(0, 3, 3);
    const int32_t id = army.GetID();
    army.GetArmyAI()->OrderMove(17, 9);
    // Under way, with the route kept and no request in flight.
    for (int32_t tick = 0; tick < 100; ++tick)
        Tick();
    // Both conditions matter for the save. Without a kept route nothing of the move buffer would
    // be tested, and a request in flight would be answered in the first run but be missing after
    // loading.
    ASSERT_TRUE(Armies().GetArmy(id)->GetArmyData().HasCurrentPath());
    ASSERT_EQ(0u, m_Finder.GetPendingRequestCount());
    cByteWriter armies, buffer;
    // The army's path queue refers to its routes by their position in the move buffer, so the two
    // are saved at the same moment and belong together.
    ASSERT_TRUE(Armies().Save(armies));
    m_Finder.SaveMoveBuffer(buffer);
    // The ticks are counted from the save, so the run that simply goes on and the loaded one can
    // be compared directly. -1 means the order never ended.
    const auto arrive = [&] {
        for (int32_t tick = 0; tick < 3000; ++tick)
        {
            Tick();
            if (Armies().GetArmy(id)->GetArmyData().GetOrderCount() == 0)
                return tick;
        }
        return -1;
    };
    const int32_t straight = arrive();
    ASSERT_GT(straight, 0);
    // The first run's arrival message is dropped, so the one found at the end must come from the
    // loaded game.
    m_pEvents->Types().clear();

    // Loaded as a game loads: the move buffer's chunk first, then the armies.
    cByteReader inBuffer(buffer.Data(), buffer.Size());
    ASSERT_TRUE(m_Finder.LoadMoveBuffer(inBuffer));
    cByteReader inArmies(armies.Data(), armies.Size());
    ASSERT_TRUE(Armies().Load(inArmies, cServerArmyOrder::kMoveStartVersion));
    EXPECT_EQ(straight, arrive());
    int32_t x = 0, y = 0;
    Armies().GetArmy(id)->GetArmyData().GetTilePosition(x, y);
    EXPECT_EQ(17, x);
    EXPECT_EQ(9, y);
    EXPECT_EQ(std::vector<int32_t>{cServerResourceArmyAI::kEventArmyReachedDestination}, m_pEvents->Types());
}

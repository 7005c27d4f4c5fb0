// The battle AI of a computer side: when its behavior gives the side up, what
// stopping and shutting it down do to the side's companies, and the side
// controller's picture of the field: strengths, the sally of a strong castle
// owner, the breach a besieger looks for and the end of an assault.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BattleOnGrid.h"
#include "battle/cBattalion.h"
#include "battle/cBattleBehaviorImp.h"
#include "battle/cBattleBehaviorManager.h"
#include "battle/cBattleSideController.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "houses/cPlayerList.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "shell/GameOperatorTable.h"

namespace battle_ai
{
namespace
{
using Company = cServerBattleCompany;
using Component = cServerBattleCastleComponent;
using Side = cBattleSideController;
// The think-period test counts on 15 ticks here: its 5 s period comes due on the 75th tick, and 75
// / 15 = 5.
constexpr int32_t kTPS = cServerGame::kTicksPerSecond;
// These two numbers serve both as player IDs and as places in the player list, so SetUp has to add
// exactly these players in this order.
constexpr int32_t kBesieger = 0;
constexpr int32_t kOwner = 1;

// Fixture with two computer players on a fresh grid battle. Tests with a table of cases call SetUp
// and TearDown by hand for each case, on top of the calls gtest makes around the test body. Both
// therefore run twice in a row at the start and end of such a test and must stand that.
class BattleAITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Emptying the list first makes the two new players land at 0 and 1 again, even when the
        // previous SetUp had no TearDown after it.
        GetPlayerList().Clear();
        for (int32_t i = 0; i < 2; ++i)
            GetPlayerList().Add();
        GetPlayerList().GetPlayer(kBesieger)->SetComputerControlled();
        GetPlayerList().GetPlayer(kOwner)->SetComputerControlled();
        // The angle tables are global and are filled before the battle is made, so that facings
        // and arcs can be worked out from the first company on.
        BuildTrigTables();
        BuildAtanTable();
        m_pBattle = MakeBattleOnGrid(kBesieger, kOwner);
        m_pBattle->GetBattleGrid()->RebuildDerivedMaps();
        // The tuning is global too. Both structs go back to their defaults because the limits of
        // 20 s and 240 s and the sally ratio tested below are the default ones.
        g_BattleAITuning = cBattleAITuning{};
        g_BattleSideTuning = cBattleSideTuning{};
    }
    void TearDown() override
    {
        // The battle goes first, while the players and the unit types it was built with still
        // exist.
        EndBattleOnGrid(m_pBattle);
        GetPlayerList().Clear();
        gScenarioType = eScenarioType_Resource;
        g_BattleAITuning = cBattleAITuning{};
        g_BattleSideTuning = cBattleSideTuning{};
    }
    // A unit type of the basic type whose every man is worth the strength.
    const cUnitType* Type(int32_t basicType, float strength = 1.0f)
    {
        // Each type sits in its own allocation, so the pointer handed out stays good when the
        // vector grows and moves its elements.
        auto& t = *m_Types.emplace_back(std::make_unique<cUnitType>());
        t.m_Stats.m_iBasicType = basicType;
        t.m_Stats.m_bMounted = basicType == BASIC_LIGHT_CAVALRY || basicType == BASIC_HEAVY_CAVALRY;
        t.m_Stats.m_iRange = basicType == BASIC_MISSILE ? 100 : 0;
        // The AI counts a thousandth of the table's strength.
        t.m_Stats.m_fNormalStrength = strength * 1000.0f;
        // With a strength of 2 the stat holds 2000 and the AI counts 2 per man, so a company of
        // four is worth 8.
        return &t;
    }
    // A company of n men of the type standing in a row from (x, y).
    Company* Men(int32_t player, const cUnitType* type, float x, float y, int32_t n = 1)
    {
        std::vector<cVector2f> at;
        // Ten men fill a row, two units apart, then the next row starts two units further in y.
        // Man 24 stands at x + 8, y + 4. A company of four from x = 250 thus spans 250 to 256 with
        // its centre at 253.
        for (int32_t i = 0; i < n; ++i)
            at.emplace_back(x + float(i % 10) * 2.0f, y + float(i / 10) * 2.0f);
        return CompanyAtPoints(*m_pBattle, player, type, at, 100);
    }
    // Makes the player's AI on the first call and returns the same behavior afterwards. Tests call
    // Update on the result directly, which thinks at once, instead of ticking the manager until
    // the period is over.
    cBattleBehaviorImp& AI(int32_t player)
    {
        if (!m_pBattle->GetBehaviorManager(player))
            m_pBattle->CreateAI(player);
        return *static_cast<cBattleBehaviorImp*>(m_pBattle->GetBehaviorManager(player)->GetBattleBehavior());
    }
    // The tick must match exactly: a withdrawal queued for an earlier or later tick doesn't count.
    bool WithdrawalQueued(int32_t player, int32_t tick) const
    {
        for (const auto& e : m_pBattle->GetControlEvents())
            if (e.kind == cServerBattle::EVENT_WITHDRAW && e.player == player && e.tick == tick)
                return true;
        return false;
    }
    // Four walls round the square 120..180 with a gatehouse in the east wall.
    cServerBattleCastleComponentGatehouse* BuildCastle()
    {
        for (const auto& w : kSquareCastleWalls)
            Piece(Component::kWall, w.x, w.y, w.w, w.d, cFixed::FromRaw(w.facing));
        auto* gatehouse =
            static_cast<cServerBattleCastleComponentGatehouse*>(Piece(Component::kGatehouse, 177, 150, 18, 18, cFixed()));
        m_pBattle->m_iCastleOwner = kOwner;
        // Linking comes after the owner is set and all walls and the gatehouse exist, since it
        // ties together the pieces it finds.
        m_pBattle->LinkCastleComponents();
        return gatehouse;
    }
    // All pieces belong to kOwner, whatever the kind. The result is the base type, so a caller
    // that needs the gatehouse's own members casts it and must have asked for that kind.
    Component* Piece(int32_t kind, float x, float y, float w, float d, cFixed facing)
    {
        const float p[2] = {x, y}, s[2] = {w, d};
        return m_pBattle->CreateStandardCastleComponent(p, facing, kOwner, s, kind, false, -1, 0, cFixed::FromInt(100),
                                                        cFixed::FromInt(100), 20, 10, false, true);
    }

    std::unique_ptr<cServerBattle> m_pBattle;
    // Companies keep a plain pointer to their type. Nothing empties this vector between the cases
    // of one test, so types made for an earlier case stay valid until the fixture is gone.
    std::vector<std::unique_ptr<cUnitType>> m_Types;
};
}  // namespace

// Pins both limits from each side: a besieger without foot soldiers holds out at 19 s and leaves
// at 20 s, one with them holds out at 239 s and leaves at 240 s. The last case waits far beyond
// both and stays, because the scenario type alone forbids giving up.
TEST_F(BattleAITest, ABesiegerGivesUpAfterItsLimitAndABeatenSideAtItsNextThink)
{
    const struct
    {
        const char* what;
        std::vector<int32_t> types;  // the besieger's companies
        int32_t seconds;             // after the siege timer base: the think
        bool scenario;
        bool withdraws;
    } cases[] = {
        {"cavalry, rams and towers: 20 s", {BASIC_LIGHT_CAVALRY, BASIC_RAM, BASIC_TOWER}, 20, false, true},
        {"cavalry, rams and towers: 19 s", {BASIC_HEAVY_CAVALRY, BASIC_RAM, BASIC_TOWER}, 19, false, false},
        {"with foot soldiers: not at 239 s", {BASIC_LIGHT_CAVALRY, BASIC_HEAVY_INFANTRY}, 239, false, false},
        {"with foot soldiers: at 240 s", {BASIC_LIGHT_CAVALRY, BASIC_HEAVY_INFANTRY}, 240, false, true},
        {"a catapult holds the ground as foot does", {BASIC_CATAPULT, BASIC_LIGHT_INFANTRY}, 100, false, false},
        {"in a battle scenario nobody gives up", {BASIC_RAM}, 1000, true, false},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        SetUp();
        BuildCastle();
        for (size_t i = 0; i < k.types.size(); ++i)
            Men(kBesieger, Type(k.types[i]), 250.0f, 40.0f + 20.0f * float(i));
        // A defender in the middle of the square keeps an enemy on the field, so the outcome hangs
        // on the besieger's companies and the time.
        Men(kOwner, Type(BASIC_MISSILE), 150, 150);
        gScenarioType = k.scenario ? eScenarioType_Battle : eScenarioType_Resource;
        // The base is not 0, which shows that the wait counts from it. The 19 s case thinks at
        // tick 30 + 19 * 15 = 315. Counted from tick 0 that would be 21 s, past the limit, and the
        // side would leave.
        m_pBattle->m_iSiegeTimerBaseTick = 30;
        GetServerGame().m_iTick = 30 + k.seconds * kTPS;
        cBattleBehaviorImp& ai = AI(kBesieger);
        ai.Update();
        EXPECT_EQ(ai.GetSideController().GetRole(), Side::ROLE_BESIEGER);
        EXPECT_EQ(ai.HasWithdrawn(), k.withdraws);
        // The withdrawal is not carried out by the think itself but queued as a control event ten
        // ticks later.
        EXPECT_EQ(WithdrawalQueued(kBesieger, GetServerGame().m_iTick + 10), k.withdraws);
        TearDown();
    }
}

// Two separate reasons to give up, tried without a castle so that no siege limit plays a part: no
// company of men is left standing, or the side's strength is 0. The catapult stays in all cases to
// show that an engine alone does not keep a side fighting.
TEST_F(BattleAITest, ASideWhoseMenAllBreakOrWhoseStrengthIsGoneGivesUp)
{
    const struct
    {
        const char* what;
        float strength;
        bool menRout;
        bool withdraws;
    } cases[] = {
        {"men standing, engines with them", 1.0f, false, false},
        {"every company of men routs or rests, the engines remain", 1.0f, true, true},
        {"every strength is 0", 0.0f, false, true},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        SetUp();
        Company* foot = Men(kBesieger, Type(BASIC_HEAVY_INFANTRY, k.strength), 100, 100, 5);
        Company* archers = Men(kBesieger, Type(BASIC_MISSILE, k.strength), 100, 130, 5);
        Men(kBesieger, Type(BASIC_CATAPULT, k.strength), 60, 100);
        Men(kOwner, Type(BASIC_HEAVY_INFANTRY), 300, 300, 5);
        if (k.menRout)
        {
            // Both companies count as routed, but one is still running and the other already
            // rests, so both states are covered in one case.
            foot->m_iEngagement = archers->m_iEngagement = Company::ENGAGEMENT_ROUTED;
            foot->m_iState = Company::STATE_ROUTING;
            archers->m_iState = Company::STATE_RESTING;
        }
        cBattleBehaviorImp& ai = AI(kBesieger);
        ai.Update();
        EXPECT_EQ(ai.GetSideController().GetRole(), Side::ROLE_NO_CASTLE);
        EXPECT_EQ(ai.HasWithdrawn(), k.withdraws);
        if (k.withdraws)
        {
            // Once given up the behavior does nothing more.
            m_pBattle->DeleteAllCompanies();
            // No company is left in the battle, so another refresh would bring the records down to
            // none. The old count of three shows that Update stopped before it. Only the count is
            // read, since the companies behind the records are gone.
            ai.Update();
            EXPECT_EQ(ai.GetSideController().GetOwnRecords().size(), 3u) << "not refreshed again";
        }
        TearDown();
    }
}

// The own men have strength 0, which is by itself a reason to give up. That makes the missing
// withdrawal the work of the disabled flag and not of the situation.
TEST_F(BattleAITest, WithTheAIDisabledTheFieldIsMeasuredButNothingDecided)
{
    Men(kBesieger, Type(BASIC_HEAVY_INFANTRY, 0.0f), 100, 100, 3);
    Men(kOwner, Type(BASIC_HEAVY_INFANTRY), 200, 100, 4);
    m_pBattle->SetAIDisabled(true);
    cBattleBehaviorImp& ai = AI(kBesieger);
    ai.Update();
    const Side& side = ai.GetSideController();
    EXPECT_TRUE(ai.IsInitialised());
    EXPECT_EQ(side.GetOwnRecords().size(), 1u);
    EXPECT_EQ(side.GetEnemyRecords().size(), 1u);
    // Four men of strength 1: the refresh ran although the AI is disabled.
    EXPECT_FLOAT_EQ(side.m_fEnemyStrength, 4.0f);
    EXPECT_FALSE(ai.HasWithdrawn()) << "strength 0, yet no withdrawal while disabled";
    EXPECT_TRUE(m_pBattle->GetControlEvents().empty());
    EXPECT_TRUE(ai.GetBattalionSet()->GetBattalions().empty()) << "no battalion was formed";
    m_pBattle->SetAIDisabled(false);
    // Nothing on the field has changed, so the same think now withdraws just because the flag is
    // off.
    ai.Update();
    EXPECT_TRUE(ai.HasWithdrawn());
}

TEST_F(BattleAITest, TheBehaviorThinksEveryFiveSecondsOfBattleTime)
{
    Men(kBesieger, Type(BASIC_HEAVY_INFANTRY), 100, 100, 3);
    Men(kOwner, Type(BASIC_HEAVY_INFANTRY), 200, 100, 3);
    m_pBattle->CreateAI(kBesieger);
    cBattleBehaviorManager* manager = m_pBattle->GetBehaviorManager(kBesieger);
    ASSERT_NE(manager, nullptr);
    auto& ai = *static_cast<cBattleBehaviorImp*>(manager->GetBattleBehavior());
    EXPECT_EQ(ai.GetName(), "Battle");
    EXPECT_FLOAT_EQ(ai.GetPeriod(), 5.0f);
    int32_t firstThink = -1;
    // The test doesn't assume on which tick the first think falls; it finds it, within 200 ticks,
    // and counts the period from there.
    for (int32_t t = 0; t < 200 && firstThink < 0; ++t)
    {
        manager->Update(1.0f / float(kTPS));
        if (ai.IsInitialised())
            firstThink = t;
    }
    ASSERT_GE(firstThink, 0);
    const size_t before = ai.GetSideController().GetEnemyRecords().size();
    // A company added after a think shows up in the records only at the next refresh, so the
    // number of enemy records tells whether a think has taken place.
    Men(kOwner, Type(BASIC_HEAVY_INFANTRY), 250, 100, 3);
    // 74 ticks of 1/15 s make about 4.93 s, just short of the period. The single update after the
    // loop completes the 5 s.
    for (int32_t t = 0; t < 74; ++t)
        manager->Update(1.0f / float(kTPS));
    EXPECT_EQ(ai.GetSideController().GetEnemyRecords().size(), before) << "no think within 5 s";
    manager->Update(1.0f / float(kTPS));
    EXPECT_EQ(ai.GetSideController().GetEnemyRecords().size(), before + 1) << "the 75th tick thinks";
}

// Both ways of ending the AI's control halt the side's companies but differ in the facing: a
// shutdown orders each company to keep the way it faces, a stop leaves the order without a facing.
TEST_F(BattleAITest, StopAndShutDownHaltEveryOwnCompanyBusyOrIdle)
{
    for (const bool shutDown : {false, true})
    {
        SCOPED_TRACE(shutDown ? "shut down" : "stop");
        SetUp();
        Company* idle = Men(kBesieger, Type(BASIC_HEAVY_INFANTRY), 100, 100, 3);
        Company* busy = Men(kBesieger, Type(BASIC_HEAVY_INFANTRY), 100, 200, 3);
        Company* enemy = Men(kOwner, Type(BASIC_HEAVY_INFANTRY), 300, 200, 3);
        busy->OrderAttackCompany(enemy);
        ASSERT_EQ(busy->m_iState, Company::STATE_ATTACKING_COMPANY);
        // The facings are an eighth and three eighths of a turn. Being different and not zero,
        // they show that each company gets its own facing in the order and not a shared or default
        // one.
        idle->m_fxFacing = cFixed::FromRaw(0x2000);
        busy->m_fxFacing = cFixed::FromRaw(0x6000);
        cBattleBehaviorImp& ai = AI(kBesieger);
        ai.Update();
        // The flag is put to false first so that setting it to true below is a real change.
        m_pBattle->SetAIDisabled(false);
        if (shutDown)
            m_pBattle->ShutDownAI(kBesieger);
        else
            m_pBattle->SetAIDisabled(true);
        for (Company* c : {idle, busy})
        {
            EXPECT_EQ(c->m_iState, Company::STATE_MOVING) << "halted by a move to its leader";
            EXPECT_EQ(c->m_fxOrderFacing.raw, shutDown ? c->m_fxFacing.raw : Company::kNoFacing.raw);
            EXPECT_EQ(c->m_fSpeedLimit, -1.0f);
        }
        EXPECT_EQ(enemy->m_iState, Company::STATE_IDLE) << "the enemy is left alone";
        TearDown();
    }
}

TEST_F(BattleAITest, TheSettingsTakeWholeSecondsAndTheSallyRatio)
{
    std::unique_ptr<GSInterpreter> interp = CreateGameInterpreter();
    int32_t errors = 0;
    // The hook only counts, so a script error shows up as a number the test can compare.
    interp->m_ErrorOutputHook = [&errors](const char16_t*) {
        ++errors;
        return 1;
    };
    // The operand stands before its operator. 30.9 is stored as 30, as the fraction is cut off and
    // not rounded, while the sally ratio keeps its 2.5.
    interp->ExecuteString(u"30.9 SetSecondsUntilAIWithdrawsFromStalemate 7 SetSecondsUntilAIWithdrawsFromHopelessSiege "
                          u"2.5 SetStrengthRatioForSallyForth");
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(g_BattleAITuning.m_iSecondsUntilAIWithdrawsFromStalemate, 30);
    EXPECT_EQ(g_BattleAITuning.m_iSecondsUntilAIWithdrawsFromHopelessSiege, 7);
    EXPECT_FLOAT_EQ(g_BattleSideTuning.m_fStrengthRatioForSallyForth, 2.5f);
    interp->ExecuteString(u"SetSecondsUntilAIWithdrawsFromHopelessSiege");
    EXPECT_GT(errors, 0) << "a missing operand is an error";
    // The failed call leaves the earlier 7 in place instead of writing a 0.
    EXPECT_EQ(g_BattleAITuning.m_iSecondsUntilAIWithdrawsFromHopelessSiege, 7);
}

// ---------------------------------------------------------------------------
// the side controller

TEST_F(BattleAITest, AStrongCastleOwnerSalliesForthAndStaysSo)
{
    const struct
    {
        int32_t men;
        // With 100 besiegers the strengths must differ by more than three to one: 301 / 100 = 3.01
        // sallies, exactly 3.0 does not.
        int32_t plan;
    } cases[] = {{301, Side::PLAN_SALLY}, {300, Side::PLAN_NONE}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.men);
        SetUp();
        BuildCastle();
        Men(kOwner, Type(BASIC_HEAVY_INFANTRY), 140, 140, k.men);
        Men(kBesieger, Type(BASIC_LIGHT_INFANTRY), 250, 150, 100);
        Side side;
        // Here the controller runs without a behavior. Init settles the roles, which can be read
        // at once; strengths and plan come with Refresh, so the order matters.
        side.Init(m_pBattle.get(), kOwner);
        EXPECT_EQ(side.GetRole(), Side::ROLE_CASTLE_OWNER);
        EXPECT_EQ(side.GetEnemyRole(), Side::ROLE_BESIEGER);
        side.Refresh(m_pBattle.get());
        EXPECT_FLOAT_EQ(side.m_fOwnMenStrength, float(k.men));
        EXPECT_FLOAT_EQ(side.m_fEnemyMenStrength, 100.0f);
        EXPECT_EQ(side.GetPlan(), k.plan);
        TearDown();
    }
    // Once out, the owner stays out however the strengths turn.
    SetUp();
    BuildCastle();
    // Four against one is above three to one, so the first refresh sallies even with these small
    // numbers.
    Men(kOwner, Type(BASIC_HEAVY_INFANTRY), 140, 140, 4);
    Company* enemy = Men(kBesieger, Type(BASIC_LIGHT_INFANTRY), 250, 150, 1);
    Side side;
    side.Init(m_pBattle.get(), kOwner);
    side.Refresh(m_pBattle.get());
    ASSERT_EQ(side.GetPlan(), Side::PLAN_SALLY);
    // Twenty companies of five bring the enemy to 101 men against 4. A plan worked out afresh
    // would not be a sally, so the one that remains was carried over.
    for (int32_t i = 0; i < 20; ++i)
        Men(kBesieger, enemy->m_pUnitType, 260, 150, 5);
    side.Refresh(m_pBattle.get());
    EXPECT_EQ(side.GetPlan(), Side::PLAN_SALLY);
}

TEST_F(BattleAITest, RecordsMeasureStrengthsRegionsAndFootprints)
{
    BuildCastle();
    const cUnitType* foot = Type(BASIC_HEAVY_INFANTRY, 2.0f);
    Company* outside = Men(kBesieger, foot, 250, 100, 4);
    Company* routing = Men(kBesieger, foot, 250, 200, 3);
    Company* ram = Men(kBesieger, Type(BASIC_RAM, 5.0f), 230, 150);
    Company* inside = Men(kOwner, foot, 140, 140, 2);
    Company* gone = Men(kOwner, foot, 150, 160, 6);
    // The states are set before Init because the controller sorts out its idle companies when it
    // starts; a later change would leave the routing company among them.
    gone->m_iState = Company::STATE_SURRENDERED;
    routing->m_iState = Company::STATE_ROUTING;
    Side side;
    side.Init(m_pBattle.get(), kBesieger);
    side.Refresh(m_pBattle.get());
    EXPECT_EQ(side.GetRole(), Side::ROLE_BESIEGER);
    EXPECT_EQ(side.GetOwnRecords().size(), 3u);
    EXPECT_EQ(side.GetEnemyRecords().size(), 1u) << "a surrendered company is no longer on the field";
    // 4 men * 2, 3 men * 2 and the ram's 5. A routing company still counts towards the whole
    // strength, unlike the strength of the men below.
    EXPECT_FLOAT_EQ(side.m_fOwnStrength, 8.0f + 6.0f + 5.0f);
    EXPECT_FLOAT_EQ(side.m_fOwnOutsideStrength, 19.0f);
    EXPECT_FLOAT_EQ(side.m_fOwnMenStrength, 8.0f) << "the routing company and the ram add nothing to the men";
    // Only the two men inside count, 2 * 2 = 4; the six who surrendered would have added 12.
    EXPECT_FLOAT_EQ(side.m_fEnemyStrength, 4.0f);
    EXPECT_FLOAT_EQ(side.m_fEnemyOutsideStrength, 0.0f) << "the defenders stand inside the walls";
    const cBattleCompanyRecord* r = side.GetRecord(routing);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_pCompany, routing) << "the routing company keeps its record";
    EXPECT_FLOAT_EQ(r->m_fStrength, 6.0f);
    // Bit 0 stands for the first inner region, and a mask of 0 means the company is in none.
    EXPECT_EQ(side.GetRecord(inside)->m_uCastleRegionMask, 1u);
    EXPECT_EQ(side.GetRecord(outside)->m_uCastleRegionMask, 0u);
    EXPECT_NE(side.GetRecord(outside)->m_iRegion, side.GetRecord(inside)->m_iRegion);
    // The two are the company outside and the ram.
    EXPECT_EQ(side.GetIdleRecords().size(), 2u) << "the routing company was busy when the controller started";
    EXPECT_EQ(side.GetRecord(ram)->GetBasicType(), BASIC_RAM);

    // The footprint spans the four men in a row along x (the facing), widened
    // by a man's reach each way; the front arc is the angle of its diagonal.
    const cBattleCompanyRecord* o = side.GetRecord(outside);
    const float grow = 1.25f * foot->m_Stats.m_fRunSpeed + foot->m_Stats.m_fRadius;
    EXPECT_NEAR(o->m_Centre.x, 253.0f, 0.01f);
    EXPECT_NEAR(o->m_Centre.y, 100.0f, 0.01f);
    // Half the diagonal of the widened footprint. The row is 6 long and has no width, and grow is
    // added at both ends of each axis. With a grow of 2 the sides would be 10 and 4 and the radius
    // about 5.39.
    EXPECT_NEAR(o->m_fRadius, 0.5f * std::hypot(6.0f + 2 * grow, 2 * grow), 0.01f);
    EXPECT_GT(o->m_fxFrontArc.raw, 0);
    // 0x2000 is 45 degrees, the diagonal of a square. This footprint is longer along the facing
    // than across it, so its angle lies below that; sides of 10 and 4 would give about 22 degrees.
    EXPECT_LT(o->m_fxFrontArc.raw, 0x2000) << "a company deeper than wide has a narrow front";
}

TEST_F(BattleAITest, ABesiegerFindsTheGateOnTheOnlyWayInAndAnAssaultEndsWithItsEnemies)
{
    cServerBattleCastleComponentGatehouse* gatehouse = BuildCastle();
    Men(kBesieger, Type(BASIC_HEAVY_INFANTRY), 250, 150, 4);
    Company* defenders = Men(kOwner, Type(BASIC_HEAVY_INFANTRY), 140, 150, 4);
    Side side;
    side.Init(m_pBattle.get(), kBesieger);
    // The gatehouses are already known after Init, before any refresh.
    ASSERT_EQ(side.GetGatehouses().size(), 1u);
    side.Refresh(m_pBattle.get());
    ASSERT_EQ(side.GetPlan(), Side::PLAN_BREACH);
    // The breach is the last cell of the gatehouse's passage before the inner
    // region, on the line from the besiegers to the defenders.
    const cBattleGrid::sWorldRect gate = gatehouse->GetFootprintRect();
    const float bx = side.m_BreachPoint[0], by = side.m_BreachPoint[1];
    EXPECT_GE(bx, gate.minX);
    EXPECT_LE(bx, gate.maxX);
    EXPECT_GE(by, gate.minY);
    EXPECT_LE(by, gate.maxY);
    // Besiegers and defenders both stand at y = 150, as does the gatehouse, so the line between
    // them crosses the passage in that row of cells.
    EXPECT_EQ(side.m_BreachCell[1], cBattleGrid::CellOf(150));
    EXPECT_EQ(cBattleGrid::CellOf(bx), side.m_BreachCell[0]);
    EXPECT_EQ(side.m_iBreachRadius, 6);
    // The same region is named in two ways: as bit 0 of the mask that records carry, and as the
    // region number of the first inner region.
    EXPECT_EQ(side.m_uTargetRegionBit, 1u);
    EXPECT_EQ(side.m_iToRegion, m_pBattle->m_InnerRegions[0]);
    EXPECT_EQ(side.m_iFromRegion, side.GetRecord(m_pBattle->GetCompanies().back().get())->m_iRegion);
    EXPECT_EQ(side.FindClosedGatehouseInTarget(), gatehouse);
    // Another think keeps battering while the way is shut.
    side.Refresh(m_pBattle.get());
    EXPECT_EQ(side.GetPlan(), Side::PLAN_BREACH);

    // An assault on the region ends once no enemy is left there; the next
    // think looks for a breach again.
    side.m_iPlan = Side::PLAN_ASSAULT;
    side.Refresh(m_pBattle.get());
    EXPECT_EQ(side.GetPlan(), Side::PLAN_ASSAULT) << "the defenders still hold the region";
    defenders->m_pLeader->GetData()->m_Position[0] = 320;
    // The leader and the soldiers are all moved to x = 320, beyond the east wall, so that no part
    // of the company is left in the region when the next refresh measures it.
    for (cServerBattleUnit* u = defenders->GetFirstUnit(); u; u = u->m_pNextInCompany)
        u->GetData()->m_Position[0] = 320;
    side.Refresh(m_pBattle.get());
    EXPECT_EQ(side.GetPlan(), Side::PLAN_NONE);
    side.Refresh(m_pBattle.get());
    EXPECT_EQ(side.GetPlan(), Side::PLAN_NONE) << "both stand outside now: no breach is needed";
    defenders->KillAllUnits(nullptr, 0);
}

// A garrison that stands only on its walls (on blocked cells, region 0)
// still holds the courtyard: the besieger's breach walk finds its way in.
TEST_F(BattleAITest, ABesiegerFindsItsWayInToAGarrisonThatStandsOnlyOnTheWalls)
{
    BuildCastle();
    Component* northWall = nullptr;
    // The wall is known by its place. The exact comparison works as 123 is a whole number that a
    // float holds without rounding.
    for (Component* c = m_pBattle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
        if (c->m_iComponentKind == Component::kWall && c->GetPosition().y == 123.0f)
            northWall = c;
    ASSERT_NE(northWall, nullptr);
    ASSERT_NE(northWall->GetContainer(), nullptr);
    Men(kBesieger, Type(BASIC_HEAVY_INFANTRY), 250, 150, 4);
    Company* defenders = Men(kOwner, Type(BASIC_MISSILE), 150, 150, 4);
    // The archers are first set down in the courtyard and then put on the wall one by one. The
    // region they started in must not matter, as the refresh comes afterwards.
    for (cServerBattleUnit* u = defenders->GetFirstUnit(); u; u = u->m_pNextInCompany)
        u->PlaceInContainer(northWall->GetContainer());
    Side side;
    side.Init(m_pBattle.get(), kBesieger);
    side.Refresh(m_pBattle.get());
    const cBattleCompanyRecord* garrison = side.GetRecord(defenders);
    ASSERT_NE(garrison, nullptr);
    // Region 0 can't be walked to, so it is no use as a goal. The castle region mask is what still
    // ties the garrison to the courtyard.
    ASSERT_EQ(garrison->m_iRegion, 0) << "on the wall's blocked cells";
    ASSERT_NE(garrison->m_uCastleRegionMask, 0u);
    EXPECT_NE(side.GetPlan(), Side::PLAN_NONE);
    // The goal is the courtyard's region although the garrison's own record says 0.
    EXPECT_EQ(side.m_iToRegion, m_pBattle->m_InnerRegions[0]);
    EXPECT_EQ(side.m_uTargetRegionBit, 1u);
    defenders->KillAllUnits(nullptr, 0);
}

// The own company stands at x = 100, one enemy 30 away along x, another 200 away along y, and a
// friendly company 40 away. The queries below are read against these distances.
TEST_F(BattleAITest, QueriesOfTheBattalions)
{
    Company* own = Men(kBesieger, Type(BASIC_HEAVY_INFANTRY), 100, 100, 4);
    Company* near = Men(kOwner, Type(BASIC_HEAVY_INFANTRY), 130, 100, 4);
    Company* far = Men(kOwner, Type(BASIC_HEAVY_INFANTRY, 3.0f), 100, 300, 4);
    Company* mate = Men(kBesieger, Type(BASIC_MISSILE), 100, 140, 4);
    m_pBattle->Tick();  // the targeting matrix is made on the first tick
    // What the first tick may have written is wiped, so that the only targets are those the test
    // enters by hand. The first index is the attacker, the second its target.
    for (int32_t a = 0; a < m_pBattle->GetTargetingSize(); ++a)
        for (int32_t t = 0; t < m_pBattle->GetTargetingSize(); ++t)
            *m_pBattle->TargetingCell(a, t) = 0;
    Side side;
    side.Init(m_pBattle.get(), kBesieger);
    side.Refresh(m_pBattle.get());
    cBattleCompanyRecord* r = side.GetRecord(own);
    // Nearby enemies are chained; the far one is not among them.
    cBattleCompanyRecord* chain = side.FindNearbyRecords(r, 30.0f, true);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->m_pCompany, near);
    // The chain runs through the records' own link field and ends with null, so it is read out
    // before the next search.
    EXPECT_EQ(chain->m_pLink, nullptr);
    // The friendly company's centre is 40 away and yet it is found within 30, so the range is not
    // taken from centre to centre.
    EXPECT_EQ(side.FindNearbyRecords(r, 30.0f, false)->m_pCompany, mate);
    EXPECT_TRUE(side.IsEnemyWithin(r, 40.0f));
    EXPECT_FALSE(side.IsEnemyWithin(r, 5.0f));
    EXPECT_GT(side.GetNearestEnemyDistance(r), 0.0f);
    EXPECT_EQ(side.ChooseEnemyTarget(r, false)->m_pCompany, near);
    // The one a mate already fights becomes the better target.
    *m_pBattle->TargetingCell(mate->GetCompanyID(), far->GetCompanyID()) = 1;
    // By centres the enemies are 30 and 200 away. Taking 100 off the far one still leaves about
    // 100, so the near one wins.
    EXPECT_EQ(side.ChooseEnemyTarget(r, false)->m_pCompany, near) << "100 off does not outweigh 200 units";
    *m_pBattle->TargetingCell(own->GetCompanyID(), far->GetCompanyID()) = 1;
    // The distance is the same as before; a company's own current target outranks a nearer enemy,
    // which keeps it from switching in mid-fight.
    EXPECT_EQ(side.ChooseEnemyTarget(r, false)->m_pCompany, far) << "its own target first";
    EXPECT_TRUE(side.IsCompanyTargeted(side.GetRecord(far)));
    EXPECT_FALSE(side.IsCompanyTargeted(side.GetRecord(near)));
    // Facing classes: the near enemy faces +x, away from the own company.
    EXPECT_EQ(side.GetFacingClass(r, side.GetRecord(near)), 2) << "behind the near enemy";
    near->m_fxFacing = kFixedHalfTurn;
    // No refresh lies between the turn and the query, so the class follows the company's present
    // facing and not one stored at the last refresh.
    EXPECT_EQ(side.GetFacingClass(r, side.GetRecord(near)), 0) << "before it once it turns";
    near->m_fxFacing = kFixedQuarterTurn;
    EXPECT_EQ(side.GetFacingClass(r, side.GetRecord(near)), 1);
    // The facing turns toward the near enemy.
    cFixed facing;
    ASSERT_TRUE(side.ChooseFacing(r, facing));
    // The near enemy lies along +x, which is facing 0. The tolerance of 0x400 out of 0x10000 is
    // about 5.6 degrees.
    EXPECT_LT(std::abs(int32_t(facing.raw) - 0) % 0x10000, 0x400);
    // Plan 0: the nearest enemy company is the attack target.
    const float at[2] = {100, 100};
    Company* target = nullptr;
    // The two kinds of target come back by different ways: an object as the return value, a
    // company through the reference. Null therefore doesn't mean that nothing was found.
    EXPECT_EQ(side.ChooseAttackTarget(at, target), nullptr) << "a company on the ground, no object";
    EXPECT_EQ(target, near);
    // Each call hands out the next corner, so asking changes the controller's state.
    EXPECT_EQ(side.TakeStartCorner(), 0);
    EXPECT_EQ(side.TakeStartCorner(), 1);
}
}  // namespace battle_ai

namespace battle_ai
{
TEST_F(BattleAITest, PlayerIDsOutsideTheSlotsAndUnknownUnitTypesAreLeftAlone)
{
    // One number lies below the slots and two beyond them. Creating must leave no manager behind,
    // and shutting down a player who has none must do nothing.
    for (const int32_t player : {-1, 16, 99})
    {
        m_pBattle->CreateAI(player);
        EXPECT_EQ(m_pBattle->GetBehaviorManager(player), nullptr) << player;
        m_pBattle->ShutDownAI(player);
    }
    // A company of a unit type of no basic type is neither men nor engine: it
    // adds its strength but no men, and a side of only such companies has no
    // men to stand and gives up.
    Company* odd = Men(kBesieger, Type(BASIC_NONE, 2.0f), 100, 100, 3);
    Men(kOwner, Type(BASIC_HEAVY_INFANTRY), 300, 100, 3);
    cBattleBehaviorImp& ai = AI(kBesieger);
    ai.Update();
    const Side& side = ai.GetSideController();
    ASSERT_EQ(side.GetOwnRecords().size(), 1u);
    EXPECT_EQ(side.GetOwnRecords()[0]->GetBasicType(), BASIC_NONE);
    EXPECT_EQ(side.GetOwnRecords()[0]->m_pCompany, odd);
    // Three men * 2. As this strength is not 0, the withdrawal at the end comes from the lack of
    // men and not from the rule for a side without strength.
    EXPECT_FLOAT_EQ(side.m_fOwnStrength, 6.0f);
    EXPECT_FLOAT_EQ(side.m_fOwnMenStrength, 0.0f);
    EXPECT_TRUE(ai.HasWithdrawn());
}
}  // namespace battle_ai

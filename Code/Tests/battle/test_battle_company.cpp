// A company of a tactical battle: its final states, the order entry points,
// its strength, its losses and the news they send.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "battle/cBattleCombatTuning.h"
#include "battle/cCompanyMoraleIndicator.h"
#include "battle/cCompanyMoraleTuning.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "shell/util_Game.h"

namespace
{
// What a company tells the players, in order.
struct sNews
{
    // Kinds are plain tags with no order of their own. What the tests check is the order in which
    // the entries arrive.
    enum eKind
    {
        ROUT,
        SURRENDER,
        DESTROYED,
        KNIGHT_DIED,
        COMPANY_EVENT,
    };
    // Holds an eKind value, stored as int32_t so that Kinds can return plain integers for
    // comparison.
    int32_t kind;
    // A COMPANY_EVENT has no player and no unit type, so both are -1, and vassal then holds the
    // company number instead.
    int32_t player, battle, vassal, unitType;
    // Carries information for KNIGHT_DIED entries; the other kinds store false.
    bool knightsOwn;
};

// Takes the place of the game's message system and keeps each message instead of passing it on.
// The two position floats are dropped, so no test here can check where an event happened.
class cNewsRecorder : public cMessageSystemSinglePlayer
{
public:
    void GameServerMessageRout(int32_t p, int32_t b, int32_t v, int32_t t, float, float) override
    {
        m_News.push_back({sNews::ROUT, p, b, v, t, false});
    }
    void GameServerMessageSurrender(int32_t p, int32_t b, int32_t v, int32_t t, float, float) override
    {
        m_News.push_back({sNews::SURRENDER, p, b, v, t, false});
    }
    void GameServerMessageCompanyDied(int32_t p, int32_t b, int32_t v, int32_t t, float, float) override
    {
        m_News.push_back({sNews::DESTROYED, p, b, v, t, false});
    }
    void GameServerMessageKnightDied(int32_t p, int32_t b, int32_t v, int32_t t, bool k, float, float) override
    {
        m_News.push_back({sNews::KNIGHT_DIED, p, b, v, t, k});
    }
    void OnBattleCompanyEvent(int32_t battle, int32_t company) override
    {
        m_News.push_back({sNews::COMPANY_EVENT, -1, battle, company, -1, false});
    }
    // Grows for the length of a test. Tests that loop over cases clear it between them, otherwise
    // the news of one case would be counted in the next.
    std::vector<sNews> m_News;
};

// Reduces the news to its kinds, so that a single comparison checks how many messages came, which
// ones and in what order.
std::vector<int32_t> Kinds(const std::vector<sNews>& news)
{
    std::vector<int32_t> kinds;
    for (const sNews& n : news)
        kinds.push_back(n.kind);
    return kinds;
}

// Differs from player index 0, so a mix-up of the player and battle arguments would show in the
// recorded news.
constexpr int32_t kBattleID = 4;

// Gives each test a fresh battle, two players and a recorder in the global message system. The
// helpers build companies by writing their fields directly, so a test can start from exact morale,
// counts and knights.
class BattleCompanyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The real message system is parked here before the recorder goes in, so that TearDown can
        // put it back for whatever test runs next.
        m_pSaved = std::move(gGame.m_pMessageSystem);
        auto recorder = std::make_unique<cNewsRecorder>();
        // The raw pointer has to be taken before the move below, which leaves recorder empty. From
        // then on the global owns the object and m_pNews only borrows it.
        m_pNews = recorder.get();
        gGame.m_pMessageSystem = std::move(recorder);
        GetPlayerList().Clear();
        for (int32_t i = 0; i < 2; ++i)
            GetPlayerList().Add();
        GetServerGame().m_iTick = 0;
        BuildTrigTables();
    }
    void TearDown() override
    {
        // The move destroys the recorder, so m_pNews must not be used after this line.
        gGame.m_pMessageSystem = std::move(m_pSaved);
        GetPlayerList().Clear();
        GetServerGame().m_iTick = 0;
        // Two tests switch to the battle scenario. Resetting it here, whether or not a test
        // changed it, keeps the statistics of one test from depending on another.
        gScenarioType = eScenarioType_Resource;
    }
    // Each type is a separate heap object, so its address stays valid while m_Types grows, and
    // companies can hold plain pointers to it. The id is 70 plus the basic type, for example 74
    // for type 4, so the two numbers cannot be confused in the news.
    const cUnitType* Type(int32_t basicType, int32_t range = 0)
    {
        auto& t = *m_Types.emplace_back(std::make_unique<cUnitType>());
        t.m_iID = 70 + basicType;
        t.m_Stats.m_iBasicType = basicType;
        t.m_Stats.m_iRange = range;
        return &t;
    }
    // Registers a unit with the battle and points it at its company, but does not link it into the
    // company's own list. The caller does that with AddUnit, after setting up whatever the unit
    // needs, such as its position.
    cServerBattleUnit* NewUnit(cServerBattleCompany* c)
    {
        auto* u = new cServerBattleUnit;
        u->SetData(new cServerBattleUnitData);
        u->m_pServerCompany = c;
        m_Battle.AddObjectToMasterList(u);
        m_Battle.AddUnit(u);
        return u;
    }
    // A company of the type's units, the knight (when asked for) among them.
    cServerBattleCompany* Company(int32_t units, int32_t basicType = 0, bool knight = false, int32_t range = 0)
    {
        // The company belongs to player 0. Tests that need an enemy or an ally overwrite
        // m_iPlayerID afterwards.
        cServerBattleCompany* c = m_Battle.AddCompany(0);
        c->m_pUnitType = Type(basicType, range);
        c->m_iBasicType = basicType;
        c->SetFormation(FORMATION_BOX);
        for (int32_t i = 0; i < units; ++i)
        {
            cServerBattleUnit* u = NewUnit(c);
            // Set before AddUnit, so the company already knows its knight when that unit joins.
            // The start knight is a second pointer that outlasts the knight's death.
            if (knight && i == 0)
                c->m_pKnight = c->m_pStartKnight = u;
            c->AddUnit(u);
        }
        // The count that strength is measured against, written by hand once all units are in. With
        // units 0 it stays 0, which the strength test uses.
        c->m_iStartUnitCount = units;
        // Current morale, permanent morale and the ceiling all start full; tests lower the ones
        // they are about.
        c->m_fMorale = c->m_fPermanentMorale = c->m_fMoraleCeiling = 100.0f;
        return c;
    }
    // Counts living units among those still linked to the company, so a unit that was taken out of
    // the list is not seen at all.
    static int32_t Alive(const cServerBattleCompany& c)
    {
        int32_t n = 0;
        for (const cServerBattleUnit* u = c.GetFirstUnit(); u; u = u->m_pNextInCompany)
            n += u->IsAlive();
        return n;
    }
    // Marks the unit dead and records the cause before telling the company, so that OnUnitDied
    // finds both in place. The unit is expected to leave the company's list during the call, which
    // is why tests can kill GetFirstUnit() again and again.
    static void Kill(cServerBattleCompany& c, cServerBattleUnit* u, cServerBattleGameObject* killer = nullptr,
                     int32_t cause = 1)
    {
        u->GetData()->m_iStateFlags |= cServerBattleGameObjectData::STATE_DEAD;
        u->GetData()->m_iDeathCause = cause;
        c.OnUnitDied(killer, u);
    }

    cServerBattle m_Battle{kBattleID, 0, 5, 0, 1};
    cNewsRecorder* m_pNews = nullptr;
    std::vector<std::unique_ptr<cUnitType>> m_Types;

private:
    std::unique_ptr<cMessageSystem> m_pSaved;
};
}  // namespace

TEST_F(BattleCompanyTest, ACompanyStartsIdleAndMovesHoldsAndStopsByItsOrders)
{
    cServerBattleCompany* c = Company(3);
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_IDLE);
    // 10 is the value before any knight has died; the knight test further down sees it replaced by
    // the cause of death.
    EXPECT_EQ(c->m_iKnightDeathCause, 10);
    EXPECT_EQ(c->m_iEngagement, cServerBattleCompany::ENGAGEMENT_NONE);

    const float point[2] = {60.0f, 90.0f};
    c->OrderMove(point, cFixed::FromParts(0, 0x4000), true, 0.5f);
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_MOVING);
    EXPECT_TRUE(c->m_bStopOnEngage);
    EXPECT_EQ(c->m_fSpeedLimit, 0.5f);
    // An ASSERT, because the next line reads the destination and means nothing without one.
    ASSERT_TRUE(c->m_pPath->HasDestination());
    EXPECT_EQ(c->m_pPath->GetDestination()[0], 60.0f);

    // Hold, then charge while holding; a move to (-1, -1) stops it all.
    c->OrderHold();
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_HOLDING);
    EXPECT_TRUE(c->IsHoldFlagSet());
    EXPECT_FALSE(c->m_pPath->HasDestination());
    c->OrderCharge();
    EXPECT_TRUE(c->IsCharging());
    const float stop[2] = {-1.0f, -1.0f};
    c->OrderMove(stop, cFixed(), false, -1.0f);
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_IDLE);
    EXPECT_FALSE(c->IsHoldFlagSet());
    EXPECT_FALSE(c->IsCharging());
    EXPECT_FALSE(c->m_pPath->HasDestination());

    // Hold given twice: the second returns the company to idle.
    c->OrderHold();
    c->OrderHold();
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_IDLE);
}

TEST_F(BattleCompanyTest, AStoppedMoveTakesTheFacingTheOrderAskedFor)
{
    cServerBattleCompany* c = Company(2);
    const float point[2] = {10.0f, 10.0f};
    const cFixed quarter = cFixed::FromParts(0, 0x4000);
    c->OrderMove(point, quarter, false, -1.0f);
    // Raising the flag by hand stands in for the march itself, so one Tick is enough to handle the
    // arrival.
    c->m_bArrived = true;
    c->Tick();
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_IDLE) << "arrived with no unit in a container";
    EXPECT_EQ(c->m_fxFacing, quarter);
    // The requested facing is used up once it has been taken, so it cannot turn the company again
    // later.
    EXPECT_EQ(c->m_fxOrderFacing, cServerBattleCompany::kNoFacing);
}

TEST_F(BattleCompanyTest, WithdrawingAndSurrenderedCompaniesIgnoreStateChangesAndOrders)
{
    struct sCase
    {
        const char* name;
        bool surrender;
        int32_t state;
    };
    for (const sCase& k : {sCase{"withdrawing", false, cServerBattleCompany::STATE_WITHDRAWN},
                           sCase{"surrendered", true, cServerBattleCompany::STATE_SURRENDERED}})
    {
        SCOPED_TRACE(k.name);
        cServerBattleCompany* c = Company(3);
        cServerBattleCompany* enemy = Company(3);
        k.surrender ? c->Surrender() : c->Withdraw();
        ASSERT_EQ(c->m_iState, k.state);
        const float point[2] = {30.0f, 30.0f};
        // The state setter is tried as well as the orders: the refusal has to hold there too,
        // since a company that had left could otherwise be brought back by any code that sets a
        // state.
        c->SetState(cServerBattleCompany::STATE_MOVING);
        c->Stop();
        c->OrderMove(point, cFixed(), false, -1.0f);
        c->OrderHold();
        c->OrderCharge();
        c->OrderAttackCompany(enemy);
        c->OrderChangeFormation(FORMATION_LINE);
        c->OrderFillMoat(point);
        // Rout comes last to show that a company already leaving the field cannot start to flee
        // either.
        c->Rout();
        EXPECT_EQ(c->m_iState, k.state);
        EXPECT_FALSE(c->IsHoldFlagSet());
        EXPECT_FALSE(c->IsCharging());
        EXPECT_EQ(c->m_pTargetCompany, nullptr);
        // Box is what the Company helper set up, so the order for a line had no effect.
        EXPECT_EQ(c->m_iFormationKind, FORMATION_BOX);
        EXPECT_FALSE(c->m_pPath->HasDestination());
    }
}

TEST_F(BattleCompanyTest, SurrenderedUnitsGoOnTheNextTickWithdrawingOnes75TicksLater)
{
    struct sCase
    {
        const char* name;
        bool surrender;
        int32_t ticks;
        int32_t cause;
    };
    for (const sCase& k : {sCase{"surrendered", true, 1, 3}, sCase{"withdrawing", false, 75, 4}})
    {
        SCOPED_TRACE(k.name);
        cServerBattleCompany* c = Company(4);
        // Kept because the company's list will be empty later. The unit is still read after it has
        // left the company, for its death cause.
        const cServerBattleUnit* first = c->GetFirstUnit();
        k.surrender ? c->Surrender() : c->Withdraw();
        // Withdrawing is announced with the same news as surrendering, and exactly once.
        EXPECT_EQ(Kinds(m_pNews->m_News), std::vector<int32_t>{sNews::SURRENDER});
        // Runs one tick fewer than the limit: none for a surrender, 74 for a withdrawal. All four
        // units must still be there, and the single Tick after the check removes them together.
        for (int32_t t = 1; t < k.ticks; ++t)
            c->Tick();
        EXPECT_EQ(Alive(*c), 4) << "still on the field";
        c->Tick();
        EXPECT_EQ(c->m_iUnitCount, 0);
        EXPECT_EQ(c->GetFirstUnit(), nullptr);
        EXPECT_FALSE(first->IsAlive());
        EXPECT_EQ(first->GetData()->m_iDeathCause, k.cause);
        // The state stays as it was after the last unit has gone; the company does not fall back
        // to idle.
        EXPECT_EQ(c->m_iState, k.surrender ? cServerBattleCompany::STATE_SURRENDERED
                                           : cServerBattleCompany::STATE_WITHDRAWN);
        c->Tick();   // an empty company's tick does nothing
        m_pNews->m_News.clear();
    }
}

TEST_F(BattleCompanyTest, AFormationChangeToTheCurrentKindSendsNoNews)
{
    cServerBattleCompany* c = Company(3);
    c->OrderChangeFormation(FORMATION_BOX);
    // Also shows that building the company in box formation sent nothing, so the one entry counted
    // below comes from the change to a line.
    EXPECT_TRUE(m_pNews->m_News.empty());
    c->OrderChangeFormation(FORMATION_LINE);
    ASSERT_EQ(m_pNews->m_News.size(), 1u);
    EXPECT_EQ(m_pNews->m_News[0].kind, sNews::COMPANY_EVENT);
    EXPECT_EQ(m_pNews->m_News[0].battle, kBattleID);
    // For this kind of news the vassal field holds the company number.
    EXPECT_EQ(m_pNews->m_News[0].vassal, c->GetCompanyID());
    EXPECT_EQ(c->m_iFormationKind, FORMATION_LINE);
    EXPECT_FALSE(c->IsFormationChangePending());
    // A set-up formation is taken down by the next move: hedgehog to box.
    c->OrderChangeFormation(FORMATION_HEDGEHOG);
    const float point[2] = {20.0f, 20.0f};
    c->OrderMove(point, cFixed(), false, -1.0f);
    EXPECT_EQ(c->m_iFormationKind, FORMATION_BOX);
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_MOVING);
}

// The percentage is cut off, not rounded: 2 of 3 units is 66.67 and gives 66. A company that
// started with no units gives 0, a case that must not end in a division by zero.
TEST_F(BattleCompanyTest, StrengthIsTheLivingShareOfTheStartCount)
{
    struct sCase
    {
        int32_t units, lost, percent;
    };
    for (const sCase& k : {sCase{0, 0, 0}, sCase{10, 3, 70}, sCase{3, 1, 66}, sCase{1, 1, 0}})
    {
        // Packs both numbers into one trace value, so 10 units with 3 lost shows as 1003.
        SCOPED_TRACE(k.units * 100 + k.lost);
        cServerBattleCompany* c = Company(k.units);
        for (int32_t i = 0; i < k.lost; ++i)
            Kill(*c, c->GetFirstUnit());
        EXPECT_EQ(c->GetStrengthPercent(), k.percent);
        EXPECT_EQ(c->m_bHasTakenLosses, k.lost > 0);
    }
}

// The cases sit on both sides of the border: class 4 still sends the news and class 5 no longer
// does. Both units are killed one after the other to show that the news waits for the last one.
TEST_F(BattleCompanyTest, LosingTheLastUnitSendsTheDestroyedNewsOnlyBelowClassFive)
{
    struct sCase
    {
        int32_t unitClass;
        bool destroyedNews;
    };
    for (const sCase& k : {sCase{0, true}, sCase{2, true}, sCase{4, true}, sCase{5, false}, sCase{6, false},
                           sCase{11, false}})
    {
        SCOPED_TRACE(k.unitClass);
        m_pNews->m_News.clear();
        cServerBattleCompany* c = Company(2, k.unitClass);
        // The last of the four values is the one that comes back as the vassal in the news. 22
        // matches neither the player nor the battle number.
        c->SetOrigin({-1, -1, -1, 22});
        Kill(*c, c->GetFirstUnit());
        EXPECT_TRUE(m_pNews->m_News.empty()) << "one unit is left";
        Kill(*c, c->GetFirstUnit());
        if (!k.destroyedNews)
        {
            EXPECT_TRUE(m_pNews->m_News.empty());
            continue;
        }
        ASSERT_EQ(Kinds(m_pNews->m_News), std::vector<int32_t>{sNews::DESTROYED});
        const sNews& n = m_pNews->m_News[0];
        EXPECT_EQ(n.player, 0);
        EXPECT_EQ(n.battle, kBattleID);
        EXPECT_EQ(n.vassal, 22) << "the origin kept from its creation";
        EXPECT_EQ(n.unitType, c->m_pUnitType->m_iID);
    }
}

TEST_F(BattleCompanyTest, LosingTheKnightAlwaysSendsTheKnightDiedNews)
{
    struct sCase
    {
        const char* name;
        int32_t unitClass;
        int32_t units;
        // The whole expected sequence. When the knight is the last man, the company's end is
        // reported before his own death; for class 5 only his death is reported.
        std::vector<int32_t> news;
    };
    for (const sCase& k : {sCase{"with his men left", 0, 3, {sNews::KNIGHT_DIED}},
                           sCase{"as the last of the company", 1, 1, {sNews::DESTROYED, sNews::KNIGHT_DIED}},
                           sCase{"of a siege engine company", 7, 2, {sNews::KNIGHT_DIED}},
                           sCase{"as the last of a cauldron company", 5, 1, {sNews::KNIGHT_DIED}}})
    {
        SCOPED_TRACE(k.name);
        m_pNews->m_News.clear();
        cServerBattleCompany* c = Company(k.units, k.unitClass, true);
        c->m_bCarriesKnight = true;
        // Copied first, because the company clears its own pointer when the knight dies.
        cServerBattleUnit* knight = c->m_pKnight;
        Kill(*c, knight, nullptr, 6);
        EXPECT_EQ(Kinds(m_pNews->m_News), k.news);
        // The knight's news is the last entry in every case, so back() picks it with or without a
        // DESTROYED entry before it.
        EXPECT_TRUE(m_pNews->m_News.back().knightsOwn) << "no knight record: the company's own";
        EXPECT_EQ(c->m_iKnightDeathCause, 6);
        EXPECT_EQ(c->m_pKnight, nullptr);
        EXPECT_EQ(c->m_pStartKnight, knight);
        EXPECT_FALSE(c->m_bCarriesKnight);
        EXPECT_EQ(c->m_iUnitCount, k.units - 1);
        // The count alone could be right with the wrong unit removed, so the list is walked too.
        // With one unit at the start the loop has nothing to visit.
        for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
            EXPECT_NE(u, knight) << "unlinked";
    }
}

TEST_F(BattleCompanyTest, BattleScenarioStatisticsCountUnitsKnightsAndLosses)
{
    // Must come before the company is built, because the units and the knight are counted from the
    // moment they join.
    gScenarioType = eScenarioType_Battle;
    cServerBattleCompany* c = Company(3, 0, true);
    const cPlayer& p = *GetPlayerList().GetPlayer(0);
    // Reads the player anew on each call, so the same helper gives the values before and after the
    // losses.
    const auto stat = [&p](int32_t i) { return p.GetBattleStat(i); };
    EXPECT_EQ((std::array<int32_t, 4>{stat(0), stat(1), stat(2), stat(3)}), (std::array<int32_t, 4>{3, 3, 1, 1}));
    // Called an enemy, but the helper gives it to player 0 as well, which is why its unit raises
    // the same player's count.
    cServerBattleCompany* enemy = Company(1);
    Kill(*c, c->m_pKnight, enemy->GetFirstUnit());
    // This death has no killer. It goes into statistic 7 and leaves statistic 1 alone: 3 + 1 is 4,
    // the knight's death makes it 3, and it stays 3 here.
    Kill(*c, c->GetFirstUnit());
    EXPECT_EQ(stat(1), 3 + 1 - 1) << "the enemy's unit added one, the knight's death took one";
    EXPECT_EQ(stat(3), 0);
    EXPECT_EQ(stat(7), 1) << "a death without a killer";
}

TEST_F(BattleCompanyTest, ARoutingCompanyTakesNoOrdersAndSurrendersWhenItsTimeRunsOut)
{
    cServerBattleCompany* c = Company(2);
    c->Rout();
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_ROUTING);
    // Rout changes the state at once, but the engagement follows only with the next Tick, as
    // checked below.
    EXPECT_EQ(c->m_iEngagement, cServerBattleCompany::ENGAGEMENT_NONE);
    EXPECT_EQ(Kinds(m_pNews->m_News), std::vector<int32_t>{sNews::ROUT});
    EXPECT_EQ(c->m_iRoutTimer, 30 * cServerGame::kTicksPerSecond);
    const float point[2] = {5.0f, 5.0f};
    c->OrderMove(point, cFixed(), false, -1.0f);
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_ROUTING);
    c->Tick();
    EXPECT_EQ(c->m_iEngagement, cServerBattleCompany::ENGAGEMENT_ROUTED);
    // Shortens the 30 seconds to a single tick; the timer running out turns the rout into a
    // surrender.
    c->m_iRoutTimer = 1;
    c->Tick();
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_SURRENDERED);
    // One message for each step, in that order; the ticks in between sent nothing more.
    EXPECT_EQ(Kinds(m_pNews->m_News), (std::vector<int32_t>{sNews::ROUT, sNews::SURRENDER}));

    // Without routing allowed nothing happens.
    m_Battle.m_bRoutingAllowed = false;
    cServerBattleCompany* steady = Company(2);
    steady->Rout();
    EXPECT_EQ(steady->m_iState, cServerBattleCompany::STATE_IDLE);
}

TEST_F(BattleCompanyTest, AnAttackOnACompanyFollowsItsLeadUnitAndStopsWhenItIsGone)
{
    cServerBattleCompany* c = Company(2);
    // Built without the helper so that the company belongs to player 1 and its single unit has a
    // position before it joins.
    cServerBattleCompany* enemy = m_Battle.AddCompany(1);
    cServerBattleUnit* target = NewUnit(enemy);
    target->GetData()->m_Position[0] = 40.0f;
    target->GetData()->m_Position[1] = 50.0f;
    enemy->AddUnit(target);
    c->OrderAttackCompany(enemy);
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_ATTACKING_COMPANY);
    EXPECT_EQ(c->m_pTargetCompany, enemy);
    ASSERT_TRUE(c->m_pPath->HasDestination());
    EXPECT_EQ(c->m_pPath->GetDestination()[0], 40.0f);
    // A move of 25 feet, from 40 to 65, which is past the 20 feet the path allows. The destination
    // changes only when the attacker ticks, not when the target moves.
    target->GetData()->m_Position[0] = 65.0f;
    c->Tick();
    EXPECT_EQ(c->m_pPath->GetDestination()[0], 65.0f) << "the path follows a target that moved 20 feet or more";
    // The enemy's only unit dies, so there is no lead unit left to follow.
    Kill(*enemy, target);
    c->Tick();
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_IDLE) << "no lead unit left";

    // A ram or a siege tower only stops.
    cServerBattleCompany* ram = Company(1, BASIC_RAM);
    ram->OrderAttackCompany(c);
    EXPECT_EQ(ram->m_iState, cServerBattleCompany::STATE_IDLE);
    EXPECT_EQ(ram->m_pTargetCompany, nullptr);
}

namespace
{
// Works for any castle component and returns the concrete type, so callers can reach members such
// as m_pGate or m_fWidth without a cast.
template <class T>
T* Placed(cServerBattle& battle, T* c, float x, float y, cFixed facing = cFixed())
{
    // Comes first, since every GetData() below needs the data to be there.
    c->SetData(new cServerBattleGameObjectData);
    // Above zero, so the object counts as standing; the wall test sets it to zero to make the wall
    // fall.
    c->GetData()->SetHitPoints(cFixed::FromInt(100));
    c->GetData()->m_Position[0] = x;
    c->GetData()->m_Position[1] = y;
    c->GetData()->m_Facing = facing;
    battle.AddObjectToMasterList(c);
    return c;
}
}  // namespace

TEST_F(BattleCompanyTest, ARamGoesBeforeTheGateOfAClosedGatehouseFacingIt)
{
    auto* gatehouse = Placed(m_Battle, new cServerBattleCastleComponentGatehouse(1, 1), 100.0f, 50.0f);
    auto* gate = Placed(m_Battle, new cServerBattleCastleComponentGate(2, cServerBattleCastleComponent::kGate),
                           100.0f, 50.0f, cFixed::FromParts(0, 0x4000));
    // The order is given on the gatehouse, and this link is how a ram finds the gate that it
    // actually goes for.
    gatehouse->m_pGate = gate;
    cServerBattleCompany* ram = Company(1, BASIC_RAM);
    ram->OrderAttackObject(gatehouse);
    EXPECT_EQ(ram->m_iState, cServerBattleCompany::STATE_ATTACKING_OBJECT);
    EXPECT_EQ(ram->m_pOrderObject, gate);
    ASSERT_TRUE(ram->m_pPath->HasDestination());
    // The gate faces a quarter turn, so the back-up distance d, turned with it, becomes an offset
    // of (0, d). The ram's place is then (100, 50 + d). The comparison allows a small error
    // because the offset is turned by an angle.
    EXPECT_NEAR(ram->m_pPath->GetDestination()[0], 100.0f, 0.01f) << "the back-up distance turned by a quarter";
    EXPECT_NEAR(ram->m_pPath->GetDestination()[1], 50.0f + float(g_BattleCombatTuning.m_iRamBackUpDistance), 0.01f);
    // The gate's 0x4000 plus half a turn, 0x8000, gives 0xC000, so the ram stands in front of the
    // gate and looks back at it.
    EXPECT_EQ(ram->m_fxOrderFacing, cFixed::FromParts(0, 0xC000));
    // The mark goes on the gate, not on the gatehouse named in the order.
    EXPECT_TRUE(m_Battle.IsObjectUnderAttack(gate));

    // An open gatehouse, or one whose gate is a drawbridge, is no ram's target;
    // other companies attack the gatehouse itself.
    gatehouse->m_bOpen = true;
    // The ram is still attacking from the order above, so the idle state shows that a refused
    // target also ends the earlier attack.
    ram->OrderAttackObject(gatehouse);
    EXPECT_EQ(ram->m_iState, cServerBattleCompany::STATE_IDLE);
    // Closed again, so that the drawbridge alone is the reason for the next refusal.
    gatehouse->m_bOpen = false;
    gate->m_iComponentKind = cServerBattleCastleComponent::kDrawbridge;
    ram->OrderAttackObject(gatehouse);
    EXPECT_EQ(ram->m_iState, cServerBattleCompany::STATE_IDLE);
    cServerBattleCompany* foot = Company(3);
    foot->OrderAttackObject(gatehouse);
    EXPECT_EQ(foot->m_iState, cServerBattleCompany::STATE_ATTACKING_OBJECT);
    EXPECT_EQ(foot->m_pOrderObject, gatehouse);
}

TEST_F(BattleCompanyTest, ASiegeTowerGoesToTheDockingPointOfAWallAndStopsWhenTheWallFalls)
{
    auto* wall = Placed(m_Battle,
                           new cServerBattleCastleComponentWithContainer(1, cServerBattleCastleComponent::kWall),
                           200.0f, 80.0f);
    // Set before the wall is asked for its docking point, so that order and check see the same
    // size.
    wall->m_fWidth = 30.0f;
    wall->m_fDepth = 6.0f;
    auto* tower = Placed(m_Battle, new cServerBattleCastleComponentWithLobby(2, cServerBattleCastleComponent::kTower),
                            260.0f, 80.0f);
    cServerBattleCompany* siege = Company(1, BASIC_TOWER);
    // The tower has a container too, so the refusal rests on the kind of component and not on a
    // missing container.
    siege->OrderSiegeTowerTo(tower->GetContainer());
    EXPECT_EQ(siege->m_iState, cServerBattleCompany::STATE_IDLE) << "only walls are docked at";
    siege->OrderSiegeTowerTo(wall->GetContainer());
    EXPECT_EQ(siege->m_iState, cServerBattleCompany::STATE_SIEGE_TOWER_ADVANCE);
    EXPECT_EQ(siege->GetSiegeTowerTarget(), wall->GetContainer());
    // Taken from the wall itself, so the test follows the wall's own rule instead of repeating its
    // arithmetic.
    const cVector2f dock = wall->GetDockingPoint();
    ASSERT_TRUE(siege->m_pPath->HasDestination());
    EXPECT_EQ(siege->m_pPath->GetDestination()[0], dock.x);
    EXPECT_EQ(siege->m_pPath->GetDestination()[1], dock.y);
    siege->Tick();
    EXPECT_EQ(siege->m_iState, cServerBattleCompany::STATE_SIEGE_TOWER_ADVANCE);
    // Nobody tells the company that the wall is gone; its next Tick has to notice and also drop
    // the target.
    wall->GetData()->m_HitPoints = cFixed();
    siege->Tick();
    EXPECT_EQ(siege->m_iState, cServerBattleCompany::STATE_IDLE);
    EXPECT_EQ(siege->GetSiegeTowerTarget(), nullptr);
}

namespace
{
// A company of morale class n without a knight (the lost leader's -1 taken
// into account), at the morale.
cServerBattleCompany* AtMorale(cServerBattleCompany* c, cUnitType& type, int32_t moraleClass, float morale)
{
    // A company without a knight counts one class lower, so class 5 needs level 6 here.
    type.m_Stats.m_iLevel = moraleClass + 1;
    c->m_pUnitType = &type;
    c->m_fMorale = c->m_fPermanentMorale = c->m_fMoraleCeiling = morale;
    return c;
}
}  // namespace

TEST_F(BattleCompanyTest, ACrossedMoraleLevelRunsABreakCheckWithThatLevelsFactor)
{
    // The values index states[] and gains[] below, so the order must stay the same in all three
    // places.
    enum eOutcome
    {
        NOTHING,
        BREAK,
        ROUT,
        SURRENDER
    };
    struct sCase
    {
        const char* what;
        int32_t moraleClass;
        float from, loss;
        eOutcome outcome;
        float after;
    };
    // The number in each text is a level factor divided by resistance plus the morale left. 55 /
    // 20 is 2.75 and routs, 122 / 25 is 4.88 and surrenders, 99 / 26 is 3.8 and still only routs.
    // A ratio of exactly 1 breaks, while 33 / 37, about 0.89, does nothing. Class 5 has resistance
    // 4, class 10 has 24 and class 4 has none.
    const sCase cases[] = {
        {"20 to 16 crosses level 4: 55 / (4 + 16) routs", 5, 20, 4, ROUT, 16},
        {"5 to 1 is level 1 first: 122 / (24 + 1) surrenders", 10, 5, 4, SURRENDER, 1},
        {"5 to 2 is level 2: 99 / (24 + 2) routs", 10, 5, 3, ROUT, 2},
        {"below 1 stops at 1, still level 1", 10, 5, 9, SURRENDER, 1},
        {"from 1 nothing is crossed", 1, 1, 5, NOTHING, 1},
        {"3.9 to 3 crosses no level", 1, 3.9f, 0.9f, NOTHING, 3},
        {"40 to 33 at class 4: 33 / 33 breaks", 4, 40, 7, BREAK, 33},
        {"40 to 33 at class 5: 33 / 37 is nothing", 5, 40, 7, NOTHING, 33},
    };
    float x = 0.0f;
    for (const sCase& k : cases)
    {
        SCOPED_TRACE(k.what);
        cUnitType type;
        cServerBattleCompany* c = AtMorale(Company(4), type, k.moraleClass, k.from);
        // Far from the companies of the cases before: no friends nearby.
        x += 1000.0f;
        c->m_fMinX = c->m_fMaxX = x;
        cServerBattleCompany* other = Company(2);
        // Another player's company, so it is an opponent that can gain and not a friend that adds
        // resistance.
        other->m_iPlayerID = 1;
        // Starts at 50 so that a gain of 10 stays well clear of the upper limit.
        other->m_fMorale = other->m_fPermanentMorale = 50.0f;
        c->LoseMorale(other, k.loss);
        EXPECT_FLOAT_EQ(c->m_fMorale, k.after);
        // Permanent morale loses a tenth of the loss and also stops at 1: 20 - 0.4 gives 19.6,
        // while 1 - 0.5 is held at 1.
        EXPECT_NEAR(c->m_fPermanentMorale, std::max(k.from - k.loss * 0.1f, 1.0f), 1e-4f);
        // A break leaves the state idle, just like no outcome at all, so only the other company's
        // gain tells the two apart.
        const int32_t states[] = {cServerBattleCompany::STATE_IDLE, cServerBattleCompany::STATE_IDLE,
                                  cServerBattleCompany::STATE_ROUTING, cServerBattleCompany::STATE_SURRENDERED};
        EXPECT_EQ(c->m_iState, states[k.outcome]);
        // Indexed by outcome: 5 for a break, 10 for a rout, nothing for a surrender. Permanent
        // morale again moves by a tenth, here 0.5 or 1.
        const float gains[] = {0.0f, 5.0f, 10.0f, 0.0f};
        EXPECT_FLOAT_EQ(other->m_fMorale, 50.0f + gains[k.outcome]) << "the other gains for a rout or a break only";
        EXPECT_FLOAT_EQ(other->m_fPermanentMorale, 50.0f + gains[k.outcome] * 0.1f);
    }
}

TEST_F(BattleCompanyTest, FriendsOfTheSamePlayerNearbyStiffenACompanyAndEnginesNeverBreak)
{
    cUnitType type;
    cServerBattleCompany* c = AtMorale(Company(4), type, 5, 20);
    // Gives the company a box 20 by 20 feet starting at x. All boxes share the same y range, so
    // only the gap along x decides who is near.
    const auto place = [](cServerBattleCompany* k, float x) {
        k->m_fMinX = x, k->m_fMaxX = x + 20, k->m_fMinY = 0, k->m_fMaxY = 20;
    };
    place(c, 0);
    cServerBattleCompany* near = Company(2);
    // The first company ends at 20, so the gap is 59 feet and this friend counts.
    place(near, 79);
    cServerBattleCompany* touching = Company(2);
    // A gap of exactly 60 feet, which does not count.
    place(touching, 80);
    cServerBattleCompany* ally = Company(2);
    ally->m_iPlayerID = 1;
    // Overlaps the company, yet adds nothing because it belongs to another player.
    place(ally, 10);
    // One friend adds 5 to the resistance of the class. The bases fit 4 for each class above 4:
    // class 5 gives 4 and class 1 gives -12. Class 11 gives 24, the same as class 10 in the test
    // before, so the rise stops there.
    EXPECT_FLOAT_EQ(c->GetBreakResistance(5), 4.0f + 5.0f) << "strictly inside 60 feet, of this player only";
    EXPECT_FLOAT_EQ(c->GetBreakResistance(1), -12.0f + 5.0f);
    EXPECT_FLOAT_EQ(c->GetBreakResistance(11), 24.0f + 5.0f);
    // Four friends (resistance 24): 20 to 16 gives 55 / 40, which only breaks.
    place(touching, 70);
    // Covers -70 to -50, a gap of 50 feet on the other side. With the moved company and the one
    // below there are four friends: 4 + 4 x 5 = 24.
    place(Company(1), -70);
    place(Company(1), 0);
    EXPECT_FLOAT_EQ(c->GetBreakResistance(c->GetMoraleClass()), 24.0f);
    // No opponent is given, so nobody gains from the break. 55 / 40 is 1.375, enough to break but
    // not to rout.
    c->LoseMorale(nullptr, 4);
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_IDLE);
    c->LoseMorale(nullptr, 9);
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_ROUTING) << "16 to 7 (level 3): 66 / 31";

    for (int32_t engine : {5, 6, 11})
    {
        cServerBattleCompany* e = Company(2, engine);
        e->LoseMorale(nullptr, 99);
        // Even a factor this large has no effect, so engines are left out of the break check
        // itself and not just of the morale loss.
        e->BreakCheck(nullptr, 1.0f, 1000.0f);
        EXPECT_EQ(e->m_fMorale, 100.0f) << engine;
        EXPECT_EQ(e->m_iState, cServerBattleCompany::STATE_IDLE) << engine;
    }
}

TEST_F(BattleCompanyTest, AKnightsDeathCostsByTheClassAndAlwaysRunsABreakCheck)
{
    cUnitType type;
    type.m_Stats.m_iLevel = 5;
    cServerBattleCompany* c = Company(4, 0, true);
    c->m_pUnitType = &type;
    EXPECT_EQ(c->GetMoraleClass(), 5);
    c->m_bKnightLeadsFromFront = true;
    // Leading from the front is worth one class more than a knight who is merely alive.
    EXPECT_EQ(c->GetMoraleClass(), 6);
    // Only the current morale is lowered. The fall from 30 to 20 is meant to cross no level, so
    // the rout can come only from the check that a knight's death runs by itself.
    c->m_fMorale = 30.0f;
    Kill(*c, c->m_pKnight);
    // Level 5 less one for the lost leader. The bonus for leading from the front has gone with
    // him, or it would still be 5.
    EXPECT_EQ(c->GetMoraleClass(), 4) << "without a living knight";
    EXPECT_FLOAT_EQ(c->m_fMorale, 20.0f) << "class 4's factor 1.0 x 10, no level crossed";
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_ROUTING) << "32 / (0 + 20) = 1.6";

    type.m_Stats.m_iLevel = 10;
    cServerBattleCompany* d = Company(4, 0, true);
    d->m_pUnitType = &type;
    Kill(*d, d->m_pKnight);
    // Level 10 becomes class 9 without the knight, and its factor of 0.375 makes the loss 3.75
    // instead of 10.
    EXPECT_FLOAT_EQ(d->m_fMorale, 100.0f - 0.375f * 10.0f) << "class 9";
    EXPECT_FLOAT_EQ(d->m_fMorale - 0.0f, 96.25f);
    EXPECT_EQ(d->m_iState, cServerBattleCompany::STATE_IDLE);
}

TEST_F(BattleCompanyTest, KillsOfKnightsAndEnginesRaiseMoraleAndCountInBattleScenarios)
{
    gScenarioType = eScenarioType_Battle;
    cServerBattleCompany* killers = Company(3);
    killers->m_fMorale = killers->m_fPermanentMorale = 50.0f;
    cServerBattleCompany* knights = Company(2, 0, true);
    knights->m_iPlayerID = 1;
    cServerBattleCompany* engines = Company(1, 7);
    engines->m_iPlayerID = 1;
    // The helper sets the basic type on the company only, so the unit needs its class set by hand.
    engines->GetFirstUnit()->m_iUnitClass = 7;
    cServerBattleCompany* friends = Company(1, 7);
    friends->GetFirstUnit()->m_iUnitClass = 7;
    const cPlayer& p = *GetPlayerList().GetPlayer(0);
    // Building the companies already counts in a battle scenario, so the checks below use
    // differences from these values.
    const int32_t before[] = {p.GetBattleStat(4), p.GetBattleStat(5), p.GetBattleStat(8)};

    // AwardKill is called directly. The victim is neither marked dead nor unlinked, so the same
    // knight can be used again at the end.
    killers->AwardKill(knights->m_pStartKnight);
    EXPECT_FLOAT_EQ(killers->m_fMorale, 60.0f);
    // Picks a man who is not the knight without relying on where AddUnit puts the first unit in
    // the list.
    const cServerBattleUnit* soldier = knights->GetFirstUnit();
    if (soldier == knights->m_pStartKnight)
        soldier = soldier->m_pNextInCompany;
    killers->AwardKill(soldier);
    EXPECT_FLOAT_EQ(killers->m_fMorale, 60.0f) << "a plain soldier raises nothing";
    killers->AwardKill(engines->GetFirstUnit());
    EXPECT_FLOAT_EQ(killers->m_fMorale, 70.0f);
    // Two gains of 10 add a tenth each to permanent morale: 50 + 1 + 1.
    EXPECT_FLOAT_EQ(killers->m_fPermanentMorale, 52.0f);
    killers->AwardKill(friends->GetFirstUnit());
    EXPECT_FLOAT_EQ(killers->m_fMorale, 70.0f) << "nothing for one's own";
    // Knight, soldier and engine make three kills; the friendly one is not counted. Statistics 5
    // and 8 each rise by one of the three.
    EXPECT_EQ(p.GetBattleStat(4) - before[0], 3);
    EXPECT_EQ(p.GetBattleStat(5) - before[1], 1);
    EXPECT_EQ(p.GetBattleStat(8) - before[2], 1);
    killers->m_fMorale = 98.0f;
    killers->AwardKill(knights->m_pStartKnight);
    EXPECT_FLOAT_EQ(killers->m_fMorale, 100.0f) << "at most 100";
}

TEST_F(BattleCompanyTest, ARestingCompanyRegainsMoraleEveryRallyPeriodAndRalliesAtTheThreshold)
{
    cServerBattleCompany* c = Company(3);
    // Needed for the end of the test, where the rallied company moves to its leader.
    c->SetLeader(c->GetFirstUnit());
    c->Rest();
    // Chosen so that the first gain of 5 stays below the threshold of 40 and the second passes it:
    // 32, 37, 42.
    c->m_fMorale = 32.0f;
    c->m_fMoraleCeiling = 60.0f;
    const int32_t period = 10 * cServerGame::kTicksPerSecond;
    EXPECT_EQ(c->m_iRallyTimer, period);
    // One step short of a full period must change nothing; the next step brings the gain.
    for (int32_t i = 0; i < period - 1; ++i)
        c->RallyStep();
    EXPECT_FLOAT_EQ(c->m_fMorale, 32.0f);
    c->RallyStep();
    EXPECT_FLOAT_EQ(c->m_fMorale, 37.0f);
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_RESTING);
    c->m_bUnderAttack = true;
    // Two whole periods, which would have added 10 had the timer kept running.
    for (int32_t i = 0; i < 2 * period; ++i)
        c->RallyStep();
    EXPECT_FLOAT_EQ(c->m_fMorale, 37.0f) << "under fire the timer starts again";
    c->m_bUnderAttack = false;
    // Takes a full period again, since being attacked set the timer back to its start.
    for (int32_t i = 0; i < period; ++i)
        c->RallyStep();
    EXPECT_FLOAT_EQ(c->m_fMorale, 42.0f);
    EXPECT_EQ(c->m_iState, cServerBattleCompany::STATE_MOVING)
        << "at the threshold of 40 it rallies and, taking orders again, moves to its leader";
    EXPECT_EQ(c->m_iFormationKind, FORMATION_BOX);

    c->m_fMorale = 58.0f;
    // The next step then ends the period at once. 58 + 5 would be 63, but the ceiling set above
    // holds it at 60. The company is no longer resting, and the step still pays.
    c->m_iRallyTimer = 1;
    c->RallyStep();
    EXPECT_FLOAT_EQ(c->m_fMorale, 60.0f) << "up to the ceiling";
}

// Frame numbers do not rise with the value: as morale grows they run 1, 2, 5, 3, 4. The values lie
// inside the bands, and two of them separate the second arguments: at 30 the argument 1 still
// gives frame 1 while 2 and 3 give 2, and at 72 it gives 5 while they give 3.
TEST(MoraleIndicator, FramesByBands)
{
    const struct
    {
        float value;
        // Here percent is the frame expected from PercentToIndicatorFrame, first the morale frame
        // for argument 1, and other the one shared by arguments 2 and 3.
        int32_t percent, first, other;
    } cases[] = {
        {25, 1, 1, 1}, {30, 1, 1, 2}, {50, 1, 2, 2}, {55, 0, 5, 5}, {65, 2, 5, 5},
        {72, 5, 5, 3}, {85, 3, 3, 3}, {95, 4, 3, 3}, {99.5f, 4, 4, 4},
    };
    for (const auto& k : cases)
    {
        EXPECT_EQ(PercentToIndicatorFrame(cFixed::FromFloat(k.value)), k.percent) << k.value;
        EXPECT_EQ(MoraleToIndicatorFrame(k.value, 1), k.first) << k.value;
        EXPECT_EQ(MoraleToIndicatorFrame(k.value, 2), k.other) << k.value;
        EXPECT_EQ(MoraleToIndicatorFrame(k.value, 3), k.other) << k.value;
    }
}

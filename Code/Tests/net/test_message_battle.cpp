// The single-player message system's battle orders (queued on the company
// for the tick of the request + 10, refused when they name what is not
// there), the opening of a tactical battle (one seed, start 20 ticks on) and
// the values a company enters a battle with.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "ServerReset.h"
#include "battle/cMoraleClassTuning.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleOrder.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"

namespace
{
// The tests build on these numbers: kBattle + 1 names no battle, kBattle + 10 is free for the
// withdrawal cases, and the three player values are indices into the list of three players that
// both fixtures fill.
constexpr int32_t kBattle = 6;
constexpr int32_t kAttacker = 0, kDefender = 1, kBystander = 2;

// A server game that notes how a tactical battle is opened.
class cOpeningServerGame : public cServerGame
{
public:
    // Only notes four of its arguments and does not call the base class, so the request can be
    // checked without a battle being built.
    void ProcessMessageOpenTacticalBattle(int32_t combat, const float*, int32_t, const char*, const char*, int32_t,
                                          int32_t, int32_t, int32_t, int32_t, int32_t, int32_t seed,
                                          int32_t startTick, bool startAI) override
    {
        m_iCombat = combat, m_iSeed = seed, m_iStartTick = startTick, m_bStartAI = startAI;
    }
    // The -1 defaults tell an override that never ran from one that did: the test's check for a
    // seed of at least 0 fails on an untouched -1.
    int32_t m_iCombat = -1, m_iSeed = -1, m_iStartTick = -1;
    bool m_bStartAI = false;
};

// Holds one battle with a company on either side, while the third player belongs to neither.
// Requests go in through m_Messages and their result is read from the order queue of the
// attacker's company.
class BattleOrderMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The player list is a global that outlives the fixture, so it is emptied before the three
        // players are added and again in TearDown. That keeps the indices 0 to 2 valid whatever
        // ran before.
        gGame.m_PlayerList.Clear();
        for (int32_t i = 0; i < 3; ++i)
            gGame.m_PlayerList.Add();
        // All expected ticks count from this value: orders and control events are due at 100 + 10
        // = 110, a tactical battle at 100 + 20 = 120.
        m_Server.m_iTick = 100;
        // The server takes the battle over through the unique_ptr. The raw pointers kept here and
        // for the companies are borrowed and good only while m_Server holds the battle.
        m_pBattle = m_Server.AddServerBattle(std::make_unique<cServerBattle>(kBattle, 0, 5, kAttacker, kDefender));
        m_pBattle->SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
        m_pCompany = m_pBattle->AddCompany(kAttacker);
        m_pTarget = m_pBattle->AddCompany(kDefender);
    }
    void TearDown() override { gGame.m_PlayerList.Clear(); }
    cServerBattleOrderQueue& Queue() { return *m_pCompany->m_pOrderQueue; }

    cOpeningServerGame m_Server;
    // Built with the address of m_Server, so it has to stay declared after it: members are
    // constructed in order of declaration and destroyed in reverse.
    cMessageSystemSinglePlayer m_Messages{&m_Server};
    cServerBattle* m_pBattle = nullptr;
    cServerBattleCompany* m_pCompany = nullptr;
    cServerBattleCompany* m_pTarget = nullptr;
};
}  // namespace

// Runs the simple requests from a table, then checks by hand the orders whose contents matter: the
// move, the entry into a container and the attack on an object.
TEST_F(BattleOrderMessages, EveryOrderIsQueuedOnTheCompanyForTenTicksOn)
{
    const float point[2] = {30.0f, 40.0f};
    struct sCase
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything. The
        // company, target and point are therefore passed in, and a row leaves the parameters it
        // does not need unnamed.
        void (*request)(cMessageSystem&, int32_t company, int32_t target, const float* point);
        bool (*isClass)(const cServerBattleOrder*);
    };
// The dynamic_cast yields null for another class and for a null pointer, so a wrong or absent
// order gives false. Written as a macro because the class name differs per row, and undefined
// right after the table.
#define CLASS_OF(Class) [](const cServerBattleOrder* o) { return dynamic_cast<const Class*>(o) != nullptr; }
    const sCase cases[] = {
        {"attack company",
         [](cMessageSystem& m, int32_t c, int32_t t, const float*) { m.RequestAttackCompany(kBattle, c, t); },
         CLASS_OF(cServerBattleOrderAttackCompany)},
        {"change formation",
         [](cMessageSystem& m, int32_t c, int32_t, const float*) { m.RequestChangeFormation(kBattle, c, 20); },
         CLASS_OF(cServerBattleOrderChangeFormation)},
        {"melee mode", [](cMessageSystem& m, int32_t c, int32_t, const float*) { m.RequestSetMeleeMode(kBattle, c, 1); },
         CLASS_OF(cServerBattleOrderSetMeleeMode)},
        {"attack", [](cMessageSystem& m, int32_t c, int32_t, const float*) { m.RequestAttack(kBattle, c); },
         CLASS_OF(cServerBattleOrderAttack)},
        {"knight position",
         [](cMessageSystem& m, int32_t c, int32_t, const float*) { m.RequestToggleKnightPosition(kBattle, c); },
         CLASS_OF(cServerBattleOrderToggleKnightPos)},
        {"fill moat", [](cMessageSystem& m, int32_t c, int32_t, const float* p) { m.RequestFillMoat(kBattle, c, p); },
         CLASS_OF(cServerBattleOrderFillMoat)},
        {"hold", [](cMessageSystem& m, int32_t c, int32_t, const float*) { m.RequestHold(kBattle, c); },
         CLASS_OF(cServerBattleOrderHold)},
        {"charge", [](cMessageSystem& m, int32_t c, int32_t, const float*) { m.RequestCharge(kBattle, c); },
         CLASS_OF(cServerBattleOrderCharge)},
    };
#undef CLASS_OF
    // All rows share the one queue, so each round must end with Clear; otherwise the next row
    // would find two orders and GetHead would return the old one.
    for (const sCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        k.request(m_Messages, m_pCompany->GetCompanyID(), m_pTarget->GetCompanyID(), point);
        // An ASSERT rather than an EXPECT, because the lines below dereference the head of the
        // queue and an empty queue has to end the test here.
        ASSERT_EQ(Queue().Count(), 1);
        EXPECT_TRUE(k.isClass(Queue().GetHead()));
        EXPECT_EQ(Queue().GetHead()->m_iTick, 110);
        Queue().Clear();
    }

    // A move at tick 100: its point, facing, stop-on-engage flag and speed limit for 110.
    m_Messages.RequestMoveCompany(kBattle, m_pCompany->GetCompanyID(), point, 0x4000, 1, 0.5f);
    ASSERT_EQ(Queue().Count(), 1);
    const auto* move = dynamic_cast<const cServerBattleOrderMove*>(Queue().GetHead());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->m_iTick, 110);
    // Comparing floats exactly is fine here: 30, 40 and 0.5 have exact binary forms and are
    // expected to arrive unchanged.
    EXPECT_EQ(move->m_Target[0], 30.0f);
    EXPECT_EQ(move->m_Target[1], 40.0f);
    // The facing is compared as the raw integer of the fixed-point value, which shows that the
    // request stores 0x4000 as given, without scaling.
    EXPECT_EQ(move->m_fxFacing.raw, 0x4000);
    EXPECT_TRUE(move->m_bStopOnEngage);
    EXPECT_EQ(move->m_fSpeedLimit, 0.5f);
    Queue().Clear();

    // An object's container is what the company is sent into.
    auto* wall = new cServerBattleCastleComponentWithContainer(41, cServerBattleCastleComponent::kWall);
    // The wall must be on the battle's master list before a request names its ID 41. An ID that is
    // not found queues nothing, as the next test shows with 99.
    m_pBattle->AddObjectToMasterList(wall);
    m_Messages.RequestEnterContainer(kBattle, m_pCompany->GetCompanyID(), 41);
    ASSERT_EQ(Queue().Count(), 1);
    const auto* enter = dynamic_cast<const cServerBattleOrderEnterContainer*>(Queue().GetHead());
    ASSERT_NE(enter, nullptr);
    // The order keeps the wall's container, not the wall itself, while the attack order below
    // keeps the wall.
    EXPECT_EQ(enter->m_pContainer, wall->GetContainer());
    EXPECT_EQ(enter->m_iTick, 110);
    // The queue is deliberately not cleared before this request, so the attack is appended behind
    // the entry order and the count becomes 2.
    m_Messages.RequestAttackObject(kBattle, m_pCompany->GetCompanyID(), 41);
    ASSERT_EQ(Queue().Count(), 2);
    // The entry order is still the head, so its m_pNext is the attack order just queued.
    EXPECT_EQ(static_cast<const cServerBattleOrderAttackObject*>(enter->m_pNext)->m_pTarget, wall);
}

// Each request has one thing wrong and the rest valid, so a queued order would point to a missing
// check. One count at the end is enough, since any order that got through would still be in the
// queue.
TEST_F(BattleOrderMessages, AnOrderNamingWhatIsNotThereOrAFormationOutsideTheKindsIsDropped)
{
    const int32_t c = m_pCompany->GetCompanyID();
    const float point[2] = {1.0f, 2.0f};
    // Battle 7 does not exist, although the company ID is a real one; the next line turns this
    // round with a real battle and an unknown company.
    m_Messages.RequestHold(kBattle + 1, c);
    m_Messages.RequestHold(kBattle, 99);
    m_Messages.RequestMoveCompany(kBattle + 1, c, point, 0, 0, -1.0f);
    m_Messages.RequestAttackCompany(kBattle, c, 99);
    m_Messages.RequestAttackObject(kBattle, c, 99);
    m_Messages.RequestEnterContainer(kBattle, c, 99);
    // 21 is just past formation 20, which the test above sees accepted, and -1 lies below the
    // range, so both ends are covered.
    m_Messages.RequestChangeFormation(kBattle, c, 21);
    m_Messages.RequestChangeFormation(kBattle, c, -1);
    EXPECT_EQ(Queue().Count(), 0);
    // The target's queue is checked too, so that an order cannot have landed on the wrong company.
    EXPECT_EQ(m_pTarget->m_pOrderQueue->Count(), 0);
}

// The bystander is a real player but on neither side, and -1 is no player at all; neither may
// leave a control event.
TEST_F(BattleOrderMessages, OnlyASideOfTheBattleWithdrawsOrSurrenders)
{
    struct sCase
    {
        const char* name;
        int32_t player;
        bool surrender;
        bool queued;
        // Read only when queued is true, so the 0 in the other rows is a filler and not an
        // expected kind.
        int32_t kind;
    };
    for (const sCase& k : {sCase{"attacker withdraws", kAttacker, false, true, cServerBattle::EVENT_WITHDRAW},
                           sCase{"defender surrenders", kDefender, true, true, cServerBattle::EVENT_SURRENDER},
                           sCase{"bystander withdraws", kBystander, false, false, 0},
                           sCase{"nobody surrenders", -1, true, false, 0}})
    {
        SCOPED_TRACE(k.name);
        // Each case gets a fresh battle under ID 16, whose event list starts empty, so the
        // expected size is exactly 1 or 0. It is destroyed at the end of the round so that the
        // next case can use the same ID.
        cServerBattle* b = m_Server.AddServerBattle(std::make_unique<cServerBattle>(kBattle + 10, 0, 5, kAttacker, kDefender));
        m_Messages.RequestWithdrawOrSurrender(kBattle + 10, k.player, k.surrender);
        const std::vector<cServerBattle::sControlEvent> events = b->GetControlEvents();
        // Stops the test on a wrong size before events[0] is read.
        ASSERT_EQ(events.size(), k.queued ? 1u : 0u);
        if (k.queued)
        {
            EXPECT_EQ(events[0].kind, k.kind);
            EXPECT_EQ(events[0].player, k.player);
            EXPECT_EQ(events[0].tick, 110);
        }
        m_Server.DestroyServerBattle(b);
    }
}

// The request goes through the message system into cOpeningServerGame, which notes the values that
// were worked out on the way.
TEST_F(BattleOrderMessages, ATacticalBattleOpensTwentyTicksOnWithOneSeed)
{
    const float at[3] = {1.0f, 2.0f, 3.0f};
    m_Messages.GameServerMessageOpenTacticalBattle(12, at, 5, "Field01.qxb", nullptr, 0, 0, kAttacker, 0, kDefender, 0);
    EXPECT_EQ(m_Server.m_iCombat, 12);
    EXPECT_EQ(m_Server.m_iStartTick, 120);
    // The test does not fix the seed, so only its sign can be checked; this also proves that the
    // override was called.
    EXPECT_GE(m_Server.m_iSeed, 0);
    EXPECT_TRUE(m_Server.m_bStartAI) << "single player decides the battle itself";
}

// ---------------------------------------------------------------------------
// company entry

namespace
{
// Swaps the global unit types, vassal system and rating system for its own and puts the old ones
// back afterwards. The Army and Knight helpers build the armies from which the entry values are
// computed.
class CompanyEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto types = std::make_unique<cUnitTypeDatabase>();
        // One unit type per line, with tab-separated fields: the name that FindUnitType looks up
        // comes first, the class last. "Knight" is the type expected for the knight who leads
        // footmen.
        const std::string table = "Footmen\tm.gr2\tt.dds\ti.tga\tLightInfantry\r\n"
                                  "Knight\tm.gr2\tt.dds\ti.tga\tHeavyInfantry\r\n"
                                  "MountedKnight\tm.gr2\tt.dds\ti.tga\tHeavyCavalry\r\n";
        ASSERT_TRUE(types->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
        // std::exchange installs the new value and hands back the old one in a single step. The
        // old unit types stay alive in m_pSavedTypes until TearDown moves them back.
        m_pSavedTypes = std::exchange(gGame.m_pUnitTypes, std::move(types));
        m_pSavedVassals = std::exchange(g_pVassalSystem, &m_Vassals);
        m_pSavedRatings = std::exchange(g_pRatingSystem, &m_Ratings);
        gGame.m_PlayerList.Clear();
        for (int32_t i = 0; i < 3; ++i)
            gGame.m_PlayerList.Add();
        // Political relationships are global as well; a crusade left from another test would
        // change the morale modifiers.
        GetPoliticalRelationships().Reset();
        // A house of middling chivalry.
        for (int32_t h = 0; h < 3; ++h)
            m_Ratings.GetHouseRatings(h)->SetRatingLevel(RATING_CHIVALRY, 3, false);
        // Unlike the fixture above, this battle starts without companies, so the tests can count
        // exactly what a message adds.
        m_pBattle = m_Server.AddServerBattle(std::make_unique<cServerBattle>(kBattle, 0, 5, kAttacker, kDefender));
    }
    void TearDown() override
    {
        // The knights go first, while the vassal system they were created against is still
        // installed. The global pointers are restored below because m_Vassals and m_Ratings die
        // with the fixture and would leave them dangling.
        GetKnightList().DeleteAll();
        ResetServerGame();
        gGame.m_PlayerList.Clear();
        GetPoliticalRelationships().Reset();
        g_pRatingSystem = m_pSavedRatings;
        g_pVassalSystem = m_pSavedVassals;
        gGame.m_pUnitTypes = std::move(m_pSavedTypes);
        // The tuning table is a global that a test here overwrites; assigning a
        // default-constructed one brings back the defaults.
        g_MoraleClassTuning = cMoraleClassTuning();
    }
    // A knight of the house in the army, led by vassal ID with the traits (ID, value, scope).
    cKnight* Knight(cServerResourceArmyData& army, int32_t vassalID,
                    std::initializer_list<std::array<int32_t, 3>> traits, float morale = 50.0f)
    {
        auto v = std::make_unique<cVassal>();
        v->m_iVassalID = vassalID;
        for (const auto& t : traits)
            v->AddAbility(t[0], t[1], 0, t[2], -1);
        // The vassal has to be in the database first, because the knight is created from nothing
        // but the vassal's ID.
        m_Vassals.GetDB().AddVassal(std::move(v));
        cKnight* k = GetKnightList().CreateKnight(0, vassalID);
        cKnightData& kd = k->GetData();
        kd.m_iPlayer = int8_t(army.m_iOwnerPlayerId);
        // The link is made in both directions: the army lists the knight, and the knight's data
        // points back to the army.
        army.AddKnight(k);
        kd.SetArmy(&army);
        // This is the value a company led by the knight enters with, as its base value and as its
        // morale.
        kd.m_fMorale = morale;
        return k;
    }
    // Makes an army for the given owner and returns its data by reference, so that Knight can add
    // to it; the army itself stays with m_Armies.
    cServerResourceArmyData& Army(int32_t owner)
    {
        const float at[3] = {0, 0, 0};
        cServerResourceArmy* army = m_Armies.CreateArmy(-1, at);
        army->GetArmyData().m_iOwnerPlayerId = owner;
        m_Armies.mAddArmy2List(army);
        return army->GetArmyData();
    }

    cServerGame m_Server;
    cServerBattle* m_pBattle = nullptr;
    cServerArmyList m_Armies;
    cVassalSystem m_Vassals;
    cRatingSystem m_Ratings;

private:
    // Owns the original unit types while the test runs; the two saved pointers below it are only
    // borrowed.
    std::unique_ptr<cUnitTypeDatabase> m_pSavedTypes;
    cVassalSystem* m_pSavedVassals = nullptr;
    cRatingSystem* m_pSavedRatings = nullptr;
};
}  // namespace

TEST_F(CompanyEntry, ACompanyWithoutKnightEntersWithItsUnitsBaseValue)
{
    // The two -1 arguments stand for no army and no knight, so there are no traits to sum and the
    // base value comes from the units alone.
    const cMessageSystem::sCompanyEntryValues v =
        cMessageSystem::ComputeCompanyEntry(m_Server, *m_pBattle, kAttacker, -1, -1, 7);
    EXPECT_EQ(v.m_iBaseValue, 80);
    EXPECT_EQ(v.m_iMoraleModifier, 0);
    EXPECT_EQ(v.m_iTrait55 + v.m_iTrait56 + v.m_iTrait57 + v.m_iTrait61 + v.m_iTrait90, 0);

    // Entered through the message system: seven footmen of morale 80.
    cMessageSystemSinglePlayer messages(&m_Server);
    const int32_t footmen = gGame.m_pUnitTypes->FindUnitType("Footmen")->m_iID;
    messages.GameServerMessageAddCompanyToBattle(kBattle, kAttacker, -1, -1, 0, nullptr, 7, footmen, nullptr, -1, -1);
    ASSERT_EQ(m_pBattle->GetCompanies().size(), 1u);
    const cServerBattleCompany& c = *m_pBattle->GetCompanies().front();
    // Exactly the seven asked for: without a knight nobody is added, whereas the knight's company
    // further down has one more than its footmen.
    EXPECT_EQ(c.m_iUnitCount, 7);
    EXPECT_EQ(c.m_fMorale, 80.0f);
    EXPECT_EQ(c.m_pKnightUnitType, nullptr);
    EXPECT_EQ(c.GetPlayerID(), kAttacker);
}

// The traits show how scope works: scope 1 counts only when the knight leads the company, scope 2
// counts for a follower too.
TEST_F(CompanyEntry, AKnightsCompanyTakesHisVitalityAndHisArmysTraits)
{
    cServerResourceArmyData& army = Army(kAttacker);
    cKnight* leader = Knight(army, 40, {{61, 80, 1}, {55, 3, 2}, {90, 2, 1}, {62, 1, 1}}, 66.5f);
    // Of these, 61 counts with 50 and 90 with 3. The first 55 is leader-only, and the second 55 is
    // not reached because only a knight's first entry for a trait is looked at.
    Knight(army, 41, {{61, 50, 2}, {55, 4, 1}, {90, 3, 2}, {55, 9, 2}});
    const cMessageSystem::sCompanyEntryValues v =
        cMessageSystem::ComputeCompanyEntry(m_Server, *m_pBattle, kAttacker, -1, leader->GetID(), 0);
    EXPECT_EQ(v.m_iBaseValue, 66) << "66.5 rounds to the even whole number";
    // The leader's 80 and the follower's 50 make 130, which is cut to the upper limit of 100.
    EXPECT_EQ(v.m_iTrait61, 100) << "80 + 50 clamped";
    EXPECT_EQ(v.m_iTrait55, 3) << "a follower's leader-only trait does not count, nor his second entry";
    // Trait 90 is not summed: the leader has 2 and the follower 3, so the result is 3 and not 5.
    EXPECT_EQ(v.m_iTrait90, 3) << "the largest";
    EXPECT_EQ(v.m_iMoraleModifier, 1) << "trait 62 of the leader";

    struct sCase
    {
        std::vector<std::array<int32_t, 3>> leader, follower;
        int32_t total61;
    };
    // Counts up from 50 with two vassals per case, so no ID collides with another case or with 40
    // and 41 above.
    int32_t vassal = 50;
    // The first case sums to -90 and is held at -75, so the limits are not symmetrical; the second
    // cuts 120 to 100. In the third the follower's 30 is leader-only, which leaves 20.
    for (const sCase& k : {sCase{{{61, -50, 2}}, {{61, -40, 2}}, -75}, sCase{{{61, 120, 2}}, {}, 100},
                           sCase{{{61, 20, 1}}, {{61, 30, 1}}, 20}})
    {
        cServerResourceArmyData& a = Army(kAttacker);
        cKnight* l = Knight(a, vassal++, {});
        for (const auto& t : k.leader)
            l->GetData().GetVassal()->AddAbility(t[0], t[1], 0, t[2], -1);
        cKnight* f = Knight(a, vassal++, {});
        for (const auto& t : k.follower)
            f->GetData().GetVassal()->AddAbility(t[0], t[1], 0, t[2], -1);
        // Calls the summing step directly, without a battle, so that only the limits and scopes
        // are under test.
        EXPECT_EQ(cMessageSystem::SumArmyTraits(a, l).m_i61, k.total61);
    }
}

// First each cause that needs no combat, one at a time, then the ground under a combat, and last a
// changed tuning value.
TEST_F(CompanyEntry, TheMoraleClassModifierFollowsTheLordTheGroundAndTheEnemy)
{
    struct sCase
    {
        const char* name;
        void (*set)(cRatingSystem&);
        int32_t modifier;
    };
    // Chivalry 3 is the level set in SetUp and gives 0, so it is the zero point for the other
    // rows: a result there comes from the one thing the row changes.
    const sCase cases[] = {
        {"middling chivalry", [](cRatingSystem&) {}, 0},
        {"chivalry 0", [](cRatingSystem& r) { r.GetHouseRatings(kAttacker)->SetRatingLevel(RATING_CHIVALRY, 0, false); },
         -2},
        {"chivalry 1", [](cRatingSystem& r) { r.GetHouseRatings(kAttacker)->SetRatingLevel(RATING_CHIVALRY, 1, false); },
         -1},
        {"chivalry 5", [](cRatingSystem& r) { r.GetHouseRatings(kAttacker)->SetRatingLevel(RATING_CHIVALRY, 5, false); },
         1},
        {"chivalry 6", [](cRatingSystem& r) { r.GetHouseRatings(kAttacker)->SetRatingLevel(RATING_CHIVALRY, 6, false); },
         2},
        {"king", [](cRatingSystem&) { gGame.GetPlayer(kAttacker)->m_OwnedKingdoms.push_back(3); }, 2},
        {"crusade of the enemy",
         [](cRatingSystem&) {
             // The order of the arguments matters: with the enemy first the attacker gets 3, with
             // the two swapped in the next row he gets 0.
             GetPoliticalRelationships().SetCrusade(kDefender, kAttacker);
         },
         3},
        {"crusade of the house itself",
         [](cRatingSystem&) {
             GetPoliticalRelationships().SetCrusade(kAttacker, kDefender);
         },
         0},
        {"no quarter", [](cRatingSystem&) { gGame.GetPlayer(kDefender)->DeclareNoQuarter(kAttacker); }, 1},
    };
    for (const sCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        k.set(m_Ratings);
        // The last argument, -1, names no combat, so the ground adds nothing in these rows.
        EXPECT_EQ(cMessageSystem::GetMoraleClassModifier(m_Server, kAttacker, *m_pBattle, -1), k.modifier);
        // Back to the middle.
        m_Ratings.GetHouseRatings(kAttacker)->SetRatingLevel(RATING_CHIVALRY, 3, false);
        // Each change is undone before the next row. If the kingdom from "king" stayed, the row
        // for the house's own crusade could not give the 0 it expects.
        gGame.GetPlayer(kAttacker)->m_OwnedKingdoms.clear();
        GetPoliticalRelationships().Reset();
        gGame.GetPlayer(kDefender)->SetFightingModeNeutral(kAttacker);
    }

    // A combat on a church parcel of the house, and on one of another house.
    const float at[3] = {0, 0, 0};
    // Called for its effect only: the global game has to be in place before its battle system and
    // parcels are used.
    GetServerGame();
    ASSERT_NE(g_pResourceBattleSystem, nullptr);
    cServerParcelTable& parcels = GetServerGame().GetResourceLevel().m_Parcels;
    for (const auto& [owner, modifier] : {std::pair{kAttacker, 2}, std::pair{kDefender, 0}})
    {
        // The modifier is found by way of the IDs: combat 77 lies on parcel 7, and the owner of
        // that church parcel decides. The attacker's own parcel gives 2, the defender's gives 0.
        parcels.CreateParcel(cServerResourceParcel::KIND_CHURCH, 7, at)->m_iOwner = owner;
        g_pResourceBattleSystem->AddCombat(g_pResourceBattleSystem->CreateCombat(0, 77, at, 7));
        EXPECT_EQ(cMessageSystem::GetMoraleClassModifier(m_Server, kAttacker, *m_pBattle, 77), modifier) << owner;
        // Combat 77 and parcel 7 are made anew for the second owner, so both are removed first.
        g_pResourceBattleSystem->DestroyAndRemoveCombat(g_pResourceBattleSystem->GetCombatObject(77));
        parcels.Clear();
    }

    // Scripts set the values.
    g_MoraleClassTuning.m_iLordIsKing = 7;
    // A king gives 2 by default, as the table above shows; the 7 proves that the value is read
    // from the tuning table at the time of the call.
    gGame.GetPlayer(kAttacker)->m_OwnedKingdoms.push_back(3);
    EXPECT_EQ(cMessageSystem::GetMoraleClassModifier(m_Server, kAttacker, *m_pBattle, -1), 7);
}

TEST_F(CompanyEntry, AKnightsCompanyEntersOnceWithHisVitalityAsMorale)
{
    cServerResourceArmyData& army = Army(kAttacker);
    cKnight* knight = Knight(army, 40, {}, 72.0f);
    cKnightData& kd = knight->GetData();
    // Leaves the knight with exactly one company, so that index 0, used for the link below, is the
    // right one.
    kd.DeleteCompanies();
    kd.AddCompany();
    const int32_t footmen = gGame.m_pUnitTypes->FindUnitType("Footmen")->m_iID;
    cMessageSystemSinglePlayer messages(&m_Server);
    messages.GameServerMessageAddCompanyToBattle(kBattle, kAttacker, -1, knight->GetID(), 0, nullptr, 5, footmen,
                                                 nullptr, -1, -1);
    ASSERT_EQ(m_pBattle->GetCompanies().size(), 1u);
    cServerBattleCompany* c = m_pBattle->GetCompanies().front().get();
    // The knight counts as a unit of his own company: 5 + 1 = 6.
    EXPECT_EQ(c->m_iUnitCount, 6) << "five footmen and their knight";
    // The knight's own 72 is used, not the 80 that footmen without a knight enter with.
    EXPECT_EQ(c->m_fMorale, 72.0f);
    EXPECT_EQ(c->m_pKnightUnitType, gGame.m_pUnitTypes->FindUnitType("Knight"));
    EXPECT_EQ(c->GetOriginRecord().m_iKnightID, knight->GetID());

    // The kingdom combat's deployment links the company it placed before it
    // announces it: no second company.
    kd.LinkBattleCompany(0, c, kBattle);
    // The same call as before; the only difference is the link, and it is what keeps the count at
    // 1.
    messages.GameServerMessageAddCompanyToBattle(kBattle, kAttacker, -1, knight->GetID(), 0, nullptr, 5, footmen,
                                                 nullptr, -1, -1);
    EXPECT_EQ(m_pBattle->GetCompanies().size(), 1u);
    // The link refers to a company that the battle owns, so it is dropped while that company still
    // exists.
    kd.ClearCompanyLinks();
}

// Runs without a fixture, so it has to put back the install folder and the tuning table itself.
TEST(MoraleClassScript, TheBattleTuningScriptSetsTheMoraleClassTable)
{
    std::unique_ptr<GSInterpreter> interp = CreateGameInterpreter();
    int32_t errors = 0;
    // Counts script errors instead of stopping at them; the count runs on over both scripts, so
    // the second check for 0 covers them together.
    interp->m_ErrorOutputHook = [&](const char16_t*) {
        ++errors;
        return 1;
    };
    // In this script language the value comes before the word that uses it, so 2.7 belongs to the
    // no-quarter setter although the string is split just before it.
    interp->ExecuteString(u"-4 SetMORALE_CLASS_LORD_HAS_REALLY_LOW_CHIVALRY_MOD 5 SetMORALE_CLASS_FIGHTING_CRUSADE_MOD "
                          u"2.7 SetMORALE_CLASS_FIGHTING_NO_QUARTER_MOD");
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(g_MoraleClassTuning.m_iLordHasReallyLowChivalry, -4);
    EXPECT_EQ(g_MoraleClassTuning.m_iFightingCrusade, 5);
    EXPECT_EQ(g_MoraleClassTuning.m_iFightingNoQuarter, 2) << "a real is truncated";

    // The staged battle.gs gives every entry its default.
    const std::string saved = cFileSystem::InstallFolder();
    // The install folder is a global setting. It points at the build's stage folder only while
    // battle.gs runs and is restored before the checks, so a failed check cannot leave it changed.
    cFileSystem::SetInstallFolder((std::filesystem::path(GAME_BINARY_DIR) / "stage").string());
    interp->RunFile(u"battle.gs");
    cFileSystem::SetInstallFolder(saved);
    EXPECT_EQ(errors, 0);
    const cMoraleClassTuning d;
    const cMoraleClassTuning& t = g_MoraleClassTuning;
    // The three entries changed above have to return from -4, 5 and 2 to their defaults -2, 3 and
    // 1, which shows that the script really sets them.
    EXPECT_EQ(t.m_iLordHasReallyLowChivalry, d.m_iLordHasReallyLowChivalry);
    EXPECT_EQ(t.m_iFightingCrusade, d.m_iFightingCrusade);
    EXPECT_EQ(t.m_iFightingNoQuarter, d.m_iFightingNoQuarter);
    // The order here has to match the list of numbers below, which is compared position by
    // position; a new entry needs its place in both.
    const int32_t defaults[] = {t.m_iLostCompanyLeader,     t.m_iKnightLeadingFromFront,    t.m_iLordIsKing,
                                t.m_iLordHasHighChivalry,   t.m_iLordHasReallyHighChivalry, t.m_iLordHasLowChivalry,
                                t.m_iLordHasReallyLowChivalry, t.m_iDefendingChurchLand,  t.m_iFightingCrusade,
                                t.m_iFightingNoQuarter,     t.m_iOccupyingEnemyKeep};
    // The expected vector stands in its own parentheses because the macro would otherwise split
    // its braces at the commas.
    EXPECT_EQ(std::vector<int32_t>(std::begin(defaults), std::end(defaults)),
              (std::vector<int32_t>{-1, 1, 2, 1, 2, -1, -2, 2, 3, 1, 3}));
    g_MoraleClassTuning = cMoraleClassTuning();
}

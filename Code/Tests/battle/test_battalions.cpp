// The battle AI's battalions: how many of each kind a side's plan calls for,
// who joins them, how their rows are laid out and when a member is sent to
// its spot; and the tactics of their members: when a company charges, takes
// melee mode or keeps formation, and where rams stop.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "BattleOnGrid.h"
#include "battle/cBattalion.h"
#include "battle/cBattleSideController.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cUnitTypeDatabase.h"
#include "houses/cPlayerList.h"

namespace
{
// Both ids name players that SetUp adds to the global player list; a third side would need another
// Add there.
constexpr int32_t kSide = 0;
constexpr int32_t kEnemy = 1;

// Builds a fresh two-player battle for each case and hands out companies, the side's controller
// and its battalion set. Tests place their companies first, then call Side(), then overwrite the
// controller's role, plan and strengths, and only then run the set's Update or a single battalion.
// Tests with a case table also call TearDown and SetUp themselves between cases, so both must stay
// repeatable.
class BattalionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The player list and the battalion tuning are global, so both are put back to a known
        // state here rather than trusted to be as the last test left them.
        GetPlayerList().Clear();
        for (int32_t i = 0; i < 2; ++i)
            GetPlayerList().Add();
        BuildTrigTables();
        g_BattalionTuning = cBattalionTuning{};
        m_pBattle = MakeBattleOnGrid(kSide, kEnemy);
        // Companies added from now on get their targeting cells at once.
        m_pBattle->m_bStarted = true;
    }
    // Runs at the top of each case in the table tests and once more after the test body, so it
    // must cope with a side and a set that were never made. The unit types are kept: they belong
    // to the fixture, not to one battle.
    void TearDown() override
    {
        // The set was built on the side and the side on the battle, so they go in the reverse
        // order; ending the battle first would leave the two holding pointers into it.
        m_pSet.reset();
        m_pSide.reset();
        EndBattleOnGrid(m_pBattle);
        GetPlayerList().Clear();
    }
    // The returned pointer stays good for the whole test, because the vector holds pointers and
    // its growth does not move the types. Both strengths are 1, so unit types differ only in what
    // the caller asks for.
    const cUnitType* Type(int32_t basicType, bool mounted = false, int32_t range = 0)
    {
        auto& t = *m_Types.emplace_back(std::make_unique<cUnitType>());
        t.m_Stats.m_iBasicType = basicType;
        t.m_Stats.m_bMounted = mounted ? 1 : 0;
        t.m_Stats.m_iRange = range;
        t.m_Stats.m_fNormalStrength = 1.0f;
        t.m_Stats.m_fSiegeStrength = 1.0f;
        return &t;
    }
    cServerBattleCompany* Company(int32_t player, const cUnitType* type, cVector2f at)
    {
        return CompanyAtPoints(*m_pBattle, player, type, {at}, 100);
    }
    cServerBattleCompany* Company(int32_t player, int32_t basicType, cVector2f at)
    {
        return Company(player, Type(basicType), at);
    }
    // The side's AI picture of the battle as it stands, and its battalion set.
    cBattleSideController& Side()
    {
        // Controller and set are made at the first call and kept after it, so battalions survive
        // from one think to the next. The refresh runs at every call, which is why tests write
        // their role and strengths after Side() and write them again for each think: whatever the
        // refresh works out, Update then sees the test's values.
        if (!m_pSide)
        {
            m_pSide = std::make_unique<cBattleSideController>();
            m_pSide->Init(m_pBattle.get(), kSide);
            m_pSet = std::make_unique<cBattalionSet>(m_pSide.get());
        }
        m_pSide->Refresh(m_pBattle.get());
        return *m_pSide;
    }
    // A kind without a battalion has no entry, so comparing the whole map also fails on a kind
    // nobody expected. Indexing the returned copy with an absent kind gives 0. The set must exist,
    // so Side() has to be called first.
    std::map<int32_t, int32_t> KindCounts() const
    {
        std::map<int32_t, int32_t> counts;
        for (const auto& b : m_pSet->GetBattalions())
            ++counts[b->GetKind()];
        return counts;
    }
    // Needs an earlier Side(), which makes the controller that owns the records.
    cBattleCompanyRecord* Record(cServerBattleCompany* c) { return m_pSide->GetRecord(c); }
    // The record's footprint becomes a square of side 10 around the point.
    static void Square(cBattleCompanyRecord* r, float x, float y)
    {
        // Centre, corners and radius must agree. The corners run round the square in order, and
        // the radius is half its diagonal: 5 times the square root of 2 is about 7.07. Call it
        // after Side(), so that no later refresh comes between these values and the check.
        r->m_Centre = cVector2f(x, y);
        r->m_Corners[0] = cVector2f(x - 5, y - 5);
        r->m_Corners[1] = cVector2f(x + 5, y - 5);
        r->m_Corners[2] = cVector2f(x + 5, y + 5);
        r->m_Corners[3] = cVector2f(x - 5, y + 5);
        r->m_fRadius = 7.07f;
    }

    std::unique_ptr<cServerBattle> m_pBattle;
    std::vector<std::unique_ptr<cUnitType>> m_Types;
    std::unique_ptr<cBattleSideController> m_pSide;
    std::unique_ptr<cBattalionSet> m_pSet;
};
} // namespace

TEST(BattalionRowTest, MembersSpreadAlternatelyAtLeastThirtyApartAndTenBetweenTheirRectangles)
{
    // Neighbours' centres lie two half-widths plus ten apart, but at least thirty. Half-width 20
    // gives 20 + 10 + 20 = 50; 10 gives exactly 30; 2 gives only 14, which is raised to 30. The
    // second member goes to the negative side and the third to the positive.
    const struct
    {
        float halfWidth;
        float offsets[3];
    } cases[] = {
        {20.0f, {0.0f, -50.0f, 50.0f}},
        {10.0f, {0.0f, -30.0f, 30.0f}},
        {2.0f, {0.0f, -30.0f, 30.0f}},
    };
    for (const auto& c : cases)
    {
        cBattalionRow row;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(row.Add(5.0f, c.halfWidth), i);
        row.Centre();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(row.m_Slots[i], c.offsets[i]) << "half-width " << c.halfWidth << " slot " << i;
    }
    // The tenth and later members share the last slot.
    cBattalionRow row;
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(row.Add(1.0f, 1.0f), std::min(i, 9));
}

TEST(BattalionRowTest, TheFrontRowStandsAtLeastThirtyAheadAndTheRearThirtyBehind)
{
    // The middle row is the reference at 0. The others stand off by both rows' depths plus ten,
    // but at least thirty: 10 + 10 + 5 = 25 is raised to 30, while 20 + 10 + 15 = 45 in front and
    // 15 + 10 + 10 = 35 behind stand as they are.
    const struct
    {
        float depths[3];
        float front, rear;
    } cases[] = {
        {{10.0f, 5.0f, 5.0f}, 30.0f, -30.0f},
        {{20.0f, 15.0f, 10.0f}, 45.0f, -35.0f},
    };
    for (const auto& c : cases)
    {
        cBattalionRow rows[3];
        for (int32_t i = 0; i < 3; ++i)
            rows[i].Add(c.depths[i], 5.0f);
        cBattalionRow::PlaceRows(rows);
        EXPECT_FLOAT_EQ(rows[0].m_fOffset, c.front);
        EXPECT_FLOAT_EQ(rows[1].m_fOffset, 0.0f);
        EXPECT_FLOAT_EQ(rows[2].m_fOffset, c.rear);
    }
}

TEST(BattalionTemplateTest, AWantedMissileTakesABallistaAndAWantedCatapultAnyHeavierEngine)
{
    // The match is one-way, with the wanted type first. A ballista passes for a missile company
    // but not for a catapult, and a wanted type of -1 matches nothing, so callers need no check of
    // their own before asking.
    const struct
    {
        int32_t wanted, type;
        bool match;
    } cases[] = {
        {BASIC_MISSILE, BASIC_MISSILE, true},   {BASIC_MISSILE, BASIC_BALLISTA, true},
        {BASIC_CATAPULT, BASIC_MANGONEL, true}, {BASIC_CATAPULT, BASIC_TREBUCHET, true},
        {BASIC_CATAPULT, BASIC_BALLISTA, false}, {BASIC_RAM, BASIC_RAM, true},
        {BASIC_RAM, BASIC_TOWER, false},        {BASIC_LIGHT_INFANTRY, BASIC_NONE, false},
        {-1, BASIC_LIGHT_INFANTRY, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BattalionTypeMatches(c.wanted, c.type), c.match) << c.wanted << " " << c.type;
}

TEST(BattalionCreateTest, EachKindHasItsClassAndAnUnknownKindNone)
{
    // No battle and no current set is prepared here, so a battalion must be creatable without
    // them; it then starts empty and marked for re-evaluation.
    for (int32_t kind = 0; kind < BATTALION_KINDS; ++kind)
    {
        std::unique_ptr<cBattalion> b(cBattalion::Create(kind, kind != BATTALION_ALL_IDLE));
        ASSERT_NE(b, nullptr) << kind;
        EXPECT_EQ(b->GetKind(), kind);
        EXPECT_TRUE(b->m_bReevaluate);
        EXPECT_TRUE(b->GetMembers().empty());
    }
    // The flag picks the class and not the kind: the catch-all kind made with false is an
    // open-field defence battalion that still reports the catch-all kind. Code that wants to know
    // whether a battalion defends must therefore look at its class.
    std::unique_ptr<cBattalion> defense(cBattalion::Create(BATTALION_ALL_IDLE, false));
    EXPECT_NE(dynamic_cast<cOpenFieldDefenseBattalion*>(defense.get()), nullptr);
    // Numbers outside the known kinds, above or below, give null instead of some default
    // battalion.
    EXPECT_EQ(cBattalion::Create(13, true), nullptr);
    EXPECT_EQ(cBattalion::Create(-1, true), nullptr);
}

// The side besieges (or owns) a castle with some enemy strength inside; the
// battalions its first update makes.
TEST_F(BattalionTest, ThePlanAndTheIdleCompaniesDecideHowManyBattalionsOfEachKind)
{
    struct sCase
    {
        const char* name;
        int32_t role, plan;
        std::vector<int32_t> types;
        std::map<int32_t, int32_t> kinds;  // kind -> count
    };
    // Battalions that find no company (the open-field and catch-all ones
    // here: every company is taken by the siege battalions first) are gone
    // once the plan is made.
    const sCase cases[] = {
        {"three rams climbing", cBattleSideController::ROLE_BESIEGER, cBattleSideController::PLAN_CLIMB,
         {BASIC_RAM, BASIC_RAM, BASIC_RAM},
         {{BATTALION_RAM, 2}}},
        {"three rams in the assault", cBattleSideController::ROLE_BESIEGER, cBattleSideController::PLAN_ASSAULT,
         {BASIC_RAM, BASIC_RAM, BASIC_RAM},
         {{BATTALION_RAM_RESERVE, 1}}},
        {"towers, foot and engines", cBattleSideController::ROLE_BESIEGER, cBattleSideController::PLAN_ASSAULT,
         {BASIC_TOWER, BASIC_TOWER, BASIC_TOWER, BASIC_HEAVY_INFANTRY, BASIC_CATAPULT, BASIC_TREBUCHET,
          BASIC_MANGONEL},
         // The first tower battalion takes the footmen before the ladder battalion's turn.
         {{BATTALION_SIEGE_TOWER, 2}, {BATTALION_CATAPULT, 2}}},
        {"a breach to fill", cBattleSideController::ROLE_BESIEGER, cBattleSideController::PLAN_BREACH,
         {BASIC_MISSILE, BASIC_TOWER},
         {{BATTALION_MOAT_FILLING, 1}, {BATTALION_SIEGE_TOWER_RESERVE, 1}}},
        {"thirteen cauldrons", cBattleSideController::ROLE_CASTLE_OWNER, cBattleSideController::PLAN_NONE,
         std::vector<int32_t>(13, BASIC_CAULDRON),
         {{BATTALION_CAULDRON, 2}}},
        {"twelve cauldrons", cBattleSideController::ROLE_CASTLE_OWNER, cBattleSideController::PLAN_NONE,
         std::vector<int32_t>(12, BASIC_CAULDRON),
         {{BATTALION_CAULDRON, 1}}},
        {"three rams climbing with foot to spare", cBattleSideController::ROLE_BESIEGER,
         cBattleSideController::PLAN_CLIMB,
         {BASIC_RAM, BASIC_RAM, BASIC_RAM, BASIC_HEAVY_INFANTRY, BASIC_HEAVY_INFANTRY, BASIC_HEAVY_INFANTRY,
          BASIC_LIGHT_CAVALRY},
         // The ladder battalion chooses first and takes a footman, each ram
         // battalion another; the horsemen attack in the open.
         {{BATTALION_RAM, 2}, {BATTALION_SIEGE_LADDER, 1}, {BATTALION_OPEN_FIELD_ATTACK, 1}}},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture has already run SetUp once, so each case ends the standing battle before it
        // builds its own. Without this, companies and battalions of earlier cases would count in
        // later ones.
        TearDown();
        SetUp();
        // The step is added before use, so the companies stand in a line at x = 62, 74, 86 and so
        // on; the thirteenth stands at 206.
        float x = 50.0f;
        for (int32_t type : c.types)
            Company(kSide, type, {x += 12.0f, 300.0f});
        Company(kEnemy, BASIC_HEAVY_INFANTRY, {300.0f, 50.0f});
        cBattleSideController& side = Side();
        side.m_iRole = c.role;
        side.m_iPlan = c.plan;
        // Ten in all with five outside leaves five inside the castle, the strength the siege plans
        // are tested against. The side's own ten is wholly outside.
        side.m_fEnemyStrength = 10.0f;
        side.m_fEnemyOutsideStrength = 5.0f;
        side.m_fOwnStrength = side.m_fOwnOutsideStrength = 10.0f;
        m_pSet->Update(&side);
        EXPECT_EQ(KindCounts(), c.kinds);
    }
}

TEST_F(BattalionTest, ASideAttacksInTheOpenUnlessItIsWeakerThanThreeQuartersOfTheEnemy)
{
    // Three quarters of 100 is 75. A side with exactly 75 still attacks, and 74 is the first whole
    // number that holds back.
    const struct
    {
        float own, enemy;
        int32_t kind;
    } cases[] = {
        {75.0f, 100.0f, BATTALION_OPEN_FIELD_ATTACK},
        {74.0f, 100.0f, BATTALION_OPEN_FIELD_DEFENSE},
        {200.0f, 100.0f, BATTALION_OPEN_FIELD_ATTACK},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        Company(kSide, BASIC_HEAVY_INFANTRY, {100.0f, 100.0f});
        Company(kEnemy, BASIC_HEAVY_INFANTRY, {300.0f, 300.0f});
        cBattleSideController& side = Side();
        side.m_iRole = cBattleSideController::ROLE_NO_CASTLE;
        side.m_fOwnStrength = side.m_fOwnOutsideStrength = c.own;
        side.m_fEnemyStrength = side.m_fEnemyOutsideStrength = c.enemy;
        m_pSet->Update(&side);
        EXPECT_EQ(KindCounts()[c.kind], 1) << c.own;
        // Committing goes with attacking: the flag stays off while the side only defends.
        EXPECT_EQ(m_pSet->m_bCommitted, c.kind == BATTALION_OPEN_FIELD_ATTACK);
    }
}

TEST_F(BattalionTest, ADefenseBattalionThatTakesLossesDissolvesAndOnlyAttackBattalionsFollow)
{
    cServerBattleCompany* a = Company(kSide, BASIC_HEAVY_INFANTRY, {100.0f, 100.0f});
    Company(kSide, BASIC_LIGHT_INFANTRY, {120.0f, 100.0f});
    Company(kEnemy, BASIC_HEAVY_INFANTRY, {300.0f, 300.0f});
    // With 10 against 100 the side is far below three quarters in every think, so the switch to
    // attacking can only come from the losses, not from the balance of strength.
    auto think = [&] {
        cBattleSideController& side = Side();
        side.m_iRole = cBattleSideController::ROLE_NO_CASTLE;
        side.m_fOwnStrength = side.m_fOwnOutsideStrength = 10.0f;
        side.m_fEnemyStrength = side.m_fEnemyOutsideStrength = 100.0f;
        m_pSet->Update(&side);
    };
    think();
    ASSERT_EQ(KindCounts()[BATTALION_OPEN_FIELD_DEFENSE], 1);
    // Checked by class, since a catch-all battalion can be of the defence class without having the
    // defence kind.
    for (const auto& b : m_pSet->GetBattalions())
        EXPECT_NE(dynamic_cast<cOpenFieldDefenseBattalion*>(b.get()), nullptr) << b->GetKind();

    a->m_bHasTakenLosses = true;
    think();
    EXPECT_TRUE(m_pSet->m_bCommitted);
    EXPECT_EQ(KindCounts()[BATTALION_OPEN_FIELD_DEFENSE], 0);
    for (const auto& b : m_pSet->GetBattalions())
        EXPECT_EQ(dynamic_cast<cOpenFieldDefenseBattalion*>(b.get()), nullptr) << b->GetKind();
    // Still weaker, it never holds again.
    a->m_bHasTakenLosses = false;
    // The loss mark is gone and the odds are as bad as at first, so only the set's remembered
    // commitment keeps a defence battalion from forming again.
    think();
    EXPECT_EQ(KindCounts()[BATTALION_OPEN_FIELD_DEFENSE], 0);
}

TEST_F(BattalionTest, TheCatchAllBattalionDealsTheIdleCompaniesToRowsOneTwoZeroInBox)
{
    for (int32_t i = 0; i < 6; ++i)
        Company(kSide, BASIC_CAULDRON, {50.0f + 12.0f * float(i), 300.0f});
    cBattleSideController& side = Side();
    side.m_iRole = cBattleSideController::ROLE_NO_CASTLE;
    // The battalion is created directly and not through Update, so the test itself names the set
    // that is current. Side() has to come first, as it makes that set.
    const cBattalionSet::CurrentScope scope(m_pSet.get());
    std::unique_ptr<cBattalion> all(cBattalion::Create(BATTALION_ALL_IDLE, true));
    const auto& idle = side.GetIdleRecords();
    // Companies taken by the battalion still stand in the idle list; that they are taken shows
    // only in their record's battalion pointer.
    ASSERT_EQ(idle.size(), 6u);
    for (size_t i = 0; i < idle.size(); ++i)
    {
        EXPECT_EQ(idle[i]->m_pBattalion, all.get());
        // Index 0 goes to row 1, index 1 to row 2, index 2 to row 0, and index 3 starts again at
        // row 1.
        EXPECT_EQ(idle[i]->m_iRow, int32_t((i + 1) % 3));
        EXPECT_EQ(idle[i]->m_iFormation, FORMATION_BOX);
    }
    // Destroying a battalion frees its members: they lose battalion and row and count as in
    // formation again, ready for another battalion to take.
    all.reset();
    for (const cBattleCompanyRecord* r : idle)
    {
        EXPECT_EQ(r->m_pBattalion, nullptr);
        EXPECT_EQ(r->m_iRow, -1);
        EXPECT_EQ(r->m_bInFormation, 1);
    }
}

TEST_F(BattalionTest, AMemberMoreThanTenFromItsSpotIsSentThereAndOneNearerOnlyCountsForTheLag)
{
    const struct
    {
        float behind;
        bool ordered;
    } cases[] = {{12.0f, true}, {9.0f, false}};
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        cServerBattleCompany* anchor = Company(kSide, BASIC_HEAVY_INFANTRY, {200.0f, 200.0f});
        cServerBattleCompany* member = Company(kSide, BASIC_HEAVY_INFANTRY, {0.0f, 0.0f});
        cBattleSideController& side = Side();
        const cBattalionSet::CurrentScope scope(m_pSet.get());
        cOpenFieldAttackBattalion battalion;
        // The battalion is filled by hand, so each record gets the battalion, row and formation
        // that joining would have given it.
        for (cServerBattleCompany* company : {anchor, member})
        {
            cBattleCompanyRecord* r = side.GetRecord(company);
            r->m_pBattalion = &battalion;
            r->m_iRow = 1;
            r->m_iFormation = FORMATION_BOX;
            battalion.m_Members.push_back(r);
        }
        // Lay the row out once to learn the member's spot beside the anchor.
        const float at[2] = {200.0f, 200.0f};
        battalion.MoveInFormation(Record(anchor), at, at, cFixed());
        const float lateral = Record(member)->m_Place[1] - Record(anchor)->m_Place[1];
        ASSERT_LE(std::fabs(lateral), 60.0f);
        member->GetFirstUnit()->GetData()->SetPosition(cVector2f(200.0f - c.behind, 200.0f + lateral));
        // The first layout found the member far away at the origin and sent it off. Without this
        // reset it would still be moving, and the case nine behind would look as if it had been
        // ordered.
        member->SetState(cServerBattleCompany::STATE_IDLE);
        const float lag = battalion.MoveInFormation(Record(anchor), at, at, cFixed());
        EXPECT_EQ(member->GetState() == cServerBattleCompany::STATE_MOVING, c.ordered) << c.behind;
        // The lag is returned whether or not an order was given, so a member nine behind still
        // counts.
        EXPECT_NEAR(lag, c.behind, 0.5f);
        // Emptied by hand as it was filled by hand, so the battalion's destructor has no members
        // left to release.
        battalion.m_Members.clear();
    }
}

// A company of the side and one enemy, their footprints squares 10 wide whose
// near edges lie `gap` apart, the side's company on the enemy's front, flank
// or rear (the enemy faces +x).
TEST_F(BattalionTest, ACompanyChargesWithinReachButNotTooCloseAndFootOnlyFromBehind)
{
    struct sCase
    {
        const char* name;
        bool mounted;
        float gap;
        // 0 is the enemy's front, 1 its flank and 2 its rear.
        int32_t facingClass;
        bool charges;
    };
    // The 45 case lies inside the type's charge distance of 50 and still does not charge, so the
    // reach is shorter than that distance. The two foot cases differ only in the side they come
    // from.
    const sCase cases[] = {
        {"mounted, 21 on the flank", true, 21.0f, 1, false},
        {"mounted, 25 on the flank", true, 25.0f, 1, true},
        {"mounted, 45 on the flank", true, 45.0f, 1, false},
        {"foot, 25 in front", false, 25.0f, 0, false},
        {"foot, 25 behind", false, 25.0f, 2, true},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        cUnitType* own = const_cast<cUnitType*>(Type(c.mounted ? BASIC_HEAVY_CAVALRY : BASIC_HEAVY_INFANTRY, c.mounted));
        own->m_Stats.m_fRunSpeed = 1.0f;
        own->m_Stats.m_fChargeDistance = 50.0f;
        // Each square reaches 5 from its centre, so a gap of 25 needs the centres 35 apart.
        const float d = c.gap + 10.0f;
        const cVector2f place = c.facingClass == 0 ? cVector2f(200.0f + d, 200.0f)
                                : c.facingClass == 1 ? cVector2f(200.0f, 200.0f + d)
                                                     : cVector2f(200.0f - d, 200.0f);
        cServerBattleCompany* attacker = Company(kSide, own, place);
        cServerBattleCompany* enemy = Company(kEnemy, BASIC_HEAVY_INFANTRY, {200.0f, 200.0f});
        enemy->m_fxFacing = cFixed();
        cBattleSideController& side = Side();
        side.m_iRole = cBattleSideController::ROLE_NO_CASTLE;
        Square(Record(attacker), place.x, place.y);
        Square(Record(enemy), 200.0f, 200.0f);
        Record(enemy)->m_fxFrontArc = cFixed::FromRaw(0x2000);
        // Confirms that the placing gives the intended side before the charge rule is tried, so a
        // failure here points at the geometry and not at the charge.
        ASSERT_EQ(side.GetFacingClass(Record(attacker), Record(enemy)), c.facingClass);
        const cBattalionSet::CurrentScope scope(m_pSet.get());
        BattalionMemberFight(Record(attacker));
        EXPECT_EQ(attacker->m_bChargeArmed, c.charges);
        // The enemy becomes the target in every case; only the charge depends on gap and side.
        EXPECT_EQ(attacker->m_pTargetCompany, enemy);
    }
}

TEST_F(BattalionTest, AMissileCompanyTakesMeleeModeWhileTargetedInMeleeAndLeavesItAfter)
{
    cServerBattleCompany* archers = Company(kSide, Type(BASIC_MISSILE, false, 100), {100.0f, 100.0f});
    Company(kEnemy, BASIC_HEAVY_INFANTRY, {110.0f, 100.0f});
    cBattleSideController& side = Side();
    side.m_iRole = cBattleSideController::ROLE_NO_CASTLE;
    const cBattalionSet::CurrentScope scope(m_pSet.get());
    // The enemy stands just 10 away throughout, yet the first think with a count of 0 leaves the
    // mode off: it follows the count of melee attackers, not nearness. Dropping from 2 to 1 keeps
    // it on, and only 0 ends it.
    const int32_t counts[] = {0, 2, 1, 0};
    const bool modes[] = {false, true, true, false};
    for (int32_t i = 0; i < 4; ++i)
    {
        *m_pBattle->TargetedCount(archers->GetCompanyID()) = counts[i];
        BattalionMemberFight(Record(archers));
        EXPECT_EQ(archers->m_bMeleeMode, modes[i]) << "think " << i;
    }
}

TEST_F(BattalionTest, ACastleBattalionSendsEveryMemberAtTheEnemyAtEveryThink)
{
    cServerBattleCompany* a = Company(kSide, BASIC_HEAVY_INFANTRY, {100.0f, 100.0f});
    cServerBattleCompany* b = Company(kSide, BASIC_MISSILE, {130.0f, 100.0f});
    cServerBattleCompany* enemy = Company(kEnemy, BASIC_LIGHT_INFANTRY, {300.0f, 100.0f});
    cBattleSideController& side = Side();
    side.m_iRole = cBattleSideController::ROLE_CASTLE_OWNER;
    const cBattalionSet::CurrentScope scope(m_pSet.get());
    cCastleBattalion castle;
    for (cServerBattleCompany* c : {a, b})
        castle.m_Members.push_back(Record(c));
    for (int32_t think = 0; think < 2; ++think)
    {
        castle.Work();
        for (cServerBattleCompany* c : {a, b})
        {
            EXPECT_EQ(c->GetState(), cServerBattleCompany::STATE_ATTACKING_COMPANY);
            EXPECT_EQ(c->m_pTargetCompany, enemy);
            // State and target are wiped so that the second round passes only if the battalion
            // gives the order anew.
            c->SetState(cServerBattleCompany::STATE_IDLE);
            c->m_pTargetCompany = nullptr;
        }
    }
    castle.m_Members.clear();
}

TEST_F(BattalionTest, ARamBattalionStopsAdvancingSeventyFiveFromTheGateItBatters)
{
    // The limit itself still advances: at 75 the escort is sent on, at 70 it is not.
    const struct
    {
        float fromGate;
        bool advances;
    } cases[] = {{80.0f, true}, {75.0f, true}, {70.0f, false}};
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        auto* gate = PlacedPiece(*m_pBattle, new cServerBattleCastleComponent(0, cServerBattleCastleComponent::kGatehouse),
                                 200.0f, 200.0f);
        cServerBattleCompany* ram = Company(kSide, BASIC_RAM, {200.0f - c.fromGate, 200.0f});
        // The escort stands far from any spot beside the ram, well over the ten that trigger an
        // order, so whether it moves shows whether the battalion advanced.
        cServerBattleCompany* escort = Company(kSide, BASIC_HEAVY_INFANTRY, {20.0f, 20.0f});
        cBattleSideController& side = Side();
        side.m_iRole = cBattleSideController::ROLE_BESIEGER;
        Square(Record(ram), 200.0f - c.fromGate, 200.0f);
        const cBattalionSet::CurrentScope scope(m_pSet.get());
        cRamBattalion battalion;
        for (cServerBattleCompany* company : {ram, escort})
        {
            cBattleCompanyRecord* r = Record(company);
            r->m_pBattalion = &battalion;
            r->m_iRow = 1;
            r->m_iFormation = FORMATION_BOX;
            battalion.m_Members.push_back(r);
        }
        // Update did not form this battalion, so its lead, and the ram's attack on the gate, are
        // set by hand.
        battalion.m_pLead = Record(ram);
        ram->SetState(cServerBattleCompany::STATE_ATTACKING_OBJECT);
        ram->m_pOrderObject = gate;
        battalion.Work();
        EXPECT_EQ(escort->GetState() == cServerBattleCompany::STATE_MOVING, c.advances) << c.fromGate;
        battalion.m_Members.clear();
        // The ram must not keep pointing at the gate when the battle is taken down.
        ram->m_pOrderObject = nullptr;
    }
}

TEST_F(BattalionTest, AThinkWithoutChangeKeepsEveryBattalionAndALostLeadEndsItsBattalion)
{
    cServerBattleCompany* a = Company(kSide, BASIC_HEAVY_INFANTRY, {100.0f, 100.0f});
    cServerBattleCompany* b = Company(kSide, BASIC_HEAVY_INFANTRY, {130.0f, 100.0f});
    Company(kEnemy, BASIC_HEAVY_INFANTRY, {300.0f, 300.0f});
    auto think = [&] {
        cBattleSideController& side = Side();
        side.m_iRole = cBattleSideController::ROLE_NO_CASTLE;
        side.m_fOwnStrength = side.m_fOwnOutsideStrength = 100.0f;
        side.m_fEnemyStrength = side.m_fEnemyOutsideStrength = 10.0f;
        m_pSet->Update(&side);
    };
    // Nothing has called Side() yet, so there is no set; the first think makes it.
    EXPECT_EQ(m_pSet, nullptr);
    think();
    ASSERT_EQ(m_pSet->GetBattalions().size(), 1u);
    const cBattalion* attack = m_pSet->GetBattalions().front().get();
    ASSERT_EQ(attack->GetKind(), BATTALION_OPEN_FIELD_ATTACK);
    ASSERT_EQ(attack->GetMembers().size(), 2u);
    cBattleCompanyRecord* lead = attack->GetLead();
    ASSERT_NE(lead, nullptr);

    think();
    ASSERT_EQ(m_pSet->GetBattalions().size(), 1u);
    // The same object, not merely an equal one: a think without change must not dissolve and
    // rebuild the battalion.
    EXPECT_EQ(m_pSet->GetBattalions().front().get(), attack);
    EXPECT_EQ(attack->GetMembers().size(), 2u);

    // Either company may have been chosen as lead, so the test works out which one leaves. The
    // company is read before the next think, since the old battalion and its lead pointer are not
    // to be used after it.
    cServerBattleCompany* gone = lead->m_pCompany;
    cServerBattleCompany* stays = gone == a ? b : a;
    gone->m_iState = cServerBattleCompany::STATE_WITHDRAWN;
    think();
    ASSERT_EQ(m_pSet->GetBattalions().size(), 1u);
    const cBattalion* next = m_pSet->GetBattalions().front().get();
    EXPECT_EQ(next->GetKind(), BATTALION_OPEN_FIELD_ATTACK);
    ASSERT_EQ(next->GetMembers().size(), 1u);
    EXPECT_EQ(next->GetMembers().front()->m_pCompany, stays);
    EXPECT_EQ(next->GetLead()->m_pCompany, stays);
    // The withdrawn company still has a record, but that record no longer points at the battalion
    // that ended.
    EXPECT_EQ(Record(gone)->m_pBattalion, nullptr);
}

// A company's formation: rank widths and slot layouts of the kinds, the
// bounds and clearance, the knight's slot, units falling and joining, turning
// about, and the re-dealing of slots when the kind changes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "houses/cPlayerList.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"

namespace
{
constexpr float kSpacing = 7.0f;
constexpr float kUnitRadius = 2.0f;

class cFormationNews : public cMessageSystemSinglePlayer
{
public:
    void OnBattleCompanyEvent(int32_t, int32_t) override { ++m_iEvents; }
    int32_t m_iEvents = 0;
};

class FormationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildTrigTables();
        BuildAtanTable();
        g_FormationTuning = cFormationTuning();
        m_pSaved = std::move(gGame.m_pMessageSystem);
        auto news = std::make_unique<cFormationNews>();
        m_pNews = news.get();
        gGame.m_pMessageSystem = std::move(news);
        GetPlayerList().Clear();
        for (int32_t i = 0; i < 2; ++i)
            GetPlayerList().Add();
        GetServerGame().m_iTick = 0;
    }
    void TearDown() override
    {
        gGame.m_pMessageSystem = std::move(m_pSaved);
        GetPlayerList().Clear();
        g_FormationTuning = cFormationTuning();
    }
    const cUnitType* Type(bool mounted)
    {
        auto& t = *m_Types.emplace_back(std::make_unique<cUnitType>());
        t.m_Stats.m_fRadius = kUnitRadius;
        t.m_Stats.m_bMounted = mounted ? 1 : 0;
        t.m_Stats.m_iBasicType = mounted ? BASIC_LIGHT_CAVALRY : BASIC_LIGHT_INFANTRY;
        return &t;
    }
    cServerBattleUnit* NewUnit(cServerBattleCompany* c, const cVector2f& at)
    {
        auto* u = new cServerBattleUnit;
        u->SetData(new cServerBattleUnitData);
        u->m_pServerCompany = c;
        u->SetUnitType(c->m_pUnitType);
        Place(u, at);
        m_Battle.AddObjectToMasterList(u);
        m_Battle.AddUnit(u);
        c->AddUnit(u);
        return u;
    }
    // Its position and its goal.
    static void Place(cServerBattleUnit* u, const cVector2f& at)
    {
        u->GetUnitData()->SetPosition(at);
        u->GetUnitData()->m_GoalPosition[0] = at.x;
        u->GetUnitData()->m_GoalPosition[1] = at.y;
    }
    // Soldiers and then the knight, as the battle creates them, all at one
    // point with the facing; then the formation.
    cServerBattleCompany* Company(int32_t soldiers, int32_t kind, bool knight = false, bool mounted = false,
                                  const cVector2f& at = cVector2f(300.0f, 300.0f), cFixed facing = cFixed())
    {
        cServerBattleCompany* c = m_Battle.AddCompany(0);
        c->m_pUnitType = Type(mounted);
        c->m_iBasicType = c->m_pUnitType->m_Stats.m_iBasicType;
        c->m_fxFacing = facing;
        for (int32_t i = 0; i < soldiers; ++i)
            NewUnit(c, at)->GetData()->m_Facing = facing;
        if (knight)
        {
            cServerBattleUnit* k = new cServerBattleUnit;
            c->m_pKnight = c->m_pStartKnight = k;
            k->SetData(new cServerBattleUnitData);
            k->m_pServerCompany = c;
            Place(k, at);
            k->GetData()->m_Facing = facing;
            m_Battle.AddObjectToMasterList(k);
            m_Battle.AddUnit(k);
            c->AddUnit(k);
        }
        c->m_iStartUnitCount = c->m_iUnitCount;
        c->SetFormation(kind);
        return c;
    }
    static cServerBattleUnit* UnitIn(cServerBattleCompany* c, int32_t slot)
    {
        const cFormationSlot* s = c->m_pFormation->GetSlot(slot);
        return s ? s->m_pUnit : nullptr;
    }
    // The index of the slot it keeps behind, -1 for none.
    static int32_t Followed(const cFormationSlot& s) { return s.m_pFollowedSlot ? s.m_pFollowedSlot->m_iIndex : -1; }
    static cVector2f Position(const cServerBattleUnit* u) { return u->GetUnitData()->GetPosition(); }
    // Every unit of the company stands in exactly one slot that holds it;
    // followed slots lie in the array.
    static void ExpectSlotsConsistent(cServerBattleCompany* c)
    {
        cCompanyFormation& f = *c->m_pFormation;
        std::set<const cServerBattleUnit*> seen;
        for (int32_t i = 0; i < f.GetSlotCount(); ++i)
        {
            const cFormationSlot* s = f.GetSlot(i);
            EXPECT_EQ(s->m_iIndex, i);
            EXPECT_EQ(s->m_pFormation, &f);
            if (s->m_pFollowedSlot)
            {
                EXPECT_EQ(f.GetSlot(s->m_pFollowedSlot->m_iIndex), s->m_pFollowedSlot) << "slot " << i;
            }
            if (s->m_pUnit)
            {
                EXPECT_EQ(s->m_pUnit->GetUnitData()->m_pFormationSlot, s) << "slot " << i;
                EXPECT_TRUE(seen.insert(s->m_pUnit).second) << "slot " << i;
            }
        }
        for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
            EXPECT_TRUE(seen.count(u)) << "every unit has a slot";
    }
    static void Kill(cServerBattleCompany* c, cServerBattleUnit* u)
    {
        u->GetData()->m_iStateFlags |= cServerBattleGameObjectData::STATE_DEAD;
        c->OnUnitDied(nullptr, u);
    }

    cServerBattle m_Battle{5, 0, 5, 0, 1};
    cFormationNews* m_pNews = nullptr;
    std::vector<std::unique_ptr<cUnitType>> m_Types;

private:
    std::unique_ptr<cMessageSystem> m_pSaved;
};
}  // namespace

TEST_F(FormationTest, RankWidthsFollowTheKindAndTheSoldiersPresent)
{
    const struct
    {
        int32_t kind, soldiers;
        bool knight, mounted;
        int32_t width;
    } cases[] = {
        {FORMATION_BOX, 9, false, false, 3},       {FORMATION_BOX, 10, false, false, 4},
        {FORMATION_BOX, 9, true, false, 3},        // the knight is no soldier
        {FORMATION_BOX, 50, false, false, 8},      {FORMATION_PHALANX, 26, false, false, 6},
        {FORMATION_LINE, 25, false, false, 20},    {FORMATION_LINE, 25, false, true, 10},
        {FORMATION_SHIELDWALL, 6, false, false, 6}, {FORMATION_MANTLET, 20, false, false, 10},
        {FORMATION_STAKES, 7, false, false, 4},    {FORMATION_MANTLET, 3, false, false, 3},
        {FORMATION_HEDGEHOG, 15, false, false, 15}, {FORMATION_HEDGEHOG, 40, true, false, 15},
        {FORMATION_COLUMN, 9, false, false, 1},    {FORMATION_WIDEST_COLUMN, 9, false, false, 12},
        {FORMATION_STAGGERED, 10, false, false, 4},
    };
    for (const auto& t : cases)
    {
        cServerBattleCompany* c = Company(t.soldiers, t.kind, t.knight, t.mounted);
        const std::string what = "kind " + std::to_string(t.kind) + ", " + std::to_string(t.soldiers);
        EXPECT_EQ(c->m_pFormation->GetRankWidth(), t.width) << what;
        EXPECT_EQ(c->m_pFormation->GetKnightSlotIndex(), t.soldiers) << what;
        EXPECT_EQ(c->m_pFormation->GetSlotCount(), t.soldiers + 1) << what;
        ExpectSlotsConsistent(c);
    }
    EXPECT_EQ(Company(5, FORMATION_BOX)->m_pFormation->GetRankWidth(kFormationKindCount, true), -1);
}

TEST_F(FormationTest, TheWidestColumnThatFitsACorridor)
{
    const cCompanyFormation& f = *Company(9, FORMATION_BOX)->m_pFormation;
    const struct
    {
        float halfWidth;
        int32_t kind;
    } cases[] = {{kUnitRadius, 9},           {kUnitRadius - 5.0f, 9},   {kUnitRadius + 3.4f, 9},
                 {kUnitRadius + 3.5f, 10},   {kUnitRadius + 14.0f, 13}, {kUnitRadius + 38.5f, 20},
                 {1000.0f, FORMATION_WIDEST_COLUMN}};
    for (const auto& t : cases)
        EXPECT_EQ(f.KindForCorridorWidth(t.halfWidth), t.kind) << t.halfWidth;
}

// A box of nine and its knight, created facing a quarter turn: the slots in
// ranks of three alternating right and left of the centre, each keeping behind
// the slot in front of it; every unit stands at its slot when created.
TEST_F(FormationTest, ABoxOfNineStandsThreeWideWithTheKnightBehind)
{
    const cVector2f at(200.0f, 100.0f);
    cServerBattleCompany* c = Company(9, FORMATION_BOX, true, false, at, cFixed::FromRaw(0x4000));
    const cCompanyFormation& f = *c->m_pFormation;
    const struct
    {
        float x, y;
        int32_t followed;
        bool front;
    } slots[] = {{0, 0, -1, true},   {0, -7, 0, true},  {0, 7, 0, true},   {-7, 0, 0, false}, {-7, 7, 2, false},
                 {-7, -7, 1, false}, {-14, 0, 3, false}, {-14, -7, 5, false}, {-14, 7, 4, false},
                 {-21, 0, 6, false}};   // the knight's
    for (int32_t i = 0; i < 10; ++i)
    {
        const cFormationSlot& s = *f.GetSlot(i);
        EXPECT_FLOAT_EQ(s.m_fOffsetX, slots[i].x) << i;
        EXPECT_FLOAT_EQ(s.m_fOffsetY, slots[i].y) << i;
        EXPECT_EQ(Followed(s), slots[i].followed) << i;
        EXPECT_EQ(s.m_bFrontRank, slots[i].front) << i;
        // Facing +y: forward is +y, the formation's +y side is -x.
        const cVector2f p = Position(s.m_pUnit);
        EXPECT_NEAR(p.x, at.x - slots[i].y, 0.01f) << i;
        EXPECT_NEAR(p.y, at.y + slots[i].x, 0.01f) << i;
        EXPECT_NEAR(s.m_pUnit->GetUnitData()->m_GoalPosition[0], p.x, 1e-4f) << i;
        EXPECT_EQ(s.m_pUnit->GetUnitData()->m_Facing.raw, 0x4000) << i;
    }
    EXPECT_EQ(UnitIn(c, 9), c->GetKnight());
    EXPECT_EQ(c->GetLeader(), UnitIn(c, 0));
    EXPECT_NE(c->GetLeader(), c->GetKnight());

    // Bounds: two ranks behind the front, one slot to each side, the unit
    // radius around; the clearance is their half width.
    const cFormationBounds& b = f.GetFullBounds();
    EXPECT_FLOAT_EQ(b.m_fMinX, -14.0f - kUnitRadius);
    EXPECT_FLOAT_EQ(b.m_fMaxX, kUnitRadius);
    EXPECT_FLOAT_EQ(b.m_fMinY, -7.0f - kUnitRadius);
    EXPECT_FLOAT_EQ(b.m_fMaxY, 7.0f + kUnitRadius);
    EXPECT_FLOAT_EQ(c->m_fClearance, 7.0f + kUnitRadius);

    // The knight leads from the front: his slot moves a step ahead of slot 0.
    c->OrderToggleKnightPos();
    EXPECT_FLOAT_EQ(f.GetSlot(9)->m_fOffsetX, kSpacing);
    EXPECT_EQ(f.GetSlot(9)->m_pFollowedSlot, f.GetSlot(0));
}

TEST_F(FormationTest, BoundsOfTheKinds)
{
    const float g = kSpacing, r = kUnitRadius;
    const float R = g / (2.0f * std::sin(float(M_PI) / 15.0f));
    const struct
    {
        int32_t kind, soldiers;
        float minX, minY, maxY;
    } cases[] = {
        {FORMATION_LINE, 25, -g, -10 * g, 10 * g},
        {FORMATION_SKIRMISH, 9, -6 * g, -3 * g, 3 * g},
        {FORMATION_SKIRMISH, 1, -10, -10, 10},
        {FORMATION_PHALANX, 9, -g, -g, g},
        {FORMATION_MANTLET, 20, -g, -52.5f, 52.5f},
        {FORMATION_STAKES, 21, -2 * g, -52.5f, 52.5f},
        {FORMATION_SHIELDWALL, 25, -0.6f * g, -0.5f * g * 10, 0.5f * g * 10},
        {FORMATION_HEDGEHOG, 15, -2 * R, -R, R},
        {FORMATION_COLUMN, 4, -3 * g, 0, 0},
        {FORMATION_STAGGERED, 9, -2 * g, -1.5f * g, g},
    };
    for (const auto& t : cases)
    {
        const cFormationBounds b = Company(t.soldiers, t.kind)->m_pFormation->GetFullBounds();
        const std::string what = "kind " + std::to_string(t.kind);
        // (The hedgehog's ring comes from the sine table.)
        EXPECT_NEAR(b.m_fMinX, t.minX - r, 0.05f) << what;
        EXPECT_NEAR(b.m_fMaxX, r, 0.05f) << what;
        EXPECT_NEAR(b.m_fMinY, t.minY - r, 0.05f) << what;
        EXPECT_NEAR(b.m_fMaxY, t.maxY + r, 0.05f) << what;
    }
}

// Fifteen in a hedgehog: one ring around a centre R behind the leader, every
// slot facing out; the knight stands at the centre.
TEST_F(FormationTest, AHedgehogOfFifteenIsOneRingWithSlotZeroAtTheAnchor)
{
    cServerBattleCompany* c = Company(15, FORMATION_HEDGEHOG, true);
    const cCompanyFormation& f = *c->m_pFormation;
    const float R = kSpacing / (2.0f * std::sin(float(M_PI) / 15.0f));
    EXPECT_NEAR(f.GetRingRadius(), R, 0.05f);
    EXPECT_TRUE(f.IsSetUp());
    EXPECT_FLOAT_EQ(f.GetSlot(0)->m_fOffsetX, 0.0f);
    EXPECT_FLOAT_EQ(f.GetSlot(0)->m_fOffsetY, 0.0f);
    EXPECT_EQ(f.GetSlot(0)->m_FacingOffset.raw, 0);
    std::set<int32_t> angles;
    for (int32_t i = 0; i < 15; ++i)
    {
        const cFormationSlot& s = *f.GetSlot(i);
        EXPECT_NEAR(std::hypot(s.m_fOffsetX + R, s.m_fOffsetY), R, 0.05f) << i;
        // Facing out: along the direction from the centre.
        const cFixed out = cVector2f(s.m_fOffsetX + R, s.m_fOffsetY).Angle();
        EXPECT_NEAR(double(int16_t(uint16_t(out.raw - s.m_FacingOffset.raw))), 0.0, 64.0) << i;
        angles.insert(s.m_FacingOffset.raw);
    }
    EXPECT_EQ(angles.size(), 15u) << "no two slots share a place";
    EXPECT_NEAR(f.GetSlot(15)->m_fOffsetX, -R, 0.05f);
    EXPECT_EQ(UnitIn(c, 15), c->GetKnight());
}

// Staggered takes the box's slots with every second rank shifted half a slot.
TEST_F(FormationTest, StaggeredIsTheBoxWithEverySecondRankShifted)
{
    const cCompanyFormation& box = *Company(12, FORMATION_BOX)->m_pFormation;
    const cCompanyFormation& staggered = *Company(12, FORMATION_STAGGERED)->m_pFormation;
    ASSERT_EQ(staggered.GetRankWidth(), box.GetRankWidth());
    for (int32_t i = 0; i < 12; ++i)
    {
        const bool oddRank = (i / box.GetRankWidth()) % 2 == 1;
        EXPECT_FLOAT_EQ(staggered.GetSlot(i)->m_fOffsetX, box.GetSlot(i)->m_fOffsetX) << i;
        EXPECT_FLOAT_EQ(staggered.GetSlot(i)->m_fOffsetY, box.GetSlot(i)->m_fOffsetY - (oddRank ? 3.5f : 0.0f)) << i;
        EXPECT_EQ(Followed(*staggered.GetSlot(i)), Followed(*box.GetSlot(i))) << i;
    }
    EXPECT_GT(staggered.GetClearance(), 0.0f);
}

// Slot 0 falls: the unit keeping behind it (found from the back) moves up,
// the last soldier fills its place, and the knight keeps the last slot.
TEST_F(FormationTest, LosingSlotZeroMovesTheNextUnitUpAndTheKnightKeepsTheLastSlot)
{
    cServerBattleCompany* c = Company(9, FORMATION_BOX, true);
    std::vector<cServerBattleUnit*> before;
    for (int32_t i = 0; i < 10; ++i)
        before.push_back(UnitIn(c, i));
    Kill(c, before[0]);
    const cCompanyFormation& f = *c->m_pFormation;
    EXPECT_EQ(f.GetKnightSlotIndex(), 8);
    EXPECT_EQ(UnitIn(c, 0), before[3]) << "slot 3 keeps behind slot 0 and is the last to do so";
    EXPECT_EQ(UnitIn(c, 3), before[8]) << "the last soldier fills the gap";
    EXPECT_EQ(UnitIn(c, 8), c->GetKnight());
    EXPECT_EQ(UnitIn(c, 9), nullptr);
    EXPECT_EQ(c->GetLeader(), before[3]) << "the first occupied slot leads";
    EXPECT_EQ(before[0]->GetUnitData()->m_pFormationSlot, nullptr);
    EXPECT_FLOAT_EQ(f.GetSlot(8)->m_fOffsetX, -21.0f) << "behind the last rank";
    ExpectSlotsConsistent(c);

    // A soldier at the back: nothing keeps behind slot 8 of a box of eight.
    Kill(c, UnitIn(c, 7));
    EXPECT_EQ(f.GetKnightSlotIndex(), 7);
    EXPECT_EQ(UnitIn(c, 7), c->GetKnight());
    ExpectSlotsConsistent(c);

    // The knight falls: the soldiers keep their slots.
    const cServerBattleUnit* front = UnitIn(c, 0);
    Kill(c, c->GetKnight());
    EXPECT_EQ(f.GetKnightSlotIndex(), 7);
    EXPECT_EQ(UnitIn(c, 0), front);
    EXPECT_EQ(UnitIn(c, 7), nullptr);
}

TEST_F(FormationTest, MantletsKeepTheirGapsAndTakeTheNextUnitIntoThem)
{
    cServerBattleCompany* c = Company(8, FORMATION_MANTLET);
    cServerBattleUnit* lost = UnitIn(c, 2);
    Kill(c, lost);
    EXPECT_EQ(c->m_pFormation->GetKnightSlotIndex(), 8);
    EXPECT_EQ(UnitIn(c, 2), nullptr);
    cServerBattleUnit* fresh = NewUnit(c, cVector2f(10.0f, 10.0f));
    c->AddUnitToFormation(fresh);
    EXPECT_EQ(UnitIn(c, 2), fresh);
    EXPECT_EQ(c->m_pFormation->GetSlotCount(), 9);
}

// More units than the formation was created for: the slot array grows, the
// knight moves one slot back, and every pointer into the array stays right.
TEST_F(FormationTest, AUnitAddedToAFullFormationGrowsItsSlots)
{
    for (const int32_t kind : {int32_t(FORMATION_BOX), int32_t(FORMATION_HEDGEHOG), int32_t(FORMATION_LINE)})
    {
        cServerBattleCompany* c = Company(4, kind, true);
        ASSERT_EQ(c->m_pFormation->GetSlotCount(), 5);
        for (int32_t n = 0; n < 6; ++n)
        {
            cServerBattleUnit* fresh = NewUnit(c, cVector2f(0.0f, 0.0f));
            c->AddUnitToFormation(fresh);
            EXPECT_EQ(UnitIn(c, 4 + n), fresh) << kind;
        }
        EXPECT_EQ(c->m_pFormation->GetKnightSlotIndex(), 10) << kind;
        EXPECT_EQ(UnitIn(c, 10), c->GetKnight()) << kind;
        ExpectSlotsConsistent(c);
    }
}

TEST_F(FormationTest, AssignmentPathsCross)
{
    const struct
    {
        cVector2f a1, a2, b1, b2;
        bool cross;
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},     // an X
        {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false},      // parallel
        {{0, 0}, {10, 0}, {2, 0}, {8, 0}, false},       // on one line
        {{0, 0}, {10, 0}, {10, 0}, {10, 10}, true},     // touching end points
        {{0, 0}, {10, 0}, {5, 0}, {5, 10}, true},       // one ends on the other
        {{0, 0}, {4, 4}, {10, 0}, {6, 4}, false},       // would meet beyond both
        {{0, 0}, {10, 10}, {20, 0}, {11, 9}, false},    // would meet beyond one
    };
    for (const auto& t : cases)
    {
        EXPECT_EQ(cCompanyFormation::AssignmentPathsCross(t.a1, t.a2, t.b1, t.b2), t.cross)
            << t.a1.x << "," << t.a1.y << " " << t.b1.x << "," << t.b1.y;
        EXPECT_EQ(cCompanyFormation::AssignmentPathsCross(t.b1, t.b2, t.a1, t.a2), t.cross) << "either order";
    }
}

// A box becomes a line, and a line a column: the units, scattered about, are
// dealt to the new slots so that no two walks cross; each unit hears that its
// slot changed, slot 0's unit leads, and the company tells the players.
TEST_F(FormationTest, AfterReassignSlotsNoTwoPathsCross)
{
    for (const int32_t to : {int32_t(FORMATION_LINE), int32_t(FORMATION_COLUMN), int32_t(FORMATION_HEDGEHOG)})
    {
        cServerBattleCompany* c = Company(16, FORMATION_BOX, true);
        uint32_t seed = 12345u + uint32_t(to);
        for (cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
        {
            if (u == UnitIn(c, 0))
                continue;
            seed = seed * 1103515245u + 12345u;
            const float dx = float((seed >> 8) % 61) - 30.0f;
            seed = seed * 1103515245u + 12345u;
            const float dy = float((seed >> 8) % 61) - 30.0f;
            Place(u, cVector2f(300.0f + dx, 300.0f + dy));
            u->GetUnitData()->m_uFlagsA = 0;
        }
        // The slots lie around slot 0's unit as it stands before the change.
        const cVector2f anchor0 = Position(UnitIn(c, 0));
        const cFixed facing0 = UnitIn(c, 0)->GetUnitData()->m_Facing;
        const int32_t events = m_pNews->m_iEvents;
        c->OrderChangeFormation(to);
        EXPECT_EQ(m_pNews->m_iEvents, events + 1);
        ASSERT_EQ(c->m_pFormation->GetKind(), to);
        ExpectSlotsConsistent(c);
        const cServerBattleUnit* lead = UnitIn(c, 0);
        EXPECT_EQ(c->GetLeader(), lead);
        const int32_t n = c->m_pFormation->GetKnightSlotIndex();
        ASSERT_EQ(n, 16);
        std::vector<cVector2f> from, dest;
        for (int32_t i = 0; i < n; ++i)
        {
            const cServerBattleUnit* u = UnitIn(c, i);
            from.push_back(Position(u));
            dest.push_back(c->m_pFormation->GetSlot(i)->GetWorldPose(anchor0, facing0).m_Position);
        }
        for (int32_t j = 0; j < n; ++j)
            for (int32_t k = j + 1; k < n; ++k)
                EXPECT_FALSE(cCompanyFormation::AssignmentPathsCross(from[j], dest[j], from[k], dest[k]))
                    << "kind " << to << ": slots " << j << " and " << k;
        for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
            EXPECT_TRUE(u->GetUnitData()->m_uFlagsA & cServerBattleUnitData::FLAGA_SLOT_CHANGED);
        // The units are sent to their new places.
        for (int32_t i = 0; i < n; ++i)
        {
            const cServerBattleUnitData& d = *UnitIn(c, i)->GetUnitData();
            const cVector2f anchor = c->m_pFormation->IsSetUp()
                                         ? cVector2f(c->m_vDeployedAnchor[0], c->m_vDeployedAnchor[1])
                                         : cVector2f(lead->GetUnitData()->m_GoalPosition[0],
                                                     lead->GetUnitData()->m_GoalPosition[1]);
            const cFixed facing = c->m_pFormation->IsSetUp() ? c->m_fxDeployedFacing : c->m_fxFacing;
            const cVector2f goal = c->m_pFormation->GetSlot(i)->GetWorldPose(anchor, facing).m_Position;
            EXPECT_NEAR(d.m_GoalPosition[0], goal.x, 1e-3f) << i;
            EXPECT_NEAR(d.m_GoalPosition[1], goal.y, 1e-3f) << i;
        }
    }
}

TEST_F(FormationTest, AChangeToTheKindItHasDoesNothing)
{
    cServerBattleCompany* c = Company(9, FORMATION_LINE);
    for (cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
        u->GetUnitData()->m_uFlagsA = 0;
    const int32_t events = m_pNews->m_iEvents;
    c->OrderChangeFormation(FORMATION_LINE);
    c->m_pFormation->ChangeKind(FORMATION_LINE);
    EXPECT_EQ(m_pNews->m_iEvents, events);
    for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
        EXPECT_EQ(u->GetUnitData()->m_uFlagsA, 0);
}

// Turning about mirrors the box left to right and reverses every file.
TEST_F(FormationTest, TurningAboutMirrorsAndReversesTheFiles)
{
    const struct
    {
        int32_t kind, soldiers;
        std::vector<int32_t> after;   // slot i takes the unit of slot after[i]
    } cases[] = {
        {FORMATION_BOX, 9, {6, 8, 7, 3, 5, 4, 0, 2, 1}},
        {FORMATION_BOX, 8, {6, 7, 5, 3, 1, 4, 0, 2}},   // a short last rank: chains stop at slot 7
        {FORMATION_COLUMN + 1, 6, {5, 4, 3, 2, 1, 0}},
    };
    for (const auto& t : cases)
    {
        cServerBattleCompany* c = Company(t.soldiers, t.kind, true);
        std::vector<cServerBattleUnit*> before;
        for (int32_t i = 0; i < t.soldiers; ++i)
            before.push_back(UnitIn(c, i));
        c->m_pFormation->TurnAround();
        for (int32_t i = 0; i < t.soldiers; ++i)
            EXPECT_EQ(UnitIn(c, i), before[size_t(t.after[size_t(i)])]) << "kind " << t.kind << " slot " << i;
        EXPECT_EQ(c->GetLeader(), UnitIn(c, 0));
        EXPECT_EQ(UnitIn(c, t.soldiers), c->GetKnight());
        ExpectSlotsConsistent(c);
    }
    // Set-up formations stay as they are.
    cServerBattleCompany* h = Company(9, FORMATION_HEDGEHOG);
    const cServerBattleUnit* first = UnitIn(h, 0);
    h->m_pFormation->TurnAround();
    EXPECT_EQ(UnitIn(h, 0), first);
}

TEST_F(FormationTest, ATwoWideColumnIsCentredByHalfItsStep)
{
    cServerBattleCompany* c = Company(6, FORMATION_COLUMN + 1);
    const cVector2f shift = c->m_pFormation->GetTwoWideShift(cFixed());
    EXPECT_FLOAT_EQ(shift.x, 0.0f);
    EXPECT_FLOAT_EQ(shift.y, kSpacing / 2.0f);
    const cVector2f turned = c->m_pFormation->GetTwoWideShift(cFixed::FromRaw(0x4000));
    EXPECT_NEAR(turned.x, -kSpacing / 2.0f, 1e-3f);
    for (const int32_t kind : {int32_t(FORMATION_BOX), int32_t(FORMATION_COLUMN)})
    {
        const cVector2f none = Company(6, kind)->m_pFormation->GetTwoWideShift(cFixed());
        EXPECT_EQ(none.x, 0.0f);
        EXPECT_EQ(none.y, 0.0f);
    }
}

TEST_F(FormationTest, TheSettingsCommandsTakeOneInteger)
{
    std::unique_ptr<GSInterpreter> interp = CreateGameInterpreter();
    int32_t errors = 0;
    interp->m_ErrorOutputHook = [&](const char16_t*) {
        ++errors;
        return 1;
    };
    interp->ExecuteString(u"12 SetMaxLineFormationCavalryWidth 30 SetMaxLineFormationFootWidth "
                          u"9.9 SetFormationSpacing 12 SetMaxHedgehogRingCount");
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(g_FormationTuning.m_iMaxLineFormationCavalryWidth, 12);
    EXPECT_EQ(g_FormationTuning.m_iMaxLineFormationFootWidth, 30);
    EXPECT_EQ(g_FormationTuning.m_iFormationSpacing, 9) << "a real is truncated";
    EXPECT_EQ(g_FormationTuning.m_iMaxHedgehogRingCount, 12);
    for (const char16_t* bad : {u"\"x\" SetFormationSpacing", u"SetFormationSpacing"})
    {
        errors = 0;
        interp->ExecuteString(bad);
        EXPECT_GT(errors, 0) << U16ToUtf8(bad);
    }
    EXPECT_EQ(g_FormationTuning.m_iFormationSpacing, 9) << "a bad operand keeps the value";

    // The settings shape the formations.
    EXPECT_EQ(Company(25, FORMATION_LINE, false, true)->m_pFormation->GetRankWidth(), 12);
    cServerBattleCompany* hedgehog = Company(13, FORMATION_HEDGEHOG);
    EXPECT_EQ(hedgehog->m_pFormation->GetRankWidth(), 12);
    const cFormationSlot& inner = *hedgehog->m_pFormation->GetSlot(12);
    const float R = hedgehog->m_pFormation->GetRingRadius();
    EXPECT_NEAR(std::hypot(inner.m_fOffsetX + R, inner.m_fOffsetY), R - 4.5f, 0.05f)
        << "a second ring half a spacing inside the first";
}

// The battle creates a company: its men stand in their slots around the
// leader, no longer on one point, and the company plans with the clearance.
TEST_F(FormationTest, TheBattlesCompaniesStandInTheirSlots)
{
    cUnitType* soldier = m_Types.emplace_back(std::make_unique<cUnitType>()).get();
    soldier->m_Stats.m_fRadius = kUnitRadius;
    cUnitType* knight = m_Types.emplace_back(std::make_unique<cUnitType>()).get();
    const float at[2] = {400.0f, 500.0f};
    cServerBattleCompany* c =
        m_Battle.CreateCustomCompany(9, 0, at, cFixed(), soldier, knight, cUnitStatsAdjustment{}, 50, FORMATION_BOX);
    ASSERT_TRUE(c);
    const cCompanyFormation& f = *c->m_pFormation;
    ASSERT_EQ(f.GetKnightSlotIndex(), 9);
    EXPECT_EQ(UnitIn(c, 9), c->GetKnight());
    EXPECT_EQ(c->GetLeader(), UnitIn(c, 0));
    EXPECT_FLOAT_EQ(c->m_fClearance, f.GetClearance());
    std::set<std::pair<float, float>> places;
    for (int32_t i = 0; i < 10; ++i)
    {
        const cVector2f p = Position(UnitIn(c, i));
        EXPECT_NEAR(p.x, at[0] + f.GetSlot(i)->m_fOffsetX, 1e-3f) << i;
        EXPECT_NEAR(p.y, at[1] + f.GetSlot(i)->m_fOffsetY, 1e-3f) << i;
        places.insert({p.x, p.y});
    }
    EXPECT_EQ(places.size(), 10u);
}

// A standing unit taken off the field leaves its slot as a fallen one does.
TEST_F(FormationTest, AUnitRemovedFromTheBattleLeavesItsSlot)
{
    cServerBattleCompany* c = Company(6, FORMATION_BOX, true);
    cServerBattleUnit* gone = UnitIn(c, 2);
    m_Battle.RemoveObject(gone);
    EXPECT_EQ(c->m_pFormation->GetKnightSlotIndex(), 5);
    EXPECT_EQ(UnitIn(c, 5), c->GetKnight());
    for (int32_t i = 0; i < c->m_pFormation->GetSlotCount(); ++i)
        EXPECT_TRUE(UnitIn(c, i) != gone) << i;
    ExpectSlotsConsistent(c);
}

// A hedgehog of two rings fills a gap from another ring by the unit keeping
// behind it, and from its own ring by the last soldier; one ring short of full
// closes up to a smaller ring.
TEST_F(FormationTest, AHedgehogClosesItsGapsRingByRing)
{
    cServerBattleCompany* c = Company(20, FORMATION_HEDGEHOG, true);
    std::vector<cServerBattleUnit*> before;
    for (int32_t i = 0; i < 21; ++i)
        before.push_back(UnitIn(c, i));
    Kill(c, before[5]);   // slot 7 keeps behind it, in the same ring
    EXPECT_EQ(UnitIn(c, 5), before[19]);
    EXPECT_EQ(UnitIn(c, 7), before[7]);
    Kill(c, before[0]);   // slot 15, in the inner ring, keeps behind it
    EXPECT_EQ(UnitIn(c, 0), before[15]);
    EXPECT_EQ(UnitIn(c, 15), before[18]);
    EXPECT_EQ(UnitIn(c, 18), c->GetKnight());
    ExpectSlotsConsistent(c);

    cServerBattleCompany* one = Company(15, FORMATION_HEDGEHOG);
    const float full = one->m_pFormation->GetRingRadius();
    Kill(one, UnitIn(one, 3));
    EXPECT_EQ(one->m_pFormation->GetRankWidth(), 14);
    EXPECT_LT(one->m_pFormation->GetRingRadius(), full);
    EXPECT_FLOAT_EQ(one->m_pFormation->GetSlot(0)->m_fOffsetX, 0.0f);
    ExpectSlotsConsistent(one);
}

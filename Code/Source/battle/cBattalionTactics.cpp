// What each kind of battalion does with its companies on every think of the
// battle AI, and how a member that its battalion does not keep in formation
// fights on its own. Every decision ends in one of the company's order entry
// points, the same that carry out the players' orders.
#include <algorithm>
#include <cfloat>

#include "battle/cBattalion.h"
#include "battle/cBattalionUtil.h"
#include "battle/cCompanyPath.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleCompany_ChargeTuning.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "core/Geometry.h"

// Named so that it stays apart from its neighbours in a unity batch.
namespace battalion_tactics
{
using namespace battalion;

// Members this close to an enemy leave their battalion's formation.
constexpr float kEngagedMargin = 100.0f;
// A formation waits for members lagging more than this behind their spots.
constexpr float kLagThreshold = 15.0f;
// Within this distance a siege tower or ladder party no longer keeps formation.
constexpr float kAtTargetDistanceSq = 50.0f * 50.0f;
// Rams stop advancing in formation once this close to the gate they batter.
constexpr float kRamStopDistanceSq = 75.0f * 75.0f;
// How far from a gatehouse rams wait, and the radius a gatehouse is looked for in.
constexpr float kGateStandOff = 30.0f;
constexpr float kGateSearchRadius = 100.0f;

// May be null. The Work methods that use the controller test it first, while IsOpenable,
// MoveNearGatehouse and ChooseTowerFor use it untested, so they must be called only after such a
// test.
cBattleSideController* Side() { return cBattalionSet::s_pCurrentController; }

// The squared minimum charge range, from the charge's built-in setting and
// widened by 20 percent.
float MinimumChargeRangeSq()
{
    // Worked out on the first call and kept for the rest of the run. The result is squared because
    // it is compared with a squared gap: a minimum range of 20 widens to 24 and returns 576.
    static const float s_fRange = 1.2f * float(cCompanyChargeTuning().m_iMinimumRange);
    return s_fRange * s_fRange;
}

// Tries the castle component first, then the object's data, and falls back on the raw m_Position
// when there is neither. The object itself must not be null.
cVector2f ObjectPosition(const cServerBattleGameObject* object)
{
    if (const cServerBattleCastleComponent* component = object->AsCastleComponent())
        return component->GetPosition();
    if (const cServerBattleGameObjectData* data = object->GetData())
        return data->GetPosition();
    return cVector2f(object->m_Position[0], object->m_Position[1]);
}

// The castle component a container belongs to (null for a unit's).
const cServerBattleCastleComponent* ComponentOf(const cServerBattleContainer* container)
{
    // A container without an owner also yields null, so callers need no test of their own before
    // passing the result to IsOpenable.
    return container && container->GetOwner() ? container->GetOwner()->AsCastleComponent() : nullptr;
}

// Membership is by pointer in the current controller's list, so the answer can change from one
// think to the next. A null component counts as not openable.
bool IsOpenable(const cServerBattleCastleComponent* component)
{
    if (!component)
        return false;
    const auto& list = Side()->GetOpenableGatehouses();
    return std::find(list.begin(), list.end(), component) != list.end();
}

// The point kGateStandOff from the gatehouse toward the centre, by the AI's
// measure of distance.
void StandOffPoint(const cVector2f& gate, const cVector2f& centre, float out[2])
{
    // The scale is the share of the way from gate to centre. A score of 120 gives 0.25, a point a
    // quarter of the way out; a score of 20 gives 1.5, a point beyond the centre, so the member
    // backs away. A score of zero would divide by zero, so it yields the gate itself.
    const float score = ScoreDistance(centre.x, centre.y, gate.x, gate.y);
    const float scale = score > 0.0f ? kGateStandOff / score : 0.0f;
    out[0] = gate.x + (centre.x - gate.x) * scale;
    out[1] = gate.y + (centre.y - gate.y) * scale;
}

// Sends the member to wait kGateStandOff from a gatehouse near it; true when
// there was one.
bool MoveNearGatehouse(cBattleCompanyRecord* member)
{
    cVector2f gate;
    // The gate position is read only after a successful search. The member's company is not tested
    // here, so both callers check it beforehand.
    if (!Side()->FindGatehouseNear(member, kGateSearchRadius, gate))
        return false;
    float point[2];
    StandOffPoint(gate, member->m_Centre, point);
    member->m_pCompany->OrderMove(point, cServerBattleCompany::kNoFacing, false, -1.0f);
    return true;
}

// The container a siege tower's company carries (its lead unit's).
cServerBattleContainer* TowerContainer(const cBattleCompanyRecord* tower)
{
    // Each link of the chain may be absent: a tower record without a company, or a company without
    // a lead unit, simply has no container.
    cServerBattleUnit* lead = tower->m_pCompany ? tower->m_pCompany->GetLeadUnit() : nullptr;
    return lead ? lead->GetContainer() : nullptr;
}

// The company's path ends at the container (it is on its way into it).
bool PathEndsAt(const cServerBattleCompany* company, const cServerBattleContainer* container)
{
    // The container must be tested for null as well, or a path target that is in no container
    // would compare equal to a missing one.
    cServerBattleGameObject* object = company->GetPathTargetObject();
    return object && container && object->GetContainer() == container;
}

// The container at the other end of the container's newest link; null
// without one.
cServerBattleContainer* LinkedContainer(const cServerBattleContainer* container)
{
    // The emptiness test has to come first, since front() on an empty list is undefined.
    return container && !container->GetLinks().empty() ? container->GetLinks().front().other : nullptr;
}
} // namespace battalion_tactics

using namespace battalion_tactics;

// ---- members on their own
void BattalionMemberFight(cBattleCompanyRecord* record)
{
    // Works down from the special cases to the general one: castle fighting and siege shooting
    // return early, and what is left picks an enemy, sets melee mode, charge and leader position,
    // and gives the attack order last.
    cBattleSideController* side = Side();
    cServerBattleCompany* company = record ? record->m_pCompany : nullptr;
    if (!side || !company || !company->GetLeadUnit())
        return;
    const int32_t type = record->GetBasicType();
    // Towers and rams get no order here, so a caller's loop may pass them in without sorting them
    // out first.
    if (type == BASIC_TOWER || type == BASIC_RAM)
        return;
    if (side->GetRole() == cBattleSideController::ROLE_BESIEGER)
    {
        // The region test comes before the engine test, so a besieger with any castle region bit
        // set goes for the nearest enemy even if it is an engine.
        if (record->m_uCastleRegionMask != 0)
        {
            BattalionAttackNearest(record);
            return;
        }
        // Relies on the order of the basic types: everything from BASIC_CATAPULT upward is sent to
        // shoot, and towers and rams have already returned above.
        if (type >= BASIC_CATAPULT)
        {
            BattalionSiegeShoot(record);
            return;
        }
    }
    else if (side->GetRole() == cBattleSideController::ROLE_CASTLE_OWNER && !company->GetLeader() &&
             company->GetContainer())
    {
        // A castle owner's company that has no leader and sits in a container takes this short
        // route. With a leader, or outside a container, it goes through the full choice below.
        BattalionAttackNearest(record);
        return;
    }
    if (type == BASIC_MISSILE && company->GetBattle())
    {
        // A missing count is taken as zero. Melee mode follows the count, on above zero and off at
        // zero, and SetMeleeMode is called only when the mode has to change.
        const int32_t* targeted = company->GetBattle()->TargetedCount(company->GetCompanyID());
        const int32_t count = targeted ? *targeted : 0;
        if (company->m_bMeleeMode && count == 0)
            company->SetMeleeMode(false);
        else if (!company->m_bMeleeMode && count > 0)
            company->SetMeleeMode(true);
    }
    cBattleCompanyRecord* target = side->ChooseEnemyTarget(record, false);
    if (!target || !target->m_pCompany)
        return;
    const cServerBattleCompany* enemy = target->m_pCompany;
    const int32_t facingClass = side->GetFacingClass(record, target);
    const cUnitType* ownType = company->m_pUnitType;
    const cUnitType* enemyType = enemy->m_pUnitType;
    const bool mounted = ownType && ownType->m_Stats.m_bMounted;
    // The comparison is strict: against an own strength of 100, a target of 49 is weak and one of
    // 50 is not.
    const bool weakTarget = 2.0f * target->m_fStrength < record->m_fStrength;

    // Conditions for considering a charge at all: the leader is not running yet, the company's
    // type can run, both sides have a leader, and the enemy is mounted or foot and not in a
    // hedgehog. Failing any of these skips the charge but not the attack order at the end.
    if (!company->IsLeaderRunning() && ownType && ownType->m_Stats.m_fRunSpeed > 0.0f && company->GetLeader() &&
        enemy->GetLeader() && enemy->m_iFormationKind != FORMATION_HEDGEHOG && enemyType &&
        (enemyType->m_Stats.m_bMounted || IsFootType(enemyType->m_Stats.m_iBasicType)))
    {
        // The gap between the two formations' corners must lie strictly between the widened
        // minimum and 80 percent of the charge distance. With a minimum of 20 and a charge
        // distance of 100, that is between 24 and 80, tested as 576 and 6400.
        const float reach = 0.8f * ownType->m_Stats.m_fChargeDistance;
        const float gapSq = QuadDistanceSquared(record->m_Corners, target->m_Corners);
        if (gapSq < reach * reach && gapSq > MinimumChargeRangeSq())
        {
            // Skirmishers are charged by mounted and foot alike. Mounted companies also charge
            // ranged enemies not behind stakes, weak targets and any facing class but 0, while
            // foot need facing class 2.
            bool charge = enemy->m_iFormationKind == FORMATION_SKIRMISH;
            if (mounted)
                charge = charge || (enemy->IsRanged() && enemy->m_iFormationKind != FORMATION_STAKES) || weakTarget ||
                         facingClass != 0;
            else
                charge = charge || facingClass == 2;
            if (charge)
                company->SetCharge(true);
        }
    }
    const bool leadFromFront = (company->IsLeaderRunning() && mounted) || facingClass != 0 || weakTarget ||
                               IsRoutingOrResting(enemy->GetState());
    // The order is a toggle, so it may be given only when the wanted position differs from the
    // present one. Giving it on every think would switch the leader back and forth.
    if (leadFromFront != company->m_bKnightLeadsFromFront)
        company->OrderToggleKnightPos();
    company->OrderAttackCompany(target->m_pCompany);
}

// The short form of BattalionMemberFight: it passes true where that one passes false when choosing
// the target, and attacks without touching melee mode, charge or leader position. Without a target
// the company keeps its present order.
void BattalionAttackNearest(cBattleCompanyRecord* record)
{
    cBattleSideController* side = Side();
    if (!side || !record || !record->m_pCompany)
        return;
    if (cBattleCompanyRecord* target = side->ChooseEnemyTarget(record, true))
        if (target->m_pCompany)
            record->m_pCompany->OrderAttackCompany(target->m_pCompany);
}

void BattalionSiegeShoot(cBattleCompanyRecord* record)
{
    cBattleSideController* side = Side();
    cServerBattleCompany* company = record ? record->m_pCompany : nullptr;
    if (!side || !company)
        return;
    const cServerBattleUnit* lead = company->GetLeadUnit();
    const cServerBattleGameObject* shooting =
        lead && lead->GetUnitData() ? lead->GetUnitData()->GetRangedTarget() : nullptr;
    // A shooter keeps its present target as long as that is neither an own component nor already
    // targeted by the own side. Otherwise, or with no target, a new choice is made below.
    if (shooting && !side->IsOwnComponent(shooting) && !side->IsTargetedByOwn(shooting))
        return;
    const float centre[2] = {record->m_Centre.x, record->m_Centre.y};
    cServerBattleCompany* enemy = nullptr;
    // The choice comes back in one of two ways, as a returned object or as a company in enemy. The
    // object takes precedence, and if both are null no order is given.
    if (cServerBattleGameObject* object = side->ChooseAttackTarget(centre, enemy))
        company->OrderAttackObject(object);
    else if (enemy)
        company->OrderAttackCompany(enemy);
}

void BattalionTurnToFace(cBattleCompanyRecord* record)
{
    cBattleSideController* side = Side();
    cServerBattleCompany* company = record ? record->m_pCompany : nullptr;
    if (!side || !company)
        return;
    cFixed facing = cServerBattleCompany::kNoFacing;
    // A company that already has the chosen facing is left alone, so that it is not ordered to
    // move again on every think.
    if (!side->ChooseFacing(record, facing) || facing == cServerBattleCompany::kNoFacing ||
        facing == company->m_fxFacing)
        return;
    const cServerBattleUnit* lead = company->GetLeadUnit();
    if (!lead)
        return;
    float at[2];
    // The turn is made as a move to where the lead unit already stands, with the new facing.
    // Passing another point would shift the company.
    CompanyUnits::UnitPosition(lead, at);
    company->OrderMove(at, facing, false, -1.0f);
}

// ---- the kinds' work
void cGateOpeningBattalion::Work()
{
    // Only the second lead is given orders here; the battalion's other members are left as they
    // are.
    cBattleCompanyRecord* second = m_pSecondLead;
    if (!Side() || !second || !second->m_pCompany)
        return;
    cServerBattleCompany* company = second->m_pCompany;
    // If the company is already heading for an openable gatehouse, or is inside one as tested
    // next, choosing again could send it off to another, so the work ends.
    if (const cServerBattleGameObject* object = company->GetPathTargetObject())
        if (IsOpenable(object->AsCastleComponent()))
            return;
    if (IsOpenable(ComponentOf(company->GetContainer())))
        return;
    cServerBattleCastleComponentGatehouse* nearest = nullptr;
    float nearestSq = 0.0f;
    for (cServerBattleCastleComponentGatehouse* gatehouse : Side()->GetOpenableGatehouses())
    {
        const cVector2f at = gatehouse->GetPosition();
        const float sq = DistanceSq(at.x, at.y, second->m_Centre.x, second->m_Centre.y);
        // The strict comparison keeps the earlier gatehouse on equal distances. If the nearest one
        // has no container, no order is given on this think.
        if (!nearest || sq < nearestSq)
        {
            nearest = gatehouse;
            nearestSq = sq;
        }
    }
    if (nearest && nearest->GetContainer())
        company->OrderEnterContainer(nearest->GetContainer());
}

void cMoatFillingBattalion::Work()
{
    cBattleSideController* side = Side();
    if (!side)
        return;
    // An x of -1 marks a fill point not chosen yet. WalkBreach then sets it from the second lead's
    // centre, and later thinks reuse it, so the battalion keeps to one place and needs the second
    // lead only for this first step.
    if (m_FillPoint[0] == -1.0f)
    {
        if (!m_pSecondLead)
            return;
        const float from[2] = {m_pSecondLead->m_Centre.x, m_pSecondLead->m_Centre.y};
        side->WalkBreach(from, m_FillPoint);
    }
    for (cBattleCompanyRecord* member : m_Members)
    {
        // Only companies in row 0 fill the moat. Those already filling are skipped so that their
        // work is not ordered anew.
        if (member->m_iRow != 0 || !member->m_pCompany ||
            member->m_pCompany->GetState() == cServerBattleCompany::STATE_FILLING_MOAT)
            continue;
        float cell[2];
        side->FindLadderCell(m_FillPoint, cell);
        member->m_pCompany->OrderFillMoat(cell);
    }
}

// The lowest score wins, and null means no tower qualified. The scores use m_iEscortCount, so Work
// has to refresh the counts before calling this.
cBattleCompanyRecord* cSiegeTowerBattalion::ChooseTowerFor(const cBattleCompanyRecord* member) const
{
    const cBattleSideController* side = Side();
    const bool inContainer = member->m_pCompany && member->m_pCompany->GetContainer();
    cBattleCompanyRecord* best = nullptr;
    float bestScore = 0.0f;
    for (cBattleCompanyRecord* tower : m_Members)
    {
        if (tower->GetBasicType() != BASIC_TOWER)
            continue;
        // Each escort weighs as much as 200 of distance, which spreads companies over the towers:
        // a tower at 100 with one escort scores 300 and loses to an empty one at 250.
        float score = ScoreDistance(tower->m_Centre.x, tower->m_Centre.y, member->m_Centre.x, member->m_Centre.y) +
                      200.0f * float(tower->m_iEscortCount);
        const cServerBattleContainer* other = LinkedContainer(TowerContainer(tower));
        const bool intoTarget = other && side->IsInTargetRegion(ComponentOf(other));
        // A member already inside a container considers only towers linked into the target region;
        // for it, any other tower is no way forward.
        if (inContainer && !intoTarget)
            continue;
        // A link into the target region takes 200 off the score, cancelling one escort, and a link
        // elsewhere adds 200. An unlinked tower is scored on distance and escorts alone.
        if (other)
            score += intoTarget ? -200.0f : 200.0f;
        if (!best || score < bestScore)
        {
            best = tower;
            bestScore = score;
        }
    }
    return best;
}

void cSiegeTowerBattalion::Work()
{
    cBattleSideController* side = Side();
    if (!side)
        return;
    DropEngaged(kEngagedMargin);
    SetFootInFormation(true);
    SetTypeInFormation(BASIC_TOWER, true);
    ClearWaits();
    KeepOrderable();
    for (cBattleCompanyRecord* tower : m_Members)
    {
        if (tower->GetBasicType() != BASIC_TOWER)
            continue;
        const cServerBattleContainer* container = TowerContainer(tower);
        const cServerBattleUnit* doorway = container ? container->m_pUnitInDoorway : nullptr;
        int32_t escort = 0;
        // A member counts as escort when its path ends in the tower's container or one of its
        // units is in the doorway. The count is taken once per think, so companies sent to a tower
        // further down are not in it yet.
        for (const cBattleCompanyRecord* member : m_Members)
            if (member->m_pCompany && (PathEndsAt(member->m_pCompany, container) ||
                                       (doorway && doorway->GetCompany() == member->m_pCompany)))
                ++escort;
        tower->m_iEscortCount = escort;
    }
    cBattleCompanyRecord* second = m_pSecondLead;
    if (second)
    {
        float distanceSq = -1.0f;
        // While the second lead is not at its target, or is more than 50 from it, only members
        // that have arrived themselves leave the formation. Once it is that close the whole
        // formation is dissolved.
        if (!side->IsLeadUnitAtTarget(second, distanceSq) || distanceSq > kAtTargetDistanceSq)
        {
            for (cBattleCompanyRecord* member : m_Members)
            {
                float unused = -1.0f;
                const int32_t type = member->GetBasicType();
                if ((type == BASIC_TOWER && side->IsLeadUnitAtTarget(member, unused)) ||
                    (IsFootType(type) && side->HasReachedTarget(member)))
                    member->m_bInFormation = 0;
            }
        }
        else
            SetAllInFormation(false);
        // The second lead leads the advance instead of holding a spot in it. With its flag
        // cleared, it gets its own order from the last loop.
        second->m_bInFormation = 0;
    }
    for (cBattleCompanyRecord* tower : m_Members)
    {
        // Each tower without an escort is given the nearest foot company still in formation.
        if (tower->GetBasicType() != BASIC_TOWER || tower->m_iEscortCount > 0)
            continue;
        cServerBattleContainer* container = TowerContainer(tower);
        cBattleCompanyRecord* nearest = nullptr;
        float nearestScore = 0.0f;
        for (cBattleCompanyRecord* member : m_Members)
        {
            if (!member->m_bInFormation || !IsFootType(member->GetBasicType()) || !member->m_pCompany)
                continue;
            const float score =
                ScoreDistance(member->m_Centre.x, member->m_Centre.y, tower->m_Centre.x, tower->m_Centre.y);
            if (!nearest || score < nearestScore)
            {
                nearest = member;
                nearestScore = score;
            }
        }
        if (nearest && container)
        {
            nearest->m_pCompany->OrderEnterContainer(container);
            // Clearing the flag keeps the next tower in the loop from claiming the same company.
            nearest->m_bInFormation = 0;
        }
    }
    if (second)
        AdvanceInFormation(second, kLagThreshold);
    for (cBattleCompanyRecord* member : m_Members)
    {
        cServerBattleCompany* company = member->m_pCompany;
        if (member->m_bInFormation || !company)
            continue;
        const int32_t type = member->GetBasicType();
        float unused = -1.0f;
        // A tower not yet at its target is sent to a wall section. One that has arrived matches no
        // branch but the last, where BattalionMemberFight returns without an order.
        if (type == BASIC_TOWER && !side->IsLeadUnitAtTarget(member, unused))
        {
            if (cServerBattleCastleComponent* wall = side->ChooseWallSection(member))
                if (cServerBattleContainer* container = wall->GetContainer())
                    company->OrderSiegeTowerTo(container);
        }
        else if (IsFootType(type) && side->HasReachedTarget(member))
        {
            // A company already on its way into something or attacking is not disturbed, as a new
            // order would replace what it is doing.
            if (company->GetPathTargetObject() || company->GetState() == cServerBattleCompany::STATE_ATTACKING_COMPANY)
                continue;
            const cServerBattleContainer* container = company->GetContainer();
            // A container not owned by a castle component is a unit's, such as a tower's, so the
            // company passes on to the container at its linked end. From a castle component, or
            // with no link, it fights where it is.
            cServerBattleContainer* onward =
                container && !ComponentOf(container) ? LinkedContainer(container) : nullptr;
            if (onward)
                company->OrderEnterContainer(onward);
            else
                BattalionMemberFight(member);
        }
        else if (IsFootType(type))
        {
            const cBattleCompanyRecord* tower = ChooseTowerFor(member);
            cServerBattleContainer* container = tower ? TowerContainer(tower) : nullptr;
            if (container)
                company->OrderEnterContainer(container);
            else
                BattalionMemberFight(member);
        }
        else
            BattalionMemberFight(member);
    }
}

void cSiegeLadderBattalion::Work()
{
    cBattleSideController* side = Side();
    if (!side)
        return;
    DropEngaged(kEngagedMargin);
    SetFootInFormation(true);
    ClearWaits();
    KeepOrderable();
    // The second lead is kept from think to think as long as it is still in formation here, so the
    // others do not change whom they follow without need.
    if (!m_pSecondLead || !m_pSecondLead->m_bInFormation)
        m_pSecondLead = ChooseFootSecond();
    if (cBattleCompanyRecord* second = m_pSecondLead)
    {
        float distanceSq = -1.0f;
        // Works as for the towers, but asks whether a member is bound for the target: a far second
        // lead lets only bound foot go, and a near one frees everybody.
        if (!side->IsBoundForTarget(second, distanceSq) || distanceSq > kAtTargetDistanceSq)
        {
            for (cBattleCompanyRecord* member : m_Members)
            {
                float unused = -1.0f;
                if (member->m_bInFormation && IsFootType(member->GetBasicType()) &&
                    side->IsBoundForTarget(member, unused))
                    member->m_bInFormation = 0;
            }
        }
        else
            SetAllInFormation(false);
        second->m_bInFormation = 0;
        AdvanceInFormation(second, kLagThreshold);
    }
    else
        SetAllInFormation(false);
    for (cBattleCompanyRecord* member : m_Members)
    {
        cServerBattleCompany* company = member->m_pCompany;
        if (member->m_bInFormation || !company)
            continue;
        float unused = -1.0f;
        if (IsFootType(member->GetBasicType()))
        {
            // Foot not yet bound for the target are sent into a wall section's container, and
            // fight if there is none. Foot already bound are left alone while their path has a
            // target object, and fight once it has not.
            if (!side->IsBoundForTarget(member, unused))
            {
                cServerBattleCastleComponent* wall = side->ChooseWallSection(member);
                if (cServerBattleContainer* container = wall ? wall->GetContainer() : nullptr)
                {
                    company->OrderEnterContainer(container);
                    continue;
                }
            }
            else if (company->GetPathTargetObject())
                continue;
        }
        BattalionMemberFight(member);
    }
}

// Shared opening of the catapult, ram and open field defence work. Everyone is put into formation
// first and the drops come after it; the other way round, the drops would be undone.
void cBattalion::StartFormationWork()
{
    SetAllInFormation(true);
    ClearWaits();
    KeepOrderable();
    DropInsideCastle();
    DropEngaged(kEngagedMargin);
}

void cCatapultBattalion::Work()
{
    StartFormationWork();
    // Engines are taken out again after the shared opening has put everyone in, and before the
    // second lead is chosen, so that the choice is made with their flags already cleared.
    for (cBattleCompanyRecord* member : m_Members)
        if (IsEngineType(member->GetBasicType()))
            member->m_bInFormation = 0;
    m_pSecondLead = ChooseSecond();
    if (m_pSecondLead)
        AdvanceInFormation(m_pSecondLead, kLagThreshold);
    FightLoose();
}

void cRamBattalion::Work()
{
    cBattleSideController* side = Side();
    if (!side)
        return;
    StartFormationWork();
    cServerBattleCompany* lead = m_pLead ? m_pLead->m_pCompany : nullptr;
    if (!lead)
        return;
    // A lead already attacking an object keeps that order. Otherwise it is given a closed
    // gatehouse in the target, and if there is none the formation is dissolved and the lead waits
    // near a gatehouse.
    if (lead->GetState() != cServerBattleCompany::STATE_ATTACKING_OBJECT)
    {
        if (cServerBattleCastleComponentGatehouse* gatehouse = side->FindClosedGatehouseInTarget())
            lead->OrderAttackObject(gatehouse);
        else
        {
            SetAllInFormation(false);
            MoveNearGatehouse(m_pLead);
        }
    }
    // The state is read again because the order above may just have changed it. A lead that is
    // attacking still advances while its centre is 75 or more from the object: at 80 the square is
    // 6400 against 5625 and it goes on, at 60 it is 3600 and it stops.
    bool advance = lead->GetState() != cServerBattleCompany::STATE_ATTACKING_OBJECT;
    if (!advance && lead->m_pOrderObject)
    {
        const cVector2f at = ObjectPosition(lead->m_pOrderObject);
        advance = DistanceSq(m_pLead->m_Centre.x, m_pLead->m_Centre.y, at.x, at.y) >= kRamStopDistanceSq;
    }
    // Has to come after the branch above, which may have taken everyone out: rams stay in
    // formation even when no gatehouse was found.
    SetTypeInFormation(BASIC_RAM, true);
    if (advance)
        AdvanceInFormation(m_pLead, kLagThreshold);
    FightLoose();
}

void cOpenFieldAttackBattalion::Work()
{
    cBattleSideController* side = Side();
    if (!side)
        return;
    SetAllInFormation(true);
    ClearWaits();
    KeepOrderable();
    const int32_t engaged = DropEngaged(kEngagedMargin);
    DropChangingFormation();
    DropInsideCastle();
    // One engaged member is enough to break up the whole formation. The second lead then fails the
    // test below too, so a new one is asked for.
    if (engaged > 0)
        SetAllInFormation(false);
    if (!m_pSecondLead || !m_pSecondLead->m_bInFormation)
        m_pSecondLead = ChooseSecond();
    if (cBattleCompanyRecord* second = m_pSecondLead)
    {
        if (const cBattleCompanyRecord* target = side->ChooseEnemyTarget(second, false))
        {
            // The second lead is sent to the centre of the target company by a plain move, not an
            // attack, and the rest of the formation advances behind it.
            const float point[2] = {target->m_Centre.x, target->m_Centre.y};
            second->m_pCompany->OrderMove(point, cServerBattleCompany::kNoFacing, false, -1.0f);
        }
        AdvanceInFormation(second, kLagThreshold);
    }
    FightLoose();
}

void cOpenFieldDefenseBattalion::Work()
{
    cBattleSideController* side = Side();
    if (!side)
        return;
    StartFormationWork();
    // The second lead is chosen again only when a reevaluation is due, as the member with the
    // smallest enemy distance. Between reevaluations the old one stays.
    if (m_bReevaluate)
    {
        cBattleCompanyRecord* nearest = nullptr;
        float nearestSq = 0.0f;
        for (cBattleCompanyRecord* member : m_Members)
        {
            const float sq = side->GetNearestEnemyDistance(member);
            if (!nearest || sq < nearestSq)
            {
                nearest = member;
                nearestSq = sq;
            }
        }
        m_pSecondLead = nearest;
        const cServerBattleUnit* lead = nearest && nearest->m_pCompany ? nearest->m_pCompany->GetLeadUnit() : nullptr;
        // The place to hold is taken once, from the lead unit's position and facing, while no
        // facing has been stored. A later change of second lead keeps the stored place, so the
        // line does not drift.
        if (lead && m_HoldFacing == cServerBattleCompany::kNoFacing)
        {
            m_HoldFacing = CompanyUnits::UnitFacing(lead);
            CompanyUnits::UnitPosition(lead, m_HoldPoint);
        }
    }
    if (m_pSecondLead && m_HoldFacing != cServerBattleCompany::kNoFacing)
        MoveInFormation(m_pSecondLead, m_HoldPoint, m_HoldPoint, m_HoldFacing);
    TurnLoose();
}

void cRamReserveBattalion::Work()
{
    if (!Side())
        return;
    // A reevaluation makes the orders due again; otherwise a think after they were given ends at
    // the next test.
    if (m_bReevaluate)
        m_bOrdersGiven = false;
    if (m_bOrdersGiven)
        return;
    m_bOrdersGiven = true;
    for (cBattleCompanyRecord* member : m_Members)
    {
        if (!member->m_pCompany || !MoveNearGatehouse(member))
            continue;
        // One member with waypoints left in its path is enough to clear the flag, so the next
        // think repeats the orders for everyone. Members with no gatehouse near them do not hold
        // the flag back.
        if (member->m_pCompany->m_pPath && member->m_pCompany->m_pPath->GetWaypointCount() > 0)
            m_bOrdersGiven = false;
    }
}

// A unit getting into a container, along its links and out through its
// doors.
#include <cmath>
#include <cstdlib>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cVector2f.h"

namespace
{
using Component = cServerBattleCastleComponent;

// Null for a null container, for one without an owner and for a siege tower, whose owner is a
// unit. Callers use that null to tell a tower from a castle component.
const Component* ComponentOf(const cServerBattleContainer* container)
{
    const cServerBattleGameObject* owner = container ? container->GetOwner() : nullptr;
    return owner ? owner->AsCastleComponent() : nullptr;
}

// The container must not be null here, unlike in ComponentOf. An owner without data gives the
// origin.
cVector2f OwnerPosition(const cServerBattleContainer* container)
{
    const cServerBattleGameObjectData* data = container->GetOwner() ? container->GetOwner()->GetData() : nullptr;
    return data ? data->GetPosition() : cVector2f(0.0f, 0.0f);
}

// A point of the component's interior drawn from the battle's generator, x
// first.
cVector2f RandomInteriorPoint(const Component& c)
{
    const cBattleGrid::sWorldRect r = c.GetInteriorRect();
    if (!c.m_pBattle)
        return c.GetPosition();
    RandomGenerator& random = c.m_pBattle->m_Random;
    // Two statements fix the order of the draws. As arguments of one constructor call they could
    // be evaluated in either order, and the same generator state could then give different points.
    const float x = float(random.FloatRange(r.minX, r.maxX));
    const float y = float(random.FloatRange(r.minY, r.maxY));
    return cVector2f(x, y);
}

int32_t BasicTypeOf(const cServerBattleUnit& unit)
{
    return unit.GetUnitType() ? unit.GetUnitType()->m_Stats.m_iBasicType : BASIC_NONE;
}

// The unit stands at the point, wants to stay there and faces the angle.
void Place(cServerBattleUnit& unit, const cVector2f& at, const cFixed* facing, bool goal)
{
    cServerBattleUnitData* data = unit.GetUnitData();
    if (!data)
        return;
    data->SetPosition(at);
    if (facing)
        data->m_Facing = *facing;
    // Without this the old goal stays, so the unit may still have somewhere to go from its new
    // place.
    if (goal)
    {
        data->m_GoalPosition[0] = at.x;
        data->m_GoalPosition[1] = at.y;
    }
}

// Only the first occupant is asked, so this holds only as long as one player's units share a
// container. An empty container (-1) takes anyone.
bool AcceptsPlayer(const cServerBattleContainer& container, int32_t player)
{
    const int32_t holder = container.GetOccupantPlayer();
    return holder == -1 || holder == player;
}

bool OwnerAlive(const cServerBattleContainer& container)
{
    return container.GetOwner() && container.GetOwner()->IsAlive();
}
}  // namespace

void cServerBattleCompany::UpdateFormationSlot(cServerBattleUnit* unit)
{
    if (cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr)
        data->SetFlagA(cServerBattleUnitData::FLAGA_SLOT_CHANGED, true);
}

// Every test comes before the first change, so a refusal leaves unit and container as they were.
// The unit is entered in the container's list and given its link to the container together; the
// moving and leaving methods rely on both.
bool cServerBattleUnit::EnterContainer(cServerBattleContainer* container)
{
    if (!container)
        return false;
    // 1. A tower, keep or gatehouse is entered through its lobby.
    cServerBattleGameObject* owner = container->GetOwner();
    // From here on the tests of doors, occupants and player look at the lobby, while owner still
    // names the same object.
    if (cServerBattleContainer* lobby = owner ? owner->GetLobbyContainer() : nullptr)
        container = lobby;
    // 2. Men on foot, through open doors.
    const int32_t basic = BasicTypeOf(*this);
    if (basic < BASIC_LIGHT_INFANTRY || basic > BASIC_MISSILE)
        return false;
    const bool siegeTower = owner && owner->AsUnit();
    if (!container->AreDoorsOpen() && !siegeTower && !container->IsLobby())
        return false;
    // 3.
    if (!AcceptsPlayer(*container, GetPlayerID()) || !OwnerAlive(*container))
        return false;
    const cServerBattleUnit* first = container->GetFirstOccupant();
    // A siege tower carries one company at a time. The comparison is with the newest occupant
    // only.
    if (siegeTower && first && first->GetCompany() != GetCompany())
        return false;
    // 4. One climber after the other.
    const Component* component = ComponentOf(container);
    const bool ladder = component && component->m_iComponentKind == Component::kLadder;
    // New occupants go to the front of the list, so the first one is the last to have got on. Once
    // he is far enough up, so are those before him.
    if (ladder && first && first->GetUnitData() &&
        first->GetUnitData()->m_iLadderProgress < LadderSeparationTicks(component->m_iHeight))
        return false;
    // 5.
    if (m_pServerCompany)
        m_pServerCompany->UpdateFormationSlot(this);
    container->AddOccupant(this);
    m_pContainerLink = container;
    if (ladder)
    {
        const cFixed facing = component->GetFacing() + cFixed::FromRaw(0x8000);
        Place(*this, component->GetPosition(), &facing, true);
    }
    else if (component)
        Place(*this, RandomInteriorPoint(*component), nullptr, true);
    else if (siegeTower)
        Place(*this, OwnerPosition(container), nullptr, true);
    return true;
}

// Puts the unit inside without the tests of EnterContainer: doors, holder, owner's state and lobby
// are not looked at, so the caller answers for the choice of container.
void cServerBattleUnit::PlaceInContainer(cServerBattleContainer* container)
{
    if (!container)
        return;
    if (m_pServerCompany)
        m_pServerCompany->UpdateFormationSlot(this);
    container->AddOccupant(this);
    m_pContainerLink = container;
    const int32_t basic = BasicTypeOf(*this);
    // A cauldron becomes an occupant but keeps the position and goal it already has.
    if (basic == BASIC_CAULDRON)
        return;
    if (const Component* component = ComponentOf(container))
        Place(*this, basic < kFirstSiegeClass ? RandomInteriorPoint(*component) : component->GetPosition(), nullptr,
              true);
    else
        Place(*this, OwnerPosition(container), nullptr, true);
}

// Whether the two containers are linked is not checked here; the caller has to pick the target
// from the links. A false return has changed nothing, so the move can be tried again on a later
// tick.
bool cServerBattleUnit::MoveToLinkedContainer(cServerBattleContainer* target)
{
    cServerBattleContainer* from = m_pContainerLink;
    if (!target || !from)
        return false;
    // 1.
    if (!OwnerAlive(*target) || !AcceptsPlayer(*target, GetPlayerID()))
        return false;
    // 2. Off a ladder after the climb, off a wall at once, elsewhere one at
    // a time behind the knight.
    const Component* source = ComponentOf(from);
    // A siege tower has no component and gets -1, so it falls under the countdown and knight rule
    // below, like rooms.
    const int32_t fromKind = source ? source->m_iComponentKind : -1;
    if (fromKind == Component::kLadder)
    {
        if (!m_pUnitData || m_pUnitData->m_iLadderProgress < LadderClimbTicks(source->m_iHeight))
            return false;
    }
    else if (fromKind != Component::kWall && (from->m_iLinkReleaseCountdown >= 1 || MustWaitForKnight()))
        return false;
    // 3.
    from->RemoveOccupant(this);
    from->m_iLinkReleaseCountdown = from->m_iLinkReleasePeriod;
    // The occupant list runs through the units themselves, so the unit must be out of the old list
    // before it joins the new one. Otherwise its next pointer would be overwritten while the old
    // list still needs it.
    target->AddOccupant(this);
    m_pContainerLink = target;
    // 4.
    const Component* into = ComponentOf(target);
    if (into && into->m_iComponentKind == Component::kWall)
    {
        if (source && fromKind != Component::kWall && m_pUnitData)
        {
            // Onto the wall's edge on the side the unit came from.
            const cVector2f wall = into->GetPosition(), src = source->GetPosition();
            // The larger distance picks the side, compared in whole units; a tie goes to the y
            // side. Coming from 30 in x and 10 in y off the centre of a wall 40 wide, the unit
            // lands 20 from the centre in x, with y unchanged.
            const float dx = src.x - wall.x, dy = src.y - wall.y;
            cVector2f at = wall;
            if (std::abs(int32_t(dx)) > std::abs(int32_t(dy)))
                at.x += dx < 0.0f ? -into->m_fWidth / 2.0f : into->m_fWidth / 2.0f;
            else
                at.y += dy < 0.0f ? -into->m_fDepth / 2.0f : into->m_fDepth / 2.0f;
            const cFixed facing = cVector2f(at.x - src.x, at.y - src.y).Angle();
            Place(*this, at, &facing, false);
        }
        // Also done when the unit comes from another wall, where its position is left alone. This
        // is why Place above is told not to set the goal.
        if (m_pUnitData)
            m_pUnitData->m_GoalPosition[0] = m_pUnitData->m_GoalPosition[1] = 0.0f;
    }
    else if (into)
    {
        const cFixed facing = into->GetFacing();
        Place(*this, RandomInteriorPoint(*into), &facing, true);
    }
    else
        Place(*this, OwnerPosition(target), nullptr, false);
    return true;
}

// The way back to open ground. It fails without effect while the knight's rule, the countdown or a
// blocked doorway holds the unit back, or when the door index is out of range.
bool cServerBattleUnit::LeaveContainer(int32_t door)
{
    cServerBattleContainer* container = m_pContainerLink;
    if (!container || MustWaitForKnight() || container->m_iGroundReleaseCountdown >= 1 || door < 0 ||
        door >= int32_t(container->GetDoors().size()))
        return false;
    float outer[2], inner[2];
    container->GetDoorPoints(door, outer, inner);
    // The doorway must be clear of the last one out.
    if (const cServerBattleUnit* last = container->m_pUnitInDoorway; last && last != this && last->GetData())
    {
        const cVector2f p = last->GetData()->GetPosition();
        const float dx = p.x - outer[0], dy = p.y - outer[1];
        const float reach = last->GetRadius() + GetRadius();
        // Squares are compared to save the root. With two radii of 5, a last man 8 away blocks the
        // door (64 < 100), and one exactly 10 away does not.
        if (dx * dx + dy * dy < reach * reach)
            return false;
    }
    container->m_pUnitInDoorway = this;
    container->RemoveOccupant(this);
    const cFixed facing = cVector2f(inner[0] - outer[0], inner[1] - outer[1]).Angle();
    Place(*this, cVector2f(outer[0], outer[1]), &facing, false);
    if (m_pUnitData && container->GetOwner() && container->GetOwner()->AsUnit())
        m_pUnitData->m_pSeparationPartner = container->GetOwner()->AsUnit();
    if (m_pServerCompany)
        m_pServerCompany->UpdateFormationSlot(this);
    // With the link gone, a knight who led from the front no longer holds back his men inside.
    m_pContainerLink = nullptr;
    return true;
}

// Sets the order in which a company leaves a room. A knight who leads from the front goes first
// and his men wait for him; otherwise he waits until none of them is left in his container.
// Companies without a knight never wait.
bool cServerBattleUnit::MustWaitForKnight() const
{
    const cServerBattleCompany* company = m_pServerCompany;
    const cServerBattleUnit* knight = company ? company->GetKnight() : nullptr;
    // The test for a link also matters for the last line: outside, the links of knight and soldier
    // are both null and would compare equal.
    if (!knight || !m_pContainerLink)
        return false;
    if (knight == this)
    {
        if (company->m_bKnightLeadsFromFront)
            return false;
        for (const cServerBattleUnit* u = m_pContainerLink->GetFirstOccupant(); u; u = u->m_pNextOccupant)
            if (u != this && u->GetCompany() == company)
                return true;
        return false;
    }
    return company->m_bKnightLeadsFromFront && knight->m_pContainerLink == m_pContainerLink;
}

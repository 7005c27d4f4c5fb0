// Damage taken by a battle object and its death: the hit points it loses, the
// fall of its container and, for a castle component, the breach, its gate and
// the units under a tower.
#include <iterator>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"

namespace
{
using FallingComponent = cServerBattleCastleComponent;

// Its occupants (and those of its lobby) die, its doors close and, unless the
// owner is a tower or keep, cannot be used again; every link goes: a ladder
// against it falls with the same killer and cause, a siege tower at it closes
// its doors.
void CollapseContainer(cServerBattleGameObject& owner, cServerBattleContainer& container,
                       cServerBattleGameObject* killer, int32_t cause, bool notify)
{
    const FallingComponent* component = owner.AsCastleComponent();
    container.KillAllOccupants();
    container.SetDoorsOpen(false);
    if (!component || !component->IsTowerOrKeep())
        container.SetDoorsUsable(false);
    if (cServerBattleContainer* lobby = owner.GetLobbyContainer())
    {
        lobby->KillAllOccupants();
        lobby->SetDoorsOpen(false);
    }
    while (!container.GetLinks().empty())
    {
        cServerBattleContainer* other = container.GetLinks().front().other;
        container.Unlink(other);
        cServerBattleGameObject* linked = other->GetOwner();
        const FallingComponent* ladder = linked ? linked->AsCastleComponent() : nullptr;
        if (ladder && ladder->m_iComponentKind == FallingComponent::kLadder)
        {
            if (linked->IsAlive() && linked->GetData())
                linked->GetData()->Die(killer, cause, notify);
        }
        else if (linked && linked->AsUnit())
            other->SetDoorsOpen(false);
    }
}

// The breach, the battle's component list and what falls with the component;
// false when nothing more happens (a gate or drawbridge).
bool FellComponent(FallingComponent& c, cServerBattleGameObject* killer, int32_t cause, bool notify)
{
    if (c.m_pBattle)
    {
        c.m_pBattle->AnnounceWallsBreached(&c);
        if (!c.IsTowerOrKeep() && c.m_iComponentKind != FallingComponent::kLadder)
            c.m_pBattle->RemoveCastleComponent(&c);
    }
    if (c.m_iComponentKind == FallingComponent::kGate || c.m_iComponentKind == FallingComponent::kDrawbridge)
    {
        auto& gate = static_cast<cServerBattleCastleComponentGate&>(c);
        if (cServerBattleCastleComponentGatehouse* gatehouse = gate.m_pGatehouse)
        {
            // A closed gate leaves its passage free; an open one already has.
            if (!gatehouse->m_bOpen)
                c.StampOnGrid(false);
            gatehouse->m_bGateDestroyed = true;
        }
        else
            c.StampOnGrid(false);
        return false;
    }
    if (c.m_iComponentKind == FallingComponent::kWall)
        c.DestroyBuildingsAround(killer);
    if (c.m_iComponentKind == FallingComponent::kGatehouse)
    {
        auto& gatehouse = static_cast<cServerBattleCastleComponentGatehouse&>(c);
        if (gatehouse.m_pGate && gatehouse.m_pGate->IsAlive() && gatehouse.m_pGate->GetData())
            gatehouse.m_pGate->GetData()->Die(killer, cause, notify);
    }
    else if (c.m_iComponentKind == FallingComponent::kTower && c.m_pBattle)
    {
        // The units standing inside the fallen tower's footprint die with it
        // (each death takes its unit off the list).
        for (cServerBattleUnit *u = c.m_pBattle->GetFirstUnit(), *next = nullptr; u; u = next)
        {
            next = u->m_pNextUnit;
            if (const cServerBattleGameObjectData* data = u->GetData())
            {
                const float at[3] = {data->m_Position[0], data->m_Position[1], 0.0f};
                if (c.IsWithinRange(0.0f, at))
                    cServerBattleContainer::KillUnit(u, 6);
            }
        }
    }
    return true;
}
}  // namespace

int32_t cServerBattleGameObjectData::DeathCauseOfDamage(int32_t kind)
{
    static constexpr int32_t kCauses[] = {2, 6, 0, 7, 1, 2, 8};
    return kind >= 0 && kind < int32_t(std::size(kCauses)) ? kCauses[kind] : kAliveCause;
}

bool cServerBattleGameObjectData::TakeDamage(cServerBattleGameObject* killer, cFixed amount, int32_t kind)
{
    if (m_HitPoints <= cFixed())
        return false;
    m_HitPoints -= amount;
    if (m_HitPoints >= cFixed::FromRaw(1))
        return false;
    if (IsInvulnerable())
    {
        m_HitPoints = m_MaxHitPoints;
        return false;
    }
    m_HitPoints = cFixed();
    Die(killer, DeathCauseOfDamage(kind), true);
    return true;
}

void cServerBattleGameObjectData::Die(cServerBattleGameObject* killer, int32_t cause, bool notify)
{
    m_iDeathCause = cause;
    cServerBattleGameObject* owner = m_pOwner;
    if (!owner)
    {
        m_iStateFlags |= STATE_DEAD;
        return;
    }
    // A unit's own data finishes its death; other objects have fallen.
    if (!owner->AsUnit())
    {
        m_HitPoints = cFixed();
        m_iStateFlags |= STATE_DEAD;
    }
    if (cServerBattleContainer* container = owner->GetContainer())
        CollapseContainer(*owner, *container, killer, cause, notify);
    if (FallingComponent* component = owner->AsCastleComponent(); component && !FellComponent(*component, killer, cause, notify))
        return;
    if (notify)
        owner->StampOnGrid(false);
}

void cServerBattleGameObjectData::ToggleInvulnerable()
{
    m_HitPoints = m_MaxHitPoints;
    m_iStateFlags ^= STATE_INVULNERABLE;
}

void cServerBattleGameObjectData::GetPosition3D(float out[3]) const
{
    out[0] = m_Position[0];
    out[1] = m_Position[1];
    out[2] = 0.0f;
    const cBattleGrid* grid = m_pOwner && m_pOwner->m_pBattle ? m_pOwner->m_pBattle->GetBattleGrid() : nullptr;
    if (!grid)
        return;
    out[2] = float(grid->GetBaseElevation());
    const int32_t cx = cBattleGrid::CellOf(out[0]), cy = cBattleGrid::CellOf(out[1]);
    if (grid->ContainsCell(cx, cy))
        out[2] += float(grid->GetCellHeight(cx, cy));
}

// The containers' tick: lobbies passing their soldiers on, the melee rounds
// across the links, the release countdowns; the containers' timings and
// their script commands.
#include "battle/cServerBattleContainer.h"

#include <algorithm>

#include "battle/cBattleGrid.h"
#include "battle/cBattleCombatTuning.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/TuningCommands.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"

// Keeps soldiers moving and fighting between linked containers, one tick at a time. A lobby first
// empties its men into its owner's main container, then the container resolves the melee gathered
// since its last tick, and last its release countdowns fall. Attackers must be reported through
// AddMeleeAttacker before the tick, which averages their strength and strikes enemy occupants
// across the links. The timings come from this shared tuning object, which script commands can
// change.
cContainerTuning g_ContainerTuning;

namespace
{
using Component = cServerBattleCastleComponent;

// The climbing times in use: those of the program's start, whatever the
// script sets later.
const int32_t kLadderClimbMs = g_ContainerTuning.m_iLadderClimbTimeMs;
// These constants copy from g_ContainerTuning, which must stay above them in the file so that it
// is initialised first.
const int32_t kLadderSeparationMs = g_ContainerTuning.m_iLadderClimbSeparationTimeMs;

// Per cent of the 25-foot ladder's times that a ladder of the height takes.
int32_t LadderPercent(int32_t height) { return height <= 10 ? 40 : height <= 15 ? 60 : 100; }

// Gives -1 for a null container, for one without an owner and for an owner that is no castle
// component, such as a siege tower.
int32_t OwnerKind(const cServerBattleContainer* container)
{
    const cServerBattleGameObject* owner = container ? container->GetOwner() : nullptr;
    const Component* c = owner ? owner->AsCastleComponent() : nullptr;
    return c ? c->m_iComponentKind : -1;
}

// An owner that is a unit is taken to be a siege tower. Unlike OwnerKind, this needs a container
// that is not null.
bool OwnedBySiegeTower(const cServerBattleContainer* container)
{
    const cServerBattleGameObject* owner = container->GetOwner();
    return owner && owner->AsUnit();
}

// The holder of a linked container when it is an enemy of this holder.
bool HeldByEnemy(const cServerBattleContainer& other, int32_t holder)
{
    // An empty container is no enemy. If holder itself is -1, an occupied neighbour counts as one.
    const int32_t p = other.GetOccupantPlayer();
    return p != -1 && p != holder;
}
}  // namespace

// Multiplies before dividing so that times under a second are not lost, and drops the remainder:
// at 10 ticks a second 250 ms would give 2. The product must fit the integer type.
int32_t ContainerMsToTicks(int32_t ms) { return ms * cServerGame::kTicksPerSecond / 1000; }

int32_t LadderClimbTicks(int32_t ladderHeight)
{
    // The percentage is applied to the milliseconds before the change to ticks. Heights 10, 15 and
    // 16 take 40, 60 and 100 per cent, so a climb of 5000 ms would take 2000, 3000 and 5000.
    return ContainerMsToTicks(kLadderClimbMs * LadderPercent(ladderHeight) / 100);
}

int32_t LadderSeparationTicks(int32_t ladderHeight)
{
    // Uses the same percentage as the climb, so the gap between climbers shrinks in step with the
    // climbing time.
    return ContainerMsToTicks(kLadderSeparationMs * LadderPercent(ladderHeight) / 100);
}

// (Lambdas: a member of a global is no template argument for every compiler.)
const GSOperatorEntry g_ContainerFunctions[] = {
    {"SetDEFAULT_CONTAINER_GROUND_OBJECT_RELEASE_PERIOD_IN_MILLISECONDS",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_ContainerTuning.m_iGroundReleasePeriodMs); }},
    {"SetDEFAULT_CONTAINER_LINK_OBJECT_RELEASE_PERIOD_IN_MILLISECONDS",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_ContainerTuning.m_iLinkReleasePeriodMs); }},
    {"SetLadderClimbTimeInMilliseconds",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_ContainerTuning.m_iLadderClimbTimeMs); }},
    {"SetLadderClimbSeparationTimeInMilliseconds",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_ContainerTuning.m_iLadderClimbSeparationTimeMs); }},
    {nullptr, nullptr},
};

// The periods are fixed at construction, so a later script change reaches only containers made
// after it. The countdowns are set from the periods, which must therefore be declared before them
// in the class.
cServerBattleContainer::cServerBattleContainer(cServerBattleGameObject* owner, bool lobby)
    : m_iGroundReleasePeriod(ContainerMsToTicks(g_ContainerTuning.m_iGroundReleasePeriodMs)),
      m_iGroundReleaseCountdown(m_iGroundReleasePeriod),
      m_iLinkReleasePeriod(ContainerMsToTicks(g_ContainerTuning.m_iLinkReleasePeriodMs)),
      m_iLinkReleaseCountdown(m_iLinkReleasePeriod),
      m_pOwner(owner),
      m_bLobby(lobby)
{
}

void cServerBattleContainer::DropOccupant(cServerBattleUnit* unit)
{
    // A null unit, or one that is in no container, is left as it is.
    if (cServerBattleContainer* container = unit ? unit->m_pContainerLink : nullptr)
    {
        container->RemoveOccupant(unit);
        // Clearing the link after the removal makes a second call for the same unit harmless.
        unit->m_pContainerLink = nullptr;
    }
}

void cServerBattleContainer::RaiseGridRevision() const
{
    if (cBattleGrid* grid = Grid())
        grid->RaiseRevision();
}

cServerBattleContainer* cServerBattleContainer::GetMainContainer() const
{
    // Asks the owner, so a lobby gets its owner's container; the result can be this container
    // itself, which TickLobby checks for.
    return m_pOwner ? m_pOwner->GetContainer() : nullptr;
}

cServerBattleContainer* cServerBattleContainer::FindRaisedLadderContainer() const
{
    // The first raised ladder in link order wins. The kind must be tested before the cast, as the
    // cast itself checks nothing.
    for (const sLink& l : m_Links)
        if (OwnerKind(l.other) == Component::kLadder &&
            static_cast<const cServerBattleCastleComponentLadder*>(l.other->GetOwner())->m_bRaised)
            return l.other;
    return nullptr;
}

void cServerBattleContainer::GetDoorOuterPoint(int32_t door, float outer[2]) const
{
    // GetDoorPoints fills both points, so the unwanted one goes into a local array.
    float inner[2];
    GetDoorPoints(door, outer, inner);
}

void cServerBattleContainer::GetDoorInnerPoint(int32_t door, float inner[2]) const
{
    float outer[2];
    GetDoorPoints(door, outer, inner);
}

// ---------------------------------------------------------------------------
// the tick

void cServerBattleContainer::Tick()
{
    // The lobby passes its men on before the melee, so they are no longer among its occupants when
    // blows are worked out.
    if (m_bLobby)
        TickLobby();
    TickMelee();
    // The countdowns are not stopped at zero here and can go negative.
    --m_iGroundReleaseCountdown;
    --m_iLinkReleaseCountdown;
}

void cServerBattleContainer::TickLobby()
{
    cServerBattleContainer* main = GetMainContainer();
    // Moving men from a container into itself would never empty it, so the loop below must not
    // start when main is this one.
    if (!m_pFirstOccupant || !main || main == this)
        return;
    // An enemy in the tower keeps the newcomers waiting in its lobby.
    const int32_t holder = main->GetOccupantPlayer();
    if (holder != -1 && holder != GetOccupantPlayer())
        return;
    // The head of the list is read afresh each time round; the loop ends because RemoveOccupant
    // takes that unit off.
    while (cServerBattleUnit* unit = m_pFirstOccupant)
    {
        // The unit leaves this list before it joins the other, since it has a single
        // m_pNextOccupant to chain it.
        RemoveOccupant(unit);
        main->AddOccupant(unit);
        // DropOccupant finds a unit's container through this link, so it must name the new one.
        unit->m_pContainerLink = main;
    }
}

// Reports one attacker for the next TickMelee, which uses up the count and the summed strength.
void cServerBattleContainer::AddMeleeAttacker(cServerBattleUnit* unit)
{
    cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    if (!data)
        return;
    // Contact is marked before the limit is tested, so units beyond the limit are still in melee
    // although they add nothing to the strike.
    data->SetMeleeContact(true);
    if (m_iPendingAttackers >= kMaxPendingAttackers)
        return;
    ++m_iPendingAttackers;
    // The test of the interval prevents a division by zero. A unit that fails it has already been
    // counted, so it lowers the average strength.
    if (const cUnitType* type = unit->GetUnitType(); type && type->m_Stats.m_iMeleeInterval != 0)
    {
        const cUnitStats& s = type->m_Stats;
        // Attack 6, interval 3 and base damage 2 give 6 / 3 * 2 * 10 = 40.
        const cFixed strength = s.m_MeleeAttack.OverInt(s.m_iMeleeInterval)
                                    .MulInt(g_BattleCombatTuning.m_iBaseDamage)
                                    .MulInt(10);
        m_fPendingStrength += strength.ToFloat();
    }
}

// A null enemy clears the targets of the occupants that can fight.
void cServerBattleContainer::TargetOccupants(cServerBattleUnit* enemy)
{
    for (cServerBattleUnit* u = m_pFirstOccupant; u; u = u->m_pNextOccupant)
        if (cServerBattleUnitData* data = u->GetUnitData(); data && data->CanFight())
            data->m_pAttackTarget = enemy;
}

void cServerBattleContainer::TickMelee()
{
    // Without attackers the whole round stands still, cooldown included.
    if (m_iPendingAttackers <= 0)
        return;
    const int32_t holder = GetOccupantPlayer();
    // The cooldown is also the state: -1 is no round, above 0 is waiting, and 0 strikes on this
    // tick. With a cooldown of 3 and attackers on every tick, tick 1 starts the round, ticks 2 to
    // 4 count down and tick 5 strikes.
    if (m_iStrikeCooldown == -1)
    {
        // A round starts at the first enemy across a link.
        cServerBattleUnit* enemy = nullptr;
        // If no link leads to an enemy, the state stays at -1 and the null target clears the
        // occupants' old ones.
        for (const sLink& l : m_Links)
            if (HeldByEnemy(*l.other, holder))
            {
                m_iStrikeCooldown = kStrikeCooldown;
                enemy = l.other->GetFirstOccupant();
                break;
            }
        TargetOccupants(enemy);
    }
    else if (m_iStrikeCooldown > 0)
    {
        --m_iStrikeCooldown;
        for (const sLink& l : m_Links)
            if (HeldByEnemy(*l.other, holder))
            {
                // The target is renewed while waiting, as the enemy's first occupant may have
                // changed since the last tick.
                TargetOccupants(l.other->GetFirstOccupant());
                break;
            }
    }
    else
    {
        // The strike: the attackers go round the enemy links, at most the
        // frontage of them per link.
        m_iStrikeCooldown = -1;
        // The early return guarantees at least one attacker, so this cannot divide by zero. Three
        // attackers with a sum of 60 strike with 20 each.
        const float strength = m_fPendingStrength / float(m_iPendingAttackers);
        int32_t attackers = m_iPendingAttackers;
        // (A link may go while the blows fall: walk a copy.)
        const std::vector<sLink> links = m_Links;
        for (const sLink& l : links)
        {
            if (attackers <= 0)
                break;
            if (!HeldByEnemy(*l.other, holder))
                continue;
            TargetOccupants(l.other->GetFirstOccupant());
            StrikeLinked(l.other, strength, attackers);
            // Set only once an enemy link was struck, so the next round goes straight to waiting;
            // otherwise -1 stands and a new round must first find an enemy.
            m_iStrikeCooldown = kStrikeCooldown;
            // Reached only after a strike on an enemy container, so an empty one here has just
            // lost its last occupant.
            if (gScenarioType == eScenarioType_Battle && !l.other->GetFirstOccupant())
                if (cPlayer* p = GetPlayerList().GetPlayer(holder))
                    p->AddBattleStat(6, 1);
        }
    }
    // Cleared after waiting ticks too: only attackers reported for the striking tick add to the
    // blows.
    m_iPendingAttackers = 0;
    m_fPendingStrength = 0.0f;
}

// Adjusts the strength for the two owners, then deals blows one by one. It lowers the caller's
// attackers by the share used here and returns the number of blows dealt.
int32_t cServerBattleContainer::StrikeLinked(cServerBattleContainer* target, float strength, int32_t& attackers)
{
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    const int32_t from = OwnerKind(this), to = OwnerKind(target);
    float s = strength;
    // Men on a ladder are weakened whatever they strike, and no other factor is applied to them.
    if (from == Component::kLadder)
        s /= t.m_fMeleeDefensiveWallVsLadder;
    else if (from != -1)
    {
        if (to == Component::kLadder)
            s *= t.m_fMeleeOffensiveWallVsLadder;
        else if (from == Component::kWall && to != -1 && to != Component::kWall)
            s *= t.m_fMeleeOffensiveWallVsTowerOrGatehouse;
        else if (to == Component::kWall)
            s /= t.m_fMeleeDefensiveWallVsTowerOrGatehouse;
        else if (OwnedBySiegeTower(target))
            s *= t.m_fMeleeOffensiveWallVsSiegeTower;
    }
    else if (OwnedBySiegeTower(this))
        s /= t.m_fMeleeDefensiveWallVsSiegeTower;

    // With 7 attackers and a frontage of 3, successive enemy links face 3, 3 and 1.
    const int32_t n = std::min(attackers, m_iMeleeFrontage);
    const cFixed blow = cFixed::FromFloat(s);
    cServerBattleUnit* victim = target->GetFirstOccupant();
    int32_t struck = 0;
    for (; struck < n && victim; ++struck)
    {
        // The next victim first: a fallen one leaves the list. The blows go
        // round to the first occupant again when the list ends.
        cServerBattleUnit* next = victim->m_pNextOccupant;
        if (cServerBattleGameObjectData* data = victim->GetData())
        {
            // The blow is divided by a value drawn from each victim's own defence, so equal blows
            // can hurt occupants differently.
            data->TakeDamage(nullptr, blow.Div(cBattleCombatTuning::StrikeDefense(data->m_Defense)), 3);
        }
        // Two survivors facing five blows are struck in the order 1, 2, 1, 2, 1. Once the
        // container is empty, victim becomes null and the loop ends.
        victim = next ? next : target->GetFirstOccupant();
    }
    // The full share is spent even if the victims run out: three attackers who fell a lone
    // occupant with the first blow are all used up, while struck is 1.
    attackers -= n;
    return struck;
}

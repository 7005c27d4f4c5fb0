/*
 * Keeps the battle grid in step with the castle: StampOnGrid marks a piece's footprint while it
 * stands and rewrites the marks when it falls or a gate moves. Position, facing and hit points
 * come from the object's data, and the footprint is laid around that position along the world
 * axes. Pieces with a container also stamp its doors and pass fire along its links. A gatehouse
 * works off its sorted command queue in Tick and stamps its gate through m_pGate. Heights go to
 * the grid as differences, so repeating the same call would count a height twice.
 */
#include "battle/cServerBattleCastleComponent.h"

#include <algorithm>
#include <cmath>

#include "battle/cBattleBurnTuning.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "resource/cServerGame.h"

namespace
{

bool RegionListHas(const std::vector<cAdjacencyMap::sRegionEntry>& list, int32_t region)
{
    for (const cAdjacencyMap::sRegionEntry& e : list)
        if (e.region == region)
            return true;
    return false;
}
}  // namespace

// ---------------------------------------------------------------------------
// the plain component

cServerBattleCastleComponent::cServerBattleCastleComponent(int32_t objectID, int32_t kind) : m_iComponentKind(kind)
{
    m_iObjectID = objectID;
}

cServerBattleCastleComponent::~cServerBattleCastleComponent() = default;

bool cServerBattleCastleComponent::IsAlive() const { return m_pData && m_pData->m_HitPoints > cFixed(); }

cFixed cServerBattleCastleComponent::GetFacing() const { return m_pData ? m_pData->GetFacing() : cFixed(); }

cBattleGrid* cServerBattleCastleComponent::GetGrid() const { return m_pBattle ? m_pBattle->GetBattleGrid() : nullptr; }

cVector2f cServerBattleCastleComponent::GetPosition() const
{
    if (m_pData)
        return cVector2f(m_pData->m_Position[0], m_pData->m_Position[1]);
    return cVector2f(m_Position[0], m_Position[1]);
}

cVector2f cServerBattleCastleComponent::ToWorld(float x, float y) const
{
    cVector2f v(x, y);
    v.Rotate(GetFacing());
    const cVector2f p = GetPosition();
    return cVector2f(p.x + v.x, p.y + v.y);
}

bool cServerBattleCastleComponent::FacesAlongY() const
{
    // The mask makes facings that differ by multiples of 65536 raw units, negative ones included,
    // compare alike. The test is exact: one raw unit off already gives false.
    const int32_t f = GetFacing().raw & 0xFFFF;
    return f == 0 || f == kFixedHalfTurn.raw;
}

cBattleGrid::sWorldRect cServerBattleCastleComponent::RectAround(float cx, float cy, float w, float d)
{
    return {cx - w / 2.0f, cy - d / 2.0f, cx + w / 2.0f, cy + d / 2.0f};
}

cBattleGrid::sWorldRect cServerBattleCastleComponent::GetFootprintRect() const
{
    const cVector2f p = GetPosition();
    return RectAround(p.x, p.y, m_fWidth, m_fDepth);
}

bool cServerBattleCastleComponent::OverlapsRect(const cBattleGrid::sWorldRect& r) const
{
    const cBattleGrid::sWorldRect f = GetFootprintRect();
    return f.minX <= r.maxX && r.minX <= f.maxX && f.minY <= r.maxY && r.minY <= f.maxY;
}

bool cServerBattleCastleComponent::IsWithinRange(float radius, const float point[3]) const
{
    const cBattleGrid::sWorldRect f = GetFootprintRect();
    // Each axis is tested alone, so the reach has square corners, and point[2] is ignored. A
    // footprint from 0 to 12 with radius 5 takes in x = 16.9 but not 17.
    return point[0] > f.minX - radius && point[0] < f.maxX + radius && point[1] > f.minY - radius &&
           point[1] < f.maxY + radius;
}

cBattleGrid::sWorldRect cServerBattleCastleComponent::GetInteriorRect() const
{
    cBattleGrid::sWorldRect r = GetFootprintRect();
    const float dx = m_fWidth, dy = m_fDepth;
    // Two sides of 12, for example, give 8 - 12 = -4: minX moves up by 4 and maxX down by 4, which
    // leaves 4 by 4 around the centre.
    if (dx == dy || dx == 24.0f || dy == 24.0f)
    {
        // A small square (or one side of 24): a rectangle of 16 - side around
        // the centre.
        r.minX -= 8.0f - dx;
        r.maxX += 8.0f - dx;
        r.minY -= 8.0f - dy;
        r.maxY += 8.0f - dy;
    }
    else
    {
        r.minX += 2.0f;
        r.maxX -= 2.0f;
        r.minY += 2.0f;
        r.maxY -= 2.0f;
    }
    return r;
}

float cServerBattleCastleComponent::GetHalfLengthAlongFacing() const
{
    // Width and depth lie along the world axes, so turning the size back by the facing gives the
    // extent along the local x axis. A 12 by 6 footprint at a quarter turn gives 6, halved to 3;
    // the turn can make x negative, hence fabs.
    cVector2f size(m_fWidth, m_fDepth);
    size.Rotate(-GetFacing());
    return std::fabs(size.x) / 2.0f;
}

cVector2f cServerBattleCastleComponent::GetDockingPoint() const
{
    // With width 12 and facing 0 this is the position plus (6 + 9, 9) = (15, 9): 9 units beyond
    // the edge and 9 along the local y axis.
    return ToWorld(GetHalfLengthAlongFacing() + 9.0f, 9.0f);
}

void cServerBattleCastleComponent::StampOnGrid(bool on)
{
    cBattleGrid* grid = GetGrid();
    if (!m_bStamps || !grid)
        return;
    const cBattleGrid::sWorldRect rect = GetFootprintRect();
    if (on)
        grid->StampWorldRect(rect, BATTLE_CELL_BLOCKED, 0, false, m_iHeight);
    else if (IsTowerOrKeep())
        // A fallen tower or keep stays in the way, only lower.
        grid->StampWorldRect(rect, 0, 0, false, -m_iHeight);
    else
        // Rubble: slow, but passable.
        grid->StampWorldRect(rect, BATTLE_CELL_PENALTY_HIGH, BATTLE_CELL_BLOCKED | BATTLE_CELL_OPEN, false, -m_iHeight);
}

void cServerBattleCastleComponent::SpreadFire()
{
    // Only the main container's links count, not the lobby's. The usable flag is not asked, so
    // fire also passes against the direction of a one-way link.
    cServerBattleContainer* container = GetContainer();
    if (!container)
        return;
    const int32_t attack = cBattleBurnTuning::At(g_BattleBurnTuning.m_BurnSpreadRating, m_iBurnLevel);
    for (const cServerBattleContainer::sLink& link : container->GetLinks())
        if (cServerBattleGameObject* other = link.other ? link.other->GetOwner() : nullptr)
            other->ApplyBurnAttack(attack);
}

void cServerBattleCastleComponent::CollectSurroundingRegions(std::vector<cAdjacencyMap::sRegionEntry>& list) const
{
    if (!m_bSurroundingRegionsFound)
    {
        const cBattleGrid* grid = GetGrid();
        if (!grid)
            return;
        // Set only once there is a grid, so a call made too early searches again next time. From
        // here on the result is kept, even an empty one, whatever happens to the footprint.
        m_bSurroundingRegionsFound = true;
        grid->CollectRegionsAroundWorldRect(m_SurroundingRegions, GetFootprintRect());
    }
    for (const cAdjacencyMap::sRegionEntry& e : m_SurroundingRegions)
        if (!RegionListHas(list, e.region))
            list.push_back(e);
}

void cServerBattleCastleComponent::Destroy(int32_t cause)
{
    if (m_pData)
        m_pData->Die(nullptr, cause, true);
}

void cServerBattleCastleComponent::DestroyBuildingsAround(cServerBattleGameObject* killer)
{
    if (!m_pBattle)
        return;
    // The footprint grown by one tile, a little short of the next tile so
    // that a building two tiles off, touching the grown edge, stays.
    constexpr float kTile = 6.0f, kReach = kTile - 0.5f;
    // With the footprint's edge at x = 12 the grown edge is 17.5: a building from 12 to 18 is hit,
    // one that starts at 18 is not.
    cBattleGrid::sWorldRect around = GetFootprintRect();
    around.minX -= kReach;
    around.minY -= kReach;
    around.maxX += kReach;
    around.maxY += kReach;
    // A building that falls leaves the list: take the next one first.
    for (cServerBattleCastleComponent *c = m_pBattle->GetFirstCastleComponent(), *next = nullptr; c; c = next)
    {
        next = c->m_pNextComponent;
        // IsAlive also ensures that m_pData is set before the damage call uses it.
        if (c != this && c->m_bBuilding && c->IsAlive() && c->OverlapsRect(around))
            c->m_pData->TakeDamage(killer, c->m_pData->m_HitPoints, 1);
    }
}

// ---------------------------------------------------------------------------
// components with containers

cServerBattleCastleComponentWithContainer::cServerBattleCastleComponentWithContainer(int32_t objectID, int32_t kind)
    : cServerBattleCastleComponent(objectID, kind), m_pContainer(std::make_unique<cServerBattleContainer>(this))
{
    m_bHasContainer = true;
}

void cServerBattleCastleComponentWithContainer::StampOnGrid(bool on)
{
    // StampDoors does not look at m_bStamps itself, so the test has to be made here.
    if (on && m_bStamps && GetGrid())
        m_pContainer->StampDoors();
    cServerBattleCastleComponent::StampOnGrid(on);
}

cServerBattleCastleComponentWithLobby::cServerBattleCastleComponentWithLobby(int32_t objectID, int32_t kind)
    : cServerBattleCastleComponentWithContainer(objectID, kind),
      m_pLobby(std::make_unique<cServerBattleContainer>(this, true))
{
}

void cServerBattleCastleComponentWithLobby::TickContainer()
{
    cServerBattleCastleComponentWithContainer::TickContainer();
    m_pLobby->Tick();
}

// ---------------------------------------------------------------------------
// the gatehouse and its gate

cServerBattleCastleComponentGatehouse::cServerBattleCastleComponentGatehouse(int32_t objectID, int32_t owner)
    : cServerBattleCastleComponentWithLobby(objectID, kGatehouse), m_iControllingPlayer(owner)
{
    m_iPlayerId = owner;
}

cServerBattleCastleComponentGatehouse::~cServerBattleCastleComponentGatehouse()
{
    while (sGateCommand* c = m_pFirstCommand)
    {
        m_pFirstCommand = c->next;
        delete c;
    }
}

void cServerBattleCastleComponentGatehouse::QueueGateCommand(int32_t tick)
{
    auto* command = new sGateCommand;
    command->tick = tick;
    sGateCommand* at = m_pFirstCommand;
    // Stops at the first tick that is not earlier, which keeps the list sorted as Tick needs it.
    // Queuing 20 into 10, 30 stops at 30 and links in before it; if none is found, the new command
    // becomes the last. Equal ticks are all kept, the newest in front, which is harmless since
    // every command is the same toggle.
    while (at && at->tick < tick)
        at = at->next;
    command->next = at;
    command->previous = at ? at->previous : m_pLastCommand;
    (command->previous ? command->previous->next : m_pFirstCommand) = command;
    (at ? at->previous : m_pLastCommand) = command;
}

int32_t cServerBattleCastleComponentGatehouse::CountGateCommands() const
{
    int32_t n = 0;
    for (const sGateCommand* c = m_pFirstCommand; c; c = c->next)
        ++n;
    return n;
}

void cServerBattleCastleComponentGatehouse::Tick()
{
    cServerBattleCastleComponentWithLobby::Tick();
    // An empty container reports -1, so the last holder keeps control after the soldiers have
    // left.
    if (const int32_t holder = GetContainer()->GetOccupantPlayer(); holder != -1)
        m_iControllingPlayer = holder;
    const int32_t now = GetServerGame().m_iTick;
    // All due commands run in this tick, late ones included, and each is a toggle: two due
    // together leave the gate as it was. The list is sorted, so the first entry decides when to
    // stop.
    while (m_pFirstCommand && m_pFirstCommand->tick <= now)
    {
        sGateCommand* command = m_pFirstCommand;
        m_pFirstCommand = command->next;
        (m_pFirstCommand ? m_pFirstCommand->previous : m_pLastCommand) = nullptr;
        delete command;
        // A command for a fallen gate or gatehouse is dropped.
        if (m_pGate && m_pGate->IsAlive() && IsAlive())
        {
            const bool wasOpen = m_bOpen;
            m_bOpen = !m_bOpen;
            // Closing stamps the gate, opening takes it off.
            m_pGate->StampOnGrid(wasOpen);
        }
    }
}

void cServerBattleCastleComponentGatehouse::StampOnGrid(bool on)
{
    cBattleGrid* grid = GetGrid();
    if (!m_bStamps || !grid)
        return;
    // The container version of StampOnGrid is not called from here, so the doors are stamped
    // separately.
    if (on)
        GetContainer()->StampDoors();
    const cVector2f p = GetPosition();
    // The footprint is cut in thirds across the passage. At facing 0 with depth 18, each side is 6
    // deep and centred 6 off, covering -9 to -3 and 3 to 9 in y; at a quarter turn the cut runs
    // along x.
    const bool acrossDepth = FacesAlongY();
    const float w = acrossDepth ? m_fWidth : m_fWidth / 3.0f;
    const float d = acrossDepth ? m_fDepth / 3.0f : m_fDepth;
    const float ox = acrossDepth ? 0.0f : m_fWidth / 3.0f;
    const float oy = acrossDepth ? m_fDepth / 3.0f : 0.0f;
    for (const float sign : {-1.0f, 1.0f})
    {
        const cBattleGrid::sWorldRect side = RectAround(p.x + sign * ox, p.y + sign * oy, w, d);
        if (on)
            grid->StampWorldRect(side, BATTLE_CELL_BLOCKED, 0, false, m_iHeight);
        else
            grid->StampWorldRect(side, BATTLE_CELL_BLOCKED, BATTLE_CELL_OPEN, false, 0);
    }
}

void cServerBattleCastleComponentGate::StampOnGrid(bool on)
{
    cBattleGrid* grid = GetGrid();
    if (!grid)
        return;
    const cBattleGrid::sWorldRect rect = GetFootprintRect();
    if (on)
        grid->StampWorldRect(rect, BATTLE_CELL_BLOCKED, 0, false, m_iHeight);
    else
        grid->StampWorldRect(rect, 0, BATTLE_CELL_BLOCKED, false, -m_iHeight);
    if (m_iComponentKind != kDrawbridge)
        return;
    // The moat before a drawbridge: bridged while it is lowered.
    cVector2f step(6.0f, 0.0f);
    step.Rotate(GetFacing());
    cVector2f probe = GetPosition();
    // Probes lie 6, 12, 18 and 24 units ahead of the gate. One off the grid or without a terrain
    // class is skipped rather than ending the search, so a moat that begins further out is still
    // found.
    for (int32_t i = 0; i < 4; ++i)
    {
        probe.x += step.x;
        probe.y += step.y;
        const int32_t cx = cBattleGrid::CellOf(probe.x), cy = cBattleGrid::CellOf(probe.y);
        if (!grid->ContainsCell(cx, cy) || !grid->GetCell(cx, cy).HasTerrainClass())
            continue;
        // Each probe stamps a whole gate-sized rectangle, so neighbouring ones can overlap. Flags
        // stand that, but a height difference would add up, hence the 0 passed below.
        const cBattleGrid::sWorldRect moat = RectAround(probe.x, probe.y, m_fWidth, m_fDepth);
        if (on)
            grid->StampWorldRect(moat, BATTLE_CELL_BLOCKED, 0, false, 0);
        else
            grid->StampWorldRect(moat, 0, BATTLE_CELL_BLOCKED, false, 0);
    }
}

// What a right click would order a company: the cursor's kind for the company,
// object or ground point under the mouse and whether the order can be carried
// out now; and the line of fire it depends on.
#include <cmath>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cVector3f.h"

using namespace CompanyUnits;

namespace
{
// The cursor kinds a right click gives.
enum : int32_t
{
    // PreviewOrder hands these out as plain integers through its kind argument, so a changed
    // number changes what its callers receive.
    CURSOR_NONE = 0,
    CURSOR_ATTACK = 2,
    CURSOR_SIEGE_ATTACK = 3,
    CURSOR_SHOOT = 4,
    CURSOR_SHOOT_ENGINE = 5,
    CURSOR_RAM = 9,
    CURSOR_BOMBARD = 10,
    CURSOR_FLAME_ARROWS = 11,
    CURSOR_ENTER = 13,
    CURSOR_BOARD_TOWER = 14,
    CURSOR_TOWER_TO_WALL = 15,
    CURSOR_CLIMB_WALL = 16,
};

// A point on the ground of the grid, raised by the height.
cVector3f RaisedPoint(const cBattleGrid& grid, float x, float y, float height)
{
    // A point outside the grid has no cell height to read and counts as lying at the base
    // elevation alone.
    const int32_t cx = cBattleGrid::CellOf(x), cy = cBattleGrid::CellOf(y);
    const float ground = float(grid.GetBaseElevation()) +
                         (grid.ContainsCell(cx, cy) ? float(grid.GetCellHeight(cx, cy)) : 0.0f);
    return cVector3f(x, y, ground + height);
}

float UnitHeight(const cServerBattleCompany& company)
{
    // A company without a unit type gets height 0, which puts its eye on the ground.
    return company.m_pUnitType ? company.m_pUnitType->m_Stats.m_fHeight : 0.0f;
}

// Where the company's lead unit looks from: its place raised by its type's
// height.
cVector3f EyePoint(const cBattleGrid& grid, const cServerBattleCompany& company, const cServerBattleUnit* lead)
{
    // The lead unit must exist here; both callers test it for null first.
    float at[2];
    UnitPosition(lead, at);
    return RaisedPoint(grid, at[0], at[1], UnitHeight(company));
}

// The centre of a cell as a game point at the height.
void CellCentre(const cBattleGrid::sCell& cell, float z, float out[3])
{
    // The half cell moves the point from the cell's corner to its middle: cell 3 gives 3.5 cell
    // sizes.
    out[0] = (float(cell.x) + 0.5f) * cBattleGrid::kCellSize;
    out[1] = (float(cell.y) + 0.5f) * cBattleGrid::kCellSize;
    out[2] = z;
}

bool IsSiegeTower(const cServerBattleGameObject* object)
{
    const cServerBattleCompany* c = CompanyOf(object);
    return c && c->GetUnitClass() == BASIC_TOWER;
}

// The container takes more men: its doors are open (a siege tower's and a
// lobby's always are) and no enemy holds it.
bool HasRoom(const cServerBattleContainer* k, int32_t player)
{
    const bool open = k->AreDoorsOpen() || k->IsLobby() || IsSiegeTower(k->GetOwner());
    // A holder of -1 means that no player is inside, so the container is open to either side.
    const int32_t holder = k->GetOccupantPlayer();
    return open && (holder == -1 || holder == player);
}

// An enemy holds the container.
bool IsClaimedByEnemy(const cServerBattleContainer* k, int32_t player)
{
    // This is not the opposite of HasRoom: an empty container with closed doors is neither claimed
    // nor has room.
    const int32_t holder = k->GetOccupantPlayer();
    return holder != -1 && holder != player;
}

// The gatehouse a ram batters for the object: a closed gatehouse with a gate
// (not a drawbridge), or the gate of one.
bool IsRamTarget(const cServerBattleGameObject* object)
{
    const cServerBattleCastleComponent* q = object ? object->AsCastleComponent() : nullptr;
    if (!q)
        return false;
    if (q->m_iComponentKind == cServerBattleCastleComponent::kGate)
    {
        // A gate is judged by the gatehouse it belongs to, so pointing at either one gives the
        // same answer.
        const auto* gate = dynamic_cast<const cServerBattleCastleComponentGate*>(q);
        return gate && RamGate(gate->m_pGatehouse);
    }
    return q->m_iComponentKind == cServerBattleCastleComponent::kGatehouse && RamGate(q);
}
}  // namespace

// Looks from the lead unit's eye to the bare ground at the point. When the grid reports a blocking
// cell, the line still counts if that cell belongs to the object the company's men stand in.
// Without a lead unit or a grid there is no line of fire.
bool cServerBattleCompany::HasLineOfFireTo(const float point[2]) const
{
    const cServerBattleUnit* lead = GetLeadUnit();
    cBattleGrid* grid = m_pBattle ? m_pBattle->GetBattleGrid() : nullptr;
    if (!lead || !grid)
        return false;
    const cVector3f to = RaisedPoint(*grid, point[0], point[1], 0.0f);
    cBattleGrid::sCell blocker{};
    if (grid->HasLineOfSight(EyePoint(*grid, *this, lead), to, &blocker))
        return true;
    // Men on a tower or a siege tower shoot over their own object.
    for (const cServerBattleUnit* u = m_pFirstUnit; u; u = NextInCompany(u))
        if (const cServerBattleContainer* k = ContainerOf(u))
        {
            // The centre takes the ground height of the target point, not that of the blocking
            // cell.
            float centre[3];
            CellCentre(blocker, to.z, centre);
            const cServerBattleGameObject* owner = ContainerObject(k);
            // The first unit found inside a container settles the answer for the whole company;
            // units after it are not looked at. A range of 0 asks whether the owner itself covers
            // the cell's centre.
            return owner && owner->IsWithinRange(0.0f, centre);
        }
    return false;
}

// Gathers the facts about target, range and line of fire first, then lets the company's class pick
// one branch. The branches are tried in order and the first that fits decides, even if it leaves
// the cursor at none. It changes nothing in the battle and answers only through kind and valid.
void cServerBattleCompany::PreviewOrder(cServerBattleCompany* company, cServerBattleGameObject* object,
                                        const float point[2], int32_t& kind, bool& valid) const
{
    // Both results are set before the first return, so the caller gets "no order, valid" when
    // nothing below applies. Branches that set only kind rely on valid being true already.
    kind = CURSOR_NONE;
    valid = true;
    if (!m_pFirstUnit || !CanTakeOrders())
        return;
    // An empty company counts as none. The code below reads the target's first unit without
    // testing it again.
    if (company && !company->GetFirstUnit())
        company = nullptr;
    if (object && !object->IsAlive())
        object = nullptr;
    // Without a company both flags are false. A company of a different player counts as an enemy;
    // alliances play no part.
    const bool friendly = company && company->GetPlayerID() == m_iPlayerID;
    const bool enemy = company && !friendly;
    // The castle's owner is not offered wall climbing, ramming, bombarding or flame arrows against
    // objects.
    const bool castleOwner = m_pBattle && m_pBattle->m_iCastleOwner == m_iPlayerID;
    const int32_t cls = m_iBasicType;

    // The facts.
    cServerBattleContainer* k = object ? object->GetContainer() : nullptr;
    const cServerBattleCastleComponent* q = object ? object->AsCastleComponent() : nullptr;
    const cServerBattleContainer* own = GetContainer();
    // -1 stands for a company that is in no container, and so not on a wall or tower.
    const int32_t ownKind = own ? ComponentKind(ContainerObject(own)) : -1;
    const bool onWallOrTower =
        ownKind == cServerBattleCastleComponent::kTower || ownKind == cServerBattleCastleComponent::kWall;
    const int32_t range = m_pUnitType ? m_pUnitType->m_Stats.m_iRange : 0;
    // The offset runs from the middle of the company's bounds to the point under the mouse, not
    // from the lead unit.
    const float cx = (m_fMinX + m_fMaxX) * 0.5f - point[0], cy = (m_fMinY + m_fMaxY) * 0.5f - point[1];
    // Comparing squares saves the root, and 64 bits keep a large range from overflowing: 50000
    // squared no longer fits in 32. The fraction of the squared distance is dropped, so with range
    // 10 a value of 100.9 still passes as 100.
    const bool inRange = range >= 1 && int64_t(range) * range >= int64_t(cx * cx + cy * cy);
    // For other classes the sight tests are skipped and both fire flags stay false, which also
    // makes hitsCompany and hitsObject false.
    const bool shoots = cls == BASIC_MISSILE || (cls >= BASIC_BALLISTA && cls <= BASIC_MANGONEL);
    const cServerBattleUnit* lead = GetLeadUnit();
    cBattleGrid* grid = m_pBattle ? m_pBattle->GetBattleGrid() : nullptr;
    bool fireAtCompany = false, fireAtObject = false;
    if (shoots && lead && grid)
    {
        const cVector3f eye = EyePoint(*grid, *this, lead);
        if (company && company->GetLeadUnit())
        {
            float at[2];
            UnitPosition(company->GetLeadUnit(), at);
            const float eyePoint[2] = {eye.x, eye.y};
            // A clear line in either direction is enough. The enemy's view is tried first, from
            // its lead unit to the ground below this company's eye, then this company's own view.
            fireAtCompany = company->HasLineOfFireTo(eyePoint) || HasLineOfFireTo(at);
        }
        if (object)
        {
            float at[2];
            ObjectPosition(object, at);
            cBattleGrid::sCell blocker{};
            const cVector3f to = RaisedPoint(*grid, at[0], at[1], 0.0f);
            fireAtObject = grid->HasLineOfSight(eye, to, &blocker);
            if (!fireAtObject)
            {
                float centre[3];
                CellCentre(blocker, to.z, centre);
                // An object can block the view of its own position, so a blocking cell that lies
                // within the object counts as a hit. Failing that, HasLineOfFireTo allows for men
                // who shoot over the object they stand in.
                fireAtObject = object->IsWithinRange(0.0f, centre) || HasLineOfFireTo(at);
            }
        }
    }
    // Range is measured to the mouse point, but the line of fire to the target's lead unit or the
    // object's position.
    const bool hitsCompany = inRange && fireAtCompany, hitsObject = inRange && fireAtObject;
    // A friendly company under the mouse: a siege tower to board.
    const auto towerToBoard = [&] {
        // Called only for a friendly company, so company is not null here. A friendly company of
        // another class leaves the cursor at none.
        if (company->GetUnitClass() != BASIC_TOWER)
            return;
        kind = CURSOR_BOARD_TOWER;
        // A tower without a container passes as valid; one with a container is refused only while
        // an enemy holds it.
        const cServerBattleContainer* inside = ObjectContainer(AsObject(company->GetFirstUnit()));
        valid = !inside || !IsClaimedByEnemy(inside, m_iPlayerID);
    };
    // Needs a container, so callers test k first. One held by the enemy is shot at, unless a
    // friendly company is also under the mouse; otherwise the order is to enter.
    const auto enterOrShoot = [&] {
        if (IsClaimedByEnemy(k, m_iPlayerID) && !friendly)
        {
            kind = CURSOR_SHOOT;
            valid = hitsObject;
        }
        else
        {
            kind = CURSOR_ENTER;
            valid = HasRoom(k, m_iPlayerID);
        }
    };
    // Melee mode switches off the shooting branches, which is why the first branch below takes
    // missile companies in that mode.
    const bool ranged = range >= 1 && !m_bMeleeMode;
    const bool flameArrows = m_pUnitType && m_pUnitType->m_Stats.m_bFlameArrows;

    if (cls == BASIC_LIGHT_INFANTRY || cls == BASIC_HEAVY_INFANTRY || (cls == BASIC_MISSILE && m_bMeleeMode))
    {
        if (k)
        {
            // Attackers not yet on a wall or tower climb, and no check for room is made. Those
            // already up there, and the castle's owner, enter instead.
            if (!castleOwner && q && q->m_iComponentKind == cServerBattleCastleComponent::kWall && !onWallOrTower)
                kind = CURSOR_CLIMB_WALL;
            else
            {
                kind = CURSOR_ENTER;
                valid = HasRoom(k, m_iPlayerID);
            }
        }
        else if (friendly)
            towerToBoard();
        else if (enemy && !ContainerOf(company->GetFirstUnit()))
            kind = CURSOR_ATTACK;
    }
    else if (ranged && cls >= 0 && cls <= BASIC_HEAVY_CAVALRY && !flameArrows)
    {
        // The container comes before the company, so pointing at men inside one gives the
        // container's order.
        if (k)
            enterOrShoot();
        else if (friendly)
            towerToBoard();
        else if (enemy)
        {
            kind = CURSOR_SHOOT;
            valid = hitsCompany;
        }
    }
    else if (ranged && cls >= 0 && cls <= BASIC_CAULDRON && flameArrows)
    {
        // Burning is tested before entering, so attackers with flame arrows shoot at a burnable
        // container instead of being sent into it. A burn defence of -1 rules the object out.
        if (object && object->m_iBurnDefense != -1 && !castleOwner)
        {
            kind = CURSOR_FLAME_ARROWS;
            valid = hitsObject;
        }
        else if (k)
            enterOrShoot();
        else if (friendly)
            towerToBoard();
        else if (enemy)
        {
            // The cursor depends on the target's class, with engines taken as those beyond the
            // cauldron; the test for a hit is the same.
            kind = company->GetUnitClass() <= BASIC_CAULDRON ? CURSOR_SHOOT : CURSOR_SHOOT_ENGINE;
            valid = hitsCompany;
        }
    }
    else if (m_pUnitType && m_pUnitType->m_Stats.m_bMounted)
    {
        // Riders need at least one enemy unit outside a container; a company wholly inside gives
        // no cursor.
        if (enemy && company->FirstUnitOutsideContainer())
            kind = CURSOR_ATTACK;
    }
    else if (cls == BASIC_TOWER)
    {
        // Only a wall with a container will do, and valid stays true without a test of range or
        // room.
        if (k && q && q->m_iComponentKind == cServerBattleCastleComponent::kWall)
            kind = CURSOR_TOWER_TO_WALL;
    }
    else if (cls == BASIC_BALLISTA)
    {
        if (enemy)
        {
            kind = CURSOR_SHOOT;
            valid = hitsCompany;
        }
    }
    else if (cls == BASIC_RAM)
    {
        if (!castleOwner && IsRamTarget(object))
            kind = CURSOR_RAM;
    }
    else if (cls >= BASIC_CATAPULT && cls <= BASIC_TREBUCHET)
    {
        // An object is preferred to the company under the mouse. For the castle's owner objects
        // are passed over, so the engine can still aim at an enemy company beside them.
        if (object && !castleOwner)
        {
            kind = CURSOR_BOMBARD;
            // A trebuchet needs no line of fire, but must still be in range.
            valid = inRange && (fireAtObject || cls == BASIC_TREBUCHET);
        }
        else if (enemy)
        {
            kind = CURSOR_SIEGE_ATTACK;
            valid = inRange && (fireAtCompany || cls == BASIC_TREBUCHET);
        }
    }
}

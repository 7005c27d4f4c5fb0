// The AIs of units: each tick a unit's AI writes where the unit wants to be,
// which way it wants to face, whom it fights and whether it runs into the
// unit's data; the battle's movement resolution moves the unit afterwards.
// The kind follows the unit's role: the leader of its company, the knight,
// ranged, cauldron and plain soldiers, and the dead. An AI keeps no state of
// its own: what it remembers lives in the unit data and the company.
#pragma once

#include <cstdint>

#include "battle/cServerBattleGameObject.h"
#include "core/cFixed.h"
#include "core/cVector2f.h"

class cServerBattleCompany;
class cServerBattleContainer;
class cServerBattleUnit;
class cServerBattleUnitData;

class cServerBattleUnitAI : public cServerBattleGameObjectAI
{
public:
    // The unit's decision of this tick (in a container ThinkInContainer).
    void Think() override;
    // The unit's company is awarded the kill.
    void OnKilledEnemy(cServerBattleGameObject* victim) override;

    // ---- what the kinds do differently (true ends the tick's think)
    // The company attacks a company (state 1).
    virtual bool AttackCompanyStep() { return false; }
    // The company fills a moat (state 7).
    virtual bool FillMoatStep() { return false; }
    // The think of a unit standing in a container: a siege tower carries it,
    // a ladder's climbers climb one behind the other, a missile company
    // shoots from it, the unit goes on along its route or joins the
    // container's melee across its links.
    virtual void ThinkInContainer();
    // The company attacks an object (state 3): rams stop at a closed gate,
    // ranged leaders stop where they can shoot; the company stops when the
    // object is gone.
    virtual bool AttackObjectStep();
    // Runs or walks this tick.
    virtual void UpdateRun();
    // A melee target was just chosen.
    virtual void OnTargetChosen() {}
    // The target is near enough to the point (scale 1: the full reach).
    virtual bool IsInReach(const cServerBattleGameObject* target, const cVector2f& point, float scale) const;
    // The half-size of the square around a point searched for targets.
    virtual float GetReach() const;
    // The ranged unit's shot at its target (true ends the think).
    virtual bool RangedStep() { return false; }
    // The unit heads for its slot point: it hurries, its front man slows.
    virtual void OnMoveToSlot(const cVector2f& point);

    // ---- goal and facing
    // Goal position and facing for this tick; the unit wants to move, through
    // open passages when passOpen.
    void SetMoveGoal(bool passOpen, const cVector2f& point, cFixed facing);
    // Turns the unit toward the angle the shorter way, by at most its type's
    // turn rate (the turning flag is set while it differs); a ram backing off
    // turns its back to it. True once the facing equals the angle.
    bool TurnTowards(cFixed angle);
    // The goal and facing of this tick: the leader's, a skirmisher's along
    // the path, or the unit's formation slot.
    void GetFormationTarget(cVector2f& goal, cFixed& facing);
    // The slot target of a soldier outside Skirmish formation.
    void GetSlotTarget(cVector2f& goal, cFixed& facing);
    // A skirmisher keeps within the path's corridor near its leader.
    void FollowSlotAlongPath(cVector2f& goal, cFixed& facing);
    // The leader's goal: a ram's gate, a rout away from the nearest threat,
    // the set-up slot, or the company's path.
    void LeaderTarget(cVector2f& goal, cFixed& facing);
    // A routing or resting company's leader: it rests when no enemy is near,
    // routs again and runs from the nearest one (away from it, on to the
    // map's edge), withdraws at the edge; true when the company surrendered
    // for want of a way out.
    bool Flee(cVector2f& goal, cFixed& facing);
    // A shooting unit stays where it stands.
    bool HoldsFiringPosition(const cVector2f& point) const;

    // ---- targets
    // The nearest enemy unit within the distance (plus its company's range)
    // of the point; null for none.
    cServerBattleUnit* FindThreat(float distance, const cVector2f& point) const;
    // -1 dead; 2 fights this unit, 1 fights nobody, 0 fights somebody else
    // (or an object that is no unit).
    int32_t TargetPriority(const cServerBattleGameObject* candidate) const;
    // -1 dead; more for fewer archers on it and for the company's own target.
    int32_t RangedTargetPriority(const cServerBattleGameObject* candidate) const;
    // The enemy in reach of the point to fight (none while the company holds).
    cServerBattleUnit* FindMeleeTarget(const cVector2f& point) const;
    // The enemy within the radius of the unit to fight.
    cServerBattleUnit* FindTargetWithin(float radius) const;
    // The enemy within the range of the point to shoot at.
    cServerBattleUnit* FindRangedTarget(const cVector2f& point, float range) const;
    // A shot from this unit can reach the object.
    bool HasLineOfFireToObject(const cServerBattleGameObject* object) const;

    // ---- containers and siege towers
    // Goes for the door of the container on the unit's route: the goal
    // becomes the door's outer point (the facing toward it, passOpen when the
    // unit may cross open cells to it); true once the unit has entered.
    bool ApproachLink(cServerBattleContainer* container, int32_t door, cVector2f& goal, cFixed& facing,
                      bool& passOpen);
    // A siege tower that has arrived docks at its wall (true while it turns
    // and once it docked).
    bool DockSiegeTower();
    // Link the tower's container to the target's (and open it) or unlink it.
    void ClaimTowerTarget(cServerBattleContainer* target);
    void ReleaseTower();
    // Walks within the unit's container toward the link's component; true
    // when there is nothing to do.
    bool MoveAlongContainer(cServerBattleContainer* link);
    // The container waypoint ahead of a unit on the ground: its own path's
    // current waypoint when that is one, else the first container waypoint of
    // the stretch the company's path is passing. False when there is none.
    bool FindLinkAhead(cServerBattleContainer*& container, int32_t& door) const;
    // Where a unit standing in a container goes on to: the next container of
    // its route (its own path, else the company's, whose progress passes the
    // container; the one it stands in when it leaves from there or stays),
    // with the door it leaves by (-1 for none). Null when the container is
    // not on the route.
    cServerBattleContainer* FindNextRouteContainer(int32_t& door);
    // A missile company in a container shoots at the company it attacks
    // while that company's lead unit is within range: it stops there and
    // faces it. True while the unit shoots.
    bool ShootFromContainer();
    // The garrison leaves a component that is falling (below a quarter of its
    // hit points, or burning) while it is under attack, into a linked
    // container that stands. True when the company was ordered out.
    bool AbandonFallingContainer();

    cServerBattleUnit* GetUnit() const;
    cServerBattleUnitData* GetUnitData() const;
    cServerBattleCompany* GetCompany() const;

    // ---- blows
    // The blow exchange of units in melee contact: keeps, changes or finds
    // the melee target and strikes it (true ends the think).
    bool MeleeEngage(const cVector2f& goal);
    // The unit's blow at its melee target: it turns to it, waits for its
    // first blow, then strikes every melee interval.
    void MeleeStrike();
    // The attacker's terms on its attack value against the target, and the
    // defender's (this unit's) on its defense against the attacker.
    void MeleeOffense(cFixed& attack, const cServerBattleGameObject* target) const;
    void MeleeDefense(cFixed& defense, const cServerBattleGameObject* attacker) const;
    // The ram's blow at its company's object; then it backs off or, the gate
    // down, its company stops.
    void RamStrike();
    // The object stands within the squared distance of the point.
    static bool IsObjectInRange(const cVector2f& point, const cServerBattleGameObject* object, float squaredDistance);
    // ---- missiles and siege shots
    // A man's shot: keeps, changes or finds its ranged target, turns to it
    // and shoots when reloaded (true ends the think).
    bool RangedAttack();
    // The shooter's terms on its ranged attack against its target, and the
    // target's on its defense against this shooter.
    void RangedOffense(cFixed& attack) const;
    void RangedDefense(cFixed& defense) const;
    // An engine's shot: stones of catapults, mangonels and trebuchets, bolts
    // of ballistae (true ends the think).
    bool SiegeFire();
    // A stone missed by n: it lands 6n feet off the target and kills whoever
    // stands within 6 feet; castle pieces there take its blow.
    void ScatterShot(float n);
    // A bolt at the spread u: it flies along the ballista's facing turned by
    // u - 1 (u + 1) degrees through the companies it crosses.
    void BallistaBolt(int32_t u);

    // Where the object stands (its data's position, else its shown point)
    // and the squared distance of two points.
    static cVector2f PositionOf(const cServerBattleGameObject* object)
    {
        const cServerBattleGameObjectData* d = object ? object->GetData() : nullptr;
        return d ? d->GetPosition()
                 : cVector2f(object ? object->m_Position[0] : 0.0f, object ? object->m_Position[1] : 0.0f);
    }
    // A ram's goal at its gate: the gate's position, facing against the
    // gate's facing.
    static void GateGoal(const cServerBattleGameObject* gate, cVector2f& goal, cFixed& facing);
    static float DistanceSquared(const cVector2f& a, const cVector2f& b)
    {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    }

protected:
    // The leader's and the knight's test: within the wander distance of the
    // point, or twice that when the target is within 15 feet of the unit.
    bool IsInWanderReach(const cServerBattleGameObject* target, const cVector2f& point, float scale,
                         float wanderSquared) const;
    // The leader's and the knight's run: with the charge armed or in a rout,
    // they run; else without a target or in the cool-down they walk.
    void UpdateChargeRun(bool leader);
    void RunToTarget(bool leader);
    // Starts running; the leader's company remembers where the charge starts.
    void StartRun(bool leader);
    // The ranged AIs' step: the man's or the engine's shot.
    bool ShootStep();
};

// The unit that leads its company: it follows the company's path, routs and
// charges.
class cServerBattleLeaderUnitAI : public cServerBattleUnitAI
{
public:
    void UpdateRun() override;
    void OnTargetChosen() override;
    bool IsInReach(const cServerBattleGameObject* target, const cVector2f& point, float scale) const override;
    float GetReach() const override;
    void OnMoveToSlot(const cVector2f&) override {}
};

// The leader of a ranged company: it stops where it can shoot.
class cServerBattleRangedLeaderUnitAI : public cServerBattleLeaderUnitAI
{
public:
    bool AttackCompanyStep() override;
    bool RangedStep() override;
};

// The leader of a company of cauldrons.
class cServerBattleCauldronLeaderUnitAI : public cServerBattleLeaderUnitAI
{
};

// A soldier of a ranged unit type.
class cServerBattleRangedUnitAI : public cServerBattleUnitAI
{
public:
    bool RangedStep() override;
};

// A cauldron of boiling oil: it pours when enemies stand below it.
class cServerBattleCauldronUnitAI : public cServerBattleUnitAI
{
public:
    void Think() override;
};

// The knight of a company.
class cServerBattleKnightUnitAI : public cServerBattleUnitAI
{
public:
    void UpdateRun() override;
    void OnTargetChosen() override;
    bool IsInReach(const cServerBattleGameObject* target, const cVector2f& point, float scale) const override;
    float GetReach() const override;
    void OnMoveToSlot(const cVector2f&) override {}
};

// A dead unit decides nothing.
class cServerBattleDeadUnitAI : public cServerBattleUnitAI
{
public:
    void Think() override {}
};

// The AI a new unit of the company gets: the knight's, the leader's (of its
// kind) when it leads, a ranged or cauldron soldier's, else the plain one.
cServerBattleUnitAI* MakeUnitAI(const cServerBattleUnit* unit, bool leader);

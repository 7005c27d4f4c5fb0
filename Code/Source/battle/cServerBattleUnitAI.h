// The AI of a unit: each tick it writes where the unit wants to be and which
// way it wants to face into the unit's data; the battle's movement resolution
// moves the unit afterwards. This base keeps the unit on its goal (the other
// kinds of unit AI come with the companies' orders); it turns the unit.
#pragma once

#include "battle/cServerBattleGameObject.h"
#include "core/cFixed.h"
#include "core/cVector2f.h"

class cServerBattleUnit;

class cServerBattleUnitAI : public cServerBattleGameObjectAI
{
public:
    // Holds the goal it has.
    void Think() override;
    // Goal position and facing for this tick; the unit wants to move, through
    // open passages when passOpen.
    void SetMoveGoal(bool passOpen, const cVector2f& point, cFixed facing);
    // Turns the unit toward the angle the shorter way, by at most its type's
    // turn rate (the turning flag is set while it differs); a ram backing off
    // turns its back to it. True once the facing equals the angle.
    bool TurnTowards(cFixed angle);
    cServerBattleUnit* GetUnit() const;

    // ---- containers
    // The think of a unit standing in a container: a siege tower carries it,
    // a ladder's climbers climb one behind the other, and the unit joins the
    // container's melee across its links.
    void ThinkInContainer();
};

// ---- the dead unit: it decides nothing any more.
class cServerBattleDeadUnitAI : public cServerBattleUnitAI
{
public:
    void Think() override {}
};

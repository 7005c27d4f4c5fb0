// The data half of an object of a battle on the server: where it stands, its
// hit points and its defense. Only the values a unit's type gives it when it
// is made are here so far; damage, death and the unit's own state come with
// the battle objects.
#pragma once

#include "core/cFixed.h"

class cServerBattleGameObjectData
{
public:
    virtual ~cServerBattleGameObjectData() = default;

    float m_Position[2] = {0.0f, 0.0f};
    cFixed m_HitPoints;     // above 0 while the object stands
    cFixed m_MaxHitPoints;  // the highest value ever given
    cFixed m_Defense;
};

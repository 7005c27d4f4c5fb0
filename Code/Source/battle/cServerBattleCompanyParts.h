// The formation and the path a company of a tactical battle is created with.
// The formation (its kinds, slots and layouts) has its own header; the path
// (cCompanyPath.h) knows its destination (a point or an object) and its
// waypoints.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/cCompanyPath.h"
#include "battle/cServerBattleFormation.h"

class cServerBattleGameObject;
class cServerBattleUnit;


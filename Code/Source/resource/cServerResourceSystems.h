// The per-tick systems of the resource level that the resource-level update
// runs after the armies: the ship list, the ransom negotiations, the
// cultivation of parcel land and the mercenaries. Each is reached through one
// process-wide pointer, null until its subsystem creates it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resource/cCultivationSystem.h"
#include "resource/cServerShipList.h"
// The ransom negotiations over captured knights.
#include "resource/cServerResourceRansomSystem.h"
// The mercenaries, agents and retainers offered and hired at towns and cities.
#include "resource/cMercenarySystem.h"

extern cServerResourceRansomSystem* g_pServerResourceRansomSystem;
extern cMercenarySystem* g_pMercenarySystem;

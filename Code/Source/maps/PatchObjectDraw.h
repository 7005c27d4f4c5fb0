// The client objects standing on the ground patches in view: the battle map
// draws its castle pieces, buildings and own objects through the patches'
// lists rather than through its object lists.
#pragma once

#include <cstdint>

class cTerrainPatchGrid;

// Draws the client objects listed on the patches the grid found visible in
// its last draw, each object once however many of those patches list it;
// answers how many were drawn.
int32_t DrawVisiblePatchObjects(const cTerrainPatchGrid& grid);

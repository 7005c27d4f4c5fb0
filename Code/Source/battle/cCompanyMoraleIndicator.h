// The morale indicator of the battle interface: six frames, chosen by bands
// of a company's morale.
#pragma once

#include <cstdint>

#include "core/cFixed.h"

// The frame for a morale percentage (16.16 fixed point): up to 50 frame 1,
// up to 60 frame 0, 70 frame 2, 80 frame 5, 90 frame 3, above that frame 4.
int32_t PercentToIndicatorFrame(cFixed percent);

// The frame for a morale value: in the first variant up to 30 frame 1, 50
// frame 2, 75 frame 5, 99 frame 3; in the second and third up to 25 frame 1,
// 50 frame 2, 70 frame 5, 99 frame 3; above that frame 4.
int32_t MoraleToIndicatorFrame(float morale, int32_t variant = 1);

// Script functions for three-component vectors, and getnextfilename.
#pragma once

#include "core/GSObject.h"

// vec_add, vec_sub, vec_dot, vec_cross, vec_normalize, vec_rot_x, vec_rot_y,
// vec_rot_z, vec_rot and getnextfilename (null-terminated).
extern const GSOperatorEntry g_VectorFunctions[];

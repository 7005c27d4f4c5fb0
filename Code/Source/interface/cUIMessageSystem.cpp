#include "interface/cUIMessageSystem.h"

cUIMessageSystem& cUIMessageSystem::Get()
{
    static cUIMessageSystem s_System;
    return s_System;
}

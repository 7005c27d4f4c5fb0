#pragma once

#include "ai/cServerResourceAI.h"

// A resource-level combat's AI (nothing yet but the tick).
class cServerResourceCombatAI : public cServerResourceAI
{
public:
    using cServerResourceAI::cServerResourceAI;
};

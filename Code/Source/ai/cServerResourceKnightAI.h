#pragma once

#include "ai/cServerResourceAI.h"

// A knight's AI (nothing yet but the tick).
class cServerResourceKnightAI : public cServerResourceAI
{
public:
    using cServerResourceAI::cServerResourceAI;
};

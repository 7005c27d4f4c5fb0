#pragma once

#include "ai/cServerResourceAI.h"

// A ship's AI: its paths over water (nothing yet but the tick).
class cServerResourceShipAI : public cServerResourceAI
{
public:
    using cServerResourceAI::cServerResourceAI;
};

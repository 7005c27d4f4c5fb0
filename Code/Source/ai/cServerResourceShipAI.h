#pragma once

#include "ai/cServerResourceAI.h"

struct cPathResult;

// A ship's AI: its paths over water (nothing yet but the tick).
class cServerResourceShipAI : public cServerResourceAI
{
public:
    using cServerResourceAI::cServerResourceAI;
    // A route the path finder found for this ship (see the army's).
    virtual void ProcessPath(const cPathResult& /*result*/) {}
};

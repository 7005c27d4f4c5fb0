#pragma once

#include "ai/cServerResourceAI.h"

// An army's AI: its orders, paths and engagements. Only the tick and the
// resumption of its paths on a multiplayer client are here so far.
class cServerResourceArmyAI : public cServerResourceAI
{
public:
    using cServerResourceAI::cServerResourceAI;
    // A multiplayer client's army goes on along its paths (none are kept yet).
    virtual void ResumePath() {}
};

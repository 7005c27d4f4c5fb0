#pragma once

#include "ai/cServerResourceAI.h"

struct cPathResult;

// An army's AI: its orders, paths and engagements. Only the tick and the
// resumption of its paths on a multiplayer client are here so far.
class cServerResourceArmyAI : public cServerResourceAI
{
public:
    using cServerResourceAI::cServerResourceAI;
    // A multiplayer client's army goes on along its paths (none are kept yet).
    virtual void ResumePath() {}
    // A route the path finder found for this army (handed over on the main
    // thread at the start of a resource-level update; no moves: none found).
    virtual void ProcessPath(const cPathResult& /*result*/) {}
};

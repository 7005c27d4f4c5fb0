// The vassal system: the table of all vassals and their pools. Only the
// per-tick pass over the homeless vassals is here so far, and it has no
// vassals to pass over yet.
#pragma once

class cVassalSystem
{
public:
    virtual ~cVassalSystem() = default;
    // The per-tick pass over the homeless vassals.
    virtual void DisbandedHomelessArmy() {}
};

// The game's vassal system; null until the houses create it.
extern cVassalSystem* g_pVassalSystem;

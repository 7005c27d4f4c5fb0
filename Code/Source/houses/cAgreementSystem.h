// The agreements between houses. Only the per-tick expiry is here so far,
// and there are no agreements to expire yet.
#pragma once

class cAgreementSystem
{
public:
    virtual ~cAgreementSystem() = default;
    // Ends the agreements whose time ran out.
    virtual void ExpireAgreements() {}
};

// The game's agreement system; null until the houses create it.
extern cAgreementSystem* g_pAgreementSystem;

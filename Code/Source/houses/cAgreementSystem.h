// The agreements between houses. Only the per-tick expiry and the creation
// the relation table asks for are here so far, and there are no agreements
// to expire or create yet.
#pragma once

#include <cstdint>

// One diplomatic act between two houses: its type and the two player IDs.
class cAgreement
{
public:
    int32_t m_iType = -1;
    int32_t m_iFromPlayer = -1;
    int32_t m_iToPlayer = -1;
};

class cAgreementSystem
{
public:
    virtual ~cAgreementSystem() = default;
    // Ends the agreements whose time ran out.
    virtual void ExpireAgreements() {}
    // A new agreement of the type from one house to another, with its
    // duration and three values; null when none is made.
    virtual cAgreement* ServerCreateAgreement(int32_t /*type*/, int32_t /*from*/, int32_t /*to*/, float /*duration*/,
                                              int32_t, int32_t, int32_t)
    {
        return nullptr;
    }
};

// The game's agreement system; null until the houses create it.
extern cAgreementSystem* g_pAgreementSystem;

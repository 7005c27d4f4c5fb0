// The agreements between houses. Only the per-tick expiry and the creation
// the relation table asks for (neither acts yet), and the list of pending
// agreements that the political screen's offer list reads, are here so far.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One diplomatic act between two houses: its type and the two player IDs.
class cAgreement
{
public:
    int32_t m_iID = -1;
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
    // Appends a pending agreement (owned from then on).
    void AddAgreement(std::unique_ptr<cAgreement> pAgreement) { m_Agreements.push_back(std::move(pAgreement)); }

    // The pending agreements, in order of addition.
    std::vector<std::unique_ptr<cAgreement>> m_Agreements;
};

// The game's agreement system; null until the houses create it.
extern cAgreementSystem* g_pAgreementSystem;

// A mercenary of the mercenary system: his hire price, the vassal record that
// leads him (whose knight, when he has one, leads the hired mercenary's army),
// the parcel that offers him and the house that hired him (-1 while for hire).
#pragma once

#include <cstdint>

class cVassal;

class cMercenary
{
public:
    virtual ~cMercenary() = default;
    // The house hires him: he leaves his parcel's list for hire for its hired
    // list and the clients are told.
    void HireBy(int32_t playerID);

    int32_t m_iID = -1;
    int32_t m_iPrice = 0;
    cVassal* m_pVassal = nullptr;
    int32_t m_iParcelID = -1;
    int32_t m_iHiredBy = -1;
};

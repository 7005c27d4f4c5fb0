// A mercenary of the mercenary system: his hire price, the vassal record that
// leads him (whose knight, when he has one, leads the hired mercenary's army),
// the parcel that offers him and the house that hired him (-1 while for hire),
// the ticks he still waits for hire and, for a hired agent at work, his agent
// record.
#pragma once

#include <cstdint>
#include <memory>

class cAgentInfo;
class cVassal;

class cMercenary
{
public:
    cMercenary();
    virtual ~cMercenary();
    cMercenary(const cMercenary&) = delete;
    cMercenary& operator=(const cMercenary&) = delete;

    // The house hires him: he leaves his parcel's list for hire for its hired
    // list and the clients are told.
    void HireBy(int32_t playerID);
    // A house gives him back: his positive hire cost is refunded, he is for
    // hire again at his parcel with the time he had left.
    void ReleaseToParcel(int32_t playerID);
    // The network client's mirror of a release: as ReleaseToParcel without the refund.
    void ReturnToParcel();
    // He waits 120..300 s at the parcel (none for -1) at a fresh hire cost.
    void MoveToParcel(int32_t parcelID);
    // One tick less to wait: true when he has run out.
    bool CountDown();
    // Off his parcel's list for hire (the clients' button is cleared) or hired list.
    void LeaveParcel();
    void RemoveFromParcel();
    int32_t GetBaseHireCost() const;
    // The base hire cost by the negotiation factor of his parcel's vassal.
    void UpdateHireCost();
    int32_t GetHireCost() const { return m_iPrice; }
    int32_t GetType() const;
    int32_t GetSubType() const;

    int32_t m_iID = -1;
    int32_t m_iPrice = 0;
    cVassal* m_pVassal = nullptr;
    int32_t m_iParcelID = -1;
    int32_t m_iHiredBy = -1;
    int32_t m_iTimeLeft = 0;
    // His vassal's ID (read by a load before the vassals are relinked).
    int32_t m_iVassalID = -1;
    std::unique_ptr<cAgentInfo> m_pAgent;
};

// The mercenary's hire cost at a parcel: c rounded down, where c is his base
// cost by the factor held as a 32-bit real (0 for 0 <= c < 1, -1 for -1 <= c < 0).
int32_t RoundHireCost(float c);

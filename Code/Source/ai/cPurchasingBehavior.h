// The purchasing behavior of a computer house ("Purchasing", every 3 to 4 s):
// how the house spends its treasury. Each step weighs five needs - rebuilding
// a castle into a layout the personality wants more of, hiring a mercenary
// captain or siege engineer, keeping savings, paying ransom for captured
// knights and hiring an agent or retainer - picks one of the positive needs
// with the weighted random choice and carries it out through the server's own
// operations. It waits while the manager's think countdown runs or the house's
// AI is held. Nothing of it is saved.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/cBaseBehavior.h"

class cAIPersonality;
class cAIPlayer;
class cMercenary;
class cPlayer;
class cServerResourceCastleParcel;
class cServerResourceParcel;
class cServerResourceRansomNegotiation;

class cPurchasingBehaviorImp : public cBaseBehavior
{
public:
    enum : int32_t
    {
        NEED_CASTLE = 0,
        NEED_MERCENARY = 1,
        NEED_SAVINGS = 2,
        NEED_RANSOM = 3,
        NEED_AGENT = 4,
        kNeeds = 5,
    };
    // The eleven standard layouts, and kind 11 for any other.
    static constexpr int32_t kCastleKinds = 11;
    static constexpr int32_t kOtherCastleKind = 11;
    static constexpr float kBasePeriod = 3.0f;
    // A ransom offer is looked at only after it has waited this long (seconds).
    static constexpr float kRansomWaitMin = 5.0f;
    static constexpr float kRansomWaitMax = 10.0f;

    // What each need would buy.
    struct sPurchases
    {
        cServerResourceCastleParcel* m_pCastle = nullptr;
        int32_t m_iCastleKind = -1;  // the layout to build
        cServerResourceParcel* m_pMercenaryParcel = nullptr;
        cMercenary* m_pMercenary = nullptr;
        cServerResourceRansomNegotiation* m_pRansom = nullptr;
        cMercenary* m_pAgent = nullptr;
        int32_t m_iAgentTarget = -1;
    };

    explicit cPurchasingBehaviorImp(cBaseBehaviorManager* manager);

    bool OnStart() override;
    void Update() override;

    // The five needs with their purchases; needs of 0 or less mean nothing to buy.
    void ComputeNeeds(float needs[kNeeds], sPurchases& out) const;
    float ComputeCastleNeed(sPurchases& out) const;
    // Also collects the agents and retainers for hire in the house's regions.
    float ComputeMercenaryNeed(sPurchases& out, std::vector<cMercenary*>& agents) const;
    float ComputeSavingsNeed() const;
    float ComputeRansomNeed(sPurchases& out) const;
    float ComputeAgentNeed(const std::vector<cMercenary*>& agents, sPurchases& out) const;
    void Purchase(int32_t need, const sPurchases& what);

    // The kind 0..10 of the layout a castle stands in (or is being rebuilt
    // into), 11 for any other.
    static int32_t ClassifyCastle(const cServerResourceCastleParcel& castle);
    // How well paying the offer with the treasury serves the house: the
    // strongest knights affordable against those not.
    static float ScoreRansomOffer(const cServerResourceRansomNegotiation& offer, int32_t treasury);
    // The target the hired agent or retainer would work on for the house, -1 none.
    int32_t ChooseAgentTarget(const cMercenary& agent) const;

    cPlayer* GetHouse() const { return m_pHouse; }

private:
    cAIPlayer* m_pController;
    cPlayer* m_pHouse = nullptr;
    cAIPersonality& Personality() const;
    int32_t Me() const;
    // Whether the core personality accepts the ratings after hiring the vassal's mercenary.
    bool AcceptsHire(const cMercenary& m) const;
};

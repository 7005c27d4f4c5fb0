// The political behavior of a computer house ("Politics", about every ten
// seconds): it adjusts dispositions toward houses of similar ratings, gives a
// gift after a refused peace offer, breaks alliances and declares war out of
// animosity (choosing how honourably to fight), offers peace when a war goes
// badly and alliances after a spell of peace, answers one pending agreement
// addressed to the house per step, and chooses which captured knights to
// offer for ransom. It also tells the army behavior which houses may be
// treated as enemies and weighs army tasks by disposition and relation.
//
// Every act that would change the house's ratings is first tried on a copy of
// them and taken only when the core personality accepts the result. Offers of
// peace and alliance, and their acceptance, need more than two houses in the
// game.
//
// Saved state (version 4): the house count (at most 16), the alliance
// countdowns, the state timers, the gift timers, the gift-given bytes, the
// desperate peace timer, the last alliance check and the army set.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "ai/cBaseBehavior.h"

class cAgreement;
class cAIPersonality;
class cAIPlayer;
class cByteReader;
class cByteWriter;
class cHouseRatings;
class cPlayer;
class cResourceBehaviorManager;
class cVassal;
struct GSOperatorEntry;

// The political settings of the AI tuning script (one set for all houses).
struct sPoliticalTuning
{
    int32_t m_iDeclareWarHonorDispositionThreshold = 12;
    int32_t m_iDeclareWarOutOfAnimosityDispositionThreshold = 1;
    int32_t m_iBreakAllianceHonorDispositionThreshold = 10;
    int32_t m_iBreakAllianceOutOfAnimosityDispositionThreshold = 2;
    int32_t m_iRequestRemovalDispositionHonorThreshold = 16;
    int32_t m_iBaseAcceptPeaceRating = 4;
    int32_t m_iBaseOfferPeaceRating = 5;
    int32_t m_iPeaceRatingModifierAtWarWithThirdNobleHouse = -1;
    int32_t m_iPeaceRatingModifierDispositionIncreaseDuringWar = -1;
    int32_t m_iPeaceRatingModifierOnlyHasOneRegionLeft = -1;
    int32_t m_iPeaceRatingModifierOfferingHouseMorePowerful = -1;
    int32_t m_iPeaceRatingModifierOfferingHouseLessPowerful = 1;
    int32_t m_iBaseAcceptAllianceRating = 5;
    int32_t m_iSecondsOfPeaceForAllianceCheck = 180;
    float m_fSecondsOfPeaceForAllianceCheckSpread = 30.0f;
    int32_t m_iPoliticalDispositionRatingSimilarityCheckPeriod = 180;
    int32_t m_iBaseOfferAllianceRating = 6;
    int32_t m_iAllianceRatingModifierAtWarWithThirdNobleHouse = -1;
    int32_t m_iAllianceRatingModifierTargetHouseHonorMoreThanFive = -1;
    int32_t m_iAllianceRatingModifierTargetHouseHonorLessThanThree = 1;
    int32_t m_iAllianceRatingModifierRegionContiguousWithMine = 1;
    int32_t m_iAllianceRatingModifierRegionContiguousWithEnemy = 1;
    int32_t m_iAllianceRatingModifierOfferingHouseMorePowerful = -1;
    int32_t m_iDeclareNoQuarterHonorDispositionThreshold = 7;
    int32_t m_iDeclareNeutralHonorDispositionThreshold = 14;
    int32_t m_iDeclareFightingHonorablyHonorDispositionThreshold = 21;
    float m_fArmyTaskPriorityMultiplierForScenarioWinGoal = 1.5f;
    // Ransom values by knight power level 0..3 and for a special knight (4),
    // as the script stored them; fewer than five use the built-in ones.
    std::vector<float> m_RansomingVassalStrengthValues;
    float m_fAIExecutionThreshold = 20.0f;
    float m_fAIPoliticalStateDontChangePeriod = 300.0f;
    float m_fAIPoliticalStateDontChangeVariance = 45.0f;
    float m_fAIGiveGiftOnPeaceOfferRejectionDelay = 10.0f;
    float m_fAIGiveGiftOnPeaceOfferRejectionVariance = 5.0f;
    float m_fDesperatePeaceOfferFrequency = 60.0f;
    float m_fDesperatePeaceOfferRandomness = 60.0f;

    // The ransom value of power level 0..3, or 4 for a special knight.
    float RansomValue(int32_t index) const;
};
extern sPoliticalTuning g_PoliticalTuning;
extern const GSOperatorEntry g_PoliticalBehaviorFunctions[];

class cPoliticalBehavior : public cBaseBehavior
{
public:
    explicit cPoliticalBehavior(cBaseBehaviorManager* manager) : cBaseBehavior(manager, "Politics", 1.0f) {}
    virtual void ReactToAgreement(const cAgreement& agreement, int32_t phase) = 0;
    virtual void OnRegionOccupied(int32_t house) = 0;
    virtual void OnRegionLostTo(int32_t house) = 0;
    virtual bool IsAcceptableEnemy(int32_t house) = 0;
    virtual void RequestAllianceCheck(int32_t house) = 0;
    virtual void PrepareAttackOn(int32_t house) = 0;
    virtual float GetTaskPriorityMultiplier(int32_t kind, int32_t target) = 0;
    virtual void Save(cByteWriter& out) const = 0;
    virtual bool Load(cByteReader& in) = 0;
};

class cPoliticalBehaviorImp : public cPoliticalBehavior
{
public:
    static constexpr int32_t kHouses = 16;
    static constexpr int32_t kSaveVersion = 4;
    static constexpr float kCountdownOffered = -1.0f;
    static constexpr float kCountdownRearm = -2.0f;
    static constexpr float kCountdownOccupied = -4.0f;
    static constexpr float kCountdownLost = -5.0f;
    static constexpr float kCountdownCheckNow = -6.0f;
    // Army task kinds.
    enum : int32_t
    {
        TASK_ATTACK_ARMY = 0,
        TASK_ATTACK_ESTATE = 1,
        TASK_PILLAGE_PARCEL = 2,
        TASK_RAZE_PARCEL = 3,
        TASK_DEFEND_PARCEL = 4,
        TASK_REINFORCE_BATTLE = 5,
    };

    explicit cPoliticalBehaviorImp(cResourceBehaviorManager* manager);

    void Update() override;
    void ReactToAgreement(const cAgreement& agreement, int32_t phase) override;
    void OnRegionOccupied(int32_t house) override;
    void OnRegionLostTo(int32_t house) override;
    bool IsAcceptableEnemy(int32_t house) override;
    void RequestAllianceCheck(int32_t house) override;
    void PrepareAttackOn(int32_t house) override;
    float GetTaskPriorityMultiplier(int32_t kind, int32_t target) override;
    void Save(cByteWriter& out) const override;
    bool Load(cByteReader& in) override;
    virtual float GetArmyAttackMultiplier(int32_t house);

    // The captor's judgement of captured knights of one house: for each, whether
    // it is offered for ransom.
    std::vector<bool> ChooseRansomedKnights(const std::vector<const cVassal*>& captives, int32_t captiveHouse);
    // The answer to one agreement addressed to the house: true accept.
    bool WouldAccept(const cAgreement& agreement);
    bool WouldAcceptAlliance(int32_t sender);
    bool IsPeaceAcceptable();
    int32_t PeaceModifiers(int32_t offering, int32_t receiving) const;
    int32_t AllianceModifiers(int32_t offering, int32_t target) const;

    // State, open to the tests and the saved-game record.
    int32_t m_StateTimers[kHouses] = {};
    int32_t m_GiftTimers[kHouses] = {};
    uint8_t m_GiftGiven[kHouses] = {};
    int32_t m_iDesperatePeaceTimer = 0;
    int32_t m_iLastAllianceCheck = 0;
    std::set<int32_t> m_Armies;
    float m_AllianceCountdowns[kHouses] = {};
    int32_t m_iNextSimilarityCheck = 0;

private:
    int32_t Me() const;
    cPlayer* House() const;
    cAIPersonality& Personality() const;
    // The core personality's weight of a rating copy against the ratings now.
    float Weigh(const cHouseRatings& after) const;
    void RestartStateTimer(int32_t house);
    float OwnCapacity() const;
    void DeclareWarOn(int32_t house);
    // The fighting mode toward the house before a declaration of war.
    void ChooseFightingMode(int32_t house);
    void OfferPeace(int32_t house);
    // The enemy a desperate peace is offered to; -1 none.
    int32_t ChooseDesperatePeaceTarget() const;
    void TryDesperatePeace();
    bool IsOfferPending(int32_t type, int32_t from, int32_t to) const;
    void AnswerOneAgreement();
    void UpdateAllianceCountdowns();
    void UpdateSimilarity();
    void DropGoneArmies();
    void ConsiderHouse(int32_t house);
    bool CanReachForWar(int32_t house) const;
    void RestartAllianceCountdown(int32_t house);

    cResourceBehaviorManager* m_pResourceManager;
    cAIPlayer* m_pController;
};

// Houses of the player list still in the game.
int32_t CountActiveHouses();

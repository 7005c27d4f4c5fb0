// The agreements between houses: every diplomatic act (declarations of war
// and crusade, the break of an alliance, offers of alliance and peace,
// warnings, invitations, requests for help, honourable withdrawals, trade
// items and gifts of crowns). The server's agreement system validates a
// proposal, gives it an ID, runs its consequences, keeps the agreements that
// wait for an answer, resolves and expires them and mirrors them to the
// clients, which only create and remove the mirrors the server tells them of.
// The chunk "GameAgreements" saves the pending ones.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cByteReader;
class cByteWriter;

// Agreement types.
enum : int32_t
{
    AGREEMENT_DECLARE_WAR = 0,
    AGREEMENT_DECLARE_CRUSADE = 1,
    AGREEMENT_CRUSADE_FROM_WAR = 2,
    AGREEMENT_BREAK_ALLIANCE = 3,
    AGREEMENT_OFFER_ALLIANCE = 4,
    AGREEMENT_OFFER_PEACE = 5,
    AGREEMENT_WARN = 6,
    AGREEMENT_INVITE_ATTACK = 7,
    AGREEMENT_REQUEST_HELP = 8,
    AGREEMENT_HONORABLE_WITHDRAWAL = 9,
    AGREEMENT_TRADE_BREAK_ALLIANCE = 10,
    AGREEMENT_TRADE_DECLARE_WAR = 11,
    AGREEMENT_TRADE_CEASE_AGGRESSION = 12,
    AGREEMENT_TRADE_REQUEST = 13,
    AGREEMENT_GIFT = 14,
    AGREEMENT_TYPE_COUNT = 15,
};

// Phases of an agreement, handed to every reaction.
enum : int32_t
{
    AGREEMENT_PHASE_OFFERED = 0,
    AGREEMENT_PHASE_RETRACTED = 1,
    AGREEMENT_PHASE_EXPIRED = 2,
    AGREEMENT_PHASE_ACCEPTED = 3,
    AGREEMENT_PHASE_DECLINED = 4,
};

// Types 0..3.
bool IsHostileAgreementType(int32_t type);
// Types 0..5: the acts about the relation of the pair.
bool IsRelationAgreementType(int32_t type);
// Types 0..3, 6 and 9: acts that take effect when made and are never kept.
bool IsOneShotAgreementType(int32_t type);

// 0 when the agreement may be made, else its refusal code 2..19 (see
// GetAgreementRefusalKey). A gift must be of 1 crown or more and types 7 and
// 8 need a defined region 1..100.
int32_t ValidateAgreement(int32_t type, int32_t from, int32_t to, int32_t region, int32_t value2, int32_t amount);
// The text key of a refusal code 1..19; null for another code.
const char16_t* GetAgreementRefusalKey(int32_t code);

// One diplomatic act between two houses; 40 bytes, the same in memory and in
// a saved game.
class cAgreement
{
public:
    cAgreement() = default;
    // Creation tick = the current tick; the expiry is the current tick plus
    // the duration in ticks (truncated) when the duration is above 0.0, else
    // 0 (never).
    cAgreement(int32_t type, int32_t from, int32_t to, float duration, int32_t region, int32_t value2,
               int32_t amount);

    // False when the newer agreement concerns the same pair (either way) and
    // both are relation types; otherwise whether this agreement is still valid.
    bool StillStands(const cAgreement* pNewer) const;
    // For a peace offer: 4 when an army of the to-house stands on a parcel of
    // the from-house; 0 otherwise.
    int32_t CheckAcceptance() const;
    // ValidateAgreement of the agreement's own fields.
    int32_t Validate() const;

    int32_t m_iType = -1;
    int32_t m_iFromPlayer = -1;
    int32_t m_iToPlayer = -1;
    int32_t m_iRegion = -1;
    int32_t m_iValue2 = -1;
    int32_t m_iExpiryTick = 0;
    int32_t m_iAmount = -1;
    int32_t m_iCreationTick = 0;
    int32_t m_iID = -1;
    uint8_t m_uFlag = 0;
    uint8_t m_Padding[3] = {};
};
static_assert(sizeof(cAgreement) == 40, "the saved record is 40 bytes");

// Takes the gift's crowns from the from-house (never more than its treasury)
// and gives them to the to-house.
void ExecuteGoldGift(const cAgreement& agreement);

class cAgreementSystem
{
public:
    static constexpr uint32_t kSaveVersion = 2;
    static constexpr size_t kRecordSize = sizeof(cAgreement);

    cAgreementSystem() = default;
    virtual ~cAgreementSystem() = default;
    cAgreementSystem(const cAgreementSystem&) = delete;
    cAgreementSystem& operator=(const cAgreementSystem&) = delete;

    // Validates, creates and runs an agreement; 0 on success, else the
    // refusal code (nothing is created).
    virtual int32_t ServerCreateAgreement(int32_t type, int32_t from, int32_t to, float duration, int32_t region,
                                          int32_t value2, int32_t amount);
    // The to-house's answer: 0 done, 4 a peace that cannot be accepted now
    // (it stays pending), 1 an agreement that is not pending.
    int32_t ServerResolveAgreement(cAgreement* pAgreement, bool bAccept);
    // Once per resource-level update of the server: drops what is no longer
    // valid and ends the agreements whose expiry tick has passed. What stood at
    // the last update is checked again only when the houses in the game or the
    // relations changed since, or when its validity reads the land.
    virtual void ExpireAgreements();
    // The reactions, rating event and relation change of a phase.
    void ApplyPhase(cAgreement& agreement, int32_t phase);

    // Appends the agreement to the pending list.
    void AddAgreement(std::unique_ptr<cAgreement> pAgreement);
    // Removes and frees a pending agreement, telling the clients when asked.
    void RemoveAgreement(cAgreement* pAgreement, bool bNotify);
    // Removes (told) every pending agreement that no longer stands beside the
    // newer one; with null every one that is no longer valid.
    void DropSuperseded(const cAgreement* pNewer);
    // The first pending agreement equal in the six fields; null when none.
    cAgreement* FindAgreement(int32_t type, int32_t from, int32_t to, int32_t region, int32_t value2,
                              int32_t amount) const;
    cAgreement* GetAgreement(int32_t id) const;

    // The client's mirrors of what the server told.
    void ClientCreateAgreement(int32_t id, int32_t type, int32_t from, int32_t to, float duration, int32_t region,
                               int32_t value2, int32_t amount);
    void ClientRemoveAgreement(int32_t id);

    // Frees every agreement; the next ID starts at 0 again.
    void Clear();
    // The chunk body: version 2, the next ID, the count and the records.
    void Save(cByteWriter& out) const;
    // A count below 0 or beyond the body fails and leaves the system empty.
    bool Load(cByteReader& in);

    const std::vector<std::unique_ptr<cAgreement>>& GetAgreements() const { return m_Agreements; }
    int32_t GetNextID() const { return m_iNextID; }

private:
    // DropSuperseded. With bKnownValid, an agreement that passed the last check
    // while the houses in the game and the relation table are still as they
    // were then is known to stand: only those whose validity reads the land are
    // checked again.
    void DropInvalid(const cAgreement* pNewer, bool bKnownValid);
    // Whether the validity of the agreement reads the land (armies on parcels,
    // the owner of a region, a treasury), which no change count follows.
    static bool ReadsLand(const cAgreement& agreement);
    // Its expiry tick (low 32 bits) when set, else UINT32_MAX.
    static uint32_t ExpiryBound(const cAgreement& agreement);
    // Its expiry tick is set and below the tick (low 32 bits).
    static bool IsDue(const cAgreement& agreement, uint32_t uNow);
    // The lowest ExpiryBound of the pending agreements.
    uint32_t EarliestExpiry() const;
    // Index of the pending agreement; -1 when it is not pending.
    int32_t IndexOf(const cAgreement* pAgreement) const;

    // The pending agreements are never changed in place: what a check found
    // holds until the state it read changes or the list gains an agreement.
    std::vector<std::unique_ptr<cAgreement>> m_Agreements;
    int32_t m_iNextID = 0;
    // Every pending agreement stood at the last check, made with these houses
    // in the game (bit i: house i) and this change count of the relations.
    bool m_bAllChecked = false;
    uint32_t m_uCheckedActive = 0;
    uint64_t m_uCheckedRelations = 0;
    // How many pending agreements read the land.
    int32_t m_iLandAgreements = 0;
    // No pending agreement expires before this tick (low 32 bits): lowered by
    // each agreement added, made exact again after expiries.
    uint32_t m_uEarliestExpiry = UINT32_MAX;
};

// The game's agreement system; null until the program creates it.
extern cAgreementSystem* g_pAgreementSystem;

// The ransom of captured knights. When a combat ends, every pair of houses
// whose knights were taken gets a negotiation: the knights that cannot be
// ransomed are sorted out, the captor chooses whom to offer, the captives'
// house answers whom it pays for, the money changes hands, the knights not
// offered are executed, offered but unpaid ones pass to the captor and after a
// delay the ransomed knights go home.
//
// States: 0 new (sorting out, offer), 1 waiting for the captor's choice, 2
// demand to the owner, 3 waiting for the owner's answer, 4 payment, 5
// executions, 6 unpaid knights change hands, 7 waiting to send the ransomed
// knights home, 8 finished (deleted by the next update).
//
// Chunk "GameRansomSystem": int32 count; per negotiation ID, tick counter,
// captor, owner, state, then the captured, offered and ransomed lists (each an
// int32 count and the vassal IDs); finally the next negotiation ID.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cByteReader;
class cByteWriter;
class cVassal;

// The two ransom times of the scripts, in seconds (0.0 until set).
float GetTimeAlottedForRansom();
float GetTimeBeforeSendingRansomedKnightsHome();
void SetTimeAlottedForRansom(float seconds);
void SetTimeBeforeSendingRansomedKnightsHome(float seconds);
// A line of "vassals_debug.txt" (debug flag 0x80000).
void RansomLog(const char* format, ...);

class cServerResourceRansomNegotiation
{
public:
    enum : int32_t
    {
        STATE_OFFER = 0,
        STATE_WAIT_CHOICE = 1,
        STATE_DEMAND = 2,
        STATE_WAIT_ANSWER = 3,
        STATE_PAYMENT = 4,
        STATE_EXECUTIONS = 5,
        STATE_REPARENT = 6,
        STATE_SEND_HOME = 7,
        STATE_DONE = 8,
    };
    // A list read from a file is never longer than this.
    static constexpr int32_t kMaxListCount = 4096;

    // One step: the counter advances, then the state acts.
    void Update();
    // The captor's choice (only IDs of the captured list are taken): while
    // the state is 0 or 1 the offered list and state 2 (4 for none); later
    // only state 4. False when the negotiation was past taking it.
    bool Choose(const int32_t* knights, int32_t count);
    // The owner's answer (only IDs of the offered list are taken), while the
    // state is at most 3; then state 4.
    bool Answer(const int32_t* knights, int32_t count);
    // Removes the ID from all three lists; whether it was in one.
    bool RemoveKnight(int32_t vassalID);

    void FilterKnightsBeforeOfferingToCaptor();
    void RansomKnights();
    void ExecuteKnights();
    void ReparentKnights();
    void SendKnightsHome();

    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);

    int32_t m_iID = -1;
    int32_t m_iTicks = 0;
    int32_t m_iCaptor = -1;
    int32_t m_iOwner = -1;
    int32_t m_iState = STATE_OFFER;
    std::vector<int32_t> m_Captured;
    std::vector<int32_t> m_Offered;
    std::vector<int32_t> m_Ransomed;
};

class cServerResourceRansomSystem
{
public:
    static constexpr const char* kChunkName = "GameRansomSystem";
    static constexpr int32_t kMaxLoadedNegotiations = 4096;

    virtual ~cServerResourceRansomSystem();
    // Once per server tick from the resource-level update.
    virtual void Tick() { Update(); }

    cServerResourceRansomNegotiation* CreateNegotiation(int32_t captor, int32_t owner);
    // Neither house is out of the game and the knight would go to house B.
    static bool CanOfferKnight(cVassal* vassal, int32_t houseA, int32_t houseB);
    cServerResourceRansomNegotiation* FindNegotiation(int32_t id) const;
    // The house's choice or answer for a negotiation: taken only from its captor
    // (choice) or its owner (answer); false for an unknown negotiation.
    bool ProcessChoice(int32_t negotiation, int32_t player, const int32_t* knights, int32_t count);
    bool ProcessAnswer(int32_t negotiation, int32_t player, const int32_t* knights, int32_t count);
    void Update();
    void RemoveKnightVassal(int32_t vassalID);
    void Clear();
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);

    const std::vector<std::unique_ptr<cServerResourceRansomNegotiation>>& GetNegotiations() const
    {
        return m_Negotiations;
    }
    int32_t GetNextID() const { return m_iNextID; }

private:
    std::vector<std::unique_ptr<cServerResourceRansomNegotiation>> m_Negotiations;
    int32_t m_iNextID = 0;
};

struct GSOperatorEntry;
// SetTimeAlottedForRansom and SetTimeBeforeSendingRansomedKnightsHome.
extern const GSOperatorEntry g_RansomFunctions[];

// The ransom negotiations over captured knights: the steps by the captor's
// fighting mode, the choice and the answer, the payment, the executions, the
// time-outs and the chunk; and the two ransom times of the scripts.
#include "GarrisonFixture.h"

#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "resource/cServerResourceRansomSystem.h"

namespace
{
// Turns the ransom messages into short text lines in told, so that a test can check what was sent,
// and in what order, by comparing strings. The negotiations reach it through
// gGame.m_pMessageSystem, where SetUp puts it. Arguments that no test looks at, such as the knight
// lists, are dropped.
struct RansomMessages : cMessageSystemSinglePlayer
{
    std::vector<std::string> told;
    // A b of -1 means there is no second number and is left out: Note("executed", 31) gives
    // "executed 31", while Note("paid", 500, 1) gives "paid 500 1".
    void Note(const char* what, int32_t a, int32_t b = -1)
    {
        told.push_back(std::string(what) + " " + std::to_string(a) + (b != -1 ? " " + std::to_string(b) : ""));
    }
    void GameServerMessageRansomCaptor(int32_t n, int32_t, int32_t, const int32_t*, int32_t count) override
    {
        Note("captor dialog", n, count);
    }
    void GameServerMessageRansomCaptive(int32_t n, int32_t, int32_t, const int32_t*, int32_t count) override
    {
        Note("captive dialog", n, count);
    }
    void GameServerMessageRansomDialog(int32_t player, int32_t n) override { Note("time out", player, n); }
    void GameServerMessageKnightExecuted(int32_t, int32_t, int32_t knight) override { Note("executed", knight); }
    void GameServerMessageCantPayRansom(int32_t, int32_t knight) override { Note("cannot pay", knight); }
    void GameServerMessagePaidRansom(int32_t, int32_t, int32_t total, const int32_t*, int32_t count) override
    {
        Note("paid", total, count);
    }
    void GameServerMessageKnightReparented(int32_t, int32_t, int32_t knight) override { Note("reparented", knight); }
    void GameServerMessageKnightReturnedToUnassigned(int32_t, int32_t, int32_t knight) override
    {
        Note("returned", knight);
    }
    // Overridden to do nothing, so this message leaves no entry in told.
    void GameServerMessageVassalMovedFromCapturedToPlayer(int32_t, int32_t) override {}
    void GameServerMessageRemoveKnightsFromRansomUI(int32_t knight) override { Note("off the dialogs", knight); }
};
}  // namespace

class RansomTest : public GarrisonTest
{
protected:
    using N = cServerResourceRansomNegotiation;
    static constexpr int32_t kCaptor = kHouse, kOwner = kOtherHouse;

    // The raw pointer is taken before the move, because gGame owns the recorder afterwards;
    // m_pTold is good only as long as that message system stays in place. The 30 and 2 seconds are
    // defaults which a test may replace before it steps a negotiation.
    void SetUp() override
    {
        GarrisonTest::SetUp();
        auto messages = std::make_unique<RansomMessages>();
        m_pTold = messages.get();
        gGame.m_pMessageSystem = std::move(messages);
        SetTimeAlottedForRansom(30.0f);
        SetTimeBeforeSendingRansomedKnightsHome(2.0f);
    }
    // Both times are set through free functions and not held in the fixture, so they would carry
    // over into later tests if they were not put back to zero.
    void TearDown() override
    {
        SetTimeAlottedForRansom(0.0f);
        SetTimeBeforeSendingRansomedKnightsHome(0.0f);
        GarrisonTest::TearDown();
    }
    // A negotiation over plain knights of the owner held in the captured pool.
    N& Negotiation(const std::vector<int32_t>& knights, int32_t mode)
    {
        // The mode belongs to the captor's player and not to the negotiation, so a second call in
        // the same test also changes it for earlier negotiations between these two.
        gGame.GetPlayer(kCaptor)->m_FightingModes[kOwner] = mode;
        N& n = *m_System.CreateNegotiation(kCaptor, kOwner);
        for (int32_t id : knights)
        {
            cVassal* v = Vassal(id, VASSAL_KNIGHT, POWER_COMMON);
            v->m_iPlayerID = kOwner;
            // Each vassal gets a knight of his own, since the ransom cost is looked up through
            // m_iKnightID.
            v->m_iKnightID = KnightWith({{"Footmen", 10}}, id)->GetID();
            g_pVassalSystem->AddCapturedKnightVassal(v);
            n.m_Captured.push_back(id);
        }
        return n;
    }
    // Steps until the negotiation leaves the state (at most limit steps); the steps taken.
    static int32_t StepsIn(N& n, int32_t limit = 10000)
    {
        const int32_t state = n.m_iState;
        int32_t steps = 0;
        // Steps the negotiation itself and not the system, so one that is done is not deleted
        // under the reference. A result equal to limit means that the state was probably never
        // left.
        while (n.m_iState == state && steps < limit)
            n.Update(), ++steps;
        return steps;
    }
    // Compares whole entries, so the text must carry every number that was noted: "captive dialog
    // 0" does not find "captive dialog 0 2".
    bool Told(const std::string& what) const
    {
        return std::find(m_pTold->told.begin(), m_pTold->told.end(), what) != m_pTold->told.end();
    }

    cServerResourceRansomSystem m_System;
    RansomMessages* m_pTold = nullptr;
};

TEST_F(RansomTest, ANoQuarterCaptorExecutesEveryKeptKnight)
{
    N& n = Negotiation({31, 32}, 0);
    cPlayer& captor = *gGame.GetPlayer(kCaptor);
    cPlayer& owner = *gGame.GetPlayer(kOwner);
    // Enough money for any ransom here, so an unchanged treasury shows that no payment was made,
    // not that the owner was poor.
    owner.m_iTreasury = 100000;
    // The bound makes a stuck negotiation fail the check below instead of looping forever.
    for (int32_t i = 0; i < 20 && n.m_iState != N::STATE_DONE; ++i)
        n.Update();
    EXPECT_EQ(n.m_iState, N::STATE_SEND_HOME) << "nothing was offered, nothing is sent home yet";
    EXPECT_TRUE(n.m_Offered.empty());
    EXPECT_TRUE(Told("executed 31") && Told("executed 32"));
    EXPECT_FALSE(Told("paid 0"));
    EXPECT_TRUE(g_pVassalSystem->IsDead(31) && g_pVassalSystem->IsDead(32));
    EXPECT_EQ(captor.GetStatistic(3), 2);
    EXPECT_EQ(owner.GetStatistic(5), 2);
    EXPECT_EQ(owner.GetTreasury(), 100000);
}

TEST_F(RansomTest, AnHonourableCaptorOffersEveryKnightAndTheDemandWaitsASecond)
{
    N& n = Negotiation({31, 32}, 1);
    const int32_t second = gGame.m_Clock.ToTicks(1.0);
    // The counter must pass the limit, not just reach it: with 10 ticks to a second, the state is
    // left on the 11th update.
    EXPECT_EQ(StepsIn(n), second + 1) << "state 0 waits until the counter exceeds one second";
    EXPECT_EQ(n.m_iState, N::STATE_DEMAND);
    EXPECT_EQ(n.m_Offered, (std::vector<int32_t>{31, 32}));
    EXPECT_FALSE(Told("captor dialog 0 2")) << "no choice is asked";
    // The same count again shows that the wait starts afresh in the new state.
    EXPECT_EQ(StepsIn(n), second + 1);
    EXPECT_EQ(n.m_iState, N::STATE_WAIT_ANSWER);
    EXPECT_TRUE(Told("captive dialog 0 2"));
}

TEST_F(RansomTest, ANegotiationEmptiedWhileSortingOutEndsAndIsDeleted)
{
    N& n = Negotiation({31}, 2);
    // Keeps the captured list from being empty once 31 is removed, so the negotiation has to find
    // out by itself that nobody is left.
    n.m_Captured.push_back(99);   // a vassal nobody has
    m_System.RemoveKnightVassal(31);
    EXPECT_TRUE(Told("off the dialogs 31"));
    m_pTold->told.clear();
    m_System.RemoveKnightVassal(31);
    EXPECT_TRUE(m_pTold->told.empty()) << "a second removal finds nothing";
    // Copied now because n dangles once the system deletes the negotiation; from here on it is
    // looked up by its id.
    const int32_t id = n.m_iID;
    // The <= gives one update more than the ticks of a second, which the first state needs before
    // it moves on.
    for (int32_t i = 0; i <= gGame.m_Clock.ToTicks(1.0); ++i)
        m_System.Update();
    ASSERT_NE(m_System.FindNegotiation(id), nullptr);
    EXPECT_EQ(m_System.FindNegotiation(id)->m_iState, N::STATE_DONE);
    // A finished negotiation stays findable until the next update of the system, which deletes it.
    m_System.Update();
    EXPECT_EQ(m_System.FindNegotiation(id), nullptr);
}

TEST_F(RansomTest, OnlyTheCaptorChoosesAndOnlyTheOwnerAnswersFromTheirLists)
{
    N& n = Negotiation({31, 32, 33}, 2);
    n.m_iState = N::STATE_WAIT_CHOICE;
    // 77 is not a captive and 31 comes twice, so only 31 and 33 should remain.
    const int32_t choice[] = {31, 33, 77, 31};
    EXPECT_FALSE(m_System.ProcessChoice(n.m_iID, kOwner, choice, 4)) << "the owner does not choose";
    EXPECT_FALSE(m_System.ProcessChoice(n.m_iID + 5, kCaptor, choice, 4)) << "no such negotiation";
    EXPECT_EQ(n.m_iState, N::STATE_WAIT_CHOICE);
    EXPECT_TRUE(m_System.ProcessChoice(n.m_iID, kCaptor, choice, 4));
    EXPECT_EQ(n.m_Offered, (std::vector<int32_t>{31, 33})) << "only captured knights, once each";
    EXPECT_EQ(n.m_iState, N::STATE_DEMAND);
    // 32 is a captive but was not offered, so he must drop out of the answer.
    const int32_t answer[] = {32, 33};
    m_System.ProcessAnswer(n.m_iID, kCaptor, answer, 2);
    EXPECT_TRUE(n.m_Ransomed.empty()) << "the captor does not answer";
    // The answer is accepted already in the demand state, before the wait for it has begun.
    m_System.ProcessAnswer(n.m_iID, kOwner, answer, 2);
    EXPECT_EQ(n.m_Ransomed, (std::vector<int32_t>{33})) << "only offered knights";
    EXPECT_EQ(n.m_iState, N::STATE_PAYMENT);
    // This list names 31, who was offered but not ransomed; had it been accepted, he would have
    // joined 33.
    m_System.ProcessAnswer(n.m_iID, kOwner, choice, 4);
    EXPECT_EQ(n.m_Ransomed.size(), 1u) << "a late answer is ignored";
    // A late choice only moves a negotiation to the payment.
    N& late = Negotiation({34}, 2);
    late.m_iState = N::STATE_WAIT_ANSWER;
    // Here false does not mean that nothing changed: the choice is refused, yet the state still
    // moves on.
    EXPECT_FALSE(m_System.ProcessChoice(late.m_iID, kCaptor, choice, 4));
    EXPECT_EQ(late.m_iState, N::STATE_PAYMENT);
    EXPECT_TRUE(late.m_Offered.empty());
    // An empty choice offers nothing.
    N& none = Negotiation({35}, 2);
    none.m_iState = N::STATE_WAIT_CHOICE;
    // With nothing offered there is nothing to demand, so the demand state is skipped.
    EXPECT_TRUE(m_System.ProcessChoice(none.m_iID, kCaptor, nullptr, 0));
    EXPECT_EQ(none.m_iState, N::STATE_PAYMENT);
}

TEST_F(RansomTest, ATreasuryEqualToTheCostCannotPayIt)
{
    const int32_t cost = g_KnightTuning.m_RansomCost[POWER_COMMON];
    // The owner must have more than the cost. At a cost of 100, a treasury of 100 pays nothing and
    // stays at 100, while 101 pays and leaves 1.
    const struct
    {
        int32_t treasury;
        bool paid;
    } kCases[] = {{cost, false}, {cost + 1, true}, {0, false}};
    int32_t id = 40;
    for (const auto& c : kCases)
    {
        // The id goes up first, so the cases use the fresh vassals 41, 42 and 43.
        N& n = Negotiation({++id}, 2);
        // The sums below rest on the knight costing exactly the tuned amount, so a mismatch stops
        // the test here.
        ASSERT_EQ(GetKnightList().FindKnight(g_pVassalSystem->FindVassal(id)->m_iKnightID)->GetData().GetRansomCost(),
                  cost);
        cPlayer& owner = *gGame.GetPlayer(kOwner);
        cPlayer& captor = *gGame.GetPlayer(kCaptor);
        owner.m_iTreasury = c.treasury;
        captor.m_iTreasury = 0;
        // Filling both lists by hand enters the payment directly, without the choice and the
        // answer.
        n.m_Offered = n.m_Ransomed = {id};
        n.m_iState = N::STATE_PAYMENT;
        // Clears what earlier cases noted, since "paid" reads the same for each of them.
        m_pTold->told.clear();
        n.Update();
        EXPECT_EQ(captor.GetTreasury(), c.paid ? cost : 0) << c.treasury;
        EXPECT_EQ(owner.GetTreasury(), c.treasury - (c.paid ? cost : 0));
        EXPECT_EQ(Told("cannot pay " + std::to_string(id)), !c.paid);
        EXPECT_EQ(Told("paid " + std::to_string(cost) + " 1"), c.paid);
        EXPECT_EQ(n.m_Ransomed.empty(), !c.paid);
        // Offered and unpaid, he passes to the captor; paid, he goes home later.
        n.Update();
        n.Update();
        EXPECT_EQ(Told("reparented " + std::to_string(id)), !c.paid);
        EXPECT_EQ(g_pVassalSystem->FindVassal(id)->m_iPlayerID, c.paid ? kOwner : kCaptor);
    }
}

TEST_F(RansomTest, TimesOfNoSecondsTimeOutAfterOneTick)
{
    SetTimeAlottedForRansom(0.0f);
    SetTimeBeforeSendingRansomedKnightsHome(0.0f);
    for (int32_t waiting : {int32_t(N::STATE_WAIT_CHOICE), int32_t(N::STATE_WAIT_ANSWER)})
    {
        // Adding the state gives each pass its own vassal id.
        N& n = Negotiation({50 + waiting}, 2);
        n.m_iState = waiting;
        // One update is enough, as a count of one already exceeds a limit of zero.
        n.Update();
        EXPECT_EQ(n.m_iState, N::STATE_PAYMENT) << waiting;
        // The notice goes to the player who failed to act: the captor for a choice, the owner for
        // an answer.
        EXPECT_TRUE(Told("time out " + std::to_string(waiting == N::STATE_WAIT_CHOICE ? kCaptor : kOwner) + " " +
                         std::to_string(n.m_iID)));
    }
    N& home = Negotiation({60}, 2);
    home.m_Offered = home.m_Ransomed = {60};
    home.m_iState = N::STATE_SEND_HOME;
    home.Update();
    EXPECT_EQ(home.m_iState, N::STATE_DONE);
    EXPECT_TRUE(Told("returned 60")) << "no castle to go home to: back among the owner's vassals";
}

TEST_F(RansomTest, TheChunkKeepsEveryNegotiationInOrder)
{
    N& a = Negotiation({31, 32}, 2);
    // The lists differ from the captured one, so a mix-up with it while loading would show.
    a.m_Offered = {32};
    a.m_Ransomed = {32};
    a.m_iState = N::STATE_SEND_HOME;
    a.m_iTicks = 7;
    Negotiation({33}, 2);
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    m_System.Save(out);
    cServerResourceRansomSystem loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    ASSERT_EQ(loaded.GetNegotiations().size(), 2u);
    const N& b = *loaded.GetNegotiations()[0];
    EXPECT_EQ(b.m_iID, a.m_iID);
    EXPECT_EQ(b.m_iTicks, 7);
    EXPECT_EQ(b.m_iCaptor, kCaptor);
    EXPECT_EQ(b.m_iOwner, kOwner);
    EXPECT_EQ(b.m_iState, N::STATE_SEND_HOME);
    EXPECT_EQ(b.m_Captured, a.m_Captured);
    EXPECT_EQ(b.m_Offered, a.m_Offered);
    EXPECT_EQ(b.m_Ransomed, a.m_Ransomed);
    // The next id is saved as well, so that negotiations created after loading do not reuse an id.
    EXPECT_EQ(loaded.GetNextID(), m_System.GetNextID());
    // Every shorter length, from no bytes to all but the last, must be refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        cByteReader part(bytes.data(), cut);
        EXPECT_FALSE(loaded.Load(part)) << cut;
    }
}

TEST_F(RansomTest, TheScriptsSetTheTimesInSeconds)
{
    // The value stands before the name of the operator that takes it.
    Run(u"30 SetTimeAlottedForRansom 2.5 SetTimeBeforeSendingRansomedKnightsHome");
    EXPECT_FLOAT_EQ(GetTimeAlottedForRansom(), 30.0f);
    EXPECT_FLOAT_EQ(GetTimeBeforeSendingRansomedKnightsHome(), 2.5f);
    // A name in place of a number raises an error and leaves the earlier 30 seconds standing.
    Run(u"/x SetTimeAlottedForRansom");
    EXPECT_FLOAT_EQ(GetTimeAlottedForRansom(), 30.0f);
    // Asserted, because back() on an empty list is undefined.
    ASSERT_FALSE(m_Errors.empty());
    EXPECT_NE(m_Errors.back().find("Invalid Operand Type"), std::string::npos);
}

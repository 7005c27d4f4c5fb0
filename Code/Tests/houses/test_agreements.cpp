// Agreements between houses: validation codes, crusades, superseded and
// invalid offers, expiry, answers, the client's mirrors and "GameAgreements".
#include <cstring>
#include <functional>

#include "core/ByteStream.h"
#include "interface/AgreementRefusal.h"
#include "houses/PoliticsFixture.h"
#include "resource/cServerGame.h"
#include "TokenTexts.h"

namespace
{
using R = cPoliticalRelationships;

// Four houses, 0 to 3, at peace with each other and with empty treasuries, so each test sets up
// only the wars, regions and gold it needs.
class AgreementTest : public PoliticsTest
{
protected:
    void SetUp() override
    {
        PoliticsTest::SetUp();
        AddHouses(4);
    }
    int32_t Create(int32_t type, int32_t from, int32_t to, float duration = 0.0f, int32_t region = -1,
                   int32_t amount = -1)
    {
        // Gives the refusal code, or 0 when the agreement was accepted. The defaults stand for no
        // time limit, no region and no amount; a gift made without an amount is therefore refused
        // with 19.
        return m_Agreements.ServerCreateAgreement(type, from, to, duration, region, -1, amount);
    }
    size_t Pending() const { return m_Agreements.GetAgreements().size(); }
};

TEST_F(AgreementTest, ProposalsAreRefusedWithTheirCodes)
{
    // The treasury of 300 puts the gift of 301 just one above what the house can pay.
    House(0).AddTreasury(300);
    HoldRegion(7, 0);
    HoldRegion(8, 1);
    // A house that has left the game gives the same code 2 as house 9, which does not exist.
    House(3).MarkOutOfGame();
    const struct
    {
        const char* what;
        int32_t type, from, to, relation, region, amount, code;
    } kCases[] = {
        {"war on a house at war", 0, 0, 1, R::RELATION_WAR, -1, -1, 5},
        {"war on a crusading house", 0, 0, 1, R::RELATION_CRUSADE_BY_HIGHER, -1, -1, 5},
        {"war on oneself", 0, 1, 1, -1, -1, -1, 10},
        {"war on a house at peace", 0, 0, 1, R::RELATION_PEACE, -1, -1, 0},
        {"war by a house out of the game", 0, 3, 1, R::RELATION_PEACE, -1, -1, 2},
        {"war on no house", 0, 0, 9, -1, -1, -1, 2},
        {"break of no alliance", 3, 0, 1, R::RELATION_PEACE, -1, -1, 8},
        {"alliance with oneself", 4, 2, 2, -1, -1, -1, 11},
        {"alliance with an ally", 4, 0, 1, R::RELATION_ALLIANCE, -1, -1, 7},
        {"alliance at war", 4, 0, 1, R::RELATION_WAR, -1, -1, 12},
        {"peace with oneself", 5, 2, 2, -1, -1, -1, 13},
        {"peace at peace", 5, 0, 1, R::RELATION_PEACE, -1, -1, 6},
        {"peace with an ally", 5, 0, 1, R::RELATION_ALLIANCE, -1, -1, 9},
        {"warning to oneself", 6, 1, 1, -1, -1, -1, 14},
        {"invitation to attack one's own region", 7, 0, 1, R::RELATION_PEACE, 7, -1, 15},
        {"invitation to attack another's region", 7, 0, 2, R::RELATION_PEACE, 8, -1, 0},
        {"invitation to attack an undefined region", 7, 0, 2, R::RELATION_PEACE, 9, -1, 15},
        {"invitation to attack region -1", 7, 0, 2, R::RELATION_PEACE, -1, -1, 15},
        {"help for another's region", 8, 0, 2, R::RELATION_PEACE, 8, -1, 16},
        {"help for region 101", 8, 0, 2, R::RELATION_PEACE, 101, -1, 16},
        {"help for one's own region", 8, 0, 2, R::RELATION_PEACE, 7, -1, 0},
        {"gift to oneself", 14, 0, 0, -1, -1, 50, 17},
        {"gift above the treasury", 14, 0, 1, R::RELATION_PEACE, -1, 301, 18},
        {"gift of 0", 14, 0, 1, R::RELATION_PEACE, -1, 0, 19},
        {"gift of -1", 14, 0, 1, R::RELATION_PEACE, -1, -1, 19},
        {"gift of -5", 14, 0, 1, R::RELATION_PEACE, -1, -5, 19},
    };
    for (const auto& c : kCases)
    {
        // A relation of -1 leaves the table as the earlier rows made it. It is used where the
        // relation plays no part, such as a house dealing with itself.
        if (c.relation >= 0)
            SetRelation(c.from, c.to, c.relation);
        EXPECT_EQ(ValidateAgreement(c.type, c.from, c.to, c.region, -1, c.amount), c.code) << c.what;
        // A valid proposal is only validated. Creating it would start a war or leave a request
        // pending, and the checks for an empty list and an unused ID would fail.
        if (c.code == 0)
            continue;
        // Cleared after SetRelation, so the check below sees only what Create told.
        m_Told.clear();
        EXPECT_EQ(Create(c.type, c.from, c.to, 60.0f, c.region, c.amount), c.code) << c.what;
        EXPECT_TRUE(m_Told.empty()) << c.what;
        EXPECT_EQ(Pending(), 0u) << c.what;
        EXPECT_NE(GetAgreementRefusalKey(c.code), nullptr);
    }
    // A refused proposal uses up no ID: after all the refusals the next agreement would still be
    // number 0.
    EXPECT_EQ(m_Agreements.GetNextID(), 0);
    EXPECT_EQ(std::u16string(GetAgreementRefusalKey(19)), u"T_AM_GiftAmountZero");
    EXPECT_EQ(GetAgreementRefusalKey(0), nullptr);
    // 19 is the last code with a text; both 0, for success, and 20 have none.
    EXPECT_EQ(GetAgreementRefusalKey(20), nullptr);
}

TEST_F(AgreementTest, RefusalsFromCode3OnAreShown)
{
    // Each token's text is its own name, so the messages can be compared with the keys.
    const ScopedTokenTexts texts(ScopedTokenTexts::Identity({u"T_AM_AlreadyAtWar", u"T_AM_GiftAmountZero"}));
    cUIMessageSystem::Get().Clear();
    // Code 2 has a key, as the test above shows, but it is still not displayed. The other values
    // are 1, success and codes outside the table.
    for (int32_t code : {-1, 0, 1, 2, 20})
        ShowAgreementRefusalMessage(code);
    EXPECT_TRUE(PendingUIMessages().empty());
    ShowAgreementRefusalMessage(5);
    ShowAgreementRefusalMessage(19);
    EXPECT_EQ(PendingUIMessages(), (std::vector<std::u16string>{u"T_AM_AlreadyAtWar", u"T_AM_GiftAmountZero"}));
    cUIMessageSystem::Get().Clear();
}

TEST_F(AgreementTest, AGiftOfTheWholeTreasuryIsCarriedOutAtOnce)
{
    House(0).AddTreasury(250);
    // The limit is inclusive: 250 out of 250 is accepted and leaves exactly 0.
    EXPECT_EQ(Create(14, 0, 1, 0.0f, -1, 250), 0);
    EXPECT_EQ(House(0).GetTreasury(), 0);
    EXPECT_EQ(House(1).GetTreasury(), 250);
    EXPECT_EQ(Pending(), 0u);
    // Only the receiver gets news. There is no "create" or "remove" line, because the gift never
    // becomes pending.
    EXPECT_EQ(m_Told, (std::vector<std::string>{"news 1 type 14 phase 0"}));
}

TEST_F(AgreementTest, WarByOrAgainstTheCrusaderBecomesACrusade)
{
    const struct
    {
        int32_t crusader, from, to;
        std::string relation;
    } kCases[] = {
        {2, 2, 0, "relation 2,0 = 1"},   // the declarer crusades
        {2, 0, 2, "relation 2,0 = 1"},   // the target crusades against the declarer
        {-1, 0, 2, "relation 0,2 = 2"},  // a plain war
    };
    for (const auto& c : kCases)
    {
        // Without the reset the second case would find houses 0 and 2 already in a crusade and be
        // refused with code 5.
        GetPoliticalRelationships().Reset();
        m_Ratings.iCrusader = c.crusader;
        m_Told.clear();
        EXPECT_EQ(Create(0, c.from, c.to), 0);
        ASSERT_EQ(m_Told.size(), 2u);
        const bool crusade = c.crusader >= 0;
        // The news goes to the side that is not the crusader. With crusader 2 and a war declared
        // by 0 on 2, the crusader is not the declarer, so house 0, the declarer itself, gets the
        // news. In a plain war it is the target.
        const int32_t reacting = crusade ? (c.crusader == c.from ? c.to : c.from) : c.to;
        // The declared type 0 is turned into type 2 when a crusader takes part.
        EXPECT_EQ(m_Told[0], "news " + std::to_string(reacting) + " type " + (crusade ? "2" : "0") + " phase 0");
        // The crusader is named first whoever declared, so the first two cases end in the same
        // relation line.
        EXPECT_EQ(m_Told[1], c.relation);
    }
}

TEST_F(AgreementTest, APeaceOfferDropsAPendingAllianceOffer)
{
    EXPECT_EQ(Create(4, 0, 1, 60.0f), 0);
    EXPECT_EQ(m_Told.back(), "create 0 type 4 0->1 code 0");
    // Peace can only be offered during a war; at peace the offer below would be refused with 6.
    SetRelation(0, 1, R::RELATION_WAR);
    m_Told.clear();
    // The peace offer runs from 1 to 0 and the alliance offer from 0 to 1, so the old offer is
    // found in the opposite direction too.
    EXPECT_EQ(Create(5, 1, 0, 60.0f), 0);
    // The old offer is removed before the new one is announced, and no update is needed for that.
    // The new offer takes ID 1, since the ID of a dropped one is not used again.
    EXPECT_EQ(m_Told, (std::vector<std::string>{"remove 0", "news 0 type 5 phase 0", "create 1 type 5 1->0 code 0"}));
    ASSERT_EQ(Pending(), 1u);
    EXPECT_EQ(m_Agreements.GetAgreement(1)->m_iType, 5);
    // Another kind of agreement between the pair stays.
    HoldRegion(7, 1);
    // House 1 must hold region 7, or its request for help would be refused with 16.
    EXPECT_EQ(Create(8, 1, 0, 0.0f, 7), 0);
    EXPECT_EQ(Pending(), 2u);
}

TEST_F(AgreementTest, APendingAllianceOfferDropsOnceThePairIsAtWar)
{
    EXPECT_EQ(Create(4, 0, 1), 0);
    // An update while the pair is still at peace keeps the offer, so the later removal comes from
    // the war alone.
    m_Agreements.ExpireAgreements();
    EXPECT_EQ(Pending(), 1u);
    SetRelation(0, 1, R::RELATION_WAR);
    EXPECT_EQ(m_Agreements.GetAgreements()[0]->Validate(), 12);
    m_Told.clear();
    m_Agreements.ExpireAgreements();
    EXPECT_EQ(Pending(), 0u);
    // Dropping an invalid offer gives just "remove"; the phase 2 news belongs to offers that run
    // out of time.
    EXPECT_EQ(m_Told, (std::vector<std::string>{"remove 0"}));
}

TEST_F(AgreementTest, AnAgreementThatTurnsInvalidBetweenUpdatesIsDroppedAtTheNextOne)
{
    // The relation table of a saved game in which houses 0 and 1 are at war.
    std::vector<uint8_t> warTable;
    {
        // A separate table, so the game's own relations stay untouched while the saved bytes are
        // made.
        cPoliticalRelationships table;
        table.ClientSetRelation(0, 1, R::RELATION_WAR);
        cByteWriter out(warTable);
        table.Save(out, 4);
    }
    const struct
    {
        const char* what;
        int32_t type, from, to, region, relation;
        std::function<void()> change;
    } kCases[] = {
        {"an alliance offer, the pair goes to war", 4, 0, 1, -1, R::RELATION_PEACE,
         [] { SetRelation(0, 1, R::RELATION_WAR); }},
        {"an alliance offer, a saved table of war is read", 4, 0, 1, -1, R::RELATION_PEACE,
         [&] {
             // Loading replaces the relations without any SetRelation call, so the next update has
             // to notice a change made that way as well. A failed ASSERT in here leaves only the
             // lambda.
             cByteReader in(warTable.data(), warTable.size());
             ASSERT_TRUE(GetPoliticalRelationships().Load(in));
         }},
        {"an alliance offer, the table is reset and a crusade begins", 4, 1, 0, -1, R::RELATION_PEACE,
         [] {
             // The reset alone would bring back peace and keep the offer valid; the crusade set
             // after it is what makes the offer invalid.
             GetPoliticalRelationships().Reset();
             SetRelation(1, 0, R::RELATION_CRUSADE_BY_LOWER);
         }},
        {"a peace offer, the pair makes peace", 5, 1, 0, -1, R::RELATION_WAR,
         [] { SetRelation(0, 1, R::RELATION_PEACE); }},
        {"an alliance offer, the to-house leaves the game", 4, 0, 1, -1, R::RELATION_PEACE,
         [] { House(1).MarkOutOfGame(); }},
        {"a trade request, the from-house is flagged out of the game", 13, 2, 3, -1, R::RELATION_PEACE,
         [] { House(2).m_uFlags |= cPlayer::FLAG_OUT_OF_GAME; }},
        {"a request for help, the region changes hands", 8, 0, 2, 7, R::RELATION_PEACE,
         [] { gGame.GetRegionList()->GetRegion(7)->m_iOwner = 1; }},
        {"an invitation to attack, the region passes to the inviter", 7, 1, 2, 7, R::RELATION_PEACE,
         [] { gGame.GetRegionList()->GetRegion(7)->m_iOwner = 1; }},
    };
    for (const auto& c : kCases)
    {
        // Everything is built anew for each case, since earlier ones take houses out of the game
        // and move region 7. Clearing the agreements also restarts the IDs, which is why each case
        // expects "remove 0".
        gGame.m_PlayerList.Clear();
        AddHouses(4);
        GetPoliticalRelationships().Reset();
        HoldRegion(7, 0);
        m_Agreements.Clear();
        // Has to come before Create, because the peace offer is valid only while the pair is at
        // war.
        SetRelation(c.from, c.to, c.relation);
        ASSERT_EQ(Create(c.type, c.from, c.to, 0.0f, c.region), 0) << c.what;
        // Updates with nothing changed keep it.
        m_Told.clear();
        // The first update checks the new agreement; the second runs with nothing changed since
        // the last one and must keep it too.
        m_Agreements.ExpireAgreements();
        m_Agreements.ExpireAgreements();
        EXPECT_EQ(Pending(), 1u) << c.what;
        EXPECT_TRUE(m_Told.empty()) << c.what;
        c.change();
        // Makes sure the change really broke the agreement, so that a removal below has the right
        // cause.
        ASSERT_NE(m_Agreements.GetAgreements()[0]->Validate(), 0) << c.what;
        m_Told.clear();
        m_Agreements.ExpireAgreements();
        EXPECT_EQ(Pending(), 0u) << c.what;
        EXPECT_EQ(m_Told, (std::vector<std::string>{"remove 0"})) << c.what;
    }

    // An agreement the list gains after an update (a mirror, a load) is
    // checked at the next one, though nothing else changed.
    gGame.m_PlayerList.Clear();
    AddHouses(4);
    GetPoliticalRelationships().Reset();
    m_Agreements.Clear();
    // Houses 0 and 1 are at war before the first update, so the war is not a fresh change when the
    // mirror arrives.
    SetRelation(0, 1, R::RELATION_WAR);
    ASSERT_EQ(Create(4, 2, 3), 0);
    m_Agreements.ExpireAgreements();
    // A mirror is taken without validation: an alliance offer between houses at war enters the
    // list here, while ServerCreateAgreement would refuse it with 12.
    m_Agreements.ClientCreateAgreement(41, 4, 0, 1, 0.0f, -1, -1, -1);
    m_Told.clear();
    m_Agreements.ExpireAgreements();
    EXPECT_EQ(m_Told, (std::vector<std::string>{"remove 41"}));
    ASSERT_EQ(Pending(), 1u);
    // The valid offer between 2 and 3 stays; only the mirror was dropped.
    EXPECT_EQ(m_Agreements.GetAgreements()[0]->m_iID, 0);
}

TEST_F(AgreementTest, AnOfferMadeAfterAnUpdateExpiresAtItsOwnTick)
{
    gGame.m_Clock.m_iTickCount = 1000;
    // A second is 15 ticks, so 60 seconds end at 1000 + 60 * 15 = 1900.
    EXPECT_EQ(Create(4, 0, 1, 60.0f), 0);  // expires after tick 1900
    m_Agreements.ExpireAgreements();
    // 1000 + 30 * 15 = 1450. This offer is made later but ends earlier, so an expiry time
    // remembered from the update above would be too late for it.
    EXPECT_EQ(Create(4, 2, 3, 30.0f), 0);  // after tick 1450
    const struct
    {
        int32_t tick;
        std::vector<std::string> told;
    } kUpdates[] = {
        {1450, {}},
        {1451, {"news 3 type 4 phase 2", "news 2 type 4 phase 2", "remove 1"}},
        {1900, {}},
        {1901, {"news 1 type 4 phase 2", "news 0 type 4 phase 2", "remove 0"}},
    };
    for (const auto& u : kUpdates)
    {
        // The expiry tick itself still belongs to the offer: at 1450 nothing happens, and at 1451
        // offer 1 goes while offer 0 stays until 1901.
        gGame.m_Clock.m_iTickCount = u.tick;
        m_Told.clear();
        m_Agreements.ExpireAgreements();
        EXPECT_EQ(m_Told, u.told) << "tick " << u.tick;
    }
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(AgreementTest, AnOfferExpiresAfterItsDurationTheToHouseReactingFirst)
{
    gGame.m_Clock.m_iTickCount = 1000;
    EXPECT_EQ(Create(4, 0, 1, 60.0f), 0);
    // With a duration of 0 the expiry tick stays 0, which means no expiry and not "expired since
    // tick 0".
    EXPECT_EQ(Create(4, 2, 1, 0.0f), 0);
    // This reference is valid only until the update at tick 1901 removes the offer, so its fields
    // are checked before that.
    const cAgreement& offer = *m_Agreements.GetAgreement(0);
    EXPECT_EQ(offer.m_iCreationTick, 1000);
    EXPECT_EQ(offer.m_iExpiryTick, 1900);
    EXPECT_EQ(m_Agreements.GetAgreement(1)->m_iExpiryTick, 0);
    gGame.m_Clock.m_iTickCount = 1900;
    m_Agreements.ExpireAgreements();
    EXPECT_EQ(Pending(), 2u);
    gGame.m_Clock.m_iTickCount = 1901;
    m_Told.clear();
    m_Agreements.ExpireAgreements();
    // The house that received the offer hears of the expiry first, then the proposer, and the
    // removal comes last.
    EXPECT_EQ(m_Told, (std::vector<std::string>{"news 1 type 4 phase 2", "news 0 type 4 phase 2", "remove 0"}));
    // An offer without a duration never expires; no relation changed.
    gGame.m_Clock.m_iTickCount = 1'000'000;
    m_Agreements.ExpireAgreements();
    EXPECT_EQ(Pending(), 1u);
    EXPECT_EQ(Relation(0, 1), R::RELATION_PEACE);
}

TEST_F(AgreementTest, AnswersResolveOrRefusePendingAgreements)
{
    EXPECT_EQ(Create(4, 0, 1), 0);
    // The refused peace offer leaves no entry and takes no ID.
    EXPECT_EQ(Create(5, 2, 3), 6);  // at peace already
    cAgreement* offer = m_Agreements.GetAgreement(0);
    ASSERT_NE(offer, nullptr);
    m_Told.clear();
    EXPECT_EQ(m_Agreements.ServerResolveAgreement(offer, true), 0);
    // On acceptance the proposer gets its news first, then the relation changes, and the agreement
    // is removed at the end.
    EXPECT_EQ(m_Told, (std::vector<std::string>{"news 0 type 4 phase 3", "relation 0,1 = 4", "remove 0"}));
    EXPECT_EQ(Relation(1, 0), R::RELATION_ALLIANCE);
    // A declined offer changes no relation; an answer to a gone one gives 1.
    EXPECT_EQ(Create(3, 1, 0), 0);
    // The break of the alliance took ID 1 and put the pair back at peace, without which this offer
    // would be refused with 7. The new offer is therefore number 2.
    EXPECT_EQ(Create(4, 1, 0), 0);
    cAgreement* second = m_Agreements.GetAgreement(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_Agreements.ServerResolveAgreement(second, false), 0);
    EXPECT_EQ(Relation(1, 0), R::RELATION_PEACE);
    EXPECT_EQ(m_Agreements.ServerResolveAgreement(second, true), 1);
    EXPECT_EQ(m_Agreements.ServerResolveAgreement(nullptr, true), 1);
}

TEST_F(AgreementTest, TheServerGameTakesProposalsAndAnswersOfTheHouses)
{
    cServerGame& server = GetServerGame();
    // House 0 is the local player; this decides below whether a refusal is shown or sent.
    gGame.m_User.m_iPlayerID = 0;
    // A new offer, then the same offer again: the pending one is answered.
    EXPECT_EQ(server.ProcessMessageProposeAgreement(-1, 4, 1, 0, 0, -1, -1, -1, 0), 0);
    // The repeated offer adds no second entry and is not counted as an acceptance: the offer stays
    // pending until the answer further down.
    EXPECT_EQ(server.ProcessMessageProposeAgreement(-1, 4, 1, 0, 0, -1, -1, -1, 0), 0);
    EXPECT_EQ(Pending(), 1u);
    // Another house's refusal goes back to it; the local house's is shown.
    m_Told.clear();
    cUIMessageSystem::Get().Clear();
    const ScopedTokenTexts texts(ScopedTokenTexts::Identity({u"T_AM_AlreadyAtPeace"}));
    // House 2 is not the local player, so the refusal goes out as a message and nothing is shown
    // on this screen.
    EXPECT_EQ(server.ProcessMessageProposeAgreement(-1, 5, 2, 3, 0, -1, -1, -1, 0), 6);
    EXPECT_EQ(m_Told, (std::vector<std::string>{"refused 2->3 code 6"}));
    EXPECT_TRUE(PendingUIMessages().empty());
    EXPECT_EQ(server.ProcessMessageProposeAgreement(-1, 5, 0, 3, 0, -1, -1, -1, 0), 6);
    EXPECT_EQ(PendingUIMessages(), (std::vector<std::u16string>{u"T_AM_AlreadyAtPeace"}));
    // The answer resolves the offer; an answer to an agreement that is gone
    // tells the clients to drop it.
    m_Told.clear();
    EXPECT_EQ(server.ProcessMessageAgreementResponse(0, 1), 0);
    EXPECT_EQ(Relation(0, 1), R::RELATION_ALLIANCE);
    // The first answer already removed the agreement. The late one still returns 0, and its only
    // trace is the "remove" line.
    EXPECT_EQ(server.ProcessMessageAgreementResponse(0, 1), 0);
    EXPECT_EQ(m_Told.back(), "remove 0");
    EXPECT_EQ(Pending(), 0u);
    // A mirror of the server's agreement on a client.
    EXPECT_EQ(server.ProcessMessageProposeAgreement(17, 3, 2, 1, 0, -1, -1, -1, 0), 0);
    // An ID of 0 or more marks a copy of an agreement the server has already accepted, so it is
    // stored under that ID. As a new proposal, with ID -1, breaking an alliance at peace would be
    // refused with 8.
    EXPECT_NE(m_Agreements.GetAgreement(17), nullptr);
}

TEST_F(AgreementTest, ClientMirrorsAreAddedAndRemovedByID)
{
    m_Agreements.ClientCreateAgreement(41, 5, 2, 1, 0.0f, -1, -1, -1);
    ASSERT_NE(m_Agreements.GetAgreement(41), nullptr);
    EXPECT_EQ(m_Agreements.FindAgreement(5, 2, 1, -1, -1, -1), m_Agreements.GetAgreement(41));
    // The search respects direction: the same type with the houses exchanged is not a match.
    EXPECT_EQ(m_Agreements.FindAgreement(5, 1, 2, -1, -1, -1), nullptr);
    // Removing an unknown ID is ignored and leaves mirror 41 in place.
    m_Agreements.ClientRemoveAgreement(40);
    m_Agreements.ClientRemoveAgreement(41);
    EXPECT_EQ(Pending(), 0u);
    // Mirrors only follow the server, so adding or removing one tells nothing.
    EXPECT_TRUE(m_Told.empty());
}

TEST_F(AgreementTest, SaveAndLoadKeepThePendingAgreements)
{
    gGame.m_Clock.m_iTickCount = 30;
    // Two seconds are 30 ticks, so the offer ends at 30 + 30 = 60, the value checked after
    // loading.
    EXPECT_EQ(Create(4, 0, 1, 2.0f), 0);
    HoldRegion(5, 2);
    EXPECT_EQ(Create(8, 2, 3, 0.0f, 5), 0);
    // A value other than 0, so that the byte comparison below would notice if the field were not
    // saved.
    m_Agreements.GetAgreement(1)->m_uFlag = 7;
    std::vector<uint8_t> body;
    {
        cByteWriter out(body);
        m_Agreements.Save(out);
    }
    // A header of 12 bytes and 40 bytes for each agreement: 12 + 2 * 40 = 92.
    ASSERT_EQ(body.size(), 12u + 2 * 40u);
    EXPECT_EQ(body[0], 2);
    cAgreementSystem loaded;
    // Gives the target an entry of its own, to show that loading replaces the list and does not
    // add to it.
    loaded.ClientCreateAgreement(9, 6, 0, 1, 0.0f, -1, -1, -1);
    cByteReader in(body.data(), body.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(loaded.GetNextID(), 2);
    ASSERT_EQ(loaded.GetAgreements().size(), 2u);
    // Comparing all 40 bytes covers every field of the agreement, including those without a check
    // of their own.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(loaded.GetAgreements()[i].get(), m_Agreements.GetAgreements()[i].get(), 40), 0);
    EXPECT_EQ(loaded.GetAgreement(0)->m_iExpiryTick, 60);
    EXPECT_EQ(loaded.GetAgreement(1)->m_iRegion, 5);

    // A count the body cannot hold, or a negative one, fails and leaves none.
    for (int32_t count : {3, -1, 0x7fffffff})
    {
        // Each count gets a fresh copy, so only the count differs from the valid body.
        std::vector<uint8_t> bad = body;
        // The count is the last 4 bytes of the header, at offset 8. A count of 3 would need 12 + 3
        // * 40 = 132 bytes, but the body has 92.
        std::memcpy(bad.data() + 8, &count, 4);
        cByteReader badIn(bad.data(), bad.size());
        EXPECT_FALSE(loaded.Load(badIn)) << count;
        // A failed load also drops what the list held before, so the two agreements loaded above
        // are gone after the first bad count.
        EXPECT_TRUE(loaded.GetAgreements().empty());
    }
}
}  // namespace

// The relation table of the houses: its reset values, the index rule shared by
// both orders of a pair, scenario codes, wars, crusades and agreements, what
// is told to the message system, the client's mirror and the chunk
// "GamePoliticalRelationships".
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ByteStream.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "net/cMessageSystem.h"
#include "shell/util_Game.h"

namespace
{
using R = cPoliticalRelationships;

// Three numbers serving two records: a relation change as from, to and code, and in
// NotingAgreements an agreement as type, from and to, so there the field named from holds the
// type.
struct Told
{
    int32_t from, to, code;
    bool operator==(const Told&) const = default;
};

// Notes every relation change the server tells.
class NotingMessages : public cMessageSystemSinglePlayer
{
public:
    // The vector belongs to the fixture and is not copied, so it must outlive this object;
    // TearDown removes the message system before the fixture's members go.
    explicit NotingMessages(std::vector<Told>* pTold) : m_pTold(pTold) {}
    void GameServerMessageRelationshipChanged(int32_t from, int32_t to, int32_t code) override
    {
        m_pTold->push_back({from, to, code});
    }
    std::vector<Told>* m_pTold;
};

class NotingAgreements : public cAgreementSystem
{
public:
    int32_t ServerCreateAgreement(int32_t type, int32_t from, int32_t to, float, int32_t, int32_t,
                                  int32_t) override
    {
        // The request is noted and nothing is applied, so the relation table stays as it was. The
        // tests rely on this when they ask for a second declaration on the same pair.
        created.push_back({type, from, to});
        return 0;
    }
    std::vector<Told> created;
};

class RelationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pOldMessages = std::move(gGame.m_pMessageSystem);
        gGame.m_pMessageSystem = std::make_unique<NotingMessages>(&m_Told);
        g_pAgreementSystem = &m_Agreements;
    }
    void TearDown() override
    {
        // The global points at a member of the fixture and would dangle once the test object is
        // gone.
        g_pAgreementSystem = nullptr;
        gGame.m_pMessageSystem = std::move(m_pOldMessages);
    }
    R m_Table;
    std::vector<Told> m_Told;
    NotingAgreements m_Agreements;
    std::unique_ptr<cMessageSystem> m_pOldMessages;
};

TEST_F(RelationsTest, AResetTableHoldsSixteenHousesAtPeaceEachItselfWithItself)
{
    EXPECT_EQ(m_Table.GetHouseCount(), 16);
    // One cell per unordered pair, a house with itself included: 16 * 17 / 2 = 136.
    EXPECT_EQ(m_Table.GetCellCount(), 136);
    const struct
    {
        int32_t a, b, cell, code;
    } kCases[] = {{3, 3, 9, 5}, {2, 7, 30, 3}, {7, 2, 30, 3}, {0, 0, 0, 5}, {15, 15, 135, 5}, {0, 15, 120, 3}};
    for (const auto& c : kCases)
    {
        // The cell is h * (h + 1) / 2 + l, with h the higher ID and l the lower: 7 and 2 give 28 +
        // 2 = 30 in either order, and 15 with 15 gives 120 + 15 = 135.
        EXPECT_EQ(R::TriangleIndex(c.a, c.b), c.cell) << c.a << "," << c.b;
        EXPECT_EQ(m_Table.GetRelation(c.a, c.b), c.code) << c.a << "," << c.b;
    }
}

TEST_F(RelationsTest, ACrusadeStoresWhoCrusadesAndCountsAsWar)
{
    const struct
    {
        int32_t crusader, target, code;
    } kCases[] = {{5, 2, 1}, {2, 5, 0}};
    for (const auto& c : kCases)
    {
        m_Told.clear();
        m_Table.Reset();
        m_Table.SetCrusade(c.crusader, c.target);
        // Houses 2 and 5 share cell 15 + 2 = 17. Since both orders meet in one cell, the code has
        // to say who crusades: 0 for the lower ID, 1 for the higher.
        EXPECT_EQ(m_Table.GetCells()[17], c.code);
        EXPECT_TRUE(m_Table.AtWar(2, 5));
        EXPECT_TRUE(m_Table.AtWar(5, 2));
        // The change is told in the order of the call, crusader first. The single entry also shows
        // that Reset tells nothing.
        EXPECT_EQ(m_Told, (std::vector<Told>{{c.crusader, c.target, c.code}}));
    }
}

TEST_F(RelationsTest, WarIsDeclaredOnPeaceAndOnAlliesButNotAgain)
{
    const struct
    {
        const char* what;
        int32_t before, after;
        bool told;
    } kCases[] = {{"peace", 3, 2, true}, {"allies", 4, 2, true}, {"war", 2, 2, false}, {"crusade", 0, 0, false}};
    for (const auto& c : kCases)
    {
        m_Told.clear();
        // Writes the raw code without telling anyone, so an entry noted afterwards comes from
        // SetWar. That call names the pair in the other order on purpose.
        m_Table.ClientSetRelation(1, 4, c.before);
        m_Table.SetWar(4, 1);
        EXPECT_EQ(m_Table.GetRelation(1, 4), c.after) << c.what;
        EXPECT_EQ(m_Told.size(), c.told ? 1u : 0u) << c.what;
    }
}

TEST_F(RelationsTest, ScenarioCodesSetThePairSilently)
{
    const struct
    {
        // Scenario codes are not the stored ones: 0 and 1 become war (2), 2 becomes peace (3), 3
        // becomes an alliance (4). The unknown code 9 ends at peace, and a house with itself stays
        // at 5.
        int32_t a, b, code, result;
    } kCases[] = {{4, 4, 2, 5}, {1, 2, 0, 2}, {1, 2, 1, 2}, {1, 2, 2, 3}, {1, 2, 3, 4}, {1, 2, 9, 3}};
    for (const auto& c : kCases)
    {
        m_Table.Reset();
        m_Table.SetRelation(c.a, c.b, c.code);
        EXPECT_EQ(m_Table.GetRelation(c.b, c.a), c.result) << c.a << "," << c.b << " code " << c.code;
    }
    EXPECT_TRUE(m_Told.empty());
}

TEST_F(RelationsTest, AgreementsChangeOnlyThePairsTheyFit)
{
    const struct
    {
        // Type 0 turns peace into war, 1 peace and 2 war into a crusade, 3 an alliance into peace,
        // 4 peace into an alliance, 5 a crusade into peace. The other rows do not fit their type
        // or have an unknown one, and must change nothing. A crusade reads 0 because the sender,
        // 3, has the lower ID.
        int32_t type, before, after;
    } kCases[] = {
        {0, 3, 2}, {1, 3, 0}, {2, 2, 0}, {3, 4, 3}, {3, 3, 3}, {4, 3, 4},
        {4, 2, 2}, {5, 1, 3}, {5, 4, 4}, {6, 2, 2}, {-1, 3, 3},
    };
    for (const auto& c : kCases)
    {
        m_Told.clear();
        m_Table.ClientSetRelation(3, 6, c.before);
        cAgreement agreement;
        agreement.m_iType = c.type, agreement.m_iFromPlayer = 3, agreement.m_iToPlayer = 6;
        m_Table.ApplyAgreement(agreement);
        EXPECT_EQ(m_Table.GetRelation(6, 3), c.after) << "type " << c.type;
        EXPECT_EQ(m_Told.size(), c.before != c.after ? 1u : 0u) << "type " << c.type;
    }
}

TEST_F(RelationsTest, WarsAreDeclaredThroughTheAgreementSystem)
{
    const struct
    {
        int32_t code;
        // Which of the two calls should ask for a war. Allies tell them apart: they are not at
        // peace, so the first stays quiet, but they are not at war, so the second asks.
        bool atPeace, notAtWar;
    } kCases[] = {{3, true, true}, {4, false, true}, {2, false, false}, {1, false, false}};
    for (const auto& c : kCases)
    {
        m_Agreements.created.clear();
        m_Table.ClientSetRelation(0, 1, c.code);
        m_Table.DeclareWarIfAtPeace(0, 1);
        EXPECT_EQ(m_Agreements.created.size(), c.atPeace ? 1u : 0u) << c.code;
        m_Agreements.created.clear();
        m_Table.DeclareWarIfNotAtWar(0, 1);
        // An assertion, because the entry is read by index just below.
        ASSERT_EQ(m_Agreements.created.size(), c.notAtWar ? 1u : 0u) << c.code;
        if (c.notAtWar)
        {
            // Agreement type 0, the declaration of war, from house 0 to house 1.
            EXPECT_EQ(m_Agreements.created[0], (Told{0, 0, 1}));
        }
    }
}

TEST_F(RelationsTest, HousesSharingAKingdomStartAtWarAndALeavingHouseMakesPeace)
{
    struct Kingdoms
    {
        // houses 0, 1 and 3 share a kingdom
        bool HousesShareKingdom(int32_t i, int32_t j) const { return i != 2 && j != 2; }
    };
    m_Table.InitFromKingdoms(4, Kingdoms());
    EXPECT_EQ(m_Table.GetRelation(0, 1), 2);
    EXPECT_EQ(m_Table.GetRelation(3, 1), 2);
    EXPECT_EQ(m_Table.GetRelation(2, 1), 3);
    EXPECT_EQ(m_Table.GetRelation(4, 5), 3);  // not a house of the scenario
    m_Table.MakePeaceWithAll(1);
    // The war of 0 and 1 ends, house 1's cell with itself is left at 5, and the war between 0 and
    // 3 goes on.
    EXPECT_EQ(m_Table.GetRelation(0, 1), 3);
    EXPECT_EQ(m_Table.GetRelation(1, 1), 5);
    EXPECT_EQ(m_Table.GetRelation(0, 3), 2);
    EXPECT_TRUE(m_Told.empty());
}

TEST_F(RelationsTest, WarsBecomeCrusadesWhereTheRatingsNameACrusader)
{
    struct Ratings : cRatingSystem
    {
        // house 2 may crusade against 0, nobody else
        int32_t GetCrusadingHouse(int32_t a, int32_t b, bool) const override
        {
            // The answer is given for the order (2, 0) alone, so the promotion succeeds only if it
            // also asks with the higher ID first.
            return a == 2 && b == 0 ? 2 : -1;
        }
    } ratings;
    // The global points at a local object, so it is set back to null before the function returns.
    g_pRatingSystem = &ratings;
    gGame.m_PlayerList.Clear();
    for (int32_t i = 0; i < 3; ++i)
        gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    // Scenario code 0 sets a war silently, which leaves the promotion as the sole entry in m_Told.
    m_Table.SetRelation(0, 2, 0);
    m_Table.SetRelation(0, 1, 0);
    m_Table.PromoteWarsToCrusades();
    EXPECT_EQ(m_Table.GetRelation(0, 2), 1);  // by the higher ID
    EXPECT_EQ(m_Table.GetRelation(0, 1), 2);
    EXPECT_EQ(m_Told, (std::vector<Told>{{2, 0, 1}}));
    g_pRatingSystem = nullptr;
    gGame.m_PlayerList.Clear();
}

TEST_F(RelationsTest, TheClientMirrorWritesOnlyPairsOfTheTable)
{
    const struct
    {
        // Both IDs must lie in 0 to 15. House 16 is the first one outside: with house 0 its cell
        // would be 136, one past the end.
        int32_t from, to;
        bool stored;
    } kCases[] = {{2, 9, true}, {9, 2, true}, {-1, 0, false}, {0, 16, false}, {16, 16, false}, {3, -7, false}};
    for (const auto& c : kCases)
    {
        const std::vector<int32_t> before = m_Table.GetCells();
        EXPECT_EQ(m_Table.ClientSetRelation(c.from, c.to, 4), c.stored) << c.from << "," << c.to;
        if (!c.stored)
        {
            EXPECT_EQ(m_Table.GetCells(), before) << c.from << "," << c.to;
        }
    }
    EXPECT_EQ(m_Table.GetRelation(9, 2), 4);
}

// ----- the chunk

std::vector<uint8_t> Body(uint32_t version, uint32_t houses, uint32_t bytes, const std::vector<int32_t>& cells)
{
    // The byte count is a parameter of its own and is not taken from the cells, so that a test can
    // write a header that disagrees with what follows.
    cByteWriter w;
    w.WriteU32(version);
    w.WriteU32(houses);
    w.WriteU32(bytes);
    for (int32_t c : cells)
        w.WriteS32(c);
    return w.Take();
}

TEST_F(RelationsTest, FourHousesSaveTenCellsAndLoadIntoASixteenHouseTable)
{
    m_Table.SetCrusade(3, 1);
    m_Table.SetRelation(0, 2, 3);
    cByteWriter w;
    m_Table.Save(w, 4);
    const std::vector<int32_t> ten(m_Table.GetCells().begin(), m_Table.GetCells().begin() + 10);
    // Four houses need 4 * 5 / 2 = 10 cells, 40 bytes, but the header still names the table's 16
    // houses. That is why the load below ends with a full table.
    EXPECT_EQ(w.Buffer(), Body(1, 16, 40, ten));

    R loaded;
    loaded.SetWar(7, 8);  // overwritten: cells past the chunk take their reset values
    cByteReader r(w.Data(), w.Size());
    ASSERT_TRUE(loaded.Load(r));
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(loaded.GetHouseCount(), 16);
    EXPECT_EQ(loaded.GetCellCount(), 136);
    EXPECT_EQ(loaded.GetRelation(1, 3), 1);
    EXPECT_EQ(loaded.GetRelation(2, 0), 4);
    EXPECT_EQ(loaded.GetRelation(7, 8), 3);
    EXPECT_EQ(loaded.GetRelation(12, 12), 5);
}

TEST_F(RelationsTest, ALoadThatDoesNotFitTheTableFailsAndKeepsIt)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> body;
        bool ok;
    } kCases[] = {
        {"any version", Body(7, 16, 4, {2}), true},
        {"a 4-house table", Body(1, 4, 40, std::vector<int32_t>(10, 4)), true},
        {"a table of no houses", Body(1, 0, 0, {}), true},
        {"17 houses", Body(1, 17, 4, {2}), false},
        {"more bytes than the 136 cells", Body(1, 16, 4 * 137, std::vector<int32_t>(137, 2)), false},
        {"more bytes than 10 cells", Body(1, 4, 44, std::vector<int32_t>(11, 2)), false},
        {"bytes past the body", Body(1, 16, 40, {2, 2}), false},
        {"part of a cell", Body(1, 16, 6, {2, 2}), false},
        {"no byte count", std::vector<uint8_t>{1, 0, 0, 0, 16, 0, 0, 0}, false},
    };
    for (const auto& c : kCases)
    {
        R table;
        // A war in the first pair marks the old contents, so a failed load that had already reset
        // or overwritten the table would be noticed.
        table.SetWar(0, 1);
        cByteReader r(c.body.data(), c.body.size());
        EXPECT_EQ(table.Load(r), c.ok) << c.what;
        if (!c.ok)
        {
            EXPECT_EQ(table.GetHouseCount(), 16) << c.what;
            EXPECT_EQ(table.GetRelation(0, 1), 2) << c.what;
        }
    }
    R small;
    const std::vector<uint8_t> body = Body(1, 4, 40, std::vector<int32_t>(10, 4));
    cByteReader r(body.data(), body.size());
    ASSERT_TRUE(small.Load(r));
    // A successful load takes over the house count of the chunk, so the table shrinks from 136
    // cells to 10.
    EXPECT_EQ(small.GetCellCount(), 10);
    EXPECT_EQ(small.GetRelation(3, 2), 4);
    EXPECT_EQ(small.GetRelation(5, 2), 0);  // outside the table
}
}  // namespace

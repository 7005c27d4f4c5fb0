// House ratings, the rating system, the rating tuning commands and the
// "GamePoliticalRatings" chunk.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "HousesFixture.h"
#include "ScriptErrors.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRatingTuning.h"
#include "houses/cVassal.h"
#include "net/cMessageSystem.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"

namespace
{
// The rating messages the server sends: player, type, change, new level.
using RatingMessage = std::tuple<int32_t, int32_t, int32_t, int32_t>;

// Replaces the game's message system and appends each rating change to a list owned by the test.
// pSent must be set before the first message, since it is used without a null check.
struct RecordingMessages : cMessageSystemSinglePlayer
{
    std::vector<RatingMessage>* pSent = nullptr;
    void GameServerMessageRatingChanged(int32_t player, int32_t type, int32_t change, int32_t level) override
    {
        pSent->push_back({player, type, change, level});
    }
};

// Fixture that swaps in its own rating system and a recording message system, and saves the
// tuning, so tests can change all three freely. TearDown puts the globals back before the members
// they point to are destroyed.
class RatingsTest : public HousesTest
{
protected:
    void SetUp() override
    {
        HousesTest::SetUp();
        m_pSavedRatings = g_pRatingSystem;
        g_pRatingSystem = &m_Ratings;
        m_SavedTuning = g_RatingTuning;
        auto messages = std::make_unique<RecordingMessages>();
        messages->pSent = &m_Sent;
        // std::swap needs both sides to have the same type, so the recorder is first moved into a
        // pointer to the base class.
        std::unique_ptr<cMessageSystem> recording = std::move(messages);
        // After the swap the local pointer holds the game's former message system, which is then
        // kept in m_pSavedMessages until TearDown.
        std::swap(gGame.m_pMessageSystem, recording);
        m_pSavedMessages = std::move(recording);
        GetPoliticalRelationships().Reset();
    }
    void TearDown() override
    {
        // Swaps back, which leaves the recorder in m_pSavedMessages, to be freed with the fixture.
        std::swap(gGame.m_pMessageSystem, m_pSavedMessages);
        g_RatingTuning = m_SavedTuning;
        g_pRatingSystem = m_pSavedRatings;
        GetPoliticalRelationships().Reset();
        // The houses hold raw pointers to vassals owned by m_Vassals, so the lists are emptied
        // while those vassals still exist.
        for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
            if (cPlayer* house = gGame.GetPlayer(i))
                house->m_AssignedVassals.clear();
        HousesTest::TearDown();
    }

    // n houses, each fighting every other neutrally, without tick stamps.
    void AddHouses(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            cPlayer& house = AddHouse();
            for (int32_t j = 0; j < cPlayer::kHouses; ++j)
            {
                house.m_FightingModes[j] = cPlayer::kFightingNeutral;
                // m_TickStamps is indexed first by kind of event and then by the other house; -1
                // stands for no stamp. The peace test uses kind 2 for the start of honourable
                // fighting and kind 3 for the declaration of war.
                for (auto& stamps : house.m_TickStamps)
                    stamps[j] = -1;
            }
        }
    }
    cHouseRatings& R(int32_t player) { return *m_Ratings.GetHouseRatings(player); }
    // The ID of the ability of a type from Architect on (IDs below 34 are
    // siege trains and companies).
    static int32_t AbilityID(int32_t type) { return type + 32; }
    // Gives the house an assigned vassal with an ability of the type.
    void GiveAbility(int32_t player, int32_t type) { GiveAbilityID(player, AbilityID(type)); }
    void GiveAbilityID(int32_t player, int32_t id)
    {
        // Each vassal is allocated on its own, so the raw pointer given to the house stays valid
        // when m_Vassals grows.
        m_Vassals.push_back(std::make_unique<cVassal>());
        m_Vassals.back()->AddAbility(id, 1, 1, 0, -1);
        gGame.GetPlayer(player)->m_AssignedVassals.push_back(m_Vassals.back().get());
    }
    // Writes the arrays directly, past the thresholds and the notification, so setting up a case
    // never adds to m_Sent. Points go back to 0 unless given.
    void SetLevels(int32_t player, int32_t type, int32_t level, float points = 0.0f)
    {
        R(player).m_Levels[type] = level;
        R(player).m_Points[type] = points;
    }

    cRatingSystem m_Ratings;
    std::vector<RatingMessage> m_Sent;
    std::vector<std::unique_ptr<cVassal>> m_Vassals;

private:
    cRatingSystem* m_pSavedRatings = nullptr;
    sRatingTuning m_SavedTuning;
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
};

TEST_F(RatingsTest, TheGameObjectOwnsTheRatingSystem)
{
    ASSERT_NE(gGame.m_pRatingSystem, nullptr);
    // House IDs run from 0 to 15. 15 is the last valid one, and 16 gives null rather than a
    // record.
    const cHouseRatings& r = *gGame.m_pRatingSystem->GetHouseRatings(15);
    EXPECT_EQ(r.GetPlayerID(), 15);
    EXPECT_EQ(gGame.m_pRatingSystem->GetHouseRatings(16), nullptr);
}

TEST_F(RatingsTest, ResetTakesTheStartingValues)
{
    g_RatingTuning.StartingRating = 12.5f;
    g_RatingTuning.StartingLevel = 5;
    // The starting values are read at the moment of the reset, so the tuning has to be changed
    // before this call.
    m_Ratings.ResetAll();
    for (int32_t t = 0; t < 3; ++t)
    {
        EXPECT_FLOAT_EQ(R(7).GetPoints(t), 12.5f);
        EXPECT_EQ(R(7).GetLevel(t), 5);
    }
    EXPECT_EQ(R(7).GetPlayerID(), 7);
}

// With the thresholds at 0.0 every surviving change moves the level one step
// in the direction of its sign, and leaves the points at 0.
TEST_F(RatingsTest, ChangesMoveLevelsAtZeroThresholds)
{
    AddHouses(1);
    struct Case
    {
        float points;
        int32_t level;
        float amount;
        int32_t level2;
        float points2;
    };
    // It is the sum of points and amount that meets the thresholds, not the amount alone. 50 - 10
    // = 40 is above 0 and raises the level despite the loss, while 50 - 50 = 0 is at the low
    // threshold and lowers it. At levels 0 and 6 the level stays put, but the points are still
    // cleared.
    const Case cases[] = {
        {0.0f, 3, 0.5f, 4, 0.0f},     // a small gain raises a level
        {0.0f, 3, -0.1f, 2, 0.0f},    // a small loss lowers it
        {50.0f, 3, -10.0f, 4, 0.0f},  // still above the high threshold: up
        {50.0f, 3, -50.0f, 2, 0.0f},  // only down at -50 or less
        {0.0f, 0, -5.0f, 0, 0.0f},    // never below level 0
        {0.0f, 6, 5.0f, 6, 0.0f},     // never above level 6
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.points << " " << c.level << " " << c.amount);
        SetLevels(0, RATING_CHRISTIANITY, c.level, c.points);
        R(0).AddRatingPoints(RATING_CHRISTIANITY, c.amount);
        EXPECT_EQ(R(0).GetLevel(RATING_CHRISTIANITY), c.level2);
        EXPECT_FLOAT_EQ(R(0).GetPoints(RATING_CHRISTIANITY), c.points2);
    }
}

TEST_F(RatingsTest, LevelChangesAreSentOnlyForRealRatings)
{
    AddHouses(2);
    R(1).AddRatingPoints(RATING_HONOR, 5.0f);
    // The tuple reads: house 1, type 2 (honor), one step up, now level 4. The level was 3 before.
    EXPECT_EQ(m_Sent, (std::vector<RatingMessage>{{1, 2, 1, 4}}));
    // The temporary copy starts from the house's current ratings, hence level 4. From then on it
    // moves alone: its change to 3 neither touches the real rating nor sends a message.
    cTempHouseRatings copy(1);
    EXPECT_TRUE(copy.IsTemporary());
    EXPECT_EQ(copy.GetLevel(RATING_HONOR), 4);
    copy.AddRatingPoints(RATING_HONOR, -5.0f);
    EXPECT_EQ(copy.GetLevel(RATING_HONOR), 3);
    EXPECT_EQ(R(1).GetLevel(RATING_HONOR), 4);
    EXPECT_EQ(m_Sent.size(), 1u);
    // No change once the game has a winner, nor for a house out of the game.
    GetServerGame().m_iWinner = 0;
    R(1).AddRatingPoints(RATING_HONOR, 5.0f);
    GetServerGame().m_iWinner = -1;
    // Being out of the game blocks both ways of changing a rating, even SetRatingLevel with
    // notification asked for.
    gGame.GetPlayer(0)->MarkOutOfGame();
    R(0).AddRatingPoints(RATING_HONOR, 5.0f);
    R(0).SetRatingLevel(RATING_HONOR, 6, true);
    EXPECT_EQ(R(1).GetLevel(RATING_HONOR), 4);
    EXPECT_EQ(R(0).GetLevel(RATING_HONOR), 3);
    EXPECT_EQ(m_Sent.size(), 1u);
}

TEST_F(RatingsTest, SetRatingLevelNotifiesOnlyWhenAsked)
{
    AddHouses(1);
    R(0).SetRatingLevel(RATING_CHIVALRY, 5, false);
    R(0).SetRatingLevel(RATING_HONOR, 1, true);
    // Repeating the call with the level already reached must not send a second message.
    R(0).SetRatingLevel(RATING_HONOR, 1, true);
    EXPECT_EQ(R(0).GetLevel(RATING_CHIVALRY), 5);
    EXPECT_FLOAT_EQ(R(0).GetPoints(RATING_HONOR), 50.0f);
    // The change sent is the whole difference, 1 - 3 = -2, not a single step. The silent chivalry
    // change to 5 is absent from the list.
    EXPECT_EQ(m_Sent, (std::vector<RatingMessage>{{0, 2, -2, 1}}));
}

TEST_F(RatingsTest, AddRatingOfAllTypesChangesEachInOrder)
{
    AddHouses(1);
    R(0).AddRating(RATING_ALL, -60);
    R(0).AddRating(3, 100);
    // RATING_ALL runs through types 0, 1 and 2 in that order. The second call, with type 3, leaves
    // no trace, because no such rating exists.
    EXPECT_EQ(m_Sent, (std::vector<RatingMessage>{{0, 0, -1, 2}, {0, 1, -1, 2}, {0, 2, -1, 2}}));
}

// Events that change nothing, and their counterparts that do.
TEST_F(RatingsTest, EventsWithoutAChange)
{
    AddHouses(3);
    cVassal knight;
    // The executed knight belongs to house 1, so it is house 0's fighting mode toward house 1 that
    // decides whether honor is lost.
    knight.m_iPlayerID = 1;
    knight.m_iPowerLevel = POWER_LESSER;
    SetLevels(0, RATING_HONOR, 3);
    // With no quarter declared the execution is free. After the switch to honourable fighting the
    // same call lowers honor from 3 to 2.
    gGame.GetPlayer(0)->DeclareNoQuarter(1);
    R(0).ExecuteKnight(knight);
    EXPECT_EQ(R(0).GetLevel(RATING_HONOR), 3);
    gGame.GetPlayer(0)->DeclareFightHonorably(1);
    R(0).ExecuteKnight(knight);
    EXPECT_EQ(R(0).GetLevel(RATING_HONOR), 2);

    cVassal agent;
    agent.m_iType = VASSAL_AGENT;
    SetLevels(2, RATING_HONOR, 3);
    // The execution above has already sent a message, so the free hires are checked against this
    // count and not against an empty list.
    const size_t sentBefore = m_Sent.size();
    for (uint8_t subType : {uint8_t(0), uint8_t(3)})  // spy, fair maiden
    {
        agent.m_uSubType = subType;
        R(2).HireMercenary(agent);
    }
    EXPECT_EQ(m_Sent.size(), sentBefore);
    agent.m_uSubType = 7;  // thieves
    R(2).HireMercenary(agent);
    // One step down is enough to show the cost: the points stood at 0, so a loss lowers the level
    // at the default thresholds.
    EXPECT_EQ(R(2).GetLevel(RATING_HONOR), 2);

    // No quarter toward oneself costs nothing.
    R(1).DeclareNoQuarter(1);
    EXPECT_EQ(R(1).GetLevel(RATING_CHIVALRY), 3);
}

TEST_F(RatingsTest, DeclaringWarAsCrusaderOrWithBlessingCostsNoHonor)
{
    AddHouses(3);
    // Only house 0 gets the crusader vassal, so the two later declarations by house 1 have to rely
    // on the blessing alone.
    GiveAbility(0, ABILITY_CRUSADER);
    SetLevels(0, RATING_HONOR, 3);
    SetLevels(1, RATING_HONOR, 3);
    R(0).DeclareWar(1);  // house 0 is the crusader against 1
    EXPECT_EQ(R(0).GetLevel(RATING_HONOR), 3);
    SetLevels(2, RATING_CHRISTIANITY, 2);
    R(1).DeclareWar(2);  // blessed: the target is at christianity level 2
    EXPECT_EQ(R(1).GetLevel(RATING_HONOR), 3);
    // Raising the target's christianity by one level, from 2 to 3, removes the blessing, and the
    // same declaration now costs honor.
    SetLevels(2, RATING_CHRISTIANITY, 3);
    R(1).DeclareWar(2);
    EXPECT_EQ(R(1).GetLevel(RATING_HONOR), 2);
}

TEST_F(RatingsTest, CrusadingHouse)
{
    AddHouses(2);
    // Expected is the result of GetCrusadingHouse: 0 for the first house passed, 1 for the second,
    // -1 for no crusade. The field declared is passed on as the third argument.
    struct Case
    {
        const char* name;
        std::vector<int32_t> abilitiesA, abilitiesB;
        int32_t christianityA, christianityB;
        bool kingA, declared;
        int32_t expected;
    };
    // The rows come in pairs that differ in one condition. A target at christianity 0 makes house
    // 0 the crusader, but a saintly vassal shields it. A king needs a lead of 5 levels: 6 against
    // 1 is enough, 5 against 1 is not, and without a kingdom even 6 against 1 gives nothing.
    const Case cases[] = {
        {"two saintly houses", {ABILITY_SAINTLY}, {ABILITY_SAINTLY}, 3, 3, false, true, -1},
        {"crusader vassal at equal levels", {ABILITY_CRUSADER}, {}, 3, 3, false, false, 0},
        {"declared, neither has an ability", {}, {}, 3, 3, false, true, 0},
        {"crusader vassal on the other side", {}, {ABILITY_CRUSADER}, 3, 3, false, false, 1},
        {"saintly target", {}, {ABILITY_SAINTLY}, 3, 0, false, false, -1},
        {"godless target", {}, {}, 1, 0, false, false, 0},
        {"godless attacker", {}, {}, 0, 1, false, false, 1},
        {"king by 5", {}, {}, 6, 1, true, false, 0},
        {"king by 4", {}, {}, 5, 1, true, false, -1},
        {"no king by 5", {}, {}, 6, 1, false, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both houses live through all the cases, so vassals and kingdoms of the case before must
        // go first, or they would decide the next one.
        for (int32_t i = 0; i < 2; ++i)
        {
            gGame.GetPlayer(i)->m_AssignedVassals.clear();
            gGame.GetPlayer(i)->m_OwnedKingdoms.clear();
        }
        for (int32_t a : c.abilitiesA)
            GiveAbility(0, a);
        for (int32_t b : c.abilitiesB)
            GiveAbility(1, b);
        if (c.kingA)
            gGame.GetPlayer(0)->m_OwnedKingdoms = {1};
        SetLevels(0, RATING_CHRISTIANITY, c.christianityA);
        SetLevels(1, RATING_CHRISTIANITY, c.christianityB);
        EXPECT_EQ(m_Ratings.GetCrusadingHouse(0, 1, c.declared), c.expected);
    }
}

// Abilities count by their type: IDs 21, 22 and 19 are company abilities, the
// crusader, saintly and diplomatic ones are IDs 53, 54 and 51.
TEST_F(RatingsTest, VassalAbilitiesCountByTypeNotByID)
{
    AddHouses(1);
    cPlayer& house = *gGame.GetPlayer(0);
    // The first three rows use the type numbers themselves as IDs and must count for nothing. The
    // last three are the same types moved up by 32, for example 21 + 32 = 53 for the crusader.
    const struct
    {
        int32_t id;
        bool crusader, saintly, diplomatic;
    } cases[] = {
        {ABILITY_CRUSADER, false, false, false},
        {ABILITY_SAINTLY, false, false, false},
        {ABILITY_DIPLOMATIC, false, false, false},
        {53, true, false, false},
        {54, false, true, false},
        {51, false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        house.m_AssignedVassals.clear();
        GiveAbilityID(0, c.id);
        // GiveAbilityID adds the ability with level 1 and second value 1. Both are overwritten
        // here, so the diplomatic row gives a bonus that is not 0.
        m_Vassals.back()->m_Abilities.back().m_iLevel = 4;  // a Diplomatic ability for every rating
        m_Vassals.back()->m_Abilities.back().m_iSecond = 5;
        EXPECT_EQ(house.HasCrusaderVassal(), c.crusader);
        EXPECT_EQ(house.HasSaintlyVassal(), c.saintly);
        EXPECT_EQ(house.GetDiplomaticBonus(RATING_HONOR) != 0, c.diplomatic);
    }
}

TEST_F(RatingsTest, ChurchBlessing)
{
    AddHouses(2);
    struct Case
    {
        bool king;
        int32_t attacker, target;
        bool blessed;
    };
    // There are two separate ways to a blessing: a target at christianity level 2, even for an
    // attacker at 0, or an attacker who is a king at level 6. Level 6 without a kingdom fails, and
    // so does a king at level 5.
    const Case cases[] = {
        {false, 6, 3, false}, {false, 0, 2, true}, {true, 6, 3, true}, {true, 5, 3, false}, {true, 6, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.king << " " << c.attacker << " " << c.target);
        gGame.GetPlayer(0)->m_OwnedKingdoms = c.king ? std::vector<int32_t>{1} : std::vector<int32_t>{};
        SetLevels(0, RATING_CHRISTIANITY, c.attacker);
        SetLevels(1, RATING_CHRISTIANITY, c.target);
        EXPECT_EQ(m_Ratings.HasChurchBlessing(0, 1), c.blessed);
    }
}

TEST_F(RatingsTest, WarOnAnAllyMakesThreeHonorChanges)
{
    AddHouses(2);
    // Relation 3 is what turns a plain declaration into a broken alliance and a war on an ally as
    // well.
    GetPoliticalRelationships().SetRelation(0, 1, 3);  // allied
    cAgreement war;
    war.m_iType = 0;
    war.m_iFromPlayer = 0;
    war.m_iToPlayer = 1;
    m_Ratings.ApplyAgreementEvent(war, 0);
    // One agreement gives three separate changes, each sent on its own, so honor falls 3, 2, 1, 0
    // rather than in one jump.
    EXPECT_EQ(m_Sent, (std::vector<RatingMessage>{{0, 2, -1, 2}, {0, 2, -1, 1}, {0, 2, -1, 0}}));
    // The amounts in their order: break alliance, declare war, on an ally.
    m_Sent.clear();
    // Amounts of different sign make the order visible. Honor starts this round at 0, so the +10
    // for the broken alliance must come first to reach level 1, from where it falls back to 0. In
    // the reverse order the loss would be lost at the floor and the level would end at 1.
    g_RatingTuning.Honor_BreakAlliance = 10.0f;
    g_RatingTuning.Honor_DeclareWar = 0.0f;
    g_RatingTuning.Honor_DeclareWarOnAlly = -10.0f;
    m_Ratings.ApplyAgreementEvent(war, 0);
    EXPECT_EQ(m_Sent, (std::vector<RatingMessage>{{0, 2, 1, 1}, {0, 2, -1, 0}}));
    EXPECT_EQ(R(0).GetLevel(RATING_HONOR), 0);
    // Only the house that declares the war is charged, not its target.
    EXPECT_EQ(R(1).GetLevel(RATING_HONOR), 3);
}

TEST_F(RatingsTest, PeaceAfterHonourableFighting)
{
    AddHouses(2);
    cPlayer& a = *gGame.GetPlayer(0);
    cPlayer& b = *gGame.GetPlayer(1);
    // Both houses count as having fought honourably throughout: house 0 began at tick 40, before
    // the war at 100, and house 1 at 100 itself, so the same tick still qualifies.
    a.m_TickStamps[3][1] = 100;  // war declared
    b.m_TickStamps[3][0] = 100;
    a.m_TickStamps[2][1] = 40;   // honourable fighting from before the war
    b.m_TickStamps[2][0] = 100;
    cAgreement peace;
    peace.m_iType = 5;
    peace.m_iFromPlayer = 0;
    peace.m_iToPlayer = 1;
    m_Ratings.ApplyAgreementEvent(peace, 3);
    // The order is by reason and not by house: first the honor of peace for both, 3 to 4, then the
    // honor of the war for both, 4 to 5.
    EXPECT_EQ(m_Sent, (std::vector<RatingMessage>{{0, 2, 1, 4}, {1, 2, 1, 4}, {0, 2, 1, 5}, {1, 2, 1, 5}}));
    // The war stamps are cleared by the peace, so a later peace cannot reward the same war again.
    EXPECT_EQ(a.m_TickStamps[3][1], -1);
    EXPECT_EQ(b.m_TickStamps[3][0], -1);
    // A second peace without a war gives the peace honor alone; an honourable
    // start after the war's declaration gives nothing for the war.
    m_Sent.clear();
    a.m_TickStamps[3][1] = 100;
    // Starting one tick after the declaration, 101 against 100, already loses the reward for the
    // war.
    a.m_TickStamps[2][1] = 101;
    b.m_TickStamps[2][0] = -1;
    m_Ratings.ApplyAgreementEvent(peace, 3);
    EXPECT_EQ(m_Sent, (std::vector<RatingMessage>{{0, 2, 1, 6}, {1, 2, 1, 6}}));
}

TEST_F(RatingsTest, AllianceAcceptedRaisesBothHonors)
{
    AddHouses(2);
    cAgreement alliance;
    alliance.m_iType = 4;
    alliance.m_iFromPlayer = 1;
    alliance.m_iToPlayer = 0;
    // Only event 3 counts for an alliance; events 0 and 4 change nothing. A war differs from this,
    // as it takes effect with event 0.
    m_Ratings.ApplyAgreementEvent(alliance, 0);
    m_Ratings.ApplyAgreementEvent(alliance, 4);
    EXPECT_TRUE(m_Sent.empty());
    m_Ratings.ApplyAgreementEvent(alliance, 3);
    // The house that made the offer is changed first, so house 1 comes before house 0 here.
    EXPECT_EQ(m_Sent, (std::vector<RatingMessage>{{1, 2, 1, 4}, {0, 2, 1, 4}}));
}

// With thresholds far apart the points keep the amounts of the events.
class RatingAmountsTest : public RatingsTest
{
protected:
    void SetUp() override
    {
        RatingsTest::SetUp();
        // No amount in these tests comes near one million, so levels stay at 3 and the points hold
        // the exact sum of what the events added.
        g_RatingThresholds.m_fLow = -1.0e6f;
        g_RatingThresholds.m_fHigh = 1.0e6f;
        AddHouses(3);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t t = 0; t < 3; ++t)
                SetLevels(i, t, 3);
    }
    void TearDown() override
    {
        // The thresholds are a global of their own and not part of g_RatingTuning, so the base
        // fixture does not restore them.
        g_RatingThresholds = sRatingThresholds();
        RatingsTest::TearDown();
    }
    // Checks the three sums and then clears them, so each call sees just the events since the
    // previous call for that house. The order of calls in a test therefore matters.
    void ExpectPoints(int32_t player, float chivalry, float christianity, float honor)
    {
        EXPECT_FLOAT_EQ(R(player).GetPoints(RATING_CHIVALRY), chivalry);
        EXPECT_FLOAT_EQ(R(player).GetPoints(RATING_CHRISTIANITY), christianity);
        EXPECT_FLOAT_EQ(R(player).GetPoints(RATING_HONOR), honor);
        for (int32_t t = 0; t < 3; ++t)
            SetLevels(player, t, 3);
    }
    // A house vassal with a Diplomatic ability for honor.
    void GiveDiplomat(int32_t player, int32_t second)
    {
        m_Vassals.push_back(std::make_unique<cVassal>());
        m_Vassals.back()->AddAbility(AbilityID(ABILITY_DIPLOMATIC), 3, second, 0, -1);
        gGame.GetPlayer(player)->m_AssignedVassals.push_back(m_Vassals.back().get());
    }
};

TEST_F(RatingAmountsTest, DiplomaticBonus)
{
    // The bonus is a percentage that works in the house's favour both ways: a loss of 100 shrinks
    // to 50 and a gain of 20 grows to 30.
    GiveDiplomat(0, 5);  // +50
    R(0).AddRatingPoints(RATING_HONOR, -100.0f);
    ExpectPoints(0, 0, 0, -50.0f);
    R(0).AddRatingPoints(RATING_HONOR, 20.0f);
    ExpectPoints(0, 0, 0, 30.0f);
    R(0).AddRatingPoints(RATING_CHIVALRY, 20.0f);  // another rating type: as it is
    ExpectPoints(0, 20.0f, 0, 0);
    for (int32_t i = 0; i < 5; ++i)
        GiveDiplomat(1, 6);  // -25 each, bounded at -100
    // Five times -25 would be -125, so this shows the lower bound.
    EXPECT_EQ(gGame.GetPlayer(1)->GetDiplomaticBonus(RATING_HONOR), -100);
    // Back to the default thresholds in mid-test, because the next check is about the level and
    // not the points.
    g_RatingThresholds = sRatingThresholds();
    // A gain of 20 becomes 0, is still added and at the low threshold 0.0 lowers the level.
    R(1).AddRatingPoints(RATING_HONOR, 20.0f);
    EXPECT_EQ(R(1).GetLevel(RATING_HONOR), 2);
}

TEST_F(RatingAmountsTest, EventAmounts)
{
    // One holy parcel and one city for the enemy, plus a church of house 0's own, let the same
    // calls be compared by owner and by kind of parcel.
    cServerResourceParcel& church = AddParcel(1, cServerResourceParcel::KIND_CHURCH);
    church.m_iOwner = 0;
    cServerResourceParcel& city = AddParcel(2, cServerResourceParcel::KIND_CITY);
    city.m_iOwner = 1;
    cServerResourceParcel& enemyChurch = AddParcel(3, cServerResourceParcel::KIND_CHURCH);
    enemyChurch.m_iOwner = 1;
    cServerResourceParcel& cathedral = AddParcel(4, cServerResourceParcel::KIND_CATHEDRAL);
    cathedral.m_iOwner = 1;

    R(0).Pillage(1, 10);  // own church: 10 × -0.1 × 2 × 2
    ExpectPoints(0, 0, -4.0f, 0);
    // While house 0 is the crusader, pillaging and razing house 1's church cost nothing. Conquest
    // brings christianity as well as chivalry.
    GetPoliticalRelationships().SetCrusade(0, 1);
    R(0).Pillage(3, 10);  // the crusader pillaging the target's land
    R(0).Raze(3);
    ExpectPoints(0, 0, 0, 0);
    R(0).ConquerRegion(nullptr, 1);  // and conquering from the target
    ExpectPoints(0, 10.0f, 25.0f, 0);
    // Setting the relation to 0, war, also ends the effect of the crusade: razing the same church
    // now costs 50 christianity, and conquest gives no christianity any more.
    GetPoliticalRelationships().SetRelation(0, 1, 0);
    R(0).Raze(2);
    ExpectPoints(0, 0, 0, -100.0f);
    R(0).Raze(3);
    ExpectPoints(0, 0, -50.0f, 0);
    gGame.GetPlayer(0)->DeclareFightHonorably(1);
    R(0).ConquerRegion(nullptr, 1);
    // Fighting honourably raises the chivalry for a conquest from 10 to 15.
    ExpectPoints(0, 15.0f, 0, 0);

    // A battle on the enemy's cathedral, without blessing, beside an ally at war with the enemy.
    GetPoliticalRelationships().SetRelation(0, 2, 3);
    GetPoliticalRelationships().SetRelation(2, 1, 0);
    R(0).StartBattle(&cathedral, 1);
    // Two effects of one battle: -50 christianity for fighting on the enemy's cathedral and +10
    // honor for standing beside the ally.
    ExpectPoints(0, 0, -50.0f, 10.0f);
    R(1).StartBattle(&cathedral, 0);  // on its own cathedral
    // The sign follows the owner of the ground: for house 1 the same cathedral is its own and
    // brings 25.
    ExpectPoints(1, 0, 25.0f, 0);

    cVassal captain;
    captain.m_iType = VASSAL_MERCENARY_CAPTAIN;
    R(0).HireMercenary(captain);
    ExpectPoints(0, 0, 0, 2.0f);
    // With the captain among the house's unassigned vassals, hiring costs 10 chivalry on top of
    // the usual 2 honor.
    gGame.GetPlayer(0)->m_UnassignedVassals.push_back(&captain);
    R(0).HireMercenary(captain);
    // Emptied at once, because the list holds a raw pointer to a local variable of this test.
    gGame.GetPlayer(0)->m_UnassignedVassals.clear();
    ExpectPoints(0, -10.0f, 0, 2.0f);

    cVassal knight;
    knight.m_iPowerLevel = POWER_REGIONAL;
    R(0).PayRansom(knight);
    R(0).OfferKnightForRansom(knight);
    // The sum of two events, paying a ransom and offering a knight, since nothing was cleared
    // between them.
    ExpectPoints(0, 12.5f, 0, 12.5f);
    knight.m_Requirements.resize(1);  // a special vassal
    // A power level without an amount of its own makes sure the -50 comes from the knight being
    // special and from nothing else.
    knight.m_iPowerLevel = 4;         // no power level amount
    R(0).FailToRansom(knight);
    ExpectPoints(0, -50.0f, 0, 0);
}

// The battle formulas, read through the truncated winner's gain and the loser's loss.
class BattleRatingsTest : public RatingsTest
{
protected:
    void SetUp() override
    {
        RatingsTest::SetUp();
        AddHouses(2);
        // House 0: 2 troop companies of 3; house 1: 4 of 5.
        m_Own.m_iOwnerPlayerId = 0;
        m_Own.m_iTroopCompanies = 2;
        m_Own.m_iCompanies = 3;
        m_Enemy.m_iOwnerPlayerId = 1;
        m_Enemy.m_iTroopCompanies = 4;
        m_Enemy.m_iCompanies = 5;
        m_Combat.m_Armies = {&m_Own, &m_Enemy};
        m_Combat.m_iWinner = 0;
        m_Combat.m_iLoser = 1;
        // The parcel belongs to the loser, so a city's siege value strengthens house 1's count. It
        // has no effect until a test links the parcel to the battle.
        m_Parcel.m_iOwner = 1;
    }
    cServerResourceArmyData m_Own, m_Enemy;
    cServerResourceBattleData m_Combat;
    cServerResourceParcel m_Parcel{cServerResourceParcel::KIND_NORMAL};
};

TEST_F(BattleRatingsTest, CompaniesCountedByCombatKind)
{
    // Open field: troops only, 4 / 2 × 6 = 12, × 2.0.
    EXPECT_EQ(R(0).BattleOver(m_Combat), 24);
    // Fief: every company, 5 / 3 × 8 × 2.0 = 26.67.
    m_Combat.m_iKind = cServerResourceBattleData::KIND_FIEF;
    EXPECT_EQ(R(0).BattleOver(m_Combat), 26);
    // The loser weighs its own 5 against the winner's 3: 5 / 3 × 8 × -2.0,
    // halved while fighting the winner honourably.
    gGame.GetPlayer(1)->DeclareFightHonorably(0);
    EXPECT_FLOAT_EQ(R(1).BattleOverChivalry(m_Combat), 5.0f / 3.0f * 8.0f * -2.0f * 0.5f);
}

TEST_F(BattleRatingsTest, CitySiegeIndexesTheTableByLevelField)
{
    m_Combat.m_iKind = cServerResourceBattleData::KIND_CITY;
    m_Parcel.m_iKind = cServerResourceParcel::KIND_CITY;
    // The level is used directly as a table index from 0, so level 2 picks the third value, 300.
    m_Parcel.m_iCityLevel = 2;
    m_Combat.m_pParcel = &m_Parcel;
    // An empty table counts 0: as a fief.
    EXPECT_EQ(R(0).BattleOver(m_Combat), 26);
    GSInterpreter* p = gGame.GetInterpreter() ? gGame.GetInterpreter() : gGame.CreateInterpreter();
    // The table is part of g_RatingTuning, so the fixture's TearDown takes it away again.
    ASSERT_TRUE(p->ExecuteString(u"100 200 300 400 500 SetChivalry_CitySiegeValues"));
    // The enemy owns the city: (5 + 300) / 3 × (8 + 300) × 2.0.
    EXPECT_EQ(R(0).BattleOver(m_Combat), int32_t(305.0f / 3.0f * 308.0f * 2.0f));
    // An index past the five entries has to count as 0, as with the empty table, instead of
    // reading outside it.
    m_Parcel.m_iCityLevel = 7;  // beyond the table
    EXPECT_EQ(R(0).BattleOver(m_Combat), 26);
}

TEST_F(BattleRatingsTest, NoCountedCompanyOnTheDividingSideChangesNothing)
{
    // The winner's count is the divisor for both sides, so 0 needs its own path: the result is 0
    // and no rating moves.
    m_Own.m_iTroopCompanies = 0;  // open field: the winner counts nothing
    EXPECT_EQ(R(0).BattleOver(m_Combat), 0);
    m_Enemy.m_iTroopCompanies = 0;
    // The loser's formula divides by the winner's count as well and has to return a plain 0 here.
    EXPECT_FLOAT_EQ(R(1).BattleOverChivalry(m_Combat), 0.0f);
    EXPECT_TRUE(m_Sent.empty());
}

TEST_F(RatingsTest, ChunkWritesEveryHouseOfTheGame)
{
    AddHouses(3);
    SetLevels(2, RATING_HONOR, 6, 1.5f);
    std::vector<uint8_t> body;
    cByteWriter out(body);
    m_Ratings.Save(out, 3);
    // A count of 4 bytes followed by 28 bytes for each house: 4 + 3 × 28 = 88. A new saved field
    // changes this number and with it the format of the chunk.
    EXPECT_EQ(body.size(), 88u);

    cRatingSystem loaded;
    // House 5 is not among the three saved houses. Its altered level shows whether Load clears old
    // values before reading.
    loaded.GetHouseRatings(5)->m_Levels[0] = 1;
    cByteReader in(body.data(), body.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(loaded.GetRatingLevel(2, RATING_HONOR), 6);
    EXPECT_FLOAT_EQ(loaded.GetHouseRatings(2)->GetPoints(RATING_HONOR), 1.5f);
    EXPECT_EQ(loaded.GetRatingLevel(5, RATING_CHIVALRY), 3);  // reset first
}

TEST_F(RatingsTest, ChunkWithABadCountOrShortBodyFails)
{
    struct Case
    {
        int32_t count;
        size_t records;
    };
    // The first case supplies all 17 records, so it can only fail for a count above the 16 houses.
    // The last has a valid count but a body one record short.
    for (const Case& c : {Case{17, 17}, Case{-1, 0}, Case{3, 2}})
    {
        SCOPED_TRACE(c.count);
        std::vector<uint8_t> body;
        cByteWriter out(body);
        out.WriteS32(c.count);
        for (size_t i = 0; i < c.records; ++i)
            cHouseRatings(int32_t(i)).Save(out);
        cByteReader in(body.data(), body.size());
        EXPECT_FALSE(m_Ratings.Load(in));
    }
}

TEST_F(RatingsTest, ChristianityTickEveryMinute)
{
    AddHouses(1);
    cServerResourceParcel& cathedral = AddParcel(1, cServerResourceParcel::KIND_CATHEDRAL);
    cathedral.m_iOwner = 0;
    // House 0 gets the region as well as the cathedral in it, before any tick is counted.
    AddRegion(4, {1});
    gGame.GetPlayer(0)->AddRegionID(4);
    SetLevels(0, RATING_CHRISTIANITY, 3);
    // Tick 0 is a multiple of 900 too but must give nothing, and 899 is the last tick before the
    // first full minute.
    for (int32_t tick : {0, 899})
    {
        GetServerGame().m_iTick = tick;
        m_Ratings.UpdateChristianityTicks();
    }
    EXPECT_EQ(R(0).GetLevel(RATING_CHRISTIANITY), 3);
    // 900 ticks make one minute, so this is the first tick that pays.
    GetServerGame().m_iTick = 900;
    m_Ratings.UpdateChristianityTicks();
    EXPECT_EQ(R(0).GetLevel(RATING_CHRISTIANITY), 4);
}

// ---- the tuning commands

class RatingTuningTest : public RatingsTest
{
protected:
    void SetUp() override
    {
        RatingsTest::SetUp();
        // If attaching fails, SetUp must stop here, since m_p would stay null.
        ASSERT_NO_FATAL_FAILURE(m_Script.Attach());
        m_p = m_Script.p;
    }
    void TearDown() override
    {
        // Detached first, while the game state set up by the base fixture is still there.
        m_Script.Detach();
        RatingsTest::TearDown();
    }
    // Pushes the operand and runs the command.
    void Run(const GSObject& operand, const char16_t* pCommand)
    {
        m_p->PushObject(operand);
        // A failed assertion here ends just this helper; the test itself carries on.
        ASSERT_TRUE(m_p->ExecuteString(pCommand));
    }
    ScriptErrors m_Script;
    GSInterpreter* m_p = nullptr;
};

TEST_F(RatingTuningTest, OperandConversions)
{
    // Commands for whole numbers cut reals toward zero, so -2.9 becomes -2, but round fixed-point
    // values down: -640 / 256 = -2.5 becomes -3.
    Run(GSObject::Real(2.9f), u"SetStartingLevel");
    EXPECT_EQ(g_RatingTuning.StartingLevel, 2);
    Run(GSObject::Real(-2.9f), u"SetStartingLevel");
    EXPECT_EQ(g_RatingTuning.StartingLevel, -2);
    Run(GSObject::Fixed8(-640), u"SetStartingLevel");  // -2.5
    EXPECT_EQ(g_RatingTuning.StartingLevel, -3);
    Run(GSObject::Real(-7.9f), u"SetHonor_ExecuteLesserKnight");
    EXPECT_EQ(g_RatingTuning.Honor_ExecuteKnight[0], -7);
    Run(GSObject::Fixed8(-1920), u"SetHonor_DeclareWar");  // -7.5
    // A command for a fractional value keeps the fraction: -1920 / 256 = -7.5.
    EXPECT_FLOAT_EQ(g_RatingTuning.Honor_DeclareWar, -7.5f);
    Run(GSObject::Integer(3), u"SetChivalry_FailToRansomSpecialKnight");
    // Ransom and execution amounts lie in arrays by knight rank: index 0 is the lesser knight, and
    // index 4, after the ranks, is the special one.
    EXPECT_FLOAT_EQ(g_RatingTuning.Chivalry_FailToRansom[4], 3.0f);
    EXPECT_TRUE(m_Script.texts.empty());
}

TEST_F(RatingTuningTest, BadOperandsLeaveTheValue)
{
    ASSERT_TRUE(m_p->ExecuteString(u"SetHonor_MakePeace"));
    ASSERT_TRUE(m_p->ExecuteString(u"\"text\" SetHireThievesHonor"));
    EXPECT_FLOAT_EQ(g_RatingTuning.Honor_MakePeace, 20.0f);
    EXPECT_EQ(g_RatingTuning.HireThievesHonor, -100);
    // Two bad commands leave three error texts, so the number of texts is not the number of failed
    // commands.
    m_Script.Expect({"Operand Stack Underflow", "Invalid Operand Type", "Invalid Operand Type"});
}

TEST_F(RatingTuningTest, CitySiegeValuesStoreNothingAfterABadOperand)
{
    ASSERT_TRUE(m_p->ExecuteString(u"1 2 3 4 5 SetChivalry_CitySiegeValues"));
    // The last operand is on top of the stack, yet the table keeps the order in which the values
    // were written.
    EXPECT_EQ(g_RatingTuning.Chivalry_CitySiegeValues, (std::vector<float>{1, 2, 3, 4, 5}));
    // Good values stand on both sides of the bad one, so a table filled while the operands are
    // being read would show a 9.
    ASSERT_TRUE(m_p->ExecuteString(u"9 9 \"x\" 9 9 SetChivalry_CitySiegeValues"));
    EXPECT_EQ(g_RatingTuning.Chivalry_CitySiegeValues, (std::vector<float>{1, 2, 3, 4, 5}));
    m_Script.Expect({"Invalid Operand Type"});
}

TEST_F(RatingTuningTest, TheRatingsScriptSetsEveryValueToItsDefault)
{
    // Four fields of different groups are moved off their defaults, so the comparison below passes
    // only if the script really writes them. The other fields are not checked this way.
    sRatingTuning changed;
    changed.StartingRating = 1.0f;
    changed.HireBrigandHonor = 1;
    changed.Christianity_RazeFarm = 1.0f;
    changed.Honor_ExecuteKnight[4] = 1;
    g_RatingTuning = changed;
    cFileSystem::SetInstallFolder(GAME_SOURCE_DIR "/Data");
    ASSERT_TRUE(m_p->ExecuteString(u"\"ratings.gs\" run"));
    // An empty list means the script must run without a single error.
    m_Script.Expect({});
    const sRatingTuning defaults;
    EXPECT_FLOAT_EQ(g_RatingTuning.StartingRating, defaults.StartingRating);
    EXPECT_EQ(g_RatingTuning.HireBrigandHonor, defaults.HireBrigandHonor);
    EXPECT_FLOAT_EQ(g_RatingTuning.Christianity_RazeFarm, defaults.Christianity_RazeFarm);
    EXPECT_EQ(g_RatingTuning.Honor_ExecuteKnight[4], defaults.Honor_ExecuteKnight[4]);
    // Compared with a literal, so this amount is pinned even if the default and the script were
    // changed together. The pillage example, 10 × -0.1 × 2 × 2 = -4, depends on it.
    EXPECT_FLOAT_EQ(g_RatingTuning.Christianity_PenaltyPerTilePillaged, -0.1f);
}
}

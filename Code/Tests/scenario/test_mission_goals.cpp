// Mission goals: the judging of every kind for the win and the lose list, the
// goal groups of a house, the file rows and the "GameMissionGoals" chunk.
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TempFolder.h"
#include "houses/HousesFixture.h"
#include "houses/cPlayerList.h"
#include "houses/cRatingSystem.h"
#include "interface/PhraseKeywords.h"
#include "resource/cServerGame.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScriptImplementation.h"
#include "shell/cMissionGoalUI.h"
#include "shell/util_Game.h"

// Checks mission goals from a single goal's judgement up to the editor and the list boxes. The
// fixture seats three houses, ids 0 to 2, in a resource scenario running at 15 ticks a second,
// with ratings of its own behind the global pointer. Tests build goals with Goal(), move them into
// the win or the lose list of m_Goals and ask for a verdict through Judge(), or put goals through
// the save chunk and the scenario row and compare. GoalListsTest also publishes m_Goals as the
// scenario's list, because the editing functions and list boxes reach it through a global. Lists
// are sorted after goals are added out of order, since a house's goals are looked up as one index
// range.
class MissionGoalsTest : public HousesVassalsTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the houses below are added to the game it
        // prepares.
        HousesVassalsTest::SetUp();
        m_pSavedRatings = g_pRatingSystem;
        // The global points into this fixture from here on, so TearDown must put the saved pointer
        // back before the object goes away.
        g_pRatingSystem = &m_Ratings;
        GetScriptInterface().Reset();
        gScenarioType = eScenarioType_Resource;
        // At 15 ticks a second, a test sets the clock by seconds times 15: tick 15 * 120 is 120
        // seconds, or two minutes for a time goal.
        gGame.m_Clock.m_dSecondsPerTick = 1.0 / 15;
        m_Goals.Clear();
        for (const char16_t* name : {u"Alba", u"Brega", u"Cendre"})
        {
            cPlayer& house = AddHouse();
            house.SetName(name);
            house.SetSecondName(name);
        }
    }
    // Undoes SetUp before the base class takes its world down: the script goal's state, the
    // scenario type and the ratings pointer are globals, and a value left in them would reach the
    // next test.
    void TearDown() override
    {
        m_Goals.Clear();
        GetScriptInterface().Reset();
        gScenarioType = eScenarioType_Resource;
        g_pRatingSystem = m_pSavedRatings;
        HousesVassalsTest::TearDown();
    }

    // The id must be that of a seated house, since the pointer is dereferenced without a check.
    static cPlayer& House(int32_t id) { return *gGame.GetPlayer(id); }
    // Makes a goal with its fields set directly, past the row reader and the editor. The type must
    // be one that CreateMissionGoal knows. The win argument goes to the goal itself; the list it
    // lands in is chosen separately by the second argument of AddGoal, so a lose goal needs false
    // in both places.
    static std::unique_ptr<cMissionGoal> Goal(int32_t type, int32_t house, int32_t sub, int32_t number,
                                              const char16_t* text = nullptr, int32_t group = -1, bool win = true)
    {
        std::unique_ptr<cMissionGoal> g(CreateMissionGoal(type, win));
        EXPECT_NE(g, nullptr) << type;
        g->m_iHouse = house;
        g->m_iSubType = sub;
        g->m_iNumber = number;
        g->m_iGroup = group;
        g->SetText(text);
        return g;
    }
    // Regions 1..n defined with one parcel each, named "R1".. ; kingdoms 1..k named "K1"..
    static void DefineRegions(int32_t n)
    {
        // The name is built from one digit, so n must stay within 9. The regions start with an
        // empty parcel list and no kingdom; a test that needs a castle or a kingdom adds it
        // itself.
        for (int32_t i = 1; i <= n; ++i)
        {
            cRegion& r = AddRegion(i, {});
            r.SetName((u"R" + std::u16string(1, char16_t(u'0' + i))).c_str());
        }
    }
    // Ownership is kept on both sides, in the house's region list and in the region's owner field.
    // Both are set here so that a goal sees the same holder whichever side it reads.
    static void Own(int32_t house, int32_t region)
    {
        House(house).AddRegionID(region);
        Regions().GetRegion(region)->m_iOwner = house;
    }
    cScenarioGoalList::eGoalState Judge(int32_t house) const { return m_Goals.CheckHouseGoals(House(house)); }

    // GoogleTest builds a new fixture object for each test, so ratings and goals changed in one
    // test do not carry over to the next.
    cRatingSystem m_Ratings;
    cRatingSystem* m_pSavedRatings = nullptr;
    cScenarioGoalList m_Goals;
};

// Each kind in a situation where it holds, and one where it does not, for the
// win check and the lose check.
TEST_F(MissionGoalsTest, EachKindIsJudgedByItsWinAndLoseCheck)
{
    // One world serves the whole table: house 0 holds regions 1 and 3 of three, kingdom K1 of two,
    // 500 in its treasury and no fief. Changing any of this shifts the expected results below.
    DefineRegions(3);
    AddParcel(10, cServerResourceParcel::KIND_CASTLE);
    // Region 3 gets the castle both as its estate parcel and as one of its parcel objects. R1 is
    // held too but has no castle, which gives the castle kinds a failing case that does not depend
    // on ownership.
    Regions().GetRegion(3)->m_iEstateParcelId = 10;
    Regions().GetRegion(3)->AddParcelObject(Parcels().GetParcel(10));
    cKingdom& k = *Kingdoms().CreateNewKingdom(u"K1");
    Kingdoms().CreateNewKingdom(u"K2");
    Own(0, 1);
    Own(0, 3);
    House(0).AddKingdomID(k.m_iId);
    k.m_iOwner = 0;
    House(0).AddTreasury(500);
    // Levels are stored from 0 while goals count from 1, so level 4 meets a goal of 5 and misses
    // one of 6.
    m_Ratings.GetHouseRatings(0)->SetRatingLevel(RATING_CHIVALRY, 4, false);   // level 5 1-based
    AddVassal(7, 0, 0);
    // Vassal 8 is dead by the hand of house 0, and a kill goal needs both the flag and the killer.
    // Vassal 7 stays alive for the opposite case.
    cVassal& dead = AddVassal(8, 0, 1);
    dead.m_iFlags |= cVassal::FLAG_DEAD;
    dead.m_iKilledBy = 0;
    GetServerGame().m_iTick = 15 * 120;   // two minutes

    // win and lose are the expected answers of the two checks on the same goal. They are not
    // opposites: both can hold, and both can fail.
    struct Case
    {
        const char* what;
        int32_t type, sub, number;
        const char16_t* text;
        bool win, lose;
    };
    // With an amount (sub-kind 2) the win check means at least the number and the lose check at
    // most the number. A treasury of 500 thus meets both for 500, only the lose check for 501 and
    // only the win check for 0. Sub-kind 0 asks for any, 1 for all of them and 3 for a named one.
    // A name that is not found meets neither check, so a misspelt goal cannot end the game.
    // Kingdom names match in any case: "k1" finds K1.
    const Case cases[] = {
        {"one kingdom of two", cMissionGoal::TYPE_KINGDOM, 0, 0, nullptr, true, false},
        {"all kingdoms", cMissionGoal::TYPE_KINGDOM, 1, 0, nullptr, false, true},
        {"at least 1 kingdom", cMissionGoal::TYPE_KINGDOM, 2, 1, nullptr, true, true},
        {"named kingdom held", cMissionGoal::TYPE_KINGDOM, 3, 0, u"k1", true, false},
        {"named kingdom not held", cMissionGoal::TYPE_KINGDOM, 3, 0, u"K2", false, true},
        {"unknown kingdom", cMissionGoal::TYPE_KINGDOM, 3, 0, u"K9", false, false},
        {"kingdom sub-kind 4", cMissionGoal::TYPE_KINGDOM, 4, 0, nullptr, false, false},
        {"any region", cMissionGoal::TYPE_REGION, 0, 0, nullptr, true, false},
        {"all regions, 2 of 3", cMissionGoal::TYPE_REGION, 1, 0, nullptr, false, true},
        {"3 regions", cMissionGoal::TYPE_REGION, 2, 3, nullptr, false, true},
        {"2 regions", cMissionGoal::TYPE_REGION, 2, 2, nullptr, true, true},
        {"named region held", cMissionGoal::TYPE_REGION, 3, 0, u"R1", true, false},
        {"named region of nobody", cMissionGoal::TYPE_REGION, 3, 0, u"R2", false, true},
        {"castle in held region", cMissionGoal::TYPE_BUILD_CASTLE, 3, 0, u"R3", true, false},
        {"no castle in region", cMissionGoal::TYPE_CONTROL_CASTLE, 3, 0, u"R1", false, false},
        {"castle, no region name", cMissionGoal::TYPE_BUILD_CASTLE, 2, 0, nullptr, false, false},
        {"time 2 minutes", cMissionGoal::TYPE_TIME, 2, 2, nullptr, true, true},
        {"time 3 minutes", cMissionGoal::TYPE_TIME, 2, 3, nullptr, false, true},
        {"time 1 minute", cMissionGoal::TYPE_TIME, 2, 1, nullptr, true, false},
        {"chivalry 5", cMissionGoal::TYPE_CHIVALRY, 2, 5, nullptr, true, true},
        {"chivalry 6", cMissionGoal::TYPE_CHIVALRY, 2, 6, nullptr, false, true},
        {"christianity 5 (level 3 + 1 = 4)", cMissionGoal::TYPE_CHRISTIANITY, 2, 5, nullptr, false, true},
        {"honor 4", cMissionGoal::TYPE_HONOR, 2, 4, nullptr, true, true},
        {"treasury 500", cMissionGoal::TYPE_TREASURY, 2, 500, nullptr, true, true},
        {"treasury 501", cMissionGoal::TYPE_TREASURY, 2, 501, nullptr, false, true},
        {"treasury 0", cMissionGoal::TYPE_TREASURY, 2, 0, nullptr, true, false},
        {"fiefs 0", cMissionGoal::TYPE_FIEF, 2, 0, nullptr, true, true},
        {"fiefs 1", cMissionGoal::TYPE_FIEF, 2, 1, nullptr, false, true},
        {"kill vassal killed by us", cMissionGoal::TYPE_KILL_VASSAL, 2, 8, nullptr, true, true},
        {"kill vassal alive", cMissionGoal::TYPE_KILL_VASSAL, 2, 7, nullptr, false, false},
        {"kill unknown vassal", cMissionGoal::TYPE_KILL_VASSAL, 2, 99, nullptr, false, false},
        {"possess our vassal", cMissionGoal::TYPE_POSSESS_VASSAL, 2, 7, nullptr, true, true},
        {"possess their vassal", cMissionGoal::TYPE_POSSESS_VASSAL, 2, 8, nullptr, false, false},
        {"script goal open", cMissionGoal::TYPE_IESCRIPT, 2, 0, nullptr, false, false},
        {"house goal, no name", cMissionGoal::TYPE_HOUSE, 0, 0, nullptr, false, false},
        {"house goal, house in play", cMissionGoal::TYPE_HOUSE, 3, 0, u"Brega", false, false},
        {"battle control point", cMissionGoal::TYPE_BATTLE_CONTROL_POINT, 2, 0, nullptr, false, false},
        {"generic battle win", cMissionGoal::TYPE_GENERIC_WIN_BATTLE, 2, 0, nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        // The goal is made once, with its win flag set, and asked both ways: the argument of IsMet
        // picks the check, not the flag in the goal.
        const auto g = Goal(c.type, 0, c.sub, c.number, c.text);
        EXPECT_EQ(g->IsMet(0, true), c.win) << c.what;
        EXPECT_EQ(g->IsMet(0, false), c.lose) << c.what;
        // Never for another house, nor for a goal without one.
        EXPECT_FALSE(g->IsMet(1, true)) << c.what;
        EXPECT_FALSE(g->IsMet(1, false)) << c.what;
        g->m_iHouse = -1;
        // Here the goal's house and the house asked for are both -1. A plain comparison would call
        // them equal, so IsMet has to refuse a goal without a house.
        EXPECT_FALSE(g->IsMet(-1, true)) << c.what;
    }
}

// The goals find their houses by name: the name as the house has it, case and
// all; another case, a part of the name or no name finds none.
TEST_F(MissionGoalsTest, AHouseIsFoundByItsNameInItsOwnCase)
{
    const struct
    {
        const char16_t* name;
        int32_t house;  // -1: none
    } cases[] = {{u"Alba", 0}, {u"Cendre", 2}, {u"alba", -1}, {u"CENDRE", -1}, {u"Alb", -1}, {u"", -1}, {nullptr, -1}};
    for (const auto& c : cases)
    {
        // A failed lookup gives a null pointer, which is turned into -1 to compare with the table.
        // Null and empty names are valid input and find nobody.
        const cPlayer* p = gGame.FindPlayerByName(c.name);
        // The message narrows each UTF-16 unit to a char, which is enough for the ASCII names in
        // this table; the null name is handled first because its length cannot be taken.
        EXPECT_EQ(p ? p->GetPlayerId() : -1, c.house) << (c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) : "null");
    }
}

TEST_F(MissionGoalsTest, ScriptHouseAndVassalGoalsFollowTheirState)
{
    // The script goal holds no result of its own. It reads the script interface, so this one
    // object changes its answer as the calls below change that state. Completion meets both
    // checks, failure the lose check alone.
    const auto script = Goal(cMissionGoal::TYPE_IESCRIPT, 0, 2, 0);
    GetScriptInterface().CompleteScriptGoal();
    EXPECT_TRUE(script->IsMet(0, true));
    EXPECT_TRUE(script->IsMet(0, false));
    GetScriptInterface().FailScriptGoal();
    EXPECT_FALSE(script->IsMet(0, true));
    EXPECT_TRUE(script->IsMet(0, false));

    // Brega is put out by Cendre: a win for house 0 but not by its hand; the
    // lose check holds for house 0 (not put out by it) and not for Cendre.
    House(1).SetDefeated();
    // The conqueror has to be recorded besides the defeat: IsMet for a win asks whether the house
    // is out, while IsMetByHouse also asks who put it out.
    House(1).m_iConqueredBy = 2;
    const auto house0 = Goal(cMissionGoal::TYPE_HOUSE, 0, 3, 0, u"Brega");
    EXPECT_TRUE(house0->IsMet(0, true));
    // A house is named with its own case: "brega" names no house.
    const auto lowerCase = Goal(cMissionGoal::TYPE_HOUSE, 0, 3, 0, u"brega");
    EXPECT_FALSE(lowerCase->IsMet(0, true));
    EXPECT_FALSE(lowerCase->IsMet(0, false));
    EXPECT_FALSE(house0->IsMetByHouse(0, true));
    EXPECT_TRUE(house0->IsMet(0, false));
    const auto house2 = Goal(cMissionGoal::TYPE_HOUSE, 2, 3, 0, u"Brega");
    EXPECT_TRUE(house2->IsMetByHouse(2, true));
    // The lose check on a house goal means that the named house was not put out by the goal's
    // owner. Cendre did it itself, so the check fails for Cendre and holds for house 0.
    EXPECT_FALSE(house2->IsMet(2, false));
    EXPECT_EQ(std::u16string(house2->GetStatusPhrase()), u"T_Slain");
    // The phrase follows the conqueror as well: for house 0 the target still reads as alive,
    // although Brega is out of the game.
    EXPECT_EQ(std::u16string(house0->GetStatusPhrase()), u"T_Alive");

    // A vassal killed by another house counts only in a battle scenario.
    cVassal& v = AddVassal(5, 0, 1);
    v.m_iFlags |= cVassal::FLAG_DEAD;
    v.m_iKilledBy = 1;
    const auto kill = Goal(cMissionGoal::TYPE_KILL_VASSAL, 0, 2, 5);
    EXPECT_FALSE(kill->IsMet(0, true));
    // The scenario type is read at each check, so the goal that just failed is met once the type
    // changes. TearDown sets the type back.
    gScenarioType = eScenarioType_Battle;
    EXPECT_TRUE(kill->IsMet(0, true));
    EXPECT_TRUE(kill->IsVassalTarget(5));
    EXPECT_FALSE(kill->IsVassalTarget(6));
    // The goal sits in the lose list of house 0, so the lookup has to match house, vassal and list
    // together. The two failing calls below each change one of these.
    m_Goals.AddGoal(Goal(cMissionGoal::TYPE_KILL_VASSAL, 0, 2, 5), false);
    EXPECT_TRUE(m_Goals.IsVassalGoalTarget(0, 5, false));
    EXPECT_FALSE(m_Goals.IsVassalGoalTarget(0, 5, true));
    EXPECT_FALSE(m_Goals.IsVassalGoalTarget(1, 5, false));
}

TEST_F(MissionGoalsTest, ControlXOfYRegionsCountsTheListedRegionsHeld)
{
    DefineRegions(4);
    Own(0, 1);
    Own(0, 2);
    Own(0, 4);
    std::unique_ptr<cMissionGoal> g(CreateMissionGoal(cMissionGoal::TYPE_CONTROL_X_OF_Y_REGIONS, false));
    EXPECT_EQ(g->m_iWin, 1);   // always a win goal
    // The row's cells as the file reader hands them over.
    const char* cells[] = {"LOSE", "2", "2", "ignored", "Alba", "4", "R1", "Nowhere", "R3", "R4"};
    // Column 0 of a row is the keyword and 1 the type, so the first cell here is column 2. The
    // house name falls on column 6, the group on 7, and from column 8 on each cell names one
    // region.
    for (int32_t c = 0; c < int32_t(std::size(cells)); ++c)
        g->ReadCell(cells[c], c + 2);
    auto& xy = static_cast<cControlXOfYRegionsGoal&>(*g);
    EXPECT_EQ(xy.m_iRequired, 2);
    // A region name that is not found is dropped without failing the row: "Nowhere" leaves no
    // entry, and the others keep their order.
    EXPECT_EQ(xy.m_Regions, (std::vector<int32_t>{1, 3, 4}));
    EXPECT_FALSE(g->HasText());
    EXPECT_EQ(g->m_iHouse, 0);
    EXPECT_EQ(g->m_iGroup, 4);
    // House 0 holds regions 1, 2 and 4, but region 2 is not listed, so the count is 2 against the
    // required 2. Were region 2 counted, the check with 3 required below would wrongly pass.
    EXPECT_TRUE(g->IsMet(0, true));
    EXPECT_TRUE(g->IsMet(0, false));
    xy.m_iRequired = 3;
    EXPECT_FALSE(g->IsMet(0, true));
    EXPECT_EQ(std::u16string(g->GetStatusPhrase()), u"T_ST_ControlXofYRegions");
    std::string row;
    g->WriteScenarioRecord(row);
    EXPECT_EQ(row, "");   // no file form
}

// Judging groups: an ungrouped met goal wins; a group wins only whole; the
// lose list is judged apart, with the same group IDs.
TEST_F(MissionGoalsTest, HouseGoalsAreJudgedByGroups)
{
    House(0).AddTreasury(100);
    // Passes win both to the goal and to the list, so that the goal's flag and the list it is in
    // agree.
    const auto treasury = [&](int32_t crowns, int32_t group, bool win) {
        m_Goals.AddGoal(Goal(cMissionGoal::TYPE_TREASURY, 0, 2, crowns, nullptr, group, win), win);
    };
    EXPECT_EQ(Judge(0), cScenarioGoalList::GOALS_OPEN);   // no goals

    treasury(200, 1, true);   // group 1: one met, one not
    treasury(50, 1, true);
    // Sorting brings a house's goals together and, within them, the goals of one group. It is
    // repeated after each round of adding and before judging.
    m_Goals.SortGoals();
    EXPECT_EQ(Judge(0), cScenarioGoalList::GOALS_OPEN);

    // With a treasury of 100 the goal of 90 is met and completes group 2. Group 1 stays open
    // because of its 200, which shows that one whole group is enough to win.
    treasury(90, 2, true);   // group 2: all met
    m_Goals.SortGoals();
    EXPECT_EQ(Judge(0), cScenarioGoalList::GOALS_WON);

    m_Goals.Clear();
    treasury(500, 1, true);        // an unmet group
    treasury(10, -1, true);        // a met ungrouped goal
    m_Goals.SortGoals();
    EXPECT_EQ(Judge(0), cScenarioGoalList::GOALS_WON);

    m_Goals.Clear();
    treasury(500, 1, true);       // win group 1 unmet
    treasury(500, 1, false);      // lose group 1: treasury <= 500 and ...
    treasury(50, 1, false);       // ... treasury <= 50 (false): the group fails
    m_Goals.SortGoals();
    EXPECT_EQ(Judge(0), cScenarioGoalList::GOALS_OPEN);
    // The lose check is 100 at most 100, so the equal amount counts and group 3 is whole. Lose
    // group 1 still fails on its 50, which does not hold group 3 back.
    treasury(100, 3, false);      // a whole lose group
    m_Goals.SortGoals();
    EXPECT_EQ(Judge(0), cScenarioGoalList::GOALS_LOST);
    EXPECT_EQ(Judge(1), cScenarioGoalList::GOALS_OPEN);   // goals of another house
}

TEST_F(MissionGoalsTest, ATimeGoalAloneInTheLoseListLosesAtOnce)
{
    // The lose check of a time goal holds while the elapsed time is at most its number. Ten
    // minutes have not passed at the start, so the goal is already met and, with no group to wait
    // for, loses the game.
    m_Goals.AddGoal(Goal(cMissionGoal::TYPE_TIME, 0, 2, 10, nullptr, -1, false), false);
    EXPECT_EQ(Judge(0), cScenarioGoalList::GOALS_LOST);

    // Grouped with another lose goal: that goal, before the time limit.
    m_Goals.Clear();
    m_Goals.AddGoal(Goal(cMissionGoal::TYPE_TIME, 0, 2, 10, nullptr, 1, false), false);
    // The lose check here is a treasury of at most -1. It fails at the start and holds at -5, so
    // the group means falling into debt within ten minutes.
    m_Goals.AddGoal(Goal(cMissionGoal::TYPE_TREASURY, 0, 2, -1, nullptr, 1, false), false);
    EXPECT_EQ(Judge(0), cScenarioGoalList::GOALS_OPEN);
    House(0).m_iTreasury = -5;
    EXPECT_EQ(Judge(0), cScenarioGoalList::GOALS_LOST);
    // 601 seconds is one second past ten minutes. The time goal no longer holds, and the group
    // fails even though the treasury is still -5, so minutes are not rounded down.
    GetServerGame().m_iTick = 15 * 601;
    EXPECT_EQ(Judge(0), cScenarioGoalList::GOALS_OPEN);
}

TEST_F(MissionGoalsTest, TheLowerPlayerIdWinsATieAndLosersLeaveTheGame)
{
    // CheckVictoryConditions takes no list; it reads the published one. It is withdrawn again
    // right after the call, since m_Goals belongs to this fixture.
    SetScenarioGoalList(&m_Goals);
    // A goal of 0 in the treasury is met by both houses at once. House 2 is added first to show
    // that the player id decides the tie, not the order of adding.
    for (int32_t h : {2, 1})
        m_Goals.AddGoal(Goal(cMissionGoal::TYPE_TREASURY, h, 2, 0), true);
    m_Goals.AddGoal(Goal(cMissionGoal::TYPE_TIME, 0, 2, 5, nullptr, -1, false), false);
    m_Goals.SortGoals();
    EXPECT_EQ(gGame.m_PlayerList.CheckVictoryConditions(), 1);
    SetScenarioGoalList(nullptr);
    EXPECT_FALSE(House(0).IsInGame());   // lost before house 1 was judged
    EXPECT_TRUE(House(1).IsInGame());
    EXPECT_FALSE(House(2).IsInGame());   // put out by the end of the game
}

TEST_F(MissionGoalsTest, ListsAreSortedByHouseThenGroupAndRemoveKeepsOrder)
{
    // Pairs of house and group, shuffled on purpose. No pair occurs twice, so the sorted order is
    // unambiguous; group -1, meaning no group, sorts ahead of the numbered ones.
    const int32_t keys[][2] = {{2, 1}, {0, 5}, {1, -1}, {0, -1}, {0, 2}, {2, -1}};
    for (const auto& k : keys)
        m_Goals.AddGoal(Goal(cMissionGoal::TYPE_TIME, k[0], 2, 0, nullptr, k[1]), true);
    m_Goals.SortGoals();
    std::vector<std::pair<int32_t, int32_t>> order;
    for (int32_t i = 0; i < m_Goals.GetGoalCount(true); ++i)
        order.emplace_back(m_Goals.GetGoal(i, true)->m_iHouse, m_Goals.GetGoal(i, true)->m_iGroup);
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{0, -1}, {0, 2}, {0, 5}, {1, -1}, {2, -1}, {2, 1}}));
    int32_t first = -1, end = -1;
    m_Goals.FindHouseGoals(0, first, end, true);
    // The range is half open: house 0 fills indexes 0 to 2, so end is 3. A house without goals
    // gets an empty range, where first equals end.
    EXPECT_EQ(std::make_pair(first, end), std::make_pair(0, 3));
    m_Goals.FindHouseGoals(2, first, end, true);
    EXPECT_EQ(std::make_pair(first, end), std::make_pair(4, 6));
    m_Goals.FindHouseGoals(3, first, end, true);
    EXPECT_EQ(first, end);
    // Index 1 holds house 0, group 2. Removing it closes the gap, so group 5 moves from index 2 to
    // 1. An index past the end gives null and leaves the count at 5.
    EXPECT_EQ(m_Goals.RemoveGoal(1, true)->m_iGroup, 2);
    EXPECT_EQ(m_Goals.GetGoal(1, true)->m_iGroup, 5);
    EXPECT_EQ(m_Goals.RemoveGoal(9, true), nullptr);
    EXPECT_EQ(m_Goals.GetGoalCount(true), 5);
}

namespace
{
std::vector<uint8_t> SaveGoals(const cScenarioGoalList& list)
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    list.Save(out);
    return bytes;
}

// The kinds and their records as the chunk describes them.
std::string Describe(const cMissionGoal& g)
{
    // Builds a comparable string of type, win flag, sub-kind, house and group, then whatever else
    // the record keeps. A goal of type 0 with house 0, sub-kind 0, number 100, no text and no
    // group reads "0/1/0/0/-1/n100" in the win list. Kinds whose number is not saved leave it out,
    // or a loaded goal would differ from its source.
    std::string d = std::to_string(g.GetTypeID()) + "/" + std::to_string(g.m_iWin) + "/" +
                    std::to_string(g.m_iSubType) + "/" + std::to_string(g.m_iHouse) + "/" +
                    std::to_string(g.m_iGroup);
    // Only the length of the text goes in, so "Named" gives "/t5"; two different texts of equal
    // length would compare equal.
    if (g.HasText())
        d += "/t" + std::to_string(g.m_Text.size());
    // An X-of-Y goal is described by its required count and region ids in place of the number. The
    // ids are written in list order, so a reordered list shows up as a difference.
    if (auto* xy = dynamic_cast<const cControlXOfYRegionsGoal*>(&g))
    {
        d += "/x" + std::to_string(xy->m_iRequired);
        for (int32_t id : xy->m_Regions)
            d += "," + std::to_string(id);
    }
    else if (g.GetTypeID() != cMissionGoal::TYPE_IESCRIPT && g.GetTypeID() != 2 && g.GetTypeID() != 3 &&
             g.GetTypeID() != 15 && g.GetTypeID() != 18)
        d += "/n" + std::to_string(g.m_iNumber);
    return d;
}

std::vector<std::string> DescribeList(const cScenarioGoalList& list, bool win)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetGoalCount(win); ++i)
        out.push_back(Describe(*list.GetGoal(i, win)));
    return out;
}
}

TEST_F(MissionGoalsTest, BothListsSurviveASaveAndLoadInOrder)
{
    // The types that CreateMissionGoal can make. The gaps at 9, 14 and 16 are deliberate: those
    // make no goal, and Goal() would fail on them.
    const int32_t kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 17, 18, 19};
    int32_t n = 0;
    for (int32_t type : kinds)
    {
        for (bool win : {true, false})
        {
            // The running number n spreads the fields over their values. For n = 7 that is type 3
            // in the lose list with house 1, sub-kind 3, number 107, text "Named" and group 1. The
            // group runs from -1 to 3, so ungrouped goals are covered too.
            auto g = Goal(type, n % 3, n % 4, 100 + n, n % 2 ? u"Named" : nullptr, n % 5 - 1, win);
            if (auto* xy = dynamic_cast<cControlXOfYRegionsGoal*>(g.get()))
            {
                xy->m_iRequired = 2;
                // The ids are out of order, and no region is defined in this test: the chunk
                // stores plain ids and must return them unsorted and without looking them up.
                xy->m_Regions = {4, 9, 1};
            }
            m_Goals.AddGoal(std::move(g), win);
            ++n;
        }
    }
    const std::vector<uint8_t> bytes = SaveGoals(m_Goals);
    cScenarioGoalList loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in, 20));
    // The reader has to end exactly at the last byte. A field read too short or too long in one
    // kind would shift all that follows it.
    EXPECT_EQ(in.Remaining(), 0u);
    // The win list can be compared whole because win goals get an even n and so have no text. The
    // lose goals have odd numbers and a text, which some kinds do not save; hence the exceptions
    // below.
    EXPECT_EQ(DescribeList(loaded, true), DescribeList(m_Goals, true));
    // Castle kinds and battle kinds save no number, the script goal no text:
    // the loaded lose list compares as the described fields above.
    auto lose = DescribeList(m_Goals, false);
    auto loadedLose = DescribeList(loaded, false);
    ASSERT_EQ(lose.size(), loadedLose.size());
    for (size_t i = 0; i < lose.size(); ++i)
    {
        const cMissionGoal& g = *m_Goals.GetGoal(int32_t(i), false);
        if (g.GetTypeID() == 12 || g.GetTypeID() == 15 || g.GetTypeID() == 18 || g.GetTypeID() == 19)
            continue;   // their text is not saved
        EXPECT_EQ(loadedLose[i], lose[i]);
    }
    EXPECT_EQ(SaveGoals(loaded).size(), bytes.size());
}

TEST_F(MissionGoalsTest, OldSavesLackHouseAndGroupAndBadChunksChangeNothing)
{
    // Version 18: a win time goal of sub-kind 2, text missing, 7 minutes; no lose goals.
    std::vector<uint8_t> bytes;
    {
        cByteWriter out(bytes);
        // The offsets matter for the damage done below: win count at 0, type at 4, sub-kind at 8,
        // text length at 12. The lose count is the last field.
        out.WriteS32(1);
        out.WriteS32(cMissionGoal::TYPE_TIME);
        out.WriteS32(2);
        out.WriteText(static_cast<const char16_t*>(nullptr));
        out.WriteS32(7);
        out.WriteS32(0);
    }
    cScenarioGoalList list;
    cByteReader old(bytes.data(), bytes.size());
    ASSERT_TRUE(list.Load(old, 18));
    ASSERT_EQ(list.GetGoalCount(true), 1);
    // Version 18 has no house or group in its records, so both keep the value for none, -1.
    EXPECT_EQ(list.GetGoal(0, true)->m_iHouse, -1);
    EXPECT_EQ(list.GetGoal(0, true)->m_iGroup, -1);
    EXPECT_EQ(list.GetGoal(0, true)->m_iNumber, 7);

    // Overwrites four bytes in a copy, so each case starts from the good chunk. It loads into the
    // same list that already holds a goal, which lets the end of the test see whether a failed
    // load disturbed it.
    const auto corrupt = [&](size_t at, int32_t value) {
        std::vector<uint8_t> b = bytes;
        std::memcpy(&b[at], &value, 4);
        cByteReader in(b.data(), b.size());
        return list.Load(in, 18);
    };
    {
        // A type that names no kind fails the load with a line in the main log.
        cTempFolder folder("goal_log");
        const std::string before = cFileSystem::UserFolder();
        // The log is written under the user folder, so that is pointed at a temporary folder to
        // find this message without touching the real one.
        cFileSystem::SetUserFolder(folder.Path().string());
        EXPECT_FALSE(corrupt(4, 9));
        std::vector<uint8_t> log;
        ASSERT_TRUE(cFileSystem::ReadWholeFile(u"Logs\\messages.txt", log));
        EXPECT_NE(std::string(log.begin(), log.end()).find("cScenarioGoalList::Load - unknown goal type 9\n"),
                  std::string::npos);
        cFileSystem::SetUserFolder(before);
    }
    EXPECT_FALSE(corrupt(4, 99));
    EXPECT_FALSE(corrupt(0, -1));           // negative count
    EXPECT_FALSE(corrupt(0, 0x7fffffff));   // more goals than bytes
    EXPECT_FALSE(corrupt(12, 1000));        // a text beyond the end
    // The cut falls inside the lose count at the end. By then the win goal has been read
    // completely, yet the load must fail as a whole and not leave half a result in the list.
    cByteReader shortRead(bytes.data(), bytes.size() - 2);
    EXPECT_FALSE(list.Load(shortRead, 18));
    ASSERT_EQ(list.GetGoalCount(true), 1);   // the list as it was
    EXPECT_EQ(list.GetGoal(0, true)->m_iNumber, 7);

    // An X-of-Y goal whose region count runs past the end.
    std::vector<uint8_t> xy;
    {
        cByteWriter out(xy);
        out.WriteS32(1);
        out.WriteS32(cMissionGoal::TYPE_CONTROL_X_OF_Y_REGIONS);
        // The last value is the region count: 1000000 regions are announced, with only the four
        // bytes of the lose count behind it. The load must give up instead of trusting the number.
        for (int32_t v : {2, 0, -1, 1, 1000000})
            out.WriteS32(v);
        out.WriteS32(0);
    }
    cByteReader in(xy.data(), xy.size());
    EXPECT_FALSE(list.Load(in, 20));
    EXPECT_EQ(list.GetGoal(0, true)->GetTypeID(), cMissionGoal::TYPE_TIME);
}

// Every kind with a file form writes its row; reading the row back makes the
// same goal.
TEST_F(MissionGoalsTest, ScenarioRowsReadBackAsTheyWereWritten)
{
    struct Case
    {
        int32_t type, sub, number;
        const char16_t* text;
        int32_t house, group;
        bool win;
        const char* row;
    };
    // The columns are keyword, type, WIN or LOSE, sub-kind, number, text, house name and group.
    // Castle kinds leave the number blank, so the 9 given to type 2 does not appear; the script
    // goal leaves the group blank, and house -1 gives an empty name. Text is written one byte a
    // letter, with e-acute as E9.
    const Case cases[] = {
        {0, 3, 0, u"K\u00e9ll", 1, 2, true, "SCENARIO_GOAL\t0\tWIN\t3\t0\tK\xe9ll\tBrega\t2\r\n"},
        {1, 2, 4, nullptr, 0, -1, false, "SCENARIO_GOAL\t1\tLOSE\t2\t4\t\tAlba\t-1\r\n"},
        {2, 3, 9, u"R1", 2, 0, true, "SCENARIO_GOAL\t2\tWIN\t3\t\tR1\tCendre\t0\r\n"},
        {3, 3, 0, u"R2", 0, 1, false, "SCENARIO_GOAL\t3\tLOSE\t3\t\tR2\tAlba\t1\r\n"},
        {4, 2, 30, nullptr, -1, -1, false, "SCENARIO_GOAL\t4\tLOSE\t2\t30\t\t\t-1\r\n"},
        {5, 3, 0, u"Cendre", 0, 3, true, "SCENARIO_GOAL\t5\tWIN\t3\t0\tCendre\tAlba\t3\r\n"},
        {6, 2, 5, nullptr, 0, -1, true, "SCENARIO_GOAL\t6\tWIN\t2\t5\t\tAlba\t-1\r\n"},
        {7, 2, 6, nullptr, 1, -1, true, "SCENARIO_GOAL\t7\tWIN\t2\t6\t\tBrega\t-1\r\n"},
        {8, 2, 2, nullptr, 2, -1, false, "SCENARIO_GOAL\t8\tLOSE\t2\t2\t\tCendre\t-1\r\n"},
        {10, 2, -50, nullptr, 0, 7, true, "SCENARIO_GOAL\t10\tWIN\t2\t-50\t\tAlba\t7\r\n"},
        {11, 2, 3, nullptr, 0, -1, true, "SCENARIO_GOAL\t11\tWIN\t2\t3\t\tAlba\t-1\r\n"},
        {12, 0, 0, nullptr, 1, -1, true, "SCENARIO_GOAL\t12\tWIN\t0\t0\t\tBrega\t\r\n"},
        {13, 2, 44, nullptr, 0, -1, true, "SCENARIO_GOAL\t13\tWIN\t2\t44\t\tAlba\t-1\r\n"},
        {17, 2, 45, nullptr, 1, 2, false, "SCENARIO_GOAL\t17\tLOSE\t2\t45\t\tBrega\t2\r\n"},
    };
    for (const Case& c : cases)
    {
        auto g = Goal(c.type, c.house, c.sub, c.number, c.text, c.group, c.win);
        std::string row;
        g->WriteScenarioRecord(row);
        EXPECT_EQ(row, c.row) << c.type;

        // Split as the file reader does: column 0 the keyword, 1 the type.
        std::vector<std::string> cells;
        // Takes off the closing carriage return and line feed, which would otherwise stick to the
        // group cell.
        std::string body = row.substr(0, row.size() - 2);
        // Splits at each tab and keeps empty cells, the last one included. Cells are known by
        // position alone, so dropping the blank number of a castle row would move the name and the
        // house one column to the left.
        for (size_t at = 0;;)
        {
            const size_t tab = body.find('\t', at);
            cells.push_back(body.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos)
                break;
            at = tab + 1;
        }
        ASSERT_GE(cells.size(), 3u);
        // The type has to be known before the other cells can be read, because each kind reads its
        // columns in its own way.
        std::unique_ptr<cMissionGoal> back(CreateMissionGoal(std::stoi(cells[1]), cells[2] == "WIN"));
        ASSERT_NE(back, nullptr);
        for (size_t col = 2; col < cells.size(); ++col)
            back->ReadCell(cells[col].c_str(), int32_t(col));
        std::string again;
        back->WriteScenarioRecord(again);
        // The rewritten row is compared, not every field: a castle goal comes back without the
        // number it was given, but its row must be identical.
        EXPECT_EQ(again, row) << c.type;
        EXPECT_EQ(back->m_iHouse, c.house) << c.type;
    }
    // "win" in any case; an unknown house stays -1; the castle kinds skip the number.
    std::unique_ptr<cMissionGoal> g(CreateMissionGoal(cMissionGoal::TYPE_BUILD_CASTLE, false));
    g->ReadCell("wIn", 2);
    g->ReadCell("77", 4);
    g->ReadCell("Nobody", 6);
    EXPECT_EQ(g->m_iWin, 1);
    EXPECT_EQ(g->m_iNumber, 0);
    EXPECT_EQ(g->m_iHouse, -1);
    // The script goal reads only its win flag and house.
    std::unique_ptr<cMissionGoal> s(CreateMissionGoal(cMissionGoal::TYPE_IESCRIPT, true));
    s->ReadCell("LOSE", 2);
    s->ReadCell("3", 3);
    s->ReadCell("Alba", 6);
    s->ReadCell("4", 7);
    // The sub-kind 3 and group 4 just read have left no trace: the fields still have their initial
    // 0 and -1.
    EXPECT_EQ(std::make_tuple(s->m_iWin, s->m_iSubType, s->m_iHouse, s->m_iGroup), std::make_tuple(0, 0, 0, -1));
    // Types that make no goal; the battle goals have no file form.
    for (int32_t type : {-1, 9, 14, 16, 20})
        EXPECT_EQ(CreateMissionGoal(type, true), nullptr) << type;
    for (int32_t type : {15, 18, 19})
    {
        std::unique_ptr<cMissionGoal> b(CreateMissionGoal(type, false));
        std::string row;
        b->WriteScenarioRecord(row);
        EXPECT_EQ(row, "") << type;
    }
}

TEST_F(MissionGoalsTest, PhrasesSetTheirKeywordValues)
{
    DefineRegions(3);
    Own(0, 2);
    House(0).AddTreasury(70);
    GetServerGame().m_iTick = 15 * 100;
    int32_t values[kPhraseKeywordCount];
    // Asking a goal for a phrase also sets the keyword values that the phrase text refers to. This
    // copies the current set anew on every call, so it has to follow the phrase call it checks.
    const auto value = [&](int32_t k) {
        SaveKeywordValues(values);
        return values[k];
    };
    const auto region = Goal(cMissionGoal::TYPE_REGION, 0, 1, 0);
    EXPECT_EQ(std::u16string(region->GetStatusPhrase()), u"T_PHRASE_ST_Control_All_Regions");
    // For all regions, keyword 0 is the total of 3 and keyword 16 the one region the house holds.
    EXPECT_EQ(value(0), 3);
    EXPECT_EQ(value(16), 1);
    region->m_iSubType = 3;
    region->SetText(u"R2");
    // With a named region the status is its holder, so the phrase is a house name and keyword 2
    // carries the player id, here 0 for the owner of R2.
    EXPECT_EQ(std::u16string(region->GetStatusPhrase()), u"T_PHRASE_Player_Housename");
    EXPECT_EQ(value(2), 0);
    region->m_iSubType = 7;
    EXPECT_EQ(region->GetNamePhrase(), nullptr);
    EXPECT_EQ(region->GetStatusPhrase(), nullptr);

    const auto time = Goal(cMissionGoal::TYPE_TIME, 0, 2, 5);
    EXPECT_EQ(std::u16string(time->GetBriefingPhrase()), u"T_PHRASE_BT_Time_n_minutes");
    // Keyword 13 is in seconds: the briefing gives the whole limit, 5 * 60 = 300. The status gives
    // what is left, 300 - 100 = 200 at tick 15 * 100.
    EXPECT_EQ(value(13), 300);
    time->GetStatusPhrase();
    EXPECT_EQ(value(13), 200);
    g_dGameEndTime = 290.0;   // the game ended: the recorded time counts
    time->GetStatusPhrase();
    EXPECT_EQ(value(13), 10);
    // An end time past the limit would leave 300 - 400 = -100; the remaining time stops at 0
    // instead.
    g_dGameEndTime = 400.0;
    time->GetStatusPhrase();
    EXPECT_EQ(value(13), 0);

    const auto treasury = Goal(cMissionGoal::TYPE_TREASURY, 0, 2, 300);
    EXPECT_EQ(std::u16string(treasury->GetStatusPhrase()), u"T_PHRASE_ST_Current_Treasury");
    EXPECT_EQ(value(16), 70);
    EXPECT_EQ(value(0), 300);
    EXPECT_EQ(Goal(cMissionGoal::TYPE_POSSESS_VASSAL, 0, 2, 99)->GetStatusPhrase(), nullptr);
    EXPECT_EQ(Goal(cMissionGoal::TYPE_BATTLE_CONTROL_POINT, 0, 2, 0)->GetBriefingPhrase(), nullptr);
    EXPECT_EQ(std::u16string(Goal(cMissionGoal::TYPE_IESCRIPT, 0, 2, 0)->GetNamePhrase()), u"T_Phrase_finish_tutorial");
}

// ---- goal lists and goal editing

class GoalListsTest : public MissionGoalsTest
{
protected:
    void SetUp() override
    {
        MissionGoalsTest::SetUp();
        SetScenarioGoalList(&m_Goals);
    }
    void TearDown() override
    {
        // Withdraws the list before the base class clears it and the fixture is destroyed, so that
        // the global does not point at a dead object.
        SetScenarioGoalList(nullptr);
        MissionGoalsTest::TearDown();
    }
    static std::vector<int32_t> Items(const cScrollableList& list)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list.Items().Count(); ++i)
            out.push_back(list.Items()[i]);
        return out;
    }
};

TEST_F(GoalListsTest, EditorPagesMakeTheirKindsWithTheEditorsFields)
{
    struct Page
    {
        const char16_t* name;
        int32_t type;
        const char* offers;   // sub-kinds 0..3 as '1' or '0'
    };
    // The order is the page index that CreateScenarioGoal takes, which is not the goal type: page
    // 0 makes type 10 and page 6 makes type 4. The digits tell, for any, all, amount and named in
    // turn, whether the page offers that sub-kind.
    const Page pages[] = {
        {u"Treasury Goal", 10, "0010"},      {u"Kingdom Goal", 0, "1111"},       {u"Region Goal", 1, "1111"},
        {u"Fief Goal", 11, "0010"},          {u"Build Castle Goal", 2, "0011"},  {u"Control Castle Goal", 3, "0001"},
        {u"Time Goal", 4, "0010"},           {u"House Goal", 5, "1111"},         {u"Chivalry Goal", 6, "0010"},
        {u"Christianity Goal", 7, "0010"},   {u"Honor Goal", 8, "0010"},         {u"IEScript Goal", 12, "0000"},
        {u"Kill Vassal Goal", 13, "0010"},   {u"Possess Vassal Goal", 17, "0010"},
    };
    EditLoseConditions();
    for (int32_t i = 0; i < cMissionGoalUI::kPageCount; ++i)
    {
        const cMissionGoalUI* page = GetCurrentGoalPages()[i];
        EXPECT_EQ(page, GetWinGoalPages()[i]);
        // The page array has more slots than kinds in use; those past the table are null, so code
        // that walks the pages has to check each one.
        if (i >= int32_t(std::size(pages)))
        {
            EXPECT_EQ(page, nullptr) << i;
            continue;
        }
        const Page& p = pages[i];
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(std::u16string(page->GetDisplayName()), p.name);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(page->Offers(k), p.offers[k] == '1') << i << " " << k;
        // Sub-kind 3 is passed even to pages that do not offer it, and the goal keeps it. Offers()
        // describes what the page shows and does not restrict CreateGoal. House and group stay at
        // -1, as neither is passed here.
        const auto goal = page->CreateGoal(3, u"Aldmoor", 42);
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->GetTypeID(), p.type);
        EXPECT_EQ(std::make_tuple(goal->m_iWin, goal->m_iHouse, goal->m_iGroup), std::make_tuple(0, -1, -1));
        const bool script = p.type == cMissionGoal::TYPE_IESCRIPT;
        const bool castle = p.type == 2 || p.type == 3;
        EXPECT_EQ(goal->m_iSubType, script ? 0 : 3) << i;
        EXPECT_EQ(goal->m_iNumber, script || castle ? 0 : 42) << i;
        EXPECT_EQ(goal->HasText(), !script) << i;
        EXPECT_EQ(std::u16string(GetGoalPageName(p.type)), p.name);
    }
    for (int32_t type : {15, 18, 19})
        EXPECT_EQ(GetGoalPageName(type), nullptr);
    // The toggle returns the new state, true for the win list. The pages are the same objects
    // either way; the state decides the win flag of the goals they make.
    EXPECT_TRUE(ToggleEditingWinConditions());
    EXPECT_EQ(GetCurrentGoalPages()[0]->CreateGoal(2, nullptr, 1)->m_iWin, 1);
    EXPECT_FALSE(GetCurrentGoalPages()[0]->CreateGoal(2, nullptr, 1)->HasText());
    EXPECT_FALSE(ToggleEditingWinConditions());
    EXPECT_EQ(std::u16string(cMissionGoalUI::kSubKindRows[2].pLabel), u"Specific Amount");
    EXPECT_TRUE(cMissionGoalUI::kSubKindRows[2].bNumber);
    EXPECT_TRUE(cMissionGoalUI::kSubKindRows[3].bExtraText);
}

TEST_F(GoalListsTest, EditingAddsSortsRemovesAndGroupsTheCurrentList)
{
    // The win list: treasury for house 2, time for house 0, time for house 1.
    ToggleEditingWinConditions();
    ASSERT_EQ(g_uEditingWinConditions, 0);
    ToggleEditingWinConditions();
    // The arguments are page, sub-kind, text, number and house. The goal goes into the list being
    // edited, which is sorted at once, so this first goal ends up last, behind houses 0 and 1.
    EXPECT_TRUE(CreateScenarioGoal(0, 2, nullptr, 100, 2));
    EXPECT_TRUE(CreateScenarioGoal(6, 2, nullptr, 5, 0));
    EXPECT_TRUE(CreateScenarioGoal(6, 2, nullptr, 7, 1));
    EXPECT_FALSE(CreateScenarioGoal(14, 2, nullptr, 7, 1));   // an empty page
    EXPECT_FALSE(CreateScenarioGoal(-1, 2, nullptr, 7, 1));
    ASSERT_EQ(m_Goals.GetGoalCount(true), 3);
    EXPECT_EQ(m_Goals.GetGoal(0, true)->m_iHouse, 0);   // sorted by house
    EXPECT_EQ(m_Goals.GetGoal(2, true)->GetTypeID(), cMissionGoal::TYPE_TREASURY);

    EXPECT_TRUE(AssignGroupIDToGoal(1, 6));
    EXPECT_TRUE(AssignGroupIDToGoal(2, 6));
    EXPECT_FALSE(AssignGroupIDToGoal(3, 6));   // no such row: nothing changes
    EXPECT_EQ(GetGoalGroupID(1), 6);
    // A row that does not exist answers -1, the same as an ungrouped goal, so the result alone
    // does not tell the two apart.
    EXPECT_EQ(GetGoalGroupID(3), -1);
    EXPECT_EQ(FilterGoalsByGroupID(6), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(GetListedGoals(true, 0), (std::vector<int32_t>{0, 1, 2}));
    // With false only the goals of the given house are listed, as indexes into the whole list:
    // house 1 has the goal at index 1. With true the house is not used to filter.
    EXPECT_EQ(GetListedGoals(false, 1), (std::vector<int32_t>{1}));

    // The lose list is edited apart.
    EditLoseConditions();
    EXPECT_TRUE(CreateScenarioGoal(4, 3, u"R1", 0, 1));
    EXPECT_EQ(m_Goals.GetGoalCount(false), 1);
    // Group 6 exists in the win list only. Filtering looks at the list being edited, so the same
    // id finds nothing here.
    EXPECT_EQ(FilterGoalsByGroupID(6), std::vector<int32_t>{});
    EXPECT_TRUE(RemoveScenarioGoal(0));
    EXPECT_FALSE(RemoveScenarioGoal(0));
    EXPECT_EQ(m_Goals.GetGoalCount(true), 3);

    // By position: the list stays in step with the list box rows.
    ToggleEditingWinConditions();
    EXPECT_TRUE(RemoveScenarioGoal(1));
    EXPECT_EQ(m_Goals.GetGoal(1, true)->GetTypeID(), cMissionGoal::TYPE_TREASURY);

    // A goal's text in the list: its name phrase in the editor, its briefing
    // outside, with keyword 14 its index and 2 its house.
    // (No text library is loaded here: a key stands for its text.)
    EXPECT_EQ(GetGoalListText(1, true), u"T_PHRASE_Treasury_of_n");
    int32_t values[kPhraseKeywordCount];
    SaveKeywordValues(values);
    // The keywords were set by the text call above: goal index 1, and house 2 as its owner.
    EXPECT_EQ(values[14], 1);
    EXPECT_EQ(values[2], 2);
    EXPECT_EQ(GetGoalListText(9, true), u"");
    EXPECT_EQ(GetGoalListText(1, false), u"T_PHRASE_BT_N_Crowns");
    // Without the phrase: the name of its kind's page, or nothing.
    m_Goals.AddGoal(Goal(cMissionGoal::TYPE_HOUSE, 0, 1, 0), true);
    m_Goals.AddGoal(Goal(cMissionGoal::TYPE_BATTLE_CONTROL_POINT, 0, 1, 0), true);
    // The fallback depends on the kind having a page: the house goal shows its page's name, while
    // the battle goal has no page and ends as empty text.
    EXPECT_EQ(GetGoalListText(2, false), u"House Goal");
    EXPECT_EQ(GetGoalListText(3, false), u"");
}

TEST_F(GoalListsTest, SetupListShowsTheHousesGoalsWithOrBoxesBetweenGroups)
{
    DefineRegions(3);
    const auto add = [&](int32_t type, int32_t house, int32_t group) {
        m_Goals.AddGoal(Goal(type, house, 2, 1, nullptr, group), true);
    };
    add(cMissionGoal::TYPE_TIME, 0, -1);
    add(cMissionGoal::TYPE_TREASURY, 1, -1);
    add(cMissionGoal::TYPE_TREASURY, 1, 3);
    add(cMissionGoal::TYPE_FIEF, 1, 3);
    // Built directly, since Goal() has no way to set the region list. After sorting it is goal 4,
    // between group 3 of house 1 and the goal of house 2.
    auto xy = std::make_unique<cControlXOfYRegionsGoal>();
    xy->m_iHouse = 1;
    xy->m_iGroup = 4;
    xy->m_Regions = {2, 3};
    m_Goals.AddGoal(std::move(xy), true);
    add(cMissionGoal::TYPE_TIME, 2, -1);
    m_Goals.SortGoals();

    cPlayerSetupVictoryConditionsGoalList& setup = GetPlayerSetupGoalList();
    setup.m_iHouse = 1;
    setup.Fill();
    // Items are indexes into the whole win list, so house 1 starts at 1. An X-of-Y goal adds a row
    // for each of its regions, with goal index and region id packed into one item; the two calls
    // below unpack them.
    EXPECT_EQ(Items(setup), (std::vector<int32_t>{1, 2, 3, 4, RegionRowItem(4, 2), RegionRowItem(4, 3)}));
    EXPECT_EQ(RegionRowGoal(RegionRowItem(4, 3)), 4);
    EXPECT_EQ(RegionRowRegion(RegionRowItem(4, 3)), 3);
    EXPECT_TRUE(cPlayerSetupVictoryConditionsGoalList::ShowsOrBefore(2));    // ungrouped, then group 3
    EXPECT_FALSE(cPlayerSetupVictoryConditionsGoalList::ShowsOrBefore(3));   // within group 3
    EXPECT_TRUE(cPlayerSetupVictoryConditionsGoalList::ShowsOrBefore(4));    // group 3, then 4
    EXPECT_FALSE(cPlayerSetupVictoryConditionsGoalList::ShowsOrBefore(0));
    setup.m_iHouse = 5;
    // Fill starts afresh: with a house that has no goals, the six rows from before are gone.
    setup.Fill();
    EXPECT_TRUE(Items(setup).empty());

    // The in-game list: every house in the game; a divider where the house changes.
    House(2).SetDefeated();
    cVictoryConditionsGoalList& inGame = GetVictoryConditionsGoalList();
    inGame.Fill();
    EXPECT_EQ(Items(inGame), (std::vector<int32_t>{0, 1, 2, 3, 4, RegionRowItem(4, 2), RegionRowItem(4, 3)}));
    inGame.m_bAllHouses = true;
    inGame.Fill();
    EXPECT_EQ(Items(inGame).back(), 5);
    // The list object is shared through its getter, so the flag is put back for whoever uses it
    // next.
    inGame.m_bAllHouses = false;
    using S = cVictoryConditionsGoalList;
    // The separator compares a goal with the one after it. From 0 to 1 the house changes, which
    // gives a divider; from 1 to 2 and from 3 to 4 only the group changes, which gives an "or"; 2
    // and 3 share group 3, so nothing is drawn.
    EXPECT_EQ(S::SeparatorAfter(0), S::SEPARATOR_DIVIDER);
    EXPECT_EQ(S::SeparatorAfter(1), S::SEPARATOR_OR);
    EXPECT_EQ(S::SeparatorAfter(2), S::SEPARATOR_NONE);
    EXPECT_EQ(S::SeparatorAfter(3), S::SEPARATOR_OR);
    EXPECT_EQ(S::SeparatorAfter(5), S::SEPARATOR_NONE);   // the last goal
    // Drawing without the dialog's items does nothing.
    inGame.Refresh();
    setup.Refresh();
}

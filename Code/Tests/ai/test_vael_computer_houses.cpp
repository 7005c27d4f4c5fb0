// The computer houses of "Vael" play twenty minutes of game time headless
// (18,000 ticks) with fixed seeds: Brennar (bold) and Corvel (careful) place
// vassals on their land, Brennar stays at war with Aldwyn, and Corvel answers
// Aldwyn's peace offer after Aldwyn went to war with it as its rules decide.
// Two runs end in one state hash, and a game saved after ten minutes, loaded
// twice, runs to one hash.
#include "shell/VaelScenarioFixture.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ai/cAIPersonality.h"
#include "ai/cAIPlayer.h"
#include "ai/cPoliticalBehavior.h"
#include "ai/cResourceBehaviorManager.h"
#include "core/RandomGenerator.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "ai/cFindMove.h"
#include "ai/cMission.h"
#include "ai/cArmyBehavior.h"
#include "ai/cParcelThreatMap.h"
#include "houses/cParcelRegion.h"
#include "shell/cGameClock.h"
#include "houses/cRegionIterator.h"
#include "resource/cKnightData.h"
#include "ai/cServerResourceArmyAI.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerStateHash.h"

namespace
{
constexpr int32_t kTicks = 18000;
constexpr int32_t kSaveTick = 9000;
constexpr int32_t kWarTick = 150;      // Aldwyn declares war on Corvel
constexpr int32_t kOfferTick = 450;    // and offers peace 20 s later, before Corvel can take his castle
constexpr int32_t kSeed = 20261219;
enum : int32_t
{
    ALDWYN = 0,
    BRENNAR = 1,
    CORVEL = 2,
};

struct sRunSeen
{
    uint64_t hash = 0;
    std::vector<sServerStateField> state;
    int32_t estatesWithVassals[3] = {};
    int32_t relationBrennarAldwyn = -1;
    int32_t offerGoneTick = -1;
    bool corvelShouldAccept = false;
    int32_t relationCorvelAldwynAfter = -1;
    std::string personalities[3];
};

int32_t EstatesWithVassals(int32_t house)
{
    int32_t n = 0;
    const cPlayer* p = gGame.GetPlayer(house);
    for (int32_t id : p ? p->GetOwnedRegions() : std::vector<int32_t>{})
        if (const cRegion* r = gGame.GetRegionList()->GetRegion(id))
            if (const cServerResourceParcel* e = g_pServerParcelTable->GetParcel(r->m_iEstateParcelId))
                n += e->GetVassal() != -1 ? 1 : 0;
    return n;
}

constexpr const char* kHashFileVariable = "VAEL_AI_HASH_FILE";

// This test program run again for one run alone (the test the filter names):
// the state hash it wrote.
uint64_t RunInChild(const char* test = "VaelComputerHousesTest.DISABLED_OneRunAlone")
{
    char path[] = "/tmp/vael-ai-hash-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    close(fd);
    const std::string variable = std::string(kHashFileVariable) + "=" + path;
    std::vector<std::string> env{variable, "ASAN_OPTIONS=detect_leaks=0"};
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = std::string("--gtest_filter=") + test;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = 0;
    int status = 0;
    uint64_t hash = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) == 0 && waitpid(pid, &status, 0) == pid &&
        WIFEXITED(status) && WEXITSTATUS(status) == 0)
        std::ifstream(path) >> hash;
    std::filesystem::remove(path);
    return hash;
}

void Tick()
{
    gGame.AdvanceTick();
    GetServerGame().ServerTick();
    gGame.GetMessageSystem()->Update();
}

const cAgreement* PeaceOffer(int32_t from, int32_t to)
{
    for (const auto& a : g_pAgreementSystem->GetAgreements())
        if (a->m_iType == AGREEMENT_OFFER_PEACE && a->m_iFromPlayer == from && a->m_iToPlayer == to)
            return a.get();
    return nullptr;
}
}  // namespace

class VaelComputerHousesTest : public VaelScenarioTest
{
protected:
    // Vael from the fixed seed; each house holds its home regions, as the
    // houses' region gain will give them at the start.
    void StartVael()
    {
        ASSERT_NO_FATAL_FAILURE(VaelScenarioTest::StartVael(kSeed));
        for (int32_t h : {ALDWYN, BRENNAR, CORVEL})
        {
            cPlayer* house = gGame.GetPlayer(h);
            for (int32_t id : house->GetHomeRegions())
                if (cRegion* r = gGame.GetRegionList()->GetRegion(id))
                {
                    r->m_iOwner = h;
                    house->AddRegionID(id);
                }
        }
    }
    // Ticks to the end; a save at the save tick when a name is given.
    void Play(sRunSeen& seen, int32_t from, const char16_t* saveName)
    {
        for (int32_t t = from; t < kTicks; ++t)
        {
            if (t == kWarTick && from == 0)
                g_pAgreementSystem->ServerCreateAgreement(AGREEMENT_DECLARE_WAR, ALDWYN, CORVEL, 0.0f, -1, -1, 0);
            if (t == kOfferTick && from == 0)
            {
                ASSERT_EQ(g_pAgreementSystem->ServerCreateAgreement(AGREEMENT_OFFER_PEACE, ALDWYN, CORVEL, 60.0f, -1,
                                                                    -1, 0),
                          0);
                auto* politics = gGame.GetPlayer(CORVEL)->GetAIController()->GetBehaviorManager().GetPoliticalBehavior();
                seen.corvelShouldAccept = politics->WouldAccept(*PeaceOffer(ALDWYN, CORVEL));
            }
            if (t > kOfferTick && from == 0 && seen.offerGoneTick < 0 && !PeaceOffer(ALDWYN, CORVEL))
            {
                seen.offerGoneTick = t;
                seen.relationCorvelAldwynAfter = GetPoliticalRelationships().GetRelation(CORVEL, ALDWYN);
            }
            if (t == kSaveTick && saveName)
            {
                ASSERT_TRUE(gGame.SaveGameFile(saveName));
            }
            Tick();
            // Brennar's stand toward Aldwyn while Aldwyn is in the game.
            if (gGame.GetPlayer(ALDWYN)->IsInGame())
                seen.relationBrennarAldwyn = GetPoliticalRelationships().GetRelation(BRENNAR, ALDWYN);
        }
        for (int32_t h : {ALDWYN, BRENNAR, CORVEL})
        {
            seen.estatesWithVassals[h] = EstatesWithVassals(h);
            if (const cAIPlayer* ai = gGame.GetPlayer(h)->GetAIController())
                seen.personalities[h] = ai->GetPersonality();
        }
        seen.state = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
        seen.hash = cServerStateHash::Hash(seen.state);
    }
    void LoadAndPlay(sRunSeen& seen, const char16_t* saveName)
    {
        ASSERT_NO_FATAL_FAILURE(LoadAndStart(saveName, kSeed + 1));
        Play(seen, kSaveTick, nullptr);
    }
};

TEST_F(VaelComputerHousesTest, TwentyMinutesOfTheComputerHousesRunAlikeAndKeepTheirCharacters)
{
    sRunSeen first, loadedOnce, loadedTwice;
    ASSERT_NO_FATAL_FAILURE(StartVael());
    ASSERT_TRUE(gGame.GetPlayer(BRENNAR)->IsComputerControlled());
    ASSERT_NE(gGame.GetPlayer(CORVEL)->GetAIController(), nullptr);
    EXPECT_EQ(gGame.GetPlayer(ALDWYN)->GetAIController(), nullptr) << "the player's own house";
    const int32_t startBrennar = EstatesWithVassals(BRENNAR), startCorvel = EstatesWithVassals(CORVEL);
    ASSERT_NO_FATAL_FAILURE(Play(first, 0, u"ai_ten_minutes"));

    EXPECT_EQ(first.personalities[BRENNAR], "Aggressive");
    EXPECT_EQ(first.personalities[CORVEL], "Cautious");
    // Every estate of the two computer houses has a vassal by the end.
    EXPECT_GE(first.estatesWithVassals[BRENNAR], startBrennar);
    EXPECT_EQ(first.estatesWithVassals[BRENNAR], int32_t(gGame.GetPlayer(BRENNAR)->GetOwnedRegions().size()));
    EXPECT_EQ(first.estatesWithVassals[CORVEL], int32_t(gGame.GetPlayer(CORVEL)->GetOwnedRegions().size()));
    EXPECT_GE(first.estatesWithVassals[CORVEL], startCorvel);
    // The bold house never seeks peace with the house it is at war with.
    EXPECT_LE(first.relationBrennarAldwyn, cPoliticalRelationships::RELATION_WAR);
    // The careful house answered the offer as its rules said it would: a
    // refusal ends the offer at once, a peace ends the war; an acceptance the
    // server cannot carry out yet (an army of Corvel on Aldwyn's land) leaves
    // the offer to its expiry after 60 s.
    ASSERT_GT(first.offerGoneTick, kOfferTick);
    const bool expired = first.offerGoneTick >= kOfferTick + 60 * 15;
    if (first.corvelShouldAccept)
        EXPECT_TRUE(expired || first.relationCorvelAldwynAfter == cPoliticalRelationships::RELATION_PEACE);
    else
    {
        EXPECT_FALSE(expired) << "declined within its answer delay";
        EXPECT_NE(first.relationCorvelAldwynAfter, cPoliticalRelationships::RELATION_PEACE);
    }
    std::printf("Corvel %s the offer; it ended at tick %d\n", first.corvelShouldAccept ? "took" : "refused",
                first.offerGoneTick);

    // The same start and seeds: the same game, each run in a fresh process.
    const uint64_t a = RunInChild(), b = RunInChild();
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, b);

    ASSERT_NO_FATAL_FAILURE(LoadAndPlay(loadedOnce, u"ai_ten_minutes"));
    ASSERT_NO_FATAL_FAILURE(LoadAndPlay(loadedTwice, u"ai_ten_minutes"));
    EXPECT_EQ(loadedOnce.hash, loadedTwice.hash) << cServerStateHash::FirstDifference(loadedOnce.state, loadedTwice.state);
    EXPECT_EQ(loadedOnce.personalities[CORVEL], "Cautious");
}

// One run from the start, alone in its process (RunInChild): its hash.
TEST_F(VaelComputerHousesTest, DISABLED_OneRunAlone)
{
    const char* file = std::getenv(kHashFileVariable);
    ASSERT_NE(file, nullptr);
    sRunSeen seen;
    ASSERT_NO_FATAL_FAILURE(StartVael());
    ASSERT_NO_FATAL_FAILURE(Play(seen, 0, nullptr));
    std::ofstream(file) << seen.hash;
}

// The soak: house A is handed to the computer as well and all three houses
// play an hour of game time (54,000 ticks); combats are fought out as
// battles under the battle AI, and Aldwyn's taking of Brenmoor, his win
// goal, ends the game within it (the ticks after cost little). Every combat ends, no army waits
// for a route beyond the army AI's limit, two runs in fresh processes end in
// one state hash, and a save at twenty minutes loaded twice runs to one hash
// (the houses' missions are not saved, so that hash may differ from the
// unbroken run's).
namespace
{
constexpr int32_t kSoakTicks = 54000;
constexpr int32_t kSoakSaveTick = 18000;
// A combat still running after this many ticks counts as one that never ends.
constexpr int32_t kLongestCombatTicks = 15 * 60 * 15;
}  // namespace

class VaelSoakTest : public VaelComputerHousesTest
{
protected:
    struct sSoakSeen
    {
        uint64_t hash = 0;
        std::vector<sServerStateField> state;
        int32_t combats = 0;          // combats seen
        int32_t endlessCombats = 0;   // running longer than the limit
        int32_t longestPathWait = 0;  // ticks
        int32_t brenmoorOwner = -1;   // at the end
        int32_t firstOutTick = -1;    // the first tick a house was out of the game
    };
    void TearDown() override
    {
        m_Finder.Shutdown();
        VaelComputerHousesTest::TearDown();
    }
    // Vael as the game starts it, with the game's path finder so that the
    // armies march.
    void StartSoak()
    {
        ASSERT_NO_FATAL_FAILURE(StartVael());
        if (!m_Finder.IsInitialised())
            m_Finder.Init();
        ASSERT_TRUE(gGame.GetPlayer(ALDWYN)->HandOverToComputer());
        ASSERT_NE(gGame.GetPlayer(ALDWYN)->GetAIController(), nullptr);
    }
    void PlaySoak(sSoakSeen& seen, int32_t from, const char16_t* saveName)
    {
        std::map<int32_t, int32_t> started;  // combat ID: first tick seen
        for (int32_t t = from; t < kSoakTicks; ++t)
        {
            if (t == kSoakSaveTick && saveName)
            {
                ASSERT_TRUE(gGame.SaveGameFile(saveName));
            }
            Tick();
            if (t % 50 != 0)
                continue;
            std::map<int32_t, int32_t> running;
            for (const auto& c : g_pResourceBattleSystem->GetCombats())
            {
                const int32_t id = c->GetBattleData().GetID();
                auto it = started.find(id);
                running[id] = it == started.end() ? t : it->second;
                if (t - running[id] > kLongestCombatTicks)
                    ++seen.endlessCombats;
            }
            for (const auto& [id, tick] : running)
                if (!started.count(id))
                    ++seen.combats;
            started = running;
            for (auto* n = g_pServerArmyList->GetArmies().Head(); n; n = n->next)
                seen.longestPathWait = std::max(seen.longestPathWait, n->item->GetArmyData().m_iPathWait);
            if (seen.firstOutTick == -1)
                for (int32_t h : {ALDWYN, BRENNAR, CORVEL})
                    if (!gGame.GetPlayer(h)->IsInGame())
                        seen.firstOutTick = t;
        }
        for (int32_t id = 1; id < kRegionCount; ++id)
            if (const cRegion* r = gGame.GetRegionList()->GetRegion(id); r && r->GetName() == std::u16string(u"Brenmoor"))
                seen.brenmoorOwner = r->m_iOwner;
        seen.state = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
        seen.hash = cServerStateHash::Hash(seen.state);
    }
    void LoadAndSoak(sSoakSeen& seen, const char16_t* saveName)
    {
        ASSERT_NO_FATAL_FAILURE(LoadAndStart(saveName, kSeed + 1));
        PlaySoak(seen, kSoakSaveTick, nullptr);
    }
    cFindMove m_Finder;
};

TEST_F(VaelSoakTest, AnHourOfThreeComputerHousesEndsEveryCombatAndRunsAlike)
{
    sSoakSeen first, loadedOnce, loadedTwice;
    ASSERT_NO_FATAL_FAILURE(StartSoak());
    ASSERT_NO_FATAL_FAILURE(PlaySoak(first, 0, u"ai_soak_twenty_minutes"));
    EXPECT_GT(first.combats, 0) << "the houses' armies meet";
    EXPECT_EQ(first.endlessCombats, 0);
    EXPECT_LE(first.longestPathWait, cServerResourceArmyAI::kMaxPathWait);
    std::printf("soak: %d combats, longest wait for a route %d ticks, a house out from tick %d\n", first.combats,
                first.longestPathWait, first.firstOutTick);
    // Aldwyn's computer takes Brennar's seat, its win goal: the game ends
    // with Brenmoor his.
    EXPECT_EQ(first.brenmoorOwner, ALDWYN);
    EXPECT_NE(first.firstOutTick, -1) << "the win goal ends the game";

    const uint64_t a = RunInChild("VaelSoakTest.DISABLED_OneSoakAlone"),
                   b = RunInChild("VaelSoakTest.DISABLED_OneSoakAlone");
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, first.hash);

    ASSERT_NO_FATAL_FAILURE(LoadAndSoak(loadedOnce, u"ai_soak_twenty_minutes"));
    ASSERT_NO_FATAL_FAILURE(LoadAndSoak(loadedTwice, u"ai_soak_twenty_minutes"));
    EXPECT_EQ(loadedOnce.hash, loadedTwice.hash) << cServerStateHash::FirstDifference(loadedOnce.state, loadedTwice.state);
    EXPECT_EQ(loadedOnce.endlessCombats, 0);
}

// One soak from the start, alone in its process (RunInChild): its hash.
TEST_F(VaelSoakTest, DISABLED_OneSoakAlone)
{
    const char* file = std::getenv(kHashFileVariable);
    ASSERT_NE(file, nullptr);
    sSoakSeen seen;
    ASSERT_NO_FATAL_FAILURE(StartSoak());
    ASSERT_NO_FATAL_FAILURE(PlaySoak(seen, 0, nullptr));
    std::ofstream(file) << seen.hash;
}

TEST_F(VaelSoakTest, AMissionWhoseArmyStandsOnItsStagingParcelIsReadyInOneStep)
{
    ASSERT_NO_FATAL_FAILURE(StartSoak());
    cPlayerVassalKnightIterator it;
    it.Init(gGame.GetPlayer(BRENNAR));
    cKnight* knight = nullptr;
    cServerResourceArmyData* army = nullptr;
    while (!army && it.Next(knight))
        if (knight->GetData().GetArmy() && knight->GetData().GetArmy()->GetParcelID() != -1)
            army = knight->GetData().GetArmy();
    ASSERT_NE(army, nullptr) << "Brennar leads an army on a parcel at the start";
    const int32_t here = army->GetParcelID();

    cArmyTask task;
    task.m_iKind = TASK_DEFEND_PARCEL, task.m_iTargetID = here, task.m_fPriority = 1.0f;
    cArmyTaskPlan plan;
    plan.m_pTask = &task;
    cArmyResource resource;
    resource.m_pKnight = knight;
    plan.m_Resources.push_back(&resource);
    std::unique_ptr<cMission> mission(cMissionList::CreateMission(plan));
    ASSERT_TRUE(mission->RebuildArmies());
    mission->m_iStepState = 2;
    float delay = -1.0f;
    EXPECT_TRUE(mission->StepArmies(delay));
    EXPECT_EQ(mission->m_iStepState, 8);
    EXPECT_EQ(mission->m_iStagingParcel, here);
    EXPECT_EQ(delay, 0.0f);
    EXPECT_EQ(army->GetCurrentOrder(), nullptr) << "no order to go where it stands";
}

TEST_F(VaelSoakTest, AnArmyOrderedToAttackAnEnemyEstateLeavesItsParcel)
{
    ASSERT_NO_FATAL_FAILURE(StartSoak());
    cServerResourceArmyData* army = nullptr;
    for (auto* n = g_pServerArmyList->GetArmies().Head(); n && !army; n = n->next)
    {
        cServerResourceArmyData& d = n->item->GetArmyData();
        if (d.m_iOwnerPlayerId == BRENNAR && !d.IsGarrison() && d.GetParcelID() != -1)
            army = &d;
    }
    ASSERT_NE(army, nullptr) << "Brennar has a field army at the start";
    const cRegion* target = gGame.GetRegionList()->GetRegion(gGame.GetPlayer(ALDWYN)->GetHomeRegions().at(0));
    ASSERT_NE(target, nullptr);
    Tick();  // the army's tile follows its position on its first tick
    const int32_t home = army->GetParcelID();
    int32_t x0 = 0, y0 = 0, x = 0, y = 0;
    army->GetTilePosition(x0, y0);
    ASSERT_TRUE(army->m_pObject->GetArmyAI()->OrderAttackParcel(target->m_iEstateParcelId));
    const int32_t id = army->GetID();
    for (int32_t t = 0; t < 150; ++t)
        Tick();
    const cServerResourceArmy* marched = g_pServerArmyList->GetArmy(id);
    ASSERT_NE(marched, nullptr) << "the army is still there";
    marched->GetArmyData().GetTilePosition(x, y);
    EXPECT_GE(std::max(std::abs(x - x0), std::abs(y - y0)), 3)
        << "from " << x0 << "," << y0 << " on parcel " << home << " to " << x << "," << y;
}

// The computer houses' field armies do not stand where they were raised for
// minutes while Aldwyn is the player's: within ten minutes one of them,
// whether it stood there at the start or was raised later, has left the
// parcel it was first seen on. (Corvel, at peace with both houses and with a
// single knight, may keep its army at home: nothing threatens it and it has
// no enemy to march on; Brennar is at war with Aldwyn.)
TEST_F(VaelSoakTest, TheComputerHousesFieldArmiesMarchWithinTenMinutes)
{
    ASSERT_NO_FATAL_FAILURE(StartVael());
    if (!m_Finder.IsInitialised())
        m_Finder.Init();
    std::map<int32_t, int32_t> first;  // army ID -> the parcel it was first seen on
    int32_t mover = -1;                 // the house of the first army that left
    auto moved = [&] {
        for (auto* n = g_pServerArmyList->GetArmies().Head(); n; n = n->next)
        {
            const cServerResourceArmyData& d = n->item->GetArmyData();
            if ((d.m_iOwnerPlayerId != BRENNAR && d.m_iOwnerPlayerId != CORVEL) || d.IsGarrison())
                continue;
            const auto [it, bNew] = first.emplace(d.GetID(), d.GetParcelID());
            if (!bNew && d.GetParcelID() != it->second && mover == -1)
                mover = d.m_iOwnerPlayerId;
        }
        return mover != -1;
    };
    Tick();  // every army's tile follows its position
    moved();
    ASSERT_FALSE(first.empty()) << "the computer houses have field armies at the start";
    int32_t t = 0;
    for (; t < 10 * 60 * 15 && !moved(); ++t)
        Tick();
    EXPECT_NE(mover, -1) << "none of the computer houses' " << first.size()
                         << " field armies left its parcel in ten minutes";
    std::printf("an army of house %d left its parcel after %d ticks\n", mover, t);
}

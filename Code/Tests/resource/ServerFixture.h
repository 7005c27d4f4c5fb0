// The server game of a fresh game for one test: its own user and installation
// folder, the headless window layer, no houses, battles, parcels or armies, and
// recording fakes of every system the server tick calls, all writing into one
// call list. Tear-down puts the game's own systems back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ServerReset.h"
#include "battle/cServerBattle.h"
#include "core/FileSystem.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayerList.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassalSystem.h"
#include "net/cMessageSystem.h"
#include "platform/win/WinControl.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceSystems.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

namespace servertest
{
using Calls = std::vector<std::string>;

// Still runs the real registry tick, then counts it, so a test can check both the order of calls
// and how much script time was passed on.
struct RecordingWorld : cEntityRegistry
{
    Calls& calls;
    explicit RecordingWorld(Calls& c) : calls(c) {}
    void Tick(float dt) override
    {
        cEntityRegistry::Tick(dt);
        ++m_iTickCount;
        m_dTime += double(dt);
        calls.push_back("world");
    }
    // The world ticks run and the script time they add up to.
    int32_t m_iTickCount = 0;
    // Summed in double although dt arrives as float, so many small ticks lose little precision.
    double m_dTime = 0.0;
};

// Answers the pause question and notes whether the latch was already cleared.
struct RecordingScript : cScriptImplementation
{
    Calls& calls;
    explicit RecordingScript(Calls& c) : calls(c) {}
    bool IsSimulationPaused() const override
    {
        // The text depends on the battle request latch at the moment of the question. A server
        // tick that asks before clearing the latch leaves "paused? (latch set)" in the list, so
        // the order of those two steps can be checked.
        calls.push_back(gGame.m_User.m_bBattleRequestPending ? "paused? (latch set)" : "paused?");
        return m_bSimulationPaused;
    }
};

// Keeps the single player message system underneath but lets a test claim multiplayer through
// bMultiplayer. The two GameServerMessage overrides only write to the list and do not pass the
// message on.
struct RecordingMessages : cMessageSystemSinglePlayer
{
    Calls& calls;
    bool bMultiplayer = false;
    explicit RecordingMessages(Calls& c) : calls(c) {}
    bool IsMultiplayer() const override { return bMultiplayer; }
    void ServerTick() override
    {
        // Noted before the base runs, so anything the base tick triggers comes after this entry.
        calls.push_back("messages ServerTick");
        cMessageSystemSinglePlayer::ServerTick();
    }
    void GameServerMessageGameEnd(int32_t player, int32_t code) override
    {
        calls.push_back("GameEnd " + std::to_string(player) + " " + std::to_string(code));
    }
    void GameServerMessageGameCallback53(int32_t player) override
    {
        calls.push_back("Callback53 " + std::to_string(player));
    }
};

// Replaces the steps of a house with entries such as "house 1 food", so the list shows which house
// did what and in which order. None of the overrides calls cPlayer, so the house's state stays
// untouched by them.
struct RecordingHouse : cPlayer
{
    Calls& calls;
    explicit RecordingHouse(Calls& c) : cPlayer(-1), calls(c) {}
    // Reads the ID at the time of the call. The constructor passes -1, so an ID given to the house
    // later still appears in the entries.
    std::string Name(const char* what) const { return "house " + std::to_string(m_iPlayerId) + " " + what; }
    void UpdateAI(const cGameClock&) override { calls.push_back(Name("AI")); }
    void UpdateVassalBalance() override { calls.push_back(Name("vassal balance")); }
    void UpdateSpecialVassals() override { calls.push_back(Name("special vassals")); }
    void ReleaseDefeatedHouse() override { calls.push_back(Name("release")); }
    void DistributeFood() override { calls.push_back(Name("food")); }
    void ReplenishUnassignedVassals() override { calls.push_back(Name("replenish")); }
};

// Decides the goal check by ID alone: with iWinner at 2, house 2 has won and house 1 is still
// open. It writes nothing to the call list.
struct RecordingGoals : cScenarioGoalList
{
    int32_t iWinner = -1;
    eGoalState CheckHouseGoals(const cPlayer& house) const override
    {
        return house.GetPlayerId() == iWinner ? GOALS_WON : GOALS_OPEN;
    }
};

// The three army steps of a server tick are noted separately, because their places among the
// parcel steps matter.
struct RecordingArmies : cServerArmyList
{
    Calls& calls;
    explicit RecordingArmies(Calls& c) : calls(c) {}
    void Tick() override { calls.push_back("armies"); }
    void MarkOccupiedParcels(int32_t) override { calls.push_back("armies mark parcels"); }
    void CheckArmySize() override { calls.push_back("armies size"); }
};

struct RecordingParcels : cServerParcelTable
{
    Calls& calls;
    explicit RecordingParcels(Calls& c) : calls(c) {}
    void ClearOccupationAll() override { calls.push_back("parcels clear occupation"); }
    void CheckLiberationAll() override { calls.push_back("parcels liberation"); }
    void TickAll(double dt) override
    {
        // The seconds must equal the clock's own step exactly. Any other value leaves a different
        // entry, so a comparison of the whole list fails without a separate check.
        calls.push_back(dt == gGame.m_Clock.m_dSecondsPerTick ? "parcels" : "parcels (wrong seconds)");
    }
};

struct RecordingCombats : cServerResourceBattleSystem
{
    Calls& calls;
    explicit RecordingCombats(Calls& c) : calls(c) {}
    void Tick() override { calls.push_back("combats"); }
};

struct RecordingShips : cServerShipList
{
    Calls& calls;
    explicit RecordingShips(Calls& c) : calls(c) {}
    void Tick() override { calls.push_back("ships"); }
};

struct RecordingRansom : cServerResourceRansomSystem
{
    Calls& calls;
    explicit RecordingRansom(Calls& c) : calls(c) {}
    void Tick() override { calls.push_back("ransom"); }
};

struct RecordingCultivation : cCultivationSystem
{
    Calls& calls;
    explicit RecordingCultivation(Calls& c) : calls(c) {}
    // The growth argument becomes part of the entry, so a growth of 3 reads "cultivation 3" and a
    // wrong value shows up in the list.
    void Tick(int32_t growth) override { calls.push_back("cultivation " + std::to_string(growth)); }
};

struct RecordingMercenaries : cMercenarySystem
{
    Calls& calls;
    explicit RecordingMercenaries(Calls& c) : calls(c) {}
    void Tick() override { calls.push_back("mercenaries"); }
};

struct RecordingVassals : cVassalSystem
{
    Calls& calls;
    explicit RecordingVassals(Calls& c) : calls(c) {}
    void DisbandedHomelessArmy() override { calls.push_back("homeless vassals"); }
};

struct RecordingAgreements : cAgreementSystem
{
    Calls& calls;
    explicit RecordingAgreements(Calls& c) : calls(c) {}
    void ExpireAgreements() override { calls.push_back("agreements"); }
};

struct RecordingRatings : cRatingSystem
{
    Calls& calls;
    explicit RecordingRatings(Calls& c) : calls(c) {}
    void UpdateChristianityTicks() override { calls.push_back("christianity"); }
};

// A battle that notes its ticks; with pDestroy set its tick ends that battle
// (itself or another) through the server game, as a combat's end does.
struct RecordingBattle : cServerBattle
{
    Calls& calls;
    cServerBattle* pDestroy = nullptr;
    RecordingBattle(Calls& c, int32_t id) : cServerBattle(id, 0, 0, 0, 1), calls(c) {}
    void Tick() override
    {
        // The real battle tick runs before the entry is written, so an entry means that tick has
        // returned.
        cServerBattle::Tick();
        calls.push_back("battle " + std::to_string(m_iBattleID));
        // Has to stay the last statement: pDestroy may be this battle, and no member may be
        // touched once it has been destroyed.
        if (pDestroy)
            GetServerGame().DestroyServerBattle(pDestroy);
    }
};
}  // namespace servertest

// Each test starts from a reset server game with every fake installed. The fakes are members
// sharing m_Calls, so a test drives the server and compares one list.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal. Two runs at the same time get different folders.
        char pattern[] = "/tmp/server-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        // User and installation folder are the same temporary one, so neither reading nor writing
        // touches a real game folder.
        cFileSystem::SetUserFolder(m_Folder.string());
        cFileSystem::SetInstallFolder(m_Folder.string());
        platform::win::SetHeadless(true);

        // Runs before the flags, clock and latch below are set, so the reset cannot overwrite the
        // values a test starts from.
        ResetServerGame();
        gGame.m_PlayerList.Clear();
        gGame.m_uFlags = 0;
        gGame.m_Clock = cGameClock();
        gGame.m_bServiced = false;
        gGame.m_User.m_bBattleRequestPending = 0;

        m_Calls.clear();
        m_World.m_iTickCount = 0;
        m_World.m_dTime = 0.0;
        m_Script.m_bSimulationPaused = false;
        m_Goals.iWinner = -1;
        // The member starts out null, so after the swap gGame has no message system until the next
        // line creates the fake.
        std::swap(gGame.m_pMessageSystem, m_pSavedMessages);
        gGame.m_pMessageSystem = std::make_unique<servertest::RecordingMessages>(m_Calls);
        SetEntityRegistry(&m_World);
        SetScriptInterface(&m_Script);
        SetScenarioGoalList(&m_Goals);
        // The braces fill the struct by position, so the order here must match its field order.
        // All ten pointers are read before the first one is replaced.
        m_Saved = {g_pServerArmyList, g_pServerParcelTable, g_pResourceBattleSystem, g_pServerShipList,
                   g_pServerResourceRansomSystem, g_pCultivationSystem, g_pMercenarySystem,
                   g_pVassalSystem, g_pAgreementSystem, g_pRatingSystem};
        g_pServerArmyList = &m_Armies;
        g_pServerParcelTable = &m_Parcels;
        g_pResourceBattleSystem = &m_Combats;
        g_pServerShipList = &m_Ships;
        g_pServerResourceRansomSystem = &m_Ransom;
        g_pCultivationSystem = &m_Cultivation;
        g_pMercenarySystem = &m_Mercenaries;
        g_pVassalSystem = &m_Vassals;
        g_pAgreementSystem = &m_Agreements;
        g_pRatingSystem = &m_Ratings;
    }
    void TearDown() override
    {
        g_pServerArmyList = m_Saved.armies;
        g_pServerParcelTable = m_Saved.parcels;
        g_pResourceBattleSystem = m_Saved.combats;
        g_pServerShipList = m_Saved.ships;
        g_pServerResourceRansomSystem = m_Saved.ransom;
        g_pCultivationSystem = m_Saved.cultivation;
        g_pMercenarySystem = m_Saved.mercenaries;
        g_pVassalSystem = m_Saved.vassals;
        g_pAgreementSystem = m_Saved.agreements;
        g_pRatingSystem = m_Saved.ratings;
        // These three are set to null and not to an earlier value; unlike the pointers above,
        // SetUp keeps nothing of what was there before.
        SetEntityRegistry(nullptr);
        SetScriptInterface(nullptr);
        SetScenarioGoalList(nullptr);
        // The move assignment destroys the recording message system, so the reference Messages
        // returned is invalid from here on.
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        // Battles and houses made by the test are dropped while m_Calls, to which the recording
        // ones hold a reference, still exists.
        ResetServerGame();
        gGame.m_PlayerList.Clear();
        gGame.m_uFlags = 0;
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(m_Folder, ec);
    }

    servertest::RecordingMessages& Messages()
    {
        // An unchecked cast, valid only while the system that SetUp created is installed.
        return static_cast<servertest::RecordingMessages&>(*gGame.m_pMessageSystem);
    }
    // Appends a recording house; computer-controlled when asked.
    cPlayer* AddHouse(bool bComputer)
    {
        // Add returns the ID and takes ownership, so the house is fetched back from the list by
        // that ID.
        cPlayer* p = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add(std::make_unique<servertest::RecordingHouse>(m_Calls)));
        if (bComputer)
            p->SetComputerControlled();
        return p;
    }

    // Declared ahead of the fakes, which hold references to it. Members are destroyed in reverse
    // order, so the list outlives them.
    servertest::Calls m_Calls;
    servertest::RecordingWorld m_World{m_Calls};
    servertest::RecordingScript m_Script{m_Calls};
    servertest::RecordingGoals m_Goals;
    servertest::RecordingArmies m_Armies{m_Calls};
    servertest::RecordingParcels m_Parcels{m_Calls};
    servertest::RecordingCombats m_Combats{m_Calls};
    servertest::RecordingShips m_Ships{m_Calls};
    servertest::RecordingRansom m_Ransom{m_Calls};
    servertest::RecordingCultivation m_Cultivation{m_Calls};
    servertest::RecordingMercenaries m_Mercenaries{m_Calls};
    servertest::RecordingVassals m_Vassals{m_Calls};
    servertest::RecordingAgreements m_Agreements{m_Calls};
    servertest::RecordingRatings m_Ratings{m_Calls};

private:
    // Holds plain pointers and owns nothing. A system added to the fixture needs a field here, an
    // entry in SetUp's braces at the same place, and a line in TearDown.
    struct
    {
        cServerArmyList* armies;
        cServerParcelTable* parcels;
        cServerResourceBattleSystem* combats;
        cServerShipList* ships;
        cServerResourceRansomSystem* ransom;
        cCultivationSystem* cultivation;
        cMercenarySystem* mercenaries;
        cVassalSystem* vassals;
        cAgreementSystem* agreements;
        cRatingSystem* ratings;
    } m_Saved{};
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
    std::filesystem::path m_Folder;
};

// The client game's requests: each reaches the current message system's
// operation with its arguments unchanged and brings its answer back, and the
// script function DeclareAutomaticVictory claims victory for the local house.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/cClientGame.h"
#include "core/ScriptFixture.h"
#include "net/RecordingGames.h"
#include "net/cMessageSystem.h"
#include "resource/cServerResourceArmyData.h"
#include "shell/util_Game.h"
#include "TestArmies.h"

namespace
{
// This ID turns up as the first number in the expected victory messages.
constexpr int32_t kLocalPlayer = 2;
// Requests that take a list get this array with a count of 3, 2 or 1, which shows whether the
// count is respected.
const int32_t kIds[] = {11, 12, 13};

// The game object's message system is a single-player one over a recording
// server game for the test's length.
class ClientRequests : public ScriptTest
{
protected:
    // The global message system is swapped for one that hands requests to the recording server,
    // and the local player ID is set to a known value. Both old values are kept for TearDown.
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_pSavedMessages = std::move(gGame.m_pMessageSystem);
        // The message system gets a plain pointer; the recording server stays owned by the fixture
        // and must outlive it.
        gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>(m_pServer.get());
        m_iSavedPlayer = gGame.m_User.m_iPlayerID;
        gGame.m_User.m_iPlayerID = kLocalPlayer;
    }
    void TearDown() override
    {
        // Moving the old system back destroys the test's one. The recording server is still alive
        // then, as members are destroyed after TearDown.
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        gGame.m_User.m_iPlayerID = m_iSavedPlayer;
        ScriptTest::TearDown();
    }
    // Answers a reference to the recorder's own lines, so clearing the result empties the log
    // itself.
    std::vector<std::string>& Handled() { return m_pServer->m_Log.m_Lines; }

    std::unique_ptr<cRecordingServerGame> m_pServer = std::make_unique<cRecordingServerGame>();
    cClientFullGame m_Client;

private:
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
    int32_t m_iSavedPlayer = -1;
};
}  // namespace

// Runs a table of requests, each with the line the recording server should write and the answer
// that should come back.
TEST_F(ClientRequests, EveryRequestReachesTheMessageSystemUnchangedAndAnswersItsAnswer)
{
    cServerResourceArmyData army;
    // The recorder hands this address back as the army, so the stance case can compare pointers
    // and turn a match into 1.
    m_pServer->m_pArmyAnswer = &army;
    struct Case
    {
        const char* request;
        // Requests without a result are followed by a comma and 0, so all lambdas fit one
        // signature and the expected answer is 0.
        std::function<int64_t(cClientGame&)> call;  // answers what the request answered (1 true, 0 none)
        const char* handled;
        int64_t answer;
    };
    // The arguments differ within a request, so swapped ones would show in the line. The count
    // cuts the ID list: 3 gives [11 12 13], 2 gives [11 12] and 1 gives [11].
    const std::vector<Case> cases = {
        {"RequestArmyMove", [](cClientGame& c) { return c.RequestArmyMove(9, 30, 40); }, "ProcessMessageArmyMove 9 30 40", 1},
        {"RequestArmyAttackArmy", [](cClientGame& c) { return c.RequestArmyAttackArmy(9, 8); },
         "ProcessMessageArmyAttackArmy 9 8", 1},
        {"RequestArmyMerge", [](cClientGame& c) { return c.RequestArmyMerge(9, 8); }, "ProcessMessageArmyMerge 9 8", 1},
        {"RequestArmyMoveToParcel", [](cClientGame& c) { return c.RequestArmyMoveToParcel(9, 45); },
         "ProcessMessageArmyMoveToParcel 9 45", 1},
        {"RequestArmyAttackParcel", [](cClientGame& c) { return c.RequestArmyAttackParcel(9, 45); },
         "ProcessMessageArmyAttackParcel 9 45", 1},
        {"RequestBatchCallToArms", [](cClientGame& c) { return c.RequestBatchCallToArms(3, kIds, 30, 40), 0; },
         "ProcessMessageBatchCallToArms 3 [11 12 13] 30 40", 0},
        {"RequestArmySplit", [](cClientGame& c) { return c.RequestArmySplit(9); }, "ProcessMessageArmySplit 9", 1},
        {"RequestArmyDetachKnights", [](cClientGame& c) { return c.RequestArmyDetachKnights(9, kIds, 2), 0; },
         "ProcessMessageArmyDetachKnights 9 [11 12] 2", 0},
        {"RequestArmyRaze", [](cClientGame& c) { return c.RequestArmyRaze(9, 45); }, "ProcessMessageArmyRaze 9 45", 1},
        {"RequestArmySeaTravelToParcel", [](cClientGame& c) { return c.RequestArmySeaTravelToParcel(9, 45); },
         "ProcessMessageArmySeaTravelToParcel 9 45", 1},
        // an army aboard a ship sends its ship
        {"RequestArmyTargetParcel", [](cClientGame& c) { return c.RequestArmyTargetParcel(9, 45); },
         "ProcessMessageShipToParcel 9 45", 1},
        {"RequestArmySeaTravelTo", [](cClientGame& c) { return c.RequestArmySeaTravelTo(9, 30, 40); },
         "ProcessMessageArmySeaTravelTo 9 30 40", 1},
        {"RequestHireMercenary", [](cClientGame& c) { return c.RequestHireMercenary(2, 45, 70), 0; },
         "ProcessMessageHireMercenary 2 45 70", 0},
        // the stance is the army's AI control word; the answer is the army
        {"RequestArmyStance", [&army](cClientGame& c) { return int64_t(c.RequestArmyStance(9, 1) == &army); },
         "ProcessMessageSetArmyAIControl 9 1", 1},
        {"RequestArmyForcedMarch", [](cClientGame& c) { return c.RequestArmyForcedMarch(9, true); },
         "ProcessMessageArmyForcedMarch 9 true", 1},
        {"RequestArmyPillage", [](cClientGame& c) { return c.RequestArmyPillage(9, false); },
         "ProcessMessageArmyPillage 9 false", 1},
        {"RequestStartCastleConstruction", [](cClientGame& c) { return c.RequestStartCastleConstruction(45, 3, 900); },
         "ProcessMessageStartCastleConstruction 45 3 900", 1},
        {"RequestRansomChoice", [](cClientGame& c) { return c.RequestRansomChoice(5, 1, kIds, 3); },
         "ProcessMessageRansomChoice 5 1 [11 12 13]", 1},
        {"RequestRansomAnswer", [](cClientGame& c) { return c.RequestRansomAnswer(5, 0, kIds, 1), 0; },
         "ProcessMessageRansomAnswer 5 0 [11]", 0},
    };
    for (const Case& c : cases)
    {
        // The log is emptied for each case, and the comparison with a one-element vector then
        // proves that the request arrived exactly once.
        Handled().clear();
        EXPECT_EQ(c.call(m_Client), c.answer) << c.request;
        EXPECT_EQ(Handled(), std::vector<std::string>{c.handled}) << c.request;
    }
}

// Replaces the recording setup with the default message system, so the request changes a real army
// in the global server game. TearDown puts the earlier system back as usual.
TEST_F(ClientRequests, AStanceRequestInSinglePlayerSetsTheArmysStanceAtOnce)
{
    // The one server game's handler behind the default single-player variant.
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    // A reference to the army's own data, so a change made by the handler is visible here without
    // looking the army up again.
    cServerResourceArmyData& army = AddTestArmy(armies, 9, kLocalPlayer, 1, 1).GetArmyData();
    // The answer must be the very same object as the server's data, not a copy.
    EXPECT_EQ(m_Client.RequestArmyStance(9, 1), &army);
    EXPECT_EQ(army.m_iAIControl, cServerResourceArmyData::STANCE_DEFENSIVE);
    // Going back to 0 shows that the stance is really written, and not just left at its last
    // value.
    EXPECT_EQ(m_Client.RequestArmyStance(9, 0), &army);
    EXPECT_EQ(army.m_iAIControl, cServerResourceArmyData::STANCE_AGGRESSIVE);
    // No army has ID 10, and the answer is null.
    EXPECT_EQ(m_Client.RequestArmyStance(10, 1), nullptr);
    // The army list is global, so it is emptied for later tests. The reference army must not be
    // used after this.
    armies.Clear();
}

// Runs short scripts through an interpreter that has the client's request functions, and compares
// both the message sent and the errors raised.
TEST_F(ClientRequests, DeclareAutomaticVictoryClaimsForTheLocalHouseWithTheWholePartOfItsNumber)
{
    MakeInterpreter(cClientGame::GetRequestScriptFunctions(), nullptr);
    CaptureErrors();
    struct Case
    {
        const char* script;
        const char* handled;
        std::vector<std::string> errors;
    };
    // The number is first reduced to a whole one, and anything but 0 then counts as a claim, so -3
    // gives 1. The two number kinds part at -0.5: cut toward zero it becomes 0 and claims nothing,
    // rounded down it becomes -1 and claims.
    const Case cases[] = {
        {"1 DeclareAutomaticVictory", "ProcessMessagePendingPlayer 2 1", {}},
        {"0 DeclareAutomaticVictory", "ProcessMessagePendingPlayer 2 0", {}},
        {"-3 DeclareAutomaticVictory", "ProcessMessagePendingPlayer 2 1", {}},
        // a half is no claim, whether fixed point or float
        {"0.5 cvf DeclareAutomaticVictory", "ProcessMessagePendingPlayer 2 0", {}},
        {"0.5 DeclareAutomaticVictory", "ProcessMessagePendingPlayer 2 0", {}},
        {"1.5 cvf DeclareAutomaticVictory", "ProcessMessagePendingPlayer 2 1", {}},
        {"1.0 DeclareAutomaticVictory", "ProcessMessagePendingPlayer 2 1", {}},
        // a float is cut toward zero, a fixed-point number rounded down
        {"-0.5 DeclareAutomaticVictory", "ProcessMessagePendingPlayer 2 0", {}},
        {"-0.5 cvf DeclareAutomaticVictory", "ProcessMessagePendingPlayer 2 1", {}},
        // without a number the errors are raised and nothing is claimed, but
        // the request is made
        {"DeclareAutomaticVictory", "ProcessMessagePendingPlayer 2 0",
         {"Operand Stack Underflow", "Invalid Operand Type", "Invalid Operand Type"}},
        {"/yes DeclareAutomaticVictory", "ProcessMessagePendingPlayer 2 0",
         {"Invalid Operand Type", "Invalid Operand Type"}},
    };
    for (const Case& c : cases)
    {
        Handled().clear();
        // Errors gather over several runs, so they are emptied together with the log before each
        // script.
        m_Errors.clear();
        Run(c.script);
        // This holds for the failing scripts too: one message goes out, with 0 as its claim.
        EXPECT_EQ(Handled(), std::vector<std::string>{c.handled}) << c.script;
        // Joins the errors into one text, used for the message when their number is wrong.
        std::string all;
        for (const std::string& e : m_Errors)
            all += e + "; ";
        // An ASSERT, because the loop below reads m_Errors by index and needs the sizes to be
        // equal.
        ASSERT_EQ(m_Errors.size(), c.errors.size()) << c.script << ": " << all;
        // The errors are compared in the order they were raised, and the expected words need to be
        // just a part of the message.
        for (size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_NE(m_Errors[i].find(c.errors[i]), std::string::npos) << c.script << ": " << m_Errors[i];
    }
}

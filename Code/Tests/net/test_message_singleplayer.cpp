// The single-player message system: requests reach the server game's handlers
// with their arguments in order and bring their answers back; notifications
// reach the client game, the local user or the on-screen messages.
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "RecordingGames.h"
#include "interface/cUIMessageSystem.h"
#include "net/cChatDialogSystem.h"
#include "net/cMessageSystem.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "TestArmies.h"
#include "TokenTexts.h"
#include "TestUser.h"

namespace
{
// The tests use houses 1 and 3 as the others, so a value of 2 tells a call for the local house
// from one for another house and from a zeroed field. Several expected log lines spell the 2 out
// as text ("NotifyPostBattleInfo 2 [] 9"), so changing the constant means changing those strings
// too.
constexpr int32_t kLocalPlayer = 2;

// Puts the message system between two recorders. Requests go to the recording server game it is
// built on, and notifications go to the recording client game, which is found through the global
// g_pClientGame. Each recorder keeps its own log, so a test can tell which side was reached and
// that the other stayed silent.
class SinglePlayerMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The client game pointer, the user and both message queues are process-wide, so what
        // other tests left there is saved or cleared before this test counts anything.
        m_pSavedClient = g_pClientGame;
        g_pClientGame = &m_Client;
        m_iSavedPlayer = gGame.m_User.m_iPlayerID;
        gGame.m_User.m_iPlayerID = kLocalPlayer;
        // The tests compare pending lines by exact count or content, so an entry left in either
        // queue would make them fail.
        GetChatDialogSystem().ClearAll();
        cUIMessageSystem::Get().Clear();
    }
    void TearDown() override
    {
        // The global points at m_Client, a member of this fixture. gtest destroys the fixture
        // after TearDown, so the saved pointer has to be back by then.
        g_pClientGame = m_pSavedClient;
        gGame.m_User.m_iPlayerID = m_iSavedPlayer;
        // These fields are how a message reaches the interface: the castle repair test leaves 31
        // here, and the user test leaves 22 and 5 in the two ransom fields. They go back to -1 and
        // not to a saved value, as nothing in SetUp records them.
        gGame.m_User.m_pResourceInterface->m_iCastleRepairParcel = -1;
        gGame.m_User.m_iRansomKnightRemoved = gGame.m_User.m_iRansomNegotiation = -1;
        gGame.m_PlayerList.Clear();
        GetChatDialogSystem().ClearAll();
        cUIMessageSystem::Get().Clear();
    }

    // Declared before m_Messages because members are initialised in declaration order and
    // m_Messages takes this pointer in its initialiser. The fixture keeps ownership; on
    // destruction the message system goes first and the server game after it.
    std::unique_ptr<cRecordingServerGame> m_pServer = std::make_unique<cRecordingServerGame>();
    cRecordingClientGame m_Client;
    cMessageSystemSinglePlayer m_Messages{m_pServer.get()};

private:
    // Written in SetUp and read back in TearDown, like the player ID below it.
    cClientGame* m_pSavedClient = nullptr;
    int32_t m_iSavedPlayer = -1;
};

// One row of a routing table: a call to make, the single log line it must cause and the value it
// must return. The tables for requests and for notifications share this form and differ just in
// whose log is checked.
struct RoutingCase
{
    // Used in failure messages, to tell which row of a long table went wrong.
    const char* operation;
    // Calls the operation and answers what it answered (0 for none).
    std::function<int64_t(cMessageSystem&)> call;
    // Compared with the whole log and not searched for in it, so a second line written by the same
    // call fails the row as well.
    const char* reached;   // the one line the handler or receiver wrote; "" none
    // Wide enough for the bool and integer answers alike. Rows for operations whose result is not
    // checked use the comma operator, as in "m.RequestArmyRaze(5, 6)" against
    // "m.RequestHireMercenary(1, 2, 3), 0", so that the lambda still returns a number.
    int64_t answer;
};

// Runs the rows one after the other against the same message system. The caller passes the log of
// the side that should be reached: the server game's for requests, the client game's for
// notifications.
void RunRoutingCases(cMessageSystem& messages, cCallLog& log, const std::vector<RoutingCase>& cases)
{
    for (const RoutingCase& c : cases)
    {
        // Without this a row would also see the lines of the rows before it, and the exact
        // comparison below would fail from the second reached row on.
        log.m_Lines.clear();
        const int64_t answer = c.call(messages);
        // An empty string starts with the terminating zero, so this tests for "no line expected".
        // In that branch front() is safe to stream, because gtest evaluates the streamed operands
        // just when the expectation fails, which here means the log has a line.
        if (*c.reached)
            EXPECT_EQ(log.m_Lines, std::vector<std::string>{c.reached}) << c.operation;
        else
            EXPECT_TRUE(log.m_Lines.empty()) << c.operation << ": " << log.m_Lines.front();
        EXPECT_EQ(answer, c.answer) << c.operation;
    }
}

// Passed together with a count that is often smaller than three. The log then shows whether the
// count was honoured: a count of 2 must give "[11 12]" and a count of 1 "[11]".
const int32_t kList[] = {11, 12, 13};
// Whole numbers, distinct from each other, so the position prints simply as "(4,5,6)" and swapped
// coordinates would show.
const float kWhere[3] = {4.0f, 5.0f, 6.0f};
}  // namespace

TEST_F(SinglePlayerMessages, AnswersItsStateAndIsReadyAtOnce)
{
    EXPECT_FALSE(m_Messages.IsMultiplayer());
    EXPECT_TRUE(m_Messages.IsServer());
    // All four flags must start out false; joining them with || makes a single expectation cover
    // them.
    EXPECT_FALSE(m_Messages.m_bAllReady || m_Messages.m_bSetupLocked || m_Messages.m_bStopped ||
                 m_Messages.m_bLeftStagingRoom);
    // Beginning to wait must not set the flag by itself. It is WaitForAllReady that returns true
    // on its first call and sets m_bAllReady, so code that loops until everyone is ready gets
    // through in one pass.
    m_Messages.BeginWaitForAllReady();
    EXPECT_FALSE(m_Messages.m_bAllReady);
    EXPECT_TRUE(m_Messages.WaitForAllReady());
    EXPECT_TRUE(m_Messages.m_bAllReady);
    // The session's steps succeed without doing anything.
    int32_t status = 99;
    // The 99 put into status beforehand is a marker: PollConnection has to report success and
    // still leave its output parameter alone, which the check after it confirms.
    EXPECT_TRUE(m_Messages.StartDiscovery() && m_Messages.PollDiscovery() && m_Messages.OpenConnection() &&
                m_Messages.PollConnection(status));
    EXPECT_EQ(status, 99);
}

TEST_F(SinglePlayerMessages, ChatGoesToTheLogAsALineOfPlayerZeroUnlessEmpty)
{
    // A null text and an empty one are separate cases, and neither may add a pending line. They
    // are sent before any map is chosen here, so the same check with a map shown is not part of
    // this test.
    m_Messages.SendChatMessage(nullptr, 0, -1);
    m_Messages.SendChatMessage(u"", 0, -1);
    EXPECT_TRUE(GetChatDialogSystem().GetPending().empty());
    // The chat takes lines while a map is shown.
    if (!gGame.m_MapList.GetMap(KINGDOM))
    {
        // The map list is shared by the whole process, so it is initialised just when the map is
        // not there yet.
        ASSERT_TRUE(gGame.m_MapList.initialize());
    }
    gGame.m_MapList.SetCurrentMap(KINGDOM);
    m_Messages.SendChatMessage(u"hail", 5, 3);
    // An ASSERT and not an EXPECT, because the next lines index entry 0 and must not run on an
    // empty list.
    ASSERT_EQ(GetChatDialogSystem().GetPending().size(), 1u);
    EXPECT_EQ(GetChatDialogSystem().GetPending()[0].m_Text, u"hail");
    // The 3 given as the last argument of SendChatMessage does not turn up here; the entry carries
    // -1.
    EXPECT_EQ(GetChatDialogSystem().GetPending()[0].m_iValue, -1);   // a chat line
    // Showing a received line is the network variants' business.
    m_Messages.ShowChatMessage(1, u"hello", 0, -1);
    // Still one entry, the "hail" from before: ShowChatMessage with a non-empty text has added
    // nothing.
    EXPECT_EQ(GetChatDialogSystem().GetPending().size(), 1u);
    // Returns the shared map list to having no current map, since TearDown does not do this.
    gGame.m_MapList.SetCurrentMap(-1);
}

TEST_F(SinglePlayerMessages, EveryRequestReachesItsHandlerWithItsArgumentsInOrder)
{
    // Static so that the captureless lambda in the last row can name it; a plain local array would
    // need a capture.
    static const int32_t modes[16] = {};
    // Arguments within a row mostly differ, so a swapped or dropped one changes the logged line.
    // Expected answers of 1 and 7 check that the handler's result comes back to the caller. Some
    // rows are reordered on purpose: GameServerMessageArmyLeavesCombat(9, 3) must log "3 9", the
    // same line as GameServerMessageArmyJoinsBattle(3, 9). The last row relies on there being no
    // house 9 in the player list.
    std::vector<RoutingCase> cases = {
        {"RequestArmyMove", [](cMessageSystem& m) { return m.RequestArmyMove(5, 6, 7); }, "ProcessMessageArmyMove 5 6 7", 1},
        {"RequestArmyAttackArmy", [](cMessageSystem& m) { return m.RequestArmyAttackArmy(5, 6); },
         "ProcessMessageArmyAttackArmy 5 6", 1},
        {"RequestArmyMerge", [](cMessageSystem& m) { return m.RequestArmyMerge(5, 6); }, "ProcessMessageArmyMerge 5 6", 1},
        {"RequestArmyMoveToParcel", [](cMessageSystem& m) { return m.RequestArmyMoveToParcel(5, 499); },
         "ProcessMessageArmyMoveToParcel 5 499", 1},
        {"RequestArmyAttackParcel", [](cMessageSystem& m) { return m.RequestArmyAttackParcel(5, 6); },
         "ProcessMessageArmyAttackParcel 5 6", 1},
        {"RequestBatchCallToArms",
         [](cMessageSystem& m) { return m.RequestBatchCallToArms(3, kList, 8, 9), 0; },
         "ProcessMessageBatchCallToArms 3 [11 12 13] 8 9", 0},
        {"RequestArmySplit", [](cMessageSystem& m) { return m.RequestArmySplit(5); }, "ProcessMessageArmySplit 5", 1},
        {"RequestArmyDetachKnights", [](cMessageSystem& m) { return m.RequestArmyDetachKnights(5, kList, 2), 0; },
         "ProcessMessageArmyDetachKnights 5 [11 12] 2", 0},
        {"RequestArmyRaze", [](cMessageSystem& m) { return m.RequestArmyRaze(5, 6); }, "ProcessMessageArmyRaze 5 6", 1},
        {"RequestArmySeaTravelToParcel", [](cMessageSystem& m) { return m.RequestArmySeaTravelToParcel(5, 6); },
         "ProcessMessageArmySeaTravelToParcel 5 6", 1},
        {"RequestShipToParcel", [](cMessageSystem& m) { return m.RequestShipToParcel(5, 6); },
         "ProcessMessageShipToParcel 5 6", 1},
        {"RequestArmySeaTravelTo", [](cMessageSystem& m) { return m.RequestArmySeaTravelTo(5, 6, 7); },
         "ProcessMessageArmySeaTravelTo 5 6 7", 1},
        {"RequestSelectMercenaryTarget", [](cMessageSystem& m) { return m.RequestSelectMercenaryTarget(1, 2, 3, 4, 5, 6), 0; },
         "ProcessMessageSelectMercenaryTarget 1 2 3 4 5 6", 0},
        {"RequestHireMercenary", [](cMessageSystem& m) { return m.RequestHireMercenary(1, 2, 3), 0; },
         "ProcessMessageHireMercenary 1 2 3", 0},
        {"RequestReleaseMercenary", [](cMessageSystem& m) { return m.RequestReleaseMercenary(4, 1), 0; },
         "ProcessMessageReleaseMercenary 4 1", 0},
        {"RequestArmyForcedMarch", [](cMessageSystem& m) { return m.RequestArmyForcedMarch(5, true); },
         "ProcessMessageArmyForcedMarch 5 true", 1},
        {"RequestArmyPillage", [](cMessageSystem& m) { return m.RequestArmyPillage(5, false); },
         "ProcessMessageArmyPillage 5 false", 1},
        {"RequestStartCastleConstruction", [](cMessageSystem& m) { return m.RequestStartCastleConstruction(5, 6, 700); },
         "ProcessMessageStartCastleConstruction 5 6 700", 1},
        // the handler gets a ninth value, 0
        {"RequestProposeAgreement", [](cMessageSystem& m) { return m.RequestProposeAgreement(-1, 2, 3, 4, 5, 6, 7, 8); },
         "ProcessMessageProposeAgreement -1 2 3 4 5 6 7 8 0", 7},
        {"RequestConfirmPendingPlayer", [](cMessageSystem& m) { return m.RequestConfirmPendingPlayer(3, 1), 0; },
         "ProcessMessagePendingPlayer 3 1", 0},
        {"RequestAgreementResponse", [](cMessageSystem& m) { return m.RequestAgreementResponse(9, 1); },
         "ProcessMessageAgreementResponse 9 1", 7},
        {"RequestRansomChoice", [](cMessageSystem& m) { return m.RequestRansomChoice(4, 0, kList, 3); },
         "ProcessMessageRansomChoice 4 0 [11 12 13]", 1},
        {"RequestRansomAnswer", [](cMessageSystem& m) { return m.RequestRansomAnswer(4, 0, kList, 1), 0; },
         "ProcessMessageRansomAnswer 4 0 [11]", 0},
        // the server side's direct orders
        {"ServerCallToArms", [](cMessageSystem& m) { return m.ServerCallToArms(5, 6, 7), 0; },
         "ProcessMessageCallToArms 5 6 7", 0},
        {"ServerArmyAttackParcel", [](cMessageSystem& m) { return m.ServerArmyAttackParcel(5, 6); },
         "ProcessMessageArmyAttackParcel 5 6", 1},
        {"ServerArmyAttackArmy", [](cMessageSystem& m) { return m.ServerArmyAttackArmy(5, 6); },
         "ProcessMessageArmyAttackArmy 5 6", 1},
        {"ServerArmyMerge", [](cMessageSystem& m) { return m.ServerArmyMerge(5, 6); }, "ProcessMessageArmyMerge 5 6", 1},
        {"ServerArmyMoveToParcel", [](cMessageSystem& m) { return m.ServerArmyMoveToParcel(5, 6); },
         "ProcessMessageArmyMoveToParcel 5 6", 1},
        {"ServerArmyMove", [](cMessageSystem& m) { return m.ServerArmyMove(5, 6, 7); }, "ProcessMessageArmyMove 5 6 7", 1},
        // the server deploys an army handed to a combat's battle (army first in the second)
        {"GameServerMessageArmyJoinsBattle", [](cMessageSystem& m) { return m.GameServerMessageArmyJoinsBattle(3, 9), 0; },
         "ProcessMessageArmyJoinsBattle 3 9", 0},
        {"GameServerMessageArmyLeavesCombat", [](cMessageSystem& m) { return m.GameServerMessageArmyLeavesCombat(9, 3), 0; },
         "ProcessMessageArmyJoinsBattle 3 9", 0},
        // the network game's exits and the setup requests have nothing to do here
        {"ServerExitGame", [](cMessageSystem& m) { return m.ServerExitGame(), 0; }, "", 0},
        {"ClientSendMessageExitGame", [](cMessageSystem& m) { return m.ClientSendMessageExitGame(1), 0; }, "", 0},
        {"ChooseSetupPosition", [](cMessageSystem& m) { return m.ChooseSetupPosition(1), 0; }, "", 0},
        {"RequestSetFightingModes (no such house)", [](cMessageSystem& m) { return m.RequestSetFightingModes(9, modes), 0; },
         "", 0},
    };
    RunRoutingCases(m_Messages, m_pServer->m_Log, cases);

    // The army record comes back as the handler gave it.
    cServerResourceArmyData* army = reinterpret_cast<cServerResourceArmyData*>(&m_Client);
    // The pointer serves as a recognisable address. The test compares it with what comes back and
    // does not read an army through it.
    m_pServer->m_pArmyAnswer = army;
    m_pServer->m_Log.m_Lines.clear();
    EXPECT_EQ(m_Messages.RequestSetArmyAIControl(5, 0x30), army);
    // The handler's argument is logged in decimal, so the 0x30 passed in appears as 48.
    EXPECT_EQ(m_pServer->m_Log.m_Lines, std::vector<std::string>{"ProcessMessageSetArmyAIControl 5 48"});
}

// Covers both ways to assign a vassal, the player's request and the server's own message. Either
// one has to call the handler, return its code unchanged and then tell the client game, even when
// the handler refused.
TEST_F(SinglePlayerMessages, AVassalAssignmentTellsThePresentationWhoIsConcerned)
{
    cServerResourceParcel& parcel = m_pServer->GetResourceLevel().m_Parcels.Add(40);
    // Parcel 40 starts with vassal 77, a number that no row passes in. When 77 appears in a
    // notification it can therefore only have been looked up on the parcel.
    parcel.GetParcelData().m_iVassalID = 77;
    struct Case
    {
        const char* what;
        // The parcel and vassal are the call's arguments, with vassal -1 asking for a removal. The
        // code is what the recording handler is told to answer.
        int32_t parcel, vassal, code;
        const char* handler;
        const char* presented;
    };
    // For a removal the call carries no vassal, so the notification takes it from the parcel: (2,
    // 40, -1) is presented as "2 40 77 0 true". Parcel 41 does not exist, so there -1 is presented
    // and the lookup has to cope with a missing parcel. For an assignment the vassal asked for is
    // named, not the one on the parcel: (2, 40, 12) gives "2 40 12 0 false".
    const Case cases[] = {
        // a removal names the vassal now on the parcel and carries the mark
        {"removal", 40, -1, 0, "ProcessMessageAssignVassal 2 40 -1", "NotifyVassalAction 2 40 77 0 true"},
        {"refused removal", 40, -1, 3, "ProcessMessageAssignVassal 2 40 -1", "NotifyVassalAction 2 40 77 3 true"},
        {"removal on an unknown parcel", 41, -1, 1, "ProcessMessageAssignVassal 2 41 -1",
         "NotifyVassalAction 2 41 -1 1 true"},
        {"assignment", 40, 12, 0, "ProcessMessageAssignVassal 2 40 12", "NotifyVassalAction 2 40 12 0 false"},
        {"refused assignment", 40, 12, 5, "ProcessMessageAssignVassal 2 40 12", "NotifyVassalAction 2 40 12 5 false"},
    };
    for (const Case& c : cases)
        for (const bool fromAI : {false, true})
        {
            // Both logs are emptied, as each run expects exactly one line in either of them.
            m_pServer->m_Log.m_Lines.clear();
            m_Client.m_Log.m_Lines.clear();
            m_pServer->m_iCode = c.code;
            const int32_t answer = fromAI ? m_Messages.GameServerMessageVassalAssigned(kLocalPlayer, c.parcel, c.vassal)
                                          : m_Messages.RequestAssignVassal(kLocalPlayer, c.parcel, c.vassal);
            EXPECT_EQ(answer, c.code) << c.what;
            EXPECT_EQ(m_pServer->m_Log.m_Lines, std::vector<std::string>{c.handler}) << c.what;
            EXPECT_EQ(m_Client.m_Log.m_Lines, std::vector<std::string>{c.presented}) << c.what;
        }
    // Without a client game the assignment is still made.
    g_pClientGame = nullptr;
    m_pServer->m_Log.m_Lines.clear();
    // The client pointer is null at this point, so the notification has no receiver; the handler's
    // line must appear all the same.
    m_Messages.RequestAssignVassal(kLocalPlayer, 40, 12);
    EXPECT_EQ(m_pServer->m_Log.m_Lines.size(), 1u);
}

TEST_F(SinglePlayerMessages, TheRealHandlerChecksTheParcelsRulerBeforeItAssigns)
{
    // The one server game's handler behind the default single-player variant.
    cServerGame& server = GetServerGame();
    // The real handler is given its knight through this global, so the test swaps in a vassal
    // system of its own and keeps the former one to put back.
    cVassalSystem* pSaved = g_pVassalSystem;
    auto vassals = std::make_unique<cVassalSystem>();
    auto knight = std::make_unique<cVassal>();
    knight->m_iVassalID = 12;
    knight->m_iType = cServerResourceParcel::VASSAL_KNIGHT;
    knight->m_iPlayerID = kLocalPlayer;
    // Taken before the move into the database, which leaves the unique_ptr empty. The database
    // owns the knight from then on, and the pool below gets just this plain pointer.
    cVassal* pKnight = knight.get();
    vassals->GetDB().AddVassal(std::move(knight));
    g_pVassalSystem = vassals.get();
    // The local house, its knight waiting in its unassigned pool.
    gGame.m_PlayerList.Clear();
    // Adds four houses, 0 to 3, so that the local house 2 and the foreign house 3 both exist. The
    // refusals further down are then about ownership and not about a missing house.
    for (int32_t i = 0; i <= kLocalPlayer + 1; ++i)
        gGame.m_PlayerList.Add();
    gGame.m_PlayerList.GetPlayer(kLocalPlayer)->mAddVassal2UnassignedPool(pKnight);
    cServerParcelTable& table = server.GetResourceLevel().m_Parcels;
    table.Add(60).m_iOwner = kLocalPlayer;
    cMessageSystemSinglePlayer messages;
    // House 3 is wrong on two counts here, as parcel 60 belongs to house 2 as well. The answer is
    // 5, so the check on the vassal decides first; the removal on the next line names no vassal
    // and gets 1.
    EXPECT_EQ(messages.RequestAssignVassal(kLocalPlayer + 1, 60, 12), 5) << "not that house's vassal";
    EXPECT_EQ(messages.RequestAssignVassal(kLocalPlayer + 1, 60, -1), 1);
    // Neither refused call may have touched the parcel.
    EXPECT_EQ(table.GetParcel(60)->GetVassal(), -1);
    EXPECT_EQ(messages.RequestAssignVassal(kLocalPlayer, 60, 12), 0);
    // The knight's parcel becomes a fief in the same slot.
    EXPECT_EQ(table.GetParcel(60)->GetVassal(), 12);
    EXPECT_EQ(table.GetParcel(60)->GetKind(), cServerResourceParcel::KIND_FIEF);
    // Drops the lines of the calls before, so that the log checked below holds the removal alone.
    m_Client.m_Log.m_Lines.clear();
    EXPECT_EQ(messages.RequestAssignVassal(kLocalPlayer, 60, -1), 0);
    EXPECT_EQ(table.GetParcel(60)->GetVassal(), -1);
    EXPECT_EQ(table.GetParcel(60)->GetKind(), cServerResourceParcel::KIND_NORMAL);
    // Put back before the local vassal system is destroyed at the end of the test, so the global
    // does not outlive what it points to.
    g_pVassalSystem = pSaved;
    // The parcel already holds -1 by now, yet the notification names 12. The message system
    // therefore has to read the parcel's vassal before the handler clears it; asking afterwards
    // would present -1.
    EXPECT_EQ(m_Client.m_Log.m_Lines, std::vector<std::string>{"NotifyVassalAction 2 60 12 0 true"});
    // A parcel missing from the table gets the same answer, 1, as a parcel ruled by another house.
    EXPECT_EQ(messages.RequestAssignVassal(kLocalPlayer, 500, -1), 1);
    // This is the shared server game and not the fixture's recorder, so parcel 60 would stay
    // behind for later tests.
    server.GetResourceLevel().m_Parcels.Clear();
    // The pool of house 2 was given a plain pointer to the knight, whose owner is local to this
    // test. TearDown clears the list too, but runs after the test's locals are gone.
    gGame.m_PlayerList.Clear();
}

// No handler is involved: the request writes the parcel number into the resource interface, and
// the server's log must stay empty.
TEST_F(SinglePlayerMessages, CastleRepairOpensTheDialogAtOnce)
{
    m_Messages.RequestCastleRepair(31);
    EXPECT_EQ(gGame.m_User.m_pResourceInterface->m_iCastleRepairParcel, 31);
    EXPECT_TRUE(m_pServer->m_Log.m_Lines.empty());
}

TEST_F(SinglePlayerMessages, DispositionAndFightingModesGoToAnExistingHouse)
{
    // The list is empty at the start, so the added house has ID 0, the number the calls below use.
    cPlayer* house = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    ASSERT_NE(house, nullptr);
    int32_t modes[16];
    for (int32_t i = 0; i < 16; ++i)
        modes[i] = i % 3;
    // Entry 5 would have been 5 % 3 = 2, which is also the neutral value expected below. With 100
    // in its place, the 2 can no longer come from the array and must be the house's own.
    modes[5] = 100;  // not a fighting mode: the house keeps neutral
    m_Messages.RequestSetFightingModes(0, modes);
    EXPECT_EQ(house->m_FightingModes[1], 1);
    EXPECT_EQ(house->m_FightingModes[15], 0);
    EXPECT_EQ(house->m_FightingModes[5], 2);
    // Setting the fighting modes leaves the dispositions at their default.
    EXPECT_EQ(house->m_Dispositions[3], g_fPoliticalDispositionDefaultValue);
    m_Messages.RequestSetDisposition(0, 3, 7);
    EXPECT_EQ(house->m_Dispositions[3], 7);
    // An unknown house or an other house out of range changes nothing.
    m_Messages.RequestSetDisposition(0, 16, 0);
    // With 16 houses the valid numbers are 0 to 15, so 16 and -1 test just outside either end.
    // House 1 in the calls after it was not added.
    m_Messages.RequestSetDisposition(0, -1, 0);
    m_Messages.RequestSetDisposition(1, 3, 5);
    m_Messages.RequestSetFightingModes(1, modes);
    EXPECT_EQ(house->m_Dispositions[3], 7);
}

TEST_F(SinglePlayerMessages, EveryNotificationReachesItsReceiver)
{
    // Most rows pass their arguments straight on, but some must not.
    // GameServerMessagePlayerDefeated(4, 3) becomes "4 0 3",
    // GameServerMessageReleaseCapturedVassal(22, 1) is swapped to "1 22", and
    // GameServerMessageWallsBreached moves the house to second place, giving "5 2 6 3". The
    // surrender, rout and death messages use the house to decide whether to present anything and
    // then leave it out. Many other rows go to house 1 and are still presented, so that filter
    // belongs to particular messages and not to the system as a whole.
    std::vector<RoutingCase> cases = {
        {"GameServerMessageRansomCaptor", [](cMessageSystem& m) { return m.GameServerMessageRansomCaptor(1, 2, 3, kList, 2), 0; },
         "NotifyRansomCaptor 1 2 3 [11 12]", 0},
        {"GameServerMessageRansomCaptive", [](cMessageSystem& m) { return m.GameServerMessageRansomCaptive(1, 2, 3, kList, 1), 0; },
         "NotifyRansomCaptive 1 2 3 [11]", 0},
        {"GameServerMessageCreateArmy", [](cMessageSystem& m) { return m.GameServerMessageCreateArmy(9, 2, kWhere), 0; },
         "NotifyArmyCreated 9 2 (4,5,6)", 0},
        {"GameServerMessageCreateShip", [](cMessageSystem& m) { return m.GameServerMessageCreateShip(9, 2, 3, kWhere), 0; },
         "NotifyShipCreated 9 2 3 (4,5,6)", 0},
        {"GameServerMessageCombatArmy", [](cMessageSystem& m) { return m.GameServerMessageCombatArmy(3, 9), 0; },
         "NotifyCombatArmy 3 9", 0},
        {"GameServerMessageCombatNews", [](cMessageSystem& m) { return m.GameServerMessageCombatNews(1, 3, 4), 0; },
         "NotifyCombatNews 1 3 4", 0},
        // single player: multiplayer mark 0
        {"GameServerMessageGameEnd", [](cMessageSystem& m) { return m.GameServerMessageGameEnd(1, 0), 0; },
         "NotifyBattleEnd 1 0 0", 0},
        {"GameServerMessagePlayerDefeated", [](cMessageSystem& m) { return m.GameServerMessagePlayerDefeated(4, 3), 0; },
         "NotifyPlayerDefeated 4 0 3", 0},
        {"GameServerMessageScenarioEnd", [](cMessageSystem& m) { return m.GameServerMessageScenarioEnd(1), 0; },
         "NotifyScenarioEnd 1", 0},
        {"GameServerMessageMercenaryButton",
         [](cMessageSystem& m) { return m.GameServerMessageMercenaryButton(1, 31, 2, 32), 0; },
         "NotifyMercenaryButton 1 31 2 32", 0},
        {"GameServerMessageRegionVassals", [](cMessageSystem& m) { return m.GameServerMessageRegionVassals(8, 1, 2), 0; },
         "NotifyRegionVassals 8 1 2", 0},
        {"GameServerMessageVassalLeaving", [](cMessageSystem& m) { return m.GameServerMessageVassalLeaving(1, 22), 0; },
         "NotifyVassalLeaving 1 22", 0},
        {"GameServerMessageGainedVassals", [](cMessageSystem& m) { return m.GameServerMessageGainedVassals(1, kList, 3), 0; },
         "NotifyGainedVassals 1 [11 12 13]", 0},
        {"GameServerMessageVassalAvailable", [](cMessageSystem& m) { return m.GameServerMessageVassalAvailable(1, 22), 0; },
         "NotifyVassalAvailable 1 22", 0},
        {"GameServerMessagePaidRansom", [](cMessageSystem& m) { return m.GameServerMessagePaidRansom(1, 2, 300, kList, 2), 0; },
         "NotifyPaidRansom 1 2 300 [11 12]", 0},
        {"GameServerMessageCantPayRansom", [](cMessageSystem& m) { return m.GameServerMessageCantPayRansom(1, 22), 0; },
         "NotifyCantPayRansom 1 22", 0},
        {"GameServerMessageKnightExecuted", [](cMessageSystem& m) { return m.GameServerMessageKnightExecuted(1, 2, 22), 0; },
         "NotifyKnightExecuted 1 2 22", 0},
        // a knight back with a house shows as a vassal available to it
        {"GameServerMessageKnightReparented", [](cMessageSystem& m) { return m.GameServerMessageKnightReparented(1, 2, 22), 0; },
         "NotifyKnightReparented 1 2 22", 0},
        {"GameServerMessageKnightReturnedHome", [](cMessageSystem& m) { return m.GameServerMessageKnightReturnedHome(1, 2, 23), 0; },
         "NotifyKnightReturnedHome 1 2 23", 0},
        {"GameServerMessageKnightReturnedToUnassigned",
         [](cMessageSystem& m) { return m.GameServerMessageKnightReturnedToUnassigned(1, 2, 24), 0; },
         "NotifyVassalAvailable 1 24", 0},
        {"GameServerMessageNoMoneyToUpgradeCastle",
         [](cMessageSystem& m) { return m.GameServerMessageNoMoneyToUpgradeCastle(1, 31), 0; },
         "NotifyNoMoneyToUpgradeCastle 1 31", 0},
        {"GameServerMessageUpgradeCastleDone", [](cMessageSystem& m) { return m.GameServerMessageUpgradeCastleDone(1, 31), 0; },
         "NotifyUpgradeCastleDone 1 31", 0},
        {"GameServerMessageReplaceRetainer",
         [](cMessageSystem& m) { return m.GameServerMessageReplaceRetainer(1, 2, 3, 4, 5, 6), 0; },
         "NotifyReplaceRetainer 1 2 3 4 5 6", 0},
        {"GameServerMessageAgentReport", [](cMessageSystem& m) { return m.GameServerMessageAgentReport(1, 2, 3, 4, 5), 0; },
         "NotifyAgentReport 1 2 3 4 5", 0},
        {"GameServerMessageCastleUnderAttack", [](cMessageSystem& m) { return m.GameServerMessageCastleUnderAttack(1, 7, nullptr, 31), 0; },
         "NotifyCastleUnderAttack 1 31", 0},
        {"GameServerMessageRatingChanged", [](cMessageSystem& m) { return m.GameServerMessageRatingChanged(1, 2, 3, 4), 0; },
         "NotifyRatingChanged 1 2 3 4", 0},
        // the local player's post-battle information and battle news; another
        // house's is not shown here
        {"GameServerMessagePostBattleInfo",
         [](cMessageSystem& m) { return m.GameServerMessagePostBattleInfo(kLocalPlayer, kList, 0, 9), 0; },
         "NotifyPostBattleInfo 2 [] 9", 0},
        {"GameServerMessagePostBattleInfo (other house)",
         [](cMessageSystem& m) { return m.GameServerMessagePostBattleInfo(1, kList, 2, 9), 0; }, "", 0},
        {"GameServerMessageWallsBreached",
         [](cMessageSystem& m) { return m.GameServerMessageWallsBreached(kLocalPlayer, 5, 6, 3), 0; },
         "NotifyWallsBreached 5 2 6 3", 0},
        {"GameServerMessageSurrender",
         [](cMessageSystem& m) { return m.GameServerMessageSurrender(kLocalPlayer, 5, 22, 7, 30.0f, 40.0f), 0; },
         "NotifyCompanySurrender 5 22 7 30 40", 0},
        {"GameServerMessageRout",
         [](cMessageSystem& m) { return m.GameServerMessageRout(kLocalPlayer, 5, -1, 7, 30.0f, 40.0f), 0; },
         "NotifyCompanyRout 5 -1 7 30 40", 0},
        {"GameServerMessageCompanyDied",
         [](cMessageSystem& m) { return m.GameServerMessageCompanyDied(kLocalPlayer, 5, 22, 7, 30.0f, 40.0f), 0; },
         "NotifyCompanyDied 5 22 7 30 40", 0},
        {"GameServerMessageKnightDied",
         [](cMessageSystem& m) { return m.GameServerMessageKnightDied(kLocalPlayer, 5, 22, 7, true, 30.0f, 40.0f), 0; },
         "NotifyKnightDied 5 22 7 true 30 40", 0},
        {"GameServerMessageGameCallback53", [](cMessageSystem& m) { return m.GameServerMessageGameCallback53(2), 0; },
         "NotifyGameCallback53 2", 0},
        {"GameServerMessageReleaseCapturedVassal",
         [](cMessageSystem& m) { return m.GameServerMessageReleaseCapturedVassal(22, 1), 0; },
         "NotifyReleaseCapturedVassal 1 22", 0},
        {"GameServerMessageBattleNews", [](cMessageSystem& m) { return m.GameServerMessageBattleNews(kLocalPlayer, 5, 6), 0; },
         "NotifyBattleNews 2 5 6", 0},
        {"GameServerMessageRout (other house)",
         [](cMessageSystem& m) { return m.GameServerMessageRout(1, 5, 22, 7, 30.0f, 40.0f), 0; }, "", 0},
        {"GameServerMessageBattleNews (other house)", [](cMessageSystem& m) { return m.GameServerMessageBattleNews(3, 5, 6), 0; },
         "", 0},
        // what the server objects already hold, or only a network game sends, is not presented again
        {"GameServerMessageArmyState", [](cMessageSystem& m) { return m.GameServerMessageArmyState(9), 0; }, "", 0},
        {"GameServerMessageShipMotion", [](cMessageSystem& m) { return m.GameServerMessageShipMotion(9), 0; }, "", 0},
        {"GameServerMessageArmyMotion", [](cMessageSystem& m) { return m.GameServerMessageArmyMotion(nullptr), 0; }, "", 0},
        {"GameServerMessageRegionOwner", [](cMessageSystem& m) { return m.GameServerMessageRegionOwner(1, 8), 0; }, "", 0},
        {"GameServerMessageVassalKilled", [](cMessageSystem& m) { return m.GameServerMessageVassalKilled(22, 1, 0), 0; }, "", 0},
        {"GameServerMessageRemoveCombat", [](cMessageSystem& m) { return m.GameServerMessageRemoveCombat(3), 0; }, "", 0},
        {"ClientProcessCreateArmy", [](cMessageSystem& m) { return m.ClientProcessCreateArmy(cNetMessage{}), 0; }, "", 0},
    };
    RunRoutingCases(m_Messages, m_Client.m_Log, cases);
    // Notifications go one way: none of the rows may have called back into a server handler.
    EXPECT_TRUE(m_pServer->m_Log.m_Lines.empty());

    // Without a client game nothing is presented, and nothing breaks.
    g_pClientGame = nullptr;
    m_Client.m_Log.m_Lines.clear();
    // Three differing paths are tried without a receiver: a plain notification, one that is
    // filtered by house, and one that carries a list.
    m_Messages.GameServerMessageCreateArmy(9, 2, kWhere);
    m_Messages.GameServerMessageBattleNews(kLocalPlayer, 5, 6);
    m_Messages.GameServerMessageRansomCaptor(1, 2, 3, kList, 2);
    EXPECT_TRUE(m_Client.m_Log.m_Lines.empty());
}

TEST_F(SinglePlayerMessages, UserAndScreenNotificationsReachTheLocalUser)
{
    User& user = gGame.m_User;
    // The user is global, so the selection is kept here and put back after each part that changes
    // it.
    const std::vector<int32_t> selection = SelectedArmies(user);
    // A removed army leaves the selection (the others keep their order), then
    // its client object and its server object go.
    AddTestArmy(m_pServer->GetResourceLevel().m_Armies, 9, kLocalPlayer, 1, 1);
    AddTestArmy(m_pServer->GetResourceLevel().m_Armies, 4, kLocalPlayer, 1, 1);
    // Army 9 sits in the middle, so removing it shows that the neighbours close up in order: 4, 9,
    // 6 becomes 4, 6. It is also the single selected army, which must fall back to -1.
    SetSelectedArmies(user, {4, 9, 6});
    user.m_pResourceInterface->m_iSelectedArmy = 9;
    m_Messages.GameServerMessageResourceRemoveArmy(kLocalPlayer, 9);
    EXPECT_EQ(SelectedArmies(user), (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(user.m_pResourceInterface->m_iSelectedArmy, -1);
    EXPECT_EQ(m_Client.m_Log.m_Lines, std::vector<std::string>{"RemoveResourceArmy 9"});
    // The army is gone from the list of the server game the message system was built on, while
    // army 4 beside it is untouched.
    EXPECT_EQ(m_pServer->GetResourceLevel().m_Armies.GetArmy(9), nullptr);
    EXPECT_NE(m_pServer->GetResourceLevel().m_Armies.GetArmy(4), nullptr);
    // Another house's army leaves the user's selection alone.
    m_Messages.GameServerMessageResourceRemoveArmy(1, 4);
    // Army 4 was added for the local player and is in the selection, yet it stays selected. What
    // counts is the house passed in the call, here 1.
    EXPECT_EQ(SelectedArmies(user), (std::vector<int32_t>{4, 6}));
    SetSelectedArmies(user, selection);

    // The server asks to select an army for a house: only the local house's.
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    // These armies go into the list reached through GetServerGame() and not into that of
    // m_pServer, which the removals above used.
    AddTestArmy(armies, 70, kLocalPlayer, 1, 1);
    AddTestArmy(armies, 71, 1, 2, 2);
    m_Messages.GameServerMessageSelectArmy(1, 71);
    EXPECT_EQ(SelectedArmies(user), selection);
    m_Messages.GameServerMessageSelectArmy(kLocalPlayer, 70);
    // Selecting replaces the whole selection with the one army and does not add to it.
    EXPECT_EQ(SelectedArmies(user), std::vector<int32_t>{70});
    EXPECT_EQ(user.m_pResourceInterface->m_iSelectedArmy, 70);
    armies.Clear();
    SetSelectedArmies(user, selection);
    // TearDown does not reset this field, so it is done here.
    user.m_pResourceInterface->m_iSelectedArmy = -1;

    m_Messages.GameServerMessageRemoveKnightsFromRansomUI(22);
    EXPECT_EQ(user.m_iRansomKnightRemoved, 22);
    m_Messages.GameServerMessageRansomDialog(kLocalPlayer, 5);
    EXPECT_EQ(user.m_iRansomNegotiation, 5);

    // Makes the token stand for itself, so the expected message does not depend on a loaded
    // language.
    const ScopedTokenTexts texts(ScopedTokenTexts::Identity({u"T_MessageBecomeKing_Other"}));
    cUIMessageSystem::Get().Clear();
    cUIMessageEvent event(14);
    // The event is addressed to the local player, and its text is then found among the pending
    // messages.
    event.AddRecipient(kLocalPlayer);
    m_Messages.GameServerMessageEvent(event);
    EXPECT_EQ(PendingUIMessages(), std::vector<std::u16string>{u"T_MessageBecomeKing_Other"});
    cUIMessageSystem::Get().Clear();
}

TEST_F(SinglePlayerMessages, ABattleWithoutEntriesTellsTheLocalPlayerInAMessageBoxAReportGoesToItsDialog)
{
    // The client game's own presentation behind the notification.
    cClientFullGame client;
    g_pClientGame = &client;
    // The queue is shared and the checks below count its entries exactly.
    g_DialogCallQueue.Clear();
    m_Messages.GameServerMessagePostBattleInfo(1, nullptr, 0, 0);  // another house: nothing
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
    m_Messages.GameServerMessagePostBattleInfo(kLocalPlayer, nullptr, 0, 0);
    // Stops the test if the call is missing, as the next lines read entry 0.
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_OK_DIALOG);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_Args[0].m_Text, u"T_Post_Battle_Info");
    // A report (rating, region, one fallen knight and his ID, two knights
    // taken, the loot) goes to dialog call 49 with its negotiation and the
    // number taken.
    const int32_t report[] = {1, 2, 1, 9, 2, 30};
    // The report has no fixed layout. The count at index 2 is 1, so one ID follows at index 3, the
    // number taken stands at index 4 and the loot at index 5. The dialog must get 7, the
    // negotiation passed beside the report, and the 2 from index 4.
    m_Messages.GameServerMessagePostBattleInfo(kLocalPlayer, report, 6, 7);
    ASSERT_EQ(g_DialogCallQueue.Count(), 2u);
    // The message box from before is still queued as entry 0, so the report's call is entry 1. The
    // reference is used just until the queue is cleared below.
    const auto& call = *g_DialogCallQueue.At(1);
    EXPECT_EQ(call.m_iEvent, CB_POST_BATTLE_CAPTURED);
    ASSERT_EQ(call.m_iArgCount, 2);
    EXPECT_EQ(call.m_Args[0].m_iValue, 7);
    EXPECT_EQ(call.m_Args[1].m_iValue, 2);
    // The fixture does not clear this queue, so the test empties it itself.
    g_DialogCallQueue.Clear();
}

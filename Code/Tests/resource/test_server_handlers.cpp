// The request handlers of the server game: vassal assignment codes, calls to
// arms, detaching knights, the victory answer and the army order forwards.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GarrisonFixture.h"
#include "TestArmies.h"
#include "core/FileSystem.h"
#include "core/TempFolder.h"
#include "houses/cPlayerList.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceSystems.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceFiefParcel.h"
#include "resource/cServerResourceParcelKinds.h"

namespace
{
// The requests the handlers pass on to the message system, in order.
struct HandlerMessages : cMessageSystemSinglePlayer
{
    // One line per request: a word for its kind, then the arguments in order, separated by spaces.
    // The overrides do not call the base class, so a request is noted here and goes no further.
    std::vector<std::string> told;
    bool ServerArmyMove(int32_t army, int32_t x, int32_t y) override
    {
        // Answers true, as if the move had been accepted, though the army gets no order from it.
        told.push_back("move " + std::to_string(army) + " " + std::to_string(x) + " " + std::to_string(y));
        return true;
    }
    void GameServerMessageSelectArmy(int32_t player, int32_t army) override
    {
        told.push_back("select " + std::to_string(player) + " " + std::to_string(army));
    }
    void GameServerMessageCombatArmy(int32_t combat, int32_t army) override
    {
        told.push_back("combat army " + std::to_string(combat) + " " + std::to_string(army));
    }
    void GameServerMessageArmyJoinsBattle(int32_t combat, int32_t army) override
    {
        told.push_back("joins " + std::to_string(combat) + " " + std::to_string(army));
    }
    void GameServerMessageReplaceRetainer(int32_t player, int32_t a, int32_t b, int32_t vassal, int32_t record,
                                          int32_t c) override
    {
        told.push_back("retainer " + std::to_string(player) + " " + std::to_string(a) + " " + std::to_string(b) +
                       " " + std::to_string(vassal) + " " + std::to_string(record) + " " + std::to_string(c));
    }
    void GameServerMessageGameEnd(int32_t player, int32_t code) override
    {
        told.push_back("end " + std::to_string(player) + " " + std::to_string(code));
    }
};

// A parcel of any kind that notes the mercenaries it hires.
class HiringParcel : public cServerResourceParcel
{
public:
    // Takes over from an existing parcel so that it can stand in for it in the parcel table, while
    // the kind is free to differ.
    HiringParcel(int32_t kind, const cServerResourceParcel& from) : cServerResourceParcel(kind, from), m_iKindOf(kind) {}
    int32_t GetKind() const override { return m_iKindOf; }
    void HireMercenary(cMercenary* mercenary) override { hired.push_back(mercenary); }
    std::vector<cMercenary*> hired;

private:
    int32_t m_iKindOf;
};

// One mercenary of ID 3.
struct OneMercenary : cMercenarySystem
{
    // Mutable because the lookup is const but has to hand out a pointer through which the
    // mercenary can be changed.
    mutable cMercenary mercenary;
    OneMercenary() { mercenary.m_iID = 3; }
    cMercenary* FindMercenaryByID(int32_t id) const override { return id == 3 ? &mercenary : nullptr; }
};

class ServerHandlers : public GarrisonTest
{
protected:
    static constexpr int32_t kParcel = 2;  // tiles 20..29 of each row
    // Column 24 lies within 20..29, so an army placed here stands on kParcel.
    static constexpr int32_t kOnParcelX = 24, kOnParcelY = 4;

    void SetUp() override
    {
        GarrisonTest::SetUp();
        auto messages = std::make_unique<HandlerMessages>();
        // The pointer is taken before the message system is moved into gGame, which owns it from
        // then on. m_pTold is good only while gGame keeps that object.
        m_pTold = &messages->told;
        gGame.m_pMessageSystem = std::move(messages);
    }
    void TearDown() override
    {
        m_Regions.clear();
        GarrisonTest::TearDown();
    }

    static cServerGame& Server() { return GetServerGame(); }
    cServerArmyList& Armies() { return Level().m_Armies; }

    // lord is the house that owns the region and occupier the one holding it, with -1 for nobody.
    // The fixture keeps the region, and the caller gets a plain pointer.
    cRegion* Region(int32_t lord, int32_t occupier = -1)
    {
        m_Regions.push_back(std::make_unique<cRegion>());
        cRegion* r = m_Regions.back().get();
        r->m_iOwner = lord;
        r->m_iOccupier = occupier;
        return r;
    }
    // Creates the parcel in slot kParcel, which must be free, so tests that call this repeatedly
    // empty the table in between. The parcel only points to its region.
    cServerResourceParcel& ParcelOfKind(int32_t kind, cRegion* region)
    {
        const float at[3] = {0, 0, 0};
        cServerResourceParcel& p = *Level().m_Parcels.CreateParcel(kind, kParcel, at);
        p.m_pRegion = region;
        return p;
    }
    // A vassal of the house in its unassigned pool.
    cVassal* PoolVassal(int32_t id, int32_t house = kHouse)
    {
        cVassal* v = Vassal(id, VASSAL_KNIGHT, POWER_COMMON);
        v->m_iPlayerID = house;
        // The owner field alone does not put a vassal in the pool. The house's player has to list
        // him too, and a case below relies on that difference.
        gGame.m_PlayerList.GetPlayer(house)->mAddVassal2UnassignedPool(v);
        return v;
    }
    // A vassal whose knight serves in the army.
    cKnight* Serving(int32_t vassalID, cServerResourceArmy& army)
    {
        // Vassal, knight and army refer to each other, and each link is set by hand here: the
        // vassal has the knight's ID, the army lists the knight and the knight points back to the
        // army. A handler that starts from a vassal ID can thus reach his army.
        cVassal* v = Vassal(vassalID, VASSAL_KNIGHT, POWER_COMMON);
        v->m_iPlayerID = army.GetOwnerPlayerID();
        cKnight* k = KnightWith({{"Footmen", 10}}, vassalID);
        v->m_iKnightID = k->GetID();
        k->GetData().m_iPlayer = int8_t(army.GetOwnerPlayerID());
        army.GetArmyData().AddKnight(k);
        k->GetData().SetArmy(&army.GetArmyData());
        return k;
    }
    cServerResourceArmy& ArmyOn(int32_t id, int32_t owner) { return AddTestArmy(Armies(), id, owner, kOnParcelX, kOnParcelY); }

    std::vector<std::string>* m_pTold = nullptr;
    // Parcels hold plain pointers to these regions. Holding each through unique_ptr keeps its
    // address fixed when the vector grows.
    std::vector<std::unique_ptr<cRegion>> m_Regions;
};

TEST_F(ServerHandlers, AssignVassalAnswersTheCodeOfTheFirstFailedCheck)
{
    using P = cServerResourceParcel;
    using D = cServerResourceParcelData;
    struct sCase
    {
        const char* what;
        int32_t vassal;
        std::function<void()> setUp;
        int32_t code;
    };
    // The codes: 5 for a vassal who is not in the house's pool, 1 for no parcel or no right to it,
    // 2 for a razed parcel, 3 for an enemy army on it, 4 for its knight being in combat, 0 for
    // success. Vassal -1 means no vassal and passes the vassal checks, so those cases reach the
    // parcel's own codes.
    const sCase cases[] = {
        {"an unknown vassal", 99, [this] { this->ParcelOfKind(P::KIND_NORMAL, this->Region(kHouse)); }, 5},
        {"another house's vassal", 7,
         [this] {
             this->PoolVassal(7, kOtherHouse);
             this->ParcelOfKind(P::KIND_NORMAL, this->Region(kHouse));
         },
         5},
        {"a vassal outside the pool", 7,
         [this] {
             // The vassal belongs to the house but was never put in its pool, which is refused
             // just like an unknown one.
             this->Vassal(7, VASSAL_KNIGHT, POWER_COMMON)->m_iPlayerID = kHouse;
             this->ParcelOfKind(P::KIND_NORMAL, this->Region(kHouse));
         },
         5},
        {"the vassal checks come before the parcel's", 99, [] {}, 5},
        {"no parcel", 7, [this] { this->PoolVassal(7); }, 1},
        {"another house's region", 7,
         [this] {
             this->PoolVassal(7);
             this->ParcelOfKind(P::KIND_NORMAL, this->Region(kOtherHouse));
         },
         1},
        {"a lord whose estate is occupied", -1,
         [this] { this->ParcelOfKind(P::KIND_ESTATE, this->Region(kHouse, kOtherHouse)); }, 1},
        {"no vassal on a razed parcel", -1,
         [this] {
             // With -1 for the vassal and the house as lord, the razed flag is the one thing left
             // to refuse.
             this->ParcelOfKind(P::KIND_NORMAL, this->Region(kHouse)).GetParcelData().m_uFlags |= D::FLAG_RAZED;
         },
         2},
        {"an enemy army stronger on the parcel", 7,
         [this] {
             this->PoolVassal(7);
             // Code 3 needs both the flag and an enemy army on the parcel. The next case sets the
             // flag alone and is accepted.
             this->ParcelOfKind(P::KIND_NORMAL, this->Region(kHouse)).GetParcelData().m_uFlags |= D::FLAG_OCCUPIED;
             this->ArmyOn(40, kOtherHouse);
         },
         3},
        {"the enemy flag with no army there", 7,
         [this] {
             this->PoolVassal(7);
             this->ParcelOfKind(P::KIND_NORMAL, this->Region(kHouse)).GetParcelData().m_uFlags |= D::FLAG_OCCUPIED;
         },
         0},
        {"an occupier with the lord's army on the estate", 7,
         [this] {
             this->PoolVassal(7);
             // The roles are turned round here: kHouse, which asks, is the occupier, and the army
             // that stops it belongs to the region's lord.
             this->ParcelOfKind(P::KIND_ESTATE, this->Region(kOtherHouse, kHouse)).GetParcelData().m_uFlags |= 0x20;
             this->ArmyOn(40, kOtherHouse);
         },
         3},
        {"an occupier without the lord's army", 7,
         [this] {
             this->PoolVassal(7);
             this->ParcelOfKind(P::KIND_ESTATE, this->Region(kOtherHouse, kHouse));
         },
         0},
        {"the parcel's knight in combat", 7,
         [this] {
             this->PoolVassal(7);
             P& p = this->ParcelOfKind(P::KIND_NORMAL, this->Region(kHouse));
             cServerResourceArmy& army = this->ArmyOn(41, kHouse);
             // The check goes from the parcel's vassal 8 to his knight and on to the army, whose
             // combat flag gives 4. The next case builds the same chain without the flag and gets
             // 0.
             this->Serving(8, army);
             army.GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
             p.GetParcelData().m_iVassalID = 8;
         },
         4},
        {"the parcel's knight in an army out of combat", 7,
         [this] {
             this->PoolVassal(7);
             P& p = this->ParcelOfKind(P::KIND_NORMAL, this->Region(kHouse));
             this->Serving(8, this->ArmyOn(41, kHouse));
             p.GetParcelData().m_iVassalID = 8;
         },
         0},
        {"a free parcel of the house", 7,
         [this] {
             this->PoolVassal(7);
             this->ParcelOfKind(P::KIND_NORMAL, this->Region(kHouse));
         },
         0},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Runs only now, not when the table is built, so each case finds the empty state left by
        // the clean-up of the one before.
        c.setUp();
        EXPECT_EQ(Server().ProcessMessageAssignVassal(kHouse, kParcel, c.vassal), c.code);
        Level().m_Parcels.DeleteAll();
        // The armies go while the knights they list still exist; the knights follow.
        Armies().Clear();
        GetKnightList().DeleteAll();
        m_Vassals = std::make_unique<cVassalSystem>();
        // Assigning the new system destroyed the old one, so the global pointer must be set again
        // before anything looks up a vassal.
        g_pVassalSystem = m_Vassals.get();
        gGame.m_PlayerList.Clear();
        // The players are added again in the same order, because the cases depend on the houses
        // getting the same IDs as before.
        ASSERT_EQ(gGame.m_PlayerList.Add(), kHouse);
        ASSERT_EQ(gGame.m_PlayerList.Add(), kOtherHouse);
    }
    // IDs outside the table on either side get the same answer as an empty slot. Vassal -1 is used
    // so that code 5 cannot come first.
    EXPECT_EQ(Server().ProcessMessageAssignVassal(kHouse, 500, -1), 1) << "a parcel ID past the table";
    EXPECT_EQ(Server().ProcessMessageAssignVassal(kHouse, -1, -1), 1);
}

// The refusals and the kept armies sent out are logged only under their bits.
TEST_F(ServerHandlers, RefusalsAndSendingsAreLoggedUnderTheirDebugBits)
{
    cTempFolder folder("handler-log");
    // The user folder is a process-wide setting. It is kept here and put back at the end, so that
    // later tests do not write into the temporary folder.
    const std::string userFolder = cFileSystem::UserFolder();
    cFileSystem::SetUserFolder(folder.Path().string());
    // A missing file reads as an empty string, so the check for "" holds whether the log was never
    // created or has nothing in it.
    const auto read = [](const char16_t* name) {
        std::vector<uint8_t> bytes;
        return cFileSystem::ReadWholeFile(name, bytes) ? std::string(bytes.begin(), bytes.end()) : std::string();
    };
    Server().ProcessMessageAssignVassal(kHouse, kParcel, 99);
    EXPECT_EQ(read(u"vassals_debug.txt"), "") << "no line while the bit is clear";

    // The vassal log reads its bit in the game's flag word, the armies log in the debug word.
    gGame.m_uFlags |= 0x80000u;
    gGame.m_uDebugFlags |= 0x400000u;
    Server().ProcessMessageAssignVassal(kHouse, kParcel, 99);
    Server().ProcessMessageAssignVassal(kHouse, kParcel, -1);
    auto& fief = Make<cServerResourceFiefParcel>(kParcel);
    cServerResourceArmy& kept = ArmyOn(40, kHouse);
    // The army has to be kept in the building, since the call to arms below logs only the armies
    // it takes out of one.
    fief.AddKingdomArmyToBuilding(&kept);
    const int32_t parcels[] = {kParcel};
    Server().ProcessMessageBatchCallToArms(1, parcels, 3, 6);
    // gGame outlives this test, so both bits are cleared again and later tests run without
    // logging.
    gGame.m_uFlags &= ~0x80000u;
    gGame.m_uDebugFlags &= ~0x400000u;

    const std::string vassals = read(u"vassals_debug.txt");
    // The lines are searched for, not compared with the whole file, so other log lines do no harm.
    for (const char* line : {
             "iPlayerID = 0 can't assign VassalID = 99 to iParcelID = 2 because this player is not a vassal owner #1\n",
             "iPlayerID = 0 can't assign VassalID = -1 to iParcelID = 2 because this player has no right (not region "
             "lord or conquerer)\n",
         })
        EXPECT_NE(vassals.find(line), std::string::npos) << line;
    const std::string armies = read(u"armies_debug.txt");
    for (const char* line : {
             "cServerGame::ProcessMessageBatchCallToArms calls RemoveKingdomArmyFromBuilding\n",
             "cServerGame::ProcessMessageBatchCallToArms - iArmyID = 40 is out from iParcelID = 2 \n",
         })
        EXPECT_NE(armies.find(line), std::string::npos) << line;
    cFileSystem::SetUserFolder(userFolder);
}

TEST_F(ServerHandlers, ADetachListWithOneStrangerDetachesNobody)
{
    cServerResourceArmy& army = ArmyOn(40, kHouse);
    cServerResourceArmy& other = AddTestArmy(Armies(), 41, kHouse, 5, 5);
    cKnight* first = Serving(11, army);
    cKnight* second = Serving(12, army);
    // Knight 13 is named in no request. He stays behind, so army 40 still has a knight after the
    // other two leave.
    Serving(13, army);
    Serving(14, other);

    // Knight 11 does serve in army 40, but 14 serves in 41. The whole list is checked before
    // anyone moves, so 11 must stay too.
    const int32_t withStranger[] = {11, 14};
    Server().ProcessMessageArmyDetachKnights(40, withStranger, 2);
    const int32_t withUnknown[] = {11, 77};
    Server().ProcessMessageArmyDetachKnights(40, withUnknown, 2);
    // Naming a knight twice also refuses the whole list.
    const int32_t twice[] = {11, 11};
    Server().ProcessMessageArmyDetachKnights(40, twice, 2);
    const int32_t both[] = {11, 12};
    // A count of 0 detaches nobody, whatever the array holds, and the next call names an army that
    // does not exist.
    Server().ProcessMessageArmyDetachKnights(40, both, 0);
    Server().ProcessMessageArmyDetachKnights(99, both, 2);
    EXPECT_EQ(army.GetArmyData().GetKnightCount(), 3);
    EXPECT_EQ(other.GetArmyData().GetKnightCount(), 1);
    EXPECT_TRUE(m_pTold->empty());

    Server().ProcessMessageArmyDetachKnights(40, both, 2);
    EXPECT_EQ(army.GetArmyData().GetKnightCount(), 1);
    // The new army is reached through the first knight's own pointer. The second knight must point
    // to the same one, so one request makes one army for both.
    cServerResourceArmyData* made = first->GetData().GetArmy();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, &army.GetArmyData());
    EXPECT_EQ(second->GetData().GetArmy(), made);
    EXPECT_EQ(made->GetKnightCount(), 2);
    ASSERT_FALSE(m_pTold->empty());
    // Only the last message is checked: the house is told to select the new army, by the ID that
    // army was given.
    EXPECT_EQ(m_pTold->back(), "select " + std::to_string(kHouse) + " " + std::to_string(made->GetID()));
}

TEST_F(ServerHandlers, AComputerHouseIsNotToldToSelectItsDetachedArmy)
{
    gGame.m_PlayerList.GetPlayer(kHouse)->SetComputerControlled();
    cServerResourceArmy& army = ArmyOn(40, kHouse);
    Serving(11, army);
    Serving(12, army);
    const int32_t one[] = {12};
    Server().ProcessMessageArmyDetachKnights(40, one, 1);
    EXPECT_EQ(army.GetArmyData().GetKnightCount(), 1);
    // Other messages are allowed. rfind with position 0 looks only at the start of the line, so
    // this refuses just those that begin with "select".
    for (const std::string& line : *m_pTold)
        EXPECT_NE(line.rfind("select", 0), 0u) << line;
}

TEST_F(ServerHandlers, ABatchCallToArmsSendsOutOnlyTheCommandableKeptArmies)
{
    auto& fief = Make<cServerResourceFiefParcel>(kParcel);
    cServerResourceArmy& a = ArmyOn(40, kHouse);
    cServerResourceArmy& fighting = ArmyOn(41, kHouse);
    cServerResourceArmy& b = ArmyOn(42, kHouse);
    // Army 41 is kept in the fief like the others, but being in combat it may not be commanded and
    // must stay inside.
    fighting.GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
    for (cServerResourceArmy* army : {&a, &fighting, &b})
        fief.AddKingdomArmyToBuilding(army);
    ASSERT_EQ(fief.GetKeptArmyCount(), 3);

    // Unknown and out-of-range IDs are passed over.
    const int32_t parcels[] = {-1, 500, 7, kParcel};
    // Drops whatever the set-up caused to be sent, so that the comparison below covers the batch
    // call alone.
    m_pTold->clear();
    Server().ProcessMessageBatchCallToArms(4, parcels, 3, 6);
    // Each released army is sent to tile (3, 6) by its own move request, in the order the armies
    // were added to the building.
    const std::vector<std::string> expected = {"move 40 3 6", "move 42 3 6"};
    EXPECT_EQ(*m_pTold, expected);
    EXPECT_TRUE(fief.GetGarrisonList().Contains(&fighting));
    EXPECT_FALSE(fief.GetGarrisonList().Contains(&a));
    EXPECT_FALSE(fief.GetGarrisonList().Contains(&b));
}

TEST_F(ServerHandlers, ACallToArmsRaisesAFreeFiefsKnightOnce)
{
    struct sCase
    {
        const char* what;
        uint32_t parcelFlags;
        uint32_t knightFlags;
        int32_t parcelID;
        bool raised;
    } cases[] = {
        {"a free fief", 0, 0, kParcel, true},
        {"an occupied fief", cServerResourceParcelData::FLAG_OCCUPIED, 0, kParcel, false},
        {"a knight already under arms", 0, cKnightData::FLAG_CALLED_TO_ARMS, kParcel, false},
        {"an ID past the table", 0, 0, 500, false},
    };
    // Four ways to call the same fief. Only the first has no occupier, a knight not yet called and
    // a valid parcel ID, so only there does the knight get an army.
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto& fief = Make<cServerResourceFiefParcel>(kParcel);
        fief.GetParcelData().m_uFlags |= c.parcelFlags;
        cKnight* knight = KnightWith({{"Footmen", 10}});
        knight->GetData().SetFlags(c.knightFlags);
        fief.m_Fief.m_pKnight = knight;
        Server().ProcessMessageCallToArms(c.parcelID, 3, 6);
        EXPECT_EQ(knight->GetData().GetArmy() != nullptr, c.raised);
        if (c.raised)
        {
            EXPECT_TRUE(knight->GetData().GetFlags() & cKnightData::FLAG_CALLED_TO_ARMS);
            // The first call has set the knight's called-to-arms flag, so this one is refused on
            // the same ground as the third case.
            Server().ProcessMessageCallToArms(c.parcelID, 3, 6);
            EXPECT_EQ(Armies().GetArmyCount(), 1) << "a second call raises no second army";
        }
        // The knight belongs to the knight list, which deletes him below. The fief drops its
        // pointer first, so that deleting the parcel does not reach him.
        fief.m_Fief.m_pKnight = nullptr;
        Level().m_Parcels.DeleteAll();
        Armies().Clear();
        GetKnightList().DeleteAll();
    }
}

TEST_F(ServerHandlers, OnlyTheCandidatesYesEndsTheGame)
{
    struct sCase
    {
        int32_t player;
        int32_t claims;
        // The candidate is kOtherHouse. The first case is a yes from the wrong house, the second
        // the candidate's own no, the third a yes from no house at all. Only the last has both the
        // right player and a yes.
        bool ends;
    } cases[] = {{kHouse, 1, false}, {kOtherHouse, 0, false}, {-1, 1, false}, {kOtherHouse, 1, true}};
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.player);
        // Set again for each case, so an answer handled earlier cannot decide a later one.
        Server().m_iWinner = -1;
        Server().m_iVictoryCandidate = kOtherHouse;
        m_pTold->clear();
        Server().ProcessMessagePendingPlayer(c.player, c.claims);
        EXPECT_EQ(Server().m_iWinner, c.ends ? kOtherHouse : -1);
        EXPECT_EQ(m_pTold->size(), c.ends ? 1u : 0u);
    }
    // The ending case is the last in the table, so its message is still there: player 1, which is
    // kOtherHouse, with code 1.
    EXPECT_EQ(m_pTold->back(), "end 1 1");
    EXPECT_TRUE(gGame.m_PlayerList.GetPlayer(kOtherHouse)->IsVictorious());
    EXPECT_FALSE(gGame.m_PlayerList.GetPlayer(kHouse)->IsInGame());
    // The server game is shared by the whole process, so the decided victory is taken back for the
    // tests that follow.
    Server().m_iWinner = Server().m_iVictoryCandidate = -1;
}

TEST_F(ServerHandlers, ArmyRequestsForAMissingArmyDoNothing)
{
    const int32_t missing = 99;
    // An army ID that is not in the list must be answered with a refusal before anything of the
    // army is used. Most handlers answer false, the AI control one null.
    EXPECT_FALSE(Server().ProcessMessageArmyAttackParcel(missing, kParcel));
    EXPECT_FALSE(Server().ProcessMessageArmyAttackArmy(missing, 40));
    EXPECT_FALSE(Server().ProcessMessageArmyMerge(missing, 40));
    EXPECT_FALSE(Server().ProcessMessageArmySplit(missing));
    EXPECT_FALSE(Server().ProcessMessageArmyRaze(missing, kParcel));
    EXPECT_FALSE(Server().ProcessMessageArmyMoveToParcel(missing, kParcel));
    EXPECT_FALSE(Server().ProcessMessageArmySeaTravelToParcel(missing, kParcel));
    EXPECT_FALSE(Server().ProcessMessageShipToParcel(missing, kParcel));
    EXPECT_FALSE(Server().ProcessMessageArmyForcedMarch(missing, true));
    EXPECT_FALSE(Server().ProcessMessageArmyPillage(missing, true));
    EXPECT_FALSE(Server().ProcessMessageArmyMove(missing, 1, 1));
    EXPECT_EQ(Server().ProcessMessageSetArmyAIControl(missing, 3), nullptr);

    cServerResourceArmy& army = ArmyOn(40, kHouse);
    // On success the handler returns the data of the army itself, not a copy, so the new setting
    // can be read straight from it.
    cServerResourceArmyData* data = Server().ProcessMessageSetArmyAIControl(40, 3);
    ASSERT_EQ(data, &army.GetArmyData());
    EXPECT_EQ(data->m_iAIControl, 3);
    army.GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
    EXPECT_FALSE(Server().ProcessMessageArmyMove(40, 1, 1)) << "an army in combat takes no move";
    // The refused move must leave nothing behind: the army has no current order.
    EXPECT_EQ(army.GetArmyData().GetCurrentOrder(), nullptr);
}
TEST_F(ServerHandlers, AMercenaryIsHiredOnlyAtTheHousesCityOrTownOutOfCombat)
{
    using P = cServerResourceParcel;
    OneMercenary mercenaries;
    cMercenarySystem* saved = g_pMercenarySystem;
    // The global now points to an object on this function's stack, so the old pointer must be back
    // in place before the function returns.
    g_pMercenarySystem = &mercenaries;
    struct sCase
    {
        const char* what;
        int32_t kind;
        int32_t owner;
        bool inCombat;
        int32_t mercenaryID;
        bool hired;
    } cases[] = {
        {"a city of the house", P::KIND_CITY, kHouse, false, 3, true},
        {"a town of the house", P::KIND_TOWN, kHouse, false, 3, true},
        {"a city in combat", P::KIND_CITY, kHouse, true, 3, true},
        {"a town in combat", P::KIND_TOWN, kHouse, true, 3, false},
        {"another house's city", P::KIND_CITY, kOtherHouse, false, 3, false},
        {"a fief", P::KIND_FIEF, kHouse, false, 3, false},
        {"a vassal without a mercenary record", P::KIND_CITY, kHouse, false, -1, false},
        {"a record the system does not have", P::KIND_CITY, kHouse, false, 4, false},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cServerResourceParcel& old = Plain(kParcel, c.owner);
        // The recording parcel takes the place of the plain one, whose reference is not used
        // again. The table holds it from here on, and the test does not delete it itself.
        auto* parcel = new HiringParcel(c.kind, old);
        Level().m_Parcels.ReplaceParcel(&old, parcel);
        if (c.inCombat)
            parcel->GetParcelData().m_uFlags |= cServerResourceParcelData::FLAG_COMBAT;
        // A new vassal system for each case, so that vassal 9 can be created afresh with that
        // case's mercenary ID.
        m_Vassals = std::make_unique<cVassalSystem>();
        g_pVassalSystem = m_Vassals.get();
        Vassal(9, VASSAL_KNIGHT, POWER_COMMON)->m_iMercenaryID = c.mercenaryID;
        Server().ProcessMessageHireMercenary(kHouse, kParcel, 9);
        EXPECT_EQ(parcel->hired.size(), c.hired ? 1u : 0u);
        Server().ProcessMessageHireMercenary(kHouse, kParcel, 10);  // no such vassal
        // Neither an unknown vassal nor a parcel ID past the table may add a hiring, so the count
        // must still be what the first request made it.
        Server().ProcessMessageHireMercenary(kHouse, 500, 9);
        EXPECT_EQ(parcel->hired.size(), c.hired ? 1u : 0u);
        Level().m_Parcels.DeleteAll();
    }
    g_pMercenarySystem = saved;
}

TEST_F(ServerHandlers, CombatNoticesGoToTheMessageSystemAndAnUnknownMercenarysTargetIsNotAnswered)
{
    Server().NotifyCombatArmy(4, 40);
    Server().NotifyArmyJoinsBattle(4, 41);
    // An answer would show up as a "retainer" line after the two notices. Comparing the whole list
    // shows that none was sent.
    Server().ProcessMessageSelectMercenaryTarget(kHouse, 1, 2, 9, 3, 0);
    const std::vector<std::string> expected = {"combat army 4 40", "joins 4 41"};
    EXPECT_EQ(*m_pTold, expected);
}
}  // namespace

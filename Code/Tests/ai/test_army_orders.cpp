// The army AI's order handlers and the combats it sets up, on the small open
// kingdom map of the army AI's tests with parcels laid on it. A stand-in
// battle system records the combats the armies create and answers them, the
// houses record the regions they are to take, and each army's AI records the
// parcels it razes.
#include "ai/cServerResourceArmyAI.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "ArmyAIFixture.h"
#include "core/FileSystem.h"
#include "core/TempFolder.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "resource/KnightFixture.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerResourceSystems.h"

namespace
{
using Parcel = cServerResourceParcel;
using ArmyData = cServerResourceArmyData;
// These are separate bits of a parcel's m_uFlags, so a test can combine them: kOwnerArmy |
// kHostileArmy is 0x30, a seat that its owner's army and a hostile one both stand on.
constexpr uint32_t kHostileArmy = 0x10, kOwnerArmy = 0x20, kOccupierArmy = 0x40;

// It stays a real battle data object, so armies join it and its armies and position can be read
// back as usual. Only the call that turns the combatants is replaced by a count.
class cCombatRecord : public cServerResourceBattleData
{
public:
    // Counting instead of turning anyone lets a test tell one call from none or from several.
    void FaceCombatants() override { ++m_iFaced; }
    int32_t m_iFaced = 0;
};

// Combats made are kept (and answered) until ended.
class cBattleRecorder : public cServerResourceBattleSystem
{
public:
    // The list owns the record and the caller gets a plain pointer. The pointer stays valid while
    // further combats are added, because the vector moves only the unique_ptrs, and it ends when
    // m_Combats is cleared.
    cServerResourceBattleData* CreateAndAddCombat(int32_t kind, const float position[3],
                                                  const cServerResourceParcel* parcel) override
    {
        auto combat = std::make_unique<cCombatRecord>();
        // The id comes from the number of combats kept: the first is 700, the next 701. After the
        // list is cleared the numbering starts at 700 again, which the test for leaving a combat
        // relies on.
        combat->m_iObjectId = 700 + int32_t(m_Combats.size());
        combat->m_iKind = kind;
        combat->m_pParcel = parcel;
        combat->SetPosition(position);
        m_Combats.push_back(std::move(combat));
        return m_Combats.back().get();
    }
    // A null result means the combat is over. A test ends a combat simply by clearing m_Combats,
    // after which an army still carrying the old id finds nothing here.
    cServerResourceBattleData* GetCombat(int32_t id) const override
    {
        for (const auto& c : m_Combats)
            if (c->GetID() == id)
                return c.get();
        return nullptr;
    }
    // Combats in the open field have no parcel, so they are skipped and never found here, even
    // when they stand on the parcel's tiles. With several at one parcel the earliest made is
    // returned.
    cServerResourceBattleData* GetCombatAtParcel(int32_t parcelID) const override
    {
        for (const auto& c : m_Combats)
            if (c->m_pParcel && c->m_pParcel->GetId() == parcelID)
                return c.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<cCombatRecord>> m_Combats;
};

// One call to OccupyRegion, with -1 standing for a null parcel or army. The defaulted comparison
// lets a test compare a whole list of calls at once.
struct sOccupation
{
    int32_t parcel;
    bool forced;
    int32_t army;
    bool operator==(const sOccupation&) const = default;
};

class cRecordingHouse : public cPlayer
{
public:
    // The call is only noted: the region keeps its owner and occupier. The caller learns from
    // m_bTakes whether the region counts as taken, so a test can choose either outcome.
    bool OccupyRegion(cServerResourceParcel* parcel, bool forced, cServerResourceArmy* army) override
    {
        m_Occupied.push_back({parcel ? parcel->GetId() : -1, forced, army ? army->GetID() : -1});
        return m_bTakes;
    }
    std::vector<sOccupation> m_Occupied;
    // Clear() leaves this as it is, so a test that sets it must set it again for each of its
    // cases.
    bool m_bTakes = false;
};

// One idle ship at every parcel; the ships made are counted. It is the
// game's ship list while it lives.
class cShipRecorder : public cServerShipList
{
public:
    // The old list is saved in the initializer, before the body overwrites the global pointer. The
    // destructor puts it back, so a recorder declared inside a test is gone from the game before
    // TearDown runs.
    cShipRecorder() : m_pSaved(g_pServerShipList) { g_pServerShipList = this; }
    ~cShipRecorder() override { g_pServerShipList = m_pSaved; }
    // Each case starts with the idle ship empty and nothing made.
    void Reset(bool idle)
    {
        m_Made.clear();
        m_Idle.GetShipData().ClearArmyAboard();
        // The tile (-1, -1) marks a ship that was not sent anywhere. The test for sailing to a
        // tile expects these values when no army boards.
        m_Idle.GetShipData().SailTo(-1, -1);
        m_bIdle = idle;
    }
    // The same ship is offered whatever parcel is asked for, so a refusal to board at a certain
    // parcel must come from the caller's own checks and not from this list.
    cServerResourceShip* GetIdleShipAtParcel(int32_t /*parcelID*/) override { return m_bIdle ? &m_Idle : nullptr; }
    // The parcel is noted and no ship is made, so the caller gets null. A list of {5} therefore
    // means that one new ship was asked for at parcel 5.
    cServerResourceShip* CreateShipAtParcel(int32_t parcelID) override
    {
        m_Made.push_back(parcelID);
        return nullptr;
    }
    cServerResourceShip m_Idle;
    bool m_bIdle = true;
    std::vector<int32_t> m_Made;

private:
    cServerShipList* m_pSaved;
};

class cRazeRecordingAI : public cServerResourceArmyAI
{
public:
    cRazeRecordingAI(cServerResourceObject* owner, std::vector<int32_t>& razed)
        : cServerResourceArmyAI(owner), m_Razed(razed)
    {
    }
    // The parcel is left standing and the caller is given 1. As nothing about the parcel changes,
    // a second razing of it would show up as a second entry.
    int32_t mRazeBuilding(int32_t parcelID) override
    {
        m_Razed.push_back(parcelID);
        return 1;
    }
    // It refers to the fixture's list, which all the armies' AIs share. The list tells which
    // parcels were razed and in what order, but not by which army.
    std::vector<int32_t>& m_Razed;
};

// A test lays the map's parcels once, then runs its table of cases in a loop. Each case calls
// Clear(), makes its parcels and armies, gives one order or check and reads the recorders. The
// map's layout and the three houses are shared by the cases, so whatever Clear() does not reset
// carries over.
class ArmyOrdersTest : public ArmyAIFixture<KnightTest>
{
protected:
    // The base fixture is set up first, and the three houses are then added in turn. Their index
    // in m_Houses is the house number used for owners, occupiers and armies, from 0 to 2.
    void SetUp() override
    {
        ArmyAIFixture<KnightTest>::SetUp();
        for (int32_t i = 0; i < 3; ++i)
        {
            auto house = std::make_unique<cRecordingHouse>();
            // The plain pointer has to be taken before the move, because the player list owns the
            // house afterwards and the local unique_ptr is empty.
            m_Houses.push_back(house.get());
            gGame.m_PlayerList.Add(std::move(house));
        }
        // Both global systems are saved before the recorders take their place, so that TearDown
        // can give back exactly what was there.
        m_pSavedBattles = g_pResourceBattleSystem;
        g_pResourceBattleSystem = &m_Battles;
        m_pSavedAgreements = g_pAgreementSystem;
        g_pAgreementSystem = &m_Wars;
    }
    // The globals go back first, as the recorders are members of this fixture and die with it.
    // Path requests a test left behind are then waited for and dropped before the base class takes
    // its own state down.
    void TearDown() override
    {
        g_pResourceBattleSystem = m_pSavedBattles;
        g_pAgreementSystem = m_pSavedAgreements;
        m_Finder.WaitForPending();
        m_Finder.ClearQueues();
        ArmyAIFixture<KnightTest>::TearDown();
    }

    // Parcels in 3 x 3 blocks of 8 x 8 tiles, 1 to 9 row by row.
    static int32_t Blocks(int32_t x, int32_t y) { return 1 + x / 8 + 3 * (y / 8); }
    // With the default layout, tile (12, 10) gives 1 + 1 + 3 * 1 = 5 and tile (20, 3) gives 1 + 2
    // + 0 = 3. Only the map's tiles get their parcel numbers here; the parcels themselves come
    // from MakeParcel.
    void LayParcels(const std::function<int32_t(int32_t, int32_t)>& parcel = Blocks)
    {
        ASSERT_NO_FATAL_FAILURE(path_test::PathMap::SetParcelsOf(*m_pMap, parcel));
    }
    cServerParcelTable& Parcels() { return GetServerGame().GetResourceLevel().m_Parcels; }
    // A parcel of the kind in a region of the owner (occupied by the occupier),
    // with its seed tile.
    Parcel& MakeParcel(int32_t id, int32_t kind, int32_t owner, int32_t seedX, int32_t seedY, int32_t occupier = -1)
    {
        // The position is left at the origin. What ties the parcel to the map is its id, which
        // must be one that LayParcels gave to tiles, and the seed tile, which should lie among
        // them: id 5 covers columns and rows 8 to 15.
        const float at[3] = {0, 0, 0};
        Parcel& p = *Parcels().CreateParcel(kind, id, at);
        auto region = std::make_unique<cRegion>();
        region->m_iOwner = owner;
        region->m_iOccupier = occupier;
        // The parcel gets plain pointers to its region and record. The fixture's vectors own both
        // and are not emptied by Clear(), so they outlive every parcel made during the test.
        p.m_pRegion = region.get();
        m_Regions.push_back(std::move(region));
        auto record = std::make_unique<cParcelRegion>();
        record->m_Seed[0] = seedX;
        record->m_Seed[1] = seedY;
        p.m_pParcelRegion = record.get();
        m_ParcelRecords.push_back(std::move(record));
        return p;
    }
    // The parcel must come from MakeParcel, since its record is used without a check. A parcel
    // that does not pass through here has no castle site, which the sea travel test uses for a
    // landing that must be refused.
    static void GiveCastleSite(Parcel& parcel, int32_t x, int32_t y)
    {
        cParcelRegion& r = *parcel.m_pParcelRegion;
        r.m_uFlags |= PARCEL_REGION_ON_MAP;
        r.m_Castle[0] = x;
        r.m_Castle[1] = y;
    }
    // An army of the house on the tile whose AI records its razing; with men,
    // led by a knight with one company of that many.
    cServerResourceArmy& Army(int32_t house, int32_t x, int32_t y, int32_t men = 0)
    {
        cServerResourceArmy& army = AddArmy(house, x, y);
        // The army's AI is replaced before any order is given, so a razing by this army ends up in
        // m_Razed.
        army.SetAI(std::make_unique<cRazeRecordingAI>(&army, m_Razed));
        // Without men the army has no knight at all. That is enough for tests of movement and
        // distance, while strength, merging and claims need troops.
        if (men > 0)
        {
            cKnight* k = KnightWith({{"Footmen", men}});
            // The knight is given the army's house, so that the army and the man who leads it
            // belong to the same side.
            k->GetData().m_iPlayer = int8_t(house);
            // The link has to be made from both ends: the army lists the knight, and the knight is
            // told which army he is in.
            army.GetArmyData().AddKnight(k);
            k->GetData().SetArmy(&army.GetArmyData());
        }
        return army;
    }
    // The army is put on the tile at once, without an order or a route, so a test can move a
    // target between two checks.
    void PlaceOn(cServerResourceArmy& army, int32_t x, int32_t y)
    {
        float at[3];
        m_pMap->GetTileWorldPosition(x, y, at);
        army.GetArmyData().PlaceAt(at);
    }
    static cServerResourceArmyAI& AI(cServerResourceArmy& army) { return *army.GetArmyAI(); }
    // No order reads as 0, so a test can check the kind and the absence of an order with one
    // comparison.
    static int32_t Kind(const cServerResourceArmy& army)
    {
        const cServerArmyOrder* order = army.GetArmyData().GetCurrentOrder();
        return order ? order->GetKind() : 0;
    }
    // The flag shows that the AI has asked for a route. Tests use it as the sign that an army set
    // out, without waiting for the route itself.
    static bool Waits(const cServerResourceArmy& army)
    {
        return (army.GetArmyData().m_uFlags & cServerResourceArmyAI::FLAG_WAITING_FOR_PATH) != 0;
    }
    // The flag has to be cleared by hand because the answer to the request is thrown away.
    // Otherwise the army would go on waiting, and the next step could not tell a new request from
    // the old one.
    void ForgetRequests(cServerResourceArmy& army)
    {
        m_Finder.WaitForPending();
        m_Finder.ClearQueues();
        army.GetArmyData().m_uFlags &= ~uint32_t(cServerResourceArmyAI::FLAG_WAITING_FOR_PATH);
    }
    // The combat is made through the recorder, as the AI would do it, so it gets an id and is
    // found by GetCombat. No army has joined it yet.
    cServerResourceBattleData& AddCombat(int32_t kind, int32_t x, int32_t y, const Parcel* parcel = nullptr)
    {
        float at[3];
        m_pMap->GetTileWorldPosition(x, y, at);
        return *m_Battles.CreateAndAddCombat(kind, at, parcel);
    }
    // This needs at least one combat in the list; tests that may have none check the count first.
    cCombatRecord& LastCombat() { return *m_Battles.m_Combats.back(); }
    // The map's layout, the regions, the parcel records and the houses' m_bTakes are kept. Combat
    // ids start again at 700 because they follow the size of the emptied list.
    void Clear()
    {
        Armies().Clear();
        m_Battles.m_Combats.clear();
        Parcels().Clear();
        m_Razed.clear();
        m_Wars.m_Made.clear();
        for (cRecordingHouse* h : m_Houses)
            h->m_Occupied.clear();
        // Without this, the alliance or war that one case brings about would decide whom the
        // armies of the next case may fight.
        GetPoliticalRelationships().Reset();
    }

    cBattleRecorder m_Battles;
    cWarRecorder m_Wars;
    // These pointers do not own the houses; the game's player list does.
    std::vector<cRecordingHouse*> m_Houses;
    std::vector<int32_t> m_Razed;
    // The regions pile up over the cases of a test and are freed with the fixture, since parcels
    // hold only plain pointers to them.
    std::vector<std::unique_ptr<cRegion>> m_Regions;
    std::vector<std::unique_ptr<cParcelRegion>> m_ParcelRecords;

private:
    cServerResourceBattleSystem* m_pSavedBattles = nullptr;
    cAgreementSystem* m_pSavedAgreements = nullptr;
};
}  // namespace

TEST_F(ArmyOrdersTest, ACombatAtAParcelTakesTheParcelsKindAndApproachTileAndItsKeptArmiesInPosition)
{
    LayParcels();
    struct Case
    {
        int32_t parcelKind, combatKind;
        bool keepsArmies;
    };
    const Case cases[] = {
        {Parcel::KIND_CASTLE, 1, true}, {Parcel::KIND_FIEF, 2, true},     {Parcel::KIND_CITY, 3, true},
        {Parcel::KIND_TOWN, 0, false},  {Parcel::KIND_FARM, 0, false},    {Parcel::KIND_ESTATE, 0, false},
        {Parcel::KIND_NORMAL, 0, false}, {Parcel::KIND_CATHEDRAL, 0, false},
    };
    // No parcel and a parcel whose kind has no combat of its own, such as a town or a farm, both
    // give 0.
    EXPECT_EQ(0, cServerResourceBattleSystem::CombatKindForParcel(nullptr));
    for (const Case& c : cases)
    {
        Clear();
        Parcel& parcel = MakeParcel(5, c.parcelKind, 1, 12, 10);
        cServerResourceArmy& kept = Army(1, 12, 10, 10);
        // An army is put into the building for every kind of parcel, even those that keep none in
        // a fight. The cases with keepsArmies false can thus show that it is left out of the
        // combat.
        parcel.AddKingdomArmyToBuilding(&kept);
        cServerResourceArmy& attacker = Army(0, 12, 13, 10);
        AI(attacker).AttackParcelDefenders(parcel);

        const cCombatRecord& combat = LastCombat();
        EXPECT_EQ(c.combatKind, combat.m_iKind) << c.parcelKind;
        EXPECT_EQ(c.combatKind, cServerResourceBattleSystem::CombatKindForParcel(&parcel)) << c.parcelKind;
        EXPECT_EQ(&parcel, combat.m_pParcel);
        float approach[3];
        // The approach tile lies three rows below the seed tile: seed (12, 10) gives (12, 13). The
        // combat is expected there and not at the building.
        m_pMap->GetTileWorldPosition(12, 13, approach);
        EXPECT_FLOAT_EQ(approach[0], combat.m_Position[0]) << c.parcelKind;
        EXPECT_FLOAT_EQ(approach[1], combat.m_Position[1]) << c.parcelKind;
        const ArmyData& a = attacker.GetArmyData();
        EXPECT_TRUE(a.IsInCombat()) << c.parcelKind;
        EXPECT_TRUE(a.CurrentOrderIs(cServerArmyOrder::KIND_GOTO_COMBAT, combat.GetID())) << c.parcelKind;
        // The attacker already stands on the approach tile, yet it is not in position. It only
        // gets there by carrying out the order to go to the combat.
        EXPECT_EQ(0u, a.m_uFlags & ArmyData::FLAG_IN_POSITION) << c.parcelKind;
        const uint32_t keptFlags =
            kept.GetArmyData().m_uFlags & (ArmyData::FLAG_IN_COMBAT | ArmyData::FLAG_IN_POSITION);
        // The kept army is in position from the start, as it defends from inside. For the other
        // kinds neither flag may be set, so it is not drawn in at all.
        EXPECT_EQ(c.keepsArmies ? ArmyData::FLAG_IN_COMBAT | ArmyData::FLAG_IN_POSITION : 0u, keptFlags)
            << c.parcelKind;
        EXPECT_FALSE(combat.IsNotFirstArmy(a)) << "the attacker leads";
        // The list must hold exactly this one entry, so war is declared once for the attack.
        EXPECT_EQ((std::vector<std::array<int32_t, 3>>{{0, 0, 1}}), m_Wars.m_Made) << "war on the owner";
    }
}

TEST_F(ArmyOrdersTest, AnAttackAimsAgainOnlyOnEverySecondCheckOnceTheEnemyMovedTwoTiles)
{
    cServerResourceArmy& army = Army(0, 3, 3);
    cServerResourceArmy& enemy = Army(1, 20, 20);
    army.GetArmyData().OrderAttackArmy(enemy.GetID());
    // The reference is kept through all steps, which works because the attack order stays the
    // army's current order and only its last aimed tile changes.
    const auto& order = static_cast<const cServerArmyOrderAttackArmy&>(*army.GetArmyData().GetCurrentOrder());
    struct Step
    {
        int32_t x, y;  // where the enemy stands now
        bool aims;
    };
    // Distances count from the tile last aimed at, not from the enemy's previous tile: (21, 22) is
    // compared with (20, 22). Two whole-tile offsets never give a squared distance of 3, so the
    // values 2 and 4 pin the limit from both sides.
    const Step steps[] = {
        {20, 20, true},   // never aimed yet
        {21, 21, false},  // squared distance 2
        {20, 22, true},   // 4 from (20, 20)
        {21, 22, false},  // 1
        {21, 20, true},   // 4 again, from (20, 22)
    };
    int32_t lastX = -1, lastY = -1;
    for (const Step& s : steps)
    {
        PlaceOn(enemy, s.x, s.y);
        EXPECT_FALSE(AI(army).CheckOrder()) << s.x << "," << s.y << ": the first of two checks";
        EXPECT_FALSE(Waits(army));
        EXPECT_EQ(s.aims, AI(army).CheckOrder()) << s.x << "," << s.y;
        EXPECT_EQ(s.aims, Waits(army)) << s.x << "," << s.y;
        if (s.aims)
            lastX = s.x, lastY = s.y;
        // On a step that does not aim, the remembered tile must stay as it was. If it followed the
        // enemy, a slow enemy could walk away without the army ever aiming again.
        EXPECT_EQ(lastX, order.m_iLastColumn);
        EXPECT_EQ(lastY, order.m_iLastRow);
        // This lets the next step begin with an army that is not waiting, which its first check
        // expects.
        ForgetRequests(army);
    }
    EXPECT_EQ(cServerArmyOrder::KIND_ATTACK_ARMY, Kind(army));
}

TEST_F(ArmyOrdersTest, AnArmyBeingMergedWithStopsItsOwnMarchWithinTwoSquaredTiles)
{
    struct Case
    {
        const char* what;
        int32_t kind;  // the other army's order
        bool targetsMerger;
        int32_t dx, dy;
        bool stops;
    };
    // The offset (1, 1) has a squared distance of 2 and stops the other army, while (2, 0) has 4
    // and does not. Near enough is not sufficient: an attacker and an army merging with a third
    // one keep their orders.
    const Case cases[] = {
        {"moving, diagonally beside", cServerArmyOrder::KIND_MOVE, false, 1, 1, true},
        {"moving, two tiles off", cServerArmyOrder::KIND_MOVE, false, 2, 0, false},
        {"moving to a parcel, beside", cServerArmyOrder::KIND_MOVE_TO_PARCEL, false, 1, 0, true},
        {"merging with this army", cServerArmyOrder::KIND_MERGE_ARMY, true, 0, 1, true},
        {"merging with a third army", cServerArmyOrder::KIND_MERGE_ARMY, false, 0, 1, false},
        {"attacking", cServerArmyOrder::KIND_ATTACK_ARMY, false, 1, 0, false},
    };
    for (const Case& c : cases)
    {
        Clear();
        cServerResourceArmy& merger = Army(0, 10, 10);
        cServerResourceArmy& other = Army(0, 10 + c.dx, 10 + c.dy);
        cServerResourceArmy& third = Army(0, 3, 3);
        ArmyData& od = other.GetArmyData();
        switch (c.kind)
        {
        case cServerArmyOrder::KIND_MOVE:
            od.OrderMove(20, 20);
            break;
        case cServerArmyOrder::KIND_MOVE_TO_PARCEL:
            od.OrderMoveToParcel(5, 20, 20);
            break;
        case cServerArmyOrder::KIND_MERGE_ARMY:
            od.OrderMergeArmy(c.targetsMerger ? merger.GetID() : third.GetID());
            break;
        default:
            od.OrderAttackArmy(third.GetID());
            break;
        }
        merger.GetArmyData().OrderMergeArmy(other.GetID());
        // One check is enough, because the merge check is not paced. Only the merger is checked,
        // so an order missing from the other army was ended by the merger.
        AI(merger).CheckOrder();
        EXPECT_EQ(c.stops ? 0 : 1, od.GetOrderCount()) << c.what;
        EXPECT_EQ(cServerArmyOrder::KIND_MERGE_ARMY, Kind(merger)) << c.what;
        ForgetRequests(merger);
    }
}

TEST_F(ArmyOrdersTest, ARetreatGivesUpAfterTwoTargetsAndSendsTheKnightsHome)
{
    LayParcels();
    struct Case
    {
        const char* what;
        int32_t unsafeTargets;  // targets found unsafe once chosen
        int32_t actions;        // actions until the order ends
        bool knightsGoHome;
    };
    // With no unsafe target the first action chooses and the second ends the order. Each target
    // that turns unsafe costs one more action, up to the second one, where the third action gives
    // up and sends the knights home.
    const Case cases[] = {
        {"the first target stays safe", 0, 2, false},
        {"the second target stays safe", 1, 3, false},
        {"both targets turn unsafe", 2, 3, true},
    };
    for (const Case& c : cases)
    {
        Clear();
        // Each seed is the centre of its block: id 1 gives (4, 4) and id 5 gives (12, 12). The
        // army stands on the latter, so parcel 5 is where it flees from and may not be chosen.
        for (int32_t id = 1; id <= 9; ++id)
            MakeParcel(id, Parcel::KIND_NORMAL, 1, (id - 1) % 3 * 8 + 4, (id - 1) / 3 * 8 + 4);
        // One knight without a home: sent home, his army is to be removed.
        cServerResourceArmy& army = Army(0, 12, 12, 10);
        ArmyData& d = army.GetArmyData();
        d.AppendOrderOfKind(cServerArmyOrder::KIND_RETREAT);
        const auto& order = static_cast<const cServerArmyOrderRetreat&>(*d.GetCurrentOrder());
        std::vector<int32_t> targets;
        int32_t actions = 0;
        // The limit of five actions keeps the test from hanging on an order that does not end; the
        // comparison of the action count then fails instead.
        while (d.GetOrderCount() > 0 && actions < 5)
        {
            AI(army).DoOrder();
            ++actions;
            // The order is gone once the count reaches 0, so the loop must leave before it reads
            // from the reference again.
            if (d.GetOrderCount() == 0)
                break;
            ASSERT_GE(order.m_iRetreatParcelID, 1) << c.what;
            EXPECT_EQ(int32_t(targets.size()) + 1, order.m_iAttempts) << c.what;
            EXPECT_EQ(targets.end(), std::find(targets.begin(), targets.end(), order.m_iRetreatParcelID)) << c.what;
            EXPECT_NE(5, order.m_iRetreatParcelID) << c.what;
            int32_t sx = 0, sy = 0;
            Parcels().GetParcel(order.m_iRetreatParcelID)->GetSeedColRow(sx, sy);
            EXPECT_EQ(sx, order.m_iTargetColumn) << c.what;
            EXPECT_EQ(sy, order.m_iTargetRow) << c.what;
            EXPECT_TRUE(Waits(army)) << c.what;
            targets.push_back(order.m_iRetreatParcelID);
            // The target is spoiled only after it was chosen, so the AI has to notice it on its
            // next action. With unsafeTargets 1 the first target is marked and the second left
            // alone.
            if (int32_t(targets.size()) <= c.unsafeTargets)
                Parcels().GetParcel(targets.back())->GetParcelData().m_uFlags |= kHostileArmy;
            ForgetRequests(army);
        }
        EXPECT_EQ(c.actions, actions) << c.what;
        EXPECT_EQ(0, d.GetOrderCount()) << c.what;
        EXPECT_EQ(c.knightsGoHome, (d.m_uFlags & ArmyData::FLAG_TO_BE_REMOVED) != 0) << c.what;
    }
}

TEST_F(ArmyOrdersTest, ARetreatTakesTheFirstOfFiveGroupsOfNeighboursThatHasOne)
{
    // Parcels 1 to 5 side by side along the top, each bordering parcel 6 below.
    LayParcels([](int32_t x, int32_t y) { return y < 8 ? 1 + std::min(x / 4, 4) : 6; });
    // The order of the values is the order of preference. The loops below count through them, so a
    // value put in another place changes what is expected.
    enum Group
    {
        OWN_GUARDED,
        OWN_EMPTY,
        HELD_BY_OUR_OCCUPATION,
        FOREIGN_EMPTY,
        OWN_SEAT_CONTESTED,
        NONE
    };
    // Group g goes to parcel 5 - g, so the parcels' order is not the groups'.
    const auto make = [&](int32_t id, int32_t group) {
        // The seed lies inside the parcel's four columns along the top: id 1 gives column 2 and id
        // 5 gives column 18.
        const int32_t x = std::min(id - 1, 4) * 4 + 2;
        switch (group)
        {
        case OWN_GUARDED:
            MakeParcel(id, Parcel::KIND_NORMAL, 0, x, 3).GetParcelData().m_uFlags = kOwnerArmy;
            break;
        case OWN_EMPTY:
            MakeParcel(id, Parcel::KIND_FARM, 0, x, 3);
            break;
        case HELD_BY_OUR_OCCUPATION:
            MakeParcel(id, Parcel::KIND_ESTATE, 1, x, 3, 0).GetParcelData().m_uFlags = kOccupierArmy;
            break;
        case FOREIGN_EMPTY:
            MakeParcel(id, Parcel::KIND_NORMAL, 1, x, 3);
            break;
        case OWN_SEAT_CONTESTED:
            MakeParcel(id, Parcel::KIND_ESTATE, 0, x, 3).GetParcelData().m_uFlags = kOwnerArmy | kHostileArmy;
            break;
        default:
            // Safe for no group: an own parcel with a hostile army, an own
            // seat that is occupied, foreign land the owner guards.
            const int32_t kinds[] = {Parcel::KIND_NORMAL, Parcel::KIND_CASTLE, Parcel::KIND_FARM};
            // The remainder by 3 picks the unsafe sort. Parcel 3 is an own parcel with a hostile
            // army, parcels 1 and 4 are own castles occupied by house 1, and parcels 2 and 5 are
            // farms of house 1 guarded by their owner.
            Parcel& p = MakeParcel(id, kinds[id % 3], id % 3 == 2 ? 1 : 0, x, 3, id % 3 == 1 ? 1 : -1);
            p.GetParcelData().m_uFlags = id % 3 == 0 ? kHostileArmy : id % 3 == 1 ? 0 : kOwnerArmy;
            break;
        }
    };
    // Each round takes away one more of the preferred groups. With first at 2, parcels 5 and 4 are
    // unsafe, parcels 3, 2 and 1 hold groups 2, 3 and 4, and parcel 3 must be chosen, as 5 - 2.
    for (int32_t first = OWN_GUARDED; first <= NONE; ++first)
    {
        Clear();
        for (int32_t group = OWN_GUARDED; group < NONE; ++group)
            make(5 - group, group >= first ? group : NONE);
        // The army's own parcel would pass for an empty parcel of its house. That the last round
        // still expects null shows that the parcel it stands on is no candidate.
        MakeParcel(6, Parcel::KIND_NORMAL, 0, 12, 16);
        cServerResourceArmy& army = Army(0, 12, 16);
        const Parcel* chosen = AI(army).FindRetreatParcel();
        if (first == NONE)
            EXPECT_EQ(nullptr, chosen);
        else
        {
            ASSERT_NE(nullptr, chosen) << first;
            EXPECT_EQ(5 - first, chosen->GetId()) << first;
        }
    }
}

TEST_F(ArmyOrdersTest, AnIdleArmyAttacksAWeakerEnemyOnItsParcelOnlyWhenAggressive)
{
    LayParcels();
    struct Case
    {
        const char* what;
        int32_t stance;
        int32_t enemyMen;
        bool allied;
        bool fights;
    };
    const Case cases[] = {
        {"aggressive, weaker enemy", ArmyData::STANCE_AGGRESSIVE, 10, false, true},
        {"defensive, weaker enemy", ArmyData::STANCE_DEFENSIVE, 10, false, false},
        {"aggressive, overwhelming enemy", ArmyData::STANCE_AGGRESSIVE, 5000, false, false},
        {"aggressive, allied army", ArmyData::STANCE_AGGRESSIVE, 10, true, false},
    };
    for (const Case& c : cases)
    {
        Clear();
        MakeParcel(5, Parcel::KIND_NORMAL, 1, 12, 9);
        if (c.allied)
            GetPoliticalRelationships().SetRelation(0, 1, 3);
        // Both armies stand on parcel 5, three tiles apart, and neither has an order. DoOrder
        // therefore runs what an army does when it is idle.
        cServerResourceArmy& army = Army(0, 11, 12, 100);
        cServerResourceArmy& enemy = Army(1, 14, 12, c.enemyMen);
        army.GetArmyData().m_iAIControl = c.stance;
        const size_t before = m_Battles.m_Combats.size();
        AI(army).DoOrder();
        ASSERT_EQ(before + (c.fights ? 1 : 0), m_Battles.m_Combats.size()) << c.what;
        if (!c.fights)
        {
            // An army that declines the fight must also stay idle; it may not be left with an
            // order to march or to attack.
            EXPECT_EQ(0, army.GetArmyData().GetOrderCount()) << c.what;
            continue;
        }
        const cCombatRecord& combat = LastCombat();
        EXPECT_EQ(cServerResourceBattleData::KIND_OPEN_FIELD, combat.m_iKind);
        // The fight takes place on parcel 5 but is not a fight for it, so no parcel is set and
        // GetCombatAtParcel does not find it.
        EXPECT_EQ(nullptr, combat.m_pParcel);
        ASSERT_EQ(2u, combat.m_Armies.size());
        EXPECT_EQ(&army.GetArmyData(), combat.m_Armies[0]);
        EXPECT_EQ(&enemy.GetArmyData(), combat.m_Armies[1]);
        for (const cServerResourceArmy* a : {&army, &enemy})
        {
            EXPECT_TRUE(a->GetArmyData().IsInCombat());
            EXPECT_TRUE(a->GetArmyData().CurrentOrderIs(cServerArmyOrder::KIND_GOTO_COMBAT, combat.GetID()));
        }
        // Between the two, on the enemy's parcel, off its approach tile (12, 12).
        int32_t x = 0, y = 0;
        combat.GetTilePosition(m_pMap, x, y);
        EXPECT_EQ(5, m_pMap->GetParcelAtTile(x, y));
        EXPECT_TRUE(x >= 11 && x <= 14 && y >= 11 && y <= 13 && !(x == 12 && y == 12)) << x << "," << y;
    }
}

TEST_F(ArmyOrdersTest, AnUndefendedForeignParcelIsRazedOrItsRegionTakenByItsKind)
{
    LayParcels();
    struct Case
    {
        int32_t kind;
        bool defended;
        bool razed, occupied, fights;
    };
    const Case cases[] = {
        {Parcel::KIND_FARM, false, true, false, false},      {Parcel::KIND_NORMAL, false, true, false, false},
        {Parcel::KIND_CHURCH, false, true, false, false},    {Parcel::KIND_MANOR, false, true, false, false},
        {Parcel::KIND_ESTATE, false, false, true, false},    {Parcel::KIND_CASTLE, false, false, true, false},
        {Parcel::KIND_CITY, false, false, true, false},      {Parcel::KIND_CATHEDRAL, false, false, true, false},
        {Parcel::KIND_FIEF, true, false, false, true},       {Parcel::KIND_CASTLE, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        Clear();
        Parcel& parcel = MakeParcel(5, c.kind, 1, 12, 10);
        // A defender in the building turns the same order into a combat: the castle appears twice
        // in the table, once taken and once fought for.
        if (c.defended)
            parcel.AddKingdomArmyToBuilding(&Army(1, 12, 10, 10));
        cServerResourceArmy& army = Army(0, 12, 13, 10);
        army.GetArmyData().OrderAttackParcel(5, 12, 13);
        const size_t before = m_Battles.m_Combats.size();
        AI(army).DoOrder();
        EXPECT_EQ(c.razed ? std::vector<int32_t>{5} : std::vector<int32_t>{}, m_Razed) << c.kind;
        // The house is called without an army here, which is recorded as -1. Claims made at a
        // step's end or on a tick name the army instead.
        const std::vector<sOccupation> none, taken{{5, false, -1}};
        EXPECT_EQ(c.occupied ? taken : none, m_Houses[0]->m_Occupied) << c.kind;
        EXPECT_EQ(before + (c.fights ? 1 : 0), m_Battles.m_Combats.size()) << c.kind;
        EXPECT_EQ(c.fights ? cServerArmyOrder::KIND_GOTO_COMBAT : 0, Kind(army)) << c.kind;
    }
}

TEST_F(ArmyOrdersTest, AnArmyArrivingAtItsCombatTakesItsPosition)
{
    LayParcels();
    struct Case
    {
        const char* what;
        int32_t kind;
        bool first;  // the arriving army is the combat's first army
        int32_t x, y;  // the combat stands on (12, 12)
        bool leaving;
        bool inPosition, ended;
        int32_t faced;
    };
    // In the open field an army that joins may stop one tile off, but the first army must reach
    // the tile itself. At a castle everyone must reach it, and nobody is turned to face the
    // others. An army that is leaving ends its order without taking a position.
    const Case cases[] = {
        {"open field, beside, joining", 0, false, 13, 13, false, true, true, 1},
        {"open field, beside, first army", 0, true, 13, 13, false, false, false, 0},
        {"open field, on the tile, first army", 0, true, 12, 12, false, true, true, 1},
        {"open field, far", 0, false, 18, 12, false, false, false, 0},
        {"at a castle, beside", 1, false, 13, 13, false, false, false, 0},
        {"at a castle, on the tile", 1, false, 12, 12, false, true, true, 0},
        {"leaving, on the tile", 0, false, 12, 12, true, false, true, 0},
    };
    for (const Case& c : cases)
    {
        Clear();
        // No parcel is passed even for the castle cases, so the kind of the combat alone decides
        // which rule holds.
        cServerResourceBattleData& combat = AddCombat(c.kind, 12, 12);
        cServerResourceArmy& army = Army(0, c.x, c.y);
        cServerResourceArmy& other = Army(1, 12, 11);
        ArmyData& d = army.GetArmyData();
        // The order of joining decides who is the combat's first army, so the list is built with
        // the arriving army either at the front or at the back.
        for (ArmyData* a : c.first ? std::vector<ArmyData*>{&d, &other.GetArmyData()}
                                   : std::vector<ArmyData*>{&other.GetArmyData(), &d})
        {
            a->JoinCombat(combat, false);
            a->OrderGotoCombat(combat.GetID());
        }
        static_cast<cServerArmyOrderGotoCombat*>(d.GetCurrentOrder())->m_uLeave = c.leaving ? 1 : 0;
        AI(army).DoOrder();
        EXPECT_EQ(c.inPosition, (d.m_uFlags & ArmyData::FLAG_IN_POSITION) != 0) << c.what;
        EXPECT_EQ(c.ended ? 0 : 1, d.GetOrderCount()) << c.what;
        // An order that did not end must have asked for a route, so the army is still on its way
        // and not just standing there.
        EXPECT_EQ(!c.ended, Waits(army)) << c.what << ": walks on to the combat";
        EXPECT_EQ(c.faced, LastCombat().m_iFaced) << c.what;
        ForgetRequests(army);
    }
}

TEST_F(ArmyOrdersTest, AnArmyInCombatLeavesItOnlyWhenItIsGoneOrFarFromIt)
{
    LayParcels();
    struct Case
    {
        const char* what;
        int32_t x, y;  // the combat stands on (12, 13), the approach tile of parcel 5
        bool ended, held;
        bool leaves;
    };
    // From (12, 13), the tile (13, 14) is one step away and (15, 13) is three columns away. The
    // held army at (12, 10) is also three tiles off, but it stays because it fights from inside
    // the building.
    const Case cases[] = {
        {"near its combat", 13, 14, false, false, false},
        {"far from it", 15, 13, false, false, true},
        {"its combat is over", 12, 13, true, false, true},
        {"held in the building of the combat's parcel", 12, 10, false, true, false},
    };
    for (const Case& c : cases)
    {
        Clear();
        Parcel& fief = MakeParcel(5, Parcel::KIND_FIEF, 1, 12, 10);
        cCombatRecord& combat = static_cast<cCombatRecord&>(AddCombat(2, 12, 13, &fief));
        cServerResourceArmy& army = Army(1, c.x, c.y, 10);
        if (c.held)
            fief.AddKingdomArmyToBuilding(&army);
        army.GetArmyData().JoinCombat(combat, true);
        // Only the recorder's combat is destroyed. The army still carries its id and its flag, and
        // has to find out by itself that the combat is gone. The reference to the combat may not
        // be used after this.
        if (c.ended)
            m_Battles.m_Combats.clear();
        AI(army).CheckForCombat();
        EXPECT_EQ(!c.leaves, army.GetArmyData().IsInCombat()) << c.what;
        EXPECT_EQ(c.leaves ? -1 : 700, army.GetArmyData().m_iCombatID) << c.what;
    }
}

TEST_F(ArmyOrdersTest, PacedChecksActOnEverySecondCallTheMergeCheckOnEveryOne)
{
    struct Case
    {
        const char* what;
        std::function<void(ArmyData&)> order;  // aimed at a target that is gone
        int32_t callsToAct;
    };
    // Every order aims at something that does not exist, such as parcel 77 or army 9999. The call
    // that really looks at the target must then end the order, which shows on which call the check
    // acts.
    const Case cases[] = {
        {"attack a parcel", [](ArmyData& d) { d.OrderAttackParcel(77, 5, 5); }, 2},
        {"attack an army", [](ArmyData& d) { d.OrderAttackArmy(9999); }, 2},
        {"sea travel", [](ArmyData& d) { d.OrderSeaTravel(77, -1); }, 2},
        {"leave a combat",
         [](ArmyData& d) {
             d.OrderGotoCombat(9999);
             static_cast<cServerArmyOrderGotoCombat*>(d.GetCurrentOrder())->m_uLeave = 1;
         },
         2},
        {"merge", [](ArmyData& d) { d.OrderMergeArmy(9999); }, 1},
    };
    for (const Case& c : cases)
    {
        Clear();
        cServerResourceArmy& army = Army(0, 5, 5);
        c.order(army.GetArmyData());
        // For the paced orders this runs once and expects a call that does nothing. For the merge
        // it does not run at all, so its first call is the one that must act.
        for (int32_t call = 1; call < c.callsToAct; ++call)
        {
            EXPECT_FALSE(AI(army).CheckOrder()) << c.what << " call " << call;
            EXPECT_EQ(1, army.GetArmyData().GetOrderCount()) << c.what;
        }
        EXPECT_TRUE(AI(army).CheckOrder()) << c.what;
        EXPECT_EQ(0, army.GetArmyData().GetOrderCount()) << c.what;
        EXPECT_EQ(-1, army.GetArmyData().m_iCombatID) << c.what;
    }
}

TEST_F(ArmyOrdersTest, AMoveToATakenTileStepsAsideOnlyWhenItsOwnTileIsCrowded)
{
    // The target (11, 10) is taken by another house's army in both rounds. Alone on its tile the
    // army gives up the move and stays; sharing the tile with a second army it has to make room.
    for (const bool crowded : {false, true})
    {
        Clear();
        cServerResourceArmy& army = Army(0, 10, 10);
        Army(1, 11, 10);
        if (crowded)
            Army(0, 10, 10);
        army.GetArmyData().OrderMove(11, 10);
        EXPECT_TRUE(AI(army).CheckOrder()) << crowded;
        if (!crowded)
        {
            EXPECT_EQ(0, army.GetArmyData().GetOrderCount());
            continue;
        }
        ASSERT_EQ(cServerArmyOrder::KIND_MOVE, Kind(army));
        const auto& move = static_cast<const cServerArmyOrderMove&>(*army.GetArmyData().GetCurrentOrder());
        const int32_t x = move.m_iTargetColumn, y = move.m_iTargetRow;
        // The new target must touch both the old target and the army's own tile. That leaves (10,
        // 9), (11, 9), (10, 11) and (11, 11) once the two tiles themselves are ruled out.
        EXPECT_TRUE(std::abs(x - 11) <= 1 && std::abs(y - 10) <= 1 && std::abs(x - 10) <= 1 && std::abs(y - 10) <= 1)
            << x << "," << y;
        EXPECT_FALSE((x == 10 || x == 11) && y == 10) << x << "," << y;
        ForgetRequests(army);
    }
}

TEST_F(ArmyOrdersTest, APointOnAParcelsSeedOrApproachTileMovesToAFreeTileBeside)
{
    LayParcels();
    MakeParcel(5, Parcel::KIND_FIEF, 1, 12, 10);
    Army(0, 11, 9);  // a neighbour of the seed tile that is taken
    struct Case
    {
        int32_t x, y;
        bool moves;
    };
    // The four points are the seed tile, the approach tile three rows below it, a tile between the
    // two, and a tile of parcel 1, which was never made. Only the first two are sites.
    for (const Case& c : {Case{12, 10, true}, Case{12, 13, true}, Case{12, 11, false}, Case{5, 5, false}})
    {
        float at[3];
        m_pMap->GetTileWorldPosition(c.x, c.y, at);
        // The point is changed in place, so a copy is needed to show that one off the sites is
        // left exactly as it was.
        const float before[3] = {at[0], at[1], at[2]};
        m_pMap->MovePointOffParcelSites(at);
        int32_t x = 0, y = 0;
        m_pMap->PointToTile(at[0], at[1], x, y);
        if (!c.moves)
        {
            EXPECT_TRUE(at[0] == before[0] && at[1] == before[1]) << c.x << "," << c.y;
            continue;
        }
        EXPECT_TRUE(std::abs(x - c.x) <= 1 && std::abs(y - c.y) <= 1 && !(x == c.x && y == c.y)) << x << "," << y;
        EXPECT_FALSE(x == 11 && y == 9) << "the taken tile";
    }
}

TEST_F(ArmyOrdersTest, AnArmyReachingAParcelEntersItsOwnAndRazesFightsOrTakesAForeignOne)
{
    LayParcels();
    struct Case
    {
        const char* what;
        int32_t kind, owner;
        bool defended, combatThere, regionTaken;
        bool entersBuilding, merges, razed, occupies, fights, stepsAside;
    };
    const Case cases[] = {
        {"own fief", Parcel::KIND_FIEF, 0, false, false, false, true, false, false, false, false, false},
        {"own fief keeping a field army", Parcel::KIND_FIEF, 0, true, false, false, false, true, false, false, false,
         false},
        {"foreign farm", Parcel::KIND_FARM, 1, false, false, false, false, false, true, false, false, false},
        {"foreign farm with a combat", Parcel::KIND_FARM, 1, false, true, false, false, false, false, false, false,
         false},
        {"foreign fief with defenders", Parcel::KIND_FIEF, 1, true, false, false, false, false, false, false, true,
         false},
        {"foreign estate, region kept", Parcel::KIND_ESTATE, 1, false, false, false, false, false, false, true, false,
         false},
        {"foreign estate, region taken", Parcel::KIND_ESTATE, 1, false, false, true, false, false, true, true, false,
         true},
    };
    for (const Case& c : cases)
    {
        Clear();
        Parcel& parcel = MakeParcel(5, c.kind, c.owner, 12, 10);
        cServerResourceArmy* kept = nullptr;
        if (c.defended)
        {
            kept = &Army(c.owner, 12, 10, 10);
            parcel.AddKingdomArmyToBuilding(kept);
        }
        // The combat exists before the army arrives. It keeps the undefended farm from being
        // razed, and the army may not start a second combat there.
        if (c.combatThere)
            AddCombat(4, 12, 13, &parcel);
        m_Houses[0]->m_bTakes = c.regionTaken;
        const size_t combats = m_Battles.m_Combats.size();
        cServerResourceArmy& army = Army(0, 12, 10, 10);
        const int32_t id = army.GetID();
        // The army already stands on the target tile, so a single DoOrder is its arrival.
        army.GetArmyData().OrderMoveToParcel(5, 12, 10);
        AI(army).DoOrder();
        // After merging, its knight has joined the kept army, whose count goes from 1 to 2. The
        // arriving army is not looked at again, and so the case ends here.
        if (c.merges)
        {
            EXPECT_EQ(2, kept->GetArmyData().GetKnightCount()) << c.what;
            continue;
        }
        ASSERT_EQ(&army, Armies().GetArmy(id)) << c.what;
        const ArmyData& d = army.GetArmyData();
        EXPECT_EQ(c.entersBuilding, parcel.GetGarrisonList().Contains(&army)) << c.what;
        EXPECT_EQ(c.razed ? std::vector<int32_t>{5} : std::vector<int32_t>{}, m_Razed) << c.what;
        EXPECT_EQ(c.occupies ? 1u : 0u, m_Houses[0]->m_Occupied.size()) << c.what;
        EXPECT_EQ(combats + (c.fights ? 1 : 0), m_Battles.m_Combats.size()) << c.what;
        // Only a region that was really taken makes the army step aside with a move order. When
        // the house does not take it, the army is left without an order.
        const int32_t kind =
            c.fights ? cServerArmyOrder::KIND_GOTO_COMBAT : c.stepsAside ? cServerArmyOrder::KIND_MOVE : 0;
        EXPECT_EQ(kind, Kind(army)) << c.what;
        // The arrival ends the old order and may add a new one. A count of 1 shows that the new
        // order was not ended along with the old one.
        EXPECT_EQ(kind ? 1 : 0, d.GetOrderCount()) << c.what << ": the order ends once";
        ForgetRequests(army);
    }
}

TEST_F(ArmyOrdersTest, AnArmyAtItsBoardingParcelSailsOnlyForALandingWithACastleSite)
{
    LayParcels();
    cShipRecorder ships;
    struct Case
    {
        const char* what;
        int32_t x, y;  // the boarding parcel's castle site is (12, 10)
        int32_t destination;
        bool idleShip, boardingOccupied;
        bool boards, ends;
        int32_t destinationAfter;
    };
    // Only the loss of the friendly boarding parcel ends the order without boarding. In the other
    // cases the order stays and the army waits or walks, and a landing without a castle site is
    // reset to -1 so that another can be given.
    const Case cases[] = {
        {"boards for a landing", 12, 10, 2, true, false, true, true, 2},
        {"waits without a destination", 12, 10, -1, true, false, false, false, -1},
        {"a destination without a castle site is dropped", 12, 10, 3, true, false, false, false, -1},
        {"waits for an idle ship", 12, 10, 2, false, false, false, false, 2},
        {"walks to the castle site first", 13, 13, 2, true, false, false, false, 2},
        {"the boarding parcel is no longer friendly", 12, 10, 2, true, true, false, true, 2},
    };
    for (const Case& c : cases)
    {
        Clear();
        ships.Reset(c.idleShip);
        Parcel& boarding = MakeParcel(5, Parcel::KIND_TOWN, 0, 12, 9);
        // The castle site is one row below the seed tile (12, 9), so the test can tell which of
        // the two the army has to stand on.
        GiveCastleSite(boarding, 12, 10);
        if (c.boardingOccupied)
            boarding.GetParcelData().m_uFlags |= kHostileArmy;
        GiveCastleSite(MakeParcel(2, Parcel::KIND_TOWN, 1, 12, 3), 12, 4);
        MakeParcel(3, Parcel::KIND_TOWN, 1, 20, 3);
        cServerResourceArmy& army = Army(0, c.x, c.y, 10);
        ArmyData& d = army.GetArmyData();
        d.OrderSeaTravel(5, c.destination);
        AI(army).DoOrder();
        EXPECT_EQ(c.boards ? &d : nullptr, ships.m_Idle.GetShipData().GetArmyAboard()) << c.what;
        EXPECT_EQ(c.boards, (d.m_uFlags & ArmyData::FLAG_ON_SHIP) != 0) << c.what;
        EXPECT_EQ(c.boards ? std::vector<int32_t>{5} : std::vector<int32_t>{}, ships.m_Made) << c.what;
        EXPECT_EQ(c.ends ? 0 : 1, d.GetOrderCount()) << c.what;
        if (c.boards)
        {
            EXPECT_EQ(2, ships.m_Idle.GetShipData().m_iDestinationParcelID) << c.what;
        }
        else if (!c.ends)
        {
            // The current order may be read as sea travel only in this branch, because the other
            // cases have ended it.
            EXPECT_EQ(c.destinationAfter,
                      static_cast<const cServerArmyOrderSeaTravel&>(*d.GetCurrentOrder()).m_iDestinationParcelID)
                << c.what;
        }
        ForgetRequests(army);
    }
}

TEST_F(ArmyOrdersTest, SeaTravelToATileBoardsTheIdleShipOfAFriendlyParcel)
{
    LayParcels();
    cShipRecorder ships;
    const struct
    {
        const char* what;
        bool idleShip, friendly;
        bool boards;
    } cases[] = {
        {"boards and sails", true, true, true},
        {"no idle ship", false, true, false},
        {"a parcel of another house", true, false, false},
    };
    for (const auto& c : cases)
    {
        Clear();
        ships.Reset(c.idleShip);
        GiveCastleSite(MakeParcel(5, Parcel::KIND_TOWN, c.friendly ? 0 : 1, 12, 9), 12, 10);
        cServerResourceArmy& army = Army(0, 12, 10, 10);
        ArmyData& d = army.GetArmyData();
        // The army is marching when the message arrives. Boarding must end that march, while a
        // refused boarding must leave it in place.
        d.OrderMove(14, 14);
        // The message counts as handled even when the army cannot board. Only an id that belongs
        // to no army gives false.
        EXPECT_TRUE(GetServerGame().ProcessMessageArmySeaTravelTo(army.GetID(), 30, 31)) << c.what;
        const cServerResourceShipData& ship = ships.m_Idle.GetShipData();
        EXPECT_EQ(c.boards ? &d : nullptr, ship.GetArmyAboard()) << c.what;
        EXPECT_EQ(c.boards ? 30 : -1, ship.m_iSailToColumn) << c.what;
        EXPECT_EQ(c.boards ? 31 : -1, ship.m_iSailToRow) << c.what;
        EXPECT_EQ(c.boards ? std::vector<int32_t>{5} : std::vector<int32_t>{}, ships.m_Made) << c.what;
        EXPECT_EQ(c.boards ? 0 : 1, d.GetOrderCount()) << c.what << ": boarding ends the march";
        ForgetRequests(army);
    }
    EXPECT_FALSE(GetServerGame().ProcessMessageArmySeaTravelTo(-5, 30, 31));
}

TEST_F(ArmyOrdersTest, AtAStepsEndAnAggressiveArmyFightsTheEnemyItMayAndAnyArmyClaimsASeat)
{
    LayParcels();
    struct Case
    {
        const char* what;
        int32_t kind, owner, occupier;
        uint32_t parcelFlags;
        int32_t stance, men;
        uint32_t armyFlags;
        int32_t foughtHouse;  // the house of the army fought, -1 none
        bool claims;
    };
    // No case both fights and claims: an army that finds an enemy it may fight does that, and
    // otherwise it looks at the seat. On its own seat it goes for the occupier of house 2,
    // although the army of house 1 stands nearer.
    const Case cases[] = {
        {"foreign parcel", Parcel::KIND_NORMAL, 1, -1, 0, 0, 100, 0, 1, false},
        {"foreign seat, defensive", Parcel::KIND_ESTATE, 1, -1, 0, 1, 100, 0, -1, true},
        {"foreign seat, no troops", Parcel::KIND_ESTATE, 1, -1, 0, 0, 0, 0, -1, false},
        {"foreign seat, wooed", Parcel::KIND_ESTATE, 1, -1, 0, 0, 100, 0x8000, -1, false},
        {"own seat another house occupies", Parcel::KIND_ESTATE, 0, 2, 0, 0, 100, 0, 2, false},
        {"own parcel, no hostile army marked", Parcel::KIND_NORMAL, 0, -1, 0, 0, 100, 0, -1, false},
        {"own parcel, a hostile army marked", Parcel::KIND_NORMAL, 0, -1, kHostileArmy, 0, 100, 0, 1, false},
    };
    for (const Case& c : cases)
    {
        Clear();
        MakeParcel(5, c.kind, c.owner, 12, 9, c.occupier).GetParcelData().m_uFlags = c.parcelFlags;
        cServerResourceArmy& army = Army(0, 11, 12, c.men);
        army.GetArmyData().m_iAIControl = c.stance;
        army.GetArmyData().m_uFlags |= c.armyFlags;
        // Both other armies are on parcel 5 in every case, so the choice of enemy depends on the
        // parcel, the stance and the troops and not on who is there.
        Army(1, 13, 12, 10);
        Army(2, 15, 12, 10);
        AI(army).CheckForCombat();
        ASSERT_EQ(c.foughtHouse >= 0 ? 1u : 0u, m_Battles.m_Combats.size()) << c.what;
        if (c.foughtHouse >= 0)
        {
            ASSERT_EQ(2u, LastCombat().m_Armies.size()) << c.what;
            EXPECT_EQ(c.foughtHouse, LastCombat().m_Armies[1]->m_iOwnerPlayerId) << c.what;
        }
        const std::vector<sOccupation> claimed{{5, false, army.GetID()}}, none;
        EXPECT_EQ(c.claims ? claimed : none, m_Houses[0]->m_Occupied) << c.what;
    }
}

TEST_F(ArmyOrdersTest, TheArmiesLogNamesTheAttacksAndTheArmiesTakenOutOfBuildings)
{
    LayParcels();
    cTempFolder folder("army-orders-log");
    // The user folder, the debug flag and the tick are global and outlive this test. The folder is
    // remembered here and all three are set back by its end.
    const std::string userFolder = cFileSystem::UserFolder();
    cFileSystem::SetUserFolder(folder.Path().string());
    gGame.m_uDebugFlags |= 0x400000u;
    GetServerGame().m_iTick = 42;

    // An attack on a defended fief.
    Parcel& fief = MakeParcel(5, Parcel::KIND_FIEF, 1, 12, 10);
    fief.AddKingdomArmyToBuilding(&Army(1, 12, 10, 10));
    cServerResourceArmy& besieger = Army(0, 12, 13, 10);
    besieger.GetArmyData().OrderAttackParcel(5, 12, 13);
    AI(besieger).DoOrder();
    // An army held in its own building sets up a combat in the open.
    Parcel& home = MakeParcel(4, Parcel::KIND_FIEF, 0, 4, 12);
    cServerResourceArmy& sortie = Army(0, 4, 12, 10);
    home.AddKingdomArmyToBuilding(&sortie);
    cServerResourceArmy& raider = Army(1, 6, 12, 10);
    AI(sortie).SetupCombat(raider);
    // The army must be out of the building's list before it fights in the open, or it would count
    // as a defender inside and a fighter outside.
    EXPECT_FALSE(home.GetGarrisonList().Contains(&sortie));
    // An attack on an army, on its tile.
    cServerResourceArmy& hunter = Army(2, 20, 20, 10);
    cServerResourceArmy& prey = Army(1, 20, 20, 10);
    // Hunter and prey share a tile, so one DoOrder reaches the enemy at once and sets up the
    // combat without a march.
    hunter.GetArmyData().OrderAttackArmy(prey.GetID());
    AI(hunter).DoOrder();

    gGame.m_uDebugFlags &= ~0x400000u;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"armies_debug.txt", bytes));
    const std::string log(bytes.begin(), bytes.end());
    const auto id = [](const cServerResourceArmy& a) { return std::to_string(a.GetID()); };
    // Each line is searched for anywhere in the log, so other lines and the order of the lines do
    // not matter, but spaces and line ends must match exactly.
    for (const std::string& line : {
             "Tick = 42 cServerResourceArmyAI::DoOrderAttackParcel iArmyID = " + id(besieger) + "\n",
             std::string("cServerResourceArmyAI::SetupCombat calls RemoveKingdomArmyFromBuilding\n"),
             "Tick = 42 cServerResourceArmyAI::SetupCombat iArmyID = " + id(sortie) + " attacks iEnemyID = " +
                 id(raider) + " \n",
             "Tick = 42 cServerResourceArmyAI::DoOrderAttackArmy iArmyID = " + id(hunter) + " attacks iEnemyID = " +
                 id(prey) + " \n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // One combat for each of the three attacks: the besieger's, the sortie's and the hunter's.
    EXPECT_EQ(3u, m_Battles.m_Combats.size());
    GetServerGame().m_iTick = 0;
    cFileSystem::SetUserFolder(userFolder);
}

TEST_F(ArmyOrdersTest, ATickClaimsTheSeatUnderTheArmyUnlessACombatRunsThere)
{
    LayParcels();
    struct Case
    {
        const char* what;
        int32_t kind;
        uint32_t parcelFlags;
        bool postCombat, combatThere;
        bool claims;
    };
    // Either sign of a combat holds the claim back: the mark in the parcel's flags, with no combat
    // recorded, or a recorded combat at the parcel without the mark.
    const Case cases[] = {
        {"foreign estate", Parcel::KIND_ESTATE, 0, false, false, true},
        {"foreign estate marked with a combat", Parcel::KIND_ESTATE, 0x80, false, false, false},
        {"foreign farm", Parcel::KIND_FARM, 0, false, false, false},
        {"the pause after a combat ends", Parcel::KIND_CITY, 0, true, false, true},
        {"the pause ends, a combat still there", Parcel::KIND_CITY, 0, true, true, false},
    };
    for (const Case& c : cases)
    {
        Clear();
        Parcel& parcel = MakeParcel(5, c.kind, 1, 12, 9);
        parcel.GetParcelData().m_uFlags = c.parcelFlags;
        if (c.combatThere)
            AddCombat(3, 12, 12, &parcel);
        cServerResourceArmy& army = Army(0, 11, 12, 10);
        ArmyData& d = army.GetArmyData();
        // Waiting for a route, the tick ends right after the claim.
        d.m_uFlags |= c.postCombat ? uint32_t(ArmyData::FLAG_POST_COMBAT)
                                   : uint32_t(cServerResourceArmyAI::FLAG_WAITING_FOR_PATH);
        // The whole tick is run, not just the claim, so this also shows that an army pausing after
        // a combat still gets to claim the seat.
        AI(army).Tick();
        const std::vector<sOccupation> claimed{{5, false, army.GetID()}}, none;
        EXPECT_EQ(c.claims ? claimed : none, m_Houses[0]->m_Occupied) << c.what;
    }
}

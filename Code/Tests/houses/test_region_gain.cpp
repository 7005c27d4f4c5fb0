// Regions changing hands: an army's house occupies a region of a house it is
// at war with, and takes it when it assigns a vassal to the region's estate;
// the loser may lose its kingdom, common vassals and, with its last region,
// the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HousesFixture.h"
#include "PoliticsFixture.h"
#include "core/RandomGenerator.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cPoliticsTuning.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"

namespace
{
using Parcel = cServerResourceParcel;
using R = cPoliticalRelationships;

// What the server tells of regions and houses, one line each.
class cRegionMessages : public cMessageSystemSinglePlayer
{
public:
    void GameServerMessagePlayerDefeated(int32_t player, int32_t reason) override
    {
        m_Log.push_back("defeated " + std::to_string(player) + " " + std::to_string(reason));
    }
    void GameServerMessageKingdomOwner(int32_t kingdom, int32_t owner, int32_t previous) override
    {
        m_Log.push_back("kingdom " + std::to_string(kingdom) + " " + std::to_string(owner) + " " +
                        std::to_string(previous));
    }
    // The player comes first in the call but the region comes first in the log: region 2 passing
    // to house 0 arrives as (0, 2) and is noted as "region 2 0".
    void GameServerMessageRegionOwner(int32_t player, int32_t region) override
    {
        m_Log.push_back("region " + std::to_string(region) + " " + std::to_string(player));
    }
    void GameServerMessageEvent(const cUIMessageEvent& event) override { m_Events.push_back(event); }
    // Defeats, kingdoms and regions share one log, so a test can compare their order as well as
    // their content. News events are kept apart and do not disturb those exact comparisons.
    std::vector<std::string> m_Log;
    std::vector<cUIMessageEvent> m_Events;
};

// Fixture with three houses, 0 to 2, and a recording message system in place of the game's own.
// SetUp replaces global state (tuning, message system, relations), so whatever it swaps out is
// kept in members and put back by TearDown.
class RegionGainTest : public HousesVassalsTest
{
protected:
    void SetUp() override
    {
        HousesVassalsTest::SetUp();
        // The copy has to be taken before the script values overwrite the global tuning, or
        // TearDown would restore the wrong ones.
        m_SavedTuning = g_PoliticsTuning;
        UseScriptPoliticsTuning();
        cPoliticsTuning& t = g_PoliticsTuning;
        // These two are fixed here because the disposition test computes with them: 20 points show
        // up there as 0.2 and 10 points as 0.1.
        t.iLegitimateClaimOccupationPenalty = 20;
        t.iLegitimateClaimReturnBonus = 10;
        m_pSavedMessages = std::move(gGame.m_pMessageSystem);
        auto messages = std::make_unique<cRegionMessages>();
        // The raw pointer is taken before ownership moves to gGame. It stays valid until TearDown
        // puts the old system back, which destroys the recorder.
        m_pMessages = messages.get();
        gGame.m_pMessageSystem = std::move(messages);
        GetPoliticalRelationships().Reset();
        Restart();
        // A fixed generator state makes random draws repeat from run to run.
        g_randomGenerator.SetState(777);
    }
    // Three new houses; no regions, kingdoms or parcels.
    static void Restart()
    {
        // Emptying the player list first lets the new houses take IDs 0 to 2 again. Relations,
        // armies, knights and recorded messages are not reset here, so a test that restarts
        // between cases clears those it depends on.
        gGame.m_PlayerList.Clear();
        Regions().ClearRegionTypes();
        Kingdoms().ClearKingdomTypes();
        Parcels().Clear();
        for (int32_t i = 0; i < 3; ++i)
            AddHouse();
    }
    void TearDown() override
    {
        // The armies refer to the knights added to them, so they are cleared before the knights
        // are deleted.
        GetServerGame().GetResourceLevel().m_Armies.Clear();
        GetKnightList().DeleteAll();
        GetPoliticalRelationships().Reset();
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        g_PoliticsTuning = m_SavedTuning;
        HousesVassalsTest::TearDown();
    }
    // The result is dereferenced unchecked, so the index must be that of an existing house, 0 to 2
    // after Restart.
    static cPlayer& House(int32_t i) { return *gGame.GetPlayer(i); }
    // Region id of the owner with an estate parcel (id * 10) and a fief (id * 10 + 1).
    cRegion& OwnedRegion(int32_t id, int32_t owner, int32_t estateKind = Parcel::KIND_ESTATE)
    {
        // Parcel IDs are derived from the region so that regions cannot collide: region 2 has
        // estate 20 and fief 21, region 5 has 50 and 51.
        AddParcel(id * 10, estateKind);
        AddParcel(id * 10 + 1, Parcel::KIND_FIEF);
        cRegion& r = AddRegion(id, {id * 10, id * 10 + 1});
        r.m_iOwner = owner;
        r.m_pEstateParcel = Parcels().GetParcel(id * 10);
        for (int32_t p : {id * 10, id * 10 + 1})
        {
            // OccupyRegion is handed a parcel, not a region, so both parcels need their link back
            // to the region, as pointer and as ID.
            Parcels().GetParcel(p)->m_pRegion = &r;
            Parcels().GetParcel(p)->m_iRegionId = id;
        }
        // Ownership is held twice, in the region's m_iOwner and in the house's own list, and the
        // two must agree. An owner of -1 leaves the region unowned and no house is touched.
        if (owner >= 0)
            House(owner).AddRegionID(id);
        return r;
    }
    // A field army of the house led by one knight at the morale.
    cKnight& FieldArmy(int32_t house, float morale)
    {
        const float at[3] = {0, 0, 0};
        cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
        cServerResourceArmy* army = armies.CreateArmy(-1, at);
        // The owner is written before the army joins the list, so it is never listed without its
        // house.
        army->GetArmyData().m_iOwnerPlayerId = house;
        armies.mAddArmy2List(army);
        cKnight* k = GetKnightList().CreateKnight(0, -1);
        army->GetArmyData().AddKnight(k);
        // Army and knight are linked in both directions: the army holds the knight, and the
        // knight's data points back at the army.
        k->GetData().SetArmy(&army->GetArmyData());
        k->GetData().m_fMorale = morale;
        return *k;
    }
    // n common vassals at the house's court, IDs from first on.
    void CommonVassals(int32_t house, int32_t first, int32_t n)
    {
        // The IDs first to first + n - 1 must not be in use already. These vassals get no
        // requirements, which is what makes them common ones.
        for (int32_t i = 0; i < n; ++i)
            House(house).mAddVassal2UnassignedPool(&AddVassal(first + i, 0, house));
    }
    // The occupier takes the region as the estate's new vassal would: the owner
    // loses it, the occupier gains it.
    void ChangeHands(cRegion& region, int32_t gainer)
    {
        // The order matters. The former owner is read before m_iOwner is overwritten, LoseRegion
        // runs while the region still names the loser, and GainRegion is told the former owner
        // because the region no longer knows it. The region must have an owner, since
        // House(former) is dereferenced.
        const int32_t former = region.m_iOwner;
        cServerResourceParcel* estate = Parcels().GetParcel(region.m_iEstateParcelId);
        House(former).LoseRegion(estate);
        region.m_iOwner = gainer;
        House(gainer).GainRegion(estate, former);
    }

    cRegionMessages* m_pMessages = nullptr;
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
    cPoliticsTuning m_SavedTuning;
};

TEST_F(RegionGainTest, OnlyAHouseAtWarWithTheHolderOccupiesItsRegion)
{
    const struct
    {
        const char* what;
        int32_t relation;  // 0, 1 crusade, 2 war, 3 peace, 4 alliance
        bool occupies;
    } cases[] = {
        {"crusade", 0, true}, {"war", 2, true}, {"peace", 3, false}, {"alliance", 4, false},
    };
    cRegion& r = OwnedRegion(2, 1);
    for (const auto& c : cases)
    {
        GetPoliticalRelationships().Reset();
        // Peace needs no call, as Reset leaves different houses at 3. The alliance case passes 3
        // because SetRelation takes scenario codes, and scenario code 3 is stored as relation 4.
        if (c.relation == 0)
            GetPoliticalRelationships().SetCrusade(0, 1);
        else if (c.relation == 2)
            GetPoliticalRelationships().SetWar(0, 1);
        else if (c.relation == 4)
            GetPoliticalRelationships().SetRelation(0, 1, 3);
        ASSERT_EQ(c.relation == 0 ? R::RELATION_CRUSADE_BY_LOWER : c.relation,
                  GetPoliticalRelationships().GetRelation(0, 1))
            << c.what;
        // Without this the war case would find house 0 still occupying from the crusade case and
        // count as a renewal, which sends no events.
        r.SetOccupyingPlayer(-1);
        m_pMessages->m_Events.clear();
        // Parcel 21 is the fief, so an occupation can start from a parcel other than the estate.
        EXPECT_EQ(c.occupies, House(0).OccupyRegion(Parcels().GetParcel(21), false, nullptr)) << c.what;
        EXPECT_EQ(c.occupies ? 0 : -1, r.m_iOccupier) << c.what;
        // The holder hears of its loss, the occupier of its gain.
        EXPECT_EQ(c.occupies ? 2u : 0u, m_pMessages->m_Events.size()) << c.what;
    }
    // Occupying again is a renewal: no news, and peace made since does not stop it.
    GetPoliticalRelationships().Reset();
    // The loop ended on the alliance case, which left the region unoccupied, so this first call
    // under war is a new occupation and the next one a renewal.
    GetPoliticalRelationships().SetWar(0, 1);
    ASSERT_TRUE(House(0).OccupyRegion(Parcels().GetParcel(21), false, nullptr));
    GetPoliticalRelationships().Reset();
    m_pMessages->m_Events.clear();
    EXPECT_TRUE(House(0).OccupyRegion(Parcels().GetParcel(21), false, nullptr));
    EXPECT_TRUE(m_pMessages->m_Events.empty());
    // A house out of the game occupies nothing.
    r.SetOccupyingPlayer(-1);
    House(0).SetDefeated();
    EXPECT_FALSE(House(0).OccupyRegion(Parcels().GetParcel(21), false, nullptr));
}

TEST_F(RegionGainTest, TheOwnersArmyInItsOccupiedRegionClearsTheOccupation)
{
    cRegion& r = OwnedRegion(2, 1);
    GetPoliticalRelationships().SetWar(0, 1);
    ASSERT_TRUE(House(0).OccupyRegion(Parcels().GetParcel(20), false, nullptr));
    ASSERT_EQ(0, r.m_iOccupier);
    // The owner is at war with the occupier, the holder now.
    EXPECT_FALSE(House(1).OccupyRegion(Parcels().GetParcel(20), false, nullptr));
    // The refused call still changes the region: the occupier goes from 0 back to -1 while the
    // owner stays house 1.
    EXPECT_EQ(-1, r.m_iOccupier);
    EXPECT_EQ(1, r.m_iOwner);
}

TEST_F(RegionGainTest, LosingTheLastRegionDefeatsTheHouseAndNamesItsConqueror)
{
    for (const bool last : {true, false})
    {
        SCOPED_TRACE(last ? "its last region" : "one of two");
        cRegion& r = OwnedRegion(2, 1);
        // Region 3 is the one that keeps house 1 in the game in the second round.
        if (!last)
            OwnedRegion(3, 1);
        m_pMessages->m_Log.clear();
        ChangeHands(r, 0);
        EXPECT_EQ(0, r.m_iOwner);
        EXPECT_EQ(-1, r.m_iOccupier);
        EXPECT_EQ(std::vector<int32_t>{2}, House(0).GetOwnedRegions());
        EXPECT_EQ(last, !House(1).IsInGame());
        // A house that was not conquered reports -1, so the conqueror is set by the loss of the
        // last region and not by any loss.
        EXPECT_EQ(last ? 0 : -1, House(1).GetConqueredBy());
        // The whole log is compared, so the order counts: the new owner is told first, then the
        // defeat. In "defeated 1 4" the 1 is the house and the 4 the reason passed along with it.
        std::vector<std::string> told = {"region 2 0"};
        if (last)
            told.push_back("defeated 1 4");
        EXPECT_EQ(told, m_pMessages->m_Log);
        Restart();
    }
}

TEST_F(RegionGainTest, TheLoserGivesAShareOfItsCommonVassalsByTheRegionsItKeeps)
{
    const struct
    {
        const char* what;
        // Regions left after the loss, not counting the one that changes hands. The share is the
        // common vassals divided by kept regions plus one, rounded down: 10 / 2 = 5, 10 / 3 = 3,
        // and with none kept 10 / 1 = 10.
        int32_t keptRegions;
        size_t given;
    } cases[] = {
        {"one region left: 10 / 2", 1, 5},
        {"two regions left: 10 / 3", 2, 3},
        {"no region left: all", 0, 10},
    };
    for (const auto& c : cases)
    {
        Restart();
        cRegion& r = OwnedRegion(2, 1);
        for (int32_t k = 0; k < c.keptRegions; ++k)
            OwnedRegion(3 + k, 1);
        // Restart does not clear vassals itself, so each case uses its own ID range: 100 to 109,
        // 120 to 129, 140 to 149. The special vassal takes the ID just below, 99, 119 or 139.
        CommonVassals(1, 100 + 20 * int32_t(&c - cases), 10);
        // A vassal with requirements stays.
        cVassal& special = AddVassal(99 + 20 * int32_t(&c - cases), 0, 1);
        // One default requirement is enough; what counts is that the list is not empty.
        special.m_Requirements.emplace_back();
        House(1).mAddVassal2UnassignedPool(&special);
        ChangeHands(r, 0);
        EXPECT_EQ(c.given, House(0).m_UnassignedVassals.size()) << c.what;
        // The loser began with ten common vassals and the special one, so 6, 8 and 1 remain.
        EXPECT_EQ(11 - c.given, House(1).m_UnassignedVassals.size()) << c.what;
        for (const cVassal* v : House(0).m_UnassignedVassals)
            EXPECT_EQ(0, v->m_iPlayerID) << c.what;
        // This holds in the last case too, where the house loses its last region and gives up the
        // other ten.
        EXPECT_TRUE(House(1).HasUnassignedVassal(&special)) << c.what;
    }
}

TEST_F(RegionGainTest, TheLastRegionOfTheLosersKingdomBringsTheKingdomAndMoreMorale)
{
    const struct
    {
        const char* what;
        bool otherRegionInKingdom;
        bool kingdomPasses;
        // The gainer's knight starts at 50 and receives one of the two bonuses, not their sum.
        float morale;
    } cases[] = {
        {"the kingdom's last region of the loser", false, true, 50 + cPlayer::kKingdomGainMorale},
        {"the loser keeps a region of the kingdom", true, false, 50 + cPlayer::kRegionGainMorale},
    };
    for (const auto& c : cases)
    {
        Restart();
        cRegion& r = OwnedRegion(2, 1);
        OwnedRegion(5, 1);  // keeps the loser in the game
        cKingdom& k = *Kingdoms().CreateKingdom(3);
        k.m_iId = 3;
        k.m_uFlags |= cKingdom::FLAG_DEFINED;
        k.m_Regions = {2};
        // Kingdom and region name each other, so both sides are set; the same is done for region 5
        // below.
        r.m_uKingdomId = 3;
        if (c.otherRegionInKingdom)
        {
            k.m_Regions.push_back(5);
            gGame.GetRegion(5)->m_uKingdomId = 3;
        }
        // Adding the kingdom to the house's list also makes the house its owner, as the next line
        // confirms; nothing else here writes k.m_iOwner.
        House(1).AddKingdomID(3);
        ASSERT_EQ(1, k.m_iOwner);
        cKnight& gainer = FieldArmy(0, 50);
        cKnight& other = FieldArmy(2, 50);
        m_pMessages->m_Log.clear();
        m_pMessages->m_Events.clear();
        ChangeHands(r, 0);
        EXPECT_EQ(c.kingdomPasses ? 0 : 1, k.m_iOwner) << c.what;
        EXPECT_EQ(c.kingdomPasses, House(0).GetOwnedKingdoms() == std::vector<int32_t>{3}) << c.what;
        EXPECT_EQ(c.kingdomPasses, House(1).GetOwnedKingdoms().empty()) << c.what;
        EXPECT_FLOAT_EQ(c.morale, gainer.GetData().m_fMorale) << c.what;
        EXPECT_FLOAT_EQ(50, other.GetData().m_fMorale) << "another house's army: " << c.what;
        // The log also holds the region's own message, so the entry is searched for. It reads
        // kingdom 3, new owner 0, previous owner 1.
        const bool told = std::find(m_pMessages->m_Log.begin(), m_pMessages->m_Log.end(), "kingdom 3 0 1") !=
                          m_pMessages->m_Log.end();
        EXPECT_EQ(c.kingdomPasses, told) << c.what;
        // The news: event 13 to the new king, 14 to the others.
        std::vector<int32_t> kingNews;
        // Other news is filtered out and the order kept. The exact comparison below also shows
        // that the announcement to the others is recorded once, not once per remaining house.
        for (const cUIMessageEvent& e : m_pMessages->m_Events)
            if (e.m_iType == cPlayer::EVENT_BECOME_KING || e.m_iType == cPlayer::EVENT_BECOME_KING_OTHER)
                kingNews.push_back(e.m_iType);
        const std::vector<int32_t> news = c.kingdomPasses ? std::vector<int32_t>{13, 14} : std::vector<int32_t>();
        EXPECT_EQ(news, kingNews) << c.what;
        // Restart leaves armies and knights alone, so without this the next case would still have
        // the field armies of this one.
        GetServerGame().GetResourceLevel().m_Armies.Clear();
        GetKnightList().DeleteAll();
    }
}

TEST_F(RegionGainTest, ARegionReturnedToItsLegitimateClaimantRaisesItsDispositionTowardTheHolder)
{
    const struct
    {
        const char* what;
        int32_t claimant;  // whose home region it is
        int32_t gainer;
        float claimantTowardLoserAfter;  // the claimant's disposition toward the loser (house 1)
        // Checked only when claimant and gainer differ, so in the first case, where house 0 is
        // both, the value goes unused.
        float claimantTowardGainerAfter;
    } cases[] = {
        // Returned: the claimant (the gainer) +10 toward the loser; the loser's
        // loss of another's home region raises the claimant toward it by 20 first.
        {"returned to its claimant", 0, 0, 4.5f + 0.2f + 0.1f, 4.5f},
        // Taken by a third house: the claimant +20 toward the loser, -20 toward the gainer.
        {"taken by another house", 2, 0, 4.5f + 0.2f, 4.5f - 0.2f},
    };
    for (const auto& c : cases)
    {
        Restart();
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j)
                House(i).m_Dispositions[j] = 4.5f;
        cRegion& r = OwnedRegion(2, 1);
        // Keeps house 1 in the game, so the result reflects the change of region and not a defeat.
        OwnedRegion(5, 1);
        // A home region makes the house its legitimate claimant, although house 1 is the one that
        // owns it.
        House(c.claimant).AddHomeRegion(2);
        ASSERT_EQ(c.claimant, cPlayer::GetLegitimateClaimant(2));
        ChangeHands(r, c.gainer);
        const cPlayer& claimant = House(c.claimant);
        EXPECT_NEAR(c.claimantTowardLoserAfter, claimant.m_Dispositions[1], 1e-4) << c.what;
        if (c.claimant != c.gainer)
        {
            EXPECT_NEAR(c.claimantTowardGainerAfter, claimant.m_Dispositions[c.gainer], 1e-4) << c.what;
        }
    }
}

TEST_F(RegionGainTest, AVassalOnTheOccupiedEstateMakesTheRegionTheOccupiers)
{
    cRegion& r = OwnedRegion(2, 1);
    OwnedRegion(5, 1);
    GetPoliticalRelationships().SetWar(0, 1);
    ASSERT_TRUE(House(0).OccupyRegion(Parcels().GetParcel(20), false, nullptr));
    cVassal& serf = AddVassal(300, 0, 0);
    House(0).mAddVassal2UnassignedPool(&serf);
    m_pMessages->m_Log.clear();
    // Here the game itself makes the change that ChangeHands imitates in the other tests: placing
    // vassal 300 on estate 20 triggers loss and gain. House 1 still has region 5, so the log holds
    // no defeat.
    ASSERT_TRUE(Parcels().AssignVassal(20, 300, 0));
    EXPECT_EQ(0, r.m_iOwner);
    EXPECT_EQ(-1, r.m_iOccupier);
    EXPECT_EQ(std::vector<int32_t>{2}, House(0).GetOwnedRegions());
    EXPECT_EQ(std::vector<int32_t>{5}, House(1).GetOwnedRegions());
    EXPECT_EQ(std::vector<std::string>{"region 2 0"}, m_pMessages->m_Log);
}

TEST_F(RegionGainTest, StartingHoldingsAreTheHomeOnesAndAHouseWithoutAnyIsDefeated)
{
    cRegion& r = OwnedRegion(2, -1);
    r.m_iOccupier = 2;
    House(0).AddHomeRegion(2);
    // Leftover entries that must vanish: the holdings are replaced by the home regions, not added
    // to them.
    House(0).m_OwnedRegions = {7, 8};
    House(0).SetUpStartingHoldings();
    House(1).SetUpStartingHoldings();
    EXPECT_EQ(std::vector<int32_t>{2}, House(0).GetOwnedRegions());
    EXPECT_TRUE(House(0).IsInGame());
    EXPECT_FALSE(House(1).IsInGame()) << "no home region";
    // The region starts unowned and occupied by house 2; after this call it names house 0 as owner
    // and the occupation is gone.
    House(0).ApplyStartingOwnership();
    EXPECT_EQ(0, r.m_iOwner);
    EXPECT_EQ(-1, r.m_iOccupier);
}
}  // namespace

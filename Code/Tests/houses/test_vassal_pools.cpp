// A house's vassal pools: the moves, the lesser top-up, the common balance,
// the special arrivals and leaving, and the pools of a saved game.
#include "VassalFixture.h"

namespace
{
// The top-up fills a house's court up to a level and does not add a fixed number: a new house goes
// from 0 to 6 lesser vassals and a second call leaves it at 6. With the flag set, both calls leave
// it at 0.
TEST_F(VassalTest, TopUpSkipsHousesWithFlag0x10)
{
    const struct
    {
        uint32_t flags;
        size_t expected;
    } cases[] = {{0, 6}, {cPlayer::FLAG_NO_VASSAL_TOP_UP, 0}};
    for (const auto& c : cases)
    {
        // Emptying the list makes the single house of each case player 0 again, which the check
        // after the loop relies on.
        gGame.m_PlayerList.Clear();
        cPlayer* house = AddHouses(1);
        house->m_uFlags = c.flags;
        house->ReplenishUnassignedVassals();
        EXPECT_EQ(house->m_UnassignedVassals.size(), c.expected) << c.flags;
        house->ReplenishUnassignedVassals();
        EXPECT_EQ(house->m_UnassignedVassals.size(), c.expected) << "a second pass adds nothing";
    }
    // The house still in the list belongs to the last case, the one with the flag, so the count is
    // 0 and not 6.
    int32_t byType[8];
    EXPECT_EQ(gGame.GetPlayer(0)->CountLesserUnassignedVassals(byType), 0);
}

// A waiting lesser vassal fills one of the six places and the others are made on the spot: 1 serf
// from the pool and 5 new vassals, hence 5 entries in the in-game list.
TEST_F(VassalTest, TopUpTakesAvailableLesserVassalsFirst)
{
    cPlayer* house = AddHouses(1);
    cVassal* serf = TableVassal(3, VASSAL_SERF, POWER_LESSER);
    m_Vassals->AddAvailableVassal(serf);
    house->ReplenishUnassignedVassals();
    int32_t byType[8];
    EXPECT_EQ(house->CountLesserUnassignedVassals(byType), 6);
    EXPECT_EQ(byType[VASSAL_KNIGHT], 3);
    EXPECT_TRUE(house->HasUnassignedVassal(serf));
    EXPECT_EQ(m_Vassals->GetInGameList().size(), 5u);
    for (const cVassal* v : house->m_UnassignedVassals)
        EXPECT_EQ(v->m_iPlayerID, 0);
}

// With two regions a court of 23 is three too large. The passes leave 22, 21 and 20 vassals, with
// 2, 1 and 0 Common ones among them, and a fourth pass changes nothing. Player 0 is balanced on
// multiples of 1, that is on every tick, so the clock need not move between passes.
TEST_F(VassalTest, BalanceDismissesOnePerPassLowestPowerFirst)
{
    cPlayer* house = AddHouses(1);
    house->m_OwnedRegions = {1, 2};
    for (int32_t i = 0; i < 23; ++i)
    {
        cVassal* v = TableVassal(i, VASSAL_KNIGHT, i < 3 ? POWER_COMMON : POWER_REGIONAL);
        house->AddVassal2UnassignedPool(v, true);
    }
    int32_t byType[8], byLevel[5];
    for (int32_t pass = 1; pass <= 3; ++pass)
    {
        house->UpdateVassalBalance();
        EXPECT_EQ(house->CountUnassignedVassals(byType, byLevel), 23 - pass);
        EXPECT_EQ(byLevel[POWER_COMMON], 3 - pass);
        EXPECT_EQ(byLevel[POWER_REGIONAL], 20);
    }
    house->UpdateVassalBalance();
    EXPECT_EQ(house->CountUnassignedVassals(byType, byLevel), 20);
    EXPECT_EQ(m_Vassals->GetAvailablePool().size(), 3u);
}

// Player 3 has the period 3 + 1 = 4, so of the ticks 0 to 9 the balance acts on 0, 4 and 8.
TEST_F(VassalTest, BalanceRunsOnMultiplesOfThePlayerIDPlusOne)
{
    AddHouses(4);
    cPlayer* house = gGame.GetPlayer(3);
    house->m_OwnedRegions = {1};
    // A changed court size is the only sign that a pass ran, so the pool must still have someone
    // to give on each tick that counts.
    for (int32_t i = 0; i < 12; ++i)
        m_Vassals->AddAvailableVassal(TableVassal(i, VASSAL_CLERGY, POWER_COMMON));
    std::vector<int64_t> ran;
    for (int64_t tick = 0; tick <= 9; ++tick)
    {
        gGame.m_Clock.m_iTickCount = tick;
        const size_t before = house->m_UnassignedVassals.size();
        house->UpdateVassalBalance();
        if (house->m_UnassignedVassals.size() != before)
            ran.push_back(tick);
    }
    EXPECT_EQ(ran, (std::vector<int64_t>{0, 4, 8}));
}

// The number of arrivals is the number of candidates divided by five, rounded up: 11 gives 3, 6
// gives 2, 5 gives 1. Without candidates nobody comes.
TEST_F(VassalTest, SpecialArrivalsOnePerFiveCandidates)
{
    const struct
    {
        int32_t candidates;
        size_t arrivals;
    } cases[] = {{11, 3}, {5, 1}, {6, 2}, {0, 0}};
    for (const auto& c : cases)
    {
        // Each case reuses the same vassal IDs, so it needs an empty system. The global pointer
        // has to follow at once, because the assignment destroys the system it pointed to.
        m_Vassals = std::make_unique<cVassalSystem>();
        g_pVassalSystem = m_Vassals.get();
        gGame.m_PlayerList.Clear();
        cPlayer* house = AddHouses(1);
        for (int32_t i = 0; i < c.candidates; ++i)
        {
            cVassal* v = TableVassal(i, VASSAL_BURGHER, POWER_REGIONAL);
            AddRequirement(v, 30, 0);  // be player 0
            v->m_iBarredHouse = -1;
            m_Vassals->AddAvailableVassal(v);
        }
        // He demands to be with player 1, so for player 0 he must not count as a candidate either.
        // In the case of 5 he would make it 6, and two vassals would arrive instead of one.
        cVassal* other = TableVassal(50, VASSAL_BURGHER, POWER_REGIONAL);
        AddRequirement(other, 30, 1);
        m_Vassals->AddAvailableVassal(other);
        house->CheckSpecialVassalArrivals();
        EXPECT_EQ(house->m_UnassignedVassals.size(), c.arrivals) << c.candidates;
        EXPECT_FALSE(house->HasUnassignedVassal(other));
    }
}

TEST_F(VassalTest, SpecialVassalsLeaveAHouseThatNoLongerMeetsThem)
{
    AddHouses(1);
    cPlayer* house = gGame.GetPlayer(0);
    cVassal* atCourt = TableVassal(1, VASSAL_CLERGY, POWER_COMMON);
    cVassal* onParcel = TableVassal(2, VASSAL_CLERGY, POWER_COMMON);
    cVassal* content = TableVassal(3, VASSAL_CLERGY, POWER_COMMON);
    // The house fails this requirement with the value 100 and meets it with 0, so the first two
    // vassals must go and the third may stay.
    AddRequirement(atCourt, 24, 100);
    AddRequirement(onParcel, 24, 100);
    AddRequirement(content, 24, 0);
    house->AddVassal2UnassignedPool(atCourt, true);
    house->AddVassal2AssignedPool(onParcel);
    house->AddVassal2UnassignedPool(content, true);
    house->DoSpecialVassalLeaving();
    EXPECT_EQ(house->m_UnassignedVassals, (std::vector<cVassal*>{content}));
    EXPECT_TRUE(house->m_AssignedVassals.empty());
    // The comparison includes the order: the vassal from the unassigned pool is released before
    // the one from the assigned pool.
    EXPECT_EQ(m_Vassals->GetAvailablePool(), (std::vector<cVassal*>{atCourt, onParcel}));
}

TEST_F(VassalTest, PoolMovesRefuseWhatIsAlreadyDone)
{
    cPlayer* house = AddHouses(1);
    cVassal* v = TableVassal(4, VASSAL_KNIGHT, POWER_COMMON);
    // A leftover parcel from earlier service. Entering the unassigned pool has to clear it to -1,
    // since a vassal at court stands on no parcel.
    v->m_iAssignedParcel = 9;
    EXPECT_TRUE(house->AddVassal2UnassignedPool(v, true));
    EXPECT_EQ(v->m_iAssignedParcel, -1);
    EXPECT_FALSE(house->AddVassal2UnassignedPool(v, true));
    EXPECT_EQ(house->m_UnassignedVassals.size(), 1u);
    // An ID that matches nobody in the pool gives null and moves nothing; the next line shows that
    // vassal 4 is still there to be moved.
    EXPECT_EQ(house->RemoveUnassignedVassal2AssignedVassal(-1), nullptr);
    EXPECT_EQ(house->RemoveUnassignedVassal2AssignedVassal(4), v);
    EXPECT_TRUE(house->HasAssignedVassal(v));
    EXPECT_FALSE(house->AddVassal2AssignedPool(v));
    EXPECT_EQ(house->RemoveAssignedVassal2UnassignedVassal(4, true), v);
    EXPECT_TRUE(house->HasUnassignedVassal(v));
    // Leaving the court for good also cuts the tie to the house. He is then in neither pool, so
    // the removal from the assigned pool reports false.
    EXPECT_EQ(house->RemoveUnassignedVassal(4), v);
    EXPECT_EQ(v->m_iPlayerID, -1);
    EXPECT_FALSE(house->RemoveAssignedVassal(v));
}

TEST_F(VassalTest, DefeatedHousesReleaseTheirCourtAndLoadedPoolsResolve)
{
    cPlayer* house = AddHouses(1);
    for (int32_t id = 1; id <= 3; ++id)
        TableVassal(id, VASSAL_SERF, POWER_COMMON);
    house->AddVassal2UnassignedPool(m_Vassals->FindVassal(1), true);
    house->ReleaseDefeatedHouse();
    EXPECT_TRUE(house->m_UnassignedVassals.empty());
    EXPECT_EQ(m_Vassals->GetAvailablePool().size(), 1u);

    // Loaded pools are first held as IDs and turned into pointers by the resolve step, which needs
    // the vassals to exist already. ID 99 names nobody and is dropped, and the ID list is emptied
    // afterwards.
    house->m_AssignedVassalIds = {2, 99};
    house->m_UnassignedVassalIds = {3};
    house->ResolveVassalPools();
    EXPECT_EQ(house->m_AssignedVassals, (std::vector<cVassal*>{m_Vassals->FindVassal(2)}));
    EXPECT_EQ(house->m_UnassignedVassals, (std::vector<cVassal*>{m_Vassals->FindVassal(3)}));
    EXPECT_TRUE(house->m_AssignedVassalIds.empty());
}

TEST_F(VassalTest, StartingGameHandsHouseVassalsToTheirHouse)
{
    AddHouses(2);
    gGame.GetPlayer(1)->m_OwnedRegions = {2};
    cVassal* houseVassal = TableVassal(1, VASSAL_KNIGHT, POWER_COMMON);
    houseVassal->MakeHouseVassal(0);
    // His home is house 0 but he demands to be with player 1, so neither house receives him and he
    // stays available.
    cVassal* demanding = TableVassal(2, VASSAL_KNIGHT, POWER_COMMON);
    demanding->MakeHouseVassal(0);
    AddRequirement(demanding, 30, 1);
    cVassal* free = TableVassal(3, VASSAL_SERF, POWER_COMMON);
    for (cVassal* v : {houseVassal, demanding, free})
        m_Vassals->AddAvailableVassal(v);
    m_Vassals->StartingGameCheckAll();
    EXPECT_TRUE(gGame.GetPlayer(0)->HasUnassignedVassal(houseVassal));
    EXPECT_EQ(m_Vassals->GetAvailablePool(), (std::vector<cVassal*>{demanding, free}));
    EXPECT_TRUE(free->m_iFlags & cVassal::FLAG_STARTING_POOL);
    // The house vassal no longer counts once he has left the pool. The remaining knight is the
    // demanding one: counts by type include vassals with requirements, unlike the counts by power
    // level.
    EXPECT_EQ(m_Vassals->GetAvailableByType(VASSAL_KNIGHT), 1);
}
}  // namespace

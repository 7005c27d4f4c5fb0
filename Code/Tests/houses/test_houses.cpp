// Houses and the player list: slots, removal, the end of play, the treasury,
// the score, the AI personality and the "GamePlayerList" chunk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HousesFixture.h"
#include "ai/cAIPlayer.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"

namespace
{
using Houses = HousesTest;

// The bytes are the bare chunk contents, with the version in the first four bytes and the number
// of houses in the next four. The tests below patch and read them at those offsets.
std::vector<uint8_t> SaveList(const cPlayerList& list)
{
    cByteWriter out;
    list.Save(out);
    return out.Take();
}

// A house's ID is its slot number. The seventeenth call returns -1 and must leave the count at 16,
// so callers have to check the result before using it as an index.
TEST_F(Houses, AddGivesSlotsUntilSixteenHousesExist)
{
    cPlayerList list;
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(list.Add(), i);
    EXPECT_EQ(list.Add(), -1);
    EXPECT_EQ(list.GetCount(), 16);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(list.GetPlayer(i)->GetPlayerId(), i);
}

// The count is the end of the used slots and not the number of houses. Removing house 3 of 6
// leaves a hole and the count at 6, while removing house 5 lowers it to 5. After 4 and then 5 it
// is still 5, since it drops by one step and does not skip the empty slot 4. Add fills the lowest
// hole first, and a loop up to the count must expect null houses.
TEST_F(Houses, RemovalKeepsOrLowersTheCountAsTheSlotLies)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> removed;  // in order, from a list of 6
        int32_t count;
        int32_t nextAdd;
    } cases[] = {
        {"a middle house", {3}, 6, 3},
        {"the last house", {5}, 5, 5},
        {"the last house with the one below it empty", {4, 5}, 5, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cPlayerList list;
        for (int32_t i = 0; i < 6; ++i)
            list.Add();
        for (int32_t r : c.removed)
            EXPECT_TRUE(list.Remove(r));
        EXPECT_EQ(list.GetCount(), c.count);
        EXPECT_EQ(list.Add(), c.nextAdd);
    }
    cPlayerList list;
    list.Add();
    // With one house in slot 0, slot 1 is past the end and -1 is before the start. Both are
    // refused with false.
    EXPECT_FALSE(list.Remove(1));
    EXPECT_FALSE(list.Remove(-1));
}

TEST_F(Houses, AllPlayersStopsAtTheFirstFalse)
{
    cPlayerList list;
    int32_t calls = 0;
    // The lambda captures nothing, so its counter travels through the data pointer. It returns
    // false at house 1, which makes two calls out of three houses: the house that stops the walk
    // is visited, house 2 is not.
    auto count = [](cPlayer& p, void* data) {
        ++*static_cast<int32_t*>(data);
        return p.GetPlayerId() != 1;
    };
    // An empty list counts as success, so true does not prove that the callback ran.
    EXPECT_TRUE(list.AllPlayers(count, &calls));
    EXPECT_EQ(calls, 0);
    for (int32_t i = 0; i < 3; ++i)
        list.Add();
    EXPECT_FALSE(list.AllPlayers(count, &calls));
    EXPECT_EQ(calls, 2);
}

// The result is a slot number, and 0 is a valid winner. Both two houses left and none left give
// -1, so callers cannot tell an undecided game from one where everybody is out.
TEST_F(Houses, LastHouseStandingNeedsExactlyOne)
{
    AddHouse();
    cPlayer& second = AddHouse();
    EXPECT_EQ(gGame.m_PlayerList.GetLastHouseStanding(), -1);
    second.SetDefeated();
    EXPECT_EQ(gGame.m_PlayerList.GetLastHouseStanding(), 0);
    gGame.m_PlayerList.GetPlayer(0)->SetDefeated();
    EXPECT_EQ(gGame.m_PlayerList.GetLastHouseStanding(), -1);
}

TEST_F(Houses, VictoryAndDefeatRecordOneEndTime)
{
    cPlayer& house = AddHouse();
    // The end time is the server's tick times the clock's seconds per tick, here for tick 40. A
    // second victory at tick 90 must not move it, because the first recorded end stands.
    GetServerGame().m_iTick = 40;
    house.SetVictorious();
    const double first = house.GetEndTime();
    EXPECT_EQ(first, 40 * gGame.m_Clock.m_dSecondsPerTick);
    GetServerGame().m_iTick = 90;
    house.SetVictorious();
    EXPECT_EQ(house.GetEndTime(), first);
    EXPECT_TRUE(house.IsVictorious());

    cPlayer& other = AddHouse();
    // MarkOutOfGame takes a house out without recording an end time. SetDefeated then finds it
    // already out and changes nothing, so the order of these two calls decides whether a time is
    // kept.
    other.MarkOutOfGame();
    EXPECT_FALSE(other.IsInGame());
    EXPECT_EQ(other.GetEndTime(), 0.0);
    other.SetDefeated();  // already out: no end time
    EXPECT_EQ(other.GetEndTime(), 0.0);
}

TEST_F(Houses, TreasuryChangesStopWithAWinnerOrOutOfTheGame)
{
    cPlayer& house = AddHouse();
    house.AddTreasury(120);
    // Spending pays what is there and returns the amount paid: asking for 500 with 120 in hand
    // gives 120 and leaves 0. Callers must use the result, since a short treasury is not reported
    // as a failure.
    EXPECT_EQ(house.SpendTreasury(500), 120);
    EXPECT_EQ(house.GetTreasury(), 0);

    house.AddTreasury(50);
    house.AddStatistic(3, 2);
    // Any winner, even house 0, freezes the books, and -1 means there is none yet. The 50 coins
    // and the statistic of 2 stay as they are, and spending returns 0.
    GetServerGame().m_iWinner = 0;
    house.AddTreasury(50);
    EXPECT_EQ(house.SpendTreasury(10), 0);
    house.AddStatistic(3, 2);
    house.AddBattleStat(1, 2);
    EXPECT_EQ(house.GetTreasury(), 50);
    EXPECT_EQ(house.GetStatistic(3), 2);
    EXPECT_EQ(house.GetBattleStat(1), 0);
    // The winner is taken away again first, so that the refusal of the last 50 coins can come from
    // the defeat alone.
    GetServerGame().m_iWinner = -1;
    house.SetDefeated();
    house.AddTreasury(50);
    EXPECT_EQ(house.GetTreasury(), 50);
}

// The valid indexes are 0 to 14 for statistics, 0 to 8 for battle statistics and 0 to 13 for
// special abilities. The first value outside each end is tried, and then the last valid statistic
// and battle statistic are written to show that the bounds are not one too tight.
TEST_F(Houses, OutOfRangeIndexesChangeNothingAndReadZero)
{
    cPlayer& house = AddHouse();
    for (int32_t i : {-1, 15})
        house.AddStatistic(i, 5);
    for (int32_t i : {-1, 9})
        house.AddBattleStat(i, 5);
    for (int32_t i : {-1, 14})
        house.SetSpecialAbility(i, 5);
    EXPECT_EQ(house.GetStatistic(15), 0);
    EXPECT_EQ(house.GetBattleStat(9), 0);
    EXPECT_EQ(house.GetSpecialAbility(14), 0);
    house.AddStatistic(14, 5);
    house.AddBattleStat(8, 5);
    EXPECT_EQ(house.GetStatistic(14), 5);
    EXPECT_EQ(house.GetBattleStat(8), 5);
}

// The house holds a castle in one region and a city and a farm in another. Castle and city each
// bring 250 of the 1000 coins. The farm brings nothing though it is owned, and a manor brings
// nothing because there is none.
TEST_F(Houses, TreasuryShareCountsTheEstatesOfCastlesManorsCitiesAndCathedrals)
{
    cPlayer& house = AddHouse();
    house.AddTreasury(1000);
    AddParcel(1, cServerResourceParcel::KIND_CASTLE);
    AddParcel(2, cServerResourceParcel::KIND_CITY);
    AddParcel(3, cServerResourceParcel::KIND_FARM);
    AddRegion(1, {1});
    AddRegion(2, {2, 3});
    house.AddRegionID(1);
    house.AddRegionID(2);
    struct Case
    {
        int32_t kind;
        int32_t share;
    } cases[] = {
        {cServerResourceParcel::KIND_FARM, 0},
        {cServerResourceParcel::KIND_CASTLE, 250},
        {cServerResourceParcel::KIND_CITY, 250},
        {cServerResourceParcel::KIND_MANOR, 0},  // no manor among the estates
    };
    for (const Case& c : cases)
        EXPECT_EQ(house.GetTreasuryShare(c.kind), c.share) << c.kind;
}

TEST_F(Houses, ScoreAndParcelCountsComeFromTheOwnedRegions)
{
    cPlayer& house = AddHouse();
    EXPECT_EQ(house.GetScore(), 0.0f);
    AddRegion(1, {1, 2, 3});
    AddRegion(2, {4, 5, 6, 7, 8});
    AddRegion(3, {9, 10, 11, 12, 13, 14, 15, 16, 17});
    // Region 2 is added twice but held once, so the parcels come to 3 + 5 + 9 = 17 and not 22.
    for (int32_t id : {1, 2, 3, 2})
        house.AddRegionID(id);
    EXPECT_EQ(house.GetOwnedRegions().size(), 3u);
    EXPECT_EQ(house.CountRegionParcels(), 17);
    // The score is 3 regions plus 17 parcels, 20 in all. The kingdom added just before does not
    // raise it.
    house.AddKingdomID(4);
    EXPECT_EQ(house.GetScore(), 3.0f + 17.0f);
}

TEST_F(Houses, NearestOwnedParcelOfAKind)
{
    cPlayer& house = AddHouse();
    for (int32_t id : {1, 2, 3})
    {
        AddParcel(id, id == 3 ? cServerResourceParcel::KIND_FARM : cServerResourceParcel::KIND_TOWN);
        // The seeds stand at x = 10, 20 and 30 with y = 5. From (19, 5) town 2 is one tile away
        // and town 1 is nine, while from (0, 0) town 1 is nearer. The farm at 30 is found when
        // farms are asked for, however far off it lies.
        KingdomMap()->GetParcelRegions().Get(id)->SetSeedTile(0, 10 * id, 5);
    }
    AddRegion(1, {1, 2, 3});
    // The region exists but has no owner yet, so its towns are not candidates and the search gives
    // null.
    EXPECT_EQ(house.FindNearestOwnedParcel(cServerResourceParcel::KIND_TOWN, 19, 5), nullptr);
    house.AddRegionID(1);
    EXPECT_EQ(house.FindNearestOwnedParcel(cServerResourceParcel::KIND_TOWN, 19, 5), Parcels().GetParcel(2));
    EXPECT_EQ(house.FindNearestOwnedParcel(cServerResourceParcel::KIND_TOWN, 0, 0), Parcels().GetParcel(1));
    EXPECT_EQ(house.FindNearestOwnedParcel(cServerResourceParcel::KIND_FARM, 0, 0), Parcels().GetParcel(3));
    EXPECT_EQ(house.FindNearestOwnedParcel(cServerResourceParcel::KIND_CITY, 0, 0), nullptr);
}

// The client's copy of the server's house status, field widths as packed.
TEST_F(Houses, ClientStatusRecordsFillTheHouse)
{
    // The record has no field names, so order and width are the whole contract: treasury,
    // conqueror as one signed byte, statistics 0 and 1 in two bytes each, statistics 2 to 9 in
    // four, the end time, then the battle statistics. With nine of those it is 4 + 1 + 4 + 32 + 8
    // + 36 = 85 bytes.
    cByteWriter out;
    out.WriteS32(750);
    out.WriteS8(-1);
    out.WriteS16(-3), out.WriteS16(4);
    for (int32_t i = 2; i <= 9; ++i)
        out.WriteS32(i * 10);
    out.WriteF64(33.5);
    for (int32_t i = 0; i < cPlayer::kBattleStatCount; ++i)
        out.WriteS32(100 + i);
    const std::vector<uint8_t> status = out.Take();
    cPlayer& house = AddHouse();
    // The 5 is a marker. A record one byte short must be refused before any field is written, so
    // it has to survive the first call and become -1 in the second.
    house.m_iConqueredBy = 5;
    EXPECT_FALSE(house.ClientApplyStatus(status.data(), status.size() - 1));
    EXPECT_EQ(house.m_iConqueredBy, 5);
    ASSERT_TRUE(house.ClientApplyStatus(status.data(), status.size()));
    EXPECT_EQ(house.GetTreasury(), 750);
    EXPECT_EQ(house.m_iConqueredBy, -1);
    EXPECT_EQ(house.GetStatistic(0), -3);
    EXPECT_EQ(house.GetStatistic(9), 90);
    EXPECT_EQ(house.GetEndTime(), 33.5);
    EXPECT_EQ(house.GetBattleStat(8), 108);

    // The extra record has nine statistics, but they are not 0 to 8. After 0 and 1 come 2 to 7
    // with the values 1 to 6, and the last value, 99, belongs to 9. Statistic 8 keeps the 80 from
    // the status record, so reading the values in one straight run would put 99 in the wrong
    // place.
    cByteWriter extra;
    extra.WriteS16(7), extra.WriteS16(8);
    for (int32_t v : {1, 2, 3, 4, 5, 6, 99})
        extra.WriteS32(v);
    const std::vector<uint8_t> e = extra.Take();
    ASSERT_TRUE(house.ClientApplyStatusExtra(e.data(), e.size()));
    EXPECT_EQ(house.GetStatistic(1), 8);
    EXPECT_EQ(house.GetStatistic(7), 6);
    EXPECT_EQ(house.GetStatistic(8), 80);  // not in the extra record
    EXPECT_EQ(house.GetStatistic(9), 99);
}

// A "Random" personality picks one of the folder's files other than the
// house's own; with none the name stays "Random". The working folder stays.
TEST_F(Houses, RandomPersonalityPicksAFileOfTheFolder)
{
    // mkdtemp writes the folder's name over the six X characters, so this must be a writable array
    // and can be read as a path only after the call.
    char pattern[] = "/tmp/houses-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    // Both the user and the install folder point at the temporary one, so no personality files of
    // a real installation can join the choice.
    cFileSystem::SetUserFolder(folder.string());
    cFileSystem::SetInstallFolder(folder.string());
    std::filesystem::create_directories(folder / "AI" / "CorePersonality");
    const auto cwd = std::filesystem::current_path();
    // The cases depend on their order, since files stay in the folder from one to the next. The
    // first needs it empty. The second leaves Knight.aip as the one possible pick, because
    // Random.aip is the house's own file and notes.txt is no personality. The last three need that
    // same Knight.aip. Miser.aip is accepted by its name though no such file is there.
    struct Case
    {
        const char16_t* personality;
        std::vector<const char*> files;
        std::string chosen;
    } cases[] = {
        {cPlayer::kDefaultAIFile, {}, "Random"},
        {cPlayer::kDefaultAIFile, {"Random.aip", "Knight.aip", "notes.txt"}, "Knight"},
        {u"Miser.aip", {}, "Miser"},
        // Not a plain file name of the folder: taken as Random.
        {u"..\\..\\Evil.aip", {}, "Knight"},
        {u"C:Evil.aip", {}, "Knight"},
        {u"sub/Evil.aip", {}, "Knight"},
    };
    for (const Case& c : cases)
    {
        for (const char* f : c.files)
            std::ofstream(folder / "AI" / "CorePersonality" / f) << "x";
        cPlayer house(3);
        house.SetAIFileName(c.personality);
        // A controller is made just for houses played by the computer. The human house at the end
        // makes the same call and gets none.
        house.SetComputerControlled();
        house.CreateAIController();
        ASSERT_NE(house.GetAIController(), nullptr);
        EXPECT_EQ(house.GetAIController()->GetPersonality(), c.chosen);
        EXPECT_EQ(house.GetAIController()->GetPlayerID(), 3);
        // The choice is written back to the house without its extension, so a house that asked for
        // Random now carries the name Knight.
        EXPECT_EQ(house.GetAIFileName(), std::u16string(c.chosen.begin(), c.chosen.end()));
        EXPECT_EQ(std::filesystem::current_path(), cwd);
    }
    cPlayer human(1);
    human.CreateAIController();
    EXPECT_EQ(human.GetAIController(), nullptr);
    std::filesystem::remove_all(folder);
}

// ---- "GamePlayerList" ------------------------------------------------------------

void FillHouse(cPlayer& p, int32_t seed)
{
    // The seed makes the houses differ, so that a record read into the wrong slot shows. House 1
    // gets regions 5 and 10, treasury 1235 and 10 * 14 + 1 = 141 as its last statistic. Seed 0 is
    // the one house named Orm, and the offsets in the failed load test are worked out from the
    // length of that name.
    p.SetName(seed ? u"House Vael" : u"House Orm");
    // The bit 0x40 is set beside the computer flag to show that the whole flag byte is stored and
    // not just the one bit.
    p.m_uFlags = uint8_t(cPlayer::FLAG_COMPUTER | 0x40);
    p.m_iNationality = 2 + seed;
    p.m_iConqueredBy = seed;
    p.m_iReserved = 77;
    p.AddKingdomID(3);
    p.m_HomeKingdoms = {3};
    p.m_HomeRegions = {5, 6};
    p.AddRegionID(5);
    p.AddRegionID(9 + seed);
    p.m_iTreasury = 1234 + seed;
    for (int32_t i = 0; i < cPlayer::kStatisticCount; ++i)
        p.m_Statistics[i] = 10 * i + seed;
    p.m_dEndTime = 12.5;
    p.m_iFoodPeriod = 4;
    p.m_iArrivalPhase = 7;
    p.m_iLeavingPhase = 9;
    p.m_AssignedVassalIds = {101, 102};
    p.m_UnassignedVassalIds = {103};
    p.m_Dispositions[1] = 2.5f;
    p.m_TickStamps[3][0] = 600;
    p.m_FightingModes[4] = 0;
    p.SetColorIndex(5);
    p.SetHeraldryPattern(12);
    p.SetHeraldryTrim(1);
}

TEST_F(Houses, PlayerListRoundTripsAtVersionTen)
{
    cPlayerList list;
    for (int32_t i = 0; i < 3; ++i)
        FillHouse(*list.GetPlayer(list.Add()), i);
    list.GetPlayer(2)->SetComputerControlled();
    // The controller itself cannot be compared by pointer after loading. What must hold is that a
    // house saved with one gets a new one from Load.
    list.GetPlayer(2)->CreateAIController();
    const std::vector<uint8_t> bytes = SaveList(list);

    cPlayerList loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(loaded.GetVersion(), 10);
    ASSERT_EQ(loaded.GetCount(), 3);
    const cPlayer& p = *loaded.GetPlayer(1);
    EXPECT_EQ(std::u16string(p.GetName()), u"House Vael");
    EXPECT_EQ(p.m_uFlags, cPlayer::FLAG_COMPUTER | 0x40);
    EXPECT_EQ(p.GetOwnedRegions(), (std::vector<int32_t>{5, 10}));
    EXPECT_EQ(p.GetStatistic(14), 141);
    EXPECT_EQ(p.GetEndTime(), 12.5);
    EXPECT_EQ(p.m_TickStamps[3][0], 600);
    EXPECT_EQ(p.m_FightingModes[4], 0);
    EXPECT_EQ(p.GetHeraldryPattern(), 12);
    EXPECT_NE(loaded.GetPlayer(2)->GetAIController(), nullptr);
    // Saving the loaded list again must give the same bytes. This covers the saved fields that
    // have no check of their own above.
    EXPECT_EQ(SaveList(loaded), bytes);
}

// A version-5 record: the fields of later versions keep their creation values.
TEST_F(Houses, VersionFiveRecordLoadsWithCreationValues)
{
    cByteWriter out;
    out.WriteU32(5);
    out.WriteU32(1);
    out.WriteF32(3.0f);  // disposition toward house 0
    // These four numbers become the first stamp of each row, so m_TickStamps[2][0] is read back as
    // 102.
    for (int32_t i = 0; i < 4; ++i)
        out.WriteS32(100 + i);
    out.WriteF32(1.0f);  // disposition at war
    out.WriteU8(0);
    out.WriteS32(0);
    // Six texts are stored in a row and a null pointer is written as a missing one. The house name
    // is the fourth.
    for (int32_t i = 0; i < 6; ++i)
        out.WriteText(i == 3 ? u"Orm" : nullptr);
    out.WriteS32(0);
    for (int32_t v : {1, 0, 4})  // heraldry
        out.WriteS32(v);
    for (int32_t v : {0, 2, -1})
        out.WriteS32(v);
    for (int32_t list = 0; list < 4; ++list)
        out.WriteU32(0);
    for (int32_t v : {900, 1, 2})  // treasury, statistics 0 and 1
        out.WriteS32(v);
    out.WriteU32(0);
    out.WriteU32(0);
    out.WriteText(u"Random.aip");
    out.WriteU8(0);
    const std::vector<uint8_t> bytes = out.Take();

    cPlayerList list;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(list.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    const cPlayer& p = *list.GetPlayer(0);
    // A newly made house supplies the expected food period, so the test follows if that starting
    // value is changed.
    const cPlayer fresh;
    EXPECT_EQ(p.GetTreasury(), 900);
    EXPECT_EQ(p.GetStatistic(1), 2);
    for (int32_t i = 2; i < cPlayer::kStatisticCount; ++i)
        EXPECT_EQ(p.GetStatistic(i), 0) << i;
    EXPECT_EQ(p.GetEndTime(), 0.0);
    EXPECT_EQ(p.m_iFoodPeriod, fresh.m_iFoodPeriod);
    EXPECT_EQ(p.m_iArrivalPhase, 1);
    EXPECT_EQ(p.m_iLeavingPhase, 2);
    EXPECT_EQ(p.m_Dispositions[0], 3.0f);
    EXPECT_EQ(p.m_TickStamps[2][0], 102);
    EXPECT_EQ(p.m_DispositionsAtWar[0], 1.0f);
    for (int32_t i = 0; i < cPlayer::kHouses; ++i)
        EXPECT_EQ(p.m_FightingModes[i], 2);
}

// A refused or short chunk leaves no house behind; counts and IDs are bounded.
TEST_F(Houses, FailedPlayerListLoadLeavesNoHouses)
{
    cPlayerList source;
    for (int32_t i = 0; i < 2; ++i)
        FillHouse(*source.GetPlayer(source.Add()), i);
    const std::vector<uint8_t> good = SaveList(source);
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        PutLE32(b.data() + at, v);
        return b;
    };
    // The first house's record after the list's version and count: the values
    // toward 2 houses, flags, ID, three missing texts, "House Orm", two missing
    // texts, the ID again, the heraldry and three values.
    const size_t listsAt = 8 + 2 * 24 + 1 + 4 + 3 * 4 + (4 + 10 * 2) + 2 * 4 + 4 + 12 + 12;
    // The offset adds up to 8 + 48 + 1 + 4 + 12 + 24 + 8 + 4 + 24 = 133. The name takes 24 bytes:
    // a length of four and ten units of two bytes for nine letters and the end mark. A change to
    // FillHouse's name for seed 0 or to the record's layout moves it.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"17 houses", patched(4, 17)},
        {"cut in the second house", std::vector<uint8_t>(good.begin(), good.end() - 10)},
        {"a home kingdom of 30", [&] {
             std::vector<uint8_t> b = good;
             PutLE32(b.data() + listsAt + 4, 30);
             return b;
         }()},
        {"31 home kingdoms", patched(listsAt, 31)},
    };
    // The list count check: the home kingdom list holds one kingdom, 3.
    ASSERT_EQ(GetLE32(good.data() + listsAt), 1u);
    // Together with the count, this proves that the patches hit the home kingdom list. Otherwise a
    // wrong offset could still make the load fail and the case would pass for the wrong reason.
    ASSERT_EQ(GetLE32(good.data() + listsAt + 4), 3u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cPlayerList list;
        // The list holds a house before the load, so a failure must also remove what was there and
        // not just the houses read so far.
        list.Add();
        cByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(list.Load(in));
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetPlayer(0), nullptr);
    }
}

// An editor-emptied slot is closed up: the count written equals the records.
TEST_F(Houses, EmptySlotsAreClosedUpWhenSaving)
{
    // Removing the middle house leaves the count at 3 with a hole in slot 1. The file says 2, and
    // the third house comes back in slot 1 with player ID 1. A house's ID can thus change over a
    // save, and IDs stored elsewhere would not follow.
    cPlayerList list;
    for (int32_t i = 0; i < 3; ++i)
        list.Add();
    list.GetPlayer(2)->SetName(u"Third");
    list.Remove(1);
    const std::vector<uint8_t> bytes = SaveList(list);
    EXPECT_EQ(GetLE32(bytes.data() + 4), 2u);
    cPlayerList loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(std::u16string(loaded.GetPlayer(1)->GetName()), u"Third");
    EXPECT_EQ(loaded.GetPlayer(1)->GetPlayerId(), 1);
}
}  // namespace

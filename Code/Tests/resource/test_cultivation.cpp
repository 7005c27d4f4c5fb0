// The cultivation of parcels on a small kingdom map: the tile groups cut from
// a parcel's land, their growth, the losses of a kind change, foraging, the
// changed tiles handed to the renderer, the tuning commands and the chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "CultivationLand.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/RandomGenerator.h"
#include "houses/cParcelRegion.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{

constexpr int32_t kParcel = 5;

using cultivation_land::FieldMap;

// Shared setup for the cultivation tests. A test first lays out a parcel with Land, then drives
// m_System either directly with ApplyParcelKind or through the queue with SetParcelKind and
// InitParcels, and compares the record it gets with the tiles the map shows.
class CultivationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Globals.Take(m_System, m_Parcels);
        // Group placement draws from the global generator, so a fixed state gives a test the same
        // layout on each run.
        g_randomGenerator.SetState(777);
    }
    void TearDown() override { m_Globals.Restore(); }
    // A size x size map whose w x h rectangle at (x0, y0) is the parcel, all
    // of cultivable grass; the seed tile in its corner when seeded.
    cServerResourceParcel& Land(int32_t size, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t kind,
                                bool seeded = false)
    {
        auto map = std::make_unique<FieldMap>();
        EXPECT_TRUE(map->CreateTileMap(size, size));
        EXPECT_TRUE(map->CreateTileIdGrid(size, size, false));
        cultivation_land::MarkParcelLand(*map, kParcel, x0, y0, w, h, seeded);
        // The raw pointer must be taken before the move below, which leaves the local unique_ptr
        // empty. Calling Land again installs a new map and moves m_pMap on to it.
        m_pMap = map.get();
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        static constexpr float kOrigin[3] = {0, 0, 0};
        return *m_Parcels.CreateParcel(kind, kParcel, kOrigin);
    }
    cParcelCultivation* Record() { return m_System.GetParcelCultivation(kParcel); }
    // A 14 x 14 farm pre-grown in single fields: 180 of them round its village core.
    void GrownFarm()
    {
        // The footprint has to be chosen before InitParcels cuts the groups. Single fields make
        // the total exact: 14 x 14 = 196 tiles less the 4 x 4 core of 16 leaves 180.
        OnlyFootprint(0);
        Land(48, 2, 2, 14, 14, cServerResourceParcel::KIND_FARM, true);
        // SetParcelKind only queues the change, here with a pre-growth of 100; InitParcels then
        // works off the queue and creates the record.
        m_System.SetParcelKind(kParcel, 0, cServerResourceParcel::KIND_FARM, 100);
        m_System.InitParcels();
    }
    // Every footprint chance given to one type.
    static void OnlyFootprint(int32_t type)
    {
        // The table holds a lowest and a highest draw for each of the five types. The chosen type
        // gets 1 to 100 and the others 100 to 1, so a draw of 40 lies in the first range and can
        // never lie in a reversed one.
        for (int32_t f = 0; f < 5; ++f)
        {
            // The other types get an empty range inside the same bounds.
            g_CultivationTuning.m_FootprintChance[f][0] = f == type ? 1 : 100;
            g_CultivationTuning.m_FootprintChance[f][1] = f == type ? 100 : 1;
        }
        // The bounds are derived from the table, so they have to be recomputed after the entries
        // change.
        g_CultivationTuning.RecomputeChanceBounds();
    }
    // Cultivated tiles the map shows for the parcel (crop stage 2).
    int32_t RipeTiles() const
    {
        // Counts from the map rather than from the record, so a test can check that the two agree.
        // The whole map is scanned, not just the parcel's rectangle, so a ripe tile outside the
        // parcel would raise the count as well.
        int32_t n = 0;
        for (int32_t y = 0; y < m_pMap->GetHeightInTiles(); ++y)
            for (int32_t x = 0; x < m_pMap->GetWidthInTiles(); ++x)
                n += GetTileCropStage(*m_pMap, x, y) == 2;
        return n;
    }

    cCultivationSystem m_System;
    cServerParcelTable m_Parcels;
    // Not owned: the map list holds the map. Null until Land has run, so RipeTiles needs a Land
    // call before it.
    cKingdomMap* m_pMap = nullptr;
    cultivation_land::CultivationGlobals m_Globals;
};

// Runs small and large parcels with one preferred footprint each. A 20 x 20 parcel has 384 open
// tiles and runs out of land, while a 40 x 40 one has 1584 and reaches the placement limits first.
TEST_F(CultivationTest, GroupsCoverOnlyTheParcelsOpenLandWithoutOverlapAndStopPastAThousandTiles)
{
    struct Case
    {
        const char* what;
        int32_t side, footprint;
    };
    const Case cases[] = {{"3x3 fields on 20 x 20", 20, 4}, {"2x2 fields on 20 x 20", 20, 2},
                          {"single tiles on a large parcel", 40, 0}, {"3x3 fields on a large parcel", 40, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases reuse the same parcel ID, so the record and the parcel of the previous round
        // must both go before Land creates them anew.
        m_System.Clear();
        m_Parcels.DeleteAll();
        OnlyFootprint(c.footprint);
        Land(64, 3, 4, c.side, c.side, cServerResourceParcel::KIND_FARM, true);
        m_System.ApplyParcelKind(kParcel, 0, cServerResourceParcel::KIND_FARM, 0, false);
        ASSERT_NE(Record(), nullptr);
        std::set<std::pair<int32_t, int32_t>> cells;
        int32_t largest = 0;
        for (const cCultivationTileGroup& g : Record()->m_Groups)
        {
            largest = std::max(largest, g.GetType());
            // Smaller footprints than the chosen one are allowed, larger ones are not; the check
            // on the largest type after the loop makes sure the chosen one was really used.
            EXPECT_LE(g.GetType(), c.footprint);
            for (int32_t i = 0; i < g.GetCellCount(); ++i)
            {
                int32_t x, y;
                g.GetCell(i, x, y);
                EXPECT_EQ(m_pMap->GetParcelAtTile(x, y), kParcel) << x << "," << y;
                // The parcel's corner is at (3, 4) and the core is 4 x 4, so the core covers x 3
                // to 6 and y 4 to 7.
                EXPECT_FALSE(x < 3 + 4 && y < 4 + 4) << "a cell in the village core " << x << "," << y;
                // The insert reports false for a cell already in the set, which catches a cell
                // shared by two groups as well as one listed twice in the same group.
                EXPECT_TRUE(cells.insert({x, y}).second) << "two groups share " << x << "," << y;
            }
        }
        EXPECT_EQ(largest, c.footprint) << "the chosen footprint is placed wherever it fits";
        EXPECT_EQ(Record()->m_iTotalTiles, int32_t(cells.size()));
        // A group may still be placed when the total stands at 1000, and the largest one adds 3 x
        // 3 = 9 tiles, hence 1009 at most.
        EXPECT_LE(Record()->m_iTotalTiles, 1009);
        if (c.side == 40 && c.footprint == 4)
        {
            EXPECT_GT(Record()->m_iTotalTiles, 1000) << "the placement stops just past 1000 tiles";
        }
        // Single tiles can't overshoot, and 1584 open tiles leave land to spare, so the total is
        // exactly one tile for each draw.
        if (c.side == 40 && c.footprint == 0)
        {
            EXPECT_EQ(Record()->m_iTotalTiles, 1000) << "1000 draws of single tiles";
        }
    }
}

TEST_F(CultivationTest, CandidateListsAreSizedFromTheMapForALargeRectangle)
{
    // The rectangle holds 40 x 40 = 1600 tiles, fewer than the 2048 entries expected of each of
    // the four lists.
    Land(256, 10, 10, 40, 40, cServerResourceParcel::KIND_FARM);
    m_System.ApplyParcelKind(kParcel, 0, cServerResourceParcel::KIND_FARM, 0, false);
    for (int32_t list = 0; list < 4; ++list)
        EXPECT_EQ(m_System.GetCandidateCapacity(list), 2048) << list;
}

TEST_F(CultivationTest, PreGrowthOfAHundredGrowsEveryGroupAndPlainParcelsNeverGrow)
{
    Land(48, 2, 2, 30, 30, cServerResourceParcel::KIND_FARM, true);
    m_System.SetParcelKind(kParcel, 0, cServerResourceParcel::KIND_FARM, 100);
    m_System.InitParcels();
    ASSERT_NE(Record(), nullptr);
    // The index has moved past the last group, which means that none is left to grow.
    EXPECT_EQ(Record()->m_iGroupIndex, int32_t(Record()->m_Groups.size()));
    EXPECT_EQ(Record()->m_iCultivatedTiles, Record()->m_iTotalTiles);
    EXPECT_EQ(RipeTiles(), Record()->m_iTotalTiles);
    // The parcel's own count is the record's total with its lowest bit cleared, that is, rounded
    // down to an even number: 883 would be reported as 882.
    EXPECT_EQ(m_Parcels.GetParcel(kParcel)->GetCultivatedCount(), Record()->m_iTotalTiles & ~1);

    for (const int32_t kind : {cServerResourceParcel::KIND_NORMAL, cServerResourceParcel::KIND_ESTATE})
    {
        m_System.Clear();
        m_Parcels.DeleteAll();
        Land(48, 2, 2, 30, 30, kind, true);
        // The change is applied as a farm so that the record gets groups to grow. Overwriting the
        // kind in the record afterwards shows that Update goes by that field and leaves such a
        // parcel alone even though fields are waiting.
        m_System.ApplyParcelKind(kParcel, 0, cServerResourceParcel::KIND_FARM, 0, false);
        ASSERT_NE(Record(), nullptr);
        Record()->m_Entry.m_iKind = kind;
        for (int32_t tick = 0; tick < 500; ++tick)
            m_System.Update(true);
        EXPECT_EQ(Record()->m_iCultivatedTiles, 0) << "kind " << kind;
        EXPECT_EQ(RipeTiles(), 0);
    }
}

// Each case starts from 180 ripe single fields. Farm to castle loses a quarter (45, leaving 135),
// fief to castle a tenth (18, leaving 162) and church to castle half (90, leaving 90).
TEST_F(CultivationTest, AKindChangeLosesItsTableShareOfTheCultivatedTiles)
{
    OnlyFootprint(0);
    const struct
    {
        int32_t from, to, left;
    } cases[] = {
        {cServerResourceParcel::KIND_FARM, cServerResourceParcel::KIND_CASTLE, 135},
        {cServerResourceParcel::KIND_FIEF, cServerResourceParcel::KIND_CASTLE, 162},
        {cServerResourceParcel::KIND_CHURCH, cServerResourceParcel::KIND_CASTLE, 90},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.from);
        m_System.Clear();
        m_Parcels.DeleteAll();
        // 14 x 14 tiles less the 4 x 4 village core: 180 single fields.
        Land(48, 2, 2, 14, 14, c.from, true);
        m_System.SetParcelKind(kParcel, 0, c.from, 100);
        m_System.InitParcels();
        ASSERT_NE(Record(), nullptr);
        ASSERT_EQ(Record()->m_iCultivatedTiles, 180);
        m_Parcels.GetParcel(kParcel)->m_iOwner = 0;
        m_System.ApplyParcelKind(kParcel, c.from, c.to, 0, false);
        // One update runs before the loop first looks at the flag, so a reduction that starts in
        // that tick is not mistaken for one already finished.
        m_System.Update(true);
        // The losses are spread over many ticks. The cap of 1000 turns a reduction that never ends
        // into a failed check below instead of an endless loop.
        for (int32_t tick = 0; tick < 1000 && (Record()->m_uFlags & cParcelCultivation::FLAG_KIND_REDUCTION); ++tick)
            m_System.Update(true);
        EXPECT_FALSE(Record()->m_uFlags & cParcelCultivation::FLAG_KIND_REDUCTION);
        EXPECT_EQ(Record()->m_iCultivatedTiles, c.left);
        EXPECT_EQ(RipeTiles(), c.left);
    }
}

TEST_F(CultivationTest, ForagingTakesAtMostWhatIsCultivatedAndChangedTilesGoOutTwentyOneAFrame)
{
    GrownFarm();
    ASSERT_NE(Record(), nullptr);
    // The map still shows 180 ripe tiles, so the result of 30 further down can only come from the
    // record's count and not from what stands on the land.
    Record()->m_iCultivatedTiles = 30;  // the count the record believes in
    EXPECT_EQ(m_System.Forage(kParcel, 6, 6, -1), 0);
    EXPECT_EQ(m_System.Forage(kParcel + 1, 6, 6, 5), 0) << "no record";
    // From (6, 6) a radius of 50 reaches the whole 14 x 14 parcel, so distance does not limit the
    // amount taken.
    g_CultivationTuning.m_iForagingRadius = 50;
    EXPECT_EQ(m_System.Forage(kParcel, 6, 6, 80), 30);
    EXPECT_EQ(Record()->m_iCultivatedTiles, 0);
    EXPECT_EQ(Record()->m_iTilesLost, 30);

    // Passing true empties the list of the tiles that growth and foraging have put there;
    // otherwise the counts below would not start from 50.
    m_System.DrawDebugTiles(true);
    // Fifty different tiles, x from 0 to 9 and y from 0 to 4.
    for (int32_t i = 0; i < 50; ++i)
        m_System.RecordChangedTile(i % 10, i / 10);
    // Each call with false takes up to 21 tiles off the list: 50 - 21 = 29, 29 - 21 = 8, and the
    // last call takes the remaining 8.
    for (const size_t left : {29u, 8u, 0u})
    {
        m_System.DrawDebugTiles(false);
        EXPECT_EQ(m_System.GetChangedTileCount(), left);
    }
}

// A saboteur halves the count and turns ripe fields to rubble; fields he
// cannot find (the count believed above what is ripe) are counted back.
TEST_F(CultivationTest, SabotageHalvesTheFieldsAndRuinsOnlyRipeOnes)
{
    GrownFarm();
    ASSERT_NE(Record(), nullptr);
    ASSERT_EQ(RipeTiles(), 180);
    Record()->Sabotage();
    EXPECT_EQ(Record()->m_iCultivatedTiles, 90);
    EXPECT_EQ(RipeTiles(), 90);
    EXPECT_EQ(Record()->m_iTilesLost, 90);
    EXPECT_EQ(m_Parcels.GetParcel(kParcel)->GetCultivatedCount(), 90);

    // Half of 201 in whole numbers is 100. Of the 101 to ruin only 90 can be found, so 11 go back
    // to the count, giving 111, and the tiles lost rise by the 90 really ruined, from 90 to 180.
    Record()->m_iCultivatedTiles = 201;  // 100 kept, 101 to ruin of the 90 ripe
    Record()->Sabotage();
    EXPECT_EQ(RipeTiles(), 0);
    EXPECT_EQ(Record()->m_iTilesLost, 180);
    EXPECT_EQ(Record()->m_iCultivatedTiles, 100 + 11) << "the shortfall is added back";
}

// A parcel without a building of its own answers the one its cultivation
// record placed at its site; without a record, none.
TEST_F(CultivationTest, AParcelsMainBuildingIsTheOneItsRecordPlaced)
{
    GrownFarm();
    ASSERT_NE(Record(), nullptr);
    cServerResourceParcel& farm = *m_Parcels.GetParcel(kParcel);
    ASSERT_EQ(farm.GetOwnBuilding(), nullptr);
    // The record merely points at this local object, so the pointer must be taken out again before
    // the test ends. Resetting it also covers a record that has no building.
    cServerResourceBuilding building(std::make_unique<cServerResourceBuildingData>(5, 0, 12.0f, 18.0f, 1.0f));
    Record()->m_pMainBuilding = &building;
    EXPECT_EQ(farm.GetMainBuilding(), &building);
    Record()->m_pMainBuilding = nullptr;
    EXPECT_EQ(farm.GetMainBuilding(), nullptr);
    m_System.Clear();
    EXPECT_EQ(farm.GetMainBuilding(), nullptr) << "no record";
}

TEST_F(CultivationTest, TheChunkKeepsTheRecordsAndOnlyTheFirstFiveTypeCounts)
{
    Land(48, 2, 2, 12, 12, cServerResourceParcel::KIND_FARM, true);
    m_System.SetParcelKind(kParcel, 0, cServerResourceParcel::KIND_FARM, 50);
    m_System.InitParcels();
    // Queued after InitParcels has run, so it is still waiting when the chunk is saved. The chunk
    // thus holds a pending change next to a finished record.
    m_System.SetParcelKind(7, 0, cServerResourceParcel::KIND_TOWN, 3);
    ASSERT_NE(Record(), nullptr);
    // Type 2 lies within the saved types 0 to 4 and type 60 beyond them, so after loading the
    // first count must be back and the second must read 0.
    Record()->m_BuildingsPerType[2] = 4;
    Record()->m_BuildingsPerType[60] = 1;
    std::vector<uint8_t> bytes;
    {
        cByteWriter out(bytes);
        m_System.Save(out);
    }
    cCultivationSystem loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    ASSERT_EQ(loaded.GetRecords().size(), 1u);
    const cParcelCultivation& r = *loaded.GetRecords().front();
    EXPECT_EQ(r.m_Groups.size(), Record()->m_Groups.size());
    EXPECT_EQ(r.m_iCultivatedTiles, Record()->m_iCultivatedTiles);
    EXPECT_EQ(r.m_iTotalTiles, Record()->m_iTotalTiles);
    EXPECT_EQ(r.m_BuildingsPerType[2], 4);
    EXPECT_EQ(r.m_BuildingsPerType[60], 0) << "counts past type 4 are not saved";
    ASSERT_EQ(loaded.GetQueue().size(), 1u);
    EXPECT_EQ(loaded.GetQueue().front().m_iKind, cServerResourceParcel::KIND_TOWN);
    EXPECT_EQ(loaded.m_uNextGroupID, m_System.m_uNextGroupID);

    // Cut short anywhere, the chunk is refused and leaves nothing half loaded.
    for (size_t cut : {size_t(3), bytes.size() / 2, bytes.size() - 1})
    {
        // A new system for each cut keeps one failed load from influencing the next.
        cCultivationSystem partial;
        cByteReader shortIn(bytes.data(), cut);
        EXPECT_FALSE(partial.Load(shortIn)) << cut;
    }
}

// The fuzz target's seed: a version-2 chunk written by hand, one queued change
// and one record of two groups with one field building.
TEST_F(CultivationTest, AHandWrittenChunkLoadsWithItsQueueRecordsAndBuildingRecords)
{
    std::ifstream file(std::string(GAME_FIXTURES_DIR) + "/../fuzz/corpus/fuzz_cultivation_chunk/seed_two_groups",
                       std::ios::binary);
    // The extra parentheses round the first iterator keep the line from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that can't be opened gives an empty vector, so a wrong path is reported here and not
    // as a failed load.
    ASSERT_FALSE(bytes.empty());
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(m_System.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    ASSERT_EQ(m_System.GetQueue().size(), 1u);
    ASSERT_EQ(m_System.GetRecords().size(), 1u);
    const cParcelCultivation& r = *m_System.GetRecords().front();
    ASSERT_EQ(r.m_Groups.size(), 2u);
    EXPECT_EQ(r.m_Groups[0].GetType(), 2);
    EXPECT_EQ(r.m_Groups[0].GetVariant(), 1);
    EXPECT_EQ(r.m_Groups[0].GetPage(), 1);
    EXPECT_EQ(r.m_Buildings.size(), 1u);
    EXPECT_EQ(r.m_BuildingsPerType[2], 1);
    EXPECT_EQ(m_System.m_uNextGroupID, 10u);
}

// First come accepted commands with the entries they write, then a snapshot of the tuning, then
// refused commands that must report an error and leave the snapshot's tables unchanged.
TEST_F(CultivationTest, TableCommandsRefuseIndexesOutsideTheirRangesAndStoreNothingAfterAnError)
{
    GSInterpreter* p = gGame.GetInterpreter() ? gGame.GetInterpreter() : gGame.CreateInterpreter();
    ASSERT_NE(p, nullptr);
    // The number of errors the text reported.
    int32_t reported = 0;
    p->m_ErrorOutputHook = [&reported](const char16_t*) {
        ++reported;
        return 1;
    };
    // Operands left on the stack by an earlier command would be taken by the next one, so the
    // stack is emptied first. The error code is reset after the run so that a refusal does not
    // carry over into the next text.
    const auto run = [&](const char16_t* text) {
        while (p->OperandCount() > 0)
            p->PopObject();
        reported = 0;
        p->ExecuteString(text);
        p->SetErrorCode(0);
        return reported;
    };
    cCultivationTuning& t = g_CultivationTuning;
    EXPECT_EQ(run(u"-1 2 7 9 CultivationSetMinMaxBuildingGroup"), 0);
    EXPECT_EQ(t.m_GroupMinMax[4][2][0], 7) << "land usage -1 writes the NoVassal row";
    EXPECT_EQ(t.m_GroupMinMax[4][2][1], 9);
    EXPECT_EQ(run(u"3 4 6 8 CultivationSetTotalMinMaxBuildings"), 0);
    EXPECT_EQ(t.m_TotalMinMax[3][4][1], 8);
    // The sixteen values fill the 4 x 4 table in script order, the first at [0][0] and the last at
    // [3][3].
    EXPECT_EQ(run(u"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 CultivationSetCultivateTilesLost"), 0);
    EXPECT_EQ(t.m_TilesLost[0][0], 1);
    EXPECT_EQ(t.m_TilesLost[3][3], 16);
    EXPECT_EQ(run(u"2 7.5 CultivationSetStageBaseTime"), 0);
    EXPECT_FLOAT_EQ(t.m_StageSeconds[2], 7.5f);
    EXPECT_EQ(run(u"eBuilding_Silo 1234 true BuildingSetSpriteTypeID"), 0);
    EXPECT_EQ(t.m_BuildingSprite[60], 1234);

    const cCultivationTuning before = t;
    // Compares the raw bytes of nine tables. They are arrays inside the struct, so sizeof gives
    // the size of the whole table and not that of a pointer.
    const auto same = [&before](const cCultivationTuning& now) {
        return std::memcmp(before.m_GroupMinMax, now.m_GroupMinMax, sizeof now.m_GroupMinMax) == 0 &&
               std::memcmp(before.m_TotalMinMax, now.m_TotalMinMax, sizeof now.m_TotalMinMax) == 0 &&
               std::memcmp(before.m_StageSeconds, now.m_StageSeconds, sizeof now.m_StageSeconds) == 0 &&
               std::memcmp(before.m_RazeSeconds, now.m_RazeSeconds, sizeof now.m_RazeSeconds) == 0 &&
               std::memcmp(before.m_CultivableTerrain, now.m_CultivableTerrain, sizeof now.m_CultivableTerrain) == 0 &&
               std::memcmp(before.m_GroupChance, now.m_GroupChance, sizeof now.m_GroupChance) == 0 &&
               std::memcmp(before.m_BuildingSprite, now.m_BuildingSprite, sizeof now.m_BuildingSprite) == 0 &&
               std::memcmp(before.m_BaseGrowthRate, now.m_BaseGrowthRate, sizeof now.m_BaseGrowthRate) == 0 &&
               std::memcmp(before.m_TilesLost, now.m_TilesLost, sizeof now.m_TilesLost) == 0;
    };
    // Most entries use an index just outside its range. Row 4 is reachable as -1 but not as 4; the
    // last two instead give text where a number belongs and two values where sixteen are needed.
    const char16_t* refused[] = {
        u"4 2 7 9 CultivationSetMinMaxBuildingGroup", u"-2 0 1 1 CultivationSetTotalMinMaxBuildings",
        u"0 5 1 1 CultivationSetMinMaxBuildingGroup", u"5 1.0 CultivationSetStageBaseTime",
        u"6 1.0 SetRazeParcelReductionBaseTime",     u"8 CultivationSetTerrainType",
        u"3 1 50 CultivationSetTileGroupSelectingChance", u"84 5 true BuildingSetSpriteTypeID",
        u"-1 3 CultivationSetParcelBaseGrowthRate",  u"2 \"x\" CultivationSetStageBaseTime",
        u"1 2 CultivationSetCultivateTilesLost"};
    for (const char16_t* text : refused)
    {
        EXPECT_NE(run(text), 0);
        EXPECT_TRUE(same(t)) << "a refused command stored something";
    }
    // The hook refers to a local counter while the interpreter belongs to gGame and outlives the
    // test, so it has to be removed before the counter goes out of scope.
    p->m_ErrorOutputHook = nullptr;
}

}  // namespace

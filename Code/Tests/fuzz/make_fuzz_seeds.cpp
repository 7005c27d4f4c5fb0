// Writes the seeds of the fuzz targets whose inputs the game's own writers make:
// the chunk files (a map file, a saved game, a combat map file), the kingdom map's
// records, the deep water and river records, the graphics settings, the player
// files, the map object placements, the text tables, the vassal system's chunk and the house,
// region, kingdom and relation chunk bodies. Each is written by the
// same code the game saves with, small (maps of a few tiles), so the fuzzers
// start from well-formed files. Code/Tests/fuzz/make_seeds.py writes the others.
//
//   build/fuzz/fuzz/make_fuzz_seeds Code/Tests/fuzz/corpus
#include "ChunkFileFuzz.h"
#include "HouseChunkFuzz.h"
#include "ServerChunkFuzz.h"

#include "core/ByteStream.h"
#include "core/TextLibrary.h"
#include "dialog/DlgTokens.h"
#include "houses/cAgreementSystem.h"
#include "houses/cVassalSystem.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "maps/cKingdomMap.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerShipList.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cIEScript.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScriptImplementation.h"
#include "shell/BaseConfig.h"
#include "shell/GameInfo.h"
#include "shell/NobleProfiles.h"
#include "terrain/ter_DeepWaterRecord.h"
#include "terrain/ter_River.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::filesystem::path g_SeedRoot;
int g_iSeedFailures = 0;

void PutSeed(const char* pTarget, const char* pName, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path folder = g_SeedRoot / pTarget;
    std::filesystem::create_directories(folder);
    FILE* pFile = std::fopen((folder / pName).c_str(), "wb");
    if (!pFile || std::fwrite(bytes.data(), 1, bytes.size(), pFile) != bytes.size())
    {
        std::fprintf(stderr, "make_fuzz_seeds: cannot write %s/%s\n", pTarget, pName);
        ++g_iSeedFailures;
    }
    if (pFile)
        std::fclose(pFile);
    if (bytes.size() > 4096)
        std::fprintf(stderr, "make_fuzz_seeds: %s/%s is %zu bytes\n", pTarget, pName, bytes.size());
}

std::vector<uint8_t> WithPrefix(uint8_t prefix, std::vector<uint8_t> bytes)
{
    bytes.insert(bytes.begin(), prefix);
    return bytes;
}

// The three chunk files, of maps without tiles and of maps of side x side tiles.
void ChunkFileSeeds()
{
    for (int32_t side : {0, 4})
    {
        chunkfuzz::sOwners owners;
        if (side > 0)
        {
            owners.maps.GetMap(KINGDOM)->CreateTileMap(side, side);
            owners.maps.GetMap(COMBAT)->CreateTileMap(side, side);
            owners.objects.records.push_back({0x1234u, "", {2.0f, 3.0f, 0.0f}, 0x4000, {1.0f, 1.0f, 1.0f}});
            // The battle screen's chunk with a scrolled strip, an order and a group.
            owners.battleInterface.m_iCompanyCount = 12;
            owners.battleInterface.m_iScrollOffset = 2;
            owners.battleInterface.m_iSortOrder = 3;
            owners.battleInterface.m_iLastGroup = 4;
        }
        const std::string suffix = side > 0 ? "_4x4" : "_empty";
        PutSeed("fuzz_mapfile", ("map" + suffix + ".qxm").c_str(), chunkfuzz::Save<cSerializeMap>(owners));
        PutSeed("fuzz_savegame", ("game" + suffix + ".sav").c_str(), chunkfuzz::Save<cSerializeGame>(owners));
        PutSeed("fuzz_combatmapfile", ("combat" + suffix + ".qxb").c_str(),
                chunkfuzz::Save<cSerializeCombatMap>(owners));
    }
}

// The bodies of "GameServer" and "ResourceObjects", each behind its version byte.
void ServerChunkSeeds()
{
    serverfuzz::sWorld world;
    if (!world.Init())
    {
        ++g_iSeedFailures;
        return;
    }
    for (const serverfuzz::sSeed& seed : serverfuzz::ServerChunkSeeds(world))
        PutSeed(seed.target, seed.name, seed.bytes);
}

void ParcelTableSeeds()
{
    // A table of every kind in scattered slots, written by the table itself,
    // behind the byte that picks the newest parcel save version.
    cServerParcelTable table;
    const float at[3] = {1.0f, 2.0f, 0.0f};
    for (const auto& [kind, id] : {std::pair{0, 3}, {1, 7}, {2, 9}, {3, 10}, {4, 12}, {5, 40}, {6, 41}, {7, 42},
                                   {8, 43}, {9, 499}})
        table.CreateParcel(kind, id, at);
    cByteWriter out;
    table.Save(out);
    PutSeed("fuzz_gameparcellist_chunk", "parcels_10_kinds_v7.bin", WithPrefix(7, out.Take()));
}

// An army record with two orders and two knights, and a knight list of three,
// each behind the byte that picks the newest version.
void ArmyAndKnightSeeds()
{
    cServerResourceArmyData army;
    army.AppendOrderOfKind(1);
    army.AppendOrderOfKind(2);
    army.m_LoadedKnightIDs = {4, 9};
    cByteWriter armyOut;
    army.Save(armyOut);
    PutSeed("fuzz_army_record", "two_orders_v7.bin", WithPrefix(1, armyOut.Take()));

    cKnightList knights;
    for (int32_t vassal : {-1, 3, 5})
        knights.CreateKnight(0, vassal);
    cByteWriter knightsOut;
    if (!knights.Save(knightsOut))
        ++g_iSeedFailures;
    PutSeed("fuzz_knightlist_chunk", "three_knights_v7.bin", WithPrefix(1, knightsOut.Take()));
}

void RecordSeeds()
{
    // The kingdom map's record (an even first byte) and its borders (odd).
    cKingdomMap map;
    map.CreateTileMap(4, 4);
    cByteWriter kingdom;
    map.Save(kingdom);
    PutSeed("fuzz_kingdom_records", "kingdom_4x4.bin", WithPrefix(0, kingdom.Take()));
    cByteWriter borders;
    map.GetBorderSystem().Save(borders, true);
    PutSeed("fuzz_kingdom_records", "borders.bin", WithPrefix(1, borders.Take()));

    // A river of three segments, and the deep water record of one and of 2 x 2 patches.
    cRiver river;
    river.AppendSegment({10.0f, 10.0f}, {1.0f, 0.0f});
    river.AppendSegment({30.0f, 20.0f}, {1.0f, 1.0f});
    river.AppendSegment({50.0f, 15.0f}, {1.0f, -0.5f});
    cByteWriter riverBytes;
    river.Save(riverBytes);
    PutSeed("fuzz_deepwater", "river_3.bin", riverBytes.Take());
    for (int32_t n : {1, 2})
    {
        cDeepWaterRecord record;
        cByteWriter out;
        record.Save(out, n);
        PutSeed("fuzz_deepwater", n == 1 ? "deepwater_1.bin" : "deepwater_2x2.bin", out.Take());
    }

    // The graphics settings and a "GameTime" chunk body.
    PutSeed("fuzz_settings", "gfxconfig.dat", BaseConfig().ToBytes());
    cGameClock clock;
    std::vector<uint8_t> time;
    clock.Save(time);
    PutSeed("fuzz_settings", "gametime.bin", time);

    // The player options and a noble profile.
    GameInfo info;
    uint8_t field[160] = {};
    std::string options;
    info.Serialize(options, field);
    PutSeed("fuzz_player_files", "gameinfo.dat", std::vector<uint8_t>(options.begin(), options.end()));
    cNobleInfo noble;
    noble.m_Name = u"Ælfgar";
    noble.m_iColor = 3;
    noble.m_iPattern = 12;
    PutSeed("fuzz_player_files", "noble.nif", noble.Serialize());

    // Saved placements of a combat map (an even first byte: the chunk body at the
    // newest file version).
    cCombatMapObjectList list;
    list.records.push_back({0x1234u, "", {2.0f, 3.0f, 0.0f}, 0x4000, {1.0f, 1.0f, 1.0f}});
    list.records.push_back({0x5678u, "", {5.5f, 1.5f, 0.5f}, 0, {2.0f, 2.0f, 1.0f}});
    cByteWriter placements;
    list.Write(placements);
    PutSeed("fuzz_mapobjects", "placements.bin",
            WithPrefix(uint8_t(((kSaveVersion - 13) % (kSaveVersion - 12)) << 1), placements.Take()));

    // The text library and the key table.
    std::vector<cTextLibraryEntry> texts = {{1, u"1"}, {2, u"Tessarand"}, {7, u"Line one\nline two"}};
    std::vector<uint8_t> library;
    std::string error;
    if (WriteTextLibrary(texts, library, error))
        PutSeed("fuzz_text_tables", "qarv3text.dll", library);
    else
        ++g_iSeedFailures;
    PutSeed("fuzz_text_tables", "stringtable.xfr",
            WriteStringTable({{"T_DISTRIBUTION_ID", 1}, {"T_ERROR_RunningIn8Bit", 2}, {"T_MENU_NewGame", 7}}));
}
// The vassal system's chunk (a version byte, then the body): table vassals in
// the available, homeless, captured and dead pools and a vassal made in play.
void VassalSeeds()
{
    cVassalSystem system;
    cVassalSystem* saved = g_pVassalSystem;
    g_pVassalSystem = &system;
    for (int32_t id = 0; id < 4; ++id)
        system.GetDB().RegisterVassal(std::make_unique<cVassal>(u"Table", id % 4, id % 4, -1, nullptr, 30, 10), id);
    cVassal* made = system.InGameCreateVassal(VASSAL_SERF, POWER_LESSER, nullptr, 30, 10);
    system.AddAvailableVassal(system.FindVassal(0));
    system.AddAvailableVassal(made);
    system.AddHomelessVassal(system.FindVassal(1));
    system.AddToDeadList(system.FindVassal(3));
    std::vector<uint8_t> body;
    cByteWriter out(body);
    system.Save(out);
    PutSeed("fuzz_vassal_chunk", "pools.bin", WithPrefix(uint8_t(kVassalDataVersion), body));
    g_pVassalSystem = saved;
}
}  // namespace

// The relation table saved for 4 houses (a war, a crusade and an alliance) and
// for 16 at their reset values.
void RelationSeeds()
{
    cPoliticalRelationships table;
    table.SetRelation(0, 1, 0);
    table.SetCrusade(3, 2);
    table.SetRelation(1, 3, 3);
    for (const int32_t houses : {4, 16})
    {
        cByteWriter out;
        (houses == 4 ? table : cPoliticalRelationships()).Save(out, houses);
        PutSeed("fuzz_relations_chunk", houses == 4 ? "relations_4.bin" : "relations_16.bin", out.Take());
    }
}

// The ratings of 3 houses, one of them changed, and of none.
void RatingSeeds()
{
    cRatingSystem ratings;
    ratings.GetHouseRatings(1)->m_Levels[2] = 6;
    ratings.GetHouseRatings(2)->m_Points[0] = -12.5f;
    for (const int32_t houses : {3, 0})
    {
        cByteWriter out;
        ratings.Save(out, houses);
        PutSeed("fuzz_ratings_chunk", houses == 3 ? "ratings_3.bin" : "ratings_0.bin", out.Take());
    }
}

// The pending agreements: none, and an alliance offer with a trade item.
void AgreementSeeds()
{
    cAgreementSystem system;
    for (const bool filled : {false, true})
    {
        if (filled)
        {
            system.ClientCreateAgreement(3, 4, 0, 1, 0.0f, -1, -1, -1);
            system.ClientCreateAgreement(7, 13, 2, 5, 0.0f, 12, 4, 250);
        }
        cByteWriter out;
        system.Save(out);
        PutSeed("fuzz_agreements_chunk", filled ? "agreements_2.bin" : "agreements_0.bin", out.Take());
    }
}

// The script state of a game without a library, and a registry block and a
// wait list as a library's game holds them.
void ScriptStateSeeds()
{
    {
        cScriptImplementation script;
        cByteWriter out;
        script.Save(out);
        PutSeed("fuzz_iescriptstate_chunk", "no_library.bin", out.Take());
    }
    cEntityRegistry registry;
    cIEScript* pScript = registry.GetWorld()->CreateScript("Script_Intro");
    cByteWriter out;
    registry.Save(out);
    PutSeed("fuzz_iescriptstate_chunk", "world.bin", out.Take());
    cScriptWaitList waits;
    waits.Add(2.5f, pScript);
    cByteWriter timed;
    waits.Save(timed);
    PutSeed("fuzz_iescriptstate_chunk", "waits.bin", timed.Take());
}

// A scenario's goals: a grouped pair and an X-of-Y goal to win, a time limit
// and a named house to lose (the first byte picks the current save version).
void MissionGoalSeeds()
{
    cScenarioGoalList goals;
    const auto add = [&](int32_t type, bool win, int32_t house, int32_t group, const char16_t* text) {
        std::unique_ptr<cMissionGoal> g(CreateMissionGoal(type, win));
        g->m_iHouse = house;
        g->m_iGroup = group;
        g->m_iSubType = 2;
        g->m_iNumber = 3;
        g->SetText(text);
        if (auto* xy = dynamic_cast<cControlXOfYRegionsGoal*>(g.get()))
        {
            xy->m_iRequired = 2;
            xy->m_Regions = {1, 4, 7};
        }
        goals.AddGoal(std::move(g), win);
    };
    add(cMissionGoal::TYPE_REGION, true, 0, 1, u"Aldmoor");
    add(cMissionGoal::TYPE_BUILD_CASTLE, true, 0, 1, u"Aldmoor");
    add(cMissionGoal::TYPE_CONTROL_X_OF_Y_REGIONS, true, 1, -1, nullptr);
    add(cMissionGoal::TYPE_TIME, false, 0, -1, nullptr);
    add(cMissionGoal::TYPE_HOUSE, false, 1, 2, u"Brega");
    add(cMissionGoal::TYPE_IESCRIPT, false, 1, 2, nullptr);
    cByteWriter out;
    out.WriteU8(0);
    goals.Save(out);
    PutSeed("fuzz_missiongoals_chunk", "goals.bin", out.Take());
    cByteWriter empty;
    empty.WriteU8(0);
    cScenarioGoalList().Save(empty);
    PutSeed("fuzz_missiongoals_chunk", "empty.bin", empty.Take());
}

// A ship list of two ships (one bound for a parcel, one turned), written by
// the list itself behind the byte that picks the newest version, and an empty one.
void ShipListSeeds()
{
    cServerShipList ships;
    const float at[3] = {12.0f, 14.0f, 0.5f};
    cServerResourceShip* bound = ships.CreateAndAddShip(40, at);
    bound->GetShipData().m_iParcelID = 3;
    bound->GetShipData().SetDestinationParcel(9);
    ships.CreateAndAddShip(41, at)->GetShipData().m_iHeading = 135;
    cByteWriter out;
    ships.Save(out);
    PutSeed("fuzz_shiplist_chunk", "two_ships_v7.bin", WithPrefix(1, out.Take()));
    cServerShipList none;
    cByteWriter empty;
    none.Save(empty);
    PutSeed("fuzz_shiplist_chunk", "empty.bin", WithPrefix(1, empty.Take()));
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    g_SeedRoot = argv[1];
    fuzzscratch::UseScratchFolder();
    ChunkFileSeeds();
    RecordSeeds();
    ServerChunkSeeds();
    VassalSeeds();
    RelationSeeds();
    RatingSeeds();
    AgreementSeeds();
    ScriptStateSeeds();
    MissionGoalSeeds();
    ParcelTableSeeds();
    ArmyAndKnightSeeds();
    ShipListSeeds();
    for (const housefuzz::sSeed& seed : housefuzz::HouseChunkSeeds())
        PutSeed(seed.target, seed.name, seed.bytes);
    return g_iSeedFailures == 0 ? 0 : 1;
}

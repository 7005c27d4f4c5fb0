// Reading scenario files: the bundled "Vael.txt" and a generated scenario of
// 100 regions, 16 houses and 500 parcels, each read into the game's kingdom
// map as the map editor reads it, beside the tab-delimited table base alone
// splitting the same text into cells (the floor). Prints the best of several
// rounds of each, the rounds of the two alternating, and the ratio to the floor.
//
//   bench_scenario_file [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BestSeconds.h"
#include "core/FileSystem.h"
#include "core/cTabDelimitedFile.h"
#include "editors/cMapEditor.h"
#include "houses/cParcelRegion.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "maps/cMapList.h"
#include "shell/util_Game.h"

namespace
{
// The floor: every cell handed over and looked at, nothing done with it.
class cCellCounter final : public cTabDelimitedFile
{
public:
    // The second sum is not a plain byte count: a cell adds its column number, plus one if it has
    // text. A filled cell in column 3 adds 4, an empty one 3.
    long m_lCells = 0, m_lBytes = 0;

protected:
    bool ReadCell(int32_t column, const char* cell) override
    {
        ++m_lCells;
        m_lBytes += column + (cell[0] != 0);
        return true;
    }
};

// Builds the text row by row, cells parted by tabs and lines ended by CR LF. Regions, kingdoms and
// houses are named by number, and later rows refer to them by those names, so the loops must agree
// on the numbering.
std::string Generated()
{
    std::string t = "RESOURCE_SCENARIO\r\nMAP_NAME\tGenerated.qxm\r\nTRIGGER_EVENT_NAME\t\r\n";
    auto n = [](int v) { return std::to_string(v); };
    for (int r = 0; r < 100; ++r)
    {
        // The modulo keeps parcel numbers within 1 to 499. Region 0 gets 1 to 5, and region 99
        // gets 496 to 499 and then wraps to 1. The cell written here repeats the first of the
        // five.
        t += "REGION\tRegion" + n(r) + "\tLord\tLady\t" + n(1 + (r * 5) % 499);
        for (int p = 0; p < 5; ++p)
            t += "\t" + n(1 + (r * 5 + p) % 499);
        t += "\t-1\t-1\t-1\t-1\t100\t100\t100\t100\t100\tT_Region\t\r\n";
    }
    for (int k = 0; k < 10; ++k)
    {
        // Kingdom k takes the ten regions from k * 10, so kingdom 3 has Region30 to Region39 and
        // no region is in two kingdoms.
        t += "KINGDOM\tKingdom" + n(k) + "\tKing\tQueen\t10";
        for (int r = 0; r < 10; ++r)
            t += "\tRegion" + n(k * 10 + r);
        t += "\t\r\nADDITIONAL_KINGDOM_DATA\tKingdom" + n(k) + "\tT_Kingdom\r\n";
    }
    for (int h = 0; h < 16; ++h)
    {
        t += "HOUSE\tHouse" + n(h) + (h == 0 ? "\tHUMAN" : "\tAI") + "\tRandom.aip\t1500\t3\t3\t3\t0\t\r\n";
        // Steps of 16 deal the regions out among the houses without overlap: houses 0 to 3 get
        // seven, the others six. House 3 has 3, 19, 35, 51, 67, 83 and 99.
        t += "HOUSE_REGION_LIST\tHouse" + n(h);
        for (int r = h; r < 100; r += 16)
            t += "\tRegion" + n(r);
        t += "\t\r\nHOUSE_SPECIAL_ABILITIES\tHouse" + n(h) + "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\r\n";
    }
    for (int h = 0; h < 16; ++h)
    {
        const std::string self = "House" + n(h);
        // The sum o + h is the same from either side, so both houses of a pair state the same
        // relation. House 0 is at peace with 3, 6, 9, 12 and 15 and at war with the other ten.
        std::string war, peace, friends;
        for (int o = 0; o < 16; ++o)
            if (o != h)
            {
                ((o + h) % 3 ? war : peace) += "\tHouse" + n(o);
                // Depends on the other house only: house 7 is valued at 47.50 by everyone else.
                friends += "\tHouse" + n(o) + "\t" + n(40 + o) + ".50";
            }
        t += "HOUSE_POLITICAL_AT_WAR\t" + self + war + "\t\r\nHOUSE_POLITICAL_AT_PEACE\t" + self + peace +
             "\t\r\nHOUSE_POLITICAL_ALLY\t" + self + "\t\r\nHOUSE_FRIEND_VALUES\t" + self + friends +
             "\t\r\nHOUSE_POLITICAL_NEUTRAL\t" + self + war + peace + "\t\r\n";
    }
    // The pool holds the same 64 ids that main puts into the vassal database. House h then lists 1
    // + 4h and 2 + 4h, so house 15 has 61 and 62, still inside the pool.
    t += "SCENARIO_VASSAL_POOL";
    for (int v = 1; v <= 64; ++v)
        t += "\t" + n(v);
    t += "\t\r\n";
    for (int h = 0; h < 16; ++h)
        t += "HOUSE_VASSAL_LIST\tHouse" + n(h) + "\t" + n(1 + h * 4) + "\t" + n(2 + h * 4) + "\t\r\n";
    t += "\r\n";
    // Every ninth parcel from 0 on names a castle file, 56 of the 500.
    for (int p = 0; p < 500; ++p)
        t += "PARCEL_INFO\t" + n(p) + "\t\t50\t50\t50\t50\t50\t50\t0\t" +
             (p % 9 ? "NO_CASTLE_HERE" : "Castle_Starter.cas") + "\t\r\n";
    t += "KNIGHT_STARTS";
    // Each house gives three numbers, the first being the first vassal of its list above: house 15
    // writes 61, 45 and 30.
    for (int h = 0; h < 16; ++h)
        t += "\t" + n(1 + h * 4) + "\t" + n(h * 3) + "\t" + n(h * 2);
    t += "\t\r\nMERC_RETAINER_VALUES\t1\t2\t3\t4\t5\t6\t7\t\r\nMERC_AGENT_VALUES\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t\r\n";
    return t;
}
}  // namespace

int main(int argc, char** argv)
{
    // An argument that is not a number reads as 0 and is raised to one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    cFileSystem::SetInstallFolder(GAME_STAGE_DIR);
    // The user folder exists, as the game makes it at its start: a look-up
    // there must not ask the disk for a missing folder on every read.
    std::filesystem::create_directories("/tmp/bench-scenario-file-user");
    cFileSystem::SetUserFolder("/tmp/bench-scenario-file-user");
    if (!gGame.m_MapList.initialize())
        return 1;
    // Static, because the global pointer set below keeps pointing at it.
    static cVassalSystem s_Vassals;
    for (int32_t id = 1; id <= 64; ++id)
    {
        auto v = std::make_unique<cVassal>();
        v->m_iVassalID = id;
        s_Vassals.GetDB().AddVassal(std::move(v));
    }
    g_pVassalSystem = &s_Vassals;
    static cRatingSystem s_Ratings;
    g_pRatingSystem = &s_Ratings;
    cParcelRegionlist& parcels = *gGame.GetParcelRegionList();
    // Ids and on-map flags are set by hand for the parcels from 1 up; entry 0 is left as it is.
    for (int32_t id = 1; id < kParcelRegionCount; ++id)
    {
        parcels.Get(id)->m_iParcelId = id;
        parcels.Get(id)->m_uFlags |= PARCEL_REGION_ON_MAP;
    }

    // Binary mode keeps the line ends as they are in the file, so the size printed is the file's
    // own.
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/scenarios/Vael.txt", std::ios::binary);
    const std::string vael((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string generated = Generated();
    std::printf("%-24s %10s %12s %12s %8s\n", "scenario", "bytes", "scenario s", "table s", "ratio");
    for (const auto& [name, text] : {std::pair<const char*, const std::string*>{"Vael.txt", &vael},
                                     {"generated (100/16/500)", &generated}})
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text->data());
        // A short text is read more often per round, so that the time measured is not too small
        // for the clock. The times returned cover all these reads, hence the divisions when
        // printing; the ratio needs none.
        const long reads = text->size() < 10000 ? 200 : 20;
        bool ok = true;
        cCellCounter counter;
        // ReadScenario stands left of the && on purpose: with ok first, one failure would skip the
        // later reads and the time would measure nothing.
        const auto [scenario, table] = BestSecondsAlternating(
            rounds, reads, [&] { ok = GetMapEditor().ReadScenario(u"Bench", bytes, text->size()) && ok; },
            [&] { counter.LoadText(bytes, text->size()); });
        // A reading that reports success but leaves no houses also counts as failed.
        if (!ok || gGame.GetPlayerCount() == 0)
        {
            std::fprintf(stderr, "bench_scenario_file: %s did not load\n", name);
            return 1;
        }
        // The house and region counts are what the last reading left in the game.
        std::printf("%-24s %10zu %12.6f %12.6f %7.2fx   (%d houses, %zu regions, per read)\n", name, text->size(),
                    scenario / double(reads), table / double(reads), scenario / table, gGame.GetPlayerCount(),
                    gGame.GetRegionList()->GetDefined().size());
    }
    return 0;
}

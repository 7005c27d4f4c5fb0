// Scenario validation benchmark: a generated scenario of 100 regions of five
// parcels each (500 parcels), 10 kingdoms of ten regions and 16 houses is
// saved once into a folder of its own; then, rounds alternating, one
// validation of it (the checks and the log lines of its problems: it has no
// goals) beside one reading of its scenario file. Both times and their ratio
// are printed.
//
//   bench_scenario_validation [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BestSeconds.h"

#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "editors/cMapEditor.h"
#include "editors/cScenarioEditor.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "houses/cRegion.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
// The kingdoms share the regions evenly, so kRegions must stay a multiple of kKingdoms or the
// remainder belongs to no kingdom.
constexpr int32_t kRegions = 100, kParcelsPerRegion = 5, kKingdoms = 10, kHouses = 16;

// Fills the game's player list and the given map by hand. The houses come first because each
// region looks up its owner by index, which expects the list to be empty at the start.
void BuildWorld(cKingdomMap& map)
{
    for (int32_t h = 0; h < kHouses; ++h)
    {
        cPlayer& house = *gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
        house.SetName(Utf8ToU16("House" + std::to_string(h)).c_str());
        // Cycles through 0 to 7, so two houses share each nationality.
        house.m_iNationality = h % 8;
    }
    cRegionList& regions = map.GetRegionList();
    for (int32_t id = 1; id <= kRegions; ++id)
    {
        cRegion& r = *regions.CreateRegion(id);
        r.SetName(Utf8ToU16("Region" + std::to_string(id)).c_str());
        for (int32_t k = 0; k < kParcelsPerRegion; ++k)
        {
            // Region ids start at 1 but this count starts at 0: region 2 gets parcels 5 to 9 and
            // region 100 gets 495 to 499. Number 0 is skipped, which leaves region 1 with 1 to 4.
            const int32_t p = (id - 1) * kParcelsPerRegion + k;
            if (p < 1)
                continue;
            cParcelRegion& parcel = *map.GetParcelRegions().Get(p);
            parcel.m_iParcelId = p;
            parcel.m_uFlags |= PARCEL_REGION_ON_MAP;
            // The id is stored in eight bits, so more than 255 regions would wrap here.
            parcel.m_uRegionID = uint8_t(id);
            parcel.m_Seed[0] = parcel.m_Seed[1] = 8;
            r.AddParcel(p);
        }
        // The estate is the first parcel in the region's list, or -1 for a region without any.
        r.m_iEstateParcelId = r.m_Parcels.empty() ? -1 : r.m_Parcels.front();
        // Ownership is recorded on both sides, in the region and in the house's home regions, and
        // the two must agree. Region 16 goes to house 0 and region 17 to house 1; houses 1 to 4
        // own seven regions, the others six.
        const int32_t owner = id % kHouses;
        r.m_iOwner = owner;
        gGame.GetPlayer(owner)->AddHomeRegion(id);
    }
    cKingdomList& kingdoms = map.GetKingdomList();
    for (int32_t k = 0; k < kKingdoms; ++k)
    {
        cKingdom& kingdom = *kingdoms.CreateNewKingdom(Utf8ToU16("Kingdom" + std::to_string(k)).c_str());
        // Kingdom 0 takes regions 1 to 10 and kingdom 9 takes 91 to 100.
        for (int32_t i = 1; i <= kRegions / kKingdoms; ++i)
            kingdom.AddRegion(k * (kRegions / kKingdoms) + i);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_scenario_validation";
    // Clears what an earlier run may have left, so that only this run's files are in the folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // User and install folder are the same empty folder, which keeps installed game data and the
    // user's own files out of the measurement.
    cFileSystem::SetUserFolder(folder.string());
    cFileSystem::SetInstallFolder(folder.string());
    if (!gGame.m_MapList.initialize())
        return 1;
    gGame.m_MapList.SetCurrentMap(KINGDOM);
    auto* map = dynamic_cast<cKingdomMap*>(gGame.GetKingdomMap());
    // The cast gives null if the game's map is missing or of another type.
    if (!map)
        return 1;
    GetMapEditor().m_cEditMode = EDIT_KINGDOM_MAP;
    BuildWorld(*map);
    // Saved once, outside the timing; both timed calls below name this scenario.
    if (!SaveScenarioFile(u"BenchScenario"))
        return 1;

    // One call per round, so the times returned are already those of a single validation and a
    // single reading.
    const auto [validate, read] = BestSecondsAlternating(
        rounds, 1,
        [&] {
            ValidateScenarioToLog(u"BenchScenario");
            // Emptied after each validation, so that queued dialog calls cannot pile up from round
            // to round. Its cost is part of the time measured.
            g_DialogCallQueue.Clear();
        },
        [&] { GetMapEditor().LoadScenario(u"BenchScenario"); });
    GetMapEditor().m_cEditMode = 0;
    // Counted after the timed rounds, as a check that the scenario really was read back.
    std::printf("read back: %zu regions, %zu kingdoms, %d houses\n", map->GetRegionList().GetDefined().size(),
                map->GetKingdomList().GetDefined().size(), gGame.m_PlayerList.GetCount());
    std::printf("validation of %d regions, %d houses, %d parcels: %.3f ms\n", kRegions, kHouses,
                kRegions * kParcelsPerRegion, validate * 1e3);
    std::printf("reading its scenario file: %.3f ms\n", read * 1e3);
    std::printf("ratio validation / reading %.2f\n", validate / read);
    std::filesystem::remove_all(folder);
    return 0;
}

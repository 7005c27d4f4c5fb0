// Fortified parcels benchmark: the parcel passes of the resource-level update
// (occupation cleared, liberation checked, every parcel's Tick) over a full
// parcel table of 200 castles, 100 cities, 100 towns and 100 fiefs, held by
// vassals of two houses at every level, with the shipped tuning scripts, the
// staged castle layouts, a knight with his army in the field for every
// castle and fief, and the garrisons of the cities and fiefs raised. Prints
// the time per tick, averaged over the run of ticks (best of the rounds), and
// its share of one server tick (1/15 s).
//
//   bench_fortified_parcels [ticks [rounds]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "battle/cCastleComponentDatabase.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceCityParcel.h"
#include "resource/cServerResourceFiefParcel.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{
using P = cServerResourceParcel;

// Runs one tuning script from the source tree in the given interpreter. A file that can't be
// opened, a failed execution and an error code left after a successful one all count as failure.
bool RunScript(GSInterpreter& interp, const char* name)
{
    std::ifstream file(std::string(GAME_SOURCE_DIR) + "/Data/" + name);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file || !interp.ExecuteString(Utf8ToU16(text).c_str()) || interp.TakeErrorCode() != 0)
    {
        std::fprintf(stderr, "the tuning script %s did not run\n", name);
        return false;
    }
    return true;
}

int32_t KindOfSlot(int32_t id)
{
    // The bounds follow the counts in the printed heading: slots 0 to 199 are castles, 200 to 299
    // cities, 300 to 399 towns and the rest fiefs.
    return id < 200 ? P::KIND_CASTLE : id < 300 ? P::KIND_CITY : id < 400 ? P::KIND_TOWN : P::KIND_FIEF;
}

// The knight of the vassal, his army of the house in the field.
void GiveFieldArmy(P& parcel, int32_t vassal, int32_t house)
{
    // Knight and army must name the same house and point at each other: the army lists the knight,
    // and the knight's data holds the army. The army list has to be set up before this is called.
    cKnight* knight = GetKnightList().CreateKnight(0, vassal);
    cKnightData& d = knight->GetData();
    d.m_iPlayer = house;
    const float at[3] = {0, 0, 0};
    cServerResourceArmy* army = g_pServerArmyList->ServerCreateArmy(at);
    army->GetArmyData().m_iOwnerPlayerId = house;
    army->GetArmyData().AddKnight(knight);
    d.SetArmy(&army->GetArmyData());
    // The fief is used unchecked, so the caller passes castle and fief parcels only.
    parcel.GetFief()->SetKnight(knight);
}
}  // namespace

int main(int argc, char** argv)
{
    // The default of 15000 ticks is 1000 seconds of game time at 15 ticks a second.
    const long ticks = argc > 1 ? std::max(1L, std::atol(argv[1])) : 15000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    constexpr double kSecondsPerTick = 1.0 / 15.0;

    char pattern[] = "/tmp/bench-fortified-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    // Only the user folder is temporary; the install folder is the staged one, and it is not
    // removed at the end.
    cFileSystem::SetUserFolder(pattern);
    // The staged installation: the unit type table and the castle layouts.
    cFileSystem::SetInstallFolder(GAME_STAGE_DIR);

    gGame.m_pUnitTypes = std::make_unique<cUnitTypeDatabase>();
    if (!gGame.m_pUnitTypes->Load(cUnitTypeDatabase::kFileName))
    {
        std::fprintf(stderr, "no unit type table\n");
        return 1;
    }
    ResolveKnightUnitTypes(*gGame.m_pUnitTypes);
    gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
    if (!gGame.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName))
    {
        std::fprintf(stderr, "no castle component table\n");
        return 1;
    }
    cVassalSystem vassals;
    // The global points at an object local to main, so it is valid only until main returns.
    g_pVassalSystem = &vassals;
    cServerGame& server = GetServerGame();
    cServerParcelTable& table = server.GetResourceLevel().m_Parcels;
    GSInterpreter* interp = gGame.CreateInterpreter();
    for (const char* script : {"armies.gs", "knights.gs", "parcels.gs", "castles.gs", "fiefs.gs", "cities.gs"})
        if (!interp || !RunScript(*interp, script))
            return 1;
    cCastleLayoutList::Get().LoadAll();
    // Two players, for the house numbers 0 and 1 that the slots get from id % 2.
    gGame.m_PlayerList.Add();
    gGame.m_PlayerList.Add();

    double best = 1e30;
    int32_t armies = 0;
    size_t garrisons = 0;
    for (int r = 0; r < rounds; ++r)
    {
        // Each round starts from a fresh world, so that what the ticks changed does not carry
        // over. Parcels go first, then armies, then knights, since parcels and armies refer to the
        // knights; the table is allocated again before any parcel is created.
        table.DeleteAll();
        server.GetResourceLevel().m_Armies.Clear();
        GetKnightList().DeleteAll();
        table.Allocate();
        const float origin[3] = {0, 0, 0};
        for (int32_t id = 0; id < cServerParcelTable::kSlots; ++id)
        {
            // Slot 7, for example, is a castle of house 1 with vassal 1007; slot 250 is a city of
            // house 0 with vassal 1250.
            const int32_t kind = KindOfSlot(id), house = id % 2, vassal = 1000 + id;
            const bool knightly = kind == P::KIND_CASTLE || kind == P::KIND_FIEF;
            P& parcel = *table.CreateParcel(kind, id, origin);
            parcel.m_iOwner = house;
            // The vassals are not cleared between rounds, so they are registered in the first one
            // and found again later; only their parcel assignment is written every time.
            if (!vassals.FindVassal(vassal))
            {
                auto v = std::make_unique<cVassal>(u"Sir Bench", knightly ? P::VASSAL_KNIGHT : P::VASSAL_BURGHER, 0,
                                                   -1, nullptr, 30, 10);
                v->m_iPlayerID = house;
                vassals.GetDB().RegisterVassal(std::move(v), vassal);
            }
            vassals.FindVassal(vassal)->m_iAssignedParcel = id;
            parcel.GetParcelData().m_iVassalID = vassal;
            // Consecutive slots take consecutive levels, so each kind is spread over all of them.
            parcel.SetLevel(id % P::kLevels);
            if (knightly)
                GiveFieldArmy(parcel, vassal, house);
            // The casts are unchecked and rely on CreateParcel having been given this same kind.
            // Castles and towns get no garrison from this loop.
            if (kind == P::KIND_CITY)
                static_cast<cServerResourceCityParcel&>(parcel).CreateGarrisonArmy();
            else if (kind == P::KIND_FIEF)
                static_cast<cServerResourceFiefParcel&>(parcel).CreateGarrisonArmy();
        }
        // The clock starts after the world is built, so the set-up is not part of the time per
        // tick.
        const auto t0 = std::chrono::steady_clock::now();
        for (long i = 0; i < ticks; ++i)
        {
            table.ClearOccupationAll();
            table.CheckLiberationAll();
            table.TickAll(kSecondsPerTick);
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        // Counted after the clock is read and overwritten in each round, so the printed counts
        // describe the last round, which need not be the best one.
        armies = server.GetResourceLevel().m_Armies.GetArmyCount();
        garrisons = 0;
        for (const P* p : table.GetParcelList())
            garrisons += p->GetGarrisonArmy() != nullptr;
    }
    // Seconds for the whole run become milliseconds per tick: 1.5 s over 15000 ticks is 0.1 ms, or
    // 0.15 % of a 66.7 ms server tick.
    const double perTick = best / double(ticks) * 1e3;
    std::printf("500 fortified parcels (200 castles, 100 cities, 100 towns, 100 fiefs)\n");
    std::printf("  armies at the end %d, parcels with a garrison army %zu, castle layouts %zu\n", armies, garrisons,
                cCastleLayoutList::Get().GetEntries().size());
    std::printf("  parcel passes      %9.4f ms/tick  (%ld ticks, best of %d)\n", perTick, ticks, rounds);
    std::printf("  share of one server tick (66.7 ms)  %7.4f %%  (goal under 1 %%)\n",
                perTick / (kSecondsPerTick * 1e3) * 100);
    // The parcels go while the vassal system local to main still exists.
    table.DeleteAll();
    std::error_code ec;
    // With the error code passed, a failed removal does not throw and the result stays 0.
    std::filesystem::remove_all(pattern, ec);
    return 0;
}

// Combat benchmark: the server tick of a kingdom of 200 idle armies of four
// houses on a 512 x 512 map, once with 40 combats between pairs of them
// opening and closing all the time (each pair meets again as soon as its
// combat is over: announced, its battle opened and decided, settled and
// removed), once without combats. The rounds of the two alternate; prints the
// time per tick of both and their ratio.
//
//   bench_combats [ticks [rounds]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BestSeconds.h"
#include "ParcelGridMap.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kMapTiles = ParcelGridMap::kMapTiles;
constexpr int32_t kArmies = 200;
constexpr int32_t kCombats = 40;
constexpr int32_t kHouses = 4;

// The armies' combat state cleared, so that the pair can meet again.
void Free(cServerResourceArmyData& d)
{
    d.LeaveCombat();
    d.CancelOrders();
    d.m_uFlags &= ~uint32_t(cServerResourceBattleData::ARMY_CELEBRATING | cServerResourceBattleData::ARMY_PAUSE_OVER |
                            cServerResourceBattleData::ARMY_BATTLE_WINNER | cServerResourceArmyData::FLAG_LOSER);
    d.m_iPostCombatPause = 0;
}
}  // namespace

int main(int argc, char** argv)
{
    const long ticks = argc > 1 ? std::max(1L, std::atol(argv[1])) : 3000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char folder[] = "/tmp/bench-combats-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    cFileSystem::SetUserFolder(folder);
    cFileSystem::SetInstallFolder(folder);

    auto map = std::make_unique<ParcelGridMap>();
    if (!map->CreateTileMap(kMapTiles, kMapTiles))
        return 1;
    gGame.GetMapList().SetMap(KINGDOM, std::move(map));
    gGame.m_uFlags |= GAME_FLAG_NO_AI;
    for (int32_t i = 0; i < kHouses; ++i)
        gGame.m_PlayerList.Add();

    // One troop type for the knights' companies.
    std::string table;
    for (int32_t c = 0; c < cUnitTypeDatabase::kColumns; ++c)
        table += std::string(c == 0 ? "Footmen" : c == 4 ? "HeavyInfantry" : c == 39 ? "1.0" : "") +
                 (c + 1 < cUnitTypeDatabase::kColumns ? "\t" : "\r\n");
    gGame.m_pUnitTypes = std::make_unique<cUnitTypeDatabase>();
    gGame.m_pUnitTypes->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size());
    const cUnitType* footmen = gGame.m_pUnitTypes->FindUnitType("Footmen");
    if (!footmen)
        return 1;

    cServerGame& server = GetServerGame();
    cServerResourceLevel& level = server.GetResourceLevel();
    const float origin[3] = {0, 0, 0};
    for (int32_t id = 0; id < cServerParcelTable::kSlots; ++id)
        level.m_Parcels.CreateParcel(cServerResourceParcel::KIND_NORMAL, id, origin)->m_iOwner = id % kHouses;

    // Armies 2i and 2i + 1 (i below the combat count) stand on one tile, of
    // two houses. A loser that retreats with nowhere to go disbands: a new
    // army of a new knight takes its place, so that the kingdom keeps its armies.
    std::vector<int32_t> armyIDs(kArmies, -1);
    long raised = 0;
    const auto army = [&](int32_t i) -> cServerResourceArmyData* {
        if (cServerResourceArmy* a = level.m_Armies.GetArmy(armyIDs[size_t(i)]))
            return &a->GetArmyData();
        const int32_t pair = i / 2;
        const int32_t x = (pair * 37) % kMapTiles, y = (pair * 91) % kMapTiles;
        cKnight* knight = GetKnightList().CreateKnight(0, -1);
        knight->GetData().m_iPlayer = int8_t(i % kHouses);
        knight->GetData().m_fMorale = 50.0f;
        knight->GetData().DeleteCompanies();
        cKnightCompany* company = knight->GetData().AddCompany();
        company->m_pUnitType = footmen;
        company->m_iUnitTypeID = footmen->m_iID;
        company->m_iFullMen = company->m_iCurrentMen = 20 + i % 7;
        cServerResourceArmy* a = knight->DoCallToArms(x, y, 0, 0);
        if (!a)
            return nullptr;
        a->GetArmyData().m_iTileX = x, a->GetArmyData().m_iTileY = y;
        armyIDs[size_t(i)] = a->GetID();
        ++raised;
        return &a->GetArmyData();
    };
    for (int32_t i = 0; i < kArmies; ++i)
        if (!army(i))
            return 1;
    raised = 0;

    cServerResourceBattleSystem& combats = *level.m_pBattleSystem;
    std::vector<int32_t> combatOf(kCombats, -1);
    long opened = 0;
    const auto reopen = [&] {
        for (int32_t c = 0; c < kCombats; ++c)
        {
            if (combatOf[c] != -1 && combats.GetCombat(combatOf[c]))
                continue;
            cServerResourceArmyData* pa = army(2 * c);
            cServerResourceArmyData* pb = army(2 * c + 1);
            if (!pa || !pb)
                continue;
            cServerResourceArmyData& a = *pa;
            cServerResourceArmyData& b = *pb;
            Free(a);
            Free(b);
            cServerResourceBattleData& combat = combats.CreateAndAddCombat(0, a.m_Position, -1)->GetBattleData();
            a.JoinCombat(combat, true);
            b.JoinCombat(combat, true);
            combatOf[c] = combat.GetID();
            ++opened;
        }
    };
    const auto reset = [&] {
        combats.Clear();
        server.Reset();
        std::fill(combatOf.begin(), combatOf.end(), -1);
        for (int32_t i = 0; i < kArmies; ++i)
            if (cServerResourceArmyData* d = army(i))
                Free(*d);
    };

    const auto [withCombats, without] = BestSecondsAlternating(
        rounds, 1,
        [&] {
            reset();
            for (long t = 0; t < ticks; ++t)
            {
                reopen();
                server.ServerTick();
            }
        },
        [&] {
            reset();
            for (long t = 0; t < ticks; ++t)
                server.ServerTick();
        });
    const double perWith = withCombats / double(ticks) * 1e6, perWithout = without / double(ticks) * 1e6;
    std::printf("server tick, %d armies, %d combats  %9.2f us/tick  (%ld combats opened and closed, %ld armies "
                "raised again, a round)\n",
                kArmies, kCombats, perWith, opened / rounds, raised / rounds);
    std::printf("server tick, %d armies, no combats  %9.2f us/tick\n", kArmies, perWithout);
    std::printf("ratio                                 %9.2f  (goal: within 1.5)\n", perWith / perWithout);
    reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}

// Battle tick benchmark: 1,000 units in 50 companies of 20 standing on a
// 256 x 256 battle grid, two owners facing each other in blocks of 5 x 4
// soldiers (7 feet apart), the companies 10 feet apart. Times
// cServerBattle::Tick (the object ticks with their unit AIs, the companies,
// the movement resolution) beside the tick of the same 50 companies without
// units, in alternating rounds; prints the best round of each per tick and
// its share of the 66.7 ms game tick.
//
//   bench_battle_tick [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BestSeconds.h"
#include "battle/cFormationSlot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "houses/cPlayerList.h"
#include "resource/cServerGame.h"

namespace
{
constexpr int32_t kCompanies = 50;
constexpr int32_t kRanks = 4, kFiles = 5;
constexpr float kSpacing = 7.0f;
constexpr long kTicks = 200;

struct sField
{
    cUnitType type;
    std::unique_ptr<cServerBattle> battle;
    std::unique_ptr<cFormationSlot[]> slots;
    int32_t units = 0;
};

void Build(sField& f, bool withUnits)
{
    f.type.m_Stats.m_fRadius = 1.5f;
    f.type.m_Stats.m_iBasicType = BASIC_HEAVY_INFANTRY;
    f.battle = std::make_unique<cServerBattle>(1, 0, 5, 0, 1);
    f.battle->SetBattleGrid(std::make_unique<cBattleGrid>(256, 256));
    f.slots = std::make_unique<cFormationSlot[]>(size_t(kCompanies * kRanks * kFiles));
    const float width = (kFiles - 1) * kSpacing, depth = (kRanks - 1) * kSpacing;
    for (int32_t i = 0; i < kCompanies; ++i)
    {
        // Two lines of 25 companies, 60 feet apart, one owner each.
        const int32_t side = i % 2, place = i / 2;
        cServerBattleCompany* c = f.battle->AddCompany(side);
        c->m_iUnitCount = kRanks * kFiles;
        const float x0 = 100.0f + float(place) * (width + 10.0f);
        const float y0 = side ? 700.0f + depth + 60.0f : 700.0f;
        c->m_fMinX = x0 - f.type.m_Stats.m_fRadius;
        c->m_fMaxX = x0 + width + f.type.m_Stats.m_fRadius;
        c->m_fMinY = y0 - f.type.m_Stats.m_fRadius;
        c->m_fMaxY = y0 + depth + f.type.m_Stats.m_fRadius;
        cServerBattleUnit** tail = &c->m_pFirstUnit;
        for (int32_t r = 0; r < kRanks && withUnits; ++r)
            for (int32_t k = 0; k < kFiles; ++k)
            {
                auto* u = new cServerBattleUnit;
                u->m_pBattle = f.battle.get();
                u->SetUnitType(&f.type);
                u->SetData(new cServerBattleUnitData);
                u->QueueAI(new cServerBattleUnitAI);
                u->m_pServerCompany = c;
                cServerBattleUnitData* d = u->GetUnitData();
                const cVector2f at(x0 + float(k) * kSpacing, y0 + float(r) * kSpacing);
                d->SetPosition(at);
                d->m_GoalPosition[0] = at.x, d->m_GoalPosition[1] = at.y;
                d->m_Facing = d->m_GoalFacing = cFixed::FromRaw(side ? 0xC000 : 0x4000);
                cFormationSlot& slot = f.slots[size_t(f.units++)];
                slot.m_iIndex = r * kFiles + k;
                slot.m_pUnit = u;
                d->m_pFormationSlot = &slot;
                *tail = u;
                tail = &u->m_pNextInCompany;
                f.battle->AddObjectToMasterList(u);
                f.battle->AddUnit(u);
            }
    }
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    GetPlayerList().Clear();
    GetPlayerList().Add();
    GetPlayerList().Add();
    GetServerGame().m_iTick = 1;
    sField field, empty;
    Build(field, true);
    Build(empty, false);
    cServerBattle& battle = *field.battle;
    // The first tick starts each battle.
    battle.Tick();
    empty.battle->Tick();
    const auto [tickSeconds, emptySeconds] =
        BestSecondsAlternating(rounds, kTicks, [&] { battle.Tick(); }, [&] { empty.battle->Tick(); });
    const double perTick = tickSeconds / double(kTicks), perEmpty = emptySeconds / double(kTicks);
    const double gameTick = 1.0 / double(cServerGame::kTicksPerSecond);
    std::printf("%d units in %d companies standing, best of %d rounds of %ld ticks\n", field.units, kCompanies,
                rounds, kTicks);
    std::printf("cServerBattle::Tick:               %9.1f us  %6.3f %% of the %.1f ms tick\n", perTick * 1e6,
                100.0 * perTick / gameTick, gameTick * 1e3);
    std::printf("the same companies without units:  %9.1f us  %6.3f %%\n", perEmpty * 1e6,
                100.0 * perEmpty / gameTick);
    const bool decided = battle.IsDecided() || empty.battle->IsDecided();
    std::printf("decided: %s\n", decided ? "yes (the benchmark is void)" : "no");
    return 0;
}

// Battle orders benchmark: 10^6 orders given to a company of ten men through
// its order queue (each taken from the battle's pool, queued for its tick,
// carried out by the queue's processing on that tick and returned to the
// pool), beside the same 10^6 calls of the company's order entry points made
// directly, in alternating rounds. The orders cycle through a move, a hold,
// an attack, a charge, a melee mode, a knight position, a formation change
// and an attack on another company. Prints the best round of each per order
// and their ratio.
//
//   bench_battle_orders [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BestSeconds.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleOrder.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "houses/cPlayerList.h"
#include "resource/cServerGame.h"

namespace
{
constexpr long kOrders = 1000000;
constexpr int32_t kKinds = 8;
constexpr int32_t kMen = 10;

cServerBattleCompany* MakeCompany(cServerBattle& battle, const cUnitType& type, int32_t player)
{
    cServerBattleCompany* c = battle.AddCompany(player);
    c->m_pUnitType = &type;
    c->m_iBasicType = type.m_Stats.m_iBasicType;
    c->SetFormation(FORMATION_BOX);
    for (int32_t i = 0; i < kMen; ++i)
    {
        auto* u = new cServerBattleUnit;
        u->SetData(new cServerBattleUnitData);
        u->m_pServerCompany = c;
        battle.AddObjectToMasterList(u);
        battle.AddUnit(u);
        c->AddUnit(u);
    }
    c->m_iStartUnitCount = kMen;
    return c;
}

const float kPoints[2][2] = {{300.0f, 420.0f}, {360.0f, 380.0f}};

// The order of the number through the queue, due and processed on tick i.
void Queued(cServerBattleCompany& c, cServerBattleCompany& target, long i)
{
    cServerBattleOrderQueue& q = *c.m_pOrderQueue;
    const int32_t tick = int32_t(i);
    switch (i % kKinds)
    {
    case 0: q.AddMove(kPoints[i / kKinds % 2], cFixed(), tick, false, -1.0f); break;
    case 1: q.AddHold(tick); break;
    case 2: q.AddAttack(tick); break;
    case 3: q.AddCharge(tick); break;
    case 4: q.AddSetMeleeMode(int32_t(i / kKinds % 2), tick); break;
    case 5: q.AddToggleKnightPos(tick); break;
    case 6: q.AddChangeFormation(FORMATION_BOX + int32_t(i / kKinds % 2), tick); break;
    default: q.AddAttackCompany(&target, tick); break;
    }
    q.Process(tick);
}

// The same order given through the company's entry point.
void Direct(cServerBattleCompany& c, cServerBattleCompany& target, long i)
{
    switch (i % kKinds)
    {
    case 0: c.OrderMove(kPoints[i / kKinds % 2], cFixed(), false, -1.0f); break;
    case 1: c.OrderHold(); break;
    case 2: c.OrderAttack(); break;
    case 3: c.OrderCharge(); break;
    case 4: c.SetMeleeMode(i / kKinds % 2 != 0); break;
    case 5: c.OrderToggleKnightPos(); break;
    case 6: c.OrderChangeFormation(FORMATION_BOX + int32_t(i / kKinds % 2)); break;
    default: c.OrderAttackCompany(&target); break;
    }
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    GetPlayerList().Clear();
    GetPlayerList().Add();
    GetPlayerList().Add();
    BuildTrigTables();
    cUnitType type;
    type.m_iID = 70;
    type.m_Stats.m_iBasicType = BASIC_HEAVY_INFANTRY;
    type.m_Stats.m_fRadius = 1.5f;
    // One battle for each loop, alike.
    cServerBattle queuedBattle(1, 0, 5, 0, 1), directBattle(2, 0, 5, 0, 1);
    cServerBattleCompany* queued = MakeCompany(queuedBattle, type, 0);
    cServerBattleCompany* queuedTarget = MakeCompany(queuedBattle, type, 1);
    cServerBattleCompany* direct = MakeCompany(directBattle, type, 0);
    cServerBattleCompany* directTarget = MakeCompany(directBattle, type, 1);

    long iq = 0, id = 0;
    const auto [queuedSeconds, directSeconds] = BestSecondsAlternating(
        rounds, kOrders, [&] { Queued(*queued, *queuedTarget, iq++); }, [&] { Direct(*direct, *directTarget, id++); });
    const double perQueued = queuedSeconds / double(kOrders), perDirect = directSeconds / double(kOrders);
    std::printf("%ld orders to a company of %d, best of %d rounds\n", kOrders, kMen, rounds);
    std::printf("queued, carried out and recycled:  %8.1f ns an order\n", perQueued * 1e9);
    std::printf("the entry points called directly:  %8.1f ns an order\n", perDirect * 1e9);
    std::printf("ratio: %.2f (goal: at most 2)\n", perQueued / perDirect);
    int32_t pooled = 0;
    for (int32_t list = 0; list < cServerBattleOrderPool::kLists; ++list)
        pooled += queuedBattle.GetOrderPool().CountFree(list);
    std::printf("orders left queued: %d, in the pool: %d\n", queued->m_pOrderQueue->Count(), pooled);
    return 0;
}

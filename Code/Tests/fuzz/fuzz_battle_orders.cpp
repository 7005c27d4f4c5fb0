// libFuzzer target for the orders of a battle: arbitrary bytes as a stream of
// player orders (move, enter, attack a company or an object, formation, melee
// mode, attack, knight's place, hold, charge, fill the moat, a gate, withdraw
// or surrender) given through the message system to the companies of both
// houses of the bundled battle "FieldTest", started headless from the staged
// installation as the player setup's Go starts it and run for 300 ticks.
// After every tick: no living unit at 0 hit points, no dead unit left in a
// company or in the battle's unit list, every company ID within the
// targeting matrix and no count in it below 0. The same stream played twice
// ends in the same server state hash (compared every 50 ticks). The first
// byte's high bit hands house 0 to the battle AI as well: both sides' AIs
// then give their companies orders between the stream's.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../Bench/ProgramBench.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerStateHash.h"
#include "shell/util_Game.h"

namespace
{
using namespace program_bench;
constexpr int32_t kTicks = 300;
constexpr int32_t kHashEvery = 50;
constexpr size_t kOrderBytes = 6;
constexpr uint8_t kBothUnderAI = 0x80;

[[noreturn]] void Fail(const char* what, int32_t tick)
{
    std::fprintf(stderr, "fuzz_battle_orders: %s at tick %d\n", what, tick);
    std::abort();
}

// A company ID of the battle from a byte: mostly one of its companies, now
// and then one it does not have.
int32_t CompanyOf(const cServerBattle& b, uint8_t v)
{
    const auto& companies = b.GetCompanies();
    if (v >= 250 || companies.empty())
        return v == 255 ? -1 : 1000 + v;
    return companies[v % companies.size()]->m_iCompanyID;
}

// An object ID of the battle from a byte: one of its units (a company's
// first), or one it does not have.
int32_t ObjectOf(const cServerBattle& b, uint8_t v)
{
    const auto& companies = b.GetCompanies();
    if (v >= 250 || companies.empty())
        return v == 255 ? -1 : 100000 + v;
    const cServerBattleUnit* u = companies[v % companies.size()]->GetFirstUnit();
    return u ? u->m_iObjectID : -1;
}

void GiveOrder(cServerBattle& b, const uint8_t* o)
{
    cMessageSystem& m = *gGame.GetMessageSystem();
    const int32_t battle = b.m_iBattleID, company = CompanyOf(b, o[2]);
    // Points on the 768 ft field, and off it when the high bit is set.
    const float scale = (o[5] & 0x80) ? 5.0f : 3.0f;
    const float point[2] = {float(o[3]) * scale - ((o[5] & 0x40) ? 200.0f : 0.0f), float(o[4]) * scale};
    switch (o[1] % 14)
    {
    case 0:
    case 1: m.RequestMoveCompany(battle, company, point, int32_t(o[5]) << 10, o[5] & 1, -1.0f); break;
    case 2: m.RequestEnterContainer(battle, company, ObjectOf(b, o[3])); break;
    case 3: m.RequestAttackCompany(battle, company, CompanyOf(b, o[3])); break;
    case 4: m.RequestAttackObject(battle, company, ObjectOf(b, o[3])); break;
    case 5: m.RequestChangeFormation(battle, company, int32_t(o[3] % 24) - 1); break;
    case 6: m.RequestSetMeleeMode(battle, company, int32_t(o[3] % 5) - 1); break;
    case 7: m.RequestAttack(battle, company); break;
    case 8: m.RequestToggleKnightPosition(battle, company); break;
    case 9: m.RequestHold(battle, company); break;
    case 10: m.RequestCharge(battle, company); break;
    case 11: m.RequestFillMoat(battle, company, point); break;
    case 12: m.RequestGateCommand(battle, ObjectOf(b, o[3])); break;
    case 13:
        // Rare: it ends the battle.
        if (o[3] == 0x5A)
            m.RequestWithdrawOrSurrender(battle, o[4] & 1, (o[5] & 1) != 0);
        break;
    }
}

void CheckInvariants(cServerBattle& b, int32_t tick)
{
    for (const cServerBattleUnit* u = b.GetFirstUnit(); u; u = u->m_pNextUnit)
    {
        const cServerBattleGameObjectData* d = u->GetData();
        if (!d)
            continue;
        if (d->IsDead())
            Fail("a dead unit in the battle's unit list", tick);
        if (d->m_HitPoints <= cFixed())
            Fail("a living unit at 0 hit points", tick);
    }
    const int32_t size = b.GetTargetingSize();
    for (const auto& c : b.GetCompanies())
    {
        for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
            if (const cServerBattleGameObjectData* d = u->GetData(); d && d->IsDead())
                Fail("a dead unit in its company", tick);
        if (b.m_iTicksRun > 0 && (c->m_iCompanyID < 0 || c->m_iCompanyID >= size))
            Fail("a company outside the targeting matrix", tick);
    }
    for (int32_t a = 0; a < size; ++a)
    {
        if (*b.TargetedCount(a) < 0)
            Fail("a company aimed at by fewer than no units", tick);
        for (int32_t t = 0; t < size; ++t)
            if (*b.TargetingCell(a, t) < 0)
                Fail("a targeting count below 0", tick);
    }
}

// One play of the stream: the hashes every kHashEvery ticks (0 once the
// battle is over and gone).
std::vector<uint64_t> Play(const uint8_t* data, size_t size)
{
    std::vector<uint64_t> hashes;
    sWorld w;
    cServerBattle* battle = StartProgram(w) ? StartBattleScenario(u"FieldTest") : nullptr;
    if (!battle)
        std::abort();
    // House 1 is the computer's in the scenario; house 0 joins it under the AI.
    const bool bothUnderAI = size > 0 && (data[0] & kBothUnderAI) != 0;
    if (bothUnderAI)
        if (cPlayer* house = GetPlayerList().GetPlayer(0))
        {
            house->SetComputerControlled();
            if (!battle->GetBehaviorManager(0))
                battle->CreateAI(0);
        }
    if (bothUnderAI && (!battle->GetBehaviorManager(0) || !battle->GetBehaviorManager(1)))
        Fail("a side without its battle AI", 0);
    size_t at = 0;
    int32_t wait = size >= kOrderBytes ? data[0] & 15 : 0;
    for (int32_t tick = 0; tick < kTicks; ++tick)
    {
        battle = GetServerGame().GetServerBattle(0);
        // The orders due: each waits its first byte's low four bits in ticks
        // after the one before.
        while (battle && at + kOrderBytes <= size && wait <= 0)
        {
            GiveOrder(*battle, data + at);
            at += kOrderBytes;
            wait = at + kOrderBytes <= size ? data[at] & 15 : 0;
        }
        --wait;
        ServerTick();
        battle = GetServerGame().GetServerBattle(0);
        if (battle)
            CheckInvariants(*battle, tick);
        if ((tick + 1) % kHashEvery == 0)
            hashes.push_back(
                battle ? cServerStateHash::Hash(cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList)) : 0);
    }
    EndProgram(w);
    return hashes;
}

bool Prepare()
{
    static char s_Pattern[] = "/tmp/fuzz-battle-orders-XXXXXX";
    if (!UseStagedInstall(s_Pattern))
        std::abort();
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bReady = Prepare();
    (void)s_bReady;
    if (size > 600)
        return 0;
    const std::vector<uint64_t> first = Play(data, size);
    const std::vector<uint64_t> second = Play(data, size);
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i] != second[i])
            Fail("two plays of the same orders differ", int32_t((i + 1) * kHashEvery) - 1);
    return 0;
}

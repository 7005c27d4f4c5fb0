// A battle's state as one number, and the lines a network game logs of its
// battles on the debug output: every machine runs a battle from the same seed
// and start tick with the same orders, so the lines of two machines must be
// equal, and the first line that differs tells the tick where they parted.
#pragma once

#include <cstdint>
#include <cstring>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleGameObjectData.h"
#include "core/WideFormat.h"
#include "platform/win/WinApi.h"

namespace battle_state_hash
{
// FNV-1a over 32-bit words.
struct StateHasher
{
    uint32_t h = 2166136261u;
    void Add(int32_t value)
    {
        uint32_t v = uint32_t(value);
        for (int i = 0; i < 4; ++i, v >>= 8)
            h = (h ^ (v & 0xffu)) * 16777619u;
    }
    void Add(float value)
    {
        int32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Add(bits);
    }
};
}  // namespace battle_state_hash

// The companies (ID, units, state) and every object of the battle (ID,
// position, tile, hit points, facing, state flags) hashed in list order.
inline uint32_t BattleStateHash(const cServerBattle& battle)
{
    battle_state_hash::StateHasher s;
    s.Add(battle.GetBattleID());
    s.Add(battle.IsDecided() ? 1 : 0);
    for (const auto& company : battle.GetCompanies())
    {
        s.Add(company->GetCompanyID());
        s.Add(company->m_iUnitCount);
        s.Add(company->m_iState);
    }
    for (const cServerBattleGameObject* o = battle.GetFirstObject(); o; o = o->m_pNextObject)
    {
        s.Add(o->m_iObjectID);
        for (float f : o->m_Position)
            s.Add(f);
        s.Add(o->m_iTileX);
        s.Add(o->m_iTileY);
        if (const cServerBattleGameObjectData* d = o->GetData())
        {
            s.Add(d->m_HitPoints.raw);
            s.Add(d->GetFacing().raw);
            s.Add(d->m_iStateFlags);
        }
    }
    return s.h;
}

// "Battle <id> opened at tick <now>: start tick <start>, seed <seed>"
inline void LogBattleOpening(int32_t battleID, int32_t now, int32_t startTick, int32_t seed)
{
    OutputDebugStringW(
        WFormat(u"Battle %d opened at tick %d: start tick %d, seed %d\n", battleID, now, startTick, seed).c_str());
}

// "Battle <id> tick <tick> state <hash, 8 hex digits>"
inline void LogBattleStateHash(const cServerBattle& battle, int32_t tick)
{
    OutputDebugStringW(
        WFormat(u"Battle %d tick %d state %08x\n", battle.GetBattleID(), tick, BattleStateHash(battle)).c_str());
}

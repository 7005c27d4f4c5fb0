// A battle of two players on a plain 64 x 64 grid at tick 0, for tests that
// build castles and companies on it; and the clean-up after it. The shipped
// unit types for the tests that make companies of them; a company standing at
// given points.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

inline std::unique_ptr<cServerBattle> MakeBattleOnGrid(int32_t attacker, int32_t defender)
{
    GetServerGame().m_iTick = 0;
    auto battle = std::make_unique<cServerBattle>(1, 0, 5, attacker, defender);
    battle->m_BattleRect[2] = battle->m_BattleRect[3] = 64 * 6.0f;
    battle->SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
    return battle;
}

// The battle goes, with the unit types it was given; the game's clock is 0.
inline void EndBattleOnGrid(std::unique_ptr<cServerBattle>& battle)
{
    battle.reset();
    gGame.m_pUnitTypes.reset();
    GetServerGame().m_iTick = 0;
}

// A company of the player and type whose units stand at the points with the
// hit points, each with the AI of its role; the first one leads.
inline cServerBattleCompany* CompanyAtPoints(cServerBattle& battle, int32_t player, const cUnitType* type,
                                             const std::vector<cVector2f>& at, int32_t hitPoints)
{
    cServerBattleCompany* c = battle.AddCompany(player);
    c->m_pUnitType = type;
    c->m_iBasicType = type->m_Stats.m_iBasicType;
    // Added in reverse, so that the company's list runs in the given order.
    for (size_t i = at.size(); i-- > 0;)
    {
        auto* u = new cServerBattleUnit;
        u->SetData(new cServerBattleUnitData);
        u->m_pServerCompany = c;
        u->m_pBattle = &battle;
        u->SetUnitType(type);
        u->GetData()->SetHitPoints(cFixed::FromInt(hitPoints));
        u->GetData()->SetPosition(at[i]);
        battle.AddObjectToMasterList(u);
        battle.AddUnit(u);
        c->AddUnit(u);
    }
    c->SetLeader(c->GetFirstUnit());
    for (cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
        if (!u->GetUnitAI())
            u->QueueAI(MakeUnitAI(u, false));
    c->UpdateBounds();
    return c;
}

// The game's unit types are those of Data/Graphics/Unittypes.txt.
inline void LoadShippedUnitTypes()
{
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/Graphics/Unittypes.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gGame.m_pUnitTypes = std::make_unique<cUnitTypeDatabase>();
    gGame.m_pUnitTypes->LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A piece of castle standing at (x, y) with 100 hit points, in the battle's
// objects (not built on the grid).
template <class T>
T* PlacedPiece(cServerBattle& battle, T* c, float x, float y)
{
    c->SetData(new cServerBattleGameObjectData);
    c->GetData()->SetHitPoints(cFixed::FromInt(100));
    c->GetData()->m_Position[0] = x;
    c->GetData()->m_Position[1] = y;
    battle.AddObjectToMasterList(c);
    return c;
}

// Four walls round the square 120..180 (world units), each facing outward:
// centre, width, depth and facing (raw turns).
struct sSquareCastleWall
{
    float x, y, w, d;
    int32_t facing;
};
inline constexpr sSquareCastleWall kSquareCastleWalls[] = {
    {150, 123, 60, 6, 0xC000},
    {150, 177, 60, 6, 0x4000},
    {123, 150, 6, 60, 0x8000},
    {177, 150, 6, 60, 0},
};

// A combat on "Vael" as the player starts and enters it, in this process: his
// knight clicked and another army right-clicked, which his army then marches
// to and attacks; a double click on his army takes him to its battle.
#pragma once

#include <array>

#include "VaelInProcess.h"
#include "battle/cServerBattle.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "interface/User.h"
#include "maps/cKingdomMap.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"

namespace startup_run
{
// The tile the army stands on.
inline std::array<int32_t, 2> ArmyTile(cKingdomMap& map, cServerResourceArmy& army)
{
    std::array<int32_t, 2> t;
    army.GetArmyData().cServerResourceObjectData::GetTilePosition(&map, t[0], t[1]);
    return t;
}

// The knight of army `a` clicked, then army `b` right-clicked: `a` is
// selected (bSelected) and takes the order to attack `b` (bOrdered).
struct AttackOrder
{
    bool bSelected = false, bOrdered = false;
};

// The same with a right click on a tile (a castle's, say), given again while
// no order came of it, at most `attempts` times.
inline AttackOrder OrderOnTile(cKingdomMap& map, cServerResourceArmy& a, std::array<int32_t, 2> tile,
                               int attempts = 1)
{
    AttackOrder order;
    User& me = gGame.m_User;
    PressAt(TileOnScreen(map, ArmyTile(map, a)), VK_LBUTTON);
    MovePointer(kPointerAside);
    order.bSelected = test_time::WaitUntil(
        [&] { return me.GetSelectedArmyCount() == 1 && me.m_aiSelectedArmies[0] == a.GetID(); }, 15);
    for (int attempt = 0; attempt < attempts && !order.bOrdered; ++attempt)
    {
        PressAt(TileOnScreen(map, tile), VK_RBUTTON);
        MovePointer(kPointerAside);
        order.bOrdered = test_time::WaitUntil([&] { return a.GetArmyData().GetOrderCount() > 0; }, 15);
    }
    return order;
}

inline AttackOrder OrderAttack(cKingdomMap& map, cServerResourceArmy& a, cServerResourceArmy& b)
{
    return OrderOnTile(map, a, ArmyTile(map, b));
}

// A double click on the army: true once the combat map shows and the player
// is present in the battle.
inline bool EnterBattleOf(cKingdomMap& map, cServerResourceArmy& army, const cServerBattle& battle)
{
    MovePointer(TileOnScreen(map, ArmyTile(map, army)));
    PressAfterDoubleClick([&] {
        const DesignPoint at = TileOnScreen(map, ArmyTile(map, army));
        for (int i = 0; i < 2; ++i)
            if (!platform::win::PushMouseButtonEvent(VK_LBUTTON, true, at.x, at.y) ||
                !platform::win::PushMouseButtonEvent(VK_LBUTTON, false, at.x, at.y))
                return false;
        return true;
    });
    return test_time::WaitUntil(
        [&] { return gGame.IsCombatMapCurrent() && battle.IsPlayerPresent(gGame.m_User.m_iPlayerID); }, 30,
        std::chrono::milliseconds(5));
}
// The combat the army is in; null when it is in none.
inline cServerResourceBattleData* CombatOf(const cServerResourceArmy& army)
{
    const int32_t id = army.GetArmyData().m_iCombatID;
    return id == -1 || !g_pResourceBattleSystem ? nullptr : g_pResourceBattleSystem->GetCombat(id);
}

// The attack as the player gives it: the view brought close over both armies,
// `a`'s knight clicked and `b` right-clicked; then the wait until the battle
// of the combat `a` joins has started.
struct CombatStart
{
    bool bInView = false, bOrdered = false, bBattle = false;
};

inline CombatStart AttackUntilBattleStarts(cKingdomMap& map, cServerResourceArmy& a, cServerResourceArmy& b)
{
    CombatStart start;
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    start.bInView = BringCloserUntil(map, ArmyTile(map, a), ArmyTile(map, b), [&] {
        const DesignPoint atA = TileOnScreen(map, ArmyTile(map, a)), atB = TileOnScreen(map, ArmyTile(map, b));
        return map.IsInView(atA.x, atA.y) && map.IsInView(atB.x, atB.y);
    });
    MovePointer(kPointerAside);
    if (!start.bInView || !(start.bOrdered = OrderAttack(map, a, b).bOrdered))
        return start;
    start.bBattle = test_time::WaitUntil(
        [&] {
            const cServerResourceBattleData* c = CombatOf(a);
            const cServerBattle* battle = c ? c->GetTacticalBattle() : nullptr;
            return battle && GetServerGame().m_iTick >= battle->GetStartTick();
        },
        150, std::chrono::milliseconds(5));
    return start;
}
}  // namespace startup_run

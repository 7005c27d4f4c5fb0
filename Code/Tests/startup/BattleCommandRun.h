// The battle screen commanded as a player does it, in the test's own process:
// the user's selection as the client battle holds it, where a company stands
// on the screen, a drag, keys with Ctrl held, the strip panel of a company and
// a right click on a company with the view brought over it.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "VaelInProcess.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "client/cClientBattle.h"
#include "core/WideFormat.h"
#include "interface/cBattleLevelInterface.h"
#include "maps/cBaseMap.h"
#include "platform/win/WinControl.h"
#include "render/cCamera.h"
#include "render/gfx_Scene.h"

// Their own namespace: the scenes of one unity batch have helpers of these names.
namespace startup_run::battle_command
{
// The IDs of the user's selected companies, in order.
inline std::vector<int32_t> SelectedOfUser()
{
    std::vector<int32_t> ids;
    if (g_pClientBattle)
        for (const cClientCompany* c : g_pClientBattle->m_Companies)
            if (c && c->m_bSelected && IsUserCompany(*c))
                ids.push_back(c->m_iCompanyId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Where the company's lead unit stands on the screen, moved by (dx, dy) feet.
inline DesignPoint CompanyOnScreen(const cClientCompany& c, float dx = 0.0f, float dy = 0.0f)
{
    cBaseMap& map = *gGame.GetCombatMap();
    float x = 0.0f, y = 0.0f, w = 1.0f, h = 1.0f;
    c.GetPosition(x, y);
    map.GetTileSize(w, h);
    return TileOnScreen(map, {int32_t((x + dx) / w), int32_t((y + dy) / h)});
}

inline void Drag(DesignPoint from, DesignPoint to)
{
    MovePointer(from);
    PressAfterDoubleClick([&] { return platform::win::PushMouseButtonEvent(VK_LBUTTON, true, from.x, from.y); });
    WaitForFrames(2);
    for (int i = 1; i <= 4; ++i)
        MovePointer({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    platform::win::PushMouseButtonEvent(VK_LBUTTON, false, to.x, to.y);
    WaitForFrames(4);
}

// The key with Ctrl held: Ctrl goes down a few frames before the key (the
// game reads the modifiers once a frame).
inline void CtrlKey(int vk)
{
    platform::win::PushKeyEvent(VK_CONTROL, true);
    WaitForFrames(3);
    platform::win::PushKeyEvent(vk, true);
    WaitForFrames(3);
    platform::win::PushKeyEvent(vk, false);
    platform::win::PushKeyEvent(VK_CONTROL, false);
    WaitForFrames(3);
}

// The strip panel that shows the company ("Bli_company%d"); empty when none does.
inline std::u16string PanelOf(int32_t companyId)
{
    for (int32_t i = 0; i < 10; ++i)
    {
        const std::u16string name = WFormat(u"Bli_company%d", i);
        const DlgItem* panel = FindItemNamed(name);
        if (panel && panel->IsVisible() && panel->GetUserValue() == companyId)
            return name;
    }
    return {};
}

inline int32_t MenOfHouse(const cServerBattle& b, int32_t house)
{
    int32_t men = 0;
    for (const auto& c : b.GetCompanies())
        if (c->m_iPlayerID == house)
            for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
                ++men;
    return men;
}

// A company of another house that still has men; null when none has.
inline const cClientCompany* LivingEnemy()
{
    for (const cClientCompany* c : g_pClientBattle ? g_pClientBattle->m_Companies : std::vector<cClientCompany*>{})
        if (c && !IsUserCompany(*c) && c->GetUnitCount() > 0 && CompanyUnitClass(*c) < kBLICauldronClass)
            return c;
    return nullptr;
}

// The user's companies and the enemy's that have men, cauldrons aside.
inline void ListCompanies(std::vector<cClientCompany*>& own, std::vector<cClientCompany*>& enemies)
{
    for (cClientCompany* c : g_pClientBattle ? g_pClientBattle->m_Companies : std::vector<cClientCompany*>{})
        if (c && c->GetUnitCount() > 0 && CompanyUnitClass(*c) < kBLICauldronClass)
            (IsUserCompany(*c) ? own : enemies).push_back(c);
}

// A selected company of the user that has taken the enemy for its target.
inline bool AnySelectedAttacking(const std::vector<cClientCompany*>& own, const cClientCompany& enemy)
{
    for (const cClientCompany* c : own)
        if (c->m_bSelected && c->m_pServerCompany && c->m_pServerCompany->m_pTargetCompany == enemy.m_pServerCompany)
            return true;
    return false;
}

// A selected company of the user that charges or is about to.
inline bool AnySelectedCharging(const std::vector<cClientCompany*>& own)
{
    for (const cClientCompany* c : own)
        if (c->m_bSelected && c->m_pServerCompany &&
            (c->m_pServerCompany->IsCharging() || c->m_pServerCompany->m_bChargeArmed ||
             c->m_pServerCompany->m_iChargeCooldown > 0))
            return true;
    return false;
}

// The battle view brought as close as the wheel takes it, the pointer over the
// view's middle: a notch at a time until three in a row change nothing, so
// that a company is large enough on the screen to be clicked.
inline void ZoomBattleViewIn()
{
    cBaseMap& map = *gGame.GetCombatMap();
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    map.GetViewRect(left, top, right, bottom);
    MovePointer({(left + right) / 2, (top + bottom) / 2});
    auto distance = [] {
        const cCamera* c = gGame.GetScene() ? gGame.GetScene()->GetCamera() : nullptr;
        return c ? int(std::lround(c->GetDistance() * 10.0f)) : 0;
    };
    for (int notch = 0, last = Settled(distance), still = 0; notch < 40 && still < 3; ++notch)
    {
        platform::win::PushMouseWheelEvent(1);
        const int now = Settled(distance);
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

// The view over the company, then a right click on it.
inline void RightClickCompany(const cClientCompany& c)
{
    float x = 0.0f, y = 0.0f;
    c.GetPosition(x, y);
    gGame.GetCombatMap()->CenterViewOn(x, y);
    WaitForFrames(10);
    MovePointer(CompanyOnScreen(c));
    WaitForFrames(6);
    PressAt(CompanyOnScreen(c), VK_RBUTTON);
}
}  // namespace startup_run::battle_command

// The script operations that reach the companies of the tactical battle the
// player views: moves, halts, formations and attacks on what stands on a tile
// ordered through the message system, as the player's own orders go, and the
// questions of where a company stands, whether it lives, moves, is seen or
// attacks, and what stands on a tile.
#include <cstdint>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "client/cClientBattle.h"
#include "client/cClientGameObject.h"
#include "interface/User.h"
#include "maps/cBaseMap.h"
#include "resource/cKnightData.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "scenario/cScriptLookups.h"
#include "core/cFixed.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

namespace
{
// A battle map tile is a cell of the battle grid.
constexpr float kBattleTileSide = cBattleGrid::kCellSize;

// The company of the battle the player views; null when there is none.
cServerBattleCompany* SiFindBattleCompany(int32_t iCompany)
{
    if (!g_pClientBattle)
        return nullptr;
    const cServerBattle* pBattle = GetServerGame().GetServerBattle(g_pClientBattle->m_iBattleID);
    return pBattle ? pBattle->FindCompany(iCompany) : nullptr;
}

// The angle of a facing code taken modulo 8: 0 is a quarter turn, each step
// an eighth of a turn less.
cFixed SiFacingAngle(int32_t iFacing)
{
    const int32_t iCode = ((iFacing % 8) + 8) % 8;
    cFixed fxAngle = cFixed::FromRaw(0x4000 - iCode * 0x2000);
    fxAngle.WrapAngle();
    return fxAngle;
}

cTilePos SiTileOf(const float position[2])
{
    return {int32_t(position[0] / kBattleTileSide), int32_t(position[1] / kBattleTileSide)};
}

// The object a script means by a tile: the first standing castle piece whose
// footprint holds the tile's middle, else a living soldier on the tile (an
// enemy of iPlayer when iPlayer is 0 or above); null when nothing stands
// there.
const cServerBattleGameObject* SiTargetAtTile(const cServerBattle& battle, const cTilePos& tile, int32_t iPlayer = -1)
{
    const float at[3] = {(float(tile.x) + 0.5f) * kBattleTileSide, (float(tile.y) + 0.5f) * kBattleTileSide, 0.0f};
    for (const cServerBattleCastleComponent* p = battle.GetFirstCastleComponent(); p; p = p->m_pNextComponent)
        if (p->IsAlive() && p->IsWithinRange(0.0f, at))
            return p;
    for (const cServerBattleUnit* u = battle.GetFirstUnit(); u; u = u->m_pNextUnit)
    {
        const cServerBattleGameObjectData* d = u->GetData();
        const cServerBattleCompany* pOwner = u->GetCompany();
        if (d && u->IsAlive() && pOwner && (iPlayer < 0 || pOwner->m_iPlayerID != iPlayer))
            if (const cTilePos on = SiTileOf(d->m_Position); on.x == tile.x && on.y == tile.y)
                return u;
    }
    return nullptr;
}

// The battle the player views, for the tile questions.
const cServerBattle* SiViewedBattle()
{
    return g_pClientBattle ? GetServerGame().GetServerBattle(g_pClientBattle->m_iBattleID) : nullptr;
}

// Whether a unit's chosen enemy, ranged or melee target is the object.
bool SiUnitTargets(const cServerBattleUnit& unit, const cServerBattleGameObject& object)
{
    const auto* d = unit.GetUnitData();
    return d && (d->m_pAttackTarget == &object || d->GetRangedTarget() == &object || d->GetMeleeTarget() == &object ||
                 (d->m_pAttackTarget && d->m_pAttackTarget->m_iObjectID == object.m_iObjectID));
}

// Every living unit of the company targets the object (false for a company
// without living units).
bool SiCompanyTargets(const cServerBattleCompany& company, const cServerBattleGameObject& object)
{
    bool bAny = false;
    for (const cServerBattleUnit* u = company.GetFirstUnit(); u; u = u->m_pNextInCompany)
    {
        if (!u->IsAlive())
            continue;
        if (!SiUnitTargets(*u, object))
            return false;
        bAny = true;
    }
    return bAny;
}

// Whether the client object lies in a block the local house sees on the
// current map, which must be the combat map.
bool SiSeenOnCombatMap(const cClientGameObject* pObject)
{
    const cBaseMap* pMap = gGame.GetCurrentMap();
    return pObject && pMap && pMap == gGame.GetCombatMap() && pMap->IsObjectInVisibleBlock(false, *pObject);
}
}  // namespace

int32_t cScriptImplementation::MoveCompanyTo(int32_t iCompany, const cTilePos* pTile, int32_t iFacing)
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!pTile || !pMessages || !SiFindBattleCompany(iCompany))
        return 0;
    const float point[2] = {(float(pTile->x) + 0.5f) * kBattleTileSide, (float(pTile->y) + 0.5f) * kBattleTileSide};
    pMessages->RequestMoveCompany(g_pClientBattle->m_iBattleID, iCompany, point, SiFacingAngle(iFacing).raw, 0,
                                  -1.0f);
    return 1;
}

void cScriptImplementation::OrderCompanyAttackTile(int32_t iCompany, const cTilePos* pTile)
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    const cServerBattleCompany* pCompany = pTile && pMessages ? SiFindBattleCompany(iCompany) : nullptr;
    const cServerBattle* pBattle = pCompany ? pCompany->m_pBattle : nullptr;
    const cServerBattleGameObject* pTarget = pBattle ? SiTargetAtTile(*pBattle, *pTile, pCompany->m_iPlayerID) : nullptr;
    if (!pTarget)
        return;
    if (const cServerBattleUnit* pUnit = pTarget->AsUnit())
        pMessages->RequestAttackCompany(pBattle->m_iBattleID, iCompany, pUnit->GetCompany()->m_iCompanyID);
    else
        pMessages->RequestAttackObject(pBattle->m_iBattleID, iCompany, pTarget->m_iObjectID);
}

bool cScriptImplementation::IsCompanyNear(int32_t iCompany, const cTilePos* pTile, int32_t iRadius)
{
    const cServerBattleCompany* pCompany = pTile ? SiFindBattleCompany(iCompany) : nullptr;
    if (!pCompany)
        return false;
    for (const cServerBattleUnit* u = pCompany->GetFirstUnit(); u; u = u->m_pNextInCompany)
        if (const cServerBattleGameObjectData* d = u->GetData())
        {
            const cTilePos at{int32_t(d->m_Position[0] / kBattleTileSide), int32_t(d->m_Position[1] / kBattleTileSide)};
            if (IsWithinRadius(&at, pTile, iRadius))
                return true;
        }
    return false;
}

cTilePos* cScriptImplementation::GetCompanyPosition(cTilePos* pOut, int32_t iCompany)
{
    const cServerBattleCompany* pCompany = SiFindBattleCompany(iCompany);
    const cServerBattleUnit* pLeader = pCompany ? pCompany->GetLeader() : nullptr;
    const cServerBattleGameObjectData* d = pLeader ? pLeader->GetData() : nullptr;
    if (pOut)
        *pOut = d ? SiTileOf(d->m_Position) : cTilePos{0, 0};
    return pOut;
}

void cScriptImplementation::HaltCompany(int32_t iCompany)
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    const cServerBattleCompany* pCompany = pMessages ? SiFindBattleCompany(iCompany) : nullptr;
    if (!pCompany || !pCompany->GetLeader())
        return;
    cTilePos at;
    GetCompanyPosition(&at, iCompany);
    const float point[2] = {(float(at.x) + 0.5f) * kBattleTileSide, (float(at.y) + 0.5f) * kBattleTileSide};
    pMessages->RequestMoveCompany(g_pClientBattle->m_iBattleID, iCompany, point, pCompany->m_fxFacing.raw, 0, -1.0f);
}

bool cScriptImplementation::IsCompanyMoving(int32_t iCompany)
{
    const cServerBattleCompany* pCompany = SiFindBattleCompany(iCompany);
    if (!pCompany)
        return false;
    for (const cServerBattleUnit* u = pCompany->GetFirstUnit(); u; u = u->m_pNextInCompany)
        if (const auto* d = u->GetUnitData();
            u->IsAlive() && d && (d->HasFlagB(cServerBattleUnitData::FLAGB_WANTS_TO_MOVE) || d->IsRunning()))
            return true;
    return false;
}

bool cScriptImplementation::IsCompanyAlive(int32_t iCompany)
{
    const cServerBattleCompany* pCompany = SiFindBattleCompany(iCompany);
    if (!pCompany)
        return false;
    for (const cServerBattleUnit* u = pCompany->GetFirstUnit(); u; u = u->m_pNextInCompany)
        if (u->IsAlive())
            return true;
    return false;
}

bool cScriptImplementation::IsCompanyLeaderAlive(int32_t iCompany)
{
    const cServerBattleCompany* pCompany = SiFindBattleCompany(iCompany);
    return pCompany && pCompany->GetLeader() && pCompany->GetLeader()->IsAlive();
}

bool cScriptImplementation::IsCompanyVisible(int32_t iCompany)
{
    const cServerBattleCompany* pCompany = SiFindBattleCompany(iCompany);
    const cServerBattleUnit* pLeader = pCompany ? pCompany->GetLeadUnit() : nullptr;
    return pLeader && SiSeenOnCombatMap(pLeader->m_pClientObject);
}

bool cScriptImplementation::IsArmyVisible(int32_t iKnight)
{
    const cServerResourceArmyData* pArmy = scriptlookup::FindKnightArmy(iKnight);
    return pArmy && SiSeenOnCombatMap(pArmy->m_pClientObject);
}

int32_t cScriptImplementation::GetArmyBattleID(int32_t iKnight)
{
    const cServerResourceArmyData* pArmy = scriptlookup::FindKnightArmy(iKnight);
    if (!pArmy || !pArmy->IsInCombat() || !g_pResourceBattleSystem)
        return -1;
    const cServerResourceBattleData* pCombat = g_pResourceBattleSystem->GetCombat(pArmy->m_iCombatID);
    return pCombat && pCombat->HasTacticalBattleOpen() ? pArmy->m_iCombatID : -1;
}

int32_t cScriptImplementation::GetBattleCompanyID(int32_t iKnight)
{
    const cKnightData* pKnight = scriptlookup::FindKnight(iKnight);
    const cServerBattleCompany* pCompany = pKnight ? pKnight->GetCompanyLinkedObject(0) : nullptr;
    return pCompany ? pCompany->m_iCompanyID : -1;
}

void cScriptImplementation::SetCompanyFormation(int32_t iCompany, int32_t iFormation)
{
    if (cMessageSystem* pMessages = gGame.GetMessageSystem(); pMessages && SiFindBattleCompany(iCompany))
        pMessages->RequestChangeFormation(g_pClientBattle->m_iBattleID, iCompany, iFormation);
}

void cScriptImplementation::EnableCompanyIdleOrders(bool bEnable)
{
    if (!g_pClientBattle)
        return;
    if (cServerBattle* pBattle = GetServerGame().GetServerBattle(g_pClientBattle->m_iBattleID))
        pBattle->m_bCompanyIdleOrders = bEnable;
}

void cScriptImplementation::SetBattleInterfaceScripted(bool bScripted)
{
    if (cBattleLevelInterface* pInterface = gGame.m_User.m_pBattleInterface.get())
    {
        pInterface->SetScripted(bScripted);
        pInterface->RefreshButtons();
    }
}

bool cScriptImplementation::IsCompanyAttackingTile(int32_t iCompany, const cTilePos* pTile)
{
    const cServerBattleCompany* pCompany = pTile ? SiFindBattleCompany(iCompany) : nullptr;
    const cServerBattleGameObject* pTarget = pCompany ? SiTargetAtTile(*pCompany->m_pBattle, *pTile) : nullptr;
    return pTarget && SiCompanyTargets(*pCompany, *pTarget);
}

bool cScriptImplementation::IsCompanyAttackingCompany(int32_t iCompany, int32_t iTarget)
{
    const cServerBattleCompany* pCompany = SiFindBattleCompany(iCompany);
    const cServerBattleCompany* pTarget = pCompany ? SiFindBattleCompany(iTarget) : nullptr;
    if (!pTarget)
        return false;
    // The target company's first unit of code 6 or more stands for it; a
    // company without one is named by its first living unit.
    const cServerBattleUnit* pObject = nullptr;
    for (const cServerBattleUnit* u = pTarget->GetFirstUnit(); u && !pObject; u = u->m_pNextInCompany)
        if (u->m_iUnitClass >= 6)
            pObject = u;
    for (const cServerBattleUnit* u = pTarget->GetFirstUnit(); u && !pObject; u = u->m_pNextInCompany)
        if (u->IsAlive())
            pObject = u;
    return pObject && SiCompanyTargets(*pCompany, *pObject);
}

bool cScriptImplementation::IsTargetAtTile(const cTilePos* pTile)
{
    const cServerBattle* pBattle = pTile ? SiViewedBattle() : nullptr;
    return pBattle && SiTargetAtTile(*pBattle, *pTile);
}

bool cScriptImplementation::IsTargetAtTileActive(const cTilePos* pTile)
{
    const cServerBattle* pBattle = pTile ? SiViewedBattle() : nullptr;
    const cServerBattleGameObject* pTarget = pBattle ? SiTargetAtTile(*pBattle, *pTile) : nullptr;
    return pTarget && pTarget->IsAlive();
}

float cScriptImplementation::GetTargetHealthAtTile(const cTilePos* pTile)
{
    const cServerBattle* pBattle = pTile ? SiViewedBattle() : nullptr;
    const cServerBattleGameObject* pTarget = pBattle ? SiTargetAtTile(*pBattle, *pTile) : nullptr;
    const cServerBattleGameObjectData* d = pTarget ? pTarget->GetData() : nullptr;
    return d ? float(d->m_HitPoints.raw) / 65536.0f : 0.0f;
}

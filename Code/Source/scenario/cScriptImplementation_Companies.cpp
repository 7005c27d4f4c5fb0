// The script operations that reach the companies of the tactical battle the
// player views: a move or an attack on what stands on a tile ordered through
// the message system, as the player's own orders go, and the test whether a
// company has come near a tile.
#include <cstdint>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "client/cClientBattle.h"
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
    if (!pBattle)
        return;
    // What stands on the tile: the first standing castle piece whose
    // footprint holds the tile's middle, else an enemy soldier on the tile.
    const float at[3] = {(float(pTile->x) + 0.5f) * kBattleTileSide, (float(pTile->y) + 0.5f) * kBattleTileSide, 0.0f};
    const cServerBattleCastleComponent* pPiece = pBattle->GetFirstCastleComponent();
    while (pPiece && !(pPiece->IsAlive() && pPiece->IsWithinRange(0.0f, at)))
        pPiece = pPiece->m_pNextComponent;
    if (pPiece)
    {
        pMessages->RequestAttackObject(pBattle->m_iBattleID, iCompany, pPiece->m_iObjectID);
        return;
    }
    for (const cServerBattleUnit* u = pBattle->GetFirstUnit(); u; u = u->m_pNextUnit)
    {
        const cServerBattleGameObjectData* d = u->GetData();
        const cServerBattleCompany* pTarget = u->GetCompany();
        if (d && u->IsAlive() && pTarget && pTarget->m_iPlayerID != pCompany->m_iPlayerID &&
            int32_t(d->m_Position[0] / kBattleTileSide) == pTile->x &&
            int32_t(d->m_Position[1] / kBattleTileSide) == pTile->y)
        {
            pMessages->RequestAttackCompany(pBattle->m_iBattleID, iCompany, pTarget->m_iCompanyID);
            return;
        }
    }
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

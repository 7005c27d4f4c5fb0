// The script operations that reach the companies of the tactical battle the
// player views: a move ordered through the message system, as the player's
// own orders go, and the test whether a company has come near a tile.
#include <cstdint>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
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

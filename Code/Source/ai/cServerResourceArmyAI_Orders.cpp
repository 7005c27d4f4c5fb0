// The army AI's order handlers: the progress check of the current order at
// each step's end, and its action once the route is walked.
#include "ai/cServerResourceArmyAI.h"

#include "ai/ArmyAIShared.h"

#include <cmath>

#include "ai/cFindMove.h"
#include "houses/cAgreementSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "interface/cUIMessageEvent.h"
#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "resource/cArmyTuning.h"
#include "resource/cKnightData.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerResourceSystems.h"
#include "shell/ShellUtil.h"
#include "shell/util_Game.h"

using namespace army_ai;

// ---------------------------------------------------------------------------
// orders carried out

bool cServerResourceArmyAI::CheckOrder()
{
    const cServerArmyOrder* order = Data().GetCurrentOrder();
    if (!order)
        return false;
    switch (order->GetKind())
    {
    case cServerArmyOrder::KIND_MOVE:
        return CheckOrderMove();
    case cServerArmyOrder::KIND_MERGE_ARMY:
        return CheckOrderMergeArmy();
    case cServerArmyOrder::KIND_MOVE_TO_PARCEL:
        return CheckOrderMoveToParcel();
    case cServerArmyOrder::KIND_ATTACK_PARCEL:
        return CheckOrderAttackParcel();
    case cServerArmyOrder::KIND_ATTACK_ARMY:
        return CheckOrderAttackArmy();
    case cServerArmyOrder::KIND_GOTO_COMBAT:
        return CheckOrderGotoCombat();
    case cServerArmyOrder::KIND_RETREAT:
        return CheckOrderRetreat();
    case cServerArmyOrder::KIND_SEA_TRAVEL:
        return CheckOrderSeaTravel();
    default:
        return false;
    }
}

void cServerResourceArmyAI::DoOrder()
{
    cServerResourceArmyData& d = Data();
    const cServerArmyOrder* order = d.GetCurrentOrder();
    if (!order)
    {
        if (!d.IsInCombat() && !(d.m_uFlags & 0xe000))
            DoNoOrder();
        return;
    }
    switch (order->GetKind())
    {
    case 0:
        FinishOrder();
        DoNoOrder();
        break;
    case cServerArmyOrder::KIND_MOVE:
        DoOrderMove();
        break;
    case cServerArmyOrder::KIND_MERGE_ARMY:
        DoOrderMergeArmy();
        break;
    case cServerArmyOrder::KIND_MOVE_TO_PARCEL:
        DoOrderMoveToParcel();
        break;
    case cServerArmyOrder::KIND_ATTACK_PARCEL:
        DoOrderAttackParcel();
        break;
    case cServerArmyOrder::KIND_ATTACK_ARMY:
        DoOrderAttackArmy();
        break;
    case cServerArmyOrder::KIND_GOTO_COMBAT:
        DoOrderGotoCombat();
        break;
    case cServerArmyOrder::KIND_PILLAGING:
        DoOrderPillaging();
        break;
    case cServerArmyOrder::KIND_RETREAT:
        DoOrderRetreat();
        break;
    case cServerArmyOrder::KIND_SEA_TRAVEL:
        DoOrderSeaTravel();
        break;
    default:
        DoNoOrder();
        break;
    }
}

// The handlers below are called at their moments of the tick; what each order
// does there beyond Move (and reaching a parcel) is still to come, and until
// then the order stands.
void cServerResourceArmyAI::CheckForCombat() {}
void cServerResourceArmyAI::DoNoOrder() {}
bool cServerResourceArmyAI::CheckOrderMergeArmy() { return false; }
bool cServerResourceArmyAI::CheckOrderMoveToParcel() { return false; }
bool cServerResourceArmyAI::CheckOrderAttackParcel() { return false; }
bool cServerResourceArmyAI::CheckOrderAttackArmy() { return false; }
bool cServerResourceArmyAI::CheckOrderGotoCombat() { return false; }
bool cServerResourceArmyAI::CheckOrderRetreat() { return false; }
bool cServerResourceArmyAI::CheckOrderSeaTravel() { return false; }
void cServerResourceArmyAI::DoOrderMergeArmy() {}
void cServerResourceArmyAI::DoOrderAttackParcel() {}
void cServerResourceArmyAI::DoOrderAttackArmy() {}
void cServerResourceArmyAI::DoOrderGotoCombat() {}
void cServerResourceArmyAI::DoOrderRetreat() {}
void cServerResourceArmyAI::DoOrderSeaTravel() {}

bool cServerResourceArmyAI::CheckOrderMove()
{
    const auto& order = static_cast<const cServerArmyOrderMove&>(*Data().GetCurrentOrder());
    int32_t x = 0, y = 0;
    Data().GetTilePosition(x, y);
    const int32_t tx = order.m_iTargetColumn, ty = order.m_iTargetRow;
    if (std::abs(x - tx) > 1 || std::abs(y - ty) > 1 || !g_pServerArmyList ||
        !g_pServerArmyList->GetArmyOnTile(tx, ty) || Army().IsOnTile(tx, ty))
        return false;
    if (!g_pServerArmyList->IsTileTakenByOtherArmy(x, y, &Army()))
    {
        FinishOrder();
        return true;
    }
    FinishOrder();
    cKingdomMap* map = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    int32_t free[2] = {-1, -1};
    if (map && (map->FindFreeAdjacentTile(tx, ty, free) || map->FindFreeAdjacentTile(x, y, free)))
        OrderMove(free[0], free[1]);
    return true;
}

void cServerResourceArmyAI::DoOrderMove()
{
    cServerResourceArmyData& d = Data();
    const auto& order = static_cast<const cServerArmyOrderMove&>(*d.GetCurrentOrder());
    const int32_t tx = order.m_iTargetColumn, ty = order.m_iTargetRow;
    if (Army().IsOnTile(tx, ty))
    {
        const cKnight* leader = d.GetLeadingKnight();
        d.PostEvent(kEventArmyReachedDestination, leader ? leader->GetData().GetVassalID() : -1);
        FinishOrder();
        return;
    }
    int32_t x = 0, y = 0;
    d.GetTilePosition(x, y);
    const int64_t dx = x - tx, dy = y - ty;
    if ((x == order.m_iStartColumn && y == order.m_iStartRow) || dx * dx + dy * dy > kMoveGiveUpDistanceSquared)
        FindMoveTo(tx, ty);
    else
        FinishOrder();
}

void cServerResourceArmyAI::DoOrderMoveToParcel()
{
    const auto& order = static_cast<const cServerArmyOrderMoveToParcel&>(*Data().GetCurrentOrder());
    if (!Army().IsOnTile(order.m_iTargetColumn, order.m_iTargetRow))
    {
        FindMoveTo(order.m_iTargetColumn, order.m_iTargetRow);
        return;
    }
    // What the army does on the parcel comes with the parcel handlers.
    FinishOrder();
}

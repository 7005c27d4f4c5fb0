// The client game's requests: the player's orders handed unchanged to the
// current message system, and the client side's one script function that
// makes a request.
#include "client/cClientGame.h"

#include "core/GSInterpreter.h"
#include "net/cMessageSystem.h"
#include "shell/util_Game.h"

namespace
{
// Calls the operation of the game object's message system with the arguments
// as they are; without a message system the operation's empty answer.
template <class R, class... Params, class... Args>
R Forward(R (cMessageSystem::*pOperation)(Params...), Args... args)
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!pMessages)
        return R();
    return (pMessages->*pOperation)(args...);
}
}  // namespace

bool cClientGame::RequestArmyMove(int32_t army, int32_t x, int32_t y)
{
    return Forward(&cMessageSystem::RequestArmyMove, army, x, y);
}

bool cClientGame::RequestArmyAttackArmy(int32_t army, int32_t target)
{
    return Forward(&cMessageSystem::RequestArmyAttackArmy, army, target);
}

bool cClientGame::RequestArmyMerge(int32_t army, int32_t other)
{
    return Forward(&cMessageSystem::RequestArmyMerge, army, other);
}

bool cClientGame::RequestArmyMoveToParcel(int32_t army, int32_t parcel)
{
    return Forward(&cMessageSystem::RequestArmyMoveToParcel, army, parcel);
}

bool cClientGame::RequestArmyAttackParcel(int32_t army, int32_t parcel)
{
    return Forward(&cMessageSystem::RequestArmyAttackParcel, army, parcel);
}

void cClientGame::RequestBatchCallToArms(int32_t count, const int32_t* parcels, int32_t x, int32_t y)
{
    Forward(&cMessageSystem::RequestBatchCallToArms, count, parcels, x, y);
}

bool cClientGame::RequestArmySplit(int32_t army) { return Forward(&cMessageSystem::RequestArmySplit, army); }

void cClientGame::RequestArmyDetachKnights(int32_t army, const int32_t* vassals, int32_t count)
{
    Forward(&cMessageSystem::RequestArmyDetachKnights, army, vassals, count);
}

bool cClientGame::RequestArmyRaze(int32_t army, int32_t parcel)
{
    return Forward(&cMessageSystem::RequestArmyRaze, army, parcel);
}

bool cClientGame::RequestArmySeaTravelToParcel(int32_t army, int32_t parcel)
{
    return Forward(&cMessageSystem::RequestArmySeaTravelToParcel, army, parcel);
}

bool cClientGame::RequestArmyTargetParcel(int32_t army, int32_t parcel)
{
    return Forward(&cMessageSystem::RequestShipToParcel, army, parcel);
}

bool cClientGame::RequestArmySeaTravelTo(int32_t army, int32_t x, int32_t y)
{
    return Forward(&cMessageSystem::RequestArmySeaTravelTo, army, x, y);
}

void cClientGame::RequestHireMercenary(int32_t player, int32_t parcel, int32_t mercenary)
{
    Forward(&cMessageSystem::RequestHireMercenary, player, parcel, mercenary);
}

cServerResourceArmyData* cClientGame::RequestArmyStance(int32_t army, int32_t stance)
{
    return Forward(&cMessageSystem::RequestSetArmyAIControl, army, stance);
}

bool cClientGame::RequestArmyForcedMarch(int32_t army, bool on)
{
    return Forward(&cMessageSystem::RequestArmyForcedMarch, army, on);
}

bool cClientGame::RequestArmyPillage(int32_t army, bool on)
{
    return Forward(&cMessageSystem::RequestArmyPillage, army, on);
}

bool cClientGame::RequestStartCastleConstruction(int32_t parcel, int32_t layout, int32_t cost)
{
    return Forward(&cMessageSystem::RequestStartCastleConstruction, parcel, layout, cost);
}

bool cClientGame::RequestRansomChoice(int32_t negotiation, int32_t value, const int32_t* knights, int32_t count)
{
    return Forward(&cMessageSystem::RequestRansomChoice, negotiation, value, knights, count);
}

void cClientGame::RequestRansomAnswer(int32_t negotiation, int32_t value, const int32_t* knights, int32_t count)
{
    Forward(&cMessageSystem::RequestRansomAnswer, negotiation, value, knights, count);
}

// ----- script functions ------------------------------------------------------------

namespace
{
constexpr int32_t kErrorTypeCheck = 14;

// DeclareAutomaticVictory: the whole part of one number (a fixed-point
// operand rounded down, a float cut toward zero) as a truth value for the
// local house's claim of victory. A missing or non-numeric operand reports
// the type error once more and claims nothing, but the request is made.
int32_t SF_DeclareAutomaticVictory(GSInterpreter* p)
{
    int32_t value = 0;
    if (!p->PopInteger(value))
    {
        p->RaiseErrorCode(kErrorTypeCheck);
        value = 0;
    }
    Forward(&cMessageSystem::RequestConfirmPendingPlayer, gGame.m_User.m_iPlayerID, value != 0 ? 1 : 0);
    return 0;
}

const GSOperatorEntry kRequestFunctions[] = {
    {"DeclareAutomaticVictory", SF_DeclareAutomaticVictory},
    {nullptr, nullptr},
};
}  // namespace

const GSOperatorEntry* cClientGame::GetRequestScriptFunctions() { return kRequestFunctions; }

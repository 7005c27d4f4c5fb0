// Operands are popped last-pushed first. A number is an integer, a fixed 8.8
// value (its integer part) or a real (truncated); a missing operand raises
// error 6, a wrong type error 14, an operand that is no procedure error 18.
#include "interface/UserScriptFunctions.h"

#include "interface/User.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kErrorUnderflow = 6;
constexpr int32_t kErrorInvalidOperand = 18;

// A number operand; false (error 6 or 14 raised) otherwise.
bool PopNumber(GSInterpreter* p, int32_t& out)
{
    out = 0;
    if (p->OperandCount() < 1)
    {
        p->RaiseErrorCode(kErrorUnderflow);
        return false;
    }
    // A wrong operand type is left to PopInteger; only the empty stack is caught here, before
    // anything is popped.
    return p->PopInteger(out);
}

// Two number operands pushed as (first, second).
bool PopTwoNumbers(GSInterpreter* p, int32_t& first, int32_t& second)
{
    // The operand pushed last lies on top, so the second number comes off first: after "3 7" is
    // pushed, second is 7 and first is 3. If the second fails, && stops there and the first stays
    // on the stack.
    return PopNumber(p, second) && PopNumber(p, first);
}

int32_t SF_setdefaultuser(GSInterpreter*)
{
    g_pUser->SetPlayerID(gScenarioDefaultHouse);
    return 0;
}

int32_t SF_currentuser(GSInterpreter* p)
{
    p->PushInteger(g_pUser->m_iPlayerID);
    return 0;
}

int32_t SF_IsCurrentUserInGame(GSInterpreter* p)
{
    p->PushBool(gGame.IsPlayerActive(g_pUser->m_iPlayerID));
    return 0;
}

// player army addselectedunit
int32_t SF_addselectedunit(GSInterpreter* p)
{
    int32_t player = 0, army = 0;
    if (!PopTwoNumbers(p, player, army))
    {
        // PopNumber has already raised the error; this adds the operator's name. The return value
        // is 0 on failure as on success, so it cannot be used to tell the two apart.
        p->ReportError(u"SF_addselectedunit");
        return 0;
    }
    g_pUser->AddSelectedArmy(player, army, true);
    return 0;
}

// proc enum_selected_armies: proc runs with each selected army's ID pushed.
int32_t SF_enum_selected_armies(GSInterpreter* p)
{
    if (p->OperandCount() < 1)
    {
        p->RaiseErrorCode(kErrorUnderflow);
        return 0;
    }
    const GSObject procedure = p->PopObject();
    if (!procedure.IsProcedure())
    {
        p->RaiseErrorCode(kErrorInvalidOperand);
        return 0;
    }
    // The callback captures nothing and gets its context through the void pointer. Walk lives in
    // this stack frame, so the pointer must not be kept beyond the call.
    struct Walk
    {
        GSInterpreter* p;
        GSObject procedure;
    } walk{p, procedure};
    g_pUser->ForEachSelectedArmy(
        [](cServerResourceArmy* a, void* pData) {
            Walk& w = *static_cast<Walk*>(pData);
            // The ID has to be pushed before Execute, as the procedure takes it as its operand. A
            // procedure that does not consume it leaves one number behind for each selected army.
            w.p->PushInteger(a->GetID());
            w.p->Execute(w.procedure);
            return true;
        },
        &walk);
    return 0;
}

int32_t SF_mynextearmy(GSInterpreter*)
{
    g_pUser->ShowNextArmy(false);
    return 0;
}

int32_t SF_MyNextParcel(GSInterpreter*)
{
    g_pUser->ShowNextParcel();
    return 0;
}

int32_t SF_MyNextMercParcel(GSInterpreter*)
{
    g_pUser->ShowNextMercenaryParcel();
    return 0;
}

int32_t SF_DivideArmy(GSInterpreter*)
{
    g_pUser->SplitSelectedArmies();
    return 0;
}

int32_t SF_RazeBuilding(GSInterpreter*)
{
    g_pUser->RazeWithSelectedArmies();
    return 0;
}

// army battle WithdrawSurrenderFromRL
int32_t SF_WithdrawSurrenderFromRL(GSInterpreter* p)
{
    int32_t army = 0, battle = 0;
    if (!PopTwoNumbers(p, army, battle))
    {
        p->ReportError(u"SF_WithdrawSurrenderFromRL");
        return 0;
    }
    const cServerResourceArmy* pArmy = GetServerGame().GetResourceLevel().m_Armies.GetArmy(army);
    // An unknown battle or army ends the call quietly, without an interpreter error. Both lookups
    // must succeed before anything is posted.
    if (!GetServerGame().GetServerBattle(battle) || !pArmy)
        return 0;
    PostNoOrdersReason(*pArmy);
    // The request carries the battle and the local player, not the army; the army serves only the
    // check above and PostNoOrdersReason.
    gGame.GetMessageSystem()->RequestWithdrawOrSurrender(battle, g_pUser->m_iPlayerID, false);
    return 0;
}

// answer ReplaceRetainer: 0 keeps the present retainer and targets again.
int32_t SF_ReplaceRetainer(GSInterpreter* p)
{
    int32_t answer = 0;
    if (!PopNumber(p, answer))
        return 0;
    User& user = *g_pUser;
    // Only 0 takes the first branch, so 1, 2 and -1 all send the request. It is built from the
    // retainer fields held by the user, which must therefore still describe the pending question
    // when the answer arrives.
    if (answer == 0)
        user.ResumeMercenaryTargeting();
    else
        gGame.GetMessageSystem()->RequestSelectMercenaryTarget(user.m_iPlayerID, user.m_iRetainerKind,
                                                               user.m_iRetainerSubType, user.m_iRetainerVassalID,
                                                               user.m_iRetainerTarget, 1);
    return 0;
}
}  // namespace

// The null pair must stay last: the header declares the array without a size, so a reader of the
// table has only this entry to find its end.
const GSOperatorEntry g_UserScriptFunctions[] = {
    {"setdefaultuser", SF_setdefaultuser},
    {"currentuser", SF_currentuser},
    {"IsCurrentUserInGame", SF_IsCurrentUserInGame},
    {"addselectedunit", SF_addselectedunit},
    {"enum_selected_armies", SF_enum_selected_armies},
    {"mynextearmy", SF_mynextearmy},
    {"MyNextParcel", SF_MyNextParcel},
    {"MyNextMercParcel", SF_MyNextMercParcel},
    {"DivideArmy", SF_DivideArmy},
    {"RazeBuilding", SF_RazeBuilding},
    {"WithdrawSurrenderFromRL", SF_WithdrawSurrenderFromRL},
    {"ReplaceRetainer", SF_ReplaceRetainer},
    {nullptr, nullptr},
};

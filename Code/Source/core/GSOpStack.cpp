// Operators that rearrange the operand stack.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

#include <algorithm>

// Rearranges operands by popping objects and pushing them back, or in place for roll. pop, exch
// and dup first offer the work to TryInlineOperator and touch the stack themselves only when it
// declines. Handlers return 0 when done; roll passes back what RaiseErrorCode gives.
int32_t GSOp_pop(GSInterpreter* pInterp)
{
    if (pInterp->TryInlineOperator(GSInterpreter::kInlinePop))
        return 0;
    pInterp->PopObject();
    return 0;
}

int32_t GSOp_exch(GSInterpreter* pInterp)
{
    if (pInterp->TryInlineOperator(GSInterpreter::kInlineExch))
        return 0;
    const GSObject b = pInterp->PopObject();
    const GSObject a = pInterp->PopObject();
    pInterp->PushObject(b);
    pInterp->PushObject(a);
    return 0;
}

int32_t GSOp_dup(GSInterpreter* pInterp)
{
    if (pInterp->TryInlineOperator(GSInterpreter::kInlineDup))
        return 0;
    const GSObject a = pInterp->PopObject();
    pInterp->PushObject(a);
    pInterp->PushObject(a);
    return 0;
}

int32_t GSOp_roll(GSInterpreter* pInterp)
{
    const GSObject j = pInterp->PopObject();
    const GSObject n = pInterp->PopObject();
    if (n.Code() != GS_INTEGER || j.Code() != GS_INTEGER)
        return pInterp->RaiseErrorCode(14);
    const int32_t iCount = n.AsInt();
    if (iCount > pInterp->OperandCount())
        return pInterp->RaiseErrorCode(6);
    if (iCount <= 0)
        return 0;
    // The remainder takes the sign of j, so a negative shift is moved into 0 to n-1: n = 3, j = -1
    // gives 2.
    int32_t iShift = j.AsInt() % iCount;
    if (iShift < 0)
        iShift += iCount;
    if (iShift == 0)
        return 0;
    // Slot 0 is the top: rolling by one takes the top object to the group's bottom.
    GSObject* pTop = &pInterp->OperandAt(0);
    // With a b c on the stack, n = 3 and j = 1, the slots c b a become b a c, which leaves c a b.
    std::rotate(pTop, pTop + iShift, pTop + iCount);
    return 0;
}

int32_t GSOp_clear(GSInterpreter* pInterp)
{
    pInterp->ClearOperands();
    return 0;
}

int32_t GSOp_count(GSInterpreter* pInterp)
{
    pInterp->PushInteger(pInterp->OperandCount());
    return 0;
}

int32_t GSOp_true(GSInterpreter* pInterp)
{
    pInterp->PushInteger(-1);
    return 0;
}

int32_t GSOp_false(GSInterpreter* pInterp)
{
    pInterp->PushInteger(0);
    return 0;
}

// Control operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

#include "core/TextUtil.h"

#include <string>

// Runs procedures for scripts once, on a condition or in a loop. Operands are popped before the
// first Execute, so a body works on the stack as it was below them. The loops written out here
// push their control value or element, if they have one, run the body and then ask
// EndLoopAfterBody whether to stop. GSOp_exit itself only sets a flag and returns. Bodies may
// change or free the container being walked, so GSOp_forall looks it up again in every round.
int32_t GSOp_exec(GSInterpreter* pInterp)
{
    if (pInterp->OperandCount() == 0)
        return pInterp->RaiseErrorCode(6);
    const GSObject o = pInterp->PopObject();
    pInterp->Execute(o);
    return 0;
}

int32_t GSOp_if(GSInterpreter* pInterp)
{
    const GSObject proc = pInterp->PopObject();
    int32_t iCond;
    if (!pInterp->PopInteger(iCond))
        return 0;
    // Any non-zero number counts as true, negative ones included.
    if (iCond != 0)
        pInterp->Execute(proc);
    return 0;
}

int32_t GSOp_ifelse(GSInterpreter* pInterp)
{
    // The top procedure is the one for a zero condition, the one below it for a non-zero
    // condition.
    const GSObject proc2 = pInterp->PopObject();
    const GSObject proc1 = pInterp->PopObject();
    int32_t iCond;
    if (!pInterp->PopInteger(iCond))
        return 0;
    pInterp->Execute(iCond != 0 ? proc1 : proc2);
    return 0;
}

int32_t GSOp_for(GSInterpreter* pInterp)
{
    const GSObject proc = pInterp->PopObject();
    const GSObject limit = pInterp->PopObject();
    const GSObject increment = pInterp->PopObject();
    const GSObject initial = pInterp->PopObject();
    int32_t iInt[3], iFix[3];
    float fReal[3];
    // Each operand is converted to all three number forms at once, so the loop type can be chosen
    // afterwards from the original types.
    if (!GSObject::ToNumbers(initial, iInt[0], iFix[0], fReal[0]) ||
        !GSObject::ToNumbers(increment, iInt[1], iFix[1], fReal[1]) ||
        !GSObject::ToNumbers(limit, iInt[2], iFix[2], fReal[2]))
        return pInterp->RaiseErrorCode(14);

    const auto any = [&](uint32_t uCode) {
        return initial.Code() == uCode || increment.Code() == uCode || limit.Code() == uCode;
    };
    // One real operand makes the whole loop real. Otherwise one fixed8 operand makes it fixed8,
    // and only three integers give an integer loop.
    if (any(GS_REAL))
    {
        float fValue = fReal[0];
        const float fStep = fReal[1];
        const float fLimit = fReal[2];
        const bool bUp = fStep > 0.0f;
        while (bUp ? fValue <= fLimit : fValue >= fLimit)
        {
            pInterp->PushReal(fValue);
            pInterp->Execute(proc);
            if (pInterp->EndLoopAfterBody())
                break;
            // The step is added up round by round, so rounding errors accumulate and a fractional
            // step may just miss or just pass the limit.
            fValue += fStep;
        }
        return 0;
    }

    // Integer and fixed8 loops count in 64 bits: a control value that steps past
    // the 32-bit range has passed the limit, so the loop ends instead of wrapping.
    const bool bFixed = any(GS_FIXED8);
    // In fixed8 form, 1 to 2 in steps of 0.5 counts 256, 384, 512, which makes three rounds.
    const int32_t* pForm = bFixed ? iFix : iInt;
    const uint32_t uType = bFixed ? GS_FIXED8 : GS_INTEGER;
    int64_t iValue = pForm[0];
    const int64_t iStep = pForm[1];
    const int64_t iLimit = pForm[2];
    // A zero step counts as downward: from 1 to 5 the body never runs, while from 5 to 1 it
    // repeats until the body ends the loop.
    const bool bUp = iStep > 0;
    while (bUp ? iValue <= iLimit : iValue >= iLimit)
    {
        // Inside the loop the value lies between the initial value and the limit, both 32-bit, so
        // the narrowing loses nothing.
        pInterp->PushObject(uType, static_cast<uint32_t>(static_cast<int32_t>(iValue)));
        pInterp->Execute(proc);
        if (pInterp->EndLoopAfterBody())
            break;
        iValue += iStep;
    }
    return 0;
}

int32_t GSOp_forall(GSInterpreter* pInterp)
{
    const GSObject proc = pInterp->PopObject();
    const GSObject composite = pInterp->PopObject();
    switch (composite.Code())
    {
    case GS_ARRAY:
        for (int32_t i = 0;; ++i)
        {
            const GSArray* pArray = pInterp->GetArray(composite.m_uValue);
            if (!pArray)
                return pInterp->RaiseErrorCode(18);
            if (i >= pArray->m_iCount)
                break;
            const GSObject element = pArray->m_pElements[i];
            // Null elements are passed over without running the body, so the number of rounds can
            // be smaller than the length.
            if (element.IsNull())
                continue;
            pInterp->PushObject(element);
            pInterp->Execute(proc);
            if (pInterp->EndLoopAfterBody())
                break;
        }
        return 0;
    case GS_DICT:
        for (int32_t i = 0;; ++i)
        {
            const GSDictionary* pDict = pInterp->GetDict(composite.m_uValue);
            if (!pDict)
                return pInterp->RaiseErrorCode(18);
            if (i >= pDict->m_iCapacity)
                break;
            // The pair is copied, because a pointer into the dictionary might not survive the
            // pushes or the body. The value ends up on top of its key.
            const GSDictPair pair = pDict->m_pPairs[i];
            if (pair.m_Key.IsNull())
                continue;
            pInterp->PushObject(pair.m_Key);
            pInterp->PushObject(pair.m_Value);
            pInterp->Execute(proc);
            if (pInterp->EndLoopAfterBody())
                break;
        }
        return 0;
    case GS_STRING:
    {
        const char16_t* pText = pInterp->GetString(composite.m_uValue);
        if (!pText)
            return pInterp->RaiseErrorCode(18);
        // The length is fixed before the first round: text the body appends is not visited, and a
        // string it shortens is still walked to the old end.
        const size_t uLength = WStrLen(pText);
        for (size_t i = 0; i < uLength; ++i)
        {
            // The body may write into the string or free it.
            pText = pInterp->GetString(composite.m_uValue);
            if (!pText)
                return pInterp->RaiseErrorCode(18);
            pInterp->PushInteger(pText[i]);
            pInterp->Execute(proc);
            if (pInterp->EndLoopAfterBody())
                break;
        }
        return 0;
    }
    default:
        return pInterp->RaiseErrorCode(14);
    }
}

int32_t GSOp_repeat(GSInterpreter* pInterp)
{
    const GSObject proc = pInterp->PopObject();
    int32_t n;
    if (!pInterp->PopInteger(n))
        return 0;
    pInterp->RepeatProcedure(proc, n);
    return 0;
}

int32_t GSOp_loop(GSInterpreter* pInterp)
{
    // Without this test an empty stack would start a loop that has no procedure to end it.
    if (pInterp->OperandCount() == 0)
        return pInterp->RaiseErrorCode(6);
    const GSObject proc = pInterp->PopObject();
    // The body runs at least once, and EndLoopAfterBody is the only way out.
    do
        pInterp->Execute(proc);
    while (!pInterp->EndLoopAfterBody());
    return 0;
}

int32_t GSOp_exit(GSInterpreter* pInterp)
{
    // Nothing is unwound here; a loop reacts once its body has returned.
    pInterp->SetExitFlag();
    return 0;
}

int32_t GSOp_quit(GSInterpreter* pInterp)
{
    pInterp->Quit();
    return 0;
}

int32_t GSOp_run(GSInterpreter* pInterp)
{
    const char16_t* pName = pInterp->PopString();
    if (!pName)
        return 0;
    // The file may free the string: run it under a copy of the name.
    const std::u16string name(pName);
    pInterp->RunFile(name.c_str());
    return 0;
}

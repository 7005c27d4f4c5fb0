// Control operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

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
    const GSObject cond = pInterp->PopObject();
    int32_t i, f;
    float r;
    if (!GSObject::ToNumbers(cond, i, f, r))
        return pInterp->RaiseErrorCode(14);
    if (i != 0)
        pInterp->Execute(proc);
    return 0;
}

int32_t GSOp_ifelse(GSInterpreter* pInterp)
{
    const GSObject proc2 = pInterp->PopObject();
    const GSObject proc1 = pInterp->PopObject();
    const GSObject cond = pInterp->PopObject();
    int32_t i, f;
    float r;
    if (!GSObject::ToNumbers(cond, i, f, r))
        return pInterp->RaiseErrorCode(14);
    pInterp->Execute(i != 0 ? proc1 : proc2);
    return 0;
}

int32_t GSOp_repeat(GSInterpreter* pInterp)
{
    const GSObject proc = pInterp->PopObject();
    const GSObject count = pInterp->PopObject();
    int32_t n, f;
    float r;
    if (!GSObject::ToNumbers(count, n, f, r))
        return pInterp->RaiseErrorCode(14);
    for (int32_t i = 0; i < n; ++i)
    {
        pInterp->Execute(proc);
        if (pInterp->EndLoopAfterBody())
            break;
    }
    return 0;
}

int32_t GSOp_exit(GSInterpreter* pInterp)
{
    pInterp->SetExitFlag();
    return 0;
}

int32_t GSOp_quit(GSInterpreter* pInterp)
{
    pInterp->Quit();
    return 0;
}

// Not written yet: each reports that it is not available and the script goes on.
int32_t GSOp_for(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_forall(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_run(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_loop(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }

// Error, trace, debugging and output operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

int32_t GSOp_print(GSInterpreter* pInterp)
{
    const GSObject o = pInterp->PopObject();
    pInterp->WriteOutput(pInterp->ObjectToText(o, true));
    return 0;
}

int32_t GSOp_debug(GSInterpreter* pInterp)
{
    const GSObject n = pInterp->PopObject();
    int32_t i, f;
    float r;
    if (!GSObject::ToNumbers(n, i, f, r))
        return pInterp->RaiseErrorCode(14);
    pInterp->SetDebugMode(i != 0);
    return 0;
}

int32_t GSOp_seterrorproc(GSInterpreter* pInterp)
{
    const GSObject proc = pInterp->PopObject();
    if (!proc.IsProcedure())
    {
        pInterp->SetErrorProc(GSObject());
        return pInterp->RaiseErrorCode(18);
    }
    pInterp->SetErrorProc(proc);
    return 0;
}

int32_t GSOp_trace(GSInterpreter* pInterp)
{
    pInterp->Trace(0);
    return 0;
}

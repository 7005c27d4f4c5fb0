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

// Not written yet: each reports that it is not available and the script goes on.
int32_t GSOp_getpercentcomment(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_setpercentcomment(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_getcaretbreakpoint(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_setcaretbreakpoint(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_geterrorproc(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_errorsourcefile(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_errorline(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_errorcolumn(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_errordescription(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_erroroperator(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_sourcetabwidth(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_proc_hits(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_proc_ms(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_erroroutput(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }

// Error, trace, debugging and output operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

namespace
{
// Pops the integer form of a number and hands it to a setting; a bad operand is
// reported and the setting kept.
template <typename Setter>
int32_t SetFromInteger(GSInterpreter* pInterp, Setter set)
{
    // Left unset on purpose: it is read only after PopInteger has succeeded and filled it.
    int32_t n;
    if (pInterp->PopInteger(n))
        set(n);
    return 0;
}

// The member pointer picks which counter of the array is read, so both statistics share one path.
// A null operand pushes nothing, another non-array pushes -1, and an array that no longer exists
// raises error 18. A caller that expects a result must allow for the cases without one.
int32_t PushProcStatistic(GSInterpreter* pInterp, int32_t GSArray::*pField)
{
    const GSObject o = pInterp->PopObject();
    if (o.IsNull())
        return 0;
    if (o.Code() != GS_ARRAY)
    {
        pInterp->PushInteger(-1);
        return 0;
    }
    const GSArray* pArray = pInterp->GetArray(o.m_uValue);
    if (!pArray)
        return pInterp->RaiseErrorCode(18);
    pInterp->PushInteger(pArray->*pField);
    return 0;
}

// The flag selects the text: true for the error's description, false for its source file.
int32_t PushRecordString(GSInterpreter* pInterp, bool bMessage)
{
    const GSObject s = pInterp->ErrorRecordString(bMessage);
    // No string object was obtained, so nothing is pushed and error 2 is raised, as dict does when
    // it gets no dictionary.
    if (s.IsNull())
        return pInterp->RaiseErrorCode(2);
    pInterp->PushObject(s);
    return 0;
}
}

int32_t GSOp_print(GSInterpreter* pInterp)
{
    const GSObject o = pInterp->PopObject();
    pInterp->WriteOutput(pInterp->ObjectToText(o, true));
    return 0;
}

int32_t GSOp_debug(GSInterpreter* pInterp)
{
    // Any nonzero number switches the mode on, negative ones included. The lambda may capture by
    // reference because it runs before SetFromInteger returns.
    return SetFromInteger(pInterp, [&](int32_t n) { pInterp->SetDebugMode(n != 0); });
}

int32_t GSOp_setpercentcomment(GSInterpreter* pInterp)
{
    return SetFromInteger(pInterp, [&](int32_t n) { pInterp->SetPercentComment(n != 0); });
}

int32_t GSOp_setcaretbreakpoint(GSInterpreter* pInterp)
{
    return SetFromInteger(pInterp, [&](int32_t n) { pInterp->SetCaretBreakpoint(n != 0); });
}

int32_t GSOp_sourcetabwidth(GSInterpreter* pInterp)
{
    // Widths below 1 become 1, so 0 and -4 both set 1 while 8 stays 8.
    return SetFromInteger(pInterp, [&](int32_t n) { pInterp->SetTabWidth(n < 1 ? 1 : n); });
}

int32_t GSOp_getpercentcomment(GSInterpreter* pInterp)
{
    pInterp->PushBool(pInterp->PercentComment());
    return 0;
}

int32_t GSOp_getcaretbreakpoint(GSInterpreter* pInterp)
{
    pInterp->PushBool(pInterp->CaretBreakpoint());
    return 0;
}

int32_t GSOp_seterrorproc(GSInterpreter* pInterp)
{
    const GSObject proc = pInterp->PopObject();
    if (!proc.IsProcedure())
    {
        // The old procedure is dropped before the raise, so error 18 is not raised with it still
        // installed. Passing a non-procedure therefore clears the setting as well as failing.
        pInterp->SetErrorProc(GSObject());
        return pInterp->RaiseErrorCode(18);
    }
    pInterp->SetErrorProc(proc);
    return 0;
}

int32_t GSOp_geterrorproc(GSInterpreter* pInterp)
{
    pInterp->PushObject(pInterp->ErrorProc());
    return 0;
}

int32_t GSOp_errorsourcefile(GSInterpreter* pInterp)
{
    return PushRecordString(pInterp, false);
}

int32_t GSOp_errordescription(GSInterpreter* pInterp)
{
    return PushRecordString(pInterp, true);
}

int32_t GSOp_errorline(GSInterpreter* pInterp)
{
    pInterp->PushInteger(pInterp->ErrorLine());
    return 0;
}

int32_t GSOp_errorcolumn(GSInterpreter* pInterp)
{
    pInterp->PushInteger(pInterp->ErrorColumn());
    return 0;
}

int32_t GSOp_erroroperator(GSInterpreter* pInterp)
{
    pInterp->PushObject(pInterp->ErrorObject());
    return 0;
}

int32_t GSOp_erroroutput(GSInterpreter* pInterp)
{
    // A null result from PopString means there is no text to report, and the operator still
    // returns 0.
    if (const char16_t* pText = pInterp->PopString())
        pInterp->ReportError(pText);
    return 0;
}

int32_t GSOp_trace(GSInterpreter* pInterp)
{
    pInterp->Trace(0);
    return 0;
}

int32_t GSOp_proc_hits(GSInterpreter* pInterp)
{
    // Only the counter's address within GSArray is passed; the value is read later from the array
    // popped off the stack.
    return PushProcStatistic(pInterp, &GSArray::m_iHits);
}

int32_t GSOp_proc_ms(GSInterpreter* pInterp)
{
    return PushProcStatistic(pInterp, &GSArray::m_iMs);
}

// Type and conversion operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

// Not written yet: each reports that it is not available and the script goes on.
int32_t GSOp_type(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_cvi(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_cvn(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_cvr(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_cvs(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_cvlit(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_cvx(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_cvf(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_xcheck(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }

// Arithmetic, comparison, logic and mathematics operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

// Not written yet: each reports that it is not available and the script goes on.
int32_t GSOp_add(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_sub(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_mul(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_div(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_lt(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_gt(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_le(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_ge(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_eq(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_ne(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_rand(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_idiv(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_mod(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_and(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_not(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_or(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_xor(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_neg(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_abs(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_srand(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_bitshift(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_sqrt(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_cos(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_sin(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_tan(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_atan(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_atan2(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }

// Array, string and procedure operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

// Not written yet: each reports that it is not available and the script goes on.
int32_t GSOp_put(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_get(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_array(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_string(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_length(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_copy(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_aload(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_astore(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_strcpy(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_strcat(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_strcmp(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_strrchr(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_strchr(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_kill(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_killrecursive(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_bind(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_replace(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_sort(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }

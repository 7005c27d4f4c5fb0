// File, directory and host-query operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

// Not written yet: each reports that it is not available and the script goes on.
int32_t GSOp_file(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_closefile(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_read(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_write(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_readline(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_dir(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_enumfiles(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_isdirectory(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_fileexists(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_iscontrolkeydown(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_isshiftkeydown(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_isaltkeydown(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }

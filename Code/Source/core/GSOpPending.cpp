// Built-in operators whose behaviour is not written yet: each reports that
// it is not available, and the script goes on.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

// Shared body of the operators below. It neither pops operands nor pushes a result, so the operand
// stack is left as the script prepared it. An operator that gets a real body has to take over its
// own pops and pushes.
static int32_t NotAvailable(GSInterpreter* pInterp)
{
    // Reported as text rather than raised through an error code, and the message does not name the
    // operator, so the same words appear whichever one was called.
    pInterp->ReportError(u"operator not available");
    // Zero is returned even though the operation was not carried out, so a caller cannot tell this
    // from success by the return value.
    return 0;
}

int32_t GSOp_undef(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_protectdictstack(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_unprotectdictstack(GSInterpreter* p) { return NotAvailable(p); }
// No element is stored, and the operands given for the store stay on the stack.
int32_t GSOp_put(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_get(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_array(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_string(GSInterpreter* p) { return NotAvailable(p); }
// With 3 and 4 on the stack, the call leaves both there, 4 on top, instead of one sum. Code that
// follows then takes 4 as if it were the result.
int32_t GSOp_add(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_sub(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_mul(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_div(GSInterpreter* p) { return NotAvailable(p); }
// No boolean is pushed by the comparisons, so a conditional that follows takes the right-hand
// operand, still on top, as its condition.
int32_t GSOp_lt(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_gt(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_le(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_ge(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_eq(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_ne(GSInterpreter* p) { return NotAvailable(p); }
// The body procedure is not executed even once; it stays on the stack as an ordinary operand.
int32_t GSOp_for(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_forall(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_rand(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_idiv(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_mod(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_run(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_getpercentcomment(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_setpercentcomment(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_getcaretbreakpoint(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_setcaretbreakpoint(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_and(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_not(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_or(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_xor(GSInterpreter* p) { return NotAvailable(p); }
// The conversions and queries from here leave their operand unconverted, so a later operator meets
// the original type.
int32_t GSOp_type(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_cvi(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_cvn(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_cvr(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_cvs(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_cvlit(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_cvx(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_cvf(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_xcheck(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_length(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_copy(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_neg(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_abs(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_aload(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_astore(GSInterpreter* p) { return NotAvailable(p); }
// The seed operand is not consumed, so repeated calls with a new seed each time let the stack grow
// by one entry per call.
int32_t GSOp_srand(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_bitshift(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_sqrt(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_cos(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_sin(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_tan(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_atan(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_atan2(GSInterpreter* p) { return NotAvailable(p); }
// No file object is pushed. A script that stores the top of the stack as its file keeps one of the
// operands it passed instead.
int32_t GSOp_file(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_closefile(GSInterpreter* p) { return NotAvailable(p); }
// Neither a byte nor an end marker is pushed, so a read loop that tests the top of the stack sees
// its own operand and may not end as expected.
int32_t GSOp_read(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_write(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_readline(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_strcpy(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_strcat(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_strcmp(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_strrchr(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_strchr(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_dir(GSInterpreter* p) { return NotAvailable(p); }
// Nothing is deleted by this call or the next; the operand stays on the stack.
int32_t GSOp_kill(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_killrecursive(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_enddictionary(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_known(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_knownanywhere(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_bind(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_replace(GSInterpreter* p) { return NotAvailable(p); }
// The procedure is not run, so control passes straight to whatever follows the loop.
int32_t GSOp_loop(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_sort(GSInterpreter* p) { return NotAvailable(p); }
// The stored number keeps its value and the key stays on the stack, so a counter driven by this
// call or the next does not move.
int32_t GSOp_increment(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_decrement(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_geterrorproc(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_errorsourcefile(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_errorline(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_errorcolumn(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_errordescription(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_erroroperator(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_sourcetabwidth(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_proc_hits(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_proc_ms(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_erroroutput(GSInterpreter* p) { return NotAvailable(p); }
// No folder is searched and the procedure is not called for any name, so all the operands remain.
int32_t GSOp_enumfiles(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_isdirectory(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_fileexists(GSInterpreter* p) { return NotAvailable(p); }
// These key queries take no operand and push no answer here, so a script that tests the result
// consumes whatever lay on the stack before the call.
int32_t GSOp_iscontrolkeydown(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_isshiftkeydown(GSInterpreter* p) { return NotAvailable(p); }
int32_t GSOp_isaltkeydown(GSInterpreter* p) { return NotAvailable(p); }

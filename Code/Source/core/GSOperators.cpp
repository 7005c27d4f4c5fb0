// The built-in operator table. Row n is interned first and in order, so it
// receives name id n and lands in pair n of systemdict.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

// Binds each operator name that scripts use to the C++ handler that carries it out, and supplies a
// fallback handler that only reports an error. Position in the table is part of the data: roll
// stands in row 36 and so has name id 36. A row inserted above it would make it 37 and shift all
// later ids too, while a row added just before the closing null pair leaves ids 0 to 116
// unchanged. That null pair marks the end, so a walk over the table needs no separate count. The
// trailing numbers are the row indexes.
const GSOperatorEntry g_GSBuiltinOperators[] = {
    {"pop", GSOp_pop},   // 0
    {"def", GSOp_def},   // 1
    {"undef", GSOp_undef},   // 2
    {"begin", GSOp_begin},   // 3
    {"end", GSOp_end},   // 4
    {"protectdictstack", GSOp_protectdictstack},   // 5
    {"unprotectdictstack", GSOp_unprotectdictstack},   // 6
    {"put", GSOp_put},   // 7
    {"get", GSOp_get},   // 8
    {"exec", GSOp_exec},   // 9
    {"array", GSOp_array},   // 10
    {"dict", GSOp_dict},   // 11
    {"string", GSOp_string},   // 12
    {"exch", GSOp_exch},   // 13
    {"add", GSOp_add},   // 14
    {"sub", GSOp_sub},   // 15
    {"mul", GSOp_mul},   // 16
    {"div", GSOp_div},   // 17
    {"true", GSOp_true},   // 18
    {"false", GSOp_false},   // 19
    {"lt", GSOp_lt},   // 20
    {"gt", GSOp_gt},   // 21
    {"le", GSOp_le},   // 22
    {"ge", GSOp_ge},   // 23
    {"eq", GSOp_eq},   // 24
    {"ne", GSOp_ne},   // 25
    {"debug", GSOp_debug},   // 26
    {"print", GSOp_print},   // 27
    {"dup", GSOp_dup},   // 28
    {"if", GSOp_if},   // 29
    {"ifelse", GSOp_ifelse},   // 30
    {"for", GSOp_for},   // 31
    {"forall", GSOp_forall},   // 32
    {"rand", GSOp_rand},   // 33
    {"idiv", GSOp_idiv},   // 34
    {"mod", GSOp_mod},   // 35
    {"roll", GSOp_roll},   // 36
    {"systemdict", GSOp_systemdict},   // 37
    {"currentdict", GSOp_currentdict},   // 38
    {"load", GSOp_load},   // 39
    {"clear", GSOp_clear},   // 40
    {"count", GSOp_count},   // 41
    {"exit", GSOp_exit},   // 42
    {"repeat", GSOp_repeat},   // 43
    {"run", GSOp_run},   // 44
    {"getpercentcomment", GSOp_getpercentcomment},   // 45
    {"setpercentcomment", GSOp_setpercentcomment},   // 46
    {"getcaretbreakpoint", GSOp_getcaretbreakpoint},   // 47
    {"setcaretbreakpoint", GSOp_setcaretbreakpoint},   // 48
    {"and", GSOp_and},   // 49
    {"not", GSOp_not},   // 50
    {"or", GSOp_or},   // 51
    {"xor", GSOp_xor},   // 52
    {"type", GSOp_type},   // 53
    {"cvi", GSOp_cvi},   // 54
    {"cvn", GSOp_cvn},   // 55
    {"cvr", GSOp_cvr},   // 56
    {"cvs", GSOp_cvs},   // 57
    {"cvlit", GSOp_cvlit},   // 58
    {"cvx", GSOp_cvx},   // 59
    {"cvf", GSOp_cvf},   // 60
    {"xcheck", GSOp_xcheck},   // 61
    {"length", GSOp_length},   // 62
    {"copy", GSOp_copy},   // 63
    {"neg", GSOp_neg},   // 64
    {"abs", GSOp_abs},   // 65
    {"aload", GSOp_aload},   // 66
    {"astore", GSOp_astore},   // 67
    {"srand", GSOp_srand},   // 68
    {"bitshift", GSOp_bitshift},   // 69
    {"sqrt", GSOp_sqrt},   // 70
    {"cos", GSOp_cos},   // 71
    {"sin", GSOp_sin},   // 72
    {"tan", GSOp_tan},   // 73
    {"atan", GSOp_atan},   // 74
    {"atan2", GSOp_atan2},   // 75
    {"file", GSOp_file},   // 76
    {"closefile", GSOp_closefile},   // 77
    {"read", GSOp_read},   // 78
    {"write", GSOp_write},   // 79
    {"readline", GSOp_readline},   // 80
    {"strcpy", GSOp_strcpy},   // 81
    {"strcat", GSOp_strcat},   // 82
    {"strcmp", GSOp_strcmp},   // 83
    {"strrchr", GSOp_strrchr},   // 84
    {"strchr", GSOp_strchr},   // 85
    {"dir", GSOp_dir},   // 86
    {"kill", GSOp_kill},   // 87
    {"killrecursive", GSOp_killrecursive},   // 88
    {"enddictionary", GSOp_enddictionary},   // 89
    {"known", GSOp_known},   // 90
    {"knownanywhere?", GSOp_knownanywhere},   // 91
    {"bind", GSOp_bind},   // 92
    {"replace", GSOp_replace},   // 93
    {"loop", GSOp_loop},   // 94
    {"sort", GSOp_sort},   // 95
    {"increment", GSOp_increment},   // 96
    {"decrement", GSOp_decrement},   // 97
    {"seterrorproc", GSOp_seterrorproc},   // 98
    {"geterrorproc", GSOp_geterrorproc},   // 99
    {"errorsourcefile", GSOp_errorsourcefile},   // 100
    {"errorline", GSOp_errorline},   // 101
    {"errorcolumn", GSOp_errorcolumn},   // 102
    {"errordescription", GSOp_errordescription},   // 103
    {"erroroperator", GSOp_erroroperator},   // 104
    {"sourcetabwidth", GSOp_sourcetabwidth},   // 105
    {"trace", GSOp_trace},   // 106
    {"proc_hits", GSOp_proc_hits},   // 107
    {"proc_ms", GSOp_proc_ms},   // 108
    {"erroroutput", GSOp_erroroutput},   // 109
    {"enumfiles", GSOp_enumfiles},   // 110
    {"isdirectory", GSOp_isdirectory},   // 111
    {"fileexists", GSOp_fileexists},   // 112
    {"quit", GSOp_quit},   // 113
    {"iscontrolkeydown", GSOp_iscontrolkeydown},   // 114
    {"isshiftkeydown", GSOp_isshiftkeydown},   // 115
    {"isaltkeydown", GSOp_isaltkeydown},   // 116
    {nullptr, nullptr},
};

// Takes the interpreter and returns an int32_t like the handlers in the table, so its address fits
// a row's function slot. It works through ReportError alone: it neither pops nor pushes, so
// operands meant for the operator are not consumed here. The same message serves whatever operator
// the slot belongs to, because the function is given no name to put in it.
int32_t GSOpNotAvailable(GSInterpreter* pInterp)
{
    // The report is the only sign of failure, since the return value is 0, the same value that the
    // handlers for pop and clear give when they succeed. A caller cannot tell the two apart by the
    // result.
    pInterp->ReportError(u"operator not available");
    return 0;
}

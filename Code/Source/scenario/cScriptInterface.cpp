/*
 * Keeps one replaceable current interface that callers fetch by reference.
 */
#include "scenario/cScriptInterface.h"

namespace
{
cScriptInterface s_Interface;
cScriptInterface* s_pCurrent = &s_Interface;
}

cScriptInterface& GetScriptInterface() { return *s_pCurrent; }
// Null reselects s_Interface, so s_pCurrent is never null.
void SetScriptInterface(cScriptInterface* p) { s_pCurrent = p ? p : &s_Interface; }

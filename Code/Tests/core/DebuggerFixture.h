// What the script debugger tests put back after each case: the interpreter
// stops no more, runs without debug data or step mode, the window's idle
// hook is gone and the window layer starts over.
#pragma once

#include "core/GSInterpreter.h"
#include "core/ScriptDebugger.h"
#include "platform/win/WinControl.h"

inline void EndDebugging(GSInterpreter* pInterp)
{
    pInterp->m_BreakpointHook = nullptr;
    pInterp->SetDebugMode(false);
    pInterp->SetCurrentSourceFile(u"");
    pInterp->SetStepMode(false);
    pInterp->ResetStepDepth();
    SetScriptDebuggerIdleHook(nullptr);
    platform::win::ResetForTests();
}

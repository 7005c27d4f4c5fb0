// What the interpreter needs of the window layer: the error box, the quit
// message and the debugger output.
#pragma once

#include <cstdint>

enum : int32_t
{
    GS_ANSWER_ABORT = 3,
    GS_ANSWER_RETRY = 4,
    GS_ANSWER_IGNORE = 5,
};

// Shows an Abort/Retry/Ignore box owned by the window; returns the answer.
int32_t GSShowErrorBox(uint32_t hWnd, const char16_t* pText, const char16_t* pCaption);
// Posts the quit message to the application's message loop.
void GSPostQuit(int32_t iExitCode);
// Writes a text to the debugger output.
void GSDebugOutput(const char16_t* pText);

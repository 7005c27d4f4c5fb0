#include "core/GSPlatform.h"

#include "platform/win/WinApi.h"

#include "core/TextUtil.h"

#include <string>

int32_t GSShowErrorBox(uint32_t hWnd, const char16_t* pText, const char16_t* pCaption)
{
    return MessageBoxW(HWND(hWnd), pText, pCaption, MB_ABORTRETRYIGNORE);
}

void GSPostQuit(int32_t iExitCode)
{
    PostQuitMessage(iExitCode);
}

void GSDebugOutput(const char16_t* pText)
{
    // The debugger output takes at most 1000 bytes of 8-bit text a call.
    std::string s = U16ToUtf8(pText ? pText : u"");
    if (s.size() > 1000)
        s.resize(1000);
    OutputDebugStringA(s.c_str());
}

#include "core/GSPlatform.h"

#include "core/TextUtil.h"

#include <cstdio>
#include <string>

int32_t GSShowErrorBox(uint32_t, const char16_t* pText, const char16_t* pCaption)
{
    std::fprintf(stderr, "%s: %s\n", U16ToUtf8(pCaption).c_str(), U16ToUtf8(pText).c_str());
    return GS_ANSWER_IGNORE;
}

void GSPostQuit(int32_t)
{
}

void GSDebugOutput(const char16_t* pText)
{
    std::string s = U16ToUtf8(pText);
    if (s.size() > 1000)
        s.resize(1000);
    std::fputs(s.c_str(), stderr);
}

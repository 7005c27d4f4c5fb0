#include "interface/PhraseKeywords.h"

#include <algorithm>
#include <string>

#include "dialog/DlgTokens.h"

namespace
{
int32_t g_KeywordValues[kPhraseKeywordCount] = {};
}

void SetKeywordValue(int32_t n, int32_t iValue)
{
    if (n >= 0 && n < kPhraseKeywordCount)
        g_KeywordValues[n] = iValue;
}

void SetAllKeywordData(const int32_t* pValues)
{
    if (pValues)
        std::copy(pValues, pValues + kPhraseKeywordCount, g_KeywordValues);
}

void GetAllKeywordData(int32_t* pValues)
{
    if (pValues)
        std::copy(g_KeywordValues, g_KeywordValues + kPhraseKeywordCount, pValues);
}

void GetPhraseText(const char16_t* pKey, char16_t* pBuffer, int32_t iCapacity)
{
    if (!pBuffer || iCapacity <= 0)
        return;
    pBuffer[0] = 0;
    if (!pKey)
        return;
    const char16_t* pText = ResolveTokenText(pKey);
    if (!pText)
        pText = pKey;
    const size_t n = std::min(std::char_traits<char16_t>::length(pText), static_cast<size_t>(iCapacity - 1));
    std::copy(pText, pText + n, pBuffer);
    pBuffer[n] = 0;
}

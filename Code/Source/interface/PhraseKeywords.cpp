#include "interface/PhraseKeywords.h"

#include <algorithm>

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

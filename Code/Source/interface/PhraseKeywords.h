// The phrase keyword values that fill the {keyword} fields of interface
// texts. Only setting and reading them is here so far.
#pragma once

#include <cstdint>

inline constexpr int32_t kPhraseKeywordCount = 41;

// Sets keyword value n (0..40); nothing for another n.
void SetKeywordValue(int32_t n, int32_t iValue);
// Sets all 41 values from the block.
void SetAllKeywordData(const int32_t* pValues);
// Copies all 41 values into the block.
void GetAllKeywordData(int32_t* pValues);

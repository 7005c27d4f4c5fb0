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

// The text of a key with its {keyword} fields filled in, into pBuffer of
// iCapacity characters (always terminated; cut to fit). A key without a text
// is copied as it stands. The keyword names come with the interface's phrase
// table; until then the fields stay as written.
void GetPhraseText(const char16_t* pKey, char16_t* pBuffer, int32_t iCapacity);

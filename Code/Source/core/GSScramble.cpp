/*
 * Scrambles plain script text in place; every check runs before the first write, so a rejected
 * text comes back exactly as passed.
 */
#include "core/GSScramble.h"

#include <algorithm>

bool GSScramble(std::u16string& text)
{
    if (text.empty() || text[0] >= 0x80 ||
        std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; }))
        return false;
    text[0] = static_cast<char16_t>(text[0] + 0x80);
    cGSKeyStream key;
    key.Reset();
    for (size_t i = 1; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(text[i] ^ key.Next(0, 255));
    return true;
}

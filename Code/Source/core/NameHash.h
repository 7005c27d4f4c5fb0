// The program's name hash and the case-insensitive name comparison that goes
// with it. Tables, caches, registries and save chunks all key names this way.
#pragma once

#include <cstdint>
#include <string_view>

// Lower-cases one UTF-16 code unit for hashing and comparing names: only the
// letters A-Z map to a-z, every other unit is kept as it is.
constexpr char16_t LowerNameChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// One step of the name hash: h = h * 131 + lower(c), wrapping at 32 bits.
constexpr uint32_t NameHashStep(uint32_t h, char16_t c)
{
    return h * 131u + LowerNameChar(c);
}

// Final form of a name hash: no name hashes to -1 (it becomes 1).
constexpr int32_t NameHashFinish(uint32_t h)
{
    const int32_t r = static_cast<int32_t>(h);
    return r == -1 ? 1 : r;
}

// Hash of a whole text; a null or empty text gives 0.
constexpr int32_t HashWideName(const char16_t* text)
{
    uint32_t h = 0;
    if (text)
        for (; *text; ++text)
            h = NameHashStep(h, *text);
    return NameHashFinish(h);
}

constexpr int32_t HashWideName(std::u16string_view text)
{
    uint32_t h = 0;
    for (char16_t c : text)
        h = NameHashStep(h, c);
    return NameHashFinish(h);
}

// Compares two zero-terminated names with A-Z equal to a-z and everything else
// exact. A null name equals only another null or an empty name.
constexpr bool NameEqualsNoCase(const char16_t* a, const char16_t* b)
{
    if (!a) a = u"";
    if (!b) b = u"";
    for (;; ++a, ++b) {
        if (LowerNameChar(*a) != LowerNameChar(*b))
            return false;
        if (*a == 0)
            return true;
    }
}

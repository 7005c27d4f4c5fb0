// PROVISIONAL
#include "core/TextUtil.h"
std::u16string Utf8ToU16(std::string_view s) { std::u16string r; for (unsigned char c : s) r.push_back(c); return r; }
std::string U16ToUtf8(std::u16string_view s) { std::string r; for (char16_t c : s) r.push_back((char)c); return r; }
std::u16string WidenBytes(std::string_view s) { std::u16string r; for (unsigned char c : s) r.push_back(c); return r; }
std::string NarrowToBytes(std::u16string_view s) { std::string r; for (char16_t c : s) r.push_back((char)c); return r; }
size_t WStrLen(const char16_t* p) { size_t n = 0; while (p[n]) ++n; return n; }
bool WStrCopy(char16_t* dst, size_t cap, const char16_t* src) { if (!cap) return false; size_t i = 0; for (; src[i] && i + 1 < cap; ++i) dst[i] = src[i]; dst[i] = 0; return src[i] == 0; }
int WStrCmp(const char16_t* a, const char16_t* b) { while (*a && *a == *b) { ++a; ++b; } return (int)*a - (int)*b; }

// PROVISIONAL (replaced at merge)
#pragma once
#include <string>
#include <string_view>
#include <cstddef>
std::u16string Utf8ToU16(std::string_view s);
std::string U16ToUtf8(std::u16string_view s);
std::u16string WidenBytes(std::string_view s);
std::string NarrowToBytes(std::u16string_view s);
size_t WStrLen(const char16_t* p);
bool WStrCopy(char16_t* dst, size_t capacity, const char16_t* src);
int WStrCmp(const char16_t* a, const char16_t* b);

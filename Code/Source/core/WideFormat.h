// PROVISIONAL
#pragma once
#include <string>
#include <cstdarg>
#include <cstddef>
std::u16string WFormat(const char16_t* fmt, ...);
std::u16string WFormatV(const char16_t* fmt, va_list ap);
int WFormatBuf(char16_t* buf, size_t capacity, const char16_t* fmt, ...);
std::string AFormat(const char* fmt, ...);

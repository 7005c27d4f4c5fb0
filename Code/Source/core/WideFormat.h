// The program's one formatter, with the Windows printf rules the game's texts rely on.
//
// Use it for every formatted message; never pass outside text (names, file contents,
// network text) as a format: format it with "%s".
//
// Rules (as the Windows C runtime applies them):
// - In a WIDE format (WFormat...): %s, %ls, %ws take const char16_t*; %hs and %S take
//   const char* (8-bit). %c, %lc, %wc take a char16_t (passed as int); %hc and %C an
//   8-bit char (passed as int).
// - In a NARROW format (AFormat...): %s and %hs take const char*; %ls, %ws and %S take
//   const char16_t*, written as UTF-8. %c and %hc take an 8-bit char; %lc, %wc and %C
//   a char16_t, written as UTF-8.
// - 8-bit text written into a wide result is read as UTF-8 when it is well-formed UTF-8,
//   else as code page 1252 (so ASCII, UTF-8 and the old 8-bit texts all come out right).
// - A null string pointer prints "(null)".
// - Flags - + space # 0; width and precision, either may be *; a negative * width
//   left-justifies, a negative * precision counts as none. The 0 flag pads strings and
//   characters with zeros too (as Windows does).
// - Length modifiers: hh h (8/16 bits), none, l and I32 (32 bits: a Windows long is
//   32 bits), ll I64 (64 bits), I z j t (pointer-sized: 64 bits here), L (ignored for
//   integers; with floats still a double: Windows has no long double).
// - Conversions d i u o x X c C s S f F e E g G a A p n %. %p prints the pointer as 16
//   upper-case hexadecimal digits without prefix. %n consumes its pointer and writes
//   nothing. An unknown conversion character is printed as it is.
// - Floats passed through varargs are doubles. Numbers are formatted by the C library
//   (two-digit exponents, "inf"/"nan", as today's Windows runtime).
// - String precision counts output units (UTF-16 chars in a wide result, bytes in a
//   narrow one) and never splits a surrogate pair or a UTF-8 sequence.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

std::u16string WFormat(const char16_t* fmt, ...);
std::u16string WFormatV(const char16_t* fmt, va_list args);
// Bounded: writes at most capacity - 1 characters, always zero-terminates when
// capacity > 0, and returns the number of characters written (without terminator).
// A cut never leaves half a surrogate pair.
int WFormatBuf(char16_t* buf, size_t capacity, const char16_t* fmt, ...);
int WFormatBufV(char16_t* buf, size_t capacity, const char16_t* fmt, va_list args);

std::string AFormat(const char* fmt, ...);
std::string AFormatV(const char* fmt, va_list args);
// As WFormatBuf; a cut never leaves half a UTF-8 sequence.
int AFormatBuf(char* buf, size_t capacity, const char* fmt, ...);
int AFormatBufV(char* buf, size_t capacity, const char* fmt, va_list args);

// Text conversions and small wide-string helpers shared by every subsystem.
//
// Text inside the program is UTF-16 (char16_t). The conversions here are the only
// ones the program uses: UTF-8 (file names on Linux, narrow format output), code
// page 1252 (the "system code page" of the Windows-era data) and raw byte
// widening/narrowing (the 8-bit log files and tables).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 -> UTF-16. Surrogate pairs for code points above U+FFFF. Every ill-formed
// sequence (bad lead byte, truncated or overlong sequence, encoded surrogate, code
// point above U+10FFFF) becomes one U+FFFD per maximal ill-formed subpart.
std::u16string Utf8ToU16(std::string_view text);

// UTF-16 -> UTF-8. An unpaired surrogate becomes U+FFFD.
std::string U16ToUtf8(std::u16string_view text);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Windows code page 1252 -> UTF-16. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value, as Windows does.
std::u16string Cp1252ToU16(std::string_view text);
// The same into out, text.size() characters (no terminator is written).
void Cp1252ToU16(std::string_view text, char16_t* out);
char16_t Cp1252ToU16Char(unsigned char c);

// UTF-16 -> code page 1252. A character the code page cannot hold becomes '?'
// (a surrogate pair becomes a single '?').
std::string U16ToCp1252(std::u16string_view text);

// Each byte becomes the character of the same value (0..255).
std::u16string WidenBytes(std::string_view bytes);

// The low byte of each character (for the 8-bit log files).
std::string NarrowToBytes(std::u16string_view text);

// C-string helpers on UTF-16 text. A null pointer counts as an empty text.
size_t WStrLen(const char16_t* s);
int WStrCmp(const char16_t* a, const char16_t* b);
// Case-insensitive over ASCII and Latin-1 (U+00C0..U+00DE, except U+00D7, fold to +0x20).
int WStrICmp(const char16_t* a, const char16_t* b);
int WStrICmp(std::u16string_view a, std::u16string_view b);
// Bounded copy: copies at most capacity - 1 characters and always terminates when
// capacity > 0. Returns false when the text was cut (or capacity is 0 and src is not empty).
// A null src copies an empty text.
bool WStrCopy(char16_t* dst, size_t capacity, const char16_t* src);
bool WStrCopy(char16_t* dst, size_t capacity, std::u16string_view src);

// ASCII and Latin-1 case folding.
inline char16_t WToLower(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 0x20);
    return c;
}
inline char16_t WToUpper(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 0x20);
    return c;
}

// The leading decimal integer of a text, read as the C runtime reads a long:
// white space skipped, an optional sign, then digits; no digits give 0 and a
// value beyond the 32-bit range gives the nearest end of the range.
int32_t LeadingInteger(const char16_t* p);

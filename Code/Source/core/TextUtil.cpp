/*
 * Converts between UTF-16 and UTF-8, code page 1252 or raw bytes, and measures, compares, copies
 * and parses UTF-16 strings. Utf8ToU16 and IsValidUtf8 share one decoder, so a sequence that the
 * first replaces is one that the second rejects. One table of 32 characters drives both code page
 * directions: it is expanded to 256 entries for look-up by byte and searched in reverse when
 * narrowing. The functions share only constant data, so they can be called in any order.
 */
#include "core/TextUtil.h"

#include <array>
#include <cstring>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Code page 1252, bytes 0x80..0x9F. The undefined bytes map to the C1 control of
// the same value (Windows' MultiByteToWideChar does the same).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Every byte of the code page as UTF-16: one look-up per byte.
constexpr auto kCp1252 = [] {
    // Built at compile time. Bytes outside 0x80..0x9F keep their value, which is why only 32
    // entries had to be spelled out.
    std::array<char16_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : char16_t(c);
    return table;
}();

inline void AppendCodePoint(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The offset leaves 20 bits, split 10 and 10. U+1F600 becomes 0xF600, which gives 0xD800 +
        // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Decodes one UTF-8 sequence at text[i]. Returns the code point, or U+FFFD for a
// maximal ill-formed subpart; advances i past what was consumed (at least 1 byte).
inline char32_t DecodeUtf8(std::string_view text, size_t& i)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    // Read without a bounds check: callers must pass i below text.size(), as both loops here do.
    const unsigned char b0 = s[i];
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte (Unicode table 3-7)
    char32_t cp;
    // Leads 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. They
    // fall to the last branch with stray continuation bytes and 0xF5..0xFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F; // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F; // nothing above U+10FFFF
    } else {
        ++i;
        return kReplacement;
    }
    size_t j = i + 1;
    for (int k = 1; k < len; ++k, ++j) {
        if (j >= n) {
            // The text ended inside a sequence. All of its bytes so far count as one bad subpart,
            // so the caller gets a single U+FFFD and its loop ends.
            i = j;
            return kReplacement;
        }
        const unsigned char b = s[j];
        const unsigned char bl = (k == 1) ? lo : 0x80;
        const unsigned char bh = (k == 1) ? hi : 0xBF;
        if (b < bl || b > bh) {
            // For E2 28 this leaves i on 28, so the parenthesis survives after the U+FFFD. It
            // still moves on by at least the lead byte, which keeps the callers' loops finite.
            i = j; // the bad byte starts the next sequence
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    i = j;
    return cp;
}

} // namespace

std::u16string Utf8ToU16(std::string_view text)
{
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes; four bytes give
    // at most two units.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Fast path for ASCII runs.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        AppendCodePoint(out, DecodeUtf8(text, i));
    }
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The start is kept to tell a real U+FFFD from an error. Length alone would not do: F0 9F
        // 98 cut short also consumes three bytes, but its lead is not EF.
        const size_t start = i;
        const char32_t cp = DecodeUtf8(text, i);
        // A decoded U+FFFD is only valid when it was spelled out as EF BF BD.
        if (cp == kReplacement && !(i - start == 3 && static_cast<unsigned char>(text[start]) == 0xEF))
            return false;
    }
    return true;
}

std::string U16ToUtf8(std::u16string_view text)
{
    std::string out;
    // Exact for ASCII only. Other characters take up to three bytes per unit, and the string then
    // grows as needed.
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // Reverses the split in AppendCodePoint: D83D DE00 gives 0x10000 + 0xF400 + 0x200
                // = 0x1F600. The extra step of i keeps the low half from being read again as
                // unpaired.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                cp = kReplacement;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

char16_t Cp1252ToU16Char(unsigned char c)
{
    return kCp1252[c];
}

std::u16string Cp1252ToU16(std::string_view text)
{
    std::u16string out(text.size(), u'\0');
    Cp1252ToU16(text, out.data());
    return out;
}

void Cp1252ToU16(std::string_view text, char16_t* out)
{
    for (const char c : text)
        *out++ = kCp1252[static_cast<unsigned char>(c)];
}

std::string U16ToCp1252(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        // These characters equal their byte. U+0080..U+009F must go through the table instead,
        // where U+0081 is found but U+0080 is not and becomes '?'.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Here c remains the high half, which matches no table entry, so the pair ends as '?'.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i; // a pair is one character
        char mapped = '?';
        for (int k = 0; k < 32; ++k) {
            if (kCp1252High[k] == c) {
                // The position in the table gives the byte: U+20AC is entry 0 and becomes 0x80.
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        out.push_back(mapped);
    }
    return out;
}

std::u16string WidenBytes(std::string_view bytes)
{
    std::u16string out;
    out.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<unsigned char>(bytes[i]);
    return out;
}

std::string NarrowToBytes(std::u16string_view text)
{
    std::string out;
    out.resize(text.size());
    // The high byte is dropped without notice, so U+20AC becomes 0xAC. Only characters up to
    // U+00FF survive a round trip with WidenBytes.
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(text[i] & 0xFF);
    return out;
}

size_t WStrLen(const char16_t* s)
{
    if (!s)
        return 0;
    const char16_t* p = s;
    while (*p)
        ++p;
    return static_cast<size_t>(p - s);
}

int WStrCmp(const char16_t* a, const char16_t* b)
{
    static constexpr char16_t kEmpty[1] = {0};
    if (!a)
        a = kEmpty;
    if (!b)
        b = kEmpty;
    // Testing only a for its end is enough: if b ends first, its zero differs from *a and stops
    // the loop.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}

int WStrICmp(const char16_t* a, const char16_t* b)
{
    static constexpr char16_t kEmpty[1] = {0};
    if (!a)
        a = kEmpty;
    if (!b)
        b = kEmpty;
    for (;; ++a, ++b) {
        const char16_t ca = WToLower(*a);
        const char16_t cb = WToLower(*b);
        // A text that ends first differs here too, as its zero is compared with a letter. Both
        // ending together gives 0.
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

int WStrICmp(std::u16string_view a, std::u16string_view b)
{
    // Lengths bound this version, so a zero character is compared like any other. When the common
    // part matches, the shorter text sorts first: "ab" against "ABC" gives -1.
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t ca = WToLower(a[i]);
        const char16_t cb = WToLower(b[i]);
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool WStrCopy(char16_t* dst, size_t capacity, std::u16string_view src)
{
    if (!dst || capacity == 0)
        return src.empty();
    // One place is held back for the terminator: with capacity 4, "hello" is stored as "hel" and
    // the answer is false.
    const size_t n = src.size() < capacity - 1 ? src.size() : capacity - 1;
    // An empty view may carry a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n)
        std::memcpy(dst, src.data(), n * sizeof(char16_t));
    dst[n] = 0;
    return n == src.size();
}

bool WStrCopy(char16_t* dst, size_t capacity, const char16_t* src)
{
    return WStrCopy(dst, capacity, std::u16string_view(src ? src : u"", WStrLen(src)));
}

// The leading decimal integer of a text, read as the C runtime reads a long:
// white space skipped, an optional sign, then digits; no digits give 0 and a
// value beyond the 32-bit range gives the nearest end of the range.
int32_t LeadingInteger(const char16_t* p)
{
    // The text must be terminated: the zero matches none of the tests, and that is what ends each
    // scan.
    while (*p == u' ' || (*p >= u'\t' && *p <= u'\r'))
        ++p;
    const bool bNegative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    // The negative side reaches one further, to 2147483648, so that INT32_MIN can be read exactly.
    const int64_t iLimit = bNegative ? int64_t(INT32_MAX) + 1 : int64_t(INT32_MAX);
    int64_t iValue = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p)
    {
        iValue = iValue * 10 + (*p - u'0');
        // Clamping after every digit keeps the 64-bit value from overflowing however many digits
        // follow; once at the limit, it stays there.
        if (iValue > iLimit)
            iValue = iLimit;
    }
    // The sign is applied in 64 bits because 2147483648 does not fit in int32_t until it is
    // negated.
    return static_cast<int32_t>(bNegative ? -iValue : iValue);
}

/*
 * Expands printf formats into UTF-16 or narrow strings through one parser, FormatImpl, compiled
 * for both character types. For each conversion it fills an sSpec, takes the arguments from the
 * va_list in order and hands both to an Emit helper, which appends to the result. Numbers are left
 * to snprintf, while text and characters are converted, cut and padded here. The public V
 * functions work on a copy of the caller's va_list, the variadic ones wrap them, and the Buf ones
 * cut the finished string to the buffer.
 */
#include "core/WideFormat.h"

#include "core/TextUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// Width and precision beyond this are clamped (no format of the program needs more;
// it keeps a broken format from asking for gigabytes).
constexpr int kMaxWidth = 65536;

// Ptr stands for I, z, j and t and is read as 64 bits. Only H, L and W sway text conversions;
// LongDouble changes none.
enum class eLen { None, HH, H, L, LL, Ptr, LongDouble, W };

// Width 0 means no width. Precision -1 means none was given, which differs from 0: a string with
// precision 0 prints no text.
struct sSpec
{
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    eLen len = eLen::None;
    char conv = 0;
};

// Put in place of a null string before it is measured, so precision cuts it too: "%.3s" gives
// "(nu".
constexpr char16_t kNullW[] = u"(null)";
constexpr char kNullA[] = "(null)";

// Units before the terminator, or at most precision of them when precision is not negative.
template <typename C>
size_t BoundedLen(const C* s, int precision)
{
    size_t n = 0;
    if (precision < 0) {
        while (s[n])
            ++n;
    } else {
        // The count is tested before the unit is read, so this loop looks at no more than
        // precision units.
        while (n < static_cast<size_t>(precision) && s[n])
            ++n;
    }
    return n;
}

// Wide text of 8-bit bytes: UTF-8 when well-formed, else code page 1252.
std::u16string WidenNarrow(std::string_view s)
{
    // Pure ASCII reads the same as UTF-8 and as code page 1252, so it needs neither check nor
    // conversion table.
    bool ascii = true;
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return WidenBytes(s);
    return IsValidUtf8(s) ? Utf8ToU16(s) : Cp1252ToU16(s);
}

// Longest prefix of at most max units that does not split a character.
size_t CutWide(std::u16string_view s, size_t max)
{
    if (s.size() <= max)
        return s.size();
    size_t n = max;
    // s is longer than max here, so s[n] exists. With max 3 and the units a, b, D83D, DE00, the
    // cut would fall inside the pair and moves back to 2.
    if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF && s[n] >= 0xDC00 && s[n] <= 0xDFFF)
        --n;
    return n;
}

// The same for UTF-8 bytes. For 61 E2 82 AC and max 3, byte 3 is a continuation byte; two steps
// back lies the lead E2, whose three bytes would end at 4, so the cut moves to 1.
size_t CutNarrow(std::string_view s, size_t max)
{
    if (s.size() <= max)
        return s.size();
    size_t n = max;
    // Inside a multi-byte sequence? Back up to its lead byte when the sequence runs past the cut.
    size_t lead = n;
    int back = 0;
    // The byte at the cut is the first one left out. If it is no continuation byte, the cut
    // already lies between characters. Three steps are enough because a sequence has at most four
    // bytes.
    while (lead > 0 && back < 3 && (static_cast<unsigned char>(s[lead]) & 0xC0) == 0x80) {
        --lead;
        ++back;
    }
    if (back > 0) {
        const auto b = static_cast<unsigned char>(s[lead]);
        const size_t seqLen = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // Stray continuation bytes, which belong to no sequence reaching past the cut, leave it at
        // max.
        if (seqLen > 1 && lead + seqLen > n)
            n = lead;
    }
    return n;
}

template <typename C>
void Pad(std::basic_string<C>& out, int count, C fill)
{
    if (count > 0)
        out.append(static_cast<size_t>(count), fill);
}

// Width counts units of the result, so a two-byte UTF-8 character with width 4 gets two fill
// bytes. Zeros fill only on the left: "%05s" with "ab" gives "000ab", while left-justified text is
// followed by spaces.
template <typename C>
void EmitPadded(std::basic_string<C>& out, const C* text, size_t n, const sSpec& spec)
{
    const int pad = spec.width > static_cast<int>(n) ? spec.width - static_cast<int>(n) : 0;
    if (!spec.left)
        Pad(out, pad, static_cast<C>(spec.zero ? '0' : ' '));
    out.append(text, n);
    if (spec.left)
        Pad(out, pad, static_cast<C>(' '));
}

// Runs snprintf on a composed narrow spec and appends the (ASCII) result.
template <typename C, typename T>
void EmitNumber(std::basic_string<C>& out, const sSpec& spec, const char* lenMod, char conv, T value)
{
    // The longest spec is '%', five flags, a five-digit width, a point with a five-digit
    // precision, "ll" and the conversion: 20 characters and the terminator. Raising kMaxWidth
    // means checking this size and the limits of the two snprintf calls below, whose results move
    // p.
    char f[32];
    char* p = f;
    *p++ = '%';
    if (spec.left)
        *p++ = '-';
    if (spec.plus)
        *p++ = '+';
    if (spec.space)
        *p++ = ' ';
    if (spec.alt)
        *p++ = '#';
    if (spec.zero)
        *p++ = '0';
    // A width of 0 is left out, since snprintf would read the digit as the 0 flag. A precision of
    // 0 is written, because it has a meaning of its own.
    if (spec.width > 0)
        p += std::snprintf(p, 8, "%d", spec.width);
    if (spec.precision >= 0)
        p += std::snprintf(p, 9, ".%d", spec.precision);
    for (const char* l = lenMod; *l; ++l)
        *p++ = *l;
    *p++ = conv;
    *p = 0;

    char small[128];
    int n = std::snprintf(small, sizeof small, f, value);
    if (n < 0)
        return;
    const char* text = small;
    std::string big;
    // snprintf returns the full length even when it had to cut, so n is the size needed. A result
    // of 128 or more is formatted again into a buffer with room for the terminator.
    if (static_cast<size_t>(n) >= sizeof small) {
        big.resize(static_cast<size_t>(n) + 1);
        n = std::snprintf(big.data(), big.size(), f, value);
        if (n < 0)
            return;
        text = big.data();
    }
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out[at + i] = static_cast<C>(static_cast<unsigned char>(text[i]));
}

// Which kind of text a s/S/c/C conversion takes, by the format's width and the
// length modifier.
template <typename C>
bool TakesWide(char conv, eLen len)
{
    // The modifier is tested before the letter's case, so "%hS" is narrow and "%ls" wide in both
    // kinds of format. Without one, the lower-case letter takes the format's own width and the
    // upper-case letter the other.
    if (len == eLen::H)
        return false;
    if (len == eLen::L || len == eLen::W)
        return true;
    constexpr bool wideFormat = std::is_same_v<C, char16_t>;
    const bool upper = (conv == 'S' || conv == 'C');
    return wideFormat ? !upper : upper;
}

template <typename C>
void EmitWideString(std::basic_string<C>& out, const char16_t* s, const sSpec& spec)
{
    if (!s)
        s = kNullW;
    if constexpr (std::is_same_v<C, char16_t>) {
        const size_t n = BoundedLen(s, spec.precision);
        std::u16string_view v(s, n);
        // Only a text ended by the precision can lose its last unit here; one that reached its
        // terminator is kept whole.
        if (spec.precision >= 0 && n == static_cast<size_t>(spec.precision) && s[n] != 0 &&
            n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF)
            v = v.substr(0, n - 1); // do not split a pair
        EmitPadded(out, v.data(), v.size(), spec);
    } else {
        // At most precision characters can give precision bytes of UTF-8.
        const size_t srcLen = BoundedLen(s, spec.precision < 0 ? -1 : spec.precision + 1);
        // The one extra unit makes a longer text come out longer than precision bytes, so
        // CutNarrow sees the byte after the cut and can tell whether it splits a character.
        std::string u = U16ToUtf8(std::u16string_view(s, srcLen));
        const size_t n = spec.precision < 0 ? u.size() : CutNarrow(u, static_cast<size_t>(spec.precision));
        EmitPadded(out, u.data(), n, spec);
    }
}

template <typename C>
void EmitNarrowString(std::basic_string<C>& out, const char* s, const sSpec& spec)
{
    if (!s)
        s = kNullA;
    if constexpr (std::is_same_v<C, char>) {
        const size_t n = BoundedLen(s, spec.precision);
        EmitPadded(out, s, n, spec);
    } else {
        // The whole text is converted before the cut, because precision counts UTF-16 units of the
        // result. The source therefore needs its terminator even when a precision is given.
        std::u16string w = WidenNarrow(std::string_view(s));
        const size_t n = spec.precision < 0 ? w.size() : CutWide(w, static_cast<size_t>(spec.precision));
        EmitPadded(out, w.data(), n, spec);
    }
}

// Precision has no effect on characters; only width and its flags do.
template <typename C>
void EmitChar(std::basic_string<C>& out, int value, bool wide, const sSpec& spec)
{
    if constexpr (std::is_same_v<C, char16_t>) {
        const char16_t c = wide ? static_cast<char16_t>(value) : Cp1252ToU16Char(static_cast<unsigned char>(value));
        EmitPadded(out, &c, 1, spec);
    } else {
        if (wide) {
            const char16_t w = static_cast<char16_t>(value);
            const std::string u = U16ToUtf8(std::u16string_view(&w, 1));
            EmitPadded(out, u.data(), u.size(), spec);
        } else {
            // The length is passed, not measured, so a zero character is still appended as one
            // byte.
            const char c = static_cast<char>(value);
            EmitPadded(out, &c, 1, spec);
        }
    }
}

// The arguments must match the format in type and order: each va_arg moves ap on, first for a *
// width, then for a * precision, then for the value. A null format appends nothing.
template <typename C>
void FormatImpl(std::basic_string<C>& out, const C* fmt, va_list ap)
{
    if (!fmt)
        return;
    const C* p = fmt;
    while (*p) {
        if (*p != '%') {
            const C* run = p;
            while (*p && *p != '%')
                ++p;
            out.append(run, static_cast<size_t>(p - run));
            continue;
        }
        ++p; // past '%'
        sSpec spec;
        // Flags.
        for (;; ++p) {
            // Flags come in any order and may repeat. A leading 0 is taken here, so "%05d" sets
            // zero and leaves 5 as the width.
            if (*p == '-')
                spec.left = true;
            else if (*p == '+')
                spec.plus = true;
            else if (*p == ' ')
                spec.space = true;
            else if (*p == '#')
                spec.alt = true;
            else if (*p == '0')
                spec.zero = true;
            else
                break;
        }
        // Width.
        if (*p == '*') {
            int w = va_arg(ap, int);
            if (w < 0) {
                spec.left = true;
                // INT32_MIN has no positive counterpart in an int, so it goes straight to the
                // limit.
                w = (w == INT32_MIN) ? kMaxWidth : -w;
            }
            spec.width = w;
            ++p;
        } else {
            long w = 0;
            while (*p >= '0' && *p <= '9') {
                // Adding stops once the limit is passed, so w stays at 655369 or less, while the
                // remaining digits are still skipped.
                if (w <= kMaxWidth)
                    w = w * 10 + (*p - '0');
                ++p;
            }
            spec.width = static_cast<int>(w);
        }
        if (spec.width > kMaxWidth)
            spec.width = kMaxWidth;
        // Precision.
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                const int pr = va_arg(ap, int);
                spec.precision = pr < 0 ? -1 : pr;
                ++p;
            } else {
                // A point without digits means precision 0.
                long pr = 0;
                while (*p >= '0' && *p <= '9') {
                    if (pr <= kMaxWidth)
                        pr = pr * 10 + (*p - '0');
                    ++p;
                }
                spec.precision = static_cast<int>(pr);
            }
            if (spec.precision > kMaxWidth)
                spec.precision = kMaxWidth;
        }
        // Length.
        switch (*p) {
        case 'h':
            ++p;
            spec.len = eLen::H;
            if (*p == 'h') {
                ++p;
                spec.len = eLen::HH;
            }
            break;
        case 'l':
            ++p;
            spec.len = eLen::L;
            if (*p == 'l') {
                ++p;
                spec.len = eLen::LL;
            }
            break;
        case 'w':
            ++p;
            spec.len = eLen::W;
            break;
        case 'L':
            ++p;
            spec.len = eLen::LongDouble;
            break;
        case 'q':
            ++p;
            spec.len = eLen::LL;
            break;
        case 'z':
        case 'j':
        case 't':
            ++p;
            spec.len = eLen::Ptr;
            break;
        case 'I':
            // p[2] is read only when p[1] matched, so a format ending in "%I" is not read past its
            // terminator.
            if (p[1] == '6' && p[2] == '4') {
                p += 3;
                spec.len = eLen::LL;
            } else if (p[1] == '3' && p[2] == '2') {
                p += 3;
                spec.len = eLen::None;
            } else {
                ++p;
                spec.len = eLen::Ptr;
            }
            break;
        default:
            break;
        }
        const C cc = *p;
        if (!cc)
            break; // a lone '%' at the end prints nothing
        ++p;
        // A wide unit of 0x80 or more must not be narrowed: U+0164 would become 0x64, the letter
        // 'd'. As '\0' it matches no case and is printed unchanged.
        const char conv = (cc < 0x80) ? static_cast<char>(cc) : '\0';
        switch (conv) {
        case 'd':
        case 'i': {
            long long v;
            // Small types arrive as int and are cut back here: "%hhd" with 300 prints 44. L falls
            // to the default, so "%ld" reads an int; a 64-bit value needs ll or I64. Widening to
            // long long lets one "ll" spec serve them all.
            switch (spec.len) {
            case eLen::HH:
                v = static_cast<signed char>(va_arg(ap, int));
                break;
            case eLen::H:
                v = static_cast<short>(va_arg(ap, int));
                break;
            case eLen::LL:
            case eLen::Ptr:
                v = va_arg(ap, long long);
                break;
            default:
                v = va_arg(ap, int);
                break;
            }
            EmitNumber(out, spec, "ll", conv, v);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            // Read as unsigned so that widening adds no sign bits: -1 with "%x" prints ffffffff,
            // not sixteen digits.
            unsigned long long v;
            switch (spec.len) {
            case eLen::HH:
                v = static_cast<unsigned char>(va_arg(ap, unsigned int));
                break;
            case eLen::H:
                v = static_cast<unsigned short>(va_arg(ap, unsigned int));
                break;
            case eLen::LL:
            case eLen::Ptr:
                v = va_arg(ap, unsigned long long);
                break;
            default:
                v = va_arg(ap, unsigned int);
                break;
            }
            EmitNumber(out, spec, "ll", conv, v);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            const double v = va_arg(ap, double);
            EmitNumber(out, spec, "", conv, v);
            break;
        }
        case 'p': {
            const void* v = va_arg(ap, void*);
            sSpec ps = spec;
            // The precision supplies the leading zeros, so a null pointer prints as all zeros.
            // Width and left-justification still apply.
            ps.precision = 2 * static_cast<int>(sizeof(void*));
            ps.alt = ps.plus = ps.space = ps.zero = false;
            EmitNumber(out, ps, "ll", 'X', static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v)));
            break;
        }
        case 'n':
            (void)va_arg(ap, void*); // never written through
            break;
        case 'c':
        case 'C': {
            const int v = va_arg(ap, int);
            EmitChar(out, v, TakesWide<C>(conv, spec.len), spec);
            break;
        }
        case 's':
        case 'S':
            if (TakesWide<C>(conv, spec.len))
                EmitWideString(out, va_arg(ap, const char16_t*), spec);
            else
                EmitNarrowString(out, va_arg(ap, const char*), spec);
            break;
        case '%':
            out.push_back(static_cast<C>('%'));
            break;
        default:
            // Takes no argument of its own, though a * before it has already taken one.
            out.push_back(cc); // unknown conversion: printed as it is
            break;
        }
    }
}

} // namespace

std::u16string WFormatV(const char16_t* fmt, va_list args)
{
    std::u16string out;
    va_list ap;
    // The copy leaves the caller's args where they were, so the caller can use them again and
    // still has to end them.
    va_copy(ap, args);
    FormatImpl(out, fmt, ap);
    va_end(ap);
    return out;
}

std::u16string WFormat(const char16_t* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::u16string out = WFormatV(fmt, ap);
    va_end(ap);
    return out;
}

// Capacity counts units, not bytes. The result is the number written, not the length needed as
// with vsnprintf: capacity 4 and "abcdef" give "abc" and 3. A null buffer or zero capacity returns
// 0 without formatting.
int WFormatBufV(char16_t* buf, size_t capacity, const char16_t* fmt, va_list args)
{
    if (!buf || capacity == 0)
        return 0;
    const std::u16string s = WFormatV(fmt, args);
    const size_t n = CutWide(s, capacity - 1);
    if (n)
        std::memcpy(buf, s.data(), n * sizeof(char16_t));
    buf[n] = 0;
    return static_cast<int>(n);
}

int WFormatBuf(char16_t* buf, size_t capacity, const char16_t* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int n = WFormatBufV(buf, capacity, fmt, ap);
    va_end(ap);
    return n;
}

std::string AFormatV(const char* fmt, va_list args)
{
    std::string out;
    va_list ap;
    va_copy(ap, args);
    FormatImpl(out, fmt, ap);
    va_end(ap);
    return out;
}

std::string AFormat(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string out = AFormatV(fmt, ap);
    va_end(ap);
    return out;
}

// The cut can leave more than the terminator's place unused: with capacity 4, an "a" followed by a
// three-byte character stores only "a" and returns 1.
int AFormatBufV(char* buf, size_t capacity, const char* fmt, va_list args)
{
    if (!buf || capacity == 0)
        return 0;
    const std::string s = AFormatV(fmt, args);
    const size_t n = CutNarrow(s, capacity - 1);
    if (n)
        std::memcpy(buf, s.data(), n);
    buf[n] = 0;
    return static_cast<int>(n);
}

int AFormatBuf(char* buf, size_t capacity, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int n = AFormatBufV(buf, capacity, fmt, ap);
    va_end(ap);
    return n;
}

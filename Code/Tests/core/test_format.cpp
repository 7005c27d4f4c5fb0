// The formatter with the Windows printf rules (core/WideFormat).
#include "core/TextUtil.h"
#include "core/WideFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One formatted result with its expected text. The call to WFormat runs while the case list is
// built, and the label tells which one failed.
struct WCase
{
    const char* what;
    std::u16string got;
    std::u16string want;
};

struct ACase
{
    const char* what;
    std::string got;
    std::string want;
};

// Both sides are turned into UTF-8 so that a failure prints readable text. The string types in a
// braced list decide between this overload and the 8-bit one.
void CheckAll(const std::vector<WCase>& cases)
{
    for (const WCase& c : cases)
        EXPECT_EQ(U16ToUtf8(c.got), U16ToUtf8(c.want)) << c.what;
}

void CheckAll(const std::vector<ACase>& cases)
{
    for (const ACase& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(WideFormat, StringsFollowTheWindowsWideRules)
{
    const char16_t* wide = u"Gr\u00E4f";
    const char* narrow = "Lord";
    // An 8-bit argument is read as UTF-8 when it is valid and as code page 1252 otherwise, which
    // is why the byte E9 alone still becomes é. A negative star width means left-justified, and a
    // negative star precision counts as none. Precision counts UTF-16 units but never splits a
    // surrogate pair, so one unit of an emoji leaves nothing. With a precision of 3 the reader
    // must not need a terminator after the third unit.
    CheckAll({
        {"%s is wide", WFormat(u"[%s]", wide), u"[Gr\u00E4f]"},
        {"%ls is wide", WFormat(u"[%ls]", wide), u"[Gr\u00E4f]"},
        {"%ws is wide", WFormat(u"[%ws]", wide), u"[Gr\u00E4f]"},
        {"%hs is 8-bit", WFormat(u"[%hs]", narrow), u"[Lord]"},
        {"%S is 8-bit", WFormat(u"[%S]", narrow), u"[Lord]"},
        {"%hs UTF-8", WFormat(u"%hs", "caf\xC3\xA9"), u"caf\u00E9"},
        {"%hs code page 1252", WFormat(u"%hs", "caf\xE9 \x80"), u"caf\u00E9 \u20AC"},
        {"null wide", WFormat(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
        {"null narrow", WFormat(u"%hs", static_cast<const char*>(nullptr)), u"(null)"},
        {"width", WFormat(u"[%6s]", u"ab"), u"[    ab]"},
        {"left", WFormat(u"[%-6s]", u"ab"), u"[ab    ]"},
        {"zero pads strings", WFormat(u"[%05s]", u"ab"), u"[000ab]"},
        {"precision", WFormat(u"[%.2s]", u"abcdef"), u"[ab]"},
        {"precision narrow", WFormat(u"[%.3hs]", "abcdef"), u"[abc]"},
        {"star width and precision", WFormat(u"[%*.*s]", 5, 2, u"abcdef"), u"[   ab]"},
        {"negative star width", WFormat(u"[%*s]", -4, u"x"), u"[x   ]"},
        {"negative star precision", WFormat(u"[%.*s]", -1, u"xyz"), u"[xyz]"},
        {"precision keeps pairs", WFormat(u"[%.1s]", u"\U0001F600"), u"[]"},
        {"unterminated with precision", WFormat(u"%.3s", u"abc\0def"), u"abc"},
    });
}

TEST(WideFormat, CharactersFollowTheWindowsWideRules)
{
    // Characters arrive as int through the variable arguments. Where char is signed, '\x80'
    // arrives negative, so it has to be cut back to one byte before the code page turns it into
    // the euro sign.
    CheckAll({
        {"%c wide", WFormat(u"%c", static_cast<int>(u'\u0160')), u"\u0160"},
        {"%lc wide", WFormat(u"%lc", static_cast<int>(u'\u20AC')), u"\u20AC"},
        {"%wc wide", WFormat(u"%wc", static_cast<int>(u'z')), u"z"},
        {"%hc 8-bit", WFormat(u"%hc", 'A'), u"A"},
        {"%hc 8-bit 1252", WFormat(u"%hc", '\x80'), u"\u20AC"},
        {"%C 8-bit", WFormat(u"%C", 'q'), u"q"},
        {"width", WFormat(u"[%3c]", u'x'), u"[  x]"},
        {"left", WFormat(u"[%-3c]", u'x'), u"[x  ]"},
    });
}

TEST(WideFormat, Integers)
{
    // Length prefixes decide how much of the argument counts: 70000 as a short is 70000 - 65536 =
    // 4464, and 200 as a signed char is 200 - 256 = -56. A single l means 32 bits, as on Windows,
    // even where the host's long has 64; reading 64 bits there would take in bytes that were not
    // passed. A precision switches the zero flag off, and the sign counts toward the width, as in
    // -0042.
    CheckAll({
        {"d", WFormat(u"%d", -42), u"-42"},
        {"i", WFormat(u"%i", 7), u"7"},
        {"u of -1", WFormat(u"%u", -1), u"4294967295"},
        {"x", WFormat(u"%x", 0xBEEFu), u"beef"},
        {"X", WFormat(u"%X", 0xBEEFu), u"BEEF"},
        {"o", WFormat(u"%o", 8), u"10"},
        {"# x", WFormat(u"%#x", 255), u"0xff"},
        {"# o", WFormat(u"%#o", 8), u"010"},
        {"# x of 0", WFormat(u"%#x", 0), u"0"},
        {"width", WFormat(u"[%5d]", 42), u"[   42]"},
        {"zero", WFormat(u"[%05d]", -42), u"[-0042]"},
        {"left", WFormat(u"[%-5d]", 42), u"[42   ]"},
        {"plus", WFormat(u"%+d", 5), u"+5"},
        {"space", WFormat(u"% d", 5), u" 5"},
        {"precision", WFormat(u"%.4d", 7), u"0007"},
        {"zero ignored with precision", WFormat(u"[%06.3d]", 7), u"[   007]"},
        {"star width", WFormat(u"[%*d]", 4, 1), u"[   1]"},
        {"hd truncates", WFormat(u"%hd", 70000), u"4464"},
        {"hu", WFormat(u"%hu", -1), u"65535"},
        {"hhd", WFormat(u"%hhd", 200), u"-56"},
        {"hhx", WFormat(u"%hhx", 0x1FF), u"ff"},
        {"l is 32 bits", WFormat(u"%lx", 0xFFFFFFFFu), u"ffffffff"},
        {"ld", WFormat(u"%ld", -3), u"-3"},
        {"I32d", WFormat(u"%I32d", -9), u"-9"},
        {"lld", WFormat(u"%lld", -1234567890123LL), u"-1234567890123"},
        {"I64d", WFormat(u"%I64d", INT64_MIN), u"-9223372036854775808"},
        {"I64u", WFormat(u"%I64u", UINT64_MAX), u"18446744073709551615"},
        {"I64X", WFormat(u"%I64X", 0x0123456789ABCDEFULL), u"123456789ABCDEF"},
        {"zu", WFormat(u"%zu", static_cast<size_t>(1) << 40), u"1099511627776"},
        {"Iu", WFormat(u"%Iu", static_cast<size_t>(77)), u"77"},
        {"percent", WFormat(u"100%%"), u"100%"},
        {"mixed", WFormat(u"%hs has %d of %s", "House", 3, u"parcels"), u"House has 3 of parcels"},
    });
}

TEST(WideFormat, Floats)
{
    // 2.5 lies exactly between two integers and goes to the even one, 2. In %0.03f the first 0 is
    // a flag and 03 is the precision 3. The L prefix still reads a double, because that is what
    // the caller passes; fetching a wider type would take the wrong argument.
    CheckAll({
        {"f", WFormat(u"%f", 1.5), u"1.500000"},
        {"float promoted", WFormat(u"%.2f", 2.25f), u"2.25"},
        {"precision 0", WFormat(u"%.0f", 2.5), u"2"},
        {"F", WFormat(u"%F", 3.0), u"3.000000"},
        {"0.03f", WFormat(u"%0.03f ms", 12.3456), u"12.346 ms"},
        {"width", WFormat(u"[%8.3f]", -1.0), u"[  -1.000]"},
        {"zero", WFormat(u"[%08.2f]", 3.14159), u"[00003.14]"},
        {"plus", WFormat(u"%+.1f", 2.0), u"+2.0"},
        {"e", WFormat(u"%e", 12345.678), u"1.234568e+04"},
        {"E", WFormat(u"%.2E", 0.000123), u"1.23E-04"},
        {"g", WFormat(u"%g", 0.0001), u"0.0001"},
        {"g exp", WFormat(u"%g", 1e20), u"1e+20"},
        {"G", WFormat(u"%G", 1e-10), u"1E-10"},
        {"# g keeps zeros", WFormat(u"%#g", 1.0), u"1.00000"},
        {"a", WFormat(u"%a", 1.0), u"0x1p+0"},
        {"L is double", WFormat(u"%Lf", 0.5), u"0.500000"},
        {"star precision", WFormat(u"%.*f", 1, 9.99), u"10.0"},
    });
}

TEST(WideFormat, PointerNAndUnknownConversions)
{
    // %n has to consume its pointer without storing through it. If it did not consume it, the %d
    // behind it would print part of the address instead of 5. The unknown %y consumes nothing, so
    // the 4 is left for %d.
    int target = 123;
    const void* p = reinterpret_cast<const void*>(static_cast<uintptr_t>(0xABCDEF));
    CheckAll({
        {"p is 16 upper-case digits", WFormat(u"%p", p), u"0000000000ABCDEF"},
        {"null p", WFormat(u"%p", static_cast<void*>(nullptr)), u"0000000000000000"},
        {"n writes nothing", WFormat(u"ab%ncd%d", &target, 5), u"abcd5"},
        {"unknown conversion printed", WFormat(u"%y|%d", 4), u"y|4"},
        {"lone percent at end", WFormat(u"50%"), u"50"},
        {"null format", WFormat(nullptr), u""},
        {"wide literal text", WFormat(u"\u00C4\U0001F600%d", 1), u"\u00C4\U0001F600" u"1"},
    });
    EXPECT_EQ(target, 123);
}

TEST(WideFormat, BoundedBufferTruncatesAndTerminates)
{
    char16_t buf[8];
    // The capacity includes the terminator, and the return value counts the units written without
    // it.
    EXPECT_EQ(WFormatBuf(buf, 8, u"%d-%s", 12, u"ab"), 5);
    EXPECT_EQ(std::u16string(buf), u"12-ab");

    // A cut text returns what was stored, 7, and not the 10 units it would have needed as the
    // standard snprintf does.
    EXPECT_EQ(WFormatBuf(buf, 8, u"%s", u"0123456789"), 7);
    EXPECT_EQ(std::u16string(buf), u"0123456");

    EXPECT_EQ(WFormatBuf(buf, 1, u"%s", u"abc"), 0);
    EXPECT_EQ(buf[0], 0);

    buf[0] = u'z';
    EXPECT_EQ(WFormatBuf(buf, 0, u"%s", u"abc"), 0);
    EXPECT_EQ(buf[0], u'z'); // nothing written without capacity

    // A cut never leaves half a surrogate pair.
    char16_t small[3];
    // Two units are free beside the terminator. The "a" takes one, and the pair needs two.
    EXPECT_EQ(WFormatBuf(small, 3, u"a\U0001F600"), 1);
    EXPECT_EQ(std::u16string(small), u"a");
}

TEST(NarrowFormat, StringsFollowTheWindowsNarrowRules)
{
    // In the 8-bit formatter %s is narrow and %S is wide, the reverse of the wide one. Precision
    // counts output bytes: "a" plus the two bytes of é make 3, so a precision of 2 keeps only "a"
    // and 3 keeps both characters.
    CheckAll({
        {"%s is 8-bit", AFormat("[%s]", "abc"), "[abc]"},
        {"%hs is 8-bit", AFormat("[%hs]", "abc"), "[abc]"},
        {"%ls is wide as UTF-8", AFormat("[%ls]", u"\u00E9\u20AC"), "[\xC3\xA9\xE2\x82\xAC]"},
        {"%ws is wide", AFormat("[%ws]", u"x"), "[x]"},
        {"%S is wide", AFormat("[%S]", u"\U0001F600"), "[\xF0\x9F\x98\x80]"},
        {"null", AFormat("%s", static_cast<const char*>(nullptr)), "(null)"},
        {"null wide", AFormat("%ls", static_cast<const char16_t*>(nullptr)), "(null)"},
        {"%c", AFormat("%c", 'k'), "k"},
        {"%hc", AFormat("%hc", 'k'), "k"},
        {"%lc as UTF-8", AFormat("%lc", static_cast<int>(u'\u00E9')), "\xC3\xA9"},
        {"%C as UTF-8", AFormat("%C", static_cast<int>(u'\u20AC')), "\xE2\x82\xAC"},
        {"precision does not split UTF-8", AFormat("[%.2ls]", u"a\u00E9"), "[a]"},
        {"precision counts bytes", AFormat("[%.3ls]", u"a\u00E9b"), "[a\xC3\xA9]"},
        {"width", AFormat("[%4s]", "ab"), "[  ab]"},
        {"numbers", AFormat("%s=%0.03f ms \n", "load", 1.5), "load=1.500 ms \n"},
        {"I64d", AFormat("%I64d", static_cast<long long>(-5)), "-5"},
        {"p", AFormat("%p", reinterpret_cast<void*>(static_cast<uintptr_t>(0x10))), "0000000000000010"},
    });
}

TEST(NarrowFormat, BoundedBuffer)
{
    char buf[6];
    // Five characters and the terminator fill the six bytes.
    EXPECT_EQ(AFormatBuf(buf, sizeof buf, "%d", 123456789), 5);
    EXPECT_STREQ(buf, "12345");
    EXPECT_EQ(AFormatBuf(buf, sizeof buf, "%s", "ok"), 2);
    EXPECT_STREQ(buf, "ok");
    // "abcd" + the two bytes of é do not fit in 5: the é is dropped whole.
    EXPECT_EQ(AFormatBuf(buf, sizeof buf, "abcd%ls", u"\u00E9"), 4);
    EXPECT_STREQ(buf, "abcd");
}

TEST(NarrowFormat, OutsideTextAsArgumentIsNeverInterpreted)
{
    // A "%" inside an argument is written as a plain character.
    EXPECT_EQ(WFormat(u"%s", u"100% %d %s %n"), u"100% %d %s %n");
    EXPECT_EQ(AFormat("%s", "50%s"), "50%s");
}

} // namespace

// Text conversions and wide-string helpers (core/TextUtil).
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the conversions between UTF-8, UTF-16, code page 1252 and raw bytes, and then the helpers
// for zero-terminated wide strings. UTF-8 decoding is driven by a table of these cases, each of
// which becomes a test with its own name, while the other groups are plain tests that share no
// state. Where a conversion loses nothing, the test goes there and back; where it must lose
// something, the exact replacement is pinned.
struct Utf8Case
{
    const char* name;
    std::string utf8;
    std::u16string u16;
};

class Utf8Decode : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decode, DecodesAsUnicodeRecommends)
{
    EXPECT_EQ(Utf8ToU16(GetParam().utf8), GetParam().u16) << GetParam().name;
}

// One U+FFFD stands for the longest start of a valid sequence, not for each byte: E2 82 at the end
// gives one, but E0 80 AF gives three because 80 may not follow E0. Literals such as "\xAC" "5"
// are split because a hex escape would otherwise take in the following digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    ::testing::Values(
        Utf8Case{"empty", "", u""},
        Utf8Case{"ascii", "Graphics\\Unittypes.txt", u"Graphics\\Unittypes.txt"},
        Utf8Case{"two byte", "caf\xC3\xA9", u"caf\u00E9"},
        Utf8Case{"three byte", "\xE2\x82\xAC" "5", u"\u20AC" u"5"},
        Utf8Case{"four byte -> pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        Utf8Case{"lone continuation", "a\x80z", u"a\uFFFDz"},
        Utf8Case{"bad lead byte", "\xFF", u"\uFFFD"},
        Utf8Case{"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        Utf8Case{"overlong three byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"truncated at end", "ab\xE2\x82", u"ab\uFFFD"},
        Utf8Case{"truncated before ascii", "\xE2\x82x", u"\uFFFDx"},
        Utf8Case{"embedded zero kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) {
        // Works on a copy, turning all but letters and digits into underscores for GoogleTest.
        // "four byte -> pair" becomes four_byte____pair.
        std::string n = info.param.name;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(Utf8Encode, RoundTripsEveryPlaneAndReplacesLoneSurrogates)
{
    // The characters take 1, 2, 3, 4 and 1 bytes in UTF-8, so each sequence length is covered once
    // or more.
    const std::u16string text = u"A\u00E9\u20AC\U0001F600z";
    EXPECT_EQ(U16ToUtf8(text), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(Utf8ToU16(U16ToUtf8(text)), text);

    const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
    const char16_t loneLow[] = {0xDC00, 0};
    const char16_t highAtEnd[] = {u'x', 0xDBFF, 0};
    EXPECT_EQ(U16ToUtf8(loneHigh), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(U16ToUtf8(loneLow), "\xEF\xBF\xBD");
    EXPECT_EQ(U16ToUtf8(highAtEnd), "x\xEF\xBF\xBD");
}

TEST(Utf8Validity, TellsWellFormedFromIllFormed)
{
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("plain"));
    // U+FFFD is also a legitimate character, so finding it in decoded text does not prove that the
    // input was malformed.
    EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));        // U+FFFD spelled out
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
    // E9 announces a three-byte sequence, but the text ends there.
    EXPECT_FALSE(IsValidUtf8("caf\xE9"));             // code page 1252 é
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
}

TEST(Cp1252, MapsTheHighRangeAsWindowsDoes)
{
    EXPECT_EQ(Cp1252ToU16("\x80\x8A\x93\x94\x9F"), u"\u20AC\u0160\u201C\u201D\u0178");
    EXPECT_EQ(Cp1252ToU16("\xE9\xFF\xA0"), u"\u00E9\u00FF\u00A0");
    // The five undefined bytes become the C1 control of the same value.
    EXPECT_EQ(Cp1252ToU16("\x81\x8D\x8F\x90\x9D"), u"\u0081\u008D\u008F\u0090\u009D");
    // Covers all 256 values, the undefined five and zero included. Building the string with a
    // count of 1 keeps byte 0 as a character.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(U16ToCp1252(Cp1252ToU16(one)), one) << "byte " << b;
    }
}

TEST(Cp1252, UnmappableBecomesQuestionMark)
{
    EXPECT_EQ(U16ToCp1252(u"\u20AC\u00E9"), "\x80\xE9");
    EXPECT_EQ(U16ToCp1252(u"a\u0100b"), "a?b");
    EXPECT_EQ(U16ToCp1252(u"\U0001F600"), "?"); // a pair is one character
    // Byte 85 already stands for the ellipsis U+2026, so U+0085 has no byte left, unlike U+0081
    // above.
    EXPECT_EQ(U16ToCp1252(u"\u0085"), "?");     // C1 control without a byte
}

TEST(Bytes, WidenAndNarrowKeepTheLowByte)
{
    EXPECT_EQ(WidenBytes("a\xE9\xFF"), u"a\u00E9\u00FF");
    // U+20AC is cut to its low byte AC. Narrowing is therefore reversible only for units below
    // U+0100, which is what the loop over all bytes relies on.
    EXPECT_EQ(NarrowToBytes(u"a\u00E9\u20AC"), "a\xE9\xAC");
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(NarrowToBytes(WidenBytes(all)), all);
}

TEST(WideStrings, LengthAndCompare)
{
    EXPECT_EQ(WStrLen(u""), 0u);
    EXPECT_EQ(WStrLen(u"abc"), 3u);
    EXPECT_EQ(WStrLen(nullptr), 0u);

    EXPECT_EQ(WStrCmp(u"abc", u"abc"), 0);
    EXPECT_LT(WStrCmp(u"abc", u"abd"), 0);
    EXPECT_GT(WStrCmp(u"abc", u"ab"), 0);
    // As signed 16-bit values FFFF would be -1 and sort before "a".
    EXPECT_GT(WStrCmp(u"\uFFFF", u"a"), 0); // unsigned comparison
    EXPECT_LT(WStrCmp(u"B", u"a"), 0);      // case counts
}

TEST(WideStrings, CaseInsensitiveOverAsciiAndLatin1)
{
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        // Only the sign of a result is compared, so the functions are free to return any
        // magnitude.
        int sign;
    };
    // The last case tells the direction of folding: '[' is 5B and 'a' is 61, so it sorts first in
    // lower case, but after 'A', 41, in upper case.
    const Case cases[] = {
        {u"Graphics", u"GRAPHICS", 0},
        {u"\u00C9T\u00C9", u"\u00E9t\u00E9", 0}, // ÉTÉ / été
        {u"\u00D7", u"\u00F7", -1},              // × and ÷ are not a case pair
        {u"abc", u"ABD", -1},
        {u"abcd", u"ABC", 1},
        {u"", u"", 0},
        {u"[", u"a", -1}, // compared in lower case, as _wcsicmp: '[' < 'a'
    };
    for (const Case& c : cases) {
        const int r = WStrICmp(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << "case " << (&c - cases);
        // The overload taking views must agree with the one taking pointers on every case.
        const int v = WStrICmp(std::u16string_view(c.a), std::u16string_view(c.b));
        EXPECT_EQ((v > 0) - (v < 0), c.sign) << "view case " << (&c - cases);
    }
    EXPECT_EQ(WToLower(u'Q'), u'q');
    EXPECT_EQ(WToLower(u'\u00DE'), u'\u00FE');
    // Letters in this range differ from their lower case by 20 hex, and D7 + 20 would give F7, the
    // division sign, so this one needs an exception.
    EXPECT_EQ(WToLower(u'\u00D7'), u'\u00D7');
    EXPECT_EQ(WToLower(u'1'), u'1');
    EXPECT_EQ(WToUpper(u'\u00FE'), u'\u00DE');
}

TEST(WideStrings, BoundedCopyAlwaysTerminates)
{
    // Room for three characters and the terminator, so "abc" just fits and "abcd" is cut to "abc"
    // with a false result.
    char16_t buf[4];
    EXPECT_TRUE(WStrCopy(buf, 4, u"abc"));
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_FALSE(WStrCopy(buf, 4, u"abcd"));
    EXPECT_EQ(std::u16string(buf), u"abc");
    // With a size of 1 only the terminator fits, so the result is an empty string and false.
    EXPECT_FALSE(WStrCopy(buf, 1, u"x"));
    EXPECT_EQ(buf[0], 0);
    // Null is copied as an empty string and counts as success.
    EXPECT_TRUE(WStrCopy(buf, 4, static_cast<const char16_t*>(nullptr)));
    EXPECT_EQ(buf[0], 0);
    buf[0] = u'z';
    EXPECT_FALSE(WStrCopy(buf, 0, u"a")); // nothing written
    EXPECT_EQ(buf[0], u'z');
}

} // namespace

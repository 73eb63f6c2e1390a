/*
 * Pins down the conversions between UTF-8 and UTF-16 with tables of cases. Well-formed text must
 * convert exactly in both directions. Malformed input is never refused: a bad UTF-8 byte becomes
 * the code unit of the same value, while a stray UTF-16 surrogate becomes U+FFFD, so neither of
 * these repairs can be undone by converting back.
 */
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using platform::utf16_to_utf8;
using platform::utf8_to_utf16;

struct UtfCase
{
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class UtfRoundTrip : public ::testing::TestWithParam<UtfCase>
{
};

TEST_P(UtfRoundTrip, ConvertsBothWays)
{
    EXPECT_EQ(utf8_to_utf16(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(utf16_to_utf8(GetParam().utf16), GetParam().utf8);
}

// U+1F39E lies above U+FFFF and needs a surrogate pair: less 0x10000 it is 0xF39E, whose upper
// bits give 0xD83C and lower ten bits 0xDF9E. The case with a NUL passes its length of 3, since a
// plain literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Text, UtfRoundTrip,
    ::testing::Values(UtfCase{"Empty", "", u""}, UtfCase{"Ascii", "TQ4400 USB", u"TQ4400 USB"},
                      UtfCase{"TwoBytes", "Kodak \xC3\xA9t\xC3\xA9", u"Kodak \u00E9t\u00E9"},
                      UtfCase{"ThreeBytes", "\xE2\x82\xAC 5", u"\u20AC 5"},
                      UtfCase{"FourBytesMakeAPair", "\xF0\x9F\x8E\x9E", u"\U0001F39E"},
                      UtfCase{"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const ::testing::TestParamInfo<UtfCase>& info) { return std::string(info.param.name); });

struct Latin1Case
{
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class Utf8Fallback : public ::testing::TestWithParam<Latin1Case>
{
};

// Older settings files were written in a single-byte code page.
TEST_P(Utf8Fallback, ByteThatStartsNoSequenceStandsForItself)
{
    EXPECT_EQ(utf8_to_utf16(GetParam().utf8), GetParam().utf16);
}

// The last four cases have the shape of sequences but encode forbidden values: C0 AF and E0 80 AF
// are long forms of U+002F, ED A0 80 is the surrogate U+D800, and F4 90 80 80 is U+110000, one
// past the last code point. Their bytes fall back one by one.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Fallback,
    ::testing::Values(Latin1Case{"Latin1Word", "caf\xE9", u"caf\u00E9"},
                      Latin1Case{"LoneContinuation", "\x80x", u"\u0080x"},
                      Latin1Case{"TruncatedAtEnd", "a\xE2\x82", u"a\u00E2\u0082"},
                      Latin1Case{"BrokenByAscii", "\xC3x", u"\u00C3x"},
                      Latin1Case{"Overlong", "\xC0\xAF", u"\u00C0\u00AF"},
                      Latin1Case{"OverlongThreeBytes", "\xE0\x80\xAF", u"\u00E0\u0080\u00AF"},
                      Latin1Case{"EncodedSurrogate", "\xED\xA0\x80", u"\u00ED\u00A0\u0080"},
                      Latin1Case{"BeyondUnicode", "\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080"}),
    [](const ::testing::TestParamInfo<Latin1Case>& info) { return std::string(info.param.name); });

TEST(Utf16ToUtf8, UnpairedSurrogateBecomesTheReplacementCharacter)
{
    // The expected literal is split because the b would otherwise be read as another digit of the
    // \xBD escape.
    EXPECT_EQ(utf16_to_utf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xEF\xBF\xBD"
                                                                           "b");
    EXPECT_EQ(utf16_to_utf8(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
    EXPECT_EQ(utf16_to_utf8(std::u16string{char16_t(0xD83C)}), "\xEF\xBF\xBD");
    // A low half before its high half is two strays, not a pair.
    EXPECT_EQ(utf16_to_utf8(std::u16string{char16_t(0xDF9E), char16_t(0xD83C)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace

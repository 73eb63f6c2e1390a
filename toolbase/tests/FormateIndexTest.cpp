/*
 * Tests FormateIndex, which puts a number into a file name pattern through its first integer
 * conversion. A table checks the text and the accept flag for widths, signs and refused patterns;
 * a second test checks that different numbers give different names, since a shared name would let
 * one file take the place of another.
 */
#include "toolbase/FormateIndex.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

struct CasFormat
{
    const char* nom;
    std::string motif;
    long long n;
    bool accepte;
    std::string attendu;
};

// Builds long expected padding by count: width 70 with the two digits of 12 needs 68 zeros.
std::string Zeros(std::size_t nb)
{
    return std::string(nb, '0');
}

class FormateIndexTest : public ::testing::TestWithParam<CasFormat>
{
};

TEST_P(FormateIndexTest, WritesTheNumberWholeOrRefusesAWidthNoNameHolds)
{
    const CasFormat& c = GetParam();
    // Filled beforehand so that an unchanged result is noticed: even a refusal must write to it,
    // namely the pattern itself.
    std::string resultat = "left over";
    EXPECT_EQ(motifs_fichiers::FormateIndex(c.motif, c.n, resultat), c.accepte);
    EXPECT_EQ(resultat, c.attendu);
}

// The widest width or precision accepted is 255, and 256 is refused. The sign counts in the width,
// so -42 in %05d gives -0042. Length modifiers do not narrow the number: %hhd keeps 300, where a
// signed char would give 44. After the first conversion a further %d stays as text, while %% still
// becomes a single %.
INSTANTIATE_TEST_SUITE_P(
    Cas, FormateIndexTest,
    ::testing::Values(CasFormat{"NoWidth", "scan%d.jpg", 7, true, "scan7.jpg"},
                      CasFormat{"ZeroFlagAlone", "scan%0d.jpg", 7, true, "scan7.jpg"},
                      CasFormat{"Width4", "scan%04d.jpg", 7, true, "scan0007.jpg"},
                      CasFormat{"Width63", "s%063d", 12, true, "s" + Zeros(61) + "12"},
                      CasFormat{"Width64", "s%064d", 12, true, "s" + Zeros(62) + "12"},
                      CasFormat{"Width70", "scan%070d.jpg", 12, true, "scan" + Zeros(68) + "12.jpg"},
                      CasFormat{"Width70LeftAligned", "%-70d|", 5, true, "5" + std::string(69, ' ') + "|"},
                      CasFormat{"Precision70", "%.70x", 255, true, Zeros(68) + "ff"},
                      CasFormat{"WidestAName", "%0255d", 3, true, Zeros(254) + "3"},
                      CasFormat{"WidthPastAName", "scan%0256d.jpg", 3, false, "scan%0256d.jpg"},
                      CasFormat{"PrecisionPastAName", "scan%.300d.jpg", 3, false, "scan%.300d.jpg"},
                      CasFormat{"HugeWidth", "scan%999999999d.jpg", 3, false, "scan%999999999d.jpg"},
                      CasFormat{"HugeWidthThenAnother", "%999999999d_%d", 3, false, "%999999999d_%d"},
                      CasFormat{"Negative", "scan%d", -5, true, "scan-5"},
                      CasFormat{"NegativePadded", "scan%05d", -42, true, "scan-0042"},
                      CasFormat{"NegativeWidth70", "%070d", -1, true, "-" + Zeros(68) + "1"},
                      CasFormat{"NegativeUnsigned", "%u", -1, true, "18446744073709551615"},
                      CasFormat{"NegativeHex", "%x", -1, true, "ffffffffffffffff"},
                      CasFormat{"Smallest", "%d", LLONG_MIN, true, "-9223372036854775808"},
                      CasFormat{"ShortLengthDoesNotWrap", "%hhd", 300, true, "300"},
                      CasFormat{"SecondConversionIsText", "%d_%d%%", 1, true, "1_%d%"},
                      CasFormat{"NoIntegerConversion", "scan%s.jpg", 1, false, "scan%s.jpg"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(FormateIndex, TwoNumbersNeverShareANameWhateverTheWidth)
{
    // The widths lie on both sides of 64 and go up to the limit. For %.0d, C prints nothing at all
    // for 0, which still differs from the other numbers.
    for (const char* motif : {"%d", "%063d", "%064d", "%070d", "%0255d", "%.0d", "%-70x", "%+o"})
    {
        std::string premier;
        std::string second;
        ASSERT_TRUE(motifs_fichiers::FormateIndex(motif, 0, premier)) << motif;
        // 1LL << 40 has 32 zero low bits, so a number cut to 32 bits would give the same name as
        // 0.
        for (long long n : {1LL, 2LL, -1LL, 1LL << 40})
        {
            // Acceptance is required before comparing, because a refused pattern returns the same
            // text for every number.
            ASSERT_TRUE(motifs_fichiers::FormateIndex(motif, n, second)) << motif;
            EXPECT_NE(premier, second) << motif << " " << n;
        }
    }
}

} // namespace

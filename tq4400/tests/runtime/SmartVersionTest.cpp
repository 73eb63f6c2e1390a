/*
 * Checks how CSmartVersion builds, parses, compares, steps and copies a version made of a major, a
 * minor, a build and a suffix. The object keeps a text beside these fields: the constructors and
 * the steps rebuild it, whereas setting one field leaves it as it was. Built texts join the parts
 * with dashes, whatever separators were read.
 */
#include "runtime/SmartVersion.h"

#include <gtest/gtest.h>

#include <string>

TEST(SmartVersionText, NumbersBuildTheText)
{
    EXPECT_STREQ(CSmartVersion(1, 6, 0).Donne_Texte(), "1-6-0");
    EXPECT_STREQ(CSmartVersion(1, 6, 0, "beta").Donne_Texte(), "1-6-0-beta");
    EXPECT_STREQ(CSmartVersion(1, 6, 0, "").Donne_Texte(), "1-6-0");
}

TEST(SmartVersionText, NumbersAreCutToTheirWidthsAndSuffixToEight)
{
    // Major and minor keep 8 bits and build 16: 300 - 256 = 44, 257 - 256 = 1 and 65537 - 65536 =
    // 1.
    const CSmartVersion version(300, 257, 65537, "abcdefghij");
    EXPECT_EQ(version.Donne_Majeur(), 44);
    EXPECT_EQ(version.Donne_Mineur(), 1);
    EXPECT_EQ(version.Donne_Build(), 1);
    EXPECT_STREQ(version.Donne_Suffixe(), "abcdefgh");
    EXPECT_STREQ(version.Donne_Texte(), "44-1-1-abcdefgh");
}

TEST(SmartVersionText, WidestTextFits)
{
    // 3 + 1 + 3 + 1 + 5 + 1 + 8 = 22 characters, the longest text the field widths allow. That is
    // more than the twenty kept by Affecte_Texte.
    EXPECT_STREQ(CSmartVersion(255, 255, 65535, "12345678").Donne_Texte(), "255-255-65535-12345678");
}

// The text to read and the fields expected from it; rebuilt is the text made from those fields,
// not the one read.
struct ParseCase
{
    const char* name;
    const char* text;
    int major;
    int minor;
    int build;
    const char* suffix;
    const char* rebuilt;
};

class SmartVersionParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(SmartVersionParse, ReadsTheParts)
{
    const ParseCase& c = GetParam();
    const CSmartVersion version(c.text);
    EXPECT_EQ(version.Donne_Majeur(), c.major);
    EXPECT_EQ(version.Donne_Mineur(), c.minor);
    EXPECT_EQ(version.Donne_Build(), c.build);
    EXPECT_STREQ(version.Donne_Suffixe(), c.suffix);
    EXPECT_STREQ(version.Donne_Texte(), c.rebuilt);
}

// The first three separators end the numbers and the rest is the suffix, its own separators
// included. Missing parts, text without digits and null give zeros. 9999999999 is 0x2540BE3FF,
// whose low byte is 255; the largest 32-bit int ends in the same byte, so 255 holds whether the
// number wraps or is capped first.
INSTANTIATE_TEST_SUITE_P(Texts, SmartVersionParse,
                         testing::Values(ParseCase{"Dots", "2.0.0", 2, 0, 0, "", "2-0-0"},
                                         ParseCase{"TwoParts", "1_6", 1, 6, 0, "", "1-6-0"},
                                         ParseCase{"MajorOnly", "3", 3, 0, 0, "", "3-0-0"},
                                         ParseCase{"SuffixKeepsSeparators", "1.2.3.rc1.x", 1, 2, 3, "rc1.x",
                                                   "1-2-3-rc1.x"},
                                         ParseCase{"MajorKeepsLowBits", "300", 44, 0, 0, "", "44-0-0"},
                                         ParseCase{"MixedSeparators", "4:5/6\\ab", 4, 5, 6, "ab", "4-5-6-ab"},
                                         ParseCase{"BlankAndTab", "7 8\t9", 7, 8, 9, "", "7-8-9"},
                                         ParseCase{"NoDigits", "abc", 0, 0, 0, "", "0-0-0"},
                                         ParseCase{"Empty", "", 0, 0, 0, "", "0-0-0"},
                                         ParseCase{"Null", nullptr, 0, 0, 0, "", "0-0-0"},
                                         ParseCase{"OnlyFirstTwentyRead", "1.2.3.abcdefghijklmnopqrstuvwxyz",
                                                   1, 2, 3, "abcdefgh", "1-2-3-abcdefgh"},
                                         ParseCase{"HugeNumber", "9999999999.1", 255, 1, 0, "", "255-1-0"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CompareCase
{
    const char* name;
    const char* left;
    const char* right;
    int result;
};

class SmartVersionCompare : public testing::TestWithParam<CompareCase>
{
};

TEST_P(SmartVersionCompare, ComparesFieldByField)
{
    const CSmartVersion left(GetParam().left);
    const CSmartVersion right(GetParam().right);
    EXPECT_EQ(left.Compare(right), GetParam().result);
    // Swapping the sides must negate the result, and an equal pair gives 0 both ways.
    EXPECT_EQ(right.Compare(left), -GetParam().result);
}

// The first pair would tie if the build were added to a minor shifted by eight bits: 2 * 256 + 300
// and 3 * 256 + 44 are both 812. The build of 256 against 1-1-0 guards the same limit.
INSTANTIATE_TEST_SUITE_P(Pairs, SmartVersionCompare,
                         testing::Values(CompareCase{"LargeBuildDoesNotSpillIntoMinor", "1-2-300", "1-3-44",
                                                     -1},
                                         CompareCase{"MajorDecidesFirst", "2-0-0", "1-255-65535", 1},
                                         CompareCase{"BuildBelowNextMinor", "1-0-256", "1-1-0", -1},
                                         CompareCase{"Equal", "3-1-3", "3.1.3", 0},
                                         CompareCase{"SuffixIgnored", "1-2-3-a", "1-2-3-b", 0},
                                         CompareCase{"BuildDecidesLast", "1-2-4", "1-2-3", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmartVersionSteps, StepsStopAtTheEnds)
{
    CSmartVersion top(255, 0, 0);
    // A step past the end of a field returns false and changes nothing; it neither carries into
    // nor borrows from a neighbouring field.
    EXPECT_FALSE(top.IncrementeMajeur());
    EXPECT_STREQ(top.Donne_Texte(), "255-0-0");
    CSmartVersion low(1, 0, 0);
    EXPECT_FALSE(low.DecrementeBuild());
    EXPECT_FALSE(low.DecrementeMineur());
    EXPECT_TRUE(low.DecrementeMajeur());
    EXPECT_STREQ(low.Donne_Texte(), "0-0-0");
    CSmartVersion build(1, 2, 65535, "x");
    EXPECT_FALSE(build.IncrementeBuild());
    EXPECT_TRUE(build.IncrementeMineur());
    EXPECT_TRUE(build.DecrementeBuild());
    EXPECT_STREQ(build.Donne_Texte(), "1-3-65534-x");
}

TEST(SmartVersionSetters, ChangeOnlyTheirField)
{
    CSmartVersion version(1, 2, 3);
    version.Affecte_Majeur(9);
    version.Affecte_Suffixe("abcdefghijk");
    // The major is already 9 here, yet the text still shows the numbers given at construction.
    EXPECT_STREQ(version.Donne_Texte(), "1-2-3");
    EXPECT_STREQ(version.Donne_Suffixe(), "abcdefgh");
    version.Affecte_Texte("0123456789012345678901234");
    // Twenty of the 25 characters are kept, and they are not parsed: the major stays 9.
    EXPECT_STREQ(version.Donne_Texte(), "01234567890123456789");
    EXPECT_EQ(version.Donne_Majeur(), 9);
}

TEST(SmartVersionCopy, CopiesEveryField)
{
    CSmartVersion original(4, 5, 6, "rc");
    // A text unlike the fields proves that the copy takes it over; one rebuilt from the fields
    // would read 4-5-6-rc.
    original.Affecte_Texte("custom");
    const CSmartVersion copy(original);
    EXPECT_EQ(copy.Donne_Majeur(), 4);
    EXPECT_STREQ(copy.Donne_Suffixe(), "rc");
    EXPECT_STREQ(copy.Donne_Texte(), "custom");
}

/*
 * Checks the rules of a filtering edit field through plain function calls, with no window
 * involved. Settings are built by one helper, and parameter tables then drive three groups of
 * tests: the text left when editing ends, the characters taken while typing, and the integer and
 * decimal read from a text. The cases share no state, so rows can be added or reordered freely. A
 * row's first member, where it is a name, becomes part of the test's name.
 */
#include "shell/FilterEditRules.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using R = SFilterEditReglages;

R Reglages(int mode, int nombre = R::NombreEntier, int longueur = 0, int largeurDonnee = 0, int decimales = 0,
           int casse = R::CasseAucune)
{
    R r;
    r.mode = mode;
    r.nombre = nombre;
    r.longueurMax = longueur;
    // The stored width is one more than the argument: a row giving 4 sets largeur to 5, and the
    // default 0 sets it to 1.
    r.largeur = largeurDonnee + 1;
    r.decimales = decimales;
    r.casse = casse;
    return r;
}

struct FormatCase
{
    const char* name;
    R reglages;
    std::string texte;
    std::string attendu;
};

class FilterEditFormatTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FilterEditFormatTest, FormatsWhenEditingEnds)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FilterEditFormate(c.reglages, c.texte), c.attendu);
}

// The sign counts within the length limit: with 4, "7" becomes "0007" unsigned but "+007" signed,
// and a typed "+5" with limit 3 gives "+05", not a second sign. Decimals stop at a comma, so "1,5"
// with two decimals gives "1.00". -3.25 is exact in binary, so one decimal is a tie, and "-3.2"
// pins rounding to the even digit. In the last row the UTF-8 bytes of the accented letters stay as
// they are while d and j change case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterEditFormatTest,
    ::testing::Values(
        FormatCase{"DigitsPaddedToTheLimit", Reglages(R::ModeChiffres, R::NombreEntier, 4), "7", "0007"},
        FormatCase{"DigitsWithoutLimitUnchanged", Reglages(R::ModeChiffres), "007", "007"},
        FormatCase{"DigitsAlreadyFull", Reglages(R::ModeChiffres, R::NombreEntier, 3), "123", "123"},
        FormatCase{"DecimalReadUpToTheComma", Reglages(R::ModeChiffres, R::NombreDecimal, 0, 4, 2), "1,5",
                   "1.00"},
        FormatCase{"DecimalWithoutLeadingBlanks", Reglages(R::ModeChiffres, R::NombreDecimal, 0, 8, 3),
                   "2.25", "2.250"},
        FormatCase{"DecimalOfNothingIsZero", Reglages(R::ModeChiffres, R::NombreDecimal, 0, 4, 1), "", "0.0"},
        FormatCase{"SignedDecimalGetsPlus", Reglages(R::ModeChiffresSignes, R::NombreDecimal, 0, 4, 2), "2.5",
                   "+2.50"},
        FormatCase{"SignedDecimalPlusStaysOnTheDigits",
                   Reglages(R::ModeChiffresSignes, R::NombreDecimal, 0, 9, 2), "2.5", "+2.50"},
        FormatCase{"SignedNegativeDecimal", Reglages(R::ModeChiffresSignes, R::NombreDecimal, 0, 6, 1),
                   "-3.25", "-3.2"},
        FormatCase{"SignedZeroIsPositive", Reglages(R::ModeChiffresSignes, R::NombreDecimal, 0, 3, 1), "0",
                   "+0.0"},
        FormatCase{"SignedIntegerGetsPlus", Reglages(R::ModeChiffresSignes), "12", "+12"},
        FormatCase{"SignedIntegerFillsTheLimit", Reglages(R::ModeChiffresSignes, R::NombreEntier, 4), "7",
                   "+007"},
        FormatCase{"SignedNegativeIntegerFillsTheLimit", Reglages(R::ModeChiffresSignes, R::NombreEntier, 4),
                   "-7", "-007"},
        FormatCase{"SignedIntegerKeepsOneSign", Reglages(R::ModeChiffresSignes, R::NombreEntier, 3), "+5",
                   "+05"},
        FormatCase{"LettersToUpper", Reglages(R::ModeLettres, 0, 0, 0, 0, R::CasseMajuscules), "ab0c",
                   "AB0C"},
        FormatCase{"AnyToLower", Reglages(R::ModeTout, 0, 0, 0, 0, R::CasseMinuscules), "Serial-AB 12",
                   "serial-ab 12"},
        FormatCase{"LettersAndDigitsUnchanged", Reglages(R::ModeLettresChiffres), "aB3", "aB3"},
        FormatCase{"OtherBytesKept", Reglages(R::ModeTout, 0, 0, 0, 0, R::CasseMajuscules),
                   "d\xc3\xa9j\xc3\xa0", "D\xc3\xa9J\xc3\xa0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CharCase
{
    int mode;
    int nombre;
    const char* acceptes;
    const char* refuses;
};

class FilterEditCharTest : public ::testing::TestWithParam<CharCase>
{
};

TEST_P(FilterEditCharTest, TakesOnlyTheCharactersOfItsMode)
{
    const CharCase& c = GetParam();
    const R r = Reglages(c.mode, c.nombre);
    // The cast keeps a byte above 0x7F from turning negative where plain char is signed. An empty
    // list ends the loop at once, so a row may leave either side blank.
    for (const char* p = c.acceptes; *p; ++p)
        EXPECT_TRUE(FilterEditAccepte(r, static_cast<unsigned char>(*p))) << "'" << *p << "'";
    for (const char* p = c.refuses; *p; ++p)
        EXPECT_FALSE(FilterEditAccepte(r, static_cast<unsigned char>(*p))) << "'" << *p << "'";
    EXPECT_TRUE(FilterEditAccepte(r, '\b')) << "control characters always pass";
    EXPECT_TRUE(FilterEditAccepte(r, '\r'));
}

// Typing is stricter than formatting: a signed integer refuses '+' and '-' here, although the
// format adds a sign. ModeLettres takes '0' but not '1' or '9'. The unknown mode 7 takes the same
// kinds of character as ModeTout.
INSTANTIATE_TEST_SUITE_P(Cases, FilterEditCharTest,
                         ::testing::Values(CharCase{R::ModeChiffres, R::NombreEntier, "0189", "a.,+- "},
                                           CharCase{R::ModeChiffres, R::NombreDecimal, "09.,", "a+-e "},
                                           CharCase{R::ModeChiffresSignes, R::NombreEntier, "09", "+-.,a"},
                                           CharCase{R::ModeChiffresSignes, R::NombreDecimal, "09+-.,", "ae "},
                                           CharCase{R::ModeLettres, R::NombreEntier, "azAZ0", "19 -_."},
                                           CharCase{R::ModeLettresChiffres, R::NombreEntier, "azAZ09",
                                                    " -_."},
                                           CharCase{R::ModeTout, R::NombreEntier, "aZ09 -_.,+", ""},
                                           CharCase{7, R::NombreEntier, "a0 -", ""}));

// The character goes in as one code point, unlike the format cases, which hold UTF-8 bytes.
TEST(FilterEditRulesTest, NonAsciiLettersAreNotLettersOfTheCLocale)
{
    EXPECT_FALSE(FilterEditAccepte(Reglages(R::ModeLettres), U'\u00e9'));
    EXPECT_TRUE(FilterEditAccepte(Reglages(R::ModeTout), U'\u00e9'));
}

struct ValueCase
{
    std::string texte;
    int entier;
    double decimal;
};

class FilterEditValueTest : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(FilterEditValueTest, ReadsLikeAtoiAndAtof)
{
    const ValueCase& c = GetParam();
    EXPECT_EQ(FilterEditEntier(c.texte), c.entier);
    EXPECT_DOUBLE_EQ(FilterEditDecimal(c.texte), c.decimal);
}

// Reading skips leading blanks and stops at the first character that does not fit: "  12x" gives
// 12, "1,5" gives 1 for both types, and "+-1" gives 0 because a second sign is no digit. The
// integer drops the fraction towards zero, so "-3.5" reads as -3.
INSTANTIATE_TEST_SUITE_P(Cases, FilterEditValueTest,
                         ::testing::Values(ValueCase{"0007", 7, 7.0}, ValueCase{"+2.50", 2, 2.5},
                                           ValueCase{"-3.5", -3, -3.5}, ValueCase{"  12x", 12, 12.0},
                                           ValueCase{"1,5", 1, 1.0}, ValueCase{"", 0, 0.0},
                                           ValueCase{"abc", 0, 0.0}, ValueCase{"+-1", 0, 0.0}));

} // namespace

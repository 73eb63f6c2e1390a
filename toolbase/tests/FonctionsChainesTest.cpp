/*
 * Tests free functions on text: hexadecimal parsing, search and replacement, size labels, quoted
 * arguments, conversion between narrow and 16-bit text, and printf-style formatting. Most groups
 * pair a table of cases with one small test body. The conversion tests fill their buffers with
 * marker values first, so that a missing terminator or a write too far becomes visible.
 */
#include "toolbase/FonctionsChaines.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace
{

struct CasHexa
{
    const char* nom;
    const char* texte;
    bool ok;
    unsigned long valeur;
};

class ToHexaTest : public ::testing::TestWithParam<CasHexa>
{
};

TEST_P(ToHexaTest, ParsesDigits)
{
    // A start value other than any expected one shows that the result is written in every case,
    // even for an empty text or a refused digit.
    unsigned long valeur = 12345;
    EXPECT_EQ(ToHexa(GetParam().texte, valeur), GetParam().ok);
    EXPECT_EQ(valeur, GetParam().valeur);
}

// The value is shifted by four bits before the next digit is examined, so "1G" fails with 0x10
// rather than 1. Only 32 bits are kept: with nine digits the leading 1 drops out, even where
// unsigned long has 64 bits.
INSTANTIATE_TEST_SUITE_P(Cas, ToHexaTest,
                         ::testing::Values(CasHexa{"LowerCase", "1f", true, 31},
                                           CasHexa{"EightF", "FFFFFFFF", true, 4294967295ul},
                                           CasHexa{"BadLetterKeepsShiftedDigits", "1G", false, 0x10},
                                           CasHexa{"Empty", "", true, 0},
                                           CasHexa{"NinthDigitPushesFirstOut", "123456789", true, 0x23456789},
                                           CasHexa{"MixedCase", "aBcD", true, 0xABCD}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The returned index counts from the start of the text, not from the given position. A position at
// the end or negative, or a null pattern, gives -1.
TEST(FindAfterPosTest, FindsFromPosition)
{
    const std::string texte = "a,b,c";
    EXPECT_EQ(FindAfterPos(texte, ",", 2), 3);
    EXPECT_EQ(FindAfterPos(texte, ",", 0), 1);
    EXPECT_EQ(FindAfterPos(texte, ",", 4), -1);
    EXPECT_EQ(FindAfterPos(texte, ",", 5), -1);
    EXPECT_EQ(FindAfterPos(texte, ",", -1), -1);
    EXPECT_EQ(FindAfterPos(texte, nullptr, 0), -1);
}

TEST(ReplaceInStringTest, ReplacesEveryOccurrence)
{
    std::string texte = "a\\b\\c";
    ReplaceInString(texte, '\\', '/');
    EXPECT_EQ(texte, "a/b/c");
    // Replacing a character by itself must end: a loop that searched again from the start until
    // none was left would run forever.
    ReplaceInString(texte, '/', '/');
    EXPECT_EQ(texte, "a/b/c");
}

struct CasTaille
{
    const char* nom;
    unsigned long taille;
    const char* attendu;
};

class LibelleTailleTest : public ::testing::TestWithParam<CasTaille>
{
};

TEST_P(LibelleTailleTest, PrintsWithUnit)
{
    EXPECT_EQ(Donne_LibelleTaille(GetParam().taille, "o"), GetParam().attendu);
}

// Units change at powers of 1024. Ko values are whole and cut, not rounded: 1536 gives 1 and
// 1048575 gives 1023. From Mo upwards two decimals are shown, so 1572864 / 1048576 prints as 1.50.
INSTANTIATE_TEST_SUITE_P(Cas, LibelleTailleTest,
                         ::testing::Values(CasTaille{"Bytes", 1023, "1023 o"}, CasTaille{"Zero", 0, "0 o"},
                                           CasTaille{"Kilo", 1536, "1 Ko"},
                                           CasTaille{"KiloTop", 1048575, "1023 Ko"},
                                           CasTaille{"Mega", 1572864, "1.50 Mo"},
                                           CasTaille{"Giga", 1073741824ul * 3 / 2, "1.50 Go"}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(LibelleTailleTest, DecimalPointIgnoresLocale)
{
    const char* ancien = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string sauve = ancien ? ancien : "C";
    // A failed setlocale leaves the current locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(Donne_LibelleTaille(1572864, "o"), "1.50 Mo");
    std::setlocale(LC_NUMERIC, sauve.c_str());
}

struct CasArgument
{
    const char* nom;
    const char* texte;
    const char* cle;
    const char* attendu;
};

class ExtraitArgumentTest : public ::testing::TestWithParam<CasArgument>
{
};

TEST_P(ExtraitArgumentTest, ExtractsQuotedValue)
{
    EXPECT_EQ(ExtraitArgument(GetParam().texte, GetParam().cle), GetParam().attendu);
}

// The value is the text between the quotes that follow the name. An absent name and an unclosed
// quote both give an empty string, so the caller cannot tell them from an empty value. The last
// two cases end at or just after the name, where looking for the opening quote must not run past
// the end.
INSTANTIATE_TEST_SUITE_P(Cas, ExtraitArgumentTest,
                         ::testing::Values(CasArgument{"Present", "size=\"12\"", "size", "12"},
                                           CasArgument{"Absent", "size=\"12\"", "width", ""},
                                           CasArgument{"Second", "a=\"1\" b=\"two\"", "b", "two"},
                                           CasArgument{"NoClosingQuote", "size=\"12", "size", ""},
                                           CasArgument{"NameAtEnd", "x size", "size", ""},
                                           CasArgument{"NameOneBeforeEnd", "size=", "size", ""}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The buffer is full of x, so the zero after "abc" can only come from the copy. Both functions
// copy bytes here, as the text type is narrow.
TEST(ConversionTest, NarrowCopyKeepsTerminator)
{
    char destination[8] = "xxxxxxx";
    ChaineTCharVersChar("abc", destination);
    EXPECT_STREQ(destination, "abc");
    ChaineCharVersTChar("", destination);
    EXPECT_STREQ(destination, "");
}

TEST(ConversionTest, WideConversionDecodesAccentsAndAstralCharacters)
{
    const std::string source = "Réglage 🎞 ok";
    // UTF-16 never needs more units than UTF-8 needs bytes, so the byte count plus a terminator is
    // enough room. The 0xFFFF fill shows that the final zero is written by the call.
    std::vector<unsigned short> large(source.size() + 1, 0xFFFF);
    ChaineTCharVersWChar(source.c_str(), large.data());
    EXPECT_EQ(large[1], 0x00E9);
    // The film character is U+1F39E, outside the 16-bit range, and becomes a surrogate pair:
    // 0xF39E remains after subtracting 0x10000, its high bits give 0xD83C and its low ten bits
    // 0xDF9E.
    EXPECT_EQ(large[8], 0xD83C);
    EXPECT_EQ(large[9], 0xDF9E);
    std::size_t n = 0;
    while (large[n])
        ++n;
    // Ten ASCII characters, one unit for é and two for the film character make 13.
    EXPECT_EQ(n, 13u);
}

TEST(ConversionTest, AsciiRoundTripIsExact)
{
    const std::string source = "Parametres/scan.ini";
    std::vector<unsigned short> large(source.size() + 1);
    ChaineTCharVersWChar(source.c_str(), large.data());
    std::vector<char> retour(source.size() + 1, 'x');
    ChaineWCharVersTChar(large.data(), retour.data());
    EXPECT_EQ(std::string(retour.data()), source);
}

// A lone 0xE9 is not valid UTF-8, so the text is read as Latin-1, where the byte value is the
// character code.
TEST(ConversionTest, SingleByteTextConvertsAsLatin1)
{
    const char source[] = {'c', 'a', 'f', static_cast<char>(0xE9), 0};
    unsigned short large[5];
    ChaineTCharVersWChar(source, large);
    EXPECT_EQ(large[3], 0x00E9);
    EXPECT_EQ(large[4], 0);
}

// The output size is not passed, so callers rely on this bound: wide length plus one byte. Here
// that is three bytes, taken by one é and the terminator, and the fourth must stay x.
TEST(ConversionTest, NarrowOutputNeverExceedsWideLengthPlusOne)
{
    // Two wide characters give room for two bytes: the second "é" does not fit.
    const unsigned short large[] = {0x00E9, 0x00E9, 0};
    char sortie[4] = {'x', 'x', 'x', 'x'};
    ChaineWCharVersTChar(large, sortie);
    EXPECT_STREQ(sortie, "é");
    EXPECT_EQ(sortie[3], 'x');
}

TEST(ConversionTest, NullArgumentsDoNothing)
{
    char destination[2] = "y";
    ChaineTCharVersChar(nullptr, destination);
    ChaineTCharVersWChar(nullptr, nullptr);
    ChaineWCharVersTChar(nullptr, destination);
    EXPECT_STREQ(destination, "y");
}

} // namespace

// 3000 characters exceed the usual fixed buffers, and the number after them shows that the end of
// the text is not lost.
TEST(FormateTexteTest, KeepsTextOfAnyLength)
{
    const std::string long_(3000, 'x');
    EXPECT_EQ(FormateTexte("%s|%d", long_.c_str(), 42), long_ + "|42");
    EXPECT_EQ(FormateTexte("%s", ""), "");
    EXPECT_EQ(FormateTexte("%.2f %s", 1.5, "ok"), "1.50 ok");
}

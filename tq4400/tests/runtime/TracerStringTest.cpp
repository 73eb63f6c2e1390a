/*
 * Checks CTracerString, a text that starts in an inline room of 1024 characters and moves to heap
 * blocks that grow fourfold. The first tests cover growth and exchange, the next ones plain and
 * formatted text. The others call EstimeLongueurFormat, which walks a format and its arguments to
 * predict the room needed. Estimates include the terminator, which is why expected values are
 * written as 1 plus the share of the text.
 */
#include "runtime/TracerString.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace
{

// Turns the arguments written in a test into the va_list that the estimate takes. The list is not
// read again after the call, because a function that steps through it may leave it indeterminate.
std::size_t Estime(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::size_t estimate = CTracerString::EstimeLongueurFormat(format, args);
    va_end(args);
    return estimate;
}

} // namespace

TEST(TracerStringGrowth, ShortTextStaysInline)
{
    CTracerString text;
    text.Affecte(std::string(1022, 'a').c_str());
    text.AjouteCaractere('b');
    // 1023 characters and the terminator fill the 1024 exactly; the next test adds the one that no
    // longer fits.
    EXPECT_EQ(text.Longueur(), 1023u);
    EXPECT_FALSE(text.EstSurTas());
    EXPECT_EQ(text.Capacite(), 1024u);
}

TEST(TracerStringGrowth, CharacterPastInlineCapacityMovesToHeap)
{
    CTracerString text;
    text.Affecte(std::string(1023, 'a').c_str());
    EXPECT_FALSE(text.EstSurTas());
    text.AjouteCaractere('b');
    EXPECT_TRUE(text.EstSurTas());
    EXPECT_EQ(text.Capacite(), 4096u);
    EXPECT_EQ(text.Longueur(), 1024u);
    EXPECT_EQ(text.Caractere(1023), 'b');
    // The terminator now sits at index 1024, which the inline room did not have.
    EXPECT_EQ(text.Texte()[1024], '\0');
}

struct ReserveCase
{
    std::size_t asked;
    std::size_t capacity;
};

class TracerStringReserve : public testing::TestWithParam<ReserveCase>
{
};

TEST_P(TracerStringReserve, GrowsFourfold)
{
    CTracerString text;
    text.Affecte("keep");
    text.Reserve(GetParam().asked);
    EXPECT_EQ(text.Capacite(), GetParam().capacity);
    EXPECT_STREQ(text.Texte(), "keep");
}

// The capacity is multiplied by four until it suffices: 4096 falls short of 5000, so 16384 is
// taken, and 70000 passes 65536 and takes 262144. Asking for exactly 1024 causes no growth.
INSTANTIATE_TEST_SUITE_P(Capacities, TracerStringReserve,
                         testing::Values(ReserveCase{1024, 1024}, ReserveCase{1025, 4096},
                                         ReserveCase{5000, 16384}, ReserveCase{70000, 262144},
                                         ReserveCase{262145, 1048576}),
                         [](const auto& info) { return "Asked" + std::to_string(info.param.asked); });

struct ExchangeCase
{
    std::size_t first;
    std::size_t second;
};

class TracerStringExchange : public testing::TestWithParam<ExchangeCase>
{
};

// Texts inline and on the heap, in every pairing: each side ends with the other's text, length and room, and
// heap text keeps its block.
TEST_P(TracerStringExchange, SwapsTextsWhereverTheyLive)
{
    const std::string firstText(GetParam().first, 'f');
    const std::string secondText(GetParam().second, 's');
    CTracerString first;
    CTracerString second;
    first.Affecte(firstText.c_str());
    second.Affecte(secondText.c_str());
    const std::size_t firstRoom = first.Capacite();
    const std::size_t secondRoom = second.Capacite();
    // Null stands for an inline text, so the pointer also tells which side must be on the heap
    // after the swap.
    const char* firstBlock = first.EstSurTas() ? first.Texte() : nullptr;
    const char* secondBlock = second.EstSurTas() ? second.Texte() : nullptr;

    first.Echange(second);

    EXPECT_EQ(std::string(first.Texte(), first.Longueur()), secondText);
    EXPECT_EQ(std::string(second.Texte(), second.Longueur()), firstText);
    EXPECT_EQ(first.Capacite(), secondRoom);
    EXPECT_EQ(second.Capacite(), firstRoom);
    EXPECT_EQ(first.EstSurTas(), secondBlock != nullptr);
    EXPECT_EQ(second.EstSurTas(), firstBlock != nullptr);
    if (secondBlock)
    {
        EXPECT_EQ(first.Texte(), secondBlock);
    }
    if (firstBlock)
    {
        EXPECT_EQ(second.Texte(), firstBlock);
    }
    // Both stay usable: appending after the swap grows from the new room.
    first.AjouteTexte("+", 1);
    second.AjouteTexte("+", 1);
    // When the text received is 1023 characters long and inline, this one character more forces
    // the move to the heap.
    EXPECT_EQ(std::string(first.Texte()), secondText + "+");
    EXPECT_EQ(std::string(second.Texte()), firstText + "+");
    // An exchange with itself must neither lose nor free the text.
    first.Echange(first);
    EXPECT_EQ(std::string(first.Texte()), secondText + "+");
}

// 1023 is the longest inline text. The last pair has both texts on the heap with different rooms,
// 4096 and 1048576.
INSTANTIATE_TEST_SUITE_P(InlineAndHeap, TracerStringExchange,
                         testing::Values(ExchangeCase{0, 0}, ExchangeCase{10, 1023}, ExchangeCase{1023, 5000},
                                         ExchangeCase{70000, 3}, ExchangeCase{2000, 300000}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "With" +
                                    std::to_string(info.param.second);
                         });

TEST(TracerStringText, ZeroCharacterAppendsNothing)
{
    CTracerString text("ab");
    text.AjouteCaractere('\0');
    EXPECT_EQ(text.Longueur(), 2u);
}

TEST(TracerStringText, CharacterAtOrPastLengthIsZero)
{
    CTracerString text("ab");
    EXPECT_EQ(text.Caractere(1), 'b');
    EXPECT_EQ(text.Caractere(2), '\0');
    // 5000 is past the capacity too, so the index has to be checked before the character is read.
    EXPECT_EQ(text.Caractere(5000), '\0');
}

TEST(TracerStringText, AffecteCopiesVerbatim)
{
    CTracerString text("old");
    // To a printf formatter "% s" is a conversion that would read an argument, and none is given
    // here.
    text.Affecte("100% sure");
    EXPECT_STREQ(text.Texte(), "100% sure");
    text.Affecte(nullptr);
    EXPECT_EQ(text.Longueur(), 0u);
}

TEST(TracerStringFormat, AppendsFormattedText)
{
    CTracerString text("a=%d", 5);
    text.AppendFormat(" b=%s c=%05.1f", "x", 2.25);
    // 2.25 is exact in binary, so its tie rounds to the even digit, 2.2, and the width of five
    // pads it with zeros.
    EXPECT_STREQ(text.Texte(), "a=5 b=x c=002.2");
}

TEST(TracerStringFormat, TextLongerThanEstimateIsStoredWhole)
{
    CTracerString text;
    // %f writes 1e300 in full: 301 digits, the point and six decimals, 308 characters.
    text.AppendFormat("%f", 1e300);
    const std::string expected = std::to_string(1e300);
    EXPECT_EQ(std::string(text.Texte()), expected);
    EXPECT_EQ(text.Longueur(), expected.size());
}

TEST(TracerStringFormat, LongFormattedTextMovesToHeap)
{
    const std::string big(5000, 'z');
    CTracerString text("[%s]", big.c_str());
    EXPECT_EQ(text.Longueur(), 5002u);
    // 5002 characters and the terminator exceed 4096, so the next step, 16384, is needed.
    EXPECT_EQ(text.Capacite(), 16384u);
}

TEST(TracerStringFormat, NullStringArgumentIsPrintedSafely)
{
    const char* none = nullptr;
    CTracerString text;
    // Null is what the test is about; the formatter's own check makes it safe.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-overflow"
    text.AppendFormat("<%s>", none);
#pragma GCC diagnostic pop
    EXPECT_STREQ(text.Texte(), "<(null)>");
}

TEST(TracerStringEstimate, MissingFormatGivesZero)
{
    EXPECT_EQ(Estime(nullptr), 0u);
}

TEST(TracerStringEstimate, PlainCharactersCountOneEachPlusTerminator)
{
    EXPECT_EQ(Estime("abc"), 4u);
    EXPECT_EQ(Estime(""), 1u);
}

TEST(TracerStringEstimate, StringPrecisionCapsTheLength)
{
    // The precision of 3 limits the count although the argument has six characters.
    EXPECT_EQ(Estime("%.3s", "abcdef"), 1u + 3u);
    EXPECT_EQ(Estime("%s", "abcdef"), 1u + 6u);
}

TEST(TracerStringEstimate, DecimalWidthAboveBaseWins)
{
    // A decimal counts 23 unless its width or precision is larger: 10 changes nothing, 30 and 40
    // replace it.
    EXPECT_EQ(Estime("%10d", 1), 1u + 23u);
    EXPECT_EQ(Estime("%30d", 1), 1u + 30u);
    EXPECT_EQ(Estime("%.40d", 1), 1u + 40u);
    EXPECT_EQ(Estime("%x", 1u), 1u + 19u);
    EXPECT_EQ(Estime("%c", 'a'), 1u + 1u);
    EXPECT_EQ(Estime("%g", 1.0), 1u + 28u);
}

TEST(TracerStringEstimate, StarWidthIsTakenBeforeTheValue)
{
    // The star consumes 40 and the conversion 7. Taken in another order, the %s would read a
    // number as its pointer.
    EXPECT_EQ(Estime("%*d|%s", 40, 7, "abcd"), 1u + 40u + 1u + 4u);
}

TEST(TracerStringEstimate, SizedConversionUsesItsWholeArgument)
{
    // The 64-bit value must be taken whole from the list, so that the %s after it finds its own
    // pointer.
    EXPECT_EQ(Estime("%I64d%s", static_cast<long long>(1) << 40, "xy"), 1u + 23u + 2u);
    EXPECT_EQ(Estime("%lld%s", static_cast<long long>(1) << 40, "xy"), 1u + 23u + 2u);
}

TEST(TracerStringEstimate, PercentPairCountsOneAndLonePercentNothing)
{
    EXPECT_EQ(Estime("%%%s", "abc"), 1u + 1u + 3u);
    EXPECT_EQ(Estime("ab%"), 1u + 2u);
}

TEST(TracerStringFormat, ConversionTheEstimateCannotReadLeavesTheArgumentsAlone)
{
    // The thousands flag is the C library's own: the estimate must not take 5 for a text.
    CTracerString text("%'d %s", 5, "x");
    EXPECT_STREQ(text.Texte(), "5 x");
    // The 5 equals the number of characters after the first percent; neither argument is looked
    // at.
    EXPECT_EQ(Estime("%'d %s", 5, "x"), 1u + 5u);
}

TEST(TracerStringFormat, PrecisionBoundsATextWithoutTerminator)
{
    // With no terminator in the array, both the formatter and the estimate have to stop at the
    // precision instead of searching for a zero.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    CTracerString text("%.4s|%.*s", unterminated, 2, unterminated);
    EXPECT_STREQ(text.Texte(), "abcd|ab");
    EXPECT_EQ(Estime("%.*s", 3, unterminated), 1u + 3u);
}

/*
 * Checks both directions between a 32-bit value and its text: TexteRadix writes it in the radix of
 * the mode, and ValeurDepuisTexte finds the radix again from an x or b in front, or reads decimal
 * without one.
 */
#include "shell/TexteRadix.h"

#include <gtest/gtest.h>

namespace
{

struct ShownCase
{
    std::uint32_t value;
    int mode;
    const char* text;
};

class RegisterTextShown : public ::testing::TestWithParam<ShownCase>
{
};

TEST_P(RegisterTextShown, InEachRadixAndBack)
{
    const ShownCase& c = GetParam();
    EXPECT_EQ(TexteRadix(c.value, c.mode), c.text);
    // Modes 3 and -1 give an empty text, which has no value to read back.
    if (*c.text)
    {
        // 4294967295 is shown in decimal as "-1" and read as the int -1; the cast brings back the
        // same 32 bits.
        EXPECT_EQ(static_cast<std::uint32_t>(ValeurDepuisTexte(c.text)), c.value)
            << "the text reads back whole";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegisterTextShown,
    ::testing::Values(ShownCase{255, RADIX_HEXA, "xff"}, ShownCase{255, RADIX_BINAIRE, "b11111111"},
                      ShownCase{255, RADIX_DECIMAL, "255"}, ShownCase{0, RADIX_BINAIRE, "b0"},
                      ShownCase{0, RADIX_HEXA, "x0"}, ShownCase{4294967295u, RADIX_DECIMAL, "-1"},
                      ShownCase{4294967295u, RADIX_HEXA, "xffffffff"},
                      ShownCase{0x40000000u, RADIX_BINAIRE, "b1000000000000000000000000000000"},
                      ShownCase{4294967295u, RADIX_BINAIRE, "b11111111111111111111111111111111"},
                      ShownCase{255, 3, ""}, ShownCase{255, -1, ""}));

struct TypedCase
{
    const char* text;
    int value;
};

class RegisterTextTyped : public ::testing::TestWithParam<TypedCase>
{
};

TEST_P(RegisterTextTyped, ReadsEveryForm)
{
    EXPECT_EQ(ValeurDepuisTexte(GetParam().text), GetParam().value) << GetParam().text;
}

// Reading stops at the first character that does not fit the radix: "B102" keeps "10" and gives 2,
// "xg1" has no digit and gives 0. Leading zeros do not change the radix, so "0031" is 31.
INSTANTIATE_TEST_SUITE_P(Table, RegisterTextTyped,
                         ::testing::Values(TypedCase{"X1F", 31}, TypedCase{"b101", 5}, TypedCase{"0031", 31},
                                           TypedCase{"b", 0}, TypedCase{"xg1", 0}, TypedCase{"B102", 2},
                                           TypedCase{"xAbZ", 0xAB}, TypedCase{"  -12abc", -12},
                                           TypedCase{"", 0}, TypedCase{"abc", 0}, TypedCase{"4294967295", -1},
                                           // 36 binary digits keep the low 32 bits
                                           TypedCase{"b111100000000000000000000000000000001", 1},
                                           TypedCase{"x123456789", 0x23456789}));

} // namespace

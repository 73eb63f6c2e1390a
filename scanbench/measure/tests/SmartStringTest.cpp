/*
 * Checks text validation by character class and, when the length argument is not zero, by exact
 * length. A parameterised test runs a table of such cases, and a plain test covers what assignment
 * does to the kind.
 */
#include "measure/SmartString.h"

#include <gtest/gtest.h>

namespace
{

struct ValidCase
{
    int kind;
    const char* text;
    unsigned length;
    bool valid;
};

class SmartStringValidTest : public ::testing::TestWithParam<ValidCase>
{
};

TEST_P(SmartStringValidTest, ClassAndLength)
{
    const ValidCase& c = GetParam();
    CSmartString text(c.text);
    text.SetValidationKind(c.kind);
    EXPECT_EQ(text.IsValid(c.length), c.valid);
}

// Kind 2 takes the digit 0 but not 1. Kind 7 accepts "a;b" just as kind 0 accepts free text, and
// kind 0 still checks the length. The last row is one accented letter in two UTF-8 bytes, which
// kind 3 refuses.
INSTANTIATE_TEST_SUITE_P(Cases, SmartStringValidTest,
                         ::testing::Values(ValidCase{1, "12345678", 8, true},
                                           ValidCase{1, "1234567", 8, false},
                                           ValidCase{1, "1234567A", 8, false}, ValidCase{1, "", 0, true},
                                           ValidCase{1, "", 2, false}, ValidCase{1, "-1", 0, false},
                                           ValidCase{0, "any text !", 0, true}, ValidCase{0, "abc", 2, false},
                                           ValidCase{7, "a;b", 0, true}, ValidCase{2, "AB0C", 4, true},
                                           ValidCase{2, "AB1C", 0, false}, ValidCase{2, "0", 1, true},
                                           ValidCase{2, "a b", 0, false}, ValidCase{3, "aZ09", 4, true},
                                           ValidCase{3, "a-9", 0, false},
                                           ValidCase{3, "\xc3\xa9", 0, false}));

TEST(SmartStringTest, AssignmentCopiesTextAndKindButTextAloneKeepsTheKind)
{
    CSmartString digits("12");
    digits.SetValidationKind(CSmartString::KindDigits);
    CSmartString copy;
    copy = digits;
    EXPECT_EQ(copy.Texte(), "12");
    EXPECT_EQ(copy.GetValidationKind(), CSmartString::KindDigits);
    copy = std::string("ab");
    EXPECT_EQ(copy.GetValidationKind(), CSmartString::KindDigits);
    // The text "ab" is judged by the digits kind that survived the assignment, so it fails even
    // with no length asked for.
    EXPECT_FALSE(copy.IsValid(0));
}

} // namespace

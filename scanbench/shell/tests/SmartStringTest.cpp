/*
 * Checks CSmartString in two roles: text tested against a character class and a length, and text
 * split into tokens. CountTokens stores the separators and the count that Donne_Token and
 * CountSeparatorsBefore then work with, so it has to be called first. Assignment leaves both as
 * they were in the destination.
 */
#include "shell/SmartString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct ValidCase
{
    int kind;
    const char* text;
    // Zero leaves the length free; another value must match exactly, even for kind 0, where "abc"
    // with 2 fails.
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

// Kind 1 takes digits, kind 3 letters and digits, and kind 2 letters and '0' but not '1'. Kinds 0
// and 7 accept punctuation as well. The last row is one accented letter in two UTF-8 bytes,
// neither of which passes as a letter.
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
    // Length 0 asks nothing here, so it is the digits kind kept from before that refuses "ab".
    EXPECT_FALSE(copy.IsValid(0));
}

struct TokenCase
{
    const char* name;
    const char* text;
    const char* separators;
    int count;
    std::vector<std::string> tokens; // tokens 0 … count, the last one past the count
};

class SmartStringTokenTest : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(SmartStringTokenTest, CountsAndSplits)
{
    const TokenCase& c = GetParam();
    CSmartString text(c.text);
    EXPECT_EQ(text.CountTokens(c.separators), c.count);
    // Runs one index past the count, where the token must be empty instead of an error.
    for (std::size_t i = 0; i < c.tokens.size(); ++i)
        EXPECT_EQ(text.Donne_Token(int(i)), c.tokens[i]) << "token " << i;
    EXPECT_EQ(text.Donne_Token(-1), "");
}

// The count is the number of separators, plus one when text follows the last of them: "12;;34"
// gives 2 + 1 = 3, "a;b;" gives 2 and ";;" gives 2. A null or empty set splits nothing.
INSTANTIATE_TEST_SUITE_P(Rows, SmartStringTokenTest,
                         ::testing::Values(TokenCase{"EmptyMiddle", "12;;34", ";", 3, {"12", "", "34", ""}},
                                           TokenCase{"Three", "a;b;c", ";", 3, {"a", "b", "c", ""}},
                                           TokenCase{"TrailingSeparator", "a;b;", ";", 2, {"a", "b", ""}},
                                           TokenCase{"LeadingSeparator", ";a", ";", 2, {"", "a", ""}},
                                           TokenCase{"EmptyText", "", ";", 0, {""}},
                                           TokenCase{"NullSet", "x", nullptr, 1, {"x", ""}},
                                           TokenCase{"EmptySet", "x;y", "", 1, {"x;y", ""}},
                                           TokenCase{"AnyOfTheSet", "1,2;3", ",;", 3, {"1", "2", "3", ""}},
                                           TokenCase{"OnlySeparators", ";;", ";", 2, {"", "", ""}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmartStringTest, TokensWaitForACount)
{
    CSmartString text("a;b");
    EXPECT_EQ(text.Donne_Token(0), "");
    text.CountTokens(";");
    EXPECT_EQ(text.Donne_Token(1), "b");
}

TEST(SmartStringTest, SeparatorsBeforeASubstringNameItsToken)
{
    CSmartString text("12;;34");
    text.CountTokens(";");
    EXPECT_EQ(text.CountSeparatorsBefore("34"), 2);
    EXPECT_EQ(text.CountSeparatorsBefore("12"), 0);
    // In "12;;34" the match starts at the second ';', so only the first lies before it. A
    // substring that is null or not found gives -1, which no token index can be.
    EXPECT_EQ(text.CountSeparatorsBefore(";3"), 1);
    EXPECT_EQ(text.CountSeparatorsBefore("56"), -1);
    EXPECT_EQ(text.CountSeparatorsBefore(nullptr), -1);
}

TEST(SmartStringTest, AssignmentKeepsTheSeparatorsAndCountOfTheDestination)
{
    CSmartString source("x|y|z");
    source.SetValidationKind(CSmartString::KindLetters);
    source.CountTokens("|");
    CSmartString destination("1;2");
    destination.CountTokens(";");
    destination = source;
    EXPECT_EQ(destination.Texte(), "x|y|z");
    EXPECT_EQ(destination.GetValidationKind(), CSmartString::KindLetters);
    // Still split at ';' with the count of two found before.
    EXPECT_EQ(destination.Donne_Token(0), "x|y|z");
    // Index 1 is within the old count of two, but the new text has no ';' and so nothing to give.
    EXPECT_EQ(destination.Donne_Token(1), "");
    EXPECT_EQ(destination.CountSeparatorsBefore("z"), 0);
    EXPECT_EQ(destination.CountTokens(";"), 1);
}

} // namespace

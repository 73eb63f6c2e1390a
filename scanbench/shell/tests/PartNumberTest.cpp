/*
 * Checks the composing, splitting and checking of part numbers such as 01-023C04RevB.
 * Affecte_Champs sets the four fields and Donne_Texte joins them, Affecte_Texte goes the other
 * way, and Verifie reports the first field it refuses. The split and check rules are tables of
 * cases, each table run by one test body.
 */
#include "shell/PartNumber.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(PartNumberTest, DefaultTextAndPaddedComposition)
{
    CPartNumber part(COMPOSANT_CAMERA);
    EXPECT_EQ(part.Donne_Texte(), "99-999C99RevA");
    // The numbers are padded with zeros to 2, 3 and 2 digits: 1, 23 and 4 become 01, 023 and 04.
    part.Affecte_Champs("1", "23", "4", "B");
    EXPECT_EQ(part.Donne_Texte(), "01-023C04RevB");
    EXPECT_EQ(part.Donne_Champ(CPartNumber::CHAMP_ASSEMBLAGE), "023");
    part.Affecte_Champs("0", "0", "0", "A");
    EXPECT_EQ(part.Donne_Texte(), "") << "an invalid part number gives no text";
}

struct SplitCase
{
    std::string text;
    const char* folder;
    const char* assembly;
    const char* configuration;
    const char* revision;
};

class PartNumberSplitTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(PartNumberSplitTest, StopsAtAMissingSeparator)
{
    const SplitCase& c = GetParam();
    CPartNumber part(COMPOSANT_SCANNER);
    // A field is taken once the separator behind it is found; the others show the defaults 999, 99
    // and A. In 12-345 no C follows 345, so the assembly reads 999. A lone R is enough to accept
    // the 67 before it, but the revision needs the whole Rev. An empty text empties all four
    // fields.
    part.Affecte_Texte(c.text);
    EXPECT_EQ(part.Donne_Champ(0), c.folder);
    EXPECT_EQ(part.Donne_Champ(1), c.assembly);
    EXPECT_EQ(part.Donne_Champ(2), c.configuration);
    EXPECT_EQ(part.Donne_Champ(3), c.revision);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartNumberSplitTest,
    ::testing::Values(SplitCase{"12-345C67RevB", "12", "345", "67", "B"},
                      SplitCase{"1-2C3RevZ", "01", "002", "03", "Z"},
                      SplitCase{"12-345", "12", "999", "99", "A"},
                      SplitCase{"12-345C67", "12", "345", "99", "A"},
                      SplitCase{"12-345C67R", "12", "345", "67", "A"}, // nothing past the text
                      SplitCase{"12-345C67Re", "12", "345", "67", "A"}, SplitCase{"", "", "", "", ""}));

struct CheckCase
{
    const char* name;
    const char* folder;
    const char* assembly;
    const char* configuration;
    const char* revision;
    bool valid;
    int subField;
    std::string message;
};

class PartNumberCheckTest : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(PartNumberCheckTest, NamesTheFirstBadSubFieldOrTheZeroNumber)
{
    const CheckCase& c = GetParam();
    CPartNumber part(COMPOSANT_LIGHT_HOUSE);
    part.Affecte_Champs(c.folder, c.assembly, c.configuration, c.revision);
    // Both outputs start with values no case expects, so Verifie has to write them even for a
    // valid number, with an empty message and index 0.
    std::string message = "stale";
    int subField = 9;
    EXPECT_EQ(part.Verifie(message, subField), c.valid);
    EXPECT_EQ(subField, c.subField);
    EXPECT_EQ(message, c.message);
}

// A one-digit configuration 6 is refused here instead of being padded to 06. An all-zero number
// reports index 0 like a bad folder, so the message alone tells them apart. Revision 0 passes
// where 1 fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartNumberCheckTest,
    ::testing::Values(CheckCase{"Default", "99", "999", "99", "A", true, 0, ""},
                      CheckCase{"Zero", "00", "000", "00", "A", false, 0,
                                "PartNumber : Invalid Value for Light_House"},
                      CheckCase{"RevisionZero", "12", "345", "67", "0", true, 0, ""},
                      CheckCase{"OneDigitConfiguration", "12", "345", "6", "A", false, 2,
                                "PartNumber : Incorrect value of Configuration Number Field for Light_House"},
                      CheckCase{"DigitRevision", "12", "345", "67", "1", false, 3,
                                "PartNumber : Incorrect value of Revision Field for Light_House"},
                      CheckCase{"LetterInFolder", "1x", "345", "67", "A", false, 0,
                                "PartNumber : Incorrect value of Folder Number Field for Light_House"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

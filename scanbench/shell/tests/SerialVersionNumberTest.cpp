/*
 * Pins down how CSerialNumber and CVersionNumber move between a text and three sub-fields. Setting
 * a text splits it at the dashes, with padding and some cutting; setting sub-fields stores them as
 * given, and padding waits until the text is composed. Tables of cases drive the splitting,
 * checking and equality tests, and the last tests convert to and from CSmartVersion. Raw text and
 * sub-fields can therefore disagree for a while, which several tests rely on.
 */
#include "shell/SerialNumber.h"
#include "shell/VersionNumber.h"

#include "runtime/SmartVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(SerialNumberTest, ComposesPaddedSubFields)
{
    CSerialNumber serial(COMPOSANT_CAMERA);
    serial.Affecte_Champs("5", "3", "12");
    EXPECT_EQ(serial.Donne_Texte(), "05-03-0012");
    // Read after Donne_Texte on purpose: composing the text writes the padded values back, so "5"
    // has become "05".
    EXPECT_EQ(serial.Donne_Annee(), "05") << "the sub-fields hold the padded values";
    EXPECT_EQ(serial.Donne_Numero(), "0012");
}

// A text to split and the sub-fields expected from it, given that they held 11, 22 and 3333
// beforehand.
struct DecomposeCase
{
    std::string text;
    std::string year;
    const char* week;
    const char* serial;
};

class SerialDecomposeTest : public ::testing::TestWithParam<DecomposeCase>
{
};

TEST_P(SerialDecomposeTest, SplitsAtTheDashes)
{
    const DecomposeCase& c = GetParam();
    CSerialNumber serial(COMPOSANT_SCANNER);
    // Known earlier values make it visible which sub-fields a partial text leaves alone.
    serial.Affecte_Champs("11", "22", "3333");
    serial.Affecte_Texte(c.text);
    EXPECT_EQ(serial.Donne_Annee(), c.year);
    EXPECT_EQ(serial.Donne_Semaine(), c.week);
    EXPECT_EQ(serial.Donne_Numero(), c.serial);
    EXPECT_EQ(serial.Donne_TexteBrut(), c.text) << "the text itself is kept until composed";
}

// A text without a dash, such as 2007, changes nothing, and "7-" sets only the year, while an
// empty text clears the three fields. An empty last part, as in "1-2-", is padded to 0000. The
// serial is cut to four digits, 56789 to 5678, but the year is not cut, even at 300 digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialDecomposeTest,
    ::testing::Values(DecomposeCase{"12-34-56789", "12", "34", "5678"}, DecomposeCase{"", "", "", ""},
                      DecomposeCase{"2007", "11", "22", "3333"}, DecomposeCase{"7-", "07", "22", "3333"},
                      DecomposeCase{"1-2-3", "01", "02", "0003"}, DecomposeCase{"1-2-", "01", "02", "0000"},
                      DecomposeCase{std::string(300, '9') + "-1-2", std::string(300, '9'), "01", "0002"}));

// Shared by the serial and version checks; subField is the zero-based position of the first bad
// sub-field, or 0 when the number is valid or null.
struct NumberCheckCase
{
    const char* name;
    int component;
    std::string text;
    bool valid;
    int subField;
    std::string message;
};

class SerialCheckTest : public ::testing::TestWithParam<NumberCheckCase>
{
};

TEST_P(SerialCheckTest, ChecksSubFieldsThenTheNullNumber)
{
    const NumberCheckCase& c = GetParam();
    CSerialNumber serial(c.component);
    serial.Affecte_Texte(c.text);
    // Stale values go in so that a valid number is seen to reset both outputs, to an empty message
    // and 0.
    std::string message = "stale";
    int subField = 9;
    EXPECT_EQ(serial.Verifie(message, subField), c.valid);
    EXPECT_EQ(subField, c.subField);
    EXPECT_EQ(message, c.message);
}

// A null serial number is accepted on a film carrier and refused on the camera. The sub-fields are
// checked in order and only the first bad one is reported: 1a-b1-00c1 has three, and the year is
// named. 123 fails as a year because splitting does not shorten it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialCheckTest,
    ::testing::Values(NumberCheckCase{"Default", COMPOSANT_SCANNER, "99-99-9999", true, 0, ""},
                      NumberCheckCase{"NullOnCarrier", COMPOSANT_PASSEVUE_APS, "00-00-0000", true, 0, ""},
                      NumberCheckCase{"NullElsewhere", COMPOSANT_CAMERA, "00-00-0000", false, 0,
                                      "SerialNumber : Invalid Value for Camera"},
                      NumberCheckCase{"LetterInWeek", COMPOSANT_CPU_BOARD, "05-x3-0012", false, 1,
                                      "SerialNumber : Incorrect value of Week Number Field for CPU_Board"},
                      NumberCheckCase{"LongYear", COMPOSANT_SCANNER, "123-01-0001", false, 0,
                                      "SerialNumber : Incorrect value of Year Number Field for Scanner"},
                      NumberCheckCase{"FirstBadFieldOnly", COMPOSANT_SCANNER, "1a-b1-00c1", false, 0,
                                      "SerialNumber : Incorrect value of Year Number Field for Scanner"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialNumberTest, NullAndTextOfAnInvalidNumber)
{
    CSerialNumber serial(COMPOSANT_CAMERA);
    serial.Affecte_Texte("00-00-0000");
    EXPECT_TRUE(serial.EstNul());
    serial.Affecte_Champs("1x", "2", "3");
    EXPECT_EQ(serial.Donne_Texte(), "1x-02-0003") << "an invalid serial number still gives its text";
    EXPECT_FALSE(serial.EstNul());
}

class VersionCheckTest : public ::testing::TestWithParam<NumberCheckCase>
{
};

TEST_P(VersionCheckTest, ChecksSubFieldsThenTheNullVersion)
{
    const NumberCheckCase& c = GetParam();
    CVersionNumber version(c.component);
    version.Affecte_Version(c.text);
    std::string message;
    int subField = 9;
    EXPECT_EQ(version.Verifie(message, subField), c.valid);
    EXPECT_EQ(subField, c.subField);
    EXPECT_EQ(message, c.message);
}

// Unlike serial numbers, a null version is refused even on a film carrier. The minor number 0002
// is not cut to three digits by the split, so the check sees four and fails at position 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionCheckTest,
    ::testing::Values(NumberCheckCase{"Valid", COMPOSANT_CLOCK, "001-002-00003", true, 0, ""},
                      NumberCheckCase{"Null", COMPOSANT_CLOCK, "000-000-00000", false, 0,
                                      "VersionNumber : Invalid Value for Clock"},
                      NumberCheckCase{"NullEvenOnACarrier", COMPOSANT_PASSEVUE_135, "000-000-00000", false, 0,
                                      "VersionNumber : Invalid Value for 135_FilmCarrier"},
                      NumberCheckCase{"FourDigitMinor", COMPOSANT_FLASH, "001-0002-00003", false, 1,
                                      "VersionNumber : Incorrect value of Minor Number Field for Flash"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionNumberTest, TextIsEmptyWhenInvalid)
{
    CVersionNumber version(COMPOSANT_MAX);
    EXPECT_EQ(version.Donne_Texte(), "999-999-99999");
    version.Affecte_Champs("1", "2", "3");
    EXPECT_EQ(version.Donne_Texte(), "001-002-00003");
    // Padded to 000-000-00000 this is the null version, which is invalid, hence the empty text.
    // The serial number class behaves differently and returns its text even when invalid.
    version.Affecte_Champs("0", "0", "0");
    EXPECT_EQ(version.Donne_Texte(), "");
    version.Affecte_Version("12-34-567890");
    EXPECT_EQ(version.Donne_Revision(), "56789") << "the release is cut to five digits";
}

// Assignment takes over the number but not the component, so a clock version set from a flash
// version still names the clock in its messages.
TEST(VersionNumberTest, AssignmentKeepsTheComponent)
{
    CVersionNumber clock(COMPOSANT_CLOCK);
    CVersionNumber flash(COMPOSANT_FLASH);
    flash.Affecte_Version("010-020-00030");
    clock = flash;
    EXPECT_EQ(clock.Donne_Texte(), "010-020-00030");
    EXPECT_STREQ(clock.Donne_NomComposant(), "Clock");
}

// Two numbers set from a text each, then optionally given other sub-fields without a new text.
struct EqualityCase
{
    const char* text;
    const char* otherText;
    // Give three values or none, since only the first is tested for null before they are used
    // together.
    const char* otherFields[3]; // null: the fields its text gave
    bool equal;
};

class SerialEqualityTest : public ::testing::TestWithParam<EqualityCase>
{
};

// Both numbers of a case, each set from its text; the other then optionally given other sub-fields.
template <typename Number, typename SetText>
void ExpectEquality(const EqualityCase& c, Number one, Number other, SetText setText)
{
    (one.*setText)(c.text);
    (other.*setText)(c.otherText);
    // Affecte_Champs leaves the raw text as it was, so a case can differ in a sub-field while both
    // texts stay the same.
    if (c.otherFields[0])
        other.Affecte_Champs(c.otherFields[0], c.otherFields[1], c.otherFields[2]);
    EXPECT_EQ(one == other, c.equal);
    // Compared in both directions so that an asymmetric operator would show.
    EXPECT_EQ(other == one, c.equal);
}

TEST_P(SerialEqualityTest, ComparesEachSubFieldAndTheTextExactly)
{
    // Two different components are used on purpose: the component plays no part in equality. The
    // setter is passed as a member pointer because the two classes name theirs differently.
    ExpectEquality(GetParam(), CSerialNumber(COMPOSANT_CAMERA), CSerialNumber(COMPOSANT_PASSEVUE_135),
                   &CSerialNumber::Affecte_Texte);
}

// Sub-fields are compared as text and not as numbers, so "1" and "01" differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialEqualityTest,
    ::testing::Values(EqualityCase{"01-02-0003", "01-02-0003", {}, true},
                      EqualityCase{"01-02-0003", "01-02-0003", {"1", "02", "0003"}, false},
                      EqualityCase{"01-02-0003", "01-02-0003", {"01", "20", "0003"}, false},
                      EqualityCase{"01-02-0003", "01-02-0003", {"01", "02", "0004"}, false},
                      // The serial is cut to four digits, so only the texts differ.
                      EqualityCase{"01-02-0003", "01-02-00031", {}, false},
                      EqualityCase{"01-02-0003", "01-02-0003", {"01", "02", "0003"}, true}));

class VersionEqualityTest : public ::testing::TestWithParam<EqualityCase>
{
};

TEST_P(VersionEqualityTest, ComparesEachSubFieldAndTheTextExactly)
{
    ExpectEquality(GetParam(), CVersionNumber(COMPOSANT_CLOCK), CVersionNumber(COMPOSANT_FLASH),
                   &CVersionNumber::Affecte_Version);
}

// In the last two cases only the raw texts differ: 000031 is cut to 00003, and the minor 2 is
// padded to 002, so the sub-fields match.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionEqualityTest,
    ::testing::Values(EqualityCase{"001-002-00003", "001-002-00003", {}, true},
                      EqualityCase{"001-002-00003", "001-002-00003", {"01", "002", "00003"}, false},
                      EqualityCase{"001-002-00003", "001-002-00003", {"001", "020", "00003"}, false},
                      EqualityCase{"001-002-00003", "001-002-00003", {"001", "002", "3"}, false},
                      EqualityCase{"001-002-00003", "001-002-000031", {}, false},
                      EqualityCase{"001-002-00003", "001-2-00003", {"001", "002", "00003"}, false}));

// Sub-fields taken from a CSmartVersion are not padded: 12 stays "12". The raw text equals the
// smart version's own text, and converting back restores the suffix as well as the three numbers.
TEST(VersionNumberTest, ConvertsFromAndToASmartVersion)
{
    const CSmartVersion version(12, 250, 40001, "rc");
    CVersionNumber number(COMPOSANT_FLASH);
    number = version;
    EXPECT_EQ(number.Donne_Majeur(), "12");
    EXPECT_EQ(number.Donne_Mineur(), "250");
    EXPECT_EQ(number.Donne_Revision(), "40001");
    EXPECT_EQ(number.Donne_TexteBrut(), version.Donne_Texte());

    const CSmartVersion back(number);
    EXPECT_EQ(back.Compare(version), 0);
    EXPECT_STREQ(back.Donne_Texte(), version.Donne_Texte());
    EXPECT_STREQ(back.Donne_Suffixe(), "rc");
    CVersionNumber again(COMPOSANT_CLOCK);
    again = back;
    EXPECT_TRUE(again == number);
}

TEST(VersionNumberTest, AComposedVersionParsesToItsNumbers)
{
    CVersionNumber number(COMPOSANT_FLASH);
    number.Affecte_Champs("7", "8", "65535");
    // Needed before the conversion, because Affecte_Champs alone does not update the raw text.
    // Composing gives 007-008-65535, whose leading zeros must be read as decimal: 008 is 8. The
    // build, 65535, is the largest 16-bit unsigned value.
    number.ComposeTexte();
    const CSmartVersion version(number);
    EXPECT_EQ(version.Donne_Majeur(), 7);
    EXPECT_EQ(version.Donne_Mineur(), 8);
    EXPECT_EQ(version.Donne_Build(), 65535);
}

} // namespace

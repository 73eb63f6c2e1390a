/*
 * Exercises CScannerIdentity, which holds part, serial and version numbers by component beside
 * plain measured values, through its validity check, saved form, printed form and assignment. The
 * check stops at the first failing field and leaves the kind, component and sub-field of that
 * failure to be read afterwards. Sample gives the file, print and copy tests one set of known
 * values. Those tests mostly compare text, so keys, line order and number formats are pinned down
 * here. A stream buffer that fails on purpose covers the error path.
 */
#include "shell/ScannerIdentity.h"
#include "shell/FichierTexte.h"
#include "shell/PartNumber.h"

#include "shell/SerialNumber.h"
#include "shell/VersionNumber.h"

#include "TracerTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Collects one full print walk. Donne_TexteImpression keeps its position inside the identity and
// hands out one line per call, hence the non-const reference. An empty string marks the end, so an
// empty line in the middle would cut the walk short.
std::vector<std::string> Printed(CScannerIdentity& identity)
{
    std::vector<std::string> lines;
    for (std::string line = identity.Donne_TexteImpression(); !line.empty();
         line = identity.Donne_TexteImpression())
        lines.push_back(line);
    return lines;
}

// Not every component has every kind of number. The getter returns a null pointer for a missing
// one, as for the RGB lens part number and the clock serial number, so callers must know or test
// what exists before dereferencing.
TEST(ScannerIdentityTest, DefaultIdentityIsValid)
{
    CScannerIdentity identity;
    EXPECT_TRUE(identity.EstValide());
    EXPECT_EQ(identity.Donne_NumeroPiece(COMPOSANT_SCANNER)->Donne_Texte(), "99-999C99RevA");
    EXPECT_EQ(identity.Donne_NumeroPiece(COMPOSANT_RGB_LENS), nullptr);
    EXPECT_EQ(identity.Donne_NumeroSerie(COMPOSANT_CLOCK), nullptr);
    EXPECT_NE(identity.Donne_NumeroVersion(COMPOSANT_FLASH), nullptr);
    EXPECT_EQ(identity.Donne_NomScanner(), "Scanner_99-99-9999");
}

// One change made to a valid default identity, with the outcome expected of the check. When valid
// is true the test returns before comparing the failure details, so those cases fill them with
// zeros and an empty text.
struct FailureCase
{
    const char* name;
    std::function<void(CScannerIdentity&)> change;
    bool valid;
    int kind;
    int component;
    // Zero-based position of the bad sub-field. It is also 0 when a whole number is null or a
    // plain value is zero, so the message is what separates those failures from a bad first
    // sub-field.
    int subField;
    std::string message;
};

class ScannerIdentityCheckTest : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(ScannerIdentityCheckTest, StopsAtTheFirstFailingField)
{
    const FailureCase& c = GetParam();
    CScannerIdentity identity;
    c.change(identity);
    // EstValide has to run before the four getters below, which describe the failure it met.
    EXPECT_EQ(identity.EstValide(), c.valid);
    if (c.valid)
        return;
    EXPECT_EQ(identity.Donne_GenreChampEchec(), c.kind);
    EXPECT_EQ(identity.Donne_ComposantEchec(), c.component);
    EXPECT_EQ(identity.Donne_SousChampEchec(), c.subField);
    EXPECT_EQ(identity.Donne_Message(), c.message);
}

// Each lambda starts from a valid identity, so a failure reported comes from its own change. The
// valid cases put null numbers or zeros in fields the check skips; extending the check to those
// fields would break them. The closing lambda turns the case name into the test name, which
// GoogleTest requires to be unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerIdentityCheckTest,
    ::testing::Values(
        FailureCase{"ZeroPartNumber",
                    [](CScannerIdentity& i)
                    { i.Donne_NumeroPiece(COMPOSANT_CAMERA)->Affecte_Texte("00-000C00RevA"); },
                    false, CScannerIdentity::CHAMP_NUMERO_PIECE, COMPOSANT_CAMERA, 0,
                    "PartNumber : Invalid Value for Camera"},
        FailureCase{"SerialBeforePart",
                    [](CScannerIdentity& i)
                    {
                        // Unpadded one-digit fields make both numbers wrong, yet the serial
                        // failure is the one expected: this component's serial number is checked
                        // before its part number.
                        i.Donne_NumeroPiece(COMPOSANT_CPU_BOARD)->Affecte_Champs("1", "2", "3", "A");
                        i.Donne_NumeroSerie(COMPOSANT_CPU_BOARD)->Affecte_Champs("1", "2", "3");
                    },
                    false, CScannerIdentity::CHAMP_NUMERO_SERIE, COMPOSANT_CPU_BOARD, 0,
                    "SerialNumber : Incorrect value of Year Number Field for CPU_Board"},
        FailureCase{"OneDigitConfiguration",
                    [](CScannerIdentity& i)
                    { i.Donne_NumeroPiece(COMPOSANT_SCANNER)->Affecte_Champs("12", "345", "6", "A"); },
                    false, CScannerIdentity::CHAMP_NUMERO_PIECE, COMPOSANT_SCANNER, 2,
                    "PartNumber : Incorrect value of Configuration Number Field for Scanner"},
        FailureCase{"CarrierPartNeverChecked",
                    [](CScannerIdentity& i)
                    { i.Donne_NumeroPiece(COMPOSANT_PASSEVUE_APS)->Affecte_Texte("00-000C00RevA"); },
                    true, 0, 0, 0, ""},
        FailureCase{"NullCarrierSkipsItsCard",
                    [](CScannerIdentity& i)
                    {
                        // A null serial number on the 120 carrier stands for no carrier, so the
                        // null serial and part numbers of its card are ignored. Without this line
                        // the card's serial number would fail, as in FittedCarrierChecksItsCard.
                        i.Donne_NumeroSerie(COMPOSANT_PASSEVUE_120)->Affecte_Texte("00-00-0000");
                        i.Donne_NumeroSerie(COMPOSANT_INTERFACE_120)->Affecte_Texte("00-00-0000");
                        i.Donne_NumeroPiece(COMPOSANT_INTERFACE_120)->Affecte_Texte("00-000C00RevA");
                    },
                    true, 0, 0, 0, ""},
        FailureCase{"FittedCarrierChecksItsCard",
                    [](CScannerIdentity& i)
                    { i.Donne_NumeroSerie(COMPOSANT_INTERFACE_120)->Affecte_Texte("00-00-0000"); },
                    false, CScannerIdentity::CHAMP_NUMERO_SERIE, COMPOSANT_INTERFACE_120, 0,
                    "SerialNumber : Invalid Value for 120_InterfaceCard"},
        FailureCase{"ClockVersion",
                    [](CScannerIdentity& i)
                    { i.Donne_NumeroVersion(COMPOSANT_CLOCK)->Affecte_Version("000-000-00000"); },
                    false, CScannerIdentity::CHAMP_NUMERO_VERSION, COMPOSANT_CLOCK, 0,
                    "VersionNumber : Invalid Value for Clock"},
        FailureCase{"MaxAndFlashVersionsUnchecked",
                    [](CScannerIdentity& i)
                    {
                        // The same null version fails for the clock in the case above but is
                        // accepted for these two components.
                        i.Donne_NumeroVersion(COMPOSANT_MAX)->Affecte_Version("000-000-00000");
                        i.Donne_NumeroVersion(COMPOSANT_FLASH)->Affecte_Version("000-000-00000");
                    },
                    true, 0, 0, 0, ""},
        FailureCase{"ZeroWedge", [](CScannerIdentity& i) { i.m_CoinInitial = 0; }, false,
                    CScannerIdentity::CHAMP_COIN, 0, 0, "Wedge must have non zero value"},
        FailureCase{"ZeroLensDistance", [](CScannerIdentity& i) { i.m_DistanceCcdObjectif = 0; }, false,
                    CScannerIdentity::CHAMP_DISTANCE_CCD_OBJECTIF, 0, 0,
                    "CCD distance to Lens must have non zero value"},
        FailureCase{"ActualWedgeAndSafetyUnchecked",
                    [](CScannerIdentity& i)
                    {
                        // Only the initial wedge has to be non-zero; a zero actual wedge is
                        // accepted, and so is a zero ground continuity.
                        i.m_CoinActuel = 0;
                        i.m_ContinuiteMasse = 0;
                    },
                    true, 0, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills the caller's object and returns that same object, not a copy. The bar code focal length
// and the CCD to film distance are left at their defaults, which is why the file test expects
// 51.00 and 233.00 for them.
CScannerIdentity& Sample(CScannerIdentity& identity)
{
    identity.Donne_NumeroPiece(COMPOSANT_SCANNER)->Affecte_Texte("12-345C67RevB");
    identity.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("05-03-0012");
    identity.Donne_NumeroVersion(COMPOSANT_CLOCK)->Affecte_Version("001-002-00003");
    // This null part number makes the identity invalid and has an empty text, so the saved line is
    // "Camera_PartNumber;;" and not the zeros.
    identity.Donne_NumeroPiece(COMPOSANT_CAMERA)->Affecte_Texte("00-000C00RevA");
    identity.m_FocaleRGB = 60.0f;
    identity.m_CoinInitial = 2.25f;
    identity.m_CoinActuel = 2.5f;
    identity.m_ContinuiteMasse = 87;
    identity.m_CourantMoteurAps = 412;
    identity.m_RigiditeElectrique = true;
    return identity;
}

// The identity shares its file with other diagnostic lines, written to the same stream before and
// after it, and Lecture must pick out its own keys. The searched texts begin with a newline so
// that a key matches only at the start of a line.
TEST(ScannerIdentityFileTest, WrittenAmongOtherLinesAndReadBack)
{
    CScannerIdentity written;
    Sample(written);
    std::stringstream stream;
    stream << "[Diagnostic]\nOperator;Tech;\n";
    CFichierTexte file(stream, "Scanner_05-03-0012.dia");
    written.Sauvegarde(file);
    stream << "Test_1;OK;\n";

    const std::string text = stream.str();
    EXPECT_NE(text.find("\nScanner_PartNumber;12-345C67RevB;\nScanner_SerialNumber;05-03-0012;\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nCamera_PartNumber;;\n"), std::string::npos)
        << "an invalid part number has no text";
    EXPECT_NE(text.find("\nClock_VersionNumber;001-002-00003;\n"), std::string::npos);
    EXPECT_NE(text.find("\nRGB Lens Focal Length;60.00;\nBar Code Lens Focal Length;51.00;\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nInitialWedge;2.25;\nActualWedge;2.50;\nL_CcdToFilmDistance;233.00;\n"),
              std::string::npos);
    // Finding Test_1 right after the last value shows that saving adds no trailer and leaves the
    // write position at the end.
    EXPECT_NE(text.find("\nGround Continuity;87;\nElectric Rigidity;OK;\nAPS Gear Motor DC;412;\nTest_1"),
              std::string::npos);

    // Starts from the default values, so the sample values found below can only have come from the
    // stream.
    CScannerIdentity read;
    read.Lecture(file);
    EXPECT_EQ(read.Donne_NumeroPiece(COMPOSANT_SCANNER)->Donne_Texte(), "12-345C67RevB");
    EXPECT_EQ(read.Donne_NumeroSerie(COMPOSANT_SCANNER)->Donne_Texte(), "05-03-0012");
    EXPECT_EQ(read.Donne_NumeroVersion(COMPOSANT_CLOCK)->Donne_Texte(), "001-002-00003");
    EXPECT_EQ(read.Donne_NumeroSerie(COMPOSANT_FLASH), nullptr);
    EXPECT_FLOAT_EQ(read.m_FocaleRGB, 60.0f);
    EXPECT_FLOAT_EQ(read.m_CoinInitial, 2.25f);
    EXPECT_FLOAT_EQ(read.m_CoinActuel, 2.5f);
    EXPECT_EQ(read.m_ContinuiteMasse, 87);
    EXPECT_EQ(read.m_CourantMoteurAps, 412);
    EXPECT_TRUE(read.m_RigiditeElectrique);

    // This stream holds the identity lines alone, and they must occur as one unbroken piece of the
    // first text. The empty camera part number is covered too: it has to stay empty through the
    // round trip.
    std::stringstream again;
    CFichierTexte copy(again, "copy");
    read.Sauvegarde(copy);
    EXPECT_NE(text.find(again.str()), std::string::npos) << "what was read writes back the same lines";
}

struct IdentityValueCase
{
    const char* line;
    float initial;
    float actual;
    bool rigidity;
};

class ScannerIdentityValueTest : public ::testing::TestWithParam<IdentityValueCase>
{
};

TEST_P(ScannerIdentityValueTest, ReadsTheValuesAsStored)
{
    const IdentityValueCase& c = GetParam();
    std::stringstream stream(c.line);
    CFichierTexte file(stream, "values");
    CScannerIdentity identity;
    identity.Lecture(file);
    EXPECT_FLOAT_EQ(identity.m_CoinInitial, c.initial);
    EXPECT_FLOAT_EQ(identity.m_CoinActuel, c.actual);
    EXPECT_EQ(identity.m_RigiditeElectrique, c.rigidity);
}

// A stored actual wedge of 0.00 takes the initial wedge, 1.8, while 2.10 is kept. Rigidity is true
// only for the exact text OK; ok and NOK both read as false. With neither wedge key present, both
// values are 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerIdentityValueTest,
    ::testing::Values(IdentityValueCase{"InitialWedge;1.80;\nActualWedge;0.00;\nElectric Rigidity;OK;\n",
                                        1.8f, 1.8f, true},
                      IdentityValueCase{"InitialWedge;1.80;\nActualWedge;2.10;\nElectric Rigidity;ok;\n",
                                        1.8f, 2.1f, false},
                      IdentityValueCase{"Electric Rigidity;NOK;\n", 0.0f, 0.0f, false}));

// Reading replaces the defaults even when a key is absent: the serial text becomes empty instead
// of keeping its nines. An unrelated file therefore gives an invalid identity and not a plausible
// default one.
TEST(ScannerIdentityFileTest, MissingKeysReadAsEmptyAndZero)
{
    std::stringstream stream("unrelated;line;\n");
    CFichierTexte file(stream, "empty");
    CScannerIdentity identity;
    identity.Lecture(file);
    EXPECT_EQ(identity.Donne_NumeroSerie(COMPOSANT_SCANNER)->Donne_TexteBrut(), "");
    EXPECT_FLOAT_EQ(identity.m_FocaleRGB, 0.0f);
    EXPECT_FALSE(identity.EstValide());
}

TEST(ScannerIdentityTest, PrintedWalkDropsTrailingZerosAndResumes)
{
    CScannerIdentity identity;
    Sample(identity);
    // 59.7 has no exact float form, so the printed text must be rounded to come out as 59.7.
    identity.m_FocaleCodeBarre = 59.7f;
    const std::vector<std::string> lines = Printed(identity);
    // 34 + 2 + 3 + 6 makes 45 lines. The first 36 precede the versions, which start at index 36,
    // and the six values fill 39 to 44. The indexes below depend on that order.
    ASSERT_EQ(lines.size(), 17u * 2 + 2 + 3 + 6);
    EXPECT_EQ(lines[0], "Scanner_PartNumber;12-345C67RevB;");
    EXPECT_EQ(lines[1], "Scanner_SerialNumber;05-03-0012;");
    EXPECT_EQ(lines[36], "MAX_VersionNumber;999-999-99999;");
    // Printed values differ from saved ones: 60 instead of 60.00, and no closing semicolon.
    EXPECT_EQ(lines[39], "RGB Lens Focal Length;60");
    EXPECT_EQ(lines[40], "Bar Code Lens Focal Length;59.7");
    EXPECT_EQ(lines[41], "InitialWedge;2.25");
    EXPECT_EQ(lines[43], "L_CcdToFilmDistance;233");
    EXPECT_EQ(Printed(identity), lines) << "the walk starts over after its end";
}

// A width is the field's length plus one, and it only grows from call to call. Camera_SerialNumber
// has 19 characters and gives 20, which "ab" does not shrink; the 13 digits raise the second
// column from 11 to 14.
TEST(ScannerIdentityTest, ColumnWidthsFollowTheWidestFields)
{
    // Must start at zero because each call keeps the larger width. The spare entries after the
    // table let a write past its end show up.
    int widths[CScannerIdentity::NB_COLONNES_MAX + 5] = {};
    CScannerIdentity::MesureColonnes("Camera_SerialNumber;99-99-9999;", widths, 50);
    CScannerIdentity::MesureColonnes("ab;1234567890123;x", widths, 50);
    EXPECT_EQ(widths[0], 20);
    EXPECT_EQ(widths[1], 14);
    EXPECT_EQ(widths[2], 2);
    EXPECT_EQ(widths[3], 0) << "a trailing ';' opens no field";

    std::string wide;
    for (int i = 0; i < 60; ++i)
        wide += "f;";
    // Sixty fields and a stated count of 60 still fill only 50 columns: index 49 gets 1 + 1 = 2
    // and index 50 keeps its zero.
    CScannerIdentity::MesureColonnes(wide, widths, 60);
    EXPECT_EQ(widths[49], 2);
    EXPECT_EQ(widths[50], 0) << "nothing past the table";
}

// The serial number's text can hold arbitrary characters, but the name must not carry separators,
// dots or wildcards into a file name. Calling rfind with position 0 tests for the prefix.
TEST(ScannerIdentityTest, ScannerNameKeepsOnlyDigitsAndDashes)
{
    CScannerIdentity identity;
    identity.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("../-..\\/-x:*?");
    const std::string name = identity.Donne_NomScanner();
    EXPECT_EQ(name.find_first_of("/\\.:*?"), std::string::npos) << name;
    EXPECT_EQ(name.rfind("Scanner_", 0), 0u);
}

// Equality is judged on the saved text, so a member that Sauvegarde does not write would need a
// check of its own.
TEST(ScannerIdentityTest, AssignmentCopiesEveryValue)
{
    CScannerIdentity source;
    Sample(source);
    CScannerIdentity copy;
    copy = source;
    std::stringstream a;
    std::stringstream b;
    CFichierTexte fa(a, "a");
    CFichierTexte fb(b, "b");
    source.Sauvegarde(fa);
    copy.Sauvegarde(fb);
    EXPECT_EQ(a.str(), b.str());
}

// A stream whose every read and write fails as a disk would.
class FailingBuffer : public std::streambuf
{
  protected:
    // No read buffer is set up, so reading reaches this method at once. errno is set before the
    // throw to give the cause; the standard stream operations catch the exception and mark the
    // stream bad.
    int_type underflow() override
    {
        errno = EIO;
        throw std::ios_base::failure("read");
    }
    // The write side works the same way: with no write buffer, the first character already arrives
    // here.
    int_type overflow(int_type) override
    {
        errno = ENOSPC;
        throw std::ios_base::failure("write");
    }
    // Seeks report success, so the failures come from reading and writing themselves.
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return 0; }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return 0; }
};

TEST(ScannerIdentityFileTest, FailingStreamTracesTheCauseAndCarriesOn)
{
    // Created before the calls below so that their traces are captured.
    CurrentTestTracer tracer;
    FailingBuffer buffer;
    std::iostream stream(&buffer);
    CFichierTexte file(stream, "Scanner_1.dia");
    CScannerIdentity identity;
    identity.Lecture(file);
    // Saves on the stream whose read has just failed. ENOSPC is set only in overflow, so the
    // disk-full trace requires that the earlier error state does not block the write.
    identity.Sauvegarde(file);
    EXPECT_FALSE(identity.EstValide());
    bool readError = false;
    bool diskFull = false;
    for (const std::string& line : tracer.Lines())
    {
        readError = readError ||
                    line.find("CFileStatus Status failed on Scanner_1.dia (There was a hardware error.)") !=
                        std::string::npos;
        diskFull = diskFull || line.find("CFileStatus Status failed on Scanner_1.dia (The disk is full.)") !=
                                   std::string::npos;
    }
    EXPECT_TRUE(readError);
    EXPECT_TRUE(diskFull);
}

} // namespace

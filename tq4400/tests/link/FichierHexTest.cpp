/*
 * Checks how CFichierHex turns hex text into a list of addressed records, and what it refuses.
 * Most tests build the text with hexwriter, pass it to Decode, then flatten the result through
 * Records into address and length pairs that compare in one expectation. The refusal cases share
 * one parameterised test, and the last tests go through Charge, which takes the text from a path
 * instead of a string. A single CFichierHex may decode again and again, and its getters then
 * describe the latest call.
 */
#include "link/FichierHex.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>
#include <hexwriter/HexWriter.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

struct Attendu
{
    std::uint32_t adresse;
    std::uint32_t longueur;
};

std::vector<Attendu> Records(const CFichierHex& hex)
{
    std::vector<Attendu> r;
    for (std::size_t i = 0; i < hex.Donne_NbEnregistrements(); ++i)
    {
        CFichierHex::Enregistrement e;
        EXPECT_TRUE(hex.Donne_Enregistrement(i, e));
        r.push_back({e.dwAdresse, e.dwLongueur});
    }
    return r;
}

// Vector comparison in EXPECT_EQ finds this operator by argument lookup, so it has to stay in the
// same namespace as Attendu.
bool operator==(const Attendu& a, const Attendu& b)
{
    return a.adresse == b.adresse && a.longueur == b.longueur;
}

// Builds one data record without a line end. Callers add the "\n" themselves, which lets a test
// leave it out or double it.
std::string Data(std::uint16_t adresse, std::vector<std::uint8_t> octets)
{
    return hexwriter::record_line(0x00, adresse, octets);
}

const std::string kFin = hexwriter::record_line(0x01, 0, {});

} // namespace

TEST(FichierHexDecode, ReadsRecordsWithLinearBaseAndEndOfFile)
{
    hexwriter::Options o;
    // 40 bytes at 16 per record give lengths 16, 16 and 8, each address 0x10 above the last. The
    // base record that carries the upper part of 0x12340 must not be counted as a record.
    o.bytesPerRecord = 16;
    const std::string texte = hexwriter::to_intel_hex({{0x12340, hexwriter::pattern(40, 1)}}, o);
    CFichierHex hex;
    ASSERT_TRUE(hex.Decode(texte)) << hex.Donne_Erreur();
    EXPECT_EQ(Records(hex), (std::vector<Attendu>{{0x12340, 16}, {0x12350, 16}, {0x12360, 8}}));
    CFichierHex::Enregistrement e;
    ASSERT_TRUE(hex.Donne_Enregistrement(1, e));
    const auto octets = hexwriter::pattern(40, 1);
    // Record 1 holds image bytes 16 to 31, so pData has to point at that record's own bytes and
    // not at the start of the image.
    EXPECT_EQ(std::vector<std::uint8_t>(e.pData, e.pData + e.dwLongueur),
              std::vector<std::uint8_t>(octets.begin() + 16, octets.begin() + 32));
    // Valid indexes are 0 to 2 here. One past the end returns false.
    EXPECT_FALSE(hex.Donne_Enregistrement(3, e));
}

TEST(FichierHexDecode, SegmentBaseIsTimesSixteen)
{
    hexwriter::Options o;
    o.addressing = hexwriter::Addressing::Segment;
    CFichierHex hex;
    // 0x21000 does not fit a 16-bit record address, so the writer must add a segment base. A base
    // of 0x2000, for instance, stands for 0x20000, not for an upper half of 0x20000000.
    ASSERT_TRUE(hex.Decode(hexwriter::to_intel_hex({{0x21000, {1, 2, 3}}}, o)));
    EXPECT_EQ(Records(hex), (std::vector<Attendu>{{0x21000, 3}}));
}

TEST(FichierHexDecode, LinearRecordOfOnePlacesDataAbove64KiB)
{
    // The base value 0x0001 is the upper half of the address: 0x10000 + 0x0100 = 0x10100.
    const std::string texte =
        hexwriter::record_line(0x04, 0, {0x00, 0x01}) + "\n" + Data(0x0100, {0xAA}) + "\n" + kFin + "\n";
    CFichierHex hex;
    ASSERT_TRUE(hex.Decode(texte));
    EXPECT_EQ(Records(hex), (std::vector<Attendu>{{0x10100, 1}}));
}

TEST(FichierHexDecode, DescendingAddressesMoveUpOnceForEachDescent)
{
    // No base record is present, so a drop in address is read as a 64 KiB wrap. 0x0100 after
    // 0x8000 adds 0x10000, 0x0200 rises and keeps it, and 0x0010 drops again, giving 0x20010.
    const std::string texte = Data(0x8000, {1}) + "\n" + Data(0x0100, {2}) + "\n" + Data(0x0200, {3}) + "\n" +
                              Data(0x0010, {4}) + "\n" + kFin + "\n";
    CFichierHex hex;
    ASSERT_TRUE(hex.Decode(texte));
    EXPECT_EQ(Records(hex), (std::vector<Attendu>{{0x8000, 1}, {0x10100, 1}, {0x10200, 1}, {0x20010, 1}}));
}

TEST(FichierHexDecode, LineEndLengthFollowsTheFile)
{
    hexwriter::Options lf;
    lf.crlf = false;
    CFichierHex hex;
    ASSERT_TRUE(hex.Decode(hexwriter::to_intel_hex({{0, {1, 2}}}, lf)));
    EXPECT_EQ(hex.Donne_LongueurFinLigne(), 1);
    // The same object decodes a second text, so the length of 1 found before must be replaced, not
    // kept.
    ASSERT_TRUE(hex.Decode(hexwriter::to_intel_hex({{0, {1, 2}}})));
    EXPECT_EQ(hex.Donne_LongueurFinLigne(), 2);
}

TEST(FichierHexDecode, StopsAtEndOfFileRecord)
{
    // The last line has no colon and would fail the decode if it were read, so success proves that
    // reading ended at the end record.
    const std::string texte = Data(0, {1}) + "\n" + kFin + "\n" + "garbage after the end\n";
    CFichierHex hex;
    ASSERT_TRUE(hex.Decode(texte));
    EXPECT_EQ(hex.Donne_NbEnregistrements(), 1u);
}

struct CasRefuse
{
    const char* nom;
    std::string texte;
};

class FichierHexRefuse : public ::testing::TestWithParam<CasRefuse>
{
};

// A refusal leaves no partial result: even where the first record is good, as in EmptyLineInside,
// the count is 0 and an error text is set.
TEST_P(FichierHexRefuse, RefusesTheWholeFile)
{
    CFichierHex hex;
    EXPECT_FALSE(hex.Decode(GetParam().texte));
    EXPECT_EQ(hex.Donne_NbEnregistrements(), 0u);
    EXPECT_FALSE(hex.Donne_Erreur().empty());
}

std::string AvecChecksumFaux()
{
    std::string l = Data(0x10, {1, 2, 3});
    // The last character is the low digit of the checksum. Choosing '1' for '0' and '0' for
    // anything else guarantees a changed digit that is still valid hex.
    l.back() = l.back() == '0' ? '1' : '0';
    return l + "\n" + kFin + "\n";
}

std::string AvecChiffreFaux()
{
    std::string l = Data(0x10, {0xAB, 2, 3});
    // Index 9 is the first data digit, after the colon, two count digits, four address digits and
    // two type digits. It turns "AB" into "GB".
    l[9] = 'G';
    return l + "\n" + kFin + "\n";
}

// Each text breaks one rule. CountLongerThanLine announces five bytes but carries four, with a
// checksum that fits the bytes present, so the count alone is wrong. TruncatedLine keeps 12
// characters and ends in the middle of its second data byte. The names become part of the test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cas, FichierHexRefuse,
    ::testing::Values(CasRefuse{"EmptyLineInside", Data(0, {1}) + "\n\n" + kFin + "\n"},
                      CasRefuse{"NoColon", "0300300002337A1E\n" + kFin + "\n"},
                      CasRefuse{"BadChecksum", AvecChecksumFaux()},
                      CasRefuse{"NotAHexDigit", AvecChiffreFaux()},
                      CasRefuse{"CountLongerThanLine", ":0500000001020304F1\n" + kFin + "\n"},
                      CasRefuse{"TruncatedLine", Data(0, {1, 2, 3, 4}).substr(0, 12) + "\n" + kFin + "\n"},
                      CasRefuse{"NoEndOfFile", Data(0, {1, 2}) + "\n"}, CasRefuse{"EmptyFile", ""},
                      CasRefuse{"RecordOver247Bytes",
                                hexwriter::record_line(0, 0, std::vector<std::uint8_t>(248, 7)) + "\n" +
                                    kFin},
                      CasRefuse{"UnknownRecordType", hexwriter::record_line(0x07, 0, {1}) + "\n" + kFin}),
    [](const ::testing::TestParamInfo<CasRefuse>& info) { return std::string(info.param.nom); });

TEST(FichierHexDecode, AcceptsRecordOf247Bytes)
{
    CFichierHex hex;
    // 247 is the largest accepted data length; the refused case above uses 248. The text also ends
    // without a line end after the end record, which is allowed.
    ASSERT_TRUE(hex.Decode(hexwriter::record_line(0, 0, std::vector<std::uint8_t>(247, 7)) + "\n" + kFin));
    EXPECT_EQ(Records(hex), (std::vector<Attendu>{{0, 247}}));
}

TEST(FichierHexCharge, ReadsAFileAndRefusesAMissingOne)
{
    const testsupport::TempFolder dossier("fichierhex");
    const auto chemin = dossier.path() / "fw.hex";
    ASSERT_TRUE(hexwriter::write_file(chemin, {{0x400, hexwriter::pattern(100, 9)}}));
    CFichierHex hex;
    EXPECT_TRUE(hex.Charge(chemin.c_str()));
    // With 16-byte records, 100 bytes make six full records and one of 4.
    EXPECT_EQ(hex.Donne_NbEnregistrements(), 7u);
    EXPECT_FALSE(hex.Charge(dossier.file("absent.hex").c_str()));
    EXPECT_FALSE(hex.Charge(nullptr));
}

// An operator's path that names a folder is refused, not read.
TEST(FichierHexCharge, RefusesAFolder)
{
    const testsupport::TempFolder dossier("fichierhex");
    CFichierHex hex;
    EXPECT_FALSE(hex.Charge(dossier.path().c_str()));
    EXPECT_EQ(hex.Donne_Erreur(), "line 0: not a file");
    EXPECT_EQ(hex.Donne_NbEnregistrements(), 0u);
}

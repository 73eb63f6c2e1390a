/*
 * Checks the comparison of installed files and scanner firmware with the driver's version tables.
 * For files, a fixture lays out fake libraries and a data folder that pass, and each test spoils
 * one or two items before running the check. For firmware, a 52-byte configuration record is built
 * from the expected versions with chosen modules replaced, or read from a simulated scanner.
 * Results are judged by the return code (0 when accepted, negative when refused) and by the traced
 * text, which also shows differences that are only reported.
 */
#include "scanner/VerificateurVersion.h"

#include "ParametresTestSupport.h"
#include "scanner/TablesVersions.h"

#include <platform/dynamic_library.h>
#include <platform/paths.h>
#include <platform/virtual_clock.h>
#include <scannersim/SimScanner.h>
#include <stillimage/DeviceSource.h>
#include <stillimage/SimulatedDevices.h>
#include <testsupport/TempFolder.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{

namespace fs = std::filesystem;

std::string Texte(const NumeroVersion& v)
{
    return std::to_string(v.n[0]) + "." + std::to_string(v.n[1]) + "." + std::to_string(v.n[2]) + "." +
           std::to_string(v.n[3]);
}

// A folder of libraries as the build lays them out (libX.so -> libX.so.a.b.c.d) and a data
// folder with the shipped constants files.
class FichiersDriver : public ::testing::Test
{
  protected:
    FichiersDriver()
    {
        // The table also lists the constants files, which the ".dll" test leaves out.
        // discwriter.dll is optional and left out on purpose, so the starting state also covers a
        // missing optional library.
        for (std::size_t i = 0; i < NB_VERSIONS_FICHIERS; ++i)
        {
            const SVersionAttendue& e = VERSIONS_FICHIERS[i];
            if (std::strstr(e.nom, ".dll") && std::strcmp(e.nom, "discwriter.dll") != 0)
                Bibliotheque(e.nom, Texte(e.version));
        }
    }

    // Gives the name a library has on disk: "rasterlib.dll" becomes "librasterlib.so". The JPEG
    // library is the exception, since libturbojpeg stands in for ijl15.dll under a name that
    // cannot be derived from it.
    std::string Fichier(const char* nom) const
    {
        return std::strcmp(nom, "ijl15.dll") == 0 ? "libturbojpeg.so"
                                                  : platform::DynamicLibrary::file_name_for(nom).value();
    }

    // Installs a library in the given version, or replaces the one there. The old link is removed
    // first because create_symlink throws when the name exists. The link's target is relative and
    // so resolves inside the same folder. The content is the same for every version, so only the
    // name of the file linked to can tell them apart.
    void Bibliotheque(const char* nom, const std::string& version)
    {
        const std::string fichier = Fichier(nom);
        fs::remove(m_Bibliotheques.path() / fichier);
        m_Bibliotheques.write(fichier + "." + version, "ELF");
        fs::create_symlink(fichier + "." + version, m_Bibliotheques.path() / fichier);
    }

    // Returns 0 when the files are accepted, -1 when a library is refused and -2 when a constants
    // file is.
    int Verifie()
    {
        return VerificateurVersion::VerifieVersionsFichiers(m_Bibliotheques.path().string(),
                                                            m_Racine.Fichier(""));
    }

    CurrentTestTracer m_Tracer;
    testsupport::TempFolder m_Bibliotheques{"tq_libs"};
    RacineDonnees m_Racine{true};
};

// The scanner's configuration record with the module versions at their bytes.
std::array<std::uint8_t, 52> Configuration(std::initializer_list<std::pair<int, std::array<int, 3>>> modules)
{
    // The firmware's byte of each module, in the order of the check.
    constexpr int OCTETS[] = {2, 6, 10, 14, 18, 22, 26, 30, 34, 38};
    // The loop below indexes OCTETS by the row of VERSIONS_FIRMWARES, so a module added to that
    // table needs its position added here, in the same order.
    static_assert(std::size(OCTETS) == 10);
    std::array<std::uint8_t, 52> c{};
    // Starts from a record in which every module has its expected version, so a test only names
    // the modules it changes. A module takes four bytes: first number, second number, then the
    // third with its low byte first.
    for (std::size_t i = 0; i < NB_VERSIONS_FIRMWARES; ++i)
    {
        const NumeroVersion& v = VERSIONS_FIRMWARES[i].attendue.version;
        const int p = OCTETS[i];
        c[p] = static_cast<std::uint8_t>(v.n[0]);
        c[p + 1] = static_cast<std::uint8_t>(v.n[1]);
        c[p + 2] = static_cast<std::uint8_t>(v.n[2] & 0xFF);
        c[p + 3] = static_cast<std::uint8_t>(v.n[2] >> 8);
    }
    // Applied after the expected versions so that these values win. Positions are byte offsets
    // into the record, not rows of the table.
    for (const auto& [position, v] : modules)
    {
        c[position] = static_cast<std::uint8_t>(v[0]);
        c[position + 1] = static_cast<std::uint8_t>(v[1]);
        c[position + 2] = static_cast<std::uint8_t>(v[2] & 0xFF);
        c[position + 3] = static_cast<std::uint8_t>(v[2] >> 8);
    }
    return c;
}

// These offsets must agree with OCTETS: 10, 14 and 30 are its entries 2, 3 and 7.
constexpr int OCTET_MAX = 10;
constexpr int OCTET_MOTEUR = 14;
constexpr int OCTET_APS = 30;

} // namespace

// A part gives its leading digits, or 0 when it has none, so "12abc" reads as 12 and "x" as 0
// without stopping the parts after it. A fifth number is dropped, and "4.0.6" equals 4.0.6.0.
TEST(NumeroVersion, ReadsUpToFourNumbersAndZeroesTheRest)
{
    EXPECT_EQ(NumeroVersion::Lit("4.0.6"), (NumeroVersion{{4, 0, 6, 0}}));
    EXPECT_EQ(NumeroVersion::Lit("3.3.5.267.9"), (NumeroVersion{{3, 3, 5, 267}}));
    EXPECT_EQ(NumeroVersion::Lit("12abc.x.7"), (NumeroVersion{{12, 0, 7, 0}}));
    EXPECT_EQ(NumeroVersion::Lit(""), NumeroVersion{});
}

TEST_F(FichiersDriver, FilesOfTheBuiltVersionsPassAndAMissingOptionalLibraryToo)
{
    EXPECT_EQ(Verifie(), 0);
    EXPECT_TRUE(ContientTrace(TextesTrace(m_Tracer),
                              "-Inf ScanTq4400 Verification des fichiers pour 'Driver Version 4.0.12'"));
    // The library is absent, yet it is traced as ok with the version that was expected.
    EXPECT_TRUE(ContientTrace(TextesTrace(m_Tracer), "libdiscwriter.so version 3.3.5.267 : ok"));
}

// The trace puts the expected version first and the one found second.
TEST_F(FichiersDriver, AMissingOrDifferentMandatoryLibraryFails)
{
    fs::remove(m_Bibliotheques.path() / "librasterlib.so");
    EXPECT_EQ(Verifie(), -1);
    Bibliotheque("rasterlib.dll", "3.3.5.268");
    EXPECT_EQ(Verifie(), -1);
    EXPECT_TRUE(ContientTrace(TextesTrace(m_Tracer), "#ERR ScanTq4400 " +
                                                         m_Bibliotheques.file("librasterlib.so") +
                                                         " version 3.3.5.267 != 3.3.5.268: FAILED"));
}

// A plain file instead of a link carries no version in its name. That is refused even for the
// optional library, whereas a readable but different version of it still returns 0.
TEST_F(FichiersDriver, ALibraryWithoutAVersionFailsEvenWhenOptional)
{
    m_Bibliotheques.write("libdiscwriter.so", "ELF");
    EXPECT_EQ(Verifie(), -1);
    // A different version of the optional library is only reported.
    fs::remove(m_Bibliotheques.path() / "libdiscwriter.so");
    Bibliotheque("discwriter.dll", "1.0.0.0");
    EXPECT_EQ(Verifie(), 0);
}

TEST_F(FichiersDriver, ConstantsFilesAreCheckedByTheirVersionKey)
{
    platform::profile_write(m_Racine.Constantes(), "GENERAL", "VERSION", "4.0.6");
    EXPECT_EQ(Verifie(), 0);
    // A null value removes the key, so the file is there but has no version to read.
    platform::profile_write(m_Racine.Constantes(), "GENERAL", "VERSION", nullptr);
    EXPECT_EQ(Verifie(), -2);
    // The key is put back so that the next -2 can only come from the deleted file.
    platform::profile_write(m_Racine.Constantes(), "GENERAL", "VERSION", "4.0.6.0");
    fs::remove(m_Racine.Fichier("Constantes/MXR_MR_USED.cst"));
    EXPECT_EQ(Verifie(), -2);
}

// The constants file alone would give -2, but the library is met first and its -1 is kept. The
// check goes on after that failure, or the second trace would be absent. A missing mandatory
// library is reported as version 0.0.0.0.
TEST_F(FichiersDriver, TheFirstFailureInTableOrderIsReturnedAndEveryFailureTraced)
{
    platform::profile_write(m_Racine.Fichier("Constantes/IDR_HR_NEW.cst"), "GENERAL", "VERSION", "1.0.1.0");
    fs::remove(m_Bibliotheques.path() / "libmagtrack.so");
    EXPECT_EQ(Verifie(), -1);
    const auto textes = TextesTrace(m_Tracer);
    EXPECT_TRUE(ContientTrace(textes, "libmagtrack.so version 2.0.0.0 != 0.0.0.0: FAILED"))
        << ::testing::PrintToString(textes);
    EXPECT_TRUE(ContientTrace(textes, "IDR_HR_NEW.cst version 1.0.2.0 != 1.0.1.0: FAILED"));
}

// Runs on the program's own folder and the delivered data rather than on fakes. The return code is
// not looked at: only the files listed here have to be traced as ok.
TEST(FichiersConstruits, TheBuildStampsItsLibrariesWithTheVersionsTheCheckExpects)
{
    CurrentTestTracer tracer;
    VerificateurVersion::VerifieVersionsFichiers(platform::program_folder().string(),
                                                 DossierDonneesLivrees().string());
    const auto textes = TextesTrace(tracer);
    for (const char* bibliotheque :
         {"librasterlib.so version 3.3.5.267 : ok", "libtoolbase.so version 3.3.6.279 : ok",
          "libfseg.so version 1.0.1.175 : ok", "libmagtrack.so version 2.0.0.0 : ok",
          "tq4400data.cst version 4.0.6.0 : ok", "MXR_MR_USED.cst version 1.0.2.0 : ok"})
        EXPECT_TRUE(ContientTrace(textes, bibliotheque)) << bibliotheque << ::testing::PrintToString(textes);
}

// The boolean chooses between the scanner's own modules and the carrier of the given type. A wrong
// MAX only warns, while a wrong motor fails with -5. For the APS carrier, expected at 37.0.0,
// version 27.0.0 is also accepted, 36.0.0 is refused and all zeros mean that none is inserted. An
// unknown carrier type checks nothing, so even a wrong motor gives 0.
TEST(Firmwares, ModulesAreCheckedByClass)
{
    struct Cas
    {
        const char* nom;
        std::array<std::uint8_t, 52> configuration;
        bool carrierSeul;
        int type;
        int attendu;
        const char* trace;
    };
    const Cas cas[] = {
        {"all expected", Configuration({}), false, 0, 0, "-Dbg ScanTq4400 Motor version 26.0.0 : ok"},
        {"MAX differs", Configuration({{OCTET_MAX, {4, 0, 0}}}), false, 0, 0,
         "#WRN ScanTq4400 MAX version 5.0.0 != 4.0.0: ok [warn]"},
        {"motor differs", Configuration({{OCTET_MOTEUR, {26, 0, 1}}}), false, 0, -5,
         "#ERR ScanTq4400 Motor version 26.0.0 != 26.0.1: FAILED"},
        {"carriers are not the scanner's", Configuration({{OCTET_APS, {1, 0, 0}}}), false, 1, 0,
         "TQ44RAM version"},
        {"old APS carrier accepted", Configuration({{OCTET_APS, {27, 0, 0}}}), true, 1, 0,
         "FC_APS version 37.0.0 : ok"},
        {"APS carrier too old", Configuration({{OCTET_APS, {36, 0, 0}}}), true, 1, -11,
         "FC_APS version 37.0.0 != 36.0.0: FAILED"},
        {"no APS carrier", Configuration({{OCTET_APS, {0, 0, 0}}}), true, 1, 0,
         "#WRN ScanTq4400 FC_APS version 37.0.0 ok [not inserted]"},
        {"unknown carrier type", Configuration({{OCTET_MOTEUR, {1, 0, 0}}}), true, 5, 0,
         "Verification des firmwares pour 'Driver Version 4.0.12'"},
    };
    for (const Cas& c : cas)
    {
        CurrentTestTracer tracer;
        EXPECT_EQ(
            VerificateurVersion::VerifieVersionsFirmwares(c.configuration.data(), c.carrierSeul, c.type),
            c.attendu)
            << c.nom;
        const auto textes = TextesTrace(tracer);
        EXPECT_TRUE(ContientTrace(textes, c.trace)) << c.nom << ::testing::PrintToString(textes);
    }
}

// 0x0102 is stored as 0x02 then 0x01 and must read back as 1 * 256 + 2 = 258. A reader that took
// only the low byte would report 2.
TEST(Firmwares, ThirdNumberIsSixteenBitsLittleEndian)
{
    auto configuration = Configuration({{OCTET_MOTEUR, {26, 0, 0x0102}}});
    EXPECT_EQ(configuration[OCTET_MOTEUR + 2], 0x02);
    CurrentTestTracer tracer;
    EXPECT_EQ(VerificateurVersion::VerifieVersionsFirmwares(configuration.data(), false, 0), -5);
    EXPECT_TRUE(ContientTrace(TextesTrace(tracer), "Motor version 26.0.0 != 26.0.258: FAILED"));
}

TEST(Firmwares, TheSimulatedScannersConfigurationRecordIsChecked)
{
    platform::VirtualClock horloge;
    platform::ScopedClock installe{horloge};
    struct Cas
    {
        std::array<std::uint32_t, 3> moteur;
        int attendu;
    };
    for (const Cas& c : {Cas{{26, 0, 0}, 0}, Cas{{25, 3, 0}, -5}})
    {
        scannersim::SimProfile profil;
        profil.name = "Versions";
        profil.internalName = "SIM\\Versions";
        profil.booted = true;
        // Row 3 is the motor, the same rank as OCTET_MOTEUR in the record (2 + 4 * 3 = 14). It has
        // to be set before the simulator is built from the profile.
        std::copy(c.moteur.begin(), c.moteur.end(), profil.versions[3]);
        stillimage::DeviceList liste(
            {stillimage::SimulatedDevice(std::make_shared<scannersim::SimScanner>(profil))});
        stillimage::ScopedDeviceSource source(liste);
        // Built after the source is installed, and under the name given to the simulated device.
        // Being declared last, it is also destroyed before the source and the list.
        CScannerDeTest scanner(nullptr, "Versions");
        std::array<std::uint8_t, 52> configuration{};
        ASSERT_TRUE(scanner.GEN_Config(configuration.data()));
        EXPECT_EQ(VerificateurVersion::VerifieVersionsFirmwares(configuration.data(), false, 0), c.attendu);
        // The carrier check does not look at the motor, so it gives 0 even in the round where the
        // scanner check gives -5.
        EXPECT_EQ(VerificateurVersion::VerifieVersionsFirmwares(configuration.data(), true, 2), 0);
    }
}

/*
 * Checks how the SumG vector reads values from the scanner, brings prescan and scan profiles to
 * one common scale, and finds where a scan lies on the prescan. A stub backend in front of a
 * simulated scanner answers the SumG reads from a vector that each test fills through Profil, and
 * passes other commands on. RecupereSumG then loads a prescan profile (last argument 8 or 4) or a
 * scan profile (1), and CompareSumG moves the given window to the place where the two agree. A
 * match needs both profiles loaded, so the matching tests load the prescan, refill the answers,
 * then load the scan.
 */
#include "scanner/VecteurSumG.h"

#include "ParametresTestSupport.h"

#include <platform/virtual_clock.h>
#include <scannersim/SimScanner.h>
#include <stillimage/DeviceBackend.h>
#include <stillimage/DeviceSource.h>
#include <stillimage/SimulatedDevices.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A simulated scanner whose SumG values come from the test's own profile, indexed by line.
class SumGDeTest final : public stillimage::DeviceBackend
{
  public:
    SumGDeTest(std::shared_ptr<stillimage::DeviceBackend> scanner, const std::vector<std::uint32_t>& profil)
        : m_Scanner(std::move(scanner)), m_Profil(profil)
    {
    }
    bool IsConnected() const override { return m_Scanner->IsConnected(); }
    std::string LockPath() const override { return m_Scanner->LockPath(); }
    stillimage::HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize, std::uint32_t* returned) override
    {
        const auto* bloc = static_cast<const std::uint8_t*>(in);
        // The size is tested before bloc[] is read, so the command bytes are looked at only in a
        // full 16-byte block.
        if (function != 0x1003 || inSize != 16 || bloc[0] != 0x89 || bloc[2] != 0x0C)
            return m_Scanner->Escape(function, in, inSize, out, outSize, returned);
        const std::uint32_t premier =
            static_cast<std::uint32_t>(bloc[6]) << 24 | bloc[7] << 16 | bloc[8] << 8 | bloc[9];
        // The count is a single byte, so one read gives at most 255 values. The second condition
        // keeps the writes inside the caller's buffer: with room for 10 bytes, two values are
        // written whatever the count.
        for (std::uint32_t i = 0; i < bloc[3] && 4 * (i + 1) <= outSize; ++i)
        {
            // Lines past the end of the profile answer 0, so a test only has to describe the lines
            // it needs.
            const std::uint32_t valeur = premier + i < m_Profil.size() ? m_Profil[premier + i] : 0;
            std::memcpy(static_cast<std::uint8_t*>(out) + 4 * i, &valeur, 4);
        }
        if (returned)
            *returned = outSize;
        return 0;
    }

  private:
    std::shared_ptr<stillimage::DeviceBackend> m_Scanner;
    // Held by reference so that a later call to Profil changes what the next read answers, without
    // rebuilding the scanner. The vector must therefore outlive this backend.
    const std::vector<std::uint32_t>& m_Profil;
};

// The command set at a resolution the test chooses (internal code 1..4).
class CScannerResolutionDeTest : public CScannerDeTest
{
  public:
    using CScannerDeTest::CScannerDeTest;
    int Donne_Resolution() override { return code; }
    // Public so that a test can change it between two calls: CompareSumG accepts 1 and refuses 4
    // as a prescan resolution.
    int code = 1;
};

class SumG : public ::testing::Test
{
  protected:
    // The order matters. The backend is wrapped before the device is copied into the list,
    // otherwise the list would keep the plain simulator. The list is installed before the command
    // set is built, which names the device by the same "SumG" as the profile.
    SumG()
    {
        scannersim::SimProfile profil;
        profil.name = "SumG";
        profil.internalName = "SIM\\SumG";
        profil.booted = true;
        stillimage::SourceDevice device =
            stillimage::SimulatedDevice(std::make_shared<scannersim::SimScanner>(profil));
        device.backend = std::make_shared<SumGDeTest>(device.backend, m_Lignes);
        m_Liste = std::make_unique<stillimage::DeviceList>(std::vector<stillimage::SourceDevice>{device});
        m_Installe = std::make_unique<stillimage::ScopedDeviceSource>(*m_Liste);
        m_Scanner = std::make_unique<CScannerResolutionDeTest>(nullptr, "SumG");
        m_Vecteur = std::make_unique<CVecteurSumG>(m_Scanner.get(), m_Params.get());
    }

    // A film-like profile: bright frames with dark gaps, varying inside each frame.
    static std::uint32_t Film(int ligne) { return ligne % 60 < 50 ? 20000 + 300 * (ligne % 17) : 5000; }

    // The scanner answers value(line) for the SumG of every line from 0 to the end.
    void Profil(int fin, const std::function<std::uint32_t(int)>& valeur)
    {
        m_Lignes.resize(static_cast<std::size_t>(fin));
        for (int i = 0; i < fin; ++i)
            m_Lignes[i] = valeur(i);
    }

    platform::VirtualClock m_Horloge;
    // Declared ahead of the data folder, the device and the vector, so the virtual clock is in
    // place before they are built and until they are destroyed.
    platform::ScopedClock m_Installe0{m_Horloge};
    RacineDonnees m_Racine{true};
    std::unique_ptr<CGestionDonnees> m_Params = m_Racine.Nouveau(nullptr, false);
    // Must stay above m_Liste: the backend in the list refers to it, and members are destroyed in
    // reverse order.
    std::vector<std::uint32_t> m_Lignes;
    std::unique_ptr<stillimage::DeviceList> m_Liste;
    std::unique_ptr<stillimage::ScopedDeviceSource> m_Installe;
    std::unique_ptr<CScannerResolutionDeTest> m_Scanner;
    // Declared last because it is given raw pointers to m_Scanner and m_Params, and so has to be
    // destroyed before them.
    std::unique_ptr<CVecteurSumG> m_Vecteur;
};

} // namespace

TEST_F(SumG, PrescanReadSkipsItsFirstValuesAndKeepsZerosOut)
{
    Profil(100, [](int i) { return i == 20 ? 0u : 1000u + i; });
    ASSERT_TRUE(m_Vecteur->RecupereSumG({10, 60}, 0, 0, 1, 8));
    const auto& prescan = m_Vecteur->Donne_ProfilPrescan();
    // Value read for line 10 + p lands at 10 + p - 6; the first six are skipped.
    EXPECT_EQ(prescan[10], 1016);
    EXPECT_EQ(prescan[53], 1059);
    EXPECT_EQ(prescan[54], 0);
    EXPECT_EQ(prescan[14], 0); // line 20 answered 0: left as it was
    EXPECT_EQ(m_Vecteur->Donne_FinPrescan(), 60);
    EXPECT_EQ(m_Vecteur->Donne_MaximumPrescan(), 1049); // below 80 % of the range: p < 40
}

TEST_F(SumG, HighPrescanDoublesAndScansAreInPrescanUnitsAndQuarterScale)
{
    Profil(400, [](int i) { return 4000u + i; });
    ASSERT_TRUE(m_Vecteur->RecupereSumG({0, 100}, 0, 0, 1, 4));
    EXPECT_EQ(m_Vecteur->Donne_ProfilPrescan()[0], 2 * 4006);
    // Scan lines 800..1600 are prescan values 100..200, offset by 16 scan lines (2 values).
    ASSERT_TRUE(m_Vecteur->RecupereSumG({800, 1600}, 16, 0, 1, 1));
    EXPECT_EQ(m_Vecteur->Donne_ProfilScan()[100], (4000 + 98) / 4);
    EXPECT_EQ(m_Vecteur->Donne_ProfilScan()[199], (4000 + 197) / 4);
    EXPECT_EQ(m_Vecteur->Donne_ProfilScan()[200], 0);
}

// The dark level is taken off before the ratio is applied: 30 times the fourth argument, 10, makes
// 300. The black levels then give 200 / 100 = 2 between the prescan's set and the scan's, so the
// entry is 9700 * 2 / 4 = 4850.
TEST_F(SumG, DarkSignalAndBlackLevelRatioOfAnotherSetAreApplied)
{
    Profil(400, [](int) { return 10000u; });
    m_Params->Donne_TableDsnu(1, 1)[1] = 30; // green dark level of pixel 0
    m_Params->Affecte_NiveauxNoir(8, 0, {0, 200, 0});
    m_Params->Affecte_NiveauxNoir(1, 1, {0, 100, 0});
    ASSERT_TRUE(m_Vecteur->RecupereSumG({0, 100}, 0, 0, 10, 8));
    ASSERT_TRUE(m_Vecteur->RecupereSumG({0, 800}, 0, 1, 10, 1));
    EXPECT_EQ(m_Vecteur->Donne_ProfilScan()[0], (10000 - 300) * 2 / 4);
}

// An end of 32000 is already refused, as is a negative start. The scan window is in scan lines,
// eight to a value, so 8 * 32001 would end at value 32001.
TEST_F(SumG, ReadsBeyondTheProfileAreRefused)
{
    CurrentTestTracer tracer;
    Profil(10, [](int) { return 1u; });
    EXPECT_FALSE(m_Vecteur->RecupereSumG({31990, 32000}, 0, 0, 1, 8));
    EXPECT_FALSE(m_Vecteur->RecupereSumG({-5, 10}, 0, 0, 1, 8));
    EXPECT_FALSE(m_Vecteur->RecupereSumG({0, 8 * 32001}, 0, 0, 1, 2));
    EXPECT_TRUE(ContientTrace(TextesTrace(tracer),
                              "#ERR ScanSumG Trop de SUMG à récupérer : iDebut = 31990 iFin = 32000"));
}

// Prescan entry x holds Film(x + 6) and scan entry x holds Film(x + 11), the factor 4 cancelling
// the scan's quarter scale. Scan entry 100 therefore equals prescan entry 105, and both ends of
// the window move by 5 * 8 = 40 scan lines.
TEST_F(SumG, AScanRangeIsMatchedWhereItsProfileLiesOnThePrescan)
{
    // The scan sees the film 5 prescan lines later than the prescan did.
    Profil(4000, [](int i) { return Film(i); });
    ASSERT_TRUE(m_Vecteur->RecupereSumG({0, 500}, 0, 0, 1, 8));
    Profil(4000, [](int i) { return 4 * Film(i + 5 + 6); }); // scans skip nothing: the prescan's skip
    SFenetreSumG fenetre{8 * 100, 8 * 160};
    ASSERT_TRUE(m_Vecteur->RecupereSumG(fenetre, 0, 0, 1, 1));
    ASSERT_TRUE(m_Vecteur->CompareSumG(0, fenetre, 0, 5, false));
    EXPECT_EQ(fenetre.nDebut, 8 * 105);
    EXPECT_EQ(fenetre.nFin, 8 * 165);
    EXPECT_EQ(m_Vecteur->Donne_ProfilRecale()[105], m_Vecteur->Donne_ProfilScan()[100]);
}

// Here scan entry x holds Film(x - 4), which is prescan entry x - 10, so the window starting at 10
// belongs at 0. A found position of 0 must not be confused with finding nothing.
TEST_F(SumG, AMatchAtTheStartOfTheFilmIsAMatch)
{
    Profil(4000, [](int i) { return Film(i); });
    ASSERT_TRUE(m_Vecteur->RecupereSumG({0, 500}, 0, 0, 1, 8));
    Profil(4000, [](int i) { return 4 * Film(i + 6 - 10); });
    SFenetreSumG fenetre{8 * 10, 8 * 70};
    ASSERT_TRUE(m_Vecteur->RecupereSumG(fenetre, 0, 0, 1, 1));
    ASSERT_TRUE(m_Vecteur->CompareSumG(0, fenetre, 0, 5, false));
    EXPECT_EQ(fenetre.nDebut, 0);
}

TEST_F(SumG, TheScanProfileNeedsEnoughDynamic)
{
    struct Cas
    {
        int minimum;
        bool accepte;
    };
    // Prescan maximum 20000; the scan spans 2000 (10 percent), or nothing at all.
    Profil(4000, [](int i) { return i < 300 ? 20000u : 18000u; });
    ASSERT_TRUE(m_Vecteur->RecupereSumG({0, 400}, 0, 0, 1, 8));
    Profil(4000, [](int i) { return i % 2 ? 4 * 20000u : 4 * 18000u; });
    // The minimum is inclusive: 10 percent passes at 10 and fails at 11. The window is made afresh
    // for each case because a successful match rewrites it.
    for (const Cas& cas : {Cas{10, true}, Cas{11, false}})
    {
        CurrentTestTracer tracer;
        SFenetreSumG fenetre{8 * 100, 8 * 150};
        ASSERT_TRUE(m_Vecteur->RecupereSumG(fenetre, 0, 0, 1, 1));
        EXPECT_EQ(m_Vecteur->CompareSumG(0, fenetre, 0, cas.minimum, false), cas.accepte) << cas.minimum;
        const auto textes = TextesTrace(tracer);
        EXPECT_TRUE(ContientTrace(textes, "-Dbg ScanSumG SumG Dynamic is 2000 out of 20000 (10 percent)"))
            << ::testing::PrintToString(textes);
        EXPECT_EQ(ContientTrace(textes, "-Inf ScanSumG SumG Dynamic too low"), !cas.accepte);
    }
    Profil(4000, [](int) { return 4 * 18000u; }); // flat: 0 percent
    SFenetreSumG plat{8 * 100, 8 * 150};
    ASSERT_TRUE(m_Vecteur->RecupereSumG(plat, 0, 0, 1, 1));
    EXPECT_FALSE(m_Vecteur->CompareSumG(0, plat, 0, 1, false));
    EXPECT_TRUE(m_Vecteur->CompareSumG(0, plat, 0, 0, false));
}

// The minimum dynamic is 0 throughout, so these refusals cannot come from the dynamic check. A
// refused comparison leaves the window as it was, which the last line confirms.
TEST_F(SumG, MatchingNeedsAScanResolutionAndAPrescanToCompareWith)
{
    CurrentTestTracer tracer;
    Profil(4000, [](int i) { return Film(i); });
    SFenetreSumG fenetre{8 * 100, 8 * 160};
    ASSERT_TRUE(m_Vecteur->RecupereSumG(fenetre, 0, 0, 1, 1));
    EXPECT_FALSE(m_Vecteur->CompareSumG(0, fenetre, 0, 0, false)); // no prescan yet
    ASSERT_TRUE(m_Vecteur->RecupereSumG({0, 500}, 0, 0, 1, 8));
    m_Scanner->code = 4;
    EXPECT_FALSE(m_Vecteur->CompareSumG(0, fenetre, 0, 0, false));
    EXPECT_TRUE(
        ContientTrace(TextesTrace(tracer), "#ERR ScanSumG Impossible de comparer PRESCAN et PRESCAN"));
    EXPECT_EQ(fenetre.nDebut, 800);
}

TEST_F(SumG, DebugFileListsTheProfilesUpToThePrescanEnd)
{
    Profil(100, [](int i) { return 100u + i; });
    ASSERT_TRUE(m_Vecteur->RecupereSumG({0, 10}, 0, 0, 1, 8));
    const std::string chemin = m_Racine.Fichier("sumg.txt");
    ASSERT_TRUE(m_Vecteur->SauveFichier(chemin.c_str()));
    const auto lignes = testsupport::split_lines(testsupport::read_file(chemin));
    ASSERT_EQ(lignes.size(), 10u);
    EXPECT_EQ(lignes[0], "PSCAN/SCAN/DEC   \t   106\t0\t0\t0");
    EXPECT_EQ(lignes[9], "PSCAN/SCAN/DEC   \t   0\t0\t0\t0");
}

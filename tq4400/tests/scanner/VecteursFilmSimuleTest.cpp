// The encoder data vector and the SumG vector on acquisitions of the simulated scanner's film: the
// infrared line found for a colour line is the one that saw the same film, and a scan is placed on
// the prescan where the film really was.
#include "scanner/VecteurDonneesCodeur.h"
#include "scanner/VecteurSumG.h"

#include "ParametresTestSupport.h"
#include "link/SimulatedScanners.h"

#include <platform/virtual_clock.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{

void EcritMot(std::vector<std::uint8_t>& octets, std::size_t index, std::uint32_t valeur)
{
    for (int k = 0; k < 4; ++k)
        octets[4 * index + std::size_t(k)] = std::uint8_t(valeur >> (8 * k));
}

// A control block straight to the simulator, as the command layer would send it.
void Controle(scannersim::SimScanner& sim, std::uint8_t commande, std::uint8_t p1, std::uint32_t p2,
              std::vector<std::uint8_t> donnees = {})
{
    std::array<std::uint8_t, 16> bloc{};
    bloc[0] = 0x8B;
    bloc[2] = commande;
    bloc[3] = p1;
    for (int k = 0; k < 4; ++k)
    {
        bloc[6 + std::size_t(k)] = std::uint8_t(p2 >> (24 - 8 * k));
        bloc[10 + std::size_t(k)] = std::uint8_t(donnees.size() >> (24 - 8 * k));
    }
    ASSERT_EQ(sim.Escape(0x1002, bloc.data(), 16, donnees.empty() ? nullptr : donnees.data(),
                         std::uint32_t(donnees.size()), nullptr),
              0u);
}

// One acquisition block over the carrier's window (1600 to 4200), lamp on: colour window [debut, fin)
// in motor steps, the infrared window 1500 steps on when asked.
void Acquisition(scannersim::SimScanner& sim, platform::VirtualClock& horloge, std::uint32_t masque, int sens,
                 std::int32_t debut, std::int32_t fin, bool infrarouge)
{
    std::vector<std::uint8_t> lampe(12, 0);
    EcritMot(lampe, 0, 12000);
    lampe[4] = 1;
    Controle(sim, 0x23, 0, 0, lampe);
    Controle(sim, 0x20, 1, 0);
    horloge.sleep(std::chrono::milliseconds(2000));
    const std::uint32_t pas = masque == 1 ? 1 : masque == 2 ? 2 : 8;
    const std::uint32_t pixels = (4200 - 1600) / pas;
    const std::uint32_t lignes = std::uint32_t(fin - debut) / pas;
    std::vector<std::uint8_t> fiche(132, 0);
    EcritMot(fiche, 2, masque);
    EcritMot(fiche, 4, std::uint32_t(debut));
    EcritMot(fiche, 5, std::uint32_t(fin));
    EcritMot(fiche, 6, lignes * pixels * 4);
    if (infrarouge)
    {
        EcritMot(fiche, 7, std::uint32_t(debut + 1500));
        EcritMot(fiche, 8, std::uint32_t(fin + 1500));
        EcritMot(fiche, 9, lignes * pixels);
    }
    const std::uint32_t timings[10] = {0, 6000, 1600, 4200, 14000, 14000, 14000, 14000, 100, 20000};
    for (std::size_t i = 0; i < 10; ++i)
        EcritMot(fiche, 16 + i, timings[i]);
    EcritMot(fiche, 27, std::uint32_t(sens));
    EcritMot(fiche, 28, 2000);
    Controle(sim, 0x05, 0, 0, fiche);
    Controle(sim, 0x01, 0, 0);
    horloge.sleep(std::chrono::milliseconds(2 * lignes + 4000));
}

// A command set at a scan resolution (not a prescan one), as a scan photo's treatment sees it.
class CScannerScanDeTest : public CScannerDeTest
{
  public:
    using CScannerDeTest::CScannerDeTest;
    int Donne_Resolution() override { return 2; }
};

class VecteursFilmSimule : public ::testing::Test
{
  protected:
    scannersim::SimScanner& Sim() { return *m_Sims.Scanner(0); }

    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    RacineDonnees m_Racine;
    std::unique_ptr<CGestionDonnees> m_Params = m_Racine.Nouveau(nullptr, false);
    SimulatedScanners m_Sims{{"Film"}};
    CScannerScanDeTest m_Scanner{nullptr, "Film"};
};

// The second picture of the built-in film (2400 steps of leader, 4032 a picture, 192 a gap), with the
// driver's 8 steps on each side and its block margins of 256.
constexpr std::int32_t kDebutPhoto = 2400 + 4224 - 8;
constexpr std::int32_t kFinPhoto = 2400 + 4224 + 4032 + 8;

class CodeurFilmSimule : public VecteursFilmSimule, public ::testing::WithParamInterface<int>
{
};

TEST_P(CodeurFilmSimule, InfraredLineOfAColourLineSawTheSameFilm)
{
    Acquisition(Sim(), m_Horloge, 2, GetParam(), kDebutPhoto - 256, kFinPhoto + 256, true);
    CVecteurDonneesCodeur vecteur(0); // no calibration file: the table is (n + 404) mod 500
    vecteur.ChargeTable();
    ASSERT_TRUE(vecteur.AcquisitionDonnees(&m_Scanner, true));
    ASSERT_GT(vecteur.Donne_NbInfos(), 100);
    for (int ligne : {300, 1200, 2000})
    {
        double infrarouge = -1;
        ASSERT_TRUE(vecteur.CalculeVecteur(ligne, &infrarouge)) << ligne;
        // The infrared window lies 1500 steps on: line for line the same film.
        EXPECT_NEAR(infrarouge, ligne, 1.0) << ligne;
    }
}

INSTANTIATE_TEST_SUITE_P(Sens, CodeurFilmSimule, ::testing::Values(0, 1));

TEST_F(VecteursFilmSimule, ScanIsPlacedWhereTheFilmWasOnThePrescan)
{
    CVecteurSumG vecteur(&m_Scanner, m_Params.get());
    const std::int32_t finPrescan = 2400 + 4 * 4224;
    Acquisition(Sim(), m_Horloge, 8, 0, 0, finPrescan, false);
    ASSERT_TRUE(vecteur.RecupereSumG({0, finPrescan / 8}, 0, 0, 325, 8));

    // The film has moved 40 steps on since the prescan: 5 prescan lines.
    Sim().SetFilmOffset(40);
    Acquisition(Sim(), m_Horloge, 2, 1, kDebutPhoto - 256, kFinPhoto + 256, false);
    SFenetreSumG fenetre{kDebutPhoto, kFinPhoto};
    ASSERT_TRUE(vecteur.RecupereSumG(fenetre, 0, 0, 1300, 2));
    ASSERT_TRUE(vecteur.CompareSumG(1, fenetre, 0, 5, false));
    EXPECT_EQ(fenetre.nDebut, kDebutPhoto - 40);
}

} // namespace

#include "pages/PasseVueDiapoPage.h"

#include "RegistresCpu.h"
#include "ScanBenchRoot.h"

#include "rasterlib/Dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

namespace
{

using scannersim::SimCarrier;

constexpr std::uint8_t kSpiWrite = 0x10;
constexpr std::uint8_t kSpiRead = 0x11;
constexpr std::uint8_t kSpiAnswer = 0x10;
constexpr std::uint8_t kSignature = 0x0D;
constexpr std::uint8_t kMotorPosition = 0x40;
constexpr std::uint8_t kFocusPosition = 0xA2;
constexpr std::uint8_t kAutofocusSize = 0xA2;
constexpr const char* kSansZero = "Erreur Timeout : impossible de trouver le 0 chariot";

// The page on a scanner opened with the slide carrier in place, its slide's best focus given.
class PasseVueDiapoPageTest : public ::testing::Test
{
  protected:
    explicit PasseVueDiapoPageTest(int meilleurFocus = 140)
    {
        scannersim::FilmProfile film = scannersim::DefaultFilm(SimCarrier::MountedSlide);
        film.bestFocus = meilleurFocus;
        r.Sim().InsertCarrier(SimCarrier::MountedSlide);
        r.Sim().LoadFilm(film);
        scanner = r.OpenScanner();
        r.WaitCarrierGreeting();
        // The slide gate's insertion goes on after the greeting: it sends the focus to its zero. Counts of
        // focus orders start after it.
        r.WaitControlOrder(kFocusPosition, "the slide gate never sent its focus to zero");
        page = std::make_unique<CPasseVueDiapoPage>(scanner.get(), r.root.path().string());
        r.box.clear();
        r.Sim().ClearReceived();
    }

    std::set<std::string> Fichiers(const std::string& debut) const
    {
        std::set<std::string> noms;
        for (const auto& entree : std::filesystem::directory_iterator(r.root.path()))
            if (entree.path().filename().string().rfind(debut, 0) == 0)
                noms.insert(entree.path().filename().string());
        return noms;
    }

    // The lines of testaf.txt: each line's focus and sharpness.
    std::vector<std::pair<double, int>> Balayage() const
    {
        std::vector<std::pair<double, int>> lignes;
        std::istringstream texte(testsupport::read_file(r.root.path() / "testaf.txt"));
        double focus = 0.0;
        int nettete = 0;
        while (texte >> focus >> nettete)
            lignes.emplace_back(focus, nettete);
        return lignes;
    }

    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    std::unique_ptr<CPasseVueDiapoPage> page;
};

TEST_F(PasseVueDiapoPageTest, TheRegisterButtonsShowTheCarriersController)
{
    r.Sim().SetPeripheralSignature(0, {0x1E, 0x95, 0x0F});
    page->OnSignature();
    EXPECT_EQ(page->m_strSignature, " 0x1E 0x95 0x F");
    page->OnIdCarte();
    EXPECT_EQ(page->m_strIdCarte, "0x30"); // the slide carrier's type byte, '0'
    r.Sim().SetCarrierSoftwareVersion(23);
    page->OnVersion();
    EXPECT_EQ(page->m_Version, 23);
    page->OnSwitchDiapo();
    EXPECT_EQ(page->m_SwitchDiapo, 1);
    page->OnSwitchZero();
    EXPECT_EQ(page->m_SwitchZero, 0);
    page->OnZeroChariot();
    page->OnSwitchZero();
    EXPECT_EQ(page->m_SwitchZero, 1);
    page->OnStatut();
    EXPECT_EQ(page->m_strStatut.rfind("0x", 0), 0u);
    EXPECT_TRUE(r.Boxes().empty());

    // Go turns the focus at the page's PWM until STOP.
    page->OnGo();
    Sleep(400);
    page->OnEtatAutofocus();
    const int tourne = page->m_EtatAutofocus;
    Sleep(400);
    page->OnLitPosition();
    EXPECT_NE(page->m_PositionLue, tourne);
    page->OnStop();
    Sleep(500);
    page->OnLitPosition();
    const int arrete = page->m_PositionLue;
    Sleep(1000);
    page->OnEtatAutofocus();
    EXPECT_EQ(page->m_EtatAutofocus, arrete);
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(PasseVueDiapoPageTest, AFailedRegisterExchangeSaysWhichAndShowsZero)
{
    struct Cas
    {
        std::uint32_t fonction;
        std::uint8_t commande;
        void (CPasseVueDiapoPage::*bouton)();
        const char* message;
    };
    const Cas cas[] = {
        {kControl, kSpiRead, &CPasseVueDiapoPage::OnVersion, "Erreur lors de la Lecture (Controle) "},
        {kStatus, kSpiAnswer, &CPasseVueDiapoPage::OnVersion, "Erreur lors de la Lecture (Status) "},
        {kControl, kSpiWrite, &CPasseVueDiapoPage::OnStop, "Erreur Lors de l'Ecriture"},
        {kControl, kSignature, &CPasseVueDiapoPage::OnSignature, "Erreur lors de la Lecture de la Signature"},
    };
    for (const Cas& c : cas)
    {
        r.box.clear();
        page->m_Version = 7;
        r.Sim().FailCommand(c.fonction, c.commande);
        (page.get()->*c.bouton)();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message});
        if (c.bouton == &CPasseVueDiapoPage::OnVersion)
        {
            EXPECT_EQ(page->m_Version, 0);
        }
    }
    // An answer not ready after the page's 10 ms.
    r.box.clear();
    r.Sim().SetSpiAnswerDelay(50);
    page->OnVersion();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Registre SPI en attente de lecture "});
}

TEST_F(PasseVueDiapoPageTest, PosMovesTheFocusOnlyForAPositionOfTheScale)
{
    struct Cas
    {
        int pos;
        bool envoye;
    };
    // 250 is accepted as it always was, on the 250-step scale.
    for (const Cas& c : {Cas{-1, false}, Cas{251, false}, Cas{100, true}, Cas{250, true}, Cas{0, true}})
    {
        SCOPED_TRACE(c.pos);
        page->m_Pos = c.pos;
        page->m_PositionLue = -7;
        r.Sim().ClearReceived();
        page->OnPos();
        EXPECT_EQ(r.ControlOrders(kSpiWrite), c.envoye ? 2 : 0);
        EXPECT_EQ(page->m_PositionLue != -7, c.envoye);
        Sleep(1500);
    }
    page->m_Pos = 100;
    page->OnPos();
    Sleep(1500);
    page->OnLitPosition();
    EXPECT_EQ(page->m_PositionLue, 110); // the simulated motor coasts 10 counts at PWM 200
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(PasseVueDiapoPageTest, TheCarriageZeroIsFoundOrTimesOutWithTheMotorStopped)
{
    const DWORD debut = GetTickCount();
    page->OnZeroChariot();
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_LT(GetTickCount() - debut, 3000u);

    r.Sim().ScriptMechanism(scannersim::SimMechanism::CarriageZero, {{0, 0}});
    const DWORD avant = GetTickCount();
    page->OnZeroChariot();
    EXPECT_GE(GetTickCount() - avant, 15000u);
    EXPECT_LT(GetTickCount() - avant, 16000u);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{kSansZero});
    EXPECT_FALSE(r.Sim().State().motorOn);
}

TEST_F(PasseVueDiapoPageTest, ACarriageMoveThatSettlesTooFarIsTriedAgain)
{
    ASSERT_EQ(page->ChercheZeroChariot(), CPasseVueDiapoPage::eZeroChariot::Trouve);
    r.Sim().ClearReceived();
    // From the zero the long move coasts past 100 steps; the second comes back within.
    EXPECT_TRUE(page->DeplaceChariot(8800));
    EXPECT_EQ(r.ControlOrders(kMotorPosition), 2);
    std::int32_t position = 0;
    ASSERT_TRUE(scanner->MT_Status_TopMoteurCourant(&position));
    EXPECT_LT(std::abs(position - 8800), 100);
    EXPECT_TRUE(r.Boxes().empty());

    scannersim::SimMotorFaults usee;
    usee.stopShort = 150;
    r.Sim().SetMotorFaults(usee);
    r.Sim().ClearReceived();
    EXPECT_FALSE(page->DeplaceChariot(5000));
    EXPECT_EQ(r.ControlOrders(kMotorPosition), 10);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur Timeout : MT_Control_Position()"});
}

struct AutofocusCas
{
    int meilleur; // the slide's best focus
    int depart;   // where the sweep starts
};

class AutofocusDiapoTest : public PasseVueDiapoPageTest, public ::testing::WithParamInterface<AutofocusCas>
{
  protected:
    AutofocusDiapoTest() : PasseVueDiapoPageTest(GetParam().meilleur) {}
};

TEST_P(AutofocusDiapoTest, TheAutofocusFindsTheSlidesBestFocus)
{
    const AutofocusCas& c = GetParam();
    // The button counts on the tables a calibration left in the scanner: without any, every level reads 0.
    ASSERT_TRUE(scanner->SRAM_Control_Ecriture_LutLogBaseInverse());
    // The motor coasts 10 counts past what it is asked.
    if (c.depart > 0)
    {
        ASSERT_TRUE(page->DeplaceAutofocus(c.depart - 10));
    }
    page->OnAutofocus();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Autofocus OK"});
    // The first sharp line wins: its focus, truncated, may lie just under the best.
    EXPECT_GE(page->m_ResultatAutofocus, c.meilleur - 1);
    EXPECT_LE(page->m_ResultatAutofocus, c.meilleur);

    // A second sweep right after reads its own image: the same focus.
    const int premier = page->m_ResultatAutofocus;
    r.box.clear();
    page->OnAutofocus();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Autofocus OK"});
    EXPECT_NEAR(page->m_ResultatAutofocus, premier, 1);

    const auto lignes = Balayage();
    ASSERT_EQ(lignes.size(), 1200u);
    EXPECT_TRUE(std::filesystem::exists(r.root.path() / "testaf.raw"));
    // The focus climbs with the lines; a sweep that passes 249 goes on from 0.
    int tours = 0;
    for (std::size_t j = 1; j < lignes.size(); ++j)
    {
        if (lignes[j].first == 0.0 || lignes[j - 1].first == 0.0)
            continue;
        const double pas = lignes[j].first - lignes[j - 1].first;
        if (pas < -200.0)
            ++tours;
        else
            EXPECT_NEAR(pas, 250.0 / 1200.0, 0.2) << j;
    }
    EXPECT_EQ(tours, c.depart > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Balayages, AutofocusDiapoTest,
                         ::testing::Values(AutofocusCas{140, 0}, AutofocusCas{60, 200},
                                           AutofocusCas{230, 200}));

TEST_F(PasseVueDiapoPageTest, ASweepWithNoSharperLineIsNoAutofocus)
{
    // No table written since the scanner started: every level of the sweep reads 0.
    page->m_ResultatAutofocus = 77;
    page->OnAutofocus();
    EXPECT_EQ(r.Boxes(), (std::vector<std::string>{"Erreur Autofocus : aucune ligne nette dans le balayage",
                                                   "Erreur General : DoAutofocus()"}));
    EXPECT_EQ(page->m_ResultatAutofocus, 77);
    // The sweep's lines are still written for the technician.
    EXPECT_EQ(Balayage().size(), 1200u);
}

TEST_F(PasseVueDiapoPageTest, AMalformedAutofocusSizeIsRefusedBeforeAnyLineIsCounted)
{
    struct Cas
    {
        std::uint32_t taille;
        std::uint32_t finFenetre; // the sweep's window end, after its start at 2076
    };
    // Under the trailer, no whole line, more lines than asked for, a window of no width.
    for (const Cas& c : {Cas{1000, 3388}, Cas{131072 + 100, 3388}, Cas{131072 + 1201 * 1312 * 4, 3388},
                         Cas{131072 + 1200 * 1312 * 4, 2076}})
    {
        SCOPED_TRACE(c.taille);
        r.box.clear();
        page->m_ResultatAutofocus = 77;
        page->m_TimingsAutofocus[3] = c.finFenetre;
        r.Sim().ScriptStatus(kAutofocusSize, {c.taille}, true);
        page->OnAutofocus();
        ASSERT_EQ(r.Boxes().size(), 2u);
        EXPECT_EQ(r.Boxes()[0].rfind("Erreur Autofocus : taille ", 0), 0u) << r.Boxes()[0];
        EXPECT_EQ(r.Boxes()[1], "Erreur General : DoAutofocus()");
        EXPECT_EQ(page->m_ResultatAutofocus, 77);
        EXPECT_FALSE(std::filesystem::exists(r.root.path() / "testaf.txt"));
    }
}

struct ValidationCas
{
    int positions;
    std::vector<int> decalages; // from the autofocus result
};

TEST_F(PasseVueDiapoPageTest, TheValidationCycleWritesAPairOfImagesPerFocusPosition)
{
    // A small window keeps the scans short.
    page->m_FenetreScan = 64;
    page->m_TimingsScan[2] = 2000;
    page->m_TimingsScan[3] = 2096;
    for (const ValidationCas& c : {ValidationCas{1, {0}}, ValidationCas{3, {-5, 0, 5}}})
    {
        SCOPED_TRACE(c.positions);
        for (const std::string& nom : Fichiers("testdiapo"))
            std::filesystem::remove(r.root.path() / nom);
        r.box.clear();
        page->m_NbPasAutofocus = c.positions;
        page->OnCycleComplet();
        EXPECT_NEAR(page->m_ResultatAutofocus, 140, 2);
        ASSERT_EQ(r.Boxes().size(), 1u);
        EXPECT_EQ(r.Boxes()[0].rfind("Temps global d'execution du cycle : ", 0), 0u) << r.Boxes()[0];
        std::set<std::string> attendus;
        for (int decalage : c.decalages)
        {
            const int focus = (page->m_ResultatAutofocus + decalage + 250) % 250;
            // Asked 3 counts short, the simulated motor coasts 10 past: the register reads 7 on.
            const int lu = (focus + 7) % 250;
            attendus.insert("testdiapo." + std::to_string(focus) + "." + std::to_string(lu) + ".bmp");
            attendus.insert("testdiapo-ir." + std::to_string(focus) + "." + std::to_string(lu) + ".bmp");
        }
        EXPECT_EQ(Fichiers("testdiapo"), attendus);
        for (const std::string& nom : attendus)
        {
            CDib image;
            ASSERT_TRUE(image.ReadBMP((r.root.path() / nom).string().c_str())) << nom;
            EXPECT_EQ(image.Width(), 96);
            EXPECT_EQ(image.Height(), 64);
            EXPECT_EQ(image.BitCount(), nom.find("-ir") == std::string::npos ? 24 : 8);
        }
        EXPECT_EQ(r.Sim().State().lamp.millivolt, 0u);
    }
}

TEST_F(PasseVueDiapoPageTest, TheInertiaGridHoldsTheSimulatedOvershootAndIsWrittenAfterEachColumn)
{
    r.Sim().SetFocusInertia(8, 6);
    page->m_PWM = 150;
    page->m_NbAcquisitions = 3;      // targets 249, 166 and 83 from the bottom row up
    page->m_NbAcquisitionsCible = 2; // columns
    // A motor coasting 8 counts near its zero and 14 at 249 at PWM 200 coasts 3/4 of that at 150;
    // each count of inertia takes 6 off the pixel's first byte.
    const int octets[3] = {255 - 6 * 10, 255 - 6 * 9, 255 - 6 * 7};
    // The second column's first move fails: the file holds the first column and white.
    r.Sim().FailCommandAfter(kControl, kFocusPosition, 6);
    page->OnLancer();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur de positionnement autofocus [premiere pos]"});
    CDib grille;
    ASSERT_TRUE(grille.ReadBMP((r.root.path() / "diapo.inertie.bmp").string().c_str()));
    ASSERT_EQ(grille.Width(), 2);
    ASSERT_EQ(grille.Height(), 3);
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_EQ(grille.PixelPtrBottomLeft(0, j)[0], octets[j]) << j;
        EXPECT_EQ(grille.PixelPtrBottomLeft(0, j)[1], 255);
        EXPECT_EQ(grille.PixelPtrBottomLeft(1, j)[0], 255);
    }

    r.box.clear();
    page->OnLancer();
    EXPECT_TRUE(r.Boxes().empty());
    ASSERT_TRUE(grille.ReadBMP((r.root.path() / "diapo.inertie.bmp").string().c_str()));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(grille.PixelPtrBottomLeft(i, j)[0], octets[j]) << i << " " << j;
}

} // namespace

#include "sensito/SensitoFilmPage.h"

#include "EcranScripte.h"
#include "ScanFixture.h"
#include "ShippedFilm.h"

#include "runtime/ModeDebug.h"
#include "scanner/GestionDonnees.h"
#include "shell/Md5.h"
#include "tq4400/ZScan.h"

#include "platform/clock.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The film process control on the simulated scanner: the page's plain class
// with a scripted operator drives the application's own scanner through the
// handle the driver interface holds on loan, over the strips of data/sim.
namespace
{

using namespace SensitoFilm;
namespace fs = std::filesystem;

constexpr const char* MOT_DE_PASSE = "kodiak";
// Debug bits of the operator's own, which the measure leaves as they were.
constexpr std::uint32_t BITS_OPERATEUR = MODE_DEBUG_LOG_INFOPRNU | MODE_DEBUG_INFOS_CODEUR;
constexpr UINT FIN_PRESCAN_BANDE = CSensitoFilmMachine::MSG_FIN_PRESCAN_BANDE;
constexpr UINT FIN_PRESCAN = CSensitoFilmMachine::MSG_FIN_PRESCAN;
constexpr UINT ABANDON = CSensitoFilmMachine::MSG_ABANDON;

class SensitoFilmRoute : public ::testing::Test
{
  protected:
    SensitoFilmRoute() : f("sensito-reference")
    {
        f.r.CaptureTrace();
        platform::profile_write(f.r.File("Constantes/Sensito/SensitoFilm.cst"), "GENERAL", "PASSWD",
                                CMd5().DigestBuffer(MOT_DE_PASSE, std::strlen(MOT_DE_PASSE)).c_str());
        // The strip goes in when the operator is asked for it.
        f.r.Sim().SetFilmPresent(false);
        Donnees()->Affecte_ModeDebug(BITS_OPERATEUR);
        page =
            std::make_unique<CSensitoFilmPage>(f.r.root.path().string(), f.scanner.get(), &f.analyse, &ecran);
        page->OnSetActive();
    }
    ~SensitoFilmRoute() override { page.reset(); }

    CGestionDonnees* Donnees() const { return f.scanner->Donne_GestionDonnees(); }
    CSensitoFilmMachine& Machine() { return page->Machine(); }
    int Etat() { return Machine().Donne_EtatCourant(); }
    std::string Historique(const std::string& nom) const
    {
        return (f.r.root.path() / "SensitoFilm" / "History" / nom).string();
    }

    // Hands the dialog window's messages to the machine as the dialog does,
    // until one of the ends; false when the window went or nothing came.
    bool Pompe(std::initializer_list<UINT> fins)
    {
        const std::uint64_t limite = GetTickCount64() + 10 * 60 * 1000;
        while (ecran.fenetre && GetTickCount64() < limite)
        {
            const auto message =
                platform::WindowRegistry::instance().get(ecran.fenetre, std::chrono::minutes(1));
            if (!message)
                return false;
            Machine().OnMessage(message->message);
            for (UINT fin : fins)
                if (message->message == fin)
                    return true;
        }
        return false;
    }

    // One tick of the measurement dialog's timer, a period of virtual time after the last.
    void Tique()
    {
        platform::current_clock().sleep(std::chrono::milliseconds(CSensitoFilmMachine::PERIODE_MINUTERIE_MS));
        Machine().OnTimer();
    }

    // The measure ended: its cycle winds down and the scanner runs the strip out (its film sensor
    // clears once the ejection is over, at most half a minute), then the operator takes it.
    void Retire()
    {
        f.scanner->AttendFinCycleTravailleur();
        std::int32_t presence = 1;
        for (int attente = 0; attente < 300 && presence; ++attente)
        {
            platform::current_clock().sleep(std::chrono::milliseconds(100));
            if (ZSCAN_get_film_presence(f.Handle(), &presence) != ZSCAN_OK)
                break;
        }
        f.r.Sim().SetFilmPresent(false);
    }

    // The operator inserts the strip at the measure's request; the ticks go on until the scanner
    // tells it is in and the prescan starts (the dialog's timer stops).
    void Insere(const std::string& film)
    {
        Tique();
        f.r.LoadFilm(film);
        for (int tick = 0; tick < 40 && ecran.periode != 0 && ecran.EstOuvert(); ++tick)
            Tique();
    }

    // Both prescans of a strip, up to the measure.
    void Mesure(const std::string& film)
    {
        Insere(film);
        ASSERT_TRUE(Pompe({FIN_PRESCAN_BANDE, ABANDON}));
        ASSERT_TRUE(Pompe({FIN_PRESCAN, ABANDON}));
    }

    // The reference road up to its saving and the strip's eject.
    void Reference(const std::string& film)
    {
        std::string mot = MOT_DE_PASSE;
        page->OnMesureReference(mot);
        ASSERT_EQ(Etat(), ETAT_ACQUISITION_REFERENCE);
        ASSERT_NO_FATAL_FAILURE(Mesure(film));
        ASSERT_EQ(Etat(), ETAT_CORRECTION_REFERENCE) << ::testing::PrintToString(f.r.Boxes());
        ASSERT_TRUE(ecran.correctionOuverte);
        Machine().OnOK();
        // The eject's cycle ends the measure.
        ASSERT_TRUE(Pompe({ABANDON}));
        Retire();
    }

    // The control road up to the operator's additional data.
    void Controle(const std::string& film)
    {
        page->OnMesureControle();
        ASSERT_EQ(Etat(), ETAT_ACQUISITION_CONTROLE);
        ASSERT_NO_FATAL_FAILURE(Mesure(film));
        ASSERT_EQ(Etat(), ETAT_QUESTIONS_CONTROLE) << ::testing::PrintToString(f.r.Boxes());
        ASSERT_TRUE(ecran.donneesOuvertes);
    }

    // A reference as a key operator stored it before.
    void ReferenceStockee()
    {
        f.r.Write("SensitoFilm/History/References.ini", "[REFERENCE_0_CORRECTION]\nDENSITY_DMin_R=0\n");
    }

    CEcranScripte ecran;
    ScanFixture f;
    std::unique_ptr<CSensitoFilmPage> page;
};

// Profile densities over the D-min patch, in hundredths.
double Ecart(const scannersim::SensitoStrip& strip, int patch, int canal)
{
    return 100.0 * (strip.densities[std::size_t(patch)][std::size_t(canal)] -
                    strip.densities[scannersim::SensitoStrip::DMin][std::size_t(canal)]);
}

TEST_F(SensitoFilmRoute, TheReferenceThenControlStripsAreMeasuredStoredAndJudgedIntoTheirLights)
{
    const scannersim::FilmProfile profilReference = simtest::LoadShippedFilm("sensito-reference");
    ecran.corrections[PATCH_LD][CANAL_G] = 0.02;
    ASSERT_NO_FATAL_FAILURE(Reference("sensito-reference"));
    EXPECT_EQ(Etat(), ETAT_REPOS);
    EXPECT_FALSE(ecran.EstOuvert());
    EXPECT_EQ(Donnees()->Donne_ModeDebug(), BITS_OPERATEUR);
    EXPECT_TRUE(f.r.Boxes().empty()) << ::testing::PrintToString(f.r.Boxes());

    // The stored reference: its patches stand over its D-min as the strip's do.
    CSensitoFilmReference reference(f.r.File("Parametres/Sensito/SensitoFilm.ini"),
                                    f.r.File("Constantes/Sensito/SensitoFilm.cst"));
    ASSERT_EQ(Machine().Donne_Historique().ChargeDerniereReference(reference), 0);
    const Densites mesure = reference.Donne_DensitesMesurees();
    for (int p = PATCH_LD; p < NB_PATCHS; ++p)
        for (int c = 0; c < NB_CANAUX; ++c)
            EXPECT_NEAR(mesure[p][c] - mesure[PATCH_DMIN][c], Ecart(profilReference.sensito, p, c), 4.0)
                << NomPatch(p) << " " << NomCanal(c);
    EXPECT_DOUBLE_EQ(reference.Donne_Densites()[PATCH_LD][CANAL_G], mesure[PATCH_LD][CANAL_G] + 2.0);
    EXPECT_TRUE(fs::exists(Historique("Reference0-Id.bmp")));
    EXPECT_TRUE(fs::exists(Historique("Reference0-ControlZones.jpg")));
    EXPECT_TRUE(page->OnTimer()) << "the control strip's button is enabled";

    // The reference itself and the control strips of data/sim, against the shipped limits.
    const struct
    {
        const char* film;
        int revelateur;
        int fixBlanchiment;
    } controles[] = {
        {"sensito-reference", FEU_VERT, FEU_VERT},
        {"sensito-control-good", FEU_VERT, FEU_VERT},
        {"sensito-control-drift", FEU_ORANGE, FEU_ORANGE},
        {"sensito-control-bad", FEU_ROUGE, FEU_ROUGE},
    };
    int index = 0;
    for (const auto& c : controles)
    {
        SCOPED_TRACE(c.film);
        const scannersim::FilmProfile profil = simtest::LoadShippedFilm(c.film);
        ecran.feux.reset();
        ecran.donnees = {"14/12/2026", "13/12/2026", "NO", 100 + index};
        ASSERT_NO_FATAL_FAILURE(Controle(c.film));
        Machine().OnOK();
        ASSERT_EQ(Etat(), ETAT_RESULTATS);
        EXPECT_TRUE(ecran.verdictOuvert);
        ASSERT_TRUE(ecran.feux.has_value());
        EXPECT_EQ(*ecran.feux, std::make_pair(c.revelateur, c.fixBlanchiment));

        // The control strip stands against the reference as the profiles do.
        const Densites controle = Machine().Donne_Controle().Donne_Densites();
        for (int p = 0; p < NB_PATCHS; ++p)
            for (int k = 0; k < NB_CANAUX; ++k)
                EXPECT_NEAR(controle[p][k] - mesure[p][k],
                            100.0 * (profil.sensito.densities[std::size_t(p)][std::size_t(k)] -
                                     profilReference.sensito.densities[std::size_t(p)][std::size_t(k)]),
                            1.5)
                    << NomPatch(p) << " " << NomCanal(k);
        EXPECT_EQ(Machine().Donne_Historique().Donne_NbControles(), index + 1);
        EXPECT_TRUE(fs::exists(Historique("Sensito" + std::to_string(index) + "-Id.bmp")));

        // OK on the verdict ends the measure and ejects the strip.
        Machine().OnOK();
        EXPECT_EQ(Etat(), ETAT_REPOS);
        EXPECT_FALSE(ecran.EstOuvert());
        Retire();
        EXPECT_EQ(Donnees()->Donne_ModeDebug(), BITS_OPERATEUR);
        ++index;
    }
    std::string csv;
    {
        std::ifstream fichier(Historique("Sensito.csv"));
        csv.assign(std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(csv.find("CONTROL_STRIP_3"), std::string::npos) << csv;
    EXPECT_NE(csv.find("13/12/2026"), std::string::npos) << csv;
    EXPECT_TRUE(f.r.Boxes().empty()) << ::testing::PrintToString(f.r.Boxes());
}

TEST_F(SensitoFilmRoute, EveryStripVariantIsFramedOnItsPatternAndMeasuresAsTheReference)
{
    // The reference as it lies in the carrier, then the same strip reversed, turned over, cut
    // through a first pattern and beside a second, weaker yellow patch.
    const struct
    {
        const char* film;
        int orientation;
        int hautBas;
    } variantes[] = {
        {"sensito-reference", 0, 0}, {"sensito-reversed", 1, 0},    {"sensito-updown", 0, 1},
        {"sensito-clipped", 0, 0},   {"sensito-close-peaks", 0, 0},
    };
    Densites premiere{};
    for (const auto& v : variantes)
    {
        SCOPED_TRACE(v.film);
        std::string mot = MOT_DE_PASSE;
        page->OnMesureReference(mot);
        ASSERT_NO_FATAL_FAILURE(Mesure(v.film));
        ASSERT_EQ(Etat(), ETAT_CORRECTION_REFERENCE) << ::testing::PrintToString(f.r.Boxes());
        const CSensitoFilmReference& reference = Machine().Donne_Reference();
        EXPECT_EQ(reference.Donne_Orientation(), v.orientation);
        EXPECT_EQ(reference.Donne_HautBas(), v.hautBas);
        const Densites mesure = reference.Donne_DensitesMesurees();
        if (v.film == variantes[0].film)
            premiere = mesure;
        for (int p = 0; p < NB_PATCHS; ++p)
            for (int c = 0; c < NB_CANAUX; ++c)
                EXPECT_NEAR(mesure[p][c], premiere[p][c], 1.0) << NomPatch(p) << " " << NomCanal(c);
        // Cancel while the corrections are asked stores nothing.
        Machine().OnCancel();
        EXPECT_EQ(Etat(), ETAT_REPOS);
        Retire();
    }
    EXPECT_FALSE(Machine().Donne_Historique().ReferenceExiste());
}

TEST_F(SensitoFilmRoute, CancelWhileTheControlStripsDataAreAskedWritesNoRecord)
{
    ReferenceStockee();
    ASSERT_NO_FATAL_FAILURE(Controle("sensito-control-good"));
    const std::vector<std::string> images = {Historique("Sensito0-ControlZones.jpg"),
                                             Historique("Sensito0-Id.bmp")};
    for (const std::string& image : images)
        ASSERT_TRUE(fs::exists(image)) << image;
    Machine().OnCancel();
    EXPECT_EQ(Etat(), ETAT_REPOS);
    EXPECT_FALSE(ecran.EstOuvert());
    EXPECT_FALSE(ecran.feux.has_value());
    f.scanner->AttendFinCycleTravailleur();
    EXPECT_EQ(Machine().Donne_Historique().Donne_NbControles(), 0);
    EXPECT_FALSE(fs::exists(Historique("Sensitos.ini")));
    EXPECT_FALSE(fs::exists(Historique("Sensito.csv")));
    EXPECT_EQ(Donnees()->Donne_ModeDebug(), BITS_OPERATEUR);
    // The refused strip's pictures stay until the next control strip, which takes its index, writes its own.
    for (const std::string& image : images)
        EXPECT_TRUE(fs::exists(image)) << image;
}

TEST_F(SensitoFilmRoute, LeavingThePageDuringAPrescanCancelsTheCycleAndNothingOfItReachesTheMachine)
{
    ReferenceStockee();
    page->OnMesureControle();
    Insere("sensito-control-good");
    ASSERT_TRUE(Donnees()->EstModeDebug(MODE_DEBUG_SAUVE_PLANAR));
    ASSERT_TRUE(Pompe({UM_PRESCAN_BEGIN}));
    page->OnKillActive();
    EXPECT_FALSE(ecran.EstOuvert());
    EXPECT_EQ(ecran.periode, 0u);
    // The cycle ends cancelled without the band's end, its notifications refused by the gone window.
    f.scanner->AttendFinCycleTravailleur();
    EXPECT_EQ(Etat(), ETAT_ACQUISITION_CONTROLE);
    EXPECT_FALSE(f.r.Traced("TrouveSensitoSurFilmEtPrescanne"));
    EXPECT_EQ(Donnees()->Donne_ModeDebug(), BITS_OPERATEUR);
    EXPECT_FALSE(fs::exists(Historique("Sensitos.ini")));
    // Back on the page, the machine starts afresh.
    page->OnSetActive();
    EXPECT_EQ(Etat(), ETAT_REPOS);
}

// The operator cancels a measure during its prescan and at once starts another: the cancelled cycle still
// runs its strip out, so the new measure says so and waits for its end, which does not end the new measure;
// then the strip goes in again and is measured.
TEST_F(SensitoFilmRoute, AMeasureStartedRightAfterACancelWaitsForTheCancelledCycleThenRuns)
{
    std::string mot = MOT_DE_PASSE;
    page->OnMesureReference(mot);
    Insere("sensito-reference");
    ASSERT_TRUE(Pompe({UM_PRESCAN_BEGIN}));
    Machine().OnCancel();
    ASSERT_EQ(Etat(), ETAT_REPOS);
    ASSERT_FALSE(ecran.EstOuvert());

    mot = MOT_DE_PASSE;
    page->OnMesureReference(mot);
    ASSERT_EQ(Etat(), ETAT_ACQUISITION_REFERENCE);
    ASSERT_TRUE(f.scanner->Donne_Travailleur()->EstCycleEnCours()) << "the cancelled cycle still runs";
    Tique();
    Tique();
    EXPECT_EQ(Etat(), ETAT_ACQUISITION_REFERENCE);
    EXPECT_TRUE(ecran.EstOuvert());
    EXPECT_EQ(ecran.periode, CSensitoFilmMachine::PERIODE_MINUTERIE_MS);
    EXPECT_EQ(ecran.instructions.back(), "The last measure is still ending ... please wait");
    EXPECT_TRUE(f.r.Boxes().empty()) << ::testing::PrintToString(f.r.Boxes());

    // The cancelled cycle's end reaches the new dialog and leaves the measure waiting for its strip.
    f.scanner->AttendFinCycleTravailleur();
    ASSERT_TRUE(Pompe({ABANDON}));
    EXPECT_EQ(Etat(), ETAT_ACQUISITION_REFERENCE);
    EXPECT_TRUE(ecran.EstOuvert());
    Retire();
    Tique();
    EXPECT_EQ(ecran.instructions.back(),
              "Please insert the reference strip into the scanner or CANCEL to abort");

    ASSERT_NO_FATAL_FAILURE(Mesure("sensito-reference"));
    EXPECT_EQ(Etat(), ETAT_CORRECTION_REFERENCE) << ::testing::PrintToString(f.r.Boxes());
    EXPECT_TRUE(ecran.correctionOuverte);
    EXPECT_TRUE(f.r.Boxes().empty()) << ::testing::PrintToString(f.r.Boxes());
    Machine().OnCancel();
    Retire();
}

TEST_F(SensitoFilmRoute, AStripWithoutAPatternIsNotFramedAndTheMeasureWaitsForCancel)
{
    std::string mot = MOT_DE_PASSE;
    page->OnMesureReference(mot);
    Insere("135-focus");
    ASSERT_TRUE(Pompe({FIN_PRESCAN_BANDE, ABANDON}));
    f.scanner->AttendFinCycleTravailleur();
    // No frame: the driver has nothing more to say and the dialog waits for the operator.
    EXPECT_EQ(Etat(), ETAT_ACQUISITION_REFERENCE);
    ASSERT_TRUE(ecran.EstOuvert());
    EXPECT_EQ(platform::WindowRegistry::instance().pending(ecran.fenetre), 0u);
    EXPECT_EQ(ecran.instructions.back(), "Search pattern on the film ... please wait");
    EXPECT_TRUE(f.r.Boxes().empty()) << ::testing::PrintToString(f.r.Boxes());
    Machine().OnCancel();
    EXPECT_EQ(Etat(), ETAT_REPOS);
    EXPECT_FALSE(ecran.EstOuvert());
    Retire();
    EXPECT_EQ(Donnees()->Donne_ModeDebug(), BITS_OPERATEUR);
    EXPECT_FALSE(Machine().Donne_Historique().ReferenceExiste());
}

TEST_F(SensitoFilmRoute, LeavingThePageAtRestCancelsTheScannersCycleWithItsEject)
{
    f.r.LoadFilm("sensito-control-good");
    ASSERT_FALSE(f.r.Traced("MODE_SCANNER_DO_EJECTION"));
    page->OnKillActive();
    EXPECT_EQ(Etat(), ETAT_REPOS);
    f.scanner->AttendFinCycleTravailleur();
    EXPECT_TRUE(f.r.Traced("MODE_SCANNER_DO_EJECTION"));
    // Back on the page, the machine starts afresh.
    page->OnSetActive();
    EXPECT_EQ(Etat(), ETAT_REPOS);
}

TEST_F(SensitoFilmRoute, APrescanTheScannerRefusesEndsTheMeasureWithAMessage)
{
    ReferenceStockee();
    page->OnMesureControle();
    ASSERT_EQ(Etat(), ETAT_ACQUISITION_CONTROLE);
    // The strip goes in while another cycle of the scanner still runs: the measure's prescan is refused.
    f.r.LoadFilm("sensito-control-good");
    _GIAInterface analyse{};
    f.analyse.GetAnalysisContext()->GetIAInterface(analyse);
    ASSERT_EQ(ZSCAN_prescan(f.Handle(), &analyse), ZSCAN_OK);
    Tique();
    EXPECT_EQ(Etat(), ETAT_REPOS);
    EXPECT_FALSE(ecran.EstOuvert());
    EXPECT_EQ(ecran.periode, 0u);
    ASSERT_EQ(f.r.Boxes().size(), 1u);
    EXPECT_NE(f.r.Boxes()[0].find("refused the prescan"), std::string::npos) << f.r.Boxes()[0];
    f.scanner->AttendFinCycleTravailleur();
    EXPECT_EQ(Donnees()->Donne_ModeDebug(), BITS_OPERATEUR);
    EXPECT_FALSE(fs::exists(Historique("Sensitos.ini")));
}

TEST_F(SensitoFilmRoute, AHandleTheDriverDoesNotHoldIsRefusedAndTheMeasureWaitsUntilCancel)
{
    for (const bool prete : {true, false})
    {
        SCOPED_TRACE(prete ? "withdrawn during the measure" : "never lent");
        f.r.box.clear();
        ReferenceStockee();
        if (!prete)
            CRegistreScanners::Instance().Rend(f.Handle());
        page->OnMesureControle();
        ASSERT_EQ(Etat(), ETAT_ACQUISITION_CONTROLE);
        if (prete)
        {
            Tique();
            CRegistreScanners::Instance().Rend(f.Handle());
        }
        std::int32_t presence = 0;
        EXPECT_EQ(ZSCAN_get_film_presence(Machine().Donne_Handle(), &presence), ZSCAN_ERR_INVALID_HANDLE);
        f.r.LoadFilm("sensito-control-good");
        // Each tick asks again; nothing is prescanned.
        for (int tick = 0; tick < 40; ++tick)
            Tique();
        EXPECT_EQ(Etat(), ETAT_ACQUISITION_CONTROLE);
        EXPECT_TRUE(ecran.EstOuvert());
        EXPECT_EQ(ecran.periode, CSensitoFilmMachine::PERIODE_MINUTERIE_MS);
        EXPECT_TRUE(f.r.Boxes().empty());
        EXPECT_FALSE(Donnees()->EstModeDebug(MODE_DEBUG_SAUVE_PLANAR));
        Machine().OnCancel();
        EXPECT_EQ(Etat(), ETAT_REPOS);
        EXPECT_FALSE(ecran.EstOuvert());
        CRegistreScanners::Instance().Emprunte(f.scanner.get());
    }
}

} // namespace

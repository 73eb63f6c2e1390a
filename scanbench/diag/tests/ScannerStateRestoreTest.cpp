// What a diagnostic page brings back at its first showing: the scanner's own diagnostic file and the
// copy kept in the scanner's flash, so that a page rebuilt or a program started again loses nothing.
#include "DiagBench.h"
#include "DiagnosticPageWindow.h"

#include "diag/DiagnosticPage.h"

#include "shell/SerialNumber.h"

#include "testsupport/Files.h"

#include "platform/clock.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int BATCH_AUTOTEST = 2;
constexpr int TEST_FIRMWARE = 7;
constexpr int TEST_SUPPLY = 8;
constexpr int TEST_LAMP = 11;
constexpr int TEST_CCD_BLUE = 14;
constexpr std::time_t T0 = 1797150000;

// ---- the manager's choice between the two copies

struct Resultat
{
    int test;
    const char* etat;
    std::time_t fin;
    const char* resultat = "";
};

struct Copie
{
    const char* operateur;
    std::vector<Resultat> resultats;
};

struct CasReprise
{
    const char* name;
    std::optional<Copie> flash;
    std::optional<Copie> propre;
    const char* operateur;
    // Each test's state and result after the restore.
    std::map<int, std::pair<int, std::string>> attendus;
};

class RestoreRuleTest : public ::testing::TestWithParam<CasReprise>
{
  protected:
    RestoreRuleTest() { bench.Serial("07-12-0042"); }

    // A diagnostic file of scanner 07-12-0042 as a run writes it, the end times as given.
    std::string Contenu(const Copie& copie)
    {
        CDiagnosticManager ecrivain(bench.scanner.get(), bench.op);
        ecrivain.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");
        ecrivain.Affecte_NomOperateur(copie.operateur);
        for (const Resultat& r : copie.resultats)
        {
            CDiagnostic& test = *ecrivain.Donne_Diagnostic(r.test);
            test.SetStateFromText(r.etat);
            test.Affecte_Resultat(r.resultat);
            test.Affecte_HeureDebut(r.fin - 5);
            test.Affecte_HeureFin(r.fin);
        }
        return ecrivain.ContenuFichierDiagnostic();
    }
    std::string Propre() { return bench.Manager().Donne_FichierDiagnostic(); }
    std::string CopieFlash() { return bench.r.File(CDiagnosticPage::FICHIER_ETAT); }

    DiagBench bench{"tec", false};
};

const CasReprise CAS_REPRISE[] = {
    {"OwnFileOnly",
     std::nullopt,
     Copie{"Ann", {{TEST_SUPPLY, "Accepted", T0, "OK"}}},
     "Ann",
     {{TEST_SUPPLY, {CDiagnostic::ETAT_ACCEPTE, "OK"}}, {TEST_LAMP, {CDiagnostic::ETAT_INCONNU, ""}}}},
    {"FlashCopyOnly",
     Copie{"Bea", {{TEST_SUPPLY, "Rejected", T0, "FAIL : 5v  too low"}}},
     std::nullopt,
     "Bea",
     {{TEST_SUPPLY, {CDiagnostic::ETAT_REJETE, "FAIL : 5v  too low"}}}},
    // The usual case: the copy saved at an earlier end, the file written on since. What the copy holds and
    // the file never judged comes too.
    {"OlderFlashCopy",
     Copie{"Bea", {{TEST_SUPPLY, "Rejected", T0, "FAIL : 5v  too low"}, {TEST_LAMP, "Accepted", T0, "OK"}}},
     Copie{"Ann", {{TEST_SUPPLY, "Accepted", T0 + 60, "OK"}}},
     "Ann",
     {{TEST_SUPPLY, {CDiagnostic::ETAT_ACCEPTE, "OK"}}, {TEST_LAMP, {CDiagnostic::ETAT_ACCEPTE, "OK"}}}},
    // The scanner comes back from another bench whose copy is newer: its identity and results, and what
    // this bench judged later than that copy.
    {"NewerFlashCopy",
     Copie{
         "Bea",
         {{TEST_SUPPLY, "Rejected", T0 + 120, "FAIL : 8v  too high"}, {TEST_CCD_BLUE, "Accepted", T0, "OK"}}},
     Copie{"Ann", {{TEST_SUPPLY, "Accepted", T0, "OK"}, {TEST_LAMP, "Accepted", T0 + 60, "OK"}}},
     "Bea",
     {{TEST_SUPPLY, {CDiagnostic::ETAT_REJETE, "FAIL : 8v  too high"}},
      {TEST_LAMP, {CDiagnostic::ETAT_ACCEPTE, "OK"}},
      {TEST_CCD_BLUE, {CDiagnostic::ETAT_ACCEPTE, "OK"}}}},
    // Equal times: the copy is a snapshot of the file, which was set back to unknown since.
    {"EqualTimesKeepTheOwnFile",
     Copie{"Bea", {{TEST_SUPPLY, "Accepted", T0, "OK"}}},
     Copie{"Ann", {{TEST_SUPPLY, "Unknown", T0, ""}}},
     "Ann",
     {{TEST_SUPPLY, {CDiagnostic::ETAT_INCONNU, ""}}}},
};

TEST_P(RestoreRuleTest, TheNewerCopyGivesTheStateAndEachTestItsLastVerdict)
{
    const CasReprise& c = GetParam();
    if (c.flash)
        testsupport::write_file(CopieFlash(), Contenu(*c.flash));
    if (c.propre)
    {
        fs::create_directories(fs::path(Propre()).parent_path());
        testsupport::write_file(Propre(), Contenu(*c.propre));
    }
    const std::string avant = c.propre ? testsupport::read_file(Propre()) : std::string();

    // The flash copy names the scanner whose own file is read, else the identity the manager holds.
    CDiagnosticManager restaure(bench.scanner.get(), bench.op);
    if (!c.flash)
        restaure.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");
    ASSERT_TRUE(restaure.RestoreScannerState(nullptr, c.flash ? CopieFlash() : std::string()));
    EXPECT_EQ(restaure.Donne_NumeroSerieScanner(), "07-12-0042");
    EXPECT_EQ(restaure.Donne_NomOperateur(), c.operateur);
    for (const auto& [id, attendu] : c.attendus)
    {
        const CDiagnostic& test = *restaure.Donne_Diagnostic(id);
        EXPECT_EQ(test.Donne_Etat(), attendu.first) << test.Donne_Nom();
        EXPECT_EQ(test.Donne_Resultat(), attendu.second) << test.Donne_Nom();
    }
    if (c.propre)
    {
        EXPECT_EQ(testsupport::read_file(Propre()), avant) << "the restore writes nothing";
    }
    EXPECT_FALSE(restaure.EstEtatChange());
}

INSTANTIATE_TEST_SUITE_P(Copies, RestoreRuleTest, ::testing::ValuesIn(CAS_REPRISE),
                         [](const ::testing::TestParamInfo<CasReprise>& info) { return info.param.name; });

// An end time the writer never gives (out of the calendar, another shape) is older than any: it wins no
// test and does not make its copy the newer one.
TEST_F(RestoreRuleTest, AnOddEndTimeIsOlderThanAny)
{
    const std::string bonne = Contenu({"Ann", {{TEST_SUPPLY, "Accepted", T0, "OK"}}});
    fs::create_directories(fs::path(Propre()).parent_path());
    testsupport::write_file(Propre(), bonne);
    std::string flash =
        Contenu({"Bea", {{TEST_SUPPLY, "Rejected", T0 + 60, "odd"}, {TEST_LAMP, "Rejected", T0, "odd"}}});
    const auto remplace = [&](int id, const std::string& heure)
    {
        const std::string nom = bench.Test(id).Donne_Nom() + ";";
        const std::size_t ligne = flash.find("\n" + nom) + 1;
        const std::size_t cle = flash.find(";Endtime;", ligne) + 9;
        flash.replace(cle, flash.find(';', cle) - cle, heure);
    };
    remplace(TEST_SUPPLY, "2026-13-40_25:61:00");
    remplace(TEST_LAMP, "someday");
    testsupport::write_file(CopieFlash(), flash);

    ASSERT_TRUE(bench.Manager().RestoreScannerState(nullptr, CopieFlash()));
    EXPECT_EQ(bench.Manager().Donne_NomOperateur(), "Ann");
    EXPECT_TRUE(bench.Test(TEST_SUPPLY).IsAccepted());
    EXPECT_TRUE(bench.Test(TEST_LAMP).IsUnknown());
}

TEST_F(RestoreRuleTest, WithNeitherCopyNothingChanges)
{
    bench.Test(TEST_SUPPLY).SetStateAccepted(false);
    EXPECT_FALSE(bench.Manager().RestoreScannerState(nullptr, ""));
    EXPECT_FALSE(bench.Manager().RestoreScannerState(nullptr, CopieFlash())) << "no such file";
    EXPECT_TRUE(bench.Test(TEST_SUPPLY).IsAccepted());
    EXPECT_EQ(bench.Manager().Donne_NumeroSerieScanner(), "07-12-0042");
}

// ---- the diagnostic page rebuilt, the program started again

enum class Retour
{
    // The "User / S.U." switch rebuilds the pages: a new page and manager over the same scanner object.
    Reconstruction,
    // The program ends and starts again: a new scanner object too, the scanner keeping its flash.
    Redemarrage,
    // The technician's page, the super user's production page, then the technician's again.
    SuperUtilisateurEtRetour,
};

enum class Flash
{
    // The flash area is set up, without a state file: nothing was ever saved to it.
    SansCopie,
    // A copy saved before the last verdicts.
    CopieAncienne,
    // The area was never set up: the flash restore waits, the own file comes back meanwhile.
    NonPrete,
};

struct CasPage
{
    const char* name;
    Retour retour;
    Flash flash;
};

class PageRebuildTest : public ::testing::TestWithParam<CasPage>
{
  protected:
    PageRebuildTest() { fenetre.handle = bench.fenetre; }

    // A page of that kind, shown for the first time, with its own manager.
    CDiagnosticManager& Montre(bool technicien)
    {
        page.reset();
        auto manager = std::make_unique<CDiagnosticManager>(bench.scanner.get(), bench.op);
        CDiagnosticManager& moteur = *manager;
        const CDiagnosticPage::SContexte contexte{bench.scanner.get(), false, 1,
                                                  bench.r.root.path().string()};
        if (technicien)
            page = std::make_unique<CDiagnosticPageTec>(std::move(manager), contexte, fenetre);
        else
            page = std::make_unique<CDiagnosticPageProd>(std::move(manager), contexte, fenetre,
                                                         bench.r.File("Tq4400"));
        EXPECT_TRUE(page->OnInitDialog());
        EXPECT_TRUE(page->OnSetActive());
        return moteur;
    }
    // The operator selects the test's line and clicks Run.
    CDiagnostic& Lance(CDiagnosticManager& moteur, int id)
    {
        EXPECT_GE(page->SelectionneTest(id), 0) << id;
        page->OnSelChangeListe();
        page->OnRun();
        CDiagnostic& test = *moteur.Donne_Diagnostic(id);
        DiagBench::JusquAuVerdict(test);
        return test;
    }
    // The scanner object closed and opened again; the scanner greets its carrier anew.
    void Redemarre()
    {
        page.reset();
        constexpr std::uint8_t reinit = 0x5A;
        const int accueils = bench.r.ControlOrders(reinit);
        bench.scanner.reset();
        bench.scanner = bench.r.OpenScanner();
        for (int i = 0; i < 20000 && bench.r.ControlOrders(reinit) == accueils; ++i)
            platform::current_clock().sleep(std::chrono::milliseconds(10));
    }
    // The result lines of the scanner's file, by test name.
    std::map<std::string, std::string> Lignes(CDiagnosticManager& moteur)
    {
        std::map<std::string, std::string> lignes;
        for (const std::string& ligne :
             testsupport::split_lines(testsupport::read_file(moteur.Donne_FichierDiagnostic())))
            if (const std::size_t fin = ligne.find(";'"); fin != std::string::npos)
                lignes[ligne.substr(0, fin)] = ligne;
        return lignes;
    }

    DiagBench bench{"tec"};
    ActingMessageBox boites{IDOK};
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boitesInstallees{
        &boites};
    platform::ClockParticipant participant;
    MemoryWindow fenetre;
    std::unique_ptr<CDiagnosticPage> page;
};

TEST_P(PageRebuildTest, EveryResultTheScannersFileRecordsSurvives)
{
    const CasPage& c = GetParam();
    if (c.flash == Flash::NonPrete)
        bench.r.Sim().SetFlashBlank();

    // The technician's first session: Power Supply fails, then passes, the whole automatic batch passes.
    CDiagnosticManager& premier = Montre(true);
    bench.r.Sim().SetSupplyRail(0, 197);
    EXPECT_TRUE(Lance(premier, TEST_SUPPLY).IsRejected());
    if (c.flash == Flash::CopieAncienne)
    {
        ASSERT_TRUE(premier.SaveFilesToFlash(nullptr));
        const std::vector<std::uint8_t>& copie = bench.r.Sim().State().flashFiles.at(128);
        ASSERT_NE(std::string(copie.begin(), copie.end()).find("\nPower Supply;'1-1-1;Rejected;"),
                  std::string::npos);
    }
    platform::current_clock().sleep(std::chrono::seconds(2));
    bench.r.Sim().SetSupplyRail(0, 209);
    CDiagnostic& supply = Lance(premier, TEST_SUPPLY);
    ASSERT_TRUE(supply.IsAccepted()) << supply.Donne_Resultat();
    const CDiagBatch& batch = *premier.Donne_Diagnostic(BATCH_AUTOTEST)->Donne_Batch();
    std::vector<std::string> sousTests;
    for (int position = 0; position < batch.Donne_NbSousTests(); ++position)
    {
        CDiagnostic& sousTest = *premier.Donne_Diagnostic(batch.Donne_SousTest(position));
        if (!sousTest.IsAccepted())
            sousTest.SetStateAccepted(true);
        sousTests.push_back(sousTest.Donne_Nom());
    }
    ASSERT_EQ(sousTests.size(), 8u);
    ASSERT_TRUE(premier.Donne_Diagnostic(BATCH_AUTOTEST)->IsAccepted());
    const std::string nomBatch = premier.Donne_Diagnostic(BATCH_AUTOTEST)->Donne_Nom();
    const std::map<std::string, std::string> avant = Lignes(premier);
    ASSERT_NE(avant.at("Power Supply").find(";Accepted;OK;"), std::string::npos) << avant.at("Power Supply");

    // The way back, then Check Firmware run on the page that shows.
    CDiagnosticManager* dernier = nullptr;
    switch (c.retour)
    {
    case Retour::Reconstruction:
        dernier = &Montre(true);
        break;
    case Retour::Redemarrage:
        Redemarre();
        dernier = &Montre(true);
        break;
    case Retour::SuperUtilisateurEtRetour:
        EXPECT_TRUE(Lance(Montre(false), TEST_FIRMWARE).IsAccepted());
        dernier = &Montre(true);
        break;
    }
    EXPECT_TRUE(dernier->Donne_Diagnostic(TEST_SUPPLY)->IsAccepted()) << "shown ticked before any run";
    CDiagnostic& firmware = Lance(*dernier, TEST_FIRMWARE);
    EXPECT_TRUE(firmware.IsAccepted()) << firmware.Donne_Resultat();

    const std::map<std::string, std::string> apres = Lignes(*dernier);
    EXPECT_EQ(apres.at("Power Supply"), avant.at("Power Supply"));
    for (const std::string& nom : sousTests)
    {
        if (nom != firmware.Donne_Nom())
        {
            EXPECT_EQ(apres.at(nom), avant.at(nom)) << nom;
        }
    }
    EXPECT_NE(apres.at(firmware.Donne_Nom()).find(";Accepted;"), std::string::npos);
    EXPECT_NE(apres.at(nomBatch).find(";Accepted;"), std::string::npos) << apres.at(nomBatch);
    for (const std::string& boite : boites.Texts())
        EXPECT_EQ(boite.find("Identity"), std::string::npos) << boite;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PageRebuildTest,
    ::testing::Values(CasPage{"RebuildWithoutFlashCopy", Retour::Reconstruction, Flash::SansCopie},
                      CasPage{"RebuildWithAnOlderFlashCopy", Retour::Reconstruction, Flash::CopieAncienne},
                      CasPage{"RebuildWithTheFlashNotReady", Retour::Reconstruction, Flash::NonPrete},
                      CasPage{"RestartWithoutFlashCopy", Retour::Redemarrage, Flash::SansCopie},
                      CasPage{"RestartWithAnOlderFlashCopy", Retour::Redemarrage, Flash::CopieAncienne},
                      CasPage{"RestartWithTheFlashNotReady", Retour::Redemarrage, Flash::NonPrete},
                      CasPage{"SuperUserAndBackWithoutFlashCopy", Retour::SuperUtilisateurEtRetour,
                              Flash::SansCopie},
                      CasPage{"SuperUserAndBackWithAnOlderFlashCopy", Retour::SuperUtilisateurEtRetour,
                              Flash::CopieAncienne}),
    [](const ::testing::TestParamInfo<CasPage>& info) { return info.param.name; });

} // namespace

// What a diagnostic page brings back at its first showing: the scanner's own diagnostic file and the
// copy kept in the scanner's flash, so that a page rebuilt or a program started again loses nothing.
#include "PageDiagnosticBench.h"

#include "diag/DiagnosticPage.h"

#include "shell/SerialNumber.h"
#include "shell/SessionDiagnostic.h"

#include "testsupport/Files.h"

#include "platform/clock.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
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
    // Where a page of this program reads the flash copy to.
    std::string CopieFlash()
    {
        return bench.r.File(std::string(CDiagnosticPage::FICHIER_ETAT_NOM) + "_" +
                            std::to_string(::getpid()) + "_1" + CDiagnosticPage::FICHIER_ETAT_EXTENSION);
    }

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
    std::string flash = Contenu({"Bea",
                                 {{TEST_SUPPLY, "Rejected", T0 + 60, "odd"},
                                  {TEST_LAMP, "Rejected", T0, "odd"},
                                  {TEST_CCD_BLUE, "Rejected", T0, "odd"}}});
    const auto remplace = [&](int id, const std::string& heure)
    {
        const std::string nom = bench.Test(id).Donne_Nom() + ";";
        const std::size_t ligne = flash.find("\n" + nom) + 1;
        const std::size_t cle = flash.find(";Endtime;", ligne) + 9;
        flash.replace(cle, flash.find(';', cle) - cle, heure);
    };
    remplace(TEST_SUPPLY, "2026-13-40_25:61:00");
    remplace(TEST_LAMP, "someday");
    // A day the month does not have is no time, for the test that reads its line as for this choice.
    remplace(TEST_CCD_BLUE, "2027-02-31_10:00:00");
    testsupport::write_file(CopieFlash(), flash);

    ASSERT_TRUE(bench.Manager().RestoreScannerState(nullptr, CopieFlash()));
    EXPECT_EQ(bench.Manager().Donne_NomOperateur(), "Ann");
    EXPECT_TRUE(bench.Test(TEST_SUPPLY).IsAccepted());
    EXPECT_TRUE(bench.Test(TEST_LAMP).IsUnknown());
    EXPECT_TRUE(bench.Test(TEST_CCD_BLUE).IsUnknown());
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

class PageRebuildTest : public PageBench, public ::testing::TestWithParam<CasPage>
{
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

// ---- the identity dialog: each serial number keeps its own record

class IdentityDialogTest : public PageBench, public ::testing::TestWithParam<Retour>
{
};

// A first run identifies the scanner and records a verdict; the page is built again or the program started
// again without a flash copy (none was ever saved). The same serial typed again brings the record back,
// another one without a file starts every test Unknown, and back to the first its results come back: no
// file is written over.
TEST_P(IdentityDialogTest, EachSerialKeepsItsOwnRecord)
{
    Montre(true);
    Identifie("07-12-0042");
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    const std::string fichier42 = FichierDe("07-12-0042");
    const std::map<std::string, std::string> avant = Lignes(fichier42);
    ASSERT_EQ(Etat(avant, "Power Supply"), "Accepted");

    Revient(GetParam());
    Identifie("07-12-0042");
    EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), "07-12-0042");
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsAccepted());
    EXPECT_EQ(Differentes(avant, Lignes(fichier42)), std::vector<std::string>{});

    const std::string ecrit42 = testsupport::read_file(fichier42);
    Identifie("07-12-0043");
    for (int id = 0; id < NB_DIAGNOSTICS; ++id)
        EXPECT_TRUE(Moteur().Donne_Diagnostic(id)->IsUnknown()) << id;
    EXPECT_EQ(Etat(Lignes(FichierDe("07-12-0043")), "Power Supply"), "Unknown");
    EXPECT_EQ(testsupport::read_file(fichier42), ecrit42) << "the file of the serial left stays as it was";

    const std::string ecrit43 = testsupport::read_file(FichierDe("07-12-0043"));
    Identifie("07-12-0042");
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsAccepted());
    EXPECT_EQ(Differentes(avant, Lignes(fichier42)), std::vector<std::string>{});
    EXPECT_EQ(testsupport::read_file(FichierDe("07-12-0043")), ecrit43);
}

INSTANTIATE_TEST_SUITE_P(Ways, IdentityDialogTest,
                         ::testing::Values(Retour::Reconstruction, Retour::Redemarrage),
                         [](const ::testing::TestParamInfo<Retour>& info)
                         { return info.param == Retour::Reconstruction ? "Rebuild" : "Restart"; });

class IdentityRecordTest : public PageBench, public ::testing::Test
{
};

// Ten verdicts under the placeholder serial; a serial typed (the same scanner got its name, its verdicts
// go with it), one more verdict, then the placeholder typed back: its record comes back whole.
TEST_F(IdentityRecordTest, AMistypedSerialCorrectedAtOnceBringsTheRecordBack)
{
    CDiagnosticManager& moteur = Montre(false);
    std::vector<int> dix;
    for (int id = 0; id < NB_DIAGNOSTICS && dix.size() < 10; ++id)
        if (!moteur.Donne_Diagnostic(id)->IsBatch() && id != TEST_LAMP)
            dix.push_back(id);
    for (int id : dix)
        moteur.Donne_Diagnostic(id)->SetStateAccepted(true);
    const std::string fichier99 = FichierDe("99-99-9999");
    const std::map<std::string, std::string> avant = Lignes(fichier99);

    Identifie("99-99-1111");
    for (int id : dix)
    {
        EXPECT_TRUE(Moteur().Donne_Diagnostic(id)->IsAccepted()) << id;
        EXPECT_EQ(Etat(Lignes(FichierDe("99-99-1111")), Moteur().Donne_Diagnostic(id)->Donne_Nom()),
                  "Accepted");
    }
    Attend();
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    const std::string ecrit1111 = testsupport::read_file(FichierDe("99-99-1111"));
    ASSERT_EQ(Etat(Lignes(FichierDe("99-99-1111")), "Lamp"), "Accepted");

    Identifie(CSerialNumber::TEXTE_DEFAUT);
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->IsUnknown());
    const std::map<std::string, std::string> apres = Lignes(fichier99);
    for (int id : dix)
    {
        const std::string& nom = Moteur().Donne_Diagnostic(id)->Donne_Nom();
        EXPECT_TRUE(Moteur().Donne_Diagnostic(id)->IsAccepted()) << nom;
        EXPECT_EQ(apres.at(nom), avant.at(nom));
    }
    EXPECT_EQ(testsupport::read_file(FichierDe("99-99-1111")), ecrit1111);
}

// The identity comes back with the record: what the dialog did not change is the record's, what the
// technician changed in it is his.
TEST_F(IdentityRecordTest, TheRecordsIdentityComesBackWithWhatTheDialogChanged)
{
    Montre(false);
    bench.op.edition = [](CScannerIdentity& identite, std::string& operateur)
    {
        identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");
        identite.Donne_NumeroSerie(COMPOSANT_PASSEVUE_135)->Affecte_Texte("08-01-0135");
        operateur = "Ann";
        return true;
    };
    Moteur().EditIdentity();
    Identifie("07-12-0043");
    ASSERT_EQ(Moteur().Donne_NumeroSerie135(), "08-01-0135") << "the dialog shows the identity held";

    bench.op.edition = [](CScannerIdentity& identite, std::string& operateur)
    {
        identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");
        identite.Donne_NumeroSerie(COMPOSANT_PASSEVUE_120)->Affecte_Texte("08-01-0120");
        operateur = "Bea";
        return true;
    };
    Moteur().Donne_NumeroSerie(COMPOSANT_PASSEVUE_135)->Affecte_Texte(CSerialNumber::TEXTE_DEFAUT);
    Moteur().EditIdentity();
    EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), "07-12-0042");
    EXPECT_EQ(Moteur().Donne_NumeroSerie135(), "08-01-0135") << "the record's";
    EXPECT_EQ(Moteur().Donne_NumeroSerie120(), "08-01-0120") << "typed in the dialog";
    EXPECT_EQ(Moteur().Donne_NomOperateur(), "Bea");
    EXPECT_NE(
        testsupport::read_file(FichierDe("07-12-0042")).find("\n135_FilmCarrier_SerialNumber;08-01-0135;\n"),
        std::string::npos);
}

// ---- a serial changed, then the pages built again

class SerialChangeRebuildTest : public PageBench, public ::testing::TestWithParam<Retour>
{
};

// The flash copy was saved under the placeholder serial ("Cal Save"), then the scanner was identified: the
// pages built again go on with the serial typed, and each file keeps its own verdicts.
TEST_P(SerialChangeRebuildTest, TheSerialTypedStaysAndEachFileKeepsItsVerdicts)
{
    Montre(true);
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    SauveEnFlash();
    Identifie("99-99-1111");
    Attend();
    ASSERT_TRUE(Lance(Moteur(), TEST_FIRMWARE).IsAccepted());
    const std::string ecrit9999 = testsupport::read_file(FichierDe("99-99-9999"));

    if (GetParam() == Retour::SuperUtilisateurEtRetour)
    {
        Montre(false);
        EXPECT_EQ(fenetre.texts[CDiagnosticPage::IDC_TEXTE_SCANNER], "99-99-1111");
    }
    Montre(true);
    EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), "99-99-1111");
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsAccepted());
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_FIRMWARE)->IsAccepted());
    EXPECT_TRUE(Moteur().EstFichierDiagnosticSauve()) << "the exit still offers to save the state";
    Attend();
    Alimentation(false);
    EXPECT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsRejected());
    EXPECT_EQ(Etat(Lignes(FichierDe("99-99-1111")), "Power Supply"), "Rejected");
    EXPECT_EQ(testsupport::read_file(FichierDe("99-99-9999")), ecrit9999);

    // The exit's save: the flash copy names the scanner at the next start.
    SauveEnFlash();
    Redemarre();
    Montre(true);
    EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), "99-99-1111");
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsRejected());
}

INSTANTIATE_TEST_SUITE_P(Ways, SerialChangeRebuildTest,
                         ::testing::Values(Retour::Reconstruction, Retour::SuperUtilisateurEtRetour),
                         [](const ::testing::TestParamInfo<Retour>& info)
                         { return info.param == Retour::Reconstruction ? "Rebuild" : "SuperUserAndBack"; });

// ---- the technician's Reset

struct CasReset
{
    const char* name;
    Retour retour;
    Flash flash;
};

class ResetTest : public PageBench, public ::testing::TestWithParam<CasReset>
{
};

TEST_P(ResetTest, AResetHoldsAcrossARebuildAndARestart)
{
    const CasReset& c = GetParam();
    CDiagnosticManager& moteur = Montre(false);
    const CDiagBatch& batch = *moteur.Donne_Diagnostic(BATCH_AUTOTEST)->Donne_Batch();
    std::vector<int> sousTests;
    for (int position = 0; position < batch.Donne_NbSousTests(); ++position)
        sousTests.push_back(batch.Donne_SousTest(position));
    for (int id : sousTests)
        moteur.Donne_Diagnostic(id)->SetStateAccepted(true);
    ASSERT_TRUE(moteur.Donne_Diagnostic(BATCH_AUTOTEST)->IsAccepted());
    if (c.flash == Flash::CopieAncienne)
        SauveEnFlash();
    Attend();
    static_cast<CDiagnosticPageProd&>(*page).OnReset();
    ASSERT_TRUE(moteur.Donne_Diagnostic(BATCH_AUTOTEST)->IsUnknown());

    Revient(c.retour, false);
    const std::map<std::string, std::string> lignes = Lignes(Moteur());
    for (int id : sousTests)
    {
        const CDiagnostic& test = *Moteur().Donne_Diagnostic(id);
        EXPECT_TRUE(test.IsUnknown()) << test.Donne_Nom();
        EXPECT_EQ(Etat(lignes, test.Donne_Nom()), "Unknown") << test.Donne_Nom();
    }
    EXPECT_FALSE(Moteur().Donne_Diagnostic(BATCH_AUTOTEST)->IsAccepted());
    for (const std::string& boite : boites.Texts())
        EXPECT_EQ(boite.find("not yet identified"), std::string::npos) << "nothing to ask about: " << boite;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ResetTest,
    ::testing::Values(CasReset{"RebuildWithoutFlashCopy", Retour::Reconstruction, Flash::SansCopie},
                      CasReset{"RebuildWithAnOlderFlashCopy", Retour::Reconstruction, Flash::CopieAncienne},
                      CasReset{"RestartWithoutFlashCopy", Retour::Redemarrage, Flash::SansCopie},
                      CasReset{"RestartWithAnOlderFlashCopy", Retour::Redemarrage, Flash::CopieAncienne}),
    [](const ::testing::TestParamInfo<CasReset>& info) { return info.param.name; });

// ---- two scanners never identified, one after the other

struct CasNonIdentifie
{
    const char* name;
    // Scanner A's flash copy saved at its end: the scanner now in place is A itself.
    bool copieFlash;
    int reponse;
    bool question;
    bool repris;
};

class UnidentifiedRecordTest : public PageBench, public ::testing::TestWithParam<CasNonIdentifie>
{
};

TEST_P(UnidentifiedRecordTest, TheRecordIsNeitherTakenSilentlyNorLost)
{
    const CasNonIdentifie& c = GetParam();
    Montre(true);
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    if (c.copieFlash)
        SauveEnFlash();
    const std::string fichier = FichierDe("99-99-9999");
    const std::string ecrit = testsupport::read_file(fichier);

    Redemarre();
    if (c.question)
        boites.answers.push_back({c.reponse, {}});
    boites.shown.clear();
    Montre(true);
    const std::vector<std::string> questions = Questions();
    ASSERT_EQ(questions.size(), c.question ? 1u : 0u);
    if (c.question)
    {
        EXPECT_NE(questions[0].find(
                      "Results of 1 test were recorded for a scanner not yet identified (99-99-9999), on "),
                  std::string::npos)
            << questions[0];
        EXPECT_NE(questions[0].find("Do they belong to this scanner ?"), std::string::npos);
        for (const auto& [texte, type] : boites.shown)
            if (texte == questions[0])
            {
                EXPECT_EQ(type & 0xF, static_cast<UINT>(MB_YESNO));
            }
    }
    EXPECT_EQ(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsAccepted(), c.repris);
    Attend();
    ASSERT_TRUE(Lance(Moteur(), TEST_FIRMWARE).IsAccepted());
    const std::map<std::string, std::string> lignes = Lignes(fichier);
    EXPECT_EQ(Etat(lignes, "Check Firmware"), "Accepted");
    EXPECT_EQ(Etat(lignes, "Power Supply"), c.repris ? "Accepted" : "Unknown");
    const std::vector<fs::path> deCote = MisDeCote();
    ASSERT_EQ(deCote.size(), c.repris ? 0u : 1u);
    if (!c.repris)
    {
        EXPECT_EQ(testsupport::read_file(deCote[0] / "Scanner_99-99-9999.txt"), ecrit)
            << "kept, never written over";
    }

    // Asked once: the pages built again do not ask.
    boites.shown.clear();
    Montre(true);
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsAccepted(), c.repris);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnidentifiedRecordTest,
    ::testing::Values(CasNonIdentifie{"TheTechnicianTakesThem", false, IDYES, true, true},
                      CasNonIdentifie{"TheTechnicianDeclines", false, IDNO, true, false},
                      CasNonIdentifie{"TheScannersOwnFlashCopyHoldsThem", true, IDNO, false, true}),
    [](const ::testing::TestParamInfo<CasNonIdentifie>& info) { return info.param.name; });

// ---- the flash ready only after the first showing

class LaterFlashTest : public PageBench, public ::testing::Test
{
};

// The program starts while the flash is busy: the page holds no identity yet and the technician gives a
// verdict; once the flash is ready its copy names the scanner, and the verdict given meanwhile stays.
TEST_F(LaterFlashTest, TheFlashCopyMergesIntoWhatThePageHolds)
{
    Montre(true);
    Identifie("07-12-0042");
    ASSERT_TRUE(Lance(Moteur(), TEST_FIRMWARE).IsAccepted());
    SauveEnFlash();

    Redemarre();
    bench.r.Sim().SetFlashBusy(true);
    Montre(true);
    ASSERT_FALSE(page->EstFlashRestaure());
    EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), CSerialNumber::TEXTE_DEFAUT);
    Attend();
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());

    bench.r.Sim().SetFlashBusy(false);
    ASSERT_TRUE(page->OnKillActive());
    ASSERT_TRUE(page->OnSetActive());
    ASSERT_TRUE(page->EstFlashRestaure());
    EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), "07-12-0042");
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsAccepted()) << "the verdict given meanwhile";
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_FIRMWARE)->IsAccepted());

    Attend();
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateRejected(true);
    const std::map<std::string, std::string> lignes = Lignes(FichierDe("07-12-0042"));
    EXPECT_EQ(Etat(lignes, "Power Supply"), "Accepted");
    EXPECT_EQ(Etat(lignes, "Check Firmware"), "Accepted");
    EXPECT_EQ(Etat(lignes, "Lamp"), "Rejected");
}

// ---- an own file that cannot be read

struct CasIllisible
{
    const char* name;
    std::function<void(const std::string&)> laisse;
    const char* cause;
};

const CasIllisible CAS_ILLISIBLES[] = {
    // What a power cut leaves of a save whose data had not reached the disk before its rename did.
    {"ZerosAfterAPowerCut",
     [](const std::string& chemin) { testsupport::write_file(chemin, std::string(4096, '\0')); },
     "EndOfFile"},
    {"AFolderInItsPlace", [](const std::string& chemin) { fs::create_directories(chemin); },
     "The file could not be accessed."},
};

class UnreadableOwnFileTest : public RestoreRuleTest
{
};

TEST_F(UnreadableOwnFileTest, ItIsToldOnceAndNeverWrittenOver)
{
    for (const CasIllisible& c : CAS_ILLISIBLES)
    {
        SCOPED_TRACE(c.name);
        std::error_code erreur;
        fs::remove_all(fs::path(Propre()).parent_path(), erreur);
        testsupport::write_file(CopieFlash(), Contenu({"Bea", {{TEST_SUPPLY, "Accepted", T0, "OK"}}}));
        fs::create_directories(fs::path(Propre()).parent_path());
        c.laisse(Propre());
        const std::string avant = fs::is_regular_file(Propre()) ? testsupport::read_file(Propre()) : "folder";
        bench.r.box.clear();

        CDiagnosticManager restaure(bench.scanner.get(), bench.op);
        ASSERT_TRUE(restaure.RestoreScannerState(nullptr, CopieFlash()));
        EXPECT_EQ(restaure.Donne_NumeroSerieScanner(), "07-12-0042");
        EXPECT_TRUE(restaure.Donne_Diagnostic(TEST_SUPPLY)->IsAccepted());
        restaure.Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
        EXPECT_FALSE(restaure.SaveDiagnosticFile());

        const std::string echec = "CFileStatus Status failed on " + Propre() + " (" + c.cause + ")";
        int dites = 0;
        for (const std::string& boite : bench.r.Boxes())
            dites += boite.find(echec) != std::string::npos;
        EXPECT_EQ(dites, 1) << "told once";
        EXPECT_TRUE(bench.r.Traced(echec));
        EXPECT_EQ(fs::is_regular_file(Propre()) ? testsupport::read_file(Propre()) : "folder", avant);
    }
}

// An empty own file holds no verdict (a cut before its first write): the record is written over it, and the
// log says so once.
TEST_F(UnreadableOwnFileTest, AnEmptyOwnFileIsWrittenOverAndSaidOnceInTheLog)
{
    testsupport::write_file(CopieFlash(), Contenu({"Bea", {{TEST_SUPPLY, "Accepted", T0, "OK"}}}));
    fs::create_directories(fs::path(Propre()).parent_path());
    testsupport::write_file(Propre(), "");
    bench.r.box.clear();

    CDiagnosticManager restaure(bench.scanner.get(), bench.op);
    ASSERT_TRUE(restaure.RestoreScannerState(nullptr, CopieFlash()));
    restaure.Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    restaure.Donne_Diagnostic(TEST_FIRMWARE)->SetStateRejected(true);
    for (const std::string& boite : bench.r.Boxes())
        EXPECT_EQ(boite.find("not saved"), std::string::npos) << boite;
    const std::string ecrit = testsupport::read_file(Propre());
    EXPECT_NE(ecrit.find("\nLamp;'1-1-4;Accepted;"), std::string::npos);
    EXPECT_NE(ecrit.find("\nPower Supply;'1-1-1;Accepted;OK;"), std::string::npos)
        << "the flash copy's, written";
    int dits = 0;
    for (const std::string& ligne : bench.r.TraceLines())
        dits += ligne.find("Fichier de diagnostic vide") != std::string::npos;
    EXPECT_EQ(dits, 1);
}

} // namespace

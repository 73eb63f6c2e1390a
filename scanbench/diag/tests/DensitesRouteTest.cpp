/*
 * Runs the mean film zone measure (294), the linearity quantification (264) and its control (56)
 * as the page would, with the scanner's notifications routed to the current test. The fixture
 * loads a film and makes the bench's ini file the application's for the length of a test. Settings
 * go in through the ini and constants files, and results are read back from the verdicts and the
 * files produced. The last tests cover a control aborted in mid-run and runs that cannot start.
 */
#include "AnalyseBench.h"

#include "scanner/ScannerTq4400.h"
#include "testsupport/Files.h"
#include "toolbase/Ini.h"

#include "platform/clock.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>

namespace
{

// The mean film zone's whole road on the simulated scanner: prescans, scans and the end steps the
// page's notifications run.
class DensitesRoute : public ::testing::Test
{
  protected:
    // The previous ini name is taken in the initialiser list, before the body replaces it; read
    // any later, it would be the bench's own.
    DensitesRoute() : precedent(CIni::Donne_NomFicIniApplication())
    {
        bench.r.LoadFilm("135-neg-24");
        bench.Serial();
        CIni::Affecte_NomFicIniApplication(bench.r.File("Parametres/scanbench.ini"));
        bench.RouteToCurrentTest();
    }
    ~DensitesRoute() override
    {
        // The manager is destroyed while the bench's ini file is still in force. The other way
        // round, its destruction would run under the previous name.
        bench.manager.reset();
        CIni::Affecte_NomFicIniApplication(precedent);
    }

    DiagBench bench;
    // Declared after the bench it refers to, so it is destroyed before it.
    BenchAnalysis analyse{bench};
    std::string precedent;
};

TEST_F(DensitesRoute, NoSelectedPhotoStillTakesEveryAcquisition)
{
    // A mask of 0 selects no photo, yet MAX_ITERATION=2 must still bring two prescan ends. The
    // gathered file stays empty, as no photo has lines to give.
    bench.r.Write("Parametres/scanbench.ini",
                  "[MEAN_FILM_ZONE]\nLEFT_X=60\nTOP_Y=50\nRIGHT_X=110\nBOTTOM_Y=100\n"
                  "MAX_ITERATION=2\nFRAME_TO_ANALYSE=0\nRESOLUTION=1\n");
    CDiagnostic& test = bench.RunToTheEnd(294);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    int prescans = 0;
    for (const MSG& m : bench.notifications)
        prescans += m.message == WM_APP + 3 ? 1 : 0;
    EXPECT_EQ(prescans, 2);
    const std::string dossier =
        bench.Manager().Donne_DiagnosticFolder() + bench.manager->Donne_NomScanner() + "/";
    EXPECT_EQ(testsupport::read_file(dossier + "MeanFilmZone_All.txt"), "");
}

} // namespace

namespace
{

// Photos 0 and 2 of the over-exposure film: each gets its file, its header first, then one line per
// acquisition for the prescan and one for the scan, each after the time and a tab; the last acquisition
// gathers them in photo order.
TEST_F(DensitesRoute, EachSelectedPhotoGetsItsHeaderAndItsTimedLines)
{
    // Replaces the film loaded by the fixture.
    bench.r.LoadFilm("135-surex-4");
    // The mask 5 is binary 101, hence photos 0 and 2. The header expected below follows from these
    // keys: RESOLUTION=1 shows as MR, SAUVE_SCAN_RENDU=3 as Dernier, and the save keys left out as
    // Aucun.
    bench.r.Write("Parametres/scanbench.ini",
                  "[MEAN_FILM_ZONE]\nLEFT_X=60\nTOP_Y=50\nRIGHT_X=110\nBOTTOM_Y=100\n"
                  "MAX_ITERATION=2\nFRAME_TO_ANALYSE=5\nRESOLUTION=1\nSAUVE_SCAN_RENDU=3\n");
    CDiagnostic& test = bench.RunToTheEnd(294);
    ASSERT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    const std::string dossier =
        bench.Manager().Donne_DiagnosticFolder() + bench.manager->Donne_NomScanner() + "/";
    const std::string temps = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\t";
    // Three tab-separated values with exactly six decimals; each line holds two such groups, one
    // for the rendered image and one for the density.
    const std::string valeurs = "\\t\\d+\\.\\d{6}\\t\\d+\\.\\d{6}\\t\\d+\\.\\d{6}";
    const std::string prescan =
        temps + "Prescan image rendue" + valeurs + "\\tPrescan image densite" + valeurs + "\\n";
    const std::string scan =
        temps + "Scan Image Rendue" + valeurs + "\\tScan Image Densité" + valeurs + "\\n";
    std::string tous;
    for (int photo : {0, 2})
    {
        SCOPED_TRACE(photo);
        const std::string entete =
            "\t\tMean Film Zone\nRésolution = MR\nASPK = Non\nNombre d'itérations = 2\n"
            "Force calibration: Non\nPhoto analysée: " +
            std::to_string(photo) +
            "\nZone analysée(en pixel prescan): (60,50)(110,100)\n"
            "Sauvegarde prescan densite:\tAucun\nSauvegarde prescan rendu:\tAucun\n"
            "Sauvegarde scan densite:\tAucun\nSauvegarde scan rendu:\t\tDernier\n";
        const std::string texte =
            testsupport::read_file(dossier + "MeanFilmZone_000" + std::to_string(photo) + ".txt");
        // Stops the test if the header differs or the file is too short, since the substr below
        // would throw when started past the end of the text.
        ASSERT_EQ(texte.substr(0, std::min(texte.size(), entete.size())), entete) << texte;
        // The match covers all the text after the header, so two acquisitions must give exactly
        // four lines, prescan and scan in turn.
        EXPECT_TRUE(
            std::regex_match(texte.substr(entete.size()), std::regex(prescan + scan + prescan + scan)))
            << texte;
        // Headers are gathered too: the overall file must equal photo 0's file followed by photo
        // 2's, byte for byte.
        tous += texte;
    }
    EXPECT_FALSE(std::filesystem::exists(dossier + "MeanFilmZone_0001.txt"));
    EXPECT_EQ(testsupport::read_file(dossier + "MeanFilmZone_All.txt"), tous);
}

} // namespace

namespace
{

// The linearity quantification and, right after it, the control on the same scanner, both whole.
TEST_F(DensitesRoute, AControlRightAfterItsQuantificationPasses)
{
    // These keys go to the quantification's section alone; the control's section gets only the
    // preheat and the tolerances. The 3 of CODE_VUE_00 is found again in the tolerance names and
    // in the result keys QP3GVMOY and QS3GVMOY.
    const std::string cles =
        "MIRE_ORIGINE_X=0\nMIRE_ORIGINE_Y=0\nMIRE_ECHELLE_X=100\nMIRE_ECHELLE_Y=100\n"
        "PRESCAN_ORIGINE_X=20\nPRESCAN_ORIGINE_Y=200\nPRESCAN_ECHELLE_X=120\n"
        "PRESCAN_ECHELLE_Y=100\nMIRE_GREY_LEFT_X=10\nMIRE_GREY_TOP_Y=40\n"
        "MIRE_GREY_RIGHT_X=30\nMIRE_GREY_BOTTOM_Y=20\nFRAMES_TO_ANALYSE=1\nCODE_VUE_00=3\n"
        "MAX_ITERATION=2\nRESOLUTION=1\nASPK=0\nPREHEAT_SECONDS=0\n";
    std::string tolerances = "PREHEAT_SECONDS=0\n";
    for (const char* cle :
         {"TOL_DG_3", "TOL_CLR_3", "TOL_DG_PSC_SC_3", "TOL_PORT_CLR_PSC_SC_3", "TOL_FIDEL_CLR_PSC_SC_3"})
        tolerances += std::string(cle) + "=2\n";
    bench.r.Write("Constantes/scanbench_diag.cst", "[" + bench.Test(264).Donne_NomSection() + "]\n" + cles +
                                                       "[" + bench.Test(56).Donne_NomSection() + "]\n" +
                                                       tolerances);
    bench.op.valeurEntree = 7;
    CDiagnostic& quantif = bench.RunToTheEnd(264);
    ASSERT_TRUE(quantif.IsAccepted()) << quantif.Donne_Resultat();
    EXPECT_EQ(quantif.Donne_Resultat(), "OK");
    const std::string dossier = quantif.Donne_Quantif().Donne_DossierResultats();
    const std::string cible = dossier + "/Quantification0007Target.cst";
    // A missing key reads as 0 and fails the check below, where an empty text would make stod
    // throw.
    const double prescan = std::stod(platform::profile_read(cible, "Q-RESULTS", "QP3GVMOY").value_or("0"));
    const double scan = std::stod(platform::profile_read(cible, "Q-RESULTS", "QS3GVMOY").value_or("0"));
    EXPECT_GT(prescan, 0.0);
    EXPECT_GT(scan, 0.0);
    EXPECT_EQ(bench.op.gravures, (std::vector<std::string>{"7|" + dossier + "|Tq4400Contr"}));

    // The control is given the folder the quantification has just written, so the two runs cannot
    // be swapped.
    bench.op.dossierChoisi = dossier;
    // Queued beforehand, as RunToTheEnd leaves no moment to answer a message box.
    bench.r.box.queueAnswer(IDNO);
    CDiagnostic& controle = bench.RunToTheEnd(56);
    EXPECT_TRUE(controle.IsAccepted()) << controle.Donne_Resultat();
    EXPECT_EQ(controle.Donne_Resultat(), "OK");
    EXPECT_TRUE(std::filesystem::exists(controle.Donne_Controle().Donne_DossierResultats() +
                                        "/Control0007Target.cst"));
}

// A page whose progress bar is seen shown or hidden, the bench's page again once the test is done.
class PageBarreVue : public RecordingDiagnosticInterface
{
  public:
    // Takes the page's place on construction and gives it back on destruction, so a failed ASSERT
    // that leaves the test early still restores it. It must not outlive the bench it refers to.
    explicit PageBarreVue(DiagBench& bench) : m_bench(bench) { bench.Manager().SetInterface(this); }
    ~PageBarreVue() { m_bench.Manager().SetInterface(&m_bench.page); }
    CProgressInterface* Donne_ProgressCtrl() override { return &barre; }
    void ShowProgress(bool visible) override { montree = visible; }
    BarreEnregistree barre;
    bool montree = false;

  private:
    DiagBench& m_bench;
};

// The operator aborts the colour control while its first prescan runs: the bar it showed at its start is
// closed with it, not left over the page for the next tests.
TEST_F(DensitesRoute, AnAbortedControlClosesItsProgressBar)
{
    bench.r.Write("Constantes/scanbench_diag.cst",
                  "[" + bench.Test(56).Donne_NomSection() + "]\nPREHEAT_SECONDS=0\n");
    bench.r.Write("quantif/Quantification0007Target.cst",
                  "[GENERAL]\nTWIN_SET=0007\nMIRE_ORIGINE_X=0\nMIRE_ORIGINE_Y=0\nMIRE_ECHELLE_X=100\n"
                  "MIRE_ECHELLE_Y=100\nFRAMES_TO_ANALYSE=1\nCODE_VUE_00=3\n");
    bench.op.dossierChoisi = bench.r.root.folder("quantif");
    bench.op.valeurEntree = 7;
    PageBarreVue page(bench);
    // Run is called directly here, so the test must first be made the current one for the routed
    // notifications to reach it.
    bench.Manager().Affecte_TestCourant(56);
    CDiagnostic& test = bench.Test(56);
    // Unlike RunToTheEnd, this comes back with the control still under way, which leaves room for
    // the abort.
    test.Run(bench.fenetre);
    // Without a running control, the abort would have nothing to stop and the checks after it
    // would prove little.
    ASSERT_TRUE(test.IsRunning()) << test.Donne_Resultat() << ::testing::PrintToString(page.LogTexts());
    EXPECT_TRUE(page.montree) << "the run shows its bar";
    test.Abort(bench.fenetre);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_FALSE(page.montree) << "the bar stays over the page";
    // Waits for the scanner's worker to finish its cycle, so that the bench is not taken down in
    // the middle of one.
    EXPECT_TRUE(bench.scanner->AttendFinCycleTravailleur());
}

} // namespace

namespace
{

// The operator gives no twin set number, or no quantification folder to the control: the test is
// rejected before its first acquisition, and its verdict says it never started.
TEST_F(DensitesRoute, ALinearityRunThatCannotStartSaysSo)
{
    struct SCas
    {
        int test;
        std::optional<int> twinSet;
        const char* resultat;
    };
    // The first two cases cancel the twin set entry. The third gives 7 but leaves the folder
    // unchosen, so the control gets one question further and must end with the same verdict.
    for (const SCas& c :
         {SCas{264, std::nullopt, "FAIL : Quantification not started"},
          SCas{56, std::nullopt, "FAIL : Control not started"}, SCas{56, 7, "FAIL : Control not started"}})
    {
        SCOPED_TRACE(c.resultat);
        bench.op.valeurEntree = c.twinSet;
        // The bench is shared by the three cases, so a medium asked for in one would otherwise
        // count against the next.
        bench.op.medias.clear();
        bench.Manager().Affecte_TestCourant(c.test);
        CDiagnostic& test = bench.Test(c.test);
        test.Run(bench.fenetre);
        EXPECT_TRUE(test.IsRejected());
        EXPECT_EQ(test.Donne_Resultat(), c.resultat);
        EXPECT_TRUE(bench.op.medias.empty());
    }
}

} // namespace

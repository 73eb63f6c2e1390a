/*
 * Runs the linearity quantification and its control one step at a time, on a scanner without a
 * carrier. The tests write the constants, start the procedure directly, then call the
 * end-of-prescan or end-of-scan steps themselves instead of waiting for notifications. What they
 * check is the verdict, the log, the files written and what the operator was asked. A
 * parameterised test at the end follows the control's progress bar and result folder through two
 * ways of failing.
 */
#include "DiagBench.h"

#include "runtime/ModeDebug.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "testsupport/Files.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

constexpr int TEST_QUANTIF_LIN = 264;
constexpr int TEST_CONTROLE_LIN = 56;

class DensitesLinearite : public ::testing::Test
{
  protected:
    DensitesLinearite()
    {
        bench.r.Sim().InsertCarrier(scannersim::SimCarrier::None);
        // The carrier leaves in the scanner's own time, so this polls up to 200 times, 100 ms
        // apart, before the tests rely on its absence.
        for (int i = 0; i < 200 && bench.scanner->Donne_PasseVueCourante(); ++i)
            Sleep(100);
        bench.Serial();
        // The twin set number typed by the operator; file names carry it on four digits, as 0007.
        bench.op.valeurEntree = 7;
    }

    // The keys given land in the quantification's section only, since the control's header follows
    // them. They must end with a line break, or that header would be joined to the last key.
    void Section(const std::string& cles)
    {
        bench.r.Write("Constantes/scanbench_diag.cst",
                      "[" + bench.Test(TEST_QUANTIF_LIN).Donne_NomSection() +
                          "]\nMIRE_ORIGINE_X=0\nMIRE_ORIGINE_Y=0\nMIRE_ECHELLE_X=100\nMIRE_ECHELLE_Y=100\n"
                          "PREHEAT_SECONDS=0\n" +
                          cles + "[" + bench.Test(TEST_CONTROLE_LIN).Donne_NomSection() +
                          "]\nPREHEAT_SECONDS=0\n");
    }

    // Looks the procedure up by the test's kind and calls it without going through Run, so a test
    // that needs the running state sets it itself.
    void Lance(int test)
    {
        CDiagnostic& diagnostic = bench.Test(test);
        (*bench.Manager().Donne_Procedures().Donne(diagnostic.Donne_Genre()))(diagnostic);
    }

    // Only a whole line equal to the text counts, not a line that contains it.
    bool Logue(const std::string& texte) const
    {
        for (const std::string& ligne : bench.page.LogTexts())
            if (ligne == texte)
                return true;
        return false;
    }

    DiagBench bench;
};

TEST_F(DensitesLinearite, ACancelledTwinSetRejectsWithoutAcquisition)
{
    Section("");
    // An empty value stands for the operator cancelling the entry. The empty list of media then
    // shows that the run stopped before asking for a film.
    bench.op.valeurEntree.reset();
    Lance(TEST_QUANTIF_LIN);
    EXPECT_TRUE(bench.Test(TEST_QUANTIF_LIN).IsRejected());
    EXPECT_TRUE(Logue("No TwinSet: Diagnostic aborted"));
    EXPECT_TRUE(bench.op.medias.empty());
}

TEST_F(DensitesLinearite, TheAcquisitionIsSetUpFromTheMeasurement)
{
    // FRAMES_TO_ANALYSE is a bit mask: 5 is binary 101, so photos 0 and 2 are selected and photo 1
    // is not.
    Section("FRAMES_TO_ANALYSE=5\nSAUVE_SCAN_DENSITE=1\nRESOLUTION=0\nASPK=0\n");
    Lance(TEST_QUANTIF_LIN);
    const CDiagnostic& test = bench.Test(TEST_QUANTIF_LIN);
    EXPECT_EQ(bench.op.medias.size(), 1u);
    EXPECT_TRUE(test.IsPhotoSelected(3, 0));
    EXPECT_FALSE(test.IsPhotoSelected(3, 1));
    EXPECT_TRUE(test.IsPhotoSelected(3, 2));
    EXPECT_EQ(test.Donne_PrescanHauteResolution(), 0);
    EXPECT_EQ(bench.scanner->Donne_GestionDonnees()->Donne_ModeDebug(),
              MODE_DEBUG_CYCLE_PRESCAN_SCAN | MODE_DEBUG_SAUVE_PLANAR);
    EXPECT_FALSE(bench.scanner->Donne_UtiliseSpk());
}

TEST_F(DensitesLinearite, OneScanAskedEndsAtTheFirstScanEndAndOffersTheCd)
{
    Section("FRAMES_TO_ANALYSE=1\nMAX_ITERATION=1\n");
    Lance(TEST_QUANTIF_LIN);
    CDiagnostic& test = bench.Test(TEST_QUANTIF_LIN);
    // Called by hand in place of a scan's end. With MAX_ITERATION=1 the first call is also the
    // last, so it must write the target file, offer the CD and put the debug mode back to 0.
    test.QuantifScanStep(nullptr);
    EXPECT_TRUE(test.IsAccepted());
    const std::string dossier = test.Donne_Quantif().Donne_DossierResultats();
    EXPECT_TRUE(std::filesystem::exists(dossier + "/Quantification0007Target.cst"));
    EXPECT_EQ(bench.op.gravures, (std::vector<std::string>{"7|" + dossier + "|Tq4400Contr"}));
    EXPECT_EQ(bench.scanner->Donne_GestionDonnees()->Donne_ModeDebug(), 0u);
}

TEST_F(DensitesLinearite, SeveralScansLaunchTheNextUntilTheLast)
{
    Section("FRAMES_TO_ANALYSE=1\nMAX_ITERATION=2\n");
    Lance(TEST_QUANTIF_LIN);
    CDiagnostic& test = bench.Test(TEST_QUANTIF_LIN);
    // The first of two scans only launches the second; the CD is offered once, after the last.
    test.QuantifScanStep(nullptr);
    EXPECT_TRUE(Logue("Launch next scan...  2/2"));
    EXPECT_TRUE(bench.op.gravures.empty());
    test.QuantifScanStep(nullptr);
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(bench.op.gravures.size(), 1u);
}

TEST_F(DensitesLinearite, AMissingPrescanPictureRejectsAtThatStep)
{
    Section("FRAMES_TO_ANALYSE=3\n");
    Lance(TEST_QUANTIF_LIN);
    CDiagnostic& test = bench.Test(TEST_QUANTIF_LIN);
    test.SetStateRunning();
    // No prescan has given a picture, so the step must reject with its own message and advice
    // instead of going on.
    test.QuantifPrescanStep(nullptr);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : Unable to catch prescan image");
    EXPECT_EQ(test.Donne_Conseil(), "1) Check Film\n");
}

TEST_F(DensitesLinearite, TheControlRefusesAMissingTarget)
{
    Section("");
    // The twin set number is valid here, so the refusal can come only from the target file, whose
    // full path the log must give.
    bench.op.dossierChoisi = bench.r.root.folder("nowhere");
    Lance(TEST_CONTROLE_LIN);
    EXPECT_TRUE(bench.Test(TEST_CONTROLE_LIN).IsRejected());
    EXPECT_TRUE(Logue("Failed to found " + bench.r.root.folder("nowhere") +
                      "/Quantification0007Target.cst quantification file"));
}

// A page whose progress bar is seen shown or hidden.
class PageAvecBarre : public RecordingDiagnosticInterface
{
  public:
    CProgressInterface* Donne_ProgressCtrl() override { return &barre; }
    void ShowProgress(bool visible) override
    {
        montree = visible;
        // Stays true once set. As the bar must be hidden at the end, montree alone could not tell
        // a closed bar from one that was never shown.
        montreeUneFois = montreeUneFois || visible;
    }
    BarreEnregistree barre;
    bool montree = false;
    bool montreeUneFois = false;
};

struct CasFinControle
{
    const char* nom;
    bool mediaAnnule; // the operator cancels the medium; else the prescan is refused without a carrier
    // Whether the result folder must still exist once the control has ended.
    bool dossierGarde;
};

class FinControle : public ::testing::TestWithParam<CasFinControle>
{
};

// However the colour control ends, its progress bar is closed after it; a run whose medium the operator
// cancelled leaves no measure folder without a measure behind it, and one refused afterwards keeps its folder
// and the log that says why.
TEST_P(FinControle, TheControlLeavesThePageAsItFoundItAndACancelNoEmptyFolder)
{
    const CasFinControle& c = GetParam();
    DiagBench bench;
    bench.r.Sim().InsertCarrier(scannersim::SimCarrier::None);
    ASSERT_TRUE(bench.AttendPasseVue(false));
    bench.Serial();
    bench.op.valeurEntree = 7;
    PageAvecBarre page;
    bench.Manager().SetInterface(&page);
    bench.r.Write("Constantes/scanbench_diag.cst",
                  "[" + bench.Test(TEST_CONTROLE_LIN).Donne_NomSection() + "]\nPREHEAT_SECONDS=0\n");
    // A target with just its twin set and geometry, enough for the control to get past the search
    // for the file and on to the medium.
    bench.r.Write("quantif/Quantification0007Target.cst",
                  "[GENERAL]\nTWIN_SET=0007\nMIRE_ORIGINE_X=0\n"
                  "MIRE_ORIGINE_Y=0\nMIRE_ECHELLE_X=100\nMIRE_ECHELLE_Y=100\n");
    bench.op.dossierChoisi = bench.r.root.folder("quantif");
    // Only the cancelling case queues an answer, a refusal with no film to load.
    if (c.mediaAnnule)
        bench.op.reponsesMedia.push_back({false, {}});

    CDiagnostic& test = bench.Test(TEST_CONTROLE_LIN);
    test.SetStateRunning();
    (*bench.Manager().Donne_Procedures().Donne(test.Donne_Genre()))(test);
    EXPECT_TRUE(test.IsRejected()) << test.Donne_Resultat();
    EXPECT_TRUE(page.montreeUneFois) << "the run showed its bar";
    EXPECT_FALSE(page.montree) << "the bar stays over the page";
    const std::string dossier = test.Donne_Controle().Donne_DossierResultats();
    // An empty path does not exist either, so without this check the cancelling case could pass
    // with no folder ever named.
    ASSERT_FALSE(dossier.empty());
    EXPECT_EQ(std::filesystem::exists(dossier), c.dossierGarde) << dossier;
    // The local page is destroyed before the bench, so the manager must stop pointing to it first.
    bench.Manager().SetInterface(&bench.page);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Fins, FinControle,
                         ::testing::Values(CasFinControle{"MediumCancelled", true, false},
                                           CasFinControle{"PrescanRefused", false, true}),
                         [](const ::testing::TestParamInfo<CasFinControle>& info)
                         { return std::string(info.param.nom); });

} // namespace

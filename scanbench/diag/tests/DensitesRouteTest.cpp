#include "DiagBench.h"

#include "autobalance/AnalysisManager.h"
#include "scanner/ScannerTq4400.h"
#include "testsupport/Files.h"
#include "toolbase/Ini.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace
{

// The mean film zone's whole road on the simulated scanner: prescans, scans and the end steps the
// page's notifications run.
class DensitesRoute : public ::testing::Test
{
  protected:
    DensitesRoute() : precedent(CIni::Donne_NomFicIniApplication())
    {
        bench.r.LoadFilm("135-neg-24");
        bench.Serial();
        CIni::Affecte_NomFicIniApplication(bench.r.File("Parametres/scanbench.ini"));
        bench.RouteToCurrentTest();
        analyse.Init(bench.r.File("Constantes/AnalysisParams"), bench.r.File("Parametres/AnalysisParams"));
        analyse.GetGestionnaireAnalyse()->Start();
        bench.Manager().Affecte_AnalysisManager(&analyse);
    }
    ~DensitesRoute() override
    {
        bench.manager.reset();
        analyse.UnInit();
        CIni::Affecte_NomFicIniApplication(precedent);
    }

    // Pumps the page's notifications until the test has its verdict (or ten virtual minutes went by).
    void JusquAuVerdict(CDiagnostic& test)
    {
        for (int i = 0; i < 60000 && test.IsRunning(); ++i)
        {
            CDiagnostic::PumpMessages();
            platform::current_clock().sleep(std::chrono::milliseconds(10));
        }
    }

    DiagBench bench;
    CAnalysisManager analyse;
    std::string precedent;
};

TEST_F(DensitesRoute, NoSelectedPhotoStillTakesEveryAcquisition)
{
    bench.r.Write("Parametres/scanbench.ini",
                  "[MEAN_FILM_ZONE]\nLEFT_X=60\nTOP_Y=50\nRIGHT_X=110\nBOTTOM_Y=100\n"
                  "MAX_ITERATION=2\nFRAME_TO_ANALYSE=0\nRESOLUTION=1\n");
    bench.Manager().Affecte_TestCourant(294);
    CDiagnostic& test = bench.Test(294);
    test.Run(bench.fenetre);
    JusquAuVerdict(test);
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

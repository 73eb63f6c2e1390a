/*
 * Runs the RGB-IR calibration on the files of the scanned photo and judges the offsets it returns.
 * The same evaluation serves four tests, and the result text is set before Conclut, which then
 * gets an empty front text.
 */
#include "DiagnosticPositions.h"

#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "pages/CalRGBIR.h"
#include "scanner/ScannerTq4400.h"

using namespace positions;

namespace
{

// Accepted on both sides of zero, bounds included: -20 passes, 21 fails.
constexpr int SLOW_SCAN_MAX = 20;

LRESULT CheckRgbIrCalibration(CDiagnostic& test, HWND)
{
    const CDiagnosticManager& manager = *test.Donne_Manager();
    const int photo = test.SelectedIndex(TABLE_SCAN, 0);
    if (photo == -1)
    {
        test.Affecte_Resultat(resultats::positions::SANS_SCANS);
        Conclut(test, "", false);
        return 0;
    }
    // Both names carry the photo's index on four digits: photo 3 gives CalRGB_IR0003.jpg and
    // DibIR_0003.bmp.
    const std::string couleur = manager.BuildDiagnosticPath(FormateTexte("CalRGB_IR%04d.jpg", photo));
    const std::string infrarouge = manager.BuildDiagnosticPath(FormateTexte("DibIR_%04d.bmp", photo));
    const std::unique_ptr<SResultatCalibrationRGBIR> resultat =
        LanceCalibrationRGBIR(test.Donne_Scanner(), FichierProgramme(), couleur, infrarouge);
    if (!resultat || !resultat->bSucces)
    {
        // Without a result object there is no status to translate, so the test's text stays as it
        // was.
        if (resultat)
            test.Affecte_Resultat(Donne_MessageCalibrationRGBIR(resultat->nStatus));
        Conclut(test, "", false);
        return 0;
    }
    test.GetMeasure("FastScanOffset") = resultat->nFastScanOffset;
    test.GetMeasure("SlowScanOffset") = resultat->nSlowScanOffset;
    // Only the slow scan offset decides; the fast one is just reported.
    const bool dedans =
        resultat->nSlowScanOffset >= -SLOW_SCAN_MAX && resultat->nSlowScanOffset <= SLOW_SCAN_MAX;
    test.Affecte_Resultat(
        FormateTexte(dedans ? resultats::positions::RGB_IR_BON : resultats::positions::RGB_IR_HORS,
                     resultat->nFastScanOffset, resultat->nSlowScanOffset));
    Conclut(test, "", dedans);
    return 0;
}

} // namespace

void positions::EnregistreCalibrations(CDiagnosticManager& manager)
{
    for (int test : {53, 81, 105, 127})
        manager.Donne_EvaluationsScan().Enregistre(test, CheckRgbIrCalibration);
}

// The encoder calibration's end of scan: the driver's calibration on the scan just made and the
// carrier's encoder file checked; the slide carrier's calibration is repeated ten times and merged.
#include "DiagnosticPositions.h"

#include "diag/DiagnosticManager.h"

#include "acquisition/DonneesPhotoScanCodeur.h"
#include "calibration/CalCodeurE3.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/ScannerTq4400.h"

using namespace positions;

namespace
{

constexpr int GENRE_CODEUR = 49;
constexpr int TEST_CODEUR_DIAPO = 126;
constexpr int RUNS_DIAPO = 10;
constexpr const char* FICHIER_CODEUR_DIAPO = "CodMountedSlide.ini";

} // namespace

LRESULT CDiagnostic::CheckEncoderCalibration(HWND)
{
    const bool diapo = m_nId == TEST_CODEUR_DIAPO;
    // The slide runs keep the cycle: whatever ends them takes the carrier out.
    const auto conclut = [this, diapo](bool accepte)
    {
        Conclut(*this, "", accepte);
        if (diapo)
            m_pScanner->AbortAndEject();
        return 0;
    };
    const int code = CDonneesPhotoScanCodeur::CalibreCodeur(*m_pScanner);
    m_strResultat = CCalCodeurE3::Donne_TexteErreur(code);
    if (code != 0)
        return conclut(false);
    if (diapo && m_nEtapeAcquisition < RUNS_DIAPO)
    {
        if (!SauveCalibrationDiapo(m_nEtapeAcquisition))
            return conclut(false);
        if (++m_nEtapeAcquisition < RUNS_DIAPO)
        {
            Log(FormateTexte("Launch next scan...  %d/%d", m_nEtapeAcquisition + 1, RUNS_DIAPO), __FILE__,
                __LINE__);
            StartScanCycle();
            return 0;
        }
        if (!FusionneCalibrationsDiapo())
        {
            m_strResultat = FormateTexte(resultats::moteur::FUSION_CODEUR,
                                         CheminDonneesDriver(FICHIER_CODEUR_DIAPO).c_str());
            return conclut(false);
        }
    }
    return conclut(VerifieFichierCodeur(DossierDonneesDriver(), m_nId));
}

void positions::EnregistreCodeur(CDiagnosticManager& manager)
{
    for (int test : {52, 80, 104, TEST_CODEUR_DIAPO})
        manager.Donne_EvaluationsScan().Enregistre(test, [](CDiagnostic& test, HWND fenetre)
                                                   { return test.CheckEncoderCalibration(fenetre); });
    // Nothing to prepare before the encoder film's scan.
    manager.Donne_Procedures().Enregistre(GENRE_CODEUR,
                                          [](CDiagnostic& test)
                                          {
                                              test.ProgressionAZero();
                                              test.Affecte_EtapeAcquisition(0);
                                              if (test.CheckMedia() != 0)
                                                  test.StartScanCycle();
                                          });
}

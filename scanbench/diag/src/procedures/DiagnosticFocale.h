#pragma once

#include "diag/CalculsFocale.h"
#include "diag/Diagnostic.h"

#include "rasterlib/Dib.h"
#include "scanner/ResultatCalibration.h"
#include "toolbase/FonctionsChaines.h"

#include <memory>
#include <string>
#include <vector>

class CMoyenneLignesCCD;
class CScannerTq4400Calibration;

// What the focus procedures and the RGB/IR ratio share on the focus target: the scanner made ready
// for fixed lines at the film position, the search of the crosses along the film, and the closing.
namespace focale
{

// How a step ended: go on, the test already has its verdict, or a scanner command failed.
enum class eEtape
{
    Suite,
    Verdict,
    Commande,
};

// The procedure's hold on the scanner from its preparation to its closing.
class CSeanceFocale
{
  public:
    explicit CSeanceFocale(CDiagnostic& test);
    ~CSeanceFocale();
    CSeanceFocale(const CSeanceFocale&) = delete;
    CSeanceFocale& operator=(const CSeanceFocale&) = delete;

    // The medium prompt and the calibration of the lamp; the medium refused ends with Verdict.
    eEtape Prepare(bool forceCalibration, bool spk);
    // Prepare, ending the run on a failed command; true to go on.
    bool Demarre(bool forceCalibration, bool spk);
    // The scanner ready to read fixed lines on the film (lines and bytes a pixel of the block).
    eEtape PrepareLignesFixes(int lignes, int octetsParPixel);
    // A colour line average of the high scan resolution, its kept lines into the picture.
    bool AcquiertRGB(int lignes, int ignorees, CMoyenneLignesCCD& moyenne, bool debug, CDib* image);
    // Advances the film until every profile (at these offsets from the left reference) shows a
    // cross; the crosses' absolute positions, or empty when the operator stopped (Verdict) or a
    // command failed (Commande).
    eEtape ChercheMotif(int referenceGauche, const std::vector<int>& decalages, int largeur, int pasAvance,
                        int attenteTrouve, std::vector<int>& positions, CDib& image);
    // The eject, the graph, the standby and the lamp back; once.
    void Termine();
    // Termine, then the lost-scanner ending.
    void EchecCommande();
    // Termine, then "FAIL: Calibration error".
    void EchecCalibration();

    CDiagnostic& Test() { return m_Test; }
    const ResultatCalibration& Resultat() const { return m_Resultat; }

  private:
    CDiagnostic& m_Test;
    CScannerTq4400& m_Scanner;
    std::unique_ptr<CScannerTq4400Calibration> m_pCalibration;
    ResultatCalibration m_Resultat;
    bool m_bPrepare = false;
    bool m_bTermine = false;
};

// The channel sums of a colour line average over `nombre` pixels from `premier`; 0 outside the line.
std::vector<double> ProfilRGB(const CMoyenneLignesCCD& moyenne, int premier, int nombre);

void Trace(const char* origine, const char* texte, bool erreur = true);

// Kind 33.
void RatioRgbIr(CDiagnostic& test);

} // namespace focale

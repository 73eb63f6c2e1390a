// The encoder signal calibration: its settings, the sequence of Calcule with its result codes,
// and the files it reads and writes.
#include "calibration/CalCodeurE3.h"

#include <memory>

#include "calibration/FichiersDiagnostic.h"
#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"

namespace
{

constexpr const char* ORIGINE = "ScanCalE3";

struct SFermeFichier
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichier = std::unique_ptr<std::FILE, SFermeFichier>;

// Either separator counts, so a relative name such as "essai/tops.txt" also bypasses the
// diagnostic folder.
bool AvecDossier(const std::string& nom)
{
    return nom.find('/') != std::string::npos || nom.find('\\') != std::string::npos;
}

// Inputs and intermediate files: the diagnostic folder unless the name has a folder of its own.
std::string CheminTravail(const char* nom)
{
    return AvecDossier(nom) ? std::string(nom) : CheminDiagnostic(nom);
}

// A null or empty name gives no file, so Calcule answers it with the same code as a file that
// cannot be opened.
Fichier Ouvre(const char* nom, const char* mode)
{
    if (!nom || !*nom)
        return nullptr;
    return Fichier(std::fopen(CheminTravail(nom).c_str(), mode));
}

struct STexte
{
    int code;
    const char* texte;
};

// Looked up by value, so the order is free. A result code added to the enum needs a line here, or
// Donne_TexteErreur answers with the unknown code text.
constexpr STexte TEXTES[] = {
    {0, "Encoder Calibration Succeeded."},
    {-1, "Encoder Calibration Failed."},
    {-10, "Error: No Top File."},
    {-11, "Error: Invalid Top File."},
    {-12, "Error: No RGB File."},
    {-13, "Error: Invalid RGB File."},
    {-14, "Error: Line Detection on RGB Image Failed."},
    {-15, "Error: No IR File."},
    {-16, "Error: Invalid IR File."},
    {-17, "Error: Line Detection on IR Image Failed."},
    {-18, "Error: Compute Algorithm Failed."},
    {-19, "Error: No Known Pattern Type Found."},
    {-20, "Error: Invalid Raw Coefficients."},
    {-21, "Error: Invalid Final Coefficients"},
    {-50, "Error: Cannot Write to Perforation RGB File."},
    {-51, "Error: Cannot Write to IR Perforation File."},
    {-52, "Error: Cannot Write Raw Coefficients File"},
    {-53, "Error: Cannot Write Intermediate Coefficients File"},
    {-54, "Error: Cannot Write Final Coefficients File"},
};

} // namespace

CCalCodeurE3::CCalCodeurE3() = default;

CCalCodeurE3::~CCalCodeurE3() = default;

const char* CCalCodeurE3::Donne_TexteErreur(int code)
{
    for (const STexte& t : TEXTES)
        if (t.code == code)
            return t.texte;
    return "Unknown Error Code.";
}

// Runs the stages in a fixed order and returns the code of the first that fails; the coefficients
// are computed only once both perforation lists exist.
int CCalCodeurE3::Calcule(const char* fichierTops, const char* fichierRGB, const char* fichierIR,
                          const char* fichierInfos, const char* fichierIni, bool aps, bool diapo)
{
    // Without a data manager the limits keep their present values: the defaults of the class, or
    // those left by an earlier call.
    if (m_pGestionDonnees)
    {
        m_MaxEcartIntermediaires = m_pGestionDonnees->Donne_MaxEcartCoeffs();
        m_MaxEcartFinaux = m_pGestionDonnees->Donne_MaxEcartCoeffsFinaux();
        m_ProportionMinimum = m_pGestionDonnees->Donne_ProportionMinimum();
    }
    m_bDiapo = diapo;
    // Without a name, m_Infos keeps what an earlier call loaded.
    if (fichierInfos && *fichierInfos)
        m_Infos.Charge(CheminTravail(fichierInfos));

    std::vector<STop> tops;
    {
        // The block closes the file before the next stage starts, on the error returns as well.
        Fichier f = Ouvre(fichierTops, "r");
        if (!f)
            return CAL_PAS_DE_FICHIER_TOPS;
        if (!LectureTops(f.get(), tops))
            return CAL_FICHIER_TOPS_INVALIDE;
    }
    // The result is ignored: failing to write this debug file does not stop the calibration,
    // unlike the perforation files below.
    if (m_bDebug)
        EcritCodeur(tops);

    // Declared outside the block because the pattern found on the RGB lines also serves to detect
    // the IR perforations.
    int pattern = 0;
    std::vector<SPerfo> perfosRGB;
    {
        Fichier f = Ouvre(fichierRGB, "r");
        if (!f)
            return CAL_PAS_DE_FICHIER_RGB;
        std::vector<SLigne> lignes;
        if (!LectureLignes(f.get(), lignes))
            return CAL_FICHIER_RGB_INVALIDE;
        if (!DetectePattern(lignes, pattern))
            return CAL_PAS_DE_PATTERN;
        // Works on the same vector that DetectePattern received by reference and may have changed,
        // so the order matters. The last argument is true here and false for the IR lines, which
        // come fresh from their file.
        if (!DetectePerforations(pattern, lignes, perfosRGB, true))
            return CAL_DETECTION_RGB;
    }
    // The file is written in debug mode only, so this code and its IR counterpart cannot occur
    // otherwise.
    if (m_bDebug && !EcritPerforations("PerfoRGB.txt", perfosRGB))
        return CAL_ECRITURE_PERFO_RGB;

    std::vector<SPerfo> perfosIR;
    {
        Fichier f = Ouvre(fichierIR, "r");
        if (!f)
            return CAL_PAS_DE_FICHIER_IR;
        std::vector<SLigne> lignes;
        if (!LectureLignes(f.get(), lignes))
            return CAL_FICHIER_IR_INVALIDE;
        if (!DetectePerforations(pattern, lignes, perfosIR, false))
            return CAL_DETECTION_IR;
    }
    if (m_bDebug && !EcritPerforations("PerfoIR.txt", perfosIR))
        return CAL_ECRITURE_PERFO_IR;

    // The last argument is true only when both flags are false; an APS film or a slide makes it
    // false.
    return CalculeCoefficients(tops, perfosRGB, perfosIR, fichierIni, !aps && !diapo);
}

bool CCalCodeurE3::EcritCodeur(const std::vector<STop>& tops) const
{
    Fichier f = Ouvre("Codeur.txt", "w");
    if (!f)
        return false;
    for (const STop& top : tops)
    {
        // A zero time marks the end of the list: tops after it are not written.
        if (top.temps == 0)
            break;
        std::fprintf(f.get(), "c[%d]=%d\n", top.code, static_cast<int>(top.temps));
    }
    return true;
}

bool CCalCodeurE3::EcritPerforations(const char* nom, const std::vector<SPerfo>& perfos) const
{
    Fichier f = Ouvre(nom, "w");
    if (!f)
        return false;
    for (std::size_t i = 0; i < perfos.size(); ++i)
        std::fprintf(f.get(), "%d=%d,%d\n", static_cast<int>(i), perfos[i].ligne,
                     static_cast<int>(perfos[i].temps));
    return true;
}

/*
 * Frames again the strip the scanner already holds, without a new scan. EtatDonnees asks for one
 * byte while m_Bande has no pixels, LectureDonnees then takes the descriptor from
 * Donne_BufferPrescan, and TraitementDonnees hands it to a CTraitementPrescan for reconstruction
 * and then analysis. The constructor used decides the framing: a list of positions selects custom
 * framing, otherwise m_bMaximum goes to the regular reconstruction.
 */
#include "acquisition/DonneesPhotoDecoupeur.h"

#include "acquisition/DonneesPhotoPrescan.h"
#include "acquisition/TraitementPrescan.h"
#include "link/TextesGS.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"

namespace
{
constexpr const char* ORIGINE = "ScanTq4400";
}

CDonneesPhotoDecoupeur::CDonneesPhotoDecoupeur(CScannerTq4400* scanner, CManagerDonneesPhoto* manager,
                                               bool maximum)
    : CDonneesPhoto(scanner, manager), m_bMaximum(maximum)
{
}

CDonneesPhotoDecoupeur::CDonneesPhotoDecoupeur(CScannerTq4400* scanner, CManagerDonneesPhoto* manager,
                                               std::vector<std::pair<int, int>> positions)
    : CDonneesPhoto(scanner, manager), m_vPositions(std::move(positions))
{
}

CDonneesPhotoDecoupeur::~CDonneesPhotoDecoupeur() = default;

bool CDonneesPhotoDecoupeur::Initialise()
{
    CDonneesPhotoPrescan::CalculeFenetre(*m_pScanner, m_ParamPhoto, m_nPixelsParLigne, m_nPixelsAvant,
                                         m_nPixelsUtiles);
    return true;
}

void CDonneesPhotoDecoupeur::EtatDonnees(::EtatDonnees& etat)
{
    // The 1 is no real size: it signals that a read is due, and becomes 0 once LectureDonnees has
    // filled m_Bande.
    etat.dwTailleTransfert = m_Bande.pPixels ? 0 : 1;
    etat.dwErreur = 0;
}

void CDonneesPhotoDecoupeur::LectureDonnees(::EtatDonnees& etat)
{
    const SDescripteurImage* bande = m_pScanner->Donne_BufferPrescan();
    if (!bande)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "CDonneesPhotoDecoupeur::LectureDonnees : pas de buffer prescan");
        etat.dwErreur = GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE;
        return;
    }
    // This copies the descriptor, not the pixels, so nothing here may free them.
    m_Bande = *bande;
}

bool CDonneesPhotoDecoupeur::TraitementDonnees()
{
    CTracer* tracer = GetTracer();
    // A reading that found no kept strip already reported its error: nothing to frame.
    if (!m_Bande.pPixels)
        return false;
    CTraitementPrescan traitement(m_pScanner, m_pAnalyse);
    // An empty list given to the positions constructor lands here too, with m_bMaximum at its
    // default false.
    if (m_vPositions.empty())
    {
        if (!traitement.TraitementDonnees_Reconstruction(m_Bande, m_bMaximum))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "Erreur CTraitementPrescan::TraitementDonnees_Reconstruction");
            return false;
        }
    }
    else if (!traitement.TraitementDonnees_ReconstructionCustomFraming(m_Bande, m_vPositions))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                   "Erreur CTraitementPrescan::TraitementDonnees_ReconstructionCustomFraming");
        return false;
    }
    return traitement.TraitementDonnees_Analyse();
}

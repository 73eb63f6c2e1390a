/*
 * Joins the two passes of one slide. The first registers its colour data and sets the scanner up
 * for the infrared pass; the second copies that colour and completes the photo. The first photo
 * must therefore keep its buffer until the second is treated.
 */
#include "acquisition/DonneesPhotoScanIRDiapo.h"

#include "link/TextesGS.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"

CDonneesPhotoScanIRDiapo::CDonneesPhotoScanIRDiapo(CScannerTq4400* scanner, CManagerDonneesPhoto* manager,
                                                   const CSpkManager* spk,
                                                   const CDonneesPhotoScanIRDiapo* lien)
    : CDonneesPhotoScanIR(scanner, manager, spk), m_pLien(lien)
{
}

bool CDonneesPhotoScanIRDiapo::TraitementDonnees()
{
    if (!m_pLien)
    {
        // The scanner is set up for the second pass even when this registration fails; the failure
        // is returned afterwards.
        const bool recale = GestionSumG();
        // The second pass reads the infrared channel: defect removal and its lamp again.
        m_pScanner->Affecte_UtiliseSpk(true);
        m_pScanner->CTL_LampeVoltageMedia(false);
        return recale;
    }
    const CBufferOctets* couleur = m_pLien->Donne_BufferDonnees();
    if (!couleur || couleur->Donne_Taille() < m_ParamPhoto.Fenetre[CANAL_RGB].dwTaille)
    {
        TraceError(GetTracer(), "ScanTq4400", __FILE__, __LINE__,
                   "Diapo %d : pas de données couleur du premier passage", m_nIndex);
        m_pScanner->SetGS_Error(GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE, GS_ACTION_NONE);
        return false;
    }
    CopieBufferDonnees(*couleur);
    return TermineAcquisition();
}

// The encoder calibration scan: its narrow acquisition, its four data files, and the calibration
// of the carrier's encoder from them.
#include "acquisition/DonneesPhotoScanCodeur.h"

#include <algorithm>
#include <cstdlib>

#include "acquisition/ScanProcess.h"
#include "calibration/CalCodeurE3.h"
#include "calibration/FichiersDiagnostic.h"
#include "carriers/PasseVue.h"
#include "link/TextesGS.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"
#include "scanner/VecteurDonneesCodeur.h"

namespace
{

// Origin under which the acquisition traces of this photo are filed; CalibreCodeur traces with an
// empty one.
constexpr const char* ORIGINE = "ScanTq4400";
constexpr int TYPE_APS = 1;
constexpr int TYPE_DIAPO = 3;
// Half the width of the band kept around the middle of the line, in the units of dwHBlankD and
// dwHBlankF.
constexpr std::uint32_t DEMI_BANDE = 10;
constexpr std::int32_t AVANCE_DIAPO = 400;
constexpr std::int32_t PROLONGATION_DIAPO = 50;

} // namespace

CDonneesPhotoScanCodeur::CDonneesPhotoScanCodeur(CScannerTq4400* scanner, CManagerDonneesPhoto* manager,
                                                 const CSpkManager* spk)
    : CDonneesPhotoScanIR(scanner, manager, spk)
{
}

std::string CDonneesPhotoScanCodeur::CheminFichier(const char* nom)
{
    return CheminDiagnostic(nom);
}

bool CDonneesPhotoScanCodeur::Initialise()
{
    if (!CDonneesPhotoScanIR::Initialise())
        return false;
    TimingsCCD& t = m_ParamPhoto.m_TimingsCCD;
    // A line blanked from 100 to 5000 has its middle at 2550, so the band kept runs from 2540 to
    // 2560.
    const std::uint32_t milieu = (t.dwHBlankD + t.dwHBlankF) / 2;
    t.dwHBlankD = milieu - DEMI_BANDE;
    t.dwHBlankF = milieu + DEMI_BANDE;
    const int masque = Masque();
    const int pas = PasParLigne();
    // The pixel count depends on the blanks just narrowed, so it is asked for again; the sizes the
    // base class worked out for the full line are replaced below.
    m_nPixelsParLigne = m_pScanner->GEN_Donne_NbPixelsParLigne(t, masque);
    m_nPixelsAvant = 0;
    m_nPixelsUtiles = m_nPixelsParLigne;
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    const int type = passeVue ? passeVue->Donne_Type() : -1;
    m_Infos = {type, m_nPixelsParLigne, pas};

    SFenetreAcquisition& rgb = m_ParamPhoto.Fenetre[CANAL_RGB];
    SFenetreAcquisition& ir = m_ParamPhoto.Fenetre[CANAL_IR];
    // Both windows get the same lead and tail, so the distance between them holds unless a start
    // is clamped at 0. A window from 1000 to 3000 becomes 600 to 3050.
    if (type == TYPE_DIAPO)
        for (SFenetreAcquisition* f : {&rgb, &ir})
        {
            f->dwDebut = std::max(0, f->dwDebut - AVANCE_DIAPO);
            f->dwFin += PROLONGATION_DIAPO;
        }
    // Both sizes use the line count of the colour window, so the channels have as many lines even
    // when clamping shortened one window. 2450 steps at 2 steps per line give 1225 lines; with 20
    // pixels that is 98000 colour bytes and 24500 infrared bytes.
    const int lignes = std::abs(rgb.dwFin - rgb.dwDebut) / pas;
    const auto pixels = static_cast<std::uint32_t>(std::max(m_nPixelsParLigne, 0));
    rgb.dwTaille = static_cast<std::uint32_t>(lignes) * pixels * 4u;
    ir.dwTaille = static_cast<std::uint32_t>(lignes) * pixels;
    m_dwHauteurReelle = static_cast<std::uint32_t>(lignes);
    return true;
}

// Stands in for the usual registration and queueing: TermineAcquisition is not called, so the
// encoder records are the product. A photo without an encoder block succeeds and writes nothing.
bool CDonneesPhotoScanCodeur::TraitementDonnees()
{
    CCodeurBloc* bloc = m_pScanProcess->Donne_CodeurDePhoto(m_nIndex);
    if (!bloc)
        return true;
    // Held until the return, because the save below still reads the vector that the block shares.
    // Old records are dropped first, so the files hold one fresh read.
    const auto garde = bloc->Verrouille();
    CVecteurDonneesCodeur& vecteur = *bloc->Donne_Vecteur();
    vecteur.Libere();
    if (!vecteur.AcquisitionDonnees(m_pScanner, true))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "m_pDonneesCodeur->AcquisitionDonnees() failed");
        m_pScanner->SetGS_Error(GS_ERROR_SW_COMMUNICATION, GS_ACTION_NONE);
        return false;
    }
    vecteur.Donne_Tableau() = m_Infos;
    // A failed write is traced but does not fail the photo.
    if (!vecteur.SauveDebug(CheminFichier(FICHIER_TOPS), CheminFichier(FICHIER_RGB),
                            CheminFichier(FICHIER_IR), CheminFichier(FICHIER_INFOS)))
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Fichiers de calibration codeur non écrits");
    return true;
}

int CDonneesPhotoScanCodeur::CalibreCodeur(CScannerTq4400& scanner)
{
    CTracer* tracer = GetTracer();
    const int type = scanner.Donne_TypePasseVue();
    // Types outside 0 to 3 have no table name, so the calculation gets an empty one.
    const char* fichier = type >= 0 && type <= 3 ? CVecteurDonneesCodeur::NomFichierTable(type) : "";
    const bool aps = type == TYPE_APS;
    const bool diapo = type == TYPE_DIAPO;
    CCalCodeurE3 calcul;
    calcul.Affecte_Debug(true);
    calcul.Affecte_GestionDonnees(scanner.Donne_GestionDonnees());
    const int resultat =
        calcul.Calcule(FICHIER_TOPS, FICHIER_RGB, FICHIER_IR, FICHIER_INFOS, fichier, aps, diapo);
    const char* texte = CCalCodeurE3::Donne_TexteErreur(resultat);
    if (resultat != 0)
    {
        TraceError(tracer, "", __FILE__, __LINE__,
                   "CalCodeurE3 n'a pas pu calibrer le passe vue [erreur %d]. Description: %s.", resultat,
                   texte);
        TraceError(tracer, "", __FILE__, __LINE__, "APS = %s ; DIAPO = %s", aps ? "TRUE" : "false",
                   diapo ? "TRUE" : "false");
    }
    else
        TraceDebug(tracer, "", __FILE__, __LINE__, "%s", texte);
    return resultat;
}

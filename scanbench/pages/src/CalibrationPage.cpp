/*
 * Drives three scanner calibrations: film detection threshold and transmission play, encoder, and
 * the registration of the infrared with the colours. The first runs straight through in its
 * handler. The other two are chains: the handler starts a prescan, the scanner's messages reach
 * OnMessage, the end of the prescan starts the scan and the end of the scan computes the result.
 * m_nModeCalibration says which chain is running and m_nResolutionScan keeps the resolution of its
 * second step, so both must be set before the launch. The page must be the scanner's interface to
 * receive these messages.
 */
#include "pages/CalibrationPage.h"
#include "pages/AttenteCommande.h"

#include "pages/CalRGBIR.h"
#include "pages/ErreurScanner.h"

#include "acquisition/DonneesPhotoScanCodeur.h"
#include "calibration/CalCodeurE3.h"
#include "carriers/PasseVue.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/Ini.h"

#include "autobalance/AnalysisManager.h"

#include "platform/clock.h"
#include "platform/global_memory.h"
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{

constexpr const char* ORIGINE = "CalPage";
constexpr const char* SECTION = "CALIBRATION";
constexpr const char* DOSSIER_CALIBRATION = "Calibration";

// Carrier types counted from 0, as FC_Status_Type gives them and the parameter set indexes them.
// The document type read in OnTimer counts from 1 instead.
constexpr int TYPE_135 = 0;
constexpr int TYPE_APS = 1;
constexpr int TYPE_120 = 2;
constexpr int TYPE_DIAPO = 3;
// These codes go to Affecte_Resolution, while the masks below index the parameter set. The two
// numberings differ and cannot be exchanged.
constexpr int RESOLUTION_HAUTE_SCAN = 1;
constexpr int RESOLUTION_MOYENNE_SCAN = 2;
constexpr int RESOLUTION_HAUTE_PRESCAN = 3;
constexpr int RESOLUTION_MOYENNE_PRESCAN = 4;
constexpr int MASQUE_HAUTE_SCAN = 1;
constexpr int MASQUE_MOYEN_PRESCAN = 8;
constexpr int MEDIA_NOIR_BLANC = 3;
constexpr int MODE_CODEUR = 1;
constexpr int MODE_RGBIR = 2;
constexpr int NB_MESURES_JEU = 4;
constexpr int NB_MESURES_JEU_DIAPO = 8;
// With the pause of 200 ms after a failed try, the page waits about two seconds before giving up.
constexpr int ESSAIS_DOSSIER = 10;
// The driver keeps its full buffers, its planar images and the infrared bitmap of each photo.
constexpr std::uint32_t DEBUG_CALIBRATION = 0x101001;
// The infrared bitmap again, and no defect removal: the registration needs the infrared as scanned.
constexpr std::uint32_t DEBUG_RGBIR = 0x300000;

void Message(const std::string& texte, unsigned type = MB_OK)
{
    platform::message_box(texte.c_str(), "", type);
}

// True only for OK: closing or cancelling the box must not start a motor or an acquisition.
bool Confirme(const char* texte)
{
    return platform::message_box(texte, "", MB_OKCANCEL) == IDOK;
}

// Used with a single %d: "scan%04d.jpg" and 1 give scan0001.jpg, the name the scanner is told to
// use.
std::string Formate(const char* format, int valeur)
{
    char texte[64];
    std::snprintf(texte, sizeof texte, format, valeur);
    return texte;
}

bool FichierExiste(const std::filesystem::path& chemin)
{
    std::error_code erreur;
    return std::filesystem::is_regular_file(chemin, erreur);
}

// Depth first, never following a link out of the folder: a link is removed, not what it names.
void Efface(const std::filesystem::path& dossier)
{
    // Listing errors end the loop instead of throwing, and the removals have their own error code
    // so that one stubborn file does not stop the rest.
    std::error_code erreur;
    for (std::filesystem::directory_iterator it(dossier, erreur), fin; !erreur && it != fin;
         it.increment(erreur))
    {
        const std::filesystem::path chemin = it->path();
        // is_directory follows links, so the link test is needed to keep the recursion inside the
        // folder.
        if (it->is_directory(erreur) && !it->is_symlink(erreur))
        {
            Efface(chemin);
            continue;
        }
        std::error_code ignore;
        std::filesystem::remove(chemin, ignore);
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "    Effacement du fichier %s\n",
                   chemin.c_str());
    }
    // Succeeds only on an empty folder: if an entry could not be removed the folder stays, and
    // CreeDossierCalibration then fails.
    std::error_code ignore;
    std::filesystem::remove(dossier, ignore);
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Effacement du répertoire %s\n", dossier.c_str());
}

} // namespace

CCalibrationPage::CCalibrationPage(CScannerTq4400* scanner, std::string fichierIni, std::string dossier,
                                   CAnalysisManager* analyse)
    : m_pScanner(scanner), m_FichierIni(std::move(fichierIni)), m_Dossier(std::move(dossier)),
      m_pAnalyse(analyse)
{
    EchangeIni(true);
}

CCalibrationPage::~CCalibrationPage()
{
    // The scanner never keeps a client that is gone.
    if (m_pScanner && m_pScanner->Donne_ScannerInterface() == this)
        m_pScanner->Affecte_ScannerInterface(nullptr);
}

void CCalibrationPage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

// Without a settings path nothing is read or written and the members keep their values. The keys
// read here are the same as the keys written below.
void CCalibrationPage::EchangeIni(bool lecture)
{
    if (m_FichierIni.empty())
        return;
    CIni ini;
    const char* fichier = m_FichierIni.c_str();
    if (lecture)
    {
        ini.Donne(&m_bSauve16, "SAUVE16", false, SECTION, fichier);
        ini.Donne(&m_bAvecIR, "AVEC_IR", true, SECTION, fichier);
        ini.Donne(&m_bCycleScan, "CYCLE_SCAN", false, SECTION, fichier);
        ini.Donne(&m_nResolutionScan, "RESOLUTION", RESOLUTION_HAUTE_SCAN, SECTION, fichier);
        return;
    }
    ini.Affecte(m_bSauve16, "SAUVE16", SECTION, fichier);
    ini.Affecte(m_bAvecIR, "AVEC_IR", SECTION, fichier);
    ini.Affecte(m_bCycleScan, "CYCLE_SCAN", SECTION, fichier);
    ini.Affecte(m_nResolutionScan, "RESOLUTION", SECTION, fichier);
}

// Pushes all the page's fields to the controls, not just the status, so edits not yet taken with
// EchangeDonnees(true) may be replaced.
void CCalibrationPage::Affiche(const std::string& texte)
{
    m_strStatus = texte;
    EchangeDonnees(false);
}

std::string CCalibrationPage::DossierCalibration() const
{
    return (std::filesystem::path(m_Dossier) / DOSSIER_CALIBRATION).string();
}

// Registers the page with the scanner so that its messages arrive here. The direct call to OnTimer
// shows the carrier's name at once instead of after the first period.
bool CCalibrationPage::OnInitDialog(HWND fenetre)
{
    m_hFenetre = fenetre;
    if (m_Minuterie)
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "SetTimer %d %dms", static_cast<int>(ID_TIMER),
                   static_cast<int>(PERIODE_TIMER_MS));
        m_Minuterie(true);
    }
    if (m_pScanner)
    {
        m_pScanner->ForceTypeDocument(false, 1);
        m_pScanner->Affecte_Media(m_nMedia);
        m_pScanner->Affecte_ScannerInterface(this);
    }
    OnTimer();
    return true;
}

// Types 1 to 4 map to entries 0 to 3, so 2 shows APS. No scanner or any other type shows question
// marks.
void CCalibrationPage::OnTimer()
{
    static constexpr const char* NOMS[] = {"135", "APS", "120", "Slide"};
    const int type = m_pScanner ? m_pScanner->Donne_TypeDocument() : 0;
    m_strPasseVue = type >= 1 && type <= 4 ? NOMS[type - 1] : "???";
    EchangeDonnees(false);
}

bool CCalibrationPage::OnSetActive()
{
    EchangeIni(true);
    EchangeDonnees(false);
    if (m_Minuterie)
        m_Minuterie(true);
    return true;
}

bool CCalibrationPage::OnKillActive()
{
    // The acquisitions still to come are ordinary ones again.
    if (m_pScanner)
        m_pScanner->Affecte_ModeCalibration(0);
    // The controls must be read before the settings are written, or the last edits would be
    // missing from the file.
    EchangeDonnees(true);
    EchangeIni(false);
    if (m_Minuterie)
        m_Minuterie(false);
    return true;
}

// The calibrations give the scanner a full path for its image names; the plain pattern is put back
// here for the acquisitions that follow. The interface is withdrawn only if it is still this page,
// so as not to cut off another client that took over.
void CCalibrationPage::OnDestroy()
{
    if (m_pScanner)
    {
        m_pScanner->Affecte_FormatNomImage(true, "scan%04d.jpg");
        if (m_pScanner->Donne_ScannerInterface() == this)
            m_pScanner->Affecte_ScannerInterface(nullptr);
    }
    EchangeDonnees(true);
    EchangeIni(false);
}

// Measures the play once: one second of motor in one direction, then one second in the other with
// the measure armed. The first run matters because it takes up the play on one side, so the second
// has all of it to cross. A refused command ends the measure with false and leaves jeu unchanged.
bool CCalibrationPage::MesureJeu(int type, int& jeu)
{
    CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    ConsignesPV consignes = gestion->Donne_ConsignesPV(MASQUE_HAUTE_SCAN, type);
    consignes.dwDirection = 0;
    if (!m_pScanner->GEN_Control_ResolutionScan(MASQUE_HAUTE_SCAN) ||
        !m_pScanner->MT_Control_ConsignesPV(&consignes) || !m_pScanner->MT_Control_Allume(255, 0))
        return false;
    Sleep(1000);
    // The motor is stopped and given 100 ms before the direction changes.
    if (!m_pScanner->MT_Control_Eteint())
        return false;
    Sleep(100);
    // Back the other way: the play is what the motor turns before the film follows.
    consignes = gestion->Donne_ConsignesPV(MASQUE_HAUTE_SCAN, type);
    consignes.dwDirection = 1;
    // The play measure must be armed after the direction is set and before the motor starts, as
    // the play is crossed at the very beginning of the movement.
    if (!m_pScanner->GEN_Control_ResolutionScan(MASQUE_HAUTE_SCAN) ||
        !m_pScanner->MT_Control_ConsignesPV(&consignes) || !m_pScanner->MT_Calibration_Jeu() ||
        !m_pScanner->MT_Control_Allume(255, 0))
        return false;
    Sleep(1000);
    if (!m_pScanner->MT_Control_Eteint())
        return false;
    Sleep(100);
    std::int32_t lu = 0;
    if (!m_pScanner->MT_Status_Jeu(&lu))
        return false;
    // The sign only reflects the direction, and the callers keep the largest size.
    jeu = std::abs(lu);
    return true;
}

// Must pass before the current carrier is cast to CPasseVueDiapo, since the cast itself checks
// nothing. A missing carrier is refused like one of another type.
bool CCalibrationPage::VerifiePasseVueDiapo()
{
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    if (passeVue && passeVue->Donne_Type() == TYPE_DIAPO)
        return true;
    Message("Film Carrier type mismatch during the calibration", MB_OK | MB_ICONERROR);
    return false;
}

// Measures the film detection threshold, then the play, according to the carrier in place. Fields
// are filled as results come, so after a failure the question marks show what was not measured.
void CCalibrationPage::OnCalibrationStandard()
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "OnCalibrationStandard");
    EchangeDonnees(true);
    m_strSeuilLed = "???";
    m_strJeu = "???";
    EchangeDonnees(false);
    // The type is asked of the hardware rather than taken from the current carrier object, and -1
    // keeps it out of range until the scanner answers.
    std::int32_t type = -1;
    if (!m_pScanner || !m_pScanner->FC_Status_Type(&type))
    {
        Message("Error during gate type detection\nPlease verify if the gate is correctly inserted");
        return;
    }
    if (type < TYPE_135 || type > TYPE_DIAPO)
    {
        Message("Incorrect gate type\nCalibration failed");
        return;
    }
    Message("Please verify that no film is inserted in the gate");
    // The slide carrier skips the threshold and goes directly to the play.
    if (type != TYPE_DIAPO)
    {
        Affiche("Led threshold calibration in process");
        int seuil = 0;
        if (!m_pScanner->MesureSeuilDetectionFilm(type, &seuil))
        {
            Message("Calibration failed");
            return;
        }
        m_strSeuilLed = std::to_string(seuil);
        EchangeDonnees(false);
        Sleep(500);
        Affiche("Led threshold calibration finished");
    }
    Sleep(500);
    int mesures = NB_MESURES_JEU;
    if (type == TYPE_DIAPO)
    {
        if (!VerifiePasseVueDiapo())
            return;
        auto* diapo = static_cast<CPasseVueDiapo*>(m_pScanner->Donne_PasseVueCourante());
        // A play measured elsewhere than at the autofocus position would be stored as if it were.
        if (!diapo->PreciseMoveTo(diapo->Donne_PositionChariotAutofocus()))
        {
            Message("Calibration failed on USB/SCSI Error");
            return;
        }
        mesures = NB_MESURES_JEU_DIAPO;
    }
    if (type == TYPE_APS)
    {
        // The APS carrier has no transmission play.
        m_strJeu = "0";
        EchangeDonnees(false);
        return;
    }
    Affiche("Transmission play calibration in process");
    // The largest measure is kept, so that the stored play covers the worst case: 12, 15, 11 and
    // 14 store 15. Nothing is stored if one of them fails.
    int maximum = 0;
    for (int i = 0; i < mesures; ++i)
    {
        int jeu = 0;
        if (!MesureJeu(type, jeu))
        {
            Message("Calibration failed on USB/SCSI Error");
            return;
        }
        TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "Jeu[%d]=%d", i, jeu);
        maximum = std::max(maximum, jeu);
    }
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "MaxJeu=%d", maximum);
    m_pScanner->Donne_GestionDonnees()->Affecte_TransmissionPlay(type, maximum);
    m_strJeu = std::to_string(maximum);
    EchangeDonnees(false);
    // The carrier is checked again because the measures last several seconds, more than two each,
    // during which it may have been changed.
    if (type == TYPE_DIAPO)
    {
        if (!VerifiePasseVueDiapo())
            return;
        static_cast<CPasseVueDiapo*>(m_pScanner->Donne_PasseVueCourante())->RechercheZeros(true);
    }
    Affiche("Transmission play calibration finished");
}

void CCalibrationPage::RefuseSansPasseVue()
{
    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "LanceAcquisition : pas de passe vue");
    Message("Software error : no film carrier or film carrier mismatch");
}

// Sets up the scanner and starts a prescan or a scan according to the resolution code. Returns
// false without a carrier or when the scanner refuses. The work goes on after the return, and its
// end is announced through OnMessage.
bool CCalibrationPage::LanceAcquisition(int resolution)
{
    m_pScanner->Affecte_FenetreClient(m_hFenetre);
    if (!m_pScanner->Donne_PasseVueCourante())
    {
        RefuseSansPasseVue();
        return false;
    }
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "LanceAcquisition res=%d", resolution);
    // Taken again at each launch, since another client may have registered since the dialog
    // opened.
    m_pScanner->Affecte_ScannerInterface(this);
    m_pScanner->Affecte_Resolution(resolution);
    m_pScanner->Affecte_TailleDocument(2);
    // Codes 3 and 4 are prescans; any other value takes the scan branch below.
    const bool prescan = resolution == RESOLUTION_HAUTE_PRESCAN || resolution == RESOLUTION_MOYENNE_PRESCAN;
    if (prescan)
        m_pScanner->Affecte_Media(m_nMedia);
    m_pScanner->Affecte_UtiliseSpk(m_bAvecIR);
    m_pScanner->Affecte_ModeCalibration(m_nModeCalibration);
    // Bits added here stay for the acquisitions that follow, until a page sets another mask.
    CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    gestion->Affecte_ModeDebug(gestion->Donne_ModeDebug() | DEBUG_CALIBRATION);
    bool lance = true;
    if (prescan)
    {
        if (m_nModeCalibration == MODE_RGBIR)
            gestion->Affecte_ModeDebug(gestion->Donne_ModeDebug() | DEBUG_RGBIR);
        // Zeroed so that the prescan gets an empty interface when there is no analysis manager or
        // no context. The structure is local and passed by address.
        _GIAInterface analyse{};
        if (m_pAnalyse)
        {
            if (CAnalysisContext* contexte = m_pAnalyse->GetAnalysisContext())
                contexte->GetIAInterface(analyse);
            m_pAnalyse->RestartIfError();
        }
        lance = m_pScanner->Prescan(&analyse);
    }
    else if (m_nModeCalibration == MODE_CODEUR || m_nModeCalibration == MODE_RGBIR)
    {
        TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "Scan");
        lance = m_pScanner->Scan();
    }
    if (!lance)
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "LanceAcquisition res=%d refused", resolution);
    return lance;
}

// Starts the encoder chain: high-resolution prescan, scan of the first document, then the
// computation in FinScan. Nothing changes on the scanner if the operator cancels.
void CCalibrationPage::OnCalibrationCodeur()
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "OnCalibrationCodeur");
    EchangeDonnees(true);
    if (!m_pScanner || !Confirme("Insert calibration film LAST FRAME FIRST"))
        return;
    m_pScanner->Affecte_FormatNomImage(true,
                                       (std::filesystem::path(m_Dossier) / "scan%04d.jpg").string().c_str());
    EchangeDonnees(false);
    EchangeDonnees(true);
    // Set before the launch, because FinPrescan reads both to decide whether and how to scan.
    m_nModeCalibration = MODE_CODEUR;
    m_nResolutionScan = RESOLUTION_HAUTE_SCAN;
    LanceAcquisition(RESOLUTION_HAUTE_PRESCAN);
}

// If the folder's name is itself a link, only the link is removed and its target keeps its
// contents.
void CCalibrationPage::VideDossierCalibration()
{
    std::error_code erreur;
    const std::filesystem::path dossier = DossierCalibration();
    if (std::filesystem::is_symlink(dossier, erreur))
        std::filesystem::remove(dossier, erreur);
    else if (std::filesystem::exists(dossier, erreur))
        Efface(dossier);
}

bool CCalibrationPage::CreeDossierCalibration()
{
    const std::string dossier = DossierCalibration();
    for (int essai = 0; essai < ESSAIS_DOSSIER; ++essai)
    {
        // A folder that the clean-up left behind counts as a failed try, as a new one must be made.
        std::error_code erreur;
        // create_directory returns false without an error when the folder exists, which is why the
        // result is tested and not the error code.
        if (std::filesystem::create_directory(dossier, erreur))
            return true;
        TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__, "Essai de création du répertoire %s",
                     dossier.c_str());
        Sleep(200);
    }
    return false;
}

// Starts the infrared registration: empties the image folder, adapts the parameter set to the
// calibration film, then launches a prescan whose end starts the scan. The changes to the
// parameter set are not undone here.
void CCalibrationPage::OnRGBIROffsets()
{
    if (!m_pScanner || !Confirme("Insert calibration film"))
        return;
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "OnRGBIROffsets");
    EchangeDonnees(true);
    // The run prepares the parameter set, which a scanner that never opened does not have: it stops
    // where its launch would, saying so, and the last run's images stay.
    if (!m_pScanner->Donne_GestionDonnees())
    {
        RefuseSansPasseVue();
        return;
    }
    // FinScan finds the pictures by name, so images left from an earlier run would be measured as
    // if they were new.
    VideDossierCalibration();
    if (!CreeDossierCalibration())
    {
        Message("Cannot create the 'Calibration' directory", MB_OK | MB_ICONERROR);
        return;
    }
    m_pScanner->Affecte_FormatNomImage(
        true, (std::filesystem::path(DossierCalibration()) / "scan%04d.jpg").string().c_str());
    EchangeDonnees(false);
    EchangeDonnees(true);

    m_nModeCalibration = MODE_RGBIR;
    m_pScanner->Affecte_bForceAPSEnBande(true);
    const int type = m_pScanner->Donne_TypePasseVue();
    m_nMedia = MEDIA_NOIR_BLANC;
    CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    gestion->Affecte_DetectionCodeBarrePrescan(false);
    m_nResolutionScan = RESOLUTION_MOYENNE_SCAN;
    // Without a carrier nothing of another carrier's settings is touched: the launch refuses the run.
    if (type >= TYPE_135 && type <= TYPE_DIAPO)
    {
        // The measure is later added to the stored offset, so it has to start from 0 here. The
        // fast offset is cleared only for the 135 carrier, the one type for which
        // LanceCalibrationRGBIR writes it again.
        gestion->Affecte_SlowScanOffset(type, 0);
        if (type == TYPE_135)
            gestion->Affecte_FastScanOffset(0);
    }
    switch (type)
    {
    case TYPE_135:
        gestion->Affecte_NbLignes(MASQUE_MOYEN_PRESCAN, TYPE_135, 16000);
        break;
    case TYPE_APS:
    {
        gestion->Affecte_NbLignes(MASQUE_MOYEN_PRESCAN, TYPE_APS, 12000);
        // The set is copied, changed and given back whole, so that only the two torque values
        // differ.
        ParamAcqIntensite intensite = gestion->Donne_ParamAcqIntensite(TYPE_APS);
        intensite.OVER_TORQUE_FORWARD = 200;
        intensite.OVER_TORQUE_REWIND = 200;
        gestion->Affecte_ParamAcqIntensite(TYPE_APS, intensite);
        // The APS carrier takes the cutting of the 135 one for this prescan, its own being
        // overwritten in the parameter set.
        gestion->Affecte_Decoupage(MASQUE_MOYEN_PRESCAN, TYPE_APS,
                                   gestion->Donne_Decoupage(MASQUE_MOYEN_PRESCAN, TYPE_135));
        break;
    }
    case TYPE_120:
        gestion->Affecte_NbLignes(MASQUE_MOYEN_PRESCAN, TYPE_120, 16000);
        break;
    default:
        break;
    }
    LanceAcquisition(RESOLUTION_MOYENNE_PRESCAN);
}

// The scanner has no filter detection of its own: the 120 filter is the one reported.
void CCalibrationPage::OnIdentificationFiltre()
{
    const CAttenteCommande attente(m_Attente);
    Affiche("Filter Detection Running");
    Affiche("120 Filter Detected.");
}

void CCalibrationPage::OnCancel()
{
    if (m_pScanner)
        m_pScanner->AbortAndEject();
}

// Second link of the chain, called at the end of the prescan. It selects what to scan and launches
// at m_nResolutionScan. Outside the two calibration modes it does nothing, so an ordinary prescan
// starts no scan.
void CCalibrationPage::FinPrescan()
{
    if (m_nModeCalibration == MODE_CODEUR)
    {
        m_pScanner->Affecte_EtatSelection(0, true);
        LanceAcquisition(m_nResolutionScan);
        return;
    }
    if (m_nModeCalibration != MODE_RGBIR)
        return;
    // The last document with a prescan image is the one scanned.
    for (int document : {1, 0})
    {
        HGLOBAL image = m_pScanner->Donne_DibPrescanDocument(document, true);
        if (!image)
            continue;
        // The image was asked for only to know that it exists. The handle is ours to free, or its
        // memory would be lost at each run.
        GlobalFree(image);
        m_pScanner->Affecte_EtatSelection(document, true);
        break;
    }
    LanceAcquisition(m_nResolutionScan);
}

// Last link of the chain: turns the scanned images into calibration values and reports them. The
// encoder result is shown as the text of its code, whether it succeeded or not.
void CCalibrationPage::FinScan()
{
    if (m_nModeCalibration == MODE_CODEUR)
    {
        const int code = CDonneesPhotoScanCodeur::CalibreCodeur(*m_pScanner);
        Affiche("Encoder Calibration Finished");
        Message(CCalCodeurE3::Donne_TexteErreur(code));
        return;
    }
    if (m_nModeCalibration != MODE_RGBIR)
        return;
    const std::filesystem::path dossier = DossierCalibration();
    // Only numbers 0 and 1 are looked for, matching the two documents tried in FinPrescan. A
    // missing colour picture is skipped silently, while a missing infrared one is reported by the
    // calibration.
    for (int i = 0; i < 2; ++i)
    {
        const std::filesystem::path rgb = dossier / Formate("scan%04d.jpg", i);
        if (!FichierExiste(rgb))
            continue;
        const auto resultat = LanceCalibrationRGBIR(m_pScanner, m_FichierIni, rgb.string(),
                                                    (dossier / Formate("DibIR_%04d.bmp", i)).string());
        // Offsets past their limits count as a success here, so their warning text is not shown.
        Message(resultat->bSucces ? "RGB/IR Calibration Succeeded."
                                  : Donne_MessageCalibrationRGBIR(resultat->nStatus));
    }
    Affiche("RGB/IR Offsets Finished");
}

// Receives the scanner's messages and returns true for those it handles, even when nothing is done
// with them. The scanner must exist, since the end and error messages use it without a test.
bool CCalibrationPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case MSG_DEBUT_PRESCAN:
        Affiche("Prescan Begins");
        return true;
    case MSG_FIN_PRESCAN:
        // The status is shown before the next step starts, because FinPrescan launches a scan and
        // FinScan opens message boxes.
        Affiche("Prescan Ends");
        FinPrescan();
        return true;
    case MSG_DEBUT_SCAN:
        Affiche("Scan Begins");
        return true;
    case MSG_FIN_SCAN:
        Affiche("Scan Ends");
        FinScan();
        return true;
    case MSG_ABANDON:
        Affiche("Scan Aborted");
        return true;
    case MSG_ERREUR:
    {
        std::string texte;
        // wParam and lParam carry the error's details, and the text built from them becomes the
        // page's status. The chain stops here, as no further acquisition is launched.
        AfficheErreurScanner(*m_pScanner, texte, static_cast<int>(wParam), static_cast<int>(lParam));
        m_strStatus = texte;
        EchangeDonnees(false);
        return true;
    }
    case MSG_CADRAGE:
        return true;
    default:
        return false;
    }
}

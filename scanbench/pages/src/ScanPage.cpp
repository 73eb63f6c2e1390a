/*
 * Runs scans and prescans from a dialog page. The page holds a configuration and a film type,
 * keeps eight settings panels on that same choice, saves them to the INI file and copies the
 * selected records into the scanner's parameter set. Handlers that change the choice save and send
 * the old one before switching. OnLancement starts the acquisition; progress then comes back
 * through OnMessage, which fills the log and, at the end of a prescan, the image list. That list
 * serves the viewer and tells the next scan which photos to take.
 */
#include "pages/ScanPage.h"

#include "pages/ErreurScanner.h"

#include "acquisition/DonneesPhotoScanCodeur.h"
#include "autobalance/AnalysisManager.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/Ini.h"

#include "giainterface/GIAInterface.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "toolbase/FonctionsChaines.h"

#include <cstdarg>
#include <cstdio>

namespace
{

constexpr const char* ORIGINE = "ScanPage";
constexpr const char* SECTION = "SCAN";

// The position of a row is the slot number, and its mask is 1 shifted by that position: row 2 has
// mask 4. Keep the order, since other methods compute the mask from the slot instead of looking it
// up.
const SConfigurationScan CONFIGURATIONS[NB_CONFIGURATIONS_SCAN] = {
    {1014, "Scan HR", 1, 1},   {1015, "Scan MR", 2, 2}, {1016, "Prescan HR", 4, 3},
    {1017, "PrescanMR", 8, 4}, {1018, "Tests", 16, 1},
};

const SCaseDebug CASES[] = {
    {1364, "Buffer Complet", 0x1},       {1365, "Prescan LOG", 0x2},       {1366, "Prescan bascule", 0x4},
    {1367, "Log lut AE", 0x8},           {1369, "Scan Lut Log", 0x20},     {1370, "Infos IR", 0x40},
    {1371, "Application AE", 0x80},      {1372, "Infos PRNU", 0x100},      {1373, "Infos LOG/LIN", 0x200},
    {1374, "Mesure Noir", 0x400},        {1375, "Tmp Integration", 0x800}, {1378, "Planar 16 bits", 0x1000},
    {1379, "Raw 10:10:10 bits", 0x2000}, {1380, "Infos Codeur", 0x4000},   {1381, "Pas de PRNU", 0x8000},
    {1368, "Images Completes", 0x10000}, {1376, "PRNU log", 0x8000000},    {1377, "PRNU lin", 0x10000000},
};

// The internal resolution of an acquisition mask: 1 -> 1, 2 -> 2, 4 -> 3, 8 -> 4.
int ResolutionInterne(int masque)
{
    for (const SConfigurationScan& c : CONFIGURATIONS)
        if (c.masque == masque)
            return c.resolution;
    // Reached only for a mask with no row. Mask 16 finds the tests row, which also gives 1.
    return 1;
}

} // namespace

std::span<const SConfigurationScan> CScanPage::Configurations()
{
    return CONFIGURATIONS;
}

std::span<const SCaseDebug> CScanPage::CasesDebug()
{
    return CASES;
}

// The union of the bits that have a check box, 0x1801FFEF with the present table. Bit 0x10 has no
// box and is therefore not part of it.
std::uint32_t CScanPage::MasqueCases()
{
    std::uint32_t masque = 0;
    for (const SCaseDebug& c : CASES)
        masque |= c.masque;
    return masque;
}

// Each panel copies the file name and the last member takes it over. Members are initialised in
// declaration order, so m_FichierIni must stay declared after the panels, or they could receive an
// emptied string.
CScanPage::CScanPage(CScannerTq4400* scanner, CAnalysisManager* analyse, std::string fichierIni)
    : m_RupAdc(fichierIni), m_RupDma(fichierIni), m_RupTimings(fichierIni), m_RupTaille(fichierIni),
      m_RupDecoupage(fichierIni), m_RupMoteur(fichierIni), m_RupIntMax(fichierIni), m_RupCcdIr(fichierIni),
      m_pScanner(scanner), m_pAnalyse(analyse), m_FichierIni(std::move(fichierIni))
{
}

CScanPage::~CScanPage() = default;

// The panels have different types, so the callable must be generic. It sees each panel under its
// own class, which is how the motor and CCD IR panels get their own load and save methods called.
template <class F> void CScanPage::PourChaquePanneau(F&& f)
{
    f(m_RupDma);
    f(m_RupTimings);
    f(m_RupTaille);
    f(m_RupDecoupage);
    f(m_RupMoteur);
    f(m_RupAdc);
    f(m_RupIntMax);
    f(m_RupCcdIr);
}

// The debug word is masked before the exchange, so the dialog sees only bits that have a box, and
// again after it, because the exchange may have changed the word. For example 0x11 becomes 0x1.
void CScanPage::EchangeDonnees(bool sauve)
{
    m_dwModeDebug &= MasqueCases();
    if (m_Echange)
        m_Echange(sauve);
    m_dwModeDebug &= MasqueCases();
}

// Each panel holds its own copy of the selection. Call this after changing either number, or the
// panels go on working with the former record.
void CScanPage::Affecte_ConfigurationPanneaux()
{
    PourChaquePanneau(
        [this](auto& panneau)
        {
            panneau.m_nConfiguration = m_nConfiguration;
            panneau.m_nTypeFilm = m_nTypeFilm;
        });
}

void CScanPage::Lecture_INI()
{
    if (!m_FichierIni.empty())
    {
        CIni ini(m_FichierIni.c_str(), SECTION);
        // The flag is stored as 0 or 1, so it is read into an int; anything other than 0 counts as
        // true.
        int infraRouge = 0;
        ini.Donne(&m_nConfiguration, "CONFIGURATION", 0);
        ini.Donne(&m_nTypeFilm, "TYPE_FILM", 0);
        ini.Donne(&infraRouge, "SCAN_IR", 0);
        m_bScanInfraRouge = infraRouge != 0;
    }
    PourChaquePanneau([](auto& panneau) { panneau.Lecture_INI(); });
}

// The records of one slot and film type into the parameter set; the timing
// word the panel does not hold keeps the parameter set's value.
void CScanPage::EnvoiEnregistrements(int configuration, int typeFilm, bool avecModeDebug)
{
    CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr;
    if (!donnees)
        return;
    // The parameter set addresses configurations by bit: slot 2 becomes mask 4.
    const int masque = 1 << configuration;
    // The bulk send at start-up passes false, because OnInitDialog reads the debug word back from
    // the parameter set afterwards and must not overwrite it first.
    if (avecModeDebug)
        donnees->Affecte_ModeDebug(m_dwModeDebug);
    donnees->Affecte_CalculPrnu(true);
    donnees->Affecte_GainsADC(masque, typeFilm, m_RupAdc.Donne_Enregistrement(configuration, typeFilm));
    donnees->Affecte_ParamDMA(masque, typeFilm, m_RupDma.Donne_Enregistrement(configuration, typeFilm));
    donnees->Affecte_Decoupage(masque, typeFilm,
                               m_RupDecoupage.Donne_Enregistrement(configuration, typeFilm));
    // A copy, so that completing it for the parameter set does not alter the panel's own record.
    TimingsCCD timings = m_RupTimings.Donne_Enregistrement(configuration, typeFilm);
    timings.dwLogIR = donnees->Donne_TimingsCCD(masque, typeFilm).dwLogIR;
    donnees->Affecte_TimingsCCD(masque, typeFilm, timings);
    donnees->Affecte_ConsignesPV(masque, typeFilm, m_RupMoteur.Donne_Enregistrement(configuration, typeFilm));
    const STaillePrescan& taille = m_RupTaille.Donne_Enregistrement(configuration, typeFilm);
    donnees->Affecte_Granularite(masque, typeFilm, static_cast<int>(taille.dwDeclenchement));
    donnees->Affecte_NbLignes(masque, typeFilm, static_cast<int>(taille.dwLigneFinale));
    if (avecModeDebug)
        donnees->Affecte_DistanceCcdIR(m_RupCcdIr.m_nDistanceCcdIR);
    donnees->Affecte_DeltaMoteur(masque, m_RupMoteur.DeltaMoteur(configuration));
}

// The file receives the records of all slots, but only the selected slot and film type go to the
// scanner. Without a file name the send still takes place.
void CScanPage::SauvegardeEtEnvoi()
{
    if (!m_FichierIni.empty())
    {
        CIni ini(m_FichierIni.c_str(), SECTION);
        ini.Affecte(m_nConfiguration, "CONFIGURATION");
        ini.Affecte(m_nTypeFilm, "TYPE_FILM");
        ini.Affecte(m_bScanInfraRouge ? 1 : 0, "SCAN_IR");
    }
    PourChaquePanneau([](auto& panneau) { panneau.Sauvegarde_INI(); });
    EnvoiEnregistrements(m_nConfiguration, m_nTypeFilm, true);
}

void CScanPage::OnInitDialog()
{
    // The panels must be loaded before the loops below, which copy their records into the
    // parameter set.
    PourChaquePanneau([](auto& panneau) { panneau.Lecture_INI(); });
    CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr;
    if (donnees)
    {
        for (int t = 0; t < NB_TYPES_FILM; ++t)
            for (int s = 0; s < CONFIGURATION_TESTS; ++s)
                EnvoiEnregistrements(s, t, false);
        // This distance does not depend on slot or film type, so it is sent once here instead of
        // at each turn of the loops.
        donnees->Affecte_DistanceCcdIR(m_RupCcdIr.m_nDistanceCcdIR);
    }
    m_dwTickDebut = 0;
    m_nConfiguration = 0;
    m_nTypeFilm = 0;
    m_bScanInfraRouge = false;
    Affecte_ConfigurationPanneaux();
    if (donnees)
        m_dwModeDebug = donnees->Donne_ModeDebug();
    // The panels keep the slot of the last radio handler, not the one just loaded.
    Lecture_INI();
    // Shows the loaded values first. The two handlers below begin by reading the dialog back, and
    // would otherwise pick up whatever it held before.
    EchangeDonnees(false);
    OnConfiguration(m_nConfiguration);
    OnTypeFilm(m_nTypeFilm);
}

void CScanPage::OnSetActive()
{
    if (m_pScanner)
        m_pScanner->Affecte_FenetreClient(m_hFenetre);
    // The file is read again at each activation, so settings survive a change of page only because
    // OnKillActive saves them.
    Lecture_INI();
    EchangeDonnees(false);
}

void CScanPage::OnKillActive()
{
    EchangeDonnees(true);
    SauvegardeEtEnvoi();
}

void CScanPage::OnDestroy()
{
    OnKillActive();
}

// The old slot must still be selected during the exchange, save and send, so that what was on
// screen is stored with its own record. Only then do the page and the panels move. A number out of
// range changes nothing.
void CScanPage::OnConfiguration(int configuration)
{
    if (configuration < 0 || configuration >= NB_CONFIGURATIONS_SCAN)
        return;
    EchangeDonnees(true);
    SauvegardeEtEnvoi();
    m_nConfiguration = configuration;
    Affecte_ConfigurationPanneaux();
    EchangeDonnees(false);
}

// Same order as OnConfiguration: the old film type is saved and sent before the new one is set.
void CScanPage::OnTypeFilm(int typeFilm)
{
    if (typeFilm < 0 || typeFilm >= NB_TYPES_FILM)
        return;
    EchangeDonnees(true);
    SauvegardeEtEnvoi();
    m_nTypeFilm = typeFilm;
    Affecte_ConfigurationPanneaux();
    EchangeDonnees(false);
}

// The media is neither stored in the INI file nor sent with the records; it reaches the scanner
// when a prescan starts.
void CScanPage::OnMedia(int media)
{
    EchangeDonnees(true);
    SauvegardeEtEnvoi();
    m_nMedia = media;
    EchangeDonnees(false);
}

void CScanPage::Ajoute(const std::string& ligne, bool selectionne)
{
    m_Log.push_back(ligne);
    if (selectionne)
        m_nSelectionLog = static_cast<int>(m_Log.size()) - 1;
}

// Checks the request, copies the photo selection, saves and sends the settings, then starts the
// scanner. The refusals come first, so a launch that is turned down leaves the log as it was.
void CScanPage::OnLancement()
{
    EchangeDonnees(true);
    // Calibration is accepted only for the two HR slots, 0 and 2. The box merely informs, and the
    // launch ends whichever button closes it.
    if (m_bCalibrationCodeur && m_nConfiguration != 0 && m_nConfiguration != 2)
    {
        platform::message_box("ATTENTION : le mode calibration codeur implique une résolution HR", "",
                              MB_ICONERROR | MB_OKCANCEL);
        return;
    }
    if (m_pScanner && (m_nConfiguration == 0 || m_nConfiguration == 1))
        for (int i = 0; i < m_pScanner->Donne_NbPhotosPrescan(); ++i)
        {
            const std::size_t ligne = static_cast<std::size_t>(i) + 1;
            const bool selectionnee = ligne < m_Images.size() && m_Images[ligne].selectionnee;
            if (CPhotoPrescan* photo = m_pScanner->Donne_PhotoPrescan(i))
                photo->bSelectionne = selectionnee;
        }
    int masque = 1 << m_nConfiguration;
    if (m_nConfiguration == CONFIGURATION_TESTS)
    {
        if (platform::message_box("ATTENTION : le mode test implique une résolution HR", "",
                                  MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
            return;
        // The tests slot would give mask 16; once confirmed, it runs with the mask of slot 0
        // instead.
        masque = 1;
    }
    m_Log.clear();
    m_nSelectionLog = -1;
    // Zero point for the elapsed times that OnMessage writes to the log.
    m_dwTickDebut = GetTickCount();
    SauvegardeEtEnvoi();
    if (!m_pScanner)
        return;
    m_pScanner->Affecte_UtiliseSpk(m_bScanInfraRouge);
    m_pScanner->Affecte_ModeCalibration(m_bCalibrationCodeur ? 1 : 0);
    // The mask goes through 1, 2, 4, 8 while the slot goes through 0 to 3, so each mask gets the
    // record of its own slot. These maxima are sent only here, as EnvoiEnregistrements does not
    // carry them.
    if (CGestionDonnees* donnees = m_pScanner->Donne_GestionDonnees())
        for (int m = 1, s = 0; m <= 8; m <<= 1, ++s)
            donnees->Affecte_IntMaxPrnu(m, m_nTypeFilm, m_RupIntMax.Donne_Enregistrement(s, m_nTypeFilm));
    const int resolution = ResolutionInterne(masque);
    m_pScanner->Affecte_Resolution(resolution);
    if (!Demarre(resolution))
        EcritErreurScanner();
}

// Resolutions 1 and 2 start a scan, the others a prescan: mask 4 gives resolution 3 and so a
// prescan. The scanner must not be null. On failure a line is logged and false returned, and the
// caller then adds the scanner's error code.
bool CScanPage::Demarre(int resolution)
{
    if (resolution == 1 || resolution == 2)
    {
        if (m_pScanner->Scan())
            return true;
        Ajoute("Erreur lors de l'initialisation du SCAN");
        return false;
    }
    // Film types count from 0 on this page, and the scanner is given that number plus one.
    m_pScanner->ForceTypeDocument(true, m_nTypeFilm + 1);
    m_pScanner->Affecte_Media(m_nMedia);
    // The lines describe the previous prescan; AjouteLigneImages builds new ones when the end
    // message arrives.
    m_Images.clear();
    // Zeroed so that Prescan receives a defined structure even when there is no analysis manager
    // to fill it.
    _GIAInterface analyse{};
    if (m_pAnalyse)
    {
        m_pAnalyse->GetAnalysisContext()->GetIAInterface(analyse);
        m_pAnalyse->RestartIfError();
    }
    if (m_pScanner->Prescan(&analyse))
        return true;
    Ajoute("Erreur lors de l'initialisation du PRESCAN");
    return false;
}

void CScanPage::EcritErreurScanner()
{
    int erreur = 0;
    int second = 0;
    m_pScanner->GetScannerError(&erreur, &second);
    // The second code is printed before the first, both in hexadecimal: error 0x12 with second
    // code 0x3 gives "0003.0012".
    Ajoute(FormateTexte("L'erreur suivante a été remontée : %04x.%04x", second, erreur));
}

void CScanPage::OnArret()
{
    // The list and log are emptied before the abort, so any line left afterwards is about the
    // abort itself.
    m_Images.clear();
    m_Log.clear();
    m_nSelectionLog = -1;
    if (!m_pScanner || m_pScanner->AbortAndEject())
        return;
    Ajoute("Erreur lors de l'Execution de AbortAndEject()");
    Ajoute("Erreur : " + m_pScanner->GetGS_ErrorText(0xFFFF) + " " + m_pScanner->GetGS_ActionText(0xFFFF));
}

// Only the first selected line is shown, even if several are selected.
void CScanPage::OnVoirImage()
{
    const SLigneImage* choisie = nullptr;
    for (const SLigneImage& ligne : m_Images)
        if (ligne.selectionnee)
        {
            choisie = &ligne;
            break;
        }
    if (!choisie)
        return;
    if (choisie->donnee == DONNEE_BUFFER)
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "data == (DWORD)-1");
        const SDescripteurImage* buffer = m_pScanner ? m_pScanner->Donne_BufferPrescan() : nullptr;
        // Mirrors OnLancement: a prescan buffer seen from the tests slot is handed over with mask
        // 1.
        const int masque = m_nConfiguration == CONFIGURATION_TESTS ? 1 : 1 << m_nConfiguration;
        if (buffer && m_Visionneuse.buffer)
            m_Visionneuse.buffer(*buffer, masque);
        return;
    }
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "data != (DWORD)-1");
    CPhotoPrescan* photo = m_pScanner ? m_pScanner->Donne_PhotoPrescan(choisie->donnee) : nullptr;
    // The driver renders a photo's bitmap on its first request.
    if (photo && !photo->pDib)
        m_pScanner->RenduPrescan(choisie->donnee);
    // The bitmap is tested again because the rendering request may not have produced one.
    if (photo && photo->pDib && m_Visionneuse.photo)
        m_Visionneuse.photo(*photo->pDib);
}

void CScanPage::OnAll()
{
    for (std::size_t i = 0; i < m_Images.size(); ++i)
        m_Images[i].selectionnee = i != 0;
}

void CScanPage::OnRetourZero()
{
    if (!m_pScanner || !m_pScanner->MT_Control_Position(0))
        platform::message_box("Erreur lors de l'Execution de MT_Control_Position()", "", MB_OK);
}

void CScanPage::OnCalCod()
{
    if (m_pScanner)
        CDonneesPhotoScanCodeur::CalibreCodeur(*m_pScanner);
}

// Rebuilds the list from the photos the scanner now holds. Each line stores the scanner's own
// photo index, which OnVoirImage passes back, so a skipped photo does not shift the later lookups.
void CScanPage::AjouteLigneImages()
{
    m_Images.clear();
    m_Images.push_back({"Buffer prescan complet", DONNEE_BUFFER});
    if (!m_pScanner)
        return;
    for (int i = 0; i < m_pScanner->Donne_NbPhotosPrescan(); ++i)
    {
        const CPhotoPrescan* photo = m_pScanner->Donne_PhotoPrescan(i);
        if (!photo)
            continue;
        const SDescripteurImage& c = photo->Cadre;
        m_Images.push_back({FormateTexte("image %d = W=%d H=%d, FDebut=%d, FFin=%d, Note=%.4f", i, c.nLargeur,
                                         c.dwHauteur, c.nDebut, c.nFin, c.dQualite),
                            i});
    }
}

void CScanPage::OnMessage(UINT message, WPARAM w, LPARAM l)
{
    // Milliseconds since the last launch. Before any launch the base is the 0 set in OnInitDialog,
    // so the raw tick count appears.
    const auto depuisDebut = static_cast<int>(GetTickCount() - m_dwTickDebut);
    switch (message)
    {
    case 0x8001:
        Ajoute("DEBUT PRESCAN");
        break;
    case 0x8003:
        Ajoute("FIN PRESCAN");
        // The photos are listed only now that the prescan is over, which also discards any earlier
        // selection.
        AjouteLigneImages();
        break;
    case 0x8004:
        Ajoute("DEBUT SCAN");
        break;
    case 0x8005:
        Ajoute("FIN SCAN");
        break;
    case 0x8006:
    {
        std::string texte;
        if (m_pScanner)
            AfficheErreurScanner(*m_pScanner, texte, static_cast<int>(w), static_cast<int>(l));
        Ajoute(texte);
        break;
    }
    case 0x8007:
        // Here w is a size and l a duration: 1500 ms after launch, w = 512 and l = 40 give "1500 :
        // Block de 512 Ko transféré en 40 ms". Selecting the line keeps the log on the latest
        // transfer.
        Ajoute(FormateTexte("%d : Block de %d Ko transféré en %d ms", depuisDebut, static_cast<int>(w),
                            static_cast<int>(l)),
               true);
        break;
    case 0x8008:
        // Unlike the previous message, the size comes in l, and w is not used.
        Ajoute(FormateTexte("%d : Taille a transferer = %d Ko", depuisDebut, static_cast<int>(l)), true);
        break;
    case 0x8009:
        Ajoute("SCAN ABORTED");
        break;
    case 0x800A:
        // Values of w other than 0 and 1 are still logged, with question marks.
        Ajoute(w == 0   ? "Frame Finder: Analysis "
               : w == 1 ? "Frame Finder: APS perfo"
                        : "Frame Finder: ???      ");
        break;
    default:
        break;
    }
}

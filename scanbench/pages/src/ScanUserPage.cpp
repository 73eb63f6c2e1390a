/*
 * Drives the page's acquisitions through the ZSCAN calls: a prescan fills a strip of thumbnails,
 * the marked ones are scanned, and in continuous mode a timer starts the next prescan. Commands go
 * out through m_Handle, and the progress comes back as window messages to OnMessage, which updates
 * the status and calls the end-of-phase handlers. Settings travel between the members, the shared
 * corrections object and the INI file, while Echange passes values to and from the fields. The
 * corrections are copied under a lock when an acquisition starts, and CatchAfterAE applies that
 * copy.
 */
#include "pages/ScanUserPage.h"

#include "pages/EditCorrectCoulAndSharp.h"
#include "pages/ErreurScanner.h"
#include "pages/MissframingDial.h"

#include "graph/StaticImageListModel.h"
#include "shell/LoginManager.h"

#include "autobalance/AnalysisManager.h"
#include "giainterface/GIAInterface.h"
#include "interface/RegistreScanners.h"
#include "magtrack/MTR_ProcessedFrame.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/Lamp.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/Ini.h"

#include "platform/clock.h"
#include "platform/global_memory.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/timer.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{

constexpr const char* ORIGINE = "ScanUser";
constexpr const char* SECTION_USER = "SCAN_USER";
constexpr const char* SECTION_CYCLE = "SCAN_CYCLE";
constexpr const char* SECTION_NETTETE = "CORRECT_SHARP_DIB_AFTER_AE";
constexpr const char* SECTION_COULEUR = "CORRECT_COLOR_DIB_AFTER_AE";
constexpr const char* SECTION_DOSSIER = "FolderBuilder";
constexpr int FORCE_NETTETE = 80;
constexpr std::uint32_t PERIODE_PASSE_VUE_MS = 1000;

constexpr std::uint32_t MODE_DEBUG_BUFFER_COMPLET = 0x1;
constexpr std::uint32_t MODE_DEBUG_INFORMATIONS_IR = 0x40;
constexpr std::uint32_t MODE_DEBUG_SAUVE_PLANAR = 0x1000;
constexpr std::uint32_t MODE_DEBUG_SAUVE_SCAN_BRUT = 0x2000;
constexpr std::uint32_t MODE_DEBUG_SAUVE_PRESCAN_BRUT = 0x20000;
constexpr std::uint32_t MODE_DEBUG_CODE_BARRE = 0x40000;
constexpr std::uint32_t MODE_DEBUG_CYCLE_PRESCAN_SCAN = 0x80000;

// Sets or clears the given bits together and leaves the rest of the mask alone, so one option can
// drive several debug modes.
std::uint32_t Bit(std::uint32_t masque, std::uint32_t bits, bool mis)
{
    return mis ? masque | bits : masque & ~bits;
}

// Names start at 2 because 0 and 1 are the Auto and Custom entries of the size list: 2 gives
// "4.5x6", 8 gives "17x6", and a value outside 2 to 8 gives "---".
const char* NomTaille120(int taille)
{
    static const char* const NOMS[] = {"4.5x6", "6x6", "7x6", "8x6", "9x6", "11x6", "17x6"};
    return taille >= 2 && taille <= 8 ? NOMS[taille - 2] : "---";
}

} // namespace

// The image changes owner here, so a caller must take what it needs from the pointer beforehand.
void CBandeModele::AddImage(std::unique_ptr<CDib> image)
{
    m_Modele.AddImage(std::move(image));
}

void CBandeModele::SetImageNumbers(int i, int premier, bool demi, int second, int premierIndex,
                                   int secondIndex)
{
    m_Modele.SetImageNumbers(i, premier, demi, second, premierIndex, secondIndex);
}

void CBandeModele::SetImageFormat(int i, int a, int b)
{
    m_Modele.SetImageFormat(i, a, b);
}

void CBandeModele::SetImageMark(int i, bool marque)
{
    m_Modele.SetImageMark(i, marque);
}

void CBandeModele::RemoveAllImages()
{
    m_Modele.RemoveAllImages();
}

int CBandeModele::GetCount() const
{
    return m_Modele.GetCount();
}

// The index is passed on as it is; the loops of the page keep it below GetCount().
bool CBandeModele::EstMarquee(int i) const
{
    return m_Modele.Item(i).marque;
}

// The scanner's address, cast to a handle, serves both for the ZSCAN calls and as the key by which
// Scanner() finds the object again.
CScanUserPage::CScanUserPage(CScannerTq4400* scanner, CAnalysisManager* analyse, std::string fichierIni,
                             IBandeImages& bande, const std::string& dossier)
    : m_pScanner(scanner), m_Handle(reinterpret_cast<ZSCAN_HANDLE>(scanner)), m_pAnalyse(analyse),
      m_FichierIni(std::move(fichierIni)), m_Bande(bande),
      m_Dossier(CFolderNameBuilder::SuffixeGarbage, CFolderNameBuilder::PREFIXE_DEFAUT)
{
    m_Dossier.Affecte_DossierParent(dossier);
    EchangeReglages(false);
    // Without an INI file name the three cycle delays are left untouched.
    if (!m_FichierIni.empty())
    {
        CIni ini(m_FichierIni.c_str(), SECTION_CYCLE);
        int pause = 4;
        int refroidissement = 1;
        int lampe = 2;
        ini.Donne(&pause, "INTER_CYCLE_TIME", 4);
        ini.Donne(&refroidissement, "COOLING_TIME", 1);
        ini.Donne(&lampe, "CYCLE_TIME_BEFORE_STOP_LAMP", 2);
        // The pause is given in seconds, the two others in minutes: the defaults 4, 1 and 2 become
        // 4000, 60000 and 120000 ms.
        m_nPauseMs = static_cast<std::uint32_t>(pause) * 1000;
        m_nRefroidissementMs = static_cast<std::uint32_t>(refroidissement) * 60000;
        m_nLampeMaxMs = static_cast<std::uint32_t>(lampe) * 60000;
    }
    // FinScan measures the lamp time from this tick.
    m_dwTickLampe = GetTickCount();
}

// Stops the timers first, so that no tick is requested for a page that is going away, then
// detaches from the scanner and saves the settings.
CScanUserPage::~CScanUserPage()
{
    for (std::uintptr_t timer : {TIMER_PASSE_VUE, TIMER_CYCLE})
        KillTimer(m_hFenetre, timer);
    if (const auto scanner = Scanner())
    {
        scanner->Affecte_FormatNomImage(true, "scan%04d.jpg");
        // Detaches only while the scanner still points to this page; an interface registered by
        // someone else in the meantime must stay in place.
        if (scanner->Donne_ScannerInterface() == this)
            scanner->Affecte_ScannerInterface(nullptr);
    }
    // The order matters: the field values have to reach the members before EchangeReglages writes
    // the members to the file.
    Echange(true);
    EchangeReglages(true);
    m_Bande.RemoveAllImages();
}

// The scanner while the application holds it: null once it was withdrawn from the interface.
std::shared_ptr<CScannerTq4400> CScanUserPage::Scanner() const
{
    // The lookup is repeated on each call instead of trusting m_pScanner, and the returned shared
    // pointer keeps the scanner alive while the caller uses it.
    return CRegistreScanners::Instance().Trouve(m_Handle);
}

// Without a login manager the user counts as not advanced.
bool CScanUserPage::EstAvance() const
{
    const CLoginManager* login = CLoginManager::Donne_Instance();
    return login && login->EstAdvanceScanUser();
}

// Saves the settings when sauve is true and reads them otherwise. The resolution and the 120 size
// are exchanged for every user, the other options only for an advanced one. Without a file name it
// returns at once, so even the reset for ordinary users is skipped.
void CScanUserPage::EchangeReglages(bool sauve)
{
    if (m_FichierIni.empty())
        return;
    const char* fichier = m_FichierIni.c_str();
    CIni ini(fichier, SECTION_USER);
    CCorrectionsImage& corrections = CObjetsGlobaux::Instance().Corrections();
    if (EstAvance())
    {
        if (sauve)
        {
            ini.Affecte(m_bSauve16, "SAUVE16", SECTION_USER);
            ini.Affecte(m_bInfraRouge, "AVEC_IR", SECTION_USER);
            ini.Affecte(m_bSauve10, "SAUVE10", SECTION_USER);
            ini.Affecte(m_bSansArret, "CYCLE_SCAN", SECTION_USER);
            CCorrectionsImage::SCopie copie = corrections.Donne();
            ini.Affecte(copie.bNetteteApresAE, "enable_correct_sharp_dib_after_AE", SECTION_NETTETE);
            ini.Affecte(copie.bCouleurApresAE, "enable_correct_color_dib_after_AE", SECTION_COULEUR);
            copie.nettete.Sauvegarde_INI(fichier, SECTION_NETTETE);
            copie.correction.Sauvegarde_INI(fichier, SECTION_COULEUR);
            m_Dossier.Sauvegarde_INI(fichier, SECTION_DOSSIER);
        }
        else
        {
            ini.Donne(&m_bSauve16, "SAUVE16", false, SECTION_USER);
            ini.Donne(&m_bInfraRouge, "AVEC_IR", true, SECTION_USER);
            ini.Donne(&m_bSauve10, "SAUVE10", true, SECTION_USER);
            ini.Donne(&m_bSansArret, "CYCLE_SCAN", false, SECTION_USER);
            // The values are read into a copy, which replaces the shared corrections in a single
            // call once it is complete.
            CCorrectionsImage::SCopie copie = corrections.Donne();
            ini.Donne(&copie.bNetteteApresAE, "enable_correct_sharp_dib_after_AE", false, SECTION_NETTETE);
            ini.Donne(&copie.bCouleurApresAE, "enable_correct_color_dib_after_AE", false, SECTION_COULEUR);
            copie.nettete.Lecture_INI(fichier, SECTION_NETTETE);
            copie.correction.Lecture_INI(fichier, SECTION_COULEUR);
            corrections.Affecte(copie);
            m_Dossier.Lecture_INI(fichier, SECTION_DOSSIER);
        }
    }
    else
    {
        // This reset happens on saving as well as on reading. Nothing is written here, so the
        // options an advanced user saved earlier stay in the file.
        m_bSauve16 = false;
        m_bForceCalibration = false;
        m_bSauve10 = false;
        m_bSansArret = false;
        corrections.Affecte_Drapeaux(false, false);
    }
    if (sauve)
    {
        ini.Affecte(m_nResolution, "RESOLUTION", SECTION_USER);
        ini.Affecte(m_nTaille, "SIZE_120", SECTION_USER);
    }
    else
    {
        // The default resolution 3 is the one for which OnPrescan takes the high prescan, and size
        // 0 is the Auto entry.
        ini.Donne(&m_nResolution, "RESOLUTION", 3, SECTION_USER);
        ini.Donne(&m_nTaille, "SIZE_120", 0, SECTION_USER);
    }
}

void CScanUserPage::Echange(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

// Stores the four states without calling Echange. The handlers that end a phase call it just
// before Status, whose Echange(false) then covers both.
void CScanUserPage::Boutons(bool prescan, bool scan, bool cancel, bool taille)
{
    m_Boutons = {prescan, scan, cancel, taille};
}

void CScanUserPage::Status(const std::string& texte)
{
    m_strStatus = texte;
    Echange(false);
}

void CScanUserPage::ViderBande()
{
    m_Bande.RemoveAllImages();
    m_Bande.Redessine();
}

// The message window is set before the first poll, and the scanner learns of this page as its
// interface. OnPassePoll is called directly so that the film type shows at once instead of after
// the first tick, a second later.
void CScanUserPage::OnInitDialog()
{
    if (m_pAnalyse)
        for (int type = 0; type < 3; ++type)
            m_AnalysesDisponibles[static_cast<std::size_t>(type)] = m_pAnalyse->IsAnalysisAvailable(type);
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "SetTimer %d %dms",
               static_cast<int>(TIMER_PASSE_VUE), static_cast<int>(PERIODE_PASSE_VUE_MS));
    SetTimer(m_hFenetre, TIMER_PASSE_VUE, PERIODE_PASSE_VUE_MS, nullptr);
    Boutons(true, false, true, true);
    ZSCAN_set_msg_window(m_Handle, m_hFenetre);
    ZSCAN_set_document_media(m_Handle, ZSCANDocMediaNeg);
    if (const auto scanner = Scanner())
        scanner->Affecte_ScannerInterface(this);
    OnPassePoll();
    Echange(false);
}

// Takes the driver's messages back to this page's window, reads the settings again and restarts
// the polling. The lamp time starts afresh too.
void CScanUserPage::OnSetActive()
{
    ZSCAN_set_msg_window(m_Handle, m_hFenetre);
    EchangeReglages(false);
    if (const auto scanner = Scanner())
        if (CGestionDonnees* donnees = scanner->Donne_GestionDonnees())
            donnees->Echange_INI(true);
    Echange(false);
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "SetTimer %d %dms",
               static_cast<int>(TIMER_PASSE_VUE), static_cast<int>(PERIODE_PASSE_VUE_MS));
    SetTimer(m_hFenetre, TIMER_PASSE_VUE, PERIODE_PASSE_VUE_MS, nullptr);
    // A restart left pending by the continuous mode is dropped, so returning to the page does not
    // start a prescan by itself.
    KillTimer(m_hFenetre, TIMER_CYCLE);
    m_dwTickLampe = GetTickCount();
}

// Reads the fields before saving, then stops both timers: a page that is not shown neither polls
// nor restarts a cycle.
void CScanUserPage::OnKillActive()
{
    Echange(true);
    EchangeReglages(true);
    for (std::uintptr_t timer : {TIMER_PASSE_VUE, TIMER_CYCLE})
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "KillTimer %d", static_cast<int>(timer));
        KillTimer(m_hFenetre, timer);
    }
}

// Asks the driver which film type is present and derives the label, the size list and the visible
// choices from it. It runs on each polling tick, so whatever the user may have chosen must be
// reset only when the type changes.
void CScanUserPage::OnPassePoll()
{
    ZSCANDocType type = static_cast<ZSCANDocType>(-1);
    ZSCAN_get_document_type(m_Handle, &type);
    std::string taille;
    if (!m_strCodeBarre.empty())
    {
        // The pixel size appears only beside a film code, so the driver is not asked for it
        // without one.
        ZSCANDibSize dimensions{};
        ZSCAN_get_theorical_dib_size(m_Handle, static_cast<ZSCANResolution>(m_nResolution), &dimensions);
        taille = FormateTexte("%dx%d", dimensions.width, dimensions.height);
    }
    const bool change = type != m_nDernierType;
    const bool code = !m_strCodeBarre.empty();
    m_bTailleVisible = false;
    m_bNegatifVisible = true;
    m_bBWVisible = true;
    switch (type)
    {
    case ZSCANDocType135:
        m_strPasseVue = code ? FormateTexte("[%s] 135 - %s", taille.c_str(), m_strCodeBarre.c_str()) : "135";
        // Without this test each tick would throw the user's size choice back to Auto.
        if (change)
        {
            m_Tailles = {{"Auto", 0}, {"Custom", 1}};
            m_nTaille = 0;
        }
        m_bTailleVisible = true;
        break;
    case ZSCANDocTypeAPS:
        m_strPasseVue = code ? FormateTexte("[%s] APS - %s", taille.c_str(), m_strCodeBarre.c_str()) : "APS";
        break;
    case ZSCANDocType120:
    {
        if (code)
        {
            std::int32_t detectee = 0;
            // The label shows the size the driver detected, not the one chosen in the list: a
            // detected 3 with 2000 by 2000 pixels reads "[6x6 : 2000x2000] 120".
            ZSCAN_get_document_size(m_Handle, ZSCANDocType120, ZSCANDocRealSize, &detectee);
            m_strPasseVue = FormateTexte("[%s : %s] 120", NomTaille120(detectee), taille.c_str());
        }
        else
            m_strPasseVue = "120";
        if (change)
        {
            // The paired number is what counts, not the position: "6 x 6" comes before "4.5 x 6"
            // but carries 3, matching NomTaille120.
            m_Tailles = {{"Auto", 0},  {"Custom", 1}, {"6 x 6", 3},  {"4.5 x 6", 2}, {"7 x 6", 4},
                         {"8 x 6", 5}, {"9 x 6", 6},  {"11 x 6", 7}, {"17 x 6", 8}};
            m_nTaille = 0;
        }
        m_bTailleVisible = true;
        break;
    }
    case ZSCANDocTypeDia:
        m_strPasseVue = code ? FormateTexte("[%s] Slide", taille.c_str()) : "Slide";
        // A slide is positive film, so the media is forced and the negative and black-and-white
        // choices are hidden.
        m_nMedia = ZSCANDocMediaPos;
        m_bNegatifVisible = false;
        m_bBWVisible = false;
        break;
    default:
        m_strPasseVue = "???";
        break;
    }
    // Stored after the comparison above, which needs the previous type. LanceAcquisition,
    // AjouteVignettes and DecalageCadre work from this value.
    m_nDernierType = type;
    Echange(false);
}

// Begins an acquisition in a folder of its own: it empties the strip and the film code, makes the
// folder, gives the driver a file name pattern inside it, and launches. Besides the user's
// command, the cycle timer calls it in continuous mode.
void CScanUserPage::OnPrescan()
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "OnPrescan");
    Echange(true);
    m_strCodeBarre.clear();
    ViderBande();
    const std::string nom = m_Dossier.CreeRepertoire();
    if (nom.empty())
    {
        // Without its folder the images would go to the working folder, where the next such
        // start overwrites them.
        m_strDossier.clear();
        Echange(false);
        platform::message_box("The folder \"" + m_Dossier.Donne_Nom() +
                                  "\" of the acquisition cannot be made.",
                              "", MB_OK | MB_ICONERROR);
        return;
    }
    // The pattern is parent folder, new folder, then "scan%04d.jpg", where number 7 would give
    // "scan0007.jpg".
    const std::string motif =
        platform::join_path(platform::join_path(m_Dossier.Donne_DossierParent(), nom), "scan%04d.jpg");
    ZSCAN_set_hr_output_formatstring(m_Handle, motif.c_str());
    m_strDossier = " " + nom;
    // The new folder name is shown first; the read that follows brings the field values into the
    // members that the launch uses.
    Echange(false);
    Echange(true);
    Boutons(false, false, true, false);
    // Only resolution 3 takes the high prescan. Passing a prescan resolution is also what leads
    // LanceAcquisition into its prescan branch.
    LanceAcquisition(m_nResolution == 3 ? ZSCANResolutionHighPrescan : ZSCANResolutionMiddlePrescan);
}

// Scans the marked images at the chosen resolution. An empty strip counts as nothing marked, and
// the refusal comes before the buttons change, so the user can mark images and try again.
void CScanUserPage::OnScan()
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "OnScan");
    bool marquee = false;
    for (int i = 0; i < m_Bande.GetCount(); ++i)
        marquee = marquee || m_Bande.EstMarquee(i);
    if (!marquee)
    {
        platform::message_box("Please, select photo(s) you want scan !", "", MB_OK);
        return;
    }
    Boutons(false, false, true, false);
    LanceAcquisition(m_nResolution);
}

// Starts from the scanner's current mask and changes only the bits handled here, so modes set
// elsewhere survive. Without a scanner or its data object it does nothing.
void CScanUserPage::MetModeDebug()
{
    const auto scanner = Scanner();
    CGestionDonnees* donnees = scanner ? scanner->Donne_GestionDonnees() : nullptr;
    if (!donnees)
        return;
    std::uint32_t masque = donnees->Donne_ModeDebug();
    masque = Bit(masque, MODE_DEBUG_SAUVE_PLANAR, m_bSauve16);
    // One option governs the raw data of both the scan and the prescan.
    masque = Bit(masque, MODE_DEBUG_SAUVE_SCAN_BRUT | MODE_DEBUG_SAUVE_PRESCAN_BRUT, m_bSauve10);
    masque = Bit(masque, MODE_DEBUG_CYCLE_PRESCAN_SCAN, m_bSansArret);
    masque = Bit(masque, MODE_DEBUG_INFORMATIONS_IR, m_bSauveAspk);
    // These two modes are set on every launch, whatever the options say.
    masque |= MODE_DEBUG_BUFFER_COMPLET | MODE_DEBUG_CODE_BARRE;
    donnees->Affecte_ModeDebug(masque);
}

// Common start of prescans and scans: the resolution, media, size and infrared state must reach
// the driver before the final ZSCAN_scan or ZSCAN_prescan. Which of the two runs depends on the
// resolution alone. The end of the phase is handled later, in OnMessage.
void CScanUserPage::LanceAcquisition(int resolution)
{
    ZSCAN_set_msg_window(m_Handle, m_hFenetre);
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "LanceAcquisition res=%d", resolution);
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "DocumentSize=%d", m_nTaille);
    const auto scanner = Scanner();
    if (scanner)
        scanner->Affecte_ScannerInterface(this);
    {
        // The catch applies what holds now; a change made during the acquisition counts from the next.
        std::lock_guard verrou(m_VerrouCorrections);
        m_CorrectionsAcquisition = CObjetsGlobaux::Instance().Corrections().Donne();
    }
    ZSCAN_set_resolution(m_Handle, static_cast<ZSCANResolution>(resolution));
    ZSCAN_set_document_media(m_Handle, static_cast<ZSCANDocMedia>(m_nMedia));
    ZSCAN_set_document_size(m_Handle, static_cast<ZSCANDocType>(m_nDernierType), m_nTaille);
    ZSCAN_set_spk_state(m_Handle, m_bInfraRouge ? ZSCANUseSpkYes : ZSCANUseSpkNo, ZSCANSpkQualityMid);
    // Values out of range are mapped to a last "other" index: a film type of -1 becomes 4, and a
    // media outside 0 to 2 becomes 3. Analysis choices 1 and 2 become 0 and 1, the rest 2.
    if (m_pAnalyse)
        m_pAnalyse->SetAnalysis(m_nDernierType >= 0 && m_nDernierType <= 3 ? m_nDernierType : 4,
                                m_nMedia >= 0 && m_nMedia <= 2 ? m_nMedia : 3,
                                m_nAnalyse == 1   ? 0
                                : m_nAnalyse == 2 ? 1
                                                  : 2);
    if (scanner)
        scanner->Affecte_ModeCalibration(0);
    MetModeDebug();
    if (resolution == ZSCANResolutionMiddleScan || resolution == ZSCANResolutionHighScan)
    {
        // Thumbnail i stands for document i, as AjouteVignettes builds the strip. Unmarked images
        // are deselected explicitly, so a selection from an earlier scan does not linger.
        for (int i = 0; i < m_Bande.GetCount(); ++i)
            ZSCAN_set_selection_state(m_Handle, i,
                                      m_Bande.EstMarquee(i) ? ZSCANStateSelectedYes : ZSCANStateSelectedNo);
        TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "Scan");
        ZSCAN_scan(m_Handle);
        return;
    }
    // Without an analysis manager the prescan receives this zeroed structure.
    _GIAInterface analyse{};
    if (m_pAnalyse)
    {
        m_pAnalyse->GetAnalysisContext()->GetIAInterface(analyse);
        m_pAnalyse->RestartIfError();
    }
    // Calibration is forced on the prescan path only; the scan branch has already returned.
    if (m_bForceCalibration)
        ZSCAN_force_calibration(m_Handle, ZSCANForceYes);
    ZSCAN_prescan(m_Handle, &analyse);
}

// Also called by CadrageManuel when no framing is given. The buttons are not touched here: message
// 0x8009 puts them back once the abort is reported.
void CScanUserPage::OnCancel()
{
    ZSCAN_cancel_current_cycle(m_Handle);
    m_strCodeBarre.clear();
    m_Bande.RemoveAllImages();
    m_Bande.Redessine();
    m_Bande.Montre(false);
}

// Marks everything when fewer than half the images are marked, and otherwise clears all marks.
// With 5 images, 2 marks give 4 < 5 and all get marked, while 3 marks give 6 and all are cleared.
// Exactly half also clears.
void CScanUserPage::OnSelectAll()
{
    const int total = m_Bande.GetCount();
    int marquees = 0;
    for (int i = 0; i < total; ++i)
        marquees += m_Bande.EstMarquee(i) ? 1 : 0;
    for (int i = 0; i < total; ++i)
        m_Bande.SetImageMark(i, 2 * marquees < total);
    m_Bande.Redessine();
}

// The dialog edits a copy, and the shared corrections change only if it is accepted. An
// acquisition already running keeps the copy taken at its launch.
void CScanUserPage::OnCouleur()
{
    CCorrectionsImage& corrections = CObjetsGlobaux::Instance().Corrections();
    CCorrectionsImage::SCopie copie = corrections.Donne();
    CEditCorrectCoulAndSharp dialogue(copie.correction, &copie.bCouleurApresAE, copie.nettete,
                                      &copie.bNetteteApresAE);
    if (m_Dialogues.corrections && m_Dialogues.corrections(dialogue))
        corrections.Affecte(copie);
    EchangeReglages(true);
}

// The dialog works on the page's folder builder directly. Nothing is saved here; the change
// reaches the file at the next EchangeReglages(true) of an advanced user.
void CScanUserPage::OnDossier()
{
    if (m_Dialogues.dossier)
        m_Dialogues.dossier(m_Dossier);
}

std::string CScanUserPage::TexteCodeBarre(bool avecDx)
{
    ZSCANFilmBarcode code{};
    ZSCAN_get_film_barcode(m_Handle, &code);
    if (code.flags & 0x10)
        return FormateTexte("%03d-%03d, %d exp", code.aps_fid[1], code.aps_fid[2], code.aps_frame_count);
    if (avecDx && (code.flags & 0x8) && (code.flags & 0x4))
        return FormateTexte("%04x-0000", code.dx_product_class * 16 + code.dx_film_specifier);
    return avecDx ? "????" : m_strCodeBarre;
}

// Turns the driver's messages and the strip's own ones into status texts, button states and
// follow-up steps. Unknown messages are ignored.
void CScanUserPage::OnMessage(UINT message, WPARAM w, LPARAM l)
{
    switch (message)
    {
    case 0x8001:
        Status("Prescan Started");
        break;
    case 0x8002:
        // At this stage only an APS code can replace the text; otherwise it stays as it was, empty
        // after OnPrescan. FinPrescan asks again with DX allowed.
        m_strCodeBarre = TexteCodeBarre(false);
        Status("Prescan DX Ended");
        break;
    case 0x8003:
        FinPrescan();
        break;
    case 0x8004:
        Status("Scan Started");
        break;
    case 0x8005:
        FinScan();
        break;
    case 0x8006:
        if (const auto scanner = Scanner())
            AfficheErreurScanner(*scanner, m_strStatus, static_cast<int>(w), static_cast<int>(l));
        Echange(false);
        break;
    case 0x8008:
        if (w == 0)
            Status(FormateTexte("Scan Running (%d %%)", static_cast<int>(l)));
        break;
    case 0x8009:
        // Back to the idle state: a new prescan is possible, a scan is not.
        Boutons(true, false, true, true);
        Status("Scan Aborted");
        break;
    case 0x800A:
        // There is no refresh here; the text goes out with the next Echange(false), such as the
        // one in OnPassePoll.
        m_strFinder = w == 0 ? "Finder: Analysis " : w == 1 ? "Finder: APS perfo" : "Finder: ???      ";
        break;
    case 0x800B:
        CadrageManuel();
        break;
    case MSG_DOUBLE_CLIC:
        // The message's first parameter is the index of the document that was double-clicked.
        DecalageCadre(static_cast<int>(w));
        break;
    case MSG_BOUTON_M:
        ZSCAN_set_msg_window(m_Handle, m_hFenetre);
        // The thumbnails belong to the old framing, so they go before the new one is requested.
        ViderBande();
        ZSCAN_recalculate_framing(m_Handle, ZSCANFramingTypeManual);
        break;
    default:
        break;
    }
}

void CScanUserPage::OnTimer(std::uintptr_t id)
{
    if (id == TIMER_PASSE_VUE)
        OnPassePoll();
    else if (id == TIMER_CYCLE)
    {
        // A timer set with SetTimer repeats until it is killed. Stopping it before OnPrescan makes
        // the restart happen once, even if OnPrescan stays in its error box.
        KillTimer(m_hFenetre, TIMER_CYCLE);
        OnPrescan();
    }
}

// Returns the analysed prescan image of one document, or null when the call fails or yields no
// block. AjouteVignettes takes that null as the end of the documents.
std::unique_ptr<CDib> CScanUserPage::DibDocument(int index)
{
    HGLOBAL bloc = nullptr;
    if (ZSCAN_get_document_prescan_dib(m_Handle, index, ZSCANAnalysedYes, &bloc) != ZSCAN_OK || !bloc)
        return nullptr;
    auto dib = std::make_unique<CDib>(bloc);
    // The block belongs to the caller and is freed here, so the CDib must not depend on it
    // afterwards.
    GlobalFree(bloc);
    return dib;
}

// Shows the prescan's results and allows the scan. The film code is read again because the DX text
// is accepted only now.
void CScanUserPage::FinPrescan()
{
    m_Bande.Montre(true);
    Boutons(false, true, true, false);
    Status("Prescan Ended");
    m_strCodeBarre = TexteCodeBarre(true);
    if (m_bSauveAnalyse)
        EcritDonneesAnalyse();
    AjouteVignettes();
    m_Bande.Redessine();
    // In continuous mode the scan follows without the user. Both calls need the strip already
    // filled; if it stays empty, OnScan shows its message and the cycle goes no further.
    if (m_bSansArret)
    {
        OnSelectAll();
        OnScan();
    }
}

// Writes the film code and the minimum densities to a fixed file name in the image folder, so the
// next prescan's values replace these.
void CScanUserPage::EcritDonneesAnalyse()
{
    const auto scanner = Scanner();
    if (!scanner)
        return;
    // The folder and the name are joined with nothing in between, so the folder text has to end
    // with its own separator.
    const std::string fichier =
        FormateTexte("%s%s.ini", scanner->Donne_RepertoireImages().c_str(), "AnalysisTestProgramInfo");
    // The scanner object's own barcode record orders its words apart from this export record: the
    // driver interface hands the same information in the export's order.
    ZSCANFilmBarcode code{};
    ZSCAN_get_film_barcode(m_Handle, &code);
    std::uint32_t dmin[3]{};
    scanner->Donne_DMinFilm(dmin);
    CIni ini(fichier.c_str());
    ini.Affecte(code.dx_film_specifier, "DxCodeFilmSpecifier", "Barcode");
    ini.Affecte(code.dx_product_class, "DxProductClass", "Barcode");
    ini.Affecte(static_cast<int>(dmin[0]), "DMinRed", "FilmDMin");
    ini.Affecte(static_cast<int>(dmin[1]), "DMinGreen", "FilmDMin");
    ini.Affecte(static_cast<int>(dmin[2]), "DMinBlue", "FilmDMin");
}

// The frame of a document, kept among those taken for the documents of now.
CMTR_ProcessedFrame* CScanUserPage::PrendTrameMtr(int document,
                                                  std::vector<std::unique_ptr<CMTR_ProcessedFrame>>& prises)
{
    // The driver hands out a bare pointer that this page owns, and several documents may share one
    // frame. A null frame, or one already in prises, is returned as it is, since a second owner
    // would free it twice. One held since the last call moves over, and a new one is adopted.
    CMTR_ProcessedFrame* trame = nullptr;
    ZSCAN_get_mtr_processed_frame(m_Handle, document, &trame);
    const auto meme = [trame](const std::unique_ptr<CMTR_ProcessedFrame>& prise)
    { return prise.get() == trame; };
    if (!trame || std::any_of(prises.begin(), prises.end(), meme))
        return trame;
    const auto deja = std::find_if(m_TramesMtr.begin(), m_TramesMtr.end(), meme);
    // The move leaves an empty entry in m_TramesMtr. It cannot match a later search, because trame
    // is not null there.
    if (deja != m_TramesMtr.end())
        prises.push_back(std::move(*deja));
    else
        prises.emplace_back(trame);
    return trame;
}

// Adds thumbnails until DibDocument finds no further image, together with frame numbers and, for
// APS, the print format. Position i is used as both strip index and document index, so the strip
// must be empty on entry.
void CScanUserPage::AjouteVignettes()
{
    std::vector<std::unique_ptr<CMTR_ProcessedFrame>> prises;
    int i = 0;
    for (;; ++i)
    {
        ZSCANDocumentBarcode code{};
        ZSCAN_get_document_barcode(m_Handle, i, &code);
        std::unique_ptr<CDib> dib = DibDocument(i);
        if (!dib)
            break;
        CMTR_ProcessedFrame* trame = PrendTrameMtr(i, prises);
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "**** Ajoute image %p number %d\n",
                   static_cast<void*>(dib.get()), i);
        m_Bande.AddImage(std::move(dib));
        m_Bande.SetImageNumbers(i, code.frame_number, code.semi_frame == ZSCANSemiFrame,
                                code.second_frame_number, code.frame_number_confidance,
                                code.second_frame_number_confidance);
        if (m_nDernierType != ZSCANDocTypeAPS)
            continue;
        std::int32_t aspect = 0;
        // The tracked frame's aspect ratio is preferred; the driver is asked only when there is no
        // frame. 1 gives 3:2, 2 gives 16:9, 3 gives 3:1, and another value leaves the format
        // unset.
        if (trame)
            aspect = static_cast<std::int32_t>(trame->m_CombinedPrintAspectRatio);
        else
            ZSCAN_get_aps_optical_par(m_Handle, i, &aspect);
        switch (aspect)
        {
        case 1:
            m_Bande.SetImageFormat(i, 3, 2);
            break;
        case 2:
            m_Bande.SetImageFormat(i, 16, 9);
            break;
        case 3:
            m_Bande.SetImageFormat(i, 3, 1);
            break;
        default:
            break;
        }
    }
    // Documents past the last thumbnail keep their frames too; the frames of documents gone
    // are freed.
    std::int32_t documents = 0;
    ZSCAN_get_document_count(m_Handle, &documents);
    for (; i < documents; ++i)
        PrendTrameMtr(i, prises);
    // This has to come last, as PrendTrameMtr searches m_TramesMtr for frames to keep. Those were
    // moved out, so replacing the list frees just the ones no longer in use.
    m_TramesMtr = std::move(prises);
}

// Lets the user place the frames on the whole prescan band. A missing band, a missing dialog, a
// refusal or fewer than two numbers cancels the acquisition.
void CScanUserPage::CadrageManuel()
{
    Boutons(false, false, true, false);
    HGLOBAL bloc = nullptr;
    ZSCAN_get_prescan_band_dib(m_Handle, ZSCANAnalysedYes, &bloc);
    std::unique_ptr<CDib> bande = bloc ? std::make_unique<CDib>(bloc) : nullptr;
    if (bloc)
        GlobalFree(bloc);
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    // The driver returns the maximum before the minimum, while the dialog takes the minimum first.
    ZSCAN_get_manual_framing_capabilities(m_Handle, static_cast<ZSCANDocType>(m_nDernierType),
                                          static_cast<ZSCANResolution>(m_nResolution), &maximum, &minimum);
    std::vector<std::int32_t> cadres;
    if (!bande || !m_Dialogues.cadrage || !m_Dialogues.cadrage(*bande, minimum, maximum, cadres) ||
        cadres.size() < 2)
    {
        OnCancel();
        return;
    }
    // The flat list holds two numbers per frame: four values make two positions, and an odd last
    // value is dropped.
    std::vector<ZSCANFramePosition> positions(cadres.size() / 2);
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = {cadres[2 * i], cadres[2 * i + 1]};
    ZSCAN_set_frame_positions(m_Handle, static_cast<std::int32_t>(positions.size()), positions.data());
    Status("Framing...");
}

// Lets the user shift one frame, shown between its neighbours. The first document has no previous
// image and the last no next one; if the document itself has no image, nothing happens.
void CScanUserPage::DecalageCadre(int document)
{
    ZSCAN_set_msg_window(m_Handle, m_hFenetre);
    std::int32_t nombre = 0;
    ZSCAN_get_document_count(m_Handle, &nombre);
    std::unique_ptr<CDib> precedente = document >= 1 ? DibDocument(document - 1) : nullptr;
    std::unique_ptr<CDib> suivante = document < nombre - 1 ? DibDocument(document + 1) : nullptr;
    std::unique_ptr<CDib> cadre = DibDocument(document);
    if (!cadre)
        return;
    const auto scanner = Scanner();
    // All three images are mirrored together, so that the neighbours still line up with the frame.
    if (m_nDernierType == ZSCANDocTypeAPS && scanner && !scanner->Donne_bForceAPSEnBande())
        for (CDib* dib : {precedente.get(), cadre.get(), suivante.get()})
            if (dib)
                dib->Miroir_Vertical();
    std::int32_t decalage = 0;
    ZSCAN_get_frame_offset(m_Handle, document, &decalage);
    CMissframingDial dialogue;
    dialogue.Initialise(precedente.get(), *cadre, suivante.get(), decalage);
    // Without a dialog callback the result is that of a cancelled dialog.
    const int resultat = m_Dialogues.decalage ? m_Dialogues.decalage(dialogue) : dialogue.OnCancel();
    // Result 1 stores the offset and has the framing redone on an emptied strip. IDC_CONTINUE only
    // stores it, so several frames can be shifted before one recalculation. Another result
    // discards the offset.
    if (resultat == 1)
    {
        ZSCAN_set_frame_offset(m_Handle, document, dialogue.Donne_Decalage());
        ViderBande();
        ZSCAN_recalculate_framing(m_Handle, ZSCANFramingTypeAuto);
    }
    else if (resultat == CMissframingDial::IDC_CONTINUE)
        ZSCAN_set_frame_offset(m_Handle, document, dialogue.Donne_Decalage());
}

// Returns the page to idle and, in continuous mode, arms the timer for the next prescan. The delay
// is the normal pause, or the cooling time when the lamp has been on too long.
void CScanUserPage::FinScan()
{
    Boutons(true, false, true, true);
    Status("Scan Ended");
    if (!m_bSansArret)
        return;
    std::uint32_t delai = m_nPauseMs;
    const std::uint32_t maintenant = GetTickCount();
    // The tick count wraps around at 32 bits. With a start of 0xFFFFFF00 and a present tick of
    // 0x100, the sum is 0xFF + 0x100 + 1 = 0x200, or 512 ms.
    const std::uint32_t tempsLampe = maintenant < m_dwTickLampe ? 0xFFFFFFFFu - m_dwTickLampe + maintenant + 1
                                                                : maintenant - m_dwTickLampe;
    // A maximum of 0 disables the lamp check.
    if (m_nLampeMaxMs != 0 && tempsLampe > m_nLampeMaxMs)
    {
        if (const auto scanner = Scanner())
            scanner->CreeLampe()->Off();
        delai = m_nRefroidissementMs;
        // The count resumes from the end of the cooling time, when the timer is due, so the time
        // with the lamp off is not included.
        m_dwTickLampe = maintenant + m_nRefroidissementMs;
    }
    m_nDelaiRedemarrage = delai;
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "SetTimer %d %dms to restart scan",
               static_cast<int>(TIMER_CYCLE), static_cast<int>(delai));
    SetTimer(m_hFenetre, TIMER_CYCLE, delai, nullptr);
}

// Corrects the image in place, sharpening before colour, with the settings copied at the launch.
// The lock is the one LanceAcquisition holds while it replaces that copy, so an image never gets a
// mixture of two settings.
void CScanUserPage::CatchAfterAE(CDib* image, int, int)
{
    if (!image)
        return;
    std::lock_guard verrou(m_VerrouCorrections);
    if (m_CorrectionsAcquisition.bNetteteApresAE)
        m_CorrectionsAcquisition.nettete.SmoothSharpen(image, FORCE_NETTETE);
    if (m_CorrectionsAcquisition.bCouleurApresAE)
        m_CorrectionsAcquisition.correction.Apply(image, image);
}

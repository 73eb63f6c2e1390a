/*
 * Runs the start, the scanner connection and the closing of the service monitor around one
 * application object reached through a global pointer. The constructor prepares the settings file,
 * the journal and the catalogue check, then may bring driver files over from a partner folder.
 * Prepare goes next, through login, help language, constants and scanner, and stops at the first
 * refusal. The scanner is also lent to the registry, so taking and returning it go in pairs. The
 * destructor releases it and copies the driver files back.
 */
#include "shell/ScanBenchApp.h"

#include "shell/ControleCatalogue.h"
#include "shell/DialoguesDemarrage.h"
#include "shell/LangueAide.h"
#include "shell/ListeScanners.h"
#include "shell/ListesNommees.h"
#include "shell/LoginManager.h"
#include "shell/MonCommandLineInfo.h"
#include "shell/ResetAndProgramAll.h"
#include "shell/ScanbenchIniDefaut.h"
#include "shell/SmartFileIni.h"
#include "shell/TableChaines.h"

#include "interface/RegistreScanners.h"
#include "interface/ServicesScanner.h"
#include "shell/DiagnosticSauvegarde.h"

#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

#include "toolbase/CauseFichier.h"

#include "platform/clock.h"
#include "platform/durable_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <filesystem>
#include <optional>

#ifndef TQ_VERSION_FICHIER
#define TQ_VERSION_FICHIER "0.0.0.0"
#endif

namespace
{

constexpr const char* LEGENDE = "SCANBENCH";
// The order matters twice: CopieFichiersDriver takes its locks in this order, and its second loop
// finds the name that belongs to a lock by the same index.
constexpr const char* FICHIERS_DRIVER[] = {"tq4400data.ini", "Cod135.ini", "CodAPS.ini", "Cod120.ini",
                                           "CodMountedSlide.ini"};

// Not an owner: the constructor sets it and the destructor clears it, so it is null outside the
// life of the application object.
CScanBenchApp* g_pInstance = nullptr;

int Boite(const std::string& texte, UINT type)
{
    return platform::message_box(texte, LEGENDE, type);
}

// The partner folder compared as a path: separators and a final '/' do not count, nor case.
std::string CheminComparable(const std::string& chemin)
{
    std::string texte = EnMajuscules(platform::normalise_separators(chemin));
    // "c:/tq/" ends as "C:/TQ" here. The size test keeps a lone "/" from becoming an empty text.
    while (texte.size() > 1 && texte.back() == '/')
        texte.pop_back();
    return texte;
}

} // namespace

CScanBenchApp* CScanBenchApp::Donne_Instance()
{
    return g_pInstance;
}

// The settings file is checked or regenerated before the journal opens, because the tracer
// receives its path; the outcome is passed on to be logged afterwards. The catalogue check comes
// before the update gate, so a refused start copies no driver files.
CScanBenchApp::CScanBenchApp(CDialoguesDemarrage& dialogues) : m_Dialogues(dialogues)
{
    g_pInstance = this;
    m_strRepertoireCourant = platform::data_root().string();
    m_strFichierIni = platform::join_path(m_strRepertoireCourant, "Parametres/scanbench.ini");
    m_strFichierDiag = platform::join_path(m_strRepertoireCourant, "Constantes/scanbench_diag.cst");
    m_strFichierIniDiag = platform::join_path(m_strRepertoireCourant, "Parametres/scanbench_diag.ini");
    m_strFichierConstantesDriver = CheminFichierConstantes();

    std::error_code erreur;
    std::filesystem::create_directories(platform::join_path(m_strRepertoireCourant, "Parametres"), erreur);
    const CSmartFileIni reglages(m_strFichierIni, SCANBENCH_VERSION, ScanbenchIniDefaut());

    OuvreJournal(reglages.EstRegenere(), reglages.EstEchecRegeneration());
    ControleCatalogueDiag();
    if (!m_bRefuse)
        EntreUpdateGate();
}

// The scanner is released first, so the driver files go back to the partner after it has gone. The
// tracer is destroyed near the end because the steps before it still log.
CScanBenchApp::~CScanBenchApp()
{
    if (m_pScanner)
        DeconnecteScanner();
    if (m_bUpdateGate)
        QuitteUpdateGate();
    CLoginManager::Libere();
    TraceInfo(m_pTracer.get(), "", __FILE__, __LINE__, "Fin de l'appli");
    m_pTracer->Flush();
    SetTracer(nullptr);
    m_pTracer.reset();
    g_pInstance = nullptr;
}

void CScanBenchApp::OuvreJournal(bool regenere, bool echec)
{
    const std::string base = platform::join_path(m_strRepertoireCourant, "Logs/Scanbench");
    std::error_code erreur;
    std::filesystem::create_directories(platform::join_path(m_strRepertoireCourant, "Logs"), erreur);
    m_pTracer = std::make_unique<CTracer>(base.c_str(), m_strFichierIni.c_str(), true, true, 20, 4194304);
    SetTracer(m_pTracer.get());

    CTracer* t = m_pTracer.get();
    const std::string diese(36, '#');
    TraceInfo(t, "", __FILE__, __LINE__, "%s", diese.c_str());
    TraceInfo(t, "", __FILE__, __LINE__, "# scanbench - TQ4400 service monitor");
    TraceInfo(t, "", __FILE__, __LINE__, "# Version %25s", Donne_VersionFichier().c_str());
    TraceInfo(t, "", __FILE__, __LINE__, "%s", diese.c_str());
    t->Flush();
    if (regenere)
        TraceWarning(t, "ScanTq4400", __FILE__, __LINE__,
                     "Obsolete or Inexistant '%s': default '%s' was generated", m_strFichierIni.c_str(),
                     m_strFichierIni.c_str());
    if (echec)
        TraceError(t, "ScanTq4400", __FILE__, __LINE__, "Obsolete '%s' could not be replaced: kept as it is",
                   m_strFichierIni.c_str());
}

// The constructor returns normally even when the catalogue does not conform: the refusal is
// carried by m_bRefuse alone, after the user has seen the message.
void CScanBenchApp::ControleCatalogueDiag()
{
    const EtatCatalogue etat = ControleCatalogue(m_strFichierDiag, m_strFichierIni);
    if (etat == EtatCatalogue::Conforme)
        return;
    platform::message_box(MessageCatalogue(etat), "Information", MB_OK | MB_ICONINFORMATION);
    m_bRefuse = true;
}

// Works in three passes: take the locks, clear abandoned temporaries, copy. A file that cannot be
// read or written is logged and its source path joins the returned list, while the others are
// still copied; an empty list means that all went through.
std::vector<std::string> CScanBenchApp::CopieFichiersDriver(const std::string& de, const std::string& vers)
{
    // The driver and other programs write these files too: each is rewritten under its own lock, held for
    // the whole copy in one order, so that with all of them held a copy's temporary left in the folder is
    // one a cut copy abandoned.
    std::vector<std::unique_ptr<platform::LockedRewrite>> cibles;
    bool tousTenus = true;
    for (const char* nom : FICHIERS_DRIVER)
    {
        cibles.push_back(std::make_unique<platform::LockedRewrite>(platform::join_path(vers, nom)));
        tousTenus = tousTenus && cibles.back()->locked();
    }
    // One lock not obtained is enough to skip the cleaning, because a temporary in the folder
    // could then belong to a copy still running elsewhere.
    if (tousTenus)
        if (const int coupes = platform::remove_copy_temporaries(vers); coupes > 0)
            TraceInfo(m_pTracer.get(), "", __FILE__, __LINE__, "%d copie(s) abandonnee(s) effacee(s) dans %s",
                      coupes, vers.c_str());
    std::vector<std::string> echecs;
    for (std::size_t i = 0; i < cibles.size(); ++i)
    {
        const std::string source = platform::join_path(de, FICHIERS_DRIVER[i]);
        const std::string cible = platform::join_path(vers, FICHIERS_DRIVER[i]);
        std::string contenu;
        // A read cut short is never copied as the whole file.
        int erreur = platform::read_whole_file(source, contenu);
        // Zero stands for success in both steps: a failed read skips the rewrite, and its error is
        // the one traced.
        if (erreur == 0)
            erreur = cibles[i]->rewrite(contenu).error;
        if (erreur == 0)
            continue;
        TraceError(m_pTracer.get(), "", __FILE__, __LINE__, "Copy of %s to %s failed (%s)", source.c_str(),
                   cible.c_str(), cause_fichier::Texte(cause_fichier::DepuisErrno(erreur)));
        echecs.push_back(source);
    }
    return echecs;
}

// The gate opens when the settings name a partner folder, the marker file exists, and the partner
// is neither the working folder nor the data root. Failed copies are listed to the user without
// stopping the start.
void CScanBenchApp::EntreUpdateGate()
{
    m_strDossierPartenaire =
        platform::profile_read(m_strFichierIni, "UPDATE_GATE", "PartnerFolder").value_or("");
    const std::string marqueur =
        platform::join_path(m_strRepertoireCourant, "Constantes/ScanbenchUpdateGate6.cst");
    std::error_code erreur;
    if (m_strDossierPartenaire.empty() || !std::filesystem::exists(marqueur, erreur))
        return;
    const std::string courant = std::filesystem::current_path(erreur).string();
    if (CheminComparable(courant) == CheminComparable(m_strDossierPartenaire) ||
        CheminComparable(m_strRepertoireCourant) == CheminComparable(m_strDossierPartenaire))
        return;
    m_bUpdateGate = true;
    TraceInfo(m_pTracer.get(), "", __FILE__, __LINE__, "SCANBENCH EST EN MODE UPDATE GATE 6");
    std::string texte = "MODE : UPDATE GATE 6";
    for (const std::string& echec : CopieFichiersDriver(m_strDossierPartenaire, DossierDonneesDriver()))
        texte += "\nNot copied: " + echec;
    platform::message_box(texte, "Information", MB_OK | MB_ICONINFORMATION);
}

void CScanBenchApp::QuitteUpdateGate()
{
    TraceInfo(m_pTracer.get(), "", __FILE__, __LINE__, "SCANBENCH ETAIT EN MODE UPDATE GATE 6");
    CopieFichiersDriver(DossierDonneesDriver(), m_strDossierPartenaire);
}

// Returns false at the first step that fails. The title is built last because it needs the user,
// the language and the scanner that the earlier steps settle.
bool CScanBenchApp::Prepare(const std::vector<std::string>& parametres)
{
    CMonCommandLineInfo ligne;
    ligne.Parse(parametres);
    if (!ChoisitLogin(ligne.m_strNomLogin))
    {
        Boite("Login unknown\nAccess denied", MB_OK);
        return false;
    }
    if (!ChoisitLangue(ligne.m_strNomLangue))
    {
        Boite("Langage unknown !!!", MB_OK);
        return false;
    }
    if (!ChargeConstantes())
        return false;
    std::string nom = ligne.m_strNomScanner;
    std::string texte = nom;
    if (!ConnecteScanner(nom, texte))
        return false;
    // nom is still empty when the command line gave none and no choice from the list was needed,
    // which gives AutoDetect. ConnecteScanner fills it with a name picked from the list, which
    // therefore counts as Forced.
    m_strModeConnexion = nom.empty() ? "AutoDetect" : "Forced";
    m_strTitre = texte + " (" + m_strModeConnexion + ") - SCANBENCH " + Donne_Version() + " for " +
                 Donne_NomUtilisateur() + " (" + Donne_Langue() + " help) ";
    return true;
}

// A missing path, or a folder of that name, ends the start with a message before anything is
// loaded. Donne_Constante reads the same path later.
bool CScanBenchApp::ChargeConstantes()
{
    m_strFichierConstantes = platform::join_path(m_strRepertoireCourant, "Constantes/scanbench.cst");
    std::error_code erreur;
    if (!std::filesystem::is_regular_file(m_strFichierConstantes, erreur))
    {
        Boite("Fichier de constantes " + m_strFichierConstantes +
                  " absent : impossible de lancer l'application",
              MB_OK);
        return false;
    }
    m_pListesNommees = std::make_unique<CListesNommees>();
    m_pListesNommees->Charge(m_strFichierConstantes);
    return true;
}

// The command line name and the one from the settings both go to the login manager, with "?"
// passed when the settings have none. A result of 0 refuses access.
bool CScanBenchApp::ChoisitLogin(const std::string& nomLogin)
{
    const std::string reglage = platform::profile_read(m_strFichierIni, "LOGIN", "LoginName").value_or("?");
    return CLoginManager::Donne_Instance()->SelectionneLogin(nomLogin, reglage, m_Dialogues) != 0;
}

bool CScanBenchApp::ChoisitLangue(const std::string& nomLangue)
{
    const std::string reglage =
        platform::profile_read(m_strFichierIni, "LOGIN", "HelpLanguage").value_or("?");
    m_nLangueAide = ChoisitLangueAide(nomLangue, reglage, m_Dialogues);
    return m_nLangueAide != LANGUE_AUCUNE;
}

// Tries to open the scanner until it succeeds or the delay is spent. The clock is tested after the
// attempt, so a delay of 0 still gives one try, and 4000 gives about five when each is quick, at
// 0, 1, 2, 3 and 4 seconds. The result is not null but may be a scanner that is not open, so the
// caller must ask EstOuvert.
std::unique_ptr<CScannerTq4400> CScanBenchApp::SerieTentatives(const std::string& nom, std::uint64_t delaiMs)
{
    const std::uint64_t limite = GetTickCount64() + delaiMs;
    for (;;)
    {
        // The acquisition worker and calibration the driver interface opens scanners with.
        auto scanner = std::make_unique<CScannerTq4400>(nullptr, nom.c_str(), ServicesScannerTq4400());
        if (scanner->EstOuvert() || GetTickCount64() >= limite)
            return scanner;
        scanner.reset();
        Sleep(1000);
    }
}

// Both strings go out as well as in. True means that the start goes on, which includes IGNORE,
// where the unopened scanner is kept and neither analysis nor programming is started. False
// follows a cancelled choice or an abort.
bool CScanBenchApp::ConnecteScanner(std::string& nomScanner, std::string& texteScanner)
{
    texteScanner = nomScanner;
    if (nomScanner.empty())
    {
        CListeScanners liste;
        if (liste.Donne_NbScanners() > 1)
        {
            if (!m_Dialogues.ChoisitScanner(liste))
                return false;
            nomScanner = liste.Donne_NomScanner();
            texteScanner = liste.Donne_TexteScanner();
        }
    }
    std::string echec =
        nomScanner.empty() ? "Unable to find a scanner" : "Unable to find the scanner \"" + nomScanner + "\"";
    echec += "\nABORT : Exit Scanbench\nRETRY : Retry connection\nIGNORE : Work without scanner [ MAY CRASH: "
             "debug "
             "only ] ";
    // The first pass makes a single attempt; a RETRY then allows about four seconds of attempts.
    for (std::uint64_t delai = 0;; delai = 4000)
    {
        m_pScanner = SerieTentatives(nomScanner, delai);
        // The driver interface's functions take the scanner held here as their handle.
        CRegistreScanners::Instance().Emprunte(m_pScanner.get());
        if (m_pScanner->EstOuvert())
            break;
        const int reponse = Boite(echec, MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
        if (reponse == IDIGNORE)
            return true;
        // The registry still points at the failed scanner, so it is given back before the next
        // pass lends a new one.
        LibereScanner();
        if (reponse != IDRETRY)
            return false;
    }
    if (texteScanner.empty())
        texteScanner = m_pScanner->Donne_Nom();
    // Final saving starts off after a connection; SauveEtQuitte or BasculeSuperUtilisateur may
    // turn it on later.
    if (CGestionDonnees* donnees = m_pScanner->Donne_GestionDonnees())
        donnees->Affecte_SauvegardeFinale(false);
    DemarreAnalyse();
    // An auto-boot login goes straight to programming. For the others, a scanner not yet
    // initialised brings only a message.
    if (CLoginManager::Donne_Instance()->EstAutoBoot())
        ProgrammeAuDemarrage();
    else if (!m_pScanner->EstInitialise())
        Boite(ChargeChaine(IDS_RESET_PROGRAM_ALL_REQUIS), MB_OK);
    return true;
}

void CScanBenchApp::DemarreAnalyse()
{
    CTracer* t = m_pTracer.get();
    if (!m_AnalysisManager.Init(platform::join_path(m_strRepertoireCourant, "Constantes/AnalysisParams"),
                                platform::join_path(m_strRepertoireCourant, "Parametres/AnalysisParams")))
    {
        TraceWarning(t, "", __FILE__, __LINE__, "ATTENTION : erreur pendant l'init de l'analyse");
        Boite("Erreur durant l'initialisation de l'analyse.", MB_OK);
    }
    if (!m_AnalysisManager.GetGestionnaireAnalyse()->Start())
    {
        TraceWarning(t, "", __FILE__, __LINE__, "ATTENTION : erreur pendant le démarrage de l'analyse");
        Boite("Erreur durant le démarrage de l'analyse.", MB_OK);
    }
}

void CScanBenchApp::ProgrammeAuDemarrage()
{
    {
        // The inner block ends the life of this object, built on the scanner, before the wait and
        // the version check.
        CResetAndProgramAll reset(*m_pScanner, m_strFichierConstantesDriver, DossierDonneesDriver());
        m_Dialogues.ResetAndProgramAll(reset);
    }
    Sleep(500);
    CTracer* t = m_pTracer.get();
    // Zero means that the versions agree. A mismatch is traced and shown, but the start continues.
    if (m_pScanner->CheckConfigCode(true) != 0)
    {
        TraceWarning(t, "", __FILE__, __LINE__, "ATTENTION : Erreur dans le controle de version");
        Boite("Warning: versions mismatch", MB_OK);
    }
    else
        TraceWarning(t, "", __FILE__, __LINE__, " ------------- Controle de version OK -------------------");
    if (CGestionDonnees* donnees = m_pScanner->Donne_GestionDonnees())
        donnees->Affecte_ModeDebug(donnees->Donne_ModeDebug() | MODE_DEBUG_OVERTORQUE);
}

// The analysis is shut down while the scanner still exists, since LibereScanner destroys it.
void CScanBenchApp::DeconnecteScanner()
{
    if (!m_pScanner)
        return;
    m_AnalysisManager.UnInit();
    LibereScanner();
}

void CScanBenchApp::LibereScanner()
{
    // The registry receives the scanner's address as its handle, so this must come before reset
    // destroys the object and clears the pointer.
    CRegistreScanners::Instance().Rend(reinterpret_cast<ZSCAN_HANDLE>(m_pScanner.get()));
    m_pScanner.reset();
}

bool CScanBenchApp::EstScannerOuvert() const
{
    return m_pScanner && m_pScanner->EstOuvert();
}

// Commands other than the two closing ones get Continuer and no question. Without an open scanner
// there is no flash to save to, so a plain yes or no is enough.
CScanBenchApp::eFermeture CScanBenchApp::DemandeFermeture(int commande, CAffichageFlash* affichageFlash)
{
    if (commande != COMMANDE_FERMER && commande != COMMANDE_WM_CLOSE)
        return eFermeture::Continuer;
    if (!EstScannerOuvert())
    {
        const int reponse =
            Boite(AvisNonSauves() + (m_bSuperUtilisateur ? "Voulez vous quitter ?" : "Do you want to quit ?"),
                  MB_YESNO | MB_ICONQUESTION);
        return reponse == IDYES ? eFermeture::FinFeuille : eFermeture::Continuer;
    }
    return SauveEtQuitte(commande, affichageFlash);
}

// Gives an empty string when nothing is left unsaved, so callers can put it before their question
// without a test.
std::string CScanBenchApp::AvisNonSauves() const
{
    // The verdicts the diagnostic pages could not save (another program holds the record of the scanners not
    // yet identified, or a save failed) end with the program: the technician is told which before he quits.
    const std::map<int, std::string>& nonSauvees = m_SessionDiagnostic.Donne_NonSauvees();
    if (nonSauvees.empty())
        return {};
    std::string noms;
    // An entry is cut at its first ';': "Lens;OK;" is listed as "Lens", and one without ';' is
    // listed whole.
    for (const auto& [id, ligne] : nonSauvees)
        noms += "\n  " + ligne.substr(0, ligne.find(';'));
    return (m_bSuperUtilisateur ? "Résultats non sauvés, perdus si ScanBench se termine maintenant :"
                                : "Results not saved, lost if ScanBench ends now:") +
           noms + "\n\n";
}

// The question shown limits the answers. The first box offers yes, no or cancel, the second OK or
// cancel; OK is handled like no and leaves without saving.
CScanBenchApp::eFermeture CScanBenchApp::SauveEtQuitte(int commande, CAffichageFlash* affichageFlash)
{
    CGestionDonnees* donnees = m_pScanner->Donne_GestionDonnees();
    int reponse;
    if (m_pDiagnostic && m_pDiagnostic->EstFichierDiagnosticSauve())
        reponse =
            Boite(AvisNonSauves() +
                      (m_bSuperUtilisateur
                           ? "Des réglages ont été modifiés.\nVoulez vous sauver l'état avant de sortir ?"
                           : "Settings have been changed.\nDo you want to save the state before exiting ?"),
                  MB_YESNOCANCEL | MB_ICONQUESTION);
    else
        reponse =
            Boite(AvisNonSauves() + (m_bSuperUtilisateur ? "Voulez vous vraiment sortir de ScanBench?"
                                                         : "Do you want really want to quit ScanBench ?"),
                  MB_OKCANCEL | MB_ICONQUESTION);
    if (reponse == IDCANCEL)
        return eFermeture::Continuer;
    // IDYES can come only from the first box, which requires m_pDiagnostic, so the pointer is used
    // below without a test.
    if (reponse == IDYES)
    {
        if (donnees)
            donnees->Echange_INI(false);
        // When this test fails the flash is left alone, but final saving is still turned on below.
        if (m_pScanner->Flash_EtatEcritureOk())
        {
            CDiagnosticInterface* affichage = affichageFlash ? affichageFlash->Ouvre() : nullptr;
            m_pDiagnostic->UpdateIniFiles();
            // A failed save returns before final saving is turned on and keeps the program
            // running, so the user can try again or leave without saving.
            if (!m_pDiagnostic->SaveFilesToFlash(affichage))
            {
                Boite("An error occurred while saving files to flash", MB_OK | MB_ICONERROR);
                if (affichageFlash)
                    affichageFlash->Ferme();
                return eFermeture::Continuer;
            }
            Sleep(1000);
            if (affichageFlash)
                affichageFlash->Ferme();
        }
        if (donnees)
            donnees->Affecte_SauvegardeFinale(true);
    }
    else if (donnees)
        donnees->Affecte_SauvegardeFinale(false);
    return commande == COMMANDE_WM_CLOSE ? eFermeture::FermetureFenetre : eFermeture::FinFeuille;
}

// Switching on with a scanner open also turns on final saving; switching off does not turn it off
// again.
bool CScanBenchApp::BasculeSuperUtilisateur()
{
    m_bSuperUtilisateur = !m_bSuperUtilisateur;
    if (m_bSuperUtilisateur && EstScannerOuvert())
        if (CGestionDonnees* donnees = m_pScanner->Donne_GestionDonnees())
            donnees->Affecte_SauvegardeFinale(true);
    return m_bSuperUtilisateur;
}

std::string CScanBenchApp::Donne_Langue() const
{
    return NomLangueAide(m_nLangueAide);
}

// texte is emptied when the key gives no value, so the returned flag is what tells that case from
// an empty text.
bool CScanBenchApp::Donne_Constante(const std::string& section, const std::string& cle,
                                    std::string& texte) const
{
    const std::optional<std::string> valeur = platform::profile_read(m_strFichierConstantes, section, cle);
    texte = valeur.value_or("");
    return valeur.has_value();
}

// Gives the name of the scanner held, open or not, and an empty string without one.
std::string CScanBenchApp::Donne_VersionScanner() const
{
    return m_pScanner ? m_pScanner->Donne_Nom() : "";
}

std::string CScanBenchApp::Donne_NomUtilisateur() const
{
    return CLoginManager::Donne_Instance()->Donne_NomLogin();
}

std::string CScanBenchApp::Donne_VersionFichier()
{
    return TQ_VERSION_FICHIER;
}

// Without a scanner or its data, an option reads as off.
bool CScanBenchApp::EstOptionDonneesPhoto(std::uint32_t masque) const
{
    if (!m_pScanner || !m_pScanner->Donne_GestionDonnees())
        return false;
    return m_pScanner->Donne_GestionDonnees()->EstModeDebug(masque);
}

/*
 * Drives the scene-balance engine for a caller that works film by film. Images and film data are
 * collected in m_pDonnees, which the kernel shares; the slow steps (start, analysis, preview, full
 * resolution, release, stop) go through Executer to the one engine thread of the process and are
 * waited for with a limit. Initialiser prepares folders and settings before Demarrer; a cycle then
 * goes from DebuterCycle through AjouterInfosImage and EffectuerAnalysePhoto to the corrections
 * and TerminerCycle. m_Verrou orders the operations, while the lock in m_pDonnees guards the
 * shared data and is not held during a wait.
 */
#include "OrbelScannerV1.h"

#include "ConversionOrbel.h"
#include "DossiersOrbel.h"
#include "NomsErreursOrbel.h"
#include "OrbelScannerV1Kernel.h"
#include "SourceParametresOrbel.h"
#include "TraceOrbel.h"

#include "spotmeasure/MesureSpots.h"

#include "platform/paths.h"
#include "platform/registry_store.h"
#include "platform/thread.h"
#include "rasterlib/Dib.h"
#include "toolbase/Fichier.h"
#include "toolbase/Ini.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr const char* SECTION_GENERALE = "GeneralSettings";

// The engine thread of the process: made, remembered and forgotten under its lock.
struct ThreadDuProcessus
{
    std::mutex Verrou;
    // Null before the first module object asks for a thread and again after ArreterThread. The
    // thread belongs to no single module object and outlives them.
    CThreadOrbel* pThread = nullptr;
};

ThreadDuProcessus& threadDuProcessus()
{
    // Built on first use; the language makes that initialisation safe when two threads arrive
    // together.
    static ThreadDuProcessus registre;
    return registre;
}

// An operation's own copy of what it renders into or from, kept until it really ends.
struct SParamsImagette : SThreadOrbelParams
{
    // The base has no virtual destructor. The bitmap is still freed because the shared_ptr is made
    // for the derived type and keeps that type's deleter after its conversion to the base.
    std::unique_ptr<CDib> Cible;
};

struct SParamsPhoto : SThreadOrbelParams
{
    // Holds the converted planes pPixels points into; stays null when the caller's pixels are used
    // directly.
    std::shared_ptr<std::vector<std::uint16_t>> Copie;
};

// A value of another registry type counts as missing, so its bytes are never read as a number.
std::optional<DWORD> lireDword(HKEY key, const char* name)
{
    DWORD type = 0;
    DWORD valeur = 0;
    DWORD taille = sizeof valeur;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&valeur), &taille) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return valeur;
}

// A key opened, never created; null when it is missing.
HKEY ouvreCle(const char* key)
{
    // The caller closes a key it receives with RegCloseKey.
    HKEY cle = nullptr;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &cle) == ERROR_SUCCESS ? cle : nullptr;
}

// Cuts a longer text so that the terminator fits. The size must be at least 1, since size - 1
// would wrap round at 0.
void copieChemin(char* destination, std::size_t size, const char* text)
{
    const std::size_t longueur = strnlen(text, size - 1);
    std::memcpy(destination, text, longueur);
    destination[longueur] = '\0';
}

} // namespace

// Builds the object even when a part is unusable and records the trouble in m_Status. The checks
// run in the order registry key, engine, thread, and a later one overwrites an earlier one:
// without the key and with bThreadMoteur false, the status ends as 1, not 4.
COrbelScannerV1::COrbelScannerV1(const _SOrbelDataInitAnalysis& init)
    : COrbelInterface(init), m_pDonnees(std::make_shared<SDonneesOrbel>())
{
    TraceOrbel("COrbelScannerV1: Début de la création");
    // The path is a plain array filled by the caller; it must be terminated before ReglageGeneral
    // reads it just below.
    m_Init.CheminSettings[TAILLE_CHEMIN_ORBEL - 1] = '\0';
    const std::filesystem::path partenaire =
        ReglageGeneral("PartnerFolder").value_or(platform::library_folder());
    m_pSource = std::make_unique<CSourceParametresOrbel>(partenaire);
    m_pListe = std::make_unique<CListeReglagesOrbel>();

    m_Defauts.EchelleBoutonNeutre = 1.0;
    m_Defauts.EchelleBoutonCouleur = 0.0;
    if (HKEY cle = ouvreCle(CLE_MERIXORB))
    {
        // The registry holds thousandths: 1500 gives 1.5. With the key present but the value
        // missing the scale is 0, whereas the 1.0 above holds only when the key itself is missing.
        m_Defauts.EchelleBoutonNeutre = lireDword(cle, "NeutralButtonScale").value_or(0) / 1000.0;
        m_Defauts.EchelleBoutonCouleur = lireDword(cle, "ColourButtonScale").value_or(0) / 1000.0;
        RegCloseKey(cle);
    }
    else
    {
        m_Status = eStatusOrbelSansCle;
    }
    // Steps from -100 to 100 with zero included: 100 + 100 + 1 = 201.
    m_Defauts.NbPasBoutons = std::abs(100) + std::abs(-100) + 1;

    m_pDonnees->DossierPartenaire = partenaire.string();
    m_pKernel = std::make_shared<COrbelScannerV1Kernel>(partenaire);
    // The kernel gets the shared data before its state is tested, and both keep it alive.
    m_pKernel->Affecte_Donnees(m_pDonnees);
    if (!m_pKernel->IsOK())
    {
        TraceOrbel("COrbelScannerV1, Création: ERREUR ORBEL Intenre invalide");
        m_Status = eStatusOrbelMoteurInutilisable;
        // From here on a null m_pKernel means an unusable engine; the methods that use it directly
        // test for that.
        m_pKernel.reset();
    }

    if (m_Init.bThreadMoteur)
    {
        ThreadDuProcessus& registre = threadDuProcessus();
        // Held over both the test and the creation, so two module objects built at once cannot
        // make two threads.
        std::lock_guard verrou(registre.Verrou);
        if (!registre.pThread)
        {
            auto* thread = new CThreadOrbel(THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL);
            // A thread that cannot start deletes itself.
            if (thread->GetThreadStatus() != CCycleThreadEx::STATUS_ARRETE ||
                thread->DemarreThread(THREAD_PRIORITY_NORMAL))
                registre.pThread = thread;
        }
        m_bThread = registre.pThread != nullptr;
        if (m_bThread)
            registre.pThread->Affecte_ManagerOrbel(m_pKernel);
    }
    else
    {
        m_Status = eStatusOrbelSansThread;
    }
    TraceOrbel("COrbelScannerV1, Création: OK");
}

// Leaves the engine thread running for other module objects; only ArreterThread ends it. An
// operation still under way keeps its own references to the kernel and, through it, the shared
// data.
COrbelScannerV1::~COrbelScannerV1()
{
    {
        std::lock_guard verrou(m_pDonnees->Verrou);
        // Also raises the cycle count, which marks the results of an analysis still running as
        // stale.
        m_pDonnees->VideImages();
    }
    m_pSource.reset();
    m_pListe.reset();
    m_pKernel.reset();
    // Set only when PrepareDossiers had to make a folder of its own, so configured folders are not
    // removed.
    if (!m_DossierTemporaire.empty())
    {
        std::error_code erreur;
        std::filesystem::remove_all(m_DossierTemporaire, erreur);
    }
}

// Reads one entry of the general section. No settings file, a missing entry and an empty value all
// give nullopt, so callers need a single fallback.
std::optional<std::string> COrbelScannerV1::ReglageGeneral(const char* key) const
{
    if (m_Init.CheminSettings[0] == '\0')
        return std::nullopt;
    std::string valeur;
    CIni ini(m_Init.CheminSettings);
    if (!ini.Donne(valeur, key, "", SECTION_GENERALE) || valeur.empty())
        return std::nullopt;
    return platform::normalise_separators(valeur);
}

// The two description forms encode 120 film differently: Document 2 for type 1, SecondCode 3 for
// type 2. Any other type is not taken for 120.
bool COrbelScannerV1::Film120() const
{
    return (m_Film.Type == 1 && m_Film.Document == 2) || (m_Film.Type == 2 && m_Film.SecondCode == 3);
}

// Picks the wait limit in milliseconds from the film last described. For an analysis that is
// 60000, or 120000 with 120 film.
std::uint32_t COrbelScannerV1::Limite(std::uint32_t normal, std::uint32_t film120) const
{
    return Film120() ? film120 : normal;
}

// Hands one operation to the engine thread and waits for its end. True means only that it ended in
// time; whether it succeeded is in params->bResultat, for the operations that pass parameters.
bool COrbelScannerV1::Executer(eOperationThreadOrbel operation,
                               const std::shared_ptr<SThreadOrbelParams>& params, std::uint32_t pollMs,
                               std::uint32_t limitMs, bool pump)
{
    CThreadOrbel* thread = nullptr;
    {
        ThreadDuProcessus& registre = threadDuProcessus();
        // Kernel, code, parameters and start go over as one unit; without the lock another module
        // object could replace one of them before the start. The wait below runs with the lock
        // released.
        std::lock_guard verrou(registre.Verrou);
        thread = registre.pThread;
        if (!thread)
            return false;
        // The operation runs on this object's own kernel, whoever gave the thread one last.
        thread->Affecte_ManagerOrbel(m_pKernel);
        thread->Affecte_Operation(operation);
        thread->Affecte_ParametresOperation(params);
        thread->LancerOperation();
    }
    return thread->AttendreFinOperation(pollMs, limitMs, !pump);
}

// Ends the thread for the whole process, not just for this object. With none running it does
// nothing and still answers true.
bool COrbelScannerV1::ArreterThread()
{
    ThreadDuProcessus& registre = threadDuProcessus();
    std::lock_guard verrou(registre.Verrou);
    if (registre.pThread && registre.pThread->GetThreadStatus() != CCycleThreadEx::STATUS_ARRETE)
    {
        registre.pThread->ExitThread();
        // Forgotten so that the next module object makes a new thread. Objects that already exist
        // get false from Executer until then.
        registre.pThread = nullptr;
    }
    return true;
}

// Settles where the engine writes. A configured folder wins; for a missing one a sub-folder of a
// single temporary folder is used, so with only PrintFolder set, the working folder becomes
// "Working" under the temporary one.
bool COrbelScannerV1::PrepareDossiers()
{
    std::filesystem::path travail;
    std::filesystem::path impression;
    if (const auto reglage = ReglageGeneral("WorkingFolder"))
        travail = *reglage;
    if (const auto reglage = ReglageGeneral("PrintFolder"))
        impression = *reglage;
    // The test on m_DossierTemporaire lets a repeated Initialiser use the same folder again
    // instead of leaving an extra one behind.
    if ((travail.empty() || impression.empty()) && m_DossierTemporaire.empty())
        m_DossierTemporaire = dossiers_orbel::CreeDossierTemporaire();
    if (travail.empty() && !m_DossierTemporaire.empty())
        travail = m_DossierTemporaire / "Working";
    if (impression.empty() && !m_DossierTemporaire.empty())
        impression = m_DossierTemporaire / "Print";
    // If the temporary folder could not be made, the path is still empty and is refused here, as
    // is a relative path from the settings.
    if (!dossiers_orbel::PrepareDossierPrive(travail) || !dossiers_orbel::PrepareDossierPrive(impression))
        return false;
    std::lock_guard verrou(m_pDonnees->Verrou);
    m_pDonnees->DossierTravail = travail.string();
    m_pDonnees->DossierImpression = impression.string();
    m_pDonnees->RacineTravail = m_DossierTemporaire.string();
    return true;
}

// Prepares registry, folders, default parameters and settings, in that order, and stops at the
// first of the last three that cannot be had. A registry key that is missing is skipped, not
// created.
bool COrbelScannerV1::Initialiser()
{
    if (HKEY cle = ouvreCle(CLE_RENDU))
    {
        const DWORD un = 1;
        RegSetValueExA(cle, "fugc", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&un), sizeof un);
        RegCloseKey(cle);
    }
    const bool dossiers = PrepareDossiers();
    if (dossiers)
    {
        if (HKEY cle = ouvreCle(CLE_MERIXORB))
        {
            const std::string travail = Donne_DossierTravail().string();
            // A REG_SZ size counts the terminator: "/tmp/a" is written as 7 bytes.
            RegSetValueExA(cle, "WorkingDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(travail.c_str()),
                           static_cast<DWORD>(travail.size() + 1));
            RegCloseKey(cle);
        }
    }
    if (!dossiers)
        return false;
    {
        std::lock_guard verrou(m_pDonnees->Verrou);
        SParametresTraitementOrbel& p = m_pDonnees->Parametres;
        // Starts from zeroed parameters, so a film described earlier is dropped. These values hold
        // until AffecterInfosFilm replaces them.
        p = SParametresTraitementOrbel{};
        p.bFilm = 1;
        p.FilmA = 78;
        p.FilmB = 2;
        p.Valeur300 = 300;
    }
    if (!m_pListe->Charger(m_Init.CheminSettings))
        return false;
    int index = m_pListe->DonneIndexSelection();
    // Settings exist but none is selected: the first is used, without recording it as the
    // selection.
    if (index < 0 && m_pListe->DonneNombre() > 0)
        index = 0;
    if (m_pListe->DonneNombre() == 0)
    {
        // With an empty list a default entry is made from what the source reads, then found again
        // by the name it was given and selected.
        m_pSource->LireParametres();
        m_pSource->LireRegions();
        const std::string nom = m_pSource->AjouterReglageDefaut(m_pListe.get());
        index = m_pListe->DonneIndexNom(nom.c_str());
        m_pListe->AffecterSelection(index);
    }
    const SReglagesOrbel* reglages = m_pListe->DonneReglages(index);
    // An index that matches no entry is expected to arrive here as null, and incomplete settings
    // are not passed to the engine.
    if (!reglages || !reglages->EstComplet())
        return false;
    AffecterParametresRenderer(*reglages);
    return true;
}

// Puts the look-up map in place, then sends the settings to the engine. A map that cannot be
// copied is traced only; the answer depends on the engine's result code alone.
bool COrbelScannerV1::AffecterParametresRenderer(const SReglagesOrbel& settings)
{
    if (!IsOK() || !m_pKernel || !m_pKernel->EstCharge())
        return false;
    TraceOrbel("*****************AffecterParametresRenderer()*********************");
    // The engine's look-up map, kept under the partner folder.
    const auto source = platform::data_root() / "Orbel" /
                        (settings.UnderExposure > 0 ? "fugc-lutMapON.map" : "fugc-lutMapOFF.map");
    const auto cible =
        std::filesystem::path(m_pDonnees->DossierPartenaire) / "dataPathItems" / "fugc" / "fugc-lutmap.map";
    CFichier carte(source.string());
    CFichier destination(cible.string());
    if (!carte.CopieFichier(destination))
        TraceOrbel("*****ERREUR******* Copie de " + source.string() + " vers " + cible.string() +
                   " impossible.");
    SParametresOrbel parametres = settings.VersMoteur();
    TraceOrbel("Appel MO_Set_ORBEL_Params()...");
    const auto code = m_pKernel->AffecteParametresMoteur(parametres);
    // Both an absent code and a failure code count as failure; 0, 200 and 900 are the successes.
    const bool ok = code && DonneNomErreur(*code);
    TraceOrbel(ok ? "MO_Set_Orbel_Params() OK."
                  : "*****ERREUR******* MO_Set_Orbel_Params() a renvoyé FALSE.");
    return ok;
}

// Starts the engine on its thread, waiting up to 80 seconds in modes 0 and 1.
bool COrbelScannerV1::Demarrer()
{
    if (!m_bThread)
        return false;
    // Must come before the operation, with RelierMoteur after it; the second call is made even
    // when the wait failed.
    m_pSource->LibererMoteur();
    TraceOrbel("COrbelScannerV1, Demarrer(): Lancement Opération");
    bool attente = true;
    if (m_Init.ModeAttente == 0 || m_Init.ModeAttente == 1)
        attente = Executer(eOperationOrbelDemarrer, nullptr, 100, 80000, Pompe());
    else
        Executer(eOperationOrbelDemarrer, nullptr, 100, 0, false);
    if (!attente)
        TraceOrbel("COrbelScannerV1, Demarrer(): NOK");
    TraceOrbel("COrbelScannerV1, Demarrer(): OK");
    m_pSource->RelierMoteur();
    // An engine that did not start is no success, even when the wait ended in time.
    return attente && IsOK() && m_pKernel && m_pKernel->IsOK();
}

bool COrbelScannerV1::Arreter()
{
    if (!m_bThread)
        return false;
    // Held until the wait ends, so stop, release, analysis and correction calls coming from
    // different threads follow one another.
    std::lock_guard verrou(m_Verrou);
    TraceOrbel("COrbelScannerV1, Arreter(): Lancement Opération");
    const bool ok = Executer(eOperationOrbelArreter, nullptr, 10, 80000, Pompe());
    TraceOrbel(ok ? "COrbelScannerV1, Arreter(): OK" : "COrbelScannerV1, Arreter(): NOK");
    return ok;
}

// Begins a film: the image list is emptied and result files of earlier films are deleted. It needs
// no engine thread and answers true even when a file could not be removed.
bool COrbelScannerV1::DebuterCycle()
{
    std::string travail;
    std::string impression;
    std::string imagette;
    std::string rendu;
    {
        // The names are copied under the lock and the files deleted after it, so slow disk work
        // does not block the engine thread's access to the shared data.
        std::lock_guard verrou(m_pDonnees->Verrou);
        m_pDonnees->VideImages();
        travail = m_pDonnees->DossierTravail;
        impression = m_pDonnees->DossierImpression;
        imagette = m_pDonnees->NomImagette;
        rendu = m_pDonnees->NomRendu;
    }
    // Only what the engine wrote for the bridge goes; whatever else lies there stays.
    for (const std::string& dossier : {travail, impression})
    {
        if (dossier.empty())
            continue;
        // With the default names this matches OrbelThumbnail*.bmp and, on the next line,
        // OrbelRendered*.jpg, in both folders.
        dossiers_orbel::EffaceResultats(dossier, imagette, ".bmp");
        dossiers_orbel::EffaceResultats(dossier, rendu, ".jpg");
    }
    return true;
}

bool COrbelScannerV1::TerminerCycle()
{
    if (!m_bThread)
        return false;
    {
        std::lock_guard verrou(m_pDonnees->Verrou);
        // Emptied before the release is started, so the list is clear even if that operation fails
        // or runs out of time.
        m_pDonnees->VideImages();
    }
    std::lock_guard verrou(m_Verrou);
    TraceOrbel("COrbelScannerV1, TerminerCycle(): Lancement Operation");
    const bool ok = Executer(eOperationOrbelLiberer, nullptr, 10, 80000, Pompe());
    TraceOrbel(ok ? "COrbelScannerV1, TerminerCycle(): OK" : "COrbelScannerV1, TerminerCycle(): NOK");
    return ok;
}

// Translates the caller's film description into the engine's codes. The copy in m_Film also
// decides the wait limits, so a film should be described before its images are analysed.
bool COrbelScannerV1::AffecterInfosFilm(SInfosFilmOrbel* film)
{
    if (!film)
        return false;
    m_Film = *film;
    const bool aps = (film->Type == 1 && film->Document == 1) || (film->Type == 2 && film->SecondCode == 1);
    std::lock_guard verrou(m_pDonnees->Verrou);
    SParametresTraitementOrbel& p = m_pDonnees->Parametres;
    // 120 film gives 3, APS 1 and everything else 0: type 2 with SecondCode 1 is APS and gives 1,
    // while type 1 with Document 0 gives 0.
    p.FormatFilm = Film120() ? 3 : aps ? 1 : 0;
    // Media 3, none, falls to 0 like a negative.
    p.CodeMedia = film->Media == 1 ? 1 : film->Media == 2 ? 2 : 0;
    p.Valeur300 = 300;
    p.FilmA = film->ValeurA;
    p.FilmB = film->ValeurB;
    // Both values are needed: 78 and 2 set the flag, 78 and 0 clear it.
    p.bFilm = film->ValeurA != 0 && film->ValeurB != 0;
    return true;
}

// Adds an image to the list or replaces the one with the same id. Without conversion the list
// keeps the caller's pixel pointer, so that buffer must stay valid as long as the image is listed.
bool COrbelScannerV1::AjouterInfosImage(SInfosImageOrbel* image)
{
    if (!image)
        return false;
    // Both sizes must reach the minimum, and the preview may not exceed the full resolution in
    // either direction.
    if (image->LargeurPreview < TAILLE_MIN_LARGEUR || image->HauteurPreview < TAILLE_MIN_HAUTEUR ||
        image->LargeurHR < TAILLE_MIN_LARGEUR || image->HauteurHR < TAILLE_MIN_HAUTEUR ||
        image->LargeurPreview > image->LargeurHR || image->HauteurPreview > image->HauteurHR)
    {
        // One refused image makes IsOK false from now on, which also makes Demarrer and
        // AffecterParametresRenderer answer false.
        m_Status = eStatusOrbelImageRefusee;
        TraceOrbel("Paramètres Invalides, consideré comme OK.");
        return false;
    }
    TraceOrbel("Ecriture des Infos d'Images dans la Liste interne...");
    SImageOrbel nouvelle;
    nouvelle.Infos = *image;
    TraceOrbel("Conversion du Buffer d'Image...");
    if (m_Init.ConversionPrescan)
    {
        nouvelle.pCopie =
            ConvertirRawFormatOrbelPlanar(image->pPixels, image->LargeurPreview, image->HauteurPreview);
        // A missing source leaves both the list and the status as they were.
        if (!nouvelle.pCopie)
            return false;
        // Only the list's copy is redirected; the caller's structure keeps its own pointer. The
        // planes stay in place when the entry is moved, because only the shared_ptr changes hands.
        nouvelle.Infos.pPixels = nouvelle.pCopie->data();
    }
    TraceOrbel("OK.");
    {
        std::lock_guard verrou(m_pDonnees->Verrou);
        auto& images = m_pDonnees->Images;
        // The old entry goes with its analysis result and corrections, so a resubmitted image
        // starts afresh.
        std::erase_if(images, [&](const SImageOrbel& i) { return i.Infos.IdImage == image->IdImage; });
        // Inserting before the first larger id keeps the ids ascending: 2 added to 1 and 3 lands
        // before 3.
        const auto place =
            std::find_if(images.begin(), images.end(),
                         [&](const SImageOrbel& i) { return i.Infos.IdImage > image->IdImage; });
        images.insert(place, std::move(nouvelle));
    }
    TraceOrbel("Ecriture infos Image OK.");
    TraceOrbel(LIGNE_ETOILES);
    return true;
}

bool COrbelScannerV1::EffectuerAnalysePhoto()
{
    if (!m_bThread)
        return false;
    std::lock_guard verrou(m_Verrou);
    // make_shared value-initialises the structure, so bResultat is false until the thread writes
    // it.
    auto params = std::make_shared<SThreadOrbelParams>();
    TraceOrbel("COrbelScannerV1, EffectuerAnalysePhoto(): Lancement Operation");
    const bool attente = Executer(eOperationOrbelAnalyse, params, 100, Limite(60000, 120000), Pompe());
    // The result is read only after a wait that ended in time; otherwise the thread might still be
    // writing it.
    const bool ok = attente && params->bResultat;
    TraceOrbel(ok ? "COrbelScannerV1, EffectuerAnalysePhoto(): OK"
                  : "COrbelScannerV1, EffectuerAnalysePhoto(): NOK");
    return ok;
}

// Looks the image up by the id in the engine's result, not by the id it was added under. The
// answer is false only for a null status.
bool COrbelScannerV1::DonnerStatusPhoto(SStatusPhotoOrbel* status)
{
    if (!status)
        return false;
    std::lock_guard verrou(m_pDonnees->Verrou);
    for (const SImageOrbel& image : m_pDonnees->Images)
    {
        if (image.Resultat.IdFrame == status->IdImage)
        {
            status->bPhoto = image.Resultat.bFlag != 0;
            status->Niveau = image.Resultat.Niveau;
            return true;
        }
    }
    // The driver relies on this answer for an image the engine never analysed.
    status->bPhoto = false;
    status->Niveau = 0.0f;
    return true;
}

// Measures the spots on the preview and stores the corrections derived from them with the image.
// The pixels are read as 16-bit planes, so a packed preview must have been converted when it was
// added.
bool COrbelScannerV1::AffecterSpot(std::int32_t imageId, SSettingsSpotChouchou* spots)
{
    if (!spots)
        return false;
    // Held during the measurement too, since emptying the list could free the planes being read.
    std::lock_guard verrou(m_pDonnees->Verrou);
    SImageOrbel* image = m_pDonnees->Image(imageId);
    if (!image || !image->Infos.pPixels ||
        !MesureSpotsPlans(static_cast<const std::uint16_t*>(image->Infos.pPixels),
                          image->Infos.LargeurPreview, image->Infos.HauteurPreview, spots))
        return false;
    const SSpotChouchou& densite = spots->spots[0];
    const SSpotChouchou& couleur = spots->spots[1];
    std::int32_t canaux[3] = {0, 0, 0};
    if (couleur.EstActif())
    {
        for (int c = 0; c < 3; ++c)
            canaux[c] = static_cast<std::int32_t>((couleur.result >> (8 * c)) & 0xFF);
        if (couleur.value != 100.0)
        {
            // The percentage loses its fraction first, then the integer division truncates: at
            // 50.9 the factor is 50, and 30, 10 and 20 become 15, 5 and 10.
            const auto pourcent = static_cast<std::int32_t>(std::trunc(couleur.value));
            for (auto& canal : canaux)
                canal = pourcent * canal / 100;
        }
    }
    // Truncated before the subtraction: a value of 0.5 and a result of 100 give 100, hence a
    // neutral of 11. A sum above 111 gives a negative one.
    const auto t = std::trunc(densite.value + static_cast<double>(densite.result));
    const auto neutre = static_cast<std::int32_t>(std::trunc(111.0 - t));
    SCorrectionImageOrbel& corrections = image->Corrections;
    // Set even when both spots are inactive; the four values are then 0 and replace any earlier
    // correction.
    corrections.bCorrection = 1;
    corrections.Neutre = densite.EstActif() ? neutre : 0;
    corrections.Rouge = canaux[0];
    corrections.Vert = canaux[1];
    corrections.Bleu = canaux[2];
    return true;
}

// Renders a corrected preview into the caller's bitmap, which is left untouched on failure.
bool COrbelScannerV1::CorrigerImagette(SDemandeImagetteOrbel* request)
{
    if (!request || !m_bThread)
        return false;
    CDib* cible = request->pCible;
    if (!cible || !cible->IsOK())
        return false;
    std::lock_guard verrou(m_Verrou);
    // Rendered into a bitmap of the operation's own, copied over the caller's once it is done.
    auto params = std::make_shared<SParamsImagette>();
    // Same size and 24 bits, so that its rows match the caller's bitmap. The copy below uses the
    // caller's pitch for both, which requires a 24-bit target.
    params->Cible =
        std::make_unique<CDib>(static_cast<int>(cible->Width()), static_cast<int>(cible->Height()), 24);
    params->IdImage = request->IdImage;
    params->bBasseResolution = request->bBasseResolution;
    params->pCible = params->Cible.get();
    TraceOrbel("CorrigerImagette: Lancement Opération");
    // The last argument is false whatever the wait mode, so the caller's messages are not
    // dispatched during a preview.
    const bool attente = Executer(eOperationOrbelImagette, params, 10, Limite(150000, 300000), false);
    const bool ok = attente && params->bResultat;
    if (ok)
        std::memcpy(cible->GetBits(), params->Cible->GetBits(),
                    static_cast<std::size_t>(cible->Pitch()) * static_cast<std::size_t>(cible->Height()));
    TraceOrbel(ok ? "CorrigerImagette: OK" : "CorrigerImagette: NOK");
    return ok;
}

// Renders one full-resolution image to a JPEG file. Pixels that are not converted here are read
// from the caller's buffer, which must stay valid until the operation has ended.
bool COrbelScannerV1::CorrectionPhoto(SDemandePhotoOrbel* request)
{
    if (!m_bThread || !request)
        return false;
    auto params = std::make_shared<SParamsPhoto>();
    params->pPixels = request->pPixels;
    if (request->bPacke && m_Init.ConversionHR)
    {
        int largeur = 0;
        int hauteur = 0;
        {
            // Released before the conversion, which needs only the two sizes.
            std::lock_guard verrou(m_pDonnees->Verrou);
            if (const SImageOrbel* image = m_pDonnees->Image(request->IdImage))
            {
                largeur = image->Infos.LargeurHR;
                hauteur = image->Infos.HauteurHR;
            }
        }
        // An image the list does not hold has no size to convert at.
        if (largeur == 0 || hauteur == 0)
            return false;
        params->Copie = ConvertirRawFormatOrbelPlanar(request->pPixels, largeur, hauteur);
        if (!params->Copie)
            return false;
        params->pPixels = params->Copie->data();
    }
    params->IdImage = request->IdImage;
    params->bNonPacke = !request->bPacke;
    // Terminates the caller's own array: at most 259 characters remain, which fit the 263 of the
    // operation's copy.
    request->Destination[TAILLE_CHEMIN_ORBEL - 1] = '\0';
    copieChemin(params->Destination, sizeof params->Destination, request->Destination);
    std::lock_guard verrou(m_Verrou);
    TraceOrbel("CorrectionPhoto: Lancement Opération");
    const bool attente = Executer(eOperationOrbelHiRes, params, 10, Limite(150000, 300000), Pompe());
    const bool ok = attente && params->bResultat;
    TraceOrbel(ok ? "CorrectionPhoto: OK" : "CorrectionPhoto: NOK");
    return ok;
}

// The returned list is a copy, but its entries share the converted planes and keep them alive
// after the original list is emptied.
std::vector<SImageOrbel> COrbelScannerV1::Donne_Images() const
{
    std::lock_guard verrou(m_pDonnees->Verrou);
    return m_pDonnees->Images;
}

SParametresTraitementOrbel COrbelScannerV1::Donne_Parametres() const
{
    std::lock_guard verrou(m_pDonnees->Verrou);
    return m_pDonnees->Parametres;
}

std::filesystem::path COrbelScannerV1::Donne_DossierTravail() const
{
    // Returned by value, so the path stays usable after the lock is released.
    std::lock_guard verrou(m_pDonnees->Verrou);
    return m_pDonnees->DossierTravail;
}

std::filesystem::path COrbelScannerV1::Donne_DossierImpression() const
{
    std::lock_guard verrou(m_pDonnees->Verrou);
    return m_pDonnees->DossierImpression;
}

/*
 * Drives the burning engine through a complete burn. A disc set is first turned into an image, the
 * disc is then checked against that image's size, and finally the image is burnt while the calling
 * thread polls the engine. The outcome of the image step is remembered, so that a refused image
 * stops the later burn with the same reason. Each stage reports through the shared record, and the
 * engine signals the end of the burn from its own thread through atomics. Engine calls act on the
 * currently selected device, so the stages select this burner's recorder first.
 */
#include "discwriter/GraveurBinMagic.h"

#include "discwriter/AppelsMoteur.h"

#include "platform/clock.h"

#include "toolbase/Repertoire.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

// Ten tries with nine waits of 500 ms give a disc about 4.5 seconds to become readable.
constexpr int kTentativesDisque = 10;
constexpr DWORD kAttenteDisqueMs = 500;
constexpr DWORD kAttenteGravureMs = 200;
constexpr std::size_t kLongueurVolume = 11;
constexpr int kCacheMo = 32;

// The disc kinds each disc set type accepts.
struct SAccepte
{
    int type;
    bool cd;
    bool dvd;
};
// Type 5 accepts no disc; a type without a row, such as 2, is refused as well.
constexpr std::array<SAccepte, 6> kTypesAcceptes{{
    {1, true, false},
    {3, true, false},
    {4, false, true},
    {5, false, false},
    {6, true, true},
    {7, true, false},
}};

} // namespace

bool CGraveurBinMagic::EstCD(int kind)
{
    return kind == 2 || kind == 3;
}

bool CGraveurBinMagic::EstDVD(int kind)
{
    return kind == 5 || kind == 7 || kind == 9 || kind == 10 || kind == 11;
}

// A subset of the DVD kinds: those whose reported room is corrected to the full capacity. Kinds 5
// and 11 are used as the engine reports them.
bool CGraveurBinMagic::EstDVDCorrige(int kind)
{
    return kind == 7 || kind == 9 || kind == 10;
}

bool CGraveurBinMagic::TypeAccepte(int type, int kind)
{
    const auto ligne = std::find_if(kTypesAcceptes.begin(), kTypesAcceptes.end(),
                                    [type](const SAccepte& accepte) { return accepte.type == type; });
    // Kind 9 is accepted for types 4 and 6 but refused for type 1.
    return ligne != kTypesAcceptes.end() && ((ligne->cd && EstCD(kind)) || (ligne->dvd && EstDVD(kind)));
}

CGraveurBinMagic::CGraveurBinMagic(unsigned, bool test, unsigned speed, int type) : CGraveur(test, speed)
{
    // Both base classes have an m_TypeCD, so the name must be qualified.
    CGraveur::m_TypeCD = type;
    // Valid only once a device that can write is found.
    m_bValide = false;
    const SAppelsMoteur& moteur = AppelsMoteur();
    const int nombre = moteur.GetDeviceCount();
    for (int i = 0; i < nombre; ++i)
    {
        moteur.SelectDevice(static_cast<unsigned char>(i));
        if (!moteur.DeviceIsBurner())
            continue;
        m_bValide = true;
        m_Peripherique = i;
        const int vitesse = moteur.GetDeviceMaxWriteSpeed();
        // A device speed of 0 falls back to the engine's general maximum.
        m_VitesseMaximale = static_cast<short>(vitesse != 0 ? vitesse : moteur.GetMaxWriteSpeed());
        break;
    }
}

bool CGraveurBinMagic::SelectionneGraveur()
{
    // No recorder was found at construction, so the engine's selection is left alone.
    if (m_Peripherique < 0)
        return false;
    AppelsMoteur().SelectDevice(static_cast<unsigned char>(m_Peripherique));
    return true;
}

void CGraveurBinMagic::RapporteEtape(int etape)
{
    // Clears the error, status and question of the previous report, which would otherwise go out
    // with this step.
    m_Infos.Reset(true);
    m_Infos.Affecte_CodeEtape(etape);
    Rapporte();
}

// Creates the parents first, by recursion: "/a/b" asks the engine for "a" under "", then "b" under
// "/a". An empty last part, as after a trailing separator, counts as done.
bool CGraveurBinMagic::CreateDir(const std::string& path)
{
    const std::size_t separateur = path.find_last_of("/\\");
    const std::string parent = separateur == std::string::npos ? std::string() : path.substr(0, separateur);
    const std::string nom = separateur == std::string::npos ? path : path.substr(separateur + 1);
    if (!parent.empty() && !CreateDir(parent))
        return false;
    return nom.empty() || AppelsMoteur().CreateDir(parent.c_str(), nom.c_str()) != 0;
}

std::string CGraveurBinMagic::RaisonMoteur(const std::string& defaut)
{
    const char* raison = AppelsMoteur().GetLastError();
    // A null or empty engine message gives way to the caller's text.
    return raison && *raison ? std::string(raison) : defaut;
}

void CGraveurBinMagic::RapporteEchec(int status, const std::string& raison)
{
    m_Infos.Reset(true);
    m_Infos.Affecte_bErreur(true);
    m_Infos.Affecte_CodeStatus(status);
    m_Infos.Affecte_MessageErreur(raison.empty() ? std::string(MESSAGE_ECHEC)
                                                 : std::string(MESSAGE_ECHEC) + ": " + raison);
    Rapporte();
}

bool CGraveurBinMagic::RemplitImage(CRepertoire* repertoire)
{
    const SAppelsMoteur& moteur = AppelsMoteur();
    // These types put the given folder at the disc's root, subfolders included. A null folder adds
    // nothing and is not an error.
    if (CGraveur::m_TypeCD != TYPE_SAUVEGARDE && CGraveur::m_TypeCD != TYPE_REPERTOIRE_NOMME)
        return !repertoire || moteur.InsertDir("\\", repertoire->Donne_NomComplet().c_str(), "*.*", 1, 0);
    // Checked before anything is inserted; the reason set here takes precedence over the engine's.
    if (!Donne_Manquants().empty())
    {
        m_RaisonImage = "the folder \"" + Donne_Manquants().front() + "\" does not exist";
        return false;
    }
    // The disc folder must exist before its content is inserted into it.
    for (const SEntreeGravure& entree : m_Entrees)
        if (!CreateDir(entree.destination) ||
            !moteur.InsertDir(entree.destination.c_str(), entree.source.c_str(), "*.*", 1, 0))
            return false;
    return true;
}

void CGraveurBinMagic::AjouteListeRepertoires(CListeObjetsGravure* liste, CRepertoire* repertoire)
{
    // With nothing to write, the image and its state stay as they were.
    if (!liste && !repertoire)
        return;
    const SAppelsMoteur& moteur = AppelsMoteur();
    SelectionneGraveur();
    RapporteEtape(CInfosGravure::ETAPE_CONSTRUCTION_IMAGE);
    // Must come before RemplitImage, which reads the entries and missing folders worked out here.
    ConstruitListe(CGraveur::m_TypeCD, repertoire, liste);
    moteur.ClearAll();
    // Refused until proven otherwise: only a successful Prepare changes this, so each failing path
    // below leaves an image that will not be burnt.
    m_Image = eImage::REFUSEE;
    m_RaisonImage.clear();
    // Every part of the image must be there: one refused is a burn that would lose files.
    if (m_bMultiSession && !moteur.ImportSession(0, "\\"))
        m_RaisonImage = RaisonMoteur("the disc's last session cannot be read");
    else if (!RemplitImage(repertoire))
    {
        // Keeps a reason already given, such as a missing folder, and asks the engine only when
        // there is none.
        if (m_RaisonImage.empty())
            m_RaisonImage = RaisonMoteur("the image cannot be made");
    }
    else
    {
        // The image is made once, with the settings of its burn.
        moteur.SetVolumeID(m_IdentifiantCD.substr(0, kLongueurVolume).c_str());
        moteur.SetCacheSize(kCacheMo);
        if (moteur.Prepare())
            m_Image = eImage::CONSTRUITE;
        else
            m_RaisonImage = RaisonMoteur("the image cannot be made");
    }
    if (m_Image == eImage::REFUSEE)
    {
        RapporteEchec(CInfosGravure::STATUS_ECHEC_LANCEMENT, m_RaisonImage);
        return;
    }
    RapporteEtape(CInfosGravure::ETAPE_IMAGE_CONSTRUITE);
}

int CGraveurBinMagic::AnalyseDisque(bool avecPlace)
{
    const SAppelsMoteur& moteur = AppelsMoteur();
    int genre = 0;
    for (int tentative = 0; tentative < kTentativesDisque; ++tentative)
    {
        // The kind is read only once the unit is ready; 0 means not recognised yet and leads to
        // another try.
        if (moteur.TestUnitReady() && (genre = moteur.DiscIs()) != 0)
            break;
        genre = 0;
        // No wait after the last try, as nothing follows it.
        if (tentative + 1 < kTentativesDisque)
            Sleep(kAttenteDisqueMs);
    }
    if (!EstCD(genre) && !EstDVD(genre))
        return CInfosGravure::STATUS_MEDIA_INVALIDE;
    if (!TypeAccepte(CGraveur::m_TypeCD, genre))
        return CInfosGravure::STATUS_MEDIA_INVALIDE;
    // A disc that cannot be written is either finalised or unusable, and the operator is told
    // which.
    if (!moteur.Writable())
        return moteur.GetFinalizeDisc() ? CInfosGravure::STATUS_FINALISE
                                        : CInfosGravure::STATUS_MEDIA_INVALIDE;
    if (!avecPlace)
        return CInfosGravure::STATUS_VIERGE;
    unsigned long libre = 2 * moteur.GetFreeBlocksOnDisc();
    const unsigned long total = 2 * moteur.GetTotalBlocksOnDisc();
    const bool corrige = EstDVDCorrige(genre);
    // For the corrected kinds, used space shows that there is data; for the others, the session
    // count does.
    const bool donnees = corrige ? libre != total : moteur.SessionsOnDisc() >= 1;
    int status = donnees ? CInfosGravure::STATUS_DONNEES : CInfosGravure::STATUS_VIERGE;
    // Adds the capacity the disc did not report: total 4500000 and 1000000 free give 1090000 KiB.
    // A blank disc counts as 4590000 KiB.
    if (corrige && total < CAPACITE_DVD_KO)
        libre = donnees ? libre + CAPACITE_DVD_KO - total : CAPACITE_DVD_KO;
    // The image built is what the disc must hold: its directories, both name trees and padding as well as
    // the files' data.
    const unsigned long requis = m_Image == eImage::CONSTRUITE
                                     ? 2 * moteur.GetImageSize()
                                     : static_cast<unsigned long>(std::max(0, m_TailleRequiseKo));
    // An exact fit is enough. With data on the disc, 300000 KiB free and 350000 needed, the status
    // is 256 + 65536 = 65792.
    if (libre < requis)
        status += CInfosGravure::STATUS_PLACE_INSUFFISANTE;
    return status;
}

bool CGraveurBinMagic::VerifieDisque(bool avecPlace)
{
    SelectionneGraveur();
    RapporteEtape(CInfosGravure::ETAPE_ANALYSE_CD);
    bool resultat = false;
    while (true)
    {
        const int status = AnalyseDisque(avecPlace);
        m_Infos.Reset(true);
        m_Infos.Affecte_bErreur(false);
        m_Infos.Affecte_CodeStatus(status);
        m_Infos.Affecte_MessageErreur(MESSAGE_MEDIA);
        // The question is asked for a good disc too: the operator's choice, not the status,
        // decides the result.
        m_Infos.Affecte_bDialogueNecessaire(true);
        // Without a progress function nobody can answer, so the check ends as refused.
        if (!Rapporte())
            break;
        const eComportementSouhaite choix = m_Infos.Donne_eComportement();
        // Goes back to a full analysis, since the disc may have been changed meanwhile.
        if (choix == COMPORTEMENT_VERIFIE_ENCORE)
            continue;
        resultat = choix == COMPORTEMENT_CONTINUE;
        break;
    }
    // Sent however the check ended, to close the analysis step opened above.
    RapporteEtape(CInfosGravure::ETAPE_ANALYSE_TERMINEE);
    return resultat;
}

bool CGraveurBinMagic::VerifierPresenceCD()
{
    return VerifieDisque(false);
}

bool CGraveurBinMagic::VerifierCD()
{
    return VerifieDisque(true);
}

// Blocks its thread until the burn is over, so it belongs on the burn thread. An image that was
// never prepared is not refused here, which is why the settings are given to the engine again.
bool CGraveurBinMagic::LanceGravure()
{
    const SAppelsMoteur& moteur = AppelsMoteur();
    SelectionneGraveur();
    Affecte_AvancementPourcent(0);
    moteur.SetVolumeID(m_IdentifiantCD.substr(0, kLongueurVolume).c_str());
    moteur.SetCacheSize(kCacheMo);
    // Asks for one more than the chosen speed, within the engine's byte: 4 becomes 5, and 300
    // becomes 255.
    moteur.SetWriteSpeed(static_cast<unsigned char>(std::min(m_Speed + 1, 255u)));
    moteur.SetTestWrite(m_bTest ? 1 : 0);
    // The forced burn-proof flag is only kept: the engine burns with its own underrun protection.
    m_Infos.Reset(true);
    // Cleared before the first possible return, so that an earlier burn's success is not taken for
    // this one's.
    m_bSuccesGravure = false;
    // An image that could not be built whole is never burnt.
    if (m_Image == eImage::REFUSEE)
    {
        RapporteEchec(CInfosGravure::STATUS_ECHEC_LANCEMENT, m_RaisonImage);
        return false;
    }
    // Must be set before Burn: the completion may run on the engine's thread before Burn returns.
    // Set afterwards, it could overwrite the completion's false and the loop below would never
    // end.
    m_bGravureEnCours = true;
    if (!moteur.Burn(&CGraveurBinMagic::WriteDone, this))
    {
        // The engine did not start, so the flag is taken back here instead of by the completion.
        m_bGravureEnCours = false;
        RapporteEchec(CInfosGravure::STATUS_ECHEC_LANCEMENT, RaisonMoteur(""));
        return false;
    }
    // A first look right after the start, so that even a short burn is seen writing.
    do
    {
        GestionCallback(moteur.GetComponentState());
        // Sets the polling pace; the end of a burn is noticed at most about 200 ms late.
        Sleep(kAttenteGravureMs);
    } while (m_bGravureEnCours);
    m_Infos.Affecte_CodeEtape(CInfosGravure::ETAPE_GRAVURE_FAITE);
    // Follows the loop, so the completion has already stored its result.
    if (!m_bSuccesGravure)
        RapporteEchec(CInfosGravure::STATUS_ECHEC_GRAVURE, RaisonMoteur("the burn failed"));
    return m_bSuccesGravure;
}

int CGraveurBinMagic::GestionCallback(int etatMoteur)
{
    const SAppelsMoteur& moteur = AppelsMoteur();
    // The record starts fresh at each poll, and only the states below send it.
    m_Infos.Reset(true);
    switch (etatMoteur)
    {
    case BURNENGINE_STATE_WRITING:
    {
        const unsigned long taille = moteur.GetImageSize();
        // An empty image has nothing to divide by: it reports no progress.
        const int pourcent = taille == 0 ? 0 : static_cast<int>(moteur.GetBlocksWritten() * 100 / taille);
        m_Infos.Affecte_CodeEtape(CInfosGravure::ETAPE_GRAVURE);
        m_Infos.Affecte_Avancement(pourcent);
        // Also kept outside the record, for threads that read the percentage directly.
        Affecte_AvancementPourcent(pourcent);
        Rapporte();
        break;
    }
    case BURNENGINE_STATE_FINISHED:
        m_Infos.Affecte_CodeEtape(CInfosGravure::ETAPE_FIN_MOTEUR);
        m_Infos.Affecte_Avancement(100);
        Rapporte();
        break;
    // Closing has no step code of its own and is reported with the analysis code.
    case BURNENGINE_STATE_CLOSING:
        m_Infos.Affecte_CodeEtape(CInfosGravure::ETAPE_ANALYSE_CD);
        Rapporte();
        break;
    // Other states send nothing; the last report stands.
    default:
        break;
    }
    return 1;
}

// On the engine's thread: only the atomics the burn thread polls are written here.
void CGraveurBinMagic::WriteDone(int erreur, void* graveur)
{
    // The pointer given to Burn, so the burner must stay alive until this has run.
    auto* self = static_cast<CGraveurBinMagic*>(graveur);
    AppelsMoteur().EjectMedium();
    self->m_bSuccesGravure = erreur == 0;
    self->m_AvancementPourcent = 0;
    // Must stay last: once it is false, the burn thread leaves its loop, reads the result and may
    // let the burner be deleted.
    self->m_bGravureEnCours = false;
}

bool CGraveurBinMagic::StoppeGravure()
{
    AppelsMoteur().AbortBurn();
    Affecte_AvancementPourcent(0);
    // True while the completion has not run yet: the abort is a request, and the burn thread still
    // has to see the burn end.
    return m_bGravureEnCours;
}

void CGraveurBinMagic::OuvrirChariot()
{
    // Without a recorder of its own, the burner must not act on whatever device is selected.
    if (SelectionneGraveur())
        AppelsMoteur().EjectMedium();
}

void CGraveurBinMagic::LockMedium()
{
    if (SelectionneGraveur())
        AppelsMoteur().LockMedium();
}

void CGraveurBinMagic::UnlockMedium()
{
    if (SelectionneGraveur())
        AppelsMoteur().UnlockMedium();
}

int CGraveurBinMagic::Donne_SpeedMaximale()
{
    const SAppelsMoteur& moteur = AppelsMoteur();
    // Without a recorder this is the initial -1.
    if (!SelectionneGraveur())
        return m_VitesseMaximale;
    int vitesse = moteur.GetDeviceMaxWriteSpeed();
    if (vitesse == 0)
        vitesse = moteur.GetMaxWriteSpeed();
    // The engine's figure is divided by 8 for a DVD, dropping the remainder: 130 gives 16. The
    // result therefore depends on the disc present.
    if (EstDVD(moteur.DiscIs()))
        vitesse /= 8;
    // Est_SpeedSupportee compares against this stored value, so its range follows the disc seen at
    // the latest call.
    m_VitesseMaximale = static_cast<short>(vitesse);
    return vitesse;
}

bool CGraveurBinMagic::Est_SpeedSupportee(int speed)
{
    // With no recorder the maximum is -1 and every speed is refused.
    return speed >= 1 && speed <= m_VitesseMaximale;
}

bool CGraveurBinMagic::EstBurnProof()
{
    return AppelsMoteur().GetBurnProof() == 1;
}

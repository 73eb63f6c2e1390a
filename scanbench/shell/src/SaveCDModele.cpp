/*
 * Holds the logic of the CD burning dialog: folder list, writer, command states, status text and
 * progress. Init fills the speeds, Grave starts a burn, and repeated calls to Tic turn the
 * writer's state into text and percentage. Tic returns true when the writer waits for a decision,
 * which Decide then gives. The Active methods only record in m_Commandes what is enabled and what
 * has the focus. Without a writer or its thread, no burn can start.
 */
#include "shell/SaveCDModele.h"

#include "discwriter/ListeObjetsGravure.h"

#include "toolbase/IniLecture.h"
#include "toolbase/Repertoire.h"

#include "platform/message_box.h"
#include "platform/paths.h"

#include <algorithm>

namespace
{

constexpr const char* kSection = "PARAMETRES";
constexpr const char* kTitre = "Save CD";

// Only OK counts as yes; Cancel or any other result is a no.
bool Oui(UINT type, const char* text)
{
    return platform::message_box(text, kTitre, type) == IDOK;
}

} // namespace

std::string CSaveCDModele::FichierParametres()
{
    return (platform::data_root() / "Parametres" / "SaveCD.ini").string();
}

CSaveCDModele::CSaveCDModele(int cdType, const std::vector<std::string>& folders, std::string volume,
                             const SelectionGraveurCD& selection, std::string settingsFile)
    : m_Liste(std::make_unique<CListeObjetsGravure>()), m_Volume(std::move(volume))
{
    if (settingsFile.empty())
        settingsFile = FichierParametres();
    CIniLecture ini(settingsFile.c_str(), kSection);
    ini.Donne(&m_AspiUsed, "ASPIUsed", 0);
    for (const std::string& folder : folders)
        m_Liste->AjouteRepertoire(new CRepertoire(folder));
    // The selection function may be empty, in which case m_Graveur stays null.
    if (selection)
        m_Graveur = selection(m_AspiUsed, cdType, false, "");
    // Without a writer there is nothing to burn with: no thread is made.
    if (!m_Graveur)
        return;
    // No progress callback is used: ProgressionGravure asks the writer for the percentage instead.
    m_Graveur->EnregistrerFonctionAvancement(nullptr);
    m_Thread = m_Graveur->DemarreThread(0);
    int burnProof = 2;
    int speed = 4;
    ini.Donne(&burnProof, "BURNPROOF", 2);
    ini.Donne(&speed, "SPEED", 4);
    // BURNPROOF 0 turns the protection off, 2 follows what the writer reports, and any other value
    // forces it on. A missing key counts as 2.
    const bool protection = burnProof == 0 ? false : burnProof == 2 ? m_Graveur->EstBurnProof() : true;
    m_Graveur->Affecte_Speed(speed);
    m_Graveur->ForceBurnProof(protection);
    m_Graveur->Affecte_bMultiSession(true);
}

// The thread borrows the list: it ends first, the writer goes last.
CSaveCDModele::~CSaveCDModele()
{
    if (m_Graveur && m_Thread)
        m_Graveur->ExitThread();
    m_Liste->Vide();
    m_Liste.reset();
    m_Graveur.reset();
}

void CSaveCDModele::Init()
{
    if (!m_Graveur || !m_Thread)
    {
        m_Statut = TEXTE_SANS_GRAVEUR;
        platform::message_box(TEXTE_SANS_GRAVEUR, kTitre, MB_OK | MB_ICONERROR);
        ActiveVitesse(false);
        ActiveGravure(false);
        ActiveSortie(true);
        return;
    }
    m_Graveur->Affecte_IdentifiantCD(m_Volume);
    const int maximum = m_Graveur->Donne_SpeedMaximale();
    m_Vitesses.clear();
    // Tries 1, 2, then even speeds: a maximum of 8 gives 1, 2, 4, 6, 8, of which the supported
    // ones are kept.
    for (int speed = 1; speed <= maximum; speed = speed < 2 ? 2 : speed + 2)
        if (m_Graveur->Est_SpeedSupportee(speed))
            m_Vitesses.emplace_back(std::to_string(speed) + "X", speed);
    // Selects the fastest speed in the list, or -1 when none is supported.
    m_IndexVitesse = static_cast<int>(m_Vitesses.size()) - 1;
    m_Graveur->Affecte_Speed(maximum);
    ActiveVitesse(true);
    ActiveGravure(true);
    ActiveArret(false);
    // The last command enabled takes the focus, so the dialog opens on Exit.
    ActiveSortie(true);
}

void CSaveCDModele::ChoisitVitesse(int index)
{
    // An index outside the list, such as -1 for no selection, leaves the speed as it was.
    if (!m_Graveur || index < 0 || index >= static_cast<int>(m_Vitesses.size()))
        return;
    m_IndexVitesse = index;
    m_Graveur->Affecte_Speed(m_Vitesses[static_cast<std::size_t>(index)].second);
}

void CSaveCDModele::Grave(const std::string& volume)
{
    m_Volume = volume;
    if (m_Volume.empty())
    {
        platform::message_box("Pas de Nom de Volume!", kTitre, MB_OK);
        return;
    }
    if (!m_Graveur || !m_Thread)
        return;
    // The former outcome is cleared so that an idle tick does not show the previous result for the
    // new burn.
    m_Resultat = RESULTAT_AUCUN;
    m_RaisonEchec.clear();
    m_Graveur->Affecte_AnalyseCD(true);
    // The writer receives a plain pointer to the list, which must stay alive and unchanged while
    // it burns. These settings come before DebutGravure so that the burn starts with them.
    m_Graveur->Affecte_ListeRepertoires(m_Liste.get(), nullptr);
    m_Graveur->Affecte_PreparationFichiers(true);
    m_Graveur->DebutGravure();
    // Remembers the request so that Tic can report the end even if no tick fell during the writing
    // state.
    m_GravureDemandee = true;
    ActiveGravure(false);
    ActiveVitesse(false);
    ActiveArret(true);
    ActiveSortie(false);
}

// Asks the writer to stop without waiting for it. The burn flags stay set, so Tic can still report
// how the burn ended.
void CSaveCDModele::Arrete()
{
    if (m_Graveur && m_Thread)
        m_Graveur->FinGravure();
    ActiveGravure(false);
    ActiveVitesse(false);
    ActiveArret(false);
    ActiveSortie(true);
}

bool CSaveCDModele::Tic()
{
    if (!m_Graveur || !m_Thread)
        return false;
    switch (m_Graveur->Donne_EtatThreadGravure())
    {
    case IGraveurCD::ETAT_REPOS:
        // One dialog burns once: after the burn only Exit is offered.
        if (m_GravureVue || (m_GravureDemandee && m_Graveur->EstGravureTerminee()))
        {
            // Cleared before Termine opens its box, so that a Tic arriving while the box is up
            // does not report the same burn twice.
            m_GravureVue = false;
            m_GravureDemandee = false;
            ActiveSortie(true);
            ActiveGravure(false);
            ActiveVitesse(false);
            const bool succes = m_Graveur->Donne_bSuccesGravure();
            Termine(succes, succes ? std::string() : m_Graveur->Donne_MessageErreur());
        }
        // The outcome stays displayed on later idle ticks, until Grave clears m_Resultat.
        m_Statut = m_Resultat == RESULTAT_GRAVE   ? TEXTE_GRAVE
                   : m_Resultat == RESULTAT_ECHEC ? TEXTE_ECHEC
                                                  : "Idle";
        // A burn done stays shown whole.
        m_Progression = m_Resultat == RESULTAT_GRAVE ? 100 : 0;
        return false;
    case IGraveurCD::ETAT_ERREUR:
    {
        // The disc holds nothing new: once the cause is mended the operator may burn again.
        const std::string raison = m_Graveur->Donne_MessageErreur();
        // The reason was copied above before the error is acknowledged. The flags are then reset
        // and the commands enabled before Termine shows its box.
        m_Graveur->ErreursTraitees();
        m_GravureVue = false;
        m_GravureDemandee = false;
        m_Progression = 0;
        ActiveGravure(true);
        ActiveVitesse(true);
        ActiveSortie(true);
        Termine(false, raison);
        return false;
    }
    case 1:
    case 2:
        m_Progression = 0;
        return false;
    case IGraveurCD::ETAT_ANALYSE:
        m_Statut = "Analyse CD";
        m_Progression = m_GravureVue ? m_Progression : 0;
        return false;
    case IGraveurCD::ETAT_GRAVURE:
        m_Statut = "Burning ... ";
        // Computed before m_GravureVue is set, so the first tick of writing takes the writer's own
        // percentage; later ones take the larger of that and the one shown.
        m_Progression = ProgressionGravure();
        m_GravureVue = true;
        return false;
    case IGraveurCD::ETAT_FINALISATION:
        m_Statut = "Finalisation .. ";
        m_Progression = ProgressionGravure();
        return false;
    case IGraveurCD::ETAT_ARRET:
        m_Statut = "Stop Burning";
        return false;
    case IGraveurCD::ETAT_DECISION:
        // Status and progress stay unchanged while the writer waits for Decide.
        return true;
    default:
        return false;
    }
}

// Once the burn is seen writing, its bar only grows until the burn's end is seen: the recorder's closing
// reads as the disc analysis (0) and the writer's progress returns to 0 as the burn ends, each for a tick
// just before "Burn done".
int CSaveCDModele::ProgressionGravure() const
{
    const int pourcent = m_Graveur->Donne_AvancementPourcent();
    // With 60 shown, a reading of 0 keeps 60 and a reading of 75 gives 75.
    return m_GravureVue ? std::max(m_Progression, pourcent) : pourcent;
}

// The whole outcome is recorded before the box opens, as the refresh just below draws from these
// fields. An empty reason leaves out the ": " part of the message.
void CSaveCDModele::Termine(bool succes, const std::string& raison)
{
    m_Resultat = succes ? RESULTAT_GRAVE : RESULTAT_ECHEC;
    m_RaisonEchec = raison;
    m_Statut = succes ? TEXTE_GRAVE : TEXTE_ECHEC;
    m_Progression = succes ? 100 : 0;
    // The dialog shows the end before the box covers it.
    if (m_Rafraichissement)
        m_Rafraichissement();
    if (succes)
        platform::message_box(TEXTE_GRAVE, kTitre, MB_OK | MB_ICONINFORMATION);
    else
        platform::message_box(std::string(TEXTE_ECHEC) + (raison.empty() ? "" : ": " + raison), kTitre,
                              MB_OK | MB_ICONERROR);
}

void CSaveCDModele::Decide()
{
    if (!m_Graveur || !m_Thread)
        return;
    const unsigned statut = m_Graveur->Donne_CodeStatus();
    // Giving up is the default: a status with none of the bits tested below abandons the burn.
    bool abandon = true;
    bool donnees = false;
    if (statut & IGraveurCD::STATUT_MEDIA_INVALIDE)
        abandon = !Oui(MB_OKCANCEL, "Please insert valid media");
    if (statut & IGraveurCD::STATUT_MEDIA_NON_VIDE)
        abandon = !Oui(MB_OKCANCEL | MB_ICONERROR, "Media is not empty !!");
    // Plain data on the disc continues without a question, with CHOIX_SUITE_DONNEES; the
    // multi-session bit asks first.
    if (statut & (IGraveurCD::STATUT_DONNEES | IGraveurCD::STATUT_MULTISESSION))
    {
        donnees = true;
        if (statut & IGraveurCD::STATUT_MULTISESSION)
            abandon = !Oui(MB_OKCANCEL | MB_ICONERROR,
                           "Media is not empty but multi-session is possible, continue ?");
        else
            abandon = false;
    }
    // Considered only when data was found above. Accepting clears donnees, so the writer gets
    // CHOIX_CONTINUE rather than CHOIX_SUITE_DONNEES.
    if (donnees && (statut & IGraveurCD::STATUT_TROP_DE_DONNEES))
    {
        donnees = false;
        abandon = !Oui(MB_OKCANCEL | MB_ICONERROR, "To many data for the media");
    }
    m_Graveur->Affecte_ComportementGraveur(abandon   ? IGraveurCD::CHOIX_ABANDON
                                           : donnees ? IGraveurCD::CHOIX_SUITE_DONNEES
                                                     : IGraveurCD::CHOIX_CONTINUE);
    // After giving up, the idle state must not be taken for the end of a requested burn.
    if (abandon)
        m_GravureDemandee = false;
    // Order matters for Stop: ActiveSortie comes last and sets it to the opposite of abandon, so
    // Stop is enabled when the burn goes on. After giving up, the focus ends on Exit.
    ActiveGravure(abandon);
    ActiveVitesse(abandon);
    ActiveArret(abandon);
    ActiveSortie(abandon);
}

// Enabling takes the focus, disabling leaves it where it was. Stop is set to the opposite each
// time, so a caller wanting another Stop state must call ActiveArret afterwards.
void CSaveCDModele::ActiveGravure(bool on)
{
    m_Commandes.grave = on;
    if (on)
        m_Commandes.focus = IDC_GRAVE;
    ActiveArret(!on);
}

void CSaveCDModele::ActiveSortie(bool on)
{
    m_Commandes.sortie = on;
    if (on)
        m_Commandes.focus = IDC_SORTIE;
    ActiveArret(!on);
}

// Stop stays hidden in this dialog: enabled with a burn, it never takes the focus, which stays with the
// command last offered (Exit once a burn has ended).
void CSaveCDModele::ActiveArret(bool on)
{
    m_Commandes.arret = on;
}

// Unlike the burn and exit commands, the speed list does not affect Stop.
void CSaveCDModele::ActiveVitesse(bool on)
{
    m_Commandes.vitesse = on;
    if (on)
        m_Commandes.focus = IDC_VITESSES;
}

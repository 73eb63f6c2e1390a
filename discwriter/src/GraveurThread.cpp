/*
 * Runs burns on a cycling thread. Requests arrive as flags under m_VerrouDemandes; Cycle takes one
 * copy of them, builds the image, checks the disc if asked, then burns. The burner's reports come
 * back through the static FonctionAvancement to CallbackGravure, which stores them under m_Verrou,
 * updates the state and, for a question, blocks until Affecte_ComportementGraveur answers.
 */
#include "discwriter/GraveurThread.h"

#include "discwriter/Graveur.h"

#include "platform/clock.h"
#include "platform/event.h"

#include <array>
#include <utility>

namespace
{

constexpr DWORD kPauseCycleMs = 200;
// The operator's choice is awaited in slices, so that a thread told to stop does not wait for ever.
constexpr auto kTrancheAttente = std::chrono::milliseconds(200);

// The one burn thread of the process, which the burner's progress function reaches.
std::atomic<CGraveurThread*> g_pGraveurThread{nullptr};

constexpr std::array<std::pair<int, eEtatGraveurThread>, 11> kEtatsDesEtapes{{
    {1510, ETAT_GRAVEUR_IMAGE},
    {1511, ETAT_GRAVEUR_IMAGE},
    {1501, ETAT_GRAVEUR_PREPARATION},
    {1502, ETAT_GRAVEUR_PREPARATION},
    {1520, ETAT_GRAVEUR_ANALYSE},
    {1521, ETAT_GRAVEUR_ANALYSE},
    {1530, ETAT_GRAVEUR_GRAVURE},
    {1531, ETAT_GRAVEUR_GRAVURE},
    {1532, ETAT_GRAVEUR_GRAVURE},
    {1540, ETAT_GRAVEUR_FINALISATION},
    {1541, ETAT_GRAVEUR_FINALISATION},
}};

} // namespace

CGraveurThread::CGraveurThread(CGraveur* graveur)
    : CCycleThreadEx(NOM), m_pGraveur(graveur),
      m_Comportement(platform::Event::open(NOM_EVENEMENT, false, false))
{
    // Clears a signal already on the named event, which would otherwise answer the first question
    // before anyone was asked.
    if (m_Comportement)
        m_Comportement->reset();
    g_pGraveurThread = this;
    if (m_pGraveur)
        m_pGraveur->EnregistrerFonctionAvancement(&CGraveurThread::FonctionAvancement);
}

CGraveurThread::~CGraveurThread()
{
    if (m_pGraveur)
        m_pGraveur->UnlockMedium();
    // Clears the pointer only if it is still this thread, so one constructed later stays
    // registered.
    CGraveurThread* moi = this;
    g_pGraveurThread.compare_exchange_strong(moi, nullptr);
}

void CGraveurThread::FonctionAvancement(CInfosGravure* infos)
{
    if (CGraveurThread* thread = g_pGraveurThread.load(); thread && infos)
        thread->CallbackGravure(infos);
}

// A code absent from the table gives back the state passed in: 1530 gives ETAT_GRAVEUR_GRAVURE,
// while 1600 gives etat.
eEtatGraveurThread CGraveurThread::EtatDeLEtape(int etape, eEtatGraveurThread etat)
{
    for (const auto& [code, etatEtape] : kEtatsDesEtapes)
        if (code == etape)
            return etatEtape;
    return etat;
}

void CGraveurThread::Affecte_ListeRepertoires(CListeObjetsGravure* liste, CRepertoire* repertoire)
{
    m_pListe = liste;
    m_pRepertoire = repertoire;
}

void CGraveurThread::Affecte_PreparationFichiers(bool on)
{
    std::lock_guard verrou(m_VerrouDemandes);
    m_bPreparation = on;
}

void CGraveurThread::Affecte_AnalyseCD(bool on)
{
    std::lock_guard verrou(m_VerrouDemandes);
    m_bAnalyseCD = on;
}

void CGraveurThread::DebutGravure()
{
    std::lock_guard verrou(m_VerrouDemandes);
    m_bGravureTerminee = false;
    // With an analysis wanted, the check is marked as still to do; without one it counts as done.
    // Affecte_AnalyseCD must therefore be called before this.
    m_bCDAnalyse = !m_bAnalyseCD;
    m_bAutoriseGravure = true;
}

CGraveurThread::Demande CGraveurThread::LitDemande() const
{
    std::lock_guard verrou(m_VerrouDemandes);
    return {m_bPreparation, m_bAnalyseCD, m_bCDAnalyse, m_bAutoriseGravure};
}

void CGraveurThread::FinGravure()
{
    if (!m_pGraveur || !m_pGraveur->Donne_bGravureEnCours())
        return;
    m_Etat = ETAT_GRAVEUR_ARRET;
    m_pGraveur->StoppeGravure();
    m_bGravureTerminee = true;
}

void CGraveurThread::Affecte_ComportementGraveur(eComportementSouhaite choix)
{
    if (choix == COMPORTEMENT_ABANDON && m_pGraveur)
        m_pGraveur->UnlockMedium();
    {
        // The choice is stored before the event is set, because the woken thread copies m_Infos
        // back to the burner.
        std::lock_guard verrou(m_Verrou);
        m_Infos.Affecte_eComportement(choix);
    }
    // Answered: the window polling the state must not ask the question again while this thread wakes up.
    eEtatGraveurThread question = ETAT_GRAVEUR_DIALOGUE;
    m_Etat.compare_exchange_strong(question, m_EtatAvantDialogue.load());
    if (m_Comportement)
        m_Comportement->set();
}

CInfosGravure CGraveurThread::Donne_CopieInfosGravure() const
{
    std::lock_guard verrou(m_Verrou);
    return m_Infos;
}

void CGraveurThread::AttendComportement()
{
    // With no event this returns at once, and the answer is whatever the stored report already
    // holds. A stop request is recorded as an abandon, so the burner still gets an answer.
    while (m_Comportement && !m_Comportement->wait(kTrancheAttente))
    {
        if (ArretDemande())
        {
            std::lock_guard verrou(m_Verrou);
            m_Infos.Affecte_eComportement(COMPORTEMENT_ABANDON);
            return;
        }
    }
}

void CGraveurThread::CallbackGravure(CInfosGravure* infos)
{
    {
        std::lock_guard verrou(m_Verrou);
        m_Infos = *infos;
    }
    // Cycle compares this counter before and after a burner call to learn whether an error was
    // reported during it.
    if (infos->Donne_bErreur())
        ++m_nErreurs;
    m_Etat = infos->Donne_bErreur() ? ETAT_GRAVEUR_ERREUR : EtatDeLEtape(infos->Donne_CodeEtape(), m_Etat);
    if (!infos->EstDialogueNecessaire())
        return;
    const eEtatGraveurThread memorise = m_Etat;
    m_EtatAvantDialogue = memorise;
    m_Etat = ETAT_GRAVEUR_DIALOGUE;
    AttendComportement();
    {
        // The burner reads the operator's choice from its own report, so the stored copy goes back
        // into it.
        std::lock_guard verrou(m_Verrou);
        *infos = m_Infos;
    }
    m_Etat = memorise;
}

// Drops the current request and its image, so the next burn must build a new one. It uses
// m_pGraveur untested: Cycle calls it only after testing the pointer.
void CGraveurThread::AbandonneGravure()
{
    {
        std::lock_guard verrou(m_VerrouDemandes);
        m_bAutoriseGravure = false;
        m_bCDAnalyse = true;
    }
    m_bImagePreparee = false;
    m_bGravureTerminee = true;
    m_pGraveur->UnlockMedium();
}

// Sends a failure of its own through CallbackGravure, so it is counted, stored and shown like one
// from the burner.
void CGraveurThread::RapporteEchec()
{
    CInfosGravure infos;
    infos.Affecte_bErreur(true);
    infos.Affecte_CodeStatus(CInfosGravure::STATUS_ECHEC_GRAVURE);
    infos.Affecte_MessageErreur("The burn failed");
    CallbackGravure(&infos);
}

void CGraveurThread::Cycle()
{
    // An error outlasts the cycle, so a window polling the state later can still see it.
    if (m_Etat != ETAT_GRAVEUR_ERREUR)
        m_Etat = ETAT_GRAVEUR_REPOS;
    // The window asks for a burn in several calls, which may meet this cycle half made: the disc is checked
    // only for a burn asked for whole, as a check made earlier measures the room against an image not built
    // yet.
    const Demande demande = LitDemande();
    if (m_pGraveur)
    {
        if (demande.preparation)
        {
            if (m_pGraveur->VerifierPresenceCD())
                m_pGraveur->LockMedium();
            const int erreurs = m_nErreurs;
            m_pGraveur->AjouteListeRepertoires(m_pListe, m_pRepertoire);
            m_bImagePreparee = true;
            {
                std::lock_guard verrou(m_VerrouDemandes);
                m_bPreparation = false;
            }
            // An image that could not be built whole is not burnt: its report left the thread in error.
            if (m_nErreurs != erreurs)
            {
                AbandonneGravure();
                return;
            }
        }
        if (demande.autorise && demande.analyse && !demande.analyseFaite)
        {
            m_bCDAccepte = m_pGraveur->VerifierCD();
            {
                std::lock_guard verrou(m_VerrouDemandes);
                m_bCDAnalyse = true;
            }
            // The request stays set after a refusal, but the check now counts as done. Later
            // cycles just pause until DebutGravure asks for a new check or the analysis is
            // switched off.
            if (!m_bCDAccepte)
            {
                Sleep(kPauseCycleMs);
                return;
            }
        }
    }
    if (demande.autorise && m_pGraveur && (m_bCDAccepte || !demande.analyse))
    {
        // Without a preparation request, the image has not been built yet.
        if (!m_bImagePreparee)
            m_pGraveur->AjouteListeRepertoires(m_pListe, m_pRepertoire);
        m_bImagePreparee = false;
        const int erreurs = m_nErreurs;
        // A failure is reported here only if the burner reported none itself: with the count at 2
        // before and 3 after, nothing is added.
        if (!m_pGraveur->LanceGravure() && m_nErreurs == erreurs)
            RapporteEchec();
        {
            // Clearing the request keeps the next cycle from burning again.
            std::lock_guard verrou(m_VerrouDemandes);
            m_bAutoriseGravure = false;
        }
        m_bGravureTerminee = true;
        m_pGraveur->UnlockMedium();
        return;
    }
    Sleep(kPauseCycleMs);
}

#pragma once

#include "discwriter/InfosGravure.h"

#include "toolbase/CycleThreadEx.h"

#include <atomic>
#include <memory>
#include <mutex>

class CGraveur;
class CListeObjetsGravure;
class CRepertoire;

namespace platform
{
class Event;
}

enum eEtatGraveurThread
{
    ETAT_GRAVEUR_REPOS = 0,
    ETAT_GRAVEUR_IMAGE = 1,
    ETAT_GRAVEUR_PREPARATION = 2,
    ETAT_GRAVEUR_ANALYSE = 3,
    ETAT_GRAVEUR_GRAVURE = 4,
    ETAT_GRAVEUR_FINALISATION = 5,
    ETAT_GRAVEUR_ARRET = 6,
    ETAT_GRAVEUR_DIALOGUE = 7,
    ETAT_GRAVEUR_ERREUR = 8,
};

// The burn's own thread: runs the burner's operations that the window's
// flags ask for, publishes its state and the last report, and waits for the
// operator's choice when the burner asks a question. Create it with new; the
// window starts it (DemarreThread) and ends it (ExitThread), which deletes it.
class CGraveurThread : public CCycleThreadEx
{
  public:
    static constexpr const char* NOM = "CycleThreadGravure";
    static constexpr const char* NOM_EVENEMENT = "DialogueGraveurThread:Comportement";

    explicit CGraveurThread(CGraveur* graveur);
    ~CGraveurThread() override;

    // Both borrowed until the thread ends; the folder may be null.
    void Affecte_ListeRepertoires(CListeObjetsGravure* liste, CRepertoire* repertoire);
    CListeObjetsGravure* Donne_ListeRepertoires() const { return m_pListe; }
    void Affecte_PreparationFichiers(bool on);
    void Affecte_AnalyseCD(bool on);
    void DebutGravure();
    void FinGravure();
    void Affecte_ComportementGraveur(eComportementSouhaite choix);
    void ErreursTraitees() { m_Etat = ETAT_GRAVEUR_REPOS; }

    eEtatGraveurThread Donne_EtatThreadGravure() const { return m_Etat; }
    CInfosGravure* Donne_pInfosGravure() { return &m_Infos; }
    // The last report, read safely from another thread.
    CInfosGravure Donne_CopieInfosGravure() const;
    bool EstGravureTerminee() const { return m_bGravureTerminee; }
    bool Donne_bAutoriseGravure() const { return m_bAutoriseGravure; }

    // The progress function's work, on the burn thread.
    void CallbackGravure(CInfosGravure* infos);

  protected:
    void Cycle() override;

  private:
    // The window's requests as one cycle acts on them, read together.
    struct Demande
    {
        bool preparation;
        bool analyse;
        bool analyseFaite;
        bool autorise;
    };
    Demande LitDemande() const;

    static void FonctionAvancement(CInfosGravure* infos);
    static eEtatGraveurThread EtatDeLEtape(int etape, eEtatGraveurThread etat);
    void AttendComportement();
    // The burn asked for ends without being written (its image could not be built).
    void AbandonneGravure();
    // What the burn thread says of a burn that failed without a report of the burner's.
    void RapporteEchec();

    mutable std::mutex m_Verrou;         // guards the record
    mutable std::mutex m_VerrouDemandes; // the window's requests change together under it
    CInfosGravure m_Infos;
    std::atomic<eEtatGraveurThread> m_Etat{ETAT_GRAVEUR_REPOS};
    std::atomic<eEtatGraveurThread> m_EtatAvantDialogue{
        ETAT_GRAVEUR_REPOS}; // the state a question interrupted
    std::atomic<bool> m_bPreparation{false};
    std::atomic<bool> m_bImagePreparee{false};
    std::atomic<bool> m_bAutoriseGravure{false};
    std::atomic<bool> m_bGravureTerminee{false};
    std::atomic<bool> m_bAnalyseCD{false};
    std::atomic<bool> m_bCDAnalyse{false};
    std::atomic<bool> m_bCDAccepte{false};
    std::atomic<int> m_nErreurs{0}; // reports with the error flag so far
    std::atomic<CListeObjetsGravure*> m_pListe{nullptr};
    std::atomic<CRepertoire*> m_pRepertoire{nullptr};
    CGraveur* m_pGraveur;
    std::shared_ptr<platform::Event> m_Comportement;
};

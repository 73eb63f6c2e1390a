#pragma once

#include <functional>
#include <memory>
#include <string>

class CListeObjetsGravure;
class CRepertoire;

// What the CD save dialog uses of a disc writer and of its burn thread,
// gathered in one interface: the disc writer library puts its own classes
// behind it.
class IGraveurCD
{
  public:
    // States of the burn thread.
    enum eEtat
    {
        ETAT_REPOS = 0,
        ETAT_ANALYSE = 3,
        ETAT_GRAVURE = 4,
        ETAT_FINALISATION = 5,
        ETAT_ARRET = 6,
        ETAT_DECISION = 7, // waits for the operator's choice
        ETAT_ERREUR = 8,   // a failure to show, until ErreursTraitees
    };
    // Status bits of the progress record.
    static constexpr unsigned STATUT_MEDIA_INVALIDE = 0x1;
    static constexpr unsigned STATUT_DONNEES = 0x10;
    static constexpr unsigned STATUT_MULTISESSION = 0x100;
    static constexpr unsigned STATUT_MEDIA_NON_VIDE = 0x1000;
    static constexpr unsigned STATUT_TROP_DE_DONNEES = 0x10000;
    // The operator's choice.
    static constexpr int CHOIX_ABANDON = 0;
    static constexpr int CHOIX_SUITE_DONNEES = 1;
    static constexpr int CHOIX_CONTINUE = 2;

    virtual ~IGraveurCD() = default;

    // The writer.
    virtual void EnregistrerFonctionAvancement(std::function<void(int)> progress) = 0;
    virtual bool EstBurnProof() = 0;
    virtual void ForceBurnProof(bool on) = 0;
    virtual void Affecte_Speed(int speed) = 0;
    virtual int Donne_SpeedMaximale() = 0;
    virtual bool Est_SpeedSupportee(int speed) = 0;
    virtual void Affecte_bMultiSession(bool on) = 0;
    virtual void Affecte_IdentifiantCD(const std::string& volume) = 0;
    virtual int Donne_AvancementPourcent() = 0;
    // Whether the last burn wrote its session.
    virtual bool Donne_bSuccesGravure() = 0;
    // Whether the burn asked for last has ended, written or failed, however short it was.
    virtual bool EstGravureTerminee() = 0;

    // Its burn thread.
    virtual bool DemarreThread(int priority) = 0;
    virtual void Affecte_AnalyseCD(bool on) = 0;
    // The list is borrowed until the thread has ended.
    virtual void Affecte_ListeRepertoires(CListeObjetsGravure* list, CRepertoire* folder) = 0;
    virtual void Affecte_PreparationFichiers(bool on) = 0;
    virtual void DebutGravure() = 0;
    virtual void FinGravure() = 0;
    virtual int Donne_EtatThreadGravure() = 0;
    virtual unsigned Donne_CodeStatus() = 0;
    virtual void Affecte_ComportementGraveur(int choice) = 0;
    // The message of the last report: with ETAT_ERREUR, why the burn failed.
    virtual std::string Donne_MessageErreur() = 0;
    // The failure was shown: the thread leaves ETAT_ERREUR.
    virtual void ErreursTraitees() = 0;
    virtual void ExitThread() = 0;
};

// A writer for a CD type (null when there is none), as the disc writer selects it.
using SelectionGraveurCD =
    std::function<std::unique_ptr<IGraveurCD>(int aspi, int cdType, bool test, const std::string& label)>;

// The writer selection of this build: the disc writer's burner for the CD
// type, with its burn thread, when a recorder can write (none otherwise).
std::unique_ptr<IGraveurCD> SelectionGraveurDuProgramme(int aspi, int cdType, bool test,
                                                        const std::string& label);

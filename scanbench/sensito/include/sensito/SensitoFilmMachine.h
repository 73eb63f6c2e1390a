#pragma once

#include "sensito/SensitoFilmEcran.h"
#include "sensito/SensitoFilmPersistency.h"
#include "sensito/SensitoFilmStrip.h"
#include "sensito/SensitoFilmTables.h"
#include "shell/Machine.h"

#include "tq4400/ZScan.h"

#include <cstdint>
#include <memory>
#include <string>

class CAnalysisManager;
class CScannerTq4400;

// The film process control: one table-driven machine takes the reference
// strip (then its corrections) and the control strips (then their data, then
// the verdict) from the page's buttons, the measurement dialog's buttons and
// tick, and the driver's notifications to that dialog.
class CSensitoFilmMachine : public CommonMachines::CMachine
{
  public:
    // Driver notifications the measurement dialog hands over.
    static constexpr UINT MSG_FIN_PRESCAN_BANDE = 0x800B;
    static constexpr UINT MSG_FIN_PRESCAN = 0x8003;
    static constexpr UINT MSG_ABANDON = 0x8009;
    static constexpr unsigned PERIODE_MINUTERIE_MS = 250;

    // dossier: the data root. scanner and analyse may be null (no device), ecran too (nothing shown).
    CSensitoFilmMachine(const std::string& dossier, CScannerTq4400* scanner, CAnalysisManager* analyse,
                        ISensitoFilmEcran* ecran);
    ~CSensitoFilmMachine() override;
    CSensitoFilmMachine(const CSensitoFilmMachine&) = delete;
    CSensitoFilmMachine& operator=(const CSensitoFilmMachine&) = delete;

    // Start state and function, traced.
    bool Lance();
    // Runs one function outside the tables (the page's abort).
    bool ExecuteFonction(int fonction) { return Execute(fonction, nullptr); }

    // The measurement dialog's handlers: a failing event aborts and launches
    // the machine again (the tick only after a refused prescan: a failing
    // film presence is asked again at the next tick).
    void OnOK();
    void OnCancel();
    void OnTimer();
    // False for a message that is not a driver notification.
    bool OnMessage(UINT message);

    const CSensitoFilmPersistency& Donne_Historique() const { return m_Historique; }
    const SensitoFilm::CSensitoFilmReference& Donne_Reference() const { return *m_pReference; }
    const SensitoFilm::CSensitoFilmSensito& Donne_Controle() const { return *m_pControle; }
    const std::string& Donne_DossierTravail() const { return m_strDossierTravail; }
    const std::string& Donne_DossierConstantes() const { return m_strDossierConstantes; }
    const std::string& Donne_FichierConstantes() const { return m_strFichierConstantes; }
    ZSCAN_HANDLE Donne_Handle() const { return m_Handle; }

  protected:
    bool Execute(int fonction, void* argument) override;

  private:
    bool FonctionStart();
    bool FonctionAbort();
    bool FonctionEnd();
    bool WaitFilm();
    bool ReferenceInit();
    bool TrouveSurFilmEtPrescanne(SensitoFilm::CSensitoFilmSensitoBase& strip);
    bool Analyse(SensitoFilm::CSensitoFilmSensitoBase& strip);
    bool AnalyseReferenceEtSaisiFacteurCorrectif();
    bool SauveReference();
    bool SensitoInit();
    bool AnalyseSensitoEtVerifieReference();
    bool Resultats();
    bool Cancel();

    bool OuvreDialogue(const SensitoFilmEtape& etape);
    void Instruction(const std::string& texte);
    bool LancePrescan();
    // Whether the cycle this machine cancelled still runs (it ejects the strip): the scanner would refuse
    // a prescan until it ends.
    bool AbandonEnCours() const;
    // The planar dump bit goes back off once the machine is done with it.
    void RetireBitPlanar();
    void EvenementDialogue(int evenement);

    ISensitoFilmEcran* m_pEcran;
    CScannerTq4400* m_pScanner;
    CAnalysisManager* m_pAnalyse;
    ZSCAN_HANDLE m_Handle;
    std::string m_strDossierDonnees;
    std::string m_strDossierTravail;
    std::string m_strDossierHistorique;
    std::string m_strDossierConstantes;
    std::string m_strFichierConstantes;
    std::string m_strFichierParametres;
    CSensitoFilmPersistency m_Historique;
    std::unique_ptr<SensitoFilm::CSensitoFilmSensito> m_pControle;
    std::unique_ptr<SensitoFilm::CSensitoFilmReference> m_pReference;
    bool m_bBitPlanarPose = false;
    bool m_bMesureAbandonnee = false;
    // The end (0x8009) of the cycle this machine cancelled is still to come: it may reach the dialog of the
    // next measure, which it does not end. Any cycle's start (0x8001, 0x8004) comes after it.
    bool m_bFinAbandonAttendue = false;
    // The step's instruction, shown again once the cancelled cycle has ended.
    std::string m_strInstructionEtape;
    bool m_bAttenteAbandonAffichee = false;
};

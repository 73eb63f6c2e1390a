#pragma once

#include "autobalance/AnalysisManager.h"
#include "shell/SessionDiagnostic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDiagnosticSauvegarde;
class CDialoguesDemarrage;
class CDiagnosticInterface;
class CListesNommees;
class CScannerTq4400;
class CTracer;

// The flash wait dialog that the exit shows while the files go to flash.
class CAffichageFlash
{
  public:
    // Creates and shows the dialog at once; the display it offers.
    virtual CDiagnosticInterface* Ouvre() = 0;
    virtual void Ferme() = 0;

  protected:
    ~CAffichageFlash() = default;
};

// The application object of scanbench without its windows: paths, settings,
// trace log, login, help language, the scanner object and the analysis
// manager, and the answers to the main sheet's close requests. Everything
// runs on the GUI thread.
class CScanBenchApp
{
  public:
    static constexpr const char* VERSION = "5.0.14";
    static constexpr std::uint32_t MODE_DEBUG_OVERTORQUE = 1u << 23;
    static constexpr int COMMANDE_FERMER = 1;
    static constexpr int COMMANDE_WM_CLOSE = 16;
    static constexpr int COMMANDE_SUPER_UTILISATEUR = 1383;

    // Construction up to the catalogue check and the update gate; a refused
    // catalogue is said in a box and leaves EstRefuse() true.
    explicit CScanBenchApp(CDialoguesDemarrage& dialogues);
    virtual ~CScanBenchApp();
    CScanBenchApp(const CScanBenchApp&) = delete;
    CScanBenchApp& operator=(const CScanBenchApp&) = delete;

    // The application object of this process (null outside a run).
    static CScanBenchApp* Donne_Instance();

    bool EstRefuse() const { return m_bRefuse; }
    // The exit code of a run that ends here: 1 for a refused catalogue.
    int Donne_CodeSortie() const { return m_bRefuse ? 1 : 0; }

    // InitInstance up to the sheet: command line, login, language,
    // constants, connection and the title. False ends the program normally.
    bool Prepare(const std::vector<std::string>& parametres);

    bool ChoisitLogin(const std::string& nomLogin);
    bool ChoisitLangue(const std::string& nomLangue);
    bool ConnecteScanner(std::string& nomScanner, std::string& texteScanner);
    void DeconnecteScanner();

    // The close requests of the main sheet (commands 1 and 16).
    enum class eFermeture
    {
        Continuer,        // the program goes on
        FermetureFenetre, // WM_CLOSE: the sheet closes itself
        FinFeuille        // the sheet is ended with OK
    };
    eFermeture DemandeFermeture(int commande, CAffichageFlash* affichageFlash);
    // The page whose manager saves at exit (null: none).
    void Affecte_DiagnosticSauvegarde(CDiagnosticSauvegarde* diagnostic) { m_pDiagnostic = diagnostic; }
    CDiagnosticSauvegarde* Donne_DiagnosticSauvegarde() const { return m_pDiagnostic; }
    // What a diagnostic page built again takes up from the one before it.
    CSessionDiagnostic& Donne_SessionDiagnostic() { return m_SessionDiagnostic; }
    // The super-user switch: true when the mode is now on.
    bool BasculeSuperUtilisateur();

    std::string Donne_Langue() const;
    std::string Donne_Version() const { return VERSION; }
    std::string Donne_VersionScanner() const;
    std::string Donne_NomUtilisateur() const;
    // The build's "%d.%d.%d.%d".
    static std::string Donne_VersionFichier();
    bool EstOptionDonneesPhoto(std::uint32_t masque) const;

    const std::string& Donne_Titre() const { return m_strTitre; }
    const std::string& Donne_ModeConnexion() const { return m_strModeConnexion; }
    bool EstSuperUtilisateur() const { return m_bSuperUtilisateur; }
    int Donne_LangueAide() const { return m_nLangueAide; }
    bool EstModeUpdateGate() const { return m_bUpdateGate; }
    CScannerTq4400* Donne_Scanner() const { return m_pScanner.get(); }
    bool EstScannerOuvert() const;
    CAnalysisManager& Donne_AnalysisManager() { return m_AnalysisManager; }
    CListesNommees* Donne_ListesNommees() const { return m_pListesNommees.get(); }
    // The text of a key of the constants file; false (and an empty text) when it is missing.
    bool Donne_Constante(const std::string& section, const std::string& cle, std::string& texte) const;
    CTracer* Donne_Tracer() const { return m_pTracer.get(); }

    const std::string& Donne_RepertoireCourant() const { return m_strRepertoireCourant; }
    const std::string& Donne_FichierIni() const { return m_strFichierIni; }
    const std::string& Donne_FichierDiag() const { return m_strFichierDiag; }
    const std::string& Donne_FichierIniDiag() const { return m_strFichierIniDiag; }
    const std::string& Donne_FichierConstantesDriver() const { return m_strFichierConstantesDriver; }
    const std::string& Donne_FichierConstantes() const { return m_strFichierConstantes; }

  private:
    void OuvreJournal(bool regenere, bool echec);
    void ControleCatalogueDiag();
    void EntreUpdateGate();
    void QuitteUpdateGate();
    // The names of the files that could not be copied (each traced).
    std::vector<std::string> CopieFichiersDriver(const std::string& de, const std::string& vers);
    bool ChargeConstantes();
    std::unique_ptr<CScannerTq4400> SerieTentatives(const std::string& nom, std::uint64_t delaiMs);
    void DemarreAnalyse();
    // Withdraws the scanner from the driver interface, then deletes it.
    void LibereScanner();
    void ProgrammeAuDemarrage();
    // What the quit's question says first: the diagnostic results not saved, by name; empty for none.
    std::string AvisNonSauves() const;
    eFermeture SauveEtQuitte(int commande, CAffichageFlash* affichageFlash);

    CDialoguesDemarrage& m_Dialogues;
    bool m_bUpdateGate = false;
    std::string m_strDossierPartenaire;
    std::unique_ptr<CScannerTq4400> m_pScanner;
    std::string m_strRepertoireCourant;
    std::string m_strFichierIni;
    std::string m_strFichierDiag;
    std::string m_strFichierIniDiag;
    std::string m_strFichierConstantesDriver;
    std::string m_strFichierConstantes;
    bool m_bSuperUtilisateur = false;
    int m_nLangueAide = 1;
    std::unique_ptr<CTracer> m_pTracer;
    CDiagnosticSauvegarde* m_pDiagnostic = nullptr;
    CSessionDiagnostic m_SessionDiagnostic;
    CAnalysisManager m_AnalysisManager;
    std::unique_ptr<CListesNommees> m_pListesNommees;
    std::string m_strTitre = "SCANBENCH - Scanner TQ4400 monitor";
    std::string m_strModeConnexion;
    bool m_bRefuse = false;
};

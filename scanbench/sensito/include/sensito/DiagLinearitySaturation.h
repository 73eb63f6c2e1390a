#pragma once

#include "sensito/LinearitySaturationMeasure.h"

#include "platform/win_types.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDiagnosticInterface;
class CProgressInterface;
class CScannerIdentity;
class CScannerTq4400;
class CDib;
struct ALGImage;

// How the CD save dialog's burn ended: not tried, done, or failed with the burner's reason.
struct SGravureCD
{
    bool tentee = false;
    bool reussie = false;
    std::string raison;
};

// The dialogs of the linearity diagnostics: the program answers with its windows, tests with a script.
class CDialoguesLinearite
{
  public:
    virtual ~CDialoguesLinearite() = default;
    // The number-entry dialog; false when cancelled.
    virtual bool DemandeValeur(const std::string& titre, const std::string& invite,
                               const std::string& libelle, int& valeur) = 0;
    // A folder browser owned by the window; nothing when no folder was chosen.
    virtual std::optional<std::string> ChoisitDossier(const std::string& titre, HWND parent) = 0;
    // The CD save dialog on a folder, with the CD type and the disc name; how its burn ended.
    virtual SGravureCD GraveCD(int typeCD, const std::string& dossier, const std::string& nomDisque) = 0;
};

// The five comparisons of a control run with its quantification, one line each.
struct SLigneControle
{
    std::string cle;
    double valeur = 0;
    double tolerance = 0;
    bool ok = false;
};
// "<key> = |%.2f| < %.2f OK" or "<key> = |%.2f| >= %.2f Fail (%d %%)"; a tolerance of 0 gives 100 %.
std::string TexteLigneControle(const SLigneControle& ligne);
// Grey means of the grey patch [prescan, scan][analysed frame index][channel].
using MoyennesGris = std::vector<std::array<std::array<double, 3>, 2>>;
struct STolerancesVue
{
    double dg = 0;
    double clr = 0;
    double dgPscSc = 0;
    double portClrPscSc = 0;
    double fidelClrPscSc = 0;
};
// Every line of the five checks in their order; each passes when |v| is below its tolerance.
std::vector<SLigneControle> ControleLinearite(const MoyennesGris& quantif, const MoyennesGris& mesure,
                                              const std::vector<int>& codes,
                                              const std::vector<STolerancesVue>& tolerances);

// The lamp preheat before a measure: nothing when the lamp is steady, else the operator chooses to
// wait the remaining time (ms, from restant) or to go on at once. Log lines take levels 0, 3 and 10.
void AttenteLampeDiagnostic(const std::function<int()>& restant,
                            const std::function<void(int, const std::string&)>& log);

// Base of the two linearity and saturation diagnostics a test owns: the measurement, its files and
// folders, the page and its progress bar, the scanner.
class CDiagLinearitySaturationType
{
  public:
    static constexpr int TYPE_CD = 7;
    static constexpr const char* NOM_DISQUE = "Tq4400Contr";
    static constexpr const char* TEXTE_CD_GRAVE = "Results burnt on CD";
    static constexpr const char* TEXTE_CD_ECHEC = "CD burn failed: ";

    explicit CDiagLinearitySaturationType(int mode);
    virtual ~CDiagLinearitySaturationType() = default;

    void Affecte_Textes(const std::string& fichierConstantes, const std::string& fichierReglages,
                        const std::string& section);
    void Affecte_DiagnosticInterface(CDiagnosticInterface* interface);
    void Affecte_Scanner(CScannerTq4400* scanner) { m_pScanner = scanner; }
    // The scanner's identity, the diagnostic folder, and the folder of the scanner's record the results
    // folders go into (without one, the scanner's folder named after it); dossierGarde hears of each results
    // folder made, which goes with the test's verdict.
    void Affecte_Manager(CScannerIdentity* identite, const std::string& dossierDiagnostic,
                         const std::string& dossierRecord = {},
                         std::function<void(const std::string&)> dossierGarde = {});
    void Affecte_Dialogues(CDialoguesLinearite* dialogues) { m_pDialogues = dialogues; }

    CLinearitySaturationMeasure& Donne_Mesure() { return m_Mesure; }
    const CLinearitySaturationMeasure& Donne_Mesure() const { return m_Mesure; }
    const std::string& Donne_DossierResultats() const { return m_Mesure.Donne_DossierResultats(); }

    int Donne_NbEtapes() const { return m_Mesure.Donne_NbEtapes(); }
    int Donne_Etape(int i) const { return m_Mesure.Donne_Etape(i); }
    int Donne_NbScans() const { return m_Mesure.Donne_NbScans(); }
    CRect Donne_RectOrigine() const { return m_Mesure.Donne_RectOrigine(); }
    CRect Donne_RectEchelle() const { return m_Mesure.Donne_RectEchelle(); }
    void Affecte_OriginePrescan(int x, int y) { m_Mesure.Affecte_OriginePrescan(x, y); }
    void Affecte_EchellePrescan(int x, int y) { m_Mesure.Affecte_EchellePrescan(x, y); }
    bool DoitForcerCalibration(int n) const { return m_Mesure.DoitForcerCalibration(n); }
    bool DoitSauverScanDensite(int n) const { return m_Mesure.DoitSauverScanDensite(n); }
    bool DoitSauverPrescanDensite(int n) const { return m_Mesure.DoitSauverPrescanDensite(n); }
    bool EstHauteResolution() const { return m_Mesure.EstHauteResolution(); }
    bool EstAspk() const { return m_Mesure.EstAspk(); }

    // The hand-overs of each acquisition; each advances the progress bar by one (the raw ones, which
    // the driver's worker makes, when the GUI thread next moves it).
    void AjoutePrescanBrut(const ALGImage* image, int vue);
    void AjoutePrescan(CDib* image, int vue, int n);
    void AjouteScanBrut(const ALGImage* image, int vue, int n);
    void AjouteScan(CDib* image, int vue, int n);

    // The serial number of the driver's settings file as one plain name component.
    static std::string NumeroSerieNomPlat(const std::string& serie);
    // The lamp's remaining preheat in ms (at least 0) after its media voltage was applied.
    int TempsRestantLampe();
    // Waits for the lamp as the operator chooses.
    void AttenteLampe();
    // The end of the test's run, however it ends (the measure's own end, a refusal, the operator's Cancel,
    // a lost scanner): the page's progress bar closed. Nothing outside a run.
    void FinRun();
    // A run the operator cancelled: the results folder it made removed when it holds no measure (its log,
    // and the quantification's target the control copies, at most). A finished measure's folder stays.
    void RetireDossierSansMesure();

  protected:
    // Twin set entry; false (logged) when cancelled.
    bool DemandeTwinSet(std::string& twinSet);
    // Names, empties and creates the run's results folder; false when it cannot be made.
    bool PrepareDossier(const char* motif, const std::string& twinSet);
    // The target points must place the patches; false (logged) when they do not.
    bool VerifieMire();
    // Lamp wait and progress bar; the end of a successful preparation.
    void DemarreRun();
    // The run's results folder, just made: a cancel removes it while it holds no measure.
    void DossierCree() { m_strDossierCree = m_Mesure.Donne_DossierResultats(); }
    // The measure ended: its folder is kept whatever it holds.
    void MesureTerminee() { m_strDossierCree.clear(); }
    void Avance();
    void CacheProgression();
    void OffreCD();

    CLinearitySaturationMeasure m_Mesure;
    std::string m_strFichierConstantes;
    std::string m_strFichierReglages;
    std::string m_strSection;
    std::string m_strDossierDiagnostic;
    std::string m_strDossierRecord;
    CScannerIdentity* m_pIdentite = nullptr;
    CDiagnosticInterface* m_pInterface = nullptr;
    CProgressInterface* m_pProgression = nullptr;
    CScannerTq4400* m_pScanner = nullptr;
    CDialoguesLinearite* m_pDialogues = nullptr;
    // The raw hand-overs run on the driver's worker: the bar moves for them on the next GUI-thread step.
    std::atomic<int> m_nAvancesEnAttente{0};
    // A run began (Execute) and has not ended (FinRun); the folder it made, and the file it copied there.
    bool m_bRunEnCours = false;
    std::string m_strDossierCree;
    std::function<void(const std::string&)> m_DossierGarde;
    std::string m_strCopieCible;
};

// The quantification (mode 0): measures the reference scanner and writes the target file.
class CDiagLinearitySaturationQuantif : public CDiagLinearitySaturationType
{
  public:
    CDiagLinearitySaturationQuantif()
        : CDiagLinearitySaturationType(CLinearitySaturationMeasure::MODE_QUANTIFICATION)
    {
    }
    bool Execute();
    bool Termine();
};

// The control (mode 1): repeats a quantification's acquisitions and compares with its target.
class CDiagLinearitySaturationControl : public CDiagLinearitySaturationType
{
  public:
    CDiagLinearitySaturationControl()
        : CDiagLinearitySaturationType(CLinearitySaturationMeasure::MODE_CONTROLE)
    {
    }
    bool Execute(HWND fenetre);
    bool Termine();

  private:
    MoyennesGris m_MoyennesQuantif;
    std::vector<STolerancesVue> m_Tolerances;
};

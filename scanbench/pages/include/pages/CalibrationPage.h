#pragma once

#include "scanner/ScannerInterface.h"

#include "platform/win_types.h"

#include <cstdint>
#include <functional>
#include <string>

class CAnalysisManager;
class CScannerTq4400;

// The film-carrier calibrations of the scanner: the standard calibration (film-detection LED
// threshold and transmission play of the carrier motor), the encoder calibration and the RGB/IR
// offsets calibration (each a prescan and a scan of the calibration film, continued by the
// driver's notifications), and the filter identification. Registered on the scanner as its
// interface while it runs acquisitions; its catches keep nothing.
class CCalibrationPage : public CScannerInterface
{
  public:
    static constexpr unsigned IDD = 189;
    static constexpr int IDC_STANDARD = 1451;
    static constexpr int IDC_CODEUR = 1449;
    static constexpr int IDC_RGBIR = 1450;
    static constexpr int IDC_FILTRE = 1454;
    static constexpr int IDC_ANNULER = 1371;
    static constexpr int IDC_PRNU_120 = 1460;
    static constexpr int IDC_PASSE_VUE = 1373;
    static constexpr int IDC_SEUIL_LED = 1438;
    static constexpr int IDC_JEU = 1453;
    static constexpr int IDC_STATUS = 1452;
    static constexpr std::uintptr_t ID_TIMER = 1024;
    static constexpr unsigned PERIODE_TIMER_MS = 1000;

    // Driver notifications.
    static constexpr UINT MSG_DEBUT_PRESCAN = 0x8001;
    static constexpr UINT MSG_FIN_PRESCAN = 0x8003;
    static constexpr UINT MSG_DEBUT_SCAN = 0x8004;
    static constexpr UINT MSG_FIN_SCAN = 0x8005;
    static constexpr UINT MSG_ERREUR = 0x8006;
    static constexpr UINT MSG_ABANDON = 0x8009;
    static constexpr UINT MSG_CADRAGE = 0x800A;

    using Echange = std::function<void(bool sauve)>;
    using Minuterie = std::function<void(bool enMarche)>;
    // The wait cursor on (true) or off (false).
    using Attente = std::function<void(bool enAttente)>;

    // dossier: the data root that holds the "Calibration" folder; analyse may be null.
    CCalibrationPage(CScannerTq4400* scanner, std::string fichierIni, std::string dossier,
                     CAnalysisManager* analyse);
    ~CCalibrationPage() override;

    // fenetre: the page's window, which receives the driver's notifications.
    bool OnInitDialog(HWND fenetre);
    void OnTimer();
    bool OnSetActive();
    bool OnKillActive();
    void OnDestroy();

    void OnCalibrationStandard();
    void OnCalibrationCodeur();
    void OnRGBIROffsets();
    void OnIdentificationFiltre();
    void OnCancel();
    // A driver notification; false for a message that is not one.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The folder of the RGB/IR run's images.
    std::string DossierCalibration() const;

    // Settings [CALIBRATION].
    bool m_bSauve16 = false;
    bool m_bAvecIR = true;
    bool m_bCycleScan = false;
    int m_nResolutionScan = 1;
    int m_nMedia = 1;
    int m_nModeCalibration = 0;
    // Shown.
    std::string m_strStatus;
    std::string m_strPasseVue;
    std::string m_strSeuilLed;
    std::string m_strJeu;

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }
    void Affecte_Minuterie(Minuterie minuterie) { m_Minuterie = std::move(minuterie); }
    void Affecte_Attente(Attente attente) { m_Attente = std::move(attente); }

    // The catches: nothing is kept.
    void CatchFullPrePrescan(CDib*) override {}
    void CatchFullPrescan(CDib*) override {}
    void CatchBeforeDustRemoval(CDib*, int, int) override {}
    void CatchRawScanDib(CDib*, int, int) override {}
    void CatchRawPrescan(ALGImage*, int) override {}
    void CatchRawScan(ALGImage*, int) override {}
    void CatchAfterAE(CDib*, int, int) override {}
    void CatchIRRaw(CDib*, int, int) override {}
    void CatchIRBuilt(CDib*, int, int) override {}

  private:
    void EchangeDonnees(bool sauve);
    void EchangeIni(bool lecture);
    void Affiche(const std::string& texte);
    bool MesureJeu(int type, int& jeu);
    bool VerifiePasseVueDiapo();
    // A run with no carrier to run on: traced, and the operator told.
    void RefuseSansPasseVue();
    bool LanceAcquisition(int resolution);
    void VideDossierCalibration();
    bool CreeDossierCalibration();
    void FinPrescan();
    void FinScan();

    CScannerTq4400* m_pScanner;
    std::string m_FichierIni;
    std::string m_Dossier;
    CAnalysisManager* m_pAnalyse;
    HWND m_hFenetre = nullptr;
    Echange m_Echange;
    Minuterie m_Minuterie;
    Attente m_Attente;
};

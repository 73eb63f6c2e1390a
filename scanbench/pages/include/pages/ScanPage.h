#pragma once

#include "pages/RupParametres.h"

#include "platform/window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class CAnalysisManager;
class CDib;
class CScannerTq4400;
struct SDescripteurImage;

// One debug check box of the scan test page and its bit of the driver's debug mask.
struct SCaseDebug
{
    int idControle;
    const char* libelle;
    std::uint32_t masque;
};

// One configuration slot: its radio button, what it pushes and what it acquires.
struct SConfigurationScan
{
    int idControle;
    const char* libelle;
    int masque;     // the parameter set's resolution mask of its records
    int resolution; // the scanner's internal resolution of its acquisition
};

// The technician's scan test page: the acquisition parameters of each
// configuration slot and film type in eight panels, kept in the settings file
// and pushed into the scanner's parameter set, and prescans and scans started
// on the scanner object, their notifications written to a log list.
class CScanPage
{
  public:
    static constexpr unsigned IDD = 132;
    static constexpr int IDC_LISTE_IMAGES = 1220;
    static constexpr int IDC_LOG = 1205;
    static constexpr int IDC_LANCEMENT = 1218;
    static constexpr int IDC_ARRET = 1219;
    static constexpr int IDC_VOIR_IMAGE = 1193;
    static constexpr int IDC_ALL = 1302;
    static constexpr int IDC_RETOUR_ZERO = 1248;
    static constexpr int IDC_CALCOD = 1448;
    static constexpr int IDC_SCAN_IR = 1390;
    static constexpr int IDC_CALIBRATION_CODEUR = 1391;
    static constexpr int IDC_PLACE_ROLLUP = 1148;
    static constexpr int ID_ROLLUP = 2;
    static constexpr int DONNEE_BUFFER = -1;

    // Film types 1243 "135", 1244 "APS", 1245 "120"; media 1246 "Nega" 1, 1247 "Posi" 2, 1249 "BW" 3.
    static constexpr std::array<int, 3> IDS_TYPES_FILM{1243, 1244, 1245};
    static constexpr std::array<int, 3> IDS_MEDIAS{1246, 1247, 1249};

    static std::span<const SConfigurationScan> Configurations();
    static std::span<const SCaseDebug> CasesDebug();
    // The eighteen bits of the boxes together.
    static std::uint32_t MasqueCases();

    // A line of the image list: its text, its item data (the prescan photo's
    // index, DONNEE_BUFFER for the whole buffer) and whether it is selected.
    struct SLigneImage
    {
        std::string texte;
        int donnee;
        bool selectionnee = false;
    };

    // The raw image viewer, opened modally on the prescan buffer with the
    // slot's resolution mask, or on a prescan photo's bitmap.
    struct SVisionneuse
    {
        std::function<void(const SDescripteurImage& buffer, int masque)> buffer;
        std::function<void(CDib& photo)> photo;
    };

    // scanner and analyse: the application's, possibly null; fichierIni: the
    // program's settings file. Each panel is built and reads its sections.
    CScanPage(CScannerTq4400* scanner, CAnalysisManager* analyse, std::string fichierIni);
    ~CScanPage();
    CScanPage(const CScanPage&) = delete;
    CScanPage& operator=(const CScanPage&) = delete;

    // The window that receives the driver's notifications while the page is active.
    void Affecte_Fenetre(HWND fenetre) { m_hFenetre = fenetre; }
    // The view's data exchange of the page's and the panels' controls:
    // sauve true reads them back, false shows the page's values.
    void Affecte_Echange(std::function<void(bool sauve)> echange) { m_Echange = std::move(echange); }
    void Affecte_Visionneuse(SVisionneuse visionneuse) { m_Visionneuse = std::move(visionneuse); }

    // Everything up to the rollup's creation, then the loaded slot and film type chosen.
    void OnInitDialog();
    void OnSetActive();
    void OnKillActive();
    void OnDestroy();

    void OnLancement();
    void OnArret();
    void OnVoirImage();
    void OnAll();
    void OnRetourZero();
    void OnCalCod();
    void OnConfiguration(int configuration);
    void OnTypeFilm(int typeFilm);
    void OnMedia(int media);
    // The driver's notifications and the timer.
    void OnMessage(UINT message, WPARAM w, LPARAM l);

    void Lecture_INI();
    void SauvegardeEtEnvoi();

    // Every exchange derives the boxes from the mask and the mask from the
    // boxes alone: other bits never survive it.
    void EchangeDonnees(bool sauve);

    int Donne_Configuration() const { return m_nConfiguration; }
    int Donne_TypeFilm() const { return m_nTypeFilm; }
    int Donne_Media() const { return m_nMedia; }
    std::uint32_t Donne_ModeDebug() const { return m_dwModeDebug; }
    void Affecte_ModeDebug(std::uint32_t masque) { m_dwModeDebug = masque; }
    const std::vector<std::string>& Donne_Log() const { return m_Log; }
    int Donne_SelectionLog() const { return m_nSelectionLog; }
    std::vector<SLigneImage>& Donne_Images() { return m_Images; }

    bool m_bScanInfraRouge = false;
    bool m_bCalibrationCodeur = false;

    CRupADC m_RupAdc;
    CRupDma m_RupDma;
    CRupTimingsCCD m_RupTimings;
    CRupTaillePrescan m_RupTaille;
    CRupDecoupage m_RupDecoupage;
    CRupMoteur m_RupMoteur;
    CRupIntMax m_RupIntMax;
    CRupCcdIr m_RupCcdIr;

  private:
    template <class F> void PourChaquePanneau(F&& f);
    void EnvoiEnregistrements(int configuration, int typeFilm, bool avecModeDebug);
    void Affecte_ConfigurationPanneaux();
    void Ajoute(const std::string& ligne, bool selectionne = false);
    void AjouteLigneImages();
    bool Demarre(int resolution);
    void EcritErreurScanner();

    CScannerTq4400* m_pScanner;
    CAnalysisManager* m_pAnalyse;
    std::string m_FichierIni;
    HWND m_hFenetre = nullptr;
    std::function<void(bool)> m_Echange;
    SVisionneuse m_Visionneuse;

    std::vector<SLigneImage> m_Images;
    std::vector<std::string> m_Log;
    int m_nSelectionLog = -1;
    int m_nMedia = 1;
    std::uint32_t m_dwModeDebug = 0;
    std::uint32_t m_dwTickDebut = 0;
    int m_nConfiguration = 0;
    int m_nTypeFilm = 0;
};

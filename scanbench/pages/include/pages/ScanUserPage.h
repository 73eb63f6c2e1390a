#pragma once

#include "shell/FolderNameBuilder.h"
#include "shell/ObjetsGlobaux.h"

#include "scanner/ScannerInterface.h"
#include "tq4400/ZScan.h"

#include "platform/window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CAnalysisManager;
class CDib;
class CMTR_ProcessedFrame;
class CEditCorrectCoulAndSharp;
class CMissframingDial;
class CScannerTq4400;
class StaticImageListModel;

// The thumbnail strip as the user scan page drives it.
class IBandeImages
{
  public:
    virtual ~IBandeImages() = default;
    virtual void AddImage(std::unique_ptr<CDib> image) = 0;
    virtual void SetImageNumbers(int i, int premier, bool demi, int second, int premierIndex,
                                 int secondIndex) = 0;
    virtual void SetImageFormat(int i, int a, int b) = 0;
    virtual void SetImageMark(int i, bool marque) = 0;
    virtual void RemoveAllImages() = 0;
    virtual int GetCount() const = 0;
    virtual bool EstMarquee(int i) const = 0;
    virtual void Redessine() {}
    virtual void Montre(bool) {}
};

// The strip's model as the page's strip: what a page without a window drives.
class CBandeModele : public IBandeImages
{
  public:
    explicit CBandeModele(StaticImageListModel& modele) : m_Modele(modele) {}
    void AddImage(std::unique_ptr<CDib> image) override;
    void SetImageNumbers(int i, int premier, bool demi, int second, int premierIndex,
                         int secondIndex) override;
    void SetImageFormat(int i, int a, int b) override;
    void SetImageMark(int i, bool marque) override;
    void RemoveAllImages() override;
    int GetCount() const override;
    bool EstMarquee(int i) const override;

  private:
    StaticImageListModel& m_Modele;
};

// The operator's scan page: the driver driven through its exported functions
// with the application's scanner object as the handle, as a host program does:
// carrier and barcode, prescan and thumbnails, manual framing and frame offset
// correction, the scan of the marked frames into a new folder, endless cycles
// with a cooling pause of the lamp, and the colour and sharpness corrections
// applied to each scanned image before it is saved.
class CScanUserPage : public CScannerInterface
{
  public:
    static constexpr unsigned IDD = 177;
    static constexpr int IDC_PRESCAN = 1017;
    static constexpr int IDC_SCAN = 1370;
    static constexpr int IDC_CANCEL = 1371;
    static constexpr int IDC_SELECT_ALL = 1374;
    static constexpr int IDC_COULEUR = 1133;
    static constexpr int IDC_DOSSIER = 1134;
    static constexpr int IDC_MIDDLE_RES = 1377;
    static constexpr int IDC_HIGH_RES = 1378;
    static constexpr int IDC_NEGATIVE = 1500;
    static constexpr int IDC_REVERSAL = 1501;
    static constexpr int IDC_BW = 1502;
    static constexpr int IDC_CORVANE = 1416;
    static constexpr int IDC_EYETECH = 1417;
    static constexpr int IDC_ORBEL = 1418;
    static constexpr int IDC_ENABLE_IR = 1304;
    static constexpr int IDC_SAUVE16 = 1376;
    static constexpr int IDC_SAUVE10 = 1379;
    static constexpr int IDC_SANS_ARRET = 1135;
    static constexpr int IDC_FORCE_CALIBRATION = 1136;
    static constexpr int IDC_SAUVE_ANALYSE = 1137;
    static constexpr int IDC_SAUVE_ASPK = 1138;
    static constexpr int IDC_TAILLE = 1454;
    static constexpr int IDC_LIBELLE_TAILLE = 1455;
    static constexpr int IDC_BANDE = 1372;
    static constexpr int IDC_PASSE_VUE = 1373;
    static constexpr int IDC_DOSSIER_TEXTE = 1399;
    static constexpr int IDC_STATUS = 1400;
    static constexpr int IDC_FINDER = 1401;
    static constexpr std::uintptr_t TIMER_PASSE_VUE = 1024;
    static constexpr std::uintptr_t TIMER_CYCLE = 1025;
    static constexpr UINT MSG_DOUBLE_CLIC = 0x8102;
    static constexpr UINT MSG_BOUTON_M = 0x8103;

    // The modal dialogs the page runs, given by its view (scripted by tests).
    struct SDialogues
    {
        // True on OK, after which the dialog has copied its objects back.
        std::function<bool(CEditCorrectCoulAndSharp&)> corrections;
        std::function<void(CFolderNameBuilder&)> dossier;
        // True on OK with the frames as (start, stop) pairs.
        std::function<bool(const CDib& bande, int minimum, int maximum, std::vector<std::int32_t>& cadres)>
            cadrage;
        // The modal run's result: 1 OK, 1460 "Continue", 2 Cancel.
        std::function<int(CMissframingDial&)> decalage;
    };

    struct SBoutons
    {
        bool prescan = true;
        bool scan = false;
        bool cancel = true;
        bool taille = true;
    };

    // scanner: the application's, whose address is the driver interface's handle; dossier:
    // the program's folder, where each acquisition gets a folder of its own.
    CScanUserPage(CScannerTq4400* scanner, CAnalysisManager* analyse, std::string fichierIni,
                  IBandeImages& bande, const std::string& dossier = ".");
    ~CScanUserPage() override;
    CScanUserPage(const CScanUserPage&) = delete;
    CScanUserPage& operator=(const CScanUserPage&) = delete;

    void Affecte_Fenetre(HWND fenetre) { m_hFenetre = fenetre; }
    void Affecte_Dialogues(SDialogues dialogues) { m_Dialogues = std::move(dialogues); }
    // The view's data exchange: sauve true reads the controls back, false shows the page.
    void Affecte_Echange(std::function<void(bool sauve)> echange) { m_Echange = std::move(echange); }

    void OnInitDialog();
    void OnSetActive();
    void OnKillActive();

    void OnPrescan();
    void OnScan();
    void OnCancel();
    void OnSelectAll();
    void OnCouleur();
    void OnDossier();
    // Driver notifications, the strip's two messages and the timers.
    void OnMessage(UINT message, WPARAM w, LPARAM l);
    void OnTimer(std::uintptr_t id);
    void OnPassePoll();

    // The settings of "SCAN_USER", "SCAN_CYCLE", the after-AE corrections and the folder rule.
    void EchangeReglages(bool sauve);
    bool EstAvance() const;

    void CatchFullPrePrescan(CDib*) override {}
    void CatchFullPrescan(CDib*) override {}
    void CatchBeforeDustRemoval(CDib*, int, int) override {}
    void CatchRawScanDib(CDib*, int, int) override {}
    void CatchRawPrescan(ALGImage*, int) override {}
    void CatchRawScan(ALGImage*, int) override {}
    // The corrections taken at the scan's start, on the driver's treatment thread.
    void CatchAfterAE(CDib* image, int position, int index) override;
    void CatchIRRaw(CDib*, int, int) override {}
    void CatchIRBuilt(CDib*, int, int) override {}

    // Page state, exchanged with the controls by the view.
    int m_nResolution = 3;
    int m_nMedia = 0;
    int m_nAnalyse = 1;
    int m_nTaille = 0;
    int m_nDernierType = -1;
    bool m_bInfraRouge = true;
    bool m_bSauve16 = false;
    bool m_bSauve10 = true;
    bool m_bSansArret = false;
    bool m_bForceCalibration = false;
    bool m_bSauveAnalyse = false;
    bool m_bSauveAspk = false;
    std::string m_strCodeBarre;
    std::string m_strDossier;
    std::string m_strStatus;
    std::string m_strFinder;
    std::string m_strPasseVue;
    SBoutons m_Boutons;
    // The size combo box's items (text, size id), and what the carrier shows.
    std::vector<std::pair<std::string, int>> m_Tailles;
    bool m_bTailleVisible = true;
    bool m_bNegatifVisible = true;
    bool m_bBWVisible = true;
    std::array<bool, 3> m_AnalysesDisponibles{true, true, true};

    CFolderNameBuilder& Donne_Dossier() { return m_Dossier; }
    std::uint32_t Donne_PauseMs() const { return m_nPauseMs; }
    std::uint32_t Donne_RefroidissementMs() const { return m_nRefroidissementMs; }
    std::uint32_t Donne_LampeMaxMs() const { return m_nLampeMaxMs; }
    std::uint32_t Donne_TickLampe() const { return m_dwTickLampe; }
    void Affecte_TickLampe(std::uint32_t tick) { m_dwTickLampe = tick; }
    // The delay of the last restart timer (0 before any).
    std::uint32_t Donne_DelaiRedemarrage() const { return m_nDelaiRedemarrage; }

  private:
    std::shared_ptr<CScannerTq4400> Scanner() const;
    void Echange(bool sauve);
    void Boutons(bool prescan, bool scan, bool cancel, bool taille);
    void Status(const std::string& texte);
    void ViderBande();
    void LanceAcquisition(int resolution);
    void MetModeDebug();
    void FinPrescan();
    void EcritDonneesAnalyse();
    void AjouteVignettes();
    CMTR_ProcessedFrame* PrendTrameMtr(int document,
                                       std::vector<std::unique_ptr<CMTR_ProcessedFrame>>& prises);
    void CadrageManuel();
    void DecalageCadre(int document);
    void FinScan();
    std::string TexteCodeBarre(bool avecDx);
    std::unique_ptr<CDib> DibDocument(int index);

    CScannerTq4400* m_pScanner;
    ZSCAN_HANDLE m_Handle;
    CAnalysisManager* m_pAnalyse;
    std::string m_FichierIni;
    IBandeImages& m_Bande;
    HWND m_hFenetre = nullptr;
    SDialogues m_Dialogues;
    std::function<void(bool)> m_Echange;
    CFolderNameBuilder m_Dossier;
    std::uint32_t m_nPauseMs = 4000;
    std::uint32_t m_nRefroidissementMs = 60000;
    std::uint32_t m_nLampeMaxMs = 120000;
    std::uint32_t m_dwTickLampe = 0;
    std::uint32_t m_nDelaiRedemarrage = 0;
    // The magnetic frames the driver handed over for its documents. It gives the same frame on
    // every request and never frees it: the page frees those no document points at any more.
    std::vector<std::unique_ptr<CMTR_ProcessedFrame>> m_TramesMtr;
    // What the catch applies, taken from the program's corrections at each acquisition start.
    mutable std::mutex m_VerrouCorrections;
    CCorrectionsImage::SCopie m_CorrectionsAcquisition;
};

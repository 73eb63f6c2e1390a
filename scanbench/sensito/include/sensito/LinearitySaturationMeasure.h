#pragma once

#include "platform/Point.h"
#include "platform/Rect.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ALGImage;
class CDib;
class CDiagnosticInterface;

// The settings, raw measures and statistics of one linearity and saturation run: a test film whose
// frames carry a red, a green, a blue and a grey patch is prescanned and scanned many times, and each
// acquisition gives the mean level of every patch in every channel. The statistics form the
// scanner's quantification, which a later control run compares with.
class CLinearitySaturationMeasure
{
  public:
    static constexpr int NB_ACQUISITIONS_MAX = 50;
    static constexpr int NB_VUES_MAX = 31;
    static constexpr int NB_PATCHS = 4;
    static constexpr int NB_CANAUX = 3;
    static constexpr int PRESCAN = 0;
    static constexpr int SCAN = 1;
    static constexpr int MODE_QUANTIFICATION = 0;
    static constexpr int MODE_CONTROLE = 1;

    // Patches 0..3 (red, green, blue, grey), channels 0..2, acquisition kinds, modes.
    static constexpr std::array<char, NB_PATCHS> LETTRES_PATCHS = {'C', 'M', 'J', 'G'};
    static constexpr std::array<char, NB_CANAUX> LETTRES_CANAUX = {'R', 'V', 'B'};
    static constexpr std::array<char, 2> LETTRES_ACQUISITIONS = {'P', 'S'};
    static constexpr std::array<char, 2> LETTRES_MODES = {'Q', 'M'};

    explicit CLinearitySaturationMeasure(int mode);
    virtual ~CLinearitySaturationMeasure() = default;

    // Reads the parameters of a section; rebuilds the frame list and the search rectangles.
    void LitParametres(const std::string& fichier, const std::string& section);
    // The prescan points of the settings file and section (current values as defaults).
    void LitPositionsPrescan();
    // Stores a point found on the prescan, writes it to the settings file and rebuilds its rectangle.
    void Affecte_OriginePrescan(int x, int y);
    void Affecte_EchellePrescan(int x, int y);

    void Affecte_Reglages(const std::string& fichier, const std::string& section);
    // The results folder, and the folders where the driver writes its prescan and scan dumps.
    void Affecte_Dossiers(const std::string& resultats, const std::string& dumpPrescan,
                          const std::string& dumpScan);
    void Affecte_Interface(CDiagnosticInterface* interface) { m_pInterface = interface; }
    const std::string& Donne_DossierResultats() const { return m_strDossierResultats; }
    const std::string& Donne_Section() const { return m_strSection; }

    // The page's log with the level as colour, and FICHIER_LOG of the results folder.
    static constexpr const char* FICHIER_LOG = "log.txt";
    void Log(int niveau, const std::string& texte);

    const std::string& Donne_TwinSet() const { return m_strTwinSet; }
    void Affecte_TwinSet(const std::string& twinSet) { m_strTwinSet = twinSet; }
    int Donne_NbEtapes() const { return static_cast<int>(m_Vues.size()); }
    // -1 outside the list.
    int Donne_Etape(int i) const;
    const std::vector<int>& Donne_Vues() const { return m_Vues; }
    int Donne_NbScans() const { return m_nAcquisitions; }
    int Donne_CodeVue(int vue) const;
    const CRect& Donne_RectOrigine() const { return m_RectOrigine; }
    const CRect& Donne_RectEchelle() const { return m_RectEchelle; }
    CPoint Donne_OriginePrescan() const { return m_OriginePrescan; }
    CPoint Donne_EchellePrescan() const { return m_EchellePrescan; }
    bool EstHauteResolution() const { return m_bHauteResolution; }
    bool EstAspk() const { return m_bAspk; }
    bool DoitForcerCalibration(int n) const;
    bool DoitSauverScanRendu(int n) const { return Sauve(m_nSauveScanRendu, n); }
    bool DoitSauverScanDensite(int n) const { return Sauve(m_nSauveScanDensite, n); }
    bool DoitSauverPrescanRendu(int n) const { return Sauve(m_nSauvePrescanRendu, n); }
    bool DoitSauverPrescanDensite(int n) const { return Sauve(m_nSauvePrescanDensite, n); }
    // The target points differ on both axes: patches can be placed on the prescan.
    bool EstMireValide() const;

    // A patch's target rectangle placed on the prescan (target y grows upwards, prescan y downwards).
    CRect RectPrescan(int patch) const;
    // The same in the raw scan's axes: scale 8 / mask, rows across the prescan's columns.
    static CRect RectScan(const CRect& prescan, int masque, int hauteur);

    // Keeps a copy of a frame's raw prescan (32-bit packed) until its frame is measured.
    void GardePrescanBrut(const ALGImage* image, int vue);
    void MesurePrescan(CDib* image, int vue, int n);
    void MesureScanBrut(int masque, const ALGImage* image, int vue, int n);
    void MesureScan(int masque, CDib* image, int vue, int n);

    // Computes the statistics and writes the target file in the results folder; false when it
    // cannot be written.
    bool EcritCible(const std::string& nom);

    double Donne_Mesure(int genre, int n, int vue, int patch, int canal) const;
    double Donne_Moyenne(int genre, int vue, int patch, int canal) const;
    void Affecte_Mesure(int genre, int n, int vue, int patch, int canal, double valeur);

    struct SStatistiques
    {
        double moyenne = 0;
        double minimum = 0;
        double maximum = 0;
        double ecartType = 0;
    };
    // Mean, minimum (from 131072), maximum (from 0) and standard deviation (0 for one value).
    static SStatistiques Statistiques(const std::vector<double>& valeurs);
    // The means of the three packed fields over a rectangle, each times 4; false (zeros) when the
    // rectangle holds no pixel of the image.
    static bool MoyennesPacked(const std::uint32_t* pixels, int largeur, int hauteur, const CRect& rect,
                               std::array<double, 3>& moyennes);
    // The mean of one 16-bit plane over a rectangle; false (0) when it holds no pixel of the plane.
    static bool MoyennePlan(const std::uint16_t* plan, int largeur, int hauteur, const CRect& rect,
                            double& moyenne);
    // "%c%c%1d%c%c" followed by the suffix: mode, acquisition kind, frame code, patch, channel.
    std::string Cle(int genre, int code, int patch, int canal, const std::string& suffixe) const;

  private:
    struct SPrescanBrut
    {
        int largeur = 0;
        int hauteur = 0;
        std::vector<std::uint32_t> pixels;
    };

    static bool Sauve(int regle, int n, int acquisitions);
    bool Sauve(int regle, int n) const { return Sauve(regle, n, m_nAcquisitions); }
    void ConstruitRectangles();
    std::size_t Index(int genre, int n, int vue, int patch, int canal) const;
    void DessineEtSauve(CDib& image, const std::array<CRect, NB_PATCHS>& rects, bool croix,
                        const std::string& chemin);
    void RenommeDump(const std::string& de, const std::string& vers);

    int m_nMode;
    std::array<int, NB_VUES_MAX> m_CodesVues{};
    CPoint m_MireOrigine{1, 1};
    CPoint m_MireEchelle{1, 1};
    CPoint m_OriginePrescan{1, 1};
    CPoint m_EchellePrescan{1, 1};
    CSize m_TailleRecherche{15, 15};
    CRect m_RectOrigine;
    CRect m_RectEchelle;
    std::array<CRect, NB_PATCHS> m_RectsMire{};
    std::array<std::array<CRect, NB_PATCHS>, NB_VUES_MAX> m_RectsVues{};
    std::array<SPrescanBrut, NB_VUES_MAX> m_PrescansBruts;
    // Frames whose last raw scan held no patch value: told when the scan itself is handed over.
    std::array<bool, NB_VUES_MAX> m_ScansVides{};
    bool m_bCalibrationTest = true;
    bool m_bCalibrationScan = false;
    bool m_bAspk = true;
    bool m_bHauteResolution = true;
    // Sized by the first measure: every test owns two measurements, few ever run.
    std::vector<double> m_Mesures;
    std::vector<double> m_Moyennes;
    int m_nAcquisitions = 16;
    int m_nSauveScanRendu = 0;
    int m_nSauveScanDensite = 0;
    int m_nSauvePrescanRendu = 0;
    int m_nSauvePrescanDensite = 0;
    std::string m_strDossierResultats;
    std::string m_strDossierDumpPrescan;
    std::string m_strDossierDumpScan;
    std::string m_strFichierReglages;
    std::string m_strSection;
    std::vector<int> m_Vues;
    std::string m_strTwinSet = "0000";
    CDiagnosticInterface* m_pInterface = nullptr;
};

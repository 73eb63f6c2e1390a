#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scanner/TableauCodeur.h"
#include "toolbase/Purify.h"

class CGestionDonnees;

// Calibration of the film carrier's encoder signal: from one encoder calibration scan (its tops,
// RGB and IR line records and acquisition facts), one coefficient per encoder code: the position,
// in codes, at which the IR line sees the film position the RGB line saw at that code. The
// coefficients go into the carrier's encoder file, which later acquisitions read.
//
// Input names without a folder are read from the diagnostic folder "<root>/Logs", where the
// intermediate and debug files are written too; the encoder file goes to the driver's data
// folder "<root>/Tq4400". A name with a folder is used as it is.
class CCalCodeurE3 : public CPurify
{
  public:
    static constexpr int NB_CODES = 500;
    static constexpr int NB_VALEURS_CODE = 100;
    static constexpr int NB_TOPS_MAX = 32000;
    static constexpr int NB_LIGNES_MAX = 262144;
    static constexpr int NB_PERFOS_MAX = 65536;
    static constexpr int TAILLE_LIGNE_FICHIER = 256;

    // Result codes of Calcule.
    enum
    {
        CAL_OK = 0,
        CAL_ECHEC = -1,
        CAL_PAS_DE_FICHIER_TOPS = -10,
        CAL_FICHIER_TOPS_INVALIDE = -11,
        CAL_PAS_DE_FICHIER_RGB = -12,
        CAL_FICHIER_RGB_INVALIDE = -13,
        CAL_DETECTION_RGB = -14,
        CAL_PAS_DE_FICHIER_IR = -15,
        CAL_FICHIER_IR_INVALIDE = -16,
        CAL_DETECTION_IR = -17,
        CAL_ALGORITHME = -18,
        CAL_PAS_DE_PATTERN = -19,
        CAL_COEFFS_BRUTS = -20,
        CAL_COEFFS_FINAUX = -21,
        CAL_ECRITURE_PERFO_RGB = -50,
        CAL_ECRITURE_PERFO_IR = -51,
        CAL_ECRITURE_COEFFS_BRUTS = -52,
        CAL_ECRITURE_COEFFS_INTERMEDIAIRES = -53,
        CAL_ECRITURE_COEFFS_FINAUX = -54,
    };

    struct STop
    {
        int code = 0;
        std::uint32_t temps = 0;
    };
    struct SLigne
    {
        std::uint32_t temps = 0;
        std::uint32_t niveau = 0; // the line's sum as read, then its level
    };
    struct SPerfo
    {
        std::uint32_t temps = 0;
        int ligne = 0;
    };
    struct SStatistiques
    {
        unsigned moyenneFront = 0;
        unsigned minimum = 4096;
        unsigned maximum = 0;
    };

    CCalCodeurE3();
    ~CCalCodeurE3() override;

    CCalCodeurE3(const CCalCodeurE3&) = delete;
    CCalCodeurE3& operator=(const CCalCodeurE3&) = delete;

    void Affecte_Debug(bool debug) { m_bDebug = debug; }
    void Affecte_GestionDonnees(CGestionDonnees* gestion) { m_pGestionDonnees = gestion; }

    int Calcule(const char* fichierTops, const char* fichierRGB, const char* fichierIR,
                const char* fichierInfos, const char* fichierIni, bool aps, bool diapo);
    static const char* Donne_TexteErreur(int code);

    // ---- the stages of Calcule
    bool LectureTops(std::FILE* fichier, std::vector<STop>& tops);
    bool LectureLignes(std::FILE* fichier, std::vector<SLigne>& lignes);
    // Lines 1.. get their level (sum / pixels, at most 4095); false without a pixel count.
    bool NormaliseSommes(std::vector<SLigne>& lignes, int& nombre) const;
    // False when no level step stands out of the line's noise (no mean edge level).
    bool Statistiques(const std::vector<SLigne>& lignes, int nombre, SStatistiques& stats);
    bool DetectePattern(std::vector<SLigne>& lignes, int& pattern);
    bool DetectePerforations(int pattern, std::vector<SLigne>& lignes, std::vector<SPerfo>& perfos,
                             bool reutilise);
    int CalculeCoefficients(const std::vector<STop>& tops, const std::vector<SPerfo>& rgb,
                            const std::vector<SPerfo>& ir, const char* fichierIni, bool avant);
    bool VerifieCoefficientsBruts();
    // Per code the mean of the raw values that agree; false when a film code has none.
    bool CalculeFinaux(std::array<double, NB_CODES>& finaux);
    // A slide's codes without value (-1) filled between their valid neighbours.
    void CompleteDiapo(std::array<double, NB_CODES>& finaux) const;
    bool VerifieCoefficientsFinaux(const std::array<double, NB_CODES>& finaux) const;

    const TableauCodeur& Donne_Infos() const { return m_Infos; }
    const SStatistiques& Donne_Statistiques() const { return m_Stats; }
    // Raw values per code, up to 100 each.
    std::array<std::vector<double>, NB_CODES>& ValeursBrutes() { return m_Brutes; }
    double Donne_MaxEcartCoeffs() const { return m_MaxEcartIntermediaires; }
    // Slides are calibrated by Calcule's flag; set here for the stages on their own.
    void Affecte_Diapo(bool diapo) { m_bDiapo = diapo; }

  private:
    static unsigned MoyenneFenetre(const std::vector<SLigne>& lignes, int i);
    static void LisseZigzag(std::vector<SLigne>& lignes, int i);
    int ChercheDebutVue(int depuis, const std::vector<SLigne>& lignes, int nombre, unsigned bas,
                        unsigned haut) const;
    int ChercheFinVue(int depuis, const std::vector<SLigne>& lignes, int nombre, unsigned bas,
                      unsigned haut) const;
    bool EcritPerforations(const char* nom, const std::vector<SPerfo>& perfos) const;
    bool EcritCodeur(const std::vector<STop>& tops) const;

    bool m_bDebug = false;
    bool m_bDiapo = false;
    TableauCodeur m_Infos;
    int m_NbLignesRGB = 0;
    SStatistiques m_Stats;
    CGestionDonnees* m_pGestionDonnees = nullptr;
    double m_MaxEcartIntermediaires = static_cast<double>(0.4f);
    double m_MaxEcartFinaux = 1.5;
    double m_ProportionMinimum = static_cast<double>(0.66f);
    std::array<std::vector<double>, NB_CODES> m_Brutes;
};

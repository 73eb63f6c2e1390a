#pragma once

#include "autobalance/AnalyseRecords.h"

#include <cstdint>

// Which of the three named EyeTech settings is selected; any other value selects the middle one.
enum eTypeReglagesAnalyse : int
{
    eReglagesAucun = 0,
    eReglagesLow = 1,
    eReglagesMiddle = 2,
    eReglagesStrong = 3,
};

// One named setting of the EyeTech engine, each value read from the key of its name.
struct SListeParametres
{
    double BalanceUnder[3];  // cyan, magenta, yellow
    double BalanceNormal[3]; // cyan, magenta, yellow
    double BalanceOver[3];   // cyan, magenta, yellow
    double Contrast;
    double ContrastUnder;
    double Saturation;
    double DensityPlus;
    double DensityMinus;
    double Tungsten;
    double HighlightsRegions;
    double ShadowRegions;
    double DensityCalculation;
    double ColorCalculation;
    double LowContrastCriteria;
    double UnderExpositionCriteria;
    double OverExpositionCriteria;
    double FoggedPartCriteria;
    double FogFirst;
};

// The three settings of the EyeTech engine, read from the analysis constants file, and
// the choice among them kept in the operator's settings file.
class CEyeTechSettings
{
  public:
    CEyeTechSettings();
    virtual ~CEyeTechSettings();

    bool EstInitialise() const { return m_bInitialise; }
    bool EstINIARelire() const { return m_bINIARelire; }
    eTypeReglagesAnalyse Donne_TypeSettings() const { return m_TypeSelectionne; }
    void Affecte_TypeSettings(eTypeReglagesAnalyse type) { m_TypeSelectionne = type; }
    std::uint32_t Donne_TempsRedemarrage() const { return m_TempsRedemarrage; }
    SListeParametres* Donne_pSettings(eTypeReglagesAnalyse type);

    // Sections "SettingsLow", "SettingsMiddle", "SettingsStrong" and "General" of the constants file.
    void LectureINI(const char* constantsPath);
    // Section "General" of the settings file; a non-empty path is kept for SauvegardeINI.
    void LectureINISettingType(const char* settingsPath);
    void SauvegardeINI();

  private:
    char m_CheminSettings[TAILLE_CHEMIN] = {};
    bool m_bInitialise = false;
    bool m_bINIARelire = false;
    std::uint32_t m_TempsRedemarrage = 0;
    eTypeReglagesAnalyse m_TypeSelectionne = eReglagesAucun;
    SListeParametres m_Low;
    SListeParametres m_Middle;
    SListeParametres m_Strong;
};

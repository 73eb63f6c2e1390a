/*
 * Keeps three sets of analysis parameters, low, middle and strong, together with the selected set
 * and the engine's restart time. A single table ties each INI key to its field and defaults, and
 * both construction and reading walk that table. Two files are involved: the constants file fills
 * the sets and is only read here, while the settings file holds the selection and restart time and
 * is also written back.
 */
#include "autobalance/EyeTechSettings.h"

#include "toolbase/Ini.h"

#include <cstring>

namespace
{

constexpr const char* SECTION_GENERALE = "General";

// One value of a setting: its key, the value a new setting holds and the value a
// constants file without the key gives.
struct SCle
{
    const char* Nom;
    // Exactly one of Champ and Tableau is set; Indice counts only with Tableau.
    double SListeParametres::*Champ;
    int Indice; // -1 for a single value, else the colour of a balance
    double (SListeParametres::*Tableau)[3];
    double Construit;
    double DefautFichier;
};

constexpr SCle CLES[] = {
    {"BalanceUnderCyan", nullptr, 0, &SListeParametres::BalanceUnder, 0.0, 0.0},
    {"BalanceUnderMagenta", nullptr, 1, &SListeParametres::BalanceUnder, 0.0, 0.0},
    {"BalanceUnderYellow", nullptr, 2, &SListeParametres::BalanceUnder, 0.0, 0.0},
    {"BalanceNormalCyan", nullptr, 0, &SListeParametres::BalanceNormal, 0.0, 0.0},
    {"BalanceNormalMagenta", nullptr, 1, &SListeParametres::BalanceNormal, 0.0, 0.0},
    {"BalanceNormalYellow", nullptr, 2, &SListeParametres::BalanceNormal, 0.0, 0.0},
    {"BalanceOverCyan", nullptr, 0, &SListeParametres::BalanceOver, 0.0, 0.0},
    {"BalanceOverMagenta", nullptr, 1, &SListeParametres::BalanceOver, 0.0, 0.0},
    {"BalanceOverYellow", nullptr, 2, &SListeParametres::BalanceOver, 0.0, 0.0},
    {"Contrast", &SListeParametres::Contrast, -1, nullptr, 0.0, 0.0},
    {"ContrastUnder", &SListeParametres::ContrastUnder, -1, nullptr, 0.0, 0.0},
    {"Saturation", &SListeParametres::Saturation, -1, nullptr, 0.0, 0.0},
    {"DensityPlus", &SListeParametres::DensityPlus, -1, nullptr, -0.3, -0.3},
    {"DensityMinus", &SListeParametres::DensityMinus, -1, nullptr, 0.0, 0.0},
    {"Tungsten", &SListeParametres::Tungsten, -1, nullptr, -0.5, -0.5},
    {"HighlightsRegions", &SListeParametres::HighlightsRegions, -1, nullptr, -0.5, -0.5},
    {"ShadowRegions", &SListeParametres::ShadowRegions, -1, nullptr, -0.3, -0.3},
    {"DensityCalculation", &SListeParametres::DensityCalculation, -1, nullptr, 0.0, 0.0},
    {"ColorCalculation", &SListeParametres::ColorCalculation, -1, nullptr, 0.0, 0.0},
    {"LowContrastCriteria", &SListeParametres::LowContrastCriteria, -1, nullptr, 0.5, 0.5},
    {"UnderExpositionCriteria", &SListeParametres::UnderExpositionCriteria, -1, nullptr, 0.5, 0.5},
    {"OverExpositionCriteria", &SListeParametres::OverExpositionCriteria, -1, nullptr, 0.5, 0.5},
    {"FoggedPartCriteria", &SListeParametres::FoggedPartCriteria, -1, nullptr, -0.3, -0.5},
    {"FogFirst", &SListeParametres::FogFirst, -1, nullptr, 0.0, 0.0},
};
// Holds only while the structure contains nothing but doubles. It compares totals, so a key listed
// twice in place of another would pass.
static_assert(std::size(CLES) == sizeof(SListeParametres) / sizeof(double), "one key per value");

// Returns a reference, so the same lookup serves to set a default and to let the INI exchange
// write in place.
double& valeur(SListeParametres& settings, const SCle& cle)
{
    return cle.Champ ? settings.*cle.Champ : (settings.*cle.Tableau)[cle.Indice];
}

void construit(SListeParametres& settings)
{
    for (const SCle& cle : CLES)
        valeur(settings, cle) = cle.Construit;
}

bool cheminVide(const char* path)
{
    return !path || !*path;
}

} // namespace

CEyeTechSettings::CEyeTechSettings()
{
    construit(m_Low);
    construit(m_Middle);
    construit(m_Strong);
}

CEyeTechSettings::~CEyeTechSettings() = default;

// Any value other than low or strong gives the middle set, so the result is never null. The
// pointer leads into this object and must not outlive it.
SListeParametres* CEyeTechSettings::Donne_pSettings(eTypeReglagesAnalyse type)
{
    switch (type)
    {
    case eReglagesLow:
        return &m_Low;
    case eReglagesStrong:
        return &m_Strong;
    default:
        return &m_Middle;
    }
}

// An empty path leaves the sets and m_bInitialise as they were.
void CEyeTechSettings::LectureINI(const char* constantsPath)
{
    if (cheminVide(constantsPath))
        return;
    CIni ini(constantsPath, eIniLecture);
    const std::pair<const char*, SListeParametres*> sections[] = {
        {"SettingsLow", &m_Low}, {"SettingsMiddle", &m_Middle}, {"SettingsStrong", &m_Strong}};
    for (const auto& [section, settings] : sections)
    {
        for (const SCle& cle : CLES)
            ini.Echange(valeur(*settings, cle), cle.DefautFichier, cle.Nom, section);
    }
    ini.Echange(m_bINIARelire, false, "RefreshSettings", SECTION_GENERALE);
    m_bInitialise = true;
}

// The path is remembered for SauvegardeINI and for later calls, which may pass null to read the
// same file again.
void CEyeTechSettings::LectureINISettingType(const char* settingsPath)
{
    if (cheminVide(settingsPath) && m_CheminSettings[0] == '\0')
        return;
    if (!cheminVide(settingsPath))
    {
        // Longer paths are cut to leave room for the terminator, and strnlen stops reading at that
        // limit.
        const std::size_t longueur = strnlen(settingsPath, TAILLE_CHEMIN - 1);
        std::memcpy(m_CheminSettings, settingsPath, longueur);
        m_CheminSettings[longueur] = '\0';
    }
    CIni ini(m_CheminSettings, eIniLecture);
    // The exchange goes through a local of the type it handles; the current value is its starting
    // point.
    unsigned long temps = m_TempsRedemarrage;
    ini.Echange(temps, 8000ul, "EyetechRestartTime", SECTION_GENERALE);
    m_TempsRedemarrage = static_cast<std::uint32_t>(temps);
    int type = m_TypeSelectionne;
    ini.Echange(type, static_cast<int>(eReglagesMiddle), "DefaultSettings", SECTION_GENERALE);
    m_TypeSelectionne = static_cast<eTypeReglagesAnalyse>(type);
}

// Does nothing until LectureINISettingType has received a path. Opening the INI for writing turns
// the same exchange calls into saves, so keys and defaults must match those used for reading.
void CEyeTechSettings::SauvegardeINI()
{
    if (m_CheminSettings[0] == '\0')
        return;
    CIni ini(m_CheminSettings, eIniEcriture);
    unsigned long temps = m_TempsRedemarrage;
    ini.Echange(temps, 8000ul, "EyetechRestartTime", SECTION_GENERALE);
    int type = m_TypeSelectionne;
    ini.Echange(type, static_cast<int>(eReglagesMiddle), "DefaultSettings", SECTION_GENERALE);
}

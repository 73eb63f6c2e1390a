/*
 * Loads the string catalogue for the user's language and decides between metric and US units.
 * ChargeDLLRessources first probes the regional language, then loads the configured one with
 * fallbacks, and each successful attempt replaces m_Module. The language and unit choices come
 * from the INTL section of the INI file. Affecte_LangID stores a new language there but loads
 * nothing itself.
 */
#include "toolbase/IntlApp.h"

#include "ReglagesRegionaux.h"
#include "toolbase/Ini.h"

#include "platform/paths.h"

#include <cstdio>
#include <filesystem>

namespace
{

constexpr const char* SECTION_INTL = "INTL";
constexpr const char* CLE_LANGID = "LANGID";
constexpr const char* CLE_METRIC = "METRIC";
constexpr int METRIC_DEMANDER = -1;

// Keeps the low ten bits, the primary language, and sets the sublanguage to 1. Canadian French
// 0x0C0C thus becomes 0x040C, French of France.
std::uint16_t languePrimaire(std::uint16_t langId)
{
    return static_cast<std::uint16_t>((langId & 0x3FF) | 0x400);
}

} // namespace

CIntlApp::CIntlApp(const char* iniFile) : m_NomFichierIni(iniFile ? iniFile : "") {}

CIntlApp::~CIntlApp()
{
    LibereDLLRessources();
}

std::string CIntlApp::NomModule(const char* prefix, std::uint16_t langId)
{
    char suffixe[16];
    std::snprintf(suffixe, sizeof suffixe, "%04X.lng", static_cast<unsigned>(langId));
    return platform::normalise_separators(prefix ? prefix : "") + suffixe;
}

bool CIntlApp::TentativeChargement(const char* prefix, std::uint16_t langId, bool bActive)
{
    // Like a library load: a relative name is looked for beside the program,
    // then in the working folder.
    const std::filesystem::path nom = NomModule(prefix, langId);
    // Loading into a separate object means a failed attempt leaves the catalogue in use as it was.
    auto catalogue = std::make_shared<CCatalogueChaines>();
    bool charge = false;
    if (nom.is_relative())
        charge = catalogue->Charge((platform::program_folder() / nom).string());
    if (!charge)
        charge = catalogue->Charge(nom.string());
    if (!charge)
        return false;
    // The old catalogue must be released before the assignment, since LibereDLLRessources compares
    // the current slot with what m_Module still holds.
    LibereDLLRessources();
    m_Module = std::move(catalogue);
    if (bActive)
        CCatalogueChaines::Affecte_Courant(m_Module);
    return true;
}

void CIntlApp::LibereDLLRessources()
{
    if (!m_Module)
        return;
    // The last holder of the current catalogue takes it out of use (the
    // holders then are this object, the current slot and the copy below).
    const auto courant = CCatalogueChaines::Donne_Courant();
    if (courant == m_Module && m_Module.use_count() <= 3)
        CCatalogueChaines::Affecte_Courant(nullptr);
    m_Module.reset();
}

bool CIntlApp::ChargeDLLRessources(const char* prefix, bool bActive)
{
    CIni ini(m_NomFichierIni.c_str(), SECTION_INTL);

    m_LangIDRegional = reglages_regionaux::LangIdUtilisateur();
    m_LangID = m_LangIDRegional;
    // These probes pass false so that they do not change the current catalogue; they only find out
    // which regional language has one. LANGID_AUCUN records that neither form loaded.
    if (!TentativeChargement(prefix, m_LangIDRegional, false))
    {
        m_LangIDRegional = languePrimaire(m_LangIDRegional);
        if (!TentativeChargement(prefix, m_LangIDRegional, false))
            m_LangIDRegional = LANGID_AUCUN;
    }

    int configure = LANGID_AUCUN;
    ini.Donne(&configure, CLE_LANGID, LANGID_AUCUN);
    if (configure != LANGID_AUCUN)
        m_LangID = static_cast<std::uint16_t>(configure);

    // From most to least specific: a configured 0x0C0C is tried first, then 0x040C, then US
    // English. m_LangID ends up as the one that loaded, which may differ from the configured one.
    const std::uint16_t essais[] = {m_LangID, languePrimaire(m_LangID), LANGID_ANGLAIS_US};
    bool charge = false;
    for (std::uint16_t essai : essais)
        if (TentativeChargement(prefix, essai, bActive))
        {
            m_LangID = essai;
            charge = true;
            break;
        }
    if (!charge)
        return false;

    int metric = METRIC_DEMANDER;
    ini.Donne(&metric, CLE_METRIC, METRIC_DEMANDER);
    // Only 0 and 1 count as an explicit choice. Other values defer to the regional settings, which
    // can only switch metric off; if they are not US, m_bMetric keeps its earlier value.
    if (metric == 0 || metric == 1)
        m_bMetric = metric == 1;
    else if (reglages_regionaux::SystemeMesureUS())
        m_bMetric = false;
    return true;
}

// The loaded strings stay as they are until ChargeDLLRessources runs again and reads this key.
void CIntlApp::Affecte_LangID(std::uint16_t langId)
{
    CIni ini(m_NomFichierIni.c_str(), SECTION_INTL);
    ini.Affecte(static_cast<int>(langId), CLE_LANGID);
    m_LangID = langId;
}

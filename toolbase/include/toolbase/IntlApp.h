#pragma once

#include "toolbase/CatalogueChaines.h"

#include <cstdint>
#include <memory>
#include <string>

// Picks the language of a program's texts: loads the string catalogue
// "<prefix><LANGID as 4 hex digits>.lng", falling back from the configured
// language to its primary language, then to U.S. English. Settings in section
// "INTL" of the program's INI file: "LANGID" and "METRIC".
class CIntlApp
{
  public:
    static constexpr std::uint16_t LANGID_AUCUN = 0xFFFF;
    static constexpr std::uint16_t LANGID_ANGLAIS_US = 1033;
    static constexpr std::uint16_t LANGID_FRANCAIS = 1036;

    explicit CIntlApp(const char* iniFile);
    CIntlApp(const CIntlApp&) = default;
    CIntlApp& operator=(const CIntlApp&) = default;
    virtual ~CIntlApp();

    // bActive: the loaded catalogue becomes the process's current one.
    bool ChargeDLLRessources(const char* prefix, bool bActive);
    void LibereDLLRessources();

    // Stored under "LANGID"; nothing is reloaded.
    void Affecte_LangID(std::uint16_t langId);
    std::uint16_t Donne_LangID() const { return m_LangID; }
    std::uint16_t Donne_LangIDRegionalSettings() const { return m_LangIDRegional; }
    bool IsMetric() const { return m_bMetric; }
    bool EstLangueAnglaise() const { return m_LangID == LANGID_ANGLAIS_US; }
    bool EstLangueFrancaise() const { return m_LangID == LANGID_FRANCAIS; }

    // The catalogue file for a prefix and language.
    static std::string NomModule(const char* prefix, std::uint16_t langId);

  private:
    bool TentativeChargement(const char* prefix, std::uint16_t langId, bool bActive);

    std::string m_NomFichierIni;
    std::uint16_t m_LangID = LANGID_AUCUN;
    std::uint16_t m_LangIDRegional = LANGID_AUCUN;
    std::shared_ptr<const CCatalogueChaines> m_Module;
    bool m_bMetric = true;
};

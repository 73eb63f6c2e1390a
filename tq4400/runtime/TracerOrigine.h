#pragma once

#include <cstdint>
#include <string>

// The origin word of a trace entry, with its packed key (equal keys mean equal
// mapped words) and its display form of at most ten characters.
class CTracerOrigine
{
  public:
    static constexpr int LONGUEUR_MAX = 10;

    explicit CTracerOrigine(const char* word);
    virtual ~CTracerOrigine() = default;

    const std::string& Donne_Mot() const { return m_strMot; }
    std::uint64_t Donne_Cle() const { return m_nCle; }
    const char* Donne_Affichage() const { return m_szAffichage; }

  private:
    std::string m_strMot;
    std::uint64_t m_nCle = 0;
    char m_szAffichage[LONGUEUR_MAX + 1] = {};
};

#pragma once

#include <cstdint>

// A version number: major, minor and build with an optional suffix, and its
// text "major-minor-build[-suffix]".
class CSmartVersion
{
  public:
    static constexpr int LONGUEUR_SUFFIXE = 8;
    static constexpr int LONGUEUR_TEXTE = 22;
    static constexpr int LONGUEUR_TEXTE_LU = 20;

    CSmartVersion(int major, int minor, int build, const char* suffix = nullptr);
    explicit CSmartVersion(const char* text);
    CSmartVersion(const CSmartVersion& other);
    CSmartVersion& operator=(const CSmartVersion& other);
    virtual ~CSmartVersion() = default;

    // -1, 0 or 1, by major, then minor, then build; the suffix plays no part.
    int Compare(const CSmartVersion& other) const;

    bool IncrementeMajeur();
    bool DecrementeMajeur();
    bool IncrementeMineur();
    bool DecrementeMineur();
    bool IncrementeBuild();
    bool DecrementeBuild();

    int Donne_Majeur() const { return m_nMajeur; }
    int Donne_Mineur() const { return m_nMineur; }
    int Donne_Build() const { return m_nBuild; }
    const char* Donne_Suffixe() const { return m_szSuffixe; }
    const char* Donne_Texte() const { return m_szTexte; }

    // Each changes its own field only: the text is not rebuilt, nor the parts re-read.
    void Affecte_Majeur(int major) { m_nMajeur = static_cast<std::uint8_t>(major); }
    void Affecte_Mineur(int minor) { m_nMineur = static_cast<std::uint8_t>(minor); }
    void Affecte_Build(int build) { m_nBuild = static_cast<std::uint16_t>(build); }
    void Affecte_Suffixe(const char* suffix);
    void Affecte_Texte(const char* text);

  private:
    void ConstruitTexte();
    void Decompose(const char* text);

    std::uint8_t m_nMajeur = 0;
    std::uint8_t m_nMineur = 0;
    std::uint16_t m_nBuild = 0;
    char m_szSuffixe[LONGUEUR_SUFFIXE + 1] = {};
    char m_szTexte[LONGUEUR_TEXTE + 1] = {};
};

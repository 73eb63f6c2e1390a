#pragma once

#include "shell/IdentityComponent.h"

#include "shell/SmartString.h"

#include <string>

class CSmartVersion;

// A version number "major-minor-release", widths 3-3-5 ("999-999-99999" by default).
class CVersionNumber : public CIdentityComponent
{
  public:
    static constexpr const char* TEXTE_DEFAUT = "999-999-99999";
    static constexpr const char* TEXTE_NUL = "000-000-00000";

    explicit CVersionNumber(int componentIndex);
    CVersionNumber(const CVersionNumber& other);
    CVersionNumber& operator=(const CVersionNumber& other);
    // Sub-fields from the version's numbers in decimal, the text its own text.
    CVersionNumber& operator=(const CSmartVersion& version);
    // The version parsed from the text.
    explicit operator CSmartVersion() const;
    // The three sub-fields and the text, each compared exactly.
    bool operator==(const CVersionNumber& other) const;

    std::string Donne_Cle() const override { return "VersionNumber"; }
    // The composed text when it is valid, else an empty text.
    std::string Donne_Texte() override;
    int Donne_Genre() const override { return GENRE_NUMERO_VERSION; }

    void ComposeTexte();
    void DecomposeTexte();
    void Affecte_Version(const std::string& text);
    const std::string& Donne_TexteBrut() const { return m_Texte; }
    // The null version is refused for every component.
    bool Verifie(std::string& message, int& subField) const;
    bool Verifie() const;

    std::string Donne_Majeur() const { return m_Champs[0].Texte(); }
    std::string Donne_Mineur() const { return m_Champs[1].Texte(); }
    std::string Donne_Revision() const { return m_Champs[2].Texte(); }
    void Affecte_Champs(const std::string& major, const std::string& minor, const std::string& release);

  private:
    CSmartString m_Champs[3];
    std::string m_Texte;
};

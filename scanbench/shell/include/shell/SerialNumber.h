#pragma once

#include "shell/IdentityComponent.h"

#include "shell/SmartString.h"

#include <string>

// A serial number "year-week-serial", widths 2-2-4 ("99-99-9999" by default).
class CSerialNumber : public CIdentityComponent
{
  public:
    static constexpr const char* TEXTE_DEFAUT = "99-99-9999";
    static constexpr const char* TEXTE_NUL = "00-00-0000";

    explicit CSerialNumber(int componentIndex);
    CSerialNumber(const CSerialNumber& other);
    CSerialNumber& operator=(const CSerialNumber& other);
    // The three sub-fields and the text, each compared exactly.
    bool operator==(const CSerialNumber& other) const;

    std::string Donne_Cle() const override { return "SerialNumber"; }
    // The composed text, valid or not.
    std::string Donne_Texte() override;
    int Donne_Genre() const override { return GENRE_NUMERO_SERIE; }

    void ComposeTexte();
    void DecomposeTexte();
    void Affecte_Texte(const std::string& text);
    const std::string& Donne_TexteBrut() const { return m_Texte; }
    // Film carriers may keep the null serial number; other components may not.
    bool Verifie(std::string& message, int& subField) const;
    bool Verifie() const;
    bool EstNul() const { return m_Texte == TEXTE_NUL; }

    std::string Donne_Annee() const { return m_Champs[0].Texte(); }
    std::string Donne_Semaine() const { return m_Champs[1].Texte(); }
    std::string Donne_Numero() const { return m_Champs[2].Texte(); }
    void Affecte_Champs(const std::string& year, const std::string& week, const std::string& serial);

  private:
    CSmartString m_Champs[3];
    std::string m_Texte;
};

#pragma once

#include "shell/IdentityComponent.h"

#include "shell/SmartString.h"

#include <string>

// A part number "folder-assemblyCconfigurationRevrevision", widths 2, 3, 2
// and 1 ("99-999C99RevA" by default).
class CPartNumber : public CIdentityComponent
{
  public:
    static constexpr const char* TEXTE_DEFAUT = "99-999C99RevA";

    enum eChamp
    {
        CHAMP_DOSSIER = 0,
        CHAMP_ASSEMBLAGE = 1,
        CHAMP_CONFIGURATION = 2,
        CHAMP_REVISION = 3,
    };

    explicit CPartNumber(int componentIndex);
    CPartNumber(const CPartNumber& other);
    CPartNumber& operator=(const CPartNumber& other);

    std::string Donne_Cle() const override { return "PartNumber"; }
    // The composed text when it is valid, else an empty text.
    std::string Donne_Texte() override;
    int Donne_Genre() const override { return GENRE_NUMERO_PIECE; }

    void ComposeTexte();
    // Stops (sub-fields unchanged from there) at a missing separator.
    void DecomposeTexte();
    void Affecte_Texte(const std::string& text);
    const std::string& Donne_TexteBrut() const { return m_Texte; }
    bool Verifie(std::string& message, int& subField) const;
    bool EstValide() const;

    std::string Donne_Champ(int subField) const;
    void Affecte_Champs(const std::string& folder, const std::string& assembly,
                        const std::string& configuration, const std::string& revision);

  private:
    CSmartString m_Champs[4];
    std::string m_Texte;
};

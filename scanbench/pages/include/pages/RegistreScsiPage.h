#pragma once

#include "shell/ObjetsGlobaux.h"

#include <cstdint>
#include <functional>
#include <string>

class CScannerTq4400;

// The scanner-side SCSI controller's 62 registers, read one at a time or all
// together and shown in the chosen radix. The values are one table for the
// whole run, shared by every instance of the page.
class CRegistreScsiPage
{
  public:
    static constexpr unsigned IDD = 142;
    static constexpr int ID_PREMIER_REGISTRE = 11000;
    static constexpr int IDC_NOM = 1126;
    static constexpr int IDC_RAFRAICHIR = 1125;
    static constexpr int IDC_RAFRAICHIR_TOUS = 1157;
    static constexpr int IDC_DECIMAL = 1164;
    static constexpr int IDC_HEXADECIMAL = 1165;
    static constexpr int IDC_BINAIRE = 1166;

    // Shows the values again (the view's exchange towards its edits).
    using Affichage = std::function<void()>;

    explicit CRegistreScsiPage(CScannerTq4400* scanner);

    // A register edit took the focus.
    void OnFocus(std::size_t index);
    // "Registre : %s", then the focused register.
    void OnRafraichir();
    // Every register in order; the first failure stops without a refresh.
    void OnRafraichirTous();
    // "Décimal", "Hexadecimal", "Binaire": the values shown again, nothing read.
    void OnBase(int id);

    // 2 decimal, 1 binary, 0 hexadecimal.
    int Donne_Base() const { return m_Base; }
    std::size_t Donne_Focus() const { return m_Focus; }
    const std::string& Donne_NomFocus() const { return m_NomFocus; }
    // The edit's text of a register (value AND mask in the radix), empty for a reserved one.
    std::string Donne_Texte(std::size_t index) const;
    static bool EstVisible(std::size_t index);
    // The values of the run.
    static std::array<std::uint32_t, NB_REGISTRES_SCSI>& Valeurs()
    {
        return CObjetsGlobaux::Instance().ValeursRegistresScsi();
    }

    void Affecte_Affichage(Affichage affichage) { m_Affichage = std::move(affichage); }

  private:
    bool Lit(std::size_t index);
    void Affiche();

    CScannerTq4400* m_pScanner;
    int m_Base = 0;
    std::size_t m_Focus = 0;
    std::string m_NomFocus;
    Affichage m_Affichage;
};

#pragma once

#include "pages/ModulesSpi.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CListesNommees;
class CScannerTq4400;

// Reads and writes a range of the EEPROM of one peripheral module through the scanner's CPU:
// the bytes travel as decimal numbers in one text.
class CProgrammeEepromPage
{
  public:
    static constexpr unsigned IDD = 188;
    static constexpr int IDC_OCTETS = 1438;
    static constexpr int IDC_MODULES = 1441;
    static constexpr int IDC_DEBUT = 1442;
    static constexpr int IDC_LONGUEUR = 1443;
    static constexpr int IDC_ECRIRE = 1444;
    static constexpr int IDC_LIRE = 1445;
    static constexpr std::size_t TAILLE_EEPROM = 255;

    using SModule = SModuleSpi;
    using Tampon = std::array<std::uint8_t, TAILLE_EEPROM>;

    // The controls' texts and selection into the page (true) or back (false).
    using Echange = std::function<void(bool sauve)>;

    // The modules are the items of MODULES_SPI, in file order.
    CProgrammeEepromPage(CScannerTq4400* scanner, const CListesNommees* listes);

    void OnLireEeprom();
    void OnEcrireEeprom();

    // The bytes of a text: its digit-only pieces between " -,;/", 255 for 256 and above; false
    // when more than the EEPROM holds.
    static bool LitOctets(const std::string& texte, std::vector<std::uint8_t>& octets);

    const std::vector<SModule>& Donne_Modules() const { return m_Modules; }
    const Tampon& Donne_Tampon() const { return m_Tampon; }

    std::string m_strOctets;
    int m_nSelection = -1; // -1: no module selected
    int m_nDebut = 0;
    int m_nLongueur = static_cast<int>(TAILLE_EEPROM);

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }

  private:
    void EchangeDonnees(bool sauve);
    bool PlageValide();
    void MontreTampon();

    CScannerTq4400* m_pScanner;
    std::vector<SModule> m_Modules;
    Tampon m_Tampon;
    Echange m_Echange;
};

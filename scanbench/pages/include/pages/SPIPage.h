#pragma once

#include "pages/ModulesSpi.h"

#include <functional>
#include <string>
#include <vector>

class CListesNommees;
class CScannerTq4400;

// One register of a peripheral module on the scanner's SPI bus, read or
// written by module, address and value, and the scanner's SPI stress test.
class CSPIPage
{
  public:
    static constexpr unsigned IDD = 146;
    static constexpr int IDC_MODULES = 1156;
    static constexpr int IDC_ADRESSE = 1128;
    static constexpr int IDC_VALEUR = 1129;
    static constexpr int IDC_LIRE = 1155;
    static constexpr int IDC_ECRIRE = 1154;
    static constexpr int IDC_DEBUT_TEST = 1419;
    static constexpr int IDC_FIN_TEST = 1420;

    using SModule = SModuleSpi;

    // The controls' texts and selection into the page (true) or back (false).
    using Echange = std::function<void(bool sauve)>;

    // The modules are the items of MODULES_SPI, in file order.
    CSPIPage(CScannerTq4400* scanner, const CListesNommees* listes);

    void OnLire();
    void OnEcrire();
    void OnDebutTest();
    void OnFinTest();

    const std::vector<SModule>& Donne_Modules() const { return m_Modules; }
    // -1: no module selected.
    int m_Selection = -1;
    std::string m_Adresse;
    std::string m_Valeur;

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }

  private:
    void EchangeDonnees(bool sauve);

    CScannerTq4400* m_pScanner;
    std::vector<SModule> m_Modules;
    Echange m_Echange;
};

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CListesNommees;
class CScannerTq4400;

// A register page: one row per item of a named list of the constants file
// (name = label, value = register code), each row reading and writing one
// register of a scanner chip through the concrete page's command pair. The
// write values are kept in the settings file under the list's section. What
// the page does, without its controls: the view builds them from Donne_Lignes
// and exchanges their texts through the exchange it installs.
class CRegistrePage
{
  public:
    static constexpr int ID_LECTURE = 100;
    static constexpr int ID_ECRITURE = 200;
    static constexpr int ID_MASQUE = 300; // row i: mask 300 + 3i, write 301 + 3i, read 302 + 3i
    static constexpr int ID_CYCLE = 1000;
    static constexpr int ID_BASE = 20000; // "Hexa", "Bin", "Dec"
    // The command routing answers read ids 100 to 150 and write ids 200 to 250.
    static constexpr int NB_LIGNES_SERVIES = 51;

    // What a row of the grid holds; a row whose name or code cannot be read has no control.
    struct SLigne
    {
        bool creee = false;
        std::string nom;
        std::uint32_t code = 0;
        std::uint32_t adresse = 0;
        bool lecture = false;    // read edit and "Read" button
        bool ecriture = false;   // write edit and "Write" button
        std::string texteMasque; // "0x%03X", "0x000" without a mask item
    };

    // sauve true: the controls into the two value vectors; false: the vectors into the controls.
    using Echange = std::function<void(bool sauve)>;

    // scanner: the application's scanner object (may be null or unopened); listes: the
    // program's named lists; fichierIni: the settings file.
    CRegistrePage(unsigned idModele, CScannerTq4400* scanner, const CListesNommees* listes,
                  std::string fichierIni);
    // Saves the write values of a page that was built.
    virtual ~CRegistrePage();
    CRegistrePage(const CRegistrePage&) = delete;
    CRegistrePage& operator=(const CRegistrePage&) = delete;

    // The first display: checks the configuration, builds the rows, loads the write values
    // and shows them. A misconfigured page says "Erreur Lors de la Creation de la Page" and
    // stays empty: false.
    bool Initialise();
    bool EstConstruite() const { return m_bControlesCrees; }
    bool EstMalConfiguree() const { return m_bMalConfiguree; }

    // A control's command: "Read" 100-150, "Write" 200-250, the cycle button (coche: its
    // state after the click), the radix buttons. Buttons the row does not have, or that are
    // disabled, do nothing.
    void Commande(int id, bool coche = false);

    virtual bool LectureRegistre(std::uint32_t adresse, std::uint32_t& valeur);
    virtual void OnLectureRegistre(int id);
    virtual void EcritureRegistre(std::uint32_t adresse, std::uint32_t valeur);
    virtual void OnEcritureRegistre(int id);
    void OnCycle(bool coche);
    void OnBase(int id);
    // The window goes: the typed write values become the ones saved.
    void OnDestroy();

    void Lecture_INI();
    void Sauvegarde_INI() const;

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }

    unsigned Donne_IdModele() const { return m_IdModele; }
    const std::vector<SLigne>& Donne_Lignes() const { return m_Lignes; }
    std::vector<int>& Donne_ValeursLues() { return m_ValeursLues; }
    std::vector<int>& Donne_ValeursEcrites() { return m_ValeursEcrites; }
    // Row i's radix: its display item when not 0, else the page's.
    int Donne_BaseLigne(int i) const;
    int Donne_Base() const { return m_Base; }
    int Donne_PasLigne() const { return m_PasLigne; }
    bool EstColonneMasque() const { return m_bColonneMasque; }
    bool EstCycleEnCours() const { return m_bCycleEnCours; }
    const char* Donne_LegendeCycle() const { return m_bCycleEnCours ? "On" : "Off"; }
    // Whether the "Read" and "Write" buttons are enabled (a write made while the loop runs
    // disables them until the loop is switched off).
    bool EstCommandesActives() const { return m_bCommandesActives; }
    // The grid rows of the cycle and radix rows, -1 when the page has none.
    int Donne_LigneCycle() const;
    int Donne_LigneBase() const;
    const std::string& Donne_ListeRegistres() const { return m_ListeRegistres; }

  protected:
    void EchangeDonnees(bool sauve);
    bool ItemValeur(const std::string& liste, int index, std::uint32_t& valeur) const;

    CScannerTq4400* m_pScanner;
    // Set by each concrete page.
    bool m_bColonneMasque = true;
    bool m_bOptionCycle = false;
    bool m_bOptionBase = false;
    int m_PasLigne = 0;
    std::string m_ListeRegistres;
    std::string m_ListeMasques;
    std::string m_ListeDecalages;
    std::string m_ListeAffichage;

  private:
    void CreeControles();

    unsigned m_IdModele;
    const CListesNommees* m_pListes;
    std::string m_FichierIni;
    Echange m_Echange;
    std::vector<SLigne> m_Lignes;
    std::vector<int> m_ValeursLues;
    std::vector<int> m_ValeursEcrites;
    bool m_bControlesCrees = false;
    bool m_bMalConfiguree = false;
    bool m_bCycleEnCours = false;
    bool m_bCommandesActives = true;
    int m_Base = 0;
};

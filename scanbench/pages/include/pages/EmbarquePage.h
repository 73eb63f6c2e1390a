#pragma once

#include "platform/win_types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDib;
class CScannerTq4400;

// What both firmware pages show: the CPU and ACEX files kept in [FILES], the program's
// version and the linked device's names.
class CEmbarquePageTec
{
  public:
    static constexpr unsigned IDD = 30779;
    static constexpr int IDC_CHEMIN_CPU = 1015;
    static constexpr int IDC_CHEMIN_ACEX = 1018;
    static constexpr int IDC_VERSION = 1413;

    // The paths are read from the settings file; update-gate mode marks the title.
    CEmbarquePageTec(CScannerTq4400* scanner, std::string fichierIni, bool modeUpdateGate);
    virtual ~CEmbarquePageTec();

    // "TQ4400 v5.0.14", with " (Update Gate6)" in update-gate mode.
    static std::string TexteVersion(bool modeUpdateGate);

    std::string m_strCheminCPU;
    std::string m_strCheminACEX;
    std::string m_strVersion;
    std::string m_strNom; // the device's local name, kept only

  protected:
    CScannerTq4400* m_pScanner;
    std::string m_strFichierIni;
};

// The "Boot" page: resets, resynchronises and boots the embedded CPU, boots the ACEX, downloads
// their Intel HEX files and runs the driver's whole reset and programming, logging each step
// with its time.
class CEmbarquePage : public CEmbarquePageTec
{
  public:
    static constexpr unsigned IDD = 133;
    static constexpr int IDC_RESET = 1012;
    static constexpr int IDC_OUVRIR_CPU = 1016;
    static constexpr int IDC_TELECHARGE_CPU = 1017;
    static constexpr int IDC_OUVRIR_ACEX = 1019;
    static constexpr int IDC_TELECHARGE_ACEX = 1020;
    static constexpr int IDC_RESYNC = 1068;
    static constexpr int IDC_FABRICANT = 1128;
    static constexpr int IDC_PRODUIT = 1131;
    static constexpr int IDC_RESET_PROGRAMME_TOUT = 1180;
    static constexpr int IDC_JOURNAL = 1191;
    static constexpr int IDC_IMAGE = 1463;
    static constexpr int IDB_IMAGE = 195;

    // Results of the commands.
    static constexpr int OK = 0;
    static constexpr int ECHEC = -1; // missing file name or failure
    static constexpr int ECHEC_PROGRAMMATION = -2;
    static constexpr int ECHEC_BOOT = -3;
    static constexpr int VERSION_ILLISIBLE = -4;
    static constexpr int VERSION_DIFFERENTE = -5;

    // The controls' texts into the page (true) or back (false).
    using Echange = std::function<void(bool sauve)>;
    // The file-open dialog: the path chosen from this one, nothing when cancelled.
    using ChoixFichier = std::function<std::optional<std::string>(const std::string& initial)>;
    // Told of each new log line, so the page is redrawn at once.
    using Ligne = std::function<void(const std::string& ligne)>;

    // Relative firmware paths are taken under the root.
    CEmbarquePage(CScannerTq4400* scanner, std::string fichierIni, bool modeUpdateGate, std::string racine);

    int OnReset();
    int OnResync();
    int BootCPU();
    int BootACEX();
    void OnOuvrirCPU();
    void OnOuvrirACEX();
    int OnTelechargeCPU();
    int OnTelechargeACEX();
    int OnResetProgrammeTout();

    // The picture blended with the button face: each of blue, green and red becomes
    // 0.4 x pixel + 0.6 x face, truncated. The picture is 24 bits.
    static void Fond(CDib& image, COLORREF face);

    const std::vector<std::string>& Donne_Journal() const { return m_Journal; }

    std::string m_strFabricant;
    std::string m_strProduit;

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }
    void Affecte_ChoixFichier(ChoixFichier choix) { m_Choix = std::move(choix); }
    void Affecte_Ligne(Ligne ligne) { m_Ligne = std::move(ligne); }

  private:
    void Journal(const std::string& texte);
    void EchangeDonnees(bool sauve);
    void Ouvre(std::string& chemin, const char* cle);
    void SauveChemin(const char* cle, const std::string& chemin);
    std::string CheminComplet(const std::string& chemin) const;
    int VerifieProtocole();

    std::string m_strRacine;
    std::vector<std::string> m_Journal;
    Echange m_Echange;
    ChoixFichier m_Choix;
    Ligne m_Ligne;
};

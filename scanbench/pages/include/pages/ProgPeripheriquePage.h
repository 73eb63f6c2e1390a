#pragma once

#include "pages/AttenteCommande.h"
#include "pages/UpdateFirmware.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class CProgressInterface;
class CScannerTq4400;

// The "Modules" page: the software version and controller of each of the five peripheral
// modules, and the programming and verification of a module from an Intel HEX file through
// an interactive firmware loader.
class CProgPeripheriquePage
{
  public:
    static constexpr unsigned IDD = 178;
    static constexpr int IDC_PROGRESSION_PROGRAMME = 1385;
    static constexpr int IDC_PROGRESSION_VERIFIE = 1386;

    enum eModule
    {
        SOURCE,
        PASSE_VUE_135,
        PASSE_VUE_DIAPO,
        PASSE_VUE_APS,
        MOTEUR,
        NB_MODULES
    };

    struct SModule
    {
        const char* titre;
        int idChemin;
        int idOuvrir;
        int idProgramme;
        int idVerifie;
        int idProcesseur;
        int idLogiciel;
        int idMiseAJour;
        std::uint8_t adresse; // the loader's module number
        bool forceType;       // a film carrier: the document type is forced while it works
        const char* fichierAT4433;
        const char* fichierATMega8;
    };
    static const std::array<SModule, NB_MODULES> MODULES;

    using Echange = std::function<void(bool sauve)>;
    using ChoixFichier = std::function<std::optional<std::string>(const std::string& initial)>;
    // Around programming and verification: true at the start, false at the end.
    using Occupe = std::function<void(bool)>;

    // The default files and the ones chosen are relative to the root.
    CProgPeripheriquePage(CScannerTq4400* scanner, std::string constantesDriver, std::string dossierDriver,
                          std::string racine);

    void OnSetActive();
    void OnOuvrir(eModule module);
    void OnProgramme(eModule module);
    void OnVerifie(eModule module);
    void MiseAJourVersions();

    // The text a processor or software control shows ("" before anything was read).
    std::string Donne_Texte(int id) const;
    std::string Donne_FichierDefaut(eModule module) const;

    std::array<std::string, NB_MODULES> m_Chemins;
    std::array<bool, NB_MODULES> m_AT90S4433{};

    CProgressInterface* m_pProgrammation = nullptr;
    CProgressInterface* m_pVerification = nullptr;

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }
    void Affecte_ChoixFichier(ChoixFichier choix) { m_Choix = std::move(choix); }
    void Affecte_Occupe(Occupe occupe) { m_Occupe = std::move(occupe); }

  private:
    // The operation shows the page's wait through occupe once it starts working.
    using Operation = std::function<bool(const SModule&, const std::string&, CAttenteCommande& occupe)>;

    void EchangeDonnees(bool sauve);
    void Travaille(eModule module, const Operation& operation);
    bool LitVersion(std::uint8_t module, int idLogiciel, const char* erreur, std::uint8_t* type);
    void MontreZero();
    void MontreControleur(eModule module, const std::string& controleur);
    void Affiche(int id, const std::string& texte) { m_Textes[id] = texte; }
    void Affiche(int id, int valeur) { m_Textes[id] = std::to_string(valeur); }

    CScannerTq4400* m_pScanner;
    CUpdateFirmware m_Chargeur;
    std::string m_strRacine;
    std::map<int, std::string> m_Textes;
    Echange m_Echange;
    ChoixFichier m_Choix;
    Occupe m_Occupe;
};

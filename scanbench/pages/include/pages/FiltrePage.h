#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CScannerTq4400;

// The light source module: the filter wheel's geometry and position, the lamp
// off, on or in standby, the module's status and versions, and the lamp
// manager's state listed line by line. The four fields are kept in the
// settings file.
class CFiltrePage
{
  public:
    static constexpr unsigned IDD = 143;
    static constexpr int IDC_OFFSET = 1301;
    static constexpr int IDC_DELTA = 1302;
    static constexpr int IDC_PERIODE = 1303;
    static constexpr int IDC_TENSION = 1299;
    static constexpr int IDC_FERME = 1130;
    static constexpr int IDC_NEGATIF = 1131;
    static constexpr int IDC_120 = 1136;
    static constexpr int IDC_CHROME = 1132;
    static constexpr int IDC_ETEINTE = 1135;
    static constexpr int IDC_ALLUMEE = 1142;
    static constexpr int IDC_VEILLE = 1137;
    static constexpr int IDC_PWM_VARIABLE = 1143;
    static constexpr int IDC_LAMPE_OK = 1144;
    static constexpr int IDC_HORS_SERVICE = 1139;
    static constexpr int IDC_SURCHAUFFE = 1138;
    static constexpr int IDC_VERSION_HARD = 1314;
    static constexpr int IDC_VERSION_SOFT = 1313;
    static constexpr int IDC_LIRE_VERSION = 1129;
    static constexpr int IDC_LIRE_STATUT = 1140;
    static constexpr int IDC_STATUT = 1300;
    static constexpr int IDC_ECRIRE_POSITION = 1134;
    static constexpr int IDC_ECRIRE_LAMPE = 1141;
    static constexpr int IDC_LIRE_TRACE = 1432;
    static constexpr int IDC_TRACE = 1433;

    static constexpr int TENSION_MIN = 12000;
    static constexpr int TENSION_MAX = 19000;
    static constexpr int TENSION_VEILLE = 12000;

    // The status indications in the order of Indication.
    enum Indication
    {
        PWM_VARIABLE,
        LAMPE_OK,
        HORS_SERVICE,
        SURCHAUFFE
    };
    enum Lampe
    {
        AUCUNE = -1,
        ETEINTE,
        ALLUMEE,
        VEILLE
    };

    struct SChamps
    {
        int offset = 54;
        int delta = 40;
        int periode = 100;
        int tension = 19000; // millivolts
        int position = 0;    // the checked position's value, 0 for none
        Lampe lampe = AUCUNE;
        std::array<bool, 4> indications{};
        int statut = 0;
        int versionHard = 0;
        int versionSoft = 0;
    };
    // A position's radio button and the value the scanner object takes.
    struct SPosition
    {
        int id;
        const char* libelle;
        int valeur;
    };
    static const std::array<SPosition, 4>& Positions();

    // Between the fields and the controls; false when a control holds a refused value
    // (its message shown), the fields then unchanged.
    using Echange = std::function<bool(bool sauve)>;

    CFiltrePage(CScannerTq4400* scanner, std::string fichierIni);

    void OnEcrirePosition();
    void OnEcrireLampe();
    void OnLireStatut();
    void OnLireVersion();
    void OnLireTrace();
    bool OnSetActive();
    // False keeps the page shown: a control holds a refused value.
    bool OnKillActive();
    void OnDestroy();

    // The data exchange's checks of the fields taken from the controls.
    static bool Valide(const SChamps& champs);

    SChamps m_Champs;
    const std::vector<std::string>& Donne_Lignes() const { return m_Lignes; }
    int Donne_Selection() const { return m_nSelection; }
    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }

  private:
    bool PrendControles();
    void MontreChamps();
    SChamps Defauts() const;
    void Charge();
    void Sauve() const;
    void Ajoute(const std::string& ligne);

    CScannerTq4400* m_pScanner;
    std::string m_FichierIni;
    Echange m_Echange;
    std::vector<std::string> m_Lignes;
    int m_nSelection = -1;
};

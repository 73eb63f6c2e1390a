#pragma once

#include "link/GainsADC.h"
#include "link/TimingsCCD.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CScannerTq4400;
class GraphModel;

// The photo response non-uniformity of the colour line: the scanner acquires lines of a uniform
// field with given timings and gains, the page reads the raw samples, computes each pixel's mean
// response per colour (linear or logarithmic), draws the three profiles with their statistics,
// and saves the raw samples to a text file or loads them again.
class CPrnuRGBPage
{
  public:
    static constexpr unsigned IDD = 158;
    static constexpr int IDC_ACQUISITION = 1209;
    static constexpr int IDC_ECRIRE_SRAM = 1210;
    static constexpr int IDC_GRAPHIQUES = 1211;
    static constexpr int IDC_SAUVER = 1224;
    static constexpr int IDC_CHARGER = 1225;
    static constexpr int IDC_HR = 1014;
    static constexpr int IDC_LOG = 1264;
    static constexpr int IDC_LIN = 1265;
    static constexpr int IDC_TAILLE_BLOC = 1128;
    static constexpr int IDC_IGNORES = 1129;
    static constexpr int IDC_NB_BLOCS = 1130;
    static constexpr int IDC_TAILLE_LIGNE = 1207;
    static constexpr int IDC_PERIODE = 1438;
    static constexpr int IDC_ENTETE = 1270;
    static constexpr std::array<int, 3> IDC_STATS = {1267, 1268, 1269};
    static constexpr std::uint32_t OPTION_LOG = 0x8000000;
    static constexpr std::uint32_t OPTION_LIN = 0x10000000;
    static constexpr int ATTENTE_MAX_MS = 10000;
    static constexpr int PAUSE_MS = 100;

    struct SEdit
    {
        int id;
        std::uint32_t TimingsCCD::*timing; // else an ADC word
        std::uint32_t GainsADC::*gain;
        const char* libelle;
    };
    // The timing and ADC edits.
    static const std::array<SEdit, 15>& Edits();

    // Takes the controls into the members or shows them (false: a control refused).
    using Echange = std::function<bool(bool sauve)>;
    // Whether an application option bit is set.
    using Options = std::function<bool(std::uint32_t masque)>;

    // dossierDonnees: where "Bruit.bmp" and the profile files are written.
    CPrnuRGBPage(CScannerTq4400* scanner, std::string fichierIni, std::string dossierDonnees);

    // Reads the settings of the current resolution; the chart's axis formats.
    void OnInitDialog();
    bool OnSetActive();
    bool OnKillActive();
    void OnDestroy();

    void OnAcquisition();
    // The profiles from the raw data; false (with its message) when they cannot be computed.
    bool OnGraphiques();
    // The raw data as text; false when the file cannot be created.
    bool OnSauver(const std::string& chemin);
    // Raw data from a text file; false (with its message) when it cannot be read.
    bool OnCharger(const std::string& chemin);
    // Radio 1014 .. 1017.
    void OnResolution(int index);

    void Lecture_INI();
    void Sauvegarde_INI() const;
    // The pixels of the line for the timings and the binning mask.
    std::uint32_t CalculeTailleLigne(int masque);

    // Members, as the dialog exchanges them.
    std::uint32_t m_TailleBloc = 65536;
    std::uint32_t m_TailleLigne = 0;
    std::uint32_t m_PixelsIgnores = 0;
    std::uint32_t m_NbBlocs = 1;
    TimingsCCD m_Timings{};
    std::uint32_t m_Periode = 1000;
    GainsADC m_Gains{};
    int m_Resolution = 0; // 0 HR, 1 MR, 2 BR, 3 Prescan
    bool m_Log = true;

    int Donne_Masque() const { return 1 << m_Resolution; }
    const std::vector<std::uint32_t>& Donne_Brut() const { return m_Brut; }
    const std::array<std::vector<std::uint16_t>, 3>& Donne_Profils() const { return m_Profils; }
    const std::string& Donne_Entete() const { return m_Entete; }
    const std::array<std::string, 3>& Donne_Stats() const { return m_Stats; }
    bool EstActif(int id) const;

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }
    void Affecte_Graphe(GraphModel* graphe) { m_pGraphe = graphe; }
    void Affecte_Options(Options options) { m_Options = std::move(options); }

    // The two tables of the logarithmic profile: to linear and back to log.
    static int VersLineaire(int q);
    static int VersLog(int q);

  private:
    bool PrendControles();
    void MontreControles();
    bool Acquiert();
    bool Profils(std::uint32_t nbLignes);
    bool Statistiques(std::uint32_t nbLignes);
    void EcritProfils(const std::vector<std::uint32_t>& paquets) const;
    void Trace();
    void Echec(const char* message) const;

    CScannerTq4400* m_pScanner;
    std::string m_FichierIni;
    std::string m_Dossier;
    std::vector<std::uint32_t> m_Brut; // number of blocks x block size bytes
    std::array<std::vector<std::uint16_t>, 3> m_Profils;
    std::array<std::uint16_t, 3> m_MinProfil{};
    std::array<std::uint16_t, 3> m_MaxProfil{};
    std::string m_Entete;
    std::array<std::string, 3> m_Stats;
    bool m_EcrireActif = false;
    bool m_GraphiquesActif = false;
    bool m_SauverActif = false;
    Echange m_Echange;
    GraphModel* m_pGraphe = nullptr;
    Options m_Options;
};

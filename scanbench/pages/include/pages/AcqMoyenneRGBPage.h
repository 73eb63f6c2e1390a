#pragma once

#include "link/GainsADC.h"
#include "link/TimingsCCD.h"

#include "rasterlib/Dib.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CScannerTq4400;

// The CCD timings and the analogue gains of the colour channels tuned while watching the result:
// in the scanner's simulated acquisition mode the line sums are polled, each channel's average
// per pixel shown and the averages' history drawn as three scrolling bar strips. Five
// acquisition configurations keep their timings and gains in the settings file.
class CAcqMoyenneRGBPage
{
  public:
    static constexpr unsigned IDD = 165;
    static constexpr std::uintptr_t ID_TIMER = 1001;
    static constexpr unsigned PERIODE_TIMER_MS = 50;
    static constexpr int IDC_START = 1148;
    static constexpr int IDC_STOP = 1149;
    static constexpr int IDC_CLEAR = 1249;
    static constexpr int IDC_SAVE = 1250;
    static constexpr int IDC_DESSIN = 1252;
    static constexpr int IDC_PREMIERE_CONFIGURATION = 1253;
    static constexpr std::size_t TAILLE_HISTORIQUE = 2048;
    static constexpr std::uint32_t OFFSET_FORCE = 64;

    struct SConfiguration
    {
        const char* nom;
        std::uint8_t codeResolution;
        std::uint32_t second; // second parameter of the simulated acquisition mode
        int binning;
        int section; // number of its settings sections
    };
    static const std::array<SConfiguration, 5>& Configurations();

    struct SEdit
    {
        int id;
        std::uint32_t TimingsCCD::*timing; // null for a gain
        std::uint32_t GainsADC::*gain;
        const char* libelle;
    };
    // The edits of the selected configuration's values.
    static const std::array<SEdit, 12>& Edits();
    static constexpr std::array<int, 3> IDC_MOYENNES = {1259, 1262, 1265};

    // Takes the controls into the blocks of the selected configuration, or shows them.
    using Echange = std::function<bool(bool sauve)>;
    // Starts (true) or stops timer 1001 of the page's window.
    using Minuterie = std::function<void(bool marche)>;

    // Selects the first configuration and reads the settings.
    CAcqMoyenneRGBPage(CScannerTq4400* scanner, std::string fichierIni);

    // The strips, each as wide as the drawing area and a third of its height.
    void OnInitDialog(int largeurDessin, int hauteurDessin);
    // New strips for a drawing area of this size, the history drawn in them.
    void DimensionneBandes(int largeurDessin, int hauteurDessin);
    bool OnSetActive();
    bool OnKillActive();
    void OnDestroy();

    void OnStart();
    void OnStop();
    void OnClear();
    void OnSave();
    void OnConfiguration(int index);
    void OnTimer(std::uintptr_t id);

    void Lecture_INI();
    void Sauvegarde_INI() const;

    int Donne_Configuration() const { return m_Configuration; }
    TimingsCCD& Timings() { return m_Timings[std::size_t(m_Configuration)]; }
    GainsADC& Gains() { return m_Gains[std::size_t(m_Configuration)]; }
    const std::array<std::uint32_t, 3>& Donne_Moyennes() const { return m_Moyennes; }
    const std::array<int, TAILLE_HISTORIQUE>& Donne_Historique(int couleur) const
    {
        return m_Historiques[std::size_t(couleur)];
    }
    std::size_t Donne_Position(int couleur) const { return m_Positions[std::size_t(couleur)]; }
    // The strip of a colour (0 red, 1 green, 2 blue), null before OnInitDialog.
    const CDib* Donne_Bande(int couleur) const { return m_Bandes[std::size_t(couleur)].get(); }

    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }
    void Affecte_Minuterie(Minuterie minuterie) { m_Minuterie = std::move(minuterie); }

  private:
    bool InitModeSimu();
    void Arrete(const char* message, unsigned icone);
    void PrendControles();
    void MontreControles();
    void AjouteHistorique(std::size_t couleur, std::uint32_t somme, int pixels);
    void DessineBandes();

    CScannerTq4400* m_pScanner;
    std::string m_FichierIni;
    int m_Configuration = 0;
    std::array<TimingsCCD, 5> m_Timings{};
    std::array<GainsADC, 5> m_Gains{};
    std::array<std::uint32_t, 3> m_Moyennes{};
    std::array<std::array<int, TAILLE_HISTORIQUE>, 3> m_Historiques{};
    std::array<std::size_t, 3> m_Positions{};
    std::array<std::unique_ptr<CDib>, 3> m_Bandes;
    Echange m_Echange;
    Minuterie m_Minuterie;
};

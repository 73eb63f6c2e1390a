#pragma once

#include "link/GainsADC.h"
#include "link/TimingsCCD.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CReglageNetteteDial;
class CScannerTq4400;

// The acquisition settings of the focus adjustment (timings, gains, line acquisition size and the
// delays that put the sensor's colour rows on top of each other), kept in the settings file, and
// the launch of the live sharpness view.
class CNetteteRGBPage
{
  public:
    static constexpr unsigned IDD = 162;
    static constexpr int IDC_LANCER_CYCLE = 1225;
    static constexpr int IDC_NB_LIGNES = 1228;
    static constexpr int IDC_TAILLE_LIGNE = 1229;
    static constexpr int IDC_DEBUT = 1128;
    static constexpr std::array<int, 3> IDC_DECALAGES = {1230, 1231, 1232};

    struct SEdit
    {
        int id;
        std::uint32_t TimingsCCD::*timing; // else an ADC word
        std::uint32_t GainsADC::*gain;
        const char* libelle;
    };
    static const std::array<SEdit, 15>& Edits();

    using Echange = std::function<bool(bool sauve)>;
    // Runs the sharpness view modally, set up by Prepare.
    using Dialogue = std::function<void()>;

    // Reads the settings.
    CNetteteRGBPage(CScannerTq4400* scanner, std::string fichierIni);

    bool OnSetActive();
    bool OnKillActive();
    void OnDestroy();
    void OnLancerCycle();
    // Gives the view the records, the sizes and the delays, in that order.
    void Prepare(CReglageNetteteDial& dialogue) const;

    void Lecture_INI();
    void Sauvegarde_INI() const;

    std::uint32_t m_Debut = 0;
    std::uint32_t m_DecalageBleu = 0;
    std::uint32_t m_DecalageVert = 0;
    std::uint32_t m_DecalageRouge = 0;
    std::uint32_t m_NbLignes = 200;
    std::uint32_t m_TailleLigne = 2688;
    GainsADC m_Gains{};
    TimingsCCD m_Timings{};

    CScannerTq4400* Donne_Scanner() const { return m_pScanner; }
    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }
    void Affecte_Dialogue(Dialogue dialogue) { m_Dialogue = std::move(dialogue); }

  private:
    bool PrendControles();

    CScannerTq4400* m_pScanner;
    std::string m_FichierIni;
    Echange m_Echange;
    Dialogue m_Dialogue;
};

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CScannerTq4400;

// Three data paths of the acquisition board: the static RAM filled with a
// value and one word read back, a DMA transfer of blocks out of it, and a
// ramp of values sent into the FIFO. The parameters are kept in the
// settings file.
class CFifoSramPage
{
  public:
    static constexpr unsigned IDD = 151;
    static constexpr int IDC_SRAM_ECRIRE = 1148;
    static constexpr int IDC_SRAM_LIRE = 1173;
    static constexpr int IDC_DMA_ENVOI = 1177;
    static constexpr int IDC_FIFO_ECRIRE = 1178;
    static constexpr int IDC_DMA_READY = 1153;

    struct SChamps
    {
        std::uint32_t adresseSram = 0, tailleSram = 0, valeurSram = 0, valeurLue = 0;
        std::uint32_t tailleBloc = 0, nbBlocs = 0;
        bool dmaReady = false;
        std::uint32_t tailleFifo = 0, pasFifo = 0, valeurFifo = 0, derniereValeur = 0;
    };
    struct SChampEdit
    {
        int id;
        std::uint32_t SChamps::*champ;
        int base; // radix of the text forms
        bool lectureSeule;
        const char* groupe;
        const char* libelle;
    };
    // Every number edit of the page, by group.
    static const std::array<SChampEdit, 10>& Edits();

    using Echange = std::function<void(bool sauve)>;

    CFifoSramPage(CScannerTq4400* scanner, std::string fichierIni);

    void OnSramEcrire();
    void OnSramLire();
    void OnDmaEnvoi();
    void OnFifoEcrire();
    // Loads the nine kept fields and shows them.
    bool OnSetActive();
    // Takes the controls and saves the nine kept fields.
    bool OnKillActive();
    void OnDestroy();

    SChamps m_Champs;
    void Affecte_Echange(Echange echange) { m_Echange = std::move(echange); }

  private:
    void EchangeDonnees(bool sauve);

    CScannerTq4400* m_pScanner;
    std::string m_FichierIni;
    Echange m_Echange;
};

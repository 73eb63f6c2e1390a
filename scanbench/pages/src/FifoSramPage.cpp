/*
 * Drives the SRAM, DMA and FIFO test controls of the scanner. Each handler first pulls the
 * controls into m_Champs through EchangeDonnees(true), packs the fields into a three-word record
 * or passes them on, and pushes results back with EchangeDonnees(false). The fields are loaded
 * from the INI file when the page becomes active and saved when it is left. The scanner pointer
 * may be null: the operations then end in the same message as a failed command.
 */
#include "pages/FifoSramPage.h"

#include "scanner/ScannerTq4400.h"
#include "shell/TexteRadix.h"
#include "toolbase/Ini.h"

#include "platform/message_box.h"

namespace
{

using C = CFifoSramPage::SChamps;

// The kept fields: section, key, default.
struct SCle
{
    const char* section;
    const char* nom;
    std::uint32_t C::*champ;
    int defaut;
};
// One table serves both loading and saving, so a field added here is kept in both directions.
// valeurLue and derniereValeur are absent because the handlers produce them.
constexpr std::array<SCle, 8> CLES = {{{"PARAMSRAM", "ADRESSE", &C::adresseSram, 0},
                                       {"PARAMSRAM", "TAILLE", &C::tailleSram, 10},
                                       {"PARAMSRAM", "VALEUR", &C::valeurSram, 0},
                                       {"PARAMDMA", "TAILLE", &C::tailleBloc, 65536},
                                       {"PARAMDMA", "NB_BLOCS", &C::nbBlocs, 1},
                                       {"PARAMFIFO", "TAILLE", &C::tailleFifo, 10},
                                       {"PARAMFIFO", "INCREMENT", &C::pasFifo, 1},
                                       {"PARAMFIFO", "VALEUR", &C::valeurFifo, 0}}};
constexpr const char* SECTION_DMA = "PARAMDMA";
constexpr const char* CLE_DMA_READY = "DMA_READY";

void Echec(bool ok, const char* message)
{
    if (!ok)
        platform::message_box(message, "", MB_OK);
}

} // namespace

const std::array<CFifoSramPage::SChampEdit, 10>& CFifoSramPage::Edits()
{
    // Ties each control to its field and radix; the two entries flagged true are the ones the
    // handlers fill in. The block size is hexadecimal, so its default 65536 reads as 10000.
    static const std::array<SChampEdit, 10> edits = {
        {{1172, &C::adresseSram, RADIX_HEXA, false, "SRAM", "Address"},
         {1129, &C::tailleSram, RADIX_DECIMAL, false, "SRAM", "Write count"},
         {1131, &C::valeurSram, RADIX_HEXA, false, "SRAM", "Value to write"},
         {1130, &C::valeurLue, RADIX_HEXA, true, "SRAM", "Read value"},
         {1175, &C::tailleBloc, RADIX_HEXA, false, "DMA", "Block Size"},
         {1176, &C::nbBlocs, RADIX_DECIMAL, false, "DMA", "Block Count"},
         {1174, &C::tailleFifo, RADIX_DECIMAL, false, "FIFO", "Write count"},
         {1132, &C::pasFifo, RADIX_DECIMAL, false, "FIFO", "Step"},
         {1134, &C::valeurFifo, RADIX_HEXA, false, "FIFO", "Initial Value"},
         {1133, &C::derniereValeur, RADIX_HEXA, true, "FIFO", "Last Value"}}};
    return edits;
}

CFifoSramPage::CFifoSramPage(CScannerTq4400* scanner, std::string fichierIni)
    : m_pScanner(scanner), m_FichierIni(std::move(fichierIni))
{
}

void CFifoSramPage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

bool CFifoSramPage::OnSetActive()
{
    // Without an INI file the fields keep their present values and are only shown.
    if (m_FichierIni.empty())
    {
        EchangeDonnees(false);
        return true;
    }
    CIni ini;
    for (const SCle& cle : CLES)
    {
        int valeur = cle.defaut;
        ini.Donne(&valeur, cle.nom, cle.defaut, cle.section, m_FichierIni.c_str());
        // The INI access works on int: an address 0xFFFFFFFF is saved as -1, and the cast of -1
        // gives 0xFFFFFFFF again.
        m_Champs.*cle.champ = static_cast<std::uint32_t>(valeur);
    }
    int ready = 0;
    ini.Donne(&ready, CLE_DMA_READY, 0, SECTION_DMA, m_FichierIni.c_str());
    m_Champs.dmaReady = ready != 0;
    EchangeDonnees(false);
    return true;
}

bool CFifoSramPage::OnKillActive()
{
    EchangeDonnees(true);
    if (m_FichierIni.empty())
        return true;
    CIni ini;
    for (const SCle& cle : CLES)
        ini.Affecte(static_cast<int>(m_Champs.*cle.champ), cle.nom, cle.section, m_FichierIni.c_str());
    ini.Affecte(m_Champs.dmaReady ? 1 : 0, CLE_DMA_READY, SECTION_DMA, m_FichierIni.c_str());
    return true;
}

void CFifoSramPage::OnDestroy()
{
    EchangeDonnees(true);
}

void CFifoSramPage::OnSramEcrire()
{
    EchangeDonnees(true);
    // The order is fixed by the record: address, count, value.
    const std::array<std::uint32_t, 3> record = {m_Champs.adresseSram, m_Champs.tailleSram,
                                                 m_Champs.valeurSram};
    Echec(m_pScanner && m_pScanner->SRAM_Control_Ecriture(record.data()), "Error while writing SRAM");
}

void CFifoSramPage::OnSramLire()
{
    EchangeDonnees(true);
    // Read into a local so that a failed read leaves the last good value in m_Champs.
    std::uint32_t valeur = 0;
    if (!m_pScanner || !m_pScanner->SRAM_Status_Lecture(m_Champs.adresseSram, &valeur))
    {
        platform::message_box("Error while reading SRAM", "", MB_OK);
        return;
    }
    m_Champs.valeurLue = valeur;
    EchangeDonnees(false);
}

void CFifoSramPage::OnDmaEnvoi()
{
    EchangeDonnees(true);
    // The block count comes before the block size here, the reverse of their order in the tables.
    const std::array<std::uint32_t, 3> record = {m_Champs.nbBlocs, m_Champs.tailleBloc,
                                                 m_Champs.dmaReady ? 1u : 0u};
    Echec(m_pScanner && m_pScanner->DMA_Control_TransfertSRAM(record.data()), "Erreur during DMA transfer");
}

void CFifoSramPage::OnFifoEcrire()
{
    EchangeDonnees(true);
    const std::array<std::uint32_t, 3> record = {m_Champs.tailleFifo, m_Champs.pasFifo, m_Champs.valeurFifo};
    if (!m_pScanner || !m_pScanner->FIFO_Control_EnvoiDonnees(record.data()))
    {
        platform::message_box("Error during FIFO transfer", "", MB_OK);
        return;
    }
    // Computed from the fields, not read from the scanner: step 1, count 10 and initial value 0
    // give 10. The arithmetic is unsigned and wraps at 32 bits.
    m_Champs.derniereValeur = m_Champs.pasFifo * m_Champs.tailleFifo + m_Champs.valeurFifo;
    EchangeDonnees(false);
}

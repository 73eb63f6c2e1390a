/*
 * Shows the scanner's status, configuration and log as lines of text. Each command reads a raw
 * block from the scanner and gives it to a decoder that has this page as its interface for adding
 * lines. The list is hidden while a decoder runs and shown again afterwards.
 */
#include "pages/StatusPage.h"

#include "runtime/ScannerTq4400Config.h"
#include "runtime/ScannerTq4400Log.h"
#include "runtime/ScannerTq4400Status.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"

#include <vector>

namespace
{

constexpr std::size_t TAILLE_STATUS = CScannerTq4400BasNiveau::TAILLE_STATUS;
constexpr std::size_t TAILLE_CONFIG = CScannerTq4400BasNiveau::TAILLE_CONFIG;
constexpr std::size_t TAILLE_LOG = CScannerTq4400BasNiveau::TAILLE_LOG;

} // namespace

CStatusPage::CStatusPage(CScannerTq4400* scanner) : m_pScanner(scanner) {}

// A null line is kept as an empty one, and the selection follows the newest line.
void CStatusPage::AjouteLigne(const char* line)
{
    m_Lignes.emplace_back(line ? line : "");
    m_nSelection = static_cast<int>(m_Lignes.size()) - 1;
}

void CStatusPage::MontreListe(bool visible)
{
    if (m_Visibilite)
        m_Visibilite(visible);
}

// The two reads are independent: if the status fails, the error is traced and the configuration is
// still tried. A missing scanner takes the same error path.
void CStatusPage::OnShowStatus()
{
    std::vector<std::uint8_t> status(TAILLE_STATUS);
    if (m_pScanner && m_pScanner->GEN_Status(status.data()))
    {
        CScannerTq4400Status decodeur(m_pScanner, status.data(), status.size());
        decodeur.AffecteInterface(this);
        MontreListe(false);
        decodeur.Affiche(true);
        MontreListe(true);
    }
    else
        TraceError(GetTracer(), "ScanScsi", __FILE__, __LINE__, "GEN_Status() failed");

    SConfigurationTq4400 configuration{};
    if (m_pScanner && m_pScanner->GEN_Config(&configuration))
    {
        CScannerTq4400Config decodeur(&configuration, TAILLE_CONFIG);
        decodeur.Affecte_Interface(this);
        MontreListe(false);
        decodeur.Decode(true);
        MontreListe(true);
    }
    else
        TraceError(GetTracer(), "ScanScsi", __FILE__, __LINE__, "GEN_Config() failed");
}

void CStatusPage::OnShowLog()
{
    std::vector<std::uint8_t> log(TAILLE_LOG);
    if (!m_pScanner || !m_pScanner->ERR_Log(log.data()))
    {
        TraceError(GetTracer(), "ScanLampe", __FILE__, __LINE__, "ERR_Log() failed");
        return;
    }
    CScannerTq4400Log decodeur(log.data(), log.size());
    decodeur.AffecteInterface(this);
    MontreListe(false);
    decodeur.Decode(true);
    MontreListe(true);
}

// A selection of -1 stands for no line, as the list is now empty.
void CStatusPage::OnClearPage()
{
    m_Lignes.clear();
    m_nSelection = -1;
}

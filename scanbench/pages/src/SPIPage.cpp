/*
 * Reads and writes single SPI registers of a chosen scanner module, and switches a test mode on
 * and off. The read and write handlers first pull the dialog's fields into the members, check
 * them, then call the scanner and report a failure in a message box. A successful read pushes the
 * members back to the dialog.
 */
#include "pages/SPIPage.h"

#include "pages/ConvertitValeur.h"
#include "pages/LectureSpi.h"

#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "platform/message_box.h"

namespace
{

constexpr const char* ERREUR_BINAIRE = "Bad Binary Value";
constexpr const char* ERREUR_HEXA = "Bad Hexadecimal Value";
constexpr const char* AUCUNE_VALEUR = "No specified value(s)";

void Message(const char* texte)
{
    platform::message_box(texte, "", MB_OK);
}

std::uint32_t Valeur(const std::string& texte)
{
    return static_cast<std::uint32_t>(ConvertitValeur(texte, ERREUR_BINAIRE, ERREUR_HEXA));
}

} // namespace

CSPIPage::CSPIPage(CScannerTq4400* scanner, const CListesNommees* listes)
    : m_pScanner(scanner), m_Modules(ModulesSpi(listes))
{
}

void CSPIPage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

void CSPIPage::OnLire()
{
    EchangeDonnees(true);
    const SModule* module = ModuleChoisi(m_Modules, m_Selection, "No selected module");
    if (!module)
        return;
    if (m_Adresse.empty())
    {
        Message(AUCUNE_VALEUR);
        return;
    }
    // The scanner call takes an 8-bit module number, so only the low byte is kept.
    const auto numero = static_cast<std::uint8_t>(module->numero);
    const std::uint32_t registre = Valeur(m_Adresse);
    const SLectureSpi lecture = LitRegistreSpi(m_pScanner, numero, registre);
    if (lecture.resultat == SLectureSpi::ERREUR_CONTROLE)
    {
        Message("Error while reading (CONTROL) ");
        return;
    }
    if (lecture.resultat == SLectureSpi::ERREUR_STATUS)
    {
        Message("Error while reading (STATUS) ");
        return;
    }
    // The exchange itself worked but no value is available yet, so m_Valeur keeps its former
    // content.
    if (!lecture.prete)
    {
        Message("SPI Register waiting to be read");
        return;
    }
    // The result is shown in decimal, whatever notation the address was typed in.
    m_Valeur = std::to_string(lecture.valeur);
    EchangeDonnees(false);
}

void CSPIPage::OnEcrire()
{
    EchangeDonnees(true);
    const SModule* module = ModuleChoisi(m_Modules, m_Selection, "No selected module");
    if (!module)
        return;
    if (m_Adresse.empty() || m_Valeur.empty())
    {
        Message(AUCUNE_VALEUR);
        return;
    }
    const std::uint32_t registre = Valeur(m_Adresse);
    const std::uint32_t valeur = Valeur(m_Valeur);
    // A missing scanner and a refused write give the same message; the test order keeps a null
    // pointer from being used.
    if (!m_pScanner ||
        !m_pScanner->SPI_Control_EcritureReg(static_cast<std::uint8_t>(module->numero), registre, valeur))
        Message("Error while writing");
}

void CSPIPage::OnDebutTest()
{
    if (!m_pScanner || !m_pScanner->GEN_Control_Test(1))
        Message("Error while lauching bombing test");
}

void CSPIPage::OnFinTest()
{
    if (!m_pScanner || !m_pScanner->GEN_Control_Test(0))
        Message("Error while stopping bombing test");
}

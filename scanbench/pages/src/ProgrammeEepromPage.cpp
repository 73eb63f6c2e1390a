/*
 * Reads and programs the EEPROM of a module chosen from the SPI list, by way of the scanner. Both
 * commands first pull the controls into the members, check the module and the range, send their
 * request, then wait on the scanner's status before they show the bytes or an error. They share
 * m_Tampon, which holds the raw bytes, and m_strOctets, which holds the same bytes as decimal
 * text.
 */
#include "pages/ProgrammeEepromPage.h"

#include "pages/UpdateFirmware.h"

#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "platform/message_box.h"

#include <algorithm>

namespace
{

using F = CUpdateFirmware;

// The minus is a separator, not a sign: "-5" splits into an empty piece and 5, and gives 5.
constexpr const char* SEPARATEURS = " -,;/";
constexpr std::uint32_t DELAI_LECTURE_MS = 10000;
constexpr std::uint32_t DELAI_ECRITURE_MS = 3000;
constexpr DWORD ATTENTE_ENVOI_MS = 1000;

void Message(const char* texte)
{
    platform::message_box(texte, "", MB_OK);
}

} // namespace

CProgrammeEepromPage::CProgrammeEepromPage(CScannerTq4400* scanner, const CListesNommees* listes)
    : m_pScanner(scanner), m_Modules(ModulesSpi(listes))
{
    m_Tampon.fill(0xFF);
}

void CProgrammeEepromPage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

// Start and length travel as single bytes: anything else would be cut short on the way.
bool CProgrammeEepromPage::PlageValide()
{
    const int maximum = static_cast<int>(TAILLE_EEPROM);
    if (m_nDebut >= 0 && m_nDebut <= maximum && m_nLongueur >= 0 && m_nLongueur <= maximum)
        return true;
    platform::message_box("Start location and length must be between 0 and 255", "", MB_OK | MB_ICONERROR);
    return false;
}

// m_nLongueur indexes m_Tampon directly, so PlageValide must have passed first. The text ends with
// a space, which LitOctets drops as an empty piece when the same text is programmed again.
void CProgrammeEepromPage::MontreTampon()
{
    m_strOctets.clear();
    for (int i = 0; i < m_nLongueur; ++i)
        m_strOctets += std::to_string(m_Tampon[static_cast<std::size_t>(i)]) + " ";
    EchangeDonnees(false);
}

// Splits at the separators and keeps the pieces made only of digits; other pieces are skipped
// without an error. "12,300;abc" gives 12 and 255. An empty text succeeds with no bytes, and false
// means that there were more than TAILLE_EEPROM numbers.
bool CProgrammeEepromPage::LitOctets(const std::string& texte, std::vector<std::uint8_t>& octets)
{
    octets.clear();
    std::size_t debut = 0;
    while (debut <= texte.size())
    {
        const std::size_t fin = std::min(texte.find_first_of(SEPARATEURS, debut), texte.size());
        const std::string morceau = texte.substr(debut, fin - debut);
        debut = fin + 1;
        if (morceau.empty() || !std::all_of(morceau.begin(), morceau.end(),
                                            [](unsigned char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (octets.size() == TAILLE_EEPROM)
            return false;
        // Leading zeros do not count: 0007 has one significant digit and stays 7, while 1000 has
        // four and becomes 255 without reaching std::stoi, which throws on a number too long for
        // an int.
        const std::size_t chiffres = morceau.find_first_not_of('0');
        const bool grand = chiffres != std::string::npos && morceau.size() - chiffres > 3;
        octets.push_back(grand ? 255 : static_cast<std::uint8_t>(std::min(std::stoi(morceau), 255)));
    }
    return true;
}

void CProgrammeEepromPage::OnLireEeprom()
{
    m_Tampon.fill(0xFF);
    EchangeDonnees(true);
    const SModule* module = ModuleChoisi(m_Modules, m_nSelection, "Aucun module n'est sélectionné");
    if (!module || !PlageValide())
        return;
    const auto numero = static_cast<std::uint8_t>(module->numero);
    // A null scanner gets the same message as a refused command. The calls further down use the
    // pointer without testing it again, so this test must stay ahead of them.
    if (!m_pScanner ||
        !m_pScanner->Peripherique_Monitor_LectureEEPROM(numero, static_cast<std::uint8_t>(m_nDebut),
                                                        static_cast<std::uint8_t>(m_nLongueur)))
    {
        Message("Erreur lors de la lecture de l'eeprom");
        return;
    }
    const std::uint32_t etat =
        F::Sonde([this](std::uint32_t* e) { return m_pScanner->Peripherique_Statut_Programme_EEPROM(e); },
                 F::ETAT_LECTURE_OCCUPEE, DELAI_LECTURE_MS);
    if (etat == F::ETAT_LECTURE_FAITE)
    {
        if (m_pScanner->Peripherique_Get_EEPROM_Content(m_Tampon.data()))
            MontreTampon();
        else
            Message("Erreur lors de la récupération du contenu de l'eeprom");
    }
    else if (etat == F::ETAT_VERSION_LECTURE)
        Message("Erreur de version lors de la lecture de l'eeprom");
    else if (etat == F::ETAT_SYNCHRO_LECTURE)
        Message("Erreur de synchronisation lors de la lecture de l'eeprom");
    else
        Message("Erreur lors de la lecture de l'eeprom");
}

void CProgrammeEepromPage::OnEcrireEeprom()
{
    // Positions that the typed text does not reach keep 0xFF. With length 4 and the text "1 2" the
    // scanner receives 1, 2, 255, 255; with length 1 it receives only the 1.
    m_Tampon.fill(0xFF);
    EchangeDonnees(true);
    const SModule* module = ModuleChoisi(m_Modules, m_nSelection, "Aucun module n'est sélectionné");
    if (!module || !PlageValide())
        return;
    std::vector<std::uint8_t> octets;
    if (!LitOctets(m_strOctets, octets))
    {
        platform::message_box("At most 255 bytes can be programmed", "", MB_OK | MB_ICONERROR);
        return;
    }
    // The copy has no bound of its own: it relies on LitOctets refusing more than TAILLE_EEPROM
    // bytes.
    std::copy(octets.begin(), octets.end(), m_Tampon.begin());

    const auto numero = static_cast<std::uint8_t>(module->numero);
    const auto longueur = static_cast<std::uint8_t>(m_nLongueur);
    if (!m_pScanner || !m_pScanner->Peripherique_Monitor_EnvoiDonnees(numero, m_Tampon.data(), longueur))
    {
        Message("Erreur lors de l'envoi du programme");
        return;
    }
    // The write command carries only module, start and length, so the bytes must have been sent
    // before it.
    Sleep(ATTENTE_ENVOI_MS);
    if (!m_pScanner->Peripherique_Monitor_EcritureEEPROM(numero, static_cast<std::uint8_t>(m_nDebut),
                                                         longueur))
    {
        Message("Erreur lors de l'écriture de l'eeprom");
        return;
    }
    const std::uint32_t etat =
        F::Sonde([this](std::uint32_t* e) { return m_pScanner->Peripherique_Statut_Programme_EEPROM(e); },
                 F::ETAT_OCCUPE, DELAI_ECRITURE_MS);
    // Shows what was sent, not a read-back: the text is rebuilt from m_Tampon, with the 0xFF
    // filling and without bytes beyond the length.
    if (etat == F::ETAT_FINI)
        MontreTampon();
    else if (etat == F::ETAT_CARTE_REFUSEE)
        Message("Erreur de version lors de l'écriture de l'eeprom");
    else if (etat == F::ETAT_SYNCHRO)
        Message("Erreur de synchronisation lors de la l'écriture de l'eeprom");
    else
        Message("Erreur lors de l'écriture de l'eeprom");
}

/*
 * Concrete register pages, each tying the generic page to its own lists and scanner commands. The
 * constructors set the lists, row step and options that the base class needs before Initialise.
 * Most pages override only the single-register read and write, and leave masks, shifts and display
 * to the base; the debug page replaces the two handlers themselves, because it moves a whole block
 * of words at a time.
 */
#include "pages/RegistrePages.h"

#include "scanner/ScannerTq4400.h"

#include "platform/message_box.h"

#include <algorithm>
#include <array>

namespace
{

constexpr const char* ERREUR_LECTURE = "Erreur lors de la Lecture du Registre";
constexpr const char* ERREUR_ECRITURE = "Erreur lors de l'Ecriture dans le Registre";

// Passes the result on, so that a failed read makes the base handler return before it stores
// anything: the row keeps its last value.
bool Lu(bool ok)
{
    if (!ok)
        platform::message_box(ERREUR_LECTURE, "", MB_OK);
    return ok;
}

void Ecrit(bool ok)
{
    if (!ok)
        platform::message_box(ERREUR_ECRITURE, "", MB_OK);
}

} // namespace

// Delegates the common part to the other constructor, which a derived page can call with its own
// id and without taking these lists.
CAcexPage::CAcexPage(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni)
    : CAcexPage(137, scanner, listes, std::move(fichierIni))
{
    m_PasLigne = 25;
    m_ListeRegistres = "ACEX_REGS";
    m_ListeMasques = "ACEX_MASQUES";
    m_ListeDecalages = "ACEX_SHIFT";
}

CAcexPage::CAcexPage(unsigned idModele, CScannerTq4400* scanner, const CListesNommees* listes,
                     std::string fichierIni)
    : CRegistrePage(idModele, scanner, listes, std::move(fichierIni))
{
    m_bOptionCycle = true;
}

bool CAcexPage::LectureRegistre(std::uint32_t adresse, std::uint32_t& valeur)
{
    // Only the low 8 bits of the address travel: 300 would go out as 44. A null scanner counts as
    // a failed read and gives the same message.
    return Lu(m_pScanner && m_pScanner->ACEX_Status_LectureReg(static_cast<std::uint8_t>(adresse), &valeur));
}

void CAcexPage::EcritureRegistre(std::uint32_t adresse, std::uint32_t valeur)
{
    Ecrit(m_pScanner && m_pScanner->ACEX_Control_EcritureReg(static_cast<std::uint8_t>(adresse), valeur));
}

// Inherits the register access and the cycle option, but must name its own lists. It sets no shift
// list, so values read are masked and not shifted, and its display list can fix the base row by
// row.
CAcex2Page::CAcex2Page(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni)
    : CAcexPage(166, scanner, listes, std::move(fichierIni))
{
    m_PasLigne = 30;
    m_ListeRegistres = "ACEX2_REGS";
    m_ListeMasques = "ACEX2_MASQUES";
    m_ListeAffichage = "ACEX2_AFFICHAGE";
}

// One class serves both front ends: frontal goes with each command and tells the scanner which one
// is meant, 1 for the IR page and 0 for the RGB page. The lists are the same for both.
CAD982XPage::CAD982XPage(unsigned idModele, std::uint8_t frontal, CScannerTq4400* scanner,
                         const CListesNommees* listes, std::string fichierIni)
    : CRegistrePage(idModele, scanner, listes, std::move(fichierIni)), m_Frontal(frontal)
{
    m_PasLigne = 40;
    m_ListeRegistres = "AD982X_REGS";
    m_ListeMasques = "AD982X_MASQUES";
    m_bOptionCycle = true;
}

bool CAD982XPage::LectureRegistre(std::uint32_t adresse, std::uint32_t& valeur)
{
    return Lu(m_pScanner && m_pScanner->ADC_Status_LectureReg(m_Frontal, adresse & 0xFF, &valeur));
}

void CAD982XPage::EcritureRegistre(std::uint32_t adresse, std::uint32_t valeur)
{
    SRegistreAdc ordre;
    ordre.dwFrontal = m_Frontal;
    // Same 8-bit limit as in the read, so both reach the same register for a given address.
    ordre.dwRegistre = adresse & 0xFF;
    ordre.dwValeur = valeur;
    Ecrit(m_pScanner && m_pScanner->ADC_Control_EcritureReg(ordre));
}

CAD982XIRPage::CAD982XIRPage(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni)
    : CAD982XPage(30780, 1, scanner, listes, std::move(fichierIni))
{
}

CAD982XRGBPage::CAD982XRGBPage(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni)
    : CAD982XPage(134, 0, scanner, listes, std::move(fichierIni))
{
}

// Differs from the pages above only in its lists and in the pair of scanner commands it calls.
CMax7064Page::CMax7064Page(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni)
    : CRegistrePage(138, scanner, listes, std::move(fichierIni))
{
    m_PasLigne = 40;
    m_ListeRegistres = "MAX7064_REGS";
    m_ListeMasques = "MAX7064_MASQUES";
    m_bOptionCycle = true;
}

bool CMax7064Page::LectureRegistre(std::uint32_t adresse, std::uint32_t& valeur)
{
    return Lu(m_pScanner && m_pScanner->MAX_Status_LectureReg(static_cast<std::uint8_t>(adresse), &valeur));
}

void CMax7064Page::EcritureRegistre(std::uint32_t adresse, std::uint32_t valeur)
{
    Ecrit(m_pScanner && m_pScanner->MAX_Control_EcritureReg(static_cast<std::uint8_t>(adresse), valeur));
}

// The mask list is still needed although its column is hidden: Initialise refuses a page without
// one. The handlers below do not apply the masks.
CDebugPage::CDebugPage(CScannerTq4400* scanner, const CListesNommees* listes, std::string fichierIni)
    : CRegistrePage(150, scanner, listes, std::move(fichierIni))
{
    m_PasLigne = 26;
    m_ListeRegistres = "DEBUG_VARIABLES";
    m_ListeMasques = "DEBUG_MASQUES";
    m_bOptionBase = true;
    m_bColonneMasque = false;
}

// The row picked gives the index sent to the scanner, but the answer fills the rows from 0 on, not
// just that row. Rows past NB_MOTS keep their values.
void CDebugPage::OnLectureRegistre(int id)
{
    // Saves the edits in progress first, since the refresh at the end shows the members again and
    // would wipe them.
    EchangeDonnees(true);
    std::array<std::uint32_t, NB_MOTS> bloc{};
    const auto index = static_cast<std::uint8_t>(id - ID_LECTURE);
    if (!m_pScanner || !m_pScanner->GEN_Status_InfoDebug(index, bloc.data()))
    {
        platform::message_box("Erreur lors de la Commande GEN_Status_InfoDebug()", "", MB_OK);
        return;
    }
    std::vector<int>& lues = Donne_ValeursLues();
    // The bound is the smaller of the two sizes, so neither a short list nor a short block is
    // overrun. The cast keeps the 32 bits as they are; a word of 0xFFFFFFFF is stored as -1.
    for (std::size_t j = 0; j < std::min(lues.size(), NB_MOTS); ++j)
        lues[j] = static_cast<int>(bloc[j]);
    EchangeDonnees(false);
}

void CDebugPage::OnEcritureRegistre(int id)
{
    EchangeDonnees(true);
    // Starts at zero, so with fewer rows than NB_MOTS the remaining words go out as 0.
    std::array<std::uint32_t, NB_MOTS> bloc{};
    const std::vector<int>& ecrites = Donne_ValeursEcrites();
    for (std::size_t j = 0; j < std::min(ecrites.size(), NB_MOTS); ++j)
        bloc[j] = static_cast<std::uint32_t>(ecrites[j]);
    const auto index = static_cast<std::uint8_t>(id - ID_ECRITURE);
    if (!m_pScanner || !m_pScanner->GEN_Control_InfoDebug(index, bloc.data()))
        platform::message_box("Erreur lors de la Commande GEN_Control_InfoDebug()", "", MB_OK);
}

/*
 * Shows the SCSI registers described by RegistresScsi() and reads them again on request, either
 * the one in focus or the whole table. Lit stores what the scanner returns in Valeurs(), under the
 * same index as the description, and Donne_Texte masks and formats it when the display asks.
 */
#include "pages/RegistreScsiPage.h"

#include "scanner/ScannerTq4400.h"
#include "shell/TexteRadix.h"

#include "platform/message_box.h"

namespace
{

constexpr const char* ERREUR_LECTURE = "Erreur lors de la Lecture du Registre";

} // namespace

CRegistreScsiPage::CRegistreScsiPage(CScannerTq4400* scanner)
    : m_pScanner(scanner), m_NomFocus(RegistresScsi()[0].nom)
{
}

// A zero mask marks an entry that is not shown: it gives an empty text and cannot take the focus.
bool CRegistreScsiPage::EstVisible(std::size_t index)
{
    return index < NB_REGISTRES_SCSI && RegistresScsi()[index].masque != 0;
}

std::string CRegistreScsiPage::Donne_Texte(std::size_t index) const
{
    if (!EstVisible(index))
        return {};
    // The mask applies at display time: a stored 0x1F3 with mask 0x0F0 shows as 240 in decimal.
    return TexteRadix(Valeurs()[index] & RegistresScsi()[index].masque, m_Base);
}

void CRegistreScsiPage::Affiche()
{
    if (m_Affichage)
        m_Affichage();
}

void CRegistreScsiPage::OnFocus(std::size_t index)
{
    if (!EstVisible(index))
        return;
    // Index and name change together, so the name announced by OnRafraichir is that of the
    // register it reads.
    m_Focus = index;
    m_NomFocus = RegistresScsi()[index].nom;
    Affiche();
}

bool CRegistreScsiPage::Lit(std::size_t index)
{
    const SRegistreScsi& registre = RegistresScsi()[index];
    std::uint32_t valeur = 0;
    if (!m_pScanner ||
        !m_pScanner->CPU_Status_LectureRegistreSCSI(registre.adresse, registre.masque, &valeur))
    {
        platform::message_box(ERREUR_LECTURE, "", MB_OK);
        return false;
    }
    Valeurs()[index] = valeur;
    return true;
}

void CRegistreScsiPage::OnRafraichir()
{
    platform::message_box("Registre : " + m_NomFocus, "", MB_OK);
    if (Lit(m_Focus))
        Affiche();
}

void CRegistreScsiPage::OnRafraichirTous()
{
    // Stops at the first failure, so a dead link gives one message instead of one per register.
    for (std::size_t index = 0; index < NB_REGISTRES_SCSI; ++index)
        if (!Lit(index))
            return;
    Affiche();
}

void CRegistreScsiPage::OnBase(int id)
{
    if (id == IDC_DECIMAL)
        m_Base = RADIX_DECIMAL;
    else if (id == IDC_BINAIRE)
        m_Base = RADIX_BINAIRE;
    else
        m_Base = RADIX_HEXA;
    Affiche();
}

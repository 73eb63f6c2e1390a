/*
 * Handles the commands of a page that talks to the film carrier through CScannerTq4400: readings,
 * ejection, loading and programming of a hex file, four-byte exchanges with the carrier's
 * controller, and threshold calibration. A handler that depends on what the operator entered first
 * calls EchangeDonnees(true) to bring the controls into the members; one that obtains a value
 * stores it and calls EchangeDonnees(false) to show it. A null scanner takes the same error path
 * as a failed command. OnDemandeEcriture and OnRecuperationLecture are two halves of one exchange,
 * used in that order.
 */
#include "pages/PasseVuePage.h"
#include "pages/AttenteCommande.h"

#include "pages/FichierFirmware.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "platform/message_box.h"

#include <cstdio>

namespace
{

// Pause in milliseconds at the end of OnDemandeEcriture, so that the reply is not asked for right
// behind the request.
constexpr DWORD ATTENTE_ECRITURE_MS = 10;
constexpr std::uint8_t RESET_BAS = 1;
// The word that opens the serial programming of the carrier's controller.
constexpr std::array<std::uint8_t, 4> PROGRAMMING_ENABLE = {0xAC, 0x53, 0x00, 0x00};

void Message(const char* texte)
{
    platform::message_box(texte, "", MB_OK);
}

} // namespace

CPasseVuePage::CPasseVuePage(CScannerTq4400* scanner, std::string racine)
    : m_pScanner(scanner), m_strRacine(std::move(racine))
{
}

std::string CPasseVuePage::CheminFichierHex() const
{
    return CheminSousRacine(m_strFichierHex, m_strRacine);
}

// With no file chosen yet, the file dialog starts from the root folder.
std::string CPasseVuePage::CheminOuverture() const
{
    return m_strFichierHex.empty() ? m_strRacine : CheminFichierHex();
}

// True copies the controls into the members, false the members into the controls. Without a
// callback the members keep their values.
void CPasseVuePage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

void CPasseVuePage::OnLireVersion()
{
    std::uint32_t version = 0;
    if (!m_pScanner || !m_pScanner->FC_Status_Version(&version))
    {
        Message("Erreur lors de la Recuperation de la Version");
        return;
    }
    // The signed cast makes a reading of 0xFFFFFFFF appear as -1 rather than 4294967295.
    m_strVersion = std::to_string(static_cast<std::int32_t>(version));
    EchangeDonnees(false);
}

// Reports a failure itself, so callers just return. A true result also proves that m_pScanner is
// not null, which OnCalibrer relies on.
bool CPasseVuePage::LitType(std::int32_t& type)
{
    if (m_pScanner && m_pScanner->FC_Status_Type(&type))
        return true;
    Message("Erreur lors de la Recuperation du Type");
    return false;
}

void CPasseVuePage::OnLireType()
{
    std::int32_t type = -1;
    if (!LitType(type))
        return;
    m_strType = std::to_string(type);
    EchangeDonnees(false);
}

void CPasseVuePage::OnLireFilmPresent()
{
    std::uint32_t present = 0;
    if (!m_pScanner || !m_pScanner->FC_Status_FilmPresent(&present))
    {
        Message("Erreur lors de la Verification");
        return;
    }
    // Exactly 1 counts as present; another non-zero answer leaves the box clear.
    m_bFilmPresent = present == 1;
    EchangeDonnees(false);
}

void CPasseVuePage::OnEjecte()
{
    if (!m_pScanner || !m_pScanner->FC_Control_Ejecte())
        Message("Erreur lors de l'Ejection du Film");
}

void CPasseVuePage::OnOuvrir(const std::string& choisi)
{
    // An empty choice keeps the current file name.
    if (!choisi.empty())
    {
        m_strFichierHex = choisi;
        EchangeDonnees(false);
    }
    EchangeDonnees(true);
}

void CPasseVuePage::OnDownload()
{
    EchangeDonnees(true);
    if (m_strFichierHex.empty())
    {
        Message("Nom de fichier non specifié");
        return;
    }
    const std::string chemin = CheminFichierHex();
    bool charge = false;
    DWORD duree = 0;
    {
        // The inner block destroys the wait object before a message box can open.
        const CAttenteCommande attente(m_Attente);
        const DWORD debut = GetTickCount();
        charge = m_pScanner && m_pScanner->Peripherique_ChargeFichierHex(chemin.c_str());
        // Unsigned subtraction stays right when the tick counter wraps to zero during the load.
        duree = GetTickCount() - debut;
    }
    if (!charge)
    {
        Message(("Le chargement a echoué\n" + RaisonEchecChargement(chemin, m_pScanner)).c_str());
        return;
    }
    char texte[96];
    std::snprintf(texte, sizeof texte, "Chargement Périphérique Effectué en : %d ms",
                  static_cast<int>(duree));
    Message(texte);
}

void CPasseVuePage::OnProgrammer()
{
    Message(m_pScanner && m_pScanner->Peripherique_Monitor_Programme(0)
                ? "Prg Périphérique Ok"
                : "Erreur lors de la programmation du périphérique");
}

void CPasseVuePage::OnLireConfigDone()
{
    std::uint32_t fait = 0;
    if (!m_pScanner || !m_pScanner->FC_Status_ConfigDone(&fait))
    {
        Message("Erreur lors de la Verification");
        return;
    }
    m_bConfigDone = fait == 1;
    EchangeDonnees(false);
}

void CPasseVuePage::OnDemandeEcriture()
{
    EchangeDonnees(true);
    if (!m_pScanner || !m_pScanner->Peripherique_Control_LectureData(m_Envoi.data(), 4))
    {
        Message("Erreur lors de la Lecture (Controle) ");
        return;
    }
    Sleep(ATTENTE_ECRITURE_MS);
}

void CPasseVuePage::OnRecuperationLecture()
{
    // Reading into a local array keeps the bytes already shown when the command fails.
    std::array<std::uint8_t, 4> lus{};
    if (!m_pScanner || !m_pScanner->Peripherique_Status_LectureData(lus.data(), 4))
    {
        Message("Erreur lors de la Lecture (Status) ");
        return;
    }
    m_Lecture = lus;
    EchangeDonnees(false);
}

void CPasseVuePage::OnResetLow()
{
    // The box's new state is what the click means to send.
    EchangeDonnees(true);
    if (!m_pScanner || !m_pScanner->FC_Control_Reset(static_cast<std::uint8_t>(m_nResetLow)))
        Message("Erreur lors du Reset du Passe vue");
}

void CPasseVuePage::OnProgramEnable()
{
    // Set before the command, so the box shows the requested state even if the reset fails.
    m_nResetLow = RESET_BAS;
    if (!m_pScanner || !m_pScanner->FC_Control_Reset(RESET_BAS))
    {
        EchangeDonnees(false);
        Message("Erreur lors du Reset du Passe vue");
        return;
    }
    // The word is sent after the reset has been accepted, and it stays in m_Envoi so that the
    // controls show what went out, even when sending fails.
    m_Envoi = PROGRAMMING_ENABLE;
    const bool envoye = m_pScanner->Peripherique_Control_LectureData(m_Envoi.data(), 4);
    EchangeDonnees(false);
    if (!envoye)
        Message("Erreur lors de la Lecture (Controle) ");
}

void CPasseVuePage::OnCalibrer()
{
    std::int32_t type = -1;
    if (!LitType(type))
        return;
    if (type != 0 && type != 1)
    {
        Message("Le passe vues n'est pas un passe vues 135 ou APS");
        return;
    }
    // Shown before the measurement starts, because film in the carrier would falsify the
    // threshold.
    Message("Vérifiez qu'il n'y a pas de film dans le passe vues");
    int seuil = 0;
    if (!m_pScanner->MesureSeuilDetectionFilm(type, &seuil))
    {
        Message("Erreur lors de la calibration");
        return;
    }
    m_strSeuil = std::to_string(seuil);
    EchangeDonnees(false);
    char texte[64];
    std::snprintf(texte, sizeof texte, "Seuil debut/fin film calibré, Seuil: %d", seuil);
    Message(texte);
}

/*
 * Runs the slide gate page's buttons and the motor moves that the autofocus and the service cycles
 * rely on. Button handlers first pull the edited fields into the members through
 * EchangeDonnees(true), then talk to the scanner, then push the members back with
 * EchangeDonnees(false). Gate registers go through LitRegistre() and EcritRegistre(), while the
 * carriage and focus moves use the scanner's own commands and poll until the target is reached or
 * a delay runs out. Most failures are shown in a message box where they occur; DeplaceAutofocus()
 * traces its own and leaves the message to its caller.
 */
#include "pages/PasseVueDiapoPage.h"

#include "PasseVueDiapoCommun.h"

#include "link/RegistreSpi.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "platform/paths.h"

#include <cstdio>
#include <cstdlib>

namespace
{

constexpr std::uint8_t MODULE_PASSE_VUE = 0;
constexpr std::uint32_t REGISTRE_ID_CARTE = 0;
constexpr std::uint32_t REGISTRE_VERSION = 1;
constexpr std::uint32_t REGISTRE_STATUT = 2;
constexpr std::uint32_t REGISTRE_MARCHE = 7;
constexpr std::uint32_t REGISTRE_CIBLE = 9;
// Registers 9 and 10 have two uses: written, they are the target and the PWM; read, they are the
// zero switch and the slide switch. Reading them therefore does not give back what was written.
constexpr std::uint32_t REGISTRE_SWITCH_ZERO = 9;
constexpr std::uint32_t REGISTRE_SWITCH_DIAPO = 10;
constexpr DWORD ATTENTE_SPI_MS = 10;
constexpr DWORD ATTENTE_POSITION_MS = 200;
constexpr int POSITION_MAX = 250; // the button's bound, on the 250-step scale as it always was
constexpr DWORD PERIODE_ZERO_MS = 500;
constexpr DWORD DELAI_ZERO_MS = 15000;
constexpr int NB_ESSAIS_CHARIOT = 10;
constexpr DWORD PERIODE_CHARIOT_MS = 100;
constexpr DWORD DELAI_CHARIOT_MS = 15000;
// Within this distance the carriage is considered to be arriving and polling stops. The tighter
// TOLERANCE_CHARIOT is applied after it has settled.
constexpr int APPROCHE_CHARIOT = 500;
constexpr DWORD STABILISATION_CHARIOT_MS = 500;
constexpr int TOLERANCE_CHARIOT = 100;
constexpr std::uint8_t CONSIGNE_AUTOFOCUS = 200;
constexpr DWORD ATTENTE_CONSIGNE_MS = 5;
constexpr DWORD PERIODE_AUTOFOCUS_MS = 100;
constexpr DWORD DELAI_AUTOFOCUS_MS = 10000;

std::string Hexa(int valeur)
{
    char texte[16];
    std::snprintf(texte, sizeof texte, "0x%X", static_cast<unsigned>(valeur));
    return texte;
}

} // namespace

// The set points are looked up once, with the resolution and gate type the members hold at
// construction. Without a scanner or its data, m_Consignes keeps its initial value.
CPasseVueDiapoPage::CPasseVueDiapoPage(CScannerTq4400* scanner, std::string dossier)
    : m_pScanner(scanner), m_strDossier(std::move(dossier))
{
    if (m_pScanner && m_pScanner->Donne_GestionDonnees())
        m_Consignes = m_pScanner->Donne_GestionDonnees()->Donne_ConsignesPV(m_Resolution, m_TypePasseVue);
}

// Defined here, where Dib.h makes CDib a complete type, which deleting the picture held by
// m_pInertie requires.
CPasseVueDiapoPage::~CPasseVueDiapoPage() = default;

// True brings the displayed fields into the members, false shows the members. With no callback
// set, both do nothing.
void CPasseVueDiapoPage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

std::string CPasseVueDiapoPage::Chemin(const std::string& nom) const
{
    return platform::join_path(m_strDossier, nom);
}

// A read takes two exchanges: the request, then 10 ms later the collection of the answer, which
// counts if bValide is set. Each failure shows a message and returns 0, which the caller cannot
// tell from a register holding 0.
int CPasseVueDiapoPage::LitRegistre(std::uint32_t registre)
{
    if (!m_pScanner || !m_pScanner->SPI_Control_LectureReg(MODULE_PASSE_VUE, registre))
    {
        diapo::Erreur("Erreur lors de la Lecture (Controle) ");
        return 0;
    }
    Sleep(ATTENTE_SPI_MS);
    SRegistreSpi lu;
    if (!m_pScanner->SPI_Status_LectureReg(MODULE_PASSE_VUE, registre, &lu))
    {
        diapo::Erreur("Erreur lors de la Lecture (Status) ");
        return 0;
    }
    if (lu.bValide == 0)
    {
        diapo::Erreur("Registre SPI en attente de lecture ");
        return 0;
    }
    return lu.bValeur;
}

bool CPasseVueDiapoPage::EcritRegistre(std::uint32_t registre, std::uint32_t valeur)
{
    if (m_pScanner && m_pScanner->SPI_Control_EcritureReg(MODULE_PASSE_VUE, registre, valeur))
        return true;
    diapo::Erreur("Erreur Lors de l'Ecriture");
    return false;
}

// Does the first half of the exchange before the read. The caller stores the value and then calls
// EchangeDonnees(false); fetching the fields after storing would overwrite the new value with the
// displayed one.
int CPasseVueDiapoPage::LitRegistreAffiche(std::uint32_t registre)
{
    EchangeDonnees(true);
    return LitRegistre(registre);
}

void CPasseVueDiapoPage::OnSignature()
{
    EchangeDonnees(true);
    std::uint8_t signature[3] = {};
    if (!m_pScanner || !m_pScanner->Peripherique_Monitor_LectureSignature(MODULE_PASSE_VUE, signature))
    {
        diapo::Erreur("Erreur lors de la Lecture de la Signature");
        EchangeDonnees(false);
        return;
    }
    char texte[32];
    std::snprintf(texte, sizeof texte, " 0x%2X 0x%2X 0x%2X", signature[0], signature[1], signature[2]);
    m_strSignature = texte;
    EchangeDonnees(false);
}

void CPasseVueDiapoPage::OnIdCarte()
{
    m_strIdCarte = Hexa(LitRegistreAffiche(REGISTRE_ID_CARTE));
    EchangeDonnees(false);
}

void CPasseVueDiapoPage::OnVersion()
{
    m_Version = LitRegistreAffiche(REGISTRE_VERSION);
    EchangeDonnees(false);
}

void CPasseVueDiapoPage::OnStatut()
{
    m_strStatut = Hexa(LitRegistreAffiche(REGISTRE_STATUT));
    EchangeDonnees(false);
}

void CPasseVueDiapoPage::OnSwitchZero()
{
    m_SwitchZero = LitRegistreAffiche(REGISTRE_SWITCH_ZERO);
    EchangeDonnees(false);
}

void CPasseVueDiapoPage::OnSwitchDiapo()
{
    m_SwitchDiapo = LitRegistreAffiche(REGISTRE_SWITCH_DIAPO);
    EchangeDonnees(false);
}

void CPasseVueDiapoPage::OnEtatAutofocus()
{
    m_EtatAutofocus = LitRegistreAffiche(diapo::REGISTRE_POSITION_FOCUS);
    EchangeDonnees(false);
}

// The PWM is written before the motor is started, with a pause between the two SPI writes. If the
// PWM write fails, the start is not sent.
void CPasseVueDiapoPage::OnGo()
{
    EchangeDonnees(true);
    if (EcritRegistre(diapo::REGISTRE_PWM, static_cast<std::uint32_t>(m_PWM)))
    {
        Sleep(ATTENTE_SPI_MS);
        EcritRegistre(REGISTRE_MARCHE, 1);
    }
    EchangeDonnees(false);
}

void CPasseVueDiapoPage::OnStop()
{
    EchangeDonnees(true);
    EcritRegistre(REGISTRE_MARCHE, 0);
    EchangeDonnees(false);
}

// A position outside 0 to 250 sends nothing and shows no message. Otherwise the PWM goes first,
// then the target, and the position is read 200 ms later, wherever the motor is by then.
void CPasseVueDiapoPage::OnPos()
{
    EchangeDonnees(true);
    if (m_Pos >= 0 && m_Pos <= POSITION_MAX &&
        EcritRegistre(diapo::REGISTRE_PWM, static_cast<std::uint32_t>(m_PWM)))
    {
        Sleep(ATTENTE_SPI_MS);
        if (EcritRegistre(REGISTRE_CIBLE, static_cast<std::uint32_t>(m_Pos)))
        {
            Sleep(ATTENTE_POSITION_MS);
            m_PositionLue = LitRegistre(diapo::REGISTRE_POSITION_FOCUS);
        }
    }
    EchangeDonnees(false);
}

void CPasseVueDiapoPage::OnLitPosition()
{
    m_PositionLue = LitRegistreAffiche(diapo::REGISTRE_POSITION_FOCUS);
    EchangeDonnees(false);
}

void CPasseVueDiapoPage::OnZeroChariot()
{
    EchangeDonnees(true);
    // A failed command has already shown its own message in ChercheZeroChariot(), so the timeout
    // is the one case left to report.
    if (ChercheZeroChariot() == eZeroChariot::Timeout)
        diapo::Erreur("Erreur Timeout : impossible de trouver le 0 chariot");
    EchangeDonnees(false);
}

// Starts the search for the carriage zero, then polls every 500 ms, at most 30 times for 15 s. The
// wait comes before each poll, so even an immediate find takes half a second. Time spent in the
// calls themselves is not counted.
CPasseVueDiapoPage::eZeroChariot CPasseVueDiapoPage::ChercheZeroChariot()
{
    if (!m_pScanner || !m_pScanner->DIA_Control_ZeroChariot())
    {
        diapo::Erreur("Erreur USB/SCSI : DIA_Control_ZeroChariot()");
        return eZeroChariot::ErreurCommande;
    }
    for (DWORD attente = 0; attente < DELAI_ZERO_MS; attente += PERIODE_ZERO_MS)
    {
        Sleep(PERIODE_ZERO_MS);
        std::uint32_t zero = 0;
        if (!m_pScanner->DIA_Status_ZeroChariot(&zero))
        {
            diapo::Erreur("Erreur USB/SCSI : DIA_Status_ZeroChariot()");
            return eZeroChariot::ErreurCommande;
        }
        if (zero != 0)
            return eZeroChariot::Trouve;
    }
    // The zero was not reported in time, so the motor is switched off before giving up.
    m_pScanner->MT_Control_Eteint();
    return eZeroChariot::Timeout;
}

// Orders the carriage to the target up to 10 times until it rests less than 100 from it. For a
// target of 10000, polling ends at 9600; if it settles at 9950 the move succeeds, at 10150 it is
// ordered again.
bool CPasseVueDiapoPage::DeplaceChariot(int cible)
{
    if (!m_pScanner)
        return false;
    auto litPosition = [this](std::int32_t& position)
    {
        if (m_pScanner->MT_Status_TopMoteurCourant(&position))
            return true;
        diapo::Erreur("Erreur USB/SCSI : MT_Status_TopMoteurCourant()");
        return false;
    };
    for (int essai = 0; essai < NB_ESSAIS_CHARIOT; ++essai)
    {
        std::int32_t position = 0;
        // The value is not used: this read makes a broken link show up before the motor is ordered
        // to move.
        if (!litPosition(position))
            return false;
        if (!m_pScanner->MT_Control_Position(cible))
        {
            diapo::Erreur("Erreur USB/SCSI : MT_Control_Position()");
            return false;
        }
        bool proche = false;
        for (DWORD attente = 0; attente < DELAI_CHARIOT_MS && !proche; attente += PERIODE_CHARIOT_MS)
        {
            Sleep(PERIODE_CHARIOT_MS);
            if (!litPosition(position))
                return false;
            proche = std::abs(position - cible) < APPROCHE_CHARIOT;
        }
        // A carriage that has not come near in 15 s is not ordered again. The remaining tries are
        // for one that arrived but settled too far off.
        if (!proche)
            break;
        // The carriage coasts on: it counts as there once it has settled.
        Sleep(STABILISATION_CHARIOT_MS);
        if (!litPosition(position))
            return false;
        if (std::abs(position - cible) < TOLERANCE_CHARIOT)
            return true;
        TraceInfo(GetTracer(), diapo::ORIGINE, __FILE__, __LINE__,
                  "Chariot arrete a %d pour %d : nouvel essai", static_cast<int>(position), cible);
    }
    diapo::Erreur("Erreur Timeout : MT_Control_Position()");
    return false;
}

// Sets the motor's set point, orders the position and polls until it is reported as reached. The
// position is cut to 8 bits, so it must lie between 0 and 255.
bool CPasseVueDiapoPage::DeplaceAutofocus(int position)
{
    if (!m_pScanner)
        return false;
    if (!m_pScanner->DIA_Control_ConsigneAutofocus(CONSIGNE_AUTOFOCUS))
    {
        TraceError(GetTracer(), diapo::ORIGINE_SCANNER, __FILE__, __LINE__,
                   "DIA_Control_ConsigneAutofocus() failed");
        return false;
    }
    Sleep(ATTENTE_CONSIGNE_MS);
    if (!m_pScanner->DIA_Control_PositionAutofocus(static_cast<std::uint8_t>(position)))
    {
        TraceError(GetTracer(), diapo::ORIGINE, __FILE__, __LINE__,
                   "DIA_Control_PositionAutofocus() a échoué");
        return false;
    }
    const std::uint64_t echeance = GetTickCount64() + DELAI_AUTOFOCUS_MS;
    for (;;)
    {
        std::uint32_t atteinte = 0;
        if (!m_pScanner->DIA_Status_PositionAutofocus(&atteinte))
        {
            TraceError(GetTracer(), diapo::ORIGINE, __FILE__, __LINE__,
                       "DIA_Status_PositionAutofocus() a échoué");
            return false;
        }
        if (atteinte != 0)
            return true;
        // Tested after the status, so a position reached just as the 10 s run out still counts as
        // a success.
        if (GetTickCount64() >= echeance)
            break;
        Sleep(PERIODE_AUTOFOCUS_MS);
    }
    // The motor is stopped on timeout so that it does not go on seeking a target the caller has
    // given up.
    m_pScanner->DIA_Control_StopAutofocus();
    TraceError(GetTracer(), diapo::ORIGINE, __FILE__, __LINE__, "Timeout Recherche Position Autofocus %d",
               position);
    return false;
}

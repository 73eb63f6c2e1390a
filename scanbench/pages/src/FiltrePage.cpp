/*
 * Sets the filter wheel and the lamp of the scanner and reports the state of the light module.
 * Commands that write take the controls through PrendControles, which refuses a voltage out of
 * range, before they touch the scanner. Wheel settings go from m_Champs to the INI file and to the
 * scanner's CGestionDonnees, then the wheel is moved. Lamp commands and status reads end in
 * OnLireTrace, which appends a dump of the lamp record to m_Lignes. A forcing flag shared through
 * CObjetsGlobaux outlives the page and records that the next move must be forced.
 */
#include "pages/FiltrePage.h"

#include "pages/LectureSpi.h"

#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/ObjetsGlobaux.h"
#include "toolbase/Ini.h"

#include "runtime/Tracer.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "toolbase/FonctionsChaines.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr const char* ORIGINE = "ScanLampe";
constexpr std::uint8_t MODULE_LUMIERE = 2;
constexpr std::uint32_t REGISTRE_STATUT = 2;
constexpr std::size_t TAILLE_ENREGISTREMENT_LAMPE = 56;

struct SCle
{
    const char* section;
    const char* nom;
    int CFiltrePage::SChamps::*champ;
    int defaut;
};
// The defaults of the three wheel fields serve only when the scanner offers no CGestionDonnees;
// the voltage default is used in both cases.
constexpr std::array<SCle, 4> CLES = {
    {{"FILTRE_PARAMS", "FILTRE_OFFSET", &CFiltrePage::SChamps::offset, 54},
     {"FILTRE_PARAMS", "FILTRE_DELTA", &CFiltrePage::SChamps::delta, 40},
     {"FILTRE_PARAMS", "FILTRE_PERIODE_MOTEUR", &CFiltrePage::SChamps::periode, 100},
     {"LAMPE_PARAMS", "LAMPE_TENSION", &CFiltrePage::SChamps::tension, 19000}}};

void Message(const char* texte)
{
    platform::message_box(texte, "", MB_OK);
}

// Copies the four bytes instead of casting the pointer, so the position needs no alignment. The
// caller must leave four bytes after it.
std::uint32_t Mot(const std::uint8_t* octets, std::size_t position)
{
    std::uint32_t valeur = 0;
    std::memcpy(&valeur, octets + position, sizeof valeur);
    return valeur;
}

} // namespace

const std::array<CFiltrePage::SPosition, 4>& CFiltrePage::Positions()
{
    static const std::array<SPosition, 4> positions = {{{IDC_FERME, "Closed", 2},
                                                        {IDC_NEGATIF, "Negative", 3},
                                                        {IDC_120, "120", 4},
                                                        {IDC_CHROME, "Chrome", 5}}};
    return positions;
}

CFiltrePage::CFiltrePage(CScannerTq4400* scanner, std::string fichierIni)
    : m_pScanner(scanner), m_FichierIni(std::move(fichierIni))
{
    // Fills the fields before any control exists; OnSetActive loads them again, so changes made to
    // the file in between are seen.
    Charge();
}

bool CFiltrePage::Valide(const SChamps& champs)
{
    // Both limits are accepted. Only the voltage is checked here; the wheel fields pass as they
    // are.
    if (champs.tension >= TENSION_MIN && champs.tension <= TENSION_MAX)
        return true;
    Message(FormateTexte("Please enter an integer between %d and %d.", TENSION_MIN, TENSION_MAX).c_str());
    return false;
}

bool CFiltrePage::PrendControles()
{
    // The exchange can itself refuse the input, in which case the range is not checked and no
    // second message comes from here. Without an exchange function the fields are validated as
    // they stand.
    if (m_Echange && !m_Echange(true))
        return false;
    return Valide(m_Champs);
}

void CFiltrePage::MontreChamps()
{
    if (m_Echange)
        m_Echange(false);
}

CFiltrePage::SChamps CFiltrePage::Defauts() const
{
    SChamps defauts;
    for (const SCle& cle : CLES)
        defauts.*cle.champ = cle.defaut;
    // A wheel geometry the settings lack starts from the one the scanner runs its wheel with: writing
    // any other would move the wheel off its filters.
    if (const CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr)
    {
        defauts.offset = donnees->Donne_FiltreOffset();
        defauts.delta = donnees->Donne_FiltreDelta();
        defauts.periode = donnees->Donne_FiltrePeriodeMoteur();
    }
    return defauts;
}

void CFiltrePage::Charge()
{
    if (m_FichierIni.empty())
        return;
    // The defaults are worked out at each load, since the scanner's wheel geometry can change
    // between two activations.
    const SChamps defauts = Defauts();
    CIni ini;
    for (const SCle& cle : CLES)
        ini.Donne(&(m_Champs.*cle.champ), cle.nom, defauts.*cle.champ, cle.section, m_FichierIni.c_str());
}

void CFiltrePage::Sauve() const
{
    if (m_FichierIni.empty())
        return;
    CIni ini;
    for (const SCle& cle : CLES)
        ini.Affecte(m_Champs.*cle.champ, cle.nom, cle.section, m_FichierIni.c_str());
}

bool CFiltrePage::OnSetActive()
{
    Charge();
    MontreChamps();
    return true;
}

bool CFiltrePage::OnKillActive()
{
    // Returning false refuses to leave the page, so an invalid voltage is neither saved nor lost
    // from view.
    if (!PrendControles())
        return false;
    Sauve();
    return true;
}

void CFiltrePage::OnDestroy()
{
    // Destruction cannot be refused: invalid input is dropped and the INI file keeps its previous
    // values.
    if (PrendControles())
        Sauve();
}

void CFiltrePage::OnEcrirePosition()
{
    // Remembered before the controls overwrite m_Champs, because the comparison below needs the
    // old period.
    const int periode = m_Champs.periode;
    if (!PrendControles())
        return;
    Sauve();
    // A position of 0 means none chosen yet and falls back to 2, the closed position of
    // Positions().
    const int position = m_Champs.position == 0 ? 2 : m_Champs.position;
    // A reference, not a copy: the changes below act on the shared flag itself.
    bool& forcage = CObjetsGlobaux::Instance().ForcageFiltre();
    if (m_pScanner)
    {
        // The geometry must reach CGestionDonnees before the move is commanded, so that both use
        // the same values.
        if (CGestionDonnees* donnees = m_pScanner->Donne_GestionDonnees())
        {
            donnees->Affecte_OffsetFiltre(m_Champs.offset);
            donnees->Affecte_DeltaFiltre(m_Champs.delta);
            donnees->Affecte_PeriodeMoteurFiltre(m_Champs.periode);
        }
    }
    // A new motor period, say 100 changed to 120, forces the move even to the position already
    // selected.
    if (m_Champs.periode != periode)
        forcage = true;
    if (!m_pScanner || !m_pScanner->CTL_PositionFiltre(position, forcage, true))
    {
        Message("Erreur lors de la l'affectation de la Position");
        return;
    }
    // Cleared only after a successful move. After a failure the flag stays as it was, so a pending
    // forced move is still forced at the next try.
    forcage = false;
}

void CFiltrePage::OnEcrireLampe()
{
    if (!PrendControles())
        return;
    // Any state other than ALLUMEE and VEILLE sends 0. With ALLUMEE and 19000 the call receives
    // 19000 and true; standby sends its fixed voltage and false.
    std::uint32_t millivolts = 0;
    if (m_Champs.lampe == ALLUMEE)
        millivolts = static_cast<std::uint32_t>(m_Champs.tension);
    else if (m_Champs.lampe == VEILLE)
        millivolts = TENSION_VEILLE;
    if (m_pScanner && m_pScanner->FL_Control_Lampe(millivolts, m_Champs.lampe == ALLUMEE, 0))
        OnLireTrace();
}

void CFiltrePage::OnLireStatut()
{
    const SLectureSpi lecture = LitRegistreSpi(m_pScanner, MODULE_LUMIERE, REGISTRE_STATUT);
    if (lecture.resultat == SLectureSpi::ERREUR_CONTROLE)
    {
        Message("Erreur lors de la Lecture (Controle) ");
        return;
    }
    if (lecture.resultat == SLectureSpi::ERREUR_STATUS)
    {
        Message("Erreur lors de la Lecture (Status) ");
        return;
    }
    // A successful exchange can still carry no value yet, so prete must be tested before valeur is
    // used.
    if (!lecture.prete)
    {
        Message("Registre SPI en attente de lecture ");
        return;
    }
    const std::uint8_t statut = lecture.valeur;
    // The page only checks an indication: the operator clears it.
    switch (statut & 0x03)
    {
    case 1:
        m_Champs.indications[PWM_VARIABLE] = true;
        break;
    case 3:
        m_Champs.indications[LAMPE_OK] = true;
        break;
    case 0:
        m_Champs.indications[HORS_SERVICE] = true;
        break;
    // Only the low bits 2 arrive here, and bit 0x10 is looked at only then: 0x12 sets SURCHAUFFE,
    // while 0x11 counts as case 1 and sets PWM_VARIABLE.
    default:
        if (statut & 0x10)
            m_Champs.indications[SURCHAUFFE] = true;
        break;
    }
    m_Champs.statut = statut;
    MontreChamps();
    OnLireTrace();
}

void CFiltrePage::OnLireVersion()
{
    std::uint8_t hard = 0; // register 0
    std::uint8_t soft = 0; // register 1
    if (!m_pScanner || !m_pScanner->SPI_Status_VersionModule(MODULE_LUMIERE, &hard, &soft))
    {
        Message("Erreur lors de la Recuperation de la Version");
        return;
    }
    // The fields change only after both registers were read, so a failure keeps the versions shown
    // before.
    m_Champs.versionSoft = soft;
    m_Champs.versionHard = hard;
    MontreChamps();
    OnLireTrace();
}

void CFiltrePage::Ajoute(const std::string& ligne)
{
    m_Lignes.push_back(ligne);
    // Selects the line just added, so that the list follows the trace.
    m_nSelection = static_cast<int>(m_Lignes.size()) - 1;
}

void CFiltrePage::OnLireTrace()
{
    CTracer* tracer = GetTracer();
    // Must hold the whole record that FL_Status_Lampe writes; the last word read below starts at
    // 52 and ends exactly at 56.
    std::array<std::uint8_t, TAILLE_ENREGISTREMENT_LAMPE> r{};
    if (!m_pScanner || !m_pScanner->FL_Status_Lampe(r.data()))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "FL_Status_Lampe() failed");
        MontreChamps();
        return;
    }
    const auto l = [&r](std::size_t position) { return static_cast<long>(Mot(r.data(), position)); };
    const auto ul = [&r](std::size_t position)
    { return static_cast<unsigned long>(Mot(r.data(), position)); };
    Ajoute("-----------------------------------");
    // The numbers are byte positions in the raw record: flags are read as single bytes, the other
    // values as 32-bit words. A change of the record's layout must be carried over here by hand.
    const std::string lignes[] = {
        FormateTexte("ManagerLamp.bCommand                 = %d", r[40]),
        FormateTexte("ManagerLamp.Command.dwMillivolt      = %ld", l(28)),
        FormateTexte("ManagerLamp.Command.bIR              = %d", r[32]),
        FormateTexte("ManagerLamp.Command.dwMsDelai        = %ld", l(36)),
        FormateTexte("ManagerLamp.dwMsTimeCommand          = %ld", l(44)),
        FormateTexte("ManagerLamp.dwMsTimeStamp            = %ld", l(0)),
        FormateTexte("ManagerLamp.dwMillivolt              = %ld", l(4)),
        FormateTexte("ManagerLamp.bIR                      = %d", r[8]),
        FormateTexte("ManagerLamp.bSteady                  = %d", r[9]),
        FormateTexte("ManagerLamp.bOk                      = %d", r[10]),
        FormateTexte("ManagerLamp.bFanOn                   = %d", r[11]),
        FormateTexte("ManagerLamp.Config.dwMsTimeForSteady = %ld", l(12)),
        FormateTexte("ManagerLamp.Config.dwMsTimeForFanOff = %ld", l(16)),
        FormateTexte("ManagerLamp.dwNbrRejets             = 0x%lx", ul(52)),
        FormateTexte("ManagerLamp.dwDebugError             = 0x%lx", ul(48)),
    };
    for (const std::string& ligne : lignes)
    {
        // The line goes through "%s" so that a percent sign in it could not be taken as a format.
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "%s", ligne.c_str());
        Ajoute(ligne);
    }
    MontreChamps();
}

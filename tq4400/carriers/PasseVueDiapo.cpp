// The slide carrier's actions and its two motors: the carriage, driven by the film motor to absolute
// positions, and the focus, read from an encoder counting modulo 250.
#include "carriers/PasseVue.h"

#include <platform/clock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "carriers/ServicesPasseVue.h"
#include "link/Attente.h"
#include "link/RegistreSpi.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanDiapo";
constexpr const char* ORIGINE_SCANNER = "ScanTq4400";
constexpr int MEDIA_POSITIF = 2;
constexpr std::uint8_t MODULE_PASSE_VUE = 0;
constexpr std::uint8_t CONSIGNE_AUTOFOCUS = 200;
// A carriage move gets 20 seconds; a zero search or a focus move gets 10.
constexpr std::uint64_t DELAI_DEPLACEMENT_MS = 20000;
constexpr std::uint64_t DELAI_ZEROS_MS = 10000;
// In motor positions, compared strictly: an error of 149 is accepted and 150 is not.
constexpr int TOLERANCE_POSITION = 150;
// Shortest forward travel, in encoder steps, that PositionneAutofocus will compensate directly.
constexpr int ECART_AVANCE_MIN = 30;
// With ten reads per request and 10 ms before each read, LectureRegistreSPI waits about one second
// in all before it gives up.
constexpr int NB_DEMANDES_SPI = 10;
constexpr int NB_LECTURES_SPI = 10;

// Deadlines are absolute 64-bit tick counts, so they do not suffer the wrap of the 32-bit counter,
// which is used here for trace texts only.
bool Depasse(std::uint64_t echeance)
{
    return GetTickCount64() >= echeance;
}

} // namespace

// Without services the answer is true, but ActionInsertion has already refused that case through
// the base class before it asks.
bool CPasseVueDiapo::EstInitDiapoAutorisee() const
{
    return !m_pServices || m_pServices->EstInitDiapoAutorisee();
}

// The motor is switched off before the error is raised, so a failed move does not go on driving
// the carriage. The focus is stopped only on request, since a carriage-only move has not started
// it. Callers must have checked the services pointer.
void CPasseVueDiapo::ErreurTimeout(bool arretAutofocus)
{
    IServicesPasseVue* commandes = Commandes();
    commandes->MT_Control_Eteint();
    if (arretAutofocus)
        commandes->DIA_Control_StopAutofocus();
    commandes->SetGS_Error(GS_ERREUR_TIMEOUT_DIAPO, GS_ACTION_RETIRER_PASSE_VUE);
}

bool CPasseVueDiapo::ActionInsertion()
{
    // Cleared before anything can fail, so a focus position requested for the previous slide does
    // not carry over even when this insertion is refused.
    m_bPositionDemandee = false;
    if (!CPasseVue::ActionInsertion())
        return false;
    if (!EstInitDiapoAutorisee())
        return false;
    // Forced, because a carriage found at zero says nothing about the focus encoder, which has to
    // be brought to zero as well.
    if (!RechercheZeros(true))
        return false;
    m_pServices->Affecte_Media(MEDIA_POSITIF);
    return true;
}

bool CPasseVueDiapo::ActionEjection()
{
    CPasseVue::ActionEjection();
    return Commandes() && RechercheZeros(true);
}

bool CPasseVueDiapo::ActionBeforeCalibration()
{
    if (!CPasseVue::ActionBeforeCalibration() || !Commandes())
        return false;
    // The order matters: the zeros give both axes their reference before they are sent to absolute
    // positions. The search is not forced, so a carriage already at zero skips it, focus included.
    if (!RechercheZeros(false) || !PreciseMoveTo(m_PositionCalibration) ||
        !PositionneAutofocus(POSITION_AUTOFOCUS_CALIBRATION, true))
        return false;
    // Infrared defect removal would need an infrared calibration the slide does not get here.
    m_bRestaureSpk = false;
    // The flag remembers that the option was switched off here, so ActionAfterPrescan turns it
    // back on only in that case and leaves a user's own "off" alone.
    if (m_pServices->Donne_UtiliseSpk() && m_pServices->Donne_ModeAcquisition() == 0)
    {
        m_pServices->Affecte_UtiliseSpk(false);
        m_bRestaureSpk = true;
    }
    return true;
}

bool CPasseVueDiapo::ActionAfterCalibration()
{
    if (!CPasseVue::ActionAfterCalibration() || !Commandes())
        return false;
    // Leaves the carriage where the autofocus will take place. With the default position that is
    // 8200, or 9700 when the infrared autofocus is selected.
    return PreciseMoveTo(m_PositionAutofocus + (m_bAutofocusIR == 1 ? DECALAGE_CHARIOT_IR : 0));
}

bool CPasseVueDiapo::ActionBeforePrescan()
{
    if (!CPasseVue::ActionBeforePrescan() || !Commandes())
        return false;
    const bool resultat = Autofocus();
    // Cleared whether or not the autofocus succeeded, so a requested position lasts for one
    // prescan at most.
    m_bPositionDemandee = false;
    return resultat;
}

bool CPasseVueDiapo::ActionAfterPrescan()
{
    if (!CPasseVue::ActionAfterPrescan())
        return false;
    // Second half of the exchange begun in ActionBeforeCalibration. The flag is dropped first, so
    // the option is restored once and later prescans leave it alone.
    if (m_bRestaureSpk)
    {
        m_bRestaureSpk = false;
        if (m_pServices)
            m_pServices->Affecte_UtiliseSpk(true);
    }
    return true;
}

bool CPasseVueDiapo::ActionAvantPrnuIR()
{
    if (!CPasseVue::ActionAvantPrnuIR() || !Commandes())
        return false;
    // The infrared acquisition is made 1000 motor positions beyond the calibration position, 6000
    // by default; ActionApresPrnuIR brings the carriage back.
    return PreciseMoveTo(m_PositionCalibration + 1000);
}

bool CPasseVueDiapo::ActionApresPrnuIR()
{
    if (!CPasseVue::ActionApresPrnuIR() || !Commandes())
        return false;
    return PreciseMoveTo(m_PositionCalibration);
}

// present becomes true even when a GS error is pending, so the result has to be looked at
// separately. Only null services leave it untouched.
int CPasseVueDiapo::Donne_PresenceFilm(bool& present)
{
    // A mount is always taken as present: the carrier has no film detection.
    IServicesPasseVue* commandes = Commandes();
    if (!commandes)
        return CScannerTq4400BasNiveau::GS_ERREUR_COMMUNICATION;
    present = true;
    return commandes->GetGS_Error();
}

// Only records the request and moves nothing. The position is not checked against the encoder
// range here.
bool CPasseVueDiapo::Affecte_PositionAutofocus(int position)
{
    m_PositionAutofocusUtilisee = position;
    m_bPositionDemandee = true;
    return true;
}

// The carriage coasts after the motor stops, so the command aims short of the target by the
// learned inertia. The move is then watched until it comes within tolerance, left to settle,
// measured and used to refine that inertia. The caller must have checked the services pointer.
bool CPasseVueDiapo::PreciseMoveTo(int cible)
{
    IServicesPasseVue* commandes = Commandes();
    CTracer* tracer = GetTracer();
    auto litPosition = [&](std::int32_t& position)
    {
        if (commandes->MT_Status_TopMoteurCourant(&position))
            return true;
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_Status_TopMoteurCourant() a échoué");
        return false;
    };
    auto echec = [&]
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Timeout dans le postionnement");
        ErreurTimeout(false);
        return false;
    };

    std::int32_t position = 0;
    if (!litPosition(position))
        return false;
    // Already there: a compensated command would send it back and coast it out of the tolerance.
    if (std::abs(position - cible) < TOLERANCE_POSITION)
    {
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "[PreciseMoveTo] Demande %d deja atteinte (%d)",
                   cible, position);
        return true;
    }
    const int inertie = static_cast<int>(m_InertieChariot);
    // With an inertia of 80, a target of 5000 is commanded as 4920 from below and as 5080 from
    // above. Near the origin the command is held at 0 so that it never goes negative.
    const int commande = position > cible ? cible + inertie : std::max(cible - inertie, 0);
    if (!commandes->MT_Control_Position(commande))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_Control_Position() a échoué");
        return false;
    }
    const std::uint64_t echeance = GetTickCount64() + DELAI_DEPLACEMENT_MS;
    for (;;)
    {
        if (Depasse(echeance))
            return echec();
        if (!litPosition(position))
            return false;
        if (std::abs(position - cible) < TOLERANCE_POSITION)
            break;
        AttenteMs(100);
    }
    // The loop ends at the first reading within tolerance, when the carriage may still be moving.
    // This pause lets it come to rest, so that the final reading includes the coasting.
    AttenteMs(200);
    std::int32_t final = 0;
    if (!litPosition(final))
        return false;
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "[PreciseMoveTo] Demande %d Final %d Cible %d Diff %d",
               cible, final, commande, final - cible);
    // Running mean of the distance coasted past the command, the initial 80 counting as one move.
    // A first coast of 100 gives (1 x 80 + 100) / 2 = 90, and a second of 120 gives (2 x 90 + 120)
    // / 3 = 100. The absolute value makes both directions count alike.
    m_InertieChariot = (static_cast<float>(m_NbDeplacements) * m_InertieChariot +
                        static_cast<float>(std::abs(final - commande))) /
                       static_cast<float>(m_NbDeplacements + 1);
    ++m_NbDeplacements;
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "[PreciseMoveTo] Inertie = %.2f count=%d",
               static_cast<double>(m_InertieChariot), m_NbDeplacements);
    // Judged after the inertia has been updated, so a move that coasted too far still corrects the
    // next one. It is reported as a time-out even if the deadline has not passed.
    if (std::abs(final - cible) < TOLERANCE_POSITION)
        return true;
    return echec();
}

bool CPasseVueDiapo::RechercheZeros(bool force)
{
    IServicesPasseVue* commandes = Commandes();
    CTracer* tracer = GetTracer();
    std::uint32_t etat = 0;
    if (!commandes->DIA_Status_ZeroChariotInstanne(&etat))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DIA_Status_ZeroChariotInstanne() a échoué");
        return false;
    }
    // This shortcut comes before any focus command, so an unforced search can return true without
    // the focus having been brought to zero.
    if (etat != 0 && !force)
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Zero chariot déja présent à T=%d",
                  static_cast<int>(GetTickCount()));
        return true;
    }
    if (!commandes->DIA_Control_ConsigneAutofocus(CONSIGNE_AUTOFOCUS))
    {
        TraceError(tracer, ORIGINE_SCANNER, __FILE__, __LINE__, "DIA_Control_ConsigneAutofocus() failed");
        return false;
    }
    AttenteMs(5);
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Zero autofocus demandé à T=%d",
               static_cast<int>(GetTickCount()));
    if (!commandes->DIA_Control_PositionAutofocus(0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DIA_Control_PositionAutofocus() a échoué");
        return false;
    }

    bool autofocusAtteint = false;
    bool chariotAtteint = false;
    bool chariotDemande = false;
    // One deadline covers both searches, so a slow focus leaves less time for the carriage.
    const std::uint64_t echeance = GetTickCount64() + DELAI_ZEROS_MS;
    for (;;)
    {
        if (autofocusAtteint && chariotAtteint)
        {
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                      "Zero chariot atteint / Zero autofocus atteint à T=%d",
                      static_cast<int>(GetTickCount()));
            return true;
        }
        // Tested before the focus on purpose of order: the carriage is requested further down, so
        // its state is first read on the following pass, at least 200 ms after the request.
        if (chariotDemande && !chariotAtteint)
        {
            if (!commandes->DIA_Status_ZeroChariot(&etat))
            {
                TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DIA_Status_ZeroChariot() a échoué");
                return false;
            }
            chariotAtteint = etat != 0;
            if (chariotAtteint)
                TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Zero chariot atteint");
        }
        if (!autofocusAtteint)
        {
            if (!commandes->DIA_Status_PositionAutofocus(&etat))
            {
                TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DIA_Status_PositionAutofocus() a échoué");
                return false;
            }
            autofocusAtteint = etat != 0;
            // The carriage is sent to zero only once the focus has arrived, and this block runs a
            // single time because autofocusAtteint then stays true.
            if (autofocusAtteint)
            {
                TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Position autofocus atteinte");
                if (!commandes->DIA_Control_ZeroChariot())
                {
                    TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DIA_Control_ZeroChariot() a échoué");
                    return false;
                }
                TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Zero chariot demandé à T=%d",
                           static_cast<int>(GetTickCount()));
                chariotDemande = true;
            }
        }
        // Checked before success is reported, so an error raised during the pass in which the
        // carriage arrives still fails the search.
        if (commandes->GetGS_Error() != 0)
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "Erreur pendant la recherche zero codeur/chariot");
            return false;
        }
        // Goes straight back to the success test at the top, so a search that has just finished
        // neither waits nor gets caught by the deadline.
        if (autofocusAtteint && chariotAtteint)
            continue;
        AttenteMs(200);
        if (Depasse(echeance))
            break;
    }
    TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Timeout dans la recherche du %s",
               autofocusAtteint ? "zero chariot" : "zero codeur");
    ErreurTimeout(true);
    return false;
}

// Leaves the focus alone, unlike RechercheZeros. A mode other than 0 or 2 starts the search even
// when the carriage is already at zero. Null services, a failed exchange, a GS error and a
// time-out all answer 1.
int CPasseVueDiapo::RechercheZeroChariot(int mode)
{
    IServicesPasseVue* commandes = Commandes();
    CTracer* tracer = GetTracer();
    if (!commandes)
        return 1;
    std::uint32_t etat = 0;
    if (!commandes->DIA_Status_ZeroChariotInstanne(&etat))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DIA_Status_ZeroChariotInstanne() a échoué");
        return 1;
    }
    if (etat != 0 && (mode == 0 || mode == 2))
    {
        TraceNiveau(mode == 0 ? TRACE_INFO : TRACE_ERROR, tracer, ORIGINE, __FILE__, __LINE__,
                    "Zero chariot déja présent à T=%d", static_cast<int>(GetTickCount()));
        return mode == 0 ? 1 : 2;
    }
    const std::uint64_t echeance = GetTickCount64() + DELAI_ZEROS_MS;
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Zero chariot demandé à T=%d",
               static_cast<int>(GetTickCount()));
    if (!commandes->DIA_Control_ZeroChariot())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DIA_Control_ZeroChariot() a échoué");
        return 1;
    }
    AttenteMs(100);
    while (!Depasse(echeance))
    {
        AttenteMs(50);
        if (!commandes->DIA_Status_ZeroChariot(&etat))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DIA_Status_ZeroChariot() a échoué");
            return 1;
        }
        if (etat != 0)
        {
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                      "Zero chariot atteint / Zero autofocus atteint à T=%d",
                      static_cast<int>(GetTickCount()));
            return 0;
        }
        if (commandes->GetGS_Error() != 0)
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "Erreur pendant la recherche zero codeur/chariot");
            return 1;
        }
    }
    TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Timeout dans la recherche du zero chariot");
    ErreurTimeout(false);
    return 1;
}

// The encoder is circular, so distances are taken forward modulo 250. A compensated move is
// commanded short by the learned inertia and then measured to refine it; an uncompensated one goes
// to the position as given and learns nothing.
bool CPasseVueDiapo::PositionneAutofocus(int cible, bool compense)
{
    IServicesPasseVue* commandes = Commandes();
    CTracer* tracer = GetTracer();
    auto litCodeur = [&](int& codeur)
    {
        codeur = LectureRegistreSPI(REGISTRE_CODEUR_AUTOFOCUS);
        // A position that cannot be read cannot place the focus.
        return codeur >= 0;
    };
    if (!commandes->DIA_Control_ConsigneAutofocus(CONSIGNE_AUTOFOCUS))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DIA_Control_ConsigneAutofocus() failed");
        return false;
    }
    AttenteMs(10);
    int codeur = 0;
    if (!litCodeur(codeur))
        return false;
    const int inertie = static_cast<int>(m_InertieAutofocus);
    // For a target of 220 read from 200, the forward distance is (220 + 250 - 200) % 250 = 20,
    // which is too short. With an inertia of 10 the focus first goes to 240, and from there the
    // way round to 220 is long enough. The inner call passes false, so it cannot recurse again.
    if (compense && (cible + NB_POSITIONS_CODEUR - codeur) % NB_POSITIONS_CODEUR < ECART_AVANCE_MIN)
    {
        // Too short a move forward to compensate: go past it first, then come back round.
        const int depassement = (cible + static_cast<int>(2 * m_InertieAutofocus)) % NB_POSITIONS_CODEUR;
        if (!PositionneAutofocus(depassement, false))
            return false;
        AttenteMs(50);
        if (!litCodeur(codeur))
            return false;
    }
    // A target of 5 with an inertia of 10 is commanded as (5 + 250 - 10) % 250 = 245. Target 0 is
    // sent unchanged.
    const int commande =
        compense && cible != 0 ? (cible + NB_POSITIONS_CODEUR - inertie) % NB_POSITIONS_CODEUR : cible;
    if (!commandes->DIA_Control_PositionAutofocus(static_cast<std::uint8_t>(commande)))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DIA_Control_PositionAutofocus() a échoué");
        return false;
    }
    const std::uint64_t echeance = GetTickCount64() + DELAI_ZEROS_MS;
    for (;;)
    {
        std::uint32_t etat = 0;
        if (!commandes->DIA_Status_PositionAutofocus(&etat))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DIA_Status_PositionAutofocus() a échoué");
            return false;
        }
        if (etat != 0)
            break;
        if (commandes->GetGS_Error() != 0)
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "Erreur pendant la recherche zero codeur/chariot");
            return false;
        }
        if (Depasse(echeance))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "Timeout dans la recherche du zero codeur/zero chariot");
            // Only the focus is moving here, so it is stopped directly instead of through
            // ErreurTimeout, which would also switch the carriage motor off.
            commandes->DIA_Control_StopAutofocus();
            commandes->SetGS_Error(GS_ERREUR_TIMEOUT_DIAPO, GS_ACTION_RETIRER_PASSE_VUE);
            return false;
        }
        AttenteMs(100);
    }
    if (!compense)
        return true;
    int atteint = 0;
    if (!litCodeur(atteint))
        return false;
    const float avant = m_InertieAutofocus;
    // Averages the old inertia with the overrun just measured, adding 250 so that a pass through
    // zero stays positive. Commanded 245 and stopped at 3, the overrun is 8, and an old inertia of
    // 10 becomes 9.
    m_InertieAutofocus =
        (static_cast<float>((atteint - commande + NB_POSITIONS_CODEUR) % NB_POSITIONS_CODEUR) + avant) * 0.5f;
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Inertie[%d] : avant = %.2f, après = %.2f", 0,
               static_cast<double>(avant), static_cast<double>(m_InertieAutofocus));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "Position autofocus demandée/cible/atteinte ---> [%d]/[%d]/[%d]", cible, commande, atteint);
    return true;
}

// A failed exchange gives up at once; only a register still being read is retried, first by
// fetching again and then by repeating the request. Register values are never negative, so -1
// cannot be mistaken for one.
int CPasseVueDiapo::LectureRegistreSPI(std::uint32_t registre)
{
    IServicesPasseVue* commandes = Commandes();
    CTracer* tracer = GetTracer();
    if (!commandes)
        return -1;
    for (int demande = 1; demande <= NB_DEMANDES_SPI; ++demande)
    {
        if (!commandes->SPI_Control_LectureReg(MODULE_PASSE_VUE, registre))
        {
            TraceError(tracer, ORIGINE_SCANNER, __FILE__, __LINE__, "SPI_Control_LectureReg() failed");
            return -1;
        }
        for (int lecture = 1; lecture <= NB_LECTURES_SPI; ++lecture)
        {
            AttenteMs(10);
            SRegistreSpi resultat;
            if (!commandes->SPI_Status_LectureReg(MODULE_PASSE_VUE, registre, &resultat))
            {
                TraceError(tracer, ORIGINE_SCANNER, __FILE__, __LINE__, "SPI_Status_LectureReg() failed");
                return -1;
            }
            // Until this flag is set the read is still in progress and the value must not be used.
            if (resultat.bValide != 0)
                return resultat.bValeur;
            TraceWarning(tracer, ORIGINE_SCANNER, __FILE__, __LINE__,
                         "Registre SPI %08X sur le module passe vue en cours de lecture (itération %d)",
                         registre, lecture);
        }
        TraceWarning(tracer, ORIGINE_SCANNER, __FILE__, __LINE__,
                     "Registre SPI %08X : on redemande la lecture (iteration %d)", registre, demande);
    }
    TraceError(tracer, ORIGINE_SCANNER, __FILE__, __LINE__, "Register SPI %08x : problème de lecture",
               registre);
    return -1;
}

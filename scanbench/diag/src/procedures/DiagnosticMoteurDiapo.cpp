/*
 * Tests the slide carrier: its autofocus encoder, the zero switch of its carriage, the autofocus
 * inertia and the carriage encoder. Kinds 61 to 64 are free functions entered in the manager's
 * procedure table, the first three of them run inside CadreDiapo, while TestCodeurDiapo is reached
 * through EncoderTest. The moves of CDiagnostic follow one pattern: give an order, poll the status
 * until a time limit, and return false on failure. The inertia measure chains them in a fixed
 * order, carriage to zero, carriage to its autofocus position, then autofocus moves, because each
 * step relies on the one before.
 */
#include "DiagnosticMoteur.h"

#include "ProceduresDiagnostic.h"

#include "diag/AnalyseMoteur.h"
#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "carriers/PasseVue.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"
#include "platform/message_box.h"
#include "toolbase/FonctionsChaines.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{

// Shares the int return with real inertias, so callers must compare with it before they use the
// value.
constexpr int INERTIE_ECHEC = 255;
constexpr int POSITION_AVANT = 12000;
constexpr int ECHANTILLONS_DIAPO = 700;
const std::string TIRETS(45, '-');

// Blocks on a message box and changes neither the log nor the verdict; the caller still has to
// return its failure.
void Erreur(const char* texte)
{
    platform::message_box(texte, "", MB_OK | MB_ICONERROR);
}

// Null when the current carrier is not a slide carrier or there is none, so the result has to be
// tested.
CPasseVueDiapo* Diapo(const CDiagnostic& test)
{
    return dynamic_cast<CPasseVueDiapo*>(test.Donne_Scanner()->Donne_PasseVueCourante());
}

using moteur::Conclut;

// Kinds 61 to 63: the slide-insertion flag is cleared for the test and set again on every ending.
void CadreDiapo(CDiagnostic& test, bool demandePosition, const std::function<void(CPasseVueDiapo&)>& verifie)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    scanner.Affecte_InitDiapoAutorisee(false);
    struct SRestaure
    {
        CScannerTq4400& scanner;
        ~SRestaure() { scanner.Affecte_InitDiapoAutorisee(true); }
    } restaure{scanner};
    if (demandePosition)
        platform::message_box("Please manually move the carrier in an intermediate position", "", MB_OK);
    CPasseVueDiapo* diapo = nullptr;
    // The carrier is looked up only after the check has returned 1. A refused check and a carrier
    // of another type end alike, with the cancelled text and without an eject.
    if (test.CheckFilmCarrierSlide() != 1 || !(diapo = Diapo(test)))
    {
        Conclut(test, false, resultats::diapo::ANNULE);
        return;
    }
    // The check must call Conclut itself: the next line logs the result text it leaves behind.
    verifie(*diapo);
    test.Log(test.Donne_Resultat(), __FILE__, __LINE__);
    scanner.AbortAndEject();
}

void EncoderAfZero(CDiagnostic& test)
{
    CadreDiapo(test, false,
               [&test](CPasseVueDiapo& diapo)
               {
                   test.Log(TIRETS, __FILE__, __LINE__);
                   test.Log("Looking for the zero autofocus encoder ...", __FILE__, __LINE__);
                   test.Log(TIRETS, __FILE__, __LINE__);
                   const bool trouve = diapo.PositionneAutofocus(0, true);
                   test.Log(trouve ? "The zero autofocus encoder has been found"
                                   : "The zero autofocus encoder has not been found in time",
                            __FILE__, __LINE__);
                   Conclut(test, trouve, trouve ? resultats::OK : resultats::Fail);
               });
}

void EncoderAf(CDiagnostic& test)
{
    CadreDiapo(test, false,
               [&test](CPasseVueDiapo& diapo)
               {
                   test.Log(TIRETS, __FILE__, __LINE__);
                   test.Log("Move to zero position       0 <====== ", __FILE__, __LINE__);
                   // The outcome of this move is not looked at; it sets the start of the long
                   // travel, and reaching 249 alone decides the verdict.
                   diapo.PositionneAutofocus(0, true);
                   test.Log("Move to the limit position  ====> 249", __FILE__, __LINE__);
                   test.Log(TIRETS, __FILE__, __LINE__);
                   const bool atteint = diapo.PositionneAutofocus(249, true);
                   if (atteint)
                       test.Log("Autofocus encoder is working fine", __FILE__, __LINE__);
                   Conclut(test, atteint, atteint ? resultats::OK : resultats::diapo::CODEUR_AF);
               });
}

void SwitchZeroChariot(CDiagnostic& test)
{
    CadreDiapo(test, true,
               [&test](CPasseVueDiapo& diapo)
               {
                   test.Log(TIRETS, __FILE__, __LINE__);
                   test.Log("Testing the switch in zero position", __FILE__, __LINE__);
                   test.Log(TIRETS, __FILE__, __LINE__);
                   // Code 0 is the one pass. Code 2 fails because the carriage stood at zero from
                   // the start, the case the request for an intermediate position is there to
                   // avoid; other codes mean the zero was not found.
                   switch (diapo.RechercheZeroChariot(2))
                   {
                   case 0:
                       test.Log("\"Zero chariot\" reached", __FILE__, __LINE__);
                       Conclut(test, true, resultats::OK);
                       break;
                   case 2:
                       Conclut(test, false, resultats::diapo::DEJA_AU_ZERO);
                       break;
                   default:
                       Conclut(test, false, resultats::diapo::ZERO_ABSENT);
                       break;
                   }
               });
}

// Works outside CadreDiapo, so it looks the carrier up itself and ends the test as a lost scanner
// when there is no slide carrier. A measured inertia is then stored or merely checked, depending
// on the test's category.
void MotorAfInertia(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    CPasseVueDiapo* diapo = Diapo(test);
    if (!diapo)
    {
        test.EndScannerLost();
        return;
    }
    diapo->ActionInsertion();
    test.Log(TIRETS, __FILE__, __LINE__);
    const double defaut = diapo->Donne_InertieAutofocus();
    test.Log(FormateTexte("default inertia: %f", defaut), __FILE__, __LINE__);
    // Five repetitions over five positions make 25 readings. Their mean comes back as an int, so
    // the double holds a whole number: the exact comparison with 255 is sound, and "unchanged"
    // needs a whole default.
    const double mesure = test.MesureInertieAutofocus(5, 5);
    test.Log(FormateTexte("measured inertia: %f", mesure), __FILE__, __LINE__);
    test.Log(TIRETS, __FILE__, __LINE__);
    if (mesure == INERTIE_ECHEC)
    {
        const char* texte = resultats::diapo::INERTIE;
        test.Log(texte, __FILE__, __LINE__);
        Conclut(test, false, texte);
        scanner.AbortAndEject();
        return;
    }
    if (mesure == defaut)
    {
        test.Log("Inertia unchanged", __FILE__, __LINE__);
        Conclut(test, true, resultats::OK);
    }
    else if (test.Donne_Categorie() == 1)
    {
        diapo->Affecte_InertieAutofocus(static_cast<float>(mesure));
        test.Log("New Inertia computed", __FILE__, __LINE__);
        Conclut(test, true, resultats::OK);
    }
    else
    {
        // The range is relative to the default. With a default of 20, a measure of 23 passes in
        // category 3, whose upper limit is 24, and fails in the others, whose limit is 22.
        const double tolerance = test.Donne_Categorie() == 3 ? 0.2 : 0.1;
        const bool dehors = mesure > defaut * (1.0 + tolerance) || mesure < defaut * (1.0 - tolerance);
        test.Log(dehors ? "Pb: Measured inertia not in the accepted range"
                        : "Measured inertia in the good range",
                 __FILE__, __LINE__);
        Conclut(test, !dehors, dehors ? resultats::Fail : resultats::OK);
    }
    test.Log(test.Donne_Resultat(), __FILE__, __LINE__);
    scanner.AbortAndEject();
}

} // namespace

// Orders the carriage to zero and polls the switch every 500 ms, 30 times at most, so about 15
// seconds. A failed command shows its own box; a timeout returns false without one and leaves the
// message to the caller.
bool CDiagnostic::ZeroChariot()
{
    CScannerTq4400& scanner = *m_pScanner;
    if (!scanner.DIA_Control_ZeroChariot())
    {
        Erreur("Erreur USB/SCSI : DIA_Control_ZeroChariot()");
        return false;
    }
    for (int attente = 0; attente < 15000; attente += 500)
    {
        Sleep(500);
        std::uint32_t zero = 0;
        if (!scanner.DIA_Status_ZeroChariot(&zero))
        {
            Erreur("Erreur USB/SCSI : DIA_Status_ZeroChariot()");
            return false;
        }
        if (zero != 0)
            return true;
    }
    // The order may still be running when the time is up, so the motor is switched off before
    // giving up.
    scanner.MT_Control_Eteint();
    return false;
}

// Works in two stages, at most ten times over: wait until the carriage is within 500 of the
// target, let it settle, then ask for less than 100. For a target of 12000, 11600 ends the wait;
// if it then rests at 11850 the move is ordered again, and at 11950 the function returns true.
bool CDiagnostic::PositionneChariot(int position)
{
    CScannerTq4400& scanner = *m_pScanner;
    for (int essai = 0; essai < 10; ++essai)
    {
        std::int32_t top = 0;
        if (!scanner.MT_Status_TopMoteurCourant(&top))
        {
            Erreur("Erreur USB/SCSI : MT_Status_TopMoteurCourant()");
            return false;
        }
        if (!scanner.MT_Control_Position(position))
        {
            Erreur("Erreur USB/SCSI : MT_Control_Position()");
            return false;
        }
        bool proche = false;
        for (int attente = 0; attente < 15000 && !proche; attente += 100)
        {
            Sleep(100);
            if (!scanner.MT_Status_TopMoteurCourant(&top))
            {
                Erreur("Erreur USB/SCSI : MT_Status_TopMoteurCourant()");
                return false;
            }
            proche = std::abs(top - position) < 500;
        }
        // A carriage that does not come near within 15 seconds is not ordered again; it shares the
        // timeout box with ten attempts that all settled too far off.
        if (!proche)
            break;
        Sleep(500);
        if (!scanner.MT_Status_TopMoteurCourant(&top))
        {
            Erreur("Erreur USB/SCSI : MT_Status_TopMoteurCourant()");
            return false;
        }
        if (std::abs(position - top) < 100)
            return true;
    }
    Erreur("Erreur Timeout : MT_Control_Position()");
    return false;
}

// Sends the set-point, then the target, and polls for up to 10 seconds. The target travels as one
// byte, so it must lie within 0 to 255; 256 would be sent as 0. Failures are traced without a box,
// and MesureInertieAutofocus shows its own.
bool CDiagnostic::PositionneAutofocus(int position)
{
    CScannerTq4400& scanner = *m_pScanner;
    if (!scanner.DIA_Control_ConsigneAutofocus(200))
    {
        TraceWarning(GetTracer(), "ScanTq4400", __FILE__, __LINE__, "DIA_Control_ConsigneAutofocus() failed");
        return false;
    }
    Sleep(5);
    if (!scanner.DIA_Control_PositionAutofocus(static_cast<std::uint8_t>(position)))
    {
        TraceWarning(GetTracer(), "ScanDiapo", __FILE__, __LINE__,
                     "DIA_Control_PositionAutofocus() a échoué");
        return false;
    }
    for (int attente = 0; attente < 10000; attente += 100)
    {
        Sleep(100);
        std::uint32_t atteinte = 0;
        if (!scanner.DIA_Status_PositionAutofocus(&atteinte))
        {
            TraceWarning(GetTracer(), "ScanDiapo", __FILE__, __LINE__,
                         "DIA_Status_PositionAutofocus() a échoué");
            return false;
        }
        if (atteinte != 0)
            return true;
    }
    TraceWarning(GetTracer(), "ScanDiapo", __FILE__, __LINE__, "Timeout Recherche Position Autofocus %d",
                 position);
    // Cancels the move that did not finish, so it does not go on after the failure is returned.
    scanner.DIA_Control_StopAutofocus();
    return false;
}

// A register read takes two commands: one asks for the value, and after 10 ms the other collects
// it with a flag telling whether it has arrived. Failures show a box and return 0, the same number
// as a register that holds 0.
int CDiagnostic::LitRegistreSpi(int registre)
{
    CScannerTq4400& scanner = *m_pScanner;
    const auto numero = static_cast<std::uint32_t>(registre);
    if (!scanner.SPI_Control_LectureReg(0, numero))
    {
        Erreur("Erreur lors de la Lecture (Controle) ");
        return 0;
    }
    Sleep(10);
    SRegistreSpi lu;
    if (!scanner.SPI_Status_LectureReg(0, numero, &lu))
    {
        Erreur("Erreur lors de la Lecture (Status) ");
        return 0;
    }
    if (lu.bValide == 0)
    {
        Erreur("Registre SPI en attente de lecture ");
        return 0;
    }
    return lu.bValeur;
}

// Drives the autofocus to a series of targets and averages the inertia derived from register 11 at
// each. Counts of zero or less are refused at once, which also keeps the final division from a
// zero divisor. Failed moves and readings that spread too far return INERTIE_ECHEC.
int CDiagnostic::MesureInertieAutofocus(int repetitions, int positions)
{
    if (repetitions <= 0 || positions <= 0)
        return INERTIE_ECHEC;
    if (!ZeroChariot())
    {
        Erreur("Erreur Zero Chariot");
        return INERTIE_ECHEC;
    }
    CPasseVueDiapo* diapo = Diapo(*this);
    m_pScanner->DIA_Control_ConsigneAutofocus(200);
    if (!diapo || !PositionneChariot(diapo->Donne_PositionChariotAutofocus()))
    {
        Erreur("Erreur Position Chariot");
        return INERTIE_ECHEC;
    }
    int somme = 0;
    int plusPetite = 0;
    int plusGrande = 0;
    for (int repetition = 0; repetition < repetitions; ++repetition)
        for (int j = 0; j < positions; ++j)
        {
            // Each target is reached by way of a separate approach position, so the last move
            // before a reading is the one that starts there.
            const int cible = analysemoteur::CibleAutofocus(j, positions);
            const int approche = analysemoteur::ApprocheAutofocus(cible);
            TraceDebug(GetTracer(), "ScanDiag", __FILE__, __LINE__,
                       "Recherche position autofocus %d en passant par %d", cible, approche);
            if (!PositionneAutofocus(approche))
            {
                Erreur("Erreur de positionnement autofocus [premiere pos]");
                return INERTIE_ECHEC;
            }
            TraceDebug(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Position %d atteinte", approche);
            Sleep(200);
            if (!PositionneAutofocus(cible))
            {
                Erreur("Erreur de positionnement autofocus [pos autofocus]");
                return INERTIE_ECHEC;
            }
            TraceDebug(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Position %d atteinte", cible);
            Sleep(200);
            const int inertie = analysemoteur::InertieAutofocus(LitRegistreSpi(11), cible);
            // Zero marks both extremes as not yet set, which lets the first reading become the
            // smallest and the largest at once.
            if (plusPetite == 0 || inertie < plusPetite)
                plusPetite = inertie;
            if (plusGrande == 0 || inertie > plusGrande)
                plusGrande = inertie;
            // Readings may differ by 2 at most: 7 and 9 are accepted, 7 and 10 end the measure.
            // The test runs after each reading, so a scattered series stops early.
            if (plusPetite + 2 < plusGrande)
                return INERTIE_ECHEC;
            somme += inertie;
            TraceDebug(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Inertie = %d", inertie);
        }
    // Integer division drops the fraction: a sum of 212 over 25 readings gives 8.
    return somme / (repetitions * positions);
}

// The carriage is driven by position orders between 0 and 12000 rather than by switching the motor
// on, and its encoder is judged in both directions. A failed command returns -1; a mechanical
// error or a finished judgement returns 0, with the verdict already given.
int CDiagnostic::TestCodeurDiapo()
{
    CScannerTq4400& scanner = *m_pScanner;
    SetGraphRange(0, ECHANTILLONS_DIAPO, 0, 3000);
    if (CPasseVueDiapo* diapo = Diapo(*this))
    {
        diapo->ActionInsertion();
        diapo->RechercheZeros(false);
    }
    Log(TIRETS, __FILE__, __LINE__);
    // The box names the command, while the log and the verdict carry the result text. Returning -1
    // lets the caller leave with the same statement.
    auto echecDeplacement = [this](const char* boite, const char* texte)
    {
        Erreur(boite);
        Log(texte, __FILE__, __LINE__);
        Conclut(*this, false, texte);
        return -1;
    };
    // The carriage goes to the forward end first, so that the backward pass, which comes first,
    // has the full travel ahead of it.
    if (!scanner.MT_Control_Position(POSITION_AVANT))
        return echecDeplacement("Erreur USB/SCSI : MT_Control_Position()",
                                resultats::moteur::CODEUR_DIAPO_AVANT);
    Sleep(3000);
    std::array<analysemoteur::SJugementCodeur, 2> jugements; // backward, forward
    bool ok = true;
    std::string derniere;
    for (int passe = 0; passe < 2; ++passe)
    {
        const bool avant = passe == 1;
        const char* mot = avant ? "Forward " : "Backward ";
        Log(FormateTexte("Slide Encoder - %s", mot), __FILE__, __LINE__);
        if (!scanner.MT_Control_Position(avant ? POSITION_AVANT : 0))
            return avant ? echecDeplacement("Erreur USB/SCSI : MT_Control_Position()",
                                            resultats::moteur::CODEUR_DIAPO_AVANT)
                         : echecDeplacement("Erreur USB/SCSI : DIA_Control_ZeroChariot()",
                                            resultats::moteur::CODEUR_DIAPO_ARRIERE);
        // 3 * 700 gives the move 2100 ms before the motor is switched off and the run is read.
        Sleep(3 * ECHANTILLONS_DIAPO);
        if (!scanner.MT_Control_Eteint())
            return -1;
        // A non-zero scanner state ends the test as a mechanical fault before the records are
        // read, since they would describe a disturbed run.
        if (scanner.GetGS_Error() != 0)
        {
            Conclut(*this, false, resultats::moteur::MECANIQUE);
            return 0;
        }
        Sleep(200);
        // The carriage's encoder counts up forward.
        if (!moteur::JugeRunCodeur(*this, mot, avant ? RGB(255, 127, 128) : RGB(128, 128, 255), avant,
                                   analysemoteur::LIMITES_DIAPO, jugements[static_cast<std::size_t>(passe)],
                                   derniere, ok))
            return -1;
    }
    SaveGraphPicture(nullptr, nullptr);
    // The slots follow the order of the passes, backward in 0 and forward in 1, whereas
    // MesuresCodeur takes forward first.
    moteur::MesuresCodeur(*this, jugements[1], jugements[0]);
    if (ok)
    {
        Conclut(*this, true, resultats::OK);
        scanner.AbortAndEject();
    }
    else
        Conclut(*this, false, derniere);
    return 0;
}

// The numbers are the kinds under which the manager's table finds these procedures, so they must
// stay in step with the kinds used elsewhere.
void EnregistreProceduresDiapo(CDiagnosticManager& manager)
{
    CTableProcedures& procedures = manager.Donne_Procedures();
    procedures.Enregistre(61, EncoderAfZero);
    procedures.Enregistre(62, EncoderAf);
    procedures.Enregistre(63, SwitchZeroChariot);
    procedures.Enregistre(64, MotorAfInertia);
}

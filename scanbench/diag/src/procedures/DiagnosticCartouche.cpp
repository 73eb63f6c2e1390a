/*
 * Runs the endurance test and the APS cartridge checks, and registers them with the manager by
 * diagnostic number. Gear motor and sensor tests reach their verdict here; endurance and the CHP
 * check only prepare the state held by the CDiagnostic, then hand over to its StartScanCycle or
 * ChpCartridgeStep. That state must therefore be complete before the last call. Tests that need a
 * scanner reading go through one helper, which ends the test itself when the status cannot be
 * read.
 */
#include "DiagnosticCartouche.h"

#include "ProceduresDiagnostic.h"

#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/IniLecture.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "toolbase/FonctionsChaines.h"

#include <array>
#include <chrono>
#include <ctime>

namespace cartouche
{

std::time_t Maintenant()
{
    return std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
}

// Splits by remainders: 93784 seconds gives 1 day(s) 02:03:04. It expects a duration that is not
// negative, which Endurance checks before calling.
std::string FormateDuree(std::time_t secondes)
{
    const long long jours = secondes / 86400;
    const int heures = static_cast<int>(secondes % 86400 / 3600);
    const int minutes = static_cast<int>(secondes % 3600 / 60);
    return FormateTexte("%lld day(s) %02d:%02d:%02d", jours, heures, minutes,
                        static_cast<int>(secondes % 60));
}

std::string FormateHeure(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    char texte[96];
    // A return of 0 means the text did not fit, and the buffer's content is then undefined, so an
    // empty text is returned instead.
    if (std::strftime(texte, sizeof texte, "%A, %B %d, %Y %H:%M:%S", &local) == 0)
        return {};
    return texte;
}

// Both limits are inclusive. The failure texts take the value and then the limit it crossed; the
// success text takes minimum, value, maximum.
SVerdictGearMotor JugeGearMotor(int valeur)
{
    if (valeur < GEAR_MOTOR_MIN)
        return {false, FormateTexte(resultats::cartouche::GEAR_MOTOR_BAS, valeur, GEAR_MOTOR_MIN)};
    if (valeur > GEAR_MOTOR_MAX)
        return {false, FormateTexte(resultats::cartouche::GEAR_MOTOR_HAUT, valeur, GEAR_MOTOR_MAX)};
    return {true, FormateTexte(resultats::cartouche::GEAR_MOTOR_BON, GEAR_MOTOR_MIN, valeur, GEAR_MOTOR_MAX)};
}

namespace
{

constexpr std::size_t OCTET_CARTOUCHE = 19;
constexpr std::size_t OCTET_PORTE = 20;

// Kind 53: the end time from the operator, then the endless prescan and scan cycles until then.
void Endurance(CDiagnostic& test)
{
    test.ProgressionAZero();
    test.Affecte_EtapeAcquisition(0);
    if (test.CheckMedia() == 0)
        return;
    // The operator may give no end time, hence the optional; an end time must exist before the
    // cycles start.
    const std::optional<std::time_t> fin =
        test.Donne_Manager()->Donne_Operateur().DemandeFinEndurance(test.Donne_Fenetre());
    if (!fin)
    {
        // A test left Running would hold its batch for ever.
        test.Affecte_FinEndurance(Maintenant());
        test.Affecte_Resultat(resultats::ABANDON);
        test.SetStateRejected(true);
        test.UpdateInterface(false);
        return;
    }
    test.Affecte_FinEndurance(*fin);
    // An end time already past gives no duration line, but the stop time is still logged and the
    // cycle started.
    const std::time_t duree = *fin - Maintenant();
    if (duree > 0)
        test.Log("Will last " + FormateDuree(duree), __FILE__, __LINE__);
    test.Log("Will stop " + FormateHeure(*fin), __FILE__, __LINE__);
    test.Log("", __FILE__, __LINE__);
    // The count goes back to zero before the first cycle, so that a repeated run does not add to
    // the previous one.
    test.Affecte_CyclesEndurance(0);
    test.StartScanCycle();
}

// Kind 54: the APS gear motor's current as the identity holds it.
void GearMotor(CDiagnostic& test)
{
    const int valeur = test.Donne_Manager()->m_CourantMoteurAps;
    test.Log(FormateTexte("Direct Current Value = %d", valeur), __FILE__, __LINE__);
    const SVerdictGearMotor verdict = JugeGearMotor(valeur);
    test.Affecte_Resultat(verdict.resultat);
    if (verdict.accepte)
        test.SetStateAccepted(true);
    else
        test.SetStateRejected(true);
    test.UpdateInterface(false);
}

// The cartridge and door flags of the status; false (the scanner lost) when it cannot be read.
bool LitCapteurs(CDiagnostic& test, bool& cartouche, bool& porte)
{
    std::array<std::uint8_t, CScannerTq4400BasNiveau::TAILLE_STATUS> status{};
    if (!test.Donne_Scanner() || !test.Donne_Scanner()->GEN_Status(status.data()))
    {
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "GEN_Status() failed !!!");
        test.EndScannerLost();
        return false;
    }
    cartouche = status[OCTET_CARTOUCHE] != 0;
    porte = status[OCTET_PORTE] != 0;
    return true;
}

// Kind 55: both sensors set with the cartridge in, both clear once it is out.
void CartoucheEtPorte(CDiagnostic& test)
{
    if (test.CheckMedia() == 0)
        return;
    // Taken before the message box, while the cartridge is still in; the second reading follows
    // once the operator has confirmed its removal.
    bool apsIn = false;
    bool doorOpen = false;
    if (!LitCapteurs(test, apsIn, doorOpen))
        return;
    platform::message_box("Please remove any cartridge", "", MB_OK);
    bool apsOut = false;
    bool doorClose = false;
    if (!LitCapteurs(test, apsOut, doorClose))
        return;
    // Passes only when both flags were set at first and both are clear afterwards. doorClose holds
    // the door flag of the second reading, so true there is a failure.
    if (apsOut || !apsIn || doorClose || !doorOpen)
    {
        test.Affecte_Resultat(
            FormateTexte(resultats::cartouche::CAPTEURS, apsOut, apsIn, doorClose, doorOpen));
        test.SetStateRejected(true);
    }
    else
    {
        test.Affecte_Resultat(resultats::OK);
        test.SetStateAccepted(true);
    }
    test.UpdateInterface(false);
}

// The default is given twice, so the value is defined even if the reader leaves it untouched.
int LitEntier(CIniLecture& ini, const char* cle, int defaut)
{
    int valeur = defaut;
    ini.Donne(&valeur, cle, defaut);
    return valeur;
}

std::string LitTexte(CIniLecture& ini, const std::string& cle)
{
    std::string valeur;
    ini.Donne(valeur, cle.c_str(), "?");
    return valeur;
}

// Kind 60: the check's limits and cartridges, then the first cartridge's step. The step's -1 is the
// operator giving up, and the step has already ended the test for it: taken as a lost scanner it
// would report a link failure that never happened.
void PrepareChp(CDiagnostic& test)
{
    // A reference into the test, not a copy: what is filled in here is what remains there for the
    // cartridge step.
    CDiagnostic::SVerificationChp& chp = test.Donne_VerificationChp();
    CIniLecture constantes(test.Donne_Manager()->Donne_FichierConstantes().c_str(),
                           test.Donne_NomSection().c_str());
    chp.nbCartouches = LitEntier(constantes, "NB_CARTRIDGES", 0);
    chp.maxFidFaux = LitEntier(constantes, "MAX_WRONG_FID", 0);
    chp.maxErreursPrescan = LitEntier(constantes, "MAX_ERR_PRESCAN", 0);
    chp.tauxChpFaux = LitEntier(constantes, "WRONG_CHP_RATE", 0);
    chp.maxCartouchesRejetees = LitEntier(constantes, "MAX_CARTRIDGE_REJECTED_WITH_BAD_VIEWS", 1);
    chp.pourcentVuesRejet = LitEntier(constantes, "POURCENT_BAD_VIEWS_TO_REJECT_CARTRIDGE", 50);
    // Counters and the cartridge list outlive a run, so they are cleared here; otherwise a second
    // run would append its cartridges to the old ones.
    chp.fidFaux = 0;
    chp.erreursPrescan = 0;
    chp.vuesComparees = 0;
    chp.vuesFausses = 0;
    chp.cartoucheCourante = 0;
    test.Affecte_EtapeAcquisition(0);

    chp.cartouches.clear();
    CIniLecture programme(FichierProgrammeChp().c_str(), SECTION_CHP);
    // Keys count from 1 and the vector from 0: CARTRIDGE_1 becomes cartouches[0]. The two FIDs
    // come from the CHP program file, the other fields from the constants. With NB_CARTRIDGES
    // missing, the count is 0 and the list stays empty.
    for (int n = 1; n <= chp.nbCartouches; ++n)
    {
        CDiagnostic::SCartoucheChp cartouche;
        cartouche.fid1 = LitEntier(programme, FormateTexte("CARTRIDGE_%d_FID1", n).c_str(), 0);
        cartouche.fid2 = LitEntier(programme, FormateTexte("CARTRIDGE_%d_FID2", n).c_str(), 0);
        cartouche.nbVues = LitEntier(constantes, FormateTexte("CARTRIDGE_%d_NB_VIEW", n).c_str(), 0);
        cartouche.codage = LitEntier(constantes, FormateTexte("CARTRIDGE_%d_CODING_TYPE", n).c_str(), 0);
        cartouche.fabricant = LitTexte(constantes, FormateTexte("CARTRIDGE_%d_MANUFACTURER", n));
        cartouche.chp = LitTexte(constantes, FormateTexte("CARTRIDGE_%d_CHP", n));
        chp.cartouches.push_back(std::move(cartouche));
    }
    test.ChpCartridgeStep(test.Donne_Fenetre());
}

} // namespace

} // namespace cartouche

// Endurance, the APS gear motor, the cartridge and door sensors and the APS CHP check.
void EnregistreProceduresCartouche(CDiagnosticManager& manager)
{
    CTableProcedures& procedures = manager.Donne_Procedures();
    procedures.Enregistre(53, cartouche::Endurance);
    procedures.Enregistre(54, cartouche::GearMotor);
    procedures.Enregistre(55, cartouche::CartoucheEtPorte);
    procedures.Enregistre(60, cartouche::PrepareChp);
    // Number 161 goes into the prescan evaluations, a separate table from the procedures above,
    // and its function also takes a window and returns a result.
    manager.Donne_EvaluationsPrescan().Enregistre(161, [](CDiagnostic& test, HWND fenetre)
                                                  { return test.VerifieCodeBarreAps(fenetre); });
}

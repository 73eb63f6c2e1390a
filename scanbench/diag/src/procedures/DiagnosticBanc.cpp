/*
 * Holds the steps that the bench procedures share, and ties their numbers to their functions. A
 * procedure calls EchecCommandeBanc when a scanner command fails and must then return, since the
 * test has already been given its lost-scanner ending. EnregistreProceduresBanc fills the
 * manager's table.
 */
#include "DiagnosticBanc.h"

#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <vector>

void PrepareDossierResultats(const CDiagnostic& test)
{
    std::error_code erreur;
    // With an error code given, a folder that cannot be made does not throw and the test goes on.
    std::filesystem::create_directories(test.GetResultFolder(), erreur);
}

void EchecCommandeBanc(CDiagnostic& test, const std::string& texte)
{
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", texte.c_str());
    test.EndScannerLost();
}

bool AttendLampeStable(CDiagnostic& test, bool allumee)
{
    test.Log("Waiting Lamp ...", __FILE__, __LINE__);
    if (allumee && !test.Donne_Scanner()->Lamp_WaitSteady())
    {
        EchecCommandeBanc(test, "Lamp_WaitSteady() timeout)");
        return false;
    }
    test.Log("Lamp Steady", __FILE__, __LINE__);
    return true;
}

// The bench tests without film: set-up, lamp and filter, fixed acquisitions, LEDs and dumps.
void EnregistreProceduresBanc(CDiagnosticManager& manager)
{
    CTableProcedures& procedures = manager.Donne_Procedures();
    // The number is the kind of test the function answers to; kinds 76 and 78 end in the same Dump
    // function.
    procedures.Enregistre(3, SetModel);
    procedures.Enregistre(4, UpdateFirmware);
    procedures.Enregistre(5, CheckFirmware);
    procedures.Enregistre(6, PowerSupply);
    procedures.Enregistre(7, ElectricSafety);
    procedures.Enregistre(8, ScsiSwitch);
    procedures.Enregistre(9, FrontLeds);
    procedures.Enregistre(10, Lamp);
    procedures.Enregistre(11, FilterDetect);
    procedures.Enregistre(74, LedPolling);
    procedures.Enregistre(76, DumpFilmLevel);
    procedures.Enregistre(77, DumpIntensity);
    procedures.Enregistre(78, DumpDatagramme);
}

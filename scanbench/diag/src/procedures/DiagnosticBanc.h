#pragma once

#include <string>

class CDiagnostic;

// What the bench procedures share: printf-style texts, the failed-command ending and the kinds'
// procedures, registered by EnregistreProceduresBanc.
// The scanner's result folder, made when missing: pictures and text files go there.
void PrepareDossierResultats(const CDiagnostic& test);
// The command's text at Error level, then the lost-scanner ending.
void EchecCommandeBanc(CDiagnostic& test, const std::string& texte);
// "Waiting Lamp ...", the wait for the lamp to be steady, then "Lamp Steady"; a lamp switched off never
// reports steady, so there is nothing to wait for. False after the lost-scanner ending of a timeout.
bool AttendLampeStable(CDiagnostic& test, bool allumee = true);

void SetModel(CDiagnostic& test);
void UpdateFirmware(CDiagnostic& test);
void CheckFirmware(CDiagnostic& test);
void PowerSupply(CDiagnostic& test);
void ElectricSafety(CDiagnostic& test);
void ScsiSwitch(CDiagnostic& test);
void FrontLeds(CDiagnostic& test);
void Lamp(CDiagnostic& test);
void FilterDetect(CDiagnostic& test);
void LedPolling(CDiagnostic& test);
void DumpFilmLevel(CDiagnostic& test);
void DumpIntensity(CDiagnostic& test);
void DumpDatagramme(CDiagnostic& test);

#pragma once

class CDiagnostic;

// The CCD line's procedures, registered by EnregistreProceduresCcd.
void CcdChannel(CDiagnostic& test);
void CcdRedLog(CDiagnostic& test);
void CcdOffsets(CDiagnostic& test);
void FilterTune(CDiagnostic& test);
void FilterDiskCycling(CDiagnostic& test);
void Flares(CDiagnostic& test);
void MeasureCcdNoise(CDiagnostic& test);

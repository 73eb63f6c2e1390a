#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

// The CCD line's tests: channel profiles, POC, red log, offset sweep, anti-flare gate and noise.
void EnregistreProceduresCcd(CDiagnosticManager& /*manager*/) {}

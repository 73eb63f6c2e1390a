#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

// The line averages, linearity and saturation, and the film zone densities.
void EnregistreProceduresDensites(CDiagnosticManager&) {}

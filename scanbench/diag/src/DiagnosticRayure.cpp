#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

// The infrared scratch check and the ASPK efficacy views.
void EnregistreProceduresRayure(CDiagnosticManager& /*manager*/) {}

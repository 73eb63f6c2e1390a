#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

// The evaluations that measure positions on the scans: crosses, offsets, edges and marks.
void EnregistreProceduresPositions(CDiagnosticManager&) {}

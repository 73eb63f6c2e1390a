#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

// The film motor, encoder and slide carrier tests.
void EnregistreProceduresMoteur(CDiagnosticManager&) {}

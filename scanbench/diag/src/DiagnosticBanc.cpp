#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

// The bench tests without film: set-up, lamp and filter, fixed acquisitions, LEDs and dumps.
void EnregistreProceduresBanc(CDiagnosticManager&) {}

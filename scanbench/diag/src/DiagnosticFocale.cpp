#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

// The lens and the filter disk: focus, camera spacer, RGB/IR ratio, filter tune and cycling.
void EnregistreProceduresFocale(CDiagnosticManager& /*manager*/) {}

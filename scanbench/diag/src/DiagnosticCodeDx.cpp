#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

// The edge barcode reader: DX codes of the test targets and the barcode lens position.
void EnregistreProceduresCodeDx(CDiagnosticManager& /*manager*/) {}

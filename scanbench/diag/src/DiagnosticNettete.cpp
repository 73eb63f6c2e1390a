#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

// The optics judged on a scanned sharpness target: sharpness zones, CoeffG, lens and wedge, white edge.
void EnregistreProceduresNettete(CDiagnosticManager& /*manager*/) {}

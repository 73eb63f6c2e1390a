#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

// Endurance, the APS gear motor, the cartridge and door sensors and the APS CHP check.
void EnregistreProceduresCartouche(CDiagnosticManager& /*manager*/) {}

/*
 * Fills the given manager by calling four registration functions in a fixed order.
 */
#include "ProceduresDiagnostic.h"

void EnregistreProcedures(CDiagnosticManager& manager)
{
    EnregistreProceduresBanc(manager);
    EnregistreProceduresMoteur(manager);
    EnregistreProceduresPositions(manager);
    EnregistreProceduresDensites(manager);
}

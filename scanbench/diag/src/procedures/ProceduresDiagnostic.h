#pragma once

class CDiagnosticManager;

// Every kind's procedure and every test's evaluation, registered once by the
// manager that owns the tests. Each group of procedures registers its own.
void EnregistreProcedures(CDiagnosticManager& manager);

void EnregistreProceduresBanc(CDiagnosticManager& manager);
void EnregistreProceduresMoteur(CDiagnosticManager& manager);
void EnregistreProceduresPositions(CDiagnosticManager& manager);
void EnregistreProceduresDensites(CDiagnosticManager& manager);
void EnregistreProceduresCcd(CDiagnosticManager& manager);
void EnregistreProceduresFocale(CDiagnosticManager& manager);
void EnregistreProceduresNettete(CDiagnosticManager& manager);
void EnregistreProceduresRayure(CDiagnosticManager& manager);
void EnregistreProceduresCodeDx(CDiagnosticManager& manager);
void EnregistreProceduresCartouche(CDiagnosticManager& manager);

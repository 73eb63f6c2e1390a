/*
 * Fills the manager's procedure registry. The ten group functions add their own entries first,
 * then three kinds whose procedure takes a line or two are registered here as lambdas, keyed by
 * kind number and given the running test as argument.
 */
#include "ProceduresDiagnostic.h"

#include "diag/Diagnostic.h"
#include "diag/DiagnosticManager.h"

namespace
{
constexpr int GENRE_SAUVEGARDE = 66;
constexpr int GENRE_VISIONNEUSE = 71;
constexpr int GENRE_DEV = 103;
} // namespace

void EnregistreProcedures(CDiagnosticManager& manager)
{
    EnregistreProceduresBanc(manager);
    EnregistreProceduresMoteur(manager);
    EnregistreProceduresPositions(manager);
    EnregistreProceduresDensites(manager);
    EnregistreProceduresCcd(manager);
    EnregistreProceduresFocale(manager);
    EnregistreProceduresNettete(manager);
    EnregistreProceduresRayure(manager);
    EnregistreProceduresCodeDx(manager);
    EnregistreProceduresCartouche(manager);
    manager.Donne_Procedures().Enregistre(GENRE_SAUVEGARDE,
                                          [](CDiagnostic& test)
                                          {
                                              // A return of -1 ends the test as a lost scanner. On
                                              // another return the lambda adds nothing to the
                                              // state the test already has.
                                              if (test.Sauvegarde(test.Donne_Fenetre()) == -1)
                                                  test.EndScannerLost();
                                          });
    manager.Donne_Procedures().Enregistre(GENRE_VISIONNEUSE, [](CDiagnostic& test)
                                          { test.VisualiseImages(test.Donne_Fenetre()); });
    // The developers' test: nothing to measure.
    manager.Donne_Procedures().Enregistre(GENRE_DEV, [](CDiagnostic& test) { test.SetStateAccepted(true); });
}

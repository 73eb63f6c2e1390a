// The printed report of the scanner: the identity, then each test's two lines.
#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"

// Layout and printing are left to the operator object, which gets the whole manager to read from.
void CDiagnosticManager::PrintDiagnosticFile()
{
    m_Operateur.ImprimeRapport(*this);
}

std::string CDiagnosticManager::Donne_LigneEntete(int test)
{
    std::string entete;
    std::string valeurs;
    // FormatReport fills both lines together; the values are dropped here. An unknown id gives an
    // empty line.
    if (CDiagnostic* diagnostic = Donne_Diagnostic(test))
        diagnostic->FormatReport(entete, valeurs);
    return entete;
}

std::string CDiagnosticManager::Donne_LigneResultat(int test)
{
    std::string entete;
    std::string valeurs;
    if (CDiagnostic* diagnostic = Donne_Diagnostic(test))
        diagnostic->FormatReport(entete, valeurs);
    return valeurs;
}

void CDiagnosticManager::MesureColonnes(int, const std::string& ligne, int* largeurs, int nombre)
{
    // The unnamed number plays no part: widths come from the line alone.
    CScannerIdentity::MesureColonnes(ligne, largeurs, nombre);
}

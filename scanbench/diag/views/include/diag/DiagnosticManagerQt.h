#pragma once

#include "diag/DiagOperatorQt.h"
#include "diag/DiagnosticManager.h"

// The program's diagnostic manager: the engine with its dialogs on screen. The operator is
// built before the manager that keeps a reference to it.
class CDiagnosticManagerQt : private DiagOperatorQt, public CDiagnosticManager
{
  public:
    explicit CDiagnosticManagerQt(CScannerTq4400* scanner)
        : DiagOperatorQt(nullptr), CDiagnosticManager(scanner, static_cast<DiagOperatorQt&>(*this))
    {
    }
};

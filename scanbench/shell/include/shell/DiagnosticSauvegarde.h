#pragma once

class CDiagnosticInterface;

// What the program's exit asks of the diagnostic manager of its diagnostic
// page: whether this run saved a diagnostic file, and the copy of the data
// files and of that file into the scanner's flash.
class CDiagnosticSauvegarde
{
  public:
    virtual bool EstFichierDiagnosticSauve() const = 0;
    // Serial numbers and lamp timings into the driver's data files.
    virtual void UpdateIniFiles() = 0;
    // False on failure; progress goes to the display.
    virtual bool SaveFilesToFlash(CDiagnosticInterface* affichage) = 0;

  protected:
    ~CDiagnosticSauvegarde() = default;
};

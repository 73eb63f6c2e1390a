#pragma once

#include <string>

class CScannerIdentity;

// What the printed diagnostic report reads of the diagnostic engine: the
// scanner's identity and, for each test in order, its two print lines (a
// header line and a result line, fields separated by ';') and its widening
// of the column widths from one of those lines.
class CDiagnosticReportSource
{
  public:
    static constexpr int NB_DIAGNOSTICS = 310;

    virtual CScannerIdentity& Donne_Identite() = 0;
    virtual int Donne_NbDiagnostics() const { return NB_DIAGNOSTICS; }
    virtual std::string Donne_LigneEntete(int test) = 0;
    virtual std::string Donne_LigneResultat(int test) = 0;
    // Widens widths[0 .. count - 1] from the line as the identity's
    // MesureColonnes does.
    virtual void MesureColonnes(int test, const std::string& line, int* widths, int count) = 0;

  protected:
    ~CDiagnosticReportSource() = default;
};

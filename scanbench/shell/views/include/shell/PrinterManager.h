#pragma once

#include "shell/PageRapport.h"

#include <QFont>

#include <memory>
#include <string>
#include <vector>

class CDiagnosticReportSource;
class CScannerIdentity;
class QPainter;
class QPrinter;

// Prints the scanner's diagnostic report: the identity, then the two lines of
// every diagnostic test, each a job of tab-aligned text in landscape.
class CPrinterManager
{
  public:
    CPrinterManager();
    virtual ~CPrinterManager();
    CPrinterManager(const CPrinterManager&) = delete;
    CPrinterManager& operator=(const CPrinterManager&) = delete;

    // 0 when both jobs were sent; -1 when no printer was chosen or a job could not start.
    int PrintScannerReport(CDiagnosticReportSource& manager);

    // The print dialog (it must end with OK), or the default printer; -1 without one.
    int ChoisitImprimante(bool showDialog);
    int DebutJob(const char* documentName, const char* fontFace, int fontSize);
    void ImprimeLigne(const std::string& tabbedLine);
    void FinJob();

    // The pages of each job started so far.
    const std::vector<int>& Donne_PagesParJob() const { return m_PagesParJob; }
    const CPageRapport& Donne_Page() const { return m_Page; }

  protected:
    // Asks the user; true when the dialog ended with OK.
    virtual bool DialogueImpression(QPrinter& printer);
    // Selects the system's default printer; false when there is none.
    virtual bool ImprimanteParDefaut(QPrinter& printer);
    // Just before a job starts on the printer.
    virtual void AvantJob(QPrinter& printer, const std::string& documentName);

  private:
    int ImprimeIdentite(CScannerIdentity& identity);
    int ImprimeDiagnostics(CDiagnosticReportSource& manager);

    std::unique_ptr<QPrinter> m_Imprimante;
    std::unique_ptr<QPainter> m_Peintre;
    QFont m_Police;
    CPageRapport m_Page;
    std::vector<int> m_PagesParJob;
};

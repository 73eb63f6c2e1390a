/*
 * Diverts print jobs into PDF files: the overridden hooks set format, orientation and file name on
 * the QPrinter, and file() gives a test the same path that AvantJob used.
 */
#pragma once

#include "shell/PrinterManager.h"

#include <QPrinter>

#include <filesystem>
#include <string>
#include <utility>

// A printer the test chooses: PDF files in a folder, one per job, named after the job.
class PdfPrinterManager : public CPrinterManager
{
  public:
    explicit PdfPrinterManager(std::filesystem::path folder, bool chosen = true)
        : m_Folder(std::move(folder)), m_Chosen(chosen)
    {
    }

    std::filesystem::path file(const std::string& job) const { return m_Folder / (job + ".pdf"); }

  protected:
    bool DialogueImpression(QPrinter& printer) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The landscape pages a test sees must come from the print job, since the choice itself
        // leaves portrait.
        printer.setPageOrientation(QPageLayout::Portrait);
        return m_Chosen;
    }
    // Reports no default printer, whatever m_Chosen says.
    bool ImprimanteParDefaut(QPrinter&) override { return false; }
    void AvantJob(QPrinter& printer, const std::string& documentName) override
    {
        printer.setOutputFileName(QString::fromStdString(file(documentName).string()));
    }

  private:
    std::filesystem::path m_Folder;
    bool m_Chosen;
};

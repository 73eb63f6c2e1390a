/*
 * Prints the scanner report through a PdfPrinterManager and checks the PDF files left in a
 * temporary folder. TableSource feeds the report with computed lines, so no scanner data is
 * needed. The return value, the page counts per job and the files on disk are compared with one
 * another. The other tests cover the ways a report ends early: no printer chosen, no default
 * printer and an output file that cannot be opened.
 */
#include "PdfPrinterManager.h"

#include "shell/PrinterManager.h"
#include "shell/ScannerIdentity.h"

#include "shell/DiagnosticReportSource.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include "viewtest/GrabToPng.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// A table of test lines in place of the diagnostic engine.
class TableSource : public CDiagnosticReportSource
{
  public:
    CScannerIdentity& Donne_Identite() override { return identity; }
    std::string Donne_LigneEntete(int test) override
    {
        return "Test " + std::to_string(test) + ";Header;v1.0";
    }
    std::string Donne_LigneResultat(int test) override
    {
        // Multiples of 7 fail: test 14 gives "Result;FAILED;42", test 15 gives "Result;OK;45".
        return "Result;" + std::string(test % 7 == 0 ? "FAILED" : "OK") + ";" + std::to_string(test * 3);
    }
    void MesureColonnes(int, const std::string& line, int* widths, int count) override
    {
        CScannerIdentity::MesureColonnes(line, widths, count);
    }

    CScannerIdentity identity;
};

// Counts page objects by searching the raw bytes of the PDF, so it relies on the page dictionaries
// being stored uncompressed and written with this exact spacing.
int PdfPages(const std::filesystem::path& file)
{
    const std::string pdf = testsupport::read_file(file);
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    return pages;
}

TEST(PrinterManagerTest, BothJobsPrintInLandscape)
{
    testsupport::TempFolder folder;
    PdfPrinterManager printer(folder.path());
    TableSource source;
    ASSERT_EQ(printer.PrintScannerReport(source), 0);
    const auto identity = printer.file("Scanner Identity printing job");
    const auto diagnostics = printer.file("Diagnostic file printing job");
    ASSERT_TRUE(std::filesystem::exists(identity));
    ASSERT_TRUE(std::filesystem::exists(diagnostics));
    // Both jobs must have recorded their pages before the entries 0 and 1 are read below.
    ASSERT_EQ(printer.Donne_PagesParJob().size(), 2u);
    EXPECT_EQ(PdfPages(identity), printer.Donne_PagesParJob()[0]);
    EXPECT_EQ(PdfPages(diagnostics), printer.Donne_PagesParJob()[1]);
    EXPECT_GT(printer.Donne_PagesParJob()[1], 1) << "310 line pairs fill more than a page";
    const std::string pdf = testsupport::read_file(identity);
    const auto box = pdf.find("/MediaBox [0 0 ");
    ASSERT_NE(box, std::string::npos);
    double width = 0;
    double height = 0;
    // The marker is 15 characters long, so the scan starts at the width, with the height after it.
    std::sscanf(pdf.c_str() + box + 15, "%lf %lf", &width, &height);
    EXPECT_GT(width, height) << "landscape";

    // For a look: the identity's page as a PNG beside the view grabs.
    std::filesystem::create_directories(viewtest::grab_folder());
    const std::string png = (viewtest::grab_folder() / "PrinterManagerTest_identity").string();
    // The single quotes keep a path with spaces as one argument of the shell command.
    const std::string command =
        "pdftoppm -png -r 40 -f 1 -l 1 -singlefile '" + identity.string() + "' '" + png + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(std::filesystem::exists(png + ".png"));
}

TEST(PrinterManagerTest, NoPrinterChosenPrintsNothing)
{
    testsupport::TempFolder folder;
    PdfPrinterManager printer(folder.path(), false);
    TableSource source;
    EXPECT_EQ(printer.PrintScannerReport(source), -1);
    // The files would be created directly in this folder, so an empty folder shows that neither
    // job started.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(PrinterManagerTest, NoDefaultPrinterSaysSo)
{
    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installed(&box);
    testsupport::TempFolder folder;
    // A printer is chosen by default here, so the refusal comes from ImprimanteParDefaut and not
    // from the dialogue hook.
    PdfPrinterManager printer(folder.path());
    EXPECT_EQ(printer.ChoisitImprimante(false), -1);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "You have no default printer !");
}

TEST(PrinterManagerTest, JobThatCannotStartAbortsTheReport)
{
    testsupport::TempFolder folder;
    // The parent folders do not exist, so the PDF file cannot be created and the first job fails
    // at its start.
    PdfPrinterManager printer(folder.path() / "missing" / "folder");
    TableSource source;
    EXPECT_EQ(printer.PrintScannerReport(source), -1);
    EXPECT_TRUE(printer.Donne_PagesParJob().empty());
}

} // namespace

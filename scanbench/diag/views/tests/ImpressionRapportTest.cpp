/*
 * Prints a diagnosis into PDF files and reads their text back. The manager asks its operator for a
 * printer; the operator here supplies one that writes to a temporary folder, where Fichier finds
 * the output by job name. The test fills in one diagnostic by hand, prints, and looks for its
 * values in the extracted text. The pdftotext and pdftoppm commands must be installed.
 */
#include "../../../shell/views/tests/PdfPrinterManager.h"
#include "../../tests/DiagBench.h"

#include "diag/DiagOperatorQt.h"

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "viewtest/GrabToPng.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace impression_rapport
{

// The operator's printer is a PDF printer into a folder.
class OperateurPdf : public DiagOperatorQt
{
  public:
    explicit OperateurPdf(std::filesystem::path dossier)
        : DiagOperatorQt(nullptr), m_Dossier(std::move(dossier))
    {
    }
    // Relies on the printer naming its file after the job, spaces included.
    std::filesystem::path Fichier(const std::string& job) const { return m_Dossier / (job + ".pdf"); }

  protected:
    // Replaces the operator's choice of printer, so the printing code runs unchanged and no dialog
    // or device is needed.
    std::unique_ptr<CPrinterManager> NouvelleImprimante() override
    {
        return std::make_unique<PdfPrinterManager>(m_Dossier);
    }

  private:
    std::filesystem::path m_Dossier;
};

// The text of a PDF file, its layout kept.
std::string Texte(const std::filesystem::path& pdf)
{
    testsupport::TempFolder dossier;
    const std::string texte = dossier.file("texte.txt");
    // The single quotes keep paths with spaces, such as those made from the job names, as one
    // argument.
    const std::string commande = "pdftotext -layout '" + pdf.string() + "' '" + texte + "'";
    // A failed conversion gives an empty text, in which the searches find nothing, so the test
    // fails instead of passing by accident.
    if (std::system(commande.c_str()) != 0)
        return {};
    return testsupport::read_file(texte);
}

TEST(ImpressionRapportTest, TheManagerPrintsTheIdentityAndTheTwoLinesOfEveryTest)
{
    // The printed start time is expected in UTC: 1797120000 is exactly 20800 days after the epoch,
    // which is 2026-12-13 00:00:00. In another zone the text would differ.
    testsupport::ScopedEnv utc{"TZ", "UTC"};
    tzset();
    DiagBench bench{"tec", false};
    testsupport::TempFolder dossier;
    OperateurPdf operateur(dossier.path());
    CDiagnosticManager manager(nullptr, operateur);
    manager.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte("07-12-0042");

    CDiagnostic& moteur = *manager.Donne_Diagnostic(5);
    // The header names the measure columns; the values are then set through the same names, "2.5"
    // and "3".
    moteur.SetMeasureHeader("M;2.5;3");
    moteur.GetMeasure("2.5") = 2.5;
    moteur.GetMeasure("3") = 3.0;
    moteur.Affecte_Resultat("FAIL : 5v too low");
    moteur.SetState(CDiagnostic::ETAT_REJETE, false);
    moteur.Affecte_HeureDebut(1797120000);
    moteur.Affecte_HeureFin(1797120060);

    manager.PrintDiagnosticFile();
    tzset();

    const std::filesystem::path identite = operateur.Fichier("Scanner Identity printing job");
    const std::filesystem::path diagnostics = operateur.Fichier("Diagnostic file printing job");
    ASSERT_TRUE(std::filesystem::exists(identite));
    ASSERT_TRUE(std::filesystem::exists(diagnostics));
    EXPECT_NE(Texte(identite).find("07-12-0042"), std::string::npos);
    const std::string texte = Texte(diagnostics);
    // The header and the values of the test, in columns; the last test's header too.
    for (const char* mot : {"Update Motor Firmware", "2.5", "FAIL : 5v too low", "Rejected",
                            "2026-12-13_00:00:00", manager.Donne_Diagnostic(309)->Donne_Nom().c_str()})
        EXPECT_NE(texte.find(mot), std::string::npos) << mot;

    // For a look: the first page of the tests as a PNG beside the view grabs.
    std::filesystem::create_directories(viewtest::grab_folder());
    // No extension here: with -singlefile, pdftoppm appends ".png" to the name itself.
    const std::string png = (viewtest::grab_folder() / "ImpressionRapportTest_diagnostics").string();
    const std::string commande =
        "pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + diagnostics.string() + "' '" + png + "'";
    EXPECT_EQ(std::system(commande.c_str()), 0) << commande;
    EXPECT_TRUE(std::filesystem::exists(png + ".png"));
}

} // namespace impression_rapport

#include "diag/PagesAide.h"

#include "diag/Diagnostic.h"
#include "diag/TablesDiagnostic.h"

#include "toolbase/NomFichierPortable.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace
{

std::map<std::string, std::string> ParFichier(const std::vector<SPageAide>& pages)
{
    std::map<std::string, std::string> parFichier;
    for (const SPageAide& page : pages)
        parFichier[page.fichier] = page.html;
    return parFichier;
}

// The diagnostic page asks for "<test name>.htm": every test of the catalogue has its page, with its own
// name as title, and no two tests share one.
TEST(PagesAideTest, EveryCatalogueTestHasThePageThePageAsksFor)
{
    testsupport::TempFolder dossier;
    const auto pages = ParFichier(PagesAideDiagnostic(dossier.file("absent.cst")));
    std::set<std::string> vus;
    for (const SLigneCatalogue& ligne : Catalogue())
    {
        const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
        const std::string fichier = NomFichierPortable(test.Donne_Nom()) + ".htm";
        SCOPED_TRACE(fichier);
        const auto page = pages.find(fichier);
        ASSERT_NE(page, pages.end());
        EXPECT_NE(page->second.find("Test " + std::to_string(ligne.nId) + " ("), std::string::npos);
        EXPECT_NE(page->second.find("<h2>Purpose</h2>"), std::string::npos);
        EXPECT_NE(page->second.find("<h2>Verdict</h2>"), std::string::npos);
        EXPECT_TRUE(vus.insert(fichier).second) << "two tests share the page";
    }
    for (const char* theme : {"Scanner", "135", "APS", "120", "Slide"})
        EXPECT_TRUE(pages.count(std::string(theme) + ".htm")) << theme;
}

TEST(PagesAideTest, APageListsItsTestsLimitsFromTheConstantsAndABatchItsSubTests)
{
    testsupport::TempFolder dossier;
    const CDiagnostic lampe(11, nullptr, nullptr, nullptr);
    const std::string constantes = dossier.write(
        "scanbench_diag.cst", "[" + lampe.Donne_NomSection() + "]\nMIN_14V=1200\nMAX_14V=<2400>\n");
    const auto pages = ParFichier(PagesAideDiagnostic(constantes));
    const std::string& page = pages.at(NomFichierPortable(lampe.Donne_Nom()) + ".htm");
    EXPECT_NE(page.find("<td>MIN_14V</td><td>1200</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>MAX_14V</td><td>&lt;2400&gt;</td>"), std::string::npos) << "texts are escaped";

    const CDiagnostic batch(0, nullptr, nullptr, nullptr);
    const std::string& pageBatch = pages.at(NomFichierPortable(batch.Donne_Nom()) + ".htm");
    for (const int sousTest : BatchDuTest(0)->vSousTests)
    {
        const CDiagnostic sous(sousTest, nullptr, nullptr, nullptr);
        EXPECT_NE(pageBatch.find(NomFichierPortable(sous.Donne_Nom()) + ".htm"), std::string::npos)
            << sousTest;
    }
}

TEST(PagesAideTest, PagesAreWrittenIntoTheFolderOrTheCauseIsGiven)
{
    testsupport::TempFolder dossier;
    std::string erreur;
    ASSERT_TRUE(EcritPagesAide(dossier.file("Help/Diagnostics/En"), dossier.file("absent.cst"), erreur))
        << erreur;
    const CDiagnostic test(14, nullptr, nullptr, nullptr);
    EXPECT_TRUE(std::filesystem::exists(
        dossier.file("Help/Diagnostics/En/" + NomFichierPortable(test.Donne_Nom()) + ".htm")));

    const std::string fichier = dossier.write("file", "x");
    EXPECT_FALSE(EcritPagesAide(fichier + "/Help", dossier.file("absent.cst"), erreur));
    EXPECT_NE(erreur.find(fichier), std::string::npos) << erreur;
}

} // namespace

/*
 * Generates the diagnostic help pages in memory or on disk and looks for exact HTML fragments in
 * them. The in-memory tests turn the generator's list of pages into a map keyed by file name, then
 * pick one test's page through the file name derived from its catalogue name. Constants come from
 * small files written into a temporary folder, or from a path that is never created, so that the
 * procedures' built-in defaults show. The last two tests write real folders and check the refresh,
 * which depends on what an earlier write left there.
 */
#include "diag/PagesAide.h"

#include "diag/Diagnostic.h"
#include "diag/TablesDiagnostic.h"

#include "toolbase/NomFichierPortable.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace
{

constexpr eLangueAide LANGUES[] = {eLangueAide::Anglais, eLangueAide::Francais};

// A later page with the same file name replaces an earlier one here, so a clash between two pages
// cannot be seen in the resulting map.
std::map<std::string, std::string> ParFichier(const std::vector<SPageAide>& pages)
{
    std::map<std::string, std::string> parFichier;
    for (const SPageAide& page : pages)
        parFichier[page.fichier] = page.html;
    return parFichier;
}

// The test object is built with null pointers because only its name is needed. The lookup uses
// at(), so a missing page throws std::out_of_range and fails the calling test instead of yielding
// an empty text. The page is returned as a copy and stays valid when the map passed in is a
// temporary.
std::string PageDe(const std::map<std::string, std::string>& pages, int id)
{
    const CDiagnostic test(id, nullptr, nullptr, nullptr);
    return pages.at(NomFichierPortable(test.Donne_Nom()) + ".htm");
}

// Binary mode keeps the bytes as written, line ends included. A file that cannot be opened gives
// an empty string, so a check that some text is absent means something only next to one that finds
// a text.
std::string Lit(const std::string& chemin)
{
    std::ifstream entree(chemin, std::ios::binary);
    std::ostringstream texte;
    texte << entree.rdbuf();
    return texte.str();
}

// The diagnostic page asks for "<test name>.htm" in the folder of its help language: every test of the
// catalogue has its page in each, with its own name as title, and no two tests share one.
TEST(PagesAideTest, EveryCatalogueTestHasThePageThePageAsksForInEachLanguage)
{
    testsupport::TempFolder dossier;
    for (const eLangueAide langue : LANGUES)
    {
        SCOPED_TRACE(DossierLangueAide(langue));
        const auto pages = ParFichier(PagesAideDiagnostic(dossier.file("absent.cst"), langue));
        // Started afresh for each language: the same file name is expected once in each language's
        // folder, and only a repeat within one language is a clash.
        std::set<std::string> vus;
        for (const SLigneCatalogue& ligne : Catalogue())
        {
            const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
            const std::string fichier = NomFichierPortable(test.Donne_Nom()) + ".htm";
            SCOPED_TRACE(fichier);
            const auto page = pages.find(fichier);
            // An assertion rather than an expectation, since the next lines dereference the
            // iterator.
            ASSERT_NE(page, pages.end());
            EXPECT_NE(page->second.find("<h1>" + test.Donne_Nom() + "</h1>"), std::string::npos);
            // The space and bracket after the number close it: looking for test 1 must not be
            // satisfied by "Test 14 (".
            EXPECT_NE(page->second.find("Test " + std::to_string(ligne.nId) + " ("), std::string::npos);
            EXPECT_NE(
                page->second.find(langue == eLangueAide::Francais ? "<h2>But</h2>" : "<h2>Purpose</h2>"),
                std::string::npos);
            EXPECT_NE(
                page->second.find(langue == eLangueAide::Francais ? "<h2>Jugement</h2>" : "<h2>Verdict</h2>"),
                std::string::npos);
            EXPECT_TRUE(vus.insert(fichier).second) << "two tests share the page";
        }
    }
}

// A French page says in French what the test does and what to set up, from the same tables as the
// English one.
TEST(PagesAideTest, TheFrenchPagesAreWrittenInFrench)
{
    testsupport::TempFolder dossier;
    const auto anglais = ParFichier(PagesAideDiagnostic(dossier.file("absent.cst"), eLangueAide::Anglais));
    const auto francais = ParFichier(PagesAideDiagnostic(dossier.file("absent.cst"), eLangueAide::Francais));
    const std::string lampe = PageDe(francais, 11);
    EXPECT_NE(lampe.find("<html lang=\"fr\">"), std::string::npos);
    EXPECT_NE(lampe.find("Commande la lampe de 0 V à 20 V"), std::string::npos) << lampe;
    // The fragment spans the heading and the paragraph, so it also fixes their order and the line
    // break between the numbered instructions.
    EXPECT_NE(lampe.find("<h2>Consignes</h2>\n<p>1) Aucune condition<br>\n2) Aucun film</p>"),
              std::string::npos)
        << lampe;
    EXPECT_NE(PageDe(anglais, 11).find("<p>1) No Condition<br>\n2) No film</p>"), std::string::npos);
    const std::string ccd135 = PageDe(francais, 14);
    EXPECT_NE(ccd135.find("1) Sans passe-vue"), std::string::npos) << ccd135;
    for (const SLigneCatalogue& ligne : Catalogue())
    {
        SCOPED_TRACE(ligne.nId);
        const std::string page = PageDe(francais, ligne.nId);
        // These searches cover the whole page and are case sensitive, so an English word coming
        // from a table's text fails the test just as an untranslated heading would.
        EXPECT_EQ(page.find("Purpose"), std::string::npos);
        EXPECT_EQ(page.find("Instructions"), std::string::npos);
        EXPECT_EQ(page.find("Accepted when"), std::string::npos);
    }
}

TEST(PagesAideTest, APageListsItsTestsConstantsAndABatchItsSubTests)
{
    testsupport::TempFolder dossier;
    const CDiagnostic lampe(11, nullptr, nullptr, nullptr);
    // The angle brackets around 2400 are deliberate: they are the characters that HTML must
    // escape, and the page has to show them as &lt; and &gt;.
    const std::string constantes = dossier.write(
        "scanbench_diag.cst", "[" + lampe.Donne_NomSection() + "]\nMIN_14V=1200\nMAX_14V=<2400>\n");
    const auto pages = ParFichier(PagesAideDiagnostic(constantes, eLangueAide::Anglais));
    const std::string& page = PageDe(pages, 11);
    EXPECT_NE(page.find("<td>MIN_14V</td><td>1200</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>MAX_14V</td><td>&lt;2400&gt;</td>"), std::string::npos) << "texts are escaped";

    const std::string& pageBatch = PageDe(pages, 0);
    for (const int sousTest : BatchDuTest(0)->vSousTests)
    {
        const CDiagnostic sous(sousTest, nullptr, nullptr, nullptr);
        EXPECT_NE(pageBatch.find(NomFichierPortable(sous.Donne_Nom()) + ".htm"), std::string::npos)
            << sousTest;
    }
}

// A test that judges against limits shows them, read as its run reads them: the keys of its section
// with the procedure's defaults, and the values the procedure holds itself.
struct CasLimite
{
    // Becomes the suffix of the generated test's name, so it must be unique in the list and hold
    // only letters, digits or underscores, as GoogleTest requires.
    const char* nom;
    int test;
    std::string constantes; // the test's section's lines
    // Looked for in both the English and the French page, so these fragments must be free of words
    // that change with the language. They are compared with the raw HTML, hence &lt; and &gt; for
    // the comparison signs.
    std::vector<std::string> attendus;
};

class PagesAideLimitesTest : public ::testing::TestWithParam<CasLimite>
{
};

TEST_P(PagesAideLimitesTest, ThePageShowsTheLimitsTheRunJudgesAgainst)
{
    const CasLimite& cas = GetParam();
    testsupport::TempFolder dossier;
    const CDiagnostic test(cas.test, nullptr, nullptr, nullptr);
    // With no lines given, the section is present but empty, and the page must fall back on the
    // procedure's defaults.
    const std::string constantes =
        dossier.write("scanbench_diag.cst", "[" + test.Donne_NomSection() + "]\n" + cas.constantes);
    for (const eLangueAide langue : LANGUES)
    {
        SCOPED_TRACE(DossierLangueAide(langue));
        const std::string page = PageDe(ParFichier(PagesAideDiagnostic(constantes, langue)), cas.test);
        EXPECT_NE(page.find(langue == eLangueAide::Francais ? "<h2>Limites</h2>" : "<h2>Limits</h2>"),
                  std::string::npos)
            << page;
        for (const std::string& attendu : cas.attendus)
            EXPECT_NE(page.find(attendu), std::string::npos) << attendu << "\n" << page;
        EXPECT_EQ(page.find("No limits"), std::string::npos);
    }
}

// Cases without constants pin the defaults; the others show keys overriding them. For
// MotorIntensity, 110 plus 30 % gives the upper limit 143, while 110 less 30 % would give 77, so
// the lower limit shown is the 80 of AVG_IDEAL_MIN; ECART_MAX=0.1 appears as +/- 10 %. A changed
// default in a procedure must be changed here too.
INSTANTIATE_TEST_SUITE_P(
    Procedures, PagesAideLimitesTest,
    ::testing::Values(
        CasLimite{"PowerSupply",
                  8,
                  "",
                  {"<td>198 - 219 (4.74 V - 5.24 V)</td>", "<td>193 - 214 (7.57 V - 8.39 V)</td>"}},
        CasLimite{"ElectricSafety", 9, "", {"<td>&lt;= 100 mOhms</td>"}},
        CasLimite{"LampDefaults", 11, "", {"<td>18.5 V</td>", "<td>20.25 V</td>", "<td>12.1 V</td>"}},
        CasLimite{"LampFromTheConstants",
                  11,
                  "MIN_CURVE_POINT2_CONSIGNE=19\nMIN_CURVE_POINT2_MESURE=17.75\n",
                  {"19 V", "<td>17.75 V</td>", "MIN_CURVE_POINT2_CONSIGNE, MIN_CURVE_POINT2_MESURE"}},
        CasLimite{"FilterDetect", 12, "", {"<td>&gt;= 30</td>", "<td>0.5 - 1.2</td>", "<td>0.7 - 1.5</td>"}},
        CasLimite{"CcdBlue", 14, "", {"<td>194 - 772</td>", "<td>&lt;= 20</td>"}},
        CasLimite{"CcdInfrared", 19, "", {"<td>&lt;= 5</td>"}},
        CasLimite{"CcdRedLog", 17, "", {"<td>&gt; 40</td>"}},
        CasLimite{"MotorIntensity",
                  21,
                  "AVG_IDEAL=110\nAVG_IDEAL_MIN=80\nAVG_TOLERANCE=0.3\nECART_MAX=0.1\n",
                  {"<td>80 - 143</td>", "<td>+/- 10 %</td>"}}),
    [](const ::testing::TestParamInfo<CasLimite>& info) { return std::string(info.param.nom); });

// The limits of a Chk or Val CCD test are those of its wider band.
TEST(PagesAideTest, ACheckCcdTestShowsItsWiderBand)
{
    testsupport::TempFolder dossier;
    const auto pages = ParFichier(PagesAideDiagnostic(dossier.file("absent.cst"), eLangueAide::Anglais));
    // Matches a cell holding two whole numbers and nothing else, so ranges with decimals or units
    // are passed over. The search stops at the first such cell of a page; for test 14 the range
    // 194 - 772 is expected among its limits.
    const std::regex moyenne("<td>(\\d+) - (\\d+)</td>");
    std::smatch tst;
    std::smatch chk;
    // The match results keep iterators into the searched text, so both pages must be named strings
    // that outlive them.
    const std::string pageTst = PageDe(pages, 14);
    const std::string pageChk = PageDe(pages, 137);
    ASSERT_TRUE(std::regex_search(pageTst, tst, moyenne));
    ASSERT_TRUE(std::regex_search(pageChk, chk, moyenne));
    // Strict on both sides: a band equal to the narrower one at either end fails.
    EXPECT_LT(std::stoi(chk[1]), std::stoi(tst[1]));
    EXPECT_GT(std::stoi(chk[2]), std::stoi(tst[2]));
}

// Every page a page links to is written, and every page is reached: by name from the diagnostic page
// (a test's page), or by a link.
TEST(PagesAideTest, EveryLinkLeadsToAPageAndEveryPageIsReached)
{
    testsupport::TempFolder dossier;
    for (const eLangueAide langue : LANGUES)
    {
        SCOPED_TRACE(DossierLangueAide(langue));
        const auto pages = ParFichier(PagesAideDiagnostic(dossier.file("absent.cst"), langue));
        // Collects names from two sources, the catalogue first and then the links. It must be
        // complete before the loop that looks for unreached pages.
        std::set<std::string> atteintes;
        for (const SLigneCatalogue& ligne : Catalogue())
        {
            const CDiagnostic test(ligne.nId, nullptr, nullptr, nullptr);
            atteintes.insert(NomFichierPortable(test.Donne_Nom()) + ".htm");
            // A batch's page also answers under its name without "Batch".
            if (const std::size_t marque = test.Donne_Nom().find("[Batch "); marque != std::string::npos)
                atteintes.insert(NomFichierPortable(std::string(test.Donne_Nom()).replace(marque, 7, "[")) +
                                 ".htm");
        }
        const std::regex lien("href=\"([^\"]+)\"");
        for (const auto& [fichier, html] : pages)
            for (std::sregex_iterator i(html.begin(), html.end(), lien), fin; i != fin; ++i)
            {
                // The whole href value is taken as a file name, so a link with an anchor or to an
                // outside address would be reported as leading nowhere.
                const std::string cible = (*i)[1];
                EXPECT_TRUE(pages.count(cible)) << fichier << " links to " << cible;
                atteintes.insert(cible);
            }
        for (const auto& [fichier, html] : pages)
            EXPECT_TRUE(atteintes.count(fichier)) << fichier << " is reached by nothing";
        for (const char* theme : {"Scanner", "135", "APS", "120", "Slide"})
            EXPECT_TRUE(atteintes.count(std::string(theme) + ".htm")) << theme;
    }
}

TEST(PagesAideTest, PagesAreWrittenIntoEachLanguageFolderOrTheCauseIsGiven)
{
    testsupport::TempFolder dossier;
    std::string erreur;
    ASSERT_TRUE(EcritPagesAideLangues(dossier.file("Help/Diagnostics"), dossier.file("absent.cst"), erreur))
        << erreur;
    const CDiagnostic test(14, nullptr, nullptr, nullptr);
    for (const char* langue : {"En", "Fr"})
        EXPECT_TRUE(std::filesystem::exists(dossier.file(std::string("Help/Diagnostics/") + langue + "/" +
                                                         NomFichierPortable(test.Donne_Nom()) + ".htm")))
            << langue;

    // A plain file stands where a parent folder would be needed, so the folder under it cannot be
    // created. The error text must name that path.
    const std::string fichier = dossier.write("file", "x");
    EXPECT_FALSE(EcritPagesAide(fichier + "/Help", dossier.file("absent.cst"), eLangueAide::Anglais, erreur));
    EXPECT_NE(erreur.find(fichier), std::string::npos) << erreur;
}

// Pages written from other constants than the root's are written again, once: the limits shown are
// those the run reads now.
TEST(PagesAideTest, PagesFromOtherConstantsAreWrittenAgainFromTheRootsConstants)
{
    testsupport::TempFolder dossier;
    const CDiagnostic lampe(11, nullptr, nullptr, nullptr);
    const std::string section = "[" + lampe.Donne_NomSection() + "]\n";
    // Both files set the same key of the same section and differ only in the value, so the figure
    // on the page tells which file it was written from.
    const std::string livrees = dossier.write("shipped.cst", section + "MIN_CURVE_POINT2_MESURE=18.5\n");
    const std::string racine = dossier.write("root.cst", section + "MIN_CURVE_POINT2_MESURE=17.25\n");
    const std::string pages = dossier.file("Help/Diagnostics/Fr");
    const std::string page = pages + "/" + NomFichierPortable(lampe.Donne_Nom()) + ".htm";
    std::string erreur;
    ASSERT_TRUE(EcritPagesAide(pages, livrees, eLangueAide::Francais, erreur)) << erreur;
    EXPECT_NE(Lit(page).find("<td>18.5 V</td>"), std::string::npos);

    ASSERT_TRUE(RafraichitPagesAide(pages, racine, eLangueAide::Francais, erreur)) << erreur;
    EXPECT_NE(Lit(page).find("<td>17.25 V</td>"), std::string::npos);
    // The old limit must be gone, not merely joined by the new one.
    EXPECT_EQ(Lit(page).find("<td>18.5 V</td>"), std::string::npos);

    // Up to date: nothing is written again.
    std::filesystem::remove(page);
    // The deleted page serves as a marker: with the constants unchanged, the refresh must report
    // success and leave the folder alone, so the file stays missing. A refresh that restored
    // missing pages would break this expectation.
    ASSERT_TRUE(RafraichitPagesAide(pages, racine, eLangueAide::Francais, erreur)) << erreur;
    EXPECT_FALSE(std::filesystem::exists(page));
}

} // namespace

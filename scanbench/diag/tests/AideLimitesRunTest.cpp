/*
 * Runs a CCD test on the simulated scanner, reads the limits out of its log lines, then builds the
 * English help pages from the same bench's constants and looks for those limits in the page named
 * after the test. The run has to come first, since the log it leaves is what the patterns search.
 */
#include "CcdBench.h"

#include "diag/PagesAide.h"

#include "toolbase/NomFichierPortable.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <regex>

namespace aidelimites
{

using scannersim::SimCarrier;

// The help page of a CCD test shows the limits its run logs, on the bench's own constants.
class AideLimitesRunTest : public ::testing::TestWithParam<int>
{
  protected:
    void SetUp() override { b.Carrier(SimCarrier::None); }
    // The first log line the pattern matches, its captures.
    std::smatch Ligne(const std::regex& motif)
    {
        for (const std::string& ligne : b.page.LogTexts())
        {
            std::smatch m;
            // The pattern must cover the whole line, not just a part of it.
            if (std::regex_match(ligne, m, motif))
            {
                // A match holds iterators into the string it searched, so the line is copied and
                // matched again on the copy. A list never moves its elements, so earlier matches
                // stay valid as more lines are added.
                lignes.push_back(ligne);
                std::regex_match(lignes.back(), m, motif);
                return m;
            }
        }
        // This failure does not stop the test; the empty match returned is caught by the
        // ASSERT_FALSE before any capture is read.
        ADD_FAILURE() << "no log line matches";
        return {};
    }
    CcdBench b;
    std::list<std::string> lignes;
};

TEST_P(AideLimitesRunTest, ThePageShowsTheLimitsTheRunLogs)
{
    const CDiagnostic& test = b.Run(GetParam());
    const std::smatch moyenne =
        Ligne(std::regex(R"(Score before adjustment: \d+ \(Correct in (\d+) - (\d+)\))"));
    // The log gives the failing side and the page the accepted one: "(< 50)" here must appear
    // there as ">= 50".
    const std::smatch minimum = Ligne(std::regex(R"(Minumum .*\(< (\d+)\))"));
    const std::smatch maximum = Ligne(std::regex(R"(Maximum .*\(> (\d+)\))"));
    const std::smatch dynamique = Ligne(std::regex(R"(Dynamic .*\(<([\d.]+)\))"));
    const std::smatch bruit = Ligne(std::regex(R"(Noise .*\(>(\d+)\))"));
    ASSERT_FALSE(moyenne.empty() || minimum.empty() || maximum.empty() || dynamique.empty() || bruit.empty());

    std::map<std::string, std::string> pages;
    for (const SPageAide& page :
         PagesAideDiagnostic(b.bench.Manager().Donne_FichierConstantes(), eLangueAide::Anglais))
        pages[page.fichier] = page.html;
    const std::string& page = pages.at(NomFichierPortable(test.Donne_Nom()) + ".htm");
    for (const std::string& attendu :
         {"<td>" + moyenne[1].str() + " - " + moyenne[2].str() + "</td>",
          "<td>&gt;= " + minimum[1].str() + "</td>", "<td>&lt;= " + maximum[1].str() + "</td>",
          "<td>&lt;= " + dynamique[1].str() + "</td>", "<td>&lt;= " + bruit[1].str() + "</td>"})
        EXPECT_NE(page.find(attendu), std::string::npos) << attendu << "\n" << page;
}

INSTANTIATE_TEST_SUITE_P(Channels, AideLimitesRunTest, ::testing::Values(14, 16, 19, 137, 208, 213));

} // namespace aidelimites

/*
 * Checks how a test's result line is written, read back and shown as a state on the page. The
 * writing cases go through FormatResultLine, ReadResultLine on a fresh test and FormatResultLine
 * again, so both directions must agree on one format. The reading cases feed hand-made lines to a
 * test holding known values, which shows what a line replaces and what it leaves. The last test
 * sets each state on a test with a recording page and compares the texts, switches and check mark
 * it receives, for two logins.
 */
#include "DiagBench.h"

#include "testsupport/ScopedEnv.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace
{

// Dates of these tests are read in UTC, whatever the machine's zone.
class ResultLineTest : public ::testing::Test
{
  protected:
    // The environment member is already in place when this body runs, so the C library takes up
    // UTC before a test converts a date.
    ResultLineTest() { tzset(); }
    ~ResultLineTest() override { tzset(); }

    // At(10, 5) is 1797120000 + 36000 + 300, which a result line shows as 2026-12-13_10:05:00
    // because local time is UTC here.
    static std::time_t At(int heure, int minute)
    {
        return 1797120000 + heure * 3600 + minute * 60; // 2026-12-13 at that time
    }

    // Declared before the bench, so TZ is already UTC while the bench is being built.
    testsupport::ScopedEnv utc{"TZ", "UTC"};
    DiagBench bench{"tec", false};
};

// One line to write: prepare fills a new test of this id, and ligne is the exact text expected,
// final newline included.
struct CasEcriture
{
    const char* nom;
    int id;
    std::function<void(CDiagnostic&)> prepare;
    const char* ligne;
};

TEST_F(ResultLineTest, ALineIsWrittenInItsFormatAndReadBackWhole)
{
    // A time that was not set leaves its field empty, and a result is cut at its first ';'.
    // Measures are written as name and value with six decimals, and one left unset keeps its
    // place: 17v is written as 0.000000 and counted among the 4.
    const CasEcriture cas[] = {
        {"no measures", 5,
         [](CDiagnostic& t)
         {
             t.SetState(CDiagnostic::ETAT_ACCEPTE, false);
             t.Affecte_Resultat("OK");
             t.Affecte_HeureDebut(At(10, 0));
             t.Affecte_HeureFin(At(10, 5));
         },
         "Update Motor Firmware;'1-1-1;Accepted;OK;StartTime;2026-12-13_10:00:00;Endtime;2026-12-13_10:05:00;"
         "nbr Measures;0;\n"},
        {"a result holding ';'", 5,
         [](CDiagnostic& t)
         {
             t.SetState(CDiagnostic::ETAT_REJETE, false);
             t.Affecte_Resultat("FAIL : 5v;too low");
             t.Affecte_HeureDebut(At(11, 0));
             t.Affecte_HeureFin(At(11, 1));
         },
         "Update Motor Firmware;'1-1-1;Rejected;FAIL : "
         "5v;StartTime;2026-12-13_11:00:00;Endtime;2026-12-13_11:01:00;"
         "nbr Measures;0;\n"},
        {"never run", 5, [](CDiagnostic&) {},
         "Update Motor Firmware;'1-1-1;Unknown;;StartTime;;Endtime;;nbr Measures;0;\n"},
        {"measures", 8,
         [](CDiagnostic& t)
         {
             t.SetState(CDiagnostic::ETAT_INUTILE, false);
             t.GetMeasure("5v") = 5.01;
             t.GetMeasure("8v") = -8.125;
             t.GetMeasure("24v") = 24;
             t.Affecte_HeureDebut(At(9, 30));
             t.Affecte_HeureFin(At(9, 31));
         },
         "Power Supply;'1-1-1;Useless;;StartTime;2026-12-13_09:30:00;Endtime;2026-12-13_09:31:00;nbr "
         "Measures;4;"
         "5v;5.010000;8v;-8.125000;17v;0.000000;24v;24.000000;\n"},
    };
    for (const CasEcriture& c : cas)
    {
        SCOPED_TRACE(c.nom);
        CDiagnostic ecrit(c.id, nullptr, nullptr, nullptr);
        c.prepare(ecrit);
        ASSERT_EQ(ecrit.FormatResultLine(), c.ligne);

        // A second test that has seen nothing but the line, so whatever it holds after the read
        // came from there.
        CDiagnostic lu(c.id, nullptr, nullptr, nullptr);
        std::string ligne = c.ligne;
        // The reader is given the line without the newline that FormatResultLine puts at its end.
        ligne.pop_back();
        lu.ReadResultLine(std::vector<std::string>{ligne});
        EXPECT_EQ(lu.Donne_Etat(), ecrit.Donne_Etat());
        // What follows the ';' is not in the line, so "FAIL : 5v;too low" comes back as "FAIL :
        // 5v". Without a ';', find returns npos and substr keeps the whole text.
        EXPECT_EQ(lu.Donne_Resultat(), ecrit.Donne_Resultat().substr(0, ecrit.Donne_Resultat().find(';')));
        EXPECT_EQ(lu.Donne_HeureDebut(), ecrit.Donne_HeureDebut());
        EXPECT_EQ(lu.Donne_HeureFin(), ecrit.Donne_HeureFin());
        // Exact comparison works because the values chosen lose nothing in six decimals, such as
        // 5.01 or -8.125. New cases need values of that sort.
        for (int i = 0; i < ecrit.Donne_Mesures().Donne_Nombre(); ++i)
            EXPECT_EQ(lu.Donne_Mesures().Donne_Valeur(i), ecrit.Donne_Mesures().Donne_Valeur(i));
        EXPECT_EQ(lu.FormatResultLine(), c.ligne);
    }
}

// The lines offered to test 8 and what it must hold afterwards; mesures lists the values in the
// test's own order: 5v, 8v, 17v, 24v.
struct CasLecture
{
    const char* nom;
    std::vector<std::string> lignes;
    int etat;
    const char* resultat;
    std::time_t debut;
    std::time_t fin;
    std::vector<double> mesures;
};

TEST_F(ResultLineTest, LinesAreFoundByNameAndVersionAndReadAsTheyCome)
{
    // Expected for a line that has no StartTime and Endtime fields at all, which reads as the
    // present time, whereas empty or malformed dates read as 0. It is taken before the reads, so
    // the case relies on the platform clock still giving the same second then.
    const std::time_t maintenant = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    const std::string tete = "Power Supply;";
    // The name must match up to its ';', so "Power Supply Pro" is another test, and the version
    // may come with or without its quote. A date needs its 19 characters, its own separators and a
    // day that exists: 2026-02-31 gives 0 and does not roll over into March. In the last case the
    // count of 4 ends the measures, so x;99 is not read.
    const CasLecture cas[] = {
        {"a version without its quote",
         {tete + "1-1-1;Rejected;FAIL;StartTime;;Endtime;;nbr Measures;0;"},
         CDiagnostic::ETAT_REJETE,
         "FAIL",
         0,
         0,
         {0, 0, 0, 0}},
        {"another version is not this test's line",
         {tete + "'1-1-2;Accepted;OK;StartTime;;Endtime;;nbr Measures;0;"},
         CDiagnostic::ETAT_A_QUALIFIER,
         "kept",
         0,
         0,
         {0, 0, 0, 0}},
        {"a running test reads back Unknown",
         {tete + "'1-1-1;Running ;;StartTime;;Endtime;;nbr Measures;0;"},
         CDiagnostic::ETAT_INCONNU,
         "",
         0,
         0,
         {0, 0, 0, 0}},
        {"nor does Qualify",
         {tete + "'1-1-1;Qualify;;StartTime;;Endtime;;nbr Measures;0;"},
         CDiagnostic::ETAT_INCONNU,
         "",
         0,
         0,
         {0, 0, 0, 0}},
        {"19 characters that are no date",
         {tete +
          "'1-1-1;Accepted;OK;StartTime;2026-13-45_99:99:99;Endtime;abcdefghijklmnopqrs;nbr Measures;0;"},
         CDiagnostic::ETAT_ACCEPTE,
         "OK",
         0,
         0,
         {0, 0, 0, 0}},
        {"the date's digits with other separators",
         {tete +
          "'1-1-1;Accepted;OK;StartTime;2026/12/13 10.00.00;Endtime;2026-12-13 10:05:00;nbr Measures;0;"},
         CDiagnostic::ETAT_ACCEPTE,
         "OK",
         0,
         0,
         {0, 0, 0, 0}},
        {"a day the month does not have",
         {tete + "'1-1-1;Accepted;OK;StartTime;2026-02-31_10:00:00;Endtime;2026-12-13_10:00;nbr Measures;0;"},
         CDiagnostic::ETAT_ACCEPTE,
         "OK",
         0,
         0,
         {0, 0, 0, 0}},
        {"a line without times",
         {tete + "'1-1-1;Accepted;OK;nbr Measures;2;5v;1.5;8v;2.5;"},
         CDiagnostic::ETAT_ACCEPTE,
         "OK",
         maintenant,
         maintenant,
         {1.5, 2.5, 0, 0}},
        {"the last matching line wins",
         {tete + "'1-1-1;Rejected;first;StartTime;;Endtime;;nbr Measures;0;",
          "Power Supply Pro;'1-1-1;Accepted;other;StartTime;;Endtime;;nbr Measures;0;",
          tete + "'1-1-1;Useless;second;StartTime;2026-12-13_10:00:00;Endtime;;nbr "
                 "Measures;4;5v;1;8v;2;17v;3;24v;"
                 "4;x;99;"},
         CDiagnostic::ETAT_INUTILE,
         "second",
         At(10, 0),
         0,
         {1, 2, 3, 4}},
    };
    for (const CasLecture& c : cas)
    {
        SCOPED_TRACE(c.nom);
        CDiagnostic test(8, nullptr, nullptr, nullptr);
        // Values no matching line would give: they remain only if the lines were all passed over,
        // as with version 1-1-2. A matching line with an empty result replaces "kept" by an empty
        // text.
        test.SetState(CDiagnostic::ETAT_A_QUALIFIER, false);
        test.Affecte_Resultat("kept");
        test.ReadResultLine(c.lignes);
        EXPECT_EQ(test.Donne_Etat(), c.etat);
        EXPECT_EQ(test.Donne_Resultat(), c.resultat);
        EXPECT_EQ(test.Donne_HeureDebut(), c.debut);
        EXPECT_EQ(test.Donne_HeureFin(), c.fin);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(test.Donne_Mesures().Donne_Valeur(i), c.mesures[static_cast<std::size_t>(i)]) << i;
    }
}

// The page's switches of each state, as run, abort, verdict (the kind's manual flag where -1),
// help and results, selection, file buttons.
struct CasEtat
{
    int etat;
    bool run, abort;
    int verdict;
    bool aide, selection, fichiers;
    // Padded with spaces to four characters, which the comparison includes.
    const char* court;
};

// Each login gets its own bench, hence no fixture. The switches are compared as whole maps, so a
// switch sent to the page by mistake fails as surely as one with the wrong value.
TEST(ResultLineStateTest, TheStateTableDrivesThePageSwitches)
{
    const CasEtat cas[] = {
        {CDiagnostic::ETAT_INCONNU, true, false, 0, true, true, true, "?   "},
        {CDiagnostic::ETAT_EN_COURS, false, true, 0, false, false, false, "Run."},
        {CDiagnostic::ETAT_A_QUALIFIER, false, true, 1, false, false, false, "Ask?"},
        {CDiagnostic::ETAT_ACCEPTE, true, false, -1, true, true, true, "Good"},
        {CDiagnostic::ETAT_REJETE, true, false, -1, true, true, true, "Bad "},
        {CDiagnostic::ETAT_INUTILE, false, false, 0, false, true, true, "ok  "},
    };
    for (const char* login : {"tec", "prod"})
    {
        DiagBench bench(login, false);
        const bool avance = std::string(login) == "tec";
        for (int id : {5, 273})
            for (const CasEtat& c : cas)
            {
                SCOPED_TRACE(std::string(login) + " test " + std::to_string(id) + " state " +
                             std::to_string(c.etat));
                RecordingDiagnosticInterface page;
                CDiagnostic test(id, &page, nullptr, nullptr);
                test.SetState(c.etat, false);
                // After a verdict, accepted or rejected, the buttons to change it follow the
                // test's own manual flag; the other states fix them.
                const bool verdict = c.verdict == -1 ? test.Donne_Manuel() != 0 : c.verdict != 0;
                EXPECT_EQ(page.texts["state"], c.court);
                EXPECT_EQ(page.texts["version"], "v1-1-1");
                // SetState alone must not send the title. count() looks without adding an entry,
                // which operator[] would do.
                EXPECT_EQ(page.texts.count("title"), 0u);
                std::map<std::string, bool> attendu = {
                    {"run", c.run},      {"abort", c.abort}, {"verdict", verdict}, {"reject", verdict},
                    {"accept", verdict}, {"help", c.aide},   {"results", c.aide},
                };
                // For "prod" these buttons, and the selection below, must be missing from the
                // page's map, not merely false.
                if (avance)
                    for (const char* bouton : {"load", "save", "saveCD", "edit", "reset", "extra"})
                        attendu[bouton] = c.fichiers;
                if (avance)
                    attendu["selection"] = c.selection;
                EXPECT_EQ(page.switches, attendu);
                // A useless test is checked like an accepted one. An id the page was not told
                // about reads as false here, so an unchecked state and no call look the same.
                EXPECT_EQ(page.checks[id],
                          c.etat == CDiagnostic::ETAT_ACCEPTE || c.etat == CDiagnostic::ETAT_INUTILE);
                // The title comes with this call, so it has to follow the check that none was
                // sent.
                test.UpdateInterface(true);
                EXPECT_EQ(page.texts["title"], test.Donne_Nom());
            }
    }
}

} // namespace

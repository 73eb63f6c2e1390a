/*
 * Checks the two lines FormatReport builds for a test, one of column heads and one of values, and
 * the column widths CScannerIdentity measures on such lines. Each case prepares a test of one
 * shared bench, formats it and compares both strings whole. TZ is held at UTC so that the fixed
 * start and end times print alike on every machine.
 */
#include "DiagBench.h"

#include "testsupport/ScopedEnv.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace
{

class ReportLineTest : public ::testing::Test
{
  protected:
    // Members are built before this body runs, so tzset() already reads TZ as UTC.
    ReportLineTest() { tzset(); }
    ~ReportLineTest() override { tzset(); }

    testsupport::ScopedEnv utc{"TZ", "UTC"};
    DiagBench bench{"tec", false};
};

TEST_F(ReportLineTest, TheTwoPrintLinesOfATest)
{
    struct Cas
    {
        const char* nom;
        int id;
        std::function<void(CDiagnostic&)> prepare;
        const char* entete;
        const char* valeurs;
    };
    // Sixteen measures, a to p: the lamp tests print indexes 0, 1, 14 and 15 and leave out c to n,
    // while Nbr M. stays 16.
    const std::string lampe = "Lamp;a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p";
    // The first field of a measure header names no measure. An unnamed measure prints as one space
    // without its ';' but still counts: 2.5, 3, neg, the unnamed one and small make 5. The value
    // 0.0000001 comes out as 0.
    const std::vector<Cas> cas = {
        {"never run", 5, [](CDiagnostic&) {}, "Update Motor Firmware;1-1-1;StartTime;Endtime;Nbr M.;",
         ";Unknown;;;0;"},
        {"values without trailing zeros", 5,
         [](CDiagnostic& t)
         {
             t.SetMeasureHeader("M;2.5;3;neg;;small");
             t.GetMeasure("2.5") = 2.5;
             t.GetMeasure("3") = 3.0;
             t.GetMeasure("neg") = -0.125;
             t.GetMeasure("small") = 0.0000001;
             t.Affecte_Resultat("FAIL : 5v;too low");
             t.SetState(CDiagnostic::ETAT_REJETE, false);
             t.Affecte_HeureDebut(1797120000);
             t.Affecte_HeureFin(1797120060);
         },
         "Update Motor Firmware;1-1-1;StartTime;Endtime;Nbr M.;2.5;3;neg; small;",
         "FAIL : 5v;Rejected;2026-12-13_00:00:00;2026-12-13_00:01:00;5;2.5;3;-0.125; 0;"},
        {"the lamp tests skip to the second lamp", 11,
         [&](CDiagnostic& t)
         {
             t.SetMeasureHeader(lampe);
             for (const char* nom : {"a", "b", "c", "o", "p"})
                 t.GetMeasure(nom) = nom[0] - 'a';
         },
         "Lamp;1-1-4;StartTime;Endtime;Nbr M.;a;b;o;p;", ";Unknown;;;16;0;1;14;15;"},
        {"the checked lamp too", 135, [&](CDiagnostic& t) { t.SetMeasureHeader(lampe); },
         "Check Lamp;1-1-4;StartTime;Endtime;Nbr M.;a;b;o;p;", ";Unknown;;;16;0;0;0;0;"},
        {"another test keeps every measure", 206, [&](CDiagnostic& t) { t.SetMeasureHeader("Lamp;a;b;c"); },
         "Valid Lamp;1-1-4;StartTime;Endtime;Nbr M.;a;b;c;", ";Unknown;;;3;0;0;0;"},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        CDiagnostic& test = bench.Test(c.id);
        c.prepare(test);
        std::string entete;
        std::string valeurs;
        test.FormatReport(entete, valeurs);
        EXPECT_EQ(entete, c.entete);
        EXPECT_EQ(valeurs, c.valeurs);
    }
}

TEST_F(ReportLineTest, ColumnsWidenToTheLongestFieldOfEachLine)
{
    // Each width is the longest field plus one: cdef gives 5, and the fourth column, which neither
    // line fills, stays 0.
    std::vector<int> largeurs(4, 0);
    for (const std::string ligne : {"ab;c;;", "a;cdef;g;"})
        CScannerIdentity::MesureColonnes(ligne, largeurs.data(), static_cast<int>(largeurs.size()));
    EXPECT_EQ(largeurs, (std::vector<int>{3, 5, 2, 0}));
}

} // namespace

// How one test's line of a copy from outside a record goes into it: by time, an undated line older than any
// dated one, an end time that is no time never winning.
#include "diag/FusionRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace fusion_record_test
{

// Builds one dated line. `fin` fills both StartTime and Endtime, so a case sets a single time; an
// empty `fin` keeps both fields but leaves the line undated.
std::string Ligne(const char* etat, const char* fin)
{
    return std::string("Power Supply;'1-1-1;") + etat + ";OK;StartTime;" + fin + ";Endtime;" + fin +
           ";nbr Measures;0;\n";
}

// The same line without its StartTime and Endtime fields, used as the undated form in the cases.
std::string AncienneForme(const char* etat)
{
    return std::string("Power Supply;'1-1-1;") + etat + ";OK;nbr Measures;0;\n";
}

// T1 is five minutes before T2; the cases rely only on that order.
const std::string T1 = "2026-03-01_10:00:00";
const std::string T2 = "2026-03-01_10:05:00";

// PrendCopie tells whether the copy's line replaces the record's. The copy has to be strictly
// later: with T1 on both sides the record stays. A Reset is an Unknown state that still carries a
// time, so it weighs like a verdict: Unknown at T2 holds against Accepted at T1, and wins over it
// when it comes from the copy. An end time of "someday" is refused even by an empty record.
TEST(FusionRecordTest, TheFlashCopyIsTakenOnlyWhereItIsLaterOrTheRecordHoldsNothing)
{
    const struct
    {
        const char* cas;
        std::string record;
        std::string copie;
        bool prise;
    } cas[] = {
        {"later verdict", Ligne("Accepted", T1.c_str()), Ligne("Rejected", T2.c_str()), true},
        {"older verdict", Ligne("Accepted", T2.c_str()), Ligne("Rejected", T1.c_str()), false},
        {"same time", Ligne("Accepted", T1.c_str()), Ligne("Rejected", T1.c_str()), false},
        {"older than a Reset", Ligne("Unknown", T2.c_str()), Ligne("Accepted", T1.c_str()), false},
        {"undated against a Reset", Ligne("Unknown", T1.c_str()), AncienneForme("Accepted"), false},
        {"undated against a dated verdict", Ligne("Rejected", T1.c_str()), AncienneForme("Accepted"), false},
        {"undated, the record holding nothing", Ligne("Unknown", ""), AncienneForme("Accepted"), true},
        {"undated, the record without the test", "", AncienneForme("Accepted"), true},
        {"dated, over an undated verdict", AncienneForme("Accepted"), Ligne("Rejected", T1.c_str()), true},
        {"a later Reset of the copy", Ligne("Accepted", T1.c_str()), Ligne("Unknown", T2.c_str()), true},
        {"an end time that is no time", "", Ligne("Accepted", "someday"), false},
        {"no line in the copy", Ligne("Accepted", T1.c_str()), "", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(fusion_record::PrendCopie(c.record, c.copie), c.prise) << c.cas;
}

// Unlike PrendCopie, a load looks at the verdict before the time. Unknown at T2 in the record
// gives way to Accepted at T1, a pair PrendCopie refuses. Between two verdicts the later one
// stays, and GARDEE_PLUS_RECENTE reports that the record's was kept. IGNOREE is for a copy with
// nothing to bring: no verdict, an impossible date such as 31 February, or the very line the
// record holds.
TEST(FusionRecordTest, ALoadTakesTheCopysVerdictWhereTheRecordHoldsNoneOrAnOlderOne)
{
    using fusion_record::eChargement;
    const struct
    {
        const char* cas;
        std::string record;
        std::string copie;
        eChargement attendu;
    } cas[] = {
        {"after a Reset", Ligne("Unknown", T2.c_str()), Ligne("Accepted", T1.c_str()), eChargement::PRISE},
        {"record without the test", "", AncienneForme("Accepted"), eChargement::PRISE},
        {"older verdict", Ligne("Rejected", T1.c_str()), Ligne("Accepted", T2.c_str()), eChargement::PRISE},
        {"later verdict", Ligne("Rejected", T2.c_str()), Ligne("Accepted", T1.c_str()),
         eChargement::GARDEE_PLUS_RECENTE},
        {"undated copy, dated verdict", Ligne("Rejected", T1.c_str()), AncienneForme("Accepted"),
         eChargement::GARDEE_PLUS_RECENTE},
        {"both undated", AncienneForme("Rejected"), AncienneForme("Accepted"), eChargement::PRISE},
        {"no verdict in the copy", Ligne("Rejected", T1.c_str()), Ligne("Unknown", T2.c_str()),
         eChargement::IGNOREE},
        {"an end time that is no time", "", Ligne("Accepted", "2027-02-31_10:00:00"), eChargement::IGNOREE},
        {"the same line", Ligne("Accepted", T1.c_str()), Ligne("Accepted", T1.c_str()), eChargement::IGNOREE},
    };
    for (const auto& c : cas)
        EXPECT_EQ(fusion_record::PrendChargement(c.record, c.copie), c.attendu) << c.cas;
}

} // namespace fusion_record_test

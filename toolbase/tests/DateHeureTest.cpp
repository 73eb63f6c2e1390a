/*
 * Checks how dates are read from text, written in French form and taken from the platform clock.
 * Each table row gives a text, the reader to use and the expected outcome, and one parameterised
 * test runs them all.
 */
#include "toolbase/DateHeure.h"

#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct CasLectureDate
{
    const char* nom;
    const char* texte;
    bool francais; // LectureFrancais, else LectureLocale
    bool valide;
    // Year to second, in the constructor's order. Ignored when valide is false, so those rows hold
    // zeros.
    int a, mo, j, h, mi, s;
};

class DateHeureLectureTest : public ::testing::TestWithParam<CasLectureDate>
{
};

TEST_P(DateHeureLectureTest, Reads)
{
    const auto& p = GetParam();
    const CDateHeure d =
        p.francais ? CDateHeure::LectureFrancais(p.texte) : CDateHeure::LectureLocale(p.texte);
    // A wrong validity ends the test here, before the fields are compared.
    ASSERT_EQ(d.EstValide(), p.valide);
    if (p.valide)
    {
        EXPECT_EQ(d, CDateHeure(p.a, p.mo, p.j, p.h, p.mi, p.s));
    }
}

// A missing time or missing seconds read as zero. The whole text must fit, so a trailing x is
// refused, as are hour 24 and 30 February, while 29/02/2024 passes because 2024 is a leap year.
// LectureLocale takes ISO and French forms, LectureFrancais only the French one. The row names
// become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cas, DateHeureLectureTest,
    ::testing::Values(CasLectureDate{"Full", "14/07/2023 08:30:15", true, true, 2023, 7, 14, 8, 30, 15},
                      CasLectureDate{"DateOnly", "1/2/2024", true, true, 2024, 2, 1, 0, 0, 0},
                      CasLectureDate{"NoSeconds", "01/02/2024 9:05", true, true, 2024, 2, 1, 9, 5, 0},
                      CasLectureDate{"BadDay", "30/02/2023", true, false, 0, 0, 0, 0, 0, 0},
                      CasLectureDate{"LeapDay", "29/02/2024", true, true, 2024, 2, 29, 0, 0, 0},
                      CasLectureDate{"BadHour", "01/01/2024 24:00:00", true, false, 0, 0, 0, 0, 0, 0},
                      CasLectureDate{"Trailing", "01/01/2024 10:00:00 x", true, false, 0, 0, 0, 0, 0, 0},
                      CasLectureDate{"Garbage", "hier", true, false, 0, 0, 0, 0, 0, 0},
                      CasLectureDate{"Empty", "", true, false, 0, 0, 0, 0, 0, 0},
                      CasLectureDate{"IsoSpace", "2023-07-14 08:30:15", false, true, 2023, 7, 14, 8, 30, 15},
                      CasLectureDate{"IsoT", "2023-07-14T08:30", false, true, 2023, 7, 14, 8, 30, 0},
                      CasLectureDate{"LocaleAcceptsFrench", "14/07/2023", false, true, 2023, 7, 14, 0, 0, 0},
                      CasLectureDate{"IsoNotFrench", "2023-07-14", true, false, 0, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(DateHeureTest, FrenchFormReadsBack)
{
    const CDateHeure d(2001, 9, 3, 7, 8, 9);
    EXPECT_EQ(d.FormatFrancais(), "03/09/2001 07:08:09");
    EXPECT_EQ(CDateHeure::LectureFrancais(d.FormatFrancais()), d);
    // A date built without values is written as an empty text.
    EXPECT_EQ(CDateHeure().FormatFrancais(), "");
}

TEST(DateHeureTest, NowComesFromPlatformClock)
{
    // Declared before the ScopedClock that refers to it, so it is destroyed after it.
    platform::VirtualClock horloge;
    platform::ScopedClock installe(horloge);
    const CDateHeure maintenant = CDateHeure::Maintenant();
    EXPECT_TRUE(maintenant.EstValide());
    EXPECT_TRUE(maintenant.Donne_Annee() == 2026 || maintenant.Donne_Annee() == 2025);
}

} // namespace

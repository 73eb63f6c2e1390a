/*
 * Checks the calibration that finds, for the 500 codes of an encoder turn, the code that
 * corresponds to it on the infrared line. Some tests write a synthetic scan as text files in a
 * temporary Logs folder, run Calcule on them and read the coefficients back from the ini file;
 * others call single stages with hand-made data: reading, normalising, raw values, final means and
 * their checks. Raw values stay in the calculator between stages, so a test can fill ValeursBrutes
 * and then call the stage that uses them. Codes are circular, 499 being followed by 0, which is
 * why many cases sit on that turn.
 */
#include "ScanCodeurTestSupport.h"

#include "calibration/CalCodeurE3.h"
#include "platform/profile.h"
#include "runtime/TracerTestSupport.h"
#include "scanner/ScannerTestSupport.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

class CalCodeur : public testing::Test
{
  protected:
    // The Logs folder must exist before a test writes into it, as an ofstream creates files but no
    // folders.
    CalCodeur() { fs::create_directories(Logs()); }

    fs::path Logs() const { return m_Racine.path() / "Logs"; }
    // Calcule is given the bare name Cod135.ini, and its result is looked for here, in the Tq4400
    // folder of the temporary root.
    fs::path Ini() const { return m_Racine.path() / "Tq4400" / "Cod135.ini"; }

    int Calcule(const SScanCodeur& scan, bool aps = false, bool diapo = false)
    {
        fs::create_directories(m_Racine.path() / "Tq4400");
        scan.Ecrit(Logs());
        return calcul.Calcule("CalCod_tops.txt", "CalCod_rgb.txt", "CalCod_ir.txt", "CalCod_Infos.txt",
                              "Cod135.ini", aps, diapo);
    }

    // Reads one coefficient back under its three-digit key, CODEUR_007 for code 7. A missing key
    // becomes NaN, which fails EXPECT_NEAR instead of making stod throw.
    double Coefficient(int code) const
    {
        char cle[16];
        std::snprintf(cle, sizeof cle, "CODEUR_%03d", code);
        return std::stod(platform::profile_read(Ini().string(), "CODEUR", cle).value_or("nan"));
    }

    void Ecrit(const char* nom, const std::string& texte) const { std::ofstream(Logs() / nom) << texte; }
    bool Contient(const std::string& texte) { return ContientTrace(TextesTrace(m_Tracer), texte); }

    CurrentTestTracer m_Tracer; // a root of its own, which the test's root replaces
    testsupport::TempRoot m_Racine{"calcodeur"};
    CCalCodeurE3 calcul;
};

// One scan to simulate: the infrared lag in codes, the time stamp it starts from, and the result
// code Calcule must return.
struct CasDecalage
{
    double decalage;
    std::uint32_t debut;
    int resultat;
};

TEST_F(CalCodeur, TheIrLineLagOf403CodesGivesOneCoefficientPerCode)
{
    // Lags of 4.5 codes either side of 403 pass, while 7 codes either side give -18. Starting at
    // 16000000, the 24-bit stamps wrap 777216 ticks later.
    for (const CasDecalage& c : {
             CasDecalage{403, 1000, 0},
             CasDecalage{398.5, 1000, 0},
             CasDecalage{407.5, 1000, 0},
             CasDecalage{403, 16000000, 0}, // the time stamps wrap during the scan
             CasDecalage{396, 1000, -18},
             CasDecalage{410, 1000, -18},
         })
    {
        SScanCodeur scan;
        scan.decalage = c.decalage;
        scan.debut = c.debut;
        // A new calculator for every case, so that no raw value carries over from the one before.
        CCalCodeurE3 e3;
        fs::create_directories(m_Racine.path() / "Tq4400");
        scan.Ecrit(Logs());
        EXPECT_EQ(e3.Calcule("CalCod_tops.txt", "CalCod_rgb.txt", "CalCod_ir.txt", "CalCod_Infos.txt",
                             "Cod135.ini", false, false),
                  c.resultat)
            << c.decalage;
        if (c.resultat != 0)
            continue;
        // With a lag of 403 the turn falls between codes 96 and 97: 96 gives 499, and 97 gives
        // 500, which is written as 0.
        for (int code : {0, 96, 97, 250, 499})
            EXPECT_NEAR(Coefficient(code), std::fmod(code + c.decalage, 500.0), 0.01)
                << c.decalage << " " << code;
        // Without this, coefficients left by one case could satisfy the checks of the next.
        fs::remove(Ini());
    }
}

TEST_F(CalCodeur, ApsRunsTheEncoderBackward)
{
    SScanCodeur scan;
    scan.typePasseVue = 1;
    scan.arriere = true;
    scan.premierCode = 250;
    scan.decalage = 403.5; // half a code: the fraction between two tops counts the other way
    EXPECT_EQ(Calcule(scan, true), 0);
    EXPECT_NEAR(Coefficient(10), 413.5, 0.01);
    CCalCodeurE3 avant;
    // Reads the same files again as if the encoder ran forward. The expected values fit half a
    // code around 414: taken off when running backward for 413.5, added here for 414.5.
    EXPECT_EQ(avant.Calcule("CalCod_tops.txt", "CalCod_rgb.txt", "CalCod_ir.txt", "CalCod_Infos.txt",
                            "Cod135.ini", false, false),
              0);
    EXPECT_NEAR(Coefficient(10), 414.5, 0.01);
}

TEST_F(CalCodeur, AnInfraredTimeOnATopGivesThatTopsCodeInBothDirections)
{
    fs::create_directories(m_Racine.path() / "Tq4400");
    // The infrared line 96 codes behind the colour line: the time at which it saw each top's film
    // position falls on another top, whose code is the raw value whichever way the fraction counts.
    std::vector<CCalCodeurE3::STop> tops;
    // Tops are 31250 ticks apart, so the 3000000 ticks taken off the infrared times below are
    // exactly 96 tops. A top of code 100 thus meets the one of code 4, which is (100 + 404) % 500.
    for (int k = 0; k < 2669; ++k)
        tops.push_back({(70 + k) % 500, std::uint32_t(21500 + 31250 * k)});
    std::vector<CCalCodeurE3::SPerfo> rgb, ir;
    for (int q = 0; q < 2230; ++q)
    {
        // Integer division makes the perforations 15 or 16 lines apart. The times remain exactly
        // linear in the line number, so interpolating between perforations adds no error.
        const int ligne = 1687 + q * 156 / 10;
        rgb.push_back({std::uint32_t(3001000 + 2000 * ligne), ligne});
        ir.push_back({rgb.back().temps - 3000000, ligne});
    }
    for (bool avant : {true, false})
    {
        EXPECT_EQ(calcul.CalculeCoefficients(tops, rgb, ir, "Cod135.ini", avant), 0) << avant;
        // Exact equality is meant: a fraction wrongly taken as one whole interval would show as a
        // neighbouring code.
        for (int code = 0; code < CCalCodeurE3::NB_CODES; ++code)
            for (double valeur : calcul.ValeursBrutes()[std::size_t(code)])
                ASSERT_EQ(valeur, std::fmod(code + 404, 500.0)) << avant << " " << code;
    }
}

TEST_F(CalCodeur, DebugFilesAndIntermediateCoefficientsAreWrittenToTheLogs)
{
    calcul.Affecte_Debug(true);
    ASSERT_EQ(Calcule(SScanCodeur{}), 0);
    // Line i of the file holds code i, and the default lag of 403 makes code 3 give 406.
    EXPECT_EQ(testsupport::split_lines(testsupport::read_file(Logs() / "CoefE3.txt"))[3],
              "iCodeur=3 Coef=406.000000");
    const auto brutes = testsupport::split_lines(testsupport::read_file(Logs() / "CoefE3All.txt"));
    ASSERT_EQ(brutes.size(), 500u);
    // Only the start of the line is compared, because the other raw values of code 0 may follow on
    // it.
    EXPECT_EQ(brutes[0].rfind("iCodeur=0\t403.0", 0), 0u) << brutes[0];
    EXPECT_EQ(testsupport::split_lines(testsupport::read_file(Logs() / "Codeur.txt"))[1], "c[1]=3500");
    const auto perfos = testsupport::split_lines(testsupport::read_file(Logs() / "PerfoRGB.txt"));
    // Three views of 200 perforations, each ending ten lines before the band: the last one is left out.
    EXPECT_EQ(perfos.size(), 597u);
    EXPECT_TRUE(Contient("-Dbg ScanCalE3 vue 1 Debut=4784 Fin=7782"));
    EXPECT_EQ(perfos[0], "0=1509,1510000");
    EXPECT_TRUE(fs::exists(Logs() / "PerfoIR.txt"));
    EXPECT_TRUE(Contient("-Dbg ScanCalE3 Periode des perforations 14.85 lignes (15)")); // 99 periods / 100
}

TEST_F(CalCodeur, ThePeriodOfThePerforationsChoosesThePattern)
{
    // 99 intervals of 10 or 11 lines between the first and the hundredth crossing.
    for (auto [onze, periode] : {std::pair{60, "10.50 lignes (10)"}, {70, "10.60 lignes (11)"}})
    {
        SScanCodeur scan;
        // The first period holds the first crossing; the next 99 lie between it and the hundredth.
        std::vector<int> periodes(100, 10);
        // 60 intervals of 11 and 39 of 10 make 1050 lines, and 1050 / 100 is 10.50, which rounds
        // down to 10. With 70 of 11 the sum is 1060, and 10.60 rounds up to 11.
        std::fill(periodes.begin() + 1, periodes.begin() + 1 + onze, 11);
        scan.zones = {{1500, 3000, {}}, {3000, 0, periodes}, {1500, 3000, {}}};
        CCalCodeurE3 e3;
        scan.Ecrit(Logs());
        // The result code is left aside; only the traced period counts here.
        e3.Calcule("CalCod_tops.txt", "CalCod_rgb.txt", "CalCod_ir.txt", "CalCod_Infos.txt", "Cod135.ini",
                   false, false);
        // Both passes trace into the same tracer, so the two expected texts have to differ for the
        // second check to mean anything.
        EXPECT_TRUE(Contient(std::string("Periode des perforations ") + periode)) << periode;
    }
}

TEST_F(CalCodeur, AnEncoderFileThatCannotBeCreatedIsReportedAfterTheIntermediateFiles)
{
    SScanCodeur().Ecrit(Logs());
    // The folder "absent" is not created, so opening the ini file fails at the very end.
    // CoefE3.txt has been written by then, even though Affecte_Debug was not called.
    EXPECT_EQ(calcul.Calcule("CalCod_tops.txt", "CalCod_rgb.txt", "CalCod_ir.txt", "CalCod_Infos.txt",
                             (m_Racine.path() / "absent" / "Cod135.ini").c_str(), false, false),
              -54);
    EXPECT_TRUE(fs::exists(Logs() / "CoefE3.txt"));
}

// One damaged input: Calcule runs on a good scan in which a single file is removed or replaced.
// The name also matters, since a name starting with "flat" has its text generated in the loop.
struct CasFichier
{
    const char* nom;
    const char* fichier; // replaced
    std::string texte;   // empty: removed
    int resultat;
};

TEST_F(CalCodeur, BadInputFilesGetTheirResultCodes)
{
    // A well-formed line apart from 300 trailing spaces, so its length alone can explain the
    // refusal.
    const std::string longue = "         0\tcod:         1\ttm:      2500" + std::string(300, ' ') + "\n";
    // A missing file and an unreadable one have different codes: -10 and -11 for the tops, -12 and
    // -13 for RGB, -15 and -16 for infrared. The fall from 6000000 to 1000000 is too small to pass
    // for a counter wrap, unlike the one from 16777000 to 100 accepted further down.
    for (const CasFichier& c : {
             CasFichier{"no tops", "CalCod_tops.txt", "", -10},
             CasFichier{"no RGB", "CalCod_rgb.txt", "", -12},
             CasFichier{"no IR", "CalCod_ir.txt", "", -15},
             CasFichier{"top without time", "CalCod_tops.txt", "0\tcod: 1\n", -11},
             CasFichier{"time falling back", "CalCod_tops.txt", "0 cod:1 tm:6000000\n1 cod:2 tm:1000000\n",
                        -11},
             CasFichier{"code outside the turn", "CalCod_tops.txt", "0 cod:500 tm:2500\n", -11},
             CasFichier{"line too long", "CalCod_tops.txt", longue, -11},
             CasFichier{"RGB line without sum", "CalCod_rgb.txt", "0\tts: 1000\n", -13},
             CasFichier{"IR line without time", "CalCod_ir.txt", "0\tsum: 1000\n", -16},
             CasFichier{"no pixel count", "CalCod_Infos.txt", "0\n0\n1\n", -19},
             CasFichier{"flat RGB", "CalCod_rgb.txt", "", -19},
             CasFichier{"flat IR", "CalCod_ir.txt", "", -17},
         })
    {
        SScanCodeur scan;
        // Writes the whole set again, which repairs the file that the previous case removed or
        // replaced.
        scan.Ecrit(Logs());
        std::string texte = c.texte;
        // 8000 readable lines with one constant sum: reading succeeds, but there is no perforation
        // edge to find. The texts of these two cases are empty in the table, so this must run
        // before the test for removal.
        if (std::string(c.nom).rfind("flat", 0) == 0)
            for (int i = 0; i < 8000; ++i)
                texte += std::to_string(i) + " ts:" + std::to_string(1000 + 1000 * i) + " sum:2000000\n";
        if (texte.empty())
            fs::remove(Logs() / c.fichier);
        else
            Ecrit(c.fichier, texte);
        CCalCodeurE3 e3;
        EXPECT_EQ(e3.Calcule("CalCod_tops.txt", "CalCod_rgb.txt", "CalCod_ir.txt", "CalCod_Infos.txt",
                             "Cod135.ini", false, false),
                  c.resultat)
            << c.nom;
    }
    EXPECT_STREQ(CCalCodeurE3::Donne_TexteErreur(-19), "Error: No Known Pattern Type Found.");
    EXPECT_STREQ(CCalCodeurE3::Donne_TexteErreur(-54), "Error: Cannot Write Final Coefficients File");
    EXPECT_STREQ(CCalCodeurE3::Donne_TexteErreur(-2), "Unknown Error Code.");
}

// A file of the given lines, read back from the start.
std::FILE* Temporaire(const std::string& texte)
{
    // tmpfile deletes the file when it is closed, and closing it is left to the caller.
    std::FILE* f = std::tmpfile();
    std::fputs(texte.c_str(), f);
    // A stream needs repositioning between writing and reading; this also brings it back to the
    // first line.
    std::rewind(f);
    return f;
}

TEST_F(CalCodeur, TimeStampsUnwrapTheir24BitCounter)
{
    std::vector<CCalCodeurE3::STop> tops;
    std::FILE* f = Temporaire("0 cod:0 tm:16777000\n1 cod:1 tm:100\n2 cod:2 tm:9000000\n");
    ASSERT_TRUE(calcul.LectureTops(f, tops));
    std::fclose(f);
    ASSERT_EQ(tops.size(), 3u);
    // 100 is lower than 16777000, so 2^24 = 16777216 is added to it and to the stamps that follow:
    // 9000000 becomes 25777216.
    EXPECT_EQ(tops[1].temps, 16777316u);
    EXPECT_EQ(tops[2].temps, 25777216u);

    std::vector<CCalCodeurE3::SLigne> lignes;
    f = Temporaire(
        "0 ts:1000 sum:5\n1 ts:1150 sum:6\n2 ts:1300 sum:7\n3 ts:16777000 sum:8\n4 ts:500 sum:9\n");
    ASSERT_TRUE(calcul.LectureLignes(f, lignes));
    std::fclose(f);
    ASSERT_EQ(lignes.size(), 4u); // 150 ticks after the previous one: skipped
    // The gap is measured from the last line kept, not from the last one read: 1300 is only 150
    // ticks after the skipped 1150 but 300 after 1000, so it stays.
    EXPECT_EQ(lignes[1].niveau, 7u);
    EXPECT_EQ(lignes[3].temps, 16777716u);
    EXPECT_TRUE(Contient("Nb Données Invalides / Nb Données Valide=1/4"));
}

TEST_F(CalCodeur, ReadingStopsAtTheRecordCaps)
{
    std::string texte;
    // One record more than the cap of 32000. Reading still returns true: the surplus is dropped
    // without being an error.
    for (int k = 0; k <= 32000; ++k)
        texte += "cod:" + std::to_string(k % 500) + " tm:" + std::to_string(1000 + 2 * k) + "\n";
    std::vector<CCalCodeurE3::STop> tops;
    std::FILE* f = Temporaire(texte);
    ASSERT_TRUE(calcul.LectureTops(f, tops));
    std::fclose(f);
    EXPECT_EQ(tops.size(), 32000u);

    texte.clear();
    for (int i = 0; i <= 262144; ++i)
        texte += "ts:" + std::to_string(1000 + 201 * (i % 80000)) + " sum:1\n"; // wraps every 80000 lines
    std::vector<CCalCodeurE3::SLigne> lignes;
    f = Temporaire(texte);
    ASSERT_TRUE(calcul.LectureLignes(f, lignes));
    std::fclose(f);
    EXPECT_EQ(lignes.size(), 262144u);
    EXPECT_GT(lignes.back().temps, 3u * 16777216u);
}

TEST_F(CalCodeur, LevelsAreTheSumsPerPixelUpToFullScale)
{
    std::ofstream(Logs() / "infos.txt") << "1000\n0\n1\n";
    SScanCodeur scan;
    scan.Ecrit(Logs());
    // Called only to load the pixel count, 1000, which NormaliseSommes divides by. The tops file
    // does not exist, so the calculation goes no further, and its result is ignored.
    calcul.Calcule("absent.txt", "", "", "infos.txt", "Cod135.ini", false, false);
    std::vector<CCalCodeurE3::SLigne> lignes = {{1000, 777}, {2000, 5000000}, {3000, 2000}};
    int nombre = 0;
    ASSERT_TRUE(calcul.NormaliseSommes(lignes, nombre));
    EXPECT_EQ(nombre, 3);
    EXPECT_EQ(lignes[0].niveau, 777u); // the first line keeps its sum
    // 5000000 / 1000 is 5000, held at the 12-bit maximum of 4095.
    EXPECT_EQ(lignes[1].niveau, 4095u);
    EXPECT_EQ(lignes[2].niveau, 2u);
}

TEST_F(CalCodeur, FinalCoefficientsAreTheMeanOfTheAgreeingRawValues)
{
    auto& brutes = calcul.ValeursBrutes();
    // Gives every code one plausible value, so that only the codes changed below decide the
    // outcome.
    for (int c = 0; c < 500; ++c)
        brutes[std::size_t(c)] = {std::fmod(c + 403.0, 500.0)};
    // The mean of the three is 300.47, and 301.2 is 0.73 away from it. The two others are within
    // 0.5 and average 300.1.
    brutes[397] = {300, 300.2, 301.2}; // 300 + 500 - 403 = 397; 301.2 is too far from the mean
    brutes[96] = {499.5, 0.2, 0.4};    // both sides of the turn
    brutes[10] = {413, 413.7, 412.3};  // 412.3 and 413.7 exactly 0.5 from... no: mean 413
    std::array<double, 500> finaux{};
    ASSERT_TRUE(calcul.CalculeFinaux(finaux));
    EXPECT_NEAR(finaux[397], 300.1, 1e-9);
    // 499.5 lies 0.53 from the mean 500.03 of the three: only 500.2 and 500.4 count.
    EXPECT_NEAR(finaux[96], 0.3, 1e-9);
    EXPECT_NEAR(finaux[10], 413, 1e-9); // only the mean itself is strictly within 0.5

    brutes[10] = {413, 414}; // both exactly 0.5 from their mean 413.5
    // With the limit strict, neither value is kept, and a code left without any value makes the
    // whole calculation fail.
    EXPECT_FALSE(calcul.CalculeFinaux(finaux));
}

TEST_F(CalCodeur, FinalCoefficientsMustRiseByAtMostOneAndAHalfCodes)
{
    std::array<double, 500> finaux{};
    for (int k = 0; k < 500; ++k)
        finaux[std::size_t(k)] = std::fmod(k + 403.2, 500.0); // 96: 499.2, 97: 0.2
    finaux[97] = 0.3;                                         // a step of 1.1 across the turn
    EXPECT_TRUE(calcul.VerifieCoefficientsFinaux(finaux));
    // Code 199 holds 102.2, so this puts 104.2 after it, a step of 2, where the 1.1 above was
    // still accepted.
    finaux[200] = finaux[199] + 2; // 10 then 12
    EXPECT_FALSE(calcul.VerifieCoefficientsFinaux(finaux));
    // A fall, even of 0.1, is refused too: the coefficients have to increase along the turn.
    finaux[200] = finaux[199] - 0.1;
    EXPECT_FALSE(calcul.VerifieCoefficientsFinaux(finaux));
}

TEST_F(CalCodeur, RawValuesMustGatherAroundOneValue)
{
    auto& brutes = calcul.ValeursBrutes();
    for (int c = 0; c < 500; ++c)
        brutes[std::size_t(c)] = {100.0 + c, 100.1 + c, 100.3 + c};
    // The spread is 0.2 once 0.1 is read as 500.1; compared as plain numbers, the values would
    // seem 499.8 apart.
    brutes[7] = {499.9, 0.1, 499.95}; // across the turn
    EXPECT_TRUE(calcul.VerifieCoefficientsBruts());
    // Spread over 4 codes, these do not agree; an empty list is refused as well unless the slide
    // mode is on.
    brutes[8] = {400, 402, 404};
    EXPECT_FALSE(calcul.VerifieCoefficientsBruts());
    brutes[8] = {};
    EXPECT_FALSE(calcul.VerifieCoefficientsBruts());
    calcul.Affecte_Diapo(true);                              // a slide code has one value or none
    EXPECT_TRUE(calcul.VerifieCoefficientsBruts() == false); // codes with three values
    // Cuts longer lists to their first value and leaves the empty one of code 8 empty, so both
    // cases a slide allows are present.
    for (auto& v : brutes)
        v.resize(std::min<std::size_t>(v.size(), 1));
    EXPECT_TRUE(calcul.VerifieCoefficientsBruts());
}

TEST_F(CalCodeur, ASlideFillsItsCodesWithoutValueBetweenTheValidOnes)
{
    std::array<double, 500> finaux;
    // -1 marks a code without a value, which CompleteDiapo has to fill.
    finaux.fill(-1);
    for (int c = 100; c < 400; ++c)
        finaux[std::size_t(c)] = c + 0.25;
    // The 200 missing codes lie between values 201 apart over 201 steps, so each step is 1. Code 0
    // is reached as 500.25 and brought back to 0.25.
    calcul.CompleteDiapo(finaux);
    // From F(399) = 399.25 up to F(100) + 500 = 600.25 over codes 400..599.
    EXPECT_NEAR(finaux[400], 400.25, 1e-3);
    EXPECT_NEAR(finaux[499], 499.25, 1e-3);
    EXPECT_NEAR(finaux[0], 0.25, 1e-3);
    EXPECT_NEAR(finaux[99], 99.25, 1e-3);
    EXPECT_TRUE(calcul.VerifieCoefficientsFinaux(finaux));

    finaux.fill(-1);
    for (int c = 0; c < 300; ++c)
        finaux[std::size_t(c)] = c;
    // The run goes from F(299) = 299 to F(0) + 500 = 500 over 201 steps, so code 400 is 101 steps
    // on, at 400.
    calcul.CompleteDiapo(finaux); // code 0 valid: the run ends at 499
    EXPECT_NEAR(finaux[400], 400, 1e-3);
    EXPECT_TRUE(calcul.VerifieCoefficientsFinaux(finaux));
}

TEST_F(CalCodeur, ACodeKeepsAtMostAHundredRawValues)
{
    std::vector<CCalCodeurE3::STop> tops;
    // The first 200 tops all carry code 7, which offers it 200 raw values: 100 are kept, and the
    // other 100 are counted in the warning. The remaining tops cover codes 200 to 399 only.
    for (int k = 0; k < 400; ++k)
        tops.push_back({k < 200 ? 7 : (k % 500), std::uint32_t(1000 + 2000 * k)});
    std::vector<CCalCodeurE3::SPerfo> rgb, ir;
    for (int q = 0; q < 100; ++q)
    {
        rgb.push_back({std::uint32_t(1000 + 8000 * q), 8 * q});
        ir.push_back({std::uint32_t(1000 + 8000 * q + 20000), 8 * q});
    }
    EXPECT_EQ(calcul.CalculeCoefficients(tops, rgb, ir, "Cod135.ini", true), -20); // other codes have none
    EXPECT_EQ(calcul.ValeursBrutes()[7].size(), 100u);
    EXPECT_TRUE(Contient("#WRN ScanCalE3 100 valeurs au-dela de 100 par code ignorees"));
}

} // namespace

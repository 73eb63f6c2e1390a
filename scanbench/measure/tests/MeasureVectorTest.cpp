/*
 * Exercises CMeasureVector, a list of doubles used for profiles and curves. Make and Values
 * convert to and from std::vector, so a case is written as input, operation and expected list. One
 * table covers the operations that change a vector, a second the peak queries that return an index
 * or a count. Plain tests follow for statistics, names, regression, the per-thread scratch cell
 * and the text files, where the decimal point must survive a locale that writes a comma. Each test
 * builds its own vectors, but the locale test changes process-wide state and has to put it back.
 */
#include "measure/MeasureVector.h"

#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

CMeasureVector Make(const std::vector<double>& values)
{
    // The size must be set first: SetValue does not grow the vector, and a write past the end
    // would be lost.
    CMeasureVector v(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        v.SetValue(static_cast<int>(i), values[i]);
    return v;
}

std::vector<double> Values(const CMeasureVector& v)
{
    return std::vector<double>(v.Valeurs(), v.Valeurs() + v.Donne_Nombre());
}

// One row: a vector, an operation on it, the values it must leave.
struct ReshapeCase
{
    const char* name;
    std::vector<double> input;
    // Takes the vector by reference and changes it in place; operators that return a new vector
    // are assigned back to it.
    std::function<void(CMeasureVector&)> operation;
    std::vector<double> expected;
};

class MeasureVectorReshapeTest : public ::testing::TestWithParam<ReshapeCase>
{
};

TEST_P(MeasureVectorReshapeTest, LeavesTheExpectedValues)
{
    CMeasureVector v = Make(GetParam().input);
    GetParam().operation(v);
    const std::vector<double> got = Values(v);
    // Has to be an ASSERT: the loop indexes the expected list by the length of the result.
    ASSERT_EQ(got.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_DOUBLE_EQ(got[i], GetParam().expected[i]) << "index " << i;
}

// Each value equals its index, so an expected list also shows which positions were kept.
const std::vector<double> kTen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Several rows pass v as its own source, so those operations must not read what they have already
// overwritten. Upsample of n values gives 2n - 1: midpoints go between them, then an even position
// becomes (left + 2 * own + right) / 4 with a missing neighbour as 0, so the first is (0 + 2 +
// 1.5) / 4 = 0.875. ReplaceNonZero takes the other vector's value at the same index, 0 past its
// end, then multiplies: 5 becomes 2 * 2 = 4 and 7 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, MeasureVectorReshapeTest,
    ::testing::Values(
        ReshapeCase{"ExtractSwapsBounds",
                    kTen,
                    [](CMeasureVector& v) { v.Extract(CMeasureVector(v), 8, 3); },
                    {3, 4, 5, 6, 7, 8}},
        ReshapeCase{"ExtractCutsBothEnds", kTen,
                    [](CMeasureVector& v) { v.Extract(CMeasureVector(v), -5, 20); }, kTen},
        ReshapeCase{"ExtractPastTheEndIsEmpty",
                    kTen,
                    [](CMeasureVector& v) { v.Extract(CMeasureVector(v), 12, 15); },
                    {}},
        ReshapeCase{"ExtractFromItself", kTen, [](CMeasureVector& v) { v.Extract(v, 2, 4); }, {2, 3, 4}},
        ReshapeCase{"CropKeepsARange", kTen, [](CMeasureVector& v) { v.Crop(7, 100); }, {7, 8, 9}},
        ReshapeCase{"MovingAverageShrinksAtTheEnds",
                    {1, 2, 3, 4, 5, 6},
                    [](CMeasureVector& v) { v.MovingAverage(2); },
                    {1, 2, 3, 4, 4.5, 5.5}},
        ReshapeCase{"MaxFilterLooksOneAhead",
                    {1, 5, 2, 8, 3, 0},
                    [](CMeasureVector& v) { v.MaxFilter(1); },
                    {5, 5, 8, 8, 8, 3}},
        ReshapeCase{"MinFilterLooksOneAhead",
                    {4, 1, 6, 7, 9, 8},
                    [](CMeasureVector& v) { v.MinFilter(1); },
                    {1, 1, 1, 6, 7, 8}},
        ReshapeCase{
            "DeriveStartsAtZero", {1, 4, 9, 16}, [](CMeasureVector& v) { v.Derive(v); }, {0, 3, 5, 7}},
        ReshapeCase{"InterpolateInnerGap",
                    {2, 0, 0, 8},
                    [](CMeasureVector& v) { v.InterpolateGaps(); },
                    {2, 4, 6, 8}},
        ReshapeCase{"InterpolateFromAZeroStart",
                    {0, 0, 6},
                    [](CMeasureVector& v) { v.InterpolateGaps(); },
                    {0, 3, 6}},
        ReshapeCase{"InterpolateTowardsAZeroEnd",
                    {4, 0, 0},
                    [](CMeasureVector& v) { v.InterpolateGaps(); },
                    {4, 2, 0}},
        ReshapeCase{"NormalizeToBytes",
                    {10, 20, 30},
                    [](CMeasureVector& v) { v.Normalize(0, 255); },
                    {0, 127.5, 255}},
        ReshapeCase{
            "NormalizeFlatIsUnchanged", {5, 5, 5}, [](CMeasureVector& v) { v.Normalize(0, 255); }, {5, 5, 5}},
        // A non-zero low is added before the scale: {1, 2, 3} with the scale 5 gives (0 + 10) x 5 ...
        ReshapeCase{"NormalizeAddsTheLowBeforeTheScale",
                    {1, 2, 3},
                    [](CMeasureVector& v) { v.Normalize(10, 20); },
                    {50, 55, 60}},
        ReshapeCase{"UpsampleSmoothsTheEvenPositions",
                    {1, 2, 3},
                    [](CMeasureVector& v) { v.Upsample(v); },
                    {0.875, 1.5, 2.0, 2.5, 2.125}},
        ReshapeCase{"UpsampleOneValue", {8}, [](CMeasureVector& v) { v.Upsample(CMeasureVector(v)); }, {4}},
        ReshapeCase{"UpsampleNothing", {}, [](CMeasureVector& v) { v.Upsample(v); }, {}},
        ReshapeCase{
            "InsertValueAtTheFront", {1, 2}, [](CMeasureVector& v) { v.InsertValue(9, -3); }, {9, 1, 2}},
        ReshapeCase{"InsertValueInside", {1, 2}, [](CMeasureVector& v) { v.InsertValue(9, 1); }, {1, 9, 2}},
        ReshapeCase{"InsertValuePastTheEndAppends",
                    {1, 2},
                    [](CMeasureVector& v) { v.InsertValue(9, 7); },
                    {1, 2, 9}},
        ReshapeCase{"AjouteAppends", {1}, [](CMeasureVector& v) { v.Ajoute(3); }, {1, 3}},
        ReshapeCase{"InsertVectorInside",
                    {1, 2},
                    [](CMeasureVector& v) { v.InsertVector(Make({7, 8}), 1); },
                    {1, 7, 8, 2}},
        ReshapeCase{"InsertVectorPastTheEndAppends",
                    {1, 2},
                    [](CMeasureVector& v) { v.InsertVector(Make({7}), 3); },
                    {1, 2, 7}},
        ReshapeCase{
            "InsertVectorIntoItself", {1, 2}, [](CMeasureVector& v) { v.InsertVector(v, 1); }, {1, 1, 2, 2}},
        ReshapeCase{"ZeroWithinIsStrict",
                    {-2, -1, 0, 1.5, 2, 3},
                    [](CMeasureVector& v) { v.ZeroWithin(-2); },
                    {-2, 0, 0, 0, 2, 3}},
        ReshapeCase{"ZeroBelow", {-1, 2, 3}, [](CMeasureVector& v) { v.ZeroBelow(2); }, {0, 2, 3}},
        ReshapeCase{"ReplaceNonZeroThenScaleAll",
                    {0, 5, 6, 7},
                    [](CMeasureVector& v) { v.ReplaceNonZero(Make({1, 2, 3}), 2); },
                    {0, 4, 6, 0}},
        ReshapeCase{
            "ClampSwapsItsBounds", {-5, 0, 5, 15}, [](CMeasureVector& v) { v.Clamp(10, 0); }, {0, 0, 5, 10}},
        ReshapeCase{"InvertAndNegate",
                    {2, -4},
                    [](CMeasureVector& v)
                    {
                        // The reciprocals of 2 and -4 are 0.5 and -0.25; the negation then flips
                        // both signs.
                        v.Invert();
                        v.Negate();
                    },
                    {-0.5, 0.25}},
        ReshapeCase{"AbsAddMultiply",
                    {-2, 3},
                    [](CMeasureVector& v)
                    {
                        // The order matters: (|-2| + 1) * 3 = 9, while multiplying before adding
                        // would give 7.
                        v.Abs();
                        v.AddConstant(1);
                        v.MultiplyBy(3);
                    },
                    {9, 12}},
        ReshapeCase{"SubtractOverTheCommonLength",
                    {5, 5, 5},
                    [](CMeasureVector& v) { v -= Make({1, 2}); },
                    {4, 3, 5}},
        ReshapeCase{
            "MultiplyOverTheCommonLength", {2, 3}, [](CMeasureVector& v) { v *= Make({4, 5, 6}); }, {8, 15}},
        ReshapeCase{
            "SumKeepsTheLeftLength", {1, 1, 1}, [](CMeasureVector& v) { v = v + Make({2}); }, {3, 1, 1}},
        ReshapeCase{
            "DifferenceKeepsTheLeftLength", {1}, [](CMeasureVector& v) { v = v - Make({2, 9}); }, {-1}},
        ReshapeCase{"SetSizeGivesZeros", {4, 4}, [](CMeasureVector& v) { v.SetSize(3); }, {0, 0, 0}},
        ReshapeCase{"NegativeSizeIsEmpty", {4}, [](CMeasureVector& v) { v.SetSize(-2); }, {}},
        ReshapeCase{"OutOfRangeWritesChangeNothing",
                    {1, 2},
                    [](CMeasureVector& v)
                    {
                        *v.SetValue(-1, 7) += 1;
                        // Index 2 is the first past the end. As with -1, SetValue still returns a
                        // pointer that may be written through, but it leads to a scratch cell and
                        // not into the vector.
                        v.SetValue(2, 7);
                    },
                    {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PeakCase
{
    const char* name;
    std::vector<double> values;
    std::function<int(const CMeasureVector&)> query;
    // A count for the counting queries, a position for FindPeak, with -1 when there are fewer
    // peaks than asked for.
    int expected;
};

class MeasureVectorPeakTest : public ::testing::TestWithParam<PeakCase>
{
};

TEST_P(MeasureVectorPeakTest, Answers)
{
    EXPECT_EQ(GetParam().query(Make(GetParam().values)), GetParam().expected);
}

// A crossing is a run of values strictly above the level: 6 6, 7 and 9 make three, because 5 is
// not above 5. With a lower level as well, a peak ends only at or below it: in 6 4 7 1 8 the 4
// keeps the first peak open and the 1 closes it, so two are counted. FindPeak numbers the peaks
// from 0 and returns the first position of the largest value, 3 for the run 7 9 9.
INSTANTIATE_TEST_SUITE_P(
    Rows, MeasureVectorPeakTest,
    ::testing::Values(
        PeakCase{
            "CrossingsCountRuns", {6, 6, 1, 7, 5, 9}, [](auto& v) { return v.CountCrossingsAbove(5); }, 3},
        PeakCase{"CrossingsNone", {1, 5, 5}, [](auto& v) { return v.CountCrossingsAbove(5); }, 0},
        PeakCase{"PeaksWithHysteresis", {6, 4, 7, 1, 8}, [](auto& v) { return v.CountPeaks(5, 2); }, 2},
        PeakCase{"PeakOfTheSecondRun", {6, 1, 7, 9, 9, 2}, [](auto& v) { return v.FindPeak(1, 5); }, 3},
        PeakCase{"PeakMissing", {6, 1, 7, 9, 9, 2}, [](auto& v) { return v.FindPeak(2, 5); }, -1},
        PeakCase{"PeakFirstRun", {6, 8, 1}, [](auto& v) { return v.FindPeak(0, 5); }, 1},
        // 4 lies in (low, high]: the first peak stays open and 9 is its largest value.
        PeakCase{"HysteresisPeakStaysOpen", {6, 4, 9, 1, 7}, [](auto& v) { return v.FindPeak(0, 5, 2); }, 2},
        PeakCase{"HysteresisSecondPeak", {6, 4, 9, 1, 7}, [](auto& v) { return v.FindPeak(1, 5, 2); }, 4},
        PeakCase{"HysteresisMissing", {6, 4, 9}, [](auto& v) { return v.FindPeak(1, 5, 2); }, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeasureVectorTest, LevelBoundsWalkOutFromTheMiddle)
{
    // mean 5, level 5: values below it end each walk.
    const CMeasureVector v = Make({0, 1, 8, 9, 8, 2, 7});
    int left = 0, right = 0;
    // The factor multiplies the mean of 35 / 7 = 5. From the 9 in the middle the left walk stops
    // at the 1 and the right walk at the 2, so the 7 behind it is not reached. The bounds are the
    // first positions outside the level, not the last ones inside.
    v.FindLevelBounds(1.0, left, right);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 5);
    const CMeasureVector flat = Make({3, 3, 3});
    // Each value equals the level and is not below it, so both walks run off the ends and give -1
    // and the length.
    flat.FindLevelBounds(1.0, left, right);
    EXPECT_EQ(left, -1);
    EXPECT_EQ(right, 3);
}

TEST(MeasureVectorTest, ExtremaTakeTheFirstIndex)
{
    int index = -1;
    EXPECT_EQ(Make({3, 1, 1}).Donne_Minimum(&index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Make({3, 9, 9}).Donne_Maximum(&index), 9);
    EXPECT_EQ(index, 1);
    // Set back to -1 so that the 0 below is known to be written by the call. An empty vector thus
    // reports index 0, which is no valid position; check the length first.
    index = -1;
    EXPECT_EQ(CMeasureVector().Donne_Minimum(&index), 0.0);
    EXPECT_EQ(index, 0);
}

TEST(MeasureVectorTest, StatisticsOfAnEmptyVectorAreNotNumbers)
{
    const CMeasureVector empty;
    // The empty sum is 0.0, but the mean divides it by a count of 0, which gives NaN rather than
    // an error. Callers have to test for it.
    EXPECT_EQ(empty.Donne_Somme(), 0.0);
    EXPECT_TRUE(std::isnan(empty.Donne_Moyenne()));
    EXPECT_TRUE(std::isnan(empty.Donne_Variance()));
    EXPECT_EQ(empty.Donne_Valeur(0), 0.0);
}

TEST(MeasureVectorTest, VarianceIsThePopulationOne)
{
    const CMeasureVector v = Make({2, 4, 4, 4, 5, 5, 7, 9});
    EXPECT_DOUBLE_EQ(v.Donne_Moyenne(), 5);
    // The squared deviations from 5 add up to 32, and 32 / 8 = 4; dividing by n - 1 would give
    // about 4.57.
    EXPECT_DOUBLE_EQ(v.Donne_Variance(), 4);
    EXPECT_DOUBLE_EQ(v.Donne_EcartType(), 2);
    // The argument replaces the mean as the reference: the squared deviations from 4 add up to 40,
    // and 40 / 8 = 5.
    EXPECT_DOUBLE_EQ(v.Donne_Variance(4), 5);
}

TEST(MeasureVectorTest, ComparisonsOverTheCommonLength)
{
    const CMeasureVector v = Make({5, 5, 0});
    // Only the first two pairs are compared; the trailing 0 has no partner and cannot make the
    // result false.
    EXPECT_TRUE(v.IsAllGreaterOrEqual(Make({5, 4})));
    EXPECT_FALSE(v.IsAllGreaterOrEqual(Make({5, 6})));
    EXPECT_TRUE(v.IsAllLessOrEqual(Make({5, 9})));
    // Here the third pair exists, and 0 <= -1 fails.
    EXPECT_FALSE(v.IsAllLessOrEqual(Make({5, 9, -1})));
}

TEST(MeasureVectorTest, NamesStayWithTheirObject)
{
    CMeasureVector named = Make({1, 2});
    named.Affecte_Nom("profile");
    // The copy constructor takes the values and starts with an empty name.
    const CMeasureVector copy(named);
    EXPECT_EQ(copy.Donne_Nom(), "");
    EXPECT_EQ(Values(copy), Values(named));
    CMeasureVector destination;
    destination.Affecte_Nom("mine");
    destination = named;
    EXPECT_EQ(destination.Donne_Nom(), "mine");
    // Assigning from a temporary follows the same rule: the values are replaced and the name
    // stays.
    destination = Make({4});
    EXPECT_EQ(destination.Donne_Nom(), "mine");
    EXPECT_EQ(Values(destination), std::vector<double>{4});
}

TEST(MeasureVectorTest, BuiltFromUnsignedWords)
{
    // The last word is the largest 32-bit value. A double holds it exactly, while a detour through
    // a signed int would make it negative.
    const std::uint32_t words[] = {0, 7, 4294967295u};
    EXPECT_EQ(Values(CMeasureVector(words, 3)), (std::vector<double>{0, 7, 4294967295.0}));
    EXPECT_EQ(Values(CMeasureVector(4, 1.5)), (std::vector<double>{1.5, 1.5, 1.5, 1.5}));
    // A negative count gives an empty vector instead of a huge allocation.
    EXPECT_EQ(CMeasureVector(-3, 1.5).Donne_Nombre(), 0);
}

TEST(MeasureVectorTest, LinearRegressionFitsALine)
{
    double slope = 0, intercept = 0;
    // The positions 0 to 3 serve as x. Their mean is 1.5 and the mean of the values is 4, so the
    // slope is 9.7 / 5 = 1.94 and the intercept 4 - 1.5 * 1.94 = 1.09.
    const CMeasureVector fitted = Make({1.2, 2.8, 5.1, 6.9}).LinearRegression(slope, intercept);
    EXPECT_NEAR(slope, 1.94, 1e-12);
    EXPECT_NEAR(intercept, 1.09, 1e-12);
    ASSERT_EQ(fitted.Donne_Nombre(), 4);
    EXPECT_NEAR(fitted.Donne_Valeur(3), 3 * 1.94 + 1.09, 1e-12);
    // A single point has no spread in x, so the slope is 0 / 0; both outputs turn into NaN and do
    // not keep the earlier fit.
    Make({3}).LinearRegression(slope, intercept);
    EXPECT_TRUE(std::isnan(slope));
    EXPECT_TRUE(std::isnan(intercept));
}

TEST(MeasureVectorTest, ScratchWritesStayOnTheirThread)
{
    CMeasureVector v(1);
    // Index 5 is outside the single value, so this is a pointer to the scratch cell of the calling
    // thread.
    double* mine = v.SetValue(5, 1.0);
    double* theirs = nullptr;
    std::thread other([&] { theirs = CMeasureVector(1).SetValue(5, 2.0); });
    // The join must come before the comparison, because it makes the other thread's write to
    // theirs complete and visible here.
    other.join();
    EXPECT_NE(mine, theirs);
    // The other thread wrote 2.0 to its own cell; with one shared cell this would no longer read
    // 1.0.
    EXPECT_EQ(*mine, 1.0);
    // Reading out of range gives 0.0 and not what was left in the scratch cell.
    EXPECT_EQ(v.Donne_Valeur(5), 0.0);
}

TEST(MeasureVectorFileTest, RoundTripsThreeDecimals)
{
    testsupport::TempFolder folder;
    const std::string path = folder.file("curve.txt");
    // The extra 0.0004 is below the third decimal, so the text, and the value read back, is
    // exactly one million.
    ASSERT_TRUE(Make({1.5, -2.25, 1e6 + 0.0004}).SaveToFile(path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1.500\n-2.250\n1000000.000\n");
    // Starts with nine other values to show that loading replaces the contents and does not append
    // to them.
    CMeasureVector back(9, 9.0);
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(Values(back), (std::vector<double>{1.5, -2.25, 1e6}));
}

TEST(MeasureVectorFileTest, TextThatIsNoNumberReadsZero)
{
    testsupport::TempFolder folder;
    // A line always yields a value: abc and the empty line give 0, while leading blanks and text
    // after the number are ignored, so 7e1 reads as 70. The final line break does not start a
    // fifth line.
    const std::string path = folder.write("curve.txt", "2.5\nabc\n  7e1 units\n\n");
    CMeasureVector v;
    ASSERT_TRUE(v.LoadFromFile(path));
    EXPECT_EQ(Values(v), (std::vector<double>{2.5, 0, 70, 0}));
}

TEST(MeasureVectorFileTest, MissingFilesAndFoldersFail)
{
    testsupport::TempFolder folder;
    CMeasureVector v = Make({1});
    EXPECT_FALSE(v.LoadFromFile(folder.file("none.txt")));
    // A failed load leaves the old contents in place, so the caller still has a usable vector.
    EXPECT_EQ(v.Donne_Nombre(), 1);
    // Saving does not create the folders on the way to the file.
    EXPECT_FALSE(v.SaveToFile(folder.file("no/such/folder.txt")));
}

TEST(MeasureVectorFileTest, AFullDiskIsNoSavedFile)
{
    // On Linux this device opens normally and fails each write as if the disk were full; elsewhere
    // the test is skipped.
    if (!std::ifstream("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // So little text fits in an output buffer, so the error may show only when the buffer is
    // flushed or the file closed. SaveToFile must check that as well before it reports success.
    EXPECT_FALSE(Make({1, 2, 3}).SaveToFile("/dev/full"));
}

TEST(MeasureVectorFileTest, OneLineWithSemicolons)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Make({1.5, -2}).WriteToTextFile(file);
    // A stream open for both has to be repositioned between writing and reading, and the text is
    // read from its start.
    std::rewind(file);
    char line[100] = {};
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    std::fclose(file);
    // Unlike SaveToFile this writes six decimals, and a semicolon follows the last value too.
    EXPECT_STREQ(line, "1.500000;-2.000000;\n");
}

// A comma-decimal locale: the system's, or one compiled for the test when the
// machine has none installed.
class CommaLocale
{
  public:
    // Never throws or fails the test when no such locale can be set: the old one then stays in
    // force and active() tells the caller. The setting is process-wide, so other threads would see
    // it too.
    explicit CommaLocale(const testsupport::TempFolder& folder)
    {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        // Copied into a string because the text setlocale returns may be overwritten by the next
        // call.
        m_saved = current ? current : "C";
        if (std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            return;
        const std::string command =
            "localedef -i fr_FR -f ISO-8859-1 " + folder.file("fr_FR") + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        // LOCPATH must point to the folder before setlocale is called, or the freshly compiled
        // locale is not found there.
        m_path.emplace("LOCPATH", folder.path().string());
        std::setlocale(LC_NUMERIC, "fr_FR");
    }
    // The body runs before m_path is destroyed, so the saved locale is back in force before
    // LOCPATH changes again.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
    // Looks at what printf really produces, which covers each way through the constructor,
    // including a final setlocale that had no effect.
    bool active() const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return std::string(text) == "1,5";
    }

  private:
    std::string m_saved;
    std::optional<testsupport::ScopedEnv> m_path;
};

TEST(MeasureVectorFileTest, AFrenchLocaleStillWritesPoints)
{
    testsupport::TempFolder folder;
    // Declared after the folder and therefore destroyed first, so the locale is put back while its
    // compiled files still exist.
    CommaLocale french(folder);
    if (!french.active())
        GTEST_SKIP() << "no comma-decimal locale can be had";
    const std::string path = folder.file("curve.txt");
    ASSERT_TRUE(Make({1.5}).SaveToFile(path));
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1.500");
    CMeasureVector back;
    ASSERT_TRUE(back.LoadFromFile(path));
    // Reading must ignore the locale as well: a parser that expects a comma would stop at the
    // point and return 1.
    EXPECT_EQ(back.Donne_Valeur(0), 1.5);
}

} // namespace

/*
 * Exercises CMeasureImage, a grid of doubles that can be cut from a picture, built by size or
 * copied from another image. Small literal grids go in through MakeImage and come back through
 * Rows, so most expectations read as whole images. Parameterised tables cover the channel letters,
 * the row and column profiles and the histogram limits, while plain tests cover areas, indexing,
 * insertion, pattern products, normalising and the way back to a picture. Many cases sit at an
 * edge, because out-of-range positions, empty images and odd values each have a defined result
 * that callers can see.
 */
#include "measure/MeasureImage.h"

#include "rasterlib/Dib.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// An image from rows of values.
CMeasureImage MakeImage(const std::vector<std::vector<double>>& rows)
{
    // The first row sets the width, so the later rows must be at least as long; no rows at all
    // give a 0 x 0 image.
    CMeasureImage image(rows.empty() ? 0 : int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < image.Donne_Hauteur(); ++y)
        for (int x = 0; x < image.Donne_Largeur(); ++x)
            image.Affecte_Valeur(x, y, rows[std::size_t(y)][std::size_t(x)]);
    return image;
}

std::vector<std::vector<double>> Rows(const CMeasureImage& image)
{
    std::vector<std::vector<double>> rows;
    for (int y = 0; y < image.Donne_Hauteur(); ++y)
    {
        // The row is held in a local because the two pointers below point into it and must stay
        // valid while they are copied.
        const CMeasureVector row = image.Donne_Ligne(y);
        rows.emplace_back(row.Valeurs(), row.Valeurs() + row.Donne_Nombre());
    }
    return rows;
}

std::vector<double> RowValues(const CMeasureVector& v)
{
    return std::vector<double>(v.Valeurs(), v.Valeurs() + v.Donne_Nombre());
}

// A 24-bit picture whose pixel (x, y), y from the top, is (blue, green, red) = f(x, y).
CDib Picture(int width, int height, const std::function<std::array<int, 3>(int, int)>& f)
{
    CDib dib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto bgr = f(x, y);
            unsigned char* p = dib.PixelPtrTopLeft(x, y);
            // The cast keeps the low byte, so f should return values from 0 to 255.
            p[0] = static_cast<unsigned char>(bgr[0]);
            p[1] = static_cast<unsigned char>(bgr[1]);
            p[2] = static_cast<unsigned char>(bgr[2]);
        }
    return dib;
}

struct ChannelCase
{
    char letter;
    // Expected for the pixel blue 10, green 20, red 30. A is the sum, 60; L is 21 rather than the
    // plain mean of 20, so its channels are weighted.
    double value;
};

class MeasureImageChannelTest : public ::testing::TestWithParam<ChannelCase>
{
};

TEST_P(MeasureImageChannelTest, CutsTheChannelOfTheLetter)
{
    const CDib dib = Picture(2, 1,
                             [](int x, int) {
                                 return x == 0 ? std::array{10, 20, 30} : std::array{0, 0, 0};
                             });
    const CMeasureImage image(dib, GetParam().letter);
    // Two columns and one row, so a swapped width and height would show here.
    ASSERT_EQ(image.Donne_Taille(), CSize(2, 1));
    EXPECT_EQ(image.Donne_Valeur(0, 0), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Letters, MeasureImageChannelTest,
                         ::testing::Values(ChannelCase{'A', 60}, ChannelCase{'a', 60}, ChannelCase{'B', 10},
                                           ChannelCase{'b', 10}, ChannelCase{'G', 20}, ChannelCase{'V', 20},
                                           ChannelCase{'v', 20}, ChannelCase{'R', 30}, ChannelCase{'r', 30},
                                           ChannelCase{'L', 21}, ChannelCase{'l', 21}));

TEST(MeasureImageTest, RowsCountFromTheTopAndAreasAreCut)
{
    // The units digit is the column and the tens digit the row, so a misplaced value tells where
    // it came from.
    const CDib dib = Picture(4, 3, [](int x, int y) { return std::array{x + 10 * y, 0, 0}; });
    const CMeasureImage whole(dib, 'B');
    EXPECT_EQ(Rows(whole),
              (std::vector<std::vector<double>>{{0, 1, 2, 3}, {10, 11, 12, 13}, {20, 21, 22, 23}}));
    // Right and bottom are exclusive and get cut to the picture: columns 2 to 3 and rows 1 to 2
    // remain of this area.
    const CRect area(2, 1, 9, 9);
    EXPECT_EQ(Rows(CMeasureImage(dib, 'B', &area)), (std::vector<std::vector<double>>{{12, 13}, {22, 23}}));
    // The left edge, 5, already lies beyond the width of 4, so nothing is left and both dimensions
    // become 0.
    const CRect outside(5, 0, 9, 2);
    EXPECT_EQ(CMeasureImage(dib, 'B', &outside).Donne_Taille(), CSize(0, 0));
}

TEST(MeasureImageTest, EightBitPicturesGiveTheirByteAndOtherDepthsNothing)
{
    CDib grey(3, 1, 8);
    grey.PixelPtrTopLeft(1, 0)[0] = 77;
    // At 8 bits there is one byte per pixel, so it is returned as it is although the letter asks
    // for red.
    EXPECT_EQ(CMeasureImage(grey, 'R').Donne_Valeur(1, 0), 77);
    for (int bits : {1, 4, 16, 32})
    {
        const CDib other(3, 2, bits);
        EXPECT_EQ(CMeasureImage(other, 'A').Donne_Taille(), CSize(0, 0)) << bits << " bits";
    }
}

TEST(MeasureImageTest, CopiesTakeAnAreaButNotTheName)
{
    CMeasureImage source = MakeImage({{1, 2, 3}, {4, 5, 6}});
    source.Affecte_Nom("zone");
    // The top of -4 is cut to 0, which leaves row 0 with columns 1 and 2.
    const CRect area(1, -4, 3, 1);
    const CMeasureImage part(source, &area);
    EXPECT_EQ(Rows(part), (std::vector<std::vector<double>>{{2, 3}}));
    EXPECT_EQ(part.Donne_Nom(), "");
    CMeasureImage other;
    other.Affecte_Nom("mine");
    // Assignment replaces the values and the size, but the destination keeps the name it had.
    other = source;
    EXPECT_EQ(other.Donne_Nom(), "mine");
    EXPECT_EQ(Rows(other), Rows(source));
}

TEST(MeasureImageTest, FreshImagesHoldZerosAndReadByLinearIndex)
{
    CMeasureImage image(3, 2);
    EXPECT_EQ(image.Donne_Somme(), 0.0);
    // The linear index is x + width * y, so (0, 1) and (3, 0) both mean cell 3 in this image of
    // width 3.
    image.Affecte_Valeur(0, 1, 8);
    // Past the row's end is the next row; past the buffer is 0.0 and writes go nowhere.
    EXPECT_EQ(image.Donne_Valeur(3, 0), 8);
    // Index 3 + 3 * 1 = 6 is the first one past the six cells, so the sum below must stay at 8.
    image.Affecte_Valeur(3, 1, 5);
    EXPECT_EQ(image.Donne_Valeur(3, 1), 0.0);
    EXPECT_EQ(image.Donne_Somme(), 8);
    // A refused size also drops the old contents: the image is empty afterwards, not left at 3 x
    // 2.
    EXPECT_FALSE(image.SetSize(-1, 4));
    EXPECT_EQ(image.Donne_Nombre(), 0);
    // 10,000,000,000 cells are more than a 32-bit int can count, so the size must be refused
    // before the product is used.
    EXPECT_FALSE(image.SetSize(100000, 100000));
    EXPECT_EQ(image.Donne_Taille(), CSize(0, 0));
}

TEST(MeasureImageTest, ExtremaAreFoundAtTheirFirstPosition)
{
    // The 9 occurs twice; the scan runs row by row, so (1, 0) wins over (0, 1).
    const CMeasureImage image = MakeImage({{5, 9}, {9, 1}});
    CPoint at(-1, -1);
    EXPECT_EQ(image.Donne_Maximum(&at), 9);
    EXPECT_EQ(at, CPoint(1, 0));
    EXPECT_EQ(image.Donne_Minimum(&at), 1);
    EXPECT_EQ(at, CPoint(1, 1));
    // An empty image returns 0.0 and leaves the point untouched, so a caller has to set it
    // beforehand to tell the two cases apart.
    at = CPoint(-1, -1);
    EXPECT_EQ(CMeasureImage().Donne_Maximum(&at), 0.0);
    EXPECT_EQ(at, CPoint(-1, -1));
    EXPECT_DOUBLE_EQ(image.Donne_Moyenne(), 6);
    EXPECT_TRUE(std::isnan(CMeasureImage().Donne_Moyenne()));
}

struct ProfileCase
{
    // Becomes part of the test name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::function<CMeasureVector(const CMeasureImage&)> profile;
    std::vector<double> expected;
};

class MeasureImageProfileTest : public ::testing::TestWithParam<ProfileCase>
{
};

TEST_P(MeasureImageProfileTest, OfATwoByThreeImage)
{
    // Two rows and three columns: a profile by column has 3 values and one by row has 2, so mixing
    // up the directions changes the length too.
    const CMeasureImage image = MakeImage({{1, 8, 3}, {4, 2, 9}});
    EXPECT_EQ(RowValues(GetParam().profile(image)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MeasureImageProfileTest,
    ::testing::Values(
        ProfileCase{"Row", [](auto& i) { return i.Donne_Ligne(1); }, {4, 2, 9}},
        ProfileCase{"RowOutside", [](auto& i) { return i.Donne_Ligne(2); }, {}},
        ProfileCase{"Column", [](auto& i) { return i.Donne_Colonne(2); }, {3, 9}},
        ProfileCase{"ColumnOutside", [](auto& i) { return i.Donne_Colonne(-1); }, {}},
        ProfileCase{"ColumnMinima", [](auto& i) { return i.Donne_MinimumParColonne(); }, {1, 2, 3}},
        ProfileCase{"ColumnMaxima", [](auto& i) { return i.Donne_MaximumParColonne(); }, {4, 8, 9}},
        ProfileCase{"ColumnSums", [](auto& i) { return i.Donne_SommeParColonne(); }, {5, 10, 12}},
        ProfileCase{"ColumnMeans", [](auto& i) { return i.Donne_MoyenneParColonne(); }, {2.5, 5, 6}},
        ProfileCase{"RowMinima", [](auto& i) { return i.Donne_MinimumParLigne(); }, {1, 2}},
        ProfileCase{"RowMaxima", [](auto& i) { return i.Donne_MaximumParLigne(); }, {8, 9}},
        ProfileCase{"RowSums", [](auto& i) { return i.Donne_SommeParLigne(); }, {12, 15}},
        ProfileCase{"RowMeans", [](auto& i) { return i.Donne_MoyenneParLigne(); }, {4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

struct HistogramCase
{
    const char* name;
    double value;
    // Both ends are included: 100 to 200 makes 101 bins, and bin 0 stands for low.
    int low, high;
    int bins;
    int counted; // the bin that counts the value, -1 for none
};

class MeasureImageHistogramTest : public ::testing::TestWithParam<HistogramCase>
{
};

TEST_P(MeasureImageHistogramTest, CountsTruncatedValues)
{
    const HistogramCase& c = GetParam();
    // With a single pixel at most one bin may hold 1, so the loop also catches a value counted in
    // a wrong bin.
    const CMeasureVector bins = MakeImage({{c.value}}).Histogram(c.low, c.high);
    ASSERT_EQ(bins.Donne_Nombre(), c.bins);
    for (int i = 0; i < c.bins; ++i)
        EXPECT_EQ(bins.Donne_Valeur(i), i == c.counted ? 1.0 : 0.0) << "bin " << i;
}

// Truncation goes towards zero, so -0.5 lands in bin 0 where rounding down would leave it out. NaN
// and 1e300 have no int value and must be sorted out before the conversion. A range of 65537 bins
// is accepted; one of 65538, like a reversed one, gives an empty vector.
INSTANTIATE_TEST_SUITE_P(Rows, MeasureImageHistogramTest,
                         ::testing::Values(HistogramCase{"TopBin", 255.9, 0, 255, 256, 255},
                                           HistogramCase{"SmallNegativeInBinZero", -0.5, 0, 255, 256, 0},
                                           HistogramCase{"Above", 256, 0, 255, 256, -1},
                                           HistogramCase{"Below", -1, 0, 255, 256, -1},
                                           HistogramCase{"NotANumber", NAN, 0, 255, 256, -1},
                                           HistogramCase{"Huge", 1e300, 0, 255, 256, -1},
                                           HistogramCase{"Offset", 150, 100, 200, 101, 50},
                                           HistogramCase{"Reversed", 7, 10, 5, 0, -1},
                                           HistogramCase{"TooWide", 7, 0, 65537, 0, -1},
                                           HistogramCase{"Widest", 7, -65536, 0, 65537, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeasureImageTest, RowAndColumnWritesStayInside)
{
    CMeasureImage image(3, 2);
    CMeasureVector four(4, 7.0);
    // A negative row number writes to row 0, whereas row 2, just past the end, is ignored. The
    // fourth value has no column and is dropped.
    image.Affecte_Ligne(four, -3);
    image.Affecte_Ligne(four, 2);
    EXPECT_EQ(Rows(image), (std::vector<std::vector<double>>{{7, 7, 7}, {0, 0, 0}}));
    // A vector shorter than the column changes only the cells it has values for, so the lower one
    // stays 0.
    image.Affecte_Colonne(CMeasureVector(1, 5.0), 2);
    image.Affecte_Colonne(four, 3);
    EXPECT_EQ(Rows(image), (std::vector<std::vector<double>>{{7, 7, 5}, {0, 0, 0}}));
}

TEST(MeasureImageTest, InsertedRowsAndColumnsKeepTheOthersInOrder)
{
    CMeasureImage image = MakeImage({{1, 2, 3}, {4, 5, 6}});
    CMeasureVector column(2, 0.0);
    column.SetValue(0, 8);
    column.SetValue(1, 9);
    image.InsertColonne(column, 1);
    EXPECT_EQ(Rows(image), (std::vector<std::vector<double>>{{1, 8, 2, 3}, {4, 9, 5, 6}}));
    // Position 9 is past the end and appends. The image is 4 wide by now, so two values are filled
    // up with zeros.
    image.InsertLigne(CMeasureVector(2, 7.0), 9);
    // A negative position inserts at the front, and the fifth value is cut off.
    image.InsertLigne(CMeasureVector(5, 3.0), -1);
    EXPECT_EQ(Rows(image),
              (std::vector<std::vector<double>>{{3, 3, 3, 3}, {1, 8, 2, 3}, {4, 9, 5, 6}, {7, 7, 0, 0}}));
}

TEST(MeasureImageTest, PatternProductsOverTheOverlap)
{
    const CMeasureImage image = MakeImage({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    const CMeasureImage pattern = MakeImage({{1, 0}, {2, 5}});
    // The offset places the pattern's top left cell on image cell (1, 1), so it covers 5, 6, 8 and
    // 9.
    EXPECT_EQ(image.Correlation(pattern, 1, 1), 5 * 1 + 6 * 0 + 8 * 2 + 9 * 5);
    EXPECT_EQ(image.MatchCount(pattern, 1, 1), 0);
    EXPECT_EQ(image.MatchCount(pattern, 0, 0), 2); // the 1 and the 5
    EXPECT_EQ(Rows(image.Product(pattern, 1, 1)), (std::vector<std::vector<double>>{{5, 0}, {16, 45}}));
    // Half outside: only the overlap counts.
    EXPECT_EQ(image.Correlation(pattern, 2, -1), 3 * 2 + 0);
    // Only image cell (2, 0), a 3, meets pattern cell (0, 1), a 2; the product image shrinks to
    // that overlap instead of padding it.
    EXPECT_EQ(Rows(image.Product(pattern, 2, -1)), (std::vector<std::vector<double>>{{6}}));
    EXPECT_EQ(image.Correlation(pattern, 5, 5), 0);
}

TEST(MeasureImageTest, LocalDifferenceReachesTheEdgesByLinearIndex)
{
    CMeasureImage uniform(3, 3);
    uniform.Fill(10);
    // The image is its own source, so the differences must come from the old values: zeros already
    // written would turn up as differences of 10 in the centre.
    uniform.MaxLocalDifference(uniform);
    // Index 5 has a diagonal neighbour at index 9, past the nine cells, which counts as 0 and
    // gives 10. The centre, index 4, reaches index 8 at most and stays 0.
    EXPECT_EQ(Rows(uniform), (std::vector<std::vector<double>>{{0, 0, 0}, {0, 0, 10}, {10, 10, 10}}));
    CMeasureImage result;
    result.MaxLocalDifference(MakeImage({{0.5, 1.9, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 4}}));
    // RowValues are truncated first: 0.5 reads 0 and 1.9 reads 1.
    EXPECT_EQ(result.Donne_Valeur(0, 0), 1);
    EXPECT_EQ(result.Donne_Valeur(1, 1), 1);
    // Cell (1, 2) holds 1 and touches the 4 in the corner, hence 3.
    EXPECT_EQ(result.Donne_Valeur(1, 2), 3);
    // The corner's own 4 is compared with the zeros past the buffer, which outweighs its
    // difference of 3 from the ones beside it.
    EXPECT_EQ(result.Donne_Valeur(2, 3), 4);
}

TEST(MeasureImageTest, NormalizeMapsOntoTheRangeAndLeavesFlatImages)
{
    CMeasureImage flat(2, 2);
    // The minimum equals the maximum, so a scale would divide by zero; the values stay at 7 and
    // still sum to 28.
    flat.Fill(7);
    flat.Normalize(0, 255);
    EXPECT_EQ(flat.Donne_Somme(), 28);
    CMeasureImage image = MakeImage({{10, 20, 30}});
    // The scale is 255 / (30 - 10) = 12.75, so 20 becomes 10 * 12.75 = 127.5.
    image.Normalize(0, 255);
    EXPECT_EQ(Rows(image), (std::vector<std::vector<double>>{{0, 127.5, 255}}));
    // A non-zero low is added before the scale (5 here), not after it.
    CMeasureImage raised = MakeImage({{1, 2}, {3, 1}});
    raised.Normalize(10, 20);
    EXPECT_EQ(Rows(raised), (std::vector<std::vector<double>>{{50, 55}, {60, 50}}));
}

TEST(MeasureImageTest, PicturesOfValuesWrapToTheirLowByte)
{
    const CMeasureImage image = MakeImage({{256, 255.9, -1}, {0, 12.7, 511}});
    // CreateDib hands over a new object that the caller must delete, hence the unique_ptr.
    const std::unique_ptr<CDib> dib(image.CreateDib());
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->BitCount(), 24);
    // Values are truncated and then cut to 8 bits, not clamped: 256 gives 0, -1 gives 255 and 511
    // gives 255.
    const std::vector<int> expected = {0, 255, 255, 0, 12, 255};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const unsigned char* p = dib->PixelPtrTopLeft(x, y);
            const int e = expected[std::size_t(x + 3 * y)];
            EXPECT_EQ(p[0], e);
            EXPECT_EQ(p[1], e);
            EXPECT_EQ(p[2], e);
        }
    EXPECT_EQ(Rows(CMeasureImage(*dib, 'R')),
              (std::vector<std::vector<double>>{{0, 255, 255}, {0, 12, 255}}));
}

TEST(MeasureImageTest, SearchPatternWritesItsPicturesAndFindsNothing)
{
    testsupport::TempRoot root;
    CMeasureImage image(40, 40);
    image.Fill(200);
    for (int i = 0; i < 40; ++i)
        image.Affecte_Valeur(20, i, 10);
    EXPECT_EQ(image.SearchPattern(), 0);
    // The first call still returns normally but writes no picture, since the Diagnostics folder
    // does not exist yet.
    EXPECT_FALSE(std::filesystem::exists(root.file("Diagnostics/SearchPattern_Source.bmp")));
    root.folder("Diagnostics");
    // The same call again, now with the folder in place, so the pictures read below can only come
    // from this one.
    EXPECT_EQ(image.SearchPattern(), 0);
    CDib source, pattern;
    ASSERT_TRUE(source.ReadBMP(root.file("Diagnostics/SearchPattern_Source.bmp").c_str()));
    ASSERT_TRUE(pattern.ReadBMP(root.file("Diagnostics/SearchPattern_Pattern.bmp").c_str()));
    // Mode 200 lies above the middle: the threshold is 200 - 19, the dark line goes to 0.
    EXPECT_EQ(source.PixelPtrTopLeft(20, 5)[0], 0);
    // Away from the line the 200 lies above the threshold of 181 and goes to 255, so the source
    // picture holds black on white.
    EXPECT_EQ(source.PixelPtrTopLeft(3, 5)[0], 255);
    EXPECT_EQ(pattern.PixelPtrTopLeft(0, 0)[0], 255);
    EXPECT_EQ(pattern.PixelPtrTopLeft(12, 0)[0], 127);
    EXPECT_EQ(pattern.PixelPtrTopLeft(15, 2)[0], 0);
    EXPECT_EQ(pattern.PixelPtrTopLeft(2, 18)[0], 127);
}

} // namespace

/*
 * Checks CDibMark: how a position is clamped to its image and the colour read there, and how marks
 * are normalised, copied and drawn. The position tests use an image whose bytes encode their own
 * coordinates, so a wrong pixel shows up as a wrong colour. The drawing tests paint on a plain
 * QImage and compare single pixels with the background.
 */
#include "shell/DibMark.h"

#include "rasterlib/Dib.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace
{

// 24-bit, 5 x 4: the pixel at (x, y) from the top-left holds bytes x, y, 0x5A.
CDib CoordinateCoded()
{
    CDib dib(5, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
        {
            // Addressing from the top-left keeps y equal to the visible row, whatever order the
            // rows have in memory.
            unsigned char* pixel = dib.PixelPtrTopLeft(x, y);
            pixel[0] = static_cast<unsigned char>(x);
            pixel[1] = static_cast<unsigned char>(y);
            pixel[2] = 0x5A;
        }
    return dib;
}

struct PositionCase
{
    int x;
    int y;
    int clampedX;
    int clampedY;
};

class DibMarkPositionTest : public ::testing::TestWithParam<PositionCase>
{
};

// Each case gives a requested point and the one expected after clamping to x 0..4 and y 0..3. For
// example (9, 1) becomes (4, 1), so the colour read must be 4, 1, 0x5A; the request itself is
// still reported as successful.
TEST_P(DibMarkPositionTest, ClampedIntoTheImageWithThePixelsBytes)
{
    const PositionCase& c = GetParam();
    CDib dib = CoordinateCoded();
    CDibMark mark(0, 0, 0, 0);
    mark.Affecte_Dib(&dib);
    ASSERT_TRUE(mark.Affecte_Position(c.x, c.y));
    EXPECT_TRUE(mark.EstVisible());
    EXPECT_EQ(mark.Donne_Position(), QPoint(c.clampedX, c.clampedY));
    const std::array<std::uint8_t, 3> expected{static_cast<std::uint8_t>(c.clampedX),
                                               static_cast<std::uint8_t>(c.clampedY), 0x5A};
    EXPECT_EQ(mark.Donne_Couleur(), expected) << "memory order: blue, green, red";
}

INSTANTIATE_TEST_SUITE_P(Edges, DibMarkPositionTest,
                         ::testing::Values(PositionCase{2, 1, 2, 1}, PositionCase{-3, 1, 0, 1},
                                           PositionCase{2, -2, 2, 0}, PositionCase{9, 1, 4, 1},
                                           PositionCase{2, 4, 2, 3}, PositionCase{-1, -1, 0, 0},
                                           PositionCase{5, 4, 4, 3}, PositionCase{0, 3, 0, 3}));

TEST(DibMarkTest, InvalidImageOrUnreachablePixelReportsFalse)
{
    CDib empty;
    CDibMark mark(0, 0, 0, 0);
    mark.Affecte_Dib(&empty);
    // There are no dimensions to clamp to here, so the call fails yet the position is stored
    // unchanged.
    EXPECT_FALSE(mark.Affecte_Position(3, 4));
    EXPECT_EQ(mark.Donne_Position(), QPoint(3, 4)) << "the position is kept";

    // An 8-bit row of 4 pixels has no padding: three bytes from its last pixel
    // would run past the top row.
    CDib grey(4, 2, 8);
    mark.Affecte_Dib(&grey);
    EXPECT_FALSE(mark.Affecte_Position(3, 0));
    // From x = 1 the three bytes are 1, 2 and 3, which just fit the row of 4; from x = 3 they
    // would be 3, 4 and 5.
    EXPECT_TRUE(mark.Affecte_Position(1, 0));

    CDibMark unbound(0, 0, 0, 0);
    EXPECT_TRUE(unbound.Affecte_Position(-7, 1000)) << "without an image nothing is clamped";
    EXPECT_EQ(unbound.Donne_Position(), QPoint(-7, 1000));
}

TEST(DibMarkTest, RectangleMarkIsNormalisedAndCopied)
{
    // The corners are given in reverse, so 10 and 2 swap to left 2 and right 10, and 8 and 3 to
    // top 3 and bottom 8.
    CDibMark mark(10, 8, 2, 3);
    EXPECT_EQ(mark.Donne_Genre(), CDibMark::GENRE_RECTANGLE);
    EXPECT_EQ(mark.Donne_Rect().left, 2);
    EXPECT_EQ(mark.Donne_Rect().bottom, 8);
    mark.Affecte_PointChaud(1, 1);
    mark.Affecte_Position(4, 4);
    // The position set after construction and the visible state must travel with the copy, as well
    // as the rectangle.
    CDibMark copy(mark);
    EXPECT_EQ(copy.Donne_Rect().right, 10);
    EXPECT_EQ(copy.Donne_Position(), QPoint(4, 4));
    EXPECT_TRUE(copy.EstVisible());
}

TEST(DibMarkTest, DrawRectFramesBlackThenWhiteTwoPixelsIn)
{
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(qRgb(128, 128, 128));
    QPainter painter(&canvas);
    // QRect built from two points includes both corners, so the black frame lies on 2 and 12 and
    // the white one on 4 and 10. Pixels 3 and 5 keep the grey, which shows that the lines are one
    // pixel wide and nothing is filled.
    CDibMark::DrawRect(painter, QRect(QPoint(2, 2), QPoint(12, 12)));
    CDibMark::DrawRect(painter, QRect());
    painter.end();
    EXPECT_EQ(canvas.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(12, 7), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(3, 3), qRgb(128, 128, 128));
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(10, 6), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(128, 128, 128));
}

TEST(DibMarkTest, MissingResourceDrawsNothing)
{
    // The kind is icon even though no picture can be loaded for the id, and Draw must cope with
    // that.
    CDibMark mark(4242, true, nullptr);
    EXPECT_EQ(mark.Donne_Genre(), CDibMark::GENRE_ICONE);
    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(qRgb(1, 2, 3));
    QPainter painter(&canvas);
    mark.Draw(painter, QPoint(20, 20));
    painter.end();
    EXPECT_EQ(canvas.pixel(20, 20), qRgb(1, 2, 3));
}

} // namespace

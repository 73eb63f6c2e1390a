/*
 * Draws a small picture through CQzmImage onto a white canvas and reads single pixels back to pin
 * down what its flags do. The fixture loads the same sample before a test body runs, and a new
 * canvas is made per draw, so draws within a test share the picture's state but no pixels. The
 * last test covers which pictures SetImage accepts and what stays loaded after a refusal.
 */
#include "shell/QzmImage.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

namespace
{

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 200, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// 4 x 4: red top-left corner, a green bottom-right corner, blue elsewhere.
QPixmap Sample()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(kBlue);
    image.setPixel(0, 0, kRed);
    image.setPixel(3, 3, kGreen);
    return QPixmap::fromImage(image);
}

// White occurs nowhere in the sample, so a white pixel in the result means that Draw left that
// spot alone.
QImage Painted(CQzmImage& picture, QRect rect, unsigned flags)
{
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(kWhite);
    QPainter painter(&canvas);
    picture.Draw(painter, rect.x(), rect.y(), rect.width(), rect.height(), flags);
    return canvas;
}

class QzmImageTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(picture.SetImage(Sample(), CQzmImage::IMAGE_BITMAP)); }
    CQzmImage picture;
};

TEST_F(QzmImageTest, PlainDrawAtTheCornerClippedToTheRectangle)
{
    // The rectangle covers 2 to 4, so (4, 4) shows sample pixel (2, 2); unclipped, (5, 5) would
    // show the green (3, 3).
    const QImage image = Painted(picture, QRect(2, 2, 3, 3), 0);
    EXPECT_EQ(image.pixel(2, 2), kRed);
    EXPECT_EQ(image.pixel(4, 4), kBlue);
    EXPECT_EQ(image.pixel(5, 5), kWhite) << "clipped to the rectangle";
    EXPECT_EQ(picture.Donne_Largeur(), 4);
}

TEST_F(QzmImageTest, CentredAndStretched)
{
    // The margin is (20 - 4) / 2 = 8, so the sample covers 8 to 11.
    const QImage centred = Painted(picture, QRect(0, 0, 20, 20), CQzmImage::DESSIN_CENTRE);
    EXPECT_EQ(centred.pixel(8, 8), kRed);
    EXPECT_EQ(centred.pixel(11, 11), kGreen);
    EXPECT_EQ(centred.pixel(7, 7), kWhite);
    // Doubled to 8 x 8, a sample pixel becomes a 2 x 2 block: red fills 0 to 1 and green 6 to 7.
    const QImage stretched = Painted(picture, QRect(0, 0, 8, 8), CQzmImage::DESSIN_ETIRE | 0x2);
    EXPECT_EQ(stretched.pixel(1, 1), kRed);
    EXPECT_EQ(stretched.pixel(2, 2), kBlue);
    EXPECT_EQ(stretched.pixel(7, 7), kGreen);
    EXPECT_EQ(stretched.pixel(8, 8), kWhite);
}

TEST_F(QzmImageTest, TransparentColourIsTheTopLeftPixelUnlessSet)
{
    const QImage corner = Painted(picture, QRect(0, 0, 4, 4), CQzmImage::DESSIN_TRANSPARENT);
    EXPECT_EQ(corner.pixel(0, 0), kWhite);
    EXPECT_EQ(corner.pixel(1, 0), kBlue);
    // The setter returns the colour in force before, here the red corner; the mask keeps the alpha
    // byte out of the comparison.
    EXPECT_EQ(picture.SetTransparentColor(kBlue) & 0xffffff, kRed & 0xffffff);
    const QImage chosen = Painted(picture, QRect(0, 0, 4, 4), CQzmImage::DESSIN_TRANSPARENT);
    EXPECT_EQ(chosen.pixel(0, 0), kRed);
    EXPECT_EQ(chosen.pixel(1, 0), kWhite);
}

TEST_F(QzmImageTest, GreyKeepsTheTransparentColourOut)
{
    // Fractions are dropped: blue gives 11 x 255 / 100 = 28, red 30 x 255 / 100 = 76, and green 59
    // x 200 / 100 = 118.
    const QImage grey = Painted(picture, QRect(0, 0, 4, 4), CQzmImage::DESSIN_GRIS);
    EXPECT_EQ(grey.pixel(1, 0), qRgb(28, 28, 28)) << "(30 R + 59 G + 11 B) / 100";
    EXPECT_EQ(grey.pixel(0, 0), qRgb(76, 76, 76));
    EXPECT_EQ(grey.pixel(3, 3), qRgb(118, 118, 118));
    const QImage both =
        Painted(picture, QRect(0, 0, 4, 4), CQzmImage::DESSIN_GRIS | CQzmImage::DESSIN_TRANSPARENT);
    EXPECT_EQ(both.pixel(0, 0), kWhite);
    EXPECT_EQ(both.pixel(1, 0), qRgb(28, 28, 28));
}

TEST_F(QzmImageTest, DisabledLookInShadowWithAHighlightBelowRight)
{
    const QPalette palette = QApplication::palette();
    // The sample lies at 2 to 5 and its highlight one pixel further right and down, so the
    // highlight of the corner at (5, 5) shows at (6, 6).
    const QImage disabled = Painted(picture, QRect(2, 2, 10, 10), CQzmImage::DESSIN_INACTIF);
    EXPECT_EQ(disabled.pixel(2, 2), kWhite) << "the background colour stays clear";
    EXPECT_EQ(disabled.pixel(3, 2), palette.color(QPalette::Dark).rgb());
    EXPECT_EQ(disabled.pixel(6, 6), palette.color(QPalette::Light).rgb());
    EXPECT_EQ(disabled.pixel(7, 7), kWhite);
}

TEST_F(QzmImageTest, InconsistentFlagsAreRefusedAndTheOldImageKept)
{
    // A size of 7 x 5 differs from the sample's, so the width tells which picture is held after a
    // call.
    QImage other(7, 5, QImage::Format_RGB32);
    other.fill(kGreen);
    EXPECT_FALSE(picture.SetImage(QPixmap::fromImage(other), 0));
    EXPECT_FALSE(
        picture.SetImage(QPixmap::fromImage(other), CQzmImage::IMAGE_BITMAP | CQzmImage::IMAGE_ICONE));
    EXPECT_EQ(picture.Donne_Largeur(), 4);
    EXPECT_EQ(Painted(picture, QRect(0, 0, 4, 4), 0).pixel(0, 0), kRed);

    EXPECT_TRUE(
        picture.SetImage(QIcon(QPixmap::fromImage(other)), CQzmImage::IMAGE_ICONE | CQzmImage::IMAGE_PROPRE));
    EXPECT_EQ(picture.Donne_Largeur(), 7);
    EXPECT_EQ(picture.Donne_Hauteur(), 5);
    EXPECT_TRUE(picture.SetImage(std::monostate{}, 0)) << "no image needs no kind";
    EXPECT_TRUE(picture.EstVide());
}

} // namespace

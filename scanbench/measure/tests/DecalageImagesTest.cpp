/*
 * Checks four pieces of picture alignment: gathering a burst of shift clicks into one move,
 * composing a display from shifted and fixed bands, blending a picture with a moved second one,
 * and the ratio of two distances. The click tests run on a virtual clock, so time moves by
 * explicit steps. The picture tests paint a chart whose true line positions or shift are known,
 * call the function under test, and compare single pixels of the result with the source. Small
 * helpers at the top do the pixel comparisons, and a fixture struct holds the three bands and the
 * display they are composed into.
 */
#include "measure/DecalageImages.h"
#include "measure/MeasureImage.h"
#include "measure/RafaleDecalage.h"

#include "PaintedChart.h"

#include "platform/clock.h"
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace
{

using namespace std::chrono_literals;

const unsigned char* Px(const CDib& dib, int x, int y)
{
    return dib.PixelPtrTopLeft(x, y);
}

// Compares three bytes per pixel, so both pictures must be 24-bit and both positions must lie
// inside them.
bool MemePixel(const CDib& a, int ax, int ay, const CDib& b, int bx, int by)
{
    const unsigned char* p = Px(a, ax, ay);
    const unsigned char* q = Px(b, bx, by);
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

bool Blanc(const CDib& dib, int x, int y)
{
    const unsigned char* p = Px(dib, x, y);
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

// The column of the darkest pixel on a row.
int ColonneSombre(const CDib& dib, int y)
{
    // Starting at INT_MAX lets the first pixel win at once, and the strict comparison keeps the
    // leftmost column when several are equally dark. A picture without columns gives -1.
    int meilleure = -1;
    int niveau = INT_MAX;
    for (int x = 0; x < dib.Width(); ++x)
    {
        const unsigned char* p = Px(dib, x, y);
        if (p[0] + p[1] + p[2] < niveau)
        {
            niveau = p[0] + p[1] + p[2];
            meilleure = x;
        }
    }
    return meilleure;
}

TEST(RafaleDecalage, ABurstIsAppliedOnceAfterTheDelayWithoutAClick)
{
    platform::VirtualClock clock;
    // The virtual clock is installed before the burst object is built and outlives it, so the
    // delay is measured on time that moves by advance() alone and the test never sleeps.
    platform::ScopedClock installed(clock);
    CRafaleDecalage rafale(200);
    EXPECT_TRUE(rafale.Clic(1, 0)) << "the first click starts the timer";
    clock.advance(150ms);
    EXPECT_FALSE(rafale.Clic(1, 0));
    clock.advance(150ms);
    EXPECT_FALSE(rafale.Clic(1, 0));
    // 300 ms have passed since the first click but none since the third. A wait counted from the
    // first click would already have ended here.
    EXPECT_FALSE(rafale.Tick()) << "the third click restarted the wait";
    clock.advance(200ms);
    EXPECT_FALSE(rafale.Tick()) << "exactly the delay is not more than it";
    clock.advance(1ms);
    // The three clicks of (1, 0) arrive as one summed shift of (3, 0), 201 ms after the last of
    // them.
    EXPECT_EQ(rafale.Tick(), std::optional<CPoint>(CPoint(3, 0)));
    EXPECT_FALSE(rafale.EstArme());
    EXPECT_FALSE(rafale.Tick()) << "applied once";
    EXPECT_TRUE(rafale.Clic(0, 1)) << "the next burst starts the timer again";
    // Cancelling must drop the pending (0, 1) as well as the timer: a second later, far beyond the
    // 200 ms, nothing is applied and the pending shift reads zero.
    rafale.Annule();
    clock.advance(1s);
    EXPECT_FALSE(rafale.Tick());
    EXPECT_EQ(rafale.Donne_EnAttente(), CPoint(0, 0));
}

// Three bands of 100 rows stacked to fill a 600 x 300 display, with the CCD band between the two
// LED bands. The display is kept between calls to Compose, so a second composition has to
// overwrite what the first one left.
struct Bandes
{
    testcharts::Chart chart = PaintChart("led-ccd", {});
    CRect led1{0, 0, 600, 100};
    CRect ccd{0, 100, 600, 200};
    CRect led2{0, 200, 600, 300};
    CDib affichage{600, 300, 24};

    bool Compose(int s) { return decalage::ComposeBandes(chart.picture, affichage, led1, ccd, led2, s); }
};

TEST(ComposeBandes, TheLedLinesMoveWithTheShiftOverTheUnmovedCcdLine)
{
    Bandes b;
    const int ccd = int(b.chart.truth.number("ccd_line"));
    const int led = int(b.chart.truth.number("led_line"));
    struct Cas
    {
        int s;
        int ligneLed;
    };
    for (const Cas& cas : {Cas{0, led}, Cas{3, ccd}, Cas{-5, led - 5}, Cas{250, led + 250}})
    {
        ASSERT_TRUE(b.Compose(cas.s));
        // First and last rows of both LED bands, so a band that is one row short or long shows up.
        // The CCD band is probed at its own edge rows below.
        for (const int y : {0, 99, 200, 299})
            EXPECT_EQ(ColonneSombre(b.affichage, y), cas.ligneLed) << cas.s << " row " << y;
        for (const int y : {100, 199})
            EXPECT_EQ(ColonneSombre(b.affichage, y), ccd) << cas.s << " row " << y;
    }
}

TEST(ComposeBandes, ABandMovedLeftStartsAtZeroWithoutItsFirstColumnsAndRightLeavesWhiteBehind)
{
    Bandes b;
    // With a shift of -5, column x shows source column x + 5: column 0 shows 5, column 594 shows
    // 599, and columns 595 to 599 have no source left and turn white.
    ASSERT_TRUE(b.Compose(-5));
    for (const int y : {0, 250})
    {
        EXPECT_TRUE(MemePixel(b.affichage, 0, y, b.chart.picture, 5, y));
        EXPECT_TRUE(MemePixel(b.affichage, 594, y, b.chart.picture, 599, y));
        EXPECT_TRUE(Blanc(b.affichage, 595, y) && Blanc(b.affichage, 599, y));
    }
    EXPECT_TRUE(MemePixel(b.affichage, 599, 150, b.chart.picture, 599, 150)) << "the CCD band in place";
    // The same display is composed again, now to the right: column 4 shows source column 0, column
    // 599 shows 595, and columns 0 to 3 must be white instead of keeping pixels of the previous
    // composition.
    ASSERT_TRUE(b.Compose(4));
    EXPECT_TRUE(Blanc(b.affichage, 0, 0) && Blanc(b.affichage, 3, 299));
    EXPECT_TRUE(MemePixel(b.affichage, 4, 0, b.chart.picture, 0, 0));
    EXPECT_TRUE(MemePixel(b.affichage, 599, 299, b.chart.picture, 595, 299));
}

TEST(ComposeBandes, ABandShiftedByItsWidthOrMoreHasLeftThePicture)
{
    Bandes b;
    // 600 is the first shift that leaves no column of a 600-wide band visible. INT_MAX / 2 checks
    // a huge shift; adding the band width to it still fits in an int.
    for (const int s : {600, -600, 601, -5000, INT_MAX / 2})
    {
        ASSERT_TRUE(b.Compose(s));
        for (const int y : {0, 50, 99, 200, 299})
            for (const int x : {0, 300, 599})
                EXPECT_TRUE(Blanc(b.affichage, x, y)) << s << " at " << x << ", " << y;
        // The CCD band takes no part in the shift, so it must survive even when both LED bands
        // have left the picture.
        for (const int x : {0, 300, 599})
            EXPECT_TRUE(MemePixel(b.affichage, x, 150, b.chart.picture, x, 150)) << s;
    }
}

TEST(ComposeBandes, AnInvalidPictureComposesNothing)
{
    Bandes b;
    CDib vide;
    // The empty picture is tried first as the source and then as the destination; either one is
    // enough for a refusal.
    EXPECT_FALSE(decalage::ComposeBandes(vide, b.affichage, b.led1, b.ccd, b.led2, 0));
    EXPECT_FALSE(decalage::ComposeBandes(b.chart.picture, vide, b.led1, b.ccd, b.led2, 0));
}

// The sum of |blend - scan| over the picture, read with the toolkit.
double Ecart(const CDib& melange, const CDib& scan)
{
    // Both images are read with the same channel argument and must have the same size, because the
    // loop below uses one index for both and takes its end from the first.
    const CMeasureImage a(melange, 'A');
    const CMeasureImage b(scan, 'A');
    // Copied to get an image of the right size; its values are all overwritten in the loop.
    CMeasureImage difference(a);
    for (int i = 0; i < a.Donne_Nombre(); ++i)
        *difference.Donne_pValeurIndex(i) = a.Donne_Valeur(i) - b.Donne_Valeur(i);
    // Absolute values are taken before summing, otherwise opposite errors would cancel: +5 and -5
    // must count as 10, not 0.
    difference.Abs();
    return difference.Donne_Somme();
}

// Tries 13 x 13 shifts and keeps the one whose blend is closest to the scan. At the painted shift
// the moved prescan coincides with the scan, so mixing the two changes nothing and the difference
// is exactly zero.
TEST(MelangeDecale, TheBlendDiffersLeastFromTheScanAtThePaintedShift)
{
    testcharts::Chart scan = PaintChart("prescan-scan", {{"width", 120}, {"height", 90}});
    testcharts::Chart prescan = PaintChart("prescan-scan", {{"width", 120}, {"height", 90}, {"prescan", 1}});
    const CPoint attendu(int(scan.truth.number("shift_x")), int(scan.truth.number("shift_y")));
    // The blend starts as a copy of the scan to have its size and format. If the calls left it
    // untouched, every difference would be zero and the first shift tried, (-2, -6), would win.
    CDib melange(scan.picture);
    double meilleur = 1e300;
    CPoint trouve;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -2; dx <= 10; ++dx)
        {
            ASSERT_TRUE(decalage::MelangeDecale(melange, scan.picture, prescan.picture, 4, CPoint(dx, dy)));
            const double e = Ecart(melange, scan.picture);
            // The strict comparison keeps the first of equal minima, so another shift giving zero
            // earlier in the scan order would be reported instead of the painted one.
            if (e < meilleur)
            {
                meilleur = e;
                trouve = CPoint(dx, dy);
            }
        }
    EXPECT_EQ(trouve, attendu);
    EXPECT_EQ(meilleur, 0.0);
}

TEST(MelangeDecale, WhereTheMovedPictureDoesNotReachTheFirstPictureShows)
{
    testcharts::Chart scan = PaintChart("prescan-scan", {{"width", 80}, {"height", 60}});
    testcharts::Chart autre = PaintChart("coordinates", {{"width", 80}, {"height", 60}});
    CDib melange(scan.picture);
    // A full-opacity blend at a large shift first, then a small one: nothing of the first may remain.
    ASSERT_TRUE(decalage::MelangeDecale(melange, scan.picture, autre.picture, 8, CPoint(-20, 10)));
    ASSERT_TRUE(decalage::MelangeDecale(melange, scan.picture, autre.picture, 8, CPoint(7, -3)));
    // Memory rows: a shift of -3 leaves the top three rows; 7 columns on the left are not reached.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
        {
            // A pixel is reached when its source, 7 columns to the left and 3 rows higher, lies
            // inside the moved picture.
            const bool atteint = x >= 7 && y >= 3;
            if (!atteint)
            {
                EXPECT_TRUE(MemePixel(melange, x, y, scan.picture, x, y)) << x << ", " << y;
            }
        }
    // Seen from the top left, the source is (30 - 7, 30 - 3) = (23, 27). The vertical shift counts
    // in memory rows, so a negative one moves the picture down on the display.
    EXPECT_TRUE(MemePixel(melange, 30, 30, autre.picture, 23, 27)) << "step 8 shows the moved picture";
}

TEST(MelangeDecale, AnInvalidSecondPictureLeavesTheBlendAlone)
{
    testcharts::Chart scan = PaintChart("prescan-scan", {{"width", 40}, {"height", 30}});
    CDib melange(40, 30, 24);
    // A recognisable fill: any write to the blend before the second picture is checked would
    // replace it.
    melange.Fill24Bits(0x123456);
    CDib vide;
    EXPECT_FALSE(decalage::MelangeDecale(melange, scan.picture, vide, 4, CPoint(0, 0)));
    // The first byte in memory is blue, and the fill colour carries blue in its high byte, hence
    // 0x12 and not 0x56.
    EXPECT_EQ(Px(melange, 5, 5)[0], 0x12) << "blue of 0x123456";
}

TEST(RapportDistances, TheSecondDistanceOverTheFirstOrZeroWithoutAFirstDistance)
{
    struct Cas
    {
        int x1, x2, x3, x4;
        double rapport;
    };
    // The first case is (880 - 120) / (900 - 100) = 760 / 800 = 0.95, and swapping the ends of
    // both pairs gives the same ratio. With 300 and 300 the first distance is zero, and the answer
    // is 0 instead of a division by zero.
    for (const Cas& c : {Cas{100, 900, 120, 880, 0.95}, Cas{900, 100, 880, 120, 0.95},
                         Cas{300, 300, 120, 880, 0.0}, Cas{0, 10, 0, 20, 2.0}})
        EXPECT_DOUBLE_EQ(decalage::RapportDistances(c.x1, c.x2, c.x3, c.x4), c.rapport)
            << c.x1 << " " << c.x2;
}

} // namespace

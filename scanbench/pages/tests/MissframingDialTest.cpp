/*
 * Checks the dialog that lets an operator correct a frame's horizontal offset, using plain
 * coloured bitmaps so that a single pixel tells which part of the picture it belongs to.
 * Initialise joins the previous, current and next frames into one picture and outlines the given
 * place in red. Steps then move a current offset, which is handed out only after OK or Continue,
 * and the rendering scales the picture and adds the corrected place in yellow.
 */
#include "pages/MissframingDial.h"

#include "rasterlib/Dib.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

CDib Plain(int width, int height, COLORREF colour)
{
    CDib dib(width, height, 24);
    dib.Fill24Bits(colour);
    return dib;
}

// The 24-bit pixels are stored blue first, so the bytes are swapped back for RGB.
COLORREF At(const CDib& dib, int x, int y)
{
    const unsigned char* p = dib.PixelPtrTopLeft(x, y);
    return RGB(p[2], p[1], p[0]);
}

const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kWhite = RGB(250, 250, 250);
const COLORREF kBlack = RGB(0, 0, 0);

// With no previous frame, a black area as wide as the frame takes its place: x 0 to 59, a gap of
// 20, the frame at 80 to 139, a gap of 20, then the next one at 160 to 209. The offset of 100 puts
// the red outline's left edge near x 180, clear of the sampled points.
TEST(Missframing, TheFirstFrameKeepsABlackGapOfItsOwnWidthOnTheLeft)
{
    const CDib frame = Plain(60, 40, kGrey);
    const CDib next = Plain(50, 40, kWhite);
    CMissframingDial dialog;
    dialog.Initialise(nullptr, frame, &next, 100);
    const CDib& picture = *dialog.Donne_Composition();
    ASSERT_EQ(picture.Width(), 60 + 60 + 50 + 40);
    ASSERT_EQ(picture.Height(), 40);
    EXPECT_EQ(dialog.Donne_RectCadre(), CRect(80, 0, 140, 40));
    for (int x : {0, 30, 79})
        EXPECT_EQ(At(picture, x, 20), kBlack) << x;
    EXPECT_EQ(At(picture, 85, 20), kGrey);
    EXPECT_EQ(At(picture, 165, 20), kWhite);
    EXPECT_EQ(At(picture, 150, 20), kBlack) << "the gap before the next frame";
    EXPECT_EQ(dialog.Donne_Decalage(), 100);
}

TEST(Missframing, TheGivenPlaceIsOutlinedInRedTwoPixelsWide)
{
    const CDib previous = Plain(30, 20, kWhite);
    const CDib frame = Plain(30, 20, kGrey);
    CMissframingDial dialog;
    dialog.Initialise(&previous, frame, nullptr, -4);
    const CDib& picture = *dialog.Donne_Composition();
    // The frame's place is x 50 .. 79; moved by -4: 46 .. 75.
    EXPECT_EQ(At(picture, 46, 10), CMissframingDial::ROUGE);
    EXPECT_EQ(At(picture, 45, 10), CMissframingDial::ROUGE);
    EXPECT_EQ(At(picture, 75, 10), CMissframingDial::ROUGE);
    EXPECT_EQ(At(picture, 76, 10), CMissframingDial::ROUGE);
    EXPECT_EQ(At(picture, 60, 0), CMissframingDial::ROUGE);
    EXPECT_EQ(At(picture, 60, 19), CMissframingDial::ROUGE);
    EXPECT_EQ(At(picture, 47, 10), kBlack);
    EXPECT_EQ(At(picture, 60, 10), kGrey);
    EXPECT_EQ(frame.Width(), 30) << "the caller's bitmaps stay as they were";
}

TEST(Missframing, StepsClampAtThreeHundredEitherWayAndCancelGivesBackTheGivenOffset)
{
    struct Case
    {
        int start;
        std::vector<int> steps;
        int current;
    };
    // 296 + 10 would be 306 and -296 - 6 would be -302; both stop at the limit. The case from 0
    // adds up freely, 2 + 2 - 10 = -6.
    for (const Case& c : {Case{296, {10}, 300}, Case{296, {10, 10}, 300}, Case{-296, {-10}, -300},
                          Case{-296, {-2, -2, -2}, -300}, Case{0, {2, 2, -10}, -6}, Case{298, {2}, 300}})
    {
        const CDib frame = Plain(10, 10, kGrey);
        CMissframingDial dialog;
        dialog.Initialise(nullptr, frame, nullptr, c.start);
        for (int step : c.steps)
            dialog.OnPas(step);
        EXPECT_EQ(dialog.Donne_DecalageCourant(), c.current) << c.start;
        // Cancel restores the given offset as the result but leaves the current one alone, so
        // Continue can still hand it over afterwards.
        EXPECT_EQ(dialog.OnCancel(), 2);
        EXPECT_EQ(dialog.Donne_Decalage(), c.start);
        EXPECT_EQ(dialog.OnContinue(), CMissframingDial::IDC_CONTINUE);
        EXPECT_EQ(dialog.Donne_Decalage(), c.current);
    }
}

TEST(Missframing, TheYellowOutlineIsPaintedAtTheScaledCorrectedPlace)
{
    const CDib previous = Plain(100, 80, kWhite);
    const CDib frame = Plain(100, 80, kGrey);
    const CDib next = Plain(100, 80, kWhite);
    CMissframingDial dialog;
    dialog.Initialise(&previous, frame, &next, 0);
    dialog.OnPas(10);
    dialog.OnOK();
    EXPECT_EQ(dialog.Donne_Decalage(), 10);
    // The picture (340 x 80) fitted into 170 x 100: scale 0.5, centred vertically.
    const CMissframingDial::SDessin drawing = dialog.Calcule(170, 100);
    EXPECT_EQ(drawing.interieur, CRect(0, 30, 170, 70));
    EXPECT_FLOAT_EQ(drawing.echelle, 0.5f);
    EXPECT_EQ(drawing.jaune, CRect(65, 30, 115, 70));
    const auto painted = dialog.Rendu(170, 100);
    // The yellow outline grows outwards by three pixels and keeps that width whatever the scale.
    // The right edge of the rectangle, 115, is exclusive, so the first yellow column there is 114.
    for (int grown = 0; grown < 3; ++grown)
    {
        EXPECT_EQ(At(*painted, 65 - grown, 50), CMissframingDial::JAUNE) << grown;
        EXPECT_EQ(At(*painted, 114 + grown, 50), CMissframingDial::JAUNE) << grown;
        EXPECT_EQ(At(*painted, 90, 30 - grown), CMissframingDial::JAUNE) << grown;
    }
    EXPECT_EQ(At(*painted, 90, 10), kBlack) << "above the picture";
    EXPECT_EQ(At(*painted, 90, 50), kGrey);
    // At scale 1 the red outline of the given place (x 120 .. 219) stands beside the yellow one (130 .. 229,
    // three wide).
    const auto whole = dialog.Rendu(340, 80);
    EXPECT_EQ(At(*whole, 119, 40), CMissframingDial::ROUGE);
    EXPECT_EQ(At(*whole, 120, 40), CMissframingDial::ROUGE);
    EXPECT_EQ(At(*whole, 130, 40), CMissframingDial::JAUNE);
    // The place ends at 229, so the three yellow columns are 229 to 231 and 232 is the black gap
    // again.
    EXPECT_EQ(At(*whole, 231, 40), CMissframingDial::JAUNE);
    EXPECT_EQ(At(*whole, 232, 40), kBlack);
}

} // namespace

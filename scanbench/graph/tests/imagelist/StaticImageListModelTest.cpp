/*
 * Drives the thumbnail strip's model directly with made-up mouse, wheel and timer events, then
 * reads back its layout, its state and the pixels of the composed image. Photos are added first, a
 * size is given, and the composed image is built; a change of marks, size mode or rotation calls
 * for another build before pixels are read again. Rows of the composed image count from its bottom
 * while the mouse and the pixel helper count from the top, so many checks convert between the two.
 * Time comes from a virtual clock, which lets the wheel test set the exact gap between turns.
 */
#include "graph/StaticImageListModel.h"

#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{

// Makes an evenly coloured photo, so any thumbnail pixel that is not this grey must come from a
// frame or the background, however the photo was scaled.
std::unique_ptr<CDib> Photo(int width, int height, unsigned char grey = 90)
{
    auto photo = std::make_unique<CDib>(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            unsigned char* p = photo->PixelPtrTopLeft(x, y);
            p[0] = p[1] = p[2] = grey;
        }
    return photo;
}

// Channels are in the order they are stored in the bitmap, so {0, 0, 255} is red.
struct Bgr
{
    unsigned char b, g, r;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};

Bgr At(const CDib& dib, int x, int yFromTop)
{
    const unsigned char* p = dib.PixelPtrTopLeft(x, yFromTop);
    return {p[0], p[1], p[2]};
}

// The clock is declared before the object that installs it, and both before the strip. Members are
// destroyed in reverse, so the strip goes first and the clock outlives its installation.
class StaticImageListModelTest : public ::testing::Test
{
  protected:
    void Fill(int count, int width, int height)
    {
        for (int i = 0; i < count; ++i)
            strip.AddImage(Photo(width, height));
    }
    // A point inside item i of the view (the composed image shown from its top).
    std::pair<int, int> Inside(int i)
    {
        const CRect place = strip.Item(i).place;
        const int composedHeight = strip.Composee()->Height();
        // Turns a bottom-based row into one seen from the top: the height minus place.bottom is
        // the thumbnail's upper edge, 10 goes a little way into it, and the scrolled-off rows are
        // subtracted. The item has to be in view for the point to hit it, and the image must have
        // been composed.
        const int row = composedHeight - place.bottom + 10 - strip.PremiereLigneVisible();
        return {place.left + 10, strip.Zone(StaticImageListModel::ZoneVue).top + row};
    }
    // Sends the move first, as a real mouse would, so the model knows what is under the pointer
    // when the button goes down.
    void Click(int x, int y)
    {
        strip.OnMouseMove(x, y);
        strip.OnLButtonDown(x, y);
        strip.OnLButtonUp(x, y);
    }

    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    StaticImageListModel strip;
};

// Four columns with five gaps of 8 leave (400 - 40) / 4 = 90 per thumbnail, and a 200 x 300 photo
// makes that 135 high. Two rows with three gaps come to 270 + 24 = 294.
TEST_F(StaticImageListModelTest, SevenPortraitPhotosMakeTwoRowsOfFour)
{
    Fill(7, 200, 300);
    ASSERT_TRUE(strip.PrepareImages(400));
    ASSERT_NE(strip.Composee(), nullptr);
    EXPECT_EQ(strip.Colonnes(), 4);
    EXPECT_EQ(strip.Composee()->Width(), 400);
    EXPECT_EQ(strip.Composee()->Height(), 294);
    // Places count rows from the bottom of the composed image.
    EXPECT_EQ(strip.Item(0).place, CRect(8, 294 - 8 - 135, 98, 294 - 8));
    EXPECT_EQ(strip.Item(3).place, CRect(302, 151, 392, 286));
    // The fifth photo starts the second row, which is the lower one and therefore has the smaller
    // row numbers.
    EXPECT_EQ(strip.Item(4).place, CRect(8, 8, 98, 143));
    EXPECT_EQ(At(*strip.Composee(), 4, 4), (Bgr{255, 255, 255}));
    EXPECT_EQ(At(*strip.Composee(), 50, 100), (Bgr{90, 90, 90}));
}

TEST_F(StaticImageListModelTest, ColumnsFollowTheSizeModeAndTheOrientation)
{
    Fill(7, 300, 200);
    EXPECT_EQ(strip.Colonnes(), 3);
    ASSERT_TRUE(strip.PrepareImages(400));
    // (400 - 32) / 3 = 122 wide, 81 high.
    EXPECT_EQ(strip.Item(0).place.Width(), 122);
    EXPECT_EQ(strip.Item(0).place.Height(), 81);

    // A photo without pixels gives no proportion to work from, so the strip falls back to 1.5 and
    // four columns.
    StaticImageListModel none;
    none.AddImage(std::make_unique<CDib>());
    EXPECT_EQ(none.Colonnes(), 4);
    EXPECT_DOUBLE_EQ(none.Proportion(), 1.5);
}

TEST_F(StaticImageListModelTest, TooNarrowAStripBuildsNothing)
{
    // Portrait photos take four columns, whose five gaps of 8 already need 40 pixels, more than
    // the 30 offered.
    Fill(3, 200, 300);
    EXPECT_FALSE(strip.PrepareImages(30));
    EXPECT_EQ(strip.Composee(), nullptr);
}

TEST_F(StaticImageListModelTest, LabelsNameBothFrameNumbers)
{
    struct Case
    {
        int first;
        bool half;
        int second;
        int firstIndex;
        int secondIndex;
        const char* label;
    };
    // The values -1, -2 and -3 print as 00, X and XX, and 255 prints as unk with no half-frame
    // letter. The A goes to the first number when the half flag is set and otherwise to the
    // second. Frame numbers are padded to two places with a space, and indexes to three with
    // zeros, so 1234 simply runs longer.
    const std::vector<Case> cases = {
        {-3, true, 1, 5, 6, "XXA(005) /  1(006)"},     {255, false, 255, 1, 2, "unk(001) / unk(002)"},
        {-1, false, -2, 3, 4, "00(003) / XA(004)"},    {12, true, 13, 7, 8, "12A(007) / 13(008)"},
        {-2, false, 255, 10, 11, "X(010) / unk(011)"}, {5, false, -3, 123, 1234, " 5(123) / XXA(1234)"}};
    for (const Case& c : cases)
    {
        ImageListItem item;
        item.premierNumero = c.first;
        item.demi = c.half;
        item.secondNumero = c.second;
        item.premierIndex = c.firstIndex;
        item.secondIndex = c.secondIndex;
        EXPECT_EQ(item.Libelle(), c.label);
    }
    Fill(1, 10, 10);
    EXPECT_EQ(strip.Item(0).Libelle(), "unk(000) / unk(000)");
    // Index 5 is past the only item, so nothing is read back; the calls after it show that the
    // strip still works.
    strip.SetImageNumbers(5, 1, false, 2, 3, 4);
    strip.SetImageFormat(0, 3, 2);
    EXPECT_FLOAT_EQ(strip.Item(0).format, 1.5f);
    // A zero divisor gives a format of 0 instead of an infinite one.
    strip.SetImageFormat(0, 3, 0);
    EXPECT_EQ(strip.Item(0).format, 0.0f);
}

TEST_F(StaticImageListModelTest, ClicksToggleMarksAndMarkedThumbnailsAreFramedInRed)
{
    Fill(7, 200, 300);
    strip.Dimensionne(400, 400);
    ASSERT_TRUE(strip.PreparePourVue());
    // Both rows fit in the view, so there is nothing to scroll.
    EXPECT_EQ(strip.Donne_PositionMax(), 0);
    const auto [x, y] = Inside(5);
    Click(x, y);
    EXPECT_TRUE(strip.Item(5).marque);
    // A click changes the mark at once but not the picture, so the strip has to be prepared again
    // before the red frame can be read.
    EXPECT_TRUE(strip.AReconstruire());
    ASSERT_TRUE(strip.PreparePourVue());
    const CRect place = strip.Item(5).place;
    const int top = strip.Composee()->Height() - place.bottom;
    // One pixel in from the corner lies on the frame, while 20 pixels in shows the photo
    // untouched.
    EXPECT_EQ(At(*strip.Composee(), place.left + 1, top + 1), (Bgr{0, 0, 255}));
    EXPECT_EQ(At(*strip.Composee(), place.left + 20, top + 20), (Bgr{90, 90, 90}));
    Click(x, y);
    EXPECT_FALSE(strip.Item(5).marque);
    ASSERT_TRUE(strip.PreparePourVue());
    EXPECT_EQ(At(*strip.Composee(), place.left + 1, top + 1), (Bgr{90, 90, 90}));

    // Between thumbnails nothing is hit; the page can set marks too.
    Click(4, 45);
    strip.SetImageMark(2, true);
    EXPECT_TRUE(strip.Item(2).marque);
    EXPECT_TRUE(strip.AReconstruire());
    // The layout has not changed since x and y were worked out, so they still point at item 5, and
    // its index is returned.
    EXPECT_EQ(strip.OnLButtonDblClk(x, y), 5);
}

TEST_F(StaticImageListModelTest, FormatIsFramedInWhite)
{
    Fill(1, 200, 300);
    strip.SetImageFormat(0, 3, 2);
    ASSERT_TRUE(strip.PrepareImages(400));
    const CRect place = strip.Item(0).place;
    const int top = strip.Composee()->Height() - place.bottom;
    // A 90 x 60 frame centred in the 90 x 135 thumbnail.
    EXPECT_EQ(At(*strip.Composee(), place.left + 45, top + 37), (Bgr{255, 255, 255}));
    EXPECT_EQ(At(*strip.Composee(), place.left + 45, top + 38), (Bgr{90, 90, 90}));
    EXPECT_EQ(At(*strip.Composee(), place.left + 45, top + 96), (Bgr{255, 255, 255}));
}

TEST_F(StaticImageListModelTest, SizeAndTurnRebuildFromTheFirstRows)
{
    Fill(20, 200, 300);
    strip.Dimensionne(400, 200);
    ASSERT_TRUE(strip.PreparePourVue());
    const int max = strip.Donne_PositionMax();
    // The view takes 124 of the control's 200 rows. Position counts from the bottom of the
    // composed image, so the maximum shows the first photos and scrolling down lowers it.
    EXPECT_EQ(max, strip.Composee()->Height() - 124);
    EXPECT_EQ(strip.Donne_Position(), max);
    EXPECT_EQ(strip.PremiereLigneVisible(), 0);
    strip.OnMouseWheel(-1200);
    EXPECT_LT(strip.Donne_Position(), max);

    const CRect z = strip.Zone(StaticImageListModel::ZoneZ);
    Click(z.left + 5, z.top + 5);
    EXPECT_EQ(strip.Donne_Mode(), 1);
    // A change of size mode drops the composed image at once; it exists again after the next
    // preparation.
    EXPECT_EQ(strip.Composee(), nullptr);
    ASSERT_TRUE(strip.PreparePourVue());
    EXPECT_EQ(strip.Colonnes(), 3);
    EXPECT_EQ(strip.Donne_Position(), strip.Donne_PositionMax());

    const CRect r = strip.Zone(StaticImageListModel::ZoneR);
    Click(r.left + 5, r.top + 5);
    EXPECT_TRUE(strip.Donne_Rotation());
    EXPECT_EQ(strip.Composee(), nullptr);
    // Two more clicks take the mode from 1 through 2 and back to 0, so there are three sizes in
    // the cycle.
    Click(z.left + 5, z.top + 5);
    Click(z.left + 5, z.top + 5);
    EXPECT_EQ(strip.Donne_Mode(), 0);

    // Emptying the strip also undoes the rotation, and with no photos there is nothing to prepare.
    strip.RemoveAllImages();
    EXPECT_EQ(strip.GetCount(), 0);
    EXPECT_FALSE(strip.Donne_Rotation());
    EXPECT_FALSE(strip.PreparePourVue());
}

TEST_F(StaticImageListModelTest, ButtonMIsReportedAtItsRelease)
{
    Fill(1, 200, 300);
    strip.Dimensionne(400, 400);
    const CRect m = strip.Zone(StaticImageListModel::ZoneM);
    strip.OnMouseMove(m.left + 5, m.top + 5);
    EXPECT_TRUE(strip.Survole(StaticImageListModel::ZoneM));
    strip.OnLButtonDown(m.left + 5, m.top + 5);
    EXPECT_TRUE(strip.OnLButtonUp(m.left + 5, m.top + 5));
    // No button was pressed again before this release, and the point is left of M, so it does not
    // count as a click.
    EXPECT_FALSE(strip.OnLButtonUp(m.left - 5, m.top + 5));
    // A point outside the control releases it; nothing stays lit.
    strip.OnMouseMove(-1, -1);
    EXPECT_FALSE(strip.Capture());
    EXPECT_FALSE(strip.Survole(StaticImageListModel::ZoneM));
}

TEST_F(StaticImageListModelTest, ArrowBandsScrollWhileHeldAndHovered)
{
    Fill(20, 200, 300);
    strip.Dimensionne(400, 200);
    ASSERT_TRUE(strip.PreparePourVue());
    const int max = strip.Donne_PositionMax();
    const CRect bottom = strip.Zone(StaticImageListModel::ZoneFlecheBas);
    strip.OnMouseMove(100, bottom.top + 5);
    strip.OnLButtonDown(100, bottom.top + 5);
    EXPECT_TRUE(strip.TimerActif(StaticImageListModel::TIMER_BAS));
    EXPECT_TRUE(strip.OnTimer(StaticImageListModel::TIMER_BAS));
    // Each timer step moves the position by 10 rows.
    EXPECT_EQ(strip.Donne_Position(), max - 10);
    // Far more steps than needed, to show that the position stops at 0 instead of going negative.
    for (int i = 0; i < 200; ++i)
        strip.OnTimer(StaticImageListModel::TIMER_BAS);
    EXPECT_EQ(strip.Donne_Position(), 0);
    // Off the band the timer stops.
    strip.OnMouseMove(100, 100);
    // The button is still held here, so leaving the band is enough to end the scrolling.
    EXPECT_FALSE(strip.OnTimer(StaticImageListModel::TIMER_BAS));
    strip.OnLButtonUp(100, 100);

    const CRect top = strip.Zone(StaticImageListModel::ZoneFlecheHaut);
    strip.OnMouseMove(20, top.top + 5);
    strip.OnLButtonDown(20, top.top + 5);
    EXPECT_TRUE(strip.TimerActif(StaticImageListModel::TIMER_HAUT));
    for (int i = 0; i < 200; ++i)
        strip.OnTimer(StaticImageListModel::TIMER_HAUT);
    EXPECT_EQ(strip.Donne_Position(), max);
    strip.OnLButtonUp(20, top.top + 5);
    EXPECT_FALSE(strip.TimerActif(StaticImageListModel::TIMER_HAUT));
}

TEST_F(StaticImageListModelTest, AStripThatFitsDoesNotScroll)
{
    Fill(3, 200, 300);
    strip.Dimensionne(400, 400);
    ASSERT_TRUE(strip.PreparePourVue());
    EXPECT_EQ(strip.Donne_PositionMax(), 0);
    // Starts as true so that the false seen below must have been written by the call.
    bool moved = true;
    strip.OnMouseWheel(-120, &moved);
    EXPECT_FALSE(moved);
    strip.OnMouseWheel(120, &moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(strip.Donne_Position(), 0);
}

TEST_F(StaticImageListModelTest, FastWheelTurnsTakeLargerSteps)
{
    Fill(40, 200, 300);
    strip.Dimensionne(400, 200);
    ASSERT_TRUE(strip.PreparePourVue());
    const int max = strip.Donne_PositionMax();
    // Slow turns: 120 / 10 rows each.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(strip.OnMouseWheel(-120), -12);
        // Longer than the 500 ms window, so each turn counts as a slow one, including the first of
        // the fast group below.
        clock.advance(std::chrono::milliseconds(600));
    }
    EXPECT_EQ(strip.Donne_Position(), max - 36);
    // Three turns within 500 ms: the third divides by 3.
    EXPECT_EQ(strip.OnMouseWheel(-120), -12);
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(strip.OnMouseWheel(-120), -12);
    clock.advance(std::chrono::milliseconds(200));
    // The turns fall at 0, 200 and 400 ms, so this third one gives 120 / 3 = 40 rows in place of
    // 12.
    EXPECT_EQ(strip.OnMouseWheel(-120), -40);
    // The clock has not moved, so the turn back is just as large and cancels the last one. Of the
    // fast group only the two steps of 12 remain, the 24 subtracted below.
    EXPECT_EQ(strip.OnMouseWheel(120), 40);
    EXPECT_EQ(strip.Donne_Position(), max - 36 - 24);
}

} // namespace

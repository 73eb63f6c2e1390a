/*
 * Exercises the thumbnail strip as a real Qt widget, with simulated mouse input going through its
 * event handlers to the model it owns. The fixture shows a strip of seven photos and lets it
 * paint, because painting is what builds the composed image that the coordinate helpers read. The
 * tests then check marks, signals, timers and a rebuilt layout, and one saves the widget as a
 * picture.
 */
#include "graph/imagelist/StaticImageList.h"

#include "viewtest/GrabToPng.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// A prescan-like photo: a gradient with a darker centre.
std::unique_ptr<CDib> Photo(int width, int height, int seed)
{
    auto photo = std::make_unique<CDib>(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            unsigned char* p = photo->PixelPtrTopLeft(x, y);
            const bool centre = x > width / 4 && x < 3 * width / 4 && y > height / 4 && y < 3 * height / 4;
            // The seed shifts the blue gradient by 30 per photo so that the thumbnails can be told
            // apart; the remainder wraps it back into a byte, for example 253 + 180 = 433 becomes
            // 177.
            p[0] = static_cast<unsigned char>((x * 255 / width + seed * 30) % 256);
            p[1] = static_cast<unsigned char>(y * 255 / height);
            p[2] = centre ? 60 : 180;
        }
    return photo;
}

// Needs a running QApplication, as any widget does.
class StaticImageListTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        strip.resize(400, 420);
        for (int i = 0; i < 7; ++i)
        {
            strip.AddImage(Photo(200, 300, i));
            // The first photo gets a negative frame number with a half frame, so the special label
            // form is drawn next to the ordinary ones.
            strip.SetImageNumbers(i, i == 0 ? -3 : i, i == 0, i + 1, 5 + i, 6 + i);
            // 2 / 3 is also the shape of a 200 x 300 photo, so the format frame takes up the whole
            // thumbnail.
            strip.SetImageFormat(i, 2, 3);
        }
        strip.show();
        // Lets the pending show and paint events run. If no image was composed, the assertion
        // below keeps the test body from running.
        QApplication::processEvents();
        ASSERT_NE(strip.Modele().Composee(), nullptr);
    }

    // Gives widget coordinates 20 pixels into the thumbnail. Rows are flipped because places count
    // from the bottom of the composed image. Call it again after any scrolling or rebuild, as
    // older points may no longer match.
    QPoint Inside(int i) const
    {
        const StaticImageListModel& model = strip.Modele();
        const CRect place = model.Item(i).place;
        const int row = model.Composee()->Height() - place.bottom + 20 - model.PremiereLigneVisible();
        return QPoint(place.left + 20, model.Zone(StaticImageListModel::ZoneVue).top + row);
    }
    QPoint CentreOf(int zone) const
    {
        const CRect r = strip.Modele().Zone(zone);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    CStaticImageList strip;
};

TEST_F(StaticImageListTest, ClicksMarkAndDoubleClickAndMAreSignalled)
{
    // Spies record only what is emitted after they are created, so they come before the first
    // click.
    QSignalSpy opened(&strip, &CStaticImageList::imageDoubleClicked);
    QSignalSpy m(&strip, &CStaticImageList::boutonMClicked);
    QTest::mouseMove(&strip, Inside(2));
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, Inside(2));
    EXPECT_TRUE(strip.Modele().Item(2).marque);
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, Inside(2));
    EXPECT_FALSE(strip.Modele().Item(2).marque);

    QTest::mouseDClick(&strip, Qt::LeftButton, Qt::NoModifier, Inside(4));
    ASSERT_EQ(opened.count(), 1);
    // The first argument of the first signal is the index of the photo.
    EXPECT_EQ(opened.at(0).at(0).toInt(), 4);

    QTest::mouseMove(&strip, CentreOf(StaticImageListModel::ZoneM));
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, CentreOf(StaticImageListModel::ZoneM));
    EXPECT_EQ(m.count(), 1);
}

TEST_F(StaticImageListTest, HeldBandRunsItsTimerAndSizeButtonRebuilds)
{
    strip.resize(400, 200);
    strip.RemoveAllImages();
    for (int i = 0; i < 12; ++i)
        strip.AddImage(Photo(200, 300, i));
    // Paints at once, so the scroll range read next belongs to the new photos and the smaller
    // height.
    strip.repaint();
    const int max = strip.Modele().Donne_PositionMax();
    // With nothing to scroll, the checks on the band below would mean little, so the test stops
    // here.
    ASSERT_GT(max, 0);
    const QPoint bottom = CentreOf(StaticImageListModel::ZoneFlecheBas);
    QTest::mouseMove(&strip, bottom);
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, bottom);
    EXPECT_TRUE(strip.Timer(StaticImageListModel::TIMER_BAS).isActive());
    // Runs a single step by hand instead of waiting for the timer, which makes the expected 10
    // rows exact.
    strip.PasTimer(StaticImageListModel::TIMER_BAS);
    EXPECT_EQ(strip.Modele().Donne_Position(), max - 10);
    QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, bottom);
    EXPECT_FALSE(strip.Timer(StaticImageListModel::TIMER_BAS).isActive());

    QTest::mouseMove(&strip, CentreOf(StaticImageListModel::ZoneZ));
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, CentreOf(StaticImageListModel::ZoneZ));
    // The button click leaves the strip without a composed image; painting builds it again with
    // the new column count and returns to the first rows.
    strip.repaint();
    EXPECT_EQ(strip.Modele().Colonnes(), 3);
    EXPECT_EQ(strip.Modele().Donne_Position(), strip.Modele().Donne_PositionMax());
}

TEST_F(StaticImageListTest, GrabWithMarkedThumbnails)
{
    strip.SetImageMark(1, true);
    strip.SetImageMark(5, true);
    // Leaves the pointer over a button so that its hovered look is in the picture along with the
    // two red frames.
    QTest::mouseMove(&strip, CentreOf(StaticImageListModel::ZoneR));
    const std::filesystem::path file = viewtest::grab_to_png(strip);
    // Only the saved file is checked, not its pixels, so a change in appearance does not fail this
    // test.
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::exists(file));
}

} // namespace

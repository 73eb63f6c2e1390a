/*
 * Drives the framing dialog with simulated mouse and keyboard input on a generated film band, then
 * compares the frames it hands out. Tests speak in strip columns: At turns a column into a widget
 * point for the mouse, and Prescan turns the same column into the prescan column expected in the
 * result. Both read the model's current scroll and scale, so they are valid only once the dialog
 * has been shown and laid out, which SetUp asserts.
 */
#include "graph/CustomFramerDlg.h"

#include "viewtest/GrabToPng.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using Cadres = std::vector<CadreBande>;

// A prescanned band of 1500 x 100 pixels: six dark frames on a light film base.
std::unique_ptr<CDib> SyntheticBand()
{
    auto band = std::make_unique<CDib>(1500, 100, 24);
    for (int y = 0; y < band->Height(); ++y)
        for (int x = 0; x < band->Width(); ++x)
        {
            // The pattern repeats every 250 columns, with the frame on columns 20 to 229 and rows
            // 8 to 91. Its level climbs from 50 to 154 and so stays darker than the base at 210.
            const bool frame = x % 250 >= 20 && x % 250 < 230 && y >= 8 && y < 92;
            const unsigned char level = frame ? static_cast<unsigned char>(40 + (x % 250) / 2) : 210;
            unsigned char* p = band->PixelPtrTopLeft(x, y);
            p[0] = level / 2;
            p[1] = level;
            p[2] = frame ? level : 230;
        }
    return band;
}

class CustomFramerDlgTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dialog.show();
        QApplication::processEvents();
        ASSERT_TRUE(Model().EstDispose());
    }

    const CustomFramerModel& Model() { return dialog.Framer().Modele(); }
    // Subtracts the scroll, so one strip column maps to different widget points before and after
    // scrolling. The point lies 20 pixels below the top of the band zone.
    QPoint At(int column)
    {
        const CRect zone = Model().Donne_ZoneBande();
        return QPoint(zone.left + column - Model().Donne_Defilement(), zone.top + 20);
    }
    void Drag(int from, int to)
    {
        QTest::mouseMove(&dialog.Framer(), At(from));
        QTest::mousePress(&dialog.Framer(), Qt::LeftButton, Qt::NoModifier, At(from));
        QTest::mouseMove(&dialog.Framer(), At(to));
        QTest::mouseRelease(&dialog.Framer(), Qt::LeftButton, Qt::NoModifier, At(to));
    }
    Cadres Frames()
    {
        // Starts with a dummy frame, so an empty result proves that Donne_Cadres clears the list
        // instead of leaving it untouched.
        Cadres frames{{1, 2}};
        dialog.Framer().Donne_Cadres(frames);
        return frames;
    }
    // A strip column as a prescan column.
    std::uint32_t Prescan(int column)
    {
        // The fraction is cut off, not rounded. With a scale of 0.4, column 51 would give 127 from
        // 127.5.
        return static_cast<std::uint32_t>(column / Model().Donne_EchelleBande());
    }

    CustomFramerDlg dialog{SyntheticBand(), 100, 400};
};

TEST_F(CustomFramerDlgTest, DrawReshapeAndEraseWithTheMouse)
{
    Drag(50, 300);
    ASSERT_EQ(Frames(), (Cadres{{Prescan(50), Prescan(300)}}));

    QTest::mouseClick(dialog.BoutonRemodelage(), Qt::LeftButton);
    EXPECT_FALSE(dialog.Rapport()->isEnabled());
    // Column 175 is the middle of the frame from 50 to 300. Dragging it by 60 moves both ends and
    // keeps the width, giving 110 to 360.
    Drag(175, 235);
    EXPECT_EQ(Frames(), (Cadres{{Prescan(110), Prescan(360)}}));

    // In the erasing mode a single click inside a frame, here at 200 between 110 and 360, removes
    // it.
    QTest::mouseClick(dialog.BoutonEffacement(), Qt::LeftButton);
    QTest::mouseMove(&dialog.Framer(), At(200));
    QTest::mouseClick(&dialog.Framer(), Qt::LeftButton, Qt::NoModifier, At(200));
    EXPECT_TRUE(Frames().empty());
}

TEST_F(CustomFramerDlgTest, HeldArrowScrollsEveryTick)
{
    const CRect arrow = Model().Donne_ZoneFlecheDroite();
    const QPoint on(arrow.left + arrow.Width() / 2, arrow.top + arrow.Height() / 2);
    QTest::mouseMove(&dialog.Framer(), on);
    QTest::mousePress(&dialog.Framer(), Qt::LeftButton, Qt::NoModifier, on);
    // The press starts the timer, but the ticks are then called by hand so that the test does not
    // depend on elapsed time.
    EXPECT_TRUE(dialog.Framer().TimerDefilement().isActive());
    for (int i = 0; i < 3; ++i)
        dialog.Framer().PasTimer();
    // Three ticks of 20 columns each. The release below adds one more step, to 80, before the
    // timer stops.
    EXPECT_EQ(Model().Donne_Defilement(), 60);
    QTest::mouseRelease(&dialog.Framer(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(Model().Donne_Defilement(), 80);
    EXPECT_FALSE(dialog.Framer().TimerDefilement().isActive());
}

TEST_F(CustomFramerDlgTest, TypedRatioFixesTheWidthAndSurvivesTheOtherTools)
{
    const int height = Model().Donne_HauteurImageBande();
    dialog.Rapport()->lineEdit()->selectAll();
    QTest::keyClicks(dialog.Rapport()->lineEdit(), "5 : 4");
    // The fixed width is the image height times the ratio, cut to a whole number: a height of 101
    // would give 126 from 126.25.
    EXPECT_EQ(Model().Donne_LargeurFixe(), static_cast<std::uint32_t>(height * 5.0 / 4));

    // Leaving the selection tool only disables the ratio field. The typed ratio is kept and
    // applies again when the tool comes back.
    QTest::mouseClick(dialog.BoutonEffacement(), Qt::LeftButton);
    EXPECT_FALSE(dialog.Rapport()->isEnabled());
    QTest::mouseClick(dialog.BoutonSelection(), Qt::LeftButton);
    EXPECT_TRUE(dialog.Rapport()->isEnabled());
    EXPECT_EQ(Model().Donne_LargeurFixe(), static_cast<std::uint32_t>(height * 5.0 / 4));

    // The first entry stands for no fixed ratio, which the model expresses as width 0. Text that
    // is not a ratio ends up the same way.
    dialog.Rapport()->setCurrentIndex(0);
    EXPECT_EQ(Model().Donne_LargeurFixe(), 0u);
    dialog.Rapport()->lineEdit()->selectAll();
    QTest::keyClicks(dialog.Rapport()->lineEdit(), "5:x");
    EXPECT_EQ(Model().Donne_LargeurFixe(), 0u);
}

TEST_F(CustomFramerDlgTest, OkGivesTheFramesInListOrder)
{
    dialog.hide();
    // Queued before DoModal because that call blocks; the timer fires inside its event loop, and
    // accept ends it.
    QTimer::singleShot(0,
                       [this]
                       {
                           Drag(600, 300);
                           Drag(100, 100);
                           dialog.accept();
                       });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The minimum length counts strip columns, so it is added before the conversion. The drag from
    // 600 back to 300 has its ends swapped, the one without movement is widened to the minimum,
    // and the order stays that of drawing, not of position.
    const std::uint32_t minimum = Model().Donne_LongueurMinBande();
    EXPECT_EQ(Frames(), (Cadres{{Prescan(300), Prescan(600)}, {Prescan(100), Prescan(100 + minimum)}}));
}

TEST_F(CustomFramerDlgTest, OkWithoutFramesGivesAnEmptyList)
{
    dialog.hide();
    QTimer::singleShot(0, [this] { dialog.accept(); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(Frames().empty());
    // The same dialog can run a second time after it was accepted.
    QTimer::singleShot(0, [this] { dialog.reject(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(CustomFramerDlgTest, GrabOfTheDialogOnASyntheticBand)
{
    Drag(40, 300);
    Drag(560, 800);
    // Leaves the mouse between the two frames, so the image also shows the dialog with the pointer
    // over free film.
    QTest::mouseMove(&dialog.Framer(), At(450));
    const std::filesystem::path file = viewtest::grab_to_png(dialog);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(CustomFramerEmptyTest, AnEmptyBandShowsNothingAndGivesNoFrames)
{
    // A band without pixels never gets a layout, so this test cannot use the fixture, whose SetUp
    // demands one. The click must be harmless and the list must still be cleared.
    CustomFramerDlg dialog(std::make_unique<CDib>(), 100, 400);
    dialog.show();
    QApplication::processEvents();
    EXPECT_FALSE(dialog.Framer().Modele().EstDispose());
    QTest::mouseClick(&dialog.Framer(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    std::vector<CadreBande> frames{{1, 2}};
    dialog.Framer().Donne_Cadres(frames);
    EXPECT_TRUE(frames.empty());
}

} // namespace

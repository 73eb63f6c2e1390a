/*
 * Runs the APS gate page on a simulated scanner with an APS carrier and cartridge in place, and
 * once on a scanner without a parameter set. Edits go from the widgets to the page's records when
 * the combo changes, from there to the scanner on a button, and to the settings file when the view
 * is destroyed. The tests look at each stage: the widgets, the page object behind Donne_Page, the
 * simulator's state and a second page built on the same file. The film profile is checked both as
 * points and as pixels of a grabbed picture.
 */
#include "pages/PasseVueApsPageVue.h"

#include "ControleVue.h"

#include "ScanBenchRoot.h"
#include "viewtest/GrabToPng.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

namespace passevueapspagevuetest
{

using Aps = CPasseVueApsPage;

// Gives each test an open scanner whose carrier has already been exchanged for an APS one with its
// cartridge.
class PasseVueApsPageVueTest : public ::testing::Test
{
  protected:
    // The scanner is opened in the initialiser list, so the body can wait for the first carrier's
    // greeting before the APS carrier goes in.
    PasseVueApsPageVueTest() : scanner(r.OpenScanner())
    {
        r.WaitCarrierGreeting();
        r.Sim().InsertCarrier(scannersim::SimCarrier::Aps);
        r.Sim().SetCartridge(true);
    }

    std::string Ini() const { return r.File("Parametres/scanbench.ini"); }
    static QString Text(const QWidget& view, int id) { return Control<QLineEdit>(view, id)->text(); }

    // The order of these members matters: the scanner is made from the root, so the root is
    // declared first, and the scanner is destroyed before it.
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
};

TEST_F(PasseVueApsPageVueTest, TheSetPointComboKeepsTheEditsOfTheRecordItLeaves)
{
    constexpr int kSetpoint = 1321;
    {
        // The inner scope ends the view's life before the settings are read again, since that is
        // when they are written.
        CPasseVueApsPageVue view(scanner.get(), Ini());
        ASSERT_TRUE(view.Create());
        auto* combo = Control<QComboBox>(view, Aps::IDC_COMBO_CONSIGNES);
        auto* sens = Control<QCheckBox>(view, Aps::IDC_SENS);
        ASSERT_NE(combo, nullptr);
        EXPECT_FALSE(sens->isChecked());
        // Record 0 is on show at first. Its two edits stay in the widgets until the combo moves
        // on, which must store them before record 2 is loaded over them.
        Control<QLineEdit>(view, kSetpoint)->setText("1234");
        sens->setChecked(true);
        combo->setCurrentIndex(2);
        EXPECT_EQ(Text(view, kSetpoint), "1000");
        EXPECT_EQ(Text(view, 1315), "100");
        // Control 1315 edits APS_PWM_INIT_BAS, so the 99 typed here must end up in record 2 and
        // not in record 0, shown next.
        Control<QLineEdit>(view, 1315)->setText("99");
        combo->setCurrentIndex(0);
        EXPECT_EQ(Text(view, kSetpoint), "1234");
        EXPECT_TRUE(sens->isChecked());
        EXPECT_EQ(view.Donne_Page().m_Consignes[2].APS_PWM_INIT_BAS, 99);

        Control<QPushButton>(view, Aps::IDC_ECRIT_CONSIGNES)->click();
        // Thirteen 32-bit words, 52 bytes, copied raw from the simulator's first record, which
        // must be at least that long.
        std::int32_t sent[13];
        std::memcpy(sent, r.Sim().State().apsSetpoints[0].data(), sizeof sent);
        EXPECT_EQ(sent[2], 1234); // the set-point, third word of the record
        EXPECT_EQ(sent[1], 1);    // the direction
        EXPECT_TRUE(r.Boxes().empty());
    }
    // Written when the page went.
    const Aps relue(scanner.get(), Ini());
    // A page built afresh shares no memory with the one that was edited, so these values can have
    // come through the settings file alone.
    EXPECT_EQ(relue.m_Consignes[0].PV_CONSIGNE, 1234);
    EXPECT_EQ(relue.m_Consignes[2].APS_PWM_INIT_BAS, 99);
}

TEST_F(PasseVueApsPageVueTest, TheStatusAndTheFilmLevelsOnTheScreen)
{
    // Even samples are low and odd ones high, so the profile zigzags and its points lie at two
    // clearly different heights.
    std::vector<std::uint32_t> levels(20);
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = i % 2 ? 200 : 40;
    r.Sim().SetFilmLevels(levels);
    CPasseVueApsPageVue view(scanner.get(), Ini());
    view.resize(1100, 760);
    ASSERT_TRUE(view.Create());
    Control<QPushButton>(view, Aps::IDC_TYPE_PASSE_VUE)->click();
    EXPECT_EQ(Text(view, Aps::IDC_TYPE), "APS");
    EXPECT_EQ(Text(view, Aps::IDC_CARTOUCHE), "1");
    EXPECT_EQ(Text(view, Aps::IDC_BRAS), "0");
    Control<QPushButton>(view, Aps::IDC_NIVEAUX_INSTANTANE)->click();
    EXPECT_TRUE(r.Boxes().empty());
    const Aps& page = view.Donne_Page();
    ASSERT_EQ(page.m_PointsNiveaux.size(), 20u);
    const QWidget* zone = FindControl(view, Aps::IDC_ZONE_NIVEAUX);
    // The page keeps its background rectangle in the view's coordinates, while a widget's own
    // origin is (0, 0); mapTo brings the corner into the same frame.
    EXPECT_EQ(page.m_FondNiveaux.TopLeft(),
              CPoint(zone->mapTo(&view, QPoint(0, 0)).x(), zone->mapTo(&view, QPoint(0, 0)).y()));

    // The page's coordinates are used below as pixel positions in this picture, which holds while
    // the grab starts at the view's corner and has the view's scale.
    const std::filesystem::path grab = viewtest::grab_to_png(view, "aps_gate");
    ASSERT_FALSE(grab.empty());
    const QImage image(QString::fromStdString(grab.string()));
    // The area is white where the profile does not pass, and the profile is drawn through its points.
    EXPECT_EQ(image.pixel(page.m_FondNiveaux.left + 20, page.m_FondNiveaux.top + 3), qRgb(255, 255, 255));
    // Point 3 comes from a level of 200, points 8 and 12 from 40, so both heights of the profile
    // are sampled.
    for (const std::size_t i : {std::size_t(3), std::size_t(8), std::size_t(12)})
    {
        const CPoint& point = page.m_PointsNiveaux[i];
        EXPECT_LT(qGray(image.pixel(point.x, point.y)), 128) << i;
    }
}

// Levels from none to full: the profile reaches the area's edges and never runs past them.
TEST_F(PasseVueApsPageVueTest, TheFilmLevelsStayInsideTheirArea)
{
    std::vector<std::uint32_t> levels(20);
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = i % 2 ? 255 : 0;
    r.Sim().SetFilmLevels(levels);
    CPasseVueApsPageVue view(scanner.get(), Ini());
    view.resize(1100, 760);
    ASSERT_TRUE(view.Create());
    Control<QPushButton>(view, Aps::IDC_NIVEAUX_ARRET)->click();
    EXPECT_TRUE(r.Boxes().empty());
    const Aps& page = view.Donne_Page();
    ASSERT_EQ(page.m_PointsNiveaux.size(), 20u);
    const QWidget* zone = FindControl(view, Aps::IDC_ZONE_NIVEAUX);
    const QRect area(zone->mapTo(&view, QPoint(0, 0)), zone->size());
    // Starts as a null rectangle, which a union ignores, so the first point sets it without
    // drawing in (0, 0).
    QRect spanned;
    for (const CPoint& point : page.m_PointsNiveaux)
    {
        EXPECT_TRUE(area.contains(point.x, point.y)) << point.x << ", " << point.y;
        // A point counts as one pixel, a 1 x 1 rectangle, because an empty one would add nothing:
        // points at 0 and 9 then span 10 pixels, as a widget 10 wide does.
        spanned |= QRect(point.x, point.y, 1, 1);
    }
    // The check in the loop catches points that lie outside; equality also catches a profile that
    // stops short of an edge on either axis.
    EXPECT_TRUE(spanned == area) << "the profile spans (" << spanned.x() << ", " << spanned.y() << ") "
                                 << spanned.width() << " x " << spanned.height() << ", its area (" << area.x()
                                 << ", " << area.y() << ") " << area.width() << " x " << area.height();

    const std::filesystem::path grab = viewtest::grab_to_png(view, "film_levels");
    ASSERT_FALSE(grab.empty());
    const QImage image(QString::fromStdString(grab.string()));
    // The ring of three pixels round the area: the page's own background only.
    int dark = 0;
    // Grows the area by three pixels on each side: one of 10 x 10 gives 16 x 16. The area itself
    // is still inside, hence the contains test in the loop.
    const QRect ring = area.adjusted(-3, -3, 3, 3);
    // QRect's bottom and right are the last pixels inside, so both loops include them.
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x)
            dark += !area.contains(x, y) && qGray(image.pixel(x, y)) < 128;
    EXPECT_EQ(dark, 0) << "pixels of the profile outside its area";
}

// The page the operator opens after choosing to work without the scanner that could not be opened: its
// scanner has no parameter set. The writes say they failed, and the page goes quietly with the program.
TEST(PasseVueApsPageVueSansScannerTest, TheWritesFailAndThePageGoesWithoutTheScanner)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    CScannerTq4400 scanner(nullptr, "TQ4400 absent", ServicesScannerTq4400());
    // The condition the whole test rests on: without it the writes below could reach a parameter
    // set.
    ASSERT_EQ(scanner.Donne_GestionDonnees(), nullptr);
    const std::string ini = r.File("Parametres/scanbench.ini");
    {
        CPasseVueApsPageVue view(&scanner, ini);
        view.resize(1100, 760);
        ASSERT_TRUE(view.Create());
        view.show();
        Control<QLineEdit>(view, 1321)->setText("777");
        // Insertion and withdrawal both send the set-points, then the timings. Two boxes in this
        // order show that the second write is still tried after the first has failed.
        const std::vector<std::string> preparation = {"Error while writing APS setpoints",
                                                      "Error while sending CCD timings"};
        const std::pair<int, std::vector<std::string>> buttons[] = {
            {Aps::IDC_ECRIT_CONSIGNES, {"Error while writing APS setpoints"}},
            {Aps::IDC_TIMINGS_CCD, {"Error while sending CCD timings"}},
            {Aps::IDC_INSERE, preparation},
            {Aps::IDC_RETIRE, preparation},
        };
        for (const auto& [id, boxes] : buttons)
        {
            // Emptied before each click, so the comparison sees the messages of that button alone.
            r.box.clear();
            Control<QPushButton>(view, id)->click();
            EXPECT_EQ(r.Boxes(), boxes) << id;
        }
        EXPECT_FALSE(viewtest::grab_to_png(view, "aps_gate_without_scanner").empty());
    }
    // The edits went to the settings when the page went.
    EXPECT_EQ(Aps(&scanner, ini).m_Consignes[0].PV_CONSIGNE, 777);
}

} // namespace passevueapspagevuetest

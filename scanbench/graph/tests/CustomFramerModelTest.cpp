/*
 * Drives the framing control's model with synthetic mouse, wheel and timer events and checks the
 * frames, scroll position, cursor and outlines that result. Disposition must succeed first, since
 * it computes the zones and scales that the events are resolved against. A gesture is then a move,
 * a press, more moves or timer ticks, and a release, and its effect depends on the zone pressed
 * and on the current tool. Frames are stored in strip columns and reported in prescan columns; the
 * two agree in the fixture because its scale is 1.
 */
#include "graph/CustomFramerModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Cadres = std::vector<CadreBande>;

// A 600 x 220 control: its strip zone spans client columns 31 to 570 and is 150
// pixels high, so a 150-pixel-high band is shown at scale 1 (strip column =
// prescan column). Frames are 100 to 400 columns long.
class CustomFramerModelTest : public ::testing::Test
{
  protected:
    static constexpr int W = 600;
    static constexpr int H = 220;

    // ASSERT_TRUE ends the set-up on failure, and googletest then skips the test body, so no test
    // runs on a model without a layout.
    void SetUp() override { ASSERT_TRUE(framer.Disposition(W, H, 3000, 150)); }

    // The client x of a strip column at the current scroll position.
    int X(int column) const { return framer.Donne_ZoneBande().left + column - framer.Donne_Defilement(); }
    int Y() const { return framer.Donne_ZoneBande().top + 10; }

    // Scrolls the start column into view, then presses there and releases at the end column.
    void Drag(int fromColumn, int toColumn)
    {
        // Defile takes a relative distance, so subtracting the current scroll turns it into an
        // absolute target with the start column 50 pixels inside the strip. Near either end the
        // scroll is clamped; X() reads the scroll afterwards, so the presses still hit the right
        // column.
        framer.Defile(fromColumn - 50 - framer.Donne_Defilement());
        framer.OnMouseMove(0, X(fromColumn), Y());
        framer.OnLButtonDown(0, X(fromColumn), Y());
        framer.OnMouseMove(0, X(toColumn), Y());
        framer.OnLButtonUp(0, X(toColumn), Y());
    }

    CustomFramerModel framer{100, 400};
};

TEST_F(CustomFramerModelTest, LaysOutOverviewLaneAndZones)
{
    // The strip zone is 539 pixels wide, with one free column between it and each arrow. The
    // scrolling tests below depend on this width.
    EXPECT_EQ(framer.Donne_ZoneFlecheGauche(), CRect(0, 46, 30, 196));
    EXPECT_EQ(framer.Donne_ZoneBande(), CRect(31, 46, 570, 196));
    EXPECT_EQ(framer.Donne_ZoneFlecheDroite(), CRect(571, 46, 600, 196));
    EXPECT_DOUBLE_EQ(framer.Donne_EchelleBande(), 1.0);
    EXPECT_EQ(framer.Donne_LargeurImageBande(), 3000);
    EXPECT_EQ(framer.Donne_LongueurMinBande(), 100u);
    EXPECT_EQ(framer.Donne_LongueurMaxBande(), 400u);
    // The overview is as high as the top band (14 pixels) and centred in it.
    EXPECT_EQ(framer.Donne_Apercu(), CRect(160, 4, 440, 18));
    // The first point is repeated at the end, which closes the triangle.
    EXPECT_EQ(framer.Donne_FlecheGauche(), (std::vector<CPoint>{{20, 56}, {10, 75}, {20, 93}, {20, 56}}));
    EXPECT_EQ(framer.Donne_Zone(100, 100), CustomFramerModel::ZoneBande);
    EXPECT_EQ(framer.Donne_Zone(200, 10), CustomFramerModel::ZoneApercu);
    EXPECT_EQ(framer.Donne_Zone(5, 100), CustomFramerModel::ZoneFlecheGauche);
    EXPECT_EQ(framer.Donne_Zone(590, 100), CustomFramerModel::ZoneFlecheDroite);
    EXPECT_EQ(framer.Donne_Zone(300, 210), CustomFramerModel::ZoneAucune);
}

TEST(CustomFramerModelLayoutTest, EventsBeforeTheLayoutDoNothing)
{
    CustomFramerModel framer(100, 400);
    framer.OnMouseMove(0, 100, 100);
    EXPECT_FALSE(framer.OnLButtonDown(0, 100, 100));
    framer.OnMouseMove(0, 300, 100);
    framer.OnLButtonUp(0, 300, 100);
    framer.OnMouseWheel(-120);
    framer.OnTimer(CustomFramerModel::TIMER_DEFILEMENT);
    // The events leave no frame and no scrolling behind, yet the last pointer position is still
    // recorded.
    EXPECT_TRUE(framer.Donne_Cadres().empty());
    EXPECT_TRUE(framer.Donne_Liste().empty());
    EXPECT_EQ(framer.Donne_Defilement(), 0);
    EXPECT_EQ(framer.Donne_Pointeur(), CPoint(300, 100));
}

TEST(CustomFramerModelLayoutTest, AnEmptyImageLeavesTheControlInert)
{
    // One zero dimension is enough for Disposition to refuse, and the frames drawn or outlined
    // afterwards come out empty.
    for (auto [w, h] : {std::pair{0, 150}, std::pair{3000, 0}})
    {
        CustomFramerModel framer(100, 400);
        EXPECT_FALSE(framer.Disposition(600, 220, w, h));
        EXPECT_FALSE(framer.EstDispose());
        framer.OnMouseMove(0, 100, 100);
        framer.OnLButtonDown(0, 100, 100);
        framer.OnLButtonUp(0, 150, 100);
        EXPECT_TRUE(framer.Donne_Cadres().empty());
        EXPECT_TRUE(framer.DessineCadre({0, 10}).empty());
    }
}

TEST(CustomFramerModelLayoutTest, NarrowStripIsCentredAndDoesNotScroll)
{
    CustomFramerModel framer(100, 400);
    ASSERT_TRUE(framer.Disposition(600, 220, 300, 150));
    // At scale 1 the strip is 300 pixels wide and the zone has 539, so it starts at 31 + (539 -
    // 300) / 2 = 150. The whole strip is visible, which leaves the arrow, the timer and the wheel
    // nothing to scroll.
    EXPECT_EQ(framer.Donne_ZoneBande(), CRect(150, 46, 450, 196));
    framer.OnMouseMove(0, 590, 100);
    framer.OnLButtonDown(0, 590, 100);
    framer.OnTimer(CustomFramerModel::TIMER_DEFILEMENT);
    framer.OnLButtonUp(0, 590, 100);
    framer.OnMouseWheel(-120);
    EXPECT_EQ(framer.Donne_Defilement(), 0);
}

TEST(CustomFramerModelLayoutTest, FramesComeBackInPrescanColumns)
{
    // A band twice as high as the strip zone: strip scale 0.5.
    CustomFramerModel framer(100, 400);
    ASSERT_TRUE(framer.Disposition(600, 220, 6000, 300));
    // The length limits are scaled along with the strip: 100 prescan columns become 50 strip
    // columns.
    EXPECT_EQ(framer.Donne_LongueurMinBande(), 50u);
    // Liste() gives direct access to the stored strip columns, while Donne_Cadres() divides by the
    // scale: 101 / 0.5 = 202 and 201 / 0.5 = 402.
    framer.Liste().push_back({101, 201});
    EXPECT_EQ(framer.Donne_Cadres(), (Cadres{{202, 402}}));
}

TEST_F(CustomFramerModelTest, SelectDrawsFramesWithinTheLengthBounds)
{
    // A click without moving gives the minimum length.
    Drag(1000, 1000);
    // Leftwards from near the start: the frame is pushed inside the strip.
    Drag(30, 5);
    // Growth stops at the maximum.
    Drag(1500, 2500);
    // Leftwards within bounds.
    Drag(2900, 2700);
    // Frames keep the order in which they were drawn. The second drag would give -70 to 30 at
    // minimum length and is shifted to 0 to 100. The third releases at client x 1081, far outside
    // the control, and its length still stops at 400.
    EXPECT_EQ(framer.Donne_Cadres(), (Cadres{{1000, 1100}, {0, 100}, {1500, 1900}, {2700, 2900}}));
}

TEST_F(CustomFramerModelTest, SelectNearTheEndKeepsTheFrameInside)
{
    // The scroll stops where the last strip column meets the right edge of the zone, hence the
    // strip width less the 539 visible columns.
    framer.Defile(5000);
    EXPECT_EQ(framer.Donne_Defilement(), 3000 - 539);
    // A click asks for 2950 to 3050, the minimum length, and the frame is shifted back by 50
    // rather than shortened.
    Drag(2950, 2950);
    EXPECT_EQ(framer.Donne_Cadres(), (Cadres{{2900, 3000}}));
}

TEST(CustomFramerModelRatioTest, RatioTextSetsTheFixedWidth)
{
    // A 480 x 200 control shows a 120-pixel-high strip.
    CustomFramerModel framer(50, 1000);
    ASSERT_TRUE(framer.Disposition(480, 200, 2400, 120));
    ASSERT_EQ(framer.Donne_HauteurImageBande(), 120);
    struct Case
    {
        const char* text;
        bool accepted;
        std::uint32_t width;
    };
    // The width is the strip height times the ratio, with the fraction cut: 120 * 16 / 9 = 213.3
    // gives 213. A result outside 50 to 1000 returns false but still sets the nearest limit: 20:1
    // asks for 2400 and leaves 1000, 1:10 asks for 12 and leaves 50. Spaces are ignored, but
    // "Free" must match in case.
    const std::vector<Case> cases = {{"3:2", true, 180},    {"5 : 4", true, 150}, {" 16:9", true, 213},
                                     {"Free", true, 0},     {"free", false, 0},   {"abc", false, 0},
                                     {"0:3", false, 0},     {"3:0", false, 0},    {"4", false, 0},
                                     {"20:1", false, 1000}, {"1:10", false, 50}};
    // One framer takes the rows in order, so each width checked is the one left by the latest
    // text.
    for (const Case& c : cases)
    {
        EXPECT_EQ(framer.Affecte_Rapport(c.text), c.accepted) << c.text;
        EXPECT_EQ(framer.Donne_LargeurFixe(), c.width) << c.text;
    }
}

TEST_F(CustomFramerModelTest, FixedWidthFramesAreCentredOnThePointer)
{
    ASSERT_TRUE(framer.Affecte_Rapport("3:2"));
    EXPECT_EQ(framer.Donne_LargeurFixe(), 225u);
    framer.OnMouseMove(0, X(500), Y());
    const CustomFramerModel::Trace preview = framer.Dessin();
    ASSERT_EQ(preview.cadres.size(), 1u);
    // The frame starts at 500 - 225 / 2 = 388 with integer division, and ends 225 columns later.
    // Hovering alone previews it; the press and release in Drag are what store it.
    EXPECT_EQ(preview.cadres[0].first, (CadreBande{388, 613}));
    EXPECT_EQ(preview.cadres[0].second, CustomFramerModel::PlumeSurvol);
    Drag(500, 500);
    // Centred on column 10 the frame would start at -102, so it is shifted to the strip's start at
    // full width.
    Drag(10, 10);
    EXPECT_EQ(framer.Donne_Cadres(), (Cadres{{388, 613}, {0, 225}}));
}

TEST_F(CustomFramerModelTest, ArrowsScrollWhileHeldAndOverThem)
{
    const int arrow = 590;
    framer.OnMouseMove(0, arrow, 100);
    framer.OnLButtonDown(0, arrow, 100);
    EXPECT_TRUE(framer.TimerActif());
    // Each timer tick over the held arrow scrolls 20 columns; the press itself adds nothing, or
    // the total would exceed 60.
    for (int i = 0; i < 3; ++i)
        framer.OnTimer(CustomFramerModel::TIMER_DEFILEMENT);
    EXPECT_EQ(framer.Donne_Defilement(), 60);
    // Off the arrow the scrolling pauses, back on it resumes.
    framer.OnMouseMove(0, 300, 100);
    framer.OnTimer(CustomFramerModel::TIMER_DEFILEMENT);
    EXPECT_EQ(framer.Donne_Defilement(), 60);
    framer.OnMouseMove(0, arrow, 100);
    framer.OnTimer(CustomFramerModel::TIMER_DEFILEMENT);
    // One step more at the release over the arrow.
    framer.OnLButtonUp(0, arrow, 100);
    EXPECT_EQ(framer.Donne_Defilement(), 100);
    EXPECT_FALSE(framer.TimerActif());

    // The left arrow mirrors this: one tick and the release take 20 columns each, from 100 down to
    // 60.
    framer.OnMouseMove(0, 10, 100);
    framer.OnLButtonDown(0, 10, 100);
    framer.OnTimer(CustomFramerModel::TIMER_DEFILEMENT);
    framer.OnLButtonUp(0, 10, 100);
    EXPECT_EQ(framer.Donne_Defilement(), 60);
}

TEST_F(CustomFramerModelTest, WheelNotchScrollsAHundredColumnsTowardsTheStart)
{
    framer.Defile(300);
    EXPECT_TRUE(framer.OnMouseWheel(120));
    EXPECT_EQ(framer.Donne_Defilement(), 200);
    framer.OnMouseWheel(-240);
    EXPECT_EQ(framer.Donne_Defilement(), 400);
    // Ten notches ask for 1000 columns back from 400, and the scroll stops at 0.
    framer.OnMouseWheel(1200);
    EXPECT_EQ(framer.Donne_Defilement(), 0);
}

TEST_F(CustomFramerModelTest, DraggingBeyondTheStripScrolls)
{
    framer.OnMouseMove(0, X(400), Y());
    framer.OnLButtonDown(0, X(400), Y());
    framer.OnMouseMove(0, framer.Donne_ZoneBande().right + 30, Y());
    // Read after the move, so that the difference below comes from the timer tick alone.
    const int before = framer.Donne_Defilement();
    framer.OnTimer(CustomFramerModel::TIMER_DEFILEMENT);
    EXPECT_EQ(framer.Donne_Defilement(), before + 20);
    framer.OnLButtonUp(0, framer.Donne_ZoneBande().right + 30, Y());
}

TEST_F(CustomFramerModelTest, OverviewClickCentresTheStripOnIt)
{
    const CRect overview = framer.Donne_Apercu();
    framer.OnMouseMove(0, overview.left + 140, 10);
    framer.OnLButtonDown(0, overview.left + 140, 10);
    // 140 overview pixels are 1500 strip columns; the window of 539 is centred there.
    EXPECT_EQ(framer.Donne_Defilement(), 1500 - 539 / 2);
    // With the button still held, a move keeps recentring the strip. Centring on column 0 would
    // need a negative scroll, which is clamped to 0.
    framer.OnMouseMove(0, overview.left, 10);
    EXPECT_EQ(framer.Donne_Defilement(), 0);
    framer.OnLButtonUp(0, overview.left, 10);
    EXPECT_EQ(framer.Donne_Action(), CustomFramerModel::ActionAucune);
    const CRect window = framer.Donne_FenetreVisible();
    EXPECT_EQ(window.left, overview.left);
    // The overview scale is 14 / 150, so the 539 visible columns take 50.3 overview pixels, cut to
    // 50.
    EXPECT_EQ(window.Width(), static_cast<int>(539 * framer.Donne_EchelleApercu()));
}

struct ReshapeCase
{
    const char* name;
    // Strip columns of the press and the release. The frame or edge moves by their difference, so
    // it does not jump to the pointer.
    int grab;
    int to;
    CadreBande expected;
    CustomFramerModel::Curseur cursor;
};

// WithParamInterface adds the parameter to the existing fixture without bringing in a second
// testing::Test base, as TestWithParam would.
class CustomFramerReshapeTest : public CustomFramerModelTest,
                                public ::testing::WithParamInterface<ReshapeCase>
{
};

TEST_P(CustomFramerReshapeTest, MovesTheFrameOrTheEdgeGrabbed)
{
    const ReshapeCase& c = GetParam();
    framer.Liste().push_back({100, 300});
    framer.Liste().push_back({500, 515});
    framer.Liste().push_back({600, 700});
    framer.Affecte_OutilRemodelage();
    // The cursor must already show on hover what a press would grab, so it is checked before the
    // button goes down.
    framer.OnMouseMove(0, X(c.grab), Y());
    EXPECT_EQ(framer.Donne_Curseur(), c.cursor);
    framer.OnLButtonDown(0, X(c.grab), Y());
    framer.OnMouseMove(0, X(c.to), Y());
    framer.OnLButtonUp(0, X(c.to), Y());
    // The edited frame comes last.
    ASSERT_EQ(framer.Donne_Cadres().size(), 3u);
    EXPECT_EQ(framer.Donne_Cadres().back(), c.expected);
}

// An edge is grabbed within about 10 columns of it, the whole frame elsewhere inside. Dragging 105
// to 60 takes the start from 100 to 55. Dragging 105 to 0 would take it to -5 and it stops at 0.
// Dragging 295 to 20 would put the end at 25, before the start, so it stops at the minimum length
// of 100. The short frame's start would go to 485, but the same minimum pushes it out to 415.
INSTANTIATE_TEST_SUITE_P(
    Edges, CustomFramerReshapeTest,
    testing::Values(
        ReshapeCase{"LeftEdge", 105, 60, {55, 300}, CustomFramerModel::CurseurTailleEO},
        ReshapeCase{"RightEdge", 295, 345, {100, 350}, CustomFramerModel::CurseurTailleEO},
        ReshapeCase{"Move", 200, 260, {160, 360}, CustomFramerModel::CurseurMain},
        ReshapeCase{"LeftEdgeHeldToMaximum", 105, 0, {0, 300}, CustomFramerModel::CurseurTailleEO},
        ReshapeCase{"RightEdgeNotBeforeTheStart", 295, 20, {100, 200}, CustomFramerModel::CurseurTailleEO},
        // A frame shorter than 20 columns: the start test wins.
        ReshapeCase{"ShortFrameStartWins", 505, 490, {415, 515}, CustomFramerModel::CurseurTailleEO}),
    [](const testing::TestParamInfo<ReshapeCase>& info) { return info.param.name; });

TEST_F(CustomFramerModelTest, ReshapeAwayFromFramesShowsTheArrow)
{
    framer.Liste().push_back({100, 300});
    framer.Affecte_OutilRemodelage();
    framer.OnMouseMove(0, X(400), Y());
    EXPECT_EQ(framer.Donne_Curseur(), CustomFramerModel::CurseurFleche);
    framer.OnLButtonDown(0, X(400), Y());
    framer.OnLButtonUp(0, X(400), Y());
    EXPECT_EQ(framer.Donne_Cadres(), (Cadres{{100, 300}}));
}

TEST_F(CustomFramerModelTest, EraseRemovesTheFrameUnderThePointer)
{
    framer.Liste().push_back({100, 300});
    framer.Liste().push_back({400, 500});
    framer.Affecte_OutilEffacement();
    framer.OnMouseMove(0, X(450), Y());
    // The frame under the pointer is drawn last. Its pen tells hovering from a held button, and
    // the frame leaves the list only at the release.
    EXPECT_EQ(framer.Dessin().cadres.back(),
              std::make_pair(CadreBande{400, 500}, CustomFramerModel::PlumeSurvol));
    framer.OnLButtonDown(0, X(450), Y());
    EXPECT_EQ(framer.Dessin().cadres.back().second, CustomFramerModel::PlumeEdition);
    framer.OnLButtonUp(0, X(450), Y());
    EXPECT_EQ(framer.Donne_Cadres(), (Cadres{{100, 300}}));
    // Column 350 lies in the gap between the two original frames, so this click finds nothing to
    // remove.
    framer.OnMouseMove(0, X(350), Y());
    framer.OnLButtonDown(0, X(350), Y());
    framer.OnLButtonUp(0, X(350), Y());
    EXPECT_EQ(framer.Donne_Cadres(), (Cadres{{100, 300}}));
}

TEST_F(CustomFramerModelTest, FrameOutlineIsClippedToTheStripZone)
{
    framer.Defile(150);
    const auto lines = framer.DessineCadre({100, 300});
    // Its start is scrolled out: top, bottom and right edges twice, then four overview edges.
    ASSERT_EQ(lines.size(), 10u);
    const CRect zone = framer.Donne_ZoneBande();
    // Columns 150 to 299 of the frame are visible, 150 pixels from the left of the zone. Entry 0
    // starts at the clipped corner, and entry 2 at the last visible column, 149 pixels further on.
    EXPECT_EQ(lines[0].a, CPoint(zone.left, zone.top));
    EXPECT_EQ(lines[2].a, CPoint(zone.left + 150 - 1, zone.top));
    // The window shows columns 150 to 688, so this frame keeps only its four overview edges.
    EXPECT_EQ(framer.DessineCadre({2000, 2100}).size(), 4u);
}

} // namespace

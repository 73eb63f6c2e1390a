/*
 * Feeds small value tables to CMoteurGraph::Trace and reads back the curves, titles, colours,
 * range and mode that reach the GraphModel. Chart sits between the two and remembers the mode and
 * range, which RangeOf then compares, while PointsOf copies a curve's points out of the model.
 * With a setpoint, curve 0 is its line and the tables follow; without one, the tables start at
 * curve 0.
 */
#include "pages/MoteurGraph.h"

#include "graph/GraphModel.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace
{

using Points = std::vector<std::pair<double, double>>;

// A curve that does not exist gives an empty list: the null test sits in the loop condition, so
// the body never runs for it.
Points PointsOf(const GraphModel& graph, int curve)
{
    Points points;
    const CGraphProps* props = graph.GetCurve(curve);
    for (int i = 0; props && i < props->GetCount(); ++i)
    {
        double x = 0;
        double y = 0;
        props->GetPoint(i, &x, &y);
        points.emplace_back(x, y);
    }
    return points;
}

struct Range
{
    double xMin, xMax, yMin, yMax;
    bool operator==(const Range&) const = default;
};
Range RangeOf(const GraphModel& graph)
{
    Range r{};
    graph.GetRange(&r.xMin, &r.xMax, &r.yMin, &r.yMax);
    return r;
}

// A chart without a window keeps no range nor mode: this one does.
class Chart : public GraphModel
{
  public:
    using GraphModel::GraphModel;
    void SetGraphMode(int mode, BOOL redraw) override
    {
        m_Mode = mode;
        GraphModel::SetGraphMode(mode, redraw);
    }
    int GetGraphMode() const override { return m_Mode; }
    void SetRange(double xMin, double xMax, double yMin, double yMax, BOOL redraw) override
    {
        m_Range = {xMin, xMax, yMin, yMax};
        GraphModel::SetRange(xMin, xMax, yMin, yMax, redraw);
    }
    void GetRange(double* xMin, double* xMax, double* yMin, double* yMax) const override
    {
        *xMin = m_Range[0];
        *xMax = m_Range[1];
        *yMin = m_Range[2];
        *yMax = m_Range[3];
    }

  private:
    int m_Mode = 0;
    std::array<double, 4> m_Range{};
};

class MoteurGraphTest : public ::testing::Test
{
  protected:
    MoteurGraphTest() { chart.Initialise(); }

    // Declared before chart, which is built on it: members are constructed in declaration order.
    Chart graph{CMoteurGraph::NB_COURBES};
    CMoteurGraph chart{graph};
    const std::vector<std::uint32_t> values = {10, 20, 30, 40};
};

TEST_F(MoteurGraphTest, ATableIsDrawnButItsLastValueUnderItsSetpointLine)
{
    // Both low bits are set so that the mode read back shows one cleared and the other kept: 0x03
    // becomes 0x02.
    graph.SetGraphMode(0x03, TRUE);
    chart.Trace(values.data(), values.size(), 25, 1.0f);
    // The x range ends at the number of values, 4, and the y range at twice the setpoint line, 2 *
    // 25 = 50, which has room for the highest value drawn, 30.
    EXPECT_EQ(RangeOf(graph), (Range{0, 4, 0, 50}));
    EXPECT_EQ(graph.GetGraphMode(), 0x02) << "automatic scale off";
    ASSERT_NE(graph.GetCurve(0), nullptr);
    EXPECT_EQ(graph.GetCurve(0)->GetTitle(), "Setpoint = 25");
    EXPECT_EQ(graph.GetCurve(0)->GetColor(), 0u);
    EXPECT_EQ(PointsOf(graph, 0), (Points{{0, 25}, {1, 25}, {2, 25}, {3, 25}}));
    ASSERT_NE(graph.GetCurve(1), nullptr);
    EXPECT_EQ(graph.GetCurve(1)->GetTitle(), "Motor graph (0)");
    EXPECT_EQ(graph.GetCurve(1)->GetColor(), 0x0000FFu);
    EXPECT_EQ(PointsOf(graph, 1), (Points{{0, 10}, {1, 20}, {2, 30}}));
}

TEST_F(MoteurGraphTest, WithoutSetpointNoLineAndTheRangeFollowsTheValues)
{
    // At scale 2 the values 10, 20 and 30 draw at 20, 40 and 60. The last value, 40, would reach
    // 80 but is not drawn, so it does not stretch the range either.
    chart.Trace(values.data(), values.size(), CMoteurGraph::SANS_CONSIGNE, 2.0f);
    EXPECT_EQ(RangeOf(graph), (Range{0, 4, 0, 60})) << "up to the last point drawn";
    EXPECT_EQ(graph.GetCurveCount(), 1);
    EXPECT_EQ(graph.GetCurve(0)->GetTitle(), "Motor graph (0)");
    EXPECT_EQ(PointsOf(graph, 0), (Points{{0, 20}, {1, 40}, {2, 60}}));
}

TEST_F(MoteurGraphTest, TheScaleMovesTheSetpointLineWithTheValues)
{
    // A PWM table: initial PWM 50 under setpoint 250 draws at the scale 5.
    chart.Trace(values.data(), values.size(), 50, 250.0f / 50.0f);
    EXPECT_EQ(PointsOf(graph, 0).front(), (std::pair<double, double>{0, 250}));
    // Twice the line at 250; the highest value drawn, 30 * 5 = 150, fits below.
    EXPECT_EQ(RangeOf(graph).yMax, 500);
}

// A PWM table as the motor gives it, 150 to 255 then 0: wherever twice the setpoint line
// cannot hold it, the range holds every point drawn.
TEST_F(MoteurGraphTest, TheRangeHoldsATableTheSetpointCannot)
{
    const std::vector<std::uint32_t> pwm = {150, 200, 255, 180, 0};
    // Twice the setpoint line is compared with the extreme point drawn. With 30 at scale 4 the
    // line is at 120 and 240 is too low for 255 * 4 = 1020, so the table decides; with 200, 400
    // exceeds 255 and the line decides. A negative scale turns the range over, down to -255 with 0
    // on top.
    const struct
    {
        const char* cas;
        int consigne;
        float echelle;
        Range range;
    } cas[] = {
        {"no record", CMoteurGraph::SANS_CONSIGNE, 1.0f, {0, 5, 0, 255}},
        {"initial PWM 0", 0, 1.0f, {0, 5, 0, 255}},
        {"initial PWM 30 under setpoint 120", 30, 4.0f, {0, 5, 0, 1020}},
        {"a setpoint line above the table", 200, 1.0f, {0, 5, 0, 400}},
        {"a negative scale", 30, -1.0f, {0, 5, -255, 0}},
    };
    for (const auto& c : cas)
    {
        // A new chart for each case, since curves left by an earlier one would be checked against
        // this case's range.
        Chart g{CMoteurGraph::NB_COURBES};
        CMoteurGraph motor{g};
        motor.Trace(pwm.data(), pwm.size(), c.consigne, c.echelle);
        const Range r = RangeOf(g);
        EXPECT_EQ(r, c.range) << c.cas;
        for (int k = 0; k < g.GetCurveCount(); ++k)
            for (const auto& [x, y] : PointsOf(g, k))
                EXPECT_TRUE(x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax)
                    << c.cas << ": (" << x << ", " << y << ") outside";
    }
}

TEST_F(MoteurGraphTest, ColoursCycleAndAFullChartStillReplacesTheSetpointLine)
{
    // The setpoint line is replaced at each call while the tables add up: 31 tables and one line
    // make 32 curves, and curve 31 is the table with colour index 30.
    for (int i = 0; i < 31; ++i)
        chart.Trace(values.data(), values.size(), 25 + i, 1.0f);
    EXPECT_EQ(graph.GetCurveCount(), 32);
    EXPECT_EQ(graph.GetCurve(31)->GetColor(), CMoteurGraph::Couleurs()[30]);
    chart.Trace(values.data(), values.size(), 99, 1.0f);
    EXPECT_EQ(graph.GetCurveCount(), 32) << "no room for the 32nd table";
    EXPECT_EQ(graph.GetCurve(0)->GetTitle(), "Setpoint = 99");
    // The count includes the call whose table found no room, so it runs ahead of the tables held.
    EXPECT_EQ(chart.Donne_NbTraces(), 32);

    // The 33rd table drawn takes the first colour again.
    GraphModel wide{64};
    CMoteurGraph other{wide};
    // Without a setpoint line a table's curve index equals its number, so curve 32 is the 33rd
    // table.
    for (int i = 0; i < 33; ++i)
        other.Trace(values.data(), values.size(), CMoteurGraph::SANS_CONSIGNE, 1.0f);
    EXPECT_EQ(wide.GetCurve(32)->GetTitle(), "Motor graph (32)");
    EXPECT_EQ(wide.GetCurve(32)->GetColor(), CMoteurGraph::Couleurs()[0]);
}

} // namespace

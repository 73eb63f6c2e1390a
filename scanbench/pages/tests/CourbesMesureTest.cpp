/*
 * Puts measured values on a chart as curves and clears them again, checked on a GraphModel with a
 * stub window. ChartDisplay ties the parts together: its Frame supplies the visible range and
 * counts the Y fits, its chart holds the curves, and its ClearCurves hands both the chart and the
 * display itself to the clearing rule. The tests read the points back from the chart and the
 * ranges from the recorded calls.
 */
#include "pages/CourbesMesure.h"

#include "shell/DiagnosticInterface.h"

#include "graph/GraphModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The chart's window as the rules see it: a range to read and a Y fit to ask for.
class Frame : public GraphFrameLink
{
  public:
    void RelayNotice(int, LPARAM) override {}
    int GetMode() const override { return 0; }
    bool GetRange(double* xMin, double* xMax, double* yMin, double* yMax) const override
    {
        *xMin = 100;
        *xMax = 200;
        *yMin = 0;
        *yMax = 50;
        return true;
    }
    void FitHeight() override { ++fits; }
    void ShowPointViewBar(int) override {}
    int fits = 0;
};

// Three slots, so a test can fill the chart quickly. The link is dropped on destruction so that
// the base class is left with no frame to call.
class CourbesChart : public GraphModel
{
  public:
    explicit CourbesChart(Frame& frame) : GraphModel(3) { SetFrameLink(&frame); }
    ~CourbesChart() override { SetFrameLink(nullptr); }
};

// A chart-backed display: the chart's curves through the rules, its range recorded.
class ChartDisplay : public CDiagnosticInterface
{
  public:
    int AddCurve(const CMeasureVector*, COLORREF, bool) override { return -1; }
    void ClearCurves() override { EffaceCourbesMesure(chart, *this); }
    void SetRange(double xMin, double xMax, double yMin, double yMax) override
    {
        ranges.push_back({xMin, xMax, yMin, yMax});
    }
    // Declared before the chart that links to it, so the chart is destroyed first and still has a
    // live frame.
    Frame frame;
    CourbesChart chart{frame};
    std::vector<std::vector<double>> ranges;
};

// An absent curve gives an empty list, just like a curve without points, so a test of an empty
// curve has to check GetCurve for null as well.
std::vector<std::pair<double, double>> PointsDe(const GraphModel& chart, int curve)
{
    std::vector<std::pair<double, double>> points;
    const CGraphProps* props = chart.GetCurve(curve);
    for (int i = 0; props && i < props->GetCount(); ++i)
    {
        double x = 0, y = 0;
        props->GetPoint(i, &x, &y);
        points.emplace_back(x, y);
    }
    return points;
}

} // namespace

TEST(MeasureCurves, ValuesGoFromTheRangesLeftEdgeOnePerStep)
{
    ChartDisplay d;
    const std::vector<double> values = {5.5, 7, -2};
    EXPECT_EQ(AjouteCourbeMesure(d.chart, "Red", values, 0x0000FF, false), 0);
    EXPECT_EQ(PointsDe(d.chart, 0),
              (std::vector<std::pair<double, double>>{{100, 5.5}, {101, 7}, {102, -2}}));
    EXPECT_EQ(d.chart.GetCurve(0)->GetTitle(), "Red");
    EXPECT_EQ(d.chart.GetCurve(0)->GetColor(), 0x0000FFu);
    EXPECT_EQ(d.frame.fits, 0);
    EXPECT_EQ(AjouteCourbeMesure(d.chart, "Green", values, 0x00C000, true), 1);
    EXPECT_EQ(d.frame.fits, 1) << "the Y axis is fitted once, at the end";
}

TEST(MeasureCurves, AnEmptyVectorGivesTheCurveWithoutPoints)
{
    ChartDisplay d;
    EXPECT_EQ(AjouteCourbeMesure(d.chart, "empty", {}, 0, true), 0);
    ASSERT_NE(d.chart.GetCurve(0), nullptr);
    EXPECT_EQ(d.chart.GetCurve(0)->GetCount(), 0);
}

TEST(MeasureCurves, AFullChartRefusesTheCurveAndAddsNoPoint)
{
    ChartDisplay d;
    const std::vector<double> values = {1, 2};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(AjouteCourbeMesure(d.chart, "c", values, 0, false), i);
    EXPECT_EQ(AjouteCourbeMesure(d.chart, "extra", values, 0, true), -1);
    EXPECT_EQ(d.frame.fits, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.chart.GetCurve(i)->GetCount(), 2);
}

TEST(MeasureCurves, ClearingEmptiesEverySlotThenSetsTheDefaultRangeThroughTheDisplay)
{
    ChartDisplay d;
    const std::vector<double> values = {1};
    for (int i = 0; i < 3; ++i)
        AjouteCourbeMesure(d.chart, "c", values, 0, false);
    // Leaves a gap between slots 0 and 2: a clearing that stopped at the first free slot would
    // leave the last curve behind.
    d.chart.RemoveCurve(1, TRUE);
    CMeasuresInterface& display = d;
    display.ClearCurves();
    EXPECT_EQ(d.chart.GetCurveCount(), 0);
    EXPECT_EQ(d.ranges, (std::vector<std::vector<double>>{{0, 1, 0, 1023}}));
    EXPECT_EQ(AjouteCourbeMesure(d.chart, "again", values, 0, false), 0);
}

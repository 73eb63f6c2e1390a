/*
 * Compares two ways of appending 100000 points to a visible chart: drawing at each append, or
 * appending silently and refreshing once. Each pass clears the curve first, so it does not grow
 * from one pass to the next, and events are processed inside the timed loop so that queued paints
 * are counted.
 */
#include "graph/GraphWnd.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{

constexpr int POINTS = 100000;

// A shown 800 x 400 chart whose range already holds every point, so each
// append is drawn as one segment.
struct ShownChart
{
    ShownChart()
    {
        page.resize(800, 400);
        chart = new CGraphWnd(32);
        const CRect rect(0, 0, 800, 400);
        chart->Create("Graph Window", &rect, &page, 11000, WS_CHILD | WS_VISIBLE, 1);
        page.show();
        // The abscissas run from 0 to 99999 and the sine stays between -1 and 1, so no point falls
        // outside this range.
        chart->SetRange(0, POINTS, -1.5, 1.5, TRUE);
        curve = chart->AddCurve(0x0000FF, "bench", TRUE, TRUE, FALSE);
        // Handles the pending show and paint events now, so that the first timed pass does not pay
        // for them.
        QApplication::processEvents();
    }

    void Append(BOOL redraw)
    {
        for (int i = 0; i < POINTS; ++i)
            chart->AddPoint(curve, i, std::sin(i * 0.01), redraw, -1);
    }

    QWidget page;
    CGraphWnd* chart = nullptr;
    int curve = -1;
};

void BM_AppendWithRedraw(benchmark::State& state)
{
    ShownChart shown;
    for (auto _ : state)
    {
        shown.chart->ClearCurve(shown.curve, TRUE);
        shown.Append(TRUE);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_AppendWithRedraw)->Unit(benchmark::kMillisecond);

void BM_AppendThenRefresh(benchmark::State& state)
{
    ShownChart shown;
    for (auto _ : state)
    {
        shown.chart->ClearCurve(shown.curve, FALSE);
        shown.Append(FALSE);
        shown.chart->Refresh(-1);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_AppendThenRefresh)->Unit(benchmark::kMillisecond);

} // namespace

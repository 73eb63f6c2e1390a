/*
 * Gives the view tests a real chart inside a plain page widget. SetUp installs the message box
 * before anything is built, and TearDown destroys the page, and the chart with it, before the
 * earlier box is put back. The getters walk from the chart to its frame, panel and bar, so they
 * work only once SetUp has created the chart.
 */
#pragma once

#include "graph/GraphFrame.h"
#include "graph/GraphPanel.h"
#include "graph/GraphWnd.h"
#include "graph/PointViewBar.h"
#include "graph/Ruler.h"

#include "platform/memory_message_box.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A page holding a created chart of 32 slots, shown offscreen, with a
// scripted message box.
class ChartFixture : public testing::Test
{
  protected:
    static constexpr int WIDTH = 800;
    static constexpr int HEIGHT = 400;

    void SetUp() override
    {
        previousBox = platform::install_message_box(&box);
        page = std::make_unique<QWidget>();
        page->resize(WIDTH, HEIGHT);
        chart = new CGraphWnd(32);
        const CRect rect(0, 0, WIDTH, HEIGHT);
        ASSERT_TRUE(chart->Create("Graph Window", &rect, page.get(), 11000, WS_CHILD | WS_VISIBLE, 1));
        page->show();
        Settle();
    }

    void TearDown() override
    {
        page.reset();
        platform::install_message_box(previousBox);
    }

    static void Settle()
    {
        // Handling one round of events can post further ones, such as a repaint after a layout, so
        // the queue is run three times.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    CGraphFrame* Frame() const { return chart->GetFrame(); }
    CGraphPanel* Panel() const { return Frame()->GetContainer()->GetPanel(); }
    CPointViewBar* Bar() const { return Frame()->GetPointViewBar(); }
    GraphRange Range() const
    {
        GraphRange r;
        chart->GetRange(&r.xMin, &r.xMax, &r.yMin, &r.yMax);
        return r;
    }

    platform::MemoryMessageBox box;
    platform::MessageBoxService* previousBox = nullptr;
    std::unique_ptr<QWidget> page;
    CGraphWnd* chart = nullptr; // owned by page
};

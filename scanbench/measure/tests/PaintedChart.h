#pragma once

#include "testcharts/TestCharts.h"

#include <gtest/gtest.h>

#include <string>

// A chart painted for a test, which fails when the painter refuses it.
inline testcharts::Chart PaintChart(const std::string& name, const testcharts::Options& options)
{
    testcharts::Chart chart;
    std::string error;
    EXPECT_TRUE(testcharts::Paint(name, options, chart, &error)) << error;
    return chart;
}

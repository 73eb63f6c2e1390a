#pragma once

#include <string>

// The fixed lengths of a chart ruler in pixels at a resolution: each the
// integer part of its length in inches times the dots per inch, at least 1.
struct RulerMetrics
{
    int thickness = 1;  // 1/6 inch
    int fontHeight = 1; // (1/6) / 1.13 inch
    int tickLength = 1; // 1/24 inch
    int labelRoom = 1;  // 1/60 inch

    static RulerMetrics ForResolution(int dotsPerInch);
};

// How many labels of textWidth pixels fit along length pixels, a partial one
// counting as one; 0 when nothing fits or the text has no width.
int RulerTickCount(int length, int textWidth);

// A tick's text: its value in units of 10^exponent with one decimal.
std::string RulerTickText(double value, int exponent);
// The axis label: the unit, followed by "*" and the exponent when it is not 0.
std::string RulerAxisLabel(const std::string& unit, int exponent);

/*
 * Constexpr value pair, (0, 0) by default, equal when both coordinates match.
 */
#pragma once

// A position in pixels.
struct CPoint
{
    int x = 0;
    int y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

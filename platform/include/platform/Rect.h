#pragma once

#include "platform/Point.h"
#include "platform/Size.h"

#include <algorithm>

// A rectangle by its edges: left and top inclusive, right and bottom exclusive.
struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr bool IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }

    constexpr void NormalizeRect()
    {
        if (right < left)
            std::swap(left, right);
        if (bottom < top)
            std::swap(top, bottom);
    }

    // The common part of two normalised rectangles; empty (all zero) when they do not meet.
    constexpr bool IntersectRect(const CRect& a, const CRect& b)
    {
        *this = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
        if (IsRectEmpty())
        {
            *this = {};
            return false;
        }
        return true;
    }

    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};

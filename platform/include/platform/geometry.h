#pragma once

namespace platform
{

// GDI-style geometry: a rectangle includes left and top, excludes right and bottom.
struct Point
{
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size
{
    int cx = 0;
    int cy = 0;
    bool operator==(const Size&) const = default;
};

struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

} // namespace platform

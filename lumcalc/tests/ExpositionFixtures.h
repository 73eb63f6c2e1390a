#pragma once

#include "rasterlib/Dib.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace fixtures
{

struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

// A 24-bit picture of one colour.
std::unique_ptr<CDib> uni(int width, int height, Rgb colour);
// A grey ramp from left to right, from one level to the other, with a colour cast added.
std::unique_ptr<CDib> degrade(int width, int height, int from, int to, Rgb cast = {});
// Paints the rectangle [x0, x1) x [y0, y1), rows counted from the top.
void peint(CDib& image, int x0, int y0, int x1, int y1, Rgb colour);
Rgb pixel(const CDib& image, int x, int y);
// Mean colour of the rectangle, rows counted from the top.
Rgb moyenne(const CDib& image, int x0, int y0, int x1, int y1);

// A folder of its own for the test's files, removed with everything in it.
using Dossier = testsupport::TempFolder;

} // namespace fixtures

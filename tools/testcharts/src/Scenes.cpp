/*
 * Paints each chart from its options and records the answers beside it. A scene creates the
 * picture, paints it with the Canvas helpers, stores derived answers in the truth, and ends in
 * Finish, which adds noise and the common entries. Later painting covers earlier painting, so
 * grounds come first and marks last. Options are read with at(), which throws on a missing key, so
 * the map has to hold the defaults as well as the caller's values.
 */
#include "Scenes.h"

#include "Canvas.h"

#include "defects/DefectField.h"
#include "platform/seeded_random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace testcharts::scenes
{

namespace
{

int Int(const Options& o, const char* key)
{
    // Rounds to the nearest whole number, so 2.6 given for a count or a position becomes 3.
    return int(std::lround(o.at(key)));
}

CDib Blank(const Options& o, int bits = 24)
{
    return CDib(Int(o, "width"), Int(o, "height"), bits);
}

// Options that are answers as they stand.
void Echo(const Options& o, Chart& chart, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        chart.truth.set(key, o.at(key));
}

void Finish(const Options& o, Chart& chart)
{
    // Noise comes after all painting so that it covers the whole picture. The truth keeps the
    // noise-free levels.
    AddNoise(chart.picture, o.at("noise"), std::uint32_t(Int(o, "seed")));
    Echo(o, chart, {"width", "height", "noise"});
}

// The sharp profile blurred as the options say: blur 0 none, 1 a box of
// 2 radius + 1, 2 a Gaussian of sigma.
std::vector<double> Blur(const Options& o, const std::vector<double>& sharp, Truth& truth)
{
    // Sets the truth entries that go with the blur, so a caller using this must not work them out
    // again. Values other than 1 and 2 leave the profile sharp.
    const int blur = Int(o, "blur");
    truth.set("blur", blur == 1 ? "box" : blur == 2 ? "gauss" : "none");
    if (blur == 1)
    {
        // Radius 3 is recorded as a box of 7 pixels.
        truth.set("box_width", 2 * Int(o, "radius") + 1);
        return Convolve(sharp, BoxKernel(Int(o, "radius")));
    }
    if (blur == 2)
    {
        truth.set("sigma", o.at("sigma"));
        return Convolve(sharp, GaussianKernel(o.at("sigma")));
    }
    return sharp;
}

// ∫₀¹ clamp(a - s·u, 0, 1) du: the share of a pixel row lying right of a slanted line.
double Coverage(double a, double s)
{
    // g is the integral of clamp(t, 0, 1), so the difference of two values divided by s is the
    // mean over the row. For a = 0.5 and s = 0.2: (0.125 - 0.045) / 0.2 = 0.4.
    auto g = [](double u) { return u <= 0 ? 0.0 : u < 1 ? u * u / 2 : u - 0.5; };
    // An upright line has no slope to divide by; its share is simply the clamped distance.
    if (std::abs(s) < 1e-12)
        return std::clamp(a, 0.0, 1.0);
    return (g(a) - g(a - s)) / s;
}

} // namespace

void Coordinates(const Options& o, Chart& chart)
{
    const int bits = Int(o, "bits");
    chart.picture = Blank(o, bits);
    CDib& dib = chart.picture;
    for (int y = 0; y < int(dib.Height()); ++y)
    {
        unsigned char* p = dib.PixelPtrTopLeft(0, y);
        // In 24 bits the red byte holds the high parts of both coordinates, so pixels stay
        // distinct up to 4096 each way. Pixel (300, 520) is stored as blue 44, green 8, red 1 + 2
        // x 16 = 33.
        for (int x = 0; x < int(dib.Width()); ++x)
        {
            // One byte a pixel, wrapping at 256. The factor 7 makes neighbouring rows differ, but
            // codes repeat across the picture.
            if (bits == 8)
            {
                *p++ = std::uint8_t(x + 7 * y);
                continue;
            }
            *p++ = std::uint8_t(x);
            *p++ = std::uint8_t(y);
            *p++ = std::uint8_t(((x >> 8) & 0x0F) | ((y >> 8) & 0x0F) << 4);
        }
    }
    chart.truth.set("bits", bits);
    chart.truth.set("code", bits == 8 ? "byte = (x + 7 y) mod 256, grey palette"
                                      : "blue = x mod 256, green = y mod 256, red = (x / 256 mod 16) + "
                                        "16 (y / 256 mod 16); row 0 at the top");
    Finish(o, chart);
}

void GreyWedge(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const int steps = Int(o, "steps");
    const int width = Int(o, "width");
    const int height = Int(o, "height");
    chart.truth.set("steps", steps);
    for (int i = 0; i < steps; ++i)
    {
        // Each patch ends where the next begins, so the steps cover the width without gaps even
        // when it does not divide evenly: width 100 in 3 steps gives 0, 33, 66, 100.
        const int left = i * width / steps;
        const int right = (i + 1) * width / steps;
        // Rounded to a whole level so that all three channels equal the recorded value. From 10 to
        // 250 in 4 steps the levels are 10, 90, 170, 250; a single step takes the low level.
        const double level = std::round(o.at("low") + (o.at("high") - o.at("low")) *
                                                          (steps > 1 ? double(i) / (steps - 1) : 0.0));
        FillRect(chart.picture, left, 0, right, height, Grey(level));
        const std::string patch = "patch" + std::to_string(i) + "_";
        chart.truth.set(patch + "level", level);
        chart.truth.set(patch + "left", left);
        chart.truth.set(patch + "right", right);
        chart.truth.set(patch + "area", double(right - left) * height);
    }
    Finish(o, chart);
}

void ColourWedge(const Options& o, Chart& chart)
{
    // Primaries, secondaries, a dark and a light grey: blue, green, red bytes.
    static constexpr std::array<Bgr, 8> kColours = {Bgr{0, 0, 200},   Bgr{0, 200, 0},    Bgr{200, 0, 0},
                                                    Bgr{200, 200, 0}, Bgr{200, 0, 200},  Bgr{0, 200, 200},
                                                    Bgr{40, 40, 40},  Bgr{220, 220, 220}};
    chart.picture = Blank(o);
    // The number of patches follows the colour table; there is no option for it. Boundaries are
    // cut as in GreyWedge.
    const int steps = int(kColours.size());
    const int width = Int(o, "width");
    chart.truth.set("steps", steps);
    for (int i = 0; i < steps; ++i)
    {
        const int left = i * width / steps;
        const int right = (i + 1) * width / steps;
        const Bgr c = kColours[std::size_t(i)];
        FillRect(chart.picture, left, 0, right, Int(o, "height"), c);
        const std::string patch = "patch" + std::to_string(i) + "_";
        // Recorded channel by channel because these patches, unlike the grey ones, have no single
        // level.
        chart.truth.set(patch + "blue", c.b);
        chart.truth.set(patch + "green", c.g);
        chart.truth.set(patch + "red", c.r);
        chart.truth.set(patch + "left", left);
        chart.truth.set(patch + "right", right);
    }
    Finish(o, chart);
}

void StepEdge(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const bool vertical = Int(o, "vertical") != 0;
    // The profile runs across the edge, so a vertical edge needs one level per column and a
    // horizontal one a level per row.
    const int length = vertical ? Int(o, "width") : Int(o, "height");
    const double position = o.at("position");
    const double low = o.at("low"), high = o.at("high");
    std::vector<double> profile(static_cast<std::size_t>(length));
    // Handled apart from Blur, because the formula places the edge at a fractional position, which
    // filtering a sampled step could not. With low 20, high 220 and position 10.5, pixel 10 gets
    // exactly 120.
    if (Int(o, "blur") == 2)
    {
        // The Gaussian edge analytically, at each pixel's centre.
        const double sigma = o.at("sigma");
        chart.truth.set("blur", "gauss");
        chart.truth.set("sigma", sigma);
        for (int i = 0; i < length; ++i)
            profile[std::size_t(i)] =
                low + (high - low) * 0.5 * std::erfc(-(i + 0.5 - position) / (sigma * std::sqrt(2.0)));
    }
    else
    {
        // Compares the pixel's index, not its centre: position 10 makes pixel 10 the first high
        // one, and so does 9.5.
        for (int i = 0; i < length; ++i)
            profile[std::size_t(i)] = i < position ? low : high;
        profile = Blur(o, profile, chart.truth);
    }
    if (vertical)
        PaintColumns(chart.picture, profile);
    else
        PaintRows(chart.picture, profile);
    Echo(o, chart, {"vertical", "position", "low", "high"});
    Finish(o, chart);
}

void SlantedEdge(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    // The angle is measured from the vertical, so the slope is columns moved per row down.
    const double slope = std::tan(o.at("angle") * std::numbers::pi / 180.0);
    const double x0 = o.at("x0"), y0 = o.at("y0");
    const double low = o.at("low"), high = o.at("high");
    const int width = Int(o, "width");
    std::vector<double> row(static_cast<std::size_t>(width));
    for (int j = 0; j < Int(o, "height"); ++j)
    {
        // Pixel (i, j) covers [i, i + 1] x [j, j + 1]; the dark side lies left of the line.
        const double edge = x0 + (j - y0) * slope;
        for (int i = 0; i < width; ++i)
            row[std::size_t(i)] = low + (high - low) * Coverage(i + 1 - edge, slope);
        unsigned char* p = chart.picture.PixelPtrTopLeft(0, j);
        for (int i = 0; i < width; ++i, p += 3)
        {
            // Grey keeps thirds of a level in the channel sum, so the partly covered pixels hold
            // their share more finely than one byte could.
            const Bgr c = Grey(row[std::size_t(i)]);
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
    // Where the line crosses the middle of row y: offset + slope y.
    chart.truth.set("slope", slope);
    // With x0 100, y0 50 and slope 0.1 the offset is 95.05, and row 50 gives 95.05 + 5 = 100.05,
    // the line's place half a row below y0.
    chart.truth.set("offset", x0 + (0.5 - y0) * slope);
    Echo(o, chart, {"low", "high"});
    Finish(o, chart);
}

void BarPattern(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const double period = o.at("period");
    std::vector<double> profile(static_cast<std::size_t>(Int(o, "width")));
    // Each period starts with its high half. Period 5 gives three high columns and two low ones,
    // because 0, 1 and 2 are below 2.5.
    for (std::size_t x = 0; x < profile.size(); ++x)
        profile[x] = std::fmod(double(x), period) < period / 2 ? o.at("high") : o.at("low");
    PaintColumns(chart.picture, Blur(o, profile, chart.truth));
    chart.truth.set("period", period);
    // In cycles per pixel, the unit GaussianEdgeTransfer takes.
    chart.truth.set("fundamental", 1.0 / period);
    Finish(o, chart);
}

void Cross(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const bool dark = Int(o, "dark") != 0;
    const int cx = Int(o, "cx"), cy = Int(o, "cy");
    const int armX = Int(o, "arm_x"), armY = Int(o, "arm_y");
    const int thickness = std::max(1, Int(o, "thickness"));
    const double ground = o.at("ground"), cross = o.at("cross");
    FillRect(chart.picture, 0, 0, Int(o, "width"), Int(o, "height"), Grey(ground));
    // A negative level means no corner squares. They are painted before the bars, so the bars win
    // where they meet.
    if (o.at("corner_level") >= 0)
    {
        // Grey squares in the corners of the cross's extent.
        const int q = armX / 2;
        const Bgr grey = Grey(o.at("corner_level"));
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
            {
                const int x = sx < 0 ? cx - armX : cx + armX - q;
                const int y = sy < 0 ? cy - armY : cy + armY - q;
                FillRect(chart.picture, x, y, x + q + 1, y + q + 1, grey);
            }
    }
    // Lines away from a bar's centre line shade 4 levels a pixel towards the
    // ground, so the centre line is the darkest (or lightest) one; nearer lines
    // are painted last and win where the bars cross.
    const double shade = dark ? 4.0 : -4.0;
    // An even thickness has no middle line, so the extra one goes to the right and below:
    // thickness 4 covers offsets -1 to 2.
    const int before = (thickness - 1) / 2, after = thickness - 1 - before;
    // Runs from the outermost lines inwards, which is what makes the nearer lines win.
    for (int k = std::max(before, after); k >= 0; --k)
        for (int d : {-k, k})
        {
            // For an even thickness the outermost offset exists on one side only.
            if (d < -before || d > after)
                continue;
            // A dark cross of level 20 is painted at 28 two lines from its centre; Grey holds the
            // result within 0 to 255.
            const Bgr c = Grey(cross + shade * k);
            FillRect(chart.picture, cx + d, cy - armY, cx + d + 1, cy + armY + 1, c);
            FillRect(chart.picture, cx - armX, cy + d, cx + armX + 1, cy + d + 1, c);
        }
    Echo(o, chart, {"dark", "cx", "cy", "arm_x", "arm_y", "thickness", "ground", "cross"});
    Finish(o, chart);
}

void BorderedFrame(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const int width = Int(o, "width"), height = Int(o, "height");
    // These are border widths, not coordinates. In a picture 200 wide, right = 20 ends the
    // interior before column 180.
    const int left = Int(o, "left"), right = Int(o, "right"), top = Int(o, "top"), bottom = Int(o, "bottom");
    FillRect(chart.picture, 0, 0, width, height, Grey(o.at("border")));
    FillRect(chart.picture, left, top, width - right, height - bottom, Grey(o.at("interior")));
    Echo(o, chart, {"left", "right", "top", "bottom", "border", "interior"});
    Finish(o, chart);
}

void LedCcd(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    // The three bands are stacked from row 0, so the picture must be at least three bands high for
    // the recorded rows to lie inside it.
    const int width = Int(o, "width"), band = Int(o, "band");
    const int ccdLine = Int(o, "ccd_line"), ledLine = Int(o, "led_line");
    const double grounds[] = {o.at("led_ground"), o.at("ccd_ground"), o.at("led_ground")};
    const char* names[] = {"led1", "ccd", "led2"};
    for (int i = 0; i < 3; ++i)
    {
        const int top = i * band;
        FillRect(chart.picture, 0, top, width, top + band, Grey(grounds[i]));
        // Both outer bands carry their line at the same column; only the middle one is displaced.
        const int line = i == 1 ? ccdLine : ledLine;
        FillRect(chart.picture, line, top, line + Int(o, "thickness"), top + band, Grey(o.at("line")));
        chart.truth.set(std::string(names[i]) + "_top", top);
        chart.truth.set(std::string(names[i]) + "_bottom", top + band);
    }
    Echo(o, chart, {"band", "ccd_line", "led_line", "thickness", "line", "led_ground", "ccd_ground"});
    // Positive when the middle band's line lies to the right of the other two.
    chart.truth.set("shift", ccdLine - ledLine);
    Finish(o, chart);
}

namespace
{

// An even grey level (a half blend of two equal pixels stays exact) for the
// block of blocSize pixels holding (x, y); any integer position has one.
double BlockLevel(int x, int y, int blocSize)
{
    // Division rounding down, since plain integer division would merge the blocks on both sides of
    // zero. With blocks of 4, positions -4 to -1 fall in block -1 and -5 in block -2.
    const auto bloc = [blocSize](int v) { return v >= 0 ? v / blocSize : -((-v - 1) / blocSize) - 1; };
    // The level depends only on the block, not on the seed, so scan and prescan agree although
    // they are painted in separate calls. The result is an even number from 40 to 238.
    return 2.0 *
           double(20 + platform::KeyedHash32::at_cell(std::uint32_t(bloc(x)), std::uint32_t(bloc(y))) % 100);
}

} // namespace

void PrescanScan(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const int width = Int(o, "width"), height = Int(o, "height"), bloc = Int(o, "block");
    // The blend moves the prescan by a shift counted in memory rows (0 at the
    // bottom): the prescan shows the scan's content moved back by that shift.
    const int dx = Int(o, "prescan") ? Int(o, "shift_x") : 0;
    const int dy = Int(o, "prescan") ? Int(o, "shift_y") : 0;
    for (int y = 0; y < height; ++y)
    {
        const int memoire = height - 1 - y;
        for (int x = 0; x < width; ++x)
        {
            // With shift_x 3, column 10 of the prescan shows what the scan has in column 13. The
            // row shift is added to the memory row, so its sign is opposite to that of the
            // picture's rows.
            const Bgr g = Grey(BlockLevel(x + dx, memoire + dy, bloc));
            unsigned char* p = chart.picture.PixelPtrTopLeft(x, y);
            p[0] = g.b;
            p[1] = g.g;
            p[2] = g.r;
        }
    }
    Echo(o, chart, {"shift_x", "shift_y", "block", "prescan"});
    Finish(o, chart);
}

void ApsPerforation(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const int width = Int(o, "width"), height = Int(o, "height");
    const int bottom = Int(o, "frame_bottom"), top = Int(o, "perforation_top");
    const int left = Int(o, "perforation_left");
    FillRect(chart.picture, 0, 0, width, height, Grey(o.at("base")));
    // The frame fills everything from row 0 down to frame_bottom, over the base. The hole is
    // painted last and would cover the frame if they met.
    FillRect(chart.picture, 0, 0, width, bottom, Grey(o.at("frame")));
    FillRect(chart.picture, left, top, left + Int(o, "perforation_width"), top + Int(o, "perforation_height"),
             Grey(o.at("hole")));
    Echo(o, chart,
         {"frame_bottom", "perforation_top", "perforation_left", "perforation_width", "perforation_height",
          "base", "frame", "hole"});
    // The clear rows between frame and hole; a hole starting at row 130 below a frame ending at
    // 100 gives 30.
    chart.truth.set("distance", top - bottom);
    Finish(o, chart);
}

void BorderCrosses(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const int width = Int(o, "width"), height = Int(o, "height"), cy = Int(o, "cy");
    // The bars extend half to each side of the centre line: thickness 5 gives 2 + 1 + 2 pixels.
    const int arm = Int(o, "arm"), half = Int(o, "thickness") / 2;
    FillRect(chart.picture, 0, 0, width, height, Grey(o.at("ground")));
    for (const char* key : {"left", "right"})
    {
        const int cx = Int(o, key);
        FillRect(chart.picture, cx - arm, cy - half, cx + arm + 1, cy + half + 1, Grey(o.at("cross")));
        FillRect(chart.picture, cx - half, cy - arm, cx + half + 1, cy + arm + 1, Grey(o.at("cross")));
    }
    Echo(o, chart, {"left", "right", "cy", "arm", "thickness", "ground", "cross"});
    // Measured from centre to centre, so arm and thickness do not enter into it.
    chart.truth.set("distance", Int(o, "right") - Int(o, "left"));
    Finish(o, chart);
}

} // namespace testcharts::scenes

namespace testcharts::scenes
{

namespace
{

// Three bands of rows from top to bottom, each with a patch of vertical bars
// (the middle half of the columns, the middle two thirds of the band's rows)
// blurred across the columns by its own Gaussian. Each band's measured zone
// lies inside its patch, clear of the patch's ends, in the truth as
// <name>_left, _top, _right, _bottom (right and bottom excluded).
void ThreeBarZones(const Options& o, Chart& chart, int top, int bottom, const double sigmas[3])
{
    const int width = Int(o, "width");
    // Whole-number division: up to two rows left over at the bottom belong to no band.
    const int band = (bottom - top) / 3;
    const double period = o.at("period");
    const char* names[] = {"top", "middle", "bottom"};
    for (int i = 0; i < 3; ++i)
    {
        const int left = width / 4, right = 3 * width / 4;
        // With a band of 120 rows the patch covers rows 20 to 99 of it, leaving ground above and
        // below.
        const int patchTop = top + i * band + band / 6, patchBottom = top + i * band + 5 * band / 6;
        std::vector<double> profile(std::size_t(right - left));
        for (std::size_t x = 0; x < profile.size(); ++x)
            profile[x] = std::fmod(double(x), period) < period / 2 ? o.at("high") : o.at("low");
        // Only the profile inside the patch is filtered, with its end levels held, so the ground
        // does not bleed in and the patch's own border stays sharp.
        profile = Convolve(profile, GaussianKernel(sigmas[i]));
        for (int y = patchTop; y < patchBottom; ++y)
        {
            unsigned char* p = chart.picture.PixelPtrTopLeft(left, y);
            for (const double level : profile)
            {
                const Bgr g = Grey(level);
                *p++ = g.b;
                *p++ = g.g;
                *p++ = g.r;
            }
        }
        // At most a quarter of the patch's height, so at least half of its rows remain in the
        // zone. A patch of 80 rows gives 20 and leaves 40.
        const int inset = std::min(20, (patchBottom - patchTop) / 4);
        const std::string zone = names[i];
        chart.truth.set(zone + "_left", left + inset);
        chart.truth.set(zone + "_top", patchTop + inset);
        chart.truth.set(zone + "_right", right - inset);
        chart.truth.set(zone + "_bottom", patchBottom - inset);
        chart.truth.set(zone + "_sigma", sigmas[i]);
    }
}

void DarkCross(Chart& chart, int cx, int cy, int arm, int thickness, Bgr colour)
{
    // The same bar geometry as in BorderCrosses, for one cross whose colour the caller chooses.
    const int half = thickness / 2;
    FillRect(chart.picture, cx - arm, cy - half, cx + arm + 1, cy + half + 1, colour);
    FillRect(chart.picture, cx - half, cy - arm, cx + half + 1, cy + arm + 1, colour);
}

} // namespace

void SharpnessZones(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const int width = Int(o, "width"), height = Int(o, "height");
    FillRect(chart.picture, 0, 0, width, height, Grey(o.at("ground")));
    const double sigmas[] = {o.at("sigma_top"), o.at("sigma_middle"), o.at("sigma_bottom")};
    ThreeBarZones(o, chart, 0, height, sigmas);
    // The reference crosses on the middle band's centre row, left of and right of its patch.
    const int cy = height / 3 + height / 6;
    // The crosses are painted after the zones, so their arms must stay left of a quarter and right
    // of three quarters of the width, or they cover the bars.
    const int left = Int(o, "cross_left"), right = left + Int(o, "distance");
    for (const int cx : {left, right})
        DarkCross(chart, cx, cy, Int(o, "arm"), Int(o, "thickness"), Grey(o.at("cross")));
    chart.truth.set("cross1_x", left);
    chart.truth.set("cross1_y", cy);
    chart.truth.set("cross2_x", right);
    chart.truth.set("cross2_y", cy);
    Echo(o, chart, {"distance", "period", "arm"});
    Finish(o, chart);
}

void DxArea(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const int width = Int(o, "width"), height = Int(o, "height");
    const int top = Int(o, "top"), bottom = Int(o, "bottom"), module = Int(o, "module");
    FillRect(chart.picture, 0, 0, width, height, Grey(o.at("base")));
    // Bars and gaps of one to three modules, a fixed sequence along the edge.
    static constexpr int kWidths[] = {1, 2, 1, 3, 2, 1, 1, 2, 3, 1, 2, 2, 1, 3, 1, 1};
    // The pattern keeps a sixteenth of the width free at each end.
    int x = width / 16;
    for (std::size_t i = 0; x < width - width / 16; ++i)
    {
        // The table has an even number of entries, so each repeat begins with a bar again. The
        // module must be at least 1, otherwise x would never advance and the loop would not end.
        const int w = kWidths[i % std::size(kWidths)] * module;
        // Even entries are bars and odd ones gaps; a last bar running over the end is cut there.
        if (i % 2 == 0)
            FillRect(chart.picture, x, top, std::min(x + w, width - width / 16), bottom, Grey(o.at("bar")));
        x += w;
    }
    Echo(o, chart, {"top", "bottom", "module", "base", "bar"});
    chart.truth.set("top_offset", top);
    // Counted up from the picture's lower side, unlike the echoed bottom, which is a row.
    chart.truth.set("bottom_offset", height - bottom);
    Finish(o, chart);
}

void WhiteEdge120(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const int width = Int(o, "width"), height = Int(o, "height");
    // From the top: the mask down to white_edge, the white strip down to below, then the picture
    // with its bar patches.
    const int edge = Int(o, "white_edge"), below = edge + Int(o, "edge_height");
    FillRect(chart.picture, 0, 0, width, height, Grey(o.at("picture")));
    FillRect(chart.picture, 0, 0, width, edge, Grey(o.at("mask")));
    FillRect(chart.picture, 0, edge, width, below, Grey(o.at("white")));
    // ThreeBarZones reads its levels as low and high, so a copy of the options supplies them and
    // the caller's map stays unchanged.
    Options bars = o;
    bars["low"] = 30;
    bars["high"] = 220;
    const double sigmas[] = {o.at("sigma"), o.at("sigma"), o.at("sigma")};
    ThreeBarZones(bars, chart, below, height, sigmas);
    Echo(o, chart, {"white_edge", "edge_height", "period"});
    // The distance from the nearer of the top and bottom sides, as the tool gives it.
    chart.truth.set("offset", edge > height / 2 ? height - edge : edge);
    Finish(o, chart);
}

// A scan's wedge of grey columns with dust specks laid on it at seeded places
// (stage 0, before the removal), the same scan clean (1, after it), or the
// binarised infrared picture: black under each speck, white elsewhere (2).
void AspkDust(const Options& o, Chart& chart)
{
    chart.picture = Blank(o);
    const int width = Int(o, "width"), height = Int(o, "height"), stage = Int(o, "stage");
    defects::DefectLayout layout;
    // Along runs down the rows and across over the columns; the calls and truth entries below keep
    // to that.
    layout.alongEnd = height;
    layout.acrossEnd = width;
    layout.dustCount = Int(o, "dust");
    layout.dustRadiusMin = o.at("radius_min");
    layout.dustRadiusMax = o.at("radius_max");
    layout.scratchCount = 0;
    layout.opacityMin = 1.0;
    // The same seed and options give the same specks at each stage, which is what makes the three
    // pictures comparable.
    layout.seed = std::uint32_t(Int(o, "seed"));
    const defects::DefectField field(layout);
    std::vector<double> wedge(static_cast<std::size_t>(width));
    // The divisor is the last column's index, so the wedge ends exactly on high; the maximum
    // avoids dividing by zero for a picture one column wide.
    for (std::size_t x = 0; x < wedge.size(); ++x)
        wedge[x] = o.at("low") + (o.at("high") - o.at("low")) * double(x) / std::max(1, width - 1);
    PaintColumns(chart.picture, wedge);
    if (stage == 2)
        FillRect(chart.picture, 0, 0, width, height, Grey(255));
    for (int y = 0; y < height; ++y)
    {
        unsigned char* p = chart.picture.PixelPtrTopLeft(0, y);
        for (int x = 0; x < width; ++x, p += 3)
        {
            // Read at the pixel's centre. A pixel with opacity above zero is replaced outright,
            // not blended, so the specks have hard edges.
            const double opacity = field.opacityAt(y + 0.5, x + 0.5);
            if (opacity <= 0.0 || stage == 1)
                continue;
            const auto level = stage == 2 ? std::uint8_t(0) : std::uint8_t(std::lround(o.at("dust_level")));
            p[0] = p[1] = p[2] = level;
        }
    }
    // The specks are listed at each stage, also for the clean picture, and counted from the field
    // itself instead of the option.
    chart.truth.set("dust", double(field.dust().size()));
    for (std::size_t i = 0; i < field.dust().size(); ++i)
    {
        const std::string n = "dust" + std::to_string(i + 1);
        chart.truth.set(n + "_x", field.dust()[i].across);
        chart.truth.set(n + "_y", field.dust()[i].along);
    }
    Echo(o, chart, {"stage", "seed"});
    Finish(o, chart);
}

// One of five focus steps (-2 .. +2) on vertical bars: step 0 the sharpest, each
// step away blurred by a Gaussian sigma_step wider.
void FocusStep(const Options& o, Chart& chart)
{
    Options bars = o;
    bars["blur"] = 2;
    bars["radius"] = 1;
    // Steps -2 and 2 give the same blur: with sigma0 0.8 and sigma_step 0.5 both have sigma 1.8.
    // The sum must stay above zero for GaussianKernel.
    bars["sigma"] = o.at("sigma0") + std::abs(o.at("step")) * o.at("sigma_step");
    // BarPattern already ends in Finish, so calling that again here would add the noise twice;
    // only the step is still to be recorded.
    BarPattern(bars, chart);
    Echo(o, chart, {"step"});
}

} // namespace testcharts::scenes

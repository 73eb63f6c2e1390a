/*
 * Turns a chart name and some option overrides into a painted picture with a list of known values,
 * and writes both to disk. One static table joins each chart's description and defaults to its
 * painter, and serves both the public list and the lookup. Paint merges the overrides into the
 * defaults, checks the result and only then calls the painter; WriteChart saves the picture as BMP
 * and the values as an INI file beside it. Two separate functions compute the transfer of blurs in
 * closed form. Failures return false plus an optional message.
 */
#include "testcharts/TestCharts.h"

#include "Scenes.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>

namespace testcharts
{

namespace
{

using Painter = void (*)(const Options&, Chart&);

// Ties a chart's public description to its painter. Kinds hands out the description alone, so the
// function pointer stays inside this file.
struct Entry
{
    // The name in here is the lookup key in Paint, the key of the special cases in Check and the
    // file name in WriteAll.
    ChartKind kind;
    // Must not be null: Paint calls it without a test.
    Painter paint;
};

// Appends the options shared by all charts to a chart's own. Check reads noise and seed with at(),
// which throws on a missing key, so a table entry built without this call would throw there
// instead of returning an error.
std::vector<OptionSpec> With(std::vector<OptionSpec> own)
{
    own.push_back({"noise", 0, "Gaussian noise sigma in grey levels (0 none)"});
    own.push_back({"seed", 1, "seed of the noise"});
    return own;
}

const std::vector<Entry>& Table()
{
    // Built on the first call and constant afterwards; its order is the order of Kinds and
    // WriteAll. A new chart needs width and height, and defaults that pass Check, or WriteAll
    // stops at it. Check picks its rules by chart name and by option key: rename a chart here and
    // its special rule no longer applies, reuse a key such as "sigma" and the new chart inherits
    // that key's range.
    static const std::vector<Entry> table = {
        {{"coordinates", "every pixel tells its position, row order and byte order",
          With({{"width", 64, "pixels"},
                {"height", 48, "pixels"},
                {"bits", 24, "24, or 8 for a palette ramp"}})},
         scenes::Coordinates},
        {{"grey-wedge", "grey patches side by side, evenly stepped from low to high",
          With({{"width", 256, "pixels"},
                {"height", 32, "pixels"},
                {"steps", 8, "patches"},
                {"low", 0, "first patch's grey level"},
                {"high", 255, "last patch's grey level"}})},
         scenes::GreyWedge},
        {{"colour-wedge", "eight colour patches side by side",
          With({{"width", 256, "pixels"}, {"height", 32, "pixels"}})},
         scenes::ColourWedge},
        {{"step-edge", "a straight step from low to high at a column (or row), sharp, box- or Gauss-blurred",
          With({{"width", 256, "pixels"},
                {"height", 32, "pixels"},
                {"vertical", 1, "1: the edge crosses the columns, 0: the rows"},
                {"position", 100, "first bright column (or row) of the sharp edge"},
                {"low", 20, "dark grey level"},
                {"high", 230, "bright grey level"},
                {"blur", 0, "0 none, 1 box of 2 radius + 1, 2 Gaussian"},
                {"radius", 2, "box half width"},
                {"sigma", 1.5, "Gaussian sigma in pixels"}})},
         scenes::StepEdge},
        {{"slanted-edge", "a dark-to-bright edge at an angle through a point, painted by area coverage",
          With({{"width", 128, "pixels"},
                {"height", 128, "pixels"},
                {"angle", 5, "degrees from the vertical, clockwise downwards"},
                {"x0", 64.3, "column the line crosses at y0"},
                {"y0", 64, "row coordinate of that point"},
                {"low", 30, "dark grey level"},
                {"high", 220, "bright grey level"}})},
         scenes::SlantedEdge},
        {{"bar-pattern", "vertical bars: a square wave across the columns, sharp or blurred",
          With({{"width", 512, "pixels"},
                {"height", 16, "pixels"},
                {"period", 16, "pixels per bar pair"},
                {"low", 30, "dark grey level"},
                {"high", 220, "bright grey level"},
                {"blur", 0, "0 none, 1 box of 2 radius + 1, 2 Gaussian"},
                {"radius", 1, "box half width"},
                {"sigma", 1, "Gaussian sigma in pixels"}})},
         scenes::BarPattern},
        {{"cross", "a cross mark, dark on light or light on dark, with optional grey corners",
          With({{"width", 200, "pixels"},
                {"height", 200, "pixels"},
                {"cx", 100, "centre column"},
                {"cy", 100, "centre row"},
                {"arm_x", 40, "horizontal arm length from the centre"},
                {"arm_y", 40, "vertical arm length from the centre"},
                {"thickness", 5, "bar thickness in pixels"},
                {"dark", 1, "1 dark cross on a light ground, 0 light on dark"},
                {"ground", 200, "ground grey level"},
                {"cross", 20, "grey level of the bars' centre lines"},
                {"corner_level", -1, "grey level of squares in the extent's corners (-1 none)"}})},
         scenes::Cross},
        {{"bordered-frame", "dark borders of chosen widths around a bright interior",
          With({{"width", 160, "pixels"},
                {"height", 120, "pixels"},
                {"left", 10, "border width"},
                {"right", 6, "border width"},
                {"top", 8, "border height"},
                {"bottom", 4, "border height"},
                {"border", 15, "border grey level"},
                {"interior", 200, "interior grey level"}})},
         scenes::BorderedFrame},
        {{"led-ccd", "three bands stacked (LED, CCD, LED), a dark line across each from its column on",
          With({{"width", 600, "pixels"},
                {"height", 300, "pixels (three bands)"},
                {"band", 100, "rows of each band"},
                {"ccd_line", 300, "column of the CCD band's line"},
                {"led_line", 297, "column of both LED bands' lines"},
                {"thickness", 1, "line width in pixels"},
                {"line", 20, "line grey level"},
                {"led_ground", 200, "LED bands' grey level"},
                {"ccd_ground", 140, "CCD band's grey level"}})},
         scenes::LedCcd},
        {{"prescan-scan", "a block texture; the prescan shows it moved back by the shift that lines it up",
          With({{"width", 400, "pixels"},
                {"height", 300, "pixels"},
                {"shift_x", 7, "columns the prescan must move right"},
                {"shift_y", -3, "memory rows (0 at the bottom) the prescan must move"},
                {"block", 5, "texture block size in pixels"},
                {"prescan", 0, "0 the scan, 1 the prescan"}})},
         scenes::PrescanScan},
        {{"aps-perforation", "an APS frame above film base and a perforation below it",
          With({{"width", 300, "pixels"},
                {"height", 1000, "pixels"},
                {"frame_bottom", 640, "first row below the frame"},
                {"perforation_top", 820, "first row of the perforation"},
                {"perforation_left", 100, "first column of the perforation"},
                {"perforation_width", 60, "pixels"},
                {"perforation_height", 60, "pixels"},
                {"base", 170, "film base grey level"},
                {"frame", 90, "frame grey level"},
                {"hole", 250, "perforation grey level"}})},
         scenes::ApsPerforation},
        {{"border-crosses", "two crosses, one near each side border, on one row",
          With({{"width", 1000, "pixels"},
                {"height", 400, "pixels"},
                {"left", 100, "left cross's centre column"},
                {"right", 900, "right cross's centre column"},
                {"cy", 200, "centre row of both"},
                {"arm", 30, "arm length from the centre"},
                {"thickness", 3, "bar thickness in pixels"},
                {"ground", 210, "ground grey level"},
                {"cross", 25, "cross grey level"}})},
         scenes::BorderCrosses},
        {{"sharpness-zones",
          "three bands of bars (top, middle, bottom) each blurred by its own Gaussian, with two "
          "reference crosses on the middle band's row",
          With({{"width", 1400, "pixels"},
                {"height", 900, "pixels (three bands)"},
                {"period", 16, "pixels per bar pair"},
                {"low", 30, "dark bars' grey level"},
                {"high", 220, "bright bars' grey level"},
                {"sigma_top", 2, "top bars' Gaussian blur in pixels"},
                {"sigma_middle", 0.6, "middle bars' Gaussian blur in pixels"},
                {"sigma_bottom", 3, "bottom bars' Gaussian blur in pixels"},
                {"cross_left", 150, "left cross's centre column"},
                {"distance", 1003, "columns from the left cross's centre to the right one's"},
                {"arm", 30, "cross arm length from the centre"},
                {"thickness", 3, "cross bar thickness in pixels"},
                {"ground", 180, "ground grey level"},
                {"cross", 20, "cross grey level"}})},
         scenes::SharpnessZones},
        {{"dx-area", "a film edge with a DX code's bars between a top and a bottom edge",
          With({{"width", 1200, "pixels"},
                {"height", 300, "pixels"},
                {"top", 90, "first row of the code"},
                {"bottom", 210, "first row below the code"},
                {"module", 8, "narrowest bar in pixels"},
                {"base", 200, "film base grey level"},
                {"bar", 40, "dark bars' grey level"}})},
         scenes::DxArea},
        {{"white-edge-120",
          "a 120 frame: the mask's dark rows, the white edge from a known row, then a picture "
          "with three bar zones",
          With({{"width", 900, "pixels"},
                {"height", 1200, "pixels"},
                {"white_edge", 35, "first row of the white edge"},
                {"edge_height", 60, "rows of the white edge"},
                {"mask", 15, "mask grey level"},
                {"white", 240, "white edge grey level"},
                {"picture", 110, "picture grey level"},
                {"period", 16, "pixels per bar pair in the zones"},
                {"sigma", 1, "zones' Gaussian blur in pixels"}})},
         scenes::WhiteEdge120},
        {{"aspk-dust",
          "a grey wedge with seeded dust specks (stage 0), the same wedge clean (1), or the "
          "binarised infrared picture, black under the specks (2)",
          With({{"width", 800, "pixels"},
                {"height", 600, "pixels"},
                {"stage", 0, "0 before the removal, 1 after it, 2 the infrared mask"},
                {"dust", 12, "dust specks"},
                {"radius_min", 3, "smallest speck radius in pixels"},
                {"radius_max", 10, "largest speck radius in pixels"},
                {"dust_level", 15, "grey level under a speck"},
                {"low", 60, "wedge's left grey level"},
                {"high", 220, "wedge's right grey level"}})},
         scenes::AspkDust},
        {{"focus-step", "vertical bars at one of five focus steps, step 0 the sharpest",
          With({{"width", 800, "pixels"},
                {"height", 600, "pixels"},
                {"step", 0, "-2 .. +2"},
                {"period", 16, "pixels per bar pair"},
                {"low", 30, "dark grey level"},
                {"high", 220, "bright grey level"},
                {"sigma0", 0.5, "step 0's Gaussian blur in pixels"},
                {"sigma_step", 1.5, "blur added per step away from 0"}})},
         scenes::FocusStep},
    };
    return table;
}

std::string Number(double value)
{
    // The shortest form of a double takes at most 24 characters, so the conversion can't run out
    // of room and its error code needs no test.
    char text[64];
    // to_chars writes no terminating zero; the string has to be cut at the returned pointer.
    const auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

// Always returns false, so that a caller can report and leave in one statement. A null error means
// the caller doesn't want the reason; on success the string is left as it was.
bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// Ranges that keep every painter inside its picture and its arithmetic.
bool Check(const std::string& name, const Options& o, std::string* error)
{
    // at() throws on a missing key, so this expects the merged options, not the caller's overrides
    // alone.
    const double width = o.at("width"), height = o.at("height");
    // The ranges are written as a negated "inside" test on purpose: each comparison with NaN is
    // false, so NaN is rejected here. Turned round into "width < 1 || ..." it would slip through.
    if (!(width >= 1 && width <= CDib::DIMENSION_MAX && height >= 1 && height <= CDib::DIMENSION_MAX))
        return Fail(error, "width and height must lie within 1 .. " + std::to_string(CDib::DIMENSION_MAX));
    // The seed's upper limit is 2^32 - 1, so an accepted seed fits an unsigned 32-bit integer.
    if (!(o.at("noise") >= 0 && o.at("noise") <= 255) || !(o.at("seed") >= 0 && o.at("seed") <= 4294967295.0))
        return Fail(error, "noise must lie within 0 .. 255 and seed within 0 .. 4294967295");
    if (name == "coordinates" && o.at("bits") != 8 && o.at("bits") != 24)
        return Fail(error, "bits must be 8 or 24");
    // From here on count() asks whether the chart has the option at all, which lets one rule serve
    // several charts. More steps than columns would leave patches narrower than a pixel; the
    // defaults give 256 / 8 = 32 columns each.
    if (o.count("steps") && !(o.at("steps") >= 1 && o.at("steps") <= width))
        return Fail(error, "steps must lie within 1 .. width");
    if (o.count("blur") && !(o.at("blur") == 0 || o.at("blur") == 1 || o.at("blur") == 2))
        return Fail(error, "blur must be 0, 1 or 2");
    // Matches the exact key only: radius_min and radius_max of the dust chart have their own rule
    // below.
    if (o.count("radius") && !(o.at("radius") >= 0 && o.at("radius") <= 1000))
        return Fail(error, "radius must lie within 0 .. 1000");
    // Applies even when blur is 0 or 1 and the Gaussian isn't asked for. A sharp edge is therefore
    // chosen with blur 0, not with sigma 0, which is refused.
    if (o.count("sigma") && !(o.at("sigma") > 0 && o.at("sigma") <= 1000))
        return Fail(error, "sigma must lie within 0 .. 1000, 0 excluded");
    // A period covers a dark and a bright bar, so 2 leaves one pixel for each. There is no upper
    // limit here; an infinite period is caught by the loop at the end.
    if (o.count("period") && !(o.at("period") >= 2))
        return Fail(error, "period must be at least 2");
    if (o.count("angle") && !(std::abs(o.at("angle")) < 45))
        return Fail(error, "angle must lie within -45 .. 45, both excluded");
    if (o.count("thickness") && !(o.at("thickness") >= 1 && o.at("thickness") <= 1000))
        return Fail(error, "thickness must lie within 1 .. 1000");
    // The three bands are stacked, so together they may fill the height but not exceed it: the
    // defaults use 3 * 100 = 300 of 300 rows.
    if (o.count("band") && !(o.at("band") >= 1 && 3 * o.at("band") <= height))
        return Fail(error, "band must lie within 1 .. height / 3");
    if (o.count("block") && !(o.at("block") >= 1 && o.at("block") <= 1000))
        return Fail(error, "block must lie within 1 .. 1000");
    // Testing for shift_x alone is enough because the one chart that has it also has shift_y; an
    // entry with only one of them would make at() throw.
    if (o.count("shift_x") && !(std::abs(o.at("shift_x")) <= 100000 && std::abs(o.at("shift_y")) <= 100000))
        return Fail(error, "shifts must lie within -100000 .. 100000");
    // Checks the outer arm ends against the side borders and keeps the inner ones from meeting.
    // With the defaults the left cross starts at 150 - 30 = 120, the right one ends at 150 + 1003
    // + 30 = 1183, below 1400, and the distance 1003 exceeds 2 * 30.
    if (name == "sharpness-zones" &&
        !(o.at("cross_left") - o.at("arm") >= 0 &&
          o.at("cross_left") + o.at("distance") + o.at("arm") < width && o.at("distance") > 2 * o.at("arm") &&
          o.at("sigma_top") > 0 && o.at("sigma_middle") > 0 && o.at("sigma_bottom") > 0 && height >= 30))
        return Fail(error,
                    "both crosses must lie inside the picture, apart, the sigmas above 0, height from 30");
    // bottom is the first row below the code, so it may equal the height, while top must stay
    // strictly under it to leave the code some rows.
    if (name == "dx-area" && !(o.at("top") >= 0 && o.at("top") < o.at("bottom") && o.at("bottom") <= height &&
                               o.at("module") >= 1))
        return Fail(error, "the code's rows must lie within 0 <= top < bottom <= height, module from 1");
    // The strict comparison with the height keeps room for the picture under the white edge: by
    // default it ends at 35 + 60 = 95 of 1200 rows.
    if (name == "white-edge-120" && !(o.at("white_edge") >= 0 && o.at("edge_height") >= 1 &&
                                      o.at("white_edge") + o.at("edge_height") < height && o.at("sigma") > 0))
        return Fail(error, "the white edge must lie inside the picture with rows below it, sigma above 0");
    if (name == "aspk-dust" && !((o.at("stage") == 0 || o.at("stage") == 1 || o.at("stage") == 2) &&
                                 o.at("dust") >= 0 && o.at("dust") <= 10000 && o.at("radius_min") > 0 &&
                                 o.at("radius_min") <= o.at("radius_max") && o.at("radius_max") <= 1000))
        return Fail(error,
                    "stage must be 0, 1 or 2, dust within 0 .. 10000, 0 < radius_min <= radius_max <= 1000");
    // The limit is tested on the widest blur, two steps away from 0, whatever step was asked for:
    // by default 0.5 + 2 * 1.5 = 3.5 pixels.
    if (name == "focus-step" && !(std::abs(o.at("step")) <= 2 && o.at("sigma0") > 0 &&
                                  o.at("sigma_step") >= 0 && o.at("sigma0") + 2 * o.at("sigma_step") <= 1000))
        return Fail(error, "step must lie within -2 .. 2, sigma0 above 0, sigma_step from 0");
    // Catches NaN and infinity in the options without a range of their own, such as grey levels
    // and cross centres. It comes last, so an option with a range is reported with that range's
    // message.
    for (const auto& [key, value] : o)
        if (!std::isfinite(value))
            return Fail(error, "option " + key + " is not a number");
    return true;
}

} // namespace

// Stores the number as text, so that numbers and words share one list. An integer argument
// converts to double and lands here too.
void Truth::set(const std::string& key, double value)
{
    set(key, Number(value));
}

// Replaces the text of a known key in its old place and appends a new key at the end. The entries
// thus stay unique and in the order of their first set, which is the order WriteChart writes them
// in. Key and text go into the file as they are, so neither may hold a line break, nor the key an
// equals sign.
void Truth::set(const std::string& key, const std::string& text)
{
    for (auto& entry : m_entries)
        if (entry.first == key)
        {
            entry.second = text;
            return;
        }
    m_entries.emplace_back(key, text);
}

// The way to tell a missing key from an empty text or a zero, which text and number can't do.
bool Truth::has(const std::string& key) const
{
    for (const auto& entry : m_entries)
        if (entry.first == key)
            return true;
    return false;
}

// Returns an empty string for a missing key.
std::string Truth::text(const std::string& key) const
{
    for (const auto& entry : m_entries)
        if (entry.first == key)
            return entry.second;
    return {};
}

// Returns 0 for a missing key and for text that doesn't start with a number. Parsing stops at the
// first character that doesn't fit, so "12 px" would give 12.
double Truth::number(const std::string& key) const
{
    const std::string t = text(key);
    // from_chars leaves its target alone when it fails, so this start value is the result in that
    // case.
    double value = 0.0;
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

const std::vector<ChartKind>& Kinds()
{
    // Copied out of the table once, on the first call; later calls return the same vector, so
    // references into it stay valid while the program runs.
    static const std::vector<ChartKind> kinds = []
    {
        std::vector<ChartKind> all;
        for (const Entry& entry : Table())
            all.push_back(entry.kind);
        return all;
    }();
    return kinds;
}

// Finds the chart by its exact name, lays the given options over its defaults and paints. An
// unknown name, an unknown option or a value out of range fails before chart is touched; only a
// failure after painting leaves it changed.
bool Paint(const std::string& name, const Options& options, Chart& chart, std::string* error)
{
    for (const Entry& entry : Table())
    {
        if (name != entry.kind.name)
            continue;
        // Starts from every default, so at() finds all of the chart's keys: step-edge called with
        // just blur = 2 still gets sigma 1.5 and width 256.
        Options merged;
        for (const OptionSpec& option : entry.kind.options)
            merged[option.key] = option.value;
        for (const auto& [key, value] : options)
        {
            // A misspelt option is an error; merged without this test it would be ignored in
            // silence and the default painted.
            if (!merged.count(key))
                return Fail(error, "chart " + name + " has no option " + key);
            merged[key] = value;
        }
        // The check has to follow the merge because some rules compare options with each other: a
        // grey-wedge given only width 4 fails, since the default of 8 steps no longer fits.
        if (!Check(name, merged, error))
            return false;
        // Drops the picture and the values of an earlier chart, so that a reused object doesn't
        // mix two charts' values.
        chart = Chart{};
        // Set before the painter runs, so the name heads the list and the written file.
        chart.truth.set("chart", name);
        entry.paint(merged, chart);
        // The painter returns nothing; a picture that couldn't be allocated shows only here.
        if (!chart.picture.IsOK())
            return Fail(error, "no memory for a picture of that size");
        return true;
    }
    return Fail(error, "no chart named " + name);
}

// Writes name.bmp and then name.ini into folder, which must exist, as the stream creates no
// directories. The slash is always added, so the current folder is given as "." and not as an
// empty string. If the second file fails, the first one stays behind.
bool WriteChart(Chart& chart, const std::string& folder, const std::string& name, std::string* error)
{
    const std::string base = folder + "/" + name;
    if (!chart.picture.WriteBMP((base + ".bmp").c_str()))
        return Fail(error, "cannot write " + base + ".bmp");
    std::ofstream ini(base + ".ini");
    ini << "[TRUTH]\n";
    for (const auto& [key, value] : chart.truth.entries())
        ini << key << '=' << value << '\n';
    // Closing flushes what is still buffered. The stream is tested only after that, so one test
    // covers a failed open, a failed write and a failed flush, such as on a full disk.
    ini.close();
    if (!ini)
        return Fail(error, "cannot write " + base + ".ini");
    return true;
}

// Paints each chart with its defaults and saves it under its own name, such as step-edge.bmp and
// step-edge.ini. The first failure ends the run, and the files written until then remain.
bool WriteAll(const std::string& folder, std::string* error)
{
    for (const ChartKind& kind : Kinds())
    {
        // Declared inside the loop, so each picture is released before the next one is painted.
        Chart chart;
        if (!Paint(kind.name, {}, chart, error) || !WriteChart(chart, folder, kind.name, error))
            return false;
    }
    return true;
}

// Magnitude of the transfer of an n-sample moving average at bin k of a transform over points
// samples: |sin(pi k n / points) / (n sin(pi k / points))|. For n = 5, k = 10, points = 100 that
// is 1 / (5 * 0.309) = 0.647; at k = 20 a period is 5 samples long, the average cancels it and the
// result is 0 but for rounding. points must not be 0.
double BoxTransfer(int n, int k, int points)
{
    const double denominator = n * std::sin(std::numbers::pi * k / points);
    // At k = 0 both sines are 0 and the quotient would be NaN; its limit, 1, is returned instead.
    if (std::abs(denominator) < 1e-300)
        return 1.0;
    // pi comes first in the product so that it is computed in double; k * n as integers could
    // overflow.
    return std::abs(std::sin(std::numbers::pi * k * n / points) / denominator);
}

// Multiplies a Gaussian's transfer, exp(-2 pi^2 sigma^2 f^2), by the |sinc| of a box one sample
// wide. sigma and f need matching units, such as pixels and cycles per pixel. For sigma = 1.5 and
// f = 0.1 the factors are 0.641 and 0.984, together 0.631.
double GaussianEdgeTransfer(double sigma, double f)
{
    // f = 0 would divide 0 by 0; the sinc's limit there is 1. An exact comparison is enough, since
    // the quotient is well behaved for tiny f.
    const double sinc = f == 0.0 ? 1.0 : std::sin(std::numbers::pi * f) / (std::numbers::pi * f);
    return std::exp(-2.0 * std::numbers::pi * std::numbers::pi * sigma * sigma * f * f) * std::abs(sinc);
}

} // namespace testcharts

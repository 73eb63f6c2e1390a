/*
 * Builds a film description in two layers: defaults chosen by the carrier, then the keys of an INI
 * file laid over them. The carrier is therefore read first, and a key that is absent leaves its
 * default in place. Sections with rules across several keys have their own loaders, which share
 * one callback for reporting a bad key. Some of those rules use fields read earlier, such as the
 * frame count or the film's width, so the order of the reads matters. All work is done on a local
 * copy that reaches the caller only when no key was bad.
 */
#include <scannersim/FilmProfile.h>

#include "IniFile.h"
#include "ProfileValues.h"
#include "film/EdgeMarks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace scannersim
{
namespace
{

// The middle of the carrier's window on the CCD line, where the films are centred.
constexpr int kGateCentre = 2900;

// An unknown name leaves the medium as it was and returns false.
bool ParseMedium(const std::string& text, FilmMedium& medium)
{
    const auto name = Upper(text);
    if (name == "NEGATIVE")
        medium = FilmMedium::Negative;
    else if (name == "POSITIVE")
        medium = FilmMedium::Positive;
    else if (name == "BW")
        medium = FilmMedium::BlackAndWhite;
    else
        return false;
    return true;
}

// "NEAR" or "FAR": the edge that carries the DX tracks.
bool ParseDxEdge(const std::string& text, bool& far)
{
    const auto name = Upper(text);
    if (name != "NEAR" && name != "FAR")
        return false;
    // Written only after the name has been accepted, so a bad value cannot flip the edge.
    far = name == "FAR";
    return true;
}

// "yy-mm-dd hh:mm"
bool ParseDate(const std::string& text, std::array<int, 5>& date)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    char tail = 0;
    // The final %c is there to catch leftovers: a sixth conversion succeeds if anything follows
    // the minutes, so "99-12-31 23:59x" gives 6 and is refused, as is a trailing space. Fewer than
    // five means a part is missing.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d%c", &y, &mo, &d, &h, &mi, &tail) != 5)
        return false;
    if (y < 0 || y > 99 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59)
        return false;
    date = {y, mo, d, h, mi};
    return true;
}

// "C,H,P" or the codes 1 to 3.
bool ParsePrintFormats(const std::string& text, std::vector<int>& formats)
{
    std::vector<int> parsed;
    std::size_t start = 0;
    // The comparison includes the end of the text, so that an empty text or one ending in a comma
    // still yields an empty last item, which is then refused. With "C," the second round starts at
    // 2, the text's size, where substr is still allowed.
    while (start <= text.size())
    {
        const auto comma = text.find(',', start);
        std::string item =
            Upper(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        item.erase(0, item.find_first_not_of(' '));
        // An item of nothing but spaces is already empty here. The search then returns npos, npos
        // + 1 wraps to 0, and the erase does nothing.
        item.erase(item.find_last_not_of(' ') + 1);
        if (item == "C" || item == "1")
            parsed.push_back(1);
        else if (item == "H" || item == "2")
            parsed.push_back(2);
        else if (item == "P" || item == "3")
            parsed.push_back(3);
        else
            return false;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // The caller's list is replaced only once every item has been understood. Order and repeats
    // are kept: "C,C,P" becomes 1, 1, 3.
    formats = std::move(parsed);
    return !formats.empty();
}

// The strip's keys; fail names the first bad one.
template <typename Fail> void LoadSensito(const IniFile& ini, SensitoStrip& strip, Fail&& fail)
{
    constexpr const char* kSection = "Sensito";
    constexpr int kFar = 1 << 24;
    // The field may already hold the out-of-range number when fail is called. That does not reach
    // the caller's film, because LoadFilmProfile drops its working copy after a failure.
    auto integer = [&](const char* key, int& out, int low, int high)
    {
        if (auto v = ini.Get(kSection, key); v && (!ParseInt(*v, out) || out < low || out > high))
            fail(kSection, key);
    };
    auto flag = [&](const char* key, bool& out)
    {
        if (auto v = ini.Get(kSection, key); v && !ParseFlag(*v, out))
            fail(kSection, key);
    };
    if (auto v = ini.Get(kSection, "Patterns");
        v && (!ParseIntList(*v, strip.patterns) || strip.patterns.empty()))
        fail(kSection, "Patterns");
    if (auto v = ini.Get(kSection, "Orientation"))
    {
        int orientation = 0;
        if (!ParseInt(*v, orientation) || orientation < 0 || orientation > 1)
            fail(kSection, "Orientation");
        strip.reversed = orientation == 1;
    }
    flag("UpDown", strip.upDown);
    integer("YellowLength", strip.yellowLength, 8, kFar);
    if (auto v = ini.Get(kSection, "Patches"))
    {
        std::vector<int> patches;
        // The strip has a fixed number of patches, so the list goes through a vector first and is
        // copied only if its size is exactly right; copying a longer one would run past the array.
        if (!ParseIntList(*v, patches) || patches.size() != strip.patches.size())
            fail(kSection, "Patches");
        else
            std::copy(patches.begin(), patches.end(), strip.patches.begin());
    }
    integer("PatchLength", strip.patchLength, 8, kFar);
    integer("PatchHeight", strip.patchHeight, 8, 65536);
    static constexpr const char* kPatches[] = {"DMin", "Ld", "Hd", "DMax", "Yellow"};
    for (std::size_t p = 0; p < strip.densities.size(); ++p)
        if (auto v = ini.Get(kSection, kPatches[p]))
        {
            std::vector<double> d;
            // The order of the tests matters: the minimum and maximum may be dereferenced only
            // after ParseReals has delivered its three values, since they have no element to point
            // to in an empty vector.
            if (!ParseReals(*v, 3, d) || *std::min_element(d.begin(), d.end()) < 0.0 ||
                *std::max_element(d.begin(), d.end()) > 3.4)
                fail(kSection, kPatches[p]);
            else
                strip.densities[p] = {d[0], d[1], d[2]};
        }
    integer("Code", strip.code, 0, 9999);
    if (auto v = ini.Get(kSection, "Identification"))
    {
        std::vector<int> span;
        // Exactly two positions, the first strictly below the second, so the identification cannot
        // have zero or negative length.
        if (!ParseIntList(*v, span) || span.size() != 2 || span[0] >= span[1])
            fail(kSection, "Identification");
        else
        {
            strip.identificationBegin = span[0];
            strip.identificationEnd = span[1];
        }
    }
    integer("Mark", strip.mark, -kFar, kFar);
    integer("MarkAcross", strip.markAcross, -65536, 65536);
    if (auto v = ini.Get(kSection, "MarkDensity");
        v && (!ParseReal(*v, strip.markDensity) || strip.markDensity < 0.0 || strip.markDensity > 3.4))
        fail(kSection, "MarkDensity");
    if (auto v = ini.Get(kSection, "SecondYellow"))
    {
        std::vector<double> second;
        // The first number is a position and the second a share above 0 and up to 1. Limiting the
        // position to kFar keeps the conversion to int below within range; that conversion drops
        // the fraction, so 120.7 becomes 120.
        if (!ParseReals(*v, 2, second) || second[1] <= 0.0 || second[1] > 1.0 || std::fabs(second[0]) > kFar)
            fail(kSection, "SecondYellow");
        else
        {
            strip.secondYellow = int(second[0]);
            strip.secondYellowShare = second[1];
        }
    }
}

} // namespace

// Carriers without a case, Film135 among them, keep the initial values of FilmProfile.
// LoadFilmProfile starts from this result, so a change here also changes each film file that
// leaves the key out.
FilmProfile DefaultFilm(SimCarrier carrier)
{
    FilmProfile film;
    switch (carrier)
    {
    case SimCarrier::Aps:
        // 30 x 16.7 mm pictures on a 24 mm film, its coded edge towards the line's start. The leader
        // runs 57 mm (800 prescan rows) from the perforation where the film's search stops, the
        // prescan's start, to the first picture: the prescan's cutting skips its first 750 rows.
        film.name = "aps-25";
        film.carrier = carrier;
        film.frames = 25;
        // Lengths along the film are at 112 to the millimetre: 30 mm gives 3360 and 57 mm about
        // 6400. Across the film, 24 mm against 16.7 mm is the same ratio as 2946 against 2050.
        film.leader = 6400.0;
        film.frameLength = 3360.0;
        film.gap = 336.0;
        film.left = 1300;
        film.width = 2946;
        film.imageHeight = 2050;
        // The cartridge's leader is exposed film: as dense as a picture, so that in the prescan's
        // first rows only the leader's perforation stands out.
        film.leaderDensity = film.pictureDensity;
        break;
    case SimCarrier::Film120:
        // 6 x 6 pictures; the 61.5 mm film at a coarser scale across, wider than the carrier's window.
        film.name = "120-neg-12";
        film.carrier = carrier;
        film.frames = 12;
        film.leader = 3000.0;
        film.frameLength = 6272.0;
        film.gap = 672.0;
        film.trailer = 3000.0;
        // Centred on the gate: 1000 + 3800 / 2 = 2900, which is kGateCentre.
        film.left = 1000;
        film.width = 3800;
        film.imageHeight = 3400;
        break;
    case SimCarrier::MountedSlide:
        // One positive in a card mount: the mount's window is the whole film.
        film.name = "slide-1";
        film.carrier = carrier;
        film.medium = FilmMedium::Positive;
        film.frames = 1;
        film.base = {0.08, 0.08, 0.08};
        film.pictureDensity = 0.9;
        film.densitySpread = 0.0;
        film.dust = 6;
        film.scratches = 1;
        break;
    default:
        break;
    }
    // Ties the film's geometry to the mount's window, with no film before or after it. A loaded
    // file repeats this after its slide keys, because they can change the window.
    if (carrier == SimCarrier::MountedSlide)
    {
        film.leader = 0.0;
        film.gap = 0.0;
        film.trailer = 0.0;
        film.frameLength = film.slideWindowLength;
        // Integer division: for an odd window length such as 4001 the half is 2000, so the start
        // lies half a unit off the exact value.
        film.start = film.slideCentre - film.slideWindowLength / 2;
        film.width = film.slideWindowHeight;
        film.imageHeight = film.slideWindowHeight;
        film.left = kGateCentre - film.slideWindowHeight / 2;
    }
    return film;
}

// The linearity patches of [Chart]: as many density triples as rectangles, every density within what
// film holds even on the last frame.
template <typename Fail> void LoadChartPatches(const IniFile& ini, FilmProfile& film, Fail&& fail)
{
    constexpr const char* kSection = "Chart";
    constexpr double kMaxDensity = 3.4;
    if (auto v = ini.Get(kSection, "PatchStep");
        v && (!ParseReal(*v, film.chartPatchStep) || film.chartPatchStep < 0.0 || film.chartPatchStep > 1.0))
        fail(kSection, "PatchStep");
    const auto rectangles = ini.Get(kSection, "Patches");
    const auto densities = ini.Get(kSection, "PatchDensities");
    // With neither key the chart keeps the patches it has. With only one of them, the missing one
    // is reported as bad.
    if (!rectangles && !densities)
        return;
    std::vector<int> places;
    // Four numbers describe one rectangle, and each rectangle needs three densities: eight places
    // make two patches and call for six densities.
    if (!rectangles || !ParseIntList(*rectangles, places) || places.empty() || places.size() % 4 != 0)
    {
        fail(kSection, "Patches");
        return;
    }
    const std::size_t count = places.size() / 4;
    std::vector<double> values;
    if (!densities || !ParseReals(*densities, count * 3, values))
    {
        fail(kSection, "PatchDensities");
        return;
    }
    // The step is added once per frame after the first, so the last frame is the densest. With a
    // step of 0.05 and 25 frames this is 1.2, which leaves at most 2.2 for a patch's own density.
    // The frame count must have been read before this.
    const double last = film.chartPatchStep * (film.frames - 1);
    std::vector<ChartPatch> patches;
    for (std::size_t i = 0; i < count; ++i)
    {
        ChartPatch patch{double(places[4 * i]),
                         double(places[4 * i + 1]),
                         double(places[4 * i + 2]),
                         double(places[4 * i + 3]),
                         {values[3 * i], values[3 * i + 1], values[3 * i + 2]}};
        if (patch.length < 1.0 || patch.height < 1.0)
            fail(kSection, "Patches");
        for (const double d : patch.density)
            if (d < 0.0 || d + last > kMaxDensity)
                fail(kSection, "PatchDensities");
        patches.push_back(patch);
    }
    film.chartPatches = std::move(patches);
}

// The unexposed borders of [Borders]: frames of the film, one width for each, each border narrower than
// half the picture.
template <typename Fail> void LoadBorders(const IniFile& ini, FilmProfile& film, Fail&& fail)
{
    constexpr const char* kSection = "Borders";
    const auto frames = ini.Get(kSection, "Frames");
    const auto widths = ini.Get(kSection, "Widths");
    if (!frames && !widths)
        return;
    std::vector<int> indexes;
    // Frame indexes count from 0, so a film of 12 frames accepts 0 to 11.
    if (!frames || !ParseIntList(*frames, indexes) || indexes.empty() ||
        std::any_of(indexes.begin(), indexes.end(), [&](int i) { return i < 0 || i >= film.frames; }))
    {
        fail(kSection, "Frames");
        return;
    }
    std::vector<int> sizes;
    // The shorter side of the picture sets the limit, so that borders from both sides leave
    // something between them. For the 120 defaults it is 3400 / 2 = 1700, which allows widths from
    // 1 to 1699. Height and length must already have their final values here.
    const double narrowest = std::min<double>(film.imageHeight, film.frameLength) / 2.0;
    if (!widths || !ParseIntList(*widths, sizes) || sizes.size() != indexes.size() ||
        std::any_of(sizes.begin(), sizes.end(), [&](int w) { return w < 1 || w >= narrowest; }))
    {
        fail(kSection, "Widths");
        return;
    }
    film.borderFrames = std::move(indexes);
    film.borderWidths = std::move(sizes);
}

// The APS perforation marks of [Perforations]: under the pictures, the whole mark on the film.
template <typename Fail> void LoadPerforations(const IniFile& ini, FilmProfile& film, Fail&& fail)
{
    constexpr const char* kSection = "Perforations";
    const auto text = ini.Get(kSection, "Distance");
    if (!text)
        return;
    const double picturesEnd = film.left + (film.width - film.imageHeight) / 2.0 + film.imageHeight;
    // The picture is centred across the film, and the mark has to fit into the strip beyond it.
    // The APS defaults give a picture end of 1300 + 448 + 2050 = 3798 on a film ending at 4246, so
    // 448 less the mark's height remains. If that is negative, no distance is accepted, not even
    // 0.
    const double room = film.left + film.width - picturesEnd - film::EdgeMarks::kApsMarkHeight;
    int distance = 0;
    // The key is refused on any carrier but APS, even with a number that would fit.
    if (film.carrier != SimCarrier::Aps || !ParseInt(*text, distance) || distance < 0 || distance > room)
    {
        fail(kSection, "Distance");
        return;
    }
    film.perforationDistance = distance;
}

// The LED-CCD target of [LedMark]: its bars on the film, edge zones beside the pictures to carry them.
template <typename Fail> void LoadLedMark(const IniFile& ini, FilmProfile& film, Fail&& fail)
{
    constexpr const char* kSection = "LedMark";
    const auto along = ini.Get(kSection, "Along");
    const auto offset = ini.Get(kSection, "Offset");
    const auto length = ini.Get(kSection, "Length");
    const auto density = ini.Get(kSection, "Density");
    if (!along && !offset && !length && !density)
        return;
    // The last frame has no gap after it, hence the subtraction. For the 120 defaults: 3000 + 12 *
    // 6944 - 672 + 3000 = 88656.
    const double filmLength =
        film.leader + film.frames * (film.frameLength + film.gap) - film.gap + film.trailer;
    // The length is settled first because the checks on both positions need it; without the key
    // they use the default length.
    double bar = film.ledLength;
    if (length && (!ParseReal(*length, bar) || bar < 8.0 || bar > filmLength))
    {
        fail(kSection, "Length");
        return;
    }
    double place = 0.0;
    // Along is required as soon as any key of the section is present. A picture as high as the
    // film is wide leaves no edge zone for the bars and is reported under this key too.
    if (!along || !ParseReal(*along, place) || place < 0.0 || place + bar > filmLength ||
        film.imageHeight >= film.width)
    {
        fail(kSection, "Along");
        return;
    }
    double shift = 0.0;
    // The offset may be negative, but the shifted bar must also lie wholly on the film: a place of
    // 500 with an offset of -600 is refused.
    if (offset && (!ParseReal(*offset, shift) || place + shift < 0.0 || place + shift + bar > filmLength))
    {
        fail(kSection, "Offset");
        return;
    }
    double dense = film.ledDensity;
    if (density && (!ParseReal(*density, dense) || dense < 0.0 || dense > 3.4))
    {
        fail(kSection, "Density");
        return;
    }
    // The four fields are written together at the end, after every check has passed.
    film.ledAlong = place;
    film.ledOffset = shift;
    film.ledLength = bar;
    film.ledDensity = dense;
}

// Returns false with a message if the file does not load or a key is bad, and then leaves film
// untouched. Values are checked against the ranges given in the calls below.
bool LoadFilmProfile(const std::filesystem::path& path, FilmProfile& film, std::string& error)
{
    IniFile ini;
    if (!ini.Load(path, error))
        return false;

    std::string bad;
    auto fail = [&](const char* section, const char* key)
    {
        // Only the first fault is kept. Reading goes on after it, so later checks may run on
        // values already known to be bad without replacing the message.
        if (bad.empty())
            bad = path.string() + ": [" + section + "] " + key + ": invalid value";
    };
    SimCarrier carrier = SimCarrier::Film135;
    if (auto v = ini.Get("Film", "Carrier"); v && (!ParseCarrier(*v, carrier) || carrier == SimCarrier::None))
        fail("Film", "Carrier");
    FilmProfile f = DefaultFilm(carrier);
    // The name comes from the file, not from a key: "gold.film" gives "gold", replacing the
    // default film's name.
    f.name = path.stem().string();

    auto integer = [&](const char* section, const char* key, int& out, int low, int high)
    {
        if (auto v = ini.Get(section, key); v && (!ParseInt(*v, out) || out < low || out > high))
            fail(section, key);
    };
    auto real = [&](const char* section, const char* key, double& out, double low, double high)
    {
        if (auto v = ini.Get(section, key); v && (!ParseReal(*v, out) || out < low || out > high))
            fail(section, key);
    };
    auto number = [&](const char* section, const char* key, std::uint32_t& out)
    {
        if (auto v = ini.Get(section, key); v && !ParseNumber(*v, out))
            fail(section, key);
    };
    auto list = [&](const char* section, const char* key, std::vector<int>& out)
    {
        if (auto v = ini.Get(section, key); v && !ParseIntList(*v, out))
            fail(section, key);
    };
    constexpr int kFar = 1 << 24; // no film or position reaches this many tops or pixels

    if (auto v = ini.Get("Film", "Medium"); v && !ParseMedium(*v, f.medium))
        fail("Film", "Medium");
    integer("Film", "Frames", f.frames, 1, 100);
    integer("Film", "Start", f.start, -kFar, kFar);
    real("Film", "Leader", f.leader, 0.0, kFar);
    real("Film", "FrameLength", f.frameLength, 8.0, kFar);
    real("Film", "Gap", f.gap, 0.0, kFar);
    real("Film", "Trailer", f.trailer, 0.0, kFar);
    real("Film", "ScanDrift", f.scanDrift, -1000.0, 1000.0);
    integer("Film", "Left", f.left, -kFar, kFar);
    integer("Film", "Width", f.width, 8, 65536);
    integer("Film", "ImageHeight", f.imageHeight, 8, 65536);
    if (auto v = ini.Get("Film", "HalfFrames"); v && !ParseFlag(*v, f.halfFrames))
        fail("Film", "HalfFrames");
    list("Film", "Missing", f.missing);
    list("Film", "Faint", f.faint);
    if (auto v = ini.Get("Film", "Base"))
    {
        std::vector<double> base;
        if (!ParseReals(*v, 3, base) || base[0] < 0 || base[1] < 0 || base[2] < 0)
            fail("Film", "Base");
        else
            f.base = {base[0], base[1], base[2]};
    }
    real("Film", "PictureDensity", f.pictureDensity, 0.0, 3.0);
    real("Film", "DensitySpread", f.densitySpread, 0.0, 1.0);
    // For APS the default was copied from the default picture density before any key was read. A
    // file that changes PictureDensity must therefore set this key too if the leader is to stay as
    // dense as the pictures.
    real("Film", "LeaderDensity", f.leaderDensity, 0.0, 3.0);
    number("Film", "Seed", f.seed);

    integer("Edge", "ProductClass", f.productClass, 0, 127);
    integer("Edge", "Specifier", f.specifier, 0, 15);
    if (auto v = ini.Get("Edge", "ShortCodes"); v && !ParseFlag(*v, f.shortCodes))
        fail("Edge", "ShortCodes");
    integer("Edge", "FirstFrame", f.firstFrame, -1, 63);
    number("Edge", "FilmId", f.filmId);
    // The identifier has to fit in 30 bits, so the largest accepted value is 1073741823.
    if (f.filmId >= (1u << 30))
        fail("Edge", "FilmId");
    integer("Edge", "FrameCountCode", f.frameCountCode, 0, 7);
    if (auto v = ini.Get("Edge", "DxEdge"); v && !ParseDxEdge(*v, f.dxFarEdge))
        fail("Edge", "DxEdge");
    // The far edge's strip has no room beside the tracks for the short codes' frame numbers.
    if (f.dxFarEdge && f.shortCodes)
        fail("Edge", "DxEdge");
    integer("Edge", "DxInterface", f.dxInterface, 96, 416);
    if (auto v = ini.Get("Edge", "Blank"); v && !ParseFlag(*v, f.blankEdge))
        fail("Edge", "Blank");

    if (auto v = ini.Get("Magnetic", "Date"); v && !ParseDate(*v, f.date))
        fail("Magnetic", "Date");
    if (auto v = ini.Get("Magnetic", "PrintFormats"); v && !ParsePrintFormats(*v, f.printFormats))
        fail("Magnetic", "PrintFormats");
    if (auto v = ini.Get("Magnetic", "CameraRecords"); v && !ParseFlag(*v, f.cameraRecords))
        fail("Magnetic", "CameraRecords");

    integer("Defects", "Dust", f.dust, 0, 10000);
    integer("Defects", "Scratches", f.scratches, 0, 1000);
    number("Defects", "Seed", f.defectSeed);
    integer("Defects", "IrShiftAcross", f.irShiftAcross, -1000, 1000);
    integer("Defects", "IrShiftAlong", f.irShiftAlong, -1000, 1000);
    integer("Defects", "ScratchPass", f.scratchPass, 0, 1000);
    real("Defects", "ScratchAlong", f.scratchAlong, 0.0, kFar);
    real("Defects", "ScratchLength", f.scratchLength, 1.0, kFar);
    real("Defects", "ScratchAcross", f.scratchAcross, 0.0, 65536);
    real("Defects", "ScratchWidth", f.scratchWidth, 1.0, 65536);

    integer("Slide", "Centre", f.slideCentre, -kFar, kFar);
    integer("Slide", "WindowLength", f.slideWindowLength, 8, 65536);
    integer("Slide", "WindowHeight", f.slideWindowHeight, 8, 65536);
    integer("Slide", "Across", f.slideAcross, -1000, 1000);
    // Must run after both the film and the slide keys: it overrides the frame count, frame length,
    // start, width, image height and left edge that [Film] may have set. With a window height of
    // 3000 and Across = 100, the left edge is 2900 + 100 - 1500 = 1500.
    if (f.carrier == SimCarrier::MountedSlide)
    {
        // The mount's window is the film: its place follows the slide keys.
        f.frames = 1;
        f.frameLength = f.slideWindowLength;
        f.start = f.slideCentre - f.slideWindowLength / 2;
        f.width = f.imageHeight = f.slideWindowHeight;
        f.left = kGateCentre + f.slideAcross - f.slideWindowHeight / 2;
    }
    integer("Focus", "Best", f.bestFocus, 0, 249);
    // The presence of Start switches the target on; the section's other keys only adjust it. A
    // target that is already on stays on.
    f.target = f.target || ini.Get("Target", "Start").has_value();
    integer("Target", "Start", f.targetStart, -kFar, kFar);
    integer("Target", "Length", f.targetLength, 1, kFar);
    if (auto v = ini.Get("Target", "Crosses"))
    {
        std::vector<double> crosses;
        // The three positions may be equal but must not decrease, and the first must not be
        // negative.
        if (!ParseReals(*v, 3, crosses) || crosses[0] < 0 || crosses[1] < crosses[0] ||
            crosses[2] < crosses[1])
            fail("Target", "Crosses");
        else
            f.targetCrosses = {crosses[0], crosses[1], crosses[2]};
    }
    real("Target", "Pitch", f.targetPitch, 1.5, 100.0);
    real("Target", "Density", f.targetDensity, 0.0, 4.0);
    real("Target", "LineDensity", f.targetLineDensity, 0.0, 4.0);
    // As with the target, one key turns the chart on: CrossDistance, whatever its value.
    f.sharpChart = f.sharpChart || ini.Get("Sharp", "CrossDistance").has_value();
    real("Sharp", "CrossDistance", f.sharpCrossDistance, 1.0, kFar);
    real("Sharp", "Period", f.sharpPeriod, 2.0, 1000.0);
    if (auto v = ini.Get("Sharp", "Reversed"); v && !ParseFlag(*v, f.sharpReversed))
        fail("Sharp", "Reversed");
    integer("Sharp", "WhiteEdge", f.sharpWhiteEdge, -1, 65536);
    if (auto v = ini.Get("Chart", "Crosses"))
    {
        std::vector<int> centres;
        if (!ParseIntList(*v, centres) || centres.empty() || centres.size() % 2 != 0)
            fail("Chart", "Crosses");
        else
        {
            // A list in the file replaces the default crosses instead of adding to them. The
            // numbers are taken in pairs, so "10,20,30,40" gives (10, 20) and (30, 40), and an odd
            // count was refused above.
            f.chartCrosses.clear();
            for (std::size_t i = 0; i < centres.size(); i += 2)
                f.chartCrosses.emplace_back(centres[i], centres[i + 1]);
        }
    }
    real("Chart", "Ground", f.chartGround, 0.0, 4.0);
    integer("Chart", "Arm", f.chartArm, 2, 1000);
    integer("Chart", "HalfThickness", f.chartHalfThickness, 1, 100);
    // Needs the final frame count, which is why it comes after the slide block that sets it to 1.
    LoadChartPatches(ini, f, fail);
    real("Grating", "Period", f.gratingPeriod, 2.0, 100000.0);
    real("Grating", "Density", f.gratingDensity, 0.0, 4.0);
    if (auto v = ini.Get("Grating", "Across"))
    {
        std::vector<int> across;
        if (!ParseIntList(*v, across) || across.size() != 2 || across[0] < 0 || across[1] <= across[0])
            fail("Grating", "Across");
        else
            f.gratingAcross = {across[0], across[1]};
    }
    LoadSensito(ini, f.sensito, fail);
    LoadBorders(ini, f, fail);
    // Compared only now, when both sizes are final, since either key alone can break the rule.
    // Slides pass because their two sizes were set equal.
    if (f.imageHeight > f.width)
        fail("Film", "ImageHeight");
    LoadPerforations(ini, f, fail);
    LoadLedMark(ini, f, fail);

    // The only exit for bad keys. Returning here keeps the half-valid working copy away from the
    // caller.
    if (!bad.empty())
    {
        error = bad;
        return false;
    }
    film = std::move(f);
    return true;
}

} // namespace scannersim

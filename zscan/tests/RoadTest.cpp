// The road as a user takes it: zscan scans each simulated film of data/sim with the shipped constants,
// and every JPEG file is compared with the picture the simulator drew on that frame. Each photo must
// show its own picture, upright and positive, and nothing of the film around it but the window's
// margin: its picture's edges where the window puts them, within 1 % of its size.
//
// make test runs a sample of the films; TQ_ROAD=all runs them all (ctest -L road).

#include "ScanSession.h"

#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/virtual_clock.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <scannersim/FilmPictures.h>
#include <scannersim/SimProfile.h>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

fs::path Repository()
{
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    return fs::path(source ? source : ".");
}

// The comparison grid: cells along the film (down the photo) and across it (along the photo's rows).
// A photo opens with its bitmap's top: the scan runs back along the film and the rendering turns it, so
// the photo's first rows are the last the simulator draws (u = 1) and its last rows the first (u = 0).
constexpr int kAlong = 48;
constexpr int kAcross = 32;
// The scene is sampled this many times finer than a cell; the photo's place is searched this many
// samples either way (about 5 % of the picture).
constexpr int kFine = 8;
constexpr int kSearchAlong = kAlong * kFine / 20;
constexpr int kSearchAcross = kAcross * kFine / 20;

// Where a photo's picture lies across it, as fractions of its width, and how many CCD pixels the photo
// spans across the film. A photo is the window the calibration centres on the carrier's window. On
// 135 and 120 film and slides that window is the picture's height. On APS it is the shipped photo
// height, which takes the perforation track beside the picture, as the prescan's frame finder needs it
// in its window, and a strip of the coded edge: there the picture lies where it falls in the window.
struct Across
{
    double first = 0.0;
    double last = 1.0;
    double pixels = 0.0;
};

Across AcrossOf(const scannersim::FilmPictures& pictures)
{
    const scannersim::FilmProfile& film = pictures.profile();
    if (film.carrier != scannersim::SimCarrier::Aps)
        return {0.0, 1.0, double(film.imageHeight)};
    const std::optional<std::string> shipped =
        platform::profile_read((Repository() / "data" / "Tq4400" / "Constantes" / "tq4400data.cst").string(),
                               "TAILLE_PHOTO_ScanHR_APS", "TAILLE_PHOTO_HAUTEUR");
    const double window = shipped ? std::stod(*shipped) : 0.0;
    const scannersim::SimProfile scanner;
    const double first = (scanner.filmWindowFirst + scanner.filmWindowLast) / 2.0 - window / 2.0;
    return {(pictures.firstPixel() - first) / window, (pictures.endPixel() - first) / window, window};
}

// A photo reduced to the grid over its picture: the mean of each colour over each cell, three planes
// of kAlong x kAcross, cell (i along, j across) at i + j * kAlong.
struct Photo
{
    int width = 0;
    int height = 0;
    std::vector<double> cells;
    std::vector<double> columns;  // the mean of each colour down each column: 3 x + c
    std::array<double, 3> grey{}; // the mean colour inside the scene's grey patch
};

// The grey patch the simulator draws on every scene, the film base plus the same density in each layer,
// in picture fractions along (u, the photo's last rows at 0) and across (v): u 0.06-0.20, v 0.06-0.26.
// Read inside a margin of 15 % of its size either way, clear of the 1 % a picture may lie from its place.
constexpr double kGreyAlong[2] = {0.06 + 0.021, 0.20 - 0.021};
constexpr double kGreyAcross[2] = {0.06 + 0.03, 0.26 - 0.03};

std::optional<Photo> ReadPhoto(const fs::path& file, const Across& across)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tjhandle decoder = tjInitDecompress();
    if (!decoder || bytes.empty())
        return std::nullopt;
    Photo photo;
    int subsampling = 0, colours = 0;
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    std::vector<unsigned char> rgb;
    bool ok = tjDecompressHeader3(decoder, data, static_cast<unsigned long>(bytes.size()), &photo.width,
                                  &photo.height, &subsampling, &colours) == 0 &&
              photo.height >= kAlong && photo.width >= kAcross;
    if (ok)
    {
        rgb.resize(std::size_t(photo.width) * photo.height * 3);
        ok = tjDecompress2(decoder, data, static_cast<unsigned long>(bytes.size()), rgb.data(), photo.width,
                           0, photo.height, TJPF_RGB, 0) == 0;
    }
    tjDestroy(decoder);
    if (!ok)
        return std::nullopt;
    const int first = std::clamp(int(std::lround(across.first * photo.width)), 0, photo.width - kAcross);
    const int end = std::clamp(int(std::lround(across.last * photo.width)), first + kAcross, photo.width);
    photo.columns.assign(3 * std::size_t(photo.width), 0.0);
    for (int y = 0; y < photo.height; ++y)
        for (std::size_t k = 0; k < photo.columns.size(); ++k)
            photo.columns[k] += rgb[std::size_t(y) * photo.columns.size() + k];
    for (double& column : photo.columns)
        column /= photo.height;
    photo.cells.assign(3 * kAlong * kAcross, 0.0);
    std::vector<int> counts(kAlong * kAcross, 0);
    for (int y = 0; y < photo.height; ++y)
        for (int x = first; x < end; ++x)
        {
            const int cell = y * kAlong / photo.height + (x - first) * kAcross / (end - first) * kAlong;
            const unsigned char* pixel = &rgb[(std::size_t(y) * photo.width + x) * 3];
            for (int c = 0; c < 3; ++c)
                photo.cells[std::size_t(c * kAlong * kAcross + cell)] += pixel[c];
            ++counts[std::size_t(cell)];
        }
    for (std::size_t k = 0; k < photo.cells.size(); ++k)
        photo.cells[k] /= counts[k % counts.size()];

    const int greyTop = int((1.0 - kGreyAlong[1]) * photo.height);
    const int greyBottom = int((1.0 - kGreyAlong[0]) * photo.height);
    const int greyLeft = first + int(kGreyAcross[0] * (end - first));
    const int greyRight = first + int(kGreyAcross[1] * (end - first));
    long long greyCount = 0;
    for (int y = greyTop; y < greyBottom; ++y)
        for (int x = greyLeft; x < greyRight; ++x, ++greyCount)
            for (int c = 0; c < 3; ++c)
                photo.grey[std::size_t(c)] += rgb[(std::size_t(y) * photo.width + x) * 3 + std::size_t(c)];
    for (double& level : photo.grey)
        level /= double(std::max(greyCount, 1LL));
    return photo;
}

// Whether a photo shows nothing: every cell within a few levels of its colour's mean.
bool Flat(const Photo& photo)
{
    const std::size_t plane = photo.cells.size() / 3;
    for (std::size_t c = 0; c < 3; ++c)
    {
        const auto first = photo.cells.begin() + std::ptrdiff_t(c * plane);
        const double mean = std::accumulate(first, first + std::ptrdiff_t(plane), 0.0) / double(plane);
        if (!std::all_of(first, first + std::ptrdiff_t(plane),
                         [&](double v) { return std::abs(v - mean) < 8.0; }))
            return false;
    }
    return true;
}

// How much a photo's colours change from one column to the next over columns [first, end), on the mean:
// a scene's edges and gradients change them little, the stripes of pixels the light did not reach much.
double ColumnJumps(const Photo& photo, int first, int end)
{
    double sum = 0.0;
    for (int x = first; x + 1 < end; ++x)
        for (int c = 0; c < 3; ++c)
            sum +=
                std::abs(photo.columns[std::size_t(3 * (x + 1) + c)] - photo.columns[std::size_t(3 * x + c)]);
    return end - first > 1 ? sum / (end - first - 1) : 0.0;
}

// Pearson correlation of two equal-length series, each colour plane centred on its own mean.
double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const std::size_t plane = a.size() / 3;
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int c = 0; c < 3; ++c)
    {
        double ma = 0.0, mb = 0.0;
        for (std::size_t k = c * plane; k < (c + 1) * plane; ++k)
        {
            ma += a[k];
            mb += b[k];
        }
        ma /= double(plane);
        mb /= double(plane);
        for (std::size_t k = c * plane; k < (c + 1) * plane; ++k)
        {
            ab += (a[k] - ma) * (b[k] - mb);
            aa += (a[k] - ma) * (a[k] - ma);
            bb += (b[k] - mb) * (b[k] - mb);
        }
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// What a picture should look like on the grid, as levels that rise with the light of the print: the
// film's densities for a negative, their opposite for a positive. Sampled kFine times finer than the
// grid over the picture and the search margin around it, and summed by areas so that the cell means
// of any shifted grid come at once.
class Scene
{
  public:
    Scene(const scannersim::FilmPictures& pictures, int picture)
    {
        const bool positive = pictures.profile().medium == scannersim::FilmMedium::Positive;
        const double du = 1.0 / (kAlong * kFine);
        const double dv = 1.0 / (kAcross * kFine);
        std::vector<float> row(kColumns);
        m_sums.assign(3 * std::size_t(kRows + 1) * (kColumns + 1), 0.0);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < kRows; ++r)
            {
                pictures.densities(picture, c, 1.0 - (r - kSearchAlong + 0.5) * du,
                                   (0.5 - kSearchAcross) * dv, dv, kColumns, row.data());
                for (int k = 0; k < kColumns; ++k)
                    Sum(c, r + 1, k + 1) = Sum(c, r, k + 1) + Sum(c, r + 1, k) - Sum(c, r, k) +
                                           (positive ? -row[std::size_t(k)] : row[std::size_t(k)]);
            }
    }

    // The grid's cell means with the grid shifted by (su, sv) fine samples; mirrored along or across.
    std::vector<double> Cells(int su, int sv, bool mirrorAlong = false, bool mirrorAcross = false) const
    {
        std::vector<double> cells(3 * kAlong * kAcross);
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < kAcross; ++j)
                for (int i = 0; i < kAlong; ++i)
                {
                    const int r0 = i * kFine + su + kSearchAlong;
                    const int k0 = j * kFine + sv + kSearchAcross;
                    const double sum = Sum(c, r0 + kFine, k0 + kFine) - Sum(c, r0, k0 + kFine) -
                                       Sum(c, r0 + kFine, k0) + Sum(c, r0, k0);
                    const int ci = mirrorAlong ? kAlong - 1 - i : i;
                    const int cj = mirrorAcross ? kAcross - 1 - j : j;
                    cells[std::size_t(c * kAlong * kAcross + ci + cj * kAlong)] = sum / (kFine * kFine);
                }
        return cells;
    }

  private:
    static constexpr int kRows = kAlong * kFine + 2 * kSearchAlong;
    static constexpr int kColumns = kAcross * kFine + 2 * kSearchAcross;

    double& Sum(int c, int r, int k)
    {
        return m_sums[(std::size_t(c) * (kRows + 1) + r) * (kColumns + 1) + k];
    }
    double Sum(int c, int r, int k) const
    {
        return m_sums[(std::size_t(c) * (kRows + 1) + r) * (kColumns + 1) + k];
    }

    std::vector<double> m_sums;
};

struct Road
{
    const char* film;
    bool high;
    bool sampled;            // part of make test's sample
    const char* device = ""; // the scanner: the standard model unless named
    // Levels the grey patch may lean to a colour, 0 for no check: each colour's mean over the film's photos
    // within this of the patch's grey, each photo's three colours within 4 times it (film exposure balances
    // each photo on its own scene). Film exposure also scales a film's red and blue on the extremes of its
    // photos, taken as neutral: where they are coloured (on 120-neg-12 only two photos pass its test, their
    // darkest points reddish) the grey comes out coloured whatever the scan, so the check is on films whose
    // extremes are neutral enough.
    double greyCast = 0.0;
};

std::string NameOf(const testing::TestParamInfo<Road>& info)
{
    std::string name = std::string(info.param.film) + (info.param.high ? "_high" : "_middle");
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class RoadTest : public testing::TestWithParam<Road>
{
  protected:
    RoadTest()
    {
        for (const char* folder : {"Tq4400", "Constantes", "Parametres"})
            fs::copy(Repository() / "data" / folder, m_root.path() / folder, fs::copy_options::recursive);
    }

    testsupport::TempRoot m_root;
    testsupport::ScopedEnv m_films{"TQ4400_FILMS", (Repository() / "data" / "sim").string()};
};

TEST_P(RoadTest, EveryPhotoShowsItsOwnPictureUprightPositiveAndAlone)
{
    const Road road = GetParam();
    const char* all = std::getenv("TQ_ROAD");
    if (!road.sampled && !(all && std::string(all) == "all"))
        GTEST_SKIP() << "outside make test's sample: TQ_ROAD=all runs it";

    scannersim::FilmProfile film;
    std::string error;
    ASSERT_TRUE(scannersim::LoadFilmProfile(
        Repository() / "data" / "sim" / (std::string(road.film) + ".film"), film, error))
        << error;
    const scannersim::FilmPictures pictures(film);
    const Across window = AcrossOf(pictures);
    ASSERT_GT(window.pixels, 0.0) << "no shipped photo height";

    zscan::Options options;
    options.film = road.film;
    options.highResolution = road.high;
    options.device = road.device;
    options.output = m_root.path() / "out";
    std::ostringstream out, err;
    {
        platform::VirtualClock clock;
        platform::ScopedClock installed(clock);
        ASSERT_EQ(zscan::RunHost(options, {out, err, false, platform::Clock::kForever}), 0)
            << out.str() << err.str();
    }
    // An APS film's frames are counted on its perforation track, which has a pair of holes for each.
    if (film.carrier == scannersim::SimCarrier::Aps)
    {
        EXPECT_NE(out.str().find("APS frame finder: frames found"), std::string::npos) << out.str();
    }

    // Every picture's scene, once.
    std::vector<Scene> scenes;
    for (int p = 0; p < pictures.count(); ++p)
        scenes.emplace_back(pictures, p);
    std::vector<std::vector<double>> plain;
    for (const Scene& scene : scenes)
        plain.push_back(scene.Cells(0, 0));

    // The photos in film order: each the next picture's (the film's own left-out frames aside).
    int next = 0;
    int photos = 0;
    std::size_t blanks = 0;
    std::array<double, 3> lean{}; // each colour's departure from the grey patch's grey, summed
    int greyPhotos = 0;
    for (;; ++photos)
    {
        char name[32];
        std::snprintf(name, sizeof name, "scan%04d.jpg", photos + 1);
        const fs::path file = options.output / name;
        if (!fs::exists(file))
            break;
        SCOPED_TRACE(file.filename().string());
        const std::optional<Photo> photo = ReadPhoto(file, window);
        ASSERT_TRUE(photo.has_value()) << "does not decode";

        // A frame the camera left unexposed is scanned as the blank film it is: the cutter puts a photo in
        // the slot between two pictures and the film exposure analysis takes every photo it is given.
        if (!film.missing.empty() && Flat(*photo))
        {
            EXPECT_NE(std::find(film.missing.begin(), film.missing.end(), photos), film.missing.end())
                << "a blank photo where the film holds a picture";
            ++blanks;
            continue;
        }

        // The picture's long edges are the picture's: the carrier lets the light through the whole photo.
        if (film.carrier == scannersim::SimCarrier::Film120)
        {
            const int band = photo->width * 8 / 100;
            const double middle = ColumnJumps(*photo, photo->width / 2 - band, photo->width / 2 + band);
            for (const auto& [first, side] : {std::pair{0, "first"}, {photo->width - band, "last"}})
                EXPECT_LT(ColumnJumps(*photo, first, first + band), 3.0 * middle + 2.0)
                    << "stripes along the " << side << " columns of the photo (" << middle
                    << " in its middle)";
        }

        int best = -1;
        double bestValue = -2.0;
        for (int p = 0; p < pictures.count(); ++p)
            if (const double r = Correlation(photo->cells, plain[std::size_t(p)]); r > bestValue)
            {
                bestValue = r;
                best = p;
            }
        ASSERT_GE(best, next) << "shows picture " << best << " (correlation " << bestValue
                              << ") where picture " << next << " or a later one was due";
        next = best + 1;
        const Scene& scene = scenes[std::size_t(best)];

        // Its size is the window's at the scan's resolution, the same factor both ways.
        const double alongFactor = film.frameLength / photo->height;
        const double acrossFactor = window.pixels / photo->width;
        EXPECT_NEAR(alongFactor, road.high ? 1.0 : 2.0, 0.01 * (road.high ? 1.0 : 2.0))
            << photo->width << " x " << photo->height;
        EXPECT_NEAR(acrossFactor, road.high ? 1.0 : 2.0, 0.01 * (road.high ? 1.0 : 2.0))
            << photo->width << " x " << photo->height;

        // Upright: no mirror image fits as well.
        const double upright = Correlation(photo->cells, plain[std::size_t(best)]);
        EXPECT_GT(upright, 0.8) << "a positive picture";
        for (const auto& [along, across] : {std::pair{true, false}, {false, true}, {true, true}})
            EXPECT_GT(upright, Correlation(photo->cells, scene.Cells(0, 0, along, across)))
                << "mirrored along " << along << ", across " << across;

        // In place: the shift that fits best is within 1 % of the photo's size either way from where the
        // window puts the picture.
        int bestU = 0, bestV = 0;
        double fit = -2.0;
        for (int su = -kSearchAlong; su <= kSearchAlong; ++su)
            for (int sv = -kSearchAcross; sv <= kSearchAcross; ++sv)
                if (const double r = Correlation(photo->cells, scene.Cells(su, sv)); r > fit)
                {
                    fit = r;
                    bestU = su;
                    bestV = sv;
                }
        const double along = 100.0 * bestU / (kAlong * kFine);
        const double across = 100.0 * bestV / (kAcross * kFine) * (window.last - window.first);
        if (std::getenv("TQ_ROAD_VERBOSE"))
            std::printf(
                "%s: picture %d, correlation %.3f, best %.3f at %+.2f %% along, %+.2f %% across, %d x %d\n",
                file.filename().c_str(), best, upright, fit, along, across, photo->width, photo->height);
        EXPECT_LE(std::abs(along), 1.0)
            << "the picture lies " << along << " % of the photo along the film from its place";
        EXPECT_LE(std::abs(across), 1.0)
            << "the picture lies " << across << " % of the photo across the film from its place";

        // The grey patch stays grey: the scan's channels are calibrated and rendered alike.
        const auto [least, most] = std::minmax_element(photo->grey.begin(), photo->grey.end());
        const double grey = (photo->grey[0] + photo->grey[1] + photo->grey[2]) / 3.0;
        for (std::size_t c = 0; c < 3; ++c)
            lean[c] += photo->grey[c] - grey;
        ++greyPhotos;
        if (std::getenv("TQ_ROAD_VERBOSE"))
            std::printf("%s: grey patch %.1f %.1f %.1f\n", file.filename().c_str(), photo->grey[0],
                        photo->grey[1], photo->grey[2]);
        if (road.greyCast > 0.0)
        {
            EXPECT_LE(*most - *least, 4.0 * road.greyCast)
                << "grey patch " << photo->grey[0] << ", " << photo->grey[1] << ", " << photo->grey[2];
        }
    }
    EXPECT_EQ(blanks, film.missing.size()) << "one blank photo for each slot the camera left unexposed";
    if (road.greyCast > 0.0 && greyPhotos > 0)
    {
        for (std::size_t c = 0; c < 3; ++c)
        {
            EXPECT_LE(std::abs(lean[c] / greyPhotos), road.greyCast)
                << "the grey patches lean " << lean[c] / greyPhotos << " levels in colour " << c
                << " (red, green, blue) over the film";
        }
    }
    // A slide's document has no frame number (0, no flags, zscan shows "-"): nothing numbers the photo the
    // mount locator cuts.
    if (film.carrier == scannersim::SimCarrier::MountedSlide)
    {
        EXPECT_NE(out.str().find("Photo 1  frame -  edge code 0x00 (confidence 0)"), std::string::npos)
            << out.str();
    }
    EXPECT_GT(photos, 0) << out.str() << err.str();
    EXPECT_GE(photos, pictures.count() - 1) << "no picture left out but a faint one" << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Films, RoadTest,
    testing::Values(Road{"135-neg-24", false, true, "", 3.0}, Road{"135-neg-24", true, false, "", 3.0},
                    Road{"135-neg-36", false, false, "", 3.0}, Road{"135-pos-36", false, false},
                    Road{"135-bw-24", false, false}, Road{"120-neg-12", false, false},
                    Road{"120-neg-12", true, false, "TQ4400 PRO"}, Road{"aps-15", false, false},
                    Road{"aps-25", false, false}, Road{"aps-25", true, false}, Road{"aps-40", false, false},
                    Road{"aps-25-nomag", false, false}, Road{"aps-perfo-25", false, false},
                    Road{"slide-1", false, true, "", 3.0}, Road{"slide-1", true, true, "", 3.0}),
    NameOf);

} // namespace

// Scans through the host with infrared defect removal on a simulated film carrying dust and scratches,
// against the same film without them and against the run without removal.
#include "DefectLog.h"
#include "DefectRemovalLibrary.h"
#include "ScanSession.h"

#include "platform/clock.h"
#include "platform/virtual_clock.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

fs::path RemovalRepository()
{
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    return fs::path(source ? source : ".");
}

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

std::optional<Image> Decode(const fs::path& file)
{
    const std::string bytes = testsupport::read_file(file.string());
    tjhandle handle = tjInitDecompress();
    Image image;
    int subsampling = 0;
    int colours = 0;
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    bool ok = tjDecompressHeader3(handle, data, static_cast<unsigned long>(bytes.size()), &image.width,
                                  &image.height, &subsampling, &colours) == 0;
    if (ok)
    {
        image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
        ok = tjDecompress2(handle, data, static_cast<unsigned long>(bytes.size()), image.rgb.data(),
                           image.width, 0, image.height, TJPF_RGB, 0) == 0;
    }
    tjDestroy(handle);
    return ok ? std::optional<Image>(std::move(image)) : std::nullopt;
}

// One run of the host on the 135 negative of the simulator, with or without its dust and scratches.
struct HostRun
{
    int status = -1;
    std::string out;
    std::string log;
    std::vector<Image> photos;

    // The defect counts the driver logged, one a photo.
    std::vector<int> DefectCounts() const
    {
        std::vector<int> counts;
        const std::regex line("SPK / trouv[^ ]* ([0-9]+) d[^ ]*fauts");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
            counts.push_back(std::stoi((*it)[1]));
        return counts;
    }
};

// The short film: three pictures carrying the dust and scratches of a whole film.
constexpr int PHOTOS = 3;
constexpr int DUST = 24;
constexpr int SCRATCHES = 3;
// Leader, pictures with their gaps and trailer of the short film, in motor steps.
constexpr int FILM_LENGTH = 2400 + PHOTOS * 4032 + (PHOTOS - 1) * 224 + 2400;

struct Film
{
    bool whole = false; // the film as shipped, or the short one
    bool high = false;  // resolution
    bool defects = true;
    std::string settings; // lines added to the root's spk settings files of both resolutions
};

HostRun Scan(const Film& film, bool removal, const std::string& library = "spk",
             zscan::AnalysisChoice analysis = zscan::AnalysisChoice::EyeTech)
{
    testsupport::TempRoot root("zscandefects");
    for (const char* folder : {"Tq4400", "Constantes", "Parametres"})
        fs::copy(RemovalRepository() / "data" / folder, root.path() / folder, fs::copy_options::recursive);
    std::string text =
        testsupport::read_file((RemovalRepository() / "data" / "sim" / "135-neg-24.film").string());
    if (!film.whole)
    {
        // The prescans run to the end of the short film, so the frame cutter finds its pictures and not
        // a row of empty frames past it.
        const fs::path constants = root.path() / "Tq4400" / "Constantes" / "tq4400data.cst";
        std::string values = testsupport::read_file(constants.string());
        for (const char* section : {"[PARAM_TAILLE_PrescanHR_135]", "[PARAM_TAILLE_PrescanMR_135]"})
        {
            const std::size_t key = values.find("NBLIGNES=", values.find(section));
            const std::size_t value = key + std::string("NBLIGNES=").size();
            values.replace(value, values.find('\n', value) - value, std::to_string(FILM_LENGTH));
        }
        testsupport::write_file(constants.string(), values);
        text = std::regex_replace(text, std::regex("Frames=24"), "Frames=" + std::to_string(PHOTOS));
        text =
            std::regex_replace(text, std::regex("Dust=[0-9]+\nScratches=[0-9]+"),
                               "Dust=" + std::to_string(DUST) + "\nScratches=" + std::to_string(SCRATCHES));
    }
    for (const char* name : {"IDR_MR_USED.cst", "IDR_HR_USED.cst"})
    {
        const fs::path file = root.path() / "Tq4400" / "Constantes" / name;
        testsupport::write_file(file.string(), testsupport::read_file(file.string()) + film.settings);
    }
    if (!film.defects)
        text = std::regex_replace(text, std::regex("Dust=[0-9]+\nScratches=[0-9]+"),
                                  std::string("Dust=0\nScratches=0"));
    fs::create_directories(root.path() / "films");
    testsupport::write_file((root.path() / "films" / "dusty.film").string(), text);
    testsupport::ScopedEnv films("TQ4400_FILMS", (root.path() / "films").string());

    zscan::Options options;
    options.film = "dusty";
    options.highResolution = film.high;
    options.output = root.path() / "out";
    options.defectRemoval = removal;
    options.defectLibrary = library;
    // By default the scans are rendered by the EyeTech engine through tables that the prescans alone
    // decide, the same with and without removal, so the runs compare pixel for pixel.
    options.analysis = analysis;
    std::ostringstream out;
    std::ostringstream err;
    HostRun run;
    {
        platform::VirtualClock clock;
        platform::ScopedClock installed(clock);
        run.status = zscan::RunHost(options, {out, err, false, platform::Clock::kForever});
    }
    run.out = out.str() + err.str();
    for (const auto& entry : fs::directory_iterator(root.path() / "Logs"))
        run.log += testsupport::read_file(entry.path().string());
    for (int photo = 1;; ++photo)
    {
        char name[32];
        std::snprintf(name, sizeof name, "scan%04d.jpg", photo);
        const auto image = Decode(options.output / name);
        if (!image)
            break;
        run.photos.push_back(*image);
    }
    return run;
}

HostRun Scan(bool defects, bool removal, const std::string& library = "spk",
             zscan::AnalysisChoice analysis = zscan::AnalysisChoice::EyeTech)
{
    return Scan(Film{false, false, defects, {}}, removal, library, analysis);
}

int Difference(const Image& a, const Image& b, std::size_t pixel)
{
    int sum = 0;
    for (std::size_t c = 0; c < 3; ++c)
        sum += std::abs(a.rgb[3 * pixel + c] - b.rgb[3 * pixel + c]);
    return sum;
}

// How far a removal brought the defects back to the clean film: at the defects (where the run without
// removal departs from the clean film) the departure before and after removal, and far from them what
// the removal changed.
struct Departure
{
    long long defectPixels = 0;
    double before = 0;
    double after = 0;
    double away = 0;
    double fit = 0; // the clean photo's difference from the one with defects, away from them
    long long awayPixels = 0;
    // The share of each photo's departure left, for the photos with defects.
    std::vector<std::pair<int, double>> photosLeft;

    double Left() const { return before > 0 ? after / before : 1.0; }
};

constexpr int DEFECT = 60; // summed over the three channels
constexpr int FAR = 12;    // pixels between a defect and what counts as away from it

// The clean photo as the run with defects renders it. The rendering's tables come from each run's
// prescan, which sees the dust too, and they map each colour on its own: every level of the clean
// photo takes the median level the other photo shows where the clean one has it. The defects cover too
// few pixels to move a median.
Image AsRenderedBy(const Image& clean, const Image& other)
{
    Image image = clean;
    for (std::size_t c = 0; c < 3; ++c)
    {
        std::vector<std::array<long long, 256>> counts(256);
        for (auto& row : counts)
            row.fill(0);
        for (std::size_t i = c; i < clean.rgb.size(); i += 3)
            ++counts[clean.rgb[i]][other.rgb[i]];
        std::array<int, 256> level{};
        std::array<bool, 256> seen{};
        for (int v = 0; v < 256; ++v)
        {
            const long long total = std::accumulate(counts[v].begin(), counts[v].end(), 0LL);
            long long below = 0;
            for (int w = 0; total > 0 && w < 256; ++w)
                if ((below += counts[v][w]) * 2 >= total)
                {
                    level[v] = w;
                    seen[v] = true;
                    break;
                }
        }
        // Levels the clean photo never shows take their nearest neighbour's.
        for (int v = 0; v < 256; ++v)
            for (int k = 1; !seen[v] && k < 256; ++k)
                for (int n : {v - k, v + k})
                    if (!seen[v] && n >= 0 && n < 256 && seen[n])
                        level[v] = level[n], seen[v] = true;
        for (std::size_t i = c; i < image.rgb.size(); i += 3)
            image.rgb[i] = static_cast<unsigned char>(level[clean.rgb[i]]);
    }
    return image;
}

Departure Measure(const HostRun& clean, const HostRun& dirty, const HostRun& removed)
{
    Departure d;
    for (std::size_t p = 0; p < clean.photos.size(); ++p)
    {
        const Image& u = dirty.photos[p];
        if (u.width != clean.photos[p].width || u.height != clean.photos[p].height)
        {
            ADD_FAILURE() << "photo " << p + 1 << " is " << u.width << " x " << u.height << " with defects, "
                          << clean.photos[p].width << " x " << clean.photos[p].height << " clean";
            continue;
        }
        const Image c = AsRenderedBy(clean.photos[p], u);
        const Image& r = removed.photos[p];
        if (r.width != c.width || r.height != c.height)
        {
            ADD_FAILURE() << "photo " << p + 1 << " is " << r.width << " x " << r.height << " removed";
            continue;
        }
        const std::size_t pixels = static_cast<std::size_t>(c.width) * c.height;
        std::vector<unsigned char> near(pixels, 0);
        double before = 0;
        double after = 0;
        for (std::size_t i = 0; i < pixels; ++i)
        {
            if (Difference(u, c, i) <= DEFECT)
                continue;
            ++d.defectPixels;
            before += Difference(u, c, i);
            after += Difference(r, c, i);
            const int x = static_cast<int>(i % c.width);
            const int y = static_cast<int>(i / c.width);
            for (int yy = std::max(0, y - FAR); yy <= std::min(c.height - 1, y + FAR); ++yy)
                std::fill_n(near.begin() + static_cast<std::ptrdiff_t>(yy) * c.width + std::max(0, x - FAR),
                            std::min(c.width - 1, x + FAR) - std::max(0, x - FAR) + 1, 1);
        }
        d.before += before;
        d.after += after;
        if (before > 0)
            d.photosLeft.emplace_back(static_cast<int>(p) + 1, after / before);
        for (std::size_t i = 0; i < pixels; ++i)
        {
            if (near[i])
                continue;
            d.away += Difference(r, u, i);
            d.fit += Difference(c, u, i);
            ++d.awayPixels;
        }
    }
    return d;
}

std::string Describe(const Departure& d)
{
    std::ostringstream text;
    text << 100.0 * d.Left() << " % of the departure left at " << d.defectPixels << " defect pixels (fit "
         << (d.awayPixels ? d.fit / d.awayPixels : 0.0) << ");";
    for (const auto& [photo, left] : d.photosLeft)
        text << " " << photo << ": " << static_cast<int>(100.0 * left + 0.5) << " %";
    return text.str();
}

// At the defects the run with removal is closer to the clean film by the margin; far from them it is
// the run without removal.
void ExpectDefectsRemoved(const HostRun& clean, const HostRun& dirty, const HostRun& removed, double closer)
{
    constexpr double UNCHANGED = 0.05; // mean difference far from the defects: next to none
    constexpr double FIT = 4.0;        // the same away from the defects, but for a level here and there
    ASSERT_FALSE(clean.photos.empty());
    ASSERT_EQ(dirty.photos.size(), clean.photos.size());
    ASSERT_EQ(removed.photos.size(), clean.photos.size());
    const Departure d = Measure(clean, dirty, removed);
    ASSERT_GT(d.defectPixels, 0) << "the film shows its dust and scratches";
    EXPECT_LT(d.Left(), closer) << Describe(d);
    if (std::getenv("TQ_DEFECTS_VERBOSE"))
        std::printf("%s\n", Describe(d).c_str());
    ASSERT_GT(d.awayPixels, 0);
    EXPECT_LT(d.away / d.awayPixels, UNCHANGED);
    EXPECT_LT(d.fit / d.awayPixels, FIT) << "the clean film, rendered as the film with defects, is the same";
}

// spk leaves at most this share of the defects' departure from the clean film.
constexpr double SPK_LEFT = 0.20;
// xspk, which leaves a scratch here and there at high resolution, at most this share.
constexpr double XSPK_LEFT = 0.25;
// spk on the whole film at high resolution, whose largest specks outgrow the engine's widest filter window
// (its second pass widens the filter to that window, the shipped high-resolution settings say so): at
// most this share.
constexpr double SPK_LEFT_HIGH = 0.12;

// The host prints each photo's line after the list of photos and before the line naming the folder,
// which stays its last: spk's count, one defect said in the singular; for xspk, which keeps no count,
// that its removal ran, and no count.
void ExpectDefectLinesWithThePhotoList(const HostRun& run, const std::string& library)
{
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("JPEG files in ", 0), 0u) << run.out;
    const std::regex photo("^Photo ([0-9]+)  frame ");
    const std::regex removal("^Photo ([0-9]+): (.*)$");
    const std::regex counted("^([0-9]+) (defects?) removed$");
    const bool counts = library == "spk";
    std::size_t lastPhoto = 0;
    std::size_t firstDefects = lines.size();
    std::vector<int> printed;
    std::vector<int> numbers;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        std::smatch match;
        if (std::regex_search(lines[i], match, photo))
            lastPhoto = i;
        else if (std::regex_match(lines[i], match, removal))
        {
            firstDefects = std::min(firstDefects, i);
            numbers.push_back(std::stoi(match[1]));
            const std::string said = match[2];
            if (!counts)
            {
                EXPECT_EQ(said, "defect removal done by " + library + ", which keeps no count");
                continue;
            }
            std::smatch count;
            ASSERT_TRUE(std::regex_match(said, count, counted)) << lines[i];
            printed.push_back(std::stoi(count[1]));
            EXPECT_EQ(count[2], printed.back() == 1 ? "defect" : "defects") << lines[i];
        }
    }
    EXPECT_LT(lastPhoto, firstDefects) << run.out;
    // One line for each scanned photo, numbered as in the list, with the counts the driver logged.
    std::vector<int> expected(PHOTOS);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(numbers, expected) << run.out;
    if (!counts)
        return;
    std::vector<int> logged = run.DefectCounts();
    std::sort(logged.begin(), logged.end());
    std::sort(printed.begin(), printed.end());
    EXPECT_EQ(printed, logged) << run.out;
}

// The film scanned clean, dusty without removal and dusty through each engine; each engine takes the
// defects out, within its share, and leaves the rest as it was.
struct Removals
{
    HostRun clean, dirty, spk, xspk;
};

void ScanAndExpectRemovals(const Film& dusty, Removals& runs)
{
    Film clean = dusty;
    clean.defects = false;
    runs.clean = Scan(clean, true);
    runs.dirty = Scan(dusty, false);
    runs.spk = Scan(dusty, true, "spk");
    runs.xspk = Scan(dusty, true, "xspk");
    for (const HostRun* run : {&runs.clean, &runs.dirty, &runs.spk, &runs.xspk})
        ASSERT_EQ(run->status, 0) << run->out;
    {
        SCOPED_TRACE("spk");
        ExpectDefectsRemoved(runs.clean, runs.dirty, runs.spk,
                             dusty.whole && dusty.high ? SPK_LEFT_HIGH : SPK_LEFT);
    }
    {
        SCOPED_TRACE("xspk");
        ExpectDefectsRemoved(runs.clean, runs.dirty, runs.xspk, XSPK_LEFT);
    }
}

TEST(DefectRemoval, SpkAndXspkTakeTheDustAndScratchesOutAndLeaveTheRestAsItWas)
{
    Removals runs;
    ScanAndExpectRemovals(Film{}, runs);
    if (testing::Test::HasFatalFailure())
        return;
    const HostRun& clean = runs.clean;
    const HostRun& dirty = runs.dirty;
    const HostRun& spk = runs.spk;
    const HostRun& xspk = runs.xspk;
    // spk counts what it found: nothing on the clean film, something on every dusty picture, and over the
    // pictures about the specks and scratches the film carries (a few fall between the pictures, a long
    // scratch may reach two of them); xspk keeps no count and the driver logs the 0 it started from;
    // without removal nothing is counted.
    EXPECT_EQ(clean.DefectCounts(), std::vector<int>(PHOTOS, 0));
    const std::vector<int> counts = spk.DefectCounts();
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(PHOTOS));
    int found = 0;
    for (int count : counts)
    {
        EXPECT_GT(count, 0);
        found += count;
    }
    const int simulated = DUST + SCRATCHES;
    EXPECT_NEAR(found, simulated, simulated / 4) << "defects logged against the simulated ones";
    EXPECT_EQ(xspk.DefectCounts(), std::vector<int>(PHOTOS, 0));
    EXPECT_TRUE(dirty.DefectCounts().empty());
    // The host shows spk's counts, and for xspk no count: the 0 logged was never measured.
    {
        SCOPED_TRACE("spk");
        ExpectDefectLinesWithThePhotoList(spk, "spk");
    }
    {
        SCOPED_TRACE("xspk");
        ExpectDefectLinesWithThePhotoList(xspk, "xspk");
    }
}

// spk reads its settings from the driver's constants folder of the data root: a smallest defect larger
// than any speck there leaves every photo as it was.
TEST(DefectRemoval, SpkTakesItsSettingsFromTheDataRootsConstants)
{
    Film film;
    film.settings = "\n[DEFECT_DETECTION]\nMIN_DEFECT_SIZE=1000000\n";
    const HostRun dirty = Scan(true, false);
    const HostRun spk = Scan(film, true);
    ASSERT_EQ(spk.status, 0) << spk.out;
    EXPECT_EQ(spk.DefectCounts(), std::vector<int>(PHOTOS, 0));
    ASSERT_EQ(spk.photos.size(), dirty.photos.size());
    for (std::size_t p = 0; p < spk.photos.size(); ++p)
        EXPECT_TRUE(spk.photos[p].rgb == dirty.photos[p].rgb) << "photo " << p + 1 << " as without removal";
}

// The whole film as shipped, at each resolution: every photo with dust or scratches, the large specks of
// high resolution among them, each defect's infrared found where the colour rows saw it. make test runs
// the short film above; TQ_ROAD=all runs these (ctest -L road).
class WholeFilmDefects : public testing::TestWithParam<bool>
{
};

TEST_P(WholeFilmDefects, SpkAndXspkTakeOutTheDustAndScratchesOfEveryPhoto)
{
    const char* all = std::getenv("TQ_ROAD");
    if (!(all && std::string(all) == "all"))
        GTEST_SKIP() << "the whole film is outside make test: TQ_ROAD=all runs it";
    Removals runs;
    ScanAndExpectRemovals(Film{true, GetParam(), true, {}}, runs);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, WholeFilmDefects, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "high" : "middle"); });

// The host shows a count only where the library measured one.
TEST(DefectRemoval, OnlySpkKeepsACountOfTheDefectsItRemoved)
{
    const std::pair<const char*, bool> libraries[] = {{"spk", true}, {"xspk", false}};
    for (const auto& [library, counts] : libraries)
        EXPECT_EQ(zscan::KeepsDefectCount(library), counts) << library;
    EXPECT_EQ(zscan::UncountedRemovalText("xspk"), "defect removal done by xspk, which keeps no count");
}

TEST(DefectRemoval, ALibraryMissingAnEntryPointLeavesRemovalOffAndTheScanCompletes)
{
    const HostRun dirty = Scan(true, false);
    const HostRun incomplete = Scan(true, true, "spkincomplet");
    ASSERT_EQ(incomplete.status, 0) << incomplete.out;
    EXPECT_NE(incomplete.log.find("Abandon - il manque des fonctions dans"), std::string::npos);
    EXPECT_NE(incomplete.log.find("spkincomplet"), std::string::npos);
    ASSERT_EQ(incomplete.photos.size(), static_cast<std::size_t>(PHOTOS));
    ASSERT_EQ(dirty.photos.size(), incomplete.photos.size());
    for (int p = 0; p < PHOTOS; ++p)
        EXPECT_EQ(incomplete.photos[p].rgb, dirty.photos[p].rgb)
            << "photo " << p + 1 << " as without removal";
}

TEST(DefectRemoval, WithFilmExposureAsMakeRunScansEveryPhotoIsRenderedThroughItsPrescansTables)
{
    // Film exposure renders a scan through the tables its prescan's rendering left: the host renders
    // every prescan it selects, or the scans would come out black.
    const HostRun run = Scan(true, true, "spk", zscan::AnalysisChoice::FilmExposure);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(run.photos.size(), static_cast<std::size_t>(PHOTOS));
    for (const Image& photo : run.photos)
    {
        const auto [darkest, lightest] = std::minmax_element(photo.rgb.begin(), photo.rgb.end());
        double sum = 0;
        for (unsigned char value : photo.rgb)
            sum += value;
        EXPECT_GT(sum / static_cast<double>(photo.rgb.size()), 40.0) << "a rendered picture, not black";
        EXPECT_GT(*lightest - *darkest, 100) << "the picture's contrasts";
    }
    EXPECT_EQ(run.DefectCounts().size(), static_cast<std::size_t>(PHOTOS));
    ExpectDefectLinesWithThePhotoList(run, "spk");
}

} // namespace

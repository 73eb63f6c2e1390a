// Scans through the host with infrared defect removal on a simulated film carrying dust and scratches,
// against the same film without them and against the run without removal.
#include "ScanSession.h"

#include "platform/clock.h"
#include "platform/virtual_clock.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

// One run of the host on a three-picture 135 negative, with or without its dust and scratches.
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

constexpr int PHOTOS = 3;
// The dust specks and scratches of the film profile, spread over its pictures.
constexpr int DUST = 24;
constexpr int SCRATCHES = 3;
// Leader, pictures with their gaps and trailer of the short film, in motor steps.
constexpr int FILM_LENGTH = 2400 + PHOTOS * 4032 + (PHOTOS - 1) * 224 + 2400;

HostRun Scan(bool defects, bool removal, const std::string& library = "spk",
             zscan::AnalysisChoice analysis = zscan::AnalysisChoice::EyeTech)
{
    testsupport::TempRoot root("zscandefects");
    for (const char* folder : {"Tq4400", "Constantes", "Parametres"})
        fs::copy(RemovalRepository() / "data" / folder, root.path() / folder, fs::copy_options::recursive);
    // The prescans run to the end of the short film, so the frame cutter finds its pictures and not a
    // row of empty frames past it.
    const fs::path constants = root.path() / "Tq4400" / "Constantes" / "tq4400data.cst";
    std::string text = testsupport::read_file(constants.string());
    for (const char* section : {"[PARAM_TAILLE_PrescanHR_135]", "[PARAM_TAILLE_PrescanMR_135]"})
    {
        const std::size_t key = text.find("NBLIGNES=", text.find(section));
        const std::size_t value = key + std::string("NBLIGNES=").size();
        text.replace(value, text.find('\n', value) - value, std::to_string(FILM_LENGTH));
    }
    testsupport::write_file(constants.string(), text);
    std::string film =
        testsupport::read_file((RemovalRepository() / "data" / "sim" / "135-neg-24.film").string());
    film = std::regex_replace(film, std::regex("Frames=24"), "Frames=" + std::to_string(PHOTOS));
    film = std::regex_replace(film, std::regex("Dust=[0-9]+\nScratches=[0-9]+"),
                              defects ? "Dust=" + std::to_string(DUST) +
                                            "\nScratches=" + std::to_string(SCRATCHES)
                                      : std::string("Dust=0\nScratches=0"));
    fs::create_directories(root.path() / "films");
    testsupport::write_file((root.path() / "films" / "dusty.film").string(), film);
    testsupport::ScopedEnv films("TQ4400_FILMS", (root.path() / "films").string());

    zscan::Options options;
    options.film = "dusty";
    options.highResolution = false;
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
    for (int photo = 1; photo <= PHOTOS; ++photo)
    {
        char name[32];
        std::snprintf(name, sizeof name, "scan%04d.jpg", photo);
        if (const auto image = Decode(options.output / name))
            run.photos.push_back(*image);
    }
    return run;
}

int Difference(const Image& a, const Image& b, std::size_t pixel)
{
    int sum = 0;
    for (std::size_t c = 0; c < 3; ++c)
        sum += std::abs(a.rgb[3 * pixel + c] - b.rgb[3 * pixel + c]);
    return sum;
}

// At the defects (where the run without removal departs from the clean film) the run with removal is
// closer to the clean film by the margin; far from them it is the run without removal.
void ExpectDefectsRemoved(const HostRun& clean, const HostRun& dirty, const HostRun& removed)
{
    constexpr int DEFECT = 60;         // summed over the three channels
    constexpr double CLOSER = 0.25;    // at most this share of the defects' departure is left
    constexpr double UNCHANGED = 0.05; // mean difference far from the defects: next to none
    constexpr int FAR = 12;            // pixels between a defect and what counts as away from it
    ASSERT_EQ(clean.photos.size(), static_cast<std::size_t>(PHOTOS));
    ASSERT_EQ(dirty.photos.size(), clean.photos.size());
    ASSERT_EQ(removed.photos.size(), clean.photos.size());
    long long defectPixels = 0;
    double before = 0;
    double after = 0;
    double away = 0;
    long long awayPixels = 0;
    for (int p = 0; p < PHOTOS; ++p)
    {
        const Image& c = clean.photos[p];
        const Image& d = dirty.photos[p];
        const Image& r = removed.photos[p];
        ASSERT_EQ(d.width, c.width);
        ASSERT_EQ(d.height, c.height);
        ASSERT_EQ(r.width, c.width);
        ASSERT_EQ(r.height, c.height);
        const std::size_t pixels = static_cast<std::size_t>(c.width) * c.height;
        std::vector<unsigned char> defect(pixels, 0);
        std::vector<unsigned char> near(pixels, 0);
        for (std::size_t i = 0; i < pixels; ++i)
        {
            if (Difference(d, c, i) <= DEFECT)
                continue;
            defect[i] = 1;
            ++defectPixels;
            before += Difference(d, c, i);
            after += Difference(r, c, i);
            const int x = static_cast<int>(i % c.width);
            const int y = static_cast<int>(i / c.width);
            for (int yy = std::max(0, y - FAR); yy <= std::min(c.height - 1, y + FAR); ++yy)
                for (int xx = std::max(0, x - FAR); xx <= std::min(c.width - 1, x + FAR); ++xx)
                    near[static_cast<std::size_t>(yy) * c.width + xx] = 1;
        }
        for (std::size_t i = 0; i < pixels; ++i)
        {
            if (near[i])
                continue;
            away += Difference(r, d, i);
            ++awayPixels;
        }
    }
    ASSERT_GT(defectPixels, 0) << "the film shows its dust and scratches";
    EXPECT_LT(after, CLOSER * before) << "at " << defectPixels << " defect pixels";
    ASSERT_GT(awayPixels, 0);
    EXPECT_LT(away / awayPixels, UNCHANGED);
}

TEST(DefectRemoval, SpkAndXspkTakeTheDustAndScratchesOutAndLeaveTheRestAsItWas)
{
    const HostRun clean = Scan(false, true);
    const HostRun dirty = Scan(true, false);
    const HostRun spk = Scan(true, true, "spk");
    const HostRun xspk = Scan(true, true, "xspk");
    for (const HostRun* run : {&clean, &dirty, &spk, &xspk})
        ASSERT_EQ(run->status, 0) << run->out;
    {
        SCOPED_TRACE("spk");
        ExpectDefectsRemoved(clean, dirty, spk);
    }
    {
        SCOPED_TRACE("xspk");
        ExpectDefectsRemoved(clean, dirty, xspk);
    }
    // spk counts what it found: nothing on the clean film, something on every dusty picture, and over the
    // pictures about the specks and scratches the film carries (a few fall between the pictures, a long
    // scratch may reach two of them); xspk keeps no count and the driver logs 0; without removal nothing
    // is counted.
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
}

} // namespace

// The pre-prescan's edge strip of a loaded film, read straight from the simulator, decodes through
// filmcode to the codes the film's profile printed: DX codes on 135 film, the film identification
// on APS film.
#include "FilmReading.h"
#include "ShippedFilm.h"

#include <scannersim/FilmProfile.h>

#include <filmcode/DxInterface.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

using namespace simtest;

// The shipped 135 scan's height across the film (TAILLE_PHOTO_HAUTEUR) and the shipped width of the bands
// at either side of the strip where the reader seeks the tracks (DX_INTERFACE_MAX).
constexpr int kShippedHeight135 = 2952;
constexpr int kShippedInterfaceMax = 80;

// The pre-prescan as the driver programs it: the colour integration of red and green at their
// longest, blue dark, the line widened to the film's edges, 8200 tops (135) or 20500 (APS).
Acquisition EdgePass(bool aps, int pictureHeight)
{
    Acquisition a;
    a.resolution = 8;
    a.rgbEnd = aps ? 20500 : 8200;
    const int widen = aps ? 1704 - pictureHeight / 2 : 1056;
    // The window the calibration centres on the carrier's window (1350 to 4450): the picture's height on
    // APS, the shipped 135 scan's 2952 pixels across on 135.
    const int height = aps ? pictureHeight : kShippedHeight135;
    const int first = 2900 - height / 2;
    const int last = first + height;
    a.hblankBegin = std::uint32_t(std::max(0, first - widen));
    a.hblankEnd = std::uint32_t(last + widen);
    a.log = {10, 10, 100u - 1500u, 0};
    return a;
}

SDxCode Decode(const std::vector<std::uint32_t>& strip, std::uint32_t width, int filmType)
{
    std::vector<std::uint32_t> pixels(strip);
    ALGImage image{};
    image.dwFlags = 0x4F;
    image.dwFormat = 0x08010AAC;
    image.nWidth = width;
    image.nHeight = std::uint32_t(pixels.size() / width);
    image.pPixels = pixels.data();
    image.nByteSize = std::uint32_t(pixels.size() * 4);
    SDxCode code{};
    DX_HANDLE context = DX_create_context(&image);
    EXPECT_NE(context, nullptr);
    if (!context)
        return code;
    EXPECT_EQ(DX_verify_context(context), 0);
    EXPECT_EQ(DX_set_film_type(context, filmType), 0);
    EXPECT_EQ(DX_set_interface_max(context, kShippedInterfaceMax), 0);
    EXPECT_EQ(DX_find_and_decode(context), 0);
    EXPECT_EQ(DX_get_barcode(context, &code), 0);
    DX_destroy_context(context);
    return code;
}

std::vector<std::uint32_t> ReadStrip(Harness& h, const scannersim::FilmProfile& film, Lut lut,
                                     const Acquisition& pass)
{
    h.sim->LoadFilm(film);
    LightOn(h);
    LoadLut(h, lut);
    Acquire(h, pass);
    return Realign(ReadColour(h, 0, std::size_t(pass.lines()) * pass.pixels()), pass.pixels(), 1);
}

class Dx135Test : public testing::TestWithParam<const char*>
{
};

TEST_P(Dx135Test, EdgeStripDecodesToTheFilmsDxCode)
{
    const auto film = simtest::LoadShippedFilm(GetParam());
    Harness h;
    const Acquisition pass = EdgePass(false, film.imageHeight);
    const SDxCode code = Decode(ReadStrip(h, film, Lut::Linear, pass), pass.pixels(), DX_FILM_135);
    ASSERT_EQ(code.dwFlags & 0x18u, 0x18u) << std::hex << code.dwFlags; // product class and specifier
    EXPECT_EQ(code.nProductClass, film.productClass);
    EXPECT_EQ(code.nFilmSpecifier, film.specifier);
    ASSERT_TRUE(code.dwFlags & 0x2) << std::hex << code.dwFlags; // a frame number
    // One code every half frame: the number says where it was read. The mark window filmcode
    // reports (200 rows from the code's row plus 837) lies on the middle of that number's picture.
    const double halfPitch = (film.frameLength + film.gap) / 2 / 8;
    const int halfFrames = 2 * (code.nFrameNumber - film.firstFrame) + (code.bSemiFrame ? 1 : 0);
    EXPECT_GE(halfFrames, 0);
    EXPECT_NEAR(code.DxPosition.nBegin + 100,
                (film.leader + film.frameLength / 2) / 8 + halfFrames * halfPitch, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Films, Dx135Test, testing::Values("135-neg-24", "135-neg-36"),
                         [](const testing::TestParamInfo<const char*>& info)
                         {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The DX targets of the barcode lens and DX checks: their code reads the same along either edge, the
// tracks lie at the film's distance from the edge that carries them, a blank edge reads nothing.
TEST(DxTargetTest, EachTargetReadsItsCodeWithItsTracksWhereTheFilmPutsThem)
{
    const struct
    {
        const char* film;
        bool read;
        int specifier;
        bool farEdge;
    } cases[] = {
        {"dx-135-top", true, 5, false},
        {"dx-135-bottom", true, 5, true},
        {"dx-135-top-other-code", true, 6, false},
        {"dx-135-unreadable", false, 0, false},
    };
    for (const auto& c : cases)
    {
        const auto film = simtest::LoadShippedFilm(c.film);
        Harness h;
        const Acquisition pass = EdgePass(false, film.imageHeight);
        const std::vector<std::uint32_t> strip = ReadStrip(h, film, Lut::Linear, pass);
        const SDxCode code = Decode(strip, pass.pixels(), DX_FILM_135);
        EXPECT_EQ((code.dwFlags & 0x18u) == 0x18u, c.read) << c.film << std::hex << code.dwFlags;
        if (!c.read)
            continue;
        EXPECT_EQ(code.nProductClass, 19) << c.film;
        EXPECT_EQ(code.nFilmSpecifier, c.specifier) << c.film;

        // The columns of either edge's strip that some mark darkens: the data and clock tracks, twelve
        // cells each, on both sides of the interface.
        const int columns = int(pass.pixels());
        ASSERT_EQ(strip.size() % std::size_t(columns), 0u);
        const int nearEdge = (film.left - int(pass.hblankBegin)) / 8;
        const int farEdge = (film.left + film.width - int(pass.hblankBegin)) / 8;
        std::vector<std::uint32_t> darkest(std::size_t(columns), 1023);
        for (std::size_t i = 0; i < strip.size(); ++i)
        {
            auto& d = darkest[i % std::size_t(columns)];
            d = std::min(d, Green(strip[i]));
        }
        std::vector<int> strips;
        for (int x = 0; x < 64; ++x)
            strips.insert(strips.end(), {nearEdge + x, farEdge - 64 + x});
        std::sort(strips.begin(), strips.end());
        // A column no mark crosses keeps the film base's level at its darkest.
        std::uint32_t base = 0;
        for (int x : strips)
            base = std::max(base, darkest[std::size_t(x)]);
        std::vector<int> marked;
        for (int x : strips)
            if (darkest[std::size_t(x)] < base / 3)
                marked.push_back(x);
        ASSERT_FALSE(marked.empty()) << c.film;
        const double middle = (marked.front() + marked.back() + 1) / 2.0;
        const double expected =
            c.farEdge ? farEdge - film.dxInterface / 8.0 : nearEdge + film.dxInterface / 8.0;
        EXPECT_NEAR(middle, expected, 1.0) << c.film;
        EXPECT_LE(marked.back() - marked.front(), 24) << c.film;
        EXPECT_EQ(c.farEdge, marked.front() > (nearEdge + farEdge) / 2) << c.film;
    }
}

TEST(ApsEdgeTest, EdgeStripDecodesToTheFilmIdentification)
{
    const auto film = simtest::LoadShippedFilm("aps-25");
    auto profile = Harness::Running();
    profile.carrier = scannersim::SimCarrier::Aps;
    Harness h(profile);
    const Acquisition pass = EdgePass(true, film.imageHeight);
    const SDxCode code = Decode(ReadStrip(h, film, Lut::LogInverse, pass), pass.pixels(), DX_FILM_APS);
    ASSERT_EQ(code.dwFlags & 0x30u, 0x30u) << std::hex << code.dwFlags; // film id and frame count
    EXPECT_EQ(code.nApsFilmID[0], 123);
    EXPECT_EQ(code.nApsFilmID[1], 456);
    EXPECT_EQ(code.nApsFilmID[2], 789);
    EXPECT_EQ(code.nApsFrameCount, 25);
    EXPECT_EQ(code.nProductClass, film.productClass);
    EXPECT_EQ(code.nFilmSpecifier, film.specifier);
}

} // namespace

// Scan data of an empty carrier are the CCD model's own pixels, so what calibration measures on
// scans (black, DSNU, PRNU and white reads) is what the model predicts.
#include "FilmReading.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

using namespace simtest;
using scannersim::CcdModel;

class CcdScanTest : public testing::TestWithParam<bool>
{
};

TEST_P(CcdScanTest, EmptyCarrierScansReadTheModelsPixels)
{
    const bool lit = GetParam();
    Harness h;
    h.sim->SetFilmPresent(false);
    if (lit)
        LightOn(h);
    LoadLut(h, Lut::Linear); // the field then holds the raw level
    Acquisition a;
    a.resolution = 1;
    a.strip = 0;
    a.rgbBegin = 1000;
    a.rgbEnd = 1010;
    a.hblankBegin = 1500; // across the window's first edge
    a.hblankEnd = 1700;
    a.log = {19800, 19700, 19900, 0};
    Acquire(h, a);
    const auto words = ReadColour(h, 0, std::size_t(a.lines()) * a.pixels());
    const CcdModel& ccd = h.sim->Ccd();
    for (std::uint32_t j = 0; j < a.pixels(); ++j)
    {
        const int x = int(a.hblankBegin + j);
        for (int c = 0; c < 3; ++c)
        {
            const double integration = a.tgf - a.log[std::size_t(c)];
            const double signal = lit ? integration * CcdModel::Light(12000, 0, false) : 0.0;
            const double raw = CcdModel::DarkLevel(0, a.consigne) + ccd.Dsnu(c, x) +
                               signal * ccd.Prnu(c, x) * ccd.Transmission(x);
            const std::uint32_t word = words[std::size_t(5) * a.pixels() + j];
            const std::uint32_t field = c == 0 ? Red(word) : c == 1 ? Green(word) : Blue(word);
            EXPECT_NEAR(double(field), std::floor(raw), 1.0) << "pixel " << x << " colour " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lamp, CcdScanTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Lit" : "Dark"; });

// The converters' black moves during the prescan's fast sweep only: the same dark lines read that many
// levels off at 8 tops a line, as they were at the scans' paces.
TEST(CcdScanBlackTest, ThePrescansBlackShiftShowsOnPrescansOnly)
{
    constexpr std::array<int, 3> kShift{-3, 0, 2};
    for (const std::uint32_t resolution : {1u, 2u, 8u})
    {
        SCOPED_TRACE(resolution);
        Harness h;
        h.sim->SetFilmPresent(false);
        LoadLut(h, Lut::Linear);
        Acquisition a;
        a.resolution = resolution;
        a.strip = 0;
        a.rgbBegin = 1000;
        a.rgbEnd = 1000 + 10 * a.steps();
        a.hblankBegin = 1600;
        a.hblankEnd = 1760;
        const std::size_t words = std::size_t(a.lines()) * a.pixels();
        Acquire(h, a);
        const auto before = ReadColour(h, 0, words);
        h.sim->SetPrescanBlack(kShift);
        Acquire(h, a);
        const auto after = ReadColour(h, 0, words);
        const bool prescan = resolution == 8;
        for (std::size_t i = 0; i < words; ++i)
        {
            EXPECT_EQ(int(Red(after[i])) - int(Red(before[i])), prescan ? kShift[0] : 0) << i;
            EXPECT_EQ(int(Green(after[i])) - int(Green(before[i])), prescan ? kShift[1] : 0) << i;
            EXPECT_EQ(int(Blue(after[i])) - int(Blue(before[i])), prescan ? kShift[2] : 0) << i;
        }
    }
}

// A photo record sizes the scan's lines as the timing registers do: one whose line the CCD cannot read is
// refused like any bad block, and the scan start that follows acquires nothing.
TEST(CcdScanLineTest, ARecordWhoseLineTheCcdCannotReadIsRefused)
{
    Harness h;
    Acquisition a;
    a.resolution = 1;
    a.rgbBegin = 1000;
    a.rgbEnd = 1010;
    a.hblankBegin = 1025;
    a.hblankEnd = 167772160;
    ASSERT_EQ(h.Control(0x05, 0, 0, PhotoRecord(a)), scannersim::SimScanner::kDeviceFailure);
    EXPECT_EQ(h.sim->State().photosQueued, 0u);
    ASSERT_EQ(h.Control(0x01, 0, 0), 0u);
    EXPECT_EQ(h.sim->State().scanTotal[0], 0u);
}

} // namespace

// Scan data of an empty carrier are the CCD model's own pixels, so what calibration measures on
// scans (black, DSNU, PRNU and white reads) is what the model predicts.
#include "FilmReading.h"

#include <gtest/gtest.h>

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

} // namespace

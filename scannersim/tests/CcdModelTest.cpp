#include "SimHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{

using namespace simtest;
using scannersim::CcdModel;

std::vector<std::uint8_t> CcdWords(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::size_t i = 0;
    for (auto w : words)
        PutLe32(&bytes[4 * i++], w);
    return bytes;
}

// Timing registers: window [first, last), gate end 20000, integration times per colour and IR.
std::vector<std::uint8_t> CcdTimings(std::uint32_t first, std::uint32_t last, std::uint32_t rgb,
                                     std::uint32_t ir)
{
    return CcdWords({0, 6000, first, last, 20000 - rgb, 20000 - rgb, 20000 - rgb, 20000 - ir, 100, 20000});
}

class FixedAcquisition : public testing::Test
{
  protected:
    // A linear look-up table of the given slope in the three colour tables (the third one holding
    // quarter values) and black levels of zero, as the driver sends them.
    void LinearLut(double slope)
    {
        for (std::uint8_t table = 0; table < 3; ++table)
            for (std::uint32_t first = 0; first < 4096; first += 64)
            {
                std::vector<std::uint8_t> block(128);
                for (std::uint32_t k = 0; k < 64; ++k)
                {
                    double v = std::min((first + k) * slope * 16.0, 65535.0);
                    std::uint32_t value = std::uint32_t(v);
                    if (table == 2)
                        value >>= 2;
                    block[2 * k] = std::uint8_t(value);
                    block[2 * k + 1] = std::uint8_t(value >> 8);
                }
                ASSERT_EQ(h.Control(0x7C, table, first, block), 0u);
            }
    }

    void Light()
    {
        ASSERT_EQ(h.Control(0x23, 0, 0, CcdWords({12000, 1, 0})), 0u); // lamp 12 V with infrared
        ASSERT_EQ(h.Control(0x20, 3), 0u);                             // filter off the shutter
        h.Wait(2000);
    }

    // Starts the engine on channel 0 (RGB) or 1 (IR) at a resolution mask and reads lines back.
    std::vector<std::uint8_t> Acquire(std::uint32_t channel, std::uint32_t mask, std::uint32_t bytes)
    {
        EXPECT_EQ(h.Control(0x7A, 0, 0, CcdWords({channel, mask, 1, bytes, 2000})), 0u);
        std::vector<std::uint8_t> data(bytes);
        EXPECT_EQ(h.Read(0, data), 0u);
        return data;
    }

    static std::uint32_t Field(const std::vector<std::uint8_t>& data, std::size_t pixel, int colour)
    {
        const std::uint32_t word = Le32(&data[4 * pixel]);
        return colour == 0 ? word >> 22 : colour == 1 ? (word >> 12) & 0x3FF : word & 0xFFF;
    }

    Harness h;
    const CcdModel& ccd = h.sim->Ccd();
};

TEST_F(FixedAcquisition, DarkPixelsCarryTheirOwnDarkSignalAndTheFirstLinesSettle)
{
    LinearLut(4.0); // the field then holds the raw value
    ASSERT_EQ(h.Control(0x72, 0, 0, CcdWords({0, 0, 0, 20, 0x10A, 0})), 0u); // offsets +20, -10, 0
    ASSERT_EQ(h.Control(0x73, 0, 0, CcdTimings(3000, 3100, 2500, 0)), 0u);
    const auto data = Acquire(0, 1, 100 * 4 * 5);
    const int offsets[3] = {20, -10, 0};
    for (std::size_t j = 0; j < 100; ++j)
        for (int c = 0; c < 3; ++c)
        {
            const double dark = 30 + offsets[c] / 2.0 + 2.0 + ccd.Dsnu(c, 3000 + int(j));
            const std::size_t settled = 3 * 100 + j; // after three settling lines
            EXPECT_EQ(Field(data, settled, c), std::uint32_t(dark)) << j << " " << c;
            EXPECT_EQ(Field(data, j, c), std::uint32_t(dark + 300)) << j << " " << c;
        }
}

TEST_F(FixedAcquisition, LightComesThroughTheFilmWindowWithEachPixelsResponse)
{
    Light();
    LinearLut(1.0); // R and G a quarter of the raw value, B the raw value over four too
    ASSERT_EQ(h.Control(0x73, 0, 0, CcdTimings(1000, 5000, 8000, 0)), 0u);
    const auto data = Acquire(0, 2, 2000 * 4 * 4); // middle resolution: two CCD pixels per pixel
    std::vector<double> profile;
    for (std::size_t j = 0; j < 2000; ++j)
    {
        const int x = 1000 + 2 * int(j);
        const double signal = 8000 * 0.4;
        const double raw =
            (2 * 32.0 + ccd.Dsnu(1, x) + ccd.Dsnu(1, x + 1) +
             signal * (ccd.Prnu(1, x) * ccd.Transmission(x) + ccd.Prnu(1, x + 1) * ccd.Transmission(x + 1))) /
            2;
        EXPECT_EQ(Field(data, 6000 + j, 1), std::uint32_t(std::min(raw, 4095.0)) / 4) << j;
        profile.push_back(Field(data, 6000 + j, 0));
    }
    // Bright exactly over the carrier's window 1350..4450, dim around it.
    EXPECT_LT(profile[174], 100);
    EXPECT_GT(profile[175], 500);
    EXPECT_GT(profile[1724], 500);
    EXPECT_LT(profile[1725], 100);
}

TEST_F(FixedAcquisition, TheInfraredChannelGivesOneByteAPixelWhileTheInfraredLampIsOn)
{
    Light();
    ASSERT_EQ(h.Control(0x73, 0, 0, CcdTimings(2000, 2400, 1000, 4999)), 0u);
    const auto data = Acquire(1, 1, 400 * 5);
    for (std::size_t j = 0; j < 400; ++j)
    {
        const int x = 2000 + int(j);
        const double raw = 32.0 + ccd.Dsnu(3, x) + 4999 * 0.25 * ccd.Prnu(3, x);
        EXPECT_EQ(data[3 * 400 + j], std::uint32_t(raw) >> 4) << j;
    }
    ASSERT_EQ(h.Control(0x23, 0, 0, CcdWords({12000, 0, 0})), 0u); // infrared off
    const auto dark = Acquire(1, 1, 400 * 5);
    EXPECT_EQ(dark[3 * 400], std::uint32_t(32.0 + ccd.Dsnu(3, 2000)) >> 4);
}

TEST_F(FixedAcquisition, AScanStartGoesBackToScanData)
{
    ASSERT_EQ(h.Control(0x73, 0, 0, CcdTimings(3000, 3100, 2500, 0)), 0u);
    Acquire(0, 1, 400);
    ASSERT_EQ(h.Control(0x01, 0), 0u); // scan start with no photo record: an empty block
    std::vector<std::uint8_t> data(4);
    ASSERT_EQ(h.Read(0, data), 0u);
    EXPECT_EQ(Le32(data.data()), 0u); // the dark line the engine left would not read 0
}

// The CCD reads lines of at most its own pixels: timing registers whose window starts past it or holds
// more pixels than it has are refused like any bad block, and the registers, which size every
// acquisition's line, keep the window before them.
TEST_F(FixedAcquisition, ALineWindowTheCcdCannotReadIsRefusedAndTheLastOneKept)
{
    struct Window
    {
        const char* name;
        std::uint32_t first;
        std::uint32_t last;
        bool read;
    };
    const Window windows[] = {
        {"the whole CCD", 0, 6000, true},
        {"the APS window as the driver rounds it up", 10, 6002, true},
        {"eight pixels from the last one on", 5999, 6007, true},
        {"empty", 500, 500, true},
        {"a line of 167 million pixels", 1025, 167772160, false},
        {"a pixel more than the CCD has", 0, 6001, false},
        {"starting past the CCD's end", 6000, 6008, false},
        {"at the top of the register", 0xFFFFFFF0u, 0xFFFFFFF8u, false},
    };
    const auto kept = CcdTimings(3000, 3100, 2500, 0);
    for (const Window& w : windows)
    {
        SCOPED_TRACE(w.name);
        ASSERT_EQ(h.Control(0x73, 0, 0, kept), 0u);
        const auto timings = CcdTimings(w.first, w.last, 2500, 0);
        // An accepted window too wide would make the next start of the engine build that line.
        ASSERT_EQ(h.Control(0x73, 0, 0, timings), w.read ? 0u : scannersim::SimScanner::kDeviceFailure);
        std::vector<std::uint8_t> back(40);
        ASSERT_EQ(h.Status(0x73, 0, 0, back), 0u);
        EXPECT_EQ(back, w.read ? timings : kept);
    }
    // The engine then acquires the kept window's 100 pixels.
    ASSERT_EQ(h.Control(0x73, 0, 0, CcdTimings(1025, 167772160, 2500, 0)),
              scannersim::SimScanner::kDeviceFailure);
    Acquire(0, 1, 100 * 4);
    EXPECT_EQ(h.sim->State().fixedLines[1].size(), 100u * 4);
}

// The 120 carrier's gate opens onto its wider film's pictures, 1300 to 4700 where the shipped 120 line
// windows take them; the other carriers' window is the narrower one of the profile.
TEST(CcdModelTest, The120CarriersGateLetsTheLightThroughOverThe120PicturesWhole)
{
    scannersim::SimProfile profile;
    profile.carrier = scannersim::SimCarrier::Film120;
    CcdModel ccd(profile);
    for (int pixel : {1300, 1349, 4450, 4699})
        EXPECT_EQ(ccd.Transmission(pixel), 1.0) << pixel;
    EXPECT_EQ(ccd.MeanTransmission(1300, 4700), 1.0);
    EXPECT_LT(ccd.Transmission(1200), 1.0);
    EXPECT_LT(ccd.Transmission(4800), 1.0);
    for (auto carrier :
         {scannersim::SimCarrier::Film135, scannersim::SimCarrier::Aps, scannersim::SimCarrier::MountedSlide})
    {
        ccd.SetCarrier(carrier);
        EXPECT_EQ(ccd.Transmission(1350), 1.0);
        EXPECT_LT(ccd.Transmission(1349), 1.0);
        EXPECT_LT(ccd.Transmission(4450), 1.0);
    }
    ccd.SetCarrier(scannersim::SimCarrier::Film120);
    EXPECT_EQ(ccd.Transmission(4699), 1.0);
}

TEST(CcdModelTest, OffsetCodesAreSignAndMagnitude)
{
    EXPECT_EQ(CcdModel::OffsetValue(90), 90);
    EXPECT_EQ(CcdModel::OffsetValue(0x10A), -10);
    EXPECT_EQ(CcdModel::OffsetValue(511), -255);
    EXPECT_DOUBLE_EQ(CcdModel::DarkLevel(0x10A, 4000), 29.0);
}

TEST(CcdModelTest, LineSumsFollowTheDecodedOffsetAndTheWindowsShareOfLight)
{
    Harness h;
    ASSERT_EQ(h.Control(0x04, 1, 2000), 0u); // simulation mode, full resolution, 2000-tick line
    ASSERT_EQ(h.Control(0x73, 0, 0, CcdTimings(2896, 3096, 500, 0)), 0u);
    ASSERT_EQ(h.Control(0x72, 0, 0, CcdWords({0, 0, 0, 0x114, 20, 0})), 0u);
    EXPECT_EQ(h.Word(0x70, 10), 22u * 200); // 30 - 10 + 2
    EXPECT_EQ(h.Word(0x70, 11), 42u * 200);

    ASSERT_EQ(h.Control(0x23, 0, 0, CcdWords({12000, 0, 0})), 0u);
    ASSERT_EQ(h.Control(0x20, 3), 0u);
    h.Wait(2000);
    const auto inside = h.Word(0x70, 12) / 200;
    EXPECT_EQ(inside, 32u + 200); // 500 ticks x 0.4
    // Half the window over the carrier: half of it gets 4 % of the light.
    ASSERT_EQ(h.Control(0x73, 0, 0, CcdTimings(1250, 1450, 500, 0)), 0u);
    EXPECT_EQ(h.Word(0x70, 12) / 200, 32u + 104);
}

} // namespace

#pragma once

#include <scannersim/SimProfile.h>

#include <array>
#include <cstdint>
#include <vector>

namespace scannersim
{

// The optical model of the CCD line, in CCD pixels 0..kPixels-1: every pixel has its own dark
// signal (DSNU) and its own response (PRNU, with the lamp's fall-off toward the line ends), and
// only the film window of the carrier lets the full light through. Colours 0 R, 1 G, 2 B, 3 IR.
// Deterministic from the profile's seed; tests use it to predict what calibration must find.
class CcdModel
{
  public:
    static constexpr int kPixels = 6000;
    static constexpr double kOutsideWindow = 0.04; // transmission of the carrier around its window
    static constexpr double kBaseDark = 30.0;
    static constexpr double kLightPerTick = 0.4; // visible, per integration tick at 12 V and gain 1
    static constexpr double kIrPerTick = 0.25;   // infrared LED, per integration tick at 12 V

    explicit CcdModel(const SimProfile& profile = SimProfile{});

    // The carrier in the scanner, whose window lets the light through: the 120 carrier's gate is wider.
    void SetCarrier(SimCarrier carrier);

    // Whether the CCD reads a line window [first, last) of the timing registers: one that starts on the
    // CCD and holds no more than its pixels, or an empty one. Pixels past the CCD's end read dark.
    static bool LineFits(std::uint32_t first, std::uint32_t last);
    // A sign-magnitude ADC offset code: bit 8 is the sign of the low eight bits.
    static int OffsetValue(std::uint32_t code);
    // Dark level before the pixel's own part: the base, half the ADC offset, and the dark current
    // gathered over a line period.
    static double DarkLevel(std::uint32_t offsetCode, std::uint32_t linePeriod);
    // Light per integration tick for a lamp voltage and an ADC gain code (0 reads as 100).
    static double Light(std::uint32_t millivolt, std::uint32_t gainCode, bool infrared);

    double Dsnu(int colour, int pixel) const;
    // A pixel's response, its colour's response included.
    double Prnu(int colour, int pixel) const;
    // The sensor's response to one colour as a factor on the lamp's light (1 as built): a sensor that
    // lost some of its red needs a longer red integration, which the calibration finds.
    double ColourResponse(int colour) const { return response_[colour & 3]; }
    void SetColourResponse(int colour, double factor);
    double Transmission(int pixel) const;
    double MeanTransmission(int first, int last) const;
    int WindowFirst() const { return windowFirst_; }
    int WindowLast() const { return windowLast_; }

    // The raw 12-bit value of a pixel binned over [first, first + width) CCD pixels, before
    // clamping: dark + dsnu + signal x prnu x transmission, averaged.
    double Raw(int colour, int first, int width, double dark, double signalPerPixel) const;

  private:
    int windowFirst_;
    int windowLast_;
    int carrierFirst_;
    int carrierLast_;
    int gate120First_;
    int gate120Last_;
    std::array<std::vector<double>, 4> dsnu_;
    std::array<std::vector<double>, 4> prnu_;
    std::array<double, 4> response_{1.0, 1.0, 1.0, 1.0};
};

} // namespace scannersim

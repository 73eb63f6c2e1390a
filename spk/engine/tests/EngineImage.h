#pragma once
// Images for engine tests: three planes of 16-bit samples, red, green, blue,
// as spk hands them to the engine (pixel step 1, no padding).

#include "dre/DreEngine.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace dre::test
{

class PlanarImage
{
  public:
    PlanarImage(int width, int height, int depth = 12);

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint16_t* data() { return samples_.data(); }
    const std::vector<std::uint16_t>& samples() const { return samples_; }

    std::uint16_t& at(int channel, int x, int y);
    int at(int channel, int x, int y) const;
    void fill(int red, int green, int blue);
    void paint(int x0, int y0, int x1, int y1, int red, int green, int blue);
    // A gentle diagonal ramp with a little deterministic texture.
    void paintTexture(int base, int seed);
    // The same image with every pixel repeated factor x factor times.
    PlanarImage enlarged(int factor) const;

    // DRE_init / DRE_init_target with this image's layout.
    int init(DreContext* context, int variant, int bufferMode = DRE_BUFFERS_ENGINE) const;
    int initTarget(DreContext* context, int variant, int bufferMode = DRE_BUFFERS_ENGINE) const;

  private:
    int width_;
    int height_;
    int depth_;
    std::vector<std::uint16_t> samples_;
};

// Largest difference of any channel over the inclusive rectangle.
int largestDifference(const PlanarImage& a, const PlanarImage& b, int x0, int y0, int x1, int y1);

// One whole dust cycle of the engine on the region (init, region, parameters, detection, target,
// correction, release); answers the first failing code.
int dustCycle(PlanarImage& image, const DreRegion& region, std::initializer_list<DreParam> params = {});

} // namespace dre::test

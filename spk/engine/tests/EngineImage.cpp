/*
 * Builds and compares the synthetic images of the engine tests, and drives the engine with them.
 * Pixel access goes through at(), which finds a sample in one vector holding three planes in turn.
 * The two init methods describe that layout to the engine, while the samples themselves are passed
 * later to detection and correction. dustCycle chains these calls in the order the engine demands.
 */
#include "EngineImage.h"

#include "platform/seeded_random.h"

#include <algorithm>
#include <cstdlib>

namespace dre::test
{

// The vector starts zeroed, so a new image is black. The size is computed in size_t, as are the
// indices in at().
PlanarImage::PlanarImage(int width, int height, int depth)
    : width_(width), height_(height), depth_(depth), samples_(3 * static_cast<std::size_t>(width) * height)
{
}

std::uint16_t& PlanarImage::at(int channel, int x, int y)
{
    return samples_[static_cast<std::size_t>(channel) * width_ * height_ +
                    static_cast<std::size_t>(y) * width_ + x];
}

int PlanarImage::at(int channel, int x, int y) const
{
    return samples_[static_cast<std::size_t>(channel) * width_ * height_ +
                    static_cast<std::size_t>(y) * width_ + x];
}

void PlanarImage::fill(int red, int green, int blue)
{
    paint(0, 0, width_ - 1, height_ - 1, red, green, blue);
}

// Both corners are included and nothing is clipped: the rectangle must lie inside the image.
// Values are cut to 16 bits, not to the depth.
void PlanarImage::paint(int x0, int y0, int x1, int y1, int red, int green, int blue)
{
    const int colour[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                at(c, x, y) = static_cast<std::uint16_t>(colour[c]);
}

void PlanarImage::paintTexture(int base, int seed)
{
    // The seed is spread by an unsigned multiplication that wraps, so equal seeds give equal
    // images.
    platform::SampleRandLcg random(static_cast<std::uint32_t>(seed) * 2654435761u + 1u);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // Noise lies between -15 and 15. Sample (10, 5) of channel 1 with base 1500 is
                // 1625 plus noise. The loop order is part of the pattern, since each sample takes
                // the next random number.
                const int noise = static_cast<int>((random.next() >> 16) % 31) - 15;
                at(c, x, y) = static_cast<std::uint16_t>(base + 100 * c + 2 * x + y + noise);
            }
}

PlanarImage PlanarImage::enlarged(int factor) const
{
    PlanarImage big(width_ * factor, height_ * factor, depth_);
    // Integer division repeats the pixels: with factor 2, columns 40 and 41 both read column 20.
    // The factor must be positive.
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < big.height_; ++y)
            for (int x = 0; x < big.width_; ++x)
                big.at(c, x, y) = static_cast<std::uint16_t>(at(c, x / factor, y / factor));
    return big;
}

int PlanarImage::init(DreContext* context, int variant, int bufferMode) const
{
    const int plane = width_ * height_;
    // Two bytes per sample, plane offsets counted in samples, pixel step 1 and no padding.
    return DRE_init(context, width_, height_, 2, depth_, 0, plane, 2 * plane, 1, 0, variant, bufferMode,
                    DRE_RANGE_PLAIN);
}

// The context must already hold a source of the same variant and a region.
int PlanarImage::initTarget(DreContext* context, int variant, int bufferMode) const
{
    const int plane = width_ * height_;
    return DRE_init_target(context, width_, height_, 2, depth_, 0, plane, 2 * plane, 1, 0, variant,
                           bufferMode, DRE_RANGE_PLAIN);
}

int largestDifference(const PlanarImage& a, const PlanarImage& b, int x0, int y0, int x1, int y1)
{
    // An empty rectangle gives 0. Each image is indexed with its own width.
    int largest = 0;
    for (int c = 0; c < 3; ++c)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                largest = std::max(largest, std::abs(a.at(c, x, y) - b.at(c, x, y)));
    return largest;
}

int dustCycle(PlanarImage& image, const DreRegion& region, std::initializer_list<DreParam> params)
{
    DreContext context;
    int code = image.init(&context, DRE_DUST);
    if (code == DRE_OK)
        code = DRE_set_region(&context, region.x0, region.y0, region.x1, region.y1);
    if (code == DRE_OK)
        code = DRE_set_params(&context, params);
    if (code == DRE_OK)
        code = DRE_detect(&context, image.data());
    if (code == DRE_OK)
        code = image.initTarget(&context, DRE_DUST);
    if (code == DRE_OK)
        code = DRE_correct(&context, image.data());
    // Release runs whatever happened before, so an early failure does not keep the engine's
    // buffers; its own code is answered only when all earlier steps succeeded. Source and target
    // are the same image, so the repair is in place.
    const int released = DRE_release(&context);
    return code != DRE_OK ? code : released;
}

} // namespace dre::test

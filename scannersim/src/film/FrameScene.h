#pragma once
// What one picture shows: a seeded scene with real structure (a gradient across the whole picture,
// sharp-edged coloured patches, a fine texture and a neutral grey patch), as densities over the
// picture's mean, in picture coordinates u (along, 0..1) and v (across, 0..1).

#include <array>
#include <cstdint>
#include <vector>

namespace scannersim::film
{

class FrameScene
{
  public:
    // The grey patch: every layer the film base plus this density, whatever the picture's mean.
    static constexpr double kGreyPatchDensity = 0.6;
    static constexpr double kGreyU0 = 0.06, kGreyU1 = 0.20, kGreyV0 = 0.06, kGreyV1 = 0.26;

    // neutral: every layer shows the green layer's scene (black and white film).
    FrameScene(std::uint32_t seed, int index, bool neutral);

    // Density of one layer (0 red, 1 green, 2 blue) at columns v = v0 + k dv (k < count) of
    // picture row u, for a picture of the given mean over a film of the given base density.
    void row(int layer, double u, double v0, double dv, int count, double mean, double base,
             float* out) const;
    double at(int layer, double u, double v, double mean, double base) const;

  private:
    struct Patch
    {
        double u0, u1, v0, v1;
        std::array<float, 3> density;
        bool textured;
    };

    int layerOf(int layer) const { return m_neutral ? 1 : layer; }

    bool m_neutral;
    std::array<double, 3> m_slopeU{};
    std::array<double, 3> m_slopeV{};
    std::vector<Patch> m_patches;
};

} // namespace scannersim::film

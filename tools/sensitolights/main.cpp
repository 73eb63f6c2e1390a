// Paints "Green_light.bmp", "Orange_light.bmp" and "Red_light.bmp": a lit lamp
// in a dark housing, as the verdict dialog shows the state of each bath.
// usage: sensitolights <folder>

#include "rasterlib/Dib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

constexpr int kTaille = 64;

// Paints one lamp pixel by pixel in the given colour and returns whether the bitmap was written.
bool Peint(const std::filesystem::path& chemin, int rouge, int vert, int bleu)
{
    CDib dib(kTaille, kTaille, 24);
    // Pixel centres sit on whole coordinates, so the middle of 64 pixels is 31.5.
    const double centre = (kTaille - 1) / 2.0;
    const double rayon = kTaille * 0.42;
    for (int y = 0; y < kTaille; ++y)
        for (int x = 0; x < kTaille; ++x)
        {
            const double d = std::hypot(x - centre, y - centre);
            // The housing, the lamp's rim, and a highlight towards the top left.
            double r = 40, g = 40, b = 44;
            if (d <= rayon)
            {
                const double lumiere =
                    std::hypot(x - centre + rayon * 0.35, y - centre + rayon * 0.35) / (2 * rayon);
                // Full colour within a quarter of the lamp's diameter from the highlight, then
                // fading to a floor of 0.55, reached at 0.7 of the diameter.
                const double eclat = std::clamp(1.25 - lumiere, 0.55, 1.0);
                r = rouge * eclat;
                g = vert * eclat;
                b = bleu * eclat;
                // Replaces the shaded colour on the outermost two pixels of the disc.
                if (d > rayon - 2)
                    r = g = b = 20;
            }
            unsigned char* p = dib.PixelPtrTopLeft(x, y);
            // The bytes of a 24-bit bitmap pixel run blue, green, red.
            p[0] = static_cast<unsigned char>(std::clamp(b, 0.0, 255.0));
            p[1] = static_cast<unsigned char>(std::clamp(g, 0.0, 255.0));
            p[2] = static_cast<unsigned char>(std::clamp(r, 0.0, 255.0));
        }
    return dib.WriteBMP(chemin.string().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: sensitolights <folder>\n");
        return 2;
    }
    const std::filesystem::path dossier(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dossier, ec);
    // Stops at the first picture that fails, so later ones are not attempted. A folder that could
    // not be created shows up here as a failed write.
    const bool ok = Peint(dossier / "Green_light.bmp", 40, 220, 60) &&
                    Peint(dossier / "Orange_light.bmp", 250, 150, 20) &&
                    Peint(dossier / "Red_light.bmp", 230, 30, 30);
    if (!ok)
        std::fprintf(stderr, "sensitolights: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}

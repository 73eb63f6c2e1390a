#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The engine's output files and the text it is given.
namespace fichiers
{

// UTF-16 text (NUL-terminated) as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string versUtf8(const char16_t* text);
// folder + name, with '\' taken as a separator.
std::string joint(const std::string& folder, const std::string& name);

// Pixels in top-down rows of red, green, blue bytes.
struct ImageRgb
{
    int largeur = 0;
    int hauteur = 0;
    std::vector<unsigned char> octets;
};

// A 24-bit BMP: bottom-up rows of blue, green, red, each padded to four bytes.
bool ecritBmp(const std::string& path, const ImageRgb& image);
bool ecritJpeg(const std::string& path, const ImageRgb& image, int quality);

} // namespace fichiers

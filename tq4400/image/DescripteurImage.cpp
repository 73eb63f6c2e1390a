/*
 * Allocates packed 32-bit pixel words and converts an image made of them to a 24-bit bitmap or a
 * BMP file. Writing a file goes through the bitmap's creation, which checks the descriptor before
 * unpacking. The unpacking loop checks nothing itself, so a direct caller must supply largeur x
 * hauteur words and a bitmap at least that large.
 */
#include "image/DescripteurImage.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "rasterlib/Dib.h"
#include "rasterlib/PixelMemory.h"

std::uint32_t* AlloueMots(std::size_t nb)
{
    // Tested before the multiplication by 4, which could otherwise wrap and give a block far
    // smaller than asked for.
    if (nb > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t))
        throw std::bad_array_new_length();
    return reinterpret_cast<std::uint32_t*>(pixel_memory::allouer(std::max<std::size_t>(nb, 1) * 4));
}

void LibereMots(std::uint32_t* mots)
{
    pixel_memory::liberer(reinterpret_cast<unsigned char*>(mots));
}

bool ImageValide(const SDescripteurImage& image)
{
    if (!image.pPixels || image.nLargeur <= 0 || image.dwHauteur <= 0)
        return false;
    // Both sizes are positive 32-bit values here, so neither this 64-bit product nor its
    // multiplication by 4 can overflow.
    const std::uint64_t mots =
        static_cast<std::uint64_t>(image.nLargeur) * static_cast<std::uint64_t>(image.dwHauteur);
    return mots * 4 <= image.dwTaille;
}

void RempliDib(CDib& dib, const std::uint32_t* mots, int largeur, int hauteur, bool echelle,
               bool depuisBuffer)
{
    for (int y = 0; y < hauteur; ++y)
    {
        unsigned char* ligne = dib.GetBits() + static_cast<std::size_t>(y) * dib.Pitch();
        for (int x = 0; x < largeur; ++x)
        {
            // The words have no padding between rows, whereas the bitmap's rows are Pitch() bytes
            // apart.
            const std::uint32_t m = mots[static_cast<std::size_t>(y) * largeur + x];
            unsigned char* p = ligne + 3 * x;
            if (depuisBuffer)
            {
                p[0] = static_cast<unsigned char>(echelle ? (m >> 2) & 0xFF
                                                          : std::min<std::uint32_t>(255, m & 0x3FF));
            }
            else
            {
                // The blue field has 12 bits; values past 10 bits are taken as the 10-bit maximum.
                std::uint32_t b = m & 0xFFF;
                // Without this cap, 1024 >> 2 would be 256, which a byte stores as 0: an
                // overflowing blue would turn dark.
                if (b >= 1024)
                    b = 1023;
                p[0] = static_cast<unsigned char>(echelle ? b >> 2 : std::min<std::uint32_t>(255, b));
            }
            p[1] = static_cast<unsigned char>(echelle ? (m >> 14) & 0xFF
                                                      : std::min<std::uint32_t>(255, (m >> 12) & 0x3FF));
            p[2] = static_cast<unsigned char>(echelle ? m >> 24 : std::min<std::uint32_t>(255, m >> 22));
        }
    }
}

CDib* CreeDibDepuisImage(const SDescripteurImage& image, bool echelle)
{
    if (!ImageValide(image))
        return nullptr;
    auto dib = std::make_unique<CDib>(image.nLargeur, image.dwHauteur, 24);
    if (!dib->GetBits())
        return nullptr;
    RempliDib(*dib, image.pPixels, image.nLargeur, image.dwHauteur, echelle, false);
    // Ownership passes to the caller only here; the earlier return leaves the bitmap to the
    // unique_ptr.
    return dib.release();
}

void EcritDibDepuisImage(const SDescripteurImage& image, const std::string& chemin, bool echelle)
{
    std::unique_ptr<CDib> dib(CreeDibDepuisImage(image, echelle));
    if (dib)
        dib->WriteBMP(chemin.c_str());
}

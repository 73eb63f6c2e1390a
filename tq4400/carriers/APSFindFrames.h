#pragma once

#include <cstdint>
#include <span>

class CDib;

// Counts the frames of an APS strip and gives the row of each frame's centre: it finds the
// perforation track in the first rows, follows it down the strip and puts each centre midway
// between the two dark marks that frame a picture.
class CAPSFindFrames
{
  public:
    // The most frames an APS cartridge holds, and so the most centres given out.
    static constexpr int NB_FRAMES_MAX = 40;

    // An 8-bit view of a bitmap's pixels, rows counted from the top of the picture.
    struct SImage
    {
        int nLargeur = 0;
        int nHauteur = 0;
        long nOctetsParLigne = 0;
        unsigned char* pLigneHaut = nullptr; // the top row
        long nPasLigne = 0;                  // bytes from one row to the one below it (negative bottom-up)

        unsigned char& Pixel(int x, int y) const { return pLigneHaut[y * nPasLigne + x]; }
    };

    // The image's pixels are changed in place (a 24-bit image is reduced to its green component
    // first). True when 15, 25 or 40 centres were found; every centre has `decalage` added.
    // Otherwise the count and centres of the middle column are left in the outputs.
    bool FindCenters(CDib* image, int& nbFrames, std::span<std::int32_t, NB_FRAMES_MAX> centres,
                     int decalage);

    static bool EstNombreFramesAps(int nbFrames)
    {
        return nbFrames == 15 || nbFrames == 25 || nbFrames == 40;
    }

    // The 8-bit image operations of the finder, exposed for their own checks.
    static double Moyenne(const SImage& image);
    static double EcartType(const SImage& image, double moyenne);
    static void AplanitColonnes(const SImage& image);
    static void Binarise(const SImage& image);
    // Each column on its own: dark (0) where a pixel reads clearer than halfway between the column's
    // usual level and its clearest one, bright (255) elsewhere; a column with no clearer stretch
    // than its noise is all bright.
    static void BinariseColonnes(const SImage& image);
    static int FindXPerfo(const SImage& image);
    // Centres along column x (the count stops at NB_FRAMES_MAX); true when any was found.
    static bool TrouveCentres(const SImage& image, int x, int& nbFrames,
                              std::span<std::int32_t, NB_FRAMES_MAX> centres);
};

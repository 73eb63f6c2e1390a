/*
 * Dumps packed and planar images to files for inspection, and loads JPEG or BMP files into new
 * bitmaps. The raw writers split packed words into three 16-bit planes, convert values to a
 * density scale, or copy bytes unchanged, and most of them send their data through one piecewise
 * writer. The functions share no state and can be called in any order. The writers return nothing,
 * so a file that cannot be opened or an unusable image simply ends the call.
 */
#include "acquisition/tq4400util.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <turbojpeg.h>
#include <vector>

#include "acquisition/DonneesPhoto.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/BufferOctets.h"

namespace
{

struct FermeFichier
{
    // unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
    // fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichier = std::unique_ptr<std::FILE, FermeFichier>;

Fichier Ouvre(const std::string& chemin)
{
    return Fichier(std::fopen(chemin.c_str(), "wb"));
}

// Writes in pieces of at most morceau bytes; the number of pieces.
int EcritParMorceaux(std::FILE* f, const void* donnees, std::size_t taille, std::size_t morceau)
{
    const auto* octets = static_cast<const std::uint8_t*>(donnees);
    int iterations = 0;
    while (taille > 0)
    {
        const std::size_t n = std::min(taille, morceau);
        // A short write ends the loop and its piece is not counted. With pieces of 30000, 70000
        // bytes go out as 30000, 30000 and 10000, which gives 3.
        if (std::fwrite(octets, 1, n, f) != n)
            break;
        octets += n;
        taille -= n;
        ++iterations;
    }
    return iterations;
}

// Each channel has its own offset, A - B: 1.1, 0.95 and 0.8. For 300 on channel 0, (1 + 1.1) *
// 1024 = 2150.4 is cut to 2150 and stored as 8600. The clamp keeps the stored value between 0 and
// 16380.
std::uint16_t IS16(double valeur, int canal)
{
    static const double A[3] = {0.0, 0.15, 0.3};
    static const double B[3] = {-1.1, -0.8, -0.5};
    const double v = std::clamp((valeur / 300.0 + A[canal] - B[canal]) * 1024.0, 0.0, 4095.0);
    return static_cast<std::uint16_t>(static_cast<int>(v) * 4);
}

// The TurboJPEG handle is a plain void pointer, which the default deleter cannot free.
struct LibereDecompresseur
{
    void operator()(void* h) const { tjDestroy(h); }
};

CDib* ChargeJpeg(const std::string& chemin, int largeurMax, int hauteurMax)
{
    std::FILE* brut = std::fopen(chemin.c_str(), "rb");
    if (!brut)
        return nullptr;
    Fichier f(brut);
    std::vector<unsigned char> octets;
    unsigned char morceau[16384];
    for (std::size_t n; (n = std::fread(morceau, 1, sizeof morceau, f.get())) > 0;)
        octets.insert(octets.end(), morceau, morceau + n);
    if (octets.empty())
        return nullptr;

    std::unique_ptr<void, LibereDecompresseur> h(tjInitDecompress());
    int largeur = 0, hauteur = 0, sous = 0, espace = 0;
    if (!h ||
        tjDecompressHeader3(h.get(), octets.data(), octets.size(), &largeur, &hauteur, &sous, &espace) != 0 ||
        largeur <= 0 || hauteur <= 0)
        return nullptr;

    int echelle = 1;
    if (largeurMax > 0 && hauteurMax > 0)
    {
        // The smaller ratio decides, so the reduced picture still covers both maxima and may
        // exceed them: 6000 x 4000 for 1000 x 1000 gives n = 4 and a result of 1500 x 1000. A
        // ratio of 3 reduces by 2 only.
        const int n = std::min(largeur / largeurMax, hauteur / hauteurMax);
        echelle = n > 7 ? 8 : n > 3 ? 4 : n > 1 ? 2 : 1;
    }
    // Grey and colour read as blue-green-red; four-channel (CMYK) files keep their channels.
    const bool cmjn = espace == TJCS_CMYK || espace == TJCS_YCCK;
    const int canaux = cmjn ? 4 : 3;
    // Rounded up as the library sizes its scaled output: 1001 pixels reduced by 4 need 251.
    const int l = (largeur + echelle - 1) / echelle;
    const int ht = (hauteur + echelle - 1) / echelle;
    auto dib = std::make_unique<CDib>(l, ht, 8 * canaux);
    if (!dib->GetBits())
        return nullptr;
    // The file's first row is the picture's top: the last row of the bottom-up bitmap.
    if (tjDecompress2(h.get(), octets.data(), octets.size(), dib->GetBits(), l,
                      static_cast<int>(dib->Pitch()), ht, cmjn ? TJPF_CMYK : TJPF_BGR, TJFLAG_BOTTOMUP) != 0)
        return nullptr;
    // Ownership passes to the caller; on the earlier returns the smart pointers free the bitmap,
    // the decoder and the file.
    return dib.release();
}

} // namespace

void EcritImageBrute16(const SDescripteurImage& image, const std::string& chemin, int, int lignes)
{
    TraceDebug(GetTracer(), "", __FILE__, __LINE__, "# image %s - ", chemin.c_str());
    Fichier f = Ouvre(chemin);
    if (!f || !ImageValide(image))
        return;
    // Never more lines than the image holds.
    const int nbLignes = (lignes <= 0 || lignes > image.dwHauteur) ? image.dwHauteur : lignes;
    const int premiere = nbLignes < image.dwHauteur ? (image.dwHauteur - nbLignes) / 2 : 0;
    const std::size_t taillePlan = static_cast<std::size_t>(nbLignes) * image.nLargeur;
    TraceDebug(GetTracer(), "", __FILE__, __LINE__, "taillePlan = %d - tailleImage %d - ",
               static_cast<int>(taillePlan), static_cast<int>(6 * taillePlan));
    std::vector<std::uint16_t> plans(3 * taillePlan);
    const std::uint32_t* mots = image.pPixels + static_cast<std::size_t>(premiere) * image.nLargeur;
    for (std::size_t i = 0; i < taillePlan; ++i)
    {
        // Red sits in bits 22 to 31, green in 12 to 21 and blue in 0 to 9. Times 4 takes each
        // ten-bit value to a twelve-bit range, so 1023 becomes 4092.
        plans[i] = static_cast<std::uint16_t>((mots[i] >> 22) * 4);
        plans[taillePlan + i] = static_cast<std::uint16_t>(((mots[i] >> 12) & 0x3FF) * 4);
        plans[2 * taillePlan + i] = static_cast<std::uint16_t>((mots[i] & 0x3FF) * 4);
    }
    const int iterations = EcritParMorceaux(f.get(), plans.data(), 6 * taillePlan, 30000);
    TraceDebug(GetTracer(), "", __FILE__, __LINE__, "tailleImage %d - iter %d\n", 0, iterations);
}

void EcritPlanarBrut(const CImage3x16Planar& image, const std::string& chemin, int largeur, int hauteur)
{
    Fichier f = Ouvre(chemin);
    // The three planes are read straight from memory, so a vector shorter than three planes must
    // stop here.
    if (!f || image.valeurs.size() < 3 * image.Taille())
        return;
    const int w = (largeur <= 0 || largeur > image.nLargeur) ? image.nLargeur : largeur;
    const int h = (hauteur <= 0 || hauteur > image.nHauteur) ? image.nHauteur : hauteur;
    // The crop leaves equal margins: 1000 columns out of 4000 start at 1500. An odd remainder puts
    // the extra column on the right.
    const int x0 = (image.nLargeur - w) / 2;
    const int y0 = (image.nHauteur - h) / 2;
    for (int c = 0; c < 3; ++c)
        for (int y = y0; y < y0 + h; ++y)
            std::fwrite(image.Plan(c) + static_cast<std::size_t>(y) * image.nLargeur + x0, 2,
                        static_cast<std::size_t>(w), f.get());
}

void EcritBufferBrut(const SDescripteurImage& image, const std::string& chemin)
{
    Fichier f = Ouvre(chemin);
    // The length comes from the descriptor, so dwTaille must not exceed the memory behind pPixels.
    if (f && image.pPixels)
        EcritParMorceaux(f.get(), image.pPixels, image.dwTaille, 49152);
}

void CreeDib24DepuisBuffer(const CBufferOctets* buffer, int largeur, int hauteur, const std::string& chemin,
                           bool echelle)
{
    // Each packed word takes four bytes, so 2000 x 1000 needs at least 8000000; a larger buffer is
    // accepted. The product is computed in 64 bits because it could overflow an int.
    if (!buffer || !buffer->Donne_Donnees() || largeur <= 0 || hauteur <= 0 ||
        static_cast<std::uint64_t>(largeur) * static_cast<std::uint64_t>(hauteur) * 4 >
            buffer->Donne_Taille())
        return;
    CDib dib(largeur, hauteur, 24);
    if (!dib.GetBits())
        return;
    RempliDib(dib, reinterpret_cast<const std::uint32_t*>(buffer->Donne_Donnees()), largeur, hauteur, echelle,
              true);
    dib.WriteBMP(chemin.c_str());
}

void EcritImageIS16(const SDescripteurImage& image, const std::string& chemin)
{
    TraceDebug(GetTracer(), "", __FILE__, __LINE__, "# [BC --> IS16] image %s", chemin.c_str());
    Fichier f = Ouvre(chemin);
    if (!f || !ImageValide(image))
        return;
    const std::size_t taille = static_cast<std::size_t>(image.nLargeur) * image.dwHauteur;
    std::vector<std::uint16_t> plans(3 * taille);
    for (std::size_t i = 0; i < taille; ++i)
    {
        const std::uint32_t m = image.pPixels[i];
        plans[i] = IS16(m >> 22, 0);
        plans[taille + i] = IS16((m >> 12) & 0x3FF, 1);
        plans[2 * taille + i] = IS16(m & 0xFFF, 2);
    }
    EcritParMorceaux(f.get(), plans.data(), 6 * taille, 30000);
}

void EcritPlanarIS16(const CImage3x16Planar& image, const std::string& chemin)
{
    TraceDebug(GetTracer(), "", __FILE__, __LINE__, "# [3x16P --> IS16] image %s", chemin.c_str());
    Fichier f = Ouvre(chemin);
    if (!f || image.valeurs.size() < 3 * image.Taille())
        return;
    // One plane is reused for the three channels, which keeps the extra memory to a third of the
    // whole dump.
    std::vector<std::uint16_t> plan(image.Taille());
    for (int c = 0; c < 3; ++c)
    {
        const std::uint16_t* source = image.Plan(c);
        // The division undoes a factor of 4 before the conversion: a stored 1200 enters IS16 as
        // 300.
        for (std::size_t i = 0; i < plan.size(); ++i)
            plan[i] = IS16(source[i] / 4, c);
        EcritParMorceaux(f.get(), plan.data(), 2 * plan.size(), 16384);
    }
}

// The caller owns the returned bitmap. The maxima apply to JPEG files only; a BMP is loaded at
// full size.
CDib* ChargeImage(const std::string& chemin, int largeurMax, int hauteurMax)
{
    const std::size_t point = chemin.rfind('.');
    if (point == std::string::npos)
        return nullptr;
    // Everything after the last dot counts, so "photo.jpg.bak" is refused, and so is "a.b/photo",
    // whose extension would be "b/photo".
    std::string extension = chemin.substr(point + 1);
    // The parameter is an unsigned char because tolower is undefined for negative values, which
    // accented characters can give.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "jpg" || extension == "jpeg" || extension == "jfif")
        return ChargeJpeg(chemin, largeurMax, hauteurMax);
    if (extension == "bmp")
    {
        auto dib = std::make_unique<CDib>();
        return dib->ReadBMP(chemin.c_str()) ? dib.release() : nullptr;
    }
    return nullptr;
}

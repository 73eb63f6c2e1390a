#include "rasterlib/Dib.h"

#include "DibFormat.h"
#include "rasterlib/PixelMemory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace
{

struct FermerFichier
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichier = std::unique_ptr<std::FILE, FermerFichier>;

struct LibererPixels
{
    void operator()(unsigned char* p) const { pixel_memory::liberer(p); }
};

// Room for the info header, a full palette and colour masks, with slack for
// writers that leave a gap before the rows; anything larger is not a bitmap of ours.
constexpr DWORD EN_TETE_MAX = 64 * 1024;

DWORD lireDword(const unsigned char* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

void ecrireDword(unsigned char* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A folder opens for reading here but is no file: the previous picture must stay.
bool estDossier(std::FILE* f)
{
    struct stat etat;
    return fstat(fileno(f), &etat) == 0 && S_ISDIR(etat.st_mode);
}

// Colour masks stored behind the info header must describe the blue, green, red
// bytes that every operation assumes; other layouts would read as wrong colours.
bool masquesOrdinaires(const BITMAPINFOHEADER& h, const unsigned char* enTete, std::size_t octets)
{
    if (h.biCompression != BI_BITFIELDS || octets < sizeof(BITMAPINFOHEADER) + 12)
        return true;
    const unsigned char* masques = enTete + sizeof(BITMAPINFOHEADER);
    return lireDword(masques) == 0x00FF0000 && lireDword(masques + 4) == 0x0000FF00 &&
           lireDword(masques + 8) == 0x000000FF;
}

bool lireTout(std::FILE* f, void* dest, std::size_t n)
{
    return std::fread(dest, 1, n, f) == n;
}

// The bytes left past the reading position of a file of known size; nothing for a pipe or a device.
std::optional<std::size_t> octetsRestants(std::FILE* f)
{
    struct stat etat;
    const long position = std::ftell(f);
    if (fstat(fileno(f), &etat) != 0 || !S_ISREG(etat.st_mode) || position < 0)
        return std::nullopt;
    return etat.st_size > position ? static_cast<std::size_t>(etat.st_size - position) : 0;
}

// n bytes of a file whose size is not known beforehand, read in steps so that memory grows only with
// what actually arrives; fewer when the file ends first.
std::vector<unsigned char> lireParPas(std::FILE* f, std::size_t n)
{
    constexpr std::size_t PAS = 1024 * 1024;
    std::vector<unsigned char> lu;
    while (lu.size() < n)
    {
        const std::size_t avant = lu.size();
        const std::size_t morceau = std::min(PAS, n - avant);
        lu.resize(avant + morceau);
        const std::size_t recu = std::fread(lu.data() + avant, 1, morceau, f);
        lu.resize(avant + recu);
        if (recu < morceau)
            break;
    }
    return lu;
}

bool ecrireTout(std::FILE* f, const void* src, std::size_t n)
{
    return n == 0 || std::fwrite(src, 1, n, f) == n;
}

} // namespace

bool CDib::ReadBMP(const char* path)
{
    if (!path)
        return false;
    Fichier f(std::fopen(path, "rb"));
    if (!f || estDossier(f.get()))
        return false;
    Free();

    unsigned char enTeteFichier[BMP_FILE_HEADER_SIZE];
    if (!lireTout(f.get(), enTeteFichier, sizeof enTeteFichier))
        return false;
    if ((enTeteFichier[0] | enTeteFichier[1] << 8) != BMP_SIGNATURE)
        return false;
    const DWORD offBits = lireDword(enTeteFichier + 10);
    if (offBits < BMP_FILE_HEADER_SIZE + sizeof(BITMAPINFOHEADER) || offBits > EN_TETE_MAX)
        return false;

    const std::size_t octetsEnTete = offBits - BMP_FILE_HEADER_SIZE;
    std::unique_ptr<unsigned char[]> enTete(new unsigned char[octetsEnTete]);
    if (!lireTout(f.get(), enTete.get(), octetsEnTete))
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, enTete.get(), sizeof h);
    const auto valide = dib_format::valider_en_tete(h, octetsEnTete);
    if (!valide || !masquesOrdinaires(h, enTete.get(), octetsEnTete))
        return false;

    // The header may claim far more rows than the file holds: the block is made only for rows that are there.
    std::unique_ptr<unsigned char, LibererPixels> pixels;
    if (const std::optional<std::size_t> restants = octetsRestants(f.get()))
    {
        if (*restants < valide->tailleImage)
            return false;
        pixels.reset(pixel_memory::allouer(valide->tailleImage + TAILLE_ZONE_GARDE));
        if (!lireTout(f.get(), pixels.get(), valide->tailleImage))
            return false;
    }
    else
    {
        const std::vector<unsigned char> lu = lireParPas(f.get(), valide->tailleImage);
        if (lu.size() < valide->tailleImage)
            return false;
        pixels.reset(pixel_memory::allouer(valide->tailleImage + TAILLE_ZONE_GARDE));
        if (!lu.empty())
            std::memcpy(pixels.get(), lu.data(), lu.size());
    }
    std::memset(pixels.get() + valide->tailleImage, OCTET_GARDE, TAILLE_ZONE_GARDE);

    m_pBMI = reinterpret_cast<BITMAPINFO*>(enTete.release());
    m_pBMI->bmiHeader.biSizeImage = static_cast<DWORD>(valide->tailleImage);
    m_pBits = pixels.release();
    m_NbCouleurs = valide->nbCouleurs;
    m_bProprietaire = true;
    return true;
}

bool CDib::WriteBMP(const char* path)
{
    if (!path || !m_pBMI || !m_pBits)
        return false;
    Fichier f(std::fopen(path, "wb"));
    if (!f)
        return false;

    // Rows are written by the computed size: a caller's header may leave biSizeImage at 0.
    const std::size_t tailleImage = static_cast<std::size_t>(Pitch()) * static_cast<std::size_t>(Height());
    const std::size_t octetsEnTete = sizeof(BITMAPINFOHEADER) + 4u * static_cast<std::size_t>(m_NbCouleurs);
    const DWORD offBits = static_cast<DWORD>(BMP_FILE_HEADER_SIZE + octetsEnTete);

    unsigned char enTeteFichier[BMP_FILE_HEADER_SIZE] = {};
    enTeteFichier[0] = 'B';
    enTeteFichier[1] = 'M';
    ecrireDword(enTeteFichier + 2, static_cast<DWORD>(offBits + tailleImage));
    ecrireDword(enTeteFichier + 10, offBits);

    BITMAPINFOHEADER h = m_pBMI->bmiHeader;
    h.biSizeImage = static_cast<DWORD>(tailleImage);
    // No colour masks are stored, so the file says plain RGB (blue, green, red, unused).
    if (h.biBitCount == 32 && h.biCompression == BI_BITFIELDS)
        h.biCompression = BI_RGB;

    const auto* palette = reinterpret_cast<const unsigned char*>(m_pBMI) + sizeof(BITMAPINFOHEADER);
    if (!ecrireTout(f.get(), enTeteFichier, sizeof enTeteFichier) || !ecrireTout(f.get(), &h, sizeof h) ||
        !ecrireTout(f.get(), palette, octetsEnTete - sizeof h) || !ecrireTout(f.get(), m_pBits, tailleImage))
        return false;
    return std::fclose(f.release()) == 0;
}

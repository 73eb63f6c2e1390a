/*
 * Turns the engine's UTF-16 text into UTF-8 paths and writes RGB images to disk as BMP or JPEG.
 * Both writers build the whole file in memory and pass it to one shared function, which reports
 * success only once the file has closed properly. A failed write can leave a partial file behind.
 */
#include "FichiersRendus.h"

#include <cstdio>
#include <memory>
#include <turbojpeg.h>

namespace fichiers
{
namespace
{

// Expects a code point up to 0x10FFFF that is no surrogate, which versUtf8 ensures. The lead byte
// tells the length and each later byte carries six bits: U+00E9 becomes C3 A9.
void ajoute(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Low byte first, as BMP requires whatever the machine's own byte order: 54 is stored as 36 00.
void mot16(std::vector<unsigned char>& out, std::uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void mot32(std::vector<unsigned char>& out, std::uint32_t value)
{
    mot16(out, value & 0xFFFF);
    mot16(out, value >> 16);
}

bool ecrit(const std::string& path, const unsigned char* data, std::size_t size)
{
    std::unique_ptr<FILE, int (*)(FILE*)> fichier(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!fichier)
        return false;
    if (std::fwrite(data, 1, size, fichier.get()) != size)
        return false;
    // Closing flushes the last buffered bytes, so a full disk may show only here. release() keeps
    // the deleter from closing the file a second time.
    return std::fclose(fichier.release()) == 0;
}

} // namespace

std::string versUtf8(const char16_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char16_t* p = text; *p; ++p)
    {
        char32_t c = *p;
        // Reading p[1] stays in bounds: at the end it is the terminator, which fails the range
        // test.
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000)
        {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step then skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        else if (c >= 0xD800 && c < 0xE000)
        {
            c = 0xFFFD;
        }
        ajoute(out, c);
    }
    return out;
}

std::string joint(const std::string& folder, const std::string& name)
{
    std::string chemin = folder;
    for (char& c : chemin)
        if (c == '\\')
            c = '/';
    // An empty folder gets no slash, which would turn a relative name into one at the root.
    // "C:\work" and "a.bmp" give "C:/work/a.bmp".
    if (!chemin.empty() && chemin.back() != '/')
        chemin += '/';
    return chemin + name;
}

bool ecritBmp(const std::string& path, const ImageRgb& image)
{
    const std::uint32_t pas = (static_cast<std::uint32_t>(image.largeur) * 3 + 3) / 4 * 4;
    const std::uint32_t taille = pas * static_cast<std::uint32_t>(image.hauteur);
    std::vector<unsigned char> out;
    // The pixels start after a 14-byte file header and a 40-byte info header, hence 54.
    out.reserve(54 + taille);
    out.push_back('B');
    out.push_back('M');
    mot32(out, 54 + taille);
    mot32(out, 0);
    mot32(out, 54);
    mot32(out, 40);
    mot32(out, static_cast<std::uint32_t>(image.largeur));
    mot32(out, static_cast<std::uint32_t>(image.hauteur));
    mot16(out, 1);
    mot16(out, 24);
    mot32(out, 0);
    mot32(out, taille);
    mot32(out, 2835);
    mot32(out, 2835);
    mot32(out, 0);
    mot32(out, 0);
    // A positive height in the header means the bottom row comes first, so the top-down image is
    // read backwards.
    for (int y = image.hauteur - 1; y >= 0; --y)
    {
        const unsigned char* p = image.octets.data() + static_cast<std::size_t>(y) * image.largeur * 3;
        for (int x = 0; x < image.largeur; ++x, p += 3)
        {
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        for (std::uint32_t i = static_cast<std::uint32_t>(image.largeur) * 3; i < pas; ++i)
            out.push_back(0);
    }
    return ecrit(path, out.data(), out.size());
}

bool ecritJpeg(const std::string& path, const ImageRgb& image, int quality)
{
    std::unique_ptr<void, int (*)(tjhandle)> compresseur(tjInitCompress(), &tjDestroy);
    if (!compresseur)
        return false;
    unsigned char* jpeg = nullptr;
    unsigned long taille = 0;
    // A null buffer and zero size let TurboJPEG allocate the output; pitch 0 means rows without
    // padding.
    const int erreur = tjCompress2(compresseur.get(), image.octets.data(), image.largeur, 0, image.hauteur,
                                   TJPF_RGB, &jpeg, &taille, TJSAMP_444, quality, 0);
    // Takes ownership before the error test, so the buffer goes back through tjFree on either
    // path.
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> tampon(jpeg, &tjFree);
    if (erreur != 0)
        return false;
    return ecrit(path, tampon.get(), taille);
}

} // namespace fichiers

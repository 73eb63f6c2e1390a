/*
 * Reads raw pictures stored as three consecutive planes of 16-bit samples, with no header to tell
 * their dimensions. ReadRAWVerify therefore compares the file length with the size the caller
 * expects, and ReadRAWSubSample reads through it before picking samples for a smaller picture.
 * Both return a new[] buffer that the caller must release with delete[], or null on failure.
 */
#include "rasterlib/DibRawIO.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace
{

constexpr int OCTETS_PAR_PIXEL = 6; // three 16-bit planes

// A square counts as not landscape.
bool paysage(CSize s)
{
    return s.cx > s.cy;
}

struct FermerFichier
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

bool CDibRawIO::ForceRatio(CSize ref, CSize& size)
{
    if (ref.cx == 0 || ref.cy == 0 || size.cx == 0 || size.cy == 0)
        return false;
    // Landscape against portrait is refused; a square on either side is accepted.
    const bool opposes = (ref.cx > ref.cy && size.cy > size.cx) || (ref.cy > ref.cx && size.cx > size.cy);
    if (opposes)
        return false;
    // The width is kept and the height recomputed, rounded down: a 300 x 200 reference turns 150 x
    // 120 into 150 x 100.
    size.cy = static_cast<int>(size.cx / (static_cast<double>(ref.cx) / ref.cy));
    return true;
}

unsigned char* CDibRawIO::ReadRAWVerify(const char* path, CSize size)
{
    if (!path)
        return nullptr;
    std::error_code erreur;
    const std::uintmax_t longueur = std::filesystem::file_size(path, erreur);
    if (erreur)
        return nullptr;
    // A negative side, or a product too large for any file, matches nothing: a
    // wrapped product could otherwise accept a short file that the sub-sampler overruns.
    if (size.cx < 0 || size.cy < 0)
        return nullptr;
    std::uint64_t attendu = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(size.cx) * static_cast<std::uint64_t>(size.cy),
                               static_cast<std::uint64_t>(OCTETS_PAR_PIXEL), &attendu))
        return nullptr;
    // A zero side gives an expected length of 0, which turns the check off and accepts a file of
    // any length. Otherwise 100 x 50 must be exactly 30000 bytes.
    if (attendu != 0 && attendu != longueur)
        return nullptr;

    std::unique_ptr<std::FILE, FermerFichier> f(std::fopen(path, "rb"));
    if (!f)
        return nullptr;
    // The readers raise nothing: a file too large for memory reads as a failure.
    std::unique_ptr<unsigned char[]> tampon(new (std::nothrow) unsigned char[longueur > 0 ? longueur : 1]);
    if (!tampon)
        return nullptr;
    if (std::fread(tampon.get(), 1, longueur, f.get()) != longueur)
        return nullptr;
    return tampon.release();
}

unsigned char* CDibRawIO::ReadRAWSubSample(const char* path, CSize size, CSize& out)
{
    std::unique_ptr<unsigned char[]> lu(ReadRAWVerify(path, size));
    if (!lu)
        return nullptr;
    // A non-positive request means no sub-sampling, like an empty one.
    if (out.cx <= 0 || out.cy <= 0 || out == size)
        return lu.release();
    if (size.cx < out.cx || size.cy < out.cy)
    {
        // No enlarging: the full picture is returned and out tells the caller its real size.
        out = size;
        return lu.release();
    }
    // Turn the request to the picture's orientation: 400 x 600 asked of a 6000 x 4000 picture
    // becomes 600 x 400. The swapped sides still fit in the source, given the test above.
    if (paysage(out) != paysage(size))
        std::swap(out.cx, out.cy);

    const std::size_t plan = static_cast<std::size_t>(out.cx) * out.cy;
    std::unique_ptr<unsigned char[]> sortie(new unsigned char[plan * OCTETS_PAR_PIXEL]);
    // Steps in 1/256 sample, rounded down to stay inside the plane: 3000 to 800 gives 960, so
    // columns 0, 1 and 2 read samples 0, 3 and 7.
    const auto pasX = static_cast<std::uint32_t>(static_cast<std::int64_t>(size.cx) * 256 / out.cx);
    const auto pasY = static_cast<std::uint32_t>(static_cast<std::int64_t>(size.cy) * 256 / out.cy);
    const std::size_t planSource = static_cast<std::size_t>(size.cx) * size.cy;
    unsigned char* d = sortie.get();
    for (int p = 0; p < 3; ++p)
    {
        // Planes follow each other at 2 bytes a sample, while d simply runs on from one output
        // plane to the next.
        const unsigned char* s = lu.get() + 2 * p * planSource;
        std::uint32_t accY = 0;
        for (int i = 0; i < out.cy; ++i, accY += pasY)
        {
            const unsigned char* ligne = s + 2 * static_cast<std::size_t>(accY >> 8) * size.cx;
            std::uint32_t accX = 0;
            for (int j = 0; j < out.cx; ++j, accX += pasX, d += 2)
                std::memcpy(d, ligne + 2 * static_cast<std::size_t>(accX >> 8), 2);
        }
    }
    return sortie.release();
}

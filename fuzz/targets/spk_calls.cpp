#include "fuzz_input.h"

#include "LoadedSpk.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

// The SPK_* calls of both defect-removal libraries, loaded as the driver loads them, with descriptors,
// planes and parameters from the input. A descriptor that states its byte size gets a buffer of exactly
// that size; one that does not gets what its width, height and rows need (the caller's side of the
// contract). Whatever the libraries accept or refuse, nothing may read or write past a buffer.
namespace
{

struct Image
{
    ALGImage descripteur{};
    std::vector<std::uint8_t> octets;
};

constexpr std::uint32_t FORMATS[] = {ALG_FORMAT_PLANAR16, ALG_FORMAT_PLANE8, ALG_FORMAT_BITMAP8,
                                     ALG_FORMAT_PACKED30, 0x12345678u};

Image Cree(FuzzInput& in, std::uint32_t largeur, std::uint32_t hauteur)
{
    Image image;
    ALGImage& d = image.descripteur;
    d.dwFlags = in.take<std::uint8_t>() | (in.takeBool() ? 0x0F : 0);
    d.dwFormat = FORMATS[in.takeInRange(0, std::size(FORMATS) - 1)];
    d.nWidth = largeur;
    d.nHeight = hauteur;
    d.nChannels = in.takeInRange(0, 4);
    d.nBytesPerRow = largeur * in.takeInRange(1, 2) + in.takeInRange(0, 3);
    const bool tailleDonnee = in.takeBool();
    const std::uint64_t besoin = std::max<std::uint64_t>(std::uint64_t(largeur) * hauteur * 6,
                                                         std::uint64_t(d.nBytesPerRow) * hauteur);
    if (tailleDonnee)
    {
        d.dwFlags |= ALG_HAS_BYTE_SIZE;
        d.nByteSize = static_cast<std::uint32_t>(in.takeInRange(0, static_cast<std::uint32_t>(besoin) + 8));
        image.octets.resize(d.nByteSize);
    }
    else
    {
        d.dwFlags &= ~std::uint32_t(ALG_HAS_BYTE_SIZE);
        d.nByteSize = 0;
        image.octets.resize(besoin);
    }
    // A few bytes from the input, repeated over the planes.
    const auto graines = in.takeBytes(64);
    for (std::size_t i = 0; i < image.octets.size() && !graines.empty(); ++i)
        image.octets[i] = graines[i % graines.size()];
    d.pPixels = image.octets.empty() || in.takeInRange(0, 15) == 0 ? nullptr : image.octets.data();
    return image;
}

void Appels(const spktest::SpkApi& api, FuzzInput& in)
{
    const std::uint32_t largeur = in.takeInRange(1, 48);
    const std::uint32_t hauteur = in.takeInRange(1, 48);
    Image rgb = Cree(in, largeur, hauteur);
    Image ir = Cree(in, largeur + (in.takeInRange(0, 7) == 0 ? 1 : 0), hauteur);
    SPK_HANDLE contexte = api.create_context(&rgb.descripteur, &ir.descripteur);
    if (!contexte)
        return;
    Image resultat;
    const int appels = static_cast<int>(in.takeInRange(0, 8));
    for (int i = 0; i < appels; ++i)
    {
        const auto valeur = static_cast<std::int32_t>(in.takeInRange(0, 8)) - 2;
        switch (in.takeInRange(0, 6))
        {
        case 0:
            api.set_media_type(contexte, valeur);
            break;
        case 1:
            api.set_film_aging(contexte, valeur);
            break;
        case 2:
            api.set_resolution(contexte, valeur);
            break;
        case 3:
            api.set_FC_type(contexte, valeur);
            break;
        case 4:
            resultat = Cree(in, largeur, hauteur);
            api.set_result_image(contexte, &resultat.descripteur);
            break;
        case 5:
        {
            std::int32_t nombre = 0;
            api.get_defect_count(contexte, in.takeBool() ? &nombre : nullptr);
            break;
        }
        default:
            api.verify_context(contexte);
            break;
        }
    }
    api.find_and_remove_defects(contexte);
    api.destroy_context(contexte);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Loaded for the whole process, as a host that holds the driver keeps them and what they load: unloaded
    // at exit, they would take the platform library's never-destroyed clock, and the fuzzer's coverage
    // counters, with them.
    static const spktest::LoadedLibrary& spk = *new spktest::LoadedLibrary(SPK_LIBRARY_PATH);
    static const spktest::LoadedLibrary& xspk = *new spktest::LoadedLibrary(XSPK_LIBRARY_PATH);
    static spktest::SpkApi apis[2];
    static const bool lies = spktest::bindSpk(spk, apis[0]) && spktest::bindSpk(xspk, apis[1]);
    if (!lies)
        fuzz_finding("a defect-removal library did not load");
    FuzzInput in(data, size);
    Appels(apis[in.takeInRange(0, 1)], in);
    return 0;
}

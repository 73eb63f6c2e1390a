#include "Bicubic.h"

#include "BicubicWeights.h"

#include "rasterlib/Dib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bicubic
{

namespace
{

// Source taps of one destination column or row, edges replicated by clamping:
// a tap outside the source lands on the nearest inside sample and adds its weight there.
struct Prises
{
    int indice[4];
    int poids[4];
};

std::vector<Prises> construirePrises(int source, int destination)
{
    std::vector<Prises> prises(static_cast<std::size_t>(destination));
    for (int i = 0; i < destination; ++i)
    {
        const std::int64_t q = 8ll * i * source / destination;
        const int x = static_cast<int>(q / 8);
        const auto& poids = TABLE_POIDS[static_cast<std::size_t>(q % 8)];
        for (int m = 0; m < 4; ++m)
        {
            prises[i].indice[m] = std::clamp(x + m - 1, 0, source - 1);
            prises[i].poids[m] = poids[m];
        }
    }
    return prises;
}

// The horizontal pass of one source row, kept for the four destination rows that use it.
template <int Canaux>
void filtrerLigne(const unsigned char* s, const std::vector<Prises>& colonnes, std::int16_t* sortie)
{
    for (const Prises& p : colonnes)
    {
        const unsigned char* a = s + Canaux * p.indice[0];
        const unsigned char* b = s + Canaux * p.indice[1];
        const unsigned char* c = s + Canaux * p.indice[2];
        const unsigned char* d = s + Canaux * p.indice[3];
        for (int k = 0; k < Canaux; ++k)
            sortie[k] = static_cast<std::int16_t>(p.poids[0] * a[k] + p.poids[1] * b[k] + p.poids[2] * c[k] +
                                                  p.poids[3] * d[k]);
        sortie += Canaux;
    }
}

void combinerLignes(const std::int16_t* const lignes[4], const int poids[4], int n, unsigned char* d)
{
    const std::int16_t* a = lignes[0];
    const std::int16_t* b = lignes[1];
    const std::int16_t* c = lignes[2];
    const std::int16_t* e = lignes[3];
    const int va = poids[0];
    const int vb = poids[1];
    const int vc = poids[2];
    const int ve = poids[3];
    for (int j = 0; j < n; ++j)
    {
        const int somme = va * a[j] + vb * b[j] + vc * c[j] + ve * e[j];
        d[j] = static_cast<unsigned char>(somme < 0 ? 0 : somme >= 16384 ? 255 : somme >> 6);
    }
}

template <int Canaux> void reechantillonnerCanaux(const CDib& source, CDib& destination)
{
    const int W = source.Width();
    const int H = source.Height();
    const int nW = destination.Width();
    const int nH = destination.Height();
    const auto colonnes = construirePrises(W, nW);
    const auto lignes = construirePrises(H, nH);
    const int n = nW * Canaux;

    // Four horizontally filtered source rows, each slot tagged with its row.
    std::vector<std::int16_t> cache(4 * static_cast<std::size_t>(n));
    int etiquette[4] = {-1, -1, -1, -1};
    auto ligneFiltree = [&](int y) -> const std::int16_t*
    {
        const int slot = y & 3;
        std::int16_t* ligne = cache.data() + static_cast<std::size_t>(slot) * n;
        if (etiquette[slot] != y)
        {
            filtrerLigne<Canaux>(source.PixelPtr(0, y), colonnes, ligne);
            etiquette[slot] = y;
        }
        return ligne;
    };

    for (int i = 0; i < nH; ++i)
    {
        const Prises& p = lignes[i];
        // Four consecutive (clamped) rows never share a slot unless they are the same row.
        const std::int16_t* quatre[4];
        for (int k = 0; k < 4; ++k)
            quatre[k] = ligneFiltree(p.indice[k]);
        combinerLignes(quatre, p.poids, n, destination.PixelPtr(0, i));
    }
}

} // namespace

void reechantillonner(const CDib& source, CDib& destination)
{
    if (!source.IsOK() || !destination.IsOK())
        return;
    if (destination.Width() == 0 || destination.Height() == 0)
        return;
    if (source.Width() == 0 || source.Height() == 0 || source.BitCount() != destination.BitCount())
    {
        std::memset(destination.GetBits(), 0, destination.SizeImage());
        return;
    }
    switch (source.BitCount())
    {
    case 8:
        reechantillonnerCanaux<1>(source, destination);
        break;
    case 24:
        reechantillonnerCanaux<3>(source, destination);
        break;
    case 32:
        reechantillonnerCanaux<4>(source, destination);
        break;
    default:
        std::memset(destination.GetBits(), 0, destination.SizeImage());
        break;
    }
}

} // namespace bicubic

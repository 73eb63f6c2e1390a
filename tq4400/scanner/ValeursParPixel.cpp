/*
 * Shared helpers for per-pixel line averages: a one-time allocation, a count of the whole lines in
 * a buffer, and a smoothing pass along the line. The first two trace their refusals and return
 * false.
 */
#include "scanner/ValeursParPixel.h"

#include "runtime/Tracer.h"

#include <algorithm>
#include <new>

namespace
{

constexpr const char* ORIGINE = "ScanCalib";

} // namespace

bool AlloueValeursPixels(const char* classe, int nbPixels, int parPixel, int& nbPixelsObjet,
                         std::unique_ptr<std::uint32_t[]>& valeurs)
{
    // The first failing test supplies the traced reason; a null reason means the allocation may go
    // ahead.
    const char* raison = nullptr;
    if (nbPixels <= 0)
        raison = "NbPixels == 0";
    else if (nbPixelsObjet != 0)
        raison = "m_NbPixels != 0";
    else if (valeurs)
        raison = "m_pValeurs != NULL";
    if (!raison)
    {
        nbPixelsObjet = nbPixels;
        // The nothrow form returns null on lack of memory, so the failure is traced below. The
        // cast widens the product before it can overflow an int.
        valeurs.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(nbPixels) * parPixel]());
        if (valeurs)
            return true;
        raison = "can't allocate m_pValeurs";
    }
    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s.Alloue(%d) failed : %s)", classe, nbPixels,
               raison);
    return false;
}

bool LignesRestantes(const char* classe, const char* operation, int nbPixels, std::int64_t longueur,
                     std::int64_t ligne, int lignesIgnorees, std::int64_t& nbLignes)
{
    // The count includes the lines to skip: 1000 bytes at 300 a line give 3, accepted with 2 to
    // skip and refused with 3. Without pixels it is 0 and the call succeeds.
    nbLignes = nbPixels > 0 ? longueur / ligne : 0;
    // No line left would leave nothing to divide by.
    if (nbPixels > 0 && (lignesIgnorees < 0 || nbLignes <= lignesIgnorees))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s.%s(%d) failed : %lld lines, %d to skip",
                   classe, operation, nbPixels, static_cast<long long>(nbLignes), lignesIgnorees);
        return false;
    }
    return true;
}

// The target must not be the source, since later windows reread earlier pixels.
void LisseGlissant(const std::uint32_t* source, std::uint32_t* cible, int nbPixels, int canaux, int fenetre)
{
    const int demi = fenetre / 2;
    for (int i = 0; i < nbPixels; ++i)
    {
        // With a window of 4, pixel 0 averages pixels 0 and 1, and pixel 5 averages 3 to 6. A
        // window of 5 gives the same ranges, as the half is truncated.
        const int debut = fenetre < 2 ? i : std::max(i - demi, 0);
        const int fin = fenetre < 2 ? i + 1 : std::min(i + demi, nbPixels);
        for (int c = 0; c < canaux; ++c)
        {
            std::uint64_t somme = 0;
            for (int k = debut; k < fin; ++k)
                somme += source[canaux * k + c];
            cible[canaux * i + c] =
                static_cast<std::uint32_t>(somme / static_cast<std::uint64_t>(fin - debut));
        }
    }
}

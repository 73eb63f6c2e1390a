#include "measure/OffsetsBord.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace offsets
{

int DecalageHorizontal(int x, int largeur)
{
    const std::int64_t decalage = x < largeur / 2 ? std::int64_t(x) + 30 : std::int64_t(x) - largeur - 30;
    // Far outside any picture the value saturates instead of wrapping.
    return int(decalage > INT_MAX ? INT_MAX : decalage < INT_MIN ? INT_MIN : decalage);
}

CRect CadreInterieur(int largeur, int hauteur)
{
    const int dx = largeur * 3 / 100 / 2;
    const int dy = hauteur * 3 / 100 / 2;
    return {dx, dy, largeur - 1 - dx, hauteur - 1 - dy};
}

int DecalageVertical(int attendue, int mesuree)
{
    if (attendue == 0 || mesuree == 0)
        return 0;
    // In 64 bits: positions of opposite signs would overflow their difference.
    const std::int64_t d = (std::llabs(std::int64_t(attendue) - mesuree) + 4) & ~std::int64_t(7);
    const std::int64_t borne = std::int64_t(INT_MAX) & ~std::int64_t(7);
    const std::int64_t arrondi = d > borne ? borne : d;
    return int(mesuree < attendue ? arrondi : -arrondi);
}

} // namespace offsets

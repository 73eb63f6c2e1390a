/*
 * Reduces an image zone to the mean of its local differences, 0 when empty, with two small
 * helpers.
 */
#include "measure/MesuresNettete.h"

#include "measure/MeasureImage.h"

#include "rasterlib/Dib.h"

namespace nettete
{

double NetteteZone(const CDib& image, const CRect& zone)
{
    const CMeasureImage somme(image, 'A', &zone);
    if (somme.Donne_Nombre() == 0)
        return 0.0;
    CMeasureImage differences;
    differences.MaxLocalDifference(somme);
    return differences.Donne_Moyenne();
}

double CoefG(double mesuree, double attendue)
{
    return attendue != 0.0 ? mesuree / attendue : 0.0;
}

int OffsetBordBlanc(int y, int hauteur)
{
    // With hauteur 100, 80 gives 20 and 50 stays 50.
    return y > hauteur / 2 ? hauteur - y : y;
}

} // namespace nettete

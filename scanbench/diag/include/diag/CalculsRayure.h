#pragma once

#include "measure/MeasureImage.h"
#include "measure/MeasureVector.h"

#include <cstddef>
#include <vector>

// The scratch search on an infrared picture, over plain numbers: the picture binarised against its
// most frequent level, the dark runs too short to be a scratch filled by running maxima along the rows
// and the columns, and the rows holding a dark run that the rows dark from end to end do not explain.
namespace calculsrayure
{

constexpr double PART_SEUIL = 0.06;
// The limit curve: the dark rows spread over 20 rows, smoothed over +-20, raised with their spread.
constexpr int ETALEMENT_LIMITE = 20;
constexpr int LISSAGE_LIMITE = 20;

// The most frequent integer level of [0, 255] (the first of equals) less 6 % of the picture's range.
double Seuil(const CMeasureImage& image);
// Every value below the threshold becomes 0, every other 255.
void Binarise(CMeasureImage& image);

// CMeasureVector::MaxFilter(n) in linear time, on `nombre` values `pas` apart: each value becomes the
// largest from max(j - n, 0) to min(that + n + 1, nombre - 1). `travail` is reused between calls.
struct STravailMaximum
{
    std::vector<double> copie;
    std::vector<int> file;
};
void MaximumGlissant(double* valeurs, int nombre, std::ptrdiff_t pas, int n, STravailMaximum& travail);
// Every row, or every column, replaced by its running maximum over n.
void MaximumLignes(CMeasureImage& image, int n);
void MaximumColonnes(CMeasureImage& image, int n);

// The row filter's window: the share of the picture's width, truncated.
int FenetreLignes(int largeur, double pourcent);

// The two profiles over the rows of a filtered picture, M its maximum: plein[r] = M - the row's
// maximum (M only where the whole row is dark), touche[r] = M - the row's minimum (M where it holds a
// dark run); both centred on their means, the mean and the spread of plein taken before.
struct SProfils
{
    CMeasureVector plein;
    CMeasureVector touche;
    double moyennePlein = 0.0;
    double ecartType = 0.0;
};
SProfils Profils(const CMeasureImage& image);

// The limit a row's dark run must pass, on the centred rows' scale: plein spread over the rows about
// each dark one, smoothed, raised by ecartType x 20 %. It is raised before centring: raised after, the
// rows without anything dark would sink below their own profile wherever some row is dark from end to
// end (the carrier's mask), and every one of them would pass for a scratch.
CMeasureVector Limite(const CMeasureVector& plein, double moyennePlein, double ecartType);

// touche held under the limit, and the rows where it passes it.
struct SDepassement
{
    CMeasureVector exces;
    int lignes = 0;
};
SDepassement Depassement(const CMeasureVector& touche, const CMeasureVector& limite);

// The whole search on an infrared picture's measure image: binarised, rows filtered over the share
// of its width, columns over hauteur - 1 when that is 0 or more, then the profiles and the limit.
struct SAnalyse
{
    SProfils profils;
    CMeasureVector limite;
    SDepassement depassement;
    bool Rayure() const { return depassement.lignes > 0; }
};
SAnalyse Analyse(CMeasureImage& image, double largeurPourcent, int hauteurAcceptee);

} // namespace calculsrayure

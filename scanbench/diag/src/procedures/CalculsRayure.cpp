/*
 * Detects dark marks in an image by comparing row profiles with a limit drawn from the image
 * itself. Analyse runs the whole chain: the image is reduced to two levels, narrow dark areas are
 * filled by sliding maxima along rows and columns, and Profils summarises what is left per row.
 * Limite then derives a tolerance curve from one profile, and Depassement counts the rows where
 * the other exceeds it. The caller's image is overwritten along the way.
 */
#include "diag/CalculsRayure.h"

#include <algorithm>

namespace calculsrayure
{

// The threshold sits below the most frequent level by a share of the image's range, so it follows
// both brightness and contrast.
double Seuil(const CMeasureImage& image)
{
    const double ecart = PART_SEUIL * (image.Donne_Maximum() - image.Donne_Minimum());
    int mode = 0;
    image.Histogram(0, 255).Donne_Maximum(&mode);
    return mode - ecart;
}

void Binarise(CMeasureImage& image)
{
    // Must be computed before the pixels change, since it depends on them all. A pixel equal to
    // the threshold becomes 255.
    const double seuil = Seuil(image);
    double* valeurs = image.Valeurs();
    std::transform(valeurs, valeurs + image.Donne_Nombre(), valeurs,
                   [seuil](double v) { return v < seuil ? 0.0 : 255.0; });
}

// Replaces values in place with the maximum of a window; pas is the distance between neighbours, 1
// along a row and the width along a column. With n = 3 and 10 values, index 5 looks at 2 to 6, and
// index 0 at 0 to 4.
void MaximumGlissant(double* valeurs, int nombre, std::ptrdiff_t pas, int n, STravailMaximum& travail)
{
    if (nombre <= 0)
        return;
    n = std::max(n, 0);
    std::vector<double>& v = travail.copie;
    v.resize(static_cast<std::size_t>(nombre));
    // Reading from a copy is essential: the window looks back at positions already overwritten.
    for (int i = 0; i < nombre; ++i)
        v[static_cast<std::size_t>(i)] = valeurs[i * pas];
    // Both ends of the window only move forward: a queue of indexes whose values decrease keeps the
    // window's maximum at its head.
    std::vector<int>& file = travail.file;
    file.resize(static_cast<std::size_t>(nombre));
    int tete = 0;
    int queue = 0;
    int suivant = 0;
    for (int j = 0; j < nombre; ++j)
    {
        const int debut = std::max(j - n, 0);
        const int fin = std::min(debut + n + 1, nombre - 1);
        for (; suivant <= fin; ++suivant)
        {
            // An earlier value that is not larger can no longer be the maximum, because the newer
            // one stays in the window longer.
            while (queue > tete && v[static_cast<std::size_t>(file[static_cast<std::size_t>(queue - 1)])] <=
                                       v[static_cast<std::size_t>(suivant)])
                --queue;
            file[static_cast<std::size_t>(queue++)] = suivant;
        }
        while (file[static_cast<std::size_t>(tete)] < debut)
            ++tete;
        valeurs[j * pas] = v[static_cast<std::size_t>(file[static_cast<std::size_t>(tete)])];
    }
}

void MaximumLignes(CMeasureImage& image, int n)
{
    STravailMaximum travail;
    const int largeur = image.Donne_Largeur();
    for (int y = 0; y < image.Donne_Hauteur(); ++y)
        MaximumGlissant(image.Valeurs() + static_cast<std::ptrdiff_t>(y) * largeur, largeur, 1, n, travail);
}

void MaximumColonnes(CMeasureImage& image, int n)
{
    STravailMaximum travail;
    const int largeur = image.Donne_Largeur();
    for (int x = 0; x < largeur; ++x)
        MaximumGlissant(image.Valeurs() + x, image.Donne_Hauteur(), largeur, n, travail);
}

// The fraction is dropped: 1.5% of 2048 gives 30.
int FenetreLignes(int largeur, double pourcent)
{
    return static_cast<int>(largeur * pourcent / 100.0);
}

// Subtracting from the image maximum makes dark high. In a two-level image, a fully dark row is
// high in both profiles, whereas a single dark pixel raises only touche. The mean of plein is
// saved before centring because Limite needs it.
SProfils Profils(const CMeasureImage& image)
{
    SProfils profils;
    const double maximum = image.Donne_Maximum();
    profils.plein = image.Donne_MaximumParLigne();
    profils.plein.Negate();
    profils.plein.AddConstant(maximum);
    profils.touche = image.Donne_MinimumParLigne();
    profils.touche.Negate();
    profils.touche.AddConstant(maximum);
    profils.moyennePlein = profils.plein.Donne_Moyenne();
    profils.ecartType = profils.plein.Donne_EcartType();
    profils.plein.AddConstant(-profils.moyennePlein);
    profils.touche.AddConstant(-profils.touche.Donne_Moyenne());
    return profils;
}

CMeasureVector Limite(const CMeasureVector& plein, double moyennePlein, double ecartType)
{
    CMeasureVector limite(plein);
    // The mean is restored first so that the factor scales real heights, then removed to match the
    // centred touche. A deviation of 5 gives a factor of 2.
    limite.AddConstant(moyennePlein);
    STravailMaximum travail;
    MaximumGlissant(limite.Valeurs(), limite.Donne_Nombre(), 1, ETALEMENT_LIMITE, travail);
    limite.MovingAverage(LISSAGE_LIMITE);
    limite.MultiplyBy(ecartType * 20.0 / 100.0 + 1.0);
    limite.AddConstant(-moyennePlein);
    return limite;
}

// Despite its name, exces is touche capped at the limit: 8 against 5 is stored as 5 and counts one
// row. Rows beyond the shorter vector keep their value.
SDepassement Depassement(const CMeasureVector& touche, const CMeasureVector& limite)
{
    SDepassement depassement;
    depassement.exces = touche;
    const int n = std::min(touche.Donne_Nombre(), limite.Donne_Nombre());
    for (int r = 0; r < n; ++r)
        if (touche.Donne_Valeur(r) > limite.Donne_Valeur(r))
        {
            depassement.exces.SetValue(r, limite.Donne_Valeur(r));
            ++depassement.lignes;
        }
    return depassement;
}

SAnalyse Analyse(CMeasureImage& image, double largeurPourcent, int hauteurAcceptee)
{
    Binarise(image);
    MaximumLignes(image, FenetreLignes(image.Donne_Largeur(), largeurPourcent));
    // An accepted height of zero or less skips the column pass.
    if (hauteurAcceptee - 1 >= 0)
        MaximumColonnes(image, hauteurAcceptee - 1);
    SAnalyse analyse;
    analyse.profils = Profils(image);
    analyse.limite = Limite(analyse.profils.plein, analyse.profils.moyennePlein, analyse.profils.ecartType);
    analyse.depassement = Depassement(analyse.profils.touche, analyse.limite);
    return analyse;
}

} // namespace calculsrayure

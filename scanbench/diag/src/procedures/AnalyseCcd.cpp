/*
 * Builds reference curves for a CCD profile, splits a measured profile into frequency bands and
 * turns the comparison into report lines. CourbesIdeales gives the ideal curve with its lower and
 * upper limits, Analyse gives the statistics and defect counts, and Criteres needs both results,
 * plus a noise figure, to produce its pass or fail lines. CoupeBords and CompteRuns modify the
 * vector they receive; the other functions leave their inputs alone. The remaining functions are
 * independent checks on red levels, the low points around the centre and flare distances.
 */
#include "diag/AnalyseCcd.h"
#include "diag/ResultatsProcedures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace ccd
{
namespace
{

constexpr int CATEGORIE_CHK = 2;
constexpr int CATEGORIE_VAL = 3;

// The anchors are joined by interpolation and then smoothed, so the corners are rounded and the
// final curve need not pass exactly through an anchor. Smoothing must come last, once the gaps
// hold values.
CMeasureVector Ancres(std::initializer_list<std::pair<int, double>> ancres)
{
    CMeasureVector v(NB_POINTS_IDEAL, 0.0);
    for (const auto& [index, valeur] : ancres)
        v.SetValue(index, valeur);
    v.InterpolateGaps();
    v.MovingAverage(100);
    return v;
}

// The arguments must match the format exactly, with C strings for %s. A text longer than 159
// characters is cut, still terminated.
template <class... T> std::string Texte(const char* format, T... valeurs)
{
    char texte[160];
    std::snprintf(texte, sizeof texte, format, valeurs...);
    return texte;
}

CMeasureVector Lisse(const CMeasureVector& v, int demiLargeur)
{
    CMeasureVector lisse = v;
    lisse.MovingAverage(demiLargeur);
    return lisse;
}

} // namespace

// The limits derive from the smoothed ideal. Outside infrared, an ideal value of 310 gives a
// minimum of 139.5 and a maximum of 650; category 2 then widens these to 137.5 and 663.
SIdeal CourbesIdeales(bool infrarouge, int categorie)
{
    SIdeal c;
    if (infrarouge)
        c.ideal = Ancres({{0, 85},
                          {46, 120},
                          {96, 133},
                          {476, 135},
                          {806, 145},
                          {976, 150},
                          {1236, 155},
                          {1376, 155},
                          {1736, 150},
                          {2076, 145},
                          {2306, 135},
                          {2871, 133},
                          {2917, 120},
                          {2967, 85}});
    else
        c.ideal = Ancres({{0, 590},
                          {80, 580},
                          {480, 310},
                          {980, 475},
                          {1280, 410},
                          {1580, 410},
                          {1980, 475},
                          {2480, 310},
                          {2880, 580},
                          {2975, 590}});
    c.ideal.Affecte_Nom("Ideal");
    c.min = c.ideal;
    c.min.MultiplyBy(infrarouge ? 0.5 : 0.45);
    c.max = c.ideal;
    if (infrarouge)
    {
        c.max.MultiplyBy(1.15);
        c.max.AddConstant(c.ideal.Donne_Moyenne() / 2);
    }
    else
        c.max.AddConstant(340);
    if (categorie == CATEGORIE_CHK || categorie == CATEGORIE_VAL)
    {
        // The same number serves as a percentage on the maximum and as an absolute offset on the
        // minimum.
        const double marge = categorie == CATEGORIE_CHK ? 2 : 4;
        c.max.MultiplyBy(1 + marge / 100);
        c.min.AddConstant(-marge);
    }
    c.min.Affecte_Nom("Ideal Min");
    c.max.Affecte_Nom("Ideal Max");
    return c;
}

// A vector too short to lose COUPE_IR points at both ends is left whole.
void CoupeBords(CMeasureVector& v)
{
    if (v.Donne_Nombre() > 2 * COUPE_IR)
        v.Crop(COUPE_IR, v.Donne_Nombre() - 1 - COUPE_IR);
}

// Works in place, so callers pass a copy when they still need the original band.
int CompteRuns(CMeasureVector& v, double seuil)
{
    v.ZeroWithin(seuil);
    return v.CountCrossingsAbove(0);
}

SAnalyse Analyse(const CMeasureVector& profil)
{
    SAnalyse a;
    a.avg = profil.Donne_Moyenne();
    a.min = profil.Donne_Minimum();
    a.max = profil.Donne_Maximum();
    a.lf = Lisse(profil, 40);
    a.mf = Lisse(profil, 10) - a.lf;
    // This smoothing must precede the computation of hf, which takes whatever the two other bands
    // leave: lf + mf + hf then adds up to the profile smoothed by 1.
    a.mf.MovingAverage(3);
    a.hf = Lisse(profil, 1) - a.lf - a.mf;

    // With an odd count the middle point belongs to the bottom half: 5 points split into 0-1 and
    // 2-4.
    const int n = profil.Donne_Nombre();
    CMeasureVector haut;
    haut.Extract(profil, 0, n / 2 - 1);
    CMeasureVector bas;
    bas.Extract(profil, n / 2, n - 1);
    a.minTop = haut.Donne_Minimum();
    a.minBottom = bas.Donne_Minimum();
    double origine = 0;
    profil.LinearRegression(a.tendance, origine);

    a.dust = a.hf;
    // The threshold has a floor of 5% of the average, which keeps the ripple of a quiet profile
    // from counting. With an average of 400 and a deviation of 3, the limit is 20 rather than 12.
    a.nbDust = CompteRuns(a.dust, std::max(4 * a.hf.Donne_EcartType(), a.avg * 0.05));
    a.wave = a.mf;
    a.nbWave = CompteRuns(a.wave, std::max(4 * a.mf.Donne_EcartType(), a.avg * 0.05));
    return a;
}

// In libre mode the measurements are still reported, but the status is blank and no criterion is
// recorded as failed. The ideal curves are read at the profile's own indexes, so both must share
// the same scale.
std::vector<SCritere> Criteres(const CMeasureVector& profil, const SIdeal& ideal, const SAnalyse& a,
                               double bruit, bool infrarouge, bool libre)
{
    const auto statut = [libre](bool echec) { return libre ? "    " : echec ? "FAIL" : "OK  "; };
    std::vector<SCritere> criteres;
    const auto ajoute = [&](bool echec, const std::string& ligne) {
        criteres.push_back({echec && !libre, ligne});
    };

    bool dessous = false;
    bool dessus = false;
    for (int i = 0; i < profil.Donne_Nombre(); ++i)
    {
        dessous = dessous || profil.Donne_Valeur(i) < ideal.min.Donne_Valeur(i);
        dessus = dessus || profil.Donne_Valeur(i) > ideal.max.Donne_Valeur(i);
    }
    ajoute(dessous || dessus, Texte("Pattern %s: %s Min and %s Max", statut(dessous || dessus),
                                    dessous ? "Below" : "Above", dessus ? "Above" : "Below"));
    const double moyenneMin = ideal.min.Donne_Moyenne();
    const double moyenneMax = ideal.max.Donne_Moyenne();
    ajoute(a.avg < moyenneMin || a.avg > moyenneMax,
           Texte("Score before adjustment: %.f (Correct in %.f - %.f)", a.avg, moyenneMin, moyenneMax));
    const double limiteMin = ideal.min.Donne_Minimum();
    ajoute(a.min < limiteMin, Texte("Minumum %s: %.f (< %.f)", statut(a.min < limiteMin), a.min, limiteMin));
    const double limiteMax = ideal.max.Donne_Maximum();
    ajoute(a.max > limiteMax, Texte("Maximum %s: %.f (> %.f)", statut(a.max > limiteMax), a.max, limiteMax));
    ajoute(false, Texte("Tendance    : %.6f", a.tendance));
    // The allowed max/min ratio is that of the ideal plus 20%: an ideal running from 300 to 600
    // allows 2.4.
    const double limiteDynamique = ideal.ideal.Donne_Maximum() / ideal.ideal.Donne_Minimum() * 1.2;
    // A profile reaching 0 has no finite dynamic: it fails.
    const bool dynamiqueEchoue = a.min <= 0 || a.max / a.min > limiteDynamique;
    ajoute(dynamiqueEchoue, Texte("Dynamic %s: %.2f (<%.2f)", statut(dynamiqueEchoue),
                                  a.min > 0 ? a.max / a.min : 0.0, limiteDynamique));
    const double limiteBruit = infrarouge ? 5 : 20;
    ajoute(bruit > limiteBruit,
           Texte("Noise   %s: %.f (>%.f)", statut(bruit > limiteBruit), bruit, limiteBruit));
    ajoute(a.nbDust > 0, Texte("Dust(s) %s: %d", statut(a.nbDust > 0), a.nbDust));
    ajoute(a.nbWave > 0, Texte("Wave(s) %s: %d", statut(a.nbWave > 0), a.nbWave));
    return criteres;
}

// Without hr, mr stands in for it and decides alone. Exactly 40 is not enough.
bool LogRougeSuffisant(long mr, std::optional<long> hr)
{
    return mr > 40 && hr.value_or(mr) > 40;
}

// Walks outwards from the centre to the first point on either side within 1% of the range above
// the minimum: for values from 20 to 420, at or below 24. A side without such a point keeps the
// centre index.
SPorte ChercheFenetre(const CMeasureVector& profil)
{
    SPorte p;
    const int n = profil.Donne_Nombre();
    p.haut = p.bas = n / 2;
    if (n == 0)
        return p;
    p.min = profil.Donne_Minimum();
    p.max = profil.Donne_Maximum();
    const double seuil = p.min + (p.max - p.min) / 100;
    for (int i = n / 2; i >= 0; --i)
        if (profil.Donne_Valeur(i) <= seuil)
        {
            p.haut = i;
            break;
        }
    for (int i = n / 2; i < n; ++i)
        if (profil.Donne_Valeur(i) <= seuil)
        {
            p.bas = i;
            break;
        }
    return p;
}

// Half the theoretical size plus 5%, in integers: 1001 gives 500 + 25 = 525.
int TailleAntiFlare(int tailleTheorique)
{
    const int taille = tailleTheorique / 2;
    return taille + taille * 5 / 100;
}

// The width test comes first and wins if both limits are broken. Distances equal to either limit
// pass both tests.
std::string VerdictFlares(int distance, int largeur, int taille)
{
    if (distance < largeur)
        return Texte(resultats::ccd::FLARES_PORTE, distance, largeur);
    if (distance > taille)
        return resultats::ccd::FLARES_MASQUE;
    return "";
}

} // namespace ccd

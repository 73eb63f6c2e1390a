/*
 * Checks motor encoder recordings and computes the positions used by autofocus. CourbesCodeur
 * turns raw counts and time stamps into two aligned curves, which JugeCodeur tests one criterion
 * at a time against a set of limits. AnalyseTableCodeur measures how far a coefficient table
 * strays from a ramp of one count per entry, and FusionneCreneaux combines several tables into
 * one. Deroule and Plateau work on other sampled curves, and the autofocus functions count on a
 * circle of 250 positions. Nothing is kept between calls.
 */
#include "diag/AnalyseMoteur.h"
#include "diag/ResultatsProcedures.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace analysemoteur
{
namespace
{

constexpr int COUPE = 30;
constexpr double ECART_PLATEAU = 10.0;
// A thousandth of an encoder count: below it the coefficients' distances to the ideal ramp are rounding.
constexpr double ECART_ARRONDI_CODEUR = 1e-3;
// A value computed at its limit is within it, whatever the rounding of its computation.
constexpr double ARRONDI = 1e-9;

std::string FormateTexte(const char* format, double valeur)
{
    char texte[96];
    std::snprintf(texte, sizeof texte, format, valeur);
    return texte;
}

CMeasureVector Lisse(const CMeasureVector& source, int demiLargeur)
{
    CMeasureVector lisse(source);
    lisse.MovingAverage(demiLargeur);
    return lisse;
}

} // namespace

// The initialisers are positional and must follow the field order of SLimitesCodeur.
const SLimitesCodeur LIMITES_PORTE_FILM = {3000, 1000.0, 1500.0,           1000.0,
                                           3.0,  true,   "BAD: <-3 ou >3", "OK: >-3 <3"};
const SLimitesCodeur LIMITES_DIAPO = {
    700, 2000.0, 3000.0, 100.0, 4.0, false, "BAD: <-4e-2 ou >4e-2", "OK: >-4e-2 <4e-2"};

// Equal neighbours are accepted in both directions. A step the wrong way passes only as a wrap:
// from COMPTES_CODEUR - 1 when rising, from 0 when falling. Fewer than two samples count as good.
bool PolariteBonne(const CMeasureVector& comptes, bool croissants)
{
    for (int i = 0; i + 1 < comptes.Donne_Nombre(); ++i)
    {
        const double a = comptes.Donne_Valeur(i);
        const double b = comptes.Donne_Valeur(i + 1);
        const bool faux = croissants ? (a > b && a != COMPTES_CODEUR - 1) : (a < b && a != 0);
        if (faux)
            return false;
    }
    return true;
}

// Codes the size of each step as a level, ignoring its direction: 600 for one count, 550 for none
// or two, 700 for anything else. Index 0 has no predecessor and is not classified.
CMeasureVector ClassesPas(const CMeasureVector& comptes)
{
    CMeasureVector classes;
    classes.Derive(comptes);
    for (int i = 1; i < classes.Donne_Nombre(); ++i)
    {
        const double pas = std::fabs(classes.Donne_Valeur(i));
        double classe = 700.0;
        // A step across the wrap shows up as almost a full revolution: from COMPTES_CODEUR - 1 to
        // 0 is a step of one.
        if (pas == 1.0 || pas == COMPTES_CODEUR - 1)
            classe = 600.0;
        else if (pas == 0.0 || pas == 2.0 || pas == COMPTES_CODEUR - 2)
            classe = 550.0;
        classes.SetValue(i, classe);
    }
    return classes;
}

// Uses the length common to both inputs. When there are too few records it returns false and
// leaves both outputs empty, whatever they held before.
bool CourbesCodeur(const std::vector<std::uint32_t>& comptes, const std::vector<std::uint32_t>& temps,
                   int echantillons, CMeasureVector& codeur, CMeasureVector& timings)
{
    const int n = static_cast<int>(std::min(comptes.size(), temps.size()));
    codeur = CMeasureVector();
    timings = CMeasureVector();
    if (n < MIN_ENREGISTREMENTS)
        return false;
    codeur.SetSize(n);
    timings.SetSize(n);
    for (int i = 0; i < n; ++i)
    {
        codeur.SetValue(i, comptes[i]);
        // Time stamps wrap: their differences are taken on 32 bits.
        timings.SetValue(i, i == 0 ? 0.0 : static_cast<std::uint32_t>(temps[i] - temps[i - 1]));
    }
    // The same crops are applied to both curves so that an index still designates the same record.
    // The leading cut also removes the artificial 0 given to the first interval, which would pull
    // the average down.
    codeur.Crop(COUPE, n - COUPE);
    timings.Crop(COUPE, n - COUPE);
    if (codeur.Donne_Nombre() > echantillons)
    {
        codeur.Crop(0, echantillons - 1);
        timings.Crop(0, echantillons - 1);
    }
    return true;
}

// The criteria are all evaluated even after a failure, so the report is complete; a failure clears
// ok and no later success restores it.
SJugementCodeur JugeCodeur(const CMeasureVector& codeur, const CMeasureVector& timings, bool croissants,
                           const SLimitesCodeur& limites)
{
    SJugementCodeur jugement;
    auto juge = [&](bool bon, const std::string& ligne)
    {
        jugement.ok = jugement.ok && bon;
        jugement.lignes.push_back(ligne);
    };
    char ligne[160];

    const bool polarite = PolariteBonne(codeur, croissants);
    std::snprintf(ligne, sizeof ligne, "Encoder polarity:         (%s)", polarite ? "OK" : "BAD");
    juge(polarite, ligne);

    jugement.nombre = codeur.Donne_Nombre();
    const bool compte = codeur.Donne_Nombre() == limites.echantillons;
    const std::string texteCompte =
        FormateTexte(compte ? "OK: =%.0f" : "BAD: <>%.0f", static_cast<double>(limites.echantillons));
    std::snprintf(ligne, sizeof ligne, "Encoder Samples : % 6.0ld  (%s)", static_cast<long>(jugement.nombre),
                  texteCompte.c_str());
    juge(compte, ligne);

    jugement.variance = codeur.Donne_Variance();
    const bool variance = jugement.variance != 0.0;
    std::snprintf(ligne, sizeof ligne, "Encoder Variance: % 5.0lf  (%s)", jugement.variance,
                  variance ? "OK: =0" : "BAD: <>0");
    juge(variance, ligne);

    jugement.moyenne = timings.Donne_Moyenne();
    std::string texteMoyenne =
        FormateTexte("OK: >%.0f", limites.moyenneMin) + FormateTexte(" <%.0f", limites.moyenneMax);
    bool moyenne = true;
    if (jugement.moyenne < limites.moyenneMin)
    {
        texteMoyenne = FormateTexte("BAD: <%.0f", limites.moyenneMin);
        moyenne = false;
    }
    else if (jugement.moyenne > limites.moyenneMax)
    {
        texteMoyenne = FormateTexte("BAD: >%.0f", limites.moyenneMax);
        moyenne = false;
    }
    std::snprintf(ligne, sizeof ligne, "Timings Average : % 5.0lf   (%s)", jugement.moyenne,
                  texteMoyenne.c_str());
    juge(moyenne, ligne);

    double pente = 0.0;
    double origine = 0.0;
    timings.LinearRegression(pente, origine);
    // The slope is judged after scaling, but shown in the unit of the limit texts. For
    // LIMITES_DIAPO a slope of 0.03 is judged as 3 against 4 and displayed as 0.03; for
    // LIMITES_PORTE_FILM 0.002 is judged and displayed as 2.
    const double jugee = pente * limites.facteurPente;
    const bool penteBonne = std::fabs(jugee) <= limites.penteMax + ARRONDI;
    jugement.pente = limites.penteAffichee ? jugee : pente;
    std::snprintf(ligne, sizeof ligne, resultats::moteur::CODEUR_PENTE, jugement.pente,
                  penteBonne ? limites.textePenteOk : limites.textePenteBad);
    juge(penteBonne, ligne);
    return jugement;
}

// Removes counter wraps by adding a running offset. With saut 500 and pas 1000, the values 998,
// 999, 0, 1 become 998, 999, 1000, 1001.
void Deroule(CMeasureVector& valeurs, double saut, double pas)
{
    // The differences are taken before any value changes; computed on corrected values, they would
    // no longer show the jumps.
    CMeasureVector sauts;
    sauts.Derive(valeurs);
    bool saute = false;
    for (int i = 1; i < sauts.Donne_Nombre() && !saute; ++i)
        saute = std::fabs(sauts.Donne_Valeur(i)) > saut;
    if (!saute)
        return;
    double cumul = 0.0;
    for (int i = 1; i < valeurs.Donne_Nombre(); ++i)
    {
        if (sauts.Donne_Valeur(i) > saut)
            cumul -= pas;
        else if (sauts.Donne_Valeur(i) < -saut)
            cumul += pas;
        valeurs.SetValue(i, valeurs.Donne_Valeur(i) + cumul);
    }
}

// Finds the samples around the maximum that lie within ECART_PLATEAU of it, as a range from debut
// up to but excluding fin. For 50, 95, 100, 94, 60 the threshold is 90, giving debut 1 and fin 4.
// On a false return debut and fin are untouched.
bool Plateau(const CMeasureVector& porteur, int& debut, int& fin)
{
    const int n = porteur.Donne_Nombre();
    if (n == 0)
        return false;
    int sommet = 0;
    const double seuil = porteur.Donne_Maximum(&sommet) - ECART_PLATEAU;
    // A plateau touching either end of the recording is cut off, so its true limits are unknown.
    if (porteur.Donne_Valeur(0) >= seuil || porteur.Donne_Valeur(n - 1) >= seuil)
        return false;
    debut = sommet;
    while (debut > 0 && porteur.Donne_Valeur(debut - 1) > seuil)
        --debut;
    // The counter may step over the threshold: the first sample at or below it ends the plateau.
    fin = sommet;
    while (fin < n - 1 && porteur.Donne_Valeur(fin) > seuil)
        ++fin;
    return true;
}

// The ramp starts at the first value rounded to the nearest count and advances by one per entry,
// wrapping at COMPTES_CODEUR.
SAnalyseCodeur AnalyseTableCodeur(const std::vector<double>& valeurs)
{
    SAnalyseCodeur analyse;
    const int n = static_cast<int>(valeurs.size());
    CMeasureVector& d = analyse.distance;
    d.SetSize(n);
    if (n == 0)
        return analyse;
    int ideal = static_cast<int>(std::floor(valeurs[0] + 0.5));
    for (int i = 0; i < n; ++i)
    {
        double ecart = valeurs[static_cast<std::size_t>(i)] - ideal;
        // Brings a distance measured across the wrap back to its short form: a value of
        // COMPTES_CODEUR - 0.5 against an ideal of 0 becomes -0.5.
        if (ecart < -100.0)
            ecart += COMPTES_CODEUR;
        else if (ecart > 100.0)
            ecart -= COMPTES_CODEUR;
        d.SetValue(i, ecart);
        ideal = (ideal + 1) % COMPTES_CODEUR;
    }
    const double min = d.Donne_Minimum();
    const double max = d.Donne_Maximum();
    // The distances are scaled to their range; a range within the rounding of the coefficients kept as
    // floats is a straight ramp, with nothing to scale up.
    if (max - min > ECART_ARRONDI_CODEUR)
    {
        // Centring before scaling makes the distances run from -0.5 to 0.5, so tables of different
        // amplitude are compared by shape.
        d.AddConstant(-(max + min) / 2.0);
        d.MultiplyBy(1.0 / (max - min));
    }
    else
        d.AddConstant(-(max + min) / 2.0);
    analyse.lissee = Lisse(d, 35);
    const CMeasureVector& basses = analyse.lissee;
    // The middle band must receive its second smoothing before the high band is computed as the
    // remainder.
    analyse.moyennes = Lisse(d, 20) - basses;
    analyse.moyennes.MovingAverage(5);
    analyse.hautes = Lisse(d, 1) - basses - analyse.moyennes;
    // Squaring makes large excursions dominate: 0.1 becomes 1 and 0.2 becomes 4.
    analyse.hautes.MultiplyBy(10.0);
    analyse.hautes *= analyse.hautes;
    analyse.pics = static_cast<int>(analyse.hautes.Donne_EcartType() * 40000.0);
    analyse.ondes = static_cast<int>(analyse.moyennes.Donne_EcartType() * 40000.0);
    return analyse;
}

// Keeps the slots with the lowest scores and averages them entry by entry. The result is as long
// as the longest slot kept; shorter ones simply stop contributing. A meilleurs of zero or less
// gives an empty result.
std::vector<double> FusionneCreneaux(const std::vector<std::vector<double>>& creneaux,
                                     const std::vector<double>& scores, int meilleurs)
{
    std::vector<std::size_t> ordre(std::min(creneaux.size(), scores.size()));
    std::iota(ordre.begin(), ordre.end(), 0);
    // The stable sort keeps the input order for equal scores, which makes the choice reproducible.
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](std::size_t a, std::size_t b) { return scores[a] < scores[b]; });
    ordre.resize(std::min<std::size_t>(ordre.size(), static_cast<std::size_t>(std::max(meilleurs, 0))));
    std::size_t taille = 0;
    for (std::size_t c : ordre)
        taille = std::max(taille, creneaux[c].size());
    std::vector<double> fusion(taille, 0.0);
    for (std::size_t i = 0; i < taille; ++i)
    {
        double somme = 0.0;
        int pris = 0;
        double dernier = 0.0;
        for (std::size_t c : ordre)
        {
            if (i >= creneaux[c].size())
                continue;
            const double valeur = creneaux[c][i];
            // The best slot that has this entry sets the reference, and a later value must lie
            // less than 1 from the last one accepted. From 10, 10.6, 11.4 and 20, the first three
            // are averaged.
            if (pris == 0 || std::fabs(valeur - dernier) < 1.0)
            {
                somme += valeur;
                dernier = valeur;
                ++pris;
            }
        }
        fusion[i] = pris ? somme / pris : 0.0;
    }
    return fusion;
}

// Spreads the positions downwards from 249: with 10 positions, index 1 gives 224 and index 9 gives
// 24. An index outside the range is held within 0-249.
int CibleAutofocus(int index, int positions)
{
    if (positions <= 0)
        return 249;
    return std::clamp(249 - index * 250 / positions, 0, 249);
}

// The approach point lies 30 positions past the target on the circle: 249 gives 29.
int ApprocheAutofocus(int cible)
{
    return (cible + 30) % 250;
}

// Distance from target to register on the circle, for two positions within it: register 5 and
// target 240 give 15.
int InertieAutofocus(int registre, int cible)
{
    const int inertie = registre - cible;
    return inertie < 0 ? inertie + 250 : inertie;
}

} // namespace analysemoteur

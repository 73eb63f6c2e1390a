/*
 * Measures a photo on a 96 x 64 copy, derives a density and one shift per channel, then applies
 * the resulting curves to the full image. CalculAEPhoto keeps two small copies: one may be clipped
 * and damped for measuring, the other receives the same curves as the image, so the contrast step
 * sees the exposed picture. Unless the weights are manual, the slices that set the clipping are
 * measured again after it, for the mean and the colour analysis. CAEParam is written as well as
 * read, so concurrent computations each need their own.
 */
#include "PhotoCore.h"

#include "AnalyseIlots.h"
#include "HistoAE.h"
#include "PoidsCouleur.h"
#include "ZoneAnalyse.h"

#include "lumcalc/Boundary.h"

#include "rasterlib/Dib.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace lumcalc
{
namespace
{

constexpr int LARGEUR_TRAVAIL = 96;
constexpr int HAUTEUR_TRAVAIL = 64;
constexpr int MARGE_PHOTO = 5;
constexpr int MARGE_TRANCHES = 20;
constexpr int MARGE_HISTOGRAMME = 25;

struct STranchesPhoto
{
    STranches Tranches{};
    int Moyennes[3][3] = {};
    int Gris[3] = {};
    int Nb[3] = {};
};

struct SSommesCouleur
{
    double Sommes[3] = {0.0, 0.0, 0.0};
    double Poids = 0.0;
};

int versInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Whole part toward zero of a finite value held to the int range; NaN gives 0.
int tronque(double value)
{
    // std::clamp lets NaN through, and converting NaN to int is undefined, so it is caught first.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Two passes: the first histogram gives the slice bounds from the S1 and S2 settings, then means
// and counts are taken inside those bounds.
STranchesPhoto tranchesDe(const CDib& image, int margin, const CAEParam& param)
{
    STranchesPhoto t;
    CHistoAE histo;
    histo.Accumule(&image, margin);
    t.Tranches = histo.CalculTranches(param.GetS1Photo(), param.GetS2Photo());
    histo.Reset();
    histo.AccumuleTranches(&image, t.Tranches, margin);
    histo.MoyennesTranches(t.Moyennes, t.Gris, t.Nb);
    return t;
}

// Works at full size, before the nearest-neighbour reduction can drop the darkest pixels.
void mesurePointsNoirs(const CDib& image, CAEOutput& out)
{
    CHistoAE histo;
    histo.Accumule(&image, MARGE_PHOTO);
    const CHistoAE::eCanal canaux[3] = {CHistoAE::eRouge, CHistoAE::eVert, CHistoAE::eBleu};
    for (int c = 0; c < 3; ++c)
    {
        int haut = 0;
        histo.PointsExtremes(canaux[c], out.PointNoir[c], haut);
    }
}

// Highlights at or above the threshold come down to the dynamic level, keeping their colour.
void ecreteHautesLumieres(CDib& image, const STranches& tranches, CAEParam& param)
{
    if (!Est24Bits(&image))
        return;
    const int lo = tranches[0].Bas;
    const int hi = tranches[2].Haut;
    const int ecrete = param.GetPourcentHautEcrete();
    const int dynamique = param.GetPourcentDynamique();
    // With lo 20, hi 220, ecrete 30 and dynamique 80, the threshold is (600 + 15400) / 100 = 160
    // and the level (400 + 17600) / 100 = 180.
    const int seuil = (ecrete * lo + (100 - ecrete) * hi) / 100;
    const int niveau = ((100 - dynamique) * lo + dynamique * hi) / 100;
    for (int y = 0; y < image.Height(); ++y)
    {
        unsigned char* p = image.PixelPtr(0, y);
        for (int x = 0; x < image.Width(); ++x, p += 3)
        {
            const int g = Gris(p);
            if (g < seuil)
                continue;
            // One offset for the three channels keeps their differences: at level 180, (210, 200,
            // 190) becomes (190, 180, 170). Octet's clamping can still alter them near 0 and 255.
            for (int c = 0; c < 3; ++c)
                p[c] = Octet(niveau + p[c] - g);
        }
    }
}

// Clipping and island damping of the second working copy; its slices replace the first
// copy's. Answers the sky flag.
bool prepareCopie(CDib& copie, CAEParam& param, STranchesPhoto& tranches)
{
    CHistoAE histo;
    // Taken before the clipping, so the histogram left in param describes the untreated copy.
    histo.Accumule(&copie, MARGE_HISTOGRAMME);
    int hist[256];
    histo.DonneHistogramme(CHistoAE::eGris, hist);
    param.SetHist(hist);

    ecreteHautesLumieres(copie, tranches.Tranches, param);
    param.SetTranches(tranches.Tranches);

    bool ciel = false;
    if (Est24Bits(&copie))
    {
        CAnalyseIlots::SReglages reglages;
        reglages.TailleLimIlot = param.GetTailleLimIlot();
        reglages.SeuilAlgoCiel = param.GetSeuilAlgoCiel();
        reglages.AmortissementCJ = param.GetAmortissementCJ();
        reglages.AlgoPoidsCJ = param.GetAlgoPoidsCJ();
        const STranche& medium = tranches.Tranches[1];
        CAnalyseIlots ilots(copie, reglages);
        // The levels passed are the foot of the bright slice and the middle of the medium one: 80
        // to 160 gives 120.
        ciel = ilots.Analyse(tranches.Tranches[2].Bas, (medium.Bas + medium.Haut) / 2);
    }

    // The treatment has moved pixels between levels, so the old bounds no longer fit the copy.
    tranches = tranchesDe(copie, MARGE_PHOTO, param);
    param.SetMoyenneMedium(tranches.Gris[1]);
    param.SetNbPixelsMedium(tranches.Nb[1]);
    return ciel;
}

// Colour offsets of the mid-tones, weighted by how close to neutral each lies.
SSommesCouleur analyseCouleur(const CDib& copie, const STranches& tranches, const int centre[3],
                              const CBoundary* boundary, CAEParam& param)
{
    SSommesCouleur s;
    if (!boundary || !Est24Bits(&copie))
        return s;
    const int lo = tranches[0].Bas;
    const int hi = tranches[2].Haut;
    const int bas = param.GetEcretageAnalyseCouleurBas();
    const int haut = param.GetEcretageAnalyseCouleurHaut();
    // Cuts both ends of the range: with lo 20, hi 220, bas 10 and haut 15, greys from 40 to 190
    // are kept.
    const int grisMin = ((100 - bas) * lo + bas * hi) / 100;
    const int grisMax = (haut * lo + (100 - haut) * hi) / 100;
    const double puissance = param.GetPuissancePoidsEcartCouleurs();
    const ZoneAnalyse zone(copie.Width(), copie.Height(), MARGE_PHOTO);
    for (int y = zone.y0; y < zone.y1; ++y)
    {
        const unsigned char* p = copie.PixelPtrTopLeft(zone.x0, y);
        for (int x = zone.x0; x < zone.x1; ++x, p += 3)
        {
            const int g = Gris(p);
            if (g < grisMin || g > grisMax)
                continue;
            // Memory holds blue, green, red; chroma and centre run red, green, blue. Bytes 100,
            // 110, 120 with a zero centre give grey 110 and chroma (10, 0, -10).
            const int chroma[3] = {p[2] - g - centre[0], p[1] - g - centre[1], p[0] - g - centre[2]};
            const double w = PoidsChroma(*boundary, chroma[0], chroma[1], chroma[2]);
            // With a power of 1 and no negative weight, Sommes / Poids is the weighted mean
            // chroma; another power changes the divisor alone.
            for (int c = 0; c < 3; ++c)
                s.Sommes[c] += chroma[c] * w;
            // A negative weight has no real power: it counts as none.
            s.Poids += std::pow(std::max(w, 0.0), puissance);
        }
    }
    return s;
}

// Greys 60, 110 and 200 with equal weights give 370 / 3, cut to 123.
int moyennePonderee(const STranchesPhoto& tranches, CAEParam& param)
{
    long long poids[3] = {param.GetPoidsTranches(0), param.GetPoidsTranches(1), param.GetPoidsTranches(2)};
    // Weights that add up to nothing say nothing: the three slices then count alike.
    if (poids[0] + poids[1] + poids[2] == 0)
        poids[0] = poids[1] = poids[2] = 1;
    const double somme = static_cast<double>(tranches.Gris[0]) * poids[0] +
                         static_cast<double>(tranches.Gris[1]) * poids[1] +
                         static_cast<double>(tranches.Gris[2]) * poids[2];
    return tronque(somme / static_cast<double>(poids[0] + poids[1] + poids[2]));
}

// Keeps the spot's colour and drops its level: (10, 20, 30) has mean 20 and at 50 percent gives
// (-5, 0, 5).
void spotsCouleur(const CAEInput& input, int spot[3])
{
    const int* c = input.DSpotC;
    if (c[0] == 0 && c[1] == 0 && c[2] == 0)
    {
        spot[0] = spot[1] = spot[2] = 0;
        return;
    }
    const long long moyenne = (static_cast<long long>(c[0]) + c[1] + c[2]) / 3;
    for (int i = 0; i < 3; ++i)
        spot[i] = versInt((c[i] - moyenne) * input.PourCent / 100);
}

// The photo's own spot density comes first, then the forced one, then the measured mean. DeltaSpot
// joins the first case alone, the photo's delta all of them: 50 with DeltaSpot -10 and delta 5
// gives 45.
int densitePhoto(const SEntreesPhoto& in, int moyenne, CAEParam& param)
{
    long long d = 0;
    if (in.Input.SpotDensite == SANS_DENSITE)
        d = in.DensiteForcee != SANS_DENSITE ? in.DensiteForcee : moyenne;
    else
        d = static_cast<long long>(versInt(in.Input.SpotDensite)) + param.GetDeltaSpot();
    return versInt(d + versInt(in.Input.DeltaSpotDensite));
}

// One 8-bit step is four 10-bit codes: a shift of 5 sends code 500 to 520, and the ends saturate.
CLUT10 courbeDecalage(int decalage)
{
    CLUT10 courbe;
    for (int i = 0; i < CLUT10::TAILLE; ++i)
        courbe.m_Lut[i] =
            static_cast<std::uint16_t>(std::clamp<long long>(i + 4LL * decalage, 0, CLUT10::VALEUR_MAX));
    return courbe;
}

// A ramp from 0 to 1: limits 30 and 140 give 0.5 for a span of 85. Equal limits never reach the
// division, since one of the two tests has already returned.
double poidsEtirement(double span, int limNul, int limMax)
{
    if (span <= limNul)
        return 0.0;
    if (span >= limMax)
        return 1.0;
    return (span - limNul) / (limMax - limNul);
}

// The contrast curve about the pivot: black and white points stretched toward 0 and
// 1023 as far as the spans allow. False when the pivot sits on the black or the
// white point, where the curve has no meaning.
bool courbeContraste(const CDib& copie, CAEParam& param, CAEVar& var, CLUT10& courbe)
{
    CHistoAE histo;
    histo.Accumule(&copie, MARGE_PHOTO);
    // The target density is read through the green source curve because the copy has already been
    // through the source curves. With an identity curve, 78 reads code 312 and gives pivot 78.
    const int indicePivot = std::clamp(4 * param.GetDensiteCible(), 0, CLUT10::TAILLE - 1);
    const int pivot = param.GetLut10SourceScan().m_LutVert.Index(indicePivot) / 4;
    var.PivotContraste = pivot;
    int noir = 255;
    int blanc = 0;
    for (CHistoAE::eCanal canal : {CHistoAE::eRouge, CHistoAE::eVert, CHistoAE::eBleu})
    {
        int bas = 255;
        int haut = 0;
        histo.PointsExtremes(canal, bas, haut);
        noir = std::min(noir, bas);
        blanc = std::max(blanc, haut);
    }
    // Both differences are divisors further down.
    if (pivot == noir || pivot == blanc)
        return false;

    // Just the shift beyond ShiftNormal widens the spans: a mean of 33 against 23 gives d = 10,
    // and a coefficient of 0.008 turns a span of 150 into 162.
    const int decalageMoyen = (var.DecalageCanal[0] + var.DecalageCanal[1] + var.DecalageCanal[2]) / 3;
    const int d = decalageMoyen - param.GetShiftNormal();
    const double eh = (blanc - pivot) * (d <= 0 ? 1.0 : 1.0 + d * param.GetaCoefUnderBl());
    const double es = (pivot - noir) * (d <= 0 ? 1.0 : 1.0 + d * param.GetaCoefUnderN());
    const double wh = poidsEtirement(eh, param.GetLimNulBl(), param.GetLimMaxBl());
    const double ws = poidsEtirement(es, param.GetLimNulN(), param.GetLimMaxN());

    // A strength of 1 puts x0 on the black point, a strength of 0 on 0: pivot 80 and noir 20 give
    // rs = 1/3 and x0 = 20. The white side mirrors this, between blanc and 255.
    const double ds = param.GetPndGen() * ws;
    const double rs = static_cast<double>(noir) / (pivot - noir);
    const double x0 = pivot * ds * rs / (ds * rs + 1.0);
    const double dh = param.GetPndGen() * wh;
    const double rh = static_cast<double>(255 - blanc) / (blanc - pivot);
    const double x1 = (pivot * dh * rh + 255.0) / (dh * rh + 1.0);
    if (!std::isfinite(x0) || !std::isfinite(x1))
        return false;

    // Five points fix the curve: flat at 0 up to x0, unchanged at the pivot, flat at the maximum
    // from x1. The clamps keep the outer indices inside the table.
    courbe.InitInterpolation();
    courbe.SetValeurInterpolation(0, 0);
    courbe.SetValeurInterpolation(std::clamp(tronque(4.0 * x0), 0, CLUT10::TAILLE - 1), 0);
    courbe.SetValeurInterpolation(4 * pivot, 4 * pivot);
    courbe.SetValeurInterpolation(std::clamp(tronque(4.0 * x1), 0, CLUT10::TAILLE - 1), CLUT10::VALEUR_MAX);
    courbe.SetValeurInterpolation(CLUT10::TAILLE - 1, CLUT10::VALEUR_MAX);
    courbe.CalculInterpolation();
    return true;
}

void appliqueDecalages(CAEParam& param, CAEVar& var, CAEOutput& out, CDib& image, CDib& travail,
                       const SEntreesPhoto& in, const SSommesCouleur& couleur, int moyenne, const int spot[3])
{
    const int densite = out.DensitePhoto;
    for (int c = 0; c < 3; ++c)
    {
        const int terme = couleur.Poids != 0.0
                              ? tronque(param.GetPoidsBoundary() / 100.0 * couleur.Sommes[c] / couleur.Poids)
                              : 0;
        var.DensiteCanal[c] = versInt(static_cast<long long>(densite) + spot[c] + in.CentreNeutre[c] + terme);
    }
    for (int c = 0; c < 3; ++c)
    {
        // Without colour analysis the neutral centre and the boundary term stay out of the shift;
        // they still show in DensiteCanal.
        var.DecalageCanal[c] =
            param.GetbAnalyseCouleur()
                ? versInt(static_cast<long long>(param.GetDensiteCible()) - var.DensiteCanal[c])
                : versInt(static_cast<long long>(moyenne) - densite - spot[c]);
    }
    const CLUT10_Coul decalages(courbeDecalage(var.DecalageCanal[0]), courbeDecalage(var.DecalageCanal[1]),
                                courbeDecalage(var.DecalageCanal[2]));
    // The working copy must follow the image through each curve, since courbeContraste measures it
    // afterwards.
    decalages.Process(&travail);
    decalages.Process(&image);
    out.LutExposition = decalages;

    const CLUT10_Coul source(param.GetLut10SourceScan());
    source.Process(&image);
    source.Process(&travail);
    out.LutExposition *= source;

    out.bAvecND = std::min({var.DecalageCanal[0], var.DecalageCanal[1], var.DecalageCanal[2]}) >=
                  param.GetSeuilDeltaND();
}

} // namespace

void CalculAEPhoto(CAEParam& param, CAEVar& var, CAEOutput& out, CDib& image, const SEntreesPhoto& in)
{
    CDib travail(image);
    mesurePointsNoirs(travail, out);

    travail.ReechantillonneNN(LARGEUR_TRAVAIL, HAUTEUR_TRAVAIL);
    // Turns the working copies alone; the caller's image keeps its orientation.
    if (in.bRotation)
        travail.Rotation_Multiple_90(e_Angle180);
    CDib copie(travail);

    STranchesPhoto tranches = tranchesDe(travail, MARGE_TRANCHES, param);
    // With manual weights the copy stays untreated, the slices of the wider margin stand, and
    // bGrandIlotCiel keeps the value it came with.
    if (!param.GetPoidsManuel())
        out.bGrandIlotCiel = prepareCopie(copie, param, tranches);

    const SSommesCouleur couleur =
        analyseCouleur(copie, tranches.Tranches, in.CentreNeutre, in.BoundaryPhoto, param);
    const int moyenne = moyennePonderee(tranches, param);
    param.SetMoyennePonderee(moyenne);
    int spot[3];
    spotsCouleur(in.Input, spot);
    out.DensitePhoto = densitePhoto(in, moyenne, param);
    // Up to here the image, var and LutExposition are untouched, so a density-only call changes
    // just the measurements in param and out.
    if (in.bDensiteSeule)
        return;

    appliqueDecalages(param, var, out, image, travail, in, couleur, moyenne, spot);

    CLUT10 contraste;
    // Must follow appliqueDecalages: the curve depends on the shifts in var and on the exposed
    // working copy.
    if (param.GetbAnalyseContraste() && param.GetPndGen() > 0 &&
        courbeContraste(travail, param, var, contraste))
    {
        const CLUT10_Coul courbe(contraste, contraste, contraste);
        courbe.Process(&image);
        courbe.Process(&travail);
        out.LutExposition *= courbe;
    }
}

} // namespace lumcalc

// From the perforation tops of both lines to one coefficient per encoder code: the raw values,
// their checks, the final coefficients and the carrier's encoder file.
#include "calibration/CalCodeurE3.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "calibration/FichiersDiagnostic.h"
#include "platform/profile.h"
#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "toolbase/TexteNombre.h"

namespace
{

constexpr const char* ORIGINE = "ScanCalE3";
// A value counts for code c only if it lies within TOLERANCE_DECALAGE codes of c + 403, counted
// round the turn.
constexpr double DECALAGE_IR = 403.0; // codes between the RGB and the IR line on film
constexpr double TOLERANCE_DECALAGE = 5.0;
constexpr double ECART_MOYENNE = 0.5;
// A gap or a fall of more than 450 codes is read as the passage from the last code back to 0, not
// as a real jump.
constexpr double SAUT_TOUR = 450.0;

struct SFermeFichier
{
    // unique_ptr does not call its deleter on a null pointer, so fclose is not reached when fopen
    // failed.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichier = std::unique_ptr<std::FILE, SFermeFichier>;

// The last index whose time is at most t in a list of non-decreasing times, or -1.
template <typename T> long DernierAuPlus(const std::vector<T>& liste, std::size_t nombre, std::uint32_t t)
{
    const auto fin = liste.begin() + static_cast<long>(nombre);
    // Among equal times the last one wins, so the entry after the returned index has a strictly
    // later time. CalculeCoefficients divides by that difference and relies on it not being zero.
    const auto it =
        std::upper_bound(liste.begin(), fin, t, [](std::uint32_t v, const T& e) { return v < e.temps; });
    return static_cast<long>(it - liste.begin()) - 1;
}

// The time n / m of the way from t0 to t1 (0 <= n < m), truncated, in whole numbers: the same
// interpolation in floating point can come out just under a whole time, and a time that falls on a
// top then truncates to the top before it, a whole code away.
std::uint32_t InterpoleTemps(std::uint32_t t0, std::uint32_t t1, std::uint32_t n, std::uint32_t m)
{
    // A signed 33-bit difference times a 32-bit factor can exceed 64 bits.
    const __int128 produit = static_cast<__int128>(static_cast<std::int64_t>(t1) - t0) * n;
    __int128 pas = produit / m;
    // Integer division rounds towards zero, so a negative step with a remainder is lowered by one
    // to round down. From 10 to 5 at 1/2, -5 / 2 gives -2, then -3, and the result is 7, which is
    // 7.5 truncated.
    if (produit < 0 && pas * m != produit)
        --pas;
    return static_cast<std::uint32_t>(t0 + static_cast<std::int64_t>(pas));
}

// One correction is enough because the argument is a code plus or minus a fraction below 1. With
// 500 codes, -0.25 becomes 499.75.
double Modulo500(double v)
{
    if (v < 0)
        v += CCalCodeurE3::NB_CODES;
    else if (v >= CCalCodeurE3::NB_CODES)
        v -= CCalCodeurE3::NB_CODES;
    return v;
}

} // namespace

// Each top inside the RGB perforations is carried to the IR line's time, and its position among
// the tops there becomes a raw value of its code. The raw file, raw check, averaging, slide
// filling, final file and final check follow in that order, and the first failure decides the
// returned code. The averaging changes m_Brutes in place, so it has to stay after the raw file and
// the raw check.
int CCalCodeurE3::CalculeCoefficients(const std::vector<STop>& tops, const std::vector<SPerfo>& rgb,
                                      const std::vector<SPerfo>& ir, const char* fichierIni, bool avant)
{
    CTracer* tracer = GetTracer();
    // The lists only grow below, so values of an earlier run would otherwise mix with the new
    // ones.
    for (auto& valeurs : m_Brutes)
        valeurs.clear();
    // Perforation q of one line is paired with perforation q of the other, so only the common
    // length can be used.
    const std::size_t n = std::min(rgb.size(), ir.size());
    std::size_t nbTops = 0;
    // A zero time marks the end of the filled tops.
    while (nbTops < tops.size() && tops[nbTops].temps != 0)
        ++nbTops;
    int refusees = 0;
    for (std::size_t k = 0; k < nbTops && n >= 2; ++k)
    {
        const std::uint32_t t = tops[k].temps;
        const long q = DernierAuPlus(rgb, n, t);
        // A top before the first or after the last perforation has no pair to interpolate between.
        if (q < 0 || q + 1 >= static_cast<long>(n))
            continue;
        const SPerfo& a = rgb[static_cast<std::size_t>(q)];
        const SPerfo& b = rgb[static_cast<std::size_t>(q) + 1];
        // When the IR line saw the film position the RGB line saw at t.
        const std::uint32_t u =
            InterpoleTemps(ir[static_cast<std::size_t>(q)].temps, ir[static_cast<std::size_t>(q) + 1].temps,
                           t - a.temps, b.temps - a.temps);
        const long r = DernierAuPlus(tops, nbTops, u);
        if (r < 0 || r + 1 >= static_cast<long>(nbTops) || r >= NB_TOPS_MAX - 1)
            continue;
        const STop& r0 = tops[static_cast<std::size_t>(r)];
        const STop& r1 = tops[static_cast<std::size_t>(r) + 1];
        // With RGB perforations at 1000 and 1100, IR ones at 3000 and 3200 and t = 1050, u is
        // 3100. If code 120 has its top at 3000 and the next top is at 3400, w is 0.25, giving
        // 120.25 forwards and 119.75 backwards.
        const double w = static_cast<double>(u - r0.temps) / static_cast<double>(r1.temps - r0.temps);
        const double valeur = Modulo500(avant ? r0.code + w : r0.code - w);
        // The code is used as an index without a check here; LectureTops refuses codes outside the
        // range.
        auto& liste = m_Brutes[static_cast<std::size_t>(tops[k].code)];
        if (static_cast<int>(liste.size()) < NB_VALEURS_CODE)
            liste.push_back(valeur);
        else
            ++refusees;
    }
    if (refusees > 0)
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "%d valeurs au-dela de %d par code ignorees",
                     refusees, NB_VALEURS_CODE);

    {
        // Written before the check so that refused values can still be examined.
        Fichier f(std::fopen(CheminDiagnostic("CoefE3All.txt").c_str(), "w"));
        if (!f)
            return CAL_ECRITURE_COEFFS_BRUTS;
        for (int c = 0; c < NB_CODES; ++c)
        {
            std::fprintf(f.get(), "iCodeur=%d", c);
            for (double v : m_Brutes[static_cast<std::size_t>(c)])
                std::fprintf(f.get(), "\t%f", v);
            std::fprintf(f.get(), "\n");
        }
    }
    if (!VerifieCoefficientsBruts())
        return CAL_COEFFS_BRUTS;

    std::array<double, NB_CODES> finaux{};
    if (!CalculeFinaux(finaux))
        return CAL_ALGORITHME;
    {
        Fichier f(std::fopen(CheminDiagnostic("CoefE3.txt").c_str(), "w"));
        if (!f)
            return CAL_ECRITURE_COEFFS_INTERMEDIAIRES;
        for (int c = 0; c < NB_CODES; ++c)
            std::fprintf(f.get(), "iCodeur=%d Coef=%f\n", c, finaux[static_cast<std::size_t>(c)]);
    }
    // Comes after CoefE3.txt, which therefore still shows -1 for the codes that had no value.
    if (m_bDiapo)
        CompleteDiapo(finaux);

    // A null name is treated as an empty one, and an empty name ends in
    // CAL_ECRITURE_COEFFS_FINAUX. A name holding a slash or backslash is used as given.
    const std::string nom = fichierIni ? fichierIni : "";
    const std::string chemin = nom.find('/') != std::string::npos || nom.find('\\') != std::string::npos
                                   ? nom
                                   : CheminDonneesDriver(nom);
    // The new file holds in one pass what the INI access would write key by key.
    {
        Fichier f(nom.empty() ? nullptr : std::fopen(chemin.c_str(), "w"));
        if (!f)
            return CAL_ECRITURE_COEFFS_FINAUX;
        std::fprintf(f.get(), "[CODEUR]\n");
        for (int c = 0; c < NB_CODES; ++c)
            std::fprintf(f.get(), "%s_%03d=%s\n", "CODEUR", c,
                         texte_nombre::FormatFlottant(finaux[static_cast<std::size_t>(c)]).c_str());
        // Buffered text may fail to reach the disk only at the close, and the deleter would drop
        // that result. release() gives up ownership first, so the file is not closed twice.
        if (std::fclose(f.release()) != 0)
            return CAL_ECRITURE_COEFFS_FINAUX;
    }
    platform::profile_flush(chemin);
    // The file is already written at this point, so CAL_COEFFS_FINAUX leaves the new coefficients
    // on disk.
    if (!VerifieCoefficientsFinaux(finaux))
        return CAL_COEFFS_FINAUX;
    return CAL_OK;
}

// On film each code needs at least one value and a sufficiently tight group of them. A slide may
// leave codes empty but may not give a code two values.
bool CCalCodeurE3::VerifieCoefficientsBruts()
{
    for (int c = 0; c < NB_CODES; ++c)
    {
        // A copy, because the sort and the shift below must not reach the values that
        // CalculeFinaux averages.
        std::vector<double> v = m_Brutes[static_cast<std::size_t>(c)];
        if (m_bDiapo)
        {
            if (v.size() > 1)
                return false;
            continue;
        }
        if (v.empty())
        {
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "iCodeur=%d sans valeur", c);
            return false;
        }
        std::sort(v.begin(), v.end());
        // Values on both sides of the turn: the upper ones come back below zero.
        int plusGrand = static_cast<int>(SAUT_TOUR);
        // The size of the list stands for "no gap found".
        std::size_t saut = v.size();
        for (std::size_t k = 0; k + 1 < v.size(); ++k)
        {
            const int ecart = static_cast<int>(v[k + 1] - v[k]);
            if (ecart > plusGrand)
            {
                plusGrand = ecart;
                saut = k;
            }
        }
        if (saut < v.size())
        {
            // For 0.2, 0.4 and 499.8 the gap of 499.4 follows index 1, so 499.8 becomes -0.2 and
            // the three values lie 0.6 apart.
            for (std::size_t k = saut + 1; k < v.size(); ++k)
                v[k] -= NB_CODES;
            std::sort(v.begin(), v.end());
        }
        // The code passes if one run of w + 1 neighbouring sorted values is narrow enough. Ten
        // values and a proportion of 0.5 give w = 5, so six neighbours must fit; a few stray
        // values at either end do no harm.
        const auto w = static_cast<std::size_t>(static_cast<double>(v.size()) * m_ProportionMinimum);
        bool valide = false;
        for (std::size_t k = 0; k + w < v.size() && !valide; ++k)
            valide = static_cast<int>(v[k + w] - v[k]) < m_MaxEcartIntermediaires;
        if (!valide)
        {
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "iCodeur=%d: valeurs trop dispersees", c);
            return false;
        }
    }
    return true;
}

// Averages twice per code: a first mean of the plausible values, then a mean of those less than
// ECART_MOYENNE from it. A film code left with nothing fails the whole calculation, while a slide
// code is marked -1 for CompleteDiapo.
bool CCalCodeurE3::CalculeFinaux(std::array<double, NB_CODES>& finaux)
{
    for (int c = 0; c < NB_CODES; ++c)
    {
        std::vector<double>& valeurs = m_Brutes[static_cast<std::size_t>(c)];
        const bool bas = std::any_of(valeurs.begin(), valeurs.end(), [](double v) { return v < 10; });
        const bool haut = std::any_of(valeurs.begin(), valeurs.end(), [](double v) { return v > 490; });
        // Values on both sides of the turn would average to about half a turn. Lifting the low
        // side makes 499.8 and 0.2 into 499.8 and 500.2, whose mean is 500.
        if (bas && haut)
            for (double& v : valeurs)
                if (v < 10)
                    v += NB_CODES;
        std::vector<double> gardees;
        for (double v : valeurs)
        {
            // A value below its code belongs to the next turn. For c = 200, 103.2 counts as 603.2,
            // which is 0.2 from the expected 603. Values already lifted above are not below c and
            // so are not raised again.
            const double tour = v < c ? v + NB_CODES : v;
            if (m_bDiapo || std::fabs(tour - DECALAGE_IR - c) <= TOLERANCE_DECALAGE)
                gardees.push_back(v);
        }
        double moyenne = 0;
        for (double v : gardees)
            moyenne += v;
        moyenne = gardees.empty() ? 0 : moyenne / static_cast<double>(gardees.size());
        double somme = 0;
        int nombre = 0;
        for (double v : gardees)
            if (std::fabs(moyenne - v) < ECART_MOYENNE)
            {
                somme += v;
                ++nombre;
            }
        // This also happens when values were kept but none is near their mean: 100 and 102 average
        // to 101, and both lie a whole code away.
        if (nombre == 0)
        {
            if (!m_bDiapo)
            {
                TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                           "iCodeur=%d: aucune valeur a %g codes de la ligne IR", c, DECALAGE_IR);
                return false;
            }
            finaux[static_cast<std::size_t>(c)] = -1;
            continue;
        }
        // Brings a mean of lifted values back into the turn, 500.2 becoming 0.2.
        finaux[static_cast<std::size_t>(c)] = std::fmod(somme / nombre, static_cast<double>(NB_CODES));
    }
    // A slide needs one valid code to fill the others from.
    return !m_bDiapo || std::any_of(finaux.begin(), finaux.end(), [](double f) { return f != -1; });
}

// Fills the first run of codes marked -1 by linear interpolation between the valid codes on either
// side, going round the turn if needed.
void CCalCodeurE3::CompleteDiapo(std::array<double, NB_CODES>& finaux) const
{
    auto F = [&](int k) -> double&
    { return finaux[static_cast<std::size_t>(((k % NB_CODES) + NB_CODES) % NB_CODES)]; };
    int premier = 0;
    while (premier < NB_CODES && F(premier) == -1)
        ++premier;
    if (premier == NB_CODES)
        return;
    // Indices may run past the last code because F wraps them. The search ends at the latest at
    // premier + NB_CODES, which is the valid starting code again, so the run has a valid neighbour
    // at each end.
    int pos = premier + 1;
    while (pos < premier + NB_CODES && F(pos) != -1)
        ++pos;
    if (pos == premier + NB_CODES)
        return; // no code left to fill
    int e = pos + 1;
    while (e < premier + NB_CODES && F(e) == -1)
        ++e;
    --e; // the code before the next valid one
    const float a = static_cast<float>(F(pos - 1));
    float b = static_cast<float>(F(e + 1));
    // A lower right-hand value means the coefficients passed the turn inside the run: 498 and 2
    // are interpolated as 498 and 502.
    if (b < a)
        b += NB_CODES;
    // Counts the steps between the two valid neighbours. For pos = 10 and e = 12 it is 4, and with
    // a = 100 and b = 104 the three codes receive 101, 102 and 103.
    const float longueur = static_cast<float>(e - pos + 2);
    for (int k = pos; k <= e; ++k)
    {
        const float f = 1.0f - static_cast<float>(k - pos + 1) / longueur;
        F(k) = std::fmod(a * f + (1.0f - f) * b, static_cast<float>(NB_CODES));
    }
}

// Coefficients may stay level or rise from one code to the next, by at most m_MaxEcartFinaux.
bool CCalCodeurE3::VerifieCoefficientsFinaux(const std::array<double, NB_CODES>& finaux) const
{
    for (int k = 0; k + 1 < NB_CODES; ++k)
    {
        double pas = finaux[static_cast<std::size_t>(k) + 1] - finaux[static_cast<std::size_t>(k)];
        // From 499.6 to 0.5 the raw step is -499.1; one turn more makes it 0.9.
        if (pas < -SAUT_TOUR)
            pas = finaux[static_cast<std::size_t>(k) + 1] + NB_CODES - finaux[static_cast<std::size_t>(k)];
        if (pas < 0 || pas > m_MaxEcartFinaux)
        {
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Coef[%d]=%f Coef[%d]=%f: pas %f", k,
                       finaux[static_cast<std::size_t>(k)], k + 1, finaux[static_cast<std::size_t>(k) + 1],
                       pas);
            return false;
        }
    }
    return true;
}

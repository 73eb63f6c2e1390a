/*
 * Holds the arithmetic of the CCD calibration as free functions that keep no state between calls.
 * Integration times are not stored but derived from the line length and each channel's dwLog, so
 * reading, setting and limiting them must follow the same relation. The adjustment functions give
 * the next offset or time from measured means, while the PRNU functions turn line means into
 * per-pixel corrections packed in 32-bit words, which the theoretical white values unpack again.
 * The last functions find the film window across the line and the shift that centres it.
 */
#include "calibration/CalculsCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "calibration/ConstantesCalibration.h"
#include "scanner/MoyenneLignesCCD.h"

namespace
{

// dwLog of channel 0..3.
std::uint32_t& Log(TimingsCCD& t, int canal)
{
    switch (canal)
    {
    // Channels are in the order R, G, B; any other number selects IR.
    case 0:
        return t.dwLogR;
    case 1:
        return t.dwLogG;
    case 2:
        return t.dwLogB;
    default:
        return t.dwLogIR;
    }
}

std::uint32_t Log(const TimingsCCD& t, int canal)
{
    // The cast only lets both versions share one switch; nothing is written through it.
    return Log(const_cast<TimingsCCD&>(t), canal);
}

// A real time held within 0..plafond before it becomes an integer.
std::uint32_t Tronque(double valeur, std::uint32_t plafond)
{
    // Written as a negation so that a NaN, for which each comparison is false, also gives 0.
    if (!(valeur > 0.0))
        return 0;
    // Converting a real number beyond the integer's range is undefined, so the limit is applied
    // first; an infinite value ends here too.
    if (valeur >= static_cast<double>(plafond))
        return plafond;
    return static_cast<std::uint32_t>(valeur);
}

} // namespace

// Codes a signed offset as a magnitude plus a sign flag, not as two's complement: -5 becomes 5 +
// OFFSET_ADC_SIGNE. Values beyond the limit are clamped first.
std::uint16_t CodeOffset(int valeur)
{
    valeur = std::clamp(valeur, -OFFSET_ADC_MAX, OFFSET_ADC_MAX);
    if (valeur >= 0)
        return static_cast<std::uint16_t>(valeur);
    return static_cast<std::uint16_t>(-valeur + OFFSET_ADC_SIGNE);
}

// The reverse of CodeOffset; a set sign with magnitude 0 also reads as 0.
int ValeurCodeOffset(std::uint16_t code)
{
    const int grandeur = code & 0xFF;
    return (code & OFFSET_ADC_SIGNE) ? -grandeur : grandeur;
}

// Assumes the mean varies in a straight line with the offset, being m0 at offsetBase and m1 at
// twice offsetBase, and gives the offset at which it meets the target. With base 20, means 100 and
// 60 and target 80, the result is 20 x 1.5 = 30.
int OffsetNoirCible(int offsetBase, int m0, int m1, int cible, bool& indetermine)
{
    indetermine = false;
    // Equal means give no slope to divide by. The base is kept if the target is already met, and
    // indetermine tells the caller that the measurement proved nothing; otherwise the lowest
    // offset is returned.
    if (m0 == m1)
    {
        if (m0 == cible)
        {
            indetermine = true;
            return std::clamp(offsetBase, -OFFSET_ADC_MAX, OFFSET_ADC_MAX);
        }
        return -OFFSET_ADC_MAX;
    }
    const double v = offsetBase * (1.0 - static_cast<double>(cible - m0) / static_cast<double>(m0 - m1));
    // Clamped while still real, so no conversion ever overflows.
    return static_cast<int>(
        std::clamp(v, -static_cast<double>(OFFSET_ADC_MAX), static_cast<double>(OFFSET_ADC_MAX)));
}

// The subtraction is unsigned, so dwLog must not exceed dwTgF.
std::uint32_t TempsIntegration(const TimingsCCD& timings, int canal)
{
    return timings.dwTgF - Log(timings, canal);
}

void AffecteTempsIntegration(TimingsCCD& timings, int canal, std::uint32_t temps)
{
    // Signed 64-bit arithmetic lets a time longer than the line come out negative and be raised to
    // LOG_MIN. With dwTgF = 1000, a time of 300 gives 700. A time that was limited reads back
    // shorter than requested.
    const std::int64_t log = static_cast<std::int64_t>(static_cast<std::int32_t>(timings.dwTgF)) - temps;
    Log(timings, canal) = static_cast<std::uint32_t>(std::max<std::int64_t>(LOG_MIN, log));
}

void AffecteTempsIntegrationRGB(TimingsCCD& timings, const std::array<std::uint32_t, 3>& temps)
{
    // The IR channel keeps its time.
    for (int c = 0; c < 3; ++c)
        AffecteTempsIntegration(timings, c, temps[static_cast<std::size_t>(c)]);
}

std::uint32_t TempsIntegrationMax(const TimingsCCD& timings)
{
    // The longest time that AffecteTempsIntegration can store without limiting it; 0 if the line
    // is shorter than LOG_MIN.
    const std::int64_t t = static_cast<std::int64_t>(static_cast<std::int32_t>(timings.dwTgF)) - LOG_MIN;
    return static_cast<std::uint32_t>(std::max<std::int64_t>(0, t));
}

// Makes one step of a repeated adjustment and returns true once the mean is within the threshold,
// clearing actif and leaving the time alone. Otherwise the time changes by half the relative
// error, which damps overshoot: target 3000 and mean 2000 give a factor of 1.25, so 400 becomes
// 500.
bool AjusteTempsCanal(int cible, int moyenne, std::uint32_t tempsMax, int seuil, std::uint32_t& temps,
                      bool& actif)
{
    const int ecart = cible - moyenne;
    if (std::abs(ecart) <= seuil)
    {
        actif = false;
        return true;
    }
    // A zero mean asks for as much light as the line allows.
    const double facteur = moyenne > 0 ? (static_cast<double>(cible) / moyenne - 1.0) / 2.0 + 1.0 : HUGE_VAL;
    temps = Tronque(temps * facteur, tempsMax);
    // The lower limit applies only when light is being reduced, and after the upper one.
    if (ecart < 0)
        temps = std::max(temps, TEMPS_INTEGRATION_MIN);
    return false;
}

// Scales the time by the ratio of the targets, then by the density as a power of ten. A time of
// 200 with targets 3000 and 1500 gives 400, and a density of 0.3 makes it 798. cibleReduit must
// not be zero.
std::uint32_t TempsSetNormal(std::uint32_t tempsReduit, int cibleNormal, int cibleReduit, double densite)
{
    const std::int64_t produit =
        static_cast<std::int64_t>(static_cast<std::int32_t>(tempsReduit)) * cibleNormal;
    const std::uint32_t n = static_cast<std::uint32_t>(produit) / static_cast<std::uint32_t>(cibleReduit);
    return Tronque(n * std::pow(10.0, densite), UINT32_MAX);
}

// Scales by the targets alone: 400 with targets 4500 and 3000 gives 600. cibleNormal must not be
// zero.
std::uint32_t TempsSetOver(std::uint32_t tempsNormal, int cibleOver, int cibleNormal)
{
    const std::int64_t produit =
        static_cast<std::int64_t>(static_cast<std::int32_t>(tempsNormal)) * cibleOver;
    return static_cast<std::uint32_t>(produit) / static_cast<std::uint32_t>(cibleNormal);
}

// Channel 0 has the top 10 bits, channel 1 the next 10 and the remaining channel the low 12.
std::uint32_t ChampMot(std::uint32_t mot, int canal)
{
    switch (canal)
    {
    case 0:
        return mot >> 22;
    case 1:
        return (mot >> 12) & 0x3FF;
    default:
        return mot & 0xFFF;
    }
}

// Replaces one field and keeps the others. Bits that do not fit are dropped, so 1024 written to a
// 10-bit field gives 0.
std::uint32_t AffecteChampMot(std::uint32_t mot, int canal, std::uint32_t valeur)
{
    switch (canal)
    {
    case 0:
        return (mot & ~(0x3FFu << 22)) | ((valeur & 0x3FF) << 22);
    case 1:
        return (mot & ~(0x3FFu << 12)) | ((valeur & 0x3FF) << 12);
    default:
        return (mot & ~0xFFFu) | (valeur & 0xFFF);
    }
}

// Stores each pixel's excess over the lowest value of its channel, so the lowest pixel gets 0:
// with a minimum of 500, a value of 530 gives 30. The caller's array must hold one word per pixel.
void CalculeMotsPrnu(const CMoyenneLignesCCD& moyenne, std::uint32_t* mots)
{
    const int n = moyenne.Donne_NbPixels();
    for (int c = 0; c < 3; ++c)
    {
        std::uint16_t minimum = 4095;
        for (int j = 0; j < n; ++j)
            minimum = std::min(minimum, static_cast<std::uint16_t>(moyenne.Donne_Valeur(j, c)));
        for (int j = 0; j < n; ++j)
            mots[j] = AffecteChampMot(mots[j], c, moyenne.Donne_Valeur(j, c) - minimum);
    }
}

// Sums each pixel over the lines left after the rejected ones and makes its gain inversely
// proportional to its mean. The table must have room for nbPixels entries.
bool CalculePrnuIR(int nbPixels, const std::uint8_t* donnees, std::size_t taille, int lignesRejetees,
                   std::uint16_t* table, std::vector<std::uint32_t>& sommes)
{
    if (nbPixels <= 0 || lignesRejetees < 0 || !donnees)
        return false;
    const std::size_t n = static_cast<std::size_t>(nbPixels);
    // An incomplete last line is ignored: 1050 bytes with 100 pixels make 10 lines, and rejecting
    // 2 leaves 8.
    const std::size_t lignesTampon = taille / n;
    if (lignesTampon <= static_cast<std::size_t>(lignesRejetees))
        return false;
    const std::size_t lignes = lignesTampon - static_cast<std::size_t>(lignesRejetees);
    sommes.assign(n, 0);
    for (std::size_t ligne = 0; ligne < lignes; ++ligne)
    {
        const std::uint8_t* octets = donnees + (ligne + static_cast<std::size_t>(lignesRejetees)) * n;
        for (std::size_t j = 0; j < n; ++j)
            sommes[j] += octets[j];
    }
    for (std::size_t j = 0; j < n; ++j)
    {
        // A pixel that saw nothing would divide by zero; the caller also receives the raised sum.
        sommes[j] = std::max<std::uint32_t>(sommes[j], 1);
        const std::uint64_t gain = lignes * NUMERATEUR_PRNU_IR / sommes[j];
        table[j] = static_cast<std::uint16_t>(std::min<std::uint64_t>(gain, PRNU_IR_MAX));
    }
    return true;
}

// Averages over the line the white signal of each channel, less its black, after applying the
// pixel's PRNU and the channel's density as powers of ten. No pixels gives three zeros.
TripletReel ValeursTheoriquesDensiteZero(const CMoyenneLignesCCD& blanc, const std::uint32_t* motsPrnu,
                                         const std::uint32_t* noir, const TripletReel& densites,
                                         int digitsParDO)
{
    const int n = blanc.Donne_NbPixels();
    TripletReel valeurs{};
    if (n <= 0)
        return valeurs;
    for (int c = 0; c < 3; ++c)
    {
        double somme = 0;
        for (int j = 0; j < n; ++j)
        {
            const double prnu = static_cast<double>(ChampMot(motsPrnu[j], c)) / digitsParDO;
            // The black table holds three values per pixel side by side, on a scale four times
            // that of the white means.
            const double signal =
                4.0 * blanc.Donne_Valeur(j, c) -
                static_cast<double>(noir[3 * static_cast<std::size_t>(j) + static_cast<std::size_t>(c)]);
            somme += std::pow(10.0, prnu + densites[static_cast<std::size_t>(c)]) * signal;
        }
        valeurs[static_cast<std::size_t>(c)] = somme / n;
    }
    return valeurs;
}

bool EstBlancCoherent(const TripletReel& v)
{
    // Pairs (a, b) in the order G R, R G, B R, R B, B G, G B.
    static constexpr int paires[6][2] = {{1, 0}, {0, 1}, {2, 0}, {0, 2}, {2, 1}, {1, 2}};
    // Comparing products avoids a division, so a channel at 0 simply fails against any positive
    // one.
    for (const auto& p : paires)
        if (RAPPORT_COHERENCE_BLANC * v[static_cast<std::size_t>(p[0])] < v[static_cast<std::size_t>(p[1])])
            return false;
    return true;
}

// The mean difference between the two lines, turned from digits into density: with 1000 digits per
// unit, a mean of 301 gives 0.301.
TripletReel DensitesPassageMesurees(const CMoyenneLignesCCD& set, const CMoyenneLignesCCD& reduit,
                                    int digitsParDO)
{
    const int n = set.Donne_NbPixels();
    TripletReel d{};
    if (n <= 0)
        return d;
    for (int c = 0; c < 3; ++c)
    {
        std::int64_t somme = 0;
        for (int j = 0; j < n; ++j)
            somme += static_cast<std::int64_t>(reduit.Donne_Valeur(j, c)) - set.Donne_Valeur(j, c);
        d[static_cast<std::size_t>(c)] = static_cast<double>(somme) / n / digitsParDO;
    }
    return d;
}

// The same densities predicted from the integration times: 800 against 200 gives log10(4), about
// 0.602. The reduced times must not be zero.
TripletReel DensitesPassageCalculees(const TimingsCCD& set, const TimingsCCD& reduit)
{
    TripletReel d{};
    for (int c = 0; c < 3; ++c)
        d[static_cast<std::size_t>(c)] = std::log10(static_cast<double>(TempsIntegration(set, c)) /
                                                    static_cast<double>(TempsIntegration(reduit, c)));
    return d;
}

// Averages the three channels at each pixel, then walks outwards from the middle until the profile
// falls below a percentage of its mean. If the middle itself is below it, both edges stay there
// and the width is 0.
SFenetreFilm MesureFenetreFilm(const CMoyenneLignesCCD& moyenne)
{
    SFenetreFilm f;
    const int n = moyenne.Donne_NbPixels();
    f.profil.resize(static_cast<std::size_t>(std::max(n, 0)));
    unsigned long somme = 0;
    for (int j = 0; j < n; ++j)
    {
        const double total = static_cast<double>(moyenne.Donne_Valeur(j, 0)) + moyenne.Donne_Valeur(j, 1) +
                             moyenne.Donne_Valeur(j, 2);
        f.profil[static_cast<std::size_t>(j)] = static_cast<long>(total / 3.0);
        somme += static_cast<unsigned long>(f.profil[static_cast<std::size_t>(j)]);
    }
    f.moyenne = n > 0 ? somme / static_cast<unsigned long>(n) : 0;
    f.seuil = static_cast<long>(f.moyenne * POURCENT_SEUIL_FENETRE / 100);
    int j = n / 2;
    while (j >= 0 && j < n && f.profil[static_cast<std::size_t>(j)] >= f.seuil)
        --j;
    // With no fall on the left j ends at -1, and with none on the right at n. The minimum matters
    // for an empty line, where it gives -1.
    f.gauche = std::min(j, n - 1);
    j = n / 2;
    while (j < n && f.profil[static_cast<std::size_t>(j)] >= f.seuil)
        ++j;
    f.droite = j;
    // Edges are given in half-pixel steps: pixels 100 and 900 become 200 and 1800, a width of
    // 1600.
    f.debut = 2 * f.gauche;
    f.fin = 2 * f.droite;
    f.largeur = f.fin - f.debut;
    return f;
}

int ArrondiMultiple8(int brut)
{
    const int decale = brut + 4;
    // Rounds to the nearest multiple of 8, halves going up, also below zero, where plain division
    // would round towards zero. So 11 gives 8, 12 gives 16, -5 gives -8 and -12 gives -8.
    return decale >= 0 ? decale / 8 * 8 : -((-decale + 7) / 8 * 8);
}

int DecalageCentrage(const SFenetreFilm& fenetre, int hauteur)
{
    // For a window from 200 to 1800 the centre is 1000; a height of 1500 gives 250, rounded to
    // 248.
    const int centre = fenetre.largeur / 2 + fenetre.debut;
    return ArrondiMultiple8(centre - static_cast<int>(static_cast<unsigned>(hauteur) / 2));
}

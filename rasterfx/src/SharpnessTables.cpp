/*
 * Builds the lookup tables behind sharpening: fixed ones made once, and a gain table that depends
 * on the settings. Each gain entry combines activity level, luminance and local mean into a factor
 * in 64ths. The latest gain table is cached and shared under a lock, so repeated passes with equal
 * settings skip the rebuild.
 */
#include "SharpnessTables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace sharpness
{

namespace
{

std::unique_ptr<TablesFixes> construit_tables_fixes()
{
    auto t = std::make_unique<TablesFixes>();
    for (std::size_t i = 0; i < t->div3.size(); ++i)
        t->div3[i] = static_cast<unsigned char>(std::min<std::size_t>(i / 3, 255));
    for (std::size_t i = 0; i < t->div9.size(); ++i)
        t->div9[i] = static_cast<unsigned char>(std::min<std::size_t>(i / 9, 255));
    for (std::size_t i = 0; i < t->div25.size(); ++i)
        t->div25[i] = static_cast<unsigned char>(std::min<std::size_t>(i / 25, 255));
    for (int g = 0; g < 256; ++g)
        for (int v = 0; v < 256; ++v)
            t->mul[g][v] = static_cast<unsigned char>(std::min(g * v / 64, 253));
    for (int d = 0; d < 256; ++d)
    {
        for (int m = 0; m < 256; ++m)
        {
            const double r3 = d * 86.4 * 128 / (m + 128);
            t->t3[d][m] = static_cast<unsigned char>(std::min(255, static_cast<int>(r3)));
            // The mean in the divisor makes the same deviation count less in bright areas: d = 4
            // gives 128 at m = 0 but 64 at m = 128.
            t->t5[d][m] = static_cast<unsigned char>(std::min(255, d * 4096 / (m + 128)));
        }
    }
    return t;
}

std::mutex& verrou_gain()
{
    static std::mutex verrou;
    return verrou;
}

// Read or replace this pointer only while holding verrou_gain().
std::shared_ptr<const TableGain>& table_courante()
{
    static std::shared_ptr<const TableGain> table;
    return table;
}

unsigned char gain(int p, int m, int k, const ReglagesGain& r)
{
    // Without this exit the p + 1 divisor below could darken flat areas: p = m = 100 would give 63
    // at a large distance.
    if (p == m)
        return GAIN_UNITE;
    const int ecart = std::abs(p - m);
    // k is in tenths. For p = 100, m = 90, k = 20 and distance 20, the target 110 / 101 is halved
    // towards 1, giving about 1.045 and a gain of 66.
    double cible = (m + (p - m) * static_cast<double>(k) / 10.0) / (p + 1);
    // A distance of 0 leaves nothing within reach (the difference here is never 0).
    double attenuation = r.distance != 0 ? 1.0 - static_cast<double>(ecart) / r.distance : 0.0;
    if (attenuation < 0.0)
        attenuation = 0.0;
    cible = attenuation * (cible - 1.0) + 1.0;
    const double g = std::clamp(64.0 * cible, 0.0, 255.0);
    return static_cast<unsigned char>(g);
}

} // namespace

const TablesFixes& tables_fixes()
{
    static const std::unique_ptr<TablesFixes> tables = construit_tables_fixes();
    return *tables;
}

// Integer division truncates: sharpness 20 gives 14 at level 7 and 20 at level 15.
int niveau(int sharpness, int s)
{
    // 64-bit so that absurd settings from a file cannot overflow.
    return static_cast<int>((static_cast<std::int64_t>(sharpness) - 10) * s / 15 + 10);
}

std::unique_ptr<TableGain> construit_table_gain(const ReglagesGain& reglages)
{
    auto t = std::make_unique<TableGain>();
    t->reglages = reglages;
    for (int s = 0; s < NIVEAUX_ACTIVITE; ++s)
    {
        const int k_s = niveau(reglages.sharpness, s);
        for (int p = 0; p < 256; ++p)
        {
            for (int m = 0; m < 256; ++m)
            {
                // Small differences relative to the mean are smoothed, larger ones sharpened.
                const bool petit = std::abs(p - m) < static_cast<std::int64_t>(reglages.threshold) * m / 255;
                // With threshold 20 and mean 128 the limit is 10, so differences up to 9 use
                // smooth at every activity level.
                t->g[(s << 16) | (p << 8) | m] = gain(p, m, petit ? reglages.smooth : k_s, reglages);
            }
        }
    }
    return t;
}

std::shared_ptr<const TableGain> table_gain(const ReglagesGain& reglages)
{
    std::lock_guard<std::mutex> garde(verrou_gain());
    std::shared_ptr<const TableGain>& courante = table_courante();
    // One table is kept, so alternating between two settings rebuilds it each time, while other
    // callers wait on the lock.
    if (!courante || !(courante->reglages == reglages))
        courante = construit_table_gain(reglages);
    return courante;
}

} // namespace sharpness

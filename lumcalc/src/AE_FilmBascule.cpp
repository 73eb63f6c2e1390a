/*
 * Supplies the film correction curves, from a file and by measurement. ChargeLutBascule reads the
 * file's curves and density offsets; CalculLutBasculeAuto then builds automatic ones from two
 * ratios that CalculRatios finds by comparing the lightest and darkest colours of the roll's
 * photos. On the way CalculRatios sets the photos' valid flags, which the neutral centre
 * calculation relies on later. Without usable ratios m_bBasculeAutoValide is false and the
 * automatic curves are not rewritten.
 */
#include "lumcalc/AE_Film.h"

#include "CleIni.h"
#include "ZoneAnalyse.h"

#include "rasterlib/Dib.h"

#include "toolbase/Ini.h"
#include "toolbase/TexteNombre.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace
{

constexpr const char* SECTION_GENERAL = "GENERAL";
constexpr int MARGE_VOILE = 5;
constexpr int MARGE_EXTREMES = 10;
constexpr int PAS_EXTREMES = 4;
constexpr int ECART_COULEUR_MAX = 40;

struct SCouleur
{
    int r = 0;
    int g = 0;
    int b = 0;
    int Gris() const { return (r + g + b) / 3; }
};

SCouleur couleur(const unsigned char* p)
{
    // Pixels are stored blue, green, red.
    return SCouleur{p[2], p[1], p[0]};
}

// The share of pixels inside 5 % margins that pass a test is above limit / 1000.
template <typename Test> bool partDepasse(const CDib* image, int pourMille, Test test)
{
    // The loop below steps three bytes a pixel, so other depths are refused and count as not
    // passing.
    if (!lumcalc::Est24Bits(image))
        return false;
    const lumcalc::ZoneAnalyse zone(image->Width(), image->Height(), MARGE_VOILE);
    long long total = 0;
    long long nb = 0;
    for (int y = zone.y0; y < zone.y1; ++y)
    {
        const unsigned char* p = image->PixelPtrTopLeft(zone.x0, y);
        for (int x = zone.x0; x < zone.x1; ++x, p += 3)
        {
            ++total;
            nb += test(p) ? 1 : 0;
        }
    }
    // Whole-number form of nb / total > pourMille / 1000. With pourMille 100 and 1000 pixels, 100
    // hits are not enough and 101 are; an empty zone gives 0 > 0, false.
    return nb * 1000 > total * pourMille;
}

bool estVoilee(const CDib* image, int seuil)
{
    // Fogged means that over 10 % of the pixels have at least one channel at the threshold or
    // above.
    return partDepasse(image, 100,
                       [seuil](const unsigned char* p)
                       { return p[0] >= seuil || p[1] >= seuil || p[2] >= seuil; });
}

bool estIncomplete(const CDib* image)
{
    return partDepasse(image, 10, [](const unsigned char* p) { return p[0] == 0 || p[1] == 0 || p[2] == 0; });
}

struct SExtremes
{
    SCouleur Clair;
    SCouleur Sombre;
};

// The mean of the four brightest sampled pixels and the darkest one.
SExtremes extremes(const CDib& image)
{
    // Start at black so the first samples replace them; with under four samples the black entries
    // remain and lower the mean.
    SCouleur clairs[4];
    SCouleur sombre{255, 255, 255};
    const lumcalc::ZoneAnalyse zone(image.Width(), image.Height(), MARGE_EXTREMES);
    for (int y = zone.y0; y < zone.y1; y += PAS_EXTREMES)
    {
        for (int x = zone.x0; x < zone.x1; x += PAS_EXTREMES)
        {
            const SCouleur c = couleur(image.PixelPtrTopLeft(x, y));
            const int g = c.Gris();
            // The dimmest of the four kept colours gives way, so the array holds the brightest
            // seen so far, in no set order.
            SCouleur* plusSombre =
                std::min_element(std::begin(clairs), std::end(clairs),
                                 [](const SCouleur& a, const SCouleur& b) { return a.Gris() < b.Gris(); });
            if (g >= plusSombre->Gris())
                *plusSombre = c;
            if (g <= sombre.Gris())
                sombre = c;
        }
    }
    SCouleur clair;
    for (const SCouleur& c : clairs)
    {
        clair.r += c.r;
        clair.g += c.g;
        clair.b += c.b;
    }
    clair.r /= 4;
    clair.g /= 4;
    clair.b /= 4;
    return SExtremes{clair, sombre};
}

unsigned char borne8(double value)
{
    // The NaN test and the clamp come first because casting an out-of-range double to a byte is
    // undefined.
    if (std::isnan(value))
        return 0;
    return static_cast<unsigned char>(std::clamp(std::trunc(value), 0.0, 255.0));
}

} // namespace

bool CAE_Film::ChargeLutBascule(const char* basculeFile)
{
    if (!lumcalc::FichierExiste(basculeFile))
        return false;
    CIni ini(basculeFile, SECTION_GENERAL);
    std::string id;
    ini.Donne(id, "ID", "");
    if (id.empty())
        return false;

    // The text must hold two commas: "12,-3,7" gives offsets 12, -3 and 7.
    std::string delta;
    ini.Donne(delta, "DELTA_ND", "");
    const std::size_t virgule1 = delta.find(',');
    if (virgule1 == std::string::npos)
        return false;
    m_DeltaND[0] = texte_nombre::LectureInt(delta.substr(0, virgule1));
    const std::size_t virgule2 = delta.find(',', virgule1 + 1);
    if (virgule2 == std::string::npos)
        return false;
    m_DeltaND[1] = texte_nombre::LectureInt(delta.substr(virgule1 + 1, virgule2 - virgule1 - 1));
    m_DeltaND[2] = texte_nombre::LectureInt(delta.substr(virgule2 + 1));

    // Read last, so a refusal above leaves the curves already in memory untouched.
    m_LutBasculeAvecND.Lecture_INI(basculeFile, "RGBLutAvecND", false);
    m_LutBasculeSansND.Lecture_INI(basculeFile, "RGBLutSansND", false);
    return true;
}

void CAE_Film::CalculLutBasculeAuto(const CPhotoAEArray& photos, std::size_t first, std::size_t end)
{
    if (m_bMonoVue)
    {
        m_bBasculeAutoValide = false;
        return;
    }
    m_bBasculeAutoValide = CalculRatios(photos, first, end);
    if (!m_bBasculeAutoValide)
        return;
    // The middle offset shifts all three channels. With m_aR 1.25 and an offset of 20, entry 100
    // becomes 125 in the with-ND red curve and 150 in the other; entry 250 reaches 312 and is held
    // at 255. Green is the reference and gets no ratio.
    const double d = m_DeltaND[1];
    for (int i = 0; i < 256; ++i)
    {
        m_LutBasculeAutoAvecND.m_LutRouge.m_Lut[i] = borne8(i * static_cast<double>(m_aR));
        m_LutBasculeAutoAvecND.m_LutVert.m_Lut[i] = static_cast<unsigned char>(i);
        m_LutBasculeAutoAvecND.m_LutBleu.m_Lut[i] = borne8(i * static_cast<double>(m_aB));
        m_LutBasculeAutoSansND.m_LutRouge.m_Lut[i] = borne8((i + d) * static_cast<double>(m_aR));
        m_LutBasculeAutoSansND.m_LutVert.m_Lut[i] = borne8(i + d);
        m_LutBasculeAutoSansND.m_LutBleu.m_Lut[i] = borne8((i + d) * static_cast<double>(m_aB));
    }
}

bool CAE_Film::CalculRatios(const CPhotoAEArray& photos, std::size_t first, std::size_t end)
{
    end = std::min(end, photos.size());
    const int seuilVoile = m_pAEParam->GetSeuilVoilee();
    const int ecartMin = m_pAEParam->GetBasculeAutoEcartMin();
    const int densiteMax = m_pAEParam->GetBasculeAutoDensiteMax();
    std::vector<SCouleur> sombres;
    std::vector<SCouleur> clairs;
    for (std::size_t i = first; i < end; ++i)
    {
        CPhotoAE* photo = photos[i];
        if (!photo)
            continue;
        const CDib* image = photo->Donne_pDibPrescanLogEgalisee();
        // Set afresh on each run, then withdrawn below: fogging is checked on the first two
        // photos, cut edges on the first and last.
        photo->Affecte_bValide(true);
        // Fogged or cut photos still tell the film's colours; they only stay out of its neutral centre.
        if (i <= first + 1 && estVoilee(image, seuilVoile))
            photo->Affecte_bValide(false);
        if ((i == first || i == end - 1) && estIncomplete(image))
            photo->Affecte_bValide(false);
        if (!lumcalc::Est24Bits(image))
            continue;

        const SExtremes e = extremes(*image);
        const int yMax = e.Clair.Gris();
        const int yMin = e.Sombre.Gris();
        const int grMax = e.Clair.g - e.Clair.r;
        const int gbMax = e.Clair.g - e.Clair.b;
        const int grMin = e.Sombre.g - e.Sombre.r;
        const int gbMin = e.Sombre.g - e.Sombre.b;
        // Accepts photos with enough contrast, a light end that is not too high, and a colour cast
        // that is much the same at both ends: with grMin 10, grMax must lie between -29 and 49.
        const bool acceptee = yMax - yMin > ecartMin && yMax < densiteMax &&
                              grMin - ECART_COULEUR_MAX < grMax && grMax < grMin + ECART_COULEUR_MAX &&
                              gbMin - ECART_COULEUR_MAX < gbMax && gbMax < gbMin + ECART_COULEUR_MAX;
        if (!acceptee)
            continue;
        sombres.push_back(e.Sombre);
        clairs.push_back(e.Clair);
    }
    if (sombres.empty() || clairs.empty())
        return false;

    auto moyenne = [](const std::vector<SCouleur>& liste)
    {
        long long r = 0, g = 0, b = 0;
        for (const SCouleur& c : liste)
        {
            r += c.r;
            g += c.g;
            b += c.b;
        }
        const long long n = static_cast<long long>(liste.size());
        return SCouleur{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    };
    const SCouleur m = moyenne(sombres);
    const SCouleur M = moyenne(clairs);
    // A channel without range gives no slope: the file's curves stay in use.
    if (M.r == m.r || M.b == m.b)
        return false;
    // Slope that makes red follow green: green rising from 60 to 180 while red goes from 50 to 150
    // gives 120 / 100 = 1.2.
    m_aR = static_cast<float>(static_cast<double>(M.g - m.g) / (M.r - m.r));
    m_aB = static_cast<float>(static_cast<double>(M.g - m.g) / (M.b - m.b));
    return true;
}

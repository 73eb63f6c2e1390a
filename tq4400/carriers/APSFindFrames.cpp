#include "carriers/APSFindFrames.h"

#include "runtime/Tracer.h"

#include "rasterlib/Dib.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{

constexpr const char* ORIGINE = "ScanPerfo";
constexpr int SEUIL = 128;
constexpr int LIGNES_RECHERCHE_X = 60;
constexpr int MARGE_X = 10;
constexpr int FRONT = 4;
constexpr int SAUT_APRES_PREMIERE_MARQUE = 300;
constexpr int SAUT_APRES_SECONDE_MARQUE = 30;
// A negative's prescan saturates its green a little under the film base: a perforation hole in clear
// film reads about ten levels clearer than the base around it, far less than the pictures spread the
// strip's levels. The track is then read on each column's own contrast: its clearest level taken at
// 1 % of its rows (holes fill some 5 % of the track's), its usual level at half of them, and a column
// whose clearest level is not at least 5 levels (about 0.07 density) under its usual one holds no hole.
constexpr long CLAIRS_POUR_MILLE = 10;
constexpr int CONTRASTE_TROU_MIN = 5;

// The pixel at column x of the stored row ys (0 the bottom row for a bottom-up bitmap).
unsigned char PixelStocke(const CAPSFindFrames::SImage& image, int x, int ys)
{
    return image.Pixel(x, image.nHauteur - 1 - ys);
}

template <typename Test> bool QuatreValeurs(const int* valeurs, Test test)
{
    return std::all_of(valeurs, valeurs + FRONT, test);
}

// The value that the most later entries repeat (first on a tie), 0 when none repeats.
int ValeurLaPlusRepetee(const std::vector<int>& valeurs)
{
    int meilleure = 0;
    int meilleurCompte = 0;
    for (std::size_t i = 0; i < valeurs.size(); ++i)
    {
        if (valeurs[i] < 0)
            continue;
        const auto compte =
            static_cast<int>(std::count(valeurs.begin() + long(i) + 1, valeurs.end(), valeurs[i]));
        if (compte > meilleurCompte)
        {
            meilleurCompte = compte;
            meilleure = valeurs[i];
        }
    }
    return meilleure;
}

// A dark mark of the profile from row y on: start and end rows; false without a whole mark.
bool TrouveMarque(const std::vector<int>& profil, int& y, int& debut, int& fin)
{
    const int hauteur = static_cast<int>(profil.size());
    const int derniere = hauteur - FRONT; // the last row whose four rows below exist
    int s = std::max(y, FRONT);
    for (; s <= derniere; ++s)
        if (QuatreValeurs(&profil[std::size_t(s - FRONT)], [](int p) { return p >= SEUIL; }) &&
            QuatreValeurs(&profil[std::size_t(s)], [](int p) { return p <= SEUIL; }))
            break;
    if (s > derniere)
        return false;
    int e = s;
    for (; e <= derniere; ++e)
        if (QuatreValeurs(&profil[std::size_t(e - FRONT)], [](int p) { return p <= SEUIL; }) &&
            QuatreValeurs(&profil[std::size_t(e)], [](int p) { return p >= SEUIL; }))
            break;
    if (e > derniere)
        return false;
    debut = s;
    fin = e;
    y = e;
    return true;
}

} // namespace

double CAPSFindFrames::Moyenne(const SImage& image)
{
    const long nombre = long(image.nLargeur) * long(image.nHauteur) / 16;
    if (nombre <= 0)
        return 0.0;
    double somme = 0.0;
    for (int ys = 0; ys < image.nHauteur; ys += 4)
        for (int x = 0; x < image.nLargeur; x += 4)
            somme += PixelStocke(image, x, ys);
    return somme / double(nombre);
}

double CAPSFindFrames::EcartType(const SImage& image, double moyenne)
{
    const long nombre = long(image.nLargeur) * long(image.nHauteur) / 16;
    if (nombre <= 0)
        return 0.0;
    double somme = 0.0;
    for (int ys = 0; ys < image.nHauteur; ys += 4)
        for (int x = 0; x < image.nLargeur; x += 4)
        {
            const double ecart = PixelStocke(image, x, ys) - moyenne;
            somme += ecart * ecart;
        }
    return std::sqrt(somme / double(nombre));
}

void CAPSFindFrames::AplanitColonnes(const SImage& image)
{
    if (image.nHauteur <= 0)
        return;
    for (int x = 0; x < image.nLargeur; ++x)
    {
        long somme = 0;
        for (int y = 0; y < image.nHauteur; ++y)
            somme += image.Pixel(x, y);
        const long moyenne = somme / image.nHauteur;
        for (int y = 0; y < image.nHauteur; ++y)
            image.Pixel(x, y) =
                static_cast<unsigned char>(std::clamp<long>(image.Pixel(x, y) - moyenne + 128, 0, 255));
    }
}

void CAPSFindFrames::Binarise(const SImage& image)
{
    const double moyenne = Moyenne(image);
    const double ecartType = EcartType(image, moyenne);
    const auto seuil = static_cast<long>(std::trunc(moyenne - 2.0 * ecartType));
    std::array<std::uint32_t, 256> table{};
    for (long p = 0; p < 256; ++p)
        table[std::size_t(p)] = p < seuil ? 0u : 255u;
    for (int y = 0; y < image.nHauteur; ++y)
        for (int x = 0; x < image.nLargeur; ++x)
        {
            unsigned char& pixel = image.Pixel(x, y);
            pixel = static_cast<unsigned char>(table[pixel] & 0xFF);
        }
}

void CAPSFindFrames::BinariseColonnes(const SImage& image)
{
    if (image.nLargeur <= 0 || image.nHauteur <= 0)
        return;
    constexpr std::size_t NIVEAUX = 256;
    std::vector<std::uint32_t> histogrammes(std::size_t(image.nLargeur) * NIVEAUX, 0);
    for (int y = 0; y < image.nHauteur; ++y)
        for (int x = 0; x < image.nLargeur; ++x)
            ++histogrammes[std::size_t(x) * NIVEAUX + image.Pixel(x, y)];
    std::vector<int> seuils(std::size_t(image.nLargeur), 0);
    for (int x = 0; x < image.nLargeur; ++x)
    {
        const std::uint32_t* histogramme = &histogrammes[std::size_t(x) * NIVEAUX];
        // The level of the pixel of this rank in the column's increasing order.
        const auto niveau = [histogramme](long rang)
        {
            long cumul = 0;
            for (std::size_t v = 0; v < NIVEAUX; ++v)
            {
                cumul += long(histogramme[v]);
                if (cumul > rang)
                    return int(v);
            }
            return int(NIVEAUX - 1);
        };
        const int clair = niveau(long(image.nHauteur) * CLAIRS_POUR_MILLE / 1000);
        const int usuel = niveau(long(image.nHauteur) / 2);
        if (usuel - clair >= CONTRASTE_TROU_MIN)
            seuils[std::size_t(x)] = (usuel + clair + 1) / 2;
    }
    for (int y = 0; y < image.nHauteur; ++y)
        for (int x = 0; x < image.nLargeur; ++x)
        {
            unsigned char& pixel = image.Pixel(x, y);
            pixel = pixel < seuils[std::size_t(x)] ? 0 : 255;
        }
}

int CAPSFindFrames::FindXPerfo(const SImage& image)
{
    const int lignes = std::min(LIGNES_RECHERCHE_X, image.nHauteur);
    std::vector<int> descendants(std::size_t(std::max(lignes, 0)), -1);
    std::vector<int> montants(descendants.size(), -1);
    std::array<int, 2 * FRONT> valeurs{};
    for (int y = 0; y < lignes; ++y)
        for (int x = MARGE_X; x <= image.nLargeur - MARGE_X - 1; ++x)
        {
            for (int k = 0; k < 2 * FRONT; ++k)
                valeurs[std::size_t(k)] = image.Pixel(x - FRONT + k, y);
            const int* avant = valeurs.data();
            const int* apres = valeurs.data() + FRONT;
            if (QuatreValeurs(avant, [](int p) { return p >= SEUIL; }) &&
                QuatreValeurs(apres, [](int p) { return p <= SEUIL; }))
                descendants[std::size_t(y)] = x;
            if (QuatreValeurs(avant, [](int p) { return p < SEUIL; }) &&
                QuatreValeurs(apres, [](int p) { return p > SEUIL; }))
                montants[std::size_t(y)] = x;
        }
    const int x = (ValeurLaPlusRepetee(descendants) + ValeurLaPlusRepetee(montants)) / 2;
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "FindXPerfo: X=%d", x);
    return x;
}

bool CAPSFindFrames::TrouveCentres(const SImage& image, int x, int& nbFrames,
                                   std::span<std::int32_t, NB_FRAMES_MAX> centres)
{
    nbFrames = 0;
    // The profile reads the columns each side of x: keep them inside the image.
    if (image.nLargeur >= 3)
    {
        x = std::clamp(x, 1, image.nLargeur - 2);
        std::vector<int> profil(std::size_t(std::max(image.nHauteur, 0)));
        for (int y = 0; y < image.nHauteur; ++y)
            profil[std::size_t(y)] = (image.Pixel(x - 1, y) + image.Pixel(x, y) + image.Pixel(x + 1, y)) / 3;

        int y = FRONT;
        while (y < image.nHauteur - FRONT)
        {
            int debut1 = 0, fin1 = 0, debut2 = 0, fin2 = 0;
            if (!TrouveMarque(profil, y, debut1, fin1))
                break;
            y += SAUT_APRES_PREMIERE_MARQUE;
            if (!TrouveMarque(profil, y, debut2, fin2))
                break;
            y += SAUT_APRES_SECONDE_MARQUE;
            if (nbFrames >= NB_FRAMES_MAX)
                break;
            centres[std::size_t(nbFrames++)] = (fin1 + debut2) / 2;
        }
    }
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "FindCenters(x=%d,X, NbFrames=%d, Frames[0]=%d\n", x,
               nbFrames, nbFrames > 0 ? centres[0] : 0);
    return nbFrames > 0;
}

bool CAPSFindFrames::FindCenters(CDib* image, int& nbFrames, std::span<std::int32_t, NB_FRAMES_MAX> centres,
                                 int decalage)
{
    nbFrames = 0;
    if (!image || !image->IsOK())
        return false;
    if (image->BitCount() == 24)
        image->CouleurVersComposante(1);
    if (image->BitCount() != 8 || image->Width() <= 0 || image->Height() <= 0)
        return false;

    SImage vue;
    vue.nLargeur = int(image->Width());
    vue.nHauteur = int(image->Height());
    vue.nOctetsParLigne = image->Pitch();
    vue.pLigneHaut = image->PixelPtrTopLeft(0, 0);
    vue.nPasLigne = -image->Pitch();

    // The strip's own levels, for reading the track on its columns' contrast should the whole strip's
    // statistics give no frame count.
    std::vector<unsigned char> niveaux(std::size_t(vue.nLargeur) * std::size_t(vue.nHauteur));
    for (int y = 0; y < vue.nHauteur; ++y)
        std::copy_n(&vue.Pixel(0, y), vue.nLargeur, &niveaux[std::size_t(y) * std::size_t(vue.nLargeur)]);

    AplanitColonnes(vue);
    Binarise(vue);
    int x = FindXPerfo(vue);
    TrouveCentres(vue, x, nbFrames, centres);
    if (!EstNombreFramesAps(nbFrames))
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "FindCenters() avec X=%d returned %d Frames", x,
                   nbFrames);
        x = (vue.nLargeur + 1) / 2;
        TrouveCentres(vue, x, nbFrames, centres);
        if (!EstNombreFramesAps(nbFrames))
        {
            TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "FindCenters() avec X=%d returned %d Frames",
                       x, nbFrames);
            // Holes in clear film stand out of their own column only: the track read on each column's
            // contrast. Without a frame count there either, the middle column's stay in the outputs.
            for (int y = 0; y < vue.nHauteur; ++y)
                std::copy_n(&niveaux[std::size_t(y) * std::size_t(vue.nLargeur)], vue.nLargeur,
                            &vue.Pixel(0, y));
            BinariseColonnes(vue);
            x = FindXPerfo(vue);
            int nbContraste = 0;
            std::array<std::int32_t, NB_FRAMES_MAX> centresContraste{};
            TrouveCentres(vue, x, nbContraste, centresContraste);
            if (!EstNombreFramesAps(nbContraste))
            {
                TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
                           "FindCenters() au contraste des colonnes avec X=%d returned %d Frames", x,
                           nbContraste);
                return false;
            }
            nbFrames = nbContraste;
            std::copy(centresContraste.begin(), centresContraste.end(), centres.begin());
        }
    }
    for (int i = 0; i < nbFrames; ++i)
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Frames[%d]=%d\n", i, centres[std::size_t(i)]);
        centres[std::size_t(i)] += decalage;
    }
    return true;
}

// Reading the encoder calibration's records, the level statistics of the lines and the
// detection of the perforation pattern and of the perforation tops of each view.
#include "calibration/CalCodeurE3.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanCalE3";
// Half the range of the 24-bit time counter, used to tell a wrap from a time that really goes
// back.
constexpr std::uint32_t BIT_23 = 8388608u;
constexpr std::uint32_t BIT_24 = 16777216u;
// A line must come more than this many time units after the last one kept.
constexpr std::uint32_t ECART_LIGNES_MIN = 200;
// Also fixes the size of the histogram in Statistiques, so no level may exceed it.
constexpr unsigned NIVEAU_MAX = 4095;
constexpr int FENETRE = 20;
// The scans stop this far before the last line. It must stay larger than FENETRE, since
// MoyenneFenetre reads 20 lines ahead and LisseZigzag two.
constexpr int MARGE_FIN = 50;
// The end of a view is looked for only from this distance after its start, so a short clear
// stretch inside the picture does not end it.
constexpr int LONGUEUR_VUE_MIN = 2000;
constexpr int RECUL_FIN_VUE = 10;
constexpr int CROISEMENTS_PATTERN = 100;
constexpr int TYPE_APS = 1;
constexpr int TYPE_120 = 2;
constexpr int TYPE_DIAPO = 3;

enum class eLecture
{
    Ligne,
    Fin,
    TropLongue,
};

// One line of at most 255 characters; a longer one is refused rather than read in pieces.
eLecture LitLigne(std::FILE* fichier, char (&tampon)[CCalCodeurE3::TAILLE_LIGNE_FICHIER])
{
    // A read error also returns null here and is treated as the end of the file.
    if (!std::fgets(tampon, sizeof tampon, fichier))
        return eLecture::Fin;
    // A last line without a newline is accepted, because the end of the file has then been
    // reached.
    if (!std::strchr(tampon, '\n') && !std::feof(fichier))
        return eLecture::TropLongue;
    return eLecture::Ligne;
}

// The integer after a label, wherever the label stands in the line.
bool Valeur(const char* ligne, const char* etiquette, long long& valeur)
{
    const char* debut = std::strstr(ligne, etiquette);
    if (!debut)
        return false;
    // Only a missing label is a failure; a label with no digits after it gives 0.
    valeur = std::strtoll(debut + std::strlen(etiquette), nullptr, 10);
    return true;
}

// Only rising passages count, so one perforation gives one crossing. Line i + 1 must exist.
bool Croisement(const std::vector<CCalCodeurE3::SLigne>& lignes, int i, unsigned moyenne)
{
    return lignes[static_cast<std::size_t>(i)].niveau <= moyenne &&
           moyenne < lignes[static_cast<std::size_t>(i) + 1].niveau;
}

// All distances are in lines. A crossing at most minimum after the last top is ignored, one at
// least maximum after it means that a top was missed, and topsParVue limits the tops of one view.
struct SEcarts
{
    int minimum = 0;
    int maximum = 0;
    int topsParVue = 0;
};

// The ranges repeat the periods by which DetectePattern chooses the pattern, 4 to 10 for 1 and 11
// to 19 for 2, so the two must change together. For pattern 3 the resolution mask selects the
// range.
bool EcartsPattern(int pattern, int masque, SEcarts& e)
{
    switch (pattern)
    {
    case 1:
        e = {4, 10, 500};
        return true;
    case 2:
        e = {11, 19, 240};
        return true;
    case 3:
        e = masque == 2 ? SEcarts{4, 12, 250} : SEcarts{12, 20, 250};
        return true;
    default:
        return false;
    }
}

} // namespace

// Rebuilds non-decreasing 32-bit times from a 24-bit counter, as the searches in
// CalculeCoefficients need sorted tops. An empty file gives an empty list and true; after a
// failure the list holds the tops read so far.
bool CCalCodeurE3::LectureTops(std::FILE* fichier, std::vector<STop>& tops)
{
    CTracer* tracer = GetTracer();
    tops.clear();
    std::uint32_t precedent = 0;
    std::uint32_t decalage = 0;
    char tampon[TAILLE_LIGNE_FICHIER];
    while (static_cast<int>(tops.size()) < NB_TOPS_MAX)
    {
        const eLecture lecture = LitLigne(fichier, tampon);
        if (lecture == eLecture::Fin)
            break;
        long long code = 0;
        long long temps = 0;
        if (lecture == eLecture::TropLongue || !Valeur(tampon, "cod:", code) || !Valeur(tampon, "tm:", temps))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Top %d illisible",
                       static_cast<int>(tops.size()));
            return false;
        }
        // CalculeCoefficients uses the code directly as an index.
        if (code < 0 || code >= NB_CODES)
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Top %d: code %lld hors de 0..%d",
                       static_cast<int>(tops.size()), code, NB_CODES - 1);
            return false;
        }
        std::uint32_t t = static_cast<std::uint32_t>(temps) + decalage;
        if (t < precedent)
        {
            // A 24-bit counter that wrapped falls back by nearly its whole range.
            if (precedent - t <= BIT_23)
            {
                TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Top %d: le temps recule de %u",
                           static_cast<int>(tops.size()), precedent - t);
                return false;
            }
            // The offset applies to all later tops as well. After 16777000, a time of 200 falls
            // back by 16776800, which is more than BIT_23, so it becomes 16777416.
            decalage += BIT_24;
            t += BIT_24;
        }
        precedent = t;
        tops.push_back({static_cast<int>(code), t});
    }
    return true;
}

// Reads like LectureTops, but takes any fall in time for a wrap and drops lines that come too
// close together instead of failing.
bool CCalCodeurE3::LectureLignes(std::FILE* fichier, std::vector<SLigne>& lignes)
{
    CTracer* tracer = GetTracer();
    lignes.clear();
    std::uint32_t precedent = 0;
    std::uint32_t decalage = 0;
    int invalides = 0;
    char tampon[TAILLE_LIGNE_FICHIER];
    while (static_cast<int>(lignes.size()) < NB_LIGNES_MAX)
    {
        const eLecture lecture = LitLigne(fichier, tampon);
        if (lecture == eLecture::Fin)
            break;
        long long temps = 0;
        long long somme = 0;
        if (lecture == eLecture::TropLongue || !Valeur(tampon, "ts:", temps) ||
            !Valeur(tampon, "sum:", somme))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Ligne %d illisible",
                       static_cast<int>(lignes.size()) + invalides);
            return false;
        }
        std::uint32_t t = static_cast<std::uint32_t>(temps) + decalage;
        if (t < precedent)
        {
            decalage += BIT_24;
            t += BIT_24;
        }
        // The last kept time does not move when a line is dropped. After 1000, a line at 1150 is
        // dropped, and one at 1250 is kept because it is 250 from 1000.
        if (t - precedent <= ECART_LIGNES_MIN)
        {
            ++invalides;
            continue;
        }
        precedent = t;
        // The level still holds the raw sum of the line until NormaliseSommes divides it.
        lignes.push_back({t, static_cast<std::uint32_t>(somme)});
    }
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Nb Données Invalides / Nb Données Valide=%d/%d\n",
               invalides, static_cast<int>(lignes.size()));
    return true;
}

bool CCalCodeurE3::NormaliseSommes(std::vector<SLigne>& lignes, int& nombre) const
{
    // Zero would divide by zero, and a negative count would become a huge unsigned divisor.
    if (m_Infos.nbPixels <= 0)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "Nombre de pixels par ligne %d: sommes non normalisables", m_Infos.nbPixels);
        return false;
    }
    int i = 1;
    for (; i < static_cast<int>(lignes.size()) && lignes[static_cast<std::size_t>(i)].temps != 0; ++i)
    {
        SLigne& ligne = lignes[static_cast<std::size_t>(i)];
        ligne.niveau = std::min(ligne.niveau / static_cast<std::uint32_t>(m_Infos.nbPixels), NIVEAU_MAX);
    }
    nombre = i;
    return true;
}

// Finds the dark and clear levels while ignoring about one line in a hundred at each end, then the
// level that best separates them at the edges. The levels must already be normalised, as they
// index the histogram.
bool CCalCodeurE3::Statistiques(const std::vector<SLigne>& lignes, int nombre, SStatistiques& stats)
{
    CTracer* tracer = GetTracer();
    std::array<int, NIVEAU_MAX + 1> histogramme{};
    for (int i = 1; i < nombre; ++i)
        ++histogramme[lignes[static_cast<std::size_t>(i)].niveau];
    // With 5000 lines the threshold is 50, so the minimum is the first level at which more than 50
    // lines have been counted from below.
    const int seuil = nombre / 100;
    stats.minimum = NIVEAU_MAX + 1;
    int total = 0;
    for (unsigned niveau = 0; niveau <= NIVEAU_MAX; ++niveau)
        if ((total += histogramme[niveau]) > seuil)
        {
            stats.minimum = niveau;
            break;
        }
    stats.maximum = 0;
    total = 0;
    // Stopping at 1 keeps the unsigned counter from wrapping below zero.
    for (unsigned niveau = NIVEAU_MAX; niveau >= 1; --niveau)
        if ((total += histogramme[niveau]) > seuil)
        {
            stats.maximum = niveau;
            break;
        }
    // Smaller changes are taken as noise within a plateau. Between 400 and 3600 a change must
    // exceed 80.
    const unsigned seuilFront = (stats.maximum - stats.minimum) / 40;
    std::uint64_t sommePonderee = 0;
    std::uint64_t poids = 0;
    for (int i = 2; i < nombre; ++i)
    {
        const unsigned niveau = lignes[static_cast<std::size_t>(i)].niveau;
        const unsigned avant = lignes[static_cast<std::size_t>(i) - 1].niveau;
        const unsigned ecart = niveau > avant ? niveau - avant : avant - niveau;
        if (ecart > seuilFront)
        {
            // Steep edges weigh more than gentle ones. One product can reach 4095 x 4095, so a few
            // hundred of them would overflow 32 bits.
            sommePonderee += static_cast<std::uint64_t>(niveau) * ecart;
            poids += ecart;
        }
    }
    // A flat signal has no edge, and the mean below would divide by zero.
    if (poids == 0)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Aucun front entre %u et %u sur %d lignes",
                   stats.minimum, stats.maximum, nombre);
        return false;
    }
    stats.moyenneFront = static_cast<unsigned>(sommePonderee / poids);
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Minimum=%d, MOYENNE=%d, Maximum=%d\n",
               static_cast<int>(stats.minimum), static_cast<int>(stats.moyenneFront),
               static_cast<int>(stats.maximum));
    return true;
}

// Reads lines i to i + 19, which the callers guarantee by stopping MARGE_FIN lines before the end.
unsigned CCalCodeurE3::MoyenneFenetre(const std::vector<SLigne>& lignes, int i)
{
    unsigned somme = 0;
    for (int k = i; k < i + FENETRE; ++k)
        somme += lignes[static_cast<std::size_t>(k)].niveau;
    return somme / FENETRE;
}

// Flattens a peak followed by a dip so that one edge is not crossed twice. Levels 100, 300, 200,
// 400 cross a mean of 240 twice; as 100, 250, 250, 400 they cross it once. The list itself is
// changed, and lines i - 1 to i + 2 must exist.
void CCalCodeurE3::LisseZigzag(std::vector<SLigne>& lignes, int i)
{
    const std::size_t j = static_cast<std::size_t>(i);
    if (lignes[j - 1].niveau <= lignes[j].niveau && lignes[j].niveau >= lignes[j + 1].niveau &&
        lignes[j + 1].niveau <= lignes[j + 2].niveau)
        lignes[j].niveau = lignes[j + 1].niveau = (lignes[j].niveau + lignes[j + 1].niveau) / 2;
}

// Normalises the RGB lines, then identifies the film by the spacing of the perforations in the
// first complete view. It leaves m_Stats and m_NbLignesRGB behind, so it must run before
// DetectePerforations is called on the same list with reutilise set.
bool CCalCodeurE3::DetectePattern(std::vector<SLigne>& lignes, int& pattern)
{
    int nombre = 0;
    if (!NormaliseSommes(lignes, nombre) || !Statistiques(lignes, nombre, m_Stats))
        return false;
    m_NbLignesRGB = nombre;
    // A slide gets a fixed pattern, but only after its lines are normalised and their statistics
    // kept.
    if (m_Infos.typePasseVue == TYPE_DIAPO)
    {
        pattern = 2;
        return true;
    }
    // A window whose mean is within ten percent of the clear level is taken as the gap between
    // views. A maximum of 3000 gives the band 2700 to 3300.
    const unsigned bas = m_Stats.maximum * 90 / 100;
    const unsigned haut = m_Stats.maximum * 110 / 100;
    const int limite = nombre - MARGE_FIN;
    auto dedans = [&](int i)
    {
        const unsigned w = MoyenneFenetre(lignes, i);
        return bas < w && w < haut;
    };
    int i = 1;
    // The gap must be found before it is left, so a record that begins in the middle of a view
    // does not start there.
    while (i < limite && !dedans(i))
        ++i;
    while (i < limite && bas <= MoyenneFenetre(lignes, i) && MoyenneFenetre(lignes, i) <= haut)
        ++i;
    if (i >= limite)
        return false;
    const int debut = i;
    for (i = debut + LONGUEUR_VUE_MIN; i < limite && !dedans(i); ++i)
    {
    }
    if (i >= limite)
        return false;
    const int fin = i - RECUL_FIN_VUE;

    int croisements = 0;
    int premier = -1;
    int dernier = -1;
    for (i = debut; i < fin && croisements < CROISEMENTS_PATTERN; ++i)
    {
        // Smoothing must precede the test on the same line, otherwise a zigzag would count as two
        // perforations.
        LisseZigzag(lignes, i);
        if (Croisement(lignes, i, m_Stats.moyenneFront))
        {
            ++croisements;
            if (premier < 0)
                premier = i;
            dernier = i;
        }
    }
    if (croisements < CROISEMENTS_PATTERN)
        return false;
    const float periode = static_cast<float>(dernier - premier) / static_cast<float>(croisements);
    const int h = static_cast<int>(std::ceil(periode - 0.5f)); // an exact half goes down
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Periode des perforations %.2f lignes (%d)",
               static_cast<double>(periode), h);
    if (m_Infos.typePasseVue == TYPE_120)
    {
        const bool trouve = m_Infos.masqueResolution == 2 ? (h >= 4 && h <= 12) : (h >= 12 && h <= 20);
        // The pattern is set even when the period is out of range, so the caller has to look at
        // the returned value.
        pattern = 3;
        return trouve;
    }
    if (m_Infos.typePasseVue == 0 || m_Infos.typePasseVue == TYPE_APS)
    {
        if (h >= 11 && h <= 19)
            pattern = 2;
        else if (h >= 4 && h <= 10)
            pattern = 1;
        else
            return false;
        return true;
    }
    return false;
}

// Gives the first line whose window leaves the band after having been inside it, or -1 if there is
// none before the end margin.
int CCalCodeurE3::ChercheDebutVue(int depuis, const std::vector<SLigne>& lignes, int nombre, unsigned bas,
                                  unsigned haut) const
{
    // A slide needs no clear gap first: the first window outside its band already starts the view.
    bool dehors = m_Infos.typePasseVue != TYPE_DIAPO;
    for (int i = depuis; i < nombre - MARGE_FIN; ++i)
    {
        const unsigned w = MoyenneFenetre(lignes, i);
        if (dehors && bas <= w && w <= haut)
            dehors = false;
        if (dehors)
            continue;
        if (bas < w && w < haut)
            continue;
        return i;
    }
    return -1;
}

// Gives the line RECUL_FIN_VUE before the first window back in the band, so that the edge of the
// gap is not searched for perforations; -1 if the view has no end.
int CCalCodeurE3::ChercheFinVue(int depuis, const std::vector<SLigne>& lignes, int nombre, unsigned bas,
                                unsigned haut) const
{
    for (int i = depuis + LONGUEUR_VUE_MIN; i < nombre - MARGE_FIN; ++i)
    {
        const unsigned w = MoyenneFenetre(lignes, i);
        if (bas <= w && w <= haut)
            return std::max(0, i - RECUL_FIN_VUE);
    }
    return -1;
}

// Lists the perforation tops view by view, using the edge level as the threshold. With reutilise,
// the lines are those already normalised by DetectePattern; dividing their sums again would ruin
// the levels.
bool CCalCodeurE3::DetectePerforations(int pattern, std::vector<SLigne>& lignes, std::vector<SPerfo>& perfos,
                                       bool reutilise)
{
    CTracer* tracer = GetTracer();
    SEcarts ecarts;
    if (!EcartsPattern(pattern, m_Infos.masqueResolution, ecarts))
        return false;
    SStatistiques stats = m_Stats;
    int nombre = m_NbLignesRGB;
    if (!reutilise && (!NormaliseSommes(lignes, nombre) || !Statistiques(lignes, nombre, stats)))
        return false;
    nombre = std::min(nombre, static_cast<int>(lignes.size()));
    const bool diapo = m_Infos.typePasseVue == TYPE_DIAPO;
    // For a slide the band lies around the dark level instead: a minimum of 200 gives 120 to 280.
    const unsigned bas = diapo ? stats.minimum * 60 / 100 : stats.maximum * 90 / 100;
    const unsigned haut = diapo ? stats.minimum * 140 / 100 : stats.maximum * 110 / 100;

    perfos.clear();
    int vues = 0;
    for (int depuis = 1;;)
    {
        const int debut = ChercheDebutVue(depuis, lignes, nombre, bas, haut);
        if (debut < 0)
            break;
        const int fin = ChercheFinVue(debut, lignes, nombre, bas, haut);
        if (fin <= 0)
            break;
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "vue %d Debut=%d Fin=%d", vues, debut, fin);
        int dernier = -1;
        int tops = 0;
        // Refuses a top once the view or the whole list is full, and tells the caller so.
        auto ajoute = [&](int ligne)
        {
            if (tops >= ecarts.topsParVue || static_cast<int>(perfos.size()) >= NB_PERFOS_MAX)
                return false;
            perfos.push_back({lignes[static_cast<std::size_t>(ligne)].temps, ligne});
            ++tops;
            return true;
        };
        for (int i = debut;
             i < fin && static_cast<int>(perfos.size()) < NB_PERFOS_MAX && tops < ecarts.topsParVue; ++i)
        {
            LisseZigzag(lignes, i);
            // An ignored crossing does not move dernier, so the next one is still measured from
            // the last accepted top.
            if (!Croisement(lignes, i, stats.moyenneFront) ||
                (dernier != -1 && i - dernier <= ecarts.minimum))
                continue;
            // A perforation missed between two tops is put half way.
            if (dernier != -1 && i - dernier >= ecarts.maximum && !ajoute((i + dernier) / 2))
                continue;
            ajoute(i);
            dernier = i;
        }
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "\t\tiTopPerfo=%d\n",
                   static_cast<int>(perfos.size()));
        ++vues;
        // The end lies nearly LONGUEUR_VUE_MIN lines after the start, so each turn of the loop
        // moves forward.
        depuis = fin;
    }
    return vues > 0;
}

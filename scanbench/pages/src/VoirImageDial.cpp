/*
 * Turns packed three-colour words into a 24-bit image and saves it as a bitmap or as raw samples.
 * The constructors load the settings, and those given words build level tables from a histogram;
 * Raffraichir then draws the channels with their shift, levels and negative. The width is a
 * setting and the height follows from the buffer size, so a new width reshapes the image. A
 * ready-made image can be supplied instead, and Raffraichir then draws nothing. The destructor
 * stores the settings.
 */
#include "pages/VoirImageDial.h"

#include "pages/MotPixel.h"

#include "image/DescripteurImage.h"
#include "toolbase/Ini.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

constexpr const char* SECTION = "VOIR_IMAGE";
// The green box is kept under "VOIR_B" and the blue one under "VOIR_G": stored settings rely on it.
constexpr std::array<const char*, 3> CLES_VOIR = {"VOIR_R", "VOIR_B", "VOIR_G"};
constexpr std::array<const char*, 3> CLES_DECAL = {"DECAL_R", "DECAL_G", "DECAL_B"};
constexpr std::array<int, 3> VOIR_DEFAUT = {1, 0, 0};

// The 10-bit sample of a channel as the viewer reads it (blue from bits 0-9).
int Dix(std::uint32_t mot, int couleur)
{
    return static_cast<int>(SMotPixel::Decompose(mot, 10).Champ(couleur));
}

// Counts clip samples off one end of a histogram, from `debut` by `pas`.
void Ecrete(std::vector<int>& histo, int clip, int debut, int pas)
{
    // Bins of 3 and 5 with a clip of 4 become 0 and 4: the first gives 3, the next the remaining
    // 1.
    for (int b = debut; clip > 0 && b >= 0 && b < CVoirImageDial::NB_NIVEAUX; b += pas)
    {
        const int pris = std::min(histo[static_cast<std::size_t>(b)], clip);
        histo[static_cast<std::size_t>(b)] -= pris;
        clip -= pris;
    }
}

// Takes the histogram by value because the clipping changes it. Bins from NB_NIVEAUX up are not
// looked at.
CVoirImageDial::Table TableNiveaux(std::vector<int> histo, int clip)
{
    CVoirImageDial::Table table{};
    Ecrete(histo, clip, 0, 1);
    Ecrete(histo, clip, CVoirImageDial::NB_NIVEAUX - 1, -1);
    int lo = -1;
    int hi = -1;
    for (int b = 0; b < CVoirImageDial::NB_NIVEAUX; ++b)
        if (histo[static_cast<std::size_t>(b)] > 0)
        {
            if (lo < 0)
                lo = b;
            hi = b;
        }
    for (int l = 0; l < CVoirImageDial::NB_NIVEAUX; ++l)
    {
        // Fewer than two levels left: nothing to stretch.
        if (hi <= lo)
        {
            table[static_cast<std::size_t>(l)] = l;
            continue;
        }
        // Stretches lo..hi over the full range: with lo 100 and hi 612, level 356 gives 512, level
        // 50 is held at 0 and level 612 at 1023.
        const double v = double(l - lo) * 1024.0 / double(hi - lo);
        table[static_cast<std::size_t>(l)] = v < 0 ? 0 : v >= 1024 ? 1023 : static_cast<int>(v);
    }
    return table;
}

} // namespace

// The other constructors go through this one. The words are not copied, so the buffer must outlive
// the viewer. taille is in bytes and counts as 0 for a null buffer, which makes Hauteur 0.
CVoirImageDial::CVoirImageDial(const std::uint32_t* mots, std::size_t taille, CDib* bitmap,
                               std::string fichierIni)
    : m_pMots(mots), m_Taille(mots ? taille : 0), m_pBitmap(bitmap), m_FichierIni(std::move(fichierIni))
{
    Lecture_INI();
    if (!m_pBitmap)
    {
        m_pRendu = std::make_unique<CDib>(100, 100, 24);
        m_pRendu->Fill24Bits(0);
    }
}

CVoirImageDial::CVoirImageDial(const SDescripteurImage& buffer, int masque, std::string fichierIni)
    : CVoirImageDial(buffer.pPixels, buffer.dwTaille, nullptr, std::move(fichierIni))
{
    // The levels are sampled with the kept width, before the record's own width replaces it.
    ConstruitTables();
    // Keeps a masque of 0 or less out of the divisions. The shifts count words, as lines times
    // width: masque 1 gives 8 and 16 lines, 3 gives 2 and 5 by integer division. The destructor
    // stores them with the width, for the next viewer to load.
    const int m = std::max(masque, 1);
    m_Reglages.largeur = buffer.nLargeur;
    m_Reglages.decalage = {0, (8 / m) * buffer.nLargeur, (16 / m) * buffer.nLargeur};
}

CVoirImageDial::CVoirImageDial(const std::uint32_t* mots, std::size_t taille, std::string fichierIni)
    : CVoirImageDial(mots, taille, nullptr, std::move(fichierIni))
{
    // Without words the histograms stay empty and the tables leave the levels unchanged.
    ConstruitTables();
}

CVoirImageDial::CVoirImageDial(CDib* bitmap, std::string fichierIni)
    : CVoirImageDial(nullptr, 0, bitmap, std::move(fichierIni))
{
}

CVoirImageDial::~CVoirImageDial()
{
    Sauvegarde_INI();
}

void CVoirImageDial::Lecture_INI()
{
    // Also resets nega and autoNiveaux, which no key holds.
    m_Reglages = SReglages{};
    if (m_FichierIni.empty())
        return;
    const char* fichier = m_FichierIni.c_str();
    CIni ini;
    int hbd = 0;
    int hbf = 0;
    ini.Donne(&hbd, "HBD", 0, "TIMING_CCD", fichier);
    ini.Donne(&hbf, "HBF", 0, "TIMING_CCD", fichier);
    // The fallback width comes from the timing settings: HBD 100 and HBF 2149 give 2048.
    ini.Donne(&m_Reglages.largeur, "LARGEUR", hbf - hbd - 1, SECTION, fichier);
    for (int c = 0; c < 3; ++c)
    {
        const auto i = static_cast<std::size_t>(c);
        ini.Donne(&m_Reglages.decalage[i], CLES_DECAL[i], 0, SECTION, fichier);
        int voir = 0;
        ini.Donne(&voir, CLES_VOIR[i], VOIR_DEFAUT[i], SECTION, fichier);
        m_Reglages.voir[i] = voir != 0;
    }
}

void CVoirImageDial::Sauvegarde_INI() const
{
    if (m_FichierIni.empty())
        return;
    const char* fichier = m_FichierIni.c_str();
    CIni ini;
    ini.Affecte(m_Reglages.largeur, "LARGEUR", SECTION, fichier);
    for (std::size_t i = 0; i < 3; ++i)
        ini.Affecte(m_Reglages.decalage[i], CLES_DECAL[i], SECTION, fichier);
    for (std::size_t i = 0; i < 3; ++i)
        ini.Affecte(m_Reglages.voir[i] ? 1 : 0, CLES_VOIR[i], SECTION, fichier);
}

std::string CVoirImageDial::Donne_RepertoireInitial() const
{
    // With an error_code, a failure gives an empty path instead of an exception.
    std::error_code erreur;
    const std::string courant = std::filesystem::current_path(erreur).string();
    std::string rep = courant;
    if (!m_FichierIni.empty())
        CIni().Donne(rep, "REP_INITIAL", courant.c_str(), SECTION, m_FichierIni.c_str());
    return rep;
}

int CVoirImageDial::Hauteur() const
{
    // Keeps the division valid and lets callers stop at a height of 0.
    if (m_Reglages.largeur <= 0)
        return 0;
    // Counts whole rows: 1000000 bytes are 250000 words, so 250 rows at width 1000 and 249 at
    // 1001, the rest being dropped.
    return static_cast<int>(m_Taille / 4 / static_cast<std::size_t>(m_Reglages.largeur));
}

void CVoirImageDial::ConstruitTables()
{
    const int w = m_Reglages.largeur;
    const int h = Hauteur();
    // Blue is counted over its 12 bits; its first 1024 bins are the ones used.
    std::array<std::vector<int>, 3> histos{std::vector<int>(1024), std::vector<int>(1024),
                                           std::vector<int>(4096)};
    // Samples the middle of the image, about a tenth being left out on each side. With no rows the
    // loop does not run, so a null m_pMots is not read.
    for (int y = h / 10; y < 9 * h / 10; ++y)
        for (int x = w / 10; x < 9 * w / 10; ++x)
        {
            const SMotPixel p =
                SMotPixel::Decompose(m_pMots[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
            ++histos[0][p.rouge];
            ++histos[1][p.vert];
            ++histos[2][p.bleu];
        }
    // A hundredth of the sampled rows, used as a number of samples: 1000 rows give 8, fewer than
    // 125 give 0 and no clipping.
    const int clip = (9 * h / 10 - h / 10) / 100;
    for (std::size_t c = 0; c < 3; ++c)
        m_Tables[c] = TableNiveaux(std::move(histos[c]), clip);
}

const std::uint32_t* CVoirImageDial::Mot(int couleur, std::size_t k) const
{
    // With a shift of 8, pixel 8 takes word 0 and pixels 0 to 7 have none. Negative shifts count
    // as 0, so the index cannot pass k.
    const auto decalage = static_cast<std::size_t>(std::max(m_Reglages.decalage[std::size_t(couleur)], 0));
    return k < decalage ? nullptr : &m_pMots[k - decalage];
}

bool CVoirImageDial::Raffraichir()
{
    const int w = m_Reglages.largeur;
    const int h = Hauteur();
    if (m_pBitmap || !m_pMots || h <= 0)
        return false;
    // A change of size replaces the image, so a pointer to the earlier one is no longer valid.
    if (!m_pRendu || m_pRendu->Width() != w || m_pRendu->Height() != h)
        m_pRendu = std::make_unique<CDib>(w, h, 24);
    const SReglages& r = m_Reglages;
    // Bytes of a 24-bit pixel: blue, green, red.
    constexpr std::array<int, 3> OCTET = {2, 1, 0};
    for (int c = 0; c < 3; ++c)
    {
        const auto i = static_cast<std::size_t>(c);
        const Table& table = m_Tables[i];
        // Pixels without a word get 255 in red and 0 in green and blue, the reverse in negative.
        const int remplissage = (c == ROUGE) != r.nega ? 255 : 0;
        // Brings down the top eight bits of a 10-bit sample: 800 becomes 200. Table levels reach
        // the same scale through >> 2.
        const int decalageHaut = c == ROUGE ? 24 : c == VERT ? 14 : 2;
        for (int y = 0; y < h; ++y)
        {
            unsigned char* ligne = m_pRendu->PixelPtrTopLeft(0, y);
            for (int x = 0; x < w; ++x)
            {
                const std::size_t k = std::size_t(y) * std::size_t(w) + std::size_t(x);
                int v = 0;
                if (r.voir[i])
                {
                    const std::uint32_t* mot = Mot(c, k);
                    if (!mot)
                        v = remplissage;
                    else
                    {
                        v = r.autoNiveaux ? table[std::size_t(Dix(*mot, c))] >> 2
                                          : static_cast<int>((*mot >> decalageHaut) & 0xFF);
                        if (r.nega)
                            v = 255 - v;
                    }
                }
                ligne[3 * x + OCTET[i]] = static_cast<unsigned char>(v);
            }
        }
    }
    return true;
}

bool CVoirImageDial::EcritRaw(const std::string& chemin) const
{
    const int w = m_Reglages.largeur;
    const int h = Hauteur();
    if (!m_pMots || h <= 0)
        return false;
    std::ofstream fichier(chemin, std::ios::binary | std::ios::trunc);
    if (!fichier)
        return false;
    std::vector<unsigned char> ligne(std::size_t(w) * 6);
    // Rows go from the bottom up, with no header, so a reader has to know the width.
    for (int y = h - 1; y >= 0; --y)
    {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const std::uint32_t* mot = Mot(c, std::size_t(y) * std::size_t(w) + std::size_t(x));
                // Scales ten bits to sixteen: 1023 becomes 65472, written low byte first as C0 FF.
                // Shifts apply here, but levels, negative and channel choice do not.
                const unsigned s = mot ? static_cast<unsigned>(Dix(*mot, c)) << 6 : 0u;
                ligne[std::size_t(x) * 6 + std::size_t(c) * 2] = static_cast<unsigned char>(s & 0xFF);
                ligne[std::size_t(x) * 6 + std::size_t(c) * 2 + 1] = static_cast<unsigned char>(s >> 8);
            }
        fichier.write(reinterpret_cast<const char*>(ligne.data()),
                      static_cast<std::streamsize>(ligne.size()));
    }
    return static_cast<bool>(fichier);
}

bool CVoirImageDial::Sauver(const std::string& chemin)
{
    std::string extension = std::filesystem::path(chemin).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Raw output needs the words, so with a supplied image a .raw name still gets a bitmap. The
    // raw path returns before REP_INITIAL is stored.
    if (extension == ".raw" && !m_pBitmap)
        return EcritRaw(chemin);
    CDib* image = Donne_Image();
    if (!image || !image->WriteBMP(chemin.c_str()))
        return false;
    if (!m_FichierIni.empty())
        CIni().Affecte(std::filesystem::path(chemin).parent_path().string().c_str(), "REP_INITIAL", SECTION,
                       m_FichierIni.c_str());
    return true;
}

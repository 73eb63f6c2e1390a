// The APS frame finder on prescans of the simulated APS film: the strip acquired as a prescan
// acquires it (logarithmic tables, 8 steps a line, the carrier's window), reduced to the upper 8
// bits of its green samples, gives the film's frame count and each picture's centre.
#include "carriers/APSFindFrames.h"

#include <rasterlib/Dib.h>
#include <scannersim/FilmProfile.h>
#include <scannersim/SimScanner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Named apart: the tests of one folder are compiled in batches, where another ScannerSimule stands.
namespace aps_prescan
{

using Octets = std::vector<std::uint8_t>;

// The carrier's window on the CCD line, read one pixel in 8 as the prescan reads it.
constexpr std::uint32_t kFenetreDebut = 1600;
constexpr std::uint32_t kFenetreFin = 4200;
constexpr std::uint32_t kPasPrescan = 8;
constexpr std::uint32_t kPixels = (kFenetreFin - kFenetreDebut) / kPasPrescan;
// Green is read one line after blue on a forward acquisition.
constexpr std::size_t kRetardVert = 1;
// The perforation holes run this far from the film's far edge, this high across (CCD pixels).
constexpr double kTrouBordOppose = 300.0;
constexpr double kTrouHauteur = 200.0;
// The prescan's shift for the APS carrier (the carrier's LED to CCD distance, no offset).
constexpr int kDecalage = 102;
// The marks are placed to the row and green lags a line: a centre may be off by a row or two.
constexpr double kTolerancePrescan = 2.0;

void Le32(Octets& octets, std::size_t index, std::uint32_t valeur)
{
    for (int k = 0; k < 4; ++k)
        octets[4 * index + std::size_t(k)] = std::uint8_t(valeur >> (8 * k));
}

std::array<std::uint8_t, 16> Bloc(std::uint8_t genre, std::uint8_t commande, std::uint8_t p1,
                                  std::uint32_t p2, std::uint32_t longueur)
{
    std::array<std::uint8_t, 16> bloc{};
    bloc[0] = genre;
    bloc[2] = commande;
    bloc[3] = p1;
    for (int k = 0; k < 4; ++k)
    {
        bloc[6 + std::size_t(k)] = std::uint8_t(p2 >> (24 - 8 * k));
        bloc[10 + std::size_t(k)] = std::uint8_t(longueur >> (24 - 8 * k));
    }
    return bloc;
}

// The simulated scanner driven through its escapes on a clock of the test's own.
class ScannerSimule
{
  public:
    explicit ScannerSimule(const scannersim::FilmProfile& film)
        : m_Sim(Profil(), [this] { return m_Maintenant; })
    {
        m_Sim.LoadFilm(film);
    }

    void Controle(std::uint8_t commande, std::uint8_t p1, std::uint32_t p2 = 0, Octets donnees = {})
    {
        const auto bloc = Bloc(0x8B, commande, p1, p2, std::uint32_t(donnees.size()));
        ASSERT_EQ(m_Sim.Escape(0x1002, bloc.data(), 16, donnees.empty() ? nullptr : donnees.data(),
                               std::uint32_t(donnees.size()), nullptr),
                  0u)
            << "command " << int(commande);
    }

    std::uint32_t Etat(std::uint8_t commande)
    {
        const auto bloc = Bloc(0x89, commande, 0, 0, 4);
        std::array<std::uint8_t, 4> mot{};
        if (m_Sim.Escape(0x1003, bloc.data(), 16, mot.data(), 4, nullptr) != 0)
            return 0xFFFFFFFF;
        return std::uint32_t(mot[0]) | std::uint32_t(mot[1]) << 8 | std::uint32_t(mot[2]) << 16 |
               std::uint32_t(mot[3]) << 24;
    }

    // The colour channel's memory from its start, in chunks of at most 64 KiB.
    std::vector<std::uint32_t> LitCouleur(std::size_t mots)
    {
        Controle(0x0E, 0, 0);
        Octets octets;
        octets.reserve(4 * mots);
        while (octets.size() < 4 * mots)
        {
            Octets morceau(std::min<std::size_t>(4 * mots - octets.size(), 0x10000));
            const auto lecture =
                Bloc(0x88, std::uint8_t(octets.empty() ? 0x00 : 0x10), 0, 0, std::uint32_t(morceau.size()));
            EXPECT_EQ(m_Sim.Escape(0x1003, lecture.data(), 16, morceau.data(), std::uint32_t(morceau.size()),
                                   nullptr),
                      0u);
            octets.insert(octets.end(), morceau.begin(), morceau.end());
        }
        std::vector<std::uint32_t> resultat(mots);
        for (std::size_t i = 0; i < mots; ++i)
            resultat[i] = std::uint32_t(octets[4 * i]) | std::uint32_t(octets[4 * i + 1]) << 8 |
                          std::uint32_t(octets[4 * i + 2]) << 16 | std::uint32_t(octets[4 * i + 3]) << 24;
        return resultat;
    }

    void Attend(std::uint64_t ms) { m_Maintenant += ms; }

  private:
    static scannersim::SimProfile Profil()
    {
        scannersim::SimProfile profil;
        profil.booted = true;
        profil.carrier = scannersim::SimCarrier::Aps;
        return profil;
    }

    std::uint64_t m_Maintenant = 1000;
    scannersim::SimScanner m_Sim;
};

// The prescan's logarithmic tables: 300 levels of the 10-bit sample per density unit.
void ChargeTablesLog(ScannerSimule& scanner)
{
    for (std::uint8_t couleur = 0; couleur < 3; ++couleur)
        for (std::uint32_t premiere = 0; premiere < 4096; premiere += 64)
        {
            Octets bloc(128);
            for (std::uint32_t k = 0; k < 64; ++k)
            {
                const double i = double(premiere + k);
                const double valeur = i == 0 ? 65535.0 : std::log10(4096.0 / i) * 64.0 * 300.0;
                auto entree = std::uint32_t(std::clamp(std::trunc(valeur), 0.0, 65535.0));
                if (couleur == 2)
                    entree /= 4;
                bloc[2 * k] = std::uint8_t(entree);
                bloc[2 * k + 1] = std::uint8_t(entree >> 8);
            }
            scanner.Controle(0x7C, couleur, premiere, bloc);
        }
}

// A forward acquisition of the whole film, lamp on, as the prescan's record asks for it; gives
// the packed words line by line with the green samples realigned on the blue ones.
std::vector<std::uint32_t> PrescanApsLu(ScannerSimule& scanner, std::int32_t fin)
{
    Octets lampe(12, 0);
    Le32(lampe, 0, 12000);
    lampe[4] = 1;
    scanner.Controle(0x23, 0, 0, lampe);
    scanner.Controle(0x20, 1);
    scanner.Attend(2000);
    ChargeTablesLog(scanner);

    const std::uint32_t lignes = std::uint32_t(fin) / kPasPrescan;
    Octets fiche(132, 0);
    Le32(fiche, 2, 8);
    Le32(fiche, 3, 1);
    Le32(fiche, 4, 0);
    Le32(fiche, 5, std::uint32_t(fin));
    Le32(fiche, 6, lignes * kPixels * 4);
    const std::uint32_t temps[10] = {0,     6000,  kFenetreDebut, kFenetreFin, 14000,
                                     14000, 14000, 14000,         100,         20000};
    for (std::size_t i = 0; i < 10; ++i)
        Le32(fiche, 16 + i, temps[i]);
    Le32(fiche, 27, 0);
    Le32(fiche, 28, 2000);
    scanner.Controle(0x05, 0, 0, fiche);
    scanner.Controle(0x01, 0);
    for (int i = 0; i < 100000 && scanner.Etat(0x04) != 0; ++i)
        scanner.Attend(1000);
    EXPECT_EQ(scanner.Etat(0x04), 0u) << "the scan never ended";

    const auto mots = scanner.LitCouleur(std::size_t(lignes) * kPixels);
    std::vector<std::uint32_t> bande;
    for (std::size_t ligne = 0; ligne + kRetardVert < lignes; ++ligne)
        for (std::size_t x = 0; x < kPixels; ++x)
        {
            const std::uint32_t vert = mots[(ligne + kRetardVert) * kPixels + x] & (0x3FFu << 12);
            bande.push_back((mots[ligne * kPixels + x] & ~(0x3FFu << 12)) | vert);
        }
    return bande;
}

// The finder's image as the prescan builds it: bits 14 to 21 of the packed word.
std::unique_ptr<CDib> ImageVerte(const std::vector<std::uint32_t>& bande)
{
    const int hauteur = int(bande.size() / kPixels);
    auto image = std::make_unique<CDib>(int(kPixels), hauteur, 8);
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < int(kPixels); ++x)
            *image->PixelPtrTopLeft(x, y) =
                static_cast<unsigned char>(bande[std::size_t(y) * kPixels + std::size_t(x)] >> 14);
    return image;
}

scannersim::FilmProfile FilmAps(int vues)
{
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    scannersim::FilmProfile film;
    std::string erreur;
    EXPECT_TRUE(scannersim::LoadFilmProfile(
        std::filesystem::path(source ? source : ".") / "data" / "sim" / "aps-25.film", film, erreur))
        << erreur;
    film.frames = vues;
    return film;
}

class FindCentersPrescanTest : public ::testing::TestWithParam<int>
{
};

TEST_P(FindCentersPrescanTest, GivesTheFilmsFrameCountAndEachPicturesCentre)
{
    const scannersim::FilmProfile film = FilmAps(GetParam());
    ASSERT_GT(film.leaderDensity, 0.0) << "the shipped APS film's leader is exposed";
    ScannerSimule scanner(film);
    const double pas = film.frameLength + film.gap;
    const auto fin = std::int32_t(film.start + film.leader + film.frames * pas + film.trailer) / 8 * 8;
    const auto image = ImageVerte(PrescanApsLu(scanner, fin));
    ASSERT_FALSE(HasFailure());

    // The film's first rows show the perforation track and nothing else that stands out.
    {
        CDib copie(*image);
        CAPSFindFrames::SImage vue{int(copie.Width()), int(copie.Height()), copie.Pitch(),
                                   copie.PixelPtrTopLeft(0, 0), -copie.Pitch()};
        CAPSFindFrames::AplanitColonnes(vue);
        CAPSFindFrames::Binarise(vue);
        const double trou = film.left + film.width - kTrouBordOppose - kTrouHauteur / 2.0;
        EXPECT_NEAR(CAPSFindFrames::FindXPerfo(vue), (trou - kFenetreDebut) / kPasPrescan,
                    kTrouHauteur / 2.0 / kPasPrescan);
    }

    CAPSFindFrames finder;
    int nombre = -1;
    std::array<std::int32_t, CAPSFindFrames::NB_FRAMES_MAX> centres{};
    EXPECT_TRUE(finder.FindCenters(image.get(), nombre, centres, kDecalage));
    ASSERT_EQ(nombre, film.frames);
    for (int i = 0; i < nombre; ++i)
    {
        const double centre = (film.start + film.leader + i * pas + film.frameLength / 2) / kPasPrescan;
        EXPECT_NEAR(centres[std::size_t(i)], centre, kTolerancePrescan) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Films, FindCentersPrescanTest, ::testing::Values(15, 25, 40),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Frames" + std::to_string(info.param); });

} // namespace aps_prescan

// The prescan over-exposure compensation sweep on the simulated scanner, over the over-exposure film
// (medium 17): each value it gives the scanner adds light to the prescan it measures (the scan is left
// as it is), so the value it keeps per channel is the one where the prescan meets the scan on the film's
// zone. The film is dense enough that one converter level of black reads as a clear density change.
#include "SweepBench.h"

#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "testsupport/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace surex_sweep
{

constexpr int TEST_SUREX = 55;
// The prescans on the high prescan resolution (RESOLUTION 0).
constexpr int MASQUE_PRESCAN = 4;

using Moyennes = std::array<double, 3>;

// The means of the lines of the sweep's text file that follow the time and the given label.
std::vector<Moyennes> Lignes(const std::string& texte, const std::string& etiquette)
{
    std::vector<Moyennes> lignes;
    std::istringstream flux(texte);
    for (std::string ligne; std::getline(flux, ligne);)
    {
        const std::size_t debut = ligne.find("\t" + etiquette + "\t");
        Moyennes m{};
        if (debut != std::string::npos && std::sscanf(ligne.c_str() + debut + etiquette.size() + 2,
                                                      "%lf\t%lf\t%lf", &m[0], &m[1], &m[2]) == 3)
            lignes.push_back(m);
    }
    return lignes;
}

struct SBalayage
{
    std::array<int, 3> noirPrescan; // converter levels the black moves by during the prescan's sweep
    int iterations;
    int minimum;
    int maximum;
    int photo;
};

// One whole sweep on a fresh scanner: every value taken as many times as asked, the text file's header
// and lines, the prescan lighter at each value, and the kept triple left in the parameter set. Gives
// the triple kept.
TripletInt Balaye(const SBalayage& c)
{
    sweep::SweepBench b;
    b.bench.r.Sim().SetPrescanBlack(c.noirPrescan);
    const std::string section = b.bench.Test(TEST_SUREX).Donne_NomSection();
    b.bench.r.Write("Constantes/scanbench_diag.cst",
                    "[" + section + "]\nPREHEAT_SECONDS=0\nMAX_ITERATION=" + std::to_string(c.iterations) +
                        "\nMIN_COMPENSATION=" + std::to_string(c.minimum) + "\nMAX_COMPENSATION=" +
                        std::to_string(c.maximum) + "\nFRAME_TO_ANALYSE=" + std::to_string(c.photo) + "\n");
    const sweep::SFin fin = b.Lance(TEST_SUREX);
    EXPECT_EQ(fin.etat, CDiagnostic::ETAT_ACCEPTE) << fin.resultat << fin.DernieresLignes();
    TripletInt gardees{};
    EXPECT_EQ(std::sscanf(fin.resultat.c_str(), "OK: Prescan Darkness Comp.:R=%d G=%d B=%d", &gardees[0],
                          &gardees[1], &gardees[2]),
              3)
        << fin.resultat;
    // The scanner keeps them for its high-resolution prescans, which the next prescan takes.
    EXPECT_EQ(b.bench.scanner->Donne_GestionDonnees()->Donne_CompensationPrescan(MASQUE_PRESCAN), gardees);

    // Every value, each as many times as asked: the launches count them, the last one says so.
    const int acquisitions = (c.maximum - c.minimum + 1) * c.iterations;
    char derniere[96];
    std::snprintf(derniere, sizeof derniere, "Launch next scan %d/%d ... for compensation %d: %d/%d",
                  acquisitions, acquisitions, c.maximum, c.iterations, c.iterations);
    EXPECT_NE(std::find(fin.log.begin(), fin.log.end(), derniere), fin.log.end()) << fin.DernieresLignes(40);

    char nom[32];
    std::snprintf(nom, sizeof nom, "/SurExComp_%04d.txt", c.photo);
    const std::string texte = testsupport::read_file(b.bench.Manager().Donne_DiagnosticFolder() +
                                                     b.bench.manager->Donne_NomScanner() + nom);
    char entete[512];
    std::snprintf(entete, sizeof entete,
                  "\t\tSurEx Prescan Compensation\nRésolution = HR\nASPK = Non\nNombre d'itérations = %d\n"
                  "Force calibration: Non\nPhoto analysée: %d\n"
                  "Zone analysée(en pixel prescan): (60,50)(110,100)\n"
                  "Sauvegarde prescan densite:\tAucun\nSauvegarde prescan rendu:\tAucun\n"
                  "Sauvegarde scan densite:\tAucun\nSauvegarde scan rendu:\t\tAucun\n",
                  c.iterations, c.photo);
    EXPECT_EQ(texte.substr(0, std::string(entete).size()), entete) << texte;
    const std::vector<Moyennes> prescans = Lignes(texte, "Prescan image densite");
    const std::vector<Moyennes> scans = Lignes(texte, "Scan Image Densité");
    EXPECT_EQ(prescans.size(), static_cast<std::size_t>(acquisitions)) << texte;
    EXPECT_EQ(scans.size(), static_cast<std::size_t>(acquisitions)) << texte;
    const std::size_t n = std::min(prescans.size(), scans.size());
    for (std::size_t canal = 0; canal < 3; ++canal)
    {
        SCOPED_TRACE("channel " + std::to_string(canal));
        // More compensation, more light on the prescan: its densities fall from one value to the next.
        // The scan takes none: once the lamp has settled after the first, every scan reads the same.
        for (std::size_t i = 1; i < n; ++i)
        {
            if (i % static_cast<std::size_t>(c.iterations) == 0)
            {
                EXPECT_LT(prescans[i][canal], prescans[i - 1][canal]) << texte;
            }
            EXPECT_DOUBLE_EQ(scans[i][canal], scans[n - 1][canal]) << texte;
        }
    }
    return gardees;
}

// The compensation a scanner needs moves, channel by channel, by as many levels as its converters' black
// sits off during the prescan: the kept triple of a scanner whose black sits lower is the healthy one's
// raised by that much.
TEST(SurExSweep, TheKeptCompensationFollowsThePrescansBlack)
{
    const TripletInt sain = Balaye({{0, 0, 0}, 1, -2, 4, 0});
    constexpr std::array<int, 3> DECALAGE{-2, 1, -1};
    constexpr int MINIMUM = -1;
    constexpr int MAXIMUM = 4;
    TripletInt attendu{};
    for (std::size_t c = 0; c < 3; ++c)
    {
        attendu[c] = sain[c] - DECALAGE[c];
        // Inside the swept values, where a better one on either side would show.
        ASSERT_GT(attendu[c], MINIMUM) << c;
        ASSERT_LT(attendu[c], MAXIMUM) << c;
    }
    EXPECT_EQ(Balaye({DECALAGE, 2, MINIMUM, MAXIMUM, 1}), attendu);
}

} // namespace surex_sweep

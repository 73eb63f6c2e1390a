// The prescan over-exposure compensation sweep on the simulated scanner: each value it gives the
// scanner changes the prescan it measures (the scan is left as it is), so the value it keeps per
// channel is the one where the prescan meets the scan on the film's zone.
#include "SweepBench.h"

#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "testsupport/Files.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace surex_sweep
{

constexpr int TEST_SUREX = 55;
constexpr int MINIMUM = -2;
constexpr int MAXIMUM = 4;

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

TEST(SurExSweep, EachCompensationLightensThePrescanAndTheKeptOneMeetsTheScan)
{
    sweep::SweepBench b;
    const std::string section = b.bench.Test(TEST_SUREX).Donne_NomSection();
    b.bench.r.Write("Constantes/scanbench_diag.cst",
                    "[" + section + "]\nPREHEAT_SECONDS=0\nMAX_ITERATION=1\nMIN_COMPENSATION=" +
                        std::to_string(MINIMUM) + "\nMAX_COMPENSATION=" + std::to_string(MAXIMUM) + "\n");
    const sweep::SFin fin = b.Lance(TEST_SUREX);
    ASSERT_EQ(fin.etat, CDiagnostic::ETAT_ACCEPTE) << fin.resultat << fin.DernieresLignes();

    CDiagnosticManager& manager = b.bench.Manager();
    const std::string texte = testsupport::read_file(
        manager.Donne_DiagnosticFolder() + b.bench.manager->Donne_NomScanner() + "/SurExComp_0000.txt");
    const std::vector<Moyennes> prescans = Lignes(texte, "Prescan image densite");
    const std::vector<Moyennes> scans = Lignes(texte, "Scan Image Densité");
    const std::size_t valeurs = MAXIMUM - MINIMUM + 1;
    ASSERT_EQ(prescans.size(), valeurs) << texte;
    ASSERT_EQ(scans.size(), valeurs) << texte;
    for (std::size_t c = 0; c < 3; ++c)
    {
        SCOPED_TRACE("channel " + std::to_string(c));
        // More compensation, more light on the prescan: its densities never rise and end lower than
        // they began; the scan takes no compensation.
        for (std::size_t i = 1; i < valeurs; ++i)
        {
            EXPECT_LE(prescans[i][c], prescans[i - 1][c]) << texte;
            EXPECT_DOUBLE_EQ(scans[i][c], scans[0][c]) << texte;
        }
        EXPECT_LT(prescans[valeurs - 1][c], prescans[0][c]) << texte;
    }
    // The value kept per channel is the first whose prescan lies nearest the scan.
    std::array<int, 3> gardees{};
    for (std::size_t c = 0; c < 3; ++c)
    {
        std::size_t meilleure = 0;
        for (std::size_t i = 1; i < valeurs; ++i)
            if (std::fabs(prescans[i][c] - scans[i][c]) <
                std::fabs(prescans[meilleure][c] - scans[meilleure][c]))
                meilleure = i;
        gardees[c] = MINIMUM + static_cast<int>(meilleure);
    }
    char attendu[80];
    std::snprintf(attendu, sizeof attendu, "OK: Prescan Darkness Comp.:R=%d G=%d B=%d", gardees[0],
                  gardees[1], gardees[2]);
    EXPECT_EQ(fin.resultat, attendu) << texte;
    // The scanner keeps them for its high-resolution prescans, which the next prescan takes.
    EXPECT_EQ(b.bench.scanner->Donne_GestionDonnees()->Donne_CompensationPrescan(4),
              (TripletInt{gardees[0], gardees[1], gardees[2]}));
}

} // namespace surex_sweep

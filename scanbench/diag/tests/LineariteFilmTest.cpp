// The linearity and saturation quantification run whole on the simulated scanner over the linearity
// film: the crosses found on each analysed prescan place the patches, and the target file's means follow
// the densities the film gives its patches. The driver's log codes count 300 per decade of density and
// the measure reads them four times over, so two patches' means differ by 1200 per unit of density, in
// the prescan as in the scan.
#include "SweepBench.h"

#include "platform/profile.h"

#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace linearite_film
{

constexpr int TEST_QUANTIF = 264;
constexpr int TEST_CONTROLE = 56;
constexpr const char* FILM = "135-lin-sat-4";
constexpr double PAR_DENSITE = 4.0 * 300.0;
// The patches' edges blur and the codes are whole: a mean may stray this much density from the film's.
constexpr double TOLERANCE_DENSITE = 0.03;

struct SVue
{
    int vue;
    int code;
};
constexpr SVue VUES[] = {{0, 3}, {2, 5}};
constexpr char PATCHS[] = {'C', 'M', 'J', 'G'};
constexpr char CANAUX[] = {'R', 'V', 'B'};
constexpr char GENRES[] = {'P', 'S'};

scannersim::FilmProfile Film()
{
    scannersim::FilmProfile film;
    std::string erreur;
    EXPECT_TRUE(scannersim::LoadFilmProfile(
        ScanBenchRoot::SourceData() / "sim" / (std::string(FILM) + ".film"), film, erreur))
        << erreur;
    return film;
}

double Densite(const scannersim::FilmProfile& film, int vue, int patch, int canal)
{
    return film.chartPatches[static_cast<std::size_t>(patch)].density[static_cast<std::size_t>(canal)] +
           film.chartPatchStep * vue;
}

class LineariteFilm : public ::testing::Test
{
  protected:
    // One quantification of frames 0 and 2 (codes 3 and 5), one acquisition, over the sweep's target.
    void Quantifie()
    {
        const std::string section = b.bench.Test(TEST_QUANTIF).Donne_NomSection();
        // The first of a key's lines counts: these before the sweep's. The control's tolerances: one code
        // of the driver against the quantification, three between the scan and the prescan of one run
        // (their spread differs a little on the densest patches).
        std::string controle =
            "[" + b.bench.Test(TEST_CONTROLE).Donne_NomSection() + "]\nPREHEAT_SECONDS=0\n";
        for (const SVue& v : VUES)
            for (const char* cle : {"TOL_DG_", "TOL_CLR_", "TOL_PORT_CLR_PSC_SC_", "TOL_DG_PSC_SC_"})
                controle += cle + std::to_string(v.code) + "=4\n";
        for (const SVue& v : VUES)
            controle += "TOL_FIDEL_CLR_PSC_SC_" + std::to_string(v.code) + "=12\n";
        b.bench.r.Write("Constantes/scanbench_diag.cst", "[" + section +
                                                             "]\nPREHEAT_SECONDS=0\nFRAMES_TO_ANALYSE=5\n"
                                                             "MAX_ITERATION=1\nCODE_VUE_02=5\n" +
                                                             sweep::MIRE_LINEARITE + controle);
        fin = b.Lance(TEST_QUANTIF);
        cible = b.bench.Test(TEST_QUANTIF).Donne_Quantif().Donne_DossierResultats() +
                "/Quantification1000Target.cst";
    }

    double Moyenne(char genre, int code, int patch, int canal) const
    {
        const std::string cle =
            std::string("Q") + genre + std::to_string(code) + PATCHS[patch] + CANAUX[canal] + "MOY";
        const auto valeur = platform::profile_read(cible, "Q-RESULTS", cle);
        EXPECT_TRUE(valeur.has_value()) << cle;
        return valeur ? std::stod(*valeur) : 0.0;
    }

    sweep::SweepBench b;
    sweep::SFin fin;
    std::string cible;
};

TEST_F(LineariteFilm, TheTargetsMeansFollowThePatchDensitiesOfTheFilm)
{
    Quantifie();
    ASSERT_EQ(fin.etat, CDiagnostic::ETAT_ACCEPTE) << fin.resultat << fin.DernieresLignes();
    for (const std::string& ligne : fin.log)
        EXPECT_EQ(ligne.find("not found"), std::string::npos) << ligne;
    const scannersim::FilmProfile film = Film();
    ASSERT_EQ(film.chartPatches.size(), 4u);
    constexpr int GRIS = 3;
    for (const char genre : GENRES)
        for (int canal = 0; canal < 3; ++canal)
        {
            for (const SVue& v : VUES)
                for (int patch = 0; patch < GRIS; ++patch)
                {
                    SCOPED_TRACE(std::string(1, genre) + " frame " + std::to_string(v.vue) + " patch " +
                                 PATCHS[patch] + " channel " + CANAUX[canal]);
                    // Against the grey of the same picture: the patch's own colour.
                    EXPECT_NEAR(Moyenne(genre, v.code, patch, canal) - Moyenne(genre, v.code, GRIS, canal),
                                PAR_DENSITE *
                                    (Densite(film, v.vue, patch, canal) - Densite(film, v.vue, GRIS, canal)),
                                PAR_DENSITE * TOLERANCE_DENSITE);
                }
            // From one analysed frame to the other: the film's step.
            for (int patch = 0; patch <= GRIS; ++patch)
                EXPECT_NEAR(
                    Moyenne(genre, VUES[1].code, patch, canal) - Moyenne(genre, VUES[0].code, patch, canal),
                    PAR_DENSITE *
                        (Densite(film, VUES[1].vue, patch, canal) - Densite(film, VUES[0].vue, patch, canal)),
                    PAR_DENSITE * TOLERANCE_DENSITE)
                    << genre << " patch " << PATCHS[patch] << " channel " << CANAUX[canal];
        }
}

// The control right after the quantification, on the same film, measures the same greys.
TEST_F(LineariteFilm, AControlRightAfterTheQuantificationPassesWithSmallTolerances)
{
    Quantifie();
    ASSERT_EQ(fin.etat, CDiagnostic::ETAT_ACCEPTE) << fin.resultat << fin.DernieresLignes();
    b.bench.op.dossierChoisi = b.bench.Test(TEST_QUANTIF).Donne_Quantif().Donne_DossierResultats();
    const sweep::SFin controle = b.Lance(TEST_CONTROLE);
    EXPECT_EQ(controle.etat, CDiagnostic::ETAT_ACCEPTE) << controle.resultat << controle.DernieresLignes();
    EXPECT_EQ(controle.resultat, "OK");
    int lignes = 0;
    for (const std::string& ligne : controle.log)
        if (ligne.rfind("EcartDg[P][5] = ", 0) == 0 || ligne.rfind("EcartPscScFidelDom[B][3] = ", 0) == 0)
        {
            EXPECT_NE(ligne.find(" OK"), std::string::npos) << ligne;
            ++lignes;
        }
    EXPECT_EQ(lignes, 2) << controle.DernieresLignes();
}

} // namespace linearite_film

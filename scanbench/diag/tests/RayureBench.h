#pragma once

#include "AnalyseBench.h"

#include "platform/clock.h"
#include "platform/profile.h"

#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr int TEST_RAYURE_135 = 54;
inline constexpr UINT CLIC_ABORT = WM_APP + 100;

// The scratch and ASPK efficacy tests whole on the simulated scanner: the medium asked, the film
// loaded, the passes through the carrier, and the evaluations the scan ends run.
class RayureRoute : public ::testing::Test
{
  protected:
    RayureRoute()
    {
        bench.Serial();
        bench.RouteToCurrentTest();
        const std::function<void(const MSG&)> page = bench.route;
        // The operator clicks Abort while the first pass is evaluated, when a case asks for it.
        bench.route = [this, page](const MSG& message)
        {
            CDiagnostic* test = bench.Manager().Donne_Diagnostic(bench.Manager().Donne_TestCourant());
            if (message.message == CLIC_ABORT && test)
            {
                test->Abort(bench.fenetre);
                return;
            }
            if (message.message == WM_APP + 5 && abandonAuPremierPassage && test &&
                test->Donne_EtapeAcquisition() == 0)
                platform::WindowRegistry::instance().post(bench.fenetre, CLIC_ABORT, 0, 0);
            page(message);
        };
    }

    static scannersim::FilmProfile Film(const std::string& nom)
    {
        scannersim::FilmProfile film;
        std::string erreur;
        EXPECT_TRUE(
            scannersim::LoadFilmProfile(ScanBenchRoot::SourceData() / "sim" / (nom + ".film"), film, erreur))
            << erreur;
        return film;
    }

    // A strip of the film's first pictures: the last pass scans every picture of the medium, which the
    // case makes as long as the strip (the catalogue's 24 exposures cost a minute a pass).
    static scannersim::FilmProfile Bande(scannersim::FilmProfile film, int vues = 4)
    {
        film.frames = vues;
        return film;
    }

    void Constante(int id, const char* cle, const std::string& valeur)
    {
        const std::string fichier = bench.Manager().Donne_FichierConstantes();
        platform::profile_write(fichier, bench.Test(id).Donne_NomSection(), cle, valeur.c_str());
        platform::profile_flush(fichier);
    }

    // The test run from the page, the film loaded when the medium is asked, until its verdict.
    CDiagnostic& Lance(int id, const scannersim::FilmProfile& film)
    {
        bench.op.reponsesMedia.push_back({true, [this, film] { bench.r.Sim().LoadFilm(film); }});
        return bench.RunToTheEnd(id);
    }

    int Logged(const std::string& debut) const
    {
        const std::vector<std::string> lignes = bench.page.LogTexts();
        return static_cast<int>(std::count_if(lignes.begin(), lignes.end(),
                                              [&](const std::string& l) { return l.rfind(debut, 0) == 0; }));
    }
    bool Diagnostic(const std::string& nom) const
    {
        return std::filesystem::exists(bench.r.File("Diagnostics/" + nom));
    }

    // One run of the scratch test of 135 on a film, with its parameters (none: the default) and the
    // operator's Abort during the first pass's evaluation, against its verdict and its passes.
    struct SCasRayure
    {
        const char* nom;
        scannersim::FilmProfile film;
        std::optional<int> iterations;
        std::optional<int> hauteur;
        bool abandon;
        const char* resultat;
        int passages;
    };
    void VerifieRayure(const SCasRayure& c)
    {
        Constante(TEST_RAYURE_135, "NB_ITERATIONS", c.iterations ? std::to_string(*c.iterations) : "");
        Constante(TEST_RAYURE_135, "ACCEPTED_SCRATCH_HEIGHT_IN_PIXEL",
                  c.hauteur ? std::to_string(*c.hauteur) : "");
        abandonAuPremierPassage = c.abandon;
        bench.page.log.clear();
        std::filesystem::remove_all(bench.r.File("Diagnostics"));
        bench.Test(TEST_RAYURE_135).Donne_Media().Affecte_NbVues(c.film.frames);
        CDiagnostic& test = Lance(TEST_RAYURE_135, c.film);
        const bool accepte = std::string(c.resultat).rfind("OK", 0) == 0;
        EXPECT_EQ(test.Donne_Resultat(), c.resultat) << c.nom;
        EXPECT_EQ(test.IsAccepted(), accepte) << c.nom;
        EXPECT_EQ(test.IsRejected(), !accepte) << c.nom;
        EXPECT_EQ(Logged("--------- Scan number "), c.passages) << c.nom;
        // The photo's infrared as searched, and the thresholded and filtered picture of a scratch.
        EXPECT_TRUE(Diagnostic("ScratchIR_00.bmp")) << c.nom;
        EXPECT_EQ(Diagnostic("Scratch02.jpg"), std::string(c.resultat).rfind("FAIL", 0) == 0) << c.nom;
    }

    DiagBench bench;
    BenchAnalysis analyse{bench};
    bool abandonAuPremierPassage = false;
};

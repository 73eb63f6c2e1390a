#include "AnalyseBench.h"

#include "carriers/PasseVue.h"
#include "rasterlib/Dib.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/Ini.h"

#include "platform/clock.h"
#include "platform/profile.h"

#include <scannersim/FilmProfile.h>
#include <scannersim/SimLens.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace nettete_route
{

// The sharpness tests whole on the simulated scanner: the medium asked, the target film loaded under
// the lens a case sets, prescan and scan, then the evaluation the scan end runs.
class NetteteRoute : public ::testing::Test
{
  protected:
    NetteteRoute() : precedent(CIni::Donne_NomFicIniApplication())
    {
        bench.Serial();
        CIni::Affecte_NomFicIniApplication(bench.r.File("Parametres/scanbench.ini"));
        bench.RouteToCurrentTest();
    }
    ~NetteteRoute() override
    {
        bench.manager.reset();
        CIni::Affecte_NomFicIniApplication(precedent);
    }

    // The carrier of that type (0 135, 1 APS, 2 120) in the scanner, once the scanner object has it.
    void Porteur(int type)
    {
        bench.r.Sim().InsertCarrier(static_cast<scannersim::SimCarrier>(type));
        const auto pret = [&]
        {
            CPasseVue* passeVue = bench.scanner->Donne_PasseVueCourante();
            return passeVue && passeVue->Donne_Type() == type;
        };
        for (int i = 0; i < 300 && !pret(); ++i)
            Sleep(100);
        ASSERT_TRUE(pret()) << type;
    }

    // The test run from the page, the film inserted when the medium is asked, until its verdict.
    CDiagnostic& Lance(int id, const std::string& film, const scannersim::SimLens& lens)
    {
        bench.r.Sim().SetLens(lens);
        // The scanner object learns of its carrier on the driver's thread, and the tests that want one ask
        // for it at once: the carrier is in place before the technician starts a test.
        bench.AttendPasseVue(true, 300);
        bench.op.reponsesMedia.push_back({true, [this, film] { bench.r.LoadFilm(film); }});
        return bench.RunToTheEnd(id);
    }

    DiagBench bench;
    BenchAnalysis analyse{bench};
    std::string precedent;
};

// The technician types the film's sharpness maximum into the sheet, as written on the film.
std::function<void(CDiagnostic&)> TapeMax(double max)
{
    return [max](CDiagnostic& test)
    {
        for (const auto& outil : test.Donne_Outils())
            outil->netteteMax = max;
    };
}

TEST_F(NetteteRoute, APreSharpJudgesTheMiddleAgainstTheFilmsSharpMax)
{
    struct SCas
    {
        std::array<double, 3> defocus;
        bool accepte;
        const char* debut;
    };
    const SCas cas[] = {{{0, 0, 0}, true, "Middle Sharp OK ("}, {{0, 4, 0}, false, "Middle Sharp BAD ("}};
    for (const SCas& c : cas)
    {
        scannersim::SimLens lens;
        lens.defocus = c.defocus;
        bench.op.reponsesMesures.push_back(TapeMax(100));
        CDiagnostic& test = Lance(35, "sharp-135", lens);
        EXPECT_EQ(test.IsAccepted(), c.accepte) << test.Donne_Resultat();
        EXPECT_EQ(test.Donne_Resultat().rfind(c.debut, 0), 0u) << test.Donne_Resultat();
        EXPECT_EQ(test.GetMeasure("Max"), 100.0);
    }
    EXPECT_EQ(bench.op.medias, (std::vector<std::string>{"Color Target", "Color Target"}));
}

TEST_F(NetteteRoute, TopAgainstBottomFollowsTheLensTilt)
{
    struct SCas
    {
        std::array<double, 3> defocus;
        const char* resultat;
    };
    const SCas cas[] = {
        {{0, 0, 3}, "Top is more sharp than Bottom, please adjust the bottom screw"},
        {{3, 0, 0}, "Bottom is more sharp than Top, please adjust the top screw"},
    };
    for (const SCas& c : cas)
    {
        scannersim::SimLens lens;
        lens.defocus = c.defocus;
        CDiagnostic& test = Lance(47, "sharp-135", lens);
        EXPECT_EQ(test.Donne_Resultat(), c.resultat);
        EXPECT_TRUE(test.IsRejected());
    }
}

TEST_F(NetteteRoute, TheCoeffGFollowsTheLensMagnification)
{
    // The expected distance written on the film, and its sharpness maximum known from earlier runs.
    bench.op.valeurEntree = 1000;
    platform::profile_write(bench.r.File("Parametres/scanbench.ini"), "135_TARGET_EXPECTED_VALUES",
                            "EXPECTED_SHARPMAX", "50");
    platform::profile_flush(bench.r.File("Parametres/scanbench.ini"));
    // An earlier run learned where the crosses are, a few pixels off.
    const std::string reglages = bench.r.File("Parametres/scanbench_diag.ini");
    const std::string section = bench.Test(46).Donne_NomSection();
    for (const auto& [cle, valeur] : {std::pair<const char*, const char*>{"REFERENCE_TOP_CROSS_X", "3420"},
                                      {"REFERENCE_TOP_CROSS_Y", "985"},
                                      {"REFERENCE_BOTTOM_CROSS_X", "3435"}})
        platform::profile_write(reglages, section, cle, valeur);
    platform::profile_flush(reglages);
    struct SCas
    {
        double grandissement;
        bool accepte;
        const char* debut;
    };
    const SCas cas[] = {
        {1.0, true, "Sharp and CoeffG are OK"},
        {1.01, false, "CoeffG too large ("},
        {0.99, false, "CoeffG too small ("},
    };
    for (const SCas& c : cas)
    {
        scannersim::SimLens lens;
        lens.magnification = c.grandissement;
        CDiagnostic& test = Lance(46, "sharp-135", lens);
        EXPECT_EQ(test.IsAccepted(), c.accepte) << test.Donne_Resultat();
        EXPECT_EQ(test.Donne_Resultat().rfind(c.debut, 0), 0u) << test.Donne_Resultat();
        EXPECT_NEAR(test.GetMeasure("Measured"), 1000 * c.grandissement, 1.0);
        EXPECT_EQ(test.GetMeasure("Expected"), 1000.0);
        EXPECT_EQ(bench.Test(38).IsAccepted(), c.accepte);
        EXPECT_EQ(bench.Test(39).IsAccepted(), c.accepte);
    }
    // Found where they were looked for, and learned.
    EXPECT_TRUE(bench.op.feuillesOutils.empty());
    platform::profile_flush(reglages);
    const std::string haut = platform::profile_read(reglages, section, "REFERENCE_TOP_CROSS_X").value_or("");
    EXPECT_NE(haut, "3420");
    EXPECT_EQ(platform::profile_read(reglages, section, "REFERENCE_BOTTOM_CROSS_X").value_or(""), haut);
}

// The APS target turned round before it is measured, and the 120 one scanned at every second pixel of
// the line across: the crosses are found where earlier runs learned them and measure the distance
// written on the film.
TEST_F(NetteteRoute, TheApsAnd120TargetsMeasureTheirCoeffGToo)
{
    bench.op.valeurEntree = 1000;
    struct SCas
    {
        int test;
        int porteur;
        const char* theme;
        const char* film;
        int hautX, hautY;
        double grandissement;
        const char* debut;
    };
    const SCas cas[] = {
        {76, 1, "APS", "sharp-aps", 2850, 625, 1.0, "Sharp and CoeffG are OK"},
        {102, 2, "120", "sharp-120", 2670, 350, 1.0, "Sharp and CoeffG are OK"},
        {102, 2, "120", "sharp-120", 2670, 350, 1.01, "CoeffG too large ("},
    };
    const std::string reglages = bench.r.File("Parametres/scanbench_diag.ini");
    for (const SCas& c : cas)
    {
        Porteur(c.porteur);
        platform::profile_write(bench.r.File("Parametres/scanbench.ini"),
                                std::string(c.theme) + "_TARGET_EXPECTED_VALUES", "EXPECTED_SHARPMAX", "50");
        platform::profile_flush(bench.r.File("Parametres/scanbench.ini"));
        const std::string section = bench.Test(c.test).Donne_NomSection();
        platform::profile_write(reglages, section, "REFERENCE_TOP_CROSS_X", std::to_string(c.hautX).c_str());
        platform::profile_write(reglages, section, "REFERENCE_TOP_CROSS_Y", std::to_string(c.hautY).c_str());
        platform::profile_write(reglages, section, "REFERENCE_BOTTOM_CROSS_X",
                                std::to_string(c.hautX).c_str());
        platform::profile_flush(reglages);
        scannersim::SimLens lens;
        lens.magnification = c.grandissement;
        CDiagnostic& test = Lance(c.test, c.film, lens);
        EXPECT_EQ(test.Donne_Resultat().rfind(c.debut, 0), 0u) << c.film << ": " << test.Donne_Resultat();
        EXPECT_NEAR(test.GetMeasure("Measured"), 1000 * c.grandissement, 1.0) << c.film;
    }
    EXPECT_TRUE(bench.op.feuillesOutils.empty());
}

TEST_F(NetteteRoute, AnApsFilmLoadedReversedIsTurnedBeforeTheEvaluation)
{
    Porteur(1);
    for (const char* film : {"sharp-aps", "sharp-aps-reversed"})
    {
        CDiagnostic& test = Lance(77, film, scannersim::SimLens{});
        EXPECT_EQ(test.Donne_Resultat(), "Top and Bottom Sharpness are ok") << film;
        EXPECT_TRUE(test.IsAccepted()) << film;
        // The target's orientation mark where it belongs once the scans are turned.
        EXPECT_TRUE(test.VerifieOrientationAps()) << film;
    }
}

TEST_F(NetteteRoute, TheWhiteEdgeOffsetIsWhereTheTechnicianSeesTheEdgeStart)
{
    Porteur(2);
    // The technician marks the first row of the white edge down the picture's middle.
    const auto marque = [](CDiagnostic& test)
    {
        for (const auto& outil : test.Donne_Outils())
        {
            const CDib& image = *outil->Donne_Image();
            const int x = outil->Donne_Largeur() / 2;
            int y = 0;
            while (y < outil->Donne_Hauteur() / 4 && image.PixelPtrTopLeft(x, y)[1] < 128)
                ++y;
            outil->place = true;
            outil->placee = CPoint(x, y);
        }
    };
    struct SCas
    {
        int masque;
        int offset;
    };
    for (const SCas c : {SCas{0, 0}, SCas{40, 20}})
    {
        scannersim::FilmProfile film;
        std::string erreur;
        ASSERT_TRUE(
            scannersim::LoadFilmProfile(ScanBenchRoot::SourceData() / "sim" / "sharp-120.film", film, erreur))
            << erreur;
        film.sharpWhiteEdge = c.masque;
        bench.r.Sim().SetLens({});
        bench.op.reponsesMedia.push_back({true, [this, film] { bench.r.Sim().LoadFilm(film); }});
        bench.op.reponsesMesures.push_back(marque);
        CDiagnostic& test = bench.RunToTheEnd(301);
        EXPECT_EQ(test.GetMeasure("Offset"), c.offset);
        EXPECT_EQ(test.IsAccepted(), c.offset == 0);
    }
}

} // namespace nettete_route

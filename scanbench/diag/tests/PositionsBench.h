#pragma once

#include "DiagBench.h"

#include "carriers/PasseVue.h"
#include "rasterlib/Dib.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

#include "platform/gdi_constants.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

// The evaluations of positions on the simulated scanner: no carrier in the device, the scanner
// object given the carrier a case asks for, the pictures put where the catches put them.
class PositionsBench
{
  public:
    PositionsBench()
    {
        Carrier(-1);
        bench.Manager();
        bench.Serial();
    }

    // The carrier of that type (0 135, 1 APS, 2 120, 3 slide, -1 none) in the simulated scanner, once
    // the scanner object has set it up.
    CPasseVue* Carrier(int type)
    {
        bench.r.Sim().InsertCarrier(static_cast<scannersim::SimCarrier>(type));
        const auto pret = [&]
        {
            CPasseVue* passeVue = bench.scanner->Donne_PasseVueCourante();
            return type == -1 ? !passeVue : passeVue && passeVue->Donne_Type() == type;
        };
        for (int i = 0; i < 300 && !pret(); ++i)
            Sleep(100);
        EXPECT_TRUE(pret()) << type;
        return bench.scanner->Donne_PasseVueCourante();
    }

    // A running test of the catalogue, as the acquisition road leaves it for its evaluation.
    CDiagnostic& Running(int id)
    {
        CDiagnostic& test = bench.Test(id);
        test.ReleaseImages();
        test.Affecte_Resultat("");
        test.Affecte_EtapeAcquisition(0);
        test.SetStateRunning();
        return test;
    }

    // The evaluation the prescan end (prescan) or the scan end runs for the test.
    LRESULT Evaluate(CDiagnostic& test, bool prescan = false)
    {
        CTableEvaluations& table =
            prescan ? bench.Manager().Donne_EvaluationsPrescan() : bench.Manager().Donne_EvaluationsScan();
        const CTableEvaluations::Evaluation* evaluation = table.Donne(test.Donne_Id());
        EXPECT_NE(evaluation, nullptr) << test.Donne_Id();
        return evaluation ? (*evaluation)(test, bench.fenetre) : -1;
    }

    // Whether the page's log holds that line; how many of its lines start so.
    bool Logged(const std::string& texte) const
    {
        const std::vector<std::string> lignes = bench.page.LogTexts();
        return std::find(lignes.begin(), lignes.end(), texte) != lignes.end();
    }
    int LoggedStartingWith(const std::string& debut) const
    {
        const std::vector<std::string> lignes = bench.page.LogTexts();
        return static_cast<int>(std::count_if(lignes.begin(), lignes.end(),
                                              [&](const std::string& l) { return l.rfind(debut, 0) == 0; }));
    }

    // A value the diagnostic settings file holds for the test, "<absent>" when none.
    std::string Learned(const CDiagnostic& test, const char* key) const
    {
        const std::string file = bench.r.File("Parametres/scanbench_diag.ini");
        platform::profile_flush(file);
        return platform::profile_read(file, test.Donne_NomSection(), key).value_or("<absent>");
    }
    void Learn(const CDiagnostic& test, const char* key, int value) const
    {
        const std::string file = bench.r.File("Parametres/scanbench_diag.ini");
        platform::profile_write(file, test.Donne_NomSection(), key, std::to_string(value).c_str());
        platform::profile_flush(file);
    }
    // A parameter of the test's section of the diagnostic constants file.
    void Constant(const CDiagnostic& test, const char* key, int value)
    {
        const std::string file = bench.Manager().Donne_FichierConstantes();
        platform::profile_write(file, test.Donne_NomSection(), key, std::to_string(value).c_str());
        platform::profile_flush(file);
    }

    DiagBench bench;
};

// A grey 24-bit picture of that level.
inline std::unique_ptr<CDib> PlainPicture(int width, int height, unsigned char level)
{
    auto image = std::make_unique<CDib>(width, height, 24);
    image->Fill24Bits(RGB(level, level, level));
    return image;
}

// A cross of 3-pixel strokes and arms of 30 pixels centred on (x, y), of that level; each of its
// pixels a square of scale x scale pixels (a scan of that many pixels a prescan pixel).
inline void PaintCross(CDib& image, int x, int y, unsigned char level, int scale = 1)
{
    const auto paint = [&](int px, int py)
    {
        for (int i = 0; i < scale; ++i)
            for (int j = 0; j < scale; ++j)
            {
                const int bx = px * scale + i;
                const int by = py * scale + j;
                if (bx >= 0 && by >= 0 && bx < image.Width() && by < image.Height())
                {
                    unsigned char* p = image.PixelPtrTopLeft(bx, by);
                    p[0] = p[1] = p[2] = level;
                }
            }
    };
    for (int d = -30; d <= 30; ++d)
        for (int e = -1; e <= 1; ++e)
        {
            paint(x + d, y + e);
            paint(x + e, y + d);
        }
    // The middle lines a little further from the ground, so that the centre is one pixel.
    level = level < 128 ? level / 2 : 255;
    for (int d = -30; d <= 30; ++d)
    {
        paint(x + d, y);
        paint(x, y + d);
    }
}

/*
 * Runs the evaluation of one ASPK efficacy test on drawn photos and checks the measurement sheet
 * it opens. The evaluation blocks while its modal sheet is up, so a timer started beforehand finds
 * the sheet, checks its tabs and pages, grabs each page and closes it. Control then returns to the
 * test, which checks that one sheet was seen and that the result is accepted. This is done with
 * and without the picture taken after the removal.
 */
#include "../../tests/PositionsBench.h"

#include "diag/DiagOperatorQt.h"

#include "measure/OutilsMelange.h"
#include "measure/PagesMesure.h"
#include "shell/MesuresSheet.h"
#include "viewtest/GrabToPng.h"

#include <QApplication>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace aspk_feuille
{

constexpr int TEST_ASPK_135 = 57;

// A colour photo with dark specks where dust lay, the same photo repaired, and its infrared.
std::unique_ptr<CDib> Photo(int bits, unsigned char niveau, bool taches)
{
    // Draws a slow gradient in x with two dark discs when taches is set. The same discs at the
    // same places in the colour and infrared pictures are what makes them match as dust.
    auto image = std::make_unique<CDib>(600, 400, bits);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x)
        {
            unsigned char* p = image->PixelPtrTopLeft(x, y);
            // Squared distances avoid a root: the discs have radii of about 14 and exactly 20
            // pixels, around (150, 120) and (420, 260).
            const bool tache = taches && ((x - 150) * (x - 150) + (y - 120) * (y - 120) < 200 ||
                                          (x - 420) * (x - 420) + (y - 260) * (y - 260) < 400);
            // A speck is 20 in every channel. Elsewhere an 8-bit picture is flat, while a colour
            // one drops 60 per channel and gains 1 every 10 columns: level 200 at x = 100 gives
            // 210, 150 and 90.
            for (int c = 0; c < bits / 8; ++c)
                p[c] = tache ? 20 : static_cast<unsigned char>(bits == 8 ? niveau : niveau - 60 * c + x / 10);
        }
    return image;
}

// The program's sheet over the ASPK efficacy views of the simulated bench: the pages it opens on each
// view, looked at and grabbed as the operator sees them.
class AspkFeuille : public ::testing::Test
{
  protected:
    AspkFeuille() : qt(nullptr), manager(p.bench.scanner.get(), qt)
    {
        // The page classes must be in the registry before an evaluation opens a sheet.
        EnregistrePagesMesure(CRegistrePagesMesure::Instance());
        manager.SetInterface(&p.bench.page);
    }

    // The order of these members matters: the manager is built from the bench's scanner and from
    // qt, and is destroyed before them.
    PositionsBench p;
    DiagOperatorQt qt;
    CDiagnosticManager manager;
};

TEST_F(AspkFeuille, TheViewsOpenOnTheBlendPagesAndThePlainOnes)
{
    // Without the picture after the removal there is no difference to show.
    struct SCas
    {
        bool apres;
        std::vector<std::string> onglets;
    };
    const SCas cas[] = {
        {true, {"ASPK Efficacity", "Photo IR", "Differences", "Mixing RGB / IR"}},
        {false, {"ASPK Efficacity", "Photo IR", "Mixing RGB / IR"}},
    };
    for (const SCas& c : cas)
    {
        CDiagnostic& test = *manager.Donne_Diagnostic(TEST_ASPK_135);
        // Both cases use the same test object, so the pictures of the first are dropped; otherwise
        // its repaired photo would still be there in the second.
        test.ReleaseImages();
        test.SetStateRunning();
        // The test takes over the pictures. Slot 2 holds the photo with dust, 3 the repaired one
        // and 5 the infrared.
        test.SetPhoto(2, 0, Photo(24, 200, true).release());
        if (c.apres)
            test.SetPhoto(3, 0, Photo(24, 200, false).release());
        test.SetPhoto(5, 0, Photo(8, 210, true).release());
        int vues = 0;
        QTimer regard;
        QObject::connect(
            &regard, &QTimer::timeout,
            [&]
            {
                auto* feuille =
                    dynamic_cast<CPropertySheetSizableScanbench*>(QApplication::activeModalWidget());
                // The timer may fire before the sheet is up; it simply tries again at the next
                // tick.
                if (!feuille)
                    return;
                ++vues;
                EXPECT_EQ(feuille->Donne_Type(), 3u);
                std::vector<std::string> onglets;
                for (int i = 0; i < feuille->GetPageCount(); ++i)
                    onglets.push_back(feuille->Donne_Onglets().tabText(i).toStdString());
                EXPECT_EQ(onglets, c.onglets) << c.apres;
                EXPECT_NE(dynamic_cast<CDibMesureAspkMergeDialog*>(feuille->GetPage(0)), nullptr);
                // The last page is looked up by count, since its index is 3 or 2 depending on the
                // case.
                EXPECT_NE(dynamic_cast<CDibMesureAspkMergeRGBIRDialog*>(
                              feuille->GetPage(feuille->GetPageCount() - 1)),
                          nullptr);
                for (int i = 0; i < feuille->GetPageCount(); ++i)
                {
                    feuille->SetActivePage(i);
                    EXPECT_FALSE(
                        viewtest::grab_to_png(*feuille, (c.apres ? "avec_" : "sans_") + std::to_string(i))
                            .empty());
                }
                // Closes the sheet so that the evaluation can return. Rejecting the sheet does not
                // reject the test, as the last check shows.
                feuille->reject();
            });
        regard.start(20);
        (*manager.Donne_EvaluationsScan().Donne(TEST_ASPK_135))(test, p.bench.fenetre);
        EXPECT_EQ(vues, 1) << c.apres;
        EXPECT_TRUE(test.IsAccepted()) << c.apres;
    }
}

} // namespace aspk_feuille

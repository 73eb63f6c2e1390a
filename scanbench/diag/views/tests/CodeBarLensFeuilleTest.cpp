#include "../../tests/NetteteBench.h"

#include "diag/DiagOperatorQt.h"

#include "measure/OutilsNettete.h"
#include "measure/PagesMesure.h"
#include "measure/PagesReglage.h"
#include "shell/MesuresSheet.h"
#include "viewtest/GrabToPng.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace codebarlens_feuille
{

constexpr int kCodBarLens = 48;

// A DX pass's picture before it is turned: the film across the columns, its DX tracks a dark band
// this many columns from the left (top once turned) or the right side (bottom).
std::unique_ptr<CDib> PrePrescan(int fromLeft, int fromRight)
{
    std::unique_ptr<CDib> image = PlainPicture(240, 400, 170);
    for (int y = 0; y < image->Height(); ++y)
        for (int d = -12; d < 12; ++d)
            for (int x : {fromLeft + d, image->Width() - 1 - fromRight + d})
            {
                unsigned char* p = image->PixelPtrTopLeft(x, y);
                p[0] = p[1] = p[2] = ((y / 5) % 2 == 0 || d >= 0) ? 30 : 170;
            }
    return image;
}

// The program's barcode lens sheet over the check's composed picture: it shows the manager's two
// series and the targets' interface height; the crosses the operator places come back as the offsets.
TEST(CodeBarLensFeuille, TheSheetShowsTheManagersSeriesAndGivesTheOffsetsBack)
{
    NetteteBench n;
    DiagOperatorQt qt(nullptr);
    CDiagnosticManager manager(n.bench.scanner.get(), qt);
    EnregistrePagesMesure(CRegistrePagesMesure::Instance());
    manager.SetInterface(&n.bench.page);

    CDiagnostic& test = *manager.Donne_Diagnostic(kCodBarLens);
    test.ReleaseImages();
    test.SetStateRunning();
    // The first pass was turned when it was kept; the second comes as the driver gives it.
    std::unique_ptr<CDib> premiere = PrePrescan(60, 36);
    premiere->Rotation_Multiple_90(e_Angle90);
    test.SetPhoto(0, 1, premiere.release());
    test.SetPhoto(0, 0, PrePrescan(36, 60).release());
    test.Affecte_EtapeAcquisition(1);

    int vues = 0;
    QTimer regard;
    QObject::connect(
        &regard, &QTimer::timeout,
        [&]
        {
            auto* feuille = dynamic_cast<CPropertySheetSizableScanbench*>(QApplication::activeModalWidget());
            if (!feuille)
                return;
            ++vues;
            EXPECT_EQ(feuille->Donne_Type(), 11u);
            EXPECT_EQ(feuille->windowTitle().toStdString(), "135 Offset Dx Interfaces");
            auto* page = dynamic_cast<CDibMesureCodeBarLensDialog*>(feuille->Donne_PageCourante());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->Donne_Historique().Donne_Serie(), &manager.Donne_SerieCodeBarreBas());
            EXPECT_DOUBLE_EQ(page->Donne_HauteurDX(), 0.8);
            auto* outil = dynamic_cast<CDibMesureCodeBarLens*>(page->Donne_Modele());
            ASSERT_NE(outil, nullptr);
            ASSERT_EQ(outil->Donne_Hauteur(), 240);
            // The operator crosses both interfaces: 36 pixels under the top, 36 above the bottom.
            page->ChoisitCroix(CDibMesureCodeBarLensDialog::CROIX_HAUT);
            outil->PlaceTop(200, 36);
            page->ChoisitCroix(CDibMesureCodeBarLensDialog::CROIX_BAS);
            outil->PlaceBottom(200, 240 - 36);
            EXPECT_FALSE(viewtest::grab_to_png(*feuille).empty());
            feuille->reject();
        });
    regard.start(20);
    (*manager.Donne_EvaluationsPrescan().Donne(kCodBarLens))(test, n.bench.fenetre);

    EXPECT_EQ(vues, 1);
    EXPECT_EQ(test.GetMeasure("TopDXOffset"), 36);
    EXPECT_EQ(test.GetMeasure("BottomDXOffset"), 36);
    EXPECT_DOUBLE_EQ(test.GetMeasure("DxHeight"), 8.0);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
}

} // namespace codebarlens_feuille

/*
 * Runs the scan-end evaluation of sharpness tests on a simulated bench and inspects the modal
 * sheets it opens. Scanne prepares a running test with two painted images, then Evalue calls the
 * evaluation registered for its id while a timer finds, checks and closes the sheet. The test
 * confirms that the sheet's current page shows the series held by the manager.
 */
#include "../../tests/NetteteBench.h"

#include "diag/DiagOperatorQt.h"

#include "measure/PagesMesure.h"
#include "measure/PagesNettete.h"
#include "measure/PagesReglage.h"
#include "shell/MesuresSheet.h"
#include "viewtest/GrabToPng.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace nettete_feuille
{

// The page's position history, on the sharpness pages that keep one.
CHistoriquePositions* Historique(QWidget* page)
{
    // The three page classes are tried in turn; another kind of page, or a null one, gives null.
    if (auto* sharp = dynamic_cast<CDibMesureSharpDialog*>(page))
        return &sharp->Donne_Historique();
    if (auto* coefG = dynamic_cast<CDibMesureCoefGSharpDialog*>(page))
        return &coefG->Donne_Historique();
    if (auto* bord = dynamic_cast<CDibMesureWhiteEdgeDialog*>(page))
        return &bord->Donne_Historique();
    return nullptr;
}

// The program's sheets over a sharpness evaluation on the simulated bench: each sheet that opens is
// looked at, grabbed and closed as the operator would.
class NetteteFeuille : public ::testing::Test
{
  protected:
    NetteteFeuille() : qt(nullptr), manager(n.bench.scanner.get(), qt)
    {
        // The pages go into a process-wide registry, and this has to happen before an evaluation
        // opens a sheet.
        EnregistrePagesMesure(CRegistrePagesMesure::Instance());
        manager.SetInterface(&n.bench.page);
    }

    // Runs the test's scan-end evaluation, each sheet it opens seen by `voit` and then closed.
    void Evalue(CDiagnostic& test, const std::function<void(CPropertySheetSizableScanbench&)>& voit)
    {
        // The evaluation blocks inside the modal sheet, whose own event loop still fires this
        // timer. Being local, the timer takes its connection and the captured references with it
        // when the function ends.
        QTimer regard;
        QObject::connect(&regard, &QTimer::timeout,
                         [&]
                         {
                             auto* feuille = dynamic_cast<CPropertySheetSizableScanbench*>(
                                 QApplication::activeModalWidget());
                             // Ticks that come before a sheet is open, or while another kind of
                             // modal widget is active, are ignored.
                             if (!feuille)
                                 return;
                             voit(*feuille);
                             // Closing the sheet lets the evaluation go on. An ASSERT failing in
                             // `voit` returns from that function only, so the sheet is still
                             // closed and the test cannot hang here.
                             feuille->reject();
                         });
        regard.start(20);
        (*manager.Donne_EvaluationsScan().Donne(test.Donne_Id()))(test, n.bench.fenetre);
    }

    CDiagnostic& Scanne(int id, const CibleNettete& cible)
    {
        CDiagnostic& test = *manager.Donne_Diagnostic(id);
        test.ReleaseImages();
        test.SetStateRunning();
        // The target is painted once per image and release() hands the raw pointer over, so the
        // two slots never share an image.
        test.SetPhoto(NetteteBench::TABLE_SCAN, 0, PeintCible(cible).release());
        test.SetPhoto(NetteteBench::TABLE_SCAN, 1, PeintCible(cible).release());
        return test;
    }

    // Declaration order matters: the manager is built from the bench's scanner and the operator,
    // so it comes last and is destroyed first.
    NetteteBench n;
    DiagOperatorQt qt;
    CDiagnosticManager manager;
};

TEST_F(NetteteFeuille, TheSheetsPagesShowTheManagersSeries)
{
    struct SCas
    {
        int test;
        unsigned genre;
        CMeasureSeries* serie;
    };
    const SCas cas[] = {
        {35, 5, &manager.Donne_SerieObjectif()},
        {76, 6, &manager.Donne_SerieDemiTour()},
        {301, 9, &manager.Donne_SerieDeuxTours()},
    };
    for (const SCas& c : cas)
    {
        CibleNettete cible;
        cible.croix = {{1500, 300}, {1500, 906}};
        CDiagnostic& test = Scanne(c.test, cible);
        n.Learn(test, "REFERENCE_TOP_CROSS_X", 1500);
        n.Learn(test, "REFERENCE_TOP_CROSS_Y", 300);
        n.Learn(test, "REFERENCE_BOTTOM_CROSS_X", 1500);
        // The expected distance equals the painted one, 906 - 300 = 606, and the learned
        // references sit on the painted crosses.
        test.GetMeasure("Expected") = 606;
        int vues = 0;
        Evalue(test,
               [&](CPropertySheetSizableScanbench& feuille)
               {
                   ++vues;
                   EXPECT_EQ(feuille.Donne_Type(), c.genre) << c.test;
                   CHistoriquePositions* historique = Historique(feuille.Donne_PageCourante());
                   ASSERT_NE(historique, nullptr) << c.test;
                   // Compares addresses: the page must work on the manager's own series, not on a
                   // copy with equal contents.
                   EXPECT_EQ(historique->Donne_Serie(), c.serie) << c.test;
                   EXPECT_FALSE(viewtest::grab_to_png(feuille, std::to_string(c.test)).empty());
               });
        // Also catches an evaluation that opened no sheet, in which case none of the checks above
        // would have run.
        EXPECT_EQ(vues, 1) << c.test;
        EXPECT_FALSE(test.IsRunning()) << c.test;
    }
}

} // namespace nettete_feuille

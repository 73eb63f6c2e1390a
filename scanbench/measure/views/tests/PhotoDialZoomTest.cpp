#include "measure/PhotoDialZoom.h"

#include "testcharts/TestCharts.h"
#include "viewtest/GrabToPng.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Avis
{
    unsigned message;
    qintptr w;
    qintptr l;
};

// A standalone view of a 100 x 100 chart over 400 x 400 client pixels.
struct Vue
{
    CDib image;
    CPhotoDialZoom vue{136, ZoomViewState::OUTIL_RECTANGLE, 0x1E7, nullptr};
    std::vector<Avis> avis;

    Vue()
    {
        testcharts::Chart chart;
        EXPECT_TRUE(testcharts::Paint("coordinates", {{"width", 100}, {"height", 100}}, chart));
        image = chart.picture;
        vue.resize(400, 400);
        QObject::connect(&vue, &CPhotoDialZoom::Avis,
                         [this](unsigned m, quintptr w, qintptr l) {
                             avis.push_back({m, static_cast<qintptr>(w), l});
                         });
        vue.SetImage(&image, false, true);
        vue.Etat().ZoomAuPoint({0, 0});
        vue.show();
        QApplication::processEvents();
    }
    std::vector<Avis> Clics() const
    {
        std::vector<Avis> clics;
        for (const Avis& a : avis)
            if (a.message == ZoomViewState::AVIS_CLIC)
                clics.push_back(a);
        return clics;
    }
};

// Without snapping a drag within the threshold counts as a click; with it, only a
// click on a pixel's edge does, as snapping widens the band to whole pixels.
TEST(PhotoDialZoom, AClickOfTheSelectionToolOutsideTheTrackerNoticesHitMinusOneAndSizeZero)
{
    struct Cas
    {
        bool aimantation;
        QPoint fin;
    };
    for (const Cas& cas : {Cas{false, {102, 101}}, Cas{true, {100, 100}}})
    {
        Vue v;
        v.vue.Etat().Affecte_Aimantation(cas.aimantation);
        QTest::mousePress(&v.vue, Qt::LeftButton, Qt::NoModifier, {100, 100});
        QTest::mouseMove(&v.vue, cas.fin);
        QTest::mouseRelease(&v.vue, Qt::LeftButton, Qt::NoModifier, cas.fin);
        const auto clics = v.Clics();
        ASSERT_EQ(clics.size(), 1u) << cas.aimantation;
        EXPECT_EQ(clics[0].w, -1) << cas.aimantation;
        EXPECT_EQ(clics[0].l, 0) << cas.aimantation;
        EXPECT_GE(v.vue.Donne_Tracker()->GetRect().Width(), 5) << cas.aimantation;
    }
}

// Four client pixels a picture pixel: the dragged rectangle becomes whole pixels.
TEST(PhotoDialZoom, DraggingTheSelectionToolSelectsWholePixelsAndNoticesTheSize)
{
    Vue v;
    QTest::mousePress(&v.vue, Qt::LeftButton, Qt::NoModifier, {41, 81});
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(&v.vue, {41 + 16 * i, 81 + 8 * i});
    QTest::mouseRelease(&v.vue, Qt::LeftButton, Qt::NoModifier, {201, 161});
    EXPECT_EQ(v.vue.GetSelection(), CRect(11, 21, 51, 41));
    EXPECT_EQ(v.vue.Donne_Tracker()->GetRect(), CRect(44, 84, 204, 164));
    const auto clics = v.Clics();
    ASSERT_EQ(clics.size(), 1u);
    EXPECT_EQ(clics[0].w, -1);
    EXPECT_GT(clics[0].l, 3);
    bool ajuste = false;
    for (const Avis& a : v.avis)
        ajuste = ajuste || a.message == CRectTrackerEx::AVIS_AJUSTEMENT;
    EXPECT_TRUE(ajuste);
    EXPECT_FALSE(viewtest::grab_to_png(v.vue).empty());
}

// Alone, the view takes the wheel itself: away from the user zooms in, toward zooms out.
TEST(PhotoDialZoom, TheWheelZoomsTheViewWithTheZoomTool)
{
    Vue v;
    v.vue.SelectToolByKeys(ZoomViewState::OUTIL_ZOOM);
    const auto roue = [&v](int delta)
    {
        QWheelEvent e(QPointF(200, 200), QPointF(v.vue.mapToGlobal(QPoint(200, 200))), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&v.vue, &e);
        EXPECT_TRUE(e.isAccepted());
    };
    roue(120);
    roue(120);
    EXPECT_NEAR(v.vue.Etat().Donne_Zoom(), 1 / (1.3 * 1.3), 1e-12);
    roue(-120);
    EXPECT_NEAR(v.vue.Etat().Donne_Zoom(), 1 / 1.3, 1e-12);
}

TEST(PhotoDialZoom, AViewWithoutPictureOrSizePaintsGreyOnly)
{
    CPhotoDialZoom vide(136, ZoomViewState::OUTIL_ZOOM, 0x1E7, nullptr);
    vide.resize(50, 40);
    vide.SetImage(nullptr, false, true);
    const QImage image = vide.grab().toImage();
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            ASSERT_EQ(image.pixelColor(x, y), QColor(192, 192, 192)) << x << "," << y;
    CPhotoDialZoom plat(136, ZoomViewState::OUTIL_ZOOM, 0x1E7, nullptr);
    plat.resize(0, 0);
    CDib dib(10, 10, 24);
    plat.SetImage(&dib, false, true);
    EXPECT_FALSE(plat.EstAffichable());
    EXPECT_EQ(plat.ClientToImage({3, 3}), QPoint());
    plat.OnMouseWheel(0, 120, {0, 0});
}

} // namespace

namespace
{

// A selection set with its aspect keeps it while a corner is dragged.
TEST(PhotoDialZoom, ASelectionSetWithItsAspectKeepsItWhenACornerIsDragged)
{
    Vue v;
    v.vue.SetSelection(10, 10, 50, 30, true);
    EXPECT_EQ(v.vue.GetSelection(), CRect(10, 10, 50, 30));
    EXPECT_EQ(v.vue.GetTrackerRect(), CRect(40, 40, 200, 120));
    QTest::mousePress(&v.vue, Qt::LeftButton, Qt::NoModifier, {202, 122});
    QTest::mouseMove(&v.vue, {262, 130});
    QTest::mouseRelease(&v.vue, Qt::LeftButton, Qt::NoModifier, {262, 130});
    const CRect s = v.vue.GetSelection();
    // kept in client pixels; snapping to whole picture pixels moves an edge by less than one
    EXPECT_NEAR(s.Width(), 2 * s.Height(), 2) << s.left << "," << s.top << "," << s.right << "," << s.bottom;
    EXPECT_GT(s.Width(), 40);
    v.vue.SelectToolByKeys(ZoomViewState::OUTIL_ZOOM);
    v.vue.SetSelection(0, 0, 5, 5, false);
    EXPECT_EQ(v.vue.GetSelection(), s) << "only with the selection tool current";
}

} // namespace

namespace
{

// The tracker's style changes only with the selection tool current, and the handles are drawn where it puts
// them.
TEST(PhotoDialZoom, TheTrackerStyleIsSetWithTheSelectionToolCurrentAndDrawsItsHandles)
{
    Vue v;
    v.vue.SetSelection(10, 10, 50, 30, false);
    ASSERT_EQ(v.vue.GetTrackerRect(), CRect(40, 40, 200, 120));
    EXPECT_EQ(v.vue.grab().toImage().pixelColor(37, 37), QColor(Qt::black)) << "a handle outside the corner";
    const unsigned dedans = CRectTrackerEx::STYLE_POIGNEES_DEDANS | CRectTrackerEx::STYLE_TRAIT_PLEIN;
    v.vue.SetTrackerStyle(dedans);
    EXPECT_EQ(v.vue.Donne_Tracker()->Donne_Style(), dedans);
    EXPECT_EQ(v.vue.grab().toImage().pixelColor(42, 42), QColor(Qt::black)) << "a handle inside the corner";
    v.vue.SelectToolByKeys(ZoomViewState::OUTIL_ZOOM);
    v.vue.SetTrackerStyle(CRectTrackerEx::STYLE_DEFAUT);
    EXPECT_EQ(v.vue.Donne_Tracker()->Donne_Style(), dedans) << "only with the selection tool current";
}

} // namespace

namespace
{

// A refresh of the same picture shows its new pixels (its copy is rewritten in place).
TEST(PhotoDialZoom, ARefreshShowsThePicturesNewPixels)
{
    Vue v;
    v.image.Fill24Bits(0x0000FF);
    v.vue.SetImage(&v.image, true, false);
    EXPECT_EQ(v.vue.grab().toImage().pixelColor(200, 200), QColor(255, 0, 0));
    v.image.Fill24Bits(0x00FF00);
    v.vue.SetImage(&v.image, true, false);
    EXPECT_EQ(v.vue.grab().toImage().pixelColor(200, 200), QColor(0, 255, 0));
}

} // namespace

namespace
{

// The plain view fits the whole picture, centred, grey around; keeping the placement keeps it.
TEST(PhotoDialEx, FitsTheWholePictureCentredAndKeepsThePlacementWhenAsked)
{
    CDib rouge(200, 100, 24);
    rouge.Fill24Bits(0x0000FF);
    CPhotoDialEx vue(136, nullptr);
    vue.resize(300, 300);
    vue.ShowImage(&rouge, false);
    EXPECT_EQ(vue.Donne_PlacementEx(), CRect(0, 75, 300, 225));
    QImage image = vue.grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 150), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(150, 30), QColor(192, 192, 192));
    EXPECT_EQ(image.pixelColor(150, 260), QColor(192, 192, 192));
    CDib carre(100, 100, 24);
    vue.ShowImage(&carre, true);
    EXPECT_EQ(vue.Donne_PlacementEx(), CRect(0, 75, 300, 225));
    vue.ShowImage(nullptr, false);
    EXPECT_EQ(vue.Donne_Image(), nullptr);
    image = vue.grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 150), QColor(192, 192, 192));
}

} // namespace

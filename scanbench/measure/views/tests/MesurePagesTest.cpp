/*
 * Drives the measurement sheet and its image pages with synthetic mouse, wheel and key events,
 * then reads back labels, viewer state and mark pairs. Most tests build measures over painted
 * charts, open a sheet on a list of pointers to them, and reach the page by a cast that gives null
 * for the wrong page type. The measures must outlive the sheet, and the helper structures get this
 * from their member order. Other tests load picture files from a temporary folder, or step a
 * virtual clock to observe timed scrolling. Sheet kinds are plain numbers: 0 gives plain pages, 1
 * the tool page that loads its own file, 14 the tool page over the given measures.
 */
#include "measure/DibMesure.h"
#include "measure/DibMesureDialog.h"
#include "measure/PagesMesure.h"
#include "measure/PhotoDialZoom.h"

#include "graph/DibImage.h"
#include "shell/ControlId.h"
#include "shell/MesuresSheet.h"
#include "viewtest/GrabToPng.h"

#include "testcharts/TestCharts.h"

#include "platform/clock.h"
#include "platform/virtual_clock.h"
#include "testsupport/TempFolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The caller owns the returned picture: Mesures passes it to a CDibMesure that takes it over, and
// the file fixture keeps it in a unique_ptr. A painter failure is recorded without stopping the
// test.
CDib* PagesChart(int w = 600, int h = 400)
{
    testcharts::Chart chart;
    EXPECT_TRUE(testcharts::Paint("coordinates", {{"width", w}, {"height", h}}, chart));
    return new CDib(chart.picture);
}

// The engine's measures: each owns its chart and carries its title.
struct Mesures
{
    // possedees holds the lifetimes and liste the raw pointers in the same order. The pointers
    // stay valid when possedees grows, since moving a unique_ptr does not move its object.
    std::vector<std::unique_ptr<CDibMesure>> possedees;
    std::vector<CDibMesure*> liste;

    explicit Mesures(const std::vector<std::string>& titres)
    {
        for (const std::string& titre : titres)
        {
            possedees.push_back(std::make_unique<CDibMesure>(PagesChart(), true, nullptr));
            possedees.back()->Affecte_Titre(titre);
            liste.push_back(possedees.back().get());
        }
    }
};

// A sheet over the measures with the program's registration.
struct FeuilleMesures
{
    // Declared before feuille, so the registry is destroyed after the sheet built from it.
    CRegistrePagesMesure registre;
    std::unique_ptr<CPropertySheetSizableScanbench> feuille;

    // The pages are registered before the sheet is built, and OnInitDialog runs before show. The
    // events are processed at the end so that layout and visibility are settled when a test reads
    // them. The list is passed by pointer and must stay alive as long as the sheet.
    FeuilleMesures(unsigned type, std::vector<CDibMesure*>* mesures)
    {
        EnregistrePagesMesure(registre);
        feuille =
            std::make_unique<CPropertySheetSizableScanbench>(type, mesures, "Measures", nullptr, registre);
        feuille->OnInitDialog();
        feuille->show();
        QApplication::processEvents();
    }
    template <class Page> Page* PageNo(int i) const { return dynamic_cast<Page*>(feuille->GetPage(i)); }
};

QString TexteMesure(const QWidget& page, int id)
{
    auto* label = qobject_cast<QLabel*>(FindControl(page, id));
    return label ? label->text() : QString("<none>");
}

// The move comes first because the mark follows the pointer: the two-click test finds the position
// in the labels after the move alone, and the click then advances the pair's state.
void Clic(QWidget& vue, QPoint p)
{
    QTest::mouseMove(&vue, p);
    QTest::mouseClick(&vue, Qt::LeftButton, Qt::NoModifier, p);
}

TEST(MesurePages, TheRegisteredPagesBuildKindsZeroOneAndFourteenCaptionedWithTheTitles)
{
    Mesures mesures({"Photo IR", "Differences"});
    struct Cas
    {
        unsigned type;
        int pages;
        std::vector<QString> legendes;
    };
    // Kind 1 is expected to have a single page although the list holds two measures, and its
    // caption is not compared, hence the empty list of captions.
    for (const Cas& cas :
         {Cas{0, 2, {"Photo IR", "Differences"}}, Cas{1, 1, {}}, Cas{14, 2, {"Photo IR", "Differences"}}})
    {
        FeuilleMesures f(cas.type, &mesures.liste);
        ASSERT_EQ(f.feuille->GetPageCount(), cas.pages) << cas.type;
        for (std::size_t i = 0; i < cas.legendes.size(); ++i)
            EXPECT_EQ(f.feuille->Donne_Onglets().tabText(static_cast<int>(i)), cas.legendes[i]) << cas.type;
        auto* premiere = f.PageNo<CDibMesureDialog>(0);
        ASSERT_TRUE(premiere) << cas.type;
        // The tool page also passes the cast to CDibMesureDialog above, so this second cast is
        // what separates it from the plain page expected for kind 0.
        const bool outil = dynamic_cast<CDibMesureDibToolDialog*>(premiere) != nullptr;
        EXPECT_EQ(outil, cas.type != 0) << cas.type;
        EXPECT_FALSE(viewtest::grab_to_png(*f.feuille, "kind" + std::to_string(cas.type)).empty());
        if (cas.type != 1)
        {
            ASSERT_TRUE(premiere->Donne_Vue());
            EXPECT_TRUE(premiere->Donne_Vue()->EstImage()) << cas.type;
        }
    }
}

TEST(MesurePages, APlainPageShowsNoPixelTextsAndNoMessageLine)
{
    Mesures mesures({"Photo"});
    FeuilleMesures f(0, &mesures.liste);
    auto* page = f.PageNo<CDibMesureDialog>(0);
    ASSERT_TRUE(page);
    // These are the ids of the pixel, position and distance texts; some of them are read on the
    // tool page further down.
    for (int id : {1441, 1606, 1608, 1607, 1809, 1810, 1811, 1812})
        EXPECT_EQ(FindControl(*page, id), nullptr) << id;
    // A mark, a click and an instruction are sent to a page that has no control to show them, so
    // each must cope with the missing labels.
    mesures.liste[0]->ResetMarks();
    Clic(*page->Donne_Vue(), {100, 100});
    page->SetInstructions("nobody reads this");
    EXPECT_EQ(page->Donne_ControleMessage(), nullptr);
}

// 3 pixels wider: the buttons move 1 and 1 waits; 1 more moves them 1 more.
TEST(MesurePages, ASheetResizeMovesTheButtonsByHalfTheChangeSelectsPanAndRefits)
{
    Mesures mesures({"Photo"});
    FeuilleMesures f(0, &mesures.liste);
    auto* page = f.PageNo<CDibMesureDialog>(0);
    ASSERT_TRUE(page);
    QWidget* zoom = FindControl(*page, CDibMesureDialog::ID_ZOOM);
    QWidget* cadre = FindControl(*page, CDibMesureDialog::ID_CADRE_PHOTO);
    const QPoint depart = zoom->pos();
    const QSize cadreDepart = cadre->size();
    // Zooming in with the zoom tool first makes the later checks meaningful: the resize has to
    // bring back both the pan tool and a zoom of 1. A value below 1 means that less of the picture
    // is visible.
    page->Donne_Vue()->SelectToolByKeys(ZoomViewState::OUTIL_ZOOM);
    page->Donne_Vue()->OnMouseWheel(0, 120, {100, 100});
    ASSERT_LT(page->Donne_Vue()->Etat().Donne_Zoom(), 1.0);
    const QSize taille = f.feuille->size();
    f.feuille->resize(taille.width() + 3, taille.height() + 10);
    QApplication::processEvents();
    // The change in height is applied to the buttons in full, while the 3 pixels of width are
    // halved: 3 / 2 moves them by 1 and leaves 1 pending. The frame takes the whole change in both
    // directions.
    EXPECT_EQ(zoom->pos(), depart + QPoint(1, 10));
    EXPECT_EQ(page->Donne_LargeurEnAttente(), 1);
    EXPECT_EQ(cadre->size(), cadreDepart + QSize(3, 10));
    EXPECT_EQ(page->Donne_Vue()->geometry(), cadre->geometry());
    EXPECT_EQ(page->Donne_Vue()->Etat().Donne_OutilSeul(), ZoomViewState::OUTIL_DEPLACEMENT);
    EXPECT_EQ(page->Donne_Vue()->Etat().Donne_Zoom(), 1.0);
    // Right and bottom are the last visible pixels, so the whole 600x400 chart reads as 599 and
    // 399.
    EXPECT_EQ(page->Donne_Vue()->Etat().Donne_Visible(), CRect(0, 0, 599, 399));
    // The new pixel joins the one that was pending: (1 + 1) / 2 = 1 more, which brings the total
    // to 2 and leaves nothing waiting.
    f.feuille->resize(taille.width() + 4, taille.height() + 10);
    QApplication::processEvents();
    EXPECT_EQ(zoom->pos(), depart + QPoint(2, 10));
    EXPECT_EQ(page->Donne_LargeurEnAttente(), 0);
}

TEST(MesurePages, TheWheelOverThePageZoomsTheViewerAndLeavesItsTool)
{
    Mesures mesures({"Photo"});
    FeuilleMesures f(0, &mesures.liste);
    auto* page = f.PageNo<CDibMesureDialog>(0);
    ASSERT_TRUE(page);
    CSmartDibZoomDial* vue = page->Donne_Vue();
    ASSERT_EQ(vue->Etat().Donne_OutilSeul(), ZoomViewState::OUTIL_POINT);
    const QPoint local(120, 90);
    const QPoint global = vue->mapToGlobal(local);
    QWheelEvent roue(QPointF(local), QPointF(global), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // The view leaves it to the page (the platform carries an ignored wheel to the parent).
    QApplication::sendEvent(vue, &roue);
    EXPECT_FALSE(roue.isAccepted());
    EXPECT_EQ(vue->Etat().Donne_Zoom(), 1.0);
    // An event's position is relative to the widget that receives it, so the same point is
    // converted to page coordinates while the global position stays unchanged.
    QWheelEvent surPage(QPointF(vue->mapTo(page, local)), QPointF(global), QPoint(), QPoint(0, 120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page, &surPage);
    // One notch of 120 divides the zoom by 1.3, to about 0.769.
    EXPECT_NEAR(vue->Etat().Donne_Zoom(), 1 / 1.3, 1e-12);
    EXPECT_EQ(vue->Etat().Donne_OutilSeul(), ZoomViewState::OUTIL_POINT);
}

// A page that refuses to close, then agrees.
class PageRefusante : public CPropertyPageSizable
{
  public:
    bool accepte = false;
    bool OnQueryCancel() override { return accepte; }
};

TEST(MesurePages, TheSheetAsksItsPageBeforeClosingByCancelEscapeOrTheCloseBox)
{
    CRegistrePagesMesure registre;
    // The page takes the place of the tool page that kind 1 builds. The factory ignores its
    // arguments, so the sheet can be opened below without a list of measures.
    registre.Enregistre(ePageMesure::DibTool, [](CDibMesure*, int, QWidget*) { return new PageRefusante; });
    const std::vector<std::pair<const char*, std::function<void(CPropertySheetSizable&)>>> manieres = {
        {"Cancel",
         [](CPropertySheetSizable& s) { s.Donne_Bouton(CPropertySheetSizable::ID_CANCEL)->click(); }},
        {"Escape", [](CPropertySheetSizable& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
        {"close box", [](CPropertySheetSizable& s) { s.close(); }},
    };
    for (const auto& [nom, ferme] : manieres)
    {
        // Each way of closing gets a fresh sheet, because the previous one ends up closed.
        CPropertySheetSizableScanbench feuille(1, nullptr, "Measures", nullptr, registre);
        feuille.OnInitDialog();
        feuille.show();
        auto* page = dynamic_cast<PageRefusante*>(feuille.GetPage(0));
        ASSERT_TRUE(page);
        ferme(feuille);
        EXPECT_TRUE(feuille.isVisible()) << nom;
        // QDialog::Rejected is also 0, so the result cannot tell a refusal from a close; the
        // visibility checks do that.
        EXPECT_EQ(feuille.result(), 0) << nom;
        page->accepte = true;
        ferme(feuille);
        EXPECT_FALSE(feuille.isVisible()) << nom;
        EXPECT_EQ(feuille.result(), QDialog::Rejected) << nom;
    }
}

// The image tool page of kind 14 on an engine measure.
struct PageOutil
{
    // Declared before f, so the sheet is destroyed before the measures its pages point to.
    Mesures mesures;
    std::unique_ptr<FeuilleMesures> f;
    CDibMesureDibToolDialog* page = nullptr;

    PageOutil(unsigned type, std::vector<std::string> titres) : mesures(std::move(titres))
    {
        f = std::make_unique<FeuilleMesures>(type, &mesures.liste);
        page = f->PageNo<CDibMesureDibToolDialog>(0);
    }
    CSmartDibZoomDial& Vue() const { return *page->Donne_Vue(); }
    // The point lies one client pixel beyond the mapped one, and client pixels need not match
    // picture pixels. Tests therefore read the mark's position back rather than expecting the
    // coordinates they passed.
    QPoint Client(QPoint image) const { return Vue().ImageToClient(image) + QPoint(1, 1); }
};

TEST(ImageToolPage, OneThenTwoClicksMeasureAndAThirdHidesBothMarks)
{
    PageOutil p(14, {"Photo"});
    ASSERT_TRUE(p.page);
    CDibMesure& mesure = *p.mesures.liste[0];
    // The Measure button selects mark tool A and activates the pair; the clicks that follow place
    // the marks.
    QTest::mouseClick(FindControl(*p.page, CDibMesureDibToolDialog::ID_MESURE), Qt::LeftButton);
    EXPECT_EQ(p.Vue().Etat().Donne_OutilSeul(), ZoomViewState::OUTIL_MARQUE_A);
    EXPECT_TRUE(mesure.EstPaireActive());
    const QPoint a = p.Client({150, 100});
    QTest::mouseMove(&p.Vue(), a);
    // No distance exists until the second mark is being placed, so the text is a dash.
    EXPECT_EQ(TexteMesure(*p.page, 1811), "-");
    const QPoint premier = mesure.Donne_Paire().Donne_PositionMarque1();
    EXPECT_EQ(TexteMesure(*p.page, 1809), QString::number(premier.x()));
    // The chart stores the low byte of x in blue, so a column such as 300 would read 300 - 256 =
    // 44.
    EXPECT_EQ(TexteMesure(*p.page, 1607), QString::number(premier.x() & 0xFF)) << "blue is the first byte";
    Clic(p.Vue(), a);
    EXPECT_EQ(mesure.Donne_Paire().Donne_Etat(), 1);
    const QPoint b = p.Client({450, 300});
    Clic(p.Vue(), b);
    EXPECT_EQ(mesure.Donne_Paire().Donne_Etat(), 2);
    const QPoint second = mesure.Donne_Paire().Donne_PositionMarque2();
    // Distances are shown without sign, whichever side of the first mark the second one is on.
    EXPECT_EQ(TexteMesure(*p.page, 1811), QString::number(std::abs(second.x() - premier.x())));
    EXPECT_EQ(TexteMesure(*p.page, 1812), QString::number(std::abs(second.y() - premier.y())));
    // The points were asked 450 - 150 = 300 columns apart; the margin of 50 absorbs the rounding
    // between client and picture pixels.
    EXPECT_GT(second.x() - premier.x(), 250);
    EXPECT_FALSE(viewtest::grab_to_png(*p.f->feuille, "measured").empty());
    // A third click on the same spot places nothing: it takes the state from 2 back to 0 and hides
    // both marks.
    Clic(p.Vue(), b);
    EXPECT_EQ(mesure.Donne_Paire().Donne_Etat(), 0);
    EXPECT_FALSE(mesure.Donne_Paire().Donne_Marque1().EstVisible());
    EXPECT_FALSE(mesure.Donne_Paire().Donne_Marque2().EstVisible());
}

TEST(ImageToolPage, RotateTurnsThePictureResetsTheMarksAndShowsTheSize)
{
    Mesures mesures({});
    // This measure owns its picture and lives outside the Mesures list, which receives just its
    // pointer. It is declared before the sheet and so outlives it.
    auto mesure = std::make_unique<CDibMesure>(new CDib(3000, 2000, 24), true, nullptr);
    mesures.liste.push_back(mesure.get());
    FeuilleMesures f(14, &mesures.liste);
    auto* page = f.PageNo<CDibMesureDibToolDialog>(0);
    ASSERT_TRUE(page);
    // One mark is placed before the rotation, so that an empty pair afterwards shows that the
    // rotation cleared it rather than that it was never filled.
    mesure->ResetMarks();
    mesure->MoveCurrentMark(10, 10);
    mesure->EtatSuivantPaire();
    QTest::mouseClick(FindControl(*page, CDibMesureDibToolDialog::ID_ROTATION), Qt::LeftButton);
    EXPECT_EQ(mesure->Donne_Largeur(), 2000);
    EXPECT_EQ(mesure->Donne_Hauteur(), 3000);
    EXPECT_TRUE(mesure->Donne_Paire().EstVide());
    EXPECT_TRUE(mesure->EstPaireActive());
    // The viewer keeps its own copy of the size, which must follow the rotated picture or its
    // coordinates would still be computed for 3000 columns.
    EXPECT_EQ(page->Donne_Vue()->Etat().Donne_Largeur(), 2000);
    EXPECT_TRUE(TexteMesure(*page, CDibMesureDialog::ID_MESSAGE).contains("2000x3000 - NbBits : 24"))
        << TexteMesure(*page, CDibMesureDialog::ID_MESSAGE).toStdString();
}

TEST(ImageToolPage, KindFourteenHidesLoadImageAndKeepsTheEnginesPairUntilOne)
{
    Mesures mesures({"Photo"});
    CDibMesure& mesure = *mesures.liste[0];
    // The pair is completed before the sheet exists, going through states 0, 1 and 2. Opening the
    // page must leave it intact, and clicking Measure is what starts an empty one.
    mesure.ResetMarks();
    mesure.MoveCurrentMark(40, 30);
    mesure.EtatSuivantPaire();
    mesure.MoveCurrentMark(90, 70);
    mesure.EtatSuivantPaire();
    FeuilleMesures f(14, &mesures.liste);
    auto* page = f.PageNo<CDibMesureDibToolDialog>(0);
    ASSERT_TRUE(page);
    EXPECT_FALSE(FindControl(*page, CDibMesureDibToolDialog::ID_CHARGER)->isVisible());
    EXPECT_TRUE(mesure.Donne_Paire().EstComplet());
    EXPECT_EQ(mesure.Donne_Paire().Donne_PositionMarque2(), QPoint(90, 70));
    // The measure belongs to the caller's list, so the page must not count itself as its owner.
    EXPECT_FALSE(page->EstProprietaire());
    QTest::mouseClick(FindControl(*page, CDibMesureDibToolDialog::ID_MESURE), Qt::LeftButton);
    EXPECT_TRUE(mesure.Donne_Paire().EstVide());
}

// Files written by the test: a BMP and a JPEG of the chart, and bad ones.
class Fichiers : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dossier = fs::temp_directory_path() /
                  ("measure_pages_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(dossier);
        std::unique_ptr<CDib> chart(PagesChart(320, 240));
        bmp = (dossier / "chart.bmp").string();
        ASSERT_TRUE(chart->WriteBMP(bmp.c_str()));
        jpeg = (dossier / "chart.jpg").string();
        ASSERT_TRUE(DibToQImage(*chart).save(QString::fromStdString(jpeg), "JPEG", 95));
        // These two copies hold valid BMP bytes under a name without a .bmp or .jpg extension. The
        // page is expected to refuse them, so readable content alone is not enough.
        fs::copy_file(bmp, dossier / "chart.png");
        fs::copy_file(bmp, dossier / "chart");
        std::ifstream entree(bmp, std::ios::binary);
        std::string octets((std::istreambuf_iterator<char>(entree)), {});
        // The headers of a BMP take 14 + 40 = 54 bytes, so this file keeps them whole but has just
        // 1000 bytes left for 320 x 240 = 76,800 pixels.
        std::ofstream(dossier / "truncated.bmp", std::ios::binary).write(octets.data(), 54 + 1000);
        std::string geant = octets;
        // Writes the value lowest byte first, as BMP headers store it: 100000 is 0x000186A0 and
        // becomes A0 86 01 00.
        const auto ecrit32 = [&geant](std::size_t offset, std::int32_t v)
        {
            for (int i = 0; i < 4; ++i)
                geant[offset + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        // Offsets 18 and 22 are the width and height in the BMP header. The two values claim
        // 10,000,000,000 pixels, more than 32 bits can count, while the file keeps its original
        // length.
        ecrit32(18, 100000);
        ecrit32(22, 100000);
        std::ofstream(dossier / "huge.bmp", std::ios::binary)
            .write(geant.data(), static_cast<long>(geant.size()));
    }
    void TearDown() override { fs::remove_all(dossier); }

    fs::path dossier;
    std::string bmp;
    std::string jpeg;
};

// The free image viewer's "Load Image" opens in the data root, where the scans are saved, whatever folder the
// program runs in.
TEST(ImageToolPage, TheLoadDialogOpensInTheDataRoot)
{
    testsupport::TempRoot racine;
    PageOutil p(1, {});
    ASSERT_TRUE(p.page);
    // If the working directory were the data root, a dialog that simply opened in the working
    // directory would pass too.
    ASSERT_NE(fs::current_path(), racine.path());
    QString ouvert;
    QTimer guet;
    // The click below does not return while the file dialog is up, so a repeating timer inspects
    // it from inside the dialog's own event loop. Ticks before the dialog is visible do nothing.
    QObject::connect(&guet, &QTimer::timeout,
                     [&]
                     {
                         auto* dialogue = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                         if (!dialogue || !dialogue->isVisible())
                             return;
                         ouvert = dialogue->directory().absolutePath();
                         EXPECT_FALSE(viewtest::grab_to_png(*dialogue, "load_image").empty());
                         // Rejecting the dialog lets the blocked click return; it also chooses no
                         // file, which is why the page must still have no measure at the end.
                         dialogue->reject();
                     });
    guet.start(10);
    QTest::mouseClick(FindControl(*p.page, CDibMesureDibToolDialog::ID_CHARGER), Qt::LeftButton);
    guet.stop();
    ASSERT_FALSE(ouvert.isEmpty()) << "no file dialog came up";
    // Both paths are made canonical so that a symbolic link in the temporary folder's path does
    // not make equal folders look different.
    EXPECT_EQ(fs::canonical(ouvert.toStdString()), fs::canonical(racine.path()));
    EXPECT_EQ(p.page->Donne_MesurePage(), nullptr);
}

TEST_F(Fichiers, KindOneLoadsABmpAndAJpegAndRefusesBadFilesUnchanged)
{
    PageOutil p(1, {});
    ASSERT_TRUE(p.page);
    // With an empty list the page starts without a measure, so there is nothing to measure on and
    // the button stays disabled until a file is loaded.
    EXPECT_EQ(p.page->Donne_MesurePage(), nullptr);
    EXPECT_FALSE(FindControl(*p.page, CDibMesureDibToolDialog::ID_MESURE)->isEnabled());
    EXPECT_TRUE(FindControl(*p.page, CDibMesureDibToolDialog::ID_CHARGER)->isVisible());

    ASSERT_TRUE(p.page->ChargeFichier(bmp));
    CDibMesure* premiere = p.page->Donne_MesurePage();
    ASSERT_TRUE(premiere);
    EXPECT_TRUE(p.page->EstProprietaire());
    EXPECT_EQ(premiere->Donne_Largeur(), 320);
    EXPECT_EQ(p.f->feuille->windowTitle(), "Viewing image : chart.bmp");
    EXPECT_TRUE(FindControl(*p.page, CDibMesureDibToolDialog::ID_MESURE)->isEnabled());
    EXPECT_TRUE(premiere->EstPaireActive());

    // The page owns the measure it loaded and this load puts another in its place, so premiere is
    // not used from here on.
    ASSERT_TRUE(p.page->ChargeFichier(jpeg));
    CDibMesure* seconde = p.page->Donne_MesurePage();
    EXPECT_NE(seconde, nullptr);
    EXPECT_EQ(seconde->Donne_Hauteur(), 240);
    EXPECT_EQ(p.Vue().Donne_Mesure(), seconde);
    EXPECT_EQ(p.f->feuille->windowTitle(), "Viewing image : chart.jpg");
    const QString message = TexteMesure(*p.page, CDibMesureDialog::ID_MESSAGE);
    EXPECT_EQ(message, QString::fromStdString(jpeg + "\n320x240 - NbBits : 24"));

    // Every bad file is compared with the state the JPEG left: measure, viewer, title and message.
    // A refusal must therefore happen before the page gives up what it shows. The last name was
    // never written to the folder.
    for (const char* mauvais : {"chart.png", "chart", "truncated.bmp", "huge.bmp", "missing.bmp"})
    {
        EXPECT_FALSE(p.page->ChargeFichier((dossier / mauvais).string())) << mauvais;
        EXPECT_EQ(p.page->Donne_MesurePage(), seconde) << mauvais;
        EXPECT_EQ(p.Vue().Donne_Mesure(), seconde) << mauvais;
        EXPECT_EQ(p.f->feuille->windowTitle(), "Viewing image : chart.jpg") << mauvais;
        EXPECT_EQ(TexteMesure(*p.page, CDibMesureDialog::ID_MESSAGE), message) << mauvais;
    }
    EXPECT_FALSE(viewtest::grab_to_png(*p.f->feuille, "loaded").empty());
}

// A JPEG written top row first by the codec itself, red above and blue below, shows as it is: the
// loaded picture and the view's copy have red at the top.
TEST_F(Fichiers, KindOneShowsAJpegFromDiskTheWayUp)
{
    constexpr int L = 64;
    constexpr int H = 48;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(L * H * 3));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < L; ++x)
        {
            unsigned char* p = &rgb[static_cast<std::size_t>((y * L + x) * 3)];
            // Rows 0 to 23 are pure red and rows 24 to 47 pure blue, so an upside-down picture
            // would swap the two colours.
            p[0] = y < H / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = y < H / 2 ? 0 : 255;
        }
    tjhandle h = tjInitCompress();
    ASSERT_NE(h, nullptr);
    unsigned char* octets = nullptr;
    unsigned long taille = 0;
    // The null buffer makes the codec allocate the output, released below with tjFree. Flags of 0
    // mean that the first row given is the top one, and 4:4:4 sampling keeps the colours at full
    // resolution so that they do not bleed across the border.
    const int resultat =
        tjCompress2(h, rgb.data(), L, L * 3, H, TJPF_RGB, &octets, &taille, TJSAMP_444, 95, 0);
    tjDestroy(h);
    ASSERT_EQ(resultat, 0);
    const std::string chemin = (dossier / "red-top.jpg").string();
    std::ofstream(chemin, std::ios::binary)
        .write(reinterpret_cast<const char*>(octets), static_cast<long>(taille));
    tjFree(octets);

    PageOutil p(1, {});
    ASSERT_TRUE(p.page);
    ASSERT_TRUE(p.page->ChargeFichier(chemin));
    const CDib* image = p.page->Donne_MesurePage()->Donne_pDib();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Height(), H);
    // What the view paints, at the client points of the picture's pixels.
    ASSERT_TRUE(p.Vue().EstAffichable());
    const QImage vue = p.Vue().grab().toImage();
    struct Cas
    {
        int y;
        bool rouge;
    };
    // The rows tested are 2, 18, 30 and 45, away from the border at 24, where compression or
    // scaling could mix the colours.
    for (const Cas c : {Cas{2, true}, Cas{H / 2 - 6, true}, Cas{H / 2 + 6, false}, Cas{H - 3, false}})
    {
        const unsigned char* bgr = image->PixelPtrTopLeft(L / 2, c.y);
        // Pixels are stored blue, green, red, so byte 2 is red and byte 0 is blue. The limits 200
        // and 55 leave room for JPEG loss around 255 and 0.
        EXPECT_EQ(bgr[2] > 200 && bgr[0] < 55, c.rouge) << c.y;
        EXPECT_EQ(bgr[0] > 200 && bgr[2] < 55, !c.rouge) << c.y;
        const QColor montre = vue.pixelColor(p.Vue().ImageToClient({L / 2, c.y}));
        EXPECT_EQ(montre.red() > 200 && montre.blue() < 55, c.rouge) << c.y;
        EXPECT_EQ(montre.blue() > 200 && montre.red() < 55, !c.rouge) << c.y;
    }
}

// Placing the second mark with the pointer resting in a band scrolls 10
// client pixels a tick of 100 ms; nearer the edge it does not.
TEST(SmartDibZoomDial, ThePointerRestingInABandScrollsEveryHundredMilliseconds)
{
    // The clock is installed before the page is built and stays until after it is destroyed, so
    // the view's timing follows the steps made here instead of real time.
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    platform::ClockParticipant participant;
    const auto deliver = [&]
    {
        clock.sleep(1ms);
        QApplication::processEvents();
    };
    PageOutil p(14, {"Photo"});
    ASSERT_TRUE(p.page);
    CSmartDibZoomDial& vue = p.Vue();
    // Four notches near the top left corner show a smaller part of the picture and leave room to
    // scroll down; at 1.3 a notch this is about 2.86 times closer.
    for (int i = 0; i < 4; ++i)
        vue.Etat().ZoomByWheel(0, 120, {10, 10});
    QTest::mouseClick(FindControl(*p.page, CDibMesureDibToolDialog::ID_MESURE), Qt::LeftButton);
    Clic(vue, {20, 20});
    ASSERT_EQ(p.mesures.liste[0]->Donne_Paire().Donne_Etat(), 1);
    const int bas = vue.Etat().Donne_Destination().bottom;
    const CRect v0 = vue.Etat().Donne_Visible();
    // Converts 10 client pixels to picture rows. For example, 140 visible rows drawn over 280
    // client pixels give 140 * 10 / 280 = 5 rows. The division drops fractions, and a step of 0
    // would make the scroll checks below prove nothing.
    const int pas = v0.Height() * 10 / vue.Etat().Donne_Placement().Height();
    ASSERT_GT(pas, 0);

    // With a bottom at 400, this rests the pointer at 380, too near the edge: three periods pass
    // without a scroll.
    vue.Survol({100, bas - bas * 5 / 100}, 0);
    clock.advance(300ms);
    deliver();
    EXPECT_EQ(vue.Etat().Donne_Visible(), v0) << "5 % above the bottom";

    // With the same bottom this is 340, inside the band. The first step comes with the hover
    // itself, and each further 100 ms adds one more while the pointer rests.
    vue.Survol({100, bas - bas * 15 / 100}, 0);
    EXPECT_EQ(vue.Etat().Donne_Visible().top, v0.top + pas) << "at once";
    clock.advance(100ms);
    deliver();
    EXPECT_EQ(vue.Etat().Donne_Visible().top, v0.top + 2 * pas);
    clock.advance(100ms);
    deliver();
    EXPECT_EQ(vue.Etat().Donne_Visible().top, v0.top + 3 * pas);
    EXPECT_EQ(vue.Etat().Donne_Visible().left, v0.left);
}

} // namespace

namespace
{

TEST(SmartDibZoomDial, ARightClickWithMarkToolACancelsThePairBeingPlaced)
{
    PageOutil p(14, {"Photo"});
    ASSERT_TRUE(p.page);
    CDibMesure& mesure = *p.mesures.liste[0];
    QTest::mouseClick(FindControl(*p.page, CDibMesureDibToolDialog::ID_MESURE), Qt::LeftButton);
    // Leaves the pair half placed, in state 1, with the second mark following the pointer; that is
    // the state the right click has to cancel.
    Clic(p.Vue(), {60, 60});
    QTest::mouseMove(&p.Vue(), {120, 90});
    ASSERT_EQ(mesure.Donne_Paire().Donne_Etat(), 1);
    QTest::mouseClick(&p.Vue(), Qt::RightButton, Qt::NoModifier, {120, 90});
    EXPECT_EQ(mesure.Donne_Paire().Donne_Etat(), 0);
    EXPECT_EQ(p.Vue().Etat().Donne_Zoom(), 1.0) << "no zoom tool, no zoom";
}

TEST(SmartDibZoomDial, AMeasureWithoutAValidPictureIgnoresTheMouse)
{
    CDib vide;
    // The false leaves the picture with the test, as it is a local object. Picture, measure and
    // view are declared in that order, so each outlives the one that uses it.
    CDibMesure mesure(&vide, false, nullptr);
    mesure.ResetMarks();
    CSmartDibZoomDial vue(&mesure, CSmartDibZoomDial::MODELE, ZoomViewState::OUTIL_MARQUE_A, 0x1E7, nullptr);
    vue.resize(300, 200);
    vue.SetImage(mesure.Donne_pDib(), false, true);
    vue.show();
    QTest::mouseMove(&vue, {100, 100});
    vue.Survol({150, 120}, 0);
    // The pair is active and mark tool A selected, so a valid picture would have shown the first
    // mark under the pointer.
    EXPECT_FALSE(mesure.Donne_Paire().Donne_Marque1().EstVisible());
    const QImage image = vue.grab().toImage();
    // The middle of the 300x200 view is plain grey because there is no picture to paint there.
    EXPECT_EQ(image.pixelColor(150, 100), QColor(192, 192, 192));
}

} // namespace

/*
 * Checks the pages that line pictures up by hand: LED to CCD, the distance between two perforation
 * crosses, and prescan over scan. Arrow clicks do not act one by one: a timer gathers a burst and
 * applies its sum once the clicks have stopped, and the tests drive that timer with a virtual
 * clock. Painted charts carry the true positions against which results are held. A fixture opens a
 * sheet over one model and takes over the message box, so that questions on closing get prepared
 * answers.
 */
#include "measure/PagesDecalage.h"
#include "measure/OutilsDecalage.h"
#include "measure/PagesMesure.h"
#include "measure/PhotoDialZoom.h"

#include "shell/ControlId.h"
#include "shell/DibMark.h"
#include "shell/MesuresSheet.h"
#include "viewtest/GrabToPng.h"

#include "GestesCurseur.h"

#include "testcharts/TestCharts.h"

#include "platform/clock.h"
#include "platform/memory_message_box.h"
#include "platform/message_box.h"
#include "platform/virtual_clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace std::chrono_literals;

testcharts::Chart Paint(const std::string& nom, const testcharts::Options& options = {})
{
    testcharts::Chart chart;
    std::string erreur;
    EXPECT_TRUE(testcharts::Paint(nom, options, chart, &erreur)) << erreur;
    return chart;
}

QString Texte(const QWidget& page, int id)
{
    auto* edit = qobject_cast<QLineEdit*>(FindControl(page, id));
    // A wrong id or another kind of control gives a text that no field is expected to show, so the
    // comparison fails and prints it instead of crashing on a null pointer.
    return edit ? edit->text() : QString("<none>");
}

void Bouton(QWidget& page, int id)
{
    QTest::mouseClick(FindControl(page, id), Qt::LeftButton);
}

// A sheet of one kind over one model, on the virtual clock, with a message box
// that answers as told.
struct Feuille
{
    // The order of the members matters: the clock stands before the guard that installs it, and
    // boites before ancienne, whose initialiser already installs it. The sheet comes last, after
    // the registry and the list it uses.
    platform::VirtualClock clock;
    platform::ScopedClock installe{clock};
    platform::ClockParticipant participant;
    platform::MemoryMessageBox boites;
    platform::MessageBoxService* ancienne;
    CRegistrePagesMesure registre;
    std::vector<CDibMesure*> liste;
    std::unique_ptr<CPropertySheetSizableScanbench> feuille;

    // The model is only pointed to, so a test has to declare it before the Feuille for it to
    // outlive the sheet.
    Feuille(unsigned type, CDibMesure* mesure)
        : ancienne(platform::install_message_box(&boites)), liste{mesure}
    {
        EnregistrePagesMesure(registre);
        feuille =
            std::make_unique<CPropertySheetSizableScanbench>(type, &liste, "Measures", nullptr, registre);
        feuille->OnInitDialog();
        feuille->show();
        QApplication::processEvents();
    }
    ~Feuille()
    {
        // The sheet goes first, while the clock and the prepared message box are still in place
        // for whatever its pages do on closing; then the former service returns. Left to the
        // member destructors, the sheet would be destroyed after the service had been changed
        // back.
        feuille.reset();
        platform::install_message_box(ancienne);
    }
    template <class Page> Page* Premiere() const { return dynamic_cast<Page*>(feuille->GetPage(0)); }
    // Time passes and the page's timer messages are delivered.
    void Attend(std::chrono::milliseconds duree)
    {
        // Advancing the clock makes a timer due, but the page acts on it only when the events are
        // processed, so both steps are needed before a result is read.
        clock.advance(duree);
        clock.sleep(1ms);
        QApplication::processEvents();
    }
};

struct Led
{
    testcharts::Chart chart = Paint("led-ccd");
    // A copy, since the measure shifts it in place; chart.picture stays as the unshifted
    // reference.
    CDib image{chart.picture};
    CDibMesureOffsetLedCcd mesure{&image, {0, 0, 600, 100}, {0, 100, 600, 200}, {0, 200, 600, 300}, nullptr};
};

TEST(OffsetLedCcdPage, ABurstOfArrowClicksIsAppliedOnceAfterTwoHundredQuietMilliseconds)
{
    Led led;
    Feuille f(8, &led.mesure);
    auto* page = f.Premiere<CDibMesureOffsetLedCcdDialog>();
    ASSERT_TRUE(page);
    EXPECT_EQ(Texte(*page, CDibMesureOffsetLedCcdDialog::ID_DECALAGE), "0");
    // The clicks come at about 0, 150 and 300 ms. The ticks at 200 and 400 fall 50 and 100 ms
    // after the latest click, too soon; the one at 600 is 300 ms after it and applies all three
    // clicks together.
    for (int i = 0; i < 3; ++i)
    {
        Bouton(*page, CDibMesureOffsetLedCcdDialog::ID_DROITE);
        f.Attend(150ms);
        EXPECT_FALSE(led.mesure.EstDecale()) << "click " << i;
    }
    // The timer ticks every 200 ms from the first click: the first tick more
    // than 200 ms after the last click applies the burst.
    f.Attend(300ms);
    // Right counts down in the model and up in the field: three clicks give -3 here and the text 3
    // below.
    EXPECT_EQ(led.mesure.Donne_Decalage(), -3);
    EXPECT_EQ(Texte(*page, CDibMesureOffsetLedCcdDialog::ID_DECALAGE), "3");
    const int ccd = int(led.chart.truth.number("ccd_line"));
    EXPECT_LT(led.image.PixelPtrTopLeft(ccd, 50)[0], 60) << "the LED line on the CCD line";
    EXPECT_FALSE(viewtest::grab_to_png(*f.feuille, "led-ccd-aligned").empty());

    // Left then Right: a shift of 0, composed again (a pixel spoiled meanwhile comes back).
    led.image.PixelPtrTopLeft(10, 10)[0] = 0;
    Bouton(*page, CDibMesureOffsetLedCcdDialog::ID_GAUCHE);
    f.Attend(50ms);
    Bouton(*page, CDibMesureOffsetLedCcdDialog::ID_DROITE);
    f.Attend(400ms);
    EXPECT_EQ(led.mesure.Donne_Decalage(), -3);
    // With the band moved 3 columns to the right, column 10 shows what the chart has in column 7.
    EXPECT_EQ(led.image.PixelPtrTopLeft(10, 10)[0], led.chart.picture.PixelPtrTopLeft(7, 10)[0]);
    EXPECT_FALSE(page->Donne_Rafale().EstArme());
}

TEST(OffsetLedCcdPage, ClosingUnmovedAsksAndNoKeepsThePage)
{
    Led led;
    Feuille f(8, &led.mesure);
    auto* page = f.Premiere<CDibMesureOffsetLedCcdDialog>();
    ASSERT_TRUE(page);
    f.boites.queueAnswer(IDNO);
    EXPECT_FALSE(page->OnQueryCancel());
    ASSERT_EQ(f.boites.shown().size(), 1u);
    EXPECT_EQ(f.boites.shown()[0].text, "Led's images not moved. Confirm...");
    EXPECT_EQ(f.boites.shown()[0].type, MB_ICONWARNING | MB_YESNO);
    f.boites.queueAnswer(IDYES);
    EXPECT_TRUE(page->OnQueryCancel());
    led.mesure.DecaleGauche(1);
    EXPECT_TRUE(page->OnQueryCancel());
    EXPECT_EQ(f.boites.shown().size(), 2u) << "a moved picture closes without asking";
}

TEST(OffsetPerfoPage, TwoCrossesPlacedWithTheViewerGiveTheirDistance)
{
    testcharts::Chart chart = Paint("aps-perforation");
    CDibMesureOffsetPerfo mesure(&chart.picture, nullptr);
    Feuille f(10, &mesure);
    auto* page = f.Premiere<CDibMesureOffsetPerfoDialog>();
    ASSERT_TRUE(page);
    QWidget* deuxieme = FindControl(*page, CDibMesureOffsetPerfoDialog::ID_CROIX2);
    EXPECT_FALSE(deuxieme->isVisible()) << "hidden before the first cross";
    EXPECT_TRUE(FindControl(*page, CDibMesureOffsetPerfoDialog::ID_CROIX1)->isVisible());

    CSmartDibZoomDial& vue = *page->Donne_Vue();
    const auto clic = [&](int x, int y)
    {
        const auto client = vue.Etat().ImageToClient({x, y});
        ASSERT_TRUE(client);
        QTest::mouseClick(&vue, Qt::LeftButton, Qt::NoModifier, QPoint(client->x, client->y));
    };
    clic(150, 300);
    EXPECT_FALSE(mesure.Donne_Croix1().EstVisible()) << "no cross chosen yet";
    // The button arms the next click on the picture for its own cross. The same kind of click just
    // above, with no button pressed, left the model unchanged.
    Bouton(*page, CDibMesureOffsetPerfoDialog::ID_CROIX1);
    clic(150, int(chart.truth.number("frame_bottom")));
    ASSERT_TRUE(mesure.Donne_Croix1().EstVisible());
    EXPECT_TRUE(deuxieme->isVisible());
    f.boites.queueAnswer(IDOK);
    // With the second cross still to be set, closing is refused with a notice and not a question:
    // answering OK does not let it through.
    EXPECT_FALSE(page->OnQueryCancel()) << "one cross";
    ASSERT_EQ(f.boites.shown().size(), 1u);
    EXPECT_EQ(f.boites.shown()[0].text, "Set the two crosses before exiting...");
    EXPECT_EQ(f.boites.shown()[0].type, MB_ICONWARNING | MB_OK);

    Bouton(*page, CDibMesureOffsetPerfoDialog::ID_CROIX2);
    clic(130, int(chart.truth.number("perforation_top")));
    ASSERT_TRUE(mesure.SontCroixPlacees());
    const int y1 = mesure.Donne_Croix1().Donne_Position().y();
    const int y2 = mesure.Donne_Croix2().Donne_Position().y();
    EXPECT_EQ(y2, vue.Etat().Donne_PointChoisi().y);
    EXPECT_EQ(mesure.Donne_Distance(), y2 - y1);
    // The fitted picture shows about three picture rows a screen pixel.
    EXPECT_NEAR(mesure.Donne_Distance(), chart.truth.number("distance"), 8);
    EXPECT_EQ(Texte(*page, CDibMesureOffsetPerfoDialog::ID_DISTANCE), QString::number(y2 - y1));
    EXPECT_TRUE(page->OnQueryCancel());
    EXPECT_FALSE(viewtest::grab_to_png(*f.feuille, "perforation").empty());
}

struct Prescan
{
    testcharts::Chart scan = Paint("prescan-scan");
    testcharts::Chart prescan = Paint("prescan-scan", {{"prescan", 1}});
    CDibMesurePrescanScan mesure{&scan.picture, &prescan.picture, nullptr};
};

TEST(PrescanScanPage, ABurstOfArrowsGivesOneUpdateAndTheCentreCancelsIt)
{
    Prescan p;
    Feuille f(15, &p.mesure);
    auto* page = f.Premiere<CDibMesurePrescanScanDialog>();
    ASSERT_TRUE(page);
    // textChanged fires at each change of the text, so the list would hold an intermediate 1 if
    // the clicks were applied singly.
    std::vector<QString> hauteurs;
    QObject::connect(qobject_cast<QLineEdit*>(FindControl(*page, CDibMesurePrescanScanDialog::ID_SHIFT_Y)),
                     &QLineEdit::textChanged, [&](const QString& t) { hauteurs.push_back(t); });
    Bouton(*page, CDibMesurePrescanScanDialog::ID_HAUT);
    f.Attend(40ms);
    Bouton(*page, CDibMesurePrescanScanDialog::ID_HAUT);
    f.Attend(40ms);
    Bouton(*page, CDibMesurePrescanScanDialog::ID_GAUCHE);
    f.Attend(90ms);
    EXPECT_EQ(p.mesure.Donne_Decalage(), CPoint(0, 0));
    // The tick at 200 ms from the first click comes more than 100 ms after the last.
    f.Attend(50ms);
    EXPECT_EQ(p.mesure.Donne_Decalage(), CPoint(-1, 2));
    EXPECT_EQ(Texte(*page, CDibMesurePrescanScanDialog::ID_SHIFT_X), "-1");
    EXPECT_EQ(Texte(*page, CDibMesurePrescanScanDialog::ID_SHIFT_Y), "2");
    EXPECT_EQ(hauteurs, std::vector<QString>{"2"}) << "one update, never 1";

    Bouton(*page, CDibMesurePrescanScanDialog::ID_DROITE);
    f.Attend(30ms);
    // The centre acts at once, without waiting for the timer, and must also drop the Right still
    // pending; otherwise the shift would turn to 1 in x at a later tick.
    Bouton(*page, CDibMesurePrescanScanDialog::ID_CENTRE);
    EXPECT_EQ(p.mesure.Donne_Decalage(), CPoint(0, 0));
    f.Attend(500ms);
    EXPECT_EQ(p.mesure.Donne_Decalage(), CPoint(0, 0)) << "the pending click was dropped";
    Bouton(*page, CDibMesurePrescanScanDialog::ID_BAS);
    f.Attend(250ms);
    EXPECT_EQ(p.mesure.Donne_Decalage(), CPoint(0, -1)) << "a new burst after the centre";
}

TEST(PrescanScanPage, ArrowsToThePaintedOffsetLineThePicturesUp)
{
    Prescan p;
    Feuille f(15, &p.mesure);
    auto* page = f.Premiere<CDibMesurePrescanScanDialog>();
    ASSERT_TRUE(page);
    const int sx = int(p.scan.truth.number("shift_x"));
    const int sy = int(p.scan.truth.number("shift_y"));
    // No virtual time passes between these clicks, so they all belong to one burst, which the tick
    // at 200 ms applies within the 250 ms waited below.
    for (int i = 0; i < std::abs(sx); ++i)
        Bouton(*page,
               sx > 0 ? CDibMesurePrescanScanDialog::ID_DROITE : CDibMesurePrescanScanDialog::ID_GAUCHE);
    for (int i = 0; i < std::abs(sy); ++i)
        Bouton(*page, sy > 0 ? CDibMesurePrescanScanDialog::ID_HAUT : CDibMesurePrescanScanDialog::ID_BAS);
    f.Attend(250ms);
    ASSERT_EQ(p.mesure.Donne_Decalage(), CPoint(sx, sy));
    const CDib& melange = *p.mesure.Donne_pDib();
    const std::size_t octets = std::size_t(melange.Pitch()) * std::size_t(melange.Height());
    EXPECT_EQ(std::memcmp(melange.GetBits(), p.scan.picture.GetBits(), octets), 0)
        << "lined up, the half blend of even levels is the scan itself";
    EXPECT_FALSE(viewtest::grab_to_png(*f.feuille, "prescan-scan").empty());
}

TEST(PrescanScanPage, TheSliderShowsItsPercentageWhenLetGo)
{
    Prescan p;
    Feuille f(15, &p.mesure);
    auto* page = f.Premiere<CDibMesurePrescanScanDialog>();
    ASSERT_TRUE(page);
    EXPECT_EQ(Texte(*page, CDibMesurePrescanScanDialog::ID_POURCENT), "50%");
    struct Cas
    {
        int pas;
        const char* texte;
    };
    // The percentage is step * 100 / 8 with the fraction cut: 5 gives 62.5, shown as 62%. Each
    // step differs from the one before it, starting from the opening 4, so the check ahead of the
    // release does fail if the slider acts too early.
    for (const Cas& cas : {Cas{0, "0%"}, Cas{4, "50%"}, Cas{8, "100%"}, Cas{5, "62%"}})
    {
        const int avant = p.mesure.Donne_Opacite();
        page->Donne_Curseur()->setValue(cas.pas);
        EXPECT_EQ(p.mesure.Donne_Opacite(), avant) << "not before the release";
        emit page->Donne_Curseur()->sliderReleased();
        EXPECT_EQ(Texte(*page, CDibMesurePrescanScanDialog::ID_POURCENT), cas.texte);
        EXPECT_EQ(p.mesure.Donne_Opacite(), cas.pas);
    }
}

// The end of a drag or a click on the track blends; a key or the wheel moves the thumb alone.
TEST(PrescanScanPage, OnlyTheMouseLettingTheSliderGoBlends)
{
    Prescan p;
    Feuille f(15, &p.mesure);
    auto* page = f.Premiere<CDibMesurePrescanScanDialog>();
    ASSERT_TRUE(page);
    // A second scene painted alike, whose opacity is set directly on the model, gives the picture
    // to expect at each step.
    Prescan temoin;
    VerifieChaqueGeste(*page->Donne_Curseur(),
                       [&](int pas, const std::string& quand)
                       {
                           EXPECT_EQ(p.mesure.Donne_Opacite(), pas) << quand;
                           EXPECT_EQ(Texte(*page, CDibMesurePrescanScanDialog::ID_POURCENT).toStdString(),
                                     PourcentAffiche(pas))
                               << quand;
                           temoin.mesure.Affecte_Opacite(pas);
                           const CDib& vu = *p.mesure.Donne_pDib();
                           EXPECT_EQ(std::memcmp(vu.GetBits(), temoin.mesure.Donne_pDib()->GetBits(),
                                                 std::size_t(vu.Pitch()) * std::size_t(vu.Height())),
                                     0)
                               << quand << ": the picture is the blend at that step";
                       });
    EXPECT_FALSE(viewtest::grab_to_png(*f.feuille, "after-the-wheel").empty());
}

TEST(PagesDecalage, AModelOfAnotherClassGivesAnEmptyPage)
{
    testcharts::Chart chart = Paint("coordinates");
    CDibMesure autre(new CDib(chart.picture), true, nullptr);
    for (const unsigned type : {8u, 10u, 15u})
    {
        // Built afresh for each type: its destructor puts the former message box service back
        // before the next one installs its own.
        Feuille f(type, &autre);
        auto* page = f.Premiere<CDibMesureDialog>();
        ASSERT_TRUE(page) << type;
        // The page is built but holds no model, because a plain CDibMesure is not of the class
        // that these sheet types need; its view then has no image either.
        EXPECT_EQ(page->Donne_Modele(), nullptr) << type;
        EXPECT_FALSE(page->Donne_Vue()->EstImage()) << type;
    }
}

} // namespace

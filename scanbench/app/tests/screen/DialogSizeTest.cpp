// Run on a screen of 1280 x 960: every dialog the program and its pages open fits it, built on the data
// it is opened with.
#include "app/IdentificationDialog.h"
#include "app/LangageDlg.h"
#include "app/ResetAndProgramAllDlg.h"
#include "app/ScannerListDlg.h"

#include "diag/DiagMedia.h"
#include "diag/DiagOperatorQt.h"
#include "diag/OutilMesure.h"
#include "diag/TablesDiagnostic.h"
#include "graph/CustomFramerDlg.h"
#include "graph/GraphBaseClass.h"
#include "graph/GraphFrame.h"
#include "graph/GraphPanel.h"
#include "graph/GraphPropertyPages.h"
#include "graph/GraphWnd.h"
#include "measure/LensAdjustment.h"
#include "measure/MeasureSeries.h"
#include "measure/OutilsNettete.h"
#include "measure/PagesMesure.h"
#include "pages/AttenteDial.h"
#include "pages/DialoguesScanVue.h"
#include "pages/EditCorrectCoulAndSharp.h"
#include "pages/MissframingDial.h"
#include "pages/MoteurPageVue.h"
#include "pages/ReglageNetteteDialVue.h"
#include "pages/VoirImageDialVue.h"
#include "sensito/SensitoFilmDialoguesVue.h"
#include "shell/EditFolderBuilder.h"
#include "shell/FlashDial.h"
#include "shell/FolderNameBuilder.h"
#include "shell/ListeScanners.h"
#include "shell/MesuresSheet.h"
#include "shell/PrinterManager.h"
#include "shell/QtMessageBox.h"
#include "shell/ResetAndProgramAll.h"
#include "shell/SaveCD.h"
#include "shell/ScannerIdentity.h"
#include "shell/ScannerIdentityDialog.h"

#include "RecordingBurner.h"
#include "ScanBenchRoot.h"

#include "link/DeviceRecord.h"
#include "rasterfx/CorrectCoul.h"
#include "rasterfx/Sharpness.h"
#include "rasterlib/Dib.h"

#include "viewtest/GrabToPng.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Both the limit used by Fits and the size the fixture demands of the real screen.
const QSize kScreen(1280, 960);

std::string Text(const QSize& size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

bool Fits(const QSize& size)
{
    // Equality counts as fitting: 1280 x 960 passes, 1281 x 960 does not.
    return size.width() <= kScreen.width() && size.height() <= kScreen.height();
}

// Inside a widget whose own parts may lie beyond it (a scrolled view, a tab row that scrolls, a
// drop-down's list): those are no controls of the dialog cut off by its edge.
bool InsideCompound(const QWidget& widget, const QWidget& dialog)
{
    // Starts at the parent, so a scrolled view or combo box is itself still checked and just its
    // inner parts are excused. Stops at the dialog, so whatever contains the dialog has no say.
    for (const QWidget* w = widget.parentWidget(); w && w != &dialog; w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabBar*>(w) ||
            qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QCalendarWidget*>(w))
            return true;
    return false;
}

// Its least size and the size it opens at fit the screen, it lies on the screen, and each control it
// shows lies whole inside it and inside the control around it.
void ExpectFits(QWidget& dialog, const std::string& name)
{
    // Lets pending show and layout events take effect, otherwise the sizes read below could be
    // those from before the layout.
    QApplication::processEvents();
    // A dialog measured unshown lays its controls out as its first showing would.
    if (!dialog.isVisible() && dialog.layout())
        dialog.layout()->setGeometry(dialog.rect());
    const QSize least = dialog.minimumSizeHint();
    const QSize size = dialog.size();
    // Printed even when the test passes, so the output lists the measured size of each dialog.
    std::cout << name << ": least " << (least.isValid() ? Text(least) : "none") << ", opens at " << Text(size)
              << "\n";
    // A widget without a layout gives an invalid size hint, which means no least size rather than
    // one that fails.
    if (least.isValid())
    {
        EXPECT_TRUE(Fits(least)) << name << " needs at least " << Text(least);
    }
    // This is the limit set on the widget explicitly, apart from what its layout asks for. It is 0
    // x 0 when none was set and then passes.
    EXPECT_TRUE(Fits(dialog.minimumSize())) << name << " is held at least at " << Text(dialog.minimumSize());
    EXPECT_TRUE(Fits(size)) << name << " opens at " << Text(size);
    // A maximised one lies where the window system puts it, over the whole screen.
    if (dialog.isVisible() && !dialog.isMaximized())
    {
        // The frame is measured with the title bar and borders, so a dialog whose contents fit but
        // whose title lies off the screen still fails.
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(dialog.frameGeometry()))
            << name << " opens off the screen, at (" << dialog.frameGeometry().x() << ", "
            << dialog.frameGeometry().y() << ") " << Text(dialog.frameGeometry().size());
    }
    for (const QWidget* control : dialog.findChildren<QWidget*>())
    {
        // isVisibleTo also works for a dialog that has not been shown: it tells whether the
        // control would appear with it. Child windows are skipped because their position is not
        // relative to the parent's inside.
        if (!control->isVisibleTo(&dialog) || control->isWindow() || InsideCompound(*control, dialog))
            continue;
        // A control's geometry is in its parent's coordinates, so it is compared with the parent's
        // rectangle at origin 0, 0. In a parent 300 wide, a control at x 250 with width 60 ends at
        // 309, beyond the last column 299, and fails. As nested controls are checked too, each
        // level vouches for the next.
        const QRect around = control->parentWidget()->rect();
        EXPECT_TRUE(around.contains(control->geometry()))
            << name << ": " << control->metaObject()->className() << " \""
            << control->objectName().toStdString() << control->property("text").toString().toStdString()
            << "\" at (" << control->x() << ", " << control->y() << ") " << Text(control->size())
            << " is cut off by its " << control->parentWidget()->metaObject()->className() << " of "
            << Text(around.size());
    }
    EXPECT_FALSE(viewtest::grab_to_png(dialog, name).empty()) << name;
}

// Runs what opens a modal dialog, measures the dialog once it is up, then closes it.
void ExpectModalFits(const std::string& name, const std::function<void()>& open)
{
    int seen = 0;
    // A repeating timer, because open blocks in the dialog's own loop and the dialog may take
    // several ticks to appear.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&]
                     {
                         auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                         if (!dialog || !dialog->isVisible())
                             return;
                         // The first tick that sees a visible dialog finds 0 and measures it. A
                         // later one would just close again and raise the count, which makes the
                         // final check fail.
                         if (seen++ == 0)
                             ExpectFits(*dialog, name);
                         dialog->reject();
                         // A dialog may refuse to be rejected. Hiding it ends a QDialog's modal
                         // loop all the same; otherwise open would never return.
                         if (dialog->isVisible())
                             dialog->hide();
                     });
    watch.start(10);
    open();
    watch.stop();
    // Zero means that open returned without a visible dialog, more than one that a dialog stayed
    // up or another followed.
    EXPECT_EQ(seen, 1) << name << " did not come up once";
}

// A grey picture with a lighter frame every 250 columns, as a film's strip or a photo.
std::unique_ptr<CDib> Picture(int width, int height)
{
    auto dib = std::make_unique<CDib>(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Columns 0 to 19 of each 250 and the top and bottom eight rows get 210, the rest 90.
            // Column 260 gives 260 % 250 = 10 and is light, column 300 gives 50 and is dark.
            const auto level =
                static_cast<unsigned char>(x % 250 < 20 || y < 8 || y >= height - 8 ? 210 : 90);
            unsigned char* p = dib->PixelPtrTopLeft(x, y);
            // The picture has 24 bits per pixel, so three equal bytes make a grey.
            p[0] = p[1] = p[2] = level;
        }
    return dib;
}

class DialogSize : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running. The size has to match because
        // Fits compares with the constant while the position check asks the real screen.
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableSize(), kScreen) << "the test's screen";
    }

    ScanBenchRoot r;
    DiagOperatorQt operateur{nullptr};
};

TEST_F(DialogSize, TheStartUpDialogsFit)
{
    CIdentificationDialog identification("tec");
    identification.show();
    ExpectFits(identification, "identification");

    CLangageDlg langue("ENGLISH");
    langue.show();
    ExpectFits(langue, "language");

    CListeScanners liste;
    ScannerListDlg scanners(liste);
    std::vector<SDeviceRecord> devices;
    for (int i = 0; i < 8; ++i)
    {
        SDeviceRecord device;
        device.strNomLocal = "TQ4400 PRO bench scanner " + std::to_string(i);
        device.nBus = 2;
        // Numbers 0, 3 and 6 are in use and the other five are free, so both lists of the dialog
        // have entries.
        device.bAccessible = i % 3 != 0;
        devices.push_back(device);
    }
    scanners.Remplit(devices);
    // The dialog is never shown here, so it is given the size its contents ask for; ExpectFits
    // then lays the controls out itself.
    scanners.adjustSize();
    ExpectFits(scanners, "scanner_list");

    // Shown, it would start the reset: it is measured at the size it would open at.
    auto scanner = r.OpenScanner();
    // The reset works on the opened scanner, so the scanner is declared first and outlives it.
    CResetAndProgramAll reset(*scanner, r.File("Tq4400.cst"), r.File(""));
    CResetAndProgramAllDlg attenteReset(reset);
    attenteReset.adjustSize();
    ExpectFits(attenteReset, "reset_and_program_all");

    CAttenteDial attente;
    attente.show();
    ExpectFits(attente, "wait");
}

TEST_F(DialogSize, TheFlashSavingDialogFitsWithALongLog)
{
    CFlashDial flash;
    ASSERT_TRUE(flash.Create());
    CDiagnosticInterface& display = flash;
    // Progress display and log are both in use, so the dialog is measured with all of its parts
    // filled. Its 400 long lines must scroll inside it rather than stretch it.
    display.ShowProgress(true);
    for (int i = 0; i < 400; ++i)
        display.AddLogLine(
            ("Flash block " + std::to_string(i) +
             ": written and read back, the checksum of the whole block compared with the file's")
                .c_str());
    ExpectFits(flash, "flash");
}

TEST_F(DialogSize, TheDiagnosticOperatorsDialogsFit)
{
    for (int id = 0; id < NB_MEDIAS; ++id)
    {
        // Identifiers without a line in the media table have no dialog to open and are passed
        // over.
        if (!LigneMedia(id))
            continue;
        const CDiagMedia media(id);
        // The number in the name tells the media apart in the output and in a failure message.
        ExpectModalFits("media_" + std::to_string(id), [&] { operateur.DemandeMedia(media, nullptr); });
    }
    int fid = 1234;
    ExpectModalFits("aps_fid", [&] { operateur.DemandeFidAps(fid, nullptr); });
    ExpectModalFits("endurance", [&] { operateur.DemandeFinEndurance(nullptr); });
    CScannerIdentity identite;
    std::string nom = "operator";
    ExpectModalFits("scanner_identity", [&] { operateur.EditeIdentite(identite, nom); });
    // Its message line shown, as after a refused entry.
    CScannerIdentityDialog identity;
    // The dialog is given pointers to the identity and the name, both locals that last to the end
    // of the test.
    identity.Affecte_Identite(&identite, &nom);
    ASSERT_TRUE(identity.Create());
    identity.AfficheMessage(
        "The serial number of the scanner must be two digits, two digits, then four digits");
    ExpectFits(identity, "scanner_identity_message");
    identity.hide();
    ExpectModalFits("set_model", [&] { operateur.ChoisitModele("TQ4400"); });
    int valeur = 120;
    ExpectModalFits(
        "value", [&]
        { operateur.DemandeValeur("V offset expected position", "Where is the cross?", "Cross", valeur); });
    CLensAdjustment reglage;
    // Computed beforehand so that the dialog opens with figures in it, as wide as in use, instead
    // of blanks.
    reglage.Calcule(1020, 1000, 50, 0.3, 2.5);
    ExpectModalFits("lens_adjustment", [&] { operateur.AfficheReglageObjectif(reglage, nullptr); });
    ExpectModalFits("choose_folder", [&] { operateur.ChoisitDossier("Choose the results folder", nullptr); });
    ExpectModalFits("choose_file", [&]
                    { operateur.ChoisitFichier(r.File("Parametres/scanbench.ini"), "Ini files|*.ini||"); });
}

// Each kind of measurement sheet the diagnostics open, over tools of the kind on photos of a scan's size.
TEST_F(DialogSize, TheMeasurementSheetsFit)
{
    // Fills the shared register of measurement pages before any sheet opens. The history test does
    // the same, so either test can run alone.
    EnregistrePagesMesure(CRegistrePagesMesure::Instance());
    using G = SOutilMesure::eGenre;
    // Each row pairs a kind of sheet with the tools it is opened over. Kind 1 gets an empty list,
    // kind 3 mixes three sorts of tools and kind 13 has four of the same sort.
    const struct
    {
        unsigned kind;
        std::vector<G> tools;
    } cases[] = {{0, {G::Image, G::Image}},
                 {1, {}},
                 {3, {G::AspkMelange, G::Image, G::AspkMelangeRgbIr}},
                 {5, {G::Nettete}},
                 {6, {G::CoefGNettete}},
                 {8, {G::OffsetLedCcd}},
                 {9, {G::BordBlanc}},
                 {10, {G::OffsetPerfo}},
                 {11, {G::CodeBarLens}},
                 {12, {G::BordNoir}},
                 {13, {G::BordNoir, G::BordNoir, G::BordNoir, G::BordNoir}},
                 {14, {G::Image}},
                 {16, {G::Autofocus}},
                 {17, {G::Croix}}};
    for (const auto& c : cases)
    {
        // This vector owns the tools while the other one lends bare pointers to the sheet. Both
        // last for the whole turn of the loop, and the modal call has returned before they go.
        std::vector<std::unique_ptr<SOutilMesure>> tools;
        std::vector<SOutilMesure*> list;
        for (G genre : c.tools)
        {
            auto tool = std::make_unique<SOutilMesure>(genre);
            tool->titre = "Photo " + std::to_string(tools.size() + 1);
            // An autofocus tool gets five pictures, a blend tool two and the others one, so the
            // sheet of kind 3 shows 2 + 1 + 2 = 5 pictures.
            const int pictures = genre == G::Autofocus                                     ? 5
                                 : genre == G::AspkMelange || genre == G::AspkMelangeRgbIr ? 2
                                                                                           : 1;
            for (int i = 0; i < pictures; ++i)
                tool->images.push_back(Picture(1800, 1200));
            // The pointer is taken before the move below empties the local variable; moving a
            // unique_ptr does not move the tool, so it stays valid.
            list.push_back(tool.get());
            tools.push_back(std::move(tool));
        }
        ExpectModalFits("measures_" + std::to_string(c.kind),
                        [&] { operateur.AfficheOutils(list, c.kind, "Measures", nullptr); });
    }
}

// The sharpness sheets with the lens positions' history the focus diagnostics give them, and the bar code
// lens sheet with its two edges' series.
TEST_F(DialogSize, TheMeasurementSheetsWithTheirHistoriesFit)
{
    EnregistrePagesMesure(CRegistrePagesMesure::Instance());
    std::string positions;
    // Builds "-24;-23;...;24", with no separator before the first entry: 49 positions, the number
    // of measures filled in below.
    for (int i = -24; i <= 24; ++i)
        positions += (positions.empty() ? "" : ";") + std::to_string(i);
    CMeasureSeries serie(positions.c_str(), true);
    CMeasureSeriesColored bas(positions.c_str(), true);
    CMeasureSeriesColored haut(positions.c_str(), true);
    for (int i = 0; i < 49; ++i)
    {
        // A peak in the middle of the history: index 24, position 0, gives 100, and both ends give
        // 100 - 576 / 8 = 28. The two edge series run from 0 to 16 and from 0 to -16.
        serie.SetMeasure(i, 100 - (i - 24) * (i - 24) / 8.0);
        bas.SetMeasure(i, i / 3.0);
        haut.SetMeasure(i, -i / 3.0);
    }
    auto image = Picture(1800, 1200);
    // Three separate zones, all inside the 1800 x 1200 picture.
    const CRect zones[] = {{100, 100, 400, 300}, {700, 450, 1100, 750}, {1300, 800, 1700, 1100}};
    // The three measures work on the same picture through a bare pointer, so it is declared before
    // them and destroyed after them.
    CDibMesureSharp sharp(image.get(), zones[0], zones[1], zones[2]);
    CDibMesureCoefGSharp coefG(image.get(), zones[0], zones[1], zones[2], nullptr);
    CDibMesureCodeBarLens codeBarre(image.get(), nullptr);
    const struct
    {
        unsigned kind;
        CDibMesure* measure;
    } cases[] = {{5, &sharp}, {6, &coefG}, {11, &codeBarre}};
    for (const auto& c : cases)
    {
        // The sheet takes the address of this list, so the list is a named variable declared ahead
        // of it.
        std::vector<CDibMesure*> list{c.measure};
        CPropertySheetSizableScanbench sheet(c.kind, &list, "History", nullptr);
        // Kind 6 takes the lens history through its own call; the other two kinds share the
        // sharpness one. The edge series are then given to all three sheets, whatever their kind.
        if (c.kind == 6)
            sheet.Affecte_DiagnosticCoefGSharp(&serie, 1);
        else
            sheet.Affecte_DiagnosticSharp(&serie, 1);
        sheet.Affecte_DiagnosticCodeBarLens(&bas, &haut, 1);
        sheet.Affecte_FocaleCodeBarLens(51.0);
        ExpectModalFits("history_" + std::to_string(c.kind), [&] { sheet.DoModal(); });
    }
}

TEST_F(DialogSize, TheBurnDialogFits)
{
    const std::string settings = r.File("SaveCD.ini");
    // The folder handed to the dialog has to exist, so it is created first.
    std::filesystem::create_directories(r.File("results"));
    CSaveCD burn(nullptr, 3, {r.File("results")}, "TQ4400_LIN", nullptr,
                 RecordingBurner::Selection(std::make_shared<BurnerScript>()), settings);
    // Called by hand because the dialog is shown directly, without the modal run used for most
    // others here; its contents have to be set up before it is measured.
    burn.OnInitDialog();
    burn.show();
    ExpectFits(burn, "burn_disc");
}

TEST_F(DialogSize, TheScanPagesDialogsFit)
{
    CCorrectCoul correction;
    CSharpness sharpness;
    bool colour = true;
    bool sharp = true;
    // The two switches are passed by address, so they have to stay alive while the dialog edits
    // them.
    CEditCorrectCoulAndSharp corrections(correction, &colour, sharpness, &sharp);
    ExpectModalFits("corrections", [&] { CEditCorrectCoulAndSharpVue(corrections).DoModal(); });

    const auto frame = Picture(700, 460);
    const auto next = Picture(700, 460);
    CMissframingDial missframing;
    // The two pictures are lent, not given, and remain owned by the test while the dialog is open.
    missframing.Initialise(nullptr, *frame, next.get(), 0);
    ExpectModalFits("missframing", [&] { CMissframingDialVue(missframing).DoModal(); });

    CFolderNameBuilder rule{CFolderNameBuilder::SuffixeGarbage, "tests"};
    ExpectModalFits("folder_name", [&] { CEditFolderBuilder(rule, nullptr).DoModal(); });

    // Seven times as wide as the screen, so a dialog that sized itself on the film strip would
    // fail.
    const auto band = Picture(9000, 120);
    ExpectModalFits("custom_framer",
                    [&] { CustomFramerDlg(std::make_unique<CDib>(*band), 100, 400).DoModal(); });

    // Larger than the screen both ways, so the viewer has to scale or scroll it instead of opening
    // at its size.
    auto photo = Picture(2400, 1600);
    ExpectModalFits("image_viewer", [&]
                    { CVoirImageDialVue::Voir(photo.get(), r.File("Parametres/scanbench.ini"), nullptr); });
}

TEST_F(DialogSize, TheHardwarePagesDialogsFit)
{
    // The braces set the whole record to zero, so the dialog does not open on undefined values.
    ParamAcqIntensite record{};
    ExpectModalFits("current_acquisition", [&] { CAcquisitionCourantDlg(record).exec(); });

    auto scanner = r.OpenScanner();
    ExpectModalFits("sharpness_adjustment", [&] { CReglageNetteteDialVue(scanner.get()).exec(); });
}

TEST_F(DialogSize, TheGraphDialogsFit)
{
    QWidget page;
    page.resize(800, 400);
    auto* chart = new CGraphWnd(32);
    const CRect rect(0, 0, 800, 400);
    ASSERT_TRUE(chart->Create("Graph Window", &rect, &page, 11000, WS_CHILD | WS_VISIBLE, 1));
    // Twelve named curves give the graph's property pages a long list. Curve 3 gets the value 3 at
    // 1 and 6 at 2, and each one a colour of its own, as 0x1000 is added per curve.
    for (int curve = 0; curve < 12; ++curve)
    {
        const int c = chart->AddCurve(0x0000FF + curve * 0x1000,
                                      ("Curve number " + std::to_string(curve)).c_str(), TRUE, TRUE, FALSE);
        chart->AddPoint(c, 1, curve, TRUE, -1);
        chart->AddPoint(c, 2, curve * 2, TRUE, -1);
    }
    page.show();
    ExpectModalFits("graph_properties",
                    [&] { RunGraphProperties(chart->GetFrame()->GetContainer()->GetPanel()); });
    // The chart in its own frame, as its menu's detach opens it.
    ToggleDetachedGraph(chart);
    // Detaching gives the chart a different top-level window. Were it still the page's, the next
    // check would measure the wrong window and prove nothing.
    ASSERT_TRUE(chart->window() != &page) << "the chart is detached";
    ExpectFits(*chart->window(), "detached_chart");
    // Puts the chart back in the page before the remaining dialogs are measured.
    ToggleDetachedGraph(chart);
    // The colour of a curve, or of a blend's target.
    ExpectModalFits("colour", [] { QColorDialog::getColor(Qt::red, nullptr, "Target color"); });
    CGraphTitlePrompt title(nullptr);
    title.show();
    ExpectFits(title, "graph_title");
}

// The measurement dialog of the sensitometry at each of its states: with the correction, the additional
// data and the verdict panels it opens inside it.
TEST_F(DialogSize, TheSensitometryDialogFitsAtEachStep)
{
    const std::string feux = r.File("Constantes/Sensito");
    CSensitoFilmDlg dialog(nullptr, feux);
    // Text and options are set before the dialog is shown, so the first measurement already
    // includes them.
    dialog.Affiche({"Control strip", "CONTROL",
                    "Please insert the control strip, emulsion down, then press OK", true, true, true, true});
    dialog.show();
    ExpectFits(dialog, "sensito");
    dialog.OuvreCorrection();
    ExpectFits(dialog, "sensito_correction");
    // Each panel is closed before the next opens, so the dialog is measured with one panel at a
    // time. The verdict panel comes last and stays open.
    dialog.FermeCorrection();
    dialog.OuvreDonnees();
    ExpectFits(dialog, "sensito_data");
    dialog.FermeDonnees();
    dialog.OuvreVerdict();
    ExpectFits(dialog, "sensito_verdict");
}

// The printer's choice the report's printing asks for.
TEST_F(DialogSize, ThePrintDialogFits)
{
    CPrinterManager imprimante;
    // The dialog is rejected by the helper, so the test ends without a printer being chosen.
    ExpectModalFits("print", [&] { imprimante.ChoisitImprimante(true); });
}

// A box with many long lines, as the scanner's error texts make.
TEST_F(DialogSize, AMessageBoxWithALongTextFits)
{
    std::string text;
    // Eighty lines on a screen 960 pixels high leave 12 pixels each, without counting title and
    // button, so a box that simply grew with its text would not fit.
    for (int i = 0; i < 80; ++i)
        text +=
            "Error " + std::to_string(i) +
            ": the scanner did not answer the request for its status within the time allowed; the carrier "
            "may be jammed, please check it and try again\n";
    QtMessageBox box;
    // Uses the real Qt box and not the fixture's recorded one, since it is the window itself that
    // is measured.
    ExpectModalFits("message_box", [&] { box.show(text, "TQ4400", MB_OK | MB_ICONERROR); });
}

} // namespace

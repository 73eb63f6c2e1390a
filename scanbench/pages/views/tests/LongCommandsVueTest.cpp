#include "pages/EmbarquePageVue.h"
#include "pages/MoteurPageVue.h"
#include "pages/PasseVueApsPageVue.h"

#include "ControleVue.h"
#include "ModulesPageVue.h"
#include "pages/PasseVueDiapoPageVue.h"
#include "pages/PrnuRGBPageVue.h"
#include "pages/ProgPeripheriquePageVue.h"

#include "ScanBenchRoot.h"
#include "shell/ColorButton.h"
#include "shell/QtMessageBox.h"
#include "shell/QtPaintingWait.h"
#include "viewtest/GrabToPng.h"

#include <hexwriter/HexWriter.h>

#include "platform/clock.h"
#include "platform/message_pump.h"
#include "platform/profile.h"
#include "platform/scoped_install.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// Named: the batch of test files this one is built in has helpers of the same names.
namespace long_commands
{

constexpr std::uint32_t kControl = 0x1002;
constexpr std::uint32_t kStatus = 0x1003;
constexpr int AUCUN = -1;

// What the operator sees of a page's command while it runs, noted on the GUI thread: the program's message
// box and painting wait stand in for the test's, each pass of the painter notes the cursor over the windows
// and the watched bar, and a box is noted as it shows and answered with its first button through a timer of
// its own.
class WorkWatch : public QObject
{
  public:
    struct Sample
    {
        std::string box; // the text of the box that waits, empty when none
        int cursor = AUCUN;
        int value = AUCUN;
    };

    explicit WorkWatch(QProgressBar* bar = nullptr) : m_pBar(bar) { qApp->installEventFilter(this); }
    ~WorkWatch() override { qApp->removeEventFilter(this); }

    void Note()
    {
        Sample sample;
        sample.cursor = Curseur();
        if (m_pBar)
        {
            sample.value = m_pBar->value();
            const int etendue = m_pBar->maximum() - m_pBar->minimum();
            const int fait = sample.value - m_pBar->minimum();
            if (midScreen.isNull() && fait * 3 >= etendue && fait * 3 <= 2 * etendue)
                MidScreen();
        }
        samples.push_back(sample);
    }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const Sample& sample : samples)
            if (!sample.box.empty())
                texts.push_back(sample.box);
        return texts;
    }
    // The samples from the one of the box whose text starts so up to the end; none without that box.
    std::vector<Sample> From(const std::string& debut) const
    {
        const auto premier =
            std::find_if(samples.begin(), samples.end(),
                         [&](const Sample& s) { return !s.box.empty() && s.box.rfind(debut, 0) == 0; });
        return {premier, samples.end()};
    }

    std::vector<Sample> samples;
    // The window's screen the first time the bar stood in its middle third there as it stands in the page.
    QImage midScreen;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box || event->type() != QEvent::Show)
            return false;
        samples.push_back({box->text().toStdString(), Curseur(), AUCUN});
        auto* reponse = new QTimer(box);
        reponse->setSingleShot(true);
        QObject::connect(reponse, &QTimer::timeout, box, [box] { box->defaultButton()->click(); });
        reponse->start(0);
        return false;
    }

  private:
    static int Curseur()
    {
        return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : AUCUN;
    }

    void MidScreen()
    {
        const QWidget* fenetre = m_pBar->window();
        const QImage ecran = QGuiApplication::primaryScreen()->grabWindow(fenetre->winId()).toImage();
        const QRect place(m_pBar->mapTo(fenetre, QPoint(0, 0)), m_pBar->size());
        const QImage dessine = ecran.copy(place).convertToFormat(QImage::Format_RGB32);
        if (dessine == m_pBar->grab().toImage().convertToFormat(QImage::Format_RGB32))
            midScreen = ecran;
    }

    QProgressBar* m_pBar;
    QtMessageBox m_Boites;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> m_BoitesInstallees{
        &m_Boites};
    // The program's painting wait, each of its passes noted first.
    QtPaintingWait m_Attente;
    platform::ScopedThreadPainter m_Peintre{[this]
                                            {
                                                Note();
                                                m_Attente.Paint();
                                            }};
};

bool Starts(const std::string& texte, const std::string& debut)
{
    return texte.rfind(debut, 0) == 0;
}

// Programming, then verification, of the light source: the page shows the loader's boxes with the normal
// cursor, keeps the wait cursor over the work between and after them, and paints its bar on the screen
// mid-way.
TEST(LongCommandsVueTest, TheModulesBarsMoveOnScreenUnderTheWaitCursorAndItsBoxesShowTheNormalOne)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    const auto scanner = r.OpenScanner();
    r.WaitCarrierGreeting();
    const auto page = ShowModulesPage(r, scanner.get());
    ASSERT_FALSE(::testing::Test::HasFailure());
    CProgPeripheriquePageVue& view = *page;

    struct Case
    {
        const char* name;
        int button;
        int bar;
        const char* outcome;
    };
    const Case cases[] = {
        {"program", 1403, CProgPeripheriquePage::IDC_PROGRESSION_PROGRAMME, "Programmation successful in : "},
        {"verify", 1413, CProgPeripheriquePage::IDC_PROGRESSION_VERIFIE, "Verification succeeded in : "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* bar = Control<QProgressBar>(view, c.bar);
        WorkWatch watch(bar);
        Control<QPushButton>(view, c.button)->click();
        const std::vector<std::string> boxes = watch.Boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(Starts(boxes[0], "HEX File loaded in : ")) << boxes[0];
        EXPECT_TRUE(Starts(boxes[1], c.outcome)) << boxes[1];
        EXPECT_EQ(bar->value(), 400);

        int travail = 0;
        for (const WorkWatch::Sample& s : watch.samples)
        {
            if (!s.box.empty())
            {
                EXPECT_EQ(s.cursor, AUCUN) << s.box;
            }
        }
        // From the file loaded to the versions read again, the page works under the wait cursor.
        for (const WorkWatch::Sample& s : watch.From("HEX File loaded in : "))
            if (s.box.empty())
            {
                ++travail;
                EXPECT_EQ(s.cursor, Qt::WaitCursor) << "bar at " << s.value;
            }
        EXPECT_GT(travail, 50) << "the page's loop ran through the work";
        const std::vector<WorkWatch::Sample> apres = watch.From(c.outcome);
        EXPECT_GT(apres.size(), 5u) << "the page paints through the work after its box";
        ASSERT_FALSE(watch.midScreen.isNull()) << "the screen never showed the bar in its middle third";
        const std::filesystem::path file =
            viewtest::grab_folder() / ("modules_" + std::string(c.name) + "_mid.png");
        std::filesystem::create_directories(file.parent_path());
        EXPECT_TRUE(watch.midScreen.save(QString::fromStdString(file.string())));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The loop that ran the commands is about to wait again (a call of its own posted first, so that it does not
// wait for good).
void RetourBoucle()
{
    QTimer::singleShot(0, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// How many of the lines of traffic name one of the commands.
int Echanges(const std::vector<std::string>& lignes, std::initializer_list<const char*> commandes)
{
    return static_cast<int>(std::count_if(lignes.begin(), lignes.end(),
                                          [&](const std::string& l)
                                          {
                                              return std::any_of(commandes.begin(), commandes.end(),
                                                                 [&](const char* c)
                                                                 { return l.find(c) != std::string::npos; });
                                          }));
}

// The Motor page's automatic trials and the APS gate page's insertion watch.
int EchangesMoteur(const std::vector<std::string>& lignes)
{
    return Echanges(lignes, {" MT_Control_", " ACEX_Status_LectureReg"});
}
int EchangesInsertion(const std::vector<std::string>& lignes)
{
    return Echanges(lignes, {" MT_APS_Status_EtatEngagement"});
}

// The Motor page's automatic setting and the APS gate page's insertion watch left running (their timers go on
// once their pages are left), then Modules' Program: the motor's trials and the watch's polls wait for the
// end of the programming instead of driving the scanner between the loader's exchanges, and go on after it.
TEST(LongCommandsVueTest, TheMotorsSettingAndTheApsWatchWaitForTheModulesProgrammingToEnd)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    const auto scanner = r.OpenScanner();
    r.WaitCarrierGreeting();
    r.Sim().InsertCarrier(scannersim::SimCarrier::Aps);
    r.Sim().SetCartridge(true);
    QtPaintingWait attente;
    const std::string ini = r.File("Parametres/scanbench.ini");
    platform::profile_write(ini, "CONSIGNES_PAGE_MOTEUR", "SCANHR_0250",
                            "PWM=40;KI=2000;KP=20;KD=300;DEBUTIT=12");
    CMoteurPageVue moteur(scanner.get(), ini, r.root.path().string());
    ASSERT_TRUE(moteur.Create());
    ASSERT_TRUE(moteur.OnSetActive());
    CPasseVueApsPageVue aps(scanner.get(), ini);
    ASSERT_TRUE(aps.Create());
    const auto modules = ShowModulesPage(r, scanner.get());
    ASSERT_FALSE(::testing::Test::HasFailure());
    RetourBoucle();

    r.ClearTraffic();
    Control<QPushButton>(moteur, CMoteurPage::IDC_AUTO_START)->click();
    ASSERT_TRUE(moteur.OnKillActive());
    // Past the tick: the timer's own thread posts it.
    platform::current_clock().sleep(std::chrono::milliseconds(CMoteurPage::PERIODE_TIMER_MS + 100));
    RetourBoucle();
    ASSERT_GT(EchangesMoteur(r.recorders.at(0)->Lines()), 0) << "a trial once the page is left";
    Control<QPushButton>(aps, CPasseVueApsPage::IDC_INSERE)->click();

    r.box.clear();
    r.ClearTraffic();
    Control<QPushButton>(*modules, 1403)->click();
    const std::vector<std::string> programmation = r.recorders.at(0)->Lines();
    ASSERT_EQ(r.Boxes().size(), 2u) << ::testing::PrintToString(r.Boxes());
    EXPECT_TRUE(Starts(r.Boxes()[1], "Programmation successful in : ")) << r.Boxes()[1];
    EXPECT_EQ(EchangesMoteur(programmation), 0) << ::testing::PrintToString(programmation);
    EXPECT_EQ(EchangesInsertion(programmation), 0) << ::testing::PrintToString(programmation);

    r.ClearTraffic();
    RetourBoucle();
    const std::vector<std::string> apres = r.recorders.at(0)->Lines();
    EXPECT_GT(EchangesMoteur(apres), 0) << "the trial that waited runs after the programming";
    EXPECT_GT(EchangesInsertion(apres), 0) << "so does the watch's poll";
    EXPECT_EQ(r.Boxes().size(), 2u) << "the watch found the film in: " << ::testing::PrintToString(r.Boxes());
    Control<QPushButton>(moteur, CMoteurPage::IDC_AUTO_STOP)->click();
}

// The Boot page: the downloads and the whole reset and programming work under the wait cursor, the reset
// that writes nothing and Resync's single exchange do not, and the versions warning shows the normal cursor.
TEST(LongCommandsVueTest, TheBootPagesLongCommandsHoldTheWaitCursorButNotOverTheirBox)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    const auto scanner = r.OpenScanner();
    r.WaitCarrierGreeting();
    CEmbarquePageVue view(scanner.get(), r.File("Parametres/scanbench.ini"), false, r.File(""));
    view.resize(900, 640);
    ASSERT_TRUE(view.Create());
    Control<QLineEdit>(view, CEmbarquePage::IDC_CHEMIN_CPU)
        ->setText(QString::fromStdString(r.File("Tq4400/Firmware/TQ44RAM.hex")));
    Control<QLineEdit>(view, CEmbarquePage::IDC_CHEMIN_ACEX)
        ->setText(QString::fromStdString(r.File("Tq4400/Firmware/ACEX.hex")));

    struct Case
    {
        int button;
        int cursor; // over the log lines the command writes
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {CEmbarquePage::IDC_RESYNC, AUCUN, {}},
        {CEmbarquePage::IDC_RESET, AUCUN, {}},
        {CEmbarquePage::IDC_TELECHARGE_ACEX, Qt::WaitCursor, {}},
        {CEmbarquePage::IDC_RESET_PROGRAMME_TOUT, Qt::WaitCursor, {"Warning: versions mismatch"}},
    };
    // An unreadable configuration is a mismatch after the reset and programming.
    constexpr std::uint8_t kConfig = 0x0A;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        if (c.button == CEmbarquePage::IDC_RESET_PROGRAMME_TOUT)
            r.Sim().FailCommandAfter(kStatus, kConfig, 0, 100);
        WorkWatch watch;
        QListWidget& journal = view.Donne_Journal();
        const int debut = journal.count();
        const auto ligne =
            QObject::connect(journal.model(), &QAbstractItemModel::rowsInserted, [&] { watch.Note(); });
        Control<CColorButton>(view, c.button)->click();
        QObject::disconnect(ligne);
        EXPECT_EQ(watch.Boxes(), c.boxes);
        int lignes = 0;
        for (const WorkWatch::Sample& s : watch.samples)
            if (s.box.empty())
            {
                ++lignes;
                EXPECT_EQ(s.cursor, c.cursor);
            }
            else
                EXPECT_EQ(s.cursor, AUCUN) << s.box;
        EXPECT_GE(lignes, journal.count() - debut);
        EXPECT_GE(lignes, 2);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The Modules page in a stack of pages as the program's sheet holds them (each in a scroll area), the page
// left in front: Yes to its reset question puts the Modules page on the screen before the modules' reset
// holds the thread, ahead of the first exchange with the scanner.
TEST(LongCommandsVueTest, YesToTheModulesQuestionPaintsTheModulesPageBeforeTheReset)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    const auto scanner = r.OpenScanner();
    r.WaitCarrierGreeting();
    QWidget fenetre;
    auto* pile = new QStackedWidget;
    auto* quittee = new QLabel("The page left");
    quittee->setAutoFillBackground(true);
    quittee->setStyleSheet("background: #c04040");
    pile->addWidget(quittee);
    auto* defilement = new QScrollArea;
    defilement->setWidgetResizable(true);
    auto* modules = new CProgPeripheriquePageVue(scanner.get(), r.File("Tq4400/Constantes/tq4400data.cst"),
                                                 r.File("Tq4400"), r.File(""));
    defilement->setWidget(modules);
    pile->addWidget(defilement);
    (new QVBoxLayout(&fenetre))->addWidget(pile);
    fenetre.resize(900, 760);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    ASSERT_TRUE(modules->Create());
    QApplication::processEvents();

    // At the first pass of the painting wait: the screen where the pages stand, what the Modules page draws
    // there, and the exchanges made so far.
    QImage ecran;
    QImage attendu;
    std::size_t echanges = 0;
    QtPaintingWait attente;
    platform::ScopedThreadPainter peintre(
        [&]
        {
            attente.Paint();
            if (!ecran.isNull())
                return;
            const QRect place(pile->mapTo(&fenetre, QPoint(0, 0)), pile->size());
            ecran = QGuiApplication::primaryScreen()->grabWindow(fenetre.winId()).toImage().copy(place);
            attendu = defilement->grab().toImage();
            echanges = r.recorders.at(0)->Lines().size();
        });
    r.ClearTraffic();
    r.box.queueAnswer(IDYES);
    ASSERT_TRUE(modules->OnSetActive());
    pile->setCurrentWidget(defilement);
    ASSERT_FALSE(ecran.isNull());
    EXPECT_EQ(echanges, 0u) << "painted before the first exchange";
    EXPECT_TRUE(ecran.convertToFormat(QImage::Format_RGB32) == attendu.convertToFormat(QImage::Format_RGB32))
        << "the screen shows the Modules page, not the page left";
    EXPECT_GT(r.recorders.at(0)->Lines().size(), 0u) << "then the versions are read";
    const std::filesystem::path file = viewtest::grab_folder() / "modules_reset_first_paint.png";
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(ecran.save(QString::fromStdString(file.string())));
}

// A failed register read on the slide gate page and a failed PRNU acquisition: their boxes show the normal
// cursor over the command's wait cursor, which is gone once the command has ended.
TEST(LongCommandsVueTest, TheSlideGateAndPrnuBoxesShowTheNormalCursor)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    r.Sim().InsertCarrier(scannersim::SimCarrier::MountedSlide);
    const auto scanner = r.OpenScanner();
    r.WaitCarrierGreeting();
    CPasseVueDiapoPageVue diapo(scanner.get(), r.root.path().string());
    ASSERT_TRUE(diapo.Create());
    CPrnuRGBPageVue prnu(scanner.get(), r.File("Parametres/scanbench.ini"), r.root.path().string());
    ASSERT_TRUE(prnu.Create());
    ASSERT_TRUE(prnu.OnSetActive());

    struct Case
    {
        QWidget* page;
        int button;
        std::uint8_t failed;
        const char* box;
    };
    constexpr std::uint8_t kSpiRead = 0x11, kTimings = 0x73;
    const Case cases[] = {
        {&diapo, CPasseVueDiapoPage::IDC_VERSION, kSpiRead, "Erreur lors de la Lecture (Controle) "},
        {&prnu, CPrnuRGBPage::IDC_ACQUISITION, kTimings, "Impossible d'affecter les timings CCD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.box);
        WorkWatch watch;
        r.Sim().FailCommand(kControl, c.failed);
        Control<QPushButton>(*c.page, c.button)->click();
        ASSERT_EQ(watch.Boxes(), std::vector<std::string>{c.box});
        for (const WorkWatch::Sample& s : watch.samples)
            EXPECT_EQ(s.cursor, AUCUN) << s.box;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

} // namespace long_commands

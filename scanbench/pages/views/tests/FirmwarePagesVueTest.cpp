/*
 * Works the boot page, its read-only form, the modules page and the EEPROM page through their
 * controls, found by id. Apart from the read-only page, which is given no scanner, they act on a
 * simulated one, opened once the clock participant exists. Each test clicks as an operator would,
 * then checks what the page shows along with the boxes, the settings file or the simulator's
 * state.
 */
#include "pages/EmbarquePageVue.h"

#include "ControleVue.h"
#include "ModulesPageVue.h"
#include "pages/ProgPeripheriquePageVue.h"
#include "pages/ProgrammeEepromPageVue.h"

#include "ScanBenchRoot.h"
#include "shell/ColorButton.h"
#include "shell/ControlId.h"
#include "viewtest/GrabToPng.h"

#include <hexwriter/HexWriter.h>

#include "platform/clock.h"
#include "platform/profile.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

TEST(FirmwarePagesVueTest, TheBootPageDownloadsTheShippedImagesItsOpenButtonsPick)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    const auto scanner = r.OpenScanner();
    CEmbarquePageVue view(scanner.get(), r.File("Parametres/scanbench.ini"), false, r.File(""));
    view.resize(900, 640);
    ASSERT_TRUE(view.Create());
    EXPECT_EQ(view.windowTitle(), "Embarqué");
    EXPECT_EQ(Control<QLabel>(view, CEmbarquePage::IDC_VERSION)->text(), "TQ4400 v5.0.14");
    EXPECT_EQ(Control<QLineEdit>(view, CEmbarquePage::IDC_FABRICANT)->text().toStdString(),
              scanner->Donne_Fabricant());
    EXPECT_TRUE(Control<QLineEdit>(view, CEmbarquePage::IDC_CHEMIN_CPU)->text().isEmpty());

    // Good for two Open clicks, in this order: the processor file first, then ACEX. The chooser
    // below removes one entry per call and must not be called on an empty list.
    std::vector<std::string> picks = {r.File("Tq4400/Firmware/TQ44RAM.hex"),
                                      r.File("Tq4400/Firmware/ACEX.hex")};
    // Answers in place of a file dialog, so the clicks below need no operator.
    view.Donne_Page().Affecte_ChoixFichier(
        [&](const std::string&) -> std::optional<std::string>
        {
            const std::string pick = picks.front();
            picks.erase(picks.begin());
            return pick;
        });
    Control<CColorButton>(view, CEmbarquePage::IDC_OUVRIR_CPU)->click();
    Control<CColorButton>(view, CEmbarquePage::IDC_OUVRIR_ACEX)->click();
    EXPECT_EQ(Control<QLineEdit>(view, CEmbarquePage::IDC_CHEMIN_ACEX)->text().toStdString(),
              r.File("Tq4400/Firmware/ACEX.hex"));
    Control<CColorButton>(view, CEmbarquePage::IDC_RESET_PROGRAMME_TOUT)->click();
    QListWidget& log = view.Donne_Journal();
    // Stops the test here if the log is too short, since item() gives null for a row that does not
    // exist and the next check dereferences it.
    ASSERT_GE(log.count(), 2);
    EXPECT_TRUE(log.item(log.count() - 1)->text().endsWith("] OK"))
        << log.item(log.count() - 1)->text().toStdString();
    EXPECT_EQ(log.currentRow(), log.count() - 1);
    EXPECT_EQ(r.Sim().State().mode, 3);
    // The path picked for the processor has also reached the settings file.
    EXPECT_EQ(platform::profile_read(r.File("Parametres/scanbench.ini"), "FILES", "EMBARQUE").value_or(""),
              r.File("Tq4400/Firmware/TQ44RAM.hex"));

    // The picture is there, blended with the button face inside its black frame.
    const QImage grab = view.grab().toImage();
    // geometry() is relative to the parent widget, so it matches the pixels of the grab as long as
    // the picture sits directly in the view.
    const QRect picture = Control<QWidget>(view, CEmbarquePage::IDC_IMAGE)->geometry();
    EXPECT_EQ(grab.pixelColor(picture.topLeft()), QColor(Qt::black));
    EXPECT_NE(grab.pixelColor(picture.center()), view.palette().color(QPalette::Window));
    EXPECT_FALSE(viewtest::grab_to_png(view, "boot").empty());
}

TEST(FirmwarePagesVueTest, TheReadOnlyPageShowsBothFilesDisabledAndNoCommands)
{
    ScanBenchRoot r;
    const std::string ini = r.File("Parametres/scanbench.ini");
    // Both paths are written before the view is built, as the settings are the source of what it
    // shows.
    platform::profile_write(ini, "FILES", "EMBARQUE", "/fw/cpu.hex");
    platform::profile_write(ini, "FILES", "ACEX", "/fw/acex.hex");
    CEmbarquePageTecVue view(nullptr, ini, true);
    view.resize(500, 200);
    ASSERT_TRUE(view.Create());
    auto* cpu = Control<QLineEdit>(view, CEmbarquePageTec::IDC_CHEMIN_CPU);
    auto* acex = Control<QLineEdit>(view, CEmbarquePageTec::IDC_CHEMIN_ACEX);
    EXPECT_EQ(cpu->text(), "/fw/cpu.hex");
    EXPECT_EQ(acex->text(), "/fw/acex.hex");
    EXPECT_FALSE(cpu->isEnabled());
    EXPECT_FALSE(acex->isEnabled());
    EXPECT_EQ(Control<QLabel>(view, CEmbarquePageTec::IDC_VERSION)->text(), "TQ4400 v5.0.14 (Update Gate6)");
    // QAbstractButton is the base of Qt's push buttons, check boxes and radio buttons, so one
    // search covers them all.
    EXPECT_TRUE(view.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_FALSE(viewtest::grab_to_png(view, "boot_tec").empty());
}

TEST(FirmwarePagesVueTest, TheModulesPageProgramsTheLightSourceFromItsDefaultFile)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    const auto scanner = r.OpenScanner();
    r.WaitCarrierGreeting();
    const auto page = ShowModulesPage(r, scanner.get());
    // A check that failed inside the helper does not stop this test by itself; this line does,
    // before the page is dereferenced.
    ASSERT_FALSE(::testing::Test::HasFailure());
    CProgPeripheriquePageVue& view = *page;
    EXPECT_EQ(Control<QLineEdit>(view, 1439)->text(), "40");
    EXPECT_EQ(Control<QLineEdit>(view, 1677)->text(), "ATMEGA8");
    EXPECT_EQ(Control<QLineEdit>(view, 1404)->text(), ".\\HEX\\ATMEG8_source_v40.hex");
    // The version field goes from 40 to 42 over this click, which shows that the page reads it
    // again after programming.
    Control<QPushButton>(view, 1403)->click();
    EXPECT_EQ(Control<QLineEdit>(view, 1439)->text(), "42");
    auto* bar = Control<QProgressBar>(view, CProgPeripheriquePage::IDC_PROGRESSION_PROGRAMME);
    EXPECT_EQ(bar->maximum(), 400);
    EXPECT_EQ(bar->value(), 400);
    // Has to hold before the third box is indexed. That box is compared by its beginning only,
    // because a duration follows.
    ASSERT_EQ(r.Boxes().size(), 3u);
    EXPECT_EQ(r.Boxes()[2].rfind("Programmation successful in : ", 0), 0u);
    EXPECT_FALSE(viewtest::grab_to_png(view, "modules").empty());
}

TEST(FirmwarePagesVueTest, TheEepromPageWritesAndReadsTheChosenModule)
{
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    const auto scanner = r.OpenScanner();
    r.WaitCarrierGreeting();
    CProgrammeEepromPageVue view(scanner.get(), &r.Lists());
    view.resize(640, 400);
    ASSERT_TRUE(view.Create());
    EXPECT_EQ(Control<QLineEdit>(view, CProgrammeEepromPage::IDC_LONGUEUR)->text(), "255");
    Control<QListWidget>(view, CProgrammeEepromPage::IDC_MODULES)->setCurrentRow(1);
    Control<QLineEdit>(view, CProgrammeEepromPage::IDC_DEBUT)->setText("4");
    Control<QLineEdit>(view, CProgrammeEepromPage::IDC_LONGUEUR)->setText("3");
    // Two bytes for a length of 3: the missing one is filled with 255, and the field is rewritten
    // as "7 8 255 ", with spaces for the comma.
    Control<QLineEdit>(view, CProgrammeEepromPage::IDC_OCTETS)->setText("7,8");
    Control<QPushButton>(view, CProgrammeEepromPage::IDC_ECRIRE)->click();
    EXPECT_EQ(Control<QLineEdit>(view, CProgrammeEepromPage::IDC_OCTETS)->text(), "7 8 255 ");
    // Emptied so that the text checked next can only come from the read.
    Control<QLineEdit>(view, CProgrammeEepromPage::IDC_OCTETS)->clear();
    // The length is still 3, so the read covers addresses 3 to 5: a 0 that the write did not
    // touch, then the 7 and 8 written at 4 and 5. The 255 at address 6 falls outside.
    Control<QLineEdit>(view, CProgrammeEepromPage::IDC_DEBUT)->setText("3");
    Control<QPushButton>(view, CProgrammeEepromPage::IDC_LIRE)->click();
    EXPECT_EQ(Control<QLineEdit>(view, CProgrammeEepromPage::IDC_OCTETS)->text(), "0 7 8 ");
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_FALSE(viewtest::grab_to_png(view, "eeprom").empty());
}

} // namespace

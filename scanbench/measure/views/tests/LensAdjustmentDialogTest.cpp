/*
 * Checks what the lens adjustment dialog shows for a computed adjustment, and that closing it
 * changes nothing in that adjustment. Each test fills a CLensAdjustment through Calcule, then
 * hands Run an operation that executes while the dialog is up in its modal loop. A recording
 * message box service stands in for the previous one during each test, so beeps can be counted.
 */
#include "measure/LensAdjustmentDialog.h"

#include "measure/LensAdjustment.h"

#include "shell/ControlId.h"
#include "shell/FilterEdit.h"
#include "viewtest/GrabToPng.h"

#include "platform/memory_message_box.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using L = CLensAdjustmentDialog;

struct ChampCase
{
    int id;
    const char* text;
};

class LensAdjustmentDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override { previousBox = platform::install_message_box(&box); }
    // box dies with the fixture, so the earlier service has to be back in place before that.
    void TearDown() override { platform::install_message_box(previousBox); }

    // Opens the dialog as the engine does; operate sees it up, then it is closed.
    int Run(CLensAdjustment& adjustment, const std::function<void(L&)>& operate)
    {
        L dialog(&adjustment);
        // Queued before DoModal because that call blocks until the dialog closes; the zero timer
        // fires once the modal loop runs. When operate has already closed the dialog, reject is
        // skipped, so Run returns the result of the button pressed.
        QTimer::singleShot(0,
                           [&]
                           {
                               operate(dialog);
                               if (dialog.isVisible())
                                   dialog.reject();
                           });
        return dialog.DoModal();
    }

    platform::MemoryMessageBox box;
    platform::MessageBoxService* previousBox = nullptr;
};

TEST_F(LensAdjustmentDialogTest, ShowsInputsActionsAndTheirText)
{
    CLensAdjustment adjustment;
    adjustment.Calcule(1020, 1000, 50, 0.3, 2.5);
    Run(adjustment,
        [](L& dialog)
        {
            // The ratio is 1020 / 1000 = 1.02. Signed values lose their sign in the message, where
            // the direction carries it: -29 reads as "Screw ... 29/16 turn(s)" and -0.60 as a
            // decrease of 0.6 mm.
            const ChampCase champs[] = {
                {L::IDC_MESURE, "1020"},
                {L::IDC_ATTENDU, "1000"},
                {L::IDC_RATIO, "1.02000"},
                {L::IDC_FOCALE, "50.00"}, // five characters at most
                {L::IDC_CALE_INITIALE, "2.500"},
                {L::IDC_TOUR_HAUT, "0"},
                {L::IDC_TOUR_BAS, "0"},
                {L::IDC_TOUR_LENTILLE, "-29"},
                {L::IDC_CALE, "-0.60"},
                {L::IDC_DIRECTION_HAUT, "Screw"},
                {L::IDC_DIRECTION_BAS, "Unscrew"},
                {L::IDC_DIRECTION_LENTILLE, "Screw"},
                {L::IDC_DIRECTION_CALE, "Decrease"},
                {L::IDC_MESSAGE, "1- Decrease Wedge Size of : 0.6 mm\n2- Screw the lens of 29/16 turn(s)\n"},
            };
            for (const ChampCase& c : champs)
                EXPECT_EQ(dialog.Donne_Texte(c.id).toStdString(), c.text) << c.id;
            for (const int id :
                 {L::IDC_CALE, L::IDC_TOUR_LENTILLE, L::IDC_LIBELLE_LENTILLE, L::IDC_LIBELLE_CALE,
                  L::IDC_GROUPE_CALE, L::IDC_GROUPE_LENTILLE, L::IDC_MESSAGE})
                EXPECT_TRUE(FindControl(dialog, id)->isVisible()) << id;
            const SFilterEditReglages& ratio = dialog.Donne_Nombre(L::IDC_RATIO)->Donne_Reglages();
            EXPECT_EQ(ratio.decimales, 5);
            // Seven characters hold one digit, the point and the five decimals, as in 1.02000.
            EXPECT_EQ(ratio.longueurMax, 7);
            EXPECT_EQ(ratio.mode, SFilterEditReglages::ModeChiffres);
            EXPECT_FALSE(viewtest::grab_to_png(dialog, "lens-1020").empty());
        });
    EXPECT_EQ(box.beeps().size(), 1u);
}

TEST_F(LensAdjustmentDialogTest, NoActionLeavesTheMessageEmpty)
{
    CLensAdjustment adjustment;
    // With an expected size of 0 there is nothing to divide by, and the ratio is shown as 0.00000.
    adjustment.Calcule(1000, 0, 50, 0.3, 2.5);
    Run(adjustment,
        [](L& dialog)
        {
            EXPECT_EQ(dialog.Donne_Texte(L::IDC_MESSAGE).toStdString(), "");
            EXPECT_EQ(dialog.Donne_Texte(L::IDC_TOUR_LENTILLE).toStdString(), "0");
            EXPECT_EQ(dialog.Donne_Texte(L::IDC_RATIO).toStdString(), "0.00000");
        });
}

TEST_F(LensAdjustmentDialogTest, OkAndCancelOnlyClose)
{
    CLensAdjustment adjustment;
    adjustment.Calcule(1010, 1000, 50, 0.3, 2.5);
    const std::string text = adjustment.Donne_Texte();
    EXPECT_EQ(Run(adjustment, [](L& dialog) { qobject_cast<QPushButton*>(FindControl(dialog, 1))->click(); }),
              IDOK);
    // The same adjustment goes through both runs, so the checks below would reveal a change made
    // by either button.
    EXPECT_EQ(Run(adjustment, [](L& dialog) { qobject_cast<QPushButton*>(FindControl(dialog, 2))->click(); }),
              IDCANCEL);
    EXPECT_EQ(adjustment.Donne_Texte(), text);
    EXPECT_EQ(adjustment.Donne_TourHaut(), -14);
}

} // namespace

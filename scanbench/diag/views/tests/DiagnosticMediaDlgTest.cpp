/*
 * Checks what the dialog asking for a medium shows, and where it puts it. Each test builds a
 * medium by number, opens the dialog on it without a modal loop and reads its widgets. The cases
 * are a medium with a reference, one without, and number 0, which falls back to a default picture.
 */
#include "diag/DiagnosticMediaDlg.h"
#include "diag/DiagMedia.h"

#include "viewtest/GrabToPng.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

TEST(DiagnosticMediaDlgTest, ShowsTheMediumWithItsPicturesAndReference)
{
    const CDiagMedia media(2);
    CDiagnosticMediaDlg dialogue(media);
    dialogue.show();
    EXPECT_EQ(dialogue.windowTitle(), "Insert Media");
    EXPECT_EQ(dialogue.Donne_Texte()->text(), "Please Insert Color Target\n(see sample below)");
    EXPECT_EQ(dialogue.Donne_Reference()->text().toStdString(),
              "Film reference : " + media.Donne_Reference());
    EXPECT_TRUE(dialogue.Donne_Reference()->isVisible());
    EXPECT_FALSE(dialogue.Donne_Image()->pixmap().isNull());
    EXPECT_FALSE(dialogue.Donne_PetiteImage()->pixmap().isNull());
    EXPECT_FALSE(viewtest::grab_to_png(dialogue).empty());
}

// Compares the two dialogs side by side: without the reference line, the buttons take its place
// and the dialog is shorter by that line and its gap.
TEST(DiagnosticMediaDlgTest, WithoutReferenceTheButtonsMoveUp)
{
    const CDiagMedia avec(2);
    const CDiagMedia sans(8);
    // The comparison means something only if medium 8 really has no reference, so the test stops
    // here otherwise.
    ASSERT_TRUE(sans.Donne_Reference().empty());
    CDiagnosticMediaDlg dialogueAvec(avec);
    CDiagnosticMediaDlg dialogueSans(sans);
    dialogueAvec.show();
    dialogueSans.show();
    EXPECT_FALSE(dialogueSans.Donne_Reference()->isVisible());

    const QRect reference = dialogueAvec.Donne_Reference()->geometry();
    // QRect's bottom is the last row inside the rectangle, so 1 is added to reach the first row
    // below it; 10 is the gap.
    EXPECT_EQ(reference.top(), dialogueAvec.Donne_Image()->geometry().bottom() + 1 + 10);
    EXPECT_EQ(dialogueAvec.Donne_OK()->geometry().top(), reference.bottom() + 1 + 10);
    EXPECT_EQ(dialogueSans.Donne_OK()->geometry().top(),
              dialogueSans.Donne_Image()->geometry().bottom() + 1 + 10);
    EXPECT_EQ(dialogueAvec.height() - dialogueSans.height(), reference.height() + 10);

    const int milieu = CDiagnosticMediaDlg::LARGEUR / 2;
    for (const CDiagnosticMediaDlg* d : {&dialogueAvec, &dialogueSans})
    {
        // The buttons stand 10 pixels either side of the middle, which leaves 20 between them. The
        // right edge needs the same added 1.
        EXPECT_EQ(d->Donne_OK()->geometry().right() + 1, milieu - 10);
        EXPECT_EQ(d->Donne_Annuler()->geometry().left(), milieu + 10);
        EXPECT_EQ(d->Donne_Annuler()->geometry().top(), d->Donne_OK()->geometry().top());
        const QRect image = d->Donne_Image()->geometry();
        EXPECT_EQ(image.left() + image.width() / 2, milieu);
        EXPECT_EQ(d->height(), d->Donne_OK()->geometry().bottom() + 1 + 20 + 20);
    }
}

TEST(DiagnosticMediaDlgTest, TheNoMediumShowsTheDefaultSample)
{
    const CDiagMedia aucun(0);
    CDiagnosticMediaDlg dialogue(aucun);
    QPixmap defaut;
    // A failed load must stop the test: two null pictures would compare equal and prove nothing.
    ASSERT_TRUE(defaut.load(CDiagnosticMediaDlg::CheminImage(236)));
    // Pixmaps have no comparison of their own, so both are turned into images and compared by
    // their pixels.
    EXPECT_EQ(dialogue.Donne_Image()->pixmap().toImage(), defaut.toImage());
}

} // namespace

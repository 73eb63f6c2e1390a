/*
 * Drives the page, the measure dialog and its inner dialogs as real Qt widgets, then reads back
 * their texts, states and sizes. The page tests pass a null scanner and a temporary folder, so the
 * stored references are just the ones a test writes there. The dialog tests pass a null machine
 * and call the display methods directly, in the order a measure would need them. Tests that close
 * a dialog through the page also flush Qt's deferred deletions before they end.
 */
#include "sensito/SensitoFilmDialoguesVue.h"
#include "sensito/SensitoFilmPageVue.h"

#include "rasterlib/Dib.h"
#include "shell/ControlId.h"
#include "shell/FilterEdit.h"
#include "testsupport/TempFolder.h"
#include "viewtest/GrabToPng.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{

using namespace SensitoFilm;

// The shipped light pictures.
std::string DossierFeux()
{
    // Without the variable, the pictures are looked for under the current directory.
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    return (std::filesystem::path(source ? source : ".") / "data" / "Constantes" / "Sensito").string();
}

// A strip's identity in the size the measure gives it (its band turned upright): grey steps along, a dark
// code band across.
CDib Identite(int decalage)
{
    CDib dib(369, 209, 24);
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
        {
            unsigned char* p = dib.PixelPtrTopLeft(x, y);
            // The width of 369 makes nine steps of 41 columns, from 60 up to 60 + 8 * 24 = 252,
            // which still fits a byte. In rows 81 to 119, six columns out of sixteen are dark. The
            // offset shifts them: with 0, columns 0 to 5 are dark; with 5, column 0 and then 11 to
            // 16, so the two strips carry different codes.
            const int niveau = (y > 80 && y < 120 && (x + decalage) % 16 < 6) ? 20 : 60 + (x / 41) * 24;
            p[0] = p[1] = p[2] = static_cast<unsigned char>(niveau);
            // Lowers one channel of the fifth step, columns 164 to 204, so the picture is not
            // purely grey.
            if (x / 41 == 4)
                p[0] = 30;
        }
    return dib;
}

TEST(SensitoFilmVues, ThePageKeepsTheControlButtonForStoredReferencesAndLocksTheReference)
{
    testsupport::TempRoot racine;
    CSensitoFilmPageVue page(racine.path().string(), nullptr, nullptr);
    page.resize(480, 300);
    ASSERT_TRUE(page.Create());
    page.OnSetActive();
    EXPECT_EQ(page.Donne_BoutonReference()->text(), "Measure Reference strip");
    // The temporary folder holds no references yet, so there is nothing to compare a control strip
    // with.
    EXPECT_FALSE(page.Donne_BoutonControle()->isEnabled());
    EXPECT_EQ(page.Donne_MotDePasse()->echoMode(), QLineEdit::Password);

    // A wrong word: the typed text is gone and no dialog opens.
    page.Donne_MotDePasse()->setText("guess");
    page.Donne_BoutonReference()->click();
    EXPECT_TRUE(page.Donne_MotDePasse()->text().isEmpty());
    EXPECT_EQ(page.Donne_Ecran().Donne_Dialogue(), nullptr);
    EXPECT_FALSE(viewtest::grab_to_png(page, "sensito_page").empty());

    // A stored reference enables the control strip measure at the next check.
    racine.write("SensitoFilm/History/References.ini", "[REFERENCE_0_CORRECTION]\nDENSITY_DMin_R=0\n");
    // Called directly to repeat the check at once, without waiting for the page's timer.
    page.OnInitDialog();
    EXPECT_TRUE(page.Donne_BoutonControle()->isEnabled());
    page.Donne_BoutonControle()->click();
    ASSERT_NE(page.Donne_Ecran().Donne_Dialogue(), nullptr);
    EXPECT_EQ(page.Donne_Ecran().Donne_Dialogue()->Donne_Titre()->text(), "CONTROL STRIP MEASURE");
    EXPECT_EQ(page.Donne_Page().Machine().Donne_EtatCourant(), ETAT_ACQUISITION_CONTROLE);
    // Leaving the page closes the dialog; Cancel had nothing left to do.
    page.OnKillActive();
    EXPECT_EQ(page.Donne_Ecran().Donne_Dialogue(), nullptr);
    // Closing only schedules the deletion, and processEvents does not run deferred deletes by
    // itself, so they are sent explicitly while the page is still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The program's sheet runs modal; the measure's dialog, opened from its page, still takes the
// operator's clicks (a window outside the sheet would not get them).
TEST(SensitoFilmVues, TheMeasurementDialogTakesClicksWhileTheProgramsSheetIsModal)
{
    // Counts the mouse presses that reach the watched widget. Returning false lets each event
    // continue to it unchanged.
    struct Appuis : QObject
    {
        bool eventFilter(QObject*, QEvent* evenement) override
        {
            nombre += evenement->type() == QEvent::MouseButtonPress;
            return false;
        }
        int nombre = 0;
    } appuis;
    testsupport::TempRoot racine;
    racine.write("SensitoFilm/History/References.ini", "[REFERENCE_0_CORRECTION]\nDENSITY_DMin_R=0\n");
    QDialog feuille;
    // The sheet is the parent and deletes the page, hence no delete here.
    auto* page = new CSensitoFilmPageVue(racine.path().string(), nullptr, nullptr, &feuille);
    ASSERT_TRUE(page->Create());
    page->OnInitDialog();
    page->OnSetActive();
    // Set before show, because Qt applies a window's modality when it is shown.
    feuille.setWindowModality(Qt::ApplicationModal);
    feuille.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&feuille));

    page->Donne_BoutonControle()->click();
    CSensitoFilmDlg* dialogue = page->Donne_Ecran().Donne_Dialogue();
    ASSERT_NE(dialogue, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialogue));
    QLineEdit* instruction = dialogue->Donne_Instruction();
    instruction->installEventFilter(&appuis);
    // The click goes to the window, not to the widget, so it passes through Qt's modal blocking as
    // an operator's click would. Sent straight to the widget, it would arrive even if the sheet
    // blocked the dialog. The position is therefore mapped to dialog coordinates.
    QTest::mouseClick(dialogue->windowHandle(), Qt::LeftButton, {},
                      instruction->mapTo(dialogue, instruction->rect().center()));
    EXPECT_EQ(appuis.nombre, 1);

    page->OnKillActive();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// At the question the operator compares the two code numbers: the questionnaire that opens beside them, in a
// dialog already on the screen, squeezes neither picture out of the identity's proportions.
TEST(SensitoFilmVues, TheMeasurementDialogShowsItsStepAndBothIdentitiesReadable)
{
    CSensitoFilmDlg dialogue(nullptr, DossierFeux());
    EXPECT_EQ(dialogue.Donne_Titre()->text(), "UNKNOWN");
    EXPECT_TRUE(dialogue.Donne_GroupeReference()->isHidden());
    dialogue.Affiche({"Control strip", "CONTROL", "Please wait...", false, true, true, true});
    dialogue.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogue));

    const CDib reference = Identite(0);
    const CDib controle = Identite(5);
    // The pictures are placed while the dialog is visible and before the questionnaire opens, so
    // the layout has to make room around them.
    dialogue.AfficheIdentites(&reference, &controle);
    dialogue.Affiche(
        {"Control strip", "CONTROL",
         "Does the control strip have the same code number as the reference strip? Yes - OK No - CANCEL",
         true, true, true, true});
    dialogue.OuvreDonnees();
    // Lets the pending layout work finish before the sizes are measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogue.windowTitle(), "Control strip");
    EXPECT_FALSE(dialogue.Donne_GroupeControle()->isHidden());
    // 369 / 209 is about 1.77. With the tolerance of 0.05, a picture 100 pixels high passes with a
    // width from 172 to 181.
    const double proportion = static_cast<double>(reference.Width()) / reference.Height();
    for (int id : {CSensitoFilmDlg::IDC_IMAGE_REFERENCE, CSensitoFilmDlg::IDC_IMAGE_CONTROLE})
    {
        const QWidget* image = FindControl(dialogue, id);
        ASSERT_NE(image, nullptr);
        EXPECT_NEAR(static_cast<double>(image->width()) / image->height(), proportion, 0.05)
            << id << ": " << image->width() << " x " << image->height();
    }
    EXPECT_FALSE(viewtest::grab_to_png(dialogue, "sensito_measure").empty());
}

TEST(SensitoFilmVues, TheVerdictShowsEachBathsLightAndStartsRed)
{
    CSensitoFilmDlg dialogue(nullptr, DossierFeux());
    dialogue.Affiche({"", "Results", "Press OK to finish", true, false, true, true});
    CSensitoFilmDiagnosticDlg* verdict = dialogue.OuvreVerdict();
    // Read before any result is given: a bath shows red until a light is assigned to it.
    for (int id : {CSensitoFilmDiagnosticDlg::IDC_REVELATEUR, CSensitoFilmDiagnosticDlg::IDC_FIX,
                   CSensitoFilmDiagnosticDlg::IDC_BLANCHIMENT})
        EXPECT_EQ(verdict->Donne_Feu(id), FEU_ROUGE);
    verdict->AffecteFeu(CSensitoFilmDiagnosticDlg::IDC_REVELATEUR, FEU_VERT);
    verdict->AffecteFeu(CSensitoFilmDiagnosticDlg::IDC_FIX, FEU_ORANGE);
    verdict->AffecteFeu(CSensitoFilmDiagnosticDlg::IDC_BLANCHIMENT, FEU_ORANGE);
    // A child of a hidden window is never visible, so the check on the Cancel button means
    // something only once the dialog is shown.
    dialogue.show();
    EXPECT_FALSE(dialogue.Donne_Annuler()->isVisible());
    EXPECT_FALSE(viewtest::grab_to_png(dialogue, "sensito_verdict").empty());

    // A folder without the pictures leaves the lights blank.
    testsupport::TempFolder vide("sensito");
    // Reloading also has to clear the pictures loaded earlier from the shipped folder.
    verdict->ChargeFeux(vide.path().string());
    for (QLabel* image : verdict->findChildren<QLabel*>())
        EXPECT_TRUE(image->pixmap().isNull());
}

TEST(SensitoFilmVues, CorrectionsReadAsDensityUnitsAndAnEmptyEditAsZero)
{
    CSensitoFilmRefCorrectionDlg correction;
    // An edit exists only for some pairs of patch and channel; the others give null, so a caller
    // has to check before using one.
    ASSERT_NE(correction.Donne_Edit(PATCH_LD, CANAL_G), nullptr);
    EXPECT_EQ(correction.Donne_Edit(PATCH_DMAX, CANAL_R), nullptr);
    EXPECT_EQ(correction.Donne_Edit(PATCH_YELLOW, CANAL_G), nullptr);
    // The text is taken as density directly, without scaling: "-0.05" reads back as -0.05.
    correction.Donne_Edit(PATCH_LD, CANAL_G)->SetText("-0.05");
    correction.Donne_Edit(PATCH_YELLOW, CANAL_B)->SetText("0.12");
    const Densites c = correction.Donne_Corrections();
    EXPECT_DOUBLE_EQ(c[PATCH_LD][CANAL_G], -0.05);
    EXPECT_DOUBLE_EQ(c[PATCH_YELLOW][CANAL_B], 0.12);
    EXPECT_DOUBLE_EQ(c[PATCH_DMIN][CANAL_R], 0.0);
}

TEST(SensitoFilmVues, TheAdditionalDataKeepAnUntouchedProcessingDateUnknown)
{
    CSensitoFilmAdditionnalDataDlg donnees;
    SensitoFilmDonneesControle lu = donnees.Donne_Donnees();
    EXPECT_EQ(lu.nouvelleChimie, "Unknown");
    EXPECT_EQ(lu.dateTraitement, "Unknown");
    EXPECT_EQ(lu.surfaceTraitee, 0);
    // The measure date has the form "2026/12/01 14:30:00": 10 characters, a space and 8 more make
    // 19.
    EXPECT_EQ(lu.dateMesure.size(), 19u);
    EXPECT_FALSE(donnees.Donne_Picker(1891)->isEnabled());

    // A time alone does not make the processing date known. Once the date is set too, the time
    // chosen earlier is kept and both appear in the result.
    donnees.Donne_Picker(1893)->setTime(QTime(14, 30, 0));
    EXPECT_EQ(donnees.Donne_Donnees().dateTraitement, "Unknown");
    donnees.Donne_Picker(1892)->setDate(QDate(2026, 12, 1));
    donnees.Donne_Radio(1888)->setChecked(true);
    // Leading zeros are ignored and the number is read as decimal, giving 12 and not the octal
    // value 10.
    donnees.Donne_Surface()->SetText("0012");
    lu = donnees.Donne_Donnees();
    EXPECT_EQ(lu.dateTraitement, "2026/12/01 14:30:00");
    EXPECT_EQ(lu.nouvelleChimie, "Yes");
    EXPECT_EQ(lu.surfaceTraitee, 12);
    // The two answers exclude each other, so choosing one releases the other.
    donnees.Donne_Radio(1889)->setChecked(true);
    EXPECT_FALSE(donnees.Donne_Radio(1888)->isChecked());
    EXPECT_EQ(donnees.Donne_Donnees().nouvelleChimie, "No");
}

} // namespace

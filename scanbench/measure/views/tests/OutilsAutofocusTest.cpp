/*
 * Drives an autofocus measure over five flat pictures whose red level and width identify the step,
 * so that one pixel or one width reading tells which picture is in use. The first tests call the
 * measure directly: a step is selected, then marks, labels and position are read back. The page
 * tests put the same measure in a measurement sheet and check that the buttons, the view and the
 * measure agree on the step. The pictures, the measure and the list are declared before the sheet,
 * so they are destroyed after it.
 */
#include "measure/OutilsAutofocus.h"
#include "measure/PagesMesure.h"
#include "measure/PhotoDialZoom.h"

#include "RecordingInterface.h"

#include "shell/ColorButton.h"
#include "shell/ControlId.h"
#include "shell/MesuresSheet.h"
#include "viewtest/GrabToPng.h"

#include "platform/gdi_constants.h"
#include "rasterlib/Dib.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Five flat pictures, step -2 to +2, of levels 10 to 50 and widths 300 to 340.
struct PasAutofocus
{
    // Owns the pictures. Pointeurs() hands out addresses of its elements, so it must not grow or
    // be reassigned while a measure uses them: a reallocation would leave those pointers dangling.
    std::vector<CDib> images;
    PasAutofocus()
    {
        for (int i = 0; i < 5; ++i)
        {
            images.emplace_back(300 + 10 * i, 200, 24);
            // Only red is set, from the index: i = 2 gives 10 * (2 + 1) = 30, the level of the
            // middle step.
            images.back().Fill24Bits(RGB(static_cast<BYTE>(10 * (i + 1)), 0, 0));
        }
    }
    std::array<CDib*, 5> Pointeurs() { return {&images[0], &images[1], &images[2], &images[3], &images[4]}; }
};

// Tells which step is shown by its red level. A 24-bit pixel is stored blue, green, red, so byte 2
// is red; bytes 0 and 1 would read 0 for each of the pictures.
int NiveauAffiche(CDibMesure& mesure)
{
    return mesure.Donne_pDib()->PixelPtrTopLeft(5, 5)[2];
}

TEST(Autofocus, ShowsTheMiddleStepAndSelectsOnlyExistingSteps)
{
    PasAutofocus pas;
    CDibMesureAutofocus mesure(pas.Pointeurs(), nullptr);
    EXPECT_EQ(NiveauAffiche(mesure), 30);
    // The cases share one measure and their order matters: 5 and -1 are outside the five steps and
    // leave the picture of the previous valid choice, index 4 with level 50. The last case shows
    // that selection still works after the refusals.
    const struct
    {
        int index, niveau;
    } cas[] = {{0, 10}, {4, 50}, {5, 50}, {-1, 50}, {1, 20}};
    for (const auto& c : cas)
    {
        mesure.SelectImage(c.index);
        EXPECT_EQ(NiveauAffiche(mesure), c.niveau) << c.index;
    }
    // The position is a plain signed figure kept apart from the step shown; a negative one comes
    // back unchanged.
    mesure.Affecte_PositionAF(-1234);
    EXPECT_EQ(mesure.Donne_PositionAF(), -1234);
}

TEST(Autofocus, TheMarksReadTheStepShown)
{
    PasAutofocus pas;
    RecordingInterface rapports;
    CDibMesureAutofocus mesure(pas.Pointeurs(), &rapports);
    mesure.ResetMarks();
    mesure.ActiveZone();
    // The steps are visited out of order, and neighbouring cases differ in both level and width,
    // so a reading left over from the previous picture fails the test.
    const struct
    {
        int index, niveau;
        const char* largeur;
    } cas[] = {{0, 10, "300"}, {4, 50, "340"}, {2, 30, "320"}, {1, 20, "310"}};
    for (const auto& c : cas)
    {
        mesure.SelectImage(c.index);
        ASSERT_TRUE(mesure.MoveCurrentMark(5, 5));
        // The mark is moved first, then the mouse handler reads under it and sends the "R" and
        // "Width" reports.
        mesure.OnMouseMoveImage();
        EXPECT_EQ(rapports["R"], std::to_string(c.niveau)) << c.index;
        EXPECT_EQ(rapports["Width"], c.largeur) << c.index;
        ASSERT_TRUE(mesure.MoveZone(7, 7));
        mesure.OnCursorInfo();
        // RGB() keeps red in the low byte, so the colour of a pure red pixel equals its level: 50
        // for step 4.
        EXPECT_EQ(mesure.Donne_Couleur(), static_cast<std::uint32_t>(c.niveau)) << c.index;
        EXPECT_EQ(mesure.Donne_Largeur(), 300 + 10 * c.index);
    }
}

TEST(Autofocus, LabelsKeepTheirFirstFiftyNineCharacters)
{
    PasAutofocus pas;
    CDibMesureAutofocus mesure(pas.Pointeurs(), nullptr);
    // A label that was not set gives a null pointer, not an empty string.
    EXPECT_EQ(mesure.Donne_Libelle(0), nullptr);
    const std::string juste(59, 'a');
    // 59 characters to keep followed by 8 to drop; the string of exactly 59 above must survive
    // whole.
    const std::string longue = std::string(59, 'b') + "cut here";
    mesure.Affecte_Libelle(0, juste);
    mesure.Affecte_Libelle(1, longue);
    // Index 7 has no step: the call is ignored and the label reads as null below.
    mesure.Affecte_Libelle(7, "nowhere");
    ASSERT_TRUE(mesure.Donne_Libelle(0));
    EXPECT_EQ(*mesure.Donne_Libelle(0), juste);
    EXPECT_EQ(*mesure.Donne_Libelle(1), std::string(59, 'b'));
    EXPECT_EQ(mesure.Donne_Libelle(7), nullptr);
    // A shorter text replaces the long one entirely, with none of the earlier characters left
    // behind it.
    mesure.Affecte_Libelle(1, "again");
    EXPECT_EQ(*mesure.Donne_Libelle(1), "again");
}

TEST(AutofocusPage, LabelsLandOnTheirStepsAndAButtonShowsItsStepKeepingTheZoom)
{
    PasAutofocus pas;
    CDibMesureAutofocus mesure(pas.Pointeurs(), nullptr);
    // The engine's order: step 0, -1, -2, +1, +2.
    const char* libelles[] = {"step 0", "step -1", "step -2", "step +1", "step +2"};
    // The index here is the engine's, not the button's: label 0 ends on the middle button 1828,
    // and label 2 on the first button, 1826.
    for (int i = 0; i < 5; ++i)
        mesure.Affecte_Libelle(i, libelles[i]);
    mesure.Affecte_PositionAF(412);
    std::vector<CDibMesure*> liste{&mesure};
    CRegistrePagesMesure registre;
    EnregistrePagesMesure(registre);
    CPropertySheetSizableScanbench feuille(16, &liste, "Autofocus", nullptr, registre);
    // The page is created and filled here, so the labels and the position must be in the measure
    // before this call.
    feuille.OnInitDialog();
    feuille.show();
    QApplication::processEvents();
    auto* page = dynamic_cast<CDibMesureAutofocusDialog*>(feuille.Donne_PageCourante());
    ASSERT_TRUE(page);
    const char* attendus[] = {"step -2", "step -1", "step 0", "step +1", "step +2"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page->Donne_Bouton(1826 + i)->text().toStdString(), attendus[i]);
    // The middle button starts set, matching the middle step that the measure shows from the
    // start.
    EXPECT_EQ(page->Donne_Bouton(1828)->Donne_Etat(), 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(*page, CDibMesureAutofocusDialog::ID_POSITION))->text(),
              "412");

    // Set once, before the clicks: each change of picture must then leave the factor at 2.0.
    page->Donne_Vue()->SetZoom(2.0);
    const struct
    {
        int bouton, niveau;
    } cas[] = {{1826, 10}, {1830, 50}, {1828, 30}};
    for (const auto& c : cas)
    {
        QTest::mouseClick(page->Donne_Bouton(c.bouton), Qt::LeftButton);
        EXPECT_EQ(NiveauAffiche(mesure), c.niveau) << c.bouton;
        // Exactly one button of the five may be set after a click, so the one set before must be
        // released.
        for (int id = 1826; id <= 1830; ++id)
            EXPECT_EQ(page->Donne_Bouton(id)->Donne_Etat(), id == c.bouton ? 1 : 0) << c.bouton << " " << id;
        EXPECT_DOUBLE_EQ(page->Donne_Vue()->Etat().Donne_Zoom(), 2.0);
        EXPECT_EQ(page->Donne_Vue()->Donne_Image(), mesure.Donne_pDib());
    }
    EXPECT_FALSE(viewtest::grab_to_png(feuille).empty());
}

// Leaving the page saves it: the button set then chooses its step as a click does.
TEST(AutofocusPage, SavingThePageShowsTheStepOfTheButtonSet)
{
    PasAutofocus pas;
    CDibMesureAutofocus mesure(pas.Pointeurs(), nullptr);
    std::vector<CDibMesure*> liste{&mesure};
    CRegistrePagesMesure registre;
    EnregistrePagesMesure(registre);
    CPropertySheetSizableScanbench feuille(16, &liste, "Autofocus", nullptr, registre);
    feuille.OnInitDialog();
    auto* page = dynamic_cast<CDibMesureAutofocusDialog*>(feuille.Donne_PageCourante());
    ASSERT_TRUE(page);
    // The states are changed from code, with no click. The old button is cleared first, so that
    // only 1829 is set when the page is saved.
    page->Donne_Bouton(1828)->Affecte_Etat(0);
    page->Donne_Bouton(1829)->Affecte_Etat(1);
    // Changing a button's state does not select a step by itself; the change comes with
    // OnKillActive(), which moves level 30 to the fourth step's 40.
    EXPECT_EQ(NiveauAffiche(mesure), 30);
    EXPECT_TRUE(page->OnKillActive());
    EXPECT_EQ(NiveauAffiche(mesure), 40);
    EXPECT_EQ(page->Donne_Vue()->Donne_Image(), mesure.Donne_pDib());
}

} // namespace

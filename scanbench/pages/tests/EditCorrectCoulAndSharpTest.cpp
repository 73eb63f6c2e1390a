/*
 * Drives the colour and sharpening correction dialog by calling its handlers directly. The dialog
 * changes its own copies of the correction, the sharpness and the two flags, and the caller's
 * objects change only through OnOK. The tests look up a row's button identifiers by its name,
 * press one with OnBouton, and read the outcome from the dialog's copies or its texts.
 */
#include "pages/EditCorrectCoulAndSharp.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

using Dialog = CEditCorrectCoulAndSharp;

// An unknown name throws, so a misspelt row ends the test instead of pressing some other button.
const Dialog::SRang& Row(const char* name)
{
    for (const Dialog::SRang& row : Dialog::Rangs())
        if (std::string(row.nom) == name)
            return row;
    throw std::logic_error(name);
}

class EditCorrections : public ::testing::Test
{
  protected:
    CCorrectCoul correction;
    CSharpness sharpness;
    bool colour = false;
    bool sharp = false;
};

TEST_F(EditCorrections, CancelAfterChangesLeavesTheCallersObjectsAndFlags)
{
    correction.Affecte_Value(eCorrRed, 3);
    sharpness.Affecte_Sharpness(12);
    {
        // The inner block ends the dialog's life without OnOK, which is how a cancel is played
        // here.
        Dialog dialog(correction, &colour, sharpness, &sharp);
        dialog.OnCaseCouleur();
        dialog.OnCaseNettete();
        dialog.OnBouton(Row("R").idPlus);
        dialog.OnBouton(Row("Sh").idMoins);
        EXPECT_EQ(dialog.Donne_Correction().Donne_Value(eCorrRed), 4);
        EXPECT_EQ(dialog.Donne_Sharpness().Donne_Sharpness(), 11);
    }
    EXPECT_EQ(correction.Donne_Value(eCorrRed), 3);
    EXPECT_EQ(sharpness.Donne_Sharpness(), 12);
    EXPECT_FALSE(colour);
    EXPECT_FALSE(sharp);
}

TEST_F(EditCorrections, OkCopiesBothObjectsAndBothFlagsBack)
{
    Dialog dialog(correction, &colour, sharpness, &sharp);
    dialog.OnCaseCouleur();
    dialog.OnBouton(Row("C").idMoins);
    // The sharpening box is not ticked, yet the step is applied and OK copies it back: values and
    // flags travel separately.
    dialog.OnBouton(Row("Th").idPlus);
    dialog.OnOK();
    EXPECT_TRUE(colour);
    EXPECT_FALSE(sharp);
    EXPECT_EQ(correction.Donne_Value(eCorrContrast), -1);
    EXPECT_EQ(sharpness.Donne_Threshold(), dialog.Donne_Sharpness().Donne_Threshold());
    EXPECT_EQ(sharpness.Donne_Threshold(), CSharpness().Donne_Threshold() + 1);
}

TEST_F(EditCorrections, EachRowIsEnabledOnlyWhileItsFlagIsTicked)
{
    Dialog dialog(correction, &colour, sharpness, &sharp);
    for (const Dialog::SRang& row : Dialog::Rangs())
        for (int id : {row.idMoins, row.idMilieu, row.idPlus})
            EXPECT_FALSE(dialog.EstActif(id)) << row.nom;
    dialog.OnCaseCouleur();
    for (int i = 0; i < Dialog::NB_RANGS_COULEUR; ++i)
        EXPECT_TRUE(dialog.EstActif(Dialog::Rangs()[i].idPlus)) << Dialog::Rangs()[i].nom;
    EXPECT_FALSE(dialog.EstActif(Row("Sm").idMilieu));
    dialog.OnCaseNettete();
    // The second press unticks the colour box, so its rows go dead while the sharpening rows stay
    // live.
    dialog.OnCaseCouleur();
    EXPECT_TRUE(dialog.EstActif(Row("Th").idMoins));
    EXPECT_FALSE(dialog.EstActif(Row("F").idMoins));
}

TEST_F(EditCorrections, SharpeningStepsMoveBackIntoTheirRangeAndTheMiddleButtonsReset)
{
    struct Case
    {
        const char* row;
        int start;
        bool plus;
        int expected;
    };
    // A step is held only to the limit it moves towards. From -15 a minus gives -16, raised to
    // -10, while a plus gives -14 and stays there, still below -10. Likewise 300 plus one falls
    // back to 255, but 300 minus one stays 299.
    for (const Case& c : {Case{"Sh", -15, false, -10}, Case{"Sh", -15, true, -14}, Case{"Sh", 30, true, 30},
                          Case{"Sh", 31, true, 30}, Case{"Sm", -9, false, -10}, Case{"Th", 0, false, 0},
                          Case{"Th", 300, true, 255}, Case{"Th", 300, false, 299}})
    {
        CSharpness given;
        given.Affecte_Sharpness(c.start);
        given.Affecte_Smooth(c.start);
        given.Affecte_Threshold(c.start);
        Dialog dialog(correction, &colour, given, &sharp);
        dialog.OnBouton(c.plus ? Row(c.row).idPlus : Row(c.row).idMoins);
        const CSharpness& s = dialog.Donne_Sharpness();
        const int value = std::string(c.row) == "Sh"   ? s.Donne_Sharpness()
                          : std::string(c.row) == "Sm" ? s.Donne_Smooth()
                                                       : s.Donne_Threshold();
        EXPECT_EQ(value, c.expected) << c.row << " from " << c.start << (c.plus ? " +" : " -");
    }
    Dialog dialog(correction, &colour, sharpness, &sharp);
    for (const char* row : {"Sh", "Sm", "Th"})
        dialog.OnBouton(Row(row).idMilieu);
    // The middle button brings the sharpening rows back to 10, 10 and 5, not to zero as it does
    // for a colour row.
    EXPECT_EQ(dialog.Donne_Texte(7), "10");
    EXPECT_EQ(dialog.Donne_Texte(8), "10");
    EXPECT_EQ(dialog.Donne_Texte(9), "5");
}

TEST_F(EditCorrections, ColourStepsStopAtTheCorrectionsLimitsAndShowItsText)
{
    // The limits are read by index counting from nDensity, so the fields from there on have to
    // follow the order of the enumeration.
    const int maximum = (&correction.Donne_Max()->nDensity)[eCorrBlue];
    const int minimum = (&correction.Donne_Min()->nDensity)[eCorrDensity];
    correction.Affecte_Value(eCorrBlue, maximum);
    correction.Affecte_Value(eCorrDensity, minimum);
    Dialog dialog(correction, &colour, sharpness, &sharp);
    dialog.OnBouton(Row("B").idPlus);
    dialog.OnBouton(Row("D").idMoins);
    EXPECT_EQ(dialog.Donne_Correction().Donne_Value(eCorrBlue), maximum);
    EXPECT_EQ(dialog.Donne_Correction().Donne_Value(eCorrDensity), minimum);
    EXPECT_EQ(dialog.Donne_Texte(eCorrBlue), CCorrectCoul::ValeurVersChaine(maximum));
    dialog.OnBouton(Row("B").idMilieu);
    EXPECT_EQ(dialog.Donne_Correction().Donne_Value(eCorrBlue), 0);
}

} // namespace

/*
 * Finds calibration crosses in pictures and derives two settings checks from their positions.
 * EvaluateRatioRgbIr compares the distance between two crosses in the visible and infrared
 * pictures, and CalibrateHOffset compares one cross in the prescan and in the scan to move the
 * scanner's frame anchors. Both search around a stored reference point and store each found
 * position as the next run's reference, so successive runs depend on each other through the
 * settings file.
 */
#include "DiagnosticPositions.h"

#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "measure/DibBorderFinder.h"
#include "measure/MeasureImage.h"
#include "rasterlib/Dib.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

#include <cstdlib>
#include <limits>

using namespace positions;

namespace
{

// In scanner steps, not pixels: at 8 steps per prescan pixel it allows a shift of 4 pixels.
constexpr int OFFSET_MAX = 32;
// The scan lies this many photos before the prescan's last one.
constexpr int PHOTOS_AVANT_FIN = 36;
constexpr int PAS_PAR_PIXEL_PRESCAN = 8;
constexpr int FRAMES_TABLE = 40;
constexpr const char* ECHEC_IMAGE = resultats::IMAGE_ABSENTE;
constexpr const char* ECHEC_CROIX = resultats::positions::CROIX_ABSENTE;

// A search rectangle of the constants' size centred on its expected point.
CRect RectangleCentre(int x, int y, int largeur, int hauteur)
{
    // The right and bottom sides are computed from the left and top ones so that an odd size stays
    // exact: a width of 75 around x = 100 gives 63 to 138, not 63 to 137.
    return {x - largeur / 2, y - hauteur / 2, x - largeur / 2 + largeur, y - hauteur / 2 + hauteur};
}

// Integer halves bring back the point given to RectangleCentre: 63 to 138 gives 201 / 2 = 100.
CPoint Centre(const CRect& rectangle)
{
    return {(rectangle.left + rectangle.right) / 2, (rectangle.top + rectangle.bottom) / 2};
}

// The part of the picture that holds the crosses, by the carrier, turned to lie as the search expects.
std::unique_ptr<CDib> PartieCroix(const CDib* image, int condition)
{
    // Works on a copy, so the photo in the test's table keeps its full size. The fractions apply
    // before the rotation. On a width of 1600, APS keeps columns 600 to 1000 and the others 1200
    // to 1600; a 120 carrier also loses an eighth of the height at the top and at the bottom.
    if (!image || !image->IsOK())
        return nullptr;
    auto partie = std::make_unique<CDib>(*image);
    const int l = partie->Width();
    const int h = partie->Height();
    CRect garde(3 * l / 4, 0, l, h);
    if (condition == CDiagnostic::CONDITION_PASSE_VUE_APS)
        garde = {3 * l / 8, 0, 5 * l / 8, h};
    else if (condition == CDiagnostic::CONDITION_PASSE_VUE_120)
        garde = {3 * l / 4, h / 8, l, 7 * h / 8};
    partie->Crop(&garde);
    partie->Rotation_Multiple_90(e_Angle270);
    return partie;
}

// Ties a search to the two settings keys its reference is read from and its found position is
// written to.
struct SCroix
{
    const char* cleX;
    const char* cleY;
    CDiagnostic::SRechercheCroix recherche;
};

// Searches four crosses, two per picture, and accepts when the infrared distance matches the
// visible one to within a thousandth. The positions are those of the cut and turned pictures, not
// of the full scan.
LRESULT EvaluateRatioRgbIr(CDiagnostic& test, HWND fenetre)
{
    std::unique_ptr<CDib> visible = PartieCroix(test.GetPhoto(TABLE_SCAN, 0), test.Donne_Condition());
    std::unique_ptr<CDib> infrarouge =
        PartieCroix(test.GetPhoto(TABLE_IR_RECONSTRUIT, 0), test.Donne_Condition());
    if (!visible || !infrarouge)
    {
        Conclut(test, ECHEC_IMAGE, false);
        return 0;
    }
    // The infrared picture stretched to the whole grey range, kept in place of the built one.
    CMeasureImage rouge(*infrarouge, 'R');
    rouge.Normalize(0, 255);
    // The finder and the saved detection picture below still use this pointer after SetPhoto, so
    // the table's entry must not be replaced before they are done.
    CDib* etire = rouge.CreateDib();
    test.SetPhoto(TABLE_IR_RECONSTRUIT, 0, etire);
    if (!etire || !etire->IsOK())
    {
        Conclut(test, ECHEC_IMAGE, false);
        return 0;
    }

    // Constants and stored references are in full-resolution pixels: they are divided by this
    // value for the search and multiplied back when stored. The minimum of 1 avoids a division by
    // zero. With 2, a 150 by 300 rectangle becomes 75 by 150.
    const int masque = std::max(1, test.Donne_Scanner()->Donne_MasqueResolutionAcquisition());
    const int largeur = Constante(test, "SEARCH_RECT_SIZE_X", 150) / masque;
    const int hauteur = Constante(test, "SEARCH_RECT_SIZE_Y", 300) / masque;
    const CDibBorderFinder chercheurVisible(visible.get());
    const CDibBorderFinder chercheurInfrarouge(etire);
    const bool diapo = test.Donne_Condition() == CDiagnostic::CONDITION_PASSE_VUE_DIAPO;
    const int varianteVisible = diapo ? 1 : 0;
    const std::string& nom = test.Donne_Nom();
    // The order is left and right visible, then right and left infrared. The search loop and the
    // references taken from croix[0] to croix[3] below rely on it.
    SCroix croix[] = {
        {"REFERENCE_LEFT_RGB_CROSS_X",
         "REFERENCE_LEFT_RGB_CROSS_Y",
         {&chercheurVisible, varianteVisible, {}, {}, {}, false, nom + ": RGB Left cross", fenetre}},
        {"REFERENCE_RIGHT_RGB_CROSS_X",
         "REFERENCE_RIGHT_RGB_CROSS_Y",
         {&chercheurVisible,
          varianteVisible,
          {},
          {},
          {},
          false,
          nom + (diapo ? ": RGB right cross" : ": RGB Right cross"),
          fenetre}},
        {"REFERENCE_RIGHT_IR_CROSS_X",
         "REFERENCE_RIGHT_IR_CROSS_Y",
         {&chercheurInfrarouge, 1, {}, {}, {}, false, nom + ": IR Right cross", fenetre}},
        {"REFERENCE_LEFT_IR_CROSS_X",
         "REFERENCE_LEFT_IR_CROSS_Y",
         {&chercheurInfrarouge, 1, {}, {}, {}, false, nom + ": IR Left cross", fenetre}},
    };
    for (SCroix& c : croix)
    {
        const int x = Reglage(test, c.cleX, 0) / masque;
        const int y = Reglage(test, c.cleY, 0) / masque;
        c.recherche.rectangle = RectangleCentre(x, y, largeur, hauteur);
        c.recherche.reference = {x, y};
    }
    // Visible crosses first, then the infrared ones (left, right).
    for (int i : {0, 1, 3, 2})
        test.FindCross(croix[i].recherche);
    bool toutes = true;
    for (const SCroix& c : croix)
    {
        // A cross not found is never the next run's reference.
        toutes = toutes && c.recherche.trouvee;
        // The crosses that were found are stored even when another one is missing and the test
        // fails.
        if (!c.recherche.trouvee)
            continue;
        EcritReglage(test, c.cleX, c.recherche.trouve.x * masque);
        EcritReglage(test, c.cleY, c.recherche.trouve.y * masque);
    }

    const CDiagnostic::SRechercheCroix& gaucheRgb = croix[0].recherche;
    const CDiagnostic::SRechercheCroix& droiteRgb = croix[1].recherche;
    const CDiagnostic::SRechercheCroix& droiteIr = croix[2].recherche;
    const CDiagnostic::SRechercheCroix& gaucheIr = croix[3].recherche;
    // Only the horizontal distance counts; a difference in height between the two crosses has no
    // effect.
    const int dRgb = std::abs(droiteRgb.trouve.x - gaucheRgb.trouve.x);
    const int dIr = std::abs(droiteIr.trouve.x - gaucheIr.trouve.x);
    // A cross not found gives no ratio; crosses found at one place give an infinite (or undefined)
    // one, which fails with the Screw text.
    double coeffG = 0.0;
    if (toutes && dRgb != 0)
        coeffG = static_cast<double>(dIr) / dRgb;
    else if (toutes)
        coeffG =
            dIr != 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();

    // Saved before the verdict, so a failed run leaves its pictures too. The last argument tells
    // the four detection pictures apart: 0 and 1 here, 2 and 3 in CalibrateHOffset.
    test.SaveCrossDetectionImage(*visible, gaucheRgb.rectangle, gaucheRgb.trouve, droiteRgb.rectangle,
                                 droiteRgb.trouve, 0);
    test.SaveCrossDetectionImage(*etire, gaucheIr.rectangle, gaucheIr.trouve, droiteIr.rectangle,
                                 droiteIr.trouve, 1);
    test.Log(FormateTexte("CoeffG IR/RGB = %.4lf", coeffG), __FILE__, __LINE__);

    // Distances of 1200 visible and 1201 infrared give 1.0008 and pass; 1202 gives 1.0017 and
    // fails. A ratio of 0 means a missing cross or infrared crosses at the same x. An undefined
    // ratio makes each comparison false and so reaches the last branch.
    if (coeffG > 0.999 && coeffG < 1.001)
        test.Affecte_Resultat(resultats::OK);
    else if (coeffG == 0.0)
        test.Affecte_Resultat(resultats::positions::RATIO_INCALCULABLE);
    else if (coeffG < 1.0)
        test.Affecte_Resultat(FormateTexte(resultats::positions::RATIO_DEVISSER, coeffG));
    else
        test.Affecte_Resultat(FormateTexte(resultats::positions::RATIO_VISSER, coeffG));
    Conclut(test, "", coeffG > 0.999 && coeffG < 1.001);
    return 0;
}

// Measures how far the scan's cross lies from the prescan's and shifts the anchor of frame 35 by
// that amount. Only a calibration writes the anchors to the scanner's table; the other categories
// compute and judge them.
LRESULT CalibrateHOffset(CDiagnostic& test, HWND fenetre)
{
    const int largeur = Constante(test, "SEARCH_RECT_SIZE_X", 150);
    const int hauteur = Constante(test, "SEARCH_RECT_SIZE_Y", 300);
    const int referenceX = Reglage(test, "REFERENCE_CROSS_X", 0);
    const int referenceY = Reglage(test, "REFERENCE_CROSS_Y", 0);
    const CRect rectangle = RectangleCentre(referenceX, referenceY, largeur, hauteur);

    CGestionDonnees* gestion = test.Donne_Scanner()->Donne_GestionDonnees();
    if (!gestion)
    {
        test.EndScannerLost();
        return 0;
    }
    const int frame0 = gestion->Donne_ValeurTable40(0, FRAMES_TABLE);
    const int frame18 = gestion->Donne_ValeurTable40(18, FRAMES_TABLE);
    const int frame35 = gestion->Donne_ValeurTable40(35, FRAMES_TABLE);
    test.Log(FormateTexte("used: Frame0=%03d  Frame18=%03d  Frame35=%03d", frame0, frame18, frame35),
             __FILE__, __LINE__);
    // These hold the anchors in use until the end of the run replaces them, so a run that stops
    // early reports the old values.
    test.GetMeasure("Frame0") = frame0;
    test.GetMeasure("Frame18") = frame18;
    test.GetMeasure("Frame35") = frame35;

    const CDib* prescan = test.GetPhoto(TABLE_PRESCAN, 0);
    // With 40 photos in the prescan, the scan is looked up from index 4.
    const int photo = test.Donne_Scanner()->Donne_NbPhotosPrescan() - PHOTOS_AVANT_FIN;
    const CDib* scanne = test.GetPhoto(TABLE_SCAN, test.SelectedIndex(TABLE_SCAN, photo));
    if (!prescan || !prescan->IsOK() || !scanne || !scanne->IsOK())
    {
        Conclut(test, ECHEC_IMAGE, false);
        return 0;
    }
    // The finder's constructor takes a non-const picture, hence the cast on the table's read-only
    // one.
    const CDibBorderFinder chercheurPrescan(const_cast<CDib*>(prescan));
    CDiagnostic::SRechercheCroix croixPrescan{&chercheurPrescan,
                                              0,
                                              Centre(rectangle),
                                              rectangle,
                                              {},
                                              false,
                                              test.Donne_Nom() + ": Prescan Cross",
                                              fenetre};
    test.FindCross(croixPrescan);
    // A cross nobody found stands at (0, 0). Learned, it would send the next run's search to the
    // picture's corner; and the offset taken from it would be the distance to that corner, which a
    // calibration writes into the scanner's frame table. Such a run fails and keeps both.
    if (croixPrescan.trouvee)
    {
        // The next run searches where this one found the prescan's cross.
        EcritReglage(test, "REFERENCE_CROSS_X", croixPrescan.trouve.x);
        EcritReglage(test, "REFERENCE_CROSS_Y", croixPrescan.trouve.y);
    }
    // Comes before the test on trouvee so that a failed search can still be looked at.
    test.SaveCrossDetectionImage(*prescan, croixPrescan.rectangle, croixPrescan.trouve,
                                 croixPrescan.rectangle, croixPrescan.trouve, 2);
    if (!croixPrescan.trouvee)
    {
        Conclut(test, ECHEC_CROIX, false);
        return 0;
    }

    // A copy of the scan is brought to the prescan's size, so the same rectangle serves both
    // searches and the two positions can be subtracted in prescan pixels.
    CDib reduit(*scanne);
    reduit.Reechantillonne(prescan->Width(), prescan->Height());
    const CDibBorderFinder chercheurScan(&reduit);
    CDiagnostic::SRechercheCroix croixScan{
        &chercheurScan, 0, Centre(rectangle), rectangle, {}, false, test.Donne_Nom() + ": Scan Cross",
        fenetre};
    test.FindCross(croixScan);
    test.SaveCrossDetectionImage(reduit, croixScan.rectangle, croixScan.trouve, croixScan.rectangle,
                                 croixScan.trouve, 3);
    if (!croixScan.trouvee)
    {
        Conclut(test, ECHEC_CROIX, false);
        return 0;
    }

    // Crosses at x = 403 in the scan and 400 in the prescan give 3 * 8 = 24 steps. With frame 35
    // at 1000, the new anchors are 1024 for frame 35, half of it, 512, for frame 18, and 0 for
    // frame 0.
    const int offset = (croixScan.trouve.x - croixPrescan.trouve.x) * PAS_PAR_PIXEL_PRESCAN;
    test.Log(FormateTexte("read: Offset35=%03d", offset), __FILE__, __LINE__);
    const int nouveau35 = offset + frame35;
    const int nouveau18 = nouveau35 / 2;
    const int nouveau0 = 0;
    // A negative anchor is never written: the table keeps its old values and the run fails below.
    if (test.Donne_Categorie() == CATEGORIE_CAL && nouveau35 >= 0)
        gestion->Affecte_OffsetsScan(nouveau0, nouveau18, nouveau35);
    test.GetMeasure("Frame0") = nouveau0;
    test.GetMeasure("Frame18") = nouveau18;
    test.GetMeasure("Frame35") = nouveau35;
    // The text reads the table again, while the measures above hold the computed anchors. The two
    // can differ when nothing was written, as in a check.
    test.Affecte_Resultat(FormateTexte(
        resultats::positions::CADRES, gestion->Donne_ValeurTable40(0, FRAMES_TABLE),
        gestion->Donne_ValeurTable40(18, FRAMES_TABLE), gestion->Donne_ValeurTable40(35, FRAMES_TABLE)));
    test.Log("set: " + test.Donne_Resultat(), __FILE__, __LINE__);

    // The negative case comes first because nothing was written then, so the text asking for
    // another run would not fit.
    if (nouveau35 < 0)
        Conclut(test, resultats::positions::CADRES_NEGATIF, false);
    else if (std::abs(offset) > OFFSET_MAX)
        // In calibration the table has already taken the new anchors: the next run goes on from them.
        Conclut(test, resultats::positions::CADRES_ENCORE, false);
    else
        Conclut(test, resultats::positions::CADRES_BONS, true);
    return 0;
}

} // namespace

// These evaluations need the scan's pictures, so they are registered for the end of the scan, even
// though test 51 also reads the prescan.
void positions::EnregistreCroix(CDiagnosticManager& manager)
{
    for (int test : {36, 75, 101, 125})
        manager.Donne_EvaluationsScan().Enregistre(test, EvaluateRatioRgbIr);
    manager.Donne_EvaluationsScan().Enregistre(51, CalibrateHOffset);
}

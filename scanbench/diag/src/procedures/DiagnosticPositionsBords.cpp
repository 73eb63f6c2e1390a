/*
 * Measures black borders, the LED-CCD distance and the frame-perforation distance on scanned or
 * prescanned pictures, and turns each into a verdict. Each evaluation takes a picture from the
 * test's photo tables, wraps it in a measuring tool, shows the tools, then reads the figures back
 * and ends through Conclut. The automatic border test works in two stages: ChercheBordsNoirs runs
 * for each photo on the driver's thread and fills the test's tool list, and EvalueBordsNoirsAuto
 * later judges that list. The two stages share the black level and the photo selection, where a
 * photo left selected promises a tool.
 */
#include "DiagnosticPositions.h"

#include "diag/DiagnosticManager.h"
#include "diag/OutilMesure.h"
#include "diag/ResultatsProcedures.h"

#include "carriers/PasseVue.h"
#include "measure/DibBorderFinder.h"
#include "rasterlib/Dib.h"
#include "scanner/ScannerTq4400.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

using namespace positions;

namespace
{

constexpr const char* ECHEC_IMAGE = resultats::IMAGE_ABSENTE;
constexpr const char* ECHEC_BORDS = resultats::positions::BORDS_NOIRS;
constexpr unsigned FEUILLE_BORD = 12;
constexpr unsigned FEUILLE_BORDS_AUTO = 13;
constexpr unsigned FEUILLE_LED_CCD = 8;
constexpr unsigned FEUILLE_PERFO = 10;
// This photo only supplies the black level: it gets no tool and is deselected once measured.
constexpr int PHOTO_NIVEAU_NOIR = 34;
// Photo indexes 0 to 39 are checked against the tools.
constexpr int PHOTOS_JUGEES = 40;
constexpr int TYPE_APS = 1;
// Used for every carrier that is not handled as APS; it gives a distance of (102 * 8 + 6000) / 8 =
// 852 pixels.
constexpr int DELTA_LED_CCD_DEFAUT = 102;

// The black level the automatic search measured on photo 34, kept for the program's life; the
// driver's treatment thread writes it.
std::atomic<int>& NiveauNoir()
{
    // A function-local static is initialised once, even if two threads make the first call
    // together. It starts at 0, which gives a threshold of 0 until a photo 34 has been measured.
    static std::atomic<int> niveau{0};
    return niveau;
}

// The widest black border accepted across and along: a share of the half width and half height
// that depends on the carrier.
struct SLimites
{
    // Compared with the left and right borders, while verticale is compared with the top and
    // bottom ones.
    int horizontale;
    int verticale;
};

// Works from the size the tool reports, so the limits follow the picture's resolution. For a width
// of 3000 the half is 1500, and 1500 * 3.0 * 0.5 / 100 = 22.5 is cut to 22 pixels; an APS carrier
// gets 37 and a 120 carrier 7.
SLimites Limites(const CDiagnostic& test, const SOutilMesure& outil)
{
    const double facteur = test.Donne_Condition() == CDiagnostic::CONDITION_PASSE_VUE_APS   ? 5.0
                           : test.Donne_Condition() == CDiagnostic::CONDITION_PASSE_VUE_120 ? 1.0
                                                                                            : 3.0;
    return {static_cast<int>((outil.Donne_Largeur() / 2) * facteur * 0.5 / 100),
            static_cast<int>((outil.Donne_Hauteur() / 2) * facteur * 0.5 / 100)};
}

// A border exactly at its limit is accepted; one side beyond it is enough to refuse the picture.
bool DansLimites(const CDiagnostic& test, const SOutilMesure& outil)
{
    const SLimites limites = Limites(test, outil);
    return outil.Donne_BordHaut() <= limites.verticale && outil.Donne_BordBas() <= limites.verticale &&
           outil.Donne_BordDroit() <= limites.horizontale && outil.Donne_BordGauche() <= limites.horizontale;
}

// A black-edge tool on its own copy of the picture, each mark in the middle of its border.
std::shared_ptr<SOutilMesure> OutilBord(const CDib& image)
{
    // The tool owns a copy, so the caller's picture may be released or handed to a table
    // afterwards. The marks go in the order top, right, bottom, left and start on the picture's
    // outer edges, which stands for no border at all.
    auto outil = std::make_shared<SOutilMesure>(SOutilMesure::eGenre::BordNoir);
    outil->images.push_back(std::make_unique<CDib>(image));
    const int l = image.Width();
    const int h = image.Height();
    outil->marques = {CPoint(l / 2, 0), CPoint(l - 1, h / 2), CPoint(l / 2, h - 1), CPoint(0, h / 2)};
    return outil;
}

// Handles a single photo with one tool built here, unlike the automatic test whose tools exist
// before its evaluation starts. A missing or unusable picture ends the test before any measure is
// set.
LRESULT EvalueBordsNoirs(CDiagnostic& test, HWND fenetre)
{
    const CDib* image = test.GetPhoto(TABLE_SCAN, 0);
    std::shared_ptr<SOutilMesure> outil = image ? OutilBord(*image) : nullptr;
    if (!outil || !outil->EstDibOK())
    {
        Conclut(test, ECHEC_IMAGE, false);
        return 0;
    }
    outil->titre = test.Donne_Nom();
    test.AjouteOutil(outil);
    test.AfficheOutils(FEUILLE_BORD, "Black Edge", fenetre);
    // The borders are read after the display call, from the first tool in the test's list, so a
    // mark changed during the display counts in the verdict.
    const SOutilMesure& premier = *test.Donne_Outils().front();
    const int haut = premier.Donne_BordHaut();
    const int droit = premier.Donne_BordDroit();
    const int bas = premier.Donne_BordBas();
    const int gauche = premier.Donne_BordGauche();
    test.GetMeasure("TopBlackEdge") = haut;
    test.GetMeasure("RightBlackEdge") = droit;
    test.GetMeasure("BottomBlackEdge") = bas;
    test.GetMeasure("LeftBlackEdge") = gauche;
    test.Log(FormateTexte("Black Edge - Top : %d", haut), __FILE__, __LINE__);
    test.Log(FormateTexte("Black Edge - Right : %d", droit), __FILE__, __LINE__);
    test.Log(FormateTexte("Black Edge - Bottom : %d", bas), __FILE__, __LINE__);
    test.Log(FormateTexte("Black Edge - Left : %d", gauche), __FILE__, __LINE__);
    const bool accepte = DansLimites(test, premier);
    Conclut(test, accepte ? resultats::OK : ECHEC_BORDS, accepte);
    return 0;
}

// Judges the tools that ChercheBordsNoirs added during the scan. It first checks that the selected
// photos are all covered by usable tools, then keeps the largest border of each side over all
// tools. One tool outside its limits fails the whole test, but the loop goes on so that the maxima
// cover every tool.
LRESULT EvalueBordsNoirsAuto(CDiagnostic& test, HWND fenetre)
{
    // A copy of the list of shared pointers: it keeps the tools alive and its length fixed while
    // the loops run.
    const std::vector<std::shared_ptr<SOutilMesure>> outils = test.Donne_Outils();
    std::size_t suivant = 0;
    for (int photo = 0; photo < PHOTOS_JUGEES; ++photo)
    {
        if (!test.IsPhotoSelected(TABLE_SCAN, photo))
            continue;
        // The nth selected photo consumes the nth tool. This count only works because the search
        // deselects each photo for which it adds no tool; a selected photo without one ends the
        // test with the missing-picture text.
        SOutilMesure* outil = suivant < outils.size() ? outils[suivant++].get() : nullptr;
        if (!outil || !outil->EstDibOK())
        {
            Conclut(test, ECHEC_IMAGE, false);
            return 0;
        }
        outil->titre = FormateTexte("Photo %d", outil->indexPhoto);
    }
    // With no photo selected and no tool, this stays false, the maxima stay 0 and the result is
    // OK.
    bool echec = false;
    int maxima[4] = {0, 0, 0, 0};
    if (!outils.empty())
    {
        test.AfficheOutils(FEUILLE_BORDS_AUTO, "Black Edge", fenetre);
        for (const auto& outil : outils)
        {
            // Same side order as the two name tables below: top, right, bottom, left. All three
            // must change together.
            const int bords[4] = {outil->Donne_BordHaut(), outil->Donne_BordDroit(), outil->Donne_BordBas(),
                                  outil->Donne_BordGauche()};
            for (int cote = 0; cote < 4; ++cote)
                maxima[cote] = std::max(maxima[cote], bords[cote]);
            echec = echec || !DansLimites(test, *outil);
        }
    }
    const char* const noms[4] = {"MaxTopBlackEdge", "MaxRightBlackEdge", "MaxBottomBlackEdge",
                                 "MaxLeftBlackEdge"};
    const char* const cotes[4] = {"Top", "Right", "Bottom", "Left"};
    for (int cote = 0; cote < 4; ++cote)
    {
        test.GetMeasure(noms[cote]) = maxima[cote];
        if (maxima[cote] != 0)
            test.Log(FormateTexte("Max Auto Black Edge - %s : %d", cotes[cote], maxima[cote]), __FILE__,
                     __LINE__);
    }
    Conclut(test, echec ? ECHEC_BORDS : resultats::OK, !echec);
    return 0;
}

// The composed picture of the LED marks and the CCD band: the top and bottom bands shifted by the
// LED-CCD distance, the middle band of the CCD, one below the other.
LRESULT EvalueOffsetLedCcd(CDiagnostic& test, HWND fenetre)
{
    // The evaluation works on this turned copy, which is why the table's own picture can be
    // dropped further down.
    std::unique_ptr<CDib> prescan = CopieTournee(test.GetPhoto(TABLE_PRESCAN, 0), 90);
    CPasseVue* passeVue = test.Donne_Scanner()->Donne_PasseVueCourante();
    if (!passeVue)
    {
        test.Affecte_Resultat(resultats::PASSE_VUE_ABSENT_MAJ);
        test.Log(test.Donne_Resultat(), __FILE__, __LINE__);
        Conclut(test, resultats::FAIL, false);
        return 0;
    }
    // Only an APS carrier holds its own delta; for the others this is null and the default delta
    // is used without being written back.
    auto* aps = passeVue->Donne_Type() == TYPE_APS ? dynamic_cast<CPasseVueAPS*>(passeVue) : nullptr;
    // Converts the delta to pixels and is called twice, so the second call reads the carrier's
    // value again after the display. The formula is inverted further down to get the new delta.
    const auto distance = [aps]
    {
        const int delta = aps ? aps->Donne_DeltaLedCcd() : DELTA_LED_CCD_DEFAUT;
        return std::pair{delta, (delta * 8 + 6000) / 8};
    };
    const int p = distance().second;
    const int l = prescan ? prescan->Width() : 0;
    const int h = prescan ? prescan->Height() : 0;
    test.SetPhoto(TABLE_PRESCAN, 0, nullptr);
    // The three bands are l - p wide, so the picture must be wider than the distance. The middle
    // band drops 100 rows at the top and at the bottom, so the height must exceed 200.
    if (!prescan || !prescan->IsOK() || l - p <= 0 || h <= 200)
    {
        Conclut(test, ECHEC_IMAGE, false);
        return 0;
    }
    // Column x of the result shows column p + x in the top and bottom bands, but column x in the
    // middle one, so features that lie p apart line up. With l = 3000, h = 1000 and p = 852, the
    // bands are 2148 wide and 50, 800 and 50 high, which makes a picture of 2148 by 900.
    const CRect a(p, 0, l, 50);
    const CRect b(0, 100, l - p, h - 100);
    const CRect c(p, h - 50, l, h);
    auto compose = std::make_unique<CDib>(a.Width(), a.Height() + b.Height() + c.Height(), 24);
    compose->Fill24Bits(0xFFFFFF);
    auto outil = std::make_shared<SOutilMesure>(SOutilMesure::eGenre::OffsetLedCcd);
    int haut = 0;
    for (std::size_t i = 0; i < 3; ++i)
    {
        const CRect& bande = i == 0 ? a : i == 1 ? b : c;
        // Each band's place in the composed picture is kept in the tool and also serves as the
        // paste target.
        outil->bandes[i] = CRect(0, haut, bande.Width(), haut + bande.Height());
        compose->Paste(prescan.get(), bande.TopLeft(), outil->bandes[i]);
        haut += bande.Height();
    }
    outil->images.push_back(std::move(compose));
    if (!outil->EstDibOK())
    {
        Conclut(test, ECHEC_IMAGE, false);
        return 0;
    }
    outil->titre = test.Donne_Nom();
    test.AjouteOutil(outil);
    test.AfficheOutils(FEUILLE_LED_CCD, "Offset Led Ccd", fenetre);

    // The tool's offset is taken with the opposite sign. With an offset of -3 the measure is 3,
    // the distance goes from 852 to 855 and the delta from 102 to (855 * 8 - 6000) / 8 = 105.
    const int mesure = -outil->offset;
    const auto [ancienDelta, ancienneDistance] = distance();
    test.Log(FormateTexte("old Delta LED-CCD: %d", ancienDelta), __FILE__, __LINE__);
    test.Log(FormateTexte("old Distance (px) : %d", ancienneDistance), __FILE__, __LINE__);
    test.Log(FormateTexte("Mesured    LED-CCD: %d", mesure), __FILE__, __LINE__);
    const int nouvelleDistance = ancienneDistance + mesure;
    const int nouveauDelta = (nouvelleDistance * 8 - 6000) / 8;
    test.Log(FormateTexte("new Distance (px): %d", nouvelleDistance), __FILE__, __LINE__);
    test.Log(FormateTexte("new Delta LED-CCD: %d", nouveauDelta), __FILE__, __LINE__);
    // Only a calibration on an APS carrier writes the new delta, as the base with its offset set
    // to zero. This happens before the verdict, so a calibration that fails on the tolerance has
    // still stored its correction.
    if (test.Donne_Categorie() == CATEGORIE_CAL && aps)
    {
        aps->Affecte_DeltaLedCcdBase(nouveauDelta);
        aps->Affecte_OffsetDeltaLedCcd(0);
    }
    test.GetMeasure("OffsetLedCcd") = nouveauDelta;
    // The verdict bears on the correction, not on the delta itself: with the default tolerance a
    // measure of 1 or -1 passes and 2 fails.
    const bool accepte = std::abs(mesure) <= Constante(test, "ECART_MAX_TOLERE", 1);
    Conclut(test, accepte ? resultats::OK : resultats::FAIL, accepte);
    return 0;
}

LRESULT EvaluateOffsetPerfo(CDiagnostic& test, HWND fenetre)
{
    std::unique_ptr<CDib> bande = CopieTournee(test.GetPhoto(TABLE_PRESCAN, 0), 90);
    // No picture to measure, here or for the tool below: the film is already ejected and nothing else
    // will end this test. Left as it is, it would stay Running with no result, and a batch holding it
    // would wait for ever.
    if (!bande || !bande->IsOK())
    {
        Conclut(test, ECHEC_IMAGE, false);
        return 0;
    }
    // The picture has to be saved before the move below, which leaves bande null.
    test.GardeBmp(test.Donne_Manager()->BuildDiagnosticPath("TstApsOffsetPerfo.bmp"), *bande);
    auto outil = std::make_shared<SOutilMesure>(SOutilMesure::eGenre::OffsetPerfo);
    outil->images.push_back(std::move(bande));
    if (!outil->EstDibOK())
    {
        Conclut(test, ECHEC_IMAGE, false);
        return 0;
    }
    outil->titre = test.Donne_Titre();
    test.AjouteOutil(outil);
    test.AfficheOutils(FEUILLE_PERFO, "Offset Perforation", fenetre);
    const int distance = test.Donne_Outils().front()->distance;
    test.Log(FormateTexte("Distance frame - Perfo : %d", distance), __FILE__, __LINE__);
    test.GetMeasure("OffsetPerfo") = distance;
    const bool chk = test.Donne_Categorie() == CATEGORIE_CHK;
    // Both bounds are accepted. A check is wider than the other categories: a distance of 43
    // passes a check (20 to 44) but fails otherwise (22 to 42).
    const int minimum = chk ? 20 : 22;
    const int maximum = chk ? 44 : 42;
    if (distance < minimum || distance > maximum)
        Conclut(test, resultats::positions::PERFO_LOIN, false);
    else
        Conclut(test, FormateTexte(resultats::positions::PERFO_BONNE, minimum, maximum), true);
    return 0;
}

} // namespace

// The automatic search of test 293, on the driver's treatment thread, one scanned photo at a time.
void CDiagnostic::ChercheBordsNoirs(const CDib* image, int index)
{
    // Measures on a copy turned by 90 degrees, so left, right, top and bottom are those of the
    // turned picture. A bad picture or index returns without touching the selection.
    std::unique_ptr<CDib> tournee = positions::CopieTournee(image, 90);
    if (!tournee || !tournee->IsOK() || index < 0 || index >= NB_PHOTOS_TABLE)
        return;
    const CDibBorderFinder chercheur(tournee.get());
    // Sets the level the other photos are searched with. Photos treated before this one use the
    // level left by an earlier search. Deselecting it keeps the evaluation from expecting a tool
    // for it.
    if (index == PHOTO_NIVEAU_NOIR)
    {
        NiveauNoir() = chercheur.Donne_NiveauMin(true);
        LogDepuisThread(FormateTexte("BlackLevel = %d", NiveauNoir().load()));
        SelectPhoto(positions::TABLE_SCAN, index, false);
        return;
    }
    int gauche = -1;
    int droit = -1;
    int haut = -1;
    int bas = -1;
    // The threshold lies a fifth above the measured black: a level of 25 gives 30.
    const auto seuil = static_cast<unsigned>(NiveauNoir() * 1.2);
    if (!chercheur.FindBorders(seuil, &gauche, &droit, &haut, &bas))
    {
        // No border means no tool, so the photo must leave the selection too, or the evaluation
        // would pair it with another photo's tool.
        SelectPhoto(positions::TABLE_SCAN, index, false);
        return;
    }
    LogDepuisThread(FormateTexte("Found BlackEdge(s) on photo %d, Positions :", index));
    std::shared_ptr<SOutilMesure> outil = OutilBord(*tournee);
    const int l = tournee->Width();
    const int h = tournee->Height();
    // Both -1, the starting value, and 0 leave the side's mark on the picture's edge, where
    // OutilBord put it.
    const auto trouve = [](int valeur) { return valeur != -1 && valeur != 0; };
    if (trouve(gauche))
    {
        // The clamp keeps each mark in the outer third of its side. On a width of 3000, a left
        // border found at 1200 is marked at 1000, and a right one found at 1800 is marked at 2000;
        // the log keeps the raw position.
        outil->marques[SOutilMesure::GAUCHE] = {std::min(gauche, l / 3), h / 2};
        LogDepuisThread(FormateTexte("Left = %d ", gauche));
    }
    if (trouve(droit))
    {
        outil->marques[SOutilMesure::DROITE] = {std::max(droit, 2 * l / 3), h / 2};
        LogDepuisThread(FormateTexte("Right = %d ", droit));
    }
    if (trouve(haut))
    {
        outil->marques[SOutilMesure::HAUT] = {l / 2, std::min(haut, h / 3)};
        LogDepuisThread(FormateTexte("Top = %d ", haut));
    }
    if (trouve(bas))
    {
        outil->marques[SOutilMesure::BAS] = {l / 2, std::max(bas, 2 * h / 3)};
        LogDepuisThread(FormateTexte("Bottom = %d ", bas));
    }
    // The table receives the turned picture and tournee is null from here on; the tool goes on
    // with its own copy.
    SetPhoto(positions::TABLE_SCAN_BRUT, index, tournee.release());
    if (!outil->EstDibOK())
    {
        SelectPhoto(positions::TABLE_SCAN, index, false);
        return;
    }
    outil->indexPhoto = index;
    // Only a position of exactly 0 switches a side's flag off; a side left at -1 keeps it on.
    outil->visibles = {haut != 0, droit != 0, bas != 0, gauche != 0};
    AjouteOutil(outil);
}

// The border tests judge the scan's pictures, while the LED-CCD and perforation tests read the
// prescan table and are therefore registered as prescan evaluations.
void positions::EnregistreBords(CDiagnosticManager& manager)
{
    for (int test : {172, 173, 174, 189})
        manager.Donne_EvaluationsScan().Enregistre(test, EvalueBordsNoirs);
    manager.Donne_EvaluationsScan().Enregistre(293, EvalueBordsNoirsAuto);
    for (int test : {73, 171, 238})
        manager.Donne_EvaluationsPrescan().Enregistre(test, EvalueOffsetLedCcd);
    manager.Donne_EvaluationsPrescan().Enregistre(74, EvaluateOffsetPerfo);
}

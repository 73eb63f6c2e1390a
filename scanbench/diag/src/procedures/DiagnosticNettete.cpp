/*
 * Judges scans of a sharpness target and turns the figures into a verdict on the test. The scan
 * evaluation composes one picture from two scans, measures three zones in it, looks for the
 * target's two crosses when the test compares distances, shows the result to the operator and only
 * then stores the measures, concludes and writes the expected values back. The measuring tool
 * carries these figures from step to step, so later steps read what the display left in it. The
 * white edge evaluation takes a similar route but concludes from the operator's placing.
 */
#include "DiagnosticCodeDx.h"
#include "DiagnosticPositions.h"
#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"
#include "diag/OutilMesure.h"
#include "diag/ResultatsProcedures.h"

#include "measure/DibBorderFinder.h"
#include "measure/FilmCarrierScrewAdjustment.h"
#include "measure/MeasureImage.h"
#include "measure/MesuresNettete.h"
#include "rasterlib/Dib.h"
#include "rasterlib/DibDC.h"
#include "runtime/Tracer.h"
#include "shell/DiagnosticInterface.h"
#include "toolbase/Cadrage.h"
#include "toolbase/Ini.h"
#include "toolbase/IniLecture.h"

#include "platform/gdi_constants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace
{

constexpr int TABLE_SCAN = 3;
constexpr int THEME_APS = 2;
constexpr int TEST_REGLAGE = 38;
constexpr int TEST_OBJECTIF_CALE = 39;
constexpr int TEST_CONTROLE_135 = 46;
constexpr int DEMI_LARGEUR_ZONE = 150;
constexpr int DEMI_HAUTEUR_ZONE = 100;
constexpr COLORREF ROUGE = 0x0000FF;
constexpr const char* NOMS_ZONES[] = {"Top", "Middle", "Bottom"};

bool Parmi(int id, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// EvalueNettete and ConclusionNettete both ask this question and must get the same answer: the
// first fills in the two distances that the second compares.
bool EstTestCoefG(int id)
{
    return Parmi(id, {38, 46, 76, 102, 154, 168, 188});
}

// Scan 0 with its left third taken from scan 1, where the target's zones lie; null without scan 0.
std::unique_ptr<CDib> ComposeImage(const CDib* scan0, const CDib* scan1)
{
    // The 24-bit demand comes from the copy below, which counts three bytes for each pixel.
    if (!scan0 || !scan0->IsOK() || scan0->BitCount() != 24)
        return nullptr;
    auto image = std::make_unique<CDib>(*scan0);
    if (!scan1 || !scan1->IsOK() || scan1->BitCount() != 24)
        return image;
    // The smaller picture sets the limit, so the copy stays inside both: with scan 0 at 3000
    // columns and scan 1 at 800, the third is 1000 and 800 columns are copied.
    const int largeur = std::min<int>(image->Width() / 3, scan1->Width());
    const int hauteur = std::min<int>(image->Height(), scan1->Height());
    for (int y = 0; y < hauteur; ++y)
        std::memcpy(image->PixelPtrTopLeft(0, y), scan1->PixelPtrTopLeft(0, y), std::size_t(largeur) * 3);
    return image;
}

// The top, middle and bottom zones: 300 x 200 pixels in the left sixth, an eighth from the top,
// in the middle and an eighth from the bottom.
std::array<CRect, 3> Zones(int largeur, int hauteur)
{
    // For a picture of 6000 x 4000 the centres are x = 1000 and y = 500, 2000 and 3500, so the top
    // zone runs from (850, 400) to (1150, 600). Nothing is clamped: the zones lie wholly inside
    // only from 900 pixels wide and 800 high.
    std::array<CRect, 3> zones;
    const int x = largeur / 6;
    const int ys[] = {hauteur / 8, 4 * hauteur / 8, 7 * hauteur / 8};
    for (std::size_t k = 0; k < zones.size(); ++k)
        zones[k] = CRect(x - DEMI_LARGEUR_ZONE, ys[k] - DEMI_HAUTEUR_ZONE, x + DEMI_LARGEUR_ZONE,
                         ys[k] + DEMI_HAUTEUR_ZONE);
    return zones;
}

// The tool of that kind on the composed scans, titled with the test's name and its zones measured
// and logged; null without a scan. The test lists it once the crosses are found: the cross finder's
// sheet shows the test's list.
std::shared_ptr<SOutilMesure> OutilZones(CDiagnostic& test, SOutilMesure::eGenre genre,
                                         const char* const (&noms)[3])
{
    std::unique_ptr<CDib> image = ComposeImage(test.GetPhoto(TABLE_SCAN, 0), test.GetPhoto(TABLE_SCAN, 1));
    if (!image)
        return nullptr;
    auto outil = std::make_shared<SOutilMesure>(genre);
    outil->zones = Zones(image->Width(), image->Height());
    outil->images.push_back(std::move(image));
    outil->titre = test.Donne_Nom();
    for (std::size_t k = 0; k < outil->zones.size(); ++k)
    {
        outil->nettetes[k] = nettete::NetteteZone(*outil->images.front(), outil->zones[k]);
        test.Log(FormateTexte("%s Sharpness Avg: %.2lf ", noms[k], outil->nettetes[k]), __FILE__, __LINE__);
    }
    return outil;
}

double Moyenne(const SOutilMesure& outil)
{
    return (outil.nettetes[0] + outil.nettetes[1] + outil.nettetes[2]) / 3.0;
}

void StockeZones(CDiagnostic& test, const SOutilMesure& outil)
{
    for (std::size_t k = 0; k < outil.nettetes.size(); ++k)
        test.GetMeasure(NOMS_ZONES[k]) = outil.nettetes[k];
    test.GetMeasure("Avg") = Moyenne(outil);
}

void EchecImage(CDiagnostic& test)
{
    test.Affecte_Resultat(resultats::IMAGE_ABSENTE);
    test.SetStateRejected(true);
    test.UpdateInterface(false);
}

CRect RectangleCentre(int x, int y, int largeur, int hauteur)
{
    // The right and bottom sides are counted from the left and top ones, so an odd size keeps its
    // full length: x = 100 with a width of 5 gives 98 to 103.
    return {x - largeur / 2, y - hauteur / 2, x - largeur / 2 + largeur, y - hauteur / 2 + hauteur};
}

std::string NomFichier(std::string nom)
{
    std::replace(nom.begin(), nom.end(), '/', '_');
    std::replace(nom.begin(), nom.end(), '\\', '_');
    return nom;
}

// The two crosses of the target searched about their learned places, the places found learned
// again, the distance between them measured and the search drawn into the tool's picture.
void MesureCroix(CDiagnostic& test, SOutilMesure& outil, HWND fenetre)
{
    const int largeur = positions::Constante(test, "SEARCH_RECT_SIZE_X", 300);
    const int hauteur = positions::Constante(test, "SEARCH_RECT_SIZE_Y", 100);
    const int hautX = positions::Reglage(test, "REFERENCE_TOP_CROSS_X", 0);
    const int hautY = positions::Reglage(test, "REFERENCE_TOP_CROSS_Y", 0);
    const int basX = positions::Reglage(test, "REFERENCE_BOTTOM_CROSS_X", 0);
    // Only the column of the bottom cross is learned; its row hangs from the top cross. A top row
    // of 200 and an Expected of 3000 give 3200. EvalueNettete stores Expected after this search,
    // so the value used here was there beforehand.
    const int basY = hautY + static_cast<int>(test.GetMeasure("Expected"));
    CDib& image = *outil.images.front();
    const CDibBorderFinder chercheur(&image);
    const std::string& section = test.Donne_NomSection();
    CDiagnostic::SRechercheCroix haut{
        &chercheur, 0,     {hautX, hautY},          RectangleCentre(hautX, hautY, largeur, hauteur),
        {},         false, section + ": Top cross", fenetre};
    CDiagnostic::SRechercheCroix bas{&chercheur,
                                     0,
                                     {basX, basY},
                                     RectangleCentre(basX, basY, largeur, hauteur),
                                     {},
                                     false,
                                     section + ": Bottom cross",
                                     fenetre};
    // FindCross clamps and moves the rectangle inside the search it is given, so the ones asked
    // for are copied first and drawn later.
    const CRect rectangleHaut = haut.rectangle;
    const CRect rectangleBas = bas.rectangle;
    test.FindCross(haut);
    test.FindCross(bas);
    // A cross the search and the operator both missed keeps its learned place and measures nothing:
    // its (0, 0) would send the next search to the picture's corner and give a distance to that corner.
    if (haut.trouvee)
    {
        positions::EcritReglage(test, "REFERENCE_TOP_CROSS_X", haut.trouve.x);
        positions::EcritReglage(test, "REFERENCE_TOP_CROSS_Y", haut.trouve.y);
    }
    if (bas.trouvee)
        positions::EcritReglage(test, "REFERENCE_BOTTOM_CROSS_X", bas.trouve.x);
    // Only rows count: crosses found at y = 210 and y = 3195 give 2985, whatever their columns. A
    // distance of 0 stands for no measurement.
    outil.distanceMesuree = haut.trouvee && bas.trouvee ? std::abs(haut.trouve.y - bas.trouve.y) : 0;

    // The marks go into the very picture that was measured, so drawing has to wait until the
    // sharpness is taken and both searches are over.
    image.BeginDrawGDI();
    if (platform::DrawingSurface* surface = image.Donne_pDC())
    {
        for (const CRect& r : {rectangleHaut, rectangleBas})
            surface->frameRect({r.left, r.top, r.right, r.bottom}, ROUGE);
        for (const CDiagnostic::SRechercheCroix* croix : {&haut, &bas})
            if (croix->trouvee)
                positions::CroixPointillee(*surface, croix->trouve);
    }
    image.EndDrawGDI();
    positions::SauveJpeg(test, test.GetResultFileName("CrossDetection " + NomFichier(section) + ".jpg"),
                         image);
}

// Scans 1 and 0 turned round: the APS film went through the other way.
void TourneScans(CDiagnostic& test)
{
    // Both are turned, in place, because ComposeImage joins them and they must face the same way.
    // The photos stay turned for whatever reads them next.
    for (int index : {1, 0})
        if (CDib* scan = test.GetPhoto(TABLE_SCAN, index))
            scan->Rotation_Multiple_90(e_Angle180);
}

void Verdict(CDiagnostic& test, const std::string& resultat, bool accepte)
{
    test.Affecte_Resultat(resultat);
    if (accepte)
        test.SetStateAccepted(true);
    else
        test.SetStateRejected(true);
}

// Another test set to a state by this one's verdict, saved as this one's.
void Etat(CDiagnosticManager& manager, int id, int etat)
{
    if (CDiagnostic* autre = manager.Donne_Diagnostic(id))
        autre->SetState(etat, true);
}

} // namespace

bool CDiagnostic::EcartHautBasAccepte(double haut, double bas) const
{
    // The allowed gap grows with the sharper zone. At 0.04, values of 100 and 97 pass since 4
    // exceeds 3, while 100 and 95 fail. The comparison is strict, so two zeros are rejected.
    const double ecartMax = positions::Constante(*this, "SHARP_DIFF_MAX_ACCEPTED", 0.04);
    return std::max(haut, bas) * ecartMax > std::fabs(haut - bas);
}

// Compares the means of two areas of scan 0 placed symmetrically about its centre, 2/9 to 4/9 and
// 5/9 to 7/9 of the width. A half turn swaps them, so a scan refused here passes once turned. The
// orientation is right when the first mean is not below the second; without a usable scan the
// answer is true and nothing gets turned.
bool CDiagnostic::VerifieOrientationAps() const
{
    const CDib* scan = GetPhoto(TABLE_SCAN, 0);
    if (!scan || !scan->IsOK())
        return true;
    const int l = scan->Width();
    const int h = scan->Height();
    const CRect premiere(2 * l / 9, h / 5, 4 * l / 9, 4 * h / 5);
    const CRect seconde(5 * l / 9, h / 5, 7 * l / 9, 4 * h / 5);
    return !(CMeasureImage(*scan, 'A', &premiere).Donne_Moyenne() <
             CMeasureImage(*scan, 'A', &seconde).Donne_Moyenne());
}

// Chosen by id alone. The split between Donne_SerieObjectif and Donne_SerieDemiTour repeats the
// one EvalueNettete makes when it plots, so an id moved in one has to move in the other.
CDiagnostic::SSerieFeuille CDiagnostic::Donne_SerieFeuille() const
{
    CDiagnosticManager& manager = *m_pManager;
    if (m_nId == 35)
        return {&manager.Donne_SerieObjectif(), 1, 0};
    if (Parmi(m_nId, {72, 100}))
        return {&manager.Donne_SerieObjectif(), 0, 0};
    if (Parmi(m_nId, {47, 77, 103}))
        return {&manager.Donne_SerieObjectif(), 0, 1};
    if (Parmi(m_nId, {38, 46}))
        return {&manager.Donne_SerieObjectif(), 1, -1};
    if (Parmi(m_nId, {76, 102, 154, 168, 188}))
        return {&manager.Donne_SerieDemiTour(), 1, -1};
    if (m_nId == 301)
        return {&manager.Donne_SerieDeuxTours(), 1, -1};
    if (m_nId == 48)
        return {nullptr,
                1,
                -1,
                &manager.Donne_SerieCodeBarreBas(),
                &manager.Donne_SerieCodeBarreHaut(),
                codedx::HAUTEUR_INTERFACE_DX};
    return {};
}

LRESULT CDiagnostic::EvalueNettete(HWND fenetre)
{
    const std::string section = positions::SectionValeursAttendues(m_nTheme);
    const double attendue = positions::LitValeurAttendue(section, "EXPECTED_DISTANCE", 0.0);
    const double max = positions::LitValeurAttendue(section, "EXPECTED_SHARPMAX", 0.0);
    m_pManager->SelectLensSeries(m_nId);

    const bool coefG = EstTestCoefG(m_nId);
    const std::shared_ptr<SOutilMesure> outil = OutilZones(
        *this, coefG ? SOutilMesure::eGenre::CoefGNettete : SOutilMesure::eGenre::Nettete, NOMS_ZONES);
    if (!outil)
    {
        EchecImage(*this);
        return 0;
    }
    // The maximum goes into the tool before the display and is read back from it afterwards, so a
    // value changed there is the one used for the verdict and written to the settings.
    outil->netteteMax = max;
    if (coefG)
    {
        outil->distanceAttendue = attendue;
        MesureCroix(*this, *outil, fenetre);
    }
    AjouteOutil(outil);
    if (outil->EstDibOK())
        AfficheMesures(fenetre);

    StockeZones(*this, *outil);
    GetMeasure("Max") = outil->netteteMax;
    CMeasureSeriesSharp& objectif = m_pManager->Donne_SerieObjectif();
    GetMeasure("LensPos") = objectif.Donne_DecalageCourant();
    const double milieu = outil->nettetes[1];
    // A maximum of 0 means none is known. The middle zone can then not pass, and the conclusion
    // says so with its own text.
    const bool avecMax = outil->netteteMax != 0.0;
    if (Parmi(m_nId, {35, 72, 100}))
    {
        objectif.Plot(m_pInterface);
        // These tests judge the middle zone only, so the top and bottom pair is passed as good.
        // With a maximum of 200 the middle must exceed 150.
        ConclusionNettete(*outil, avecMax && 0.75 * outil->netteteMax < milieu, true, 0.75);
    }
    else if (coefG)
    {
        GetMeasure("Ratio") = nettete::CoefG(outil->distanceMesuree, outil->distanceAttendue);
        // AjusteLentilleEtCale later reads Expected and Measured from test 38, so both names are
        // shared with it.
        GetMeasure("Expected") = outil->distanceAttendue;
        GetMeasure("Measured") = outil->distanceMesuree;
        ConclusionNettete(*outil, avecMax && 0.85 * outil->netteteMax < milieu, true, 0.85);
        (Parmi(m_nId, {38, 46}) ? static_cast<CMeasureSeries&>(objectif) : m_pManager->Donne_SerieDemiTour())
            .Plot(m_pInterface);
    }
    else
        ConclusionNettete(*outil, true, EcartHautBasAccepte(outil->nettetes[0], outil->nettetes[2]), 0);

    // Written whatever the verdict, under the section of the theme, so the next evaluation of that
    // theme starts from it.
    positions::EcritValeurAttendue(section, "EXPECTED_SHARPMAX", outil->netteteMax);
    if (coefG)
        positions::EcritValeurAttendue(section, "EXPECTED_DISTANCE", outil->distanceAttendue);
    UpdateInterface(false);
    return 0;
}

// Builds the candidate texts first, then lets the id choose which of them and which criteria make
// the verdict. The caller has already judged the zones; facteur only recomputes the threshold
// printed in the text and must be the one the caller used.
void CDiagnostic::ConclusionNettete(const SOutilMesure& outil, bool milieuOk, bool hautBasOk, double facteur)
{
    const bool coefG = EstTestCoefG(m_nId);
    bool ratioOk = true;
    std::string texteCoefG;
    if (coefG)
    {
        CFilmCarrierScrewAdjustment vis;
        const std::string& constantes = m_pManager->Donne_FichierConstantes();
        ratioOk =
            vis.EstDansTolerance(constantes, m_strSection, outil.distanceAttendue, outil.distanceMesuree);
        double min = 0.0;
        double max = 0.0;
        // The tolerance check above has already decided; the limits are read here only to print
        // them and to tell on which side the ratio fell.
        vis.Lecture_INI(constantes, m_strSection, min, max);
        const double ratio = nettete::CoefG(outil.distanceMesuree, outil.distanceAttendue);
        // The 135 lens is screwed in or out; the APS and 120 carriers have their screws; a check only tells.
        const bool objectif = Parmi(m_nId, {38, 46});
        const char* vis120Aps = Parmi(m_nId, {76, 102}) ? resultats::nettete::VIS_PASSE_VUE : "";
        if (ratioOk)
            texteCoefG = FormateTexte("Ratio OK (%.4lf<%.6lf<%.4lf)", min, ratio, max);
        else if (ratio > max)
            texteCoefG = FormateTexte(resultats::nettete::COEFFG_GRAND, ratio, max) +
                         (objectif ? resultats::nettete::VISSER_OBJECTIF : vis120Aps);
        else
            texteCoefG = FormateTexte(resultats::nettete::COEFFG_PETIT, ratio, min) +
                         (objectif ? resultats::nettete::DEVISSER_OBJECTIF : vis120Aps);
    }

    const double milieu = outil.nettetes[1];
    const double seuil = facteur * outil.netteteMax;
    const std::string texteMilieu = milieuOk ? FormateTexte(resultats::nettete::MILIEU_BON, milieu, seuil)
                                    : outil.netteteMax != 0.0
                                        ? FormateTexte(resultats::nettete::MILIEU_FLOU, milieu, seuil)
                                        : std::string(resultats::nettete::SANS_MAX);
    const double haut = outil.nettetes[0];
    const double bas = outil.nettetes[2];
    const std::string texteHautBas = hautBasOk    ? resultats::nettete::HAUT_BAS_BONS
                                     : haut > bas ? resultats::nettete::HAUT_PLUS_NET
                                                  : resultats::nettete::BAS_PLUS_NET;

    CDiagnosticManager& manager = *m_pManager;
    if (Parmi(m_nId, {35, 72, 100}))
        Verdict(*this, texteMilieu, milieuOk);
    else if (m_nId == TEST_REGLAGE)
    {
        // The lens is adjusted by test 39 and checked by test 46: a good lens leaves nothing to do.
        Verdict(*this, milieuOk && !ratioOk ? texteCoefG : texteMilieu, milieuOk);
        // Test 38 takes its own state from the sharpness alone. A ratio out of tolerance shows in
        // its text and by rejecting tests 39 and 46, which are marked as not needed only when both
        // criteria hold.
        const int autres = milieuOk && ratioOk ? ETAT_INUTILE : ETAT_REJETE;
        Etat(manager, TEST_OBJECTIF_CALE, autres);
        Etat(manager, TEST_CONTROLE_135, autres);
    }
    else if (coefG)
    {
        const bool accepte = ratioOk && milieuOk;
        Verdict(*this,
                accepte   ? std::string(resultats::nettete::NETTETE_COEFFG_BONS)
                : ratioOk ? texteMilieu
                          : texteCoefG,
                accepte);
        // The check has the last word: its verdict replaces the states of tests 38 and 39,
        // whatever they were, so a good check turns both to accepted.
        if (m_nId == TEST_CONTROLE_135)
        {
            Etat(manager, TEST_REGLAGE, accepte ? ETAT_ACCEPTE : ETAT_REJETE);
            Etat(manager, TEST_OBJECTIF_CALE, accepte ? ETAT_ACCEPTE : ETAT_REJETE);
        }
    }
    else
        Verdict(*this, texteHautBas, hautBasOk);
}

LRESULT CDiagnostic::EvalueBordBlanc(HWND fenetre)
{
    static const char* const NOMS[] = {"Top   ", "Middle", "Bottom"};
    const std::shared_ptr<SOutilMesure> outil = OutilZones(*this, SOutilMesure::eGenre::BordBlanc, NOMS);
    if (!outil)
    {
        EchecImage(*this);
        return 0;
    }
    AjouteOutil(outil);
    AfficheMesures(fenetre);
    StockeZones(*this, *outil);
    m_pManager->Donne_SerieDeuxTours().Plot(m_pInterface);
    // The offset comes from the row the operator placed and the picture's height. Without a
    // placing it is 0, which the test below accepts.
    const int offset = outil->place ? nettete::OffsetBordBlanc(outil->placee.y, outil->Donne_Hauteur()) : 0;
    GetMeasure("Offset") = offset;
    Log(FormateTexte("New White Edge Offset = %d", offset), __FILE__, __LINE__);
    // The log line above names the offset the operator's placing gave; the verdict adds no text.
    if (offset == 0)
        SetStateAccepted(true);
    else
        SetStateRejected(true);
    UpdateInterface(false);
    return 0;
}

// The optics judged on a scanned sharpness target: sharpness zones, CoeffG, lens and wedge, white edge.
void EnregistreProceduresNettete(CDiagnosticManager& manager)
{
    // Test 35 appears twice: as a procedure it computes the lens and wedge correction, and through
    // the scan table below it judges the sharpness of its scans.
    manager.Donne_Procedures().Enregistre(35, [](CDiagnostic& test)
                                          { test.AjusteLentilleEtCale(test.Donne_Fenetre()); });
    CTableEvaluations& scan = manager.Donne_EvaluationsScan();
    for (const int id : {35, 38, 46, 47, 72, 76, 77, 100, 102, 103, 154, 168, 188})
        scan.Enregistre(id,
                        [](CDiagnostic& test, HWND fenetre)
                        {
                            if (test.Donne_Theme() == THEME_APS && !test.VerifieOrientationAps())
                                TourneScans(test);
                            return test.EvalueNettete(fenetre);
                        });
    scan.Enregistre(301, [](CDiagnostic& test, HWND fenetre) { return test.EvalueBordBlanc(fenetre); });
}

/*
 * Drives the zoom state without a window: the tests feed it wheel, button, move and scroll bar
 * input, then read back the zoom, the visible part of the picture and the notices sent to the
 * owner. Many go through Vue, which hooks the notice callback and sets the picture and client area
 * before any input, since the mappings depend on both. The zoom shrinks from 1.0 as the view gets
 * closer, because it is the fraction of the picture's height that stays visible. The selection
 * tests at the end use a view of 100 client pixels per picture pixel to check how client
 * rectangles become picture rectangles.
 */
#include "measure/ZoomViewState.h"

#include "graph/ZoomTracker.h"

#include "PaintedChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace
{

using Z = ZoomViewState;
// The permitted tools, passed as the constructor's second argument. Tests that need a tool
// forbidden clear its bit from this mask.
constexpr unsigned TOUS = 0x1E7;

// One notice as the owner receives it, kept in order of arrival so that tests can check both the
// count and the contents.
struct Avis
{
    unsigned message;
    std::uintptr_t w;
    std::intptr_t l;
};

// A view of a W x H picture over a client area, reset as a page shows it.
struct Vue
{
    Z etat;
    std::vector<Avis> avis;

    Vue(int w, int h, CRect client, unsigned outils = Z::OUTIL_ZOOM, unsigned permis = TOUS)
        : etat(outils, permis)
    {
        // The callback holds the address of this Vue, so the object must stay where it was built
        // for as long as etat can send notices.
        etat.Affecte_Avis(
            [this](unsigned m, std::uintptr_t w, std::intptr_t l) {
                avis.push_back({m, w, l});
            });
        // The last two arguments ask for a reset rather than for keeping the current view. This
        // sends no notice of its own, so tests can count from an empty list.
        etat.SetImage(w, h, client, false, true);
    }
    // A delta of 120 is one wheel notch, and the default point is the middle of the 200 x 150
    // client area that many tests use.
    void Molette(int delta, CPoint p = {100, 75}) { etat.ZoomByWheel(0, delta, p); }
};

TEST(ZoomViewState, FiveZoomInsGiveTheStepToTheFifthPower)
{
    Vue vue(400, 300, {0, 0, 200, 150});
    for (int i = 0; i < 5; ++i)
        vue.Molette(120);
    // Each notch divides the zoom by 1.3, so five give 1 / 3.71293, about 0.269.
    EXPECT_NEAR(vue.etat.Donne_Zoom(), 1.0 / std::pow(1.3, 5), 1e-12);
    EXPECT_NEAR(vue.etat.Donne_Zoom(), 0.269, 0.0005);
}

TEST(ZoomViewState, TheMinimumAllowsTheZoomAboveItAndRefusesTheNext)
{
    Vue vue(400, 300, {0, 0, 200, 150});
    vue.etat.SetZoomMin(0.2);
    // Six notches give 1 / 1.3^6, about 0.207, still above the minimum of 0.2. A seventh would
    // give about 0.159, so both the wheel and SetZoom must leave the zoom alone.
    for (int i = 0; i < 6; ++i)
        vue.Molette(120);
    EXPECT_NEAR(vue.etat.Donne_Zoom(), 0.207, 0.0005);
    vue.Molette(120);
    EXPECT_NEAR(vue.etat.Donne_Zoom(), 0.207, 0.0005);
    EXPECT_FALSE(vue.etat.SetZoom(1.0 / std::pow(1.3, 7)));
}

TEST(ZoomViewState, ZoomingOutAtOneStaysAtOneOnTheWholePicture)
{
    Vue vue(400, 300, {0, 0, 200, 150});
    vue.Molette(-120);
    EXPECT_EQ(vue.etat.Donne_Zoom(), 1.0);
    // Zooming out at one recomputes the visible part with its right and bottom at the full size,
    // whereas a reset leaves them at the last column and row, 399 and 299.
    EXPECT_EQ(vue.etat.Donne_Visible(), CRect(0, 0, 400, 300));
    EXPECT_EQ(vue.etat.Donne_Outil(), Z::OUTIL_ZOOM | Z::ZOOM_ARME);
}

// The wheel's sign: away from the user zooms in (1326), toward the user zooms out (1327).
TEST(ZoomViewState, TheWheelsSignChoosesTheDirection)
{
    Vue vue(400, 300, {0, 0, 200, 150});
    vue.Molette(120);
    vue.Molette(120);
    const double apresDeux = vue.etat.Donne_Zoom();
    vue.Molette(-120);
    EXPECT_NEAR(vue.etat.Donne_Zoom(), apresDeux * 1.3, 1e-12);
    ASSERT_EQ(vue.avis.size(), 3u);
    EXPECT_EQ(vue.avis[0].message, Z::AVIS_ZOOM_AVANT);
    EXPECT_EQ(vue.avis[0].w, Z::TOUCHE_BOUTON_GAUCHE);
    // The low 16 bits carry the pointer's x and the next 16 its y. The wheel notices also name a
    // mouse button in w: left for zooming in, right for zooming out.
    EXPECT_EQ(vue.avis[0].l, 100 | (75 << 16));
    EXPECT_EQ(vue.avis[2].message, Z::AVIS_ZOOM_ARRIERE);
    EXPECT_EQ(vue.avis[2].w, Z::TOUCHE_BOUTON_DROIT);
    vue.Molette(-120);
    // The comparison is exact: back at the start the zoom must be 1.0 itself, not a neighbour left
    // over from rounding.
    EXPECT_EQ(vue.etat.Donne_Zoom(), 1.0);
}

TEST(ZoomViewState, ZoomingInCentresTheVisiblePartOnThePointer)
{
    Vue vue(400, 300, {0, 0, 200, 150});
    // The pointer is mapped with the view as it was before the zoom: 100 * 399 / 200 = 199.5 and
    // 75 * 299 / 150 = 149.5, truncated to the centre (199, 149).
    vue.Molette(120, {100, 75});
    // vh = trunc(300 / 1.3) = 230, vw = 230 * 200 / 150 = 306; centre (199, 149).
    EXPECT_EQ(vue.etat.Donne_Visible(), CRect(199 - 153, 149 - 115, 199 - 153 + 306, 149 - 115 + 230));
    // The corner now maps to (46, 34), but the new visible part is 236 x 177. Centring it there
    // would put its left at 46 - 118 = -72, so it is held at 0.
    vue.Molette(120, {0, 0});
    EXPECT_EQ(vue.etat.Donne_Visible().left, 0);
    EXPECT_EQ(vue.etat.Donne_Visible().top, 0);
}

TEST(ZoomViewState, PanningStopsWithTheVisibleRightAtTheLastColumn)
{
    Vue vue(400, 300, {0, 0, 200, 150});
    vue.Molette(120);
    vue.Molette(120);
    const int largeur = vue.etat.Donne_Visible().Width();
    // A move that is cut short at the border still returns true. Only the next one, which cannot
    // move the view at all, returns false.
    EXPECT_TRUE(vue.etat.Deplace(1000, 0));
    EXPECT_EQ(vue.etat.Donne_Visible().right, 399);
    EXPECT_EQ(vue.etat.Donne_Visible().Width(), largeur);
    EXPECT_FALSE(vue.etat.Deplace(1000, 0));
    EXPECT_TRUE(vue.etat.Deplace(-5000, -5000));
    EXPECT_EQ(vue.etat.Donne_Visible().TopLeft(), CPoint(0, 0));
}

// Scaled points are truncated (or rounded up for a picked point), never rounded to nearest:
// the image (0, 0, 399, 299) shown in the client (0, 0, 200, 150).
TEST(ZoomViewState, TransformsTruncateTheScaledPoints)
{
    Vue vue(400, 300, {0, 0, 200, 150});
    const std::vector<std::tuple<CPoint, CPoint>> imageVersClient = {
        {{0, 0}, {0, 0}},         {{100, 100}, {50, 50}}, // 50.125, 50.17
        {{399, 299}, {200, 150}}, {{3, 3}, {1, 1}},       // 1.50, 1.51
        {{2, 1}, {1, 0}},                                 // 1.003, 0.50
    };
    for (const auto& [image, client] : imageVersClient)
        EXPECT_EQ(vue.etat.ImageToClient(image), client) << image.x << "," << image.y;
    const std::vector<std::tuple<CPoint, CPoint, CPoint>> clientVersImage = {
        // client, truncated, rounded up
        {{0, 0}, {0, 0}, {0, 0}},
        {{50, 50}, {99, 99}, {100, 100}}, // 99.75, 99.67
        {{200, 150}, {399, 299}, {399, 299}},
        {{1, 1}, {1, 1}, {2, 2}}, // 1.995, 1.993
    };
    // Rounding up changes nothing when the scaled value is already whole: 200 * 399 / 200 is 399
    // both ways, so the far corner never passes the last pixel.
    for (const auto& [client, tronque, plafond] : clientVersImage)
    {
        EXPECT_EQ(vue.etat.ClientToImage(client), tronque) << client.x << "," << client.y;
        EXPECT_EQ(vue.etat.ClientToImagePlafond(client), plafond) << client.x << "," << client.y;
    }
}

// Wherever a client pixel or more shows each image pixel, the picked point
// (rounded up) finds the very pixel an image point was drawn at.
TEST(ZoomViewState, ImageToClientToImageRoundTripsOnACoordinateChart)
{
    const testcharts::Chart chart = PaintChart("coordinates", {{"width", 300}, {"height", 200}});
    // Reads back the position painted into a pixel. Byte 0 holds the low 8 bits of x and byte 1
    // those of y; byte 2 holds bits 8 to 11 of x in its low half and of y in its high half. For x
    // = 299 that is 0x2B and 1.
    const auto lit = [&](CPoint p)
    {
        const unsigned char* octets = chart.picture.PixelPtrTopLeft(p.x, p.y);
        return CPoint(octets[0] | (octets[2] & 0x0F) << 8, octets[1] | (octets[2] >> 4) << 8);
    };
    Vue vue(300, 200, {0, 0, 900, 600});
    for (int zooms = 0; zooms < 4; ++zooms)
    {
        const CRect v = vue.etat.Donne_Visible();
        // The round trip needs a scale of at least one. Truncating x * s loses less than one
        // client pixel, hence less than one picture pixel on the way back, and rounding up
        // restores x. At 900 / 299, x = 1 is drawn at 3, which maps back to 0.997 and so to 1.
        // Below that scale, neighbouring pixels would share a client pixel.
        ASSERT_GE(vue.etat.Donne_Destination().Width(), v.Width());
        // Rows are sampled every seventh to keep the test short, while every column of a sampled
        // row is checked.
        for (int y = v.top; y < v.bottom; y += 7)
            for (int x = v.left; x < v.right; ++x)
            {
                const auto client = vue.etat.ImageToClient({x, y});
                ASSERT_TRUE(client);
                const auto retour = vue.etat.ClientToImagePlafond(*client);
                ASSERT_TRUE(retour);
                ASSERT_EQ(lit(*retour), CPoint(x, y)) << "zoom " << vue.etat.Donne_Zoom();
            }
        vue.Molette(120, {300, 250});
    }
}

TEST(ZoomViewState, ToolSelectionTriesZoomBeforeThePointPick)
{
    Z etat(Z::OUTIL_POINT, TOUS);
    EXPECT_EQ(etat.Donne_Outil(), Z::OUTIL_POINT);
    EXPECT_TRUE(etat.SelectToolByKeys(Z::OUTIL_POINT | Z::OUTIL_ZOOM));
    EXPECT_EQ(etat.Donne_OutilSeul(), Z::OUTIL_ZOOM);

    // With zoom forbidden, the same request returns false and leaves the current tool in place, as
    // does a request naming no tool.
    Z sansZoom(Z::OUTIL_POINT, TOUS & ~Z::OUTIL_ZOOM);
    EXPECT_FALSE(sansZoom.SelectToolByKeys(Z::OUTIL_POINT | Z::OUTIL_ZOOM));
    EXPECT_EQ(sansZoom.Donne_Outil(), Z::OUTIL_POINT);
    EXPECT_FALSE(sansZoom.SelectToolByKeys(0));
    EXPECT_TRUE(sansZoom.SelectToolByKeys(Z::OUTIL_MARQUE_B));
    EXPECT_EQ(sansZoom.Donne_Outil(), Z::OUTIL_MARQUE_B);
}

TEST(ZoomViewState, ControlAndShiftLendTheZoomAndPanToolsUntilRelease)
{
    struct Cas
    {
        unsigned touches;
        unsigned prete;
    };
    // Control wins when both keys are down.
    for (const Cas cas : {Cas{Z::TOUCHE_CTRL, Z::OUTIL_ZOOM}, Cas{Z::TOUCHE_MAJ, Z::OUTIL_DEPLACEMENT},
                          Cas{Z::TOUCHE_CTRL | Z::TOUCHE_MAJ, Z::OUTIL_ZOOM}})
    {
        Vue vue(400, 300, {0, 0, 200, 150}, Z::OUTIL_POINT);
        vue.etat.BoutonGaucheEnfonce({50, 50}, cas.touches | Z::TOUCHE_BOUTON_GAUCHE);
        EXPECT_EQ(vue.etat.Donne_OutilSeul(), cas.prete) << cas.touches;
        // The keys are still reported as held here, so it is the button's release that gives the
        // point tool back.
        vue.etat.BoutonGaucheRelache({50, 50}, cas.touches);
        EXPECT_EQ(vue.etat.Donne_Outil(), Z::OUTIL_POINT) << cas.touches;
        EXPECT_TRUE(vue.avis.empty() || vue.avis[0].message != Z::AVIS_CLIC);
    }
    Vue sansPan(400, 300, {0, 0, 200, 150}, Z::OUTIL_POINT, TOUS & ~Z::OUTIL_DEPLACEMENT);
    // Shift cannot lend a forbidden tool, so the press goes to the point tool and is noticed as a
    // click.
    sansPan.etat.BoutonGaucheEnfonce({50, 50}, Z::TOUCHE_MAJ);
    EXPECT_EQ(sansPan.etat.Donne_Outil(), Z::OUTIL_POINT);
    ASSERT_EQ(sansPan.avis.size(), 1u);
    EXPECT_EQ(sansPan.avis[0].message, Z::AVIS_CLIC);
}

TEST(ZoomViewState, ThePointToolStoresTheClickRoundedUpAndNoticesTheOwner)
{
    Vue vue(400, 300, {0, 0, 200, 150}, Z::OUTIL_POINT);
    vue.etat.BoutonGaucheEnfonce({50, 50}, Z::TOUCHE_BOUTON_GAUCHE);
    // 50 * 399 / 200 = 99.75 and 50 * 299 / 150 = 99.67, both rounded up to 100. The notice
    // carries no position, so the owner has to read the point from the state.
    EXPECT_EQ(vue.etat.Donne_PointChoisi(), CPoint(100, 100));
    ASSERT_EQ(vue.avis.size(), 1u);
    EXPECT_EQ(vue.avis[0].message, Z::AVIS_CLIC);
    EXPECT_EQ(vue.avis[0].w, 0u);
    EXPECT_EQ(vue.avis[0].l, 0);
}

// Slow drags add up until they reach a whole image pixel.
TEST(ZoomViewState, ThePanToolDragsTheVisiblePartWithItsRemainder)
{
    Vue vue(400, 300, {0, 0, 400, 300});
    vue.Molette(120, {0, 0});
    vue.Molette(120, {0, 0});
    vue.Molette(120, {0, 0});
    ASSERT_TRUE(vue.etat.SelectToolByKeys(Z::OUTIL_DEPLACEMENT));
    const CRect depart = vue.etat.Donne_Visible();
    // Below half the picture's width, two client pixels are worth less than one picture pixel,
    // which the first two moves rely on. Here the width is 181, and 2 * 181 / 400 is about 0.9.
    ASSERT_LT(depart.Width(), 400 / 2);
    vue.etat.BoutonGaucheEnfonce({200, 200}, Z::TOUCHE_BOUTON_GAUCHE);
    EXPECT_TRUE(vue.etat.EstCapture());
    vue.etat.Deplacement({199, 200}, Z::TOUCHE_BOUTON_GAUCHE);
    vue.etat.Deplacement({198, 200}, Z::TOUCHE_BOUTON_GAUCHE);
    EXPECT_EQ(vue.etat.Donne_Visible(), depart) << "two client pixels are less than an image pixel";
    vue.etat.Deplacement({188, 190}, Z::TOUCHE_BOUTON_GAUCHE);
    vue.etat.BoutonGaucheRelache({178, 180}, 0);
    EXPECT_FALSE(vue.etat.EstCapture());
    const CRect fin = vue.etat.Donne_Visible();
    const int w = depart.Width();
    const int h = depart.Height();
    EXPECT_EQ(fin.Width(), w);
    // The first two moves are not lost: the third counts 12 pixels from the press, giving 12 * 181
    // / 400 = 5. The drag then restarts from the pointer, so the last 10 pixels, applied by the
    // release itself, are truncated on their own and give 4.
    EXPECT_EQ(fin.left - depart.left, w * 12 / 400 + w * 10 / 400);
    EXPECT_EQ(fin.top - depart.top, h * 10 / 300 + h * 10 / 300);
}

// A move below the picture with a mark tool pans down by the overshoot.
TEST(ZoomViewState, AMarkToolBelowThePicturePansDown)
{
    Vue vue(400, 200, {0, 0, 400, 400}, Z::OUTIL_ZOOM);
    vue.Molette(120, {200, 100});
    vue.Molette(120, {200, 100});
    ASSERT_TRUE(vue.etat.SelectToolByKeys(Z::OUTIL_MARQUE_A));
    const CRect avant = vue.etat.Donne_Visible();
    const int bas = vue.etat.Donne_Placement().bottom;
    // No button is down: moving the pointer is enough. The 40 client pixels are converted to
    // picture rows by the visible height over the placement height.
    vue.etat.Deplacement({200, bas + 40}, 0);
    const CRect apres = vue.etat.Donne_Visible();
    EXPECT_EQ(apres.left, avant.left);
    EXPECT_EQ(apres.top - avant.top, avant.Height() * 40 / vue.etat.Donne_Placement().Height());
    EXPECT_GT(apres.top, avant.top);
}

TEST(ZoomViewState, ScrollBarsRangeOverThePictureWithTheVisibleSizeAsPage)
{
    Vue vue(400, 300, {0, 0, 216, 162});
    vue.etat.Affecte_Barres(16, 16);
    EXPECT_EQ(vue.etat.Donne_Placement(), CRect(0, 0, 216, 162));
    // The bars take 16 pixels from the drawing area but not from the placement, and later mappings
    // use this smaller rectangle.
    EXPECT_EQ(vue.etat.Donne_Destination(), CRect(0, 0, 200, 146));
    vue.Molette(120);
    vue.Molette(120);
    const CRect v = vue.etat.Donne_Visible();
    const auto h = vue.etat.BarreHorizontale();
    const auto b = vue.etat.BarreVerticale();
    EXPECT_EQ(h.minimum, 1);
    EXPECT_EQ(h.maximum, 400);
    EXPECT_EQ(h.position, v.left);
    EXPECT_EQ(h.page, v.Width());
    EXPECT_EQ(b.minimum, 1);
    EXPECT_EQ(b.maximum, 300);
    EXPECT_EQ(b.position, v.top);
    EXPECT_EQ(b.page, v.Height());

    vue.avis.clear();
    EXPECT_EQ(vue.etat.DeplacementBarre(true, Z::LIGNE_AVANT, 0), -1);
    EXPECT_EQ(vue.etat.Donne_Visible().left, v.left - 1);
    ASSERT_EQ(vue.avis.size(), 1u);
    EXPECT_EQ(vue.avis[0].message, Z::AVIS_BARRE);
    // The step of -1 travels in the notice as its low 16 bits, hence 0xFFFF.
    EXPECT_EQ(vue.avis[0].l, 0xFFFF);
    // Tracking gives an absolute position, and the return value is the signed distance to it.
    EXPECT_EQ(vue.etat.DeplacementBarre(false, Z::SUIVI, 3), 3 - v.top);
    EXPECT_EQ(vue.etat.Donne_Visible().top, 3);
    // The return value is the step asked for, not the distance travelled: the visible part is more
    // than half as wide as the picture, so the view stops at the border first.
    EXPECT_EQ(vue.etat.DeplacementBarre(true, Z::PAGE_APRES, 0), v.Width());
    EXPECT_EQ(vue.etat.DeplacementBarre(true, Z::FIN, 0), 0);
    // The line, tracking and page steps each sent a notice; the end of scrolling sent none.
    EXPECT_EQ(vue.avis.size(), 3u);
}

// Auto-scroll bands: the second tenth from each edge of the destination.
TEST(ZoomViewState, EdgeBandsStepTenPixelsTowardTheirEdge)
{
    Vue vue(400, 300, {0, 0, 400, 300});
    // In this 400 x 300 area the bands run from 40 to 80 and 320 to 360 across, and from 30 to 60
    // and 240 to 270 down. The outermost tenth gives no step, and a point in two bands steps on
    // both axes.
    const std::vector<std::tuple<CPoint, CPoint>> cas = {
        {{200, 300 - 45}, {0, 10}}, // 15 % above the bottom
        {{200, 300 - 15}, {0, 0}},  // 5 %
        {{200, 45}, {0, -10}},      {{200, 15}, {0, 0}},   {{200, 150}, {0, 0}},
        {{60, 150}, {-10, 0}},      {{340, 150}, {10, 0}}, {{400 - 80, 240}, {10, 10}},
        {{40, 60}, {-10, -10}}, // both bounds inclusive
    };
    for (const auto& [point, pas] : cas)
        EXPECT_EQ(vue.etat.PasBord(point), pas) << point.x << "," << point.y;
}

// A view without a picture or of no size maps nothing and divides by nothing.
TEST(ZoomViewState, EmptyRectanglesMapNoPointAndMoveNothing)
{
    struct Cas
    {
        const char* nom;
        int w;
        int h;
        CRect client;
    };
    // The one-pixel picture belongs here because a reset ends the visible part at the last column
    // and row, which are both 0, so the rectangle is empty.
    for (const Cas cas : {Cas{"no picture", 0, 0, {0, 0, 200, 150}}, Cas{"no client", 400, 300, {}},
                          Cas{"zero-width client", 400, 300, {10, 10, 10, 200}},
                          Cas{"one-pixel picture", 1, 1, {0, 0, 200, 150}}})
    {
        Vue vue(cas.w, cas.h, cas.client);
        EXPECT_FALSE(vue.etat.ImageToClient({0, 0})) << cas.nom;
        EXPECT_FALSE(vue.etat.ClientToImage({5, 5})) << cas.nom;
        EXPECT_FALSE(vue.etat.ClientToImagePlafond({5, 5})) << cas.nom;
        EXPECT_FALSE(vue.etat.ImageRectToClient({0, 0, 1, 1})) << cas.nom;
        // These calls have no expected value: they only have to return without dividing by an
        // empty width or height.
        vue.Molette(120);
        vue.Molette(-120);
        vue.etat.Scroll(30, 30);
        EXPECT_EQ(vue.etat.PasBord({5, 5}), CPoint(0, 0)) << cas.nom;
    }
    Z etat(Z::OUTIL_ZOOM, TOUS);
    EXPECT_FALSE(etat.SetZoom(0.0));
    // NaN compares false with everything, so a plain test for zoom <= 0 would let it through.
    EXPECT_FALSE(etat.SetZoom(std::nan("")));
    EXPECT_EQ(etat.Donne_Zoom(), 1.0);
}

TEST(ZoomViewState, KeepingTheViewKeepsTheVisiblePartAndAResetShowsTheWholePicture)
{
    Vue vue(400, 300, {0, 0, 200, 150});
    vue.Molette(120);
    const CRect zoome = vue.etat.Donne_Visible();
    // The same sizes are passed both times, so only the last two flags decide whether the view is
    // kept or reset.
    vue.etat.SetImage(400, 300, {0, 0, 200, 150}, true, false);
    EXPECT_EQ(vue.etat.Donne_Visible(), zoome);
    vue.etat.SetImage(400, 300, {0, 0, 200, 150}, false, true);
    vue.etat.SetZoom(1.0);
    EXPECT_EQ(vue.etat.Donne_Visible(), CRect(0, 0, 399, 299));
    EXPECT_EQ(vue.etat.Donne_Zoom(), 1.0);
}

} // namespace

namespace
{

// 100 client pixels a pixel of a 10 x 10 picture.
ZoomViewState Centuple()
{
    ZoomViewState etat(ZoomViewState::OUTIL_RECTANGLE, 0x1E7);
    etat.SetImage(10, 10, {0, 0, 1000, 1000}, false, true);
    // The reset leaves the visible part one pixel short, at (0, 0, 9, 9). Zooming at the origin
    // recomputes it as the full 10 x 10, which makes the scale exactly 100; without this call it
    // would be about 111.
    etat.ZoomAuPoint({0, 0});
    return etat;
}

TEST(ZoomViewStateSelection, EdgesSnapUpFromATenthAndDownToNineTenthsWhenInverted)
{
    const ZoomViewState etat = Centuple();
    ASSERT_EQ(etat.Donne_Visible(), CRect(0, 0, 10, 10));
    struct Cas
    {
        CRect client;
        CRect image;
        CRect suivi;
    };
    // The picture rectangle comes back in order even when the client one is inverted, while the
    // snapped client rectangle keeps its inverted direction for the tracker.
    const std::vector<Cas> cas = {
        {{210, 210, 590, 790}, {3, 3, 6, 8}, {300, 300, 600, 800}}, // 2.1 goes up, 5.9 up
        {{209, 209, 508, 508}, {2, 2, 5, 5}, {200, 200, 500, 500}}, // 2.09 and 5.08 go down
        {{590, 590, 290, 290}, {2, 2, 5, 5}, {500, 500, 200, 200}}, // inverted: 5.9 and 2.9 down
        {{591, 591, 291, 291}, {3, 3, 6, 6}, {600, 600, 300, 300}}, // inverted: 5.91 and 2.91 up
    };
    for (const Cas& c : cas)
    {
        const auto s = etat.SelectionDepuisClient(c.client, ZoomTracker::HitBottomRight);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->image, c.image) << c.client.left;
        EXPECT_EQ(s->client, c.suivi) << c.client.left;
    }
}

TEST(ZoomViewStateSelection, WithoutSnappingLeftAndTopRoundUpRightAndBottomDown)
{
    ZoomViewState etat = Centuple();
    etat.Affecte_Aimantation(false);
    const auto s = etat.SelectionDepuisClient({210, 250, 590, 799}, ZoomTracker::HitBottomRight);
    ASSERT_TRUE(s);
    // Only pixels wholly inside count: 2.1 and 2.5 go up to 3, 5.9 goes down to 5 and 7.99 to 7.
    // The client rectangle is returned as drawn.
    EXPECT_EQ(s->image, CRect(3, 3, 5, 7));
    EXPECT_EQ(s->client, CRect(210, 250, 590, 799));
}

TEST(ZoomViewStateSelection, AMovedRectangleKeepsItsSizeInsideThePictureAndTheLimits)
{
    ZoomViewState etat = Centuple();
    const auto s = etat.SelectionDepuisClient({250, 250, 550, 450}, ZoomTracker::HitMiddle);
    ASSERT_TRUE(s);
    // For a move, the left edge at 2.5 goes to 3 and the 3 x 2 size is added to it; the edges are
    // not snapped separately.
    EXPECT_EQ(s->image, CRect(3, 3, 6, 5));
    EXPECT_EQ(s->client, CRect(300, 300, 600, 500));
    const auto dehors = etat.SelectionDepuisClient({750, 0, 1050, 200}, ZoomTracker::HitMiddle);
    ASSERT_TRUE(dehors);
    // The left edge at 7.5 would snap to 8 and end at 11, so the whole rectangle is shifted back
    // until its right is at the last column, 9, and its width stays 3.
    EXPECT_EQ(dehors->image, CRect(6, 0, 9, 2));
    etat.SetSelectionMargins(1, 1, 1, 1);
    const auto marges = etat.SelectionDepuisClient({0, 0, 1000, 1000}, ZoomTracker::HitBottomRight);
    ASSERT_TRUE(marges);
    // The margins narrow the limits from 0 and 9 to 1 and 8 on both axes.
    EXPECT_EQ(marges->image, CRect(1, 1, 8, 8));
    ZoomViewState vide(ZoomViewState::OUTIL_RECTANGLE, 0x1E7);
    EXPECT_FALSE(vide.SelectionDepuisClient({0, 0, 10, 10}, ZoomTracker::HitMiddle));
}

} // namespace

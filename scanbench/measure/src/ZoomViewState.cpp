/*
 * Keeps the state of a zoomable picture view and converts between picture and client coordinates.
 * m_Visible is the part shown, in picture pixels, and m_Destination is the client rectangle it
 * fills, cut from m_Placement; the conversions read just these two. A zoom below 1 shows a smaller
 * part of the picture, and one above 1 shrinks the destination. SetImage comes first, and SetZoom
 * must be followed by ZoomAuPoint, which rebuilds both rectangles, as the button handlers do.
 * Scrolling and the bars end in Deplace, which shifts m_Visible and brings it back into the
 * picture.
 */
#include "measure/ZoomViewState.h"

#include "rasterlib/RectInterieur.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// A transformed coordinate as an int, saturated far outside any view.
int Entier(double valeur)
{
    // The clamp comes before the cast because converting an out-of-range double to int is
    // undefined. Half of the int range leaves room to add an offset to the result afterwards.
    constexpr double limite = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::clamp(valeur, -limite, limite));
}

std::intptr_t DeuxMots(int bas, int haut)
{
    // Masking keeps the low 16 bits of each value, so a negative one does not spill into its
    // neighbour: -1 and 2 give 0x0002FFFF.
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(bas) & 0xFFFFu) |
                                      ((static_cast<std::uint32_t>(haut) & 0xFFFFu) << 16));
}

CRect Decale(const CRect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

ZoomViewState::ZoomViewState(unsigned outilsInitiaux, unsigned outilsPermis) : m_OutilsPermis(outilsPermis)
{
    SelectToolByKeys(outilsInitiaux);
}

void ZoomViewState::Signale(unsigned message, std::uintptr_t w, std::intptr_t l) const
{
    if (m_Avis)
        m_Avis(message, w, l);
}

// The placement: the largest rectangle of the picture's aspect, centred in the zone.
void ZoomViewState::Ajuste(int largeur, int hauteur, const CRect& zone)
{
    m_Placement = CRectInterieur(zone, largeur, hauteur, e_Place_Centre).m_Rect;
}

void ZoomViewState::DestinationSansBarres()
{
    if ((m_BarreV == 0 && m_BarreH == 0) || !EstImage())
        return;
    // Starts from m_Placement and not from the current destination, so that repeated calls do not
    // take the bars off twice.
    m_Destination = {m_Placement.left, m_Placement.top, m_Placement.right - m_BarreV,
                     m_Placement.bottom - m_BarreH};
}

void ZoomViewState::SetImage(int largeur, int hauteur, const CRect& client, bool garderVue, bool reinitialise)
{
    // The first client area is kept for later fits and zooms; a later call replaces it only with
    // reinitialise.
    if (m_ClientInitial.IsRectEmpty() || reinitialise)
        m_ClientInitial = client;
    const bool image = largeur > 0 && hauteur > 0;
    m_Largeur = image ? largeur : 0;
    m_Hauteur = image ? hauteur : 0;
    Change();
    if (!image)
    {
        if (reinitialise)
            m_Visible = {};
        m_Placement = {};
        m_Destination = {};
        return;
    }
    // Without reinitialise, a new picture is fitted into the rectangle the previous one occupied,
    // so m_Placement is read here before it is replaced.
    if (!garderVue)
        Ajuste(largeur, hauteur, reinitialise || m_Placement.IsRectEmpty() ? m_ClientInitial : m_Placement);
    const CRect ajuste = CRectInterieur(m_ClientInitial, largeur, hauteur, e_Place_Centre).m_Rect;
    // The fitted size, moved to the origin, is the base that SetZoom scales. It is refreshed even
    // when the view is kept, because the picture's size may have changed.
    m_Ajuste = {0, 0, ajuste.Width(), ajuste.Height()};
    if (garderVue)
        return;
    if (reinitialise)
        m_Visible = {0, 0, largeur - 1, hauteur - 1};
    m_Destination = m_Placement;
    // Limits are inclusive pixel indices, so 640 columns give 0 to 639. This line also drops
    // earlier selection margins: SetSelectionMargins has to be called after a SetImage that does
    // not keep the view.
    m_Limites = {0, 0, largeur - 1, hauteur - 1};
    DestinationSansBarres();
}

void ZoomViewState::SetSelectionMargins(int l, int t, int r, int b)
{
    // The right and bottom limits are the last pixels before the margin: a width of 640 with a
    // right margin of 10 gives 629.
    m_Limites = {l, t, m_Largeur - r - 1, m_Hauteur - b - 1};
}

// Zooming in lets the picture's area grow up to the view's first client area; zooming out shrinks it.
bool ZoomViewState::SetZoom(double zoom)
{
    // Refused values leave the state untouched. This test also keeps zero out of the divisions
    // below.
    if (!std::isfinite(zoom) || zoom <= 0.0)
        return false;
    // The minimum itself is refused too, since the comparison includes equality.
    if (m_ZoomMinActif && zoom <= m_ZoomMin)
        return false;
    if (zoom == 1.0 && m_Zoom == 1.0)
        return false;
    m_Zoom = zoom;
    Change();
    if (!EstImage())
        return true;
    // Dividing by the zoom makes smaller values larger on screen. With m_Ajuste 400 x 300 in an
    // 800 x 300 client, a zoom of 0.5 gives 800 x 600, cut to 800 x 300, and the placement takes
    // that aspect.
    const CRect agrandi(m_Ajuste.left, m_Ajuste.top, m_Ajuste.left + Entier(m_Ajuste.Width() / zoom),
                        m_Ajuste.top + Entier(m_Ajuste.Height() / zoom));
    const CRect client(0, 0, m_ClientInitial.Width(), m_ClientInitial.Height());
    CRect taille;
    if (taille.IntersectRect(agrandi, client))
        Ajuste(taille.Width(), taille.Height(), m_ClientInitial);
    return true;
}

void ZoomViewState::SetZoomMin(double zoom)
{
    m_ZoomMinActif = true;
    m_ZoomMin = zoom;
}

void ZoomViewState::RamenerDansImage(int limiteDroite, int limiteBas, int depasseDroite, int depasseBas)
{
    // Each correction shifts the whole rectangle, so its size is kept. The depasse values decide
    // when the right or bottom edge is too far, and the limite values say where it lands: for 640
    // columns, Deplace leaves a right edge of 640 alone but brings 641 back to 639.
    if (m_Visible.left < 0)
        m_Visible = Decale(m_Visible, -m_Visible.left, 0);
    if (m_Visible.top < 0)
        m_Visible = Decale(m_Visible, 0, -m_Visible.top);
    if (m_Visible.right > depasseDroite)
        m_Visible = Decale(m_Visible, limiteDroite - m_Visible.right, 0);
    if (m_Visible.bottom > depasseBas)
        m_Visible = Decale(m_Visible, 0, limiteBas - m_Visible.bottom);
}

void ZoomViewState::ZoomAuPoint(CPoint point)
{
    if (!EstImage() || m_Placement.IsRectEmpty())
        return;
    const int vh = Entier(m_Hauteur * m_Zoom);
    // The visible width takes the placement's aspect so that both axes have the same scale: for a
    // height of 800, zoom 0.5 and a placement of 500 x 400, vh is 400 and vw is 500.
    const int vw = Entier(static_cast<double>(vh) * m_Placement.Width() / m_Placement.Height());
    m_Destination = m_Placement;
    // A leftover scroll was counted at the old scale and means nothing at the new one.
    m_Reste = {};
    if (m_Zoom < 1.0)
    {
        // The picture point under the pointer is worked out from the old m_Visible, so this has to
        // precede its replacement below.
        const int cx =
            (point.x - m_Placement.left) * m_Visible.Width() / m_Placement.Width() + m_Visible.left;
        const int cy =
            (point.y - m_Placement.top) * m_Visible.Height() / m_Placement.Height() + m_Visible.top;
        // Adding vw back to the left edge, instead of half of it to cx, keeps the exact size when
        // vw is odd: cx 10 and vw 5 give 8 to 13.
        m_Visible = {cx - vw / 2, cy - vh / 2, cx - vw / 2 + vw, cy - vh / 2 + vh};
        RamenerDansImage(m_Largeur - 1, m_Hauteur - 1, m_Largeur - 1, m_Hauteur - 1);
    }
    else
    {
        m_Visible = {0, 0, m_Largeur, m_Hauteur};
        if (m_Zoom > 1.0)
        {
            // The whole picture is drawn smaller in the middle of the placement: 400 columns at
            // zoom 2 become 200, starting 100 further right.
            const int w = Entier(m_Placement.Width() / m_Zoom);
            const int h = Entier(m_Placement.Height() / m_Zoom);
            const int l = m_Placement.left + (m_Placement.Width() - w) / 2;
            const int t = m_Placement.top + (m_Placement.Height() - h) / 2;
            m_Destination = {l, t, l + w, t + h};
        }
    }
    DestinationSansBarres();
    Change();
}

void ZoomViewState::Affecte_Barres(int largeurVerticale, int hauteurHorizontale)
{
    m_BarreV = std::max(0, largeurVerticale);
    m_BarreH = std::max(0, hauteurHorizontale);
    DestinationSansBarres();
}

ZoomViewState::SBarre ZoomViewState::BarreHorizontale() const
{
    // The bar works in picture pixels, with the same position and page that DeplacementBarre steps
    // from.
    return {1, m_Largeur, m_Visible.left, m_Visible.Width()};
}

ZoomViewState::SBarre ZoomViewState::BarreVerticale() const
{
    return {1, m_Hauteur, m_Visible.top, m_Visible.Height()};
}

int ZoomViewState::DeplacementBarre(bool horizontale, eCodeBarre code, int position)
{
    const int courante = horizontale ? m_Visible.left : m_Visible.top;
    const int page = horizontale ? m_Visible.Width() : m_Visible.Height();
    int deplacement = 0;
    switch (code)
    {
    case LIGNE_AVANT:
        deplacement = -1;
        break;
    case LIGNE_APRES:
        deplacement = 1;
        break;
    case PAGE_AVANT:
        deplacement = -page;
        break;
    case PAGE_APRES:
        deplacement = page;
        break;
    case POSITION:
    case SUIVI:
        // These two codes bring an absolute position, which becomes a shift from the current edge.
        // The other codes ignore the position.
        deplacement = position - courante;
        break;
    case FIN:
        break;
    }
    if (deplacement == 0)
        return 0;
    const int dx = horizontale ? deplacement : 0;
    const int dy = horizontale ? 0 : deplacement;
    Deplace(dx, dy);
    // The notice and the return value carry the shift that was asked for, even where the picture's
    // borders allowed less.
    Signale(AVIS_BARRE, static_cast<std::uintptr_t>((m_Visible.left + m_Visible.right) / 2),
            DeuxMots(dx, dy));
    return deplacement;
}

std::optional<CPoint> ZoomViewState::ImageToClient(CPoint point) const
{
    if (m_Visible.Width() <= 0 || m_Visible.Height() <= 0 || m_Destination.IsRectEmpty())
        return std::nullopt;
    // Multiplying before dividing keeps the precision, and 64 bits keep the product from
    // overflowing. With 200 visible columns from 0 drawn on 400 from 100, picture column 50 gives
    // 50 * 400 / 200 + 100 = 200.
    const long long px = static_cast<long long>(point.x - m_Visible.left) * m_Destination.Width();
    const long long py = static_cast<long long>(point.y - m_Visible.top) * m_Destination.Height();
    return CPoint(Entier(std::trunc(static_cast<double>(px) / m_Visible.Width())) + m_Destination.left,
                  Entier(std::trunc(static_cast<double>(py) / m_Visible.Height())) + m_Destination.top);
}

std::optional<CRect> ZoomViewState::ImageRectToClient(const CRect& rect) const
{
    const auto a = ImageToClient(rect.TopLeft());
    const auto b = ImageToClient({rect.right, rect.bottom});
    if (!a || !b)
        return std::nullopt;
    return CRect(a->x, a->y, b->x, b->y);
}

// The result keeps its fraction so that each caller can round its own way: ClientToImage cuts it,
// ClientToImagePlafond rounds up, and SelectionDepuisClient treats opposite edges differently.
// Both axes must be usable, even though one is read.
std::optional<double> ZoomViewState::ClientToImageX(int x) const
{
    if (m_Visible.Width() <= 0 || m_Visible.Height() <= 0 || m_Destination.IsRectEmpty())
        return std::nullopt;
    const long long p = static_cast<long long>(x - m_Destination.left) * m_Visible.Width();
    return static_cast<double>(p) / m_Destination.Width() + m_Visible.left;
}

std::optional<double> ZoomViewState::ClientToImageY(int y) const
{
    if (m_Visible.Width() <= 0 || m_Visible.Height() <= 0 || m_Destination.IsRectEmpty())
        return std::nullopt;
    const long long p = static_cast<long long>(y - m_Destination.top) * m_Visible.Height();
    return static_cast<double>(p) / m_Destination.Height() + m_Visible.top;
}

std::optional<CPoint> ZoomViewState::ClientToImage(CPoint point) const
{
    const auto x = ClientToImageX(point.x);
    const auto y = ClientToImageY(point.y);
    if (!x || !y)
        return std::nullopt;
    return CPoint(Entier(std::trunc(*x)), Entier(std::trunc(*y)));
}

std::optional<CPoint> ZoomViewState::ClientToImagePlafond(CPoint point) const
{
    const auto x = ClientToImageX(point.x);
    const auto y = ClientToImageY(point.y);
    if (!x || !y)
        return std::nullopt;
    return CPoint(Entier(std::ceil(*x)), Entier(std::ceil(*y)));
}

bool ZoomViewState::SelectToolByKeys(unsigned touches)
{
    // The first tool of this list found in touches decides. If it is not permitted, the result is
    // false at once, without trying later ones or changing the current tool.
    for (const unsigned outil :
         {OUTIL_ZOOM, OUTIL_RECTANGLE, OUTIL_DEPLACEMENT, OUTIL_POINT, OUTIL_MARQUE_A, OUTIL_MARQUE_B})
    {
        if (!(touches & outil))
            continue;
        if (!(m_OutilsPermis & outil))
            return false;
        m_Outil = outil;
        if (outil == OUTIL_ZOOM)
            m_Outil |= (touches & ZOOM_ARRIERE) ? ZOOM_ARRIERE : ZOOM_ARME;
        return true;
    }
    return false;
}

void ZoomViewState::BoutonGaucheEnfonce(CPoint point, unsigned touches)
{
    if (m_ChangementParTouches && (touches & (TOUCHE_CTRL | TOUCHE_MAJ)))
    {
        // Ctrl wins over Shift when both are held. The current tool is saved before
        // SelectToolByKeys overwrites it, and just when the tool really changes.
        const unsigned temporaire = (touches & TOUCHE_CTRL) ? OUTIL_ZOOM : OUTIL_DEPLACEMENT;
        if ((m_OutilsPermis & temporaire) && Donne_OutilSeul() != temporaire)
        {
            m_OutilSauve = m_Outil;
            SelectToolByKeys(temporaire);
        }
    }
    switch (Donne_OutilSeul())
    {
    case OUTIL_DEPLACEMENT:
        m_Ancre = point;
        m_Reste = {};
        m_Capture = true;
        break;
    case OUTIL_ZOOM:
        m_Outil = OUTIL_ZOOM | ZOOM_ARME;
        break;
    case OUTIL_POINT:
        // The point is stored before the notice goes out, so that a receiver can read it. If there
        // is no valid view, the old point stays and the notice is still sent.
        if (const auto choisi = ClientToImagePlafond(point))
            m_PointChoisi = *choisi;
        Signale(AVIS_CLIC, 0, 0);
        break;
    case OUTIL_MARQUE_A:
    case OUTIL_MARQUE_B:
        Signale(AVIS_CLIC, 0, 0);
        break;
    default:
        break;
    }
}

void ZoomViewState::BoutonGaucheRelache(CPoint point, unsigned touches)
{
    switch (Donne_OutilSeul())
    {
    case OUTIL_ZOOM:
        if (m_Outil & ZOOM_ARME)
        {
            // SetZoom goes first because ZoomAuPoint reads the zoom and placement it leaves. If
            // SetZoom refuses the value, the view is still centred again on the point.
            SetZoom(m_Zoom / PAS_ZOOM);
            ZoomAuPoint(point);
        }
        Signale(AVIS_ZOOM_AVANT, touches, DeuxMots(point.x, point.y));
        break;
    case OUTIL_DEPLACEMENT:
        if (m_Capture)
        {
            // The last stretch of the drag is applied while m_Capture is still set, since
            // Deplacement ignores the pan tool without it.
            Deplacement(point, touches);
            m_Capture = false;
            m_Reste = {};
        }
        break;
    default:
        break;
    }
    // The saved tool comes back just when a key is still down at the release.
    if (m_OutilSauve != 0 && (touches & (TOUCHE_CTRL | TOUCHE_MAJ)))
    {
        m_Outil = m_OutilSauve;
        m_OutilSauve = 0;
    }
}

void ZoomViewState::BoutonDroitEnfonce(CPoint, unsigned touches)
{
    if (m_ChangementParTouches && (touches & TOUCHE_CTRL) && (m_OutilsPermis & OUTIL_ZOOM) &&
        Donne_OutilSeul() != OUTIL_ZOOM)
    {
        m_OutilSauve = m_Outil;
        SelectToolByKeys(OUTIL_ZOOM);
    }
    if (Donne_OutilSeul() == OUTIL_ZOOM)
        m_Outil = OUTIL_ZOOM | ZOOM_ARRIERE;
}

void ZoomViewState::BoutonDroitRelache(CPoint point, unsigned touches)
{
    if (Donne_OutilSeul() == OUTIL_ZOOM)
    {
        if (m_Outil & ZOOM_ARRIERE)
        {
            const double zoom = m_Zoom * PAS_ZOOM;
            // Zooming back stops at 1, the whole picture: with a step of 2, for example, 0.25 goes
            // to 0.5, then 1, and stays there. On reaching 1, the tool turns to zooming in again.
            SetZoom(zoom >= 1.0 ? 1.0 : zoom);
            ZoomAuPoint(point);
            if (m_Zoom == 1.0)
                m_Outil = OUTIL_ZOOM | ZOOM_ARME;
        }
        Signale(AVIS_ZOOM_ARRIERE, touches, DeuxMots(point.x, point.y));
    }
    if (m_OutilSauve != 0 && (touches & TOUCHE_CTRL))
    {
        m_Outil = m_OutilSauve;
        m_OutilSauve = 0;
    }
}

// With a mark tool, a pointer below the picture pans down by its overshoot.
void ZoomViewState::Deplacement(CPoint point, unsigned)
{
    const unsigned outil = Donne_OutilSeul();
    if (outil == OUTIL_DEPLACEMENT && m_Capture && m_Zoom < 1.0)
    {
        Scroll(m_Ancre.x - point.x, m_Ancre.y - point.y);
        // The anchor follows the pointer, so each call scrolls by the newest stretch and not by
        // the whole drag.
        m_Ancre = point;
    }
    else if ((outil == OUTIL_MARQUE_A || outil == OUTIL_MARQUE_B) && !m_Placement.IsRectEmpty() &&
             point.y > m_Placement.bottom)
    {
        Scroll(0, point.y - m_Placement.bottom);
    }
}

int ZoomViewState::ZoomByWheel(unsigned, int delta, CPoint point)
{
    // The wheel is played as a press and release of a button without Ctrl or Shift, so outside the
    // zoom tool it does what a click does. A delta of 0 counts as forward.
    if (delta < 0)
    {
        BoutonDroitEnfonce(point, TOUCHE_BOUTON_DROIT);
        BoutonDroitRelache(point, TOUCHE_BOUTON_DROIT);
    }
    else
    {
        BoutonGaucheEnfonce(point, TOUCHE_BOUTON_GAUCHE);
        BoutonGaucheRelache(point, TOUCHE_BOUTON_GAUCHE);
    }
    return 1;
}

void ZoomViewState::Scroll(int dx, int dy)
{
    if (!EstImage() || (dx == 0 && dy == 0) || m_Placement.IsRectEmpty())
        return;
    // Small moves add up until they are worth a picture pixel. With 100 visible columns on 400, a
    // dx of 3 gives 300 / 400 = 0 and is kept; another 3 gives 600 / 400 = 1, after which the
    // leftover is dropped.
    m_Reste.x += dx;
    m_Reste.y += dy;
    const int sx = m_Visible.Width() * m_Reste.x / m_Placement.Width();
    const int sy = m_Visible.Height() * m_Reste.y / m_Placement.Height();
    Deplace(sx, sy);
    if (sx != 0)
        m_Reste.x = 0;
    if (sy != 0)
        m_Reste.y = 0;
}

bool ZoomViewState::Deplace(int sx, int sy)
{
    if (sx == 0 && sy == 0)
        return false;
    const CRect avant = m_Visible;
    m_Visible = Decale(m_Visible, sx, sy);
    RamenerDansImage(m_Largeur - 1, m_Hauteur - 1, m_Largeur, m_Hauteur);
    // A move that the borders cancel completely is not reported as a change.
    if (m_Visible == avant)
        return false;
    Change();
    return true;
}

namespace
{

// An edge snapped to a whole pixel: up from a fraction of 0.1, or for an
// inverted rectangle down up to a fraction of 0.9. The tolerance keeps binary
// rounding of a tenth from deciding.
int Aimante(double v, bool inverse)
{
    constexpr double tolerance = 1e-9;
    // In binary, 5.1 minus 5 falls just under 0.1, yet the tolerance still takes it up to 6, while
    // 5.05 goes down to 5. Inverted, 5.9 goes down to 5 and 5.95 up to 6.
    const double fraction = v - std::floor(v);
    if (inverse)
        return Entier(fraction <= 0.9 + tolerance ? std::floor(v) : std::ceil(v));
    return Entier(fraction >= 0.1 - tolerance ? std::ceil(v) : std::floor(v));
}

} // namespace

std::optional<ZoomViewState::SSelection> ZoomViewState::SelectionDepuisClient(const CRect& client,
                                                                              int poignee) const
{
    const auto l = ClientToImageX(client.left);
    const auto t = ClientToImageY(client.top);
    const auto r = ClientToImageX(client.right);
    const auto b = ClientToImageY(client.bottom);
    if (!l || !t || !r || !b)
        return std::nullopt;
    // Rounding inwards keeps just the pixels wholly inside: 10.2 to 20.7 becomes 11 to 20.
    SSelection s{
        {Entier(std::ceil(*l)), Entier(std::ceil(*t)), Entier(std::floor(*r)), Entier(std::floor(*b))},
        client};
    const bool deplace = poignee == 8;
    if (m_Aimantation && (m_OutilsPermis & AIMANTATION))
    {
        if (deplace)
        {
            // For a move, only the top left corner snaps. The client rectangle is rebuilt from it
            // at its old size, and the other two edges are read again from there.
            s.image.left = Entier(std::ceil(*l));
            s.image.top = Entier(std::ceil(*t));
            const auto coin = ImageToClient(s.image.TopLeft());
            if (coin)
                s.client = {coin->x, coin->y, coin->x + client.Width(), coin->y + client.Height()};
            s.image.right = Entier(std::floor(ClientToImageX(s.client.right).value_or(*r)));
            s.image.bottom = Entier(std::floor(ClientToImageY(s.client.bottom).value_or(*b)));
        }
        else
        {
            const bool inverseX = client.right < client.left;
            const bool inverseY = client.bottom < client.top;
            // For a resize, each edge snaps by itself, and the client rectangle then follows the
            // snapped picture edges.
            s.image = {Aimante(*l, inverseX), Aimante(*t, inverseY), Aimante(*r, inverseX),
                       Aimante(*b, inverseY)};
            const auto a = ImageToClient(s.image.TopLeft());
            const auto c = ImageToClient({s.image.right, s.image.bottom});
            if (a && c)
                s.client = {a->x, a->y, c->x, c->y};
        }
    }
    // Besides inverted rectangles, this orders very thin ones: 10.2 to 10.7 rounds to 11 and 10.
    s.image.NormalizeRect();
    // Into the picture and the limits; a moved rectangle keeps its size.
    const CRect borne(std::max(0, m_Limites.left), std::max(0, m_Limites.top),
                      std::min(m_Largeur - 1, m_Limites.right), std::min(m_Hauteur - 1, m_Limites.bottom));
    if (deplace)
    {
        // The whole rectangle is shifted first: with a right border of 99, 95 to 115 becomes 79 to
        // 99. The clamp below then cuts just what is too large to fit.
        const int dx = s.image.left < borne.left     ? borne.left - s.image.left
                       : s.image.right > borne.right ? borne.right - s.image.right
                                                     : 0;
        const int dy = s.image.top < borne.top         ? borne.top - s.image.top
                       : s.image.bottom > borne.bottom ? borne.bottom - s.image.bottom
                                                       : 0;
        s.image = Decale(s.image, dx, dy);
    }
    // std::clamp needs its lower bound not to exceed the upper one, and the inner max keeps this
    // true when margins cross.
    s.image = {std::clamp(s.image.left, borne.left, std::max(borne.left, borne.right)),
               std::clamp(s.image.top, borne.top, std::max(borne.top, borne.bottom)),
               std::clamp(s.image.right, borne.left, std::max(borne.left, borne.right)),
               std::clamp(s.image.bottom, borne.top, std::max(borne.top, borne.bottom))};
    return s;
}

CPoint ZoomViewState::PasBord(CPoint point) const
{
    if (m_Destination.IsRectEmpty())
        return {};
    const auto pas = [](int v, int fin)
    {
        // The step is given in a band from a tenth to a fifth of the way in from either end: for
        // fin = 500, 50 to 100 gives -10 and 400 to 450 gives 10. Nearer the ends and in the
        // middle it is 0.
        if (v >= fin / 10 && v <= fin / 5)
            return -10;
        if (v >= fin - fin / 5 && v <= fin - fin / 10)
            return 10;
        return 0;
    };
    return {pas(point.x, m_Destination.right), pas(point.y, m_Destination.bottom)};
}

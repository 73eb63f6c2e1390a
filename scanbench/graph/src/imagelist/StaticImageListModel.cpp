/*
 * Lays photos out as thumbnails in one composite bitmap and handles its scrolling, marks and
 * buttons. Dimensionne sets the zones and view that the rest relies on, so it comes first.
 * PreparePourVue then builds the composite through PrepareImages, which also stores the cell
 * rectangles used for hit tests. Dropping the composite forces a rebuild that returns to the top,
 * while m_Reconstruire requests one that keeps the scroll position. m_Position counts from the
 * bottom: its maximum shows the first row.
 */
#include "graph/StaticImageListModel.h"

#include "rasterlib/DibDC.h"
#include "runtime/Tracer.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

constexpr const char* ORIGINE = "Scanbench";
// COLORREF keeps red in the low byte and blue in the high one.
constexpr COLORREF ROUGE = 0x0000FF;
constexpr COLORREF BLEU = 0xFF0000;
constexpr COLORREF BLANC = 0xFFFFFF;
constexpr int BORD_MARQUE = 4;

// Negative codes have fixed texts: -1 gives "00", -2 "X" and -3 "XX". Other numbers are padded to
// two characters, so 7 with "A" and index 5 gives " 7A(005)". A text too long for the buffer is
// cut.
std::string Partie(const char* prefixe, int numero, const char* demi, int index)
{
    char texte[64];
    switch (numero)
    {
    case ImageListItem::PAS_DE_NUMERO:
        std::snprintf(texte, sizeof texte, "%sunk(%03d)", prefixe, index);
        break;
    case -1:
        std::snprintf(texte, sizeof texte, "%s00%s(%03d)", prefixe, demi, index);
        break;
    case -2:
        std::snprintf(texte, sizeof texte, "%sX%s(%03d)", prefixe, demi, index);
        break;
    case -3:
        std::snprintf(texte, sizeof texte, "%sXX%s(%03d)", prefixe, demi, index);
        break;
    default:
        std::snprintf(texte, sizeof texte, "%s%2d%s(%03d)", prefixe, numero, demi, index);
        break;
    }
    return texte;
}

// Bytes are written in blue, green, red order, so the bitmap must be 24 bits deep, and the caller
// keeps x and y inside it.
void Pixel(CDib& dib, int x, int y, COLORREF colour)
{
    unsigned char* p = dib.PixelPtrTopLeft(x, y);
    p[0] = static_cast<unsigned char>(colour >> 16);
    p[1] = static_cast<unsigned char>(colour >> 8);
    p[2] = static_cast<unsigned char>(colour);
}

void BordRouge(CDib& dib)
{
    const int w = dib.Width();
    const int h = dib.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < BORD_MARQUE || y < BORD_MARQUE || x >= w - BORD_MARQUE || y >= h - BORD_MARQUE)
                Pixel(dib, x, y, ROUGE);
}

// The largest rectangle of the photo's proportions, centred, framed in white.
void CadreFormat(CDib& dib, float format)
{
    const int w = dib.Width();
    const int h = dib.Height();
    // The format is width over height. In a 100 by 100 cell, 2 gives a 100 by 50 frame. With 0.5
    // the height would be 200, so the width shrinks to 100 * 100 / 200 = 50 and the height to 100.
    int fw = w;
    int fh = static_cast<int>(w / format);
    // Covers negative ratios and ones so large that no row remains.
    if (fh <= 0)
        return;
    if (fh > h)
    {
        // Uses the height before it is clamped, so the order of these two lines matters. The wide
        // product avoids int overflow.
        fw = static_cast<int>(static_cast<long long>(w) * h / fh);
        fh = h;
    }
    const int x0 = (w - fw) / 2;
    const int y0 = (h - fh) / 2;
    for (int x = x0; x < x0 + fw; ++x)
    {
        Pixel(dib, x, y0, BLANC);
        Pixel(dib, x, y0 + fh - 1, BLANC);
    }
    for (int y = y0; y < y0 + fh; ++y)
    {
        Pixel(dib, x0, y, BLANC);
        Pixel(dib, x0 + fw - 1, y, BLANC);
    }
}

bool Contient(const CRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

// The suffix goes to one part or the other. Numbers 12 and 13 with indices 5 and 6 give "12A(005)
// / 13(006)" when demi is set, otherwise "12(005) / 13A(006)".
std::string ImageListItem::Libelle() const
{
    return Partie("", premierNumero, demi ? "A" : "", premierIndex) +
           Partie(" / ", secondNumero, demi ? "" : "A", secondIndex);
}

StaticImageListModel::StaticImageListModel() = default;
StaticImageListModel::~StaticImageListModel() = default;

// Takes ownership of the bitmap. A null image still occupies a cell, which stays blank.
void StaticImageListModel::AddImage(std::unique_ptr<CDib> image)
{
    ImageListItem item;
    item.image = std::move(image);
    m_Items.push_back(std::move(item));
}

void StaticImageListModel::SetImageNumbers(int i, int premier, bool demi, int second, int premierIndex,
                                           int secondIndex)
{
    if (i < 0 || i >= GetCount())
        return;
    ImageListItem& item = m_Items[static_cast<std::size_t>(i)];
    item.premierNumero = premier;
    item.demi = demi;
    item.secondNumero = second;
    item.premierIndex = premierIndex;
    item.secondIndex = secondIndex;
}

void StaticImageListModel::SetImageFormat(int i, int a, int b)
{
    if (i < 0 || i >= GetCount())
        return;
    // Zero stands for no format: PrepareImages then draws no frame. It also covers a zero divisor.
    m_Items[static_cast<std::size_t>(i)].format =
        b == 0 ? 0.0f : static_cast<float>(a) / static_cast<float>(b);
}

void StaticImageListModel::SetImageMark(int i, bool marque)
{
    if (i < 0 || i >= GetCount())
        return;
    ImageListItem& item = m_Items[static_cast<std::size_t>(i)];
    // Repeating the current mark does not trigger a rebuild.
    if (item.marque != marque)
        m_Reconstruire = true;
    item.marque = marque;
}

void StaticImageListModel::RemoveAllImages()
{
    m_Mode = 0;
    m_Rotation = false;
    m_Items.clear();
    m_Composee.reset();
}

// Average height over width of the images with real dimensions. The fallback of 1.5 avoids
// dividing by zero when there are none.
double StaticImageListModel::Proportion() const
{
    double somme = 0.0;
    int nombre = 0;
    for (const ImageListItem& item : m_Items)
        if (item.image && item.image->Width() > 0 && item.image->Height() > 0)
        {
            somme += static_cast<double>(item.image->Height()) / item.image->Width();
            ++nombre;
        }
    return nombre ? somme / nombre : 1.5;
}

int StaticImageListModel::Colonnes() const
{
    // m_Mode cycles through 0 to 2 and photos wider than tall cost one column, so the result runs
    // from 4 down to 4 - 2 - 1 = 1. PrepareImages divides by it, so it must stay above zero.
    return 4 - m_Mode - (Proportion() < 1.0 ? 1 : 0);
}

bool StaticImageListModel::PrepareImages(int w0)
{
    const double q = Proportion();
    const int n = Colonnes();
    // Rounds up: 5 photos in 4 columns need (5 + 3) / 4 = 2 rows.
    const int lignes = (GetCount() + n - 1) / n;
    // n columns need n + 1 margins, one on each side and one between neighbours.
    const int w = (w0 - MARGE * n - MARGE) / n;
    const int h = static_cast<int>(w * q);
    if (w <= 0 || h <= 0)
    {
        TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__,
                  "CStaticImageList::PrepareImages > ATTENTION : w == 0 || h == 0\n");
        return false;
    }
    // Built aside and installed at the end, so a failure up to here leaves the earlier composite
    // and the cell places as they were.
    auto composee = std::make_unique<CDib>(w0, lignes * (h + MARGE) + MARGE, 24);
    if (!composee->IsOK())
        return false;
    composee->Fill24Bits(BLANC);
    const int hauteur = composee->Height();

    int x = MARGE;
    int haut = MARGE;
    for (int i = 0; i < GetCount(); ++i)
    {
        ImageListItem& item = m_Items[static_cast<std::size_t>(i)];
        if (i != 0 && i % n == 0)
        {
            x = MARGE;
            haut += h + MARGE;
        }
        // The y values are measured from the bottom of the composite, whereas haut counts from the
        // top; ItemEn flips its row to match. Cells without an image get a place too and can be
        // clicked.
        item.place = CRect(x, hauteur - haut - h, x + w, hauteur - haut);
        if (item.image && item.image->IsOK())
        {
            // Resizing and drawing are done on a copy to keep the stored photo intact for later
            // rebuilds.
            CDib vignette(*item.image);
            if (vignette.BitCount() < 24)
                vignette.Couleur8Vers24();
            if (vignette.IsOK() && vignette.BitCount() == 24)
            {
                // Comes before the border, frame and label so that those keep their pixel sizes.
                // Rotating before the label keeps the text upright.
                vignette.Reechantillonne(w, h);
                if (m_Rotation)
                    vignette.Rotation_Multiple_90(e_Angle180);
                COLORREF couleurTexte = BLANC;
                if (item.marque)
                {
                    BordRouge(vignette);
                    couleurTexte = BLEU;
                }
                if (item.format != 0.0f)
                    CadreFormat(vignette, item.format);
                vignette.BeginDrawGDI();
                if (vignette.Donne_pDC())
                    vignette.Donne_pDC()->textOut(4, h - 16, item.Libelle(), couleurTexte);
                vignette.EndDrawGDI();
                // The copy moves w * 3 bytes per row for h rows, so it needs a thumbnail of
                // exactly the cell size.
                if (vignette.Width() == w && vignette.Height() == h)
                    for (int r = 0; r < h; ++r)
                        std::memcpy(composee->PixelPtrTopLeft(x, haut + r), vignette.PixelPtrTopLeft(0, r),
                                    static_cast<std::size_t>(w) * 3);
            }
        }
        x += w + MARGE;
    }
    m_Composee = std::move(composee);
    return true;
}

void StaticImageListModel::Dimensionne(int W, int H)
{
    m_Zones[ZoneAucune] = CRect();
    // The top bar is 30 pixels high. With W = 300 the arrow covers 0 to 210 and the three buttons
    // 210 to 240, 240 to 270 and 270 to 300. The view leaves an 8-pixel gap below it and another
    // above the bottom bar.
    m_Zones[ZoneFlecheHaut] = CRect(0, 0, W - 90, 30);
    m_Zones[ZoneM] = CRect(W - 90, 0, W - 60, 30);
    m_Zones[ZoneR] = CRect(W - 60, 0, W - 30, 30);
    m_Zones[ZoneZ] = CRect(W - 30, 0, W, 30);
    m_Zones[ZoneFlecheBas] = CRect(0, H - 30, W, H);
    m_Zones[ZoneVue] = CRect(0, 38, W, H - 38);
    m_Vue = m_Zones[ZoneVue];
}

const CRect& StaticImageListModel::Zone(int zone) const
{
    return m_Zones[std::clamp(zone, 0, 6)];
}

int StaticImageListModel::ZoneEn(int x, int y) const
{
    for (int zone : {ZoneFlecheHaut, ZoneM, ZoneR, ZoneZ, ZoneFlecheBas, ZoneVue})
        if (Contient(m_Zones[zone], x, y))
            return zone;
    return ZoneAucune;
}

bool StaticImageListModel::Survole(int zone) const
{
    switch (zone)
    {
    case ZoneFlecheHaut:
        return m_SurvolHaut;
    case ZoneFlecheBas:
        return m_SurvolBas;
    case ZoneM:
        return m_SurvolM;
    case ZoneR:
        return m_SurvolR;
    case ZoneZ:
        return m_SurvolZ;
    default:
        return false;
    }
}

// Returns false when there is nothing to show or the build fails; in the latter case
// m_Reconstruire stays set and the next call tries again.
bool StaticImageListModel::PreparePourVue()
{
    if (m_Items.empty())
        return false;
    if (!m_Composee || m_Reconstruire)
    {
        // Read before PrepareImages, which fills m_Composee. Only a first build sets the scroll
        // range and goes to the top; a rebuild for a changed mark leaves the position alone.
        const bool premiere = !m_Composee;
        if (!PrepareImages(m_Vue.Width()))
            return false;
        if (premiere)
        {
            m_PositionMax = std::max(0, static_cast<int>(m_Composee->Height()) - m_Vue.Height());
            m_Position = m_PositionMax;
        }
        m_Reconstruire = false;
    }
    return true;
}

int StaticImageListModel::PremiereLigneVisible() const
{
    if (!m_Composee || m_Composee->Height() <= m_Vue.Height())
        return 0;
    // Converts the bottom-based position to a row from the top. With a composite of 1000 and a
    // view of 400, position 600 gives row 0 and position 0 gives row 600.
    return std::max(0, static_cast<int>(m_Composee->Height()) - m_Position - m_Vue.Height());
}

// Recomputes the hover flags and tells whether one changed. Without capture they are all cleared.
bool StaticImageListModel::MetSurvols(int x, int y)
{
    const bool avant[5] = {m_SurvolHaut, m_SurvolBas, m_SurvolM, m_SurvolR, m_SurvolZ};
    m_SurvolHaut = m_Capture && Contient(m_Zones[ZoneFlecheHaut], x, y);
    m_SurvolBas = m_Capture && Contient(m_Zones[ZoneFlecheBas], x, y);
    m_SurvolM = m_Capture && Contient(m_Zones[ZoneM], x, y);
    m_SurvolR = m_Capture && Contient(m_Zones[ZoneR], x, y);
    m_SurvolZ = m_Capture && Contient(m_Zones[ZoneZ], x, y);
    const bool apres[5] = {m_SurvolHaut, m_SurvolBas, m_SurvolM, m_SurvolR, m_SurvolZ};
    return !std::equal(avant, avant + 5, apres);
}

bool StaticImageListModel::OnMouseMove(int x, int y)
{
    // The bottom bar spans the full width and ends at the lower edge, so its corner gives the
    // client size.
    const CRect client(0, 0, m_Zones[ZoneFlecheBas].right, m_Zones[ZoneFlecheBas].bottom);
    if (!m_Capture)
    {
        m_Capture = true;
        MetSurvols(x, y);
        return true;
    }
    // Capture is dropped before MetSurvols runs, so leaving the client area clears the hover flags
    // in the same call.
    if (!Contient(client, x, y))
        m_Capture = false;
    return MetSurvols(x, y);
}

void StaticImageListModel::OnLButtonDown(int x, int y)
{
    m_Enfonce = true;
    MetSurvols(x, y);
    // Pressing on an arrow requests scrolling; OnTimer then moves the view while the pointer stays
    // there.
    if (m_SurvolBas)
        m_TimerBas = true;
    if (m_SurvolHaut)
        m_TimerHaut = true;
}

int StaticImageListModel::ItemEn(int x, int y) const
{
    if (!m_Composee || !Contient(m_Vue, x, y))
        return -1;
    const int ligneHaut = y - m_Vue.top + PremiereLigneVisible();
    // Flips the row to count from the bottom, as the stored places do: in a composite of 1000, top
    // row 0 becomes 999.
    const int ligne = static_cast<int>(m_Composee->Height()) - 1 - ligneHaut;
    for (int i = 0; i < GetCount(); ++i)
        if (Contient(m_Items[static_cast<std::size_t>(i)].place, x, ligne))
            return i;
    return -1;
}

bool StaticImageListModel::OnLButtonUp(int x, int y)
{
    m_Enfonce = false;
    m_TimerBas = m_TimerHaut = false;
    // Looked up before the switch below, since ItemEn needs the composite that two of the cases
    // drop.
    const int item = ItemEn(x, y);
    if (item >= 0)
    {
        ImageListItem& photo = m_Items[static_cast<std::size_t>(item)];
        photo.marque = !photo.marque;
        m_Reconstruire = true;
    }
    switch (ZoneEn(x, y))
    {
    case ZoneZ:
        m_Mode = (m_Mode + 1) % 3;
        // The column count depends on the mode, so the scroll range must be computed afresh;
        // dropping the composite makes the next build do that.
        m_Composee.reset();
        return false;
    case ZoneR:
        m_Rotation = !m_Rotation;
        m_Composee.reset();
        return false;
    case ZoneM:
        // True reports a click on this zone and leaves the action to the caller.
        return true;
    default:
        return false;
    }
}

int StaticImageListModel::OnLButtonDblClk(int x, int y)
{
    return ItemEn(x, y);
}

void StaticImageListModel::Defile(int pas)
{
    // A positive step moves towards the first row, a negative one towards the last.
    m_Position = std::clamp(m_Position + pas, 0, m_PositionMax);
}

bool StaticImageListModel::OnTimer(int id)
{
    const int pas = 10 + 10 * m_Mode;
    if (id == TIMER_BAS)
    {
        if (!m_SurvolBas)
            return m_TimerBas = false;
        Defile(-pas);
        return true;
    }
    if (id == TIMER_HAUT)
    {
        if (!m_SurvolHaut)
            return m_TimerHaut = false;
        Defile(pas);
        return true;
    }
    return false;
}

int StaticImageListModel::OnMouseWheel(int delta, bool* moved)
{
    const std::uint64_t maintenant = platform::current_clock().nowMs();
    int c = 10 - 2 * m_Mode;
    // Compares with the event before the previous one, so three events close together switch to
    // the smaller divisor. It must be read before the times are shifted below.
    if (m_NombreRoue >= 2 && maintenant - m_Roue[1] < DELAI_ROUE_RAPIDE_MS)
        c = 3 - m_Mode / 2;
    m_Roue[1] = m_Roue[0];
    m_Roue[0] = maintenant;
    m_NombreRoue = std::min(m_NombreRoue + 1, 2);
    // A smaller divisor scrolls further: in mode 0, a delta of 120 moves 120 / 10 = 12 rows, or
    // 120 / 3 = 40 when turning fast. The divisors stay between 2 and 10 for modes 0 to 2.
    const int reste = delta / c;
    const int avant = m_Position;
    Defile(reste);
    if (moved)
        *moved = m_Position != avant;
    // This is the step before clamping; moved tells whether the view really shifted.
    return reste;
}

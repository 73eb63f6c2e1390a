/*
 * Holds a picture as a row-major array of doubles and measures it: extremes, sums, profiles per
 * row or column, histograms, and comparisons with a pattern. Pixels come in through the CDib
 * constructor, which cuts the area and picks a channel, and go out through CreateDib. All sizing
 * passes through Dimensionne, which keeps width times height equal to the buffer's count; a failed
 * allocation leaves an image without values rather than an error. The profile methods share
 * ParColonne and ParLigne, and the pattern methods share OverOverlap.
 */
#include "measure/MeasureImage.h"

#include "platform/paths.h"
#include "rasterlib/Dib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace
{

// Truncated toward zero and held well inside int, so differences never overflow.
int Entier(double v)
{
    // The negated comparison also catches NaN, which becomes 0. With limits of one billion, the
    // largest difference is two billion, which still fits an int.
    if (!(v > -1e9))
        return std::isnan(v) ? 0 : -1000000000;
    return v < 1e9 ? static_cast<int>(v) : 1000000000;
}

// A normalised copy of the caller's area, cut to bounds.
CRect Coupe(const CRect& bounds, const CRect* area)
{
    // No area means the whole picture; an area outside the bounds gives an empty rectangle.
    if (!area)
        return bounds;
    CRect wanted = *area;
    wanted.NormalizeRect();
    CRect common;
    common.IntersectRect(bounds, wanted);
    return common;
}

// Writes one value per pixel, row after row; the image must already have the area's size. The
// source pointer is fetched again for each row because DIB rows may be padded, while the
// destination rows are contiguous.
template <typename Read>
void Decoupe(CMeasureImage& image, const CDib& dib, const CRect& area, int step, Read read)
{
    for (int y = 0; y < area.Height(); ++y)
    {
        const unsigned char* p = dib.PixelPtrTopLeft(area.left, area.top + y);
        double* row = image.Valeurs() + std::size_t(y) * std::size_t(area.Width());
        for (int x = 0; x < area.Width(); ++x, p += step)
            row[x] = read(p);
    }
}

// An 8-bit picture gives its raw bytes whatever the channel. In 24 bits the bytes lie in blue,
// green, red order, and channel A is their sum, up to 765, not their mean.
void DecoupeCanal(CMeasureImage& image, const CDib& dib, const CRect& area, int bits, char channel)
{
    if (bits == 8)
        return Decoupe(image, dib, area, 1, [](const unsigned char* p) { return double(p[0]); });
    switch (channel)
    {
    case 'A':
    case 'a':
        return Decoupe(image, dib, area, 3,
                       [](const unsigned char* p) { return double(p[0] + p[1] + p[2]); });
    case 'B':
    case 'b':
        return Decoupe(image, dib, area, 3, [](const unsigned char* p) { return double(p[0]); });
    case 'G':
    case 'g':
    case 'V':
    case 'v':
        return Decoupe(image, dib, area, 3, [](const unsigned char* p) { return double(p[1]); });
    case 'R':
    case 'r':
        return Decoupe(image, dib, area, 3, [](const unsigned char* p) { return double(p[2]); });
    case 'L':
    case 'l':
        // The weights add up to 100 and the division truncates: red 200, green 100, blue 50 give
        // 12450 / 100 = 124.
        return Decoupe(image, dib, area, 3,
                       [](const unsigned char* p)
                       { return double((30 * p[2] + 59 * p[1] + 11 * p[0]) / 100); });
    default:
        image.Fill(0.0); // no other letter is defined: the values are 0
    }
}

} // namespace

CMeasureImage::CMeasureImage(int width, int height)
{
    SetSize(width, height);
}

CMeasureImage::CMeasureImage(CSize size) : CMeasureImage(size.cx, size.cy) {}

// Copies row by row because the cut is usually narrower than the source, so its rows lie at other
// offsets.
CMeasureImage::CMeasureImage(const CMeasureImage& source, const CRect* area)
{
    const CRect cut = Coupe(source.Donne_Rect(), area);
    if (!SetSizeForOverwrite(cut.Width(), cut.Height()))
        return;
    for (int y = 0; y < m_Hauteur; ++y)
        std::copy_n(source.Valeurs() + source.Index(cut.left, cut.top + y), m_Largeur,
                    Valeurs() + Index(0, y));
}

CMeasureImage::CMeasureImage(CMeasureImage&& source) noexcept
    : m_Valeurs(std::move(source.m_Valeurs)), m_Largeur(std::exchange(source.m_Largeur, 0)),
      m_Hauteur(std::exchange(source.m_Hauteur, 0))
{
}

// A depth other than 8 or 24 bits, missing bits or an area outside the picture leaves the image
// without values; callers can tell by Donne_Nombre.
CMeasureImage::CMeasureImage(const CDib& dib, char channel, const CRect* area)
{
    const int bits = dib.BitCount();
    if ((bits != 8 && bits != 24) || !dib.GetBits())
        return;
    const CRect cut = Coupe(CRect(0, 0, int(dib.Width()), int(dib.Height())), area);
    if (!SetSizeForOverwrite(cut.Width(), cut.Height()))
        return;
    DecoupeCanal(*this, dib, cut, bits, channel);
}

CMeasureImage& CMeasureImage::operator=(const CMeasureImage& other)
{
    if (this != &other)
    {
        m_Valeurs.Copy(other.m_Valeurs);
        // If the copy could not get its memory the counts differ, and the size drops to zero to
        // match the empty buffer.
        m_Largeur = m_Valeurs.Donne_Nombre() == other.Donne_Nombre() ? other.m_Largeur : 0;
        m_Hauteur = m_Largeur ? other.m_Hauteur : 0;
    }
    return *this;
}

CMeasureImage& CMeasureImage::operator=(CMeasureImage&& other) noexcept
{
    if (this != &other)
    {
        m_Valeurs = std::move(other.m_Valeurs);
        m_Largeur = std::exchange(other.m_Largeur, 0);
        m_Hauteur = std::exchange(other.m_Hauteur, 0);
    }
    return *this;
}

bool CMeasureImage::SetSize(int width, int height)
{
    return Dimensionne(width, height, true);
}

bool CMeasureImage::SetSizeForOverwrite(int width, int height)
{
    return Dimensionne(width, height, false);
}

// Returns true only when the image holds at least one value, so a zero width or height also gives
// false. The size is stored after the buffer has been obtained, so it does not promise values that
// are not there.
bool CMeasureImage::Dimensionne(int width, int height, bool cleared)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // A size whose count does not fit the buffer gives an empty image.
    const long long count = static_cast<long long>(width) * height;
    // Counted in 64 bits: 50000 by 50000 is 2.5 billion, more than an int holds.
    if (count > INT_MAX)
        width = height = 0;
    const int nombre = static_cast<int>(std::size_t(width) * std::size_t(height));
    if (cleared)
        m_Valeurs.Reallocate(nombre);
    else
        m_Valeurs.ReallocateForOverwrite(nombre);
    // The buffer reports 0 values when its allocation failed.
    if (m_Valeurs.Donne_Nombre() != width * height)
        width = height = 0;
    m_Largeur = width;
    m_Hauteur = height;
    return Donne_Nombre() > 0;
}

// Finds the best value by a strict comparison, so the first in row order wins a tie. An empty
// image gives 0.0 and leaves position untouched.
template <typename Better> double CMeasureImage::Extremum(CPoint* position, Better better) const
{
    if (Donne_Nombre() == 0)
        return 0.0;
    const double* v = Valeurs();
    int at = 0;
    for (int i = 1; i < Donne_Nombre(); ++i)
        if (better(v[i], v[at]))
            at = i;
    // In an image 5 wide, index 13 is column 3 of row 2.
    if (position)
        *position = CPoint(at % m_Largeur, at / m_Largeur);
    return v[at];
}

double CMeasureImage::Donne_Maximum(CPoint* position) const
{
    return Extremum(position, [](double v, double best) { return v > best; });
}

double CMeasureImage::Donne_Minimum(CPoint* position) const
{
    return Extremum(position, [](double v, double best) { return v < best; });
}

double CMeasureImage::Donne_Somme() const
{
    double sum = 0.0;
    for (int i = 0; i < Donne_Nombre(); ++i)
        sum += Valeurs()[i];
    return sum;
}

// An image without values gives NaN, 0.0 divided by 0.0, so test Donne_Nombre first.
double CMeasureImage::Donne_Moyenne() const
{
    return Donne_Somme() / (double(m_Largeur) * m_Hauteur);
}

int CMeasureImage::AddConstant(double constant)
{
    std::for_each(Valeurs(), Valeurs() + Donne_Nombre(), [constant](double& v) { v += constant; });
    return Donne_Nombre();
}

int CMeasureImage::MultiplyBy(double factor)
{
    std::for_each(Valeurs(), Valeurs() + Donne_Nombre(), [factor](double& v) { v *= factor; });
    return Donne_Nombre();
}

int CMeasureImage::Abs()
{
    std::for_each(Valeurs(), Valeurs() + Donne_Nombre(), [](double& v) { v = std::abs(v); });
    return Donne_Nombre();
}

// Stretches the values linearly: with low 0 and high 255, a range of 10 to 60 has the scale 5.1,
// and 35 becomes 127.5. A flat image is left as it is, since its range would be a zero divisor.
void CMeasureImage::Normalize(double low, double high)
{
    const double min = Donne_Minimum();
    const double max = Donne_Maximum();
    if (min == max)
        return;
    // The offset goes in before the scale: with low 0, the only use, [min, max] lands on [0, high].
    const double scale = (high - low) / (max - min);
    std::for_each(Valeurs(), Valeurs() + Donne_Nombre(), [=](double& v) { v = (v - min + low) * scale; });
}

CMeasureVector CMeasureImage::Donne_Ligne(int y) const
{
    if (y < 0 || y >= m_Hauteur)
        return CMeasureVector();
    CMeasureVector row(m_Largeur);
    std::copy_n(Valeurs() + Index(0, y), m_Largeur, row.Valeurs());
    return row;
}

CMeasureVector CMeasureImage::Donne_Colonne(int x) const
{
    if (x < 0 || x >= m_Largeur)
        return CMeasureVector();
    CMeasureVector column(m_Hauteur);
    for (int y = 0; y < m_Hauteur; ++y)
        column.Valeurs()[y] = Valeurs()[Index(x, y)];
    return column;
}

// One value per column, folded over the rows in a single pass in row order.
template <typename Fold> CMeasureVector CMeasureImage::ParColonne(Fold fold) const
{
    CMeasureVector result(m_Largeur);
    double* r = result.Valeurs();
    // The first row seeds the result, so minimum and maximum need no neutral starting value.
    if (m_Hauteur > 0)
        std::copy_n(Valeurs(), m_Largeur, r);
    for (int y = 1; y < m_Hauteur; ++y)
    {
        const double* row = Valeurs() + Index(0, y);
        for (int x = 0; x < m_Largeur; ++x)
            r[x] = fold(r[x], row[x]);
    }
    return result;
}

// Folds each row into one value, starting from its first element. The width is tested because a
// row without values has no first element to read.
template <typename Fold> CMeasureVector CMeasureImage::ParLigne(Fold fold) const
{
    CMeasureVector result(m_Hauteur);
    for (int y = 0; y < m_Hauteur && m_Largeur > 0; ++y)
    {
        const double* row = Valeurs() + Index(0, y);
        double acc = row[0];
        for (int x = 1; x < m_Largeur; ++x)
            acc = fold(acc, row[x]);
        result.Valeurs()[y] = acc;
    }
    return result;
}

namespace
{
// On a tie, or when the new value is NaN, kMin and kMax keep the running value.
constexpr auto kMin = [](double a, double b) { return b < a ? b : a; };
constexpr auto kMax = [](double a, double b) { return b > a ? b : a; };
constexpr auto kSum = [](double a, double b) { return a + b; };
} // namespace

CMeasureVector CMeasureImage::Donne_MinimumParColonne() const
{
    return ParColonne(kMin);
}

CMeasureVector CMeasureImage::Donne_MaximumParColonne() const
{
    return ParColonne(kMax);
}

CMeasureVector CMeasureImage::Donne_SommeParColonne() const
{
    return ParColonne(kSum);
}

// The sums are divided in place afterwards, so the division rounds once per column.
CMeasureVector CMeasureImage::Donne_MoyenneParColonne() const
{
    CMeasureVector profile = ParColonne(kSum);
    std::for_each(profile.Valeurs(), profile.Valeurs() + m_Largeur, [this](double& v) { v /= m_Hauteur; });
    return profile;
}

CMeasureVector CMeasureImage::Donne_MinimumParLigne() const
{
    return ParLigne(kMin);
}

CMeasureVector CMeasureImage::Donne_MaximumParLigne() const
{
    return ParLigne(kMax);
}

CMeasureVector CMeasureImage::Donne_SommeParLigne() const
{
    return ParLigne(kSum);
}

CMeasureVector CMeasureImage::Donne_MoyenneParLigne() const
{
    CMeasureVector profile = ParLigne(kSum);
    std::for_each(profile.Valeurs(), profile.Valeurs() + m_Hauteur, [this](double& v) { v /= m_Largeur; });
    return profile;
}

// Counts the values by their whole part, with both limits included: 0 to 255 makes 256 bins, and
// 200.9 goes to bin 200. Truncation is toward zero, so -0.5 counts as 0. Reversed limits or a span
// above 65536 give a default vector.
CMeasureVector CMeasureImage::Histogram(int low, int high) const
{
    const long long span = static_cast<long long>(high) - low;
    if (span < 0 || span > 65536)
        return CMeasureVector();
    CMeasureVector bins(static_cast<int>(span) + 1);
    double* b = bins.Valeurs();
    for (int i = 0; i < Donne_Nombre(); ++i)
    {
        // Compared as doubles first: a NaN or a huge value falls in no bin.
        const double e = std::trunc(Valeurs()[i]);
        if (e >= low && e <= high)
            b[static_cast<int>(e) - low] += 1.0;
    }
    return bins;
}

// A negative y writes row 0, while one past the end writes nothing. A short vector fills only the
// start of the row; a long one is cut.
void CMeasureImage::Affecte_Ligne(const CMeasureVector& values, int y)
{
    y = std::max(y, 0);
    if (y >= m_Hauteur)
        return;
    std::copy_n(values.Valeurs(), std::min(m_Largeur, values.Donne_Nombre()), Valeurs() + Index(0, y));
}

// Same rules as Affecte_Ligne; the values are written one by one because a column is not
// contiguous.
void CMeasureImage::Affecte_Colonne(const CMeasureVector& values, int x)
{
    x = std::max(x, 0);
    if (x >= m_Largeur)
        return;
    const int n = std::min(m_Hauteur, values.Donne_Nombre());
    for (int y = 0; y < n; ++y)
        Valeurs()[Index(x, y)] = values.Valeurs()[y];
}

// The new row goes before row y, and y equal to the height appends it. The enlarged copy is
// complete before its buffer is taken over, so a failed allocation leaves this image unchanged.
void CMeasureImage::InsertLigne(const CMeasureVector& values, int y)
{
    y = std::clamp(y, 0, m_Hauteur);
    CMeasureImage grown(m_Largeur, m_Hauteur + 1);
    if (grown.m_Hauteur != m_Hauteur + 1)
        return;
    // The width does not change, so what precedes and what follows each move as one block: with
    // width 4 and y = 2, the first 8 values stay and the rest shift by 4.
    std::copy_n(Valeurs(), Index(0, y), grown.Valeurs());
    for (int x = 0; x < m_Largeur; ++x)
        grown.Valeurs()[grown.Index(x, y)] = values.Donne_Valeur(x);
    std::copy_n(Valeurs() + Index(0, y), Donne_Nombre() - Index(0, y),
                grown.Valeurs() + grown.Index(0, y + 1));
    m_Valeurs = std::move(grown.m_Valeurs);
    ++m_Hauteur;
}

void CMeasureImage::InsertColonne(const CMeasureVector& values, int x)
{
    x = std::clamp(x, 0, m_Largeur);
    CMeasureImage grown(m_Largeur + 1, m_Hauteur);
    if (grown.m_Largeur != m_Largeur + 1)
        return;
    // Each row grows by one value, which shifts all later rows by a different amount, so every row
    // is copied in two parts around the new value.
    for (int y = 0; y < m_Hauteur; ++y)
    {
        const double* from = Valeurs() + Index(0, y);
        double* to = grown.Valeurs() + grown.Index(0, y);
        std::copy_n(from, x, to);
        to[x] = values.Donne_Valeur(y);
        std::copy_n(from + x, m_Largeur - x, to + x + 1);
    }
    m_Valeurs = std::move(grown.m_Valeurs);
    ++m_Largeur;
}

// The part of this image covered by the pattern when its top left corner lies at (x0, y0), in this
// image's coordinates. The corner may be negative; without common ground the rectangle is empty
// and the comparisons visit nothing.
CRect CMeasureImage::Overlap(const CMeasureImage& pattern, int x0, int y0) const
{
    CRect common;
    common.IntersectRect(Donne_Rect(),
                         CRect(x0, y0, x0 + pattern.Donne_Largeur(), y0 + pattern.Donne_Hauteur()));
    return common;
}

// Calls op for each common pixel with its position inside the overlap, the image's value and the
// pattern's value. With x0 = -2 the overlap starts at image column 0, which is pattern column 2
// and reaches op as 0.
template <typename Op>
void CMeasureImage::OverOverlap(const CMeasureImage& pattern, int x0, int y0, Op op) const
{
    const CRect o = Overlap(pattern, x0, y0);
    for (int y = o.top; y < o.bottom; ++y)
        for (int x = o.left; x < o.right; ++x)
            op(x - o.left, y - o.top, Valeurs()[Index(x, y)],
               pattern.Valeurs()[pattern.Index(x - x0, y - y0)]);
}

// A plain sum of products, not normalised, so it grows with the overlap and the brightness.
double CMeasureImage::Correlation(const CMeasureImage& pattern, int x0, int y0) const
{
    double sum = 0.0;
    OverOverlap(pattern, x0, y0, [&sum](int, int, double v, double p) { sum += v * p; });
    return sum;
}

// Counts exact equality of doubles, which suits whole-number or binarised values.
double CMeasureImage::MatchCount(const CMeasureImage& pattern, int x0, int y0) const
{
    double count = 0.0;
    OverOverlap(pattern, x0, y0, [&count](int, int, double v, double p) { count += v == p ? 1.0 : 0.0; });
    return count;
}

CMeasureImage CMeasureImage::Product(const CMeasureImage& pattern, int x0, int y0) const
{
    // Placed from the overlap's corner, so a pattern partly outside still fills the result.
    const CRect o = Overlap(pattern, x0, y0);
    // Sized to the overlap, not to the pattern; empty when the two do not meet.
    CMeasureImage product(o.Width(), o.Height());
    OverOverlap(pattern, x0, y0,
                [&product](int x, int y, double v, double p) { product.Affecte_Valeur(x, y, v * p); });
    return product;
}

// Builds a grey 24-bit picture that the caller must delete, or returns null when it cannot be
// made. Until release the unique_ptr frees it on the failing paths.
CDib* CMeasureImage::CreateDib() const
{
    std::unique_ptr<CDib> dib;
    try
    {
        dib.reset(new CDib(m_Largeur, m_Hauteur, 24));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    if (!dib->GetInfo() || (Donne_Nombre() > 0 && !dib->GetBits()))
        return nullptr;
    for (int y = 0; y < m_Hauteur; ++y)
    {
        unsigned char* p = dib->PixelPtrTopLeft(0, y);
        const double* row = Valeurs() + Index(0, y);
        for (int x = 0; x < m_Largeur; ++x, p += 3)
        {
            // Values outside 0 … 255 wrap to their low 8 bits: callers normalise first.
            const double t = std::trunc(row[x]);
            // Goes through long long because converting an out-of-range double straight to a byte
            // is undefined. 300.7 becomes 300, then 44; NaN and magnitudes from 9e18 up become 0.
            const auto byte = static_cast<unsigned char>(std::abs(t) < 9e18 ? static_cast<long long>(t) : 0);
            p[0] = p[1] = p[2] = byte;
        }
    }
    return dib.release();
}

// Replaces each value by its largest absolute difference from the neighbours around it. The source
// may be this same image: its values are copied to t before anything is written.
void CMeasureImage::MaxLocalDifference(const CMeasureImage& source)
{
    const int w = source.m_Largeur;
    const int h = source.m_Hauteur;
    const int count = source.Donne_Nombre();
    // Integer values, padded with zeros: the neighbourhood's high ends reach
    // column width and row height, read by linear index (the next row's first
    // value, or 0.0 past the last one).
    std::vector<int> t(std::size_t(count) + std::size_t(w) + 2, 0);
    for (int i = 0; i < count; ++i)
        t[std::size_t(i)] = Entier(source.Valeurs()[i]);
    // Skipped when the source is this image, which already has the right size.
    if (&source != this || m_Largeur != w || m_Hauteur != h)
        SetSize(w, h);
    double* out = Valeurs();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int i = x + y * w;
            const int* c = t.data() + i;
            const int v = *c;
            int best = 0;
            // Offsets are linear: 1 is the next value, w the one below. In the last row the values
            // below are the padding zeros, so a value of 50 there gives at least 50.
            auto look = [&](int offset) { best = std::max(best, std::abs(v - c[offset])); };
            look(1);
            look(w);
            look(w + 1);
            // Without a column to the left, offsets -1 and w - 1 would read values from the wrong
            // end of another row.
            if (x > 0)
            {
                look(-1);
                look(w - 1);
            }
            // The first row has nothing above it, and a negative index would leave the vector.
            if (y > 0)
            {
                look(-w);
                look(1 - w);
                if (x > 0)
                    look(-w - 1);
            }
            out[i] = best;
        }
}

// Binarises the image around its most frequent level, draws a cross pattern, and writes both as
// bitmaps for diagnosis. The image itself is not changed, and the result is 0 whatever it
// contains.
int CMeasureImage::SearchPattern() const
{
    const double min = Donne_Minimum();
    const double max = Donne_Maximum();
    const double step = (max - min) / 10;
    int mode = 0;
    Histogram(0, 255).Donne_Maximum(&mode);
    const double share = (mode - min) / (max - min);
    // Moves a tenth of the range from the mode toward the farther extreme. With values from 0 to
    // 200, a mode of 180 gives 160 and a mode of 30 gives 50. In a flat image step is 0, so the
    // threshold is the mode.
    const double threshold = share < 0.5 ? mode + step : mode - step;

    const std::string folder = platform::join_path(platform::data_root().string(), "Diagnostics");
    // CreateDib hands over ownership, so the unique_ptr deletes the picture after writing; a null
    // picture is skipped.
    auto write = [&folder](const CMeasureImage& image, const char* name)
    {
        // A missing Diagnostics folder only means no file.
        const std::unique_ptr<CDib> dib(image.CreateDib());
        if (dib)
            dib->WriteBMP(platform::join_path(folder, name).c_str());
    };
    CMeasureImage binary(*this);
    std::for_each(binary.Valeurs(), binary.Valeurs() + binary.Donne_Nombre(),
                  [threshold](double& v) { v = v < threshold ? 0.0 : 255.0; });
    write(binary, "SearchPattern_Source.bmp");

    constexpr int kSide = 30;
    CMeasureImage pattern(kSide, kSide);
    pattern.Fill(255.0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // Grey over positions 12 to 18, then black over 13 to 17, leaves black bars five
            // pixels wide with a grey line on each side. Black has to come second, so that the
            // grey edge of one bar does not cut through the other where they cross.
            if ((y >= 12 && y <= 18) || (x >= 12 && x <= 18))
                pattern.Affecte_Valeur(x, y, 127.0);
            if ((y >= 13 && y <= 17) || (x >= 13 && x <= 17))
                pattern.Affecte_Valeur(x, y, 0.0);
        }
    write(pattern, "SearchPattern_Pattern.bmp");
    // No search step is defined over the binarised picture and the pattern: nothing is found.
    return 0;
}

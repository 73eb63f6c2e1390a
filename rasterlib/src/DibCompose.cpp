/*
 * Combines pictures: copies one into another, turned or mirrored when the target rectangle asks
 * for it, blends two by percentage or by eighths, and marks the bytes where two differ. The copies
 * check the depth first and then go through copierBloc, which clips, so positions may lie outside
 * either bitmap. The blends work row by row on raw bytes, and the version in eighths picks a
 * prebuilt row function from a table indexed by the share. Several calls convert, resize or turn
 * the picture handed to them in place, so a caller that needs it unchanged must pass a copy.
 */
#include "rasterlib/Dib.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace
{

constexpr int OCTETS_24 = 3;

// One range of a copy clipped so that both the read and the written positions
// stay inside their bitmaps; the two positions keep their distance.
struct Plage
{
    int debut; // offset from the requested start
    int fin;
};

// Reading 10 pixels from 0 in a source of 10 and writing them at -3 in a destination of 8 gives
// debut = max(0, 0, 3) = 3 and fin = min(10, 10, 11) = 10, so source pixels 3 to 9 land on 0 to 6.
// When nothing is left, fin is not above debut and may even be negative.
Plage clipper(int source, int tailleSource, int destination, int tailleDestination, int longueur)
{
    const int debut = std::max({0, -source, -destination});
    const int fin = std::min({longueur, tailleSource - source, tailleDestination - destination});
    return {debut, fin};
}

// Copies w x h 24-bit pixels from (sx, sy) of s to (dx, dy) of d; rows count from
// the top when topLeft, else in memory order.
void copierBloc(const CDib& s, int sx, int sy, CDib& d, int dx, int dy, int w, int h, bool topLeft)
{
    const Plage colonnes = clipper(sx, s.Width(), dx, d.Width(), w);
    const Plage lignes = clipper(sy, s.Height(), dy, d.Height(), h);
    // Must come before the size is computed: a negative span cast to size_t would become a huge
    // memcpy length. Rows need no such test, since their loop then does not run.
    if (colonnes.fin <= colonnes.debut)
        return;
    const std::size_t octets = static_cast<std::size_t>(colonnes.fin - colonnes.debut) * OCTETS_24;
    for (int i = lignes.debut; i < lignes.fin; ++i)
    {
        const int x = colonnes.debut;
        const unsigned char* de = topLeft ? s.PixelPtrTopLeft(sx + x, sy + i) : s.PixelPtr(sx + x, sy + i);
        unsigned char* vers = topLeft ? d.PixelPtrTopLeft(dx + x, dy + i) : d.PixelPtr(dx + x, dy + i);
        std::memcpy(vers, de, octets);
    }
}

bool valide24(const CDib* dib)
{
    // The three octets per pixel used by copierBloc hold at this depth only.
    return dib && dib->IsOK() && dib->BitCount() == 24;
}

int octetsParPixel(const CDib& dib)
{
    // Gives 0 below 8 bits, which is why the blends refuse such depths first.
    return dib.BitCount() / 8;
}

} // namespace

bool CDib::Paste(CDib* source, const CPoint& from, const CRect& rect)
{
    if (!valide24(this) || !valide24(source))
        return false;
    CRect r = rect;
    r.NormalizeRect();
    CRect clip;
    // A rectangle wholly outside the picture counts as done and returns true; false is kept for a
    // missing or unsuitable bitmap.
    if (!clip.IntersectRect(r, CRect(0, 0, Width(), Height())))
        return true;
    copierBloc(*source, from.x, from.y, *this, clip.left, clip.top, clip.Width(), clip.Height(), true);
    return true;
}

bool CDib::Paste(CDib* source, CRect rect)
{
    return Paste(source, CPoint(0, 0), rect);
}

// Here rect.top is a row index in memory order, whereas IncrustationTopLeft counts it from the top
// of the picture.
bool CDib::Incrustation(CDib* source, CRect& rect)
{
    if (!valide24(this) || !valide24(source))
        return false;
    // The source itself is resized, not a copy, so the caller's picture is changed by the call.
    if (source->Width() != rect.Width() || source->Height() != rect.Height())
        source->Reechantillonne(rect.Width(), rect.Height());
    copierBloc(*source, 0, 0, *this, rect.left, rect.top, rect.Width(), source->Height(), false);
    return true;
}

bool CDib::IncrustationTopLeft(CDib* source, CRect& rect)
{
    if (!valide24(this) || !valide24(source))
        return false;
    if (source->Width() != rect.Width() || source->Height() != rect.Height())
        source->Reechantillonne(rect.Width(), rect.Height());
    copierBloc(*source, 0, 0, *this, rect.left, rect.top, rect.Width(), source->Height(), true);
    return true;
}

namespace
{

enum class Forme
{
    Paysage,
    Portrait,
    Carre
};

Forme forme(const CRect& r)
{
    const int w = std::abs(r.Width());
    const int h = std::abs(r.Height());
    return w > h ? Forme::Paysage : w < h ? Forme::Portrait : Forme::Carre;
}

struct Transformation
{
    e_Angle angle = static_cast<e_Angle>(0);
    bool gaucheDroite = false;
    bool hautBas = false;
};

// Rotation and mirrors that bring a picture cut along `from` into the orientation of `to`.
Transformation transformation(const CRect& from, const CRect& to)
{
    // Edges in reverse order mean a flip along that axis; equal edges count as flipped too.
    const bool vFrom = from.bottom <= from.top;
    const bool hFrom = from.right <= from.left;
    const bool vTo = to.bottom <= to.top;
    const bool hTo = to.right <= to.left;
    const bool carre = forme(from) == Forme::Carre;
    const bool tourne = forme(from) != forme(to);
    const bool memesFlips = vFrom == hFrom;
    // c tells which flips differ: 0 none, 1 the horizontal one, 2 the vertical one, 3 both. From
    // (0, 0, 100, 50) to (100, 0, 0, 50) only hTo is set, so c is 1, and since both shapes are
    // landscape the result is gaucheDroite alone.
    const int c = (vFrom == vTo && hFrom == hTo) ? 0 : (vFrom == vTo) ? 1 : (hFrom == hTo) ? 2 : 3;

    Transformation t;
    switch (c)
    {
    case 0:
        // Changing shape without changing flips takes a quarter turn plus a mirror: from (0, 0,
        // 100, 50) to (0, 0, 50, 100), memesFlips is true, which gives hautBas with e_Angle270. A
        // square cut has no orientation to change and stays as it is.
        if (tourne && !carre)
        {
            t.hautBas = true;
            t.angle = memesFlips ? e_Angle270 : e_Angle90;
        }
        break;
    case 1:
        // One differing flip together with a change of shape is a plain quarter turn, its sense
        // chosen by memesFlips. A square cut offers no shape to compare, so the differing flip is
        // then read as a turn rather than a mirror.
        if (tourne || carre)
            t.angle = memesFlips ? e_Angle90 : e_Angle270;
        else
            t.gaucheDroite = true;
        break;
    case 2:
        if (tourne || carre)
            t.angle = memesFlips ? e_Angle270 : e_Angle90;
        else
            t.hautBas = true;
        break;
    default:
        if (tourne && !carre)
        {
            t.hautBas = true;
            t.angle = memesFlips ? e_Angle90 : e_Angle270;
        }
        else
        {
            t.angle = e_Angle180;
        }
        break;
    }
    return t;
}

} // namespace

bool CDib::IncrustationParTransfo(CDib* source, CRect& from, CRect& to, bool resample)
{
    if (!valide24(this) || !source || !source->IsOK())
        return false;
    // Leaves a source of any depth other than 8 bits alone, hence the second depth test below.
    source->Couleur8Vers24();
    if (source->BitCount() != 24)
        return false;
    // The extents of from are signed: one with reversed edges does not match the source's size and
    // goes through Crop even when it spans the whole picture.
    if (from.Height() != source->Height() || from.Width() != source->Width())
        source->Crop(&from);

    const Transformation t = transformation(from, to);
    // The angles are chosen for a turn followed by the mirrors. In the other order, a quarter turn
    // with one mirror would flip the picture about the opposite diagonal.
    if (t.angle != static_cast<e_Angle>(0))
        source->Rotation_Multiple_90(t.angle);
    if (t.gaucheDroite)
        source->Miroir_Vertical();
    if (t.hautBas)
        source->Miroir_Horizontal();

    // Normalised on a copy and only at this point, because the reversed edges of the target carry
    // the flips that transformation has to read.
    CRect cible = to;
    cible.NormalizeRect();
    if (resample && (source->Width() != cible.Width() || source->Height() != cible.Height()))
        source->Reechantillonne(cible.Width(), cible.Height());
    copierBloc(*source, 0, 0, *this, cible.left, cible.top, cible.Width(), source->Height(), true);
    return true;
}

// Blends the other picture into this one. The result is this in every case, so it does not tell
// whether anything was blended.
CDib* CDib::Merge(CDib* other, int percent, CPoint offset)
{
    if (!IsOK() || !other || !other->IsOK())
        return this;
    // Converts the caller's picture in place. The conversion acts on 8 bits only and can fail, so
    // the depths are compared again afterwards.
    if (other->BitCount() < BitCount())
        other->Couleur8Vers24();
    if (other->BitCount() != BitCount() || BitCount() < 8)
        return this;

    // The weights are in 128ths and add up to 128, so a shift replaces the division: 50 percent
    // gives 64 and 64, and bytes 100 and 200 become 19200 >> 7 = 150. percent must stay within
    // 0..100, otherwise a weight turns negative and the cast to a byte can wrap.
    const int f = percent * 128 / 100;
    const int g = 128 - f;
    const int x = offset.x;
    const int y = offset.y;
    const int bpp = octetsParPixel(*this);
    // The blended region, further held inside the other bitmap.
    const int colonnes = std::min(Width() - std::abs(x) - std::max(x, 0), other->Width() - std::max(-x, 0));
    const int lignes = std::min(Height() - std::abs(y) - std::max(y, 0), other->Height() - std::max(-y, 0));
    if (colonnes <= 0)
        return this;
    const long n = static_cast<long>(colonnes) * bpp;
    for (int k = 0; k < lignes; ++k)
    {
        // An offset of 10 puts the other picture's column 0 on column 10 here; an offset of -10
        // puts its column 10 on column 0.
        unsigned char* d = PixelPtr(std::max(x, 0), std::max(y, 0) + k);
        const unsigned char* o = other->PixelPtr(std::max(-x, 0), std::max(-y, 0) + k);
        for (long i = 0; i < n; ++i)
            d[i] = static_cast<unsigned char>((g * d[i] + f * o[i]) >> 7);
    }
    return this;
}

void CDib::Merge(CDib* first, CDib* second, e_Pourcent_Merge share, CPoint offset)
{
    MergeCommun(first, second, share, offset, false);
}

void CDib::MergeAvecTransparence(CDib* first, CDib* second, e_Pourcent_Merge share, CPoint offset)
{
    MergeCommun(first, second, share, offset, true);
}

// Writes the blend into this picture, which must already exist at the common depth. The first
// picture is read at the same coordinates as the result; only the second is moved by the offset.
void CDib::MergeCommun(CDib* first, CDib* second, e_Pourcent_Merge share, CPoint offset, bool transparence)
{
    if (!IsOK() || !first || !second || !first->IsOK() || !second->IsOK())
        return;
    if (second->BitCount() < first->BitCount())
        second->Couleur8Vers24();
    if (first->BitCount() != BitCount() || second->BitCount() != BitCount() || BitCount() < 8)
        return;

    const int x = offset.x;
    const int y = offset.y;
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int sx0 = std::max(-x, 0);
    const int sy0 = std::max(-y, 0);
    // The blended span and row count, held inside all three bitmaps.
    const int colonnes = std::min({Width() - std::abs(x) - x0, static_cast<int>(first->Width()) - x0,
                                   static_cast<int>(second->Width()) - sx0});
    const int lignes = std::min({Height() - std::abs(y) - y0, static_cast<int>(first->Height()) - y0,
                                 static_cast<int>(second->Height()) - sy0});
    if (colonnes <= 0)
        return;
    const long n = static_cast<long>(colonnes) * octetsParPixel(*this);
    for (int k = 0; k < lignes; ++k)
    {
        // Fetched again for each row: the row blend takes these pointers by reference and moves
        // them past the blended bytes, which need not end where the next row starts.
        unsigned char* d = PixelPtr(x0, y0 + k);
        const unsigned char* a = first->PixelPtr(x0, y0 + k);
        const unsigned char* b = second->PixelPtr(sx0, sy0 + k);
        if (transparence)
            MergeBitsAvecTransparence(d, a, b, share, n);
        else
            MergeBits(d, a, b, share, n);
    }
}

namespace
{

// The blend of one byte in eighths of the second picture; -1 for a value outside 0..8.
inline int melange(int q, int s, int huitiemes)
{
    // Each division truncates on its own, so the result can be slightly off the exact blend but
    // stays within a byte: with one eighth, 100 and 200 give 100 + 25 - 12 = 113, where the exact
    // value is 112.5.
    switch (huitiemes)
    {
    case 0:
        return q;
    case 1:
        return q + s / 8 - q / 8;
    case 2:
        return q + s / 4 - q / 4;
    case 3:
        return q + s / 4 + s / 8 - q / 4 - q / 8;
    // Two equal odd bytes lose one here: 255 and 255 give 127 + 127 = 254.
    case 4:
        return q / 2 + s / 2;
    case 5:
        return s + q / 4 + q / 8 - s / 4 - s / 8;
    case 6:
        return q / 4 + s - s / 4;
    case 7:
        return q / 8 + s - s / 8;
    case 8:
        return s;
    default:
        return -1;
    }
}

// One row's blend with the share fixed at compile time: the loop then has no branch and vectorises, which
// matters to the measurement tools that blend whole scans again at every move of the operator. With
// TRANSPARENT the second picture's white (255) lets the first show through.
template <bool TRANSPARENT, int HUITIEMES>
void melangeLigne(unsigned char* out, const unsigned char* first, const unsigned char* second, long count)
{
    // The test for 255 is made on each byte, not on whole pixels: in a 24-bit row, a second pixel
    // of (255, 0, 0) keeps the first picture's byte 0 and blends the other two.
    for (long i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>(
            TRANSPARENT && second[i] == 255 ? first[i] : melange(first[i], second[i], HUITIEMES));
}

using MelangeLigne = void (*)(unsigned char*, const unsigned char*, const unsigned char*, long);

// Expands to one function per value of H, in order, so the index into the table is the number of
// eighths. The sequence length of 9 below must agree with the 0..8 test made before each lookup.
template <bool TRANSPARENT, int... H>
constexpr std::array<MelangeLigne, sizeof...(H)> melanges(std::integer_sequence<int, H...>)
{
    return {&melangeLigne<TRANSPARENT, H>...};
}

constexpr auto MELANGES = melanges<false>(std::make_integer_sequence<int, 9>{});
constexpr auto MELANGES_TRANSPARENTS = melanges<true>(std::make_integer_sequence<int, 9>{});

} // namespace

void CDib::MergeBits(unsigned char*& out, const unsigned char*& first, const unsigned char*& second,
                     e_Pourcent_Merge share, long count)
{
    const int huitiemes = share;
    // A share outside the table writes nothing, yet the three pointers still advance, so a caller
    // walking through a buffer stays in step.
    if (huitiemes >= 0 && huitiemes <= 8)
        MELANGES[huitiemes](out, first, second, count);
    out += count;
    first += count;
    second += count;
}

void CDib::MergeBitsAvecTransparence(unsigned char*& out, const unsigned char*& first,
                                     const unsigned char*& second, e_Pourcent_Merge share, long count)
{
    const int huitiemes = share;
    if (huitiemes >= 0 && huitiemes <= 8)
        MELANGES_TRANSPARENTS[huitiemes](out, first, second, count);
    out += count;
    first += count;
    second += count;
}

int CDib::DonnePourcent(e_Pourcent_Merge share)
{
    // Eighths as whole percentages, cut rather than rounded: one eighth is 12.5 and reads 12. An
    // unknown share reads 0.
    static constexpr int POURCENTAGES[] = {0, 12, 25, 37, 50, 62, 75, 87, 100};
    const int huitiemes = share;
    return huitiemes >= 0 && huitiemes <= 8 ? POURCENTAGES[huitiemes] : 0;
}

// Returns a new picture that the caller must delete, or nullptr when the two cannot be compared.
// It covers only the size common to both.
CDib* CDib::Compare(CDib& other) const
{
    if (!IsOK() || !other.IsOK() || BitCount() < 8)
        return nullptr;
    const CDib* autre = &other;
    std::unique_ptr<CDib> converti;
    if (other.BitCount() != BitCount())
    {
        if (other.BitCount() > BitCount())
            return nullptr;
        // Converts a copy, so unlike the merges this leaves the caller's picture as it was. Only
        // the other picture can be raised to this depth, never the reverse.
        converti = std::make_unique<CDib>(other);
        converti->Couleur8Vers24();
        if (converti->BitCount() != BitCount())
            return nullptr;
        autre = converti.get();
    }
    const int w = std::min(Width(), autre->Width());
    const int h = std::min(Height(), autre->Height());
    auto resultat = std::make_unique<CDib>(w, h, BitCount());
    if (!resultat->IsOK())
        return nullptr;
    const long n = static_cast<long>(w) * (BitCount() / 8);
    for (int y = 0; y < h; ++y)
    {
        const unsigned char* a = PixelPtr(0, y);
        const unsigned char* b = autre->PixelPtr(0, y);
        unsigned char* d = resultat->PixelPtr(0, y);
        // Compared byte by byte: at 24 bits, (10, 20, 30) against (10, 25, 30) gives (0, 255, 0).
        // At 8 bits the bytes are palette indexes, so equal colours under different indexes count
        // as different.
        for (long i = 0; i < n; ++i)
            d[i] = a[i] != b[i] ? 255 : 0;
    }
    return resultat.release();
}

// Clean-up passes that follow a fine search: forgotten photos, nominal
// length, re-framing on the profile and known frame positions.
#include "DecoupeurPhoto.h"

#include "FsegLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fseg
{

namespace
{

// In brightness units of the profile. A row within this distance of the photo's middle still
// counts as picture; the outward walks stop only when the difference exceeds it.
constexpr double REFRAME_THRESHOLD = 30.0;

// Whole pitches between two rows, divided in single precision and truncated.
int64_t pitchesBetween(int64_t from, int64_t to, float pitch)
{
    // Truncation rounds towards zero, so a distance shorter than one pitch, even a slightly
    // negative one from overlapping photos, counts as 0 pitches. The pitch must not be 0.
    return int64_t(std::trunc(float(to - from) / pitch));
}

// The quality is a fixed 10, since no score is computed for a photo placed by arithmetic alone.
SPhotoDecoupe forgottenPhoto(int64_t begin, int64_t length)
{
    SPhotoDecoupe photo;
    photo.nDebut = clampToInt32(begin);
    photo.nFin = clampToInt32(begin + length);
    photo.fQualite = 10.0;
    return photo;
}

} // namespace

// Looks for a stretch that has room for more photos than it holds, then lays it out again with
// equal gaps. With photos of 100 and gaps of 10, let one photo end at 100, a second span 160 to
// 260 and a third begin at 330. The 230 rows hold 2 pitches but one photo, so it is replaced by
// 110 to 210 and 220 to 320.
void DecoupeurPhoto::insertForgottenPhotos(std::vector<SPhotoDecoupe>& photos) const
{
    // Widening before the addition keeps the sum from wrapping at 32 bits; a zero sum leaves no
    // pitch to divide by.
    const uint64_t pitchRows = uint64_t(m_Param.dwTaillePhoto) + m_Param.dwTailleIntervue;
    if (pitchRows == 0)
        return;
    const float pitch = float(pitchRows);
    const int64_t length = m_Param.dwTaillePhoto;
    size_t i = 0;
    while (i + 1 < photos.size())
    {
        const int64_t endI = photos[i].nFin;
        // 0 means not found, which is unambiguous because candidates start at i + 1.
        size_t next = 0;
        for (size_t j = i + 1; j < photos.size() && next == 0; ++j)
            if (pitchesBetween(endI, photos[j].nDebut, pitch) > int64_t(j - i - 1))
                next = j;
        if (next == 0 || next == i + 1)
        {
            ++i;
            continue;
        }
        // First photo in the stretch from which the count up to next agrees with the distance. The
        // new layout starts at its slot, measured from the end of the photo before it.
        size_t from = 0;
        for (size_t l = i + 1; l < next && from == 0; ++l)
            if (pitchesBetween(photos[l].nFin, photos[next].nDebut, pitch) == int64_t(next - l - 1))
                from = l;
        if (from == 0)
        {
            ++i;
            continue;
        }
        const int64_t h = photos[from - 1].nFin;
        const int64_t count = pitchesBetween(h, photos[next].nDebut, pitch);
        if (count < 0)
        {
            ++i;
            continue;
        }
        // The rows not covered by photos are shared over count + 1 gaps; the division's remainder
        // ends up in the last one.
        const int64_t gap = (photos[next].nDebut - length * count - h) / (count + 1);
        for (int64_t o = 0; o < count; ++o)
        {
            const SPhotoDecoupe photo = forgottenPhoto(h + gap * (o + 1) + o * length, length);
            // Existing slots are overwritten first. Once they run out, photos are inserted before
            // next, which moves along so that strip order holds.
            if (from + size_t(o) < next)
            {
                photos[from + size_t(o)] = photo;
            }
            else
            {
                photos.insert(photos.begin() + int64_t(next), photo);
                ++next;
            }
        }
        i = std::max(from + size_t(count), i + 1);
    }
}

// Longer photos are trimmed around their centre, and shorter ones grow unless they lack more than
// 20 percent. For a nominal 100, a photo of 80 grows and one of 79 is removed.
void DecoupeurPhoto::bringToLength(std::vector<SPhotoDecoupe>& photos, int32_t nominalLength) const
{
    const int64_t x = nominalLength;
    size_t index = 0;
    while (index < photos.size())
    {
        SPhotoDecoupe& photo = photos[index];
        const int64_t begin = photo.nDebut;
        const int64_t end = photo.nFin;
        const int64_t length = end - begin;
        const int64_t d = length - x;
        const int64_t half = std::llabs(d / 2);
        if (d > 0)
        {
            const int64_t newBegin = begin + half;
            // The end follows from the new begin, so the length is exact even when the excess is
            // odd: 105 rows lose 2 in front and 3 behind.
            const int64_t newEnd = newBegin + x;
            FSEG_LOG0("reduction de %d : %d -> %d, %d -> %d | l = %d -> %d\n", int(index), int(begin),
                      clampToInt32(newBegin), int(end), clampToInt32(newEnd), clampToInt32(length), int(x));
            photo.nDebut = clampToInt32(newBegin);
            photo.nFin = clampToInt32(newEnd);
            ++index;
        }
        else if (d < 0 && -d > x * 20 / 100)
        {
            FSEG_LOG0("remove de %d : %d < %d\n", int(index), clampToInt32(length), int(x));
            // The index stays put because the erase moves the next photo into this slot.
            photos.erase(photos.begin() + int64_t(index));
        }
        else if (d < 0)
        {
            // Growth is centred, then pushed back inside 0 to m_N. With m_N 1000 and a nominal
            // 100, 915 to 1000 first becomes 908 to 1000, then 900 to 1000. It stays short only if
            // m_N is below the nominal length, and the photo is then removed.
            int64_t newBegin = std::max<int64_t>(begin - half, 0);
            const int64_t newEnd = std::min(newBegin + x, m_N);
            if (newEnd - newBegin != x)
                newBegin = std::max<int64_t>(newEnd - x, 0);
            FSEG_LOG0("agrandissement de %d : %d -> %d, %d -> %d | l = %d -> %d\n", int(index), int(begin),
                      clampToInt32(newBegin), int(end), clampToInt32(newEnd), clampToInt32(length), int(x));
            if (newEnd - newBegin == x)
            {
                photo.nDebut = clampToInt32(newBegin);
                photo.nFin = clampToInt32(newEnd);
                ++index;
            }
            else
            {
                FSEG_LOG0("remove de %d : %d < %d\n", int(index), clampToInt32(length), int(x));
                photos.erase(photos.begin() + int64_t(index));
            }
        }
        else
        {
            ++index;
        }
    }
}

// Measures how far picture-like brightness continues beyond each edge and shifts the photo towards
// the side where it continues further. The length never changes.
void DecoupeurPhoto::reframe(std::vector<SPhotoDecoupe>& photos) const
{
    const int64_t height = int64_t(m_Profil.size());
    if (height == 0)
        return;
    // The walks outside the photo go no further than one nominal gap.
    const int64_t limit = m_Param.dwTailleIntervue;
    auto profileAt = [&](int64_t row) { return m_Profil[std::clamp<int64_t>(row, 0, height - 1)]; };
    for (size_t index = 0; index < photos.size(); ++index)
    {
        SPhotoDecoupe& photo = photos[index];
        const int64_t begin = photo.nDebut;
        const int64_t length = photo.longueur();
        const int64_t first = std::max<int64_t>(begin, 0);
        const int64_t last = std::min<int64_t>(photo.nFin, height);
        if (last <= first)
            continue;
        const int64_t middle = (first + last) / 2;
        const int middleLevel = int(m_Profil[middle]);

        // Ends up as the level of the row nearest the photo's start that still resembles the
        // middle, so a dark or bright border inside the frame does not set the reference.
        double beginLevel = m_Profil[middle];
        for (int64_t row = middle; row >= first; --row)
            if (std::abs(int(m_Profil[row]) - middleLevel) <= REFRAME_THRESHOLD)
                beginLevel = m_Profil[row];
        double endLevel = m_Profil[middle];
        for (int64_t row = middle; row < last; ++row)
            if (std::abs(int(m_Profil[row]) - middleLevel) <= REFRAME_THRESHOLD)
                endLevel = m_Profil[row];

        // Past the strip's ends the profile repeats its end rows: a walk that has not
        // stopped there never will, so it gives up there as it would at the limit.
        const int64_t aStop = std::min<int64_t>(limit, std::max<int64_t>(begin, 0) + 1);
        int64_t a = 0;
        while (a < aStop && !(profileAt(begin - a) > beginLevel + REFRAME_THRESHOLD))
            ++a;
        // No edge was met within reach, so this side counts as 0 and cannot pull the photo.
        if (a == aStop)
            a = 0;
        const int64_t zStop = std::min<int64_t>(limit, std::max<int64_t>(height - photo.nFin, 1));
        int64_t z = 0;
        while (z < zStop &&
               !(std::fabs(float(profileAt(photo.nFin + z)) - float(endLevel)) > REFRAME_THRESHOLD))
            ++z;
        if (z == zStop)
            z = 0;

        // A move that would run past m_N is dropped rather than shortened.
        auto moveTo = [&](int64_t newBegin)
        {
            const int64_t newEnd = std::min(newBegin + length, m_N);
            if (newEnd - newBegin == length)
            {
                photo.nDebut = clampToInt32(newBegin);
                photo.nFin = clampToInt32(newEnd);
            }
        };
        // The sides must differ by more than 2 rows, and half the larger overrun is applied: with
        // a = 9 and z = 3 the photo moves back 4 rows.
        if (z + 2 < a)
        {
            FSEG_LOG0("Photo %d : Decadrage GAUCHE de %f pixels  [%d<-,%d->]", int(index), a / 2.0, int(a),
                      int(z));
            moveTo(std::max<int64_t>(begin - a / 2, 0));
        }
        else if (a + 2 < z)
        {
            FSEG_LOG0("Photo %d : Decadrage DROIT de %f pixels  [%d<-,%d->]", int(index), z / 2.0, int(a),
                      int(z));
            moveTo(std::max<int64_t>(begin + z / 2, 0));
        }
        else
        {
            FSEG_LOG0("Photo %d : PAS DE Decadrage [%d<-,%d->]", int(index), int(a), int(z));
        }
    }
}

// Acts only when there are as many photos as known positions, as they are paired by order. Each
// position is taken as a photo's centre, and the first photo's length serves for all.
void DecoupeurPhoto::replaceByKnownPositions(std::vector<SPhotoDecoupe>& photos) const
{
    if (photos.size() != size_t(m_APSNbFrames))
        return;
    FSEG_LOG0("m_APSNbFrames=%d => remplacement des positions", m_APSNbFrames);
    const int64_t firstLength = photos.front().longueur();
    const int64_t height = m_Strip.height;
    for (size_t k = 0; k < photos.size(); ++k)
    {
        const int64_t begin = int64_t(m_Positions[k]) - firstLength / 2;
        // The end is derived from the unclamped begin, so a photo cut by the strip's start gets
        // shorter instead of shifting: length 100 at position 30 gives 1 to 80.
        photos[k].nDebut = clampToInt32(std::max<int64_t>(begin, 1));
        photos[k].nFin = clampToInt32(std::min(begin + firstLength, height - 1));
    }
}

} // namespace fseg

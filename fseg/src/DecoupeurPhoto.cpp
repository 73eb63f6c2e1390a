/*
 * Locates photos along a film strip. prepare reduces each row to one sum, convolves these with a
 * step kernel and sets the scales for the scores; it must run before search, which builds score
 * tables for edges, lengths and gaps from them. search places the best single photo first, then
 * fills the regions on both sides, measuring each gap from the neighbour already placed. Fine mode
 * tries every row and then corrects the list, while Coarse mode tries every second row.
 * chooseFilmSize runs Coarse searches for several photo lengths and keeps the one with the best
 * mean quality.
 */
#include "DecoupeurPhoto.h"

#include "FsegLog.h"
#include "ParamConversion.h"
#include "algframe/ALGImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fseg
{

namespace
{

constexpr int DENSITY_LOOKUP_SIZE = 1024;
constexpr int64_t FIN_FILM_WALK = 150;
constexpr int64_t NORMALISED_MIN_HEIGHT = 800;
constexpr double NO_MAXIMUM = -1000000.0;
// The two thirds differ by single-precision rounding. The first photo uses one and the following
// photos the other, so merging them could change which of two nearly equal candidates wins.
constexpr double FLOAT_THIRD = double(1.0f / 3.0f);
constexpr double DOUBLE_THIRD = 1.0 / 3.0;
// 2.55 / 1023 as the single-precision constant of the density lookup.
constexpr double DENSITY_STEP = double(0.0024926686f);

// Unless values are used as they are, the table turns a density step into a transmitted level, so
// it runs downwards: 0 gives 1023, and 1023 stands for density 2.55 and gives 3.
std::array<uint16_t, DENSITY_LOOKUP_SIZE> densityLookup(bool mediaAsIs)
{
    std::array<uint16_t, DENSITY_LOOKUP_SIZE> table{};
    for (int v = 0; v < DENSITY_LOOKUP_SIZE; ++v)
        table[v] = mediaAsIs ? uint16_t(v) : uint16_t(std::lround(1023.0 / std::pow(10.0, v * DENSITY_STEP)));
    return table;
}

// Column of the band edge: round(w x percent) / 100, kept on the strip.
int bandColumn(int width, double percent)
{
    const float product = float(width) * float(percent);
    // Written as a negated test so that a NaN percentage ends up at column 0 too.
    if (!(product > 0.0f))
        return 0;
    if (product >= float(width) * 100.0f)
        return width;
    // Rounding comes before the integer division: width 1001 at 12.5 percent gives 12512.5, then
    // 12513, then column 125.
    return int(std::lround(product)) / 100;
}

// Total of a candidate of length k: ((edge[k] + length[k]) + first) + second,
// the edge score of the other end read at edge[k], or at edge[-k] backwards.
struct LengthTotals
{
    const double* edge;
    const double* length;
    double first;
    double second;

    // The scans repeat this order of additions in vector form. Change one and the others must
    // follow, or rounding will make the results depend on how the lengths fall into groups of
    // four.
    double ahead(int64_t k) const { return ((edge[k] + length[k]) + first) + second; }
    double back(int64_t k) const { return ((edge[-k] + length[k]) + first) + second; }
};

using Pair = double __attribute__((vector_size(16)));

// Copied with memcpy because the scans start at any index, so p is often not aligned to 16 bytes
// as reading through a Pair pointer would need.
Pair loadPair(const double* p)
{
    Pair pair;
    std::memcpy(&pair, p, sizeof pair);
    return pair;
}

Pair swapped(Pair pair)
{
    return Pair{pair[1], pair[0]};
}

bool anyAbove(Pair a, Pair b, double best)
{
    // A vector comparison sets all the bits of a lane that holds and clears the others, so or-ing
    // the lanes tells whether any total is above the limit.
    const Pair limit{best, best};
    const auto above = (a > limit) | (b > limit);
    return (above[0] | above[1]) != 0;
}

// Visits the lengths k = first, first + step, ... while k < end and hands
// every total that beats best to keep, in that order. Four totals are formed
// together (two pairs at a time in the fine search) and looked at one by one
// only when one of them beats the best, which is rare once a good candidate
// is known. Each total is the same sum in the same order as one at a time.
template <int64_t step, typename Keep>
void scanLengths(int64_t first, int64_t end, double& best, const LengthTotals& totals, Keep keep)
{
    auto consider = [&](int64_t k, double value)
    {
        // The test is strict, so among equal totals the first one visited stays: the shortest
        // length here, the longest in the downward scan.
        if (value > best)
        {
            best = value;
            keep(k);
        }
    };
    int64_t k = first;
    // The condition keeps the last of the four lengths below end. From 8 to 13 with step 1,
    // lengths 8 to 11 go together and 12 is left to the loop at the bottom.
    for (; k + 3 * step < end; k += 4 * step)
    {
        double t[4];
        if constexpr (step == 1)
        {
            const Pair low =
                ((loadPair(totals.edge + k) + loadPair(totals.length + k)) + totals.first) + totals.second;
            const Pair high =
                ((loadPair(totals.edge + k + 2) + loadPair(totals.length + k + 2)) + totals.first) +
                totals.second;
            // best never falls, so a group with no total above it can be passed over without
            // changing the result.
            if (!anyAbove(low, high, best))
                continue;
            t[0] = low[0], t[1] = low[1], t[2] = high[0], t[3] = high[1];
        }
        else
        {
            for (int q = 0; q < 4; ++q)
                t[q] = totals.ahead(k + q * step);
            if (!((t[0] > best) | (t[1] > best) | (t[2] > best) | (t[3] > best)))
                continue;
        }
        // Each total is tested again, because an earlier one of the same group may just have
        // raised best.
        for (int q = 0; q < 4; ++q)
            consider(k + q * step, t[q]);
    }
    for (; k < end; k += step)
        consider(k, totals.ahead(k));
}

// The same from first down to last inclusive, with the edge read backwards.
template <int64_t step, typename Keep>
void scanLengthsDown(int64_t first, int64_t last, double& best, const LengthTotals& totals, Keep keep)
{
    auto consider = [&](int64_t k, double value)
    {
        if (value > best)
        {
            best = value;
            keep(k);
        }
    };
    int64_t k = first;
    // last is itself a valid length here, unlike end in the upward scan, hence >= in both loops.
    for (; k - 3 * step >= last; k -= 4 * step)
    {
        double t[4];
        if constexpr (step == 1)
        {
            // Lanes k, k - 1 then k - 2, k - 3: the edge runs forwards, the length backwards.
            const Pair low =
                ((loadPair(totals.edge - k) + swapped(loadPair(totals.length + k - 1))) + totals.first) +
                totals.second;
            // With k = 10 this loads edge[-8] and edge[-7], and lengths 7 and 8, swapped to 8 and
            // 7, so each lane adds the scores of a single length.
            const Pair high =
                ((loadPair(totals.edge - k + 2) + swapped(loadPair(totals.length + k - 3))) + totals.first) +
                totals.second;
            if (!anyAbove(low, high, best))
                continue;
            t[0] = low[0], t[1] = low[1], t[2] = high[0], t[3] = high[1];
        }
        else
        {
            for (int q = 0; q < 4; ++q)
                t[q] = totals.back(k - q * step);
            if (!((t[0] > best) | (t[1] > best) | (t[2] > best) | (t[3] > best)))
                continue;
        }
        for (int q = 0; q < 4; ++q)
            consider(k - q * step, t[q]);
    }
    for (; k >= last; k -= step)
        consider(k, totals.back(k));
}

} // namespace

void DecoupeurPhoto::setFramePositions(int count, const int32_t* rows)
{
    // Positions beyond the 40th are dropped and a negative count becomes 0; rows must hold at
    // least the count that is kept.
    m_APSNbFrames = std::clamp(count, 0, MAX_FRAME_POSITIONS);
    std::copy(rows, rows + m_APSNbFrames, m_Positions.begin());
}

void DecoupeurPhoto::prepare(const StripImage& strip, bool mediaAsIs, const ParamDecoup& param)
{
    m_Strip = strip;
    m_bMediaTelQuel = mediaAsIs;
    m_Param = param;
    const int64_t height = strip.height;
    const int64_t kernelSize = param.dwTailleConvolution;
    // Number of kernel positions on the strip: 1000 rows with a kernel of 20 give 980. When the
    // strip is no longer than the kernel it is 0, the kernel stays empty and search reports no
    // photo.
    m_N = height > kernelSize ? height - kernelSize : 0;

    m_Noyau.assign(m_N > 0 ? size_t(kernelSize) : 0, 0.0);
    // A kernel of 4 with 1 front tap is 0, 1, 1, 1: each convolution value is the plain sum of the
    // rows under the ones.
    for (size_t t = 0; t < m_Noyau.size(); ++t)
        m_Noyau[t] = t < param.dwFrontConvolution ? 0.0 : 1.0;

    const auto lookup = densityLookup(mediaAsIs);
    const int bandBegin = bandColumn(strip.width, param.fMoyenneMinX);
    const int bandEnd = bandColumn(strip.width, param.fMoyenneMaxX);
    m_Profil.assign(size_t(height), 0.0);
    for (int64_t row = 0; row < height; ++row)
    {
        // The sum is kept in single precision, and the film end test below compares these values
        // exactly, so a change of type here can move the film end and the scores.
        float sum = 0.0f;
        for (int column = bandBegin; column < bandEnd; column += 2)
        {
            const uint32_t word = strip.at(int(row), column);
            sum += float(lookup[alg::packedBlue(word)] + lookup[alg::packedGreen(word)] +
                         lookup[alg::packedRed(word)]);
        }
        m_Profil[row] = sum;
    }

    m_FinFilm = height;
    if (height >= FIN_FILM_WALK)
    {
        const float last = float(m_Profil[height - 1]);
        // Steps back over rows whose sum equals that of the last row and stops at the first
        // different one. For 1000 rows it looks at rows 998 down to 851; if all of them match, the
        // film end stays at the strip height.
        for (int64_t row = height - 2; row > height - FIN_FILM_WALK; --row)
        {
            if (float(m_Profil[row]) != last)
            {
                m_FinFilm = row;
                FSEG_LOG0("FinFilm = %d", int(m_FinFilm));
                break;
            }
        }
    }

    double maximum = NO_MAXIMUM;
    if (height > NORMALISED_MIN_HEIGHT)
    {
        // An empty band leaves a zero profile rather than dividing by zero.
        if (bandEnd > bandBegin)
        {
            // One column in two is summed over three channels, hence 1.5 values per column: a band
            // of 100 columns adds 150 values, and the profile becomes their mean.
            const double factor = 1.0 / ((bandEnd - bandBegin) * 1.5);
            for (double& value : m_Profil)
                value *= factor;
        }
        // The maximum is taken from the middle of the strip and the ends are capped to it. With
        // 1000 rows, rows 201 to 799 set the maximum and the remaining ones are cut down to it, so
        // brighter ends cannot raise the threshold below.
        const int64_t margin = (20 * height) / 100;
        for (int64_t row = margin + 1; row < height - margin; ++row)
            maximum = std::max(maximum, m_Profil[row]);
        for (int64_t row = 0; row < height; ++row)
            if ((row <= margin || row >= height - margin) && m_Profil[row] > maximum)
                m_Profil[row] = maximum;
        FSEG_LOG0("maxMoyenne = %.4f", maximum);
    }

    m_Poids.assign(size_t(height), 0.0);
    // Rows above 90 percent of the maximum weigh 1, the others 0.1, which favours edges lying on
    // bright rows. Strips of 800 rows or fewer keep NO_MAXIMUM, so the threshold is far below zero
    // and every row weighs 1.
    const float threshold = 0.9f * float(maximum);
    for (int64_t row = 0; row < height; ++row)
        m_Poids[row] = float(m_Profil[row]) > threshold ? 1.0 : double(0.1f);

    m_Convolution.assign(size_t(m_N), 0.0);
    for (int64_t i = 0; i < m_N; ++i)
    {
        double sum = 0.0;
        for (size_t t = 0; t < m_Noyau.size(); ++t)
            sum += m_Noyau[t] * m_Profil[i + t];
        // i + t stays inside the profile because m_N is the height minus the kernel size.
        m_Convolution[i] = sum;
    }

    // Both scales must be 0 while they are measured, since edgeScore and bellScore then return raw
    // values. Once set, the strongest edge and the top of the bell both score 100. A leftover
    // scale from an earlier strip would distort the new one.
    m_NormFront = 0.0;
    m_NormCloche = 0.0;
    // edgeScore reads a window of five values, so shorter convolutions are not measured.
    if (m_N >= 5)
    {
        double largest = 0.0;
        for (int64_t i = 0; i < m_N; ++i)
            largest = std::max({largest, edgeScore(i, 1), edgeScore(i, 2)});
        m_NormFront = largest;
    }
    m_NormCloche = bellScore(0.0, 0.0);
}

double DecoupeurPhoto::edgeScore(int64_t index, int side) const
{
    // Compares the two ends of a window of five convolution values around index. Near either end
    // the window slides inward instead of shrinking: index 1 uses values 0 to 4. Needs m_N of at
    // least 5, which tooShort ensures for search.
    int64_t lo = index - 2;
    int64_t hi = index + 3;
    if (lo < 0)
    {
        lo = 0;
        hi = 5;
    }
    if (hi >= m_N)
    {
        lo = m_N - 5;
        hi = m_N;
    }
    // Edges within 15 rows of the start or of the film end are faded in proportion: a distance of
    // 6 keeps 6/15, or 40 percent, and a distance of 0 scores nothing.
    const int64_t distance = std::min(lo, std::max<int64_t>(m_FinFilm - hi, 0));
    double e = m_Convolution[hi - 1] - m_Convolution[lo];
    if (distance < 15)
        e *= distance / 15.0;
    if (m_NormFront != 0.0)
        e = e / m_NormFront * 100.0;
    // Side 1 scores a photo's begin, where the convolution falls, and side 2 its end, where it
    // rises; the same place cannot score positively as both.
    return side == 1 ? -e : e;
}

double DecoupeurPhoto::bellScore(double value, double nominal) const
{
    // Deviations up to 10 rows cost nothing. For a nominal 1000, a length of 1020 leaves 10 after
    // the tolerance and scores exp(-0.5), about 61 out of 100.
    const double v = std::max(std::fabs(value - nominal) - 10.0, 0.0);
    double score = std::exp(-0.005 * v * v);
    if (m_NormCloche != 0.0)
        score = score / m_NormCloche * 100.0;
    return score;
}

bool DecoupeurPhoto::tooShort() const
{
    // Below five values the edge window does not fit, and at m_LMin or less even the shortest
    // photo has no room.
    return m_N < 5 || m_N <= m_LMin;
}

// The weight rows of an index near either end are kept on the strip.
double DecoupeurPhoto::weightFloatThird(int64_t index) const
{
    const int64_t last = int64_t(m_Poids.size()) - 1;
    // m_Shift turns a convolution index into a strip row; the weight is the mean over that row and
    // its two neighbours.
    const int64_t row = index + m_Shift;
    return (m_Poids[std::clamp<int64_t>(row - 1, 0, last)] + m_Poids[std::clamp<int64_t>(row, 0, last)] +
            m_Poids[std::clamp<int64_t>(row + 1, 0, last)]) *
           FLOAT_THIRD;
}

double DecoupeurPhoto::weightDoubleThird(int64_t index) const
{
    const int64_t last = int64_t(m_Poids.size()) - 1;
    const int64_t row = index + m_Shift;
    return (m_Poids[std::clamp<int64_t>(row - 1, 0, last)] + m_Poids[std::clamp<int64_t>(row, 0, last)] +
            m_Poids[std::clamp<int64_t>(row + 1, 0, last)]) *
           DOUBLE_THIRD;
}

void DecoupeurPhoto::buildScores()
{
    // Fills the tables the scans only read. They depend on m_Param, m_Shift and m_LMax, so search
    // sets those first and rebuilds the tables each time.
    const size_t n = size_t(m_N);
    m_ScoreFin.resize(n);
    m_ScoreDebut.resize(n);
    m_FinPremiere.resize(n);
    m_DebutPremiere.resize(n);
    m_FinSuivante.resize(n);
    m_DebutSuivante.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        m_ScoreFin[i] = edgeScore(int64_t(i), 2) * m_Param.fCoefFront;
        m_ScoreDebut[i] = edgeScore(int64_t(i), 1) * m_Param.fCoefFront;
        const double wf = weightFloatThird(int64_t(i));
        const double wd = weightDoubleThird(int64_t(i));
        // For the first photo the edge score is limited to 0 to 1000 before weighting; for the
        // following photos only negative products are cut to 0.
        m_FinPremiere[i] = std::clamp(m_ScoreFin[i], 0.0, 1000.0) * wf;
        m_DebutPremiere[i] = std::clamp(m_ScoreDebut[i], 0.0, 1000.0) * wf;
        m_FinSuivante[i] = std::max(0.0, m_ScoreFin[i] * wd);
        m_DebutSuivante[i] = std::max(0.0, m_ScoreDebut[i] * wd);
    }
    // Every length searched is at most Lmax and every gap below the profile length.
    m_ScoreLongueur.resize(size_t(m_LMax) + 1);
    for (size_t k = 0; k < m_ScoreLongueur.size(); ++k)
        m_ScoreLongueur[k] = bellScore(double(k), m_Param.dwTaillePhoto) * m_Param.fCoefLongueur;
    // Gaps of twice the nominal size or more get no entry and score 0 in the scans: a nominal gap
    // of 20 gives entries 0 to 39. The product is formed in 64 bits so that a large nominal gap
    // does not wrap.
    const uint64_t gaps = std::min<uint64_t>(2ull * m_Param.dwTailleIntervue, uint64_t(m_N) + 1);
    m_ScoreInter.resize(size_t(gaps));
    for (size_t g = 0; g < m_ScoreInter.size(); ++g)
        m_ScoreInter[g] = bellScore(double(g), m_Param.dwTailleIntervue) * m_Param.fCoefInter;
}

// Tries every begin with every allowed length over the whole strip, without a gap score since
// there is no neighbour yet.
template <int64_t step> void DecoupeurPhoto::scanFirst(Candidate& best) const
{
    for (int64_t i = 0; i < m_N - m_LMin; i += step)
    {
        const double db = m_DebutPremiere[i];
        const double* ends = m_FinPremiere.data() + i;
        // Adding 0 leaves the sum of length, end and begin scores as it is.
        const LengthTotals totals{ends, m_ScoreLongueur.data(), db, 0.0};
        // The upper bound is exclusive, which keeps i + k below m_N. For a nominal length of 100
        // this tries 80 to 119, while scanBefore also reaches 120.
        scanLengths<step>(m_LMin, std::min(m_LMax, m_N - i), best.total, totals,
                          [&](int64_t k)
                          { best.keep(i + m_Shift, i + m_Shift + k, db, 0.0, m_ScoreLongueur[k], ends[k]); });
    }
}

template <int64_t step> void DecoupeurPhoto::scanAfter(int64_t b, int64_t c, Candidate& best) const
{
    // Scores end with the convolved profile, whatever the region says.
    const int64_t scoredEnd = std::min(c, m_N);
    const int64_t gapCount = int64_t(m_ScoreInter.size());
    for (int64_t i = b; i < scoredEnd - m_LMin; i += step)
    {
        // The gap is counted from the region's begin, where the preceding photo ends.
        const int64_t j = i - b;
        const double db = m_DebutSuivante[i];
        const double gs = j < gapCount ? m_ScoreInter[j] : 0.0;
        const double* ends = m_FinSuivante.data() + i;
        const LengthTotals totals{ends, m_ScoreLongueur.data(), gs, db};
        scanLengths<step>(m_LMin, std::min(m_LMax, scoredEnd - i), best.total, totals,
                          [&](int64_t k)
                          { best.keep(i + m_Shift, i + m_Shift + k, db, gs, m_ScoreLongueur[k], ends[k]); });
    }
}

// Mirror of scanAfter: the photo's end is fixed and its begin varies, with the gap counted from
// the region's end c back to i.
template <int64_t step> void DecoupeurPhoto::scanBefore(int64_t b, int64_t c, Candidate& best) const
{
    const int64_t gapCount = int64_t(m_ScoreInter.size());
    for (int64_t i = std::min(c, m_N - 1); i >= b + m_LMin; i -= step)
    {
        const int64_t j = c - i;
        const double df = m_FinSuivante[i];
        const double gs = j < gapCount ? m_ScoreInter[j] : 0.0;
        // Only lengths whose begin stays after the region's first index.
        int64_t longest = m_LMax;
        // The length is cut by whole steps, so the coarse search keeps the same parity. With step
        // 2, a longest of 120 and room for 95, the excess of 25 is rounded up to 26 and the scan
        // starts at 94.
        if (longest > i - b - 1)
            longest -= ((longest - (i - b - 1)) + step - 1) / step * step;
        const double* begins = m_DebutSuivante.data() + i;
        const LengthTotals totals{begins, m_ScoreLongueur.data(), gs, df};
        scanLengthsDown<step>(
            longest, m_LMin, best.total, totals,
            [&](int64_t k)
            { best.keep(i + m_Shift - k, i + m_Shift, begins[-k], gs, m_ScoreLongueur[k], df); });
    }
}

double DecoupeurPhoto::firstPhoto(SearchMode mode, int64_t& begin, int64_t& end) const
{
    Candidate best;
    // If no candidate is kept, these negative parts make the check at the end return -1, which
    // search takes as no photo found.
    best.db = best.lg = best.df = -1.0;
    if (mode == SearchMode::Fine)
        scanFirst<1>(best);
    else
        scanFirst<2>(best);
    begin = best.begin;
    end = best.end;
    if (mode == SearchMode::Fine)
        FSEG_LOG0("NPVSI *** Max %.2f trouvé à %d/%d : d %.2f - l %.2f - f %.2f\n", best.total,
                  clampToInt32(begin), clampToInt32(end), best.db, best.lg, best.df);
    else
        FSEG_LOG0("NPVSIA *** Max %.2f trouvé à %d/%d : %.2f - %.2f %.2f\n", best.total, clampToInt32(begin),
                  clampToInt32(end), best.db, best.lg, best.df);
    if (best.db < 0 || best.lg < 0 || best.df < 0 || best.total < 0 || end - begin < m_LMin)
        return -1.0;
    return best.total;
}

double DecoupeurPhoto::nextPhoto(int64_t regionBegin, int64_t regionEnd, int direction, SearchMode mode,
                                 int64_t& begin, int64_t& end) const
{
    Candidate best;
    // If no candidate beats the initial best, the region itself comes back as the photo. addPhotos
    // then finds nothing left on either side, so that branch ends.
    best.begin = regionBegin;
    best.end = regionEnd;
    const bool fine = mode == SearchMode::Fine;
    if (direction == 0)
        fine ? scanAfter<1>(regionBegin, regionEnd, best) : scanAfter<2>(regionBegin, regionEnd, best);
    else
        fine ? scanBefore<1>(regionBegin, regionEnd, best) : scanBefore<2>(regionBegin, regionEnd, best);
    begin = best.begin;
    end = best.end;
    const int logBegin = clampToInt32(begin);
    const int logEnd = clampToInt32(end);
    if (fine)
    {
        if (direction == 0)
            FSEG_LOG0("NPVAI 2 *** Max %.2f trouvé à %d/%d : d %.2f - i %.2f - l %.2f - f %.2f\n", best.total,
                      logBegin, logEnd, best.db, best.gs, best.lg, best.df);
        else
            FSEG_LOG0("NPVAI 1 *** Max %.2f trouvé à %d/%d : d %.2f - i %.2f - l %.2f - f %.2f\n", best.total,
                      logBegin, logEnd, best.db, best.gs, best.lg, best.df);
    }
    else
    {
        if (direction == 0)
            FSEG_LOG0("NPVAI 2 *** Max %.2f trouvé à %d/%d : %.2f - %.2f - %.2f %.2f\n", best.total, logBegin,
                      logEnd, best.db, best.gs, best.lg, best.df);
        else
            FSEG_LOG0("NPVAI 1 *** Max %.2f trouvé à %d/%d : %.2f - %.2f - %.2f %.2f\n", best.total, logBegin,
                      logEnd, best.db, best.gs, best.lg, best.df);
        const int64_t last = int64_t(m_Poids.size()) - 1;
        FSEG_LOG0("note distance masque d = %.4f, f = %.4f", m_Poids[std::clamp<int64_t>(end, 0, last)],
                  m_Poids[std::clamp<int64_t>(begin, 0, last)]);
    }
    return best.total;
}

void DecoupeurPhoto::appendPhoto(int64_t begin, int64_t end, double quality)
{
    SPhotoDecoupe photo;
    photo.nDebut = clampToInt32(begin);
    photo.nFin = clampToInt32(end);
    photo.fQualite = quality;
    m_Photos.push_back(std::move(photo));
}

// Depth first, the region before each photo ahead of the region after it;
// a stack instead of recursion so that long strips cannot exhaust it.
void DecoupeurPhoto::addPhotos(int64_t regionBegin, int64_t regionEnd, int direction, SearchMode mode)
{
    std::vector<Region> pending{{regionBegin, regionEnd, direction}};
    while (!pending.empty())
    {
        const Region region = pending.back();
        pending.pop_back();
        // A region no longer than the shortest photo is dropped without a search.
        if (region.end - region.begin <= m_LMin || region.end <= region.begin)
            continue;
        int64_t begin = 0, end = 0;
        const double quality = nextPhoto(region.begin, region.end, region.direction, mode, begin, end);
        appendPhoto(begin, end, quality);
        FSEG_LOG0("Ajoute photo %d (%d à %d)\n", int(m_Photos.size() - 1), clampToInt32(begin),
                  clampToInt32(end));
        // The regions beside the photo stay inside this one and never repeat it,
        // so the search always ends.
        const Region after{std::max(end, region.begin), region.end, 0};
        // A photo at 300 to 420 in region 0 to 1000 leaves 420 to 1000, searched forwards, and 0
        // to 300, searched backwards. The direction tells at which end the known neighbour lies.
        const Region before{region.begin, std::min(begin, region.end), 1};
        if (!(after == region))
            pending.push_back(after);
        if (!(before == region))
            pending.push_back(before);
    }
}

void DecoupeurPhoto::logParameters() const
{
    FSEG_LOG0("ParamDecoup.dwFrontConvolution= %d", int(m_Param.dwFrontConvolution));
    FSEG_LOG0("ParamDecoup.dwNbMoyennes=       %d", int(m_Param.dwNbMoyennes));
    FSEG_LOG0("ParamDecoup.dwTailleConvolution=%d", int(m_Param.dwTailleConvolution));
    FSEG_LOG0("ParamDecoup.dwTailleIntervue=   %d", int(m_Param.dwTailleIntervue));
    FSEG_LOG0("ParamDecoup.dwTaillePhoto=      %d", int(m_Param.dwTaillePhoto));
    FSEG_LOG0("ParamDecoup.fCoefFront=         %.2f", m_Param.fCoefFront);
    FSEG_LOG0("ParamDecoup.fCoefInter=         %.2f", m_Param.fCoefInter);
    FSEG_LOG0("ParamDecoup.fCoefLongueur=      %.2f", m_Param.fCoefLongueur);
    FSEG_LOG0("ParamDecoup.fMoyenneMaxX=       %.2f", m_Param.fMoyenneMaxX);
    FSEG_LOG0("ParamDecoup.fMoyenneMinX=       %.2f", m_Param.fMoyenneMinX);
}

bool DecoupeurPhoto::placeOnKnownPositions(std::vector<SPhotoDecoupe>& out, int32_t nominalLength) const
{
    const int count = m_APSNbFrames;
    // Positions are used only when enabled and when there are exactly 15, 25 or 40 of them;
    // otherwise search carries on with the profile.
    if (!(m_dwTypeTraitement & DPTT_FRAME_POSITIONS) || (count != 15 && count != 25 && count != 40))
        return false;
    const int64_t meanPitch = (int64_t(m_Positions[count - 1]) - m_Positions[0]) / (count - 1);
    const int64_t pitch = int64_t(m_Param.dwTailleIntervue) + m_Param.dwTaillePhoto;
    FSEG_LOG0("Trouve %d vues ; lt = %d, lm = %d", count, clampToInt32(pitch), clampToInt32(meanPitch));
    // The mean distance between positions must lie within 3 percent of the nominal photo plus gap:
    // for 1000, from 971 to 1029. Positions that disagree with the film format are thus refused
    // before anything is added to out.
    if (!(pitch * 97 / 100 < meanPitch && meanPitch < pitch * 103 / 100))
        return false;
    const int64_t height = m_Strip.height;
    const int64_t length = nominalLength;
    for (int k = 0; k < count; ++k)
    {
        // The position is the photo's centre: row 500 with length 120 gives 440 to 560. At the
        // strip ends the photo is moved rather than shortened, so it keeps its length.
        int64_t begin = m_Positions[k] - length / 2;
        int64_t end = begin + length;
        if (begin < 0)
        {
            begin = 0;
            end = length;
        }
        if (end >= height)
        {
            end = height - 1;
            begin = end - length;
        }
        SPhotoDecoupe photo;
        photo.nDebut = clampToInt32(begin);
        photo.nFin = clampToInt32(end);
        out.push_back(std::move(photo));
        FSEG_LOG0("Ajoute photo %d : %d -> %d", k + 1, clampToInt32(begin), clampToInt32(end));
    }
    return true;
}

bool DecoupeurPhoto::search(const ParamDecoup& param, std::vector<SPhotoDecoupe>& out, SearchMode mode,
                            int32_t nominalLength, QualityStats* stats)
{
    const bool fine = mode == SearchMode::Fine;
    m_Photos.clear();
    out.clear();
    m_Param = param;
    // One and a half times the zero front of the kernel: a front of 10 gives 15 rows between a
    // convolution index and its strip row.
    m_Shift = (3 * int64_t(param.dwFrontConvolution)) / 2;
    // Lengths from 80 to 120 percent of nominal are searched, so 1000 gives 800 to 1200. These
    // bounds, like the shift, must be set before tooShort and buildScores.
    m_LMin = (8 * int64_t(param.dwTaillePhoto)) / 10;
    m_LMax = (12 * int64_t(param.dwTaillePhoto)) / 10;
    if (fine)
        logParameters();

    // Accepted positions replace the whole search, including the corrections of Fine mode, and the
    // statistics go back to their defaults.
    if (placeOnKnownPositions(out, nominalLength))
    {
        if (stats)
            *stats = QualityStats{};
        return true;
    }

    int64_t begin = 0, end = 0;
    double first = -1.0;
    if (!tooShort())
    {
        buildScores();
        first = firstPhoto(mode, begin, end);
    }
    if (first < 0)
    {
        FSEG_LOG2("Impossible de trouver une photo : le film est-il bien inséré ?");
        return false;
    }
    appendPhoto(begin, end, first);
    FSEG_LOG0("Ajoute première photo %d (%d à %d)\n", 0, clampToInt32(begin), clampToInt32(end));
    // On the left the known photo lies at the region's end, hence direction 1; on the right it
    // lies at the begin, hence 0.
    addPhotos(0, begin, 1, mode);
    addPhotos(end, m_N, 0, mode);
    if (m_Photos.empty())
    {
        FSEG_LOG2("On devrait avoir plus d'une photo ici !");
        return false;
    }

    out = m_Photos;
    // Photos were added in the order they were found, and the steps below need them in film order.
    // Equal begins keep the order of discovery.
    std::stable_sort(out.begin(), out.end(),
                     [](const SPhotoDecoupe& a, const SPhotoDecoupe& b) { return a.nDebut < b.nDebut; });

    if (stats)
    {
        // The figures cover the photos as found, before Fine mode removes, adds or moves any of
        // them.
        double smallest = out.front().fQualite, sum = 0.0;
        for (const SPhotoDecoupe& photo : out)
        {
            smallest = std::min(smallest, photo.fQualite);
            sum += photo.fQualite;
        }
        stats->fQualiteMin = smallest;
        stats->fQualiteMoy = sum / double(out.size());
    }

    if (fine)
    {
        if (m_dwTypeTraitement & DPTT_PHOTOS_OUBLIEES)
        {
            FSEG_LOG0("m_dwTypeTraitement [DPTT_PHOTOS_OUBLIEES]");
            const int64_t shortest = int64_t(nominalLength) * 80 / 100;
            for (size_t i = 0; i < out.size();)
            {
                // Photos under 80 percent of the nominal length are removed, so 1000 removes those
                // below 800. After an erase the next photo slides into index i, which is why i
                // advances only in the other branch.
                if (out[i].longueur() < shortest)
                {
                    FSEG_LOG0("Photo %d : erased because too short! [%d < %d*80%%]", int(i),
                              out[i].longueur(), nominalLength);
                    out.erase(out.begin() + int64_t(i));
                }
                else
                {
                    ++i;
                }
            }
            insertForgottenPhotos(out);
        }
        // Runs whatever the treatment flags are, after short photos are gone and forgotten ones
        // inserted. Reframing and known positions then work on its result, so the order matters.
        bringToLength(out, nominalLength);
        if (out.empty())
            return false;
        if (m_dwTypeTraitement & DPTT_DECADRAGE_VLS)
        {
            FSEG_LOG0("m_dwTypeTraitement [DPTT_DECADRAGE_VLS]");
            reframe(out);
        }
        // Reached with this flag set only when placeOnKnownPositions has refused the positions as
        // a full layout.
        if (out.size() > 1 && (m_dwTypeTraitement & DPTT_FRAME_POSITIONS))
        {
            FSEG_LOG0("m_dwTypeTraitement [DPTT_FRAME_POSITIONS]");
            replaceByKnownPositions(out);
        }
    }
    return !out.empty();
}

int DecoupeurPhoto::chooseFilmSize(const StripImage& strip, bool mediaAsIs, const ParamDecoup& param,
                                   int32_t nominalLength, int32_t nominalHeight, const float* ratios)
{
    // One preparation serves all trials: they differ only in photo length, which prepare does not
    // use.
    prepare(strip, mediaAsIs, param);
    m_IndexTailleFilm = -1;
    float bestMean = 0.0f;
    // A list that starts with its 0.0 end mark gives -1; this also protects the division below.
    if (ratios[0] == 0.0f)
        return m_IndexTailleFilm;
    const float inverse = 1.0f / ratios[0];
    for (int k = 0; ratios[k] != 0.0f; ++k)
    {
        ParamDecoup trial = param;
        // Lengths are scaled against ratio 0: with ratios 2 and 3 and a length of 1000, the trials
        // use 1000 and 1500. Each search overwrites m_Param, so the object is left with the values
        // of the last trial.
        trial.dwTaillePhoto = truncUnsigned(float(param.dwTaillePhoto) * ratios[k] * inverse);
        const int32_t length = truncSigned(float(nominalLength) * ratios[k] * inverse);
        FSEG_LOG0("TailleNominaleReele(%d,%d)\n", length, nominalHeight);
        std::vector<SPhotoDecoupe> photos;
        QualityStats result;
        if (!search(trial, photos, SearchMode::Coarse, length, &result))
            continue;
        FSEG_LOG0("ResultatTmp.fQualiteMoy=%f\n", result.fQualiteMoy);
        // The mean must be above 0 and strictly better, so on a tie the earlier ratio stays. If no
        // trial qualifies, the index remains -1.
        if (float(result.fQualiteMoy) > bestMean)
        {
            bestMean = float(result.fQualiteMoy);
            m_IndexTailleFilm = k;
            FSEG_LOG0("Nouvel m_IndexTailleFilm = %d\n", k);
        }
    }
    return m_IndexTailleFilm;
}

} // namespace fseg

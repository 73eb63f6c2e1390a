/*
 * Reads the small frame number barcodes that accompany the DX codes already found. search tries
 * readBand on a series of column bands, each time on a copy of the result, then repeats the band
 * with the most readable codes to write the real one. For each DX code, readBand averages the band
 * into a row profile, frameCodeCrossings finds the bar edges, findElements sorts their gaps into
 * wide and narrow, and a table gives the number. confirm then picks the code whose number fits its
 * distance to another. The begin fields of the result must be set beforehand.
 */
#include "FrameNumberBarcode.h"

#include "DxLog.h"
#include "FrameCodeTable.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace dx
{

namespace
{

// Bands are 12 columns wide but only 4 apart, so neighbours overlap; offsets 14, 18 .. 66 make 14
// trials.
constexpr int BAND_COLUMNS = 12;
constexpr int FIRST_OFFSET = 14;
constexpr int LAST_OFFSET = 66;
constexpr int OFFSET_STEP = 4;
constexpr int HALF_FRAME_ROWS = 264;
// These flags are set and cleared together, so a position is not reported without its number.
constexpr uint32_t FRAME_BITS = DX_HAS_DX_POSITION | DX_HAS_FRAME_NUMBER | DX_HAS_SEMI_FRAME;

const char* const DASHES = "    SDX / --------------------------------------------------";

// Nearest whole number of steps, with the same rounding on both signs: for a step of 264, 400
// gives 532 / 264 = 2 and -400 gives -2.
int expectedStep(int dist, int half, int step)
{
    return dist >= 0 ? (dist + half) / step : (dist - half) / step;
}

} // namespace

// Finds the rows where the profile is steepest, which are the edges between bars and spaces. Fewer
// than four samples give an empty list.
std::vector<int> frameCodeCrossings(std::vector<double> p)
{
    const int r = int(p.size());
    std::vector<int> crossings;
    if (r - 1 < 3)
        return crossings;

    // Averages come from an untouched copy, since smoothing in place would feed already smoothed
    // values into the next one. The first two and last three samples stay as they are.
    const std::vector<double> raw = p;
    for (int i = 2; i <= r - 4; ++i)
        p[i] = (raw[i - 2] + raw[i - 1] + raw[i] + raw[i + 1] + raw[i + 2]) / 5.0;

    std::vector<double> d(r, 0.0);
    for (int i = 0; i <= r - 2; ++i)
        d[i] = p[i + 1] - p[i];
    double mean = 0.0;
    for (double v : d)
        mean += v;
    mean /= r;
    double squares = 0.0;
    for (double v : d)
        squares += (v - mean) * (v - mean);
    const double sigma = std::sqrt(squares / r);
    // Slopes within one standard deviation of the mean count as noise and become zero, leaving the
    // strong edges. A flat profile ends up all zero and gives no crossing.
    for (double& v : d)
        if (v >= mean - sigma && v <= mean + sigma)
            v = 0.0;

    const std::vector<double> unsmoothed = d;
    for (int i = 1; i <= r - 3; ++i)
        d[i] = (unsmoothed[i - 1] + unsmoothed[i] + unsmoothed[i + 1]) / 3.0;

    std::vector<double> e(r, 0.0);
    for (int i = 0; i <= r - 2; ++i)
        e[i] = d[i + 1] - d[i];

    for (int i = 2; i <= r - 2; ++i)
    {
        // The slope peaks where its own change turns sign. Summing two values on either side
        // steadies the test: 2, 2, -2, -2 gives 4 * -4, a crossing. Stopping at r - 2 keeps e[i +
        // 1] in range.
        if ((e[i - 2] + e[i - 1]) * (e[i] + e[i + 1]) >= 0)
            continue;
        // One edge can pass the test on two neighbouring rows; of 40 and 41 only 40 is kept.
        if (!crossings.empty() && crossings.back() == i - 1)
            continue;
        crossings.push_back(i);
    }
    return crossings;
}

void FrameNumberBarcode::search(SDxCode& result) const
{
    DX_LOG1("%s", DASHES);
    DX_LOG0("    SDX / recherche et décodage des %d frame numbers", m_codes.nb);
    int bestCount = 0;
    int bestOffset = DEFAULT_OFFSET;
    for (int offset = FIRST_OFFSET; offset <= LAST_OFFSET; offset += OFFSET_STEP)
    {
        // Works on a copy because a failed read clears the frame flags and changes the number.
        SDxCode trial = result;
        const int count = readBand(offset, trial, false);
        // The strict comparison keeps the smallest offset among equal counts.
        if (count > bestCount)
        {
            bestCount = count;
            bestOffset = offset;
        }
    }
    if (bestCount > 0)
    {
        DX_LOG1("    SDX / found %d frame number at position %d", bestCount, bestOffset);
        readBand(bestOffset, result, true);
    }
    else
    {
        DX_LOG1("    SDX / no frame numbers, using default position (30)");
        // With no readable band this still runs, so that a failed read leaves the frame flags
        // cleared.
        readBand(DEFAULT_OFFSET, result, true);
    }
    DX_LOG1("%s", DASHES);
}

void FrameNumberBarcode::readProfile(int offset, int firstRow, int rows, bool beginTop,
                                     std::vector<double>& profile) const
{
    // beginTop means the DX interface lies in the left half, and the band is then taken near the
    // right edge, otherwise near the left. Offset 14 covers columns 4..15 on the left, or 383..394
    // on the right of a 400 column strip.
    const int firstColumn = beginTop ? m_strip.width - offset - 3 : offset - 10;
    profile.assign(size_t(rows), 0.0);
    for (int i = 0; i < rows; ++i)
    {
        int sum = 0;
        for (int x = firstColumn; x < firstColumn + BAND_COLUMNS; ++x)
            sum += m_strip.value10(x, firstRow + i, Layer::Green);
        profile[size_t(i)] = double(sum) / BAND_COLUMNS;
    }
}

bool FrameNumberBarcode::findElements(const std::vector<int>& crossings, bool beginLeft,
                                      std::array<int, ELEMENTS>& elements) const
{
    std::vector<int> gaps;
    for (size_t q = 0; q + 1 < crossings.size(); ++q)
        gaps.push_back(crossings[q + 1] - crossings[q]);
    double mean = 0.0;
    for (int g : gaps)
        mean += g;
    // Needs at least two crossings, which readBand checks, or this would divide by zero.
    mean /= double(gaps.size());

    size_t runStart = 0;
    size_t runLength = 0;
    bool found = false;
    for (size_t q = 0; q < gaps.size() && !found; ++q)
    {
        // A gap over twice the mean cannot belong to the code, so the run starts anew behind it.
        // The first run of ELEMENTS gaps wins.
        if (gaps[q] > 2.0 * mean)
        {
            runLength = 0;
            runStart = q + 1;
            continue;
        }
        found = ++runLength >= size_t(ELEMENTS);
    }
    if (!found)
        return false;
    for (int q = 0; q < ELEMENTS; ++q)
    {
        // With a mean of 10, a gap of 14 is wide and reads 1, a gap of 7 reads 0. Codes met from
        // their far end are mirrored, so element 0 is the start in both cases.
        const int element = gaps[runStart + size_t(q)] > mean ? 1 : 0;
        elements[size_t(beginLeft ? q : ELEMENTS - 1 - q)] = element;
    }
    return true;
}

int FrameNumberBarcode::readBand(int offset, SDxCode& result, bool final) const
{
    const int length = m_codes.codeLength;
    const int rows = static_cast<int>(26.0 * length / 23.0);
    const bool beginLeft = result.bBeginLeft != 0;
    const bool beginTop = result.bBeginTop != 0;
    std::vector<Recorded> recorded;
    bool unreadable = false;

    for (int k = 0; k < m_codes.nb && !unreadable; ++k)
    {
        // The window is 26/23 of the code length, and the extra lies before the code when
        // beginLeft is set, else after it. For length 230 at position 1000, rows is 260; back is
        // 145 and firstRow 970, or 115 and 1000.
        const int back = beginLeft ? static_cast<int>(29.0 * length / 23.0) / 2 : length / 2;
        const int firstRow = static_cast<int>(length / 2 + m_codes.position[k]) - back;
        if (firstRow < 0 || firstRow + rows >= m_strip.height)
        {
            if (final)
                DX_LOG2("    SDX / le code barre %d n'est pas décodé (hors de l'image)", k);
            continue;
        }
        std::vector<double> profile;
        readProfile(offset, firstRow, rows, beginTop, profile);
        const std::vector<int> crossings = frameCodeCrossings(profile);
        if (rows - 1 < 3 || crossings.size() < 2)
        {
            // Gives up the whole band, including codes already recorded, while the failures
            // further down skip just one code.
            unreadable = true;
            break;
        }

        std::array<int, ELEMENTS> elements{};
        if (!findElements(crossings, beginLeft, elements))
        {
            if (final)
                DX_LOG1("    SDX / le frame number ne peut pas être décodé");
            continue;
        }
        if (final)
        {
            std::string text;
            for (int e : elements)
                text += e ? '#' : '_';
            DX_LOG1("    SDX / décodage du frame number : %s", text.c_str());
        }
        // A code has to start with 1, 0 and end with 0, 0; this catches runs that began at the
        // wrong edge.
        if (elements[0] != 1 || elements[1] != 0 || elements[11] != 0 || elements[12] != 0)
        {
            if (final)
            {
                DX_LOG1("    SDX / Erreur probable de décodage (marqueurs début/fin)");
                DX_LOG1("    SDX / le frame number ne peut pas être décodé");
            }
            continue;
        }
        unsigned value = 0;
        int ones = 0;
        for (int i = 2; i <= 10; ++i)
        {
            // Element 2 lands in bit 8 and element 10 in bit 0: ones at elements 2, 3 and 10 give
            // 0x181.
            value = (value << 1) | unsigned(elements[size_t(i)]);
            ones += elements[size_t(i)];
        }
        if (ones != 3)
        {
            if (final)
            {
                DX_LOG1("    SDX / Erreur CERTAINE de décodage (bitcount != 3)");
                DX_LOG1("    SDX / le frame number ne peut pas être décodé");
            }
            continue;
        }
        int frame = 0, half = 0;
        if (!lookUpFrameCode(value, frame, half))
            continue;
        recorded.push_back({frame, half, static_cast<int>(m_codes.position[k])});
        if (final)
            DX_LOG0("    SDX / added hxcode = %03X (%d%s)", value, frame, half ? "A" : "");
    }

    if (!unreadable && !recorded.empty())
    {
        // A trial needs only the count, so it leaves before the result is touched.
        if (!final)
            return int(recorded.size());
        bool agreed = false;
        const Recorded& used = recorded[size_t(confirm(recorded, agreed))];
        result.nFrameNumber = used.frame;
        result.bSemiFrame = used.half;
        result.DxPosition.nBegin = used.row + DX_POSITION_SHIFT;
        result.DxPosition.nEnd = result.DxPosition.nBegin + DX_POSITION_LENGTH;
        DX_LOG1("    SDX / using frame number %d%s", used.frame, used.half ? "A" : "");
        if (!agreed)
            DX_LOG1("    SDX / barcode uses only one informations (not sure of the result)");
        result.dwFlags |= FRAME_BITS;
        return int(recorded.size());
    }

    // The number 1 is a mere filler: with its flag cleared, getBarcode does not pass it on.
    result.dwFlags &= ~FRAME_BITS;
    result.nFrameNumber = 1;
    result.bSemiFrame = 0;
    if (final)
        DX_LOG2("    SDX / cannot find any frame number");
    return 0;
}

// Returns the index of the first code whose number fits its distance to a later one, or 0 when
// none does, so the list must not be empty. Frame 5 at row 100 and frame 6 at row 640 with
// direction 1 agree: d is 2 and (540 + 132) / 264 is 2.
int FrameNumberBarcode::confirm(const std::vector<Recorded>& recorded, bool& agreed) const
{
    agreed = false;
    int used = 0;
    const int count = int(recorded.size());
    for (int i = 0; i < count; ++i)
    {
        for (int j = i + 1; j < count; ++j)
        {
            const Recorded& a = recorded[size_t(i)];
            const Recorded& b = recorded[size_t(j)];
            const int d = (2 * (b.frame - a.frame) + b.half - a.half) * m_codes.direction;
            const int dr = expectedStep(b.row - a.row, HALF_FRAME_ROWS / 2, HALF_FRAME_ROWS);
            if (d != dr)
                continue;
            DX_LOG0("    SDX / On ajoute un couple : %d %d (d = %d dr = %d)", j, i, d, dr);
            if (!agreed)
                used = i;
            agreed = true;
            // Debug mode checks the remaining pairs for the log only; used no longer changes.
            if (!m_debug)
                return used;
        }
    }
    return used;
}

} // namespace dx

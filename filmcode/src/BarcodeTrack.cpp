/*
 * Decodes the bits of an edge barcode from two brightness profiles read side by side along the
 * strip, one carrying a clock and the other the data. readTrackProfiles samples both profiles and
 * gives them to readTrack, which extracts edges, looks for runs of regular clock edges, then reads
 * the data level in the middle of each clock interval. Positions are sample indexes from the first
 * row read, until readTrackProfiles turns them into image rows. Nothing is kept between calls.
 */
#include "BarcodeTrack.h"

#include "DxLog.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace dx
{

namespace
{

// Number of clock edges for kinds 0 to 3. A code has one bit per interval between edges, so 15,
// 23, 33 or 39 bits.
constexpr int CLOCK_EDGES[] = {16, 24, 34, 40};
constexpr int MARK = 10;

int truncate(double value)
{
    return static_cast<int>(value);
}

// Finds each stretch of e beyond the threshold and places one edge midway between its two
// interpolated crossings. With threshold 2, going from 1 to 3 between samples 4 and 5 opens at
// 4.5, and from 3 to 1 between 7 and 8 closes at 7.5: the edge is at 6.0. A stretch still open at
// the end gives no edge.
void collectPulses(const std::vector<float>& e, float threshold, int sign, std::vector<Edge>& edges)
{
    const int n = int(e.size());
    double opening = 0.0;
    for (int i = 1; i <= n - 2; ++i)
    {
        const float a = e[i], b = e[i + 1];
        const bool opens = sign > 0 ? (a < threshold && b >= threshold) : (a > threshold && b <= threshold);
        const bool closes = sign > 0 ? (a > threshold && b <= threshold) : (a < threshold && b >= threshold);
        if (!opens && !closes)
            continue;
        // The tests above make a and b differ, so the division is always defined.
        const double x = i + (threshold - a) / double(b - a);
        if (opens)
        {
            opening = x;
        }
        else
        {
            edges.push_back({float((opening + x) / 2.0), sign});
            opening = 0.0;
        }
    }
}

// Accepts count edges that alternate in sign from a positive one and stay under 8 samples per
// interval on average: 16 edges must fit within 120 samples. The caller ensures that j + count
// does not pass the end.
bool isClockRun(const std::vector<Edge>& edges, int j, int count)
{
    const float limit = edges[j].position + 8.0f * float(count - 1);
    for (int k = 0; k < count; ++k)
    {
        if (edges[j + k].position >= limit)
            return false;
        if (edges[j + k].sign != (k % 2 == 0 ? 1 : -1))
            return false;
    }
    return true;
}

int voteDirection(const std::vector<Edge>& edges, const std::vector<ClockCandidate>& candidates, int count,
                  double period)
{
    int forward = 0, others = 0;
    for (const ClockCandidate& c : candidates)
    {
        // The edge just after the run. The counts are even and runs start positive, so edges[k -
        // 2] is the run's last positive edge.
        const size_t k = size_t(c.firstEdge + count);
        int vote = 0;
        if (k < edges.size() && edges[k].sign > 0)
        {
            const double g = edges[k].position - edges[k - 2].position;
            // A forward code has its next positive edge about four periods later: with period 5,
            // between 17.5 and 22.5 samples.
            vote = (g > 3.5 * period && g < 4.5 * period) ? 1 : -1;
        }
        if (vote == 1)
            ++forward;
        else
            ++others;
    }
    // A missing edge counts against forward just like a wrong gap. 0 means a tie, which a single
    // candidate cannot produce.
    if (forward > others)
        return 1;
    return forward == others ? 0 : -1;
}

std::string bitText(const uint8_t* bits, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += bits[i] ? '#' : '_';
    return text;
}

} // namespace

int clockEdgeCount(int kind)
{
    return CLOCK_EDGES[std::clamp(kind, 0, 3)];
}

// Smooths the profile, differentiates it, smooths again, and keeps the slopes that stand out from
// the profile's own noise. A positive edge is a rise in brightness, a negative one a fall.
std::vector<Edge> extractEdges(const float* p, int n)
{
    std::vector<Edge> edges;
    // The end formulas below read four samples, so fewer cannot be handled.
    if (!p || n < 4)
        return edges;
    std::vector<float> s(n), d(n), e(n);
    for (int i = 2; i <= n - 3; ++i)
        s[i] = (p[i - 2] + p[i - 1] + p[i] + p[i + 1] + p[i + 2]) / 5.0f;
    s[0] = (p[0] + p[1] + p[2]) / 3.0f;
    s[1] = (p[0] + p[1] + p[2] + p[3]) / 4.0f;
    s[n - 2] = (p[n - 4] + p[n - 3] + p[n - 2] + p[n - 1]) / 4.0f;
    s[n - 1] = (p[n - 3] + p[n - 2] + p[n - 1]) / 3.0f;

    for (int i = 1; i < n; ++i)
        d[i] = 10.0f * (s[i] - s[i - 1]);
    d[0] = d[1];

    for (int i = 1; i <= n - 2; ++i)
        e[i] = (d[i - 1] + d[i] + d[i + 1]) / 3.0f;
    e[0] = (d[0] + d[1]) / 2.0f;
    e[n - 1] = (d[n - 2] + d[n - 1]) / 2.0f;

    double sum = 0.0;
    for (float v : e)
        sum += v;
    const double mean = sum / n;
    double squares = 0.0;
    for (float v : e)
        squares += (v - mean) * (v - mean);
    const double sigma = std::sqrt(squares / (n - 1));

    // The flattened band lies inside the 0.9 thresholds, so it neither adds nor removes a pulse
    // but shifts the interpolated crossings. With mean 0 and sigma 10, a 5 before an 18 becomes 0
    // and the crossing moves from 0.31 to 0.5 of the step.
    for (float& v : e)
        if (v > mean - 0.8 * sigma && v < mean + 0.8 * sigma)
            v = float(mean);

    collectPulses(e, float(mean + 0.9 * sigma), 1, edges);
    collectPulses(e, float(mean - 0.9 * sigma), -1, edges);
    // The positive edges were all collected before the negative ones; the clock search needs them
    // interleaved by position.
    std::stable_sort(edges.begin(), edges.end(),
                     [](const Edge& a, const Edge& b) { return a.position < b.position; });
    if (edges.size() > size_t(MAX_EDGES))
        edges.resize(MAX_EDGES);
    return edges;
}

ClockSearch searchClock(const std::vector<Edge>& edges, int kindMax, int kindMin)
{
    ClockSearch search;
    const int edgeCount = int(edges.size());
    // Goes from the longest kind down, because a 40-edge clock also contains runs of 16, 24 and
    // 34. The first kind with a match ends the search.
    for (int kind = kindMax; kind >= kindMin; --kind)
    {
        search.kind = kind;
        const int count = clockEdgeCount(kind);
        for (int j = 0; j <= edgeCount - count && int(search.candidates.size()) < MAX_CODES; ++j)
        {
            if (!isClockRun(edges, j, count))
                continue;
            // Mean spacing of the run: 16 edges from 10 to 85 give 75 / 15 = 5. Any gap over 7.5
            // then rejects the run, which catches a missing stretch that the average hides.
            const float period = (edges[j + count - 1].position - edges[j].position) / float(count - 1);
            bool regular = true;
            for (int k = 1; k < count && regular; ++k)
                regular = edges[j + k].position - edges[j + k - 1].position <= 1.5f * period;
            if (regular)
                search.candidates.push_back({edges[j].position, period, j});
        }
        if (!search.candidates.empty())
            break;
    }
    return search;
}

CBDecodes readTrack(const float* clock, const float* data, int n, int kindMax, int kindMin)
{
    CBDecodes result;
    const std::vector<Edge> clockEdges = extractEdges(clock, n);
    const ClockSearch search = searchClock(clockEdges, kindMax, kindMin);
    result.kind = search.kind;
    if (search.candidates.empty())
        return result;

    const int count = clockEdgeCount(search.kind);
    const int bitCount = count - 1;
    double period = 0.0;
    // One period averaged over the candidates serves for all of them.
    for (const ClockCandidate& c : search.candidates)
        period += c.period;
    period /= double(search.candidates.size());

    result.direction = voteDirection(clockEdges, search.candidates, count, period);
    result.nb = int(search.candidates.size());
    std::vector<double> position(result.nb);
    // Moves from the first edge to the middle of the first interval, where the data level is read:
    // an edge at 10 with period 5 gives 12.5, and marks at samples 12, 17, 22 and so on.
    for (int c = 0; c < result.nb; ++c)
        position[c] = search.candidates[c].position + period / 2.0;

    std::vector<int> marks(n, 0);
    for (int c = 0; c < result.nb; ++c)
        for (int k = 1; k <= count - 1; ++k)
            marks[std::clamp(truncate(position[c] + (k - 1) * period), 0, n - 1)] = MARK;

    std::vector<int> edgeMap(n, 0);
    for (const Edge& edge : extractEdges(data, n))
        edgeMap[std::clamp(truncate(edge.position), 0, n - 1)] = edge.sign;

    std::vector<int> levels(n, 0);
    // The level holds from one data edge to the next: a fall in brightness sets it to MARK, read
    // as bit 1, and a rise sets it to 0. It starts at 0 and carries over from one candidate to the
    // next.
    int level = 0;
    for (int c = 0; c < result.nb; ++c)
    {
        const int begin = truncate(position[c] - 3.0);
        const int end = truncate(position[c] + (count - 1) * period + 3.0);
        // Only logs; the loop below stops at n by itself.
        if (end > n)
            DX_LOG2("on evite un \"damage after block\" apr\xC3\xA8s la position %d (%d)", n, end);
        for (int i = std::max(begin, 0); i < std::min(end, n); ++i)
        {
            if (edgeMap[i] > 0)
                level = 0;
            else if (edgeMap[i] < 0)
                level = MARK;
            levels[i] = level;
        }
    }

    for (int c = 0; c < result.nb; ++c)
    {
        const int first = std::max(truncate(position[c]) - 1, 0);
        const int last = std::min(truncate(truncate((count - 1) * period) + position[c]) + 1, n - 1);
        int bit = 0;
        for (int i = first; i <= last && bit < MAX_BITS; ++i)
            if (marks[i] == MARK)
                result.datas[c][bit++] = levels[i] > 0 ? 1 : 0;
        // A code read backwards is turned round, so callers get the bits in the same order for
        // both directions.
        if (result.direction == -1)
            std::reverse(result.datas[c], result.datas[c] + bitCount);
        // Steps back from the middle of the first interval to 5 periods before the first clock
        // edge when forward, 3 otherwise, ties included. With that edge at 40 and period 5, 42.5
        // becomes 15 or 25.
        position[c] -= (result.direction == 1 ? 5.5 : 3.5) * period;
        result.position[c] = float(position[c]);
    }
    result.codeLength = truncate((count + 7) * period);
    return result;
}

CBDecodes readTrackProfiles(const StripView& strip, int topColumn, int bottomColumn, Layer layer,
                            int firstRow, int rowCount, int kindMax, int kindMin)
{
    const int height = strip.height;
    const int y0 = std::max(firstRow, 0);
    // A rowCount of 0 means down to the bottom, and a longer request is cut there: 20 rows from
    // row 90 of 100 leave 10.
    int rows = rowCount == 0 ? height - y0 : std::min(rowCount, height - y0);
    if (rows <= 0)
        return CBDecodes{};

    std::vector<float> a(rows), b(rows);
    for (int i = 0; i < rows; ++i)
    {
        const int r = y0 + i;
        // The column follows a slanted line over the full height, whatever the first row: from 40
        // at the top to 60 at the bottom, row 50 of 100 uses column 50.
        const double t = double(r) / double(height);
        const int c = truncate((1.0 - t) * topColumn + t * bottomColumn);
        int sumA = 0, sumB = 0;
        // Averages five columns on each side, 3 to 7 away from the line, leaving out the columns
        // closest to it where the two tracks meet.
        for (int k = 3; k <= 7; ++k)
        {
            sumA += strip.value8(c - k, r, layer);
            sumB += strip.value8(c + k, r, layer);
        }
        a[i] = float(sumA) / 5.0f;
        b[i] = float(sumB) / 5.0f;
    }
    // The track towards the image's centre carries the clock.
    const bool leftSide = std::max(topColumn, bottomColumn) <= strip.width / 2;
    CBDecodes result = leftSide ? readTrack(b.data(), a.data(), rows, kindMax, kindMin)
                                : readTrack(a.data(), b.data(), rows, kindMax, kindMin);
    // readTrack counts from the first row sampled, so y0 is added back to give image rows.
    for (int c = 0; c < result.nb; ++c)
        result.position[c] += float(y0);

    if (result.nb >= 1)
    {
        DX_LOG0("CBDecodes.nb = %d", result.nb);
        const int bitCount = clockEdgeCount(result.kind) - 1;
        for (int c = 0; c < result.nb; ++c)
            DX_LOG0("position[%d] = %.4f datas[%d] = %s", c, double(result.position[c]), c,
                    bitText(result.datas[c], bitCount).c_str());
    }
    return result;
}

} // namespace dx

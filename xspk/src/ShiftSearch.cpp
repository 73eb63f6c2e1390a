/*
 * Finds how far the colour image must move to lie on the raw infrared mask by summing grey times
 * mark darkness for each candidate displacement and keeping the largest sum. prepare must run
 * before search: it draws the grey of the windows into the borrowed storage, and search names
 * windows by their index in that list. search fills a table of scores, possibly on several
 * threads, then picks the winner in one sequential pass.
 */
#include "ShiftSearch.h"

#include <algorithm>

namespace xspk
{

// The images and the grey storage are held by reference, so they must outlive the search object.
ShiftSearch::ShiftSearch(const ColourPlanes& rgb, const MaskPlane& rawMask, int markedMean,
                         spk::ReusedBytes& greyStorage)
    : m_rgb(rgb), m_greyStorage(greyStorage), m_mask(rawMask), m_markedMean(markedMean)
{
}

void ShiftSearch::prepare(const std::vector<SearchWindow>& windows)
{
    const int width = m_rgb.width();
    const int height = m_rgb.height();
    m_windows.clear();
    size_t samples = 0;
    for (const SearchWindow& w : windows)
    {
        SearchWindow drawn{std::max(w.left, 0), std::max(w.top, 0), std::min(w.right, width),
                           std::min(w.bottom, height)};
        // A window wholly outside the image would have a negative width or height, which would
        // wrap when cast to size_t. Emptied, it takes no samples but keeps its place, so later
        // window indices stay right.
        if (drawn.left >= drawn.right || drawn.top >= drawn.bottom)
            drawn = {0, 0, 0, 0};
        // The offset counts samples, not bytes.
        m_windows.push_back({w, drawn, samples});
        samples += size_t(drawn.right - drawn.left) * size_t(drawn.bottom - drawn.top);
    }
    m_grey = reinterpret_cast<uint16_t*>(m_greyStorage.take(std::max<size_t>(samples, 1) * sizeof(uint16_t)));
    for (const Prepared& p : m_windows)
    {
        uint16_t* out = m_grey + p.offset;
        for (int y = p.drawn.top; y < p.drawn.bottom; ++y)
            for (int x = p.drawn.left; x < p.drawn.right; ++x)
                *out++ = uint16_t(m_rgb.grey(x, y));
    }
}

Shift ShiftSearch::search(size_t firstWindow, size_t endWindow, Shift start, SearchRange range,
                          spk::Threads threads) const
{
    // A range of 3 gives six candidates, start - 3 to start + 2. A zero or negative range gives
    // none, and start is returned.
    const int columns = std::max(0, 2 * range.x);
    const int rows = std::max(0, 2 * range.y);
    std::vector<double> scores(size_t(columns) * size_t(rows));
    // Each candidate has its own slot in the table, so the threads need no lock.
    spk::forBands(threads, columns, 1,
                  [&](int first, int end)
                  {
                      for (int i = first; i < end; ++i)
                          for (int j = 0; j < rows; ++j)
                              scores[size_t(i) * size_t(rows) + size_t(j)] =
                                  score(firstWindow, endWindow, start.x - range.x + i, start.y - range.y + j);
                  });
    Shift best = start;
    double bestScore = 0;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
        {
            const double s = scores[size_t(i) * size_t(rows) + size_t(j)];
            // The strict comparison keeps the earliest of equal scores, and start when all are 0.
            if (s > bestScore)
            {
                bestScore = s;
                best = {start.x - range.x + i, start.y - range.y + j};
            }
        }
    return best;
}

namespace
{

// One window row's terms. 256 of them fit 32 bits (65535 x 255 x 256 < 2^32): summed in 32-bit
// lanes by runs of 256, which the compiler puts on vectors.
[[gnu::always_inline]] inline uint64_t rowScoreOf(const uint16_t* __restrict grey,
                                                  const uint8_t* __restrict mask, int n, int markedMean)
{
    uint64_t sum = 0;
    // Turns "not above markedMean" into a plain less-than. With markedMean 40 the limit is 41: a
    // mask value of 40 weighs 215, one of 41 weighs nothing.
    const uint16_t mean = uint16_t(std::clamp(markedMean + 1, 0, 256));
    for (int start = 0; start < n; start += 256)
    {
        const int end = std::min(n, start + 256);
        uint32_t run = 0;
        for (int x = start; x < end; ++x)
        {
            const uint16_t m = mask[x];
            const uint16_t weight = m < mean ? uint16_t(255 - m) : uint16_t(0);
            run += uint32_t(grey[x]) * uint32_t(weight);
        }
        sum += run;
    }
    return sum;
}

uint64_t rowScorePlain(const uint16_t* grey, const uint8_t* mask, int n, int markedMean)
{
    return rowScoreOf(grey, mask, n, markedMean);
}

// The same whole numbers on wider vectors where the processor has them.
[[gnu::target("avx2")]] uint64_t rowScoreAvx2(const uint16_t* grey, const uint8_t* mask, int n,
                                              int markedMean)
{
    return rowScoreOf(grey, mask, n, markedMean);
}

uint64_t rowScore(const uint16_t* grey, const uint8_t* mask, int n, int markedMean)
{
    // The processor is asked once; a function static is initialised safely even when several
    // scoring threads arrive together.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? rowScoreAvx2(grey, mask, n, markedMean) : rowScorePlain(grey, mask, n, markedMean);
}

} // namespace

// Each term is a whole number below 2^24 and the windows hold far fewer than 2^29 pixels: summed as
// integers, the score is the exact value that summing them in doubles gives.
double ShiftSearch::score(size_t firstWindow, size_t endWindow, int dx, int dy) const
{
    const int width = m_mask.width();
    const int height = m_mask.height();
    const int markedMean = m_markedMean;
    int64_t sum = 0;
    for (size_t k = firstWindow; k < endWindow; ++k)
    {
        const Prepared& p = m_windows[k];
        const SearchWindow& w = p.asked;
        // These limits keep both x and x + dx inside the planes: at width 100, dx = -5 starts at
        // column 5 and dx = 5 ends before column 95. They come from the mask's size, so the mask
        // must not be larger than the colour image whose grey was drawn.
        const int left = std::max({w.left, 0, -dx});
        const int right = std::min({w.right, width, width - dx});
        const int top = std::max({w.top, 0, -dy});
        const int bottom = std::min({w.bottom, height, height - dy});
        if (left >= right)
            continue;
        const size_t drawnWidth = size_t(p.drawn.right - p.drawn.left);
        // Grey rows run top-down and mask rows bottom-up, so the mask row is looked up through
        // at() for every y.
        for (int y = top; y < bottom; ++y)
            sum += int64_t(rowScore(m_grey + p.offset + size_t(y - p.drawn.top) * drawnWidth +
                                        size_t(left - p.drawn.left),
                                    &m_mask.at(0, y + dy) + dx + left, right - left, markedMean));
    }
    return double(sum);
}

} // namespace xspk

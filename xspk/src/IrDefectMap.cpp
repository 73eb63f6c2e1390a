#include "IrDefectMap.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <system_error>

namespace xspk
{

namespace
{

// Search ranges by the mask's height.
constexpr int kLargeFrameHeight = 2000;
constexpr SearchRange kGlobalRange{10, 15};
constexpr SearchRange kGlobalRangeLarge{15, 25};
constexpr SearchRange kBlockRange{2, 3};
constexpr SearchRange kBlockRangeLarge{4, 5};

// Aligned marks this close to the infrared plane's edges are left out.
constexpr int kAlignedBorderLow = 3;

// Rows of pixels per band of the passes over the planes.
constexpr int kMaskBandRows = 32;

// The marks of a run of pixels; unmarked ones leave the pixel as it is.
void takeMarks(const uint8_t* __restrict in, uint8_t* __restrict out, int n)
{
    for (int x = 0; x < n; ++x)
        out[x] = in[x] < kUnmarked ? in[x] : out[x];
}

// The grey deviation is one long floating-point sum in pixel order. The colour sums' grey sums, else
// a sum by bands, give its float nearly always; else the sum in order runs on a thread of its own
// beside the mask's building, or here when no thread may be started.
std::future<float> greyDeviationBeside(const ColourPlanes& rgb, const GreySums& sums, double greyMean,
                                       spk::Threads threads)
{
    if (const std::optional<float> deviation = greyDeviationProved(rgb, sums, greyMean, threads))
    {
        std::promise<float> known;
        known.set_value(*deviation);
        return known.get_future();
    }
    if (threads == spk::Threads::Machine)
    {
        try
        {
            return std::async(std::launch::async, [rgb, greyMean] { return greyDeviation(rgb, greyMean); });
        }
        catch (const std::system_error&)
        {
        }
    }
    std::promise<float> now;
    now.set_value(greyDeviation(rgb, greyMean));
    return now.get_future();
}

bool marked(const BytePlane& mask, int x, int y)
{
    return mask.at(x, y) < kUnmarked;
}

void sendToSink(SPKImageSink sink, const char* name, MaskPlane& mask, const ALGImage& infrared)
{
    if (!sink)
        return;
    const ALGImage image = mask.descriptor(infrared);
    sink(name, &image);
}

} // namespace

CIrDefectMap::CIrDefectMap(int filmCarrierType, int resolution, RegistrationCache& cache,
                           spk::Threads threads, XspkWorkspace* workspace)
    : m_filmCarrierType(filmCarrierType), m_resolution(resolution), m_cache(cache), m_threads(threads),
      m_ownWorkspace(workspace ? nullptr : std::make_unique<XspkWorkspace>()),
      m_workspace(workspace ? workspace : m_ownWorkspace.get())
{
}

bool CIrDefectMap::Build(const ALGImage& rgbImage, const ALGImage& infraredImage, MaskPlane& mask,
                         XspkParams& params, SPKImageSink debugSink)
{
    const ColourPlanes rgb(rgbImage);
    BytePlane infrared = infraredPlane(infraredImage);
    const int width = infrared.width();
    const int height = infrared.height();
    if (!MakeGrid(width, height))
        return false;

    double greyMean = 0;
    GreySums greySums;
    m_colour = colourSums(rgb, m_threads, greyMean, &greySums);
    std::future<float> greyStdDev = greyDeviationBeside(rgb, greySums, greyMean, m_threads);
    m_infrared = infraredStatistics(infrared, m_threads);

    MaskPlane raw(width, height, infrared.bytesPerRow(), m_workspace->raw);
    BuildRawMask(infrared, raw);
    CentreBandPoints(raw);

    ShiftSearch search(rgb, raw, m_markedMean, m_workspace->grey);
    FindGlobalShift(search, width, height);
    FindBlockShifts(search, width, height);
    StoreInCache();

    MaskPlane aligned(width, height, infrared.bytesPerRow(), m_workspace->aligned);
    AlignMask(raw, aligned);
    RedTest(rgb, aligned);
    sendToSink(debugSink, "IR_FINALIZED.bmp", aligned, infraredImage);
    mask.clear();
    Widen(aligned, mask);
    sendToSink(debugSink, "IR_DEFECTS.bmp", mask, infraredImage);

    m_colour.greyStdDev = greyStdDev.get();
    params.greyMean = m_colour.greyMean;
    params.greyStdDev = m_colour.greyStdDev;
    params.markedInfraredMean = float(m_markedMean);
    params.infraredStdDev = float(m_infrared.stdDev);
    return true;
}

// Nine block rows and about as many columns per row height as the frame is
// wide; a plane too small for that grid has no blocks to register.
bool CIrDefectMap::MakeGrid(int width, int height)
{
    m_grid.columns = int(18 * uint64_t(width) / (2 * uint64_t(height))) + 1;
    m_grid.width = width / m_grid.columns;
    m_grid.height = height / BlockGrid::kRows;
    if (m_grid.width == 0 || m_grid.height == 0)
        return false;
    m_grid.marginX = m_grid.width / 8;
    m_grid.marginY = m_grid.height / 8;
    const size_t blocks = size_t(m_grid.columns) * BlockGrid::kRows;
    m_blockPoints.assign(blocks, ContrastPoint{});
    m_blockShifts.assign(blocks, Shift{});
    for (int row = 0; row < BlockGrid::kRows; ++row)
        for (int column = 0; column < m_grid.columns; ++column)
            m_blockPoints[blockIndex(column, row)] = {column * m_grid.width + m_grid.width / 2,
                                                      row * m_grid.height + m_grid.height / 2, 0};
    return true;
}

namespace
{

// One row of the raw mask: a pixel darker than dark, on an edge darker than the pixel above or to its
// left by more than edge, is marked with its value and replaced by the mean of those two. row is
// rewritten left to right, so that each pixel sees its left neighbour as replaced; above is the row
// above as the pass left it.
void markRow(uint8_t* __restrict row, const uint8_t* __restrict above, uint8_t* __restrict marks, int width,
             int dark, int edge)
{
    for (int x = 1; x <= width - 2; ++x)
    {
        const int v = row[x];
        if (v >= dark)
            continue;
        const int up = above[x] - v;
        const int side = row[x - 1] - v;
        if (up <= edge && side <= edge)
            continue;
        marks[x] = uint8_t(v);
        row[x] = uint8_t((above[x] + row[x - 1]) / 2);
    }
}

// A row marked again: its marked pixels take back their values before the pass.
void unmarkRow(uint8_t* __restrict row, uint8_t* __restrict marks, int width)
{
    for (int x = nextMarked(marks, 0, width); x < width; x = nextMarked(marks, x + 1, width))
    {
        row[x] = marks[x];
        marks[x] = kUnmarked;
    }
}

// The bands of the mask's rows 1 to height - 2 that its passes run at once: one band on one thread.
struct MaskBands
{
    MaskBands(int height, spk::Threads threads)
        : rows(height - 2), count(threads == spk::Threads::One ? 1 : std::clamp(rows / kMaskBandRows, 1, 16))
    {
    }
    int top(int band) const { return 1 + int(int64_t(rows) * band / count); }

    int rows;
    int count;
};

// Where the strongest edges lie and the marked values' sum, gathered over a band of rows.
struct MarkedPoints
{
    std::array<ContrastPoint, CIrDefectMap::kBandCount> bands{};
    std::vector<ContrastPoint> blocks;
    uint64_t sum = 0;
    uint64_t count = 0;
};

// A later point wins only by a larger contrast: the first one in pixel order stays.
void keepStronger(ContrastPoint& kept, const ContrastPoint& candidate)
{
    if (candidate.contrast > kept.contrast)
        kept = candidate;
}

} // namespace

// A pixel darker than the plane's mean by its deviation, on an edge darker than
// the pixel above or to its left, is marked with its value and replaced by the
// mean of those two, so that the rest of a dark spot is seen as an edge too.
//
// Each row reads the one above as the pass left it. Bands of rows run at once, each starting from
// the row above it as it was; then, band after band, a band whose row above changed is marked again
// from its top until a row comes out as before (the rows below it then read what they read). The
// contrasts are read afterwards: a marked pixel's value is its mark, and the pixels above and to its
// left are as the pass left them when it reached the pixel.
void CIrDefectMap::BuildRawMask(BytePlane& infrared, MaskPlane& raw)
{
    const int width = infrared.width();
    const int height = infrared.height();
    const int dark = m_infrared.mean - m_infrared.stdDev;
    const int edge = m_resolution == 2 ? m_infrared.stdDev / 2 + 1 : m_infrared.stdDev + 1;
    const MaskBands bands(height, m_threads);
    if (bands.rows <= 0 || width < 3)
    {
        m_markedMean = 0;
        return;
    }
    std::vector<std::vector<uint8_t>> aboveAsItWas(static_cast<size_t>(bands.count));
    for (int b = 0; b < bands.count; ++b)
    {
        const uint8_t* above = &infrared.at(0, bands.top(b) - 1);
        aboveAsItWas[size_t(b)].assign(above, above + width);
    }
    spk::forBands(m_threads, bands.count, 1,
                  [&](int firstBand, int endBand)
                  {
                      for (int b = firstBand; b < endBand; ++b)
                          for (int y = bands.top(b); y < bands.top(b + 1); ++y)
                          {
                              const uint8_t* above =
                                  y == bands.top(b) ? aboveAsItWas[size_t(b)].data() : &infrared.at(0, y - 1);
                              markRow(&infrared.at(0, y), above, &raw.at(0, y), width, dark, edge);
                          }
                  });
    std::vector<uint8_t> before(static_cast<size_t>(width));
    for (int b = 1; b < bands.count; ++b)
    {
        const int top = bands.top(b);
        if (std::equal(aboveAsItWas[size_t(b)].begin(), aboveAsItWas[size_t(b)].end(),
                       &infrared.at(0, top - 1)))
            continue;
        for (int y = top; y < bands.top(b + 1); ++y)
        {
            uint8_t* row = &infrared.at(0, y);
            uint8_t* marks = &raw.at(0, y);
            before.assign(row, row + width);
            unmarkRow(row, marks, width);
            markRow(row, &infrared.at(0, y - 1), marks, width, dark, edge);
            if (std::equal(before.begin(), before.end(), row))
                break;
        }
    }
    GatherMarkedPoints(infrared, raw);
}

void CIrDefectMap::GatherMarkedPoints(const BytePlane& infrared, const MaskPlane& raw)
{
    const int width = infrared.width();
    const int height = infrared.height();
    const int bandTop = height / 8;
    const int bandBottom = 7 * height / 8;
    const int bandLeft = width / 8;
    const int bandRight = 7 * width / 8;
    const int mx = m_grid.marginX;
    const int my = m_grid.marginY;
    const MaskBands rowBands(height, m_threads);
    std::vector<MarkedPoints> bands(static_cast<size_t>(rowBands.count));
    spk::forBands(
        m_threads, rowBands.count, 1,
        [&](int firstBand, int endBand)
        {
            for (int b = firstBand; b < endBand; ++b)
            {
                MarkedPoints& points = bands[size_t(b)];
                points.blocks.assign(m_blockPoints.size(), ContrastPoint{});
                for (int y = rowBands.top(b); y < rowBands.top(b + 1); ++y)
                {
                    const uint8_t* marks = &raw.at(0, y);
                    const uint8_t* row = &infrared.at(0, y);
                    const uint8_t* above = &infrared.at(0, y - 1);
                    for (int x = nextMarked(marks, 1, width - 1); x < width - 1;
                         x = nextMarked(marks, x + 1, width - 1))
                    {
                        const int v = marks[x];
                        const int contrast = std::min(above[x] - v, row[x - 1] - v);
                        points.sum += uint64_t(v);
                        ++points.count;
                        if (y > bandTop && y < bandBottom && x > bandLeft && x < bandRight)
                            keepStronger(points.bands[size_t(3 * y / bandBottom)], {x, y, contrast});
                        if (x > mx + 1 && x < width - mx - 1 && y > my + 1 && y < height - my - 1)
                            keepStronger(points.blocks[blockIndex(m_grid.columnOf(x), m_grid.rowOf(y))],
                                         {x, y, contrast});
                    }
                }
            }
        });
    uint64_t markedSum = 0;
    uint64_t markedCount = 0;
    for (const MarkedPoints& points : bands)
    {
        markedSum += points.sum;
        markedCount += points.count;
        for (int k = 0; k < kBandCount; ++k)
            keepStronger(m_bands[size_t(k)], points.bands[size_t(k)]);
        for (size_t i = 0; i < m_blockPoints.size(); ++i)
            keepStronger(m_blockPoints[i], points.blocks[i]);
    }
    m_markedMean = markedCount ? int(markedSum / markedCount) : 0;
}

// A band's window is centred on the marked area around its point; a band
// without a point looks at the middle of the frame.
void CIrDefectMap::CentreBandPoints(const MaskPlane& raw)
{
    const int width = raw.width();
    const int height = raw.height();
    for (ContrastPoint& band : m_bands)
    {
        if (band.contrast == 0)
        {
            band.x = width / 2;
            band.y = height / 2;
            continue;
        }
        int left = band.x - 1, right = band.x + 1, top = band.y - 1, bottom = band.y + 1;
        auto borderMarked = [&]
        {
            for (int x = left; x <= right; ++x)
                if (marked(raw, x, top) || marked(raw, x, bottom))
                    return true;
            for (int y = top; y <= bottom; ++y)
                if (marked(raw, left, y) || marked(raw, right, y))
                    return true;
            return false;
        };
        while (left > 0 && top > 0 && right < width && bottom < height && borderMarked())
        {
            --left;
            --top;
            ++right;
            ++bottom;
        }
        band.x = (left + right) / 2;
        band.y = (top + bottom) / 2;
    }
}

// The photo's shift, from three windows around strong infrared edges; a photo
// on the carrier of the last one starts from the shift that one left.
void CIrDefectMap::FindGlobalShift(ShiftSearch& search, int width, int height)
{
    const RegistrationCache::Entry cached = m_cache.read();
    if (m_filmCarrierType == cached.filmCarrierType && m_filmCarrierType != kSearchEveryPhotoType)
    {
        m_globalShift = cached.shift;
        m_searchedGlobally = false;
        return;
    }
    const SearchRange r = height <= kLargeFrameHeight ? kGlobalRange : kGlobalRangeLarge;
    const Shift start{};
    std::vector<SearchWindow> windows;
    for (const ContrastPoint& band : m_bands)
        windows.push_back({std::max(band.x - r.x, r.x - start.x), std::max(band.y - r.y, r.y - start.y),
                           std::min(band.x + r.x, width - start.x - r.x),
                           std::min(band.y + r.y, height - start.y - r.y)});
    search.prepare(windows);
    m_globalShift = search.search(0, windows.size(), start, r, m_threads);
    m_searchedGlobally = true;
}

// One search per block around its strongest edge, then one shift x per block
// column and one shift y per block row: the mean of their blocks.
void CIrDefectMap::FindBlockShifts(ShiftSearch& search, int width, int height)
{
    const SearchRange r = height <= kLargeFrameHeight ? kBlockRange : kBlockRangeLarge;
    const Shift s = m_globalShift;
    const int columns = m_grid.columns;
    const int rows = BlockGrid::kRows;
    std::vector<SearchWindow> windows;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const ContrastPoint& p = m_blockPoints[blockIndex(column, row)];
            SearchWindow w{p.x - m_grid.marginX, p.y - m_grid.marginY, p.x + m_grid.marginX,
                           p.y + m_grid.marginY};
            if (column == 0)
                w.left = std::max(w.left, r.x - s.x);
            if (column == columns - 1)
                w.right = std::min(w.right, width - s.x - r.x);
            if (row == 0)
                w.top = std::max(w.top, r.y - s.y);
            if (row == rows - 1)
                w.bottom = std::min(w.bottom, height - s.y - r.y);
            windows.push_back(w);
        }
    search.prepare(windows);
    // Each block's search is whole on one thread, the blocks shared among the threads.
    spk::forBands(m_threads, rows * columns, 1,
                  [&](int first, int end)
                  {
                      for (int b = first; b < end; ++b)
                          m_blockShifts[size_t(b)] = search.search(size_t(b), size_t(b) + 1, s, r);
                  });
    std::vector<int> columnX(size_t(columns), 0);
    std::vector<int> rowY(size_t(rows), 0);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            columnX[size_t(column)] += m_blockShifts[blockIndex(column, row)].x;
            rowY[size_t(row)] += m_blockShifts[blockIndex(column, row)].y;
        }
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            m_blockShifts[blockIndex(column, row)] = {columnX[size_t(column)] / rows,
                                                      rowY[size_t(row)] / columns};
}

void CIrDefectMap::StoreInCache()
{
    int64_t sumX = 0, sumY = 0;
    for (const Shift& s : m_blockShifts)
    {
        sumX += s.x;
        sumY += s.y;
    }
    const int64_t blocks = int64_t(m_blockShifts.size());
    m_globalShift = {int(sumX / blocks), int(sumY / blocks)};
    m_cache.store({m_filmCarrierType, m_globalShift});
}

// Each colour pixel takes the raw mark at its block's shift; marks within three
// pixels of the plane's low edges or two of its high edges never arrive.
void CIrDefectMap::AlignMask(const MaskPlane& raw, MaskPlane& aligned) const
{
    const int width = raw.width();
    const int height = raw.height();
    spk::forBands(m_threads, height, kMaskBandRows,
                  [&](int first, int end)
                  {
                      for (int y = first; y < end; ++y)
                      {
                          const int row = m_grid.rowOf(y);
                          uint8_t* out = &aligned.at(0, y);
                          // The block columns one after the other: one shift over each run of pixels.
                          for (int column = 0; column < m_grid.columns; ++column)
                          {
                              const int x0 = column * m_grid.width;
                              const int x1 = column == m_grid.columns - 1 ? width : x0 + m_grid.width;
                              const Shift s = m_blockShifts[blockIndex(column, row)];
                              const int my = y + s.y;
                              if (my < kAlignedBorderLow || my > height - kAlignedBorderLow)
                                  continue;
                              // Pixels whose mx = x + s.x lies in [kAlignedBorderLow, width -
                              // kAlignedBorderLow].
                              const int from = std::max(x0, kAlignedBorderLow - s.x);
                              const int to = std::min(x1, width - kAlignedBorderLow - s.x + 1);
                              if (from < to)
                                  takeMarks(&raw.at(0, my) + s.x + from, out + from, to - from);
                          }
                      }
                  });
}

// A mark is dropped when its infrared value is above what the pixel's red
// predicts: a red dye darkens the infrared plane without any defect. With all
// reds equal the red says nothing and every mark stays.
void CIrDefectMap::RedTest(const ColourPlanes& rgb, MaskPlane& marks) const
{
    const int64_t d = m_infrared.largest - m_infrared.smallest;
    const int64_t s = m_colour.largestRed - m_colour.smallestRed;
    if (s == 0)
        return;
    const int64_t redMeanTerm = (int64_t(m_colour.largestRed) - m_colour.redMean) * d / s;
    const int width = marks.width();
    spk::forBands(
        m_threads, marks.height(), kMaskBandRows,
        [&](int first, int end)
        {
            for (int y = first; y < end; ++y)
            {
                uint8_t* row = &marks.at(0, y);
                for (int x = nextMarked(row, 0, width); x < width; x = nextMarked(row, x + 1, width))
                {
                    const int64_t t = m_infrared.mean +
                                      (int64_t(m_colour.largestRed) - rgb.red(x, y)) * d / s - redMeanTerm;
                    if (t < row[x])
                        row[x] = kUnmarked;
                }
            }
        });
}

// The first mark in pixel order to reach a pixel gives it its value. A band owns the rows it writes
// and takes the marks of two rows around them in the same order, so that every pixel meets its marks
// in the order of the whole pass.
void CIrDefectMap::Widen(const MaskPlane& finalised, MaskPlane& widened) const
{
    const int width = finalised.width();
    const int height = finalised.height();
    spk::forBands(m_threads, height, kMaskBandRows,
                  [&](int first, int end)
                  {
                      for (int y = std::max(2, first - 2); y < std::min(height - 2, end + 2); ++y)
                      {
                          const uint8_t* row = &finalised.at(0, y);
                          for (int x = nextMarked(row, 2, width - 2); x < width - 2;
                               x = nextMarked(row, x + 1, width - 2))
                          {
                              const uint8_t m = row[x];
                              if (!marked(finalised, x - 1, y - 1) && !marked(finalised, x, y - 1) &&
                                  !marked(finalised, x + 1, y - 1))
                                  continue;
                              for (int wy = std::max(y - 2, first); wy <= std::min(y + 2, end - 1); ++wy)
                                  for (int wx = x - 2; wx <= x + 2; ++wx)
                                      if (widened.at(wx, wy) == kUnmarked)
                                          widened.at(wx, wy) = m;
                          }
                      }
                  });
}

} // namespace xspk

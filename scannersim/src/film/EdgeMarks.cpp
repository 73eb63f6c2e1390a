#include "film/EdgeMarks.h"

#include <edgestrip/EdgeStripPainter.h>
#include <edgestrip/FilmEdge.h>

#include <algorithm>
#include <cmath>

namespace scannersim::film
{
namespace
{

constexpr std::uint32_t kStripBase = 850; // film base on the strip
constexpr std::uint32_t kStripMark = 150; // an exposed mark

// A 135 DX code numbers the frame whose mark window (200 rows) begins this many rows after the
// code: the code is printed ahead of its frame, so that window falls on the middle of the picture.
constexpr double kDxFrameDistance = 837.0;
constexpr double kDxMarkRows = 200.0;

// 135 perforations: 4.75 mm apart, 2.79 mm long along the film (111.2 tops a millimetre), 1.98 mm
// high across it and 2.01 mm from each edge (122.7 pixels a millimetre): they end 1.5 mm outside the
// 24 mm picture.
constexpr double kPerforationPitch = 528.0;
constexpr double kPerforationLength = 310.0;
constexpr double kPerforationPhase = 100.0;
constexpr double kPerforationEdge = 247.0;
constexpr double kPerforationHeight = 243.0;

// APS perforation marks: a pair per picture whose middle lies this many prescan rows before the
// picture's centre (the frame finder adds it back), each mark 12 rows long and 170 rows from it.
constexpr double kApsPairShift = 102.0 * EdgeMarks::kCell;
constexpr double kApsPairHalf = 170.0 * EdgeMarks::kCell;
constexpr double kApsMarkLength = 12.0 * EdgeMarks::kCell;
constexpr double kApsMarkEdge = 300.0; // from the film's far edge, pixels, unless the profile places them

// APS optical print-format marks beside each picture's first rows: none for value 0 (H), a short
// early run for 1 (P), a later one for 2 (C) (in tops from the picture's first row). The camera exposes them
// along the film's coded edge, outside the edge-code tracks, in the clear film the driver's band covers.
constexpr double kParEdge = 64.0; // from the film's near edge, pixels
constexpr double kParHeight = 96.0;

// The frame-number barcode of short DX codes runs along the far edge between the edge and the
// perforations, as the DX tracks do along the near one: its 12 columns lie 5 to 17 cells (0.3 to
// 1.1 mm) from the edge, clear of the holes 2 mm in, where the reader's bands reach past the film.
constexpr int kFrameCodeOffset = 14; // the painter's columns from the far edge

// On 135 film the DX tracks run along the film's edge (the profile says how far); on APS film they run
// inside the optical print-format marks, between them and the picture.
constexpr double kInterfaceAps = 34.0; // cells from the near edge

edgestrip::TrackGeometry TrackOnEdge(edgestrip::Side side, double interface)
{
    edgestrip::TrackGeometry track;
    track.side = side;
    track.interfaceTop = track.interfaceBottom = interface;
    track.trackWidth = 12;
    track.layer = edgestrip::Layer::Green;
    track.low = kStripMark;
    track.high = kStripBase;
    track.period = 5.0;
    return track;
}

} // namespace

EdgeMarks::EdgeMarks(const FilmProfile& film, std::vector<PictureSpan> pictures, double length)
    : m_film(film), m_pictures(std::move(pictures)), m_length(length)
{
}

const EdgeMarks::Strips& EdgeMarks::strips() const
{
    std::call_once(m_painted, [this] { paintStrips(m_strips); });
    return m_strips;
}

const std::vector<double>& EdgeMarks::codeRows() const
{
    return strips().codeRows;
}

void EdgeMarks::paintStrips(Strips& strips) const
{
    const int rows = int(std::ceil(m_length / kCell)) + 1;
    const int filmColumns = m_film.width / kCell;
    const double pitch = m_film.frameLength + m_film.gap;
    // An edge the reader cannot read carries no code at all.
    if (m_film.blankEdge)
        return;
    if (m_film.carrier == SimCarrier::Film135)
    {
        // A film turned over in the carrier shows its DX tracks along the far edge, the interface
        // counted from that edge.
        const bool far = m_film.dxFarEdge;
        auto& strip = far ? strips.right : strips.left;
        strip = std::make_unique<edgestrip::EdgeStrip>(kStripColumns, rows, kStripBase);
        edgestrip::Film135 code;
        // The strip's columns count from its near side whichever edge it lines.
        const double interface = double(m_film.dxInterface) / kCell;
        code.track = far ? TrackOnEdge(edgestrip::Side::Right, kStripColumns - interface)
                         : TrackOnEdge(edgestrip::Side::Left, interface);
        code.productClass = m_film.productClass;
        code.specifier = m_film.specifier;
        code.shortCodes = m_film.shortCodes;
        code.halfFrameRows = pitch / (2 * kCell);
        code.frameCodeOffset = kFrameCodeOffset;
        // The first picture's code would lie before the film's first row: the first code on the
        // film is the first one that fits, with the number of its own half frame.
        code.firstRow = (m_film.leader + m_film.frameLength / 2) / kCell - kDxMarkRows / 2 - kDxFrameDistance;
        int halfFrames = 2 * m_film.firstFrame;
        while (code.firstRow < 0)
        {
            code.firstRow += code.halfFrameRows;
            ++halfFrames;
        }
        code.firstFrame = int(std::floor(halfFrames / 2.0));
        code.firstHalf = halfFrames - 2 * code.firstFrame == 1;
        edgestrip::EdgeStripPainter painter(*strip);
        // The whole film's width places the frame-number barcode on the far edge, outside this strip.
        strips.codeRows = edgestrip::paintFilm135(painter, filmColumns, rows, code);
        if (m_film.shortCodes)
        {
            // The far edge: the same codes with the track out of reach, so only the frame numbers land.
            strips.right = std::make_unique<edgestrip::EdgeStrip>(kStripColumns, rows, kStripBase);
            edgestrip::EdgeStripPainter right(*strips.right);
            code.track.interfaceTop = code.track.interfaceBottom = -4 * kStripColumns;
            edgestrip::paintFilm135(right, kStripColumns, rows, code);
        }
    }
    else if (m_film.carrier == SimCarrier::Aps)
    {
        strips.left = std::make_unique<edgestrip::EdgeStrip>(kStripColumns, rows, kStripBase);
        edgestrip::FilmAps code;
        code.track = TrackOnEdge(edgestrip::Side::Left, kInterfaceAps);
        code.filmId = m_film.filmId;
        code.frameCountCode = m_film.frameCountCode;
        code.productClass = m_film.productClass;
        code.specifier = m_film.specifier;
        code.frameRows = pitch / kCell;
        // Frame-numbered codes start beside the first picture past the identification's rows.
        code.firstFrame = 1;
        code.firstDxRow = 1400;
        for (const PictureSpan& picture : m_pictures)
            if (picture.begin / kCell >= 1400)
            {
                code.firstFrame = picture.index + 1;
                code.firstDxRow = picture.begin / kCell + 4;
                break;
            }
        edgestrip::EdgeStripPainter left(*strips.left);
        strips.codeRows = edgestrip::paintFilmAps(left, rows, code);
    }
}

void EdgeMarks::applyStrip(const edgestrip::EdgeStrip& strip, double firstPixel, int row, const RowGrid& grid,
                           float* out) const
{
    int begin = 0, end = 0;
    grid.range(firstPixel, firstPixel + kStripColumns * kCell, begin, end);
    for (int k = begin; k < end; ++k)
    {
        const int column = int((grid.at(k) - firstPixel) / kCell);
        const std::uint32_t value = strip.value(column, row, edgestrip::Layer::Green);
        if (value < kStripBase)
            out[k] += float(kMarkDensity * double(kStripBase - value) / double(kStripBase - kStripMark));
    }
}

void EdgeMarks::applyPerforations135(double rel, const RowGrid& grid, float* out) const
{
    const double phase = std::fmod(rel - kPerforationPhase, kPerforationPitch);
    if (phase < 0 || phase >= kPerforationLength)
        return;
    const double left = m_film.left;
    const double right = m_film.left + m_film.width;
    for (double from : {left + kPerforationEdge, right - kPerforationEdge - kPerforationHeight})
    {
        int begin = 0, end = 0;
        grid.range(from, from + kPerforationHeight, begin, end);
        std::fill(out + begin, out + end, 0.0f);
    }
}

int EdgeMarks::opticalValue(int pictureIndex) const
{
    if (m_film.printFormats.empty() || pictureIndex < 0)
        return 0;
    // The camera leaves an H frame unmarked, marks P with the short early run and C with the later one.
    switch (m_film.printFormats[std::size_t(pictureIndex) % m_film.printFormats.size()])
    {
    case 1:
        return 2;
    case 3:
        return 1;
    default:
        return 0;
    }
}

void EdgeMarks::applyApsMarks(double rel, const RowGrid& grid, bool marksShow, float* out) const
{
    const double picturesEnd = m_film.left + (m_film.width - m_film.imageHeight) / 2.0 + m_film.imageHeight;
    const double from = m_film.perforationDistance
                            ? picturesEnd + *m_film.perforationDistance
                            : m_film.left + m_film.width - kApsMarkEdge - kApsMarkHeight;
    const auto hole = [&]
    {
        int begin = 0, end = 0;
        grid.range(from, from + kApsMarkHeight, begin, end);
        std::fill(out + begin, out + end, 0.0f);
    };
    // The leader's own perforation, on which the film's search stops: the film's first rows.
    if (rel < kApsMarkLength)
        hole();
    for (const PictureSpan& picture : m_pictures)
    {
        const double pairMiddle = (picture.begin + picture.end) / 2 - kApsPairShift;
        const double firstMark = pairMiddle - kApsPairHalf - kApsMarkLength;
        const double secondMark = pairMiddle + kApsPairHalf;
        if ((rel >= firstMark && rel < firstMark + kApsMarkLength) ||
            (rel >= secondMark && rel < secondMark + kApsMarkLength))
            hole();
        const int value = opticalValue(picture.index);
        const double runBegin = value == 1 ? 120.0 : 480.0;
        if (marksShow && value > 0 && rel >= picture.begin + runBegin &&
            rel < picture.begin + runBegin + 240.0)
        {
            const double from = m_film.left + kParEdge;
            int begin = 0, end = 0;
            grid.range(from, from + kParHeight, begin, end);
            for (int k = begin; k < end; ++k)
                out[k] += float(kMarkDensity);
        }
    }
}

bool EdgeMarks::opens(int pixel) const
{
    if (m_film.carrier != SimCarrier::Film135 && m_film.carrier != SimCarrier::Aps)
        return false;
    const int strip = kStripColumns * kCell;
    const int right = m_film.left + (m_film.width / kCell - kStripColumns) * kCell;
    return (pixel >= m_film.left && pixel < m_film.left + strip) || (pixel >= right && pixel < right + strip);
}

void EdgeMarks::apply(double rel, const RowGrid& grid, bool marksShow, float* out) const
{
    if (m_film.carrier != SimCarrier::Film135 && m_film.carrier != SimCarrier::Aps)
        return;
    const Strips& painted = strips();
    const int row = int(std::floor(rel / kCell));
    if (marksShow && painted.left)
        applyStrip(*painted.left, m_film.left, row, grid, out);
    if (marksShow && painted.right)
        applyStrip(*painted.right, m_film.left + (m_film.width / kCell - kStripColumns) * kCell, row, grid,
                   out);
    if (m_film.carrier == SimCarrier::Film135)
        applyPerforations135(rel, grid, out);
    else
        applyApsMarks(rel, grid, marksShow, out);
}

} // namespace scannersim::film

/*
 * Lays a roll out once, in the constructor, as a sorted list of frames plus film end, height and
 * picture columns, then answers from that. densityAt finds the frame on a row and blends it over
 * the base, and paint asks it for every pixel before adding noise. Equal layouts give equal rolls,
 * since variation and noise come from the seed.
 */
#include "prescanstrip/RollLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/seeded_random.h"

namespace prescanstrip
{

namespace
{

bool listed(const std::vector<int>& indexes, int index)
{
    return std::find(indexes.begin(), indexes.end(), index) != indexes.end();
}

// Repeatable frame-to-frame variation in -1..1.
double variation(uint32_t seed, int index)
{
    const uint64_t z = platform::SeededRandom::mix((uint64_t(seed) << 32) ^
                                                   uint64_t(index + 1) * platform::SeededRandom::GOLDEN);
    // The top 53 bits divided by 2^52 give 0 up to but not including 2, so the result can be -1
    // but never 1.
    return double(z >> 11) / 4503599627370496.0 - 1.0;
}

} // namespace

Roll::Roll(const RollLayout& layout) : m_layout(layout)
{
    const int count = layout.halfFrames ? 2 * layout.frameCount : layout.frameCount;
    // Two half frames and the gap between them fill one full frame: 504 with a gap of 21 gives
    // 241.5 each, and two pitches of 262.5 make the full pitch of 525.
    const double length = layout.halfFrames ? (layout.frameLength - layout.gap) / 2.0 : layout.frameLength;
    const double pitch = length + layout.gap;
    const double softness = std::max(layout.edgeSoftness, 0.0);
    // Neighbours may each move this far towards the other and still leave a row between their
    // ramps. Gap 21 and softness 3 give 8.5: 21 - 17 - 3 = 1.
    const double roomInGap = std::max((layout.gap - softness) / 2.0 - 0.5, 0.0);
    const double jitter = std::clamp(layout.pitchJitter, 0.0, roomInGap);
    for (int index = 0; index < count; ++index)
    {
        // The index still advances, so later frames keep their places.
        if (listed(layout.missingFrames, index))
            continue;
        Frame frame;
        // The inverted seed keeps a frame's offset from following its density variation.
        frame.begin = layout.leader + index * pitch + jitter * variation(~layout.seed, index);
        frame.length = length;
        frame.softness = softness;
        const double above =
            listed(layout.faintFrames, index)
                ? layout.faintDensity
                : layout.pictureDensity + layout.densitySpread * variation(layout.seed, index);
        frame.density = layout.base.plus(above);
        frame.texture = listed(layout.faintFrames, index) ? 0.0 : layout.texture;
        m_frames.push_back(frame);
    }
    const double filmEnd = layout.leader + count * pitch - layout.gap + layout.trailer;
    m_filmEnd = int(std::ceil(std::max(filmEnd, 0.0)));
    m_height = m_filmEnd + std::max(layout.openGateRows, 0);
    const int margin = int(std::lround(layout.width * layout.imageMargin));
    m_band = ImageBand{margin, layout.width - 2 * margin};
}

const Frame* Roll::frameAt(int row) const
{
    // Finds the first frame whose reach starts at or after the row's end; the one before it is the
    // only candidate. The search needs m_frames in order of reach.
    auto after =
        std::upper_bound(m_frames.begin(), m_frames.end(), double(row) + 1.0,
                         [](double rowEnd, const Frame& frame) { return rowEnd <= frameReachBegin(frame); });
    if (after == m_frames.begin())
        return nullptr;
    const Frame& frame = *std::prev(after);
    return frameCoverage(frame, row) > 0.0 ? &frame : nullptr;
}

Density Roll::densityAt(int row, int column) const
{
    if (row >= m_filmEnd)
        return Density{};
    const Frame* frame = frameAt(row);
    if (!frame || column < m_band.firstColumn || column >= m_band.firstColumn + m_band.columnCount)
        return m_layout.base;
    return blendDensity(m_layout.base, pictureDensity(*frame, m_band, row, column),
                        frameCoverage(*frame, row));
}

PrescanStrip Roll::paint() const
{
    PrescanStrip strip(m_layout.width, m_height);
    for (int row = 0; row < m_height; ++row)
        for (int column = 0; column < m_layout.width; ++column)
            strip.setDensity(row, column, densityAt(row, column));
    PrescanStripPainter(strip).addNoise(m_layout.noiseSigma, m_layout.seed);
    return strip;
}

} // namespace prescanstrip

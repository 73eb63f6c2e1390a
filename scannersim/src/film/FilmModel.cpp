/*
 * Computes the optical density of a simulated film, one row and one layer at a time, from a film
 * profile. The constructor lays the pictures out on a roll and derives the spans, scenes, edge
 * marks and defects from it. For each row, row() fills the film's ground, lets the picture or the
 * sensitometric patterns replace it, then puts bars, edge marks, holes and defects over the
 * result. Callers give positions that include the profile's start; most code here works on `rel`,
 * counted from the film's first row, while the defects keep the callers' positions.
 */
#include "film/FilmModel.h"

#include "film/CrossChart.h"
#include "film/PatchChart.h"
#include "film/SensitoPattern.h"
#include "film/SharpChart.h"

#include <algorithm>
#include <cmath>

namespace scannersim::film
{
namespace
{

prescanstrip::RollLayout LayoutOf(const FilmProfile& film)
{
    prescanstrip::RollLayout layout;
    layout.width = film.width;
    layout.frameCount = film.frames;
    layout.leader = film.leader;
    layout.frameLength = film.frameLength;
    layout.gap = film.gap;
    layout.trailer = film.trailer;
    layout.openGateRows = 0;
    layout.halfFrames = film.halfFrames;
    // The margin is a fraction of the film's width on each side: a width of 4000 with an image
    // height of 3000 gives 500 / 4000 = 0.125.
    layout.imageMargin = double(film.width - film.imageHeight) / 2.0 / double(film.width);
    layout.base = {film.base[0], film.base[1], film.base[2]};
    layout.pictureDensity = film.pictureDensity;
    layout.densitySpread = film.densitySpread;
    layout.faintDensity = 0.1;
    layout.texture = 0.0;
    layout.missingFrames = film.missing;
    layout.faintFrames = film.faint;
    layout.seed = film.seed;
    return layout;
}

double LayerOf(const prescanstrip::Density& density, Layer layer)
{
    return layer == Layer::Red ? density.red : layer == Layer::Blue ? density.blue : density.green;
}

// Film-relative place of each picture the roll lays out, with its index on the film.
std::vector<PictureSpan> SpansOf(const prescanstrip::Roll& roll, const FilmProfile& film)
{
    // On half-frame film two pictures and the gap between them share one frame length: 4000 with a
    // gap of 200 gives pictures of 1900 at a pitch of 2100. The index comes from the position, not
    // from a counter, so pictures after one the roll leaves out keep their numbers.
    const double length = film.halfFrames ? (film.frameLength - film.gap) / 2.0 : film.frameLength;
    const double pitch = length + film.gap;
    std::vector<PictureSpan> spans;
    for (const prescanstrip::Frame& frame : roll.frames())
        spans.push_back(
            {frame.begin, frame.begin + frame.length, int(std::lround((frame.begin - film.leader) / pitch))});
    return spans;
}

} // namespace

// Members are initialised in the order the class declares them, so m_roll has to be declared
// before m_length and m_spans, and those two before m_edges.
FilmModel::FilmModel(const FilmProfile& profile)
    : m_profile(profile), m_roll(LayoutOf(profile)), m_length(m_roll.filmEnd()),
      m_imageBegin(profile.left + (profile.width - profile.imageHeight) / 2.0),
      m_spans(SpansOf(m_roll, profile)), m_edges(profile, m_spans, m_length)
{
    // Scenes are stored in the order of the spans, which is that of the roll's frames:
    // pictureRow() uses one index for all three.
    for (const PictureSpan& span : m_spans)
        m_scenes.emplace_back(profile.seed, span.index, profile.medium == FilmMedium::BlackAndWhite);

    defects::DefectLayout layout;
    layout.alongBegin = profile.start + profile.leader;
    // Keeps the area at least one row long when leader and trailer take up the whole film.
    layout.alongEnd = std::max(layout.alongBegin + 1.0, end() - profile.trailer);
    layout.acrossBegin = imageBegin();
    layout.acrossEnd = imageEnd();
    layout.dustCount = profile.dust;
    layout.dustRadiusMin = 4.0;
    layout.dustRadiusMax = 20.0;
    layout.scratchCount = profile.scratches;
    layout.scratchLengthMin = 300.0;
    layout.scratchLengthMax = 3000.0;
    layout.scratchHalfWidth = 2.0;
    layout.seed = profile.defectSeed;
    m_defects = defects::DefectField(layout);
}

// Moves the spans from film-relative rows to the positions row() takes.
std::vector<PictureSpan> FilmModel::pictures() const
{
    std::vector<PictureSpan> pictures = m_spans;
    for (PictureSpan& picture : pictures)
    {
        picture.begin += m_profile.start;
        picture.end += m_profile.start;
    }
    return pictures;
}

// Built on the first call and kept; call_once lets several threads ask at the same time, and they
// all get the same object.
const MagneticTrack& FilmModel::magnetic() const
{
    std::call_once(m_magneticBuilt,
                   [this] { m_magnetic = std::make_unique<MagneticTrack>(m_profile, m_spans); });
    return *m_magnetic;
}

double FilmModel::baseDensity(Layer layer) const
{
    // The infrared has no entry of its own in the profile's base, so it must be answered before
    // the layer is used as an index.
    if (layer == Layer::Infrared)
        return m_profile.medium == FilmMedium::BlackAndWhite ? m_profile.base[1] : kInfraredBase;
    return m_profile.base[std::size_t(layer)];
}

double FilmModel::unexposedDensity(Layer layer) const
{
    // Reversal film keeps its dyes where no light came: its gaps, edges, leader and trailer are black, a
    // mounted slide's film aside (the mount hides it). The infrared sees through the dyes.
    const bool reversal =
        m_profile.medium == FilmMedium::Positive && m_profile.carrier != SimCarrier::MountedSlide;
    return reversal && layer != Layer::Infrared ? kReversalDensity : 0.0;
}

double FilmModel::leaderDensity(Layer layer, double rel) const
{
    // An exposed leader is dye like the pictures: the infrared sees through it on colour film.
    const bool silver = m_profile.medium == FilmMedium::BlackAndWhite;
    if (rel >= m_profile.leader || (layer == Layer::Infrared && !silver))
        return 0.0;
    return m_profile.leaderDensity;
}

// Needs the frames sorted by their beginning. The search finds the first frame that begins after
// `rel`, and the one before it is the only candidate: with frames of length 300 at 100 and 500,
// row 450 picks the first, which ended at 400, so it lies in a gap and gives null. `index` is the
// place in the roll's list, not the number on the film, and stays untouched on null.
const prescanstrip::Frame* FilmModel::pictureAt(double rel, int& index) const
{
    const auto& frames = m_roll.frames();
    auto after =
        std::upper_bound(frames.begin(), frames.end(), rel,
                         [](double row, const prescanstrip::Frame& frame) { return row < frame.begin; });
    if (after == frames.begin())
        return nullptr;
    const auto picture = std::prev(after);
    if (rel >= picture->begin + picture->length)
        return nullptr;
    index = int(picture - frames.begin());
    return &*picture;
}

// Replaces the samples across the picture and leaves all others alone. Where it returns early
// nothing is written, so row() must have filled the film's density there; sceneCovers() has to
// agree with these conditions.
void FilmModel::pictureRow(Layer layer, double rel, const RowGrid& grid, float* out,
                           const SimLens* lens) const
{
    int index = 0;
    const prescanstrip::Frame* picture = pictureAt(rel, index);
    const bool silver = m_profile.medium == FilmMedium::BlackAndWhite;
    if (!picture || (layer == Layer::Infrared && !silver))
        return;
    int begin = 0, end = 0;
    grid.range(imageBegin(), imageEnd(), begin, end);
    if (begin >= end)
        return;
    const double coverage = prescanstrip::frameCoverage(*picture, int(std::floor(rel)));
    // An APS camera exposes its pictures against the film's way through the scanner.
    const double along = (std::floor(rel) + 0.5 - picture->begin) / picture->length;
    // Rows are sampled at their middle: `rel` 10.7 in a picture that begins at 0 and is 100 long
    // gives 0.105, and 0.895 on APS film.
    const double u = m_profile.carrier == SimCarrier::Aps ? 1.0 - along : along;
    // The infrared gets this far only on silver film, where it sees the green layer's image.
    const Layer seen = layer == Layer::Infrared ? Layer::Green : layer;
    const double base = baseDensity(seen);
    const double mean = LayerOf(picture->density, seen);
    const double height = m_profile.imageHeight;
    if (!m_profile.chartCrosses.empty() || !m_profile.chartPatches.empty())
    {
        // CrossChart assigns its samples, so it must run before PatchChart. It gives densities
        // over the base, which is added once both are done.
        CrossChart::Row(m_profile, lens, layer == Layer::Infrared, u * picture->length, imageBegin(), grid,
                        begin, end, out);
        PatchChart::Row(m_profile, lens, int(seen), m_spans[std::size_t(index)].index, u * picture->length,
                        imageBegin(), grid, begin, end, out);
        for (int k = begin; k < end; ++k)
            out[k] += float(base);
    }
    else if (m_profile.sharpChart)
    {
        SharpChart::Row(m_profile, lens, u, picture->length, imageBegin(), height, grid, begin, end, out);
        for (int k = begin; k < end; ++k)
            out[k] += float(base);
    }
    else
        m_scenes[std::size_t(index)].row(int(seen), u, (grid.at(begin) - imageBegin()) / height,
                                         grid.step / height, end - begin, mean, base, out + begin);
    if (m_profile.gratingPeriod > 0.0)
    {
        // The bars cover whatever else the picture shows where they run.
        const double row = u * picture->length;
        // The first half of each period is dense: with a period of 20, rows 0 to 9 are dense and
        // 10 to 19 show the bare base.
        const bool dense = std::fmod(row, m_profile.gratingPeriod) < m_profile.gratingPeriod / 2.0;
        // A negative end stands for the picture's full height.
        const double last = m_profile.gratingAcross[1] < 0 ? height : m_profile.gratingAcross[1];
        int first = 0, past = 0;
        grid.range(imageBegin() + m_profile.gratingAcross[0], imageBegin() + last, first, past);
        for (int k = std::max(first, begin); k < std::min(past, end); ++k)
            out[k] = float(base + (dense ? m_profile.gratingDensity : 0.0));
    }
    // Comes after the grating so that the border covers the bars too. The distance is not reversed
    // for APS film as `u` is, which makes no difference because the border is equally wide at both
    // ends.
    unexposedBorder(m_spans[std::size_t(index)].index, std::floor(rel) + 0.5 - picture->begin,
                    picture->length, float(base + unexposedDensity(layer)), grid, begin, end, out);
    // A partly covered row is mixed with the unexposed film around it: with 0.3 around, 1.3 in the
    // picture and a coverage of 0.25, the result is 0.55.
    if (coverage < 1.0)
    {
        const double around = base + unexposedDensity(layer);
        for (int k = begin; k < end; ++k)
            out[k] = float(around + (out[k] - around) * coverage);
    }
}

// borderFrames holds numbers on the film, not places in the roll's list, and borderWidths must
// have an entry at the same position for each of them.
void FilmModel::unexposedBorder(int frame, double along, double length, float around, const RowGrid& grid,
                                int begin, int end, float* out) const
{
    const std::vector<int>& frames = m_profile.borderFrames;
    const auto found = std::find(frames.begin(), frames.end(), frame);
    if (found == frames.end())
        return;
    const double width = m_profile.borderWidths[std::size_t(found - frames.begin())];
    // Near either end the whole row is border: a width of 20 in a picture of 1000 takes the rows
    // below 20 and from 980 on.
    if (along < width || along >= length - width)
    {
        std::fill(out + begin, out + end, around);
        return;
    }
    for (const double first : {imageBegin(), imageEnd() - width})
    {
        int from = 0, past = 0;
        grid.range(first, first + width, from, past);
        from = std::max(from, begin);
        // Never lets `past` fall below `from`, so a strip outside the samples becomes an empty
        // fill instead of a reversed range.
        past = std::max(from, std::min(past, end));
        std::fill(out + from, out + past, around);
    }
}

// One bar runs across the picture area; a second, ledOffset rows further on, covers only the film
// on both sides of it. Both replace what was there instead of adding to it.
void FilmModel::ledMarks(Layer layer, double rel, const RowGrid& grid, float* out) const
{
    const FilmProfile& p = m_profile;
    if (!p.ledAlong)
        return;
    // Silver bars: dense in every layer, the infrared's too.
    const auto bar = [&](double from, double to)
    {
        int begin = 0, end = 0;
        grid.range(from, to, begin, end);
        std::fill(out + begin, out + end, float(baseDensity(layer) + p.ledDensity));
    };
    const double middle = *p.ledAlong;
    if (rel >= middle && rel < middle + p.ledLength)
        bar(imageBegin(), imageEnd());
    const double edges = middle + p.ledOffset;
    if (rel >= edges && rel < edges + p.ledLength)
    {
        bar(p.left, imageBegin());
        bar(imageEnd(), p.left + p.width);
    }
}

void FilmModel::carrierScratch(double rel, const RowGrid& grid, int pass, float* out) const
{
    const FilmProfile& p = m_profile;
    // The scratch appears on pass scratchPass and stays on later ones; 0 turns it off.
    if (p.scratchPass == 0 || pass < p.scratchPass || rel < p.scratchAlong ||
        rel >= p.scratchAlong + p.scratchLength)
        return;
    const double first = imageBegin() + p.scratchAcross - p.scratchWidth / 2.0;
    int begin = 0, end = 0;
    grid.range(first, first + p.scratchWidth, begin, end);
    for (int k = begin; k < end; ++k)
        out[k] += float(kDefectDensity);
}

// True promises that pictureRow() will write every sample in [begin, end), because row() then
// skips filling them. A new early return there needs its condition here as well, or those samples
// keep whatever the buffer held.
bool FilmModel::sceneCovers(Layer layer, double rel, const RowGrid& grid, int& begin, int& end) const
{
    int index = 0;
    const bool silver = m_profile.medium == FilmMedium::BlackAndWhite;
    if (!m_profile.sensito.patterns.empty() || !m_profile.chartCrosses.empty() ||
        !m_profile.chartPatches.empty() || m_profile.sharpChart || (layer == Layer::Infrared && !silver) ||
        !pictureAt(rel, index))
        return false;
    grid.range(imageBegin(), imageEnd(), begin, end);
    return begin < end;
}

void FilmModel::row(Layer layer, double along, const RowGrid& grid, float* out, const SimLens* lens,
                    int pass) const
{
    const double rel = along - m_profile.start;
    const bool slide = m_profile.carrier == SimCarrier::MountedSlide;
    const float outside = float(slide ? kMountDensity : 0.0);
    if (rel < 0 || rel >= m_length)
    {
        std::fill(out, out + grid.count, outside);
        return;
    }
    // Each sample is written once where the film and a picture's scene cover it: a scan draws many rows.
    int begin = 0, end = 0;
    grid.range(m_profile.left, m_profile.left + m_profile.width, begin, end);
    std::fill(out, out + begin, outside);
    std::fill(out + end, out + grid.count, outside);
    const float film = float(baseDensity(layer) + leaderDensity(layer, rel) + unexposedDensity(layer));
    int sceneBegin = 0, sceneEnd = 0;
    if (sceneCovers(layer, rel, grid, sceneBegin, sceneEnd))
    {
        // Fills only the film beside the picture; the clamps make a side empty where the picture
        // reaches the film's edge or beyond.
        std::fill(out + begin, out + std::max(begin, sceneBegin), film);
        std::fill(out + std::min(end, sceneEnd), out + end, film);
    }
    else
        std::fill(out + begin, out + end, film);
    // A sensitometric strip carries its patterns instead of pictures: colour dyes the infrared sees through.
    if (m_profile.sensito.patterns.empty())
        pictureRow(layer, rel, grid, out, lens);
    else if (layer != Layer::Infrared)
        SensitoPattern::Row(m_profile.sensito, int(layer), rel, m_profile.left + m_profile.width / 2.0,
                            baseDensity(layer), grid, out);
    // The order matters from here on. The bars assign their samples and would wipe out edge codes
    // drawn earlier, and the perforations set theirs to zero, so they must follow everything laid
    // on the film. Defects and the scratch add to what is there.
    ledMarks(layer, rel, grid, out);
    const bool marksShow = layer != Layer::Infrared || m_profile.medium == FilmMedium::BlackAndWhite;
    m_edges.apply(rel, grid, marksShow, out);

    // Reused from row to row to save allocations, with one buffer per thread so that concurrent
    // calls don't share it.
    thread_local std::vector<defects::Span> spans;
    // Takes `along`, not `rel`, because the constructor laid the defects out with the film's start
    // included.
    m_defects.rowSpans(along, spans);
    for (const defects::Span& span : spans)
    {
        int first = 0, last = 0;
        grid.range(span.begin, span.end, first, last);
        for (int k = first; k < last; ++k)
            out[k] += float(kDefectDensity * span.opacity);
    }
    carrierScratch(rel, grid, pass, out);
}

// Runs the whole of row() on a grid of one sample, so a single point goes through the same steps
// as a scanned row.
double FilmModel::densityAt(Layer layer, double along, double across) const
{
    float value = 0.0f;
    row(layer, along, RowGrid{across, 1.0, 1}, &value);
    return value;
}

} // namespace scannersim::film

#pragma once
// The film in the simulated scanner's gate, read line by line: its densities in each layer at any
// point, in motor coordinates along (tops) and CCD pixels across. Built from a film profile with
// the fixture painters of tools/: the roll layout (leader, pictures, gaps, missing, faint and half
// frames, the film base) from prescanstrip, the edge codes from edgestrip, the magnetic records
// from magtrack's producer and the dust and scratches from defects.

#include "film/EdgeMarks.h"
#include "film/FilmRow.h"
#include "film/FrameScene.h"
#include "film/MagneticTrack.h"

#include <scannersim/FilmProfile.h>
#include <scannersim/SimLens.h>

#include <defects/DefectField.h>
#include <prescanstrip/RollLayout.h>

#include <memory>
#include <mutex>
#include <vector>

namespace scannersim::film
{

enum class Layer
{
    Red = 0,
    Green = 1,
    Blue = 2,
    Infrared = 3
};

class FilmModel
{
  public:
    // Density of an opaque speck at full opacity, and of a slide's card mount.
    static constexpr double kDefectDensity = 2.5;
    static constexpr double kMountDensity = 3.5;
    // The dyes of colour film let the infrared through: what is left is this much density.
    static constexpr double kInfraredBase = 0.05;
    // Over the base, the unexposed dyes of reversal (positive) film.
    static constexpr double kReversalDensity = 2.8;

    explicit FilmModel(const FilmProfile& profile);

    const FilmProfile& profile() const { return m_profile; }
    // Motor coordinates of the film's first row and of the row past its last.
    double begin() const { return m_profile.start; }
    double end() const { return m_profile.start + m_length; }
    bool covers(double along) const { return along >= begin() && along < end(); }
    // Pixels across covered by the pictures.
    double imageBegin() const { return m_imageBegin; }
    double imageEnd() const { return m_imageBegin + m_profile.imageHeight; }
    // The pictures in motor coordinates, missing frames left out.
    std::vector<PictureSpan> pictures() const;

    // Densities of one layer along one row of pixels at film position `along`, on the film's pass
    // through the carrier (the first one since it was loaded is 1); a sharpness chart's bars are
    // blurred by the lens, when one is given.
    void row(Layer layer, double along, const RowGrid& grid, float* out, const SimLens* lens = nullptr,
             int pass = 1) const;
    double densityAt(Layer layer, double along, double across) const;

    const defects::DefectField& defects() const { return m_defects; }
    const EdgeMarks& edges() const { return m_edges; }
    // The magnetic track, built when first asked for.
    const MagneticTrack& magnetic() const;
    // Whether the carrier opens onto the film's edge codes at this CCD pixel.
    bool opensCarrier(int pixel) const { return m_edges.opens(pixel); }
    // Density of the film base in a layer.
    double baseDensity(Layer layer) const;

  private:
    // Density over the base of the film where no picture was exposed.
    double unexposedDensity(Layer layer) const;
    // Density over the base of the leader's exposure at a row (tops from the film's first row).
    double leaderDensity(Layer layer, double rel) const;
    const prescanstrip::Frame* pictureAt(double rel, int& index) const;
    void pictureRow(Layer layer, double rel, const RowGrid& grid, float* out, const SimLens* lens) const;
    // Whether a picture's scene draws every sample of the row in [begin, end): those need no film base first.
    bool sceneCovers(Layer layer, double rel, const RowGrid& grid, int& begin, int& end) const;
    // The unexposed border the profile gives a frame's picture, at `along` tops from its first row.
    void unexposedBorder(int frame, double along, double length, float around, const RowGrid& grid, int begin,
                         int end, float* out) const;
    // The LED-CCD target's bars: across the pictures' width, and across the edge zones further along.
    void ledMarks(Layer layer, double rel, const RowGrid& grid, float* out) const;
    // The carrier's scratch, from the pass that made it on.
    void carrierScratch(double rel, const RowGrid& grid, int pass, float* out) const;

    FilmProfile m_profile;
    prescanstrip::Roll m_roll;
    double m_length = 0.0;
    double m_imageBegin = 0.0;
    std::vector<PictureSpan> m_spans; // film-relative, one per roll frame
    std::vector<FrameScene> m_scenes; // one per roll frame
    EdgeMarks m_edges;
    defects::DefectField m_defects;
    mutable std::once_flag m_magneticBuilt;
    mutable std::unique_ptr<MagneticTrack> m_magnetic;
};

} // namespace scannersim::film

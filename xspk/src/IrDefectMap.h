#pragma once
// The mask builder of xspk: marks the dark edges of the infrared plane,
// registers the marks with the colour image (one shift for the photo, then one
// per block of a grid, kept separable by block column and row), drops the
// marks that the red dye explains and widens the rest into the defect mask.

#include "ImageStatistics.h"
#include "Planes.h"
#include "RegistrationCache.h"
#include "ShiftSearch.h"
#include "XspkParams.h"

#include "spk/SpkInterface.h"

#include <array>
#include <memory>
#include <vector>

namespace xspk
{

struct BlockGrid
{
    static constexpr int kRows = 9;
    int columns = 0;
    int width = 0;
    int height = 0;
    int marginX = 0; // search margins around a block's point
    int marginY = 0;

    int columnOf(int x) const { return std::min(x / width, columns - 1); }
    int rowOf(int y) const { return std::min(y / height, kRows - 1); }
};

// A marked pixel and the contrast of its edge (0: none found).
struct ContrastPoint
{
    int x = 0;
    int y = 0;
    int contrast = 0;
};

// What the mask building of a photo writes besides the caller's planes, kept for the next photo.
struct XspkWorkspace
{
    spk::ReusedBytes mask; // the defect mask the caller hands in
    spk::ReusedBytes raw;
    spk::ReusedBytes aligned;
    spk::ReusedBytes grey; // the registration windows' grey
};

class CIrDefectMap
{
  public:
    static constexpr int kBandCount = 3;
    // A carrier type whose photos are always searched again.
    static constexpr int kSearchEveryPhotoType = 4;

    // threads: how many threads the passes over the planes may use; the mask is the same either way.
    // workspace: the buffers to work in, which must outlive the builder; without one it has its own.
    CIrDefectMap(int filmCarrierType, int resolution, RegistrationCache& cache,
                 spk::Threads threads = spk::Threads::Machine, XspkWorkspace* workspace = nullptr);

    // Builds the defect mask of rgb and infrared into mask (infrared layout) and
    // fills the measured slots of params. The infrared plane gets the replaced
    // values of its marked pixels. debugSink, when set, receives the mask before
    // and after widening. False, with nothing changed, when the plane is too
    // small for the block grid.
    bool Build(const ALGImage& rgb, const ALGImage& infrared, MaskPlane& mask, XspkParams& params,
               SPKImageSink debugSink);

    const BlockGrid& grid() const { return m_grid; }
    Shift globalShift() const { return m_globalShift; }
    bool searchedGlobally() const { return m_searchedGlobally; }
    Shift blockShift(int column, int row) const { return m_blockShifts[blockIndex(column, row)]; }
    const ContrastPoint& bandPoint(int band) const { return m_bands[size_t(band)]; }

  private:
    size_t blockIndex(int column, int row) const
    {
        return size_t(row) * size_t(m_grid.columns) + size_t(column);
    }
    bool MakeGrid(int width, int height);
    void BuildRawMask(BytePlane& infrared, MaskPlane& raw);
    // The marked values' mean and the strongest edges of the bands and blocks, from the finished pass.
    void GatherMarkedPoints(const BytePlane& infrared, const MaskPlane& raw);
    void CentreBandPoints(const MaskPlane& raw);
    void FindGlobalShift(ShiftSearch& search, int width, int height);
    void FindBlockShifts(ShiftSearch& search, int width, int height);
    void StoreInCache();
    void AlignMask(const MaskPlane& raw, MaskPlane& aligned) const;
    // Drops in place the marks that the red explains.
    void RedTest(const ColourPlanes& rgb, MaskPlane& marks) const;
    void Widen(const MaskPlane& finalised, MaskPlane& widened) const;

    int m_filmCarrierType;
    int m_resolution;
    RegistrationCache& m_cache;
    spk::Threads m_threads;
    std::unique_ptr<XspkWorkspace> m_ownWorkspace;
    XspkWorkspace* m_workspace;
    BlockGrid m_grid;
    Shift m_globalShift;
    bool m_searchedGlobally = false;
    ColourStatistics m_colour;
    InfraredStatistics m_infrared;
    int m_markedMean = 0;
    std::array<ContrastPoint, kBandCount> m_bands{};
    std::vector<ContrastPoint> m_blockPoints;
    std::vector<Shift> m_blockShifts;
};

} // namespace xspk

#pragma once
// spk's processing behind SPK_find_and_remove_defects: the infrared plane
// becomes a two-level mask whose dark spots are collected as defects; each is
// registered with the colour image, repaired by the engine over a rectangle
// and blended back so that only pixels on or next to it keep the repair.

#include "MerixDr.h"
#include "PlaneImage.h"
#include "RowBands.h"
#include "Workspace.h"
#include "dre/DreWorkBuffers.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace spk
{

// One horizontal run of defect pixels: columns first to end (excluded) of a row.
struct SDefectRun
{
    int first;
    int end;
    int row;
};

// One defect in infrared coordinates; right and bottom are one past the last.
struct SDefect
{
    std::vector<SDefectRun> runs;
    int shiftX = 0; // from the infrared plane to the colour image
    int shiftY = 0;
    int area = 0;
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};

enum LutDefinitionMethod
{
    eCeilByStdDevMulti = 0,
    eCeilByPercentileSum = 1,
    eRemoveRedAndCeilByPercentileSum = 2,
};

struct RemoverSettings
{
    int correlationSizeX = 5;
    int correlationSizeY = 5;
    int enlargeDefectBy = 0;
    int minDefectSize = 16;
    int maxDefectSize = 65535;
    int lutDefinitionMethod = eCeilByStdDevMulti;
    float lutProportionCeil = 0.01f;
    float lutStdDevMult = 2.5f;
    int enlargeForConvolveX = 2;
    int enlargeForConvolveY = 2;
    bool doBlend = true;
    float uncorrectThreshold = 0.75f;
    float blendStrength = 3.0f;
    int enlargeForDrX = 2;
    int enlargeForDrY = 2;
    bool saveAfterTransform = false;
    bool saveAfterConvolve = false;
    bool flipIrDib = true;
    int percentRed = 5; // of the film's media type
};

// What the detection of a photo writes besides the caller's planes, kept for the next photo.
struct SpkWorkspace
{
    ReusedBytes work;        // the infrared plane as the detection rewrites it
    ReusedBytes transformed; // the two-level mask
    ReusedBytes redQuarter;  // the red estimate, a quarter of the size each way
    ReusedBytes redSpread;
};

// Width of the border that the detection blanks.
constexpr int kDetectionBorder = 8;

// Rows per band of the passes over the planes.
constexpr int kBandRows = 32;

class CImageDefectRemover
{
  public:
    // threads: how many threads the passes may use; the result is the same bytes either way.
    // workspace: the buffers to work in, which must outlive the remover; without one it has its own.
    CImageDefectRemover(const std::string& suffix, const std::string& folder, const CPlaneImage& rgb,
                        const CPlaneImage& infrared, bool positive, Threads threads = Threads::Machine,
                        SpkWorkspace* workspace = nullptr);
    virtual ~CImageDefectRemover() = default;

    // Flip, transform, find the defects, invert, register; the number kept.
    int Run();
    // The engine passes and the blend of every defect.
    bool RGB_CorrectBlend();

    // The steps, reachable on their own.
    void IR_Transform(CPlaneImage& work);
    void IR_FindDefects(CPlaneImage& work);
    void IR_Convolve();
    // The threshold the last IR_Transform used (values below it are defects).
    int threshold() const { return m_threshold; }

    const RemoverSettings& settings() const { return m_settings; }
    RemoverSettings& settings() { return m_settings; }
    const std::vector<SDefect>& defects() const { return m_defects; }
    std::vector<SDefect>& defects() { return m_defects; }
    const CPlaneImage& transformedInfrared() const { return m_transformedIR; }
    CMerixDr& engine() { return *m_merixDr; }

    // Blend of one defect with its saved patch: the number of changed pixels, or 0
    // (and nothing changed) when too few changed for the defect's size.
    int Blend(const SDefect& defect, const CPlaneImage& saved);
    // The colour samples of a defect's blend window, before its repair: a view over samples, which it
    // takes from the engine's work buffers.
    CPlaneImage SavePatch(const SDefect& defect, dre::WorkBuffer& samples) const;
    // Lateral margin of a defect: 0 at the left edge of the image to 3 at the right.
    int LateralMargin(const SDefect& defect) const;

  private:
    void ReadSettings(const std::string& suffix, const std::string& folder, bool positive);
    // The infrared plane flipped (when the settings say so) and copied into work, the plane itself
    // then inverted: the flip, the copy and the inversion in one pass.
    void FlipCopyNegate(CPlaneImage& work);
    void RemoveRed(CPlaneImage& work) const;
    std::array<uint8_t, 256> DefineLut(CPlaneImage& work);
    void ExtractDefect(CPlaneImage& work, int x, int y);
    // grey: a buffer for the colour image's grey around the defect.
    void FindShift(SDefect& defect, std::vector<uint8_t>& grey) const;
    // The engine's settings for a defect, as the defects before it left the engine.
    void EngineSetup(CMerixDr& engine, const SDefect& defect) const;
    // A defect's repair and blend with its own engine; the failed engine cycles go to failures.
    bool RepairDefect(CMerixDr& engine, const SDefect& defect, std::vector<EngineCycle>& failures);

    CPlaneImage m_imageIR;
    CPlaneImage m_imageRGB;
    CPlaneImage m_imageRGBCorrection;
    CPlaneImage m_transformedIR;
    std::vector<SDefect> m_defects;
    std::unique_ptr<CMerixDr> m_merixDr;
    RemoverSettings m_settings;
    int m_threshold = 0;
    Threads m_threads;
    std::unique_ptr<SpkWorkspace> m_ownWorkspace;
    SpkWorkspace* m_workspace;
};

// Fills a border of width n with value v: the first and last n rows whole, n
// samples at both ends of every other row; clipped on small planes.
void FillBorder(CPlaneImage& image, int n, uint8_t v);

} // namespace spk

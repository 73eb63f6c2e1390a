#pragma once
// The engine settings wrapper: reads the engine's tuning per settings suffix and
// runs one whole engine cycle per defect over a region of the colour image.

#include "PlaneImage.h"

#include "dre/DreEngine.h"

#include <string>

namespace spk
{

struct MerixSettings
{
    bool applyNewAggressivity = true;
    bool modifyDilation = false;
    bool modifyFilterSize = false;
    bool modifyStdDev = true;
    float scratchStdDevStep = 1.5f;
    int scratchFilterSizeStep = 5;
    int scratchDilationStep = 4;
    float dustStdDevStep = 1.5f;
    int dustFilterSizeStep = 5;
    int dustDilationStep = 4;
    int scratchThickness = 4;
    float scratchStdDev = 3.0f;
    float scratchStdDevLow = 3.0f;
    float scratchStdDevHigh = 5.0f;
    int scratchDilationFactor = 3;
    int scratchDarkThreshold = 2352;
    int scratchLightThreshold = 1176;
    int scratchDarkAdaptation = 99;
    int scratchLightAdaptation = 101;
    int scratchFilterSize = 11;
    float scratchAvgRatio = 0.4f;
    int scratchFixMode = 1;
    int scratchErosionWindowWidth = 5;
    int scratchErosionWindowHeight = 5;
    int scratchErosionPixels = 6;
    float dustDarkStdDev = 4.0f;
    float dustLightStdDev = 4.0f;
    int dustDilationFactor = 3;
    int dustDarkThreshold = 2352;
    int dustLightThreshold = 1176;
    int dustDarkAdaptation = -1;
    int dustLightAdaptation = -1;
    int dustFilterSize = 11;
    float dustAvgRatio = 0.4f;
    int dustErosionSize = 5;
    int dustErosionWindowWidth = 5;
    int dustErosionWindowHeight = 5;
    int dustErosionPixels = 6;
};

// The outcome of one engine cycle.
struct EngineCycle
{
    int code = DRE_OK;     // the first failing step's result
    const char* step = ""; // its name
    int top = 0;           // the region it worked on
    int bottom = 0;
    int left = 0;
    int right = 0;
};

class CMerixDr
{
  public:
    CMerixDr(const std::string& suffix, const std::string& folder);
    virtual ~CMerixDr() = default;

    int SetImage(const CPlaneImage& image);
    int SetRegion(int top, int bottom, int left, int right);
    int SetPass(int pass);
    int SetPolarity(int polarity);
    int SetVariant(int variant);
    int SetPresetKind(int kind);
    int SetScratchType(int type);
    int SetScratchAngle(double angle);

    // One engine cycle on the region; a failed step is logged with its code and the region.
    EngineCycle Correct();
    // The same cycle without its log line, for a thread other than the caller's.
    EngineCycle Cycle();
    // The log line of a failed cycle.
    static void LogFailure(const EngineCycle& cycle);
    // How far outside the region the cycle may read, as its parameters stand (0 when they are refused).
    int ReadMargin();
    // Steps 1 to 4 of a cycle (initialise, region, parameters) on context.
    EngineCycle Configure(DreContext& context);

    const MerixSettings& settings() const { return m_settings; }
    int top() const { return m_top; }
    int bottom() const { return m_bottom; }
    int left() const { return m_left; }
    int right() const { return m_right; }
    int variant() const { return m_variant; }
    int pass() const { return m_pass; }
    int presetKind() const { return m_presetKind; }
    double scratchAngle() const { return m_scratchAngle; }

  private:
    void ReadSettings(const std::string& suffix, const std::string& folder);
    int InitEngine(DreContext& context, bool target) const;
    int VariantParameters(DreContext& context) const;
    int TypeParameters(DreContext& context) const;
    int NewRule(DreContext& context) const;
    int OldRule(DreContext& context, int typeResult) const;

    CPlaneImage m_image;
    int m_top = 0;
    int m_bottom = 0;
    int m_left = 0;
    int m_right = 0;
    int m_pass = 1;
    int m_polarity = 1;
    int m_variant = DRE_DUST;
    int m_presetKind = 2;
    int m_scratchType = 3;
    int m_scratchThickness = 4;
    double m_scratchAngle = 0;
    MerixSettings m_settings;
};

} // namespace spk

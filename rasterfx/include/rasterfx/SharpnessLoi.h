#pragma once

#include "rasterfx/PtSharpLoi.h"

#include "rasterlib/Dib.h"

#include <vector>

// Sharpness settings chosen by how much a picture will be enlarged,
// interpolated between points kept in sections "SHARP_N0", "SHARP_N1", ...
class CSharpnessLoi
{
  public:
    static constexpr int DISTANCE = 80;

    explicit CSharpnessLoi(const char* file = nullptr);
    CSharpnessLoi(const CSharpnessLoi& other) = default;
    CSharpnessLoi& operator=(const CSharpnessLoi& other) = default;
    virtual ~CSharpnessLoi();

    // Replaces the points with those of the file (points in increasing ratio).
    bool Lecture_Ini(const char* file);
    // False without points or with an empty bitmap.
    bool Process(CDib* dib, CSize outputSize);

  protected:
    // The settings the law gives for an enlargement ratio (the default with no points).
    CSharpness Reglages(double ratio) const;

    std::vector<CPtSharpLoi> m_Points;
};

#pragma once
// Candidate blob of the red-eye variant; the detection keeps a list of 25 in
// one of its buffers.

#include "Planes.h"

#include <cstdint>

namespace dre
{

struct DreBlob
{
    const DreEyeParams* params;
    const Sample* planes;
    std::int16_t redLow; // red clip limits
    std::int16_t redHigh;
    int windowWidth;
    int windowHeight;
    int regionMode; // 1 region, 0 point
    int count;      // 0 marks an empty record
    int xMin;
    int yMin;
    int xMax;
    int yMax;
    // Coordinate sums in 64 bits: a blob may cover a whole region.
    std::int64_t sumX;
    std::int64_t sumY;
    std::int64_t sumXX;
    std::int64_t sumXY;
    std::int64_t sumYY;
    int bestX;
    int bestY;
    double bestScore;
    double scoreSum;
    double weightedScore;
    int centreX;
    int centreY;
    double elongation;
};

constexpr int kBlobListEntries = 25;
constexpr std::size_t kBlobListBytes = kBlobListEntries * sizeof(DreBlob);

} // namespace dre

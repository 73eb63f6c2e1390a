#pragma once
// Reading of a clock track and a data track into decoded codes.

#include "StripView.h"

#include <cstdint>
#include <vector>

namespace dx
{

constexpr int MAX_EDGES = 300;
constexpr int MAX_CODES = 5;
constexpr int MAX_BITS = 40;

// Clock edges that one code spans, by code kind 0..3.
int clockEdgeCount(int kind);

struct Edge
{
    float position;
    int sign; // +1 or -1
};

struct ClockCandidate
{
    float position;
    float period;
    int firstEdge;
};

struct ClockSearch
{
    int kind = 0; // last kind tried
    std::vector<ClockCandidate> candidates;
};

// Result of one reading: up to five codes with their bits and rows.
struct CBDecodes
{
    int direction = 0;
    int kind = 0;
    int codeLength = 0;
    float position[MAX_CODES] = {};
    uint8_t datas[MAX_CODES][MAX_BITS] = {};
    int nb = 0;
};

// Sorted edges of a profile; at most MAX_EDGES, the earliest kept.
std::vector<Edge> extractEdges(const float* profile, int n);
ClockSearch searchClock(const std::vector<Edge>& edges, int kindMax, int kindMin);
CBDecodes readTrack(const float* clock, const float* data, int n, int kindMax, int kindMin);

// Track profiles at both sides of an interface running from topColumn (row 0)
// to bottomColumn (last row); rows firstRow .. firstRow+rowCount-1 (0: to the end).
CBDecodes readTrackProfiles(const StripView& strip, int topColumn, int bottomColumn, Layer layer,
                            int firstRow, int rowCount, int kindMax, int kindMin);

} // namespace dx

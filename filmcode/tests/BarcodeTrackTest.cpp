/*
 * Checks edge extraction, clock search and the reading of a whole track on synthetic profiles. The
 * helpers paint bars and complete codes into float arrays, while the clock search tests mostly
 * build their edge lists directly, so a failure there does not depend on the extraction. The track
 * tests pass a clock and a data profile through readTrack and compare bits, direction and position
 * with what was painted.
 */
#include "BarcodeTrack.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace dx;

namespace
{

constexpr float LOW = 40.0f;
constexpr float HIGH = 200.0f;

// Bars of HIGH on a LOW background, blended by row coverage.
void paintBar(std::vector<float>& profile, double from, double to, float level = HIGH)
{
    for (int i = std::max(int(std::floor(from)), 0); i < std::min(int(std::ceil(to)), int(profile.size()));
         ++i)
    {
        // The share of the row that the bar covers sets the blend, so edges may fall between rows.
        // A bar from 10.5 to 12.25 on LOW covers 0.5, 1 and 0.25 of its rows and leaves 120, 200
        // and 80.
        const double coverage = std::min(to, i + 1.0) - std::max(from, double(i));
        profile[size_t(i)] += float(coverage) * (level - profile[size_t(i)]);
    }
}

// A clock run of `edges` edges starting at `start`, cell `period` rows.
void paintClock(std::vector<float>& profile, double start, int edges, double period)
{
    // Each bar makes two edges, so 24 edges take 12 bars; an odd count would lose its last edge.
    for (int bar = 0; bar < edges / 2; ++bar)
        paintBar(profile, start + 2 * bar * period, start + (2 * bar + 1) * period);
}

std::vector<Edge> regularEdges(double start, int count, double gap)
{
    std::vector<Edge> edges;
    for (int k = 0; k < count; ++k)
        edges.push_back({float(start + k * gap), k % 2 == 0 ? 1 : -1});
    return edges;
}

TEST(EdgeExtractionTest, FindsAlternatingEdgesOfBars)
{
    std::vector<float> profile(400, LOW);
    paintClock(profile, 100.0, 24, 5.0);
    const std::vector<Edge> edges = extractEdges(profile.data(), int(profile.size()));
    ASSERT_EQ(edges.size(), 24u);
    for (size_t k = 0; k < edges.size(); ++k)
    {
        EXPECT_EQ(edges[k].sign, k % 2 == 0 ? 1 : -1);
        EXPECT_NEAR(edges[k].position, 100.0 + 5.0 * double(k), 1.0);
    }
}

TEST(EdgeExtractionTest, ProfileStartingAboveThresholdOpensAtZero)
{
    std::vector<float> profile(200, LOW);
    for (int i = 0; i < 8; ++i)
        profile[size_t(i)] = LOW + 25.0f * float(i);
    // The ramp climbs from 40 to 215 in eight rows and then stays at 240, so no dark stretch comes
    // before the first bar. The dip at rows 100 to 110 supplies a real falling edge.
    std::fill(profile.begin() + 8, profile.end(), LOW + 200.0f);
    paintBar(profile, 100, 110, LOW);
    const std::vector<Edge> edges = extractEdges(profile.data(), int(profile.size()));
    ASSERT_FALSE(edges.empty());
    EXPECT_EQ(edges[0].sign, 1);
    // Half of a falling crossing that lies inside the ramp.
    EXPECT_GT(edges[0].position, 2.0f);
    EXPECT_LT(edges[0].position, 5.0f);
}

TEST(EdgeExtractionTest, KeepsTheEarliestEdgesWhenTooMany)
{
    std::vector<float> profile(4000, LOW);
    paintClock(profile, 10.0, 400, 6.0);
    const std::vector<Edge> edges = extractEdges(profile.data(), int(profile.size()));
    ASSERT_EQ(edges.size(), size_t(MAX_EDGES));
    EXPECT_TRUE(std::is_sorted(edges.begin(), edges.end(),
                               [](const Edge& a, const Edge& b) { return a.position < b.position; }));
    // The painted edges reach row 10 + 399 * 6 = 2404. A last kept edge below row 1810 shows that
    // the surplus is dropped from the end of the profile.
    EXPECT_LT(edges.back().position, 10.0f + 6.0f * 300.0f);
}

TEST(EdgeExtractionTest, TinyOrFlatProfilesGiveNoEdges)
{
    const std::vector<float> flat(100, LOW);
    EXPECT_TRUE(extractEdges(flat.data(), 100).empty());
    EXPECT_TRUE(extractEdges(flat.data(), 3).empty());
    EXPECT_TRUE(extractEdges(nullptr, 100).empty());
}

TEST(ClockSearchTest, LongestKindFirst)
{
    const ClockSearch long1 = searchClock(regularEdges(10, 24, 5), 1, 0);
    EXPECT_EQ(long1.kind, 1);
    ASSERT_EQ(long1.candidates.size(), 1u);
    EXPECT_FLOAT_EQ(long1.candidates[0].period, 5.0f);
    EXPECT_FLOAT_EQ(long1.candidates[0].position, 10.0f);

    std::vector<Edge> shortRun = regularEdges(10, 16, 5);
    // The run has 17 edges, too few for the 24 of kind 1, so the search has to go down to kind 0.
    shortRun.push_back({shortRun.back().position + 20, 1});
    const ClockSearch short0 = searchClock(shortRun, 1, 0);
    EXPECT_EQ(short0.kind, 0);
    EXPECT_EQ(short0.candidates.size(), 1u);
}

TEST(ClockSearchTest, OneLongGapRefusesTheRun)
{
    // Gaps of 5 and one of 1.6 times the mean of the run.
    const double gap = 1.6 * 22.0 * 5.0 / 21.4;
    std::vector<Edge> edges = regularEdges(0, 24, 5);
    // Moving every edge from the twelfth index on widens just the gap before it and leaves the
    // others at 5.
    for (size_t k = 12; k < edges.size(); ++k)
        edges[k].position += float(gap - 5.0);
    EXPECT_TRUE(searchClock(edges, 1, 1).candidates.empty());

    std::vector<Edge> tolerated = regularEdges(0, 24, 5);
    // The widened gap is 7 against a mean of 117 / 23 = 5.09, a ratio of about 1.38, which is
    // still accepted.
    for (size_t k = 12; k < tolerated.size(); ++k)
        tolerated[k].position += 2.0f;
    EXPECT_EQ(searchClock(tolerated, 1, 1).candidates.size(), 1u);
}

TEST(ClockSearchTest, WideSpacingNeverFormsACandidate)
{
    EXPECT_TRUE(searchClock(regularEdges(0, 40, 8.5), 3, 0).candidates.empty());
}

TEST(ClockSearchTest, OverlappingRunsAndAtMostFiveCandidates)
{
    const ClockSearch overlapping = searchClock(regularEdges(0, 26, 5), 1, 1);
    ASSERT_EQ(overlapping.candidates.size(), 2u);
    // A run starts on a positive edge, so after edge 0 the next start is edge 2, and 26 edges hold
    // just these two runs of 24.
    EXPECT_EQ(overlapping.candidates[1].firstEdge, 2);

    std::vector<Edge> many;
    // Each run spans 23 * 5 = 115 rows and the next starts 300 rows after it, so seven separate
    // runs compete for the MAX_CODES places.
    for (int run = 0; run < 7; ++run)
        for (const Edge& e : regularEdges(run * 300.0, 24, 5))
            many.push_back(e);
    EXPECT_EQ(searchClock(many, 1, 1).candidates.size(), size_t(MAX_CODES));
}

TEST(ClockSearchTest, SignsMustAlternateFromAPositiveEdge)
{
    std::vector<Edge> edges = regularEdges(0, 24, 5);
    // With the signs turned, the first positive edge is edge 1, and the 23 edges left from there
    // are one short of a run.
    for (Edge& e : edges)
        e.sign = -e.sign;
    EXPECT_TRUE(searchClock(edges, 1, 1).candidates.empty());
}

struct TrackPair
{
    std::vector<float> clock;
    std::vector<float> data;
};

// One code as the film carries it: on the clear base of both tracks, an
// exposed clock mark of 5 cells of lead-in, the run alternating from a clear
// cell, and 3 cells of tail; reversed mirrors it within its rows.
TrackPair paintCode(int n, double start, const std::vector<int>& bits, double period, bool reversed)
{
    TrackPair pair{std::vector<float>(size_t(n), HIGH), std::vector<float>(size_t(n), HIGH)};
    const int edges = int(bits.size()) + 1;
    // The length is 5 cells of lead-in, edges - 1 cells of run and 3 of tail. For 23 bits this is
    // 24 edges and 31 cells, or 155 rows at a period of 5.
    const double length = (edges + 7) * period;
    auto cell = [&](std::vector<float>& profile, double u, float level)
    {
        // Mirroring puts the cell at u = 25 of a 155-row code at start + 125 instead of start +
        // 25. The extra period is subtracted because paintBar needs the lower row of the cell
        // first.
        const double from = reversed ? start + length - u - period : start + u;
        paintBar(profile, from, from + period, level);
    };
    paintBar(pair.clock, start, start + length, LOW);
    for (int bar = 0; bar < edges / 2; ++bar)
        cell(pair.clock, (5 + 2 * bar) * period, HIGH);
    // A set bit is a dark cell on the clear data track, in line with the clock cell of the same
    // index.
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            cell(pair.data, (5 + double(i)) * period, LOW);
    return pair;
}

class TrackReadingTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(TrackReadingTest, ReadsBitsPositionAndDirection)
{
    const bool reversed = GetParam();
    // The pattern is not a palindrome, so bits read in the wrong direction would not match.
    const std::vector<int> bits = {0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0};
    const TrackPair pair = paintCode(600, 200.0, bits, 5.0, reversed);
    const CBDecodes result = readTrack(pair.clock.data(), pair.data.data(), 600, 1, 0);
    ASSERT_EQ(result.nb, 1);
    EXPECT_EQ(result.kind, 1);
    EXPECT_EQ(result.direction, reversed ? -1 : 1);
    // The position is the lowest row of the whole code, lead-in included, and is the same in both
    // directions.
    EXPECT_NEAR(result.position[0], 200.0, 1.5);
    EXPECT_NEAR(result.codeLength, 31 * 5, 1);
    for (size_t i = 0; i < bits.size(); ++i)
        EXPECT_EQ(result.datas[0][i], bits[i]) << "bit " << i;
}

INSTANTIATE_TEST_SUITE_P(Directions, TrackReadingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Reversed" : "Forward"; });

TEST(TrackReadingTest, NoFollowingPositiveEdgeVotesBackwards)
{
    std::vector<float> clock(400, LOW), data(400, HIGH);
    // On a dark background nothing rises after the run. A forward code from paintCode does have
    // such an edge, where its dark tail meets the clear base.
    paintClock(clock, 100.0, 24, 5.0);
    const CBDecodes result = readTrack(clock.data(), data.data(), 400, 1, 0);
    ASSERT_EQ(result.nb, 1);
    EXPECT_EQ(result.direction, -1);
}

TEST(TrackReadingTest, NoClockGivesNoCode)
{
    std::vector<float> clock(400, LOW), data(400, HIGH);
    const CBDecodes result = readTrack(clock.data(), data.data(), 400, 1, 0);
    EXPECT_EQ(result.nb, 0);
    EXPECT_EQ(result.kind, 0);
}

TEST(TrackReadingTest, CodeRunningOffTheProfileStaysInBounds)
{
    // The data window of a code whose run ends just before the last sample
    // reaches past the profile.
    dxtest::LogCapture log;
    const std::vector<int> bits(23, 1);
    // The run starts at 56 + 25 = 81 and its last edge is at 81 + 23 * 5 = 196. readTrack is told
    // of 200 samples, while the tail goes on to row 211. The log line shows that the bounds check
    // was reached, and the bits must still be complete.
    const TrackPair pair = paintCode(300, 56.0, bits, 5.0, false);
    const CBDecodes result = readTrack(pair.clock.data(), pair.data.data(), 200, 1, 0);
    ASSERT_EQ(result.nb, 1);
    EXPECT_TRUE(log.containsPrefix("on evite un \"damage after block\""));
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(result.datas[0][i], 1);
}

} // namespace

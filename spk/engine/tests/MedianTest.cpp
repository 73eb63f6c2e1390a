/*
 * Compares the median and moving average filters with slow, plain calculations and with small
 * worked examples. The running window is driven from a partial start through growing, sliding and
 * shrinking, while a deque holds the same values in arrival order and a copy of it is sorted at
 * each step. The directional filter is compared with bruteDirectional, which collects each pixel's
 * line and window separately. Both comparisons use referenceMedian, so its rounding of the middle
 * pair is the rule for either.
 */
#include "Filters.h"
#include "MedianWindow.h"

#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace dre::test
{
namespace
{

struct WindowDeleter
{
    void operator()(DreMedianWindow* w) const { medianWindowFree(w); }
};
using WindowPtr = std::unique_ptr<DreMedianWindow, WindowDeleter>;

// Uses EXPECT because a failing ASSERT returns without a value, which a function with a result
// does not allow.
WindowPtr makeWindow(int capacity)
{
    DreMedianWindow* w = nullptr;
    EXPECT_EQ(medianWindowCreate(capacity, &w), DRE_OK);
    return WindowPtr(w);
}

// Takes a copy, so sorting leaves the caller's arrival order alone. The values must not be empty;
// an even count averages the middle pair after adding 1, so 2 and 9 give 12 / 2 = 6.
int referenceMedian(std::deque<int> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2] + 1) / 2;
}

TEST(RunningMedian, EvenWindowRoundsTheMiddlePairUp)
{
    WindowPtr w = makeWindow(4);
    const int values[] = {9, 2};
    ASSERT_EQ(medianStart(w.get(), values, 2, 4), DRE_OK);
    int median = 0;
    ASSERT_EQ(medianValue(w.get(), &median), DRE_OK);
    EXPECT_EQ(median, 6);
}

class RunningMedianStreams : public ::testing::TestWithParam<int>
{
};

// Grows from a partial start, slides a long way, then shrinks to one value,
// checking every step against a sorted copy of the window.
TEST_P(RunningMedianStreams, FollowsASortedReference)
{
    const int length = GetParam();
    platform::SeededRandom random(static_cast<unsigned>(length) * 7919u, 0);
    // Both streams use this one window, so the second medianStart must discard whatever the first
    // stream left in it.
    WindowPtr w = makeWindow(length + 3);
    for (int stream = 0; stream < 2; ++stream)
    {
        // The second stream draws from four values: many ties.
        auto draw = [&] { return stream == 0 ? random.between(-50, 4095) : random.between(0, 3); };
        std::deque<int> reference;
        std::vector<int> start;
        // Half the length, rounded up: 7 starts with 4 values and grows by 3, while 1 starts full
        // and skips the growing phase.
        for (int i = 0; i < (length + 1) / 2; ++i)
            start.push_back(draw());
        reference.assign(start.begin(), start.end());
        ASSERT_EQ(medianStart(w.get(), start.data(), static_cast<int>(start.size()), length), DRE_OK);
        int median = 0;
        auto check = [&](const char* phase)
        {
            // A failed ASSERT leaves only this lambda, so the stream runs on and later steps are
            // still checked.
            ASSERT_EQ(medianValue(w.get(), &median), DRE_OK) << phase;
            ASSERT_EQ(median, referenceMedian(reference))
                << phase << " with " << reference.size() << " values";
        };
        check("start");
        while (static_cast<int>(reference.size()) < length)
        {
            reference.push_back(draw());
            ASSERT_EQ(medianInsert(w.get(), reference.back()), DRE_OK);
            check("growing");
        }
        for (int i = 0; i < 200; ++i)
        {
            // medianReplace is given only the new value, so the window itself must know which
            // value is oldest; the deque drops its front to match.
            reference.pop_front();
            reference.push_back(draw());
            ASSERT_EQ(medianReplace(w.get(), reference.back()), DRE_OK);
            check("sliding");
        }
        while (reference.size() > 1)
        {
            reference.pop_front();
            ASSERT_EQ(medianRemove(w.get()), DRE_OK);
            check("shrinking");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, RunningMedianStreams, ::testing::Values(1, 2, 3, 4, 7, 10, 21));

TEST(RunningMedian, RefusesWhatDoesNotFit)
{
    WindowPtr w = makeWindow(3);
    const int values[] = {1, 2, 3, 4};
    // Four values exceed the length 3; in the next call the length 4 exceeds the capacity 3,
    // although only two values are given.
    EXPECT_EQ(medianStart(w.get(), values, 4, 3), DRE_ERR_MEDIAN);
    EXPECT_EQ(medianStart(w.get(), values, 2, 4), DRE_ERR_MEDIAN);
    ASSERT_EQ(medianStart(w.get(), values, 3, 3), DRE_OK);
    EXPECT_EQ(medianInsert(w.get(), 5), DRE_ERR_MEDIAN);
    ASSERT_EQ(medianStart(w.get(), values, 2, 3), DRE_OK);
    EXPECT_EQ(medianReplace(w.get(), 5), DRE_ERR_MEDIAN);
    // Starting empty is allowed, but there is then no median to read and no value to remove.
    ASSERT_EQ(medianStart(w.get(), values, 0, 3), DRE_OK);
    int median = 0;
    EXPECT_EQ(medianValue(w.get(), &median), DRE_ERR_MEDIAN);
    EXPECT_EQ(medianRemove(w.get()), DRE_ERR_MEDIAN);
}

TEST(RunningMedian, BuildsInsideACallerBuffer)
{
    std::vector<unsigned char> buffer(medianWindowBytes(5));
    // The window lives in the vector's storage, so it is held by a plain pointer and not handed to
    // medianWindowFree.
    DreMedianWindow* w = medianWindowInBuffer(buffer.data(), 5);
    ASSERT_NE(w, nullptr);
    const int values[] = {5, 1, 4, 2, 3};
    ASSERT_EQ(medianStart(w, values, 5, 5), DRE_OK);
    int median = 0;
    medianValue(w, &median);
    EXPECT_EQ(median, 3);
}

// Brute force: each pixel's median over its line window, the window clipped
// to the line, or the whole line when it is shorter than L/2 + 1.
std::vector<Sample> bruteDirectional(const std::vector<Sample>& in, int width, int height, int length,
                                     int direction)
{
    const int dx = direction == MEDIAN_COLUMNS ? 0 : 1;
    const int dy = direction == MEDIAN_ROWS      ? 0
                   : direction == MEDIAN_RISING  ? -1
                   : direction == MEDIAN_FALLING ? 1
                                                 : 1;
    std::vector<Sample> out(in.size());
    const int half = length / 2;
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Walk back to the line's start, then collect the line.
                int sx = x, sy = y;
                // Rising lines start at the left or bottom edge: in a 7 by 5 plane, (3, 2) steps
                // back to (1, 4), and its line then holds 5 pixels with this one at position 2.
                while (sx - dx >= 0 && sy - dy >= 0 && sx - dx < width && sy - dy < height)
                    sx -= dx, sy -= dy;
                std::vector<int> line;
                int position = 0;
                for (int lx = sx, ly = sy; lx >= 0 && ly >= 0 && lx < width && ly < height;
                     lx += dx, ly += dy)
                {
                    if (lx == x && ly == y)
                        position = static_cast<int>(line.size());
                    line.push_back(in[c * width * height + ly * width + lx]);
                }
                const int n = static_cast<int>(line.size());
                // For that pixel, length 3 gives half = 1 and positions 1 to 3. Length 11 gives
                // half = 5, and 5 pixels are fewer than 6, so the whole line is used.
                const int first = n < half + 1 ? 0 : std::max(0, position - half);
                const int last = n < half + 1 ? n - 1 : std::min(n - 1, position + half);
                std::deque<int> window(line.begin() + first, line.begin() + last + 1);
                out[c * width * height + y * width + x] = static_cast<Sample>(referenceMedian(window));
            }
    return out;
}

struct DirectionalCase
{
    int direction;
    int length;
};

class DirectionalMedian : public ::testing::TestWithParam<DirectionalCase>
{
};

TEST_P(DirectionalMedian, MatchesTheBruteForceMedian)
{
    const int width = 7, height = 5;
    platform::SeededRandom random(17, 0);
    std::vector<Sample> in(3 * width * height);
    for (auto& v : in)
        v = static_cast<Sample>(random.between(0, 255));
    std::vector<Sample> out(in.size(), -1);
    WindowPtr w = makeWindow(11);
    ASSERT_EQ(directionalMedian(in.data(), out.data(), width, height, w.get(), GetParam().length,
                                GetParam().direction),
              DRE_OK);
    EXPECT_EQ(out, bruteDirectional(in, width, height, GetParam().length, GetParam().direction));
}

INSTANTIATE_TEST_SUITE_P(FourDirections, DirectionalMedian,
                         ::testing::Values(DirectionalCase{0, 3}, DirectionalCase{0, 5},
                                           DirectionalCase{1, 3}, DirectionalCase{1, 5},
                                           DirectionalCase{2, 3}, DirectionalCase{2, 11},
                                           DirectionalCase{3, 3}, DirectionalCase{3, 9}));

TEST(DirectionalMedianErrors, UnknownDirectionAndSmallWindow)
{
    std::vector<Sample> in(3 * 4 * 4), out(in.size());
    WindowPtr w = makeWindow(3);
    // Length 3 fits, so only the direction is wrong; the next call has a known direction, but its
    // length 5 exceeds the capacity 3.
    EXPECT_EQ(directionalMedian(in.data(), out.data(), 4, 4, w.get(), 3, 4), DRE_ERR_ARGUMENT);
    EXPECT_EQ(directionalMedian(in.data(), out.data(), 4, 4, w.get(), 5, 0), DRE_ERR_MEDIAN);
}

TEST(MovingAverage, WindowsShrinkAtTheEndsAndRoundHalfUp)
{
    const int in[] = {0, 1, 2, 3, 10, -3};
    int out[6];
    movingAverage(in, out, 6, 3);
    // (0+1)/2 -> 1, 1, 2, 5, (3+10-3)/3 -> 3, (10-3)/2 -> 4 (3.5 up)
    EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{1, 1, 2, 5, 3, 4}));
    const int shortLine[] = {1, 2};
    movingAverage(shortLine, out, 2, 9);
    EXPECT_EQ(out[0], 2); // 1.5 up
    EXPECT_EQ(out[1], 2);
    // Half up means towards plus infinity below zero too; rounding away from zero would give -2.
    const int negative[] = {-1, -2};
    movingAverage(negative, out, 2, 3);
    EXPECT_EQ(out[0], -1); // -1.5 up
}

TEST(MovingAverage, TwoDimensionalSmoothsColumnsThenRows)
{
    std::vector<Sample> plane = {0, 0, 0, 0, 9, 0, 0, 0, 0};
    std::vector<int> scratch(6);
    // Works in place and rounds between the passes: a corner goes from 4.5 to 5 in the columns,
    // then from 2.5 to 3 in the rows. Averaging its four pixels at once would give 2.25 and so 2.
    movingAverage2D(plane.data(), 3, 3, 3, 3, scratch.data());
    // Columns: the middle column becomes 5 (4.5 up), 3, 5; rows then average them.
    EXPECT_EQ(plane, (std::vector<Sample>{3, 2, 3, 2, 1, 2, 3, 2, 3}));
}

} // namespace
} // namespace dre::test

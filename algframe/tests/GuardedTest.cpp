/*
 * Exercises both forms of the guard: the plain one, which swaps an exception for a fallback, and
 * the one that first turns a handle into a typed context. A distinctive failure value separates
 * the fallback from a body's own result.
 */
#include "algframe/Guarded.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace
{

struct Counter
{
    int value = 0;
    int bump() { return ++value; }
};

constexpr int kFailure = -7;

TEST(GuardedTest, ReturnsWhatTheBodyReturns)
{
    EXPECT_EQ(5, alg::guarded(kFailure, [] { return 5; }));
}

TEST(GuardedTest, AnyExceptionGivesTheFallback)
{
    // The return type is spelled out because a lambda that only throws would deduce void, not int.
    EXPECT_EQ(kFailure, alg::guarded(kFailure, []() -> int { throw std::runtime_error("x"); }));
    EXPECT_EQ(kFailure, alg::guarded(kFailure, []() -> int { throw std::bad_alloc(); }));
    // An int has no std::exception base, so only a catch-all handler stops it.
    EXPECT_EQ(kFailure, alg::guarded(kFailure, []() -> int { throw 3; }));
}

TEST(GuardedTest, ContextCallReachesTheContextBehindTheHandle)
{
    Counter counter;
    void* handle = &counter;
    EXPECT_EQ(1, alg::guarded<Counter>(handle, kFailure, [](Counter& c) { return c.bump(); }));
    EXPECT_EQ(1, counter.value);
}

TEST(GuardedTest, NullHandleGivesTheFailureWithoutRunningTheBody)
{
    bool ran = false;
    // The comma expression records the run and yields 0, which also differs from the failure
    // value.
    EXPECT_EQ(kFailure, alg::guarded<Counter>(nullptr, kFailure, [&](Counter&) { return ran = true, 0; }));
    EXPECT_FALSE(ran);
}

TEST(GuardedTest, ContextCallThatThrowsGivesTheFailure)
{
    Counter counter;
    EXPECT_EQ(kFailure,
              alg::guarded<Counter>(&counter, kFailure, [](Counter&) -> int { throw std::bad_alloc(); }));
}

} // namespace

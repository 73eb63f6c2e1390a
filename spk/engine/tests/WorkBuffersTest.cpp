// The stages' work buffers: zero-filled whatever their last user left, and taken again by the next
// stage of their size instead of fresh memory, so that a scan's regions after the first take no
// fresh pages.
#include "EngineImage.h"

#include "dre/DreEngine.h"
#include "dre/DreWorkBuffers.h"

#include "platform/address_sanitizer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace dre::test
{
namespace
{

long long minorFaultsOfThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

TEST(WorkBuffersTest, ABufferTakenAgainComesZeroFilled)
{
    const std::size_t sizes[] = {1, 100, 4096, 70000, 3u << 20};
    for (const std::size_t size : sizes)
    {
        SCOPED_TRACE(size);
        WorkBuffer first(static_cast<std::uint8_t*>(takeWorkBuffer(size)));
        ASSERT_TRUE(first);
        std::memset(first.get(), 0xAB, size);
        const std::uint8_t* const address = first.get();
        first.reset();
        WorkBuffer again(static_cast<std::uint8_t*>(takeWorkBuffer(size)));
        ASSERT_TRUE(again);
        EXPECT_EQ(again.get(), address);
        EXPECT_TRUE(std::all_of(again.get(), again.get() + size, [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(WorkBuffersTest, BuffersHeldAtOnceDoNotOverlap)
{
    const std::size_t sizes[] = {5000, 5000, 300, 1u << 20, 70000, 1u << 20, 5000};
    WorkBuffer held[std::size(sizes)];
    for (std::size_t i = 0; i < std::size(sizes); ++i)
    {
        held[i].reset(static_cast<std::uint8_t*>(takeWorkBuffer(sizes[i])));
        ASSERT_TRUE(held[i]);
        std::memset(held[i].get(), int(i + 1), sizes[i]);
    }
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_TRUE(std::all_of(held[i].get(), held[i].get() + sizes[i],
                                [i](std::uint8_t b) { return b == std::uint8_t(i + 1); }))
            << i;
}

// The address sanitizer sees a buffer as the stage asked for it: the bytes past its size and the whole of it
// once given back are out of bounds, though they stay in the pool. The tests' own code is built without the
// sanitizer's checks: the accesses go through the C library's calls, which the runtime checks.
TEST(WorkBuffersDeathTest, TheSanitizerReportsAWritePastABufferAndAReadOfOneGivenBack)
{
    if (!platform::address_sanitizer_running())
        GTEST_SKIP() << "built without the address sanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    volatile std::size_t octets = 100;
    WorkBuffer buffer(static_cast<std::uint8_t*>(takeWorkBuffer(octets)));
    ASSERT_TRUE(buffer);
    std::uint8_t* const start = buffer.get();
    EXPECT_FALSE(platform::address_poisoned(start + 99));
    EXPECT_TRUE(platform::address_poisoned(start + 100));
    EXPECT_DEATH(std::memset(start, 1, octets + 1), "use-after-poison");

    buffer.reset();
    EXPECT_TRUE(platform::address_poisoned(start));
    std::uint8_t copy[100] = {};
    EXPECT_DEATH(std::memcpy(copy, start, octets), "use-after-poison");
}

TEST(WorkBuffersTest, ARegionAfterOneOfItsSizeTakesNoFreshPages)
{
    PlanarImage image(640, 640);
    image.paintTexture(1800, 3);
    image.paint(300, 300, 303, 302, 400, 400, 400);
    const DreRegion region{20, 20, 619, 619};
    ASSERT_EQ(dustCycle(image, region), DRE_OK);
    // The work planes alone of a 600 x 600 region: three planes of 16-bit samples, a page each 4 KiB.
    const long long pages = 600LL * 600 * 3 * 2 / 4096;
    const long long before = minorFaultsOfThisThread();
    ASSERT_EQ(dustCycle(image, region), DRE_OK);
    EXPECT_LT(minorFaultsOfThisThread() - before, pages / 20) << "of " << pages << " pages";
}

} // namespace
} // namespace dre::test

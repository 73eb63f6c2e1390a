/*
 * Checks the Win32 global memory calls: allocation, the lock count, freeing, and the error each
 * refusal leaves. GetLastError is read right after the call it belongs to, since a later call may
 * change it.
 */
#include "platform/global_memory.h"
#include "platform/last_error.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(GlobalMemoryTest, MoveableBlockLocksCountsAndFrees)
{
    std::size_t before = platform::global_blocks_live();
    HGLOBAL block = GlobalAlloc(GHND | GMEM_SHARE, 1064);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 1064u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_NE(static_cast<void*>(bytes), block);
    EXPECT_EQ(bytes[0], 0) << "zero-initialised";
    EXPECT_EQ(bytes[1063], 0);
    std::memset(bytes, 0xAB, 1064);
    EXPECT_EQ(GlobalLock(block), bytes) << "the address stays";
    // Two locks are held here. The first unlock leaves one and returns true; the second reaches
    // zero and returns false with ERROR_SUCCESS; a third has nothing to undo and returns false
    // with ERROR_NOT_LOCKED.
    EXPECT_TRUE(GlobalUnlock(block)) << "one lock left";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(platform::global_blocks_live(), before + 1);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(platform::global_blocks_live(), before);
}

TEST(GlobalMemoryTest, FixedBlockHandleIsItsAddress)
{
    HGLOBAL block = GlobalAlloc(GPTR, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLock(block), block);
    EXPECT_EQ(static_cast<unsigned char*>(block)[15], 0);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemoryTest, UnknownAndFreedHandlesAreRefused)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_EQ(GlobalFree(block), nullptr);
    // GlobalFree returns null on success and the handle itself on failure, so getting the block
    // back means refusal.
    EXPECT_EQ(GlobalFree(block), block) << "double free refused";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    int onStack = 0;
    EXPECT_EQ(GlobalFree(&onStack), static_cast<HGLOBAL>(&onStack));
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(GlobalMemoryTest, AbsurdSizeGivesNull)
{
    // One tebibyte: must come back as null with an error, not as an exception.
    EXPECT_EQ(GlobalAlloc(GHND, SIZE_T{1} << 40), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

} // namespace

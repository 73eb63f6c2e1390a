// Work buffers carved from blocks of huge pages, kept from one stage to the next.

#include "dre/DreWorkBuffers.h"

#include "platform/address_sanitizer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace dre
{
namespace
{

constexpr std::size_t kHugePage = 2 * 1024 * 1024;
// Buffers come in powers of two from this size on: a freed one serves any later request of its class.
constexpr int kSmallestClassShift = 12;
// Classes up to a huge page are carved from shared blocks; larger ones are blocks of their own.
constexpr int kBlockClassShift = 21;
// Larger buffers are freed when given back rather than kept.
constexpr int kLargestKeptClassShift = 24;
constexpr int kClasses = 48;

static_assert(std::size_t{1} << kBlockClassShift == kHugePage);

int classOf(std::size_t bytes)
{
    int shift = kSmallestClassShift;
    while (shift < kClasses - 1 && (std::size_t{1} << shift) < bytes)
        ++shift;
    return shift;
}

class Reserve
{
  public:
    ~Reserve()
    {
        for (void* block : m_blocks)
        {
            TQ_UNPOISON_MEMORY(block, kHugePage);
            std::free(block);
        }
        for (int shift = kBlockClassShift + 1; shift < kClasses; ++shift)
            for (std::uint8_t* buffer : m_free[shift])
            {
                TQ_UNPOISON_MEMORY(buffer, std::size_t{1} << shift);
                std::free(buffer);
            }
    }

    // A buffer of the class, or null when memory runs out.
    std::uint8_t* take(int shift) noexcept
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::uint8_t*>& free = m_free[shift];
        if (!free.empty())
        {
            std::uint8_t* buffer = free.back();
            free.pop_back();
            return buffer;
        }
        try
        {
            // Room for every buffer of the class to come back, so that giving one back never fails.
            free.reserve(m_count[shift] + 1);
            m_blocks.reserve(m_blocks.size() + 1);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
        std::uint8_t* buffer = shift > kBlockClassShift ? newBlock(std::size_t{1} << shift) : carve(shift);
        if (buffer)
            ++m_count[shift];
        return buffer;
    }

    void give(std::uint8_t* buffer, int shift) noexcept
    {
        const std::size_t bytes = std::size_t{1} << shift;
        const std::lock_guard lock(m_mutex);
        if (shift > kLargestKeptClassShift)
        {
            --m_count[shift];
            m_bytes -= bytes;
            TQ_UNPOISON_MEMORY(buffer, bytes);
            std::free(buffer);
            return;
        }
        m_free[shift].push_back(buffer);
    }

    std::size_t bytes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_bytes;
    }

  private:
    // A block aligned on and advised for huge pages, or null.
    std::uint8_t* newBlock(std::size_t bytes)
    {
        void* block = nullptr;
        if (posix_memalign(&block, kHugePage, bytes) != 0)
            return nullptr;
        // Only advice: without huge pages the block works the same.
        madvise(block, bytes, MADV_HUGEPAGE);
        m_bytes += bytes;
        return static_cast<std::uint8_t*>(block);
    }

    // The next buffer of a class from the shared block in use, a new block when it is used up. Every
    // class is a power of two no larger than a block, which lies on a huge page: each buffer lies on its
    // size.
    std::uint8_t* carve(int shift)
    {
        const std::size_t bytes = std::size_t{1} << shift;
        std::size_t start = (m_used + bytes - 1) / bytes * bytes;
        if (m_blocks.empty() || start + bytes > kHugePage)
        {
            std::uint8_t* block = newBlock(kHugePage);
            if (!block)
                return nullptr;
            TQ_POISON_MEMORY(block, kHugePage);
            m_blocks.push_back(block);
            start = 0;
        }
        m_used = start + bytes;
        return m_blocks.back() + start;
    }

    mutable std::mutex m_mutex;
    std::vector<std::uint8_t*> m_free[kClasses];
    // The buffers of each class, given out or kept.
    std::size_t m_count[kClasses] = {};
    std::vector<std::uint8_t*> m_blocks;
    std::size_t m_used = 0;
    std::size_t m_bytes = 0;
};

Reserve& reserve()
{
    static Reserve kept;
    return kept;
}

// A buffer's class sits in the bytes before it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

} // namespace

void* takeWorkBuffer(std::size_t bytes)
{
    if (bytes > (std::size_t{1} << (kClasses - 2)))
        return nullptr;
    bytes = bytes > 0 ? bytes : 1;
    const int shift = classOf(bytes + kHeader);
    std::uint8_t* buffer = reserve().take(shift);
    if (!buffer)
        return nullptr;
    // Past what the stage asked for, the buffer stays out of bounds for the address sanitizer.
    TQ_POISON_MEMORY(buffer, std::size_t{1} << shift);
    TQ_UNPOISON_MEMORY(buffer, kHeader + bytes);
    std::memcpy(buffer, &shift, sizeof shift);
    std::memset(buffer + kHeader, 0, bytes);
    return buffer + kHeader;
}

void giveWorkBuffer(void* buffer)
{
    if (!buffer)
        return;
    std::uint8_t* start = static_cast<std::uint8_t*>(buffer) - kHeader;
    int shift = 0;
    std::memcpy(&shift, start, sizeof shift);
    TQ_POISON_MEMORY(start, std::size_t{1} << shift);
    reserve().give(start, shift);
}

std::size_t workBufferBytes()
{
    return reserve().bytes();
}

} // namespace dre

/*
 * Imitates the Win32 global heap on top of malloc. GlobalHeap maps each handle to its block under
 * one mutex, and the C functions forward to it and turn exceptions into their failure values. A
 * fixed block's handle is its address, while a moveable one gets a made-up number that must go
 * through GlobalLock to yield the address.
 */
#include "platform/global_memory.h"

#include "platform/last_error.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

// 2 to the power of 36 bytes, or 64 GiB; larger requests fail without asking the allocator.
constexpr SIZE_T kLargestBlock = SIZE_T{1} << 36;

struct Block
{
    void* data = nullptr;
    SIZE_T size = 0;
    bool moveable = false;
    // Counted for moveable blocks only.
    unsigned locks = 0;
};

class GlobalHeap
{
  public:
    static GlobalHeap& instance()
    {
        static GlobalHeap heap;
        return heap;
    }

    HGLOBAL allocate(UINT flags, SIZE_T bytes)
    {
        if (bytes > kLargestBlock)
            return nullptr;
        // An empty request still allocates one byte, as malloc(0) may return null and look like a
        // failure. The recorded size stays 0.
        void* data =
            (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
        if (!data)
            return nullptr;
        bool moveable = (flags & GMEM_MOVEABLE) != 0;
        std::lock_guard lock(m_mutex);
        std::uintptr_t key = reinterpret_cast<std::uintptr_t>(data);
        if (moveable)
        {
            // Steps past numbers that are already keys, since fixed blocks share the map under
            // their addresses.
            do
                m_nextHandle += 16;
            while (m_blocks.count(m_nextHandle));
            key = m_nextHandle;
        }
        m_blocks.emplace(key, Block{data, bytes, moveable, 0});
        return reinterpret_cast<HGLOBAL>(key);
    }

    void* lock(HGLOBAL handle)
    {
        std::lock_guard guard(m_mutex);
        Block* block = find(handle);
        if (!block)
            return nullptr;
        if (block->moveable)
            ++block->locks;
        return block->data;
    }

    // FALSE has two meanings, told apart by the last error. With two locks the first call returns
    // TRUE, the second FALSE with ERROR_SUCCESS, and a third FALSE with ERROR_NOT_LOCKED.
    BOOL unlock(HGLOBAL handle)
    {
        std::lock_guard guard(m_mutex);
        Block* block = find(handle);
        if (!block)
            return FALSE;
        if (!block->moveable || block->locks == 0)
        {
            SetLastError(ERROR_NOT_LOCKED);
            return FALSE;
        }
        if (--block->locks > 0)
            return TRUE;
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }

    // An empty block and an unknown handle both give 0; only the latter sets the last error.
    SIZE_T size(HGLOBAL handle)
    {
        std::lock_guard guard(m_mutex);
        Block* block = find(handle);
        return block ? block->size : 0;
    }

    // Null means success and the handle itself failure, as in Win32. Outstanding locks do not
    // prevent the release.
    HGLOBAL free(HGLOBAL handle)
    {
        void* data = nullptr;
        {
            std::lock_guard guard(m_mutex);
            auto it = m_blocks.find(reinterpret_cast<std::uintptr_t>(handle));
            if (it == m_blocks.end())
            {
                SetLastError(ERROR_INVALID_HANDLE);
                return handle;
            }
            data = it->second.data;
            m_blocks.erase(it);
        }
        std::free(data);
        return nullptr;
    }

    std::size_t live()
    {
        std::lock_guard guard(m_mutex);
        return m_blocks.size();
    }

  private:
    // The caller must hold m_mutex for as long as it uses the returned pointer.
    Block* find(HGLOBAL handle)
    {
        auto it = m_blocks.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == m_blocks.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return &it->second;
    }

    std::mutex m_mutex;
    // Moveable handles count in steps of 16 from a value no heap address takes.
    std::uintptr_t m_nextHandle = 0x100000;
    std::unordered_map<std::uintptr_t, Block> m_blocks;
};

} // namespace

extern "C" HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    try
    {
        HGLOBAL block = GlobalHeap::instance().allocate(flags, bytes);
        if (!block)
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return block;
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" LPVOID GlobalLock(HGLOBAL block)
{
    try
    {
        return GlobalHeap::instance().lock(block);
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" BOOL GlobalUnlock(HGLOBAL block)
{
    try
    {
        return GlobalHeap::instance().unlock(block);
    }
    catch (...)
    {
        return FALSE;
    }
}

extern "C" SIZE_T GlobalSize(HGLOBAL block)
{
    try
    {
        return GlobalHeap::instance().size(block);
    }
    catch (...)
    {
        return 0;
    }
}

extern "C" HGLOBAL GlobalFree(HGLOBAL block)
{
    try
    {
        return GlobalHeap::instance().free(block);
    }
    catch (...)
    {
        // Returning the handle tells the caller that it was not freed.
        return block;
    }
}

namespace platform
{

// Blocks allocated and not yet freed, fixed and moveable together.
std::size_t global_blocks_live()
{
    return GlobalHeap::instance().live();
}

} // namespace platform

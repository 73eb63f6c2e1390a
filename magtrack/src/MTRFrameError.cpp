#include "magtrack/MTRFrameError.h"

#include "platform/task_allocator.h"

#include <cstring>

CMTRFrameError::CMTRFrameError()
{
    std::memset(m_fields, 0, sizeof(m_fields));
}

void* CMTRFrameError::operator new(size_t size) noexcept
{
    return CoTaskMemAlloc(size);
}

void CMTRFrameError::operator delete(void* block)
{
    CoTaskMemFree(block);
}

void* CMTRFrameError::operator new[](size_t size) noexcept
{
    return CoTaskMemAlloc(size);
}

void CMTRFrameError::operator delete[](void* block)
{
    CoTaskMemFree(block);
}

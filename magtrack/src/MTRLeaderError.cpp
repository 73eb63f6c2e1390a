#include "magtrack/MTRLeaderError.h"

#include "platform/task_allocator.h"

#include <cstring>

CMTRLeaderError::CMTRLeaderError()
{
    std::memset(m_fields, 0, sizeof(m_fields));
}

void* CMTRLeaderError::operator new(size_t size) noexcept
{
    return CoTaskMemAlloc(size);
}

void CMTRLeaderError::operator delete(void* block)
{
    CoTaskMemFree(block);
}

void* CMTRLeaderError::operator new[](size_t size) noexcept
{
    return CoTaskMemAlloc(size);
}

void CMTRLeaderError::operator delete[](void* block)
{
    CoTaskMemFree(block);
}

/*
 * Starts a frame error object with its field array zeroed.
 */
#include "magtrack/MTRFrameError.h"

#include "platform/task_allocator.h"

#include <cstring>

CMTRFrameError::CMTRFrameError()
{
    std::memset(m_fields, 0, sizeof(m_fields));
}

/*
 * Starts a leader error object with its field array zeroed.
 */
#include "magtrack/MTRLeaderError.h"

#include "platform/task_allocator.h"

#include <cstring>

CMTRLeaderError::CMTRLeaderError()
{
    std::memset(m_fields, 0, sizeof(m_fields));
}

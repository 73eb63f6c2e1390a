#pragma once

#include "platform/task_allocator.h"

#include <cstddef>
#include <cstdint>

// One flag byte per frame field: Camera Frame Data Field 1 to 9, Photofinishing
// Order Request Field 1 to 4, Photofinishing Frame Data Field 2 to 4.
// A byte is 1 when that field's error flags share a bit with the mask asked for.
class CMTRFrameError : public CoTaskAllocated
{
  public:
    static constexpr size_t FIELD_COUNT = 16;

    CMTRFrameError();

    uint8_t m_fields[FIELD_COUNT];
};
static_assert(sizeof(CMTRFrameError) == 16);

#pragma once

#include "platform/task_allocator.h"

#include <cstddef>
#include <cstdint>

// One flag byte per leader field: Camera Leader Data Field 1 to 4, then
// Photofinishing Leader Data Field 1 to 7.
// A byte is 1 when that field's error flags share a bit with the mask asked for.
class CMTRLeaderError : public CoTaskAllocated
{
  public:
    static constexpr size_t FIELD_COUNT = 11;

    CMTRLeaderError();

    uint8_t m_fields[FIELD_COUNT];
};
static_assert(sizeof(CMTRLeaderError) == 11);

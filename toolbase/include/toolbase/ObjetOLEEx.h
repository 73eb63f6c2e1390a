#pragma once

#include "toolbase/ObjetOLE.h"

// Concurrency modes of a component context, with their Win32 values.
enum tagCOINIT : int
{
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
};

// CObjetOLE opened with a chosen concurrency mode.
class CObjetOLEEx : public CObjetOLE
{
  public:
    CObjetOLEEx() = default;
    CObjetOLEEx(const CObjetOLEEx& other) : CObjetOLE(other) {}

    static bool OuvreContexteOLE(tagCOINIT mode);
};
